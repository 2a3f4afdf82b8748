// Seven-segment digits of the hexadecimal displays and the micro-computer
// board symbol.

#include <algorithm>

#include "circuit/drawing/DrawingEngine.h"

namespace zelk {

namespace {

// Draws the hexadecimal displays and the micro-computer board as pixel lines through the shared
// canvas. The display methods find an anchor on the turned symbol, draw box and dot, then pass
// each hex value and a base point to the seven-segment routine, which works from a table of
// segments. The board methods place panels and buttons from constant rectangles, but derive each
// port's box, strobe link and arrow from pin records. Box and arrow helpers draw with the pen as
// it stands, so callers set colour and width first.
struct TDigitSegment {
  TPixelPoint S, E;  // from its first corner to its second (already inset)
  TGridPoint U;      // unit from S to E
  TGridPoint N;      // unit toward the inside of the digit
  // True where the end lies at an outer corner of the digit. There the outer side is lengthened
  // into a bevelled point; ends at the middle bar are mitred on both sides.
  bool StartTip, EndTip;
};

TPixelPoint Add(TPixelPoint p, TGridPoint d, int32_t k) { return {p.X + k * d.X, p.Y + k * d.Y}; }
TPixelPoint Add2(TPixelPoint p, TGridPoint a, int32_t ka, TGridPoint b, int32_t kb) {
  return {p.X + ka * a.X + kb * b.X, p.Y + ka * a.Y + kb * b.Y};
}

}  // namespace

// Draws one digit upright whatever the object's orientation, because the segment directions are
// fixed screen directions. Base lies below and to the left of the digit, which grows right and
// upwards from it.
void TDrawingEngine::DrawSevenSegmentDigit(int32_t value, TPixelPoint base) {
  const int32_t p = Pitch;
  const bool small = p < 10, tiny = p < 4;
  const int32_t n = p - 1;
  int32_t t, m, w;
  if (small) {
    t = (p - 2) / 2;
    m = t / 2;
    w = 1;
  } else {
    // m is computed first so that t is exactly 2 * m. The outline's bevel then meets the outer
    // edge where the lit strokes' cut returns to zero.
    m = (p - 2) / 4;
    t = 2 * m;
    w = ThinPenWidth;
  }
  // Multiplying before dividing keeps the sixteenths of a pitch. At pitch 16, x1 and x2 are 26 and
  // 74 right of the base, and y1, y2 and y3 are 10, 50 and 90 above it.
  const int32_t x1 = base.X + 26 * p / 16, x2 = x1 + 48 * p / 16;
  const int32_t y1 = base.Y - 10 * p / 16, y2 = y1 - 40 * p / 16, y3 = y2 - 40 * p / 16;
  const TGridPoint right{1, 0}, down{0, 1}, left{-1, 0}, up{0, -1};
  // The order must match the pattern bits: entry i is lit by bit i. The inset w keeps neighbouring
  // segments from sharing an end point.
  const TDigitSegment segments[7] = {
      {{x1 + w, y3}, {x2 - w, y3}, right, down, true, true},    // a
      {{x2, y3 + w}, {x2, y2 - w}, down, left, true, false},    // b
      {{x2, y2 + w}, {x2, y1 - w}, down, left, false, true},    // c
      {{x1 + w, y1}, {x2 - w, y1}, right, up, true, true},      // d
      {{x1, y2 + w}, {x1, y1 - w}, down, right, false, true},   // e
      {{x1, y3 + w}, {x1, y2 - w}, down, right, true, false},   // f
      {{x1 + w, y2}, {x2 - w, y2}, right, down, false, false},  // g
  };
  const uint8_t pattern = SevenSegmentPattern(value);
  // Strokes on each side of the centre line. Pitch 10 gives 4, so 1 + 2 * 4 = 9 strokes, equal to
  // n; an odd pitch such as 11 also gives 4 and stays one below its n of 10.
  const int32_t reach = (p - 2) / 2;
  for (int i = 0; i < 7; ++i) {
    const TDigitSegment& g = segments[i];
    if (pattern & (1 << i)) {
      // A lit segment is filled with parallel strokes laid outwards from its centre line,
      // alternating between inner and outer side.
      SetPenWidth(0);
      SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::SegmentOn]));
      int drawn = 0;
      for (int32_t k = 0; k <= reach && drawn < n; ++k) {
        for (int sign : {1, -1}) {
          // Offset zero has no second side; without this the centre line would be drawn and
          // counted twice.
          if (k == 0 && sign < 0) continue;
          if (drawn >= n) break;
          const int32_t off = sign * k;
          int32_t startCut, endCut;  // how much shorter at each end (negative: longer)
          // At a tip the stroke grows until k reaches m, then shrinks again. With m = 3 the cuts
          // for k = 0 to 7 are 0, -1, -2, -3, -2, -1, 0, 1.
          auto outerEnd = [&](bool tip) { return tip ? (k <= m ? -k : k - 2 * m) : k; };
          // Strokes on the inner side lose k pixels at each end, which gives 45 degree mitres. The
          // middle bar is cut this way on both sides.
          if (sign > 0 || i == 6) {
            startCut = endCut = k;
          } else {
            startCut = outerEnd(g.StartTip);
            endCut = outerEnd(g.EndTip);
          }
          const TPixelPoint a = Add2(g.S, g.N, off, g.U, startCut);
          const TPixelPoint z = Add2(g.E, g.N, off, g.U, -endCut);
          canvas_.Line(a.X, a.Y, z.X, z.Y);
          ++drawn;
        }
      }
    } else {
      // Below pitch 4 unlit segments are left out, so only the lit ones form the digit.
      if (tiny) continue;
      SetPenWidth(ThinPenWidth);
      SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::SegmentOff]));
      // From pitch 4 to 9 an unlit segment is a single line instead of an outline.
      if (small) {
        const TPixelPoint a = Add(g.S, g.U, 1);
        canvas_.Line(a.X, a.Y, g.E.X, g.E.Y);
        continue;
      }
      // The outline follows the same contour as the lit strokes: the inner side first from S to E,
      // then back along the outer side. Changing the cuts above means changing these points too.
      std::vector<TPixelPoint> pts;
      pts.push_back(g.S);
      pts.push_back(Add2(g.S, g.U, t, g.N, t));
      pts.push_back(Add2(g.E, g.U, -t, g.N, t));
      pts.push_back(g.E);
      if (g.EndTip) {
        // This is the bevel's farthest point, matching the lit stroke at k = m, which is m pixels
        // longer.
        pts.push_back(Add2(g.E, g.U, m, g.N, -m));
        pts.push_back(Add(g.E, g.N, -t));
      } else {
        pts.push_back(Add2(g.E, g.U, -t, g.N, -t));
      }
      if (g.StartTip) {
        pts.push_back(Add(g.S, g.N, -t));
        pts.push_back(Add2(g.S, g.U, -m, g.N, -m));
      } else {
        pts.push_back(Add2(g.S, g.U, t, g.N, -t));
      }
      // Repeating the first point closes the outline.
      pts.push_back(g.S);
      canvas_.Polyline(pts);
    }
  }
}

void TDrawingEngine::DrawHexDisplay(int32_t value) {
  const TPixelPoint anchor = BoxCornerAt({4, -18, 16, -4});
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  DrawBox({1, 0}, {9, -10}, kBlockBox);
  // The radius is half a pitch rounded up, so pitch 7 gives 4 and pitch 1 still gives 1.
  DrawDot(5, -32, (Pitch + 1) / 2);
  DrawSevenSegmentDigit(value, anchor);
}

// Bits must point to at least eight values, since the span below takes that length unchecked.
// Entries 7 to 4 form the high digit and 3 to 0 the low one.
void TDrawingEngine::DrawTwoDigitHexDisplay(const uint8_t* bits) {
  const TPixelPoint a = RectCornerAt({4, -34, 16, -2}, Pitch, Orientation);
  const int32_t p = Pitch;
  TPixelPoint high, low;
  // The two digits stand eight grid units apart along the box's long axis, the high one nearer the
  // object's point. Their places turn with the symbol while each digit stays upright, so the
  // offset changes axis and order with the orientation.
  switch (Orientation) {
    case 1:
      high = {a.X + 9 * p, a.Y};
      low = {a.X + p, a.Y};
      break;
    case 2:
      high = {a.X, a.Y - 9 * p};
      low = {a.X, a.Y - p};
      break;
    case 3:
      high = {a.X + p, a.Y};
      low = {a.X + 9 * p, a.Y};
      break;
    default:
      high = {a.X, a.Y - p};
      low = {a.X, a.Y - 9 * p};
      break;
  }
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  DrawBox({1, 0}, {9, -18}, kBlockBox);
  DrawDot(5, -64, (p + 1) / 2);
  const std::span<const uint8_t> span(bits, 8);
  DrawSevenSegmentDigit(NibbleFromBits(7, 4, span), high);
  DrawSevenSegmentDigit(NibbleFromBits(3, 0, span), low);
}

void TDrawingEngine::DrawLegacyHexDisplay(int32_t value) {
  const TPixelPoint anchor = BoxCornerAt({2, -14, 14, -2});
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  DrawBox({0, 0}, {8, -8}, {.Double = true});
  DrawDot(0, -32, (Pitch + 1) / 2);
  DrawSevenSegmentDigit(value, anchor);
  // The star sits in the middle of the 8 by 8 box and appears only while the grid is shown.
  if (GridVisible) DrawStarMark(4, -4, 2);
}

// --- Micro-computer board ------------------------------------------------------

namespace {

// Board and panel rectangles are in half-grid units. The panels and buttons are measured from the
// anchor corner of this body, with negative y going up from it.
constexpr TGridRect kBoardBody{26, -110, 102, -34};
constexpr TGridRect kPanels[5] = {
    {3, -54, 36, -33}, {40, -54, 73, -33}, {3, -29, 36, -8}, {40, -29, 73, -8}, {3, -64, 73, -57}};
constexpr TGridRect kButton1{42, -52, 54, -40};
constexpr TGridRect kButton2{56, -46, 71, -40};

// Gives the unturned direction from a pin into the body. Styles come in pairs, so the lowest bit
// has no effect: 4 and 5 both give (0, 1).
TGridPoint StyleDirection(int style) {
  switch ((style & 7) / 2) {
    case 0:
      return {1, 0};
    case 1:
      return {-1, 0};
    case 2:
      return {0, 1};
    default:
      return {0, -1};
  }
}

}  // namespace

void TDrawingEngine::DrawShadowBox(const TPixelRect& box, TDropShadow shadow) {
  const int32_t left = box.Left, top = box.Top, right = box.Right, bottom = box.Bottom;
  canvas_.Polyline({{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}});
  if (shadow == TDropShadow::On) {
    // A pen width of zero still needs a shift of one pixel, or the shadow would fall on the frame
    // itself.
    const int32_t e = WirePenWidth == 0 ? 1 : WirePenWidth;
    canvas_.Polyline({{right + e, top + e}, {right + e, bottom + e}, {left + e - 1, bottom + e}});
  }
}

void TDrawingEngine::DrawVEX8Board(const TDigitComp& obj) {
  SetPenWidth(WirePenWidth);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::BoardPanel]));
  if (obj.PinTable) {
    const std::span<const TCompPinRecord> pins(*obj.PinTable);
    // Each port takes nine consecutive records, the strobe followed by its eight pins: port 0 uses
    // 7 and 8 to 15, port 7 uses 70 and 71 to 78. The last pin is passed before the first.
    for (int i = 0; i < 8; ++i) DrawVEX8Port(pins, 9 * i + 7, 9 * i + 15, 9 * i + 8);
  }
  DrawVEX8BoardPanels(BoxCornerAt(kBoardBody));
}

void TDrawingEngine::DrawVEX8BoardPanels(TPixelPoint anchor) {
  const int32_t p = Pitch;
  for (int i = 0; i < 5; ++i) {
    const TGridRect& r = kPanels[i];
    // The fifth panel lies flat.
    const TDropShadow shadow = i < 4 && CompleteDrawing ? TDropShadow::On : TDropShadow::Off;
    // Only the anchor follows the orientation; the panel offsets are added unturned, so the layout
    // inside the body stays the same on the screen.
    DrawShadowBox(
        {anchor.X + r.Left * p / 2, anchor.Y + r.Top * p / 2, anchor.X + r.Right * p / 2, anchor.Y + r.Bottom * p / 2},
        shadow);
  }
}

// Draws one port's box, strobe link and arrow from the turned positions of its pins. It draws
// nothing when an index is outside the table or one of the three pins has no position.
void TDrawingEngine::DrawVEX8Port(std::span<const TCompPinRecord> pins, int strobe, int last, int first) {
  const size_t top = static_cast<size_t>(std::max({strobe, last, first}));
  if (strobe < 0 || first < 0 || last < 0 || top >= pins.size()) return;
  const TCompPinRecord& ps = pins[static_cast<size_t>(strobe)];
  const TCompPinRecord& pf = pins[static_cast<size_t>(first)];
  const TCompPinRecord& pl = pins[static_cast<size_t>(last)];
  if (!ps.HasPosition() || !pf.HasPosition() || !pl.HasPosition()) return;
  const int32_t p = Pitch;
  const TPixelPoint a = Symbol(pf.X, pf.Y), z = Symbol(pl.X, pl.Y), s = Symbol(ps.X, ps.Y);
  const TGridPoint sd = StyleDirection(pf.Style);
  const TGridPoint in = TurnOffset(sd.X, sd.Y, Orientation);
  // Judged after turning, so a port that is a column on the unturned board counts as a row after a
  // quarter turn.
  const bool vertical = a.X == z.X;
  // Distances from the pin points to the near and far edge. Either way the box is 4.5 pitches
  // deep: at pitch 8, 48 to 84 pixels for a column and 56 to 92 for a row.
  const int32_t dIn = vertical ? 6 * p : 7 * p, dOut = vertical ? 21 * p / 2 : 23 * p / 2;
  int32_t left, topEdge, right, bottom;
  // Across coordinates of the box edges facing the pins (near) and away (far).
  int32_t nearEdge, farEdge;
  if (vertical) {
    nearEdge = a.X + in.X * dIn;
    farEdge = a.X + in.X * dOut;
    // The inward direction may be negative, so near and far must be sorted into left and right.
    left = std::min(nearEdge, farEdge);
    right = std::max(nearEdge, farEdge);
    topEdge = std::min(a.Y, z.Y) - p;
    bottom = std::max(a.Y, z.Y) + p;
  } else {
    nearEdge = a.Y + in.Y * dIn;
    farEdge = a.Y + in.Y * dOut;
    topEdge = std::min(nearEdge, farEdge);
    bottom = std::max(nearEdge, farEdge);
    left = std::min(a.X, z.X) - p;
    right = std::max(a.X, z.X) + p;
  }
  DrawShadowBox({left, topEdge, right, bottom}, CompleteDrawing ? TDropShadow::On : TDropShadow::Off);

  // Strobe link: from the edge facing the strobe pin, half a pitch in from the
  // inner corner, to the strobe's row, then along it to the pins' edge.
  if (vertical) {
    const int32_t edge = s.Y > (topEdge + bottom) / 2 ? bottom : topEdge;
    const int32_t x = farEdge - in.X * (p / 2);
    canvas_.Polyline({{x, edge}, {x, s.Y}, {nearEdge, s.Y}});
  } else {
    const int32_t edge = s.X > (left + right) / 2 ? right : left;
    const int32_t y = farEdge - in.Y * (p / 2);
    canvas_.Polyline({{edge, y}, {s.X, y}, {s.X, nearEdge}});
  }

  // Direction arrow beyond the inner edge.
  const int32_t w3 = 3 * (WirePenWidth == 0 ? 1 : WirePenWidth);
  TPixelPoint r = vertical ? TPixelPoint{farEdge + in.X * w3, (topEdge + bottom) / 2}
                           : TPixelPoint{(left + right) / 2, farEdge + in.Y * w3};
  const int group = (pf.Style & 7) / 2;  // 0 left, 1 right, 2 top, 3 bottom of the unturned board
  const bool input = group == 0 || group == 2;
  TGridPoint pointing = in;
  if (!input) {
    // This is the arrow's length in DrawPortArrow. Starting that far in and pointing back makes an
    // outward arrow cover the same strip as an inward one.
    const int32_t l = 3 * p - 4;
    r = {r.X + l * in.X, r.Y + l * in.Y};
    pointing = {-in.X, -in.Y};
  }
  const int o = Orientation;
  switch (group) {
    case 0:
      if (o == 1) r.Y += 1;
      if (o == 2) r.X += 1;
      break;
    case 2:
      if (o == 2) r.Y += 1;
      if (o == 3) r.X += 1;
      break;
    case 1:
      if (o == 0) r.X += 1;
      if (o == 3) r.Y += 1;
      break;
    default:
      if (o == 0) r.Y += 1;
      if (o == 2) r.X += 1;
      break;
  }
  DrawPortArrow(r, pointing);
}

// Reference is the middle of the arrow's tail and u a unit vector towards its tip. At pitch 8 the
// shaft is 7 long and 12 wide, the head 26 wide, and the tip lies 20 from the tail.
void TDrawingEngine::DrawPortArrow(TPixelPoint reference, TGridPoint u) {
  const int32_t p = Pitch;
  const TGridPoint v{-u.Y, u.X};
  auto at = [&](int32_t a, int32_t b) { return Add2(reference, u, a, v, b); };
  canvas_.Polyline({at(0, 0), at(0, -(p - 2)), at(p - 1, -(p - 2)), at(p - 1, -(2 * p - 3)), at(3 * p - 4, 0),
                    at(p - 1, 2 * p - 3), at(p - 1, p - 2), at(0, p - 2), at(0, 0)});
}

// The value only affects the pulse icon, whose point is the lower left corner of the first button;
// both frames look the same for every value.
void TDrawingEngine::DrawVEX8BoardButtons(uint8_t value) {
  const TPixelPoint anchor = BoxCornerAt(kBoardBody);
  const int32_t p = Pitch;
  DrawPulseIcon(value, {anchor.X + 42 * p / 2, anchor.Y - 40 * p / 2});
  auto frame = [&](const TGridRect& r) {
    DrawShadowBox(
        {anchor.X + r.Left * p / 2, anchor.Y + r.Top * p / 2, anchor.X + r.Right * p / 2, anchor.Y + r.Bottom * p / 2},
        TDropShadow::Off);
  };
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::BoardButton]));
  frame(kButton1);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::BoardPanel]));
  frame(kButton2);
}

// Writes the port's caption once, midway between its first and last pin, with text, size and style
// taken from the first pin. The midpoint is in whole grid units, so coordinates 3 and 10 give 6.
void TDrawingEngine::DrawVEX8PortLabel(std::span<const TCompPinRecord> pins, int last, int first) {
  if (first < 0 || last < 0 || static_cast<size_t>(std::max(first, last)) >= pins.size()) return;
  const TCompPinRecord& a = pins[static_cast<size_t>(first)];
  const TCompPinRecord& z = pins[static_cast<size_t>(last)];
  if (!a.HasPosition() || !z.HasPosition()) return;
  DrawPinName(std::string(a.PortCaption), {{(a.X + z.X) / 2, (a.Y + z.Y) / 2}, {0, 0}, a.Style, 9},
              {.SizeCode = a.NameSize, .CaptionMode = true});
}

}  // namespace zelk
