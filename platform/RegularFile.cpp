#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string NotAFileReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

std::string TooLargeReason(uintmax_t size, uintmax_t limit, const std::string& kind) {
  return "it is too large (" + std::to_string(size) + " bytes; " + kind + " holds at most " + std::to_string(limit) +
         " bytes)";
}

// The file opened for reading, or -1 with Reason set.
int OpenRegularFile(const std::string& path, uintmax_t limit, const std::string& kind, std::string& reason,
                    TFileStamp* stamp) {
  reason.clear();
  if (path.empty()) {
    reason = std::strerror(ENOENT);
    return -1;
  }
  // Non-blocking, so that the open of a FIFO does not wait for its writer;
  // what it opened is looked at before a byte is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = NotAFileReason(info.st_mode);
  } else if (static_cast<uintmax_t>(info.st_size) > limit) {
    reason = TooLargeReason(static_cast<uintmax_t>(info.st_size), limit, kind);
  } else {
    if (stamp) *stamp = FileStampOf(fd);
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

bool CheckRegularFile(const std::string& path, uintmax_t limit, const std::string& kind, std::string& reason,
                      TFileStamp* stamp) {
  const int fd = OpenRegularFile(path, limit, kind, reason, stamp);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool ReadRegularFile(const std::string& path, uintmax_t limit, const std::string& kind, std::string& bytes,
                     std::string& reason, TFileStamp* stamp) {
  bytes.clear();
  const int fd = OpenRegularFile(path, limit, kind, reason, stamp);
  if (fd < 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      // A file that grows while it is read is held to the same limit.
      if (bytes.size() > limit) {
        reason = TooLargeReason(bytes.size(), limit, kind);
        break;
      }
    } else if (n == 0) {
      ::close(fd);
      return true;
    } else if (errno != EINTR) {
      reason = std::strerror(errno);
      break;
    }
  }
  ::close(fd);
  bytes.clear();
  return false;
}

}  // namespace platform
