#pragma once
// Geometry of the editor's page, plain functions without widgets: the paper
// table, the conversions between drawing pixels and grid units, the zoom
// shift of the view, the View All level and the placement of a printout.
//
// One grid unit is 0.5 mm of paper; the zoom level 1..9 is the pitch in
// pixels per unit.  The page has a margin of 12 units on every side; unit 0
// lies 12 units inside the paper edge, so the drawing origin is
// (-12 x pitch, -12 x pitch).

#include <array>
#include <cstdint>

#include "circuit/database/BasicObject.h"
#include "circuit/drawing/DrawingGeometry.h"

namespace zelk::ui {

constexpr int32_t kPageMargin = 12;
constexpr int32_t kMinZoom = 1;
constexpr int32_t kMaxZoom = 9;
// Pixels between the scroll box's edge and the paint box.
constexpr int32_t kPaintBoxInset = 4;

struct TPaperRow {
  const char* Name;
  int32_t Width;  // hundredths of a millimetre
  int32_t Height;
};
extern const std::array<TPaperRow, 6> PaperTable;

// The paper row of a format index; index 2 (A4) outside 0..5.
const TPaperRow& PaperRow(int index);
// Paper size in grid units (hundredths div 50).
TGridPoint PaperSizeUnits(int index);
// (0, 0, w - 24, h - 24): where objects may be placed.
TGridRect DrawableArea(int index);
// The paper format index of a PaperFormat setting: its position in
// {14, 4, 0, 1, 12, 2}, else 2.
int PaperIndexOfSetting(int32_t code);

// Drawing pixel to units (division truncating toward zero).
int32_t PixelToSnap(int32_t p, int32_t pitch);        // ((p + pitch) div (2 pitch)) x 2
int32_t PixelToGrid(int32_t p, int32_t pitch);        // (2p + pitch) div (2 pitch)
int32_t PixelToCellCentre(int32_t p, int32_t pitch);  // (p div (2 pitch)) x 2 + 1
TGridPoint PixelToSnapPoint(TPixelPoint p, int32_t pitch);
TGridPoint PixelToGridPoint(TPixelPoint p, int32_t pitch);
TGridPoint PixelToCellCentrePoint(TPixelPoint p, int32_t pitch);
TGridPoint GridToSnapPoint(TGridPoint u, int32_t pitch);
// The rectangle with Left <= Right and Top <= Bottom (a frame may be drawn either way).
TGridRect Normalised(const TGridRect& r);

// The correction (in units) that the zoom-in applies on one axis: D the
// drawing's extent, V the view's extent after the centre-keeping shift.
int32_t ZoomInCorrection(int32_t dLow, int32_t dHigh, int32_t vLow, int32_t vHigh);

// The View All level for a drawing of W x H units in a view of ViewW x
// ViewH pixels (the scroll box minus 32 on each axis): the largest level
// from 9 down whose extent is below the view on both axes, 1 when none fits.
int32_t ViewAllLevel(int32_t w, int32_t h, int32_t viewW, int32_t viewH);

// A printout: the printer's resolution, the offset of its printable area
// from the paper edge, and the size of the printable area, all in dots;
// Extent is the grid rectangle of the objects printed.  The scale is half a
// millimetre per unit ((dpi x 50 + 1270) div 2540) and the drawing keeps its
// place on the paper (unit 0 twelve units inside the edge) as long as it fits
// the printable area; a drawing that would cross an edge is moved in, and
// one larger than the printable area is scaled down to fit it.
struct TPrintPlacement {
  int32_t Scale = 1;
  TPixelPoint Origin;  // for the drawing engine: pixel = unit x scale - origin
};
TPrintPlacement PlacePrintout(int32_t dpiX, int32_t offsetX, int32_t offsetY, int32_t printableWidth,
                              int32_t printableHeight, const TGridRect& extent);

}  // namespace zelk::ui
