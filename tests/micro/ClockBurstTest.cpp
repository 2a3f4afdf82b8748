// The run loop's entry ClockUntilEvent against ClockEdge called edge by
// edge: the same events on the same half-periods and the same state after
// any number of half-periods.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/micro/CpuRowsTestKit.h"
#include "micro/Vex8Cpu.h"

using namespace vex8;
using cputest::TProgram;

namespace {

// A program that meets every kind of edge: conditional calls and returns,
// port transfers, EI, an interrupt, HALT, a breakpoint, a ROM store and a
// jump to nowhere.
TProgram BusyProgram() {
  TProgram p;
  p.Add("LD", "SP,nn", 0x9000).Add("LD", "C,n", 1).Add("LD", "B,n", 40);
  const int32_t loop = p.Here();
  p.Add("IN", "A,(n)", 0).Add("OUT", "(C),A").Add("ADD", "A,B").Add("CALL", "NZ,nn", 0x0040);
  p.Add("CALL", "Z,nn", 0x0040).Add("OUT", "(n),A", 2).Add("DEC", "B").Add("JP", "NZ,nn", loop);
  p.Add("LD", "(nn),A", 0x0100).Add("EI").Add("NOP").Add("HALT").Add("JP", "nn", 0x4000);
  p.Org(0x0038).Add("INC", "D").Add("RET");
  p.Org(0x0040).Add("IN", "E,(C)").Add("RET", "PE").Add("RET");
  return p;
}

struct TMachine {
  TVEX8Cpu Cpu;
  std::vector<std::string> Texts;
  uint8_t Level = kLevelHigh;
  TMachine() {
    Cpu.OnCpuEvent = [this](TVEX8Cpu&, int32_t, const std::string& text) { Texts.push_back(text); };
    BusyProgram().LoadInto(Cpu);
    Cpu.ToggleBreakpointAt(9);
    Cpu.SetResetLine(kLevelLow, THosting::StandAlone);
    Cpu.SetResetLine(kLevelHigh, THosting::StandAlone);
    Cpu.SetIntLine(kLevelHigh);
    Cpu.SetPortLevels(0, TPortLevels{1, 0, 1, 1, 0, 0, 1, 0});
    Cpu.StartRun();
  }
};

std::string Snapshot(const TVEX8Cpu& cpu) {
  std::ostringstream s;
  for (int i = 0; i < kRegisterCount; ++i) s << cpu.GetRegister(i) << ",";
  s << " cycles " << cpu.GetTotalCycles() << " t " << cpu.GetTStateCounter() << "/" << cpu.GetTStates() << " row "
    << cpu.GetCurrentRowIndex();
  s << " sync " << int{cpu.GetSync()} << " inta " << int{cpu.GetIntAcknowledge()} << " strobes ";
  for (int p = 0; p < kPortCount; ++p) s << int{cpu.GetStrobe(p)};
  for (int p = kFirstOutputPort; p < kPortCount; ++p) s << " " << TVEX8Cpu::PortLevelsToByte(cpu.GetPort(p));
  s << " ei " << cpu.IsEIPending();
  for (int32_t a = 0x8FF0; a < 0x9000; ++a) s << " " << cpu.GetMemoryWord(a);
  return s.str();
}

}  // namespace

TEST(ClockBurst, SameEventsAndStateAsEdgeByEdge) {
  for (int64_t fixedBudget : {0, 1, 2, 3, 7, 1000000}) {
    SCOPED_TRACE("budget " + std::to_string(fixedBudget));
    TMachine edge, burst;
    std::mt19937 rng(static_cast<unsigned>(fixedBudget) + 11);
    int interrupts = 0;
    int64_t total = 0;
    for (int call = 0; total < 40000; ++call) {
      // Budget 0 stands for a random one.
      const int64_t budget = fixedBudget != 0 ? fixedBudget : 1 + static_cast<int64_t>(rng() % 40);
      int64_t edges = budget;
      const int32_t flags = burst.Cpu.ClockUntilEvent(burst.Level, edges);
      ASSERT_GE(edges, 1);
      ASSERT_LE(edges, budget);
      total += edges;
      int32_t expected = 0;
      for (int64_t i = 0; i < edges; ++i) {
        expected = edge.Cpu.ClockEdge(edge.Level, THosting::StandAlone);
        edge.Level = edge.Level == kLevelHigh ? kLevelLow : kLevelHigh;
        if (i + 1 < edges) {
          ASSERT_EQ(expected, 0) << "call " << call << " edge " << i;
        }
      }
      ASSERT_EQ(flags, expected) << "call " << call;
      if (flags == 0) {
        ASSERT_EQ(edges, budget) << "call " << call;
      }
      ASSERT_EQ(burst.Level, edge.Level) << "call " << call;
      ASSERT_EQ(Snapshot(burst.Cpu), Snapshot(edge.Cpu)) << "call " << call;
      ASSERT_EQ(burst.Texts, edge.Texts) << "call " << call;
      // An interrupt now and then, and out of the HALT.
      if ((flags & evHalt) || (flags & evCompleted && rng() % 50 == 0)) {
        burst.Cpu.SetIntLine(kLevelLow);
        edge.Cpu.SetIntLine(kLevelLow);
      }
      if (flags & evInterrupt) {
        ++interrupts;
        burst.Cpu.SetIntLine(kLevelHigh);
        edge.Cpu.SetIntLine(kLevelHigh);
      }
      // Errors stop a run; start it again from 0000h.
      if (flags & (evNoRow | evNoNextRow)) {
        for (TMachine* m : {&burst, &edge}) {
          m->Cpu.SetResetLine(kLevelLow, THosting::StandAlone);
          m->Cpu.SetResetLine(kLevelHigh, THosting::StandAlone);
        }
      }
    }
    EXPECT_GT(interrupts, 0);
    EXPECT_FALSE(burst.Texts.empty());
  }
}
