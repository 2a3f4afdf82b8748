#pragma once
// The small records the circuit database takes and gives: what a dialog
// shows of a tap or a split, a component to be made, a state-machine file
// conflict, an observed object's new values, and the fixed tables of paper
// formats and component outlines.  Plain values: none of them keeps the
// database or an object alive.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "circuit/database/BasicObject.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/database/ModesAndResults.h"
#include "circuit/values/BusAliases.h"

namespace zelk {

struct TDigitComp;

// A new clock-rate row and initial value for an observed object.
struct TObservedValueChange {
  TDigitComp* Object = nullptr;
  int32_t ClockRateIndex = 0;
  int32_t InitialValue = 0;
};

struct TPaperFormatRow {
  const char* Name;
  int32_t Code;
};
extern const std::array<TPaperFormatRow, 6> PaperFormats;

// Outline of every kind relative to its anchor in orientation 0.
extern const std::array<TGridRect, kKindCount> ComponentOutlines;

// A state-machine file whose name is taken by an embedded file of another
// date or size: the block or paste that needs it is refused.
struct TFSMConflict {
  bool Pasting = false;
  std::string Name;
  double NewDate = 0;
  int32_t NewSize = 0;
  double OldDate = 0;
  int32_t OldSize = 0;
};

// What the tap dialog shows of a tap: its wire index, the bus it sits on
// (width -1 when none) with its names, and the numbering of new taps.
struct TBusTapInfo {
  int32_t WireIndex = 0;
  int32_t Width = -1;
  int32_t LowestIndex = 0;
  std::string ShortName;
  TBusAliasesArray Aliases;
  TTapNumbering Numbering = TTapNumbering::Up;
};

// What the split dialog shows of a split: the name of the first bus found
// on its pins and the width and lowest index of each (0 and -1 where a pin
// has none).
struct TSplitWiringInfo {
  std::string BusName;
  std::string ShortName;
  TBusAliasesArray Aliases;
  std::array<int32_t, 3> Widths{0, 0, 0};
  std::array<int32_t, 3> LowestIndexes{-1, -1, -1};
  uint8_t Orientation = 0;
};

// A component record to be made: its kind, anchor, size (text boxes only),
// orientation, name and bus format.
struct TComponentRecipe {
  TComponentRecipe(int kind, TGridPoint p1, TGridPoint p2 = {-1, -1}, uint8_t orientation = 0, std::string name = {},
                   TBusFormat busFormat = {})
      : Kind(kind), P1(p1), P2(p2), Orientation(orientation), Name(std::move(name)), BusFormat(busFormat) {}
  int Kind;
  TGridPoint P1;
  TGridPoint P2;
  uint8_t Orientation;
  std::string Name;
  TBusFormat BusFormat;
};

}  // namespace zelk
