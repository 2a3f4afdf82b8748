// Metrics, outlines, conversions and hit tests of the drawing engine, without
// a painter.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "tests/circuit/drawing/DrawingTestKit.h"
#include "tests/common/TestPaths.h"
#include "circuit/drawing/DrawingGeometry.h"

namespace drawtest {
namespace {

// Each row pins every derived size for one pitch, so a changed rounding rule shows up as a named
// field at a named pitch.
TEST(DrawingMetrics, DerivedValuesPerPitch) {
  struct TRowType {
    int32_t pitch, half, bus, busNode, threeQuarter, wire, thin, thick, bubble;
  };
  // In these rows the half pitch rounds up and the bus pen is twice that plus one: pitch 9 gives
  // 5, then 2 * 5 + 1 = 11. The wire, thin and thick pens are 0 in the rows below pitch 10. Pitch
  // 1 is a special case, where three quarters of the pitch comes out as 2.
  const TRowType rows[] = {
      {1, 1, 3, 0, 2, 0, 0, 0, 2},       {5, 3, 7, 4, 3, 0, 0, 0, 3},   {8, 4, 9, 6, 6, 0, 0, 0, 6},
      {9, 5, 11, 7, 6, 0, 0, 0, 6},      {10, 5, 11, 7, 7, 3, 1, 5, 6}, {16, 8, 17, 12, 12, 3, 1, 5, 11},
      {20, 10, 21, 15, 15, 3, 3, 7, 14},
  };
  for (const TRowType& r : rows) {
    SCOPED_TRACE(r.pitch);
    const TDrawingMetrics m = ComputeMetrics(r.pitch);
    EXPECT_EQ(m.HalfPitch, r.half);
    EXPECT_EQ(m.BusPenWidth, r.bus);
    // The node radius shares the half column with OpenMarkHalfSize and HighSymbolRadius, so these
    // three must stay equal to HalfPitch.
    EXPECT_EQ(m.WireNodeRadius, r.half);
    EXPECT_EQ(m.BusNodeRadius, r.busNode);
    EXPECT_EQ(m.ThreeQuarterPitch, r.threeQuarter);
    EXPECT_EQ(m.WirePenWidth, r.wire);
    EXPECT_EQ(m.ThinPenWidth, r.thin);
    EXPECT_EQ(m.GatePenWidth, r.thick);
    EXPECT_EQ(m.BoxPenWidth, r.thick);
    EXPECT_EQ(m.PinPenWidth, r.thick);
    EXPECT_EQ(m.BubbleRadius, r.bubble);
    EXPECT_EQ(m.OpenMarkHalfSize, r.half);
    EXPECT_EQ(m.HighSymbolRadius, r.half);
  }
}

TEST(DrawingMetrics, RoundingIsHalfToEven) {
  // Exact ties go to the even neighbour on both sides of zero: 1.5 and 2.5 both give 2, where
  // rounding half away from zero would turn 2.5 into 3. The values 2.4999 and 2.5001 show that
  // only exact ties get this treatment.
  const std::pair<long double, int32_t> cases[] = {{0.5L, 0},   {1.5L, 2},    {2.5L, 2},    {-0.5L, 0},
                                                   {-1.5L, -2}, {2.4999L, 2}, {2.5001L, 3}, {-2.6L, -3}};
  for (auto [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << static_cast<double>(value);
}

// An AND outline with n steps per quarter circle has 2n + 3 points, and an OR outline with m nose
// steps and v rear steps has 2m + 2v + 2. Pitch 1 has n = m = v = 2, giving 7 and 10; pitch 5 has
// n = m = 5 and v = 8, giving 13 and 28.
TEST(GateOutlines, PointCountsAndShape) {
  TGateOutlineSet set;
  BuildGateOutlineSet(1, set);
  EXPECT_EQ(set.Family(TGateFamily::And)[0].size(), 7u);
  EXPECT_EQ(set.Family(TGateFamily::Or)[0].size(), 10u);
  // The same set is filled again on purpose: a rebuild has to replace the earlier points, or the
  // counts below would include those of pitch 1.
  BuildGateOutlineSet(5, set);
  EXPECT_EQ(set.Family(TGateFamily::And)[0].size(), 13u);
  EXPECT_EQ(set.Family(TGateFamily::Or)[0].size(), 28u);
  EXPECT_EQ(set.Family(TGateFamily::XorBand)[0].size(), 2u * (2 * 8 + 1));
  // The two triples mirror each other about y = -4 * pitch = -20: -52 pairs with 12, -62 with 22
  // and -40 with 0. The inner ends, -40 and 0, are the ends of the gate's back edge.
  const TGatePointArray expectedExt = {{5, -52}, {5, -62}, {5, -40}, {5, 12}, {5, 22}, {5, 0}};
  EXPECT_EQ(set.Family(TGateFamily::Extensions)[0], expectedExt);

  for (int32_t p = 1; p <= 40; ++p) {
    SCOPED_TRACE(p);
    BuildGateOutlineSet(p, set);
    const TGatePointArray& o = set.Family(TGateFamily::Or)[0];
    // The number of nose steps follows the pitch but is at least 2 and at most 8. Index m is the
    // nose tip, where the upper and lower curves meet, and 2m + 1 is the first point of the rear
    // curve.
    const int m = p <= 1 ? 2 : p == 2 ? 3 : p <= 8 ? p : 8;
    // The tip comes from rounded trigonometry, so it may be one pixel away from (11p, -4p), while
    // the corners below must match exactly.
    EXPECT_LE(std::abs(o[static_cast<size_t>(m)].X - 11 * p), 1);
    EXPECT_LE(std::abs(o[static_cast<size_t>(m)].Y + 4 * p), 1);
    EXPECT_EQ(o[static_cast<size_t>(2 * m + 1)], (TPixelPoint{p, -8 * p}));
    EXPECT_EQ(o.back(), (TPixelPoint{p, 0}));
    const TGatePointArray& a = set.Family(TGateFamily::And)[0];
    // The AND arc uses the same rule with a cap of 16, and its tip sits at n + 2 because the two
    // left corners and the start of the arc come first.
    const int n = p <= 1 ? 2 : p == 2 ? 3 : p <= 16 ? p : 16;
    EXPECT_EQ(a[static_cast<size_t>(n + 2)], (TPixelPoint{11 * p, -4 * p}));
    // Every other orientation is the first one turned counter-clockwise.
    for (TGateFamily f :
         {TGateFamily::And, TGateFamily::Or, TGateFamily::XorBody, TGateFamily::XorBand, TGateFamily::OrStubs})
      for (int r = 1; r < 4; ++r)
        for (size_t i = 0; i < set.Family(f)[0].size(); ++i) {
          const TPixelPoint q = set.Family(f)[0][i];
          const TGridPoint t = TurnOffset(q.X, q.Y, r);
          // The turned outlines must equal the turned integer points exactly, so they cannot be
          // rounded separately for each orientation. ASSERT ends the test at the first mismatch
          // instead of reporting every later point.
          ASSERT_EQ(set.Family(f)[r][i], (TPixelPoint{t.X, t.Y})) << GateFamilySlot(f) << " " << r << " " << i;
        }
  }
}

// The outlines against python3's own arithmetic (its round() is half to even).
TEST(GateOutlines, AgreeWithAnIndependentComputation) {
  // A machine without python3 skips this check rather than failing it.
  if (!testing_support::HaveProgram("python3")) GTEST_SKIP() << "python3 not found";
  // The script prints one line per pitch: the pitch, then the AND, OR and stub points separated by
  // bars. The factor 1.010363 stretches the OR arcs sideways so that 8p * 1.010363 * sin(60
  // degrees) is 7p, which puts the tip at 4p + 7p = 11p. The offset b places the ends of the rear
  // arc, of radius 6p, at x = p. At pitch 5, b is about -17.36, so the middle of the rear curve is
  // at round(30 - 17.36) = 13.
  const std::string script = R"PY(
import math
for p in range(1, 41):
    out = []
    n = 2 if p <= 1 else 3 if p == 2 else p if p <= 16 else 16
    a = [None] * (2 * n + 3)
    a[0] = (p, -8 * p); a[1] = (p, 0); a[2] = (7 * p, 0)
    for k in range(1, n):
        t = k * math.pi / (2 * n)
        dx = round(4 * p * math.sin(t)); dy = round(4 * p * math.cos(t))
        a[2 + k] = (7 * p + dx, dy - 4 * p); a[2 * n + 2 - k] = (7 * p + dx, -dy - 4 * p)
    a[n + 2] = (11 * p, -4 * p); a[2 * n + 2] = (7 * p, -8 * p)
    m = 2 if p <= 1 else 3 if p == 2 else p if p <= 8 else 8
    v = min(2 * p, 8)
    b = p - 6 * p * math.cos(math.asin(2 / 3))
    o = [None] * (2 * m + 2 * v + 2)
    o[0] = (4 * p, 0)
    for k in range(1, m + 1):
        t = k * math.pi / (3 * m)
        dx = round(8 * p * 1.010363 * math.sin(t)); dy = round(8 * p * math.cos(t))
        o[k] = (4 * p + dx, dy - 8 * p)
        if k < m: o[2 * m - k] = (4 * p + dx, -dy)
    o[2 * m] = (4 * p, -8 * p)
    for j in range(0, v + 1):
        f = (4 * p * j) // v
        x = round(6 * p * math.cos(math.asin(f / (6 * p))) + b)
        o[2 * m + v + 1 + j] = (x, -4 * p + f)
        if j > 0: o[2 * m + v + 1 - j] = (x, -4 * p - f)
    x1 = round(6 * p + b); x2 = round(6 * p * math.cos(math.asin(1 / 3)) + b)
    s = [(p, -4 * p), (x1, -4 * p), (p, -6 * p), (x2, -6 * p), (p, -2 * p), (x2, -2 * p)]
    print(p, ' '.join('%d,%d' % q for q in a), '|', ' '.join('%d,%d' % q for q in o), '|',
          ' '.join('%d,%d' % q for q in s))
)PY";
  testing_support::TTempDir dir;
  const auto path = dir.path() / "outlines.py";
  {
    FILE* f = std::fopen(path.string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(script.c_str(), f);
    // Closing the file flushes the buffered text, which must reach the disk before python3 reads
    // it.
    std::fclose(f);
  }
  // The status starts as a failure, so it cannot pass for success unless the call sets it to 0.
  int status = -1;
  const std::string output = testing_support::RunCommand("python3 " + path.string(), &status);
  ASSERT_EQ(status, 0);
  std::istringstream lines(output);
  std::string line;
  int checked = 0;
  // Writes points as "x,y" separated by single spaces, the same form the script prints, so that
  // whole lines can be compared as text.
  auto format = [](const TGatePointArray& points) {
    std::string s;
    for (const TPixelPoint& q : points) s += (s.empty() ? "" : " ") + std::to_string(q.X) + "," + std::to_string(q.Y);
    return s;
  };
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int p;
    fields >> p;
    std::string rest;
    // Reading the pitch stops right after its digits, so the rest keeps its leading space. That is
    // why the text built below starts with a space too.
    std::getline(fields, rest);
    TGateOutlineSet set;
    BuildGateOutlineSet(p, set);
    const std::string mine = " " + format(set.Family(TGateFamily::And)[0]) + " | " +
                             format(set.Family(TGateFamily::Or)[0]) + " | " +
                             format(set.Family(TGateFamily::OrStubs)[0]);
    EXPECT_EQ(mine, rest) << "pitch " << p;
    ++checked;
  }
  // Without this count, empty or shortened output would pass, because the loop would simply
  // compare fewer lines.
  EXPECT_EQ(checked, 40);
}

// The slots are checked by plain index, so the layout of the table is part of what is fixed here.
// The pitch of 5, for example, sits in slot 2 for orientation 0 and moves to slot 3 for
// orientation 1.
TEST(DrawingTransforms, TableEntries) {
  const TOrientationTransform t0 = BuildOrientationTransform(0, 5, 3, 0);
  EXPECT_EQ(t0[0], 1);
  EXPECT_EQ(t0[2], 5);
  EXPECT_EQ(t0[4], 4);
  EXPECT_EQ(t0[10], 4);
  EXPECT_EQ(t0[12], 7);
  EXPECT_EQ(t0[20], 22);
  EXPECT_EQ(t0[26], 3);
  const TOrientationTransform t1 = BuildOrientationTransform(1, 5, 3, 3);
  EXPECT_EQ(t1[2], 0);
  EXPECT_EQ(t1[3], 5);
  EXPECT_EQ(t1[27], 9);
  const TOrientationTransform t2 = BuildOrientationTransform(2, 5, 3, 0);
  // Truncation keeps opposite orientations symmetric, 22 against -22; rounding down would give -23
  // here.
  EXPECT_EQ(t2[20], -22);  // truncated toward zero
  // One row per orientation, holding the 0 or 1 expected in slots 6 to 9.
  const int32_t corrections[4][4] = {{1, 0, 1, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 1, 0, 1}};
  for (int r = 0; r < 4; ++r) {
    const TOrientationTransform t = BuildOrientationTransform(r, 7, 5, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t[static_cast<size_t>(6 + k)], corrections[r][k]);
  }
}

TEST(DrawingConversions, GridPixelAndRectangles) {
  // The origin is in pixels and is subtracted after scaling: 3 * 5 - 10 = 5 and 4 * 5 - 0 = 20.
  EXPECT_EQ(GridToScreen({3, 4}, 5, {10, 0}), (TPixelPoint{5, 20}));
  // Half-grid edges that fall between pixels round half to even: 1 * 5 / 2 = 2.5 becomes 2, and 3
  // * 5 / 2 = 7.5 becomes 8.
  EXPECT_EQ(HalfGridRectToScreen({1, 1, 3, 3}, 5, {0, 0}), (TPixelRect{2, 2, 8, 8}));
  EXPECT_EQ(GridRectToScreen({1, 2, 3, 4}, 5, {1, 1}), (TPixelRect{4, 9, 14, 19}));
  EXPECT_EQ(ScaleRect({1, -2, 3, 4}, 3), (TGridRect{3, -6, 9, 12}));
  // The board is in half-grid units, so its bottom left corner (26, -34) is (13, -17) at pitch 1.
  // For each orientation the result is the corner that ends up at the bottom left after the turn.
  // Orientation 1 takes the top left corner (13, -55) and turns it to (-55, -13).
  const TGridRect board{26, -110, 102, -34};
  EXPECT_EQ(BoxCorner(board, 1, 0), (TPixelPoint{13, -17}));
  EXPECT_EQ(BoxCorner(board, 1, 1), (TPixelPoint{-55, -13}));
  EXPECT_EQ(BoxCorner(board, 1, 2), (TPixelPoint{-51, 55}));
  EXPECT_EQ(BoxCorner(board, 1, 3), (TPixelPoint{17, 51}));
  // An orientation outside 0 to 3 yields the zero point.
  EXPECT_EQ(BoxCorner(board, 1, 9), (TPixelPoint{0, 0}));
  // The corners are scaled, turned and then sorted into proper edges: y runs from 100 - 11 * 4 =
  // 56 to 100 - 4 = 96, although the second corner passed in is the upper one.
  EXPECT_EQ(RotatedBoxEdges({100, 100}, 4, 0, {1, -1}, {11, -11}, 0), (TPixelRect{104, 56, 144, 96}));
  EXPECT_EQ(RotatedBoxEdges({100, 100}, 4, 1, {1, -1}, {11, -11}, 0), (TPixelRect{56, 56, 96, 96}));
  // An inset shrinks the turned box on every side, in every orientation.
  for (int r = 0; r < 4; ++r) {
    const TPixelRect outer = RotatedBoxEdges({100, 100}, 4, r, {1, -1}, {11, -11}, 0);
    // The inset is in pixels and is not scaled by the pitch: 3 moves each edge by 3, not by 12.
    const TPixelRect inner = RotatedBoxEdges({100, 100}, 4, r, {1, -1}, {11, -11}, 3);
    EXPECT_EQ(inner, (TPixelRect{outer.Left + 3, outer.Top + 3, outer.Right - 3, outer.Bottom - 3})) << r;
  }
}

TEST(DrawingConversions, PinTextSides) {
  using enum TPinTextSide;
  // Rows are orientations and columns are pairs of styles, so styles 2 and 3 both use column 1.
  const TPinTextSide table[4][4] = {{Right, Left, Below, Above},
                                    {Above, Below, Right, Left},
                                    {Left, Right, Above, Below},
                                    {Below, Above, Left, Right}};
  for (int o = 0; o < 4; ++o)
    for (int style = 0; style < 8; ++style) EXPECT_EQ(PinTextSide(o, style), table[o][style / 2]);
  // A style above 7 or an orientation above 3 falls back to Right.
  EXPECT_EQ(PinTextSide(0, 8), Right);
  EXPECT_EQ(PinTextSide(4, 2), Right);
}

// A gate kind's size step within its family names its inputs: the kinds of
// every gate family, new and legacy, have that many input pins.
TEST(DrawingConversions, GateInputsFollowTheCatalogue) {
  using enum TGateInputs;
  // The steps are not simply the input count less two: step 5 jumps from six inputs to eight.
  const std::pair<int, TGateInputs> steps[] = {{0, Two}, {1, Three}, {2, Four}, {3, Five}, {4, Six}, {5, Eight}};
  // First kinds of AND, NAND, OR, NOR and XOR, then of their legacy forms.
  const int families[] = {2, 8, 14, 20, 26, 124, 130, 136, 142, 148};
  for (const auto& [step, inputs] : steps) {
    SCOPED_TRACE(step);
    EXPECT_EQ(GateInputsFromStep(step), inputs);
    EXPECT_EQ(GateInputsStep(inputs), step);
    for (int first : families) {
      const std::span<const TCompPinRecord> pins = CatalogPinRecords(first + step);
      const auto count = std::count_if(pins.begin(), pins.end(),
                                       [](const TCompPinRecord& r) { return r.Direction == TPinDirection::Input; });
      EXPECT_EQ(count, GateInputCount(inputs)) << "kind " << first + step;
    }
  }
}

TEST(DrawingConversions, FontHeightTables) {
  // The starting value of -1 is not a valid result, so a call that leaves the nudge unset is
  // noticed. The variable is shared by all rows, so every call must write it, even when the result
  // is 0.
  int32_t nudge = -1;
  const std::tuple<int, int, int> bus[] = {{2, 5, 0},  {3, 7, 0},  {4, 9, 0},  {5, 12, 1},  {6, 15, 0},
                                           {7, 17, 0}, {8, 19, 0}, {9, 20, 1}, {10, 22, 1}, {16, 36, 1}};
  for (auto [pitch, height, n] : bus) {
    EXPECT_EQ(BusLabelFontHeightAt(pitch, nudge), height) << pitch;
    EXPECT_EQ(nudge, n) << pitch;
  }
  // Some pitches appear twice with different steps, because the caption height depends on both:
  // pitch 5 gives 13 at step 0 and 11 at step -2.
  const std::tuple<int, int, int> caption[] = {{2, -1, 5},  {3, -1, 8}, {3, 2, 12},  {4, 0, 12},  {5, 0, 13},
                                               {5, -2, 11}, {9, 1, 18}, {10, 0, 25}, {20, -1, 45}};
  for (auto [pitch, step, height] : caption) EXPECT_EQ(CaptionFontHeightAt(pitch, step), height) << pitch;
}

// The first index names the highest bit and the second the lowest. Bits 7 to 4 read 0, 0, 1, 1,
// which makes 3. A reversed range gives 0, although bit 0 is set.
TEST(DrawingConversions, NibblesAndSegments) {
  const uint8_t bits[8] = {1, 0, 0, 0, 1, 1, 0, 0};
  EXPECT_EQ(NibbleFromBits(3, 0, bits), 1);
  EXPECT_EQ(NibbleFromBits(7, 4, bits), 3);
  EXPECT_EQ(NibbleFromBits(0, 3, bits), 0);
  const uint8_t undefined[4] = {1, 2, 0, 0};
  // A single bit that is neither 0 nor 1 makes the whole nibble -1, and the segment table below
  // accepts that value as its undefined digit.
  EXPECT_EQ(NibbleFromBits(3, 0, undefined), -1);
  EXPECT_EQ(SevenSegmentPattern(-1), 0x3E);  // b c d e f
  EXPECT_EQ(SevenSegmentPattern(8), 0x7F);
  // A value past 15 shows the same pattern as -1.
  EXPECT_EQ(SevenSegmentPattern(16), 0x3E);
}

// Each test gets its own fixture object and so an empty database; objects added by one test do not
// reach another.
class HitTestFixture : public ::testing::Test {
 protected:
  TCircuitDatabase db;
};

TEST_F(HitTestFixture, DipSwitchBits) {
  TDigitComp* dip = AddObject(db, kindDip4, {10, 20});
  const int32_t p = 5;
  // dy measured upwards from P1: switch 1 spans 35..44, switch 4 spans 5..14.
  auto at = [&](int32_t dy) { return DipSwitchBitAt(*dip, 10 * p + 3, 20 * p - dy, p); };
  EXPECT_EQ(at(35), 1);
  EXPECT_EQ(at(44), 1);
  // Each switch covers 2 * p = 10 pixels, numbered from the top down, and the pixel just past
  // either end belongs to none.
  EXPECT_EQ(at(45), -1);
  EXPECT_EQ(at(5), 4);
  EXPECT_EQ(at(14), 4);
  EXPECT_EQ(at(0), -1);
  TDigitComp* gate = AddObject(db, kindAnd2, {0, 0});
  // A component that is not a DIP switch yields -1 instead of a bit number.
  EXPECT_EQ(DipSwitchBitAt(*gate, 0, 0, p), -1);
  // Each switch is hit inside its own cell as drawn, in every orientation.
  for (uint8_t o = 0; o < 4; ++o) {
    TDigitComp* d8 = AddObject(db, kindDip8, {40, 40}, o);
    for (int i = 1; i <= 8; ++i) {
      // c is the distance from P1 along the body to a point inside switch i. At p = 5, top is 90 +
      // 1 - 1 = 90, so switch 1 is probed at 80 and switch 8 at 10.
      const int32_t top = 2 * p * 9 + p / 4 - 1, c = top - 2 * p * i;
      int32_t x = 40 * p, y = 40 * p;
      // The body runs up, left, down and right from P1 for orientations 0 to 3, so the same
      // distance is applied along a different axis or sign.
      if (o == 0) y -= c;
      if (o == 2) y += c;
      if (o == 1) x -= c;
      if (o == 3) x += c;
      EXPECT_EQ(DipSwitchBitAt(*d8, x, y, p), i) << int(o) << " " << i;
    }
  }
}

TEST_F(HitTestFixture, BoardRegions) {
  TDigitComp* board = AddObject(db, kindVEX8, {0, 0});
  // Points in half-grid units from the body corner (13, -17) of orientation 0.
  auto region = [&](int32_t h, int32_t v) { return VEX8RegionAt(*board, {13 + h / 2, -17 + v / 2}); };
  EXPECT_EQ(region(42, -52), TVEX8Region::Button);  // the button's corner, edges included
  EXPECT_EQ(region(54, -40), TVEX8Region::Button);
  EXPECT_EQ(region(10, -40), TVEX8Region::Processor);
  EXPECT_EQ(region(10, -20), TVEX8Region::Rom);
  EXPECT_EQ(region(50, -20), TVEX8Region::Ram);
  EXPECT_EQ(region(10, -60), TVEX8Region::Instruction);
  EXPECT_EQ(region(10, -4), TVEX8Region::Firmware);
  EXPECT_EQ(region(-200, -200), TVEX8Region::None);
  // A point on a port's pin row inside its box: the box of port IA lies 6 to
  // 10 units right of its pins.
  const TCompPinRecord& first = (*board->PinTable)[8];
  ASSERT_TRUE(first.HasPosition());
  EXPECT_EQ(VEX8RegionAt(*board, {first.X + 7, first.Y}), TVEX8Region::Ports);
  // Turned boards: the port test follows the turn.
  for (uint8_t o = 0; o < 4; ++o) {
    TDigitComp* b = AddObject(db, kindVEX8, {200, 200}, o);
    const std::span<const TCompPinRecord> pins(*b->PinTable);
    for (int port = 0; port < 8; ++port) {
      const TCompPinRecord& a = pins[static_cast<size_t>(9 * port + 8)];
      // The pair of styles tells which way the board's body lies from the pin: right, left, down
      // or up. That unit step is turned along with the board.
      const TGridPoint in = TurnOffset(a.Style / 2 == 0   ? 1
                                       : a.Style / 2 == 1 ? -1
                                                          : 0,
                                       a.Style / 2 == 2   ? 1
                                       : a.Style / 2 == 3 ? -1
                                                          : 0,
                                       o);
      // Pin records hold unturned offsets, so each must be turned before P1 is added.
      const TGridPoint t = TurnOffset(a.X, a.Y, o);
      // Nine units inward lies within the 6 to 10 unit span of the port's box, while the two units
      // used further down stop short of it.
      const TGridPoint inside{b->P1.X + t.X + 9 * in.X, b->P1.Y + t.Y + 9 * in.Y};
      EXPECT_EQ(VEX8RegionAt(*b, inside), TVEX8Region::Ports) << int(o) << " port " << port;
      const TGridPoint outside{b->P1.X + t.X + 2 * in.X, b->P1.Y + t.Y + 2 * in.Y};
      EXPECT_NE(VEX8RegionAt(*b, outside), TVEX8Region::Ports) << int(o) << " port " << port;
    }
  }
}

}  // namespace
}  // namespace drawtest
