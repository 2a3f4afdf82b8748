/*
 * Checks a paged pointer list by running the same edits on it and on a plain std::vector and
 * comparing the two item by item. The comparison helper also checks the page layout, so an edit
 * that leaves a gap in a middle page fails even when the items read back correctly. Fixed cases
 * cover page edges, bad indexes, the size limit and clearing. The last test drives the memory
 * calls directly, in the order map, fill, grow, check, free, with the address and size updated on
 * the way.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "circuit/timing/LargeList.h"

namespace zelk {
namespace {

void* Tag(intptr_t n) { return reinterpret_cast<void*>(n); }

// Every page but the last is full, and the list reads back as Expected.
void ExpectSameAs(const TLargeList& list, const std::vector<void*>& expected) {
  ASSERT_EQ(list.Count(), static_cast<int64_t>(expected.size()));
  int64_t total = 0;
  for (size_t p = 0; p < list.PageCount(); ++p) {
    if (p + 1 < list.PageCount()) {
      EXPECT_EQ(static_cast<int64_t>(list.PageLength(p)), list.PageSize()) << "page " << p;
    }
    total += static_cast<int64_t>(list.PageLength(p));
  }
  EXPECT_EQ(total, list.Count());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(list.Get(static_cast<int64_t>(i)), expected[i]) << "index " << i;
}

TEST(LargeList, RandomEditsMatchAPlainVectorAcrossSmallPages) {
  // Shifts 1, 2 and 3 give pages of 2, 4 and 8 slots, so a few edits are enough to cross a page
  // edge.
  for (int shift : {1, 2, 3}) {
    TLargeList list(shift);
    std::vector<void*> model;
    std::mt19937 rng(1234u + static_cast<unsigned>(shift));
    intptr_t next = 1;
    for (int step = 0; step < 3000; ++step) {
      const int op = static_cast<int>(rng() % 10);
      // An empty model takes this branch whatever the draw, so the later branches can use rng() %
      // model.size() without dividing by zero.
      if (op < 4 || model.empty()) {
        EXPECT_EQ(list.Add(Tag(next)), static_cast<int64_t>(model.size()));
        model.push_back(Tag(next++));
      } else if (op < 7) {
        const size_t at = rng() % (model.size() + 1);
        // next is advanced only in the model's call, so both containers get the same tag.
        list.Insert(static_cast<int64_t>(at), Tag(next));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), Tag(next++));
      } else if (op < 9) {
        const size_t at = rng() % model.size();
        list.Delete(static_cast<int64_t>(at));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        const size_t at = rng() % model.size();
        list.Put(static_cast<int64_t>(at), Tag(next));
        model[at] = Tag(next++);
      }
      if (step % 97 == 0) ExpectSameAs(list, model);
    }
    ExpectSameAs(list, model);
  }
}

TEST(LargeList, PageBoundaries) {
  TLargeList list(2);  // 4 slots per page
  for (intptr_t i = 0; i < 4; ++i) list.Add(Tag(i + 1));
  EXPECT_EQ(list.PageCount(), 1u);
  // A full page opens a second one.
  EXPECT_EQ(list.Add(Tag(5)), 4);
  EXPECT_EQ(list.PageCount(), 2u);
  list.Delete(4);
  // The last page stays, empty, and the next Add fills it.
  EXPECT_EQ(list.PageCount(), 2u);
  EXPECT_EQ(list.PageLength(1), 0u);
  EXPECT_EQ(list.Add(Tag(6)), 4);
  ExpectSameAs(list, {Tag(1), Tag(2), Tag(3), Tag(4), Tag(6)});

  // Inserting into full pages pushes each page's last item to the next page;
  // with every page full a new last page takes the one item.
  TLargeList full(2);
  for (intptr_t i = 0; i < 8; ++i) full.Add(Tag(i + 1));
  // Page 0 becomes 1, 100, 2, 3; its old last item 4 moves to the front of page 1, and 8 drops out
  // of page 1 into the new page 2.
  full.Insert(1, Tag(100));
  EXPECT_EQ(full.PageCount(), 3u);
  EXPECT_EQ(full.PageLength(2), 1u);
  ExpectSameAs(full, {Tag(1), Tag(100), Tag(2), Tag(3), Tag(4), Tag(5), Tag(6), Tag(7), Tag(8)});
  // Insert at the count works like Add.
  full.Insert(full.Count(), Tag(200));
  EXPECT_EQ(full.Get(9), Tag(200));
}

TEST(LargeList, DeleteBeforeAnEmptyLastPageLeavesTheListConsistent) {
  TLargeList list(2);
  for (intptr_t i = 0; i < 5; ++i) list.Add(Tag(i + 1));
  list.Delete(4);  // page 1 is now empty
  // Three items remain, so page 0 is no longer full and may only be the last page: the empty page
  // 1 has to go, or the layout check in ExpectSameAs fails.
  list.Delete(0);
  ExpectSameAs(list, {Tag(2), Tag(3), Tag(4)});
  EXPECT_EQ(list.PageCount(), 1u);
  EXPECT_EQ(list.Add(Tag(9)), 3);
  EXPECT_EQ(list.Add(Tag(10)), 4);
  ExpectSameAs(list, {Tag(2), Tag(3), Tag(4), Tag(9), Tag(10)});

  // The same with several full pages in front of the empty one.
  TLargeList longer(1);
  std::vector<void*> model;
  for (intptr_t i = 0; i < 7; ++i) {
    longer.Add(Tag(i + 1));
    model.push_back(Tag(i + 1));
  }
  longer.Delete(6);
  model.pop_back();
  // Before this call the pages hold 2, 2, 2 and 0 items. Five items remain afterwards, as 2, 2 and
  // 1, and the empty page must go because the one before it is only part full.
  longer.Delete(1);
  model.erase(model.begin() + 1);
  ExpectSameAs(longer, model);
  longer.Insert(2, Tag(50));
  model.insert(model.begin() + 2, Tag(50));
  EXPECT_EQ(longer.Add(Tag(51)), 6);
  model.push_back(Tag(51));
  ExpectSameAs(longer, model);
}

TEST(LargeList, BoundsErrorsCarryTheIndexAndTheTraceLine) {
  TLargeList list(2);
  list.Add(Tag(1));
  list.Add(Tag(2));
  struct TCaseType {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  // Get and Put report the bare message, while Delete and Insert put their own name and a CR LF in
  // front of it. The index is printed in full 64 bits: 1 << 40 cut to 32 bits would be 0, a valid
  // index here.
  const std::vector<TCaseType> cases = {
      {"get -1", [&] { list.Get(-1); }, "Large List Index Out of Bounds (-1)"},
      {"get count", [&] { list.Get(2); }, "Large List Index Out of Bounds (2)"},
      {"put count", [&] { list.Put(2, nullptr); }, "Large List Index Out of Bounds (2)"},
      {"delete count", [&] { list.Delete(2); }, "TLargeList.Delete\r\nLarge List Index Out of Bounds (2)"},
      {"delete -5", [&] { list.Delete(-5); }, "TLargeList.Delete\r\nLarge List Index Out of Bounds (-5)"},
      {"insert past count", [&] { list.Insert(3, nullptr); },
       "TLargeList.Insert\r\nLarge List Index Out of Bounds (3)"},
      {"get huge", [&] { list.Get(int64_t{1} << 40); }, "Large List Index Out of Bounds (1099511627776)"},
  };
  for (const TCaseType& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ELargeListError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
  // Nothing changed.
  ExpectSameAs(list, {Tag(1), Tag(2)});

  TLargeList empty;
  EXPECT_THROW(empty.Get(0), ELargeListError);
  EXPECT_THROW(empty.Put(0, nullptr), ELargeListError);
  EXPECT_THROW(empty.Delete(0), ELargeListError);
  empty.Insert(0, Tag(7));
  ExpectSameAs(empty, {Tag(7)});
}

TEST(LargeList, SizeLimit) {
  TLargeList list(1, 3);
  for (intptr_t i = 0; i < 3; ++i) list.Add(Tag(i + 1));
  // Both calls meet a list that already holds its three items. Insert uses index 0, a valid
  // position, so the size limit is what refuses it.
  for (const char* op : {"TLargeList.Add", "TLargeList.Insert"}) {
    try {
      if (std::string(op) == "TLargeList.Add")
        list.Add(Tag(9));
      else
        list.Insert(0, Tag(9));
      ADD_FAILURE() << op;
    } catch (const ELargeListError& e) {
      EXPECT_EQ(std::string(e.what()), std::string(op) + "\r\nLarge List Max Size Reached (2199023255552)");
    }
  }
  ExpectSameAs(list, {Tag(1), Tag(2), Tag(3)});
  list.Delete(0);
  list.Insert(0, Tag(8));
  ExpectSameAs(list, {Tag(8), Tag(2), Tag(3)});
}

TEST(LargeList, ClearForgetsThePagesOnly) {
  TLargeList list(1);
  int items[5] = {};
  // The slots point at ints on the stack, so Clear must not try to free what they point to.
  for (int& item : items) list.Add(&item);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PageCount(), 0u);
  EXPECT_EQ(list.Add(&items[0]), 0);
}

TEST(LargeList, LongPagesInRecordingMemoryKeepTheirSlots) {
  // Pages of the full size move into mappings of their own as they grow;
  // a second list then grows into the mappings the first one gave back.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TLargeList list;
    std::vector<void*> model;
    const intptr_t count = round == 0 ? 200'000 : 700'000;
    for (intptr_t n = 1; n <= count; ++n) {
      list.Add(Tag(n));
      model.push_back(Tag(n));
    }
    ASSERT_TRUE(list.ReserveInLastPage(5000));
    // The reserve call comes first so that 5000 adjacent slots are there; the append then counts
    // them in at once, and the caller fills them through the returned pointer.
    void** slots = list.AppendInLastPage(5000);
    for (intptr_t n = 0; n < 5000; ++n) {
      slots[n] = Tag(-n);
      model.push_back(Tag(-n));
    }
    // list.Count() is read once, before the loop. In round 0 it is 205000, and after two inserts
    // the count is 205002, so the last insert lands two places before the end.
    for (const int64_t at : {int64_t{0}, int64_t{70'000}, list.Count()}) {
      list.Insert(at, Tag(7));
      model.insert(model.begin() + at, Tag(7));
    }
    list.Delete(1);
    model.erase(model.begin() + 1);
    ExpectSameAs(list, model);
  }
}

TEST(RecordingMemory, GrowsWithItsContentsAndComesBackForReuse) {
  struct TStepType {
    size_t Ask, Used, Grow;
  };
  const TStepType steps[] = {
      {1, 1, 100'000},                // the smallest mapping
      {64 << 10, 64 << 10, 3 << 20},  // into huge pages
      {5 << 20, 1 << 20, 9 << 20},    // a mapping given back comes again
      {2 << 20, 2 << 20, 2 << 20},    // no growth needed
  };
  for (const TStepType& step : steps) {
    SCOPED_TRACE(step.Ask);
    // bytes goes in as the wish and comes back as the real size, which may be larger; the later
    // calls need the real one.
    size_t bytes = step.Ask;
    void* memory = MapRecordingMemory(bytes);
    ASSERT_NE(memory, nullptr);
    EXPECT_GE(bytes, step.Ask);
    auto* words = static_cast<uint64_t*>(memory);
    for (size_t i = 0; i < step.Used / 8; ++i) words[i] = i * 2654435761u;
    ASSERT_TRUE(GrowRecordingMemory(memory, bytes, step.Used, step.Grow));
    EXPECT_GE(bytes, step.Grow);
    // Growing may move the block, so the pointer is taken again from memory.
    words = static_cast<uint64_t*>(memory);
    size_t wrong = 0;
    // Mismatches are counted and reported once, as a check per word could print 262144 failures
    // for the 2 MB step. In the first step Used / 8 is 0 and there is nothing to compare.
    for (size_t i = 0; i < step.Used / 8; ++i) wrong += words[i] != i * 2654435761u;
    EXPECT_EQ(wrong, 0u);
    // All of it can be written.
    words[bytes / 8 - 1] = 1;
    FreeRecordingMemory(memory, bytes);
  }
}

}  // namespace
}  // namespace zelk
