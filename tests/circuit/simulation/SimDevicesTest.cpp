// The devices the kernel does not model (interrupt timer, old adder,
// state-machine block, microcomputer board), the recording of output changes
// in the timing mode, and the warnings with the message limit.

#include <gtest/gtest.h>

#include "tests/circuit/simulation/SimTestKit.h"
#include "fsm/StateMachineInterpreter.h"

namespace simtest {
namespace {

using TEdges = std::vector<std::pair<int64_t, int>>;
using TValues = std::vector<std::pair<int64_t, int32_t>>;

// Compiles, makes the tracks, gives the switches their edges and runs the
// timing mode to End.
struct TTimingBench : TBench {
  std::vector<std::pair<TDigitComp*, TEdges>> inputs;
  std::vector<TTrackMaskRecord> masks;

  void Edge(TDigitComp* sw, int track, std::initializer_list<std::pair<int64_t, int>> edges) {
    TEdges e(edges);
    for (auto& [t, v] : e) v |= track << 8;
    inputs.push_back({sw, e});
  }
  TStopState Run(int64_t end) {
    sim.CompileNetwork();
    store.CreateTracks(&sim.ObservedList, masks);
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
    for (const auto& [sw, edges] : inputs)
      for (const auto& [t, v] : edges)
        store.Track(sw->ObservedIndex, v >> 8)->AddInputTransition(static_cast<uint8_t>(v & 0xFF), t);
    EXPECT_EQ(sim.StartSimulationTiming(), TStopState::None);
    sim.EndTime = end;
    return sim.ContinueSimulationTiming();
  }
  const TSignalList* Track(const TDigitComp* c, int n = 0) const { return store.Track(c->ObservedIndex, n); }
  void ObserveAll(const TDigitComp* c) { masks.push_back({c->ObservedIndex, ~uint64_t{0}}); }
};

// Recorded edges after the first item.
TEdges Recorded(const TSignalList* track) {
  TEdges e = TrackEdges(track);
  if (!e.empty()) e.erase(e.begin());
  return e;
}

// Interrupt timer of period 4: reset, then counts 1, 2, 3, 0 with !CInt high
// and drives !Int low 3000 ps after the fourth edge; with !CInt low the next
// edge drives it high again.
TEST(SimDevices, InterruptTimerCountsAndDrivesItsOutput) {
  TTimingBench b;
  TDigitComp* res = b.Add(kindSwitch, "R", 0);
  TDigitComp* ck = b.Add(kindSwitch, "K", 0);
  TDigitComp* cint = b.Add(kindSwitch, "I", 1);
  TDigitComp* timer = b.Add(kindTimer, "Timer", 0);
  TDigitComp* led = b.Add(kindBitDisplay, "Int");
  dynamic_cast<TIntTimerData&>(*timer->AuxData).Period() = 4;
  b.Net({{res, 0}, {timer, 1}});
  b.Net({{ck, 0}, {timer, 2}});
  b.Net({{cint, 0}, {timer, 3}});
  b.Net({{timer, 4}, {led, 1}});
  b.Edge(res, 0, {{20000, 1}});
  b.Edge(ck, 0,
         {{10000, 1},
          {15000, 0},
          {30000, 1},
          {35000, 0},
          {50000, 1},
          {55000, 0},
          {70000, 1},
          {75000, 0},
          {90000, 1},
          {95000, 0},
          {110000, 1},
          {115000, 0}});
  b.Edge(cint, 0, {{100000, 0}});
  EXPECT_EQ(b.Run(200000), TStopState::None);
  EXPECT_EQ(Recorded(b.Track(led)), (TEdges{{13000, tvHigh}, {93000, tvLow}, {113000, tvHigh}}));
  const TValues counts = TrackValues(b.Track(timer));
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(TValues(counts.end() - 6, counts.end()),
            (TValues{{10000, 0}, {30000, 1}, {50000, 2}, {70000, 3}, {90000, 0}, {110000, 1}}));
  EXPECT_EQ(dynamic_cast<TIntTimerData&>(*timer->AuxData).Counter(), 1);
}

// Without a reset the counter stays undefined; unknown clocks make it so again.
TEST(SimDevices, InterruptTimerStaysUndefinedUntilReset) {
  TTimingBench b;
  TDigitComp* res = b.Add(kindSwitch, "R", 1);
  TDigitComp* ck = b.Add(kindSwitch, "K", 0);
  TDigitComp* cint = b.Add(kindSwitch, "I", 1);
  TDigitComp* timer = b.Add(kindTimer, "Timer", 0);
  TDigitComp* led = b.Add(kindBitDisplay, "Int");
  auto& data = dynamic_cast<TIntTimerData&>(*timer->AuxData);
  data.Period() = 4;
  b.Net({{res, 0}, {timer, 1}});
  b.Net({{ck, 0}, {timer, 2}});
  b.Net({{cint, 0}, {timer, 3}});
  b.Net({{timer, 4}, {led, 1}});
  b.Edge(ck, 0, {{10000, 1}, {20000, 0}, {30000, 1}, {40000, 0}, {50000, tvUnknown}, {60000, 0}, {70000, 1}});
  b.Edge(res, 0, {{65000, 0}});
  // Rising edges before a reset leave the counter undefined and the output
  // alone; the unknown clock makes the output unknown.
  EXPECT_EQ(b.Run(45000), TStopState::None);
  EXPECT_EQ(data.Counter(), -1);
  EXPECT_EQ(static_cast<uint32_t>(data.Slots[5]) >> 24, tvLow);
  b.sim.EndTime = 55000;
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  EXPECT_EQ(static_cast<uint32_t>(data.Slots[5]) >> 24, tvUnknown);
  // The rising edge with !Res low resets it.
  b.sim.EndTime = 100000;
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  EXPECT_EQ(data.Counter(), 0);
  EXPECT_EQ(Recorded(b.Track(led)), (TEdges{{73000, tvHigh}}));
  EXPECT_EQ(TrackValues(b.Track(timer)), (TValues{{-10000, -1}, {70000, 0}}));
}

// A = 1111, B = 0001, Ci = 0: sums 0000 and the carry 20000 ps after the change.
TEST(SimDevices, LegacyAdderAddsWithItsDelays) {
  TTimingBench b;
  TDigitComp* a = b.Add(kindDip4, "A", 0);
  TDigitComp* bb = b.Add(kindDip4, "B", 0);
  TDigitComp* ci = b.Add(kindSwitch, "Ci", 0);
  TDigitComp* adder = b.Add(kindLegacyAdder, "Add");
  TDigitComp* sums = b.Add(kindLed4, "S");
  TDigitComp* co = b.Add(kindBitDisplay, "Co");
  // Adder pins: 1 Ci, 2..5 A3..A0, 6..9 B3..B0, 10..13 S3..S0, 14 Co.
  for (int bit = 0; bit < 4; ++bit) {
    b.Net({{a, bit}, {adder, 5 - bit}});
    b.Net({{bb, bit}, {adder, 9 - bit}});
    b.Net({{adder, 13 - bit}, {sums, bit + 1}});
  }
  b.Net({{ci, 0}, {adder, 1}});
  b.Net({{adder, 14}, {co, 1}});
  for (int bit = 1; bit <= 4; ++bit) b.Edge(a, bit, {{100000, 1}});
  b.Edge(bb, 1, {{100000, 1}});
  EXPECT_EQ(b.Run(300000), TStopState::None);
  EXPECT_EQ(Recorded(b.Track(co)), (TEdges{{20000, tvLow}, {120000, tvHigh}}));
  EXPECT_EQ(TrackValues(b.Track(sums)).back(), (std::pair<int64_t, int32_t>{8000, 0}));
  // Each sum bit went low once, at 8000 ps, and stayed low.
  for (int bit = 1; bit <= 4; ++bit) EXPECT_EQ(Recorded(b.Track(sums, bit)), (TEdges{{8000, tvLow}})) << bit;
}

// A 2-bit counter with one input (count enable) and one output (state 3).
std::unique_ptr<gant::TStateMachineInterpreter> CounterMachine() {
  auto m = std::make_unique<gant::TStateMachineInterpreter>();
  EXPECT_TRUE(m->SetSizes(2, 1, 1));
  m->ClearRows();
  for (uint16_t s = 0; s < 4; ++s)
    for (uint16_t in = 0; in < 2; ++in) {
      const uint16_t next = static_cast<uint16_t>((s + in) & 3);
      const uint16_t out = s == 3 ? 1 : 0;
      m->Rows().push_back({static_cast<uint16_t>(s | in << 2), static_cast<uint16_t>(next | out << 2)});
    }
  m->SetResetCode(0);
  return m;
}

TEST(SimDevices, StateMachineBlockResetsClocksAndDrivesItsOutputs) {
  TTimingBench b;
  TDigitComp* ck = b.Add(kindSwitch, "Ck", 0);
  TDigitComp* res = b.Add(kindSwitch, "Res", 1);
  TDigitComp* en = b.Add(kindSwitch, "En", 1);
  TDigitComp* fsm = b.Add(kindFSM, "Count", -1);
  TDigitComp* out = b.Add(kindBitDisplay, "Q");
  dynamic_cast<TFSMBlockData&>(*fsm->AuxData).Interpreter = CounterMachine();
  // Block pins: 1 Ck, 2 !Res, 3 input 0, 7 output 0.
  b.Net({{ck, 0}, {fsm, 1}});
  b.Net({{res, 0}, {fsm, 2}});
  b.Net({{en, 0}, {fsm, 3}});
  b.Net({{fsm, 7}, {out, 1}});
  b.Edge(ck, 0,
         {{10000, 1}, {20000, 0}, {40000, 1}, {50000, 0}, {60000, 1}, {70000, 0}, {80000, 1}, {90000, 0}, {100000, 1}});
  b.Edge(res, 0, {{30000, 0}, {35000, 1}});
  b.sim.BuildObservedList();
  b.ObserveAll(fsm);
  EXPECT_EQ(b.Run(150000), TStopState::None);
  // The edge at 10000 comes before any reset: nothing.  Reset at 30000, then
  // states 1, 2, 3 (output high 5000 ps later), 0 (output low).
  EXPECT_EQ(TrackValues(b.Track(fsm, 0)),
            (TValues{{-10000, -1}, {30000, 0}, {40000, 1}, {60000, 2}, {80000, 3}, {100000, 0}}));
  EXPECT_EQ(Recorded(b.Track(out)), (TEdges{{35000, tvLow}, {85000, tvHigh}, {105000, tvLow}}));
  // The block's output track records the same changes.
  EXPECT_EQ(Recorded(b.Track(fsm, 4)), (TEdges{{35000, tvLow}, {85000, tvHigh}, {105000, tvLow}}));
  EXPECT_EQ(dynamic_cast<TFSMBlockData&>(*fsm->AuxData).Interpreter->GetState(), 0);
}

// The animation mode does the same without recording.
TEST(SimDevices, StateMachineBlockInTheAnimation) {
  TBench b;
  TDigitComp* ck = b.Add(kindSwitch, "Ck", 0);
  TDigitComp* res = b.Add(kindSwitch, "Res", 0);
  TDigitComp* en = b.Add(kindSwitch, "En", 1);
  TDigitComp* fsm = b.Add(kindFSM, "Count", -1);
  TDigitComp* out = b.Add(kindBitDisplay, "Q");
  auto& data = dynamic_cast<TFSMBlockData&>(*fsm->AuxData);
  data.Interpreter = CounterMachine();
  b.Net({{ck, 0}, {fsm, 1}});
  b.Net({{res, 0}, {fsm, 2}});
  b.Net({{en, 0}, {fsm, 3}});
  b.Net({{fsm, 7}, {out, 1}});
  b.sim.CompileNetwork();
  EXPECT_EQ(data.Interpreter->GetState(), -1);
  EXPECT_EQ(b.sim.StartInteractive(), TStopState::None);
  EXPECT_EQ(data.Interpreter->GetState(), 0);  // !Res low from the start
  uint8_t pressed = 0;
  // One click per tick of the window's timer.
  auto toggle = [&](TDigitComp* c) {
    b.host.tick += 20;
    b.sim.ToggleInput(b.sim.ObservedList[static_cast<size_t>(c->ObservedIndex)].get(), 0, false, 1, pressed);
  };
  toggle(ck);  // held in reset: no edge
  toggle(ck);
  EXPECT_EQ(data.Interpreter->GetState(), 0);
  toggle(res);
  for (int i = 0; i < 3; ++i) {
    toggle(ck);
    toggle(ck);
  }
  EXPECT_EQ(data.Interpreter->GetState(), 3);
  EXPECT_EQ(out->LogicLevel, tvHigh);
  EXPECT_TRUE(b.store.GroupCount() == 0);
}

// A board's clock comes from its clock track through its own node; its
// outputs go back into the circuit with their delays and are recorded.
TEST(SimDevices, BoardClockOutputsAndRecording) {
  TTimingBench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 0);  // 1 ns clock
  TDigitComp* oa0 = b.Add(kindBitDisplay, "OA0");
  TDigitComp* sync = b.Add(kindBitDisplay, "Sync");
  TDigitComp* ia3 = b.Add(kindSwitch, "IA3", 1);
  TScriptBoard* window = b.AttachScriptBoard(*board);
  window->InstructionEdges = 2;
  window->rowIndex = 7;
  for (int pin = 6; pin <= 12; ++pin) window->outputs[static_cast<size_t>(pin)] = 0;
  window->onEdge = [&](uint8_t level) {
    if (level != 1) return;
    window->outputs[3] = static_cast<uint8_t>(window->rising % 2);  // !Sync toggles per rising edge
    window->outputs[5] = window->rising >= 2 ? 1 : 0;               // OA0 high from the third
  };
  b.Net({{board, 44}, {oa0, 1}});
  b.Net({{board, 6}, {sync, 1}});
  b.Net({{ia3, 0}, {board, 11}});
  b.sim.BuildObservedList();
  b.ObserveAll(board);
  EXPECT_EQ(b.Run(3000), TStopState::None);
  EXPECT_EQ(window->powerUps, 1);
  EXPECT_EQ(window->ClockPeriod, 1000);
  // The start level at time 0, then the edges of the clock track at 500,
  // 1000, ... 3000.
  EXPECT_EQ(window->edges, (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0}));
  EXPECT_TRUE(window->lastQuiet);
  EXPECT_EQ(window->inputs[0][3], 1);
  // Output changes come 3000 (!Sync) and 5000 ps (ports) later: not yet.
  EXPECT_TRUE(Recorded(b.Track(oa0)).empty());
  EXPECT_TRUE(Recorded(b.Track(sync)).empty());
  b.sim.EndTime = 10000;
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  EXPECT_EQ(Recorded(b.Track(oa0)), (TEdges{{5500, tvLow}, {7500, tvHigh}}));
  EXPECT_EQ(
      Recorded(b.Track(sync)),
      (TEdges{
          {3500, tvLow}, {4500, tvHigh}, {5500, tvLow}, {6500, tvHigh}, {7500, tvLow}, {8500, tvHigh}, {9500, tvLow}}));
  // The instruction code at every fetch; the port value 5000 ps after its change.
  EXPECT_EQ(TrackValues(b.Track(board, 1)),
            (TValues{{-10000, -1}, {500, 7}, {2500, 7}, {4500, 7}, {6500, 7}, {8500, 7}}));
  EXPECT_EQ(TrackValues(b.Track(board, 16)).back(), (std::pair<int64_t, int32_t>{7500, 1}));
}

// Board messages: a fault stops the run; the pause counter aborts quietly; a
// breakpoint reports and aborts while the run goes on; the rest are dropped.
TEST(SimDevices, BoardMessagesStopTheRun) {
  struct TCaseType {
    TBoardMessage kind;
    TStopState stop;
    size_t reported;
    int64_t stoppedAt;
  };
  const TCaseType cases[] = {{TBoardMessage::Other, TStopState::None, 0, 10000},
                             {TBoardMessage::Breakpoint, TStopState::None, 1, 1500},
                             {TBoardMessage::PauseExpired, TStopState::None, 0, 1500},
                             {TBoardMessage::Fault, TStopState::BoardMessage, 1, 1500}};
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind));
    TTimingBench b;
    TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 0);
    TScriptBoard* window = b.AttachScriptBoard(*board);
    window->onEdge = [&, kind = c.kind](uint8_t) {
      if (window->edges.size() == 4) window->OnMessage(*window, kind, board->ID, " CPU ", "Halt");
    };
    EXPECT_EQ(b.Run(10000), c.stop) << int(c.kind);
    ASSERT_EQ(b.messages.Entries.size(), c.reported) << int(c.kind);
    if (c.reported) {
      EXPECT_EQ(b.messages.Entries[0].Text, "Warning: Halt  (  CPU  )");
      EXPECT_EQ(b.messages.Entries[0].ObjectID, board->ID);
      EXPECT_EQ(b.messages.Entries[0].KernelId, -1);
      EXPECT_EQ(b.messages.Entries[0].Time, 1500);
    }
    EXPECT_EQ(b.sim.StartTime, c.stoppedAt) << int(c.kind);
  }
}

// Kernel warnings at time 0 are dropped; later ones are reported until the
// handler's limit, which stops the run and deafens the simulator.
TEST(SimDevices, WarningsUpToTheMessageLimit) {
  TTimingBench b;
  b.messages.Limit = 50;
  TDigitComp* clock = b.Add(kindClock, "C", 0, 0);  // 1 ns
  TDigitComp* low = b.Add(kindLowLevel, "L");
  TDigitComp* probe = b.Add(kindBitDisplay, "P");
  TDigitComp* led = b.Add(kindBitDisplay, "Q");
  TDigitComp* buf = b.Add(kindBuffer);
  // Two drivers on one net: every high of the clock fights the low level.
  b.Net({{clock, 0}, {low, 0}, {probe, 1}, {buf, 1}});
  b.Net({{buf, 0}, {led, 1}});
  EXPECT_EQ(b.Run(1000000), TStopState::Abort);
  ASSERT_EQ(b.messages.Entries.size(), 50u);
  for (const auto& m : b.messages.Entries) {
    EXPECT_GT(m.Time, 0);
    EXPECT_EQ(m.ObjectID, 0);
    EXPECT_GT(m.KernelId, 0);
    EXPECT_EQ(m.Text.rfind("Warning: ", 0), 0u);
  }
  EXPECT_EQ(b.sim.GetStopState(), TStopState::Abort);
  EXPECT_LT(b.sim.StartTime, 1000000);
  // Deaf from the abort on: nothing more is recorded.
  const TEdges before = TrackEdges(b.Track(led));
  b.sim.OutSignalChanged(static_cast<int32_t>(led->KernelIndex), {b.sim.StartTime + 1, 0, 0, 0}, {});
  EXPECT_EQ(TrackEdges(b.Track(led)), before);
}

// A switch and a low level drive one net: the kernel warns at every change
// of that net, time 0 included, but only the later warnings are reported.
TEST(SimDevices, NoKernelWarningAtTimeZero) {
  struct TCaseType {
    const char* name;
    int32_t start;  // the switch's level from time 0
    TEdges edges;
    std::vector<int64_t> reported;
  };
  const TCaseType cases[] = {{"high, only at time 0", 1, {}, {}},
                             {"low, only at time 0", 0, {}, {}},
                             {"at time 0 and after", 1, {{5000, 0}, {8000, 1}}, {5000, 8000}}};
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.name);
    TTimingBench b;
    TDigitComp* sw = b.Add(kindSwitch, "S", c.start);
    TDigitComp* low = b.Add(kindLowLevel, "L");
    TDigitComp* probe = b.Add(kindBitDisplay, "P");
    b.Net({{sw, 0}, {low, 0}, {probe, 1}});
    b.inputs.push_back({sw, c.edges});
    // Every warning the kernel raises, before the simulator sees it.
    std::vector<int64_t> raised;
    auto forward = b.sim.Kernel().OnWarning;
    ASSERT_TRUE(forward);
    b.sim.Kernel().OnWarning = [&](TKernelCircuit& kernel, TRunningError error, int32_t sender) {
      raised.push_back(kernel.GetNow());
      forward(kernel, error, sender);
    };
    EXPECT_EQ(b.Run(20000), TStopState::None) << c.name;
    std::vector<int64_t> expectedRaised{0};
    expectedRaised.insert(expectedRaised.end(), c.reported.begin(), c.reported.end());
    EXPECT_EQ(raised, expectedRaised) << c.name;
    std::vector<int64_t> reported;
    for (const auto& m : b.messages.Entries) {
      reported.push_back(m.Time);
      EXPECT_EQ(m.Text.rfind("Warning: ", 0), 0u) << c.name;
    }
    EXPECT_EQ(reported, c.reported) << c.name;
  }
}

}  // namespace
}  // namespace simtest
