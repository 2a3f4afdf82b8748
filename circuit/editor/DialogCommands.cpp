// The property commands of the main window.

#include "circuit/editor/DialogCommands.h"

#include <QAction>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/database/SegmentSets.h"
#include "circuit/database/UndoPlayer.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/BusDialogs.h"
#include "circuit/editor/TapDialogs.h"
#include "circuit/editor/TextBoxDialog.h"
#include "circuit/editor/TimerDialog.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/PropertiesDialog.h"
#include "circuit/settings/Settings.h"
#include "circuit/timing/ui/TimingWindow.h"

namespace zelk::ui {

namespace {

// The object name that ties the constructor to Of: the constructor sets it and Of searches for it.
// If the two differed, Of would return null and InstallDialogCommands would create a second owner
// on its next call.
constexpr const char* kDialogCommandsName = "DialogCommandsOwner";

// Gives the dialog caption for kinds where only the label can be edited, for example "Output 8 LED
// Array" for kind 113. An empty string means that there is no such dialog, and
// EditComponentProperties then stops before opening anything.
std::string LabelOnlyCaption(int kind) {
  switch (kind) {
    case kindBitDisplay:
      return "Output";
    case 111:
    case 112:
      return "Output 4 LED Array";
    case 113:
    case 114:
      return "Output 8 LED Array";
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
      return "Hex Display";
    case kindHex2:
    case kindHex2Bus:
      return "Dual Hex Display";
    default:
      return std::string();
  }
}

}  // namespace

// The window is the QObject parent, so Qt deletes the commands together with it. Of also depends
// on this, because it searches the window's direct children.
TDialogCommands::TDialogCommands(TMainWindow& form) : QObject(&form), form_(form) {
  setObjectName(QString::fromLatin1(kDialogCommandsName));
}

// Returns null until InstallDialogCommands has run for this window.
TDialogCommands* TDialogCommands::Of(const TMainWindow& form) {
  return form.findChild<TDialogCommands*>(QString::fromLatin1(kDialogCommandsName), Qt::FindDirectChildrenOnly);
}

// Finds the object of the last right click for the context commands. A negative kind accepts an
// object of any kind, otherwise the kind must match. Null means no menu, no target, an object that
// no longer exists or one of another kind, so callers must test the result before using it.
TDigitComp* TDialogCommands::ContextObject(int kind) const {
  const TContextMenu* menu = TContextMenu::Of(form_);
  if (!menu || menu->ContextTarget() == 0) return nullptr;
  // The object is looked up by its identifier: it may be gone since.
  TDigitComp* object = form_.Database().FindObjectByID(menu->ContextTarget());
  if (!object) return nullptr;
  if (kind >= 0 && object->Kind != kind) return nullptr;
  return object;
}

// Callers run this before their dialog opens. The new selection and its undo entry therefore stay
// even if the dialog is cancelled, separate from the entry for the edit itself.
void TDialogCommands::SelectAlone(TDigitComp* object) {
  TEditor* editor = TEditor::Of(form_);
  if (!editor || !object) return;
  editor->SelectSingleObject(object);
  PushSelectionUndo(form_.Database());
  editor->UpdateUndoAction();
}

// True means that the caller must stop, and the user has already been told why. Most runners ask
// twice, before the dialog and after it, because exec() keeps processing events and the run state
// can change meanwhile.
bool TDialogCommands::Refused() {
  // A run holds the circuit: nothing is changed until it stops.
  if (form_.EditingAllowed()) return false;
  form_.ShowStatusMessage("Stop the simulation before editing the circuit");
  return true;
}

// Picks a grid point just beside the object so that the dialog does not start on top of it. A
// horizontal bus from (10,20) to (30,20) gives (13,23), below its left end, since its right end
// may be far away. Another object with Right 30 and Top 20 gives (33,22).
QPoint TDialogCommands::NearPoint(const TDigitComp& object) const {
  const TGridRect b = Normalised(object.Bounds);
  const TGridPoint g = object.Kind == kindBus && b.Top == b.Bottom ? TGridPoint{b.Left + 3, b.Bottom + 3}
                                                                   : TGridPoint{b.Right + 3, b.Top + 2};
  const TPixelPoint p = form_.GridToPixel(g);
  // Dialogs are placed in screen coordinates, so the canvas pixel has to be mapped. Without a
  // canvas the unmapped pixel is used.
  return form_.Canvas() ? form_.Canvas()->mapToGlobal(QPoint(p.X, p.Y)) : QPoint(p.X, p.Y);
}

// --- Context commands -------------------------------------------------------------------------

void TDialogCommands::EditContextComponent() {
  TDigitComp* object = ContextObject(-1);
  // Tested before SelectAlone, so a kind without properties leaves the selection and the undo list
  // as they were.
  if (!object || !KindHasProperties(object->Kind)) return;
  SelectAlone(object);
  ObjectPropertiesRequested(*object);
}

void TDialogCommands::EditContextBusLabels() {
  TDigitComp* bus = ContextObject(kindBus);
  if (!bus) return;
  SelectAlone(bus);
  form_.ShowStatusMessage("Modify the Bus Labels On/Off flags");
  RunBusLabelsDialog(bus);
}

void TDialogCommands::EditContextBusIndexes() {
  TDigitComp* bus = ContextObject(kindBus);
  if (!bus) return;
  // SelectAlone is not called here, unlike in the bus labels command: RunBusIndexesDialog makes
  // its own selection through SelectSegmentSet and pushes the undo entry for it.
  form_.ShowStatusMessage("Modify the Bus Indexes");
  RunBusIndexesDialog(bus);
}

void TDialogCommands::EditContextBusName() {
  if (ContextObject(kindBus)) form_.ShowStatusMessage("Modify the Bus Name and its Wire Names");
}

void TDialogCommands::EditContextIntTimer() {
  TDigitComp* timer = ContextObject(kindTimer);
  // EditingAllowed is asked here, ahead of SelectAlone, so that during a run the command ends
  // silently with the selection untouched. Refused inside the runner would come too late for that.
  if (!timer || !IntTimerDataOf(*timer) || !form_.EditingAllowed()) return;
  SelectAlone(timer);
  form_.ShowStatusMessage("Modify Interrupt Timer properties");
  RunIntTimerDialog(timer);
}

// Chooses the runner by kind, both for the editor's requests and for EditContextComponent. It does
// not touch the selection, and each runner makes its own checks. Kinds not listed go to
// EditComponentProperties, which ignores those without properties.
void TDialogCommands::ObjectPropertiesRequested(TDigitComp& object) {
  switch (object.Kind) {
    case kindBus:
      RunBusLabelsDialog(&object);
      break;
    case kindTimer:
      RunIntTimerDialog(&object);
      break;
    case kindBusTap: {
      // Right after an insertion in auto-increment mode the next tap's way is asked too.
      const TEditor* editor = TEditor::Of(form_);
      RunTapDialog(&object,
                   editor && editor->Mode() == TEditorMode::Insert ? TTapSequence::Continue : TTapSequence::Single);
      break;
    }
    case kindBusSplit:
      RunSplitDialog(&object);
      break;
    case kindTextBox:
      RunTextBoxDialog(&object);
      break;
    default:
      EditComponentProperties(&object);
      break;
  }
}

void TDialogCommands::EditContextTap() {
  TDigitComp* tap = ContextObject(kindBusTap);
  if (!tap) return;
  SelectAlone(tap);
  form_.ShowStatusMessage("Modify the Bus Tap properties");
  RunTapDialog(tap, TTapSequence::Single);
}

void TDialogCommands::ViewContextSplit() {
  TDigitComp* split = ContextObject(kindBusSplit);
  if (!split) return;
  SelectAlone(split);
  form_.ShowStatusMessage("View the Bus Split properties");
  RunSplitDialog(split);
}

// Works on the selection rather than on the right-clicked object, and changes the circuit while
// the dialog is still open. Each step moves the taps at once; OK then records the undo entry, and
// any other ending puts the taps back.
void TDialogCommands::EditSelectedTapIndexes() {
  TCircuitDatabase& db = form_.Database();
  TEditor* editor = TEditor::Of(form_);
  if (!editor || Refused()) return;
  // Filled before the first step. Both endings need it: SaveUndoSelectedTapIndexes to record the
  // change and UndoTapsGroupUpdate to reverse it.
  TTapGroupArray taps;
  if (!db.GetSelectedTaps(taps)) return;
  editor->FrameSelection();
  // The feedback is taken off the canvas for the time of the dialog. DrawFeedback at the end
  // brings it back after either ending.
  editor->EraseFeedback();
  editor->InvalidateHighlight();
  TTapSelectionDialog dialog(&form_);
  dialog.OnStep = [&db, editor](TTapSelectionDialog&, int step, bool& canDecrement, bool& canIncrement) {
    // The two flags are passed on in the opposite order to the lambda's own parameters. Both are
    // bool references, so the compiler would not notice if they were swapped.
    if (UpdateSelectedTapIndexes(db, step, canIncrement, canDecrement)) editor->InvalidateHighlight();
  };
  // The dialog goes beside the frame of the whole selection, so FrameSelection has to run first. A
  // frame with Right 40 and Top 10 gives grid point (43,12).
  const TGridRect frame = Normalised(editor->Frame());
  const TPixelPoint p = form_.GridToPixel({frame.Right + 3, frame.Top + 2});
  PlaceDialogNear(&dialog, form_.Canvas() ? form_.Canvas()->mapToGlobal(QPoint(p.X, p.Y)) : QPoint(p.X, p.Y));
  form_.NotifyDialogPending();
  // Everything but OK is Cancel: the taps go back to where they were.
  if (dialog.exec() == QDialog::Accepted) {
    if (SaveUndoSelectedTapIndexes(db, taps)) {
      editor->InvalidateHighlight();
      editor->UpdateUndoAction();
    }
  } else {
    UndoTapsGroupUpdate(db, taps);
    editor->InvalidateHighlight();
  }
  editor->DrawFeedback();
  form_.RepaintCanvas();
}

// --- Runners ----------------------------------------------------------------------------------

void TDialogCommands::EditComponentProperties(TDigitComp* object) {
  if (!object || !KindHasProperties(object->Kind) || Refused()) return;
  TCircuitDatabase& db = form_.Database();
  TPropertiesDialog dialog(&form_);
  // The kind drives two switches: this one fills the dialog, the one after exec() reads it with
  // the matching getter. A kind with more than a label needs a case in both, or its edited value
  // is not read back.
  const int kind = object->Kind;
  switch (kind) {
    case kindClock:
      dialog.EditClock(object->Name, object->ClockRateIndex, object->InitialValue);
      break;
    case kindSwitch:
      dialog.EditSwitchInput(object->Name, object->InitialValue);
      break;
    case kindPushButton:
      dialog.EditPushButton(object->Name, object->InitialValue);
      break;
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus:
      dialog.EditDipSwitch(object->Name, kind, object->InitialValue);
      break;
    // The file details are only passed in for display. After OK this kind takes the default branch
    // below, which reads back just the label.
    case kindFSM: {
      TComponentFileInfo file;
      GetFSMFileInfo(db, *object, file.Name, file.Size, file.DateTime);
      dialog.EditFSM(object->Name, file);
      break;
    }
    case kindVEX8: {
      TComponentFileInfo file;
      // The board counts as loaded only if the query succeeds and also yields a file name.
      const bool loaded = GetVEX8FirmwareInfo(*object, file.Name, file.Size, file.DateTime) && !file.Name.empty();
      dialog.EditVEX8Board(object, object->Name, loaded, file);
      break;
    }
    default: {
      const std::string caption = LabelOnlyCaption(kind);
      // Reached by a kind that KindHasProperties accepts but that has neither a case above nor a
      // caption: no dialog opens.
      if (caption.empty()) return;
      dialog.EditLabelOnly(caption, object->Name);
      break;
    }
  }
  PlaceDialogNear(&dialog, NearPoint(*object));
  form_.NotifyDialogPending();
  if (dialog.exec() != QDialog::Accepted) return;
  // The run may have started while the dialog was open.
  if (Refused()) return;
  // Starting from the stored values lets one ChangeCompProperties call serve all these kinds. A
  // clock replaces all three, a switch keeps its rate, and a hex display changes only its label.
  std::string label = object->Name;
  int32_t rate = object->ClockRateIndex;
  int32_t value = object->InitialValue;
  switch (kind) {
    case kindClock:
      dialog.GetClockResult(label, rate, value);
      break;
    case kindSwitch:
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus:
      dialog.GetValueResult(label, value);
      break;
    case kindPushButton:
      dialog.GetPressedResult(label, value);
      break;
    default:
      label = dialog.GetLabel();
      break;
  }
  // The undo action and the canvas are refreshed only when the database reports a change.
  if (ChangeCompProperties(db, object, label, rate, value)) {
    if (TEditor* editor = TEditor::Of(form_)) {
      editor->InvalidateDrawingRect(object->Bounds);
      editor->UpdateUndoAction();
    }
    form_.RepaintCanvas();
  }
}

void TDialogCommands::RunBusLabelsDialog(TDigitComp* bus) {
  if (!bus || bus->Kind != kindBus || Refused()) return;
  TBusLabelsDialog dialog(&form_);
  // A bus may have no segment set; the dialog then gets empty names.
  const std::string name = bus->SegmentSet ? bus->SegmentSet->GetBusName() : std::string();
  const std::string prefix = bus->SegmentSet ? bus->SegmentSet->GetBusShortName() : std::string();
  dialog.SetData(bus->BusFormat, name, prefix);
  PlaceDialogNear(&dialog, NearPoint(*bus));
  form_.NotifyDialogPending();
  if (dialog.exec() != QDialog::Accepted || Refused()) return;
  TBusFormat format{};
  dialog.GetResult(format);
  if (ChangeBusLabelFlags(form_.Database(), bus, format)) {
    if (TEditor* editor = TEditor::Of(form_)) {
      editor->InvalidateHighlight();
      editor->UpdateUndoAction();
    }
    form_.RepaintCanvas();
  }
}

void TDialogCommands::RunBusIndexesDialog(TDigitComp* bus) {
  if (!bus || bus->Kind != kindBus || Refused()) return;
  TCircuitDatabase& db = form_.Database();
  TEditor* editor = TEditor::Of(form_);
  // This test comes before the selection below, so a bus without a size leaves the selection and
  // the undo list alone.
  if (bus->BusFormat.Width < 1) {
    form_.ShowStatusMessage("The bus has no size yet: its indexes cannot be set");
    return;
  }
  // The selection is made before the dialog opens, so it and its undo entry remain after Cancel.
  // SelectSegmentSet stands first in the condition and therefore runs even without an editor.
  if (db.SelectSegmentSet(bus->P1, bus, false) && editor) {
    PushSelectionUndo(db);
    editor->FrameSelection();
    editor->InvalidateHighlight();
    editor->UpdateUndoAction();
  }
  TBusIndexesDialog dialog(&form_);
  const std::string name = bus->SegmentSet ? bus->SegmentSet->GetBusName() : std::string();
  const std::string prefix = bus->SegmentSet ? bus->SegmentSet->GetBusShortName() : std::string();
  if (!dialog.SetData(bus->BusFormat, name, prefix)) return;
  PlaceDialogNear(&dialog, NearPoint(*bus));
  form_.NotifyDialogPending();
  if (dialog.exec() != QDialog::Accepted || Refused()) return;
  TBusFormat format{};
  // The order matters: GetResult fills the format that ChangeBusSegmentSetIndexes then applies,
  // and if it returns false the bus is left unchanged.
  if (dialog.GetResult(format) && ChangeBusSegmentSetIndexes(db, bus, format) && editor) {
    editor->InvalidateHighlight();
    editor->UpdateUndoAction();
    form_.RepaintCanvas();
  }
}

void TDialogCommands::RunIntTimerDialog(TDigitComp* timer) {
  // One null test covers both a missing timer and an object that carries no timer data.
  TIntTimerData* record = timer ? IntTimerDataOf(*timer) : nullptr;
  if (!record || Refused()) return;
  TTimerDialog dialog(&form_);
  // The dialog gets a separate record holding just the slots, and the same record takes its
  // answer. The timer's own data stays untouched until UpdateIntTimer, so Cancel needs no
  // restoring.
  TIntTimerData copy;
  copy.Slots = record->Slots;
  dialog.SetData(timer->Name, copy);
  PlaceDialogNear(&dialog, NearPoint(*timer));
  form_.NotifyDialogPending();
  if (dialog.exec() != QDialog::Accepted || Refused()) return;
  std::string label;
  dialog.GetData(label, copy);
  if (form_.Database().UpdateIntTimer(timer, label, copy)) {
    if (TEditor* editor = TEditor::Of(form_)) {
      editor->InvalidateDrawingRect(timer->Bounds);
      editor->UpdateUndoAction();
    }
    form_.RepaintCanvas();
  }
}

void TDialogCommands::RunTapDialog(TDigitComp* tap, TTapSequence sequence) {
  if (!tap || tap->Kind != kindBusTap || Refused()) return;
  TCircuitDatabase& db = form_.Database();
  const TBusTapInfo info = GetBusTapInfo(db, *tap);
  TTapPropertiesDialog dialog(&form_);
  dialog.Setup(info, sequence);
  PlaceDialogNear(&dialog, NearPoint(*tap));
  form_.NotifyDialogPending();
  if (dialog.exec() != QDialog::Accepted || Refused()) return;
  int32_t index = 0, direction = 1;
  dialog.GetResult(index, direction);
  // The dialog answers +1 or -1.
  if (UpdateBusTap(db, tap, sequence, index, static_cast<TTapNumbering>(direction))) {
    if (TEditor* editor = TEditor::Of(form_)) {
      editor->InvalidateHighlight();
      editor->UpdateUndoAction();
    }
    form_.RepaintCanvas();
  }
}

// Refused is not asked and the result of exec() is ignored: the dialog only shows the wiring and
// nothing is stored, so it may also open during a run.
void TDialogCommands::RunSplitDialog(TDigitComp* split) {
  if (!split || split->Kind != kindBusSplit) return;
  const TSplitWiringInfo info = GetSplitWiringInfo(form_.Database(), *split);
  TSplitPropertiesDialog dialog(&form_);
  dialog.SetData(info);
  PlaceDialogNear(&dialog, NearPoint(*split));
  form_.NotifyDialogPending();
  dialog.exec();
}

void TDialogCommands::EditContextTextBox() {
  TDigitComp* box = ContextObject(kindTextBox);
  if (!box || !TextBoxDataOf(*box) || !form_.EditingAllowed()) return;
  SelectAlone(box);
  form_.ShowStatusMessage("Edit Text Box properties");
  RunTextBoxDialog(box);
}

// Only begins the arrow. Old feedback and the selection frame are cleared first, then the editor
// is put into its arrow state and the user is asked to click the target component.
void TDialogCommands::StartTextBoxArrow() {
  TEditor* editor = TEditor::Of(form_);
  if (!editor || !form_.Settings().TextBoxArrowsEnabled || !form_.EditingAllowed()) return;
  TDigitComp* box = ContextObject(kindTextBox);
  if (!box || !TextBoxDataOf(*box)) return;
  editor->ClearFeedback();
  editor->ClearSelectionFrame();
  editor->StartTextBoxArrow(box);
  form_.ShowStatusMessage("Click on a component to point the Text Box Arrow...");
  editor->DrawFeedback();
}

void TDialogCommands::ClearContextTextBoxArrow() {
  TEditor* editor = TEditor::Of(form_);
  if (!editor || !form_.Settings().TextBoxArrowsEnabled || !form_.EditingAllowed()) return;
  TDigitComp* box = ContextObject(kindTextBox);
  if (!box || !TextBoxDataOf(*box)) return;
  editor->ClearFeedback();
  form_.ResetEditorState();
  editor->ClearSelectionFrame();
  // Undo and repaint follow only if the database reports a change, while the status message below
  // appears in either case.
  if (form_.Database().ClearTextBoxArrow(box)) {
    editor->UpdateUndoAction();
    form_.RepaintCanvas();
  }
  form_.ShowStatusMessage("Text Box Arrow Cleared");
  editor->DrawFeedback();
}

void TDialogCommands::RunTextBoxDialog(TDigitComp* textBox) {
  const TTextBoxData* data = textBox ? TextBoxDataOf(*textBox) : nullptr;
  if (!data || Refused()) return;
  TTextBoxDialog dialog(&form_);
  dialog.SetData(*data, static_cast<uint32_t>(form_.ColourSet()[0]));
  PlaceDialogNear(&dialog, NearPoint(*textBox));
  form_.NotifyDialogPending();
  if (dialog.exec() != QDialog::Accepted || Refused()) return;
  TTextBoxData result;
  // The arrow fields are carried over from the stored record, because UpdateTextBox receives the
  // complete new record. Without these two lines they would start from their defaults. Arrows are
  // set and cleared by the two arrow commands.
  result.ArrowTarget = data->ArrowTarget;
  result.ArrowProperties = data->ArrowProperties;
  dialog.GetData(result);
  // Accepted without a change: nothing is recorded.
  const auto same = [](const TTextBoxData& a, const TTextBoxData& b) {
    // Compares the text and appearance but not the arrow fields, which were just copied. A new
    // field that the dialog can edit must be added here, otherwise a change to that field alone
    // would be dropped as no change.
    return a.Text == b.Text && a.Bordered == b.Bordered && a.Opaque == b.Opaque && a.Shadowed == b.Shadowed &&
           a.BackgroundColor == b.BackgroundColor && a.BorderColor == b.BorderColor && a.ShadowColor == b.ShadowColor &&
           a.FontNameIndex == b.FontNameIndex && a.FontHeightIndex == b.FontHeightIndex && a.FontColor == b.FontColor &&
           a.Bold == b.Bold && a.Italic == b.Italic && a.TextMargin == b.TextMargin && a.TextAlign == b.TextAlign;
  };
  if (same(*data, result)) return;
  form_.Database().UpdateTextBox(textBox, result);
  if (TEditor* editor = TEditor::Of(form_)) {
    editor->InvalidateDrawingRect(textBox->Bounds);
    editor->UpdateUndoAction();
  }
  form_.RepaintCanvas();
}

// --- Installation -----------------------------------------------------------------------------

void InstallDialogCommands(TMainWindow& form) {
  // Makes a second call harmless: without it each action would be connected twice and would run
  // its command twice.
  if (TDialogCommands::Of(form)) return;
  auto* commands = new TDialogCommands(form);
  // Enables an action and connects it to a command; a name the window does not have is skipped.
  // The work is captured by value because the connection outlives this call.
  auto bind = [&form](const char* name, std::function<void()> work) {
    QAction* a = form.Action(name);
    if (!a) return;
    a->setEnabled(true);
    QObject::connect(a, &QAction::triggered, &form, [&form, work] {
      // True means that the window is already busy. The command is then dropped, and EndBusy is
      // not called because this call did not begin anything.
      if (form.BeginBusy()) return;
      try {
        work();
      } catch (const std::exception& e) {
        // Exceptions must not escape into Qt's signal delivery. Catching them here also lets
        // control reach EndBusy, so the window does not stay busy after a failed command.
        form.ReportFailure("EditContextComponent", e);
      }
      form.EndBusy();
    });
  };
  bind("ToolProperties", [commands] { commands->EditContextComponent(); });
  bind("ToolBusLabelFlags", [commands] { commands->EditContextBusLabels(); });
  bind("ToolBusIndexes", [commands] { commands->EditContextBusIndexes(); });
  bind("ToolBusNameAndAliases", [commands] { commands->EditContextBusName(); });
  bind("ToolInterruptTimerProperties", [commands] { commands->EditContextIntTimer(); });
  bind("ToolTapProperties", [commands] { commands->EditContextTap(); });
  bind("ToolTextBoxProperties", [commands] { commands->EditContextTextBox(); });
  bind("ToolDefineTextBoxArrow", [commands] { commands->StartTextBoxArrow(); });
  bind("ToolClearTextBoxArrow", [commands] { commands->ClearContextTextBoxArrow(); });
  if (QAction* a = form.Action("ToolTextBoxProperties")) a->setText(QStringLiteral("Text Box Properties"));
  bind("ToolSplitProperties", [commands] { commands->ViewContextSplit(); });
  bind("ToolTapMultiSelection", [commands] { commands->EditSelectedTapIndexes(); });
  if (QAction* a = form.Action("ToolTapProperties")) a->setText(QStringLiteral("Tap Properties"));
  if (QAction* a = form.Action("ToolSplitProperties")) a->setText(QStringLiteral("Split Properties"));
  if (QAction* a = form.Action("ToolBusLabelFlags")) a->setText(QStringLiteral("Bus Labels..."));
  if (QAction* a = form.Action("ToolBusIndexes")) a->setText(QStringLiteral("Bus Indexes..."));
  if (QAction* a = form.Action("ToolBusNameAndAliases")) a->setText(QStringLiteral("Bus Name and Wire Aliases... "));
  if (QAction* a = form.Action("ToolInterruptTimerProperties"))
    a->setText(QStringLiteral("Interrupt Timer Properties"));
}

// Call this after the editor, the context menu and the commands have been created. A missing
// editor ends it, and a missing menu or commands object just leaves its hook unset, without any
// message.
void ConnectDialogHooks(TMainWindow& form) {
  TEditor* editor = TEditor::Of(form);
  if (!editor) return;
  if (TContextMenu* menu = TContextMenu::Of(form)) {
    editor->OnContextMenu = [menu](int x, int y) { menu->Open(x, y); };
    // The window is looked up at every call, so a timing window created later is noticed without
    // connecting again.
    menu->TimingWindowExists = [&form] { return form.TimingWindow() != nullptr; };
  }
  if (TDialogCommands* commands = TDialogCommands::Of(form))
    editor->OnPropertiesRequest = [commands](TDigitComp& object) { commands->ObjectPropertiesRequested(object); };
}

}  // namespace zelk::ui
