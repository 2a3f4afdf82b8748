// Saving and loading the circuit file of a generated circuit of 20k objects:
// rows of gates, each output wired to the next gate's input, a third of the
// wires joining at a node with a branch, some named buses and text boxes.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"

namespace {

using namespace zelk;

void Link(TCircuitDatabase& db, TDigitComp& x, int a, TDigitComp& y, int b) {
  x.Links[static_cast<size_t>(a)] = db.MakePinID(y, b);
  y.Links[static_cast<size_t>(b)] = db.MakePinID(x, a);
}

TDigitComp* List(TCircuitDatabase& db, std::unique_ptr<TDigitComp> o) { return db.AddItem(std::move(o)); }

// About Target objects: gates (NOT), wires from each output to the next
// input, a node with a branch wire on every third wire, a bus and a text box
// on every hundredth gate.
void Generate(TCircuitDatabase& db, int target) {
  const TBusFormat wire{1, 0, 0, -1}, bus{8, 0, 0, -3};
  int made = 0;
  for (int i = 0; made < target; ++i) {
    const TGridPoint p{40 + (i % 100) * 40, 40 + (i / 100) * 30};
    TDigitComp* gate = List(db, db.NewComponent({kindNot, p}));
    const TGridPoint out = gate->PinCoords[0];
    TDigitComp* w = List(db, db.NewSegment(out, {out.X + 10, out.Y}, "", wire, kindWire));
    Link(db, *gate, 0, *w, 1);
    made += 2;
    if (i % 3 == 0) {
      TDigitComp* branch = List(db, db.NewSegment({out.X + 10, out.Y}, {out.X + 10, out.Y + 8}, "", wire, kindWire));
      TDigitComp* node = db.NewNode({out.X + 10, out.Y}, kindWireNode);
      Link(db, *w, 2, *node, 1);
      Link(db, *branch, 1, *node, 2);
      made += 2;
    }
    if (i % 100 == 0) {
      List(db, db.NewSegment({p.X, p.Y + 20}, {p.X + 30, p.Y + 20}, "B" + std::to_string(i), bus, kindBus));
      TDigitComp* box = List(db, db.NewComponent({kindTextBox, {p.X, p.Y + 28}, {20, 6}}));
      db.NewAuxRecord(*box);
      made += 2;
    }
  }
  db.RebuildChains();
  db.RebuildNetsAndRenumber();
}

std::string TempFile() {
  return (std::filesystem::temp_directory_path() / ("zelk-file-bench-" + std::to_string(::getpid()) + ".pbs")).string();
}

void BM_SaveCircuitFile(benchmark::State& state) {
  TCircuitDatabase db;
  Generate(db, static_cast<int>(state.range(0)));
  const std::string path = TempFile();
  for (auto _ : state) db.SaveToFile(path);
  state.counters["objects"] = db.ItemCount();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveCircuitFile)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LoadCircuitFile(benchmark::State& state) {
  const std::string path = TempFile();
  {
    TCircuitDatabase db;
    Generate(db, static_cast<int>(state.range(0)));
    db.SaveToFile(path);
  }
  TCircuitDatabase db;
  // Every timed load replaces a circuit of its own size, as reopening a file
  // does; the first would otherwise clear an empty database.
  if (!db.LoadFromFile(path)) state.SkipWithError("the file was refused");
  for (auto _ : state)
    if (!db.LoadFromFile(path)) state.SkipWithError("the file was refused");
  state.counters["objects"] = db.ItemCount();
  // Time per object: the figure that shows whether loading stays linear.
  state.counters["time_per_object"] = benchmark::Counter(
      static_cast<double>(db.ItemCount()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadCircuitFile)->Arg(1000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
