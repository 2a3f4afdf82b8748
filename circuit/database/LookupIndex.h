#pragma once
// Spatial index of the objects in the item list, one grid of square cells
// per category.  Each object is filed under every cell that its indexed
// rectangle touches: its bounds widened to take in its pin coordinates and,
// for segments and nodes, their points.  Queries hand out candidates only;
// the caller tests the object's current fields and picks the one first in
// list order, so the answer is the one a walk of the list would give.
// Internal to the database.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/DocumentBase.h"

namespace zelk {

class TLookupIndex {
 public:
  static constexpr int kCellShift = 4;             // 16 grid units per cell
  static constexpr int64_t kMaxObjectCells = 256;  // larger objects go to a plain list

  // The rectangle an object is filed under.
  static TGridRect IndexRectOf(const TDigitComp& object);

  void Insert(TDigitComp& object, int category);
  void Remove(TDigitComp& object, int category);
  void Clear();

  // Calls Fn(object) for every object of the category filed under the cell of
  // the point (an object may come more than once).
  template <class Fn>
  void ForPoint(int category, int32_t x, int32_t y, Fn&& fn) const {
    const TGrid& g = grids_[category];
    if (const TCell* c = g.cells.Find(Key(x >> kCellShift, y >> kCellShift))) c->ForEach(fn);
    for (TDigitComp* o : g.oversize) fn(o);
  }

  // Calls Fn(object) for every object of the category filed under a cell
  // that the rectangle touches.  False, without calls, when the rectangle
  // spans more cells than MaxCells; the caller then walks the category.
  template <class Fn>
  bool ForRect(int category, const TGridRect& r, int64_t maxCells, Fn&& fn) const {
    int32_t l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
    if (l > rr) std::swap(l, rr);
    if (t > b) std::swap(t, b);
    const int64_t cx0 = l >> kCellShift, cx1 = rr >> kCellShift;
    const int64_t cy0 = t >> kCellShift, cy1 = b >> kCellShift;
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > maxCells) return false;
    const TGrid& g = grids_[category];
    for (int64_t cy = cy0; cy <= cy1; ++cy)
      for (int64_t cx = cx0; cx <= cx1; ++cx) {
        if (const TCell* c = g.cells.Find(Key(cx, cy))) c->ForEach(fn);
      }
    for (TDigitComp* o : g.oversize) fn(o);
    return true;
  }

  // Every indexed object is filed exactly under its recorded rectangle.
  bool Consistent(const std::array<std::vector<TDigitComp*>, kCategoryCount>& categories) const;

 private:
  // The objects filed under one cell, in no particular order.  Most cells
  // hold one to three objects, so those stay inside the cell and a large
  // circuit is filed without an allocation per cell.
  class TCell {
   public:
    static constexpr uint32_t kInline = 3;
    uint64_t key = 0;
    uint32_t Size() const { return size_; }
    void Add(TDigitComp* o);
    bool Erase(const TDigitComp* o);  // false when the object was not filed here
    bool Contains(const TDigitComp* o) const;
    template <class Fn>
    void ForEach(Fn& fn) const {
      const uint32_t n = size_ < kInline ? size_ : kInline;
      for (uint32_t i = 0; i < n; ++i) fn(inline_[i]);
      for (uint32_t i = kInline; i < size_; ++i) fn(more_[i - kInline]);
    }

   private:
    TDigitComp*& At(uint32_t i) { return i < kInline ? inline_[i] : more_[i - kInline]; }
    uint32_t size_ = 0;
    TDigitComp* inline_[kInline] = {};
    std::vector<TDigitComp*> more_;
  };

  // Open addressing with linear probing over the cell keys; a slot whose
  // cell is empty is free, and erasing shifts the run back so that lookups
  // never need tombstones.
  class TCellTable {
   public:
    const TCell* Find(uint64_t key) const;
    TCell* FindMutable(uint64_t key) { return const_cast<TCell*>(Find(key)); }
    TCell& FindOrAdd(uint64_t key);
    void EraseEmpty(TCell& cell);  // the cell has just lost its last object
    void Clear();
    template <class Fn>
    void ForEachCell(Fn&& fn) const {
      for (const TCell& c : slots_)
        if (c.Size() > 0) fn(c);
    }

   private:
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    void Grow();
    std::vector<TCell> slots_;
    size_t used_ = 0;
    int shift_ = 64;
  };

  struct TGrid {
    TCellTable cells;
    std::vector<TDigitComp*> oversize;
  };

  static uint64_t Key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
  }
  static bool IsOversize(const TGridRect& r);

  std::array<TGrid, kCategoryCount> grids_;
};

}  // namespace zelk
