/*
 * Runs the main window of a state machine editor: it owns the chart model, shows one chart at a
 * time in a child window, and ties menus, files, simulation, printing and suite commands to it.
 * Menu rows become named actions, and most handlers run between BeginBusy and EndBusy so that two
 * operations do not overlap. Loading, creating and quitting first pass through CloseChart, which
 * ends the simulation, asks about unsaved changes and only then drops window and model contents.
 * Saving goes through Save and WriteFile, which keep file name, disk stamp, title and recent list
 * in step. Export and simulation first call CheckBeforeUse, which checks the chart and prepares
 * the table. Window places and view choices live in options_, filled at start and written back by
 * closeEvent.
 */
#include "fsm/gant/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPrintDialog>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "fsm/AsmGrid.h"
#include "fsm/FileLimits.h"
#include "fsm/ui/VHDLCodeWindow.h"
#include "fsm/ui/DebugWindow.h"
#include "fsm/ui/InOutDialog.h"
#include "fsm/TimingSimulation.h"
#include "fsm/ui/TimingSimulationWindow.h"
#include "fsm/ui/PaperSetup.h"
#include "fsm/ui/Properties.h"
#include "fsm/VHDLGenerator.h"
#include "suite/ui/AboutBox.h"
#include "suite/ui/ActionTable.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "suite/ui/ChangedFileQuestion.h"
#include "suite/ui/Download.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/ui/ChannelHost.h"
#include "suite/Channel.h"
#include "suite/ui/ToolEndpoint.h"
#include "suite/Services.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "platform/qt/PrintFile.h"
#include "platform/TracedError.h"

namespace gant::ui {

namespace fs = std::filesystem;

namespace {

// Shared by the splash screen and the about box, so both show the same titles. The %1 and %2 are
// left in the version text for the code that receives this record.
suite::TAboutInfo AboutInfo() {
  suite::TAboutInfo info;
  info.ShortTitle = QStringLiteral("m-Gnt");
  info.Title = QStringLiteral("Finite State Machine Simulator");
  info.VersionHint = QStringLiteral("m-Gnt Version: %1 (%2)");
  return info;
}

// The description|pattern form goes to the FileDialog hook; the Qt dialogs need their own ";;"
// form, which FileDialog spells out separately. A change to the file types has to be made in both
// places.
const char* const kFilter = "Finite State Machine File (*.fsm)|*.fsm|All Files (*.*)|*.*";
const char* const kCaption = "Finite State Machine Simulator";

// A child window's place into the settings; a maximised one keeps the old place.
void KeepPlacement(const QWidget* w, int32_t& left, int32_t& top, int32_t& width, int32_t& height, bool& maximized) {
  // The flag is stored in both cases, so the next window can open maximised while the four numbers
  // still hold the last normal place. For a child window, x and y are relative to the child area,
  // which is what FitChildPlace expects back.
  maximized = w->isMaximized();
  if (maximized) return;
  left = w->x();
  top = w->y();
  width = w->width();
  height = w->height();
}

// Gives the last part of a path: "/work/lamp.fsm" becomes "lamp.fsm". An empty name stays empty,
// which callers use for a chart that has no file yet.
std::string NameWithoutFolder(const std::string& name) { return fs::path(name).filename().string(); }

}  // namespace

// The model's host: message boxes and the exception dialog go through the hooks.
class TMainWindow::THost : public platform::THostServices {
 public:
  // Keeps a reference to the window that owns this object, so it must not be used after that
  // window is gone.
  explicit THost(TMainWindow& form) : form_(form) {}
  // The parameter order differs from Box, which takes the flags before the caption.
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    return form_.Box(text, flags, caption);
  }
  // No caption is passed, so Box falls back to the program's own title.
  void ShowException(const std::string& message) override {
    form_.Box(message, platform::MB_OK | platform::MB_ICONERROR);
  }
  // Deliberately empty: a model operation that asks for messages to be processed does not let user
  // input in halfway through its work.
  void ProcessMessages() override {}

 private:
  // Not owned; the window holds this host through host_.
  TMainWindow& form_;
};

// The order of the steps matters. Actions must exist before their state is set, the suite endpoint
// must exist before the user key is asked for, and the options must be read with that key before
// the window is placed. The file from the command line is opened later, from the event loop.
TMainWindow::TMainWindow(TStartOptions options) : start_(std::move(options)), host_(std::make_unique<THost>(*this)) {
  suite::InitDocumentResources();
  mdi_ = new QMdiArea(this);
  // Every window of the program shows its icon.
  suite::UseProgramIcon(suite::TProgram::Gant);
  // A window the user maximised does not make the next one open maximised.
  mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  setCentralWidget(mdi_);
  // Panels 0 and 1 get fixed widths of 80 and 65 pixels; panel 2 has stretch factor 1 and takes
  // the rest. Panel 1 shows "Modified", and the chart view can write to the panels through its
  // Status event.
  for (int k = 0; k < 3; ++k) {
    status_[k] = new QLabel(this);
    status_[k]->setObjectName(QStringLiteral("StatusBarFSM%1").arg(k));
    if (k < 2) status_[k]->setFixedWidth(k == 0 ? 80 : 65);
    statusBar()->addWidget(status_[k], k == 2 ? 1 : 0);
  }
  // This fills actions_. UpdateChartActions and the setChecked calls further down use Action()
  // without a null test, so they cannot come before it.
  BuildMenus();
  UpdateChartActions(false);
  SetTitle(std::string(), suite::TTitleNotice::Quiet);
  // Without the suite ipcTool_ stays null, and code in this class tests it before use; the busy
  // mark then falls back to localBusy_.
  if (start_.UseSuite) CreateActivateMolvoIPC();
  // The key must be set before the options and recent files are read, because closeEvent writes
  // both back under the same key.
  if (ipcTool_) userKey_ = ipcTool_->GetUserName();
  auto report = [this](const std::string& m) { Box(m, platform::MB_OK | platform::MB_ICONERROR); };
  ReadOptions(userKey_, options_, report);
  ReadRecentFiles(userKey_, recent_, report);
  RebuildRecentActions();
  // With no remembered folder, the suite's user folder comes first and the documents folder
  // second, so file dialogs start somewhere sensible on a first run.
  if (options_.LastPathUsed.empty()) {
    std::string folder = ipcTool_ ? ipcTool_->GetUserFolder() : std::string();
    if (folder.empty()) suite::GetMyDocumentsFolder(folder);
    options_.LastPathUsed = folder;
  }
  // setChecked does not emit triggered, so these lines only make the menu match the options; the
  // handlers that would change the options and repaint do not run.
  Action("ViewGrid")->setChecked(options_.ShowDrawGrid);
  Action("ViewPageLayout")->setChecked(options_.PageAsFoil);
  Action("ViewNormal")->setChecked(!options_.PageAsFoil);
  // The menu for switching between programs stays hidden when there is no endpoint or when the
  // endpoint runs alone, since its commands would have no main browser to talk to.
  if (QMenu* molvo = findChild<QMenu*>(QStringLiteral("MolvoMenu")))
    molvo->menuAction()->setVisible(ipcTool_ && !ipcTool_->RunsAlone());
  // The saved place, or one caption below another instance's, or the place a
  // "Place" sub-command for "Main" gave on the command line.
  bool firstInstance = true;
  // The endpoint gets the saved place and may answer with another one. The answer goes through Set
  // before Main_Width and Main_Height are tested below, so this block has to stay ahead of them.
  if (ipcTool_) {
    if (!placeForm_) placeForm_ = std::make_unique<suite::TQtForm>(this);
    const suite::TPlaceFields saved{options_.Main_Left, options_.Main_Top, options_.Main_Width, options_.Main_Height,
                                    options_.Main_Maximized};
    saved.Set(ipcTool_->GetStartPlacement(*placeForm_, kClassName, kCaption, saved.Get()).Place);
    firstInstance = ipcTool_->FirstInstance();
  }
  // A width or height of zero means that no place has been stored yet; the other branch then picks
  // a default.
  if (options_.Main_Width > 0 && options_.Main_Height > 0) {
    suite::PlaceOnScreen(this, QRect(options_.Main_Left, options_.Main_Top, options_.Main_Width, options_.Main_Height));
  } else {
    // The default is 900 by 680, centred. In an available area of 1920 by 1040 the window starts
    // 510 pixels from the left and 180 from the top. On a smaller area the halves would be
    // negative, so max keeps the offset at 0 and the title bar in reach.
    const QRect area = suite::AvailableAreaFor(QRect(0, 0, 900, 680));
    suite::PlaceOnScreen(this, QRect(area.topLeft() + QPoint(std::max(0, (area.width() - 900) / 2),
                                                             std::max(0, (area.height() - 680) / 2)),
                                     QSize(900, 680)));
  }
  // Set after the normal rectangle, so the window has a sensible size to return to when the user
  // leaves the maximised state.
  if (options_.Main_Maximized) setWindowState(Qt::WindowMaximized);
  // A further instance under the suite shows no splash; without the suite firstInstance keeps its
  // initial true.
  if (firstInstance && start_.ShowSplash) splash_ = suite::ShowSplashScreen(AboutInfo());
  setAcceptDrops(true);
  // The file named on the command line opens once the loop runs.
  // Under the suite the endpoint read the command line: its instance
  // parameter is no file.
  std::string fileParam;
  // A bare name gets the suffix, so "lamp" becomes "lamp.fsm". A URL is left alone, because adding
  // to it would ask for a different address. The branch without the suite hands the default
  // extension to CommandLineFile instead.
  if (ipcTool_) {
    fileParam = ipcTool_->FileParam();
    if (!fileParam.empty() && fs::path(fileParam).extension().empty() && !suite::IsURL(fileParam)) fileParam += ".fsm";
  } else {
    fileParam = suite::CommandLineFile(start_.Arguments, "fsm");
  }
  const bool underBrowser = ipcTool_ && !ipcTool_->RunsAlone();
  // The values are captured by copy because the constructor's locals are gone when the timer
  // fires. Using this window as the timer's context drops the call if the window is destroyed
  // first.
  QTimer::singleShot(0, this, [this, fileParam, underBrowser] {
    // BeginBusy answers true when something else is already running; the file is then not opened,
    // and EndBusy must not be called for a mark that was not taken here.
    if (!fileParam.empty() && !BeginBusy()) {
      // A file handed over by the browser counts as a download, so it has no name of its own and
      // its first save asks for one.
      OpenDownLoadFile(fileParam, {.Downloaded = underBrowser});
      EndBusy();
    }
    // The main browser waits for a launched tool until it hears from it, and
    // only its activation would tell it so: without a window manager that
    // activates new windows, it waited 15 s and dropped the next command.
    // Told here, once the file is open, its next command finds the chart.
    if (underBrowser && ipcTool_) {
      // The title is sent even if no file was opened or the load failed. It has its own try block
      // because an exception must not escape from a timer callback into the event loop.
      try {
        ipcTool_->SetTitle(windowTitle().toStdString(), suite::TTitleNotice::TellBrowser);
      } catch (const std::exception& e) {
        ReportException("TSimMSF.CreateActivateMolvoIPC", e);
      }
    }
  });
}

// The chart window goes first, while the model and options its view was built on still exist; they
// are members and outlive this body. Its event filter is removed so that its deletion does not
// call back into eventFilter.
TMainWindow::~TMainWindow() {
  if (chartWindow_) {
    chartWindow_->removeEventFilter(this);
    delete chartWindow_.data();
  }
  // The view was deleted as part of the chart window, so the pointer would dangle from here on.
  view_ = nullptr;
  delete properties_.data();
  {
    // The member is emptied before the endpoint is destroyed, so code of this class that runs
    // during its shutdown finds ipcTool_ null and takes the path without a suite. The host is
    // released afterwards, since the endpoint was created together with it.
    std::unique_ptr<suite::TIPCTool> tool = std::move(ipcTool_);
    tool.reset();
  }
  ipcHost_.reset();
}

// On success ipcHost_ and ipcTool_ are filled in; a non-empty text reports a failure. The message
// is shown and the start goes on, so later code has to cope with a null endpoint. Incoming
// commands arrive in OnMolvoExecCommand through the callback, which captures this window.
void TMainWindow::CreateActivateMolvoIPC() {
  const std::string error = suite::CreateActivateToolEndpoint(
      {.Window = this,
       .Prefix = "gant.",
       .ToolNumber = 2,
       .Arguments = start_.Arguments,
       .OnCommand = [this](const std::string& text,
                           suite::TCommandResult& result) { OnMolvoExecCommand(text, result); }},
      ipcHost_, ipcTool_);
  if (!error.empty())
    Box(platform::WithTrace("TSimMSF.CreateActivateMolvoIPC", error), platform::MB_OK | platform::MB_ICONERROR);
}

// --- Small services --------------------------------------------------------------------------

int TMainWindow::Box(const std::string& text, unsigned flags, const std::string& caption) {
  // An empty caption stands for the program's name, so most callers leave it out.
  const std::string title = caption.empty() ? std::string(kCaption) : caption;
  // The hook replaces the dialog completely and gets the flags unchanged, so it must answer with
  // the same ID values as the code below.
  if (start_.Hooks.MessageBox) return start_.Hooks.MessageBox(text, title, flags);
  QMessageBox box(this);
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(text));
  // The flags carry two groups of bits: the second hexadecimal digit picks the icon and the lowest
  // one the buttons. For example 0x33 splits into 0x30 for the icon and 0x03 for the buttons. The
  // groups are compared as whole values, not bit by bit, because the values within a group share
  // bits.
  const unsigned icon = flags & 0xF0;
  box.setIcon(icon == platform::MB_ICONERROR         ? QMessageBox::Critical
              : icon == platform::MB_ICONWARNING     ? QMessageBox::Warning
              : icon == platform::MB_ICONQUESTION    ? QMessageBox::Question
              : icon == platform::MB_ICONINFORMATION ? QMessageBox::Information
                                                     : QMessageBox::NoIcon);
  const unsigned buttons = flags & 0x0F;
  if (buttons == platform::MB_YESNOCANCEL) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  } else if (buttons == platform::MB_YESNO) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  } else if (buttons == platform::MB_OKCANCEL) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  // Translates Qt's answer back to the ID values that callers and the model compare with. Anything
  // other than Yes, No or Cancel is reported as IDOK, which fits a box with a single OK button.
  switch (box.exec()) {
    case QMessageBox::Yes:
      return platform::IDYES;
    case QMessageBox::No:
      return platform::IDNO;
    case QMessageBox::Cancel:
      return platform::IDCANCEL;
    default:
      return platform::IDOK;
  }
}

// Returns an empty string when the user cancels, and callers treat that as "do nothing". A hook's
// answer is returned as it is, without the suffix handling below.
std::string TMainWindow::FileDialog(bool save, const std::string& name) {
  if (start_.Hooks.FileDialog) return start_.Hooks.FileDialog(save, kFilter, options_.LastPathUsed, name);
  const QString filter = QStringLiteral("Finite State Machine File (*.fsm);;All Files (*)");
  // Joining folder and name lets the dialog open in the last folder with the name already filled
  // in. With an empty name only the folder is preset.
  const QString start = QString::fromStdString((fs::path(options_.LastPathUsed) / name).string());
  const QString chosen = save ? QFileDialog::getSaveFileName(this, QString(), start, filter)
                              : QFileDialog::getOpenFileName(this, QString(), start, filter);
  std::string result = chosen.toStdString();
  // Applies to saving only, and only where no extension was typed: "lamp" becomes "lamp.fsm" while
  // "lamp.txt" stays. When opening, the chosen file exists under exactly the name returned.
  if (save && !result.empty() && fs::path(result).extension().empty()) result += ".fsm";
  return result;
}

// The trace names the operation that failed and is combined with the exception's own text, so one
// box shows where and why.
void TMainWindow::ReportException(const std::string& trace, const std::exception& e) {
  Box(platform::WithTrace(trace, e.what()), platform::MB_OK | platform::MB_ICONERROR);
}

QString TMainWindow::StatusText(int panel) const {
  // A panel number outside 0 to 2 gives an empty text instead of reading past the array.
  return panel >= 0 && panel < 3 ? status_[panel]->text() : QString();
}

// Takes the busy mark and returns whether it was already taken, so true means "do not start". On
// an idle window the exchange returns false and leaves the mark set; a second call then gets true.
// A caller that got false must call EndBusy, and one that got true must leave the mark to its
// holder.
bool TMainWindow::BeginBusy() { return ipcTool_ ? ipcTool_->BeginBusy() : localBusy_.exchange(true); }

// Gives the mark back to the same place BeginBusy took it from. The mark is a flag and not a count
// in the local case, so one call clears it however often BeginBusy was tried.
void TMainWindow::EndBusy() {
  if (ipcTool_)
    ipcTool_->EndBusy();
  else
    localBusy_.store(false);
}

// The names are the Id column of MenuTable. An unknown name gives null, yet most callers use the
// result directly, so renaming a row means renaming its uses here as well, including the keyword
// table in OnMolvoExecCommand.
QAction* TMainWindow::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

// Turns one row into an action and registers it by name. Rows without a handler are registered
// too, so they can be looked up although triggering them does nothing.
QAction* TMainWindow::MakeAction(const suite::TActionRow& row) {
  auto* a = new QAction(row.Caption, this);
  a->setObjectName(row.Id);
  if (!row.Shortcut.isEmpty()) a->setShortcut(row.Shortcut);
  actions_[row.Id.toStdString()] = a;
  if (!row.Handler) return a;
  // An unguarded row is connected directly: it works while another operation is running, and it
  // must deal with its own exceptions.
  if (row.Flags & suite::afUnguarded) {
    connect(a, &QAction::triggered, this, row.Handler);
    return a;
  }
  // The guarded form drops the command if something is already running, which keeps a shortcut
  // from starting a second file operation beneath an open dialog. Standard exceptions are caught
  // before they reach Qt, and because EndBusy follows the catch, a failed command does not leave
  // the program locked.
  connect(a, &QAction::triggered, this, [this, work = row.Handler] {
    if (BeginBusy()) return;
    try {
      work();
    } catch (const std::exception& e) {
      Box(e.what(), platform::MB_OK | platform::MB_ICONERROR);
    }
    EndBusy();
  });
  return a;
}

// --- Actions and menus -----------------------------------------------------------------------

// The menus in the order the user sees them; what runs outside the busy
// bracket is marked unguarded.
std::vector<suite::TActionRow> TMainWindow::MenuTable() {
  using suite::afCheckable;
  using suite::afDisabled;
  using suite::afKeyOnly;
  using suite::afUnguarded;
  using suite::MenuRow;
  using suite::SeparatorRow;
  // Handlers capture this window and look up view_, properties_ and the endpoint when they are
  // triggered, because those come and go while the actions stay for the window's lifetime.
  std::vector<suite::TActionRow> file = {
      {"FileNew", "&New", {}, Qt::CTRL | Qt::Key_N, "document-new", [this] { FileNew(); }},
      {"FileOpen",
       "&Open",
       {},
       Qt::CTRL | Qt::Key_O,
       "document-open",
       [this] { OpenDownLoadFile(std::string(), {.AskName = true, .NotifyTitle = true}); }},
      {"FileSave", "&Save", {}, Qt::CTRL | Qt::Key_S, "document-save", [this] { Save(TSaveKind::Save); }},
      {"FileSaveAs", "Save &As...", {}, {}, "document-save-as", [this] { Save(TSaveKind::SaveAs); }},
      {"FileClose", "&Close", {}, {}, nullptr, [this] { CloseChart(); }},
      SeparatorRow(),
      {"FileExportVHDL", "Export VHDL", {}, {}, nullptr, [this] { ExportVHDL(); }},
      SeparatorRow(),
      {"FilePrint", "Print File", {}, {}, "document-print", [this] { PrintChart(); }},
      {"FilePaperSetup", "Paper Setup", {}, {}, nullptr, [this] { PaperSetup(); }},
      SeparatorRow(),
  };
  // Creates eight fixed entries, FileMostRecent1 to FileMostRecent8. Each remembers its number and
  // asks the list when triggered, so RebuildRecentActions can change texts without connecting
  // anything again. The Ids count from 1 and the list from 0, hence n - 1.
  for (int n = 1; n <= 8; ++n) {
    file.push_back(
        {QStringLiteral("FileMostRecent%1").arg(n), QStringLiteral("&%1").arg(n), {}, {}, nullptr, [this, n] {
           // The flag comes back from the list with the name. Passing it on as Downloaded makes a
           // reopened entry without its own name ask for one again when it is saved.
           bool noOwn = false;
           const std::string name = GetRecentFile(recent_, n - 1, noOwn);
           if (!name.empty()) OpenDownLoadFile(name, {.Downloaded = noOwn, .NotifyTitle = true});
         }});
  }
  file.push_back(SeparatorRow());
  // This row has to be unguarded. closeEvent takes the busy mark itself; inside a guarded handler
  // it would find the mark taken and refuse to close.
  file.push_back({"FileExit", "Exit", {}, {}, "application-exit", [this] { close(); }, afUnguarded});

  // Undo, cut and paste are not available in this program.
  std::vector<suite::TActionRow> edit = {
      {"EditUndo", "&Undo", {}, {}, "edit-undo", {}, afDisabled},
      {"EditCut", "Cu&t", {}, {}, "edit-cut", {}, afDisabled},
      {"EditCopyBitMap", "&Copy Image", {}, {}, "edit-copy", [this] { CopyImage(); }},
      {"EditPaste", "&Paste", {}, {}, "edit-paste", {}, afDisabled},
      {"EditPasteSpecial", "Paste &Special...", {}, {}, nullptr, {}, afDisabled},
      {"EditSelectAll",
       "Select All",
       {},
       {},
       nullptr,
       [this] {
         // The selection is made before the tool is switched, and the property window is refreshed
         // last so that it shows the new selection.
         if (view_) view_->SelectAll();
         SelectTool(ToolSelect);
         if (properties_) properties_->Refresh();
       }},
      SeparatorRow(),
      {"EditInOutState", "Define In / Out", {}, Qt::CTRL | Qt::Key_I, nullptr, [this] { EditInOut(); }},
  };

  // Normal and Page Layout share this group, which is exclusive by default, so checking one clears
  // the other. The group is owned by the window and outlives this function.
  auto* views = new QActionGroup(this);
  auto inViews = [views](QAction* a) { views->addAction(a); };
  std::vector<suite::TActionRow> view = {
      {"ViewProperties",
       "Property ToolBox",
       {},
       Qt::CTRL | Qt::Key_P,
       "document-properties",
       [this] {
         // The wish to see the window is stored first, because ShowPropertyWindow shows it only
         // while Prop_Visible is set.
         options_.Prop_Visible = true;
         ShowPropertyWindow(true);
       }},
      {"ViewZoomIn",
       "Zoom &In",
       {},
       {},
       "zoom-in",
       [this] {
         if (view_) view_->ZoomIn();
       }},
      {"ViewZoomOut",
       "Zoom &Out",
       {},
       {},
       "zoom-out",
       [this] {
         if (view_) view_->ZoomOut();
       }},
      {"ViewGrid",
       "Drawing Grid",
       {},
       Qt::CTRL | Qt::Key_G,
       nullptr,
       [this] {
         // Qt toggles a checkable action before it emits triggered, so isChecked already gives the
         // new state here. The option is kept even without a chart and takes effect when one is
         // opened.
         options_.ShowDrawGrid = Action("ViewGrid")->isChecked();
         if (view_) view_->Repaint();
       },
       afCheckable | afUnguarded},
      {"ViewNormal",
       "Normal",
       {},
       {},
       nullptr,
       [this] {
         options_.PageAsFoil = false;
         if (view_) view_->SetPageView(false);
       },
       afCheckable | afUnguarded,
       inViews},
      {"ViewPageLayout",
       "Page Layout",
       {},
       {},
       nullptr,
       [this] {
         options_.PageAsFoil = true;
         if (view_) view_->SetPageView(true);
       },
       afCheckable | afUnguarded,
       inViews},
  };

  // The tools of the chart with their shortcuts, also where no tool bar is shown.
  auto* tools = new QActionGroup(this);
  auto inTools = [tools](QAction* a) { tools->addAction(a); };
  // Builds the handler for one drawing tool. The old selection is released first and the property
  // window refreshed, so it does not go on showing a block that is no longer selected.
  auto toolAction = [this](TTool tool) {
    return [this, tool] {
      if (!view_) return;
      view_->ReleaseSelection();
      if (properties_) properties_->Refresh();
      // A new state needs a free code before it can be placed. If there is none, the click has
      // already checked the State action, so SelectTool moves the check back to the selection tool
      // and no state can be drawn.
      if (tool == ToolState && !model_.Chart.PrepareFreeStateCode()) {
        Box("No more state code are available. \r\nYou should add a state variable!",
            platform::MB_OK | platform::MB_ICONWARNING);
        SelectTool(ToolSelect);
        return;
      }
      SelectTool(tool);
    };
  };
  // The drawing tools share these flags. They are unguarded because they only change the current
  // tool, and checkable so that the menu and tool bar show which one is active.
  const unsigned tool = afCheckable | afUnguarded;
  std::vector<suite::TActionRow> draw = {
      {"ToolState", "State", {}, Qt::CTRL | Qt::Key_1, nullptr, toolAction(ToolState), tool, inTools},
      {"ToolDecision", "Decision", {}, Qt::CTRL | Qt::Key_2, nullptr, toolAction(ToolDecision), tool, inTools},
      {"ToolCondOutput",
       "Conditional Output",
       {},
       Qt::CTRL | Qt::Key_3,
       nullptr,
       toolAction(ToolCondOutput),
       tool,
       inTools},
      {"ToolLine", "Line", {}, Qt::CTRL | Qt::Key_4, nullptr, toolAction(ToolLine), tool, inTools},
      {"ToolSelection",
       "Selection",
       {},
       Qt::CTRL | Qt::Key_5,
       nullptr,
       [this] { SelectTool(ToolSelect); },
       tool,
       [inTools](QAction* a) {
         // The action must join the group before it is checked, so that the group knows it as the
         // current choice and clears it when another tool is picked.
         inTools(a);
         a->setChecked(true);
       }},
  };

  std::vector<suite::TActionRow> simulation = {
      {"SimStart", "Start Simulation", {}, Qt::Key_F9, nullptr, [this] { StartSimulation(); }},
      {"SimStop", "Stop Simulation", {}, Qt::SHIFT | Qt::Key_F9, nullptr, [this] { CloseSimulation(); }},
      // The developer's listing of the chart's lists: on no menu or tool bar.
      {"FSMDebug", "Debug", {}, Qt::CTRL | Qt::ALT | Qt::Key_D, nullptr, [this] { ShowDebugWindow(); }, afKeyOnly},
  };

  std::vector<suite::TActionRow> window = {
      {"WindowTileVertical",
       "Tile &Vertical",
       {},
       {},
       nullptr,
       [this] { ArrangeChildren(TArrange::Vertical); },
       afUnguarded},
      {"WindowTileHorizontal",
       "&Tile Horizontal",
       {},
       {},
       nullptr,
       [this] { ArrangeChildren(TArrange::Horizontal); },
       afUnguarded},
      {"WindowCascade", "&Cascade", {}, {}, nullptr, [this] { ArrangeChildren(TArrange::Cascade); }, afUnguarded},
      {"WindowArrange", "&Arrange Icons", {}, {}, nullptr, [this] { ArrangeChildren(TArrange::Icons); }, afUnguarded},
  };

  // Switching between the suite's programs: only under the main browser.
  auto underBrowser = [this] { return ipcTool_ && !ipcTool_->RunsAlone(); };
  std::vector<suite::TActionRow> molvo = {
      {"Molvo_SwitchToMolvo",
       "Switch to &Molvo",
       {},
       Qt::CTRL | Qt::Key_F7,
       nullptr,
       [this, underBrowser] {
         // Shortcuts act even if the menu is hidden, so the test is needed here as well as in the
         // constructor.
         if (underBrowser()) ipcTool_->ActivateWindow(ipcTool_->GetMolvoID());
       },
       afUnguarded},
      {"Molvo_SwitchToLast",
       "Switch to &Last",
       {},
       Qt::Key_F7,
       nullptr,
       [this, underBrowser] {
         if (underBrowser()) ipcTool_->ActivateWindow(ipcTool_->GetLastToolID());
       },
       afUnguarded},
      {"Molvo_SwitchAllTools",
       "Switch to &Next",
       {},
       Qt::SHIFT | Qt::Key_F7,
       nullptr,
       [this, underBrowser] {
         // Starts from this program's own ID, so the answer is the next tool after this one.
         if (underBrowser()) ipcTool_->ActivateWindow(ipcTool_->GetNextToolID(ipcTool_->ProgramID()));
       },
       afUnguarded},
      {"Short_Maximize",
       "*Max*",
       {},
       Qt::ALT | Qt::Key_F7,
       nullptr,
       [this] { setWindowState(windowState() ^ Qt::WindowMaximized); },
       afUnguarded},
  };

  auto report = [this](const QString& error) { Box(error.toStdString(), platform::MB_OK | platform::MB_ICONERROR); };
  std::vector<suite::TActionRow> help = {
      {"HelpIndex", "&Index", {}, {}, "help-contents", {}, afDisabled},
      {"HelpLicense",
       "&License Agreement",
       {},
       {},
       nullptr,
       [this, report] {
         suite::ShowDocument(this, QStringLiteral("License"), QStringLiteral("License Agreement"), report);
       }},
      {"HelpVersionNotes",
       "&Version Notes",
       {},
       {},
       nullptr,
       [this, report] {
         suite::ShowDocument(this, QStringLiteral("NoteVersione"), QStringLiteral("Version Notes"), report);
       }},
      {"HelpAbout", "&About...", {}, {}, nullptr, [this] { suite::ShowAboutBox(AboutInfo(), this); }},
  };

  // The order here is the order in the menu bar. The second field gives the menu an object name;
  // the constructor finds the Molvo menu by that name to hide it.
  return {MenuRow(QStringLiteral("&File"), {}, 0, std::move(file)),
          MenuRow(QStringLiteral("&Edit"), {}, 0, std::move(edit)),
          MenuRow(QStringLiteral("&View"), {}, 0, std::move(view)),
          MenuRow(QStringLiteral("&Draw"), QStringLiteral("DrawMenu"), 0, std::move(draw)),
          MenuRow(QStringLiteral("&Simulation"), {}, 0, std::move(simulation)),
          MenuRow(QStringLiteral("&Window"), {}, 0, std::move(window)),
          MenuRow(QStringLiteral("&Molvo"), QStringLiteral("MolvoMenu"), 0, std::move(molvo)),
          MenuRow(QStringLiteral("&Help"), {}, 0, std::move(help))};
}

// The chart's own tools and commands are drawn; the rows name the desktop's
// pictures of the general ones.
void TMainWindow::SetPictures() {
  auto pen = [](const QRectF& box) { return QPen(QColor(20, 20, 20), std::max<qreal>(1.0, box.width() / 14.0)); };
  Action("ToolState")->setIcon(suite::DrawnIcon([pen](QPainter& p, const QRectF& box) {
    p.setPen(pen(box));
    p.setBrush(QColor(255, 250, 205));
    p.drawRect(box.adjusted(box.width() * 0.1, box.height() * 0.28, -box.width() * 0.1, -box.height() * 0.28));
  }));
  Action("ToolCondOutput")->setIcon(suite::DrawnIcon([pen](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen(box));
    p.setBrush(QColor(220, 240, 255));
    const QRectF r = box.adjusted(box.width() * 0.08, box.height() * 0.28, -box.width() * 0.08, -box.height() * 0.28);
    // A corner radius of half the height turns both ends into half circles, which sets this symbol
    // apart from the plain rectangle of a state.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  }));
  Action("ToolDecision")->setIcon(suite::DrawnIcon([pen](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen(box));
    p.setBrush(QColor(255, 228, 196));
    const QPointF c = box.center();
    const qreal r = box.width() * 0.4;
    p.drawPolygon(QPolygonF(
        {QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y()), QPointF(c.x(), c.y() + r), QPointF(c.x() - r, c.y())}));
  }));
  Action("ToolLine")->setIcon(suite::DrawnIcon([pen](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    // From here the drawings use a grid of 16 units per box width, so in a 32 pixel box one unit
    // is 2 pixels and the point (4, 9) lies 8 pixels right and 18 down. A path can be edited in
    // grid units without thinking of the icon size.
    const qreal u = box.width() / 16.0;
    p.setPen(pen(box));
    const QPointF a(box.left() + 4 * u, box.top() + 2 * u), b(box.left() + 4 * u, box.top() + 9 * u),
        c(box.left() + 12 * u, box.top() + 9 * u), d(box.left() + 12 * u, box.top() + 13 * u);
    p.drawPolyline(QPolygonF({a, b, c, d}));
    p.setBrush(QColor(20, 20, 20));
    // The arrow head is drawn from the path's end point: its tip lies one unit below d and its
    // base one and a half units above, so it covers the end of the line.
    p.drawPolygon(QPolygonF({d + QPointF(0, u), d + QPointF(-2 * u, -1.5 * u), d + QPointF(2 * u, -1.5 * u)}));
  }));
  Action("ToolSelection")->setIcon(suite::DrawnIcon([](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = box.width() / 16.0;
    const QPointF o = box.topLeft();
    p.setPen(QPen(Qt::black, std::max<qreal>(1.0, u * 0.8)));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({o + QPointF(4 * u, 1.5 * u), o + QPointF(4 * u, 13 * u), o + QPointF(7 * u, 10 * u),
                             o + QPointF(9.5 * u, 14.5 * u), o + QPointF(11 * u, 13.5 * u),
                             o + QPointF(8.7 * u, 9.2 * u), o + QPointF(12.5 * u, 9.2 * u)}));
  }));
  // A clock wave with a green run or a red stop sign.
  auto simulation = [](bool start) {
    // start is captured by value because the drawing function may be kept and called after this
    // lambda has returned. The wave is the same for both icons; only the sign below it differs.
    return suite::DrawnIcon([start](QPainter& p, const QRectF& box) {
      p.setRenderHint(QPainter::Antialiasing);
      const qreal u = box.width() / 16.0;
      const QPointF o = box.topLeft();
      p.setPen(QPen(QColor(0, 90, 0), std::max<qreal>(1.0, u)));
      p.drawPolyline(QPolygonF({o + QPointF(1 * u, 7 * u), o + QPointF(3 * u, 7 * u), o + QPointF(3 * u, 2 * u),
                                o + QPointF(6 * u, 2 * u), o + QPointF(6 * u, 7 * u), o + QPointF(9 * u, 7 * u),
                                o + QPointF(9 * u, 2 * u), o + QPointF(12 * u, 2 * u), o + QPointF(12 * u, 7 * u),
                                o + QPointF(15 * u, 7 * u)}));
      // The sign is filled without an outline; otherwise the green pen of the wave would frame the
      // red square as well.
      p.setPen(Qt::NoPen);
      if (start) {
        p.setBrush(QColor(0, 160, 0));
        p.drawPolygon(
            QPolygonF({o + QPointF(5 * u, 8.5 * u), o + QPointF(12.5 * u, 12 * u), o + QPointF(5 * u, 15.5 * u)}));
      } else {
        p.setBrush(QColor(200, 0, 0));
        p.drawRect(QRectF(o + QPointF(5 * u, 9 * u), QSizeF(6.5 * u, 6.5 * u)));
      }
    });
  };
  Action("SimStart")->setIcon(simulation(true));
  Action("SimStop")->setIcon(simulation(false));
  // Inputs going in and outputs coming out of a block.
  Action("EditInOutState")->setIcon(suite::DrawnIcon([](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = box.width() / 16.0;
    const QPointF o = box.topLeft();
    p.setPen(QPen(Qt::black, std::max<qreal>(1.0, u * 0.8)));
    p.setBrush(QColor(255, 250, 205));
    p.drawRect(QRectF(o + QPointF(5 * u, 3 * u), QSizeF(6 * u, 10 * u)));
    for (qreal y : {5.5, 10.5}) {
      p.setPen(QPen(QColor(0, 0, 170), std::max<qreal>(1.0, u)));
      p.drawLine(o + QPointF(0.5 * u, y * u), o + QPointF(5 * u, y * u));
      p.setPen(QPen(QColor(200, 0, 0), std::max<qreal>(1.0, u)));
      p.drawLine(o + QPointF(11 * u, y * u), o + QPointF(15.5 * u, y * u));
    }
  }));
}

// MenuTable supplies the rows and MakeAction fills actions_ while the menus are built, so pictures
// and tool bars can only follow after that. The tool bars reuse the same actions, which keeps
// enabled and checked states equal in both places.
void TMainWindow::BuildMenus() {
  suite::BuildMenus(this, menuBar(), MenuTable(), [this](const suite::TActionRow& row) { return MakeAction(row); });
  SetPictures();

  QToolBar* main = addToolBar(QStringLiteral("m-Gnt: Main Commands ToolBar"));
  for (const char* n : {"FileNew", "FileOpen", "FileSave", "FilePrint", "EditInOutState", "ViewProperties"})
    main->addAction(Action(n));
  QToolBar* chart = addToolBar(QStringLiteral("m-Gnt: ASM Diagram ToolBar"));
  for (const char* n : {"ViewZoomIn", "ViewZoomOut", "ToolState", "ToolDecision", "ToolCondOutput", "ToolLine",
                        "ToolSelection", "SimStart", "SimStop"})
    chart->addAction(Action(n));
  // No action is on both bars, so the shortcut is added to each tip once. The Line tool, for
  // example, reads "Line (Ctrl+4)" where the platform writes keys that way.
  for (QToolBar* bar : {main, chart}) {
    bar->setObjectName(bar->windowTitle());
    suite::ShowPicturesOnly(bar);
    // The tip names the key too, so the tools are found without the mouse.
    for (QAction* a : bar->actions())
      if (!a->shortcut().isEmpty())
        a->setToolTip(a->toolTip() + QStringLiteral(" (") + a->shortcut().toString(QKeySequence::NativeText) +
                      QStringLiteral(")"));
  }
}

// Switches the commands that need a chart. SimStop is off in both cases because no simulation runs
// when a chart window is created or removed; SetSimulationState takes over once one starts. Save
// also needs a change, matching the rule in SetModified.
void TMainWindow::UpdateChartActions(bool chart) {
  for (const char* n :
       {"FileClose", "FileSaveAs", "FilePrint", "FilePaperSetup", "EditInOutState", "ViewProperties", "FileExportVHDL",
        "EditSelectAll", "EditCopyBitMap", "ToolState", "ToolDecision", "ToolCondOutput", "ToolLine", "ToolSelection",
        "ViewZoomIn", "ViewZoomOut", "SimStart", "FSMDebug"})
    Action(n)->setEnabled(chart);
  Action("SimStop")->setEnabled(false);
  Action("FileSave")->setEnabled(chart && modified_);
}

// Has to follow each change of recent_, or the entries would show names that differ from what
// their handlers open.
void TMainWindow::RebuildRecentActions() {
  for (int n = 0; n < 8; ++n) {
    QAction* a = Action("FileMostRecent" + std::to_string(n + 1));
    bool noOwn = false;
    const std::string name = GetRecentFile(recent_, n, noOwn);
    // Unused entries are hidden, not removed, since the eight actions are created once. Their old
    // text and status tip are cleared too.
    a->setVisible(!name.empty());
    if (name.empty()) {
      a->setText(QString());
      a->setStatusTip(QString());
      continue;
    }
    // The number becomes the access key and the folder is left out: entry 0 with "/work/lamp.fsm"
    // reads "1  lamp.fsm" with the 1 underlined. The full path is put in the status tip, where
    // files of equal name can be told apart.
    a->setText(QStringLiteral("&%1  %2").arg(n + 1).arg(QString::fromStdString(NameWithoutFolder(name))));
    a->setStatusTip(QStringLiteral("Open:  \"%1\"").arg(QString::fromStdString(name)));
  }
}

// --- Title and state -------------------------------------------------------------------------

void TMainWindow::SetTitle(const std::string& fileName, suite::TTitleNotice notice) {
  const std::string shown = fileName.empty() ? std::string("Unnamed") : NameWithoutFolder(fileName);
  const std::string title = baseTitle_ + " - [" + shown + "]";
  setWindowTitle(QString::fromStdString(title));
  if (ipcTool_) ipcTool_->SetTitle(title, notice);
}

void TMainWindow::SetModified(bool modified) {
  // Edits report a change over and over; returning early avoids touching the label and the action
  // each time.
  if (modified == modified_) return;
  modified_ = modified;
  status_[1]->setText(modified ? QStringLiteral("Modified") : QString());
  // Save needs both a change and an open chart. For a new chart the window must therefore exist
  // before SetModified(true) is called, as FileNew does.
  Action("FileSave")->setEnabled(modified && chartWindow_);
}

// Brings the checked action and the view's tool into line. Tools without a row of their own,
// ToolNone among them, check the selection action.
void TMainWindow::SelectTool(TTool tool) {
  const char* name = tool == ToolState        ? "ToolState"
                     : tool == ToolDecision   ? "ToolDecision"
                     : tool == ToolCondOutput ? "ToolCondOutput"
                     : tool == ToolLine       ? "ToolLine"
                                              : "ToolSelection";
  // setChecked does not emit triggered, so the tool's handler, which itself ends in SelectTool, is
  // not entered again.
  Action(name)->setChecked(true);
  if (view_) view_->SetTool(tool == ToolNone ? ToolNone : tool);
}

// Creates the property window on first use and otherwise points the existing one at the current
// chart. It must be called again after a new view is created, since the window works on the view
// and signals it was last given.
void TMainWindow::ShowPropertyWindow(bool show) {
  if (!view_) return;
  if (!properties_) {
    properties_ = new TPropertiesWindow(options_, this);
    properties_->Modified = [this] { SetModified(true); };
    // Closing the window makes its menu command available again, provided a chart is still open.
    properties_->Closed = [this] { Action("ViewProperties")->setEnabled(chartWindow_ != nullptr); };
    properties_->SetChart(view_, &model_.Signals);
    // The default place is 20 pixels in from the main window's lower right corner. One stored
    // coordinate of 0 or more is enough to count as a saved place, and a negative partner is
    // raised to 0: (-1, 40) becomes (0, 40).
    const QRect g = geometry();
    QPoint at(g.right() - properties_->width() - 20, g.bottom() - properties_->height() - 20);
    if (options_.Prop_Left >= 0 || options_.Prop_Top >= 0)
      at = QPoint(std::max(0, options_.Prop_Left), std::max(0, options_.Prop_Top));
    suite::PlaceOnScreen(properties_, QRect(at, properties_->size()));
  } else {
    properties_->SetChart(view_, &model_.Signals);
  }
  // A window the user has closed is not brought back by loading a chart, because Prop_Visible is
  // then false; the menu command sets it first.
  if (show && options_.Prop_Visible) properties_->show();
}

// --- Child windows ---------------------------------------------------------------------------

void TMainWindow::ArrangeChildren(TArrange how) {
  if (!mdi_->currentSubWindow()) return;
  QList<QMdiSubWindow*> open, icons;
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isVisible()) continue;
    (w->isMinimized() ? icons : open).append(w);
  }
  const QRect area = mdi_->viewport()->rect();
  if (how == TArrange::Cascade) {
    CascadeChildren(area);
    return;
  }
  if (how == TArrange::Icons) {
    // The minimised windows in rows along the bottom edge, left to right.
    int x = 0, bottom = area.bottom() + 1;
    for (QMdiSubWindow* w : icons) {
      // Starts a new row above when the next icon would pass the right side. The x > 0 test lets
      // an icon wider than the area still have its place at the start of a row instead of moving
      // up first.
      if (x > 0 && x + w->width() > area.width()) {
        x = 0;
        bottom -= w->height();
      }
      w->move(x, bottom - w->height());
      x += w->width();
    }
    return;
  }
  // Vertical: side by side, each as high as the area; Horizontal: one
  // above the other, each as wide as the area. Icons keep a row below.
  const int n = static_cast<int>(open.size());
  if (n == 0) return;
  const int iconRow = icons.isEmpty() ? 0 : icons.front()->height();
  // One icon's height is kept free at the bottom when there are minimised windows. The height is
  // at least 1, so a very low area does not give a negative rectangle.
  const QRect room(area.left(), area.top(), area.width(), std::max(1, area.height() - iconRow));
  for (int k = 0; k < n; ++k) {
    QMdiSubWindow* w = open[k];
    if (w->isMaximized()) w->showNormal();
    QRect r;
    if (how == TArrange::Vertical) {
      // Both edges are computed from the full width, so rounding leaves neither gaps nor overlaps.
      // With a width of 1000 and three windows the edges are 0, 333, 666 and 1000, and the last
      // window takes the extra pixel.
      const int x0 = room.left() + room.width() * k / n, x1 = room.left() + room.width() * (k + 1) / n;
      r = QRect(x0, room.top(), x1 - x0, room.height());
    } else {
      const int y0 = room.top() + room.height() * k / n, y1 = room.top() + room.height() * (k + 1) / n;
      r = QRect(room.left(), y0, room.width(), y1 - y0);
    }
    w->setGeometry(r);
  }
}

// Each open window one title bar lower and to the right of the one below it
// (the front window last), and as large as the area leaves it after these
// steps: never below the window's minimum size, so that a window keeps its
// controls usable (and its size, saved on close, is fit to use next time).
void TMainWindow::CascadeChildren(const QRect& area) {
  QList<QMdiSubWindow*> open;
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::StackingOrder))
    if (w->isVisible() && !w->isMinimized()) open.append(w);
  const int n = static_cast<int>(open.size());
  if (n == 0) return;
  int step = 0;
  // The content widget's offset inside its frame is the height of frame and title bar, which is
  // the distance needed to leave each title readable. If no window gives one, the style's title
  // bar height plus 4 is used, so step is never 0 in the divisions below.
  for (QMdiSubWindow* w : open) step = std::max(step, w->widget() ? w->widget()->y() : 0);
  if (step <= 0) step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
  // More windows than fit their steps start again at the top left.
  const int stepsThatFit = std::max(1, std::min((area.width() - 200) / step, (area.height() - 150) / step));
  // With n windows there are n - 1 steps, limited to what fits. For an area of 1000 by 700, a step
  // of 30 and four windows, 18 steps fit and 3 are used, so each window is 910 by 610 if its
  // minimum allows.
  const int steps = std::min(n - 1, stepsThatFit);
  for (int k = 0; k < n; ++k) {
    QMdiSubWindow* w = open[k];
    if (w->isMaximized()) w->showNormal();
    const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
    const QSize size(std::max(least.width(), area.width() - steps * step),
                     std::max(least.height(), area.height() - steps * step));
    // The offsets run through 0 to steps and then start over. In the example they are 0, 30, 60
    // and 90, and the last window ends at 90 + 910 = 1000, the right edge. With 20 windows and 18
    // steps, the twentieth starts at 0 again.
    const int offset = (k % (steps + 1)) * step;
    w->setGeometry(QRect(area.topLeft() + QPoint(offset, offset), size));
    // Raising each window in turn, from the back to the front, keeps the stacking order and leaves
    // each title bar visible above the window before it.
    w->raise();
  }
  if (QMdiSubWindow* front = open.back()) mdi_->setActiveSubWindow(front);
}

// Where the block property window is or will be, in the child area's
// coordinates.
QRect TMainWindow::PropertiesPlace() const {
  QRect global;
  if (properties_ && properties_->isVisible()) {
    global = properties_->frameGeometry();
  } else if (!options_.Prop_Visible) {
    return {};  // the user closed it: it will not come
  } else if (options_.Prop_Left >= 0 || options_.Prop_Top >= 0) {
    global = QRect(std::max(0, options_.Prop_Left), std::max(0, options_.Prop_Top), 304, 132);
  } else {
    const QRect g = geometry();
    global = QRect(g.right() - 304 - 20, g.bottom() - 132 - 20, 304, 132);
  }
  // The property window is a window of its own with screen coordinates, while child windows are
  // placed relative to the area's viewport, so the corner is converted before the two are
  // compared.
  return QRect(mdi_->viewport()->mapFromGlobal(global.topLeft()), global.size());
}

// A child window's saved rectangle, fitted into the child area.
QRect TMainWindow::FitChildPlace(QRect r) const {
  // The layout is brought up to date first, because before the main window is shown the child area
  // may still have a provisional size.
  if (QLayout* l = layout()) l->activate();
  const QRect area = mdi_->viewport()->rect();
  // An area this small has not been laid out yet or is of no use for fitting, so the saved place
  // is kept unchanged.
  if (area.width() < 50 || area.height() < 50) return r;
  r.setWidth(std::min(r.width(), area.width()));
  r.setHeight(std::min(r.height(), area.height()));
  // Size is reduced first, then position. In an area of 800 by 600, a place at x 700 with width
  // 300 has its right edge at 999; moving that to 799 puts the left edge at 500. The left and top
  // tests come last, so the title bar wins.
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  return r;
}

// --- Chart window ----------------------------------------------------------------------------

void TMainWindow::CreateChartWindow() {
  auto* scroll = new QScrollArea;
  scroll->setBackgroundRole(QPalette::Dark);
  view_ = new TChartView(model_.Chart, options_);
  view_->setObjectName(QStringLiteral("PaintBox"));
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("ChartSheet"));
  auto* lay = new QVBoxLayout(holder);
  lay->setContentsMargins(5, 5, 5, 5);
  // The alignment keeps the sheet at its own size in the top left corner; without it the layout
  // would stretch the view over the whole scroll area.
  lay->addWidget(view_, 0, Qt::AlignLeft | Qt::AlignTop);
  scroll->setWidget(holder);
  scroll->setWidgetResizable(true);
  chartWindow_ = mdi_->addSubWindow(scroll);
  chartWindow_->setWindowTitle(QStringLiteral("ASM State Chart"));
  // The filter catches the close box, so that the save question can be asked. With deletion on
  // close switched off, the window is deleted in DestroyChartWindow and not behind the back of
  // chartWindow_.
  chartWindow_->installEventFilter(this);
  chartWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
  if (options_.AsmEdit_Width > 0 && options_.AsmEdit_Height > 0)
    chartWindow_->setGeometry(FitChildPlace(
        QRect(options_.AsmEdit_Left, options_.AsmEdit_Top, options_.AsmEdit_Width, options_.AsmEdit_Height)));
  else
    chartWindow_->setGeometry(FitChildPlace(QRect(0, 0, 620, 480)));
  // Never under the property window (it stays on top): then at the top left.
  if (chartWindow_->geometry().intersects(PropertiesPlace())) chartWindow_->move(0, 0);
  if (options_.AsmEdit_Maximized)
    chartWindow_->showMaximized();
  else
    chartWindow_->show();
  // The view reports through these callbacks and knows nothing of this window. A block changed in
  // the view marks the chart as modified, and a changed selection refreshes the property window if
  // there is one.
  view_->Events.Modified = [this] { SetModified(true); };
  view_->Events.SelectionChanged = [this] {
    if (properties_) properties_->Refresh();
  };
  view_->Events.ToolBackToSelection = [this] { SelectTool(ToolSelect); };
  view_->Events.Status = [this](int panel, const QString& text) { status_[panel]->setText(text); };
  UpdateChartActions(true);
  SelectTool(ToolSelect);
}

void TMainWindow::DestroyChartWindow() {
  // Asks nothing: the caller must already have dealt with unsaved changes and a running
  // simulation, as CloseChart does.
  if (!chartWindow_) return;
  KeepPlacement(chartWindow_, options_.AsmEdit_Left, options_.AsmEdit_Top, options_.AsmEdit_Width,
                options_.AsmEdit_Height, options_.AsmEdit_Maximized);
  // The property window is detached before the view is deleted, because it holds pointers to the
  // view and the signals.
  if (properties_) {
    properties_->HideBySystem();
    properties_->SetChart(nullptr, nullptr);
  }
  // Deleted directly: nothing waits for it in the message loop.
  QMdiSubWindow* window = chartWindow_;
  // The filter is removed and both pointers are cleared before the delete, so code that runs
  // during the deletion sees a main window without a chart. The model is emptied after that, when
  // no view can draw from it any more.
  window->removeEventFilter(this);
  chartWindow_ = nullptr;
  view_ = nullptr;
  delete window;
  model_.Chart.ClearChart();
  model_.Signals.Clear();
  UpdateChartActions(false);
  SetModified(false);
  Action("FileSave")->setEnabled(false);
  // Name and disk stamp are forgotten together; a stale stamp would otherwise be compared with an
  // unrelated file at the next save.
  fileName_.clear();
  knownFile_.Forget();
  SetTitle(std::string(), suite::TTitleNotice::TellBrowser);
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == simWindow_ && event->type() == QEvent::Close) {
    // The timing window's close box: its question, then it goes at once.
    event->ignore();
    // Deferred to the event loop because CloseSimulation deletes the very window that is handling
    // this event.
    QTimer::singleShot(0, this, [this] { CloseSimulation(); });
    return true;
  }
  if (watched == chartWindow_ && event->type() == QEvent::Close && !chartClosing_) {
    // The chart window's own close box: the save question first.
    event->ignore();
    // Deferred for the same reason as the timing window. It takes the busy mark by hand, as it
    // does not come through a guarded action; a click on the close box during another operation is
    // dropped.
    QTimer::singleShot(0, this, [this] {
      if (BeginBusy()) return;
      CloseChart();
      EndBusy();
    });
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Returns true when no chart is open afterwards, and callers must stop on false. The simulation
// goes first since it works on the view and the model's table. If the user then cancels the save
// question, the chart stays open but the simulation has already ended.
bool TMainWindow::CloseChart() {
  if (!chartWindow_) return true;
  if (!CloseSimulation()) return false;
  if (!AskToSave()) return false;
  DestroyChartWindow();
  return true;
}

// Returns true when the chart may be dropped: it is unchanged, it was saved, or the user answered
// No. Cancel gives false, and so does Yes followed by a cancelled file dialog or a failed write,
// so a failed save does not lose the chart.
bool TMainWindow::AskToSave() {
  if (!modified_) return true;
  // Sent before the box opens, because the box blocks until the user answers and the suite would
  // otherwise hear nothing meanwhile. If the close does not go ahead, a second answer says so.
  if (ipcTool_) ipcTool_->SendAnswer(suite::caPromptShown);
  const int answer =
      Box("Current file has been modified: would you save it?", platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
  bool result = false;
  if (answer == platform::IDYES)
    result = Save(TSaveKind::Save);
  else if (answer == platform::IDNO)
    result = true;
  if (!result && ipcTool_) ipcTool_->SendAnswer(suite::caCloseRefused);
  return result;
}

// --- Files -----------------------------------------------------------------------------------

void TMainWindow::OpenDownLoadFile(const std::string& name, suite::TOpenRequest request) {
  std::string localName;
  bool temporary = false;
  try {
    std::string chosen = name;
    if (request.AskName) {
      chosen = FileDialog(false, name);
      // A cancelled dialog leaves the current chart untouched, since it is only closed inside
      // LoadWithMessages.
      if (chosen.empty()) return;
    }
    bool downloaded = false;
    const bool ok = suite::OpenOrDownloadFile(chosen, localName, this, downloaded, temporary, host_.get());
    // A downloaded copy has no name of its own.
    const bool noOwnName = request.Downloaded || (ok && temporary);
    // The recent list changes only after a successful load, and its entry is made from the chosen
    // name as well as the local one, because the local copy of a download is removed below.
    if (ok && LoadWithMessages(localName, suite::LoadRequestOf(request, noOwnName))) {
      AddRecentFile(recent_, suite::RecentFileEntry(chosen, localName), noOwnName);
      RebuildRecentActions();
    }
  } catch (const std::exception& e) {
    ReportException("TSimMSF.OpenDownLoadFile", e);
  }
  // Only a copy this program downloaded is removed; a user's file never is.
  if (temporary && !localName.empty()) suite::RemoveTemporaryDownload(localName);
}

bool TMainWindow::LoadWithMessages(const std::string& fileName, suite::TLoadRequest request) {
  // The current chart is closed before the new file is read, because both use the same model. A
  // failed load therefore leaves the window without a chart.
  if (!CloseChart()) return false;
  // What is no chart file at all (a folder, a FIFO, a device, a file far
  // larger than any chart) is refused at once, saying why; the stamp is
  // taken before the read, so a change during it is noticed at the save.
  std::string readFailure;
  platform::TFileStamp stamp;
  // Starts as a failure, so a file turned down by the check below is reported without the model
  // having seen it.
  TLoadResult r = TLoadResult::Failed;
  // A path without a file name, such as an empty one or "work/", skips the check and goes to the
  // model, whose answer selects the message. Other paths have to pass the check for kind and size
  // first.
  if (fs::path(fileName).filename().empty() ||
      platform::CheckRegularFile(fileName, kMaxStateMachineFileBytes, kStateMachineFileKind, readFailure, &stamp))
    r = model_.LoadFromFile(fileName);
  // Relies on the order of TLoadResult: NotFsm and the values after it are failures, while
  // CodesCut lies before it and counts as a loaded chart. A new value must be put on the right
  // side.
  if (r >= TLoadResult::NotFsm) {
    noOwnName_ = false;
    // A load that failed partway may have filled some of the model, so both parts are emptied
    // before the message is shown.
    model_.Chart.ClearChart();
    model_.Signals.Clear();
    SetTitle(std::string(), request.Notice);
    std::string text;
    if (r == TLoadResult::NotFsm)
      text = "Error: \"" + fileName + "\" is not a valid FSM file!";
    else if (r == TLoadResult::NoName)
      text = "Error: file has no name!";
    else
      text = "Error loading file \"" + fileName + "\"";
    if (!readFailure.empty()) text += "\r\n\r\nThe file could not be read: " + readFailure + ".";
    Box(text, platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  CreateChartWindow();
  // The view works with an index into the paper list and the file stores a paper code, so the code
  // is translated each time a chart is shown.
  view_->SetPaperIndex(PaperIndexOfCode(model_.Chart.PaperCode));
  fileName_ = fileName;
  // A download's copy is never saved to: its save asks for a name.
  if (request.Downloaded) {
    knownFile_.Forget();
  } else {
    knownFile_.Record(fileName, stamp);
  }
  // The ID counter is brought up to date with the loaded objects before editing starts, and the
  // chart is analysed before the repaint so that the view draws the analysed state.
  model_.Chart.UpdateIDCounter();
  model_.Chart.AnalyzeChart();
  view_->Repaint();
  ShowPropertyWindow(true);
  SetTitle(fileName, request.Notice);
  // Save reads this flag and asks for a name although fileName_ is set; the name then only serves
  // as a suggestion in the dialog.
  noOwnName_ = request.Downloaded;
  // The folder of a downloaded copy is a temporary one and should not become the start folder of
  // later dialogs.
  if (!request.Downloaded) options_.LastPathUsed = fs::path(fileName).parent_path().string();
  if (r == TLoadResult::CodesCut) {
    // The automatic correction makes the chart differ from its file, so closing it must ask about
    // saving. The message comes before CheckChart, and the property window is refreshed after it
    // because state codes may have changed.
    SetModified(true);
    Box("Errors in state codes detected!\r\nThe m-Gnt will try now to fix them automatically.\r\n\r\nIn any case, we "
        "suggest to check the re-assigned state codes!",
        platform::MB_OK | platform::MB_ICONWARNING);
    const TChartCheck c = model_.Chart.CheckChart();
    if (properties_) properties_->Refresh();
    ShowChartError(*host_, c, "State properties need to be corrected by the user:\r\n", platform::MB_ICONWARNING,
                   kCaption);
  }
  return true;
}

// Returns true only after the file is written. Every way out before that leaves the name, stamp,
// title and recent list as they were, so a cancelled save has no effect on them.
bool TMainWindow::Save(TSaveKind kind) {
  std::string name = fileName_;
  // A name is asked for on Save As, for a chart that was never saved, and for one whose file is
  // not its own. The dialog is offered the current file name without its folder, or "Unnamed".
  if (noOwnName_ || kind == TSaveKind::SaveAs || name.empty()) {
    name = FileDialog(true, fileName_.empty() ? std::string("Unnamed") : NameWithoutFolder(fileName_));
    if (name.empty()) return false;
  }
  // A read-only file is never replaced (the owner's write bit counts even
  // for the superuser).
  if (platform::IsReadOnlyFile(name)) {
    Box("The file \"" + name +
            "\" is read-only: it has not been replaced.\rUse \"Save As...\" to save the chart under "
            "another name.",
        platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  // Another window or program saved this file since it was read or written
  // here: replacing it silently would lose their work.
  if (knownFile_.ChangedOnDisk(name)) {
    switch (suite::AskAboutChangedFile(this, name, kCaption, start_.Hooks.MessageBox)) {
      case suite::TChangedFileAnswer::Overwrite:
        break;
      case suite::TChangedFileAnswer::SaveAs:
        // Starts over with the dialog, so the newly chosen name passes the same read-only and
        // changed-file checks.
        return Save(TSaveKind::SaveAs);
      case suite::TChangedFileAnswer::Cancel:
        return false;
    }
  }
  if (!WriteFile(name)) return false;
  // The new stamp is taken right after writing; without it the next save would mistake this
  // program's own write for someone else's change. Clearing noOwnName_ lets later saves go
  // straight to this file.
  knownFile_.Record(name);
  noOwnName_ = false;
  fileName_ = name;
  SetTitle(name, suite::TTitleNotice::TellBrowser);
  AddRecentFile(recent_, name, false);
  RebuildRecentActions();
  options_.LastPathUsed = fs::path(name).parent_path().string();
  return true;
}

// Writes the chart and reports any failure itself, so callers need only the result. The switch to
// the selection tool ends a drawing tool before the chart is checked and written.
bool TMainWindow::WriteFile(const std::string& fileName) {
  SelectTool(ToolSelect);
  try {
    bool resetAssigned = false;
    // The model checks, builds the table, keeps the backup and writes.
    const bool written = model_.WriteFile(fileName, *host_, &resetAssigned);
    // The default reset state is reported even if the write fails afterwards, since the chart has
    // been changed by then.
    if (resetAssigned) {
      if (properties_) properties_->Refresh();
      Box("Reset State definition missing!\r\nThe state with the lowest code has been assigned by default.",
          platform::MB_OK | platform::MB_ICONINFORMATION);
    }
    // Thrown to reach the handler below, so that a refusal by the model and a real exception end
    // in the same message. The modified mark is cleared only beyond this point and survives a
    // failure.
    if (!written) throw std::runtime_error("The file was not written.");
    if (view_) view_->Repaint();
    SetModified(false);
    return true;
  } catch (const std::exception&) {
    Box("Error writing file \"" + fileName + "\"", platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
}

// Asks for the signals before there is a chart. If the user cancels the dialog, the previous chart
// is already closed and the window stays empty.
void TMainWindow::FileNew() {
  if (!CloseChart()) return;
  noOwnName_ = false;
  TInOutDialog dialog(
      options_, [this](const std::string& text, unsigned flags) { return Box(text, flags); }, this);
  // No chart is passed as second target, because there are no blocks yet that could refer to the
  // signals; EditInOut passes the chart.
  dialog.SetTargets(&model_.Signals, nullptr);
  SetTitle(std::string(), suite::TTitleNotice::TellBrowser);
  if (dialog.exec() != QDialog::Accepted) return;
  model_.Chart.ClearChart();
  // The stored format goes through the list index and back, so the chart gets a code taken from
  // the paper list itself.
  model_.Chart.PaperCode = PaperOfIndex(PaperIndexOfCode(options_.PaperFormat)).Code;
  CreateChartWindow();
  view_->SetPaperIndex(PaperIndexOfCode(model_.Chart.PaperCode));
  view_->Repaint();
  fileName_.clear();
  knownFile_.Forget();
  // A new chart counts as modified from the start, so Save is available at once and closing asks.
  // The call follows CreateChartWindow because the Save action needs an open chart.
  SetModified(true);
  ShowPropertyWindow(true);
}

void TMainWindow::EditInOut() {
  if (!view_) return;
  TInOutDialog dialog(
      options_, [this](const std::string& text, unsigned flags) { return Box(text, flags); }, this);
  // The dialog is filled from the current signals and writes to its targets, so nothing has to be
  // copied back here after it is accepted.
  dialog.LoadFrom(model_.Signals, NameWithoutFolder(fileName_));
  dialog.SetTargets(&model_.Signals, &model_.Chart);
  // The view's feedback is taken away while the dialog is open. On Cancel the selection frame is
  // put back; on OK the repaint follows a new analysis, because the blocks may refer to changed
  // signals.
  view_->HideFeedback();
  if (dialog.exec() != QDialog::Accepted) {
    view_->UpdateSelectionFrame();
    return;
  }
  model_.Chart.AnalyzeChart();
  view_->Repaint();
  ShowPropertyWindow(true);
  SetModified(true);
}

void TMainWindow::PaperSetup() {
  if (!view_) return;
  TPaperSetupDialog dialog(this);
  dialog.Initialise(view_->PaperIndex());
  if (dialog.exec() != QDialog::Accepted) return;
  const int before = view_->PaperIndex();
  // ChangePaper may report a problem through the callback and keep the old paper. The index is
  // compared afterwards, so the chart is marked as modified only if the paper really changed.
  view_->ChangePaper(dialog.Result(),
                     [this](const std::string& text) { Box(text, platform::MB_OK | platform::MB_ICONWARNING); });
  if (view_->PaperIndex() != before) SetModified(true);
}

// --- Checks, VHDL, print, clipboard ----------------------------------------------------------

bool TMainWindow::CheckBeforeUse(const std::string& prefix) {
  if (!view_ || model_.Chart.Objects().empty()) return false;
  SelectTool(ToolSelect);
  TChartCheck c = model_.Chart.CheckChart();
  // The check itself can change the chart, for instance by assigning a reset state, so the
  // property window is refreshed for any result other than Ok.
  if (c != TChartCheck::Ok && properties_) properties_->Refresh();
  if (c == TChartCheck::ResetAssigned) {
    Box("Reset State definition missing!\r\nThe state with the lowest code has been assigned by default.",
        platform::MB_OK | platform::MB_ICONINFORMATION);
    // A reset state that was filled in is only a notice; the operation goes on as if the check had
    // passed.
    c = TChartCheck::Ok;
  }
  if (c != TChartCheck::Ok) {
    ShowChartError(*host_, c, prefix, platform::MB_ICONERROR, kCaption);
    view_->Repaint();
    view_->UpdateSelectionFrame();
    return false;
  }
  return model_.PrepareTable(*host_);
}

void TMainWindow::ExportVHDL() {
  if (!CheckBeforeUse("VHDL code can not be generated:\r\n")) return;
  // The entity gets the file name without folder and extension, so "/work/lamp.fsm" gives "lamp".
  // A chart without a file gives "Unnamed" and starts in the last folder used.
  const std::string entity = fileName_.empty() ? std::string("Unnamed") : fs::path(fileName_).stem().string();
  const std::string folder = fileName_.empty() ? options_.LastPathUsed : fs::path(fileName_).parent_path().string();
  TVHDLWindowHooks hooks;
  hooks.Box = [this](const std::string& text, unsigned flags) { return Box(text, flags); };
  hooks.DateTimeText = start_.Hooks.DateTimeText;
  // The hook is wrapped only when it is set, because calling an empty std::function would throw;
  // an unset SaveDialog tells the code window that there is no replacement.
  if (start_.Hooks.FileDialog)
    hooks.SaveDialog = [this](const std::string& filter, const std::string& dir, const std::string& name) {
      return start_.Hooks.FileDialog(true, filter, dir, name);
    };
  auto* window = new TVHDLCodeWindow(model_.Chart, std::move(hooks), this);
  vhdlWindow_ = window;
  // A stored size is raised to at least 450 by 350: a saved 300 by 400 opens as 450 by 400.
  if (options_.VHDL_Width > 0 && options_.VHDL_Height > 0)
    suite::PlaceOnScreen(window, QRect(options_.VHDL_Left, options_.VHDL_Top, std::max(450, options_.VHDL_Width),
                                       std::max(350, options_.VHDL_Height)));
  window->ShowVHDL(fs::path(fileName_).filename().string(), folder, entity, model_.Signals);
  // The bounds are read after ShowVHDL has returned and before the window is deleted, so the
  // user's last size and place are kept for next time.
  suite::GetFormBounds(window, options_.VHDL_Left, options_.VHDL_Top, options_.VHDL_Width, options_.VHDL_Height);
  delete window;
}

void TMainWindow::ShowDebugWindow() {
  if (!view_) return;
  // Replaces an earlier listing, so there is at most one and it shows the current chart. The
  // window deletes itself when closed, so debugWindow_ must be a pointer that notices this.
  delete debugWindow_.data();
  debugWindow_ = new TDebugWindow(model_.Chart, this);
  // The window has this one as its parent; the flag makes it a separate top-level window and not a
  // widget inside the main window.
  debugWindow_->setWindowFlag(Qt::Window, true);
  debugWindow_->setAttribute(Qt::WA_DeleteOnClose, true);
  suite::PlaceOnScreen(debugWindow_, debugWindow_->geometry());
  debugWindow_->show();
  SelectTool(ToolSelect);
}

QWidget* TMainWindow::Splash() const { return splash_; }

TTimingSimulationWindow* TMainWindow::Simulation() const {
  // The cast holds because simWindow_ is set in StartSimulation alone, always around a
  // TTimingSimulationWindow. Without a simulation the answer is null, so callers test simWindow_
  // first.
  return simWindow_ ? static_cast<TTimingSimulationWindow*>(simWindow_->widget()) : nullptr;
}

// True means that a simulation is running afterwards, including one that was already there and is
// merely brought to the front.
bool TMainWindow::StartSimulation() {
  if (simWindow_) {
    mdi_->setActiveSubWindow(simWindow_);
    return true;
  }
  // Besides checking the chart this prepares model_.Table, from which the simulation and the table
  // model below are built.
  if (!CheckBeforeUse("Simulation can not be performed:\r\n")) return false;
  // The timing window reaches the main window through these callbacks alone. They capture this
  // window, so the timing window must be gone before it is; they also keep the state table's place
  // in the same options as the other child windows.
  TSimTempEnv env;
  env.Box = [this](const std::string& text, unsigned flags) { return Box(text, flags); };
  if (start_.Hooks.TickSource) env.Ticks = start_.Hooks.TickSource();
  env.Area = mdi_;
  env.PromptShown = [this] {
    if (ipcTool_) ipcTool_->SendAnswer(suite::caPromptShown);
  };
  env.CloseRefused = [this] {
    if (ipcTool_) ipcTool_->SendAnswer(suite::caCloseRefused);
  };
  env.RestoreTablePlace = [this](QWidget& frame) {
    if (options_.AsmGrid_Width > 0 && options_.AsmGrid_Height > 0)
      frame.setGeometry(FitChildPlace(
          QRect(options_.AsmGrid_Left, options_.AsmGrid_Top, options_.AsmGrid_Width, options_.AsmGrid_Height)));
  };
  env.KeepTablePlace = [this](const QWidget& frame) {
    KeepPlacement(&frame, options_.AsmGrid_Left, options_.AsmGrid_Top, options_.AsmGrid_Width, options_.AsmGrid_Height,
                  options_.AsmGrid_Maximized);
  };
  auto table = std::make_shared<TAsmGridModel>(model_.Table, model_.Signals);
  auto* form = new TTimingSimulationWindow(std::make_unique<TTimingSimulation>(model_.Table, model_.Chart),
                                           std::move(table), view_, std::move(env));
  // Hidden first: the timing window may take its place.
  if (properties_) properties_->HideBySystem();
  // From here on simWindow_ marks the simulation as running. Deletion on close is off and the
  // filter installed, so the close box leads to CloseSimulation, where the window can still
  // refuse.
  simWindow_ = mdi_->addSubWindow(form);
  simWindow_->setWindowTitle(QStringLiteral("Timing Diagram"));
  simWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
  simWindow_->installEventFilter(this);
  // Without a stored size the window is at least 520 wide and sits in the lower right corner. In
  // an area of 1200 by 800, a form of 400 by 300 becomes 520 by 300 and starts at (680, 500).
  if (options_.Timing_Width > 0 && options_.Timing_Height > 0)
    simWindow_->setGeometry(
        FitChildPlace(QRect(options_.Timing_Left, options_.Timing_Top, options_.Timing_Width, options_.Timing_Height)));
  else
    // In the area's bottom right corner, away from the chart's top left
    // where drawing starts, and not past the area's edge.
    simWindow_->setGeometry(FitChildPlace(QRect(
        QPoint(mdi_->viewport()->width() - std::max(520, form->width()), mdi_->viewport()->height() - form->height()),
        QSize(std::max(520, form->width()), form->height()))));
  if (options_.Timing_Maximized)
    simWindow_->showMaximized();
  else
    simWindow_->show();
  mdi_->setActiveSubWindow(simWindow_);
  SetSimulationState();
  return true;
}

// Returns true when no simulation is left. CloseQuery may refuse, and then nothing has changed.
// Otherwise the form is shut down and its place stored while the window still exists.
bool TMainWindow::CloseSimulation() {
  if (!simWindow_) return true;
  TTimingSimulationWindow* form = Simulation();
  if (!form->CloseQuery()) return false;
  form->Shutdown();
  KeepPlacement(simWindow_, options_.Timing_Left, options_.Timing_Top, options_.Timing_Width, options_.Timing_Height,
                options_.Timing_Maximized);
  // Deleted directly: nothing waits for it in the message loop.
  QMdiSubWindow* window = simWindow_;
  // simWindow_ is cleared before the delete and before SetSimulationState, which reads it to
  // decide what to enable; with the old pointer it would go on treating the simulation as running.
  window->removeEventFilter(this);
  simWindow_ = nullptr;
  delete window;
  SetSimulationState();
  if (view_) view_->HideFeedback();
  // StartSimulation hid the property window; it comes back here if the user had it open.
  if (view_ && options_.Prop_Visible) ShowPropertyWindow(true);
  return true;
}

// Derives the commands from the two window pointers, so it must be called after they have changed.
// While simulating, the drawing tools and the signal dialog are off and the view has no tool, so
// the chart cannot be edited under the running table.
void TMainWindow::SetSimulationState() {
  const bool simulating = simWindow_ != nullptr;
  const bool chart = chartWindow_ != nullptr;
  for (const char* n : {"ToolState", "ToolDecision", "ToolCondOutput", "ToolLine", "ToolSelection", "SimStart",
                        "ViewProperties", "EditInOutState", "EditSelectAll"})
    Action(n)->setEnabled(chart && !simulating);
  Action("SimStop")->setEnabled(simulating);
  if (simulating) {
    if (view_) view_->SetTool(ToolNone);
  } else {
    SelectTool(ToolSelect);
  }
}

// Prints the chart on one page at true scale. Returns false without a message if there is no chart
// or the user cancels; failures are reported here and also give false.
bool TMainWindow::PrintChart() {
  if (!view_) return false;
  try {
    QPrinter printer(QPrinter::HighResolution);
    const int index = view_->PaperIndex();
    const TPaper& paper = PaperOfIndex(index);
    // Paper sizes are held in tenths of a millimetre: 2100 by 2970 becomes 210 by 297 mm. The page
    // is set before the dialog opens, so the dialog starts from the chart's paper.
    printer.setPageSize(QPageSize(QSizeF(paper.Width / 10.0, paper.Height / 10.0), QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QString::fromStdString(NameWithoutFolder(fileName_)));
    if (start_.Hooks.PrintDialog) {
      if (!start_.Hooks.PrintDialog(printer)) return false;
    } else {
      QPrintDialog dialog(&printer, this);
      if (dialog.exec() != QDialog::Accepted) return false;
    }
    // Read after the dialog, since the user may have picked another printer, resolution or page
    // there.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter).size();
    // Printer pixels per millimetre: the chart prints at its true size; at least 1.
    int zp = std::min(static_cast<int>(area.width() / std::max(1.0, mm.width())),
                      static_cast<int>(area.height() / std::max(1.0, mm.height())));
    zp = std::max(1, zp);
    // A file printed to replaces the old one only once the pages are in
    // it whole.
    platform::TPrintout printout(printer);
    QPainter p;
    if (!p.begin(&printout.Device())) throw std::runtime_error("The printer cannot be opened.");
    // A printer of few colours prints everything black on white.
    const auto kept = view_->Colours();
    const int colours = printer.colorCount();
    if (printer.colorMode() == QPrinter::GrayScale || (colours >= 1 && colours <= 7)) {
      auto& c = view_->Colours();
      c.fill(QColor(Qt::black));
      c[0] = c[2] = c[3] = c[5] = QColor(Qt::white);
    }
    // The margin is limited to 0 to 50 and scaled like the chart: a margin of 10 at 23 pixels per
    // millimetre moves the drawing 230 pixels right and down.
    const int origin = std::clamp(options_.Margin, 0, 50) * zp;
    view_->PaintObjects(p, TDrawMode::All, QPoint(origin, origin), zp);
    // The painter has to end before Finish is called, because only then are the pages complete;
    // its result is passed on so that a failed end is not taken for a good file.
    const bool ended = p.end();
    view_->Colours() = kept;
    if (!printout.Finish(ended)) throw std::runtime_error(printout.Failure());
    return true;
  } catch (const std::exception& e) {
    ReportException("TMSFDesigner.PrintChart", e);
    return false;
  }
}

bool TMainWindow::CopyImage() {
  // With the timing diagram in front, the command copies that picture; otherwise it copies the
  // selection of the chart.
  if (simWindow_ && mdi_->activeSubWindow() == simWindow_) return Simulation()->CopyTimingBitmapOnClipBoard();
  if (!view_) return false;
  std::string error;
  const QImage image = view_->SelectionPicture(error);
  // A null image means there is nothing to copy, and the view has put the reason into error. The
  // clipboard keeps its old contents in that case.
  if (image.isNull()) {
    Box(platform::WithTrace("TMSFDesigner.CopySelectionBitmapOnClipBoard", error),
        platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  QGuiApplication::clipboard()->setImage(image);
  return true;
}

// --- Suite commands --------------------------------------------------------------------------

void TMainWindow::OnMolvoExecCommand(const std::string& text, suite::TCommandResult& result) {
  try {
    if (suite::Failed(result)) {
      std::string message;
      if (result == suite::TCommandResult::SyntaxError)
        message = "Error: Molvo Command Sintax Error (" + text + ")";
      else if (result == suite::TCommandResult::UnknownCommand)
        message = "Error: Unknown m-Gnt Command received from Molvo(" + text + ")";
      else
        message = "Error: Undefined Error during the parsing of the command received from Molvo(" + text + ")";
      Box(message, platform::MB_OK | platform::MB_ICONERROR);
      return;
    }
    // Maps a command word to an action name, so a remote command runs the same handler under the
    // same busy rule as the menu. "Open" has no action because it carries a file name and is
    // handled separately in the loop.
    static const std::pair<const char*, const char*> kTable[] = {
        {"OpenDLG", "FileOpen"},
        {"Open", ""},
        {"Exit", "FileExit"},
        {"New", "FileNew"},
        {"SaveAs", "FileSaveAs"},
        {"Save", "FileSave"},
        {"Close", "FileClose"},
        {"Print", "FilePrint"},
        {"Paper", "FilePaperSetup"},
        {"SelectAll", "EditSelectAll"},
        {"CopyImage", "EditCopyBitMap"},
        {"InOut", "EditInOutState"},
        {"Property", "ViewProperties"},
        {"StartSim", "SimStart"},
        {"StopSim", "SimStop"},
        {"Vertical", "WindowTileVertical"},
        {"Horizontal", "WindowTileHorizontal"},
        {"Cascade", "WindowCascade"},
        {"Arrange", "WindowArrange"},
        {"SwToMolvo", "Molvo_SwitchToMolvo"},
        {"SwToLast", "Molvo_SwitchToLast"},
        {"SwAllTools", "Molvo_SwitchAllTools"},
        {"HelpIndex", "HelpIndex"},
        {"License", "HelpLicense"},
        {"Notes", "HelpVersionNotes"},
        {"About", "HelpAbout"},
    };
    static constexpr std::string_view kOpen[] = {"Open"};
    const suite::TLessonCommand read = suite::ReadLessonCommand(text, kOpen);
    const std::string& cmd = read.Command;
    for (const auto& [keyword, action] : kTable) {
      // A keyword ends the word: "SaveAs" is never "Save", "Opening" is no "Open".
      const size_t n = std::strlen(keyword);
      if (cmd.size() < n ||
          QString::fromStdString(cmd.substr(0, n)).compare(QString::fromLatin1(keyword), Qt::CaseInsensitive) != 0)
        continue;
      if (cmd.size() > n && cmd[n] != '(' && cmd[n] != ' ' && cmd[n] != '\t') continue;
      if (std::string(keyword) == "Open") {
        if (read.ArgumentState == suite::TArgumentState::Unclosed) {
          result = suite::TCommandResult::SyntaxError;
          return;
        }
        std::string name = read.Argument;
        // An "Open" without a name is accepted and does nothing. A name without extension gets
        // one, so Open(lamp) loads "lamp.fsm".
        if (name.empty()) return;
        if (fs::path(name).extension().empty()) name += ".fsm";
        if (BeginBusy()) return;
        // A file opened by command has no name of its own here, so a later save asks where to put
        // it and does not overwrite the source.
        OpenDownLoadFile(name, {.Downloaded = true, .NotifyTitle = true});
        EndBusy();
        return;
      }
      // trigger runs the handler at once, including its busy test, so this method must not take
      // the busy mark itself for these commands.
      if (QAction* a = Action(action); a && a->isEnabled()) a->trigger();
      return;
    }
    result = suite::TCommandResult::UnknownCommand;
  } catch (const std::exception& e) {
    ReportException("TSimMSF.OnMolvoExecCommand", e);
  }
}

// --- Window events ---------------------------------------------------------------------------

void TMainWindow::closeEvent(QCloseEvent* e) {
  // With Ctrl and Shift both held, the window can be closed even while an operation holds the busy
  // mark. The save question still comes, because CloseChart runs in either case.
  const bool forced = start_.Hooks.ForceCloseKeys
                          ? start_.Hooks.ForceCloseKeys()
                          : (QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ==
                                (Qt::ControlModifier | Qt::ShiftModifier);
  // BeginBusy stands first in the condition so that it runs even for a forced close, and the mark
  // is held while CloseChart may show its question.
  if (BeginBusy() && !forced) {
    e->ignore();
    return;
  }
  const bool closed = CloseChart();
  EndBusy();
  if (!closed) {
    e->ignore();
    return;
  }
  suite::GetFormPlacement(this, options_.Main_Left, options_.Main_Top, options_.Main_Width, options_.Main_Height,
                          options_.Main_Maximized);
  auto report = [this](const std::string& m) { Box(m, platform::MB_OK | platform::MB_ICONERROR); };
  SaveOptions(userKey_, options_, report);
  SaveRecentFiles(userKey_, recent_, report);
  // The property window is a separate window; left visible, it could stay on screen after the main
  // window and keep the application running.
  if (properties_) properties_->hide();
  e->accept();
}

void TMainWindow::changeEvent(QEvent* e) {
  // When the user turns to another program, a chosen drawing tool is given up, so the first click
  // on returning does not place a block. No active window at all is required, so opening one of
  // this program's own dialogs does not count, and a drag in progress is left alone.
  if (e->type() == QEvent::ActivationChange && !isActiveWindow() && !QApplication::activeWindow() && view_ &&
      !view_->Dragging())
    SelectTool(ToolSelect);
  QMainWindow::changeEvent(e);
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* e) {
  // Accepts anything that carries URLs; whether the file is a chart is decided in DropFile after
  // the drop.
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* e) {
  const QList<QUrl> urls = e->mimeData()->urls();
  // Only the first of several files is used, and its path is cut to 260 characters. A URL that is
  // not a local file gives an empty path, which DropFile ignores because it has no suffix.
  if (!urls.isEmpty()) DropFile(urls.front().toLocalFile().left(260).toStdString());
  e->acceptProposedAction();
}

// Ignores files with another suffix silently; the comparison takes "FSM" and "fsm" alike. It takes
// the busy mark itself, since a drop does not come through a guarded action.
void TMainWindow::DropFile(const std::string& fileName) {
  if (QFileInfo(QString::fromStdString(fileName)).suffix().compare(QStringLiteral("fsm"), Qt::CaseInsensitive) != 0)
    return;
  if (BeginBusy()) return;
  OpenDownLoadFile(fileName, {.NotifyTitle = true});
  EndBusy();
}

// Creates the application before any window, as Qt requires, and returns the event loop's exit
// code, or 1 if the runtime folder cannot be used.
int RunGantWindows(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quessel"));
  QApplication::setApplicationName(QStringLiteral("m-Gnt"));
  if (!suite::RuntimeFolderUsable()) return 1;
  suite::InstallQtScreenSize();
  TStartOptions options;
  // Starts at 1 to leave out the program's own name.
  for (int i = 1; i < argc; ++i) options.Arguments.emplace_back(argv[i]);
  auto form = std::make_unique<TMainWindow>(std::move(options));
  form->show();
  const int code = QApplication::exec();
  // The window is destroyed here while the QApplication still exists, because its widgets and the
  // suite endpoint may need it during their shutdown.
  form.reset();
  return code;
}

}  // namespace gant::ui
