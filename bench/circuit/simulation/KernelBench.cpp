// Speed of the simulation kernel: a ring oscillator as long as the 1024
// kernel components allow (every stage an inverter and the node of its net,
// as the simulator builds them; and without nodes, inverters wired
// directly), and a chain of counters each clocked by the one before.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/Counters.h"
#include "circuit/simulation/Gates.h"

using namespace zelk;

namespace {

constexpr TKernelTime kRise = 5000, kFall = 4000;

// A NAND whose second input enables the ring, then NOT gates, the last one
// feeding the NAND: an odd number of inverting stages.  With nodes every
// stage is a gate plus the node of its output net.
struct TRing {
  TKernelCircuit C;
  std::vector<int32_t> Gates;

  // Sparse: one edge runs round the ring.  Dense: every stage starts LOW
  // and all of them switch together at every step.
  TRing(bool withNodes, bool dense) {
    const int32_t port = C.AddInPort();
    const int32_t stages = withNodes ? (kMaxKernelComponents - 2) / 2 : kMaxKernelComponents - 1;
    for (int32_t i = 0; i < stages; ++i) {
      Gates.push_back(i == 0 ? C.AddGate(TGateKind::NAND, 2) : C.AddGate(TGateKind::NOT, 1));
      C.SetDelay(Gates.back(), TDelayType::Rise, kRise);
      C.SetDelay(Gates.back(), TDelayType::Fall, kFall);
    }
    if (withNodes) {
      const int32_t enable = C.AddNode(2);
      Check(C.Link(enable, 1, port, 1) && C.Link(enable, 2, Gates[0], 3));
      for (int32_t i = 0; i < stages; ++i) {
        const int32_t node = C.AddNode(2);
        Check(C.Link(node, 1, Gates[static_cast<size_t>(i)], 1) &&
              C.Link(node, 2, Gates[static_cast<size_t>((i + 1) % stages)], 2));
      }
    } else {
      Check(C.Link(port, 1, Gates[0], 3));
      for (int32_t i = 0; i < stages; ++i)
        Check(C.Link(Gates[static_cast<size_t>(i)], 1, Gates[static_cast<size_t>((i + 1) % stages)], 2));
    }
    if (C.Component(kMaxKernelComponents) == nullptr) throw std::runtime_error("ring does not fill the kernel");
    C.Reset();
    if (dense) {
      C.SetInput(1, TLogicState::High, 0);
      for (int32_t g : Gates) C.PostEvent(TMessageKind::ChangeOutput, g, TLogicState::Low, 1, 0);
      C.Step();
    } else {
      // Enable LOW settles every stage, then HIGH starts the oscillation.
      C.SetInput(1, TLogicState::Low, 0);
      while (!C.IsQueueEmpty()) C.Step();
      C.SetInput(1, TLogicState::High, C.GetNow() + 1000);
      C.Step();  // the enable arrives
    }
  }
  static void Check(bool ok) {
    if (!ok) throw std::runtime_error("ring link failed");
  }
  // Gate outputs that changed over Steps steps, counted the slow way.
  int64_t CountTransitions(int steps) {
    std::vector<TLogicState> before;
    for (int32_t g : Gates) before.push_back(C.Component(g)->GetPinValue(1));
    int64_t changes = 0;
    for (int s = 0; s < steps; ++s) {
      C.Step();
      for (size_t i = 0; i < Gates.size(); ++i) {
        const TLogicState v = C.Component(Gates[i])->GetPinValue(1);
        if (v != before[i]) ++changes;
        before[i] = v;
      }
    }
    return changes;
  }
};

void RingBenchmark(benchmark::State& state, bool withNodes, bool dense) {
  TRing ring(withNodes, dense);
  // Sparse: every time step is one gate transition; dense: every gate switches at every step.
  const int64_t perStep = dense ? static_cast<int64_t>(ring.Gates.size()) : 1;
  if (ring.CountTransitions(dense ? 20 : 3000) != (dense ? 20 : 3000) * perStep)
    state.SkipWithError("unexpected number of transitions per step");
  const int stepsPerIteration = dense ? 20 : 10000;
  int64_t transitions = 0;
  for (auto _ : state) {
    for (int i = 0; i < stepsPerIteration; ++i) ring.C.Step();
    transitions += stepsPerIteration * perStep;
  }
  state.counters["stages"] = static_cast<double>(ring.Gates.size());
  state.counters["transitions/s"] = benchmark::Counter(static_cast<double>(transitions), benchmark::Counter::kIsRate);
}

void BM_InverterRingWithNodes(benchmark::State& state) { RingBenchmark(state, true, false); }
void BM_InverterRingDirect(benchmark::State& state) { RingBenchmark(state, false, false); }
void BM_InverterRingWithNodesAllActive(benchmark::State& state) { RingBenchmark(state, true, true); }
void BM_InverterRingDirectAllActive(benchmark::State& state) { RingBenchmark(state, false, true); }

// Counters of 4 bits (up, synchronous load) in a chain: the first counts a
// clock input, each further one counts the falling edges of the top bit of
// the one before (its rising clock input is that bit inverted).
void BM_CounterChain(benchmark::State& state) {
  TKernelCircuit c;
  const int32_t clock = c.AddInPort();
  const int32_t high = c.AddInPort();
  const int32_t counters = static_cast<int32_t>(state.range(0));
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < counters; ++i)
    ids.push_back(c.AddCounter(TCountCode::Binary, TCounterType::BidirLoadSync, 4));
  // The constant HIGH net feeds enable, clear, load and up of every counter.
  const int32_t highNode = c.AddNode(1 + 4 * counters);
  bool ok = c.Link(highNode, 1, high, 1);
  for (int32_t i = 0; i < counters; ++i)
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t roles[] = {crEnable, crClear, crLoad, crUpDown};
      ok = ok && c.Link(highNode, 2 + 4 * i + k, ids[static_cast<size_t>(i)], roles[k]);
    }
  int32_t source = clock, sourceRole = 1;
  for (int32_t i = 0; i < counters; ++i) {
    const int32_t node = c.AddNode(2);
    ok = ok && c.Link(node, 1, source, sourceRole) && c.Link(node, 2, ids[static_cast<size_t>(i)], crClock);
    if (i + 1 < counters) {
      const int32_t inverter = c.AddGate(TGateKind::NOT, 1);
      const int32_t top = c.AddNode(2);
      ok = ok && c.Link(top, 1, ids[static_cast<size_t>(i)], crQ0 + 3) && c.Link(top, 2, inverter, 2);
      source = inverter;
      sourceRole = 1;
    }
  }
  for (int32_t id = 1; id <= kMaxKernelComponents; ++id) {
    TKernelComponent* comp = c.Component(id);
    if (comp == nullptr) break;
    comp->SetDelay(TDelayType::Output, 5000);
    comp->SetDelay(TDelayType::TC, 5000);
    comp->SetDelay(TDelayType::Rise, 5000);
    comp->SetDelay(TDelayType::Fall, 4000);
  }
  if (!ok) state.SkipWithError("counter chain link failed");
  c.Reset();
  c.SetInput(2, TLogicState::High, 0);
  c.SetInput(1, TLogicState::Low, 0);
  // Clear every counter once so that they count from 0.
  for (int32_t id : ids) c.PostEvent(TMessageKind::InputChanged, id, TLogicState::Low, crClear, 1);
  for (int32_t id : ids) c.PostEvent(TMessageKind::InputChanged, id, TLogicState::High, crClear, 2);
  while (!c.IsQueueEmpty()) c.Step();

  constexpr TKernelTime kHalfPeriod = 50000;
  TKernelTime t = c.GetNow() + kHalfPeriod;
  int64_t edges = 0, steps = 0;
  TLogicState level = TLogicState::Low;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      level = level == TLogicState::Low ? TLogicState::High : TLogicState::Low;
      c.SetInput(1, level, t);
      t += kHalfPeriod;
      while (!c.IsQueueEmpty() && c.NextEventTime() < t) {
        c.Step();
        ++steps;
      }
    }
    edges += 500;
  }
  state.counters["clock edges/s"] = benchmark::Counter(static_cast<double>(edges), benchmark::Counter::kIsRate);
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_InverterRingWithNodes);
BENCHMARK(BM_InverterRingDirect);
BENCHMARK(BM_InverterRingWithNodesAllActive);
BENCHMARK(BM_InverterRingDirectAllActive);
BENCHMARK(BM_CounterChain)->Arg(8)->Arg(64);
