// Deleting components and segments: the wiring around is tidied, bus names
// are recovered, and undo puts the very same records back.

#include <gtest/gtest.h>

#include "circuit/database/UndoPlayer.h"
#include "tests/circuit/database/DatabaseTestKit.h"
#include "fsm/StateMachineInterpreter.h"

namespace {

using namespace zelk;
using namespace dbtest;

// Adds to the shared editing fixture a helper that places a gate by where its input has to land,
// so a test can aim it at a wire, a corner or a node.
class Deletion : public TEditingTest {
 protected:
  TDigitComp* Not(TGridPoint input) {
    TPlacementResult n = PlaceComponent(db, kindNot, AnchorForPin(db, kindNot, 1, input));
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns a pointer. A refused placement therefore marks the test as failed
    // but lets it run on.
    EXPECT_EQ(n.Code, TPlacementCode::Done);
    return n.Made;
  }
};

TEST_F(Deletion, ComponentInTheMiddleOfAWireLeavesOneWire) {
  TDigitComp* x = Wire({100, 100}, {120, 100});
  Wire({120, 100}, {120, 140});
  TDigitComp* y = Wire({120, 140}, {140, 140});
  TDigitComp* gate = Not({120, 120});
  // x, y and the two halves of the vertical wire, which the gate's input at (120,120) split into y
  // 100 to 120 and y 120 to 140.
  ASSERT_EQ(Count(TIterCategory::WireSegments), 4u);
  // Taken with the gate in place, since the undo has to reverse the deletion alone and not the
  // insertion before it.
  const std::string inserted = Dump(db);
  int repaints = 0;
  db.Events().OnRepaintRect = [&](TCircuitDatabase&, TGridRect& r) {
    // The handler stays set until the test ends, so this check also covers a repaint raised by the
    // undo, while the count is read before it.
    EXPECT_EQ(r.Right, -2);
    ++repaints;
  };

  db.DeleteOneComponent(gate);
  ExpectSound();
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::ComponentDelete);
  EXPECT_EQ(Count(TIterCategory::WireNodes), 0u);
  ASSERT_EQ(Count(TIterCategory::WireSegments), 3u);
  // One straight wire again, linked to both neighbours.
  TDigitComp* merged = db.SegmentInteriorAt({120, 120});
  // The point (120,120) was an end of both halves, so a segment that has it in its interior can
  // only be the merged one.
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->P1, (TGridPoint{120, 100}));
  EXPECT_EQ(merged->P2, (TGridPoint{120, 140}));
  EXPECT_EQ(merged->Links[1], db.MakePinID(*x, 2));
  EXPECT_EQ(merged->Links[2], db.MakePinID(*y, 1));

  db.Undo();
  EXPECT_EQ(Dump(db), inserted);
  ExpectSound();
}

TEST_F(Deletion, ComponentAtACornerLeavesTheTwoWiresLinked) {
  TDigitComp* x = Wire({100, 100}, {120, 100});
  TDigitComp* y = Wire({120, 100}, {120, 140});
  TDigitComp* gate = Not({120, 100});
  ASSERT_EQ(Count(TIterCategory::WireNodes), 1u);
  const std::string inserted = Dump(db);
  db.DeleteOneComponent(gate);
  ExpectSound();
  EXPECT_EQ(Count(TIterCategory::WireNodes), 0u);
  // The wires meet at a right angle and cannot become one straight segment, so the node gives way
  // to a direct link from x's end 2 to y's end 1.
  EXPECT_EQ(x->Links[2], db.MakePinID(*y, 1));
  db.Undo();
  EXPECT_EQ(Dump(db), inserted);
}

TEST_F(Deletion, ComponentOnAFullNodeLeavesItWithThree) {
  // A gate output with wires to the right, down and up: a node of four.
  TPlacementResult g = PlaceComponent(db, kindNot, AnchorForPin(db, kindNot, 0, {120, 100}));
  ASSERT_EQ(g.Code, TPlacementCode::Done);
  Wire({120, 100}, {140, 100});
  Wire({120, 100}, {120, 130});
  Wire({120, 70}, {120, 100});
  ASSERT_EQ(Count(TIterCategory::WireNodes), 1u);
  TDigitComp* node = db.CategoryObjects(TIterCategory::WireNodes)[0];
  ASSERT_EQ(node->NodeDegree, 4);
  const std::string before = Dump(db);
  db.DeleteOneComponent(g.Made);
  ExpectSound();
  // Three wires still meet here, so the node stays, and the pointer taken before the deletion
  // stays usable. With two wires left, as in the tests above, the node goes.
  EXPECT_EQ(node->NodeDegree, 3);
  EXPECT_EQ(Count(TIterCategory::WireSegments), 3u);
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Deletion, SelectedWiresThroughTheNodeAreNotMerged) {
  Wire({120, 100}, {120, 140});
  TDigitComp* gate = Not({120, 120});
  TDigitComp* upper = db.SegmentAtPoint({120, 110});
  TDigitComp* lower = db.SegmentAtPoint({120, 130});
  ASSERT_NE(upper, lower);
  db.SelectObject(upper);
  db.SelectObject(lower);
  const std::string before = Dump(db);
  db.DeleteOneComponent(gate);
  ExpectSound();
  EXPECT_EQ(Count(TIterCategory::WireNodes), 0u);
  // The halves lie in one line and would merge if unselected. Being selected they stay two
  // objects, and end 2 of the upper is linked straight to end 1 of the lower.
  EXPECT_EQ(Count(TIterCategory::WireSegments), 2u);
  EXPECT_EQ(upper->Links[2], db.MakePinID(*lower, 1));
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Deletion, WireOfANamedBusPassesTheNameOn) {
  // DATA: a named segment and two more linked at right angles.
  TPlacementResult first = DrawBus(db, {100, 100}, {120, 100}, 8, 0, "DATA");
  TPlacementResult second = DrawBus(db, {120, 100}, {120, 120});
  TPlacementResult third = DrawBus(db, {120, 120}, {140, 120});
  for (const TPlacementResult* drawn : {&first, &second, &third}) ASSERT_EQ(drawn->Code, TPlacementCode::Done);
  ASSERT_EQ(first.Made->SegmentSet->GetNamingSegment(), first.Made);
  const std::string before = Dump(db);

  // Cutting the middle leaves DATA on one side and DATA/001 on the other.
  db.DeleteOneSegment(second.Made);
  ExpectSound();
  EXPECT_EQ(first.Made->Name, "DATA");
  EXPECT_EQ(third.Made->Name, "DATA/001");
  EXPECT_EQ(third.Made->SegmentSet->GetBusName(), "DATA/001");
  EXPECT_GT(third.Made->BusNumber, 0);
  db.Undo();
  EXPECT_EQ(Dump(db), before);

  // Deleting the naming segment itself names the rest.
  db.DeleteOneSegment(first.Made);
  // The pointers are still good after the undo because it put the same records back. Second and
  // third remain linked as one set, so only one of them carries the name and the other's stays
  // empty. The name gets its suffix even though no segment is called DATA any more.
  EXPECT_EQ(second.Made->Name, "DATA/001");
  EXPECT_EQ(third.Made->Name, "");
  EXPECT_EQ(second.Made->SegmentSet->GetNamingSegment(), second.Made);
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Deletion, WireBetweenTwoNodesTidiesBoth) {
  // A ladder: two long wires and a rung between their middles.
  Wire({100, 100}, {100, 140});
  Wire({140, 100}, {140, 140});
  TPlacementResult rung = DrawWire(db, {100, 120}, {140, 120});
  ASSERT_EQ(rung.Code, TPlacementCode::Done);
  const std::string before = Dump(db);
  db.DeleteOneSegment(rung.Made);
  ExpectSound();
  // The rung had split each long wire at its middle, giving two nodes and five segments. Without
  // it each pair of halves merges again, which leaves two.
  EXPECT_EQ(Count(TIterCategory::WireNodes), 0u);
  EXPECT_EQ(Count(TIterCategory::WireSegments), 2u);
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Deletion, UndoPutsAStateMachineFileBackIntoTheLibrary) {
  gant::TStateMachineInterpreter machine;
  ASSERT_TRUE(machine.SetSizes(1, 1, 1));
  // One state bit gives two rows, each a code and its successor: 0 goes to 1, and 1 goes back to
  // 0.
  machine.Rows().push_back({0, 1});
  machine.Rows().push_back({1, 0});
  machine.TableValid = 1;
  std::vector<uint8_t> image;
  ASSERT_TRUE(machine.SaveToBytes(image));
  db.SetupNewObjectDefault(kindFSM);
  db.PendingFSM().Record().Name = "toggle";
  db.PendingFSM().Record().Contents = std::make_shared<std::vector<uint8_t>>(image);
  TPlacementResult block = PlaceComponent(db, kindFSM, {100, 100});
  ASSERT_EQ(block.Code, TPlacementCode::Done);
  ASSERT_EQ(db.FSMLibrary().Count(), 1);
  const std::string before = Dump(db);

  db.DeleteOneComponent(block.Made);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);  // the last block took the file with it
  db.Undo();
  ASSERT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_EQ(db.FSMLibrary().Get(0)->Name, "toggle");
  // The library counts the blocks that use a file, so the undo has to take the reference exactly
  // once.
  EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 1);
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Deletion, SelectionDeletedAsOneStep) {
  Wire({120, 80}, {120, 120});
  TDigitComp* gate = Not({120, 100});
  Wire({100, 140}, {140, 140});
  const std::string before = Dump(db);
  db.SelectObject(gate);
  db.SelectObject(db.SegmentAtPoint({120, 90}));
  db.DeleteSelectedObjectsGroup();
  ExpectSound();
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::SelectionDelete);
  EXPECT_EQ(db.SelectionCount(), 0);
  // The gate had split the first wire at y 100. Its upper half was deleted, so the lower half and
  // the separate wire at y 140 are left.
  EXPECT_EQ(Count(TIterCategory::WireSegments), 2u);
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

// A deletion of the selection that fails part-way puts back what it had
// already taken out and records nothing.
TEST_F(Deletion, FailedSelectionDeletionPutsEverythingBack) {
  TDigitComp* gate = AddComponent(db, kindAnd2, {100, 100});
  TDigitComp* wire = AddSegment(db, kindWire, {114, 96}, {130, 96});
  Link(db, *gate, 0, *wire, 1);
  // Two wires whose links name each other's object instead of an end: the
  // net rebuild after the deletion fails on them.
  TDigitComp* p = AddSegment(db, kindWire, {200, 100}, {220, 100});
  TDigitComp* q = AddSegment(db, kindWire, {220, 100}, {240, 100});
  // A link normally holds a pin ID made from an object and one of its ends; here it holds the bare
  // object ID.
  p->Links[2] = q->ID;
  q->Links[1] = p->ID;
  // Called directly, the rebuild throws. The group deletion below meets the same failure but
  // reports it to the host instead of letting it out.
  EXPECT_THROW(db.RebuildNetsAndRenumber(), std::runtime_error);
  const std::string before = Dump(db);
  const size_t journal = db.UndoJournal().size();
  // Only the sound pair is selected. The broken wires stay in the circuit, so the rebuild fails
  // after the gate and its wire have been taken out.
  db.SelectObject(gate);
  db.SelectObject(wire);
  db.DeleteSelectedObjectsGroup();
  EXPECT_FALSE(host.exceptions.empty());
  EXPECT_NE(host.exceptions[0].find("TOComponenti.DeleteSelectedObjectsGroup"), std::string::npos);
  EXPECT_EQ(db.UndoJournal().size(), journal);
  // The old pointers are compared on purpose: the very same objects must be back under their IDs,
  // not equal copies.
  EXPECT_EQ(db.FindObjectByID(gate->ID), gate);
  EXPECT_EQ(db.FindObjectByID(wire->ID), wire);
  EXPECT_EQ(gate->Links[0], db.MakePinID(*wire, 1));
  EXPECT_EQ(wire->Links[1], db.MakePinID(*gate, 0));
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Deletion, UnlinkAndRelinkForAMove) {
  TDigitComp* x = Wire({100, 100}, {120, 100});
  TDigitComp* gate = Not({120, 100});
  TDigitComp* y = Wire({120, 100}, {120, 140});
  const std::string before = Dump(db);
  // The move's first half and its revert, as kind-7 and kind-6 sub-entries.
  TMovedCompInfo comp;
  comp.Component = gate;
  comp.Held = db.UnconnectDeleteComponent(*gate, comp.Unlink);
  ASSERT_NE(comp.Held, nullptr);
  // Taking the gate out also removed the node of three at the corner, so x and y are now linked
  // directly.
  EXPECT_EQ(x->Links[2], db.MakePinID(*y, 1));
  TMovedSegmInfo seg;
  seg.Segment = y;
  seg.Held = db.UnconnectSegment(*y, seg.Unlink);
  EXPECT_EQ(x->Links[2], 0);
  // Last out, first back: y was unlinked while it was joined straight to x, so that state must
  // return before the gate and its node can be restored.
  TUndoPlayer(db).UndoSegmentUnlink(seg);
  TUndoPlayer(db).UndoComponentUnlink(comp);
  // The nets are rebuilt once both parts are back, as between the two calls the circuit is only
  // half restored.
  db.RebuildNetsAndRenumber();
  EXPECT_EQ(Dump(db), before);
  ExpectSound();
}

}  // namespace
