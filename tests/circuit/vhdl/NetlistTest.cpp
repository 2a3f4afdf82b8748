// The netlist a circuit becomes: port names, items, slot lists filled from
// the nets (bus lines and state-machine pins included), not-connected
// names, and the refusal of kinds the export cannot convert.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "circuit/vhdl/VHDLNetlist.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;

TEST(VhdlNetlist, PortNames) {
  struct TCase {
    int Kind;
    const char* Name;
    TIoSide Side;
    const char* Expected;
  };
  constexpr TIoSide In = TIoSide::Inputs, Out = TIoSide::Outputs;
  const std::vector<TCase> cases = {
      {kindSwitch, "!CLEAR", In, "inCLEAR"},
      {kindBitDisplay, "N", Out, "ooN"},
      {kindVEX8, "CPU 1", In, "CPU_1"},
      {kindSwitch, "  A  ", In, "iA"},
      {kindSwitch, "a+-b", In, "ia_b"},
      {kindSwitch, "x.", In, "ixu"},
      {kindSwitch, "__y__", In, "i_yu"},
      {kindSwitch, "F", In, "iiF"},
      {kindSwitch, "G", In, "iG"},
      {kindSwitch, "n", In, "iin"},
      {kindSwitch, "S", In, "iiS"},
      {kindSwitch, "mpure", In, "iimpure"},
      {kindLed4, "ut", Out, "oout"},
      {kindLed4, "THERS", Out, "ooTHERS"},
      {kindLed4, "PEN", Out, "ooPEN"},
      {kindLed4, "R", Out, "ooR"},
      {kindLed4, "n", Out, "oon"},
      {kindLed4, "f", Out, "oof"},
      {kindLed4, "g", Out, "og"},
      {kindSwitch, "caf\xC3\xA9", In, "icafu"},
      {kindSwitch, "\xC3\xA9t\xC3\xA9", In, "i_tu"},
  };
  TCircuitBuilder c;
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TDigitComp* o = c.Add(t.Kind, t.Name);
    EXPECT_EQ(MakeVHDLPortName(*o, t.Side), t.Expected) << t.Name;
  }
  // Unnamed: "ID" and the serial in four digits.
  for (int i = 0; i < 5; ++i) c.Add(kindWire);
  TDigitComp* unnamed = c.Add(kindSwitch);
  ASSERT_EQ(TBasicObject::GetIDNumber(unnamed->ID), static_cast<int>(cases.size()) + 6);
  EXPECT_EQ(MakeVHDLPortName(*unnamed, In), "iID" + std::to_string(cases.size() + 6).insert(0, 2, '0'));
}

TEST(VhdlNetlist, ItemsGetUniquePortNamesAndTheirDeviceShape) {
  TCircuitBuilder c;
  c.Add(kindSwitch, "A");
  c.Add(kindDip8Bus, "a");
  c.Add(kindSwitch, "A");
  c.Add(kindClock);
  c.Add(kindHex2, "A");
  c.Add(kindLed4Bus, "D");
  c.Add(kindLegacyHexDisplay, "A");
  c.Add(kindBitDisplay, "R2_gate");  // oR2_gate would hide the entity OR2_gate
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
  struct TItem {
    std::string Name, Port;
    int32_t Width, Whole;
  };
  std::vector<TItem> inputs, outputs;
  for (const auto& i : net.Inputs) inputs.push_back({i->Name, i->PortName, i->Width, i->Whole});
  for (const auto& i : net.Outputs) outputs.push_back({i->Name, i->PortName, i->Width, i->Whole});
  ASSERT_EQ(inputs.size(), 4u);
  ASSERT_EQ(outputs.size(), 4u);
  auto same = [](const TItem& item, const TItem& expected) {
    return item.Name == expected.Name && item.Port == expected.Port && item.Width == expected.Width &&
           item.Whole == expected.Whole;
  };
  const std::vector<TItem> in = {{"A", "iA", 1, 0}, {"a", "ia_0", 8, 0}, {"A", "iA_1", 1, 0}, {"Id4", "iID0004", 1, 0}};
  const std::vector<TItem> out = {
      {"A", "oA", 8, -1}, {"D", "oD", 4, 0}, {"A", "oA_0", 4, -1}, {"R2_gate", "oR2_gate_0", 1, 0}};
  for (size_t i = 0; i < in.size(); ++i) EXPECT_TRUE(same(inputs[i], in[i])) << inputs[i].Port;
  for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(same(outputs[i], out[i])) << outputs[i].Port;
  EXPECT_FALSE(net.Inputs[0]->PinItems.has_value());
}

TEST(VhdlNetlist, BoardModeCopiesThePinItems) {
  TCircuitBuilder c;
  TDigitComp* sw = c.Add(kindSwitch, "A");
  sw->PinAssignments = {{4, 0, 1, 1, 3, 0}};
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Copy, net);
  ASSERT_TRUE(net.Inputs[0]->PinItems.has_value());
  EXPECT_EQ(*net.Inputs[0]->PinItems, (TBoardPinList{{4, 0, true, TDeviceGroup::SlideSwitch, 3, 0}}));
}

TEST(VhdlNetlist, SlotListsMarkersAndUsedKinds) {
  TCircuitBuilder c;
  TDigitComp* high = c.Add(kindHighLevel);
  TDigitComp* low = c.Add(kindLowLevel);
  c.Add(kindWire);
  c.Add(kindTestPoint);
  c.Add(kindTextBox);
  TDigitComp* gate = c.Add(kindAnd2 + 2);  // AND4
  TDigitComp* dip = c.Add(kindDip4);
  TDigitComp* led = c.Add(kindLed8);
  c.Add(kindCounter4);
  c.Add(kindCounter4Bus);
  c.Add(kindAnd2 + 2);
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
  ASSERT_EQ(net.SlotLists.size(), 8u);
  auto list = [&](const TDigitComp* o) { return *net.SlotLists.at(static_cast<size_t>(o->ExportIndexes[0])); };
  EXPECT_EQ(list(high), (TSlotList{kSlotHigh, -1}));
  EXPECT_EQ(list(low), (TSlotList{kSlotLow, -1}));
  EXPECT_EQ(list(gate), (TSlotList{kSlotInstance, -1, -1, -1, -1, -1}));
  EXPECT_EQ(list(dip).size(), 5u);
  EXPECT_EQ(list(dip)[0], kSlotInput);
  EXPECT_EQ(list(led).size(), 9u);
  EXPECT_EQ(list(led)[0], kSlotOutput);
  EXPECT_EQ(dip->ExportIndexes[2], 0);
  EXPECT_EQ(gate->ExportIndexes[2], -1);
  EXPECT_EQ(net.UsedKindCount, 3);
  EXPECT_EQ(net.HighestUsedKind, kindCounter4Bus);
  EXPECT_TRUE(net.Types[kindCounter4].Used && net.Types[kindCounter4Bus].Used && net.Types[kindAnd2 + 2].Used);
  EXPECT_TRUE(net.HasLogic);
  EXPECT_FALSE(net.HasMicro);
}

TEST(VhdlNetlist, OnlyConnectionObjectsGiveEmptyListsAndTheNetNames) {
  TCircuitBuilder c;
  TDigitComp* w = c.Add(kindWire);
  TDigitComp* n = c.Add(kindWireNode);
  TDigitComp* t = c.Add(kindTestPoint);
  c.Add(kindTextBox);
  c.Join({{w, 1}, {n, 1}, {t, 1}});
  for (int i = 0; i < 40; ++i) c.Join({});
  c.Db.Netlist().Nets().back()->Number = 1234;
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
  AssignVHDLSignals(c.Db, net);
  EXPECT_TRUE(net.Inputs.empty() && net.Outputs.empty() && net.SlotLists.empty());
  EXPECT_FALSE(net.HasLogic);
  ASSERT_EQ(net.Signals.size(), 41u);
  EXPECT_EQ(net.NetSignalCount, 41);
  EXPECT_EQ(net.Signals[0], "S001");
  EXPECT_EQ(net.Signals[39], "S040");
  EXPECT_EQ(net.Signals[40], "S1234");
}

TEST(VhdlNetlist, BusLinesFillTheSlotsOfTheirBits) {
  TCircuitBuilder c;
  TDigitComp* dip = c.Add(kindDip4Bus, "D");
  TDigitComp* led = c.Add(kindLed4Bus, "L");
  TDigitComp* counter = c.Add(kindCounter4Bus);
  const int ledBus = 1;  // slot 0 is empty, the bus pin starts at slot 1
  // Line b of the switches drives line 3 - b of the display and of the counter's data bus.
  const int dataBus = SlotOfPosition(kindCounter4Bus, 6);  // P3 heads the data bus
  for (int b = 0; b < 4; ++b) c.Join({{dip, 0, b}, {led, ledBus, 3 - b}, {counter, dataBus, 3 - b}});
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
  AssignVHDLSignals(c.Db, net);
  auto list = [&](const TDigitComp* o) { return *net.SlotLists.at(static_cast<size_t>(o->ExportIndexes[0])); };
  EXPECT_EQ(list(dip), (TSlotList{kSlotInput, 0, 1, 2, 3}));
  EXPECT_EQ(list(led), (TSlotList{kSlotOutput, 3, 2, 1, 0}));
  // P3..P0 are positions 6..9: P(3-b) carries net b.
  const TSlotList cnt = list(counter);
  EXPECT_EQ((std::vector<int32_t>(cnt.begin() + 6, cnt.begin() + 10)), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(net.Signals.size(), 4u + 5 + 5);  // the counter's controls and outputs stay open
}

TEST(VhdlNetlist, StateMachinePinsMapToItsPorts) {
  TCircuitBuilder c;
  TDigitComp* fsm = c.Add(kindFSM);
  fsm->AuxData = std::make_unique<TFakeFSMData>("traffic", 2, 3);
  TDigitComp* bare = c.Add(kindFSM);  // no machine: skipped
  for (int pin = 1; pin <= 18; ++pin) c.Join({{fsm, pin}});
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
  ASSERT_EQ(net.StateMachines.size(), 1u);
  EXPECT_EQ(net.StateMachines[0].Name, "traffic");
  EXPECT_EQ(net.StateMachines[0].Pins, (TFSMPinArray{0, 1, 2, 3, 4, 0, 0, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bare->ExportIndexes[0], -1);
  AssignVHDLSignals(c.Db, net);
  // Ports: Ck, Reset, two inputs, three outputs; nets are numbered from pin 1.
  EXPECT_EQ(*net.SlotLists[0], (TSlotList{kSlotInstance, 0, 1, 2, 3, 6, 7, 8}));
  EXPECT_EQ(net.Signals.size(), 18u);
}

TEST(VhdlNetlist, OpenPinsGetNotConnectedNamesAfterTheNets) {
  TCircuitBuilder c;
  TDigitComp* sw = c.Add(kindSwitch, "A");
  TDigitComp* gate = c.Add(kindNot);
  TDigitComp* timer = c.Add(kindTimer);
  TDigitComp* board = c.Add(kindVEX8, "CPU");
  c.Join({{sw, 0}, {gate, SlotOfPosition(kindNot, 1)}});
  c.Join({{timer, SlotOfPosition(kindTimer, 1)}});
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
  AssignVHDLSignals(c.Db, net);
  ASSERT_GE(net.Signals.size(), 3u);
  EXPECT_EQ(net.NetSignalCount, 2);
  EXPECT_EQ(net.Signals[2], "nc2p2");  // the NOT gate's output
  auto list = [&](const TDigitComp* o) { return *net.SlotLists.at(static_cast<size_t>(o->ExportIndexes[0])); };
  EXPECT_EQ(list(timer), (TSlotList{kSlotInstance, 1, -1, -1, -1, -1}));
  const TSlotList b = list(board);
  EXPECT_EQ(b[1], -1);
  EXPECT_EQ(b[80], -1);
  EXPECT_EQ(b[91], -1);
  EXPECT_EQ(net.Signals[3], "nc4p2");
  EXPECT_EQ(net.Signals.back(), "nc4p79");
  EXPECT_EQ(net.Signals.size(), 3u + 78);
  EXPECT_EQ(net.DebugSignals, (std::vector<std::string>{"DR_CPU", "SS_CPU", "S0_CPU", "S1_CPU", "S2_CPU", "S3_CPU",
                                                        "S4_CPU", "Ni_CPU", "R0_CPU", "R1_CPU", "R2_CPU", "R3_CPU"}));
  EXPECT_TRUE(net.HasMicro);
  ASSERT_EQ(net.Boards.size(), 1u);
  EXPECT_EQ(net.Boards[0].FileName, "CPU.vhd");

  // A second run (a board host converting again) names nothing new and
  // refills the debug list.
  AssignVHDLSignals(c.Db, net);
  EXPECT_EQ(net.Signals.size(), 3u + 78);
  EXPECT_EQ(net.DebugSignals.size(), 12u);
}

TEST(VhdlNetlist, InstanceMappingWrapsAndFillsTheTimersOpenPorts) {
  TCircuitBuilder c;
  c.Add(kindCounter4);
  TDigitComp* timer = c.Add(kindTimer);
  static_cast<TSlotRecord&>(*timer->AuxData).Slots[7] = 250;
  // A timer starts with its inputs unknown, as the editor makes it.
  timer->InitialValue = -1;
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
  AssignVHDLSignals(c.Db, net);
  net.Types[kindCounter4].EntityName = "Counter4";
  std::vector<std::string> lines;
  WriteVHDLArchitectureBody(c.Db, net, nullptr, lines);
  // The counter's open inputs are driven at the levels the simulator reads
  // them as (Ck no edge, nCL and nLD inactive, EN holding, UD and the data
  // unknown); its open outputs only named.
  std::vector<std::string> expected = {"  " + std::string(82, '-') + "> Constants:"};
  const char* const levels[] = {"'0'", "'1'", "'1'", "'0'", "'X'", "'X'", "'X'", "'X'", "'X'"};
  for (int p = 1; p <= 9; ++p) expected.push_back("  nc1p" + std::to_string(p) + " <= " + levels[p - 1] + ";");
  expected.push_back("");
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  " + std::string(82, '-') + "> Component Mapping:",
                       "  C001: Counter4 PORT MAP ( nc1p1, nc1p2, nc1p3, nc1p4, nc1p5, ",
                       "                            nc1p6, nc1p7, nc1p8, nc1p9, nc1p10, ",
                       "                            nc1p11, nc1p12, nc1p13, nc1p14 );",
                       "  C002: T??? PORT MAP ( 'X', 'X', 'X', open, To_Unsigned( 249, 32 ) );",
                       "",
                   }));
}

// The simulator keeps an open input of the timer, of a state-machine block
// and of a display at the component's start level, and reads every open
// input of a board as unknown; the export drives them so.
TEST(VhdlNetlist, OpenInputsOutsideTheKernelTakeTheStartLevel) {
  struct TCase {
    int32_t InitialValue;
    const char* Level;
  };
  for (const TCase& k : {TCase{-1, "'X'"}, TCase{0, "'0'"}, TCase{1, "'1'"}, TCase{-2, "'Z'"}}) {
    SCOPED_TRACE(k.Level);
    TCircuitBuilder c;
    TDigitComp* timer = c.Add(kindTimer, "T");
    timer->InitialValue = k.InitialValue;
    TDigitComp* display = c.Add(kindBitDisplay, "Y");
    display->InitialValue = k.InitialValue;
    TVHDLNetlist net;
    PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
    AssignVHDLSignals(c.Db, net);
    EXPECT_EQ(OpenTimerActual(*timer, 1), k.Level) << k.InitialValue;
    EXPECT_EQ(OpenTimerActual(*timer, 3), k.Level) << k.InitialValue;
    EXPECT_EQ(OpenTimerActual(*timer, 4), "open");
    std::vector<std::string> lines;
    WriteVHDLArchitectureBody(c.Db, net, nullptr, lines);
    const std::string shown = "  nc2p1 <= " + std::string(k.Level) + ";";
    EXPECT_NE(std::find(lines.begin(), lines.end(), shown), lines.end()) << k.InitialValue;
  }
}

// The levels the "Constants:" group gives the open inputs of one component
// of Kind left alone, in port order.
std::vector<std::string> OpenInputLevels(int kind) {
  TCircuitBuilder c;
  c.Add(kind);
  TVHDLNetlist net;
  PrepareVHDLNetlist(c.Db, TPinItems::Skip, net);
  AssignVHDLSignals(c.Db, net);
  std::vector<std::string> lines, levels;
  WriteVHDLArchitectureBody(c.Db, net, nullptr, lines);
  for (const std::string& line : lines) {
    const size_t at = line.find(" <= ");
    if (line.rfind("  nc", 0) == 0 && at != std::string::npos) levels.push_back(line.substr(at + 4));
  }
  return levels;
}

// A bus version reads its open lines as the plain version reads its pins
// (the export finds their kernel pins through the line records).
TEST(VhdlNetlist, BusVersionsDriveOpenInputsAsThePlainVersions) {
  for (int plain = kindCounter4; plain < kindCounter4Bus; ++plain)
    for (int family = 0; family < 5; ++family) {
      const int kind = plain + 8 * family;
      const std::vector<std::string> levels = OpenInputLevels(kind);
      EXPECT_FALSE(levels.empty()) << kind;
      EXPECT_EQ(OpenInputLevels(kind + 4), levels) << kind;
    }
  // The universal register: clock, clear, the modes, the shift inputs, then data.
  const std::vector<std::string> universal = OpenInputLevels(kindUniversal4);
  EXPECT_EQ(std::vector<std::string>(universal.begin(), universal.begin() + 7),
            (std::vector<std::string>{"'0';", "'1';", "'X';", "'X';", "'X';", "'X';", "'X';"}));
}

TEST(VhdlNetlist, UnsupportedKindsAreListedOnce) {
  TCircuitBuilder c;
  c.Add(kindAnd2);
  std::vector<std::string> list;
  EXPECT_FALSE(GetUnsupportedVHDLComponents(c.Db, list));
  EXPECT_TRUE(list.empty());
  c.Add(kindLegacyAdder);
  c.Add(kindLegacyHexDisplay);
  c.Add(kindLegacyAdder);
  EXPECT_TRUE(GetUnsupportedVHDLComponents(c.Db, list));
  EXPECT_EQ(list, std::vector<std::string>{"   \"Adder, 4 bits [obsolete library]\""});
  EXPECT_EQ(UnsupportedVHDLMessage(list),
            "Sorry, VHDL Conversion Not Supported for the following components:\r\n"
            "   \"Adder, 4 bits [obsolete library]\"\r\n" +
                std::string(70, '-') + "\r\nPlease check the web site for a new updated version of Molvo!");
}

}  // namespace
