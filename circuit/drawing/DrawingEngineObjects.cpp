// The dispatcher that draws one object by kind, the wire and bus segments
// with their labels, and the captions.

#include <algorithm>
#include <cstdio>

#include "circuit/drawing/DrawingEngine.h"
#include "circuit/database/SegmentSets.h"
#include "circuit/values/LogicLevels.h"

namespace zelk {

namespace {

// Takes the bytes as UTF-8 with an explicit length, so a zero byte does not end the text. Lengths
// measured afterwards count UTF-16 units, not bytes.
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Pads just 0 to 9: 7 becomes "07", 12 stays "12" and -1 stays "-1". Sixteen bytes hold any 32-bit
// number with its sign and the final zero.
std::string TwoDigits(int v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, v >= 0 && v <= 9 ? "0%d" : "%d", v);
  return buffer;
}

// The caption as it is written: cut to Limit characters with "...", and
// without the "!" that marks where the overline starts (Bang, or -1).
QString ShownCaption(const std::string& text, int32_t limit, qsizetype& bang) {
  QString s = ToQ(text);
  // The cut comes before the search for "!", so a mark beyond the limit is lost and one inside it
  // counts towards the limit. The dots are extra: a limit of 10 can give 13 characters.
  if (limit > 0 && s.size() > limit) s = s.left(limit) + "...";
  bang = s.indexOf('!');
  // Just the first "!" goes, and bang then points at the first overlined character: "A!BC" becomes
  // "ABC" with bang 1.
  if (bang >= 0) s.remove(bang, 1);
  return s;
}

// Text below height 36 gets pen width 0; from there on the width grows with the height: 36 gives 2
// and 52 gives 3.
int32_t OverlineWidth(int32_t height) { return height < 36 ? 0 : (height - 4) / 16; }

// The name or catalogue caption of a component from the kinds' table, with
// its place beside the symbol; the board and text boxes write their own.
bool GenericCaption(const TDigitComp& obj, std::string& text, TGridPoint& place, int32_t& limit, int32_t& step) {
  const int kind = obj.Kind;
  // The range test must come before the table lookup, since kind is used directly as the index.
  if (kind < 0 || kind >= kKindCount || kind == kindVEX8 || kind == kindTextBox) return false;
  const TComponentLabels& labels = ComponentLabels[static_cast<size_t>(kind)];
  // These kinds show the object's own name; the others show the fixed caption from the table. An
  // empty text in either case means that there is no caption, and the outputs for place, limit and
  // step are then left untouched.
  const bool named = (kind >= 102 && kind <= 109) || (kind >= 111 && kind <= 119) || kind == 121 || kind == 187;
  text = named ? obj.Name : std::string(labels.Caption);
  if (text.empty()) return false;
  // Masking keeps the index within 0 to 3 whatever orientation is stored.
  const TCaptionPlace p = labels.Place[obj.Orientation & 3];
  place = {p.X, p.Y};
  limit = kind == kindFSM ? 14 : 10;
  step = labels.SizeStep;
  return true;
}

// A text box keeps its alignment as a number in the circuit file: 1 centre,
// 2 right, anything else left.
TTextAlign StoredTextAlign(int32_t stored) {
  return stored == 1 ? TTextAlign::Center : stored == 2 ? TTextAlign::Right : TTextAlign::Left;
}

}  // namespace

// Picks between the running level and the stored starting value. The stored one is converted to
// the same value codes, so the drawing methods need not know which source was used.
uint8_t TDrawingEngine::ValueOf(const TDigitComp& obj) const {
  return LiveValues ? obj.LogicLevel : TraceValueCode(IntegerToTraceValue(obj.InitialValue));
}

// Fills count codes, at most 8 because of the local buffer. Without a record every bit becomes 2,
// which the displays draw as dashes. The levels are read even when stored values are shown,
// because the result also tells whether a record exists.
void TDrawingEngine::MultiBitValues(const TDigitComp& obj, int count, uint8_t* values, bool& haveRecord) const {
  uint8_t live[8] = {};
  haveRecord = ReadAuxLevels(obj, count, live);
  for (int i = 0; i < count; ++i) {
    if (!haveRecord) {
      values[i] = 2;
    } else if (LiveValues) {
      values[i] = live[i];
    } else {
      const int32_t bit = IntegerBitValue(i, obj.InitialValue);
      // A negative result means that the stored value gives no plain bit here, and it is shown as
      // 2 as well.
      values[i] = bit < 0 ? 2 : static_cast<uint8_t>(bit);
    }
  }
}

// Sets up the state that the body, pin and caption methods rely on: selection, orientation, pixel
// origin, pen and brush. DrawBody must therefore not run for an object before this has been done
// for it.
void TDrawingEngine::DrawComponent(TDigitComp& obj, const TFSMPinNames* interpreter) {
  const int kind = obj.Kind;
  // Wires and buses have their own entry points, DrawWireSegment and DrawBusSegment. Returning
  // here, before any member is changed, leaves the drawing state as it was.
  if (kind == kindWire || kind == kindBus) return;
  ObjectSelected = SelectionColoring && obj.Selected;
  Orientation = obj.Orientation;
  // This keeps a pointer into the object, not a copy, so it is valid just as long as the object
  // lives and its links stay in place.
  if (MarkOpenEnds) CurrentLinks = &obj.Links;
  const TPixelPoint at = GridToPixel(obj.P1);
  ObjectX = at.X;
  ObjectY = at.Y;
  canvas_.SetBrushSolid(false);
  canvas_.SetPenMode(PenMode);
  canvas_.SetPenStyle(TPenStyle::Solid);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
  // The sprite route needs the plain copy mode, enabled sprites and a kind whose picture is
  // constant; everything else is drawn stroke by stroke.
  if (PenMode == TPenMode::Copy && SpritesEnabled && IsConstantKind(kind)) {
    DrawFromSprite(obj);
    return;
  }
  DrawBody(obj, interpreter);
}

// Maps the kind number to a symbol, then adds pins and captions. The chain of upper bounds works
// from low to high, and each branch relies on the earlier ones having failed, so the branches
// cannot be reordered. From 94 upwards the switch takes over.
void TDrawingEngine::DrawBody(TDigitComp& obj, const TFSMPinNames* interpreter) {
  const int kind = obj.Kind;
  // Right edges in grid units, indexed by the kind minus the first kind of its group. Kind 57
  // gives counterW[3], a box that ends at x = 77. Each group has eight kinds to match the eight
  // entries.
  static constexpr int32_t counterW[8] = {21, 29, 45, 77, 21, 25, 29, 33};
  static constexpr int32_t pipoW[8] = {17, 25, 41, 73, 15, 19, 23, 27};
  static constexpr int32_t shiftW[8] = {19, 27, 43, 75, 17, 21, 25, 29};
  static constexpr int32_t muxTop[4] = {-14, -16, -24, -40};
  static constexpr int32_t muxRight[4] = {11, 11, 11, 13};

  bool pins = true;
  if (kind <= 1) {
    DrawBufferSymbol();
  } else if (kind <= 13) {
    // Two runs of six kinds share one set of sizes: kinds 2 and 8 both give 0, and kinds 7 and 13
    // both give 5.
    const int n = (kind - 2) % 6;
    DrawAndSymbol(GateInputsFromStep(n));
  } else if (kind <= 25) {
    const int n = (kind - 14) % 6;
    DrawOrSymbol(TOrGate::Or, GateInputsFromStep(n));
  } else if (kind <= 31) {
    const int n = kind - 26;
    DrawOrSymbol(TOrGate::Xor, GateInputsFromStep(n));
  } else if (kind <= 39) {
    // Two runs of four kinds share the box sizes: kinds 35 and 39 both give index 3, a box up to
    // (13, -40).
    const int n = (kind - 32) % 4;
    DrawBox({1, -1}, {muxRight[n], muxTop[n]}, kBlockBox);
  } else if (kind == 40) {
    DrawBox({1, -1}, {11, -16}, kBlockBox);
  } else if (kind == 41 || kind == 43) {
    DrawBox({1, -1}, {11, -24}, kBlockBox);
  } else if (kind == 42) {
    DrawBox({1, -1}, {13, -40}, kBlockBox);
  } else if (kind == 44) {
    DrawBox({1, -2}, {11, -22}, kBlockBox);
  } else if (kind <= 50) {
    DrawBox({1, -1}, {11, -11}, kBlockBox);
    DrawClockMark(1, -6);
  } else if (kind <= 53) {
    DrawBox({1, -1}, {11, -11}, kBlockBox);
  } else if (kind <= 61) {
    DrawBox({1, -1}, {counterW[kind - 54], -13}, kBlockBox);
    DrawClockMark(1, -4);
  } else if (kind <= 69) {
    DrawBox({1, -1}, {pipoW[kind - 62], -11}, kBlockBox);
    DrawClockMark(1, -6);
  } else if (kind <= 77) {
    DrawBox({1, -1}, {shiftW[kind - 70], -11}, kBlockBox);
    DrawClockMark(1, -6);
  } else if (kind <= 85) {
    // This group and the next reuse the widths of shiftW and differ from it in the height of the
    // box.
    DrawBox({1, -1}, {shiftW[kind - 78], -10}, kBlockBox);
    DrawClockMark(1, -6);
  } else if (kind <= 93) {
    DrawBox({1, -1}, {shiftW[kind - 86], -13}, kBlockBox);
    DrawClockMark(1, -6);
  } else {
    switch (kind) {
      case kindWireNode:
      case kindBusNode:
        DrawNode(obj);
        pins = false;
        break;
      case kindBusTap:
        DrawTap();
        break;
      case kindBusSplit:
        DrawSplit();
        break;
      case kindHighLevel:
        DrawHighSymbol();
        break;
      case kindLowLevel:
        DrawLowSymbol();
        break;
      case kindClock:
        DrawClockGenerator(ValueOf(obj));
        break;
      case kindSwitch:
        DrawInputSwitch(ValueOf(obj));
        break;
      case kindPushButton:
        DrawPushButton(ValueOf(obj), TraceValueCode(IntegerToTraceValue(obj.InitialValue)));
        break;
      case kindDip4:
      case kindDip4Bus:
      case kindDip8:
      case kindDip8Bus: {
        // The comparison relies on both four-bit kinds being numbered no higher than kindDip4Bus
        // and both eight-bit kinds above it.
        const int count = kind <= kindDip4Bus ? 4 : 8;
        uint8_t live[8] = {};
        // Without a record n stays 0 and the switches are drawn as off, unlike the LED arrays,
        // which then show undefined bits.
        int32_t n = 0;
        if (ReadAuxLevels(obj, count, live))
          n = LiveValues ? BitsToInteger(live, static_cast<size_t>(count)) : obj.InitialValue;
        DrawDipSwitches(count, n);
        break;
      }
      case kindBitDisplay:
        DrawBitDisplay(ValueOf(obj));
        break;
      case kindTestPoint:
        DrawTestPoint(ValueOf(obj));
        break;
      case kindLed4:
      case kindLed4Bus:
      case kindLed8:
      case kindLed8Bus: {
        const int count = kind <= kindLed4Bus ? 4 : 8;
        uint8_t values[8];
        bool record;
        MultiBitValues(obj, count, values, record);
        // The record flag is not needed here, because MultiBitValues has already put 2 into the
        // places of missing bits.
        DrawLedArray(count, values, count - 1);
        break;
      }
      case kindHex1:
      case kindHex1Bus:
      case kindLegacyHexDisplay: {
        uint8_t live[4] = {};
        // -1 is passed on when there is no number to show: stored values are selected or the
        // record cannot be read.
        int32_t n = -1;
        if (LiveValues && ReadAuxLevels(obj, 4, live)) n = BitsToInteger(live, 4);
        if (kind == kindLegacyHexDisplay)
          DrawLegacyHexDisplay(n);
        else
          DrawHexDisplay(n);
        break;
      }
      case kindHex2:
      case kindHex2Bus: {
        uint8_t values[8];
        bool record;
        MultiBitValues(obj, 8, values, record);
        DrawTwoDigitHexDisplay(values);
        break;
      }
      case kindFSM:
        DrawBox({-3, 3}, {15, -32}, kBlockBox);
        DrawStateMachineClockMark(2, 3);
        break;
      case kindVEX8: {
        DrawBox({1, -1}, {63, -71}, kBlockBox);
        DrawVEX8Board(obj);
        // The board draws its pins itself, before the buttons, and then clears the flag so that
        // the common step at the end does not draw them a second time.
        DrawPins(obj, interpreter);
        uint8_t clock = 0;
        // While running, the level just read stands. With stored values it is replaced by the
        // starting value, but only if a record exists; without one, clock stays 0.
        if (ReadAuxLevels(obj, 1, &clock) && !LiveValues) clock = TraceValueCode(IntegerToTraceValue(obj.InitialValue));
        DrawVEX8BoardButtons(clock);
        pins = false;
        break;
      }
      case kindTimer:
        DrawBox({1, -1}, {11, -15}, kBlockBox);
        DrawClockMark(1, -6);
        break;
      case kindTextBox:
        DrawTextBox(obj);
        pins = false;
        break;
      case 123:
        DrawLegacyNotSymbol();
        break;
      default:
        if (kind >= 124 && kind <= 135) {
          const int n = (kind - 124) % 6;
          DrawLegacyAndSymbol(GateInputsFromStep(n));
        } else if (kind >= 136 && kind <= 153) {
          const int n = (kind - 136) % 6;
          // Three runs of six kinds: the first two are Or, and from 148 on they are Xor. Kind 150
          // gives n = 2 and Xor.
          DrawLegacyOrSymbol(kind >= 148 ? TOrGate::Xor : TOrGate::Or, GateInputsFromStep(n));
        } else if (kind >= 154 && kind <= 157) {
          DrawLegacyBox({0, 0}, {12, -12});
          DrawClockMark(0, -6);
        } else if (kind == 158) {
          DrawLegacyBox({0, 0}, {12, -12});
        } else if (kind >= 159 && kind <= 166) {
          DrawLegacyBox({0, 0}, {12, -16});
        } else if (kind == 167 || kind == 168) {
          DrawLegacyBox({0, 0}, {12, -20});
        } else if (kind >= 169 && kind <= 177) {
          DrawLegacyBox({0, 0}, {20, -10});
          DrawClockMark(0, -4);
        } else if (kind >= 178 && kind <= 180) {
          DrawLegacyBox({0, 0}, {20, -14});
          DrawClockMark(0, -4);
        } else if (kind >= 181 && kind <= 183) {
          DrawLegacyBox({1, -1}, {24, -11});
          DrawClockMark(1, -8);
        } else if (kind >= 184 && kind <= 186) {
          DrawLegacyBox({0, 0}, {20, -14});
          DrawClockMark(0, -10);
        } else if (kind == kindLegacyAdder) {
          DrawBox({1, -1}, {25, -11}, kBlockBox);
        } else {
          // A kind that no branch recognises gets neither body nor pins, though the caption step
          // below still runs.
          pins = false;
        }
        break;
    }
  }
  if (pins) DrawPins(obj, interpreter);
  if (CompleteDrawing) DrawCaptions(obj);
}

// Expects a horizontal or vertical segment, since the ends are sorted separately in x and y. The
// selection flag and the pen and brush settings are changed even when the segment has no length
// and nothing is drawn.
void TDrawingEngine::DrawWireSegment(TGridPoint p1, TGridPoint p2, int64_t link1, int64_t link2, bool selected) {
  ObjectSelected = selected && SelectionColoring;
  const TPixelPoint a = GridToPixel(p1), b = GridToPixel(p2);
  canvas_.SetBrushSolid(false);
  canvas_.SetPenStyle(WirePenStyle);
  canvas_.SetPenMode(PenMode);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Wire]));
  if (a == b) return;
  int x1 = std::min(a.X, b.X), y1 = std::min(a.Y, b.Y), x2 = std::max(a.X, b.X), y2 = std::max(a.Y, b.Y);
  // The far end is moved one pixel on so that the last pixel of the wire is covered: from x = 10
  // to 20 the line is drawn to 21.
  if (x1 == x2)
    ++y2;
  else
    ++x2;
  SetPenWidth(WirePenWidth);
  canvas_.Line(x1, y1, x2, y2);
  if (MarkOpenEnds) {
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::OpenPin]));
    canvas_.SetPenStyle(TPenStyle::Solid);
    // The markers use the unsorted points a and b. The sorted ones could swap the ends and pair a
    // link with the wrong point.
    DrawOpenWireEndMarker(a, link1);
    DrawOpenWireEndMarker(b, link2);
  }
}

// A bare line without an object: the missing segment set means that no bus name can appear, and
// the label rectangle goes into a local that is thrown away.
void TDrawingEngine::DrawBusLine(TGridPoint p1, TGridPoint p2) {
  TGridRect rect;
  DrawBus(p1, p2, TBusFormat{-1, -1, 0, -1}, nullptr, false, rect);
}

// Writes the label's place back into obj.LabelRect, which is why the object is not const.
void TDrawingEngine::DrawBusSegment(TDigitComp& obj) {
  DrawBus(obj.P1, obj.P2, obj.BusFormat, obj.SegmentSet, obj.Selected, obj.LabelRect);
}

void TDrawingEngine::DrawBus(TGridPoint p1, TGridPoint p2, const TBusFormat& format, const TSegmentSet* set,
                             bool selected, TGridRect& labelRect) {
  ObjectSelected = selected && SelectionColoring;
  const TPixelPoint a = GridToPixel(p1), b = GridToPixel(p2);
  canvas_.SetBrushSolid(false);
  canvas_.SetPenStyle(WirePenStyle);
  canvas_.SetPenMode(PenMode);
  SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Bus]));
  // Set before the early returns, so that Left = -1 tells that no labels were drawn and an old
  // place is not kept. Otherwise the rectangle holds pixels of the current view, not grid units.
  labelRect.Left = -1;
  if (a == b) return;
  const int x1 = std::min(a.X, b.X), y1 = std::min(a.Y, b.Y), x2 = std::max(a.X, b.X), y2 = std::max(a.Y, b.Y);
  SetPenWidth(BusPenWidth);
  canvas_.Line(x1, y1, x2, y2);
  // In Xor mode the bus is just a line; the labels are left out.
  if (PenMode == TPenMode::Xor) return;

  const bool horizontal = y1 == y2;
  const int32_t w = format.Width, lo = format.LowestIndex, pos = format.LabelPosition, flags = format.LabelFlags;
  // Both ends of the range are included: a lowest index of 4 and a width of 8 give 11, shown as
  // "04..11" on a horizontal bus and "04:11" on a vertical one.
  const int32_t hi = lo + w - 1;
  std::string texts[4];
  bool shown[4] = {};
  // A set flag bit hides its label: 8 the bus name, 4 the short name, 2 the index range and 1 the
  // width. The names also need a segment set.
  if (!(flags & 8) && set) texts[0] = set->GetBusName();
  if (!(flags & 4) && set) texts[1] = set->GetBusShortName();
  if (!(flags & 2)) texts[2] = TwoDigits(lo) + (horizontal ? ".." : ":") + TwoDigits(hi);
  if (!(flags & 1)) texts[3] = std::to_string(w);
  for (int i = 0; i < 4; ++i) shown[i] = !texts[i].empty();
  if (!shown[0] && !shown[1] && !shown[2] && !shown[3]) return;

  canvas_.SetBrushSolid(true);
  KeepColor = true;
  canvas_.SetBrushColor(EffectiveColor(Palette[TDrawingColorIndex::BusLabelFill]));
  const TColor textColor = EffectiveColor(Palette[TDrawingColorIndex::BusLabelText]);
  canvas_.SetFontColor(textColor);
  int32_t nudge = 0;
  canvas_.SetFont("Arial", BusLabelFontHeight(nudge));
  const TColor frameColor = EffectiveColor(Palette[TDrawingColorIndex::BusLabelFrame]);
  SetPenColor(frameColor);
  SetPenWidth(WirePenWidth);
  KeepColor = false;
  const TColor busColor = EffectiveColor(Palette[TDrawingColorIndex::Bus]);

  const int32_t p = Pitch;
  // The lowest bit forced into t makes the pen width odd, so it has a middle pixel. At pitch 8 and
  // BusPenWidth 5: h = 4, bw = 2, t = 3, stub = 6, tick = 7 and extra = 14.
  const int32_t h = p / 2, bw = BusPenWidth / 2, t = bw | 1, stub = 2 * t, tick = 2 * h - 1, extra = 2 * h + 2 * t;
  QString q[4];
  int32_t sizes[4] = {};
  int32_t sum = 0;
  // Labels on a vertical bus are written letter below letter, and 13/16 of the text height sets
  // the letters closer than normal lines.
  const int32_t step = horizontal ? 0 : canvas_.TextHeight("H") * 13 / 16;
  for (int i = 0; i < 4; ++i) {
    if (!shown[i]) continue;
    q[i] = ToQ(texts[i]);
    if (horizontal)
      sizes[i] = canvas_.TextWidth(q[i]) + 2 * h + 1 + (i == 3 ? extra : 0);
    else
      sizes[i] = static_cast<int32_t>(q[i].size()) * step + 3 * h + (i == 3 ? extra : 0);
    sum += sizes[i];
  }
  // One pitch stays free at each end of the bus. If the labels do not fit together in the rest,
  // none is drawn, and labelRect keeps its -1.
  const int32_t room = (horizontal ? x2 - x1 : y2 - y1) - 2 * p - sum;
  if (room <= 0) return;
  // Maps the position to a shift between 0 and room: with room 100, position -16383 gives 0, 0
  // gives 50 and 16383 gives 100. The product is formed in 64 bits because it can outgrow 32.
  const int32_t shift = static_cast<int32_t>((room + static_cast<int64_t>(pos) * room / 16383) / 2);
  int32_t start = (horizontal ? x1 : y1) + p + shift;
  const int32_t top = y1 - bw - h, bottom = y1 + bw + h + 1;
  const int32_t left = x1 - bw - h, right = x1 + bw + h + 1;
  labelRect = horizontal ? TGridRect{start, top, start + sum, bottom} : TGridRect{left, start, right, start + sum};

  // Boxes are drawn first, with the solid brush, and their starts are remembered. The texts follow
  // in a second loop, after the brush has been made hollow.
  int32_t boxStart[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!shown[i]) continue;
    boxStart[i] = start;
    SetPenColor(frameColor);
    SetPenWidth(WirePenWidth);
    if (horizontal)
      canvas_.RoundRect(start, top, start + sizes[i], bottom, p, p);
    else
      canvas_.RoundRect(left, start, right, start + sizes[i], p, p);
    // The width label carries a small picture of the bus, a short piece crossed by a slash. The
    // space for it was reserved through extra.
    if (i == 3) {
      SetPenColor(busColor);
      SetPenWidth(t);
      const int32_t s0 = start + tick;
      if (horizontal)
        canvas_.Line(s0, y1, s0 + stub + 1, y1);
      else
        canvas_.Line(x1, s0, x1, s0 + stub + 1);
      KeepColor = true;
      SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::BusLabelText]));
      KeepColor = false;
      SetPenWidth(WirePenWidth);
      // The slash is two parallel strokes one pixel apart, drawn after the bus piece so that it
      // lies on top.
      if (horizontal)
        canvas_.Polyline({{s0, y1 + t}, {s0 + stub, y1 - t}, {s0 + stub + 1, y1 - t}, {s0, y1 + t + 1}});
      else
        canvas_.Polyline({{x1 - t, s0}, {x1 + t, s0 + stub}, {x1 + t, s0 + stub + 1}, {x1 - t - 1, s0}});
    }
    start += sizes[i];
  }
  canvas_.SetBrushSolid(false);
  for (int i = 0; i < 4; ++i) {
    if (!shown[i]) continue;
    // Skips the slash picture in the width box: with the numbers above the text starts 19 pixels
    // in, against 5 in the other boxes.
    const int32_t lead = i == 3 ? extra + h + 1 : h + 1;
    if (horizontal) {
      canvas_.TextOut(boxStart[i] + lead, y1 - canvas_.TextHeight("B") / 2 + nudge, q[i]);
    } else {
      const int32_t x = x1 - canvas_.TextWidth("H") / 2;
      for (qsizetype c = 0; c < q[i].size(); ++c)
        canvas_.TextOut(x, boxStart[i] + lead + static_cast<int32_t>(c) * step, q[i].mid(c, 1));
    }
  }
}

void TDrawingEngine::DrawCaptionText(const std::string& text, int32_t x, int32_t y, TTextAlign align, int32_t limit,
                                     int32_t step) {
  canvas_.SetBrushSolid(false);
  const TColor color = EffectiveColor(Palette[TDrawingColorIndex::Caption]);
  canvas_.SetFontColor(color);
  const int32_t height = CaptionFontHeight(step);
  // The font must be set before any width is measured, since the overline and the alignment below
  // are both computed from those widths.
  canvas_.SetFont("Arial", height);
  qsizetype bang = -1;
  const QString s = ShownCaption(text, limit, bang);
  if (s.isEmpty()) return;
  // The width of the text before the mark is where the overline starts; it then runs to the end of
  // the text. -1 means no overline.
  const int32_t prefix = bang >= 0 ? canvas_.TextWidth(s.left(bang)) : -1;
  const int32_t width = canvas_.TextWidth(s);
  // x is the left edge, the middle or the right edge of the text, depending on the alignment; y is
  // its top in each case, which is where the overline is drawn.
  if (align == TTextAlign::Center)
    x -= width / 2;
  else if (align == TTextAlign::Right)
    x -= width;
  canvas_.TextOut(x, y, s);
  if (prefix >= 0) {
    SetPenWidth(OverlineWidth(height));
    SetPenColor(color);
    canvas_.Line(x + prefix, y, x + width, y);
  }
}

void TDrawingEngine::DrawTextBoxText(const std::string& text, const TPixelRect& box, const TTextBoxFont& font,
                                     int32_t margin, TTextAlign align) {
  static constexpr const char* names[4] = {"Arial", "Courier New", "Times New Roman", "Symbol"};
  static constexpr int32_t sizes[14] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 48};
  // The indices come with the stored text box, so they are clamped: a face index of 7 gives the
  // last face instead of reading past the table.
  const char* name = names[std::clamp(font.FaceIndex, 0, 3)];
  const int32_t size = sizes[std::clamp(font.SizeIndex, 0, 13)];
  KeepColor = true;
  canvas_.SetFontColor(EffectiveColor(font.Color));
  KeepColor = false;
  // The size grows with the pitch: size 16 at pitch 8 gives 16 * 8 * 20 / 64 = 40.
  canvas_.SetFont(name, size * Pitch * 20 / 64, font.Bold, font.Italic);
  canvas_.SetBrushSolid(false);
  QString s = text.empty() ? QString("-- Text Box --") : ToQ(text);
  s.remove('\r');
  // The margin counts half pitches, and room for the border comes on top. Margin 1 at pitch 8 with
  // pen width 0 gives 4 + 2 = 6 pixels.
  const int32_t m = (margin * Pitch) / 2 + (WirePenWidth == 0 ? 2 : 2 * WirePenWidth);
  canvas_.TextRect(box.Left + m, box.Top + m, box.Right - m, box.Bottom - m, s, align);
}

void TDrawingEngine::DrawCaptions(const TDigitComp& obj) {
  const int kind = obj.Kind;
  if (kind == kindVEX8) {
    const TPixelPoint ref = BoxCornerAt({26, -110, 102, -34});
    const int32_t p = Pitch;
    using enum TTextAlign;
    // Places are given in half pitches from the reference corner, with negative y upwards; a limit
    // of 0 leaves the text uncut.
    auto line = [&](int32_t x, int32_t y, TTextAlign align, int32_t step, int32_t limit, const std::string& text) {
      DrawCaptionText(text, ref.X + (x * p) / 2, ref.Y + (y * p) / 2, align, limit, step);
    };
    if (!obj.Name.empty()) line(3, -76, Left, 1, 0, obj.Name);
    // Without a text source the board counts as unloaded. The state and cycle texts then stay
    // empty, so the placeholder is shown and the cycle is left out.
    const bool loaded = boardTexts_ && boardTexts_->IsProgramLoaded(obj);
    const std::string fileName = obj.Firmware ? obj.Firmware->FileName : std::string();
    // The limit covers the whole line. The opening words and quote take 11 characters, so 19
    // remain for the file name and its closing quote before the dots appear.
    line(3, -7, Left, 1, 30, loaded ? "Firmware: \"" + fileName + "\"" : std::string("Firmware: <unloaded>"));
    std::string state, cycle;
    if (loaded) boardTexts_->GetStateTexts(obj, state, cycle);
    line(4, -63, Left, 1, 24, state.empty() ? std::string("<current instruction>") : state);
    if (!cycle.empty()) line(70, -46, Right, 1, 10, cycle);
    line(20, -47, Center, 3, 0, "VEX8");
    line(35, -39, Right, 0, 0, "(cpu)");
    line(72, -39, Right, 0, 0, "Control Logic");
    line(20, -22, Center, 3, 0, "ROM");
    line(35, -14, Right, 0, 0, "32kB");
    line(57, -22, Center, 3, 0, "RAM");
    line(72, -14, Right, 0, 0, "32kB");
    line(74, -71, Right, 0, 0, "(VEX8 Microcomputer)");
    return;
  }
  if (kind == kindTextBox) {
    // The cast gives null if the object has no data or data of another type, and then nothing is
    // written. P2 serves as a size here: (10, 4) at pitch 8 is a box 80 wide and 32 high, above
    // and to the right of the origin.
    if (const auto* data = dynamic_cast<const TTextBoxData*>(obj.AuxData.get()))
      DrawTextBoxText(data->Text, {ObjectX, ObjectY - obj.P2.Y * Pitch, ObjectX + obj.P2.X * Pitch, ObjectY},
                      {data->FontNameIndex, data->FontHeightIndex, data->FontColor, data->Bold, data->Italic},
                      data->TextMargin, StoredTextAlign(data->TextAlign));
    return;
  }
  TGridPoint place{};
  int32_t limit = 0, step = 0;
  std::string text;
  if (!GenericCaption(obj, text, place, limit, step)) return;
  DrawCaptionText(text, ObjectX + place.X * Pitch, ObjectY + place.Y * Pitch, TTextAlign::Left, limit, step);
}

// Measures what DrawCaptionText would write for a generic caption, in pixels from the grid's
// origin and at the pitch given, not the current one. Text, font and place must stay the same in
// both. It changes the canvas font, and rect is untouched when it returns false.
bool TDrawingEngine::CaptionExtent(const TDigitComp& obj, int32_t pitch, TPixelRect& rect) {
  TGridPoint place{};
  int32_t limit = 0, step = 0;
  std::string text;
  if (pitch < 1 || !GenericCaption(obj, text, place, limit, step)) return false;
  qsizetype bang = -1;
  const QString s = ShownCaption(text, limit, bang);
  if (s.isEmpty()) return false;
  const int32_t height = CaptionFontHeightAt(pitch, step);
  canvas_.SetFont("Arial", height);
  // Computed in 64 bits, so huge coordinates cannot overflow. The next test then accepts half the
  // 32-bit range, which leaves room for the text's own width and height.
  const int64_t x = (int64_t{obj.P1.X} + place.X) * pitch, y = (int64_t{obj.P1.Y} + place.Y) * pitch;
  if (x < INT32_MIN / 2 || x > INT32_MAX / 2 || y < INT32_MIN / 2 || y > INT32_MAX / 2) return false;
  const QRect r = canvas_.TextExtent(static_cast<int>(x), static_cast<int>(y), s);
  // A wide overline has round caps and stands half above the text's top.
  const int32_t over = bang >= 0 ? OverlineWidth(height) / 2 + 1 : 0;
  // QRect's right() and bottom() name the last pixel inside, so 1 is added to get edges that lie
  // just outside.
  rect = {r.left() - over, std::min(r.top(), static_cast<int>(y) - over), r.right() + 1 + over, r.bottom() + 1};
  return true;
}

// Joins the bounds, with their corners put in order first, and the caption's extent. Objects
// without a generic caption, text boxes and the board among them, keep their bounds.
TGridRect TDrawingEngine::DrawnGridRect(const TDigitComp& obj, int32_t pitch) {
  const TGridRect& b = obj.Bounds;
  TGridRect r{std::min(b.Left, b.Right), std::min(b.Top, b.Bottom), std::max(b.Left, b.Right),
              std::max(b.Top, b.Bottom)};
  TPixelRect c;
  if (!CaptionExtent(obj, pitch, c)) return r;
  // Integer division cuts towards zero, so both helpers correct it to round outwards. At pitch 8,
  // down turns -17 into -3 and up turns 17 into 3. The pitch is at least 1 here, because
  // CaptionExtent refuses smaller ones.
  auto down = [pitch](int32_t v) { return v / pitch - (v % pitch < 0 ? 1 : 0); };
  auto up = [pitch](int32_t v) { return v / pitch + (v % pitch > 0 ? 1 : 0); };
  r.Left = std::min(r.Left, down(c.Left));
  r.Top = std::min(r.Top, down(c.Top));
  r.Right = std::max(r.Right, up(c.Right));
  r.Bottom = std::max(r.Bottom, up(c.Bottom));
  return r;
}

// Starts from the database's own rectangle and widens it by each object's drawn extent, so it can
// grow but not shrink. If the database has no rectangle for the scope, the result is false and no
// captions are measured.
bool TDrawingEngine::DrawnBoundingRect(const TCircuitDatabase& db, TObjectScope scope, int32_t pitch, TGridRect& rect) {
  if (!db.GetBoundingRect(scope, rect)) return false;
  auto take = [&](const TDigitComp* o) {
    // Empty places in the lists are skipped.
    if (!o) return;
    const TGridRect d = DrawnGridRect(*o, pitch);
    rect = {std::min(rect.Left, d.Left), std::min(rect.Top, d.Top), std::max(rect.Right, d.Right),
            std::max(rect.Bottom, d.Bottom)};
  };
  if (scope == TObjectScope::PasteGroup) {
    for (int i = 0; i < db.PasteCount(); ++i) take(db.PasteItemAt(i));
  } else if (scope == TObjectScope::Selection) {
    for (const TDigitComp* o : db.SelectionList()) take(o);
  } else {
    for (int i = 0; i < db.ItemCount(); ++i) take(db.ItemAt(i));
  }
  return true;
}

}  // namespace zelk
