/*
 * Checks the directory of running tools and the message channel, both kept in memory that several
 * processes share. Each test opens a private runtime folder before its first directory, then
 * registers real process IDs, because entries of ended processes stop counting. TSleepers supplies
 * processes that a test can end on demand, and ForkChild supplies ones that run directory code
 * themselves. Where two processes must take turns, one-letter messages over pipes fix the order,
 * so a child has registered or locked before the parent looks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "suite/Channel.h"
#include "tests/platform/ProcessTestKit.h"
#include "suite/WideText.h"

using namespace suite;
using testing_support::ElapsedMs;
using testing_support::ForkChild;
using testing_support::TPipe;
using testing_support::TPrivateRuntimeFolder;
using testing_support::TSleepers;
using testing_support::WaitChild;
using Clock = std::chrono::steady_clock;

namespace {

// Builds the word from single bytes, lowest first, so the offset needs no alignment. The top byte
// is made unsigned before the shift by 24, since a value of 0x80 or more would not fit a signed
// int.
int32_t WordAt(const unsigned char* bytes, size_t offset) {
  return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                              static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// The offset counts bytes but the length counts 16-bit units: 52 units cover 104 bytes. Reading
// stops at the first zero or at the end of the field, and the result is UTF-8.
std::string WideAt(const unsigned char* bytes, size_t offset, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    const char16_t unit = static_cast<char16_t>(bytes[offset + 2 * i] | bytes[offset + 2 * i + 1] << 8);
    if (unit == 0) break;
    text += unit;
  }
  return Utf16ToUtf8(text);
}

// Holds the lock over the whole walk so that no other process can shift the list between the count
// and the reads. The calls inside must therefore work while this same object holds the lock.
// Indexes run from 1 to the count.
std::vector<int32_t> Ids(TToolDirectory& directory) {
  std::vector<int32_t> ids;
  EXPECT_TRUE(directory.Lock());
  for (int32_t i = 1; i <= directory.GetCount(); ++i) {
    TToolRecord record{};
    directory.GetToolRecord(i, record);
    ids.push_back(record.ID);
  }
  directory.Unlock();
  return ids;
}

}  // namespace

TEST(SharedBlocks, LiveBlocksHaveTheDocumentedByteLayout) {
  TPrivateRuntimeFolder folder;
  TPipe registered, done;
  // Another program registers and posts; this one reads the bytes.
  const pid_t child = ForkChild([&] {
    TToolDirectory directory;
    directory.AddTool(getpid(), "zelk.Lesson1", "Digital Circuit Simulator - \xC3\xA9.pbs");
    directory.SetUserName("\\DefaultUser");
    TChannel tools(nullptr, kToolsChannelMutex, kToolsChannelEvent, true);
    tools.PostText(ccCommand, getpid(), "Open(a.pbs)");
    // Sent only after both the directory and the channel are filled. The child then waits, so it
    // is still alive and registered while the parent reads the blocks.
    registered.Send('r');
    done.Receive();
    return 0;
  });
  ASSERT_EQ(registered.Receive(), 'r');
  // The size follows from the layout: records start at byte 900 and take 628 bytes each, 4 for the
  // ID, 104 for the instance name and 520 for the title. Thirty of them end at 900 + 30 * 628 =
  // 19740.
  TSharedMemory directoryBlock(kToolDirectoryName, 19740);
  // The text starts at byte 16 and holds 314 units of two bytes, which gives 16 + 628 = 644.
  TSharedMemory channelBlock(std::string(kToolsChannelEvent) + ".Data", 644);
  const auto* d = static_cast<const unsigned char*>(directoryBlock.Memory());
  EXPECT_EQ(WordAt(d, 896), 1);
  EXPECT_EQ(WordAt(d, 900), child);
  EXPECT_EQ(WideAt(d, 904, 52), "zelk.Lesson1");
  EXPECT_EQ(WideAt(d, 1008, 260), "Digital Circuit Simulator - \xC3\xA9.pbs");
  EXPECT_EQ(WideAt(d, 132, 120), "\\DefaultUser");
  // The ID of the second record must be zero, as only one tool is registered.
  EXPECT_EQ(WordAt(d, 900 + 628), 0);
  const auto* c = static_cast<const unsigned char*>(channelBlock.Memory());
  EXPECT_EQ(WordAt(c, 4), child);
  EXPECT_EQ(WordAt(c, 8), ccCommand);
  EXPECT_EQ(WideAt(c, 16, 314), "Open(a.pbs)");
  // The child blocks until this arrives, so it has to be sent before waiting for its exit.
  done.Send('d');
  EXPECT_EQ(WaitChild(child), 0);
}

TEST(ToolDirectory, AddRemoveAndTheLimitOfThirtyTools) {
  TPrivateRuntimeFolder folder;
  // One process more than the directory can hold, for the add that must be refused.
  TSleepers tools(31);
  TToolDirectory directory;
  EXPECT_EQ(directory.GetCount(), 0);
  for (int32_t i = 0; i < 30; ++i) {
    const std::string number = std::to_string(i);
    std::string instance = "t", title = "Tool ";
    instance += number;
    title += number;
    EXPECT_EQ(directory.AddTool(tools[i], instance, title), i + 1);
  }
  const std::vector<int32_t> before = Ids(directory);
  try {
    directory.AddTool(tools[30], "t30", "Tool 30");
    FAIL() << "a 31st tool was accepted";
  } catch (const EToolDirectory& e) {
    EXPECT_STREQ(e.what(), "AddTool: allowed maximum (30) of Tools reached");
  }
  // The refused add must not have changed the list or its order.
  EXPECT_EQ(Ids(directory), before);
  EXPECT_EQ(directory.GetCount(), 30);

  // A tool that ended without removing itself no longer takes a place.
  tools.End(7);
  EXPECT_EQ(directory.GetCount(), 29);
  EXPECT_EQ(directory.AddTool(tools[30], "t30", "Tool 30"), 30);
  // This tool was ninth. The end of tools[7], which stood eighth, moves it up one place.
  EXPECT_EQ(directory.IndexOfTool(tools[8]), 8);

  // Frees a place, so the next add can only be refused for its repeated ID and not because the
  // list is full.
  EXPECT_TRUE(directory.RemoveTool(tools[0]));
  try {
    directory.AddTool(tools[3], "again", "again");
    FAIL() << "a duplicate was accepted";
  } catch (const EToolDirectory& e) {
    EXPECT_EQ(std::string(e.what()), "AddTool: duplicated Tool ID (" + std::to_string(tools[3]) + ")");
  }
}

TEST(ToolDirectory, RecordsKeepTheirOrderAndTextsAreCut) {
  TPrivateRuntimeFolder folder;
  TSleepers tools(3);
  TToolDirectory directory;
  directory.AddTool(tools[0], std::string(60, 'i'), std::string(300, 't'));
  directory.AddTool(tools[1], "b", "B");
  directory.AddTool(tools[2], "c", "C");
  TToolRecord record{};
  directory.GetToolRecord(1, record);
  // The fields hold 52 and 260 units including the closing zero, so 60 letters are cut to 51 and
  // 300 to 259.
  EXPECT_EQ(record.InstanceName(), std::string(51, 'i'));
  EXPECT_EQ(record.TitleText(), std::string(259, 't'));

  EXPECT_TRUE(directory.RemoveTool(tools[1]));
  EXPECT_EQ(Ids(directory), (std::vector<int32_t>{tools[0], tools[2]}));
  // Removing an ID that is not registered succeeds and leaves the list alone.
  EXPECT_TRUE(directory.RemoveTool(424242));
  EXPECT_EQ(Ids(directory), (std::vector<int32_t>{tools[0], tools[2]}));

  directory.SetToolTitle(tools[2], "New title");
  directory.GetToolRecord(2, record);
  EXPECT_EQ(record.TitleText(), "New title");
  EXPECT_EQ(record.InstanceName(), "c");

  struct TCaseType {
    std::function<void()> call;
    const char* message;
  };
  // The record is asked for by index, where 0 and count + 1 are both out of range. The title is
  // set by process ID, and an ID that is not in the list shows up in the message as index -1.
  const TCaseType failures[] = {
      {[&] { directory.GetToolRecord(3, record); }, "GetToolRecord: invalid Tool list index (3), \"Count\" = 2"},
      {[&] { directory.GetToolRecord(0, record); }, "GetToolRecord: invalid Tool list index (0), \"Count\" = 2"},
      {[&] { directory.SetToolTitle(tools[1], "x"); }, "SetToolTitle: invalid Tool list index (-1), \"Count\" = 2"},
  };
  for (const TCaseType& c : failures) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EToolDirectory& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The two names differ only in the capital A, so the comparison must respect case.
  EXPECT_TRUE(TToolDirectory::IsAlone("zelk.Alone_0000ABCD"));
  EXPECT_FALSE(TToolDirectory::IsAlone("zelk.alone_0000ABCD"));
}

TEST(ToolDirectory, NextToolCyclesThroughTheToolsAndTheBrowser) {
  TPrivateRuntimeFolder folder;
  TSleepers programs(4);
  const int32_t a = programs[0], b = programs[1], c = programs[2], m = programs[3];
  TToolDirectory directory;
  directory.AddTool(a, "a", "A");
  EXPECT_EQ(directory.GetNextToolID(a), 0) << "alone in the cycle";
  directory.AddTool(b, "b", "B");
  directory.AddTool(c, "c", "C");
  EXPECT_EQ(directory.GetNextToolID(a), b);
  EXPECT_EQ(directory.GetNextToolID(c), a) << "no browser: back to the first";
  directory.SetMolvoID(m);
  EXPECT_EQ(directory.GetNextToolID(b), c);
  EXPECT_EQ(directory.GetNextToolID(c), m);
  // The browser is reached after the last tool but has no successor itself: its own ID gives 0,
  // just as an unknown ID does.
  EXPECT_EQ(directory.GetNextToolID(m), 0);
  EXPECT_EQ(directory.GetNextToolID(12345), 0);
  // A browser that has ended counts as absent.
  programs.End(3);
  EXPECT_EQ(directory.GetMolvoID(), 0);
  EXPECT_EQ(directory.GetNextToolID(c), a);
}

TEST(ToolDirectory, ActiveAndLastProgram) {
  TPrivateRuntimeFolder folder;
  TSleepers programs(4);
  const int32_t a = programs[0], b = programs[1], m = programs[2];
  TToolDirectory directory;
  directory.AddTool(a, "a", "A");
  directory.AddTool(b, "b", "B");

  // Direct access to the shared block, used to plant stale values and to see fields that the query
  // calls do not show.
  auto* area = directory.Area();
  area->ActiveToolID = a;
  area->LastToolID = b;
  area->Flags = 1;
  EXPECT_FALSE(directory.SetActiveTool(a)) << "no browser runs";
  EXPECT_EQ(area->ActiveToolID, 0);
  EXPECT_EQ(area->LastToolID, 0);
  EXPECT_EQ(area->Flags, 0);

  directory.SetMolvoID(m);
  ASSERT_TRUE(directory.SetActiveTool(m));
  EXPECT_TRUE(directory.IsMolvoActive());
  ASSERT_TRUE(directory.SetActiveTool(b));
  EXPECT_EQ(directory.GetLastToolID(), m);
  EXPECT_EQ(area->Flags, 0);
  EXPECT_EQ(area->ActiveToolID, b);
  ASSERT_TRUE(directory.SetActiveTool(m));
  EXPECT_EQ(directory.GetLastToolID(), b);
  EXPECT_TRUE(directory.IsMolvoActive());
  // Activating the browser leaves ActiveToolID at the last tool. That the browser is in front is
  // reported by IsMolvoActive instead.
  EXPECT_EQ(area->ActiveToolID, b);

  // Coming back to the same program never makes it its own "last".
  ASSERT_TRUE(directory.SetActiveTool(m));
  EXPECT_EQ(directory.GetLastToolID(), b);
  ASSERT_TRUE(directory.SetActiveTool(a));
  EXPECT_EQ(directory.GetLastToolID(), m);
  ASSERT_TRUE(directory.SetActiveTool(a));
  EXPECT_EQ(directory.GetLastToolID(), m);
  // An unregistered program leaves the active one.
  ASSERT_TRUE(directory.SetActiveTool(programs[3]));
  EXPECT_EQ(area->ActiveToolID, a);
  EXPECT_EQ(directory.GetLastToolID(), m);
  EXPECT_FALSE(directory.IsMolvoActive());

  // A crashed browser does not lock out the next one.
  programs.End(2);
  EXPECT_EQ(directory.GetMolvoID(), 0);
  EXPECT_FALSE(directory.IsMolvoActive());
  EXPECT_EQ(directory.GetLastToolID(), 0);
  EXPECT_FALSE(directory.SetActiveTool(a));
}

TEST(ToolDirectory, ALockHeldElsewhereTimesOutAfterTwoSecondsAndAKilledHolderFreesItAtOnce) {
  TPrivateRuntimeFolder folder;
  TSleepers tool(1);
  TToolDirectory directory;
  directory.SetUserName("\\Before");
  TPipe locked;
  const pid_t holder = ForkChild([&] {
    TToolDirectory directory;
    if (!directory.Lock()) return 1;
    locked.Send('l');
    // Keeps the lock held until the process is killed. The child never unlocks by itself.
    pause();
    return 0;
  });
  ASSERT_EQ(locked.Receive(), 'l');
  std::atomic<int32_t> added{0};
  std::atomic<int64_t> addMs{0};
  // The second waiter runs beside the first, so both timeouts pass in about two seconds together.
  // Its results are atomic because they are written on this thread and read on the main one.
  std::thread adder([&] {
    TToolDirectory other;
    const auto start = Clock::now();
    added = other.AddTool(tool[0], "x", "X");
    addMs = ElapsedMs(start);
  });
  const auto start = Clock::now();
  // A count of -1 means the lock was not obtained, as opposed to an empty directory, which gives
  // 0.
  EXPECT_EQ(directory.GetCount(), -1);
  EXPECT_GE(ElapsedMs(start), 1990);
  EXPECT_LT(ElapsedMs(start), 3000);
  adder.join();
  EXPECT_EQ(added, -1);
  EXPECT_GE(addMs, 1990);
  EXPECT_EQ(directory.Area()->Count, 0) << "nothing written";

  // The death of the holder must release the lock, so the next call gets through well below the
  // two seconds of a timeout.
  testing_support::KillChild(holder);
  const auto after = Clock::now();
  EXPECT_EQ(directory.GetCount(), 0);
  EXPECT_LT(ElapsedMs(after), 500);
  EXPECT_EQ(directory.AddTool(tool[0], "x", "X"), 1);
  EXPECT_EQ(directory.GetUserName(), "\\Before");
}

TEST(ToolDirectory, StartsEmptyAndKeepsItsContentsWhileAProgramRuns) {
  TPrivateRuntimeFolder folder;
  TPipe registered, done;
  const pid_t child = ForkChild([&] {
    TToolDirectory directory;
    const bool empty = directory.GetCount() == 0 && directory.GetMolvoID() == 0;
    directory.AddTool(getpid(), "vorp.L", "VORP");
    // The state seen before registering is reported by letter, since a failed expectation in the
    // child would not reach the parent's results.
    registered.Send(empty ? 'e' : 'n');
    done.Receive();
    return 0;
  });
  ASSERT_EQ(registered.Receive(), 'e');
  {
    // This directory object closes at the end of the block while the child still runs, so closing
    // one user must not clear the contents.
    TToolDirectory directory;
    EXPECT_EQ(directory.GetCount(), 1);
    directory.SetUserName("\\Student");
  }
  done.Send('d');
  EXPECT_EQ(WaitChild(child), 0);
  // With no other user left, a newly opened directory starts again without the tool and without
  // the name.
  TToolDirectory fresh;
  EXPECT_EQ(fresh.GetCount(), 0);
  EXPECT_EQ(fresh.GetUserName(), "");
}
