// Recording and painting speed of the timing diagram's track store.
//
// Recording: 10^7 transitions spread over 8 tracks, as the simulator's
// recorders add them; reported as time and heap bytes per transition.
// Painting: one scan of a 1000-pixel window over tracks of growing length;
// its cost must not grow with the number of transitions.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk {
namespace {

struct TTracks {
  TCircuitDatabase maker;
  std::vector<std::unique_ptr<TDigitComp>> components;
  TObservedList observed;
  std::vector<std::unique_ptr<TSignalList>> lists;

  explicit TTracks(int count) {
    for (int i = 0; i < count; ++i) {
      auto component = maker.NewObject(kKindBitDisplay, {0, 0});
      auto entry = std::make_unique<TObservedSignal>();
      entry->Component = component.get();
      components.push_back(std::move(component));
      observed.push_back(std::move(entry));
      lists.push_back(std::make_unique<TSignalList>(&observed, 0, "t", i));
      lists.back()->InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
    }
  }
};

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Freed memory stays in the heap (no trimming, no separate mappings), so a
// recording after a first one reuses pages already faulted in and the timed
// loop measures the store, not the kernel's page faults.
void KeepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, -1);
}

// CPU nanoseconds per transition of the timed recordings, as a plain number
// (a rate counter would be printed as seconds); CPU time, since the machine
// may be shared.
class TNanoseconds {
 public:
  void Start() { start_ = Now(); }
  void Stop() { total_ += Now() - start_; }
  double Per(int64_t count, int64_t iterations) const {
    return static_cast<double>(total_) / (static_cast<double>(count) * static_cast<double>(iterations));
  }

 private:
  static int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  }
  int64_t start_ = 0;
  int64_t total_ = 0;
};

// Alternating levels on 8 tracks, as the simulator's recorders add them.
void RecordAlternating(TTracks& tracks, int64_t total, int trackCount) {
  for (int64_t i = 0; i < total; ++i) {
    const int track = static_cast<int>(i % trackCount);
    const int64_t n = i / trackCount + 1;
    tracks.lists[static_cast<size_t>(track)]->AddRecordedEdge(static_cast<uint8_t>(n & 1), n * 1000 + track);
  }
}

void RecordRepeated(TTracks& tracks, int64_t total) {
  for (int64_t i = 1; i <= total; ++i) tracks.lists[0]->AddRecordedEdge(tvLow, i * 1000);
}

// Alternating levels: every transition closes a run.  A first recording
// before the timed ones leaves the memory they use faulted in.
void BM_RecordTransitions(benchmark::State& state) {
  const int64_t total = state.range(0);
  const int trackCount = 8;
  double bytesPerTransition = 0;
  int64_t compact = 0;
  KeepFreedMemory();
  TNanoseconds clock;
  {
    TTracks warm(trackCount);
    RecordAlternating(warm, total, trackCount);
  }
  for (auto _ : state) {
    state.PauseTiming();
    const size_t before = HeapInUse();
    auto tracks = std::make_unique<TTracks>(trackCount);
    state.ResumeTiming();
    clock.Start();
    RecordAlternating(*tracks, total, trackCount);
    clock.Stop();
    state.PauseTiming();
    bytesPerTransition = static_cast<double>(HeapInUse() - before) / static_cast<double>(total);
    compact = 0;
    for (const auto& list : tracks->lists) compact += list->CompactCount();
    tracks.reset();
    state.ResumeTiming();
  }
  state.counters["ns_per_transition"] = clock.Per(total, static_cast<int64_t>(state.iterations()));
  state.counters["bytes_per_transition"] = bytesPerTransition;
  // Share of the transitions kept as one word.
  state.counters["compact_share"] = static_cast<double>(compact) / static_cast<double>(total);
}
BENCHMARK(BM_RecordTransitions)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One level repeated: every transition grows the same run.
void BM_RecordRepeatedLevel(benchmark::State& state) {
  const int64_t total = state.range(0);
  double bytesPerTransition = 0;
  KeepFreedMemory();
  TNanoseconds clock;
  {
    TTracks warm(1);
    RecordRepeated(warm, total);
  }
  for (auto _ : state) {
    state.PauseTiming();
    const size_t before = HeapInUse();
    auto tracks = std::make_unique<TTracks>(1);
    state.ResumeTiming();
    clock.Start();
    RecordRepeated(*tracks, total);
    clock.Stop();
    state.PauseTiming();
    bytesPerTransition = static_cast<double>(HeapInUse() - before) / static_cast<double>(total);
    tracks.reset();
    state.ResumeTiming();
  }
  state.counters["ns_per_transition"] = clock.Per(total, static_cast<int64_t>(state.iterations()));
  state.counters["bytes_per_transition"] = bytesPerTransition;
}
BENCHMARK(BM_RecordRepeatedLevel)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 1000-pixel window over the whole track.
void BM_PaintScan(benchmark::State& state) {
  const int64_t total = state.range(0);
  TTracks tracks(1);
  TSignalList& list = *tracks.lists[0];
  for (int64_t i = 1; i <= total; ++i) list.AddRecordedEdge(static_cast<uint8_t>(i & 1), i * 1000);
  const int64_t end = (total + 1) * 1000;
  const int64_t step = end / 1000;
  int64_t points = 0;
  for (auto _ : state) {
    list.StartScan(step, end, end, 0);
    int64_t time;
    TTransitionItem item;
    points = 0;
    while (list.NextWavePoint(time, item)) ++points;
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_PaintScan)->RangeMultiplier(10)->Range(10000, 10000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelk
