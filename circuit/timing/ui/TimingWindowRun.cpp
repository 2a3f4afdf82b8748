// The timing window's run side: starting and stopping the timing
// simulation, clearing its results, and the simulator's warnings.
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
#include "circuit/values/TraceSites.h"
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

// --- Simulation -------------------------------------------------------------------------------------

bool TTimingWindow::HasSimulationResults() const { return Simulator().StartTime > 0; }

// True only when the transition store is empty and no results exist. The two are tested apart
// because input sequences can be in the store before any run has produced results.
bool TTimingWindow::IsDiagramBlank() const {
  return Simulator().TransitionStore().IsEmpty() && !HasSimulationResults();
}

// Runs the timing simulation within this call and returns when it stops, fails or is ended by the
// user. A first run after a compile request starts afresh; otherwise the call carries on from
// where the simulator stands.
void TTimingWindow::Start_Simulation() {
  // The run holds the busy bracket from start to end; a run or a command
  // already under way makes this start do nothing.
  if (circuitDocument_.IsRunning()) return;
  if (host_->BeginBusy()) return;
  // Ends the busy bracket on every way out from here, including the return for a diagram without
  // tracks. It is set up only after BeginBusy returned false, since a refused start must not call
  // EndBusy.
  struct TRunBracket {
    TTimingWindowHost& Host;
    ~TRunBracket() { Host.EndBusy(); }
  } bracket{*host_};
  if (!Diagram().HasTracks()) return;
  // Pairs with restoreOverrideCursor at the end. The catch block falls through to that call, so an
  // exception reported there does not leave the busy cursor on.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  try {
    circuitDocument_.SetRunState(TRunState::Running);
    ShowStatusMessage("Simulating... ");
    statusPanels_[2]->setText(Q(Diagram().ScaleText()));
    statusPanels_[1]->clear();
    UpdateActions();
    // Editing ends before the simulator runs, and the edit lists are emptied, so no undo or redo
    // step from before the run can be applied to its results.
    SetEditMode(TEditMode::Off);
    Diagram().ClearEditLists();
    TSimulator& sim = Simulator();
    TStopState code = TStopState::None;
    // Warnings are dropped only on a fresh start; a continued run keeps the earlier ones and adds
    // its own below them.
    if (host_->CompileNeeded()) {
      host_->SetCompileNeeded(false);
      ClearWarningMessages();
      code = sim.StartSimulationTiming();
    }
    // A stop code from the start step skips the continuation and is the one reported.
    if (code == TStopState::None) code = sim.ContinueSimulationTiming();
    circuitDocument_.SetRunState(TRunState::Stopped);
    // The simulator can return None although the user asked for a stop, so its stop state is read
    // as well. Without this the user's stop would go unreported.
    if (code == TStopState::None && sim.GetStopState() == TStopState::ByUser) code = TStopState::ByUser;
    RepaintDiagram();
    host_->RepaintCanvas();
    if (code != TStopState::None) host_->ReportSimulationStop(code);
    // The warning grid is shown here, after the run, when the rows are complete and its height can
    // follow their number.
    LayoutWarningGrid(true);
    statusPanels_[0]->clear();
  } catch (const std::exception& e) {
    // The state has to leave Running here too, or the IsRunning test at the top would refuse each
    // later start.
    circuitDocument_.SetRunState(TRunState::Stopped);
    host_->Services().ShowException(
        platform::WithTrace(TraceText(TTraceSite::TimingDiagramFormStartSimulation), e.what()));
  }
  QApplication::restoreOverrideCursor();
  UpdateActions();
}

// True means nothing is running and the caller may go on. During a run the result is false even
// after a yes: the answer only sets the stop state, and the run itself ends later.
bool TTimingWindow::AskStopSimulation() {
  if (!circuitDocument_.IsRunning()) return true;
  raise();
  host_->NotifyDialogPending();
  if (Ask(kStopQuestion, kQuestion) == platform::IDYES) Simulator().SetStopState(TStopState::ByUser);
  return false;
}

// Drops the results after a yes and keeps the inputs. False means there was nothing to drop or the
// user refused, and then nothing has changed.
bool TTimingWindow::ClearDiagramResults() {
  if (!HasSimulationResults()) return false;
  if (Ask(kResultsCleared, kQuestion) != platform::IDYES) return false;
  HideValueWindow();
  ClearWarningMessages();
  InitTimingDiagram(TDiagramInit::ResultsOnly);
  RepaintDiagram();
  host_->RepaintCanvas();
  return true;
}

int TTimingWindow::Ask(const std::string& text, unsigned flags) {
  return host_->Services().MessageBox(text, "m-Zlk", flags);
}

// --- Warnings -----------------------------------------------------------------------------------------

void TTimingWindow::AddWarningMessage(int32_t node, const std::string& text, int64_t objectID, int64_t time) {
  // Selecting the new row below can reach TimingMessagesClick, which ignores rows while this flag
  // is set. Otherwise each warning would move the home cursor during the run.
  addingWarning_ = true;
  if (!warningsEnabled_) SetWarningsEnabled(true);
  ++warningCount_;
  // Entry n of warnings_ belongs to grid row n, so both grow together; TimingMessagesClick looks
  // warnings up by row.
  warnings_.push_back({time, objectID, node});
  timingMessages_->setRowCount(warningCount_);
  const int row = warningCount_ - 1;
  timingMessages_->setItem(row, 0, new QTableWidgetItem(QString::number(warningCount_)));
  timingMessages_->setItem(row, 1, new QTableWidgetItem(Q(TTimingDiagram::TimeText(time, TTimeTextForm::Full))));
  timingMessages_->setItem(row, 2, new QTableWidgetItem(Q(text)));
  timingMessages_->selectRow(row);
  addingWarning_ = false;
}

void TTimingWindow::SetWarningsEnabled(bool enabled) {
  warningsEnabled_ = enabled;
  if (!enabled) timingMessages_->hide();
  LayoutWarningGrid(false);
}

// Sizes the grid from its font. With a font height of 16, rowHeight is 16 * 19 / 10 = 30, the
// columns are 30 and 90 wide, and in a window 800 wide the text column gets 800 - 120 - 5 = 675.
// Only show = true can make a hidden grid visible.
void TTimingWindow::LayoutWarningGrid(bool show) {
  if (show && warningsEnabled_ && timingMessages_->isHidden()) timingMessages_->show();
  const int rowHeight = std::abs(timingMessages_->fontMetrics().height() * 19 / 10);
  timingMessages_->setColumnWidth(0, rowHeight);
  timingMessages_->setColumnWidth(1, 3 * rowHeight);
  timingMessages_->setColumnWidth(2, std::max(10, width() - 4 * rowHeight - 5));
  for (int r = 0; r < timingMessages_->rowCount(); ++r) timingMessages_->setRowHeight(r, rowHeight);
  // One to three rows are visible and further ones scroll: at rowHeight 30, two rows give 2 * 32 +
  // 2 = 66 and five give 3 * 32 + 2 = 98.
  const int visible = std::clamp(timingMessages_->rowCount(), 1, 3);
  timingMessages_->setFixedHeight(visible * (rowHeight + 2) + 2);
}

void TTimingWindow::ClearWarningMessages() {
  // Disabling comes first, so a selection signal raised while the rows are removed is ignored by
  // TimingMessagesClick.
  if (warningsEnabled_) SetWarningsEnabled(false);
  warnings_.clear();
  timingMessages_->setRowCount(0);
  warningCount_ = 0;
}

void TTimingWindow::TimingMessagesClick(int row) {
  if (!warningsEnabled_ || addingWarning_ || row < 0 || row >= static_cast<int>(warnings_.size())) return;
  // Taken by value, so the later calls do not depend on warnings_ staying unchanged.
  const TWarning w = warnings_[static_cast<size_t>(row)];
  const QTableWidgetItem* item = timingMessages_->item(row, 2);
  SetHomeCursorAt(item ? item->text().toStdString() : std::string(), w.Time);
  host_->HighlightMessageObject(w.Node, w.ObjectID);
}

}  // namespace zelk::ui
