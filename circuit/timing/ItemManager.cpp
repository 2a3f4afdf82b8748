// Track group of one observed component: its tracks by kind, first items,
// results, integer tracks rebuilt from bit tracks, edits and stored
// sequences.

#include <algorithm>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/values/TraceSites.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

namespace {

// The position in this table is the track number, so the order has to agree with IsMicroBitTrack
// and the micro branch of InitTracks. "IA Port" at 8 is an integer track, for example, and "rA
// (IA)" at 9 is a bit track.
const char* const kMicroTrackNames[24] = {"Clock",   "Instruction Code", "!Sync",   "!Reset",  "!ResOut", "!Int",
                                          "!IntA",   "ClkOut",           "IA Port", "rA (IA)", "IB Port", "rB (IB)",
                                          "IC Port", "rC (IC)",          "ID Port", "rD (ID)", "OA Port", "wA (OA)",
                                          "OB Port", "wB (OB)",          "OC Port", "wC (OC)", "OD Port", "wD (OD)"};

// Tracks 2 to 7 and the odd ones from 9 to 23 carry one bit. Track 0 is the clock, and track 1 and
// the even ones from 8 to 22 carry integers.
bool IsMicroBitTrack(int track) { return (track >= 2 && track <= 7) || (track >= 9 && track <= 23 && track % 2 == 1); }

// The range test relies on the numeric order of the kind constants; a kind numbered between these
// two would count as having stored sequences.
bool IsSequenceKind(uint8_t kind) { return kind >= kKindClock && kind <= kKindDip8Bus; }

}  // namespace

// Builds the tracks that the component's kind calls for; their order fixes the track numbers used
// everywhere else. The high mask word is widened before the shift, since shifting a 32-bit value
// by 32 is undefined. High 1 and low 2 give 0x100000002.
TItemManager::TItemManager(TObservedList* list, uint32_t maskLow, uint32_t maskHigh, int32_t entryIndex, int pageShift)
    : list_(list),
      entryIndex_(entryIndex),
      observedMask_((static_cast<uint64_t>(maskHigh) << 32) | maskLow),
      pageShift_(pageShift) {
  try {
    const TDigitComp* component = Component();
    const std::string name = component ? component->Name : std::string();
    kind_ = component ? component->Kind : 0;
    switch (kind_) {
      case kKindDip4:
      case kKindDip4Bus:
        // The component's name goes to track 0, the integer track, and "Sw 0" to "Sw 3" become
        // tracks 1 to 4. Bit n of the value thus lives in track n + 1.
        AddNumberedSignalLists(1, 4, &name, "Sw ");
        break;
      case kKindDip8:
      case kKindDip8Bus:
        AddNumberedSignalLists(1, 8, &name, "Sw ");
        break;
      case kKindLed4:
      case kKindLed4Bus:
        AddNumberedSignalLists(1, 4, &name, "Led ");
        break;
      case kKindLed8:
      case kKindLed8Bus:
        AddNumberedSignalLists(1, 8, &name, "Led ");
        break;
      case kKindHex1:
      case kKindHex1Bus:
      case kKindLegacyHex:
        AddNumberedSignalLists(1, 4, &name, "Hex ");
        break;
      case kKindHex2:
      case kKindHex2Bus:
        AddNumberedSignalLists(1, 4, &name, "Low ");
        // The null name keeps a second integer track from being added, so "High 0" to "High 3"
        // follow directly as tracks 5 to 8 and the integer of track 0 spans all eight bits.
        AddNumberedSignalLists(5, 8, nullptr, "High ");
        break;
      case kKindFSM: {
        // The machine's inputs and outputs, named as in the machine.
        const TFSMBlockData* data = component ? FSMBlockDataOf(*component) : nullptr;
        const gant::TStateMachineInterpreter* machine = data ? data->Interpreter.get() : nullptr;
        TFSMPinCounts counts{0, 0};
        // A live interpreter supplies the counts and names; without one the component's auxiliary
        // data gives the counts and the names are numbered. If neither can answer, the fixed three
        // tracks remain.
        if (machine)
          counts = {machine->InputCount, machine->OutputCount};
        else if (!component || !component->AuxData || !component->AuxData->FSMPinCounts(counts))
          counts = {0, 0};
        // The clamped input count is kept because the recording update of the tracks needs it.
        // Inputs start at track 3 and outputs follow at 3 + fsmInputs_, so with 2 inputs the first
        // output is track 5.
        fsmInputs_ = std::clamp(counts.Inputs, 0, 8);
        fsmOutputs_ = std::clamp(counts.Outputs, 0, 8);
        AddSignalList("State");
        AddSignalList("CK");
        AddSignalList("!Reset");
        for (int i = 0; i < fsmInputs_; ++i)
          AddSignalList(machine ? machine->InputNames[static_cast<size_t>(i)] : "In " + std::to_string(i));
        for (int i = 0; i < fsmOutputs_; ++i)
          AddSignalList(machine ? machine->OutputNames[static_cast<size_t>(i)] : "Out " + std::to_string(i));
        break;
      }
      case kKindMicro:
        for (const char* track : kMicroTrackNames) AddSignalList(track);
        break;
      default:
        AddSignalList(name);
        break;
    }
  } catch (...) {
    RethrowTimingTrace(TTraceSite::ItemManagerConstructor);
  }
}

TItemManager::~TItemManager() { FreeTracks(); }

// The number given to the new track is the count before it is added, so it equals its index in
// tracks_.
void TItemManager::AddSignalList(const std::string& name) {
  tracks_.push_back(std::make_unique<TSignalList>(list_, TrackCount(), name, entryIndex_, pageShift_));
}

// Both ends of the range are included and the labels restart at 0: first 5 and last 8 give the
// suffixes 0 to 3. A null name skips the leading track.
void TItemManager::AddNumberedSignalLists(int first, int last, const std::string* name, const std::string& prefix) {
  if (name) AddSignalList(*name);
  for (int n = first; n <= last; ++n) AddSignalList(prefix + std::to_string(n - first));
}

// Clusters are freed through the kind-dependent methods while the tracks still exist; clearing
// tracks_ then destroys the track objects, so pointers obtained from Track must not be kept beyond
// this.
void TItemManager::FreeTracks() {
  FreeInputItems();
  ClearResults();
  tracks_.clear();
}

// The entry is looked up by index on each call instead of being held as a pointer. A missing list
// or an index outside it gives null, which the callers have to expect.
TObservedSignal* TItemManager::ObservedEntry() const {
  if (!list_ || entryIndex_ < 0 || static_cast<size_t>(entryIndex_) >= list_->size()) return nullptr;
  return (*list_)[static_cast<size_t>(entryIndex_)].get();
}

TDigitComp* TItemManager::Component() const {
  const TObservedSignal* entry = ObservedEntry();
  return entry ? entry->Component : nullptr;
}

// Zero means that the group is no DIP switch; the edit and sequence code uses that as its test for
// having no integer track to rebuild.
int TItemManager::DipBits() const {
  switch (kind_) {
    case kKindDip4:
    case kKindDip4Bus:
      return 4;
    case kKindDip8:
    case kKindDip8Bus:
      return 8;
    default:
      return 0;
  }
}

// Track 0 of a DIP switch is refused because its items are derived from the bit tracks and the
// next rebuild would overwrite an edit there. For a 4-bit switch tracks 1 to 4 are accepted; a
// switch or push button has just track 0.
bool TItemManager::IsInputTrack(int track) const {
  if (kind_ == kKindSwitch || kind_ == kKindPushButton) return track == 0;
  const int bits = DipBits();
  return bits > 0 && track >= 1 && track <= bits && track < TrackCount();
}

// ---------------------------------------------------------------------------
// First items and results

void TItemManager::InitTracks(TTrackInit mode) {
  // Puts the first item into each track according to kind. With AfterClear, inputs and clocks are
  // skipped, because ClearResults leaves those tracks alone and their edges must survive; the
  // kinds it empties get their first items back.
  const TObservedSignal* entry = ObservedEntry();
  const int32_t v = entry ? entry->InitialValue : 0;
  // An integer track and its bit tracks, rebuilt from the bits.
  auto initArray = [&](int32_t value) {
    if (TrackCount() < 2) return;
    Track(0)->InitFirstIntegerItem(value, mode, kInitialItemTime);
    for (int i = 1; i < TrackCount(); ++i)
      Track(i)->InitFirstWaveItem(IntegerBitValue(i - 1, value), mode, kInitialItemTime);
    // The count passed is the number of bit tracks, without the integer track itself. The rebuild
    // comes last because it replaces the integer's items with what the bit tracks now hold.
    UpdateIntegerTrack(0, TrackCount() - 1);
  };
  switch (kind_) {
    case kKindClock:
      if (mode != TTrackInit::AfterClear && Track(0)) Track(0)->SetClockKind();
      break;
    case kKindSwitch:
    case kKindPushButton:
      if (mode != TTrackInit::AfterClear && Track(0)) Track(0)->InitFirstWaveItem(v, mode, kInitialItemTime);
      break;
    case kKindBitDisplay:
    case kKindTestPoint:
      if (Track(0)) Track(0)->InitFirstWaveItem(v, mode, kInitialItemTime);
      break;
    case kKindDip4:
    case kKindDip4Bus:
    case kKindDip8:
    case kKindDip8Bus:
      if (mode != TTrackInit::AfterClear) initArray(v);
      break;
    case kKindLed4:
    case kKindLed4Bus:
    case kKindLed8:
    case kKindLed8Bus:
    case kKindHex1:
    case kKindHex1Bus:
    case kKindHex2:
    case kKindHex2Bus:
    case kKindLegacyHex:
      // The legacy hex display records like the others, so it needs the
      // same first items.
      initArray(kIntUnknown);
      break;
    case kKindFSM:
      for (int t = 0; t < TrackCount(); ++t) {
        TSignalList* track = Track(t);
        if (t == 0) {
          track->InitFirstIntegerItem(kIntUnknown, mode, kInitialItemTime);
        } else {
          // The mask kept in observedMask_ is handed to the track again here, so a mask set
          // earlier also holds for the newly initialized tracks.
          track->UpdateStateMachineRecording(observedMask_, fsmInputs_);
          track->InitFirstWaveItem(kIntUnknown, mode, kInitialItemTime);
        }
      }
      break;
    case kKindMicro:
      for (int t = 0; t < TrackCount(); ++t) {
        TSignalList* track = Track(t);
        if (t == 0) {
          // Track 0 is left alone after a clear, in step with ClearResults, which starts at track
          // 1 for this kind.
          if (mode != TTrackInit::AfterClear) track->SetClockKind();
        } else if (t == 1) {
          track->InitFirstIntegerItem(kIntUnknown, mode, kInitialItemTime);
        } else if (IsMicroBitTrack(t)) {
          track->UpdateMicroRecording(observedMask_);
          track->InitFirstWaveItem(kIntUnknown, mode, kInitialItemTime);
        } else {
          track->UpdateMicroRecording(observedMask_);
          track->InitFirstIntegerItem(kIntUnknown, mode, kInitialItemTime);
        }
      }
      break;
    case kKindTimer:
      if (Track(0)) Track(0)->InitFirstIntegerItem(kIntUnknown, mode, kInitialItemTime);
      break;
    default:
      break;
  }
}

// Rebuilds the integer track at first from the count bit tracks after it by merging their edges in
// time order. If bit 0 is high at 0 and low at 20, and bit 1 is low at 0 and high at 10, the items
// are 1 at 0, 3 at 10 and 2 at 20.
void TItemManager::UpdateIntegerTrack(int first, int count) {
  try {
    // A count that reaches past the group is cut to the tracks that exist. If no bit track
    // remains, the method returns before the old integer items are freed.
    const int last = std::min(first + count, TrackCount() - 1);
    if (first < 0 || last < first + 1 || last > 127) return;
    TSignalList* integer = Track(first);
    if (integer->ListKind() == TListKind::Wave) return;
    const int bits = last - first;
    std::vector<int64_t> position(static_cast<size_t>(bits), 0);
    // Each bit keeps its latest level between passes, so a track without an edge at the current
    // time still contributes. Until its first entry, or if it is no wave track, a bit counts as
    // low.
    std::vector<uint8_t> level(static_cast<size_t>(bits), tvLow);
    integer->FreeIntegerItems();
    auto track = [&](int b) { return Track(first + 1 + b); };
    auto usable = [&](int b) {
      return track(b)->ListKind() == TListKind::Wave && position[static_cast<size_t>(b)] < track(b)->Count();
    };
    while (true) {
      bool any = false;
      int64_t t = 0;
      // Finds the earliest time among the unread entries of all bits. The pass below consumes an
      // entry at exactly that time from at least one track, so the loop ends once all of them are
      // read.
      for (int b = 0; b < bits; ++b) {
        if (!usable(b)) continue;
        const int64_t time = track(b)->EntryTime(position[static_cast<size_t>(b)]);
        if (!any || time < t) t = time;
        any = true;
      }
      if (!any) break;
      int32_t value = 0;
      bool undefined = false;
      // The highest bit track first, so the first bit track ends as bit 0.
      for (int b = bits - 1; b >= 0; --b) {
        if (usable(b) && track(b)->EntryTime(position[static_cast<size_t>(b)]) == t) {
          level[static_cast<size_t>(b)] = track(b)->EntryCode(position[static_cast<size_t>(b)]);
          ++position[static_cast<size_t>(b)];
        }
        const uint8_t bit = level[static_cast<size_t>(b)];
        // One bit with a code above tvHigh makes the whole integer unknown for this item. The flag
        // starts afresh on each pass, so the value returns as soon as all bits are plain levels
        // again.
        if (bit > tvHigh) undefined = true;
        value = value * 2 + (bit == tvHigh ? 1 : 0);
      }
      integer->AppendIntegerItem(t, undefined ? kIntUnknown : value);
    }
  } catch (...) {
    RethrowTimingTrace(TTraceSite::ItemManagerUpdateIntegerTrack);
  }
}

// Empties the recorded tracks and keeps the user's input waveforms. Emptied tracks have no first
// item until InitTracks runs again with AfterClear, so the kinds here and the ones skipped there
// must be changed together.
void TItemManager::ClearResults() {
  auto clear = [&](int t) {
    if (TSignalList* track = Track(t)) track->FreeClusters();
  };
  switch (kind_) {
    case kKindBitDisplay:
    case kKindTestPoint:
    case kKindTimer:
      clear(0);
      break;
    case kKindLed4:
    case kKindLed4Bus:
    case kKindLed8:
    case kKindLed8Bus:
    case kKindHex1:
    case kKindHex1Bus:
    case kKindHex2:
    case kKindHex2Bus:
    case kKindFSM:
    case kKindLegacyHex:
      for (int t = 0; t < TrackCount(); ++t) clear(t);
      break;
    case kKindMicro:
      for (int t = 1; t < TrackCount(); ++t) clear(t);
      break;
    default:
      break;
  }
}

void TItemManager::FreeInputItems() {
  // These are the input kinds that ClearResults passes over. The range depends on the constants
  // from kKindSwitch to kKindDip8Bus being numbered without foreign kinds between them.
  if (kind_ == kKindHigh || kind_ == kKindLow || (kind_ >= kKindSwitch && kind_ <= kKindDip8Bus)) {
    for (auto& track : tracks_) track->FreeClusters();
  }
}

void TItemManager::RewindTracks() {
  for (auto& track : tracks_) track->ResetCursor();
}

// The mask lives in the optional holder, in observedMask_ and in the tracks' own recording state.
// All are set together; InitTracks and the undo records read the copy in observedMask_.
void TItemManager::SetMSFObservedMask(TTrackMaskHolder* trackRecord, uint64_t mask) {
  if (trackRecord) trackRecord->SetObservedMask(mask);
  observedMask_ = mask;
  for (auto& track : tracks_) track->UpdateStateMachineRecording(mask, fsmInputs_);
}

void TItemManager::SetMicroObservedMask(TTrackMaskHolder* trackRecord, uint64_t mask) {
  if (trackRecord) trackRecord->SetObservedMask(mask);
  observedMask_ = mask;
  for (auto& track : tracks_) track->UpdateMicroRecording(mask);
}

int64_t TItemManager::LastTime() const {
  int64_t last = 0;
  bool any = false;
  for (const auto& track : tracks_) {
    if (track->Count() == 0) continue;
    const int64_t time = track->LastEntryTime();
    // The first time found is taken whatever its sign, so a group whose sole entry is at -5
    // reports -5 and not 0. Zero is returned when no track has entries.
    if (!any || time > last) last = time;
    any = true;
  }
  return any ? last : 0;
}

bool TItemManager::IsEmpty() const {
  // One entry is just the first item, which is no change, so a freshly initialized group counts as
  // empty.
  return std::all_of(tracks_.begin(), tracks_.end(), [](const auto& track) { return track->Count() <= 1; });
}

// Returns the last time before the next change among the wave tracks first to last, or -1 if there
// is none. With next edges at 100 and 80 after a start of 50, the stops are 99 and 79, and the
// result is 79.
int64_t TItemManager::NextBitChangeTime(int first, int last, int64_t from) const {
  int64_t best = -1;
  for (int t = std::max(first, 0); t <= last && t < TrackCount(); ++t) {
    const TSignalList* track = Track(t);
    if (track->ListKind() != TListKind::Wave || track->Count() == 0) continue;
    int64_t index;
    track->FindCluster(from, index);
    for (int64_t i = index + 1; i < track->Count(); ++i) {
      TSignalList::TClusterCopy copy;
      const int64_t stop = track->ReadCluster(i, copy)->Item(0).Time - 1;
      // A stop must lie beyond the start, or a caller stepping from stop to stop would stay in
      // place: from 99, the edge at 100 gives 99 again and is passed over for the following one.
      if (stop <= from) continue;
      if (best < 0 || stop < best) best = stop;
      // Entries are taken to be in time order, so the first stop that qualifies is the nearest one
      // of this track.
      break;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------
// Edits

TSignalList* TItemManager::EditTrack(int32_t track) const { return IsInputTrack(track) ? Track(track) : nullptr; }

// A first edit on an unsuitable track is simply turned down, but a record being replayed has
// already been carried out once, so a track that does not accept edits means a mismatch and raises
// an error with the caller's trace site.
TSignalList& TItemManager::ReplayTrack(int32_t track, TTraceSite site) const {
  TSignalList* list = EditTrack(track);
  if (!list)
    throw platform::ETracedError(platform::WithTrace(TraceText(site), "Edit record does not match the signal list"));
  return *list;
}

// An edge edit changes one bit track, which leaves the integer track of a DIP switch out of date
// until this runs. Switches and push buttons have no integer track and are passed over.
void TItemManager::RebuildAfterEdgeEdit(int32_t track) {
  const int bits = DipBits();
  if (bits > 0 && track > 0) UpdateIntegerTrack(0, bits);
}

// Fills in the track number and component before the track does the edit. A group of the wrong
// kind returns before the record is touched.
bool TItemManager::ChangeInitialBinaryTransition(TInitialValueRecord& record) {
  if ((kind_ != kKindSwitch && kind_ != kKindPushButton) || !Track(0)) return false;
  record.TrackNumber = 0;
  record.Component = Component();
  return Track(0)->ChangeInitialBinaryTransition(record);
}

void TItemManager::UndoChangeInitialBinaryTransition(TInitialValueRecord& record) {
  if (TSignalList* track = Track(0)) track->UndoChangeInitialBinaryTransition(record);
}

void TItemManager::RedoChangeInitialBinaryTransition(TInitialValueRecord& record) {
  if (TSignalList* track = Track(0)) track->RedoChangeInitialBinaryTransition(record);
}

// Changes the first level of the bit tracks so that together they show record.NewValue. It runs in
// two passes, a check of all bits and then the change, and returns false when the width does not
// match, a bit refuses or nothing would change.
bool TItemManager::ChangeInitialArray(TArrayInitialValueRecord& record, int bits, TTraceSite site) {
  try {
    if (DipBits() != bits) return false;
    const int32_t value = record.NewValue;
    // All bits change or none: a bit that cannot take its new level would
    // leave the tracks disagreeing with the component's initial value.
    bool any = false;
    for (int i = 1; i <= bits; ++i) {
      const TInitialChange change = Track(i)->CheckInitialValueChange(IntegerBitValue(i - 1, value));
      if (change == TInitialChange::Refused) return false;
      // Going from 5 to 6 changes bits 0 and 1, that is tracks 1 and 2, while tracks 3 and 4 stay.
      // Such a bit is no obstacle, but at least one has to change for the edit to count.
      any |= change == TInitialChange::Changed;
    }
    if (!any) return false;
    TObservedSignal* entry = ObservedEntry();
    record.Component = Component();
    record.OldValue = entry ? entry->InitialValue : 0;
    // Counts the bits that are finished, since it goes up after the loop body. If track 3 throws,
    // done is 2 and tracks 2 and 1 are put back; if the integer rebuild throws, done equals bits
    // and all are visited.
    int done = 0;
    try {
      for (int i = 1; i <= bits; ++i, ++done) {
        TArrayBitChange& bit = record.Bits[static_cast<size_t>(i - 1)];
        bit.RemovedEdge.Reset();
        bit.NewLevel = IntegerBitValue(i - 1, value);
        bit.Changed = Track(i)->ChangeInitialValue(bit.FirstCluster, bit.RemovedEdge, bit.NewLevel, bit.OldLevel);
      }
      UpdateIntegerTrack(0, bits);
    } catch (...) {
      for (int i = done; i >= 1; --i) {
        TArrayBitChange& bit = record.Bits[static_cast<size_t>(i - 1)];
        // Bits that did not change have nothing to give back, and the record's fields for them
        // describe no edit.
        if (bit.Changed) Track(i)->RestoreInitialValue(bit.FirstCluster, bit.RemovedEdge, bit.OldLevel);
      }
      throw;
    }
    // Stored last, so an error in the tracks leaves the component's initial value as it was.
    if (entry) entry->InitialValue = value;
    return true;
  } catch (...) {
    RethrowTimingTrace(site);
  }
}

// Undoes an array change. The first loop compares the whole record with the tracks and the second
// alters them, so a mismatch in a late bit is found before an early bit has been restored.
void TItemManager::RestoreInitialArray(TArrayInitialValueRecord& record, int bits, TTraceSite site) {
  try {
    if (DipBits() != bits) throw platform::ETracedError("Edit record does not match the track group");
    for (int i = 1; i <= bits; ++i) {
      const TArrayBitChange& bit = record.Bits[static_cast<size_t>(i - 1)];
      // The changed cluster must still be the first of its track, and an edge that the change
      // removed must at this point belong to the record, because it is about to go back into the
      // track.
      if (bit.Changed &&
          (Track(i)->GetEntryOrNil(0) != bit.FirstCluster || (bit.RemovedEdge && !bit.RemovedEdge.Owned())))
        throw platform::ETracedError("Edit record does not match the track group");
    }
    for (int i = 1; i <= bits; ++i) {
      TArrayBitChange& bit = record.Bits[static_cast<size_t>(i - 1)];
      if (bit.Changed) Track(i)->RestoreInitialValue(bit.FirstCluster, bit.RemovedEdge, bit.OldLevel);
    }
    UpdateIntegerTrack(0, bits);
    if (TObservedSignal* entry = ObservedEntry()) entry->InitialValue = record.OldValue;
  } catch (...) {
    RethrowTimingTrace(site);
  }
}

// Carries the change out again, with the same check before the first alteration as in
// RestoreInitialArray, but for the opposite starting state.
void TItemManager::ReapplyInitialArray(TArrayInitialValueRecord& record, int bits, TTraceSite site) {
  try {
    if (DipBits() != bits) throw platform::ETracedError("Edit record does not match the track group");
    for (int i = 1; i <= bits; ++i) {
      const TArrayBitChange& bit = record.Bits[static_cast<size_t>(i - 1)];
      if (!bit.Changed) continue;
      TSignalList* track = Track(i);
      // After an undo the removed edge is back in the track as its second entry and the record
      // merely points to it. An edge still owned by the record would mean that the change is
      // already in effect.
      if (track->GetEntryOrNil(0) != bit.FirstCluster ||
          (bit.RemovedEdge && (bit.RemovedEdge.Owned() || track->GetEntryOrNil(1) != bit.RemovedEdge.get())))
        throw platform::ETracedError("Edit record does not match the track group");
    }
    for (int i = 1; i <= bits; ++i) {
      TArrayBitChange& bit = record.Bits[static_cast<size_t>(i - 1)];
      if (bit.Changed) Track(i)->ReapplyInitialValue(bit.FirstCluster, bit.RemovedEdge, bit.NewLevel);
    }
    UpdateIntegerTrack(0, bits);
    if (TObservedSignal* entry = ObservedEntry()) entry->InitialValue = record.NewValue;
  } catch (...) {
    RethrowTimingTrace(site);
  }
}

// The width is checked against DipBits, so a 4-bit edit on an 8-bit switch returns false here,
// whereas undo and redo with the wrong width raise an error.
bool TItemManager::ChangeInitialArray4Transition(TArrayInitialValueRecord& record) {
  return ChangeInitialArray(record, 4, TTraceSite::ItemManagerChangeInitialArray4Transition);
}

void TItemManager::UndoChangeInitialArray4Transition(TArrayInitialValueRecord& record) {
  RestoreInitialArray(record, 4, TTraceSite::ItemManagerUndoChangeInitialArray4Transition);
}

void TItemManager::RedoChangeInitialArray4Transition(TArrayInitialValueRecord& record) {
  ReapplyInitialArray(record, 4, TTraceSite::ItemManagerRedoChangeInitialArray4Transition);
}

bool TItemManager::ChangeInitialArray8Transition(TArrayInitialValueRecord& record) {
  return ChangeInitialArray(record, 8, TTraceSite::ItemManagerChangeInitialArray8Transition);
}

void TItemManager::UndoChangeInitialArray8Transition(TArrayInitialValueRecord& record) {
  RestoreInitialArray(record, 8, TTraceSite::ItemManagerUndoChangeInitialArray8Transition);
}

void TItemManager::RedoChangeInitialArray8Transition(TArrayInitialValueRecord& record) {
  ReapplyInitialArray(record, 8, TTraceSite::ItemManagerRedoChangeInitialArray8Transition);
}

// Clock parameters belong to track 0 of a clock group; other kinds return false with the record
// untouched.
bool TItemManager::ChangeClockGeneratorParams(TClockParamsRecord& record) {
  if (kind_ != kKindClock || !Track(0)) return false;
  record.TrackNumber = 0;
  record.Component = Component();
  return Track(0)->ChangeClockGeneratorParams(record);
}

void TItemManager::UndoChangeClockGeneratorParams(TClockParamsRecord& record) {
  if (TSignalList* track = Track(0)) track->UndoChangeClockGeneratorParams(record);
}

void TItemManager::RedoChangeClockGeneratorParams(TClockParamsRecord& record) {
  if (TSignalList* track = Track(0)) track->RedoChangeClockGeneratorParams(record);
}

// The observed tracks of a state-machine block (FSM) or a board (micro).
bool TItemManager::ChangeObservedTracks(TObservedTracksRecord& record, uint8_t kind, TTraceSite site) {
  try {
    if (kind_ != kind) return false;
    // The old mask is noted even when the new one turns out to be equal, in which case false is
    // returned and no track is updated.
    record.OldMask = observedMask_;
    if (record.NewMask == record.OldMask) return false;
    SetObservedMaskOfKind(record.TrackRecord, record.NewMask);
    return true;
  } catch (...) {
    RethrowTimingTrace(site);
  }
}

// Serves both directions: undo passes the record's old mask and redo the new one. A group of
// another kind is left unchanged without an error, unlike in the array replays.
void TItemManager::RestoreObservedTracks(TTrackMaskHolder* trackRecord, uint64_t mask, uint8_t kind, TTraceSite site) {
  try {
    if (kind_ == kind) SetObservedMaskOfKind(trackRecord, mask);
  } catch (...) {
    RethrowTimingTrace(site);
  }
}

void TItemManager::SetObservedMaskOfKind(TTrackMaskHolder* trackRecord, uint64_t mask) {
  // Kinds other than the state machine are treated as micro, so callers must have compared the
  // kind first, as both methods above do.
  if (kind_ == kKindFSM)
    SetMSFObservedMask(trackRecord, mask);
  else
    SetMicroObservedMask(trackRecord, mask);
}

bool TItemManager::ChangeMSFObservedTracks(TObservedTracksRecord& record) {
  return ChangeObservedTracks(record, kKindFSM, TTraceSite::ItemManagerChangeMSFObservedTracks);
}

void TItemManager::UndoChangeMSFObservedTracks(TObservedTracksRecord& record) {
  RestoreObservedTracks(record.TrackRecord, record.OldMask, kKindFSM,
                        TTraceSite::ItemManagerUndoChangeMSFObservedTracks);
}

void TItemManager::RedoChangeMSFObservedTracks(TObservedTracksRecord& record) {
  RestoreObservedTracks(record.TrackRecord, record.NewMask, kKindFSM,
                        TTraceSite::ItemManagerRedoChangeMSFObservedTracks);
}

bool TItemManager::ChangeMicroObservedTracks(TObservedTracksRecord& record) {
  return ChangeObservedTracks(record, kKindMicro, TTraceSite::ItemManagerChangeMicroObservedTracks);
}

void TItemManager::UndoChangeMicroObservedTracks(TObservedTracksRecord& record) {
  RestoreObservedTracks(record.TrackRecord, record.OldMask, kKindMicro,
                        TTraceSite::ItemManagerUndoChangeMicroObservedTracks);
}

void TItemManager::RedoChangeMicroObservedTracks(TObservedTracksRecord& record) {
  RestoreObservedTracks(record.TrackRecord, record.NewMask, kKindMicro,
                        TTraceSite::ItemManagerRedoChangeMicroObservedTracks);
}

// The integer track is rebuilt after the bit track has accepted the deletion; a refused one leaves
// the group as it is and needs no rebuild.
bool TItemManager::DeleteInputTransition(TDeleteRecord& record) {
  TSignalList* track = EditTrack(record.TrackNumber);
  if (!track || !track->DeleteInputTransition(record)) return false;
  RebuildAfterEdgeEdit(record.TrackNumber);
  return true;
}

void TItemManager::UndoDeleteInputTransition(TDeleteRecord& record) {
  // ReplayTrack throws before the record is used, so a mismatch alters neither the record nor the
  // tracks. The other edge replays below follow the same pattern.
  ReplayTrack(record.TrackNumber, TTraceSite::SignalListUndoDeleteInputTransition).UndoDeleteInputTransition(record);
  RebuildAfterEdgeEdit(record.TrackNumber);
}

void TItemManager::RedoDeleteInputTransition(TDeleteRecord& record) {
  ReplayTrack(record.TrackNumber, TTraceSite::SignalListRedoDeleteInputTransition).RedoDeleteInputTransition(record);
  RebuildAfterEdgeEdit(record.TrackNumber);
}

bool TItemManager::InsertInputTransition(TInsertRecord& record, uint8_t code, int64_t afterIndex) {
  TSignalList* track = EditTrack(record.TrackNumber);
  if (!track || !track->InsertInputTransition(record, code, afterIndex)) return false;
  RebuildAfterEdgeEdit(record.TrackNumber);
  return true;
}

void TItemManager::UndoInsertInputTransition(TInsertRecord& record) {
  ReplayTrack(record.TrackNumber, TTraceSite::SignalListUndoInsertInputTransition).UndoInsertInputTransition(record);
  RebuildAfterEdgeEdit(record.TrackNumber);
}

void TItemManager::RedoInsertInputTransition(TInsertRecord& record) {
  ReplayTrack(record.TrackNumber, TTraceSite::SignalListRedoInsertInputTransition).RedoInsertInputTransition(record);
  RebuildAfterEdgeEdit(record.TrackNumber);
}

bool TItemManager::MoveInputTransition(TMoveRecord& record, int64_t newTime, int64_t edgeIndex) {
  TSignalList* track = EditTrack(record.TrackNumber);
  if (!track) return false;
  // The rebuild runs whether or not the track reports a move, unlike insert and delete, which
  // return early on a refusal.
  const bool moved = track->MoveInputTransition(record, newTime, edgeIndex);
  RebuildAfterEdgeEdit(record.TrackNumber);
  return moved;
}

void TItemManager::UndoMoveInputTransition(TMoveRecord& record) {
  ReplayTrack(record.TrackNumber, TTraceSite::SignalListUndoMoveInputTransition).UndoMoveInputTransition(record);
  RebuildAfterEdgeEdit(record.TrackNumber);
}

void TItemManager::RedoMoveInputTransition(TMoveRecord& record) {
  ReplayTrack(record.TrackNumber, TTraceSite::SignalListRedoMoveInputTransition).RedoMoveInputTransition(record);
  RebuildAfterEdgeEdit(record.TrackNumber);
}

// ---------------------------------------------------------------------------
// Stored input sequences

std::vector<int32_t> TItemManager::SequenceBits() const {
  // Lists the bit numbers under which sequences are stored, which are also track numbers: 0 for
  // single-track inputs and 1 to 4 or 1 to 8 for DIP switches. Their integer track is left out
  // because it can be rebuilt, and kinds without input sequences give an empty list.
  if (kind_ >= kKindClock && kind_ <= kKindPushButton) return {0};
  std::vector<int32_t> bits;
  for (int32_t b = 1; b <= DipBits(); ++b) bits.push_back(b);
  return bits;
}

TSignalList* TItemManager::BitTrack(int32_t bit) const { return Track(bit); }

// Saves the group's input under a name, one vector per bit. An existing vector of that name and
// bit is emptied and reused, so storing again replaces the sequence. The raw pointer stays good
// after the push because the component's list owns the object it points to.
void TItemManager::StorePackedTransitions(const std::string& name) {
  TDigitComp* component = Component();
  const TObservedSignal* entry = ObservedEntry();
  if (!IsSequenceKind(kind_) || !component || !entry) return;
  for (const int32_t bit : SequenceBits()) {
    TInputVector* vector = FindInputVector(component->InputVectors, name, bit);
    if (vector) {
      vector->Entries.clear();
    } else {
      auto created = std::make_unique<TInputVector>();
      created->Name = name;
      created->BitIndex = bit;
      vector = created.get();
      component->InputVectors.push_back(std::move(created));
    }
    vector->ClockRateIndex = entry->ClockRateIndex;
    // Each bit's vector gets the initial value of the whole component, not its own bit, which is
    // why LoadPackedTransitions can take it from the first vector.
    vector->InitialValue = entry->InitialValue;
    vector->UnitsFlag = 0;
    // A clock is fully described by the fields set above and has no edges to pack.
    if (kind_ == kKindClock) continue;
    const TSignalList* track = BitTrack(bit);
    if (!track || track->ListKind() != TListKind::Wave) continue;
    // Edges are stored as distances, the first one from time 0: edges at 100, 250 and 400 become
    // 100, 150 and 150.
    int64_t previous = 0;
    for (int64_t i = 1; i < track->Count(); ++i) {
      // An entry that repeats the level is no edge. It has to be dropped because the levels are
      // not stored and loading flips the level at each time, so an extra time would invert the
      // rest.
      if (track->EntryCode(i) == track->EntryCode(i - 1)) continue;
      const int64_t time = track->EntryTime(i);
      // A time before the previous one is stored as distance 0; cast to unsigned, the negative
      // difference would become a huge number.
      PackInputDelta(static_cast<uint64_t>(std::max<int64_t>(time - previous, 0)), vector->Entries);
      previous = std::max(time, previous);
    }
  }
}

// Replaces the group's input with the named sequence and returns the time of its last edge, or 0
// if there is none. A name missing for even one bit returns 0 with nothing changed.
int64_t TItemManager::LoadPackedTransitions(const std::string& name) {
  try {
    TDigitComp* component = Component();
    TObservedSignal* entry = ObservedEntry();
    if (!IsSequenceKind(kind_) || !component || !entry) return 0;
    const std::vector<int32_t> bits = SequenceBits();
    std::vector<const TInputVector*> vectors;
    for (const int32_t bit : bits) {
      const TInputVector* vector = FindInputVector(component->InputVectors, name, bit);
      if (!vector) return 0;
      vectors.push_back(vector);
    }
    // Every vector is checked before anything changes.
    std::vector<std::vector<int64_t>> times;
    for (const TInputVector* vector : vectors) {
      CheckInputVector(*vector);
      times.push_back(kind_ == kKindClock ? std::vector<int64_t>() : UnpackInputTimes(*vector));
    }
    // Set before InitTracks runs, which takes the first levels from the entry's initial value.
    entry->InitialValue = vectors[0]->InitialValue;
    entry->ClockRateIndex = vectors[0]->ClockRateIndex;
    if (kind_ == kKindClock) {
      InitTracks(TTrackInit::New);
      return 0;
    }
    // Loading replaces the edges the tracks had.
    for (const int32_t bit : bits) BitTrack(bit)->TruncateAfter(1);
    InitTracks(TTrackInit::New);
    InitTracks(TTrackInit::Refresh);
    int64_t last = 0;
    for (size_t b = 0; b < bits.size(); ++b) {
      TSignalList* track = BitTrack(bits[b]);
      // The starting level comes from the first cluster, so the tracks must have been initialized
      // by now.
      uint8_t level = static_cast<uint8_t>(track->Cluster(0)->Code);
      for (const int64_t time : times[b]) {
        // Each stored time flips the level: from low, the times 100 and 250 give high at 100 and
        // low at 250.
        level = TraceValueCode(NotTraceValue(TraceValueFromCode(level)));
        track->AddInputTransition(level, time);
        last = std::max(last, time);
      }
    }
    // InitTracks built the integer track when the bits had just their first items, so it must be
    // rebuilt with the loaded edges.
    if (DipBits() > 0) UpdateIntegerTrack(0, DipBits());
    return last;
  } catch (...) {
    RethrowTimingTrace(TTraceSite::ItemManagerLoadPackedTransitions);
  }
}

// Removes the vectors of that name for all bits, whatever the component's kind, along with null
// entries in the list.
void TItemManager::DeletePackedTransitions(const std::string& name) {
  TDigitComp* component = Component();
  if (!component) return;
  std::erase_if(component->InputVectors, [&](const std::unique_ptr<TInputVector>& vector) {
    return !vector || SameSequenceName(vector->Name, name);
  });
}

}  // namespace zelk
