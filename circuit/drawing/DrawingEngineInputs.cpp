// Switches, push-buttons, DIP switches, bit displays, test points, LED arrays
// and the small pictures they share (dots, state glyphs, bit glyphs).

#include <algorithm>

#include "circuit/drawing/DrawingEngine.h"

namespace zelk {

namespace {

// The offsets a and b count sixteenths of the pitch p, so one set of numbers draws a shape at
// every pitch. Multiplying before dividing keeps the fraction, and the division truncates towards
// zero: at p = 10 an offset of 40 gives 25 pixels, while -1 gives 0.
TPixelPoint Sixteenths(TPixelPoint base, int32_t a, int32_t b, int32_t p) {
  return {base.X + a * p / 16, base.Y + b * p / 16};
}

}  // namespace

// The disc takes its fill from the current pen colour, so the caller must have the wanted pen
// colour set. On return the pen width is 0, the brush is solid and its colour is the background,
// so a caller that goes on drawing lines has to set its pen width again.
void TDrawingEngine::DrawDot(int32_t x4, int32_t y4, int32_t radius) {
  canvas_.SetBrushColor(canvas_.PenColor());
  canvas_.SetBrushSolid(true);
  SetPenWidth(0);
  const TPixelPoint c = QuarterPoint(x4, y4);
  // The box is 2 * radius + 1 wide: a radius of 3 spans c.X - 3 to c.X + 4.
  canvas_.Ellipse(c.X - radius, c.Y - radius, c.X + radius + 1, c.Y + radius + 1);
  canvas_.SetBrushColor(Palette[TDrawingColorIndex::Background]);
}

// Builds thick strokes from neighbouring lines one pixel apart, so the callers set pen width 0
// first; a wider pen would swell the shape. The anchor is a reference point below the glyph: a 0
// or 1 lies between 4/16 and 20/16 of r above it, give or take the stroke. Values above 3 draw
// nothing.
void TDrawingEngine::DrawStateGlyph(uint8_t value, int32_t size, int32_t dx, int32_t dy, TPixelPoint anchor) {
  const int32_t p = Pitch;
  // Adding 8 before dividing by 16 rounds a positive offset to the nearest pixel instead of down:
  // dx = 3 at pitch 8 gives 32 / 16 = 2, where plain truncation would give 1.
  const int32_t x0 = anchor.X + (dx * p + 8) / 16, y0 = anchor.Y + (dy * p + 8) / 16;
  // With size 40 and pitch 8 these are r = 32, the scale of the outline, k = 5 for the strokes of
  // 0 and 1, and m = 3 for the thinner strokes of the other two glyphs.
  const int32_t r = size * p / 10, k = 5 * p / 8, m = (p - 1) / 2;
  switch (value) {
    case 0: {
      const int32_t x1 = x0 + 8 * r / 16, x2 = x0 + r, y1 = y0 - 20 * r / 16, y2 = y0 - 4 * r / 16;
      // Each pass draws a closed ring one pixel further out. The straight sides move outwards by i
      // while their ends stay put, so the corners become slanted cuts; at pitch 8 this makes six
      // rings, i = 0 to 5.
      for (int32_t i = 0; i <= k; ++i)
        canvas_.Polyline({{x1, y1 - i},
                          {x2, y1 - i},
                          {x2 + i, y1},
                          {x2 + i, y2},
                          {x2, y2 + i},
                          {x1, y2 + i},
                          {x1 - i, y2},
                          {x1 - i, y1},
                          {x1, y1 - i}});
      break;
    }
    case 1: {
      const int32_t x = x0 + 12 * r / 16, y1 = y0 - 20 * r / 16, y2 = y0 - 4 * r / 16;
      for (int32_t i = 0; i <= k; ++i) {
        // The stem grows to the right over its full height.
        canvas_.Line(x + i, y1 - k, x + i, y2 + k);
        // The flag grows to the left, and its upper end drops one pixel per column while its lower
        // end stays level, which gives the slanted top. At the last column, i = k, it runs just
        // from y1 to y1 + 1.
        canvas_.Line(x - i - 1, y1 - k + i, x - i - 1, y1 + 1);
      }
      break;
    }
    case 2:
      // Two dashes, the second 10/16 of r to the right of the first. At r = 32 they run from x0 +
      // 8 to x0 + 21 and from x0 + 28 to x0 + 41, and m + 1 rows give them their height.
      for (int32_t i = 0; i <= m; ++i) {
        const int32_t y = y0 - 13 * r / 16 + i;
        canvas_.Line(x0 + 4 * r / 16, y, x0 + 10 * r / 16 + 1, y);
        canvas_.Line(x0 + 4 * r / 16 + 10 * r / 16, y, x0 + 10 * r / 16 + 1 + 10 * r / 16, y);
      }
      break;
    case 3: {
      const int32_t xl = x0 + 8 * r / 16, xr = x0 + r, yt = y0 - r, yb = y0 - 8 * r / 16;
      // The top bar thickens upwards, the bottom bar downwards and the diagonal sideways, so the
      // space between the bars keeps its height as m grows with the pitch.
      for (int32_t i = 0; i <= m; ++i) {
        canvas_.Line(xl - m + 1, yt - i, xr + m + 2, yt - i);
        canvas_.Line(xr + i + 1, yt, xl + i - m, yb);
        canvas_.Line(xl - m + 1, yb + i, xr + m + 2, yb + i);
      }
      break;
    }
    default:
      break;
  }
}

// The small counterpart of DrawStateGlyph: single strokes in the pen width and colour the caller
// has set, with offsets and shape both in sixteenths of the pitch. It knows 0, 1 and 2; any other
// value leaves the place blank.
void TDrawingEngine::DrawBitGlyph(uint8_t value, TPixelPoint anchor, int32_t dx, int32_t dy) {
  const int32_t p = Pitch;
  const int32_t x0 = anchor.X + dx * p / 16, y0 = anchor.Y + dy * p / 16;
  // q is about a quarter of the pitch and sizes the cut corners, the flag, the foot and the
  // dashes. u shifts some ends by a pixel above pitch 9: pitch 8 gives q = 2, u = 0 and pitch 10
  // gives q = 2, u = 1.
  const int32_t q = (p + 1) / 4, u = p > 9 ? 1 : 0;
  switch (value) {
    case 1: {
      const int32_t sx = x0 + 12 * p / 16, bottom = y0 - 4 * p / 16, top = y0 - 20 * p / 16;
      canvas_.Polyline({{sx, bottom}, {sx, top}, {sx - q - 1 + u, top + q - u + 1}});
      canvas_.Line(sx - q, bottom, sx + q + 1, bottom);
      break;
    }
    case 0: {
      const int32_t xl = x0 + 4 * p / 16, xr = x0 + 20 * p / 16, yt = y0 - 20 * p / 16, yb = y0 - 4 * p / 16;
      canvas_.Polyline({{xl + q, yt},
                        {xr - q + u, yt},
                        {xr, yt + q},
                        {xr, yb - q + u},
                        {xr - q, yb},
                        {xl + q - u, yb},
                        {xl, yb - q},
                        {xl, yt + q - u},
                        {xl + q, yt}});
      break;
    }
    case 2: {
      const int32_t y = y0 - 12 * p / 16, x = x0 + 12 * p / 16;
      // The dashes start q away from the centre x on both sides, which leaves the gap in the
      // middle. At pitch 8 they run from x - 2 to x - 5 and from x + 2 to x + 5.
      canvas_.Line(x - q, y, x - 2 * q - 1, y);
      canvas_.Line(x + q, y, x + 2 * q + 1, y);
      break;
    }
    default:
      break;
  }
}

void TDrawingEngine::DrawStateBox(TGridPoint c1, TGridPoint c2, uint8_t value) {
  const int32_t p = Pitch;
  // The shadow offset is three quarters of the pen width but at least 1, so the shadow does not
  // vanish under the outline with a thin pen: a width of 4 gives 3, and a width of 1 would give 0
  // without the lower bound.
  const int32_t t = BoxPenWidth == 0 ? 1 : std::max(1, 3 * BoxPenWidth / 4);
  const int32_t g = p < 3 ? t : 2 * t;
  TPixelRect e = RotatedBoxEdges(c1, c2, 0);
  // The box is narrowed along one axis, which depends on the rotation: top and bottom for
  // orientations 0 and 2, left and right for the others. The far edge gives up twice as much,
  // except below pitch 3.
  if (Orientation == 0 || Orientation == 2) {
    e.Top += t;
    e.Bottom -= g;
  } else {
    e.Left += t;
    e.Right -= g;
  }
  SetPenWidth(BoxPenWidth);
  if (p > 2) {
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Shadow]));
    canvas_.Polyline({{e.Right + t, e.Top + 2 * t}, {e.Right + t, e.Bottom + t}, {e.Left + t, e.Bottom + t}});
  }
  // KeepColor is a member and outlasts this call, so it is raised for the colour lookups that
  // belong to the value and must be lowered again before returning.
  KeepColor = true;
  if (CompleteDrawing) {
    const TColor previous = canvas_.BrushColor();
    const TDrawingColorIndex fill = value == 0   ? TDrawingColorIndex::LedOffFill
                                    : value == 1 ? TDrawingColorIndex::LedOnFill
                                                 : TDrawingColorIndex::SymbolFill;
    canvas_.SetBrushColor(EffectiveColor(Palette[fill]));
    canvas_.FillRect(e.Left, e.Top, e.Right, e.Bottom);
    // A value above 1 gets a smaller rectangle inside the plain fill, provided the pitch leaves
    // room for it. At pitch 8, u is 4, so it is inset by 4 at the left and top and by 3 at the
    // right and bottom.
    if (value > 1 && p > 2) {
      const int32_t u = 3 * p / 8 + 1;
      canvas_.SetBrushColor(EffectiveColor(Palette[TDrawingColorIndex::Undefined]));
      canvas_.FillRect(e.Left + u, e.Top + u, e.Right - (u - 1), e.Bottom - (u - 1));
    }
    canvas_.SetBrushColor(previous);
  }
  const TDrawingColorIndex outline = value == 0   ? TDrawingColorIndex::LedOffOutline
                                     : value == 1 ? TDrawingColorIndex::LedOnOutline
                                                  : TDrawingColorIndex::Symbol;
  // The outline colours for 0 and 1 are looked up with KeepColor raised, but the Symbol colour
  // used for other values is looked up with it lowered, as for ordinary symbol lines.
  KeepColor = value <= 1;
  SetPenColor(EffectiveColor(Palette[outline]));
  KeepColor = false;
  canvas_.Polyline({{e.Left, e.Bottom}, {e.Left, e.Top}, {e.Right, e.Top}, {e.Right, e.Bottom}, {e.Left, e.Bottom}});
}

// --- Switch and push-button ---------------------------------------------------------

void TDrawingEngine::DrawInputSwitch(uint8_t value) {
  // The glyph is drawn twice from this anchor, the shadow first so that the coloured glyph covers
  // it. The shadow's offset (47, -17) lies 3/16 of a pitch right of and below the glyph's (44,
  // -20). Pen width 0 is set before both because DrawStateGlyph builds its own stroke thickness.
  const TPixelPoint anchor = BoxCornerAt({2, -16, 18, 0});
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  SetPenWidth(WirePenWidth);
  DrawBox({1, 0}, {9, -8}, kPanelBox);
  DrawSwitchLever(value, anchor, WirePenWidth, 16, -8);
  SetPenWidth(0);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::SwitchGlyphShadow]));
  DrawStateGlyph(value, 40, 47, -17, anchor);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::SwitchGlyph]));
  DrawStateGlyph(value, 40, 44, -20, anchor);
}

void TDrawingEngine::DrawSwitchLever(uint8_t value, TPixelPoint anchor, int32_t w, int32_t dx, int32_t dy) {
  // A value that is neither 0 nor 1 has no lever position, so the panel stays without a lever and
  // the state glyph alone shows the value.
  if (value > 1) return;
  const int32_t p = Pitch;
  const TPixelPoint b = Sixteenths(anchor, dx, dy, p);
  const int32_t s = std::max(1, 3 * w / 4);
  auto pt = [&](int32_t x, int32_t y) { return Sixteenths(b, x, y, p); };
  auto plus = [](TPixelPoint q, int32_t x, int32_t y) { return TPixelPoint{q.X + x, q.Y + y}; };
  SetPenWidth(w);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Shadow]));
  canvas_.Polyline({plus(pt(40, -112), s, 2 * s), plus(pt(40, -4), s, s), plus(pt(-1, -4), 2 * s - 1, s)});
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  // The slot outline is an open line from g1 round to g2. The gap on its left side is where the
  // pointer comes out, so it must follow tipY: -50 to -30 around -34 for value 1, and -96 to -80
  // for the tip at -80 otherwise.
  const int32_t g1 = value == 1 ? -50 : -96, g2 = value == 1 ? -30 : -80;
  canvas_.Polyline({pt(-1, g1), pt(-1, -112), pt(40, -112), pt(40, -4), pt(-1, -4), pt(-1, g2)});

  // The slider, its filled half and the pointer that sticks out of the slot.
  const bool up = value == 1;
  const int32_t tipY = up ? -34 : -80;
  if (CompleteDrawing) {
    KeepColor = true;
    const TColor previous = canvas_.BrushColor();
    canvas_.SetBrushColor(
        EffectiveColor(Palette[up ? TDrawingColorIndex::SwitchFaceUp : TDrawingColorIndex::SwitchFaceDown]));
    // The coloured face covers the half of the slider that the pointer does not use: the upper
    // half, -104 to -56, for value 1, and the lower half, -56 to -12, for value 0.
    const TPixelPoint f1 = pt(8, up ? -104 : -56), f2 = pt(32, up ? -56 : -12);
    canvas_.FillRect(f1.X, f1.Y, f2.X, f2.Y);
    canvas_.SetBrushColor(previous);
    KeepColor = false;
  }
  if (up)
    canvas_.Polyline({pt(8, -56), pt(-6, -34), pt(8, -12), pt(32, -12), pt(32, -104), pt(8, -104), pt(8, -56),
                      pt(32, -56), pt(18, -34), pt(32, -12)});
  else
    canvas_.Polyline({pt(8, -56), pt(-6, -80), pt(8, -104), pt(32, -104), pt(32, -12), pt(8, -12), pt(8, -56),
                      pt(32, -56), pt(18, -80), pt(32, -104)});
  // Below pitch 3 there is no room for hatching, so a single line at tip height stands for the
  // pointer. The return also skips the mark on the face.
  if (p < 3) {
    const TPixelPoint a = pt(-6, tipY), z = pt(18, tipY);
    canvas_.Line(a.X, a.Y, z.X, z.Y);
    return;
  }
  // Hatch of the pointer; one-pixel pens hatch every second pixel.
  const int32_t d = (32 - 8) * p / 16 - 1;
  // A width of 0 cannot serve as the step, since the loop would not advance, so it becomes 2. At
  // pitch 8, d is 11: a pen width of 0 hatches at 2, 4, 6, 8 and 10, and a width of 3 at 3, 6 and
  // 9.
  const int32_t stepWidth = w > 0 ? w : 2;
  const TPixelPoint base = pt(8, up ? -12 : -56), tip = pt(-6, tipY);
  for (int32_t f = stepWidth; f <= d; f += stepWidth) canvas_.Line(base.X + f, base.Y, tip.X + f, tip.Y);
  // A short upright mark in the middle of the coloured face, x = 20 being halfway between 8 and
  // 32.
  const TPixelPoint l1 = pt(20, up ? -94 : -46), l2 = pt(20, up ? -66 : -22);
  canvas_.Line(l1.X, l1.Y, l2.X, l2.Y);
}

void TDrawingEngine::DrawPushButton(uint8_t value, uint8_t restValue) {
  // Panel, glyph and offsets match DrawInputSwitch. What differs is the cap, which also needs the
  // rest value, because a button can rest at 1 as well as at 0.
  const TPixelPoint anchor = BoxCornerAt({2, -16, 18, 0});
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  SetPenWidth(WirePenWidth);
  DrawBox({1, 0}, {9, -8}, kPanelBox);
  DrawButtonCap(value, restValue, WirePenWidth, 16, -8, anchor);
  SetPenWidth(0);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::SwitchGlyphShadow]));
  DrawStateGlyph(value, 40, 47, -17, anchor);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::SwitchGlyph]));
  DrawStateGlyph(value, 40, 44, -20, anchor);
}

void TDrawingEngine::DrawButtonCap(uint8_t value, uint8_t restValue, int32_t w, int32_t dx, int32_t dy,
                                   TPixelPoint anchor) {
  const int32_t p = Pitch;
  const TPixelPoint b = Sixteenths(anchor, dx, dy, p);
  const int32_t s = std::max(1, 3 * w / 4);
  auto pt = [&](int32_t x, int32_t y) { return Sixteenths(b, x, y, p); };
  // The button counts as pressed when exactly one of the two values is 1. Rest 1 with value 0 is
  // pressed; rest 0 with value 2 is not, because 2 counts as not 1 here.
  const bool pressed = (value == 1) != (restValue == 1);
  SetPenWidth(w);
  const TColor shadow = EffectiveColor(Palette[TDrawingColorIndex::Shadow]);
  const TColor outline = EffectiveColor(Palette[TDrawingColorIndex::Symbol]);
  auto rectangle = [&](TPixelPoint lt, TPixelPoint rb, bool filled) {
    // The brush is set anew for each rectangle, so the body stays hollow and the face is filled
    // just in a complete drawing. The face colour has to be in the brush before the call.
    canvas_.SetBrushSolid(filled && CompleteDrawing);
    canvas_.Polygon({lt, {rb.X, lt.Y}, rb, {lt.X, rb.Y}});
  };
  // The face colour alone is looked up with KeepColor raised; the shadow and outline colours were
  // fetched before it.
  KeepColor = true;
  const TColor face =
      EffectiveColor(Palette[pressed ? TDrawingColorIndex::SwitchFaceDown : TDrawingColorIndex::SwitchFaceUp]);
  KeepColor = false;
  if (!pressed) {
    const TPixelPoint bl = pt(-6, -108), br = pt(38, -8);
    SetPenColor(shadow);
    canvas_.Polyline({{br.X + s, bl.Y + 2 * s}, {br.X + s, br.Y + s}, {bl.X + 2 * s - 1, br.Y + s}});
    SetPenColor(outline);
    rectangle(bl, br, false);
    const TPixelPoint cl = pt(4, -100), cr = pt(28, -16);
    SetPenColor(shadow);
    canvas_.Polyline({{cr.X + s, cl.Y + 2 * s}, {cr.X + s, cr.Y + s}, {cl.X + 2 * s - 1, cr.Y + s}});
    canvas_.SetBrushColor(face);
    SetPenColor(outline);
    rectangle(cl, cr, true);
  } else {
    // The pressed body sits 2/16 of a pitch further right and down than the released one, and its
    // shadow moves from the lower right to the upper left, which makes the cap look sunk into the
    // panel.
    const TPixelPoint bl = pt(-4, -106), br = pt(40, -6);
    SetPenColor(shadow);
    canvas_.Polyline({{bl.X - s, br.Y - s}, {bl.X - s, bl.Y - s}, {br.X - 1, bl.Y - s}});
    SetPenColor(outline);
    rectangle(bl, br, false);
    const TPixelPoint cl = pt(6, -94), cr = pt(30, -14);
    SetPenColor(shadow);
    canvas_.Polyline({{cr.X + s, cl.Y + s}, {cr.X + s, cr.Y + s}, {cl.X + 1, cr.Y + s}});
    canvas_.SetBrushColor(face);
    SetPenColor(outline);
    rectangle(cl, cr, true);
  }
  // Goes back to the hollow brush that DrawComponent sets before it draws a body.
  canvas_.SetBrushSolid(false);
}

// --- DIP switches -----------------------------------------------------------------

void TDrawingEngine::DrawDipSwitches(int count, int32_t bits) {
  const int32_t w = std::max(1, 3 * WirePenWidth / 4);
  SetPenWidth(WirePenWidth);
  // Any count other than 4 gets the geometry for eight switches.
  const TGridRect rect = count == 4 ? TGridRect{0, -18, 16, -2} : TGridRect{0, -34, 16, -2};
  const TPixelPoint anchor = RectCornerAt(rect, Pitch, Orientation);
  canvas_.SetBrushSolid(true);
  DrawBox({-1, 0}, {9, count == 4 ? -10 : -18}, kPanelBox);
  DrawDot(36, count == 4 ? -32 : -64, (Pitch + 1) / 2);
  // DrawDot has left the pen width at 0, so it is set again before the switches are drawn.
  SetPenWidth(WirePenWidth);
  if (Orientation == 0 || Orientation == 2)
    DrawDipSwitchColumn(count, bits, anchor, w);
  else
    DrawDipSwitchRow(count, bits, anchor, w);
}

// Stacks the switches upwards, 2 pitches apart, each with two halves side by side. The knob fills
// the right half of a set switch and the left half of a clear one; the other half shows the on or
// off colour. Fills come first, so that outlines and dividers stay visible on top.
void TDrawingEngine::DrawDipSwitchColumn(int count, int32_t bits, TPixelPoint anchor, int32_t w) {
  const int32_t p = Pitch;
  KeepColor = true;
  const TColor on = EffectiveColor(Palette[TDrawingColorIndex::DipOn]),
               off = EffectiveColor(Palette[TDrawingColorIndex::DipOff]);
  KeepColor = false;
  const TColor knob = EffectiveColor(Palette[TDrawingColorIndex::Symbol]),
               glyph = EffectiveColor(Palette[TDrawingColorIndex::BitGlyph]);
  int32_t xl = anchor.X + p / 4;
  // In orientation 2 the bit glyphs stand at the left, at offset 0, so the switches move 2 pitches
  // to the right to clear them.
  if (Orientation == 2) xl += 2 * p;
  const int32_t xm = xl + 10 * p / 4, xr = xm + p / 4 + 1, xe = xr + 10 * p / 4;
  // At pitch 8 the bottoms lie at anchor.Y - 3, - 19, - 35 and so on, and each switch is 12 pixels
  // high, which leaves a 4-pixel gap.
  auto bottomOf = [&](int i) { return anchor.Y - p / 4 - 2 * p * i - 1; };
  // Slots are counted from the bottom. With four switches in orientation 0 the bottom slot holds
  // bit 3 and the top slot bit 0; orientation 2 reverses this. The glyph loop must use the same
  // mapping.
  auto bitOf = [&](int i) { return Orientation == 0 ? count - 1 - i : i; };
  const int32_t f = 2 * p / 4;
  // The surrounding frame is left out below pitch 4, where f would be 1 or less.
  if (f > 1) {
    const int32_t left = xl - f, right = xe + f, bottom = bottomOf(0) + f, top = bottomOf(count - 1) - 6 * p / 4 - f;
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Shadow]));
    canvas_.Polyline({{right + w, top + 2 * w}, {right + w, bottom + w}, {left + 2 * w, bottom + w}});
    SetPenColor(knob);
    canvas_.Polyline({{left, bottom}, {left, top}, {right, top}, {right, bottom}, {left, bottom}});
  }
  if (CompleteDrawing) {
    for (int i = 0; i < count; ++i) {
      const int32_t bottom = bottomOf(i), top = bottom - 6 * p / 4;
      const bool set = (bits >> bitOf(i)) & 1;
      canvas_.SetBrushColor(knob);
      if (set)
        canvas_.FillRect(xr, top, xe + 1, bottom);
      else
        canvas_.FillRect(xl, top, xm + 1, bottom);
      canvas_.SetBrushColor(set ? on : off);
      if (set)
        canvas_.FillRect(xl, top, xm + 1, bottom);
      else
        canvas_.FillRect(xr, top, xe + 1, bottom);
    }
  }
  SetPenWidth(WirePenWidth);
  SetPenColor(knob);
  for (int i = 0; i < count; ++i) {
    const int32_t bottom = bottomOf(i), top = bottom - 6 * p / 4;
    canvas_.Polyline({{xl, top}, {xe, top}, {xe, bottom}, {xl, bottom}, {xl, top}});
    canvas_.Line(xm, top + 1, xm, bottom);
    canvas_.Line(xr, top + 1, xr, bottom);
  }
  SetPenColor(glyph);
  for (int i = 0; i < count; ++i)
    DrawBitGlyph(static_cast<uint8_t>((bits >> bitOf(i)) & 1), anchor, Orientation == 0 ? 104 : 0, -32 * i - 4);
}

// The sideways form of DrawDipSwitchColumn: switches run to the right, 2 pitches apart, with their
// halves one above the other. A set switch has its knob in the lower half and its colour in the
// upper one.
void TDrawingEngine::DrawDipSwitchRow(int count, int32_t bits, TPixelPoint anchor, int32_t w) {
  const int32_t p = Pitch;
  KeepColor = true;
  const TColor on = EffectiveColor(Palette[TDrawingColorIndex::DipOn]),
               off = EffectiveColor(Palette[TDrawingColorIndex::DipOff]);
  KeepColor = false;
  const TColor knob = EffectiveColor(Palette[TDrawingColorIndex::Symbol]),
               glyph = EffectiveColor(Palette[TDrawingColorIndex::BitGlyph]);
  // In orientation 3 the glyphs are written at the anchor's own height, so the switches move up 2
  // pitches to make room below.
  const int32_t shift = Orientation == 3 ? -2 * p : 0;
  const int32_t lowerTop = anchor.Y - 1 - 11 * p / 4 + shift, lowerBottom = anchor.Y - 1 + shift;
  const int32_t b = anchor.Y - 1 - 11 * p / 4 - p / 4 + shift;
  // At pitch 8 without shift, the upper half runs from anchor.Y - 47 to - 25 and the lower half
  // from - 23 to - 1, with the divider lines between them.
  const int32_t upperTop = b - 11 * p / 4, upperBottom = b;
  const int32_t outlineBottom = anchor.Y - 2 + shift;
  auto leftOf = [&](int i) { return anchor.X + p / 4 + 2 * p * i + 1; };
  // In orientation 1 the leftmost switch is bit 0; otherwise it is the highest bit, so four
  // switches read 3, 2, 1, 0 from the left.
  auto bitOf = [&](int i) { return Orientation == 1 ? i : count - 1 - i; };
  const int32_t f = 2 * p / 4;
  if (f > 1) {
    const int32_t left = leftOf(0) - f, right = leftOf(count - 1) + 6 * p / 4 + f;
    const int32_t top = upperTop - f, bottom = outlineBottom + f;
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Shadow]));
    canvas_.Polyline({{right + w, top + 2 * w}, {right + w, bottom + w}, {left + 2 * w, bottom + w}});
    SetPenColor(knob);
    canvas_.Polyline({{left, bottom}, {left, top}, {right, top}, {right, bottom}, {left, bottom}});
  }
  if (CompleteDrawing) {
    for (int i = 0; i < count; ++i) {
      const int32_t x0 = leftOf(i), x1 = x0 + 6 * p / 4;
      const bool set = (bits >> bitOf(i)) & 1;
      canvas_.SetBrushColor(knob);
      if (set)
        canvas_.FillRect(x0, lowerTop, x1, lowerBottom + 1);
      else
        canvas_.FillRect(x0, upperTop, x1, upperBottom + 1);
      canvas_.SetBrushColor(set ? on : off);
      if (set)
        canvas_.FillRect(x0, upperTop, x1, upperBottom + 1);
      else
        canvas_.FillRect(x0, lowerTop, x1, lowerBottom + 1);
    }
  }
  SetPenWidth(WirePenWidth);
  SetPenColor(knob);
  for (int i = 0; i < count; ++i) {
    const int32_t x0 = leftOf(i), x1 = x0 + 6 * p / 4;
    canvas_.Polyline({{x0, upperTop}, {x1, upperTop}, {x1, outlineBottom}, {x0, outlineBottom}, {x0, upperTop}});
    canvas_.Line(x0 + 1, upperBottom, x1, upperBottom);
    canvas_.Line(x0 + 1, lowerTop, x1, lowerTop);
  }
  SetPenColor(glyph);
  for (int i = 0; i < count; ++i)
    DrawBitGlyph(static_cast<uint8_t>((bits >> bitOf(i)) & 1), anchor, 32 * i + 4, Orientation == 1 ? -104 : 0);
}

// --- Bit display and test point ------------------------------------------------------

void TDrawingEngine::DrawBitDisplay(uint8_t value) {
  const TPixelPoint anchor = BoxCornerAt({-4, -14, 8, -2});
  SetPenWidth(WirePenWidth);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  DrawBox({-3, 0}, {5, -8}, kBlockBox);
  // Zero width is needed because DrawStateGlyph thickens its own strokes. The shadow goes first,
  // 3/16 of a pitch to the right and down, so that the glyph covers it.
  SetPenWidth(0);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Shadow]));
  DrawStateGlyph(value, 40, 3, 3, anchor);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::BitDisplayGlyph]));
  DrawStateGlyph(value, 40, 0, 0, anchor);
}

void TDrawingEngine::DrawTestPoint(uint8_t value) {
  SetPenWidth(WirePenWidth);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  DrawStateBox({1, 1}, {4, -1}, value);
}

// --- LED arrays ----------------------------------------------------------------

void TDrawingEngine::DrawLedArray(int count, const uint8_t* values, int high) {
  // high is the last valid index into values, so the clamp keeps the loops below inside the array.
  // DrawComponent's path passes count - 1, which changes nothing.
  count = std::min(count, high + 1);
  const int32_t w = std::max(1, 3 * WirePenWidth / 4);
  const TGridRect rect = count == 4 ? TGridRect{4, -18, 16, -2} : TGridRect{4, -34, 16, -2};
  const TPixelPoint anchor = RectCornerAt(rect, Pitch, Orientation);
  canvas_.SetBrushSolid(true);
  SetPenWidth(WirePenWidth);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  DrawBox({1, 0}, {9, count == 4 ? -10 : -18}, kBlockBox);
  DrawDot(5, count == 4 ? -32 : -64, (Pitch + 1) / 2);
  canvas_.SetBrushSolid(true);
  if (Orientation == 0 || Orientation == 2)
    DrawLedColumn(count, values, anchor, w);
  else
    DrawLedRow(count, values, anchor, w);
}

// The six colours of the LED bodies are looked up with KeepColor raised. The glyph colour is
// fetched after it is lowered, because the bit glyphs beside the LEDs are coloured like other
// symbol parts.
TDrawingEngine::TLedColors TDrawingEngine::ResolveLedColors() {
  TLedColors c;
  KeepColor = true;
  c.OnFill = EffectiveColor(Palette[TDrawingColorIndex::LedOnFill]);
  c.OnOutline = EffectiveColor(Palette[TDrawingColorIndex::LedOnOutline]);
  c.OffFill = EffectiveColor(Palette[TDrawingColorIndex::LedOffFill]);
  c.OffOutline = EffectiveColor(Palette[TDrawingColorIndex::LedOffOutline]);
  c.Undefined = EffectiveColor(Palette[TDrawingColorIndex::Undefined]);
  c.Glow = EffectiveColor(Palette[TDrawingColorIndex::LedGlow]);
  KeepColor = false;
  c.Glyph = EffectiveColor(Palette[TDrawingColorIndex::BitGlyph]);
  return c;
}

// Shared by the column and row forms, which supply the rectangle, the value and the glyph position
// for slot i. The passes run over all LEDs in turn: fills, glow, outlines, glyphs. A later pass
// thus lies on top of an earlier one, even where neighbours touch.
template <class Place, class LevelOf, class GlyphAt>
void TDrawingEngine::DrawLeds(int count, int32_t w, Place place, LevelOf valueOf, GlyphAt glyphAt) {
  TDrawCanvas& c = canvas_;
  const TLedColors colors = ResolveLedColors();
  if (CompleteDrawing) {
    for (int i = 0; i < count; ++i) {
      const TPixelRect r = place(i);
      const uint8_t v = valueOf(i);
      // Values above 2 get no fill, and the later passes skip them too, except glyphAt, which
      // draws nothing for them. A value of 2 gets a fill and dashes but no outline.
      if (v > 2) continue;
      c.SetBrushColor(v == 1 ? colors.OnFill : v == 0 ? colors.OffFill : colors.Undefined);
      // The rectangle from place includes its right and bottom lines, as the outline pass uses
      // them, so the fill is extended by 1 to reach under the outline.
      c.FillRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
    }
  }
  SetPenWidth(WirePenWidth);
  if (Pitch > 4) {
    SetPenColor(colors.Glow);
    for (int i = 0; i < count; ++i) {
      if (valueOf(i) != 1) continue;
      const TPixelRect r = place(i);
      c.Polyline({{r.Right + w, r.Top + 2 * w}, {r.Right + w, r.Bottom + w}, {r.Left + w, r.Bottom + w}});
    }
  }
  // Lit outlines are drawn before unlit ones, so the pen colour changes once per group and not
  // once per LED.
  for (uint8_t lit : {uint8_t{1}, uint8_t{0}}) {
    SetPenColor(lit ? colors.OnOutline : colors.OffOutline);
    for (int i = 0; i < count; ++i) {
      if (valueOf(i) != lit) continue;
      const TPixelRect r = place(i);
      c.Polyline({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}, {r.Left, r.Top}});
    }
  }
  SetPenColor(colors.Glyph);
  for (int i = 0; i < count; ++i) glyphAt(i, valueOf(i));
}

// Places the LEDs upwards, 2 pitches apart. At pitch 8 in orientation 0 they span anchor.X + 18 to
// + 46 with the glyphs at their left; in orientation 2 they span + 2 to + 30 with the glyphs
// starting at + 36.
void TDrawingEngine::DrawLedColumn(int count, const uint8_t* values, TPixelPoint anchor, int32_t w) {
  const int32_t p = Pitch;
  int32_t xl = anchor.X + 9 * p / 4;
  if (Orientation == 2) xl -= 2 * p;
  const int32_t xr = xl + 14 * p / 4;
  DrawLeds(
      count, w,
      [&](int i) {
        const int32_t bottom = anchor.Y - p / 4 - 2 * p * i;
        return TPixelRect{xl, bottom - 6 * p / 4, xr, bottom};
      },
      [&](int i) { return Orientation == 0 ? values[count - 1 - i] : values[i]; },
      [&](int i, uint8_t v) { DrawBitGlyph(v, anchor, Orientation == 0 ? 1 : 72, -32 * i - 4); });
}

void TDrawingEngine::DrawLedRow(int count, const uint8_t* values, TPixelPoint anchor, int32_t w) {
  const int32_t p = Pitch;
  // Orientation 1 writes the glyphs below the LEDs, so these move up 2 pitches. In the other case
  // the glyphs stand 4.5 pitches up, clear of LEDs that are 3.5 pitches high.
  const int32_t shift = Orientation == 1 ? -2 * p : 0;
  DrawLeds(
      count, w,
      [&](int i) {
        const int32_t left = anchor.X + p / 4 + 2 * p * i;
        return TPixelRect{left, anchor.Y - 1 - 14 * p / 4 + shift, left + 6 * p / 4, anchor.Y - 1 + shift};
      },
      [&](int i) { return Orientation == 1 ? values[i] : values[count - 1 - i]; },
      [&](int i, uint8_t v) { DrawBitGlyph(v, anchor, 32 * i + 4, Orientation == 1 ? 1 : -72); });
}

}  // namespace zelk
