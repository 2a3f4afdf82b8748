// Analysis, checks, state table and VHDL of the largest machine the designer
// allows: 64 states, 8 inputs, 8 outputs, 6 state variables.

#include <benchmark/benchmark.h>

#include "tests/fsm/FsmTestKit.h"
#include "fsm/VHDLGenerator.h"

using namespace gant;
using namespace fsmtest;

namespace {

// The fixed seed and equal state bounds (64 to 64) give each benchmark here the same machine, so
// their figures can be compared with each other.
TRandomMachine Largest() {
  return MakeRandomMachine(20240, {.minStates = 64, .maxStates = 64, .maxDepth = 5, .forceBits = true});
}

// Leaves the model drawn and checked before timing starts. The check is repeated only when the
// first one reports ResetAssigned, and the result of the second is dropped.
void Prepare(TMachineModel& m) {
  Draw(m, Largest());
  if (m.Chart.CheckChart() == TChartCheck::ResetAssigned) m.Chart.CheckChart();
}

// Reads the sizes from the model as it stands when called. The row count therefore describes a
// prepared table only in benchmarks that called PrepareTable first.
void Counters(benchmark::State& state, const TMachineModel& m) {
  state.counters["objects"] = static_cast<double>(m.Chart.Objects().size());
  state.counters["lines"] = static_cast<double>(m.Chart.LineList().size());
  state.counters["rows"] = static_cast<double>(m.Table.Rows().size());
}

void BM_AnalyzeChart(benchmark::State& state) {
  TMachineModel m;
  Prepare(m);
  for (auto _ : state) m.Chart.AnalyzeChart();
  Counters(state, m);
}
BENCHMARK(BM_AnalyzeChart)->Unit(benchmark::kMillisecond);

void BM_CheckChart(benchmark::State& state) {
  TMachineModel m;
  Prepare(m);
  for (auto _ : state) benchmark::DoNotOptimize(m.Chart.CheckChart());
}
BENCHMARK(BM_CheckChart)->Unit(benchmark::kMillisecond);

void BM_PrepareTable(benchmark::State& state) {
  TMachineModel m;
  Prepare(m);
  platform::THostServices& host = platform::NullHost();
  for (auto _ : state) benchmark::DoNotOptimize(m.PrepareTable(host));
  Counters(state, m);
}
// Registered under its old name: recorded figures and scripts run it by name.
BENCHMARK(BM_PrepareTable)->Name("BM_PreparaTabella")->Unit(benchmark::kMillisecond);

void BM_BuildVHDL(benchmark::State& state) {
  TMachineModel m;
  Prepare(m);
  platform::THostServices& host = platform::NullHost();
  // Declared outside the loop because the text dies with each iteration; the counter reports the
  // size from the last one.
  size_t bytes = 0;
  for (auto _ : state) {
    // The generator and the string are built anew in each iteration, so their construction is part
    // of the measured time and each export starts with an empty text.
    TVHDLGenerator g(m.Chart);
    std::string text;
    g.BuildSaveVHDLFile("largest", m.Signals, &text, host);
    bytes = text.size();
  }
  state.counters["vhdl_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildVHDL)->Unit(benchmark::kMillisecond);

// What a save or a VHDL export does after an edit: analysis, check, table, VHDL.
void BM_AnalysisCheckTableVHDL(benchmark::State& state) {
  TMachineModel m;
  Prepare(m);
  platform::THostServices& host = platform::NullHost();
  for (auto _ : state) {
    m.Chart.AnalyzeChart();
    benchmark::DoNotOptimize(m.Chart.CheckChart());
    m.PrepareTable(host);
    TVHDLGenerator g(m.Chart);
    std::string text;
    g.BuildSaveVHDLFile("largest", m.Signals, &text, host);
    benchmark::DoNotOptimize(text);
  }
  Counters(state, m);
}
BENCHMARK(BM_AnalysisCheckTableVHDL)->Unit(benchmark::kMillisecond);

// One clock edge of the largest table in a running circuit.
void BM_ClockEdge(benchmark::State& state) {
  TMachineModel m;
  Prepare(m);
  // The table has to be prepared before Reset and Clock use it; doing so here keeps its cost out
  // of the edge's time.
  m.PrepareTable(platform::NullHost());
  TStateMachineInterpreter& t = m.Table;
  TMSFInputVector levels{};
  t.Reset(levels);
  uint32_t n = 0;
  for (auto _ : state) {
    // The low eight bits of n become the input levels, input 0 the lowest: n = 5 raises inputs 0
    // and 2. The patterns repeat after 256 edges.
    for (size_t k = 0; k < 8; ++k) levels[k] = static_cast<uint8_t>((n >> k) & 1);
    ++n;
    benchmark::DoNotOptimize(t.Clock(levels));
  }
}
BENCHMARK(BM_ClockEdge)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// One rising clock edge of the largest table (16,384 rows) as the circuit
// simulator's block steps it: the keyed lookup, and the scan of every row it
// replaced (for the ratio).
void BM_InterpreterClockEdge(benchmark::State& state) {
  TMachineModel m;
  Prepare(m);
  platform::THostServices& host = platform::NullHost();
  m.PrepareTable(host);
  TMSFInputVector levels{};
  m.Table.Reset(levels);
  uint32_t n = 0;
  for (auto _ : state) {
    // Counting before the levels are set makes the first pattern 1, not the all-zero one given to
    // Reset.
    ++n;
    for (int k = 0; k < 8; ++k) levels[static_cast<size_t>(k)] = static_cast<uint8_t>((n >> k) & 1);
    benchmark::DoNotOptimize(m.Table.Clock(levels));
  }
  Counters(state, m);
}
BENCHMARK(BM_InterpreterClockEdge)->Unit(benchmark::kMicrosecond);

// Steps the machine without Clock: one pass over the rows finds the next state, a second finds the
// outputs for that state under the same inputs. The state lives in a local variable, since the
// table is only read.
void BM_InterpreterClockEdgeScan(benchmark::State& state) {
  TMachineModel m;
  Prepare(m);
  platform::THostServices& host = platform::NullHost();
  m.PrepareTable(host);
  const TStateMachineInterpreter& t = m.Table;
  TMSFInputVector levels{};
  uint16_t code = 0;
  std::array<uint8_t, 8> out{};
  uint32_t n = 0;
  for (auto _ : state) {
    ++n;
    for (int k = 0; k < 8; ++k) levels[static_cast<size_t>(k)] = static_cast<uint8_t>((n >> k) & 1);
    const uint16_t key = static_cast<uint16_t>(t.InputBits(levels) | (code & t.StateMask));
    // With no matching row the state holds.
    uint16_t next = code;
    // There is no early exit, so this pass costs the full row count on each edge, and the last
    // matching row decides.
    for (const auto& row : t.Rows())
      if ((row.Key & t.RowMask) == key) next = static_cast<uint16_t>(row.Value & t.StateMask);
    code = next;
    // Built after code takes the new state, so the outputs belong to the state just entered. This
    // pass stops at its first match, so its cost depends on where that row lies.
    const uint16_t key2 = static_cast<uint16_t>(t.InputBits(levels) | (code & t.StateMask));
    for (const auto& row : t.Rows())
      if ((row.Key & t.RowMask) == key2) {
        t.UnpackOutputs(row.Value, out);
        break;
      }
    benchmark::DoNotOptimize(out);
  }
  Counters(state, m);
}
BENCHMARK(BM_InterpreterClockEdgeScan)->Unit(benchmark::kMicrosecond);

}  // namespace
