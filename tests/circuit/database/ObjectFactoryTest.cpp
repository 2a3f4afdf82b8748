// The database's record factory: what it makes is what the editor's own
// insertion makes, every record has a fresh identifier, and shapes that do
// not fit a kind are refused.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// A component the way the editor places one: the template of the kind,
// turned, centred on the click and inserted.
TDigitComp* PlaceAtClick(TCircuitDatabase& db, int kind, TGridPoint click, uint8_t orientation) {
  db.SetupNewObjectDefault(kind);
  db.PlacementRecord().Orientation = orientation;
  db.PlaceNewObjectAt(click);
  const TPlacementResult placed = db.InsertActiveComponent(kWideMargins);
  return placed.Done() ? placed.Made : nullptr;
}

// One component placed by the editor's insertion into an empty circuit, and
// the factory's record of the same kind and place listed in another: the
// identifier counters start alike, so the two circuits dump alike once the
// record gets the auxiliary record placing gives it.
TEST(ObjectFactory, ComponentEqualsWhatTheEditorInserts) {
  struct TCaseType {
    int kind;
    uint8_t orientation;
  } cases[] = {
      {kindAnd2, 0},  {kindAnd2, 1},   {kindAnd2, 2}, {kindAnd2, 3},  {kindNot, 2},     {kindCounter4, 1},
      {kindClock, 0}, {kindSwitch, 3}, {kindDip8, 0}, {kindTimer, 0}, {kindTextBox, 0}, {kindVEX8, 0},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " orientation " << int(c.orientation));
    TRecordingCircuitHost hostA, hostB;
    TCircuitDatabase placed{hostA}, made{hostB};
    const TDigitComp* p = PlaceAtClick(placed, c.kind, {200, 300}, c.orientation);
    ASSERT_NE(p, nullptr);

    auto o = made.NewObject(c.kind, p->P1, c.orientation);
    EXPECT_FALSE(o->List.InList);
    EXPECT_EQ(made.AttachAuxData(*o, TAuxSetup::Place, nullptr, nullptr), TPlacementCode::Done);
    made.AddItem(std::move(o));
    made.RebuildChains();
    made.RebuildNetsAndRenumber();
    EXPECT_EQ(Dump(made), Dump(placed));
    EXPECT_TRUE(made.LookupIndexConsistent());
  }
}

// Wires and buses against the editor's drawing (the bus in the database's
// format for new buses), nodes against the node a split makes.
TEST(ObjectFactory, SegmentsAndNodesEqualWhatTheEditorMakes) {
  struct TCaseType {
    int kind;
    TGridPoint a, b;
  } cases[] = {
      {kindWire, {40, 20}, {10, 20}},
      {kindWire, {10, 20}, {10, 60}},
      {kindBus, {30, 80}, {90, 80}},
      {kindBus, {30, 90}, {30, 40}},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " from " << PointText(c.a) << " to " << PointText(c.b));
    TCircuitDatabase drawn, made;
    const TPlacementResult p = c.kind == kindWire ? DrawWire(drawn, c.a, c.b) : DrawBus(drawn, c.a, c.b);
    ASSERT_EQ(p.Code, TPlacementCode::Done);
    auto o = made.NewObject(c.kind, c.a, c.b);
    const TDigitComp& d = *p.Made;
    EXPECT_EQ(o->ID, d.ID);
    EXPECT_EQ(o->Orientation, d.Orientation);
    EXPECT_EQ(o->P1, d.P1);  // the lower end first, whichever way it was drawn
    EXPECT_EQ(o->P2, d.P2);
    EXPECT_EQ(o->Bounds, d.Bounds);
    EXPECT_EQ(o->PinCount, d.PinCount);
    EXPECT_EQ(o->PinCoords, d.PinCoords);
    EXPECT_EQ(o->Links, std::vector<int64_t>(d.Links.size(), 0));
    EXPECT_EQ(o->BusFormat.Width, d.BusFormat.Width);
    EXPECT_EQ(o->BusFormat.LowestIndex, d.BusFormat.LowestIndex);
    EXPECT_EQ(o->BusFormat.LabelFlags, d.BusFormat.LabelFlags);
    EXPECT_EQ(o->NodeDegree, -1);
  }
  for (int kind : {kindWireNode, kindBusNode}) {
    TCircuitDatabase listed, made;
    listed.NewNode({50, 50}, kind);
    made.AddItem(made.NewObject(kind, {50, 50}, 2));  // a node ignores any turn
    made.RebuildChains();
    EXPECT_EQ(Dump(made), Dump(listed)) << kind;
    EXPECT_EQ(made.ItemAt(0)->Orientation, kNodeOrientation);
    EXPECT_EQ(made.ItemAt(0)->NodeDegree, 3);
  }
}

TEST(ObjectFactory, EveryRecordHasAFreshIdentifierOfItsKind) {
  TCircuitDatabase db;
  std::set<int64_t> ids;
  for (int round = 0; round < 3; ++round) {
    for (int kind : {kindAnd2, kindNot, kindWireNode, kindClock}) {
      auto o = db.NewObject(kind, {10 * round, 20});
      EXPECT_TRUE(TBasicObject::IDHasKind(kind, o->ID)) << kind;
      EXPECT_TRUE(ids.insert(o->ID).second) << kind;
      db.AddItem(std::move(o));
    }
    auto w = db.NewObject(kindWire, {0, 40 + round}, {8, 40 + round});
    EXPECT_TRUE(TBasicObject::IDHasKind(kindWire, w->ID));
    EXPECT_TRUE(ids.insert(w->ID).second);
    db.AddItem(std::move(w));
  }
  EXPECT_EQ(db.ItemCount(), 15);
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST(ObjectFactory, RefusesShapesThatDoNotFitTheKind) {
  TCircuitDatabase db;
  EXPECT_THROW(db.NewObject(kKindCount, {0, 0}), std::invalid_argument);
  EXPECT_THROW(db.NewObject(-1, {0, 0}), std::invalid_argument);
  EXPECT_THROW(db.NewObject(kindWire, {0, 0}), std::invalid_argument);
  EXPECT_THROW(db.NewObject(kindBus, {0, 0}, 1), std::invalid_argument);
  EXPECT_THROW(db.NewObject(kindAnd2, TGridPoint{0, 0}, TGridPoint{8, 0}), std::invalid_argument);
  EXPECT_THROW(db.NewObject(kindWireNode, TGridPoint{0, 0}, TGridPoint{8, 0}), std::invalid_argument);
  EXPECT_EQ(db.ItemCount(), 0);
}

}  // namespace
