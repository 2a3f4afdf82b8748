// Gates (folding, delays, inertial cancelling), wired nodes and multiplexers.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"

using namespace zelk;
using kernel_test::TKernelBench;
using kernel_test::TSeen;
using kernel_test::TWarningSeen;

namespace {

// These tests build small circuits on a bench, post input values at chosen picosecond times, run
// the kernel, and compare what the probes recorded with expectations written without the kernel's
// own code. The benches follow one order: add the component, drive its inputs, probe its output,
// set delays, then reset before any stimulus is posted. Expected supplies the gate truth tables to
// both the exhaustive fold test and the random delay test, while the node test carries its own
// resolution table. Value reads the final level, Changes the times at which the output took a new
// value, and Warnings the runtime errors raised on the way. The order of this array matters,
// because the exhaustive loops use base-4 digits as indices into it.
const TLogicState kLevels[] = {TLogicState::Low, TLogicState::High, TLogicState::HighZ, TLogicState::Unknown};

// The gate functions as plain statements about their inputs.
TLogicState Expected(TGateKind kind, const std::vector<TLogicState>& in) {
  // A dominant level decides the result even beside an open input, so Low and High are looked for
  // separately from the open values. AND tests anyLow before anyOpen and OR tests anyHigh before
  // anyOpen; swapping the tests would turn {Low, Unknown} on an AND from Low into Unknown.
  const bool anyLow = std::count(in.begin(), in.end(), TLogicState::Low) > 0;
  const bool anyHigh = std::count(in.begin(), in.end(), TLogicState::High) > 0;
  const bool anyOpen = std::any_of(in.begin(), in.end(),
                                   [](TLogicState v) { return v == TLogicState::HighZ || v == TLogicState::Unknown; });
  // Leaves Unknown as it is, so NAND and NOR can invert the folded result without losing an
  // undecided one.
  const auto invert = [](TLogicState v) {
    return v == TLogicState::Low ? TLogicState::High : v == TLogicState::High ? TLogicState::Low : v;
  };
  switch (kind) {
    case TGateKind::AND:
    case TGateKind::NAND: {
      const TLogicState v = anyLow ? TLogicState::Low : anyOpen ? TLogicState::Unknown : TLogicState::High;
      return kind == TGateKind::AND ? v : invert(v);
    }
    case TGateKind::OR:
    case TGateKind::NOR: {
      const TLogicState v = anyHigh ? TLogicState::High : anyOpen ? TLogicState::Unknown : TLogicState::Low;
      return kind == TGateKind::OR ? v : invert(v);
    }
    case TGateKind::EXOR:
      // Parity of the High inputs: four High among eight give Low, three among six give High. One
      // open input makes the parity undecidable, whatever the others are.
      return anyOpen ? TLogicState::Unknown
                     : (std::count(in.begin(), in.end(), TLogicState::High) % 2 ? TLogicState::High : TLogicState::Low);
    case TGateKind::NOT:
      // The open test has to come first, since invert alone would pass HighZ through instead of
      // turning it into Unknown.
      return anyOpen ? TLogicState::Unknown : invert(in[0]);
    default:
      // BUFFER ends up here and copies its single input, with HighZ again read as Unknown.
      return anyOpen ? TLogicState::Unknown : in[0];
  }
}

// A gate whose inputs each have their own input port, and a probe on its output.
struct TGateBench : TKernelBench {
  // The unequal default delays let a change to Low overtake an earlier change to High, which the
  // cancelling tests rely on.
  TGateBench(TGateKind kind, int inputs, TKernelTime rise = 5, TKernelTime fall = 2) {
    Gate = C.AddGate(kind, inputs);
    for (int i = 0; i < inputs; ++i) Ports.push_back(Drive(Gate, 2 + i));
    Out = Probe(Gate, 1);
    C.SetDelay(Gate, TDelayType::Rise, rise);
    C.SetDelay(Gate, TDelayType::Fall, fall);
    // Reset comes last, when the links and both delays are in place, so each test starts from a
    // fully wired gate.
    C.Reset();
  }
  TLogicGate& G() { return *Get<TLogicGate>(Gate); }
  int32_t Gate;
  int32_t Out;
  std::vector<int32_t> Ports;
};

}  // namespace

TEST(LogicGate, EveryKindFoldsItsInputsWithHighImpedanceAsUnknown) {
  for (TGateKind kind : {TGateKind::AND, TGateKind::OR, TGateKind::NAND, TGateKind::NOR, TGateKind::EXOR}) {
    for (int inputs : {2, 3}) {
      int combos = 1;
      for (int i = 0; i < inputs; ++i) combos *= 4;
      // Each code is one input combination, read as base-4 digits with the first input lowest.
      // With three inputs, code 27 gives the digits 3, 2, 1 and so Unknown, HighZ, High.
      for (int code = 0; code < combos; ++code) {
        // A new bench for each combination keeps the result from depending on the values of the
        // previous one.
        TGateBench b(kind, inputs);
        std::vector<TLogicState> in;
        for (int i = 0, c = code; i < inputs; ++i, c /= 4) in.push_back(kLevels[c % 4]);
        for (int i = 0; i < inputs; ++i) b.Set(b.Ports[static_cast<size_t>(i)], in[static_cast<size_t>(i)], 0);
        b.Settle();
        // Checks the fold on the gate's pins directly; the next check follows the same result
        // through the output delay to the probe, so a failure in only one of them tells folding
        // from delivery.
        EXPECT_EQ(b.G().Compute(), Expected(kind, in)) << int(kind) << " code " << code;
        EXPECT_EQ(b.Value(b.Out), Expected(kind, in)) << int(kind) << " code " << code;
      }
    }
  }
  for (TGateKind kind : {TGateKind::NOT, TGateKind::BUFFER}) {
    for (TLogicState v : kLevels) {
      TGateBench b(kind, 1);
      b.Set(b.Ports[0], v, 0);
      b.Settle();
      EXPECT_EQ(b.Value(b.Out), Expected(kind, {v})) << int(kind) << " " << int(v);
    }
  }
}

TEST(LogicGate, WideGatesAndListedCases) {
  struct TCaseType {
    TGateKind Kind;
    std::vector<TLogicState> In;
    TLogicState Out;
  };
  // The rows cover an open input in either position, a single deciding input at the far end of a
  // wide gate, and odd and even parity over six and eight inputs.
  const TCaseType cases[] = {
      {TGateKind::AND, {TLogicState::Low, TLogicState::Unknown}, TLogicState::Low},
      {TGateKind::AND, {TLogicState::High, TLogicState::HighZ}, TLogicState::Unknown},
      {TGateKind::NAND, {TLogicState::High, TLogicState::HighZ}, TLogicState::Unknown},
      {TGateKind::EXOR, {TLogicState::High, TLogicState::HighZ}, TLogicState::Unknown},
      {TGateKind::EXOR, {TLogicState::HighZ, TLogicState::High}, TLogicState::Unknown},
      {TGateKind::AND, std::vector<TLogicState>(8, TLogicState::High), TLogicState::High},
      {TGateKind::NAND,
       {TLogicState::High, TLogicState::High, TLogicState::High, TLogicState::High, TLogicState::High,
        TLogicState::High, TLogicState::High, TLogicState::Low},
       TLogicState::High},
      {TGateKind::OR,
       {TLogicState::Low, TLogicState::Low, TLogicState::Low, TLogicState::Low, TLogicState::Low, TLogicState::Unknown},
       TLogicState::Unknown},
      {TGateKind::NOR,
       {TLogicState::Low, TLogicState::Low, TLogicState::Low, TLogicState::Low, TLogicState::High},
       TLogicState::Low},
      {TGateKind::EXOR,
       {TLogicState::High, TLogicState::High, TLogicState::High, TLogicState::Low, TLogicState::Low, TLogicState::Low,
        TLogicState::Low, TLogicState::High},
       TLogicState::Low},
      {TGateKind::EXOR,
       {TLogicState::High, TLogicState::High, TLogicState::High, TLogicState::Low, TLogicState::Low, TLogicState::Low},
       TLogicState::High},
  };
  for (const TCaseType& k : cases) {
    // The row number comes from pointer subtraction, which works only because k is a reference
    // into the array; a copy would have an unrelated address.
    SCOPED_TRACE(::testing::Message() << "row " << &k - cases << ", kind " << int(k.Kind));
    TGateBench b(k.Kind, static_cast<int>(k.In.size()));
    for (size_t i = 0; i < k.In.size(); ++i) b.Set(b.Ports[i], k.In[i], 0);
    b.Settle();
    EXPECT_EQ(b.Value(b.Out), k.Out) << int(k.Kind) << " with " << k.In.size() << " inputs";
  }
}

TEST(LogicGate, RiseAndFallDelaysDependOnTheNewValue) {
  // Rise 7 and fall 3 differ, so the recorded times show which delay was used: 0 + 7 = 7, 20 + 3 =
  // 23 and 40 + 3 = 43.
  TGateBench b(TGateKind::NOT, 1, 7, 3);
  b.Set(b.Ports[0], TLogicState::Low, 0);       // -> HIGH after the rise delay
  b.Set(b.Ports[0], TLogicState::High, 20);     // -> LOW after the fall delay
  b.Set(b.Ports[0], TLogicState::HighZ, 40);    // -> UNKNOWN after the fall delay
  b.Set(b.Ports[0], TLogicState::Unknown, 60);  // same result: nothing scheduled
  b.Settle();
  EXPECT_EQ(b.Changes(b.Out),
            (std::vector<TSeen>{{7, TLogicState::High}, {23, TLogicState::Low}, {43, TLogicState::Unknown}}));
  EXPECT_EQ(b.G().GetLastValue(), TLogicState::Unknown);
  // The clock stands at the last input change, not at the last output change at 43, because the
  // input event at 60 was still processed.
  EXPECT_EQ(b.C.GetNow(), 60);
}

// Rise 5 ps, fall 2 ps: a change to HIGH scheduled at 100 for 105 is
// overtaken at 101 by a change to LOW due at 103, and dropped.
TEST(LogicGate, AFasterChangeCancelsTheSlowerOneItOvertakes) {
  TGateBench b(TGateKind::BUFFER, 1);
  b.Set(b.Ports[0], TLogicState::Low, 0);
  b.Set(b.Ports[0], TLogicState::High, 100);
  b.Set(b.Ports[0], TLogicState::Low, 101);
  // Stops after both evaluations but before either result falls due, while the cancel window can
  // still be read.
  b.RunTo(101);
  // The window runs from the due time of the faster change, 101 + 2 = 103, to that of the
  // overtaken one, 100 + 5 = 105.
  EXPECT_EQ(b.G().GetCancelFrom(), 103);
  EXPECT_EQ(b.G().GetCancelTo(), 105);
  b.Settle();
  // Only the first Low shows. The High due at 105 is dropped, and the Low due at 103 finds the
  // output already Low.
  EXPECT_EQ(b.Changes(b.Out), (std::vector<TSeen>{{2, TLogicState::Low}}));
  // Time still advances to 105 although nothing changes there: the overtaken change stays queued
  // and is discarded when its turn comes.
  EXPECT_EQ(b.C.GetNow(), 105);
  EXPECT_EQ(b.G().GetPinValue(1), TLogicState::Low);
  EXPECT_FALSE(b.G().IsSwitching());
}

// A change scheduled after the window was set, falling due inside it, was
// not overtaken by anything and must arrive; the output always ends on the
// value the gate scheduled last.
TEST(LogicGate, ChangesScheduledAfterAnOvertakingAreKept) {
  struct TCaseType {
    const char* Name;
    // Both rows first open the window 103 to 105. An input change at 103 falls due at 105,
    // together with the dropped High, and one at 102 falls due at 104, between the two ends.
    TKernelTime UnknownAt;   // when the input goes UNKNOWN (fall delay 2)
    std::vector<TSeen> Out;  // changes seen on the output
  };
  const TCaseType cases[] = {
      {"due at the end of the window", 103, {{2, TLogicState::Low}, {105, TLogicState::Unknown}}},
      {"due inside the window", 102, {{2, TLogicState::Low}, {104, TLogicState::Unknown}}},
  };
  for (const TCaseType& k : cases) {
    SCOPED_TRACE(k.Name);
    TGateBench b(TGateKind::BUFFER, 1);
    b.Set(b.Ports[0], TLogicState::Low, 0);
    b.Set(b.Ports[0], TLogicState::High, 100);
    b.Set(b.Ports[0], TLogicState::Low, 101);
    b.Set(b.Ports[0], TLogicState::Unknown, k.UnknownAt);
    b.Settle();
    EXPECT_EQ(b.Changes(b.Out), k.Out) << k.Name;
    EXPECT_EQ(b.G().GetPinValue(1), b.G().GetLastValue()) << k.Name;
    EXPECT_EQ(b.G().GetPinValue(1), TLogicState::Unknown) << k.Name;
    // The dropped change must be counted off as well as the delivered ones, or the gate would look
    // busy for good.
    EXPECT_EQ(b.G().GetPendingChanges(), 0) << k.Name;
  }
}

// Transport semantics written out independently: every evaluation replaces
// the transactions at or after its own time.
TEST(LogicGate, RandomStimuliFollowTheTransportReference) {
  // The fixed seed makes every run draw the same rounds, so a reported round number can be
  // reproduced. Adding or moving a draw changes all the rounds after it.
  std::mt19937 rng(4711);
  for (int round = 0; round < 200; ++round) {
    // The cast takes the enumerator values 0 to 4, so this line depends on the order of TGateKind:
    // each of those kinds has to accept two inputs.
    const TGateKind kind = static_cast<TGateKind>(rng() % 5);
    // Delays run from 1 to 12 and are never zero, so a result is always due later than the
    // evaluation that produced it.
    const TKernelTime rise = 1 + rng() % 12, fall = 1 + rng() % 12;
    TGateBench b(kind, 2, rise, fall);
    // Random input changes, several at equal times.
    std::vector<std::vector<std::pair<TKernelTime, TLogicState>>> stim(2);
    for (auto& s : stim) {
      TKernelTime t = 0;
      for (int i = 0; i < 12; ++i) {
        s.push_back({t, kLevels[rng() % 4]});
        // The step is 0 to 7, so one port can get several values at the same time, and the two
        // ports can change together.
        t += rng() % 8;
      }
    }
    for (size_t i = 0; i < 2; ++i)
      for (auto [t, v] : stim[i]) b.Set(b.Ports[i], v, t);
    b.Settle();

    // Reference: inputs start UNKNOWN (linked pins), output UNKNOWN.
    std::vector<std::pair<TKernelTime, TLogicState>> events;  // (time, value) of the output, in time order
    // Results scheduled but not yet due. Entries at or after a new due time are erased before it
    // is added, so no two entries share a time and the sort in mature has no ties to break.
    std::vector<std::pair<TKernelTime, TLogicState>> pending;
    std::vector<TLogicState> in(2, TLogicState::Unknown);
    TLogicState out = TLogicState::Unknown;
    std::vector<TKernelTime> times;
    for (auto& s : stim)
      for (auto& e : s) times.push_back(e.first);
    std::sort(times.begin(), times.end());
    // Each distinct time is visited once, after all input values posted for it are known, so
    // simultaneous changes lead to a single evaluation.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    // Moves every result due by upTo to the output. Only a real change of value is recorded, to
    // match Changes, which leaves out repeated values.
    auto mature = [&](TKernelTime upTo) {
      std::sort(pending.begin(), pending.end(), [](auto& x, auto& y) { return x.first < y.first; });
      while (!pending.empty() && pending.front().first <= upTo) {
        if (pending.front().second != out) {
          out = pending.front().second;
          events.push_back(pending.front());
        }
        pending.erase(pending.begin());
      }
    };
    for (TKernelTime t : times) {
      mature(t);
      std::vector<TLogicState> before = in;
      for (size_t i = 0; i < 2; ++i)
        for (auto& e : stim[i])
          if (e.first == t) in[i] = e.second;  // the last one posted at a time wins
      // The node passes HIZ through; the gate reads it as UNKNOWN.
      auto seen = [](TLogicState v) { return v; };
      // When neither input differs from before, there is no evaluation and the pending results
      // stay untouched.
      if (seen(before[0]) == seen(in[0]) && seen(before[1]) == seen(in[1])) continue;
      const TLogicState r = Expected(kind, in);
      const TKernelTime due = t + (r == TLogicState::High ? rise : fall);
      // For example, with rise 9 and fall 2, a High evaluated at 10 is due at 19; a Low evaluated
      // at 12 is due at 14 and removes it, so the High never reaches the output.
      pending.erase(std::remove_if(pending.begin(), pending.end(), [&](auto& p) { return p.first >= due; }),
                    pending.end());
      pending.push_back({due, r});
    }
    // No input changes remain, so the largest time serves as the bound that lets everything still
    // pending arrive.
    mature(NoEventTime);
    std::vector<TSeen> expected;
    for (auto& e : events) expected.push_back({e.first, e.second});
    ASSERT_EQ(b.Changes(b.Out), expected) << "round " << round << " kind " << int(kind);
  }
}

TEST(WiredNode, ResolvesEveryDriverMixWithTheConflictWarnings) {
  // Reference by counting the drivers that are not HIZ.
  auto expected = [](const std::vector<TLogicState>& d, TLogicState& value, std::optional<TRunningError>& warning) {
    const auto n = [&](TLogicState v) { return std::count(d.begin(), d.end(), v); };
    // The order of the tests below decides mixed cases. {Low, High, Unknown} counts as a Low and
    // High conflict, {Low, Unknown} as an unknown conflict, and {Low, Low} keeps its value but
    // still warns. HighZ drivers are not counted.
    const auto l = n(TLogicState::Low), h = n(TLogicState::High), u = n(TLogicState::Unknown);
    warning.reset();
    // Stands as the result for the two conflict branches, which set only the warning.
    value = TLogicState::Unknown;
    if (l > 0 && h > 0)
      warning = TRunningError::MoreOutputsToNode;
    else if (u > 0 && l + h + u > 1)
      warning = TRunningError::MoreUnknownOutputsToNode;
    else if (u == 1)
      value = TLogicState::Unknown;
    else if (l > 1)
      value = TLogicState::Low, warning = TRunningError::MoreLowOutputsToNode;
    else if (h > 1)
      value = TLogicState::High, warning = TRunningError::MoreHighOutputsToNode;
    else
      value = l ? TLogicState::Low : h ? TLogicState::High : TLogicState::HighZ;
  };
  // With no drivers there is one combination, the empty one, and the node is expected to resolve
  // to HighZ.
  for (int drivers = 0; drivers <= 3; ++drivers) {
    int combos = 1;
    for (int i = 0; i < drivers; ++i) combos *= 4;
    for (int code = 0; code < combos; ++code) {
      TKernelBench b;
      // The last node pin stays unlinked: a driver that is always HIZ.
      const int32_t node = b.C.AddNode(drivers + 2);
      const int32_t out = b.C.AddOutPort();
      std::vector<int32_t> ports;
      for (int i = 0; i < drivers; ++i) {
        b.C.AddInPort();
        // Set addresses an input port by its number, counted from 1, while Link needs the
        // component id, so both are used here.
        ports.push_back(b.C.InPortCount());
        ASSERT_TRUE(b.C.Link(node, i + 1, b.C.InPort(b.C.InPortCount()).Id, 1));
      }
      ASSERT_TRUE(b.C.Link(node, drivers + 1, out, 1));
      b.C.Reset();
      std::vector<TLogicState> d;
      for (int i = 0, c = code; i < drivers; ++i, c /= 4) d.push_back(kLevels[c % 4]);
      // All drivers change at the same time, so the node has to resolve once, on the complete set.
      // That is why exactly one warning at 50 is expected rather than one for each driver.
      for (int i = 0; i < drivers; ++i) b.Set(ports[static_cast<size_t>(i)], d[static_cast<size_t>(i)], 50);
      // A node without drivers resolves as soon as anything makes it evaluate.
      if (drivers == 0) b.C.PostEvent(TMessageKind::InputChanged, node, TLogicState::HighZ, drivers + 2, 50);
      b.Settle();
      TLogicState value;
      std::optional<TRunningError> warning;
      expected(d, value, warning);
      EXPECT_EQ(b.Value(out), value) << drivers << " drivers, code " << code;
      if (!warning)
        EXPECT_TRUE(b.Warnings.empty()) << drivers << " drivers, code " << code;
      else
        EXPECT_EQ(b.Warnings, (std::vector<TWarningSeen>{{50, *warning, node}}))
            << drivers << " drivers, code " << code;
    }
  }
}

TEST(WiredNode, AConflictRaisesItsWarningAtEveryResolution) {
  TKernelBench b;
  const int32_t node = b.C.AddNode(3);
  const int32_t out = b.C.AddOutPort();
  for (int i = 1; i <= 2; ++i) ASSERT_TRUE(b.C.Link(node, i, b.C.AddInPort(), 1));
  ASSERT_TRUE(b.C.Link(node, 3, out, 1));
  b.C.Reset();
  b.Set(1, TLogicState::Low, 0);
  b.Set(2, TLogicState::High, 0);
  b.Set(2, TLogicState::Unknown, 10);
  b.Set(2, TLogicState::HighZ, 20);
  b.Set(1, TLogicState::HighZ, 30);
  b.Settle();
  // At 0 the drivers are Low and High, at 10 Low and Unknown, and each conflict warns. At 20 only
  // Low is left and at 30 no driver at all, so those two resolutions are silent.
  EXPECT_EQ(b.Warnings, (std::vector<TWarningSeen>{{0, TRunningError::MoreOutputsToNode, node},
                                                   {10, TRunningError::MoreUnknownOutputsToNode, node}}));
  EXPECT_EQ(b.Changes(out),
            (std::vector<TSeen>{{0, TLogicState::Unknown}, {20, TLogicState::Low}, {30, TLogicState::HighZ}}));
  EXPECT_EQ(b.Get<TKernelNode>(node)->GetState(), 2);
  // The conflict at 0 re-drove the net although its value stayed UNKNOWN.
  EXPECT_EQ(b.Seen[out].front(), (TSeen{0, TLogicState::Unknown}));
  // Seen keeps every drive of the net, including those that repeat the value, while Changes leaves
  // the repeats out.
  EXPECT_EQ(b.Seen[out][1], (TSeen{10, TLogicState::Unknown}));
}

namespace {

// Pins are addressed by role: 1 is the output, select inputs start at 2 and data inputs at 8,
// whatever the number of selects. There are 1 << selects data inputs.
struct TMuxBench : TKernelBench {
  explicit TMuxBench(int selects) : Selects(selects) {
    Mux = C.AddMultiplexer(selects);
    for (int k = 0; k < selects; ++k) Select.push_back(Drive(Mux, 2 + k));
    for (int d = 0; d < (1 << selects); ++d) Data.push_back(Drive(Mux, 8 + d));
    Out = Probe(Mux, 1);
    C.SetDelay(Mux, TDelayType::Output, 5);
    C.Reset();
  }
  // Select[0] carries the highest bit. With three selects, index 6 is binary 110 and sets them to
  // High, High, Low.
  void SetIndex(int index, TKernelTime t) {
    for (int k = 0; k < Selects; ++k)
      Set(Select[static_cast<size_t>(k)], (index >> (Selects - 1 - k)) & 1 ? TLogicState::High : TLogicState::Low, t);
  }
  int Selects;
  int32_t Mux, Out;
  std::vector<int32_t> Select, Data;
};

}  // namespace

TEST(Multiplexer, PinRolesInterleaveSelectAndDataPins) {
  TKernelCircuit c;
  const int32_t mux = c.AddMultiplexer(3);
  TKernelComponent* m = c.Component(mux);
  // Three selects, eight data inputs and one output.
  EXPECT_EQ(m->GetPinCount(), 12);
  std::vector<int32_t> pins;
  for (int role = 1; role <= 15; ++role) pins.push_back(m->MapPin(role));
  // Roles 5 to 7 are select roles that a three-select multiplexer lacks, so they map to 0. The
  // other twelve roles cover pins 1 to 12 once each.
  EXPECT_EQ(pins, (std::vector<int32_t>{1, 4, 7, 12, 0, 0, 0, 2, 3, 5, 6, 8, 9, 10, 11}));
  EXPECT_EQ(m->MapPin(16), 0);
  EXPECT_EQ(m->InstanceName(), "Mux_3_Controls");
  const int32_t big = c.AddMultiplexer(7);
  // Seven selects are reported as an error, yet the component still gets its full set of pins and
  // a working role mapping.
  EXPECT_EQ(c.Component(big)->GetErrorCode(), TComponentError::MuxSelects);
  EXPECT_EQ(c.Component(big)->GetPinCount(), 7 + 128 + 1);
  EXPECT_EQ(c.Component(big)->MapPin(7), 71);
}

TEST(Multiplexer, SelectsTheDataInputNamedByTheSelectInputs) {
  for (int selects : {1, 2, 3}) {
    const int n = 1 << selects;
    for (int index = 0; index < n; ++index) {
      TMuxBench b(selects);
      // Data d is HIGH exactly for d == index, or LOW exactly there.
      for (bool high : {true, false}) {
        // The second pass reuses the bench and inverts every data input while the select stays the
        // same, so the output has to follow the data alone. Running on for 50 leaves ample room
        // for the delay of 5.
        const TKernelTime t = high ? 0 : 100;
        for (int d = 0; d < n; ++d)
          b.Set(b.Data[static_cast<size_t>(d)], (d == index) == high ? TLogicState::High : TLogicState::Low, t);
        b.SetIndex(index, t);
        b.RunTo(t + 50);
        EXPECT_EQ(b.Value(b.Out), high ? TLogicState::High : TLogicState::Low)
            << selects << " selects, index " << index;
      }
    }
  }
  // Select roles 2 and 3 at HIGH, LOW pick data role 10.
  TMuxBench b(2);
  // Data[2] has role 8 + 2 = 10, and the selects High, Low spell binary 10, which is index 2.
  b.Set(b.Data[2], TLogicState::High, 0);
  b.Set(b.Select[0], TLogicState::High, 0);
  b.Set(b.Select[1], TLogicState::Low, 0);
  b.Settle();
  EXPECT_EQ(b.Get<TMultiplexer>(b.Mux)->GetSelected(), b.C.Component(b.Mux)->MapPin(10));
  EXPECT_EQ(b.Changes(b.Out), (std::vector<TSeen>{{5, TLogicState::High}}));
}

TEST(Multiplexer, UnselectedDataIsIgnoredAndUnknownSelectsGiveUnknown) {
  TMuxBench b(1);
  // Before the first select change no data input is selected.
  b.Set(b.Data[0], TLogicState::High, 0);
  b.Settle();
  EXPECT_TRUE(b.Seen[b.Out].empty());
  b.SetIndex(0, 10);
  b.Set(b.Data[1], TLogicState::High, 30);   // not selected
  b.Set(b.Data[0], TLogicState::HighZ, 50);  // selected: UNKNOWN
  b.Set(b.Select[0], TLogicState::Unknown, 70);
  b.Set(b.Data[0], TLogicState::Low, 90);  // nothing selected now
  b.Settle();
  // The select at 10 brings in the High already waiting on Data[0], seen at 15, and the HighZ at
  // 50 shows as Unknown at 55. The invalid select at 70 also gives Unknown, so it adds no change.
  EXPECT_EQ(b.Changes(b.Out), (std::vector<TSeen>{{15, TLogicState::High}, {55, TLogicState::Unknown}}));
  EXPECT_EQ(b.Warnings, (std::vector<TWarningSeen>{{70, TRunningError::InvalidControls, b.Mux}}));
  // With no data input selected, the stored selection reads 255 rather than a pin number.
  EXPECT_EQ(b.Get<TMultiplexer>(b.Mux)->GetSelected(), 255);
}

// A select that flips back before the first change arrived must not leave
// that change standing on the output.
TEST(Multiplexer, OutputFollowsASelectThatFlipsWithinTheDelay) {
  TMuxBench b(1);
  b.Set(b.Data[0], TLogicState::Low, 0);
  b.Set(b.Data[1], TLogicState::High, 0);
  b.SetIndex(0, 0);
  b.SetIndex(1, 20);
  // The High pulse lasts 2, less than the delay of 5, and is still delivered from 25 to 27: one
  // delay applies to both directions, so neither change overtakes the other.
  b.SetIndex(0, 22);
  b.Settle();
  EXPECT_EQ(b.Changes(b.Out),
            (std::vector<TSeen>{{5, TLogicState::Low}, {25, TLogicState::High}, {27, TLogicState::Low}}));
}
