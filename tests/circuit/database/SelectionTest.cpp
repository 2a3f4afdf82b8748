// Selecting by rectangle, point, segment set and kernel element; the
// selection list and flags; reducing the selection to taps.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// Drives the ways of selecting objects in a database and checks that three records of the
// selection agree: the Selected flag on each object, the ordered selection list and the count sent
// through OnSelectionCount. SetUp places four objects far enough apart for a rectangle or point to
// single them out, and notes each reported count. Tests then select, toggle, reduce or clear, and
// call Consistent to compare flags with the list.
class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hooked up before anything is added. Tests read counts.back(), which needs at least one event
    // to have been sent by then.
    db.Events().OnSelectionCount = [this](TCircuitDatabase&, int n) { counts.push_back(n); };
    gate = AddComponent(db, kindAnd2, {10, 20});  // bounds (8,11)-(24,21)
    wire = AddSegment(db, kindWire, {30, 0}, {30, 40});
    node = AddNode(db, kindBusNode, {60, 60});
    tap = AddComponent(db, kindBusTap, {80, 80});
  }
  // Equal totals alone could hide one wrongly flagged object and one wrongly listed one. Checking
  // as well that each listed object is flagged makes the two the same set, given that nothing is
  // listed twice.
  bool Consistent() const {
    int flagged = 0;
    for (int i = 0; i < db.ItemCount(); ++i)
      if (db.ItemAt(i)->Selected) ++flagged;
    if (flagged != db.SelectionCount()) return false;
    for (TDigitComp* o : db.SelectionList())
      if (!o->Selected) return false;
    return true;
  }

  TCircuitDatabase db;
  std::vector<int> counts;
  TDigitComp *gate, *wire, *node, *tap;
};

TEST_F(Selection, RectangleTakesObjectsEntirelyInside) {
  // The wire runs from y 0 to y 40 and so touches two edges of the rectangle; touching still
  // counts as inside. The node at 60 and the tap at 80 lie outside.
  EXPECT_TRUE(db.SelectInRect({0, 0, 40, 40}, TSelectMode::Replace));
  EXPECT_EQ(db.SelectionList(), (std::vector<TDigitComp*>{gate, wire}));
  EXPECT_EQ(counts.back(), 2);
  EXPECT_TRUE(Consistent());
  // Adding with another mode keeps what is selected.
  EXPECT_TRUE(db.SelectInRect({70, 70, 100, 100}, TSelectMode::Extend));
  EXPECT_EQ(db.SelectionCount(), 3);
  EXPECT_FALSE(db.SelectInRect({70, 70, 100, 100}, TSelectMode::Extend));  // nothing new
  EXPECT_TRUE(Consistent());
}

TEST_F(Selection, ZeroSizedRectangleSelectsNothingButDropsTheOldSelection) {
  db.SelectObject(gate);
  // The result tells whether the selection changed, not whether something was found: dropping the
  // gate gives true. The next call has nothing left to drop and gives false.
  EXPECT_TRUE(db.SelectInRect({0, 0, 0, 40}, TSelectMode::Replace));
  EXPECT_EQ(db.SelectionCount(), 0);
  EXPECT_FALSE(gate->Selected);
  EXPECT_FALSE(db.SelectInRect({0, 0, 40, 0}, TSelectMode::Replace));
  EXPECT_FALSE(db.SelectInRect({0, 0, 0, 40}, TSelectMode::Extend));
}

TEST_F(Selection, ANodeAloneIsNoSelection) {
  // The rectangle holds the node and nothing else. A selection of nodes alone is withdrawn, flag
  // included, and a count of 0 is still reported although the call returns false.
  EXPECT_FALSE(db.SelectInRect({55, 55, 65, 65}, TSelectMode::Replace));
  EXPECT_EQ(db.SelectionCount(), 0);
  EXPECT_FALSE(node->Selected);
  EXPECT_EQ(counts.back(), 0);
}

TEST_F(Selection, PointSelectsOrToggles) {
  TDigitComp* object = nullptr;
  EXPECT_TRUE(db.SelectAtPoint({15, 15}, TSelectMode::Replace, object));
  EXPECT_EQ(object, gate);
  EXPECT_EQ(db.SelectionList(), (std::vector<TDigitComp*>{gate}));
  // The point lies on the wire, which runs from y 0 to y 40 at x 30. Extend flips the object hit
  // and keeps the gate.
  EXPECT_TRUE(db.SelectAtPoint({30, 20}, TSelectMode::Extend, object));  // toggled in
  EXPECT_EQ(db.SelectionCount(), 2);
  EXPECT_TRUE(db.SelectAtPoint({30, 20}, TSelectMode::Extend, object));  // and out again
  EXPECT_FALSE(wire->Selected);
  EXPECT_EQ(db.SelectionList(), (std::vector<TDigitComp*>{gate}));
  // The free end of a wire: toggle mode changes nothing, mode 1 drops all.
  EXPECT_FALSE(db.SelectAtPoint({30, 0}, TSelectMode::Extend, object));
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(db.SelectionCount(), 1);
  // No object is hit at the wire's end, but Replace still drops the gate, hence true. With the
  // selection empty, the miss at (200, 200) returns false.
  EXPECT_TRUE(db.SelectAtPoint({30, 0}, TSelectMode::Replace, object));
  EXPECT_EQ(db.SelectionCount(), 0);
  EXPECT_FALSE(db.SelectAtPoint({200, 200}, TSelectMode::Replace, object));
  EXPECT_TRUE(Consistent());
}

TEST_F(Selection, SingleSelectedAndCounts) {
  EXPECT_FALSE(db.AddToSelection(nullptr));
  EXPECT_TRUE(db.AddToSelection(gate));
  EXPECT_EQ(db.GetSingleSelected(), gate);
  EXPECT_FALSE(db.AddToSelection(gate));  // already the single selected object
  TDigitComp* single = nullptr;
  EXPECT_TRUE(db.GetSingleSelectedOfKind(kindAnd2, single));
  EXPECT_EQ(single, gate);
  EXPECT_FALSE(db.GetSingleSelectedOfKind(kindNot, single));
  // Adding an object directly accepts a node, which a rectangle would not select on its own. It
  // counts in the total of 3 but not in the 2 without nodes.
  EXPECT_TRUE(db.AddToSelection(node));
  EXPECT_TRUE(db.AddToSelection(tap));
  EXPECT_EQ(db.GetSingleSelected(), nullptr);
  EXPECT_EQ(db.SelectionCount(), 3);
  EXPECT_EQ(db.SelectionCountWithoutNodes(), 2);
  EXPECT_EQ(db.SelectedTapCount(), 1);
  EXPECT_FALSE(db.SelectionListAdd(gate));  // never listed twice
  // The result is the number of objects dropped, the node included.
  EXPECT_EQ(db.ClearSelection(), 3);
  EXPECT_EQ(counts.back(), 0);
  EXPECT_TRUE(Consistent());
}

TEST_F(Selection, ReducingToTaps) {
  TDigitComp* tap2 = AddComponent(db, kindBusTap, {100, 80});
  // Different lowest indexes let the test tell the two entries apart, since WireIndex is expected
  // to be the tap's own value.
  tap2->BusFormat.LowestIndex = 6;
  tap->BusFormat.LowestIndex = 2;
  db.SelectObject(tap);
  // The gate goes in between the taps, so the reduction has to take an object out of the middle
  // and keep the rest in order.
  db.SelectObject(gate);
  db.SelectObject(tap2);
  TTapGroupArray taps;
  EXPECT_TRUE(db.GetSelectedTaps(taps));
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_EQ(taps[0].Tap, tap);
  EXPECT_EQ(taps[0].WireIndex, 2);
  EXPECT_EQ(taps[1].Tap, tap2);
  EXPECT_EQ(taps[1].WireIndex, 6);
  EXPECT_FALSE(gate->Selected);
  EXPECT_TRUE(Consistent());

  db.ClearSelection();
  db.SelectObject(gate);
  // The array still holds two entries from the first call and must come back empty. The gate is
  // deselected too, so a failed reduction also costs the caller the old selection.
  EXPECT_FALSE(db.GetSelectedTaps(taps));
  EXPECT_TRUE(taps.empty());
  EXPECT_EQ(db.SelectionCount(), 0);
}

TEST_F(Selection, SegmentSetWithItsNodesOrTheWholeBus) {
  TDigitComp* a = AddSegment(db, kindBus, {0, 100}, {20, 100});
  TDigitComp* b = AddSegment(db, kindBus, {20, 100}, {40, 100});
  TDigitComp* n = AddNode(db, kindBusNode, {20, 100});
  TDigitComp* split = AddComponent(db, kindBusSplit, {40, 102});
  TDigitComp* c = AddSegment(db, kindBus, {44, 100}, {60, 100});
  // The node is put in neither set; these links are what ties it to the two segments that meet at
  // (20, 100).
  Link(db, *a, 2, *n, 1);
  Link(db, *b, 1, *n, 2);
  TSegmentSetList sets;
  TSuperSetList supers;
  TSegmentSet* x = TSegmentSet::Create(sets, kindBus, &supers);
  for (TDigitComp* m : {a, b, split}) {
    x->Add(m);
    m->SegmentSet = x;
  }
  TSegmentSet* y = TSegmentSet::Create(sets, kindBus, &supers);
  y->Add(c);
  c->SegmentSet = y;
  MergeSuperSets(x, y);

  db.SelectObject(gate);
  // The point picks segment a, and with it the set's other segment and the node between them. The
  // split is a member too but is left out when only the own set is asked for.
  EXPECT_TRUE(db.SelectSegmentSet({10, 100}, nullptr, false));
  auto selected = db.SelectionList();
  // Both vectors are sorted by pointer, so the test does not depend on the order of selection.
  std::sort(selected.begin(), selected.end());
  std::vector<TDigitComp*> expected{a, b, n};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(selected, expected);
  EXPECT_FALSE(gate->Selected);

  // Here the object is passed in and the point hits nothing. The whole bus is a, b, c, the split
  // and the node, which makes 5.
  EXPECT_TRUE(db.SelectSegmentSet({0, 0}, c, true));
  EXPECT_EQ(db.SelectionCount(), 5);
  EXPECT_TRUE(split->Selected);
  EXPECT_FALSE(db.SelectSegmentSet({500, 500}, nullptr, true));
  EXPECT_TRUE(Consistent());
}

TEST_F(Selection, ByKernelElementNetsComeFirst) {
  TNetRecord net;
  net.KernelNodeIndex = 12;
  net.Members.push_back({wire->ID, wire});
  net.Members.push_back({db.MakePinID(*gate, 0), gate});
  db.Netlist().Nets().push_back(std::make_unique<TNetRecord>(std::move(net)));
  // The gate gets the net's number on purpose, so that index 12 fits both and the test shows which
  // is tried first.
  gate->KernelIndex = 12;
  TDigitComp* dip = AddComponent(db, kindDip4, {100, 10});
  auto slots = std::make_unique<TSlotRecord>(9);
  // An object with a slot record is found by the numbers in its slots, here 40 in the third of
  // nine.
  slots->Slots[2] = 40;
  dip->AuxData = std::move(slots);
  TDigitComp* bare = AddComponent(db, kindLed4, {140, 10});  // no record: skipped
  bare->KernelIndex = 41;

  // The net wins over the gate with the same index, and of the net's members only the wire is
  // selected, not the gate listed by its pin.
  EXPECT_TRUE(db.ObjectSelectByID(12, 0));
  EXPECT_EQ(db.SelectionList(), (std::vector<TDigitComp*>{wire}));
  db.ClearSelection();
  // No net has 13, so the search goes on to the components and finds the gate.
  gate->KernelIndex = 13;
  EXPECT_TRUE(db.ObjectSelectByID(13, 0));
  EXPECT_EQ(db.SelectionList(), (std::vector<TDigitComp*>{gate}));
  EXPECT_TRUE(db.ObjectSelectByID(40, 0));
  EXPECT_TRUE(dip->Selected);
  EXPECT_FALSE(db.ObjectSelectByID(41, 0));
  // With -1 as kernel index the second argument decides: a pin identifier selects the object
  // owning that pin. With 0 there as well, nothing is found.
  EXPECT_TRUE(db.ObjectSelectByID(-1, db.MakePinID(*tap, 1)));
  EXPECT_TRUE(tap->Selected);
  EXPECT_FALSE(db.ObjectSelectByID(-1, 0));

  db.ClearSelection();
  // Now the net's other side is taken: the gate behind the pin, and not the wire.
  db.SelectNetDrivers(*db.Netlist().Nets()[0]);
  EXPECT_EQ(db.SelectionList(), (std::vector<TDigitComp*>{gate}));
  EXPECT_TRUE(Consistent());
}

TEST_F(Selection, DeletingAnEmptySelectionRecordsNothing) {
  std::vector<TGridRect> repaints;
  db.Events().OnRepaintRect = [&](TCircuitDatabase&, TGridRect& r) { repaints.push_back(r); };
  // Nothing reaches the undo list and all four objects stay, yet listeners still get a count of 0
  // and one repaint, whose rectangle has no area.
  db.DeleteSelectedObjectsGroup();
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_EQ(counts.back(), 0);
  ASSERT_EQ(repaints.size(), 1u);
  EXPECT_EQ(repaints[0], (TGridRect{-2, -2, -2, -2}));
  EXPECT_EQ(db.ItemCount(), 4);
}

}  // namespace
