// What the undo journal's entries do to the circuit: the typed pushes that
// check their records, the dispatcher that takes back the newest entry and
// the reverts of the kinds recorded here.  The journal itself
// (UndoJournal.h) only keeps the entries.

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"

namespace zelk {

namespace {

template <class T>
T* PayloadAs(TUndoEntry& entry) {
  return dynamic_cast<T*>(entry.Payload.get());
}

// A board's windows carry its label in their caption.
void RenewBoardCaption(const TDigitComp& component) {
  if (TVEX8Computer* window = BoardWindowOf(component))
    window->UpdateCaption(component.Name, component.Firmware ? component.Firmware->FileName : std::string());
}

}  // namespace

// --- Push operations ---------------------------------------------------------------

int TCircuitDatabase::PushUndoWireBusInsertion(TUndoJournal& journal, std::unique_ptr<TInsertedSegmInfo> info) {
  if (!info) return -1;
  return journal.Push(TUndoKind::WireBusInsertion, std::move(info));
}

int TCircuitDatabase::PushUndoComponentInsertion(TUndoJournal& journal, std::unique_ptr<TInsertedCompInfo> info) {
  if (!info) return -1;
  return journal.Push(TUndoKind::ComponentInsertion, std::move(info));
}

int TCircuitDatabase::PushUndoSegmentDelete(TUndoJournal& journal, std::unique_ptr<TDeletedSegmInfo> info) {
  if (!info || !info->Segment) return -1;
  return journal.Push(TUndoKind::SegmentDelete, std::move(info));
}

int TCircuitDatabase::PushUndoComponentDelete(TUndoJournal& journal, std::unique_ptr<TDeletedCompInfo> info) {
  if (!info || !info->Component) return -1;
  return journal.Push(TUndoKind::ComponentDelete, std::move(info));
}

int TCircuitDatabase::PushUndoSelectionDelete(TUndoJournal& journal, TUndoJournal subJournal, TNamedSegmentList named) {
  auto info = std::make_unique<TSelectionDeleteInfo>();
  info->SubJournal = std::move(subJournal);
  info->NewlyNamed = std::move(named);
  return journal.Push(TUndoKind::SelectionDelete, std::move(info));
}

int TCircuitDatabase::PushUndoMovedSegment(TUndoJournal& journal, std::unique_ptr<TMovedSegmInfo> info) {
  if (!info || !info->Segment) return -1;
  return journal.Push(TUndoKind::MovedSegment, std::move(info));
}

int TCircuitDatabase::PushUndoMovedComponent(TUndoJournal& journal, std::unique_ptr<TMovedCompInfo> info) {
  if (!info || !info->Component) return -1;
  return journal.Push(TUndoKind::MovedComponent, std::move(info));
}

int TCircuitDatabase::PushUndoMove(TUndoJournal& journal, TGridPoint offset, TUndoJournal subJournal) {
  auto info = std::make_unique<TMoveInfo>();
  info->Offset = offset;
  info->SubJournal = std::move(subJournal);
  return journal.Push(TUndoKind::Move, std::move(info));
}

int TCircuitDatabase::PushUndoPaste(TUndoJournal& journal, TUndoJournal subJournal) {
  auto info = std::make_unique<TPasteInfo>();
  info->SubJournal = std::move(subJournal);
  return journal.Push(TUndoKind::Paste, std::move(info));
}

int TCircuitDatabase::PushUndoTextBoxResize(TUndoJournal& journal, TDigitComp* textBox, TGridPoint oldP1,
                                        TGridPoint oldP2, const TGridRect& oldBounds) {
  if (!textBox) return -1;
  auto info = std::make_unique<TTextBoxResizeInfo>();
  info->TextBox = textBox;
  info->OldP1 = oldP1;
  info->OldP2 = oldP2;
  info->OldBounds = oldBounds;
  return journal.Push(TUndoKind::TextBoxResize, std::move(info));
}

int TCircuitDatabase::PushUndoTextBoxArrow(TUndoJournal& journal, TDigitComp* textBox, int64_t oldTarget,
                                       int32_t oldProperties) {
  if (!textBox) return -1;
  auto info = std::make_unique<TTextBoxArrowInfo>();
  info->TextBox = textBox;
  info->OldTarget = oldTarget;
  info->OldProperties = oldProperties;
  return journal.Push(TUndoKind::TextBoxArrow, std::move(info));
}

int TCircuitDatabase::PushUndoTextBoxUpdate(TUndoJournal& journal, TDigitComp* textBox,
                                        std::unique_ptr<TAuxRecord> oldData) {
  if (!textBox) return -1;
  auto info = std::make_unique<TTextBoxUpdateInfo>();
  info->TextBox = textBox;
  info->OldData = std::move(oldData);
  return journal.Push(TUndoKind::TextBoxUpdate, std::move(info));
}

int TCircuitDatabase::PushUndoIntTimer(TUndoJournal& journal, TDigitComp* timer, int32_t oldPeriod,
                                   const std::string& oldName) {
  if (!timer) return -1;
  auto info = std::make_unique<TIntTimerUpdateInfo>();
  info->Timer = timer;
  info->OldPeriod = oldPeriod;
  info->OldName = oldName;
  return journal.Push(TUndoKind::IntTimer, std::move(info));
}

int TCircuitDatabase::PushUndoTapIndex(TUndoJournal& journal, TDigitComp* tap, const TBusFormat& oldFormat,
                                   bool autoIncrement) {
  if (!tap) return -1;
  auto info = std::make_unique<TTapIndexInfo>();
  info->Tap = tap;
  info->OldFormat = oldFormat;
  info->AutoIncrementRequest = autoIncrement;
  return journal.Push(TUndoKind::TapIndex, std::move(info));
}

int TCircuitDatabase::PushUndoTapGroup(TUndoJournal& journal, TTapGroupArray taps) {
  auto info = std::make_unique<TTapGroupOffsetInfo>();
  info->Taps = std::move(taps);
  return journal.Push(TUndoKind::TapGroup, std::move(info));
}

int TCircuitDatabase::PushUndoFlashRom(TUndoJournal& journal, TDigitComp* board,
                                   std::unique_ptr<TVEX8FirmWare> oldFirmware) {
  if (!board || !oldFirmware) return -1;
  journal.DropSelectionEntry(0);
  auto info = std::make_unique<TFlashRomInfo>();
  info->Board = board;
  info->OldFirmware = std::move(oldFirmware);
  return journal.Push(TUndoKind::FlashRom, std::move(info));
}

int TCircuitDatabase::PushUndoProperties(TUndoJournal& journal, TDigitComp* component, int32_t oldClockRateIndex,
                                     int32_t oldInitialValue, const std::string& oldName) {
  if (!component) return -1;
  auto info = std::make_unique<TPropCompInfo>();
  info->Component = component;
  info->OldClockRateIndex = oldClockRateIndex;
  info->OldInitialValue = oldInitialValue;
  info->OldName = oldName;
  return journal.Push(TUndoKind::Properties, std::move(info));
}

int TCircuitDatabase::PushUndoBusIndexes(TUndoJournal& journal, std::vector<std::pair<TDigitComp*, int16_t>> pairs) {
  auto info = std::make_unique<TBusIndexesInfo>();
  info->Pairs = std::move(pairs);
  return journal.Push(TUndoKind::BusIndexes, std::move(info));
}

int TCircuitDatabase::PushUndoBusLabelFlags(TUndoJournal& journal, TDigitComp* bus, const TBusFormat& oldFormat) {
  if (!bus) return -1;
  auto info = std::make_unique<TBusFormatInfo>();
  info->Bus = bus;
  info->OldFormat = oldFormat;
  return journal.Push(TUndoKind::BusLabelFlags, std::move(info));
}

int TCircuitDatabase::PushUndoBusLabelPosition(TUndoJournal& journal, TDigitComp* bus, const TBusFormat& oldFormat) {
  if (!bus) return -1;
  auto info = std::make_unique<TBusFormatInfo>();
  info->Bus = bus;
  info->OldFormat = oldFormat;
  return journal.Push(TUndoKind::BusLabelPosition, std::move(info));
}

int TCircuitDatabase::PushUndoInitialValue(TUndoJournal& journal, TDigitComp* component, int32_t oldClockRateIndex,
                                       int32_t oldInitialValue) {
  if (!component) return -1;
  auto info = std::make_unique<TInitialValueInfo>();
  info->Component = component;
  info->OldClockRateIndex = oldClockRateIndex;
  info->OldInitialValue = oldInitialValue;
  return journal.Push(TUndoKind::InitialValue, std::move(info));
}

int TCircuitDatabase::PushUndoTrackOrder(TUndoJournal& journal, std::vector<TTrackOrderRecord> records,
                                     const std::string& name) {
  auto info = std::make_unique<TTimingVerticalListInfo>();
  info->Records = std::move(records);
  info->Name = name;
  return journal.Push(TUndoKind::TrackOrder, std::move(info));
}

int TCircuitDatabase::PushUndoTimingGroup(TUndoJournal& journal, TUndoJournal subJournal) {
  auto info = std::make_unique<TTimingGroupInfo>();
  info->SubJournal = std::move(subJournal);
  return journal.Push(TUndoKind::TimingGroup, std::move(info));
}

int TCircuitDatabase::PushUndoPaperFormat(TUndoJournal& journal, uint8_t oldIndex) {
  auto info = std::make_unique<TPaperFormatInfo>();
  info->OldIndex = oldIndex;
  return journal.Push(TUndoKind::PaperFormat, std::move(info));
}

void TCircuitDatabase::PushSelectionUndo() { PushUndoSelection(undo_, SelectionCount()); }

// --- Dispatcher ---------------------------------------------------------------------

void TCircuitDatabase::RevertEntry(TUndoEntry& e) {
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
  if (journal.empty() || EditLocked()) return;  // locked: a simulation runs on the circuit
  TUndoEntry* entry = journal.back().get();
  ++reverting_;
  try {
    RevertEntry(*entry);
    if (entry->Kind == TUndoKind::Paste) undo_.DropSelectionEntry(1);
    if (!entry->ErasedNames.empty()) {
      RestoreErasedNames(entry->ErasedNames);
      RebuildNetsAndRenumber();
    }
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseUndoOneStep, e);
  }
  if (--reverting_ == 0) erasedNames_.clear();
  // The entry goes whatever happened; a revert that removed entries below it
  // leaves it still in the journal.
  journal.Remove(entry);
}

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
  PushUndoProperties(undo_, component, component->ClockRateIndex, component->InitialValue, component->Name);
  component->Name = name;
  component->ClockRateIndex = clockRateIndex;
  component->InitialValue = initialValue;
  RenewBoardCaption(*component);
  SetModified(true);
  DoRepaintAll();
  return true;
}

void TCircuitDatabase::SetInitialValueWithUndo(TUndoJournal& journal, TDigitComp* component, int32_t clockRateIndex,
                                           int32_t initialValue) {
  if (!component) return;
  PushUndoInitialValue(journal, component, component->ClockRateIndex, component->InitialValue);
  component->ClockRateIndex = clockRateIndex;
  component->InitialValue = initialValue;
}

void TCircuitDatabase::ReplaceTrackOrderWithUndo(TUndoJournal& journal, const TVerticalList& newOrder) {
  PushUndoTrackOrder(journal, trackOrder_.Records(), trackOrder_.Name);
  trackOrder_.Clear();
  newOrder.CopyTo(&trackOrder_);
}

// --- Reverts of the kinds recorded here -----------------------------------------------

void TCircuitDatabase::UndoSelectionDelete(TSelectionDeleteInfo& info) {
  for (TDigitComp* s : info.NewlyNamed)
    if (s) s->Name.clear();
  info.NewlyNamed.clear();
  while (!info.SubJournal.empty()) UndoOneStep(info.SubJournal);
  RebuildSelectionList();
  RebuildNetsAndRenumber();
}

void TCircuitDatabase::UndoChangeCompProperties(TPropCompInfo& info) {
  if (!info.Component) return;
  info.Component->Name = info.OldName;
  info.Component->ClockRateIndex = info.OldClockRateIndex;
  info.Component->InitialValue = info.OldInitialValue;
  RenewBoardCaption(*info.Component);
  info.Component->Selected = true;
  RebuildSelectionList();
  SetModified(true);
}

void TCircuitDatabase::UndoInitialValue(TInitialValueInfo& info) {
  if (!info.Component) return;
  info.Component->ClockRateIndex = info.OldClockRateIndex;
  info.Component->InitialValue = info.OldInitialValue;
}

void TCircuitDatabase::UndoTrackOrder(TTimingVerticalListInfo& info) {
  trackOrder_.Name = info.Name;
  trackOrder_.Clear();
  for (const TTrackOrderRecord& r : info.Records) trackOrder_.Add(r);
  info.Records.clear();
}

void TCircuitDatabase::UndoTimingGroup(TTimingGroupInfo& info) {
  while (!info.SubJournal.empty()) UndoOneStep(info.SubJournal);
  SetModified(true);
}

void TCircuitDatabase::UndoChangeBusLabelFlags(TBusFormatInfo& info) {
  if (!info.Bus) return;
  info.Bus->BusFormat = info.OldFormat;
  info.Bus->Selected = true;
  RebuildSelectionList();
  SetModified(true);
}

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
  ReindexObject(*info.TextBox);
  info.TextBox->Selected = true;
  RebuildSelectionList();
  SetModified(true);
}

void TCircuitDatabase::UndoTextBoxArrow(TTextBoxArrowInfo& info) {
  if (!info.TextBox) return;
  if (auto* data = dynamic_cast<TTextBoxData*>(info.TextBox->AuxData.get())) {
    data->ArrowTarget = info.OldTarget;
    data->ArrowProperties = info.OldProperties;
  }
  SetModified(true);
}

void TCircuitDatabase::UndoUpdateTextBox(TTextBoxUpdateInfo& info) {
  if (!info.TextBox) return;
  info.TextBox->AuxData = std::move(info.OldData);
  info.TextBox->Selected = true;
  RebuildSelectionList();
  SetModified(true);
}

}  // namespace zelk
