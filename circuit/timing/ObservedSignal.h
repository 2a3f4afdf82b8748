#pragma once
// The simulator's list of observed components (one entry per traced
// component, in the order of the database's object walk) and the clock-rate
// table.  The timing diagram's tracks follow the list's order and read and
// write the initial value and clock rate of each entry.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/BasicObject.h"

namespace zelk {

struct TDigitComp;

struct TObservedSignal {
  TDigitComp* Component = nullptr;  // not owned
  int32_t ActiveLowPosition = 0;    // 1-based position of the first "!" in the name, 0 when none
  bool IsInput = false;             // kinds 100..108
  bool IsClickable = false;         // kinds 102..118, 120, 187
  TGridRect Area;                   // the device area
  TGridRect Area3;                  // the two board buttons (empty for other kinds)
  TGridRect Area2;
  bool Placed = false;         // used by the timing diagram's track layout
  int64_t EdgeCount = 0;       // clock edges already scheduled in the animation
  int32_t InitialValue = 0;    // copied from the component; edits write it back
  int32_t ClockRateIndex = 0;  // copied from the component's clock rate
  // Offsets of the drawn rising and falling edges, picoseconds; 0 for every
  // kind in this system.
  int64_t RiseDelay = 0;
  int64_t FallDelay = 0;
};

// The simulator owns the list and its entries.
using TObservedList = std::vector<std::unique_ptr<TObservedSignal>>;

// What the timing model reads and writes of the simulator: the observed list
// and the times of the run.  The simulator derives from it, so the model needs
// nothing else of the simulator.
struct TSimulationShared {
  TObservedList ObservedList;
  int64_t ValueCursorTime = -1;
  int64_t MarkerTime = -1;
  int64_t PrevStartTime = 0;
  int64_t StartTime = 0;
  int64_t EndTime = 0;
  int64_t StepLimit = 0;
  int64_t CursorITime = -1;
  int64_t CursorIITime = -1;
};

// The clock-rate table: 271 rows from 1 ns to 1 s, 30 rows per decade
// (1.0 to 3.0 by 0.1, 3.0 to 4.0 by 0.25, 4 to 10 by 1).
constexpr int kClockRateCount = 271;

struct TClockRate {
  int64_t Period = 0;  // picoseconds
};

namespace clock_table_detail {
// Tenths of the mantissa of the 30 rows of one decade.
constexpr std::array<int, 30> kDecadeSteps = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                              25, 26, 27, 28, 29, 30, 0,  0,  0,  40, 50, 60, 70, 80, 90};
constexpr int64_t RowPeriod(int row) {
  if (row >= 270) return 1000000000000;
  int64_t decade = 1000;  // ps of 1 ns
  for (int d = 0; d < row / 30; ++d) decade *= 10;
  const int step = row % 30;
  // 3.25, 3.5 and 3.75 are the three quarter steps.
  if (step >= 21 && step <= 23) return decade * (300 + (step - 20) * 25) / 100;
  return decade * kDecadeSteps[static_cast<size_t>(step)] / 10;
}
constexpr std::array<TClockRate, kClockRateCount> BuildClockRates() {
  std::array<TClockRate, kClockRateCount> rows{};
  for (int i = 0; i < kClockRateCount; ++i) rows[static_cast<size_t>(i)].Period = RowPeriod(i);
  return rows;
}
}  // namespace clock_table_detail

inline constexpr std::array<TClockRate, kClockRateCount> ClockRates = clock_table_detail::BuildClockRates();

inline bool IsClockRateIndex(int32_t index) { return index >= 0 && index < kClockRateCount; }

// The caption of a row, for example " 200 nS (   5.00 MHz)" and
// "   1 S  (   1.00 Hz )".
inline std::string ClockRateCaption(int row) {
  if (!IsClockRateIndex(row)) return std::string();
  if (row == kClockRateCount - 1) return "   1 S  (   1.00 Hz )";
  const int64_t period = ClockRates[static_cast<size_t>(row)].Period;
  static const char* const kTimeUnits[] = {"nS", "\xC2\xB5S", "mS"};
  static const char* const kFrequencyUnits[] = {"MHz", "KHz", "Hz "};
  // The period in its unit, scaled by 100.
  const int unit = row / 90;
  int64_t scaled = period / 10;  // hundredths of a nanosecond
  for (int u = 0; u < unit; ++u) scaled /= 1000;
  char periodText[16];
  if (scaled < 1000) {
    std::snprintf(periodText, sizeof periodText, "%d.%02d", static_cast<int>(scaled / 100),
                  static_cast<int>(scaled % 100));
  } else if (scaled < 10000) {
    std::snprintf(periodText, sizeof periodText, "%d.%d", static_cast<int>(scaled / 100),
                  static_cast<int>(scaled % 100 / 10));
  } else {
    std::snprintf(periodText, sizeof periodText, "%4d", static_cast<int>(scaled / 100));
  }
  // The frequency: 1 / period in MHz, KHz or Hz, with two decimals.
  const double hertz = 1e12 / static_cast<double>(period);
  int frequencyUnit = 0;
  double shown = hertz / 1e6;
  if (shown < 1.0) {
    frequencyUnit = 1;
    shown = hertz / 1e3;
  }
  if (shown < 1.0) {
    frequencyUnit = 2;
    shown = hertz;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s %s (%7.2f %s)", periodText, kTimeUnits[unit], shown,
                kFrequencyUnits[frequencyUnit]);
  return text;
}

}  // namespace zelk
