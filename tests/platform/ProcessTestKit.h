#pragma once
// Helpers for tests that run several processes: a private runtime folder per
// test, forked children, and a pipe to step parent and child in turn.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/TestPaths.h"

namespace testing_support {

// Points the suite's named objects at a fresh folder for the life of the
// object, so that parallel runs and a real suite on the machine never meet.
class TPrivateRuntimeFolder {
 public:
  TPrivateRuntimeFolder() {
    const char* old = std::getenv("MOLVO_RUNTIME_DIR");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("MOLVO_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  ~TPrivateRuntimeFolder() {
    if (hadOld_) {
      setenv("MOLVO_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      unsetenv("MOLVO_RUNTIME_DIR");
    }
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TTempDir dir_;
  bool hadOld_ = false;
  std::string old_;
};

// A one-way byte pipe; make it before forking, then each side uses its end.
class TPipe {
 public:
  TPipe() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~TPipe() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;

  void Send(char c) {
    if (write(fds_[1], &c, 1) != 1) return;
  }
  // The next byte, or 0 when none came within TimeoutMs or the writer closed.
  char Receive(int timeoutMs = 10000) {
    pollfd p{fds_[0], POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return 0;
    char c = 0;
    if (read(fds_[0], &c, 1) != 1) return 0;
    return c;
  }
  void CloseWrite() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2];
};

// Forks a child that runs Body and ends with its result as exit status,
// without running the parent's exit handlers.
inline pid_t ForkChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int rc = 99;
    try {
      rc = body();
    } catch (...) {
      rc = 98;
    }
    _exit(rc);
  }
  return pid;
}

// Waits for the child and returns its exit status (-1 when it was killed).
inline int WaitChild(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void KillChild(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Children that only wait until they are told to go; their ids are live
// process ids that tests use as the ids of fake programs.
class TSleepers {
 public:
  explicit TSleepers(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        pause();
        _exit(0);
      }
      pids_.push_back(pid);
      ids_.push_back(static_cast<int32_t>(pid));
    }
  }
  ~TSleepers() {
    for (pid_t pid : pids_) {
      if (pid > 0) KillChild(pid);
    }
  }
  TSleepers(const TSleepers&) = delete;
  TSleepers& operator=(const TSleepers&) = delete;

  // The id of child I (keeps its old value after End).
  int32_t operator[](size_t i) const { return ids_[i]; }
  size_t size() const { return pids_.size(); }
  // Ends one of them (reaped, so it is really gone).
  void End(size_t i) {
    if (pids_[i] > 0) KillChild(pids_[i]);
    pids_[i] = -1;
  }

 private:
  std::vector<pid_t> pids_;
  std::vector<int32_t> ids_;
};

inline int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace testing_support
