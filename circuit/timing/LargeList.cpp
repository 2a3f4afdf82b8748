#include "circuit/timing/LargeList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "circuit/records/InputVectors.h"

namespace zelk {

void RethrowTimingTrace(TTraceSite site) {
  platform::RethrowWithTraceKeeping<ELargeListError, EOutOfClusterSpace, EInputVectorError>(TraceText(site));
}

namespace {

// A page takes a mapping of its own from this many bytes of slots up.
constexpr size_t kMappedPageBytes = size_t{4} << 10;
// Mappings given back and kept for reuse, at most kKeptMappingBytes.
constexpr size_t kKeptMappingBytes = size_t{64} << 20;

struct TKeptMappings {
  std::mutex Lock;
  std::vector<std::pair<void*, size_t>> Free;
  size_t Bytes = 0;
};

TKeptMappings& KeptMappings() {
  // Never destroyed: lists freed during the program's exit may still give
  // their mappings back.
  static TKeptMappings* kept = new TKeptMappings;
  return *kept;
}

#if defined(__linux__)
// Fresh addresses for Bytes, aligned to a huge page from that size up;
// nullptr when there are none.  Prot: the protection of the new pages.
void* FreshAddresses(size_t bytes, int prot) {
  const size_t align = bytes >= kHugePageBytes ? kHugePageBytes : 0;
  void* area = mmap(nullptr, bytes + align, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  if (align == 0) return area;
  const auto start = reinterpret_cast<uintptr_t>(area);
  const uintptr_t aligned = (start + align - 1) & ~uintptr_t{align - 1};
  if (aligned > start) munmap(area, aligned - start);
  if (const size_t tail = start + align - aligned; tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  return reinterpret_cast<void*>(aligned);
}

void AdviseHugePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes >= kHugePageBytes) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
}
#endif

}  // namespace

size_t MappingSize(size_t bytes) {
  if (bytes >= kHugePageBytes) return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  size_t size = kMappedPageBytes;
  while (size < bytes) size *= 2;
  return size;
}

// The smallest kept mapping of at least Bytes (Bytes: its size), else
// nullptr.
static void* TakeKeptMapping(size_t& bytes) {
  TKeptMappings& kept = KeptMappings();
  std::lock_guard<std::mutex> hold(kept.Lock);
  size_t best = kept.Free.size();
  for (size_t i = 0; i < kept.Free.size(); ++i) {
    const size_t size = kept.Free[i].second;
    if (size >= bytes && (best == kept.Free.size() || size < kept.Free[best].second)) best = i;
  }
  if (best == kept.Free.size()) return nullptr;
  void* memory = kept.Free[best].first;
  bytes = kept.Free[best].second;
  kept.Bytes -= bytes;
  kept.Free.erase(kept.Free.begin() + static_cast<std::ptrdiff_t>(best));
  return memory;
}

void* MapRecordingMemory(size_t& bytes) {
#if defined(__linux__)
  bytes = MappingSize(bytes);
  if (void* memory = TakeKeptMapping(bytes)) return memory;
  void* memory = FreshAddresses(bytes, PROT_READ | PROT_WRITE);
  if (memory) AdviseHugePages(memory, bytes);
  return memory;
#else
  (void)bytes;
  return nullptr;
#endif
}

bool GrowRecordingMemory(void*& memory, size_t& bytes, size_t used, size_t wanted) {
#if defined(__linux__)
  size_t size = MappingSize(wanted);
  if (size <= bytes) return true;
  // A kept mapping has its pages already: copying into it costs less than
  // touching fresh ones.
  if (void* larger = TakeKeptMapping(size)) {
    std::memcpy(larger, memory, std::min(used, bytes));
    FreeRecordingMemory(memory, bytes);
    memory = larger;
    bytes = size;
    return true;
  }
  // In place when the addresses after it are free; else the page tables
  // move (not the contents) to fresh addresses, aligned to a huge page
  // from that size up so that its huge pages move whole.
  void* grown = mremap(memory, bytes, size, 0);
  if (grown == MAP_FAILED) {
    void* target = FreshAddresses(size, PROT_NONE);
    if (!target) return false;
    grown = mremap(memory, bytes, size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (grown == MAP_FAILED) {
      munmap(target, size);
      return false;
    }
  }
  AdviseHugePages(grown, size);
  memory = grown;
  bytes = size;
  return true;
#else
  (void)memory;
  (void)bytes;
  (void)used;
  (void)wanted;
  return false;
#endif
}

void FreeRecordingMemory(void* memory, size_t bytes) {
#if defined(__linux__)
  if (!memory) return;
  {
    TKeptMappings& kept = KeptMappings();
    std::lock_guard<std::mutex> hold(kept.Lock);
    if (kept.Bytes + bytes <= kKeptMappingBytes) {
      kept.Free.emplace_back(memory, bytes);
      kept.Bytes += bytes;
      return;
    }
  }
  munmap(memory, bytes);
#else
  (void)memory;
  (void)bytes;
#endif
}

TLargePage::~TLargePage() { Release(); }

void TLargePage::Release() {
  if (mapped_) {
    FreeRecordingMemory(static_cast<void*>(data_), capacity_ * sizeof(void*));
    mapped_ = false;
  } else {
    std::free(data_);
  }
  data_ = nullptr;
}

TLargePage& TLargePage::operator=(TLargePage&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    mapped_ = other.mapped_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.mapped_ = false;
  }
  return *this;
}

bool TLargePage::ReserveMapped(size_t capacity) {
  if (mapped_) {
    void* memory = data_;
    size_t bytes = capacity_ * sizeof(void*);
    if (!GrowRecordingMemory(memory, bytes, size_ * sizeof(void*), capacity * sizeof(void*))) return false;
    data_ = static_cast<void**>(memory);
    capacity_ = bytes / sizeof(void*);
    return true;
  }
  size_t bytes = capacity * sizeof(void*);
  void* slots = MapRecordingMemory(bytes);
  if (!slots) return false;
  if (size_ > 0) std::memcpy(slots, static_cast<void*>(data_), size_ * sizeof(void*));
  std::free(data_);
  data_ = static_cast<void**>(slots);
  capacity_ = bytes / sizeof(void*);
  mapped_ = true;
  return true;
}

void TLargePage::reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  if ((mapped_ || capacity * sizeof(void*) >= kMappedPageBytes) && ReserveMapped(capacity)) return;
  if (mapped_) throw std::bad_alloc();
  // Slots are plain pointers: realloc may move them.
  void* grown = std::realloc(static_cast<void*>(data_), capacity * sizeof(void*));
  if (!grown) throw std::bad_alloc();
  data_ = static_cast<void**>(grown);
  capacity_ = capacity;
}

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
    pageSize_ = int64_t{1} << pageShift;
    pageMask_ = pageSize_ - 1;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::LargeListConstructor);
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
    const int64_t index = static_cast<int64_t>(pages_.size() - 1) * pageSize_ + static_cast<int64_t>(last.size());
    last.push_back(item);
    count_ = index + 1;
    return index;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::LargeListAddSlow);
  }
}

bool TLargeList::ReserveInLastPageSlow(int64_t more) {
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
    RethrowTimingTrace(TTraceSite::LargeListInsert);
  }
}

void TLargeList::Delete(int64_t index) {
  try {
    if (index < 0 || index >= count_) ThrowOutOfBounds(index);
    SplitIndex(index);
    size_t page = static_cast<size_t>(currentPage_);
    pages_[page].erase(static_cast<size_t>(currentSlot_));
    --count_;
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
    RethrowTimingTrace(TTraceSite::LargeListDelete);
  }
}

}  // namespace zelk
