#pragma once
// Faults a file written over meets, for window tests of writers outside the
// saving matrix (printing to a file): a file-size limit (a full disk as the
// writer sees it), a read-only file and a read-only folder.  A scope sets
// one up around the action and undoes it; the folder keeps a record of its
// entries so that what a failed write left behind shows.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace testing_support {

enum class TWriteFault { SizeLimit, ReadOnlyFile, ReadOnlyFolder };

inline const char* WriteFaultName(TWriteFault fault) {
  switch (fault) {
    case TWriteFault::SizeLimit:
      return "size limit";
    case TWriteFault::ReadOnlyFile:
      return "read-only file";
    case TWriteFault::ReadOnlyFolder:
      return "read-only folder";
  }
  return "";
}

// What the user must be told for each fault.
inline std::string WriteFaultReason(TWriteFault fault) {
  return fault == TWriteFault::SizeLimit ? std::strerror(EFBIG) : "read-only";
}

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The fault on File (and its folder) for as long as the scope lives.  The
// size limit is a few kilobytes, below any printout, with SIGXFSZ ignored
// so that the write fails with EFBIG instead of ending the test.
class TWriteFaultScope {
 public:
  TWriteFaultScope(TWriteFault fault, const std::filesystem::path& file, rlim_t limit = 4096)
      : fault_(fault), file_(file) {
    switch (fault_) {
      case TWriteFault::SizeLimit: {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &signal_);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lower = saved_;
        lower.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lower);
        break;
      }
      case TWriteFault::ReadOnlyFile:
        ::chmod(file_.c_str(), 0444);
        break;
      case TWriteFault::ReadOnlyFolder:
        ::chmod(file_.parent_path().c_str(), 0555);
        break;
    }
  }
  ~TWriteFaultScope() {
    switch (fault_) {
      case TWriteFault::SizeLimit:
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::sigaction(SIGXFSZ, &signal_, nullptr);
        break;
      case TWriteFault::ReadOnlyFile:
        ::chmod(file_.c_str(), 0644);
        break;
      case TWriteFault::ReadOnlyFolder:
        ::chmod(file_.parent_path().c_str(), 0755);
        break;
    }
  }
  TWriteFaultScope(const TWriteFaultScope&) = delete;
  TWriteFaultScope& operator=(const TWriteFaultScope&) = delete;

 private:
  TWriteFault fault_;
  std::filesystem::path file_;
  rlimit saved_{};
  struct sigaction signal_ {};
};

constexpr TWriteFault kEveryWriteFault[] = {TWriteFault::SizeLimit, TWriteFault::ReadOnlyFile,
                                            TWriteFault::ReadOnlyFolder};

}  // namespace testing_support
