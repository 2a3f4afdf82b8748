// The timing window's commands: one table of every action (object name,
// caption, tips, shortcut, desktop picture, how it runs and what it does),
// from which the actions are made; the tool bars and menus name its rows.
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

namespace {

// How a row's handler runs: inside the main window's busy bracket (nothing
// while a command or a run is under way), or plainly; either way an error
// is shown, and the diagram repainted after unless NoRepaint.  Direct rows
// bring their own bracket, or need none.
enum class TRun : uint8_t { Guarded, GuardedNoRepaint, Plain, PlainNoRepaint, Direct };

using THandler = void (*)(TTimingWindow&);

// The rows are filled by position, so the field order here must match every row in BuildActions.
// The strings are plain pointers that nobody frees; the table uses literals, which outlive the
// window. Id also serves as the key under which Guarded and Plain find the action again, so it
// must be unique and not null.
struct TActionRow {
  const char* Id;  // the action's object name
  const char* Caption;
  // Add splits the text at the first bar. A text that starts with the bar, as in the value grid's
  // rows, sets an empty tool tip, for which Qt shows the action's caption instead.
  const char* Tip;  // "tool tip|status tip", or one text for both
  // kNoKey stands for a row without a shortcut.
  QKeyCombination Shortcut;
  const char* Icon;  // a desktop picture; the diagram's own are drawn (ToolBarPictures.cpp)
  bool Checkable;
  TRun Run;
  // A plain function pointer, so only a lambda without captures fits, and the window comes in as
  // the argument. Null makes an action that is created and named but runs nothing when triggered.
  THandler Handler;
};

// A default QKeyCombination holds Qt::Key_unknown, which is not the same as an empty QKeySequence.
// BuildActions therefore compares with this value and passes an empty sequence on; without that
// test Add would set a shortcut on an unknown key.
constexpr QKeyCombination kNoKey{};

}  // namespace

// The action is a child of the window, which deletes it, and it is entered in actions_ under its
// name. Guarded and Plain look the action up by that name, so Add has to come before them. A
// second Add with the same name would replace the map entry, while the first action stayed
// attached to the window with its shortcut.
QAction* TTimingWindow::Add(const std::string& name, const QString& caption, const QString& hint,
                            const QKeySequence& shortcut) {
  auto* a = new QAction(caption, this);
  a->setObjectName(Q(name));
  // With "Zoom In|Zoom In the timing diagram view" the bar is at 7: the tool tip is the first
  // seven characters, the status tip everything from position 8. Without a bar indexOf gives -1,
  // and both tips get the whole text.
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  a->setToolTip(bar >= 0 ? hint.left(bar) : hint);
  a->setStatusTip(bar >= 0 ? hint.mid(bar + 1) : hint);
  if (!shortcut.isEmpty()) {
    // The window context lets the key work whichever control of this window has the focus, and
    // keeps it from acting in the application's other top-level windows.
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  // A shortcut works only for an action that belongs to some widget. Adding each action to the
  // window itself keeps its key alive even when no menu or tool bar shows it, which the F8 row
  // depends on.
  addAction(a);
  actions_[name] = a;
  return a;
}

// True means that the work was started, even if it then threw; false means only that the bracket
// was refused and nothing happened. Each successful BeginBusy is paired with the EndBusy at the
// end, so nothing between them may return early.
bool TTimingWindow::RunGuarded(const std::function<void()>& work, bool repaint) {
  // The main window's busy bracket: a running command (a timing run
  // included) makes this one do nothing.
  if (host_->BeginBusy()) return false;
  // The catch keeps an error from skipping EndBusy, which would leave the main window busy and
  // make later guarded commands do nothing. It also keeps the exception out of Qt's event loop.
  // Handlers must therefore report failure with types derived from std::exception.
  try {
    work();
    // The repaint is inside the try, so an error while drawing is shown like one of the command
    // itself. After a failed command the repaint is skipped.
    if (repaint) RepaintDiagram();
  } catch (const std::exception& e) {
    // The message is shown with the bracket still held, so another guarded command triggered
    // meanwhile is refused.
    host_->Services().ShowException(e.what());
  }
  host_->EndBusy();
  return true;
}

// Ties a handler to an action that Add has already made. The busy test is made at each trigger and
// not here, so the same connection serves while the window is idle and while a run is under way.
// The result of RunGuarded is dropped: a refused command gives no message.
void TTimingWindow::Guarded(const std::string& name, std::function<void()> work, bool repaint) {
  // Naming the window as the context object ends the connection with the window, so the captured
  // pointer is not used after its life.
  connect(Action(name), &QAction::triggered, this,
          [this, work = std::move(work), repaint] { RunGuarded(work, repaint); });
}

// Like Guarded, but it never asks for the bracket, so the work also runs during a command or a
// simulation run. Scrolling and stopping a run need this. Work bound here has to cope with a run
// in progress.
void TTimingWindow::Plain(const std::string& name, std::function<void()> work, bool repaint) {
  connect(Action(name), &QAction::triggered, this, [this, work = std::move(work), repaint] {
    // There is no bracket to give back; the catch is there to show the error and keep it from
    // passing through Qt's signal delivery.
    try {
      work();
      if (repaint) RepaintDiagram();
    } catch (const std::exception& e) {
      host_->Services().ShowException(e.what());
    }
  });
}

// Walks the table once: each row becomes an action through Add, then gets its check mark, picture
// and connection. To add a command, add a row; the names are what other code asks for, such as
// kViewActionNames, so renaming a row means changing those too. The helper lambdas are static so
// that the row handlers can call them without capturing, which would stop them from converting to
// THandler.
void TTimingWindow::BuildActions() {
  using TW = TTimingWindow;
  // A step mode: a run by Space (or the start) stops at the next such event
  // on the current track.  Choosing a mode never starts a run.
  static constexpr auto step = [](TW& w, TStepKind kind) {
    // Without a current track the index is negative and the step mode is left as it was, but the
    // track controls are still laid out again.
    const int track = w.CurrentTrack();
    if (track >= 0) w.Diagram().SetStepMode(kind, track);
    w.trackPanel_->LayoutControls();
  };
  // Six rows share this handler, the edit and the view forms alike; nothing here tells the dialog
  // which row was chosen. The host's canvas is repainted only when the dialog returns true, in
  // addition to the diagram repaint that follows every completed guarded command.
  static constexpr auto properties = [](TW& w) {
    if (w.ExecutePropertiesDialog(w.CurrentTrack())) w.host_->RepaintCanvas();
  };
  // CanEditInputs refuses silently, during a run or while a cursor is being placed;
  // ConfirmEditAllowed then refuses with a message. The silent test comes first, so no message
  // appears during a run. SetEditMode toggles, so choosing the same action again leaves the mode.
  static constexpr auto editEdges = [](TW& w, TEditMode mode) {
    if (w.CanEditInputs() && w.ConfirmEditAllowed()) {
      w.EndTimeMeterPlacement();
      w.SetEditMode(mode);
    }
  };
  // The array is local and gone when this method returns. What the connections keep is the
  // handler's address, copied out of the row below.
  const TActionRow rows[] = {
      // Simulation.
      {"SimStartAction", "&Execute Timing Simulation",
       "Execute Timing Simulation|Execute Timing Simulation (in the interval defined by Start Time and End Time "
       "Cursors )",
       Qt::Key_F9, "media-playback-start", false, TRun::Direct,
       [](TW& w) {
         // The step mode is cleared before the start, so a stop event chosen earlier through a
         // OneStep row is not in force when this run begins. A half-placed time meter is ended
         // first as well.
         w.EndTimeMeterPlacement();
         w.Diagram().ClearStepMode();
         w.Start_Simulation();
       }},
      {"SimStopAction", "St&op Timing Simulation  (Esc)", "Stop Timing Simulation  (Esc)|Stop Timing Simulation Operations",
       kNoKey, "media-playback-stop", false, TRun::PlainNoRepaint,
       [](TW& w) {
         // This row has to run plainly: a guarded handler would be refused for as long as the run
         // it should stop is holding the bracket. The question offers Yes, No and Cancel, and the
         // last two both let the run go on. Yes only sets the stop state; the run is not ended
         // inside this handler.
         if (w.Ask(kStopQuestion, kQuestion) == platform::IDYES) w.Simulator().SetStopState(TStopState::ByUser);
       }},
      {"VectorsClearSimResult", "&Clear Simulation Results",
       "Clear Simulation Results|Clear simulation results, maintaining all input sequences", kNoKey, "edit-clear",
       false, TRun::Guarded, [](TW& w) { w.ClearDiagramResults(); }},
      // Editing and pointer modes.
      {"EditUndo", "Undo", "Undo", Qt::ALT | Qt::Key_Backspace, "edit-undo", false, TRun::Guarded,
       [](TW& w) { w.EditUndoRedo(TEditStep::Undo); }},
      {"EditReDo", "Redo", "Redo", kNoKey, "edit-redo", false, TRun::Guarded, [](TW& w) { w.EditUndoRedo(TEditStep::Redo); }},
      {"EditCopyImage", "EditCopyImage",
       "Copy Image|Copy the diagram view in a bitmap image and put it on the Clipboard", kNoKey, "edit-copy", false,
       TRun::GuardedNoRepaint, [](TW& w) { w.CopyImage(); }},
      // The options menu's button: the menu does the work.
      {"OptionsTimingForm", "&Options", "Options", kNoKey, "configure", false, TRun::Direct, nullptr},
      {"TimeEditEdge", "&Edit Edges", "Edit Edges|Add (or move) edges to the Input signal", kNoKey, nullptr, true,
       TRun::Guarded, [](TW& w) { editEdges(w, TEditMode::EditEdges); }},
      {"TimeDeleteEdge", "&Delete Edges", "Delete Edges|Delete edges of the input signal ", kNoKey, nullptr, true,
       TRun::Guarded, [](TW& w) { editEdges(w, TEditMode::DeleteEdges); }},
      {"TimeMoveEndCursor", "End Time Cursor", "End Time Cursor|Move the End Simulation Cursor to another time position",
       kNoKey, nullptr, true, TRun::Guarded, [](TW& w) { w.ToggleEndCursorMove(); }},
      {"TimeActivateHomeCursor", "Activate Home Cursor",
       "Activate Home Cursor|Activate the Home Cursor (to center the zoom commands around it)", kNoKey, nullptr, true,
       TRun::Guarded, [](TW& w) { w.ToggleHomeCursor(); }},
      {"TimeActivateValueCursor", "Activate Value Cursor",
       "Activate Value Cursor|Activate the Value Cursor (to analyse the values of a trace)", kNoKey, nullptr, true,
       TRun::Guarded, [](TW& w) { w.ShowValueWindow(); }},
      {"TimeTimeCursors", "Time Meter Cursors", "Time Meter Cursors|Activate the Time Meter cursors", kNoKey, nullptr,
       true, TRun::Guarded, [](TW& w) { w.ToggleTimeMeter(); }},
      // View.
      {"ViewZoomIn", "Zoom &In", "Zoom In|Zoom In the timing diagram view", Qt::Key_PageUp, "zoom-in", false,
       TRun::Guarded, [](TW& w) { w.Diagram().Zoom(TZoomStep::In); }},
      {"ViewZoomOut", "Zoom &Out", "Zoom Out|Zoom Out the timing diagram view", Qt::Key_PageDown, "zoom-out", false,
       TRun::Guarded, [](TW& w) { w.Diagram().Zoom(TZoomStep::Out); }},
      {"ViewZoomAll", "View All", "View All|View All (Zoom on the whole timing interval)", kNoKey, "zoom-fit-best",
       false, TRun::Guarded, [](TW& w) { w.Diagram().ViewAllResults(); }},
      // A step of the history moves the scroll bar with the view.
      {"ViewHistoryBack", "Back", "Back", kNoKey, "go-previous", false, TRun::Guarded,
       [](TW& w) { w.Diagram().StepViewHistory(THistoryStep::Back); }},
      {"ViewHistoryForward", "Forward", "Forward", kNoKey, "go-next", false, TRun::Guarded,
       [](TW& w) { w.Diagram().StepViewHistory(THistoryStep::Forward); }},
      {"ViewPanLeftSmall", "Scroll a little step Left",
       "Scroll a little step Left|Scroll Left the timing diagram of 1/32 of the Page", Qt::CTRL | Qt::Key_Left,
       nullptr, false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::LittleLeft); }},
      {"ViewPanLeftMiddle", "Scroll Left", "Scroll Left|Scroll Left the timing diagram of 1/4 of the Page",
       Qt::CTRL | Qt::Key_PageUp, nullptr, false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::Left); }},
      {"ViewPanLeftLarge", "Scroll Half Page Left", "Scroll Half Page Left|Scroll Left the timing diagram by a Half Page",
       Qt::SHIFT | Qt::Key_PageUp, nullptr, false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::HalfPageLeft); }},
      {"ViewPanRightSmall", "Scroll a little step Right",
       "Scroll a little step Right|Scroll Right the timing diagram of 1/32 of the Page", Qt::CTRL | Qt::Key_Right,
       nullptr, false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::LittleRight); }},
      {"ViewPanRightMiddle", "Scroll Right", "Scroll Right|Scroll Right the timing diagram of 1/4 of the Page",
       Qt::CTRL | Qt::Key_PageDown, nullptr, false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::Right); }},
      {"ViewPanRightLarge", "Scroll Half Page Right",
       "Scroll Half Page Right|Scroll Right the timing diagram by a Half Page", Qt::SHIFT | Qt::Key_PageDown, nullptr,
       false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::HalfPageRight); }},
      {"ViewPanZero", "Scroll to Zero", "Scroll to Zero|Scroll the timing diagram to Time Zero", kNoKey, "go-first",
       false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::Zero); }},
      {"ViewPanStart", "Scroll to Start", "Scroll to Start|Scroll to the Simulation Start Time Cursor",
       Qt::CTRL | Qt::Key_End, nullptr, false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::Start); }},
      {"ViewPanHome", "Scroll to Home", "Scroll to Home|Scroll to the Home Cursor Time position", Qt::CTRL | Qt::Key_Home,
       nullptr, false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::Home); }},
      {"ViewMagnifierToggle", "Show Magnifier", "Show Magnifier|Show Timing Diagram Magnifier", kNoKey, nullptr, true,
       TRun::Guarded, [](TW& w) { w.ToggleMagnifier(); }},
      {"ViewMagnifierZoomIn", "Magnifier Zoom In", "Magnifier Zoom In|Zoom In the Magnifier Area", kNoKey, nullptr,
       false, TRun::Guarded, [](TW& w) { w.Diagram().MagnifierZoom(TZoomStep::In); }},
      {"ViewMagnifierZoomOut", "Magnifier Zoom Out", "Magnifier Zoom Out|Zoom Out the Magnifier Area", kNoKey, nullptr,
       false, TRun::Guarded, [](TW& w) { w.Diagram().MagnifierZoom(TZoomStep::Out); }},
      {"ViewMagnifierPanLeftSmall", "Magnifier Move Left",
       "Magnifier Move Left|Move the Magnifier a little step to the left", Qt::SHIFT | Qt::Key_Left, nullptr, false,
       TRun::Guarded, [](TW& w) { w.Diagram().MoveMagnifier(TMagnifierStep::Left); }},
      {"ViewMagnifierPanRightSmall", "Magnifier Move Right",
       "Magnifier Move Right|Move the Magnifier a little step to the right ", Qt::SHIFT | Qt::Key_Right, nullptr,
       false, TRun::Guarded, [](TW& w) { w.Diagram().MoveMagnifier(TMagnifierStep::Right); }},
      {"ViewMagnifierMagnifyAll", "Magnify All", "Magnify All|Magnify all the diagram as shown in the magnifier",
       kNoKey, nullptr, false, TRun::Guarded,
       [](TW& w) {
         // With the magnifier hidden there is no area to enlarge, so the view and a meter
         // placement in progress are left alone.
         if (!w.Diagram().GetMagnifierShown()) return;
         w.EndTimeMeterPlacement();
         w.Diagram().MagnifyAll();
       }},
      // Sequences.  The root is the sequence menu's button: the menu does the work.
      {"VectorRoot", "&Input Sequences", "Input Sequences|Input Sequences management (Input Vectors)", kNoKey, nullptr,
       false, TRun::Direct, nullptr},
      {"VectorsNew", "&New Simulation",
       "New Simulation|New simulation (current input/output sequences will be deleted).", kNoKey, nullptr, false,
       TRun::Guarded,
       [](TW& w) {
         // Two questions come before anything is deleted: first about the results, then about
         // modified sequences. Declining at either one leaves the diagram as it is.
         if (!w.AskClearResults(kResultsCleared)) return;
         if (!w.AskSaveSequences(
                 "Current input sequences modified!\r\r     Would you save them, before you clear the diagram?"))
           return;
         // Reached only after both questions have let the command through, so nothing may be
         // cleared above this line.
         w.ClearDiagram();
       }},
      {"VectorsLoad", "&Load Input Sequences",
       "Load Sequences|Load Input Sequences (current sequences and definitions will be overriden).",
       Qt::CTRL | Qt::Key_L, nullptr, false, TRun::Guarded, [](TW& w) { w.ExecuteInputSequenceDialog(TSequenceCommand::Load); }},
      {"VectorsStore", "&Store", "Store Input Sequences|Store input sequences (currently defined in the timing diagram)",
       kNoKey, nullptr, false, TRun::Guarded,
       [](TW& w) {
         // When StoreCurrentSequences returns false, the command carries on as Store As and lets
         // the dialog ask.
         if (!w.StoreCurrentSequences()) w.ExecuteInputSequenceDialog(TSequenceCommand::StoreAs);
       }},
      {"VectorsStoreAs", "Store &As...",
       "Store Input Sequences &As...|Store current input sequences with a different name", kNoKey, nullptr, false,
       TRun::Guarded, [](TW& w) { w.ExecuteInputSequenceDialog(TSequenceCommand::StoreAs); }},
      {"VectorsDelete", "&Delete", "Delete|Delete Input Sequences previously saved", kNoKey, nullptr, false,
       TRun::Guarded, [](TW& w) { w.ExecuteInputSequenceDialog(TSequenceCommand::Delete); }},
      {"CloseTimingWindow", "Close Timing Diagram", "Close the Timing Diagram Window", kNoKey, nullptr, false,
       TRun::Direct,
       [](TW& w) {
         // The bracket is taken only to find out whether a command or a run is under way, and is
         // given back before close(), so the closing itself does not count as a busy command. A
         // guarded row would instead hold it during the close and repaint the diagram afterwards.
         if (w.host_->BeginBusy()) return;
         w.host_->EndBusy();
         w.close();
       }},
      {"OptionStatusBar", "&Status Bar", "Status Bar|Set Status Bar On/Off ", kNoKey, nullptr, true,
       TRun::GuardedNoRepaint, [](TW& w) { w.toolBarHandler_.ToggleStatusBar(); }},
      {"OptionDockToolBar", "Show and Dock &Timing ToolBar",
       "Dock Up ToolBar|Show and dock (on the timing window) the tool bar", kNoKey, nullptr, false,
       TRun::GuardedNoRepaint, [](TW& w) { w.toolBarHandler_.DockAll(); }},
      {"OptionEnableDocking", "&Dockable ToolBars",
       "Docking Enable/disable|Enable/disable docking operations of the tool bars", kNoKey, nullptr, true,
       TRun::GuardedNoRepaint, [](TW& w) { w.toolBarHandler_.ToggleDocking(); }},
      // F8 does nothing while this window has the focus.
      {"ShortDummyTimingFormOn", nullptr, nullptr, Qt::Key_F8, nullptr, false, TRun::Direct, [](TW&) {}},
      // Value grid menu.
      {"ViewValueSetHome", "Set Home Cursor   [Dbl Click]",
       "|Set the Home Cursor on the Selected Entry, and scroll the View on it", kNoKey, nullptr, false, TRun::Plain,
       [](TW& w) {
         // The grid has no current row when nothing is selected (-1), and blank rows need not have
         // a time. The home cursor moves only if a time was found and it is not negative, because
         // a negative time stands for a cursor not yet placed. The empty text leaves the status
         // line without a message.
         int64_t t = -1;
         const int row = w.valueGrid_->currentRow();
         if (row >= 0 && w.Diagram().GetValueTimeAt(row, t) && t >= 0) w.SetHomeCursorAt(std::string(), t);
       }},
      {"ViewValueObjectCode", "Object Code Window  [Ctrl+Dbl Click]",
       "Open the Object Code Window, and highlight the selected Instruction in it", kNoKey, nullptr, false,
       TRun::PlainNoRepaint, [](TW& w) { w.ShowValueInObjectCode(); }},
      {"ViewValueGotoValue", "Scroll View on Value Cursor", "|Scroll the View on the time position of the Value Cursor",
       kNoKey, nullptr, false, TRun::Plain, [](TW& w) { w.Diagram().Pan(TPanKind::ValueCursor); }},
      {"ViewValueFollowSim", "Follow Simulation",
       "|Set the Follow Simulation Mode: the Value Cursor will follow the end of simulation", kNoKey, nullptr, false,
       TRun::Plain,
       [](TW& w) {
         // The view is scrolled to the value cursor after the toggle in both directions, when
         // following is switched off as well as on.
         w.Diagram().ToggleValueCursorFollow();
         w.Diagram().Pan(TPanKind::ValueCursor);
       }},
      {"ViewHideValueWin", "Hide Value Cursor", "|Hide the Value Cursor and Close the Value Cursor Window", kNoKey,
       nullptr, false, TRun::Plain, [](TW& w) { w.HideValueWindow(); }},
      // Track menu.
      {"SignalMoveSignalTop", "Move on &Top", "Move this Signal on Top", kNoKey, nullptr, false, TRun::Guarded,
       [](TW& w) { w.MoveTrack(-100000); }},
      {"SignalMoveSignalUp", "Move &Up", "Move this Signal Up", kNoKey, nullptr, false, TRun::Guarded,
       [](TW& w) { w.MoveTrack(-1); }},
      {"SignalMoveSignalDown", "Move &Down", "Move this Signal Down", kNoKey, nullptr, false, TRun::Guarded,
       [](TW& w) { w.MoveTrack(1); }},
      {"SignalMoveSignalBottom", "Move to &Bottom", "Move this Signal to Bottom", kNoKey, nullptr, false,
       TRun::Guarded, [](TW& w) { w.MoveTrack(100000); }},
      {"SignalVertZoomTrack", "Enlarge", "Enlarge vertical scale", kNoKey, nullptr, false, TRun::Guarded,
       [](TW& w) { w.ScaleTrackVertically(TTrackScale::Taller); }},
      {"SignalVertDeZoomTrack", "Reduce", "Reduce vertical scale", kNoKey, nullptr, false, TRun::Guarded,
       [](TW& w) { w.ScaleTrackVertically(TTrackScale::Shorter); }},
      {"SignalVertAxesToggleTrack", "Grid On/Off", "Show/Hide Vertical Grid", kNoKey, nullptr, false, TRun::Guarded,
       [](TW& w) { w.ToggleTrackGrid(); }},
      {"SignalExpandSubTracks", "Expand &Traces",
       "Expand the description of the component, opening all inherent sub-tracks", kNoKey, nullptr, false,
       TRun::Guarded, [](TW& w) { w.ExpandTrack(TTrackFold::Expand); }},
      {"SignalCollapseSubTracks", "&Collapse Traces",
       "Collapse the description of the component, closing all inherent sub-tracks", kNoKey, nullptr, false,
       TRun::Guarded, [](TW& w) { w.ExpandTrack(TTrackFold::Collapse); }},
      {"SignalEditObserved", "Select Signals to Trace",
       "Select signals to be traced in the expanded description of the component", kNoKey, nullptr, false,
       TRun::Guarded, properties},
      {"SignalViewObserved", "View Traced Signals ",
       "View signals selected to be traced in the expanded description of the component", kNoKey, nullptr, false,
       TRun::Guarded, properties},
      {"SignalEditClock", "Edit Clock", "Edit Clock properties (period and its initial value)", kNoKey, nullptr, false,
       TRun::Guarded, properties},
      {"SignalViewClock", "View Clock Properties", "View the clock properties", kNoKey, nullptr, false, TRun::Guarded,
       properties},
      {"SignalEditInitValue", "Edit initial value", "Edit initial value of this input signal", kNoKey, nullptr, false,
       TRun::Guarded, properties},
      {"SignalViewInitValue", "View initial value", "View initial value of this input signal", kNoKey, nullptr, false,
       TRun::Guarded, properties},
      // Time reference lines.
      {"SignalNoTimeEdge", "Hide Time Reference Lines", "Hide time reference lines", kNoKey, nullptr, false,
       TRun::Guarded, [](TW& w) { w.SetEdgeLines(TReferenceEdges::Off); }},
      {"SignalUpTimeEdge", "Lines on Up Edges", "Set time reference lines on positive signal edges", kNoKey, nullptr,
       false, TRun::Guarded, [](TW& w) { w.SetEdgeLines(TReferenceEdges::Rising); }},
      {"SignalDownTimeEdge", "Lines on Down Edges", "Set time reference lines on negative signal edges", kNoKey,
       nullptr, false, TRun::Guarded, [](TW& w) { w.SetEdgeLines(TReferenceEdges::Falling); }},
      {"SignalBothTimeEdges", "Lines on All Edges", "Set time reference lines on all signal edges", kNoKey, nullptr,
       false, TRun::Guarded, [](TW& w) { w.SetEdgeLines(TReferenceEdges::Both); }},
      // The board's windows.
      {"SignalVEX8ShowRegisters", "Show Registers", "Show Registers|Show the VEX8 Registers", kNoKey, nullptr, false,
       TRun::GuardedNoRepaint, [](TW& w) { w.ShowMicroWindow(vex8::TBoardWindowKind::Registers); }},
      {"SignalVEX8ShowMemory", "Show Memory", "Show Memory|Show the Memory contents", kNoKey, nullptr, false,
       TRun::GuardedNoRepaint, [](TW& w) { w.ShowMicroWindow(vex8::TBoardWindowKind::Memory); }},
      {"SignalVEX8ShowPorts", "Show I/O Ports", "Show I/O Ports|Show I/O Ports", kNoKey, nullptr, false,
       TRun::GuardedNoRepaint, [](TW& w) { w.ShowMicroWindow(vex8::TBoardWindowKind::Ports); }},
      {"SignalVEX8ShowObjectCode", "Show Object Code", "Show Object Code|Show program executable object code", kNoKey,
       nullptr, false, TRun::GuardedNoRepaint, [](TW& w) { w.ShowMicroWindow(vex8::TBoardWindowKind::ObjectCode); }},
      {"SignalVEX8ShowSymTable", "Show Symbol Table", "Show Symbol Table|Show Symbol Table", kNoKey, nullptr, false,
       TRun::GuardedNoRepaint, [](TW& w) { w.ShowMicroWindow(vex8::TBoardWindowKind::Symbols); }},
      {"SignalVEX8SourceCode", "Show Source Code", "Show Source Code|Show Source Code", kNoKey, nullptr, false,
       TRun::GuardedNoRepaint, [](TW& w) { w.ShowMicroWindow(vex8::TBoardWindowKind::Source); }},
      // Step modes.
      {"OneStepUntilPositive", "Simulation Step:  Next  L->&H Transition",
       "|Set Simulation Step Mode:  simulate until the Next Low to High Transition is encountered on this Trace",
       kNoKey, nullptr, false, TRun::Plain, [](TW& w) { step(w, TStepKind::Rise); }},
      {"OneStepUntilNegative", "Simulation Step:  Next  H->&L Transition",
       "|Set Simulation Step Mode:  simulate until the Next High to Low Transition is encountered on this Trace",
       kNoKey, nullptr, false, TRun::Plain, [](TW& w) { step(w, TStepKind::Fall); }},
      {"OneStepUntilNext", "Simulation Step:  Next &Transition",
       "|Set Simulation Step Mode:  simulate until the Next Transition is encountered on this Trace", kNoKey, nullptr,
       false, TRun::Plain, [](TW& w) { step(w, TStepKind::AnyEdge); }},
      {"OneStepUntilChange", "Simulation Step:  &Next Data Change",
       "|Set Simulation Step Mode:  simulate until the Next Data Value Change is encountered on this Trace", kNoKey,
       nullptr, false, TRun::Plain, [](TW& w) { step(w, TStepKind::DataChange); }},
      {"OneStepUntilFetch", "Simulation Step:  Next Instruction &Fetch",
       "|Set Simulation Step Mode:  simulate until the Next Instruction Fetch is completed", kNoKey, nullptr, false,
       TRun::Plain, [](TW& w) { step(w, TStepKind::Fetch); }},
      {"OneStepExit", "Cancel Simulation Step Mode", "|Cancel Simulation Step Mode for the Current Trace", kNoKey,
       nullptr, false, TRun::Plain, [](TW& w) { step(w, TStepKind::Off); }},
  };
  // Rows may leave texts out, as the F8 row does with its caption and tip; a null pointer becomes
  // an empty string.
  auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
  for (const TActionRow& row : rows) {
    // Add returns the new action, so the settings below need no lookup by name.
    QAction* a = Add(row.Id, text(row.Caption), text(row.Tip),
                     row.Shortcut == kNoKey ? QKeySequence() : QKeySequence(row.Shortcut));
    // Qt flips the check mark of a checkable action before it sends triggered. The handlers take
    // no checked argument, so they decide from the window's own state which way to switch.
    if (row.Checkable) a->setCheckable(true);
    // Rows with a null picture are left without an icon here.
    if (row.Icon) a->setIcon(suite::ThemeIcon(row.Icon));
    // The two menu buttons end here: they can be found by name like the others, but triggering
    // them calls nothing from this table.
    if (!row.Handler) continue;
    // The pointer is copied because row refers into the local array; a lambda that captured row
    // would read dead memory at the first click.
    const THandler handler = row.Handler;
    // Binds the window to the handler, which turns it into the argument-free function that Guarded
    // and Plain accept.
    auto work = [this, handler] { handler(*this); };
    // A new TRun value needs its own case here, otherwise its rows would get an action without any
    // connection.
    switch (row.Run) {
      case TRun::Guarded:
        Guarded(row.Id, work);
        break;
      case TRun::GuardedNoRepaint:
        // For commands that leave the traces as they are, such as copying the image or showing a
        // board window.
        Guarded(row.Id, work, false);
        break;
      case TRun::Plain:
        Plain(row.Id, work);
        break;
      case TRun::PlainNoRepaint:
        // The stop command comes this way: it runs during a simulation and does not ask for a
        // repaint of its own.
        Plain(row.Id, work, false);
        break;
      case TRun::Direct:
        // No bracket, no catch and no repaint are added, so a Direct handler has to deal with
        // errors itself. The lambda takes no parameter, and Qt drops the checked flag that
        // triggered carries.
        connect(a, &QAction::triggered, this, work);
        break;
    }
  }
}

}  // namespace zelk::ui
