// Page geometry without widgets: the unit conversions, the paper table, the
// View All level, the zoom-in correction and the placement of printouts.

#include <gtest/gtest.h>

#include "circuit/editor/PageGeometry.h"

namespace {

using namespace zelk;
using namespace zelk::ui;

TEST(Geometry, ConversionsFromDrawingPixelsToUnits) {
  struct TCaseType {
    int32_t P, Pitch, Snap, Grid, Cell;
  } cases[] = {
      {0, 5, 0, 0, 1},      {4, 5, 0, 1, 1},    {5, 5, 2, 1, 1},     {14, 5, 2, 3, 3},
      {15, 5, 4, 3, 3},     {-4, 5, 0, 0, 1},   {-5, 5, 0, 0, 1},    {-6, 5, 0, 0, 1},
      {-15, 5, -2, -2, -1}, {89, 9, 10, 10, 9}, {17, 1, 18, 17, 17}, {100, 9, 12, 11, 11},
  };
  for (const TCaseType& c : cases) {
    EXPECT_EQ(PixelToSnap(c.P, c.Pitch), c.Snap) << c.P << " at " << c.Pitch;
    EXPECT_EQ(PixelToGrid(c.P, c.Pitch), c.Grid) << c.P << " at " << c.Pitch;
    EXPECT_EQ(PixelToCellCentre(c.P, c.Pitch), c.Cell) << c.P << " at " << c.Pitch;
  }
  // A snap point converted to pixels and back stays where it is.
  for (int32_t pitch = 1; pitch <= 9; ++pitch)
    for (int32_t u = 0; u <= 40; u += 2) EXPECT_EQ(GridToSnapPoint({u, u}, pitch), (TGridPoint{u, u})) << pitch;
}

TEST(Geometry, PaperTableAndDrawableArea) {
  struct TCaseType {
    int Index;
    const char* Name;
    TGridPoint Size;
  } cases[] = {
      {0, "A5", {297, 420}}, {1, "A5-L", {420, 297}}, {2, "A4", {420, 594}},  {3, "A4-L", {594, 420}},
      {4, "A3", {594, 840}}, {5, "A3-L", {840, 594}}, {-1, "A4", {420, 594}}, {6, "A4", {420, 594}},
  };
  for (const TCaseType& c : cases) {
    EXPECT_STREQ(PaperRow(c.Index).Name, c.Name);
    EXPECT_EQ(PaperSizeUnits(c.Index), c.Size) << c.Index;
    EXPECT_EQ(DrawableArea(c.Index), (TGridRect{0, 0, c.Size.X - 24, c.Size.Y - 24})) << c.Index;
  }
  const std::pair<int32_t, int> settings[] = {{14, 0}, {4, 1}, {0, 2}, {1, 3}, {12, 4}, {2, 5}, {3, 2}, {-1, 2}};
  for (const auto& [code, index] : settings) EXPECT_EQ(PaperIndexOfSetting(code), index) << code;
}

TEST(Geometry, ViewAllPicksTheLargestLevelThatFits) {
  struct TCaseType {
    int32_t W, H, ViewW, ViewH, Level;
  } cases[] = {
      {100, 50, 968, 668, 9},   // 900 < 968 and 450 < 668
      {100, 50, 900, 668, 8},   // 900 is not below 900
      {100, 80, 968, 560, 6},   // the height decides: 480 < 560, 560 is not
      {1000, 10, 968, 668, 1},  // too wide even at level 1
      {0, 0, 968, 668, 9},      // a point
      {200, 100, 1001, 1000, 5},
  };
  for (const TCaseType& c : cases) EXPECT_EQ(ViewAllLevel(c.W, c.H, c.ViewW, c.ViewH), c.Level) << c.W << "x" << c.H;
}

TEST(Geometry, ZoomInCorrectionShowsNoEmptyPaperOrKeepsTheDrawing) {
  struct TCaseType {
    int32_t DLow, DHigh, VLow, VHigh, Correction;
  } cases[] = {
      // The drawing wider than the view: no empty paper beyond it.
      {0, 400, -20, 180, 20},
      {0, 400, 250, 450, -50},
      {0, 400, 100, 300, 0},
      // The drawing fits: all of it stays in view.
      {0, 100, 20, 220, -20},
      {0, 100, -150, 50, 50},
      {0, 100, -10, 190, 0},
  };
  for (const TCaseType& c : cases)
    EXPECT_EQ(ZoomInCorrection(c.DLow, c.DHigh, c.VLow, c.VHigh), c.Correction)
        << "[" << c.DLow << "," << c.DHigh << "] in [" << c.VLow << "," << c.VHigh << "]";
}

TEST(Geometry, PrintoutsKeepHalfAMillimetrePerUnitAndStayOnThePage) {
  struct TCaseType {
    int32_t Dpi, OffsetX, OffsetY, PrintableW, PrintableH;
    TGridRect Extent;
    int32_t Scale;
    TPixelPoint Origin;
  } cases[] = {
      // Unit 0 twelve units (6 mm) inside the paper edge.
      {600, 0, 0, 4960, 7016, {0, 0, 200, 300}, 12, {-144, -144}},
      {300, 0, 0, 2480, 3508, {0, 0, 200, 300}, 6, {-72, -72}},
      {300, 50, 20, 2380, 3468, {0, 0, 200, 300}, 6, {-22, -52}},
      // A printer margin wider than the page margin: the drawing moves in.
      {300, 100, 100, 2280, 3308, {0, 0, 200, 300}, 6, {0, 0}},
      {300, 100, 100, 2280, 3308, {10, 4, 200, 300}, 6, {28, 24}},
      // A drawing that would cross the right and bottom edge moves back.
      {300, 0, 0, 900, 700, {20, 20, 150, 120}, 6, {1, 21}},
      // A drawing larger than the printable area is scaled down to fit.
      {600, 0, 0, 4960, 7016, {0, 0, 396, 570}, 12, {-144, -144}},
      {600, 0, 0, 3000, 3000, {0, 0, 396, 570}, 5, {-60, -60}},
  };
  for (const TCaseType& c : cases) {
    const TPrintPlacement p = PlacePrintout(c.Dpi, c.OffsetX, c.OffsetY, c.PrintableW, c.PrintableH, c.Extent);
    EXPECT_EQ(p.Scale, c.Scale) << c.Dpi << " dpi, " << c.PrintableW << "x" << c.PrintableH;
    EXPECT_EQ(p.Origin, c.Origin) << c.Dpi << " dpi, " << c.PrintableW << "x" << c.PrintableH;
    // Whatever the case, the extent lies inside the printable area.
    EXPECT_GE(c.Extent.Left * p.Scale - p.Origin.X, 0);
    EXPECT_GE(c.Extent.Top * p.Scale - p.Origin.Y, 0);
    EXPECT_LT(c.Extent.Right * p.Scale - p.Origin.X, c.PrintableW);
    EXPECT_LT(c.Extent.Bottom * p.Scale - p.Origin.Y, c.PrintableH);
  }
}

}  // namespace
