/*
 * Turns paper formats, drawing pixels and view or printer sizes into grid units, zoom levels and
 * offsets, using integer arithmetic alone. The size functions all go through PaperRow, so a bad
 * index ends as A4 in each of them. The point conversions apply the one-axis ones to X and Y
 * alike, and they divide by the pitch, which must not be zero. Nothing here keeps state, so calls
 * may come in any order.
 */
#include "circuit/editor/PageGeometry.h"

#include <algorithm>

namespace zelk::ui {

// Each size takes two neighbouring rows, upright at the even index and lying at the odd one.
// TPaperPanel computes its index from this order.
const std::array<TPaperRow, 6> PaperTable = {{
    {"A5", 14850, 21000},
    {"A5-L", 21000, 14850},
    {"A4", 21000, 29700},
    {"A4-L", 29700, 21000},
    {"A3", 29700, 42000},
    {"A3-L", 42000, 29700},
}};

const TPaperRow& PaperRow(int index) {
  if (index < 0 || index >= static_cast<int>(PaperTable.size())) index = 2;
  return PaperTable[static_cast<size_t>(index)];
}

TGridPoint PaperSizeUnits(int index) {
  const TPaperRow& row = PaperRow(index);
  return {row.Width / 50, row.Height / 50};
}

TGridRect DrawableArea(int index) {
  const TGridPoint size = PaperSizeUnits(index);
  return {0, 0, size.X - 2 * kPageMargin, size.Y - 2 * kPageMargin};
}

int PaperIndexOfSetting(int32_t code) {
  static constexpr int32_t kCodes[] = {14, 4, 0, 1, 12, 2};
  for (int i = 0; i < 6; ++i)
    if (kCodes[i] == code) return i;
  return 2;
}

// Rounds to the nearest even unit, halves upwards: at pitch 4, pixel 3 gives 0 and pixel 4 gives
// 2.
int32_t PixelToSnap(int32_t p, int32_t pitch) { return ((p + pitch) / (2 * pitch)) * 2; }

int32_t PixelToGrid(int32_t p, int32_t pitch) { return (2 * p + pitch) / (2 * pitch); }

// Gives the odd unit in the middle of a two-unit cell: at pitch 4, pixels 0 to 7 give 1 and 8 to
// 15 give 3.
int32_t PixelToCellCentre(int32_t p, int32_t pitch) { return (p / (2 * pitch)) * 2 + 1; }

TGridPoint PixelToSnapPoint(TPixelPoint p, int32_t pitch) { return {PixelToSnap(p.X, pitch), PixelToSnap(p.Y, pitch)}; }

TGridPoint PixelToGridPoint(TPixelPoint p, int32_t pitch) { return {PixelToGrid(p.X, pitch), PixelToGrid(p.Y, pitch)}; }

TGridPoint PixelToCellCentrePoint(TPixelPoint p, int32_t pitch) {
  return {PixelToCellCentre(p.X, pitch), PixelToCellCentre(p.Y, pitch)};
}

TGridPoint GridToSnapPoint(TGridPoint u, int32_t pitch) { return PixelToSnapPoint({u.X * pitch, u.Y * pitch}, pitch); }

int32_t ZoomInCorrection(int32_t dLow, int32_t dHigh, int32_t vLow, int32_t vHigh) {
  if (dHigh - dLow > vHigh - vLow) {
    // The drawing is wider than the view: show no empty paper beyond it.
    if (vLow < dLow) return dLow - vLow;
    if (vHigh > dHigh) return dHigh - vHigh;
    return 0;
  }
  // The drawing fits: keep all of it in view.
  if (dLow < vLow) return dLow - vLow;
  if (dHigh > vHigh) return dHigh - vHigh;
  return 0;
}

// The test is strict and each axis is fitted alone, the smaller level winning: 100 units in 500
// pixels give 4, since 5 would fill the view exactly.
int32_t ViewAllLevel(int32_t w, int32_t h, int32_t viewW, int32_t viewH) {
  auto fit = [](int32_t extent, int32_t view) {
    for (int32_t z = kMaxZoom; z >= kMinZoom; --z)
      if (static_cast<int64_t>(extent) * z < view) return z;
    return 0;
  };
  const int32_t level = std::min(fit(w, viewW), fit(h, viewH));
  return level < kMinZoom ? kMinZoom : level;
}

TPrintPlacement PlacePrintout(int32_t dpiX, int32_t offsetX, int32_t offsetY, int32_t printableWidth,
                              int32_t printableHeight, const TGridRect& extent) {
  TPrintPlacement p;
  // Adding 1270, half the divisor, rounds to the nearest whole scale: 600 dpi gives 31270 div 2540
  // = 12.
  p.Scale = std::max<int32_t>(1, (dpiX * 50 + 1270) / 2540);
  const int64_t w = std::max<int64_t>(0, static_cast<int64_t>(extent.Right) - extent.Left);
  const int64_t h = std::max<int64_t>(0, static_cast<int64_t>(extent.Bottom) - extent.Top);
  // Too large for the printable area at half a millimetre per unit: the
  // largest whole scale that fits (at least 1).
  while (p.Scale > 1 && (w * p.Scale >= printableWidth || h * p.Scale >= printableHeight)) --p.Scale;
  // Unit 0 lies 12 units inside the paper edge; the printable area starts
  // at the printer's offset from that edge.
  auto axis = [&](int32_t low, int64_t size, int32_t offset, int32_t printable) {
    // With offset 100 and scale 12 the origin is 100 - 144 = -44, so unit 0 prints at dot 44 of
    // the printable area.
    int64_t origin = static_cast<int64_t>(offset) - static_cast<int64_t>(kPageMargin) * p.Scale;
    const int64_t first = static_cast<int64_t>(low) * p.Scale - origin;  // pixel of the extent's start
    const int64_t last = first + size * p.Scale;
    if (last >= printable) origin += last - printable + 1;
    // Tested after the far edge, so the near edge wins when both cannot be kept inside.
    if (static_cast<int64_t>(low) * p.Scale - origin < 0) origin = static_cast<int64_t>(low) * p.Scale;
    return static_cast<int32_t>(origin);
  };
  p.Origin.X = axis(extent.Left, w, offsetX, printableWidth);
  p.Origin.Y = axis(extent.Top, h, offsetY, printableHeight);
  return p;
}

TGridRect Normalised(const TGridRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

}  // namespace zelk::ui
