#pragma once
// The representations of a logic level and the conversions between them.
// Three encodings meet here: the kernel's state (TLogicState), the timing
// diagram's trace value (TTraceValue, Unknown and HighZ the other way round)
// and the integer code of the files (0, 1, kIntUnknown, kIntHighZ).  Each is
// a type of its own, so one cannot be passed where another is meant; the
// numbers they keep in files and packed words cross over only through the
// explicit conversions below.  Pure functions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk {

// Logic state of a kernel pin.  Error only answers a read of a pin that does
// not exist; it is never stored in a pin or an event.
enum class TLogicState : uint8_t { Low = 0, High = 1, HighZ = 2, Unknown = 3, Error = 4 };
// Trace value of the timing diagram.
enum class TTraceValue : uint8_t { Low = 0, High = 1, Unknown = 2, HighZ = 3 };
// Integer level codes.
constexpr int32_t kIntUnknown = -1;
constexpr int32_t kIntHighZ = -2;
// Bit 28 may flag a 0 or 1 integer level; the conversions ignore it.
constexpr int32_t kIntLevelFlag = 1 << 28;

// The numbers a state or a trace value is kept as in tables, packed words and
// files.  FromCode does not check: a stored number out of range stays out of
// range (the texts show it as such).
constexpr uint8_t LogicStateCode(TLogicState state) { return static_cast<uint8_t>(state); }
constexpr TLogicState LogicStateFromCode(uint8_t code) { return static_cast<TLogicState>(code); }
constexpr uint8_t TraceValueCode(TTraceValue value) { return static_cast<uint8_t>(value); }
constexpr TTraceValue TraceValueFromCode(uint8_t code) { return static_cast<TTraceValue>(code); }

// The codes of the trace values where packed bytes and words keep them (the
// timing store's clusters and value words, the level bytes of the records).
constexpr uint8_t tvLow = TraceValueCode(TTraceValue::Low);
constexpr uint8_t tvHigh = TraceValueCode(TTraceValue::High);
constexpr uint8_t tvUnknown = TraceValueCode(TTraceValue::Unknown);
constexpr uint8_t tvHighZ = TraceValueCode(TTraceValue::HighZ);

// Low, High and HighZ keep their meaning; everything else is Unknown.
constexpr TTraceValue KernelStateToTraceValue(TLogicState state) {
  switch (state) {
    case TLogicState::Low:
      return TTraceValue::Low;
    case TLogicState::High:
      return TTraceValue::High;
    case TLogicState::HighZ:
      return TTraceValue::HighZ;
    default:
      return TTraceValue::Unknown;
  }
}

// The state a trace value is posted to the kernel as: Low, High, else Unknown.
constexpr TLogicState TraceValueToKernelState(TTraceValue value) {
  if (value == TTraceValue::Low) return TLogicState::Low;
  if (value == TTraceValue::High) return TLogicState::High;
  return TLogicState::Unknown;
}

constexpr int32_t TraceValueToInteger(TTraceValue value) {
  switch (value) {
    case TTraceValue::Low:
      return 0;
    case TTraceValue::High:
      return 1;
    case TTraceValue::HighZ:
      return kIntHighZ;
    default:
      return kIntUnknown;
  }
}

constexpr TTraceValue IntegerToTraceValue(int32_t code) {
  const int32_t plain = code & ~kIntLevelFlag;
  if (plain == 0) return TTraceValue::Low;
  if (plain == 1) return TTraceValue::High;
  if (code == kIntHighZ) return TTraceValue::HighZ;
  return TTraceValue::Unknown;
}

// High for Low, Low for High, Unknown for the rest.
constexpr TTraceValue NotTraceValue(TTraceValue value) {
  if (value == TTraceValue::Low) return TTraceValue::High;
  if (value == TTraceValue::High) return TTraceValue::Low;
  return TTraceValue::Unknown;
}

// "0", "1", "X", "Z" or "?" between double quotes.
std::string TraceValueText(TTraceValue value);
// "(low)", "(high)", "(unknown)", "(high-Z)" or "(error)".
std::string TraceValueLongText(TTraceValue value);

// Bits least significant first; byte 1 sets the bit, 0 leaves it, anything
// else makes the whole value -1 (undefined).
int32_t BitsToInteger(const uint8_t* bits, size_t count);
inline int32_t BitsToInteger(const std::vector<uint8_t>& bits) { return BitsToInteger(bits.data(), bits.size()); }
// Value itself when negative, else bit Bit of Value.
int32_t IntegerBitValue(int bit, int32_t value);

}  // namespace zelk
