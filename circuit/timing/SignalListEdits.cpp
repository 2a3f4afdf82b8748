// Signal list: edits of input waveforms with their undo and redo.  An edit
// record names the clusters it moved: while a cluster is out of the list the
// record owns it.  Undo and redo first check that the list still holds what
// the record expects, so a record that no longer fits its list fails with an
// error instead of touching memory it does not own.

#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/values/TraceSites.h"

namespace zelk {

namespace {

// Shared by every check that finds the list and a record out of step: wrong owner, wrong entry
// type, a different cluster at the recorded index, or no owner entry for a clock change.
const char kRecordMismatch[] = "Edit record does not match the signal list";

// Shifts an edge without changing its shape. The cluster time equals the time of the middle item,
// and the outer items keep their distances to it. With lead 2 and tail 3, a move to 150 gives
// items at 148, 150 and 153.
void MoveCluster(TTransitionCluster& cluster, int64_t time, int64_t lead, int64_t tail) {
  cluster.Time = time;
  cluster.Item(1).Time = time;
  cluster.Item(0).Time = time - lead;
  cluster.Item(2).Time = time + tail;
}

}  // namespace

// Puts a cluster held by a record back into the list and passes ownership along with it. An empty
// cluster is accepted and does nothing, so callers can pass an optional edge without testing it
// first.
void TSignalList::InsertEntry(int64_t index, TRecordCluster& cluster) {
  if (!cluster) return;
  // Only an owned cluster may go in, as one that is not owned already belongs to the list and
  // would end up there twice. A list of integers cannot take cluster pointers.
  if (!cluster.Owned() || entryType_ == TEntryType::Integers) throw platform::ETracedError(kRecordMismatch);
  ForgetScan();
  Insert(index, cluster.get());
  // Ownership changes hands only after Insert has succeeded. If Insert throws, the record still
  // owns the cluster.
  cluster.GiveToList();
  NoteEntryType(TEntryType::Clusters);
}

// The reverse of InsertEntry: unlinks the cluster and makes the record its owner. The pointer
// comparison proves that the index still names the very cluster the record refers to, not just an
// equal one. An empty cluster is again a no-op.
void TSignalList::DeleteEntry(int64_t index, TRecordCluster& cluster) {
  if (!cluster) return;
  if (cluster.Owned() || entryType_ != TEntryType::Clusters || Get(index) != cluster.get())
    throw platform::ETracedError(kRecordMismatch);
  ForgetScan();
  Delete(index);
  // The cluster stays alive after Delete, which only drops the entry. From here the record is
  // responsible for freeing it.
  cluster.TakeFromList();
}

// ---------------------------------------------------------------------------
// Insert

bool TSignalList::InsertInputTransition(TInsertRecord& record, uint8_t code, int64_t afterIndex) {
  // Adds one edge, or a pulse of two when ClosingTime is not negative, directly behind afterIndex.
  // Every refusal returns false before the record or the list is touched. With entries at 0, 100
  // and 200 and afterIndex 1, a pulse from 120 to 150 passes: the edges land at indexes 2 and 3,
  // and the entry at 200 moves to 4.
  try {
    if (entryType_ != TEntryType::Clusters || afterIndex < 0 || afterIndex >= Count()) return false;
    // The new edges must keep the list in time order.
    const bool pulse = record.ClosingTime >= 0;
    const int64_t lastNew = pulse ? record.ClosingTime : record.NewTime;
    // Equal times are refused as well, so entry times rise strictly. Since afterIndex is at least
    // 0, nothing can be inserted in front of the first entry.
    if (record.NewTime <= EntryTime(afterIndex) || record.NewTime > kMaxSimulationTime) return false;
    if (pulse && record.ClosingTime <= record.NewTime) return false;
    // For a pulse it is the closing edge that must stay before the next entry. In a list with an
    // entry at 200, a closing time of 200 is refused.
    if (afterIndex + 1 < Count() && lastNew >= EntryTime(afterIndex + 1)) return false;
    if (lastNew > kMaxSimulationTime) return false;

    record.NewIndex = afterIndex + 1;
    ForgetScan();
    // The smart pointer owns the new cluster until Insert has succeeded, so a failed Insert frees
    // it. Only then is it released to the list, and the record keeps a reference it does not own.
    TClusterPtr edge = NewEdgeCluster(code, record.NewTime);
    Insert(record.NewIndex, edge.get());
    record.NewEdge.Refer(edge.release());
    if (!pulse) {
      // An index of -1 marks a single edge; undo and redo then skip the closing part.
      record.ClosingIndex = -1;
      record.ClosingEdge.Reset();
      return true;
    }
    record.ClosingIndex = afterIndex + 2;
    try {
      // The closing edge takes the inverse of the inserted level, so the wave returns from the
      // pulse.
      TClusterPtr closing = NewEdgeCluster(TraceValueCode(NotTraceValue(TraceValueFromCode(code))), record.ClosingTime);
      Insert(record.ClosingIndex, closing.get());
      record.ClosingEdge.Refer(closing.release());
    } catch (...) {
      // Take the new edge out again and free it.
      Delete(record.NewIndex);
      // Taking ownership first is what lets the following Reset free the cluster, because up to
      // here the record only referred to it.
      record.NewEdge.TakeFromList();
      record.NewEdge.Reset();
      record.ClosingIndex = -1;
      throw;
    }
    return true;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListInsertInputTransition);
  }
}

void TSignalList::UndoInsertInputTransition(TInsertRecord& record) {
  try {
    // Both edges are checked before either is removed, so a mismatch throws while the list is
    // still whole.
    const bool closing = record.ClosingIndex >= 0 && record.ClosingEdge;
    if (closing && (record.ClosingEdge.Owned() || Get(record.ClosingIndex) != record.ClosingEdge.get()))
      throw platform::ETracedError(kRecordMismatch);
    if (record.NewEdge && (record.NewEdge.Owned() || Get(record.NewIndex) != record.NewEdge.get()))
      throw platform::ETracedError(kRecordMismatch);
    // The closing edge has the higher index and goes first; removing the new edge first would
    // shift it down by one and make ClosingIndex wrong.
    if (closing) DeleteEntry(record.ClosingIndex, record.ClosingEdge);
    DeleteEntry(record.NewIndex, record.NewEdge);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListUndoInsertInputTransition);
  }
}

void TSignalList::RedoInsertInputTransition(TInsertRecord& record) {
  try {
    if (!record.NewEdge) return;
    const bool closing = record.ClosingIndex >= 0 && record.ClosingEdge;
    // After an undo the record must own its edges. A redo without a preceding undo is caught here,
    // before anything is inserted.
    if (!record.NewEdge.Owned() || (closing && !record.ClosingEdge.Owned()))
      throw platform::ETracedError(kRecordMismatch);
    // The order is the reverse of the undo: ClosingIndex was recorded with the new edge already in
    // place.
    InsertEntry(record.NewIndex, record.NewEdge);
    if (closing) {
      try {
        InsertEntry(record.ClosingIndex, record.ClosingEdge);
      } catch (...) {
        // Takes the first edge out again and hands it back to the record, so a failed redo leaves
        // list and record as they were.
        DeleteEntry(record.NewIndex, record.NewEdge);
        throw;
      }
    }
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListRedoInsertInputTransition);
  }
}

// ---------------------------------------------------------------------------
// Delete

bool TSignalList::DeleteInputTransition(TDeleteRecord& record) {
  try {
    // The first entry carries the initial value and is not an edge that can be deleted, so index 0
    // is refused along with negative ones.
    if (record.EdgeIndex <= 0) return false;
    if (entryType_ != TEntryType::Clusters || record.EdgeIndex >= Count()) return false;
    // The closing edge lies after the edge: it goes first, so the edge keeps
    // its index.
    if (record.ClosingIndex >= 0 && (record.ClosingIndex <= record.EdgeIndex || record.ClosingIndex >= Count()))
      return false;
    // Clusters are looked up only if the record has none yet. One that is already set is kept, and
    // the redo below verifies it against the list.
    if (!record.Edge) record.Edge.Refer(DetachableCluster(record.EdgeIndex));
    if (record.ClosingIndex >= 0 && !record.ClosingEdge)
      record.ClosingEdge.Refer(DetachableCluster(record.ClosingIndex));
    // The first run and a later redo share the same removal code, so both leave the record owning
    // the removed clusters.
    RedoDeleteInputTransition(record);
    return true;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListDeleteInputTransition);
  }
}

void TSignalList::UndoDeleteInputTransition(TDeleteRecord& record) {
  try {
    if (!record.Edge) return;
    const bool closing = record.ClosingIndex >= 0 && record.ClosingEdge;
    if (!record.Edge.Owned() || (closing && !record.ClosingEdge.Owned())) throw platform::ETracedError(kRecordMismatch);
    // The edge returns before the closing edge, because ClosingIndex counts with the edge present.
    // For indexes 3 and 4, deletion removes 4 then 3, and undo inserts 3 then 4.
    InsertEntry(record.EdgeIndex, record.Edge);
    if (closing) {
      try {
        InsertEntry(record.ClosingIndex, record.ClosingEdge);
      } catch (...) {
        DeleteEntry(record.EdgeIndex, record.Edge);
        throw;
      }
    }
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListUndoDeleteInputTransition);
  }
}

void TSignalList::RedoDeleteInputTransition(TDeleteRecord& record) {
  try {
    const bool closing = record.ClosingIndex >= 0 && record.ClosingEdge;
    // Both identity checks come before the first removal, so a mismatch cannot leave half of a
    // pulse behind.
    if (closing && (record.ClosingEdge.Owned() || Get(record.ClosingIndex) != record.ClosingEdge.get()))
      throw platform::ETracedError(kRecordMismatch);
    if (record.Edge && (record.Edge.Owned() || Get(record.EdgeIndex) != record.Edge.get()))
      throw platform::ETracedError(kRecordMismatch);
    if (closing) DeleteEntry(record.ClosingIndex, record.ClosingEdge);
    DeleteEntry(record.EdgeIndex, record.Edge);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListRedoDeleteInputTransition);
  }
}

// ---------------------------------------------------------------------------
// Move

bool TSignalList::MoveInputTransition(TMoveRecord& record, int64_t newTime, int64_t edgeIndex) {
  try {
    // The record is filled in before the checks, so a refused move changes it too, though not the
    // list. Only a record whose move returned true is fit for undo or redo, since OldTime and the
    // distances are set after the checks.
    record.EdgeIndex = edgeIndex;
    record.NewTime = newTime;
    record.Lead = 0;
    record.Tail = 0;
    record.Edge = entryType_ == TEntryType::Clusters ? ClusterOrNil(edgeIndex) : nullptr;
    // The first entry cannot be moved, and the edge needs its three items because MoveCluster
    // writes items 0 to 2.
    if (!record.Edge || edgeIndex < 1 || record.Edge->Count < 3) return false;
    // The new time must lie strictly between both neighbours. The edge therefore keeps its index,
    // and the list needs no reordering.
    if (EntryTime(edgeIndex - 1) >= newTime) return false;
    if (edgeIndex + 1 < Count() && EntryTime(edgeIndex + 1) <= newTime) return false;
    if (newTime > kMaxSimulationTime) return false;
    TTransitionCluster& edge = *record.Edge;
    // The distances are measured before the move. Items at 98, 100 and 103 give lead 2 and tail 3,
    // from which undo and redo can rebuild the edge at either time.
    record.Lead = edge.Item(1).Time - edge.Item(0).Time;
    record.Tail = edge.Item(2).Time - edge.Item(1).Time;
    record.OldTime = edge.Time;
    MoveCluster(edge, newTime, record.Lead, record.Tail);
    return true;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListMoveInputTransition);
  }
}

void TSignalList::UndoMoveInputTransition(TMoveRecord& record) {
  try {
    // A moved cluster stays in the list throughout, so the record holds a plain pointer and checks
    // identity only, not ownership.
    if (!record.Edge || Get(record.EdgeIndex) != record.Edge) throw platform::ETracedError(kRecordMismatch);
    MoveCluster(*record.Edge, record.OldTime, record.Lead, record.Tail);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListUndoMoveInputTransition);
  }
}

void TSignalList::RedoMoveInputTransition(TMoveRecord& record) {
  try {
    if (!record.Edge || Get(record.EdgeIndex) != record.Edge) throw platform::ETracedError(kRecordMismatch);
    MoveCluster(*record.Edge, record.NewTime, record.Lead, record.Tail);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListRedoMoveInputTransition);
  }
}

// ---------------------------------------------------------------------------
// Initial values

TInitialChange TSignalList::CheckInitialValueChange(int32_t newValue) const {
  if (entryType_ != TEntryType::Clusters || Count() == 0) return TInitialChange::Unchanged;
  const uint8_t code = TraceValueCode(IntegerToTraceValue(newValue));
  const TTransitionCluster* first = static_cast<const TTransitionCluster*>(At(0));
  // Levels are compared as codes, after the same conversion that the rebuild uses.
  if (first->Code == code) return TInitialChange::Unchanged;
  // The first entry is rebuilt in place as a three-item edge.
  if (first->Capacity < 3) return TInitialChange::Refused;
  // The first edge must lead to the new level (it then vanishes) or there
  // must be none; anything else would leave a wave that does not change.
  if (Count() >= 2 && EntryCode(1) != code) return TInitialChange::Refused;
  return TInitialChange::Changed;
}

void TSignalList::RebuildInitialCluster(TTransitionCluster* initialCluster, int32_t value) {
  // The cluster is rewritten in place, so its address stays the same and the later comparison with
  // entry 0 still holds.
  BuildEdgeCluster(*initialCluster, TraceValueCode(IntegerToTraceValue(value)), kInitialItemTime);
}

bool TSignalList::ChangeInitialValue(TTransitionCluster*& initialCluster, TRecordCluster& removedFirstEdge,
                                     int32_t newValue, int32_t& oldValue) {
  try {
    if (entryType_ != TEntryType::Clusters || Count() == 0) return false;
    TTransitionCluster* first = Cluster(0);
    // The old value and the first cluster are reported even when the change is then refused.
    oldValue = TraceValueToInteger(TraceValueFromCode(first->Code));
    initialCluster = first;
    if (CheckInitialValueChange(newValue) != TInitialChange::Changed) return false;
    // Drops whatever an earlier use of the record left behind before a new edge may be stored.
    removedFirstEdge.Reset();
    ForgetScan();
    if (Count() >= 2) {
      // Fetched before Delete, since index 1 names the following entry afterwards. The record then
      // becomes the owner of the removed edge.
      TTransitionCluster* edge = DetachableCluster(1);
      Delete(1);
      removedFirstEdge.Own(edge);
    }
    RebuildInitialCluster(first, newValue);
    return true;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListChangeInitialValue);
  }
}

void TSignalList::RestoreInitialValue(TTransitionCluster* initialCluster, TRecordCluster& removedFirstEdge,
                                      int32_t oldValue) {
  try {
    if (!initialCluster || Get(0) != initialCluster) throw platform::ETracedError(kRecordMismatch);
    // Does nothing if no edge was removed. It comes before the rebuild, so a mismatch thrown here
    // leaves the initial level unchanged.
    InsertEntry(1, removedFirstEdge);
    RebuildInitialCluster(initialCluster, oldValue);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListRestoreInitialValue);
  }
}

void TSignalList::ReapplyInitialValue(TTransitionCluster* initialCluster, TRecordCluster& removedFirstEdge,
                                      int32_t newValue) {
  try {
    if (!initialCluster || Get(0) != initialCluster) throw platform::ETracedError(kRecordMismatch);
    // An empty removed edge is valid and means the wave had no edges. Otherwise the edge must be
    // back in the list at index 1, as RestoreInitialValue leaves it.
    if (removedFirstEdge && (removedFirstEdge.Owned() || Get(1) != removedFirstEdge.get()))
      throw platform::ETracedError(kRecordMismatch);
    DeleteEntry(1, removedFirstEdge);
    RebuildInitialCluster(initialCluster, newValue);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListReapplyInitialValue);
  }
}

void TSignalList::WriteOwnerInitialValue(int32_t value) {
  // A list without an owner entry is skipped silently, as the level is also held in the first
  // cluster.
  if (TObservedSignal* entry = GetOwnerEntry()) entry->InitialValue = value;
}

bool TSignalList::ChangeInitialBinaryTransition(TInitialValueRecord& record) {
  try {
    if (!ChangeInitialValue(record.InitialCluster, record.RemovedFirstEdge, record.NewValue, record.OldValue))
      return false;
    // The owner's copy of the level follows only after the list has changed, so a refusal or an
    // error leaves it as it was.
    WriteOwnerInitialValue(record.NewValue);
    return true;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListChangeInitialBinaryTransition);
  }
}

void TSignalList::UndoChangeInitialBinaryTransition(TInitialValueRecord& record) {
  try {
    // If the record does not match, this throws before the owner's value is written.
    RestoreInitialValue(record.InitialCluster, record.RemovedFirstEdge, record.OldValue);
    WriteOwnerInitialValue(record.OldValue);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListUndoChangeInitialBinaryTransition);
  }
}

void TSignalList::RedoChangeInitialBinaryTransition(TInitialValueRecord& record) {
  try {
    ReapplyInitialValue(record.InitialCluster, record.RemovedFirstEdge, record.NewValue);
    WriteOwnerInitialValue(record.NewValue);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListRedoChangeInitialBinaryTransition);
  }
}

// ---------------------------------------------------------------------------
// Clock parameters

bool TSignalList::ChangeClockGeneratorParams(TClockParamsRecord& record) {
  try {
    TObservedSignal* entry = GetOwnerEntry();
    // Unlike undo and redo, which throw, the first change answers a missing owner entry with
    // false. An invalid rate index is refused before the record or the entry is altered.
    if (!entry || !IsClockRateIndex(record.NewRateIndex)) return false;
    // The old settings must be saved before the next lines overwrite them; undo has no other
    // source for them.
    record.OldRateIndex = entry->ClockRateIndex;
    record.OldStartLevel = entry->InitialValue;
    entry->ClockRateIndex = record.NewRateIndex;
    entry->InitialValue = record.NewStartLevel;
    // Rate and start level are kept both in the owner entry and in the list, so each change writes
    // both places.
    SetClockParams(record.NewRateIndex, record.NewStartLevel);
    return true;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListChangeClockGeneratorParams);
  }
}

void TSignalList::UndoChangeClockGeneratorParams(TClockParamsRecord& record) {
  try {
    TObservedSignal* entry = GetOwnerEntry();
    if (!entry) throw platform::ETracedError(kRecordMismatch);
    entry->ClockRateIndex = record.OldRateIndex;
    entry->InitialValue = record.OldStartLevel;
    SetClockParams(record.OldRateIndex, record.OldStartLevel);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListUndoChangeClockGeneratorParams);
  }
}

void TSignalList::RedoChangeClockGeneratorParams(TClockParamsRecord& record) {
  try {
    TObservedSignal* entry = GetOwnerEntry();
    if (!entry) throw platform::ETracedError(kRecordMismatch);
    // Writes the new settings again without saving the old ones, so the record stays usable for
    // another undo.
    entry->ClockRateIndex = record.NewRateIndex;
    entry->InitialValue = record.NewStartLevel;
    SetClockParams(record.NewRateIndex, record.NewStartLevel);
  } catch (...) {
    RethrowTimingTrace(TTraceSite::SignalListRedoChangeClockGeneratorParams);
  }
}

}  // namespace zelk
