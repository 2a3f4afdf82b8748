#pragma once
// Vocabulary of the simulation kernel: logic states and their value
// functions, kernel time, the running warnings with their texts, message
// kinds, the pin record and the kernel's own error types.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "circuit/values/LogicLevels.h"

namespace zelk {

class TKernelComponent;

// The logic state of a pin is TLogicState (circuit/values/LogicLevels.h),
// shared with the simulator's conversions to trace values.

// Kernel time: picoseconds since the last reset.
using TKernelTime = int64_t;
constexpr TKernelTime NoEventTime = INT64_MAX;
constexpr TKernelTime NeverTime = -2147483647;

// Message kinds of an event and of HandleMessage.
enum class TMessageKind : uint8_t { InputChanged = 0, ChangeOutput = 1, Evaluate = 2 };

// Kinds of the logic gate.
enum class TGateKind : uint8_t { AND = 0, OR = 1, NAND = 2, NOR = 3, EXOR = 4, NOT = 5, BUFFER = 6 };

// Delay types shared by the device models.
enum class TDelayType : int32_t {
  Fall = 0,
  Rise = 1,
  NotQRise = 2,
  NotQFall = 3,
  Setup = 4,
  Hold = 5,
  Output = 6,
  TC = 7
};

// Warnings raised by device models while running.  The numbers index the
// texts and names below.
enum class TRunningError : uint8_t {
  PresetAndClearTogether = 0,
  InvalidClear = 1,
  InvalidLoad = 2,
  InvalidPreset = 3,
  InvalidEnable = 4,
  SetupViolation = 5,
  HoldViolation = 6,
  SetAndResetTogether = 7,
  InvalidForward = 8,
  InvalidParallelInputs = 9,
  InvalidControls = 10,
  InvalidInput = 11,
  MoreLowOutputsToNode = 12,
  MoreHighOutputsToNode = 13,
  MoreOutputsToNode = 14,
  MoreUnknownOutputsToNode = 15,
};
constexpr int kRunningErrorCount = 16;

// Text of a warning (lines joined by CR).
const std::string& RunningErrorText(TRunningError warning);
// Name of a warning as the type information gives it ("reINVALID_CLEAR").
const std::string& RunningErrorName(TRunningError warning);
// The text by the warning's number; a number above 15 is a range error.
const std::string& RunningErrorText(int warning);
// Name of a logic state ("lsLOW" .. "lsERROR"); above 4 a range error.
const std::string& LogicStateName(int state);

// A value, index or conversion outside its range.
class ERangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The kernel refused to create a port (its port table is full).
class EPortCreation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Value functions on states 0..3; a state above 3 is a range error.
[[noreturn]] void ThrowStateRange(int state);

inline TLogicState InvertValue(TLogicState v) {
  if (v > TLogicState::Unknown) ThrowStateRange(LogicStateCode(v));
  static constexpr TLogicState table[4] = {TLogicState::High, TLogicState::Low, TLogicState::HighZ,
                                           TLogicState::Unknown};
  return table[LogicStateCode(v)];
}

inline TLogicState NotValue(TLogicState v) {
  if (v > TLogicState::Unknown) ThrowStateRange(LogicStateCode(v));
  static constexpr TLogicState table[4] = {TLogicState::High, TLogicState::Low, TLogicState::Unknown,
                                           TLogicState::Unknown};
  return table[LogicStateCode(v)];
}

inline TLogicState BufferValue(TLogicState v) {
  if (v > TLogicState::Unknown) ThrowStateRange(LogicStateCode(v));
  static constexpr TLogicState table[4] = {TLogicState::Low, TLogicState::High, TLogicState::Unknown,
                                           TLogicState::Unknown};
  return table[LogicStateCode(v)];
}

// True for HIZ and UNKNOWN: a level that decides nothing.
inline bool IsUndefined(TLogicState v) { return v == TLogicState::HighZ || v == TLogicState::Unknown; }

// Pin directions of a kernel pin (the catalogue's TPinDirection numbers
// its slots otherwise).
enum class TKernelPinDirection : uint8_t {
  Input = 0,
  Output = 1,
  HighZ = 2,
  Unused = 4,  // pin 0, which nothing uses
};

// One pin of a kernel component, wired to exactly one pin of another
// component.  (Laid out in 32 bytes; the kernel reads it at every event.)
struct TPinType {
  TKernelTime LastChange = NeverTime;           // kernel time of the last change of Value
  TKernelComponent* LinkedComponent = nullptr;  // the component this pin is wired to
  int32_t Number = 0;                           // pin number within its component
  int32_t LinkedId = 0;                         // identifier of that component, 0 when unlinked
  int32_t LinkedPin = 0;                        // pin number on that component, 0 when unlinked
  TKernelPinDirection Direction = TKernelPinDirection::Input;
  TLogicState Value = TLogicState::HighZ;
  // The value last scheduled for this pin as an output change: what the pin
  // will show once every change in flight has arrived.
  TLogicState Scheduled = TLogicState::HighZ;

  // Power-on state: linked pins and outputs read UNKNOWN, free inputs HIZ.
  void Reset() {
    LastChange = NeverTime;
    Value = (LinkedId != 0 || Direction == TKernelPinDirection::Output) ? TLogicState::Unknown : TLogicState::HighZ;
    Scheduled = Value;
  }
};

}  // namespace zelk
