#pragma once
// The main window of the circuit simulator, TMainWindow: start-up and
// shutdown, the busy bracket, status messages, the page and its scrolling,
// the zoom levels, the renderer behind the screen, printouts and pictures.
// It owns the circuit file's life cycle (TCircuitDocuments) and the run
// (TSimulationControl) as parts and shows what they decide.  The schematic
// editor plugs in through TEditorController (EditorController.h); the
// paint box ICircuito hands it the mouse and paints what it keeps.

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "suite/ui/Download.h"
#include "suite/ui/ToolBarHandler.h"
#include "platform/qt/BusyBracket.h"
#include "circuit/database/BasicObject.h"
#include "circuit/database/ModesAndResults.h"
#include "circuit/drawing/DrawingGeometry.h"
#include "circuit/settings/Colours.h"
#include "circuit/editor/CircuitDocuments.h"
#include "circuit/editor/EditorController.h"
#include "circuit/editor/Host.h"
#include "circuit/editor/MainActions.h"
#include "circuit/simulation/RunStates.h"
#include "circuit/editor/SimulationControl.h"
#include "circuit/settings/Settings.h"
#include "micro/BoardWindowKinds.h"

class QPrinter;
class QMenu;

namespace suite {
class TIPCTool;
class TChannelHost;
class TQtForm;
}  // namespace suite

namespace zelk {
class TCircuitDocument;
class TCircuitDatabase;
class TDrawingEngine;
class TSimulator;
class TDocumentBase;
struct TFSMConflict;
}  // namespace zelk

namespace zelk::ui {

class TMainWindow;
class TTimingWindow;

// The posted message that opens the command-line file once the event loop
// runs (window message 2225).
inline const QEvent::Type kOpenCommandLineEvent = static_cast<QEvent::Type>(QEvent::User + 2225);

// The document container of the running program; none before the main
// window made it and after it freed it.
TCircuitDocument* CurrentDocument();

// How the main window starts.  The program passes its arguments; tests
// replace the clock, the boxes, the dialogs and the keyboard state.
struct TStartOptions {
  // Arguments after the program's name.
  std::vector<std::string> Arguments;
  // Connect to the suite (the IPC tool).  Without it the program runs alone
  // with a local busy flag.
  bool ConnectSuite = true;
  // Read the settings and recent files at creation and write them at close.
  bool UseSettingsStore = true;
  // The user's choices the window starts from; the settings store, when
  // used, replaces them.
  TSettings Settings;
  TTickClock Clock;
  TMessageBoxHandler MessageBox;
  // The file dialogs: Name holds the proposed name on entry and the chosen
  // one on return; false when cancelled.  Filter is in Qt's form.
  std::function<bool(std::string& name, const std::string& folder, const std::string& filter, TFileDialogKind kind)>
      FileDialog;
  // The print dialog for a printer; SelectionOffered says whether the range
  // "selection" is offered (and preselected).  Returns whether it was
  // confirmed and, in PrintSelection, whether the selection is printed.
  std::function<bool(QPrinter& printer, bool selectionOffered, bool& printSelection)> PrintDialog;
  // The paper dialog: Index holds the circuit's paper format on entry and
  // the chosen one on return; false when cancelled.
  std::function<bool(int& index)> PaperDialog;
  // The keys held while the window is asked to close.
  std::function<Qt::KeyboardModifiers()> KeyboardState;
  // The editor's controller; empty: the registered one.
  TEditorControllerFactory EditorFactory;
  // Shows a document of the suite (resource name, caption); empty: the
  // suite's modal document viewer.
  std::function<void(const QString& resourceName, const QString& caption)> DocumentViewer;
  // Show the start-up splash (the program sets it; windows made by tests
  // stay alone on the screen).
  bool Splash = false;
  // Where the other design tools (vorp, gant) are looked for; empty: the
  // folder of this program.
  std::string ToolsFolder;
  // The working folder of launched tools; empty: the suite's user folder,
  // else the documents folder.
  std::string UserFolder;
};

// The programs a component action starts (the FSM expert is a window of
// this one).
enum class TLaunchedTool : uint8_t { VORP = 0, GANT = 1, FSMExpert = 2 };

// The component library a group belongs to: the current one or the
// legacy one, whose groups have a menu of their own.
enum class TComponentLibrary : uint8_t { Current, Legacy };

// Which window of the suite a switch brings to the front.
enum class TToolSwitch : uint8_t { Molvo, LastTool, NextTool };

// Save Image asks in its dialog; the debug shortcut shows the print-quality
// picture at once.
enum class TImageSave : uint8_t { Dialog, PreviewAtOnce };

// One component action: its name, what it prepares and the group whose
// drop-down menu holds it.
struct TComponentActionInfo {
  enum class TOperation : uint8_t { InsertKind, BusWidth, FSMFile, Launch, Group };
  const char* Name;
  TOperation Operation;
  int Value;          // kind, bus width, TLaunchedTool
  const char* Group;  // the group action whose menu lists it (none for groups)
  const char* Caption;
};
// The 230 component actions: 195 that prepare something, then the 35 groups.
const std::vector<TComponentActionInfo>& ComponentActionTable();

// The paint box: paints the page and the circuit of the exposed area
// through the main window and hands the mouse to the editor.
class TCircuitCanvas : public QWidget {
 public:
  explicit TCircuitCanvas(TMainWindow& form, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TMainWindow& form_;
  QImage buffer_;
};

class TMainWindow : public QMainWindow {
 public:
  // The class name this window is known by to the other programs (start
  // placement) and in traces; it keeps the text older releases used.
  static constexpr char kClassName[] = "TZELKMainForm";
  // Runs the whole creation (FormCreate).
  explicit TMainWindow(TStartOptions options = {}, QWidget* parent = nullptr);
  // FormDestroy: the document container leaves its global first, then the
  // suite connection and the tool bars go.
  ~TMainWindow() override;

  // --- Document and services ----------------------------------------------
  TCircuitDocument& CircuitDocument() const { return *circuitDocument_; }
  TCircuitDatabase& Database() const;
  TDrawingEngine& Engine() const;
  TSimulator& Simulator() const;
  THost& Host() { return host_; }
  // The user's choices: the window owns them and hands them to its editor,
  // dialogs and windows.
  TSettings& Settings() { return settings_; }
  const TSettings& Settings() const { return settings_; }
  suite::TIPCTool* IpcTool() const { return ipcTool_.get(); }
  suite::TToolBarHandler& ToolBarHandler() { return toolBarHandler_; }
  QToolBar* ToolBarBase() const { return toolBarBase_; }
  QToolBar* ToolBarComponents() const { return toolBarComponents_; }
  // The suite's modal about box (the simulation stops first).
  void ShowAboutBox();
  TEditorController& Editor() const { return *editor_; }

  // --- Busy bracket, status, editor reset -------------------------------------
  // Sets the busy flag and returns its previous value: true means another
  // operation is in progress and the caller does nothing.
  bool BeginBusy();
  void EndBusy();
  // The suite answer 2 (a prompt is shown) before a modal question.
  void NotifyDialogPending();
  // Panel 0 of the status bar, cleared MessageWaitTime ms later.
  void ShowStatusMessage(const std::string& text);
  std::string StatusMessage() const;
  // Panel 1 of the status bar (paper name, pointer position).
  void SetStatusPanel1(const std::string& text);
  std::string StatusPanel1() const;
  void ShowPaperName();
  // Cancels whatever the editor is doing (nothing while the animation runs).
  void ResetEditorState();
  static std::string SelectionCountText(int count);
  // The highlight timer: kind 1 or 2 after HighlightShortTime, 3 after
  // HighlightLongTime; the editor is told when it fires.
  void StartHighlightTimer(THighlightTimer kind);
  bool HighlightTimerActive() const { return highlightTimer_->isActive(); }
  THighlightTimer HighlightKind() const { return highlightKind_; }
  // Shows an exception through the exception box with kClassName, "." +
  // Operation and CR LF in front.
  void ReportFailure(const char* operation, const std::exception& e);

  // --- State the editor reads -----------------------------------------------
  bool Running() const { return simulation_ && simulation_->Running(); }
  void SetRunning(bool running) {
    if (simulation_) simulation_->SetRunning(running);
  }
  bool Closing() const { return closing_; }
  // Run state 0 and not the timing mode.
  bool EditingAllowed() const;
  const TColours& ColourSet() const { return colourSet_; }
  TColours& ColourSet() { return colourSet_; }

  // --- Actions ----------------------------------------------------------------
  // The action of that name (every action of the menus and tool bars has
  // one, e.g. "FileNew", "ViewZoom5", "EditUndo"); none for an unknown name.
  QAction* Action(std::string_view name) const { return actions_.Action(name); }
  // Adds an action under a name (the editor's own actions).
  QAction* AddAction(const std::string& name, const QString& caption, const QKeySequence& shortcut = {}) {
    return actions_.Add(name, caption, shortcut);
  }
  QMenu* Menu(std::string_view name) const { return actions_.Menu(name); }

  // --- Document commands ----------------------------------------------------
  // The run and the editor's gesture end and the message lists close
  // before the documents part is asked.
  void NewCircuit();
  void OpenDownLoadFile(const std::string& name, suite::TOpenRequest request);
  using TSaveKind = zelk::ui::TSaveKind;
  // The circuit file's life cycle (CircuitDocuments.h): load, save, the
  // save question and the recent files are asked of it directly.
  TCircuitDocuments& Documents() { return *documents_; }
  // Shows what a document command did (caption, view, status, menus,
  // boxes); returns whether it was done.
  bool ShowDocumentOutcome(const TDocumentOutcome& outcome);
  void UpdateCaption(const std::string& name, suite::TTitleNotice notice);
  void UpdateRecentMenu();
  // True when there is no timing window or it agreed to close.
  bool CloseTimingWindow();
  // Opens (or brings forward) the timing window; false when its
  // initialisation failed (already reported).
  bool OpenTimingWindow();
  // The timing window, or nullptr.
  TTimingWindow* TimingWindow() const { return timingWindow_.get(); }

  // --- Page and scrolling ---------------------------------------------------
  // Page fields for the pitch; the paint box takes the page's size (the
  // caller repaints).
  void SetupScrollArea(int32_t pitch);
  void ScrollToOrigin();
  int32_t Pitch() const;
  TGridPoint PaperSize() const { return paperSize_; }
  TGridRect DrawableRect() const { return drawableArea_; }
  // (-12 x pitch, -12 x pitch).
  TPixelPoint DrawingOrigin() const { return drawingOrigin_; }
  // Paint-box pixels of the dotted margin line.
  TPixelRect MarginRect() const { return marginRect_; }
  int32_t GridSpacing() const { return 2 * Pitch(); }
  std::string PaperName() const;
  int HorzScrollPosition() const;
  int VertScrollPosition() const;
  void SetHorzScrollPosition(int position);
  void SetVertScrollPosition(int position);
  // The scroll box's client size in pixels.
  QSize ScrollBoxClientSize() const;
  // Units to paint-box pixels through the drawing engine.
  TPixelPoint GridToPixel(TGridPoint p) const;
  // The drawing pixel of a paint-box pixel (the editor's conversions to
  // units take drawing pixels).
  TPixelPoint DrawingPixel(int x, int y) const { return {x + drawingOrigin_.X, y + drawingOrigin_.Y}; }
  TCircuitCanvas* Canvas() const { return circuitCanvas_; }
  QScrollArea* ScrollBox() const { return circuitScrollBox_; }
  void RepaintCanvas();
  // Repaints the paint-box pixels of a grid rectangle (with a margin for the
  // captions); right and bottom -2 repaint everything.
  void InvalidateGridRect(const TGridRect& rect);

  // --- Zoom -------------------------------------------------------------------
  // One level in or out; nothing at either end of the range.
  void ZoomIn();
  void ZoomOut();
  // A level from kMinZoom to kMaxZoom; any other number changes nothing.
  void SetZoomLevel(int level);
  void SetViewAll();
  void UpdateZoomActions();

  // --- Rendering, printing, pictures ------------------------------------------
  // Cull, when not null, is the pixel area being painted: objects outside it
  // are skipped.  Drag draws the selected objects in the drag colour.
  struct TRenderOptions {
    bool Style3D = false;
    bool ShowGrid = false;
    bool MarkSelected = false;
    TRenderScope Mode = TRenderScope::All;
    bool Drag = false;
  };
  void RenderCircuit(QPainter& canvas, const TPaintView& view, const TRenderOptions& options,
                     const QRect* cull = nullptr);
  // The screen paint of the paint box for the exposed area, on a painter
  // whose coordinates are paint-box pixels.
  void PaintEditor(QPainter& painter, const QRect& exposed);
  void PaintPageBackground(QPainter& painter, const QRect& exposed);
  // Prints through the print dialog; false when nothing was printed.
  bool PrintNow();
  // Prints on a ready printer (all objects or the selection).
  bool PrintOn(QPrinter& printer, TRenderScope scope);
  void SaveImage(TImageSave how);
  // The paper format of the circuit, as one undoable step.
  void PaperSetup();
  // The checks before the VHDL export and the FPGA test: an empty circuit,
  // components the conversion does not support, the save question.  True
  // when the export may go on.
  bool CheckVHDLExport();
  void ExportToVHDL();
  void TestOnFPGA();
  void GetImageBounds(TGridRect& bounds, int32_t scale, TPixelRect& pixelRect) const;
  // Draws into Image, whose size is PixelRect's; Mono uses the monochrome
  // colours.
  void RenderImage(QImage& image, bool mono, const TPixelRect& pixelRect, int32_t scale);
  // The whole circuit or the selection at the current zoom,
  // clipped to the drawable area and enlarged by 3 units; a null image when
  // there is nothing to draw or it cannot be allocated.
  QImage RenderToBitmap(TRenderScope scope, TGridRect& rect);
  void GetDrawingBounds(int32_t scale, TGridRect& unitRect, TPixelRect& rect, int32_t margin) const;
  void PaintCircuitOn(QPainter& canvas, int32_t scale, const TPixelRect& rect);
  // Writes a picture of the whole circuit (PNG or BMP by the name's
  // extension) at Scale; false after a message when it cannot be made.
  bool SaveCircuitImage(const std::string& fileName, int32_t scale, bool mono);

  // --- Events of the document ---------------------------------------------------
  void OnModifiedChanged(TDocumentBase& sender, bool modified);
  void OnSelectionChanged(int count);
  void OnDatabaseExtentChanged();
  void OnSimulationStateChanged(TRunState state);

  // Files dropped on the window: the first one opens when it is a circuit.
  void FilesDropped(const QList<QUrl>& urls);

  // The suite command runner (commands the main window knows itself).
  void OnMolvoExecCommand(const std::string& text, suite::TCommandResult& result);

  // --- Component actions (MainWindowComponentActions.cpp) --------------------------
  // Enables the component actions exactly when editing is allowed (the
  // wizard-only ones stay off).
  void UpdateComponentActions(bool editable);
  QToolButton* ComponentGroupButton(std::string_view group) const;
  void ChooseFSMComponent();
  bool ChooseFSMFile(std::string& fileName);
  // Starts vorp or gant with the instance parameter; false after a
  // message when it could not start.
  bool LaunchTool(TLaunchedTool tool);
  std::string ToolInstanceName(const std::string& key);
  void ShowFSMExpert();
  void SwitchTool(TToolSwitch target);
  void OnFSMNameConflict(const TFSMConflict& conflict);
  void OnFSMLoadError(TFSMFileCode code, const std::string& name);

  // --- Simulation control (MainWindowSimulation.cpp) -------------------------------
  // Shows what an operation of the run decided, step by step in its order:
  // ShowRunView(Simulation().Stop()).
  void ShowRunView(const TRunView& view);
  // The editor's pointer watch (TimerMouseOnEditor): it runs only while the
  // editor shows feedback that must go when the pointer leaves the drawing.
  void WatchPointer(bool on);
  bool PointerWatched() const { return timerMouseOnEditor_->isActive(); }
  // The run of the circuit (SimulationControl.h).
  TSimulationControl& Simulation() { return *simulation_; }
  QSlider* ClockAnimBar() const { return clockAnimBar_; }

  // --- Messages and the error check ----------------------------------------------
  void OnSimulatorMessage(const TSimMessage& message, TMessageTally& tally);
  void AddAnimationMessage(const std::string& text, int32_t node, int64_t objectID);
  void ClearAnimationMessages();
  void OnCheckMessage(const std::string& text, int32_t number);
  // The number of errors, or -1 after a failure.
  int ExecuteErrorCheck(TCheckReport report);
  void DoCircuitErrorCheck();
  void ShowCheckList(bool visible);
  void HideCheckList() { ShowCheckList(false); }
  void ShowMessageList(bool visible);
  void HighlightMessageObject(int32_t node, int64_t objectID);
  void CheckMessagesClick(int row);
  void AnimationMessagesClick(int row);
  void LayoutMessageGrids();
  QListWidget* CheckMessages() const { return checkMessages_; }
  QListWidget* AnimationMessages() const { return animationMessages_; }
  bool CheckListShown() const { return checkListShown_; }
  bool MessageListShown() const { return messageListShown_; }
  void UndoLastEdit();

  // --- Microcomputer boards (MainWindowMicroCommands.cpp) ---------------------------------
  // The board's debugger window of that kind when Component is a board with
  // a window.
  void ShowVEX8BoardWindow(vex8::TBoardWindowKind kind, TDigitComp* component);
  // The same for the board last clicked, selected alone.
  void ShowVEX8WindowAtClick(vex8::TBoardWindowKind kind);
  // The debugger entries of the Simulation menu can act only on a board:
  // enabled while the circuit holds one.
  void UpdateBoardActions();
  // Loads a .vx8 file into the Flash ROM of the board last clicked; only
  // while editing is allowed.
  void LoadVEX8FlashRom();
  void ShowVEX8BoardGuide();
  QWidget* VEX8BoardGuide() const;
  // The board a command acts on: the one under the last right click while
  // the context menu is open, else the last one pressed, else the only one
  // selected.
  TDigitComp* ClickedBoard() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void customEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Keys and the wheel over the scroll box reach the editor before the
  // scroll box scrolls with them.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class TCircuitCanvas;

  void CreateActivateMolvoIPC();
  // Moves to Level keeping the grid point under the view's centre (shifted
  // when zooming in would push part of the drawing out of view).
  void ChangeZoom(int32_t level);
  // The tool bars with the suite's handler: their menu entries, set-up from
  // the settings, the entries' marks, saving at close.
  void InitializeToolBars();
  void UpdateToolBarActions();
  void SaveToolBars();
  // Floating rectangles between the handler's form and the settings' four
  // numbers.
  void CopyToolBarRects(bool fromSettings);
  void ShowSuiteDocument(const QString& resourceName, const QString& caption);
  void BuildLayout();
  // The actions, menus and tool bars from their tables (MainWindowActions.cpp).
  void BuildActions();
  friend struct TMainActionTable;
  void WireDocumentEvents();
  // The documents part on the circuit document, with the recent files read
  // at start-up.
  void CreateDocuments(const TRecentFileList& recent);
  void CreateSimulationControl();
  // The actions, speed bar and tips of a run state.
  void ShowSimulationControls(const TSimulationControlStates& states);
  void ShowEditorStep(run_view::TEditorStep step);
  // FormCloseQuery, FormClose.
  bool FormCloseQuery();
  void FormClose();
  void ApplyCaptionsFromSettings();
  void OnStatusTimer();
  void OnHighlightTimer();
  // Modal dialogs of other commands that a forced close ends first.
  bool EndOpenModalDialogs();
  // Runs a file dialog (the injected one in tests).
  bool RunFileDialog(std::string& name, const std::string& folder, const std::string& filter, TFileDialogKind kind);
  int Box(const std::string& text, const std::string& caption, unsigned flags);
  // Resets after New or Open: frame, scroll origin, scroll area, zoom
  // actions, select tool, orientation and tap numbering.
  void ResetViewForDocument();
  // The component actions and their groups' drop-down menus, from the
  // catalogue; the menus and the tool bar place them.
  void BuildComponentActions();
  // The groups without a parent group, of one library.
  void AddComponentGroups(QMenu* menu, TComponentLibrary library);
  void AddComponentGroupButtons(QToolBar* bar);
  // Runs Work inside the busy bracket when the action fires; a busy program
  // does nothing and a failure goes to the exception box.
  void BindInBracket(QAction* action, std::function<void()> work);
  void RenderComponentIcons();
  // Takes an action out of its menus and tool bars; suite commands still
  // run it.
  void HideActionEntries(const std::string& name);
  // The clock's speed bar (shown on the standard tool bar) and the message lists' clicks.
  void BuildSimulationControls();

  TStartOptions options_;
  TSettings settings_;
  THost host_;
  std::unique_ptr<suite::TChannelHost> ipcHost_;
  std::unique_ptr<suite::TIPCTool> ipcTool_;
  std::unique_ptr<suite::TQtForm> placeForm_;
  std::unique_ptr<TCircuitDocument> circuitDocument_;
  // The window's answers to the documents' questions (MainWindowDocuments.cpp).
  class TDocumentAnswers;
  std::unique_ptr<TDocumentQuestions> documentAnswers_;
  std::unique_ptr<TCircuitDocuments> documents_;
  // The window's side of the run (MainWindowSimulation.cpp).
  class TSimulationHost;
  std::unique_ptr<TSimulationControl::THost> simulationHost_;
  std::unique_ptr<TSimulationControl> simulation_;
  std::unique_ptr<TEditorController> editor_;
  std::unique_ptr<TTimingWindow> timingWindow_;

  // Fields of the window in the order the document names them.
  bool closing_ = false;
  TColours colourSet_{};
  THighlightTimer highlightKind_ = THighlightTimer::None;
  std::string programTitle_;

  // Busy bracket without a suite connection, and whether our bracket is
  // open (a forced close waits for it).
  platform::TBusyBracket busy_;
  bool placed_ = false;

  // The board symbols' texts, the debugger windows' places, the board clicks.
  void WireBoardEvents();
  // A board's "Instruction Step": during the animation, that board's clock
  // runs until its instruction ends.
  void OnVEX8BoardClick(int64_t id);
  QPointer<QWidget> boardGuide_;

  // Page of the current pitch.
  TGridPoint paperSize_{};
  TGridRect drawableArea_{};
  TPixelPoint drawingOrigin_{};
  TPixelRect marginRect_{};

  QScrollArea* circuitScrollBox_ = nullptr;
  QWidget* paintBoxHolder_ = nullptr;
  TCircuitCanvas* circuitCanvas_ = nullptr;
  QLabel* statusPanel0_ = nullptr;
  QLabel* statusPanel1_ = nullptr;
  QWidget* panelMessages_ = nullptr;
  QListWidget* checkMessages_ = nullptr;
  QListWidget* animationMessages_ = nullptr;
  QToolBar* toolBarBase_ = nullptr;
  QToolBar* toolBarComponents_ = nullptr;
  // The suite's docking of both bars; the floating rectangles are copied
  // from and back to the settings' four numbers.
  suite::TToolBarHandler toolBarHandler_;
  suite::TBarRect toolBarBaseRect_;
  suite::TBarRect toolBarCompRect_;
  QMenu* toolBarsMenu_ = nullptr;
  QTimer* timerStatusBar_ = nullptr;
  QTimer* highlightTimer_ = nullptr;
  QTimer* timerMouseOnEditor_ = nullptr;
  TMainActions actions_{*this};

  // Component actions and their drop-down buttons.
  std::vector<QAction*> componentActions_;
  std::map<std::string, QToolButton*, std::less<>> groupButtons_;
  uint32_t lastInstanceStamp_ = 0;
  bool instanceStampUsed_ = false;

  // Simulation controls and message lists.
  QWidget* panelClockSpeed_ = nullptr;
  QStringList* collectingChecks_ = nullptr;
  std::map<std::string, QAction*, std::less<>> groupButtonActions_;
  QSlider* clockAnimBar_ = nullptr;
  bool checkListShown_ = false;
  bool messageListShown_ = false;
  int checkCount_ = 0;
  int messageCount_ = 0;
  bool addingMessage_ = false;
  struct TMessageTarget {
    int64_t ObjectID = 0;
    int32_t Node = 0;
  };
  std::vector<TMessageTarget> messageTargets_;
};

}  // namespace zelk::ui
