#include "platform/FileStamp.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

TFileStamp StampOfInfo(const struct stat& info) {
  TFileStamp stamp;
  stamp.Exists = true;
  stamp.Device = info.st_dev;
  stamp.Inode = info.st_ino;
  stamp.Size = static_cast<int64_t>(info.st_size);
  stamp.ModifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  stamp.ModifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

// One spelling per file name: links in the folders resolved, "." and ".."
// folded, so that "./a.fsm" and the full path count as one name.
std::string NameKey(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  if (ec) return fs::path(path).lexically_normal().string();
  // The folder is resolved, the last part kept: a link as the file's name
  // is replaced through, yet remains the name the user saves under.
  const fs::path folder = fs::weakly_canonical(full.parent_path(), ec);
  if (!ec) full = folder / full.filename();
  return full.lexically_normal().string();
}

}  // namespace

TFileStamp FileStampOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return {};
  return StampOfInfo(info);
}

TFileStamp FileStampOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  return StampOfInfo(info);
}

void TKnownFile::Record(const std::string& path, const TFileStamp& stamp) {
  path_ = path;
  stamp_ = stamp;
}

void TKnownFile::Forget() {
  path_.clear();
  stamp_ = {};
}

bool TKnownFile::ChangedOnDisk(const std::string& path) const {
  if (path_.empty() || path.empty()) return false;
  const TFileStamp now = FileStampOf(path);
  if (!now.Exists) return false;
  const bool sameFile = stamp_.Exists && now.Device == stamp_.Device && now.Inode == stamp_.Inode;
  if (!sameFile && NameKey(path) != NameKey(path_)) return false;
  return now != stamp_;
}

}  // namespace platform
