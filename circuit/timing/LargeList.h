#pragma once
// A list of item pointers addressed by signed 64-bit indexes.  The items live
// in pages of a fixed number of slots, so that no single array has to hold a
// whole list; every page except the last is full.  The list owns its pages,
// never its items: whoever adds items frees them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "circuit/timing/TimingErrors.h"

namespace zelk {

// The system's huge page.
constexpr size_t kHugePageBytes = size_t{2} << 20;
// Memory of a recording, mapped: at least Bytes (on return, what was given:
// a power of two from 64 KB, a multiple of 2 MB from there), served by huge
// pages from 2 MB up where the system grants them (fresh memory then costs
// one fault per 2 MB instead of one per 4 KB); nullptr when there is none.
// GrowRecordingMemory grows it to at least Wanted bytes keeping its first
// Used bytes: into a kept mapping, else by remapping (nothing is copied);
// false, nothing changed, when it cannot.  FreeRecordingMemory keeps what it
// is given, up to a bound, for the next recording (which so touches no fresh
// memory, as heap blocks given back come back) and unmaps the rest.
void* MapRecordingMemory(size_t& bytes);
bool GrowRecordingMemory(void*& memory, size_t& bytes, size_t used, size_t wanted);
void FreeRecordingMemory(void* memory, size_t bytes);

// Slots per page as a power of two.
constexpr int kLargeListPageShift = 25;
// The list never holds more items than this.
constexpr int64_t kLargeListMaxSize = int64_t{512} << 32;

// The slots of one page: a growing array.  A short page is a heap block
// grown by realloc; a long one is recording memory of its own (huge pages,
// kept for reuse), grown by remapping: its slots are never copied again
// (page faults are most of what a long recording costs on a virtual
// machine).
class TLargePage {
 public:
  TLargePage() = default;
  ~TLargePage();
  TLargePage(TLargePage&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_), mapped_(other.mapped_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.mapped_ = false;
  }
  TLargePage& operator=(TLargePage&& other) noexcept;
  TLargePage(const TLargePage&) = delete;
  TLargePage& operator=(const TLargePage&) = delete;

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  void*& operator[](size_t i) { return data_[i]; }
  void* operator[](size_t i) const { return data_[i]; }
  void* front() const { return data_[0]; }
  void* back() const { return data_[size_ - 1]; }
  void push_back(void* item) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = item;
  }
  void pop_back() { --size_; }
  // Count more slots at the end, within the capacity, to be filled at once.
  void** extend(size_t count) {
    void** first = data_ + size_;
    size_ += count;
    return first;
  }
  // Room for Capacity slots (std::bad_alloc when there is none).
  void reserve(size_t capacity);
  void insert(size_t position, void* item);
  void erase(size_t position);

 private:
  void Grow(size_t minimum);
  // Capacity slots in a mapping; false (nothing changed) when the system
  // gives none.
  bool ReserveMapped(size_t capacity);
  void Release();

  void** data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool mapped_ = false;
};

class TLargeList {
 public:
  // PageShift: log2 of the slots per page; MaxSize: the most items the list
  // takes (tests use small pages and limits; the error text always names the
  // full limit).
  explicit TLargeList(int pageShift = kLargeListPageShift, int64_t maxSize = kLargeListMaxSize);
  virtual ~TLargeList();
  TLargeList(const TLargeList&) = delete;
  TLargeList& operator=(const TLargeList&) = delete;

  // Frees the pages (not the items); count 0.
  virtual void Clear();

  int64_t Count() const { return count_; }
  void* Get(int64_t index) const;
  void Put(int64_t index, void* item);
  int64_t Add(void* item) {
    // The usual case inline: room in the last page.
    if (!pages_.empty()) {
      TLargePage& last = pages_.back();
      if (static_cast<int64_t>(last.size()) < pageSize_ && last.size() < last.capacity() && count_ < maxSize_) {
        last.push_back(item);
        return count_++;
      }
    }
    return AddSlow(item);
  }
  // Room for More items to be added without any allocation or error; false
  // (nothing changed) when they would not all fit into the last page.
  bool ReserveInLastPage(int64_t more) { return RoomInLastPage(more) || ReserveInLastPageSlow(more); }
  // Whether More items fit into the last page's capacity as it is.
  bool RoomInLastPage(int64_t more) const {
    if (more <= 0 || pages_.empty() || count_ > maxSize_ - more) return false;
    const TLargePage& last = pages_.back();
    const size_t wanted = last.size() + static_cast<size_t>(more);
    return wanted <= last.capacity() && static_cast<int64_t>(wanted) <= pageSize_;
  }
  // After ReserveInLastPage(More) answered true: More new slots at the end
  // of the list, for the caller to fill before anything else reads them.
  void** AppendInLastPage(int64_t more) {
    count_ += more;
    return pages_.back().extend(static_cast<size_t>(more));
  }
  // Removes the item at Index without freeing it.
  void Delete(int64_t index);
  // Inserts before Index; Index may equal the count.
  void Insert(int64_t index, void* item);

  int PageShift() const { return pageShift_; }
  int64_t PageSize() const { return pageSize_; }
  size_t PageCount() const { return pages_.size(); }
  size_t PageLength(size_t page) const { return pages_.at(page).size(); }

  // Unchecked access for hot loops of descendants that have checked the
  // index against the count themselves.
  void* At(int64_t index) const {
    return pages_[static_cast<size_t>(index >> pageShift_)][static_cast<size_t>(index & pageMask_)];
  }

 protected:
 protected:
  // Put without the bounds check, for descendants that know the index.
  void PutAt(int64_t index, void* item) {
    pages_[static_cast<size_t>(index >> pageShift_)][static_cast<size_t>(index & pageMask_)] = item;
  }

 private:
  int64_t AddSlow(void* item);
  bool ReserveInLastPageSlow(int64_t more);
  void SplitIndex(int64_t index);
  [[noreturn]] static void ThrowOutOfBounds(int64_t index);
  void CheckSizeLimit() const;

  int64_t count_ = 0;
  std::vector<TLargePage> pages_;
  int32_t currentPage_ = -1;
  int32_t currentSlot_ = -1;
  int pageShift_;
  int64_t pageSize_;
  int64_t pageMask_;
  int64_t maxSize_;
};

}  // namespace zelk
