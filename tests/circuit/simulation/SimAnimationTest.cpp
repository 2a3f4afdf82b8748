// The animation mode: pacing on the tick count, clock edges, toggles, the
// settle loop with its oscillation limit, the message limit and the
// instruction step of a board.

#include <gtest/gtest.h>

#include <limits>

#include "tests/circuit/simulation/SimProbeTestKit.h"
#include "tests/circuit/simulation/SimTestKit.h"

namespace simtest {
namespace {

struct TAnimBench : TBench {
  // Compiles and starts the animation at tick Start.
  TStopState Start(uint32_t start = 1000) {
    sim.SetRunState(TRunState::Running);
    sim.CompileNetwork();
    host.tick = start;
    return sim.StartInteractive();
  }
  TObservedSignal* Entry(const TDigitComp* c) { return sim.ObservedList[static_cast<size_t>(c->ObservedIndex)].get(); }
  // One tick of the main window's clock timer, Ms after the last one.
  TStopState Tick(uint32_t ms, int32_t speed, bool clockOn = true) {
    host.tick += ms;
    lastTick = sim.AdvanceClocks(clockOn, speed);
    return lastTick.Stop;
  }
  TToggleOutcome Toggle(const TDigitComp* c, int32_t pin = 0, bool refuseClocks = false, uint32_t ms = 20) {
    host.tick += ms;
    return sim.ToggleInput(Entry(c), pin, refuseClocks, 1, pressed).Outcome;
  }
  TClockTick lastTick;
  uint8_t pressed = 0;
};

// The pacing step: elapsed ms x speed x fastest period / 2000.
TEST(SimAnimation, PacingFollowsTheTickCount) {
  struct TCaseType {
    const char* what;
    int32_t rate;  // -1: no clock
    uint32_t elapsed;
    int32_t speed;
    int64_t step;
  };
  const TCaseType cases[] = {
      {"no clock: any speed counts as 1", -1, 20, 5000, 10000},
      {"200 ns at speed 1", 70, 20, 1, 2000},
      {"a gap above 5000 ms counts as 20 ms", 70, 5001, 1, 2000},
      {"a gap of 5000 ms counts as it is", 70, 5000, 1, 500000},
      {"the fastest clock wins", 0, 20, 100, 1000},
      {"slowest clock, highest speed, longest gap", 270, 5000, 5000, 12500000000000000},
      {"less than a picosecond", 0, 1, 1, 0},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.what);
    TAnimBench b;
    // A clock without a rate takes no part; a slower one loses to the fastest.
    b.Add(kindClock, "C", 0, c.rate);
    if (c.rate >= 0) b.Add(kindClock, "Slow", 0, 270);
    b.Start();
    EXPECT_EQ(b.sim.HasNoClock(), c.rate < 0) << c.what;
    EXPECT_EQ(b.sim.GetAnimationPeriod(), c.rate < 0 ? 1000000 : ClockRates[static_cast<size_t>(c.rate)].Period);
    b.Tick(c.elapsed, c.speed, 0);
    EXPECT_EQ(b.sim.GetAnimationTime(), c.step) << c.what;
  }
}

TEST(SimAnimation, PacingAcrossAWrapOfTheTickCount) {
  TAnimBench b;
  b.Add(kindClock, "C", 0, 70);
  b.Start(0xFFFFFFF0u);
  b.Tick(20, 1, 0);  // the counter wraps to 4
  EXPECT_EQ(b.host.tick, 4u);
  EXPECT_EQ(b.sim.GetAnimationTime(), 2000);
}

// At the slowest clock and the highest speed the time saturates instead of
// overflowing; it never goes backwards.
TEST(SimAnimation, AnimationTimeSaturates) {
  TAnimBench b;
  b.Add(kindClock, "C", 0, 270);
  b.Start();
  TSimulatorProbe::SetAnimationTime(b.sim, std::numeric_limits<int64_t>::max() / 2 - 1000);
  int64_t last = b.sim.GetAnimationTime();
  for (int i = 0; i < 8; ++i) {
    b.host.tick += 5000;
    b.sim.AdvanceAnimationTime(5000);
    EXPECT_GE(b.sim.GetAnimationTime(), last);
    last = b.sim.GetAnimationTime();
  }
  EXPECT_EQ(b.sim.GetAnimationTime(), int64_t{1} << 62);
  b.host.tick += 5000;
  EXPECT_FALSE(b.sim.AdvanceAnimationTime(5000));
}

// Clock edges fall at multiples of the half period; a start value of 1
// inverts them.
TEST(SimAnimation, ClockEdgesAtHalfPeriods) {
  for (int32_t start : {0, 1}) {
    TAnimBench b;
    TDigitComp* clock = b.Add(kindClock, "C", start, 70);  // 200 ns
    TDigitComp* led = b.Add(kindBitDisplay, "L");
    TDigitComp* buf = b.Add(kindBuffer);
    b.Net({{clock, 0}, {buf, 1}});
    b.Net({{buf, 0}, {led, 1}});
    b.Start();
    EXPECT_EQ(led->LogicLevel, start);
    // Speed 1: 2000 ps per 20 ms tick; the first edge after 50 ticks.
    for (int i = 0; i < 49; ++i) b.Tick(20, 1);
    EXPECT_EQ(clock->LogicLevel, start);
    b.Tick(20, 1);
    EXPECT_EQ(clock->LogicLevel, 1 - start) << start;
    EXPECT_EQ(led->LogicLevel, 1 - start) << start;
    EXPECT_EQ(b.Entry(clock)->EdgeCount, 2);
    for (int i = 0; i < 50; ++i) b.Tick(20, 1);
    EXPECT_EQ(clock->LogicLevel, start);
    EXPECT_EQ(b.Entry(clock)->EdgeCount, 3);
  }
}

// Switching the clocks on after a pause does not replay the edges of the pause.
TEST(SimAnimation, PausedClocksDoNotReplayTheirEdges) {
  TAnimBench b;
  TDigitComp* clock = b.Add(kindClock, "C", 0, 70);
  b.Start();
  b.Tick(20, 100, 0);  // 200000 ps with the clocks off: two edges skipped
  b.Tick(20, 100, 0);
  EXPECT_EQ(b.Entry(clock)->EdgeCount, 0);
  EXPECT_EQ(clock->LogicLevel, 0);
  b.Tick(20, 100, 1);  // switching on: the edge counts catch up, nothing fires
  EXPECT_EQ(b.sim.GetAnimationTime(), 600000);
  EXPECT_EQ(b.Entry(clock)->EdgeCount, 7);
  EXPECT_EQ(clock->LogicLevel, 0);
  b.Tick(20, 100, 1);  // edges 7 and 8 at 700000 and 800000
  EXPECT_EQ(b.Entry(clock)->EdgeCount, 9);
  EXPECT_EQ(clock->LogicLevel, 0);
  b.Tick(10, 100, 1);  // edge 9 at 900000
  EXPECT_EQ(clock->LogicLevel, 1);
}

TEST(SimAnimation, Toggles) {
  TAnimBench b;
  TDigitComp* clock = b.Add(kindClock, "C", 0, 70);
  TDigitComp* sw = b.Add(kindSwitch, "S", 0);
  TDigitComp* button = b.Add(kindPushButton, "B", 1);
  TDigitComp* dip = b.Add(kindDip4, "D", 0);
  TDigitComp* led = b.Add(kindBitDisplay, "L");
  b.Net({{sw, 0}, {led, 1}});
  b.Start();
  EXPECT_EQ(b.Toggle(sw), TToggleOutcome::Settled);
  EXPECT_EQ(sw->LogicLevel, 1);
  EXPECT_EQ(led->LogicLevel, 1);
  EXPECT_TRUE(sw->Changed);
  // A push-button whose start value is 1 reads 0 while pressed.
  EXPECT_EQ(b.Toggle(button), TToggleOutcome::Settled);
  EXPECT_EQ(button->LogicLevel, 0);
  EXPECT_EQ(b.Toggle(button), TToggleOutcome::Settled);
  EXPECT_EQ(button->LogicLevel, 1);
  // A dip switch toggles the bit of the pin; pin 5 of four is refused.
  EXPECT_EQ(b.Toggle(dip, 2), TToggleOutcome::Settled);
  EXPECT_EQ(static_cast<uint32_t>(dynamic_cast<TSlotRecord&>(*dip->AuxData).Slots[8]), 0x00000100u);
  const int64_t time = b.sim.GetAnimationTime();
  EXPECT_EQ(b.Toggle(dip, 5), TToggleOutcome::BadPin);
  EXPECT_EQ(b.sim.GetAnimationTime(), time);  // not even paced
  EXPECT_EQ(static_cast<uint32_t>(dynamic_cast<TSlotRecord&>(*dip->AuxData).Slots[8]), 0x00000100u);
  // A clock toggled by hand keeps its edge count; refused when asked.
  EXPECT_EQ(b.Toggle(clock, 0, true), TToggleOutcome::Refused);
  EXPECT_EQ(b.Toggle(clock), TToggleOutcome::Settled);
  EXPECT_EQ(clock->LogicLevel, 1);
  EXPECT_EQ(b.Entry(clock)->EdgeCount, 0);
  uint8_t pressed = 0;
  EXPECT_EQ(b.sim.ToggleInput(nullptr, 0, false, 1, pressed).Outcome, TToggleOutcome::Nothing);
  TObservedSignal* found = nullptr;
  uint8_t kind = 0;
  EXPECT_TRUE(b.sim.FindInputDevice(found, kind, dip->ID));
  EXPECT_EQ(found, b.Entry(dip));
  EXPECT_EQ(kind, kindDip4);
  EXPECT_FALSE(b.sim.FindInputDevice(found, kind, led->ID));
  EXPECT_FALSE(b.sim.FindInputDevice(found, kind, 0));
}

// A toggle while the kernel stands beyond the paced time goes in at the
// kernel's time: the kernel's clock never runs backwards.
TEST(SimAnimation, KernelTimeNeverRunsBackwards) {
  TAnimBench b;
  TDigitComp* clock = b.Add(kindClock, "C", 0, 0);  // 1 ns
  TDigitComp* sw = b.Add(kindSwitch, "S", 0);
  TDigitComp* led = b.Add(kindBitDisplay, "L");
  TDigitComp* q = b.Add(kindBitDisplay, "Q");
  TDigitComp* chain[8];
  for (auto& g : chain) g = b.Add(kindBuffer);
  b.Net({{sw, 0}, {chain[0], 1}});
  for (int i = 0; i + 1 < 8; ++i) b.Net({{chain[i], 0}, {chain[i + 1], 1}});
  b.Net({{chain[7], 0}, {led, 1}});
  b.Net({{clock, 0}, {q, 1}});
  b.Start();
  int64_t last = b.sim.Kernel().GetNow();
  for (int i = 0; i < 6; ++i) {
    // Clicks within one millisecond: the paced time stays behind the kernel,
    // whose chain of delays runs ahead of it.
    EXPECT_EQ(b.Toggle(sw, 0, false, 0), TToggleOutcome::Settled);
    const int64_t now = b.sim.Kernel().GetNow();
    EXPECT_GE(now, last) << i;
    EXPECT_GT(now, b.sim.GetAnimationTime()) << i;
    last = now;
    EXPECT_EQ(led->LogicLevel, sw->LogicLevel) << i;
    // Two clock edges a tick, both behind the kernel: each goes in on its own.
    const int64_t edges = b.Entry(clock)->EdgeCount;
    b.Tick(20, 100);
    EXPECT_GE(b.sim.Kernel().GetNow(), last);
    last = b.sim.Kernel().GetNow();
    EXPECT_EQ(b.Entry(clock)->EdgeCount, edges + (i == 0 ? 3 : 2));
    EXPECT_EQ(q->LogicLevel, clock->LogicLevel) << i;
  }
}

// A board's instruction step while the kernel stands beyond the paced time:
// every half period goes in at the kernel's time, each on its own even when
// the previous one moved nothing, and the output the board sets on the
// rising edge reaches the display.
TEST(SimAnimation, BoardStepBehindTheKernel) {
  TAnimBench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 0);  // 1 ns: 500 ps a half period
  TDigitComp* sw = b.Add(kindSwitch, "S", 0);
  TDigitComp* led = b.Add(kindBitDisplay, "L");
  TDigitComp* oa0 = b.Add(kindBitDisplay, "OA0");
  TDigitComp* chain[8];
  for (auto& g : chain) g = b.Add(kindBuffer);
  b.Net({{sw, 0}, {chain[0], 1}});
  for (int i = 0; i + 1 < 8; ++i) b.Net({{chain[i], 0}, {chain[i + 1], 1}});
  b.Net({{chain[7], 0}, {led, 1}});
  b.Net({{board, 44}, {oa0, 1}});
  TScriptBoard* window = b.AttachScriptBoard(*board);
  window->InstructionEdges = 1;
  window->outputs[5] = tvLow;
  // OA0 flips at every rising edge; a falling edge changes no output, so
  // the kernel's time stays where that edge went in.
  window->onEdge = [&](uint8_t level) {
    if (level == 1) window->outputs[5] = window->outputs[5] == tvLow ? tvHigh : tvLow;
  };
  b.Start();
  b.Tick(20, 1, 0);  // clocks off: the step buttons show
  ASSERT_TRUE(window->animStepButton);
  ASSERT_EQ(oa0->LogicLevel, tvLow);
  window->edges.clear();
  int64_t last = b.sim.Kernel().GetNow();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(b.Toggle(sw, 0, false, 0), TToggleOutcome::Settled);
    EXPECT_GE(b.sim.Kernel().GetNow(), last) << i;
    last = b.sim.Kernel().GetNow();
    ASSERT_GT(last, b.sim.GetAnimationTime()) << i;  // the step starts behind the kernel
    EXPECT_EQ(led->LogicLevel, sw->LogicLevel) << i;
    // From a low clock one half period; from a high one the falling edge first.
    const size_t halfPeriods = i == 0 ? 1 : 2;
    const size_t edges = window->edges.size();
    const int64_t paced = b.sim.GetAnimationTime();
    const TToggleResult step = b.sim.ToggleMicroClock(false, 1, board->ID);
    EXPECT_EQ(step.Outcome, TToggleOutcome::Settled) << i;
    EXPECT_EQ(step.Stop, TStopState::None) << i;
    EXPECT_GE(b.sim.Kernel().GetNow(), last) << i;
    last = b.sim.Kernel().GetNow();
    ASSERT_EQ(window->edges.size(), edges + halfPeriods) << i;
    EXPECT_EQ(window->edges.back(), 1) << i;
    EXPECT_EQ(window->rising, i + 1);
    // One half period of paced time per edge posted: none went in to be lost.
    EXPECT_EQ(b.sim.GetAnimationTime() - paced, static_cast<int64_t>(halfPeriods) * 500) << i;
    EXPECT_EQ(oa0->LogicLevel, i % 2 == 0 ? tvHigh : tvLow) << i;
    EXPECT_EQ(oa0->LogicLevel, window->outputs[5]) << i;
  }
}

// A ring of one NAND oscillates once enabled: it stops for oscillation, run state 0.
TEST(SimAnimation, RingOscillatorStops) {
  TAnimBench b;
  TDigitComp* en = b.Add(kindSwitch, "En", 0);
  TDigitComp* nand = b.Add(2 + 6);  // NAND, 2 inputs
  TDigitComp* led = b.Add(kindBitDisplay, "L");
  b.Net({{en, 0}, {nand, 2}});
  b.Net({{nand, 0}, {nand, 3}, {led, 1}});
  std::vector<TRunState> states;
  b.sim.SetOnRunState([&](TSimulator&, TRunState s) { states.push_back(s); });
  EXPECT_EQ(b.Start(), TStopState::None);
  EXPECT_EQ(led->LogicLevel, 1);
  const TToggleResult toggled = b.sim.ToggleInput(b.Entry(en), 0, false, 1, b.pressed);
  EXPECT_EQ(toggled.Outcome, TToggleOutcome::Stopped);
  EXPECT_EQ(toggled.Stop, TStopState::Oscillation);
  EXPECT_EQ(b.sim.GetStopState(), TStopState::Oscillation);
  EXPECT_EQ(b.sim.GetBusyCount(), kOscillationSteps + 1);
  EXPECT_EQ(b.sim.GetRunState(), TRunState::Stopped);
  EXPECT_EQ(states, (std::vector<TRunState>{TRunState::Running, TRunState::Stopped}));
}

// Clock ticks end at the message limit (TStopState::Abort); the count starts
// afresh at every tick.
TEST(SimAnimation, MessageLimitStopsTheClocks) {
  TAnimBench b;
  TDigitComp* clock = b.Add(kindClock, "C", 0, 0);  // 1 ns
  TDigitComp* low = b.Add(kindLowLevel, "L");
  TDigitComp* led = b.Add(kindBitDisplay, "P");
  b.Net({{clock, 0}, {low, 0}, {led, 1}});
  b.Start();
  // 20 ms at speed 5000: 50 clock periods a tick, far from 500 warnings.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(b.Tick(20, 5000), TStopState::None);
  const size_t perTick = b.messages.Entries.size() / 20;
  EXPECT_GE(perTick, 50u);
  EXPECT_LT(perTick, 500u);
  EXPECT_EQ(b.messages.Entries.size(), 20 * perTick);
  EXPECT_EQ(b.sim.GetRunState(), TRunState::Running);
  // 5000 ms: 12500 periods; the 500th warning of the tick stops it.
  EXPECT_EQ(b.Tick(5000, 5000), TStopState::Abort);
  EXPECT_EQ(b.messages.Entries.size(), 20 * perTick + 500);
  EXPECT_EQ(b.sim.GetMessageCount(), 500);
  EXPECT_EQ(b.sim.GetRunState(), TRunState::Stopped);
}

// The instruction step of a board stops at the end of an instruction, or
// after 1002 half periods when none ends.
TEST(SimAnimation, BoardInstructionStep) {
  for (int instructionEdges : {0, 3}) {
    TAnimBench b;
    TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 70);
    TScriptBoard* window = b.AttachScriptBoard(*board);
    window->InstructionEdges = instructionEdges;
    b.Start();
    window->edges.clear();
    window->rising = 0;
    EXPECT_EQ(b.sim.ToggleMicroClock(true, 1, board->ID).Outcome, TToggleOutcome::Refused);
    EXPECT_EQ(b.sim.ToggleMicroClock(false, 1, board->ID + 1).Outcome, TToggleOutcome::Refused);
    const int64_t before = b.sim.GetAnimationTime();
    EXPECT_EQ(b.sim.ToggleMicroClock(false, 1, board->ID).Outcome, TToggleOutcome::Settled);
    const size_t halfPeriods = instructionEdges == 0 ? 1002 : 5;
    EXPECT_EQ(window->edges.size(), halfPeriods);
    EXPECT_EQ(b.sim.GetAnimationTime() - before, static_cast<int64_t>(halfPeriods) * 100000);
    EXPECT_FALSE(window->lastQuiet);  // the animation refreshes the views
    EXPECT_TRUE(board->Changed);
  }
}

// Switching the clocks off shows the boards' step buttons; a board's
// breakpoint message while they run stops them.
TEST(SimAnimation, BoardStepButtonsAndMessages) {
  TAnimBench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 0);
  TScriptBoard* window = b.AttachScriptBoard(*board);
  b.Start();
  b.Tick(20, 1, 0);
  EXPECT_TRUE(window->animStepButton);
  b.Tick(20, 1, 1);
  EXPECT_FALSE(window->animStepButton);
  window->onEdge = [&](uint8_t) {
    window->OnMessage(*window, TBoardMessage::Breakpoint, board->ID, "CPU", "Breakpoint");
  };
  EXPECT_EQ(b.Tick(20, 1000, 1), TStopState::None);
  EXPECT_TRUE(b.lastTick.BoardStopped);
  EXPECT_FALSE(b.lastTick.ClockOn);
  EXPECT_TRUE(window->animStepButton);
  ASSERT_EQ(b.messages.Entries.size(), 1u);
  EXPECT_EQ(b.messages.Entries[0].Text, "Warning: Breakpoint  ( CPU )");
  // With the clocks stopped a breakpoint message is not reported.
  b.Tick(20, 1000, 0);
  window->OnMessage(*window, TBoardMessage::Breakpoint, board->ID, "CPU", "Breakpoint");
  EXPECT_EQ(b.messages.Entries.size(), 1u);
}

}  // namespace
}  // namespace simtest
