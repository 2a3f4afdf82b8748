// Storing and loading a named input sequence of 10^6 edges on one switch,
// as the timing window's Store As and Load do (target: under 100 ms each).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk {
namespace {

// Fills one switch's track with a given number of input edges, then times storing them as a named
// sequence and loading them back. Both benchmarks build this fixture before their timed loop, so
// generating the edges is not measured.
struct TSwitchStore {
  TCircuitDatabase maker;
  // Made by maker, so it must stay declared after it; observed keeps only a raw pointer to it.
  std::unique_ptr<TDigitComp> component = maker.NewObject(kKindSwitch, {0, 0});
  TObservedList observed;
  TTransitions store;

  explicit TSwitchStore(int64_t edges) {
    component->Name = "S";
    auto entry = std::make_unique<TObservedSignal>();
    entry->Component = component.get();
    entry->IsInput = true;
    component->ObservedIndex = 0;
    observed.push_back(std::move(entry));
    store.CreateTracks(&observed, {});
    store.InitTracks(0, TTrackInit::New);
    TSignalList* track = store.Track(0, 0);
    // Levels alternate from 1: edge 1 is level 1 at 1000, edge 2 level 0 at 2000.
    for (int64_t i = 1; i <= edges; ++i) track->AddInputTransition(static_cast<uint8_t>(i & 1), i * 1000);
    store.SetSequenceName("Bench");
  }
};

void BM_StoreSequence(benchmark::State& state) {
  TSwitchStore s(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(s.store.StoreInputSequences());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreSequence)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LoadSequence(benchmark::State& state) {
  TSwitchStore s(state.range(0));
  s.store.StoreInputSequences();
  for (auto _ : state) {
    // Runs inside the timed loop, so resetting the track counts towards each load's time.
    s.store.InitTracks(0, TTrackInit::New);
    benchmark::DoNotOptimize(s.store.LoadInputSequences("Bench"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadSequence)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk
