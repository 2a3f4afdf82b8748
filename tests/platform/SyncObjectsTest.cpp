/*
 * Exercises named events, mutexes and shared memory blocks, whose files live in a runtime folder
 * made for the test, and the check whether a process is still alive. Tests that need a second
 * process fork a child, which opens its own object of the same name. One-byte messages over pipes
 * then fix the order of steps between the two sides, and the child's exit status tells the parent
 * whether its part went well. The runtime folder is declared first in the tests that use it, so
 * that it is destroyed after the objects inside it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/platform/ProcessTestKit.h"
#include "platform/SyncObjects.h"

using namespace platform;
using testing_support::ElapsedMs;
using testing_support::ForkChild;
using testing_support::TPipe;
using testing_support::TPrivateRuntimeFolder;
using testing_support::WaitChild;
using Clock = std::chrono::steady_clock;

TEST(SyncEvent, ManualResetStaysSetAutoResetWakesOneWaiter) {
  TPrivateRuntimeFolder folder;
  TSyncEvent manual("ev.manual", true);
  EXPECT_FALSE(manual.IsSet());
  EXPECT_FALSE(manual.WaitFor(0));
  manual.SetEvent();
  // A successful wait leaves a manual-reset event set, so the second wait and IsSet below still
  // succeed; only ResetEvent clears it.
  EXPECT_TRUE(manual.WaitFor(0));
  EXPECT_TRUE(manual.WaitFor(-1));
  EXPECT_TRUE(manual.IsSet());
  manual.ResetEvent();
  EXPECT_FALSE(manual.IsSet());

  TSyncEvent autoEvent("ev.auto", false);
  autoEvent.SetEvent();
  // The wait that succeeds also clears an auto-reset event. One SetEvent therefore satisfies one
  // wait, and the wait of 0 ms below fails.
  EXPECT_TRUE(autoEvent.WaitFor(100));
  EXPECT_FALSE(autoEvent.IsSet());
  EXPECT_FALSE(autoEvent.WaitFor(0));

  // A second object of the same name is the same event, in its first mode.
  TSyncEvent again("ev.auto", true);
  again.SetEvent();
  // The signal is set through one object and consumed through the other. That the wait clears it
  // shows the event kept its auto-reset mode, although "again" asked for manual reset.
  EXPECT_TRUE(autoEvent.WaitFor(0));
  EXPECT_FALSE(again.IsSet());
}

TEST(SyncEvent, WaitHonoursItsTimeOutAndWakesAcrossProcesses) {
  TPrivateRuntimeFolder folder;
  TSyncEvent event("ev.cross", true);
  const auto start = Clock::now();
  EXPECT_FALSE(event.WaitFor(150));
  EXPECT_GE(ElapsedMs(start), 150);

  TPipe ready;
  const pid_t child = ForkChild([&] {
    TSyncEvent own("ev.cross", true);
    // Sent only after the child has opened the event, so the parent cannot signal before the
    // child's object exists.
    ready.Send('r');
    return own.WaitFor(5000) ? 0 : 1;
  });
  ASSERT_EQ(ready.Receive(), 'r');
  // Gives the child time to enter its wait. The result does not depend on it: the event is
  // manual-reset, so a signal that comes first is still there when the wait begins.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  event.SetEvent();
  EXPECT_EQ(WaitChild(child), 0);
}

TEST(SyncMutex, ReentranceIsCountedPerOwningThread) {
  TPrivateRuntimeFolder folder;
  TSyncMutex mutex("mx.nest");
  EXPECT_FALSE(mutex.Release()) << "release without acquire is refused";
  EXPECT_EQ(mutex.NestingCount(), 0);

  ASSERT_TRUE(mutex.Acquire(100));
  ASSERT_TRUE(mutex.Acquire(100));
  EXPECT_EQ(mutex.NestingCount(), 2);
  EXPECT_TRUE(mutex.Release());

  // Another thread of the same process waits like another process would,
  // even through the very same object, and cannot release it either.
  std::atomic<int> other{-1};
  // The sum tells the two calls apart: 1 would mean that the thread got the mutex, 10 that it
  // could release it, 11 both. The expected 0 means both were refused.
  std::thread([&] { other = (mutex.Acquire(100) ? 1 : 0) + (mutex.Release() ? 10 : 0); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(mutex.NestingCount(), 1);

  EXPECT_TRUE(mutex.Release());
  EXPECT_EQ(mutex.NestingCount(), 0);
  // Once the nesting count is back at 0 the mutex is free for any thread. This thread must release
  // it itself, as ownership belongs to the thread that acquired it.
  std::thread([&] {
    other = mutex.Acquire(100) ? 1 : 0;
    if (other) mutex.Release();
  }).join();
  EXPECT_EQ(other, 1);
}

TEST(SyncMutex, TimesOutWhileAnotherProcessHoldsItAndRecoversWhenTheHolderDies) {
  TPrivateRuntimeFolder folder;
  TSyncMutex mutex("mx.cross");
  TPipe held, go;
  const pid_t child = ForkChild([&] {
    TSyncMutex own("mx.cross");
    if (!own.Acquire(-1)) return 1;
    held.Send('h');
    if (go.Receive() == 'r') {
      own.Release();
      // Sent after the release, so the parent's next Acquire finds the mutex already free and does
      // not race with the child.
      held.Send('r');
      return 0;
    }
    _exit(0);  // ends while holding it
  });
  ASSERT_EQ(held.Receive(), 'h');
  auto start = Clock::now();
  EXPECT_FALSE(mutex.Acquire(300));
  // Allows 10 ms less than the 300 asked for, to absorb rounding between the clocks.
  EXPECT_GE(ElapsedMs(start), 290);
  EXPECT_EQ(mutex.NestingCount(), 0);
  EXPECT_FALSE(mutex.Release());
  go.Send('r');
  ASSERT_EQ(held.Receive(), 'r');
  EXPECT_TRUE(mutex.Acquire(300));
  EXPECT_TRUE(mutex.Release());
  EXPECT_EQ(WaitChild(child), 0);

  // A holder that dies hands the mutex over at once.
  TPipe held2, go2;
  const pid_t dying = ForkChild([&] {
    TSyncMutex own("mx.cross");
    if (!own.Acquire(-1)) return 1;
    held2.Send('h');
    // Keeps the child alive as the owner until the parent has read 'h'. _exit then ends it without
    // running destructors, so the mutex is never released in the normal way.
    go2.Receive();
    _exit(0);
  });
  ASSERT_EQ(held2.Receive(), 'h');
  go2.Send('x');
  start = Clock::now();
  EXPECT_TRUE(mutex.Acquire(2000));
  // The bound is well below the 2000 ms limit, so the wait must end because of the holder's death
  // and not near its time-out.
  EXPECT_LT(ElapsedMs(start), 1000);
  EXPECT_TRUE(mutex.Acquire(0));
  EXPECT_EQ(mutex.NestingCount(), 2);
  EXPECT_TRUE(mutex.Release());
  EXPECT_TRUE(mutex.Release());
  // The child is reaped only here, so the mutex had to be recovered while the dead holder could
  // still be a zombie.
  EXPECT_EQ(WaitChild(dying), 0);
}

TEST(SharedMemory, StartsZeroedKeepsContentsWhileAProgramLivesAndIsFreshAfterwards) {
  TPrivateRuntimeFolder folder;
  TPipe opened, done;
  {
    TSharedMemory first("blk", 644);
    EXPECT_TRUE(first.Created());
    auto* bytes = static_cast<unsigned char*>(first.Memory());
    for (int i = 0; i < 644; ++i) ASSERT_EQ(bytes[i], 0);
    std::memcpy(bytes, "hello", 5);

    // A second object in the same process joins the existing block: Created is false and it sees
    // the bytes written through the first.
    TSharedMemory second("blk", 644);
    EXPECT_FALSE(second.Created());
    EXPECT_EQ(std::memcmp(second.Memory(), "hello", 5), 0);
  }
  // Nobody holds anything now: the next opener starts from zeros.
  const pid_t keeper = ForkChild([&] {
    TSharedMemory block("blk", 644);
    // Read before "kept" is copied in, which would overwrite the byte being tested. The answer
    // travels to the parent as 'z' or 'n'.
    const bool zero = static_cast<unsigned char*>(block.Memory())[0] == 0;
    std::memcpy(block.Memory(), "kept", 4);
    opened.Send(zero ? 'z' : 'n');
    done.Receive();
    return 0;
  });
  ASSERT_EQ(opened.Receive(), 'z');
  {
    TSharedMemory again("blk", 644);
    EXPECT_FALSE(again.Created());
    EXPECT_EQ(std::memcmp(again.Memory(), "kept", 4), 0) << "a live program keeps the block";
  }
  {
    // Opened a second time because closing the object in the block above must not drop contents
    // that the keeper still holds.
    TSharedMemory again("blk", 644);
    EXPECT_EQ(std::memcmp(again.Memory(), "kept", 4), 0);
  }
  done.Send('d');
  // Waiting for the keeper to end comes before the next open; otherwise its block might still be
  // in use and "fresh" would join it.
  EXPECT_EQ(WaitChild(keeper), 0);
  TSharedMemory fresh("blk", 644);
  EXPECT_TRUE(fresh.Created());
  EXPECT_EQ(static_cast<unsigned char*>(fresh.Memory())[0], 0);
}

TEST(SharedMemory, ObjectsArePrivateToTheUser) {
  TPrivateRuntimeFolder folder;
  TSharedMemory block("MOLVO_TOOLS_DIRECTORY", 19740);
  // Backslash and slash are encoded as %5C and %2F, so the whole name becomes one file inside the
  // folder and not a path.
  TSyncMutex mutex("Global\\odd/name");
  struct stat st;
  ASSERT_EQ(stat((folder.path() / "MOLVO_TOOLS_DIRECTORY").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A name cannot leave the folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
  }
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "Global%5Codd%2Fname"));
}

TEST(SharedMemory, FailuresNameTheMappingAndTheCause) {
  TPrivateRuntimeFolder folder;
  TSyncMutex mutex("taken");
  // A directory already sits where the block's file would go, so that name cannot be opened as a
  // block.
  std::filesystem::create_directory(folder.path() / "adir");
  struct TCaseType {
    const char* name;
    int32_t size;
    const char* inner;
  };
  const TCaseType cases[] = {
      {"taken", 16, "TSharedMemory: CreateFileMapping failed"},  // a mutex has that name
      {"adir", 16, "TSharedMemory: CreateFileMapping failed"},
      {"small", 0, "TSharedMemory: CreateFileMapping failed"},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TSharedMemory block(c.name, c.size);
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const ESharedMemory& e) {
      const std::string text = e.what();
      // A search limited to position 0 by rfind tests for a prefix. For the first case the text
      // must begin "Error creating shared memory taken (".
      EXPECT_EQ(text.rfind(std::string("Error creating shared memory ") + c.name + " (", 0), 0u) << text;
      EXPECT_NE(text.find(std::string("); ") + c.inner), std::string::npos) << text;
    }
  }
  // A view larger than the block in use cannot be mapped.
  TSharedMemory small("sized", 8);
  EXPECT_THROW(TSharedMemory("sized", 64), ESharedMemory);
  try {
    TSharedMemory larger("sized", 64);
  } catch (const ESharedMemory& e) {
    EXPECT_NE(std::string(e.what()).find("TSharedMemory: MapViewOfFile failed"), std::string::npos);
  }
  // The kinds share one set of names: "taken" belongs to a mutex and "sized" to a memory block, so
  // another kind cannot open either.
  EXPECT_THROW(TSyncEvent("taken", true), ESyncEvent);
  EXPECT_THROW(TSyncMutex("sized"), ESyncMutex);
}

TEST(SharedMemory, AFolderOthersMayWriteIsRefused) {
  TPrivateRuntimeFolder folder;
  const auto open = folder.path() / "open";
  std::filesystem::create_directory(open);
  // Sets the mode explicitly, since the mode a new directory gets is reduced by the process's
  // umask and might not let others write.
  chmod(open.c_str(), 0777);
  setenv("MOLVO_RUNTIME_DIR", open.c_str(), 1);
  EXPECT_THROW(TSyncEvent("x", true), ESyncEvent);
  EXPECT_THROW(TSharedMemory("x", 4), ESharedMemory);
}

TEST(ProcessAlive, EndedAndZombieProcessesCountAsGone) {
  EXPECT_TRUE(ProcessAlive(CurrentProcessId()));
  // To kill(), 0 and negative numbers mean process groups, not single processes, so they need an
  // answer of their own.
  EXPECT_FALSE(ProcessAlive(0));
  EXPECT_FALSE(ProcessAlive(-5));
  const pid_t child = ForkChild([] { return 0; });
  // Lets the child exit. It stays a zombie until WaitChild reaps it, and a zombie still has a
  // process entry, so its mere existence does not prove it alive.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(ProcessAlive(child)) << "a zombie is gone";
  WaitChild(child);
  EXPECT_FALSE(ProcessAlive(child));
}

// An object file planted by someone else claims a payload far beyond its own
// length; whatever the claim, opening it must not accept it.
TEST(SharedMemory, AnObjectFileClaimingMoreThanItHoldsIsRefused) {
  TPrivateRuntimeFolder folder;
  TSyncEvent keep("keep", true);  // holds the folder's session: nothing planted is swept away
  struct TCaseType {
    const char* name;
    uint64_t claimed;
  };
  // The header takes all 64 bytes of the file. Adding 64 to UINT64_MAX wraps to 63 and adding it
  // to UINT64_MAX - 31 wraps to 32, both below the real length, so comparing a plain sum would
  // accept them. The last claim needs 65 bytes without any wrap.
  const TCaseType cases[] = {
      {"all-ones", UINT64_MAX},
      {"wraps-to-small", UINT64_MAX - 31},  // header + claim wraps to 32
      {"one-past", 1},                      // header only, one payload byte claimed
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char file[64] = {};
    const uint32_t magic = 0x4F564C4D, kind = 3;
    std::memcpy(file, &magic, 4);
    std::memcpy(file + 4, &kind, 4);
    std::memcpy(file + 8, &c.claimed, 8);
    {
      // The inner scope closes the stream, so all 64 bytes are in the file before it is opened as
      // a block.
      std::ofstream out(folder.path() / c.name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(file), sizeof file);
    }
    // Gives the planted file the same mode as a real object file, so that its claim is what gets
    // it refused.
    chmod((folder.path() / c.name).c_str(), 0600);
    EXPECT_THROW(TSharedMemory(c.name, 1), ESharedMemory);
    // This way of opening takes no size from the caller, so the stored claim has to be checked
    // here as well.
    EXPECT_THROW(TSharedMemory::OpenExisting(c.name), ESharedMemory);
  }
}
