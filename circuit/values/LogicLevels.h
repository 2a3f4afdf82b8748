#pragma once
// The representations of a logic level (kernel state, trace value, integer
// code, packed bits) and the conversions between them.  Pure functions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk {

// Kernel logic state.
constexpr uint8_t ksLow = 0, ksHigh = 1, ksHighZ = 2, ksUnknown = 3, ksError = 4;
// Trace value of the timing diagram.
constexpr uint8_t tvLow = 0, tvHigh = 1, tvUnknown = 2, tvHighZ = 3;
// Integer level codes.
constexpr int32_t kIntUnknown = -1;
constexpr int32_t kIntHighZ = -2;
// Bit 28 may flag a 0 or 1 integer level; the conversions ignore it.
constexpr int32_t kIntLevelFlag = 1 << 28;

uint8_t KernelStateToTraceValue(uint8_t state);
int32_t TraceValueToInteger(uint8_t value);
uint8_t IntegerToTraceValue(int32_t code);
uint8_t NotTraceValue(uint8_t value);
// "0", "1", "X", "Z" or "?" between double quotes.
std::string TraceValueText(uint8_t value);
// "(low)", "(high)", "(unknown)", "(high-Z)" or "(error)".
std::string TraceValueLongText(uint8_t value);

// Bits least significant first; byte 1 sets the bit, 0 leaves it, anything
// else makes the whole value -1 (undefined).
int32_t BitsToInteger(const uint8_t* bits, size_t count);
inline int32_t BitsToInteger(const std::vector<uint8_t>& bits) { return BitsToInteger(bits.data(), bits.size()); }
// Value itself when negative, else bit Bit of Value.
int32_t IntegerBitValue(int bit, int32_t value);

}  // namespace zelk
