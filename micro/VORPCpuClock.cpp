// The clock engine: one call per half-period of the processor clock.  The
// T-state schedule only shapes the outputs (!Sync, !IntA, strobes) and the
// moment an instruction row executes, which is the falling edge of its last
// T-state.

#include <cstdio>

#include "VORPDebuggerVEX8.h"

namespace vex8 {

namespace {

// Shows the low 16 bits as four digits: 38h gives "[0038h]".
std::string AddressText(int32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "[%04Xh]", static_cast<unsigned>(address) & 0xFFFFu);
  return text;
}

const char* const kUndefinedResetText = "RESET input line undefined, State and Outputs forced to \"Undefined\"";
const char* const kUndefinedIntText = "INT Request input undefined, State and Outputs forced to \"Undefined\"";

}  // namespace

// Returns event flags, 0 when the edge caused none. The checks run in order of precedence:
// start-up delay, undefined state, reset, then the T-state count. The start-up and undefined
// checks apply only when hosted.
int32_t TVEX8Debugger::ClockEdge(uint8_t level, bool hosted) {
  if (hosted) {
    ClockOutput = level;
    if (StartUpCounter > 0) {
      --StartUpCounter;
      // Both edges count. With StartUpCounter at 2 the first call drives reset low and the second
      // passes ResetLevel on; neither counts a T-state.
      ResetOutput = StartUpCounter == 0 ? ResetLevel : kLevelLow;
      return ResetOutput == kLevelLow ? evResetHeld : 0;
    }
    if (Undefined) {
      TStateCounter = 0;
      ReportEvent(evUndefinedState, kUndefinedResetText);
      return evUndefinedState;
    }
    if (ResetLevel == kLevelLow) return evResetHeld;
    if (ResetLevel != kLevelHigh) {
      ForceUndefined();
      TStateCounter = 0;
      ReportEvent(evResetUndefined, kUndefinedResetText);
      return evResetUndefined;
    }
  } else if (ResetLevel == kLevelLow) {
    TStateCounter = 0;
    return evResetHeld;
  }

  if (level == kLevelHigh) {
    ++TotalCycles;
    ++PartialCycles;
    // Only rising edges advance the count, so the falling edge that follows sees the same T-state
    // number.
    const int32_t t = ++TStateCounter;
    if (t == 1 || t == 4) return RisingEdge(hosted);
    // A negative index this late means an interrupt acknowledge, whose !IntA went low at T-state
    // 1.
    if (t == 6 && CurrentIndex < 0) IntAcknowledge = kLevelHigh;
    return 0;
  }

  if (TStateCounter == TStates) return CompleteInstruction(hosted);
  if (CurrentIndex >= 0 && TStateCounter > 0) {
    // Port transfers start a few T-states before the instruction completes.
    const TDecodedOp& op = *CurrentOp;
    if (op.Kind == TDecodedOp::In) {
      // Counted back from the end: with TStates 11 an input starts on the falling edge of T-state
      // 8, an output on that of 10.
      if (TStateCounter == TStates - 3) StartInput(op);
    } else if (op.Kind == TDecodedOp::Out) {
      if (TStateCounter == TStates - 1) StartOutput(op);
    }
  }
  return 0;
}

// T-states 1 and 4 of a rising edge.
int32_t TVEX8Debugger::RisingEdge(bool hosted) {
  int32_t flags = 0;
  if (TStateCounter == 1) {
    if (hosted && !(IntLevel == kLevelLow || IntLevel == kLevelHigh) && Registers[rIFF] == 1) {
      ForceUndefined();
      TStateCounter = 0;
      ReportEvent(evIntUndefined, kUndefinedIntText);
      return evIntUndefined;
    }
    if (IntLevel == kLevelLow && Registers[rIFF] == 1) {
      CurrentOp = nullptr;
      // The negative index marks the acknowledge cycle for ClockEdge and CompleteInstruction,
      // which then leave the null CurrentOp alone.
      CurrentIndex = kRowInterrupt;
      TStates = 11;
      TStatesTaken = 0;
      Registers[rHALT] = 0;
      IntAcknowledge = kLevelLow;
      Sync = kLevelLow;
      return evInterrupt;
    }
    if (CurrentIndex < 0) LookUpCurrentRow();
    if (CurrentOp == nullptr) {
      TStateCounter = 0;
      ReportEvent(evNoRow, "No user-defined instruction at the address " + AddressText(Registers[rPC]));
      return evNoRow;
    }
    if (CurrentOp->Placeholder) {
      TStateCounter = 0;
      ReportEvent(evInvalidRow, "No valid instruction at the address " + AddressText(Registers[rPC]));
      return evInvalidRow;
    }
    TStates = CurrentOp->TStates;
    TStatesTaken = CurrentOp->TStatesTaken;
    TransferFound = false;
    Sync = kLevelLow;
    return 0;
  }

  // T-state 4.
  if (CurrentIndex >= 0) {
    const TDecodedOp& op = *CurrentOp;
    if (hosted) {
      if (op.Breakpoint) {
        ReportEvent(evBreakpoint, AddressText(Registers[rPC]) + " User Break-Point encountered");
      } else if (PauseCounter > 0) {
        // Counts instructions, not T-states, and a row with a breakpoint is not counted.
        if (--PauseCounter == 0) {
          flags |= evPauseExpired;
          ReportEvent(evPauseExpired, std::string());
        }
      }
    }
    if (op.Kind == TDecodedOp::Call || op.Kind == TDecodedOp::Ret) DecideCallOrReturn(op);
  }
  Sync = kLevelHigh;
  return flags;
}

// Falling edge of the last T-state.
int32_t TVEX8Debugger::CompleteInstruction(bool hosted) {
  TStateCounter = 0;
  // Collected in a member and cleared before returning, so the flags of one instruction do not
  // reach the next.
  EdgeFlags = evCompleted;
  if (CurrentIndex < 0) {
    // Interrupt acknowledge: the return address is the PC of the instruction
    // that would have run (a HALT returns to itself).
    Registers[rIFF] = 0;
    EIPending = false;
    const int32_t pc = Registers[rPC];
    const int32_t sp = Registers[rSP];
    // High byte just below SP, low byte under it: PC 1234h with SP 9000h puts 12h at 8FFFh and 34h
    // at 8FFEh.
    WriteTwoBytes(sp - 1, pc >> 8, sp - 2, pc, EdgeFlags);
    Registers[rSP] = (sp - 2) & 0xFFFF;
    Registers[rPC] = 0x0038;
  } else {
    // A pending EI takes effect as this row completes, so the next T-state 1 is the first that can
    // accept an interrupt because of it. It comes before Execute, so the row's own change to IFF
    // has the last word.
    if (EIPending) {
      EIPending = false;
      Registers[rIFF] = 1;
    }
    Execute(*CurrentOp);
  }

  if (Registers[rHALT] == 0) {
    const int32_t pc = Registers[rPC];
    const int32_t next = CurrentIndex + 1;
    // The following row is tried first; its address must equal PC, so a taken jump falls back to
    // the lookup.
    if (next >= 0 && next < static_cast<int32_t>(Ops.size()) && Ops[next].Address == pc) {
      SetCurrent(next);
    } else {
      LookUpCurrentRow();
    }
    if (CurrentOp == nullptr) {
      TStateCounter = 0;
      EdgeFlags |= evNoNextRow;
      ReportEvent(evNoNextRow, "No user-defined instruction at the next address " + AddressText(pc));
    } else if (CurrentOp->Breakpoint && (RunMode != kRunStep || IsStepOverArmed())) {
      EdgeFlags |= evBreakpoint;
      // In a circuit the breakpoint was reported when its row was fetched.
      if (!hosted) ReportEvent(evBreakpoint, AddressText(pc) + " User Break-Point encountered");
      // In kRunStep a breakpoint counts only while a step-over is armed. It goes before the
      // step-over test, so a breakpoint on the target row is flagged as evBreakpoint alone.
      StepOverTarget = -1;
    } else if (StepOverMode && CurrentIndex == StepOverTarget) {
      EdgeFlags |= evStepOverReturn;
      StepOverTarget = -1;
    }
  } else if (HaltEntered) {
    // Cleared at once, so the event is raised once per setting of HaltEntered; while rHALT is set,
    // no next row is looked up.
    HaltEntered = false;
    EdgeFlags |= evHalt;
    ReportEvent(evHalt, AddressText(Registers[rPC]) + " \"HALT\" state entered");
  }
  const int32_t flags = EdgeFlags;
  EdgeFlags = 0;
  return flags;
}

}  // namespace vex8
