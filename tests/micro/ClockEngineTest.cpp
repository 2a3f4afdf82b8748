// The clock engine's timeline: T-states, !Sync, !IntA, port strobes, reset,
// interrupts, HALT, breakpoints, step-over and the events with their texts.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/micro/ClockEngineTestKit.h"
#include "tests/micro/CpuRowsTestKit.h"
#include "micro/Vex8Cpu.h"

using namespace vex8;
using clocktest::Clock;
using cputest::TProgram;

// One T-state is two calls, the rising edge and then the falling one, so the four T-states of a
// NOP take eight calls. Call 7 is the rising edge of T4, where !Sync goes high again, and call 8
// is the falling edge of T4, which completes the instruction.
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
  // Both counters advance once per T-state, not once per edge: eight calls leave them at 4.
  EXPECT_EQ(Cpu.GetTotalCycles(), 4u);
  EXPECT_EQ(Cpu.GetPartialCycles(), 4u);
  EXPECT_EQ(Cpu.GetRegister(rPC), 1);
  EXPECT_EQ(Cpu.GetCurrentRowIndex(), 1);
  EXPECT_TRUE(Events.empty());
}

TEST_F(Clock, ResetHeldReturnsTwoAndStopsTheCounters) {
  Start(TProgram().Add("NOP").Add("NOP"));
  // Three edges stop in the middle of T2, so the reset has to drop an instruction that is already
  // partly counted.
  Edge();
  Edge();
  Edge();
  Cpu.SetResetLine(kLevelLow, THosting::StandAlone);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Edge(), evResetHeld);
  EXPECT_EQ(Cpu.GetTotalCycles(), 0u);
  EXPECT_EQ(Cpu.GetTStateCounter(), 0);
  Cpu.SetResetLine(kLevelHigh, THosting::StandAlone);
  // Nine edges have gone by, an odd number, so the level is set back to high to make the next edge
  // a rising one. Only then does the NOP take its full eight edges.
  Level = kLevelHigh;
  EXPECT_EQ(EdgesUntil(evCompleted), 8);
}

// Conditional CALL and RET take their longer count when the condition holds
// at T-state 4; JP cc always takes 10.
TEST_F(Clock, ConditionalCallReturnAndJumpTimings) {
  // flag is the mask tested in F, and whenSet is the state of that bit for which the condition
  // holds.
  struct TCond {
    const char* name;
    int32_t flag;
    bool whenSet;
  };
  const TCond conditions[] = {{"NZ", kFlagZ, false}, {"Z", kFlagZ, true},    {"NC", kFlagC, false},
                              {"C", kFlagC, true},   {"PO", kFlagPV, false}, {"PE", kFlagPV, true},
                              {"P", kFlagS, false},  {"M", kFlagS, true}};
  for (const TCond& c : conditions) {
    // With F all clear or all set, each condition holds in one pass and fails in the other, so
    // both lengths of every row are measured.
    for (int32_t f : {0, 0xFF}) {
      // For NZ with F = 0 the masked bit is clear and whenSet is false, so the condition holds;
      // with F = FFh the bit is set and it fails.
      const bool holds = ((f & c.flag) != 0) == c.whenSet;
      const std::string cond = c.name;
      SCOPED_TRACE(cond + (f ? " with flags set" : " with flags clear"));

      // There is a row at both 0003h and 0010h, so the CALL finds a next row whether it is taken
      // or not. Taken, it needs 17 T-states, or 34 edges, and pushes the return address 0003h at
      // 8FFEh; not taken, it needs 10 T-states and leaves SP alone.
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
      // The low byte lies at the lower address, so a RET taken from here pops 1234h.
      Cpu.WriteTwoBytes(0x9000, 0x34, 0x9001, 0x12, flags);
      // No row exists at 1234h, so a RET that is taken completes with evNoNextRow as well, which
      // the mask allows for. The JP below has the same need when it is not taken, since its
      // program has no row at 0003h.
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
  // The CALL at 0000h jumps over the NOP at 0003h to the RET at 0004h. The RET takes 10 T-states,
  // or 20 edges, and comes back to 0003h.
  Cpu.SetRegister(rSP, 0x9000);
  EXPECT_EQ(EdgesUntil(evCompleted), 34);
  EXPECT_EQ(EdgesUntil(evCompleted), 20);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0003);
}

TEST_F(Clock, InterruptDuringHaltPushesTheHaltAddressAndLandsAt0038h) {
  TProgram program;
  program.Add("LD", "SP,nn", 0x9000).Add("EI").Add("NOP").Add("HALT").Add("NOP").Org(0x0038).Add("RET");
  Start(program);
  // The third instruction is the NOP after EI. IFF is set only once that one has run, so stopping
  // after the EI would still read 0.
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
  // Taken before the first edge of the acknowledge, so that the difference below covers all 11 of
  // its T-states.
  const uint64_t before = Cpu.GetTotalCycles();
  EXPECT_EQ(Edge(), evInterrupt);  // rising edge of T1
  EXPECT_EQ(Cpu.GetIntAcknowledge(), kLevelLow);
  EXPECT_EQ(Cpu.GetSync(), kLevelLow);
  EXPECT_EQ(Cpu.GetCurrentRowIndex(), kRowInterrupt);
  EXPECT_FALSE(Cpu.IsHalted());
  // !IntA low from the rising edge of T1 to the rising edge of T6 (call 11),
  // !Sync to the rising edge of T4 (call 7).
  for (int call = 2; call <= 22; ++call) {
    // The first edge was taken above, so the loop starts at call 2. Odd calls are rising edges, of
    // T-state (call + 1) / 2: call 7 belongs to T4 and call 11 to T6. Call 22 is the falling edge
    // of T11 and completes the acknowledge.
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
  // Accepting the interrupt ended the halted state, so entering HALT again is a new event and
  // evHalt is raised a second time.
  EXPECT_EQ(Instructions(1), evCompleted | evHalt);
}

TEST_F(Clock, InterruptWaitsForTheInstructionAfterEI) {
  Start(TProgram().Add("LD", "SP,nn", 0x9000).Add("EI").Add("NOP").Add("NOP").Org(0x0038).Add("NOP"));
  Cpu.SetIntLine(kLevelLow);
  // INT is low from the start, yet nothing is accepted here: IFF is still 0 after the EI, which
  // has only been recorded as pending.
  Instructions(2);  // LD SP, EI
  EXPECT_EQ(Cpu.GetRegister(rIFF), 0);
  EXPECT_TRUE(Cpu.IsEIPending());
  // The mask ~0 stops at any flag, so a count of 8 also shows that no interrupt was taken inside
  // the NOP.
  EXPECT_EQ(EdgesUntil(~0), 8);  // the NOP after EI runs
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0005);
  EXPECT_EQ(Cpu.GetRegister(rIFF), 1);
  EXPECT_EQ(Edge(), evInterrupt);  // then the next fetch is the interrupt
  // With the edge above this makes 22 edges, the 11 T-states of an acknowledge. The address pushed
  // is 0005h, that of the second NOP, which has not run yet.
  EXPECT_EQ(EdgesUntil(evCompleted), 21);
  EXPECT_EQ(Cpu.GetRegister(rPC), 0x0038);
  EXPECT_EQ(Word(0x8FFE), 0x0005);
}

TEST_F(Clock, DIDropsAPendingEI) {
  // The fifth one-byte row, at 0004h, gives the fourth instruction a next row, so each completion
  // returns evCompleted alone.
  Start(TProgram().Add("EI").Add("DI").Add("NOP").Add("NOP").Add("NOP").Org(0x0038).Add("NOP"));
  Cpu.SetIntLine(kLevelLow);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Instructions(1), evCompleted);
  // Four one-byte instructions in a row lead to 0004h. With INT held low throughout, an interrupt
  // accepted on the way would have sent PC to 0038h instead.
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
    // Transfers go to the port whose address matches. The (n) forms carry 21h in the instruction,
    // while the (C) forms take it from register C, loaded below.
    ports[c.port].Address = 0x21;
    Cpu.SetPortAddresses(ports);
    // The levels are listed from bit 0 up: bits 0, 1 and 6 are set, which gives 1 + 2 + 40h = 43h.
    Cpu.SetPortLevels(1, TPortLevels{1, 1, 0, 0, 0, 0, 1, 0});  // 43h
    Cpu.SetRegister(rA, 0x5A);
    // A and B hold complementary values, so an OUT that drove the lines from the wrong register
    // would show.
    Cpu.SetRegister(rB, 0xA5);
    Cpu.SetRegister(rC, 0x21);
    for (int t = 1; t <= c.tstates; ++t) {
      Edge();
      // The strobe falls on the falling edge of lowFrom, so the first rising edge that sees it low
      // is the one of the following T-state, and it is still low at the rising edge of the last.
      EXPECT_EQ(Cpu.GetStrobe(c.port), t > c.lowFrom ? 0 : 1) << "rising T" << t;
      const int32_t flags = Edge();
      // For IN A,(n), with lowFrom 8 and 11 T-states, the strobe is low after the falling edges of
      // T8, T9 and T10, and high again after that of T11, which completes the instruction.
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
        // Character 4 of the pattern is the source register: A in "(n),A" and B in "(C),B".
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
  // The argument is a row index, not an address: row 2 is the INC A at 0004h.
  Cpu.ToggleBreakpointAt(2);
  Cpu.StartRun();
  int32_t flags = 0;
  EXPECT_EQ(EdgesUntil(kRunStopMask, &flags), 28);  // 7 + 7 T-states
  // The breakpoint is reported on the completion of the instruction before it, so INC A has not
  // run and A is still 1.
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
  // The mode has to be on before StartStep, which arms the step-over while the CALL is the current
  // row. The target is the row index of the instruction after the CALL, here row 2 at 0006h.
  Cpu.StepOverMode = true;
  Cpu.StartStep();
  EXPECT_TRUE(Cpu.IsStepOverArmed());
  EXPECT_EQ(Cpu.GetStepOverTarget(), 2);
  int32_t flags = 0;
  // The CALL, the LD B,n and the RET add up to 34 T-states, or 68 edges. The completions inside
  // the subroutine do not end the wait; reaching the target row does, and that also clears the
  // target to -1.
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
  // The run stops after the CALL and the LD B,n, 24 T-states or 48 edges, with the RET at 0012h
  // not yet executed.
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
  // A failed fetch leaves the T-state counter at 0, so this falling edge has nothing to complete
  // and the next rising edge tries the same fetch again.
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
  // A row does stand at 0000h, but it holds no valid instruction, so the flag is evInvalidRow and
  // not the evNoRow of an address without a row.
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
  // PUSH with SP = 0002h stores at 0001h and 0000h. Both cells are in ROM, so the flag is the one
  // for two addresses.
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
    // Gives the instruction under test a next row; without it the completion would add evNoNextRow
    // and a second event.
    c.program.Add("NOP");
    Start(c.program);
    Cpu.SetPortLevels(2, TPortLevels{0, 0, 2, 0, 0, 0, 0, 0});
    // The undefined input case reads into D, so a known value there shows that the failed read
    // stored nothing.
    Cpu.SetRegister(rD, 0x77);
    Instructions(1);
    EXPECT_TRUE(Events.empty());
    const int32_t pcBefore = Cpu.GetRegister(rPC);
    const int32_t flags = Instructions(1);
    // Completion and output flags are masked out, since the OUT case can raise evOutput along with
    // its mismatch.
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
  // The operands are the stored byte 55h and then the displacement 2, so the store goes to 0100h +
  // 2 = 0102h. Both rows are four bytes long, which puts PC at 0008h.
  cases.push_back({"LD (IX+d),n", TProgram().Add("LD", "IX,nn", 0x0100).Add("LD", "(IX+d),n", 0x55, 2), evRomWrite,
                   "at address [0102h]", 0x0102, 0x0008});
  cases.push_back({"LD (HL),n", TProgram().Add("LD", "HL,nn", 0x0010).Add("LD", "(HL),n", 0x66), evRomWrite,
                   "at address [0010h]", 0x0010, 0x0005});
  cases.push_back({"LD (nn),A", TProgram().Add("LD", "A,n", 0x44).Add("LD", "(nn),A", 0x0020), evRomWrite,
                   "at address [0020h]", 0x0020, 0x0005});
  // SP = 8001h puts B at 8000h, in RAM, and C at 7FFFh, the last ROM cell. Only one of the two
  // stores fails, so the flag is evRomWrite and not evRomWriteTwo.
  cases.push_back({"PUSH across the ROM end", TProgram().Add("LD", "SP,nn", 0x8001).Add("PUSH", "BC"), evRomWrite,
                   "at address [7FFFh]", 0x7FFF, 0x0004});
  // Both bytes of the return address are refused, yet the jump is still made: PC ends at 0006h,
  // where the NOP added below stands.
  cases.push_back({"CALL with the stack in ROM", TProgram().Add("LD", "SP,nn", 0x0040).Add("CALL", "nn", 0x0006),
                   evRomWriteTwo, "at addresses [003Fh] and [003Eh]", 0x003F, 0x0006});
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Events.clear();
    c.Program.Add("NOP");
    Start(c.Program);
    Cpu.SetRegister(rB, 0x12);
    Instructions(1);
    // The cell is compared with its own earlier content, so the check does not depend on what the
    // ROM holds at that address.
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
  // A memory word carries a tag in its high byte and the data in its low byte; a store made by a
  // running instruction is tagged kTagRunTime.
  EXPECT_EQ(Cpu.GetMemoryWord(0x8000), (kTagRunTime << 8) | 0x12);
  // SP drops by the full 2, from 8001h to 7FFFh, although only one of the two bytes was stored.
  EXPECT_EQ(Cpu.GetRegister(rSP), 0x7FFF);
}
