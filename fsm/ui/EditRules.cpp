/*
 * Decides with integer geometry whether blocks, lines and moved selections may stand where the
 * user wants them. ObjectRect gives an object's rectangle, TSeg reduces a line to one fixed
 * coordinate and a range, and the "Versus" helpers answer true when the two do not conflict.
 * BlockAllowed and LineAllowed run through the chart's objects and stop at the first conflict,
 * while MoveAllowed applies them to the shifted selection. Selected objects are skipped as
 * obstacles, so a moved group is not blocked by its own old place. Nothing here changes the chart.
 */
#include "fsm/ui/EditRules.h"

#include <algorithm>
#include <cstdlib>

namespace gant::ui {

bool ObjectRect(const TObjRecord& obj, TRect& r) {
  if (obj.IsBox()) {
    r = {obj.X1, obj.Y1, obj.X2, obj.Y2};
    return true;
  }
  if (obj.IsDecision()) {
    // X1 of a decision lies 20 units right of its square's left side, so the square starts at X1 -
    // 20. MoveAllowed makes the same correction.
    r = {obj.X1 - 20, obj.Y1, obj.X2, obj.Y2};
    return true;
  }
  if (obj.IsLine()) {
    if (obj.Direction == LineRight || obj.Direction == LineDown) {
      r = {obj.X1, obj.Y1, obj.X2, obj.Y2};
      return true;
    }
    // Lines to the left or upwards run from the larger to the smaller coordinate. Their ends are
    // swapped so that Left <= Right and Top <= Bottom, which the comparisons rely on.
    if (obj.Direction == LineLeft || obj.Direction == LineUp) {
      r = {obj.X2, obj.Y2, obj.X1, obj.Y1};
      return true;
    }
  }
  return false;
}

namespace {

bool Outside(TPoint p, int32_t l, int32_t t, int32_t r, int32_t b) { return p.X < l || p.X > r || p.Y < t || p.Y > b; }
bool OnCorner(TPoint p, int32_t l, int32_t t, int32_t r, int32_t b) {
  return (p.X == l || p.X == r) && (p.Y == t || p.Y == b);
}

// A straight segment with its coordinates ordered.
struct TSeg {
  bool vertical = false;
  int32_t at = 0;  // X of a vertical, Y of a horizontal segment
  int32_t lo = 0;  // smaller other coordinate
  int32_t hi = 0;
};

TSeg MakeSeg(bool vertical, TPoint a, TPoint b) {
  TSeg s;
  s.vertical = vertical;
  s.at = vertical ? a.X : a.Y;
  s.lo = vertical ? std::min(a.Y, b.Y) : std::min(a.X, b.X);
  s.hi = vertical ? std::max(a.Y, b.Y) : std::max(a.X, b.X);
  return s;
}

// A traced segment, already straight.
TSeg SegOf(TPoint a, TPoint b) { return MakeSeg(a.X == b.X, a, b); }

TSeg SegOfLine(const TObjRecord& line) { return MakeSeg(!line.IsHorizontalLine(), line.P1(), line.P2()); }

// A box or oval 40 x 20 at P against a line segment.
bool BoxVersusSeg(TPoint p, const TSeg& s) {
  if (s.vertical) {
    const int32_t x = s.at;
    // True means no conflict. Touching the border is refused except at the middle of the top or
    // bottom. With P = (100,100), a vertical line at X 120 ending at Y 100 is allowed, but one at
    // X 110 ending there is not.
    return x < p.X || x > p.X + 40 || s.hi < p.Y || (x == p.X + 20 && s.hi == p.Y) ||
           (x == p.X + 20 && s.lo == p.Y + 20) || s.lo > p.Y + 20;
  }
  return s.at < p.Y || s.at > p.Y + 20 || s.hi < p.X || s.lo > p.X + 40;
}

// A decision square 40 x 40 at P against a line segment.
bool DecisionVersusSeg(TPoint p, uint8_t kind, const TSeg& s) {
  if (s.vertical) {
    // Unlike a box, the square may be touched by a line's end on its border, hence <= and >=. The
    // vertex on the side where the kind has no connection is then taken out again: bottom for C,
    // left for D, right for S.
    const bool clear = s.at < p.X || s.at > p.X + 40 || s.hi <= p.Y || s.lo >= p.Y + 40;
    const bool bottomVertex = (kind == DiamondC01 || kind == DiamondC10) && s.lo == p.Y + 40 && s.at == p.X + 20;
    return clear && !bottomVertex;
  }
  const bool clear = s.at < p.Y || s.at > p.Y + 40 || s.hi <= p.X || s.lo >= p.X + 40;
  const bool left = (kind == DiamondD01 || kind == DiamondD10) && s.hi == p.X && s.at == p.Y + 20;
  const bool right = (kind == DiamondS01 || kind == DiamondS10) && s.lo == p.X + 40 && s.at == p.Y + 20;
  return clear && !left && !right;
}

// A traced segment against one other object of rectangle R.
bool SegVersusObject(const TSeg& s, const TObjRecord& o, const TRect& r) {
  if (o.IsState()) {
    if (s.vertical)
      return s.at < r.Left || s.at > r.Right || s.hi < r.Top || (s.hi == r.Top && s.at == r.Left + 20) ||
             s.lo > r.Bottom || (s.lo == r.Bottom && s.at == r.Left + 20);
    return s.at < r.Top || s.at > r.Bottom || s.hi < r.Left || s.lo > r.Right;
  }
  // An oval may be touched by a line's end anywhere on its border, whereas a state accepts it just
  // at the middle of the top or bottom.
  if (o.IsCondBox()) {
    if (s.vertical) return s.at < r.Left || s.at > r.Right || s.hi <= r.Top || s.lo >= r.Bottom;
    return s.at < r.Top || s.at > r.Bottom || s.hi <= r.Left || s.lo >= r.Right;
  }
  if (o.IsDecision()) return DecisionVersusSeg({r.Left, r.Top}, o.Kind, s);
  if (o.IsLine()) {
    const TSeg other = SegOfLine(o);
    // Crossing lines and parallel ones on different coordinates do not conflict. On the same
    // coordinate an overlap is refused but a shared end is not: 0..40 beside 40..80 passes.
    if (other.vertical != s.vertical || other.at != s.at) return true;
    return !(s.lo < other.hi && s.hi > other.lo);
  }
  return true;
}

}  // namespace

TPoint StraightEnd(TPoint a, TPoint b) {
  // From (0,0), the point (50,20) becomes (50,0). Equal distances go vertical, so (30,30) becomes
  // (0,30).
  if (std::abs(b.Y - a.Y) < std::abs(b.X - a.X)) return {b.X, a.Y};
  return {a.X, b.Y};
}

bool BlockAllowed(const TChartModel& chart, TBlockKind kind, uint8_t decisionKind, TPoint p) {
  for (const auto& holder : chart.Objects()) {
    const TObjRecord& o = *holder;
    if (chart.IsSelected(o)) continue;
    TRect r;
    if (!ObjectRect(o, r)) continue;
    if (o.IsLine()) {
      const TSeg s = SegOfLine(o);
      const bool ok = kind == TBlockKind::Decision ? DecisionVersusSeg(p, decisionKind, s) : BoxVersusSeg(p, s);
      if (!ok) return false;
      continue;
    }
    if (kind == TBlockKind::Decision) {
      // The obstacle is grown by the new block's size to the left and top, so testing the single
      // point P replaces a test of two rectangles. For a state at (100,100)-(140,120) the
      // forbidden area is (60,60)-(140,120), border included; P = (60,60) passes because the
      // blocks meet just at a corner.
      if (!Outside(p, r.Left - 40, r.Top - 40, r.Right, r.Bottom) &&
          !OnCorner(p, r.Left - 40, r.Top - 40, r.Right, r.Bottom))
        return false;
      continue;
    }
    const int32_t l = r.Left - 40, t = r.Top - 20;
    const bool outside = Outside(p, l, t, r.Right, r.Bottom);
    // Two states may not even meet at a corner; other pairings may.
    if (kind == TBlockKind::State && o.IsState()) {
      if (!outside) return false;
    } else if (!outside && !OnCorner(p, l, t, r.Right, r.Bottom)) {
      return false;
    }
  }
  return true;
}

bool LineAllowed(const TChartModel& chart, TPoint a, TPoint b) {
  b = StraightEnd(a, b);
  // A click without a drag leaves both ends equal, and such a line is refused.
  if (a == b) return false;
  const TSeg s = SegOf(a, b);
  for (const auto& holder : chart.Objects()) {
    const TObjRecord& o = *holder;
    if (chart.IsSelected(o)) continue;
    TRect r;
    if (!ObjectRect(o, r)) continue;
    if (!SegVersusObject(s, o, r)) return false;
  }
  return true;
}

bool MoveAllowed(const TChartModel& chart, TPoint offset) {
  // One refused object refuses the whole move. An empty selection is allowed.
  for (const TObjRecord* o : chart.Selection) {
    if (o->IsLine()) {
      if (!LineAllowed(chart, PointAdd(o->P1(), offset), PointAdd(o->P2(), offset))) return false;
    } else if (o->IsDecision()) {
      if (!BlockAllowed(chart, TBlockKind::Decision, o->Kind, {o->X1 - 20 + offset.X, o->Y1 + offset.Y})) return false;
    } else if (o->IsBox()) {
      if (!BlockAllowed(chart, o->IsCondBox() ? TBlockKind::Oval : TBlockKind::State, 0,
                        {o->X1 + offset.X, o->Y1 + offset.Y}))
        return false;
    }
  }
  return true;
}

// At margin 24 and zoom 4, pixel 155 gives 131 / 4 * 4 = 128 units, which snaps to 120 here and to
// 130 in SnapTo10. The integer division comes first, so the order of the factors matters, and zoom
// must not be 0.
int32_t SnapTo20(int32_t pixel, int32_t margin, int32_t zoom) { return ((pixel - margin) / zoom * 4 + 10) / 20 * 20; }
int32_t SnapTo10(int32_t pixel, int32_t margin, int32_t zoom) { return ((pixel - margin) / zoom * 4 + 5) / 10 * 10; }

TRect Grow(const TRect& r, int32_t d) {
  // The sums are made in 64 bits and then clamped; in 32 bits a coordinate near the limit would
  // overflow.
  auto sat = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {sat(int64_t{r.Left} - d), sat(int64_t{r.Top} - d), sat(int64_t{r.Right} + d), sat(int64_t{r.Bottom} + d)};
}

bool ObjectsBounds(const TChartModel& chart, TObjectSet set, TRect& bounds) {
  bool any = false;
  auto take = [&](const TObjRecord& o) {
    TRect r;
    if (!ObjectRect(o, r)) return;
    // The first rectangle replaces whatever the caller left in bounds. If no object has a
    // rectangle, bounds stays untouched.
    if (!any) {
      bounds = r;
      any = true;
    } else {
      bounds.Left = std::min(bounds.Left, r.Left);
      bounds.Top = std::min(bounds.Top, r.Top);
      bounds.Right = std::max(bounds.Right, r.Right);
      bounds.Bottom = std::max(bounds.Bottom, r.Bottom);
    }
  };
  if (set == TObjectSet::All) {
    for (const auto& o : chart.Objects()) take(*o);
  } else {
    for (const TObjRecord* o : chart.Selection) take(*o);
  }
  return any;
}

}  // namespace gant::ui
