#pragma once
// The arithmetic of the schematic drawing engine, free of any canvas: metrics
// derived from the grid pitch, orientation transforms, gate outlines, turned
// rectangles, the hit tests inside symbols and the font-height tables.  All
// divisions truncate toward zero (C++ integer division); floating values are
// rounded to the nearest integer with halves to even.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/ComponentCatalogue.h"

namespace zelk {

struct TPixelPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPixelPoint&, const TPixelPoint&) = default;
};

struct TPixelRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

// Where a paint lands: a grid point's pixel is point x pitch - origin.
struct TPaintView {
  int32_t Pitch = 0;
  TPixelPoint Origin;
};

// What a render of the circuit draws: every object, the editor's screen, or
// the selected objects only.
enum class TRenderScope : uint8_t { All, Screen, Selection };

using TGatePointArray = std::vector<TPixelPoint>;
// Indexed by orientation; only 0..3 are filled.
using TGatePoints = std::array<TGatePointArray, 8>;

// Nearest integer, halves to even.
int32_t RoundHalfEven(long double value);

// 0 below pitch 10, else (A * pitch + 100) div 200 * 2 + 1.
int32_t ScaledPenWidth(int32_t a, int32_t pitch);

// Sizes and pen widths the engine derives from the pitch.
struct TDrawingMetrics {
  int32_t Pitch = -1;
  int32_t HalfPitch = 0;
  int32_t BusPenWidth = 0;
  int32_t WireNodeRadius = 0;
  int32_t BusNodeRadius = 0;
  int32_t ThreeQuarterPitch = 0;
  int32_t WirePenWidth = 0;
  int32_t ThinPenWidth = 0;
  int32_t GatePenWidth = 0;
  int32_t BoxPenWidth = 0;
  int32_t PinPenWidth = 0;
  int32_t OpenMarkHalfSize = 0;
  int32_t HighSymbolRadius = 0;
  int32_t BubbleRadius = 0;
};

// Only the values a rubber band needs (kept tables leave the others alone).
void ComputeBasicMetrics(int32_t pitch, TDrawingMetrics& m);
// Everything of a full set-up.
TDrawingMetrics ComputeMetrics(int32_t pitch);

// Direction (c, s) of an orientation 0..3: (1,0), (0,1), (-1,0), (0,-1); other
// orientations give (1, 0).
TGridPoint OrientationDirection(int orientation);
// A symbol-local offset turned by an orientation: (x*c + y*s, -x*s + y*c).
TGridPoint TurnOffset(int32_t x, int32_t y, int orientation);

using TOrientationTransform = std::array<int32_t, 28>;
TOrientationTransform BuildOrientationTransform(int orientation, int32_t pitch, int32_t threeQuarterPitch,
                                                int32_t wirePenWidth);

// The scaled gate outlines of one pitch.
enum class TGateFamily : uint8_t {
  And = 0,
  Or = 1,
  XorBody = 2,
  XorBand = 3,
  OrStubs = 4,
  Extensions = 5,
};
constexpr int kGateFamilyCount = 6;
constexpr size_t GateFamilySlot(TGateFamily f) { return static_cast<size_t>(f); }

struct TGateOutlineSet {
  std::array<TGatePoints, kGateFamilyCount> Families;
  TGatePoints& Family(TGateFamily f) { return Families[GateFamilySlot(f)]; }
  const TGatePoints& Family(TGateFamily f) const { return Families[GateFamilySlot(f)]; }
  // Point counts of the four work outlines (AND, OR, XOR body, XOR band).
  std::array<size_t, 4> WorkSizes{};
};

// Builds the six families for orientations 0..3.
void BuildGateOutlineSet(int32_t pitch, TGateOutlineSet& set);

// Conversions for the editor.
TPixelPoint GridToScreen(TGridPoint p, int32_t pitch, TPixelPoint origin);
TPixelRect HalfGridRectToScreen(const TGridRect& r, int32_t pitch, TPixelPoint origin);
TPixelRect GridRectToScreen(const TGridRect& r, int32_t pitch, TPixelPoint origin);
TGridRect ScaleRect(const TGridRect& r, int32_t factor);

// Lower-left corner of a square half-grid rectangle after turning, relative to
// the object, at Scale pixels per grid unit.
TPixelPoint BoxCorner(const TGridRect& rect, int32_t scale, int orientation);
// Bottom-left corner of any half-grid rectangle after turning, relative to
// the object.
TPixelPoint RectCorner(const TGridRect& rect, int32_t scale, int orientation);

// Pixel edges of a turned symbol rectangle between the grid corners C1 (lower
// left, unturned) and C2 (upper right), shrunk by Inset pixels.
TPixelRect RotatedBoxEdges(TPixelPoint object, int32_t pitch, int orientation, TGridPoint c1, TGridPoint c2,
                           int32_t inset);

// Screen side of a pin's text.
enum class TPinTextSide : uint8_t { Right, Left, Below, Above };
TPinTextSide PinTextSide(int orientation, int style);

// Hit tests.  DipSwitchBitAt: X, Y are drawing pixels (mouse plus scroll
// origin).  VEX8PortAt: (X, Y) relative to the object's first point.
int32_t DipSwitchBitAt(const TDigitComp& object, int32_t x, int32_t y, int32_t pitch);
bool VEX8PortAt(int32_t x, int32_t y, int last, int first, std::span<const TCompPinRecord> pins, int orientation);

// Region codes of the micro-computer symbol.
enum class TVEX8Region : uint8_t {
  Button = 0,
  Processor = 1,
  Rom = 2,
  Ram = 3,
  Ports = 4,
  Instruction = 5,
  Firmware = 6,
  None = 7,
};
TVEX8Region VEX8RegionAt(const TDigitComp& object, TGridPoint point);

// Font heights by pitch.
int32_t CaptionFontHeightAt(int32_t pitch, int32_t step);
int32_t BusLabelFontHeightAt(int32_t pitch, int32_t& nudge);

// The bits High down to Low as a number; -1 when one is not 0 or 1; 0 when
// High < Low.
int32_t NibbleFromBits(int high, int low, std::span<const uint8_t> bits);

// Seven-segment patterns: bit 0 = a .. bit 6 = g; values outside 0..15 give U.
uint8_t SevenSegmentPattern(int32_t value);

}  // namespace zelk
