// Moving the selection: refusals change nothing, moved objects split, join
// and link at their new place as new ones would, and undo puts everything
// back as it was, selected.

#include "tests/circuit/database/FileTestKit.h"

namespace {

using namespace zelk;
using namespace filetest;

TPlacementCode Move(TCircuitDatabase& db, TGridPoint offset) { return db.MoveSelectedObjects(offset, kMargins).Code; }

TEST(MoveSelection, AComponentOnAWireLeavesOneWireAndUndoSplitsItAgain) {
  TFileHost host;
  TCircuitDatabase db(host);
  // A wire through the input pin of a NOT: the insertion splits it at a node.
  db.SetupNewObject(kindNot, -1, -1, "");
  db.PlacementRecord().P1 = {100, 100};
  db.ComputePinCoords(db.PlacementRecord());
  int in = 0;
  while ((*db.PlacementRecord().PinTable)[static_cast<size_t>(in)].Direction != TPinDirection::Input) ++in;
  const TGridPoint pin = db.PlacementRecord().PinCoords[static_cast<size_t>(in)];
  Segment(db, kindWire, {pin.X - 20, pin.Y}, {pin.X - 20 + 10, pin.Y});
  Segment(db, kindWire, {pin.X - 10, pin.Y}, {pin.X, pin.Y});
  Segment(db, kindWire, {pin.X, pin.Y}, {pin.X, pin.Y + 20});
  TDigitComp* inv = Insert(db, kindNot, {100, 100});
  ASSERT_NE(inv, nullptr);
  const std::string before = dbtest::Dump(db);
  db.SelectObject(inv);
  db.ClearUndoList();
  ASSERT_EQ(Move(db, {0, -40}), TPlacementCode::Done);
  EXPECT_EQ(db.SelectionCount(), 0);
  EXPECT_EQ(inv->P1, (TGridPoint{100, 60}));
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::Move);
  // Its input left the wires: no link of the NOT is set.
  for (int64_t link : inv->Links) EXPECT_EQ(link, 0);
  EXPECT_TRUE(db.LookupIndexConsistent());
  db.Undo();
  EXPECT_EQ(inv->P1, (TGridPoint{100, 100}));
  EXPECT_TRUE(inv->Selected);
  EXPECT_EQ(db.SelectionList(), std::vector<TDigitComp*>{inv});
  db.ClearSelection();
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST(MoveSelection, TwoWiresLeaveTheThirdFreeAndUndoRestoresTheNode) {
  TFileHost host;
  TCircuitDatabase db(host);
  Segment(db, kindWire, {100, 100}, {140, 100});
  Segment(db, kindWire, {140, 100}, {140, 140});
  Segment(db, kindWire, {140, 100}, {180, 100});
  ASSERT_EQ(db.CategoryCount(catWireNodes), 1);
  const std::string before = dbtest::Dump(db);
  TDigitComp* node = db.CategoryObjects(TIterCategory::WireNodes)[0];
  // Select the two horizontal wires.
  for (int64_t link : {node->Links[1], node->Links[2], node->Links[3]}) {
    TDigitComp* s = db.FindObjectByID(TBasicObject::ObjectIDOf(link));
    if (s->Orientation == 4) db.SelectObject(s);
  }
  ASSERT_EQ(db.SelectionCount(), 2);
  ASSERT_EQ(Move(db, {0, 100}), TPlacementCode::Done);
  EXPECT_EQ(db.CategoryCount(catWireNodes), 0);
  // The vertical wire stays, its upper end free.
  for (TDigitComp* s : db.CategoryObjects(TIterCategory::WireSegments))
    if (s->Orientation == 5) {
      EXPECT_EQ(s->Links[1], 0);
    }
  db.Undo();
  db.ClearSelection();
  EXPECT_EQ(dbtest::Dump(db), before);
}

// A bus moved onto a split that sits on a bus named alike but for case: the
// moved bus gives up its name for the joined one, and undo gives it back.
TEST(MoveSelection, UndoGivesBackTheNameAMovedBusGaveUpAtASplit) {
  TFileHost host;
  TCircuitDatabase db(host);
  // Split pins: 0 at (200,98), 1 at (204,100), 2 at (204,96).
  TDigitComp* a = Segment(db, kindBus, {180, 98}, {200, 98}, 8, "DATA");
  TDigitComp* split = Insert(db, kindBusSplit, {200, 100});
  TDigitComp* b = Segment(db, kindBus, {204, 140}, {224, 140}, 8, "Data");
  ASSERT_TRUE(a && split && b);
  db.ClearUndoList();
  const std::string before = dbtest::Dump(db);
  db.SelectObject(b);
  ASSERT_EQ(Move(db, {0, -40}), TPlacementCode::Done);
  ASSERT_EQ(a->SegmentSet->SuperSet(), b->SegmentSet->SuperSet());
  EXPECT_EQ(a->Name, "DATA");
  EXPECT_EQ(b->Name, "");  // the moved bus
  db.Undo();
  db.ClearSelection();
  EXPECT_EQ(b->Name, "Data");
  EXPECT_EQ(dbtest::Dump(db), before);
}

TEST(MoveSelection, RefusedMovesAndEmptySelectionsChangeNothing) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* inv = Insert(db, kindNot, {100, 100});
  TDigitComp* other = Insert(db, kindNot, {200, 100});
  const std::string before = dbtest::Dump(db);
  const size_t entries = db.UndoJournal().size();
  EXPECT_EQ(Move(db, {10, 10}), TPlacementCode::Done);  // nothing selected
  EXPECT_EQ(db.UndoJournal().size(), entries);
  db.SelectObject(inv);
  EXPECT_EQ(Move(db, {-200, 0}), TPlacementCode::OutsideMargins);
  EXPECT_NE(Move(db, {100, 0}), TPlacementCode::Done);  // onto the other gate
  EXPECT_EQ(db.UndoJournal().size(), entries);
  db.ClearSelection();
  EXPECT_EQ(dbtest::Dump(db), before);
  (void)other;
}

}  // namespace
