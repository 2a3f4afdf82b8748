#pragma once
// The colour set the editor hands to the drawing engine at every paint: 93
// entries of COLORREF values (00BBGGRRh).  System colours (top byte 80h) are
// resolved by the caller before the set reaches the engine.

#include <array>
#include <cstddef>
#include <cstdint>

#include "circuit/database/BasicObject.h"

namespace zelk {

enum class TDrawingColorIndex : int {
  Background = 0,
  Symbol = 5,
  SymbolFill = 6,
  Shadow = 7,
  Wire = 8,
  WireNode = 9,
  Bus = 10,
  BusNode = 11,
  SplitCore = 12,
  Split = 13,
  BusLabelFill = 14,
  BusLabelFrame = 15,
  BusLabelText = 16,
  OpenPin = 18,
  Caption = 19,
  PinText = 20,
  BoardPanel = 21,
  BoardButton = 22,
  ClockWave = 23,
  ClockArrow = 24,
  SwitchGlyph = 25,
  SwitchGlyphShadow = 26,
  SwitchFaceUp = 27,
  SwitchFaceDown = 28,
  BitDisplayGlyph = 29,
  SegmentOn = 30,
  SegmentOff = 31,
  BitGlyph = 32,
  DipOn = 33,
  DipOff = 34,
  LedOnFill = 35,
  LedOnOutline = 36,
  LedOffFill = 37,
  LedOffOutline = 38,
  LedGlow = 39,
  Undefined = 40,
  Selection = 41,
  WireDraft = 42,
  BusDraft = 43,
  PlacementDraft = 44,
  MoveDraft = 45,
};

constexpr int kDrawingColorCount = 93;
constexpr int ColorSlot(TDrawingColorIndex c) { return static_cast<int>(c); }

struct TDrawingColors {
  std::array<TColor, kDrawingColorCount> Entries{};
  TColor operator[](int index) const { return Entries[static_cast<size_t>(index)]; }
  TColor& operator[](int index) { return Entries[static_cast<size_t>(index)]; }
  TColor operator[](TDrawingColorIndex c) const { return (*this)[ColorSlot(c)]; }
  TColor& operator[](TDrawingColorIndex c) { return (*this)[ColorSlot(c)]; }
};

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// The editor's initial colour set for the entries the engine reads; the
// entries it does not read are black.
TDrawingColors DefaultDrawingColors();

}  // namespace zelk
