// The clock engine when the rows change between instructions and when a
// circuit hosts it: completion, undefined lines and clocks, reset pulses,
// levels given twice, and the batch of half-periods that only count.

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
