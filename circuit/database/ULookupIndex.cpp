/*
 * Files objects in a grid of cells per category, by the rectangle they cover. Insert stores that
 * rectangle in the object and enters the object in each cell it touches, or in a separate oversize
 * list when there are too many cells. Remove works from the stored rectangle, so the object may
 * have moved in the meantime, but the category must be the one given to Insert. Consistent checks
 * the filing against the category lists.
 */
#include "ULookupIndex.h"

#include <algorithm>

#include "UComponenti.h"

namespace zelk {

TGridRect TLookupIndex::IndexRectOf(const TDigitComp& o) {
  int32_t l = std::min(o.Bounds.Left, o.Bounds.Right), r = std::max(o.Bounds.Left, o.Bounds.Right);
  int32_t t = std::min(o.Bounds.Top, o.Bounds.Bottom), b = std::max(o.Bounds.Top, o.Bounds.Bottom);
  auto take = [&](TGridPoint p) {
    // A point with a coordinate of kMaxInt is left out, since it would stretch the rectangle to
    // the end of the number range.
    if (p.X == kMaxInt || p.Y == kMaxInt) return;
    l = std::min(l, p.X);
    r = std::max(r, p.X);
    t = std::min(t, p.Y);
    b = std::max(b, p.Y);
  };
  for (const TGridPoint& p : o.PinCoords) take(p);
  if (o.IsSegment()) {
    take(o.P1);
    take(o.P2);
  } else if (o.IsNode()) {
    take(o.P1);
  }
  return {l, t, r, b};
}

bool TLookupIndex::IsOversize(const TGridRect& r) {
  // Cells are counted inclusively, in 64 bits: if the shift were 4, Left 10 and Right 40 would lie
  // in cells 0 and 2, giving 3 columns.
  const int64_t w = (static_cast<int64_t>(r.Right) >> kCellShift) - (static_cast<int64_t>(r.Left) >> kCellShift) + 1;
  const int64_t h = (static_cast<int64_t>(r.Bottom) >> kCellShift) - (static_cast<int64_t>(r.Top) >> kCellShift) + 1;
  return w * h > kMaxObjectCells;
}

void TLookupIndex::Insert(TDigitComp& o, int category) {
  const TGridRect r = IndexRectOf(o);
  o.List.IndexedRect = r;
  o.List.Indexed = true;
  TGrid& g = grids_[category];
  if (IsOversize(r)) {
    g.oversize.push_back(&o);
    return;
  }
  for (int64_t cy = r.Top >> kCellShift; cy <= (r.Bottom >> kCellShift); ++cy)
    for (int64_t cx = r.Left >> kCellShift; cx <= (r.Right >> kCellShift); ++cx) g.cells[Key(cx, cy)].push_back(&o);
}

namespace {

// Fills the gap with the last element, so nothing is shifted, but the order within a cell is not
// kept.
void EraseOne(std::vector<TDigitComp*>& v, const TDigitComp* o) {
  auto it = std::find(v.begin(), v.end(), o);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

}  // namespace

void TLookupIndex::Remove(TDigitComp& o, int category) {
  if (!o.List.Indexed) return;
  o.List.Indexed = false;
  const TGridRect r = o.List.IndexedRect;
  TGrid& g = grids_[category];
  if (IsOversize(r)) {
    EraseOne(g.oversize, &o);
    return;
  }
  for (int64_t cy = r.Top >> kCellShift; cy <= (r.Bottom >> kCellShift); ++cy)
    for (int64_t cx = r.Left >> kCellShift; cx <= (r.Right >> kCellShift); ++cx) {
      auto it = g.cells.find(Key(cx, cy));
      if (it == g.cells.end()) continue;
      EraseOne(it->second, &o);
      if (it->second.empty()) g.cells.erase(it);
    }
}

void TLookupIndex::Clear() {
  for (TGrid& g : grids_) {
    g.cells.clear();
    g.oversize.clear();
  }
}

bool TLookupIndex::Consistent(const std::array<std::vector<TDigitComp*>, kCategoryCount>& categories) const {
  for (int c = 0; c < kCategoryCount; ++c) {
    const TGrid& g = grids_[c];
    size_t filed = g.oversize.size();
    for (const auto& [key, v] : g.cells) filed += v.size();
    size_t expected = 0;
    for (const TDigitComp* o : categories[c]) {
      if (!o->List.Indexed || !(o->List.IndexedRect == IndexRectOf(*o))) return false;
      const TGridRect& r = o->List.IndexedRect;
      if (IsOversize(r)) {
        if (std::find(g.oversize.begin(), g.oversize.end(), o) == g.oversize.end()) return false;
        ++expected;
        continue;
      }
      for (int64_t cy = r.Top >> kCellShift; cy <= (r.Bottom >> kCellShift); ++cy)
        for (int64_t cx = r.Left >> kCellShift; cx <= (r.Right >> kCellShift); ++cx) {
          auto it = g.cells.find(Key(cx, cy));
          if (it == g.cells.end() || std::find(it->second.begin(), it->second.end(), o) == it->second.end())
            return false;
          ++expected;
        }
    }
    // Each listed object was found in every place it belongs, so a surplus here means a stale or
    // doubled entry.
    if (filed != expected) return false;
  }
  return true;
}

}  // namespace zelk
