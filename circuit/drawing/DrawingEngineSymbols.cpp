// Gate symbols, block boxes, clock marks, nodes, taps, splits, constant
// sources, the clock generator and text boxes.

#include <algorithm>
#include <cstdlib>

#include "circuit/drawing/DrawingEngine.h"

namespace zelk {

// --- Gates -------------------------------------------------------------------

void TDrawingEngine::GatePass(TGateFamily family, int work, int32_t offset) {
  // Outlines are stored once per orientation, relative to the object's origin; the mask keeps the
  // index between 0 and 3.
  const TGatePointArray& outline = GateOutlines.Family(family)[Orientation & 3];
  // The work array is kept between calls, so its storage can be reused. Each shape passes its own
  // slot: And 0, Or 1, Xor body 2 and Xor band 3.
  TGatePointArray& target = WorkOutlines[static_cast<size_t>(work)];
  target.resize(outline.size());
  const int32_t dx = ObjectX + offset, dy = ObjectY + offset;
  for (size_t i = 0; i < outline.size(); ++i) target[i] = {outline[i].X + dx, outline[i].Y + dy};
  canvas_.Polygon(target);
}

// Lengthens the back edge of gates with six or eight inputs; other input counts need no extra
// line. It runs inside both passes of TwoPasses, so the extensions get a shadow too.
void TDrawingEngine::GateExtensions(TGateInputs inputs, int32_t offset) {
  if (inputs != TGateInputs::Six && inputs != TGateInputs::Eight) return;
  const TGatePointArray& e = GateOutlines.Family(TGateFamily::Extensions)[Orientation & 3];
  if (e.size() < 6) return;
  const int32_t dx = ObjectX + offset, dy = ObjectY + offset;
  auto line = [&](size_t a, size_t b) { canvas_.Line(e[a].X + dx, e[a].Y + dy, e[b].X + dx, e[b].Y + dy); };
  // Points 2 and 5 are the shared inner ends. Six inputs pair them with points 0 and 3, eight
  // inputs with 1 and 4.
  if (inputs == TGateInputs::Six) {
    line(0, 2);
    line(3, 5);
  } else {
    line(1, 2);
    line(4, 5);
  }
}

namespace {

// Three quarters of the box pen, but at least one pixel so that the shadow shows: 4 gives 3, and
// both 1 and 0 give 1.
int32_t ShadowOffset(int32_t boxPenWidth) { return std::max(1, boxPenWidth >= 1 ? (boxPenWidth * 3) / 4 : 1); }

// An odd number of inputs puts one on the gate's centre line, which needs a stub of its own.
bool HasMiddleInput(TGateInputs inputs) { return inputs == TGateInputs::Three || inputs == TGateInputs::Five; }

}  // namespace

// Calls body with the shadow offset first, when a shadow is wanted, and then with 0. The filled
// symbol covers the shadow except for its lower right rim, so the order matters. The body must add
// the offset to every point and leave pen and brush alone.
template <class Body>
void TDrawingEngine::TwoPasses(int32_t minShadowPitch, Body body) {
  TDrawCanvas& c = canvas_;
  SetPenWidth(GatePenWidth);
  // Small pitches skip the shadow; the caller sets the limit for its shape, 3 for the buffer and 2
  // for the other gates.
  if (CompleteDrawing && !FlatStyle && Pitch >= minShadowPitch) {
    const TColor shadow = EffectiveColor(Palette[TDrawingColorIndex::Shadow]);
    c.SetBrushSolid(true);
    c.SetBrushColor(shadow);
    // Pen and brush share one colour, so the shadow is a single silhouette without a visible
    // outline.
    SetPenColor(shadow);
    body(ShadowOffset(BoxPenWidth));
  }
  // The flat style leaves the pen colour as the caller set it; only the other branch selects the
  // symbol colour.
  if (FlatStyle) {
    c.SetBrushSolid(false);
  } else {
    KeepColor = true;
    if (CompleteDrawing) {
      c.SetBrushSolid(true);
      c.SetBrushColor(EffectiveColor(Palette[TDrawingColorIndex::SymbolFill]));
    } else {
      c.SetBrushSolid(false);
    }
    KeepColor = false;
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  }
  body(0);
}

void TDrawingEngine::DrawBufferSymbol() {
  TwoPasses(3, [this](int32_t o) {
    canvas_.Polygon({{SymbolX(1, -7) + o, SymbolY(1, -7) + o},
                     {SymbolX(7, -4) + o, SymbolY(7, -4) + o},
                     {SymbolX(1, -1) + o, SymbolY(1, -1) + o}});
  });
}

void TDrawingEngine::DrawAndSymbol(TGateInputs inputs) {
  TwoPasses(2, [&](int32_t o) {
    GatePass(TGateFamily::And, 0, o);
    GateExtensions(inputs, o);
  });
}

void TDrawingEngine::DrawOrSymbol(TOrGate gate, TGateInputs inputs) {
  TwoPasses(2, [&](int32_t o) {
    if (gate == TOrGate::Xor) {
      // The body is painted before the band, so where they touch the band lies on top.
      GatePass(TGateFamily::XorBody, 2, o);
      GatePass(TGateFamily::XorBand, 3, o);
    } else {
      GatePass(TGateFamily::Or, 1, o);
    }
    GateExtensions(inputs, o);
  });
  // The stubs come after both passes: they get no shadow, and the fill cannot cover them. The pen
  // colour is still that of the last pass.
  SetPenWidth(WirePenWidth);
  const TGatePointArray& s = GateOutlines.Family(TGateFamily::OrStubs)[Orientation & 3];
  // Each stub is a pair of neighbouring points starting at a. Index 4 reads point 5, so the family
  // must hold six points in each orientation.
  auto stub = [&](size_t a) {
    canvas_.Line(s[a].X + ObjectX, s[a].Y + ObjectY, s[a + 1].X + ObjectX, s[a + 1].Y + ObjectY);
  };
  stub(2);
  stub(4);
  if (HasMiddleInput(inputs)) stub(0);
}

// Draws an outline with the caller's pen colour, without fill or shadow, as do the other legacy
// gates. The star mark appears only while the grid is shown.
void TDrawingEngine::DrawLegacyNotSymbol() {
  SetPenWidth(GatePenWidth);
  canvas_.Polyline({Symbol(0, -8), Symbol(8, -4), Symbol(0, 0), Symbol(0, -8)});
  if (GridVisible) DrawStarMark(3, -4, 2);
}

namespace {

// The legacy back edge runs from -8 to 0. Six inputs lengthen it by three units at both ends,
// eight inputs by five.
void LegacyInputExtensions(TDrawingEngine& e, TGateInputs inputs) {
  if (inputs == TGateInputs::Six) {
    e.SymbolMoveTo(0, -11);
    e.SymbolLineTo(0, -8);
    e.SymbolMoveTo(0, 3);
    e.SymbolLineTo(0, 0);
  } else if (inputs == TGateInputs::Eight) {
    e.SymbolMoveTo(0, -13);
    e.SymbolLineTo(0, -8);
    e.SymbolMoveTo(0, 5);
    e.SymbolLineTo(0, 0);
  }
}

}  // namespace

void TDrawingEngine::DrawLegacyAndSymbol(TGateInputs inputs) {
  SetPenWidth(GatePenWidth);
  const int32_t p = Pitch;
  const TPixelPoint c = Symbol(8, -4);
  // A circle of radius four units around (8, -4) supplies the round front. The two end points lie
  // five units from the centre, beyond the radius, so they act as directions straight down and up
  // and give a half circle.
  canvas_.Arc({c.X - 4 * p, c.Y - 4 * p, c.X + 4 * p + 1, c.Y + 4 * p + 1}, Symbol(8, 1), Symbol(8, -9));
  // The side at x = 8 is left open, because the arc closes it.
  canvas_.Polyline({Symbol(8, -8), Symbol(0, -8), Symbol(0, 0), Symbol(8, 0)});
  LegacyInputExtensions(*this, inputs);
  if (GridVisible) DrawStarMark(5, -4, 2);
}

void TDrawingEngine::DrawLegacyOrSymbol(TOrGate gate, TGateInputs inputs) {
  const bool isXor = gate == TOrGate::Xor;
  SetPenWidth(GatePenWidth);
  const int32_t p = Pitch;
  const TGridPoint d = Dir();
  // Dir() counts y upward while screen y grows downward, hence the minus. The pair moves a point
  // by single pixels along the symbol's x axis in any orientation.
  const int32_t xdx = d.X, xdy = -d.Y;  // the symbol's x direction on the screen
  // Turning the symbol can swap left with right or top with bottom; min and max put the corners
  // back in order before the shift.
  auto box = [](TPixelPoint a, TPixelPoint b, int32_t cx, int32_t cy) {
    return TPixelRect{std::min(a.X, b.X) + cx, std::min(a.Y, b.Y) + cy, std::max(a.X, b.X) + cx,
                      std::max(a.Y, b.Y) + cy};
  };
  // The front consists of two arcs of radius eight units, around (5, 0) and (5, -8). They cross at
  // y = -4, where x is 5 + sqrt(64 - 16), about 11.9, which forms the tip.
  canvas_.Arc(box(Symbol(-3, -8), Symbol(13, 8), tr(6), tr(7)), Symbol(19, -8), Symbol(4, -32));
  canvas_.Arc(box(Symbol(-3, -16), Symbol(13, 0), tr(8), tr(9)), Symbol(6, 64), Symbol(19, 0));
  // The hollow back is an arc of radius six units around a point half a unit behind (-4, -4). Xor
  // repeats it one pitch further along x, which makes the double line.
  for (int k = 0; k < (isXor ? 2 : 1); ++k) {
    const int32_t sx = -(p / 2) * xdx + k * p * xdx, sy = -(p / 2) * xdy + k * p * xdy;
    const TPixelPoint c = Symbol(-4, -4);
    const int32_t cx = c.X + sx, cy = c.Y + sy;
    canvas_.Arc({cx - 6 * p, cy - 6 * p, cx + 6 * p + 1, cy + 6 * p + 1}, {SymbolX(24, 19) + sx, SymbolY(24, 19) + sy},
                {SymbolX(24, -28) + sx, SymbolY(24, -28) + sy});
  }
  // For Xor the long edges stop one unit later, at the inner curve. The one-pixel dash at x = 0
  // finishes the corner of the outer curve.
  const int32_t back = isXor ? 1 : 0;
  for (int32_t y : {-8, 0}) {
    const TPixelPoint from = Symbol(5, y), to = Symbol(back, y);
    canvas_.Line(from.X, from.Y, to.X - xdx, to.Y - xdy);
    const TPixelPoint corner = Symbol(0, y);
    canvas_.Line(corner.X, corner.Y, corner.X + xdx, corner.Y + xdy);
  }
  LegacyInputExtensions(*this, inputs);
  SetPenWidth(WirePenWidth);
  // Lengths are in pixels and start one pixel behind the back edge. The middle stub is longer
  // because the curve is deepest there: at pitch 8 it gets 8 + 1 + 3 = 12, the others 10.
  auto stub = [&](int32_t y, int32_t length) {
    const TPixelPoint s = Symbol(0, y);
    canvas_.Line(s.X - xdx, s.Y - xdy, s.X - xdx + length * xdx, s.Y - xdy + length * xdy);
  };
  stub(-2, p + 2);
  stub(-6, p + 2);
  if (HasMiddleInput(inputs)) stub(-4, p + p / 5 + 3);
  if (GridVisible) DrawStarMark(5, -4, 2);
}

// --- Boxes and clock marks ------------------------------------------------------

void TDrawingEngine::DrawBox(TGridPoint c1, TGridPoint c2, TBoxLook look, TPixelRect& rect) {
  // Up to two frames are drawn, the second inset by about half a pitch: (8 + 2) / 2 = 5 at pitch
  // 8. At pitch 2 or less they would run together, so one is drawn. The caller's rect receives the
  // outer edges.
  const int passes = look.Double && Pitch > 2 ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int32_t inset = pass == 0 ? 0 : (Pitch + 2) / 2;
    const TPixelRect e = RotatedBoxEdges(c1, c2, inset);
    if (pass == 0) {
      rect = e;
      if (CompleteDrawing && look.Fill && !FlatStyle) {
        KeepColor = true;
        // Filling happens in the first pass, before any frame or shadow line, and the former brush
        // colour is put back afterwards.
        const TColor previous = canvas_.BrushColor();
        canvas_.SetBrushColor(EffectiveColor(Palette[TDrawingColorIndex::SymbolFill]));
        canvas_.FillRect(e.Left, e.Top, e.Right, e.Bottom);
        canvas_.SetBrushColor(previous);
        KeepColor = false;
      }
    }
    const int32_t width = pass == 0 ? BoxPenWidth : WirePenWidth;
    SetPenWidth(width);
    // The inner frame needs a larger pitch than the outer one before it gets a shadow, since the
    // gap between the frames must hold it.
    if (CompleteDrawing && look.Shadow && !FlatStyle && Pitch > 1 && (pass == 0 || Pitch > 3)) {
      SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Shadow]));
      const int32_t m = std::max(1, width == 0 ? 1 : (width * 3) / 4);
      // The shadow follows the right and bottom edges and starts 2 * m in from the corners, which
      // gives the raised look. A pen width of 4 gives m = 3.
      canvas_.Polyline({{e.Right + m, e.Top + 2 * m}, {e.Right + m, e.Bottom + m}, {e.Left + 2 * m - 1, e.Bottom + m}});
      // At larger pitches a second line, another m further out, deepens the outer shadow.
      if (pass == 0 && Pitch > 5)
        canvas_.Polyline({{e.Right + 2 * m, e.Top + 2 * m},
                          {e.Right + 2 * m, e.Bottom + 2 * m},
                          {e.Left + 2 * m - 1, e.Bottom + 2 * m}});
    }
    // The frame comes after its shadow and needs the symbol colour again, because the shadow
    // changed the pen.
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
    canvas_.Polyline({{e.Left, e.Bottom}, {e.Left, e.Top}, {e.Right, e.Top}, {e.Right, e.Bottom}, {e.Left, e.Bottom}});
  }
}

void TDrawingEngine::DrawLegacyBox(TGridPoint c1, TGridPoint c2) {
  // Every legacy block has the inner line.
  for (int pass = 0; pass < 2; ++pass) {
    // The inner line is inset by half a pitch, rounded up for odd pitches: 4 pixels at pitch 8 and
    // 4 at pitch 7.
    const TPixelRect e = RotatedBoxEdges(c1, c2, pass * ((Pitch + 1) / 2));
    SetPenWidth(pass == 0 ? BoxPenWidth : WirePenWidth);
    canvas_.Polyline({{e.Left, e.Bottom}, {e.Left, e.Top}, {e.Right, e.Top}, {e.Right, e.Bottom}, {e.Left, e.Bottom}});
  }
  // The mark is placed from half the box size alone, so a box from (0, 0) to (8, -8) gets it at
  // (4, -4).
  if (GridVisible) DrawStarMark(std::abs((c2.X - c1.X) / 2), -std::abs((c2.Y - c1.Y) / 2), 3);
}

// Draws an open wedge whose tip points along the symbol's x axis; the side through the given point
// stays open.
void TDrawingEngine::DrawClockMark(int32_t x, int32_t y) {
  SetPenWidth(BoxPenWidth);
  const TPixelPoint b = Symbol(x, y);
  const TGridPoint d = Dir();
  // With pitch 8 and Dir() equal to {1, 0}, k is 9 and the wedge runs through {0, 9}, {9, 0} and
  // {0, -9}, counted from b.
  const int32_t k = Pitch + 1;
  const int32_t fx = d.X * k, fy = -d.Y * k;  // along +x of the symbol
  const int32_t dx = d.Y * k, dy = d.X * k;   // along +y (down) of the symbol
  canvas_.Polyline({{b.X + dx, b.Y + dy}, {b.X + fx, b.Y + fy}, {b.X - dx, b.Y - dy}});
}

// The same wedge as DrawClockMark turned by a quarter: its tip points toward negative y of the
// symbol, with the open side along x.
void TDrawingEngine::DrawStateMachineClockMark(int32_t x, int32_t y) {
  SetPenWidth(BoxPenWidth);
  const TPixelPoint b = Symbol(x, y);
  const TGridPoint d = Dir();
  const int32_t k = Pitch + 1;
  const int32_t fx = d.X * k, fy = -d.Y * k;
  const int32_t dx = d.Y * k, dy = d.X * k;
  canvas_.Polyline({{b.X + fx, b.Y + fy}, {b.X - dx, b.Y - dy}, {b.X - fx, b.Y - fy}});
}

// --- Nodes, taps, splits, sources ----------------------------------------------------

void TDrawingEngine::DrawNode(const TDigitComp& obj) {
  // Kinds other than these two draw nothing. The dot sits at the object's origin.
  if (obj.Kind == kindWireNode) {
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::WireNode]));
    DrawDot(0, 0, WireNodeRadius);
  } else if (obj.Kind == kindBusNode) {
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::BusNode]));
    DrawDot(0, 0, BusNodeRadius);
  }
}

void TDrawingEngine::DrawTap() {
  SetPenWidth(WirePenWidth);
  // The bend at (6, 0) is also the anchor of DrawTapLabel, so moving it means moving the label as
  // well. The pen colour is the caller's.
  canvas_.Polyline({Symbol(8, 0), Symbol(7, -1), Symbol(6, 0), Symbol(0, 0)});
}

void TDrawingEngine::DrawSplit() {
  canvas_.SetBrushSolid(false);
  canvas_.SetPenStyle(WirePenStyle);
  canvas_.SetPenMode(PenMode);
  // One trunk from (0, -2) divides at (2, -2) into two arms that end at (4, -4) and (4, 0).
  auto fork = [this] {
    canvas_.Line(SymbolX(0, -2), SymbolY(0, -2), SymbolX(2, -2), SymbolY(2, -2));
    canvas_.Line(SymbolX(2, -2), SymbolY(2, -2), SymbolX(4, -4), SymbolY(4, -4));
    canvas_.Line(SymbolX(2, -2), SymbolY(2, -2), SymbolX(4, 0), SymbolY(4, 0));
  };
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Split]));
  SetPenWidth(BusPenWidth);
  fork();
  // A second fork at half the pen width leaves the first colour as a border on both sides. A
  // selected split skips it and keeps one full-width colour.
  if (!ObjectSelected) {
    KeepColor = true;
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::SplitCore]));
    KeepColor = false;
    SetPenWidth(BusPenWidth / 2);
    fork();
  }
  // The wire style may be other than solid, so it is set back before other symbols are drawn. The
  // pen mode is not changed back.
  canvas_.SetPenStyle(TPenStyle::Solid);
}

void TDrawingEngine::DrawHighSymbol() {
  SetPenWidth(WirePenWidth);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  // The larger circle is drawn second, so a solid brush would hide the smaller one inside it.
  canvas_.SetBrushSolid(false);
  const TPixelPoint c = Symbol(4, -2);
  for (int32_t r : {HighSymbolRadius, 2 * HighSymbolRadius})
    canvas_.Ellipse(c.X - r, c.Y - r, c.X + r + 1, c.Y + r + 1);
}

void TDrawingEngine::DrawLowSymbol() {
  SetPenWidth(WirePenWidth);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  const TGridPoint d = Dir();
  const int32_t xdx = d.X, xdy = -d.Y;  // symbol x on screen
  const int32_t ydx = d.Y, ydy = d.X;   // symbol y on screen
  // Three bars, each shorter than the one before by a unit at both ends. At pitch 8 they span 45,
  // 29 and 13 pixels. The a * ydx and a * ydy terms pull the rows together, to 0, 7 and 14 pixels.
  for (int32_t a = 0; a <= 2; ++a) {
    const TPixelPoint s = Symbol(a + 1, a - 2), e = Symbol(7 - a, a - 2);
    canvas_.Line(s.X + 2 * xdx - a * ydx, s.Y + 2 * xdy - a * ydy, e.X - xdx - a * ydx, e.Y - xdy - a * ydy);
  }
}

void TDrawingEngine::DrawTextBox(const TDigitComp& obj) {
  // The cast gives null when there is no auxiliary data or it is of another type. Then, and in any
  // pen mode other than Copy, a plain box stands in for the styled one.
  const auto* data = dynamic_cast<const TTextBoxData*>(obj.AuxData.get());
  if (!data || PenMode != TPenMode::Copy) {
    DrawBox({0, -obj.P2.Y}, {obj.P2.X, 0}, TBoxLook{});
    return;
  }
  const int32_t w = WirePenWidth, e = w == 0 ? 1 : w;
  // The box grows upward from the object's origin and is drawn without regard to Orientation. The
  // edges move inward by at least one pixel: P2 of {10, 4} at pitch 8 with pen 0 spans +1 to +79
  // across and -31 to -1 down.
  const int32_t left = ObjectX + e, top = ObjectY - obj.P2.Y * Pitch + e;
  const int32_t right = ObjectX + obj.P2.X * Pitch - e, bottom = ObjectY - e;
  if (data->Opaque) {
    KeepColor = true;
    canvas_.SetBrushSolid(true);
    canvas_.SetBrushColor(EffectiveColor(data->BackgroundColor));
    KeepColor = false;
    canvas_.FillRect(left, top, right + 1, bottom + 1);
    canvas_.SetBrushSolid(false);
  }
  // Selecting a box brings out its border even if it normally has none, so the selection can be
  // seen.
  const bool bordered = data->Bordered || ObjectSelected;
  if (bordered) {
    SetPenColor(EffectiveColor(data->BorderColor));
    SetPenWidth(w);
    canvas_.Polyline({{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}});
  }
  // A shadow needs something that casts it: a border, or a fill that differs from the drawing's
  // background.
  if (data->Shadowed &&
      (bordered || (data->Opaque && data->BackgroundColor != Palette[TDrawingColorIndex::Background]))) {
    SetPenColor(EffectiveColor(data->ShadowColor));
    SetPenWidth(2 * w);
    // Half the border pen plus half the double-width shadow pen, so the two strokes meet edge to
    // edge. Width 2 gives an offset of 3.
    const int32_t o = w == 0 ? 1 : std::max(1, (w + 2 * w) / 2);
    canvas_.Polyline({{right + o, top + o}, {right + o, bottom + o}, {left + o - 1, bottom + o}});
  }
  canvas_.SetPenStyle(TPenStyle::Solid);
}

// --- Clock generator ---------------------------------------------------------------

void TDrawingEngine::DrawPulseIcon(uint8_t level, TPixelPoint point) {
  const int32_t p = Pitch;
  // Positions are in quarter grid units. Multiplying before dividing keeps small pitches from
  // rounding to nothing.
  auto at = [&](int32_t qx, int32_t qy) { return TPixelPoint{point.X + (qx * p) / 4, point.Y + (qy * p) / 4}; };
  SetPenWidth(WirePenWidth);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::ClockWave]));
  // Negative values lie higher on the screen. Level 1 starts high, dips and ends high with a
  // downward arrow; other levels are the mirror image, ending low with an upward arrow.
  const int32_t h = level == 1 ? -19 : -5, l = level == 1 ? -5 : -19;
  canvas_.Polyline({at(4, h), at(6, h), at(6, l), at(12, l), at(12, h), at(19, h)});
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::ClockArrow]));
  const int32_t a = level == 1 ? -11 : -13;
  const TPixelPoint from = at(19, h), to = at(19, a);
  canvas_.Line(from.X, from.Y, to.X, to.Y);
  const int32_t e = p / 2;
  canvas_.Line(to.X - e, to.Y, to.X + e + 1, to.Y);
  // The arrowhead is as tall as its base is wide, 2 * e + 1 pixels: 9 at pitch 8.
  const int32_t tipY = level == 1 ? to.Y + (2 * e + 1) : to.Y - (2 * e + 1);
  canvas_.Line(to.X, tipY, to.X - e, to.Y);
  canvas_.Line(to.X, tipY, to.X + e, to.Y);
}

void TDrawingEngine::DrawCrystalIcon(TPixelPoint point) {
  const int32_t p = Pitch;
  if (p < 2) return;
  const int32_t a = point.X, b = point.Y;
  const int32_t w = WirePenWidth;
  // Lines spaced by three quarters of the pen width overlap, so the loop below makes a solid block
  // without gaps.
  const int32_t d = std::max(1, w == 0 ? 1 : (3 * w) / 4);
  SetPenWidth(w);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  // Sizes are given in sixteenths of a grid unit. At pitch 8 the box starts 20 pixels right of the
  // point and is 40 wide and high; the crystal's leads end at 17, just left of it.
  const int32_t g = a + 40 * p / 16;
  const int32_t boxLeft = g, boxRight = g + 80 * p / 16;
  const int32_t boxBottom = b - 24 * p / 16, boxTop = boxBottom - 80 * p / 16;
  const int32_t r = a + 20 * p / 16, u = r - 14 * p / 16, v = r + 14 * p / 16;
  const int32_t c = b - 4 * p;
  const int32_t topPlate = c - 12 * p / 16, bottomPlate = c + 12 * p / 16;
  canvas_.Polyline({{v, topPlate - 22 * p / 16}, {r, topPlate - 22 * p / 16}, {r, topPlate}});
  canvas_.Polyline({{v, bottomPlate + 22 * p / 16}, {r, bottomPlate + 22 * p / 16}, {r, bottomPlate}});
  canvas_.Line(u, topPlate, v + 1, topPlate);
  canvas_.Line(u, bottomPlate, v + 1, bottomPlate);
  // Keeps the block clear of both plates and narrower than they are. At pitch 8 with d = 1, e is
  // 2, so l runs from 1 to 3 and seven lines fill the middle.
  const int32_t e = d * (3 * p / 16 + 1);
  canvas_.Line(u + e, c, v - e + 1, c);
  for (int32_t l = d; l < 12 * p / 16 - e; l += d) {
    canvas_.Line(u + e, c - l, v - e + 1, c - l);
    canvas_.Line(u + e, c + l, v - e + 1, c + l);
  }
  // Below pitch 3 the small box is left out and only the crystal is drawn.
  if (p >= 3) {
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Shadow]));
    canvas_.Polyline({{boxRight + d, boxTop + 2 * d}, {boxRight + d, boxBottom + d}, {boxLeft + 2 * d, boxBottom + d}});
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
    canvas_.Polyline(
        {{boxLeft, boxBottom}, {boxLeft, boxTop}, {boxRight, boxTop}, {boxRight, boxBottom}, {boxLeft, boxBottom}});
  }
}

// Both icons are placed from one screen point with plain pixel offsets, so they stay upright
// however the symbol is turned.
void TDrawingEngine::DrawClockGenerator(uint8_t level) {
  const TPixelPoint ref = BoxCornerAt({2, -16, 18, 0});
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  SetPenWidth(WirePenWidth);
  // The panel goes first, because any fill it has would cover the icons.
  DrawBox({1, 0}, {9, -8}, kPanelBox);
  DrawCrystalIcon(ref);
  // This offset puts the wave inside the box drawn by DrawCrystalIcon. At pitch 8 it spans 23 to
  // 53 pixels across, within the box's 20 to 60.
  DrawPulseIcon(level, {ref.X + 15 * Pitch / 8, ref.Y - Pitch});
}

}  // namespace zelk
