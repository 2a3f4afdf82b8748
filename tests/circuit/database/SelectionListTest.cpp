// The selection list on its own: order, membership, and the flags it keeps
// in step with the list; no database involved.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/Selection.h"

namespace {

using namespace zelk;

class SelectionList : public ::testing::Test {
 protected:
  bool Flags(std::initializer_list<bool> expected) const {
    size_t i = 0;
    for (bool e : expected)
      if (objects[i++].Selected != e) return false;
    return true;
  }
  std::array<TDigitComp, 4> objects;
  TDigitComp *a = &objects[0], *b = &objects[1], *c = &objects[2], *d = &objects[3];
  TSelectionList list;
};

// Objects that leave the item list and come back keep their flags: the list
// alone changes.
TEST_F(SelectionList, ListOnlyOperationsKeepOrderAndLeaveFlags) {
  EXPECT_TRUE(list.Add(a));
  EXPECT_TRUE(list.Add(c));
  EXPECT_TRUE(list.Add(b));
  EXPECT_FALSE(list.Add(c));  // never listed twice
  EXPECT_EQ(list.Items(), (std::vector<TDigitComp*>{a, c, b}));
  list.Remove(c);
  list.Remove(d);  // not listed: nothing happens
  EXPECT_EQ(list.Items(), (std::vector<TDigitComp*>{a, b}));
  EXPECT_FALSE(list.Contains(c));
  EXPECT_TRUE(list.Add(c));  // back in, as the newest
  EXPECT_EQ(list.Items(), (std::vector<TDigitComp*>{a, b, c}));
  EXPECT_EQ(list.front(), a);
  EXPECT_TRUE(Flags({false, false, false, false}));
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.Contains(a));
}

TEST_F(SelectionList, SelectingKeepsFlagAndListInStep) {
  EXPECT_TRUE(list.Select(b));
  EXPECT_TRUE(list.Select(a));
  EXPECT_FALSE(list.Select(b));
  EXPECT_FALSE(list.Select(nullptr));
  EXPECT_TRUE(Flags({true, true, false, false}));
  EXPECT_EQ(list.Items(), (std::vector<TDigitComp*>{b, a}));

  EXPECT_TRUE(list.Toggle(c));
  EXPECT_FALSE(list.Toggle(b));
  EXPECT_FALSE(list.Toggle(nullptr));
  EXPECT_TRUE(Flags({true, false, true, false}));
  EXPECT_EQ(list.Items(), (std::vector<TDigitComp*>{a, c}));

  list.Deselect(a);
  list.Deselect(nullptr);
  EXPECT_TRUE(Flags({false, false, true, false}));
  EXPECT_EQ(list.Items(), (std::vector<TDigitComp*>{c}));
}

// Clearing the selection clears the flags of what is listed; a flag set
// without listing is the database's to clear.
TEST_F(SelectionList, DeselectAllTouchesOnlyListedObjects) {
  list.Select(a);
  list.Select(c);
  d->Selected = true;
  EXPECT_EQ(list.DeselectAll(), 2);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(Flags({false, false, false, true}));
  EXPECT_EQ(list.DeselectAll(), 0);
}

}  // namespace
