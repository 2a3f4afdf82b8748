// What the undo journal's entries do to the circuit: the player's dispatcher
// that takes back the newest entry and its reverts, and the database's entry
// points into it.  The journal itself (UndoJournal.h) only keeps the entries,
// and the typed pushes (UndoPushes.h) only fill it.

#include "circuit/database/UndoPlayer.h"

#include "circuit/values/TraceSites.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"

namespace zelk {

namespace {

// Turns journal entries back into circuit changes. Undo hands the database's journal to
// UndoOneStep, which holds the database in its revert state, lets RevertEntry choose the revert by
// kind, gives erased bus names back and then removes the entry. Grouped edits keep a sub-journal
// that their revert drains through UndoOneStep again, so steps and revert scopes nest. The free
// functions at the end work the other way: they record the old values first and then change the
// object.
template <class T>
T* PayloadAs(TUndoEntry& entry) {
  // A missing payload and one of another type both give null, on which the dispatcher skips the
  // revert; UndoOneStep still removes the entry.
  return dynamic_cast<T*>(entry.Payload.get());
}

// A board's windows carry its label in their caption.
void RenewBoardCaption(const TDigitComp& component) {
  // A component without a board window is passed over; one without firmware shows an empty file
  // name.
  if (TVEX8Computer* window = BoardWindowOf(component))
    window->UpdateCaption(component.Name, component.Firmware ? component.Firmware->FileName : std::string());
}

// Holds the database in its revert state while an entry is taken back.
class TRevertScope {
 public:
  // The destructor makes the matching EndRevert call on each way out of the block. Sub-journal
  // steps open a scope inside the outer one, so the calls come nested and have to stay paired.
  explicit TRevertScope(TCircuitDatabase& db) : db_(db) { db_.BeginRevert(); }
  ~TRevertScope() { db_.EndRevert(); }
  // A copy would call EndRevert a second time for one BeginRevert.
  TRevertScope(const TRevertScope&) = delete;
  TRevertScope& operator=(const TRevertScope&) = delete;

 private:
  TCircuitDatabase& db_;
};

}  // namespace

// --- Entry points of the database ------------------------------------------------------

void TCircuitDatabase::Undo() { TUndoPlayer(*this).UndoOneStep(undo_); }

bool TCircuitDatabase::UndoSelection() { return TUndoPlayer(*this).UndoIfLastKind(TUndoKind::Selection, undo_); }

// --- Dispatcher ---------------------------------------------------------------------

void TUndoPlayer::RevertEntry(TUndoEntry& e) {
  // Each case that needs a payload casts to the type the typed push stores for that kind, so the
  // two must change together. A new kind without a case falls to the default: its entry goes and
  // the circuit stays as it is.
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
      if (auto* p = PayloadAs<TIntTimerUpdateInfo>(e)) db_.UndoUpdateIntTimer(*p);
      break;
    case TUndoKind::TapIndex:
      if (auto* p = PayloadAs<TTapIndexInfo>(e)) UndoUpdateBusTap(db_, *p);
      break;
    case TUndoKind::TapGroup:
      if (auto* p = PayloadAs<TTapGroupOffsetInfo>(e)) UndoTapsGroupUpdate(db_, p->Taps);
      break;
    case TUndoKind::FlashRom:
      if (auto* p = PayloadAs<TFlashRomInfo>(e)) UndoLoadVEX8FlashRom(db_, *p);
      break;
    case TUndoKind::Properties:
      if (auto* p = PayloadAs<TPropCompInfo>(e)) UndoChangeCompProperties(*p);
      break;
    case TUndoKind::BusIndexes:
      if (auto* p = PayloadAs<TBusIndexesInfo>(e)) UndoChangeBusSegmentSetIndexes(db_, *p);
      break;
    // This kind and the next share one payload type, so only the kind tells how much of the old
    // format goes back.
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
    // Selection entries are pushed with a null payload, so there is nothing to cast. The revert
    // empties the selection and does not bring an earlier one back.
    case TUndoKind::Selection:
      db_.ClearSelection();
      break;
    case TUndoKind::PaperFormat:
      if (auto* p = PayloadAs<TPaperFormatInfo>(e)) db_.SetPaperFormatNoUndo(p->OldIndex);
      break;
    default:
      break;  // a kind without revert is simply dropped
  }
}

void TUndoPlayer::UndoOneStep(TUndoJournal& journal) {
  // Sub-journal loops end because each unlocked call takes its entry out. They depend on the
  // circuit staying unlocked after the outer step has passed this test.
  if (journal.empty() || db_.EditLocked()) return;  // locked: a simulation runs on the circuit
  // The entry is held through a unique_ptr, so its address stays good when a revert erases others
  // and the vector shifts.
  TUndoEntry* entry = journal.back().get();
  {
    // The inner block ends the revert state before the entry, with whatever it still owns, is
    // destroyed below.
    TRevertScope reverting(db_);
    try {
      RevertEntry(*entry);
      // The paste entry is still on top here, so depth 1 is the entry right under it. From Move,
      // Selection, Paste this takes index 3 - 1 - 1 = 1, and after the final Remove only Move is
      // left.
      if (entry->Kind == TUndoKind::Paste) db_.UndoJournal().DropSelectionEntry(1);
      // Names go back once the revert has finished, and the nets are rebuilt after them so that
      // they follow the restored names. A revert that throws skips both.
      if (!entry->ErasedNames.empty()) {
        db_.RestoreErasedNames(entry->ErasedNames);
        db_.RebuildNetsAndRenumber();
      }
    } catch (const std::exception& e) {
      // A failing sub-step is caught in its own call, so the group's loop goes on with the
      // remaining sub-entries.
      db_.ReportException(TTraceSite::CircuitDatabaseUndoOneStep, e);
    }
  }
  // The entry goes whatever happened; a revert that removed entries below it
  // leaves it still in the journal.
  journal.Remove(entry);
}

bool TUndoPlayer::UndoIfLastKind(TUndoKind kind, TUndoJournal& journal) {
  // The empty test comes first because back() needs an entry; an empty journal thus answers false
  // even for None.
  if (journal.empty() || journal.back()->Kind != kind) return false;
  UndoOneStep(journal);
  return true;
}

// --- Reverts of the kinds recorded here -----------------------------------------------

void TUndoPlayer::UndoSelectionDelete(TSelectionDeleteInfo& info) {
  // The bus-name recovery of the delete gave these names, so they are taken away before the
  // sub-steps put the deleted objects back.
  for (TDigitComp* s : info.NewlyNamed)
    if (s) s->Name.clear();
  info.NewlyNamed.clear();
  while (!info.SubJournal.empty()) UndoOneStep(info.SubJournal);
  // Both rebuilds wait for the end of the loop, so they work on the circuit with the whole group
  // taken back.
  db_.RebuildSelectionList();
  db_.RebuildNetsAndRenumber();
}

void TUndoPlayer::UndoChangeCompProperties(TPropCompInfo& info) {
  if (!info.Component) return;
  info.Component->Name = info.OldName;
  info.Component->ClockRateIndex = info.OldClockRateIndex;
  info.Component->InitialValue = info.OldInitialValue;
  // Must follow the name assignment, since the caption is made from the component's present name.
  RenewBoardCaption(*info.Component);
  info.Component->Selected = true;
  db_.RebuildSelectionList();
  db_.SetModified(true);
}

// Touches neither the selection nor the modified mark; within a timing group, UndoTimingGroup sets
// the mark once at its end.
void TUndoPlayer::UndoInitialValue(TInitialValueInfo& info) {
  if (!info.Component) return;
  info.Component->ClockRateIndex = info.OldClockRateIndex;
  info.Component->InitialValue = info.OldInitialValue;
}

void TUndoPlayer::UndoTrackOrder(TTimingVerticalListInfo& info) {
  db_.TrackOrder().Name = info.Name;
  db_.TrackOrder().Clear();
  // Records are added in their stored sequence, which restores the order of the tracks.
  for (const TTrackOrderRecord& r : info.Records) db_.TrackOrder().Add(r);
  info.Records.clear();
}

// Newest first matters when one component was changed twice: going 0 to 1 to 2 recorded old values
// 0 and 1, and the undo writes 1, then 0.
void TUndoPlayer::UndoTimingGroup(TTimingGroupInfo& info) {
  while (!info.SubJournal.empty()) UndoOneStep(info.SubJournal);
  db_.SetModified(true);
}

void TUndoPlayer::UndoChangeBusLabelFlags(TBusFormatInfo& info) {
  if (!info.Bus) return;
  // Replaces the whole format, not just the flags.
  info.Bus->BusFormat = info.OldFormat;
  info.Bus->Selected = true;
  db_.RebuildSelectionList();
  db_.SetModified(true);
}

// Copies back the two label fields alone, so the rest of the bus's present format stays, and so
// does the selection.
void TUndoPlayer::UndoChangeBusLabelPosition(TBusFormatInfo& info) {
  if (!info.Bus) return;
  info.Bus->BusFormat.LabelPosition = info.OldFormat.LabelPosition;
  info.Bus->BusFormat.LabelFlags = info.OldFormat.LabelFlags;
  db_.SetModified(true);
}

void TUndoPlayer::UndoResizeTextBox(TTextBoxResizeInfo& info) {
  if (!info.TextBox) return;
  info.TextBox->P1 = info.OldP1;
  info.TextBox->P2 = info.OldP2;
  info.TextBox->Bounds = info.OldBounds;
  // Comes after the old points and bounds are set, so the box is indexed at its old place and not
  // at the resized one.
  db_.ReindexObject(*info.TextBox);
  info.TextBox->Selected = true;
  db_.RebuildSelectionList();
  db_.SetModified(true);
}

void TUndoPlayer::UndoTextBoxArrow(TTextBoxArrowInfo& info) {
  if (!info.TextBox) return;
  // Data that is missing or of another type leaves the arrow as it is.
  if (auto* data = dynamic_cast<TTextBoxData*>(info.TextBox->AuxData.get())) {
    data->ArrowTarget = info.OldTarget;
    data->ArrowProperties = info.OldProperties;
  }
  db_.SetModified(true);
}

void TUndoPlayer::UndoUpdateTextBox(TTextBoxUpdateInfo& info) {
  if (!info.TextBox) return;
  // Ownership passes to the text box and leaves the payload empty, so this revert works once per
  // entry.
  info.TextBox->AuxData = std::move(info.OldData);
  info.TextBox->Selected = true;
  db_.RebuildSelectionList();
  db_.SetModified(true);
}

// --- Edits recording their own entries ---------------------------------------------

void PushSelectionUndo(TCircuitDatabase& db) { PushUndoSelection(db.UndoJournal(), db.SelectionCount()); }

bool ChangeCompProperties(TCircuitDatabase& db, TDigitComp* component, const std::string& name, int32_t clockRateIndex,
                          int32_t initialValue) {
  if (!component || db.EditLocked()) return false;  // a run holds the circuit
  // Nothing changed: no undo entry and the circuit stays as it was.
  if (component->Name == name && component->ClockRateIndex == clockRateIndex && component->InitialValue == initialValue)
    return false;
  // Has to precede the assignments below, as it reads the old values from the component. The
  // payload keeps its own copy of the name.
  PushUndoProperties(db.UndoJournal(), component, component->ClockRateIndex, component->InitialValue, component->Name);
  component->Name = name;
  component->ClockRateIndex = clockRateIndex;
  component->InitialValue = initialValue;
  RenewBoardCaption(*component);
  db.SetModified(true);
  db.Events().RepaintAll();
  return true;
}

// Records an entry even when the values are equal, unlike ChangeCompProperties, and neither tests
// the edit lock nor sets the modified mark.
void SetInitialValueWithUndo(TUndoJournal& journal, TDigitComp* component, int32_t clockRateIndex,
                             int32_t initialValue) {
  if (!component) return;
  PushUndoInitialValue(journal, component, component->ClockRateIndex, component->InitialValue);
  component->ClockRateIndex = clockRateIndex;
  component->InitialValue = initialValue;
}

void ReplaceTrackOrderWithUndo(TCircuitDatabase& db, TUndoJournal& journal, const TVerticalList& newOrder) {
  TVerticalList& order = db.TrackOrder();
  // The order is a reference to the live list, so its records must be in the payload before Clear.
  // For the same reason newOrder must not be that list itself: it would be emptied before the
  // copy.
  PushUndoTrackOrder(journal, order.Records(), order.Name);
  order.Clear();
  newOrder.CopyTo(&order);
}

}  // namespace zelk
