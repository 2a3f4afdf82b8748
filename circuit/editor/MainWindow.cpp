// Creation, layout, actions by name, the busy bracket, status messages and the
// close of the main window.

#include "circuit/editor/MainWindow.h"
#include "circuit/timing/ui/TimingWindow.h"
#include "circuit/editor/DialogCommands.h"
#include "circuit/editor/NetlistDebugWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <filesystem>

#include "circuit/values/TraceSites.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/ui/ChannelHost.h"
#include "suite/Channel.h"
#include "suite/Services.h"
#include "suite/ui/ToolEndpoint.h"
#include "suite/ui/AboutBox.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/ToolIcons.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"

namespace zelk::ui {

namespace {

// Set by the TMainWindow constructor as soon as the document container exists and cleared in the
// destructor before the container is freed. It does not own the container: circuitDocument_ does.
TCircuitDocument* currentDocument = nullptr;

const char* const kProgramTitle = "Digital Circuit Simulator";

// The splash and the about box both take their texts from here, so they show the same title and
// version. VersionHint keeps its %1 and %2 markers unfilled at this point.
suite::TAboutInfo ZELKAboutInfo() {
  suite::TAboutInfo info;
  info.ShortTitle = QStringLiteral("ZELK");
  info.Title = QStringLiteral("ZELK Digital Circuit Simulator");
  info.Version = QStringLiteral("1.71.030");
  info.Date = QStringLiteral("Oct. 12, 2012");
  info.VersionHint = QStringLiteral("m-Zlk Version: %1 (%2)");
  return info;
}

// Actions hidden at creation: their components are not offered.
const char* const kHiddenActions[] = {
    "CircuitCompile",    "CmpInputArray4bus", "CmpInputArray8bus", "CmpOutputArray4bus", "CmpOutputArray8bus",
    "CmpDisplay1HexBus", "CmpDisplay2HexBus", "CmpBusses",         "CmpArithmetic",      "CmpPIPO16",
    "CmpPIPO32",         "CmpPIPO4bus",       "CmpPIPO8bus",       "CmpPIPO16bus",       "CmpPIPO32bus",
    "CmpPISO16",         "CmpPISO32",         "CmpPISO4bus",       "CmpPISO8bus",        "CmpPISO16bus",
    "CmpPISO32bus",      "CmpSIPO16",         "CmpSIPO32",         "CmpSIPO4bus",        "CmpSIPO8bus",
    "CmpSIPO16bus",      "CmpSIPO32bus",      "CmpUNIV16",         "CmpUNIV32",          "CmpUNIV4bus",
    "CmpUNIV8bus",       "CmpUNIV16bus",      "CmpUNIV32bus",      "CmpCounter16",       "CmpCounter32",
    "CmpCounter4bus",    "CmpCounter8bus",    "CmpCounter16bus",   "CmpCounter32bus",
};

}  // namespace

TCircuitDocument* CurrentDocument() { return currentDocument; }

// --- Creation --------------------------------------------------------------------------------

TMainWindow::TMainWindow(TStartOptions options, QWidget* parent)
    : QMainWindow(parent),
      options_(std::move(options)),
      settings_(options_.Settings),
      host_(settings_, options_.Clock, options_.MessageBox) {
  // host_ is built from settings_ and options_, and members are constructed in the order of their
  // declaration, not of the initialiser list. options_, settings_ and host_ must therefore keep
  // that order in the class.
  host_.SetWindow(this);
  setObjectName(QStringLiteral("ZELKMainForm"));
  // Every window of the program shows its icon.
  suite::UseProgramIcon(suite::TProgram::Zelk);
  setWindowTitle(QString::fromLatin1(kProgramTitle));
  // The layout comes first because it creates the two tool bars and the message lists that later
  // steps fill or hide. There is no document or editor yet, so handlers that can fire from here on
  // have to test for them.
  BuildLayout();
  BuildActions();

  // 1. The platform check has no counterpart here.
  // 2. The suite connection.
  if (options_.ConnectSuite) CreateActivateMolvoIPC();
  // FormClose builds its key in the same way. The two must agree, fallback text included, or the
  // settings saved at close would not be found at the next start.
  const std::string userKey = ipcTool_ ? ipcTool_->GetUserName() : std::string("\\DefaultUser");
  // 3, 4. Settings, then the recent files.
  TRecentFileList recentFiles;
  // Each store is read in its own try block: a failure in the settings is shown and the recent
  // files are still read. Creation goes on either way with whatever values are then in settings_
  // and recentFiles.
  if (options_.UseSettingsStore) {
    try {
      ReadProgramSettings(userKey, settings_);
    } catch (const std::exception& e) {
      host_.ShowException(e.what());
    }
    try {
      ReadRecentFileList(userKey, recentFiles);
    } catch (const std::exception& e) {
      host_.ShowException(e.what());
    }
  }
  // Stored clock settings may be out of range: the speed bar and the factor
  // take only what they can show.
  ClampClockSettings(settings_);
  // 5, 6. Folders.
  if (settings_.LastPathUsed.empty()) {
    // A stored folder wins. Otherwise the choice is the suite's user folder when connected, then
    // HOME, then an empty path when HOME is not set; the null test matters because a std::string
    // must not be assigned a null pointer.
    if (ipcTool_) {
      settings_.LastPathUsed = ipcTool_->GetUserFolder();
    } else {
      const char* home = std::getenv("HOME");
      settings_.LastPathUsed = home ? home : "";
    }
  }
  if (settings_.VEX8BoardGuide_Path.empty()) {
    // applicationDirPath() has no trailing slash, so the separator is part of the literal: a
    // program in /opt/zelk gets /opt/zelk/HelpVORP/.
    settings_.VEX8BoardGuide_Path =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/HelpVORP/")).toStdString();
  }
  // 7. The document.
  circuitDocument_ = std::make_unique<TCircuitDocument>(host_);
  // Published before the documents part, the simulation control and the editor are made, so
  // CurrentDocument() already answers while they are being built.
  currentDocument = circuitDocument_.get();
  CreateDocuments(recentFiles);
  CreateSimulationControl();
  // The window's OnPaperChange handler is connected only in the next step, so this change does not
  // reach OnDatabaseExtentChanged. The explicit SetupScrollArea call further down gives the page
  // its size.
  Database().SetPaperFormat(PaperIndexOfSetting(settings_.PaperFormat));
  // 8. Events of the database and the container; the editor comes with the
  // document it edits.
  WireDocumentEvents();
  // An injected factory goes before CreateEditorController, and a null result from either is
  // replaced by a plain TEditorController. From here until the destructor editor_ is therefore
  // set. The null tests in the event handlers cover the time before this line, since the
  // document's events are already wired, and the teardown.
  editor_ = options_.EditorFactory ? options_.EditorFactory(*this) : CreateEditorController(*this);
  if (!editor_) editor_ = std::make_unique<TEditorController>();
  WireBoardEvents();
  ConnectDialogHooks(*this);
  // 9. Zoom of new circuits.
  circuitDocument_->SetZoom(settings_.DefaultZoomLevel);
  // 10, 11. Run state events and the simulation kind: animation.
  circuitDocument_->OnRunStateChange = [this](TSimulator&, TRunState state) { OnSimulationStateChanged(state); };
  circuitDocument_->SetRunMode(TRunMode::Animation);
  if (QAction* a = Action("SimAnimationMode")) a->setChecked(true);
  if (QAction* a = Action("SimTimingMode")) a->setChecked(false);
  // 12.
  programTitle_ = kProgramTitle;
  // 13. Start placement from a previous instance or the command line.
  if (ipcTool_) {
    suite::TQtForm form(this);
    const suite::TPlaceFields saved{settings_.MainForm_Left, settings_.MainForm_Top, settings_.MainForm_Width,
                                    settings_.MainForm_Height, settings_.MainFormMaximized};
    try {
      // Set runs only when GetStartPlacement returns. If it throws, the failure is reported and
      // the stored placement stays in force; showEvent applies the MainForm settings when the
      // window is first shown.
      saved.Set(ipcTool_->GetStartPlacement(form, kClassName, programTitle_, saved.Get()).Place);
    } catch (const std::exception& e) {
      ReportFailure("GetStartPlacement", e);
    }
  }
  // 14. Actions of components that are not offered.
  for (const char* name : kHiddenActions) HideActionEntries(name);
  // 15. The splash, for the first instance of the program only.
  if (options_.Splash && settings_.ShowSplash && (!ipcTool_ || ipcTool_->FirstInstance())) {
    suite::ShowSplashScreen(ZELKAboutInfo());
  }
  // 16. Files dropped on the window.
  setAcceptDrops(true);
  // 17. Message grids hidden; the editor starts in mode 0 (its own state).
  checkMessages_->hide();
  animationMessages_->hide();
  panelMessages_->hide();
  // 18. Scroll positions, scroll area, zoom actions.
  ScrollToOrigin();
  SetupScrollArea(Pitch());
  UpdateZoomActions();
  // 19. Scrolling while the thumb is dragged.
  circuitScrollBox_->horizontalScrollBar()->setTracking(settings_.DynamicScroll);
  circuitScrollBox_->verticalScrollBar()->setTracking(settings_.DynamicScroll);
  // 20.
  if (QAction* a = Action("CircuitNetListDebug")) a->setVisible(settings_.NetListMenuItem);
  // The suite's menu entries make sense only with other suite programs around, so they are hidden
  // both without a connection and when the tool reports that it runs alone.
  if (QMenu* m = Menu("MolvoMenuItems")) m->menuAction()->setVisible(ipcTool_ && !ipcTool_->RunsAlone());
  // 21.
  ApplyCaptionsFromSettings();
  // 22. The editor's cursors come with the editor.
  // 23. Tool bars: the suite's handler docks them on their saved sides.
  InitializeToolBars();
  // 24.
  if (QAction* a = Action("CmpFSMExpert")) a->setVisible(false);
  // 25. Working colours.
  PrepareWorkingColours(settings_.Colours, colourSet_);
  // 26. Insertion template orientation right.
  Database().PlacementRecord().Orientation = 0;
  if (QAction* a = Action("ToolOrientRight")) a->setChecked(true);
  // 27. Hints stay a while.
  // The component symbols on their actions, drawn by the drawing engine.
  RenderComponentIcons();
  GiveToolBarPictures(*this);
  // 28. A new circuit.
  NewCircuit();
  // 29. The command-line file, once the event loop runs.
  QCoreApplication::postEvent(this, new QEvent(kOpenCommandLineEvent));
}

// Teardown goes from the users to what they use: timers and clock signals, then the timing window,
// editor, documents part and simulation, then the document container, and the suite connection
// last. Changing this order would let a part reach an object that is already gone.
TMainWindow::~TMainWindow() {
  // FormDestroy: the document leaves its global first, so that events raised
  // while it is freed find no document.
  timerStatusBar_->stop();
  highlightTimer_->stop();
  // Cuts every connection from the clock to this window while simulation_ still exists, so no tick
  // arrives during the steps below.
  if (simulation_) disconnect(&simulation_->Clock(), nullptr, this, nullptr);
  timerMouseOnEditor_->stop();
  // The timing window shows the document: it goes first.
  timingWindow_.reset();
  editor_.reset();
  documents_.reset();
  simulation_.reset();
  // The global is cleared only if it still points to this window's container; one set by another
  // main window stays as it is.
  if (currentDocument == circuitDocument_.get()) currentDocument = nullptr;
  {
    // Moving the pointer out makes circuitDocument_ null before the container's destructor runs,
    // so handlers that test the member see that there is no document.
    std::unique_ptr<TCircuitDocument> document = std::move(circuitDocument_);
    document.reset();
  }
  {
    // Done in the same way as for the document: ipcTool_ already reads as null while the tool
    // shuts down. The channel host is released after the tool.
    std::unique_ptr<suite::TIPCTool> tool = std::move(ipcTool_);
    tool.reset();
  }
  ipcHost_.reset();
}

// The endpoint call fills ipcHost_ and ipcTool_ and returns an error text, empty on success. An
// error is shown but does not stop the start: ipcTool_ may stay null, which is why its users test
// it and fall back to running alone.
void TMainWindow::CreateActivateMolvoIPC() {
  const std::string error = suite::CreateActivateToolEndpoint(
      {.Window = this,
       .Prefix = "zelk.",
       .ToolNumber = -1,
       .Arguments = options_.Arguments,
       .OnCommand = [this](const std::string& text,
                           suite::TCommandResult& result) { OnMolvoExecCommand(text, result); },
       .OtherForm = [this](const std::string& name) { return TimingPlaceForm(TimingWindow(), name); }},
      ipcHost_, ipcTool_);
  if (!error.empty())
    host_.ShowException(platform::WithTrace(TraceText(TTraceSite::ZELKMainFormCreateActivateMolvoIPC), error));
}

void TMainWindow::BuildLayout() {
  // 1000 x 720 in the middle of the screen, or what of it fits there.
  QRect inner(QPoint(0, 0), QSize(1000, 720));
  // With an available area of 1920 x 1040 at (0, 0) the window's top left corner lands at (460,
  // 160). Without a primary screen the rectangle stays at the origin. PlaceOnScreen then does the
  // actual placing.
  if (QScreen* screen = QGuiApplication::primaryScreen()) inner.moveCenter(screen->availableGeometry().center());
  suite::PlaceOnScreen(this, inner);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  circuitScrollBox_ = new QScrollArea(central);
  circuitScrollBox_->setObjectName(QStringLiteral("CircuitScrollBox"));
  // The holder must keep the size the code gives it for the page. If the area were resizable, it
  // would stretch the holder to the viewport.
  circuitScrollBox_->setWidgetResizable(false);
  circuitScrollBox_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  circuitScrollBox_->setBackgroundRole(QPalette::Dark);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns and
  // deletes it.
  paintBoxHolder_ = new QWidget;
  paintBoxHolder_->setObjectName(QStringLiteral("PaintBoxHolder"));
  circuitCanvas_ = new TCircuitCanvas(*this, paintBoxHolder_);
  circuitCanvas_->setObjectName(QStringLiteral("ICircuito"));
  // The canvas sits inset in its holder, so holder and canvas coordinates differ. Pointer
  // positions meant for the editor are mapped to the canvas itself, not to the holder or the
  // viewport.
  circuitCanvas_->move(kPaintBoxInset, kPaintBoxInset);
  circuitScrollBox_->setWidget(paintBoxHolder_);
  // The filter goes on both objects: key presses reach the scroll area when it has the focus,
  // while wheel events arrive at its viewport. eventFilter accepts either as the source.
  circuitScrollBox_->installEventFilter(this);
  circuitScrollBox_->viewport()->installEventFilter(this);
  layout->addWidget(circuitScrollBox_, 1);

  panelMessages_ = new QWidget(central);
  panelMessages_->setObjectName(QStringLiteral("PanelMessages"));
  auto* messages = new QHBoxLayout(panelMessages_);
  messages->setContentsMargins(0, 0, 0, 0);
  checkMessages_ = new QListWidget(panelMessages_);
  checkMessages_->setObjectName(QStringLiteral("CheckMessages"));
  animationMessages_ = new QListWidget(panelMessages_);
  animationMessages_->setObjectName(QStringLiteral("AnimationMessages"));
  messages->addWidget(checkMessages_);
  messages->addWidget(animationMessages_);
  panelMessages_->setMaximumHeight(140);
  layout->addWidget(panelMessages_);
  setCentralWidget(central);

  statusPanel0_ = new QLabel(this);
  statusPanel1_ = new QLabel(this);
  statusPanel1_->setMinimumWidth(120);
  statusBar()->setObjectName(QStringLiteral("ZLKStatusBar"));
  // The first panel takes the free width through its stretch of 1, and the second is a permanent
  // widget at the right end, so a long message does not take its place.
  statusBar()->addWidget(statusPanel0_, 1);
  statusBar()->addPermanentWidget(statusPanel1_);

  timerStatusBar_ = new QTimer(this);
  timerStatusBar_->setSingleShot(true);
  connect(timerStatusBar_, &QTimer::timeout, this, [this] { OnStatusTimer(); });
  highlightTimer_ = new QTimer(this);
  highlightTimer_->setSingleShot(true);
  connect(highlightTimer_, &QTimer::timeout, this, [this] { OnHighlightTimer(); });
  timerMouseOnEditor_ = new QTimer(this);
  timerMouseOnEditor_->setObjectName(QStringLiteral("TimerMouseOnEditor"));
  // Every 50 ms, about 20 times a second, but the timer is not started here: WatchPointer switches
  // it on and off as the editor needs it.
  timerMouseOnEditor_->setInterval(50);
  connect(timerMouseOnEditor_, &QTimer::timeout, this, [this] {
    if (editor_) editor_->HoverTimer();
  });
  // The program losing the focus cancels what the editor was doing.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // Any state other than active counts, not just a hidden program. The document test is needed
    // because the signal can come while the window is still being built or is being torn down.
    if (state != Qt::ApplicationActive && circuitDocument_) ResetEditorState();
  });

  toolBarBase_ = addToolBar(QStringLiteral("Standard"));
  toolBarBase_->setObjectName(QStringLiteral("ToolBar_Base"));
  toolBarComponents_ = addToolBar(QStringLiteral("Component Library"));
  toolBarComponents_->setObjectName(QStringLiteral("ToolBar_Components"));
  // The component bar keeps a row of its own.
  insertToolBarBreak(toolBarComponents_);
}

// BeginBusy returns the previous state of the flag, so true means that another command holds the
// bracket. The action then leaves without EndBusy, which would release a bracket that is not its
// own. Once the bracket is taken, a std::exception from the work is shown and EndBusy still runs;
// without that the program would refuse all later bracketed commands.
void TMainWindow::BindInBracket(QAction* action, std::function<void()> work) {
  connect(action, &QAction::triggered, this, [this, work = std::move(work)] {
    if (BeginBusy()) return;
    try {
      work();
    } catch (const std::exception& e) {
      host_.ShowException(e.what());
    }
    EndBusy();
  });
}

// The handlers capture this window, which owns the document they are set on. They are connected
// before the editor exists, so the repaint handler and the On... methods test editor_ themselves.
void TMainWindow::WireDocumentEvents() {
  TCircuitDatabase& db = Database();
  // The editor gets the first say on a changed rectangle. Only when there is no editor, or it
  // returns false, does the window invalidate the canvas itself.
  db.Events().OnRepaintRect = [this](TCircuitDatabase&, TGridRect& rect) {
    if (!editor_ || !editor_->InvalidateRect(rect)) InvalidateGridRect(rect);
  };
  db.Events().OnPaperChange = [this](TCircuitDatabase&) { OnDatabaseExtentChanged(); };
  circuitDocument_->OnChange = [this](TDocumentBase& sender, bool modified) { OnModifiedChanged(sender, modified); };
  db.Events().OnSelectionCount = [this](TCircuitDatabase&, int count) { OnSelectionChanged(count); };
  db.Events().OnCheckMessage = [this](TCircuitDatabase&, const std::string& text, int32_t number) {
    OnCheckMessage(text, number);
  };
  db.Events().OnFSMConflict = [this](TCircuitDatabase&, const TFSMConflict& conflict) { OnFSMNameConflict(conflict); };
  db.Events().OnFSMMessage = [this](TCircuitDatabase&, TFSMFileCode code, const std::string& name) {
    OnFSMLoadError(code, name);
  };
  Simulator().SetOnMessage(
      [this](TSimulator&, const TSimMessage& message, TMessageTally& tally) { OnSimulatorMessage(message, tally); });
}

// The first four captions name what the next click will do, not the current state: with
// DrawingGrid on, the entry reads "Hide Drawing Grid". Code that changes one of these settings
// must see to the caption too. The last three entries show their state as a check mark instead.
void TMainWindow::ApplyCaptionsFromSettings() {
  if (QAction* a = Action("ViewEditorGrid"))
    a->setText(settings_.DrawingGrid ? QStringLiteral("Hide Drawing Grid") : QStringLiteral("Show Drawing Grid"));
  if (QAction* a = Action("ViewOldStyleLib"))
    a->setText(settings_.OldLibStyle ? QStringLiteral("'Flat' Graphics Style") : QStringLiteral("'3D' Graphics Style"));
  if (QAction* a = Action("ToolTextBoxArrowEnable"))
    a->setText(settings_.TextBoxArrowsEnabled ? QStringLiteral("Disable TextBox Arrows")
                                              : QStringLiteral("Enable TextBox Arrows"));
  if (QAction* a = Action("ToolDoubleClickEnable"))
    a->setText(settings_.DoubleClickEnabled ? QStringLiteral("Disable Mouse Double Click")
                                            : QStringLiteral("Enable Mouse Double Click"));
  if (QAction* a = Action("OptionToolBarBase")) a->setChecked(settings_.ToolBarBase_Visible);
  if (QAction* a = Action("OptionToolBarComp")) a->setChecked(settings_.ToolBarComp_Visible);
  if (QAction* a = Action("OptionStatusBar")) a->setChecked(settings_.StatusBar_Visible);
}

TCircuitDatabase& TMainWindow::Database() const { return circuitDocument_->Database(); }
TDrawingEngine& TMainWindow::Engine() const { return circuitDocument_->Engine(); }
TSimulator& TMainWindow::Simulator() const { return circuitDocument_->Simulator(); }

// A missing document, a run in progress and the timing mode each rule out editing. The null test
// must stay first because the other two tests use the pointer.
bool TMainWindow::EditingAllowed() const {
  return circuitDocument_ && !circuitDocument_->IsRunning() && circuitDocument_->GetRunMode() != TRunMode::Timing;
}

// --- Busy bracket, status, editor reset ------------------------------------------------------

bool TMainWindow::BeginBusy() { return busy_.Begin(ipcTool_.get()); }

// A forced close that came while a command ran closes now that the command
// has let go of the document.
void TMainWindow::EndBusy() { busy_.End(ipcTool_.get()); }

void TMainWindow::NotifyDialogPending() {
  if (ipcTool_) ipcTool_->SendAnswer(2);
}

// A text restarts the full waiting time, so a new message is not cut short by the timer of the one
// before. At least 1 ms is used, also for a stored time of zero or less. An empty text just clears
// the panel and leaves the tool tip and a running timer alone.
void TMainWindow::ShowStatusMessage(const std::string& text) {
  statusPanel0_->setText(QString::fromStdString(text));
  if (!text.empty()) {
    statusBar()->setToolTip(QString::fromStdString(text));
    timerStatusBar_->stop();
    timerStatusBar_->start(std::max(1, settings_.MessageWaitTime));
  }
}

std::string TMainWindow::StatusMessage() const { return statusPanel0_->text().toStdString(); }

void TMainWindow::SetStatusPanel1(const std::string& text) { statusPanel1_->setText(QString::fromStdString(text)); }

std::string TMainWindow::StatusPanel1() const { return statusPanel1_->text().toStdString(); }

void TMainWindow::ShowPaperName() {
  if (settings_.ShowCoord) SetStatusPanel1(PaperName());
}

// Clears the panel but not the tool tip, so the last message can still be read by resting the
// pointer on the status bar.
void TMainWindow::OnStatusTimer() {
  timerStatusBar_->stop();
  timerStatusBar_->setInterval(std::max(1, settings_.MessageWaitTime));
  statusPanel0_->clear();
}

// Besides explicit callers, losing the program's focus and resizing the window come here, so an
// FSM waiting to be inserted is dropped then too. Showing the paper name replaces a pointer
// position left in the second panel.
void TMainWindow::ResetEditorState() {
  if (Running()) return;
  if (editor_) editor_->ResetEditorState();
  ShowPaperName();
  if (circuitDocument_) Database().PendingFSM().Free();
}

// Negative counts are treated like zero: 0 gives "No object selected", 1 gives "1 object selected"
// and 3 gives "3 objects selected".
std::string TMainWindow::SelectionCountText(int count) {
  if (count <= 0) return "No object selected";
  if (count == 1) return "1 object selected";
  return std::to_string(count) + " objects selected";
}

// One timer serves all kinds. A new start replaces a pending one, and the editor is told only the
// latest kind when it fires.
void TMainWindow::StartHighlightTimer(THighlightTimer kind) {
  highlightTimer_->stop();
  highlightKind_ = kind;
  highlightTimer_->setInterval(kind == THighlightTimer::Long ? settings_.HighlightLongTime
                                                             : settings_.HighlightShortTime);
  highlightTimer_->start();
}

void TMainWindow::OnHighlightTimer() {
  highlightTimer_->stop();
  if (editor_) editor_->HighlightTimerFired(highlightKind_);
}

void TMainWindow::ReportFailure(const char* operation, const std::exception& e) {
  // The trace reads class name, dot, operation, for example "TZELKMainForm.FormCloseQuery",
  // followed by the exception's text.
  host_.ShowException(platform::WithTrace(std::string(kClassName) + "." + operation, e.what()));
}

void TMainWindow::WatchPointer(bool on) {
  // Starting a running QTimer begins its interval again. Without this test, repeated calls less
  // than 50 ms apart would keep putting the timeout off.
  if (on == timerMouseOnEditor_->isActive()) return;
  if (on)
    timerMouseOnEditor_->start();
  else
    timerMouseOnEditor_->stop();
}

int TMainWindow::Box(const std::string& text, const std::string& caption, unsigned flags) {
  return host_.MessageBox(text, caption, flags);
}

// On a cancel, name keeps the proposed value and the result is false. An injected dialog replaces
// the whole Qt dialog and gets the same arguments.
bool TMainWindow::RunFileDialog(std::string& name, const std::string& folder, const std::string& filter,
                                TFileDialogKind kind) {
  if (options_.FileDialog) return options_.FileDialog(name, folder, filter, kind);
  QFileDialog dialog(this);
  // The filter comes in Qt's form with ";;" between entries, so "A (*.a);;B (*.b)" becomes two
  // name filters.
  dialog.setNameFilters(QString::fromStdString(filter).split(QStringLiteral(";;")));
  dialog.setDirectory(QString::fromStdString(folder));
  if (!name.empty()) dialog.selectFile(QString::fromStdString(name));
  if (kind == TFileDialogKind::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  name = dialog.selectedFiles().front().toStdString();
  return true;
}

// --- Document events -------------------------------------------------------------------------

void TMainWindow::OnModifiedChanged(TDocumentBase&, bool modified) {
  // Saving needs both a change and something to save: a modified but empty circuit leaves the
  // action off. Printing depends on the content alone.
  if (QAction* a = Action("FileSave")) a->setEnabled(modified && !Database().IsEmpty());
  if (QAction* a = Action("FilePrint")) a->setEnabled(!Database().IsEmpty());
  UpdateBoardActions();
  if (editor_) editor_->ModifiedChanged(modified);
  // closing_ is already set when FormClose clears the document, so changes reported during that
  // last step leave the list alone.
  if (!closing_ && modified && checkMessages_->isVisible()) checkMessages_->hide();
}

// With nothing selected the viewer is given a null object, so it does not go on showing one that
// is no longer selected.
void TMainWindow::OnSelectionChanged(int count) {
  if (editor_) editor_->SelectionChanged(count);
  // The debug viewer follows the editor's selection.
  if (TNetlistDebugWindow* viewer = TNetlistDebugWindow::Of(*this))
    viewer->ShowSelected(count > 0 ? Database().GetSingleSelected() : nullptr);
}

// SetupScrollArea sizes the page but leaves painting to its caller, so the repaint has to follow
// it.
void TMainWindow::OnDatabaseExtentChanged() {
  SetupScrollArea(Pitch());
  RepaintCanvas();
}

// --- Window events ---------------------------------------------------------------------------

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The placement is restored on the first show only; a later show, after the window was hidden,
  // keeps it where the user left it. The flag is set before the call so that a show event raised
  // from within it does not restore again.
  if (!placed_) {
    placed_ = true;
    suite::RestoreFormPlacement(this, settings_.MainForm_Left, settings_.MainForm_Top, settings_.MainForm_Width,
                                settings_.MainForm_Height, settings_.MainFormMaximized);
  }
  if (editor_) editor_->UpdateUndoAction();
}

void TMainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The first resize can come from BuildLayout, before there is a document. Feedback is erased
  // separately below because ResetEditorState returns at once during a run, while the drawn
  // feedback has to go in any case.
  if (!circuitDocument_) return;
  if (editor_) editor_->EraseFeedback();
  ResetEditorState();
}

void TMainWindow::keyPressEvent(QKeyEvent* event) {
  if (editor_ && editor_->KeyDown(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// Returning true keeps the event from the watched widget. On the speed bar the three keys are
// swallowed even when the editor has no use for them, so that the page keys do not move the
// slider. Over the scroll box an event is swallowed only if the editor used it; otherwise the box
// scrolls as usual.
bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Esc and the page keys pressed on the speed bar are the window's.
  if (watched == clockAnimBar_ && event->type() == QEvent::KeyPress && editor_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
      editor_->KeyDown(key, static_cast<QKeyEvent*>(event)->modifiers());
      return true;
    }
  }
  if (editor_ && circuitScrollBox_ && (watched == circuitScrollBox_ || watched == circuitScrollBox_->viewport())) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (editor_->KeyDown(key->key(), key->modifiers())) return true;
    } else if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // The event may come from the scroll box or its viewport, so the position goes through
      // global coordinates to canvas pixels, which takes in both the scrolling and the inset.
      const QPoint pos = circuitCanvas_->mapFromGlobal(wheel->globalPosition().toPoint());
      if (editor_->MouseWheel(wheel->angleDelta().y(), wheel->modifiers(), pos)) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainWindow::wheelEvent(QWheelEvent* event) {
  const QPoint pos = circuitCanvas_->mapFromGlobal(event->globalPosition().toPoint());
  if (editor_ && editor_->MouseWheel(event->angleDelta().y(), event->modifiers(), pos)) {
    event->accept();
    return;
  }
  QMainWindow::wheelEvent(event);
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag with URLs is accepted here; whether the first one is a usable circuit file is decided
  // in FilesDropped.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  FilesDropped(event->mimeData()->urls());
}

void TMainWindow::FilesDropped(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return;
  // Only the first file, only a circuit file, only a name of reasonable length.
  const QString path = urls.front().toLocalFile();
  // toLocalFile gives an empty text for a URL that is not a local file. The length is counted in
  // bytes of the local encoding, not in characters: in UTF-8 an accented letter such as é counts
  // as 2. The extension may be in either case.
  if (path.isEmpty() || static_cast<size_t>(path.toLocal8Bit().size()) > platform::MaxPathLength() ||
      !path.endsWith(QStringLiteral(".pbs"), Qt::CaseInsensitive))
    return;
  if (BeginBusy()) return;
  OpenDownLoadFile(path.toStdString(), {.NotifyTitle = true});
  EndBusy();
}

// Receives the event the constructor posts as its last step, so the window is complete by then.
// Its type is 3225, QEvent::User (1000) plus 2225; other custom events go on to the base class.
void TMainWindow::customEvent(QEvent* event) {
  if (event->type() != kOpenCommandLineEvent) {
    QMainWindow::customEvent(event);
    return;
  }
  std::string name;
  bool downloaded = false;
  if (ipcTool_) {
    ipcTool_->GetFileParam("pbs", name);
    downloaded = !ipcTool_->RunsAlone();
  } else {
    name = suite::CommandLineFile(options_.Arguments, "pbs");
  }
  // The order of the tests matters: with no file name, BeginBusy is not called. The other way
  // round the flag would be set and this return would leave it set.
  if (name.empty() || BeginBusy()) return;
  OpenDownLoadFile(name, {.Downloaded = downloaded});
  EndBusy();
}

// --- Close -----------------------------------------------------------------------------------

bool TMainWindow::EndOpenModalDialogs() { return platform::TBusyBracket::EndOpenModalDialogs(); }

// Decides whether the window may close. If another command holds the bracket, the answer is no,
// and neither EndBusy nor the suite answer follows because the bracket is not ours. Otherwise the
// run stops, the editor resets, the timing window is asked and then the save question; one refusal
// or exception is enough to keep the window open.
bool TMainWindow::FormCloseQuery() {
  bool canClose = false;
  const bool busy = BeginBusy();
  if (!busy) {
    canClose = true;
  } else {
    // Asks the system for the keys held now. The modifiers of the last handled event could be out
    // of date when the close comes from the window frame. Control and Shift must both be down to
    // force the close.
    const Qt::KeyboardModifiers keys =
        options_.KeyboardState ? options_.KeyboardState() : QGuiApplication::queryKeyboardModifiers();
    const bool forced = (keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier);
    if (!forced) return false;
    // Forced: the command that holds the bracket still works on the document
    // (a dialog of it is open, or it yields to the event loop).  Its dialogs
    // end now and the close comes back once it has returned.
    busy_.CloseWhenIdle(this, [this] { close(); });
    return false;
  }
  try {
    if (circuitDocument_->IsRunning()) ShowRunView(simulation_->Stop());
    SetRunning(false);
    ResetEditorState();
    if (!CloseTimingWindow()) canClose = false;
    // The user is asked about unsaved changes only if the timing window agreed to close, so a
    // refusal there does not lead to a pointless question.
    if (canClose) canClose = ShowDocumentOutcome(documents_->AskSaveModified());
  } catch (const std::exception& e) {
    ReportFailure("FormCloseQuery", e);
    canClose = false;
  }
  EndBusy();
  // Sent after the bracket is released. It tells a connected suite that the close was refused or
  // failed.
  if (!canClose && ipcTool_) ipcTool_->SendAnswer(3);
  return canClose;
}

// Collects the final state into settings_ before anything is written: the viewer, the window
// placement and the tool bars come first, the stores last. A new value to be kept must be put into
// settings_ before SaveProgramSettings.
void TMainWindow::FormClose() {
  // The debug viewer keeps its place, split, tab and orders in the settings
  // saved below.
  if (TNetlistDebugWindow* viewer = TNetlistDebugWindow::Of(*this)) viewer->close();
  animationMessages_->clear();
  suite::GetFormPlacement(this, settings_.MainForm_Left, settings_.MainForm_Top, settings_.MainForm_Width,
                          settings_.MainForm_Height, settings_.MainFormMaximized);
  // Set before the document is cleared, so the events this raises can be told from a user's edit.
  // It also makes closeEvent accept any further close without asking or saving again.
  closing_ = true;
  SaveToolBars();
  circuitDocument_->Clear();
  if (!options_.UseSettingsStore) return;
  const std::string userKey = ipcTool_ ? ipcTool_->GetUserName() : std::string("\\DefaultUser");
  try {
    // Saved apart from the settings: if writing the recent files fails, the error is shown and the
    // settings are still written. Neither failure stops the close.
    SaveRecentFileList(userKey, documents_->RecentFiles());
  } catch (const std::exception& e) {
    host_.ShowException(e.what());
  }
  try {
    SaveProgramSettings(userKey, settings_);
  } catch (const std::exception& e) {
    host_.ShowException(e.what());
  }
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  // Testing closing_ first keeps a second close event, such as one from quitting the application,
  // from running FormCloseQuery on a document that is already cleared.
  if (closing_ || !FormCloseQuery()) {
    if (!closing_) {
      event->ignore();
      return;
    }
    event->accept();
    return;
  }
  FormClose();
  event->accept();
}

// ---------------------------------------------------------------------------
// Tool bars, about box and documents of the suite

void TMainWindow::InitializeToolBars() {
  // The handler is given pointers to the two rectangles, so they must hold the stored numbers
  // before Initialize runs.
  CopyToolBarRects(true);
  toolBarHandler_.OnChange = [this](suite::TToolBarHandler&) { UpdateToolBarActions(); };
  // The handler gets addresses of fields in settings_, not copies, so settings_ must outlive
  // toolBarHandler_; its earlier declaration ensures that. Bars and Settings belong together by
  // position, and the two unused places stay null and empty.
  toolBarHandler_.Initialize(
      {.Window = this,
       .Bars = {toolBarBase_, toolBarComponents_, nullptr, nullptr},
       .Settings = {suite::TToolBarSettings{&settings_.ToolBarBase_Visible, &settings_.ToolBarBase_Floating,
                                            &settings_.ToolBarBase_Align, &toolBarBaseRect_},
                    suite::TToolBarSettings{&settings_.ToolBarComp_Visible, &settings_.ToolBarComp_Floating,
                                            &settings_.ToolBarComp_Align, &toolBarCompRect_},
                    suite::TToolBarSettings{}, suite::TToolBarSettings{}},
       .StatusBar = statusBar(),
       .StatusVisible = &settings_.StatusBar_Visible,
       .MessagePanel = panelMessages_,
       .PopupMenu = toolBarsMenu_,
       .DockingEnabled = &settings_.MainDockingEnabled,
       .HideFloating = &settings_.HideToolBar_OnDeactivate});
  // Two bars on one side keep a row each.
  if (toolBarArea(toolBarBase_) == toolBarArea(toolBarComponents_) && !toolBarBreak(toolBarComponents_)) {
    // The handler may have docked the bars on other sides than BuildLayout did. A break is added
    // only when both share an area and none is there yet.
    insertToolBarBreak(toolBarComponents_);
  }
  // A second connection to this signal besides the one in BuildLayout: that one resets the editor,
  // this one tells the tool bar handler.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
      toolBarHandler_.AppActivate();
    } else {
      toolBarHandler_.AppDeactivate();
    }
  });
}

void TMainWindow::UpdateToolBarActions() {
  // isVisibleTo tells whether the bar would show once the window does. Plain isVisible is false
  // while the window itself is hidden, as during creation, and would clear the check marks.
  const bool base = toolBarBase_->isVisibleTo(this);
  const bool comp = toolBarComponents_->isVisibleTo(this);
  if (QAction* a = Action("OptionToolBarBase")) a->setChecked(base);
  if (QAction* a = Action("OptionToolBarComp")) a->setChecked(comp);
  if (QAction* a = Action("OptionStatusBar")) a->setChecked(statusBar()->isVisibleTo(this));
  if (QAction* a = Action("OptionEnableDocking")) {
    a->setChecked(settings_.MainDockingEnabled);
    a->setEnabled(base || comp);
  }
  if (QAction* a = Action("OptionDockToolBars")) {
    // Docking is offered unless both bars are visible and docked already. With the base bar docked
    // and the component bar hidden or floating, the entry is enabled.
    a->setEnabled(!(base && comp && !toolBarBase_->isFloating() && !toolBarComponents_->isFloating()));
  }
}

void TMainWindow::SaveToolBars() {
  // The handler saves its state first; only then are the rectangles it was given copied into the
  // settings' four numbers.
  toolBarHandler_.SaveState();
  CopyToolBarRects(false);
}

// One routine serves both directions, so reading and saving use the same fields: true fills the
// rectangles from the settings, false writes them back.
void TMainWindow::CopyToolBarRects(bool fromSettings) {
  TSettings& o = settings_;
  suite::CopyBarRect(fromSettings, toolBarBaseRect_, o.ToolBarBase_Left, o.ToolBarBase_Top, o.ToolBarBase_Right,
                     o.ToolBarBase_Bottom);
  suite::CopyBarRect(fromSettings, toolBarCompRect_, o.ToolBarComp_Left, o.ToolBarComp_Top, o.ToolBarComp_Right,
                     o.ToolBarComp_Bottom);
}

// The run is stopped before the box opens because the box is modal, and the suite is told of the
// prompt before the call that waits for the user.
void TMainWindow::ShowAboutBox() {
  circuitDocument_->SetRunState(TRunState::Stopped);
  SetRunning(false);
  NotifyDialogPending();
  suite::ShowAboutBox(ZELKAboutInfo(), this);
}

void TMainWindow::ShowSuiteDocument(const QString& resourceName, const QString& caption) {
  // An injected viewer replaces the whole path, including the notice to the suite.
  if (options_.DocumentViewer) {
    options_.DocumentViewer(resourceName, caption);
    return;
  }
  NotifyDialogPending();
  suite::ShowDocument(this, resourceName, caption,
                      [this](const QString& error) { host_.ShowException(error.toStdString()); });
}

}  // namespace zelk::ui
