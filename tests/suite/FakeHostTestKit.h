/*
 * Stands in for the window side of the endpoint, so that tests can decide when main-thread work
 * runs and read back what was asked of the windows. Other threads queue work through Post or
 * RunAndWait, and the test thread runs it in order by calling ProcessFor or ProcessUntil. Window
 * requests become log lines. One mutex guards both the queue and the log, while the answer and the
 * window list are plain fields that a test fills in beforehand.
 */
#pragma once
// A main thread for the endpoint without a window system: posted work waits
// in a queue until the test's "main thread" runs it; windows are a log.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "suite/Channel.h"

namespace testing_support {

class TFakeHost : public suite::TIPCWindowHost {
 public:
  void Post(std::function<void()> work) override { Push(std::move(work)); }
  // Call this from a thread other than the one that processes the queue; on that thread the work
  // could not run and the wait would last until abandon is set.
  void RunAndWait(std::function<void()> work, const std::atomic<bool>& abandon) override {
    // The promise is shared with the queued work because the caller may leave first, and the work
    // still sets it when it runs later.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    Push([work = std::move(work), done] {
      work();
      done->set_value();
    });
    while (future.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      // Leaving does not take the work out of the queue.
      if (abandon.load()) return;
    }
  }
  void SetToolVisible(bool visible) override { Log(visible ? "show" : "hide"); }
  void HideApplicationWindow() override { Log("hideApp"); }
  void ShowApplicationWindow() override { Log("showApp"); }
  int32_t ShowMessageDialog(const suite::TRemoteMessageBox& box) override {
    std::string buttons;
    // Button numbers are joined without a gap: type 2 with buttons 1 and 4 and help context 0 logs
    // "box 2 14 0 " and then the text.
    for (auto b : box.Buttons) buttons += std::to_string(static_cast<int>(b));
    Log("box " + std::to_string(box.Type) + " " + buttons + " " + std::to_string(box.HelpContext) + " " + box.Text);
    return answer;
  }
  bool ActivateWindow(int32_t wnd) override {
    Log("activate " + std::to_string(wnd));
    return true;
  }
  std::vector<suite::TWindowInfo> TopLevelWindows() override { return windows; }
  int32_t CaptionHeight() override { return 23; }

  // Runs queued work on the calling thread for about Ms milliseconds.
  void ProcessFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (!RunOne(5)) continue;
    }
  }
  // Runs queued work until Done says so or TimeoutMs passed.
  bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      RunOne(5);
    }
    return true;
  }

  std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> guard(mutex_);
    return log_;
  }
  void Log(const std::string& line) {
    std::lock_guard<std::mutex> guard(mutex_);
    log_.push_back(line);
    // The mutex is not recursive, so the callback must not call Log, LogLines or Post.
    if (onLog) onLog(line);
  }

  int32_t answer = suite::mrOk;
  std::vector<suite::TWindowInfo> windows;
  std::function<void(const std::string&)> onLog;  // called under the lock

 private:
  void Push(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      queue_.push_back(std::move(work));
    }
    wake_.notify_one();
  }
  bool RunOne(int waitMs) {
    std::function<void()> work;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate also catches work queued before the wait began, and ignores spurious
      // wake-ups.
      if (!wake_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !queue_.empty(); })) return false;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // The work runs without the lock, so it can itself post or log.
    work();
    return true;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::string> log_;
};

// A window the tests can place.
class TFakeForm : public suite::TFormRef {
 public:
  bool IsVisible() const override { return visible; }
  int32_t MinWidth() const override { return minWidth; }
  int32_t MinHeight() const override { return minHeight; }
  void SetMaximized(bool maximized) override { calls.push_back(maximized ? "max" : "normal"); }
  void SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) override {
    calls.push_back("bounds " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(w) + " " +
                    std::to_string(h));
  }
  void ApplyPosition(suite::TFormPosition position) override {
    calls.push_back("position " + std::to_string(static_cast<int>(position)));
  }

  bool visible = true;
  int32_t minWidth = 100;
  int32_t minHeight = 100;
  // Requests in the order they came; none of them changes the fields above.
  std::vector<std::string> calls;
};

}  // namespace testing_support
