#pragma once
// The busy bracket around a program's commands: a command that finds the
// program busy does not run.  The flag is the suite connection's when there
// is one (any object with BeginBusy/EndBusy), else the bracket's own.  A
// forced close that comes while a command holds the bracket ends that
// command's modal dialogs and closes only once the bracket is let go.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

namespace platform {

class TBusyBracket {
 public:
  // Opens the bracket; true when the program was busy already (then the
  // caller does not go on and does not call End).
  template <class Shared>
  bool Begin(Shared* shared) {
    const bool wasBusy = shared ? shared->BeginBusy() : local_.exchange(true);
    if (!wasBusy) ++depth_;
    return wasBusy;
  }
  bool Begin() { return Begin<TNoShared>(nullptr); }

  // Closes the bracket; a close that waited for it is queued now.
  template <class Shared>
  void End(Shared* shared) {
    if (depth_ > 0) --depth_;
    if (shared) {
      shared->EndBusy();
    } else {
      local_.store(false);
    }
    if (close_ && depth_ == 0) {
      std::function<void()> close = std::move(close_);
      close_ = nullptr;
      if (context_) QMetaObject::invokeMethod(context_, std::move(close), Qt::QueuedConnection);
    }
  }
  void End() { End<TNoShared>(nullptr); }

  // Whether a command of ours holds the bracket.
  bool Held() const { return depth_ > 0; }

  // A forced close: ends the open modal dialogs and runs Close on Context's
  // thread once the bracket is let go.
  void CloseWhenIdle(QObject* context, std::function<void()> close);
  bool CloseWaiting() const { return static_cast<bool>(close_); }

  // Rejects every visible modal dialog; true when there was one.
  static bool EndOpenModalDialogs();

 private:
  struct TNoShared {
    bool BeginBusy() { return false; }
    void EndBusy() {}
  };

  std::atomic<bool> local_{false};
  int depth_ = 0;
  QPointer<QObject> context_;
  std::function<void()> close_;
};

}  // namespace platform
