#pragma once
// The track store of the timing diagram.
//
// A track (TSignalList) keeps the time history of one signal of an observed
// component in a large list: a wave list holds transition clusters (runs of
// one trace code), an integer list holds integer items, and a clock
// generator stores nothing and computes its edges.  Every track begins with
// its initial value at -10000 ps.  A component's tracks form its track group
// (TItemManager); the transition store (TTransitions) holds one group per
// observed component, records the simulator's changes into them, feeds the
// input edges to the timing run and carries the input edits with undo and
// redo.  Times are signed 64-bit picoseconds throughout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/timing/TimingErrors.h"
#include "circuit/records/InputVectors.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/values/LogicLevels.h"
#include "circuit/values/TraceSites.h"
#include "circuit/values/TransitionItem.h"
#include "circuit/timing/LargeList.h"

namespace gant {
class TStateMachineInterpreter;
}

namespace zelk {

class TVEX8Computer;

// Time of the initial value of every track.
constexpr int64_t kInitialItemTime = -10000;

// How a track's first item is set: a new track, a refresh of the start value
// of a track that has one, or after its results were cleared.
enum class TTrackInit : uint8_t { New, Refresh, AfterClear };

// The edges a step-until search stops before: any change, low to high, or
// high to low.
enum class TStopEdge : uint8_t { Any, Rising, Falling };

// How far a value cursor selection reads a track's values: up to the end
// of its recorded results (a click), or beyond it (the cursor following a
// run).
enum class TCursorReach : uint8_t { Recorded, BeyondEnd };

// The latest time a simulation, a view or a stored sequence may reach (48 hours).
constexpr int64_t kMaxSimulationTime = 172800000000000000;
// Largest number of items a cluster may hold.
constexpr int32_t kMaxClusterCapacity = 0x3FFFFFF;
// Value word bit of a placeholder item, which the paint scan passes over.
constexpr uint32_t kWavePlaceholder = 0x10000000;
// Value bit of an integer point that stands for several values in one step.
constexpr int32_t kIntegerDense = 0x10000000;

// Kind bytes of the observed components (catalogue indexes).
constexpr uint8_t kKindHigh = 100, kKindLow = 101, kKindClock = 102, kKindSwitch = 103, kKindPushButton = 104,
                  kKindDip4 = 105, kKindDip4Bus = 106, kKindDip8 = 107, kKindDip8Bus = 108, kKindBitDisplay = 109,
                  kKindTestPoint = 110, kKindLed4 = 111, kKindLed4Bus = 112, kKindLed8 = 113, kKindLed8Bus = 114,
                  kKindHex1 = 115, kKindHex1Bus = 116, kKindHex2 = 117, kKindHex2Bus = 118, kKindFSM = 119,
                  kKindMicro = 120, kKindTimer = 121, kKindLegacyHex = 187;

// ---------------------------------------------------------------------------
// Entries

// One entry of a wave list: a run of one trace code, a header followed in the
// same block by Capacity items of which Count are in use.  An edge cluster
// has three items: the previous level at the time minus the delay, the time
// itself, the new level at the time plus the delay.  The header is 16 bytes,
// so a three-item edge is one 64-byte block; Capacity, Code and Pooled are
// bit-fields (copy them into a variable before passing them by reference).
struct TTransitionCluster {
  int64_t Time;
  int32_t Count;
  uint32_t Capacity : 26;  // at most kMaxClusterCapacity
  uint32_t Code : 5;       // trace code
  uint32_t Pooled : 1;     // the block belongs to its list's arena, not to the heap

  TTransitionItem* Items() { return reinterpret_cast<TTransitionItem*>(this + 1); }
  const TTransitionItem* Items() const { return reinterpret_cast<const TTransitionItem*>(this + 1); }
  TTransitionItem& Item(int32_t k) { return Items()[k]; }
  const TTransitionItem& Item(int32_t k) const { return Items()[k]; }
  const TTransitionItem& LastItem() const { return Items()[Count - 1]; }

  // A heap block for Capacity items (1..kMaxClusterCapacity), header zeroed
  // and Capacity set.
  static TTransitionCluster* Allocate(int32_t capacity);
  // Frees a heap block; a block of a list's arena goes with its list.
  static void Free(TTransitionCluster* cluster);
  // A new block of Capacity (at least Count) items holding a copy of Source.
  static TTransitionCluster* CopyOf(const TTransitionCluster& source, int32_t capacity);
};
static_assert(sizeof(TTransitionCluster) == 16 && sizeof(TTransitionItem) == 16);

struct TClusterFree {
  void operator()(TTransitionCluster* cluster) const { TTransitionCluster::Free(cluster); }
};
using TClusterPtr = std::unique_ptr<TTransitionCluster, TClusterFree>;

// One entry of an integer list.
struct TIntegerItem {
  int64_t Time = 0;
  int32_t Odd = 0;  // 1 when the item's index in its list is odd
  int32_t Value = 0;
};

class TSignalList;

// The next edge of one input track during a timing run.
struct TPendingInputEvent {
  TSignalList* List = nullptr;
  TDigitComp* Component = nullptr;
  int64_t Time = 0;  // of the edge
  uint8_t Code = 0;
  int64_t Index = -1;  // index of the edge in its list; -1 = no further edge
};
using TPendingInputEvents = std::vector<TPendingInputEvent>;

// A cluster named by an edit record.  It lives in its signal list or, while
// it is out of the list (deleted, or inserted and undone), belongs to the
// record, which frees it with itself.
class TRecordCluster {
 public:
  TRecordCluster() = default;
  TRecordCluster(TRecordCluster&& other) noexcept { *this = std::move(other); }
  TRecordCluster& operator=(TRecordCluster&& other) noexcept;
  ~TRecordCluster() { Reset(); }

  TTransitionCluster* get() const { return cluster_; }
  explicit operator bool() const { return cluster_ != nullptr; }
  bool Owned() const { return owned_; }
  // Names a cluster that a list owns.
  void Refer(TTransitionCluster* cluster);
  // Names a cluster that now belongs to the record.
  void Own(TTransitionCluster* cluster);
  // The named cluster goes (back) into a list.
  void GiveToList() { owned_ = false; }
  // The named cluster came out of its list.
  void TakeFromList() { owned_ = cluster_ != nullptr; }
  void Reset();

 private:
  TTransitionCluster* cluster_ = nullptr;
  bool owned_ = false;
};

// ---------------------------------------------------------------------------
// Edit records.  Every record starts with the component index (the position
// in the observed-signal list and in the store) and the track number.

struct TInsertRecord {
  int32_t ComponentIndex = -1;
  int32_t TrackNumber = -1;
  int64_t NewTime = 0;
  int64_t ClosingTime = -1;  // -1 = single edge
  int64_t NewIndex = -1;
  int64_t ClosingIndex = -1;
  TRecordCluster NewEdge;
  TRecordCluster ClosingEdge;
};

struct TDeleteRecord {
  int32_t ComponentIndex = -1;
  int32_t TrackNumber = -1;
  int64_t EdgeIndex = -1;
  int64_t ClosingIndex = -1;
  TRecordCluster Edge;
  TRecordCluster ClosingEdge;
};

struct TMoveRecord {
  int32_t ComponentIndex = -1;
  int32_t TrackNumber = -1;
  int64_t OldTime = 0;
  int64_t NewTime = 0;
  int64_t Lead = 0;  // item 1 time - item 0 time
  int64_t Tail = 0;  // item 2 time - item 1 time
  int64_t EdgeIndex = -1;
  TTransitionCluster* Edge = nullptr;  // owned by the list
};

// Initial value of a switch or push-button.
struct TInitialValueRecord {
  int32_t ComponentIndex = -1;
  int32_t TrackNumber = 0;
  TDigitComp* Component = nullptr;
  int32_t OldValue = 0;
  int32_t NewValue = 0;                          // filled in by the caller
  TTransitionCluster* InitialCluster = nullptr;  // owned by the list
  TRecordCluster RemovedFirstEdge;
};

struct TClockParamsRecord {
  int32_t ComponentIndex = -1;
  int32_t TrackNumber = 0;
  TDigitComp* Component = nullptr;
  int32_t OldRateIndex = 0;
  int32_t NewRateIndex = 0;  // filled in by the caller
  int32_t OldStartLevel = 0;
  int32_t NewStartLevel = 0;  // filled in by the caller
};

// One bit of a dip switch's initial-value change.
struct TArrayBitChange {
  int32_t OldLevel = 0;  // as an integer: 0, 1, -1 unknown, -2 high impedance
  int32_t NewLevel = 0;
  bool Changed = false;
  TTransitionCluster* FirstCluster = nullptr;  // owned by the list
  TRecordCluster RemovedEdge;
};

// Initial value of a 4-bit or 8-bit dip switch.
struct TArrayInitialValueRecord {
  int32_t ComponentIndex = -1;
  int32_t TrackNumber = 0;
  TDigitComp* Component = nullptr;
  int32_t OldValue = 0;
  int32_t NewValue = 0;                 // filled in by the caller
  std::array<TArrayBitChange, 8> Bits;  // bit 0 first; 4 used by 4-bit switches
};

// The diagram's record of a component's track widget, which shows and keeps
// the observed mask.
class TTrackMaskHolder {
 public:
  virtual ~TTrackMaskHolder() = default;
  virtual void SetObservedMask(uint64_t mask) = 0;
};

// The traced sub-tracks of a state-machine block or micro computer.
struct TObservedTracksRecord {
  int32_t ComponentIndex = -1;
  TTrackMaskHolder* TrackRecord = nullptr;  // may be none
  uint64_t OldMask = 0;
  uint64_t NewMask = 0;  // filled in by the caller
};

// ---------------------------------------------------------------------------
// Readouts

// The value under a time on one track.
struct TValueAround {
  bool Found = false;
  int64_t EntryTime = 0;
  int64_t EntryIndex = 0;
  int64_t Count = 0;  // entries of the list; -1 for a clock generator
  int32_t LevelA = -1;
  int32_t LevelB = -1;  // -1 for a defined level
};

// A point reported by the paint scan of a wave.
struct TWavePoint {
  int64_t EntryTime = 0;
  TTransitionItem Item;
};

// ---------------------------------------------------------------------------
// Signal list

// What a track holds: nothing yet, integer values, a clock or a wave of edges.
enum class TListKind : uint8_t { None = 0, Integer = 1, Clock = 2, Wave = 3 };

// What an initial-value change would do to an input wave.
enum class TInitialChange : uint8_t { Unchanged, Changed, Refused };

class TSignalList : public TLargeList {
 public:
  // Owner: the simulator's observed-signal list; OwnerIndex: this
  // component's entry in it.  PageShift sets the large list's page size.
  TSignalList(TObservedList* owner, int32_t trackNumber, const std::string& name, int32_t ownerIndex,
              int pageShift = kLargeListPageShift);
  ~TSignalList() override;

  // Frees every entry (last first), then the pages.
  void FreeClusters();
  void FreeIntegerItems();

  // --- identity
  uint8_t ComponentKind() const { return componentKind_; }
  TObservedList* OwnerList() const { return owner_; }
  int32_t OwnerIndex() const { return ownerIndex_; }
  TListKind ListKind() const { return listKind_; }
  int32_t TrackNumber() const { return trackNumber_; }
  const std::string& Name() const { return name_; }
  bool RecordingOn() const { return recordingOn_; }
  void SetRecording(bool on) { recordingOn_ = on; }
  // Inline: the recording and the input scan ask for these on every event.
  TObservedSignal* GetOwnerEntry() const {
    if (!owner_ || ownerIndex_ < 0 || static_cast<size_t>(ownerIndex_) >= owner_->size()) return nullptr;
    return (*owner_)[static_cast<size_t>(ownerIndex_)].get();
  }
  TDigitComp* Component() const {
    const TObservedSignal* entry = GetOwnerEntry();
    return entry ? entry->Component : nullptr;
  }
  // The interpreter of a state-machine block and the window of a micro
  // computer board; none when the entry, the component, its record or the
  // object is missing.
  gant::TStateMachineInterpreter* GetStateMachine() const;
  TVEX8Computer* GetMicroComputer() const;
  int64_t GetRiseDelay() const {
    const TObservedSignal* entry = GetOwnerEntry();
    return entry ? entry->RiseDelay : 0;
  }
  int64_t GetFallDelay() const {
    const TObservedSignal* entry = GetOwnerEntry();
    return entry ? entry->FallDelay : 0;
  }
  // Where the last recorded item left the pen.
  const TPenPoints& LastPen() const { return lastPen_; }
  // The largest capacity a cluster may reach (tests lower it).
  void SetMaxClusterCapacity(int32_t capacity) { maxCapacity_ = capacity; }

  // --- entries
  // A closed three-item edge of a recording is kept in its slot as one word
  // instead of a block: bit 0 set, the code in bits 1-2, the first item's
  // look (an index into the list's small table) in bits 3-5, the time in
  // bits 6-63.  Handing out an entry's address (Get, At, Cluster and every
  // accessor that returns a cluster) turns such a word back into a block
  // that stays where it is until the entry leaves the list; the readers
  // below (EntryTime, EntryCode, ReadCluster) decode without that.
  static bool IsCompactSlot(const void* slot) { return (reinterpret_cast<uintptr_t>(slot) & 1) != 0; }
  static int64_t CompactTime(const void* slot) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(slot) >> 6); }
  static uint8_t CompactCode(const void* slot) {
    return static_cast<uint8_t>((reinterpret_cast<uintptr_t>(slot) >> 1) & 3);
  }
  // Room for a decoded three-item cluster.
  struct TClusterCopy {
    alignas(TTransitionCluster) std::byte Bytes[sizeof(TTransitionCluster) + 3 * sizeof(TTransitionItem)];
  };

  // The large list's accessors, handing out blocks (At unchecked).
  void* Get(int64_t index) const;
  void* At(int64_t index) const { return Resolve(index); }
  TTransitionCluster* Cluster(int64_t index) const { return static_cast<TTransitionCluster*>(Get(index)); }
  TIntegerItem* IntegerItem(int64_t index) const { return static_cast<TIntegerItem*>(Get(index)); }
  // Time of entry Index (a cluster or an integer item), unchecked.
  int64_t EntryTime(int64_t index) const {
    const void* slot = TLargeList::At(index);
    return IsCompactSlot(slot) ? CompactTime(slot) : *static_cast<const int64_t*>(slot);
  }
  // Code of wave entry Index, unchecked.
  uint8_t EntryCode(int64_t index) const {
    const void* slot = TLargeList::At(index);
    return IsCompactSlot(slot) ? CompactCode(slot)
                               : static_cast<uint8_t>(static_cast<const TTransitionCluster*>(slot)->Code);
  }
  // Wave entry Index for reading now (unchecked): the cluster itself, or a
  // compact entry decoded into Copy.  Not to be kept past a change of the list.
  const TTransitionCluster* ReadCluster(int64_t index, TClusterCopy& copy) const;
  // Slots held as compact words (for tests and the benchmarks).
  int64_t CompactCount() const;
  void* GetEntryOrNil(int64_t index) const;
  TTransitionCluster* ClusterOrNil(int64_t index) const {
    return static_cast<TTransitionCluster*>(GetEntryOrNil(index));
  }
  int64_t LastEntryTime() const;
  bool HasAtMostOneEntry() const { return Count() < 2; }

  // --- clock generator
  bool IsClockGenerator() const {
    return componentKind_ == kKindClock || (componentKind_ == kKindMicro && trackNumber_ == 0);
  }
  void SetClockParams(int32_t rateIndex, int32_t startLevel);
  void SetClockKind() { listKind_ = TListKind::Clock; }
  int64_t HalfPeriod() const { return halfPeriod_; }
  int32_t StartLevel() const { return startLevel_; }
  static int64_t ClockEdgeTime(int64_t halfPeriod, int64_t n) {
    const int64_t time = n * halfPeriod;
    return time == 0 ? kInitialItemTime : time;
  }
  int64_t ClockEdgeTimeRaw(int64_t n) const { return n * halfPeriod_; }
  static int32_t ClockEdgeValue(int32_t startLevel, int64_t n) { return startLevel ^ static_cast<int32_t>(n & 1); }
  int32_t ClockEdgeValueOf(int64_t n) const { return ClockEdgeValue(startLevel_, n); }
  // The computed edge cluster of edge N; the same block is rewritten by a
  // later call for an edge of the same value.
  const TTransitionCluster* ClockCluster(int64_t n);

  // --- first items and recording
  void InitFirstWaveItem(int32_t value, TTrackInit mode, int64_t time);
  void InitFirstIntegerItem(int32_t value, TTrackInit mode, int64_t time);
  // Appends a new edge cluster for Code at Time (stored input sequences).
  int AddInputTransition(uint8_t code, int64_t time);
  void AddWaveItem(const TTransitionItem& item, const TPenPoints& pen, int64_t delay);
  void AddRecordedEdge(uint8_t code, int64_t time);
  // Count recorded edges of levels 0 and 1 alternating, the first of
  // FirstCode at FirstTime, then one every Step: the same entries as Count
  // AddWaveItem calls with the items InitWaveItem makes and the track's
  // delays, but once the track records such edges as compact words the
  // middle ones are written as words straight away.
  void AddAlternatingEdges(uint8_t firstCode, int64_t firstTime, int64_t step, int64_t count);
  // AddAlternatingEdges(Code, Time, 1, 1), inline while the open run is as
  // the last words left it (a board's outputs record one edge at a time).
  void AddAlternatingEdge(uint8_t code, int64_t time) {
    if (recordingOn_ && WordsReady(code, time, 1, 1) && RoomInLastPage(1)) {
      TTransitionCluster* open = openBlock_;
      PutAt(Count() - 1, reinterpret_cast<void*>(runWord_[code ^ 1] | (static_cast<uintptr_t>(open->Time) << 6)));
      *AppendInLastPage(1) = open;
      RetimeOpenRun(open, code, time);
      return;
    }
    AddAlternatingEdges(code, time, 1, 1);
  }
  // Count edges alternating from FirstCode (0 or 1) at Times (ascending):
  // the same entries as Count AddAlternatingEdge calls, written as words at
  // once while the open run is as the last words left it.
  void AddAlternatingEdgesAt(uint8_t firstCode, const int64_t* times, int64_t count);
  void AddIntegerItem(int32_t value, int64_t time);
  // Count AddIntegerItem calls with Values at Times (ascending), appended
  // at once when each would append (a board's instruction track keeps every
  // value, from the last item's time on).
  void AddIntegerItems(const int32_t* values, const int64_t* times, int64_t count);
  // Appends (time, parity of its index, value) whatever the last value was
  // (the rebuild of an integer track from its bit tracks).
  void AppendIntegerItem(int64_t time, int32_t value);
  // Frees every entry from index Keep on.
  void TruncateAfter(int64_t keep);
  // Recording switches from the observed mask of a state machine (with its
  // number of inputs) or of a micro computer.
  void UpdateStateMachineRecording(uint64_t mask, int32_t inputCount);
  void UpdateMicroRecording(uint64_t mask);

  // Edge cluster for Code at Time with this list's delays.
  void BuildEdgeCluster(TTransitionCluster& cluster, uint8_t code, int64_t time) const;
  void RetimeEdgeCluster(TTransitionCluster& cluster, int64_t time) const;
  TClusterPtr NewEdgeCluster(uint8_t code, int64_t time) const;

  // --- lookups
  bool FindCluster(int64_t time, int64_t& index) const;
  uint8_t GetClusterAt(int64_t time, int64_t& index, TTransitionCluster*& entry, int64_t& nextIndex,
                       TTransitionCluster*& nextEntry) const;
  uint8_t GetClustersAround(int64_t time, int64_t& index, TTransitionCluster*& entry, TTransitionCluster*& before,
                            TTransitionCluster*& after, TTransitionCluster*& secondAfter) const;
  TValueAround GetValueAroundTimes(int64_t time, TCursorReach reach);

  // --- walk
  void ResetCursor() { walkCursor_ = 0; }
  void StepCursor() { ++walkCursor_; }
  int64_t WalkCursor() const { return walkCursor_; }
  void* ClusterAtCursor(int64_t& cursor) const;
  int64_t TimeAtCursor(int64_t& cursor) const;
  int64_t CursorTime(int64_t& cursor) const;
  const TTransitionCluster* NextClockCluster(int64_t& cursor);
  void* NextEntry(int64_t& cursor);
  void* NextEntryAtEnd(int64_t& cursor, bool& atEnd);

  // --- input scan of the timing run
  void AddPendingInputEvent(TPendingInputEvents& events, int64_t start, int64_t end);
  // The time and code of the edge after Index up to the scan's end, without
  // a copy of its items (the timing run needs no more); Index becomes -1 when
  // there is none.
  bool NextInputEdge(int64_t& index, int64_t& time, uint8_t& code) const {
    if (index < 0) return false;
    const int64_t next = index + 1;
    if (IsClockGenerator()) {
      time = ClockEdgeTime(halfPeriod_, next);
      if (halfPeriod_ <= 0 || time > inputScanEnd_) {
        index = -1;
        return false;
      }
      code = ClockEdgeValueOf(next) == 1 ? tvHigh : tvLow;
    } else {
      if (entryType_ != TEntryType::Clusters || next >= Count() || EntryTime(next) > inputScanEnd_) {
        index = -1;
        return false;
      }
      time = EntryTime(next);
      code = EntryCode(next);
    }
    index = next;
    return true;
  }
  int64_t InputScanStart() const { return inputScanStart_; }
  int64_t InputScanEnd() const { return inputScanEnd_; }

  // --- step-until search: the stop time is 1 ps before the next edge of
  // the kind starts, -1 when there is none.
  void FindNextEdgeStop(TStopEdge edge, int64_t time, int64_t& stopTime);

  // --- paint scan
  void StartScan(int64_t step, int64_t end, int64_t limit, int64_t start);
  bool NextWavePoint(int64_t& entryTime, TTransitionItem& item);
  bool NextIntegerValue(int64_t& time, int32_t& value, bool& atEnd);
  bool NextEdge(int64_t& time, uint8_t& code, bool& dense);
  bool ScanFinished() const { return scanIndex_ == -2; }
  int64_t ScanEnd() const { return scanEnd_; }
  static int16_t InterpolateLevel(int32_t level1, int32_t level2, int64_t time1, int64_t time2, int64_t t);

  // --- input edits with undo and redo
  bool InsertInputTransition(TInsertRecord& record, uint8_t code, int64_t afterIndex);
  void UndoInsertInputTransition(TInsertRecord& record);
  void RedoInsertInputTransition(TInsertRecord& record);
  bool DeleteInputTransition(TDeleteRecord& record);
  void UndoDeleteInputTransition(TDeleteRecord& record);
  void RedoDeleteInputTransition(TDeleteRecord& record);
  bool MoveInputTransition(TMoveRecord& record, int64_t newTime, int64_t edgeIndex);
  void UndoMoveInputTransition(TMoveRecord& record);
  void RedoMoveInputTransition(TMoveRecord& record);
  bool ChangeInitialBinaryTransition(TInitialValueRecord& record);
  void UndoChangeInitialBinaryTransition(TInitialValueRecord& record);
  void RedoChangeInitialBinaryTransition(TInitialValueRecord& record);
  TInitialChange CheckInitialValueChange(int32_t newValue) const;
  bool ChangeInitialValue(TTransitionCluster*& initialCluster, TRecordCluster& removedFirstEdge, int32_t newValue,
                          int32_t& oldValue);
  void RestoreInitialValue(TTransitionCluster* initialCluster, TRecordCluster& removedFirstEdge, int32_t oldValue);
  void ReapplyInitialValue(TTransitionCluster* initialCluster, TRecordCluster& removedFirstEdge, int32_t newValue);
  bool ChangeClockGeneratorParams(TClockParamsRecord& record);
  void UndoChangeClockGeneratorParams(TClockParamsRecord& record);
  void RedoChangeClockGeneratorParams(TClockParamsRecord& record);

 private:
  enum class TEntryType : uint8_t { None, Clusters, Integers };

  void CreateClockTemplates();
  void ApplyOwnerClockParams();
  void NoteEntryType(TEntryType type);
  void FreeEntries();
  TTransitionCluster* CurrentCluster();
  void GrowCurrent(TTransitionCluster*& current);
  void CloseCurrent(TTransitionCluster*& current, const TTransitionItem& item, uint8_t code, int64_t delay);
  bool NextScanCluster(bool& singleStep, bool& atEnd);
  // Entry Index for the paint scan: the block, or a compact entry decoded.
  const void* ScanEntry(int64_t index);
  bool ScanClosingPhase(int64_t& entryTime, TTransitionItem& item);
  void FinishScan() { scanIndex_ = -2; }
  // An edit ends an open paint scan: its entry may have left the list.
  void ForgetScan() {
    scanIndex_ = -2;
    scanEntry_ = nullptr;
  }
  void InsertEntry(int64_t index, TRecordCluster& cluster);
  void DeleteEntry(int64_t index, TRecordCluster& cluster);
  void RebuildInitialCluster(TTransitionCluster* initialCluster, int32_t value);
  void WriteOwnerInitialValue(int32_t value);

  // Closed runs of recorded waves are never resized, so they live in slabs
  // owned by the list instead of one heap block each.
  struct TSlabFree {
    size_t MappedBytes = 0;  // of a huge mapping (0: a heap block)
    void operator()(std::byte* bytes) const;
  };
  struct TSlab {
    std::unique_ptr<std::byte, TSlabFree> Bytes;
    size_t Size = 0;
  };

  // What every recorded item and every scanned input edge reads or writes,
  // together, so that it takes few cache lines.
  TObservedList* owner_ = nullptr;
  int32_t ownerIndex_ = -1;
  int32_t trackNumber_ = 0;
  uint8_t componentKind_ = 0;
  TEntryType entryType_ = TEntryType::None;
  bool recordingOn_ = true;
  int32_t startLevel_ = 0;
  int64_t halfPeriod_ = 0;
  int64_t inputScanEnd_ = 0;
  TPenPoints lastPen_{{kInitialItemTime, 0}, {kInitialItemTime, 0}};
  // The open run's block while nobody outside the list has seen it: only
  // such a block may become a compact word when its run closes.
  mutable TTransitionCluster* openBlock_ = nullptr;
  // The open block the last alternating edges left (nullptr once anything
  // else closed, grew or handed out the open run), and a closed run's word
  // of each level without its time.
  TTransitionCluster* wordsOpen_ = nullptr;
  std::array<uintptr_t, 2> runWord_{};
  // The items of an open run of each level, at time 0.
  std::array<std::array<TTransitionItem, 3>, 2> runItems_{};
  // A three-item arena block left by a compacted run, for the next run.
  TTransitionCluster* spare_ = nullptr;
  std::vector<TSlab> slabs_;
  size_t slabUsed_ = 0;

  TListKind listKind_ = TListKind::None;
  int64_t walkCursor_ = -1;
  std::string name_;
  int64_t scanLimit_ = -1;
  int64_t scanEnd_ = -1;
  int64_t inputScanStart_ = 0;
  int64_t scanStep_ = -1;
  int64_t scanIndex_ = -2;
  int32_t scanItem_ = -1;
  uint8_t scanPhase_ = 0;
  TTransitionItem scanSavedItem_{};
  bool scanALater_ = false;
  bool scanSkipped_ = false;
  TClusterPtr clockTemplate0_;
  TClusterPtr clockTemplate1_;
  const void* scanEntry_ = nullptr;  // cluster or integer item being reported
  TClusterPtr scanClock_;            // the clock edge being reported
  int32_t maxCapacity_ = kMaxClusterCapacity;
  int64_t lastSkip_ = 1;  // entries passed by the last move of the paint scan

  TTransitionCluster* AllocateClosed(int32_t count);
  // Bytes of the arena (slabs) at its end.
  void* SlabBytes(size_t bytes);
  // Integer items live in the arena, in the order of their indexes; it is
  // cut back with them.
  TIntegerItem* NewIntegerItem(int64_t time, int32_t value);
  void AddIntegerEntry(int64_t time, int32_t value);
  // The arena ends after integer item Keep - 1 (none: empty).
  void RewindIntegerArena(int64_t keep);
  // The block of slot Index, a compact word turned back into a block first;
  // the open run's block counts as handed out from then on.
  void* Resolve(int64_t index) const;
  void DecodeCompact(const void* slot, TTransitionCluster& cluster) const;
  // Compact words keep times below this.
  static constexpr int64_t kCompactTimeLimit = int64_t{1} << 58;
  bool WithoutDelays() const {
    const TObservedSignal* entry = GetOwnerEntry();
    return !entry || (entry->RiseDelay == 0 && entry->FallDelay == 0);
  }
  // The open run's block becomes the recorded edge of Code at Time (its
  // items from runItems_).
  void RetimeOpenRun(TTransitionCluster* open, uint8_t code, int64_t time) {
    open->Time = time;
    open->Code = code;
    TTransitionItem* items = open->Items();
    const std::array<TTransitionItem, 3>& run = runItems_[code];
    for (int i = 0; i < 3; ++i) items[i] = {time, run[i].Value, run[i].LevelA, run[i].LevelB};
    lastPen_ = {{time, items[1].LevelA}, {time, items[1].LevelB}};
    wordsOpen_ = open;
  }
  // The word for a closed run, when one decodes to exactly the same cluster.
  bool EncodeCompact(const TTransitionCluster& cluster, void*& slot);
  // The look-table index of a recorded level of Code (0 or 1), -1 if none.
  int32_t LookOfLevel(uint8_t code);
  // Whether Count alternating recorded edges from Code at Time, Step apart,
  // would each close the run before them into a word.
  bool WordsFollow(uint8_t code, int64_t time, int64_t step, int64_t count);
  // Whether the open run is still as the last words left it, so that Count
  // alternating edges from Code at Time, Step apart, go straight to words.
  bool WordsReady(uint8_t code, int64_t time, int64_t step, int64_t count) const {
    // The open run's block is still the one the last words left: no need to
    // check its items and the table again, only what this call brings.
    const TTransitionCluster* open = wordsOpen_;
    if (!open || open != openBlock_ || code > tvHigh || time < 0 || open->Count != 3 ||
        open->Code != static_cast<uint32_t>(code ^ 1) || open->Time >= kCompactTimeLimit || Count() == 0 ||
        TLargeList::At(Count() - 1) != open)
      return false;
    if (count >= 2 && (step <= 0 || (kCompactTimeLimit - 1 - time) / step < count - 2)) return false;
    return WithoutDelays();
  }
  // The words of Count alternating edges (room reserved, WordsFollow or
  // WordsReady answered true, runWord_ set).
  [[gnu::always_inline]] inline void WriteWords(uint8_t code, int64_t time, int64_t step, int64_t count);
  std::array<int8_t, 2> levelLook_{-1, -1};
  // Looks (value word and levels) of the first items of compact entries.
  struct TItemLook {
    uint32_t Value = 0;
    int16_t LevelA = 0;
    int16_t LevelB = 0;
  };
  std::array<TItemLook, 8> looks_{};
  uint8_t lookCount_ = 0;
  TClusterCopy scanCopy_{};
  // Entry Index as a heap block that may leave the list.
  TTransitionCluster* DetachableCluster(int64_t index);
  void FreeArena();
};

// ---------------------------------------------------------------------------
// Track group of one observed component

// Observed mask of one component as the diagram keeps it with its track
// widget (the store takes each group's mask from the first record naming
// its component).
struct TTrackMaskRecord {
  int32_t ComponentIndex = -1;
  uint64_t Mask = 0;
};

class TItemManager {
 public:
  // The tracks of the component of entry EntryIndex of List, by its kind.
  TItemManager(TObservedList* list, uint32_t maskLow, uint32_t maskHigh, int32_t entryIndex,
               int pageShift = kLargeListPageShift);
  ~TItemManager();
  TItemManager(const TItemManager&) = delete;
  TItemManager& operator=(const TItemManager&) = delete;

  // Frees the input items, the recorded items and every track.
  void FreeTracks();
  int TrackCount() const { return static_cast<int>(tracks_.size()); }
  TSignalList* Track(int n) const {
    return n >= 0 && n < TrackCount() ? tracks_[static_cast<size_t>(n)].get() : nullptr;
  }
  TObservedSignal* ObservedEntry() const;
  TDigitComp* Component() const;
  uint8_t Kind() const { return kind_; }
  int32_t EntryIndex() const { return entryIndex_; }
  uint64_t ObservedMask() const { return observedMask_; }
  // Inputs of a state-machine block (its tracks 3 .. 2 + inputs).
  int32_t StateMachineInputs() const { return fsmInputs_; }
  int32_t StateMachineOutputs() const { return fsmOutputs_; }

  void InitTracks(TTrackInit mode);
  // Rebuilds integer track First from bit tracks First + 1 .. First + Count.
  void UpdateIntegerTrack(int first, int count);
  void ClearResults();
  void FreeInputItems();
  void RewindTracks();
  void SetMSFObservedMask(TTrackMaskHolder* trackRecord, uint64_t mask);
  void SetMicroObservedMask(TTrackMaskHolder* trackRecord, uint64_t mask);
  int64_t LastTime() const;
  bool IsEmpty() const;
  // The earliest (edge time - 1 ps) after From of an edge on bit tracks
  // First..Last; -1 when none.
  int64_t NextBitChangeTime(int first, int last, int64_t from) const;
  // Bit tracks of a dip switch (4 or 8), 0 for other kinds.
  int DipBits() const;
  bool IsInputTrack(int track) const;

  // Edits with undo and redo.
  bool ChangeInitialBinaryTransition(TInitialValueRecord& record);
  void UndoChangeInitialBinaryTransition(TInitialValueRecord& record);
  void RedoChangeInitialBinaryTransition(TInitialValueRecord& record);
  bool ChangeInitialArray4Transition(TArrayInitialValueRecord& record);
  void UndoChangeInitialArray4Transition(TArrayInitialValueRecord& record);
  void RedoChangeInitialArray4Transition(TArrayInitialValueRecord& record);
  bool ChangeInitialArray8Transition(TArrayInitialValueRecord& record);
  void UndoChangeInitialArray8Transition(TArrayInitialValueRecord& record);
  void RedoChangeInitialArray8Transition(TArrayInitialValueRecord& record);
  bool ChangeClockGeneratorParams(TClockParamsRecord& record);
  void UndoChangeClockGeneratorParams(TClockParamsRecord& record);
  void RedoChangeClockGeneratorParams(TClockParamsRecord& record);
  bool ChangeMSFObservedTracks(TObservedTracksRecord& record);
  void UndoChangeMSFObservedTracks(TObservedTracksRecord& record);
  void RedoChangeMSFObservedTracks(TObservedTracksRecord& record);
  bool ChangeMicroObservedTracks(TObservedTracksRecord& record);
  void UndoChangeMicroObservedTracks(TObservedTracksRecord& record);
  void RedoChangeMicroObservedTracks(TObservedTracksRecord& record);
  bool DeleteInputTransition(TDeleteRecord& record);
  void UndoDeleteInputTransition(TDeleteRecord& record);
  void RedoDeleteInputTransition(TDeleteRecord& record);
  bool InsertInputTransition(TInsertRecord& record, uint8_t code, int64_t afterIndex);
  void UndoInsertInputTransition(TInsertRecord& record);
  void RedoInsertInputTransition(TInsertRecord& record);
  bool MoveInputTransition(TMoveRecord& record, int64_t newTime, int64_t edgeIndex);
  void UndoMoveInputTransition(TMoveRecord& record);
  void RedoMoveInputTransition(TMoveRecord& record);

  // Stored input sequences (kinds 102..108).
  void StorePackedTransitions(const std::string& name);
  // Time of the last loaded edge; 0 when the component has no complete set
  // of vectors of that name (it is then left unchanged).
  int64_t LoadPackedTransitions(const std::string& name);
  void DeletePackedTransitions(const std::string& name);
  // Bit indexes of the stored vectors: 0 for kinds 102..104, 1..n for dip
  // switches; empty for other kinds.
  std::vector<int32_t> SequenceBits() const;

 private:
  void AddSignalList(const std::string& name);
  void AddNumberedSignalLists(int first, int last, const std::string* name, const std::string& prefix);
  TSignalList* BitTrack(int32_t bit) const;
  // The edits of a dip switch's bits; Trace names the edit in an error's call path.
  bool ChangeInitialArray(TArrayInitialValueRecord& record, int bits, TTraceSite site);
  void RestoreInitialArray(TArrayInitialValueRecord& record, int bits, TTraceSite site);
  void ReapplyInitialArray(TArrayInitialValueRecord& record, int bits, TTraceSite site);
  bool ChangeObservedTracks(TObservedTracksRecord& record, uint8_t kind, TTraceSite site);
  void RestoreObservedTracks(TTrackMaskHolder* trackRecord, uint64_t mask, uint8_t kind, TTraceSite site);
  void SetObservedMaskOfKind(TTrackMaskHolder* trackRecord, uint64_t mask);
  void RebuildAfterEdgeEdit(int32_t track);
  TSignalList* EditTrack(int32_t track) const;
  // The input track an undo or redo of Method works on; a record that names
  // no input track is refused.
  TSignalList& ReplayTrack(int32_t track, TTraceSite site) const;

  uint8_t kind_ = 0;
  TObservedList* list_ = nullptr;
  int32_t entryIndex_ = -1;
  uint64_t observedMask_ = 0;
  int32_t fsmInputs_ = 0;
  int32_t fsmOutputs_ = 0;
  int pageShift_;
  std::vector<std::unique_ptr<TSignalList>> tracks_;
};

// ---------------------------------------------------------------------------
// Transition store

// An entry of a sequence-name list (the dialog's list box); Tag 1 marks the
// entry that stands for an empty list.
struct TSequenceNameItem {
  std::string Text;
  int32_t Tag = 0;
};

// The "None" entry of a sequence-name list: a placeholder when there are no
// names (the dialog's list), or always first as a choice of no sequence.
enum class TNoneEntry : uint8_t { WhenEmpty, First };

// The value cursor: the track and entry selected under a time.
struct TValueCursor {
  int32_t ComponentIndex = -1;
  int64_t Time = -1;
  int32_t TrackNumber = -1;
  TSignalList* Track = nullptr;
  int32_t RowK = -1;
  int64_t EntryIndex = -1;
  int64_t EntryTime = 0;
  int64_t Count = 0;  // entries of the track; -1 for a generated clock
  int32_t LevelA = -1;
  int32_t LevelB = -1;
  bool Band = false;
};

// Result of selecting the value cursor.
struct TValueSelection {
  bool Found = false;
  bool Changed = false;  // another track or another entry than before
  bool Band = false;
  int32_t LevelA = -1;
  int32_t LevelB = -1;
  int64_t Count = 0;
  int64_t EntryIndex = -1;
  int64_t NewTime = -1;
};

// The rise and fall delays of an input track.
struct TTrackDelays {
  int64_t Rise = 0;
  int64_t Fall = 0;
};

// The entry of an input track at or before a time (Index) with the one
// before it and the two after it, and the track's delays: what a click
// that inserts or picks an edge has to weigh.
struct TEditEdge {
  bool Found = false;
  int64_t Index = -1;
  TTransitionCluster* Entry = nullptr;
  TTransitionCluster* Before = nullptr;
  TTransitionCluster* After = nullptr;
  TTransitionCluster* SecondAfter = nullptr;
  TTrackDelays Delays;
};

// The entry of an input track at or before a time and the one after it.
struct TEdgeNear {
  bool Found = false;
  int64_t Index = -1;
  TTransitionCluster* Entry = nullptr;
  int64_t NextIndex = -1;
  TTransitionCluster* Next = nullptr;
};

// The entries on both sides of an input edge and the track's delays: where
// a grabbed edge may be dropped.
struct TEdgeNeighbours {
  bool Found = false;
  TTransitionCluster* Previous = nullptr;
  TTransitionCluster* Next = nullptr;
  TTrackDelays Delays;
};

// Where an inserted edge goes (NewTime) and, for a pulse, the edge back to
// the old level (ClosingTime, -1 = none).
struct TInsertTimes {
  int64_t NewTime = 0;
  int64_t ClosingTime = -1;
};

// An edge to Code inserted after entry AfterIndex.
struct TEdgeInsertion {
  uint8_t Code = 0;
  int64_t AfterIndex = -1;
  TInsertTimes Times;
};

// One input edge handed to the timing run.
struct TInputEvent {
  TDigitComp* Component = nullptr;
  int32_t ComponentIndex = -1;
  int32_t TrackNumber = -1;
  int64_t Time = -1;
  uint8_t Value = 0;  // trace value after the edge
};

// The time window a track's paint scan covers: the pane's start and end,
// where the drawn results end (inputs run to the window's end) and the
// time of one pixel.
struct TPaintWindow {
  int64_t Start = 0;
  int64_t End = 0;
  int64_t DrawnEnd = 0;
  int64_t Step = 1;
};

// The debug listing's sixteen columns.
using TDebugRow = std::array<std::string, 16>;

class TTransitions {
 public:
  TTransitions();
  ~TTransitions();
  TTransitions(const TTransitions&) = delete;
  TTransitions& operator=(const TTransitions&) = delete;

  // Page size of the tracks created from now on (tests use small pages).
  void SetPageShift(int pageShift) { pageShift_ = pageShift; }

  // --- life and layout
  void CreateTracks(TObservedList* list, const std::vector<TTrackMaskRecord>& trackRecords);
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TItemManager* Group(int i) const;
  TSignalList* Track(int i, int n) const {
    const TItemManager* group = GroupOrNil(i);
    return group ? group->Track(n) : nullptr;
  }
  TObservedList* ObservedList() const { return list_; }
  void FreeTracks();
  void ClearSimulationResults();
  void InitTracks(int component, TTrackInit mode);
  int64_t LastTime() const;
  bool IsEmpty() const;
  // -1 when none.
  int64_t NextInputEdgeTime(int component, TStopEdge edge, int64_t from) const;

  // --- recorders of the timing run
  // Inline: every output change of the run comes through here.
  void RecordBit(int component, const TTransitionItem& item, const TPenPoints& pen) {
    RecordArrayBit(component, 0, item, pen);
  }
  void RecordArrayBit(int component, int track, const TTransitionItem& item, const TPenPoints& pen) {
    if (TSignalList* list = Track(component, track))
      list->AddWaveItem(
          item, pen, WaveItemTraceValue(item.Value) == TTraceValue::Low ? list->GetFallDelay() : list->GetRiseDelay());
  }
  void RecordArrayValue(int component, int32_t value, int64_t time);
  void RecordMSFInput(int component, int input, const TTransitionItem& item, const TPenPoints& pen);
  void RecordMSFOutput(int component, int output, int64_t time, uint8_t value, int inputCount);
  void RecordMSFState(int component, int32_t state, int64_t time);
  void RecordMicroSignal(int component, int code, const TTransitionItem& item, const TPenPoints& pen);
  void RecordMicroInstruction(int component, int32_t value, int64_t time);
  void RecordMicroPort(int component, int port, int64_t time, int32_t value);
  void RecordMicroPortAccess(int component, int code, int64_t time, uint8_t value);
  // Count edges of a board's clock output, levels 0 and 1 alternating from
  // FirstLevel at FirstTime, one every Step: as Count RecordMicroPortAccess
  // calls for output 4 would record them.
  void RecordMicroClockOutput(int component, uint8_t firstLevel, int64_t firstTime, int64_t step, int64_t count);

  // --- input scan of the timing run
  bool StartInputScan(int64_t endTime, int64_t startTime);
  // Inline: the run asks for these on every input edge.
  int64_t NextInputTime() {
    announcedTime_ = pendingTime_;
    return pendingTime_;
  }
  bool GetNextInputEvent(TInputEvent& event) {
    if (pendingTrack_ < 0 || pendingTime_ != announcedTime_) return false;
    event.Component = pendingComponent_;
    event.ComponentIndex = pendingComponentIndex_;
    event.TrackNumber = pendingTrack_;
    event.Time = pendingTime_;
    event.Value = pendingCode_;
    SelectPendingEdge();
    return true;
  }

  // The pending edge when it belongs to a clock generator track (a clock or
  // a board's clock): the edges of that track come every HalfPeriod from it
  // with alternating levels up to the scan's end, and Others is the time of
  // the next edge of any other input track (INT64_MAX when none).  False
  // when no edge is announced or it is no clock generator's.
  struct TClockRun {
    TDigitComp* Component = nullptr;
    int32_t ComponentIndex = -1;
    int64_t Time = -1;
    uint8_t Value = 0;
    int64_t HalfPeriod = 0;
    int64_t ScanEnd = -1;
    int64_t Others = INT64_MAX;
  };
  bool PendingClockRun(TClockRun& run) const;
  // Takes the pending clock edge and the Count - 1 edges of its track after
  // it, as Count GetNextInputEvent calls would (only with no other track's
  // edge among them); NextInputTime then announces the next edge.
  void TakeClockEdges(int64_t count);

  // --- value cursor
  TValueSelection SelectValueAt(TCursorReach reach, int component, int track, int rowK, int64_t time);
  bool GetValueCursor(TValueCursor& cursor) const;
  const TValueCursor& ValueCursor() const { return cursor_; }
  void ClearValueCursor();
  void SaveValueCursor() { savedCursor_ = cursor_; }
  void RestoreValueCursor() { cursor_ = savedCursor_; }
  // Readouts of the entry Offset entries from the cursor's entry.
  bool CursorTrackKind(uint8_t& kind, std::string& name) const;
  int32_t CursorTrackIndex() const { return cursor_.TrackNumber; }
  bool CursorItemTime(int64_t offset, int64_t& time);
  bool CursorBitItem(int64_t offset, int64_t& time, uint8_t& code);
  bool CursorIntegerItem(int64_t offset, int64_t& time, int32_t& value);
  bool CursorClockItem(int64_t offset, int64_t& time, uint8_t& level);
  // State-machine and micro computer rows: the value and the component record
  // that holds the interpreter or the board.
  bool CursorStateItem(int64_t offset, int64_t& time, int32_t& value, TDigitComp*& component);
  bool CursorMicroItem(int64_t offset, int64_t& time, int32_t& value, TDigitComp*& component);

  // --- edge search for editing
  // Found only on a wave track, and by FindEditEdge and FindEdgeNear only
  // when it has entries.
  TEditEdge FindEditEdge(int component, int track, int64_t time) const;
  TEdgeNear FindEdgeNear(int component, int track, int64_t time) const;
  TEdgeNeighbours GetEdgeNeighbours(int component, int track, int64_t edgeIndex) const;

  // --- drawing: select a track and start its paint scan, then step it
  void SetPaintTrack(int component, int track, const TPaintWindow& window);
  TSignalList* PaintTrack() const { return paintTrack_; }
  bool NextWavePoint(int64_t& entryTime, TTransitionItem& item);
  bool NextIntegerValue(int64_t& time, int32_t& value, bool& atEnd);
  bool NextEdge(int64_t& time, uint8_t& code, bool& dense);

  // --- debug listing
  void ClearAllSignals();
  bool GetDebugText(TDebugRow& row, bool merged);

  // --- edits with undo and redo (the record's component index selects the group)
  bool ChangeInitialBinaryTransition(TInitialValueRecord& record);
  void UndoChangeInitialBinaryTransition(TInitialValueRecord& record);
  void RedoChangeInitialBinaryTransition(TInitialValueRecord& record);
  bool ChangeInitialArray4Transition(TArrayInitialValueRecord& record);
  void UndoChangeInitialArray4Transition(TArrayInitialValueRecord& record);
  void RedoChangeInitialArray4Transition(TArrayInitialValueRecord& record);
  bool ChangeInitialArray8Transition(TArrayInitialValueRecord& record);
  void UndoChangeInitialArray8Transition(TArrayInitialValueRecord& record);
  void RedoChangeInitialArray8Transition(TArrayInitialValueRecord& record);
  bool ChangeClockGeneratorParams(TClockParamsRecord& record);
  void UndoChangeClockGeneratorParams(TClockParamsRecord& record);
  void RedoChangeClockGeneratorParams(TClockParamsRecord& record);
  bool ChangeMSFObservedTracks(TObservedTracksRecord& record);
  void UndoChangeMSFObservedTracks(TObservedTracksRecord& record);
  void RedoChangeMSFObservedTracks(TObservedTracksRecord& record);
  bool ChangeMicroObservedTracks(TObservedTracksRecord& record);
  void UndoChangeMicroObservedTracks(TObservedTracksRecord& record);
  void RedoChangeMicroObservedTracks(TObservedTracksRecord& record);
  // Deletes edge EdgeIndex (and the closing edge ClosingIndex, -1 = none).
  bool DeleteInputTransition(int component, int track, int64_t edgeIndex, int64_t closingIndex, TDeleteRecord& record);
  void UndoDeleteInputTransition(TDeleteRecord& record);
  void RedoDeleteInputTransition(TDeleteRecord& record);
  bool InsertInputTransition(int component, int track, const TEdgeInsertion& insertion, TInsertRecord& record);
  void UndoInsertInputTransition(TInsertRecord& record);
  void RedoInsertInputTransition(TInsertRecord& record);
  bool MoveInputTransition(int component, int track, TMoveRecord& record, int64_t newTime, int64_t edgeIndex);
  void UndoMoveInputTransition(TMoveRecord& record);
  void RedoMoveInputTransition(TMoveRecord& record);

  // --- stored input sequences
  const std::string& SequenceName() const { return sequenceName_; }
  void SetSequenceName(const std::string& name) { sequenceName_ = name; }
  bool HasInputSequences() const;
  int FillSequenceNames(std::vector<TSequenceNameItem>& items, TNoneEntry none, const std::string& select,
                        int& selected) const;
  bool StoreInputSequences();
  int64_t LoadInputSequences(const std::string& name);
  void DeleteInputSequences(const std::string& name);

 private:
  TItemManager* GroupOrNil(int i) const {
    return i >= 0 && i < GroupCount() ? groups_[static_cast<size_t>(i)].get() : nullptr;
  }
  TItemManager& EditGroup(int i, TTraceSite site) const;
  void SelectPendingEdge();
  bool CursorEntry(int64_t offset, int64_t& index) const;

  TObservedList* list_ = nullptr;
  std::vector<std::unique_ptr<TItemManager>> groups_;
  TSignalList* paintTrack_ = nullptr;
  uint8_t pendingCode_ = 0;
  TDigitComp* pendingComponent_ = nullptr;
  TSignalList* pendingList_ = nullptr;
  int32_t pendingComponentIndex_ = -1;
  int32_t pendingTrack_ = -1;
  int64_t pendingTime_ = -1;
  int64_t announcedTime_ = -1;
  TValueCursor cursor_;
  TValueCursor savedCursor_;
  std::string sequenceName_;
  // The next edge of each input track with edges left, in group order.
  struct TScanTrack {
    TSignalList* List = nullptr;
    TDigitComp* Component = nullptr;
    int64_t Time = 0;
    int64_t Index = -1;
    int32_t Group = -1;  // component index
    uint8_t Code = 0;
  };
  std::vector<TScanTrack> scanTracks_;
  // Debug listing.
  int32_t debugComponent_ = 0;
  int64_t debugItem_ = 0;
  int32_t debugTrack_ = -1;
  bool debugClosed_ = false;
  int pageShift_ = kLargeListPageShift;
};

}  // namespace zelk
