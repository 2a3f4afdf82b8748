// The timing window's pointer: edit modes, the markers (end, home, value
// cursor, time meter, magnifier), the mouse over the diagram, and the value
// window that reads the value cursor.
#include "circuit/timing/ui/TimingWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "platform/HostServices.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/Services.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "circuit/timing/ui/TimingOverlay.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "platform/TracedError.h"
#include "circuit/timing/ui/TrackWidget.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/document/CircuitDocument.h"
#include "fsm/StateMachineInterpreter.h"
#include "circuit/timing/ui/InputVectorDialog.h"
#include "circuit/timing/ui/TimingWindowHost.h"
#include "circuit/settings/Settings.h"
#include "circuit/timing/ui/TimingWindowCommon.h"
#include "circuit/timing/ui/ValueCellDelegate.h"

namespace zelk::ui {

using namespace timingwindow;

// --- Pointer modes ------------------------------------------------------------------------------------

bool TTimingWindow::CanEditInputs() const {
  // The bits for editing and deleting edges are left out of the mask on purpose: with them in it,
  // the user could not go from one edit mode to the other, nor switch a mode off through its own
  // action.
  return !circuitDocument_.IsRunning() &&
         !(modes_ & (PointerModeBit(TPointerMode::EndMoving) | PointerModeBit(TPointerMode::HomeMoving) |
                     PointerModeBit(TPointerMode::ValuePlacing) | PointerModeBit(TPointerMode::MeterI) |
                     PointerModeBit(TPointerMode::MeterII)));
}

// Where CanEditInputs refuses silently, this tells the user what is in the way. The box has only
// an OK button, so its answer is ignored. The magnifier is tested first; with both the magnifier
// and the value window active, one message appears, not two.
bool TTimingWindow::ConfirmEditAllowed() {
  const unsigned warn = platform::MB_OK | platform::MB_ICONWARNING;
  if (Diagram().GetMagnifierShown()) {
    Ask("You can not edit an input signal if the Magnifier is active!", warn);
    return false;
  }
  if (Diagram().IsValueCursorEnabled()) {
    Ask("You can not edit an input signal if the Value Window is active!", warn);
    return false;
  }
  return true;
}

// Enters a mode, or leaves it when it is already in force. TEditMode::Off gives Off from any
// state, so callers use it as a plain reset. The bits in modes_ are replaced as a whole, which
// also ends any cursor placement; a method that starts a placement must therefore set its own bit
// after calling this one.
void TTimingWindow::SetEditMode(TEditMode mode) {
  // With EditEdges in force, EditEdges gives Off and DeleteEdges gives DeleteEdges.
  editMode_ = editMode_ == mode ? TEditMode::Off : mode;
  // An empty function removes the drawing that follows the pointer, which belonged to the old
  // mode. The canvas may not exist yet.
  if (canvas_) canvas_->SetPointerOverlay({});
  // An edge picked up by a first click must not survive a change of mode, or the next click in
  // edit mode would drop it somewhere unexpected.
  edgeGrabbed_ = false;
  Diagram().EndDrag();
  if (editMode_ == TEditMode::EditEdges) {
    modes_ = PointerModeBit(TPointerMode::EditEdges);
  } else if (editMode_ == TEditMode::DeleteEdges) {
    modes_ = PointerModeBit(TPointerMode::DeleteEdges);
  } else {
    // Leaving the edit modes clears the diagram's own moving flags along with the window's bits;
    // the two describe the same placements and have to agree.
    modes_ = 0;
    Diagram().StopCursorMoves();
    SetPointerShape(Qt::ArrowCursor);
  }
  // Called last, so that the actions are updated from the new mode and not from the old one.
  UpdateActions();
}

// Switches the meter off if only part of it was placed, and leaves a complete one on the diagram.
// Both placement bits are cleared in either case, so this can be called at the start of any other
// command.
void TTimingWindow::EndTimeMeterPlacement() {
  if (Diagram().IsTimeMeterIncomplete()) Diagram().SetTimeMeterActive(false);
  modes_ &= static_cast<uint16_t>(~(PointerModeBit(TPointerMode::MeterI) | PointerModeBit(TPointerMode::MeterII)));
}

// Used to drop whatever the pointer was doing. The tests on modes_ have to come before
// SetEditMode, which sets it to zero.
void TTimingWindow::CancelPointerMode() {
  // Esc before the value cursor was placed switches the value window off.
  if ((modes_ & PointerModeBit(TPointerMode::ValuePlacing)) && Simulator().ValueCursorTime < 0) {
    // A negative time means that no click has placed the cursor yet; ShowValueWindow sets it to -1
    // at the start.
    HideValueWindow();
  }
  // Esc before a new home cursor was placed: there is none to show.
  if (modes_ & PointerModeBit(TPointerMode::HomeMoving)) {
    if (Simulator().MarkerTime < 0) Diagram().SetHomeCursorEnabled(false);
    Diagram().SetCursorMoving(TMarkerKind::Home, false);
  }
  // SetEditMode then clears the remaining bits, among them the one for moving the end cursor,
  // which needs no separate step here.
  EndTimeMeterPlacement();
  SetEditMode(TEditMode::Off);
  RepaintDiagram();
}

// Puts the home cursor at a given time without a click, ending any other pointer mode. The time is
// stored before the pan, since the pan looks for the cursor's position.
void TTimingWindow::SetHomeCursorAt(const std::string& text, int64_t time) {
  EndTimeMeterPlacement();
  Simulator().MarkerTime = time;
  Diagram().SetHomeCursorEnabled(true);
  // The view moves only if the cursor would be far from the middle. With 800 units visible the
  // limit is 3 * 800 / 8 = 300: a time 299 units from the centre leaves the view alone, one 300
  // away pans. That covers the outer eighth on each side and everything out of sight.
  const int64_t centre = Diagram().DiagramXToTime(DiagramWidth() / 2);
  if (std::abs(time - centre) >= 3 * Diagram().VisibleDuration() / 8) Diagram().Pan(TPanKind::HomeWhenFar);
  SetEditMode(TEditMode::Off);
  RepaintDiagram();
  ShowStatusMessage(text);
}

// The diagram's moving flag decides the direction. Starting the move does not touch EndTime; the
// click handled in CanvasPress writes it, so switching the mode off again keeps the old end.
void TTimingWindow::ToggleEndCursorMove() {
  TTimingDiagram& d = Diagram();
  if (d.IsCursorMoving(TMarkerKind::End)) {
    modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::EndMoving));
    d.SetCursorMoving(TMarkerKind::End, false);
    SetPointerShape(Qt::ArrowCursor);
    ShowStatusMessage("");
  } else {
    EndTimeMeterPlacement();
    // The reset comes first because it zeroes modes_ and stops cursor moves; done after the two
    // settings below, it would cancel the move just begun.
    SetEditMode(TEditMode::Off);
    modes_ |= PointerModeBit(TPointerMode::EndMoving);
    d.SetCursorMoving(TMarkerKind::End, true);
    SetPointerShape(Qt::SplitHCursor);
    ShowStatusMessage("Move the Simulation End Cursor to the desired time...");
  }
}

// Switching on starts a placement: the cursor is enabled without a position and waits for a click
// in CanvasPress.
void TTimingWindow::ToggleHomeCursor() {
  TTimingDiagram& d = Diagram();
  if (d.IsHomeCursorEnabled()) {
    d.SetHomeCursorEnabled(false);
    modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::HomeMoving));
    ShowStatusMessage("");
  } else {
    EndTimeMeterPlacement();
    SetEditMode(TEditMode::Off);
    modes_ = PointerModeBit(TPointerMode::HomeMoving);
    // The -1 forgets the former position and marks the cursor as not placed, which
    // CancelPointerMode reads to decide whether to switch it off again.
    Simulator().MarkerTime = -1;
    d.SetHomeCursorEnabled(true);
    d.SetCursorMoving(TMarkerKind::Home, true);
  }
}

void TTimingWindow::ToggleTimeMeter() {
  TTimingDiagram& d = Diagram();
  if (d.IsTimeMeterOn()) {
    d.SetTimeMeterActive(false);
    EndTimeMeterPlacement();
    ShowStatusMessage("");
  } else {
    SetEditMode(TEditMode::Off);
    // Set after SetEditMode, which has just cleared the mode bits.
    modes_ = PointerModeBit(TPointerMode::MeterI);
    d.SetTimeMeterActive(true);
  }
}

// Showing and hiding both end the current pointer mode, because edges are not edited under the
// magnifier; ConfirmEditAllowed refuses that from the other side.
void TTimingWindow::ToggleMagnifier() {
  Diagram().ToggleMagnifier();
  EndTimeMeterPlacement();
  SetEditMode(TEditMode::Off);
  modes_ = 0;
  Relayout();
}

void TTimingWindow::SetPointerShape(Qt::CursorShape shape) {
  if (canvas_) canvas_->setCursor(shape);
}

// Returns true when the press was used up here and must not reach the canvas, false when the
// canvas should handle it. The modes are tested in a fixed order and the first one in force takes
// the press. A click that its mode rejects leaves the mode on, so the user can try again.
bool TTimingWindow::CanvasPress(QMouseEvent* event) {
  // While a run holds the circuit the pointer does nothing here.
  if (circuitDocument_.IsRunning()) return true;
  if (!Diagram().HasTracks() || event->button() != Qt::LeftButton) return false;
  TTimingDiagram& d = Diagram();
  TSimulator& sim = Simulator();
  const int x = static_cast<int>(event->position().x()), y = static_cast<int>(event->position().y());
  int64_t t = d.DiagramXToTime(x);
  pointerTime_ = t;
  // Finds the input row at height y and fills in its track and row. Both are usable only when the
  // result is true: clocks, folded DIP switches and the top row of an unfolded one are rejected by
  // EditableRow.
  auto editableUnder = [&](int& track, int32_t& rowK) {
    uint8_t kind = 0;
    int32_t rowY = 0;
    if (!d.FindInputRow(y, kind, rowY, rowK, track)) return false;
    const TTrackInfo* info = d.Track(track);
    return info && EditableRow(kind, rowK, info->Expanded);
  };
  // ClampMarkerTime returns true when the time lies outside the permitted range and takes it by
  // reference, so callers pass a copy and go on working with the clicked time t.
  auto editTime = [&](int64_t& time) { return !d.ClampMarkerTime(TMarkerKind::End, time); };
  if (modes_ & PointerModeBit(TPointerMode::EditEdges)) {
    int track = -1;
    int32_t rowK = 0;
    int64_t time = t;
    if (CanEditInputs() && !d.GetMagnifierShown() && !d.IsValueCursorEnabled() && editTime(time) &&
        editableUnder(track, rowK) && editMode_ == TEditMode::EditEdges) {
      const TTrackInfo* info = d.Track(track);
      // The target has to be set before the change, because ChangeInputTransition is told only the
      // time and not the track.
      d.SetEditTarget(info->EntryIndex, TTimingDiagram::RowTrackIndex(info->Kind, rowK));
      // The dragging flag goes in and out. A first click on an edge may come back with 1, meaning
      // that the edge is now held; the next click passes that 1 in, and the edge is put down at
      // its time.
      uint8_t changed = 0, dragging = edgeGrabbed_ ? 1 : 0;
      const bool done = d.ChangeInputTransition(changed, dragging, t);
      edgeGrabbed_ = dragging != 0;
      // Picking up an edge alone need not count as a change; the sequences are marked modified
      // only when the call reports one.
      if (done) {
        sequencesModified_ = true;
        modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::EditOver));
      }
      ShowStatusMessage(edgeGrabbed_ ? "Please click to reposition the edge" : "");
      RepaintDiagram();
    }
    return true;
  }
  // Here too the press is used up even when it hits nothing that can be deleted, so it does not
  // begin a marker drag.
  if (modes_ & PointerModeBit(TPointerMode::DeleteEdges)) {
    int track = -1;
    int32_t rowK = 0;
    int64_t time = t;
    if (!d.GetMagnifierShown() && editTime(time) && editableUnder(track, rowK) && editMode_ == TEditMode::DeleteEdges) {
      const TTrackInfo* info = d.Track(track);
      d.SetEditTarget(info->EntryIndex, TTimingDiagram::RowTrackIndex(info->Kind, rowK));
      // Only a deletion that happened marks the sequences as modified and costs a repaint.
      if (d.DeleteEdgeAt(t)) {
        sequencesModified_ = true;
        RepaintDiagram();
      }
    }
    return true;
  }
  // The home cursor may go to any clicked time; unlike the end cursor and the meter it is not
  // checked against a range.
  if (modes_ & PointerModeBit(TPointerMode::HomeMoving)) {
    sim.MarkerTime = t;
    modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::HomeMoving));
    d.SetCursorMoving(TMarkerKind::Home, false);
    SetPointerShape(Qt::PointingHandCursor);
    RepaintDiagram();
    return true;
  }
  if (modes_ & PointerModeBit(TPointerMode::ValuePlacing)) {
    // If the spot is refused, the placing bit stays set and the next click tries again.
    if (d.PlaceValueCursor(x, y, t)) {
      sim.ValueCursorTime = t;
      modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::ValuePlacing));
      d.SetCursorMoving(TMarkerKind::Value, false);
      SetPointerShape(Qt::PointingHandCursor);
      RepaintDiagram();
    }
    return true;
  }
  if (modes_ & PointerModeBit(TPointerMode::MeterI)) {
    int64_t time = t;
    if (d.ClampMarkerTime(TMarkerKind::CursorI, time)) {
      ShowStatusMessage("Cursor [I] must be placed on the left of cursor [II]...");
    } else {
      sim.CursorITime = t;
      modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::MeterI));
      if (sim.CursorIITime < 0) modes_ |= PointerModeBit(TPointerMode::MeterII);
      RepaintDiagram();
    }
    return true;
  }
  if (modes_ & PointerModeBit(TPointerMode::MeterII)) {
    int64_t time = t;
    // The order of the two cursors is enforced while placing, so a click on the wrong side changes
    // nothing but the message.
    if (d.ClampMarkerTime(TMarkerKind::CursorII, time)) {
      ShowStatusMessage("Cursor [II] must be placed on the right of cursor [I]...");
    } else {
      sim.CursorIITime = t;
      modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::MeterII));
      RepaintDiagram();
    }
    return true;
  }
  if (modes_ & PointerModeBit(TPointerMode::EndMoving)) {
    int64_t time = t;
    // A time outside the permitted range is ignored, and the cursor goes on following the pointer.
    if (!d.ClampMarkerTime(TMarkerKind::End, time)) {
      sim.EndTime = t;
      modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::EndMoving));
      d.SetCursorMoving(TMarkerKind::End, false);
      SetPointerShape(Qt::PointingHandCursor);
      ShowStatusMessage("");
      RepaintDiagram();
    }
    return true;
  }
  // Nothing in force: a marker under the pointer is dragged by the paint
  // box; a click on an editable input starts editing its edges.
  if (d.HitTestMarker(x) != TMarkerKind::None) return false;
  int track = -1;
  int32_t rowK = 0;
  int64_t time = t;
  // This first click only enters edit mode. The waveform changes with the next press, after the
  // overlay has shown what it would do.
  if (CanEditInputs() && !d.GetMagnifierShown() && !d.IsValueCursorEnabled() && editableUnder(track, rowK) &&
      editTime(time)) {
    SetEditMode(TEditMode::EditEdges);
    return true;
  }
  return false;
}

// Returns false in every case, so the canvas also sees the movement and can drag a marker with it.
// The overlay is worked out afresh for each position.
bool TTimingWindow::CanvasMove(QMouseEvent* event) {
  if (circuitDocument_.IsRunning()) return false;
  TTimingDiagram& d = Diagram();
  const int x = static_cast<int>(event->position().x()), y = static_cast<int>(event->position().y());
  const int64_t t = d.DiagramXToTime(x);
  statusPanels_[1]->setText(Q(TTimingDiagram::TimeText(t, TTimeTextForm::Compact) + "  [t] "));
  UpdatePointerOverlay(x, y, t);
  return false;
}

// Does more than draw: in the edit modes it also sets the pointer shape, the status message, the
// hover bits in modes_ and the diagram's edit target. One overlay at most results; if none is
// chosen the function stays empty, which removes the previous one.
void TTimingWindow::UpdatePointerOverlay(int x, int y, int64_t t) {
  TTimingDiagram& d = Diagram();
  const int h = canvas_->height();
  const TTimingColours& colours = canvas_->Painter().Colours;
  std::function<void(QImage&)> overlay;
  auto glyph = [&](TMarkerKind kind) {
    // Everything is captured by value because the canvas calls the function later, when these
    // locals no longer exist.
    overlay = [kind, x, h, colour = colours.Marker(kind)](QImage& image) {
      TDiagramOverlay::XorMarkerGlyph(image, kind, x, h, colour);
    };
  };
  // A cursor being placed follows the pointer.
  if (modes_ & PointerModeBit(TPointerMode::EndMoving)) {
    glyph(TMarkerKind::End);
  } else if (modes_ & PointerModeBit(TPointerMode::HomeMoving)) {
    glyph(TMarkerKind::Home);
  } else if (modes_ & PointerModeBit(TPointerMode::ValuePlacing)) {
    glyph(TMarkerKind::Value);
  } else if (modes_ & PointerModeBit(TPointerMode::MeterI)) {
    glyph(TMarkerKind::CursorI);
  } else if (modes_ & PointerModeBit(TPointerMode::MeterII)) {
    glyph(TMarkerKind::CursorII);
    if (Simulator().CursorITime >= 0) {
      // The measurement stretches from cursor I to the pointer.
      const int x1 = static_cast<int>(d.TimeToDiagramX(Simulator().CursorITime));
      overlay = [x, x1, h, colour = colours.Marker(TMarkerKind::CursorII),
                 meter = colours.Marker(TMarkerKind::CursorI)](QImage& image) {
        TDiagramOverlay::XorMarkerGlyph(image, TMarkerKind::CursorII, x, h, colour);
        // The measuring line is drawn 9 pixels above the height passed for the glyph: at 291 on a
        // canvas 300 high.
        TDiagramOverlay::XorTimeMeter(image, x1, x, h - 9, meter);
      };
    }
  }
  if (modes_ & (PointerModeBit(TPointerMode::EditEdges) | PointerModeBit(TPointerMode::DeleteEdges))) {
    // The hover bits describe the last pointer position, so they are dropped on each move and set
    // again below if they still hold.
    modes_ &=
        static_cast<uint16_t>(~(PointerModeBit(TPointerMode::EditOver) | PointerModeBit(TPointerMode::DeleteOver) |
                                PointerModeBit(TPointerMode::EdgeGrabbed)));
    uint8_t kind = 0;
    int32_t rowY = 0, rowK = 0;
    int track = -1;
    int64_t time = t;
    bool editable = false;
    // The order of these tests matters: FindInputRow fills in kind, rowK and track, which the
    // branches after it read. Whatever passes all the refusals can be edited.
    if (d.ClampMarkerTime(TMarkerKind::End, time)) {
      SetPointerShape(Qt::ForbiddenCursor);
      ShowStatusMessage("You can't edit the input signal transitions preceding the Simulation Start Cursor");
    } else if (!d.FindInputRow(y, kind, rowY, rowK, track)) {
      SetPointerShape(Qt::ArrowCursor);
      ShowStatusMessage("Please point to an editable Input signal...");
    } else if (kind == kKindClock) {
      SetPointerShape(Qt::ForbiddenCursor);
      ShowStatusMessage("Clock Input: you can't edit its waveform, because it is automatically generated");
    } else if (kind >= kKindDip4 && kind <= kKindDip8Bus && !(d.Track(track) && d.Track(track)->Expanded)) {
      SetPointerShape(Qt::ForbiddenCursor);
      ShowStatusMessage("Input Dip-Switches: please expand the track to edit the signals...");
    } else if (kind >= kKindDip4 && kind <= kKindDip8Bus && rowK == 0) {
      // In an unfolded DIP switch, row 0 stands for the whole component; the single signals start
      // at row 1.
      SetPointerShape(Qt::ForbiddenCursor);
      ShowStatusMessage("Input Dip-Switches: you must edit the signals on the sub-tracks below...");
    } else if (editMode_ == TEditMode::EditEdges) {
      editable = true;
      SetPointerShape(edgeGrabbed_ ? Qt::SizeHorCursor : Qt::CrossCursor);
      ShowStatusMessage(edgeGrabbed_ ? "Please click to reposition the edge"
                                     : "Please click on the input signal to add new edges or to move an existing one");
    } else {
      editable = true;
      SetPointerShape(Qt::CrossCursor);
      ShowStatusMessage("Please click on the input signal to delete the transitions, as highlighted");
    }
    TEditPreview preview;
    if (editable) {
      // The row under the pointer becomes the edit target; the preview
      // shows what a click there would do.
      const TTrackInfo* info = d.Track(track);
      d.SetEditTarget(info->EntryIndex, TTimingDiagram::RowTrackIndex(info->Kind, rowK), rowY);
      // Deleting comes first, then a held edge, then a plain click. In edit mode with an edge held
      // the preview is Drop; after it is put down, Click.
      const TEditPreviewKind previewKind = editMode_ == TEditMode::DeleteEdges ? TEditPreviewKind::Delete
                                           : edgeGrabbed_                      ? TEditPreviewKind::Drop
                                                                               : TEditPreviewKind::Click;
      // If there is nothing to preview at this time, no hover bit is set and no overlay is shown,
      // though the row remains the edit target.
      if (d.EditPreviewAt(previewKind, t, DiagramWidth(), preview)) {
        modes_ |= PointerModeBit(editMode_ == TEditMode::DeleteEdges ? TPointerMode::DeleteOver
                                 : edgeGrabbed_                      ? TPointerMode::EdgeGrabbed
                                                                     : TPointerMode::EditOver);
        overlay = [preview, h, colour = colours.EditPreview](QImage& image) {
          TDiagramOverlay::XorEditPreview(image, preview, h, colour);
        };
      }
    }
  }
  canvas_->SetPointerOverlay(std::move(overlay));
}

// Sees the events of the watched controls before they do; true ends the handling, false passes the
// event on. Keys are checked first, then the track panel, then the canvas, and what is left goes
// to the base class.
bool TTimingWindow::eventFilter(QObject* watched, QEvent* event) {
  // The window sees the track keys before its controls do (a focused tool
  // button, grid or scroll bar would take the arrows for itself).
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !closed_) {
    auto* widget = static_cast<QWidget*>(watched);
    // Keys typed in a dialog or another top-level window are left alone, since their window() is
    // not this one.
    if (widget->window() == this && TrackKey(static_cast<QKeyEvent*>(event))) return true;
  }
  if (watched == trackPanel_ && event->type() == QEvent::Resize)
    labelSequence_->resize(trackPanel_->width(), kRulerHeight);
  if (watched == trackPanel_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton && !circuitDocument_.IsRunning()) {
      // The tracks begin below the ruler, so its height is taken off: a click at y = 50 looks for
      // the track at 33.
      SetCurrentTrackAt(static_cast<int>(mouse->position().y()) - kRulerHeight);
      // A click beside the tracks opens no menu, but the event is still used up.
      if (CurrentTrack() >= 0) Popup(trackMenu_, mouse->globalPosition().toPoint());
      return true;
    }
  }
  if (watched == canvas_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        // The pointer's overlay comes back with what the click changed.
        auto* mouse = static_cast<QMouseEvent*>(event);
        canvas_->SetPointerOverlay({});
        const bool taken = CanvasPress(mouse);
        // During a run the overlay stays removed, since the pointer has no mode to show.
        if (!circuitDocument_.IsRunning()) {
          const QPoint p = mouse->position().toPoint();
          UpdatePointerOverlay(p.x(), p.y(), Diagram().DiagramXToTime(p.x()));
        }
        return taken;
      }
      case QEvent::Leave:
        canvas_->SetPointerOverlay({});
        break;
      case QEvent::MouseMove:
        return CanvasMove(static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease: {
        if (circuitDocument_.IsRunning()) return true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
          // Any pointer mode is ended before the menu opens, so a command chosen from it does not
          // meet a placement in progress.
          CancelPointerMode();
          // Inside the magnifier (edges included): its menu.
          const int x = static_cast<int>(mouse->position().x());
          TTimingDiagram& d = Diagram();
          if (d.GetMagnifierShown() && x >= d.GetMagnifierLeft() && x <= d.GetMagnifierRight()) {
            UpdateActions();
            Popup(magnifierMenu_, mouse->globalPosition().toPoint());
          }
          return true;
        }
        // The canvas handles this release only after the filter returns. The zero timer puts the
        // update off until the event loop runs again, so the actions reflect the outcome of a
        // finished drag.
        QTimer::singleShot(0, this, [this] { UpdateActions(); });
        return false;
      }
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- Value window -------------------------------------------------------------------------------------

bool TTimingWindow::ValueWindowShown() const { return Diagram().IsValueCursorEnabled() != 0; }

// Works as a toggle. The window opens before the cursor has a place, so the grid is first filled
// without a position; the click in CanvasPress supplies it.
void TTimingWindow::ShowValueWindow() {
  if (ValueWindowShown()) {
    HideValueWindow();
    return;
  }
  EndTimeMeterPlacement();
  SetEditMode(TEditMode::Off);
  modes_ = PointerModeBit(TPointerMode::ValuePlacing);
  Simulator().ValueCursorTime = -1;
  Diagram().SetValueCursorActive(true);
  Diagram().SetCursorMoving(TMarkerKind::Value, true);
  valuePanel_->show();
  // The layout comes before the filling, because FillValueGrid takes its number of rows from the
  // height of the grid's viewport.
  Relayout();
  FillValueGrid();
}

// Returns early if the window is already hidden. The cursor's time goes back to -1, so opening the
// window again asks for a new position.
void TTimingWindow::HideValueWindow() {
  if (!ValueWindowShown()) return;
  valuePanel_->hide();
  Diagram().SetValueCursorActive(false);
  Simulator().ValueCursorTime = -1;
  modes_ &= static_cast<uint16_t>(~PointerModeBit(TPointerMode::ValuePlacing));
  ShowStatusMessage("");
  Relayout();
  RepaintDiagram();
}

// A font 12 pixels high gives the minimum of 17, one 15 pixels high gives 19.
int TTimingWindow::ValueRowHeight() const {
  // The link column draws rows 16 + line width apart: at least that.
  return std::max(17, valueGrid_->fontMetrics().height() + 4);
}

void TTimingWindow::PaintValueLink(QPainter& painter) {
  TTimingDiagram& d = Diagram();
  if (!d.IsValueCursorEnabled()) return;
  // The line width is what the row height has beyond 16: 1 at a height of 17, 3 at 19. The grid
  // and the link column must use the same ValueRowHeight, or the link lines drift away from their
  // rows.
  canvas_->Painter().PaintValueLink(painter, ValueRowHeight() - 16, valueGrid_->rowCount());
}

// Refills the whole grid from the diagram's current state and then widens the panel if a text does
// not fit. The visible row count has to be set first, since the texts are asked for by visible
// row.
void TTimingWindow::FillValueGrid() {
  TTimingDiagram& d = Diagram();
  const int rowHeight = ValueRowHeight();
  // A viewport of 200 with rows of 19 shows 10 rows. At least two are kept even when the panel has
  // hardly any height, and the inner maximum rules out a division by zero.
  d.SetVisibleGridRows(std::max(2, valueGrid_->viewport()->height() / std::max(1, rowHeight)));
  valueHeader_->setText(Q(d.ValuePanelCaption()));
  valueGrid_->setRowCount(d.GetVisibleGridRows());
  int needed = 0;
  for (int r = 0; r < d.GetVisibleGridRows(); ++r) {
    TValueCellTexts texts;
    QString line;
    // Rows without data are not skipped: their items may hold texts from the last filling, which
    // have to be blanked.
    const bool filled = d.ValueCellTexts(r, texts);
    if (filled) {
      // Empty parts add no space: "A", "" and "B" give "A B".
      for (const std::string* s : {&texts.T1, &texts.T2, &texts.T3, &texts.T4})
        if (!s->empty()) line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + Q(*s);
    }
    auto* item = valueGrid_->item(r, 0);
    // Items are made once and used again on later fillings; the table owns them after setItem.
    if (!item) valueGrid_->setItem(r, 0, item = new QTableWidgetItem);
    item->setText(line);
    // The delegate draws the four texts in their columns.
    item->setData(kCellTexts, filled ? QStringList{Q(texts.T1), Q(texts.T2), Q(texts.T3), Q(texts.T4)} : QStringList());
    item->setData(kCellColumns, QList<QVariant>{texts.X2, texts.X3, texts.X4});
    // Marks a single row at most: it must hold data, be the diagram's cursor row, and have the
    // cursor on it.
    item->setData(kCellCursor, filled && r == d.GetCursorGridRow() && d.IsValueCursorOnRow());
    valueGrid_->setRowHeight(r, rowHeight);
    if (filled) needed = std::max(needed, TValueCellDelegate::TextsWidth(valueGrid_->fontMetrics(), texts));
  }
  if (d.IsValueCursorOnRow()) valueGrid_->selectRow(d.GetCursorGridRow());
  // A row's value and time both show: the panel grows to hold them.
  const int width = kValueLinkWidth + needed + 2 * valueGrid_->frameWidth() + 4;
  // The panel only grows, so its width does not jump back and forth as the texts change.
  // isVisibleTo also holds while the main window itself is not on screen yet.
  if (valuePanel_->isVisibleTo(this) && valuePanel_->width() < width) {
    // The growth is worked out before the new width is set, because the diagram loses just that
    // much. With 183 needed and a panel of 160, 23 pixels go. The panel is not widened beyond
    // 1000.
    const int grown = std::min(width, 1000) - valuePanel_->width();
    valuePanel_->setFixedWidth(std::min(width, 1000));
    // The room comes from the diagram: the value cursor must not end up under the panel.
    KeepTimeInView(d, Simulator().ValueCursorTime, canvas_->width() - grown, canvas_->width());
  }
  // The link lines end at the grid's rows, so they are redrawn whenever the rows have been filled
  // again.
  valueLink_->update();
}

}  // namespace zelk::ui
