// Lookups by identifier, point and rectangle.  Besides the hand-made cases,
// random circuits are checked against a plain walk of the item list, the
// definition of every answer ("the first in ascending identifier order").

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// Checks what the database finds at a point, in a rectangle or under an identifier, along with
// bounding rectangles, description texts and pin assignment lists. The first tests build small
// circuits whose coordinates can be worked out by hand. The random test adds, moves, selects and
// deletes objects, then asks the database and TReferenceType the same questions and expects equal
// answers. It needs the list of live pointers kept in step with the database, and it ends by
// emptying the circuit while checking the lookup index.
TEST(Lookups, SmallestIdentifierWinsWhereObjectsOverlap) {
  TCircuitDatabase db;
  // Identifiers are handed out here and not by AddItem, so this object has the smaller one
  // although it is added second. Its bounds are (10,11)-(26,21) and those of the other
  // (8,11)-(24,21): both hold (13,15), but only the other reaches x = 9.
  auto earlier = db.NewObject(kindAnd2, {12, 20});
  auto later = db.NewObject(kindAnd2, {10, 20});
  TDigitComp* second = db.AddItem(std::move(later));
  TDigitComp* first = db.AddItem(std::move(earlier));
  ASSERT_LT(first->ID, second->ID);
  EXPECT_EQ(db.ComponentAtPoint({13, 15}), first);
  EXPECT_EQ(db.ComponentIDAtPoint({13, 15}), first->ID);
  EXPECT_EQ(db.ComponentAtPoint({9, 15}), second);  // only the later one holds it
  EXPECT_EQ(db.ComponentAtPoint({100, 100}), nullptr);
  EXPECT_EQ(db.ComponentIDAtPoint({100, 100}), 0);
  EXPECT_EQ(db.ComponentOverlapping({0, 0, 40, 40}, TIterFilter::All), first);
}

TEST(Lookups, HitTestPrefersSegmentEnds) {
  TCircuitDatabase db;
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});  // bounds (8,11)-(24,21)
  TDigitComp* wire = AddSegment(db, kindWire, {8, 14}, {0, 14});
  TDigitComp* bus = AddSegment(db, kindBus, {40, 0}, {40, 30});
  TDigitComp* object = nullptr;
  struct TCaseType {
    TGridPoint p;
    // Either the object's identifier, 0 for a miss, or one of the two end codes, which tell that
    // an end was hit but not whose; the record then comes only through the out parameter.
    int64_t expected;
    TDigitComp* record;
  } cases[] = {
      {{8, 14}, kWireEndHit, wire},  // also inside the gate
      {{0, 14}, kWireEndHit, wire}, {{4, 14}, wire->ID, wire},  {{40, 30}, kBusEndHit, bus},
      {{40, 10}, bus->ID, bus},     {{15, 15}, gate->ID, gate}, {{30, 30}, 0, nullptr},
  };
  // One object variable serves all cases, so the last one, a miss right after a hit on the gate,
  // also proves that a miss resets it to null.
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << c.p.X << "," << c.p.Y);
    EXPECT_EQ(db.HitTest(c.p, object), c.expected) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(object, c.record);
  }
}

TEST(Lookups, ByIdentifierAcceptsPinAndNetMemberIdentifiers) {
  TCircuitDatabase db;
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});
  TDigitComp* wire = AddSegment(db, kindWire, {0, 0}, {8, 0});
  TDigitComp* bus = AddSegment(db, kindBus, {0, 10}, {8, 10});
  TDigitComp* wn = AddNode(db, kindWireNode, {8, 0});
  TDigitComp* bn = AddNode(db, kindBusNode, {8, 10});
  // A pin identifier carries the pin number on top of its owner's identifier, and the next line
  // wraps one more number around that. The lookup has to strip both before it compares.
  EXPECT_EQ(db.FindObjectByID(db.MakePinID(*gate, 3)), gate);
  EXPECT_EQ(db.FindObjectByID(TBasicObject::MakeNetMemberID(5, db.MakePinID(*bus, 2))), bus);
  EXPECT_EQ(db.FindComponentByID(gate->ID), gate);
  EXPECT_EQ(db.FindComponentByID(wire->ID), nullptr);
  EXPECT_EQ(db.FindWireByID(wire->ID), wire);
  EXPECT_EQ(db.FindBusByID(bus->ID), bus);
  EXPECT_EQ(db.FindSegmentByID(bus->ID), bus);
  EXPECT_EQ(db.FindSegmentByID(wn->ID), nullptr);
  EXPECT_EQ(db.FindWireNodeByID(wn->ID), wn);
  EXPECT_EQ(db.FindBusNodeByID(bn->ID), bn);
  EXPECT_EQ(db.FindNodeByID(bn->ID), bn);
  EXPECT_EQ(db.FindObjectByID(0), nullptr);

  // An object whose identifier names the kind of another category (old or
  // damaged files) is still found, and the first in list order wins.
  auto odd = db.NewObject(kindNot, {90, 90});
  // Serial 99 goes above bit 36 and the wire's kind code below it, while the record's Kind stays
  // kindNot. A search that trusted the code would look among the wires and miss it; FindWireByID
  // goes by the record and must return null.
  odd->ID = (int64_t{99} << 36) | static_cast<int64_t>(ComponentCodes[kindWire]) | kObjectMarker;
  TDigitComp* misfiled = db.AddItem(std::move(odd));
  EXPECT_EQ(db.FindObjectByID(misfiled->ID), misfiled);
  EXPECT_EQ(db.FindWireByID(misfiled->ID), nullptr);
  EXPECT_EQ(db.FindObjectByID(wire->ID), wire);
  db.RemoveItem(misfiled);
  EXPECT_EQ(db.FindObjectByID(gate->ID), gate);
}

TEST(Lookups, SegmentInteriorIsDecidedByTheFirstSegmentHoldingThePoint) {
  TCircuitDatabase db;
  AddSegment(db, kindWire, {0, 10}, {10, 10});  // ends at (10,10)
  TDigitComp* through = AddSegment(db, kindWire, {10, 0}, {10, 20});
  // Both wires hold (10,10), and the first one has the smaller identifier. The point is its end,
  // so the answer is null even though the second wire has the point in its interior.
  EXPECT_EQ(db.SegmentInteriorAt({10, 10}), nullptr);
  EXPECT_EQ(db.SegmentInteriorAt({10, 5}), through);
  EXPECT_EQ(db.SegmentAtPoint({10, 5}), through);
}

TEST(Lookups, WhatANewSegmentEndWouldJoin) {
  TCircuitDatabase db;
  // Added before the wire node at the same point, so it has the smaller identifier. NodeAtPoint
  // must still return the wire node, because wire nodes are searched first.
  TDigitComp* busNode = AddNode(db, kindBusNode, {20, 20});
  TDigitComp* wireNode = AddNode(db, kindWireNode, {20, 20});
  TDigitComp* gate = AddComponent(db, kindAnd2, {50, 20});  // input pin 2 at (48,14)
  TDigitComp* wire = AddSegment(db, kindWire, {48, 14}, {48, 40});
  TDigitComp* bus = AddSegment(db, kindBus, {70, 0}, {70, 40});
  struct TCaseType {
    TGridPoint p;
    int kind;
    TDigitComp* expected;
    // The pin number on a component, 1 for a node, 1 or 2 for the end P1 or P2 of a segment, and
    // -1 for a point in a segment's interior.
    int slot;
  } cases[] = {
      {{20, 20}, kindWire, wireNode, 1}, {{20, 20}, kindBus, busNode, 1},   {{20, 20}, kindBusTap, busNode, 1},
      {{48, 14}, kindWire, gate, 2},     {{48, 14}, kindBusTap, wire, 1},  // only segments join other kinds
      {{48, 30}, kindWire, wire, -1},    {{48, 40}, kindBusSplit, wire, 2}, {{70, 40}, kindWire, nullptr, 99},
      {{70, 40}, kindBus, bus, 2},       {{70, 10}, kindBusSplit, bus, -1},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << c.p.X << "," << c.p.Y << " kind " << c.kind);
    // Reset for each case to a value that no match produces. The wire at the bus end (70,40) finds
    // nothing and expects 99, so a failed search must leave slot untouched.
    int32_t slot = 99;
    EXPECT_EQ(db.FindConnectionAt(c.p, c.kind, slot), c.expected) << c.p.X << "," << c.p.Y << " kind " << c.kind;
    EXPECT_EQ(slot, c.slot) << c.p.X << "," << c.p.Y << " kind " << c.kind;
  }
  EXPECT_EQ(db.ComponentWithPinAt({48, 14}, TIterFilter::All), gate);
  EXPECT_EQ(db.ComponentWithPinAt({48, 14}, TIterFilter::Selected), nullptr);
  EXPECT_EQ(db.NodeAtPoint({20, 20}), wireNode);
}

TEST(Lookups, BoundingRectangles) {
  TCircuitDatabase db;
  // Starts as ones so that the zeros expected below can only come from the failed call itself.
  TGridRect r{1, 1, 1, 1};
  EXPECT_FALSE(db.GetBoundingRect(TObjectScope::All, r));
  EXPECT_EQ(r, (TGridRect{0, 0, 0, 0}));
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});
  AddSegment(db, kindWire, {0, 40}, {30, 40});
  r = {1, 1, 1, 1};
  EXPECT_FALSE(db.GetBoundingRect(TObjectScope::Selection, r));  // nothing selected
  EXPECT_EQ(r, (TGridRect{0, 0, 0, 0}));
  EXPECT_TRUE(db.GetBoundingRect(TObjectScope::All, r));
  // The union of the gate's (8,11)-(24,21) and the wire's (0,40)-(30,40): the wire gives left,
  // right and bottom, the gate gives the top.
  EXPECT_EQ(r, (TGridRect{0, 11, 30, 40}));
  db.SelectObject(gate);
  EXPECT_TRUE(db.GetBoundingRect(TObjectScope::Selection, r));
  EXPECT_EQ(r, gate->Bounds);
  EXPECT_FALSE(db.GetBoundingRect(TObjectScope::PasteGroup, r));
  db.AddPasteItem(db.NewObject(kindNot, {100, 100}));
  EXPECT_TRUE(db.GetBoundingRect(TObjectScope::PasteGroup, r));
  EXPECT_EQ(r, (TGridRect{98, 93, 110, 99}));
}

TEST(Lookups, ObjectDescriptions) {
  TCircuitDatabase db;
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});
  TDigitComp* wire = AddSegment(db, kindWire, {40, 0}, {40, 30});
  TDigitComp* tap = AddComponent(db, kindBusTap, {60, 60});
  TNetRecord net;
  net.Number = 7;
  wire->Nets = {&net};
  TDigitComp* object = nullptr;
  std::string text = "old";
  db.GetObjectInfoAtPoint({15, 15}, object, text);
  EXPECT_EQ(object, gate);
  // The text shows the serial, 1 for the first object made, and not the whole 64-bit identifier
  // with its kind code and marker.
  EXPECT_EQ(text, ">>  AND (2 Inputs)  [id=1]");
  db.GetObjectInfoAtPoint({40, 10}, object, text);
  EXPECT_EQ(object, wire);
  EXPECT_EQ(text, ">>  Wire  [id=2, net=7]");
  db.GetObjectInfoAtPoint({62, 60}, object, text);
  EXPECT_EQ(object, tap);
  EXPECT_EQ(text, "?????????");
  db.GetObjectInfoAtPoint({200, 200}, object, text);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(text, "");
}

TEST(Lookups, BusDescriptionNamesTheBusAndItsNets) {
  TCircuitDatabase db;
  TDigitComp* bus = AddSegment(db, kindBus, {0, 0}, {40, 0});
  // Twelve wires starting at 4 give the range 4..15 in the text, since 4 + 12 - 1 = 15.
  bus->BusFormat = {12, 4, 0, -1};
  bus->Name = "DATA|D:000zero";
  // Sized in advance because the bus keeps pointers to the elements; growing the vector in the
  // loop could move them.
  std::vector<TNetRecord> nets(12);
  for (int i = 0; i < 12; ++i) {
    nets[static_cast<size_t>(i)].Number = 10 + i;
    bus->Nets.push_back(&nets[static_cast<size_t>(i)]);
  }
  TSuperSetList supers;
  TSegmentSetList sets;
  TSegmentSet* set = TSegmentSet::Create(sets, kindBus, &supers);
  set->Add(bus);
  bus->SegmentSet = set;
  // The description takes the name by way of the set's naming segment, so the bus must be in a set
  // and be named as that segment.
  ASSERT_TRUE(set->SetNamingSegment(bus));
  TDigitComp* object = nullptr;
  std::string text;
  db.GetObjectInfoAtPoint({20, 0}, object, text);
  // The nets are numbered 10 to 21. The list stops after eleven numbers, at 20, and the dots stand
  // for the twelfth.
  EXPECT_EQ(text,
            ">>  Bus  \"DATA\" (\"D\")  [id=1, size=12, wires[4..15], nets=10, 11, 12, 13, 14, 15, 16, 17, 18, 19, "
            "20...]");
  // Without its set the bus counts as unnamed although its Name field is still filled. The offset
  // 9 below is the length of the leading ">>  Bus  ".
  bus->SegmentSet = nullptr;
  db.GetObjectInfoAtPoint({20, 0}, object, text);
  EXPECT_EQ(text.find(" (unnamed)"), 9u);
}

TEST(Lookups, PinAssignmentLists) {
  TCircuitDatabase db;
  TPinAssignList source{{1, 2, 3, 4, 5, 6}, {2, 0, 0, 0, 0, 1}};
  EXPECT_EQ(CopyPinAssignList(&source), source);
  EXPECT_TRUE(CopyPinAssignList(nullptr).empty());
  TPinAssignList target{{4, 4, 4, 4, 4, 4}};
  // The rows replace those of the target and leave the source empty, so two rows stand where one
  // was. Storing an empty list in the same way clears the target.
  db.StorePinAssignList(source, target);
  EXPECT_EQ(target.size(), 2u);
  EXPECT_TRUE(source.empty());
  EXPECT_TRUE(db.Modified());
  TPinAssignList empty;
  db.StorePinAssignList(empty, target);
  EXPECT_TRUE(target.empty());
}

// --- Random circuits against a walk of the list -----------------------------------

struct TReferenceType {
  const TCircuitDatabase& db;
  template <class Pred>
  TDigitComp* First(Pred pred) const {
    // The item list is kept in ascending identifier order, so the first match of this walk is the
    // one with the smallest identifier.
    for (int i = 0; i < db.ItemCount(); ++i)
      if (pred(db.ItemAt(i))) return db.ItemAt(i);
    return nullptr;
  }
  static bool Holds(const TDigitComp* o, TGridPoint p) { return TBasicObject::PointInRect(p.X, p.Y, o->Bounds); }
  // Unused pin slots hold kMaxInt in both coordinates, which no query point here comes near, so
  // they need no test of their own.
  static bool HasPin(const TDigitComp* o, TGridPoint p) {
    for (const TGridPoint& q : o->PinCoords)
      if (q == p) return true;
    return false;
  }
  // Whatever is neither segment nor node counts, so bus taps and bus splits are components here.
  static bool IsComponent(const TDigitComp* o) { return !SegmentAndNodeKinds.Contains(o->Kind); }
};

class RandomCircuit : public ::testing::TestWithParam<int> {};

TEST_P(RandomCircuit, IndexedLookupsAgreeWithAWalkOfTheList) {
  // The seed makes a run repeatable with one toolchain. The standard leaves the distribution's
  // algorithm and the evaluation order of arguments open, so another toolchain may build other
  // circuits from the same seed.
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  TCircuitDatabase db;
  // Twelve kinds, matched by uni(0, 11) below, whose bounds are both inclusive; a kind added here
  // needs a higher limit there.
  const int kinds[] = {kindAnd2,     kindNot,   kindMux2, kindFlipFlopDPet, kindCounter4, kindBusTap,
                       kindBusSplit, kindClock, kindVEX8, kindTextBox,      kindDip8,     kindLed4};
  std::vector<TDigitComp*> all;
  for (int i = 0; i < 400; ++i) {
    // Out of ten values, 0 to 4 make a component, 5 to 7 a segment, and 8 and 9 a node.
    const int r = uni(0, 9);
    TGridPoint p{uni(0, 300), uni(0, 300)};
    if (r < 5) {
      auto o = db.NewObject(kinds[uni(0, 11)], p, static_cast<uint8_t>(uni(0, 3)));
      if (o->Kind == kindTextBox) {
        // The size of a text box comes from P2, so its bounds are computed again before AddItem
        // files it in the index.
        o->P2 = {uni(2, 60), uni(2, 30)};
        db.UpdateBoundingRect(*o);
      }
      // Some identifiers go below those already listed.
      if (uni(0, 4) == 0) o->ID = (int64_t{uni(1, 50)} << 36) | (o->ID & ~kSerialMask);
      all.push_back(db.AddItem(std::move(o)));
    } else if (r < 8) {
      const int kind = uni(0, 1) ? kindWire : kindBus;
      TGridPoint q = uni(0, 1) ? TGridPoint{p.X + uni(-80, 80), p.Y} : TGridPoint{p.X, p.Y + uni(-80, 80)};
      // With cells 16 units wide, 5000 units cross more than 300 cells. That is beyond what the
      // index files cell by cell, so the segment takes the path for oversize objects.
      if (uni(0, 30) == 0) q = {p.X, p.Y + 5000};  // a very long one
      all.push_back(AddSegment(db, kind, p, q));
    } else {
      all.push_back(AddNode(db, uni(0, 1) ? kindWireNode : kindBusNode, p));
    }
    if (uni(0, 9) == 0 && !all.empty()) {  // move one
      TDigitComp* o = all[static_cast<size_t>(uni(0, static_cast<int>(all.size()) - 1))];
      db.OffsetObject(*o, {uni(-20, 20), uni(-20, 20)});
    }
    if (uni(0, 14) == 0 && !all.empty()) {  // delete one
      const size_t k = static_cast<size_t>(uni(0, static_cast<int>(all.size()) - 1));
      db.RemoveItem(all[k]);
      // The pointer leaves the list together with the object; otherwise a later move, selection or
      // query could pick a removed one.
      all.erase(all.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (uni(0, 5) == 0 && !all.empty())
      all[static_cast<size_t>(uni(0, static_cast<int>(all.size()) - 1))]->Selected = true;
  }
  ASSERT_TRUE(db.LookupIndexConsistent());
  TReferenceType ref{db};

  for (int q = 0; q < 1500; ++q) {
    // About one query in four uses the P1 of a live object. Points drawn at random would seldom
    // hit a node or a segment end exactly.
    const TGridPoint p = uni(0, 3) == 0 && !all.empty()
                             ? all[static_cast<size_t>(uni(0, static_cast<int>(all.size()) - 1))]->P1
                             : TGridPoint{uni(-10, 320), uni(-10, 320)};
    EXPECT_EQ(db.ComponentAtPoint(p),
              ref.First([&](auto o) { return TReferenceType::IsComponent(o) && TReferenceType::Holds(o, p); }));
    EXPECT_EQ(db.NodeAtPoint(p), [&] {
      TDigitComp* n = ref.First([&](auto o) { return o->Kind == kindWireNode && TReferenceType::Holds(o, p); });
      return n ? n : ref.First([&](auto o) { return o->Kind == kindBusNode && TReferenceType::Holds(o, p); });
    }());
    EXPECT_EQ(db.ComponentWithPinAt(p, TIterFilter::NotSelected), ref.First([&](auto o) {
      return TReferenceType::IsComponent(o) && !o->Selected && TReferenceType::HasPin(o, p);
    }));

    TDigitComp* hit = nullptr;
    const int64_t id = db.HitTest(p, hit);
    // Repeats the order of HitTest: the first wire holding the point, then the first bus, and a
    // component only when there is neither.
    TDigitComp* seg = ref.First([&](auto o) { return o->Kind == kindWire && TReferenceType::Holds(o, p); });
    if (!seg) seg = ref.First([&](auto o) { return o->Kind == kindBus && TReferenceType::Holds(o, p); });
    if (seg) {
      EXPECT_EQ(hit, seg);
      // Either end of the segment gives the end code, -1 for a wire and -2 for a bus; a point
      // between them gives the identifier.
      EXPECT_EQ(id, seg->P1 == p || seg->P2 == p ? (seg->Kind == kindWire ? -1 : -2) : seg->ID);
    } else {
      TDigitComp* c = ref.First([&](auto o) { return TReferenceType::IsComponent(o) && TReferenceType::Holds(o, p); });
      EXPECT_EQ(hit, c);
      EXPECT_EQ(id, c ? c->ID : 0);
    }

    const TGridRect r{p.X, p.Y, p.X + uni(0, 60), p.Y + uni(0, 60)};
    // Overlap is judged one unit inside the query, so (0,0)-(40,40) is tested as (1,1)-(39,39) and
    // an object that only touches the edge at 0 is left out. At a width of 0 or 1 Left ends up
    // past Right, and database and walk must agree on that too.
    const TGridRect shrunk{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    EXPECT_EQ(db.ComponentOverlapping(r, TIterFilter::All), ref.First([&](auto o) {
      return TReferenceType::IsComponent(o) && TBasicObject::RectsOverlap(shrunk, o->Bounds);
    }));
    EXPECT_EQ(db.WireOverlapping(r, TIterFilter::NotSelected), ref.First([&](auto o) {
      return o->Kind == kindWire && !o->Selected && TBasicObject::RectsOverlap(shrunk, o->Bounds);
    }));
    EXPECT_EQ(db.BusOverlapping(r, TIterFilter::All),
              ref.First([&](auto o) { return o->Kind == kindBus && TBasicObject::RectsOverlap(shrunk, o->Bounds); }));
  }
  // Identifiers lowered above can coincide, so the expected object is the first in the list with
  // this identifier, which need not be o.
  for (TDigitComp* o : all) EXPECT_EQ(db.FindObjectByID(o->ID), ref.First([&](auto x) { return x->ID == o->ID; }));

  // Emptying the circuit in random order closes the gaps in the index's cell
  // table again and again; no cell may become unreachable on the way.
  std::shuffle(all.begin(), all.end(), rng);
  for (size_t k = 0; k < all.size(); ++k) {
    db.RemoveItem(all[k]);
    // Checks after 1, 6, 11 and so on removals, and stops at the first failure, so the message
    // gives the count within five steps of the removal that broke the index.
    if (k % 5 == 0) {
      ASSERT_TRUE(db.LookupIndexConsistent()) << "after " << k + 1 << " removals";
    }
  }
  EXPECT_TRUE(db.LookupIndexConsistent());
  EXPECT_EQ(db.ComponentAtPoint({150, 150}), nullptr);
}

// Each value is a seed, and the test name carries it, as in Seed3, so a failing circuit can be run
// again alone.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomCircuit, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Seed" + std::to_string(info.param); });

}  // namespace
