// Signal list: lookups by time, the value readout, the walk, the input scan
// of the timing run, the step-until search and the paint scan.

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk {

namespace {

// Level1 + (Level2 - Level1) x (T - Time1) / (Time2 - Time1); wide enough for
// any two times of a track.
int64_t Interpolate(int32_t level1, int32_t level2, int64_t time1, int64_t time2, int64_t t) {
  // Equal times would divide by zero, so a vertical step yields the level it starts from.
  if (time2 == time1) return level1;
  // The division drops its fraction toward zero: rising from 10 at time 100 to 20 at time 200,
  // time 149 gives 10 + 490 / 100 = 14, and falling from 20 to 10 it gives 20 - 4 = 16.
  const __int128 product = static_cast<__int128>(level2 - level1) * (static_cast<__int128>(t) - time1);
  return level1 + static_cast<int64_t>(product / (static_cast<__int128>(time2) - time1));
}

// NextScanCluster adds the scan step to an entry's time with this. A sum that wrapped to a
// negative bound would keep the scan from passing over entries, so it stops at the limit instead.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
  // which limit applies.
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return sum;
}

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division rounds toward zero: -7 / 5 is -1 with remainder -2, and the step down makes it
  // -2. Without it, times just below zero would fall into period 0.
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

// For the kinds from kKindDip4 to kKindDip8Bus, track 0 does not count as a bit input; only the
// tracks above it do.
bool IsBitInputTrack(uint8_t kind, int32_t track) {
  return kind == kKindSwitch || kind == kKindPushButton || (kind >= kKindDip4 && kind <= kKindDip8Bus && track > 0);
}

}  // namespace

int16_t TSignalList::InterpolateLevel(int32_t level1, int32_t level2, int64_t time1, int64_t time2, int64_t t) {
  return static_cast<int16_t>(Interpolate(level1, level2, time1, time2, t));
}

// ---------------------------------------------------------------------------
// Lookups

bool TSignalList::FindCluster(int64_t time, int64_t& index) const {
  // Binary search, so the entries must be in ascending time order. The variable before keeps the
  // last probed entry that starts earlier than time, which gives a miss a useful position: with
  // entries at 10, 20 and 30, time 25 ends with index 1 and time 5 with -1.
  int64_t lo = 0, hi = Count() - 1, before = -1;
  while (lo <= hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    const int64_t t = EntryTime(mid);
    if (t == time) {
      index = mid;
      return true;
    }
    if (t < time) {
      before = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  index = before;
  return false;
}

uint8_t TSignalList::GetClusterAt(int64_t time, int64_t& index, TTransitionCluster*& entry, int64_t& nextIndex,
                                  TTransitionCluster*& nextEntry) const {
  index = -1;
  entry = nullptr;
  nextIndex = -1;
  nextEntry = nullptr;
  // A list that is empty or holds no clusters leaves both entries null and both indexes at -1;
  // GetClustersAround relies on the null entry to stop.
  if (Count() == 0 || entryType_ != TEntryType::Clusters) return tvUnknown;
  FindCluster(time, index);
  entry = Cluster(index);
  if (index + 1 < Count()) {
    nextIndex = index + 1;
    nextEntry = static_cast<TTransitionCluster*>(At(nextIndex));
  }
  return entry->Code;
}

uint8_t TSignalList::GetClustersAround(int64_t time, int64_t& index, TTransitionCluster*& entry,
                                       TTransitionCluster*& before, TTransitionCluster*& after,
                                       TTransitionCluster*& secondAfter) const {
  int64_t nextIndex;
  before = nullptr;
  secondAfter = nullptr;
  const uint8_t code = GetClusterAt(time, index, entry, nextIndex, after);
  if (!entry) return code;
  // At either end of the list the missing neighbour stays null, so callers must test before and
  // secondAfter.
  if (index > 0) before = static_cast<TTransitionCluster*>(At(index - 1));
  if (index + 2 < Count()) secondAfter = static_cast<TTransitionCluster*>(At(index + 2));
  return code;
}

// Picks the entry that covers t, then the two items around t, and interpolates LevelA and LevelB
// between them. Found is set only once levels have been filled in, so callers must test it first.
TValueAround TSignalList::GetValueAroundTimes(int64_t t, TCursorReach reach) {
  TValueAround result;
  result.Count = Count();
  if (listKind_ == TListKind::None) return result;
  const TTransitionCluster* entry = nullptr;
  const TTransitionCluster* next = nullptr;
  TClusterCopy entryCopy, nextCopy;
  int64_t i;
  if (listKind_ == TListKind::Clock || IsClockGenerator()) {
    ApplyOwnerClockParams();
    if (halfPeriod_ <= 0 || t < kInitialItemTime) return result;
    i = t < 0 ? 0 : t / halfPeriod_;
    // Edges i and i + 1 have different values, so they use the two templates.
    entry = ClockCluster(i);
    next = ClockCluster(i + 1);
    // A generator computes its edges instead of storing them, so -1 stands in place of an entry
    // count.
    result.Count = -1;
  } else {
    FindCluster(t, i);
    if (i < 0) return result;
    if (listKind_ == TListKind::Integer || entryType_ == TEntryType::Integers) {
      // With Recorded reach, a time after scanEnd_ has no value yet. An integer entry carries no
      // item levels, so it gets the full band from kHighLevel to kLowLevel.
      if (reach == TCursorReach::Recorded && t > scanEnd_) return result;
      result.Found = true;
      result.EntryIndex = i;
      result.EntryTime = EntryTime(i);
      result.LevelA = kHighLevel;
      result.LevelB = kLowLevel;
      return result;
    }
    entry = ReadCluster(i, entryCopy);
    if (i + 1 < Count()) next = ReadCluster(i + 1, nextCopy);
  }
  if (entry->Count < 1) return result;

  const TTransitionItem* first = nullptr;
  const TTransitionItem* second = nullptr;
  // The ranges are half open: a time exactly on an item belongs to the pair that begins there, and
  // two items at the same time form an empty range that is passed over.
  for (int32_t k = 1; k + 1 < entry->Count; ++k) {
    if (entry->Item(k).Time <= t && t < entry->Item(k + 1).Time) {
      first = &entry->Item(k);
      second = &entry->Item(k + 1);
      break;
    }
  }
  if (!first) {
    if (!next || next->Count < 1) {
      if (entry->Count <= 1) return result;
      const TObservedSignal* owner = GetOwnerEntry();
      // A list without an owner counts as an output. An output has no value past scanEnd_ under
      // Recorded reach, while an input holds its last level for later times.
      const bool output = !owner || !owner->IsInput;
      if (output && reach == TCursorReach::Recorded && t > scanEnd_) return result;
      first = second = &entry->LastItem();
    } else if (t < next->Item(0).Time) {
      first = &entry->LastItem();
      second = &next->Item(0);
    } else {
      // The next cluster's items can begin before the entry time that FindCluster compares, so t
      // may already lie among them although i still names the current entry.
      first = &next->Item(0);
      second = next->Count > 1 ? &next->Item(1) : &next->Item(0);
    }
  }
  // Both tests come before the interpolation: at or past the second item its level holds, and a
  // pair at one time yields a plain level. When first and second are the same item, the trace is
  // flat.
  auto level = [&](int32_t l1, int32_t l2) -> int32_t {
    if (t >= second->Time) return l2;
    if (first->Time == second->Time) return l1;
    return static_cast<int32_t>(Interpolate(l1, l2, first->Time, second->Time, t));
  };
  result.LevelA = level(first->LevelA, second->LevelA);
  // A defined level is a single line, so side B is reported as -1; otherwise the value is a band
  // between the two sides.
  result.LevelB = IsWaveDefinedLevel(first->Value) ? -1 : level(first->LevelB, second->LevelB);
  result.Found = true;
  result.EntryIndex = i;
  result.EntryTime = entry->Time;
  return result;
}

// ---------------------------------------------------------------------------
// Walk

void* TSignalList::ClusterAtCursor(int64_t& cursor) const {
  // Reading at the cursor does not move it; the Next methods do. A cursor outside the list is
  // reported as -1.
  if (walkCursor_ < 0 || walkCursor_ >= Count()) {
    cursor = -1;
    return nullptr;
  }
  cursor = walkCursor_;
  return At(walkCursor_);
}

int64_t TSignalList::TimeAtCursor(int64_t& cursor) const {
  if (walkCursor_ < 0 || walkCursor_ >= Count()) {
    cursor = -1;
    return 0;
  }
  cursor = walkCursor_;
  return EntryTime(walkCursor_);
}

// Unlike TimeAtCursor, this also serves a clock and stops at scanEnd_. Failure shows in the cursor
// of -1, not in the returned 0, which is also a valid time.
int64_t TSignalList::CursorTime(int64_t& cursor) const {
  cursor = -1;
  if (walkCursor_ < 0) return 0;
  if (IsClockGenerator()) {
    const int64_t time = ClockEdgeTime(halfPeriod_, walkCursor_);
    // A clock has no Count() that could end the walk, so it ends at edge 40 or at scanEnd_,
    // whichever comes first.
    if (halfPeriod_ <= 0 || walkCursor_ >= 40 || time > scanEnd_) return 0;
    cursor = walkCursor_;
    return time;
  }
  if (walkCursor_ >= Count()) return 0;
  const int64_t time = EntryTime(walkCursor_);
  if (time > scanEnd_) return 0;
  cursor = walkCursor_;
  return time;
}

const TTransitionCluster* TSignalList::NextClockCluster(int64_t& cursor) {
  const TTransitionCluster* cluster = ClockCluster(std::max<int64_t>(walkCursor_, 0));
  ++walkCursor_;
  // The cluster is handed out even when it starts past scanEnd_; the cursor of -1 then tells the
  // caller to stop after it.
  cursor = cluster->Time > scanEnd_ ? -1 : walkCursor_;
  return cluster;
}

void* TSignalList::NextEntry(int64_t& cursor) {
  void* entry = GetEntryOrNil(walkCursor_);
  ++walkCursor_;
  // The time is read from the first eight bytes of the entry, so each entry type walked here must
  // begin with its int64_t time. A null entry or one past scanEnd_ gives -1, but walkCursor_ has
  // moved on in either case.
  cursor = (entry && *static_cast<const int64_t*>(entry) <= scanEnd_) ? walkCursor_ : -1;
  return entry;
}

void* TSignalList::NextEntryAtEnd(int64_t& cursor, bool& atEnd) {
  void* entry = NextEntry(cursor);
  // walkCursor_ is already past the returned entry, so atEnd means that nothing follows it.
  atEnd = walkCursor_ >= Count();
  return entry;
}

// ---------------------------------------------------------------------------
// Input scan of the timing run

void TSignalList::AddPendingInputEvent(TPendingInputEvents& events, int64_t start, int64_t end) {
  inputScanStart_ = start;
  inputScanEnd_ = end;
  int64_t time = 0;
  uint8_t code = 0;
  int64_t index = -1;
  if (IsClockGenerator()) {
    ApplyOwnerClockParams();
    if (halfPeriod_ <= 0) return;
    // A start on an edge has handed that edge over already.
    index = std::max<int64_t>(FloorDiv(start, halfPeriod_) + 1, 1);
    const TTransitionCluster* edge = ClockCluster(index);
    time = edge->Time;
    code = static_cast<uint8_t>(edge->Code);
  } else if (IsBitInputTrack(componentKind_, trackNumber_)) {
    if (entryType_ != TEntryType::Clusters) return;
    // The index is the entry at or before start, or -1, so one step on is the first entry after
    // start on a hit and on a miss alike.
    FindCluster(start, index);
    ++index;
    if (index >= Count()) return;
    time = EntryTime(index);
    code = EntryCode(index);
  } else {
    return;
  }
  // At most one event is queued per call. Calling again with start at that event's time finds the
  // one after it.
  if (time > end) return;
  TPendingInputEvent event;
  event.List = this;
  event.Component = Component();
  event.Time = time;
  event.Code = code;
  event.Index = index;
  events.push_back(event);
}

// ---------------------------------------------------------------------------
// Step-until search

void TSignalList::FindNextEdgeStop(TStopEdge edge, int64_t time, int64_t& stopTime) {
  stopTime = -1;
  const bool clock = componentKind_ == kKindClock;
  int64_t i;
  if (clock) {
    ApplyOwnerClockParams();
    if (halfPeriod_ <= 0) return;
    i = FloorDiv(time, halfPeriod_) + 1;
  } else if (componentKind_ == kKindSwitch || componentKind_ == kKindPushButton) {
    if (entryType_ != TEntryType::Clusters) return;
    FindCluster(time, i);
    ++i;
  } else {
    return;
  }
  // A clock has an edge for every index from 0 up; a stored list ends at Count().
  auto exists = [&](int64_t n) { return clock ? n >= 0 : (n >= 0 && n < Count()); };
  auto code = [&](int64_t n) -> uint8_t { return clock ? static_cast<uint8_t>(ClockEdgeValueOf(n)) : EntryCode(n); };
  auto startTime = [&](int64_t n) -> int64_t {
    TClusterCopy copy;
    return clock ? ClockCluster(n)->Item(0).Time : ReadCluster(n, copy)->Item(0).Time;
  };
  const bool directed = edge != TStopEdge::Any;
  if (!exists(i)) return;
  // The search relies on high and low entries alternating: if this one goes the wrong way, the
  // next goes the right way.
  if ((edge == TStopEdge::Rising && code(i) == tvLow) || (edge == TStopEdge::Falling && code(i) == tvHigh)) ++i;
  if (!exists(i)) return;
  // The stop lies one unit before the edge. If time already stands there, say 99 for an edge at
  // 100, staying would make no progress, so the search moves on, by two entries when the direction
  // must be kept.
  if (startTime(i) - 1 <= time) i += directed ? 2 : 1;
  if (!exists(i)) return;
  stopTime = startTime(i) - 1;
}

// ---------------------------------------------------------------------------
// Paint scan

void TSignalList::StartScan(int64_t step, int64_t end, int64_t limit, int64_t start) {
  scanLimit_ = limit;
  scanEnd_ = end;
  scanStep_ = step;
  // The value -2 means that no scan is open: NextWavePoint and NextEdge return false on it at
  // once. An empty list keeps it.
  scanIndex_ = -2;
  scanItem_ = -1;
  scanEntry_ = nullptr;
  scanPhase_ = 0;
  scanSkipped_ = false;
  lastSkip_ = 1;
  if (IsClockGenerator()) {
    ApplyOwnerClockParams();
    // One before the first edge to paint, since each fetch adds one. With a half period of 50 and
    // start 120 this is 2 - 1 = 1, so edge 2, the one at or before start, comes first.
    if (halfPeriod_ > 0) scanIndex_ = std::max<int64_t>(FloorDiv(start, halfPeriod_), 0) - 1;
  } else if (Count() > 0) {
    int64_t index;
    FindCluster(start, index);
    scanIndex_ = std::max<int64_t>(index, 0) - 1;
  }
  scanItem_ = 0;
}

// A block is returned as it is, a compact slot as a decoded copy. scanCopy_ has room for one
// entry, so such a pointer holds only until the next compact slot is decoded.
const void* TSignalList::ScanEntry(int64_t index) {
  const void* slot = TLargeList::At(index);
  if (!IsCompactSlot(slot)) {
    // The scan may be resumed after more recording: the run it holds must
    // stay a block.
    if (slot == openBlock_) openBlock_ = nullptr;
    return slot;
  }
  TTransitionCluster* copy = new (scanCopy_.Bytes) TTransitionCluster;
  DecodeCompact(slot, *copy);
  return copy;
}

// Moves scanEntry_ to the next entry to paint. singleStep is false when entries were passed over;
// atEnd means the last entry was already handed out and scanEntry_ still points at it.
bool TSignalList::NextScanCluster(bool& singleStep, bool& atEnd) {
  singleStep = false;
  atEnd = false;
  if (!scanEntry_) {
    const int64_t index = scanIndex_ + 1;
    if (index < 0 || index >= Count()) {
      FinishScan();
      return false;
    }
    scanIndex_ = index;
    scanEntry_ = ScanEntry(index);
    singleStep = true;
    return true;
  }
  const int64_t last = Count() - 1;
  if (scanIndex_ >= last) {
    atEnd = true;
    return true;
  }
  // The last entry that starts before the current one's time plus the step,
  // at least the next one.  The entries before that bound form a prefix, so
  // the search may start from a guess: the distance of the last move, which
  // is right again on evenly spaced entries.  Gallop from the guess, then
  // halve.
  const int64_t bound = SaturatingAdd(EntryTime(scanIndex_), scanStep_);
  int64_t accepted = scanIndex_ + 1;  // always taken
  // If the second entry ahead already reaches the bound, a single step is the answer and no search
  // is needed.
  if (accepted < last && EntryTime(accepted + 1) < bound) {
    int64_t rejected = -1;
    // With entries every 10 units, step 35 and index 0, the bound is 35: the guess 2 passes, then
    // 3 passes, 5 fails, and halving rejects 4, so 3 is taken. From there the guess 3 + 3 = 6
    // passes (60 < 65), 7 fails, and the search is over.
    const int64_t guess = std::min(scanIndex_ + std::max<int64_t>(lastSkip_, 2), last);
    if (EntryTime(guess) < bound) {
      accepted = guess;
      for (int64_t distance = 1; accepted < last; distance *= 2) {
        const int64_t candidate = std::min(accepted + distance, last);
        if (EntryTime(candidate) >= bound) {
          rejected = candidate;
          break;
        }
        accepted = candidate;
      }
    } else {
      rejected = guess;
      // The guess overshot, so the gallop runs back. Candidates never go below accepted, which is
      // known to pass, and that ends the loop.
      accepted = accepted + 1;  // known to start before the bound
      for (int64_t distance = 1; rejected - accepted > 1; distance *= 2) {
        const int64_t candidate = std::max(rejected - distance, accepted);
        if (EntryTime(candidate) < bound) {
          accepted = candidate;
          break;
        }
        rejected = candidate;
      }
    }
    // rejected is still -1 when the gallop reached the last entry; that entry is then the answer.
    if (rejected >= 0) {
      while (rejected - accepted > 1) {
        const int64_t mid = accepted + (rejected - accepted) / 2;
        if (EntryTime(mid) < bound)
          accepted = mid;
        else
          rejected = mid;
      }
    }
  }
  lastSkip_ = accepted - scanIndex_;
  singleStep = accepted == scanIndex_ + 1;
  scanIndex_ = accepted;
  scanEntry_ = ScanEntry(accepted);
  return true;
}

// Hands out one item per call: the items of each chosen entry in turn, then the points from
// ScanClosingPhase. scanItem_ at 0 means that a new entry has to be fetched first.
bool TSignalList::NextWavePoint(int64_t& entryTime, TTransitionItem& item) {
  if (scanIndex_ == -2) return false;
  if (IsClockGenerator()) {
    if (scanItem_ == 0) {
      ++scanIndex_;
      const TTransitionCluster* edge = ClockCluster(scanIndex_);
      // The items of an edge go out over several calls, while ClockCluster reuses its templates,
      // so the scan keeps a copy of its own.
      if (!scanClock_) scanClock_.reset(TTransitionCluster::Allocate(3));
      TTransitionCluster& copy = *scanClock_;
      copy.Time = edge->Time;
      copy.Code = edge->Code;
      copy.Count = edge->Count;
      std::memcpy(static_cast<void*>(copy.Items()), edge->Items(), 3 * sizeof(TTransitionItem));
      scanEntry_ = &copy;
    }
    const TTransitionCluster& edge = *scanClock_;
    item = edge.Item(scanItem_);
    entryTime = edge.Time;
    if (item.Time > scanLimit_)
      FinishScan();
    else
      scanItem_ = scanItem_ + 1 >= edge.Count ? 0 : scanItem_ + 1;
    return true;
  }
  if (entryType_ != TEntryType::Clusters) {
    FinishScan();
    return false;
  }
  if (scanPhase_ > 0) return ScanClosingPhase(entryTime, item);
  if (scanItem_ == 0) {
    bool single, atEnd;
    if (!NextScanCluster(single, atEnd)) return false;
    if (atEnd) {
      scanPhase_ = 1;
      return ScanClosingPhase(entryTime, item);
    }
    // After a jump the entry starts at item 1, and the flag on the first item handed out tells the
    // painter that changes in between were left out.
    if (!single) {
      scanItem_ = 1;
      scanSkipped_ = true;
    }
  }
  const TTransitionCluster& cluster = *static_cast<const TTransitionCluster*>(scanEntry_);
  if (scanItem_ == 0 && (cluster.Item(0).Value & kWavePlaceholder) != 0) scanItem_ = 1;
  // A cluster with a single item must still hand it out after scanItem_ was raised to 1.
  if (scanItem_ >= cluster.Count) scanItem_ = cluster.Count - 1;
  item = cluster.Item(scanItem_);
  if (scanSkipped_) {
    item.Value |= kWaveFlag;
    scanSkipped_ = false;
  }
  entryTime = cluster.Time;
  if (item.Time > scanLimit_)
    FinishScan();
  else
    scanItem_ = scanItem_ + 1 >= cluster.Count ? 0 : scanItem_ + 1;
  return true;
}

// How the trace leaves the last item toward the pen points of the recorder.
bool TSignalList::ScanClosingPhase(int64_t& entryTime, TTransitionItem& item) {
  const TTransitionCluster& cluster = *static_cast<const TTransitionCluster*>(scanEntry_);
  const TPenPoint& penA = lastPen_.A;
  const TPenPoint& penB = lastPen_.B;
  // P is the later pen point and Q the earlier one. They serve phase 2, in a later call; phase 1
  // sets scanALater_ itself and so must derive its own p and q.
  const TPenPoint& P = scanALater_ ? penA : penB;
  const TPenPoint& Q = scanALater_ ? penB : penA;
  entryTime = cluster.Time;
  auto setBand = [&](bool band) {
    if (band)
      item.Value |= kWaveUndefined;
    else
      item.Value &= ~kWaveUndefined;
  };
  // Level on the line from Start toward the pen point of one side at T.
  auto sideLevel = [&](const TTransitionItem& start, bool sideA, int64_t t) -> int16_t {
    const TPenPoint& pen = sideA ? penA : penB;
    return InterpolateLevel(sideA ? start.LevelA : start.LevelB, pen.Level, start.Time, pen.Time, t);
  };
  auto setSide = [&](bool sideA, int16_t level) {
    if (sideA)
      item.LevelA = level;
    else
      item.LevelB = level;
  };
  // Side PIsA still runs from Start toward its pen point P while the other
  // side already stands at Q's level: the band ends at the window's end, or
  // both sides meet at P and the trace goes on flat.
  auto towardLaterPen = [&](const TTransitionItem& start, const TPenPoint& p, const TPenPoint& q, bool pIsA) {
    if (p.Time > scanEnd_) {
      item.Time = scanEnd_;
      setSide(pIsA, sideLevel(start, pIsA, scanEnd_));
      setSide(!pIsA, q.Level);
      setBand(true);
      FinishScan();
    } else {
      item.Time = p.Time;
      item.LevelA = p.Level;
      item.LevelB = p.Level;
      setBand(false);
      scanSavedItem_ = item;
      scanPhase_ = 3;
    }
    return true;
  };

  // One point per call. For an undefined last item at 100, pen points at 120 and 150 and scanEnd_
  // at 200, phase 1 gives the band at 120, phase 2 the closed trace at 150 and phase 3 the flat
  // end at 200.
  switch (scanPhase_) {
    case 1: {
      scanItem_ = cluster.Count - 1;
      const TTransitionItem last = cluster.LastItem();
      const bool defined = IsWaveDefinedLevel(last.Value);
      // A defined level follows side A alone, whatever the time of pen point B.
      scanALater_ = defined ? true : penA.Time >= penB.Time;
      const TPenPoint& p = scanALater_ ? penA : penB;
      const TPenPoint& q = scanALater_ ? penB : penA;
      const bool pIsA = scanALater_;
      item = last;
      // Both pen points lie at or before the last item, or side A's does for a defined level, so
      // the trace runs flat to the window's end.
      if (p.Time <= last.Time) {
        item.Time = scanEnd_;
        entryTime = scanEnd_;
        FinishScan();
        return true;
      }
      if (defined) {
        if (p.Time > scanEnd_) {
          item.Time = scanEnd_;
          item.LevelA = sideLevel(last, true, scanEnd_);
          setBand(false);
          FinishScan();
        } else {
          item.Time = p.Time;
          item.LevelA = p.Level;
          setBand(false);
          scanSavedItem_ = item;
          scanPhase_ = 3;
        }
        return true;
      }
      if (q.Time > last.Time) {
        if (q.Time > scanEnd_) {
          item.Time = scanEnd_;
          item.LevelA = sideLevel(last, true, scanEnd_);
          item.LevelB = sideLevel(last, false, scanEnd_);
          setBand(true);
          FinishScan();
        } else {
          // The last item is saved, not the corner at q, because phase 2 interpolates the later
          // side again from where its line began.
          scanSavedItem_ = last;
          scanSavedItem_.Value |= kWaveUndefined;
          item.Time = q.Time;
          setSide(!pIsA, q.Level);
          setSide(pIsA, sideLevel(last, pIsA, q.Time));
          setBand(true);
          scanPhase_ = 2;
        }
        return true;
      }
      return towardLaterPen(last, p, q, pIsA);
    }
    case 2: {
      const TTransitionItem saved = scanSavedItem_;
      item = saved;
      return towardLaterPen(saved, P, Q, scanALater_);
    }
    default:
      item = scanSavedItem_;
      item.Time = scanEnd_;
      entryTime = scanEnd_;
      FinishScan();
      return true;
  }
}

bool TSignalList::NextIntegerValue(int64_t& time, int32_t& value, bool& atEnd) {
  atEnd = false;
  if (scanIndex_ == -2 || entryType_ != TEntryType::Integers) {
    FinishScan();
    return false;
  }
  bool single, end;
  if (!NextScanCluster(single, end)) return false;
  const TIntegerItem& entry = *static_cast<const TIntegerItem*>(scanEntry_);
  // The last value is given once more at scanEnd_, so the trace reaches the end of the window.
  if (end) {
    time = scanEnd_;
    value = entry.Value;
    atEnd = true;
    FinishScan();
    return true;
  }
  time = entry.Time;
  value = entry.Value;
  // The mark for passed-over entries is set inside the value, so the caller must mask it off
  // before using the number.
  if (!single) value |= kIntegerDense;
  if (time > scanLimit_) FinishScan();
  return true;
}

bool TSignalList::NextEdge(int64_t& time, uint8_t& code, bool& dense) {
  dense = false;
  if (scanIndex_ == -2) return false;
  if (IsClockGenerator()) {
    ++scanIndex_;
    time = ClockEdgeTime(halfPeriod_, scanIndex_);
    // A clock edge past the limit is not handed out, whereas a stored entry past it is given once
    // before the scan ends.
    if (time > scanLimit_) {
      FinishScan();
      return false;
    }
    code = static_cast<uint8_t>(ClockEdgeValueOf(scanIndex_));
    return true;
  }
  if (entryType_ != TEntryType::Clusters) {
    FinishScan();
    return false;
  }
  bool single, end;
  if (!NextScanCluster(single, end)) return false;
  const TTransitionCluster& cluster = *static_cast<const TTransitionCluster*>(scanEntry_);
  code = cluster.Code;
  if (end) {
    time = scanEnd_;
    FinishScan();
    return true;
  }
  time = cluster.Time;
  dense = !single;
  if (time > scanLimit_) FinishScan();
  return true;
}

}  // namespace zelk
