// Bus taps, splits and bus labels: the index proposed for new taps, what a
// tap or split sits on, the junction dot, the tap and split dialogs'
// information, the refusals of the index changes and the label changes
// with their undo.

#include <gtest/gtest.h>

#include "tests/circuit/database/AuxTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;
using namespace auxtest;

// Two buses joined at a bus node that also holds tap A; tap B on the free
// end of the second bus; a split between the first bus's free end and a
// third bus of width 4 from index 4.
class Taps : public ::testing::Test {
 protected:
  Taps() : db(host) {
    bus1 = AddSegment(db, kindBus, {10, 50}, {60, 50});
    node = AddNode(db, kindBusNode, {60, 50});
    bus2 = AddSegment(db, kindBus, {60, 50}, {100, 50});
    Link(db, *bus1, 2, *node, 1);
    Link(db, *node, 2, *bus2, 1);
    tapA = AddComponent(db, kindBusTap, {60, 50});
    Link(db, *tapA, 0, *node, 3);
    tapB = AddComponent(db, kindBusTap, {100, 50});
    Link(db, *tapB, 0, *bus2, 2);
    split = AddComponent(db, kindBusSplit, {10, 50});
    bus3 = AddSegment(db, kindBus, {10, 80}, {10, 120});
    bus3->BusFormat = {4, 4, 0, static_cast<int16_t>(0xFFFD)};
    Link(db, *split, 1, *bus1, 1);
    Link(db, *split, 2, *bus3, 1);
    lone = AddComponent(db, kindBusTap, {200, 200});
  }

  // One bus set of bus1 and bus2 named by Text, as the rebuild leaves it.
  TSegmentSet* NameBus(const std::string& text) {
    bus1->Name = text;
    TSegmentSet* set = TSegmentSet::Create(db.Netlist().SegmentSets(), kindBus, &db.Netlist().SuperSets());
    for (TDigitComp* b : {bus1, bus2}) {
      set->Add(b);
      b->SegmentSet = set;
    }
    if (!text.empty()) {
      EXPECT_TRUE(set->SetNamingSegment(bus1));
    }
    return set;
  }

  TBoardHost host;
  TCircuitDatabase db;
  TDigitComp* bus1 = nullptr;
  TDigitComp* node = nullptr;
  TDigitComp* bus2 = nullptr;
  TDigitComp* bus3 = nullptr;
  TDigitComp* tapA = nullptr;
  TDigitComp* tapB = nullptr;
  TDigitComp* split = nullptr;
  TDigitComp* lone = nullptr;
};

TEST_F(Taps, NextTapIndex) {
  struct TCaseType {
    int32_t mode;
    int32_t next;
    int32_t result;
  } cases[] = {
      {1, 0, 1},  {1, 5, 6},  {1, 62, 63}, {1, 63, 63}, {7, 63, 63}, {-1, 5, 4},
      {-1, 1, 0}, {-1, 0, 0}, {-3, 0, 0},  {0, 17, 0},  {0, 0, 0},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " next " << c.next);
    db.TapCounter().Mode = static_cast<TTapNumbering>(c.mode);
    db.TapCounter().NextIndex = c.next;
    EXPECT_EQ(db.TapCounter().Next(), c.result) << c.mode << " " << c.next;
    EXPECT_EQ(db.TapCounter().NextIndex, c.result);
  }
  db.TapCounter().Reset();
  EXPECT_EQ(db.TapCounter().Mode, TTapNumbering::Up);
  EXPECT_EQ(db.TapCounter().NextIndex, 0);
  db.TapCounter().Mode = TTapNumbering::Down;
  db.TapCounter().NextIndex = 40;
  db.Clear();
  EXPECT_EQ(db.TapCounter().Mode, TTapNumbering::Up);
  EXPECT_EQ(db.TapCounter().NextIndex, 0);
}

TEST_F(Taps, BusOfTapOrSplit) {
  EXPECT_EQ(FindTapOrSplitBus(db, tapA), bus1);  // through the node: its first bus
  EXPECT_EQ(FindTapOrSplitBus(db, tapB), bus2);
  EXPECT_EQ(FindTapOrSplitBus(db, split), bus1);  // pin 0 is free; pin 1 is the first linked
  EXPECT_EQ(FindTapOrSplitBus(db, lone), nullptr);
  EXPECT_EQ(FindTapOrSplitBus(db, bus1), nullptr);
  EXPECT_EQ(FindTapOrSplitBus(db, nullptr), nullptr);
  // A node whose first place is free gives its next bus.
  node->Links[1] = 0;
  EXPECT_EQ(FindTapOrSplitBus(db, tapA), bus2);
}

TEST_F(Taps, JunctionDot) {
  EXPECT_FALSE(IsBusJunctionVisible(node));  // a tap and two buses
  TDigitComp* three = AddNode(db, kindBusNode, {300, 50});
  TDigitComp* b[4];
  for (int i = 0; i < 4; ++i) {
    b[i] = AddSegment(db, kindBus, {300, 50}, {300 + 20 * (i + 1), 50});
    if (i < 3) Link(db, *three, i + 1, *b[i], 1);
  }
  EXPECT_TRUE(IsBusJunctionVisible(three));  // three buses
  TDigitComp* tap = AddComponent(db, kindBusTap, {300, 50});
  Link(db, *tap, 0, *three, 4);
  EXPECT_TRUE(IsBusJunctionVisible(three));  // a tap and three buses
  three->Links[2] = 0;
  three->Links[3] = 0;
  EXPECT_FALSE(IsBusJunctionVisible(three));  // a tap and one bus
  EXPECT_TRUE(IsBusJunctionVisible(nullptr));
}

TEST_F(Taps, TapInfo) {
  tapA->BusFormat.LowestIndex = 5;
  db.TapCounter().Mode = TTapNumbering::Down;
  TBusTapInfo info = GetBusTapInfo(db, *lone);
  EXPECT_EQ(info.Width, -1);
  EXPECT_EQ(info.LowestIndex, 0);
  EXPECT_EQ(info.ShortName, "");
  EXPECT_TRUE(info.Aliases.empty());
  EXPECT_EQ(info.Numbering, TTapNumbering::Down);

  bus1->BusFormat = {16, 8, 0, -3};
  info = GetBusTapInfo(db, *tapA);
  EXPECT_EQ(info.WireIndex, 5);
  EXPECT_EQ(info.Width, 16);
  EXPECT_EQ(info.LowestIndex, 8);
  EXPECT_EQ(info.ShortName, "");  // no segment set yet

  TBusAliasesArray named(64);
  named[9] = "CLK";
  std::string text;
  EncodeBusAliases("DATA", "D", named, text);
  NameBus(text);
  info = GetBusTapInfo(db, *tapA);
  EXPECT_EQ(info.ShortName, "D");
  ASSERT_EQ(info.Aliases.size(), 64u);
  EXPECT_EQ(info.Aliases[9], "CLK");
}

TEST_F(Taps, SplitInfo) {
  split->Orientation = 2;
  TSplitWiringInfo info = GetSplitWiringInfo(db, *split);
  EXPECT_EQ(info.BusName, "");
  EXPECT_EQ(info.Widths, (std::array<int32_t, 3>{8, 4, 0}));
  EXPECT_EQ(info.LowestIndexes, (std::array<int32_t, 3>{0, 4, -1}));
  EXPECT_EQ(info.Orientation, 2);

  NameBus("ADDR|A");
  info = GetSplitWiringInfo(db, *split);
  EXPECT_EQ(info.BusName, "ADDR");
  EXPECT_EQ(info.ShortName, "A");

  TDigitComp* alone = AddComponent(db, kindBusSplit, {300, 300}, 1);
  info = GetSplitWiringInfo(db, *alone);
  EXPECT_EQ(info.BusName, "");
  EXPECT_EQ(info.Widths, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(info.LowestIndexes, (std::array<int32_t, 3>{-1, -1, -1}));
  EXPECT_EQ(info.Orientation, 1);
  info = GetSplitWiringInfo(db, *tapA);
  EXPECT_EQ(info.Orientation, 0);
}

// Refusals record nothing and change nothing.
TEST_F(Taps, RefusedIndexChanges) {
  const std::string before = dbtest::Dump(db);
  EXPECT_FALSE(UpdateBusTap(db, tapA, TTapSequence::Single, 64, TTapNumbering::Up));
  EXPECT_FALSE(UpdateBusTap(db, tapA, TTapSequence::Continue, -1, TTapNumbering::Up));
  EXPECT_FALSE(UpdateBusTap(db, nullptr, TTapSequence::Single, 3, TTapNumbering::Up));

  // Without a segment set, with an empty one, and outside the wire indexes.
  EXPECT_FALSE(ChangeBusSegmentSetIndexes(db, bus1, {8, 4, 0, -3}));
  EXPECT_FALSE(ChangeBusSegmentSetIndexes(db, nullptr, {8, 4, 0, -3}));
  EXPECT_EQ(dbtest::Dump(db), before);
  TSegmentSet* set = NameBus("");
  set->Members.clear();
  EXPECT_FALSE(ChangeBusSegmentSetIndexes(db, bus1, {8, 4, 0, -3}));
  set->Add(bus1);
  const std::string named = dbtest::Dump(db);
  for (int16_t bad : {-1, 64, 100}) EXPECT_FALSE(ChangeBusSegmentSetIndexes(db, bus1, {8, bad, 0, -3})) << bad;
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_TRUE(host.exceptions.empty());
  EXPECT_EQ(dbtest::Dump(db), named);
}

TEST_F(Taps, GroupQueries) {
  bool up = false, down = false;
  EXPECT_FALSE(UpdateSelectedTapIndexes(db, 1, up, down));  // nothing selected
  EXPECT_TRUE(up);
  EXPECT_TRUE(down);

  struct TCaseType {
    int a;
    int b;
    int direction;
    bool result;
    bool up;
    bool down;
  } cases[] = {
      {5, 10, 0, true, true, true},    {0, 10, 0, false, true, false},   // stops at the first tap
      {10, 63, 0, false, false, true}, {62, 63, 1, false, false, true},  // the second tap's candidate is 64
      {1, 0, -1, false, true, false},  {5, 0, 0, false, true, false},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " " << c.direction);
    db.ClearSelection();
    tapA->BusFormat.LowestIndex = static_cast<int16_t>(c.a);
    tapB->BusFormat.LowestIndex = static_cast<int16_t>(c.b);
    db.SelectObject(tapA);
    db.SelectObject(tapB);
    EXPECT_EQ(UpdateSelectedTapIndexes(db, c.direction, up, down), c.result);
    EXPECT_EQ(up, c.up);
    EXPECT_EQ(down, c.down);
    // A refused move changes nothing.
    EXPECT_EQ(tapA->BusFormat.LowestIndex, c.a);
    EXPECT_EQ(tapB->BusFormat.LowestIndex, c.b);
  }
  // A selection that starts with something other than a tap is refused; one
  // after a tap is passed over.
  db.ClearSelection();
  db.SelectObject(bus1);
  db.SelectObject(tapA);
  EXPECT_FALSE(UpdateSelectedTapIndexes(db, 0, up, down));
  db.ClearSelection();
  tapA->BusFormat.LowestIndex = 7;
  db.SelectObject(tapA);
  db.SelectObject(bus1);
  EXPECT_TRUE(UpdateSelectedTapIndexes(db, 0, up, down));
  EXPECT_TRUE(host.exceptions.empty());
}

TEST_F(Taps, ConfirmingWithoutChangeRecordsNothing) {
  tapA->BusFormat.LowestIndex = 3;
  tapB->BusFormat.LowestIndex = 4;
  db.SelectObject(tapA);
  db.SelectObject(bus1);
  db.SelectObject(tapB);
  TTapGroupArray group;
  ASSERT_TRUE(db.GetSelectedTaps(group));
  ASSERT_EQ(group.size(), 2u);
  db.SetModified(false);
  EXPECT_FALSE(SaveUndoSelectedTapIndexes(db, group));
  EXPECT_TRUE(group.empty());
  EXPECT_FALSE(db.Modified());
  TTapGroupArray none;
  EXPECT_FALSE(SaveUndoSelectedTapIndexes(db, none));
  EXPECT_TRUE(db.UndoListIsEmpty());
}

TEST_F(Taps, LabelFlagsAndPositionWithUndo) {
  NameBus("DATA");
  db.SetModified(false);
  const std::string before = dbtest::Dump(db);
  ChangeBusLabelPosition(db, bus2, -16383);
  EXPECT_EQ(bus2->BusFormat.LabelPosition, -16383);
  EXPECT_TRUE(db.Modified());
  ChangeBusLabelFlags(db, bus2, {8, 0, 1200, 0});
  EXPECT_EQ(bus2->BusFormat, (TBusFormat{8, 0, 1200, 0}));
  ChangeBusLabelPosition(db, bus2, 16383);
  const std::vector<TUndoKind> kinds{TUndoKind::BusLabelPosition, TUndoKind::BusLabelFlags,
                                     TUndoKind::BusLabelPosition};
  ASSERT_EQ(db.UndoJournal().size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(db.UndoJournal()[i]->Kind, kinds[i]);
  std::string caption;
  db.GetUndoCaption(caption);
  EXPECT_EQ(caption, "Undo Bus Label Position Change|Undo Bus Label Position Change");

  db.Undo();
  EXPECT_EQ(bus2->BusFormat, (TBusFormat{8, 0, 1200, 0}));
  EXPECT_FALSE(bus2->Selected);  // the position's undo selects nothing
  db.Undo();
  EXPECT_EQ(bus2->BusFormat.LabelPosition, -16383);
  EXPECT_TRUE(bus2->Selected);  // the flags' undo selects the bus
  bus2->Selected = false;
  db.ClearSelection();
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_FALSE(ChangeBusLabelFlags(db, nullptr, {}));
  ChangeBusLabelPosition(db, nullptr, 0);
  EXPECT_TRUE(db.UndoListIsEmpty());
  // The same flags again: nothing recorded, nothing modified.
  db.SetModified(false);
  EXPECT_FALSE(ChangeBusLabelFlags(db, bus2, bus2->BusFormat));
  db.SetEditLocked(true);
  EXPECT_FALSE(ChangeBusLabelFlags(db, bus2, {8, 0, 0, 15}));
  db.SetEditLocked(false);
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_FALSE(db.Modified());
}

// Clearing the nets leaves no object referring to a freed set, also a tap
// that the next rebuild will not reach because its bus went away.
TEST_F(Taps, ClearedNetsLeaveNoSetReference) {
  TSegmentSet* set = NameBus("DATA");
  tapA->SegmentSet = set;
  tapB->SegmentSet = set;
  split->SegmentSet = set;
  db.ClearNetlist(false);
  TObjectIterator it;
  db.FirstObject(it, TIterCategory::All, TIterFilter::All);
  TDigitComp* o = nullptr;
  while (db.NextObject(it, o)) EXPECT_EQ(o->SegmentSet, nullptr) << o->ID;
}

}  // namespace
