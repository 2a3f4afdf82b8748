// Component insertion: pins connect to what lies under them, a refusal
// leaves the circuit as it was, and undo restores it exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/circuit/database/AuxTestKit.h"
#include "tests/circuit/database/DatabaseTestKit.h"
#include "tests/common/TestPaths.h"
#include "fsm/StateMachineInterpreter.h"

namespace {

using namespace zelk;
using namespace dbtest;

// A compiled machine of two state bits with the given inputs and outputs.
std::vector<uint8_t> MachineImage(int inputs, int outputs) {
  gant::TStateMachineInterpreter machine;
  EXPECT_TRUE(machine.SetSizes(2, inputs, outputs));
  for (int code = 0; code < 4; ++code)
    machine.Rows().push_back({static_cast<uint16_t>(code), static_cast<uint16_t>((code + 1) & 3)});
  machine.TableValid = 1;
  std::vector<uint8_t> image;
  EXPECT_TRUE(machine.SaveToBytes(image));
  return image;
}

class Insertion : public TEditingTest {
 protected:
  TDigitComp* OnlyNode() {
    const auto& nodes = db.CategoryObjects(TIterCategory::WireNodes);
    return nodes.size() == 1 ? nodes[0] : nullptr;
  }
};

TEST_F(Insertion, PinInTheMiddleOfAWireSplitsItAndUndoRestoresEverything) {
  TDigitComp* x = Wire({100, 100}, {120, 100});
  TDigitComp* w = Wire({120, 100}, {120, 140});  // its end 1 linked straight to x's end 2
  ASSERT_EQ(w->Links[1], db.MakePinID(*x, 2));
  const std::string before = Dump(db);
  const size_t journal = db.UndoJournal().size();

  // A NOT gate's input (slot 1) lands on (120,120), in the middle of w.
  TPlacementResult g = PlaceComponent(db, kindNot, AnchorForPin(db, kindNot, 1, {120, 120}));
  ASSERT_EQ(g.Code, TPlacementCode::Done);
  ExpectSound();
  EXPECT_EQ(db.UndoJournal().size(), journal + 1);
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::ComponentInsertion);
  EXPECT_EQ(db.FindObjectByID(w->ID), nullptr);
  ASSERT_EQ(db.CategoryObjects(TIterCategory::WireSegments).size(), 3u);
  TDigitComp* node = OnlyNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->P1, (TGridPoint{120, 120}));
  EXPECT_EQ(node->NodeDegree, 3);
  TDigitComp* upper = db.FindObjectByID(node->Links[1]);
  TDigitComp* lower = db.FindObjectByID(node->Links[2]);
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(upper->P1, (TGridPoint{120, 100}));
  EXPECT_EQ(upper->P2, (TGridPoint{120, 120}));
  EXPECT_EQ(lower->P2, (TGridPoint{120, 140}));
  EXPECT_EQ(upper->Links[1], db.MakePinID(*x, 2));  // the outer link moved to the upper piece
  EXPECT_EQ(node->Links[3], db.MakePinID(*g.Made, 1));
  EXPECT_EQ(g.Made->Links[1], db.MakePinID(*node, 3));
  EXPECT_EQ(g.Made->Links[0], 0);  // the output lies on nothing
  // One net: x, both pieces and the gate's input.
  ASSERT_EQ(db.Netlist().Nets().size(), 1u);
  EXPECT_EQ(db.Netlist().Nets()[0]->Members.size(), 4u);

  db.Undo();
  EXPECT_EQ(Dump(db), before);
  EXPECT_EQ(db.UndoJournal().size(), journal);
  ExpectSound();
}

TEST_F(Insertion, PinOnALinkedCornerGetsANode) {
  TDigitComp* x = Wire({100, 100}, {120, 100});
  TDigitComp* y = Wire({120, 100}, {120, 140});
  const std::string before = Dump(db);
  // A NOT gate whose input (slot 1) sits on the corner, its body to the right.
  TPlacementResult n = PlaceComponent(db, kindNot, AnchorForPin(db, kindNot, 1, {120, 100}));
  ASSERT_EQ(n.Code, TPlacementCode::Done);
  ExpectSound();
  TDigitComp* node = OnlyNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Links[1], db.MakePinID(*x, 2));
  EXPECT_EQ(node->Links[2], db.MakePinID(*y, 1));
  EXPECT_EQ(node->Links[3], db.MakePinID(*n.Made, 1));
  EXPECT_EQ(db.CategoryObjects(TIterCategory::WireSegments).size(), 2u);
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Insertion, PinOnAFreeWireEndLinksDirectly) {
  TDigitComp* x = Wire({100, 100}, {120, 100});
  TPlacementResult n = PlaceComponent(db, kindNot, AnchorForPin(db, kindNot, 1, {120, 100}));
  ASSERT_EQ(n.Code, TPlacementCode::Done);
  EXPECT_EQ(x->Links[2], db.MakePinID(*n.Made, 1));
  EXPECT_EQ(n.Made->Links[1], db.MakePinID(*x, 2));
  EXPECT_EQ(db.CategoryObjects(TIterCategory::WireNodes).size(), 0u);
  ExpectSound();
}

TEST_F(Insertion, APinOnAFullNodeStaysUnlinkedAndTheNodeIsLeftAlone) {
  // A node whose four places are taken.
  TDigitComp* node = AddNode(db, kindWireNode, {120, 120});
  node->NodeDegree = 4;
  for (int k = 1; k <= 4; ++k) {
    TDigitComp* s = AddSegment(db, kindWire, {120, 120},
                               {k == 1   ? 100
                                : k == 2 ? 140
                                         : 120,
                                k == 3   ? 100
                                : k == 4 ? 140
                                         : 120});
    Link(db, *node, k, *s, s->P1 == TGridPoint{120, 120} ? 1 : 2);
  }
  db.RebuildNetsAndRenumber();
  const std::string before = Dump(db);
  // A test point: one pin and nothing else to connect.
  auto gate = db.NewComponent({kindTestPoint, AnchorForPin(db, kindTestPoint, 1, {120, 120})});
  TInfoPinInserts infos;
  db.ConnectComponentPins(*gate, TConnectMode::Insert, infos);
  EXPECT_EQ(infos[1].Case, 5);
  EXPECT_EQ(gate->Links[1], 0);
  EXPECT_EQ(Dump(db), before);
  // Taking the connection back must not give the full node a free place.
  EXPECT_EQ(db.DisconnectComponentPins(*gate, infos), nullptr);
  EXPECT_EQ(Dump(db), before);
  EXPECT_EQ(node->NodeDegree, 4);
}

TEST_F(Insertion, BusPinInTheMiddleOfANamedBus) {
  TPlacementResult bus = DrawBus(db, {200, 100}, {200, 140}, 8, 0, "ADDR");
  ASSERT_EQ(bus.Code, TPlacementCode::Done);
  const int16_t flags = bus.Made->BusFormat.LabelFlags;
  const std::string before = Dump(db);
  // An 8-wide DIP switch whose bus pin lands at (200,130).
  TPlacementResult dip = PlaceComponent(db, kindDip8Bus, AnchorForPin(db, kindDip8Bus, 0, {200, 130}));
  ASSERT_EQ(dip.Code, TPlacementCode::Done);
  ExpectSound();
  const auto& buses = db.CategoryObjects(TIterCategory::BusSegments);
  ASSERT_EQ(buses.size(), 2u);
  TDigitComp* longer = buses[0]->P2.Y == 130 ? buses[0] : buses[1];
  TDigitComp* shorter = longer == buses[0] ? buses[1] : buses[0];
  EXPECT_EQ(longer->Name, "ADDR");
  EXPECT_EQ(longer->BusFormat.LabelFlags, flags);
  EXPECT_EQ(shorter->Name, "");
  EXPECT_EQ(shorter->BusFormat.LabelFlags, -1);
  EXPECT_EQ(shorter->BusFormat.LabelPosition, 0);
  ASSERT_NE(longer->SegmentSet, nullptr);
  EXPECT_EQ(longer->SegmentSet, shorter->SegmentSet);
  EXPECT_EQ(longer->SegmentSet->GetNamingSegment(), longer);
  EXPECT_GT(longer->BusNumber, 0);
  EXPECT_EQ(db.CategoryObjects(TIterCategory::BusNodes).size(), 1u);
  // Each of the eight bus wires carries the switch's pin.
  for (const TNetRecord* net : longer->Nets) EXPECT_EQ(net->Members.size(), 3u);
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Insertion, TapsFromOneTemplateCountAndTakeTheNextIndex) {
  db.TapCounter().NextIndex = 5;
  db.SetupNewObjectDefault(kindBusTap);
  EXPECT_EQ(db.PlacementRecord().BusFormat.LowestIndex, 5);
  int32_t counts[2] = {};
  TDigitComp* taps[2] = {};
  for (int i = 0; i < 2; ++i) {
    db.PlacementRecord().P1 = {100, 100 + 10 * i};
    const TPlacementResult placed = db.InsertActiveComponent(kWideMargins);
    ASSERT_EQ(placed.Code, TPlacementCode::Done);
    taps[i] = placed.Made;
    counts[i] = placed.Count;
  }
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(taps[0]->BusFormat.LowestIndex, 5);
  EXPECT_EQ(taps[1]->BusFormat.LowestIndex, 6);
}

TEST_F(Insertion, DefaultValuesOfNewComponents) {
  host.MutableOptions().DefaultClockTableIndex = 42;
  struct TCaseType {
    int kind;
    const char* name;
    int32_t initial;
    int32_t clock;
  } cases[] = {
      {kindClock, "!CLK", 1, 42}, {kindClock, "CLK", 0, 42}, {kindClock, "", 0, 42}, {kindSwitch, "!S", 1, -1},
      {kindHighLevel, "", 1, -1}, {kindLowLevel, "", 0, -1}, {kindAnd2, "", -1, -1},
  };
  int y = 100;
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.name);
    TPlacementResult p = PlaceComponent(db, c.kind, {100, y}, 0, c.name);
    y += 40;
    ASSERT_EQ(p.Code, TPlacementCode::Done);
    EXPECT_EQ(p.Made->InitialValue, c.initial);
    EXPECT_EQ(p.Made->ClockRateIndex, c.clock);
    EXPECT_EQ(p.Made->Name, c.name);
  }
}

TEST_F(Insertion, TemplateSetUp) {
  db.PlacementCounter = 7;
  db.SetupNewBus(kindBus, {16, 8, 3, 5}, "ADDR");
  EXPECT_EQ(db.PlacementCounter, 0);
  EXPECT_EQ(db.PlacementRecord().Kind, kindBus);
  EXPECT_EQ(db.PlacementRecord().Name, "ADDR");
  EXPECT_EQ(db.PlacementRecord().BusFormat, (TBusFormat{16, 8, 3, 5}));
  EXPECT_EQ(db.PlacementRecord().Links.size(), 3u);
  db.ResetNewBusFormat();
  EXPECT_EQ(db.PlacementRecord().BusFormat, (TBusFormat{-1, -1, 3, 5}));
  db.SetupNewObjectWidth(kindBus, 8, 0);
  EXPECT_EQ(db.PlacementRecord().BusFormat, (TBusFormat{8, 0, 0, static_cast<int16_t>(0xFFFD)}));
  EXPECT_EQ(db.PlacementRecord().Name, "");
  db.SetupNewObjectDefault(kindWire);
  EXPECT_EQ(db.PlacementRecord().BusFormat, (TBusFormat{1, 0, 0, -1}));
  db.SetupNewObjectDefault(kindAnd2);
  EXPECT_EQ(db.PlacementRecord().BusFormat, (TBusFormat{-1, -1, 0, -1}));
  EXPECT_EQ(db.PlacementRecord().Links.size(), 4u);
  EXPECT_EQ(db.PlacementRecord().NodeDegree, -1);
  // Deleting with the wrong operation is reported and changes nothing.
  TPlacementResult g = PlaceComponent(db, kindAnd2, {100, 100});
  const std::string before = Dump(db);
  db.DeleteOneSegment(g.Made);
  EXPECT_EQ(host.exceptions.size(), 1u);
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Insertion, ASplitConnectedInAPasteJoinsTheSuperSets) {
  // Split pins: 0 at (200,98), 1 at (204,100), 2 at (204,96).
  TPlacementResult a = DrawBus(db, {180, 98}, {200, 98}, 8, 0, "DATA");
  TPlacementResult b = DrawBus(db, {204, 100}, {224, 100}, 8, 0);
  ASSERT_EQ(a.Code, TPlacementCode::Done);
  ASSERT_EQ(b.Code, TPlacementCode::Done);
  TSegmentSet* setA = a.Made->SegmentSet;
  TSegmentSet* setB = b.Made->SegmentSet;
  db.Netlist().ClearSetMembers();
  auto split = db.NewComponent({kindBusSplit, {200, 100}});
  TInfoPinInserts infos;
  db.ConnectComponentPins(*split, TConnectMode::Paste, infos);
  EXPECT_EQ(split->SegmentSet, setA);
  EXPECT_EQ(setA->SuperSet(), setB->SuperSet());
  EXPECT_EQ(setB->GetBusName(), "DATA");
  EXPECT_EQ(db.DisconnectComponentPins(*split, infos), nullptr);
  db.RebuildNetsAndRenumber();
  ExpectSound();
}

// A split between two buses named alike but for case makes one bus of them
// and one name; undoing the split gives each bus its own name back.
TEST_F(Insertion, UndoingASplitGivesBothBusesTheirNamesBack) {
  // Split pins: 0 at (200,98), 1 at (204,100), 2 at (204,96).
  TPlacementResult a = DrawBus(db, {180, 98}, {200, 98}, 8, 0, "DATA");
  TPlacementResult b = DrawBus(db, {204, 100}, {224, 100}, 8, 0, "Data");
  ASSERT_EQ(a.Code, TPlacementCode::Done);
  ASSERT_EQ(b.Code, TPlacementCode::Done);
  db.ClearSelection();
  const std::string before = Dump(db);
  TPlacementResult split = PlaceComponent(db, kindBusSplit, {200, 100});
  ASSERT_EQ(split.Code, TPlacementCode::Done);
  ASSERT_EQ(a.Made->SegmentSet->SuperSet(), b.Made->SegmentSet->SuperSet());
  EXPECT_EQ(a.Made->Name.empty() + b.Made->Name.empty(), 1);  // one name for the joined bus
  ExpectSound();
  db.Undo();
  EXPECT_EQ(a.Made->Name, "DATA");
  EXPECT_EQ(b.Made->Name, "Data");
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Insertion, RefusalsLeaveTheCircuitUnchanged) {
  Wire({100, 100}, {120, 100});
  TPlacementResult g = PlaceComponent(db, kindAnd2, {200, 200});
  ASSERT_EQ(g.Code, TPlacementCode::Done);
  const std::string before = Dump(db);
  const size_t journal = db.UndoJournal().size();
  TPlacementResult again = PlaceComponent(db, kindAnd2, {201, 200});
  EXPECT_EQ(again.Code, TPlacementCode::ComponentOverlap);
  EXPECT_EQ(again.Made, nullptr);
  EXPECT_EQ(again.Offenders[0], g.Made);
  EXPECT_EQ(Dump(db), before);
  EXPECT_EQ(db.UndoJournal().size(), journal);
}

// A state-machine block whose file cannot be read is refused after its
// pins were already linked to the wire under them: the links, the pieces
// and the nodes all go again.
TEST_F(Insertion, UnreadableStateMachineIsRefusedAfterItsPinsWereLinked) {
  Wire({100, 60}, {100, 160});
  Wire({80, 60}, {100, 60});
  db.RebuildNetsAndRenumber();
  const std::string before = Dump(db);
  const size_t journal = db.UndoJournal().size();

  db.SetupNewObjectDefault(kindFSM);
  db.PendingFSM().Record().Name = "broken";
  db.PendingFSM().Record().Contents = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
  // The left column of inputs lies on the wire from (100,100) down.
  db.PlacementRecord().P1 = AnchorForPin(db, kindFSM, 3, {100, 100});
  const TPlacementResult unreadable = db.InsertActiveComponent(kWideMargins);
  EXPECT_EQ(unreadable.Code, TPlacementCode::FSMUnreadable);
  EXPECT_EQ(unreadable.Made, nullptr);
  EXPECT_EQ(Dump(db), before);
  EXPECT_EQ(db.UndoJournal().size(), journal);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  ExpectSound();

  // The same block with a readable machine splits the wire at every input.
  db.PendingFSM().Record().Contents = std::make_shared<std::vector<uint8_t>>(MachineImage(8, 8));
  EXPECT_EQ(db.InsertActiveComponent(kWideMargins).Code, TPlacementCode::Done);
  EXPECT_EQ(db.CategoryObjects(TIterCategory::WireNodes).size(), 8u);
  ExpectSound();
  db.Undo();
  EXPECT_EQ(Dump(db), before);
}

TEST_F(Insertion, StateMachineBlockHasThePinsOfItsMachine) {
  testing_support::TTempDir dir;
  const std::filesystem::path file = dir.path() / "count.fsm";
  const std::vector<uint8_t> image = MachineImage(3, 2);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  ASSERT_EQ(db.PrepareFSMFile(file.string()), TFSMFileCode::Ready);
  db.SetupNewObjectDefault(kindFSM);
  db.PlaceNewObjectAt({200, 200});
  auto hasPin = [](const TDigitComp& o, size_t slot) { return o.PinCoords[slot].X != kMaxInt; };
  // Clock, reset and three data inputs in slots 1..5; two outputs in 7 and 8.
  const std::vector<size_t> withPins{1, 2, 3, 4, 5, 7, 8};
  for (size_t slot = 0; slot < db.PlacementRecord().PinCoords.size(); ++slot)
    EXPECT_EQ(hasPin(db.PlacementRecord(), slot), std::find(withPins.begin(), withPins.end(), slot) != withPins.end())
        << slot;
  const TPlacementResult placed = db.InsertActiveComponent(kWideMargins);
  ASSERT_EQ(placed.Code, TPlacementCode::Done);
  TDigitComp* made = placed.Made;
  for (size_t slot = 0; slot < made->PinCoords.size(); ++slot)
    EXPECT_EQ(hasPin(*made, slot), std::find(withPins.begin(), withPins.end(), slot) != withPins.end()) << slot;
  EXPECT_EQ(made->Name, "count");
}

TEST_F(Insertion, StateMachineBlockRegistersItsFileAndUndoReleasesIt) {
  const std::vector<uint8_t> image = MachineImage(3, 2);
  db.SetupNewObjectDefault(kindFSM);
  db.PendingFSM().Record().Name = "count";
  db.PendingFSM().Record().Contents = std::make_shared<std::vector<uint8_t>>(image);
  TPlacementResult block = PlaceComponent(db, kindFSM, {100, 100});
  ASSERT_EQ(block.Code, TPlacementCode::Done);
  EXPECT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 1);
  db.Undo();
  EXPECT_EQ(db.ItemCount(), 0);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
}

}  // namespace

namespace {

using namespace zelk;
using namespace dbtest;

// A board whose window fails is refused (code 37) after its pins were
// linked to the wire ends under them: the links go again, the circuit is as
// it was and the journal has no entry.
TEST(BoardInsertion, AWindowFailureAfterThePinsWereLinkedLeavesTheCircuitUnchanged) {
  auxtest::TBoardHost host;
  TCircuitDatabase db(host);
  const TGridPoint at{400, 400};
  // The first pin on each side of the outline, with a wire leaving it outwards.
  const auto probe = db.NewObject(kindVEX8, at);
  const TGridRect body = probe->Bounds;
  const int left = std::min(body.Left, body.Right), right = std::max(body.Left, body.Right);
  const int top = std::min(body.Top, body.Bottom), bottom = std::max(body.Top, body.Bottom);
  struct TWired {
    size_t slot;
    TDigitComp* wire;
    int end;  // the wire's end on the pin
  };
  std::vector<TWired> wired;
  for (TGridPoint step : {TGridPoint{-10, 0}, TGridPoint{10, 0}, TGridPoint{0, -10}, TGridPoint{0, 10}}) {
    for (size_t slot = 0; slot < probe->PinCoords.size(); ++slot) {
      const TGridPoint pin = probe->PinCoords[slot];
      if (pin.X == kMaxInt) continue;
      const bool onSide = (step.X < 0 && pin.X == left) || (step.X > 0 && pin.X == right) ||
                          (step.Y < 0 && pin.Y == top) || (step.Y > 0 && pin.Y == bottom);
      if (!onSide) continue;
      TPlacementResult w = DrawWire(db, {pin.X + step.X, pin.Y + step.Y}, pin);
      ASSERT_EQ(w.Code, TPlacementCode::Done);
      wired.push_back({slot, w.Made, w.Made->P1 == pin ? 1 : 2});
      break;
    }
  }
  ASSERT_EQ(wired.size(), 4u);
  db.RebuildNetsAndRenumber();
  const std::string before = Dump(db);
  const size_t journal = db.UndoJournal().size();

  host.failNextRestore = true;
  TPlacementResult refused = PlaceComponent(db, kindVEX8, at);
  EXPECT_EQ(refused.Code, TPlacementCode::Failed);
  EXPECT_EQ(refused.Made, nullptr);
  EXPECT_EQ(Dump(db), before);
  EXPECT_EQ(db.UndoJournal().size(), journal);
  EXPECT_EQ(UnpairedLinks(db), std::vector<std::string>{});
  EXPECT_TRUE(db.LookupIndexConsistent());
  EXPECT_EQ(host.alive, 0);
  for (const TWired& w : wired) EXPECT_EQ(w.wire->Links[static_cast<size_t>(w.end)], 0) << w.slot;

  // Without the failure the same board takes every one of those wires.
  TPlacementResult board = PlaceComponent(db, kindVEX8, at);
  ASSERT_EQ(board.Code, TPlacementCode::Done);
  for (const TWired& w : wired) {
    EXPECT_EQ(board.Made->Links[w.slot], db.MakePinID(*w.wire, w.end)) << w.slot;
    EXPECT_EQ(w.wire->Links[static_cast<size_t>(w.end)], db.MakePinID(*board.Made, static_cast<int>(w.slot))) << w.slot;
  }
  EXPECT_EQ(host.alive, 1);
  EXPECT_EQ(db.UndoJournal().size(), journal + 1);
  db.Undo();
  EXPECT_EQ(Dump(db), before);
  EXPECT_EQ(host.alive, 0);
}

}  // namespace
