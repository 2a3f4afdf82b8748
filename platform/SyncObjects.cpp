/*
 * Builds named events, mutexes and memory blocks on small files that several processes map at
 * once. Opening goes through one path for all three kinds: check the runtime folder, join the
 * process's shared lock on it, open the object's file under an exclusive lock, then either
 * validate the existing header or lay out a new object. The payload behind the header holds the
 * state of each kind: a futex word, a pthread mutex or plain bytes. File locks guard only setup
 * and clean-up, while signalling and mutual exclusion work on the mapped memory itself.
 */
#include "platform/SyncObjects.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMagic = 0x4F564C4D;  // "MLVO"
// The payload starts at this fixed offset in the mapping, so changing it moves the data for every
// process that maps the same file.
constexpr size_t kHeaderSize = 64;
constexpr const char* kPresenceFile = ".presence";

// Sits at the start of each object file. A magic of 0 means the object was not finished, which is
// why the creator writes that field last.
struct TObjectHeader {
  uint32_t magic;
  uint32_t kind;
  uint64_t payloadSize;
};
static_assert(sizeof(TObjectHeader) <= kHeaderSize);

// Object names become file names: letters, digits, '_', '-' and inner '.'
// stay, everything else is written as %XX, so no name can leave the folder
// or collide with the presence file.
std::string EncodeName(const std::string& name) {
  // For example "a/b" becomes "a%2Fb" and ".presence" becomes "%2Epresence". A '%' in the name is
  // itself written as "%25", so two different names cannot end up as the same file.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || (c == '.' && i > 0);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A signal can interrupt a blocking flock, so EINTR means try again. On any other failure errno is
// left for the caller to read.
bool LockFile(int fd, int operation) {
  while (flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Gives an absolute time, as pthread_mutex_clocklock expects. With 1500 ms added to 10 s and
// 700000000 ns, the sum is 11 s and 1200000000 ns, which the carry turns into 12 s and 200000000
// ns; a tv_nsec of a full second or more would be rejected as invalid.
timespec MonotonicAfter(int32_t ms) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  ts.tv_sec += ms / 1000;
  ts.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

}  // namespace

// One per folder and process: a shared lock on the folder's presence file.
// Whoever gets the lock exclusively finds no process of the suite alive and
// removes the objects left behind, so that they are recreated zeroed.
class TPresenceSession {
 public:
  static std::shared_ptr<TPresenceSession> Acquire(const fs::path& folder) {
    // Guards the map and also the creation of a session, so two threads opening their first
    // objects together end up sharing one.
    static std::mutex mutex;
    // Weak pointers leave the lifetime to the objects: when the last one holding a session goes,
    // the presence lock goes with it.
    static std::map<std::string, std::weak_ptr<TPresenceSession>> sessions;
    std::lock_guard<std::mutex> guard(mutex);
    std::weak_ptr<TPresenceSession>& slot = sessions[folder.string()];
    // After a fork the child inherits this map, but the session in it carries the parent's pid.
    // The child therefore makes its own session, with a lock that does not depend on the parent's
    // descriptor.
    if (auto session = slot.lock(); session && session->pid_ == getpid()) return session;
    auto session = std::shared_ptr<TPresenceSession>(new TPresenceSession(folder));
    slot = session;
    return session;
  }

  ~TPresenceSession() {
    // Closing (never unlocking) lets a forked child that still shares the
    // descriptor keep the lock of its parent alive.
    if (fd_ >= 0) close(fd_);
  }

  const fs::path& folder() const { return folder_; }

 private:
  explicit TPresenceSession(const fs::path& folder) : folder_(folder), pid_(getpid()) {
    const fs::path file = folder / kPresenceFile;
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
    // The exclusive try succeeds only while no other process holds its shared lock, so it doubles
    // as the test for being the first one alive. It must not block, since a running process may
    // keep its shared lock for its whole life.
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      RemoveLeftovers();
      // Converting to shared is not atomic, but nothing has been written
      // yet: another starter in the gap would only remove the same nothing.
    }
    // Waits here while another starter is still clearing the folder under its exclusive lock, so
    // no object is opened in the middle of that.
    if (!LockFile(fd_, LOCK_SH)) {
      // The destructor does not run when a constructor throws, so the descriptor is closed here.
      // The error is saved first because close may change errno.
      const int error = errno;
      close(fd_);
      fd_ = -1;
      throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(error));
    }
  }

  void RemoveLeftovers() {
    DIR* dir = opendir(folder_.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // The presence file must stay: a newcomer would otherwise create and lock a different file
      // and no longer notice the processes holding the old one.
      if (name == "." || name == ".." || name == kPresenceFile) continue;
      // Without AT_REMOVEDIR this removes files and links but not subfolders; a failed removal is
      // passed over.
      unlinkat(dirfd(dir), name.c_str(), 0);
    }
    closedir(dir);
  }

  fs::path folder_;
  pid_t pid_;
  int fd_ = -1;
};

// An environment variable that is set but empty counts as unset. Only the last part of the path is
// created, so its parent must exist. For user id 1000 the last fallback is /tmp/molvo-1000.
fs::path SuiteRuntimeFolder() {
  fs::path folder;
  if (const char* own = std::getenv("MOLVO_RUNTIME_DIR"); own && *own) {
    folder = own;
  } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    folder = fs::path(xdg) / "molvo";
  } else {
    folder = fs::path("/tmp") / ("molvo-" + std::to_string(getuid()));
  }
  // An existing folder is accepted at this point, because the checks below apply equally to a new
  // and an old one.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create " + folder.string() + ": " + std::strerror(errno));
  }
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a folder.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw std::runtime_error("unsafe runtime folder " + folder.string() + ": it is no folder");
  }
  if (st.st_uid != geteuid()) {
    throw std::runtime_error("unsafe runtime folder " + folder.string() + ": it belongs to another user");
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw std::runtime_error("unsafe runtime folder " + folder.string() + ": other users may write in it");
  }
  return folder;
}

int32_t CurrentProcessId() { return static_cast<int32_t>(getpid()); }

bool ProcessAlive(int32_t pid) {
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only checks that the process exists. EPERM still proves that it
  // does, just under another user.
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  // A process that ended but was not reaped yet is a zombie: gone for us.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  // When the state cannot be read, the answer from kill stands and the process counts as running.
  if (!std::getline(stat, text)) return true;
  // The state letter follows the program name, which is in parentheses and may contain ')' itself,
  // hence the search from the end. In "42 (a) b) S 1" the last ')' is the one after b, and two
  // places on stands 'S'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return true;
  const char state = text[close + 2];
  return state != 'Z' && state != 'X';
}

// The session member is released only after this body, so the presence lock is still held while
// the mapping and the file are given up.
THandledSyncObject::~THandledSyncObject() {
  if (map_) munmap(map_, mapSize_);
  if (fd_ >= 0) close(fd_);
}

// Yields a payload only when the object is complete and of the right kind. All kinds share one set
// of names, so an event and a mutex cannot use the same one at the same time.
THandledSyncObject::TOpenResult THandledSyncObject::OpenObject(const std::string& name, TObjectKind kind, size_t size,
                                                               void (*init)(void*, const void*), const void* initArg,
                                                               bool mustExist) {
  TOpenResult result;
  // Callers pass errno as an argument, so it is read before munmap and close can change it.
  // Closing the descriptor also drops the exclusive lock, so the failure paths need no unlock.
  auto fail = [&](int stage, int error) {
    if (map_) munmap(map_, mapSize_);
    map_ = nullptr;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    result.payload = nullptr;
    result.stage = stage;
    result.error = error;
    return result;
  };
  if (name.empty()) return fail(1, EINVAL);
  try {
    session_ = TPresenceSession::Acquire(SuiteRuntimeFolder());
  } catch (const std::exception&) {
    return fail(1, errno ? errno : EACCES);
  }
  const fs::path path = session_->folder() / EncodeName(name);
  fd_ = open(path.c_str(), O_RDWR | (mustExist ? 0 : O_CREAT) | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return fail(1, errno);
  // The creator initialises the object under an exclusive lock of its file;
  // openers take the same lock and so never see a half-made object.
  if (!LockFile(fd_, LOCK_EX)) return fail(1, errno);
  struct stat st;
  if (fstat(fd_, &st) != 0) return fail(1, errno);
  if (!S_ISREG(st.st_mode)) return fail(1, EINVAL);
  const size_t wanted = kHeaderSize + size;
  // An empty file is one that was just created by the open above, or whose creator stopped before
  // giving it a size. Both are set up from the beginning.
  bool fresh = st.st_size == 0;
  if (fresh && mustExist) return fail(1, ENOENT);
  if (!fresh) {
    if (static_cast<size_t>(st.st_size) < kHeaderSize) return fail(1, EINVAL);
    // Maps the file's real length rather than the requested one, so that a header claiming more
    // than the file holds can be detected below.
    mapSize_ = static_cast<size_t>(st.st_size);
    map_ = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map_ == MAP_FAILED) {
      map_ = nullptr;
      return fail(2, errno);
    }
    const auto* header = static_cast<const TObjectHeader*>(map_);
    if (header->magic == 0 && mustExist) {
      return fail(1, ENOENT);
    } else if (header->magic == 0) {
      // Its creator ended before it had set the object up: start again.
      munmap(map_, mapSize_);
      map_ = nullptr;
      if (ftruncate(fd_, 0) != 0) return fail(1, errno);
      fresh = true;
    } else if (header->magic != kMagic || header->kind != static_cast<uint32_t>(kind)) {
      // A larger payload than requested is accepted, a smaller one is not. Opening with size 0, as
      // OpenExisting does, therefore takes a payload of whatever size the creator chose.
      return fail(1, EEXIST);  // the name belongs to an object of another kind
    } else if (header->payloadSize < size || header->payloadSize > mapSize_ - kHeaderSize) {
      // Compared without adding: a claimed size near 2^64 must not wrap.
      return fail(2, EINVAL);
    } else {
      result.payloadSize = header->payloadSize;
    }
  }
  if (fresh) {
    if (ftruncate(fd_, static_cast<off_t>(wanted)) != 0) return fail(1, errno);
    mapSize_ = wanted;
    map_ = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map_ == MAP_FAILED) {
      map_ = nullptr;
      return fail(2, errno);
    }
    std::memset(map_, 0, mapSize_);
    void* payload = static_cast<char*>(map_) + kHeaderSize;
    if (init) init(payload, initArg);
    auto* header = static_cast<TObjectHeader*>(map_);
    header->kind = static_cast<uint32_t>(kind);
    header->payloadSize = size;
    // Written last, with release order: if the creator ends anywhere before this, the magic stays
    // 0 and the next creating opener starts over instead of using a half-made object.
    __atomic_store_n(&header->magic, kMagic, __ATOMIC_RELEASE);
    result.created = true;
    result.payloadSize = size;
  }
  // The descriptor stays open as long as the object lives, so without this unlock every other
  // opener of the name would block until then.
  LockFile(fd_, LOCK_UN);
  result.payload = static_cast<char*>(map_) + kHeaderSize;
  return result;
}

// ---------------------------------------------------------------------------
// Event: one shared word, 1 while signalled, waited on with a futex.

struct TSyncEvent::TSharedEvent {
  std::atomic<uint32_t> state;
  uint32_t manualReset;
};
// The kernel's futex works on a 32-bit word, and an atomic that needed a hidden lock would not
// work between processes.
static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(std::atomic<uint32_t>) == 4);

namespace {

// Callers use the operations without FUTEX_PRIVATE_FLAG, since the waiter and the waker may be in
// different processes.
long Futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

}  // namespace

TSyncEvent::TSyncEvent(const std::string& name, bool manualReset) {
  const uint32_t manual = manualReset ? 1 : 0;
  // Runs only for the creator, so later openers get the creator's reset mode whatever they pass.
  // The state needs no setting because the zeroed payload already means not signalled.
  auto init = [](void* payload, const void* arg) {
    static_cast<TSharedEvent*>(payload)->manualReset = *static_cast<const uint32_t*>(arg);
  };
  const TOpenResult opened = OpenObject(name, TObjectKind::Event, sizeof(TSharedEvent), init, &manual);
  if (!opened.payload) throw ESyncEvent("TSyncEvent: CreateEvent failed");
  shared_ = static_cast<TSharedEvent*>(opened.payload);
}

bool TSyncEvent::SetEvent() {
  shared_->state.store(1, std::memory_order_release);
  // The state is stored before the wake, so a woken thread finds it set. A manual-reset event lets
  // every waiter go; for an auto-reset event one is enough, as only one can consume the signal.
  Futex(&shared_->state, FUTEX_WAKE, shared_->manualReset ? INT_MAX : 1, nullptr);
  return true;
}

bool TSyncEvent::ResetEvent() {
  shared_->state.store(0, std::memory_order_release);
  return true;
}

bool TSyncEvent::IsSet() const { return shared_->state.load(std::memory_order_acquire) != 0; }

bool TSyncEvent::WaitFor(int32_t timeoutMs) {
  using TClock = std::chrono::steady_clock;
  const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    uint32_t value = shared_->state.load(std::memory_order_acquire);
    if (value != 0) {
      if (shared_->manualReset) return true;
      // Of several threads that see the 1, only the one that swaps it to 0 returns true. The
      // others look again and may wait for the next signal.
      if (shared_->state.compare_exchange_strong(value, 0, std::memory_order_acq_rel)) return true;
      continue;
    }
    timespec wait;
    const timespec* timeout = nullptr;
    if (timeoutMs >= 0) {
      // FUTEX_WAIT takes a relative time, so the rest is worked out anew in each round and early
      // wake-ups do not lengthen the wait. With a timeout of 0 the state is checked once and
      // nothing is left here.
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - TClock::now()).count();
      if (left <= 0) return false;
      wait.tv_sec = static_cast<time_t>(left / 1000000000);
      wait.tv_nsec = static_cast<long>(left % 1000000000);
      timeout = &wait;
    }
    // The kernel sleeps only if the word is still 0, so a SetEvent between the load above and this
    // call is not lost. The result is ignored because the loop checks state and deadline again
    // after a wake, a signal or a timeout.
    Futex(&shared_->state, FUTEX_WAIT, 0, timeout);
  }
}

// ---------------------------------------------------------------------------
// Mutex: a robust, recursive, process-shared pthread mutex.

TSyncMutex::TSyncMutex(const std::string& name) {
  // Process sharing is needed because the mutex lies in mapped memory, and robustness makes the
  // next locker get EOWNERDEAD instead of waiting forever for an owner that ended.
  auto init = [](void* payload, const void*) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(static_cast<pthread_mutex_t*>(payload), &attr);
    pthread_mutexattr_destroy(&attr);
  };
  const TOpenResult opened = OpenObject(name, TObjectKind::Mutex, sizeof(pthread_mutex_t), init, nullptr);
  if (!opened.payload) throw ESyncMutex("TSyncMutex: CreateMutex failed");
  mutex_ = static_cast<pthread_mutex_t*>(opened.payload);
}

// Runs before the base destructor unmaps the payload, so the mutex is still reachable. One unlock
// is enough at any depth, because nested acquisitions through this object raise only count_.
TSyncMutex::~TSyncMutex() {
  if (count_.load() > 0 && owner_.load() == std::this_thread::get_id()) pthread_mutex_unlock(mutex_);
}

bool TSyncMutex::Acquire(int32_t timeoutMs) {
  const std::thread::id self = std::this_thread::get_id();
  // Only the calling thread ever stores its own id in owner_, so a match cannot come from another
  // thread changing the fields meanwhile.
  if (count_.load() > 0 && owner_.load() == self) {
    count_.fetch_add(1);
    return true;
  }
  int rc;
  if (timeoutMs < 0) {
    rc = pthread_mutex_lock(mutex_);
  } else if (timeoutMs == 0) {
    rc = pthread_mutex_trylock(mutex_);
  } else {
    const timespec until = MonotonicAfter(timeoutMs);
    rc = pthread_mutex_clocklock(mutex_, CLOCK_MONOTONIC, &until);
  }
  if (rc == EOWNERDEAD) {
    // The previous owner ended while holding it: take it over.
    rc = pthread_mutex_consistent(mutex_);
  }
  if (rc != 0) return false;
  owner_.store(self);
  count_.store(1);
  return true;
}

bool TSyncMutex::Release() {
  if (count_.load() > 0 && owner_.load() == std::this_thread::get_id()) {
    // With two acquisitions the first Release sees 2 and leaves the pthread mutex locked; the
    // second sees 1 and goes on to unlock it.
    if (count_.fetch_sub(1) > 1) return true;
    // Cleared before the unlock, because afterwards another thread may already have stored its own
    // id here.
    owner_.store(std::thread::id());
  }
  // A thread that does not own the mutex also arrives here; the unlock then fails with EPERM,
  // which becomes the false result.
  return pthread_mutex_unlock(mutex_) == 0;
}

// ---------------------------------------------------------------------------

TSharedMemory::TSharedMemory(const std::string& name, int32_t size) : name_(name), size_(size) {
  int lastError = 0;
  try {
    if (size <= 0) {
      lastError = EINVAL;
      throw ESharedMemory("TSharedMemory: CreateFileMapping failed");
    }
    const TOpenResult opened = OpenObject(name, TObjectKind::Memory, static_cast<size_t>(size), nullptr, nullptr);
    if (!opened.payload) {
      lastError = opened.error;
      throw ESharedMemory(opened.stage == 2 ? "TSharedMemory: MapViewOfFile failed"
                                            : "TSharedMemory: CreateFileMapping failed");
    }
    memory_ = opened.payload;
    created_ = opened.created;
  } catch (const std::exception& e) {
    // Every failure passes through here to gain the block's name and error code. A size of 0 gives
    // "(22)", the Linux value of EINVAL, followed by the inner message; text too long for the
    // buffer is cut off.
    char text[1024];
    std::snprintf(text, sizeof text, "Error creating shared memory %s (%d); %s", name.c_str(), lastError, e.what());
    throw ESharedMemory(text);
  }
}

std::unique_ptr<TSharedMemory> TSharedMemory::OpenExisting(const std::string& name) {
  std::unique_ptr<TSharedMemory> block(new TSharedMemory());
  block->name_ = name;
  const TOpenResult opened = block->OpenObject(name, TObjectKind::Memory, 0, nullptr, nullptr, true);
  // The size is kept as an int32_t, so a block too large for that is refused. The throw destroys
  // the half-built object, which unmaps and closes what was opened.
  if (!opened.payload || opened.payloadSize > static_cast<size_t>(INT32_MAX)) {
    char text[1024];
    std::snprintf(text, sizeof text, "Error opening shared memory %s (%d)", name.c_str(), opened.error);
    throw ESharedMemory(text);
  }
  block->memory_ = opened.payload;
  block->size_ = static_cast<int32_t>(opened.payloadSize);
  return block;
}

// Only the file's name goes, so the next creator of this name gets a new block, separate from the
// one that current holders still share.
bool TSharedMemory::Remove(const std::string& name) {
  if (name.empty()) return false;
  try {
    return unlink((SuiteRuntimeFolder() / EncodeName(name)).c_str()) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace platform
