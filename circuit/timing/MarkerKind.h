#pragma once
// The markers of the timing diagram: the model places them, the overlays
// draw them; the values are those the window has always used.

#include <cstdint>

namespace zelk {

enum class TMarkerKind : uint8_t {
  None = 0,
  PrevStart = 4,
  Start = 5,
  End = 6,
  Home = 7,
  Value = 8,
  CursorI = 11,
  CursorII = 12,
  MagLeft = 13,
  MagRight = 14,
};

}  // namespace zelk
