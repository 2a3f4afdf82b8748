#include "platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "platform/SyncObjects.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::atomic<TRenameFunction> renameFunction{nullptr};

int RenameFile(const std::string& from, const std::string& to) {
  const TRenameFunction f = renameFunction.load();
  return f ? f(from.c_str(), to.c_str()) : ::rename(from.c_str(), to.c_str());
}

// Long names are cut so that the temporary name stays within NAME_MAX.
constexpr size_t kNameStemMax = 200;
constexpr int kMaxLinkHops = 40;
constexpr int kLockWaitMs = 5000;

std::string FolderOf(const std::string& path) {
  const fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string TempPrefix(const std::string& name) { return "." + name.substr(0, kNameStemMax) + ".~"; }

// Follows a chain of symbolic links to the file a save replaces; a link to
// a file not yet there names the new file.
int ResolveLinks(const std::string& path, std::string& target) {
  std::string p = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(p.c_str(), &info) != 0) {
      if (errno == ENOENT) {
        target = p;
        return 0;
      }
      return errno;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = p;
      return 0;
    }
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;  // the link grew meanwhile
    link.resize(static_cast<size_t>(n));
    if (link.empty()) return ENOENT;
    p = link.front() == '/' ? link : (fs::path(FolderOf(p)) / link).string();
  }
  return ELOOP;
}

bool ModeReadOnly(const std::string& path, const struct stat& info, int how) {
  if ((info.st_mode & S_IWUSR) == 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) != 0;
}

char RandomLetter(unsigned char byte) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  return kLetters[byte % (sizeof kLetters - 1)];
}

std::string RandomSuffix() {
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet: the clock and a counter still make names that differ.
    static std::atomic<uint64_t> counter{0};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    for (unsigned char& b : bytes) {
      x ^= x >> 29;
      x *= 0xBF58476D1CE4E5B9ull;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string s;
  for (unsigned char b : bytes) s += RandomLetter(b);
  return s;
}

// A fresh name for a temporary file of Name in Folder.
std::string TempName(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / (TempPrefix(name) + std::to_string(::getpid()) + "." + RandomSuffix())).string();
}

// Creates a temporary file exclusively (a name that exists, a link too, is
// never opened); returns the descriptor or -1 with errno.
int CreateTemp(const std::string& folder, const std::string& name, mode_t mode, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TempName(folder, name);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// A temporary name that the process which made it no longer uses:
// ".<name>.~<pid>.<6 letters>" with a pid that has ended.
bool StaleTemporary(const std::string& entry, const std::string& prefix) {
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = entry.substr(prefix.size());
  const size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 10 || rest.size() != dot + 7) return false;
  int64_t pid = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return false;
    pid = pid * 10 + (rest[i] - '0');
  }
  for (size_t i = dot + 1; i < rest.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(rest[i]))) return false;
  if (pid <= 0 || pid > INT32_MAX || pid == ::getpid()) return false;
  return !ProcessAlive(static_cast<int32_t>(pid));
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TempPrefix(name);
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir))
    if (StaleTemporary(e->d_name, prefix)) stale.emplace_back(e->d_name);
  for (const std::string& s : stale) ::unlinkat(::dirfd(dir), s.c_str(), 0);
  ::closedir(dir);
}

int WriteAll(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    written += static_cast<size_t>(n);
  }
  return 0;
}

// A complete new file to write under a temporary name in Folder, next to
// Name: with the old file's permissions and owner when Old is given, else as
// a new file.
struct TTemporaryWrite {
  std::string Folder;
  std::string Name;
  std::string_view Bytes;
  const struct stat* Old = nullptr;
};

// Temp gets the temporary name; a failure leaves it empty and gives the step
// and the error.
bool WriteTemporary(const TTemporaryWrite& write, std::string& temp, const char*& step, int& error) {
  const struct stat* old = write.Old;
  // A file that replaces another one starts private and gets its mode before
  // any byte is written; a new one gets what the umask allows.
  const int fd = CreateTemp(write.Folder, write.Name, old ? 0600 : 0666, temp);
  if (fd < 0) {
    step = "create";
    error = errno;
    return false;
  }
  auto abandon = [&](const char* s, int e) {
    ::close(fd);
    ::unlink(temp.c_str());
    temp.clear();
    step = s;
    error = e;
    return false;
  };
  if (old) {
    if (::geteuid() == 0 && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()))
      (void)::fchown(fd, old->st_uid, old->st_gid);
    if (::fchmod(fd, old->st_mode & 07777) != 0) return abandon("permissions", errno);
  }
  if (const int e = WriteAll(fd, write.Bytes)) return abandon("write", e);
  if (::fsync(fd) != 0) return abandon("flush", errno);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    temp.clear();
    step = "close";
    error = e;
    return false;
  }
  return true;
}

bool ReadWhole(const std::string& path, std::string& bytes, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = errno;
    return false;
  }
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// A second name for the old file, in the same folder, so it can come back:
// a hard link, or a copy where the file system has none.
bool KeepAside(const std::string& target, const struct stat& old, std::string& kept, int& error) {
  const std::string folder = FolderOf(target);
  const std::string name = NameOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    kept = TempName(folder, name);
    if (::link(target.c_str(), kept.c_str()) == 0) return true;
    if (errno != EEXIST) break;
  }
  std::string bytes;
  if (!ReadWhole(target, bytes, error)) {
    kept.clear();
    return false;
  }
  const char* step = nullptr;
  if (!WriteTemporary({.Folder = folder, .Name = name, .Bytes = bytes, .Old = &old}, kept, step, error)) return false;
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The folders an operation writes, locked in one order (device, inode) so
// that two operations of the suite on the same folder take turns.
class TFolderLocks {
 public:
  explicit TFolderLocks(const std::vector<std::string>& folders) {
    std::vector<std::tuple<dev_t, ino_t, int>> found;
    for (const std::string& f : folders) {
      const int fd = ::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat info {};
      if (::fstat(fd, &info) != 0) {
        ::close(fd);
        continue;
      }
      found.emplace_back(info.st_dev, info.st_ino, fd);
    }
    std::sort(found.begin(), found.end());
    for (size_t i = 0; i < found.size(); ++i) {
      const auto& [dev, ino, fd] = found[i];
      if (i > 0 && std::get<0>(found[i - 1]) == dev && std::get<1>(found[i - 1]) == ino) {
        ::close(fd);
        continue;
      }
      // Where the file system has no locks, or a save elsewhere holds its
      // folder too long (a stopped program), this one goes on unlocked:
      // every file is still replaced whole.
      for (int waited = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && waited < kLockWaitMs;
           waited += 5)
        ::usleep(5000);
      fds_.push_back(fd);
    }
  }
  ~TFolderLocks() {
    for (int fd : fds_) ::close(fd);
  }
  TFolderLocks(const TFolderLocks&) = delete;
  TFolderLocks& operator=(const TFolderLocks&) = delete;
  void SyncAll() const {
    for (int fd : fds_) ::fsync(fd);
  }

 private:
  std::vector<int> fds_;
};

struct TWork {
  std::string Target;  // the file replaced (links followed)
  std::string Folder;
  bool HadOld = false;
  struct stat Old {};
  std::string Temp;  // the new contents
  std::string Kept;  // the old file's second name
  bool BackupMade = false;
  std::string OlderBackup;  // the backup it replaced, kept until the operation is done
};

// Gives the old file its backup name while it still lies under its own, so
// that at every moment of the operation (a kill included) the old contents
// are under one of the two names.  A hard link where the file system allows
// it, else a copy.  The backup it replaces is kept under a temporary name
// until the operation is done, so that a failed operation can put it back.
bool MakeBackup(TWork& w, const std::string& backup) {
  struct stat older {};
  if (::lstat(backup.c_str(), &older) == 0) {
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      w.OlderBackup = TempName(FolderOf(backup), NameOf(backup));
      linked = ::link(backup.c_str(), w.OlderBackup.c_str()) == 0;
      if (!linked && errno != EEXIST) break;
    }
    if (!linked) {
      w.OlderBackup.clear();
      return false;
    }
    if (::unlink(backup.c_str()) != 0) {
      ::unlink(w.OlderBackup.c_str());
      w.OlderBackup.clear();
      return false;
    }
  } else if (errno != ENOENT) {
    return false;
  }
  bool made = ::link(w.Target.c_str(), backup.c_str()) == 0;
  if (!made && errno == EXDEV) {
    // The backup lies on another file system than the file a link led to:
    // a copy with the old file's permissions.
    std::string bytes, temp;
    const char* step = nullptr;
    int error = 0;
    if (ReadWhole(w.Target, bytes, error) &&
        WriteTemporary({.Folder = FolderOf(backup), .Name = NameOf(backup), .Bytes = bytes, .Old = &w.Old}, temp, step,
                       error)) {
      made = ::rename(temp.c_str(), backup.c_str()) == 0;
      if (!made) ::unlink(temp.c_str());
    }
  }
  if (!made) {
    // No backup: the older one goes back to its name.
    if (!w.OlderBackup.empty() && ::rename(w.OlderBackup.c_str(), backup.c_str()) == 0) w.OlderBackup.clear();
    return false;
  }
  w.BackupMade = true;
  SyncFolder(FolderOf(backup));
  return true;
}

// Undoes MakeBackup when the operation fails: the older backup comes back,
// or the name is free again as it was.
void TakeBackBackup(TWork& w, const std::string& backup) {
  if (!w.BackupMade) return;
  if (!w.OlderBackup.empty()) {
    if (RenameFile(w.OlderBackup, backup) == 0) w.OlderBackup.clear();
  } else {
    ::unlink(backup.c_str());
  }
  w.BackupMade = false;
}

}  // namespace

std::string SaveFailureReason(const TSaveFailure& failure) {
  const std::string step = failure.Step ? failure.Step : "";
  if (step == "read-only") return "the file is read-only";
  if (step == "read-only folder") return "the folder is read-only";
  if (step == "not a file") return "it is not a regular file";
  if (step == "backup") return std::string("its backup copy cannot be made (") + std::strerror(failure.Error) + ")";
  return std::strerror(failure.Error);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return ModeReadOnly(path, info, W_OK);
}

void TFileTransaction::Add(std::string path, std::string_view bytes, std::string backupPath) {
  entries_.push_back({std::move(path), bytes, std::move(backupPath), false});
}

bool TFileTransaction::BackedUp(size_t index) const { return index < entries_.size() && entries_[index].BackedUp; }

TFileTransaction::TResult TFileTransaction::Commit(TSaveFailure* failure) {
  std::vector<TWork> work(entries_.size());
  for (TEntry& e : entries_) e.BackedUp = false;
  auto fail = [&](size_t i, const char* step, int error, TResult result) {
    if (failure) *failure = {step, error, entries_[i].Path};
    return result;
  };
  // Removes every temporary name this commit made that is still there.
  auto cleanUp = [&] {
    for (TWork& w : work) {
      if (!w.Temp.empty()) ::unlink(w.Temp.c_str());
      if (!w.Kept.empty()) ::unlink(w.Kept.c_str());
      w.Temp.clear();
      w.Kept.clear();
    }
  };

  for (size_t i = 0; i < entries_.size(); ++i) {
    if (const int error = ResolveLinks(entries_[i].Path, work[i].Target))
      return fail(i, "link", error, TResult::OldKept);
    work[i].Folder = FolderOf(work[i].Target);
  }
  std::vector<std::string> folders;
  for (const TWork& w : work) folders.push_back(w.Folder);
  const TFolderLocks locks(folders);

  for (size_t i = 0; i < entries_.size(); ++i) {
    TWork& w = work[i];
    struct stat folder {};
    if (::stat(w.Folder.c_str(), &folder) != 0) return fail(i, "folder", errno, TResult::OldKept);
    if (!S_ISDIR(folder.st_mode)) return fail(i, "folder", ENOTDIR, TResult::OldKept);
    if (ModeReadOnly(w.Folder, folder, W_OK | X_OK)) return fail(i, "read-only folder", EACCES, TResult::OldKept);
    if (::stat(w.Target.c_str(), &w.Old) == 0) {
      if (!S_ISREG(w.Old.st_mode))
        return fail(i, "not a file", S_ISDIR(w.Old.st_mode) ? EISDIR : EINVAL, TResult::OldKept);
      if (ModeReadOnly(w.Target, w.Old, W_OK)) return fail(i, "read-only", EACCES, TResult::OldKept);
      w.HadOld = true;
      // A backup name held by a folder would leave the old file nowhere.
      struct stat backup {};
      if (!entries_[i].BackupPath.empty() && ::lstat(entries_[i].BackupPath.c_str(), &backup) == 0 &&
          S_ISDIR(backup.st_mode))
        return fail(i, "backup", EISDIR, TResult::OldKept);
    } else if (errno != ENOENT) {
      return fail(i, "create", errno, TResult::OldKept);
    }
    RemoveStaleTemporaries(w.Folder, NameOf(w.Target));
    if (!entries_[i].BackupPath.empty())
      RemoveStaleTemporaries(FolderOf(entries_[i].BackupPath), NameOf(entries_[i].BackupPath));
  }

  // Every new file complete before any old one is touched.
  for (size_t i = 0; i < entries_.size(); ++i) {
    TWork& w = work[i];
    const char* step = nullptr;
    int error = 0;
    const TTemporaryWrite write{
        .Folder = w.Folder, .Name = NameOf(w.Target), .Bytes = entries_[i].Bytes, .Old = w.HadOld ? &w.Old : nullptr};
    if (!WriteTemporary(write, w.Temp, step, error)) {
      cleanUp();
      return fail(i, step, error, TResult::OldKept);
    }
  }
  // The old files get a second name when they may have to come back.
  const bool several = entries_.size() > 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    TWork& w = work[i];
    if (!w.HadOld || !several) continue;
    int error = 0;
    if (!KeepAside(w.Target, w.Old, w.Kept, error)) {
      cleanUp();
      return fail(i, "keep", error, TResult::OldKept);
    }
  }

  // The backups under their own names before any new file takes an old
  // one's place.  A file whose backup cannot be made is still replaced.
  auto takeBackBackups = [&] {
    for (size_t j = 0; j < entries_.size(); ++j) TakeBackBackup(work[j], entries_[j].BackupPath);
  };
  for (size_t i = 0; i < entries_.size(); ++i)
    if (work[i].HadOld && !entries_[i].BackupPath.empty()) MakeBackup(work[i], entries_[i].BackupPath);

  for (size_t i = 0; i < entries_.size(); ++i) {
    TWork& w = work[i];
    if (RenameFile(w.Temp, w.Target) == 0) {
      w.Temp.clear();
      continue;
    }
    const int error = errno;
    // Put back what was replaced so far.  An old file that cannot come back
    // keeps its second name rather than being lost.
    bool restored = true;
    for (size_t j = 0; j < i; ++j) {
      TWork& r = work[j];
      if (r.HadOld) {
        if (RenameFile(r.Kept, r.Target) != 0) restored = false;
        r.Kept.clear();
      } else if (::unlink(r.Target.c_str()) != 0) {
        restored = false;
      }
    }
    cleanUp();
    takeBackBackups();
    locks.SyncAll();
    return fail(i, "rename", error, restored ? TResult::OldKept : TResult::Mixed);
  }
  locks.SyncAll();

  for (size_t i = 0; i < entries_.size(); ++i) {
    TWork& w = work[i];
    entries_[i].BackedUp = w.BackupMade;
    if (!w.Kept.empty()) ::unlink(w.Kept.c_str());
    if (!w.OlderBackup.empty()) ::unlink(w.OlderBackup.c_str());
    w.Kept.clear();
    w.OlderBackup.clear();
  }
  return TResult::Replaced;
}

std::string TransactionStateText(TFileTransaction::TResult result) {
  switch (result) {
    case TFileTransaction::TResult::Replaced:
      return "every new file is in place";
    case TFileTransaction::TResult::OldKept:
      return "the previous files are kept as they were";
    case TFileTransaction::TResult::Mixed:
      return "some previous files could not be put back: the folder holds new and old files";
  }
  return {};
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, TSaveFailure* failure) {
  TFileTransaction one;
  one.Add(path, bytes);
  return one.Commit(failure) == TFileTransaction::TResult::Replaced;
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void SetRenameFunctionForTests(TRenameFunction rename) { renameFunction.store(rename); }

}  // namespace platform
