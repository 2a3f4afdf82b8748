// Signal list: entries, clock generators, first items and the recorders.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/values/TraceSites.h"

namespace zelk {

namespace {

const char kClusterSpaceText[] = "Memory Error: Logic Transition Cluster Out of Space!";

// The largest slab of a track's arena: one huge page where the system grants
// it.  Slabs from kFirstMappedSlab up are recording memory (kept for reuse
// when the list goes), smaller ones heap blocks.
constexpr size_t kLargeSlab = kHugePageBytes;
constexpr size_t kFirstMappedSlab = size_t{8} << 10;

int16_t LevelOfCode(uint8_t code) { return code == tvHigh ? kHighLevel : kLowLevel; }

}  // namespace

// ---------------------------------------------------------------------------
// Cluster blocks

TTransitionCluster* TTransitionCluster::Allocate(int32_t capacity) {
  if (capacity < 1 || capacity > kMaxClusterCapacity) throw EOutOfClusterSpace(kClusterSpaceText);
  const size_t bytes = sizeof(TTransitionCluster) + static_cast<size_t>(capacity) * sizeof(TTransitionItem);
  void* block = ::operator new(bytes);
  TTransitionCluster* cluster = new (block) TTransitionCluster;
  cluster->Time = 0;
  cluster->Count = 0;
  cluster->Capacity = static_cast<uint32_t>(capacity);
  cluster->Code = 0;
  cluster->Pooled = 0;
  return cluster;
}

void TTransitionCluster::Free(TTransitionCluster* cluster) {
  if (!cluster || cluster->Pooled) return;
  ::operator delete(static_cast<void*>(cluster));
}

TTransitionCluster* TTransitionCluster::CopyOf(const TTransitionCluster& source, int32_t capacity) {
  TTransitionCluster* copy = Allocate(std::max<int32_t>(capacity, source.Count));
  copy->Time = source.Time;
  copy->Code = source.Code;
  copy->Count = source.Count;
  std::memcpy(static_cast<void*>(copy->Items()), source.Items(),
              static_cast<size_t>(source.Count) * sizeof(TTransitionItem));
  return copy;
}

TRecordCluster& TRecordCluster::operator=(TRecordCluster&& other) noexcept {
  if (this != &other) {
    Reset();
    cluster_ = other.cluster_;
    owned_ = other.owned_;
    other.cluster_ = nullptr;
    other.owned_ = false;
  }
  return *this;
}

void TRecordCluster::Refer(TTransitionCluster* cluster) {
  Reset();
  cluster_ = cluster;
}

void TRecordCluster::Own(TTransitionCluster* cluster) {
  Reset();
  cluster_ = cluster;
  owned_ = cluster != nullptr;
}

void TRecordCluster::Reset() {
  if (owned_) TTransitionCluster::Free(cluster_);
  cluster_ = nullptr;
  owned_ = false;
}

// ---------------------------------------------------------------------------
// Life

TSignalList::TSignalList(TObservedList* owner, int32_t trackNumber, const std::string& name, int32_t ownerIndex,
                         int pageShift)
    : TLargeList(pageShift), owner_(owner), ownerIndex_(ownerIndex), trackNumber_(trackNumber), name_(name) {
  try {
    if (const TDigitComp* component = Component()) componentKind_ = component->Kind;
    if (IsClockGenerator()) CreateClockTemplates();
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListConstructor);
  }
}

TSignalList::~TSignalList() { FreeEntries(); }

void TSignalList::NoteEntryType(TEntryType type) {
  if (entryType_ == TEntryType::None) entryType_ = type;
}

void TSignalList::FreeEntries() {
  // Integer items all live in the arena.
  if (entryType_ == TEntryType::Clusters) {
    for (int64_t i = Count() - 1; i >= 0; --i) {
      void* entry = TLargeList::At(i);
      if (!IsCompactSlot(entry)) TTransitionCluster::Free(static_cast<TTransitionCluster*>(entry));
    }
  }
  Clear();
  FreeArena();
  entryType_ = TEntryType::None;
  scanEntry_ = nullptr;
  scanIndex_ = -2;
  lookCount_ = 0;
}

void TSignalList::TSlabFree::operator()(std::byte* bytes) const {
  if (MappedBytes != 0)
    FreeRecordingMemory(bytes, MappedBytes);
  else
    std::free(bytes);
}

void TSignalList::FreeArena() {
  slabs_.clear();
  slabs_.shrink_to_fit();
  slabUsed_ = 0;
  openBlock_ = nullptr;
  wordsOpen_ = nullptr;
  spare_ = nullptr;
}

void* TSignalList::SlabBytes(size_t bytes) {
  if (slabs_.empty() || slabUsed_ + bytes > slabs_.back().Size) {
    // Slabs grow with the list, from 4 KB up to 2 MB.
    size_t size = slabs_.empty() ? 4096 : std::min(slabs_.back().Size * 2, kLargeSlab);
    slabs_.reserve(slabs_.size() + 1);
    std::byte* memory = size >= kFirstMappedSlab ? static_cast<std::byte*>(MapRecordingMemory(size)) : nullptr;
    const size_t mapped = memory ? size : 0;
    if (!memory) {
      memory = static_cast<std::byte*>(std::malloc(size));
      if (!memory) throw std::bad_alloc();
    }
    slabs_.push_back({std::unique_ptr<std::byte, TSlabFree>(memory, TSlabFree{mapped}), size});
    slabUsed_ = 0;
  }
  void* block = slabs_.back().Bytes.get() + slabUsed_;
  slabUsed_ += bytes;
  return block;
}

TIntegerItem* TSignalList::NewIntegerItem(int64_t time, int32_t value) {
  static_assert(sizeof(TIntegerItem) == 16);
  return new (SlabBytes(sizeof(TIntegerItem))) TIntegerItem{time, static_cast<int32_t>(Count() & 1), value};
}

void TSignalList::RewindIntegerArena(int64_t keep) {
  // Items are taken from the arena in the order of their indexes, so the
  // arena ends right after the last item kept.
  if (keep <= 0) {
    FreeArena();
    return;
  }
  const auto* last = static_cast<const std::byte*>(TLargeList::At(keep - 1));
  for (size_t slab = slabs_.size(); slab-- > 0;) {
    const std::byte* bytes = slabs_[slab].Bytes.get();
    if (last < bytes || last >= bytes + slabs_[slab].Size) continue;
    slabs_.erase(slabs_.begin() + static_cast<std::ptrdiff_t>(slab) + 1, slabs_.end());
    slabUsed_ = static_cast<size_t>(last - bytes) + sizeof(TIntegerItem);
    return;
  }
}

TTransitionCluster* TSignalList::AllocateClosed(int32_t count) {
  if (count == 3 && spare_) {
    TTransitionCluster* cluster = spare_;
    spare_ = nullptr;
    cluster->Count = 0;
    return cluster;
  }
  // Large closed runs are rare; they keep a heap block of their own.
  if (count > 64) return TTransitionCluster::Allocate(count);
  const size_t bytes = sizeof(TTransitionCluster) + static_cast<size_t>(count) * sizeof(TTransitionItem);
  TTransitionCluster* cluster = new (SlabBytes(bytes)) TTransitionCluster;
  cluster->Count = 0;
  cluster->Capacity = static_cast<uint32_t>(count);
  cluster->Pooled = 1;
  return cluster;
}

TTransitionCluster* TSignalList::DetachableCluster(int64_t index) {
  // Handed-out blocks are heap blocks already.
  return Cluster(index);
}

void TSignalList::FreeClusters() { FreeEntries(); }
void TSignalList::FreeIntegerItems() { FreeEntries(); }

gant::TStateMachineInterpreter* TSignalList::GetStateMachine() const {
  const TDigitComp* component = Component();
  if (!component || component->Kind != kKindFSM) return nullptr;
  const TFSMBlockData* data = FSMBlockDataOf(*component);
  return data ? data->Interpreter.get() : nullptr;
}

TVEX8Computer* TSignalList::GetMicroComputer() const {
  const TDigitComp* component = Component();
  if (!component || component->Kind != kKindMicro) return nullptr;
  return BoardWindowOf(*component);
}

void* TSignalList::GetEntryOrNil(int64_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return At(index);
}

void* TSignalList::Get(int64_t index) const {
  TLargeList::Get(index);  // the bounds check
  return Resolve(index);
}

void* TSignalList::Resolve(int64_t index) const {
  void* slot = TLargeList::At(index);
  if (entryType_ != TEntryType::Clusters) return slot;
  // The list is never const itself: only its readers are.
  TSignalList& self = const_cast<TSignalList&>(*this);
  if (IsCompactSlot(slot)) {
    TTransitionCluster* block = TTransitionCluster::Allocate(3);
    DecodeCompact(slot, *block);
    block->Pooled = 0;
    self.PutAt(index, block);
    return block;
  }
  TTransitionCluster* cluster = static_cast<TTransitionCluster*>(slot);
  if (cluster == openBlock_) openBlock_ = nullptr;
  if (!cluster->Pooled) return slot;
  // A handed-out block may leave the list with an edit record: it becomes a
  // heap block of its own now, so that its address never changes again.
  TTransitionCluster* copy = TTransitionCluster::CopyOf(*cluster, static_cast<int32_t>(cluster->Capacity));
  self.PutAt(index, copy);
  if (scanEntry_ == cluster) self.scanEntry_ = copy;
  return copy;
}

const TTransitionCluster* TSignalList::ReadCluster(int64_t index, TClusterCopy& copy) const {
  const void* slot = TLargeList::At(index);
  if (!IsCompactSlot(slot)) return static_cast<const TTransitionCluster*>(slot);
  TTransitionCluster* cluster = new (copy.Bytes) TTransitionCluster;
  DecodeCompact(slot, *cluster);
  return cluster;
}

int64_t TSignalList::CompactCount() const {
  int64_t count = 0;
  for (int64_t i = 0; i < Count(); ++i) count += IsCompactSlot(TLargeList::At(i)) ? 1 : 0;
  return count;
}

namespace {

// Items 1 and 2 of the edge a recorder writes for Code at Time: the new code
// at the middle (a full band for X and Z), then the new level.
void RecordedEdgeItems(uint8_t code, int64_t time, TTransitionItem& middle, TTransitionItem& level) {
  const bool band = code > tvHigh;
  const uint32_t value = code | (band ? kWaveUndefined : 0u);
  int16_t levelA = 0, levelB = kHighLevel;
  if (code == tvLow)
    levelB = 0;
  else if (code == tvHigh)
    levelA = kHighLevel, levelB = 0;
  middle = {time, value, band ? kHighLevel : kMidLevel, kLowLevel};
  level = {time, value, levelA, levelB};
}

bool SameItem(const TTransitionItem& a, const TTransitionItem& b) {
  return a.Time == b.Time && a.Value == b.Value && a.LevelA == b.LevelA && a.LevelB == b.LevelB;
}

}  // namespace

void TSignalList::DecodeCompact(const void* slot, TTransitionCluster& cluster) const {
  const uintptr_t word = reinterpret_cast<uintptr_t>(slot);
  const int64_t time = CompactTime(slot);
  const uint8_t code = CompactCode(slot);
  const TItemLook& look = looks_[(word >> 3) & 7];
  cluster.Time = time;
  cluster.Count = 3;
  cluster.Capacity = 3;
  cluster.Code = code;
  cluster.Pooled = 1;
  // The level left behind first.
  TTransitionItem* items = cluster.Items();
  items[0] = {time, look.Value, look.LevelA, look.LevelB};
  RecordedEdgeItems(code, time, items[1], items[2]);
}

bool TSignalList::EncodeCompact(const TTransitionCluster& cluster, void*& slot) {
  if (cluster.Count != 3 || cluster.Capacity != 3 || cluster.Code > 3 || cluster.Time < 0 ||
      cluster.Time >= kCompactTimeLimit)
    return false;
  // Only a run that decodes to itself, item for item, is kept as a word.
  const uint8_t code = static_cast<uint8_t>(cluster.Code);
  TTransitionItem middle, level;
  RecordedEdgeItems(code, cluster.Time, middle, level);
  if (!SameItem(cluster.Item(1), middle) || !SameItem(cluster.Item(2), level) || cluster.Item(0).Time != cluster.Time)
    return false;
  const TTransitionItem& first = cluster.Item(0);
  auto sameLook = [&](const TItemLook& look) {
    return look.Value == first.Value && look.LevelA == first.LevelA && look.LevelB == first.LevelB;
  };
  uint32_t look = 0;
  while (look < lookCount_ && !sameLook(looks_[look])) ++look;
  if (look == lookCount_) {
    if (lookCount_ == looks_.size()) return false;
    looks_[look] = {first.Value, first.LevelA, first.LevelB};
    ++lookCount_;
  }
  slot = reinterpret_cast<void*>(1u | (uintptr_t{code} << 1) | (uintptr_t{look} << 3) |
                                 (static_cast<uintptr_t>(cluster.Time) << 6));
  return true;
}

int64_t TSignalList::LastEntryTime() const { return Count() == 0 ? 0 : EntryTime(Count() - 1); }

// ---------------------------------------------------------------------------
// Clock generators

void TSignalList::SetClockParams(int32_t rateIndex, int32_t startLevel) {
  // A clock without a valid rate has no edges after its initial value.
  halfPeriod_ = IsClockRateIndex(rateIndex) ? ClockRates[static_cast<size_t>(rateIndex)].Period / 2 : 0;
  startLevel_ = IntegerToTraceValue(startLevel) == TTraceValue::High ? 1 : 0;
}

void TSignalList::ApplyOwnerClockParams() {
  if (const TObservedSignal* entry = GetOwnerEntry()) SetClockParams(entry->ClockRateIndex, entry->InitialValue);
}

void TSignalList::CreateClockTemplates() {
  try {
    clockTemplate0_ = NewEdgeCluster(tvLow, 0);
    clockTemplate1_ = NewEdgeCluster(tvHigh, 0);
  } catch (const std::bad_alloc&) {
    clockTemplate0_.reset();
    clockTemplate1_.reset();
  }
}

const TTransitionCluster* TSignalList::ClockCluster(int64_t n) {
  if (!clockTemplate0_ || !clockTemplate1_) {
    clockTemplate0_ = NewEdgeCluster(tvLow, 0);
    clockTemplate1_ = NewEdgeCluster(tvHigh, 0);
  }
  TTransitionCluster& cluster = ClockEdgeValueOf(n) == 1 ? *clockTemplate1_ : *clockTemplate0_;
  RetimeEdgeCluster(cluster, ClockEdgeTime(halfPeriod_, n));
  return &cluster;
}

// ---------------------------------------------------------------------------
// Edge clusters

void TSignalList::BuildEdgeCluster(TTransitionCluster& cluster, uint8_t code, int64_t time) const {
  cluster.Time = time;
  cluster.Code = code & 0x1F;
  cluster.Count = 3;
  TTransitionItem* items = cluster.Items();
  const int64_t delay = code == tvLow ? GetFallDelay() : GetRiseDelay();
  if (code <= tvHigh) {
    const uint8_t before = code ^ 1;
    items[0] = {time - delay, before, LevelOfCode(before), 0};
    items[1] = {time, code, kMidLevel, 0};
    items[2] = {time + delay, code, LevelOfCode(code), 0};
  } else {
    const uint32_t band = tvUnknown | kWaveUndefined;
    items[0] = {time - delay, band, kHighLevel, kLowLevel};
    items[1] = {time, band, kHighLevel, kLowLevel};
    items[2] = {time + delay, band, kHighLevel, kLowLevel};
  }
}

void TSignalList::RetimeEdgeCluster(TTransitionCluster& cluster, int64_t time) const {
  TTransitionItem* items = cluster.Items();
  cluster.Time = time;
  items[0].Time = time - (IsWaveHigh(items[1].Value) ? GetRiseDelay() : GetFallDelay());
  items[1].Time = time;
  items[2].Time = time + (IsWaveHigh(items[2].Value) ? GetRiseDelay() : GetFallDelay());
}

TClusterPtr TSignalList::NewEdgeCluster(uint8_t code, int64_t time) const {
  TClusterPtr cluster(TTransitionCluster::Allocate(3));
  BuildEdgeCluster(*cluster, code, time);
  return cluster;
}

// ---------------------------------------------------------------------------
// First items

void TSignalList::InitFirstWaveItem(int32_t value, TTrackInit mode, int64_t time) {
  try {
    if (entryType_ == TEntryType::Integers) return;
    const uint8_t code = TraceValueCode(IntegerToTraceValue(value));
    if (mode == TTrackInit::Refresh) {
      if (Count() == 1) {
        TTransitionCluster* first = Cluster(0);
        if (first->Code != code) BuildEdgeCluster(*first, code, time);
      }
    } else if (Count() == 0) {
      TClusterPtr first = NewEdgeCluster(code, time);
      Add(first.get());
      first.release();
      NoteEntryType(TEntryType::Clusters);
      lastPen_ = {{kInitialItemTime, 0}, {kInitialItemTime, 0}};
    }
    listKind_ = TListKind::Wave;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListInitFirstWaveItem);
  }
}

void TSignalList::InitFirstIntegerItem(int32_t value, TTrackInit mode, int64_t time) {
  try {
    if (mode == TTrackInit::Refresh || Count() != 0) return;
    AddIntegerEntry(time, value);
    listKind_ = TListKind::Integer;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListInitFirstIntegerItem);
  }
}

int TSignalList::AddInputTransition(uint8_t code, int64_t time) {
  try {
    if (entryType_ == TEntryType::Integers) throw platform::ETracedError("Edge added to an integer track");
    TClusterPtr edge = NewEdgeCluster(code, time);
    Add(edge.get());
    edge.release();
    NoteEntryType(TEntryType::Clusters);
    return 0;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListAddInputTransition);
  }
}

// ---------------------------------------------------------------------------
// Recording

TTransitionCluster* TSignalList::CurrentCluster() {
  // The current cluster is always the last entry of a wave list (a compact
  // one after a truncation turns back into a block).
  if (entryType_ != TEntryType::Clusters || Count() == 0) return nullptr;
  void* slot = TLargeList::At(Count() - 1);
  return static_cast<TTransitionCluster*>(IsCompactSlot(slot) ? Resolve(Count() - 1) : slot);
}

void TSignalList::GrowCurrent(TTransitionCluster*& current) {
  const int32_t capacity = static_cast<int32_t>(current->Capacity);
  if (capacity >= maxCapacity_) throw EOutOfClusterSpace(kClusterSpaceText);
  // Doubling keeps a long run of one code linear in its length.
  const int64_t wanted = capacity < 16 ? 16 : int64_t{capacity} * 2;
  const int32_t grown = static_cast<int32_t>(std::min<int64_t>(wanted, maxCapacity_));
  TTransitionCluster* bigger = TTransitionCluster::CopyOf(*current, grown);
  Put(Count() - 1, bigger);
  // An arena block nobody has seen serves the next run.
  if (current == openBlock_ && current->Pooled && current->Capacity == 3 && !spare_)
    spare_ = current;
  else
    TTransitionCluster::Free(current);
  openBlock_ = nullptr;
  current = bigger;
}

void TSignalList::CloseCurrent(TTransitionCluster*& current, const TTransitionItem& item, uint8_t code, int64_t delay) {
  const bool recorded = (item.Value & kWaveRecorded) != 0;
  const int32_t oldCount = current->Count;
  int32_t kept = recorded ? oldCount : (oldCount > 2 ? oldCount - 1 : 2);
  kept = std::min(kept, oldCount);
  const TTransitionItem oldFirst = current->Item(0);
  const TTransitionItem oldLast = current->Item(oldCount - 1);

  // The new run opens in a small block of the track's slabs; the closed run
  // keeps its block when that is already of its exact size (the usual case
  // of a three-item edge), else it moves into one.  Every block is taken
  // before the list changes.
  TTransitionCluster* next = AllocateClosed(3);
  TTransitionCluster* closed = static_cast<int32_t>(current->Capacity) != kept ? AllocateClosed(kept) : nullptr;

  TTransitionItem* items = next->Items();
  next->Time = item.Time;
  next->Code = code;
  if (recorded) {
    TTransitionItem edge = item;
    edge.Value &= ~kWaveRecorded;
    items[0] = oldLast;
    items[0].Time = item.Time - delay;
    items[1] = edge;
    int16_t levelA = 0, levelB = kHighLevel;
    if (code == tvLow)
      levelB = 0;
    else if (code == tvHigh)
      levelA = kHighLevel, levelB = 0;
    items[2] = {item.Time + delay, edge.Value, levelA, levelB};
    next->Count = 3;
  } else {
    items[0] = oldCount > 2 ? oldLast : oldFirst;
    if (oldCount <= 2) items[0].Value = kWavePlaceholder;
    items[1] = item;
    next->Count = 2;
  }
  Add(next);

  if (closed) {
    closed->Time = current->Time;
    closed->Code = current->Code;
    closed->Count = kept;
    std::memcpy(static_cast<void*>(closed->Items()), current->Items(),
                static_cast<size_t>(kept) * sizeof(TTransitionItem));
    PutAt(Count() - 2, closed);
    TTransitionCluster::Free(current);
  } else {
    current->Count = kept;
  }
  // A closed run that nobody outside has seen becomes one word when it can;
  // its block then serves the next run.
  TTransitionCluster* done = closed ? closed : current;
  void* word = nullptr;
  if ((closed || current == openBlock_) && EncodeCompact(*done, word)) {
    PutAt(Count() - 2, word);
    if (done->Pooled)
      spare_ = done;
    else
      TTransitionCluster::Free(done);
  }
  openBlock_ = next;
  wordsOpen_ = nullptr;
  current = next;
}

void TSignalList::AddWaveItem(const TTransitionItem& item, const TPenPoints& pen, int64_t delay) {
  if (!recordingOn_) return;
  try {
    TTransitionCluster* current = CurrentCluster();
    // Without a first item there is no level to draw from.
    if (!current) return;
    const uint8_t code = TraceValueCode(WaveItemTraceValue(item.Value));
    if (code == current->Code) {
      if (current->Count >= current->Capacity) GrowCurrent(current);
      current->Item(current->Count) = item;
      ++current->Count;
    } else {
      CloseCurrent(current, item, code, delay);
    }
    lastPen_ = pen;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListAddWaveItem);
  }
}

void TSignalList::AddRecordedEdge(uint8_t code, int64_t time) {
  // The item the shared builder makes: a recorded code, at the middle level
  // for 0 and 1, as a full band for X and Z.
  const bool band = code > tvHigh;
  const TTransitionItem item{time, code | kWaveRecorded | (band ? kWaveUndefined : 0u), band ? kHighLevel : kMidLevel,
                             kLowLevel};
  const TPenPoints pen{{time, item.LevelA}, {time, item.LevelB}};
  AddWaveItem(item, pen, 0);
}

int32_t TSignalList::LookOfLevel(uint8_t code) {
  TTransitionItem middle, level;
  RecordedEdgeItems(code, 0, middle, level);
  auto same = [&](const TItemLook& look) {
    return look.Value == level.Value && look.LevelA == level.LevelA && look.LevelB == level.LevelB;
  };
  // The table only grows between clears: the index found last is checked.
  int8_t& known = levelLook_[code & 1];
  if (known >= 0 && known < lookCount_ && same(looks_[static_cast<size_t>(known)])) return known;
  for (uint32_t i = 0; i < lookCount_; ++i)
    if (same(looks_[i])) return known = static_cast<int8_t>(i);
  return -1;
}

bool TSignalList::WordsFollow(uint8_t code, int64_t time, int64_t step, int64_t count) {
  // Every run the edges close becomes a word when: no delays, levels 0 and
  // 1, recorded items that decode to themselves, both levels' looks in the
  // table, the open run's block unseen and itself decoding to what it holds.
  static const bool itemsDecode = [] {
    for (uint8_t c : {tvLow, tvHigh}) {
      TTransitionItem item, middle, level;
      TPenPoints pen;
      InitWaveItem(TraceValueFromCode(c), item, pen, 0);
      RecordedEdgeItems(c, 0, middle, level);
      item.Value &= ~kWaveRecorded;
      if (!SameItem(item, middle)) return false;
    }
    return true;
  }();
  if (!itemsDecode || code > tvHigh || step <= 0 || entryType_ != TEntryType::Clusters || Count() == 0 || !openBlock_ ||
      GetRiseDelay() != 0 || GetFallDelay() != 0)
    return false;
  if (TLargeList::At(Count() - 1) != openBlock_) return false;
  const TTransitionCluster& open = *openBlock_;
  if (open.Count != 3 || open.Capacity != 3 || open.Code != static_cast<uint32_t>(code ^ 1) || open.Time < 0 ||
      open.Time >= kCompactTimeLimit || time < 0)
    return false;
  // The last run written as a word is that of the last edge but one.
  if (count >= 2 && (kCompactTimeLimit - 1 - time) / step < count - 2) return false;
  const int32_t behind = LookOfLevel(code);
  if (behind < 0 || LookOfLevel(code ^ 1) < 0) return false;
  TTransitionItem middle, level;
  RecordedEdgeItems(static_cast<uint8_t>(open.Code), open.Time, middle, level);
  const TItemLook& look = looks_[static_cast<size_t>(behind)];
  const TTransitionItem& first = open.Item(0);
  return SameItem(open.Item(1), middle) && SameItem(open.Item(2), level) && first.Time == open.Time &&
         first.Value == look.Value && first.LevelA == look.LevelA && first.LevelB == look.LevelB;
}

void TSignalList::WriteWords(uint8_t code, int64_t time, int64_t step, int64_t count) {
  // Every run an edge closes is written as its word, and the last edge's run
  // stays open in the same block; the room is already reserved.
  const uintptr_t first = runWord_[code], second = runWord_[code ^ 1];
  TTransitionCluster* open = openBlock_;
  PutAt(Count() - 1, reinterpret_cast<void*>(second | (static_cast<uintptr_t>(open->Time) << 6)));
  void** slots = AppendInLastPage(count);
  // Two edges a turn: one of each level.  A word's time bits start at bit
  // 6, so the next turn's words are these plus two steps there.
  const int64_t turns = (count - 1) / 2;
  uintptr_t a = first | (static_cast<uintptr_t>(time) << 6);
  uintptr_t b = second | (static_cast<uintptr_t>(time + step) << 6);
  const uintptr_t turn = static_cast<uintptr_t>(2 * step) << 6;
  for (int64_t i = 0; i < turns; ++i, a += turn, b += turn) {
    slots[2 * i] = reinterpret_cast<void*>(a);
    slots[2 * i + 1] = reinterpret_cast<void*>(b);
  }
  slots += 2 * turns;
  time += 2 * step * turns;
  int64_t left = count - 2 * turns;
  if (left == 2) {
    *slots++ = reinterpret_cast<void*>(first | (static_cast<uintptr_t>(time) << 6));
    time += step;
    code ^= 1;
  }
  *slots = open;
  RetimeOpenRun(open, code, time);
}

void TSignalList::AddAlternatingEdges(uint8_t firstCode, int64_t firstTime, int64_t step, int64_t count) {
  if (!recordingOn_ || count <= 0) return;
  // The usual case: the open run is as the last words left it.
  if (WordsReady(firstCode, firstTime, step, count) && ReserveInLastPage(count)) {
    WriteWords(firstCode, firstTime, step, count);
    return;
  }
  try {
    uint8_t code = firstCode;
    int64_t time = firstTime;
    int64_t left = count;
    // One edge the usual way.
    auto addOne = [&] {
      TTransitionItem item;
      TPenPoints pen;
      InitWaveItem(TraceValueFromCode(code), item, pen, time);
      AddWaveItem(item, pen, code == tvLow ? GetFallDelay() : GetRiseDelay());
      if (code <= tvHigh) code = static_cast<uint8_t>(code ^ 1);
      time += step;
      --left;
    };
    // Until the track records such edges as words, the usual way.
    while (left > 0 && !WordsFollow(code, time, step, left)) addOne();
    // All the room is taken first, so that nothing can fail once the list
    // changes.
    if (left == 0 || !ReserveInLastPage(left)) {
      while (left > 0) addOne();
      return;
    }
    // A run of one level has the other level's look behind it.
    // The recorder's own item leaves the pen at the middle item's levels
    // (WordsFollow checks that they agree).
    for (uint8_t c : {tvLow, tvHigh}) {
      const auto behind = static_cast<uintptr_t>(LookOfLevel(c ^ 1));
      runWord_[c] = 1u | (uintptr_t{c} << 1) | (behind << 3);
      TTransitionItem* items = runItems_[c].data();
      const TItemLook& look = looks_[behind];
      items[0] = {0, look.Value, look.LevelA, look.LevelB};
      RecordedEdgeItems(c, 0, items[1], items[2]);
    }
    WriteWords(code, time, step, left);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListAddAlternatingEdges);
  }
}

void TSignalList::AddAlternatingEdgesAt(uint8_t firstCode, const int64_t* times, int64_t count) {
  if (count <= 0) return;
  if (recordingOn_ && WordsReady(firstCode, times[0], 1, 1) && times[count - 1] < kCompactTimeLimit &&
      ReserveInLastPage(count)) {
    // As WriteWords, at the given times.
    TTransitionCluster* open = openBlock_;
    PutAt(Count() - 1, reinterpret_cast<void*>(runWord_[firstCode ^ 1] | (static_cast<uintptr_t>(open->Time) << 6)));
    void** slots = AppendInLastPage(count);
    uint8_t code = firstCode;
    for (int64_t i = 0; i + 1 < count; ++i, code ^= 1)
      slots[i] = reinterpret_cast<void*>(runWord_[code] | (static_cast<uintptr_t>(times[i]) << 6));
    slots[count - 1] = open;
    RetimeOpenRun(open, code, times[count - 1]);
    return;
  }
  uint8_t code = firstCode;
  for (int64_t i = 0; i < count; ++i, code ^= 1) AddAlternatingEdge(code, times[i]);
}

void TSignalList::AddIntegerItems(const int32_t* values, const int64_t* times, int64_t count) {
  if (count <= 0 || !recordingOn_ || entryType_ == TEntryType::Clusters) return;
  // Every value is kept on a board's instruction track: from the last
  // item's time on, each call would append.
  const bool everyValue = componentKind_ == kKindMicro && trackNumber_ == 1;
  const int64_t first = Count();
  const size_t bytes = static_cast<size_t>(count) * sizeof(TIntegerItem);
  if (everyValue && first > 0 && static_cast<const TIntegerItem*>(TLargeList::At(first - 1))->Time <= times[0] &&
      !slabs_.empty() && slabUsed_ + bytes <= slabs_.back().Size && ReserveInLastPage(count)) {
    auto* items = reinterpret_cast<TIntegerItem*>(slabs_.back().Bytes.get() + slabUsed_);
    slabUsed_ += bytes;
    void** slots = AppendInLastPage(count);
    for (int64_t i = 0; i < count; ++i) {
      slots[i] = new (items + i) TIntegerItem{times[i], static_cast<int32_t>((first + i) & 1), values[i]};
    }
    return;
  }
  for (int64_t i = 0; i < count; ++i) AddIntegerItem(values[i], times[i]);
}

void TSignalList::AddIntegerEntry(int64_t time, int32_t value) {
  TIntegerItem* item = NewIntegerItem(time, value);
  try {
    Add(item);
  } catch (...) {
    // The arena's tail stays free for the next item.
    slabUsed_ -= sizeof(TIntegerItem);
    throw;
  }
  NoteEntryType(TEntryType::Integers);
}

void TSignalList::AddIntegerItem(int32_t value, int64_t time) {
  if (!recordingOn_ || entryType_ == TEntryType::Clusters) return;
  try {
    const int64_t count = Count();
    const bool everyValue = componentKind_ == kKindMicro && trackNumber_ == 1;
    auto append = [&] { AddIntegerEntry(time, value); };
    if (count == 0) {
      append();
      return;
    }
    TIntegerItem* last = static_cast<TIntegerItem*>(TLargeList::At(count - 1));
    if (last->Time < time) {
      if (value != last->Value || everyValue) append();
    } else if (last->Time == time) {
      if (everyValue) {
        append();
      } else {
        last->Value = value;
        if (count >= 2 && static_cast<TIntegerItem*>(TLargeList::At(count - 2))->Value == value) {
          // Back to the value before: the change is void.
          Delete(count - 1);
          RewindIntegerArena(count - 1);
        }
      }
    }
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListAddIntegerItem);
  }
}

void TSignalList::AppendIntegerItem(int64_t time, int32_t value) {
  if (entryType_ == TEntryType::Clusters) return;
  try {
    AddIntegerEntry(time, value);
    listKind_ = TListKind::Integer;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListAppendIntegerItem);
  }
}

void TSignalList::TruncateAfter(int64_t keep) {
  keep = std::max<int64_t>(keep, 0);
  if (keep == 0) {
    FreeEntries();
    return;
  }
  const bool integers = entryType_ == TEntryType::Integers;
  for (int64_t i = Count() - 1; i >= keep; --i) {
    void* entry = TLargeList::At(i);
    Delete(i);
    if (!integers && !IsCompactSlot(entry)) TTransitionCluster::Free(static_cast<TTransitionCluster*>(entry));
  }
  if (integers) RewindIntegerArena(Count());
  scanEntry_ = nullptr;
  scanIndex_ = -2;
  openBlock_ = nullptr;
  wordsOpen_ = nullptr;
}

void TSignalList::UpdateStateMachineRecording(uint64_t mask, int32_t inputCount) {
  auto bit = [&](int n) { return n >= 0 && n < 64 && ((mask >> n) & 1) != 0; };
  const int32_t t = trackNumber_;
  if (t == 0)
    recordingOn_ = true;
  else if (t == 1)
    recordingOn_ = bit(0);
  else if (t == 2)
    recordingOn_ = bit(1);
  else if (t < 3 + inputCount)
    recordingOn_ = bit(4 + (t - 3));
  else
    recordingOn_ = bit(16 + (t - 3 - inputCount));
}

void TSignalList::UpdateMicroRecording(uint64_t mask) {
  auto bit = [&](int n) { return ((mask >> n) & 1) != 0; };
  const int32_t t = trackNumber_;
  if (t == 1)
    recordingOn_ = true;
  else if (t >= 2 && t <= 7)
    recordingOn_ = bit(t - 2);
  else if (t >= 8 && t <= 15)
    recordingOn_ = bit(10 + t - 8);
  else if (t >= 16 && t <= 23)
    recordingOn_ = bit(20 + t - 16);
  else
    recordingOn_ = false;
}

}  // namespace zelk
