// The clock engine: one call per half-period of the processor clock.  The
// T-state schedule only shapes the outputs (!Sync, !IntA, strobes) and the
// moment an instruction row executes, which is the falling edge of its last
// T-state.
//
// Invariants of the clock engine.  Its inline shortcuts test the same fields
// as the members they stand for, so callers of the private members (Edge,
// HostedEdge, FetchEdge, QuietEdges, CompleteInstruction) keep these:
// - CurrentIndex is 0 or above exactly when CurrentOp is &Ops[CurrentIndex]
//   (SetCurrent keeps it);
// - the T-state counter goes back to 0 only through RestartTStates (the next
//   rising edge then fetches);
// - EventAt changes through SetEventAt, or is followed by SetBounds (a whole
//   row run at once may leave the bounds to its completion, which restarts
//   the counter; a hosted T-state 4 without work has its bound past the row,
//   and SetBounds bringing it back only costs an edge);
// - a change of RESET, the start-up counter or the undefined state calls
//   SyncBounds;
// - whatever changes TStates or TransferTState calls SetFallingEventAt (or
//   is StartRow);
// - whatever sets !Sync low sets SyncHighAt;
// - a bound is never later than the work it guards.

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "micro/Vex8Cpu.h"

namespace vex8 {

namespace {

const char* const kUndefinedResetText = "RESET input line undefined, State and Outputs forced to \"Undefined\"";
const char* const kUndefinedIntText = "INT Request input undefined, State and Outputs forced to \"Undefined\"";

}  // namespace

std::string TVEX8Cpu::AddressText(int32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "[%04Xh]", static_cast<unsigned>(address) & 0xFFFFu);
  return text;
}

void TVEX8Cpu::ReportAddressEvent(int32_t flag, const char* before, int32_t address, const char* after) {
  ReportEvent(flag, before + AddressText(address) + after);
}

int32_t TVEX8Cpu::HostedEdge(uint8_t level) {
  ClockOutput = level;
  if (StartUpCounter > 0) {
    --StartUpCounter;
    ResetOutput = StartUpCounter == 0 ? ResetLevel : kLevelLow;
    SyncBounds();
    return ResetOutput == kLevelLow ? evResetHeld : 0;
  }
  if (Undefined) {
    RestartTStates();
    ReportEvent(evUndefinedState, kUndefinedResetText);
    return evUndefinedState;
  }
  if (ResetLevel == kLevelLow) return evResetHeld;
  if (ResetLevel != kLevelHigh) {
    ForceUndefined();
    RestartTStates();
    ReportEvent(evResetUndefined, kUndefinedResetText);
    return evResetUndefined;
  }
  return CountedEdge(level, true);
}

int32_t TVEX8Cpu::EdgeOutsidePlainState(uint8_t level, bool hosted) {
  TotalCycles -= static_cast<uint64_t>(level == kLevelHigh);
  if (hosted) return HostedEdge(level);
  if (ResetLevel == kLevelLow) {
    RestartTStates();
    return evResetHeld;
  }
  // Stand-alone only RESET held low stops the clock.
  return CountedEdge(level, false);
}

int64_t TVEX8Cpu::QuietEdges(bool rising) const { return QuietEdgesInline(rising); }

// Rising edge of T-state 1: an interrupt is accepted or the row at PC fetched.
int32_t TVEX8Cpu::FetchEdge(bool hosted) {
  if (hosted && !(IntLevel == kLevelLow || IntLevel == kLevelHigh) && Registers[rIFF] == 1) {
    ForceUndefined();
    RestartTStates();
    ReportEvent(evIntUndefined, kUndefinedIntText);
    return evIntUndefined;
  }
  if (IntLevel == kLevelLow && Registers[rIFF] == 1) {
    CurrentOp = nullptr;
    CurrentIndex = kRowInterrupt;
    TStates = 11;
    TStatesTaken = 0;
    Registers[rHALT] = 0;
    IntAcknowledge = kLevelLow;
    Sync = kLevelLow;
    SyncHighAt = INT64_MAX;
    TransferTState = -1;
    SetFallingEventAt();
    SetEventAt(kRising, 4);
    return evInterrupt;
  }
  if (CurrentIndex < 0) LookUpCurrentRow();
  if (CurrentOp == nullptr) {
    RestartTStates();
    ReportAddressEvent(evNoRow, "No user-defined instruction at the address ", Registers[rPC], "");
    return evNoRow;
  }
  if (CurrentOp->Placeholder) {
    RestartTStates();
    ReportAddressEvent(evInvalidRow, "No valid instruction at the address ", Registers[rPC], "");
    return evInvalidRow;
  }
  StartRow(*CurrentOp, hosted);
  return 0;
}

int32_t TVEX8Cpu::LaterRisingEdge(bool hosted) {
  if (GetTStateCounter() == 4) {
    SetEventAt(kRising, CurrentIndex < 0 ? 6 : kNoEvent);
    return FourthEdge(hosted);
  }
  // T-state 6 of the interrupt sequence.
  SetEventAt(kRising, kNoEvent);
  IntAcknowledge = kLevelHigh;
  return 0;
}

// Rising edge of T-state 4: breakpoint and pause counter in a circuit, the
// decision of a conditional CALL or RET, the end of !Sync.
int32_t TVEX8Cpu::FourthEdge(bool hosted) {
  int32_t flags = 0;
  if (CurrentIndex >= 0) {
    const TDecodedOp& op = *CurrentOp;
    if (hosted) {
      if (op.Breakpoint) {
        ReportAddressEvent(evBreakpoint, "", Registers[rPC], " User Break-Point encountered");
      } else if (PauseCounter > 0) {
        if (--PauseCounter == 0) {
          flags |= evPauseExpired;
          ReportEvent(evPauseExpired, std::string());
        }
      }
    }
    if (op.DecidesAtFourth()) DecideCallOrReturn(op);
  }
  Sync = kLevelHigh;
  return flags;
}

// Port transfers start a few T-states before the instruction completes.
void TVEX8Cpu::StartTransfer() {
  if (CurrentIndex < 0) return;
  if (CurrentOp->Kind == TDecodedOp::In) {
    StartInput(*CurrentOp);
  } else if (CurrentOp->Kind == TDecodedOp::Out) {
    StartOutput(*CurrentOp);
  }
}

}  // namespace vex8
