/*
 * Turns a grid pitch and an orientation into integers for drawing and hit-testing a schematic.
 * OrientationDirection gives a cosine and sine, and TurnOffset, the transform table, the turned
 * outlines and RotatedBoxEdges build on that pair, so a change of its sign convention reaches them
 * together. Symbols are described unturned, with Y growing downward, and then turned in quarter
 * steps. Hit tests run the same geometry the other way, from a point to a bit or region. No state
 * is kept between calls; results go to return values or to the caller's structures.
 */
#include "circuit/drawing/DrawingGeometry.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "circuit/database/CircuitDatabase.h"

namespace zelk {

// Floor and the distance to it decide the result, also for negatives: 2.5 gives 2, 3.5 gives 4,
// -1.5 has floor -2, which is even, and gives -2. The result must fit in int32_t, because the
// final cast does not check.
int32_t RoundHalfEven(long double value) {
  // nearbyint honours the rounding mode, which is to-nearest-even unless
  // someone changed it; do not depend on that.
  const long double lower = std::floor(value);
  const long double diff = value - lower;
  long double r;
  if (diff < 0.5L)
    r = lower;
  else if (diff > 0.5L)
    r = lower + 1;
  else
    r = std::fmod(lower, 2.0L) == 0 ? lower : lower + 1;
  return static_cast<int32_t>(r);
}

int32_t ScaledPenWidth(int32_t a, int32_t pitch) {
  if (pitch < 10) return 0;
  // Halving before the doubling makes the width odd for non-negative input, so a line has a centre
  // pixel. At pitch 10, a = 30 gives 400 / 200 = 2 and so 5, while a = 5 gives 150 / 200 = 0 and
  // so 1.
  return (a * pitch + 100) / 200 * 2 + 1;
}

// Writes five fields and leaves the rest of m as it was, so m may hold values of two different
// pitches afterwards. ComputeMetrics calls it first to fill the part both share.
void ComputeBasicMetrics(int32_t pitch, TDrawingMetrics& m) {
  m.Pitch = pitch;
  m.HalfPitch = (pitch + 1) / 2;
  m.BusPenWidth = 2 * ((pitch + 1) / 2) + 1;
  m.WireNodeRadius = (pitch + 1) / 2;
  // At pitch 10 this is 9 - 8 / 4 = 7, against 5 for a wire node.
  m.BusNodeRadius = (pitch - 1) - (pitch - 2) / 4;
}

TDrawingMetrics ComputeMetrics(int32_t pitch) {
  TDrawingMetrics m;
  ComputeBasicMetrics(pitch, m);
  // The floor of 2 matters at small pitches: pitch 2 would give 6 / 4 = 1.
  m.ThreeQuarterPitch = std::max(3 * pitch / 4, 2);
  m.WirePenWidth = ScaledPenWidth(10, pitch);
  m.ThinPenWidth = ScaledPenWidth(5, pitch);
  m.GatePenWidth = m.BoxPenWidth = m.PinPenWidth = ScaledPenWidth(30, pitch);
  m.OpenMarkHalfSize = m.HighSymbolRadius = m.HalfPitch;
  // Needs ThreeQuarterPitch and PinPenWidth, so it must come after both. At pitch 10 it is 7 - 10
  // / 8 = 6.
  m.BubbleRadius = m.ThreeQuarterPitch - (2 * m.PinPenWidth) / 8;
  return m;
}

TGridPoint OrientationDirection(int orientation) {
  switch (orientation) {
    case 1:
      return {0, 1};
    case 2:
      return {-1, 0};
    case 3:
      return {0, -1};
    default:
      return {1, 0};
  }
}

// Orientation 1 turns (3, 1) into (1, -3): what pointed right now points up, a counter-clockwise
// quarter turn on a screen whose Y grows downward. The turn is exact in integers, so nothing is
// rounded again.
TGridPoint TurnOffset(int32_t x, int32_t y, int orientation) {
  const TGridPoint d = OrientationDirection(orientation);
  return {x * d.X + y * d.Y, -x * d.Y + y * d.X};
}

// Apart from slots 6 to 9, each even slot holds a length times the cosine and the next slot the
// same length times the sine. Readers depend on the slot numbers, so entries can't be moved, even
// where two pairs hold equal values.
TOrientationTransform BuildOrientationTransform(int r, int32_t p, int32_t j, int32_t w) {
  static constexpr int32_t corrections[4][4] = {{1, 0, 1, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 1, 0, 1}};
  const TGridPoint d = OrientationDirection(r);
  const int32_t c = d.X, s = d.Y;
  // ScaledPenWidth returns 0 below pitch 10; counting that as one pixel keeps the last pair from
  // collapsing to zero.
  const int32_t ww = w == 0 ? 1 : w;
  TOrientationTransform t{};
  t[0] = c;
  t[1] = s;
  t[2] = p * c;
  t[3] = p * s;
  t[4] = (p - 1) * c;
  t[5] = (p - 1) * s;
  for (int k = 0; k < 4; ++k) t[6 + k] = corrections[r & 3][k];
  t[10] = (j + 1) * c;
  t[11] = (j + 1) * s;
  t[12] = (2 * j + 1) * c;
  t[13] = (2 * j + 1) * s;
  t[14] = 7 * p * c;
  t[15] = 7 * p * s;
  t[16] = p * c;
  t[17] = p * s;
  t[18] = 7 * p * c;
  t[19] = 7 * p * s;
  // The product is formed before halving, so an odd pitch loses only the last half: pitch 3 gives
  // 27 / 2 = 13, or -13 for the opposite direction.
  t[20] = (9 * p * c) / 2;
  t[21] = (9 * p * s) / 2;
  t[22] = 4 * p * c;
  t[23] = 4 * p * s;
  t[24] = p * c;
  t[25] = p * s;
  t[26] = 3 * ww * c;
  t[27] = 3 * ww * s;
  return t;
}

namespace {

// Derives orientations 1 to 3 from orientation 0, which must be complete by then. Slots 4 to 7
// stay empty.
void TurnFamily(TGatePoints& family) {
  for (int r = 1; r < 4; ++r) {
    family[r].resize(family[0].size());
    for (size_t i = 0; i < family[0].size(); ++i) {
      const TGridPoint t = TurnOffset(family[0][i].X, family[0][i].Y, r);
      family[r][i] = {t.X, t.Y};
    }
  }
}

}  // namespace

// Outlines are built for orientation 0 in pixels relative to the object, then turned. The XOR
// shapes and the stubs reuse the OR geometry, so OR must come first. The pitch must be at least 1,
// since the OR back divides by values derived from it.
void BuildGateOutlineSet(int32_t p, TGateOutlineSet& set) {
  for (auto& family : set.Families)
    for (auto& points : family) points.clear();
  const long double pi = 3.14159265358979323846264338327950288L;
  const long double pl = p;

  // AND: flat back, straight edges and a half circle of radius 4p.
  {
    // Number of steps per quarter circle: it grows with the pitch so small gates get few points,
    // and stops at 16.
    const int n = p <= 1 ? 2 : p == 2 ? 3 : p <= 16 ? p : 16;
    TGatePointArray& a = set.Family(TGateFamily::And)[0];
    a.assign(static_cast<size_t>(2 * n + 3), {});
    a[0] = {p, -8 * p};
    a[1] = {p, 0};
    a[2] = {7 * p, 0};
    for (int k = 1; k < n; ++k) {
      // The angle is measured from the vertical, so sine gives X and cosine gives Y. Each step
      // fills two points mirrored about y = -4p, one from either end of the arc. At p = 1, n = 2
      // and k = 1 the offset 2.83 rounds to 3, giving (10, -1) and (10, -7).
      const long double theta = k * pi / (2 * n);
      const int32_t dx = RoundHalfEven(4 * pl * std::sin(theta));
      const int32_t dy = RoundHalfEven(4 * pl * std::cos(theta));
      a[static_cast<size_t>(2 + k)] = {7 * p + dx, dy - 4 * p};
      a[static_cast<size_t>(2 * n + 2 - k)] = {7 * p + dx, -dy - 4 * p};
    }
    a[static_cast<size_t>(n + 2)] = {11 * p, -4 * p};
    a[static_cast<size_t>(2 * n + 2)] = {7 * p, -8 * p};
  }

  // OR: two front arcs meeting in the tip, a concave back of radius 6p.
  const int m = p <= 1 ? 2 : p == 2 ? 3 : p <= 8 ? p : 8;
  // Steps on each half of the concave back, giving 2v + 1 points there.
  const int v = std::min(2 * p, 8);
  // X of the centre of the back's circle, chosen so that the arc passes through x = p at its ends,
  // 4p above and below the middle. It is about -3.47p, which puts the middle of the back near
  // 2.53p.
  const long double b = pl - 6 * pl * std::cos(std::asin(2.0L / 3.0L));
  {
    TGatePointArray& o = set.Family(TGateFamily::Or)[0];
    o.assign(static_cast<size_t>(2 * m + 2 * v + 2), {});
    o[0] = {4 * p, 0};
    for (int k = 1; k <= m; ++k) {
      // Each front arc covers 60 degrees. The factor 1.010363 widens it so that 8p times the sine
      // of 60 degrees becomes 7p, which puts the tip at (11p, -4p), level with the AND tip.
      const long double theta = k * pi / (3 * m);
      const int32_t dx = RoundHalfEven(8 * pl * 1.010363L * std::sin(theta));
      const int32_t dy = RoundHalfEven(8 * pl * std::cos(theta));
      o[static_cast<size_t>(k)] = {4 * p + dx, dy - 8 * p};
      // At k = m both indices name the tip, so the mirrored write is skipped.
      if (k < m) o[static_cast<size_t>(2 * m - k)] = {4 * p + dx, -dy};
    }
    o[static_cast<size_t>(2 * m)] = {4 * p, -8 * p};
    for (int j = 0; j <= v; ++j) {
      const int32_t f = (4 * p * j) / v;
      const int32_t x = RoundHalfEven(6 * pl * std::cos(std::asin(f / (6 * pl))) + b);
      // The back fills indices 2m + 1 to 2m + 2v + 1, from the upper corner to the lower one, with
      // j = 0 in the middle. The XOR code relies on this range.
      o[static_cast<size_t>(2 * m + v + 1 + j)] = {x, -4 * p + f};
      if (j > 0) o[static_cast<size_t>(2 * m + v + 1 - j)] = {x, -4 * p - f};
    }
  }
  const TGatePointArray& orOutline = set.Family(TGateFamily::Or)[0];

  // XOR body: the OR front with the back moved right.
  {
    TGatePointArray& x = set.Family(TGateFamily::XorBody)[0];
    x = orOutline;
    // The body's back ends up p - 1 pixels right of the band's right edge: at p = 10 the shift is
    // 15 and the band is 6 wide.
    const int32_t shift = p + (p + 2) / 2 - 1;
    for (size_t i = static_cast<size_t>(2 * m + 1); i < x.size(); ++i) x[i].X += shift;
  }

  // XOR band: a crescent along the OR back.
  {
    TGatePointArray& band = set.Family(TGateFamily::XorBand)[0];
    const size_t first = static_cast<size_t>(2 * m + 1), count = static_cast<size_t>(2 * v + 1);
    band.clear();
    for (size_t i = 0; i < count; ++i) band.push_back(orOutline[first + i]);
    const int32_t width = (p + 2) / 2;
    // Runs back in reverse order so the two edges form one closed loop without crossing. The test
    // decrements i before use, which lets an unsigned index reach 0.
    for (size_t i = count; i-- > 0;) band.push_back({orOutline[first + i].X + width, orOutline[first + i].Y});
  }

  // OR input stubs from the back edge to the curved back.
  {
    // x1 is the arc at its middle and x2 the arc 2p above or below it, so each stub ends on the
    // curve. The points form pairs, start then end.
    const int32_t x1 = RoundHalfEven(6 * pl + b);
    const int32_t x2 = RoundHalfEven(6 * pl * std::cos(std::asin(1.0L / 3.0L)) + b);
    set.Family(TGateFamily::OrStubs)[0] = {{p, -4 * p},  {x1, -4 * p}, {p, -6 * p},
                                           {x2, -6 * p}, {p, -2 * p},  {x2, -2 * p}};
  }

  for (TGateFamily f :
       {TGateFamily::And, TGateFamily::Or, TGateFamily::XorBody, TGateFamily::XorBand, TGateFamily::OrStubs})
    TurnFamily(set.Family(f));

  // Input extensions, computed per orientation so the halves truncate on the
  // screen axes.
  static constexpr int32_t ks[6] = {-21, -25, -16, 5, 9, 0};
  for (int r = 0; r < 4; ++r) {
    const TGridPoint d = OrientationDirection(r);
    const int32_t a = p * d.X, e = -p * d.Y;
    TGatePointArray& ext = set.Family(TGateFamily::Extensions)[r];
    ext.clear();
    // For orientation 0 this is (p, k * p / 2): p = 3 and k = 5 give (3, 7). Other orientations
    // use the turned a and e instead of TurnFamily.
    for (int32_t k : ks) ext.push_back({(2 * a - k * e) / 2, (2 * e + k * a) / 2});
  }

  // Turning keeps the number of points, so the sizes of orientation 0 hold for all four. From
  // pitch 16 on they stay at 35, 34, 34 and 34.
  set.WorkSizes = {set.Family(TGateFamily::And)[0].size(), set.Family(TGateFamily::Or)[0].size(),
                   set.Family(TGateFamily::XorBody)[0].size(), set.Family(TGateFamily::XorBand)[0].size()};
}

TPixelPoint GridToScreen(TGridPoint p, int32_t pitch, TPixelPoint origin) {
  return {p.X * pitch - origin.X, p.Y * pitch - origin.Y};
}

TPixelRect HalfGridRectToScreen(const TGridRect& r, int32_t pitch, TPixelPoint origin) {
  // The origin is subtracted after the halving, so scrolling never changes how a coordinate is
  // rounded. Right and Bottom get one extra pixel, unlike in GridRectToScreen.
  return {(r.Left * pitch) / 2 - origin.X, (r.Top * pitch) / 2 - origin.Y, (r.Right * pitch) / 2 - origin.X + 1,
          (r.Bottom * pitch) / 2 - origin.Y + 1};
}

TPixelRect GridRectToScreen(const TGridRect& r, int32_t pitch, TPixelPoint origin) {
  return {r.Left * pitch - origin.X, r.Top * pitch - origin.Y, r.Right * pitch - origin.X, r.Bottom * pitch - origin.Y};
}

TGridRect ScaleRect(const TGridRect& r, int32_t factor) {
  return {r.Left * factor, r.Top * factor, r.Right * factor, r.Bottom * factor};
}

// Uses the width for the height too, so the rectangle must be square. A scale of 1 gives grid
// units, which VEX8RegionAt uses. Its body {26, -110, 102, -34} yields (13, -17) unturned and
// (-55, -13) in orientation 1.
TPixelPoint BoxCorner(const TGridRect& rect, int32_t a, int orientation) {
  const int32_t f = (a * rect.Left) / 2, h = (a * rect.Bottom) / 2, l = (a * (rect.Right - rect.Left)) / 2;
  switch (orientation) {
    case 0:
      return {f, h};
    case 1:
      return {h - l, -f};
    case 2:
      return {-(f + l), l - h};
    case 3:
      return {-h, f + l};
    default:
      return {0, 0};
  }
}

// Same turning as BoxCorner, but with height and width kept apart: orientation 1 moves by the
// height, 2 by both and 3 by the width.
TPixelPoint RectCorner(const TGridRect& rect, int32_t a, int orientation) {
  const int32_t g = (a * rect.Left) / 2, l = (a * rect.Bottom) / 2;
  const int32_t m = (a * (rect.Right - rect.Left)) / 2, r = (a * (rect.Bottom - rect.Top)) / 2;
  switch (orientation) {
    case 0:
      return {g, l};
    case 1:
      return {l - r, -g};
    case 2:
      return {-g - m, -l + r};
    case 3:
      return {-l, g + m};
    default:
      return {0, 0};
  }
}

// Turns both corners and moves each inward by i, then the switch sorts them, since a turn changes
// which corner is left or top. With o = (100, 100), pitch 10, c1 = (0, 0), c2 = (4, -2) and i = 1,
// orientation 0 gives {101, 81, 139, 99} and orientation 1 gives {81, 61, 99, 99}.
TPixelRect RotatedBoxEdges(TPixelPoint o, int32_t pitch, int orientation, TGridPoint c1, TGridPoint c2, int32_t i) {
  const TGridPoint d = OrientationDirection(orientation);
  const int32_t c = d.X, s = d.Y;
  const int32_t x1 = o.X + pitch * (c1.X * c + c1.Y * s) + i * (c - s);
  const int32_t y1 = o.Y + pitch * (-c1.X * s + c1.Y * c) - i * (s + c);
  const int32_t x2 = o.X + pitch * (c2.X * c + c2.Y * s) + i * (s - c);
  const int32_t y2 = o.Y + pitch * (-c2.X * s + c2.Y * c) + i * (s + c);
  switch (orientation) {
    case 1:
      return {x2, y2, x1, y1};
    case 2:
      return {x2, y1, x1, y2};
    case 3:
      return {x1, y1, x2, y2};
    default:
      return {x1, y2, x2, y1};
  }
}

TPinTextSide PinTextSide(int orientation, int style) {
  using enum TPinTextSide;
  static constexpr TPinTextSide table[4][4] = {{Right, Left, Below, Above},
                                               {Above, Below, Right, Left},
                                               {Left, Right, Above, Below},
                                               {Below, Above, Left, Right}};
  if (style < 0 || style > 7 || orientation < 0 || orientation > 3) return Right;
  // Styles 2k and 2k + 1 share a column, and going down a row turns the side a quarter
  // counter-clockwise. Style 5 in orientation 1 gives Right.
  return table[orientation][style / 2];
}

// Returns the 1-based switch number, or -1 for other kinds and for misses. Only the coordinate
// along the row of switches is tested; the caller must judge the other one.
int32_t DipSwitchBitAt(const TDigitComp& obj, int32_t x, int32_t y, int32_t pitch) {
  int n;
  if (obj.Kind == kindDip4 || obj.Kind == kindDip4Bus)
    n = 4;
  else if (obj.Kind == kindDip8 || obj.Kind == kindDip8Bus)
    n = 8;
  else
    return -1;
  const int32_t dx = x - pitch * obj.P1.X;
  const int32_t dy = pitch * obj.P1.Y - y;
  const int32_t top = 2 * pitch * (n + 1) + pitch / 4 - 1;
  for (int i = 1; i <= n; ++i) {
    // Middle of switch i, measured from P1; switch 1 is farthest away. At pitch 10 with four
    // switches top is 101, so switch 1 covers 71 to 90 and switch 4 covers 11 to 30. The half-open
    // ranges touch without overlapping, and orientations 1 and 2 swap the open end because the
    // axis is negated.
    const int32_t ci = top - 2 * pitch * i;
    bool fits = false;
    switch (obj.Orientation) {
      case 0:
        fits = ci - pitch <= dy && dy < ci + pitch;
        break;
      case 1:
        fits = -ci - pitch < dx && dx <= pitch - ci;
        break;
      case 2:
        fits = -ci - pitch < dy && dy <= pitch - ci;
        break;
      case 3:
        fits = ci - pitch <= dx && dx < ci + pitch;
        break;
      default:
        break;
    }
    if (fits) return i;
  }
  return -1;
}

namespace {

// Turned stub direction of a style code (toward the inside of the symbol).
TGridPoint StubDirection(int style) {
  switch (style / 2) {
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

bool VEX8PortAt(int32_t x, int32_t y, int last, int first, std::span<const TCompPinRecord> pins, int orientation) {
  if (first < 0 || last < 0 || static_cast<size_t>(std::max(first, last)) >= pins.size()) return false;
  const TCompPinRecord& a = pins[static_cast<size_t>(first)];
  const TCompPinRecord& z = pins[static_cast<size_t>(last)];
  if (!a.HasPosition() || !z.HasPosition()) return false;
  // StubDirection would take a higher style for its last case, so it is rejected first.
  if (a.Style > 7) return false;
  const TGridPoint ta = TurnOffset(a.X, a.Y, orientation);
  const TGridPoint tz = TurnOffset(z.X, z.Y, orientation);
  const TGridPoint tp{x, y};  // already on the screen's axes
  // 1 when the turned pins stand in a vertical row; the tested strip then lies one unit closer to
  // them.
  const int k = ta.X == tz.X ? 1 : 0;
  const TGridPoint sd = StubDirection(a.Style);
  const TGridPoint in = TurnOffset(sd.X, sd.Y, orientation);
  TGridRect r;
  if (in.X != 0) {
    // The strip lies on the inner side of the pins, and in.X may be negative, hence the min and
    // max. Pins at (20, -3) and (20, 4) with an inward direction of -1 give near 14, far 10 and
    // the rectangle {10, -4, 14, 5}.
    const int32_t near = ta.X + in.X * (7 - k), far = ta.X + in.X * (11 - k);
    r = {std::min(near, far), std::min(ta.Y, tz.Y) - 1, std::max(near, far), std::max(ta.Y, tz.Y) + 1};
  } else {
    const int32_t near = ta.Y + in.Y * (7 - k), far = ta.Y + in.Y * (11 - k);
    r = {std::min(ta.X, tz.X) - 1, std::min(near, far), std::max(ta.X, tz.X) + 1, std::max(near, far)};
  }
  return TBasicObject::PointInRect(tp.X, tp.Y, r);
}

TVEX8Region VEX8RegionAt(const TDigitComp& obj, TGridPoint point) {
  static constexpr TGridRect body{26, -110, 102, -34};
  static constexpr struct {
    TVEX8Region Code;
    TGridRect Rect;
  } regions[] = {
      {TVEX8Region::Firmware, {3, -8, 73, -1}},    {TVEX8Region::Instruction, {3, -64, 73, -57}},
      {TVEX8Region::Processor, {3, -54, 36, -33}}, {TVEX8Region::Button, {42, -52, 54, -40}},
      {TVEX8Region::Rom, {3, -29, 36, -8}},        {TVEX8Region::Ram, {40, -29, 73, -8}},
  };
  const TPixelPoint corner = BoxCorner(body, 1, obj.Orientation);
  // Doubling converts grid units to the half-grid units of the table, measured from the turned
  // body's lower left corner. The panel itself is therefore not turned. Unturned with P1 at (0,
  // 0), point (20, -20) gives (14, -6), which is Firmware.
  const int32_t h = 2 * (point.X - obj.P1.X - corner.X);
  const int32_t v = 2 * (point.Y - obj.P1.Y - corner.Y);
  // The first match wins, and panel regions come before ports.
  for (const auto& region : regions)
    if (TBasicObject::PointInRect(h, v, region.Rect)) return region.Code;
  if (obj.PinTable) {
    const std::span<const TCompPinRecord> pins(*obj.PinTable);
    // Port i uses pins 9i + 8 to 9i + 15, so the last one ends at index 78. VEX8PortAt rejects
    // indices beyond a shorter table.
    for (int i = 0; i < 8; ++i)
      if (VEX8PortAt(point.X - obj.P1.X, point.Y - obj.P1.Y, 9 * i + 15, 9 * i + 8, pins, obj.Orientation))
        return TVEX8Region::Ports;
  }
  return TVEX8Region::None;
}

// Pitches 2 to 9 have their own heights; the rest scale linearly. Step 2 gives 14 at pitch 4 and
// 12 * 10 / 4 = 30 at pitch 10.
int32_t CaptionFontHeightAt(int32_t pitch, int32_t step) {
  switch (pitch) {
    case 2:
      return step + 6;
    case 3:
      return (6 * step + 2) / 4 + 9;
    case 4:
      return step + 12;
    case 5:
      return step + 13;
    case 6:
      return step + 14;
    case 7:
      return step + 15;
    case 8:
      return step + 16;
    case 9:
      return step + 17;
    default:
      return (step + 10) * pitch / 4;
  }
}

int32_t BusLabelFontHeightAt(int32_t pitch, int32_t& nudge) {
  static constexpr int32_t heights[] = {5, 7, 9, 12, 15, 17, 19, 20};
  // Set on every path, before either return. Pitch 5 gives height 12 with nudge 1, pitch 10 gives
  // 22 with nudge 1.
  nudge = (pitch >= 2 && pitch <= 8 && pitch != 5) ? 0 : 1;
  if (pitch >= 2 && pitch <= 9) return heights[pitch - 2];
  return 9 * pitch / 4;
}

// Reads from the highest bit down, doubling as it goes: bits {1, 0, 1, 1} from 3 to 0 give 1, 3,
// 6, 13. The range must stay within 31 bits to fit the result. A -1 passed on to
// SevenSegmentPattern shows as U.
int32_t NibbleFromBits(int high, int low, std::span<const uint8_t> bits) {
  if (high < low) return 0;
  int32_t value = 0;
  for (int i = high; i >= low; --i) {
    if (i < 0 || static_cast<size_t>(i) >= bits.size()) return -1;
    const uint8_t b = bits[static_cast<size_t>(i)];
    if (b > 1) return -1;
    value = value * 2 + b;
  }
  return value;
}

uint8_t SevenSegmentPattern(int32_t value) {
  //                                   gfedcba
  static constexpr uint8_t patterns[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                           0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};
  if (value < 0 || value > 15) return 0x3E;  // b c d e f: U
  return patterns[value];
}

}  // namespace zelk
