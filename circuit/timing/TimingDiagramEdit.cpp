// The diagram model's commands besides navigation: markers, start values,
// the step-until mode, the track list, the input-edge editor and the value
// cursor.

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "circuit/database/CircuitHost.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/values/TraceSites.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

namespace {

// Works only while the dip-switch kinds, bus variants included, hold one unbroken range of values
// from kKindDip4 to kKindDip8Bus. StepActionState uses it to decide which tracks offer the
// data-change step.
bool IsDipKind(uint8_t kind) { return kind >= kKindDip4 && kind <= kKindDip8Bus; }

// Bytes of the first Count characters of a UTF-8 text.
size_t Utf8Prefix(const std::string& text, size_t count) {
  // Each round steps over a lead byte and then its continuation bytes (bit pattern 10xxxxxx), so a
  // cut at the result cannot split a character. For the bytes 61 C3 A9 and count 2 the result is
  // 3. A text shorter than count gives its full size.
  size_t i = 0;
  for (size_t n = 0; i < text.size() && n < count; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// Counts the bytes that are not continuation bytes, so C3 A9 counts as one character. TrackName
// and the value columns need characters here, not bytes.
size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Markers and switches

int64_t TTimingDiagram::MarkerTime(TMarkerKind kind) const {
  switch (kind) {
    case TMarkerKind::PrevStart:
      return simulator_.PrevStartTime;
    case TMarkerKind::Start:
      return simulator_.StartTime;
    case TMarkerKind::End:
      return simulator_.EndTime;
    case TMarkerKind::Home:
      return simulator_.MarkerTime;
    case TMarkerKind::Value:
      return simulator_.ValueCursorTime;
    case TMarkerKind::CursorI:
      return simulator_.CursorITime;
    case TMarkerKind::CursorII:
      return simulator_.CursorIITime;
    // The magnifier edges and None have no simulation time. They share -1 with a time-meter cursor
    // that is not placed, so callers must test for a negative time before using the result.
    default:
      return -1;
  }
}

TMarkerKind TTimingDiagram::HitTestMarker(int32_t x) {
  ForgetEditTarget();
  // The tolerance is three pixels on either side. Converting it to times means the markers can be
  // compared in their own unit, and the tolerated time span follows the current scale.
  const int64_t t1 = DiagramXToTime(x - 3), t2 = DiagramXToTime(x + 3);
  // The order is the priority when markers overlap, because the first one in range wins. A
  // measuring cursor lying on the start marker is therefore the one that gets grabbed.
  for (TMarkerKind kind : {TMarkerKind::CursorII, TMarkerKind::CursorI, TMarkerKind::End, TMarkerKind::Home,
                           TMarkerKind::Value, TMarkerKind::Start, TMarkerKind::PrevStart}) {
    const int64_t t = MarkerTime(kind);
    // Without the test for t >= 0, an unplaced marker at -1 would be hit whenever the tolerance
    // range reaches below zero.
    if (t >= 0 && t >= t1 && t <= t2) return kind;
  }
  // The magnifier edges are pixel positions, so they are compared in pixels. They come last, so a
  // time marker under a magnifier edge is found first.
  if (View.MagnifierShown) {
    if (std::abs(x - View.MagnifierLeft) <= 3) return TMarkerKind::MagLeft;
    if (std::abs(x - GetMagnifierRight()) <= 3) return TMarkerKind::MagRight;
  }
  return TMarkerKind::None;
}

bool TTimingDiagram::ClampMarkerTime(TMarkerKind kind, int64_t& t) const {
  int64_t lower = simulator_.StartTime, upper = kMaxSimulationTime;
  if (kind == TMarkerKind::CursorI) {
    lower = 0;
    if (simulator_.CursorIITime > 0) upper = simulator_.CursorIITime - 1;
  } else if (kind == TMarkerKind::CursorII) {
    lower = simulator_.CursorITime > 0 ? simulator_.CursorITime : 0;
  }
  const int64_t old = t;
  if (t <= lower) t = lower + 1;
  if (t > upper) t = upper;
  return t != old;
}

void TTimingDiagram::SetTimeMeterActive(bool on) {
  // Calling with the state already in force must not fall through, or it would discard cursors
  // that have been placed.
  if ((TimeMeterOn != 0) == on) return;
  TimeMeterOn = on ? 1 : 0;
  // Both cursors are dropped on switching off as well as on, so each measurement starts with two
  // unplaced cursors. IsTimeMeterIncomplete reads the same -1.
  simulator_.CursorITime = -1;
  simulator_.CursorIITime = -1;
}

bool TTimingDiagram::IsTimeMeterIncomplete() const {
  return TimeMeterOn && (simulator_.CursorITime == -1 || simulator_.CursorIITime == -1);
}

void TTimingDiagram::SetValueCursorActive(bool on) {
  if ((ValueCursorEnabled != 0) == on) return;
  // The drawn marks live in this class and the selected item lives in the store, so both have to
  // be cleared. Follow mode is also reset, which means it has to be turned on again after the
  // cursor is enabled.
  ClearValueCursorMarks();
  transitions_.ClearValueCursor();
  ValueCursorEnabled = on ? 1 : 0;
  ValueCursorFollows = 0;
}

void TTimingDiagram::ToggleValueCursorFollow() {
  if (!ValueCursorEnabled) return;
  ValueCursorFollows = ValueCursorFollows ? 0 : 1;
  if (!ValueCursorFollows) return;
  // Turning follow mode on moves the cursor to the start time at once. MoveValueCursorToTime sets
  // time to -1 when nothing is selected or found, and in that case the simulator keeps its
  // previous cursor time.
  int64_t time = -1;
  if (MoveValueCursorToTime(time, simulator_.StartTime) && time >= 0) simulator_.ValueCursorTime = time;
}

void TTimingDiagram::ToggleStartFocus() {
  StartFocus = StartFocus ? 0 : 1;
  if (StartFocus) Pan(TPanKind::StartFocus);
}

// ---------------------------------------------------------------------------
// Start values, clock parameters and traced signals

bool TTimingDiagram::ChangeInitialBinaryValue(int32_t value, int track) {
  const TTrackInfo* info = Track(track);
  if (!info) return false;
  TObservedSignal* entry =
      transitions_.Group(info->EntryIndex) ? transitions_.Group(info->EntryIndex)->ObservedEntry() : nullptr;
  if (!entry || !entry->Component) return false;
  // A grabbed edge is remembered by its index on the track, and an edit can make that index stale.
  // The grab is therefore released before the store is changed.
  EndDrag();
  TInitialValueRecord record;
  // This is the index in the observed list, not the position in the track list. Tracks can be
  // reordered between the edit and its undo without the record losing its component.
  record.ComponentIndex = info->EntryIndex;
  record.Component = entry->Component;
  record.OldValue = entry->InitialValue;
  record.NewValue = value;
  // The store goes first because it can refuse. Only an accepted value reaches the simulator and
  // the edit history, so a refused change leaves no undo step behind.
  if (!transitions_.ChangeInitialBinaryTransition(record)) return false;
  if (SimulatorCalls.SetInitialValue) SimulatorCalls.SetInitialValue(*entry->Component, value);
  edits_.Add(TEditKind::InitValueBinary, std::move(record));
  return true;
}

namespace {
// Common body of the 4-bit and 8-bit array edits: eight selects both the store routine and the
// edit kind. It follows the same order as the binary edit, with the store first, then the
// simulator, then the history.
bool ChangeArray(TTransitions& store, TEditHistory& edits, const TDiagramSimulatorCalls& calls, int32_t entryIndex,
                 int32_t value, bool eight) {
  TItemManager* group = store.Group(entryIndex);
  TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
  if (!entry || !entry->Component) return false;
  TArrayInitialValueRecord record;
  record.ComponentIndex = entry ? entryIndex : -1;
  record.Component = entry->Component;
  record.OldValue = entry->InitialValue;
  record.NewValue = value;
  if (!(eight ? store.ChangeInitialArray8Transition(record) : store.ChangeInitialArray4Transition(record)))
    return false;
  if (calls.SetInitialValue) calls.SetInitialValue(*entry->Component, value);
  edits.Add(eight ? TEditKind::InitValueArray8 : TEditKind::InitValueArray4, std::move(record));
  return true;
}
}  // namespace

bool TTimingDiagram::ChangeInitialArray4Value(int32_t value, int track) {
  const TTrackInfo* info = Track(track);
  if (!info) return false;
  // The grab ends before ChangeArray makes its own checks, so it is gone even when the new value
  // is then refused.
  EndDrag();
  return ChangeArray(transitions_, edits_, SimulatorCalls, info->EntryIndex, value, false);
}

bool TTimingDiagram::ChangeInitialArray8Value(int32_t value, int track) {
  const TTrackInfo* info = Track(track);
  if (!info) return false;
  EndDrag();
  return ChangeArray(transitions_, edits_, SimulatorCalls, info->EntryIndex, value, true);
}

bool TTimingDiagram::ChangeClockParams(int32_t rateIndex, int32_t startLevel, int track) {
  const TTrackInfo* info = Track(track);
  // A bad track number gives a null group and then a null entry, so the single test below covers
  // every missing link in the chain.
  TItemManager* group = info ? transitions_.Group(info->EntryIndex) : nullptr;
  TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
  if (!entry || !entry->Component) return false;
  EndDrag();
  // Rate and start level share one record, so a single undo step restores both of them.
  TClockParamsRecord record;
  record.ComponentIndex = info->EntryIndex;
  record.Component = entry->Component;
  record.OldRateIndex = entry->ClockRateIndex;
  record.NewRateIndex = rateIndex;
  record.OldStartLevel = entry->InitialValue;
  record.NewStartLevel = startLevel;
  if (!transitions_.ChangeClockGeneratorParams(record)) return false;
  // Only the start level is sent through this callback. AfterEditStep does the same when the
  // change is undone or redone.
  if (SimulatorCalls.SetInitialValue) SimulatorCalls.SetInitialValue(*entry->Component, startLevel);
  edits_.Add(TEditKind::ClockGeneratorParams, std::move(record));
  return true;
}

bool TTimingDiagram::ApplyObservedTracks(int track, uint64_t mask, bool micro) {
  TTrackInfo* info = Track(track);
  if (!info) return false;
  EndDrag();
  TObservedTracksRecord record;
  record.ComponentIndex = info->EntryIndex;
  record.OldMask = info->ObservedMask;
  record.NewMask = mask;
  if (!(micro ? transitions_.ChangeMicroObservedTracks(record) : transitions_.ChangeMSFObservedTracks(record)))
    return false;
  // The order matters from here on. UpdateSubTrackRows derives the shown rows from this mask,
  // SaveTrackOrder copies the mask into the stored order, and ScrollCountTrackList then places the
  // rows that remain.
  info->ObservedMask = mask;
  UpdateSubTrackRows(track);
  SaveTrackOrder();
  ScrollCountTrackList();
  edits_.Add(micro ? TEditKind::InitMicroObservedTracks : TEditKind::InitMSFObservedTracks, std::move(record));
  return true;
}

bool TTimingDiagram::ChangeInitMSFObservedTracks(int track, uint64_t mask) {
  return ApplyObservedTracks(track, mask, false);
}
bool TTimingDiagram::ChangeInitMicroObservedTracks(int track, uint64_t mask) {
  return ApplyObservedTracks(track, mask, true);
}

void TTimingDiagram::ApplyInitialValues(TTrackInit mode) {
  // Sends every observed start value to the simulator again and resets the recorded tracks
  // according to mode. No history entry is added, so this cannot be undone. An entry without a
  // component still has its tracks reset.
  for (const TTrackInfo& info : Tracks) {
    TItemManager* group = transitions_.Group(info.EntryIndex);
    TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
    if (!entry) continue;
    if (entry->Component && SimulatorCalls.SetInitialValue)
      SimulatorCalls.SetInitialValue(*entry->Component, entry->InitialValue);
    transitions_.InitTracks(info.EntryIndex, mode);
  }
  EndDrag();
}

// ---------------------------------------------------------------------------
// Step-until

int64_t TTimingDiagram::NextStopFor(const TTrackInfo& track, TStepKind kind) const {
  // Every kind other than Rise and Fall looks for any edge, which is what a data change on a dip
  // switch needs. The search begins at the simulation start time, and callers take a result of
  // zero or less to mean that no edge lies ahead.
  const TStopEdge edge = kind == TStepKind::Rise   ? TStopEdge::Rising
                         : kind == TStepKind::Fall ? TStopEdge::Falling
                                                   : TStopEdge::Any;
  return transitions_.NextInputEdgeTime(track.EntryIndex, edge, simulator_.StartTime);
}

void TTimingDiagram::SetStepMode(TStepKind kind, int track) {
  const TTrackInfo* info = Track(track);
  if (kind == TStepKind::Off || !info) {
    ClearStepMode();
  } else if (info->Kind != kKindMicro && NextStopFor(*info, kind) <= 0) {
    ClearStepMode();
  } else {
    StepModeKind = kind;
    // The reference is kept as a component ID rather than a track number, so it still points to
    // the same component after MoveTrackOrder or a rebuild of the list.
    StepReferenceID = info->ComponentID;
  }
  ScrollCountTrackList();
}

// Turns the stored component ID into the current track number. It returns false with track at -1
// both when no step mode is set and when the component has no track at present.
bool TTimingDiagram::GetStepTrack(int& track) const {
  track = -1;
  if (StepReferenceID == -1) return false;
  for (int i = 0; i < TrackCount(); ++i)
    if (Tracks[static_cast<size_t>(i)].ComponentID == StepReferenceID) {
      track = i;
      return true;
    }
  return false;
}

bool TTimingDiagram::StepButtonClick(int track) {
  const TTrackInfo* info = Track(track);
  int reference = -1;
  // A click counts only on the track that carries the step mode. On other tracks it does nothing
  // and returns false.
  if (!info || !GetStepTrack(reference) || reference != track) return false;
  if (info->Kind == kKindMicro) {
    TItemManager* group = transitions_.Group(info->EntryIndex);
    TDigitComp* component = group ? group->Component() : nullptr;
    // The simulator does the work for a micro computer, and its answer becomes the result. A
    // missing component or callback gives false, and StepLimit is left alone.
    return component && SimulatorCalls.SyncMicroComputerTime && SimulatorCalls.SyncMicroComputerTime(*component);
  }
  const int64_t stop = NextStopFor(*info, StepModeKind);
  if (stop > 0) {
    // The stop is looked up again on each click because the start time moves on between steps.
    // When no edge is left, the limit goes back to 0 and the step mode ends, yet the click still
    // counts as handled.
    simulator_.StepLimit = stop;
  } else {
    simulator_.StepLimit = 0;
    ClearStepMode();
    ScrollCountTrackList();
  }
  return true;
}

void TTimingDiagram::StepActionState(int track, TStepKind kind, bool& visible, bool& enabled) const {
  visible = enabled = false;
  const TTrackInfo* info = Track(track);
  if (!info) return;
  int reference = -1;
  const bool isReference = GetStepTrack(reference) && reference == track;
  // Depends on the order of the kind constants: the single-bit inputs must fill the range from
  // kKindClock to kKindPushButton.
  const bool edgeKind = info->Kind >= kKindClock && info->Kind <= kKindPushButton;
  switch (kind) {
    case TStepKind::Rise:
    case TStepKind::Fall:
    case TStepKind::AnyEdge:
      visible = edgeKind;
      // A choice is greyed out when it is already the active mode of this track or when no
      // matching edge lies ahead. SetStepMode would clear the mode in the second case.
      enabled = visible && !(isReference && StepModeKind == kind) && NextStopFor(*info, kind) > 0;
      break;
    case TStepKind::DataChange:
      visible = IsDipKind(info->Kind);
      enabled = visible && !(isReference && StepModeKind == kind) && NextStopFor(*info, kind) > 0;
      break;
    case TStepKind::Fetch:
      visible = info->Kind == kKindMicro;
      // There is no edge test for a fetch step, in line with SetStepMode, which exempts the micro
      // computer from it.
      enabled = visible && !(isReference && StepModeKind == kind);
      break;
    default:  // cancel
      visible = true;
      enabled = isReference;
      break;
  }
}

void TTimingDiagram::SelectFetchStep(int64_t componentID) {
  for (int i = 0; i < TrackCount(); ++i) {
    // An ID without a track falls through the loop and leaves the current mode as it was.
    // Selecting the mode that is already active changes nothing, but the list is still laid out
    // again.
    if (Tracks[static_cast<size_t>(i)].ComponentID != componentID) continue;
    if (!(StepModeKind == TStepKind::Fetch && StepReferenceID == componentID)) {
      StepModeKind = TStepKind::Fetch;
      StepReferenceID = componentID;
    }
    ScrollCountTrackList();
    return;
  }
}

void TTimingDiagram::ClearStepMode() {
  StepModeKind = TStepKind::Off;
  StepReferenceID = -1;
}

void TTimingDiagram::CancelStepMode() {
  if (StepReferenceID == -1) return;
  ClearStepMode();
  ScrollCountTrackList();
}

// ---------------------------------------------------------------------------
// Tracks

std::string TTimingDiagram::TrackCaptionPrefix(uint8_t kind) {
  switch (kind) {
    case kKindClock:
      return "Clock: ";
    case kKindSwitch:
      return "(Switch) Input: ";
    case kKindPushButton:
      return "(Push-Button) Input: ";
    case kKindDip4:
      return "Input 4 Dip-Sw: ";
    case kKindDip4Bus:
      return "Input 4 Dip-Sw, bus: ";
    case kKindDip8:
      return "Input 8 Dip-Sw: ";
    case kKindDip8Bus:
      return "Input 8 Dip-Sw, bus: ";
    case kKindBitDisplay:
      return "Output: ";
    case kKindLed4:
      return "Output 4 LED Array: ";
    case kKindLed4Bus:
      return "Output 4 LED Array, bus: ";
    case kKindLed8:
      return "Output 8 LED Array: ";
    case kKindLed8Bus:
      return "Output 8 LED Array, bus: ";
    case kKindHex1:
    case kKindLegacyHex:
      return "Hex Display: ";
    case kKindHex1Bus:
      return "Hex Display, bus: ";
    case kKindHex2:
      return "Dual Hex Display: ";
    case kKindHex2Bus:
      return "Dual Hex Display, bus: ";
    case kKindFSM:
      return "State of FSM: ";
    case kKindMicro:
      return "Current instruction of: ";
    case kKindTimer:
      return "Timer";
    default:
      return "?\?\?\?";
  }
}

// Removes the first '!' and reports where the overline starts, as a character position counted
// from 1; 0 means no overline. "AB!CD" becomes "ABCD" with overline 3, and a leading '!' gives 1.
// Further '!' characters stay in the name.
std::string TTimingDiagram::TrackName(const std::string& name, int32_t& overline) {
  overline = 0;
  std::string plain;
  const size_t mark = name.find('!');
  if (mark != std::string::npos) {
    // The overline starts at the character that followed the marker.
    overline = static_cast<int32_t>(Utf8Length(name.substr(0, mark))) + 1;
    plain = name.substr(0, mark) + name.substr(mark + 1);
  } else {
    plain = name;
  }
  if (Utf8Length(plain) > 10) {
    // A long name keeps ten whole characters plus three dots. An overline that would start after
    // the tenth character has nothing left to cover and is dropped.
    plain = plain.substr(0, Utf8Prefix(plain, 10)) + "...";
    if (overline > 10) overline = 0;
  }
  return plain;
}

// Maps a display row to a store track. For a state machine, rows 0 and 1 both show track 0, and
// row k shows track k - 1 after that. For a micro computer the instruction track 1 is the main row
// and the clock track 0 comes under it, while later rows keep their number.
int TTimingDiagram::RowTrackIndex(uint8_t kind, int k) {
  if (kind == kKindFSM) return k == 0 ? 0 : k - 1;
  if (kind == kKindMicro) return k == 0 ? 1 : k == 1 ? 0 : k;
  return k;
}

void TTimingDiagram::GrowTrack(int track) {
  TTrackInfo* info = Track(track);
  // Zoom runs through 1, 2, 4, 8 and 16. BuildTrackList resets any other stored value to 1, so
  // changing a limit or the factor here means changing the check there.
  if (!info || info->Zoom >= 16) return;
  info->Zoom *= 2;
  SaveTrackOrder();
  ScrollCountTrackList();
}

void TTimingDiagram::ShrinkTrack(int track) {
  TTrackInfo* info = Track(track);
  if (!info || info->Zoom <= 1) return;
  info->Zoom /= 2;
  SaveTrackOrder();
  ScrollCountTrackList();
}

void TTimingDiagram::ToggleTrackGrid(int track) {
  TTrackInfo* info = Track(track);
  if (!info) return;
  info->GridShown = !info->GridShown;
  SaveTrackOrder();
}

void TTimingDiagram::SetTrackExpanded(int track, bool expanded) {
  TTrackInfo* info = Track(track);
  if (!info || info->Expanded == expanded) return;
  // The record written by SaveTrackOrder holds zoom, grid and mask but not this flag, so only the
  // layout is redone here.
  info->Expanded = expanded;
  ScrollCountTrackList();
}

std::vector<std::string> TTimingDiagram::SubTrackLabels(uint8_t kind) {
  std::vector<std::string> labels;
  // Appends to the shared list, so two calls in a row build the dual hex labels: indexes 0 to 3
  // are the low digit and 4 to 7 the high digit.
  auto numbered = [&](const char* prefix, int count) {
    for (int i = 0; i < count; ++i) labels.push_back(prefix + std::to_string(i));
  };
  switch (kind) {
    case kKindDip4:
    case kKindDip4Bus:
      numbered("Sw ", 4);
      break;
    case kKindDip8:
    case kKindDip8Bus:
      numbered("Sw ", 8);
      break;
    case kKindLed4:
    case kKindLed4Bus:
      numbered("Led ", 4);
      break;
    case kKindLed8:
    case kKindLed8Bus:
      numbered("Led ", 8);
      break;
    case kKindHex1:
    case kKindHex1Bus:
    case kKindLegacyHex:
      numbered("Hex ", 4);
      break;
    case kKindHex2:
    case kKindHex2Bus:
      numbered("Low ", 4);
      numbered("High ", 4);
      break;
    // Single-bit kinds have no sub-tracks and get an empty list. State machines and micro
    // computers end here too, because their names come from the recorded tracks in SubTrackNames.
    default:
      break;
  }
  return labels;
}

namespace {

// Mask bits of a micro computer's 22 signals in label order after the clock.
constexpr int kMicroSignalBits[22] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27};

}  // namespace

int TTimingDiagram::MachineInputsOf(int track) const {
  const TTrackInfo* info = Track(track);
  if (!info || info->Kind != kKindFSM) return 0;
  const TItemManager* group = transitions_.Group(info->EntryIndex);
  // State, CK and !Reset, then inputs, then outputs.
  const TSignalList* list = group && group->TrackCount() > 0 ? group->Track(0) : nullptr;
  const gant::TStateMachineInterpreter* machine = list ? list->GetStateMachine() : nullptr;
  // The limit of 8 keeps the input bits of the mask apart from the output bits. SubTrackTraced
  // puts inputs at bit 4 and up, so the eighth is bit 11, while outputs begin at bit 16.
  return machine ? std::clamp(machine->InputCount, 0, 8) : 0;
}

std::vector<std::string> TTimingDiagram::SubTrackNames(int track) const {
  const TTrackInfo* info = Track(track);
  if (!info) return {};
  if (info->Kind != kKindFSM && info->Kind != kKindMicro) return SubTrackLabels(info->Kind);
  const TItemManager* group = transitions_.Group(info->EntryIndex);
  const TSignalList* first = group && group->TrackCount() > 0 ? group->Track(0) : nullptr;
  std::vector<std::string> names;
  if (!first) return names;
  if (info->Kind == kKindFSM) {
    // Only with its interpreter.
    if (!first->GetStateMachine()) return names;
    for (int k = 0; k < group->TrackCount(); ++k) names.push_back(group->Track(k)->Name());
  } else {
    // Only with its board: the clock, then the signals (the instruction code is the main row).
    if (!first->GetMicroComputer()) return names;
    // Leaving out track 1 shifts the later labels: label 0 names track 0, but label 1 names track
    // 2. RowTrackIndex follows the same scheme, since label k is shown in row k + 1.
    for (int k = 0; k < group->TrackCount(); ++k)
      if (k != 1) names.push_back(group->Track(k)->Name());
  }
  return names;
}

std::string TTimingDiagram::SubTrackDescription(uint8_t kind, int label, int machineInputs) {
  switch (kind) {
    case kKindDip4:
    case kKindDip4Bus:
    case kKindDip8:
    case kKindDip8Bus:
      return "(Switch) Input: ";
    case kKindFSM:
      if (label == 0) return "";
      // Labels 1 and 2 are the clock and reset, followed by the machine's inputs. With three
      // inputs, labels 1 to 5 are inputs and label 6 is the first output.
      return label <= 2 + machineInputs ? "(Switch) Input: " : "Output: ";
    case kKindMicro: {
      if (label == 0) return "Internal ";
      if (label == 2 || label == 4 || (label >= 7 && label <= 14)) return "(Switch) Input: ";
      return "Output: ";
    }
    default:
      return "Output: ";
  }
}

// Tells whether the mask shows a sub-track, translating the label into a mask bit first. The main
// signal at label 0 is shown regardless of the mask, and kinds other than state machine and micro
// computer ignore the mask altogether.
bool TTimingDiagram::SubTrackTraced(uint8_t kind, uint64_t mask, int label, int machineInputs) {
  if (label < 0) return false;
  if (kind == kKindFSM) {
    if (label == 0) return true;
    // Bits 0 and 1 are clock and reset, inputs start at bit 4 and outputs at bit 16. With three
    // inputs, label 3 is bit 4, label 5 is bit 6 and label 6 is bit 16.
    int bit = 0;
    if (label <= 2)
      bit = label - 1;
    else if (label - 3 < machineInputs)
      bit = 4 + (label - 3);
    else
      bit = 16 + (label - 3 - machineInputs);
    // A shift by 64 or more is undefined for a 64-bit mask, so a machine with very many outputs
    // must be stopped before the shift. Such outputs count as not traced.
    return bit < 63 && ((mask >> bit) & 1) != 0;
  }
  if (kind == kKindMicro) {
    if (label == 0) return true;
    // The bit table has 22 entries and is read at label - 1, so 22 is the last label that can be
    // looked up.
    if (label > 22) return false;
    // The table is needed because the mask has gaps: label 6 is bit 5, but label 7 is bit 10 and
    // label 15 is bit 20.
    return ((mask >> kMicroSignalBits[label - 1]) & 1) != 0;
  }
  return true;
}

void TTimingDiagram::UpdateSubTrackRows(int track) {
  TTrackInfo* info = Track(track);
  if (!info) return;
  // For state machines and micro computers the names are read from the recorded tracks, so the
  // store must have created those before this runs.
  const size_t labels = SubTrackNames(track).size();
  const int inputs = MachineInputsOf(track);
  // One flag is kept for every label, including the untraced ones. Their index then stays equal to
  // the label number, which FindInputRow relies on when it skips hidden rows.
  info->SubTrackShown.assign(labels, 1);
  for (size_t k = 0; k < labels; ++k)
    info->SubTrackShown[k] = SubTrackTraced(info->Kind, info->ObservedMask, static_cast<int>(k), inputs) ? 1 : 0;
}

int TTimingDiagram::TrackOfComponent(int32_t entryIndex) const {
  for (int i = 0; i < TrackCount(); ++i)
    if (Tracks[static_cast<size_t>(i)].EntryIndex == entryIndex) return i;
  return -1;
}

// Rebuilds the track list in two passes: first the components named in the stored order, in that
// order, and then the remaining ones grouped by kind. The new list is written back to the stored
// order, the store creates its tracks from it, and the rows are laid out last.
void TTimingDiagram::BuildTrackList() {
  FreeTrackControls();
  TObservedList& list = simulator_.ObservedList;
  // Both passes use this flag to tell which entries already have a track, so marks from an earlier
  // build have to go first.
  for (auto& entry : list)
    if (entry) entry->Placed = false;
  auto create = [&](int32_t index, uint32_t display, uint64_t mask, size_t at) {
    TObservedSignal& entry = *list[static_cast<size_t>(index)];
    TTrackInfo info;
    info.EntryIndex = index;
    info.ComponentID = entry.Component ? entry.Component->ID : 0;
    info.Kind = entry.Component ? entry.Component->Kind : 0;
    info.ObservedMask = mask;
    // The low 16 bits of display hold the zoom and bit 16 says that the grid is hidden. For
    // example, 0x10004 means zoom 4 without a grid. SaveTrackOrder packs the same layout.
    info.Zoom = static_cast<int32_t>(display & 0xFFFF);
    if (info.Zoom != 1 && info.Zoom != 2 && info.Zoom != 4 && info.Zoom != 8 && info.Zoom != 16) info.Zoom = 1;
    info.GridShown = (display & 0x10000) == 0;
    info.InputFont = entry.IsInput;
    const std::string name = entry.Component ? entry.Component->Name : std::string();
    info.Name = TrackName(name, info.OverlinePosition);
    // Tested after TrackName because a name that consists of '!' alone becomes empty only there.
    // Such a component gets a caption made from its ID number, as one with no name does.
    if (info.Name.empty() && entry.Component) {
      info.Name = "Id" + std::to_string(TBasicObject::GetIDNumber(entry.Component->ID));
      info.Unnamed = true;
    }
    info.Caption = TrackCaptionPrefix(info.Kind) + info.Name;
    entry.Placed = true;
    Tracks.insert(Tracks.begin() + static_cast<std::ptrdiff_t>(std::min(at, Tracks.size())), std::move(info));
  };
  for (const TTrackOrderRecord& record : TrackOrder.Records()) {
    for (size_t i = 0; i < list.size(); ++i) {
      TObservedSignal* entry = list[i].get();
      // A record repeated in the stored order places its component once.
      if (!entry || !entry->Component || entry->Placed) continue;
      // A record whose component is no longer observed finds no match and creates nothing. The
      // SaveTrackOrder call further down then drops it from the stored order.
      if (static_cast<uint64_t>(entry->Component->ID) != record.ObjectID) continue;
      create(static_cast<int32_t>(i), record.ZoomAndFlags, (uint64_t{record.MaskHigh} << 32) | record.MaskLow,
             Tracks.size());
      break;
    }
  }
  static constexpr uint8_t kKindOrder[] = {
      kKindMicro,      kKindClock,   kKindTimer,   kKindFSM,     kKindSwitch,  kKindPushButton, kKindLegacyHex,
      kKindBitDisplay, kKindDip4,    kKindDip4Bus, kKindDip8,    kKindDip8Bus, kKindLed4,       kKindLed4Bus,
      kKindLed8,       kKindLed8Bus, kKindHex1,    kKindHex1Bus, kKindHex2,    kKindHex2Bus};
  // A component gets a track in this pass only if its kind is in the list, so a new kind has to be
  // added to kKindOrder to appear without a stored record.
  for (uint8_t kind : kKindOrder) {
    for (size_t i = 0; i < list.size(); ++i) {
      TObservedSignal* entry = list[i].get();
      if (!entry || !entry->Component || entry->Placed || entry->Component->Kind != kind) continue;
      size_t at = Tracks.size();
      // Searches backwards for the last track of the same kind, so a newly observed component
      // joins its group even when the stored order has moved that group. If there is none, the
      // track goes to the end.
      for (size_t k = Tracks.size(); k-- > 0;)
        if (Tracks[k].Kind == kind) {
          at = k + 1;
          break;
        }
      // Defaults for a new track: zoom 1, grid shown and all mask bits set, so every sub-track is
      // visible.
      create(static_cast<int32_t>(i), 1, ~uint64_t{0}, at);
    }
  }
  SaveTrackOrder();
  std::vector<TTrackMaskRecord> masks;
  for (const TTrackInfo& info : Tracks) masks.push_back({info.EntryIndex, info.ObservedMask});
  // This has to come before the UpdateSubTrackRows calls, which read the names and the state
  // machine from the tracks created here.
  transitions_.CreateTracks(&list, masks);
  for (int i = 0; i < TrackCount(); ++i) UpdateSubTrackRows(i);
  ScrollCountTrackList();
}

void TTimingDiagram::ScrollCountTrackList() {
  // The first visible row lands at y = 29; a track whose first rows are
  // scrolled away keeps its place above it so its other rows stay in line.
  const int32_t first = std::max(0, VerticalScrollPosition);
  int32_t row = 0;
  int32_t y = 29;
  for (TTrackInfo& info : Tracks) {
    const int32_t count = info.RowCount();
    // True as soon as one row of the track lies at or below the scroll position. The lower edge of
    // the window is not considered, so tracks further down count as visible too.
    info.Visible = row + count > first;
    if (row >= first) {
      info.RowPosition = y;
      y += count * info.RowPitch();
    } else if (info.Visible) {
      // With first at 5, a track starting at row 3 with four rows of pitch 20 gets position 29 - 2
      // * 20 = -11. Its third row then lands at 29, and the next track starts at -11 + 80 = 69.
      info.RowPosition = 29 - (first - row) * info.RowPitch();
      y = info.RowPosition + count * info.RowPitch();
    } else {
      // A position far above the window keeps hidden tracks from matching in TrackAt and
      // FindInputRow, neither of which checks Visible.
      info.RowPosition = -1000000;
    }
    row += count;
  }
  // The scroll position counts rows, not pixels. Stopping at row - 1 lets the last row reach the
  // top and still leaves one row in view.
  VerticalScrollMax = row > 0 ? row - 1 : 0;
  if (view_) view_->TracksChanged();
}

int TTimingDiagram::TrackAt(int32_t y) const {
  for (int i = 0; i < TrackCount(); ++i) {
    const TTrackInfo& info = Tracks[static_cast<size_t>(i)];
    // A track's band begins 12 pixels above its row position, so the first one starts at y = 17
    // when nothing is scrolled. Both ends are included, and on a shared border the upper track
    // wins.
    const int32_t top = info.RowPosition - 12;
    if (y >= top && y <= top + info.RowCount() * info.RowPitch()) return i;
  }
  return -1;
}

// Rebuilds the order in memory from the current tracks, in the format BuildTrackList reads.
// Nothing is handed to the simulator until StoreTrackOrder is called.
void TTimingDiagram::SaveTrackOrder() {
  TrackOrder.Clear();
  for (const TTrackInfo& info : Tracks) {
    uint32_t display = static_cast<uint32_t>(info.Zoom) & 0xFFFF;
    if (!info.GridShown) display |= 0x10000;
    TrackOrder.Add({static_cast<uint64_t>(info.ComponentID), static_cast<uint32_t>(info.ObservedMask),
                    static_cast<uint32_t>(info.ObservedMask >> 32), display});
  }
}

void TTimingDiagram::LoadTrackOrder() {
  // Cleared first so that, without a callback, the order is empty and BuildTrackList falls back to
  // grouping by kind. The loaded order has no effect on the tracks until that rebuild.
  TrackOrder.Clear();
  if (SimulatorCalls.GetVerticalList) SimulatorCalls.GetVerticalList(TrackOrder);
}

void TTimingDiagram::StoreTrackOrder() {
  if (SimulatorCalls.StoreVerticalList) SimulatorCalls.StoreVerticalList(TrackOrder);
}

void TTimingDiagram::MoveTrackOrder(int from, int to) {
  if (from < 0 || to < 0 || from >= TrackCount() || to >= TrackCount() || from == to) return;
  TTrackInfo moved = std::move(Tracks[static_cast<size_t>(from)]);
  Tracks.erase(Tracks.begin() + from);
  // The target index applies after the removal, so it is the final position of the moved track:
  // moving 0 to 2 in A B C D gives B C A D. The stored order makes the same move, which keeps both
  // lists parallel.
  Tracks.insert(Tracks.begin() + to, std::move(moved));
  TrackOrder.Move(from, to);
  ScrollCountTrackList();
}

void TTimingDiagram::StoreTrackRow(const TTrackRow& row) {
  if (row.Row < 0) return;
  const size_t at = static_cast<size_t>(row.Row);
  // Rows may arrive in any order. Gaps are filled with default rows until their own data comes in,
  // and TrimTrackRows later cuts off rows left over from a longer list.
  if (at >= TrackRows.size()) TrackRows.resize(at + 1);
  TrackRows[at] = row;
}

void TTimingDiagram::TrimTrackRows(size_t n) {
  if (TrackRows.size() > n) TrackRows.resize(n);
}

// ---------------------------------------------------------------------------
// Input-edge editing

bool TTimingDiagram::FindInputRow(int32_t y, uint8_t& kind, int32_t& rowY, int32_t& rowK, int& track) {
  // Zero stands for no editable row under the pointer. EditPreviewAt refuses to draw in that
  // state, so a miss must not leave the previous height behind.
  EditRowHeight = 0;
  for (int i = 0; i < TrackCount(); ++i) {
    const TTrackInfo& info = Tracks[static_cast<size_t>(i)];
    const int32_t h = info.TrackHeight();
    int32_t ry = info.RowPosition;
    const int last = info.Expanded ? static_cast<int>(info.SubTrackShown.size()) : 0;
    for (int k = 0; k <= last; ++k) {
      // Row 0 is the main row, so sub-track k uses flag k - 1. An untraced sub-track takes no
      // space on screen, which is why ry is not advanced for it.
      if (k > 0 && !info.SubTrackShown[static_cast<size_t>(k - 1)]) continue;
      // Accepts y strictly within h / 2 + 1 pixels of the row's middle: for ry 29 and h 20 the
      // middle is 28, so y from 18 to 38 hits. Only kinds from kKindClock to kKindDip8Bus qualify,
      // because outputs have no edges to edit.
      if (std::abs((ry - y) + (h / 2 + 1) - 12) < h / 2 + 1 && info.Kind >= kKindClock && info.Kind <= kKindDip8Bus) {
        kind = info.Kind;
        rowY = ry;
        rowK = k;
        track = i;
        EditRowHeight = h;
        return true;
      }
      ry += info.RowPitch();
    }
  }
  return false;
}

// Decides what a click at t means without changing anything, which lets ChangeInputTransition and
// EditPreviewAt share the decision. The answer is to insert one edge or a pulse, to pick an
// existing edge for dragging, or to refuse.
TClickOutcome TTimingDiagram::ClickRule(int64_t t, const TEditEdge& edge) const {
  const TTransitionCluster *c = edge.Entry, *b = edge.Before, *n = edge.After, *nn = edge.SecondAfter;
  const int64_t rise = edge.Delays.Rise, fall = edge.Delays.Fall;
  int64_t newTime = t, closingTime = -1;
  auto answer = [&](TClickRule rule) { return TClickOutcome{rule, {newTime, closingTime}}; };
  if (!c) return answer(TClickRule::Nothing);
  // Four pixels as a duration set a floor for every spacing below, so edges can still be told
  // apart at the current scale. Zoomed out, the required spacing grows beyond what the signal
  // delays alone demand.
  const int64_t h = PixelsToDuration(View.Scale, 4);
  auto atLeast = [h](int64_t v) { return std::max(v, h); };
  const bool low = c->Code == tvLow;
  const int64_t dB = low ? rise : fall, dA = low ? fall : rise;
  // k is the minimum distance between two edges. l covers the delay of the edge that leads into
  // c's level and u the delay of the edge that leaves it, each raised to the four-pixel floor.
  const int64_t k = atLeast(rise + fall), l = atLeast(dA), u = atLeast(dB);
  auto pulse = [&](int64_t s) {
    newTime = s;
    // An edge placed before an existing one needs a partner, or two edges in a row would lead to
    // the same level. The partner goes halfway to the next edge: a pulse at 100 with the next edge
    // at 300 closes at 200.
    closingTime = (s + n->Time) / 2;
    return answer(TClickRule::Insert);
  };
  // The next edge can be picked only if the one after it is at least k away; otherwise the click
  // is refused.
  auto pickN = [&]() { return answer(nn && nn->Time - n->Time < k ? TClickRule::Refused : TClickRule::PickNext); };
  // No edge before c means the click is in the initial level. With k 10, l and u 5 and the next
  // edge at 100, a click at 2 inserts at 5, one at 50 inserts at 50, one at 90 inserts at 80, and
  // one at 97 picks the next edge.
  if (!b) {
    if (!n) {
      newTime = std::max(t, u);
      return answer(TClickRule::Insert);
    }
    if (n->Time >= 2 * k + l) {
      if (t < u) return pulse(u);
      if (t <= n->Time - 2 * k) return pulse(t);
      if (t < n->Time - u) return pulse(n->Time - 2 * k);
      return pickN();
    }
    return t < n->Time - u ? answer(TClickRule::Refused) : pickN();
  }
  // After the last edge a single new edge is enough. With c at 100, k 10 and l 5, a click at 120
  // inserts there, one at 107 moves out to 110, and one at 103 picks c itself, provided c is at
  // least k after its predecessor.
  if (!n) {
    if (c->Time + k < t) return answer(TClickRule::Insert);
    if (c->Time + l < t) {
      newTime = c->Time + k;
      return answer(TClickRule::Insert);
    }
    return answer(c->Time - b->Time < k ? TClickRule::Refused : TClickRule::PickEdge);
  }
  // A pulse needs its two edges plus k of clearance around them, so it is offered only when the
  // gap is at least 3k wide.
  if (n->Time - c->Time >= 3 * k) {
    if (c->Time + k <= t) {
      if (t <= n->Time - 2 * k) return pulse(t);
      if (t < n->Time - u) return pulse(n->Time - 2 * k);
      return pickN();
    }
    if (c->Time + l < t) return pulse(c->Time + k);
    if (c->Time - b->Time < k) return answer(TClickRule::Refused);
    // An edge that lies before the start of the first pane is not picked up.
    if (c->Time < Panes[0].StartTime) return answer(TClickRule::Nothing);
    return answer(TClickRule::PickEdge);
  }
  if (n->Time - c->Time < k) return answer(TClickRule::Refused);
  // The gap is too narrow for a pulse here, so only its ends can be picked. With c at 100, the
  // next edge at 120 and k 10, clicks before 105 take c, clicks after 115 take the next edge, and
  // those between are refused.
  if (t < c->Time + k / 2) return answer(c->Time - b->Time < k ? TClickRule::Refused : TClickRule::PickEdge);
  if (t > n->Time - k / 2) return pickN();
  return answer(TClickRule::Refused);
}

// Finds where a dragged edge may land between its neighbours. With neighbours at 100 and 200 and k
// 10, a drop at 105 becomes 110, 150 stays, 195 becomes 190, and 215 lies more than k past the
// neighbour and counts as away.
TDropOutcome TTimingDiagram::DropRule(int64_t t, const TEdgeNeighbours& around) const {
  const TTransitionCluster *p = around.Previous, *n = around.Next;
  const int64_t rise = around.Delays.Rise, fall = around.Delays.Fall;
  int64_t newTime = t;
  auto answer = [&](TDropRule rule) { return TDropOutcome{rule, newTime}; };
  if (!p) return answer(TDropRule::Away);
  const int64_t h = PixelsToDuration(View.Scale, 4);
  const int64_t k = std::max(rise + fall, h);
  const int64_t m = std::max(p->Code == tvLow ? rise : fall, h);
  const int64_t limit = n ? n->Time : kMaxSimulationTime;
  // Tested before any snapping: with less than 2k between the neighbours, no position keeps k on
  // both sides, and moving away from one neighbour would run into the other.
  if (n && n->Time - p->Time < 2 * k) return answer(TDropRule::NoRoom);
  if (t - p->Time < -k || limit - t < -k) return answer(TDropRule::Away);
  if (t - p->Time < k) {
    newTime = p->Time + k;
    return answer(TDropRule::AfterPrevious);
  }
  if (limit - t >= k) {
    // A previous entry with a negative time lies before time zero, so the distance to it does not
    // protect the start of the diagram. The edge is held at least its own delay after zero
    // instead.
    if (p->Time < 0 && t < m) newTime = m;
    return answer(TDropRule::Move);
  }
  newTime = limit - k;
  return answer(TDropRule::BeforeNext);
}

// Works in two calls. The first click either inserts an edge or picks one and sets dragging; the
// next call with dragging set drops it. The result is true only when the store was changed, so
// picking an edge returns false.
bool TTimingDiagram::ChangeInputTransition(uint8_t& changed, uint8_t& dragging, int64_t t) {
  changed = 0;
  bool result = false;
  try {
    if (dragging) {
      // The drop counts only on the track where the edge was picked. Elsewhere the edge stays in
      // place, but the grab still ends and changed is set.
      if (DragComponent == EditComponent && DragTrack == EditTrack) {
        const TEdgeNeighbours around = transitions_.GetEdgeNeighbours(DragComponent, DragTrack, DragEdge);
        if (around.Found) {
          const TDropOutcome drop = DropRule(t, around);
          if (DropMoves(drop.Rule)) result = MoveInputTransition(DragComponent, DragTrack, drop.NewTime, DragEdge);
        }
      }
      EndDrag();
      dragging = 0;
      changed = 1;
      return result;
    }
    // Clears what is left of an earlier grab before the new click may set the drag fields again.
    EndDrag();
    const TEditEdge edge = transitions_.FindEditEdge(EditComponent, EditTrack, t);
    if (!edge.Found) return false;
    const TClickOutcome click = ClickRule(t, edge);
    switch (click.Rule) {
      case TClickRule::Insert:
        result = InsertInputTransition(*edge.Entry, edge.Index, click.Times);
        break;
      case TClickRule::PickEdge:
      case TClickRule::PickNext:
        dragging = 1;
        DragComponent = EditComponent;
        DragTrack = EditTrack;
        DragEdge = click.Rule == TClickRule::PickNext ? edge.Index + 1 : edge.Index;
        break;
      default:
        break;
    }
  } catch (const std::exception& error) {
    Report(TTraceSite::TimingDiagramChangeInputTransition, error);
    result = false;
  }
  return result;
}

bool TTimingDiagram::InsertInputTransition(const TTransitionCluster& current, int64_t currentIndex,
                                           TInsertTimes times) {
  TInsertRecord record;
  // The new edge leads to the opposite of the level in force at that point, which keeps high and
  // low alternating. A closing time of -1 in times means a single edge without a partner.
  const TEdgeInsertion insertion{TraceValueCode(NotTraceValue(TraceValueFromCode(current.Code))), currentIndex, times};
  const bool done = transitions_.InsertInputTransition(EditComponent, EditTrack, insertion, record);
  if (done) edits_.Add(TEditKind::InsertInput, std::move(record));
  SyncScrollBar();
  return done;
}

bool TTimingDiagram::MoveInputTransition(int32_t component, int32_t track, int64_t newTime, int64_t edgeIndex) {
  TMoveRecord record;
  const bool done = transitions_.MoveInputTransition(component, track, record, newTime, edgeIndex);
  if (done) edits_.Add(TEditKind::MoveInput, std::move(record));
  SyncScrollBar();
  return done;
}

bool TTimingDiagram::DeleteInputTransition(int64_t edgeIndex, int64_t closingIndex) {
  TDeleteRecord record;
  const bool done = transitions_.DeleteInputTransition(EditComponent, EditTrack, edgeIndex, closingIndex, record);
  if (done) {
    // Deleting shifts the indexes of later edges, so a grab cannot survive it. A refused deletion
    // leaves the grab untouched.
    EndDrag();
    edits_.Add(TEditKind::DeleteInput, std::move(record));
  }
  SyncScrollBar();
  return done;
}

// Also fills near for the caller, which needs the edge and its successor for the deletion or the
// preview. An edge at or before the simulation start time does not qualify.
TEdgeClass TTimingDiagram::ClassifyEdgeAt(int64_t t, TEdgeNear& near) {
  near = transitions_.FindEdgeNear(EditComponent, EditTrack, t);
  if (!near.Found) return TEdgeClass::None;
  if (simulator_.StartTime >= near.Entry->Time) return TEdgeClass::None;
  const int64_t limit = near.Next ? near.Next->Time : kMaxSimulationTime;
  // The following edge must be more than eight pixels away in time. If four pixels are 100 time
  // units, a gap of 200 is still too close and 201 is enough. The last edge is measured against
  // the end of simulation time.
  return 2 * PixelsToDuration(View.Scale, 4) < limit - near.Entry->Time ? TEdgeClass::Deletable : TEdgeClass::TooClose;
}

TEdgeClass TTimingDiagram::EdgeClassAt(int64_t t) {
  TEdgeNear near;
  return ClassifyEdgeAt(t, near);
}

bool TTimingDiagram::DeleteEdgeAt(int64_t t) {
  TEdgeNear near;
  if (ClassifyEdgeAt(t, near) != TEdgeClass::Deletable) return false;
  // The edge goes with the one after it, so the levels keep alternating;
  // the last edge goes alone.
  return DeleteInputTransition(near.Index, near.Next ? near.Index + 1 : -1);
}

// Builds the lines that show what a click, drop or deletion at t would do, using the same rules as
// the edit itself, so the picture and the result agree. The store is only read.
bool TTimingDiagram::EditPreviewAt(TEditPreviewKind kind, int64_t t, int32_t width, TEditPreview& preview) {
  preview = TEditPreview{};
  if (EditComponent < 0 || EditRowHeight <= 0) return false;
  // Matches the hit area of FindInputRow: row position 29 with height 20 covers y from 18 to 37. A
  // level that is neither high nor low is drawn in the middle.
  const int32_t top = EditRowY - 11, bottom = top + EditRowHeight - 1;
  preview.RowTop = top;
  preview.RowBottom = bottom;
  preview.RowMid = (top + bottom) / 2;
  const int64_t scale = View.Scale, right = int64_t{width} + 1;
  auto x = [&](int64_t time) { return ViewTimeToPixel(scale, time); };
  auto px = [&](int64_t d) { return DurationToPixelsOf(scale, d); };
  auto y = [&](uint32_t code) -> int64_t { return code == tvHigh ? top : code == tvLow ? bottom : preview.RowMid; };
  auto level = [&](uint32_t code, int64_t x1, int64_t x2) { preview.Levels.push_back({x1, y(code), x2, y(code)}); };
  auto edge = [&](uint32_t from, uint32_t to, int64_t x1, int64_t x2) {
    preview.Edges.push_back({x1, y(from), x2, y(to)});
  };
  // The delay of an edge leaving Code's level.
  auto leaving = [](uint32_t code, const TTrackDelays& delays) { return code == tvLow ? delays.Rise : delays.Fall; };
  auto refuse = [&](int64_t time) {
    preview.Refused = true;
    preview.RefusedX = x(time);
  };
  // An edge E between Before and After, drawn with the levels on both sides.
  auto picked = [&](const TTransitionCluster& before, int64_t at, uint32_t code, const TTransitionCluster* after,
                    const TTrackDelays& delays) {
    // An edge is drawn as a slope reaching the width of its delay to each side of its time, so the
    // levels next to it have to end and begin at that distance.
    const int64_t d = px(leaving(before.Code, delays));
    level(before.Code, x(before.Time), x(at) - d);
    edge(before.Code, code, x(at) - d, x(at) + d);
    level(code, x(at) + d, after ? x(after->Time) : right);
    preview.Guides.push_back(x(at));
  };
  if (kind == TEditPreviewKind::Click) {
    const TEditEdge found = transitions_.FindEditEdge(EditComponent, EditTrack, t);
    if (!found.Found) return false;
    const TTransitionCluster *c = found.Entry, *b = found.Before, *n = found.After, *nn = found.SecondAfter;
    const TClickOutcome click = ClickRule(t, found);
    const int64_t newTime = click.Times.NewTime, closingTime = click.Times.ClosingTime;
    const uint32_t opposite = TraceValueCode(NotTraceValue(TraceValueFromCode(c->Code)));
    // d1 belongs to the edge leaving c's level and d2 to the edge returning to it. The edge at c
    // itself leads into that level, which is why the first line starts d2 after it.
    const int64_t d1 = px(leaving(c->Code, found.Delays)), d2 = px(leaving(opposite, found.Delays));
    if (click.Rule == TClickRule::Refused) {
      refuse(newTime);
    } else if (click.Rule == TClickRule::Insert) {
      const int64_t xn = x(newTime);
      level(c->Code, x(c->Time) + d2, xn - d1);
      edge(c->Code, opposite, xn - d1, xn + d1);
      if (closingTime >= 0) {
        const int64_t xc = x(closingTime);
        // The closing edge lies outside the view, so the level runs to the right border and an
        // arrow stands in for it. A new edge left of the view gets an arrow in the same way.
        if (xc - d2 > right) {
          level(opposite, xn + d1, right);
          preview.ArrowRight = true;
        } else {
          level(opposite, xn + d1, xc - d2);
          edge(opposite, c->Code, xc - d2, xc + d2);
          level(c->Code, xc + d2, n ? x(n->Time) - d1 : right);
          preview.Guides.push_back(xc);
        }
      } else {
        level(opposite, xn + d1, n ? x(n->Time) : right);
      }
      if (xn >= 0)
        preview.Guides.push_back(xn);
      else
        preview.ArrowLeft = true;
    } else if (click.Rule == TClickRule::PickEdge && b) {
      picked(*b, c->Time, c->Code, n, found.Delays);
    } else if (click.Rule == TClickRule::PickNext && n) {
      picked(*c, n->Time, n->Code, nn, found.Delays);
    }
  } else if (kind == TEditPreviewKind::Drop) {
    // Nothing is previewed while the pointer is on a track other than the one the edge came from,
    // since a drop there would not move it.
    if (DragComponent < 0 || DragComponent != EditComponent || DragTrack != EditTrack) return false;
    const TEdgeNeighbours around = transitions_.GetEdgeNeighbours(DragComponent, DragTrack, DragEdge);
    if (!around.Found || !around.Previous) return false;
    const TDropOutcome drop = DropRule(t, around);
    if (DropMoves(drop.Rule)) {
      // Levels alternate, so the level after the dragged edge follows from the one before it and
      // need not be looked up.
      const uint32_t moved = TraceValueCode(NotTraceValue(TraceValueFromCode(around.Previous->Code)));
      picked(*around.Previous, drop.NewTime, moved, around.Next, around.Delays);
    } else if (drop.Rule == TDropRule::NoRoom) {
      refuse(drop.NewTime);
    }
  } else if (kind == TEditPreviewKind::Delete) {
    TEdgeNear near;
    const TEdgeClass cls = ClassifyEdgeAt(t, near);
    const TTransitionCluster *edgeAt = near.Entry, *next = near.Next;
    if (cls == TEdgeClass::Deletable && edgeAt) {
      // The level before the edge stays, up to the edge after the next one.
      const TSignalList* list = transitions_.Track(EditComponent, EditTrack);
      // The larger of the two delays is used so that the straight line covers the slopes of both
      // edges that would disappear.
      const int64_t d = list ? px(std::max(list->GetRiseDelay(), list->GetFallDelay())) : 0;
      const uint32_t stays = TraceValueCode(NotTraceValue(TraceValueFromCode(edgeAt->Code)));
      level(stays, x(edgeAt->Time) - d, next ? x(next->Time) + d : right);
      preview.DeleteMarks.push_back(x(edgeAt->Time));
      if (next) preview.DeleteMarks.push_back(x(next->Time));
    } else if (cls == TEdgeClass::TooClose) {
      refuse(t);
    }
  }
  return !preview.Empty();
}

void TTimingDiagram::AfterEditStep(const TEditEntry* entry, TEditStep step) {
  if (!entry) return;
  // Called after a history step to bring the simulator and the track list in line with it. Each
  // test below matches one record type; edge insertions, moves and deletions match none, so
  // nothing more happens for them.
  const bool undo = step == TEditStep::Undo;
  auto apply = [&](TDigitComp* component, int32_t value) {
    if (component && SimulatorCalls.SetInitialValue) SimulatorCalls.SetInitialValue(*component, value);
  };
  if (const auto* r = std::get_if<TInitialValueRecord>(&entry->Record))
    apply(r->Component, undo ? r->OldValue : r->NewValue);
  if (const auto* r = std::get_if<TArrayInitialValueRecord>(&entry->Record))
    apply(r->Component, undo ? r->OldValue : r->NewValue);
  if (const auto* r = std::get_if<TClockParamsRecord>(&entry->Record))
    apply(r->Component, undo ? r->OldStartLevel : r->NewStartLevel);
  if (const auto* r = std::get_if<TObservedTracksRecord>(&entry->Record)) {
    // The track is searched by its entry index because it may have been moved since the edit. The
    // mask is set before the rows are rebuilt from it, as in ApplyObservedTracks.
    const int track = TrackOfComponent(r->ComponentIndex);
    if (TTrackInfo* info = Track(track)) info->ObservedMask = undo ? r->OldMask : r->NewMask;
    UpdateSubTrackRows(track);
    SaveTrackOrder();
    ScrollCountTrackList();
  }
}

void TTimingDiagram::Undo() {
  // Any edit ends a grab: the picked edge may have moved or gone.
  EndDrag();
  try {
    AfterEditStep(edits_.UndoOneStep(), TEditStep::Undo);
  } catch (const std::exception& error) {
    Report(TTraceSite::TimingDiagramUndo, error);
  }
}

void TTimingDiagram::Redo() {
  EndDrag();
  try {
    AfterEditStep(edits_.RedoOneStep(), TEditStep::Redo);
  } catch (const std::exception& error) {
    Report(TTraceSite::TimingDiagramRedo, error);
  }
}

// ---------------------------------------------------------------------------
// Value cursor and panel

int32_t TTimingDiagram::LevelToY(int32_t level, int32_t top, int32_t bottom) {
  // Linear mapping with y growing downwards: for top 18 and bottom 37, the low level gives 37 and
  // the high level 37 - 18 = 19, one pixel inside the row. The product is formed in 64 bits so
  // that it cannot overflow before the division.
  return static_cast<int32_t>(int64_t{level - kLowLevel} * (top - bottom + 1) / (kHighLevel - kLowLevel) + bottom);
}

// Chooses the panel row for the selected item, keeping it in the middle while there are items on
// both sides. With 10 rows and 100 items, index 3 goes to row 3, index 50 to row 5 and index 97 to
// row 7. A count of -1 skips the adjustment at the end of the list.
int32_t TTimingDiagram::CursorGridRowOf(int64_t index, int64_t count) const {
  const int32_t v = VisibleGridRows, h = v / 2;
  if ((count == -1 || count >= v) && index > h) {
    if (count != -1 && count - index < h) return static_cast<int32_t>(v - (count - index));
    return h;
  }
  return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(index, INT32_MAX)));
}

void TTimingDiagram::SetMarksFromStore() {
  const TValueCursor& cursor = transitions_.ValueCursor();
  // Callers must have set the row's top, bottom and status in Marks beforehand. For a row that is
  // not drawn the marks are blanked, but the panel row below is still computed. A negative second
  // level means there is only one mark.
  if (Marks.RowStatus == TRowStatus::Drawn) {
    Marks.MarkA = LevelToY(cursor.LevelA, Marks.RowTop, Marks.RowBottom);
    Marks.MarkB = cursor.LevelB < 0 ? -1 : LevelToY(cursor.LevelB, Marks.RowTop, Marks.RowBottom);
    Marks.Band = cursor.Band ? 1 : 0;
  } else {
    Marks.MarkA = Marks.MarkB = -1;
    Marks.Band = 0;
  }
  CursorGridRow = CursorGridRowOf(cursor.EntryIndex, cursor.Count);
}

bool TTimingDiagram::PlaceValueCursor(int32_t /*x*/, int32_t y, int64_t time) {
  ClearValueCursorMarks();
  for (const TTrackRow& row : TrackRows) {
    // The hit area extends from three pixels above the row to five below it. Where neighbouring
    // areas overlap, the first stored row wins.
    if (row.Status != TRowStatus::Drawn || !(y + 3 >= row.Top && row.Bottom >= y - 5)) continue;
    const TValueSelection selection =
        transitions_.SelectValueAt(TCursorReach::Recorded, row.Component, row.Track, row.RowK, time);
    // The row was hit but has no item at this time, so only the marks go away and the result is
    // still true. A click outside all rows drops the stored selection as well and returns false.
    if (!selection.Found) {
      ClearValueCursorMarks();
      RefreshValuePanel();
      return true;
    }
    Marks.RowTop = row.Top;
    Marks.RowBottom = row.Bottom;
    Marks.RowStatus = row.Status;
    SetMarksFromStore();
    if (selection.Changed) RefreshValuePanel();
    return true;
  }
  ClearValueCursor();
  return false;
}

bool TTimingDiagram::MoveValueCursorToTime(int64_t& newTime, int64_t t) {
  newTime = -1;
  // Taken as a copy because its fields are passed to SelectValueAt, which moves the stored cursor.
  const TValueCursor cursor = transitions_.ValueCursor();
  if (!ValueCursorEnabled || !cursor.Track || cursor.EntryIndex < 0) {
    ClearValueCursorMarks();
    return false;
  }
  // Unlike a click, this may reach beyond the recorded end. The row geometry in Marks is kept
  // because the cursor stays on its row and only the time changes.
  const TValueSelection selection =
      transitions_.SelectValueAt(TCursorReach::BeyondEnd, cursor.ComponentIndex, cursor.TrackNumber, cursor.RowK, t);
  if (!selection.Found) {
    ClearValueCursorMarks();
    return false;
  }
  newTime = selection.NewTime;
  SetMarksFromStore();
  RefreshValuePanel();
  return true;
}

// Finds the cursor's row again among the current TrackRows and takes over its new geometry.
// Without a selected item, or if its component has no row, only the marks are cleared and the
// stored cursor stays.
void TTimingDiagram::RefreshValueCursor() {
  const TValueCursor cursor = transitions_.ValueCursor();
  if (!cursor.Track || cursor.EntryIndex < 0) {
    ClearValueCursorMarks();
    RefreshValuePanel();
    return;
  }
  const TTrackRow* found = nullptr;
  const TTrackRow* first = nullptr;
  for (const TTrackRow& row : TrackRows) {
    if (row.Component != cursor.ComponentIndex) continue;
    if (!first) first = &row;
    if (row.RowK == cursor.RowK && row.Track == cursor.TrackNumber) {
      found = &row;
      break;
    }
  }
  // The exact row may be gone, for instance when a track has been collapsed. The component's first
  // row then takes over at the same time, provided it has an item there.
  if (!found && first) {
    const TValueSelection s =
        transitions_.SelectValueAt(TCursorReach::Recorded, first->Component, first->Track, first->RowK, cursor.Time);
    if (s.Found) found = first;
  }
  if (!found) {
    ClearValueCursorMarks();
    RefreshValuePanel();
    return;
  }
  Marks.RowTop = found->Top;
  Marks.RowBottom = found->Bottom;
  Marks.RowStatus = found->Status;
  SetMarksFromStore();
  RefreshValuePanel();
}

void TTimingDiagram::ClearValueCursor() {
  ClearValueCursorMarks();
  transitions_.ClearValueCursor();
  RefreshValuePanel();
}

void TTimingDiagram::SaveValueCursor() {
  // Selection and marks describe the same item and must be saved and restored as a pair, or the
  // marks would be drawn for a different value.
  transitions_.SaveValueCursor();
  SavedMarks = Marks;
}

void TTimingDiagram::RestoreValueCursor() {
  transitions_.RestoreValueCursor();
  Marks = SavedMarks;
}

std::string TTimingDiagram::KindCaption(uint8_t kind) {
  switch (kind) {
    case kKindClock:
      return "   (Clock Input)";
    case kKindSwitch:
      return "   (Input Switch [1-bit])";
    case kKindPushButton:
      return "   (Input Push-Button [1-bit])";
    case kKindDip4:
    case kKindDip4Bus:
      return "   (Input Dip Switches [4-bits])";
    case kKindDip8:
    case kKindDip8Bus:
      return "   (Input Dip Switches [8-bits])";
    case kKindBitDisplay:
      return "   (Output [1 bit])";
    case kKindLed4:
    case kKindLed4Bus:
      return "   (Output LEDs [4-bits])";
    case kKindLed8:
    case kKindLed8Bus:
      return "   (Output LEDs [8-bits])";
    case kKindHex1:
    case kKindHex1Bus:
    case kKindLegacyHex:
      return "   (Hex Display [4-bits])";
    case kKindHex2:
    case kKindHex2Bus:
      return "   (Dual Hex Display [8-bits])";
    case kKindFSM:
      return "   (FSM Device)";
    case kKindMicro:
      return "   (VEX8 Micro-Computer)";
    case kKindTimer:
      return "   (Interrupt Timer)";
    default:
      // The backslashes keep the text from containing two question marks followed by a closing
      // bracket, which older C++ standards read as a trigraph for another character.
      return "   (?\?\?)";
  }
}

std::string TTimingDiagram::ValuePanelCaption() const {
  uint8_t kind = 0;
  std::string name;
  if (!transitions_.CursorTrackKind(kind, name)) return " Values";
  return " " + name + KindCaption(kind);
}

void TTimingDiagram::RefreshValuePanel() {
  // The panel row is sent along with the caption, so SetMarksFromStore has to run before this when
  // the selected item has moved.
  if (view_) view_->ValuePanelChanged(ValuePanelCaption(), CursorGridRow);
}

// The value 26 with two digits gives "1Ah" as the short text, and the long text holds its 8-bit
// form. A negative value means unknown and is written with one x per hex digit, or four per digit
// in the long form.
void TTimingDiagram::HexValueTexts(int32_t value, int digits, std::string& shortText, std::string& longText) {
  if (value >= 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
    shortText = std::string(buffer) + "h";
    longText = "(" + StateCodeText(value, 4 * digits) + "b)";
  } else {
    shortText = std::string(static_cast<size_t>(digits), 'x') + "b";
    longText = "(" + std::string(static_cast<size_t>(4 * digits), 'x') + "b)";
  }
}

// Returns 0 for a track that holds no multi-bit value, which sends ValueCellTexts on to the
// single-bit texts. For arrays and hex displays only track 0 carries the combined value; their
// other tracks are single bits.
int TTimingDiagram::HexDigitsOf(uint8_t kind, int track) {
  switch (kind) {
    case kKindDip4:
    case kKindDip4Bus:
    case kKindLed4:
    case kKindLed4Bus:
    case kKindHex1:
    case kKindHex1Bus:
    case kKindLegacyHex:
      return track == 0 ? 1 : 0;
    case kKindDip8:
    case kKindDip8Bus:
    case kKindLed8:
    case kKindLed8Bus:
    case kKindHex2:
    case kKindHex2Bus:
      return track == 0 ? 2 : 0;
    case kKindMicro:
      return track >= 8 && track <= 22 && track % 2 == 0 ? 2 : 0;
    default:
      return 0;
  }
}

bool TTimingDiagram::ValueCellTexts(int32_t row, TValueCellTexts& texts) {
  texts = {};
  if (row < 0 || !IsValueCursorOnRow()) return false;
  uint8_t kind = 0;
  std::string name;
  if (!transitions_.CursorTrackKind(kind, name)) return false;
  const int track = transitions_.CursorTrackIndex();
  // Items are addressed relative to the selected one, which sits in CursorGridRow. With the cursor
  // in row 5, row 3 asks for offset -2.
  const int64_t offset = int64_t{row} - CursorGridRow;
  int64_t time = 0;
  if (kind == kKindFSM && track == 0) {
    int32_t value = 0;
    TDigitComp* component = nullptr;
    if (!transitions_.CursorStateItem(offset, time, value, component)) return false;
    texts.T1 = "State:";
    int bits = 0;
    std::string code, stateName;
    const bool known = value >= 0 && SimulatorCalls.StateTexts && component &&
                       SimulatorCalls.StateTexts(*component, value, bits, code, stateName);
    if (known) {
      texts.T2 = "\"" + code + "\"";
      texts.T3 = "\"" + stateName + "\"";
    } else {
      // The state is unknown, so state 0 is queried only to learn how many bits a code has. With
      // three bits the cell then shows three question marks, as wide as a real code.
      if (value < 0 && SimulatorCalls.StateTexts && component)
        SimulatorCalls.StateTexts(*component, 0, bits, code, stateName);
      texts.T2 = "\"" + std::string(static_cast<size_t>(std::max(1, value < 0 ? bits : 1)), '?') + "\"";
      texts.T3 = "\"?\"";
    }
    // The X values are column positions counted in characters. "State:" gives 6, and a three-bit
    // code puts the next column at 12, which leaves room for two quotes and a gap. The name is
    // measured with Utf8Length because it may contain multi-byte characters.
    texts.X2 = static_cast<int32_t>(texts.T1.size());
    texts.X3 = texts.X2 + bits + 3;
    texts.X4 = texts.X3 + static_cast<int32_t>(Utf8Length(texts.T3)) + 2;
  } else if (kind == kKindMicro && track == 1) {
    int32_t value = 0;
    TDigitComp* component = nullptr;
    if (!transitions_.CursorMicroItem(offset, time, value, component)) return false;
    TSignalList* list = transitions_.ValueCursor().Track;
    TVEX8Computer* board = list ? list->GetMicroComputer() : nullptr;
    // Without a board the row shows the raw row number.
    if (!board ||
        !board->GetInstructionTexts(value, texts.T1, texts.T2, texts.T3, vex8::TInstructionTextForm::Padded)) {
      texts.T1 = value >= 0 ? std::to_string(value) : "?";
    }
    texts.X2 = 6;
    texts.X3 = 11;
    texts.X4 = 24;
  } else if (kind == kKindTimer) {
    int32_t value = 0;
    if (!transitions_.CursorIntegerItem(offset, time, value)) return false;
    texts.T1 = value >= 0 ? "Count:" : "";
    texts.T2 = std::to_string(value);
    texts.X2 = 6;
    texts.X4 = texts.X2 + static_cast<int32_t>(texts.T2.size()) + 2;
  } else if (const int digits = HexDigitsOf(kind, track); digits > 0) {
    int32_t value = 0;
    if (!transitions_.CursorIntegerItem(offset, time, value)) return false;
    HexValueTexts(value, digits, texts.T1, texts.T2);
    // Leaves room for the digits, the trailing "h" and one blank: "1Ah" takes three characters and
    // the next text starts at 4.
    texts.X2 = digits + 2;
    texts.X4 = texts.X2 + static_cast<int32_t>(texts.T2.size());
  } else {
    uint8_t code = 0;
    // Track 0 of a micro computer is its clock and has to be read in the same way as a clock
    // generator's track, not as an ordinary bit.
    if (kind == kKindClock || (kind == kKindMicro && track == 0)) {
      if (!transitions_.CursorClockItem(offset, time, code)) return false;
    } else if (!transitions_.CursorBitItem(offset, time, code)) {
      return false;
    }
    texts.T1 = TraceValueText(TraceValueFromCode(code));
    texts.T2 = TraceValueLongText(TraceValueFromCode(code));
    texts.X2 = 3;
    texts.X4 = texts.X2 + 6;
  }
  // An item that begins before time zero is shown at zero. GetValueTimeAt treats the same item as
  // having no time and returns false.
  texts.T4 = "t= " + TimeText(std::max<int64_t>(0, time), TTimeTextForm::Full);
  return true;
}

bool TTimingDiagram::GetValueTimeAt(int32_t row, int64_t& time) {
  time = 0;
  if (row < 0) return false;
  if (!transitions_.CursorItemTime(int64_t{row} - CursorGridRow, time) || time < 0) {
    time = 0;
    return false;
  }
  return true;
}

std::string TTimingDiagram::GetValueTimeText(int32_t row) {
  int64_t time = 0;
  if (!GetValueTimeAt(row, time)) return {};
  return TimeText(time, TTimeTextForm::Full);
}

bool TTimingDiagram::IsInstructionTrackSelected() const {
  uint8_t kind = 0;
  std::string name;
  // Track 1 is the instruction track, the one RowTrackIndex puts in a micro computer's main row.
  return IsValueCursorOnRow() && transitions_.CursorTrackKind(kind, name) && kind == kKindMicro &&
         transitions_.CursorTrackIndex() == 1;
}

void TTimingDiagram::ShowObjectCodeAtRow(int32_t row) {
  if (row < 0 || !IsInstructionTrackSelected()) return;
  int64_t time = 0;
  int32_t value = 0;
  TDigitComp* component = nullptr;
  if (!transitions_.CursorMicroItem(int64_t{row} - CursorGridRow, time, value, component)) return;
  TSignalList* list = transitions_.ValueCursor().Track;
  // The item's value is handed to the board attached to the selected track. A track without a
  // board is passed over silently.
  if (TVEX8Computer* board = list ? list->GetMicroComputer() : nullptr) board->ShowObjectCodeAt(value);
}

}  // namespace zelk
