/*
 * Checks the chart's geometry and name helpers against coordinates and strings worked out by hand.
 * The tests share no state and need no chart model: they fill single objects, points or
 * rectangles, call one helper and compare. Several cases sit right on a limit, such as a point on
 * a rectangle's edge or a full name field, to pin down which side it belongs to.
 */
#include <gtest/gtest.h>

#include "fsm/ChartObjects.h"

using namespace gant;

TEST(ChartGeometry, DecisionAndBoxConnectionPoints) {
  struct TCaseType {
    uint8_t kind;
    TPoint exit0, exit1;
  };
  // Square at (100, 60): top (120, 60), bottom (120, 100), right (140, 80), left (100, 80).
  const TCaseType cases[] = {
      {DiamondD01, {120, 100}, {140, 80}}, {DiamondD10, {140, 80}, {120, 100}}, {DiamondS01, {120, 100}, {100, 80}},
      {DiamondS10, {100, 80}, {120, 100}}, {DiamondC01, {100, 80}, {140, 80}},  {DiamondC10, {140, 80}, {100, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind));
    TObjRecord d;
    d.Kind = c.kind;
    // X1 is the x of the top corner and X2 that of the right one, so the left corner is mirrored:
    // 120 - (140 - 120) = 100.
    d.X1 = 120;
    d.Y1 = 60;
    d.X2 = 140;
    d.Y2 = 100;
    ComputeConnectionPoints(d);
    EXPECT_EQ(d.Entry, (TPoint{120, 60})) << int(c.kind);
    EXPECT_EQ(d.Exit0, c.exit0) << int(c.kind);
    EXPECT_EQ(d.Exit1, c.exit1) << int(c.kind);
  }
  TObjRecord box;
  box.Kind = BoxKind;
  box.X1 = 100;
  box.Y1 = 60;
  box.X2 = 140;
  box.Y2 = 80;
  ComputeConnectionPoints(box);
  EXPECT_EQ(box.Entry, (TPoint{120, 60}));
  EXPECT_EQ(box.Exit0, (TPoint{120, 80}));
}

TEST(ChartGeometry, PointAndRectangleHelpers) {
  TPoint a{10, 5}, b{3, 9};
  // Orders x and y separately: here x is swapped and y stays.
  NormalizePoints(a, b);
  EXPECT_EQ(a, (TPoint{3, 5}));
  EXPECT_EQ(b, (TPoint{10, 9}));

  const TRect r{0, 0, 40, 20};
  // The right and bottom edges belong to the rectangle: 40 is inside, 41 is not.
  EXPECT_TRUE(PointInRect({40, 20}, r));
  EXPECT_FALSE(PointInRect({41, 20}, r));
  EXPECT_TRUE(PointOnRectCorner({40, 0}, r));
  EXPECT_FALSE(PointOnRectCorner({20, 0}, r));
  EXPECT_TRUE(RectInRect({1, 1, 40, 20}, r));
  EXPECT_FALSE(RectInRect({-1, 1, 40, 20}, r));
  EXPECT_EQ(Midpoint({-3, 3}, {0, 0}), (TPoint{-1, 1}));  // truncates towards zero
  EXPECT_EQ(InflateRectBy(r, 5), (TRect{-5, -5, 45, 25}));
  EXPECT_EQ(OffsetRectBy(r, {2, 3}), (TRect{2, 3, 42, 23}));
  EXPECT_EQ(RectTopLeftMinus(r, {2, 3}), (TPoint{-2, -3}));
  EXPECT_EQ(ClampPointToRect({-7, 99}, r), (TPoint{0, 20}));
  // The rectangle is moved, not clipped: x shifts by 10 and the width stays 40.
  EXPECT_EQ(KeepRectInside({-10, 5, 30, 25}, {0, 0, 100, 100}), (TRect{0, 5, 40, 25}));
  EXPECT_EQ(KeepRectInside({80, 90, 120, 110}, {0, 0, 100, 100}), (TRect{60, 80, 100, 100}));
}

// The result is 2 at the end where the line starts, 3 where it leads to and 0 elsewhere. The
// rectangle holds no direction, so (10, 50) is the start for LineRight but the target for
// LineLeft. A point exactly 3 away, as (10, 47), still hits.
TEST(ChartGeometry, HitLineEndFollowsTheDirection) {
  const TRect line{10, 50, 90, 50};
  struct TCaseType {
    TPoint p;
    uint8_t direction;
    int expected;
  };
  const TCaseType cases[] = {
      {{10, 50}, LineLeft, 3},  {{10, 50}, LineRight, 2}, {{90, 50}, LineLeft, 2}, {{91, 52}, LineRight, 3},
      {{50, 50}, LineRight, 0}, {{10, 47}, LineUp, 3},    {{90, 50}, LineDown, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(HitLineEnd(c.p, line, c.direction, 3), c.expected) << c.p.X << "," << c.p.Y;
}

// The result is the character to insert, in the wanted case, or 0 when the key is refused.
TEST(ChartGeometry, FilterNameKey) {
  EXPECT_EQ(FilterNameKey(0, 3, '_', TNameCase::Upper), 0);
  EXPECT_EQ(FilterNameKey(0, 3, ' ', TNameCase::Lower), 0);
  EXPECT_EQ(FilterNameKey(0, 3, 'a', TNameCase::Upper), 'A');
  EXPECT_EQ(FilterNameKey(0, 3, 'Q', TNameCase::Lower), 'q');
  EXPECT_EQ(FilterNameKey(0, 3, '7', TNameCase::Lower), '7');
  EXPECT_EQ(FilterNameKey(3, 3, 'a', TNameCase::Upper), 0);  // field full
  EXPECT_EQ(FilterNameKey(3, 3, 8, TNameCase::Upper), 8);    // backspace always passes
}

// Names are UTF-8, so an accented letter is a two-byte sequence that must be lowered as a whole.
TEST(ChartGeometry, LowerNameCoversWindows1252Letters) {
  EXPECT_EQ(LowerName("AbC9"), "abc9");
  EXPECT_EQ(LowerName("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
  EXPECT_EQ(LowerName("\xC5\xA0"), "\xC5\xA1");                    // Š
  EXPECT_TRUE(SameTextIgnoreCase("Idle", "iDLE"));
}
