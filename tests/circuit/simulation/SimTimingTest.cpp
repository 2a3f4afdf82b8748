// The timing run: input events before kernel events of the same time, the
// target and step limit, progress and pulses while yielding, stop requests,
// the edit lock, the end-cursor bookkeeping and errors inside the run.

#include <gtest/gtest.h>

#include "tests/circuit/simulation/SimProbeTestKit.h"
#include "tests/circuit/simulation/SimTestKit.h"

namespace simtest {
namespace {

using TEdges = std::vector<std::pair<int64_t, int>>;

struct TRunBench : TBench {
  void Prepare() {
    sim.CompileNetwork();
    CreateTracks();
  }
  void Edge(TDigitComp* c, int track, std::initializer_list<std::pair<int64_t, int>> edges) {
    for (const auto& [t, v] : edges)
      store.Track(c->ObservedIndex, track)->AddInputTransition(static_cast<uint8_t>(v), t);
  }
  TStopState Run(int64_t end) {
    if (sim.StartSimulationTiming() != TStopState::None) return sim.GetStopState();
    sim.EndTime = end;
    return sim.ContinueSimulationTiming();
  }
  TEdges Recorded(const TDigitComp* c, int track = 0) {
    TEdges e = TrackEdges(store.Track(c->ObservedIndex, track));
    if (!e.empty()) e.erase(e.begin());
    return e;
  }
};

// B rises at 5000 ps as an input event while NOT(A) falls at 5000 ps as a
// kernel event; the XOR of the two sees both in one step and stays high.
// Stepping the kernel event alone first would give a 1000 ps low pulse
// (fall delay 4000, rise delay 5000).
TEST(SimTiming, InputEventsGoInBeforeKernelEventsOfTheirTime) {
  TRunBench b;
  TDigitComp* a = b.Add(kindSwitch, "A", 0);
  TDigitComp* bsw = b.Add(kindSwitch, "B", 0);
  TDigitComp* inv = b.Add(kindNot);
  TDigitComp* x = b.Add(26);  // EXOR, 2 inputs
  TDigitComp* led = b.Add(kindBitDisplay, "Q");
  b.Net({{a, 0}, {inv, 1}});
  b.Net({{inv, 0}, {x, 2}});
  b.Net({{bsw, 0}, {x, 3}});
  b.Net({{x, 0}, {led, 1}});
  b.Prepare();
  b.Edge(a, 0, {{1000 + 20000, 1}});
  b.Edge(bsw, 0, {{5000 + 20000, 1}});
  EXPECT_EQ(b.Run(100000), TStopState::None);
  EXPECT_EQ(b.Recorded(led), (TEdges{{10000, tvHigh}}));
}

// An undefined level of an input sequence goes into the circuit as unknown.
TEST(SimTiming, UndefinedInputLevelsArePostedAsUnknown) {
  TRunBench b;
  TDigitComp* sw = b.Add(kindSwitch, "S", 0);
  TDigitComp* dip = b.Add(kindDip4, "D", 0);
  TDigitComp* led = b.Add(kindBitDisplay, "Q");
  TDigitComp* bits = b.Add(kindLed4, "L");
  TDigitComp* buf = b.Add(kindBuffer);
  b.Net({{sw, 0}, {buf, 1}});
  b.Net({{buf, 0}, {led, 1}});
  for (int bit = 0; bit < 4; ++bit) b.Net({{dip, bit}, {bits, bit + 1}});
  b.Prepare();
  b.Edge(sw, 0, {{10000, tvHigh}, {20000, tvUnknown}, {30000, tvHighZ}, {40000, tvLow}});
  b.Edge(dip, 4, {{10000, tvUnknown}});  // bit 3
  EXPECT_EQ(b.Run(100000), TStopState::None);
  EXPECT_EQ(b.Recorded(led), (TEdges{{4000, tvLow}, {15000, tvHigh}, {24000, tvUnknown}, {44000, tvLow}}));
  EXPECT_EQ(b.Recorded(bits, 4), (TEdges{{0, tvLow}, {10000, tvUnknown}}));
  EXPECT_EQ(TrackValues(b.store.Track(bits->ObservedIndex, 0)).back(), (std::pair<int64_t, int32_t>{10000, -1}));
  EXPECT_EQ(sw->LogicLevel, tvLow);
}

// The target is inclusive; the run continues from where it ended.
TEST(SimTiming, TargetStepLimitAndEndCursor) {
  TRunBench b;
  TDigitComp* sw = b.Add(kindSwitch, "S", 0);
  TDigitComp* led = b.Add(kindBitDisplay, "Q");
  b.Net({{sw, 0}, {led, 1}});
  b.Prepare();
  b.Edge(sw, 0, {{50000, 1}, {50001, 0}, {80000, 1}});
  std::vector<std::tuple<bool, int64_t, int64_t>> ends;
  TSimulator::TTimingListeners listeners;
  listeners.OnEndTime = [&](TSimulator&, bool reached, int64_t& end, int64_t start) {
    ends.emplace_back(reached, end, start);
    if (reached) end = start + 1000;
  };
  int64_t marker = 777;
  listeners.OnRunEnd = [&](TSimulator&, int64_t& m, int64_t) { m = marker; };
  b.sim.SetTimingListeners(listeners);
  EXPECT_EQ(b.Run(50000), TStopState::None);
  EXPECT_EQ(b.Recorded(led), (TEdges{{0, tvLow}, {50000, tvHigh}}));  // 50001 is beyond the target
  EXPECT_EQ(b.sim.StartTime, 50000);
  EXPECT_EQ(b.sim.PrevStartTime, 0);
  EXPECT_EQ(b.sim.EndTime, 51000);
  EXPECT_EQ(b.sim.MarkerTime, 777);
  // A step limit below the end cursor: reached is false and the end stays.
  b.sim.EndTime = 90000;
  b.sim.StepLimit = 60000;
  marker = -1;
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  EXPECT_EQ(b.sim.StartTime, 60000);
  EXPECT_EQ(b.sim.StepLimit, 0);
  EXPECT_EQ(b.sim.EndTime, 90000);
  EXPECT_EQ(b.sim.MarkerTime, 777);
  // A limit beyond it: reached.
  b.sim.StepLimit = 95000;
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  EXPECT_EQ(b.sim.StartTime, 95000);
  EXPECT_EQ(ends, (std::vector<std::tuple<bool, int64_t, int64_t>>{
                      {true, 50000, 50000}, {false, 90000, 60000}, {true, 90000, 95000}}));
  EXPECT_EQ(b.Recorded(led), (TEdges{{0, tvLow}, {50000, tvHigh}, {50001, tvLow}, {80000, tvHigh}}));
  // An end cursor at the start with nothing due: no step, nothing moves;
  // without a handler the end cursor follows the start.
  listeners.OnEndTime = nullptr;
  b.sim.SetTimingListeners(listeners);
  b.sim.EndTime = b.sim.StartTime;
  const int64_t now = b.sim.Kernel().GetNow();
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  EXPECT_EQ(b.sim.StartTime, 95000);
  EXPECT_EQ(b.sim.EndTime, 95000);
  EXPECT_EQ(b.sim.Kernel().GetNow(), now);
}

// A ring oscillator, enabled at 10000 ps, runs many steps: a period of
// 9000 ps takes two steps.
struct TRingBench : TRunBench {
  TDigitComp* led = nullptr;
  TRingBench() {
    TDigitComp* en = Add(kindSwitch, "En", 0);
    TDigitComp* nand = Add(8);  // NAND, 2 inputs
    led = Add(kindBitDisplay, "Q");
    Net({{en, 0}, {nand, 2}});
    Net({{nand, 0}, {nand, 3}, {led, 1}});
    Prepare();
    Edge(en, 0, {{10000, 1}});
  }
};

TEST(SimTiming, ProgressPulsesAndYields) {
  TRingBench b;
  std::vector<int32_t> progress;
  int pulses = 0;
  TSimulator::TTimingListeners listeners;
  listeners.OnProgress = [&](TSimulator&, int32_t p) { progress.push_back(p); };
  listeners.OnRunPulse = [&](TSimulator&) { ++pulses; };
  b.sim.SetTimingListeners(listeners);
  b.host.onProcessMessages = [&] { b.host.tick += 700; };
  // 9000 ps a period, two steps each: 20 periods need far fewer steps than a yield.
  EXPECT_EQ(b.Run(180000), TStopState::None);
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(pulses, 0);
  EXPECT_EQ(b.host.processMessagesCalls, 0);
  // 2.7 ms: 600000 steps, 25 yields.
  b.sim.EndTime = 180000 + 2700000000;
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  EXPECT_EQ(b.host.processMessagesCalls, 25);
  ASSERT_EQ(progress.size(), 25u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.front(), 3);
  EXPECT_LE(progress.back(), 100);
  EXPECT_EQ(pulses, 25 * 700 / 2100);  // one every third yield (2100 ms)
}

// A target equal to its start has no span: the progress of a long run that
// began behind it is reported as done instead of dividing by zero.
TEST(SimTiming, ProgressWithoutSpan) {
  TRingBench b;
  std::vector<int32_t> progress;
  TSimulator::TTimingListeners listeners;
  listeners.OnProgress = [&](TSimulator&, int32_t p) { progress.push_back(p); };
  b.sim.SetTimingListeners(listeners);
  ASSERT_EQ(b.Run(20000), TStopState::None);
  ASSERT_TRUE(progress.empty());
  b.sim.StartTime = 300000000;
  b.sim.EndTime = 300000000;
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress, std::vector<int32_t>(progress.size(), 100));
  EXPECT_LE(b.sim.Kernel().GetNow(), 300000000);
}

// The stop command of the timing window, given while the run yields; the
// circuit is locked against edits meanwhile (an edit would free records the
// run is using).
TEST(SimTiming, StopRequestWhileYieldingAndTheEditLock) {
  TRingBench b;
  ASSERT_EQ(b.sim.StartSimulationTiming(), TStopState::None);
  b.sim.EndTime = 1000000000;
  EXPECT_FALSE(b.db.EditLocked());
  std::vector<bool> lockedWhileYielding;
  const int items = b.db.ItemCount();
  TDigitComp* victim = b.led;
  const TGridRect margins{0, 0, 100000, 100000};
  auto drawWire = [&] {
    b.db.SetupNewObjectDefault(kindWire);
    return b.db.InsertNewSegm({500, 500}, {520, 500}, margins, false).Code;
  };
  b.host.onProcessMessages = [&] {
    lockedWhileYielding.push_back(b.db.EditLocked() && b.sim.EditLocked());
    // The user edits meanwhile: refused, the records the run uses stay.
    EXPECT_EQ(drawWire(), TPlacementCode::NothingToDo);
    b.db.DeleteOneComponent(victim);
    b.db.Undo();
    EXPECT_EQ(b.db.ItemCount(), items);
    EXPECT_EQ(b.db.FindObjectByID(victim->ID), victim);
    if (lockedWhileYielding.size() == 2) b.sim.SetStopState(TStopState::Abort);
  };
  EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::Abort);
  EXPECT_EQ(lockedWhileYielding, (std::vector<bool>{true, true}));
  EXPECT_FALSE(b.db.EditLocked());
  // Afterwards the same edit goes through.
  EXPECT_EQ(drawWire(), TPlacementCode::Done);
  EXPECT_EQ(b.db.ItemCount(), items + 1);
  EXPECT_EQ(b.sim.StartTime, b.sim.GetKernelTime());
  EXPECT_EQ(b.sim.StartTime, b.sim.Kernel().GetNow());
  EXPECT_LT(b.sim.StartTime, 1000000000);
  EXPECT_GT(b.sim.StartTime, 0);
  // The run state of the window locks the circuit too.
  b.sim.SetRunState(TRunState::Running);
  EXPECT_TRUE(b.db.EditLocked());
  b.sim.SetRunState(TRunState::Stopped);
  EXPECT_FALSE(b.db.EditLocked());
}

// A board instruction that moved the end cursor in a run that then stopped:
// the saved end cursor comes back.
TEST(SimTiming, BoardInstructionExtendsTheEndCursor) {
  TRunBench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 0);  // 1 ns
  TScriptBoard* window = b.AttachScriptBoard(*board);
  b.Prepare();
  std::vector<int64_t> instructions;
  TSimulator::TTimingListeners listeners;
  listeners.OnMicroInstruction = [&](TSimulator&, int64_t id) { instructions.push_back(id); };
  window->onEdge = [&](uint8_t) {
    if (window->edges.size() == 3) window->OnInstruction(*window, board->ID, -4000);  // none in progress
    if (window->edges.size() == 4) window->OnMessage(*window, TBoardMessage::Fault, board->ID, "CPU", "Stop");
  };
  std::vector<std::pair<bool, int64_t>> ends;
  listeners.OnEndTime = [&](TSimulator&, bool reached, int64_t& end, int64_t) { ends.emplace_back(reached, end); };
  b.sim.SetTimingListeners(listeners);
  EXPECT_EQ(b.Run(2000), TStopState::BoardMessage);
  EXPECT_EQ(instructions, (std::vector<int64_t>{board->ID}));
  EXPECT_EQ(b.sim.StartTime, 1500);
  EXPECT_EQ(ends, (std::vector<std::pair<bool, int64_t>>{{false, 2000}}));
  EXPECT_EQ(b.sim.EndTime, 2000);
  EXPECT_EQ(b.sim.GetSavedEndTime(), 0);
}

TEST(SimTiming, ExtendEndTime) {
  struct TCaseType {
    int64_t start, end, duration, newEnd, saved;
  };
  const TCaseType cases[] = {{1000, 2000, 500, 2000, 0},
                             {1000, 2000, 1500, 2500, 0},
                             {1000, 2000, -1500, 2500, 2000},
                             {1000, 2000, -500, 2000, 0}};
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start " << c.start << " end " << c.end << " duration " << c.duration);
    TBench b;
    b.sim.StartTime = c.start;
    b.sim.EndTime = c.end;
    TSimulatorProbe::SetSavedEndTime(b.sim, 99);
    b.sim.ExtendEndTime(c.duration);
    EXPECT_EQ(b.sim.EndTime, c.newEnd) << c.duration;
    EXPECT_EQ(b.sim.GetSavedEndTime(), c.saved) << c.duration;
  }
  TBench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 0);
  TDigitComp* sw = b.Add(kindSwitch);
  EXPECT_FALSE(b.sim.SyncMicroComputerTime(*board));  // no window
  EXPECT_FALSE(b.sim.SyncMicroComputerTime(*sw));
  b.AttachScriptBoard(*board)->duration = 7000;
  b.sim.StartTime = 100;
  EXPECT_TRUE(b.sim.SyncMicroComputerTime(*board));
  EXPECT_EQ(b.sim.EndTime, 7100);
}

// An error inside the run carries the call path; the diagram keeps what was
// simulated.
TEST(SimTiming, ErrorsInsideTheRun) {
  TRunBench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 0);
  TScriptBoard* window = b.AttachScriptBoard(*board);
  b.Prepare();
  window->onEdge = [&](uint8_t) {
    if (window->edges.size() == 5) throw std::runtime_error("board failed");
  };
  try {
    b.Run(10000);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "TOSimulatore.ContinueSimulationTiming\r\nTOSimulatore.OutSignalChanged\r\nboard failed");
  }
  EXPECT_EQ(b.sim.StartTime, 1500);
  EXPECT_EQ(b.sim.PrevStartTime, 0);
  EXPECT_FALSE(b.db.EditLocked());
}

}  // namespace
}  // namespace simtest
