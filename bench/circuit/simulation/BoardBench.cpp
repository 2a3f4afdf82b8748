// Speed of a VEX8 board inside a circuit run in the timing kind (the
// circuit's board, its clock from its track, every board track recorded,
// its edges run in batches since nothing else happens in the circuit)
// against the same program driven edge by edge on the processor model
// alone, as the emulator's run loop drives it.  The ratio of the two
// instructions/s counters is the circuit's cost per board instruction;
// libz80ex runs the same bytes for the same T-states as the peer.

#include <benchmark/benchmark.h>
#include <z80ex/z80ex.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/database/VEX8Board.h"

using namespace zelk;

namespace {

const std::vector<std::string> kLoop = {"START: LD B,0",  "LOOP:  INC B",      "       LD A,B",
                                        "       AND 0FH", "       JP NZ,LOOP", "       JP LOOP"};

TVEX8FirmWare LoopFirmware() {
  TVEX8FirmWare f;
  f.FileName = "loop.vx8";
  for (const std::string& line : kLoop) {
    f.Contents.insert(f.Contents.end(), line.begin(), line.end());
    f.Contents.push_back('\r');
    f.Contents.push_back('\n');
  }
  return f;
}

class TBenchHost : public TCircuitHost {
 public:
  uint32_t TickCount() override { return 0; }
  void ProcessMessages() override {}
};

// The board's circuit, compiled with its tracks created and the timing run
// started; the run itself is what is timed.
struct TTimedBoardCircuit {
  TBenchHost host;
  TCircuitDatabase db{host};
  TTransitions store;
  TSimulator sim{db, store};
  TVEX8CircuitBoard* board = nullptr;

  TTimedBoardCircuit() {
    sim.SetOnMessage([](TSimulator&, const TSimMessage&, TMessageTally& tally) { tally.Abort = true; });
    auto add = [&](int kind, int32_t clockRate) {
      auto o = db.NewObject(kind, {static_cast<int32_t>(8 * db.ItemCount()), 10});
      o->ClockRateIndex = clockRate;
      o->InitialValue = 0;
      db.NewAuxRecord(*o);
      return db.AddItem(std::move(o));
    };
    TDigitComp* component = add(kindVEX8, 30);  // 10 ns
    TDigitComp* high = add(kindHighLevel, -1);
    auto window = std::make_unique<TVEX8CircuitBoard>();
    if (!window->LoadFirmware(LoopFirmware())) throw std::runtime_error("the loop does not assemble");
    board = window.get();
    window->SetComponentID(component->ID);
    dynamic_cast<TBoardData&>(*component->AuxData).Window = std::move(window);
    auto net = std::make_unique<TNetRecord>();
    net->Number = 1;
    for (const auto& [c, pin] : {std::pair<TDigitComp*, int>{high, 0}, {component, 1}, {component, 2}})
      net->Members.push_back({db.MakePinID(*c, pin), c});
    db.Netlist().Nets().push_back(std::move(net));
    sim.CompileNetwork();
    store.CreateTracks(&sim.ObservedList, {{component->ObservedIndex, ~uint64_t{0}}});
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
    if (sim.StartSimulationTiming() != TStopState::None) throw std::runtime_error("the timing run does not start");
    sim.EndTime = 2'000'000'000;  // 2 ms: 200,000 clock cycles
  }
};

void BM_BoardInTimingCircuit(benchmark::State& state) {
  uint64_t instructions = 0;
  std::unique_ptr<TTimedBoardCircuit> circuit;
  for (auto _ : state) {
    // The previous circuit and its recording go untimed.
    state.PauseTiming();
    circuit.reset();
    circuit = std::make_unique<TTimedBoardCircuit>();
    state.ResumeTiming();
    if (circuit->sim.ContinueSimulationTiming() != TStopState::None) state.SkipWithError("the run stopped");
    instructions += circuit->board->CompletedEdges;
  }
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoardInTimingCircuit)->Unit(benchmark::kMillisecond)->Iterations(3);

// The board on the heap, where a circuit keeps it (see NewProcessor in
// bench/micro/EmulatorBench.cpp).
std::unique_ptr<TVEX8CircuitBoard> LoadedBoard() {
  auto board = std::make_unique<TVEX8CircuitBoard>();
  if (!board->LoadFirmware(LoopFirmware())) throw std::runtime_error("the loop does not assemble");
  return board;
}

// Power-up clears the whole memory's run-time tags: a cost of starting a
// run, not of its edges.
void StartUntimed(benchmark::State& state, TVEX8CircuitBoard& board) {
  state.PauseTiming();
  board.PowerUp();
  board.SetResetLine(vex8::kLevelHigh, zelk::TBoardViews::Quiet);
  board.SetIntLine(vex8::kLevelHigh);
  state.ResumeTiming();
}

void BM_BoardEdgeByEdge(benchmark::State& state) {
  uint64_t instructions = 0;
  const auto owner = LoadedBoard();
  TVEX8CircuitBoard& board = *owner;
  for (auto _ : state) {
    StartUntimed(state, board);
    uint8_t level = vex8::kLevelHigh;
    for (int edge = 0; edge < 400'000; ++edge) {
      instructions += board.Processor().ClockEdge(level, vex8::THosting::Hosted) & vex8::evCompleted;
      level ^= 1;
    }
  }
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoardEdgeByEdge)->Unit(benchmark::kMillisecond)->Iterations(3);

// The processor alone running the board's half-periods the way the circuit
// asks for them (RunHostedEdges up to the next edge it must see), nothing
// recorded: the circuit's floor.
void BM_BoardHostedRun(benchmark::State& state) {
  uint64_t instructions = 0;
  const auto owner = LoadedBoard();
  TVEX8CircuitBoard& board = *owner;
  vex8::TVEX8Cpu& cpu = board.Processor();
  vex8::TVEX8Cpu::THostedBatch batch;
  for (auto _ : state) {
    StartUntimed(state, board);
    uint8_t level = vex8::kLevelHigh;
    int64_t edges = 400'000;
    while (edges > 0) {
      const int64_t ran = cpu.RunHostedEdges(level, edges, 0, batch);
      edges -= ran;
      instructions += static_cast<uint64_t>(batch.Completed);
      if (batch.StoppedAfter) {
        instructions += static_cast<uint64_t>(batch.LastFlags & vex8::evCompleted);
      } else if (edges > 0 && batch.Count < vex8::TVEX8Cpu::THostedBatch::kCapacity) {
        instructions += static_cast<uint64_t>(cpu.ClockEdge(level, vex8::THosting::Hosted) & vex8::evCompleted);
        level ^= 1;
        --edges;
      }
    }
  }
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoardHostedRun)->Unit(benchmark::kMillisecond)->Iterations(3);

Z80EX_BYTE ReadLoopByte(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* data) {
  return (*static_cast<std::array<uint8_t, 0x10000>*>(data))[address];
}
void IgnoreWrite(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE ReadNoPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
void WriteNoPort(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE ReadNoVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

// The board's bytes on libz80ex, as many T-states per iteration as the
// circuit's run has clock cycles.
void BM_BoardLoopZ80ex(benchmark::State& state) {
  TVEX8CircuitBoard board;
  if (!board.LoadFirmware(LoopFirmware())) throw std::runtime_error("the loop does not assemble");
  auto memory = std::make_unique<std::array<uint8_t, 0x10000>>();
  for (int32_t a = 0; a < 0x10000; ++a)
    (*memory)[static_cast<size_t>(a)] = static_cast<uint8_t>(board.Processor().GetMemoryWord(a));
  Z80EX_CONTEXT* z80 = z80ex_create(&ReadLoopByte, memory.get(), &IgnoreWrite, nullptr, &ReadNoPort, nullptr,
                                    &WriteNoPort, nullptr, &ReadNoVector, nullptr);
  uint64_t instructions = 0;
  for (auto _ : state) {
    z80ex_reset(z80);
    uint64_t tstates = 0;
    while (tstates < 200'000) {
      tstates += static_cast<uint64_t>(z80ex_step(z80));
      instructions += z80ex_last_op_type(z80) == 0 ? 1 : 0;
    }
  }
  z80ex_destroy(z80);
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoardLoopZ80ex)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
