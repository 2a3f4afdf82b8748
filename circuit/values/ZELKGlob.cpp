/*
 * Converts logic levels between byte codes, integer codes and texts, scales 64-bit numbers through
 * 128 bits, and handles the packed words of timing transitions. It also writes and reads the
 * one-line text that holds a bus name, its second name and its numbered line aliases. The level
 * functions work on plain bytes, so a caller must know which encoding a byte is in: 2 is high-Z as
 * a kernel state but unknown as a trace value. EncodeBusAliases and DecodeBusAliases must agree on
 * the separators and on the three-digit index, which ReadAliasGroups parses for the decoder.
 */
#include "circuit/values/ZELKGlob.h"

namespace zelk {

TUInt128 Mul64x64To128(uint64_t a, uint64_t b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(p), static_cast<uint64_t>(p >> 64)};
}

TUInt128 Div128By64(TUInt128 dividend, uint64_t divisor) {
  if (divisor == 0) return {~uint64_t{0}, ~uint64_t{0}};
  const unsigned __int128 n = (static_cast<unsigned __int128>(dividend.Hi) << 64) | dividend.Lo;
  const unsigned __int128 q = n / divisor;
  return {static_cast<uint64_t>(q), static_cast<uint64_t>(q >> 64)};
}

int64_t MulDiv64(int64_t a, int64_t b, int64_t c) {
  const TUInt128 q =
      Div128By64(Mul64x64To128(static_cast<uint64_t>(a), static_cast<uint64_t>(b)), static_cast<uint64_t>(c));
  // The high half of the quotient is dropped, so the true result has to fit in 63 bits.
  return static_cast<int64_t>(q.Lo);
}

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
  // Clearing bit 28 turns 0x10000001 into a plain 1. The high-Z test below uses the unmasked code,
  // because -2 has bit 28 set and would no longer equal kIntHighZ after the masking.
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
      // Shifting a 32-bit one by 32 or more is undefined in C++, hence the limit; later bytes are
      // still checked for values other than 0 and 1.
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

uint32_t PackWaveValue(uint32_t value, bool defined) { return defined ? value : value | kWaveUndefined; }

void SetWaveDefinedLevel(uint32_t& word, bool defined) {
  if (defined) word &= ~kWaveUndefined;
  else word |= kWaveUndefined;
}

void SetWaveFlagged(uint32_t& word, bool flag) {
  if (flag) word |= kWaveFlag;
  else word &= ~kWaveFlag;
}

bool IsWaveDefinedLevel(uint32_t word) { return (word & kWaveUndefined) == 0; }
bool IsWaveFlagged(uint32_t word) { return (word & kWaveFlag) != 0; }
bool IsWaveHigh(uint32_t word) { return (word & kWaveValueMask) == 1; }
bool SameWaveValue(uint32_t word, uint32_t value) { return value < 128 && value == (word & kWaveValueMask); }

int16_t WaveLevelY(uint32_t word) { return IsWaveHigh(word) ? kHighLevel : kLowLevel; }
int16_t WaveMidLevelY() { return kMidLevel; }

int16_t InitWaveItem(uint8_t value, TTransitionItem& item, TPenPoints& copy, int64_t time) {
  item.Time = time;
  // Codes above 1 have no definite level, so the item spans the full height from 32767 to 0; a 0
  // or 1 starts at the middle, 16383. The second level is 0 either way, and that is what the
  // function returns.
  if (value > 1) {
    item.Value = PackWaveValue(value, false) | kWaveRecorded;
    item.LevelA = kHighLevel;
    item.LevelB = kLowLevel;
  } else {
    item.Value = PackWaveValue(value, true) | kWaveRecorded;
    item.LevelA = kMidLevel;
    item.LevelB = kLowLevel;
  }
  copy.A = {time, item.LevelA};
  copy.B = {time, item.LevelB};
  return item.LevelB;
}

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 1000;
}

namespace {

const char kHex[] = "0123456789ABCDEF";

// Reads the alias groups of Text (which starts at a ":"); stops at the first
// group whose index is not 0..63.  With DryRun nothing is stored and the
// result says whether every group was valid.
bool ReadAliasGroups(std::string_view text, TBusAliasesArray* aliases) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ':') {
    ++pos;
    int index = 0;
    for (int k = 0; k < 3; ++k) {
      // A missing digit counts as 1000, like a bad one, so one of them anywhere lifts the index
      // above 63: "00G" gives 1000. Lower-case digits are refused too.
      const int d = pos + k < text.size() ? HexDigitValue(text[pos + k]) : 1000;
      index = index * 16 + d;
    }
    // "03F" is 63 and passes, "040" is 64 and stops the reading. Groups stored before the bad one
    // stay in the array.
    if (index > kBusAliasCount - 1) return false;
    pos += 3;
    // An alias runs to the next ":", so an alias that itself contains one would be split here.
    const size_t end = text.find(':', pos);
    const std::string_view entry = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (aliases) {
      // Only an empty array is sized. One that already has entries keeps its size, so it must hold
      // kBusAliasCount of them, and lines the text does not name keep their old alias.
      if (aliases->empty()) aliases->resize(kBusAliasCount);
      (*aliases)[static_cast<size_t>(index)] = std::string(entry);
    }
    pos = end == std::string_view::npos ? text.size() : end;
  }
  return true;
}

}  // namespace

void EncodeBusAliases(std::string_view name, std::string_view secondName, const TBusAliasesArray& aliases,
                      std::string& text) {
  text = std::string(name);
  bool anyAlias = false;
  for (const auto& a : aliases) anyAlias = anyAlias || !a.empty();
  // The "|" is written whenever aliases follow, even with an empty second
  // name: without it the reader would take the aliases for part of the name.
  if (!secondName.empty() || anyAlias) {
    text += '|';
    text += secondName;
  }
  for (size_t i = 0; i < aliases.size(); ++i) {
    if (aliases[i].empty()) continue;
    text += ':';
    text += kHex[(i >> 8) & 15];
    text += kHex[(i >> 4) & 15];
    text += kHex[i & 15];
    text += aliases[i];
  }
}

bool DecodeBusAliases(std::string_view text, std::string& name, std::string& secondName, TBusAliasesArray& aliases) {
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) {
    // Older circuits wrote aliases without the "|" when the second name was
    // empty; recover them when everything after the first ":" is well-formed.
    const size_t colon = text.find(':');
    // The pass without an array checks all groups before anything is stored, so a plain name such
    // as "A:B" fails the check and is kept whole.
    if (colon != std::string_view::npos && ReadAliasGroups(text.substr(colon), nullptr)) {
      name = std::string(text.substr(0, colon));
      ReadAliasGroups(text.substr(colon), &aliases);
    } else {
      name = std::string(text);
    }
    // The result only tells that the text was not empty; malformed alias groups do not make it
    // false. Without a "|" the caller's secondName is left as it was.
    return !text.empty();
  }
  name = std::string(text.substr(0, bar));
  const std::string_view rest = text.substr(bar + 1);
  const size_t colon = rest.find(':');
  // With no ":" the count is npos and the whole rest becomes the second name.
  secondName = std::string(rest.substr(0, colon));
  if (colon != std::string_view::npos) ReadAliasGroups(rest.substr(colon), &aliases);
  return !text.empty();
}

}  // namespace zelk
