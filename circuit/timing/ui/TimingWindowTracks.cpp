// The timing window's tracks: the current track, the name, icon and step
// menus, the track buttons, moving, expanding and scaling tracks, the time
// reference lines and the board windows.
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

namespace zelk::ui {

using namespace timingwindow;

// --- Track menus -------------------------------------------------------------------------------------

int TTimingWindow::CurrentTrack() const {
  // New and Load rebuild the widgets: the component names the track.
  const TTimingDiagram& d = Diagram();
  // The index is looked up on every call, so it stays right after tracks are moved. With no match
  // the result is -1, which callers pass on to Track() before testing the pointer they get back.
  for (int i = 0; i < d.TrackCount(); ++i)
    if (d.Track(i)->ComponentID == currentTrackID_) return i;
  return -1;
}

void TTimingWindow::SetCurrentTrackAt(int y) {
  // Y in the paint box's coordinates; the track panel's start a ruler
  // height higher.
  SetCurrentTrack(Diagram().TrackAt(y));
}

// The component's ID is kept rather than the index, so a later move does not make another track
// current. Both menus are prepared at once because the visible and enabled states of their actions
// depend on the current track. An index without a track stores -1.
void TTimingWindow::SetCurrentTrack(int track) {
  const TTrackInfo* info = Diagram().Track(track);
  currentTrackID_ = info ? info->ComponentID : -1;
  PrepareNameMenu();
  PrepareStepMenu();
}

namespace {

// This range test needs the DIP kinds to be numbered in one run from kKindDip4 to kKindDip8Bus. A
// new kind numbered between them would count as a DIP switch here.
bool IsDip(uint8_t kind) { return kind >= kKindDip4 && kind <= kKindDip8Bus; }

// Kinds whose sub-tracks can be shown.
bool IsExpandable(uint8_t kind) {
  // The LED to hex kinds are also tested as one run, from kKindLed4 to kKindHex2Bus. The last
  // three kinds lie outside the ranges or are not relied on to be in them, so they are named one
  // by one.
  return IsDip(kind) || (kind >= kKindLed4 && kind <= kKindHex2Bus) || kind == kKindFSM || kind == kKindMicro ||
         kind == kKindLegacyHex;
}

// Kinds drawn as values, without up or down edges of their own.
bool IsMultiBit(uint8_t kind) { return kind == kKindFSM || kind == kKindMicro || kind == kKindLegacyHex; }

const char* const kBoardWindowActions[] = {"SignalVEX8ShowRegisters", "SignalVEX8ShowMemory",
                                           "SignalVEX8ShowPorts",     "SignalVEX8ShowObjectCode",
                                           "SignalVEX8ShowSymTable",  "SignalVEX8SourceCode"};

}  // namespace

// Works in two passes: the kind-dependent entries are first hidden, then those that fit the
// current track are shown again. Without the first pass, entries of the track that was current
// before would stay in the menu.
void TTimingWindow::PrepareNameMenu() {
  const int track = CurrentTrack();
  const TTrackInfo* info = Diagram().Track(track);
  for (const char* n :
       {"SignalEditObserved", "SignalViewObserved", "SignalEditClock", "SignalViewClock", "SignalEditInitValue",
        "SignalViewInitValue", "SignalExpandSubTracks", "SignalCollapseSubTracks"})
    Action(n)->setVisible(false);
  Action("SignalVertZoomTrack")->setEnabled(false);
  Action("SignalVertDeZoomTrack")->setEnabled(false);
  for (const char* n : kBoardWindowActions) Action(n)->setVisible(false);
  if (!info) return;
  // Once there are simulation results, the same settings are offered under their View entry
  // instead of the Edit one, for clocks, switches and machines alike.
  const bool results = HasSimulationResults();
  const uint8_t kind = info->Kind;
  auto show = [this](const char* name) {
    Action(name)->setVisible(true);
    Action(name)->setEnabled(true);
  };
  // The entry offered is the opposite of the present state: an expanded track gets Collapse, a
  // collapsed one gets Expand.
  auto expandOrCollapse = [&] { show(info->Expanded ? "SignalCollapseSubTracks" : "SignalExpandSubTracks"); };
  if (kind == kKindClock) {
    show(results ? "SignalViewClock" : "SignalEditClock");
  } else if (kind == kKindSwitch || kind == kKindPushButton) {
    show(results ? "SignalViewInitValue" : "SignalEditInitValue");
  } else if (IsDip(kind)) {
    expandOrCollapse();
    show(results ? "SignalViewInitValue" : "SignalEditInitValue");
  } else if (kind == kKindFSM || kind == kKindMicro) {
    if (kind == kKindMicro)
      for (const char* n : kBoardWindowActions) show(n);
    expandOrCollapse();
    show(results ? "SignalViewObserved" : "SignalEditObserved");
  }
  const int count = Diagram().TrackCount();
  // With three tracks, track 0 can only go down, track 2 only up, and track 1 both ways. A single
  // track can go neither way, since 0 > 0 and 0 < 0 both fail.
  Action("SignalMoveSignalUp")->setEnabled(track > 0);
  Action("SignalMoveSignalTop")->setEnabled(track > 0);
  Action("SignalMoveSignalDown")->setEnabled(track < count - 1);
  Action("SignalMoveSignalBottom")->setEnabled(track < count - 1);
  // Zoom runs from 1 to 16. ScaleTrackVertically tests the same two limits, so both places must
  // change together.
  Action("SignalVertZoomTrack")->setEnabled(info->Zoom < 16);
  Action("SignalVertDeZoomTrack")->setEnabled(info->Zoom > 1);
}

void TTimingWindow::PrepareStepMenu() {
  const int track = CurrentTrack();
  const TTrackInfo* info = Diagram().Track(track);
  const std::pair<const char*, TStepKind> steps[] = {{"OneStepUntilPositive", TStepKind::Rise},
                                                     {"OneStepUntilNegative", TStepKind::Fall},
                                                     {"OneStepUntilNext", TStepKind::AnyEdge},
                                                     {"OneStepUntilChange", TStepKind::DataChange},
                                                     {"OneStepUntilFetch", TStepKind::Fetch}};
  const bool running = circuitDocument_.IsRunning();
  for (const auto& [name, kind] : steps) {
    bool visible = false, enabled = false;
    // The diagram decides for each step kind whether the entry fits this track. A running
    // simulation then only greys the entry out and leaves it visible, so the menu keeps its shape.
    Diagram().StepActionState(track, kind, visible, enabled);
    Action(name)->setVisible(visible);
    Action(name)->setEnabled(enabled && !running);
  }
  int reference = -1;
  // GetStepTrack fills in the reference, so it must be called before the comparison; the && order
  // sees to that. Testing info first keeps the entry disabled when there is no current track and
  // both numbers could be -1.
  Action("OneStepExit")->setEnabled(info && Diagram().GetStepTrack(reference) && reference == track);
  // The board's window entries of this menu share their actions with the
  // name menu: shown for a board only.
  const bool board = info && info->Kind == kKindMicro;
  for (const char* n : kBoardWindowActions) {
    Action(n)->setVisible(board);
    Action(n)->setEnabled(board);
  }
}

void TTimingWindow::PrepareIconMenu() {
  TTimingDiagram& d = Diagram();
  const int track = CurrentTrack();
  const TTrackInfo* info = d.Track(track);
  if (!info) return;
  const bool multi = IsMultiBit(info->Kind);
  Action("SignalUpTimeEdge")->setVisible(!multi);
  Action("SignalDownTimeEdge")->setVisible(!multi);
  for (const char* n : {"SignalNoTimeEdge", "SignalUpTimeEdge", "SignalDownTimeEdge", "SignalBothTimeEdges"})
    Action(n)->setEnabled(true);
  // The choice already in force on this track is greyed out. The order of byMode has to agree with
  // the numbers ReferenceEdgesIndex returns. If the lines belong to another track and are off,
  // only the "no edge" choice is greyed out.
  if (d.GetReferenceTrack() == track) {
    const char* const byMode[] = {"SignalNoTimeEdge", "SignalUpTimeEdge", "SignalDownTimeEdge", "SignalBothTimeEdges"};
    Action(byMode[ReferenceEdgesIndex(d.GetReferenceMode())])->setEnabled(false);
  } else if (d.GetReferenceMode() == TReferenceEdges::Off) {
    Action("SignalNoTimeEdge")->setEnabled(false);
  }
}

void TTimingWindow::Popup(QMenu* menu, QPoint global) {
  // The point is kept before the OpenMenu hook is tried, so lastMenuPoint_ is set whichever way
  // the menu is shown. When OpenMenu is set it replaces the normal popup.
  lastMenuPoint_ = global;
  if (OpenMenu) {
    OpenMenu(menu, global);
    return;
  }
  menu->popup(global);
}

// Each path returns true. A TTrackControl whose Clicked callback gets true leaves out its own
// change to the diagram, so a click handled here is not carried out twice. Each case makes the
// clicked track current first, because the methods called afterwards work on CurrentTrack() and
// take no track number.
bool TTimingWindow::TrackButtonClicked(int track, TTrackButton button) {
  TTrackControl* control = trackPanel_->Control(track);
  const TTrackInfo* info = Diagram().Track(track);
  if (!control || !info) return true;
  QWidget* source = control->ButtonWidget(button);
  // Menus open at (5, height - 4) of their button.
  const QPoint menuAt = source->mapToGlobal(QPoint(5, source->height() - 4));
  switch (button) {
    case TTrackButton::Name:
      SetCurrentTrack(track);
      Popup(trackMenu_, menuAt);
      break;
    case TTrackButton::Icon: {
      SetCurrentTrack(track);
      TTimingDiagram& d = Diagram();
      // With the lines on at another track, one click brings them here in the same mode and no
      // menu opens. If they are off, or already on this track, the click opens the icon menu to
      // choose the edges.
      if (d.GetReferenceTrack() != track && d.GetReferenceMode() != TReferenceEdges::Off) {
        // The lines move to this track as they are.
        RunGuarded([this, mode = d.GetReferenceMode()] { SetEdgeLines(mode); });
      } else {
        PrepareIconMenu();
        Popup(iconMenu_, menuAt);
      }
      break;
    }
    case TTrackButton::Expand:
      SetCurrentTrack(track);
      RunGuarded(
          [this, expanded = info->Expanded] { ExpandTrack(expanded ? TTrackFold::Collapse : TTrackFold::Expand); });
      break;
    case TTrackButton::Taller:
    case TTrackButton::Shorter:
      SetCurrentTrack(track);
      RunGuarded([this, scale = button == TTrackButton::Shorter ? TTrackScale::Shorter : TTrackScale::Taller] {
        ScaleTrackVertically(scale);
      });
      break;
    case TTrackButton::Grid:
      SetCurrentTrack(track);
      RunGuarded([this] { ToggleTrackGrid(); });
      break;
    case TTrackButton::Step:
      OnTrackStepClick(track);
      break;
  }
  // The icon button is checkable and toggles itself when clicked, even if only a menu was opened.
  // This sets it back to what the diagram says; the layout after it takes up changed heights and
  // folds.
  SyncIconButtons();
  trackPanel_->LayoutControls();
  return true;
}

void TTimingWindow::ExpandTrack(TTrackFold fold) {
  const int track = CurrentTrack();
  const TTrackInfo* info = Diagram().Track(track);
  // A kind without sub-tracks is turned away before anything is changed, so the track order is
  // neither saved nor marked as modified.
  if (!info || !IsExpandable(info->Kind)) return;
  const bool expand = fold == TTrackFold::Expand;
  Diagram().SetTrackExpanded(track, expand);
  Diagram().SaveTrackOrder();
  Diagram().ScrollCountTrackList();
  trackOrderModified_ = true;
}

void TTimingWindow::ScaleTrackVertically(TTrackScale scale) {
  const int track = CurrentTrack();
  const TTrackInfo* info = Diagram().Track(track);
  if (!info) return;
  const bool reduce = scale == TTrackScale::Shorter;
  // At a limit the method ends early: Taller at Zoom 16 or Shorter at Zoom 1 does not mark the
  // track order as modified.
  if (reduce ? info->Zoom <= 1 : info->Zoom >= 16) return;
  if (reduce)
    Diagram().ShrinkTrack(track);
  else
    Diagram().GrowTrack(track);
  Diagram().SaveTrackOrder();
  Diagram().ScrollCountTrackList();
  trackOrderModified_ = true;
}

void TTimingWindow::ToggleTrackGrid() {
  const int track = CurrentTrack();
  if (!Diagram().Track(track)) return;
  Diagram().ToggleTrackGrid(track);
  Diagram().SaveTrackOrder();
  trackOrderModified_ = true;
}

void TTimingWindow::SetEdgeLines(TReferenceEdges edges) {
  TTimingDiagram& d = Diagram();
  const int track = CurrentTrack();
  const TTrackInfo* info = d.Track(track);
  if (!info) return;
  // The mode before the change is what matters when the lines move over from another track. With
  // rising edges shown for a clock, a click on a state machine's icon calls SetEdgeLines(Rising);
  // the old mode is Rising, so the machine gets Both.
  const TReferenceEdges before = d.GetReferenceMode();
  // A value track has no up or down edges of its own: all of them.
  if (IsMultiBit(info->Kind) && (before == TReferenceEdges::Rising || before == TReferenceEdges::Falling))
    d.SetReference(track, TReferenceEdges::Both);
  else
    d.SetReference(track, edges);
  SyncIconButtons();
}

void TTimingWindow::SyncIconButtons() {
  // The icon of the track with the lines looks pressed, no other.
  const TTimingDiagram& d = Diagram();
  for (int i = 0; i < d.TrackCount(); ++i)
    if (TTrackControl* c = trackPanel_->Control(i))
      c->SetTimeReferenceDown(i == d.GetReferenceTrack() && d.GetReferenceMode() != TReferenceEdges::Off);
}

// Goes from the track's entry to its group, the observed signal and the component. If any link is
// missing, no window is opened.
void TTimingWindow::ShowMicroWindow(vex8::TBoardWindowKind kind) {
  const TTrackInfo* info = Diagram().Track(CurrentTrack());
  if (!info || info->Kind != kKindMicro) return;
  TItemManager* group = Simulator().TransitionStore().Group(info->EntryIndex);
  TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
  if (entry && entry->Component) host_->ShowBoardWindow(kind, entry->Component);
}

// A click has three outcomes: nothing while the circuit runs, the step menu when this track is not
// the step reference, or a simulation start when it is. In the last case StepButtonClick may still
// refuse, and then nothing starts.
void TTimingWindow::OnTrackStepClick(int track) {
  if (circuitDocument_.IsRunning()) return;
  TTimingDiagram& d = Diagram();
  SetCurrentTrack(track);
  int reference = -1;
  if (!d.GetStepTrack(reference) || reference != track) {
    // Not the reference: the track's step menu, at 5/8 of the button.
    if (TTrackControl* control = trackPanel_->Control(track)) {
      QWidget* button = control->ButtonWidget(TTrackButton::Step);
      // With the 29 by 22 button of TTrackControl the menu opens at (18, 13), since 145 / 8 and
      // 110 / 8 are rounded down.
      Popup(stepMenu_, button->mapToGlobal(QPoint(button->width() * 5 / 8, button->height() * 5 / 8)));
    }
    return;
  }
  if (!d.StepButtonClick(track)) return;
  EndTimeMeterPlacement();
  Start_Simulation();
}

void TTimingWindow::ShowValueInObjectCode() {
  const int row = valueGrid_->currentRow();
  if (row < 0 || !Diagram().IsInstructionTrackSelected()) return;
  Diagram().ShowObjectCodeAtRow(row);
  valueGrid_->selectRow(row);
}

// A right click below the last row passes a negative row: the selection stays as it was and the
// menu opens all the same.
void TTimingWindow::ValueGridRightClick(int row, QPoint global) {
  // Nothing while the value cursor is being placed.
  if (modes_ & PointerModeBit(TPointerMode::ValuePlacing)) return;
  if (row >= 0) valueGrid_->selectRow(row);
  Action("ViewValueObjectCode")->setVisible(Diagram().IsInstructionTrackSelected());
  QAction* follow = Action("ViewValueFollowSim");
  // The text names what a click will do, so it is the opposite of the present mode and is set anew
  // at each opening.
  if (Diagram().GetValueCursorFollows()) {
    follow->setText(QStringLiteral("Stop Simulation Following"));
    follow->setStatusTip(
        QStringLiteral("Clear the Follow Simulation Mode: the Value Cursor will rest on the current time"));
  } else {
    follow->setText(QStringLiteral("Follow Simulation"));
    follow->setStatusTip(
        QStringLiteral("Set the Follow Simulation Mode: the Value Cursor will follow the end of simulation"));
  }
  Popup(valueMenu_, global);
}

void TTimingWindow::MoveTrack(int delta) {
  TTimingDiagram& d = Diagram();
  const int from = CurrentTrack();
  if (from < 0) return;
  // The sum is taken in 64 bits, so a caller may pass a huge delta to mean the top or bottom: from
  // 2 with the largest int would overflow an int, but here it is cut to the last index. The range
  // is valid because a current track means at least one track.
  const int to = static_cast<int>(std::clamp<int64_t>(int64_t{from} + delta, 0, d.TrackCount() - 1));
  if (to == from) return;
  // The reference lines stay with their component.
  const TTrackInfo* reference = d.Track(d.GetReferenceTrack());
  // The move changes indexes, so the component's ID is noted first and looked up afterwards. With
  // tracks A, B, C and the lines on C, moving A to the end gives B, C, A, and the reference goes
  // from index 2 to 1.
  const int64_t referenceID = reference ? reference->ComponentID : -1;
  d.MoveTrackOrder(from, to);
  for (int i = 0; i < d.TrackCount(); ++i)
    if (d.Track(i)->ComponentID == referenceID) d.SetReference(i, d.GetReferenceMode());
  d.ScrollCountTrackList();
  // Each track widget keeps the index it was made with, so a new order needs new widgets. Rebuild
  // presses the reference's icon even when the lines are off; SyncIconButtons must follow to
  // release it.
  trackPanel_->Rebuild();
  SyncIconButtons();
  Relayout();
  trackOrderModified_ = true;
  // The menu's entries follow the new position.
  PrepareNameMenu();
  RepaintDiagram();
}

bool TTimingWindow::MoveTrackUnderPointer(int delta) {
  const QPoint p = trackPanel_->mapFromGlobal(QCursor::pos());
  if (!trackPanel_->rect().contains(p)) return false;
  // The panel's y counts from above the ruler, while TrackAt wants it from below, so the ruler's
  // height is taken off.
  SetCurrentTrackAt(p.y() - kRulerHeight);
  if (CurrentTrack() < 0) return false;
  // A true result means something else is already busy: the request counts as handled but nothing
  // moves. EndBusy is only called when this method itself began the busy state.
  if (host_->BeginBusy()) return true;
  MoveTrack(delta);
  host_->EndBusy();
  return true;
}

}  // namespace zelk::ui
