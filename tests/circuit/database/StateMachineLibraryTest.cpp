// The state-machine library on its own: entries by name (ASCII letters
// without regard to case), reference counts through register, add-ref and
// release, and which entries purge drops and a save writes.  No database or
// file involved.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/database/StateMachineLibrary.h"

namespace {

using namespace zelk;

TFSMstream File(const std::string& name, double date = 45000.5, std::vector<uint8_t> bytes = {1, 2, 3}) {
  TFSMstream f;
  f.Name = name;
  f.FileDate = date;
  f.Size = static_cast<int32_t>(bytes.size());
  f.Contents = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  return f;
}

std::vector<std::string> Names(const TStateMachineLibrary& library) {
  std::vector<std::string> names;
  for (const auto& e : library.Entries()) names.push_back(e->Name + ":" + std::to_string(e->RefCount));
  return names;
}

TEST(StateMachineLibrary, RegisterCopiesTheFirstRecordAndCountsTheOthers) {
  TStateMachineLibrary library;
  TFSMstream first = File("Traffic");
  first.RefCount = 7;  // whatever the record held, a new entry starts at one
  EXPECT_FALSE(library.Register(first));
  EXPECT_EQ(first.RefCount, 1);
  ASSERT_EQ(library.Count(), 1);
  TFSMstream* entry = library.Get(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry, &first);                    // a copy is kept
  EXPECT_EQ(entry->Contents, first.Contents);  // sharing the bytes
  EXPECT_EQ(entry->FileDate, 45000.5);
  EXPECT_EQ(entry->Size, 3);

  // Another record of that name only counts; its own fields are not taken.
  TFSMstream second = File("TRAFFIC", 1.0, {9});
  EXPECT_TRUE(library.Register(second));
  EXPECT_EQ(second.RefCount, 2);
  EXPECT_EQ(library.Count(), 1);
  EXPECT_EQ(entry->Name, "Traffic");
  EXPECT_EQ(entry->Size, 3);
  EXPECT_EQ(entry->RefCount, 2);
}

TEST(StateMachineLibrary, LookupFoldsAsciiLettersOnly) {
  TStateMachineLibrary library;
  TFSMstream a = File("Ampel_2");
  TFSMstream u = File("\xe4nderung");  // a Latin-1 letter: compared as a byte
  library.Register(a);
  library.Register(u);
  const struct {
    const char* name;
    int expected;  // index of the entry found, -1 none
  } cases[] = {
      {"Ampel_2", 0}, {"AMPEL_2", 0},     {"ampel_2", 0},     {"Ampel_2 ", -1},    {"Ampel", -1},
      {"", -1},       {"\xe4nderung", 1}, {"\xe4NDERUNG", 1}, {"\xc4nderung", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(library.Lookup(c.name), c.expected < 0 ? nullptr : library.Get(c.expected));
    EXPECT_EQ(library.Contains(c.name), c.expected >= 0);
  }
}

TEST(StateMachineLibrary, ReleaseHandsTheEntryBackAtCountZero) {
  TStateMachineLibrary library;
  TFSMstream f = File("Counter");
  library.Register(f);
  library.AddRef("counter");
  library.AddRef("Unknown");  // nothing to count
  TFSMstream* const entry = library.Lookup("Counter");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->RefCount, 2);

  TFSMstream* seen = nullptr;
  EXPECT_EQ(library.Release("COUNTER", &seen), nullptr);  // one block still uses it
  EXPECT_EQ(seen, entry);
  EXPECT_EQ(entry->RefCount, 1);
  EXPECT_EQ(library.Count(), 1);

  std::unique_ptr<TFSMstream> back = library.Release("Counter", &seen);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back.get(), entry);  // the entry itself, not a copy
  EXPECT_EQ(seen, entry);
  EXPECT_EQ(back->RefCount, 0);
  EXPECT_EQ(back->Contents, f.Contents);
  EXPECT_EQ(library.Count(), 0);
  EXPECT_EQ(library.Lookup("Counter"), nullptr);

  // Releasing a name no entry has changes nothing and reports no entry.
  seen = back.get();
  EXPECT_EQ(library.Release("Counter", &seen), nullptr);
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(library.Release("Counter"), nullptr);

  // Stored back (as an undo does), the entry keeps the count it carries.
  back->RefCount = 1;
  library.Store(std::move(back));
  library.Store(nullptr);
  ASSERT_EQ(library.Count(), 1);
  EXPECT_EQ(library.Get(0), entry);
  EXPECT_EQ(entry->RefCount, 1);
}

TEST(StateMachineLibrary, PurgeAndSaveCountSkipUnusedEntries) {
  TStateMachineLibrary library;
  for (const char* name : {"A", "B", "C", "D"}) {
    TFSMstream f = File(name);
    library.Register(f);
  }
  library.AddRef("C");
  auto unused = std::make_unique<TFSMstream>(File("E"));  // stored with no reference
  library.Store(std::move(unused));
  library.Release("B");
  library.Release("D");
  EXPECT_EQ(Names(library), (std::vector<std::string>{"A:1", "C:2", "E:0"}));
  EXPECT_EQ(library.CountToSave(), 2);

  // Count zero reached by add-ref bookkeeping outside Release stays until purged.
  library.Get(0)->RefCount = 0;
  EXPECT_EQ(library.CountToSave(), 1);
  library.Purge();
  EXPECT_EQ(Names(library), (std::vector<std::string>{"C:2"}));
  EXPECT_EQ(library.CountToSave(), 1);

  EXPECT_EQ(library.Get(-1), nullptr);
  EXPECT_EQ(library.Get(1), nullptr);
  library.Clear();
  EXPECT_EQ(library.Count(), 0);
  EXPECT_EQ(library.CountToSave(), 0);
  library.Purge();  // nothing left to purge
  EXPECT_EQ(library.Count(), 0);
}

}  // namespace
