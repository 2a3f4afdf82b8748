// Placement rules: one circuit, and a table of components and segments put
// onto it with the rule each one breaks (or none) and the object it hits.

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// The limits handed to each placement check below. The tables lean on its edges: an AND gate
// anchored at X 1 has its left edge at -1 and is refused, and so is a segment that starts at X
// 1001.
constexpr TGridRect kPaper{0, 0, 1000, 1000};

// GoogleTest builds this fixture anew for each TEST_F, so a test may change an object, such as
// setting Selected, without disturbing the others.
class Placement : public ::testing::Test {
 protected:
  // The case tables depend on these exact coordinates, and many cases differ from an accepted one
  // by a single unit. Moving an object, or adding one near another, can change which rule is hit
  // first. The map keys are the names the tables use for the expected offenders.
  void SetUp() override {
    // A gate: body (18,11)-(34,21), output pin (34,16), inputs (18,14) and (18,18).
    objects["G"] = AddComponent(db, kindAnd2, {20, 20});
    objects["W"] = AddSegment(db, kindWire, {40, 40}, {60, 40});
    // The tap's bus pin lies 8 units right of its anchor, so the tap tried at (112,20) puts that
    // pin on this wire's end at (120,20).
    objects["V"] = AddSegment(db, kindWire, {120, 20}, {120, 40});
    objects["DATA"] = Bus({40, 60}, {60, 60}, 8, 0, "DATA");
    // Narrower than DATA and numbered from wire 4, so an 8-wide bus ending on it breaks the width
    // rule, and a 4-wide bus from wire 0 breaks the index rule. It has no name, which keeps the
    // name rule out of both cases.
    objects["B4"] = Bus({40, 80}, {60, 80}, 4, 4, "");
    // Used from two sides: a 4-wide bus pin is refused on it, while a tap at (142,120) puts its
    // bus pin on the end (150,120) and is accepted, because a tap takes a bus of any width.
    objects["BV8"] = Bus({150, 100}, {150, 120}, 8, 0, "");
    // A tap: bus pin (258,20), wire pin (250,20).
    objects["T"] = AddComponent(db, kindBusTap, {250, 20});
    // A 4-wide bus pin at (300,50) and a 16-wide one at (418,86).
    objects["D4"] = AddComponent(db, kindDip4Bus, AnchorForPin(db, kindDip4Bus, 0, {300, 50}));
    objects["C16"] = AddComponent(db, 68, {400, 100});
    // Buses for a split at (200,100) (pins (200,98), (204,100), (204,96))
    // and one at (200,150).
    objects["DATA2"] = Bus({180, 98}, {200, 98}, 8, 0, "DATA");
    objects["CTRL"] = Bus({204, 100}, {224, 100}, 8, 0, "CTRL");
    // Clear of the split's three pins. It serves the segment table, where an unnamed bus from
    // (200,98) to (200,110) would join DATA2 to this one.
    objects["CTRL2"] = Bus({200, 110}, {200, 130}, 8, 0, "CTRL2");
    // Spelled differently from DATA4 in case alone. The split at (200,150) touches both and must
    // be accepted, so names have to be compared without regard to case.
    objects["Data3"] = Bus({180, 148}, {200, 148}, 8, 0, "Data");
    objects["DATA4"] = Bus({204, 150}, {224, 150}, 8, 0, "DATA");
    // Three buses named apart at the pins of a split at (300,200).
    objects["A1"] = Bus({280, 198}, {300, 198}, 8, 0, "A1");
    objects["B1"] = Bus({304, 200}, {324, 200}, 8, 0, "B1");
    objects["C1"] = Bus({304, 176}, {304, 196}, 8, 0, "C1");
    // Bus() writes width, index and name into the record after the segment was added, so nets are
    // rebuilt once here, when all the objects have their final values.
    db.RebuildNetsAndRenumber();
  }

  // Adds a bus, then overwrites the format and name it was given. Width and lowest index are
  // narrowed to 16 bits, which the small values used here fit.
  TDigitComp* Bus(TGridPoint a, TGridPoint b, int width, int lowest, const std::string& name) {
    TDigitComp* s = AddSegment(db, kindBus, a, b);
    s->BusFormat.Width = static_cast<int16_t>(width);
    s->BusFormat.LowestIndex = static_cast<int16_t>(lowest);
    s->Name = name;
    return s;
  }

  // A null key stands for an offender slot that must be empty. at() throws on an unknown key, so a
  // misspelt name in a table fails the test instead of passing as null.
  TDigitComp* Named(const char* key) { return key ? objects.at(key) : nullptr; }

  TCircuitDatabase db;
  // Plain pointers to objects listed in db. They hold good because the tests remove nothing from
  // it.
  std::map<std::string, TDigitComp*> objects;
};

// The editor's refusal texts are tables by number: a code keeps its number.
TEST(PlacementCodes, KeepTheirNumbers) {
  using enum TPlacementCode;
  // The numbers run without a gap from 0 to 30 and then jump to 36 and 37. The numbers between are
  // not checked here.
  const std::pair<TPlacementCode, int> numbers[] = {
      {Done, 0},
      {NothingToDo, 1},
      {OutsideMargins, 2},
      {TextBoxTooSmall, 3},
      {WireOverComponent, 4},
      {BusOverComponent, 5},
      {ComponentOverlap, 6},
      {WireAcrossPin, 7},
      {BusAcrossPin, 8},
      {WireAcrossEnd, 9},
      {BusAcrossEnd, 10},
      {WireOnBusPin, 11},
      {BusOnWirePin, 12},
      {BusOnOtherWidthPin, 13},
      {WireOnBus, 14},
      {BusOnWire, 15},
      {BusOnOtherWidthBus, 16},
      {BusOnOtherIndexBus, 17},
      {BusNamesDiffer, 18},
      {SplitNamesDiffer, 19},
      {UnsizedBus, 20},
      {PinOnPin, 21},
      {WirePinOnBus, 22},
      {BusPinOnWire, 23},
      {BusPinOtherWidth, 24},
      {WireAlongWire, 25},
      {BusAlongWire, 26},
      {WireAlongBus, 27},
      {BusAlongBus, 28},
      {ComponentOverWire, 29},
      {ComponentOverBus, 30},
      {FSMUnreadable, 36},
      {Failed, 37},
  };
  for (const auto& [code, number] : numbers) EXPECT_EQ(PlacementCodeNumber(code), number);
}

// One component tried against the fixture. The offenders are listed in the order the result must
// report them, and a null one requires that slot to be empty.
struct TComponentCase {
  const char* what;
  int kind;
  TGridPoint at;
  TPlacementCode code;
  const char* offender1;
  const char* offender2;
  const char* offender3;
};

// The gate's outline is (-2,-9)-(14,1) around its anchor. At (36,20) its left edge is 34, which
// just touches G's right edge; at (35,20) it is 33 and overlaps. At (36,22) the upper input falls
// on (34,16), G's output, while the outlines only touch, so the pin rule decides.
TEST_F(Placement, ComponentRules) {
  using enum TPlacementCode;
  // clang-format off
  const TComponentCase cases[] = {
      {"touching another outline", kindAnd2, {36, 20}, Done, nullptr, nullptr, nullptr},
      {"one unit over another outline", kindAnd2, {35, 20}, ComponentOverlap, "G", nullptr, nullptr},
      {"left edge beyond the paper", kindAnd2, {1, 20}, OutsideMargins, nullptr, nullptr, nullptr},
      {"body over a wire", kindAnd2, {45, 45}, ComponentOverWire, "W", nullptr, nullptr},
      {"body over a bus", kindAnd2, {45, 65}, ComponentOverBus, "DATA", nullptr, nullptr},
      {"input pin on the gate's output pin", kindAnd2, {36, 22}, PinOnPin, "G", nullptr, nullptr},
      {"single-wire pin on a bus end", kindAnd2, {62, 66}, WirePinOnBus, "DATA", nullptr, nullptr},
      {"tap's bus pin on a wire end", kindBusTap, {112, 20}, BusPinOnWire, "V", nullptr, nullptr},
      {"4-wide bus pin on an 8-wide bus", kindDip4Bus, {138, 106}, BusPinOtherWidth, "BV8", nullptr, nullptr},
      {"tap's bus pin on a bus of any width", kindBusTap, {142, 120}, Done, nullptr, nullptr, nullptr},
      {"split between differently named buses", kindBusSplit, {200, 100}, SplitNamesDiffer, "DATA2", "CTRL", nullptr},
      {"split between names that differ in case", kindBusSplit, {200, 150}, Done, nullptr, nullptr, nullptr},
      {"split among three names", kindBusSplit, {300, 200}, SplitNamesDiffer, "A1", "B1", "C1"},
  };
  // clang-format on
  for (const TComponentCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The component is checked but not listed in db, so an accepted case leaves nothing behind for
    // the next one to collide with.
    auto comp = db.NewComponent({c.kind, c.at});
    const TPlacementResult r = db.CheckComponentPlacement(*comp, {0, 0}, TIterFilter::All, false, kPaper);
    EXPECT_EQ(r.Code, c.code);
    EXPECT_EQ(r.Offenders[0], Named(c.offender1));
    EXPECT_EQ(r.Offenders[1], Named(c.offender2));
    EXPECT_EQ(r.Offenders[2], Named(c.offender3));
    // The bounds are reported for refused placements too, and with a zero offset they equal the
    // component's own.
    EXPECT_EQ(r.Bounds, comp->Bounds);
  }
}

TEST_F(Placement, ComponentOffsetFilterAndSkippedConflicts) {
  // Without an offset this gate overlaps G by one unit, which the checks below rely on.
  auto comp = db.NewComponent({kindAnd2, {35, 20}});
  // Checked where an offset puts it: one unit further right only touches.
  const TPlacementResult moved = db.CheckComponentPlacement(*comp, {1, 0}, TIterFilter::All, false, kPaper);
  EXPECT_EQ(moved.Code, TPlacementCode::Done);
  // The left edge is 35 - 2 + 1 = 34 and the right edge 35 + 14 + 1 = 50. The offset goes into the
  // result, not into the component, which is checked again below from its old place.
  EXPECT_EQ(moved.Bounds, (TGridRect{34, 11, 50, 21}));
  // A moving gate does not refuse itself or other moving objects.
  objects["G"]->Selected = true;
  EXPECT_EQ(db.CheckComponentPlacement(*comp, {0, 0}, TIterFilter::NeitherSelectedNorMarked, false, kPaper).Code,
            TPlacementCode::Done);
  // Without conflict tests only the bus rules remain.
  auto dip = db.NewComponent({kindDip4Bus, {138, 106}});
  EXPECT_EQ(db.CheckComponentPlacement(*dip, {0, 0}, TIterFilter::All, true, kPaper).Code,
            TPlacementCode::BusPinOtherWidth);
  // The offset puts the body at (13,-9)-(29,1), past the top of the paper. It is still accepted,
  // so skipping conflicts skips the margin test as well.
  EXPECT_EQ(db.CheckComponentPlacement(*comp, {-20, -20}, TIterFilter::All, true, kPaper).Code, TPlacementCode::Done);
}

// One segment tried against the fixture. The format is both input and output: the check gets a
// copy of format, which must equal after when it returns.
struct TSegmentCase {
  const char* what;
  int kind;
  TGridPoint p1, p2;
  bool startOnly;
  TBusFormat format;
  const char* name;
  TPlacementCode code;
  const char* offender1;
  const char* offender2;
  TBusFormat after;
};

// Several cases pass one rule narrowly to reach another. The wire at X 34 runs along G's outline,
// which is allowed, and is refused only for crossing the output pin at (34,16). Margins are tested
// at the start point alone, so a wire from X 990 to 1005 is accepted.
TEST_F(Placement, SegmentRules) {
  using enum TPlacementCode;
  // The first two numbers are the width and the lowest wire index.
  const TBusFormat wire{1, 0, 0, -1}, bus8{8, 0, 0, -3}, bus4{4, 0, 0, -3}, bus8at4{8, 4, 0, -3};
  // A bus with no size yet, marked by -1 for width and index. It takes both from the bus or pin it
  // starts on: on B4 it becomes 4 wide from wire 4. Started on nothing it is refused.
  const TBusFormat unsized{-1, -1, 0, -3};
  // clang-format off
  const TSegmentCase cases[] = {
      {"points coincide", kindWire, {70, 70}, {70, 70}, false, wire, "", NothingToDo, nullptr, nullptr, wire},
      {"start beyond the paper", kindWire, {1001, 5}, {990, 5}, false, wire, "", OutsideMargins, nullptr, nullptr,
       wire},
      {"only the end beyond the paper", kindWire, {990, 5}, {1005, 5}, false, wire, "", Done, nullptr, nullptr,
       wire},
      {"wire ending on an outline", kindWire, {10, 15}, {18, 15}, false, wire, "", Done, nullptr, nullptr, wire},
      {"wire entering a body", kindWire, {10, 15}, {19, 15}, false, wire, "", WireOverComponent, "G", nullptr, wire},
      {"bus entering a body", kindBus, {10, 13}, {19, 13}, false, bus8, "", BusOverComponent, "G", nullptr, bus8},
      {"wire across a pin", kindWire, {34, 4}, {34, 30}, false, wire, "", WireAcrossPin, "G", nullptr, wire},
      {"bus across a pin", kindBus, {34, 4}, {34, 30}, false, bus8, "", BusAcrossPin, "G", nullptr, bus8},
      {"wire across a wire end", kindWire, {40, 30}, {40, 50}, false, wire, "", WireAcrossEnd, "W", nullptr, wire},
      {"bus across a wire end", kindBus, {60, 30}, {60, 50}, false, bus8, "", BusAcrossEnd, "W", nullptr, bus8},
      {"wires crossing in their middles", kindWire, {50, 30}, {50, 50}, false, wire, "", Done, nullptr, nullptr,
       wire},
      {"wire sharing only an end", kindWire, {30, 40}, {40, 40}, false, wire, "", Done, nullptr, nullptr, wire},
      {"wire one unit along a wire", kindWire, {30, 40}, {41, 40}, false, wire, "", WireAlongWire, "W", nullptr,
       wire},
      {"bus along a wire", kindBus, {30, 40}, {41, 40}, false, bus8, "", BusAlongWire, "W", nullptr, bus8},
      {"wire along a bus", kindWire, {30, 60}, {41, 60}, false, wire, "", WireAlongBus, "DATA", nullptr, wire},
      {"bus along a bus", kindBus, {30, 60}, {41, 60}, false, bus8, "", BusAlongBus, "DATA", nullptr, bus8},
      {"wire end on a bus pin", kindWire, {258, 20}, {258, 30}, false, wire, "", WireOnBusPin, "T", nullptr, wire},
      {"bus end on a single-wire pin", kindBus, {8, 14}, {18, 14}, false, bus8, "", BusOnWirePin, "G", nullptr,
       bus8},
      {"8-wide bus on a 4-wide pin", kindBus, {300, 50}, {310, 50}, false, bus8, "", BusOnOtherWidthPin, "D4",
       nullptr, bus8},
      {"wire end inside a bus", kindWire, {50, 50}, {50, 60}, false, wire, "", WireOnBus, "DATA", nullptr, wire},
      {"bus end inside a wire", kindBus, {50, 30}, {50, 40}, false, bus8, "", BusOnWire, "W", nullptr, bus8},
      {"8-wide bus on a 4-wide bus", kindBus, {50, 70}, {50, 80}, false, bus8, "", BusOnOtherWidthBus, "B4",
       nullptr, bus8},
      {"bus from wire 0 on a bus from wire 4", kindBus, {50, 70}, {50, 80}, false, bus4, "", BusOnOtherIndexBus,
       "B4", nullptr, bus4},
      {"bus from wire 4 on a bus from wire 0", kindBus, {50, 50}, {50, 60}, false, bus8at4, "", BusOnOtherIndexBus,
       "DATA", nullptr, bus8at4},
      {"named bus onto another name", kindBus, {50, 50}, {50, 60}, false, bus8, "OTHER", BusNamesDiffer, "DATA",
       nullptr, bus8},
      {"named bus onto the name in other case", kindBus, {50, 50}, {50, 60}, false, bus8, "data", Done, nullptr,
       nullptr, bus8},
      {"unnamed bus joining two names", kindBus, {200, 98}, {200, 110}, false, bus8, "", BusNamesDiffer, "DATA2",
       "CTRL2", bus8},
      {"unsized bus started on nothing", kindBus, {500, 500}, {500, 500}, true, unsized, "", UnsizedBus, nullptr,
       nullptr, unsized},
      {"unsized bus started on a bus", kindBus, {50, 60}, {50, 60}, true, unsized, "", Done, nullptr, nullptr,
       bus8},
      {"unsized bus started on a 16-wide pin", kindBus, {418, 86}, {418, 86}, true, unsized, "", Done, nullptr,
       nullptr, {16, 0, 0, -3}},
      {"unsized bus started on a bus from wire 4", kindBus, {60, 80}, {60, 80}, true, unsized, "", Done, nullptr,
       nullptr, {4, 4, 0, -3}},
      {"start of an unsized bus in a body", kindBus, {25, 15}, {25, 15}, true, unsized, "", BusOverComponent, "G",
       nullptr, unsized},
  };
  // clang-format on
  for (const TSegmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The check may write to the format, so it gets a fresh copy and the table stays as it is.
    TBusFormat format = c.format;
    const TPlacementResult r = db.CheckSegmentPlacement({.P1 = c.p1,
                                                         .P2 = c.p2,
                                                         .StartOnly = c.startOnly,
                                                         .Name = c.name,
                                                         .Kind = c.kind,
                                                         .Filter = TIterFilter::All,
                                                         .Margins = kPaper},
                                                        format);
    EXPECT_EQ(r.Code, c.code);
    EXPECT_EQ(r.Offenders[0], Named(c.offender1));
    EXPECT_EQ(r.Offenders[1], Named(c.offender2));
    // An unnamed bus can be refused for two objects, one at each end, but no segment case expects
    // a third.
    EXPECT_EQ(r.Offenders[2], nullptr);
    // Only an unsized bus accepted on a sized bus or pin comes back changed. Refused cases must
    // leave the format untouched.
    EXPECT_EQ(format, c.after);
  }
}

TEST_F(Placement, NamesOnlyLooksAtNothingButNames) {
  // Deliberately 4 wide against the 8-wide DATA, so that a full check would find more than the
  // name to refuse.
  TBusFormat format{4, 0, 0, -3};
  // The last call below passes (0,0)-(11,0) with offset (30,60), which is the same segment
  // (30,60)-(41,60) the first two calls give directly.
  auto namesOnly = [&](TGridPoint p1, TGridPoint p2, TGridPoint offset, const std::string& name) {
    return db.CheckSegmentPlacement({.P1 = p1,
                                     .P2 = p2,
                                     .Offset = offset,
                                     .NamesOnly = true,
                                     .Name = name,
                                     .Kind = kindBus,
                                     .Filter = TIterFilter::All,
                                     .Margins = kPaper},
                                    format);
  };
  // Across a pin, along a bus and on another width: only the name counts.
  EXPECT_EQ(namesOnly({30, 60}, {41, 60}, {0, 0}, "DATA").Code, TPlacementCode::Done);
  const TPlacementResult other = namesOnly({30, 60}, {41, 60}, {0, 0}, "X");
  EXPECT_EQ(other.Code, TPlacementCode::BusNamesDiffer);
  EXPECT_EQ(other.Offenders[0], objects["DATA"]);
  // The offset moves both points.
  EXPECT_EQ(namesOnly({0, 0}, {11, 0}, {30, 60}, "X").Code, TPlacementCode::BusNamesDiffer);
}

TEST(PlacementGeometry, NewObjectCentredOnTheCursorAndActiveAreas) {
  TCircuitDatabase db;
  db.SetupNewObjectDefault(kindAnd2);
  db.PlaceNewObjectAt({100, 100});
  // Outline (-2,-9,14,1): offsets (12/4)*2 = 6 and (-8/4)*2 = -4.
  EXPECT_EQ(db.PlacementRecord().P1, (TGridPoint{94, 104}));
  // From the anchor (94,104): 94 - 2, 104 - 9, 94 + 14 and 104 + 1, a box whose centre is the
  // cursor.
  EXPECT_EQ(db.PlacementRecord().Bounds, (TGridRect{92, 95, 108, 105}));
  db.PlacementRecord().Orientation = 1;
  // Placing again starts from the cursor, not from the earlier anchor, so a turn needs only a
  // second call.
  db.PlaceNewObjectAt({100, 100});
  // Turned: (-9,-14,1,2); (-8/4)*2 = -4 and (-12/4)*2 = -6.
  EXPECT_EQ(db.PlacementRecord().P1, (TGridPoint{104, 106}));
  db.SetupNewObjectDefault(kindTextBox);
  db.PlaceNewObjectAt({100, 100});
  // P2 stays 40 by 10 wherever the box is placed. P1 follows the same rule as above: (40/4)*2 = 20
  // gives X 80, and -10/4 cuts to -2, so Y is 104 and not 105.
  EXPECT_EQ(db.PlacementRecord().P2, (TGridPoint{40, 10}));
  EXPECT_EQ(db.PlacementRecord().P1, (TGridPoint{80, 104}));

  TGridRect a, a2, a3;
  auto sw = db.NewObject(kindSwitch, {10, 20});
  // The areas are worked out for an object that was made but never listed. A switch has a single
  // area, and the second comes back empty.
  db.GetActiveAreas(*sw, a, a2, a3);
  EXPECT_EQ(a, (TGridRect{22, 24, 38, 40}));
  EXPECT_EQ(a2, (TGridRect{}));
  auto board = db.NewObject(kindVEX8, {10, 100});
  db.GetActiveAreas(*board, a, a2, a3);
  // Placed (46,90)-(122,166); corner (46,166).
  EXPECT_EQ(a, (TGridRect{88, 114, 100, 126}));
  // Measured from the corner (46,166): 3 to 73 units to the right and 64 to 57 units up.
  EXPECT_EQ(a2, (TGridRect{49, 102, 119, 109}));
  EXPECT_EQ(a3, (TGridRect{102, 120, 117, 126}));
  auto timer = db.NewObject(kindTimer, {10, 20});
  db.GetActiveAreas(*timer, a, a2, a3);
  // Relative to the anchor (10,20) the area runs from 6 to 38 across and from -10 to 24 down, so
  // it begins above the anchor.
  EXPECT_EQ(a, (TGridRect{16, 10, 48, 44}));
}

}  // namespace
