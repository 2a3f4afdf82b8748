// Identifiers (object ids, member ids) hashed by open addressing into a
// table sized once for a known count: the one-pass lookups of a load and of
// a net rebuild, without a node per entry.

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk {

// Value T{} marks a free slot, so callers store other values only.
template <class T>
class TIdTable {
 public:
  // Empty, with room for Count identifiers at most two thirds full.
  void Start(size_t count) {
    size_t size = 16;
    while (2 * size < 3 * count) size *= 2;
    slots_.assign(size, TSlot{});
    shift_ = 64 - std::countr_zero(size);
  }
  // Stores Value under Id unless Id is there already: then the value kept.
  const T* Add(int64_t id, T value) {
    for (size_t h = Home(id);; h = (h + 1) & (slots_.size() - 1)) {
      TSlot& s = slots_[h];
      if (s.Value == T{}) {
        s = TSlot{id, value};
        return nullptr;
      }
      if (s.ID == id) return &s.Value;
    }
  }
  // The value stored under Id, T{} without one.
  T Find(int64_t id) const {
    for (size_t h = Home(id);; h = (h + 1) & (slots_.size() - 1)) {
      const TSlot& s = slots_[h];
      if (s.Value == T{} || s.ID == id) return s.Value;
    }
  }

 private:
  struct TSlot {
    int64_t ID = 0;
    T Value{};
  };
  size_t Home(int64_t id) const {
    return static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::vector<TSlot> slots_;
  int shift_ = 64;
};

}  // namespace zelk
