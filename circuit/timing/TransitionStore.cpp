// The transition store: one track group per observed component, the
// recorders of the timing run, the input scan, the value cursor, the edit
// triples and the stored input sequences.

#include "circuit/timing/TransitionStore.h"

#include <algorithm>
#include <cctype>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/values/TraceSites.h"

namespace zelk {

namespace {

// The test is a range check, so it relies on the order of the kind constants: a new kind numbered
// between the two ends would join the input scan and the sequence functions without further
// change.
bool IsInputKind(uint8_t kind) { return kind >= kKindClock && kind <= kKindDip8Bus; }

}  // namespace

TTransitions::TTransitions() = default;

TTransitions::~TTransitions() { FreeTracks(); }

// ---------------------------------------------------------------------------
// Life and layout

void TTransitions::CreateTracks(TObservedList* list, const std::vector<TTrackMaskRecord>& trackRecords) {
  // The old groups go first because FreeTracks also sets list_ to null; run after the assignment,
  // it would wipe the new list. A null list leaves the store empty.
  FreeTracks();
  list_ = list;
  if (!list) return;
  // One group is added per list position, so groups_[i] belongs to list entry i and a component
  // index serves as a group index throughout the store.
  for (size_t i = 0; i < list->size(); ++i) {
    // The mask stays 0 when no record names this component. With duplicate records the first one
    // wins because of the break.
    uint64_t mask = 0;
    for (const TTrackMaskRecord& record : trackRecords) {
      if (record.ComponentIndex == static_cast<int32_t>(i)) {
        mask = record.Mask;
        break;
      }
    }
    // The 64-bit mask is handed over as two halves, low word first. For example,
    // 0x0000000500000003 is passed as 3 and 5, so bit 34 of the mask arrives as bit 2 of the
    // second word.
    groups_.push_back(std::make_unique<TItemManager>(
        list, static_cast<uint32_t>(mask), static_cast<uint32_t>(mask >> 32), static_cast<int32_t>(i), pageShift_));
  }
}

TItemManager* TTransitions::Group(int i) const { return GroupOrNil(i); }

// The scan entries, the paint track and both cursors refer to tracks reached through the groups,
// so they are reset before groups_.clear() destroys the groups.
void TTransitions::FreeTracks() {
  scanTracks_.clear();
  pendingTrack_ = -1;
  pendingTime_ = -1;
  pendingComponent_ = nullptr;
  pendingComponentIndex_ = -1;
  paintTrack_ = nullptr;
  cursor_ = TValueCursor();
  savedCursor_ = TValueCursor();
  groups_.clear();
  list_ = nullptr;
  sequenceName_.clear();
}

// The groups stay in place and only drop their results. The paint track is forgotten too, so
// NextWavePoint, NextIntegerValue and NextEdge return false until SetPaintTrack is called again.
void TTransitions::ClearSimulationResults() {
  for (auto& group : groups_) group->ClearResults();
  paintTrack_ = nullptr;
}

void TTransitions::InitTracks(int component, TTrackInit mode) {
  if (TItemManager* group = GroupOrNil(component)) group->InitTracks(mode);
}

// The maximum starts at 0, so a store without groups, or one whose groups report negative times,
// gives 0 and not a negative value.
int64_t TTransitions::LastTime() const {
  int64_t last = 0;
  for (const auto& group : groups_) last = std::max(last, group->LastTime());
  return last;
}

// A store without groups counts as empty, since all_of is true for an empty range.
bool TTransitions::IsEmpty() const {
  return std::all_of(groups_.begin(), groups_.end(), [](const auto& group) { return group->IsEmpty(); });
}

// Returns -1 when the component has no group, is of another kind, or the first branch finds no
// stop. Callers must test for that before using the result as a time.
int64_t TTransitions::NextInputEdgeTime(int component, TStopEdge edge, int64_t from) const {
  const TItemManager* group = GroupOrNil(component);
  if (!group) return -1;
  const uint8_t kind = group->Kind();
  // Kinds in this range are searched on track 0 alone. The result is preset to -1 and is returned
  // unchanged if there is no such track.
  if (kind >= kKindClock && kind <= kKindPushButton) {
    int64_t stop = -1;
    if (TSignalList* track = group->Track(0)) track->FindNextEdgeStop(edge, from, stop);
    return stop;
  }
  // Groups with DIP bits are searched over the numbers 1 to bits, 8 bits giving 1 to 8. The edge
  // argument is not passed on here, so it has no influence on this search.
  if (const int bits = group->DipBits(); bits > 0) return group->NextBitChangeTime(1, bits, from);
  return -1;
}

// ---------------------------------------------------------------------------
// Recorders

void TTransitions::RecordArrayValue(int component, int32_t value, int64_t time) {
  // Values go to track 0, and a value for a track that does not exist is dropped silently.
  // RecordMSFState relies on both.
  if (TSignalList* list = Track(component, 0)) list->AddIntegerItem(value, time);
}

// Maps an input number to a track: numbers below StateMachineInputs() go to track input + 3, while
// 8 and 9 stand for tracks 1 and 2. With 4 inputs, input 2 lands on track 5, 8 on track 1, and 5
// is ignored. The range test comes first, so 8 means track 1 only if the machine has at most 8
// inputs.
void TTransitions::RecordMSFInput(int component, int input, const TTransitionItem& item, const TPenPoints& pen) {
  const TItemManager* group = GroupOrNil(component);
  if (!group || group->Kind() != kKindFSM) return;
  int track = -1;
  if (input >= 0 && input < group->StateMachineInputs())
    track = input + 3;
  else if (input == 8)
    track = 1;
  else if (input == 9)
    track = 2;
  if (track >= 0) RecordArrayBit(component, track, item, pen);
}

// Output tracks follow the input tracks: with inputCount 4, output 1 goes to track 3 + 4 + 1 = 8.
// The caller supplies inputCount and it is not compared with the group; a value below
// StateMachineInputs() would place outputs on tracks that RecordMSFInput uses.
void TTransitions::RecordMSFOutput(int component, int output, int64_t time, uint8_t value, int inputCount) {
  const TItemManager* group = GroupOrNil(component);
  if (!group || group->Kind() != kKindFSM || output < 0 || output >= group->StateMachineOutputs()) return;
  TTransitionItem item;
  TPenPoints pen;
  InitWaveItem(TraceValueFromCode(value), item, pen, time);
  RecordArrayBit(component, 3 + inputCount + output, item, pen);
}

// The state is stored as an integer on track 0, below the tracks 1 and up used for the input and
// output bits.
void TTransitions::RecordMSFState(int component, int32_t state, int64_t time) {
  const TItemManager* group = GroupOrNil(component);
  if (group && group->Kind() == kKindFSM) RecordArrayValue(component, state, time);
}

// Code 1 goes to track 3 and code 2 to track 5; other codes are ignored. RecordMicroPortAccess
// fills neighbouring tracks with its own, different code numbers, so the two code sets must not be
// mixed.
void TTransitions::RecordMicroSignal(int component, int code, const TTransitionItem& item, const TPenPoints& pen) {
  const TItemManager* group = GroupOrNil(component);
  if (!group || group->Kind() != kKindMicro) return;
  if (code == 1)
    RecordArrayBit(component, 3, item, pen);
  else if (code == 2)
    RecordArrayBit(component, 5, item, pen);
}

void TTransitions::RecordMicroInstruction(int component, int32_t value, int64_t time) {
  const TItemManager* group = GroupOrNil(component);
  if (!group || group->Kind() != kKindMicro) return;
  if (TSignalList* list = group->Track(1)) list->AddIntegerItem(value, time);
}

// Each port owns a pair of tracks starting at 8: the value goes on the even one, so port 0 uses
// track 8, port 3 track 14 and port 7 track 22. The odd track of the pair is written by
// RecordMicroPortAccess.
void TTransitions::RecordMicroPort(int component, int port, int64_t time, int32_t value) {
  const TItemManager* group = GroupOrNil(component);
  if (!group || group->Kind() != kKindMicro || port < 0 || port > 7) return;
  if (TSignalList* list = group->Track(8 + 2 * port)) list->AddIntegerItem(value, time);
}

// Takes a whole run of edges in one call, described by first level, first time, step and count. It
// writes to track 7, the same track that code 4 of RecordMicroPortAccess feeds with single edges.
void TTransitions::RecordMicroClockOutput(int component, uint8_t firstLevel, int64_t firstTime, int64_t step,
                                          int64_t count) {
  const TItemManager* group = GroupOrNil(component);
  if (!group || group->Kind() != kKindMicro) return;
  if (TSignalList* list = group->Track(7)) list->AddAlternatingEdges(firstLevel, firstTime, step, count);
}

void TTransitions::RecordMicroPortAccess(int component, int code, int64_t time, uint8_t value) {
  const TItemManager* group = GroupOrNil(component);
  if (!group || group->Kind() != kKindMicro) return;
  int track = -1;
  switch (code) {
    case 1:
      track = 4;
      break;
    case 2:
      track = 6;
      break;
    case 3:
      track = 2;
      break;
    case 4:
      track = 7;
      break;
    default:
      // Codes 37 to 44 select ports 0 to 7 and go to the odd track of the port's pair. Code 40
      // gives 9 + 2 * 3 = 15, next to track 14, where RecordMicroPort puts the value of port 3.
      // Codes that match no case leave track at -1 and are dropped.
      if (code >= 37 && code <= 44) track = 9 + 2 * (code - 37);
      break;
  }
  if (track < 0) return;
  // One edge of the recorder's usual items (kept as words straight away once
  // the track holds such edges as words).
  if (TSignalList* list = group->Track(track)) list->AddAlternatingEdge(value, time);
}

// ---------------------------------------------------------------------------
// Input scan

bool TTransitions::StartInputScan(int64_t endTime, int64_t startTime) {
  // Gathers the first pending edge data of the input tracks and then selects the earliest; the
  // result tells whether there is an edge to handle. The end time is the first parameter here,
  // while AddPendingInputEvent takes the start time first. Both are int64_t, so a swap would
  // compile unnoticed.
  scanTracks_.clear();
  TPendingInputEvents events;
  for (int g = 0; g < GroupCount(); ++g) {
    TItemManager& group = *groups_[static_cast<size_t>(g)];
    // Microcontroller groups take part besides the input kinds, as their tracks may supply pending
    // events as well.
    if (!IsInputKind(group.Kind()) && group.Kind() != kKindMicro) continue;
    for (int t = 0; t < group.TrackCount(); ++t) {
      events.clear();
      group.Track(t)->AddPendingInputEvent(events, startTime, endTime);
      // Entries are appended in group order and, within a group, in track order. SelectPendingEdge
      // uses this order to decide between edges at the same time.
      for (const TPendingInputEvent& e : events)
        scanTracks_.push_back({e.List, e.Component, e.Time, e.Index, g, e.Code});
    }
  }
  SelectPendingEdge();
  return pendingTrack_ >= 0;
}

// Moves the earliest scan entry into the pending fields and advances that entry, so an entry in
// scanTracks_ is always one edge ahead of what has been announced for its track.
void TTransitions::SelectPendingEdge() {
  // The fields are reset first so that an exhausted scan leaves pendingTrack_ at -1, the mark that
  // StartInputScan and PendingClockRun test.
  pendingTrack_ = -1;
  pendingTime_ = -1;
  pendingComponent_ = nullptr;
  pendingList_ = nullptr;
  pendingComponentIndex_ = -1;
  // Few input tracks: a walk over all of them finds the earliest edge, the
  // first in list order on equal times.  Tracks without edges left are gone.
  const size_t n = scanTracks_.size();
  if (n == 0) return;
  // The strict comparison keeps the earlier entry on a tie: times 50, 30, 30 select index 1.
  size_t best = 0;
  for (size_t i = 1; i < n; ++i)
    if (scanTracks_[i].Time < scanTracks_[best].Time) best = i;
  TScanTrack& track = scanTracks_[best];
  // The edge must be copied out before NextInputEdge below, which overwrites Index, Time and Code
  // of the entry with those of the following edge.
  pendingCode_ = track.Code;
  pendingComponent_ = track.Component;
  pendingList_ = track.List;
  pendingComponentIndex_ = track.Group;
  pendingTrack_ = track.List->TrackNumber();
  pendingTime_ = track.Time;
  // A track without a further edge is removed. Erasing keeps the order of the remaining entries,
  // which the tie rule depends on; swapping with the last entry would not. The track reference
  // must not be used after this point.
  if (!track.List->NextInputEdge(track.Index, track.Time, track.Code))
    scanTracks_.erase(scanTracks_.begin() + static_cast<std::ptrdiff_t>(best));
}

// Describes the pending edge as the start of a regular clock run, so that a caller can work
// through several edges at once and report them with TakeClockEdges. It refuses unless the pending
// edge lies at announcedTime_ and comes from a clock generator with a positive half period; run is
// then left untouched.
bool TTransitions::PendingClockRun(TClockRun& run) const {
  if (pendingTrack_ < 0 || pendingTime_ != announcedTime_ || !pendingList_ || !pendingList_->IsClockGenerator() ||
      pendingList_->HalfPeriod() <= 0)
    return false;
  run.Component = pendingComponent_;
  run.ComponentIndex = pendingComponentIndex_;
  run.Time = pendingTime_;
  run.Value = pendingCode_;
  run.HalfPeriod = pendingList_->HalfPeriod();
  run.ScanEnd = pendingList_->InputScanEnd();
  // Others becomes the earliest next edge on the remaining tracks, for example 400 for entries at
  // 700 and 400. INT64_MAX means that no other track has an edge left, so only ScanEnd limits the
  // run.
  run.Others = INT64_MAX;
  for (const TScanTrack& track : scanTracks_)
    if (track.List != pendingList_) run.Others = std::min(run.Others, track.Time);
  return true;
}

// Counts the pending edge as the first one taken. With count 1 the scan entry is already right and
// only the selection moves on; a count of 0 or less changes nothing.
void TTransitions::TakeClockEdges(int64_t count) {
  if (!pendingList_ || count <= 0) return;
  // The track's entry already holds the edge after the pending one.
  for (size_t i = 0; i < scanTracks_.size(); ++i) {
    TScanTrack& track = scanTracks_[i];
    if (track.List != pendingList_) continue;
    if (count > 1) {
      // If the pending edge is number 10, the entry holds 11. Taking 3 edges uses up 10, 11 and
      // 12: the index goes from 11 to 12 here and NextInputEdge then steps to 13, the next edge to
      // announce.
      track.Index += count - 2;
      if (!track.List->NextInputEdge(track.Index, track.Time, track.Code))
        scanTracks_.erase(scanTracks_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A track has its entry handled once, and leaving the loop here also keeps it from running on
    // after the erase.
    break;
  }
  // The clock may no longer be the earliest track after the jump, so the pending edge is chosen
  // anew among all entries.
  SelectPendingEdge();
}

// ---------------------------------------------------------------------------
// Value cursor

TValueSelection TTransitions::SelectValueAt(TCursorReach reach, int component, int track, int rowK, int64_t time) {
  // Places the cursor on the value around the given time and reports what was found. A missing
  // track or a time without a value clears the cursor, so a stale position does not survive a
  // failed selection.
  TValueSelection result;
  TSignalList* list = Track(component, track);
  // The old cursor is copied before it is overwritten because Changed is worked out from it
  // further down.
  const TValueCursor previous = cursor_;
  if (!list) {
    ClearValueCursor();
    return result;
  }
  const TValueAround value = list->GetValueAroundTimes(time, reach);
  if (!value.Found) {
    ClearValueCursor();
    return result;
  }
  cursor_.ComponentIndex = component;
  cursor_.Time = time;
  cursor_.TrackNumber = track;
  cursor_.Track = list;
  cursor_.RowK = rowK;
  cursor_.EntryIndex = value.EntryIndex;
  cursor_.EntryTime = value.EntryTime;
  cursor_.Count = value.Count;
  cursor_.LevelA = value.LevelA;
  cursor_.LevelB = value.LevelB;
  // A non-negative LevelB marks a band with two levels; a negative one means that there is no
  // second level.
  cursor_.Band = value.LevelB >= 0;
  result.Found = true;
  // Only the track and the entry are compared. Moving the time within the same entry updates the
  // cursor's Time but is reported as unchanged.
  result.Changed = previous.Track != list || previous.EntryIndex != value.EntryIndex;
  result.Band = cursor_.Band;
  result.LevelA = value.LevelA;
  result.LevelB = value.LevelB;
  result.Count = value.Count;
  result.EntryIndex = value.EntryIndex;
  result.NewTime = time;
  return result;
}

// The cursor is copied out even when the result is false, so callers must check the result before
// using its track or entry.
bool TTransitions::GetValueCursor(TValueCursor& cursor) const {
  cursor = cursor_;
  return cursor_.Track != nullptr && cursor_.EntryIndex >= 0;
}

void TTransitions::ClearValueCursor() { cursor_ = TValueCursor(); }

bool TTransitions::CursorTrackKind(uint8_t& kind, std::string& name) const {
  if (!cursor_.Track) return false;
  kind = cursor_.Track->ComponentKind();
  name = cursor_.Track->Name();
  return true;
}

// Turns an offset from the cursor's entry into an absolute index. With the cursor on entry 4 of 6,
// offset 1 gives 5, while 2 and -5 are refused. Clock generators have no upper limit here, since
// their edge times and levels are asked for by index and not read from stored entries.
bool TTransitions::CursorEntry(int64_t offset, int64_t& index) const {
  if (!cursor_.Track || cursor_.EntryIndex < 0) return false;
  index = cursor_.EntryIndex + offset;
  if (index < 0) return false;
  return cursor_.Track->IsClockGenerator() || index < cursor_.Track->Count();
}

bool TTransitions::CursorItemTime(int64_t offset, int64_t& time) {
  int64_t index;
  if (!CursorEntry(offset, index)) return false;
  time = cursor_.Track->IsClockGenerator() ? cursor_.Track->ClockEdgeTimeRaw(index) : cursor_.Track->EntryTime(index);
  // Negative times are reported as 0, so a raw time of -5 comes out as 0. The other cursor item
  // functions apply the same lower limit.
  time = std::max<int64_t>(time, 0);
  return true;
}

bool TTransitions::CursorBitItem(int64_t offset, int64_t& time, uint8_t& code) {
  int64_t index;
  if (!CursorEntry(offset, index)) return false;
  // Clock generators are served before the list kind is tested. The original offset is passed on,
  // not the index, because CursorClockItem resolves it against the cursor again; passing the index
  // would add the cursor position twice.
  if (cursor_.Track->IsClockGenerator()) return CursorClockItem(offset, time, code);
  if (cursor_.Track->ListKind() != TListKind::Wave) return false;
  time = std::max<int64_t>(cursor_.Track->EntryTime(index), 0);
  code = cursor_.Track->EntryCode(index);
  return true;
}

bool TTransitions::CursorIntegerItem(int64_t offset, int64_t& time, int32_t& value) {
  int64_t index;
  // The list kind is tested before the item is fetched, so a wave track yields false and leaves
  // time and value untouched.
  if (!CursorEntry(offset, index) || cursor_.Track->ListKind() != TListKind::Integer) return false;
  const TIntegerItem* item = cursor_.Track->IntegerItem(index);
  time = std::max<int64_t>(item->Time, 0);
  value = item->Value;
  return true;
}

bool TTransitions::CursorClockItem(int64_t offset, int64_t& time, uint8_t& level) {
  int64_t index;
  if (!CursorEntry(offset, index) || !cursor_.Track->IsClockGenerator()) return false;
  time = std::max<int64_t>(cursor_.Track->ClockEdgeTimeRaw(index), 0);
  level = static_cast<uint8_t>(cursor_.Track->ClockEdgeValueOf(index));
  return true;
}

bool TTransitions::CursorStateItem(int64_t offset, int64_t& time, int32_t& value, TDigitComp*& component) {
  // The component is set before the lookup, so it is filled in even when the function returns
  // false for an offset outside the track. It is null when the cursor has no track.
  component = cursor_.Track ? cursor_.Track->Component() : nullptr;
  return CursorIntegerItem(offset, time, value);
}

bool TTransitions::CursorMicroItem(int64_t offset, int64_t& time, int32_t& value, TDigitComp*& component) {
  component = cursor_.Track ? cursor_.Track->Component() : nullptr;
  return CursorIntegerItem(offset, time, value);
}

// ---------------------------------------------------------------------------
// Edge search for editing

TEditEdge TTransitions::FindEditEdge(int component, int track, int64_t time) const {
  // Works on wave tracks with at least one entry; otherwise the default result goes back. Found
  // depends on the search below, but the delays are filled in even if that search yields no entry.
  TEditEdge edge;
  const TSignalList* list = Track(component, track);
  if (!list || list->ListKind() != TListKind::Wave || list->Count() == 0) return edge;
  edge.Delays = {list->GetRiseDelay(), list->GetFallDelay()};
  // A time before kInitialItemTime is raised to it, so the search does not start ahead of the
  // initial item.
  list->GetClustersAround(std::max(time, kInitialItemTime), edge.Index, edge.Entry, edge.Before, edge.After,
                          edge.SecondAfter);
  edge.Found = edge.Entry != nullptr;
  return edge;
}

TEdgeNear TTransitions::FindEdgeNear(int component, int track, int64_t time) const {
  TEdgeNear near;
  const TSignalList* list = Track(component, track);
  if (!list || list->ListKind() != TListKind::Wave || list->Count() == 0) return near;
  list->GetClusterAt(std::max(time, kInitialItemTime), near.Index, near.Entry, near.NextIndex, near.Next);
  near.Found = near.Entry != nullptr;
  return near;
}

// Found says that the track is a wave track, not that neighbours exist. Next and Previous have to
// be tested separately: for edge 0 the previous index asked for is -1.
TEdgeNeighbours TTransitions::GetEdgeNeighbours(int component, int track, int64_t edgeIndex) const {
  TEdgeNeighbours around;
  const TSignalList* list = Track(component, track);
  if (!list || list->ListKind() != TListKind::Wave) return around;
  around.Found = true;
  around.Next = list->ClusterOrNil(edgeIndex + 1);
  around.Previous = list->ClusterOrNil(edgeIndex - 1);
  around.Delays = {list->GetRiseDelay(), list->GetFallDelay()};
  return around;
}

// ---------------------------------------------------------------------------
// Drawing

void TTransitions::SetPaintTrack(int component, int track, const TPaintWindow& window) {
  // Has to be called before NextWavePoint, NextIntegerValue or NextEdge, which continue the scan
  // started here. If the track does not exist, paintTrack_ becomes null and those functions return
  // false, which ends a drawing loop at once.
  paintTrack_ = Track(component, track);
  if (paintTrack_) paintTrack_->StartScan(window.Step, window.DrawnEnd, window.End, window.Start);
}

bool TTransitions::NextWavePoint(int64_t& entryTime, TTransitionItem& item) {
  return paintTrack_ && paintTrack_->NextWavePoint(entryTime, item);
}

bool TTransitions::NextIntegerValue(int64_t& time, int32_t& value, bool& atEnd) {
  return paintTrack_ && paintTrack_->NextIntegerValue(time, value, atEnd);
}

bool TTransitions::NextEdge(int64_t& time, uint8_t& code, bool& dense) {
  return paintTrack_ && paintTrack_->NextEdge(time, code, dense);
}

// ---------------------------------------------------------------------------
// Edits

TItemManager& TTransitions::EditGroup(int i, TTraceSite site) const {
  // Undo and redo get their group here. A record that names no group cannot be applied, so this
  // throws with the caller's trace site, whereas the first-time Change, Delete, Insert and Move
  // calls just return false.
  TItemManager* group = GroupOrNil(i);
  if (!group)
    throw platform::ETracedError(
        platform::WithTrace(TraceText(site), "Edit record does not match the transition store"));
  return *group;
}

// A first-time edit reports failure by its result: false means either that the component has no
// group or that the group refused the change. The record is passed by reference and is the same
// type that undo and redo take later.
bool TTransitions::ChangeInitialBinaryTransition(TInitialValueRecord& record) {
  TItemManager* group = GroupOrNil(record.ComponentIndex);
  return group && group->ChangeInitialBinaryTransition(record);
}
void TTransitions::UndoChangeInitialBinaryTransition(TInitialValueRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoChangeInitialBinaryTransition)
      .UndoChangeInitialBinaryTransition(record);
}
void TTransitions::RedoChangeInitialBinaryTransition(TInitialValueRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoChangeInitialBinaryTransition)
      .RedoChangeInitialBinaryTransition(record);
}

bool TTransitions::ChangeInitialArray4Transition(TArrayInitialValueRecord& record) {
  TItemManager* group = GroupOrNil(record.ComponentIndex);
  return group && group->ChangeInitialArray4Transition(record);
}
void TTransitions::UndoChangeInitialArray4Transition(TArrayInitialValueRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoChangeInitialArray4Transition)
      .UndoChangeInitialArray4Transition(record);
}
void TTransitions::RedoChangeInitialArray4Transition(TArrayInitialValueRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoChangeInitialArray4Transition)
      .RedoChangeInitialArray4Transition(record);
}

bool TTransitions::ChangeInitialArray8Transition(TArrayInitialValueRecord& record) {
  TItemManager* group = GroupOrNil(record.ComponentIndex);
  return group && group->ChangeInitialArray8Transition(record);
}
void TTransitions::UndoChangeInitialArray8Transition(TArrayInitialValueRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoChangeInitialArray8Transition)
      .UndoChangeInitialArray8Transition(record);
}
void TTransitions::RedoChangeInitialArray8Transition(TArrayInitialValueRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoChangeInitialArray8Transition)
      .RedoChangeInitialArray8Transition(record);
}

bool TTransitions::ChangeClockGeneratorParams(TClockParamsRecord& record) {
  TItemManager* group = GroupOrNil(record.ComponentIndex);
  return group && group->ChangeClockGeneratorParams(record);
}
void TTransitions::UndoChangeClockGeneratorParams(TClockParamsRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoChangeClockGeneratorParams)
      .UndoChangeClockGeneratorParams(record);
}
void TTransitions::RedoChangeClockGeneratorParams(TClockParamsRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoChangeClockGeneratorParams)
      .RedoChangeClockGeneratorParams(record);
}

bool TTransitions::ChangeMSFObservedTracks(TObservedTracksRecord& record) {
  TItemManager* group = GroupOrNil(record.ComponentIndex);
  return group && group->ChangeMSFObservedTracks(record);
}
void TTransitions::UndoChangeMSFObservedTracks(TObservedTracksRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoChangeMSFObservedTracks)
      .UndoChangeMSFObservedTracks(record);
}
void TTransitions::RedoChangeMSFObservedTracks(TObservedTracksRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoChangeMSFObservedTracks)
      .RedoChangeMSFObservedTracks(record);
}

bool TTransitions::ChangeMicroObservedTracks(TObservedTracksRecord& record) {
  TItemManager* group = GroupOrNil(record.ComponentIndex);
  return group && group->ChangeMicroObservedTracks(record);
}
void TTransitions::UndoChangeMicroObservedTracks(TObservedTracksRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoChangeMicroObservedTracks)
      .UndoChangeMicroObservedTracks(record);
}
void TTransitions::RedoChangeMicroObservedTracks(TObservedTracksRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoChangeMicroObservedTracks)
      .RedoChangeMicroObservedTracks(record);
}

bool TTransitions::DeleteInputTransition(int component, int track, int64_t edgeIndex, int64_t closingIndex,
                                         TDeleteRecord& record) {
  // The record is addressed before the group is looked up, because undo and redo find their group
  // through ComponentIndex alone. Both edges are reset so that a reused record does not carry
  // edges from an earlier edit.
  record.ComponentIndex = component;
  record.TrackNumber = track;
  record.EdgeIndex = edgeIndex;
  record.ClosingIndex = closingIndex;
  record.Edge.Reset();
  record.ClosingEdge.Reset();
  TItemManager* group = GroupOrNil(component);
  return group && group->DeleteInputTransition(record);
}
void TTransitions::UndoDeleteInputTransition(TDeleteRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoDeleteInputTransition).UndoDeleteInputTransition(record);
}
void TTransitions::RedoDeleteInputTransition(TDeleteRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoDeleteInputTransition).RedoDeleteInputTransition(record);
}

bool TTransitions::InsertInputTransition(int component, int track, const TEdgeInsertion& insertion,
                                         TInsertRecord& record) {
  // Only the two times are copied from the insertion into the record here; the code and the index
  // to insert after go to the group as separate arguments.
  record.ComponentIndex = component;
  record.TrackNumber = track;
  record.NewTime = insertion.Times.NewTime;
  record.ClosingTime = insertion.Times.ClosingTime;
  record.NewEdge.Reset();
  record.ClosingEdge.Reset();
  TItemManager* group = GroupOrNil(component);
  return group && group->InsertInputTransition(record, insertion.Code, insertion.AfterIndex);
}
void TTransitions::UndoInsertInputTransition(TInsertRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoInsertInputTransition).UndoInsertInputTransition(record);
}
void TTransitions::RedoInsertInputTransition(TInsertRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoInsertInputTransition).RedoInsertInputTransition(record);
}

bool TTransitions::MoveInputTransition(int component, int track, TMoveRecord& record, int64_t newTime,
                                       int64_t edgeIndex) {
  // Only the component and the track are written here. The new time and the edge index are passed
  // to the group, and the rest of the record is left for it to handle.
  record.ComponentIndex = component;
  record.TrackNumber = track;
  TItemManager* group = GroupOrNil(component);
  return group && group->MoveInputTransition(record, newTime, edgeIndex);
}
void TTransitions::UndoMoveInputTransition(TMoveRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsUndoMoveInputTransition).UndoMoveInputTransition(record);
}
void TTransitions::RedoMoveInputTransition(TMoveRecord& record) {
  EditGroup(record.ComponentIndex, TTraceSite::TransitionsRedoMoveInputTransition).RedoMoveInputTransition(record);
}

// ---------------------------------------------------------------------------
// Stored input sequences

bool TTransitions::HasInputSequences() const {
  // One entry in an input component's InputVectors is enough. Names and bit indexes are not looked
  // at, so true does not guarantee that FillSequenceNames lists a name.
  for (const auto& group : groups_) {
    const TDigitComp* component = group->Component();
    if (IsInputKind(group->Kind()) && component && !component->InputVectors.empty()) return true;
  }
  return false;
}

int TTransitions::FillSequenceNames(std::vector<TSequenceNameItem>& items, TNoneEntry none, const std::string& select,
                                    int& selected) const {
  // Builds the list in three steps: collect distinct names, sort them, then add the rows. The
  // result counts the rows including the leading None row, so two names with TNoneEntry::First
  // return 3.
  const bool withNone = none == TNoneEntry::First;
  items.clear();
  selected = -1;
  std::vector<std::string> names;
  for (const auto& group : groups_) {
    const TDigitComp* component = group->Component();
    if (!IsInputKind(group->Kind()) || !component) continue;
    for (const auto& vector : component->InputVectors) {
      // Null vectors, unnamed ones and those with a bit index other than 0 or 1 are passed over,
      // so a name found only on higher bits does not appear.
      if (!vector || vector->Name.empty() || (vector->BitIndex != 0 && vector->BitIndex != 1)) continue;
      // Names that SameSequenceName treats as equal are listed once, in the spelling met first in
      // group order.
      if (std::none_of(names.begin(), names.end(),
                       [&](const std::string& n) { return SameSequenceName(n, vector->Name); }))
        names.push_back(vector->Name);
    }
  }
  auto lower = [](std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII text. The text is taken by value, so the
    // listed names keep their case.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::stable_sort(names.begin(), names.end(),
                   [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  if (withNone) {
    items.push_back({"------------------------ None ------------------------", 0});
    selected = 0;
  }
  for (const std::string& name : names) {
    // The size is read before the row is added, so it is the index this row will get: with None at
    // 0 and names A and B, selecting B gives 2. Without the None row the selection stays at -1.
    if (withNone && SameSequenceName(name, select)) selected = static_cast<int>(items.size());
    items.push_back({name, 0});
  }
  // The placeholder row carries 1 where the other rows carry 0, and the result is 0 although items
  // holds one row. Callers must not take the result as the size of items in this case.
  if (!withNone && names.empty()) {
    items.push_back({"-- None --", 1});
    return 0;
  }
  return static_cast<int>(items.size());
}

// Stores under the name of the last successful LoadInputSequences. FreeTracks clears that name, so
// after a new layout this returns false and stores nothing until a name is set again.
bool TTransitions::StoreInputSequences() {
  if (sequenceName_.empty()) return false;
  for (auto& group : groups_) group->StorePackedTransitions(sequenceName_);
  return true;
}

int64_t TTransitions::LoadInputSequences(const std::string& name) {
  try {
    // An empty name returns 0 without touching the tracks or the current sequence name.
    if (name.empty()) return 0;
    int64_t last = 0;
    for (auto& group : groups_) last = std::max(last, group->LoadPackedTransitions(name));
    // The name is taken over only after each group has loaded. If one throws, the previous name
    // stays current.
    sequenceName_ = name;
    return last;
  } catch (...) {
    // This call does not return, which is why no value follows it. It has to stay inside the catch
    // block, as it rethrows the exception being handled.
    RethrowTimingTrace(TTraceSite::TransitionsLoadInputSequences);
  }
}

// The current sequence name is left as it is, even if it equals the deleted one, so a later
// StoreInputSequences still stores under it.
void TTransitions::DeleteInputSequences(const std::string& name) {
  for (auto& group : groups_) group->DeletePackedTransitions(name);
}

}  // namespace zelk
