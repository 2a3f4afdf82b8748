/*
 * Files objects under the grid cells their rectangle touches, so that a lookup near a point need
 * not walk the whole list. Insert stores the rectangle on the object, and Remove goes by that
 * stored copy, so an object whose geometry changes has to be removed and inserted again to be
 * found at its new place. The cells live in a hash table where an empty cell means a free slot,
 * which is why a cell must gain an object as soon as it is added and be erased as soon as it loses
 * its last.
 */
#include "circuit/database/LookupIndex.h"

#include <algorithm>
#include <bit>

#include "circuit/database/ObjectRecord.h"

namespace zelk {

TGridRect TLookupIndex::IndexRectOf(const TDigitComp& o) {
  int32_t l = std::min(o.Bounds.Left, o.Bounds.Right), r = std::max(o.Bounds.Left, o.Bounds.Right);
  int32_t t = std::min(o.Bounds.Top, o.Bounds.Bottom), b = std::max(o.Bounds.Top, o.Bounds.Bottom);
  auto take = [&](TGridPoint p) {
    // A point with a coordinate at kMaxInt has no position; taking it in would stretch the
    // rectangle all the way out there.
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

// An object covering 0..255 both ways touches 16 x 16 = 256 cells and stays in the grid; with
// Right at 256 it touches 17 x 16 = 272 and goes to the plain list. The 64-bit arithmetic keeps
// extreme coordinates from overflowing.
bool TLookupIndex::IsOversize(const TGridRect& r) {
  const int64_t w = (static_cast<int64_t>(r.Right) >> kCellShift) - (static_cast<int64_t>(r.Left) >> kCellShift) + 1;
  const int64_t h = (static_cast<int64_t>(r.Bottom) >> kCellShift) - (static_cast<int64_t>(r.Top) >> kCellShift) + 1;
  return w * h > kMaxObjectCells;
}

// The object must not be indexed already: nothing here checks, and it would be filed twice.
void TLookupIndex::Insert(TDigitComp& o, int category) {
  const TGridRect r = IndexRectOf(o);
  o.List.IndexedRect = r;
  o.List.Indexed = true;
  TGrid& g = grids_[category];
  if (IsOversize(r)) {
    g.oversize.push_back(&o);
    return;
  }
  // The shift rounds down for negative coordinates too, so x from -1 to 20 covers the cells -1, 0
  // and 1.
  for (int64_t cy = r.Top >> kCellShift; cy <= (r.Bottom >> kCellShift); ++cy)
    for (int64_t cx = r.Left >> kCellShift; cx <= (r.Right >> kCellShift); ++cx) g.cells.FindOrAdd(Key(cx, cy)).Add(&o);
}

void TLookupIndex::TCell::Add(TDigitComp* o) {
  if (size_ < kInline)
    inline_[size_] = o;
  else
    more_.push_back(o);
  ++size_;
}

// The last entry fills the gap, so order is not kept. With five objects, erasing index 1 copies
// index 4, held in more_[1], over it and then drops that last entry.
bool TLookupIndex::TCell::Erase(const TDigitComp* o) {
  for (uint32_t i = 0; i < size_; ++i) {
    if (At(i) != o) continue;
    At(i) = At(size_ - 1);
    if (size_ > kInline) more_.pop_back();
    --size_;
    if (size_ <= kInline) more_ = {};
    return true;
  }
  return false;
}

bool TLookupIndex::TCell::Contains(const TDigitComp* o) const {
  bool found = false;
  auto look = [&](const TDigitComp* x) { found = found || x == o; };
  ForEach(look);
  return found;
}

const TLookupIndex::TCell* TLookupIndex::TCellTable::Find(uint64_t key) const {
  // A new table has no slots and a shift of 64, so it must not be hashed into or probed.
  if (used_ == 0) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = Home(key);; i = (i + 1) & mask) {
    const TCell& c = slots_[i];
    if (c.Size() == 0) return nullptr;
    if (c.key == key) return &c;
  }
}

TLookupIndex::TCell& TLookupIndex::TCellTable::FindOrAdd(uint64_t key) {
  // Growing at three quarters keeps free slots in the table, and the probe loops rely on one to
  // end. With 64 slots the 48th key still fits and the 49th doubles the table. Growing moves the
  // cells, so references obtained earlier no longer hold.
  if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = Home(key);; i = (i + 1) & mask) {
    TCell& c = slots_[i];
    if (c.Size() == 0) {
      // The caller files an object at once, so the slot never stays empty.
      c.key = key;
      ++used_;
      return c;
    }
    if (c.key == key) return c;
  }
}

// Closes the gap so that no later key of the run becomes unreachable. With slots 5, 6 and 7
// holding homes 5, 5 and 7, erasing slot 5 moves slot 6 into it, leaves slot 7 alone and frees
// slot 6.
void TLookupIndex::TCellTable::EraseEmpty(TCell& cell) {
  const size_t mask = slots_.size() - 1;
  size_t hole = static_cast<size_t>(&cell - slots_.data());
  for (size_t j = (hole + 1) & mask; slots_[j].Size() > 0; j = (j + 1) & mask) {
    // A cell may move back into the hole unless its home lies cyclically
    // after the hole and at or before its own slot.
    const size_t home = Home(slots_[j].key);
    // The second form covers a run that wraps past the table's end: with the hole at 62 and j at
    // 1, homes 63, 0 and 1 stay while home 62 moves.
    const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (stays) continue;
    slots_[hole] = std::move(slots_[j]);
    hole = j;
  }
  // A cell that was moved from keeps its count, so its slot would still look occupied without this
  // reset.
  slots_[hole] = TCell{};
  --used_;
}

void TLookupIndex::TCellTable::Grow() {
  std::vector<TCell> old = std::move(slots_);
  const size_t size = old.empty() ? 64 : old.size() * 2;
  slots_ = std::vector<TCell>(size);
  // The home slot is the top bits of the hash product: 64 slots give a shift of 58, leaving 6
  // bits.
  shift_ = 64 - std::countr_zero(size);
  used_ = 0;
  const size_t mask = size - 1;
  for (TCell& c : old) {
    if (c.Size() == 0) continue;
    size_t i = Home(c.key);
    while (slots_[i].Size() > 0) i = (i + 1) & mask;
    slots_[i] = std::move(c);
    ++used_;
  }
}

// The table keeps its size: the next circuit, often as large as the one it
// replaces, is filed without growing it again step by step.
void TLookupIndex::TCellTable::Clear() {
  if (used_ > 0)
    for (TCell& c : slots_) c = TCell{};
  used_ = 0;
}

namespace {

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
      TCell* c = g.cells.FindMutable(Key(cx, cy));
      if (!c) continue;
      c->Erase(&o);
      // An empty cell left in place would end probes early and hide the keys behind it.
      if (c->Size() == 0) g.cells.EraseEmpty(*c);
    }
}

void TLookupIndex::Clear() {
  for (TGrid& g : grids_) {
    g.cells.Clear();
    g.oversize.clear();
  }
}

// Finding each object where it belongs is not enough: comparing the totals also exposes double
// entries and leftovers of objects no longer in the category.
bool TLookupIndex::Consistent(const std::array<std::vector<TDigitComp*>, kCategoryCount>& categories) const {
  for (int c = 0; c < kCategoryCount; ++c) {
    const TGrid& g = grids_[c];
    size_t filed = g.oversize.size();
    g.cells.ForEachCell([&](const TCell& c) { filed += c.Size(); });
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
          const TCell* c = g.cells.Find(Key(cx, cy));
          if (!c || !c->Contains(o)) return false;
          ++expected;
        }
    }
    if (filed != expected) return false;
  }
  return true;
}

}  // namespace zelk
