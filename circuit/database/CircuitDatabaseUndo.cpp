// What the undo journal's entries do to the circuit: the dispatcher that
// takes back the newest entry and the reverts of the kinds recorded here.
// The journal itself (UndoJournal.h) only keeps the entries, and the typed
// pushes (UndoPushes.h) only fill it.

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"

namespace zelk {

namespace {

// Gives null when the payload is missing or of another type, so the dispatcher's test skips the
// revert. The entry keeps ownership.
template <class T>
T* PayloadAs(TUndoEntry& entry) {
  return dynamic_cast<T*>(entry.Payload.get());
}

// A board's windows carry its label in their caption.
void RenewBoardCaption(const TDigitComp& component) {
  // Components without a board window are left alone; a board without firmware shows an empty file
  // name.
  if (TVEX8Computer* window = BoardWindowOf(component))
    window->UpdateCaption(component.Name, component.Firmware ? component.Firmware->FileName : std::string());
}

}  // namespace

void TCircuitDatabase::PushSelectionUndo() { PushUndoSelection(undo_, SelectionCount()); }

// --- Dispatcher ---------------------------------------------------------------------

void TCircuitDatabase::RevertEntry(TUndoEntry& e) {
  // Kind decides which type the payload is read as. Two kinds can share a type, as BusLabelFlags
  // and BusLabelPosition do, so the type alone would not tell them apart. An entry whose payload
  // does not fit changes nothing, and UndoOneStep still removes it.
  switch (e.Kind) {
    case TUndoKind::WireBusInsertion:
      if (auto* p = PayloadAs<TInsertedSegmInfo>(e)) UndoInsertNewSegm(*p);
      break;
    case TUndoKind::ComponentInsertion:
      if (auto* p = PayloadAs<TInsertedCompInfo>(e)) UndoInsertActiveComponent(*p);
      break;
    case TUndoKind::SegmentDelete:
      if (auto* p = PayloadAs<TDeletedSegmInfo>(e)) UndoDeleteOneSegment(*p);
      break;
    case TUndoKind::ComponentDelete:
      if (auto* p = PayloadAs<TDeletedCompInfo>(e)) UndoDeleteOneComponent(*p);
      break;
    case TUndoKind::SelectionDelete:
      if (auto* p = PayloadAs<TSelectionDeleteInfo>(e)) UndoSelectionDelete(*p);
      break;
    case TUndoKind::MovedSegment:
      if (auto* p = PayloadAs<TMovedSegmInfo>(e)) UndoSegmentUnlink(*p);
      break;
    case TUndoKind::MovedComponent:
      if (auto* p = PayloadAs<TMovedCompInfo>(e)) UndoComponentUnlink(*p);
      break;
    case TUndoKind::Move:
      if (auto* p = PayloadAs<TMoveInfo>(e)) UndoMoveSelectedObjects(p->Offset, p->SubJournal);
      break;
    case TUndoKind::Paste:
      if (auto* p = PayloadAs<TPasteInfo>(e)) UndoPasteObjectGroup(p->SubJournal);
      break;
    case TUndoKind::TextBoxResize:
      if (auto* p = PayloadAs<TTextBoxResizeInfo>(e)) UndoResizeTextBox(*p);
      break;
    case TUndoKind::TextBoxArrow:
      if (auto* p = PayloadAs<TTextBoxArrowInfo>(e)) UndoTextBoxArrow(*p);
      break;
    case TUndoKind::TextBoxUpdate:
      if (auto* p = PayloadAs<TTextBoxUpdateInfo>(e)) UndoUpdateTextBox(*p);
      break;
    case TUndoKind::IntTimer:
      if (auto* p = PayloadAs<TIntTimerUpdateInfo>(e)) UndoUpdateIntTimer(*p);
      break;
    case TUndoKind::TapIndex:
      if (auto* p = PayloadAs<TTapIndexInfo>(e)) UndoUpdateBusTap(*p);
      break;
    case TUndoKind::TapGroup:
      if (auto* p = PayloadAs<TTapGroupOffsetInfo>(e)) UndoTapsGroupUpdate(p->Taps);
      break;
    case TUndoKind::FlashRom:
      if (auto* p = PayloadAs<TFlashRomInfo>(e)) UndoLoadVEX8FlashRom(*p);
      break;
    case TUndoKind::Properties:
      if (auto* p = PayloadAs<TPropCompInfo>(e)) UndoChangeCompProperties(*p);
      break;
    case TUndoKind::BusIndexes:
      if (auto* p = PayloadAs<TBusIndexesInfo>(e)) UndoChangeBusSegmentSetIndexes(*p);
      break;
    case TUndoKind::BusLabelFlags:
      if (auto* p = PayloadAs<TBusFormatInfo>(e)) UndoChangeBusLabelFlags(*p);
      break;
    case TUndoKind::BusLabelPosition:
      if (auto* p = PayloadAs<TBusFormatInfo>(e)) UndoChangeBusLabelPosition(*p);
      break;
    case TUndoKind::InitialValue:
      if (auto* p = PayloadAs<TInitialValueInfo>(e)) UndoInitialValue(*p);
      break;
    case TUndoKind::TrackOrder:
      if (auto* p = PayloadAs<TTimingVerticalListInfo>(e)) UndoTrackOrder(*p);
      break;
    case TUndoKind::TimingGroup:
      if (auto* p = PayloadAs<TTimingGroupInfo>(e)) UndoTimingGroup(*p);
      break;
    // Needs no payload: taking back a selection empties it and does not bring an earlier one back.
    case TUndoKind::Selection:
      ClearSelection();
      break;
    case TUndoKind::PaperFormat:
      if (auto* p = PayloadAs<TPaperFormatInfo>(e)) SetPaperFormatNoUndo(p->OldIndex);
      break;
    default:
      break;  // a kind without revert is simply dropped
  }
}

void TCircuitDatabase::UndoOneStep(TUndoJournal& journal) {
  // While the circuit is locked the entry stays in the journal and can be undone later.
  if (journal.empty() || EditLocked()) return;  // locked: a simulation runs on the circuit
  // The journal owns the entry until Remove at the end, so a plain pointer is enough here. It is
  // kept because the revert may change what stands at the back.
  TUndoEntry* entry = journal.back().get();
  // Counts the nesting depth, since a group's revert calls this method again for its sub-journal.
  // A group of three steps goes from 1 to 2 and back three times, and reaches 0 only at the outer
  // end.
  ++reverting_;
  try {
    RevertEntry(*entry);
    // Works on undo_, whichever journal the entry came from.
    if (entry->Kind == TUndoKind::Paste) undo_.DropSelectionEntry(1);
    if (!entry->ErasedNames.empty()) {
      // The names go back first, so that the rebuild after it already works with them.
      RestoreErasedNames(entry->ErasedNames);
      RebuildNetsAndRenumber();
    }
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseUndoOneStep, e);
  }
  // Placed after the catch, so that a failed revert still lowers the depth. Erased names are kept
  // until the outermost step ends, because nested steps belong to the same undo.
  if (--reverting_ == 0) erasedNames_.clear();
  // The entry goes whatever happened; a revert that removed entries below it
  // leaves it still in the journal.
  journal.Remove(entry);
}

// True says that the newest entry was of this kind and was passed to UndoOneStep, which reports
// errors through ReportException and not through this result.
bool TCircuitDatabase::UndoIfLastKind(TUndoKind kind, TUndoJournal& journal) {
  if (journal.empty() || journal.back()->Kind != kind) return false;
  UndoOneStep(journal);
  return true;
}

// --- Operations recording their own entries ----------------------------------------

bool TCircuitDatabase::ChangeCompProperties(TDigitComp* component, const std::string& name, int32_t clockRateIndex,
                                        int32_t initialValue) {
  if (!component || EditLocked()) return false;  // a run holds the circuit
  // Nothing changed: no undo entry and the circuit stays as it was.
  if (component->Name == name && component->ClockRateIndex == clockRateIndex &&
      component->InitialValue == initialValue)
    return false;
  // The old values must be recorded before the assignments below overwrite them.
  PushUndoProperties(undo_, component, component->ClockRateIndex, component->InitialValue, component->Name);
  component->Name = name;
  component->ClockRateIndex = clockRateIndex;
  component->InitialValue = initialValue;
  // Comes after the name has changed, because the caption is built from the component's current
  // name.
  RenewBoardCaption(*component);
  SetModified(true);
  Events().RepaintAll();
  return true;
}

// Records into the journal the caller chooses and does no more than set the two values: it neither
// compares them with the old ones nor marks the circuit modified or repaints.
void TCircuitDatabase::SetInitialValueWithUndo(TUndoJournal& journal, TDigitComp* component, int32_t clockRateIndex,
                                           int32_t initialValue) {
  if (!component) return;
  PushUndoInitialValue(journal, component, component->ClockRateIndex, component->InitialValue);
  component->ClockRateIndex = clockRateIndex;
  component->InitialValue = initialValue;
}

void TCircuitDatabase::ReplaceTrackOrderWithUndo(TUndoJournal& journal, const TVerticalList& newOrder) {
  // Has to come before Clear, which empties the very list being recorded.
  PushUndoTrackOrder(journal, trackOrder_.Records(), trackOrder_.Name);
  trackOrder_.Clear();
  // The destination was cleared just above, so newOrder must not be the circuit's own track order.
  newOrder.CopyTo(&trackOrder_);
}

// --- Reverts of the kinds recorded here -----------------------------------------------

void TCircuitDatabase::UndoSelectionDelete(TSelectionDeleteInfo& info) {
  // These segments got their names during the deletion. They lose them before the objects return,
  // so that the rebuild at the end starts from the names as they were.
  for (TDigitComp* s : info.NewlyNamed)
    if (s) s->Name.clear();
  info.NewlyNamed.clear();
  while (!info.SubJournal.empty()) UndoOneStep(info.SubJournal);
  // The steps above put objects back with their flags, and the list is then derived from the flags
  // once. The nets follow once for the whole group.
  RebuildSelectionList();
  RebuildNetsAndRenumber();
}

void TCircuitDatabase::UndoChangeCompProperties(TPropCompInfo& info) {
  if (!info.Component) return;
  info.Component->Name = info.OldName;
  info.Component->ClockRateIndex = info.OldClockRateIndex;
  info.Component->InitialValue = info.OldInitialValue;
  RenewBoardCaption(*info.Component);
  // Setting the flag and rebuilding adds the component to whatever is still flagged, so the user
  // sees what the undo touched. The rebuild also reports the new count.
  info.Component->Selected = true;
  RebuildSelectionList();
  SetModified(true);
}

// Counterpart of SetInitialValueWithUndo: it restores the two values and leaves selection and
// modified state to the caller.
void TCircuitDatabase::UndoInitialValue(TInitialValueInfo& info) {
  if (!info.Component) return;
  info.Component->ClockRateIndex = info.OldClockRateIndex;
  info.Component->InitialValue = info.OldInitialValue;
}

void TCircuitDatabase::UndoTrackOrder(TTimingVerticalListInfo& info) {
  trackOrder_.Name = info.Name;
  trackOrder_.Clear();
  for (const TTrackOrderRecord& r : info.Records) trackOrder_.Add(r);
  // The records are used up here, so the entry can be reverted only once.
  info.Records.clear();
}

// Steps run newest first, each through UndoOneStep. The circuit is marked modified here because a
// step such as UndoInitialValue does not do it.
void TCircuitDatabase::UndoTimingGroup(TTimingGroupInfo& info) {
  while (!info.SubJournal.empty()) UndoOneStep(info.SubJournal);
  SetModified(true);
}

void TCircuitDatabase::UndoChangeBusLabelFlags(TBusFormatInfo& info) {
  if (!info.Bus) return;
  // Restores the whole format including width and lowest index, whereas UndoChangeBusLabelPosition
  // touches only the two label fields.
  info.Bus->BusFormat = info.OldFormat;
  info.Bus->Selected = true;
  RebuildSelectionList();
  SetModified(true);
}

// Puts back label position and flags only; width and lowest index keep their present values, and
// the selection does not change.
void TCircuitDatabase::UndoChangeBusLabelPosition(TBusFormatInfo& info) {
  if (!info.Bus) return;
  info.Bus->BusFormat.LabelPosition = info.OldFormat.LabelPosition;
  info.Bus->BusFormat.LabelFlags = info.OldFormat.LabelFlags;
  SetModified(true);
}

void TCircuitDatabase::UndoResizeTextBox(TTextBoxResizeInfo& info) {
  if (!info.TextBox) return;
  info.TextBox->P1 = info.OldP1;
  info.TextBox->P2 = info.OldP2;
  info.TextBox->Bounds = info.OldBounds;
  // The index finds objects by their bounds, so it is renewed after Bounds is restored; otherwise
  // a later search would look for the box in its resized place.
  ReindexObject(*info.TextBox);
  info.TextBox->Selected = true;
  RebuildSelectionList();
  SetModified(true);
}

void TCircuitDatabase::UndoTextBoxArrow(TTextBoxArrowInfo& info) {
  if (!info.TextBox) return;
  // A box without text data keeps what it has, but the circuit is still marked modified.
  if (auto* data = dynamic_cast<TTextBoxData*>(info.TextBox->AuxData.get())) {
    data->ArrowTarget = info.OldTarget;
    data->ArrowProperties = info.OldProperties;
  }
  SetModified(true);
}

void TCircuitDatabase::UndoUpdateTextBox(TTextBoxUpdateInfo& info) {
  if (!info.TextBox) return;
  // The saved data is moved, not copied, so the entry is left without it and the box's newer data
  // is released.
  info.TextBox->AuxData = std::move(info.OldData);
  info.TextBox->Selected = true;
  RebuildSelectionList();
  SetModified(true);
}

}  // namespace zelk
