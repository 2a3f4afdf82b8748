// The typed pushes.  A refused payload is freed here, so the records it may
// own are complete in this unit.

#include "circuit/database/UndoPushes.h"

#include "circuit/database/ObjectRecord.h"
#include "circuit/database/StateMachineLibrary.h"

namespace zelk {

// Pairs each kind with its payload type, which is what the undo player later relies on when it
// casts. Edits of the circuit's objects hand in a finished payload, property edits pass loose old
// values that are packed here, and grouped edits move a whole sub-journal in. A push whose revert
// would lack its object answers -1 before the journal is touched; otherwise the answer is the
// index of the new entry.
int PushUndoWireBusInsertion(TUndoJournal& journal, std::unique_ptr<TInsertedSegmInfo> info) {
  if (!info) return -1;
  return journal.Push(TUndoKind::WireBusInsertion, std::move(info));
}

int PushUndoComponentInsertion(TUndoJournal& journal, std::unique_ptr<TInsertedCompInfo> info) {
  if (!info) return -1;
  return journal.Push(TUndoKind::ComponentInsertion, std::move(info));
}

int PushUndoSegmentDelete(TUndoJournal& journal, std::unique_ptr<TDeletedSegmInfo> info) {
  // The payload must own the deleted segment, since the undo has nothing else to put back. The
  // null test stands first so that the member is read only from a real payload.
  if (!info || !info->Segment) return -1;
  return journal.Push(TUndoKind::SegmentDelete, std::move(info));
}

int PushUndoComponentDelete(TUndoJournal& journal, std::unique_ptr<TDeletedCompInfo> info) {
  if (!info || !info->Component) return -1;
  return journal.Push(TUndoKind::ComponentDelete, std::move(info));
}

// A journal can be moved but not copied, so the caller gives its sub-journal up with std::move. An
// empty one is recorded all the same.
int PushUndoSelectionDelete(TUndoJournal& journal, TUndoJournal subJournal, TNamedSegmentList named) {
  auto info = std::make_unique<TSelectionDeleteInfo>();
  info->SubJournal = std::move(subJournal);
  info->NewlyNamed = std::move(named);
  return journal.Push(TUndoKind::SelectionDelete, std::move(info));
}

int PushUndoMovedSegment(TUndoJournal& journal, std::unique_ptr<TMovedSegmInfo> info) {
  // Tests the plain pointer and not Held, which is filled only while the segment is out of the
  // item list.
  if (!info || !info->Segment) return -1;
  return journal.Push(TUndoKind::MovedSegment, std::move(info));
}

int PushUndoMovedComponent(TUndoJournal& journal, std::unique_ptr<TMovedCompInfo> info) {
  if (!info || !info->Component) return -1;
  return journal.Push(TUndoKind::MovedComponent, std::move(info));
}

// The offset is kept beside the sub-journal because the move's revert takes both.
int PushUndoMove(TUndoJournal& journal, TGridPoint offset, TUndoJournal subJournal) {
  auto info = std::make_unique<TMoveInfo>();
  info->Offset = offset;
  info->SubJournal = std::move(subJournal);
  return journal.Push(TUndoKind::Move, std::move(info));
}

// The entry's place counts: after a paste is taken back, the player also drops a selection entry
// lying directly under it.
int PushUndoPaste(TUndoJournal& journal, TUndoJournal subJournal) {
  auto info = std::make_unique<TPasteInfo>();
  info->SubJournal = std::move(subJournal);
  return journal.Push(TUndoKind::Paste, std::move(info));
}

int PushUndoTextBoxResize(TUndoJournal& journal, TDigitComp* textBox, TGridPoint oldP1, TGridPoint oldP2,
                          const TGridRect& oldBounds) {
  if (!textBox) return -1;
  auto info = std::make_unique<TTextBoxResizeInfo>();
  // Only pointed at, so the box must outlive the entry. A later delete that moves it into a newer
  // payload keeps its address, and that newer entry is undone first.
  info->TextBox = textBox;
  info->OldP1 = oldP1;
  info->OldP2 = oldP2;
  info->OldBounds = oldBounds;
  return journal.Push(TUndoKind::TextBoxResize, std::move(info));
}

int PushUndoTextBoxArrow(TUndoJournal& journal, TDigitComp* textBox, int64_t oldTarget, int32_t oldProperties) {
  if (!textBox) return -1;
  auto info = std::make_unique<TTextBoxArrowInfo>();
  info->TextBox = textBox;
  info->OldTarget = oldTarget;
  info->OldProperties = oldProperties;
  return journal.Push(TUndoKind::TextBoxArrow, std::move(info));
}

// Null old data is accepted, and the undo then leaves the text box without any.
int PushUndoTextBoxUpdate(TUndoJournal& journal, TDigitComp* textBox, std::unique_ptr<TAuxRecord> oldData) {
  if (!textBox) return -1;
  auto info = std::make_unique<TTextBoxUpdateInfo>();
  info->TextBox = textBox;
  info->OldData = std::move(oldData);
  return journal.Push(TUndoKind::TextBoxUpdate, std::move(info));
}

int PushUndoIntTimer(TUndoJournal& journal, TDigitComp* timer, int32_t oldPeriod, const std::string& oldName) {
  if (!timer) return -1;
  auto info = std::make_unique<TIntTimerUpdateInfo>();
  info->Timer = timer;
  info->OldPeriod = oldPeriod;
  // A copy, so the caller may pass the timer's own name and overwrite it afterwards.
  info->OldName = oldName;
  return journal.Push(TUndoKind::IntTimer, std::move(info));
}

int PushUndoTapIndex(TUndoJournal& journal, TDigitComp* tap, const TBusFormat& oldFormat, TTapSequence sequence) {
  if (!tap) return -1;
  auto info = std::make_unique<TTapIndexInfo>();
  info->Tap = tap;
  info->OldFormat = oldFormat;
  // True for Continue alone; any other sequence value records false.
  info->AutoIncrementRequest = sequence == TTapSequence::Continue;
  return journal.Push(TUndoKind::TapIndex, std::move(info));
}

// Refuses nothing: an empty array still makes an entry, and so an undo step.
int PushUndoTapGroup(TUndoJournal& journal, TTapGroupArray taps) {
  auto info = std::make_unique<TTapGroupOffsetInfo>();
  info->Taps = std::move(taps);
  return journal.Push(TUndoKind::TapGroup, std::move(info));
}

int PushUndoFlashRom(TUndoJournal& journal, TDigitComp* board, std::unique_ptr<TVEX8FirmWare> oldFirmware) {
  // Without old firmware there is nothing to give back, so no entry is made. The test precedes the
  // drop below, so a refusal leaves the selection entry in place.
  if (!board || !oldFirmware) return -1;
  // Must come before the push, because depth 0 would afterwards be the new entry. Move, Selection
  // becomes Move, FlashRom, and the answer is 1, not 2.
  journal.DropSelectionEntry(0);
  auto info = std::make_unique<TFlashRomInfo>();
  info->Board = board;
  info->OldFirmware = std::move(oldFirmware);
  return journal.Push(TUndoKind::FlashRom, std::move(info));
}

int PushUndoProperties(TUndoJournal& journal, TDigitComp* component, int32_t oldClockRateIndex, int32_t oldInitialValue,
                       const std::string& oldName) {
  if (!component) return -1;
  auto info = std::make_unique<TPropCompInfo>();
  info->Component = component;
  info->OldClockRateIndex = oldClockRateIndex;
  info->OldInitialValue = oldInitialValue;
  info->OldName = oldName;
  return journal.Push(TUndoKind::Properties, std::move(info));
}

// Holds a segment pointer and an index for each pair, so one undo step covers the whole set.
int PushUndoBusIndexes(TUndoJournal& journal, std::vector<std::pair<TDigitComp*, int16_t>> pairs) {
  auto info = std::make_unique<TBusIndexesInfo>();
  info->Pairs = std::move(pairs);
  return journal.Push(TUndoKind::BusIndexes, std::move(info));
}

int PushUndoBusLabelFlags(TUndoJournal& journal, TDigitComp* bus, const TBusFormat& oldFormat) {
  if (!bus) return -1;
  auto info = std::make_unique<TBusFormatInfo>();
  info->Bus = bus;
  info->OldFormat = oldFormat;
  // The payload is built exactly as for the label position; the kind alone makes the undo restore
  // the full format.
  return journal.Push(TUndoKind::BusLabelFlags, std::move(info));
}

int PushUndoBusLabelPosition(TUndoJournal& journal, TDigitComp* bus, const TBusFormat& oldFormat) {
  if (!bus) return -1;
  auto info = std::make_unique<TBusFormatInfo>();
  info->Bus = bus;
  info->OldFormat = oldFormat;
  return journal.Push(TUndoKind::BusLabelPosition, std::move(info));
}

// Carries no name, unlike the properties entry, so its undo cannot bring a changed name back.
int PushUndoInitialValue(TUndoJournal& journal, TDigitComp* component, int32_t oldClockRateIndex,
                         int32_t oldInitialValue) {
  if (!component) return -1;
  auto info = std::make_unique<TInitialValueInfo>();
  info->Component = component;
  info->OldClockRateIndex = oldClockRateIndex;
  info->OldInitialValue = oldInitialValue;
  return journal.Push(TUndoKind::InitialValue, std::move(info));
}

// The records come by value: a caller passing its live list gets a copy made and may clear the
// list at once, and the move below saves a second copy.
int PushUndoTrackOrder(TUndoJournal& journal, std::vector<TTrackOrderRecord> records, const std::string& name) {
  auto info = std::make_unique<TTimingVerticalListInfo>();
  info->Records = std::move(records);
  info->Name = name;
  return journal.Push(TUndoKind::TrackOrder, std::move(info));
}

// The parts, such as initial values and the track order, lie in the sub-journal, so the outer
// journal grows by one entry however many there are.
int PushUndoTimingGroup(TUndoJournal& journal, TUndoJournal subJournal) {
  auto info = std::make_unique<TTimingGroupInfo>();
  info->SubJournal = std::move(subJournal);
  return journal.Push(TUndoKind::TimingGroup, std::move(info));
}

// Needs no object, so there is nothing to refuse; the dispatcher hands the index to
// SetPaperFormatNoUndo.
int PushUndoPaperFormat(TUndoJournal& journal, uint8_t oldIndex) {
  auto info = std::make_unique<TPaperFormatInfo>();
  info->OldIndex = oldIndex;
  return journal.Push(TUndoKind::PaperFormat, std::move(info));
}

}  // namespace zelk
