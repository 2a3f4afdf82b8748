// The netlist and super-set rebuild: numbering, buses of different widths,
// splits and taps, names and labels, and agreement with the rebuild written
// out with the plain net operations.

#include <gtest/gtest.h>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// Sets the bus format by hand after the segment is added, so its nets match the width only after
// the next rebuild. The bus carries the wire indexes lowest to lowest + width - 1: width 4 with
// lowest 4 means wires 4 to 7.
TDigitComp* Bus(TCircuitDatabase& db, TGridPoint a, TGridPoint b, int width, int lowest, const std::string& name = {}) {
  TDigitComp* s = AddSegment(db, kindBus, a, b);
  s->BusFormat.Width = static_cast<int16_t>(width);
  s->BusFormat.LowestIndex = static_cast<int16_t>(lowest);
  s->Name = name;
  return s;
}

// Net numbers in wire order, entry 0 belonging to the wire with the lowest index. The net pointers
// are followed, so call it only after a rebuild.
std::vector<int> Numbers(const TDigitComp& s) {
  std::vector<int> n;
  for (const TNetRecord* net : s.Nets) n.push_back(net->Number);
  return n;
}

// Checks that the list and the segments agree: a net's number is its place plus one, and a segment
// listed as a member points back at that same net.
void ExpectNetsConsistent(TCircuitDatabase& db) {
  for (size_t i = 0; i < db.Netlist().Nets().size(); ++i) {
    const TNetRecord& net = *db.Netlist().Nets()[i];
    EXPECT_EQ(net.Number, static_cast<int32_t>(i) + 1);
    for (const TNetMember& m : net.Members) {
      // A failure here leaves only this helper, and the calling test goes on.
      ASSERT_NE(m.Object, nullptr);
      // A segment's own member sits in the net its array names.
      if (m.Object->IsSegment() && TBasicObject::ObjectIDOf(m.MemberID) == m.Object->ID &&
          (m.MemberID & kObjectMarker) == kObjectMarker) {
        // The pin part of a segment's member identifier is its position in Nets, not its bus
        // index: a bus with lowest index 8 still starts at 0.
        EXPECT_EQ(m.Object->Nets[static_cast<size_t>(TBasicObject::GetNetMemberPin(m.MemberID))], &net);
      }
    }
  }
}

TEST(Nets, EmptyCircuitAndALoneWire) {
  TCircuitDatabase db;
  db.RebuildNetsAndRenumber();
  EXPECT_TRUE(db.Netlist().Nets().empty());
  // Entry 0 is a blank label that exists even without objects. Super-sets count from 1, so a
  // super-set's number is also the index of its label.
  ASSERT_EQ(db.Netlist().Labels().size(), 1u);
  EXPECT_EQ(db.Netlist().Labels()[0].NameText, "");

  TDigitComp* w = AddSegment(db, kindWire, {0, 0}, {10, 0});
  db.RebuildNetsAndRenumber();
  ASSERT_EQ(db.Netlist().Nets().size(), 1u);
  ASSERT_EQ(db.Netlist().Nets()[0]->Members.size(), 1u);
  EXPECT_EQ(db.Netlist().Nets()[0]->Members[0].MemberID, TBasicObject::MakeNetMemberID(0, w->ID));
  ASSERT_EQ(db.Netlist().SegmentSets().size(), 1u);
  EXPECT_EQ(w->SegmentSet, db.Netlist().SegmentSets()[0].get());
  ASSERT_EQ(db.Netlist().SuperSets().size(), 1u);
  EXPECT_EQ(db.Netlist().SuperSets()[0]->Number(), 1);
  EXPECT_EQ(db.Netlist().Labels().size(), 2u);
}

TEST(Nets, TwoWiresAndAPinMeetAtANode) {
  TCircuitDatabase db;
  TDigitComp* gate = AddComponent(db, kindNot, {10, 24});  // output (20,20)
  TDigitComp* a = AddSegment(db, kindWire, {0, 20}, {20, 20});
  TDigitComp* b = AddSegment(db, kindWire, {20, 20}, {20, 40});
  TDigitComp* n = AddNode(db, kindWireNode, {20, 20});
  // Link 1 of a segment is its first point and link 2 its second: a arrives at the node with its
  // second point, b leaves it with its first.
  Link(db, *n, 1, *a, 2);
  Link(db, *n, 2, *b, 1);
  Link(db, *n, 3, *gate, 0);
  db.RebuildNetsAndRenumber();
  ASSERT_EQ(db.Netlist().Nets().size(), 1u);
  const auto& m = db.Netlist().Nets()[0]->Members;
  ASSERT_EQ(m.size(), 3u);
  // Segments come before component pins in the member list, though the gate was added to the
  // circuit first.
  EXPECT_EQ(m[0].Object, a);
  EXPECT_EQ(m[1].Object, b);
  EXPECT_EQ(m[2].Object, gate);
  EXPECT_EQ(m[2].MemberID, TBasicObject::MakeNetMemberID(0, db.MakePinID(*gate, 0)));
  EXPECT_TRUE(TBasicObject::IsOutputPinID(m[2].MemberID));
  EXPECT_EQ(a->SegmentSet, b->SegmentSet);
}

// The bus is added first on purpose: numbering goes by kind before insertion order, so the wires
// take nets 1 and 2 and the bus 3 to 5.
TEST(Nets, WiresAreNumberedBeforeBusWires) {
  TCircuitDatabase db;
  TDigitComp* bus = Bus(db, {0, 0}, {10, 0}, 3, 0);
  TDigitComp* w1 = AddSegment(db, kindWire, {0, 10}, {10, 10});
  TDigitComp* w2 = AddSegment(db, kindWire, {0, 20}, {10, 20});
  db.RebuildNetsAndRenumber();
  EXPECT_EQ(Numbers(*w1), std::vector<int>{1});
  EXPECT_EQ(Numbers(*w2), std::vector<int>{2});
  EXPECT_EQ(Numbers(*bus), (std::vector<int>{3, 4, 5}));
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(bus->Nets[static_cast<size_t>(p)]->Members[0].MemberID, TBasicObject::MakeNetMemberID(p, bus->ID));
  // Super-sets: the wires' first, then the bus's; an unnamed bus counts negative.
  EXPECT_EQ(bus->BusNumber, -3);
}

// A direct link joins buses only when their widths match. The wide bus keeps nets 1 to 8, and the
// two narrow ones share 9 to 12, giving 12 nets instead of 16.
TEST(Nets, BusesOfDifferentWidthsStayApart) {
  TCircuitDatabase db;
  TDigitComp* wide = Bus(db, {0, 0}, {10, 0}, 8, 0);
  TDigitComp* narrow = Bus(db, {10, 0}, {20, 0}, 4, 0);
  TDigitComp* same = Bus(db, {20, 0}, {30, 0}, 4, 0);
  Link(db, *wide, 2, *narrow, 1);
  Link(db, *narrow, 2, *same, 1);
  db.RebuildNetsAndRenumber();
  EXPECT_EQ(db.Netlist().Nets().size(), 12u);
  EXPECT_NE(wide->SegmentSet, narrow->SegmentSet);
  EXPECT_EQ(narrow->SegmentSet, same->SegmentSet);
  EXPECT_EQ(Numbers(*narrow), Numbers(*same));
  EXPECT_EQ(Numbers(*narrow), (std::vector<int>{9, 10, 11, 12}));
  ExpectNetsConsistent(db);
}

// A split matches wires by bus index, not by position. A carries 0 to 7 and B 4 to 7, so B's
// position 0 meets A's position 4, and the 12 separate nets shrink to 8.
TEST(Nets, ASplitJoinsEqualWireIndexes) {
  TCircuitDatabase db;
  // Split pins: 0 at (100,98), 1 at (104,100).
  TDigitComp* split = AddComponent(db, kindBusSplit, {100, 100});
  TDigitComp* a = Bus(db, {80, 98}, {100, 98}, 8, 0, "ADDR");
  TDigitComp* b = Bus(db, {104, 100}, {124, 100}, 4, 4);
  Link(db, *a, 2, *split, 0);
  Link(db, *b, 1, *split, 1);
  db.RebuildNetsAndRenumber();
  ASSERT_EQ(db.Netlist().Nets().size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b->Nets[static_cast<size_t>(i)], a->Nets[static_cast<size_t>(i + 4)]);
  // Wire 4 of A: A itself, the split's pin, B itself, the split's other pin.
  EXPECT_EQ(a->Nets[4]->Members.size(), 4u);
  EXPECT_EQ(split->SegmentSet, a->SegmentSet);
  EXPECT_EQ(a->SegmentSet->SuperSet(), b->SegmentSet->SuperSet());
  EXPECT_EQ(db.Netlist().SuperSets().size(), 1u);
  // B has no name of its own and gets this one through the super-set it shares with A.
  EXPECT_EQ(b->SegmentSet->GetBusName(), "ADDR");
  EXPECT_EQ(b->BusNumber, 1);
  EXPECT_EQ(a->BusNumber, 1);
  ASSERT_EQ(db.Netlist().Labels().size(), 2u);
  EXPECT_EQ(db.Netlist().Labels()[1].NameText, "ADDR");
  ExpectNetsConsistent(db);

  // A split on nothing has a set and a super-set of its own, numbered last.
  TDigitComp* lone = AddComponent(db, kindBusSplit, {200, 200});
  TDigitComp* w = AddSegment(db, kindWire, {0, 300}, {10, 300});
  db.RebuildNetsAndRenumber();
  ASSERT_NE(lone->SegmentSet, nullptr);
  // The wire takes super-set 1 although it was added last, the ADDR buses take 2, and the lone
  // split follows with 3.
  EXPECT_EQ(lone->SegmentSet->SuperSet()->Number(), 3);
  EXPECT_EQ(w->SegmentSet->SuperSet()->Number(), 1);
}

// A tap's LowestIndex names the one bus wire it takes. The bus carries 8 to 15, so 8 and 15 are
// the outermost hits, at positions 0 and 7, while 7 and 16 fall just outside.
TEST(Nets, TapsJoinTheirWireToOneBusWire) {
  struct TCaseType {
    int index;
    bool joined;
  } cases[] = {{8, true}, {10, true}, {15, true}, {7, false}, {16, false}};
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.index);
    TCircuitDatabase db;
    TDigitComp* bus = Bus(db, {0, 0}, {20, 0}, 8, 8);
    TDigitComp* tap = AddComponent(db, kindBusTap, {12, 10});
    TDigitComp* wire = AddSegment(db, kindWire, {12, 10}, {12, 30});
    tap->BusFormat.LowestIndex = static_cast<int16_t>(c.index);
    Link(db, *tap, 0, *bus, 2);
    Link(db, *tap, 1, *wire, 1);
    db.RebuildNetsAndRenumber();
    // The tap belongs to the set of its bus even when its index misses the bus.
    EXPECT_EQ(tap->SegmentSet, bus->SegmentSet);
    // One wire net and eight bus nets make 9; a joined tap merges two of them and leaves 8.
    EXPECT_EQ(db.Netlist().Nets().size(), c.joined ? 8u : 9u);
    if (c.joined) {
      EXPECT_EQ(bus->Nets[static_cast<size_t>(c.index - 8)], wire->Nets[0]);
    }
    // The wire's net is numbered first and keeps number 1 after the merge.
    EXPECT_EQ(wire->Nets[0]->Number, 1);
    ExpectNetsConsistent(db);
  }
}

TEST(Nets, ATapWithoutItsBusKeepsNoSet) {
  TCircuitDatabase db;
  TDigitComp* bus = Bus(db, {0, 0}, {20, 0}, 8, 0);
  TDigitComp* tap = AddComponent(db, kindBusTap, {12, 10});
  Link(db, *tap, 0, *bus, 2);
  db.RebuildNetsAndRenumber();
  // The tap must hold a set here, or the null check after the second rebuild would prove nothing.
  ASSERT_EQ(tap->SegmentSet, bus->SegmentSet);
  // A link is recorded on both objects, so both ends are cleared.
  tap->Links[0] = 0;
  bus->Links[2] = 0;
  db.RebuildNetsAndRenumber();
  EXPECT_EQ(tap->SegmentSet, nullptr);
}

TEST(Nets, FirstNamedSegmentNamesTheBus) {
  TCircuitDatabase db;
  TDigitComp* a = Bus(db, {0, 0}, {10, 0}, 8, 0);
  TDigitComp* b = Bus(db, {10, 0}, {10, 10}, 8, 0, "DATA|D:003bit3");
  TDigitComp* c = Bus(db, {10, 10}, {20, 10}, 8, 0, "OTHER");
  Link(db, *a, 2, *b, 1);
  Link(db, *b, 2, *c, 1);
  db.RebuildNetsAndRenumber();
  TSegmentSet* set = a->SegmentSet;
  ASSERT_EQ(set, c->SegmentSet);
  EXPECT_EQ(set->GetNamingSegment(), b);
  // The name text is taken apart: DATA before the bar is the long name, D before the colon the
  // short one, and 003bit3 gives wire 3 the alias bit3. The label keeps the whole text.
  EXPECT_EQ(set->GetBusName(), "DATA");
  EXPECT_EQ(set->GetBusShortName(), "D");
  EXPECT_EQ(set->GetBusAliases()[3], "bit3");
  EXPECT_EQ(a->BusNumber, 1);
  EXPECT_EQ(db.Netlist().Labels()[1].NameText, "DATA|D:003bit3");
}

// Every kind of link the rebuild follows, on one circuit: the database's
// rebuild and the one written out with the plain operations agree exactly.
TEST(Nets, AgreesWithThePlainOperations) {
  TCircuitDatabase db;
  TDigitComp* g1 = AddComponent(db, kindNot, {10, 24});
  TDigitComp* w1 = AddSegment(db, kindWire, {20, 20}, {40, 20});
  TDigitComp* w2 = AddSegment(db, kindWire, {40, 20}, {40, 40});
  TDigitComp* w3 = AddSegment(db, kindWire, {40, 0}, {40, 20});
  TDigitComp* n1 = AddNode(db, kindWireNode, {40, 20});
  Link(db, *g1, 0, *w1, 1);
  Link(db, *n1, 1, *w1, 2);
  Link(db, *n1, 2, *w2, 1);
  Link(db, *n1, 3, *w3, 2);
  TDigitComp* b1 = Bus(db, {100, 0}, {100, 40}, 8, 0, "B");
  TDigitComp* b2 = Bus(db, {100, 40}, {140, 40}, 8, 0);
  TDigitComp* b3 = Bus(db, {100, 40}, {100, 60}, 8, 0);
  TDigitComp* bn = AddNode(db, kindBusNode, {100, 40});
  Link(db, *bn, 1, *b1, 2);
  Link(db, *bn, 2, *b2, 1);
  Link(db, *bn, 3, *b3, 1);
  TDigitComp* tap = AddComponent(db, kindBusTap, {92, 10});  // bus pin (100,10)? linked by hand
  tap->BusFormat.LowestIndex = 3;
  Link(db, *tap, 0, *b1, 1);
  // The tap ties the gate's wires to wire 3 of the bus named B.
  Link(db, *tap, 1, *w2, 2);
  TDigitComp* split = AddComponent(db, kindBusSplit, {200, 100});
  // The three split buses overlap only in part: b4 carries 2 to 5, b5 0 to 7 and b6 6 to 7, so b4
  // and b6 each meet b5 but share no wire with each other.
  TDigitComp* b4 = Bus(db, {180, 98}, {200, 98}, 4, 2);
  TDigitComp* b5 = Bus(db, {204, 100}, {224, 100}, 8, 0);
  TDigitComp* b6 = Bus(db, {204, 96}, {204, 80}, 2, 6);
  Link(db, *split, 0, *b4, 2);
  Link(db, *split, 1, *b5, 1);
  Link(db, *split, 2, *b6, 1);
  Link(db, *b5, 2, *b2, 2);
  // Starts where b2 ends but is given no link.
  TDigitComp* narrow = Bus(db, {140, 40}, {140, 60}, 4, 0);
  (void)narrow;
  db.RebuildNetsAndRenumber();
  // The dump is taken before the reference rebuild, which works on the same database.
  const std::string fast = Dump(db);
  ReferenceRebuild(db);
  EXPECT_EQ(Dump(db), fast);
  ExpectNetsConsistent(db);
}

}  // namespace
