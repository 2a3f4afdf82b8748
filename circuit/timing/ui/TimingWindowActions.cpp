// The timing window's commands: every action with its caption, tips,
// shortcut and handler.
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

void TTimingDiagramForm::BuildActions() {
  // Simulation.
  Add("SimStartAction", QStringLiteral("&Execute Timing Simulation"),
      QStringLiteral("Execute Timing Simulation|Execute Timing Simulation (in the interval defined by Start Time and "
                     "End Time Cursors )"),
      QKeySequence(Qt::Key_F9));
  Add("SimStopAction", QStringLiteral("St&op Timing Simulation  (Esc)"),
      QStringLiteral("Stop Timing Simulation  (Esc)|Stop Timing Simulation Operations"));
  Add("VectorsClearSimResult", QStringLiteral("&Clear Simulation Results"),
      QStringLiteral("Clear Simulation Results|Clear simulation results, maintaining all input sequences"));
  // Editing and pointer modes.
  Add("EditUndo", QStringLiteral("Undo"), QStringLiteral("Undo"), QKeySequence(Qt::ALT | Qt::Key_Backspace));
  Add("EditReDo", QStringLiteral("Redo"), QStringLiteral("Redo"));
  Add("EditCopyImage", QStringLiteral("EditCopyImage"),
      QStringLiteral("Copy Image|Copy the diagram view in a bitmap image and put it on the Clipboard"));
  Add("OptionsTimingForm", QStringLiteral("&Options"), QStringLiteral("Options"));
  Add("TimeEditEdge", QStringLiteral("&Edit Edges"), QStringLiteral("Edit Edges|Add (or move) edges to the Input signal"));
  Add("TimeDeleteEdge", QStringLiteral("&Delete Edges"), QStringLiteral("Delete Edges|Delete edges of the input signal "));
  Add("TimeMoveEndCursor", QStringLiteral("End Time Cursor"),
      QStringLiteral("End Time Cursor|Move the End Simulation Cursor to another time position"));
  Add("TimeActivateHomeCursor", QStringLiteral("Activate Home Cursor"),
      QStringLiteral("Activate Home Cursor|Activate the Home Cursor (to center the zoom commands around it)"));
  Add("TimeActivateValueCursor", QStringLiteral("Activate Value Cursor"),
      QStringLiteral("Activate Value Cursor|Activate the Value Cursor (to analyse the values of a trace)"));
  Add("TimeTimeCursors", QStringLiteral("Time Meter Cursors"),
      QStringLiteral("Time Meter Cursors|Activate the Time Meter cursors"));
  for (const char* name : {"TimeEditEdge", "TimeDeleteEdge", "TimeMoveEndCursor", "TimeActivateHomeCursor",
                           "TimeActivateValueCursor", "TimeTimeCursors"})
    Action(name)->setCheckable(true);
  // View.
  Add("ViewZoomIn", QStringLiteral("Zoom &In"), QStringLiteral("Zoom In|Zoom In the timing diagram view"),
      QKeySequence(Qt::Key_PageUp));
  Add("ViewZoomOut", QStringLiteral("Zoom &Out"), QStringLiteral("Zoom Out|Zoom Out the timing diagram view"),
      QKeySequence(Qt::Key_PageDown));
  Add("ViewZoomAll", QStringLiteral("View All"), QStringLiteral("View All|View All (Zoom on the whole timing interval)"));
  Add("ViewHistoryBack", QStringLiteral("Back"), QStringLiteral("Back"));
  Add("ViewHistoryForward", QStringLiteral("Forward"), QStringLiteral("Forward"));
  Add("ViewPanLeftSmall", QStringLiteral("Scroll a little step Left"),
      QStringLiteral("Scroll a little step Left|Scroll Left the timing diagram of 1/32 of the Page"),
      QKeySequence(Qt::CTRL | Qt::Key_Left));
  Add("ViewPanLeftMiddle", QStringLiteral("Scroll Left"),
      QStringLiteral("Scroll Left|Scroll Left the timing diagram of 1/4 of the Page"),
      QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  Add("ViewPanLeftLarge", QStringLiteral("Scroll Half Page Left"),
      QStringLiteral("Scroll Half Page Left|Scroll Left the timing diagram by a Half Page"),
      QKeySequence(Qt::SHIFT | Qt::Key_PageUp));
  Add("ViewPanRightSmall", QStringLiteral("Scroll a little step Right"),
      QStringLiteral("Scroll a little step Right|Scroll Right the timing diagram of 1/32 of the Page"),
      QKeySequence(Qt::CTRL | Qt::Key_Right));
  Add("ViewPanRightMiddle", QStringLiteral("Scroll Right"),
      QStringLiteral("Scroll Right|Scroll Right the timing diagram of 1/4 of the Page"),
      QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  Add("ViewPanRightLarge", QStringLiteral("Scroll Half Page Right"),
      QStringLiteral("Scroll Half Page Right|Scroll Right the timing diagram by a Half Page"),
      QKeySequence(Qt::SHIFT | Qt::Key_PageDown));
  Add("ViewPanZero", QStringLiteral("Scroll to Zero"), QStringLiteral("Scroll to Zero|Scroll the timing diagram to Time Zero"));
  Add("ViewPanStart", QStringLiteral("Scroll to Start"),
      QStringLiteral("Scroll to Start|Scroll to the Simulation Start Time Cursor"), QKeySequence(Qt::CTRL | Qt::Key_End));
  Add("ViewPanHome", QStringLiteral("Scroll to Home"),
      QStringLiteral("Scroll to Home|Scroll to the Home Cursor Time position"), QKeySequence(Qt::CTRL | Qt::Key_Home));
  Add("ViewMagnifierToggle", QStringLiteral("Show Magnifier"), QStringLiteral("Show Magnifier|Show Timing Diagram Magnifier"));
  Action("ViewMagnifierToggle")->setCheckable(true);
  Add("ViewMagnifierZoomIn", QStringLiteral("Magnifier Zoom In"), QStringLiteral("Magnifier Zoom In|Zoom In the Magnifier Area"));
  Add("ViewMagnifierZoomOut", QStringLiteral("Magnifier Zoom Out"),
      QStringLiteral("Magnifier Zoom Out|Zoom Out the Magnifier Area"));
  Add("ViewMagnifierPanLeftSmall", QStringLiteral("Magnifier Move Left"),
      QStringLiteral("Magnifier Move Left|Move the Magnifier a little step to the left"),
      QKeySequence(Qt::SHIFT | Qt::Key_Left));
  Add("ViewMagnifierPanRightSmall", QStringLiteral("Magnifier Move Right"),
      QStringLiteral("Magnifier Move Right|Move the Magnifier a little step to the right "),
      QKeySequence(Qt::SHIFT | Qt::Key_Right));
  Add("ViewMagnifierMagnifyAll", QStringLiteral("Magnify All"),
      QStringLiteral("Magnify All|Magnify all the diagram as shown in the magnifier"));
  // Sequences.
  Add("VectorRoot", QStringLiteral("&Input Sequences"),
      QStringLiteral("Input Sequences|Input Sequences management (Input Vectors)"));
  Add("VectorsNew", QStringLiteral("&New Simulation"),
      QStringLiteral("New Simulation|New simulation (current input/output sequences will be deleted)."));
  Add("VectorsLoad", QStringLiteral("&Load Input Sequences"),
      QStringLiteral("Load Sequences|Load Input Sequences (current sequences and definitions will be overriden)."),
      QKeySequence(Qt::CTRL | Qt::Key_L));
  Add("VectorsStore", QStringLiteral("&Store"),
      QStringLiteral("Store Input Sequences|Store input sequences (currently defined in the timing diagram)"));
  Add("VectorsStoreAs", QStringLiteral("Store &As..."),
      QStringLiteral("Store Input Sequences &As...|Store current input sequences with a different name"));
  Add("VectorsDelete", QStringLiteral("&Delete"), QStringLiteral("Delete|Delete Input Sequences previously saved"));
  Add("CloseTimingWindow", QStringLiteral("Close Timing Diagram"), QStringLiteral("Close the Timing Diagram Window"));
  Add("OptionStatusBar", QStringLiteral("&Status Bar"), QStringLiteral("Status Bar|Set Status Bar On/Off "));
  Action("OptionStatusBar")->setCheckable(true);
  Add("OptionDockToolBar", QStringLiteral("Show and Dock &Timing ToolBar"),
      QStringLiteral("Dock Up ToolBar|Show and dock (on the timing window) the tool bar"));
  Add("OptionEnableDocking", QStringLiteral("&Dockable ToolBars"),
      QStringLiteral("Docking Enable/disable|Enable/disable docking operations of the tool bars"));
  Action("OptionEnableDocking")->setCheckable(true);
  Add("ShortDummyTimingFormOn", QString(), QString(), QKeySequence(Qt::Key_F8));
  // Value grid menu.
  Add("ViewValueSetHome", QStringLiteral("Set Home Cursor   [Dbl Click]"),
      QStringLiteral("|Set the Home Cursor on the Selected Entry, and scroll the View on it"));
  Add("ViewValueObjectCode", QStringLiteral("Object Code Window  [Ctrl+Dbl Click]"),
      QStringLiteral("Open the Object Code Window, and highlight the selected Instruction in it"));
  Add("ViewValueGotoValue", QStringLiteral("Scroll View on Value Cursor"),
      QStringLiteral("|Scroll the View on the time position of the Value Cursor"));
  Add("ViewValueFollowSim", QStringLiteral("Follow Simulation"),
      QStringLiteral("|Set the Follow Simulation Mode: the Value Cursor will follow the end of simulation"));
  Add("ViewHideValueWin", QStringLiteral("Hide Value Cursor"),
      QStringLiteral("|Hide the Value Cursor and Close the Value Cursor Window"));
  // Track menu.
  Add("SignalMoveSignalTop", QStringLiteral("Move on &Top"), QStringLiteral("Move this Signal on Top"));
  Add("SignalMoveSignalUp", QStringLiteral("Move &Up"), QStringLiteral("Move this Signal Up"));
  Add("SignalMoveSignalDown", QStringLiteral("Move &Down"), QStringLiteral("Move this Signal Down"));
  Add("SignalMoveSignalBottom", QStringLiteral("Move to &Bottom"), QStringLiteral("Move this Signal to Bottom"));
  Add("SignalVertZoomTrack", QStringLiteral("Enlarge"), QStringLiteral("Enlarge vertical scale"));
  Add("SignalVertDeZoomTrack", QStringLiteral("Reduce"), QStringLiteral("Reduce vertical scale"));
  Add("SignalVertAxesToggleTrack", QStringLiteral("Grid On/Off"), QStringLiteral("Show/Hide Vertical Grid"));
  Add("SignalExpandSubTracks", QStringLiteral("Expand &Traces"),
      QStringLiteral("Expand the description of the component, opening all inherent sub-tracks"));
  Add("SignalCollapseSubTracks", QStringLiteral("&Collapse Traces"),
      QStringLiteral("Collapse the description of the component, closing all inherent sub-tracks"));
  Add("SignalEditObserved", QStringLiteral("Select Signals to Trace"),
      QStringLiteral("Select signals to be traced in the expanded description of the component"));
  Add("SignalViewObserved", QStringLiteral("View Traced Signals "),
      QStringLiteral("View signals selected to be traced in the expanded description of the component"));
  Add("SignalEditClock", QStringLiteral("Edit Clock"), QStringLiteral("Edit Clock properties (period and its initial value)"));
  Add("SignalViewClock", QStringLiteral("View Clock Properties"), QStringLiteral("View the clock properties"));
  Add("SignalEditInitValue", QStringLiteral("Edit initial value"), QStringLiteral("Edit initial value of this input signal"));
  Add("SignalViewInitValue", QStringLiteral("View initial value"), QStringLiteral("View initial value of this input signal"));
  // Time reference lines.
  Add("SignalNoTimeEdge", QStringLiteral("Hide Time Reference Lines"), QStringLiteral("Hide time reference lines"));
  Add("SignalUpTimeEdge", QStringLiteral("Lines on Up Edges"), QStringLiteral("Set time reference lines on positive signal edges"));
  Add("SignalDownTimeEdge", QStringLiteral("Lines on Down Edges"),
      QStringLiteral("Set time reference lines on negative signal edges"));
  Add("SignalBothTimeEdges", QStringLiteral("Lines on All Edges"), QStringLiteral("Set time reference lines on all signal edges"));
  // The board's windows.
  Add("SignalVEX8ShowRegisters", QStringLiteral("Show Registers"), QStringLiteral("Show Registers|Show the VEX8 Registers"));
  Add("SignalVEX8ShowMemory", QStringLiteral("Show Memory"), QStringLiteral("Show Memory|Show the Memory contents"));
  Add("SignalVEX8ShowPorts", QStringLiteral("Show I/O Ports"), QStringLiteral("Show I/O Ports|Show I/O Ports"));
  Add("SignalVEX8ShowObjectCode", QStringLiteral("Show Object Code"),
      QStringLiteral("Show Object Code|Show program executable object code"));
  Add("SignalVEX8ShowSymTable", QStringLiteral("Show Symbol Table"), QStringLiteral("Show Symbol Table|Show Symbol Table"));
  Add("SignalVEX8SourceCode", QStringLiteral("Show Source Code"), QStringLiteral("Show Source Code|Show Source Code"));
  // Step modes: a run by Space (or the start) stops at the next such event.
  const std::pair<const char*, int> steps[] = {{"OneStepUntilNext", skAnyEdge}, {"OneStepUntilPositive", skRise},
                                               {"OneStepUntilNegative", skFall}, {"OneStepUntilChange", skDataChange},
                                               {"OneStepUntilFetch", skFetch}, {"OneStepExit", skOff}};
  Add("OneStepUntilPositive", QStringLiteral("Simulation Step:  Next  L->&H Transition"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next Low to High Transition is encountered on this Trace"));
  Add("OneStepUntilNegative", QStringLiteral("Simulation Step:  Next  H->&L Transition"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next High to Low Transition is encountered on this Trace"));
  Add("OneStepUntilNext", QStringLiteral("Simulation Step:  Next &Transition"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next Transition is encountered on this Trace"));
  Add("OneStepUntilChange", QStringLiteral("Simulation Step:  &Next Data Change"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next Data Value Change is encountered on this Trace"));
  Add("OneStepUntilFetch", QStringLiteral("Simulation Step:  Next Instruction &Fetch"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next Instruction Fetch is completed"));
  Add("OneStepExit", QStringLiteral("Cancel Simulation Step Mode"),
      QStringLiteral("|Cancel Simulation Step Mode for the Current Trace"));
  for (const auto& [name, kind] : steps) {
    // Not guarded: choosing a mode never starts a run.
    Plain(name, [this, kind = kind] {
      const int track = CurrentTrack();
      if (track >= 0) Diagram().SetStepMode(static_cast<uint8_t>(kind), track);
      trackPanel_->LayoutControls();
    });
  }
  for (auto [name, delta] : {std::pair<const char*, int>{"SignalMoveSignalTop", -100000}, {"SignalMoveSignalUp", -1},
                             {"SignalMoveSignalDown", 1}, {"SignalMoveSignalBottom", 100000}})
    Guarded(name, [this, delta = delta] { MoveTrack(delta); });
  Guarded("SignalVertZoomTrack", [this] { ScaleTrackVertically(false); });
  Guarded("SignalVertDeZoomTrack", [this] { ScaleTrackVertically(true); });
  Guarded("SignalVertAxesToggleTrack", [this] { ToggleTrackGrid(); });
  Guarded("SignalExpandSubTracks", [this] { ExpandTrack(0); });
  Guarded("SignalCollapseSubTracks", [this] { ExpandTrack(1); });
  for (const char* name : {"SignalEditInitValue", "SignalViewInitValue", "SignalEditClock", "SignalViewClock",
                           "SignalEditObserved", "SignalViewObserved"})
    Guarded(name, [this] {
      if (ExecutePropertiesDialog(CurrentTrack())) host_->RepaintCanvas();
    });
  const std::pair<const char*, int> lines[] = {{"SignalNoTimeEdge", 0}, {"SignalUpTimeEdge", 1},
                                               {"SignalDownTimeEdge", 2}, {"SignalBothTimeEdges", 3}};
  for (const auto& [name, mode] : lines) Guarded(name, [this, mode = mode] { SetEdgeLines(mode); });
  const std::pair<const char*, int> boardWindows[] = {{"SignalVEX8ShowRegisters", 0}, {"SignalVEX8ShowMemory", 1},
                                                      {"SignalVEX8ShowPorts", 4},     {"SignalVEX8ShowObjectCode", 5},
                                                      {"SignalVEX8ShowSymTable", 6},  {"SignalVEX8SourceCode", 7}};
  for (const auto& [name, index] : boardWindows)
    Guarded(name, [this, index = index] { ShowMicroWindow(index); }, false);

  // Behaviour.
  connect(Action("SimStartAction"), &QAction::triggered, this, [this] {
    EndTimeMeterPlacement();
    Diagram().ClearStepMode();
    Start_Simulation();
  });
  Plain("SimStopAction", [this] {
    if (Ask(kStopQuestion, kQuestion) == platform::IDYES) Simulator().SetStopState(1);
  }, false);
  Guarded("VectorsClearSimResult", [this] { ClearDiagramResults(); });
  Guarded("EditUndo", [this] { EditUndoRedo(true); });
  Guarded("EditReDo", [this] { EditUndoRedo(false); });
  Guarded("EditCopyImage", [this] { CopyImage(); }, false);
  Guarded("TimeEditEdge", [this] {
    if (CanEditInputs() && ConfirmEditAllowed()) {
      EndTimeMeterPlacement();
      SetEditMode(1);
    }
  });
  Guarded("TimeDeleteEdge", [this] {
    if (CanEditInputs() && ConfirmEditAllowed()) {
      EndTimeMeterPlacement();
      SetEditMode(2);
    }
  });
  Guarded("TimeMoveEndCursor", [this] { ToggleEndCursorMove(); });
  Guarded("TimeActivateHomeCursor", [this] { ToggleHomeCursor(); });
  Guarded("TimeActivateValueCursor", [this] { ShowValueWindow(); });
  Guarded("TimeTimeCursors", [this] { ToggleTimeMeter(); });
  Guarded("ViewZoomIn", [this] { Diagram().Zoom(0); });
  Guarded("ViewZoomOut", [this] { Diagram().Zoom(1); });
  Guarded("ViewZoomAll", [this] { Diagram().ViewAllResults(); });
  // A step of the history moves the scroll bar with the view.
  Guarded("ViewHistoryBack", [this] { Diagram().StepViewHistory(0); });
  Guarded("ViewHistoryForward", [this] { Diagram().StepViewHistory(1); });
  const std::pair<const char*, int> pans[] = {{"ViewPanLeftSmall", 0},  {"ViewPanLeftMiddle", 1}, {"ViewPanLeftLarge", 2},
                                              {"ViewPanRightSmall", 3}, {"ViewPanRightMiddle", 4}, {"ViewPanRightLarge", 5},
                                              {"ViewPanZero", 7},       {"ViewPanStart", 8},        {"ViewPanHome", 12}};
  for (const auto& [name, code] : pans) Plain(name, [this, code = code] { Diagram().Pan(code); });
  Guarded("ViewMagnifierToggle", [this] { ToggleMagnifier(); });
  Guarded("ViewMagnifierZoomIn", [this] { Diagram().MagnifierZoom(0); });
  Guarded("ViewMagnifierZoomOut", [this] { Diagram().MagnifierZoom(1); });
  Guarded("ViewMagnifierPanLeftSmall", [this] { Diagram().MoveMagnifier(false); });
  Guarded("ViewMagnifierPanRightSmall", [this] { Diagram().MoveMagnifier(true); });
  Guarded("ViewMagnifierMagnifyAll", [this] {
    if (!Diagram().GetMagnifierShown()) return;
    EndTimeMeterPlacement();
    Diagram().MagnifyAll();
  });
  Guarded("VectorsNew", [this] {
    if (!AskClearResults(kResultsCleared)) return;
    if (!AskSaveSequences("Current input sequences modified!\r\r     Would you save them, before you clear the diagram?"))
      return;
    ClearDiagram();
  });
  Guarded("VectorsLoad", [this] { ExecuteInputSequenceDialog(0); });
  Guarded("VectorsStore", [this] {
    if (!StoreCurrentSequences()) ExecuteInputSequenceDialog(2);
  });
  Guarded("VectorsStoreAs", [this] { ExecuteInputSequenceDialog(2); });
  Guarded("VectorsDelete", [this] { ExecuteInputSequenceDialog(3); });
  connect(Action("CloseTimingWindow"), &QAction::triggered, this, [this] {
    if (host_->BeginBusy()) return;
    host_->EndBusy();
    close();
  });
  Guarded("OptionStatusBar", [this] { toolBarHandler_.ToggleStatusBar(); }, false);
  Guarded("OptionDockToolBar", [this] { toolBarHandler_.DockAll(); }, false);
  Guarded("OptionEnableDocking", [this] { toolBarHandler_.ToggleDocking(); }, false);
  // F8 does nothing while this window has the focus.
  connect(Action("ShortDummyTimingFormOn"), &QAction::triggered, this, [] {});
  Plain("ViewValueSetHome", [this] {
    int64_t t = -1;
    const int row = valueGrid_->currentRow();
    if (row >= 0 && Diagram().GetValueTimeAt(row, t) && t >= 0) SetHomeCursorAt(std::string(), t);
  });
  Plain("ViewValueGotoValue", [this] { Diagram().Pan(10); });
  Plain("ViewValueFollowSim", [this] {
    Diagram().ToggleValueCursorFollow();
    Diagram().Pan(10);
  });
  Plain("ViewHideValueWin", [this] { HideValueWindow(); });
  Plain("ViewValueObjectCode", [this] { ShowValueInObjectCode(); }, false);
}

}  // namespace zelk::ui
