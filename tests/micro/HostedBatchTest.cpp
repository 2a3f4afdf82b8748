// RunHostedEdges, a circuit's batch of board edges, against ClockEdge(level,
// THosting::Hosted) called edge by edge: the same flags, outputs, events, counters and
// state, a record for every edge that changes !RsOut, !IntA or !Sync, and a
// stop wherever the caller must take the edge itself.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/micro/CpuRowsTestKit.h"
#include "micro/Vex8Cpu.h"

using namespace vex8;
using cputest::TProgram;

namespace {

using TBatch = TVEX8Cpu::THostedBatch;

// Counts and loops: only !Sync moves between fetches.
TProgram CountProgram() {
  TProgram p;
  p.Add("LD", "B,n", 0);
  const int32_t loop = p.Here();
  p.Add("INC", "B").Add("LD", "A,B").Add("AND", "n", 0x0F).Add("JP", "NZ,nn", loop).Add("JP", "nn", 0);
  return p;
}

// Every kind of edge: port transfers (one without a port), conditional calls
// and returns, EI and interrupts, HALT, a ROM store and a jump to nowhere.
TProgram BusyProgram() {
  TProgram p;
  p.Add("LD", "SP,nn", 0x9000).Add("LD", "C,n", 1).Add("LD", "B,n", 30).Add("EI");
  const int32_t loop = p.Here();
  p.Add("IN", "A,(n)", 0).Add("OUT", "(C),A").Add("ADD", "A,B").Add("CALL", "NZ,nn", 0x0040);
  p.Add("CALL", "Z,nn", 0x0040).Add("OUT", "(n),A", 0x77).Add("PUSH", "BC").Add("POP", "DE");
  p.Add("DEC", "B").Add("JP", "NZ,nn", loop);
  p.Add("LD", "(nn),A", 0x0100).Add("NOP").Add("HALT").Add("JP", "nn", 0x4000);
  p.Org(0x0038).Add("INC", "D").Add("EI").Add("RET");
  p.Org(0x0040).Add("IN", "E,(C)").Add("RET", "PE").Add("RET");
  return p;
}

struct TCase {
  const char* Name;
  TProgram (*Program)();
  uint8_t FirstLevel = kLevelHigh;
  bool StartUp = false;  // the board's power-up sequence first
  uint64_t Watched = 0;  // outputs the caller sees one by one
  int64_t Budget = 0;    // 0: random budgets
  int32_t BreakpointRow = -1;
  int32_t PauseCounter = -1;
  bool Interrupts = false;      // INT pulled low now and then
  bool ResetPulses = false;     // RESET low a while now and then
  bool ResetUndefined = false;  // RESET undefined once, then pulsed
  bool ExpectFull = false;      // some batch fills its records
  int StandAloneEdges = 0;      // edges run stand-alone first
};

struct TMachine {
  TVEX8Cpu Cpu;
  uint8_t Level;
  int64_t Edges = 0;
  // The half-period each event came on, with its text.
  std::vector<std::pair<int64_t, std::string>> Events;
  const TBatch* Batch = nullptr;

  TMachine(const TCase& c) : Level(c.FirstLevel) {
    Cpu.OnCpuEvent = [this](TVEX8Cpu&, int32_t, const std::string& text) {
      const int64_t at = Batch && Batch->Running >= 0 ? Edges + Batch->Running : Edges;
      Events.emplace_back(at, text);
    };
    c.Program().LoadInto(Cpu);
    if (c.BreakpointRow >= 0) Cpu.ToggleBreakpointAt(c.BreakpointRow);
    // As a circuit board powers up and its lines are driven.
    if (c.StartUp) Cpu.StartUpSequence();
    Cpu.ResetCounters();
    Cpu.DefineState(vex8::TInputLevels::Undefined);
    Cpu.SetResetLine(kLevelHigh, THosting::Hosted);
    Cpu.SetIntLine(kLevelHigh);
    for (int port = 0; port < kFirstOutputPort; ++port)
      Cpu.SetPortLevels(port, TPortLevels{1, 0, 1, 1, 0, 0, 1, static_cast<uint8_t>(port & 1)});
    Cpu.SetPauseCounter(c.PauseCounter);
    // A row fetched stand-alone ends !Sync at T-state 4 with no edge of its
    // own; hosted, that edge is there again.
    for (int i = 0; i < c.StandAloneEdges; ++i) {
      Cpu.ClockEdge(Level, THosting::StandAlone);
      Level ^= 1;
    }
  }
  int32_t Edge() {
    const int32_t flags = Cpu.ClockEdge(Level, THosting::Hosted);
    Level ^= 1;
    ++Edges;
    return flags;
  }
};

std::array<uint8_t, 45> Pins(const TVEX8Cpu& cpu) {
  std::array<uint8_t, 45> pins{};
  for (int pin = 1; pin <= 44; ++pin) pins[static_cast<size_t>(pin)] = cpu.GetOutputPin(pin);
  return pins;
}

std::string Snapshot(const TVEX8Cpu& cpu) {
  std::ostringstream s;
  for (int i = 0; i < kRegisterCount; ++i) s << cpu.GetRegister(i) << ",";
  s << " cycles " << cpu.GetTotalCycles() << " t " << cpu.GetTStateCounter() << "/" << cpu.GetTStates() << "/"
    << cpu.GetTStatesTaken() << " row " << cpu.GetCurrentRowIndex() << " ei " << cpu.IsEIPending() << " halt "
    << cpu.IsHalted() << " undefined " << cpu.IsUndefined() << " start " << cpu.GetStartUpCounter() << " pause "
    << cpu.GetPauseCounter() << " pins";
  for (uint8_t level : Pins(cpu)) s << " " << int{level};
  for (int32_t a = 0x8FF0; a < 0x9000; ++a) s << " " << cpu.GetMemoryWord(a);
  return s.str();
}

const TCase kCases[] = {
    {.Name = "count loop, rising first", .Program = CountProgram, .Budget = 1'000'000, .ExpectFull = true},
    {.Name = "count loop, falling first", .Program = CountProgram, .FirstLevel = kLevelLow},
    {.Name = "count loop after the start-up", .Program = CountProgram, .StartUp = true},
    {.Name = "count loop, !Sync linked", .Program = CountProgram, .Watched = 1u << 3},
    {.Name = "count loop, breakpoint", .Program = CountProgram, .BreakpointRow = 2},
    {.Name = "count loop, pause counter", .Program = CountProgram, .PauseCounter = 40},
    {.Name = "count loop, RESET pulses", .Program = CountProgram, .Budget = 37, .ResetPulses = true},
    {.Name = "count loop, first row fetched stand-alone", .Program = CountProgram, .StandAloneEdges = 3},
    {.Name = "count loop, first row stand-alone past T4", .Program = CountProgram, .StandAloneEdges = 9},
    {.Name = "busy, interrupts", .Program = BusyProgram, .Interrupts = true},
    {.Name = "busy, interrupts, long budgets", .Program = BusyProgram, .Budget = 5000, .Interrupts = true},
    {.Name = "busy, !IntA and the ports linked", .Program = BusyProgram, .Watched = 0x1FFFFFFFFFE4, .Interrupts = true},
    {.Name = "busy, RESET pulses and undefined",
     .Program = BusyProgram,
     .FirstLevel = kLevelLow,
     .StartUp = true,
     .Interrupts = true,
     .ResetPulses = true,
     .ResetUndefined = true},
    {.Name = "busy, breakpoint in the call", .Program = BusyProgram, .BreakpointRow = 22, .PauseCounter = 25},
};

TEST(HostedBatch, SameAsClockEdgeOneByOne) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TMachine one(c), run(c);
    TBatch batch;
    run.Batch = &batch;
    std::mt19937 rng(7);
    int64_t batched = 0;
    bool filled = false;
    for (int call = 0; run.Edges < 60'000; ++call) {
      SCOPED_TRACE("call " + std::to_string(call) + " at edge " + std::to_string(run.Edges));
      const int64_t budget = c.Budget != 0 ? c.Budget : 1 + static_cast<int64_t>(rng() % 300);
      const int64_t ran = run.Cpu.RunHostedEdges(run.Level, budget, c.Watched, batch);
      ASSERT_GE(ran, 0);
      ASSERT_LE(ran, budget);
      ASSERT_TRUE(ran > 0 || !batch.StoppedAfter);
      int record = 0;
      int64_t completed = 0;
      int32_t lastFlags = 0;
      for (int64_t i = 0; i < ran; ++i) {
        const std::array<uint8_t, 45> before = Pins(one.Cpu);
        // RESET held low after the start-up: the edges only count, as the
        // quiet ones pass them.
        const bool held =
            one.Cpu.GetResetLevel() == kLevelLow && one.Cpu.GetStartUpCounter() == 0 && !one.Cpu.IsUndefined();
        const int32_t flags = one.Edge();
        const std::array<uint8_t, 45> after = Pins(one.Cpu);
        uint64_t changed = 0;
        for (int pin = 1; pin <= 44; ++pin)
          if (pin != 4 && before[static_cast<size_t>(pin)] != after[static_cast<size_t>(pin)])
            changed |= uint64_t{1} << pin;
        lastFlags = flags;
        if (batch.StoppedAfter && i + 1 == ran) break;
        // An edge the batch kept: a plain one, recorded when it moved a
        // control output nobody watches.
        ASSERT_EQ(flags & ~(evCompleted | (held ? evResetHeld : 0)), 0) << "edge " << i;
        ASSERT_EQ(changed & ~uint64_t{0xE}, 0u) << "edge " << i;
        ASSERT_EQ(changed & c.Watched, 0u) << "edge " << i;
        completed += flags & evCompleted;
        if (changed == 0) continue;
        ASSERT_LT(record, batch.Count) << "edge " << i;
        const TVEX8Cpu::THostedEdgeRecord& r = batch.Records[static_cast<size_t>(record++)];
        EXPECT_EQ(r.Edge, i);
        EXPECT_EQ(r.Changed(), changed);
        EXPECT_EQ(r.Row, one.Cpu.GetCurrentRowIndex()) << "edge " << i;
        for (int output = 1; output <= 3; ++output)
          EXPECT_EQ(r.Level(output), after[static_cast<size_t>(output)]) << "edge " << i << " output " << output;
      }
      ASSERT_EQ(record, batch.Count);
      bool syncOnly = true;
      for (int k = 0; k < batch.Count; ++k) {
        const TVEX8Cpu::THostedEdgeRecord& r = batch.Records[static_cast<size_t>(k)];
        syncOnly = syncOnly && r.Changed() == 1u << 3 && r.Level(3) <= kLevelHigh;
      }
      EXPECT_EQ(batch.SyncOnly, syncOnly);
      EXPECT_EQ(batch.Completed, completed);
      if (batch.StoppedAfter) {
        EXPECT_EQ(batch.LastFlags, lastFlags);
      }
      EXPECT_EQ(batch.Running, -1);
      filled = filled || batch.Count == TBatch::kCapacity;
      run.Edges += ran;
      batched += ran;
      ASSERT_EQ(run.Level, one.Level);
      ASSERT_EQ(Snapshot(run.Cpu), Snapshot(one.Cpu));
      ASSERT_EQ(run.Events, one.Events);
      // A stop before an edge: the caller takes that edge on its own.
      int32_t flags = lastFlags;
      if (!batch.StoppedAfter && ran < budget && batch.Count < TBatch::kCapacity) {
        flags = run.Edge();
        ASSERT_EQ(one.Edge(), flags);
        ASSERT_EQ(Snapshot(run.Cpu), Snapshot(one.Cpu));
        ASSERT_EQ(run.Events, one.Events);
      }
      // The lines change between batches, as a circuit drives them.
      if (c.Interrupts && ((flags & evHalt) || rng() % 40 == 0))
        for (TMachine* m : {&one, &run}) m->Cpu.SetIntLine(kLevelLow);
      if (flags & evInterrupt)
        for (TMachine* m : {&one, &run}) m->Cpu.SetIntLine(kLevelHigh);
      if (c.ResetPulses && rng() % 60 == 0) {
        const uint8_t level = run.Cpu.GetResetLevel() == kLevelLow ? kLevelHigh : kLevelLow;
        for (TMachine* m : {&one, &run}) m->Cpu.SetResetLine(level, THosting::Hosted);
      }
      if (c.ResetUndefined && call == 50)
        for (TMachine* m : {&one, &run}) m->Cpu.SetResetLine(kLevelUndefined, THosting::Hosted);
      // Errors and undefined states end with RESET pulsed.
      if (flags & (evNoRow | evNoNextRow | evInvalidRow | evUndefinedState | evResetUndefined | evIntUndefined)) {
        for (TMachine* m : {&one, &run}) {
          m->Cpu.SetResetLine(kLevelLow, THosting::Hosted);
          m->Cpu.SetResetLine(kLevelHigh, THosting::Hosted);
        }
      }
    }
    // The batches carry the run, not the edges taken one by one.
    EXPECT_GT(batched, run.Edges * 9 / 10);
    EXPECT_FALSE(one.Events.empty() && (c.BreakpointRow >= 0 || c.PauseCounter > 0));
    if (c.ExpectFull) {
      EXPECT_TRUE(filled);
    }
  }
}

}  // namespace
