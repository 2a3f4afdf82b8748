#pragma once
// One transition of a timing-diagram track: the value word (trace value plus
// recorded, undefined and flag bits), the vertical levels it is drawn at, and
// the pen points the recording carries from one edge to the next.

#include <cstdint>

#include "circuit/values/LogicLevels.h"

namespace zelk {

// Vertical levels of a transition item.
constexpr int16_t kHighLevel = 32767;
constexpr int16_t kLowLevel = 0;
constexpr int16_t kMidLevel = (kHighLevel + kLowLevel) / 2;

// Bits of a transition value word.
constexpr uint32_t kWaveValueMask = 0x3F;
constexpr uint32_t kWaveRecorded = 0x80;
constexpr uint32_t kWaveUndefined = 0x100;
constexpr uint32_t kWaveFlag = 0x1000;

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

uint32_t PackWaveValue(uint32_t value, bool defined);
void SetWaveDefinedLevel(uint32_t& word, bool defined);
void SetWaveFlagged(uint32_t& word, bool flag);
bool IsWaveDefinedLevel(uint32_t word);
bool IsWaveFlagged(uint32_t word);
bool IsWaveHigh(uint32_t word);
bool SameWaveValue(uint32_t word, uint32_t value);
// Inline: the recording calls it for every output change.
inline TTraceValue WaveItemTraceValue(uint32_t word) {
  const uint32_t v = word & kWaveValueMask;
  return v == tvLow || v == tvHigh || v == tvHighZ ? TraceValueFromCode(static_cast<uint8_t>(v)) : TTraceValue::Unknown;
}
int16_t WaveLevelY(uint32_t word);
int16_t WaveMidLevelY();
// Fills Item for trace value Value at Time and copies its time and levels into
// Copy; returns the second level.
int16_t InitWaveItem(TTraceValue value, TTransitionItem& item, TPenPoints& copy, int64_t time);

}  // namespace zelk
