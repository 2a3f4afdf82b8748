#pragma once
// A vector of trivially copyable items that keeps its first N items inside
// the owning object, so a small kernel component holds its pins and its
// scheduled changes in the same few cache lines as its other fields.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zelk {

template <class T, size_t N>
class TInlineVector {
  static_assert(std::is_trivially_copyable_v<T>, "items are moved with memcpy");

 public:
  TInlineVector() = default;
  ~TInlineVector() {
    if (Items != Inline) delete[] Items;
  }
  TInlineVector(const TInlineVector&) = delete;
  TInlineVector& operator=(const TInlineVector&) = delete;

  T* data() { return Items; }
  const T* data() const { return Items; }
  size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  T& operator[](size_t i) { return Items[i]; }
  const T& operator[](size_t i) const { return Items[i]; }
  T* begin() { return Items; }
  T* end() { return Items + Count; }
  const T* begin() const { return Items; }
  const T* end() const { return Items + Count; }
  T& back() { return Items[Count - 1]; }

  void push_back(const T& item) {
    if (Count == Capacity) Grow(Capacity * 2);
    Items[Count++] = item;
  }
  void pop_back() { --Count; }
  void clear() { Count = 0; }
  // Removes item I, keeping the order of the others.
  void erase_at(size_t i) {
    for (size_t k = i + 1; k < Count; ++k) Items[k - 1] = Items[k];
    --Count;
  }
  // Sets the size; new items are copies of Fill.
  void resize(size_t n, const T& fill = T{}) {
    if (n > Capacity) Grow(n);
    for (size_t i = Count; i < n; ++i) Items[i] = fill;
    Count = static_cast<uint32_t>(n);
  }

 private:
  void Grow(size_t capacity) {
    T* bigger = new T[capacity];
    std::memcpy(static_cast<void*>(bigger), Items, Count * sizeof(T));
    if (Items != Inline) delete[] Items;
    Items = bigger;
    Capacity = static_cast<uint32_t>(capacity);
  }

  T* Items = Inline;  // Inline, or an array of Capacity items this vector owns
  uint32_t Count = 0;
  uint32_t Capacity = N;
  T Inline[N];
};

}  // namespace zelk
