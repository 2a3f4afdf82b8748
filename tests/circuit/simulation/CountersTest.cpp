// Counters: clear, load, counting either way, terminal count, warnings.

#include <gtest/gtest.h>

#include <vector>

#include "circuit/simulation/Counters.h"
#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"

using namespace zelk;
using kernel_test::TDeviceBench;
using kernel_test::TSeen;
using kernel_test::TWarningSeen;

namespace {

constexpr TKernelTime kPeriod = 100;  // well above the 10 ps delays

// A counter with every control and data input driven and every output probed.
struct TCounterBench : TDeviceBench {
  TCounterBench(TCounterType type, int32_t width) : Width(width) {
    const int32_t id = C.AddCounter(TCountCode::Binary, type, width);
    std::vector<int32_t> ins = {crClock, crEnable, crClear}, outs = {crTC};
    TKernelComponent* c = C.Component(id);
    if (c->MapPin(crLoad) != 0) ins.push_back(crLoad);
    if (c->MapPin(crUpDown) != 0) ins.push_back(crUpDown);
    for (int32_t j = 0; j < width; ++j) {
      if (c->MapPin(crData0 + j) != 0) ins.push_back(crData0 + j);
      outs.push_back(crQ0 + j);
    }
    Attach(id, ins, outs);
    C.Reset();
    // Idle levels: clock LOW, enabled, not cleared, not loading, counting up.
    for (int32_t role : {crEnable, crClear, crLoad, crUpDown})
      if (In.count(role)) Apply(role, TLogicState::High, 0);
    Apply(crClock, TLogicState::Low, 0);
    RunTo(0);
    T = 0;
  }
  // Applies the levels, then one clock edge, and lets it settle.
  void Clock(std::initializer_list<std::pair<int32_t, TLogicState>> levels = {}) {
    T += kPeriod;
    for (auto [role, v] : levels) Apply(role, v, T);
    Apply(crClock, TLogicState::High, T + kPeriod / 2);
    Apply(crClock, TLogicState::Low, T + kPeriod - 10);
    RunTo(T + kPeriod - 1);
    T += kPeriod;
  }
  void At(std::initializer_list<std::pair<int32_t, TLogicState>> levels) {
    T += kPeriod;
    for (auto [role, v] : levels) Apply(role, v, T);
    RunTo(T + kPeriod - 1);
  }
  int64_t Count() const { return Number(crQ0, Width); }
  TCounter& Counter() { return *Get<TCounter>(Dev); }
  int32_t Width;
  TKernelTime T = 0;
};

}  // namespace

TEST(Counter, RolesAndPinCountsPerType) {
  struct TCaseType {
    TCounterType Type;
    int32_t Pins, Load, UpDown, Data0, Q0, Q1;
  };
  const TCaseType cases[] = {
      {TCounterType::Up, 8, 0, 0, 0, 5, 6},
      {TCounterType::Bidir, 9, 0, 5, 0, 6, 7},
      {TCounterType::UpLoadAsync, 13, 5, 0, 6, 7, 9},
      {TCounterType::UpLoadSync, 13, 5, 0, 6, 7, 9},
      {TCounterType::BidirLoadAsync, 14, 5, 6, 7, 8, 10},
      {TCounterType::BidirLoadSync, 14, 5, 6, 7, 8, 10},
  };
  for (const TCaseType& k : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << int(k.Type));
    TCounter c(1, TCountCode::Binary, k.Type, 4);
    EXPECT_EQ(c.GetPinCount(), k.Pins) << int(k.Type);
    EXPECT_EQ(c.MapPin(crLoad), k.Load) << int(k.Type);
    EXPECT_EQ(c.MapPin(crUpDown), k.UpDown) << int(k.Type);
    EXPECT_EQ(c.MapPin(crData0), k.Data0) << int(k.Type);
    EXPECT_EQ(c.MapPin(crQ0), k.Q0) << int(k.Type);
    EXPECT_EQ(c.MapPin(crQ0 + 1), k.Q1) << int(k.Type);
    EXPECT_EQ(c.MapPin(crQ0 + 4), 0) << int(k.Type);
    EXPECT_EQ(c.GetPinDirection(c.MapPin(crQ0)), TKernelPinDirection::Output);
    EXPECT_EQ(c.GetPinDirection(3), TKernelPinDirection::Output);
  }
  TCounter wide(1, TCountCode::Binary, TCounterType::BidirLoadSync, 40);
  EXPECT_EQ(wide.GetErrorCode(), TComponentError::CounterWidth);
  EXPECT_EQ(wide.GetWidth(), 32);
  EXPECT_EQ(wide.GetPinCount(), 70);
  TCounter odd(1, TCountCode::Binary, static_cast<TCounterType>(9), 4);
  EXPECT_EQ(odd.GetPinCount(), 0);
  EXPECT_FALSE(odd.HandleMessage(TMessageKind::Evaluate));
  EXPECT_EQ(odd.GetErrorCode(), TComponentError::BadType);
  EXPECT_EQ(odd.InstanceName(), "??Bin_4");
}

TEST(Counter, StaysUnknownUntilClearedThenWrapsBothWays) {
  TCounterBench b(TCounterType::BidirLoadSync, 4);
  b.Clock();
  b.Clock();
  EXPECT_EQ(b.Count(), -1);
  EXPECT_EQ(b.Q(crTC), TLogicState::Unknown);
  EXPECT_TRUE(b.Counter().GetUnknownBits() != 0);

  b.At({{crClear, TLogicState::Low}});  // clear acts at once, without a clock edge
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.Q(crTC), TLogicState::Low);
  b.At({{crClear, TLogicState::High}});
  for (int64_t n = 1; n <= 15; ++n) {
    b.Clock();
    ASSERT_EQ(b.Count(), n);
    EXPECT_EQ(b.Q(crTC), n == 15 ? TLogicState::High : TLogicState::Low) << n;
  }
  b.Clock();
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.Q(crTC), TLogicState::Low);

  // Counting down: 0 shows TC at once, as the direction is read when TC is computed.
  b.Clock({{crUpDown, TLogicState::Low}});
  EXPECT_EQ(b.Count(), 15);
  EXPECT_EQ(b.Q(crTC), TLogicState::Low);
  for (int64_t n = 14; n >= 0; --n) b.Clock();
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.Q(crTC), TLogicState::High);
  EXPECT_TRUE(b.Warnings.empty());
}

TEST(Counter, ClearBeatsLoadAndLoadBeatsCounting) {
  TCounterBench b(TCounterType::BidirLoadSync, 4);
  b.At({{crClear, TLogicState::Low}});
  b.At({{crClear, TLogicState::High}});
  // Load 1010 at the edge.
  b.Clock({{crLoad, TLogicState::Low},
           {crData0 + 1, TLogicState::High},
           {crData0 + 3, TLogicState::High},
           {crData0, TLogicState::Low},
           {crData0 + 2, TLogicState::Low}});
  EXPECT_EQ(b.Count(), 10);
  b.Clock();  // load still LOW: loads again instead of counting
  EXPECT_EQ(b.Count(), 10);
  // Load without an edge does nothing in the synchronous counter.
  b.At({{crData0, TLogicState::High}});
  EXPECT_EQ(b.Count(), 10);
  b.Clock({{crClear, TLogicState::Low}});
  EXPECT_EQ(b.Count(), 0);
  b.Clock({{crClear, TLogicState::High}, {crLoad, TLogicState::High}, {crEnable, TLogicState::Low}});
  EXPECT_EQ(b.Count(), 0);  // not enabled
  b.Clock({{crEnable, TLogicState::High}});
  EXPECT_EQ(b.Count(), 1);
}

TEST(Counter, UndefinedControlsWarnAndKeepTheCount) {
  TCounterBench b(TCounterType::BidirLoadSync, 4);
  b.At({{crClear, TLogicState::Low}});
  b.At({{crClear, TLogicState::High}});
  b.Clock();
  b.Clock();
  ASSERT_EQ(b.Count(), 2);
  b.Warnings.clear();

  b.Clock({{crEnable, TLogicState::Unknown}});
  EXPECT_EQ(b.Count(), 2);
  b.Clock({{crEnable, TLogicState::High}, {crUpDown, TLogicState::HighZ}});
  EXPECT_EQ(b.Count(), 2);
  EXPECT_EQ(b.Q(crTC), TLogicState::Low);  // TC is computed again only when something acts
  b.Clock({{crLoad, TLogicState::Unknown}, {crUpDown, TLogicState::High}});
  EXPECT_EQ(b.Count(), 3);  // load undefined: warned, then counts
  b.Clock({{crLoad, TLogicState::High}, {crClear, TLogicState::HighZ}});
  EXPECT_EQ(b.Count(), 4);  // clear undefined: warned, then counts
  ASSERT_EQ(b.Warnings.size(), 4u);
  EXPECT_EQ(b.Warnings[0].Warning, TRunningError::InvalidEnable);
  EXPECT_EQ(b.Warnings[1].Warning, TRunningError::InvalidForward);
  EXPECT_EQ(b.Warnings[2].Warning, TRunningError::InvalidLoad);
  EXPECT_EQ(b.Warnings[3].Warning, TRunningError::InvalidClear);
  for (const TWarningSeen& w : b.Warnings) EXPECT_EQ(w.Sender, b.Dev);

  // With the direction unknown a clear computes TC as UNKNOWN.
  b.At({{crClear, TLogicState::Low}, {crUpDown, TLogicState::Unknown}});
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.Q(crTC), TLogicState::Unknown);
}

TEST(Counter, AnOpenDataInputLeavesItsBitUnknownThroughCounting) {
  TCounterBench b(TCounterType::BidirLoadSync, 4);
  b.Clock({{crLoad, TLogicState::Low},
           {crData0, TLogicState::High},
           {crData0 + 1, TLogicState::Low},
           {crData0 + 2, TLogicState::HighZ},
           {crData0 + 3, TLogicState::Low}});
  EXPECT_EQ(b.Q(crQ0), TLogicState::High);
  EXPECT_EQ(b.Q(crQ0 + 1), TLogicState::Low);
  EXPECT_EQ(b.Q(crQ0 + 2), TLogicState::Unknown);
  EXPECT_EQ(b.Q(crQ0 + 3), TLogicState::Low);
  EXPECT_EQ(b.Q(crTC), TLogicState::Unknown);
  b.Clock({{crLoad, TLogicState::High}});
  EXPECT_EQ(b.Q(crQ0), TLogicState::Low);
  EXPECT_EQ(b.Q(crQ0 + 1), TLogicState::High);
  EXPECT_EQ(b.Q(crQ0 + 2), TLogicState::Unknown);
  EXPECT_EQ(b.Q(crTC), TLogicState::Unknown);
}

TEST(Counter, OnlyOutputsThatChangeAreScheduled) {
  TCounterBench b(TCounterType::BidirLoadSync, 4);
  b.At({{crClear, TLogicState::Low}});
  b.At({{crClear, TLogicState::High}});
  struct TStepType {
    int64_t To;
    int Scheduled;  // output changes the edge schedules
  };
  // 0->1: Q0.  1->2: Q0, Q1.  2->3: Q0.  3->4: Q0, Q1, Q2.
  for (const TStepType& s : {TStepType{1, 1}, TStepType{2, 2}, TStepType{3, 1}, TStepType{4, 3}}) {
    SCOPED_TRACE(::testing::Message() << "to " << s.To);
    b.T += kPeriod;
    b.Apply(crClock, TLogicState::High, b.T);
    b.RunTo(b.T);
    EXPECT_EQ(b.Counter().GetPendingChanges(), s.Scheduled) << s.To;
    b.Apply(crClock, TLogicState::Low, b.T + 50);
    b.RunTo(b.T + 60);
    EXPECT_EQ(b.Count(), s.To);
  }
}

// Edges closer together than the output delay: every output still ends on
// the count, although changes are in flight when the next edge comes.
TEST(Counter, OutputsKeepUpWithEdgesFasterThanTheirDelay) {
  TCounterBench b(TCounterType::BidirLoadSync, 4);
  b.C.SetDelay(b.Dev, TDelayType::Output, 50);
  b.C.SetDelay(b.Dev, TDelayType::TC, 50);
  b.At({{crClear, TLogicState::Low}});
  b.At({{crClear, TLogicState::High}});
  TKernelTime t = b.T + 1000;
  for (int n = 1; n <= 23; ++n) {
    b.Apply(crClock, TLogicState::High, t);
    b.Apply(crClock, TLogicState::Low, t + 10);
    t += 20;
  }
  b.Settle();
  EXPECT_EQ(b.Count(), 23 % 16);
  EXPECT_EQ(b.Counter().GetCount(), 7);
  EXPECT_EQ(b.Q(crTC), TLogicState::Low);
}

TEST(Counter, AsynchronousLoadActsAtOnceAndFollowsItsData) {
  TCounterBench b(TCounterType::BidirLoadAsync, 4);
  b.At({{crLoad, TLogicState::Low},
        {crData0, TLogicState::High},
        {crData0 + 1, TLogicState::High},
        {crData0 + 2, TLogicState::Low},
        {crData0 + 3, TLogicState::Low}});
  EXPECT_EQ(b.Count(), 3);
  b.At({{crData0 + 3, TLogicState::High}});  // data changes while loading act at once
  EXPECT_EQ(b.Count(), 11);
  b.At({{crUpDown, TLogicState::Low}});  // so does the direction: TC computed for counting down
  EXPECT_EQ(b.Count(), 11);
  b.At({{crLoad, TLogicState::High}});  // releasing load evaluates nothing
  EXPECT_EQ(b.Count(), 11);
  b.Clock();
  EXPECT_EQ(b.Count(), 10);
  // Releasing clear evaluates the counter too, which then counts (enabled, not loading).
  b.At({{crClear, TLogicState::Low}});
  EXPECT_EQ(b.Count(), 0);
  b.At({{crClear, TLogicState::High}});
  EXPECT_EQ(b.Count(), 15);
}
