// Flip-flops and latches: clocking, the asynchronous inputs first, output
// timing, warnings and the hold-delay limit.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "circuit/simulation/FlipFlops.h"
#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"

using namespace zelk;
using kernel_test::TDeviceBench;
using kernel_test::TSeen;
using kernel_test::TWarningSeen;

namespace {

// Delays: Q rises 7, falls 5; not Q follows 3 (rising) or 2 (falling) later.
struct TFlipFlopBench : TDeviceBench {
  // With no list given, every input is linked, and a pin count of 7 tells that the function has a
  // second data input (K, R or enable). A test that passes its own list leaves the other pins
  // unlinked, which changes what Reset gives them.
  TFlipFlopBench(TFlipFlopFunction function, TFlipFlopTrigger trigger, std::vector<int32_t> inputs = {}) {
    const int32_t ff = C.AddFlipFlop(function, trigger);
    if (inputs.empty()) {
      inputs = {fpPreset, fpClear, fpClock, fpData};
      if (C.Component(ff)->GetPinCount() == 7) inputs.push_back(fpSecond);
    }
    Attach(ff, inputs, {fpQ, fpNotQ});
    C.SetDelay(ff, TDelayType::Rise, 7);
    C.SetDelay(ff, TDelayType::Fall, 5);
    C.SetDelay(ff, TDelayType::NotQRise, 3);
    C.SetDelay(ff, TDelayType::NotQFall, 2);
    C.Reset();
    // Preset and clear act when LOW, so they rest HIGH. The data inputs are not driven here and
    // stay UNKNOWN until a test sets them.
    for (int32_t role : {fpPreset, fpClear})
      if (In.count(role)) Apply(role, TLogicState::High, 0);
    if (In.count(fpClock)) Apply(fpClock, TLogicState::Low, 0);
    RunTo(0);
  }
  TFlipFlop& FF() { return *Get<TFlipFlop>(Dev); }
  // Pulse of the clock (or gate) starting at T: HIGH at T, LOW at T + 50.
  void Pulse(TKernelTime t) {
    // Both edges are queued at once and take effect when the test runs the circuit past them.
    Apply(fpClock, TLogicState::High, t);
    Apply(fpClock, TLogicState::Low, t + 50);
  }
};

}  // namespace

TEST(FlipFlop, DRisingEdgeLoadsDataWithTheOutputPairTiming) {
  TFlipFlopBench b(TFlipFlopFunction::D, TFlipFlopTrigger::Rising);
  EXPECT_EQ(b.Q(fpQ), TLogicState::Unknown);
  b.Apply(fpData, TLogicState::Low, 100);
  b.Pulse(200);
  b.Apply(fpData, TLogicState::High, 300);
  b.Pulse(400);
  b.Pulse(500);  // D equals the state: nothing scheduled
  b.Apply(fpData, TLogicState::Low, 620);
  b.Settle();
  // The edge at 200 loads LOW: Q falls at 200 + 5 and not Q rises 3 later, at 208. The edge at 400
  // loads HIGH: Q rises at 407 and not Q falls 2 later, at 409. The delay of not Q counts from the
  // change of Q, not from the edge.
  EXPECT_EQ(b.QChanges(fpQ), (std::vector<TSeen>{{205, TLogicState::Low}, {407, TLogicState::High}}));
  EXPECT_EQ(b.QChanges(fpNotQ), (std::vector<TSeen>{{208, TLogicState::High}, {409, TLogicState::Low}}));
  // The state is still HIGH although the data went LOW at 620, because no edge followed. With both
  // changes delivered, nothing is switching any more.
  EXPECT_EQ(b.FF().GetState(), TLogicState::High);
  EXPECT_FALSE(b.FF().IsSwitching());
}

TEST(FlipFlop, EdgeAndLevelModelsClockWhenTheyShould) {
  struct TCaseType {
    const char* Name;
    TFlipFlopFunction Function;
    TFlipFlopTrigger Trigger;
    // Used only by functions with a second input; for the D rows it has no effect.
    TLogicState Second;                  // K, R or enable
    TLogicState QAfterRise, QAfterFall;  // Q after the gate/clock rises with D HIGH, after it falls with D LOW
  };
  const TCaseType cases[] = {
      {"D rising", TFlipFlopFunction::D, TFlipFlopTrigger::Rising, TLogicState::High, TLogicState::High,
       TLogicState::High},
      {"D falling", TFlipFlopFunction::D, TFlipFlopTrigger::Falling, TLogicState::High, TLogicState::Unknown,
       TLogicState::Low},
      {"E rising enabled", TFlipFlopFunction::E, TFlipFlopTrigger::Rising, TLogicState::High, TLogicState::High,
       TLogicState::High},
      {"E rising disabled", TFlipFlopFunction::E, TFlipFlopTrigger::Rising, TLogicState::Low, TLogicState::Unknown,
       TLogicState::Unknown},
      {"E falling enabled", TFlipFlopFunction::E, TFlipFlopTrigger::Falling, TLogicState::High, TLogicState::Unknown,
       TLogicState::Low},
      {"D latch", TFlipFlopFunction::D, TFlipFlopTrigger::Latch, TLogicState::High, TLogicState::High,
       TLogicState::Low},
  };
  // Data is HIGH for the rise at 200 and goes LOW at 250, before the fall at 300. A rising model
  // thus keeps HIGH, a falling one goes from UNKNOWN to LOW, and the disabled one stays UNKNOWN
  // throughout.
  for (const TCaseType& k : cases) {
    SCOPED_TRACE(k.Name);
    TFlipFlopBench b(k.Function, k.Trigger);
    if (b.In.count(fpSecond)) b.Apply(fpSecond, k.Second, 10);
    b.Apply(fpData, TLogicState::High, 100);
    b.Apply(fpClock, TLogicState::High, 200);
    // Stopping at 290 leaves time for the output delays after the rise, but comes before the fall
    // at 300.
    b.RunTo(290);
    EXPECT_EQ(b.Q(fpQ), k.QAfterRise) << k.Name;
    b.Apply(fpData, TLogicState::Low, 250);  // a latch with its gate HIGH follows this at once
    b.Apply(fpClock, TLogicState::Low, 300);
    b.Settle();
    EXPECT_EQ(b.Q(fpQ), k.QAfterFall) << k.Name;
  }
  // The latch is transparent while its gate is HIGH.
  TFlipFlopBench latch(TFlipFlopFunction::D, TFlipFlopTrigger::Latch);
  // Opening the gate at 100 loads UNKNOWN data and changes nothing. The changes at 200 and 300
  // pass through after 7 and 5 ps, and the one at 500 finds the gate closed since 400.
  latch.Apply(fpClock, TLogicState::High, 100);
  latch.Apply(fpData, TLogicState::High, 200);
  latch.Apply(fpData, TLogicState::Low, 300);
  latch.Apply(fpClock, TLogicState::Low, 400);
  latch.Apply(fpData, TLogicState::High, 500);
  latch.Settle();
  EXPECT_EQ(latch.QChanges(fpQ), (std::vector<TSeen>{{207, TLogicState::High}, {305, TLogicState::Low}}));
}

TEST(FlipFlop, JKHoldsSetsResetsAndToggles) {
  TFlipFlopBench b(TFlipFlopFunction::JK, TFlipFlopTrigger::Falling);
  struct TStepType {
    TLogicState J, K, Q;
  };
  // From UNKNOWN a toggle stays UNKNOWN; then set, hold, toggle, toggle, reset.
  const TStepType steps[] = {
      {TLogicState::High, TLogicState::High, TLogicState::Unknown},
      {TLogicState::High, TLogicState::Low, TLogicState::High},
      {TLogicState::Low, TLogicState::Low, TLogicState::High},
      {TLogicState::High, TLogicState::High, TLogicState::Low},
      {TLogicState::High, TLogicState::High, TLogicState::High},
      {TLogicState::Low, TLogicState::High, TLogicState::Low},
      {TLogicState::Unknown, TLogicState::HighZ, TLogicState::Low},
  };
  // Each step takes 100 ps: inputs at t, the idle rising edge at t + 20, the clocking edge at t +
  // 50 and the check at t + 99. The slowest output pair needs 9 ps, so a step is settled before
  // the next begins.
  TKernelTime t = 100;
  for (const TStepType& s : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << &s - steps);
    b.Apply(fpData, s.J, t);
    b.Apply(fpSecond, s.K, t);
    b.Apply(fpClock, TLogicState::High, t + 20);  // a rising edge does nothing
    b.Apply(fpClock, TLogicState::Low, t + 50);
    b.RunTo(t + 99);
    EXPECT_EQ(b.Q(fpQ), s.Q) << "at " << t;
    if (s.Q != TLogicState::Unknown) {
      EXPECT_EQ(b.Q(fpNotQ), NotValue(s.Q)) << "at " << t;
    }
    t += 100;
  }
}

TEST(FlipFlop, AsynchronousInputsComeFirst) {
  struct TCaseType {
    const char* Name;
    TLogicState Preset, Clear;
    TLogicState Q, NotQ;
    // Empty means that the case must raise no warning at all.
    std::optional<TRunningError> Warning;
  };
  const TCaseType cases[] = {
      {"preset", TLogicState::Low, TLogicState::High, TLogicState::High, TLogicState::Low, std::nullopt},
      {"clear", TLogicState::High, TLogicState::Low, TLogicState::Low, TLogicState::High, std::nullopt},
      {"both", TLogicState::Low, TLogicState::Low, TLogicState::Unknown, TLogicState::Unknown,
       TRunningError::PresetAndClearTogether},
      {"clear unknown", TLogicState::High, TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown,
       TRunningError::InvalidClear},
      {"preset open", TLogicState::HighZ, TLogicState::High, TLogicState::Unknown, TLogicState::Unknown,
       TRunningError::InvalidPreset},
      {"preset wins over an unknown clear", TLogicState::Low, TLogicState::Unknown, TLogicState::High, TLogicState::Low,
       std::nullopt},
  };
  for (TFlipFlopTrigger trigger : {TFlipFlopTrigger::Rising, TFlipFlopTrigger::Latch}) {
    for (const TCaseType& k : cases) {
      SCOPED_TRACE(k.Name);
      // A fresh bench per case keeps the warnings and state of one case out of the next.
      TFlipFlopBench b(TFlipFlopFunction::D, trigger);
      b.Apply(fpData, TLogicState::Low, 50);
      b.Apply(fpClock, TLogicState::High, 60);  // would load LOW
      // Preset and clear change at the same time so that the device sees both in one evaluation.
      // That is why the expected list holds a single warning, stamped 100.
      b.Apply(fpPreset, k.Preset, 100);
      b.Apply(fpClear, k.Clear, 100);
      b.RunTo(199);
      EXPECT_EQ(b.Q(fpQ), k.Q) << k.Name;
      EXPECT_EQ(b.Q(fpNotQ), k.NotQ) << k.Name;
      if (!k.Warning)
        EXPECT_TRUE(b.Warnings.empty()) << k.Name;
      else
        EXPECT_EQ(b.Warnings, (std::vector<TWarningSeen>{{100, *k.Warning, b.Dev}})) << k.Name;
      // While preset or clear stays active every evaluation schedules the outputs again.
      const int pendingBefore = b.FF().GetPendingChanges();
      // The data is set against the expected Q, so a clock edge that got past an active preset or
      // clear would show as a changed output.
      b.Apply(fpData, k.Q == TLogicState::High ? TLogicState::Low : TLogicState::High, 200);
      b.Apply(fpClock, TLogicState::Low, 210);
      b.Apply(fpClock, TLogicState::High, 220);
      // Whatever was scheduled at 200 or 210 is delivered within 9 ps, so by 220 only the change
      // from the evaluation at 220 is still pending. That gives the + 1 below; Q and not Q count
      // as one change here.
      b.RunTo(220);
      if (k.Preset == TLogicState::Low || k.Clear == TLogicState::Low) {
        EXPECT_EQ(b.FF().GetPendingChanges(), pendingBefore + 1) << k.Name;
      }
      b.Settle();
      EXPECT_EQ(b.Q(fpQ), k.Q) << k.Name;
    }
  }
}

TEST(FlipFlop, AnEdgeInTheStepThatReleasesPresetIsIgnored) {
  TFlipFlopBench b(TFlipFlopFunction::D, TFlipFlopTrigger::Rising);
  b.Apply(fpData, TLogicState::Low, 10);
  b.Apply(fpPreset, TLogicState::Low, 100);
  b.RunTo(199);
  ASSERT_EQ(b.Q(fpQ), TLogicState::High);
  // Release and rising edge fall in the same step, with data LOW. If the edge counted, Q would go
  // LOW; instead the HIGH from preset stays.
  b.Apply(fpPreset, TLogicState::High, 200);
  b.Apply(fpClock, TLogicState::High, 200);
  // The clock has to go LOW again, or there would be no rising edge at 400.
  b.Apply(fpClock, TLogicState::Low, 300);
  b.RunTo(399);
  EXPECT_EQ(b.Q(fpQ), TLogicState::High);
  b.Apply(fpClock, TLogicState::High, 400);  // the next edge clocks
  b.Settle();
  EXPECT_EQ(b.Q(fpQ), TLogicState::Low);
}

TEST(FlipFlop, SRLatchesAndTheForbiddenState) {
  {
    TFlipFlopBench b(TFlipFlopFunction::RS, TFlipFlopTrigger::Asynch);
    // The latch has no clock here and follows S and R directly. The sequence is set, hold, reset
    // and then both HIGH, with R still HIGH from 300 when S rises at 400.
    b.Apply(fpData, TLogicState::High, 100);  // S
    b.Apply(fpSecond, TLogicState::Low, 100);
    b.RunTo(199);
    EXPECT_EQ(b.Q(fpQ), TLogicState::High);
    b.Apply(fpData, TLogicState::Low, 200);
    b.RunTo(299);
    EXPECT_EQ(b.Q(fpQ), TLogicState::High);  // hold
    b.Apply(fpSecond, TLogicState::High, 300);
    b.RunTo(399);
    EXPECT_EQ(b.Q(fpQ), TLogicState::Low);
    b.Apply(fpData, TLogicState::High, 400);
    b.Settle();
    EXPECT_EQ(b.Q(fpQ), TLogicState::Unknown);
    EXPECT_EQ(b.Q(fpNotQ), TLogicState::Unknown);
    EXPECT_EQ(b.Warnings, (std::vector<TWarningSeen>{{400, TRunningError::SetAndResetTogether, b.Dev}}));
  }
  {
    // The gated latch acts only while its gate is HIGH, and warns at every evaluation.
    TFlipFlopBench b(TFlipFlopFunction::RS, TFlipFlopTrigger::Latch);
    b.Apply(fpData, TLogicState::High, 100);
    b.Apply(fpSecond, TLogicState::High, 100);
    b.RunTo(199);
    EXPECT_TRUE(b.Warnings.empty());
    // With both inputs already HIGH, opening the gate gives the first warning. R going LOW at 300
    // sets the latch without one, and R going HIGH at 400 gives the second. Dropping S at 500 then
    // leaves a plain reset.
    b.Apply(fpClock, TLogicState::High, 200);
    b.Apply(fpSecond, TLogicState::Low, 300);
    b.Apply(fpSecond, TLogicState::High, 400);
    b.RunTo(499);
    EXPECT_EQ(b.Warnings.size(), 2u);
    b.Apply(fpData, TLogicState::Low, 500);
    b.Settle();
    EXPECT_EQ(b.Q(fpQ), TLogicState::Low);
  }
}

TEST(FlipFlop, ResetLeavesUnlinkedControlsInactive) {
  TFlipFlopBench b(TFlipFlopFunction::D, TFlipFlopTrigger::Rising, {fpData});
  TFlipFlop& ff = b.FF();
  // Reset puts unlinked preset, clear and clock at HIGH. Were preset or clear left UNKNOWN, they
  // would count as invalid and make the outputs UNKNOWN. The data input is linked but not yet
  // driven, so it stays UNKNOWN.
  for (int32_t pin : {fpPreset, fpClear, fpClock}) EXPECT_EQ(ff.GetPinValue(pin), TLogicState::High) << pin;
  EXPECT_EQ(ff.GetPinValue(fpQ), TLogicState::Unknown);
  EXPECT_EQ(ff.GetPinValue(fpNotQ), TLogicState::Unknown);
  EXPECT_EQ(ff.GetPinValue(fpData), TLogicState::Unknown);
  EXPECT_EQ(ff.GetPinCount(), 6);
  EXPECT_EQ(ff.InstanceName(), "FF_D_PosEdge");
}

TEST(FlipFlop, HoldDelayMustStayBelowBothQDelays) {
  TFlipFlop ff(1, TFlipFlopFunction::D, TFlipFlopTrigger::Rising);
  // The Q delays are set first because the hold delay is checked against them. The smaller one,
  // 4000, is the limit and is itself excluded: 3999 passes and 4000 does not. Zero and negative
  // values are refused too.
  EXPECT_TRUE(ff.SetDelay(TDelayType::Fall, 4000));
  EXPECT_TRUE(ff.SetDelay(TDelayType::Rise, 5000));
  struct TCaseType {
    TKernelTime Hold;
    bool Accepted;
  };
  for (const TCaseType& k : {TCaseType{1000, true}, TCaseType{3999, true}, TCaseType{4000, false},
                             TCaseType{4500, false}, TCaseType{0, false}, TCaseType{-5, false}}) {
    EXPECT_EQ(ff.SetDelay(TDelayType::Hold, k.Hold), k.Accepted) << k.Hold;
  }
  // The refused values left the last accepted one in place.
  EXPECT_EQ(ff.GetDelay(TDelayType::Hold), 3999);
  EXPECT_TRUE(ff.SetDelay(TDelayType::Setup, 2000));
  EXPECT_EQ(ff.GetDelay(TDelayType::Setup), 2000);
  // A flip-flop has no delay of this type, so setting it fails and reading it gives 0.
  EXPECT_FALSE(ff.SetDelay(TDelayType::Output, 2000));
  EXPECT_EQ(ff.GetDelay(TDelayType::Output), 0);
}

TEST(FlipFlop, CombinationsWithoutAModelIgnoreTheirInputs) {
  struct TCaseType {
    TFlipFlopFunction Function;
    TFlipFlopTrigger Trigger;
    // A combination without a model need not be an error: the first four rows report None, and the
    // others flag a bad trigger or type.
    TComponentError ErrorCode;
  };
  for (const TCaseType& k :
       {TCaseType{TFlipFlopFunction::T, TFlipFlopTrigger::Rising, TComponentError::None},
        TCaseType{TFlipFlopFunction::D, TFlipFlopTrigger::MasterSlave, TComponentError::None},
        TCaseType{TFlipFlopFunction::JK, TFlipFlopTrigger::Latch, TComponentError::None},
        TCaseType{TFlipFlopFunction::RS, TFlipFlopTrigger::Rising, TComponentError::None},
        TCaseType{TFlipFlopFunction::E, TFlipFlopTrigger::Latch, TComponentError::BadTrigger},
        TCaseType{TFlipFlopFunction::D, static_cast<TFlipFlopTrigger>(9), TComponentError::BadTrigger},
        TCaseType{static_cast<TFlipFlopFunction>(7), TFlipFlopTrigger::Rising, TComponentError::BadType}}) {
    SCOPED_TRACE(::testing::Message() << "function " << int(k.Function) << " trigger " << int(k.Trigger));
    TFlipFlopBench b(k.Function, k.Trigger, {fpClock, fpData});
    b.Apply(fpData, TLogicState::High, 100);
    b.Pulse(200);
    b.Settle();
    // The probe on Q must have seen no change at all, not even one to UNKNOWN.
    EXPECT_TRUE(b.Seen[b.Out[fpQ]].empty()) << int(k.Function) << "/" << int(k.Trigger);
    // The HIGH sent at 100 is not stored on the pin, so these devices drop their inputs rather
    // than just failing to act on them.
    EXPECT_EQ(b.FF().GetPinValue(fpData), TLogicState::Unknown) << int(k.Function) << "/" << int(k.Trigger);
    EXPECT_EQ(b.FF().GetErrorCode(), k.ErrorCode) << int(k.Function) << "/" << int(k.Trigger);
  }
}

// Two loads closer together than the Q delays differ: the outputs end on
// the state loaded last.
TEST(FlipFlop, OutputsEndOnTheStateLoadedLast) {
  TFlipFlopBench b(TFlipFlopFunction::D, TFlipFlopTrigger::Rising);
  b.Apply(fpData, TLogicState::High, 100);
  b.Apply(fpClock, TLogicState::High, 200);  // Q HIGH due at 207
  b.Apply(fpClock, TLogicState::Low, 201);
  b.Apply(fpData, TLogicState::Low, 201);
  b.Apply(fpClock, TLogicState::High, 203);  // Q LOW due at 208
  b.Settle();
  // HIGH is due at 200 + 7 and LOW at 203 + 5, so the later load is also delivered later and both
  // changes appear.
  EXPECT_EQ(b.QChanges(fpQ), (std::vector<TSeen>{{207, TLogicState::High}, {208, TLogicState::Low}}));
  EXPECT_EQ(b.Q(fpNotQ), TLogicState::High);
  // Now the other way round: the later load is due first and the earlier is dropped.
  b.C.SetDelay(b.Dev, TDelayType::Rise, 9);
  // With a rise of 9 and a fall of 2, the load at 402 is due at 404, before the 409 of the load at
  // 400. If the earlier change stayed queued, Q would end HIGH while the state is LOW.
  b.C.SetDelay(b.Dev, TDelayType::Fall, 2);
  b.Apply(fpClock, TLogicState::Low, 300);
  b.Apply(fpData, TLogicState::High, 300);
  b.Apply(fpClock, TLogicState::High, 400);  // Q HIGH due at 409
  b.Apply(fpClock, TLogicState::Low, 401);
  b.Apply(fpData, TLogicState::Low, 401);
  b.Apply(fpClock, TLogicState::High, 402);  // Q LOW due at 404
  b.Settle();
  EXPECT_EQ(b.Q(fpQ), TLogicState::Low);
  EXPECT_EQ(b.Q(fpNotQ), TLogicState::High);
  // The stored state and the value on the output pin must agree once all changes are delivered.
  EXPECT_EQ(b.FF().GetState(), TLogicState::Low);
  EXPECT_EQ(b.FF().GetPinValue(fpQ), TLogicState::Low);
}
