// Lookups on generated circuits of 1k, 5k and 20k objects: by identifier,
// hit test at a point, and selection by rectangle.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "circuit/database/CircuitDatabase.h"

namespace {

using namespace zelk;

// The second point reaches NewObject only for wires; for other kinds it is dropped, so its default
// of {-1, -1} never matters to them. The database takes over the new object and the returned
// pointer is a plain view of it.
TDigitComp* Add(TCircuitDatabase& db, int kind, TGridPoint a, TGridPoint b = {-1, -1}) {
  return db.AddItem(kind == kindWire ? db.NewObject(kind, a, b) : db.NewObject(kind, a));
}

// Rows of gates, each output wired to the next gate's input with a corner
// node every fourth gate: about a third each of gates, wires and nodes.
struct TCircuit {
  std::unique_ptr<TCircuitDatabase> db = std::make_unique<TCircuitDatabase>();
  std::vector<int64_t> ids;
  TGridRect extent{};
};

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count, so each size is built once and then shared by every benchmark that asks for it.
const TCircuit& MakeCircuit(int objects) {
  // Holding each circuit by pointer keeps its address when the vector grows, so references handed
  // out earlier stay valid.
  static std::vector<std::pair<int, std::unique_ptr<TCircuit>>> cache;
  for (auto& [n, c] : cache)
    if (n == objects) return *c;
  auto c = std::make_unique<TCircuit>();
  TCircuitDatabase& db = *c->db;
  const int perRow = 40;
  int i = 0;
  // The count is tested again before each wire and node, so the circuit stops at exactly the
  // requested number of objects, even halfway through a gate's group.
  while (db.ItemCount() < objects) {
    const int x = (i % perRow) * 30 + 10, y = (i / perRow) * 24 + 20;
    Add(db, kindAnd2, {x, y});
    // Gate 0 at (10, 20) gets a wire from (24, 16) to (38, 16), ending 2 short of gate 1's x of
    // 40; its node falls on that wire at (30, 16).
    if (db.ItemCount() < objects) Add(db, kindWire, {x + 14, y - 4}, {x + 28, y - 4});
    if (i % 4 == 0 && db.ItemCount() < objects) Add(db, kindWireNode, {x + 20, y - 4});
    ++i;
  }
  for (int k = 0; k < db.ItemCount(); ++k) c->ids.push_back(db.ItemAt(k)->ID);
  db.GetBoundingRect(TObjectScope::All, c->extent);
  cache.emplace_back(objects, std::move(c));
  // The local pointer was moved from above, so the result must come from the cache.
  return *cache.back().second;
}

void BM_FindObjectByID(benchmark::State& state) {
  const TCircuit& c = MakeCircuit(static_cast<int>(state.range(0)));
  std::mt19937 rng(1);
  std::uniform_int_distribution<size_t> pick(0, c.ids.size() - 1);
  for (auto _ : state) benchmark::DoNotOptimize(c.db->FindObjectByID(c.ids[pick(rng)]));
}

void BM_HitTest(benchmark::State& state) {
  const TCircuit& c = MakeCircuit(static_cast<int>(state.range(0)));
  std::mt19937 rng(2);
  std::uniform_int_distribution<int> x(c.extent.Left, c.extent.Right), y(c.extent.Top, c.extent.Bottom);
  TDigitComp* object = nullptr;
  // Braces evaluate left to right, so x is drawn before y and the fixed seed repeats the same
  // points.
  for (auto _ : state) benchmark::DoNotOptimize(c.db->HitTest({x(rng), y(rng)}, object));
}

void BM_ComponentWithPinAt(benchmark::State& state) {
  const TCircuit& c = MakeCircuit(static_cast<int>(state.range(0)));
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> x(c.extent.Left, c.extent.Right), y(c.extent.Top, c.extent.Bottom);
  for (auto _ : state) benchmark::DoNotOptimize(c.db->ComponentWithPinAt({x(rng), y(rng)}, TIterFilter::All));
}

void BM_SelectInRect(benchmark::State& state) {
  const TCircuit& c = MakeCircuit(static_cast<int>(state.range(0)));
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> x(c.extent.Left, c.extent.Right), y(c.extent.Top, c.extent.Bottom);
  TCircuitDatabase& db = *c.db;
  for (auto _ : state) {
    const int l = x(rng), t = y(rng);
    // The rectangle spans four columns of 30 and four rows of 24, and may reach past the extent.
    benchmark::DoNotOptimize(db.SelectInRect({l, t, l + 120, t + 96}, TSelectMode::Replace));
  }
  // The cached database outlives this benchmark, so its selection and undo list are emptied for
  // the next user.
  db.ClearSelection();
  db.ClearUndoList();
}

void BM_SelectAll(benchmark::State& state) {
  const TCircuit& c = MakeCircuit(static_cast<int>(state.range(0)));
  TCircuitDatabase& db = *c.db;
  for (auto _ : state) benchmark::DoNotOptimize(db.SelectInRect(c.extent, TSelectMode::Replace));
  db.ClearSelection();
  db.ClearUndoList();
}

void BM_BuildCircuit(benchmark::State& state) {
  for (auto _ : state) {
    // Building and destroying the database both fall inside the timed loop.
    TCircuitDatabase db;
    const int perRow = 40;
    for (int i = 0; db.ItemCount() < state.range(0); ++i)
      Add(db, kindAnd2, {(i % perRow) * 30 + 10, (i / perRow) * 24 + 20});
    benchmark::DoNotOptimize(db.ItemCount());
  }
}

BENCHMARK(BM_FindObjectByID)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(BM_HitTest)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(BM_ComponentWithPinAt)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(BM_SelectInRect)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(BM_SelectAll)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildCircuit)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
