#pragma once
// The timing-diagram window of ZELK: a tool window beside the schematic that
// hosts the diagram's paint boxes and track captions, runs the timing
// simulation through the simulator of the document, edits input edges with
// the diagram's undo list, reads values with the value cursor, and stores,
// loads and deletes named input sequences in the circuit.  The main window
// owns it, creates it when the document switches to the timing kind, and
// answers what it asks through TTimingWindowHost.
//
// The window owns no model data: tracks, cursors and zoom are the diagram
// model's (TTimingDiagram), waveforms the transition store's.  It reaches the
// model through its operations and is reached by it through TDiagramView.

#include <QMainWindow>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "suite/ui/ToolBarHandler.h"
#include "circuit/timing/ui/TrackWidget.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/timing/ui/TimingWindowHost.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPainter;
class QScrollBar;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace suite {
class TFormRef;
}

namespace zelk {
class TDiagramCanvas;
class TTrackPanel;
class TCircuitDocument;
class TSimulator;
}  // namespace zelk

namespace zelk::ui {

struct TSettings;
class TTimingRuler;
enum class TSequenceCommand : uint8_t;

inline constexpr char kTimingCaption[] = "m-Zlk  -  Simulation Timing Diagram";

// Pointer modes (bit k of the mode set).
enum class TPointerMode : uint8_t {
  EditOver = 1,
  EdgeGrabbed = 2,
  DeleteOver = 3,
  EndMoving = 6,
  HomeMoving = 7,
  ValuePlacing = 8,
  EditEdges = 9,
  DeleteEdges = 10,
  MeterI = 11,
  MeterII = 12,
  MagLeft = 13,
  MagRight = 14
};
constexpr uint16_t PointerModeBit(TPointerMode mode) {
  return static_cast<uint16_t>(1u << static_cast<unsigned>(mode));
}

// What a click on an input row does: nothing, insert or move edges, or delete them.
enum class TEditMode : uint8_t { Off, EditEdges, DeleteEdges };

// How much a fresh start of the diagram forgets: at the window's show
// everything (the track order is read again), for a new or loaded input
// sequence the inputs and results, when the results are cleared only them.
enum class TDiagramInit : uint8_t { Shown, NewInputs, ResultsOnly };

// A track's height one zoom step up or down.
enum class TTrackScale : uint8_t { Taller, Shorter };
// Opening or closing a track's sub-tracks.
enum class TTrackFold : uint8_t { Expand, Collapse };

// A tool window that is a main window, so that its two tool bars dock
// and float through the suite's tool-bar handler.
class TTimingWindow : public QMainWindow, public TDiagramView {
 public:
  // The window reads and writes its settings in Options.
  TTimingWindow(std::unique_ptr<TTimingWindowHost> host, TSettings& options);
  ~TTimingWindow() override;

  QAction* Action(const std::string& name) const;
  TTimingDiagram& Diagram() const;
  TSimulator& Simulator() const;
  TDiagramCanvas* Canvas() const { return canvas_; }
  QWidget* PanelClient() const { return panelClient_; }
  QTableWidget* WarningGrid() const { return timingMessages_; }
  QTableWidget* ValueGrid() const { return valueGrid_; }
  QWidget* ValuePanel() const { return valuePanel_; }
  QLabel* SequenceLabel() const { return labelSequence_; }
  QWidget* SignalsPanel() const { return panelSignals_; }
  QToolButton* VectorButton() const { return vectorButton_; }
  TTrackPanel* TrackPanel() const { return trackPanel_; }
  QToolBar* ToolBarTiming() const { return toolBarTiming_; }
  QToolBar* ToolBarView() const { return toolBarView_; }
  QStatusBar* TimingStatusBar() const { return statusBar_; }
  suite::TToolBarHandler& ToolBarHandler() { return toolBarHandler_; }
  // The menus: the name button's, the icon button's, the step button's, the
  // magnifier's, the options (tool bars and status bar) and the value grid's.
  QMenu* NameMenu() const { return trackMenu_; }
  QMenu* IconMenu() const { return iconMenu_; }
  QMenu* StepMenu() const { return stepMenu_; }
  QMenu* MagnifierMenu() const { return magnifierMenu_; }
  QMenu* OptionsMenu() const { return timingMenu_; }
  QMenu* ValueGridMenu() const { return valueMenu_; }
  // Where the last menu was opened (global), for tests and placement checks.
  QPoint LastMenuPoint() const { return lastMenuPoint_; }
  // Tests may stop menus from opening (they are recorded in LastMenu).
  std::function<void(QMenu*, QPoint)> OpenMenu;

  // --- life cycle
  void FormShow();
  // The close query: false keeps the window.  Nothing is freed here.
  bool FormCloseQuery();
  // The close itself: saves the settings, ends the run, frees the network.
  void FormClose();
  void InitTimingDiagram(TDiagramInit init);
  void AdjustLayout();
  bool CreationFailed() const { return creationFailed_; }

  // --- painting and status
  void RepaintDiagram();
  void UpdateActions();
  void ShowStatusMessage(const std::string& text);
  std::string StatusText(int panel) const;

  // --- simulation
  void Start_Simulation();
  bool AskStopSimulation();
  bool ClearDiagramResults();
  bool HasSimulationResults() const;
  bool IsDiagramBlank() const;
  void AddWarningMessage(int32_t node, const std::string& text, int64_t objectID, int64_t time);
  void ClearWarningMessages();
  void SetWarningsEnabled(bool enabled);
  void LayoutWarningGrid(bool show);
  void TimingMessagesClick(int row);
  int WarningCount() const { return warningCount_; }

  // --- pointer modes
  uint16_t PointerModes() const { return modes_; }
  TEditMode EditMode() const { return editMode_; }
  // Switches to Mode, or off when it is on already.
  void SetEditMode(TEditMode mode);
  bool CanEditInputs() const;
  bool ConfirmEditAllowed();
  void EndTimeMeterPlacement();
  void CancelPointerMode();
  void SetHomeCursorAt(const std::string& text, int64_t time);

  // --- value window
  void ShowValueWindow();
  void HideValueWindow();
  bool ValueWindowShown() const;

  // --- sequences
  bool SequencesModified() const { return sequencesModified_; }
  bool TrackOrderModified() const { return trackOrderModified_; }
  void SetTrackOrderModified(bool modified) { trackOrderModified_ = modified; }
  bool StoreCurrentSequences();
  void ExecuteInputSequenceDialog(TSequenceCommand command);
  // The component properties dialog for a track; true when the diagram
  // took a change.  Read-only while results are present.
  bool ExecutePropertiesDialog(int track);
  void LoadInputSequence(const std::string& name);
  void ClearDiagram();
  void ShowSequenceName();
  void CopyImage();

  // --- track menus (the current track is its component, never a widget)
  int CurrentTrack() const;
  void SetCurrentTrackAt(int y);
  void SetCurrentTrack(int track);
  void MoveTrack(int delta);
  bool MoveTrackUnderPointer(int delta);
  QMenu* TrackMenu() const { return trackMenu_; }
  // A click on a button of a track widget (true: handled here).
  bool TrackButtonClicked(int track, TTrackButton button);
  // Only for the kinds with sub-tracks.
  void ExpandTrack(TTrackFold fold);
  void ScaleTrackVertically(TTrackScale scale);
  void ToggleTrackGrid();
  void SetEdgeLines(TReferenceEdges edges);
  // One of the board's windows for the current track's board.
  void ShowMicroWindow(vex8::TBoardWindowKind kind);
  // The step button of a track: a step when it is the step reference,
  // else its step menu.
  void OnTrackStepClick(int track);
  // The value grid's entries.
  void ShowValueInObjectCode();
  void ValueGridRightClick(int row, QPoint global);
  // The link column of the value panel (PaintBoxValue).
  void PaintValueLink(QPainter& painter);
  QWidget* ValueLink() const { return valueLink_; }

  // --- TDiagramView
  int32_t DiagramWidth() const override;
  void ScrollBarMoved(int32_t position) override;
  void ShowInformation(const std::string& text) override;
  void ShowException(const std::string& text) override;
  void SetViewAction(TViewAction action, bool visible, bool enabled, const std::string& hint) override;
  void ValuePanelChanged(const std::string& caption, int32_t gridRow) override;
  void TracksChanged() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TWarning {
    int64_t Time = 0;
    int64_t ObjectID = 0;
    int32_t Node = 0;
  };
  void BuildActions();
  void BuildLayout();
  void BuildToolBars();
  void BuildTrackPanel(QHBoxLayout& client);
  void BuildDiagramArea(QHBoxLayout& client);
  void BuildValuePanel(QHBoxLayout& client);
  void BuildMessagesAndStatus(QWidget& central, QVBoxLayout& outer);
  void SetToolBarPictures();
  QAction* Add(const std::string& name, const QString& caption, const QString& hint, const QKeySequence& shortcut = {});
  // Binds an action to work inside the main window's busy bracket.
  void Guarded(const std::string& name, std::function<void()> work, bool repaint = true);
  void Plain(const std::string& name, std::function<void()> work, bool repaint = true);
  void BuildTracks();
  void ResetPointerState();
  void BindSimulatorEvents();
  void UnbindSimulatorEvents();
  void Relayout();
  void UpdateScrollBars();
  void FillValueGrid();
  int ValueRowHeight() const;
  bool AskClearResults(const std::string& text);
  bool AskSaveSequences(const std::string& text);
  int Ask(const std::string& text, unsigned flags);
  void ToggleEndCursorMove();
  void ToggleHomeCursor();
  void ToggleTimeMeter();
  void ToggleMagnifier();
  void EditUndoRedo(TEditStep step);
  void MarkModified();
  // Pointer over the diagram.
  bool CanvasPress(QMouseEvent* event);
  bool CanvasMove(QMouseEvent* event);
  // The overlay that follows the pointer at X, Y (time T) in the current
  // pointer mode: a cursor being placed, the time meter, an edit preview.
  void UpdatePointerOverlay(int x, int y, int64_t t);
  void SetPointerShape(Qt::CursorShape shape);
  void ApplySettingsAtShow();
  void SaveSettings();
  void InitializeToolBars();
  void UpdateOptionActions();
  void CopyToolBarRects(bool fromSettings);
  void PrepareNameMenu();
  void PrepareStepMenu();
  void PrepareIconMenu();
  void Popup(QMenu* menu, QPoint global);
  // Runs Work inside the main window's busy bracket; nothing when busy.
  bool RunGuarded(const std::function<void()>& work, bool repaint = true);
  void SyncIconButtons();
  // Arrow, Home and End over a track widget move that track (true: taken).
  bool TrackKey(QKeyEvent* event);

  std::unique_ptr<TTimingWindowHost> host_;
  TSettings& options_;
  TCircuitDocument& circuitDocument_;
  std::map<std::string, QAction*> actions_;
  QToolBar* toolBarTiming_ = nullptr;
  QToolBar* toolBarView_ = nullptr;
  QToolButton* vectorButton_ = nullptr;
  QMenu* vectorMenu_ = nullptr;
  QMenu* trackMenu_ = nullptr;
  QMenu* iconMenu_ = nullptr;
  QMenu* stepMenu_ = nullptr;
  QMenu* magnifierMenu_ = nullptr;
  QMenu* timingMenu_ = nullptr;
  QMenu* valueMenu_ = nullptr;
  QPoint lastMenuPoint_;
  suite::TToolBarHandler toolBarHandler_;
  suite::TBarRect timingBarRect_, viewBarRect_;
  int64_t currentTrackID_ = -1;
  QWidget* panelClient_ = nullptr;
  QWidget* panelSignals_ = nullptr;
  QLabel* labelSequence_ = nullptr;
  TTrackPanel* trackPanel_ = nullptr;
  TTimingRuler* ruler_ = nullptr;
  TDiagramCanvas* canvas_ = nullptr;
  QScrollBar* scrollBarVert_ = nullptr;
  QScrollBar* scrollBarHorz_ = nullptr;
  QWidget* valuePanel_ = nullptr;
  QLabel* valueHeader_ = nullptr;
  QWidget* valueLink_ = nullptr;
  QTableWidget* valueGrid_ = nullptr;
  QTableWidget* timingMessages_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* statusPanels_[3] = {nullptr, nullptr, nullptr};
  QTimer* messageTimer_ = nullptr;
  std::vector<TWarning> warnings_;

  uint16_t modes_ = 0;
  TEditMode editMode_ = TEditMode::Off;
  bool edgeGrabbed_ = false;
  bool sequencesModified_ = false;
  bool trackOrderModified_ = false;
  bool warningsEnabled_ = false;
  bool addingWarning_ = false;
  int warningCount_ = 0;
  bool creationFailed_ = false;
  bool loading_ = true;
  bool layoutReady_ = false;
  bool closed_ = false;
  int64_t pointerTime_ = 0;
};

// The window the suite's "Place" command names "Timing" (any case): the
// open timing window Window, or nullptr.
suite::TFormRef* TimingPlaceForm(TTimingWindow* window, const std::string& name);

}  // namespace zelk::ui
