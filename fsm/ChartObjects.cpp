/*
 * Supplies the arithmetic and text rules shared by whatever handles chart objects: signal lookup,
 * hit tests and rectangle moves, the fixed connection points of each block kind, and lower-casing
 * of UTF-8 names. The functions keep no state; apart from NormalizePoints and
 * ComputeConnectionPoints, which write to their arguments, they return a new value.
 * ComputeConnectionPoints works from the coordinates alone, so it has to be called again after a
 * block moves. SameTextIgnoreCase compares through LowerName, whereas the two index lookups
 * compare names exactly.
 */
#include "fsm/ChartObjects.h"

#include <algorithm>

namespace gant {

int TSignalLists::InputIndex(const std::string& name) const {
  // On a repeated name the first entry wins. Index 0 is the most significant bit, so callers turn
  // the index round to get a bit position.
  for (size_t i = 0; i < Inputs.size(); ++i)
    if (Inputs[i].Name == name) return static_cast<int>(i);
  return -1;
}

int TSignalLists::OutputIndex(const std::string& name) const {
  for (size_t i = 0; i < Outputs.size(); ++i)
    if (Outputs[i].Name == name) return static_cast<int>(i);
  return -1;
}

bool PointsEqual(TPoint a, TPoint b) { return a.X == b.X && a.Y == b.Y; }

bool PointInRect(TPoint p, const TRect& r) {
  // The edges belong to the rectangle. Left must not exceed Right, nor Top Bottom, or no point
  // matches.
  return r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom;
}

bool PointOnRectCorner(TPoint p, const TRect& r) {
  return (p.X == r.Left || p.X == r.Right) && (p.Y == r.Top || p.Y == r.Bottom);
}

bool PointNear(TPoint p, int32_t x, int32_t y, int32_t t) {
  // The tolerance spans a square, not a circle: with t = 2 a point off by 2 in both directions is
  // still near.
  return x - t <= p.X && p.X <= x + t && y - t <= p.Y && p.Y <= y + t;
}

int HitLineEnd(TPoint p, const TRect& r, uint8_t direction, int32_t t) {
  // 2 is the end the line was drawn from and 3 the end it was drawn to. For a line from (10,20) to
  // (50,20) with t = 2, the point (49,21) gives 3 if drawn rightwards and 2 if drawn leftwards.
  // NoDirection counts as backwards, and on a very short line the top left end wins.
  const bool forwards = direction == LineRight || direction == LineDown;
  if (PointNear(p, r.Left, r.Top, t)) return forwards ? 2 : 3;
  if (PointNear(p, r.Right, r.Bottom, t)) return forwards ? 3 : 2;
  return 0;
}

bool RectInRect(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
         inner.Bottom <= outer.Bottom;
}

TPoint PointAdd(TPoint a, TPoint b) { return {a.X + b.X, a.Y + b.Y}; }

TPoint RectTopLeftMinus(const TRect& r, TPoint offset) { return {r.Left - offset.X, r.Top - offset.Y}; }

// Division cuts towards zero, so a sum of 3 gives 1 and a sum of -3 gives -1.
TPoint Midpoint(TPoint a, TPoint b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

TRect InflateRectBy(const TRect& r, int32_t d) { return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }

TRect OffsetRectBy(const TRect& r, TPoint o) { return {r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y}; }

TPoint PointDiff(TPoint a, TPoint b) { return {a.X - b.X, a.Y - b.Y}; }

void NormalizePoints(TPoint& a, TPoint& b) {
  // X and Y are swapped separately, so the results can be corners that neither point was: (5,1)
  // and (2,8) become (2,1) and (5,8).
  if (b.X < a.X) std::swap(a.X, b.X);
  if (b.Y < a.Y) std::swap(a.Y, b.Y);
}

TPoint ClampPointToRect(TPoint p, const TRect& r) {
  // std::clamp needs its low bound not above its high one, so the sides are ordered first and a
  // reversed rectangle works too.
  return {std::clamp(p.X, std::min(r.Left, r.Right), std::max(r.Left, r.Right)),
          std::clamp(p.Y, std::min(r.Top, r.Bottom), std::max(r.Top, r.Bottom))};
}

TRect KeepRectInside(const TRect& r, const TRect& bounds) {
  // The size is kept and at most one side per axis is corrected. Within 0 to 100, a span of 90 to
  // 120 moves by -20 to 70 to 100; a span wider than the bounds still sticks out on one side.
  TPoint shift;
  if (r.Left < bounds.Left)
    shift.X = bounds.Left - r.Left;
  else if (r.Right > bounds.Right)
    shift.X = bounds.Right - r.Right;
  if (r.Top < bounds.Top)
    shift.Y = bounds.Top - r.Top;
  else if (r.Bottom > bounds.Bottom)
    shift.Y = bounds.Bottom - r.Bottom;
  return OffsetRectBy(r, shift);
}

char FilterNameKey(size_t currentLength, size_t maxLength, char key, TNameCase nameCase) {
  // Tested before the length, so that a full field can still be shortened.
  if (key == 8) return key;
  const bool upper = key >= 'A' && key <= 'Z';
  const bool lower = key >= 'a' && key <= 'z';
  const bool digit = key >= '0' && key <= '9';
  if (!upper && !lower && !digit) return 0;
  if (currentLength >= maxLength) return 0;
  if (nameCase == TNameCase::Upper && lower) return static_cast<char>(key - 'a' + 'A');
  if (nameCase == TNameCase::Lower && upper) return static_cast<char>(key - 'A' + 'a');
  return key;
}

void ComputeConnectionPoints(TObjRecord& o) {
  // Coordinates come from files: wrap instead of overflowing.
  auto at = [](int32_t v, int32_t d) { return static_cast<int32_t>(static_cast<int64_t>(v) + d); };
  // All offsets assume blocks 40 units wide. A box from (100,50) to (140,90) has its entry at
  // (120,50) and its exits at (120,90). For diamonds (X1,Y1) is the top corner itself: (120,50)
  // and (140,90) give bottom (120,90), right (140,70) and left (100,70).
  const TPoint top{o.X1, o.Y1};
  const TPoint bottom{at(o.X2, -20), o.Y2};
  const TPoint right{o.X2, at(o.Y2, -20)};
  const TPoint left{at(o.X2, -40), at(o.Y2, -20)};
  switch (o.Kind) {
    case BoxKind:
      o.Entry = {at(o.X1, 20), o.Y1};
      o.Exit0 = bottom;
      o.Exit1 = bottom;
      return;
    case DiamondD01:
      o.Entry = top;
      o.Exit0 = bottom;
      o.Exit1 = right;
      return;
    case DiamondD10:
      o.Entry = top;
      o.Exit0 = right;
      o.Exit1 = bottom;
      return;
    case DiamondS01:
      o.Entry = top;
      o.Exit0 = bottom;
      o.Exit1 = left;
      return;
    case DiamondS10:
      o.Entry = top;
      o.Exit0 = left;
      o.Exit1 = bottom;
      return;
    case DiamondC01:
      o.Entry = top;
      o.Exit0 = left;
      o.Exit1 = right;
      return;
    case DiamondC10:
      o.Entry = top;
      o.Exit0 = right;
      o.Exit1 = left;
      return;
    default:
      // Lines and records without a kind keep the points they had.
      return;
  }
}

namespace {

// Lower case of one code point among the Latin letters Windows-1252 holds.
char32_t LowerCodePoint(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  // 0xD7 is the multiplication sign, which sits among the capitals and has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // The lower case of these letters is not 32 further on, so each is mapped by hand.
  switch (c) {
    case 0x160:
      return 0x161;
    case 0x152:
      return 0x153;
    case 0x17D:
      return 0x17E;
    case 0x178:
      return 0xFF;
    default:
      return c;
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string LowerName(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(LowerCodePoint(b));
      ++i;
      continue;
    }
    // Only two-byte sequences hold letters that change; copy anything else.
    if ((b & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // Five bits come from the lead byte and six from the next: C3 89 gives 0xC9, which becomes
      // 0xE9 and is written as C3 A9.
      const char32_t c = (static_cast<char32_t>(b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      AppendUtf8(out, LowerCodePoint(c));
      i += 2;
      continue;
    }
    // Longer sequences and malformed bytes pass through one byte at a time; a continuation byte
    // cannot be mistaken for a lead byte by the test above.
    out += text[i];
    ++i;
  }
  return out;
}

bool SameTextIgnoreCase(const std::string& a, const std::string& b) { return LowerName(a) == LowerName(b); }

}  // namespace gant
