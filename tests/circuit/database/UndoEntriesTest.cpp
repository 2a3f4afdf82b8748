// The undo journal on its own: what it keeps, in which order, what it frees,
// and its rule for selection entries; no database involved.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "circuit/database/UndoJournal.h"

namespace {

using namespace zelk;

// A payload that counts the live ones and notes the order they go in.
class TCountedPayload : public TUndoPayload {
 public:
  TCountedPayload(int tag, int& alive, std::vector<int>& gone) : tag_(tag), alive_(alive), gone_(gone) { ++alive_; }
  ~TCountedPayload() override {
    --alive_;
    gone_.push_back(tag_);
  }

 private:
  int tag_;
  int& alive_;
  std::vector<int>& gone_;
};

std::vector<TUndoKind> Kinds(const TUndoJournal& journal) {
  std::vector<TUndoKind> kinds;
  for (const auto& e : journal) kinds.push_back(e->Kind);
  return kinds;
}

class UndoEntries : public ::testing::Test {
 protected:
  std::unique_ptr<TUndoPayload> Payload(int tag) { return std::make_unique<TCountedPayload>(tag, alive, gone); }
  int alive = 0;
  std::vector<int> gone;
};

TEST_F(UndoEntries, PushKeepsOrderAndOwnsPayloads) {
  TUndoJournal j;
  EXPECT_EQ(j.LastKind(), TUndoKind::None);
  EXPECT_EQ(j.Push(TUndoKind::PaperFormat, Payload(1)), 0);
  EXPECT_EQ(j.Push(TUndoKind::Properties, Payload(2)), 1);
  EXPECT_EQ(j.Push(TUndoKind::TapGroup, Payload(3)), 2);
  EXPECT_EQ(Kinds(j), (std::vector<TUndoKind>{TUndoKind::PaperFormat, TUndoKind::Properties, TUndoKind::TapGroup}));
  EXPECT_EQ(j.LastKind(), TUndoKind::TapGroup);
  EXPECT_EQ(alive, 3);
  j.Clear();
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(gone, (std::vector<int>{3, 2, 1}));  // newest first
}

TEST_F(UndoEntries, RemoveTakesOutOneEntryWhereverItLies) {
  TUndoJournal j;
  j.Push(TUndoKind::PaperFormat, Payload(1));
  j.Push(TUndoKind::Properties, Payload(2));
  j.Push(TUndoKind::TapGroup, Payload(3));
  const TUndoEntry* middle = j[1].get();
  EXPECT_TRUE(j.Remove(middle));
  EXPECT_EQ(gone, (std::vector<int>{2}));
  EXPECT_EQ(Kinds(j), (std::vector<TUndoKind>{TUndoKind::PaperFormat, TUndoKind::TapGroup}));
  EXPECT_FALSE(j.Remove(middle));  // already gone: nothing else is touched
  EXPECT_FALSE(j.Remove(nullptr));
  EXPECT_EQ(j.size(), 2u);
  EXPECT_EQ(alive, 2);
}

// A grouped edit moves its sub-journal into a payload: the entries go with
// it, and dropping the outer entry frees the inner ones too.
TEST_F(UndoEntries, SubJournalsMoveWithTheirEntries) {
  struct TGroup : TUndoPayload {
    TUndoJournal Sub;
  };
  TUndoJournal sub;
  sub.Push(TUndoKind::MovedComponent, Payload(1));
  sub.Push(TUndoKind::MovedSegment, Payload(2));
  auto group = std::make_unique<TGroup>();
  group->Sub = std::move(sub);
  EXPECT_EQ(Kinds(group->Sub), (std::vector<TUndoKind>{TUndoKind::MovedComponent, TUndoKind::MovedSegment}));
  {
    TUndoJournal j;
    j.Push(TUndoKind::PaperFormat, Payload(0));
    j.Push(TUndoKind::Move, std::move(group));
    EXPECT_EQ(alive, 3);
  }
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(gone, (std::vector<int>{2, 1, 0}));
}

TEST_F(UndoEntries, SelectionEntryRules) {
  TUndoJournal j;
  EXPECT_EQ(j.PushSelection(0), -1);  // nothing selected, nothing on top to drop
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(j.PushSelection(2), 0);
  EXPECT_EQ(j.PushSelection(3), -1);  // never two in a row
  EXPECT_EQ(Kinds(j), (std::vector<TUndoKind>{TUndoKind::Selection}));
  EXPECT_EQ(j[0]->Payload, nullptr);
  EXPECT_EQ(j.PushSelection(0), -1);  // the selection went: so does its entry
  EXPECT_TRUE(j.empty());

  j.Push(TUndoKind::Properties, Payload(1));
  EXPECT_EQ(j.PushSelection(1), 1);
  EXPECT_EQ(j.PushSelection(0), -1);
  EXPECT_EQ(Kinds(j), (std::vector<TUndoKind>{TUndoKind::Properties}));
  EXPECT_EQ(j.PushSelection(0), -1);  // an edit on top stays
  EXPECT_EQ(Kinds(j), (std::vector<TUndoKind>{TUndoKind::Properties}));
}

TEST_F(UndoEntries, DropSelectionEntryAtADepth) {
  struct TCaseType {
    int k;
    std::vector<TUndoKind> after;
  } cases[] = {
      {0,
       {TUndoKind::Selection, TUndoKind::Paste, TUndoKind::Selection, TUndoKind::Properties}},  // the newest is an edit
      {1, {TUndoKind::Selection, TUndoKind::Paste, TUndoKind::Properties}},
      {2, {TUndoKind::Selection, TUndoKind::Paste, TUndoKind::Selection, TUndoKind::Properties}},
      {3, {TUndoKind::Paste, TUndoKind::Selection, TUndoKind::Properties}},
      {4, {TUndoKind::Selection, TUndoKind::Paste, TUndoKind::Selection, TUndoKind::Properties}},  // below the oldest
      {-1, {TUndoKind::Selection, TUndoKind::Paste, TUndoKind::Selection, TUndoKind::Properties}},
  };
  for (const TCaseType& c : cases) {
    TUndoJournal j;
    j.PushSelection(1);
    j.Push(TUndoKind::Paste, Payload(1));
    j.PushSelection(1);
    j.Push(TUndoKind::Properties, Payload(2));
    j.DropSelectionEntry(c.k);
    EXPECT_EQ(Kinds(j), c.after) << c.k;
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
