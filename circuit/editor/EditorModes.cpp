// The editor modes: what a press, a move, a release and a double click on
// the paint box do in each of them, the keys and the wheel of the main
// window, the hover check, the clicks that drive input devices while the
// animation runs, and the tools that enter the modes.

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/BusDialogs.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/PropertiesDialog.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

namespace {

// Runs a mouse handler's work; an exception is shown with the handler's
// name and text in front and leaves the editor as it was.
template <class Work>
void Guarded(TMainWindow& form, TTraceSite site, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    // The exception ends here and Guarded returns normally, so code after the call, such as
    // EndBusy in ChooseInsertKind, still runs. Exceptions not derived from std::exception pass
    // through.
    form.Host().ShowException(platform::WithTrace(TraceText(site), e.what()));
  }
}

}  // namespace

// --- Controller interface ----------------------------------------------------------------------

void TEditor::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  CircuitMouseDownEvent(button, shift, x, y);
}

void TEditor::MouseMove(Qt::KeyboardModifiers shift, int x, int y) { CircuitMouseMoveEvent(shift, x, y); }

void TEditor::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  CircuitMouseUpEvent(button, shift, x, y);
}

void TEditor::DoubleClick() { EditorDblClick(); }

void TEditor::MouseLeave() {
  EraseFeedback();
  form_.ShowPaperName();
}

bool TEditor::KeyDown(int key, Qt::KeyboardModifiers shift) { return FormKeyDown(key, shift); }

bool TEditor::MouseWheel(int delta, Qt::KeyboardModifiers, QPoint) {
  if (delta == 0) return false;
  // The scale must not change under a drawing gesture, so the wheel is reported as not handled.
  if (IsDrawingMode(mode_)) return false;
  if (delta < 0)
    form_.ZoomOut();
  else
    form_.ZoomIn();
  return true;
}

void TEditor::HoverTimer() { EventTimerMouseOnEditor(); }

bool TEditor::DragRepaint() const { return mode_ == TEditorMode::Moving; }

// The press is remembered as an ID, with 0 for none, and the object is looked up again when it is
// needed.
TDigitComp* TEditor::LastPressed() const { return lastPressed_ ? Db().FindObjectByID(lastPressed_) : nullptr; }

// --- Modes ---------------------------------------------------------------------------------------

void TEditor::SetEditorMode(TEditorMode mode) {
  // An unchanged mode leaves the cursor as it is, including a shape set for what lies under the
  // pointer.
  if (mode == mode_) return;
  mode_ = mode;
  // Qt shows a widget's new cursor at once: the pointer need not be moved.
  if (form_.Canvas()) form_.Canvas()->setCursor(ModeCursor(mode));
}

// --- What the mode objects ask of the editor --------------------------------------------------------

TGridRect TEditor::DrawableArea() const { return form_.DrawableRect(); }

void TEditor::ShowStatus(const std::string& text) { form_.ShowStatusMessage(text); }

void TEditor::TrackPointer(TGridPoint q) {
  current_ = q;
  ShowCursorPosition(q);
}

void TEditor::RepaintAll() { form_.RepaintCanvas(); }

// Acts only while the highlight timer is running, so highlights without a timer are left alone.
void TEditor::ClearTimedHighlights() {
  if (form_.HighlightTimerActive()) ClearHighlights();
}

// Drawing pixels count from the drawing's origin; taking Origin() away gives pixels of the paint
// box itself.
TPixelPoint TEditor::PaintBoxPixel(TPixelPoint p) const { return {p.X - Origin().X, p.Y - Origin().Y}; }

TPixelPoint TEditor::ScrollPosition() const { return {form_.HorzScrollPosition(), form_.VertScrollPosition()}; }

void TEditor::ScrollTo(TPixelPoint position) {
  form_.SetHorzScrollPosition(position.X);
  form_.SetVertScrollPosition(position.Y);
}

// TViewMode::Zoom converts and scrolls right after this call, so the document's level and the
// scroll area must both be updated by the time it returns.
void TEditor::SetZoom(int32_t level) {
  form_.CircuitDocument().SetZoom(level);
  form_.SetupScrollArea(level);
  form_.UpdateZoomActions();
}

void TEditor::NotePressed(const TDigitComp* object) { lastPressed_ = object ? object->ID : 0; }

void TEditor::RequestProperties(TDigitComp& object) {
  if (OnPropertiesRequest) OnPropertiesRequest(object);
}

// Gives up whatever gesture is under way and returns to the pointer tool. It does nothing during a
// run, so a caller that ends one has to clear the running state first.
void TEditor::ResetEditorState() {
  if (form_.Running()) return;
  SetFeedbackKind(TFeedbackKind::None);
  ClearHighlights();
  // Depends on the mode that is being left, so it must come before the final SetEditorMode.
  // Selection drags lose their frame, while a broken-off move gets the selection's frame back.
  switch (mode_) {
    case TEditorMode::RubberBand:
    case TEditorMode::TextBoxArmed:
    case TEditorMode::TextBoxSizing:
    case TEditorMode::LabelArmed:
    case TEditorMode::LabelMoving:
      ShowFrame(false);
      break;
    case TEditorMode::MoveArmed:
    case TEditorMode::Moving:
      FrameSelection();
      ShowFrame(true);
      SetEditorMode(TEditorMode::Select);
      InvalidateHighlight();
      break;
    default:
      break;
  }
  SetEditorMode(TEditorMode::Select);
  segments_.Reset();
  deleter_.Reset();
  mover_.Reset();
  selector_.Reset();
  viewer_.Reset();
  arrows_.Reset();
  Db().ClearPasteGroup();
  // (-1, -1) stands for no position, so the next pointer position is taken as new.
  feedbackPosition_ = current_ = {-1, -1};
  MarkEditorTool(TEditorTool::Pointer);
  // Rotate turns the component being inserted: back in the pointer mode there is none.
  UpdateRotateActions(false);
}

// --- Press -----------------------------------------------------------------------------------------

void TEditor::CircuitMouseDownEvent(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // Cleared before any early return, so a press that takes no object cannot leave an older one for
  // the double click.
  lastPressed_ = 0;
  // The flag swallows exactly one press and is then spent.
  if (ignoreNextPress_) {
    ignoreNextPress_ = false;
    return;
  }
  heldDevice_ = nullptr;
  // True means the form is already busy. This return comes before the bracket exists, so EndBusy
  // is not called for a BeginBusy that failed.
  if (form_.BeginBusy()) return;
  struct TBracket {
    TMainWindow& form;
    // The destructor releases the busy state on each way out below, exceptions included.
    ~TBracket() { form.EndBusy(); }
  } bracket{form_};
  Guarded(form_, TTraceSite::ZELKEditorCircuitMouseDownEvent, [&] {
    // Presses wait until the error frames are gone.
    if (form_.HighlightTimerActive()) return;
    const TPixelPoint p = form_.DrawingPixel(x, y);
    // Other buttons start nothing here; the right one acts on release. The cursor is updated for
    // any button.
    if (button == Qt::LeftButton) PressLeft(p, shift);
    UpdateEditorCursor(p, shift);
  });
}

// Maps each mode to the object that carries out its gestures. Several modes share one object,
// which then tells them apart by Mode().
TEditorModeHandler& TEditor::ModeHandler(TEditorMode mode) {
  switch (mode) {
    case TEditorMode::ZoomIn:
    case TEditorMode::ZoomOut:
    case TEditorMode::PanArmed:
    case TEditorMode::Panning:
      return viewer_;
    case TEditorMode::SelectNet:
      return netSelector_;
    case TEditorMode::WireFirst:
    case TEditorMode::WireDrawing:
    case TEditorMode::BusFirst:
    case TEditorMode::BusDrawing:
      return segments_;
    case TEditorMode::Insert:
      return inserter_;
    case TEditorMode::MoveArmed:
    case TEditorMode::Moving:
      return mover_;
    case TEditorMode::Delete:
      return deleter_;
    case TEditorMode::Paste:
      return paster_;
    case TEditorMode::ComponentInfo:
      return dataSheet_;
    case TEditorMode::Properties:
      return properties_;
    case TEditorMode::TextBoxArrow:
      return arrows_;
    case TEditorMode::Select:
    case TEditorMode::RubberBand:
    case TEditorMode::TextBoxArmed:
    case TEditorMode::TextBoxSizing:
    case TEditorMode::LabelArmed:
    case TEditorMode::LabelMoving:
      // The pointer mode and its drags fall out of the switch to the selector, as would a value
      // that is not listed.
      break;
  }
  return selector_;
}

void TEditor::PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) {
  const bool timing = TimingWindowOpen();
  TEditorModeHandler& handler = ModeHandler(mode_);
  // A press in the pointer mode, or during one of its drags, a move or a
  // pan, starts a selection; while the animation runs it clicks an input.
  if (&handler == &selector_ || &handler == &mover_ || mode_ == TEditorMode::Panning) {
    // Beside the timing diagram the circuit can be neither selected nor switched.
    if (timing) return;
    if (form_.Running()) {
      AnimationClick(p);
    } else {
      // Goes to the selector even when the mode belongs to the mover or the pan, since a press
      // begins a new gesture.
      selector_.PressLeft(p, shift);
    }
    return;
  }
  // Beside the timing diagram only the view and the data sheets take presses.
  if (timing && &handler != &viewer_ && &handler != &dataSheet_) return;
  handler.PressLeft(p, shift);
}

int32_t TEditor::ToggleFactor() const {
  return ClockSpeedFactor(form_.Settings().ClockAnimationSpeed, form_.Settings().ClockSpeedMultiplier);
}

void TEditor::StopAfterToggle(TStopState code) { form_.ShowRunView(form_.Simulation().StopFor(code)); }

// Finds the input device under the click, works out which of its switches was meant and lets the
// simulator toggle it. The outcome decides between a repaint, a message and the end of the run.
void TEditor::AnimationClick(TPixelPoint p) {
  if (form_.CircuitDocument().GetRunMode() == TRunMode::Timing) return;
  TCircuitDatabase& db = Db();
  TSimulator& sim = form_.Simulator();
  const TGridPoint q = PixelToSnapPoint(p, Pitch());
  const int64_t id = db.ComponentIDAtPoint(q);
  TObservedSignal* device = nullptr;
  uint8_t kind = 0;
  // The order matters: the lookup is skipped for ID 0, and device is tested before its component
  // is read. FindInputDevice fills in device and kind.
  if (id == 0 || !sim.FindInputDevice(device, kind, id) || !device || !device->Component) {
    form_.ShowStatusMessage("No valid input component to switch!");
    return;
  }
  TDigitComp& component = *device->Component;
  if (component.Kind == kindVEX8) {
    const TVEX8Region region = TDrawingEngine::VEX8RegionAt(component, q);
    // Regions 1..6 open the board's windows, which are not part of the
    // editor; only the button region toggles.
    if (region != TVEX8Region::Button) return;
  }
  // -1 says that no single bit was picked, which is what devices other than DIP switches pass on.
  int32_t bit = -1;
  // A range test, so the DIP switch kinds must stay next to each other in the numbering.
  if (component.Kind >= kindDip4 && component.Kind <= kindDip8Bus)
    bit = TDrawingEngine::DipSwitchBitAt(component, p.X, p.Y, Pitch());
  uint8_t pressed = 0;
  const TToggleResult r = sim.ToggleInput(device, bit, form_.Settings().ClockAnimated, ToggleFactor(), pressed);
  switch (r.Outcome) {
    case TToggleOutcome::BadPin:
      form_.ShowStatusMessage("No bit switch under the mouse click point, try again...");
      break;
    case TToggleOutcome::Refused:
      form_.ShowStatusMessage("Clocks currently animated, you can't switch them!");
      break;
    case TToggleOutcome::Settled:
      // Remembered until the button is let go, so that ReleaseLeft can toggle a push button back.
      if (pressed) heldDevice_ = device;
      InvalidateChangedDevices();
      form_.ShowStatusMessage("");
      break;
    case TToggleOutcome::Stopped:
      // The toggle brought the simulation to a stop, so the run is ended with the code it gave.
      StopAfterToggle(r.Stop);
      break;
    default:
      break;
  }
}

// --- Move ------------------------------------------------------------------------------------------

void TEditor::CircuitMouseMoveEvent(Qt::KeyboardModifiers shift, int x, int y) {
  Guarded(form_, TTraceSite::ZELKEditorCircuitMouseMoveEvent, [&] { MoveBy(form_.DrawingPixel(x, y), shift); });
}

void TEditor::MoveBy(TPixelPoint p, Qt::KeyboardModifiers shift) {
  // Any mode but Select passes the move to its handler. The pointer mode is dealt with here, where
  // a move only shows the position, hovers over text-box arrows and updates the cursor.
  if (mode_ != TEditorMode::Select) {
    ModeHandler(mode_).Move(p, shift);
    return;
  }
  const TGridPoint grid = PixelToGridPoint(p, Pitch());
  current_ = grid;
  ShowCursorPosition(current_);
  if (form_.Settings().TextBoxArrowsEnabled) arrows_.Hover(grid);
  UpdateEditorCursor(p, shift);
}

// --- Release ---------------------------------------------------------------------------------------

void TEditor::CircuitMouseUpEvent(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  Guarded(form_, TTraceSite::ZELKEditorCircuitMouseUpEvent, [&] {
    const TPixelPoint p = form_.DrawingPixel(x, y);
    if (button == Qt::LeftButton) {
      ReleaseLeft(p, shift);
    } else if (button == Qt::RightButton) {
      ReleaseRight(p, x, y);
    }
  });
}

void TEditor::ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) {
  if (mode_ != TEditorMode::Select) {
    ModeHandler(mode_).ReleaseLeft(p, shift);
    return;
  }
  // Only a push button springs back. Other devices keep the state the press gave them, so for them
  // the release just forgets the device.
  if (form_.Running() && form_.CircuitDocument().GetRunMode() == TRunMode::Animation && heldDevice_ &&
      heldDevice_->Component && heldDevice_->Component->Kind == kindPushButton) {
    // Starts at 1 here, against 0 in AnimationClick, to mark this toggle as the release of a held
    // button.
    uint8_t pressed = 1;
    const TToggleResult r =
        form_.Simulator().ToggleInput(heldDevice_, -1, form_.Settings().ClockAnimated, ToggleFactor(), pressed);
    if (r.Outcome == TToggleOutcome::Settled) {
      InvalidateChangedDevices();
      form_.ShowStatusMessage("");
    } else if (r.Outcome == TToggleOutcome::Stopped) {
      StopAfterToggle(r.Stop);
    }
  }
  // Forgotten whatever the outcome, so one press gets at most one release.
  heldDevice_ = nullptr;
}

void TEditor::ReleaseRight(TPixelPoint, int x, int y) {
  // Read before the handler runs, since it may change the mode. The comparison relies on the modes
  // without a drag or drawing being numbered below RubberBand.
  const bool wasNavigating = mode_ < TEditorMode::RubberBand;
  // A mode that does not take the release gives itself up.
  if (!ModeHandler(mode_).ReleaseRight()) form_.ResetEditorState();
  // Opened last, when the mode has already settled, and at the widget coordinates of the event
  // rather than the drawing pixel.
  if (wasNavigating && OnContextMenu) OnContextMenu(x, y);
}

// --- Double click ---------------------------------------------------------------------------------

void TEditor::EditorDblClick() {
  // Qt sends the double click in place of the second press, so there is no
  // press of it left to ignore: the next press is a new click.
  ignoreNextPress_ = false;
  Guarded(form_, TTraceSite::ZELKEditorEditorDblClick, [&] {
    TDigitComp* object = LastPressed();
    // The presses before the double click decide the object: none is found if the last one hit
    // empty paper.
    if (!EditingAllowed() || !form_.Settings().DoubleClickEnabled || !object) return;
    // Back to the pointer mode before the dialog opens, so that no gesture is left waiting behind
    // it.
    SetEditorMode(TEditorMode::Select);
    EditObjectProperties(object, TPropertiesTrigger::DoubleClick);
  });
}

// --- Hover, keys ----------------------------------------------------------------------------------

void TEditor::EventTimerMouseOnEditor() {
  try {
    // Nothing on show: nothing to watch until the next feedback.
    if (!feedbackDrawn_) {
      // Stops the polling while there is no feedback that could be left behind.
      form_.WatchPointer(false);
      return;
    }
    QWidget* canvas = form_.Canvas();
    QScrollArea* box = form_.ScrollBox();
    if (!canvas || !box || !canvas->isVisible()) return;
    // The position is asked of the system, because a pointer that has left the canvas sends it no
    // more moves.
    const QPoint global = QCursor::pos();
    const QPoint inCanvas = canvas->mapFromGlobal(global);
    const QPoint inBox = box->viewport()->mapFromGlobal(global);
    auto inside = [](const QPoint& q, const QSize& s) {
      return q.x() >= 0 && q.y() >= 0 && q.x() <= s.width() && q.y() <= s.height();
    };
    // Both tests are needed: a scrolled canvas reaches beyond the viewport, and a small one does
    // not fill it.
    if (inside(inCanvas, canvas->size()) && inside(inBox, box->viewport()->size())) return;
    if (feedbackDrawn_) {
      EraseFeedback();
      form_.ShowPaperName();
    }
  } catch (const std::exception& e) {
    form_.Host().ShowException(platform::WithTrace(TraceText(TTraceSite::ZELKEditorEventTimerMouseOnEditor), e.what()));
  }
}

// True means the key was taken. The zoom keys return it during a drawing gesture too, when they do
// nothing, so the key is not passed on.
bool TEditor::FormKeyDown(int key, Qt::KeyboardModifiers) {
  const bool drawing = IsDrawingMode(mode_);
  switch (key) {
    case Qt::Key_Escape:
      // View tools come first, so Escape gives up a zoom or pan tool without ending a run. The
      // range relies on ZoomIn to Panning being numbered in a row.
      if (mode_ >= TEditorMode::ZoomIn && mode_ <= TEditorMode::Panning) {
        SetEditorMode(TEditorMode::Select);
      } else if (!form_.CircuitDocument().IsRunning()) {
        form_.ResetEditorState();
      } else if (form_.CircuitDocument().GetRunMode() == TRunMode::Animation) {
        // Goes through the action, so Escape ends the animation in the same way as its menu entry
        // or button.
        if (QAction* stop = form_.Action("SimStopAnimation")) stop->trigger();
      }
      return true;
    case Qt::Key_PageUp:
      if (!drawing) form_.ZoomIn();
      return true;
    case Qt::Key_PageDown:
      if (!drawing) form_.ZoomOut();
      return true;
    case Qt::Key_Home:
      if (!drawing) form_.SetViewAll();
      return true;
    default:
      return false;
  }
}

// --- Tools ----------------------------------------------------------------------------------------

void TEditor::MarkEditorTool(TEditorTool tool) {
  markedTool_ = tool;
  // The buttons of the tools Pointer..DataSheet, in that order.
  static const char* const kToolActions[] = {"ToolPointer",
                                             "ViewPointAndZoomIN",
                                             "ViewPointAndZoomOUT",
                                             "ViewPointAndPan",
                                             "ToolBusWirePointAndSelect",
                                             "ToolRubberDelete",
                                             "ToolPropertiesSel",
                                             "CmpWire",
                                             "CmpBusses",
                                             "HelpDataSheets"};
  for (int i = 0; i < 10; ++i) {
    if (QAction* a = form_.Action(kToolActions[i])) {
      a->setCheckable(true);
      // Tools count from 1 and the table from 0: entry 3, ViewPointAndPan, is tool 4. A value
      // outside the table, such as None, leaves all ten unchecked.
      a->setChecked(i + 1 == static_cast<int>(tool));
    }
  }
}

void TEditor::UpdateRotateActions(bool enable) {
  const uint8_t kind = Db().PlacementRecord().Kind;
  // Kinds from kindWire to kindBusNode cannot be turned, whatever the caller asks. The placement
  // record must therefore be set up before this is called.
  const bool rotatable = enable && !(kind >= kindWire && kind <= kindBusNode);
  if (QAction* a = form_.Action("ToolRotater")) a->setEnabled(rotatable);
  if (QAction* a = form_.Action("ToolRotateToggle")) a->setEnabled(rotatable);
}

// For tools other than the view tools, ends a run, resets the editor, then marks the tool and
// enters its mode. Wire, Bus and None set no mode here; ChooseInsertKind and ChooseBusWidth do
// that.
void TEditor::SelectEditorTool(TEditorTool tool) {
  EraseFeedback();
  if (!IsViewTool(tool)) {
    // Only the view tools leave a run alone; the others end it properly.
    if (form_.CircuitDocument().IsRunning()) form_.ShowRunView(form_.Simulation().Stop());
    // Must come before the reset, as TEditor::ResetEditorState returns at once while the form
    // reports a run.
    form_.SetRunning(false);
    form_.ResetEditorState();
    form_.ShowRunView(form_.Simulation().UpdateControls(TRunState::Stopped));
  }
  // Comes after the reset, which marks the Pointer tool and would undo this.
  MarkEditorTool(tool);
  if (tool != TEditorTool::Pointer && !IsViewTool(tool)) ClearSelectionFrame();
  switch (tool) {
    case TEditorTool::Pointer:
      SetEditorMode(TEditorMode::Select);
      break;
    case TEditorTool::ZoomIn:
      SetEditorMode(TEditorMode::ZoomIn);
      break;
    case TEditorTool::ZoomOut:
      SetEditorMode(TEditorMode::ZoomOut);
      break;
    case TEditorTool::Pan:
      SetEditorMode(TEditorMode::PanArmed);
      break;
    case TEditorTool::SelectNet:
      SetEditorMode(TEditorMode::SelectNet);
      break;
    case TEditorTool::Delete:
      SetEditorMode(TEditorMode::Delete);
      break;
    case TEditorTool::Properties:
      SetEditorMode(TEditorMode::Properties);
      break;
    case TEditorTool::DataSheet:
      SetEditorMode(TEditorMode::ComponentInfo);
      break;
    default:
      break;
  }
}

void TEditor::ChooseInsertKind(int kind) {
  // BeginBusy is not reached when editing is not allowed, and returns true when already busy, so
  // neither early return owes an EndBusy.
  if (!EditingAllowed() || form_.BeginBusy()) return;
  Guarded(form_, TTraceSite::ZELKEditorChooseInsertKind, [&] {
    form_.ResetEditorState();
    ClearSelectionFrame();
    TCircuitDatabase& db = Db();
    // Fills the placement record first: UpdateRotateActions reads its kind, and
    // TSegmentMode::PressLeft ignores presses unless the kind matches.
    db.SetupNewObjectDefault(kind);
    if (kind == kindWire) {
      MarkEditorTool(TEditorTool::Wire);
      UpdateRotateActions(true);  // a wire never turns
      SetEditorMode(TEditorMode::WireFirst);
    } else {
      MarkEditorTool(TEditorTool::None);
      if (kind == kindTextBox) {
        UpdateRotateActions(false);
        // A text box starts unturned and without auxiliary data left over in the record.
        db.PlacementRecord().Orientation = 0;
        db.PlacementRecord().AuxData.reset();
      } else {
        UpdateRotateActions(true);
      }
      SetEditorMode(TEditorMode::Insert);
    }
  });
  // Reached even after an exception, since Guarded has caught it.
  form_.EndBusy();
}

// A negative width opens the wizard, 0 asks for the automatic width and a positive one is used as
// given.
void TEditor::ChooseBusWidth(int width) {
  if (!EditingAllowed() || form_.BeginBusy()) return;
  Guarded(form_, TTraceSite::ZELKEditorChooseBusWidth, [&] {
    form_.ResetEditorState();
    ClearSelectionFrame();
    // Cleared first, so a fixed width or a wizard bus does not inherit the automatic setting of an
    // earlier choice.
    segments_.SetAutoSizeBus(false);
    TCircuitDatabase& db = Db();
    if (width < 0) {
      RunNewBusWizard();
      // Leaves only the lambda; the EndBusy below still runs.
      return;
    }
    if (width == 0) {
      db.SetupNewObjectWidth(kindBus, -1, -1);
      // As a 16-bit signed value this is -1, with all flag bits set.
      db.PlacementRecord().BusFormat.LabelFlags = static_cast<int16_t>(0xFFFF);
      // With this set, TSegmentMode::ReleaseRight resets the new bus format whenever a chain ends.
      segments_.SetAutoSizeBus(true);
    } else {
      db.SetupNewObjectWidth(kindBus, width, 0);
      db.PlacementRecord().BusFormat.LabelFlags = 0;
    }
    MarkEditorTool(TEditorTool::Bus);
    SetEditorMode(TEditorMode::BusFirst);
  });
  form_.EndBusy();
}

void TEditor::RunNewBusWizard() {
  MarkEditorTool(TEditorTool::Bus);
  TCircuitDatabase& db = Db();
  TBusNewExpertDialog wizard(&form_, form_.Settings().UseAcousticMessage);
  wizard.Start(db.NewBusFormat, form_.Settings().NewBusShowTips);
  wizard.adjustSize();
  // The button may be missing or hidden, and then its position would mean nothing for placing the
  // dialog.
  if (QToolButton* button = form_.ComponentGroupButton("CmpBusses"); button && button->isVisible()) {
    PlaceDialogNear(&wizard, button->mapToGlobal(QPoint(button->width() + 3, button->height() + 3)));
  } else {
    // The tool bar is hidden: over the middle of the window.
    PlaceDialogNear(&wizard, form_.frameGeometry().center() - QPoint(wizard.width() / 2, wizard.height() / 2));
  }
  // Has to come before exec(), which does not return until the dialog is closed.
  form_.NotifyDialogPending();
  TBusFormat format{};
  std::string name;
  bool showTips = form_.Settings().NewBusShowTips;
  // A result whose name text would not encode cleanly prepares nothing.
  if (wizard.exec() != QDialog::Accepted || !wizard.GetResult(format, name, showTips)) {
    // The Bus button was marked before the dialog opened, so a cancelled wizard has to hand the
    // mark back to the pointer.
    MarkEditorTool(TEditorTool::Pointer);
    return;
  }
  db.SetupNewBus(kindBus, format, name);
  // Becomes the starting format the next time the wizard is opened.
  db.NewBusFormat = format;
  // The tips choice is stored only with an accepted result; cancelling leaves the setting as it
  // was.
  form_.Settings().NewBusShowTips = showTips;
  MarkEditorTool(TEditorTool::Bus);
  SetEditorMode(TEditorMode::BusFirst);
}

void TEditor::StartTextBoxArrow(TDigitComp* textBox) {
  if (!textBox || textBox->Kind != kindTextBox) return;
  // Must precede Start, because the editor's reset also resets arrows_ and would wipe out the
  // arrow just begun.
  form_.ResetEditorState();
  arrows_.Start(*textBox);
}

}  // namespace zelk::ui
