// The clock engine's timeline: T-states, !Sync, !IntA, port strobes, reset,
// interrupts, HALT, breakpoints, step-over and the events with their texts.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/micro/CpuRowsTestKit.h"
#include "micro/Vex8Cpu.h"

using namespace vex8;
using cputest::TProgram;

namespace {

struct TEvent {
  int32_t Flags;
  std::string Text;
};

class Clock : public ::testing::Test {
 protected:
  TVEX8Cpu Cpu;
  std::vector<TEvent> Events;
  uint8_t Level = kLevelHigh;
  bool Hosted = false;
  THosting Hosting() const { return Hosted ? THosting::Hosted : THosting::StandAlone; }

  void SetUp() override {
    Cpu.OnCpuEvent = [this](TVEX8Cpu&, int32_t flags, const std::string& text) { Events.push_back({flags, text}); };
  }

  // Loads the program and pulses RESET: PC 0000h, the state defined.
  void Start(const TProgram& program) {
    Cpu.ClearInstructionList();
    Cpu.FillPowerUpPattern();
    program.LoadInto(Cpu);
    Cpu.SetResetLine(kLevelLow, Hosting());
    Cpu.SetResetLine(kLevelHigh, Hosting());
    Cpu.SetIntLine(kLevelHigh);
    Level = kLevelHigh;
  }

  int32_t Edge() {
    const int32_t flags = Cpu.ClockEdge(Level, Hosting());
    Level = Level == kLevelHigh ? kLevelLow : kLevelHigh;
    return flags;
  }

  // Edges up to and including the first whose flags meet Mask; the count of
  // edges, or -1 when Limit edges pass without one.
  int EdgesUntil(int32_t mask, int32_t* flags = nullptr, int limit = 2000) {
    for (int n = 1; n <= limit; ++n) {
      const int32_t f = Edge();
      if (f & mask) {
        if (flags) *flags = f;
        return n;
      }
    }
    return -1;
  }

  // Runs whole instructions (or events); returns the last flags.
  int32_t Instructions(int count) {
    int32_t flags = 0;
    for (int i = 0; i < count; ++i) EdgesUntil(~0, &flags);
    return flags;
  }

  int32_t Word(int32_t address) const {
    return (Cpu.GetMemoryWord(address) & 0xFF) | ((Cpu.GetMemoryWord((address + 1) & 0xFFFF) & 0xFF) << 8);
  }
};

}  // namespace

TEST_F(Clock, NopCompletesOnTheEighthCallWithSyncLowFromT1ToT4) {
  Start(TProgram().Add("NOP").Add("NOP"));
  struct {
    int32_t flags;
    uint8_t sync;
  } expected[] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {evCompleted, 1}};
  for (int call = 0; call < 8; ++call) {
    EXPECT_EQ(Edge(), expected[call].flags) << "call " << call + 1;
    EXPECT_EQ(Cpu.GetSync(), expected[call].sync) << "call " << call + 1;
  }
  EXPECT_EQ(Cpu.GetTotalCycles(), 4u);
  EXPECT_EQ(Cpu.GetPartialCycles(), 4u);
  EXPECT_EQ(Cpu.GetRegister(rPC), 1);
  EXPECT_EQ(Cpu.GetCurrentRowIndex(), 1);
  EXPECT_TRUE(Events.empty());
}

TEST_F(Clock, ResetHeldReturnsTwoAndStopsTheCounters) {
  Start(TProgram().Add("NOP").Add("NOP"));
  Edge();
  Edge();
  Edge();
  Cpu.SetResetLine(kLevelLow, THosting::StandAlone);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Edge(), evResetHeld);
  EXPECT_EQ(Cpu.GetTotalCycles(), 0u);
  EXPECT_EQ(Cpu.GetTStateCounter(), 0);
  Cpu.SetResetLine(kLevelHigh, THosting::StandAlone);
  Level = kLevelHigh;
  EXPECT_EQ(EdgesUntil(evCompleted), 8);
}

// Conditional CALL and RET take their longer count when the condition holds
// at T-state 4; JP cc always takes 10.
TEST_F(Clock, ConditionalCallReturnAndJumpTimings) {
  struct TCond {
    const char* name;
    int32_t flag;
    bool whenSet;
  };
  const TCond conditions[] = {{"NZ", kFlagZ, false}, {"Z", kFlagZ, true},    {"NC", kFlagC, false},
                              {"C", kFlagC, true},   {"PO", kFlagPV, false}, {"PE", kFlagPV, true},
                              {"P", kFlagS, false},  {"M", kFlagS, true}};
  for (const TCond& c : conditions) {
    for (int32_t f : {0, 0xFF}) {
      const bool holds = ((f & c.flag) != 0) == c.whenSet;
      const std::string cond = c.name;
      SCOPED_TRACE(cond + (f ? " with flags set" : " with flags clear"));

      Start(TProgram().Add("CALL", cond + ",nn", 0x0010).Add("NOP").Org(0x0010).Add("NOP"));
      Cpu.SetRegister(rF, f);
      Cpu.SetRegister(rSP, 0x9000);
      EXPECT_EQ(EdgesUntil(evCompleted), holds ? 34 : 20);
      EXPECT_EQ(Cpu.GetRegister(rPC), holds ? 0x0010 : 0x0003);
      EXPECT_EQ(Cpu.GetRegister(rSP), holds ? 0x8FFE : 0x9000);
      if (holds) {
        EXPECT_EQ(Word(0x8FFE), 0x0003);
      }

      Start(TProgram().Add("RET", cond).Add("NOP"));
      Cpu.SetRegister(rF, f);
      Cpu.SetRegister(rSP, 0x9000);
      int32_t flags = 0;
      Cpu.WriteTwoBytes(0x9000, 0x34, 0x9001, 0x12, flags);
      EXPECT_EQ(EdgesUntil(evCompleted | evNoNextRow), holds ? 22 : 10);
      EXPECT_EQ(Cpu.GetRegister(rPC), holds ? 0x1234 : 0x0001);

      Start(TProgram().Add("JP", cond + ",nn", 0x0010).Org(0x0010).Add("NOP"));
      Cpu.SetRegister(rF, f);
      EXPECT_EQ(EdgesUntil(evCompleted | evNoNextRow), 20);
      EXPECT_EQ(Cpu.GetRegister(rPC), holds ? 0x0010 : 0x0003);
    }
  }
  // Unconditional ones keep their single count.
  Start(TProgram().Add("CALL", "nn", 0x0004).Add("NOP").Add("RET"));
  Cpu.SetRegister(rSP, 0x9000);
  EXPECT_EQ(EdgesUntil(evCompleted), 34);
  EXPECT_EQ(EdgesUntil(evCompleted), 20);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0003);
}

TEST_F(Clock, InterruptDuringHaltPushesTheHaltAddressAndLandsAt0038h) {
  TProgram program;
  program.Add("LD", "SP,nn", 0x9000).Add("EI").Add("NOP").Add("HALT").Add("NOP").Org(0x0038).Add("RET");
  Start(program);
  Instructions(3);
  EXPECT_EQ(Cpu.GetRegister(rIFF), 1);
  int32_t flags = Instructions(1);
  EXPECT_EQ(flags, evCompleted | evHalt);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0005);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Flags, evHalt);
  EXPECT_EQ(Events[0].Text, "[0005h] \"HALT\" state entered");

  // Halted, the HALT row runs again every 4 T-states without a new event.
  EXPECT_EQ(EdgesUntil(evCompleted, &flags), 8);
  EXPECT_EQ(flags, evCompleted);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0005);
  EXPECT_EQ(Events.size(), 1u);

  Cpu.SetIntLine(kLevelLow);
  const uint64_t before = Cpu.GetTotalCycles();
  EXPECT_EQ(Edge(), evInterrupt);  // rising edge of T1
  EXPECT_EQ(Cpu.GetIntAcknowledge(), kLevelLow);
  EXPECT_EQ(Cpu.GetSync(), kLevelLow);
  EXPECT_EQ(Cpu.GetCurrentRowIndex(), kRowInterrupt);
  EXPECT_FALSE(Cpu.IsHalted());
  // !IntA low from the rising edge of T1 to the rising edge of T6 (call 11),
  // !Sync to the rising edge of T4 (call 7).
  for (int call = 2; call <= 22; ++call) {
    const int32_t f = Edge();
    EXPECT_EQ(Cpu.GetIntAcknowledge(), call >= 11 ? 1 : 0) << "call " << call;
    EXPECT_EQ(Cpu.GetSync(), call >= 7 ? 1 : 0) << "call " << call;
    EXPECT_EQ(f, call == 22 ? evCompleted : 0) << "call " << call;
  }
  EXPECT_EQ(Cpu.GetTotalCycles() - before, 11u);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0038);
  EXPECT_EQ(Cpu.GetRegister(rIFF), 0);
  EXPECT_EQ(Cpu.GetRegister(rSP), 0x8FFE);
  EXPECT_EQ(Word(0x8FFE), 0x0005);  // the HALT itself, not the next instruction

  // The RET of the service routine comes back to the HALT, which halts again.
  Cpu.SetIntLine(kLevelHigh);
  Instructions(1);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0005);
  EXPECT_EQ(Instructions(1), evCompleted | evHalt);
}

TEST_F(Clock, InterruptWaitsForTheInstructionAfterEI) {
  Start(TProgram().Add("LD", "SP,nn", 0x9000).Add("EI").Add("NOP").Add("NOP").Org(0x0038).Add("NOP"));
  Cpu.SetIntLine(kLevelLow);
  Instructions(2);  // LD SP, EI
  EXPECT_EQ(Cpu.GetRegister(rIFF), 0);
  EXPECT_TRUE(Cpu.IsEIPending());
  EXPECT_EQ(EdgesUntil(~0), 8);  // the NOP after EI runs
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0005);
  EXPECT_EQ(Cpu.GetRegister(rIFF), 1);
  EXPECT_EQ(Edge(), evInterrupt);  // then the next fetch is the interrupt
  EXPECT_EQ(EdgesUntil(evCompleted), 21);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0038);
  EXPECT_EQ(Word(0x8FFE), 0x0005);
}

TEST_F(Clock, DIDropsAPendingEI) {
  Start(TProgram().Add("EI").Add("DI").Add("NOP").Add("NOP").Add("NOP").Org(0x0038).Add("NOP"));
  Cpu.SetIntLine(kLevelLow);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Instructions(1), evCompleted);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0004);
  EXPECT_EQ(Cpu.GetRegister(rIFF), 0);
}

// IN: strobe low from the falling edge of T(n-3) to completion; OUT: strobe
// low and lines driven from the falling edge of T(n-1).
TEST_F(Clock, PortStrobeWindows) {
  struct TCase {
    const char* mnemonic;
    const char* pattern;
    int port;  // model port index
    int tstates;
    int lowFrom;  // T-state whose falling edge pulls the strobe low
  };
  const TCase cases[] = {
      {"IN", "A,(n)", 1, 11, 8},
      {"IN", "E,(C)", 1, 12, 9},
      {"OUT", "(n),A", 6, 11, 10},
      {"OUT", "(C),B", 6, 12, 11},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.mnemonic) + " " + c.pattern);
    Start(TProgram().Add(c.mnemonic, c.pattern, 0x21).Add("NOP"));
    TVEX8Ports ports = Cpu.GetPorts();
    ports[c.port].Address = 0x21;
    Cpu.SetPortAddresses(ports);
    Cpu.SetPortLevels(1, TPortLevels{1, 1, 0, 0, 0, 0, 1, 0});  // 43h
    Cpu.SetRegister(rA, 0x5A);
    Cpu.SetRegister(rB, 0xA5);
    Cpu.SetRegister(rC, 0x21);
    for (int t = 1; t <= c.tstates; ++t) {
      Edge();
      EXPECT_EQ(Cpu.GetStrobe(c.port), t > c.lowFrom ? 0 : 1) << "rising T" << t;
      const int32_t flags = Edge();
      const bool low = t >= c.lowFrom && t < c.tstates;
      EXPECT_EQ(Cpu.GetStrobe(c.port), low ? 0 : 1) << "falling T" << t;
      for (int other = 0; other < kPortCount; ++other) {
        if (other != c.port) {
          EXPECT_EQ(Cpu.GetStrobe(other), 1) << other;
        }
      }
      const bool out = c.mnemonic[0] == 'O';
      EXPECT_EQ(flags, t == c.tstates ? evCompleted | (out ? evOutput : 0) : 0) << "T" << t;
      if (out && t == c.lowFrom) {
        EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(Cpu.GetPort(6)), c.pattern[4] == 'B' ? 0xA5 : 0x5A);
      }
    }
    if (c.mnemonic[0] == 'I') {
      EXPECT_EQ(Cpu.GetRegister(c.pattern[0] == 'A' ? rA : rE), 0x43);
    }
    EXPECT_TRUE(Events.empty());
  }
}

TEST_F(Clock, BreakpointStopsARunBeforeItsInstructionButNotAStep) {
  TProgram program;
  program.Add("LD", "A,n", 1).Add("LD", "B,n", 2).Add("INC", "A").Add("NOP");  // INC A at 0004h
  Start(program);
  Cpu.ToggleBreakpointAt(2);
  Cpu.StartRun();
  int32_t flags = 0;
  EXPECT_EQ(EdgesUntil(kRunStopMask, &flags), 28);  // 7 + 7 T-states
  EXPECT_EQ(flags, evCompleted | evBreakpoint);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0004);
  EXPECT_EQ(Cpu.GetRegister(rA), 1);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Flags, evBreakpoint);
  EXPECT_EQ(Events[0].Text, "[0004h] User Break-Point encountered");

  // Step mode executes the instruction at the breakpoint.
  Cpu.StartStep();
  EXPECT_EQ(Instructions(1), evCompleted);
  EXPECT_EQ(Cpu.GetRegister(rA), 2);

  // The same program stepped from the start ignores the breakpoint.
  Events.clear();
  Start(program);
  Cpu.StartStep();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Instructions(1), evCompleted);
  EXPECT_TRUE(Events.empty());
}

TEST_F(Clock, StepOverRunsTheSubroutineUntilTheReturnRow) {
  TProgram program;
  program.Add("LD", "SP,nn", 0x9000).Add("CALL", "nn", 0x0010).Add("LD", "A,n", 9).Org(0x0010);
  program.Add("LD", "B,n", 7).Add("RET");
  Start(program);
  Instructions(1);
  Cpu.StepOverMode = true;
  Cpu.StartStep();
  EXPECT_TRUE(Cpu.IsStepOverArmed());
  EXPECT_EQ(Cpu.GetStepOverTarget(), 2);
  int32_t flags = 0;
  EXPECT_EQ(EdgesUntil(kBurstStopMask, &flags), (17 + 7 + 10) * 2);
  EXPECT_EQ(flags, evCompleted | evStepOverReturn);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0006);
  EXPECT_EQ(Cpu.GetRegister(rB), 7);
  EXPECT_EQ(Cpu.GetStepOverTarget(), -1);

  // A breakpoint inside the subroutine stops the step-over first.
  Start(program);
  Instructions(1);
  Cpu.ToggleBreakpointAt(4);  // RET
  Cpu.StartStep();
  EXPECT_EQ(EdgesUntil(kBurstStopMask, &flags), (17 + 7) * 2);
  EXPECT_EQ(flags, evCompleted | evBreakpoint);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0012);
}

TEST_F(Clock, MissingAndInvalidRowsAreEventsThatRetryTheFetch) {
  Start(TProgram().Add("JP", "nn", 0x0100));
  int32_t flags = 0;
  EXPECT_EQ(EdgesUntil(~0, &flags), 20);
  EXPECT_EQ(flags, evCompleted | evNoNextRow);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Text, "No user-defined instruction at the next address [0100h]");
  EXPECT_EQ(Edge(), evNoRow);
  EXPECT_EQ(Events.back().Text, "No user-defined instruction at the address [0100h]");
  EXPECT_EQ(Cpu.GetTStateCounter(), 0);
  Edge();
  EXPECT_EQ(Edge(), evNoRow);  // the same fetch again

  // A program without an instruction at 0000h runs into the placeholder.
  Events.clear();
  Cpu.ClearInstructionList();
  TProgram later;
  later.Org(0x0003).Add("NOP");
  Start(later);
  EXPECT_FALSE(Cpu.IsResetCellAssembled());
  Cpu.ResetCounters();
  EXPECT_EQ(Edge(), evInvalidRow);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Flags, evInvalidRow);
  EXPECT_EQ(Events[0].Text, "No valid instruction at the address [0000h]");
}

TEST_F(Clock, StoresPortsAndInputsReportTheirTexts) {
  struct TCase {
    TProgram program;
    int32_t flag;
    const char* text;
  };
  std::vector<TCase> cases;
  cases.push_back({TProgram().Add("LD", "HL,nn", 0x0010).Add("LD", "(HL),A"), evRomWrite,
                   "[0003h]  LD  (HL),A  - Attempt to write in ROM, at address [0010h]"});
  cases.push_back({TProgram().Add("LD", "SP,nn", 0x0002).Add("PUSH", "BC"), evRomWriteTwo,
                   "[0003h]  PUSHBC  - Attempt to write in ROM, at addresses [0001h] and [0000h]"});
  cases.push_back({TProgram().Add("LD", "A,n", 1).Add("IN", "A,(n)", 5), evPortMismatch,
                   "[0002h]  IN  A,(5)  - Port address and I/O setting mismatch"});
  cases.push_back({TProgram().Add("LD", "A,n", 1).Add("OUT", "(n),A", 9), evPortMismatch,
                   "[0002h]  OUT (9),A  - Port address and I/O setting mismatch"});
  cases.push_back({TProgram().Add("LD", "C,n", 2).Add("IN", "D,(C)"), evUndefinedInput,
                   "[0002h]  IN  D,(C)  - Attempt to read undefined input line values"});
  for (TCase& c : cases) {
    SCOPED_TRACE(c.text);
    Events.clear();
    Cpu.ClearInstructionList();
    c.program.Add("NOP");
    Start(c.program);
    Cpu.SetPortLevels(2, TPortLevels{0, 0, 2, 0, 0, 0, 0, 0});
    Cpu.SetRegister(rD, 0x77);
    Instructions(1);
    EXPECT_TRUE(Events.empty());
    const int32_t pcBefore = Cpu.GetRegister(rPC);
    const int32_t flags = Instructions(1);
    EXPECT_EQ(flags & ~(evCompleted | evOutput), c.flag);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Flags, c.flag);
    EXPECT_EQ(Events[0].Text, c.text);
    // The instruction still completes: PC moves on and the destination stays.
    EXPECT_EQ(Cpu.GetRegister(rPC), pcBefore + c.program.Rows()[1].ByteCount);
    EXPECT_EQ(Cpu.GetRegister(rD), 0x77);
  }
}

// Every short form of a store that the completion runs without calling out
// still leaves a ROM store to the full path: the event, its flag, the cell
// untouched and the instruction completed.
TEST_F(Clock, RomStoresOfEveryStoreFormAreReported) {
  struct TCase {
    const char* Name;
    TProgram Program;  // the set-up row, then the store
    int32_t Flag;
    const char* TextEnd;
    int32_t RomCell;
    int32_t PcAfter;
  };
  std::vector<TCase> cases;
  cases.push_back({"LD (IX+d),n", TProgram().Add("LD", "IX,nn", 0x0100).Add("LD", "(IX+d),n", 0x55, 2), evRomWrite,
                   "at address [0102h]", 0x0102, 0x0008});
  cases.push_back({"LD (HL),n", TProgram().Add("LD", "HL,nn", 0x0010).Add("LD", "(HL),n", 0x66), evRomWrite,
                   "at address [0010h]", 0x0010, 0x0005});
  cases.push_back({"LD (nn),A", TProgram().Add("LD", "A,n", 0x44).Add("LD", "(nn),A", 0x0020), evRomWrite,
                   "at address [0020h]", 0x0020, 0x0005});
  cases.push_back({"PUSH across the ROM end", TProgram().Add("LD", "SP,nn", 0x8001).Add("PUSH", "BC"), evRomWrite,
                   "at address [7FFFh]", 0x7FFF, 0x0004});
  cases.push_back({"CALL with the stack in ROM", TProgram().Add("LD", "SP,nn", 0x0040).Add("CALL", "nn", 0x0006),
                   evRomWriteTwo, "at addresses [003Fh] and [003Eh]", 0x003F, 0x0006});
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Events.clear();
    c.Program.Add("NOP");
    Start(c.Program);
    Cpu.SetRegister(rB, 0x12);
    Instructions(1);
    const uint16_t romBefore = Cpu.GetMemoryWord(c.RomCell);
    EXPECT_EQ(Instructions(1), evCompleted | c.Flag);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Flags, c.Flag);
    EXPECT_TRUE(Events[0].Text.ends_with(c.TextEnd)) << Events[0].Text;
    EXPECT_EQ(Cpu.GetMemoryWord(c.RomCell), romBefore);
    EXPECT_EQ(Cpu.GetRegister(rPC), c.PcAfter);
  }
  // The RAM half of a PUSH across the ROM end is stored.
  Start(TProgram().Add("LD", "SP,nn", 0x8001).Add("PUSH", "BC").Add("NOP"));
  Cpu.SetRegister(rB, 0x12);
  Instructions(2);
  EXPECT_EQ(Cpu.GetMemoryWord(0x8000), (kTagRunTime << 8) | 0x12);
  EXPECT_EQ(Cpu.GetRegister(rSP), 0x7FFF);
}

// The completion moves to the row after the current one by the list as it is
// then, and reports what that row asks for: a breakpoint set or cleared
// between instructions, a step-over target reached by falling through a
// CALL not taken, a row inserted at the next address or before a jump's
// target (the address table is then out of date), HALT set by hand.
TEST_F(Clock, CompletionSeesChangesMadeBetweenInstructions) {
  struct TCase {
    const char* Name;
    bool Hosted;
    int32_t Flags;          // of the second instruction's completion
    const char* EventText;  // nullptr: no event
    int32_t RowAfter;       // GetCurrentRowIndex() after it
  };
  const TCase cases[] = {
      {"breakpoint set on the next row", false, evCompleted | evBreakpoint, "[0002h] User Break-Point encountered", 2},
      {"breakpoint set on the next row, hosted", true, evCompleted | evBreakpoint, nullptr, 2},
      {"breakpoint set and cleared again", false, evCompleted, nullptr, 2},
      {"step-over target after a CALL not taken", false, evCompleted | evStepOverReturn, nullptr, 2},
      {"row inserted at the next address", false, evCompleted, nullptr, 2},
      {"breakpoint set on a JP target", false, evCompleted | evBreakpoint, "[0010h] User Break-Point encountered", 3},
      {"row inserted before a JP target", false, evCompleted, nullptr, 4},
      {"HALT set by hand during the row", false, evCompleted, nullptr, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = c.Name;
    Hosted = c.Hosted;
    Events.clear();
    TProgram program;
    program.Add("NOP");
    if (name.find("CALL") != std::string::npos) {
      program.Add("CALL", "Z,nn", 0x0010).Add("NOP").Org(0x0010).Add("RET");
    } else if (name.find("JP target") != std::string::npos) {
      program.Add("JP", "nn", 0x0010).Add("NOP").Org(0x0010).Add("NOP").Add("NOP");
    } else if (name.find("inserted") != std::string::npos) {
      program.Add("NOP").Org(0x0004).Add("NOP");
    } else {
      program.Add("NOP").Add("NOP");
    }
    Start(program);
    Cpu.StepOverMode = false;
    Cpu.FindRowByAddress(0);  // the address table built before any change
    Cpu.SetRegister(rF, 0);
    Cpu.SetRegister(rSP, 0x9000);
    Cpu.StartRun();
    ASSERT_EQ(Instructions(1), evCompleted);
    if (name.find("breakpoint set on a JP") != std::string::npos) {
      Cpu.ToggleBreakpointAt(3);
    } else if (name.find("breakpoint") != std::string::npos) {
      Cpu.ToggleBreakpointAt(2);
      if (name.find("cleared") != std::string::npos) Cpu.ToggleBreakpointAt(2);
    }
    if (name.find("CALL") != std::string::npos) {
      Cpu.StepOverMode = true;
      Cpu.StartStep();
      ASSERT_EQ(Cpu.GetStepOverTarget(), 2);
    }
    if (name.find("inserted") != std::string::npos) {
      const bool jump = name.find("JP") != std::string::npos;
      Cpu.InsertRow(cputest::MakeRow(cputest::TableRowOf("LD", "A,n"), jump ? 0x0008 : 0x0002, 0x5A));
    }
    ASSERT_EQ(Edge(), 0);  // the fetch of the second row
    if (name.find("HALT") != std::string::npos) Cpu.SetRegister(rHALT, 1);
    int32_t flags = 0;
    EdgesUntil(evCompleted, &flags);
    EXPECT_EQ(flags, c.Flags);
    if (c.EventText == nullptr) {
      EXPECT_TRUE(Events.empty());
    } else {
      EXPECT_EQ(Events.size(), 1u);
      EXPECT_EQ(Events.empty() ? std::string() : Events[0].Text, c.EventText);
    }
    EXPECT_EQ(Cpu.GetCurrentRowIndex(), c.RowAfter);
    if (name.find("inserted before a JP") != std::string::npos) {
      EXPECT_EQ(Cpu.GetRegister(rPC), 0x0010);
      EXPECT_EQ(Cpu.GetCurrentRow()->Address, 0x0010);
    } else if (name.find("inserted") != std::string::npos) {
      EXPECT_EQ(Cpu.GetRegister(rPC), 0x0002);
      EXPECT_EQ(Instructions(1), evCompleted);
      EXPECT_EQ(Cpu.GetRegister(rA), 0x5A);
    }
  }
}

TEST_F(Clock, HostedUndefinedLinesForceTheUndefinedState) {
  Hosted = true;
  Start(TProgram().Add("NOP").Add("NOP").Add("NOP"));
  Cpu.SetIntLine(kLevelUndefined);
  // IFF 0: an undefined INT is ignored.
  EXPECT_EQ(EdgesUntil(~0), 8);
  Cpu.SetRegister(rIFF, 1);
  int32_t flags = Edge();
  EXPECT_EQ(flags, evIntUndefined);
  EXPECT_TRUE(Cpu.IsUndefined());
  EXPECT_EQ(Cpu.GetCurrentRowIndex(), -1);
  EXPECT_EQ(Cpu.GetSync(), kLevelUndefined);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Text, "INT Request input undefined, State and Outputs forced to \"Undefined\"");
  flags = Edge();
  EXPECT_EQ(flags, evUndefinedState);
  EXPECT_EQ(Events.back().Text, "RESET input line undefined, State and Outputs forced to \"Undefined\"");

  // A RESET edge to 0 defines the state again; RESET undefined forces it off.
  Cpu.SetIntLine(kLevelHigh);
  Cpu.SetResetLine(kLevelLow, THosting::Hosted);
  Level = kLevelLow;
  EXPECT_EQ(Edge(), evResetHeld);
  EXPECT_EQ(Cpu.GetClockOutput(), kLevelLow);
  Cpu.SetResetLine(kLevelHigh, THosting::Hosted);
  Level = kLevelHigh;
  EXPECT_EQ(EdgesUntil(~0), 8);
  Cpu.SetResetLine(kLevelUndefined, THosting::Hosted);
  EXPECT_TRUE(Cpu.IsUndefined());
  EXPECT_EQ(Edge(), evUndefinedState);

  // During a start-up sequence RESET is only recorded; an undefined level
  // shows when the sequence ends.
  Cpu.StartUpSequence();
  Cpu.ResetCounters();
  Cpu.DefineState(vex8::TInputLevels::Undefined);
  Cpu.SetResetLine(kLevelUndefined, THosting::Hosted);
  EXPECT_FALSE(Cpu.IsUndefined());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Edge(), evResetHeld);
  EXPECT_EQ(Edge(), 0);
  EXPECT_EQ(Cpu.GetResetOutput(), kLevelUndefined);
  Events.clear();
  EXPECT_EQ(Edge(), evResetUndefined);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Text, "RESET input line undefined, State and Outputs forced to \"Undefined\"");
  EXPECT_TRUE(Cpu.IsUndefined());
  EXPECT_EQ(Edge(), evUndefinedState);
}

// A start-up sequence begun while the processor runs takes over from the
// next edge on, and the program runs on from where it was once it ends.
TEST_F(Clock, HostedStartUpOfARunningProcessorHoldsItsEdges) {
  Hosted = true;
  Start(TProgram().Add("NOP").Add("NOP").Add("NOP").Add("NOP"));
  EXPECT_EQ(EdgesUntil(~0), 8);
  Cpu.StartUpSequence();
  const uint64_t total = Cpu.GetTotalCycles();
  for (int i = 0; i < 16; ++i) ASSERT_EQ(Edge(), evResetHeld) << "edge " << i;
  EXPECT_EQ(Cpu.GetResetOutput(), kLevelLow);
  EXPECT_EQ(Edge(), 0);
  EXPECT_EQ(Cpu.GetResetOutput(), kLevelHigh);
  EXPECT_EQ(Cpu.GetTotalCycles(), total);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0001);
  Level = kLevelHigh;
  EXPECT_EQ(EdgesUntil(~0), 8);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0002);
}

TEST_F(Clock, HostedUndefinedClockIsAFallingEdge) {
  Hosted = true;
  Start(TProgram().Add("NOP").Add("NOP"));
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(Cpu.ClockEdge(kLevelHigh, THosting::Hosted) & evCompleted, 0);
    EXPECT_EQ(Cpu.GetClockOutput(), kLevelHigh);
    const int32_t flags = Cpu.ClockEdge(kLevelUndefined, THosting::Hosted);
    EXPECT_EQ(Cpu.GetClockOutput(), kLevelUndefined);
    EXPECT_EQ(flags, t == 3 ? evCompleted : 0);
  }
}

TEST_F(Clock, HostedBreakpointIsReportedAtFetchAndPauseCounterExpires) {
  Hosted = true;
  Start(TProgram().Add("NOP").Add("NOP").Add("NOP").Add("NOP"));
  Cpu.ToggleBreakpointAt(1);
  int32_t flags = Instructions(1);
  EXPECT_EQ(flags, evCompleted | evBreakpoint);
  EXPECT_TRUE(Events.empty());         // reported when the row is fetched
  for (int i = 0; i < 7; ++i) Edge();  // T4 of the row at the breakpoint
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Flags, evBreakpoint);
  EXPECT_EQ(Events[0].Text, "[0001h] User Break-Point encountered");
  EXPECT_EQ(Edge(), evCompleted);

  Events.clear();
  Cpu.SetPauseCounter(1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Edge(), 0);
  EXPECT_EQ(Edge(), evPauseExpired);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Flags, evPauseExpired);
  EXPECT_EQ(Events[0].Text, "");
  EXPECT_EQ(Cpu.GetPauseCounter(), 0);
}

// T-state 4 and the fetch read the state as it is on their own edge, both
// hosted and stand-alone: what changes between the edges is honoured.
TEST_F(Clock, ChangesBetweenFetchAndTState4AreSeenAtTState4) {
  struct TCase {
    const char* Name;
    bool Hosted;
    int32_t FlagsAtT4;          // flags of the rising edge of T-state 4
    const char* EventText;      // nullptr: no event reported
    int32_t EdgesToCompletion;  // from the fetch edge on, that one included
  };
  const TCase cases[] = {
      {"breakpoint set after the fetch", true, 0, "[0001h] User Break-Point encountered", 8},
      {"pause counter set after the fetch", true, evPauseExpired, "", 8},
      {"Z set after the fetch of CALL Z", false, 0, nullptr, 34},
      {"Z set after the fetch of CALL Z, hosted", true, 0, nullptr, 34},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Hosted = c.Hosted;
    const bool call = std::string(c.Name).find("CALL") != std::string::npos;
    TProgram program;
    program.Add("NOP");
    if (call) {
      program.Add("CALL", "Z,nn", 0x0010).Add("NOP").Org(0x0010).Add("NOP");
    } else {
      program.Add("NOP").Add("NOP");
    }
    Start(program);
    Cpu.SetRegister(rSP, 0x9000);
    Cpu.SetRegister(rF, 0);
    ASSERT_EQ(EdgesUntil(evCompleted), 8);
    Events.clear();
    EXPECT_EQ(Edge(), 0);  // the fetch of the row at 0001h
    EXPECT_EQ(Cpu.GetSync(), kLevelLow);
    if (std::string(c.Name).find("breakpoint") != std::string::npos) Cpu.ToggleBreakpointAt(1);
    if (std::string(c.Name).find("pause") != std::string::npos) Cpu.SetPauseCounter(1);
    if (call) Cpu.SetRegister(rF, kFlagZ);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Edge(), 0);  // up to T-state 3
    EXPECT_EQ(Cpu.GetSync(), kLevelLow);
    EXPECT_EQ(Edge(), c.FlagsAtT4);
    EXPECT_EQ(Cpu.GetSync(), kLevelHigh);
    if (c.EventText == nullptr) {
      EXPECT_TRUE(Events.empty());
    } else {
      ASSERT_EQ(Events.size(), 1u);
      EXPECT_EQ(Events[0].Text, c.EventText);
    }
    EXPECT_EQ(EdgesUntil(evCompleted) + 7, c.EdgesToCompletion);
    EXPECT_EQ(Cpu.GetRegister(rPC), call ? 0x0010 : 0x0002);
    EXPECT_EQ(Cpu.GetRegister(rSP), call ? 0x8FFE : 0x9000);
  }
}

// A conditional CALL or RET decides its length at T-state 4; the completion
// comes at that length whichever of the two counts of its row is the larger.
TEST_F(Clock, ConditionalRowsCompleteAtTheLengthDecidedAtTState4) {
  struct TCase {
    const char* Name;
    bool Call;
    int32_t TStatesTaken;  // the row's count when the condition holds
    bool ZeroFlag;
    int32_t Edges;  // from the fetch edge on, the completing one included
    int32_t PC;
    int32_t SP;
  };
  const TCase cases[] = {
      {"CALL Z taken, as the table counts it", true, 17, true, 34, 0x0010, 0x8FFE},
      {"CALL Z taken, shorter than not taken", true, 6, true, 12, 0x0010, 0x8FFE},
      {"CALL Z not taken, shorter taken count", true, 6, false, 20, 0x0003, 0x9000},
      {"RET Z taken, as the table counts it", false, 11, true, 22, 0x0010, 0x9002},
      {"RET Z taken in 4 T-states", false, 4, true, 8, 0x0010, 0x9002},
      {"RET Z not taken, shorter taken count", false, 4, false, 10, 0x0001, 0x9000},
  };
  for (const bool hosted : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(hosted ? "hosted, " : "") + c.Name);
      Hosted = hosted;
      TProgram program;
      if (c.Call) {
        program.Add("CALL", "Z,nn", 0x0010);
      } else {
        program.Add("RET", "Z");
      }
      program.Add("NOP").Org(0x0010).Add("NOP");
      std::vector<TInstructionListRow> rows = program.Rows();
      rows[0].TStatesTaken = c.TStatesTaken;
      Start(program);
      Cpu.ClearInstructionList();
      for (const TInstructionListRow& row : rows) Cpu.InsertRow(row);
      Cpu.SetRegister(rSP, 0x9000);
      Cpu.SetMemoryWord(0x9000, 0x10, kTagData);
      Cpu.SetMemoryWord(0x9001, 0x00, kTagData);
      Cpu.SetRegister(rF, c.ZeroFlag ? kFlagZ : 0);
      Events.clear();
      int32_t flags = 0;
      EXPECT_EQ(EdgesUntil(~0, &flags), c.Edges);
      EXPECT_EQ(flags, evCompleted);
      EXPECT_EQ(Cpu.GetRegister(rPC), c.PC);
      EXPECT_EQ(Cpu.GetRegister(rSP), c.SP);
      EXPECT_EQ(Cpu.GetTStateCounter(), 0);
      // The next row starts on the next edge.
      EXPECT_EQ(Edge(), 0);
      EXPECT_EQ(Cpu.GetTStateCounter(), 1);
      EXPECT_EQ(Cpu.GetSync(), kLevelLow);
      EXPECT_TRUE(Events.empty());
    }
  }
}

// RESET pulsed at any moment of an instruction starts the counter again: the
// next rising edge fetches whatever work the edges before had lined up.
TEST_F(Clock, ResetPulseAtAnyMomentRestartsTheFetch) {
  for (const bool hosted : {false, true}) {
    Hosted = hosted;
    for (int before = 0; before <= 22; ++before) {
      SCOPED_TRACE(std::string(hosted ? "hosted, " : "") + std::to_string(before) + " edges before the pulse");
      Start(TProgram().Add("OUT", "(n),A", 0x21).Add("NOP").Add("NOP"));
      TVEX8Ports ports = Cpu.GetPorts();
      ports[4].Address = 0x21;
      Cpu.SetPortAddresses(ports);
      for (int i = 0; i < before; ++i) Edge();
      Cpu.SetResetLine(kLevelLow, Hosting());
      Cpu.SetResetLine(kLevelHigh, Hosting());
      Level = kLevelHigh;
      Events.clear();
      EXPECT_EQ(Edge(), 0);
      EXPECT_EQ(Cpu.GetSync(), kLevelLow);
      EXPECT_EQ(Cpu.GetTStateCounter(), 1);
      int32_t flags = 0;
      EXPECT_EQ(EdgesUntil(evCompleted, &flags), 21);
      EXPECT_EQ(flags, evCompleted | evOutput);
      EXPECT_EQ(Cpu.GetStrobe(4), kLevelHigh);
      EXPECT_EQ(Cpu.GetRegister(rPC), 2);
      EXPECT_EQ(EdgesUntil(evCompleted), 8);
      EXPECT_TRUE(Events.empty());
    }
  }
}

// Levels that do not alternate (a level given twice, an undefined clock in a
// circuit) skip or repeat half-periods; an instruction still completes on
// the first falling edge with its counter at its T-states, whichever edges
// of its schedule were passed over.
TEST_F(Clock, LevelsGivenTwiceStillCompleteAtTheLastTState) {
  struct TCase {
    const char* Name;
    bool Hosted;
    std::vector<uint8_t> Levels;  // after the fetch edge, until completion
    int32_t Flags;                // of the completing edge
  };
  const uint8_t H = kLevelHigh, L = kLevelLow, U = kLevelUndefined;
  const TCase cases[] = {
      // OUT (n),A pulls its strobe low on the falling edge of T-state 10.
      {"no falling edge at T-state 10",
       false,
       {L, H, L, H, L, H, L, H, L, H, L, H, L, H, L, H, L, H, H, L},
       evCompleted | evOutput | evPortMismatch},
      {"two falling edges at T-state 10",
       false,
       {L, H, L, H, L, H, L, H, L, H, L, H, L, H, L, H, L, H, L, L, H, L},
       evCompleted | evOutput},
      {"no falling edge at T-states 4 to 10",
       true,
       {L, H, L, H, L, H, H, H, H, H, H, H, H, L},
       evCompleted | evOutput | evPortMismatch},
      {"undefined clock levels as falling edges",
       true,
       {U, H, U, H, L, H, L, H, U, H, L, H, L, H, L, H, L, H, U, L, H, U},
       evCompleted | evOutput},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Hosted = c.Hosted;
    Start(TProgram().Add("OUT", "(n),A", 0x21).Add("NOP"));
    TVEX8Ports ports = Cpu.GetPorts();
    ports[4].Address = 0x21;
    Cpu.SetPortAddresses(ports);
    Events.clear();
    ASSERT_EQ(Edge(), 0);  // the fetch
    for (size_t i = 0; i < c.Levels.size(); ++i) {
      const bool last = i + 1 == c.Levels.size();
      const bool falling = c.Levels[i] != kLevelHigh;
      const bool completes = falling && Cpu.GetTStateCounter() == Cpu.GetTStates();
      EXPECT_EQ(completes, last) << "edge " << i;
      const int32_t flags = Cpu.ClockEdge(c.Levels[i], Hosting());
      EXPECT_EQ(flags, last ? c.Flags : 0) << "edge " << i;
    }
    EXPECT_EQ(Cpu.GetRegister(rPC), 2);
    EXPECT_EQ(Cpu.GetTStateCounter(), 0);
  }
}

// A board in a timed circuit passes the hosted half-periods that only count
// in one call: exactly those that a twin driven edge by edge passes with no
// flags, no event and no output but CkOut changing, through fetches, port
// transfers, CALLs taken and not, HALT and an interrupt, also from a row
// fetched stand-alone.
TEST(ClockBatch, PassesExactlyTheHalfPeriodsThatOnlyCount) {
  TProgram program;
  program.Add("LD", "SP,nn", 0x9000)
      .Add("EI")
      .Add("NOP")
      .Add("OUT", "(n),A", 0x21)
      .Add("IN", "A,(n)", 0x20)
      .Add("CALL", "Z,nn", 0x0010)
      .Add("CALL", "NZ,nn", 0x0010)
      .Add("HALT")
      .Org(0x0010)
      .Add("RET")
      .Org(0x0038)
      .Add("EI")
      .Add("RET");
  for (const int standAloneEdges : {0, 3}) {
    SCOPED_TRACE("stand-alone edges first: " + std::to_string(standAloneEdges));
    TVEX8Cpu batched, single;
    int events[2] = {0, 0};
    for (TVEX8Cpu* cpu : {&batched, &single}) {
      int& count = events[cpu == &batched ? 0 : 1];
      cpu->OnCpuEvent = [&count](TVEX8Cpu&, int32_t, const std::string&) { ++count; };
      cpu->FillPowerUpPattern();
      program.LoadInto(*cpu);
      TVEX8Ports ports = cpu->GetPorts();
      ports[0].Address = 0x20;
      ports[4].Address = 0x21;
      cpu->SetPortAddresses(ports);
      cpu->SetIntLine(kLevelHigh);
      cpu->SetResetLine(kLevelLow, THosting::Hosted);
      cpu->SetResetLine(kLevelHigh, THosting::Hosted);
      for (int bit = 0; bit < 8; ++bit) cpu->SetInputBit(0, bit, kLevelLow);
    }
    uint8_t batchedLevel = kLevelHigh, singleLevel = kLevelHigh;
    // A row fetched stand-alone ends !Sync at T-state 4 with no edge of its
    // own: the batch must still stop before that edge.
    for (int i = 0; i < standAloneEdges; ++i) {
      batched.ClockEdge(batchedLevel, THosting::StandAlone);
      single.ClockEdge(singleLevel, THosting::StandAlone);
      batchedLevel ^= 1;
      singleLevel ^= 1;
    }
    std::array<uint8_t, 45> batchedPins{}, singlePins{}, before{};
    for (int step = 0; step < 600; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      if (step == 300) {
        batched.SetIntLine(kLevelLow);
        single.SetIntLine(kLevelLow);
      }
      if (step == 320) {
        batched.SetIntLine(kLevelHigh);
        single.SetIntLine(kLevelHigh);
      }
      const int64_t passed = batched.PassQuietHostedEdges(batchedLevel, 1000);
      const int32_t batchedFlags = batched.ClockEdge(batchedLevel, THosting::Hosted);
      batchedLevel ^= 1;
      int64_t quiet = 0;
      int32_t singleFlags = 0;
      for (;;) {
        single.GetOutputPins(before);
        const int eventsBefore = events[1];
        singleFlags = single.ClockEdge(singleLevel, THosting::Hosted);
        singleLevel ^= 1;
        single.GetOutputPins(singlePins);
        before[4] = singlePins[4];
        if (singleFlags != 0 || events[1] != eventsBefore || singlePins != before) break;
        ++quiet;
      }
      ASSERT_EQ(passed, quiet);
      ASSERT_EQ(batchedFlags, singleFlags);
      ASSERT_EQ(batchedLevel, singleLevel);
      batched.GetOutputPins(batchedPins);
      ASSERT_EQ(batchedPins, singlePins);
      ASSERT_EQ(batched.GetTotalCycles(), single.GetTotalCycles());
      ASSERT_EQ(batched.GetTStateCounter(), single.GetTStateCounter());
      ASSERT_EQ(batched.GetRegister(rPC), single.GetRegister(rPC));
      ASSERT_EQ(events[0], events[1]);
    }
    EXPECT_TRUE(batched.IsHalted());
    EXPECT_EQ(batched.GetRegister(rIFF), 1);
  }
}
