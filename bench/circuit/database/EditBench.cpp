// Editing a generated circuit of about 5000 objects: every operation ends
// with the netlist rebuild, so each is timed whole (insert a component that
// splits a wire, draw a wire that splits another, delete a component and a
// wire, and each undo).  The circuit is built with the editing operations
// themselves: rows of gates chained output to input, each row with a long
// clock line and a branch from every gate down to it.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "circuit/database/CircuitDatabase.h"

namespace {

using namespace zelk;

constexpr TGridRect kPaper{0, 0, 100000, 100000};
constexpr int kPerRow = 40;

struct TCircuit {
  std::unique_ptr<TCircuitDatabase> db = std::make_unique<TCircuitDatabase>();
  TGridPoint clockPoint{};   // inside a piece of a clock line, away from nodes
  TGridPoint freeBelow{};    // free space under that point
  int64_t gate = 0;          // a gate in the middle of the circuit
  TGridPoint branchPoint{};  // inside a branch from a gate to its clock line
};

TPlacementResult Component(TCircuitDatabase& db, int kind, TGridPoint p1, uint8_t orientation) {
  db.SetupNewObjectDefault(kind);
  db.PlacementRecord().P1 = p1;
  db.PlacementRecord().Orientation = orientation;
  return db.InsertActiveComponent(kPaper);
}

TPlacementResult Wire(TCircuitDatabase& db, TGridPoint a, TGridPoint b) {
  db.SetupNewObjectDefault(kindWire);
  return db.InsertNewSegm(a, b, kPaper, false);
}

// The object made; throws when the placement was refused.
TDigitComp* Expect(const TPlacementResult& result) {
  if (!result.Done())
    throw std::runtime_error("benchmark circuit: refused with code " +
                             std::to_string(PlacementCodeNumber(result.Code)));
  return result.Made;
}

TCircuit& TKernelCircuit() {
  static std::unique_ptr<TCircuit> cached;
  if (cached) return *cached;
  auto c = std::make_unique<TCircuit>();
  TCircuitDatabase& db = *c->db;
  for (int row = 0; db.ItemCount() < 5000; ++row) {
    const int x0 = 100, y0 = 100 + row * 200, clockY = y0 + 150;
    Expect(Wire(db, {x0 - 20, clockY}, {x0 + 36 * kPerRow, clockY}));
    for (int i = 0; i < kPerRow; ++i) {
      // Gate i: inputs at (x-2,y-6) and (x-2,y-2), output at (x+14,y-4);
      // the next gate sits 36 right and 2 down, so the output wire runs
      // straight into its upper input.
      const int x = x0 + 36 * i, y = y0 + 2 * i;
      TDigitComp* gate = Expect(Component(db, kindAnd2, {x, y}, 0));
      Expect(Wire(db, {x + 14, y - 4}, {x + 34, y - 4}));
      Expect(Wire(db, {x - 2, y - 2}, {x - 2, clockY}));
      if (row == 12 && i == kPerRow / 2) {
        c->gate = gate->ID;
        c->clockPoint = {x + 15, clockY};
        c->freeBelow = {x + 15, clockY + 30};
        c->branchPoint = {x - 2, y + 40};
      }
    }
  }
  db.ClearUndoList();
  cached = std::move(c);
  return *cached;
}

// A NOT gate turned a quarter, its input on the clock line and its body above.
void BM_InsertComponentOnAWire(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  const TGridPoint anchor{c.clockPoint.X + 4, c.clockPoint.Y - 2};
  for (auto _ : state) {
    Expect(Component(*c.db, kindNot, anchor, 1));
    state.PauseTiming();
    c.db->Undo();
    state.ResumeTiming();
  }
  state.counters["objects"] = c.db->ItemCount();
}

void BM_UndoInsertComponent(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  const TGridPoint anchor{c.clockPoint.X + 4, c.clockPoint.Y - 2};
  for (auto _ : state) {
    state.PauseTiming();
    Expect(Component(*c.db, kindNot, anchor, 1));
    state.ResumeTiming();
    c.db->Undo();
  }
}

// A wire from free space up into the clock line: the line is split.
void BM_DrawWireIntoAWire(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  for (auto _ : state) {
    Expect(Wire(*c.db, c.freeBelow, c.clockPoint));
    state.PauseTiming();
    c.db->Undo();
    state.ResumeTiming();
  }
}

void BM_UndoDrawWire(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  for (auto _ : state) {
    state.PauseTiming();
    Expect(Wire(*c.db, c.freeBelow, c.clockPoint));
    state.ResumeTiming();
    c.db->Undo();
  }
}

void BM_DeleteComponent(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  for (auto _ : state) {
    c.db->DeleteOneComponent(c.db->FindObjectByID(c.gate));
    state.PauseTiming();
    c.db->Undo();
    state.ResumeTiming();
  }
}

void BM_UndoDeleteComponent(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  for (auto _ : state) {
    state.PauseTiming();
    c.db->DeleteOneComponent(c.db->FindObjectByID(c.gate));
    state.ResumeTiming();
    c.db->Undo();
  }
}

// The branch ends on a node of the clock line: deleting it merges the two
// pieces of the line into one wire.
void BM_DeleteWire(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  for (auto _ : state) {
    c.db->DeleteOneSegment(c.db->SegmentAtPoint(c.branchPoint));
    state.PauseTiming();
    c.db->Undo();
    state.ResumeTiming();
  }
}

void BM_UndoDeleteWire(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  for (auto _ : state) {
    state.PauseTiming();
    c.db->DeleteOneSegment(c.db->SegmentAtPoint(c.branchPoint));
    state.ResumeTiming();
    c.db->Undo();
  }
}

void BM_RebuildNets(benchmark::State& state) {
  TCircuit& c = TKernelCircuit();
  for (auto _ : state) c.db->RebuildNetsAndRenumber();
  state.counters["nets"] = static_cast<double>(c.db->Netlist().Nets().size());
}

BENCHMARK(BM_InsertComponentOnAWire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoInsertComponent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawWireIntoAWire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDrawWire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteComponent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteComponent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteWire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteWire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildNets)->Unit(benchmark::kMillisecond);

}  // namespace
