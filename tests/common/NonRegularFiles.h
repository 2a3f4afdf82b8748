#pragma once
// Files that are no plain files, named as a program's documents, for tests of
// readers that must refuse them at once: a FIFO nobody writes to, a link to
// an endless device, and the device itself.  A watchdog ends a test that
// hangs on one of them instead of letting it wait for ever.

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// In Folder: "fifo.<Ext>" (a FIFO) and "zero.<Ext>" (a link to /dev/zero);
// with "/dev/zero" itself, the names to open.
inline std::vector<std::string> MakeNonRegularFiles(const std::filesystem::path& folder, const std::string& ext) {
  const auto fifo = folder / ("fifo." + ext);
  const auto zero = folder / ("zero." + ext);
  if (::mkfifo(fifo.c_str(), 0600) != 0) return {};
  std::error_code ec;
  std::filesystem::create_symlink("/dev/zero", zero, ec);
  if (ec) return {};
  return {fifo.string(), zero.string(), "/dev/zero"};
}

// Aborts the test program with What when it is not destroyed within Seconds.
class TWatchdog {
 public:
  TWatchdog(int seconds, std::string what) : what_(std::move(what)) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return disarmed_; })) {
        std::fprintf(stderr, "hangs: %s\n", what_.c_str());
        std::abort();
      }
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      disarmed_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool disarmed_ = false;
  std::thread thread_;
};

}  // namespace testing_support
