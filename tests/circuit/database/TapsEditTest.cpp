// Changes of tap wire indexes and of a bus's lowest index, which rebuild the
// nets: each one undo entry whose undo restores objects, links and nets
// exactly; and a tap whose bus went away.

#include <gtest/gtest.h>

#include "tests/circuit/database/AuxTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;
using namespace auxtest;

// A bus of three segments joined end to end (the middle one through a bus
// node that also holds tap A), tap B on the free end, and a wire on each tap.
class TapEdits : public ::testing::Test {
 protected:
  TapEdits() : db(host) {
    bus1 = AddSegment(db, kindBus, {10, 50}, {60, 50});
    node = AddNode(db, kindBusNode, {60, 50});
    bus2 = AddSegment(db, kindBus, {60, 50}, {100, 50});
    bus3 = AddSegment(db, kindBus, {100, 50}, {140, 50});
    Link(db, *bus1, 2, *node, 1);
    Link(db, *node, 2, *bus2, 1);
    Link(db, *bus2, 2, *bus3, 1);
    bus1->Name = "DATA";
    tapA = AddComponent(db, kindBusTap, {60, 50});
    Link(db, *tapA, 0, *node, 3);
    tapB = AddComponent(db, kindBusTap, {140, 50});
    Link(db, *tapB, 0, *bus3, 2);
    wireA = AddSegment(db, kindWire, {60, 60}, {60, 90});
    Link(db, *wireA, 1, *tapA, 1);
    wireB = AddSegment(db, kindWire, {140, 60}, {140, 90});
    Link(db, *wireB, 1, *tapB, 1);
    tapA->BusFormat = {-1, 3, 0, -1};
    tapB->BusFormat = {-1, 5, 0, -1};
    db.RebuildNetsAndRenumber();
    db.SetModified(false);
  }

  // The net of the bus's wire Index holds the wire of the tap.
  bool OnWire(TDigitComp* wire, int index) {
    return wire->Nets.size() == 1 && bus1->Nets.size() == 8 && wire->Nets[0] == bus1->Nets[static_cast<size_t>(index)];
  }

  void Unselect() {
    db.ClearSelection();
    for (TDigitComp* o : db.CategoryObjects(TIterCategory::Components)) o->Selected = false;
    for (TDigitComp* o : db.CategoryObjects(TIterCategory::BusSegments)) o->Selected = false;
  }

  TBoardHost host;
  TCircuitDatabase db;
  TDigitComp *bus1, *node, *bus2, *bus3, *tapA, *tapB, *wireA, *wireB;
};

TEST_F(TapEdits, OneTapWithUndo) {
  ASSERT_TRUE(OnWire(wireA, 3));
  ASSERT_TRUE(OnWire(wireB, 5));
  const std::string before = dbtest::Dump(db);
  ASSERT_TRUE(UpdateBusTap(db, tapA, TTapSequence::Single, 5, TTapNumbering::Up));
  EXPECT_EQ(tapA->BusFormat.LowestIndex, 5);
  EXPECT_TRUE(OnWire(wireA, 5));
  EXPECT_EQ(wireA->Nets[0], wireB->Nets[0]);
  EXPECT_TRUE(db.Modified());
  ASSERT_EQ(db.UndoJournal().size(), 1u);
  EXPECT_EQ(db.UndoJournal()[0]->Kind, TUndoKind::TapIndex);
  std::string caption;
  db.GetUndoCaption(caption);
  EXPECT_EQ(caption, "Undo Bus Tap Wire Index Change|Undo Bus Tap Wire Index Change");

  db.Undo();
  EXPECT_TRUE(OnWire(wireA, 3));
  EXPECT_EQ(db.SelectionList(), std::vector<TDigitComp*>{tapA});
  Unselect();
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_TRUE(host.exceptions.empty());
}

// While a simulation locks the circuit the index edits, which rebuild the
// nets the run uses, are refused and change nothing.
TEST_F(TapEdits, IndexEditsAreRefusedWhileTheCircuitIsLocked) {
  const std::string before = dbtest::Dump(db);
  db.SetEditLocked(true);
  EXPECT_FALSE(UpdateBusTap(db, tapA, TTapSequence::Single, 5, TTapNumbering::Up));
  db.SelectObject(tapA);
  bool up = false, down = false;
  EXPECT_FALSE(UpdateSelectedTapIndexes(db, 1, up, down));
  Unselect();
  EXPECT_FALSE(ChangeBusSegmentSetIndexes(db, bus1, {bus1->BusFormat.Width, 8, 0, -3}));
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_TRUE(db.UndoJournal().empty());
  db.SetEditLocked(false);
  EXPECT_TRUE(UpdateBusTap(db, tapA, TTapSequence::Single, 5, TTapNumbering::Up));
}

TEST_F(TapEdits, AutoIncrementRequestSetsTheNumberingOfNewTaps) {
  ASSERT_EQ(db.TapCounter().NextIndex, 0);
  db.SetupNewObjectDefault(kindBusTap);
  ASSERT_EQ(db.PlacementRecord().BusFormat, (TBusFormat{-1, 0, 0, -1}));
  const std::string before = dbtest::Dump(db);
  ASSERT_TRUE(UpdateBusTap(db, tapB, TTapSequence::Continue, 20, TTapNumbering::Down));
  EXPECT_EQ(db.TapCounter().Mode, TTapNumbering::Down);
  EXPECT_EQ(db.TapCounter().NextIndex, 19);
  EXPECT_EQ(db.PlacementRecord().BusFormat.LowestIndex, 19);
  // A bus-width tap index beyond the bus joins nothing.
  EXPECT_EQ(wireB->Nets.size(), 1u);
  for (TNetRecord* n : bus1->Nets) EXPECT_NE(n, wireB->Nets[0]);
  db.Undo();
  EXPECT_TRUE(db.SelectionList().empty());  // nothing selected after a request
  EXPECT_EQ(dbtest::Dump(db), before);

  // Another template keeps its bus format.
  db.SetupNewBus(kindBus, {16, 8, 0, -3}, std::string());
  ASSERT_TRUE(UpdateBusTap(db, tapB, TTapSequence::Continue, 63, TTapNumbering::Up));
  EXPECT_EQ(db.TapCounter().NextIndex, 63);
  EXPECT_EQ(db.PlacementRecord().BusFormat, (TBusFormat{16, 8, 0, -3}));
}

TEST_F(TapEdits, GroupShiftConfirmedAndUndone) {
  tapA->BusFormat.LowestIndex = 1;
  tapB->BusFormat.LowestIndex = 6;
  db.RebuildNetsAndRenumber();
  const std::string before = dbtest::Dump(db);
  db.SelectObject(tapA);
  db.SelectObject(tapB);
  TTapGroupArray group;
  ASSERT_TRUE(db.GetSelectedTaps(group));
  bool up = false, down = false;
  ASSERT_TRUE(UpdateSelectedTapIndexes(db, 1, up, down));
  ASSERT_TRUE(UpdateSelectedTapIndexes(db, 1, up, down));
  EXPECT_TRUE(OnWire(wireA, 3));
  for (TNetRecord* n : bus1->Nets) EXPECT_NE(n, wireB->Nets[0]);  // index 8 is beyond the bus
  ASSERT_TRUE(UpdateSelectedTapIndexes(db, -1, up, down));
  EXPECT_TRUE(OnWire(wireA, 2));
  EXPECT_TRUE(OnWire(wireB, 7));
  EXPECT_TRUE(SaveUndoSelectedTapIndexes(db, group));
  EXPECT_TRUE(group.empty());
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::TapGroup);
  Unselect();
  db.Undo();
  EXPECT_TRUE(OnWire(wireA, 1));
  EXPECT_TRUE(OnWire(wireB, 6));
  EXPECT_EQ(dbtest::Dump(db), before);
}

TEST_F(TapEdits, GroupShiftCancelled) {
  const std::string before = dbtest::Dump(db);
  db.SelectObject(tapA);
  db.SelectObject(tapB);
  TTapGroupArray group;
  ASSERT_TRUE(db.GetSelectedTaps(group));
  bool up = false, down = false;
  ASSERT_TRUE(UpdateSelectedTapIndexes(db, -1, up, down));
  EXPECT_TRUE(OnWire(wireA, 2));
  UndoTapsGroupUpdate(db, group);
  EXPECT_TRUE(group.empty());
  EXPECT_TRUE(OnWire(wireA, 3));
  Unselect();
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_TRUE(db.UndoListIsEmpty());
}

TEST_F(TapEdits, LowestIndexOfAWholeBus) {
  ASSERT_NE(bus2->SegmentSet, nullptr);
  ASSERT_EQ(bus2->SegmentSet, bus3->SegmentSet);
  const std::string before = dbtest::Dump(db);
  ASSERT_TRUE(ChangeBusSegmentSetIndexes(db, bus2, {8, 2, 0, -3}));
  for (TDigitComp* b : {bus1, bus2, bus3}) EXPECT_EQ(b->BusFormat, (TBusFormat{8, 2, 0, -3}));
  EXPECT_TRUE(OnWire(wireA, 1));  // tap index 3 is wire 1 of a bus from index 2
  EXPECT_TRUE(OnWire(wireB, 3));
  ASSERT_EQ(db.UndoJournal().size(), 1u);
  EXPECT_EQ(db.UndoJournal()[0]->Kind, TUndoKind::BusIndexes);
  EXPECT_TRUE(ChangeBusSegmentSetIndexes(db, bus1, {8, 63, 0, -3}));
  EXPECT_TRUE(db.Modified());
  db.Undo();
  db.Undo();
  std::vector<TDigitComp*> selected = db.SelectionList();
  std::sort(selected.begin(), selected.end());
  std::vector<TDigitComp*> buses{bus1, bus2, bus3};
  std::sort(buses.begin(), buses.end());
  EXPECT_EQ(selected, buses);
  Unselect();
  EXPECT_EQ(dbtest::Dump(db), before);
}

// A tap whose bus went away refers to no set of a former rebuild.
TEST_F(TapEdits, TapWhoseBusWentAway) {
  ASSERT_EQ(tapB->SegmentSet, bus3->SegmentSet);
  tapB->Links[0] = 0;
  bus3->Links[2] = 0;
  bus2->Links[2] = 0;
  bus3->Links[1] = 0;
  std::unique_ptr<TDigitComp> gone = db.ExtractItem(bus3);
  db.RebuildNetsAndRenumber();
  EXPECT_EQ(tapB->SegmentSet, nullptr);
  const TBusTapInfo info = GetBusTapInfo(db, *tapB);
  EXPECT_EQ(info.Width, -1);
  EXPECT_EQ(info.WireIndex, 5);
  EXPECT_EQ(tapA->SegmentSet, bus1->SegmentSet);
}

// New taps placed from one template take the proposed indexes in turn.
TEST(TapNumbering, InsertedTapsFollowTheMode) {
  struct TCaseType {
    int32_t mode;
    int32_t next;
    std::vector<int> indexes;
  } cases[] = {
      {1, 62, {62, 63, 63}},
      {-1, 1, {1, 0, 0}},
      {0, 9, {9, 0, 0}},
      {2, 5, {5, 6, 7}},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.mode);
    TBoardHost host;
    TCircuitDatabase db(host);
    db.TapCounter().Mode = static_cast<TTapNumbering>(c.mode);
    db.TapCounter().NextIndex = c.next;
    db.SetupNewObjectDefault(kindBusTap);
    std::vector<int> got;
    for (int i = 0; i < 3; ++i) {
      db.PlaceNewObjectAt({100 + 40 * i, 100});
      const TPlacementResult placed = db.InsertActiveComponent({0, 0, 1000, 1000});
      ASSERT_EQ(placed.Code, TPlacementCode::Done);
      EXPECT_EQ(placed.Count, i + 1);
      got.push_back(placed.Made->BusFormat.LowestIndex);
    }
    EXPECT_EQ(got, c.indexes);
  }
}

}  // namespace
