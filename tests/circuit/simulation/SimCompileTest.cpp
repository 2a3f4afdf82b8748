// The compile of a circuit into the kernel: the clock-rate table, kernel
// objects and ports per kind, nodes per net, the observed list, start values,
// standard delays, the start levels and the compile's errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/SimTestKit.h"
#include "tests/common/TestPaths.h"
#include "fsm/StateMachineInterpreter.h"

namespace simtest {
namespace {

// Every row of the table against the rule, computed by python3 with exact
// fractions.
TEST(SimClockTable, EveryRowFollowsTheRule) {
  if (!testing_support::HaveProgram("python3")) GTEST_SKIP() << "python3 not installed";
  testing_support::TTempDir dir;
  const auto script = dir.path() / "rows.py";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // python3 opens the script. The script builds 30 steps for each of 9 decades plus one last row,
  // 271 in all; every 90 rows the caption moves on to the next unit.
  std::ofstream(script) << R"PY(
from fractions import Fraction as F
steps = [F(10 + i, 10) for i in range(21)] + [F(325, 100), F(35, 10), F(375, 100)] + [F(k) for k in range(4, 10)]
rows = [s * 1000 * 10**d for d in range(9) for s in steps] + [F(10**12)]
for i, p in enumerate(rows):
    p = int(p)
    if i == 270:
        print("%d|   1 S  (   1.00 Hz )" % p)
        continue
    v = F(p, 1000 * 1000**(i // 90))
    text = "%.2f" % v if v < 10 else "%.1f" % v if v < 100 else "%4d" % int(v)
    hz = F(10**12, p)
    unit, f = next((u, hz / s) for u, s in (("MHz", 10**6), ("KHz", 10**3), ("Hz ", 1)) if hz / s >= 1)
    print("%d|%s %s (%7.2f %s)" % (p, text, ["nS", "\u00b5S", "mS"][i // 90], float(f), unit))
)PY";
  // Starting at -1 keeps the assert below from passing unless the helper itself stored a 0.
  int status = -1;
  const std::string expected = testing_support::RunCommand("python3 '" + script.string() + "'", &status);
  ASSERT_EQ(status, 0);
  std::ostringstream ours;
  for (int i = 0; i < kClockRateCount; ++i)
    ours << ClockRates[static_cast<size_t>(i)].Period << "|" << ClockRateCaption(i) << "\n";
  // One comparison of the whole text also catches a missing, extra or swapped row, not just a
  // wrong period or caption.
  EXPECT_EQ(ours.str(), expected);
  // The rows other parts name.
  EXPECT_EQ(ClockRates[0].Period, 1000);
  // Row 20 is the last of the 0.1 steps: (10 + 20) / 10 = 3.0, times 1000 ps. The steps 3.25, 3.5
  // and 3.75 follow, so 4.0 is row 24.
  EXPECT_EQ(ClockRates[20].Period, 3000);
  EXPECT_EQ(ClockRates[24].Period, 4000);
  EXPECT_EQ(ClockRates[90].Period, 1000000);
  EXPECT_EQ(ClockRateCaption(0), "1.00 nS (1000.00 MHz)");
  // Row 70 = 2 * 30 + 10 is decade 2, step 2.0: 2.0 * 1000 * 100 = 200000 ps, or 200 nS, and 10^12
  // / 200000 = 5000000 Hz.
  EXPECT_EQ(ClockRateCaption(70), " 200 nS (   5.00 MHz)");
  EXPECT_EQ(ClockRateCaption(269), " 900 mS (   1.11 Hz )");
  EXPECT_EQ(ClockRateCaption(270), "   1 S  (   1.00 Hz )");
  // An index outside the table gives an empty caption.
  EXPECT_EQ(ClockRateCaption(-1), "");
}

// Switch -> NOT -> one-bit display: ports, gate, nodes, the table of output
// ports, the observed list and the standard delays.
TEST(SimCompile, SmallCircuitBecomesPortsGateAndNodes) {
  TBench b;
  TDigitComp* sw = b.Add(kindSwitch, "!Start", 1);
  TDigitComp* inv = b.Add(kindNot);
  TDigitComp* led = b.Add(kindBitDisplay, "Out");
  TDigitComp* text = b.Add(kindTextBox);
  b.Net({{sw, 0}, {inv, 1}});
  // Held by reference because the compile writes the kernel node's index into the net record,
  // which is read back below.
  TNetRecord& out = b.Net({{inv, 0}, {led, 1}});
  b.sim.CompileNetwork();

  TKernelCircuit& k = b.sim.Kernel();
  EXPECT_EQ(k.InPortCount(), 1);
  EXPECT_EQ(k.OutPortCount(), 1);
  EXPECT_EQ(sw->InputPortNumber, 1);
  // Kernel objects are numbered from 1 and 0 means "none", so this has to hold before the index is
  // used for a lookup.
  ASSERT_GT(inv->KernelIndex, 0);
  EXPECT_EQ(k.Component(static_cast<int32_t>(inv->KernelIndex))->Category(), TKernelCategory::Gate);
  ASSERT_GT(out.KernelNodeIndex, 0);
  EXPECT_EQ(k.Component(out.KernelNodeIndex)->Category(), TKernelCategory::Node);
  // The node has one pin for the inverter's output and one for the display's port.
  EXPECT_EQ(k.Component(out.KernelNodeIndex)->GetPinCount(), 2);
  // The table is indexed by kernel index and leads back from a kernel object to its component and
  // the pin it serves.
  const auto& table = b.sim.KernelComponentTable();
  ASSERT_GT(table.size(), static_cast<size_t>(led->KernelIndex));
  EXPECT_EQ(table[static_cast<size_t>(led->KernelIndex)].Component, led);
  EXPECT_EQ(table[static_cast<size_t>(led->KernelIndex)].Pin, 1);
  EXPECT_EQ(table.size() % 512, 0u);

  // Only the switch and the display are observed, in the order they were added; the gate and the
  // text box keep the index -1.
  ASSERT_EQ(b.sim.ObservedList.size(), 2u);
  EXPECT_EQ(b.sim.ObservedList[0]->Component, sw);
  EXPECT_TRUE(b.sim.ObservedList[0]->IsInput);
  EXPECT_TRUE(b.sim.ObservedList[0]->IsClickable);
  EXPECT_EQ(b.sim.ObservedList[0]->ActiveLowPosition, 1);
  EXPECT_EQ(b.sim.ObservedList[1]->Component, led);
  EXPECT_FALSE(b.sim.ObservedList[1]->IsInput);
  EXPECT_EQ(sw->ObservedIndex, 0);
  EXPECT_EQ(led->ObservedIndex, 1);
  EXPECT_EQ(inv->ObservedIndex, -1);
  EXPECT_EQ(text->ObservedIndex, -1);

  auto* gate = dynamic_cast<TLogicGate*>(k.Component(static_cast<int32_t>(inv->KernelIndex)));
  ASSERT_NE(gate, nullptr);
  // Delays are in picoseconds and differ by direction. With the switch high the inverter's output
  // falls, so the network settles at 4000, not 5000.
  EXPECT_EQ(gate->GetDelay(TDelayType::Rise), 5000);
  EXPECT_EQ(gate->GetDelay(TDelayType::Fall), 4000);

  // The switch starts high: the display goes low after the fall delay.
  EXPECT_EQ(b.sim.SettleNetwork(), TStopState::None);
  EXPECT_EQ(led->LogicLevel, tvLow);
  EXPECT_EQ(k.GetNow(), 4000);
}

// The device areas come from the database: the board's two buttons besides.
TEST(SimCompile, ObservedEntriesCarryTheDeviceAreas) {
  TBench b;
  TDigitComp* sw = b.Add(kindSwitch, "S", 0);
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 0);
  // The list can be built without a compile; the areas need only the components and the database.
  b.sim.BuildObservedList();
  for (TDigitComp* c : {sw, board}) {
    const TObservedSignal& e = *b.sim.ObservedList[static_cast<size_t>(c->ObservedIndex)];
    TGridRect area, area2, area3;
    b.db.GetActiveAreas(*c, area, area2, area3);
    EXPECT_EQ(e.Area, area);
    EXPECT_EQ(e.Area2, area2);
    EXPECT_EQ(e.Area3, area3);
    // Without this check, areas left empty on both sides would pass the comparisons above.
    EXPECT_NE(e.Area, TGridRect{});
    // The second area is empty for the switch and set for the board, which has buttons of its own.
    EXPECT_EQ(e.Area2 == TGridRect{}, c == sw);
  }
}

// The position is that of the first exclamation mark, counted from 1, with 0 for none. In the
// fifth name the accented letter takes two bytes in UTF-8, so the mark is the third byte but the
// second character, and 2 is expected.
TEST(SimCompile, ActiveLowPositionCountsCharacters) {
  const std::pair<std::string, int32_t> cases[] = {{"!Reset", 1}, {"A!", 2},         {"AB", 0},
                                                   {"", 0},       {"\xC3\xA9!x", 2}, {"a!b!", 2}};
  for (const auto& [name, position] : cases) {
    SCOPED_TRACE(name);
    TBench b;
    b.Add(kindBitDisplay, name);
    b.sim.CompileNetwork();
    ASSERT_EQ(b.sim.ObservedList.size(), 1u);
    EXPECT_EQ(b.sim.ObservedList[0]->ActiveLowPosition, position) << name;
  }
}

// Which kinds are observed, which are inputs and which are clickable.
TEST(SimCompile, ObservedKindsAndTheirFlags) {
  TBench b;
  for (int kind = 0; kind < kKindCount; ++kind) {
    // Kinds that only form connections are left out; the remaining kinds are each added once, in
    // ascending order.
    if (ConnectionKinds.Contains(kind)) continue;
    b.Add(kind);
  }
  b.sim.BuildObservedList();
  std::vector<int> observed;
  for (const auto& e : b.sim.ObservedList) {
    const int kind = e->Component->Kind;
    observed.push_back(kind);
    EXPECT_EQ(e->IsInput, kind >= 100 && kind <= 108) << kind;
    // Clickable is not the same as input: kinds 109 to 118 are clickable without being inputs,
    // while 100 and 101 are inputs that can't be clicked.
    EXPECT_EQ(e->IsClickable, (kind >= 102 && kind <= 118) || kind == 120 || kind == 187) << kind;
    EXPECT_EQ(e->EdgeCount, 0);
  }
  std::vector<int> expected;
  for (int kind = 100; kind <= 121; ++kind) expected.push_back(kind);
  expected.push_back(187);
  // Comparing the sequences also proves that the list keeps the order in which the components were
  // added.
  EXPECT_EQ(observed, expected);
}

// A net without any device pin still gets a kernel node, so its node index is valid although
// nothing is linked to it.
TEST(SimCompile, NetOfConnectionsOnlyGetsAnEmptyNode) {
  TBench b;
  TDigitComp* wire = b.Add(kindWire);
  TNetRecord& net = b.Net({{wire, 0}});
  b.sim.CompileNetwork();
  ASSERT_GT(net.KernelNodeIndex, 0);
  EXPECT_EQ(b.sim.Kernel().Component(net.KernelNodeIndex)->GetPinCount(), 0);
}

// Bus versions add the member's wire index to the pin; a bus of a counter
// finds its kernel pin by the wire's bus key.
TEST(SimCompile, BusMembersLinkTheirWire) {
  TBench b;
  // Only bit 2 of the start value is set, the same bit as the one wire linked below, so a link to
  // another wire would not show a high level.
  TDigitComp* dip = b.Add(kindDip4Bus, "D", 0b0100);
  TDigitComp* led = b.Add(kindLed4Bus, "L");
  // Wire 2 of the switch's bus pin 0 drives wire 2 of the display's bus pin 1.
  auto& net = b.Net({});
  TBench::AddMember(net, *dip, b.BusMember(*dip, 0, 2));
  TBench::AddMember(net, *led, b.BusMember(*led, 1, 2));
  b.sim.CompileNetwork();
  EXPECT_EQ(b.sim.SettleNetwork(), TStopState::None);
  auto* slots = &dynamic_cast<TSlotRecord&>(*led->AuxData).Slots;
  // Levels: bits 0, 1 and 3 never driven (unknown start), bit 2 high.
  const uint32_t levels = static_cast<uint32_t>((*slots)[4]);
  // The slot packs four levels, one byte each with bit 0 lowest, so wire 2 sits in bits 16 to 23.
  EXPECT_EQ((levels >> 16) & 0xFF, tvHigh);
  // Slot 2 holds the kernel index of the port for wire 2. Its table entry names pin 3, which is
  // bus pin 1 plus wire 2.
  EXPECT_EQ(b.sim.KernelComponentTable()[static_cast<size_t>((*slots)[2])].Pin, 3);
}

TEST(SimCompile, LinkErrors) {
  // Each case builds a circuit in which a switch is a valid member of the net and the second
  // member carries the pin that can't be linked.
  struct TCaseType {
    const char* what;
    std::function<void(TBench&)> build;
  };
  const TCaseType cases[] = {
      {"a 4-led display pin 5",
       [](TBench& b) {
         TDigitComp* sw = b.Add(kindSwitch);
         TDigitComp* led = b.Add(kindLed4);
         auto& net = b.Net({{sw, 0}});
         // The member is put together by hand: the marker bit is stripped from the ID and the pin
         // goes into the low bits. The display's pins are 1 to 4, so 5 is the first one past the
         // end.
         TBench::AddMember(net, *led, TBasicObject::MakeNetMemberID(0, led->ID & ~kObjectMarker) | 5);
       }},
      {"a pin beyond the pin table",
       [](TBench& b) {
         TDigitComp* sw = b.Add(kindSwitch);
         TDigitComp* gate = b.Add(kindAnd2);
         auto& net = b.Net({{sw, 0}});
         TBench::AddMember(net, *gate, (gate->ID & ~kObjectMarker) | 9);
       }},
      {"a placeholder pin (kernel pin 0)",
       [](TBench& b) {
         TDigitComp* sw = b.Add(kindSwitch);
         TDigitComp* gate = b.Add(kindAnd2);
         // Pin 1 is inside the gate's pin table, so the failure comes from its kernel pin being 0
         // and not from the range.
         b.Net({{sw, 0}, {gate, 1}});
       }},
      {"a bus wire with no record",
       [](TBench& b) {
         TDigitComp* sw = b.Add(kindSwitch);
         TDigitComp* counter = b.Add(kindCounter4Bus);
         auto& net = b.Net({{sw, 0}});
         // The member names wire 7 of bus pin 6, a key for which the counter has no wire record.
         TBench::AddMember(net, *counter, b.BusMember(*counter, 6, 7));
       }},
      {"a timer pin 5",
       [](TBench& b) {
         TDigitComp* sw = b.Add(kindSwitch);
         TDigitComp* timer = b.Add(kindTimer);
         auto& net = b.Net({{sw, 0}});
         TBench::AddMember(net, *timer, (timer->ID & ~kObjectMarker) | 5);
       }},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh bench for each case keeps a failed compile from affecting the next one.
    TBench b;
    c.build(b);
    try {
      b.sim.CompileNetwork();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ESimulatorError& e) {
      // The full text is compared, with the method prefix and the CR LF between the two parts.
      EXPECT_EQ(std::string(e.what()), "TOSimulatore.CompileNetwork\r\nSimulation kernel: net link error!") << c.what;
    } catch (const std::exception& e) {
      // Catching other types here records the failure and lets the remaining cases run; otherwise
      // the exception would leave the test body.
      ADD_FAILURE() << c.what << ": the compile error lost its type: " << e.what();
    }
  }
}

// The kernel holds 255 ports of each direction and 1024 objects.
TEST(SimCompile, PortCreationFails) {
  // Variants 0 and 1 ask for one port more than the 255 of a direction. Variant 2 has few ports
  // but uses up all 1024 objects with gates, so the switch added last fails. All three end in the
  // same error.
  for (int variant = 0; variant < 3; ++variant) {
    TBench b;
    if (variant == 0)
      for (int i = 0; i < 256; ++i) b.Add(kindSwitch);
    if (variant == 1)
      for (int i = 0; i < 256; ++i) b.Add(kindTestPoint);
    if (variant == 2) {
      for (int i = 0; i < 1024; ++i) b.Add(kindNot);
      b.Add(kindSwitch);
    }
    try {
      b.sim.CompileNetwork();
      ADD_FAILURE() << "variant " << variant << ": no error";
    } catch (const ESimulatorError& e) {
      EXPECT_EQ(std::string(e.what()), "TOSimulatore.CompileNetwork\r\nSimulation kernel: new port creation failed!")
          << variant;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "variant " << variant << ": the compile error lost its type: " << e.what();
    }
  }
}

// The table's first 512 entries cover the indexes 0 to 511, so the object with identifier 512 is
// the first that forces a second block.
TEST(SimCompile, KernelComponentTableGrowsBy512) {
  TBench b;
  for (int i = 0; i < 511; ++i) b.Add(kindNot);  // identifiers 1..511
  TDigitComp* point = b.Add(kindTestPoint);      // identifier 512
  b.sim.CompileNetwork();
  EXPECT_EQ(point->KernelIndex, 512);
  EXPECT_EQ(b.sim.KernelComponentTable().size(), 1024u);
  EXPECT_EQ(b.sim.KernelComponentTable()[512].Component, point);
}

// Start values as the compile writes them into the components.
TEST(SimCompile, StartValuesPerKind) {
  TBench b;
  // The third argument is the start value and the fourth a row of the clock-rate table. 7 is not a
  // level, so the clock starts unknown.
  TDigitComp* clock = b.Add(kindClock, "C", 7, 70);
  TDigitComp* sw = b.Add(kindSwitch, "S", -2);
  TDigitComp* dip = b.Add(kindDip8, "D", 0xA5);
  // For this display the start value is one level for all four lamps, not a bit pattern as for the
  // dip switch: 1 gives four bytes of 01.
  TDigitComp* led = b.Add(kindLed4, "L", 1);
  TDigitComp* timer = b.Add(kindTimer, "T", 0);
  TDigitComp* adder = b.Add(kindLegacyAdder, "A", 1);
  b.sim.CompileNetwork();
  EXPECT_EQ(clock->LogicLevel, tvUnknown);
  EXPECT_EQ(sw->LogicLevel, tvHighZ);
  const auto& dipSlots = dynamic_cast<TSlotRecord&>(*dip->AuxData).Slots;
  // Each slot packs four levels with the lowest bit in the lowest byte, so 1, 0, 1, 0 reads as 00
  // 01 00 01 from the top.
  EXPECT_EQ(static_cast<uint32_t>(dipSlots[16]), 0x00010001u);  // bits 0..3 of A5h: 1, 0, 1, 0
  EXPECT_EQ(static_cast<uint32_t>(dipSlots[17]), 0x01000100u);  // bits 4..7: 0, 1, 0, 1
  EXPECT_EQ(static_cast<uint32_t>(dynamic_cast<TSlotRecord&>(*led->AuxData).Slots[4]), 0x01010101u);
  auto& timerData = dynamic_cast<TIntTimerData&>(*timer->AuxData);
  // The timer's counter is undefined (-1) after the compile even with start value 0; a reset has
  // to define it.
  EXPECT_EQ(timerData.Counter(), -1);
  EXPECT_EQ(static_cast<uint32_t>(timerData.Slots[5]), 0u);
  // Adders start unknown whatever their value.
  const auto& adderSlots = dynamic_cast<TSlotRecord&>(*adder->AuxData).Slots;
  EXPECT_EQ(static_cast<uint32_t>(adderSlots[9]), 0x02020202u);
  EXPECT_EQ(static_cast<uint32_t>(adderSlots[22]), 0x02020202u);
}

// A dip switch with start value 5 posts its bits one by one: 1, 0, 1, 0.
TEST(SimCompile, DipSwitchPostsItsValueBitByBit) {
  TBench b;
  TDigitComp* dip = b.Add(kindDip4, "D", 5);
  // The display starts at -1, so the levels checked at the end must have come through the nets.
  TDigitComp* led = b.Add(kindLed4, "L", -1);
  // Switch pins count from 0 and display pins from 1, hence the offset.
  for (int bit = 0; bit < 4; ++bit) b.Net({{dip, bit}, {led, bit + 1}});
  b.sim.CompileNetwork();
  // The compile itself queues the start levels, so events are waiting at time 0 before anything
  // runs.
  EXPECT_EQ(b.sim.Kernel().NextEventTime(), 0);
  EXPECT_EQ(b.sim.SettleNetwork(), TStopState::None);
  // Time has not moved: the path from a switch to a display has no delay.
  EXPECT_EQ(b.sim.Kernel().GetNow(), 0);
  EXPECT_EQ(static_cast<uint32_t>(dynamic_cast<TSlotRecord&>(*led->AuxData).Slots[4]), 0x00010001u);
}

// Inputs post their start levels at time 0; an undefined start posts low.
TEST(SimCompile, InputsPostTheirStartLevels) {
  struct TCaseType {
    int kind;
    int32_t initial;
    uint8_t expected;
  };
  // The constant levels ignore their start value. For the switch with -2 the component itself
  // holds high impedance after the compile, yet low is what reaches the net.
  const TCaseType cases[] = {{kindHighLevel, 0, tvHigh}, {kindLowLevel, 1, tvLow}, {kindClock, 1, tvHigh},
                             {kindClock, -1, tvLow},     {kindSwitch, 0, tvLow},   {kindPushButton, 1, tvHigh},
                             {kindSwitch, -2, tvLow}};
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " initial " << c.initial);
    TBench b;
    TDigitComp* in = b.Add(c.kind, "I", c.initial, 70);
    TDigitComp* led = b.Add(kindBitDisplay, "L");
    b.Net({{in, 0}, {led, 1}});
    b.sim.CompileNetwork();
    b.sim.SettleNetwork();
    EXPECT_EQ(led->LogicLevel, c.expected) << c.kind << " " << c.initial;
  }
}

// Every device kind becomes one kernel object of the right class; kinds
// that form nets or hold text get none.
TEST(SimCompile, KernelObjectPerKind) {
  TBench b;
  std::vector<TDigitComp*> all;
  for (int kind = 0; kind < kKindCount; ++kind) {
    // These two kinds are compiled in the device tests, with an interpreter or a board attached.
    if (kind == kindFSM || kind == kindVEX8) continue;
    all.push_back(b.Add(kind));
  }
  b.sim.CompileNetwork();
  for (TDigitComp* c : all) {
    const int kind = c->Kind;
    // 255 marks a kind for which no single category is expected.
    auto expected = static_cast<TKernelCategory>(255);
    if (kind <= 31 || (kind >= 123 && kind <= 153))
      expected = TKernelCategory::Gate;
    else if ((kind >= 32 && kind <= 35) || (kind >= 159 && kind <= 161))
      expected = TKernelCategory::Multiplexer;
    else if ((kind >= 36 && kind <= 39) || (kind >= 162 && kind <= 164))
      expected = TKernelCategory::Demultiplexer;
    else if ((kind >= 40 && kind <= 43) || (kind >= 165 && kind <= 167))
      expected = TKernelCategory::Decoder;
    else if (kind == 44 || kind == 168)
      expected = TKernelCategory::Encoder;
    else if ((kind >= 45 && kind <= 53) || (kind >= 154 && kind <= 158))
      expected = TKernelCategory::FlipFlop;
    else if ((kind >= 54 && kind <= 61) || (kind >= 184 && kind <= 186))
      expected = TKernelCategory::Counter;
    else if ((kind >= 62 && kind <= 93) || (kind >= 169 && kind <= 183))
      expected = TKernelCategory::ShiftReg;
    else if (kind >= 100 && kind <= 104)
      expected = TKernelCategory::InPort;
    else if (kind == 109 || kind == 110)
      expected = TKernelCategory::OutPort;
    if (expected == static_cast<TKernelCategory>(255)) {
      // Observed kinds without a category, 105 to 108 and 111 to 121, are passed over, as are
      // those from 187 on. That leaves 94 to 99 and 122, which must have no kernel object.
      if (!(kind >= 100 && kind <= 121) && kind < 187) {
        EXPECT_EQ(c->KernelIndex, 0) << kind;
      }
      continue;
    }
    // The index must be valid before the lookup on the next line, so this is an assert and ends
    // the test.
    ASSERT_GT(c->KernelIndex, 0) << kind;
    EXPECT_EQ(b.sim.Kernel().Component(static_cast<int32_t>(c->KernelIndex))->Category(), expected) << kind;
  }
}

}  // namespace
}  // namespace simtest
