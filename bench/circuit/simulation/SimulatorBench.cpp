// Speed of the simulator: circuits built through the database's editing
// operations, saved as circuit files and read back, then run as the timing
// window runs them (compile, tracks, stored input sequences, timing run) or
// animated as the main window's clock timer does.  The kernel transitions
// per second compare with the kernel's own benchmark (circuit_kernel_bench):
// the difference is the simulator's run loop, its input scan and its
// recording.
//
//   ring:    a NAND enabled by a switch and NOT gates in a ring, one edge
//            running round (one kernel transition a step, 4500 ps each on
//            average), a display on one net;
//   counters: 4-bit counters in a chain, each clocked by the inverted top
//            bit of the one before, a clock generator of 100 ns, a display
//            on every counter's lowest bit (rising clock edges per second,
//            as the kernel's benchmark counts them).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "tests/circuit/simulation/SimCircuitTestKit.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

using namespace zelk;

namespace {

namespace fs = std::filesystem;

class TBenchHost : public TCircuitHost {
 public:
  uint32_t TickCount() override { return tick; }
  uint32_t tick = 0;
};

// The circuit files of this run, removed at its end.
struct TBenchFiles {
  std::vector<fs::path> Files;
  ~TBenchFiles() {
    std::error_code ignored;
    for (const fs::path& f : Files) fs::remove(f, ignored);
  }
};

fs::path BenchFile(const std::string& name) {
  static TBenchFiles files;
  files.Files.push_back(fs::temp_directory_path() /
                        ("zelk_simbench_" + std::to_string(getpid()) + "_" + name + ".pbs"));
  return files.Files.back();
}

// Saves the circuit of Build with the stored sequence "Bench".
template <class Build>
fs::path SaveCircuit(const std::string& name, Build build) {
  TBenchHost host;
  TCircuitDatabase db(host);
  simbuild::TCircuitBuilder builder(db);
  std::vector<std::pair<TDigitComp*, std::vector<std::pair<int64_t, int>>>> waves;
  build(builder, waves);
  builder.Wire();
  TTransitions store;
  TSimulator sim(db, store);
  sim.BuildNetwork();
  store.CreateTracks(&sim.ObservedList, {});
  for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  for (const auto& [c, edges] : waves)
    for (const auto& [t, v] : edges) store.Track(c->ObservedIndex, 0)->AddInputTransition(static_cast<uint8_t>(v), t);
  store.SetSequenceName("Bench");
  store.StoreInputSequences();
  sim.ClearNetwork();
  const fs::path file = BenchFile(name);
  if (!db.SaveToFile(file.string())) throw std::runtime_error("circuit file not written");
  return file;
}

fs::path RingFile() {
  static const fs::path file = SaveCircuit("ring", [](simbuild::TCircuitBuilder& b, auto& waves) {
    // Enabled once the ring settled, so that no unknown level runs round it.
    TDigitComp* en = b.Place(kindSwitch, "En");
    en->InitialValue = 0;
    waves.push_back({en, {{3000000, 1}}});
    constexpr int kStages = 499;
    std::vector<TDigitComp*> gates;
    gates.push_back(b.Place(8));  // NAND, 2 inputs
    for (int i = 1; i < kStages; ++i) gates.push_back(b.Place(kindNot));
    TDigitComp* led = b.Place(kindBitDisplay, "Q");
    b.Join(0, en, 0);
    b.Join(0, gates[0], 2);
    for (int i = 0; i < kStages; ++i) {
      b.Join(1 + i, gates[static_cast<size_t>(i)], 0);
      TDigitComp* next = gates[static_cast<size_t>((i + 1) % kStages)];
      b.Join(1 + i, next, next->Kind == kindNot ? 1 : 3);
    }
    b.Join(1, led, 1);
  });
  return file;
}

fs::path CounterFile(int counters) {
  return SaveCircuit("counters" + std::to_string(counters), [counters](simbuild::TCircuitBuilder& b, auto& waves) {
    TDigitComp* clock = b.Place(kindClock, "Ck");
    clock->ClockRateIndex = 60;  // 100 ns, as the kernel's benchmark clocks its chain
    clock->InitialValue = 0;
    TDigitComp* high = b.Place(kindHighLevel);
    constexpr int kHighNet = 1000000, kClearNet = 1000001;
    b.Join(kHighNet, high, 0);
    // Every counter is cleared once at the start, so that it counts from 0.
    TDigitComp* clear = b.Place(kindSwitch, "!Clr");
    clear->InitialValue = 0;
    waves.push_back({clear, {{2000, 1}}});
    b.Join(kClearNet, clear, 0);
    int source = 0;
    b.Join(source, clock, 0);
    for (int i = 0; i < counters; ++i) {
      TDigitComp* counter = b.Place(kindCounter4);
      // Slots: 1 U/!D, 2 Ck, 3 !Ld, 4 !CL, 5 En, 11 Q3 .. 14 Q0.
      b.Join(source, counter, 2);
      for (int slot : {1, 3, 5}) b.Join(kHighNet, counter, slot);
      b.Join(kClearNet, counter, 4);
      TDigitComp* led = b.Place(kindBitDisplay);
      b.Join(3 * i + 1, counter, 14);
      b.Join(3 * i + 1, led, 1);
      if (i + 1 < counters) {
        TDigitComp* inverter = b.Place(kindNot);
        b.Join(3 * i + 2, counter, 11);
        b.Join(3 * i + 2, inverter, 1);
        source = 3 * i + 3;
        b.Join(source, inverter, 0);
      }
    }
  });
}

// A circuit file read back and prepared as the timing window does.
struct TLoaded {
  TBenchHost host;
  TCircuitDatabase db{host};
  TTransitions store;
  TSimulator sim{db, store};

  explicit TLoaded(const fs::path& file) {
    if (!db.LoadFromFile(file.string())) throw std::runtime_error("circuit file not read");
  }
  void PrepareTiming() {
    sim.CompileNetwork();
    store.CreateTracks(&sim.ObservedList, {});
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
    store.LoadInputSequences("Bench");
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::Refresh);
    sim.ApplyInitialValues(TSimulator::TInitialValues::Inputs);
    if (sim.StartSimulationTiming() != TStopState::None) throw std::runtime_error("start failed");
  }
  // Recorded entries of the first display.
  int64_t DisplayEntries() const {
    for (const auto& e : sim.ObservedList)
      if (e->Component->Kind == kindBitDisplay) return store.Track(e->Component->ObservedIndex, 0)->Count();
    return 0;
  }
  // Runs the timing mode on by Span picoseconds.
  void RunFor(int64_t span) {
    sim.EndTime = sim.StartTime + span;
    if (sim.ContinueSimulationTiming() != TStopState::None) throw std::runtime_error("run stopped");
  }
};

void BM_TimingRing(benchmark::State& state) {
  TLoaded c(RingFile());
  c.PrepareTiming();
  c.RunFor(4000000);  // the ring is running
  // One edge round the ring: a kernel transition every 4500 ps on average.
  constexpr int64_t kSpan = 4500 * 10000;
  int64_t transitions = 0;
  for (auto _ : state) {
    c.RunFor(kSpan);
    transitions += kSpan / 4500;
  }
  if (c.DisplayEntries() < 3) state.SkipWithError("the ring does not run");
  state.counters["stages"] = 499;
  state.counters["transitions/s"] = benchmark::Counter(static_cast<double>(transitions), benchmark::Counter::kIsRate);
}

void BM_CompileRing(benchmark::State& state) {
  TLoaded c(RingFile());
  for (auto _ : state) c.sim.CompileNetwork();
  state.counters["kernel objects"] = c.sim.Kernel().ComponentCount();
}

void BM_TimingCounterChain(benchmark::State& state) {
  TLoaded c(CounterFile(static_cast<int>(state.range(0))));
  c.PrepareTiming();
  constexpr int64_t kSpan = 1000 * 50000;  // 1000 half periods of 100 ns: 500 rising edges
  int64_t edges = 0;
  for (auto _ : state) {
    c.RunFor(kSpan);
    edges += 500;
  }
  if (c.DisplayEntries() < 100) state.SkipWithError("the counters do not count");
  state.counters["clock edges/s"] = benchmark::Counter(static_cast<double>(edges), benchmark::Counter::kIsRate);
}

// The same compiled networks driven through the kernel alone, as the
// kernel's benchmark drives its own: no run loop, no input scan, no
// recording (the output-port events go nowhere).  The timing figures above
// against these give the simulator's overhead.
TDigitComp* Named(TSimulator& sim, const std::string& name) {
  for (const auto& e : sim.ObservedList)
    if (e->Component->Name == name) return e->Component;
  throw std::runtime_error("no component " + name);
}

void BM_KernelOnlyRing(benchmark::State& state) {
  TLoaded c(RingFile());
  c.sim.CompileNetwork();
  TKernelCircuit& k = c.sim.Kernel();
  const int32_t en = Named(c.sim, "En")->InputPortNumber;
  k.SetInput(en, TLogicState::Low, 0);
  while (!k.IsQueueEmpty()) k.Step();
  k.SetInput(en, TLogicState::High, k.GetNow() + 1000);
  k.OnOutPortChange = nullptr;
  int64_t transitions = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) k.Step();  // one transition a step
    transitions += 10000;
  }
  state.counters["transitions/s"] = benchmark::Counter(static_cast<double>(transitions), benchmark::Counter::kIsRate);
}

void BM_KernelOnlyCounterChain(benchmark::State& state) {
  TLoaded c(CounterFile(static_cast<int>(state.range(0))));
  c.sim.CompileNetwork();
  TKernelCircuit& k = c.sim.Kernel();
  while (!k.IsQueueEmpty()) k.Step();
  k.SetInput(Named(c.sim, "!Clr")->InputPortNumber, TLogicState::High, k.GetNow() + 1);
  while (!k.IsQueueEmpty()) k.Step();
  k.OnOutPortChange = nullptr;
  const int32_t clock = Named(c.sim, "Ck")->InputPortNumber;
  constexpr TKernelTime kHalfPeriod = 50000;
  TKernelTime t = k.GetNow() + kHalfPeriod;
  TLogicState level = TLogicState::Low;
  int64_t edges = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      level = level == TLogicState::Low ? TLogicState::High : TLogicState::Low;
      k.SetInput(clock, level, t);
      t += kHalfPeriod;
      while (!k.IsQueueEmpty() && k.NextEventTime() < t) k.Step();
    }
    edges += 500;
  }
  state.counters["clock edges/s"] = benchmark::Counter(static_cast<double>(edges), benchmark::Counter::kIsRate);
}

// The animation at the highest speed factor (5000): every 20 ms tick of the
// main window's clock timer applies 100 edges of the fastest clock and
// settles after each.  The time per tick must stay well below 20 ms.
void BM_AnimationTickAtFullSpeed(benchmark::State& state) {
  TLoaded c(CounterFile(static_cast<int>(state.range(0))));
  c.sim.SetRunState(TRunState::Running);
  c.sim.CompileNetwork();
  c.host.tick = 1000;
  if (c.sim.StartInteractive() != TStopState::None) state.SkipWithError("start failed");
  // The clear switch goes high: the counters count from 0.
  for (const auto& e : c.sim.ObservedList) {
    if (e->Component->Name != "!Clr") continue;
    uint8_t pressed = 0;
    c.sim.ToggleInput(e.get(), 0, false, 5000, pressed);
  }
  for (auto _ : state) {
    c.host.tick += 20;
    if (c.sim.AdvanceClocks(true, 5000).Stop != TStopState::None) state.SkipWithError("animation stopped");
  }
  state.counters["clock edges/tick"] = 100;
}

}  // namespace

BENCHMARK(BM_TimingRing);
BENCHMARK(BM_KernelOnlyRing);
BENCHMARK(BM_CompileRing);
BENCHMARK(BM_TimingCounterChain)->Arg(8)->Arg(64);
BENCHMARK(BM_KernelOnlyCounterChain)->Arg(8)->Arg(64);
BENCHMARK(BM_AnimationTickAtFullSpeed)->Arg(8)->Arg(64);
