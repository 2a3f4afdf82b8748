// Pins: stubs, inversion bubbles, bus fans, names, open-pin markers and the
// labels of bus taps.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "circuit/drawing/DrawingEngine.h"
#include "circuit/database/SegmentSets.h"

namespace zelk {

namespace {

// Crowded pin names shrink no further than this (caption font height).
constexpr int32_t kSmallestNameHeight = 6;

// The view's length is passed on, so the text needs no terminating zero.
QString ToQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Stub direction of a style code in the unturned symbol (into the symbol).
TGridPoint StyleDirection(int style) {
  // Bits 1 and 2 choose the direction and bit 0 is dropped here, because DrawPin reads it as the
  // bubble flag. Style 5 gives 5 / 2 = 2, so {0, 1}, the same as style 4.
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

// Sets the brush, then branches by Kind. In the branches that draw pins, stubs come first,
// open-pin markers next and names last, so text lies over the lines. Taps get markers and a label
// but no stubs, and splits get nothing. Without an interpreter, a state machine shows pins but no
// names.
void TDrawingEngine::DrawPins(const TDigitComp& obj, const TFSMPinNames* interpreter) {
  if (CompleteDrawing && !FlatStyle) {
    // KeepColor is raised just for the EffectiveColor call and dropped at once, so the colours
    // fetched later are worked out without it. The solid brush set here fills the bubbles that
    // DrawPin draws.
    KeepColor = true;
    canvas_.SetBrushSolid(true);
    canvas_.SetBrushColor(EffectiveColor(Palette[TDrawingColorIndex::SymbolFill]));
    KeepColor = false;
  } else {
    canvas_.SetBrushSolid(false);
  }
  if (!obj.PinTable) return;
  const TCompPinArray& pins = *obj.PinTable;
  // Returns false and leaves link untouched when there is no link list or it is shorter than the
  // pin table. Such a pin then gets no marker, since its state is not known.
  auto linkOf = [&](size_t i, int64_t& link) {
    if (!CurrentLinks || i >= CurrentLinks->size()) return false;
    link = (*CurrentLinks)[i];
    return true;
  };
  // The bound on i matters for state machines, whose computed slots can lie past the end of the
  // pin table.
  auto marker = [&](size_t i) {
    int64_t link;
    if (i < pins.size() && linkOf(i, link)) DrawOpenPinMarker(pins[i], link);
  };
  // Grid units from pin I to the nearest named pin on the same edge line.
  auto roomOf = [&](size_t i) {
    // Yields 0 when no named neighbour shares the edge line, which DrawPinName takes as no limit.
    // With named pins at X 4, 6 and 9 on one top edge, the pin at 6 gets min(2, 3) = 2.
    const TCompPinRecord& r = pins[i];
    const bool horizontal = (r.Style & 7) >= 4;  // top or bottom edge
    int32_t room = 0;
    for (size_t j = 0; j < pins.size(); ++j) {
      const TCompPinRecord& o = pins[j];
      // Masking with 6 ignores the bubble bit, so plain and inverted pins on one edge count as
      // neighbours. Pins that show no name take up no room and are passed over.
      if (j == i || !o.HasPosition() || o.PinName.empty() || o.NameSize <= kNoPinName || (o.Style & 6) != (r.Style & 6))
        continue;
      // A distance of 0 stands for a pin on another line as well as for one at the same spot; the
      // d > 0 test below drops both.
      const int32_t d = horizontal ? (o.Y == r.Y ? std::abs(o.X - r.X) : 0) : (o.X == r.X ? std::abs(o.Y - r.Y) : 0);
      if (d > 0 && (room == 0 || d < room)) room = d;
    }
    return room;
  };
  auto nameOf = [&](size_t i, const std::string& text) {
    const TCompPinRecord& r = pins[i];
    if (!r.HasPosition()) return;
    DrawPinName(text, {{r.X, r.Y}, {r.NameDX, r.NameDY}, r.Style, r.ExtraLength},
                {.Width = r.Width,
                 .Opaque = r.NameOpaque,
                 .MaxChars = r.NameMaxChars,
                 .SizeCode = r.NameSize,
                 .Room = roomOf(i)});
  };

  // The tap's own lines are not drawn here. The label is written even when open ends are not
  // marked.
  if (obj.Kind == kindBusTap) {
    if (MarkOpenEnds) {
      SetPenWidth(WirePenWidth);
      SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::OpenPin]));
      for (size_t i = 0; i < pins.size(); ++i) marker(i);
    }
    if (CompleteDrawing) DrawTapLabel(obj);
    return;
  }
  if (obj.Kind == kindBusSplit) return;

  if (obj.Kind == kindFSM) {
    // Eight inputs and eight outputs are assumed when no interpreter supplies the counts.
    const int nIn = interpreter ? interpreter->InputCount() : 8;
    const int nOut = interpreter ? interpreter->OutputCount() : 8;
    std::vector<std::pair<size_t, std::string>> fsmPins;  // slot, name of the interpreter (empty: the table's)
    for (int j = 1; j <= nIn + 2; ++j) {
      // Entries 1 and 2 are fixed pins and inputs start at entry 3. The first six entries use
      // slots 1 to 6, later ones skip the four output slots: entry 7 goes to slot 11. With eight
      // inputs the last entry, 10, goes to slot 14.
      const size_t slot = static_cast<size_t>(j <= 6 ? j : j + 4);
      std::string name;
      // Interpreter inputs count from 1, hence j - 2. Names are cut to their first three bytes.
      if (interpreter && j >= 3) name = interpreter->InputName(j - 2).substr(0, 3);
      fsmPins.emplace_back(slot, name);
    }
    for (int j = 1; j <= nOut; ++j) {
      // Outputs 1 to 4 use slots 7 to 10 and later ones continue after the eighth input, so output
      // 5 goes to slot 15. Eight inputs and eight outputs together fill slots 1 to 18 without
      // overlap; slot 0 is not used.
      const size_t slot = static_cast<size_t>(j <= 4 ? j + 6 : j + 10);
      std::string name;
      if (interpreter) name = interpreter->OutputName(j).substr(0, 3);
      fsmPins.emplace_back(slot, name);
    }
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
    for (const auto& s : fsmPins)
      if (s.first < pins.size()) DrawPin(pins[s.first]);
    if (MarkOpenEnds) {
      SetPenWidth(WirePenWidth);
      SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::OpenPin]));
      for (const auto& s : fsmPins) marker(s.first);
    }
    if (CompleteDrawing && interpreter) {
      for (size_t k = 0; k < fsmPins.size(); ++k) {
        const size_t slot = fsmPins[k].first;
        if (slot >= pins.size()) continue;
        // The two fixed pins keep the table's names, as the interpreter supplied none for them;
        // all later entries show the shortened interpreter names.
        nameOf(slot, k < 2 ? std::string(pins[slot].PinName) : fsmPins[k].second);
      }
    }
    return;
  }

  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  for (const TCompPinRecord& pin : pins) DrawPin(pin);
  if (MarkOpenEnds) {
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::OpenPin]));
    for (size_t i = 0; i < pins.size(); ++i) marker(i);
  }
  if (CompleteDrawing) {
    for (size_t i = 0; i < pins.size(); ++i)
      if (!pins[i].PinName.empty()) nameOf(i, std::string(pins[i].PinName));
    if (obj.Kind == kindVEX8) {
      // An opaque pin name may have left the brush solid, so it is switched off before the port
      // labels.
      canvas_.SetBrushSolid(false);
      // The index pairs advance by nine per port: 15 and 8 for the first, 24 and 17 for the
      // second, 78 and 71 for the last.
      for (int i = 0; i < 8; ++i) DrawVEX8PortLabel(pins, 9 * i + 15, 9 * i + 8);
    }
  }
}

// Works with two screen unit vectors, u along the stub and v across it, so one set of formulas
// serves every orientation. Pen and brush colours come from the caller; the pen width is set here
// and stays changed afterwards.
void TDrawingEngine::DrawPin(const TCompPinRecord& pin) {
  if (!pin.HasPosition()) return;
  const int32_t p = Pitch, j = ThreeQuarterPitch;
  const TPixelPoint pp = Symbol(pin.X, pin.Y);
  const TGridPoint sd = StyleDirection(pin.Style);
  const TGridPoint u = TurnOffset(sd.X, sd.Y, Orientation);  // unit along the stub
  const TGridPoint v{-u.Y, u.X};                             // unit across it
  // A stub is three grid units long plus the extra length, so with pitch 8 and no extra it
  // measures 24 pixels.
  const int32_t len = (pin.ExtraLength + 3) * p;
  const TPixelPoint e{pp.X + len * u.X, pp.Y + len * u.Y};
  if (pin.Width <= 1) {
    if ((pin.Style & 1) == 0) {
      SetPenWidth(WirePenWidth);
      canvas_.Line(pp.X, pp.Y, e.X, e.Y);
    } else {
      SetPenWidth(WirePenWidth);
      // The wire stops short to leave room for the bubble. With j = 6 it ends 13 pixels before e,
      // and the circle's centre lies 7 pixels before e.
      canvas_.Line(pp.X, pp.Y, e.X - (2 * j + 1) * u.X, e.Y - (2 * j + 1) * u.Y);
      SetPenWidth(PinPenWidth);
      const int32_t r = BubbleRadius;
      const int32_t cx = e.X - (j + 1) * u.X, cy = e.Y - (j + 1) * u.Y;
      canvas_.Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    return;
  }
  SetPenWidth(WirePenWidth);
  const int32_t two = 2 * p;
  // The bus outline starts as a point at the pin, widens at 45 degrees to two units on either
  // side, then runs parallel to the stub's end. It is open at the symbol end.
  canvas_.Polyline({{e.X + two * v.X, e.Y + two * v.Y},
                    {pp.X + two * u.X + two * v.X, pp.Y + two * u.Y + two * v.Y},
                    pp,
                    {pp.X + two * u.X - two * v.X, pp.Y + two * u.Y - two * v.Y},
                    {e.X - two * v.X, e.Y - two * v.Y}});
  // The three inner lines begin at 2.25 units, just past the place where the outline reaches full
  // width at 2 units. With pitch 8 they start 18 pixels in, at -8, 0 and 8 across.
  const int32_t start = 9 * p / 4;
  for (int k : {0, 1, -1})
    canvas_.Line(pp.X + start * u.X + k * p * v.X, pp.Y + start * u.Y + k * p * v.Y, e.X + k * p * v.X,
                 e.Y + k * p * v.Y);
}

void TDrawingEngine::DrawOpenPinMarker(const TCompPinRecord& pin, int64_t link) {
  // A link of 0 means that nothing is connected. At a pitch below 2 the marks are left out.
  if (Pitch < 2 || !pin.HasPosition() || link != 0) return;
  DrawOpenWireEndMarker(Symbol(pin.X, pin.Y), 0);
}

void TDrawingEngine::DrawOpenWireEndMarker(TPixelPoint q, int64_t link) {
  if (link != 0) return;
  const int32_t e = OpenMarkHalfSize;
  // The first corner is repeated at the end to close the square.
  canvas_.Polyline(
      {{q.X - e, q.Y - e}, {q.X + e, q.Y - e}, {q.X + e, q.Y + e}, {q.X - e, q.Y + e}, {q.X - e, q.Y - e}});
}

// Finds the side of the pin on which the text belongs, measures the text and places it just past
// the stub. Bus names take a path of their own and return early. Pen, font and brush stay changed
// for the caller.
void TDrawingEngine::DrawPinName(const std::string& text, const TPinNamePlace& place, const TPinNameLook& look) {
  const TGridPoint pinPoint = place.Pin;
  const int32_t sizeCode = look.SizeCode, maxChars = look.MaxChars, room = look.Room;
  const bool captionMode = look.CaptionMode;
  if (pinPoint.X == kNoPosition || pinPoint.Y == kNoPosition || sizeCode < -8) return;
  const bool bus = look.Width > 1;
  QString s = ToQ(text);
  qsizetype k = -1;
  if (!bus) {
    // k is 0 without a mark, otherwise one more than the index where the overline starts. "AB!CD"
    // gives k = 3 and the text "ABCD", with the line over "CD". Only the first mark is removed.
    k = s.indexOf('!') + 1;
    if (k > 0) s.remove(k - 1, 1);
  }
  if (s.isEmpty()) return;
  const int32_t p = Pitch;
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::PinText]));
  // The font colour is read back from the canvas, so the text matches whatever colour SetPenColor
  // put there.
  canvas_.SetFontColor(canvas_.PenColor());
  int32_t fontHeight = CaptionFontHeight(sizeCode);
  canvas_.SetFont("Arial", fontHeight);
  const TPinTextSide side = PinTextSide(Orientation, place.Style);
  // Half a grid unit plus the extra length. Added to the 3 * p used below, it puts text half a
  // unit past the stub's end: at pitch 8 without extra, 28 pixels against a stub of 24.
  const int32_t h = ((2 * place.ExtraLength + 1) * p) / 2;
  const int32_t rx = HalfSymbolX(pinPoint, place.Offset, 0), ry = HalfSymbolY(pinPoint, place.Offset, 0);

  if (bus) {
    const qsizetype bar = s.indexOf('|');
    // A bus name needs text on both sides of the bar, such as "D7|D0"; otherwise nothing is drawn.
    if (bar <= 0 || bar >= s.size() - 1) return;
    const QString first = s.left(bar), last = s.mid(bar + 1);
    canvas_.SetBrushSolid(false);
    if (side == TPinTextSide::Below || side == TPinTextSide::Above) {
      // Orientations 1 and 2 swap the ends, so "D7|D0" reads "D0..D7" there and "D7..D0" in the
      // others.
      const QString range = (Orientation == 1 || Orientation == 2) ? last + ".." + first : first + ".." + last;
      const int32_t cx = canvas_.TextWidth(range), cy = canvas_.TextHeight(range);
      const int32_t dy = side == TPinTextSide::Below ? 3 * p + h + 1 : 1 - cy - 3 * p - h;
      canvas_.TextOut(rx - cx / 2, ry + dy, range);
    } else {
      // Both ends share one left edge. Measuring the wider one keeps either from running into the
      // stub when the text stands on the left.
      const QString& wider = canvas_.TextWidth(first) >= canvas_.TextWidth(last) ? first : last;
      const int32_t cx = canvas_.TextWidth(wider), cy = canvas_.TextHeight(wider);
      const int32_t dx = side == TPinTextSide::Right ? 3 * p + h + 2 : -3 * p - cx - h;
      const int32_t y0 = ry + 1 - (cy + 1) / 2;
      // The ends stand two grid units above and below the colon, and the orientation decides which
      // end is lower.
      const bool firstBelow = Orientation == 0 || Orientation == 1;
      canvas_.TextOut(rx + dx, y0, " :");
      canvas_.TextOut(rx + dx, firstBelow ? y0 + 2 * p : y0 - 2 * p, first);
      canvas_.TextOut(rx + dx, firstBelow ? y0 - 2 * p : y0 + 2 * p, last);
    }
    return;
  }

  int32_t dx = 0, dy = 0, shiftLeft = 0;
  QString drawn = s;
  if (side == TPinTextSide::Below || side == TPinTextSide::Above) {
    if (maxChars > 0) {
      s = s.left(maxChars);
      // Drops the overline when its first character is cut off. For "AB!CD" with k = 3, a limit of
      // 2 leaves "AB" without a line, while 3 leaves "ABC" with a line over "C".
      if (maxChars < k) k = 0;
    }
    drawn = s;
    // Pins closer than their names are wide ("P3 P2 P1 P0" two units apart):
    // smaller type, so that each name keeps clear of the next.
    if (room > 0 && !captionMode) {
      // Names are centred on their pins, so each may be as wide as the gap, less one pixel. A gap
      // of 2 units at pitch 8 allows 15 pixels. The loop stops once the text fits or the next size
      // would fall below the minimum.
      const int32_t limit = room * p - 1;
      for (int32_t code = sizeCode;
           canvas_.TextWidth(s) > limit && CaptionFontHeight(code - 1) >= kSmallestNameHeight;) {
        fontHeight = CaptionFontHeight(--code);
        canvas_.SetFont("Arial", fontHeight);
      }
    }
    // Measured only after any shrinking, or the text would be centred by its old width.
    const int32_t cx = canvas_.TextWidth(s), cy = canvas_.TextHeight(s);
    dx = -(cx / 2);
    if (!captionMode)
      dy = side == TPinTextSide::Below ? 3 * p + h + 1 : 1 - cy - 3 * p - h;
    else
      dy = side == TPinTextSide::Below ? h - (cy + 1) / 2 : 1 - (cy + 1) / 2 - h;
    canvas_.SetBrushSolid(false);
  } else {
    const int32_t cx = canvas_.TextWidth(s), cy = canvas_.TextHeight(s);
    dy = 1 - (cy + 1) / 2;
    if (captionMode) {
      // Caption text is centred on a point one pitch closer to the pin than h, instead of starting
      // beyond the stub.
      const int32_t hh = h - p;
      dx = side == TPinTextSide::Right ? hh - (cx + 1) / 2 : 2 - (cx + 1) / 2 - hh;
      canvas_.SetBrushSolid(false);
    } else {
      if (look.Opaque) {
        KeepColor = true;
        canvas_.SetBrushSolid(true);
        canvas_.SetBrushColor(EffectiveColor(Palette[TDrawingColorIndex::SymbolFill]));
        KeepColor = false;
        // The added space widens the filled background on the side away from the pin. On the left
        // it comes first, so shiftLeft moves the output back by its width and the letters stay in
        // place.
        if (side == TPinTextSide::Right) {
          drawn = s + " ";
        } else {
          drawn = " " + s;
          shiftLeft = canvas_.TextWidth(" ");
        }
      } else {
        canvas_.SetBrushSolid(false);
      }
      dx = side == TPinTextSide::Right ? 3 * p + h + 2 : -3 * p - cx - h;
    }
  }
  canvas_.TextOut(rx + dx - shiftLeft, ry + dy, drawn);
  if (k > 0) {
    // The overline thickens with the font: height 36 gives (36 - 4) / 16 = 2, while anything up to
    // 35 uses pen width 0.
    const int32_t w = (fontHeight - 4) / 16;
    SetPenWidth(w > 1 ? w : 0);
    const int32_t start = canvas_.TextWidth(s.left(k - 1));
    // Runs from the marked character to the end of the name. It uses s and leaves out shiftLeft,
    // so a padding space gets no line.
    canvas_.Line(rx + dx + start, ry + dy, rx + dx + canvas_.TextWidth(s), ry + dy);
  }
}

// The text is the bus alias for this index, or else the short bus name plus number, or else the
// number alone. Orientations 0 and 2 write it in a row, the others stack its characters.
void TDrawingEngine::DrawTapLabel(const TDigitComp& tap) {
  const int32_t index = tap.BusFormat.LowestIndex;
  char digits[16];
  // One-digit indexes get a leading zero: 7 becomes "07", while 12 and negative values are printed
  // as they are.
  std::snprintf(digits, sizeof digits, index >= 0 && index < 10 ? "0%d" : "%d", index);
  std::string text = digits;
  bool outOfRange = false, negated = false;
  const TSegmentSet* set = tap.SegmentSet;
  if (set && set->GetNamingSegment()) {
    const TBusAliasesArray aliases = set->GetBusAliases();
    const std::string shortName = set->GetBusShortName();
    const TBusFormat format = set->GetBusFormat();
    // The range includes both ends. A lowest index of 4 and a width of 8 accept 4 to 11. Without a
    // naming segment this test is not made and the plain number appears unmarked.
    outOfRange = index < format.LowestIndex || index > format.LowestIndex + format.Width - 1;
    if (!outOfRange) {
      // Aliases are looked up by the index itself, not by its distance from LowestIndex.
      if (index >= 0 && static_cast<size_t>(index) < aliases.size() && !aliases[static_cast<size_t>(index)].empty()) {
        text = aliases[static_cast<size_t>(index)];
        if (text[0] == '!') {
          negated = true;
          text.erase(0, 1);
        }
      } else if (!shortName.empty()) {
        text = shortName + text;
      }
    }
  }
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::PinText]));
  canvas_.SetFont("Arial", CaptionFontHeight(-1));
  canvas_.SetFontColor(outOfRange ? RGBColor(255, 0, 0) : canvas_.PenColor());
  canvas_.SetBrushSolid(false);
  // This is the corner where the slanted part of DrawTap meets its straight line; every label is
  // placed from it.
  const TPixelPoint r = Symbol(6, 0);
  QString s = ToQ(text);
  if (Orientation == 0 || Orientation == 2) {
    // The question mark goes to the end nearest the anchor, which is the right end in orientation
    // 0 and the left in orientation 2.
    if (outOfRange) s = Orientation == 0 ? " " + s + " ? " : " ? " + s + " ";
    const int32_t cx = canvas_.TextWidth(s), cy = canvas_.TextHeight(s);
    int32_t x, y;
    if (Orientation == 0) {
      x = r.X + 1 - cx;
      y = r.Y + 2 - cy;
    } else if (negated) {
      // The overline is drawn at y + 1. The plain position would put it at r.Y, right on the tap's
      // line; two pixels lower it lands at r.Y + 2.
      x = r.X + 2;
      y = r.Y + 1;
    } else {
      x = r.X + 1;
      y = r.Y - 1;
    }
    canvas_.TextOut(x, y, s);
    if (outOfRange) {
      if (Orientation == 0)
        canvas_.Polyline({{x, y + cy - 2}, {x, y + 1}, {x + cx - 2, y + 1}, {x + cx - 2, y + cy - 2}, {x, y + cy - 2}});
      else
        canvas_.Polyline({{x, y + 1}, {x, y + cy - 2}, {x + cx, y + cy - 2}, {x + cx, y + 1}, {x, y + 1}});
    } else if (negated) {
      canvas_.Line(x - 2, y + 1, x + cx, y + 1);
    }
    return;
  }
  const int32_t cx = canvas_.TextWidth("H"), cy = canvas_.TextHeight("H");
  // Rows are spaced by four units taken from the height of "H", whatever the characters are. A
  // height of 16 gives unit 3 and step 12.
  const int32_t unit = 14 * cy / 64, step = 4 * unit;
  const auto n = static_cast<int32_t>(s.size());
  const int32_t e = Pitch / 4;
  if (Orientation == 1) {
    const int32_t x = r.X + e - cx - 1, y = r.Y + 1;
    if (outOfRange) {
      canvas_.TextOut(x, y, "?");
      for (int32_t m = 1; m <= n; ++m) canvas_.TextOut(x, y + m * step + 2 * unit, s.mid(m - 1, 1));
      // The question mark takes six units including its gap. With unit 3 and two characters, the
      // rows start at 0, 18 and 30 and the column is 42 high.
      const int32_t hh = n * step + 6 * unit;
      canvas_.Polyline({{x - e + 1 + cx, y},
                        {x - e - 1, y},
                        {x - e - 1, y + hh + 2},
                        {x - e + 1 + cx, y + hh + 2},
                        {x - e + 1 + cx, y}});
    } else {
      for (int32_t m = 1; m <= n; ++m) canvas_.TextOut(x, y + (m - 1) * step, s.mid(m - 1, 1));
    }
  } else {
    const int32_t hh = n * step + (outOfRange ? 6 * unit : 0);
    // The column ends at the anchor, so its full height must be known before the first character
    // is placed. Characters still read from top to bottom, with the question mark last, next to
    // the anchor.
    const int32_t x = r.X + e + 1, y = r.Y - hh - 2;
    for (int32_t m = 1; m <= n; ++m) canvas_.TextOut(x, y + (m - 1) * step, s.mid(m - 1, 1));
    if (outOfRange) {
      canvas_.TextOut(x, y + (4 * n + 2) * unit, "?");
      canvas_.Polyline(
          {{x - e - 1, y}, {x - e + 1 + cx, y}, {x - e + 1 + cx, y + hh + 2}, {x - e - 1, y + hh + 2}, {x - e - 1, y}});
    }
  }
}

}  // namespace zelk
