/*
 * Builds and tests transition value words, whose low six bits hold the trace value and whose
 * higher bits hold marks; InitWaveItem uses that packing to fill a whole item and the pen points
 * that go with it.
 */
#include "circuit/values/TransitionItem.h"

namespace zelk {

uint32_t PackWaveValue(uint32_t value, bool defined) { return defined ? value : value | kWaveUndefined; }

void SetWaveDefinedLevel(uint32_t& word, bool defined) {
  if (defined)
    word &= ~kWaveUndefined;
  else
    word |= kWaveUndefined;
}

void SetWaveFlagged(uint32_t& word, bool flag) {
  if (flag)
    word |= kWaveFlag;
  else
    word &= ~kWaveFlag;
}

bool IsWaveDefinedLevel(uint32_t word) { return (word & kWaveUndefined) == 0; }
bool IsWaveFlagged(uint32_t word) { return (word & kWaveFlag) != 0; }
bool IsWaveHigh(uint32_t word) { return (word & kWaveValueMask) == 1; }
// The mask keeps six bits, so a value of 64 or more never matches.
bool SameWaveValue(uint32_t word, uint32_t value) { return value < 128 && value == (word & kWaveValueMask); }

int16_t WaveLevelY(uint32_t word) { return IsWaveHigh(word) ? kHighLevel : kLowLevel; }
int16_t WaveMidLevelY() { return kMidLevel; }

int16_t InitWaveItem(TTraceValue value, TTransitionItem& item, TPenPoints& copy, int64_t time) {
  item.Time = time;
  const uint8_t code = TraceValueCode(value);
  if (code > 1) {
    // Unknown (2) becomes 0x182: the value, the undefined bit 0x100 and the recorded bit 0x80.
    // High (1) takes the other branch and becomes 0x81.
    item.Value = PackWaveValue(code, false) | kWaveRecorded;
    item.LevelA = kHighLevel;
    item.LevelB = kLowLevel;
  } else {
    item.Value = PackWaveValue(code, true) | kWaveRecorded;
    item.LevelA = kMidLevel;
    item.LevelB = kLowLevel;
  }
  copy.A = {time, item.LevelA};
  copy.B = {time, item.LevelB};
  return item.LevelB;
}

}  // namespace zelk
