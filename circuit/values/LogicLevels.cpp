#include "circuit/values/LogicLevels.h"

namespace zelk {

uint8_t KernelStateToTraceValue(uint8_t state) {
  switch (state) {
    case ksLow:
      return tvLow;
    case ksHigh:
      return tvHigh;
    case ksHighZ:
      return tvHighZ;
    default:
      return tvUnknown;
  }
}

int32_t TraceValueToInteger(uint8_t value) {
  switch (value) {
    case tvLow:
      return 0;
    case tvHigh:
      return 1;
    case tvHighZ:
      return kIntHighZ;
    default:
      return kIntUnknown;
  }
}

uint8_t IntegerToTraceValue(int32_t code) {
  const int32_t plain = code & ~kIntLevelFlag;
  if (plain == 0) return tvLow;
  if (plain == 1) return tvHigh;
  if (code == kIntHighZ) return tvHighZ;
  return tvUnknown;
}

uint8_t NotTraceValue(uint8_t value) {
  if (value == tvLow) return tvHigh;
  if (value == tvHigh) return tvLow;
  return tvUnknown;
}

std::string TraceValueText(uint8_t value) {
  static const char kChars[] = {'0', '1', 'X', 'Z'};
  const char c = value < 4 ? kChars[value] : '?';
  return std::string{'"', c, '"'};
}

std::string TraceValueLongText(uint8_t value) {
  switch (value) {
    case tvLow:
      return "(low)";
    case tvHigh:
      return "(high)";
    case tvUnknown:
      return "(unknown)";
    case tvHighZ:
      return "(high-Z)";
    default:
      return "(error)";
  }
}

int32_t BitsToInteger(const uint8_t* bits, size_t count) {
  uint32_t result = 0;
  for (size_t i = 0; i < count; ++i) {
    if (bits[i] == 1) {
      if (i < 32) result |= uint32_t{1} << i;
    } else if (bits[i] != 0) {
      return -1;
    }
  }
  return static_cast<int32_t>(result);
}

int32_t IntegerBitValue(int bit, int32_t value) {
  if (value < 0) return value;
  if (bit < 0 || bit > 30) return 0;
  return (value >> bit) & 1;
}

}  // namespace zelk
