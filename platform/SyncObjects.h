#pragma once
// Named kernel objects shared by the programs of the suite: an event, a
// re-entrant mutex and a block of shared memory.  Each object is a small file
// in the user's runtime folder (mode 0600) mapped into every process that
// opens the same name.  The objects of a folder live as long as one process
// of the suite holds any of them: the first process to open an object while
// nobody else is alive starts from fresh, zeroed objects.

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace platform {

class ESyncEvent : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ESyncMutex : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ESharedMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder that holds the named objects: $MOLVO_RUNTIME_DIR when set (tests
// give each run its own), else $XDG_RUNTIME_DIR/molvo, else /tmp/molvo-<uid>.
// The folder is created with mode 0700; one that belongs to another user or
// that others may write into is refused (std::runtime_error).
std::filesystem::path SuiteRuntimeFolder();

// The id by which the programs of the suite know each other.
int32_t CurrentProcessId();

// True when a process with that id runs (a zombie counts as ended); false
// for 0 and negative ids.
bool ProcessAlive(int32_t pid);

class TPresenceSession;

// Holds the open object file (the "handle") and its mapping.
class THandledSyncObject {
 public:
  virtual ~THandledSyncObject();
  THandledSyncObject(const THandledSyncObject&) = delete;
  THandledSyncObject& operator=(const THandledSyncObject&) = delete;

  // The descriptor of the object file; -1 when none.
  int Handle() const { return fd_; }

 protected:
  enum class TObjectKind : uint32_t { Event = 1, Mutex = 2, Memory = 3 };

  THandledSyncObject() = default;

  // Opens the object Name of Kind with a payload of Size bytes, or creates it
  // (zeroed, then Init runs on the payload while nobody else can see it).
  // Returns the payload's address.  On failure sets Error to the errno-like
  // code and Stage to 1 (open/create) or 2 (mapping) and returns nullptr.
  struct TOpenResult {
    void* payload = nullptr;
    bool created = false;
    int error = 0;
    int stage = 0;
    size_t payloadSize = 0;  // the size the creator gave
  };
  // MustExist opens only an object some process made (Size is then the least
  // payload accepted).
  TOpenResult OpenObject(const std::string& name, TObjectKind kind, size_t size, void (*init)(void*, const void*),
                         const void* initArg, bool mustExist = false);

 private:
  std::shared_ptr<TPresenceSession> session_;
  int fd_ = -1;
  void* map_ = nullptr;
  size_t mapSize_ = 0;
};

class TSyncEvent : public THandledSyncObject {
 public:
  // Creates or opens the named event, initially not signalled; the reset mode
  // is the one of the process that created it.
  TSyncEvent(const std::string& name, bool manualReset);

  bool SetEvent();
  bool ResetEvent();
  // Waits at most TimeoutMs (-1: without limit) for the event; true when it
  // was signalled (an auto-reset event is then cleared again).
  bool WaitFor(int32_t timeoutMs);
  // Looks at the event without waiting and without clearing it.
  bool IsSet() const;

 private:
  struct TSharedEvent;
  TSharedEvent* shared_ = nullptr;
};

class TSyncMutex : public THandledSyncObject {
 public:
  // Creates or opens the named mutex, not owned.
  explicit TSyncMutex(const std::string& name);
  ~TSyncMutex() override;

  // True when the calling thread holds the mutex afterwards.  TimeoutMs -1
  // waits without limit.  A mutex whose owner ended while holding it is
  // recovered and counts as acquired.
  bool Acquire(int32_t timeoutMs);
  // Gives back one acquisition; false when the calling thread held nothing.
  bool Release();
  // Acquisitions not yet released by the thread that holds the mutex.
  int32_t NestingCount() const { return count_.load(); }

 private:
  pthread_mutex_t* mutex_ = nullptr;
  std::atomic<int32_t> count_{0};
  std::atomic<std::thread::id> owner_{};
};

class TSharedMemory : public THandledSyncObject {
 public:
  // Opens the named block of Size bytes, or creates it filled with zeros.
  TSharedMemory(const std::string& name, int32_t size);

  const std::string& Name() const { return name_; }
  int32_t Size() const { return size_; }
  void* Memory() const { return memory_; }
  // True when this object created the block (it was not in use before).
  bool Created() const { return created_; }

  // Opens a block another process made, never creating one; its size is the
  // creator's.  Raises ESharedMemory when there is none.
  static std::unique_ptr<TSharedMemory> OpenExisting(const std::string& name);
  // Takes the block's name away (processes that hold it keep their mapping);
  // false when there was none.
  static bool Remove(const std::string& name);

 private:
  TSharedMemory() = default;

  std::string name_;
  int32_t size_ = 0;
  void* memory_ = nullptr;
  bool created_ = false;
};

}  // namespace platform
