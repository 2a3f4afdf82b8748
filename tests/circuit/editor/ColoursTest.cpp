// The colour table: its defaults, the monochrome table, and the working
// copy whose feedback entries show their own colour when painted in XOR
// over the page.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>

#include "circuit/settings/Colours.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using namespace zelk;
using namespace zelk::ui;

TEST(Colours, DefaultTable) {
  const TColours c = DefaultCircuitColours();
  // Colours are held as 0xBBGGRR with red in the lowest byte, so entry 17, 0x0000FF, is pure red.
  // A top byte of 0xFF, as in entries 51, 61 and 64, marks a system colour, which ResolveColour
  // turns into a plain one.
  const std::pair<int, TColor> entries[] = {
      {0, 0xFFFFFF},  {1, 0x808000},  {2, 0x800000},    {3, 0},           {6, 0xE8FFFF},  {8, 0x00A000},
      {10, 0xA0A070}, {11, 0x40402D}, {17, 0x0000FF},   {19, 0x000080},   {27, 0x90D0E8}, {33, 0x60C0FF},
      {39, 0x202020}, {41, 0x2040FF}, {50, 0x000080},   {51, 0xFF00000F}, {52, 0xE8FFFF}, {61, 0xFF000005},
      {62, 0xFFFF00}, {63, 0x00FFFF}, {64, 0xFF00000D}, {67, 0x008080},   {83, 0xFF9933}, {86, 0xFF000005},
      {87, 0x800000}, {88, 0},        {89, 0xFF00FF},   {90, 0xFF0000},   {91, 0x008000}, {92, 0},
  };
  for (const auto& [index, colour] : entries) EXPECT_EQ(c[index], colour) << "entry " << index;
  // The drawing engine's own default set agrees on every entry it reads.
  const TDrawingColors engine = DefaultDrawingColors();
  for (int i = 0; i <= 45; ++i) {
    // Entries 1 to 4 and 17 are left out of the comparison, so the two tables may differ there
    // without failing the test.
    if (i == 0 || (i >= 5 && i != 17)) {
      EXPECT_EQ(c[i], engine[i]) << "entry " << i;
    }
  }
}

TEST(Colours, MonochromeTable) {
  const TColours m = MonochromeColours();
  const std::set<int> white = {0, 6, 12, 14, 26, 27, 28, 31, 33, 34, 35, 40};
  // Each entry is either white or black: an index missing from the set, such as 17, must be 0.
  for (int i = 0; i < kCircuitColourCount; ++i) EXPECT_EQ(m[i], white.count(i) ? 0xFFFFFFu : 0u) << "entry " << i;
}

TEST(Colours, WorkingCopyFeedbackShowsItsColourInXorOverThePage) {
  zelktest::App();
  for (TColor page : {TColor{0xFFFFFF}, TColor{0xE0F0D0}}) {
    TColours source = DefaultCircuitColours();
    source[0] = page;
    TColours working;
    // XOR undoes itself, so a feedback entry has to hold its source colour XORed with the page.
    // With page 0xE0F0D0 and entry 17 at 0x0000FF the working value is 0xE0F02F, and painting that
    // over the page gives 0x0000FF back.
    PrepareWorkingColours(source, working);
    for (int i = 0; i < kCircuitColourCount; ++i) {
      const bool feedback = i == 17 || (i >= 42 && i <= 50);
      if (!feedback) {
        EXPECT_EQ(working[i], source[i]) << "entry " << i;
        continue;
      }
      // One pixel of page, the working colour painted over it in XOR.
      QImage pixel(1, 1, QImage::Format_RGB32);
      pixel.fill(ToQtColour(page));
      QPainter p(&pixel);
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(0, 0, 1, 1, ToQtColour(working[i]));
      p.end();
      EXPECT_EQ(pixel.pixelColor(0, 0), ToQtColour(source[i])) << "entry " << i;
    }
  }
}

TEST(Colours, SystemColoursResolveToPlainColours) {
  zelktest::App();
  for (TColor c : {TColor{0xFF00000F}, TColor{0xFF000005}, TColor{0xFF00000D}}) {
    EXPECT_TRUE(IsSystemColour(c));
    // No exact colour is expected here, just a top byte cleared of the 0xFF marker.
    EXPECT_EQ(ResolveColour(c) & 0xFF000000u, 0u);
  }
  EXPECT_EQ(ResolveColour(0x123456), 0x123456u);
  EXPECT_EQ(ToQtColour(0x0000FF), QColor(255, 0, 0));
}

}  // namespace
