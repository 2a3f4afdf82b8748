/*
 * Keeps a long list of pointers in pages of equal size. An index splits into page and slot by a
 * shift and a mask, which works only while every page before the last is full; adding fills the
 * last page, and inserting or deleting passes one pointer from page to page to keep it so. The
 * list frees its pages but not what the pointers lead to.
 */
#include "ZELKLargeList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "UInputVectors.h"

namespace zelk {

// Meant for catch blocks. AddSlow has no return statement after its handler, so this call must
// leave by an exception.
void RethrowTimingTrace(std::string_view trace) {
  platform::RethrowWithTraceKeeping<ELargeListError, EOutOfClusterSpace, EInputVectorError>(trace);
}

TLargePage::~TLargePage() { std::free(data_); }

TLargePage& TLargePage::operator=(TLargePage&& other) noexcept {
  if (this != &other) {
    // The self-check above keeps a page from freeing its own block, and clearing the other page's
    // fields leaves the block with one owner.
    std::free(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

void TLargePage::reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  // Slots are plain pointers: realloc may move them, and a large block moves
  // by remapping its pages.
  void* grown = std::realloc(static_cast<void*>(data_), capacity * sizeof(void*));
  // A failed realloc leaves the old block in place and data_ still points to it, so the page stays
  // intact.
  if (!grown) throw std::bad_alloc();
  data_ = static_cast<void**>(grown);
  capacity_ = capacity;
}

// Grows to 16 slots, then 32, 64 and so on. The page limit is not known here, so TLargeList
// reserves room under its own cap before it adds.
void TLargePage::Grow(size_t minimum) { reserve(std::max<size_t>({minimum, 2 * capacity_, 16})); }

void TLargePage::insert(size_t position, void* item) {
  if (size_ == capacity_) Grow(size_ + 1);
  std::memmove(static_cast<void*>(data_ + position + 1), data_ + position, (size_ - position) * sizeof(void*));
  data_[position] = item;
  ++size_;
}

void TLargePage::erase(size_t position) {
  std::memmove(static_cast<void*>(data_ + position), data_ + position + 1, (size_ - position - 1) * sizeof(void*));
  --size_;
}

TLargeList::TLargeList(int pageShift, int64_t maxSize) : maxSize_(std::clamp<int64_t>(maxSize, 0, kLargeListMaxSize)) {
  try {
    if (pageShift < 1 || pageShift > kLargeListPageShift) throw ELargeListError("Large List Page Size Not Valid");
    pageShift_ = pageShift;
    // With a shift of 4 a page holds 16 slots and the mask is 15, so SplitIndex puts index 37 at
    // page 2, slot 5.
    pageSize_ = int64_t{1} << pageShift;
    pageMask_ = pageSize_ - 1;
  } catch (...) {
    RethrowTimingTrace("TLargeList.Create");
  }
}

TLargeList::~TLargeList() = default;

void TLargeList::Clear() {
  pages_.clear();
  pages_.shrink_to_fit();
  count_ = 0;
}

void TLargeList::ThrowOutOfBounds(int64_t index) {
  throw ELargeListError("Large List Index Out of Bounds (" + std::to_string(index) + ")");
}

void TLargeList::CheckSizeLimit() const {
  if (count_ >= maxSize_)
    throw ELargeListError("Large List Max Size Reached (" + std::to_string(kLargeListMaxSize) + ")");
}

void TLargeList::SplitIndex(int64_t index) {
  currentPage_ = static_cast<int32_t>(index >> pageShift_);
  currentSlot_ = static_cast<int32_t>(index & pageMask_);
}

void* TLargeList::Get(int64_t index) const {
  if (index < 0 || index >= count_) ThrowOutOfBounds(index);
  return At(index);
}

void TLargeList::Put(int64_t index, void* item) {
  if (index < 0 || index >= count_) ThrowOutOfBounds(index);
  SplitIndex(index);
  pages_[static_cast<size_t>(currentPage_)][static_cast<size_t>(currentSlot_)] = item;
}

int64_t TLargeList::AddSlow(void* item) {
  try {
    CheckSizeLimit();
    if (pages_.empty() || static_cast<int64_t>(pages_.back().size()) >= pageSize_) {
      pages_.emplace_back();
    }
    TLargePage& last = pages_.back();
    if (last.size() == last.capacity())
      last.reserve(std::min<size_t>(std::max<size_t>(2 * last.capacity(), 16), static_cast<size_t>(pageSize_)));
    // Only the last page can be partly filled, so with 16 slots a page, two pages and 5 items in
    // the last, the new index is 16 + 5 = 21.
    const int64_t index = static_cast<int64_t>(pages_.size() - 1) * pageSize_ + static_cast<int64_t>(last.size());
    last.push_back(item);
    count_ = index + 1;
    return index;
  } catch (...) {
    RethrowTimingTrace("TLargeList.Add");
  }
}

// True means that the next more items fit in the last page without another allocation; false
// reserves nothing. The limit test subtracts because count_ + more could overflow.
bool TLargeList::ReserveInLastPage(int64_t more) {
  if (more <= 0) return true;
  if (pages_.empty() || count_ > maxSize_ - more) return false;
  TLargePage& last = pages_.back();
  const auto wanted = static_cast<int64_t>(last.size()) + more;
  if (wanted > pageSize_) return false;
  if (wanted > static_cast<int64_t>(last.capacity()))
    last.reserve(std::min<size_t>(std::max<size_t>(static_cast<size_t>(wanted), 2 * last.capacity()),
                                  static_cast<size_t>(pageSize_)));
  return true;
}

void TLargeList::Insert(int64_t index, void* item) {
  try {
    if (index < 0 || index > count_) ThrowOutOfBounds(index);
    CheckSizeLimit();
    SplitIndex(index);
    size_t page = static_cast<size_t>(currentPage_);
    // Every allocation happens before the first item moves, so that a failed
    // one leaves the list as it was: the page that finally takes the extra
    // item (the first one from here that is not full, or a new last page)
    // gets its room first.
    size_t last = page;
    while (last < pages_.size() && static_cast<int64_t>(pages_[last].size()) >= pageSize_) ++last;
    if (last == pages_.size()) {
      pages_.reserve(pages_.size() + 1);
      pages_.emplace_back();
    }
    TLargePage& room = pages_[last];
    if (room.capacity() == room.size()) {
      const size_t wanted = std::max(room.size() + 1, room.capacity() * 2);
      room.reserve(std::min(wanted, static_cast<size_t>(pageSize_)));
    }
    // Full pages pass their last item on to the front of the next one.
    void* carried = item;
    size_t slot = static_cast<size_t>(currentSlot_);
    // With pages of 4, putting x at index 1 of [a b c d][e f] carries d out and gives [a x b c][d
    // e f]. Popping first frees the slot that insert needs, so a full page does not grow.
    for (; page < last; ++page, slot = 0) {
      TLargePage& full = pages_[page];
      void* out = full.back();
      full.pop_back();
      full.insert(slot, carried);
      carried = out;
    }
    room.insert(slot, carried);
    ++count_;
  } catch (...) {
    RethrowTimingTrace("TLargeList.Insert");
  }
}

void TLargeList::Delete(int64_t index) {
  try {
    if (index < 0 || index >= count_) ThrowOutOfBounds(index);
    SplitIndex(index);
    size_t page = static_cast<size_t>(currentPage_);
    pages_[page].erase(static_cast<size_t>(currentSlot_));
    --count_;
    // Each later page gives its first item to the page before, which has just lost one and so has
    // room: deleting b from [a b c d][e f] gives [a c d e][f].
    for (size_t next = page + 1; next < pages_.size();) {
      TLargePage& from = pages_[next];
      if (from.empty()) {
        // An empty last page (left by deleting its only item) has nothing to
        // give; it goes, so that the page before is the last one again.
        pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(next));
        continue;
      }
      pages_[next - 1].push_back(from.front());
      from.erase(0);
      if (from.empty()) {
        pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(next));
        continue;
      }
      ++next;
    }
  } catch (...) {
    RethrowTimingTrace("TLargeList.Delete");
  }
}

}  // namespace zelk
