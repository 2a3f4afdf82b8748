// Instructions per second of the VEX8 clock engine, driven half-period by
// half-period as the emulator's run loop drives it, against libz80ex running
// the same bytes.  The loop runs once at the start of the program and once
// behind 10,000 rows, which must not slow the row lookups down.

#include <benchmark/benchmark.h>
#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"

namespace {

constexpr uint64_t kTStates = 100'000'000;

std::vector<std::string> LoopProgram(int fillerRows) {
  std::vector<std::string> source = {"        JP START"};
  for (int i = 0; i < fillerRows; ++i) source.push_back("        NOP");
  const char* const loop[] = {
      "START:  LD SP,9000H", "        LD HL,8000H", "        LD B,0",    "LOOP:   LD A,(HL)",  "        ADD A,B",
      "        LD (HL),A",   "        INC L",       "        DEC B",     "        PUSH BC",    "        POP BC",
      "        AND 7FH",     "        LD (IX+3),A", "        CALL SUBR", "        JP NZ,LOOP", "        JP LOOP",
      "SUBR:   RLCA",        "        XOR C",       "        RET",
  };
  source.insert(source.end(), std::begin(loop), std::end(loop));
  return source;
}

void Assemble(vex8::TVEX8Cpu& cpu, int fillerRows) {
  vex8::TAssembler assembler;
  vex8::TAsmResult result;
  if (!assembler.Assemble({.FileName = "bench.vx8", .Lines = LoopProgram(fillerRows)}, cpu, result)) {
    throw std::runtime_error("bench program does not assemble: code " + std::to_string(result.ErrorCode));
  }
}

// The power-up contents of RAM, the same for every benchmark (the board's
// own pattern is random): blocks of 64 cells of F0h..FEh.
void PowerUp(vex8::TVEX8Cpu& cpu) {
  cpu.FillPowerUpPattern();
  uint32_t seed = 12345;
  for (int32_t block = 0x8000; block < vex8::kMemorySize; block += 64) {
    seed = seed * 1103515245u + 12345u;
    const int32_t value = 0xF0 + static_cast<int32_t>((seed >> 16) % 15);
    for (int32_t a = block; a < block + 64; ++a) cpu.SetMemoryWord(a, value, 0);
  }
}

// The power-up RAM and the loop behind the benchmark's number of filler rows.
void Load(vex8::TVEX8Cpu& cpu, const benchmark::State& state) {
  PowerUp(cpu);
  Assemble(cpu, static_cast<int>(state.range(0)));
}

void ReportRates(benchmark::State& state, uint64_t instructions) {
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
  state.counters["T-states/s"] = benchmark::Counter(
      static_cast<double>(kTStates) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The processor on the heap, where the emulator and a circuit board keep it.
// On the stack its fields are addressed from the stack pointer, and some
// processors then pass the counter from one edge's store to the next edge's
// load by renaming, which the program never gets.
std::unique_ptr<vex8::TVEX8Cpu> NewProcessor() { return std::make_unique<vex8::TVEX8Cpu>(); }

// Every run starts from the processor's reset, with the same IX.
void Restart(vex8::TVEX8Cpu& cpu, vex8::THosting hosting) {
  cpu.SetResetLine(vex8::kLevelLow, hosting);
  cpu.SetResetLine(vex8::kLevelHigh, hosting);
  cpu.SetRegister(vex8::rIX, 0x9100);
}

// Half-period by half-period: stand-alone as the debugger's step loop
// drives it, or hosted as a board inside a circuit drives it, with its
// RESET and INT lines high; batched, the edges that only count are passed
// in one call first.  A template, so that each loop is compiled for its own
// path.
template <vex8::THosting hosting, bool batch = false>
void RunEdgeByEdge(benchmark::State& state) {
  const auto owner = NewProcessor();
  vex8::TVEX8Cpu& cpu = *owner;
  Load(cpu, state);
  if (hosting == vex8::THosting::Hosted) cpu.SetIntLine(vex8::kLevelHigh);
  uint64_t instructions = 0;
  for (auto _ : state) {
    Restart(cpu, hosting);
    uint8_t level = vex8::kLevelHigh;
    while (cpu.GetTotalCycles() < kTStates) {
      if constexpr (batch) cpu.PassQuietHostedEdges(level, 5013);
      const int32_t flags = cpu.ClockEdge(level, hosting);
      level ^= 1;
      instructions += flags & vex8::evCompleted;
      if (flags & vex8::kBurstStopMask) {
        state.SkipWithError("the loop stopped on an event");
        return;
      }
    }
  }
  ReportRates(state, instructions);
}

void BM_VEX8ClockEdge(benchmark::State& state) { RunEdgeByEdge<vex8::THosting::StandAlone>(state); }
BENCHMARK(BM_VEX8ClockEdge)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VEX8HostedEdge(benchmark::State& state) { RunEdgeByEdge<vex8::THosting::Hosted>(state); }
BENCHMARK(BM_VEX8HostedEdge)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// Hosted as a board inside a timed circuit runs it between the moments
// anything else can happen: the half-periods that only count in one call,
// every other one through ClockEdge on its own.
void BM_VEX8HostedBatch(benchmark::State& state) { RunEdgeByEdge<vex8::THosting::Hosted, true>(state); }
BENCHMARK(BM_VEX8HostedBatch)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Hosted as a board inside a timed circuit runs it today: the processor
// runs the half-periods itself up to the next one the circuit must see
// (nothing wired here, so that is a full record buffer or an edge that
// reports), recording the edges that move !Sync, and the circuit's loop
// runs the edge that stopped it through ClockEdge on its own.
void BM_VEX8HostedRun(benchmark::State& state) {
  const auto owner = NewProcessor();
  vex8::TVEX8Cpu& cpu = *owner;
  Load(cpu, state);
  cpu.SetIntLine(vex8::kLevelHigh);
  vex8::TVEX8Cpu::THostedBatch batch;
  uint64_t instructions = 0;
  for (auto _ : state) {
    Restart(cpu, vex8::THosting::Hosted);
    uint8_t level = vex8::kLevelHigh;
    while (cpu.GetTotalCycles() < kTStates) {
      cpu.RunHostedEdges(level, 5013, 0, batch);
      instructions += static_cast<uint64_t>(batch.Completed);
      int32_t flags = batch.LastFlags;
      if (!batch.StoppedAfter && batch.Count < vex8::TVEX8Cpu::THostedBatch::kCapacity) {
        flags = cpu.ClockEdge(level, vex8::THosting::Hosted);
        level ^= 1;
      }
      instructions += flags & vex8::evCompleted;
      if (flags & vex8::kBurstStopMask) {
        state.SkipWithError("the loop stopped on an event");
        return;
      }
    }
  }
  ReportRates(state, instructions);
}
BENCHMARK(BM_VEX8HostedRun)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The run loop's entry: the half-periods that only count are passed in bulk.
void BM_VEX8ClockUntilEvent(benchmark::State& state) {
  const auto owner = NewProcessor();
  vex8::TVEX8Cpu& cpu = *owner;
  Load(cpu, state);
  uint64_t instructions = 0;
  for (auto _ : state) {
    Restart(cpu, vex8::THosting::StandAlone);
    uint8_t level = vex8::kLevelHigh;
    while (cpu.GetTotalCycles() < kTStates) {
      int64_t edges = 5013;
      const int32_t flags = cpu.ClockUntilEvent(level, edges);
      instructions += flags & vex8::evCompleted;
      if (flags & vex8::kBurstStopMask) {
        state.SkipWithError("the loop stopped on an event");
        return;
      }
    }
  }
  ReportRates(state, instructions);
}
BENCHMARK(BM_VEX8ClockUntilEvent)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct TZ80Memory {
  std::array<uint8_t, 0x10000> Bytes{};
};

Z80EX_BYTE ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* data) {
  return static_cast<TZ80Memory*>(data)->Bytes[address];
}
void WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* data) {
  if (address >= 0x8000) static_cast<TZ80Memory*>(data)->Bytes[address] = value;
}
Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
void WritePort(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE ReadVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

// libz80ex starts each run from the registers the VEX8 has after its reset
// (and the same IX), over the same bytes and the same power-up RAM, so both
// take the same path through the loop.
void StartLikeTheVEX8(Z80EX_CONTEXT* z80, vex8::TVEX8Cpu& cpu) {
  Restart(cpu, vex8::THosting::StandAlone);
  const auto pair = [&](int high, int low) {
    return static_cast<Z80EX_WORD>((cpu.GetRegister(high) << 8) | cpu.GetRegister(low));
  };
  z80ex_reset(z80);
  z80ex_set_reg(z80, regAF, pair(vex8::rA, vex8::rF));
  z80ex_set_reg(z80, regBC, pair(vex8::rB, vex8::rC));
  z80ex_set_reg(z80, regDE, pair(vex8::rD, vex8::rE));
  z80ex_set_reg(z80, regHL, pair(vex8::rH, vex8::rL));
  z80ex_set_reg(z80, regPC, static_cast<Z80EX_WORD>(cpu.GetRegister(vex8::rPC)));
  z80ex_set_reg(z80, regSP, static_cast<Z80EX_WORD>(cpu.GetRegister(vex8::rSP)));
  z80ex_set_reg(z80, regIX, static_cast<Z80EX_WORD>(cpu.GetRegister(vex8::rIX)));
  z80ex_set_reg(z80, regIY, static_cast<Z80EX_WORD>(cpu.GetRegister(vex8::rIY)));
  z80ex_set_reg(z80, regIFF1, static_cast<Z80EX_WORD>(cpu.GetRegister(vex8::rIFF)));
  z80ex_set_reg(z80, regIFF2, static_cast<Z80EX_WORD>(cpu.GetRegister(vex8::rIFF)));
}

void BM_Z80exStep(benchmark::State& state) {
  vex8::TVEX8Cpu cpu;
  Load(cpu, state);
  TZ80Memory memory;
  for (int32_t a = 0; a < 0x10000; ++a) memory.Bytes[a] = static_cast<uint8_t>(cpu.GetMemoryWord(a));
  Z80EX_CONTEXT* z80 = z80ex_create(&ReadMemory, &memory, &WriteMemory, &memory, &ReadPort, nullptr, &WritePort,
                                    nullptr, &ReadVector, nullptr);
  uint64_t instructions = 0;
  for (auto _ : state) {
    StartLikeTheVEX8(z80, cpu);
    uint64_t tstates = 0;
    while (tstates < kTStates) {
      tstates += static_cast<uint64_t>(z80ex_step(z80));
      instructions += z80ex_last_op_type(z80) == 0 ? 1 : 0;
    }
  }
  z80ex_destroy(z80);
  ReportRates(state, instructions);
}
BENCHMARK(BM_Z80exStep)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
