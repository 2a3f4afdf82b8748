// Wire and bus segment insertion: joins, splits, absorption of segments in
// line, bus sizes and names, and exact undo.

#include <gtest/gtest.h>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// Most tests build a small drawing, keep its Dump as text, make one edit, check the links and
// counts, then undo and compare with the kept text. Edits enter at three depths: Wire, DrawWire
// and DrawBus draw a whole segment, InsertNewSegm gives the result of a single click, and
// ClassifyEndPoint with ConnectSegmentEnds and DisconnectSegmentEnds works on the ends without the
// undo journal being called on. Throughout, Links[1] of a segment belongs to its P1 and Links[2]
// to its P2, and a link is checked against the pin identifier of its partner.
class Segments : public TEditingTest {};

TEST_F(Segments, AWireInLineWithAFreeEndAbsorbsIt) {
  // The first wire's far end is linked to a gate's input.
  TPlacementResult g = PlaceComponent(db, kindNot, AnchorForPin(db, kindNot, 1, {140, 100}));
  ASSERT_EQ(g.Code, TPlacementCode::Done);
  TDigitComp* first = Wire({120, 100}, {140, 100});
  ASSERT_EQ(first->Links[2], db.MakePinID(*g.Made, 1));
  const std::string before = Dump(db);

  // The new wire's P2 meets the free P1 of the first at (120,100), so 100..120 and 120..140 become
  // one object from 100 to 140. The far link has to move with it on both sides: the gate's
  // Links[1] must name end 2 of the merged wire, or it would point at an object no longer listed.
  TPlacementResult longer = DrawWire(db, {100, 100}, {120, 100});
  ASSERT_EQ(longer.Code, TPlacementCode::Done);
  ExpectSound();
  ASSERT_EQ(Count(TIterCategory::WireSegments), 1u);
  EXPECT_EQ(longer.Made->P1, (TGridPoint{100, 100}));
  EXPECT_EQ(longer.Made->P2, (TGridPoint{140, 100}));
  EXPECT_EQ(longer.Made->PinCoords[2], (TGridPoint{140, 100}));
  EXPECT_EQ(longer.Made->Links[2], db.MakePinID(*g.Made, 1));
  EXPECT_EQ(g.Made->Links[1], db.MakePinID(*longer.Made, 2));
  // (138,100) lay inside the absorbed wire, so this shows that the point lookup was handed over
  // too.
  EXPECT_EQ(db.SegmentAtPoint({138, 100}), longer.Made);

  // A single undo must take back both the absorption and the insertion.
  db.Undo();
  EXPECT_EQ(Dump(db), before);
  ExpectSound();
}

TEST_F(Segments, RightAnglesLinkDirectlyAndAThirdEndMakesANode) {
  TDigitComp* a = Wire({100, 100}, {120, 100});
  TDigitComp* b = Wire({120, 100}, {120, 130});
  EXPECT_EQ(a->Links[2], db.MakePinID(*b, 1));
  EXPECT_EQ(Count(TIterCategory::WireNodes), 0u);
  const std::string twoWires = Dump(db);
  TDigitComp* c = Wire({120, 70}, {120, 100});
  ExpectSound();
  ASSERT_EQ(Count(TIterCategory::WireNodes), 1u);
  TDigitComp* node = db.CategoryObjects(TIterCategory::WireNodes)[0];
  // The two ends that were linked directly take the first places and the arriving end the next.
  // The third wire is drawn towards the corner, so it is its end 2 that sits on the node.
  EXPECT_EQ(node->Links[1], db.MakePinID(*a, 2));
  EXPECT_EQ(node->Links[2], db.MakePinID(*b, 1));
  EXPECT_EQ(node->Links[3], db.MakePinID(*c, 2));
  // A fourth end takes the last free place.
  TDigitComp* d = Wire({120, 100}, {150, 100});
  EXPECT_EQ(node->NodeDegree, 4);
  EXPECT_EQ(node->Links[4], db.MakePinID(*d, 1));
  ExpectSound();
  ASSERT_EQ(db.Netlist().Nets().size(), 1u);
  // Four wires give four members; the node joining them adds none.
  EXPECT_EQ(db.Netlist().Nets()[0]->Members.size(), 4u);
  // The first undo frees the node's fourth place; the second removes the third wire and the node,
  // and must restore the direct link between the first two.
  db.Undo();
  db.Undo();
  EXPECT_EQ(Dump(db), twoWires);
}

TEST_F(Segments, AnEndInTheMiddleOfAWireSplitsIt) {
  Wire({100, 100}, {140, 100});
  TDigitComp* a = Wire({90, 100}, {100, 100});  // in line with the free end: one wire from 90 to 140
  ASSERT_EQ(Count(TIterCategory::WireSegments), 1u);
  EXPECT_EQ(a->P2, (TGridPoint{140, 100}));
  const std::string before = Dump(db);
  TDigitComp* t = Wire({120, 100}, {120, 130});
  ExpectSound();
  // The wire from 90 to 140 becomes 90..120 and 120..140, and the new wire is the third.
  EXPECT_EQ(Count(TIterCategory::WireSegments), 3u);
  // Neither half keeps the identifier of the wire that was split.
  EXPECT_EQ(db.FindObjectByID(a->ID), nullptr);
  ASSERT_EQ(Count(TIterCategory::WireNodes), 1u);
  TDigitComp* node = db.CategoryObjects(TIterCategory::WireNodes)[0];
  EXPECT_EQ(node->P1, (TGridPoint{120, 100}));
  EXPECT_EQ(node->Links[3], db.MakePinID(*t, 1));
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Segments, EndRecordsAreTakenBeforeEitherEndIsConnected) {
  // Both ends of the new wire fall in the middle of wires.
  Wire({100, 100}, {100, 140});
  Wire({130, 100}, {130, 140});
  const std::string before = Dump(db);
  // Connecting one end replaces the wire it falls on, while the record of the other end was taken
  // earlier and must still hold. Each upright splits in two, which with the bridge makes five
  // segments.
  TPlacementResult bridge = DrawWire(db, {100, 120}, {130, 120});
  ASSERT_EQ(bridge.Code, TPlacementCode::Done);
  EXPECT_EQ(Count(TIterCategory::WireSegments), 5u);
  EXPECT_EQ(Count(TIterCategory::WireNodes), 2u);
  ExpectSound();
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Segments, UnsizedBusTakesItsSizeAtTheStartClick) {
  // A 16-wide pin: slot 2 of kind 68 at (418,86).
  ASSERT_EQ(PlaceComponent(db, 68, {400, 100}).Code, TPlacementCode::Done);
  db.SetupNewObjectDefault(kindBus);
  // Nothing lies at (500,500) to take a size from, so the start click is refused.
  EXPECT_EQ(db.InsertNewSegm({500, 500}, {500, 500}, kWideMargins, true).Code, TPlacementCode::UnsizedBus);
  EXPECT_EQ(db.InsertNewSegm({418, 86}, {418, 86}, kWideMargins, true).Code, TPlacementCode::Done);
  // The size is left in the placement record, from which the drawing call below takes it.
  EXPECT_EQ(db.PlacementRecord().BusFormat.Width, 16);
  EXPECT_EQ(db.PlacementRecord().BusFormat.LowestIndex, 0);
  EXPECT_EQ(db.ItemCount(), 1);  // the start click inserts nothing
  const TPlacementResult drawn = db.InsertNewSegm({418, 86}, {418, 60}, kWideMargins, false);
  EXPECT_EQ(drawn.Code, TPlacementCode::Done);
  TDigitComp* made = drawn.Made;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->BusFormat.Width, 16);
  EXPECT_EQ(made->Nets.size(), 16u);
  ExpectSound();
}

TEST_F(Segments, BusWireIndexesStayWithinSixtyFour) {
  struct TCaseType {
    int width, lowest;
    TPlacementCode Code;
  } cases[] = {{8, 63, TPlacementCode::Done}, {8, 64, TPlacementCode::Failed}, {8, -2, TPlacementCode::Failed},
               {64, 0, TPlacementCode::Done}, {65, 0, TPlacementCode::Failed}, {0, 0, TPlacementCode::Failed}};
  int x = 100;
  for (const TCaseType& c : cases) {
    // Width and lowest index are limited separately, not by their sum: 8 wires from 63 are
    // accepted, while a lowest index of 64 or a width of 65 is refused.
    SCOPED_TRACE(std::to_string(c.width) + "/" + std::to_string(c.lowest));
    const int before = db.ItemCount();
    db.SetupNewObject(kindBus, c.width, c.lowest, "");
    EXPECT_EQ(db.InsertNewSegm({x, 100}, {x, 120}, kWideMargins, false).Code, c.Code);
    EXPECT_EQ(db.ItemCount(), before + (c.Code == TPlacementCode::Done ? 1 : 0));
    // Moving on keeps each bus clear of those already accepted, so that no join influences a later
    // result.
    x += 10;
  }
}

TEST_F(Segments, ABusDrawnOnFromANamedBusTakesItsName) {
  TPlacementResult named = DrawBus(db, {100, 100}, {140, 100}, 8, 0, "DATA");
  ASSERT_EQ(named.Code, TPlacementCode::Done);
  // Set before the dump and before the bus is absorbed, so that the value can be recognised on the
  // bus that replaces it.
  named.Made->BusFormat.LabelFlags = 0x0F;
  const std::string before = Dump(db);
  TPlacementResult grown = DrawBus(db, {140, 100}, {180, 100});
  ASSERT_EQ(grown.Code, TPlacementCode::Done);
  ASSERT_EQ(Count(TIterCategory::BusSegments), 1u);
  EXPECT_EQ(grown.Made->Name, "DATA");
  EXPECT_EQ(grown.Made->BusFormat.LabelFlags, 0x0F);  // the absorbed label's flags
  // The absorbed bus was the one naming the set, so that role must pass to its replacement.
  EXPECT_EQ(grown.Made->SegmentSet->GetNamingSegment(), grown.Made);
  EXPECT_GT(grown.Made->BusNumber, 0);
  // The code below goes on using named.Made, so undo has to bring back that very object.
  db.Undo();
  EXPECT_EQ(Dump(db), before);

  // At right angles to the named bus's free end: linked, unnamed, label hidden.
  TPlacementResult side = DrawBus(db, {140, 100}, {140, 140});
  ASSERT_EQ(side.Code, TPlacementCode::Done);
  EXPECT_EQ(side.Made->Name, "");
  EXPECT_EQ(side.Made->BusFormat.LabelFlags, -1);
  EXPECT_EQ(side.Made->SegmentSet, named.Made->SegmentSet);
  // A differently named bus may not join it.
  TPlacementResult other = DrawBus(db, {140, 140}, {180, 140}, 8, 0, "CTRL");
  // The bus touched here has no name of its own; the clash comes from the name of the set it
  // belongs to.
  EXPECT_EQ(other.Code, TPlacementCode::BusNamesDiffer);
  // The same name, in other letters, joins and gives up its own text.
  TPlacementResult same = DrawBus(db, {140, 140}, {180, 140}, 8, 0, "data");
  EXPECT_EQ(same.Code, TPlacementCode::Done);
  EXPECT_EQ(same.Made->Name, "");
  ExpectSound();
}

TEST_F(Segments, ConnectingInAMoveKeepsSetsAndNames) {
  // Mode 2 (paste) does the set bookkeeping itself: a bus absorbing a named
  // bus at one end and linked to an unnamed one at the other joins both
  // into the named bus's super-set and takes the name.
  TPlacementResult named = DrawBus(db, {100, 100}, {140, 100}, 8, 0, "DATA");
  TPlacementResult plain = DrawBus(db, {180, 80}, {180, 100});
  ASSERT_EQ(named.Code, TPlacementCode::Done);
  ASSERT_EQ(plain.Code, TPlacementCode::Done);
  TSegmentSet* namedSet = named.Made->SegmentSet;
  TSegmentSet* plainSet = plain.Made->SegmentSet;
  ASSERT_NE(namedSet->SuperSet(), plainSet->SuperSet());
  db.Netlist().ClearSetMembers();

  auto seg = db.NewSegment({140, 100}, {180, 100}, "", {8, 0, 0, -3}, kindBus);
  seg->Selected = true;
  // Both records are filled before connecting, because connecting changes what lies at the ends.
  // They are kept afterwards, since disconnecting works from the same records.
  std::array<TInfoPinIns, 2> ends;
  db.ClassifyEndPoint(seg->P1, kindBus, seg->Orientation, ends[0]);
  db.ClassifyEndPoint(seg->P2, kindBus, seg->Orientation, ends[1]);
  // Case 3 is a free end in line, which is absorbed; case 2 is a free end at right angles, which
  // is only linked.
  EXPECT_EQ(ends[0].Case, 3);
  EXPECT_EQ(ends[1].Case, 2);
  TDigitComp* s = db.ConnectSegmentEnds(std::move(seg), TConnectMode::Paste, ends);
  EXPECT_EQ(s->Name, "DATA");
  EXPECT_EQ(s->SegmentSet, namedSet);
  EXPECT_EQ(namedSet->GetNamingSegment(), s);
  // Linking joins the two sets under one super-set, whereas absorbing put the new bus into the
  // named set itself.
  EXPECT_EQ(plainSet->SuperSet(), namedSet->SuperSet());
  EXPECT_EQ(s->P1, (TGridPoint{100, 100}));
  auto back = db.DisconnectSegmentEnds(*s, ends);
  ASSERT_NE(back, nullptr);
  // Disconnecting shrinks the bus from 100..180 to its own 140..180 and lists the absorbed bus
  // again as the same object.
  EXPECT_EQ(back->P1, (TGridPoint{140, 100}));
  EXPECT_EQ(db.FindObjectByID(named.Made->ID), named.Made);
  db.RebuildNetsAndRenumber();
  ExpectSound();
}

TEST_F(Segments, AWireEndOnAFullNodeStaysFree) {
  TDigitComp* node = AddNode(db, kindWireNode, {120, 120});
  // The full node is put together by hand, so its degree has to be set to match the four links
  // made below.
  node->NodeDegree = 4;
  for (int k = 1; k <= 4; ++k) {
    TDigitComp* s = AddSegment(db, kindWire, {120, 120},
                               {k == 1   ? 100
                                : k == 2 ? 140
                                         : 120,
                                k == 3   ? 100
                                : k == 4 ? 140
                                         : 120});
    // The stored segment need not run from the node outwards, so the end to link is found by
    // comparing P1 with the node's position.
    Link(db, *node, k, *s, s->P1 == TGridPoint{120, 120} ? 1 : 2);
  }
  db.RebuildNetsAndRenumber();
  const std::string before = Dump(db);
  auto seg = db.NewSegment({120, 120}, {160, 160}, "", {1, 0, 0, -1}, kindWire);
  std::array<TInfoPinIns, 2> ends;
  db.ClassifyEndPoint(seg->P1, kindWire, seg->Orientation, ends[0]);
  // Case 5 is a node without a free place. Connecting still succeeds, but leaves the end's link at
  // 0.
  EXPECT_EQ(ends[0].Case, 5);
  TDigitComp* s = db.ConnectSegmentEnds(std::move(seg), TConnectMode::Insert, ends);
  EXPECT_EQ(s->Links[1], 0);
  EXPECT_EQ(node->NodeDegree, 4);
  auto back = db.DisconnectSegmentEnds(*s, ends);
  // The end never took a place, so disconnecting must not lower the degree either.
  EXPECT_EQ(node->NodeDegree, 4);
  db.RebuildNetsAndRenumber();
  EXPECT_EQ(Dump(db), before);
}

}  // namespace
