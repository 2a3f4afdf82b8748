// GHDL simulating an exported VEX8 board for 10,000 instructions (random
// instruction forms in an endless loop), the testbench reading every
// register through the debug read-out at each boundary; and the analysis
// and elaboration of the board before it.  GHDL runs as a child process, so
// the figures are wall-clock times.

#include <benchmark/benchmark.h>

#include <numeric>

#include "tests/circuit/vhdl/Vex8BoardTestKit.h"

namespace {

using namespace vex8board;

constexpr int kInstructions = 10000;

struct TBoardSetup {
  testing_support::TTempDir Temp;
  TGhdlBoard Ghdl{Temp.path()};
  TProgram Program;
  bool Ready = false;

  TBoardSetup() {
    if (!testing_support::HaveProgram("ghdl")) return;
    std::vector<int> rows(vex8::kInstructionCount);
    std::iota(rows.begin(), rows.end(), 0);
    TProgramWriter writer(77);
    Program = writer.Write(rows, false, true);
    vex8::TVEX8BoardImage image;
    std::string log;
    Ready = AssembleImage(Program, image, log) && Ghdl.AnalyseCore(log) && Ghdl.Prepare(BoardFile(image), log);
  }
};

TBoardSetup& Setup() {
  static TBoardSetup setup;
  return setup;
}

void BM_GhdlBoard10kInstructions(benchmark::State& state) {
  TBoardSetup& s = Setup();
  if (!s.Ready) {
    state.SkipWithError("ghdl missing or the board did not build");
    return;
  }
  for (auto _ : state) {
    bool ok = false;
    const std::string out = s.Ghdl.Run(s.Program, kInstructions, -1, false, &ok);
    if (!ok || out.find("END") == std::string::npos || out.find("STALL") != std::string::npos)
      state.SkipWithError("simulation failed");
    benchmark::DoNotOptimize(out);
  }
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(kInstructions), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GhdlBoard10kInstructions)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

void BM_GhdlBoardAnalyseAndElaborate(benchmark::State& state) {
  TBoardSetup& s = Setup();
  if (!s.Ready) {
    state.SkipWithError("ghdl missing or the board did not build");
    return;
  }
  vex8::TVEX8BoardImage image;
  std::string log;
  AssembleImage(s.Program, image, log);
  const std::vector<std::string> board = BoardFile(image);
  for (auto _ : state) {
    if (!s.Ghdl.AnalyseCore(log) || !s.Ghdl.Prepare(board, log)) state.SkipWithError("ghdl failed");
  }
}
BENCHMARK(BM_GhdlBoardAnalyseAndElaborate)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
