#pragma once
// Free helpers shared by the simulator, the drawing engine, the database, the
// editor and the timing diagram: exact 64-bit time scaling, conversions
// between the representations of a logic level, the value word of a timing
// transition item, bit packing, and the text in which a bus keeps its second
// name and the aliases of its lines.  Pure functions, no state.

#include <cstdint>
#include <string>
#include <string_view>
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

// Vertical levels of a transition item.
constexpr int16_t kHighLevel = 32767;
constexpr int16_t kLowLevel = 0;
constexpr int16_t kMidLevel = (kHighLevel + kLowLevel) / 2;

// Bits of a transition value word.
constexpr uint32_t kWaveValueMask = 0x3F;
constexpr uint32_t kWaveRecorded = 0x80;
constexpr uint32_t kWaveUndefined = 0x100;
constexpr uint32_t kWaveFlag = 0x1000;

struct TUInt128 {
  uint64_t Lo = 0;
  uint64_t Hi = 0;
  friend bool operator==(const TUInt128&, const TUInt128&) = default;
};

// One transition of a timing-diagram track.
struct TTransitionItem {
  int64_t Time = 0;
  uint32_t Value = 0;  // the value word
  int16_t LevelA = 0;
  int16_t LevelB = 0;
};

struct TPenPoint {
  int64_t Time = 0;
  int16_t Level = 0;
};

// Where the last recorded edge left the pen.
struct TPenPoints {
  TPenPoint A;
  TPenPoint B;
};

using TBusAliasesArray = std::vector<std::string>;
constexpr int kBusAliasCount = 64;

// Time scaling.
TUInt128 Mul64x64To128(uint64_t a, uint64_t b);
// Quotient of Dividend by Divisor; a divisor of 0 gives every bit set.
TUInt128 Div128By64(TUInt128 dividend, uint64_t divisor);
// A * B div C for non-negative A, B and positive C, without overflowing the
// product (the low half of the quotient).
int64_t MulDiv64(int64_t a, int64_t b, int64_t c);

// Level conversions.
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

// Value words of transition items.
uint32_t PackWaveValue(uint32_t value, bool defined);
void SetWaveDefinedLevel(uint32_t& word, bool defined);
void SetWaveFlagged(uint32_t& word, bool flag);
bool IsWaveDefinedLevel(uint32_t word);
bool IsWaveFlagged(uint32_t word);
bool IsWaveHigh(uint32_t word);
bool SameWaveValue(uint32_t word, uint32_t value);
// Inline: the recording calls it for every output change.
inline uint8_t WaveItemTraceValue(uint32_t word) {
  const uint32_t v = word & kWaveValueMask;
  return v == tvLow || v == tvHigh || v == tvHighZ ? static_cast<uint8_t>(v) : tvUnknown;
}
int16_t WaveLevelY(uint32_t word);
int16_t WaveMidLevelY();
// Fills Item for trace value Value at Time and copies its time and levels into
// Copy; returns the second level.
int16_t InitWaveItem(uint8_t value, TTransitionItem& item, TPenPoints& copy, int64_t time);

// Bus name texts: Name, "|" SecondName, then ":" + 3 hex digits + alias for
// each non-empty alias.
void EncodeBusAliases(std::string_view name, std::string_view secondName, const TBusAliasesArray& aliases,
                      std::string& text);
bool DecodeBusAliases(std::string_view text, std::string& name, std::string& secondName, TBusAliasesArray& aliases);
int HexDigitValue(char ch);

}  // namespace zelk
