/*
 * Turns trace values into display text and packs level bytes into integers, where a negative
 * number stands for an undefined value.
 */
#include "circuit/values/LogicLevels.h"

namespace zelk {

std::string TraceValueText(TTraceValue value) {
  static const char kChars[] = {'0', '1', 'X', 'Z'};
  const uint8_t code = TraceValueCode(value);
  const char c = code < 4 ? kChars[code] : '?';
  return std::string{'"', c, '"'};
}

std::string TraceValueLongText(TTraceValue value) {
  switch (value) {
    case TTraceValue::Low:
      return "(low)";
    case TTraceValue::High:
      return "(high)";
    case TTraceValue::Unknown:
      return "(unknown)";
    case TTraceValue::HighZ:
      return "(high-Z)";
    default:
      return "(error)";
  }
}

int32_t BitsToInteger(const uint8_t* bits, size_t count) {
  uint32_t result = 0;
  for (size_t i = 0; i < count; ++i) {
    // Bytes {1, 0, 1} give 5. Positions from 32 up add no bit, but a byte other than 0 or 1 there
    // still makes the result -1.
    if (bits[i] == 1) {
      if (i < 32) result |= uint32_t{1} << i;
    } else if (bits[i] != 0) {
      return -1;
    }
  }
  return static_cast<int32_t>(result);
}

int32_t IntegerBitValue(int bit, int32_t value) {
  // Handing a negative code back gives each bit of an undefined value that same code.
  if (value < 0) return value;
  if (bit < 0 || bit > 30) return 0;
  return (value >> bit) & 1;
}

}  // namespace zelk
