#pragma once
// The colour set the editor hands to the drawing engine at every paint: 93
// entries of COLORREF values (00BBGGRRh).  System colours (top byte 80h) are
// resolved by the caller before the set reaches the engine.

#include <array>
#include <cstddef>
#include <cstdint>

#include "circuit/database/BasicObject.h"

namespace zelk {

enum TDrawingColorIndex : int {
  ColorBackground = 0,
  ColorSymbol = 5,
  ColorSymbolFill = 6,
  ColorShadow = 7,
  ColorWire = 8,
  ColorWireNode = 9,
  ColorBus = 10,
  ColorBusNode = 11,
  ColorSplitCore = 12,
  ColorSplit = 13,
  ColorBusLabelFill = 14,
  ColorBusLabelFrame = 15,
  ColorBusLabelText = 16,
  ColorOpenPin = 18,
  ColorCaption = 19,
  ColorPinText = 20,
  ColorBoardPanel = 21,
  ColorBoardButton = 22,
  ColorClockWave = 23,
  ColorClockArrow = 24,
  ColorSwitchGlyph = 25,
  ColorSwitchGlyphShadow = 26,
  ColorSwitchFaceUp = 27,
  ColorSwitchFaceDown = 28,
  ColorBitDisplayGlyph = 29,
  ColorSegmentOn = 30,
  ColorSegmentOff = 31,
  ColorBitGlyph = 32,
  ColorDipOn = 33,
  ColorDipOff = 34,
  ColorLedOnFill = 35,
  ColorLedOnOutline = 36,
  ColorLedOffFill = 37,
  ColorLedOffOutline = 38,
  ColorLedGlow = 39,
  ColorUndefined = 40,
  ColorSelection = 41,
  ColorWireDraft = 42,
  ColorBusDraft = 43,
  ColorPlacementDraft = 44,
  ColorMoveDraft = 45,
};

constexpr int kDrawingColorCount = 93;

struct TDrawingColors {
  std::array<TColor, kDrawingColorCount> Entries{};
  TColor operator[](int index) const { return Entries[static_cast<size_t>(index)]; }
  TColor& operator[](int index) { return Entries[static_cast<size_t>(index)]; }
};

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// The editor's initial colour set for the entries the engine reads; the
// entries it does not read are black.
TDrawingColors DefaultDrawingColors();

}  // namespace zelk
