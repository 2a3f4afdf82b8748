#pragma once
// The 93 colours with which the circuit simulator paints: entries 0..50 the
// circuit and the editor feedback, 51..88 the timing diagram, 89..92 the
// source colouring of the board window.  Values are COLORREFs (00BBGGRRh);
// FF0000nnh names system colour nn.  The drawing engine takes the same
// table, so it is its colour set.

#include <QColor>
#include <cstdint>

#include "circuit/drawing/DrawingColors.h"

namespace zelk::ui {

using TColours = TDrawingColors;

constexpr int kCircuitColourCount = kDrawingColorCount;

// Entries the main window and the editor feedback use by number.
enum class TCircuitColourIndex : int {
  PageBackground = 0,
  PageOutline = 2,
  PageShadow = 3,
  PageMargin = 4,
  HighlightFrame = 17,
  ArrowMarker = 46,
  CrossMarker = 47,
  SelectionFrame = 48,
  TextBoxArrow = 49,
  BusLabelMove = 50,
};
constexpr int ColourSlot(TCircuitColourIndex c) { return static_cast<int>(c); }

// The default table (kept in the settings record, never saved).
TColours DefaultCircuitColours();
// White at the entries that fill or light something, black elsewhere.
TColours MonochromeColours();
// A copy of Source with entries 17 and 42..50 replaced by their XOR form over
// entry 0: painted in XOR mode over the page they show their own colour.
void PrepareWorkingColours(const TColours& source, TColours& working);

// True for a system colour (FF0000nnh).
constexpr bool IsSystemColour(TColor c) { return (c & 0xFF000000u) == 0xFF000000u; }
// A plain COLORREF for any entry: system colours become the colours of the
// application palette that stand for them.
TColor ResolveColour(TColor c);
QColor ToQtColour(TColor c);

}  // namespace zelk::ui
