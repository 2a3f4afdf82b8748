/*
 * Runs the main browser window: its menus and tool bars, the web view, and the commands that
 * lessons send to other programs. A clicked command link, a tool's message or a Run entry becomes
 * text commands in one queue, which calls back into the window to find, start and address the
 * tools. Clicks and Run entries are ignored while the queue runs a sequence or waits for a launch.
 * The endpoint to the tools is made in the constructor and stays null if that fails, so many
 * methods test for it. Options are read at the start, changed in place and written when the window
 * closes.
 */
#include "browsers/ui/MolvoWindow.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QEventLoop>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "browsers/LessonFolders.h"
#include "suite/ui/AboutBox.h"
#include "browsers/ui/OpenPageDialogs.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "suite/WideText.h"
#include "platform/qt/PrintFile.h"

namespace browsers {

namespace {

// Lies above QEvent::User, the range Qt leaves to applications. The constructor posts it and
// customEvent answers by loading startPage_.
const QEvent::Type kStartPageEvent = static_cast<QEvent::Type>(QEvent::User + 2125);

// Ends in a slash, so a file name can be appended directly.
std::string ProgramFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

// Pads with zeros to eight capital digits: 255 gives "000000FF". The buffer has room for the eight
// digits and the closing zero.
std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The steady clock's milliseconds cut to 32 bits, which start again from 0 after about 49.7 days.
// RunTool uses the value as part of a name, not to measure time.
uint32_t TickCount() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

// The hooks are kept by reference, so they must outlive the host; the main window passes its own
// member.
TBrowserIPCHost::TBrowserIPCHost(QWidget* mainWindow, TBrowserHooks& hooks, std::function<void()> onActivated)
    : suite::TChannelHost(mainWindow), hooks_(hooks) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!onActivated || !app) return;
  // Takes away any connection the base class has made from this signal to the host, so that
  // onActivated alone answers an activation. Without a callback or a GUI application the base
  // class's handling is left in place.
  QObject::disconnect(app, &QGuiApplication::applicationStateChanged, this, nullptr);
  connect(app, &QGuiApplication::applicationStateChanged, this, [onActivated](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) onActivated();
  });
}

// A hook that is set answers in place of the dialog, and its return value goes back to the caller
// as the dialog's would.
int32_t TBrowserIPCHost::ShowMessageDialog(const suite::TRemoteMessageBox& box) {
  if (hooks_.ShowBox) return hooks_.ShowBox(box);
  return suite::TChannelHost::ShowMessageDialog(box);
}

// The prefix makes the object names: "Browser_" gives "Browser_BackAction", under which Action()
// finds the entry. The handlers hold the bare view pointer, so the view must live as long as the
// actions made from these rows.
std::vector<TActionRow> PageNavigationRows(QWebEngineView* view, const QString& prefix) {
  // Enabled as the page's history allows, as the engine's own actions are.
  auto follow = [view](QWebEnginePage::WebAction which) {
    // Returns a function that sets up the finished action: it copies the engine's enabled state
    // once, then again whenever the engine action reports a change. Our action is the context of
    // the connection, so the link ends when it is destroyed.
    return [view, which](QAction* ours) {
      QAction* engine = view->pageAction(which);
      ours->setEnabled(engine->isEnabled());
      QObject::connect(engine, &QAction::changed, ours, [ours, engine] { ours->setEnabled(engine->isEnabled()); });
    };
  };
  std::vector<TActionRow> rows(4);
  rows[0] = {prefix + QStringLiteral("BackAction"),
             QStringLiteral("&Back"),
             {},
             QStringLiteral("Ctrl+B"),
             "go-previous",
             [view] { view->back(); },
             0,
             follow(QWebEnginePage::Back),
             {}};
  rows[1] = {prefix + QStringLiteral("ForwardAction"),
             QStringLiteral("&Forward"),
             {},
             {},
             "go-next",
             [view] { view->forward(); },
             0,
             follow(QWebEnginePage::Forward),
             {}};
  // Stop and Refresh have no set-up function, so their enabled state does not follow the engine's.
  rows[2] = {prefix + QStringLiteral("StopAction"),
             QStringLiteral("&Stop"),
             {},
             QStringLiteral("Ctrl+S"),
             "process-stop",
             [view] { view->stop(); },
             0,
             {},
             {}};
  rows[3] = {prefix + QStringLiteral("RefreshAction"),
             QStringLiteral("&Refresh"),
             {},
             QStringLiteral("Ctrl+R"),
             "view-refresh",
             [view] { view->reload(); },
             0,
             {},
             {}};
  return rows;
}

std::vector<TActionRow> PrintRows(QWebEngineView* view, QWidget* parent, const QString& previewName,
                                  const QString& printName, const TBrowserHooks& hooks) {
  // Printing is disabled from the start and again whenever a load begins. The end of a load
  // enables it whatever result the signal carries.
  auto whileLoaded = [view](QAction* action) {
    action->setEnabled(false);
    QObject::connect(view, &QWebEngineView::loadStarted, action, [action] { action->setEnabled(false); });
    QObject::connect(view, &QWebEngineView::loadFinished, action, [action] { action->setEnabled(true); });
  };
  std::vector<TActionRow> rows(2);
  // The handlers keep hooks by reference, not as a copy: the object passed in must still exist
  // when the entry is used.
  rows[0] = {previewName, QStringLiteral("Print Previe&w"),
             {},          {},
             nullptr,     [view, parent, &hooks] { PreviewPage(parent, view, hooks); },
             0,           whileLoaded,
             {}};
  rows[1] = {printName, QStringLiteral("&Print Page..."),
             {},        {},
             nullptr,   [view, parent, &hooks] { PrintPage(parent, view, hooks); },
             0,         whileLoaded,
             {}};
  return rows;
}

namespace {

// The engine prints in the background: wait here until the printer has it.
// A file printed to replaces the old one only once the page is in it whole.
bool PrintOn(QWebEngineView* view, QPrinter& printer, std::string* failure = nullptr) {
  platform::TPrintout printout(printer);
  QEventLoop loop;
  bool ok = false;
  // Connected before print() is called, so the end of the job can not be missed. The lambda writes
  // to locals of this call, so the connection is cut as soon as the wait is over.
  const auto connection = QObject::connect(view, &QWebEngineView::printFinished, &loop, [&](bool success) {
    ok = success;
    loop.quit();
  });
  view->print(&printer);
  // This inner loop goes on handling events, so other code of the window can run before the
  // function returns.
  loop.exec();
  QObject::disconnect(connection);
  // For a printer the engine's result is final. For a file Finish decides, and it is called after
  // a failed job too, with ok false.
  if (!printout.ToFile()) return ok;
  if (printout.Finish(ok)) return true;
  if (failure) *failure = printout.Failure();
  return false;
}

}  // namespace

// A cancelled dialog leaves chosen false and ends without a message; a message comes just for a
// job that was started and failed.
void PrintPage(QWidget* parent, QWebEngineView* view, const TBrowserHooks& hooks) {
  QPrinter printer(QPrinter::HighResolution);
  bool chosen = false;
  if (hooks.ChoosePrinter) {
    chosen = hooks.ChoosePrinter(printer);
  } else {
    QPrintDialog dialog(&printer, parent);
    chosen = dialog.exec() == QDialog::Accepted;
  }
  std::string failure;
  if (chosen && !PrintOn(view, printer, &failure)) {
    // The general sentence comes first, and the reason from the printout follows on a second line
    // when there is one. A job sent to a printer gives no reason, as PrintOn fills it in for files
    // alone.
    QString text = QStringLiteral("The page could not be printed.");
    if (!failure.empty()) text += QStringLiteral("\n") + QString::fromStdString(failure);
    if (hooks.ReportException) {
      hooks.ReportException(text.toStdString());
    } else {
      QMessageBox::warning(parent, QCoreApplication::applicationName(), text);
    }
  }
}

// The preview has no drawing of its own: whenever it asks for its pages, the web page is printed
// again through PrintOn onto the printer it supplies. Printer and dialog live on the stack, so a
// ShowPreview hook must be done with them when it returns.
void PreviewPage(QWidget* parent, QWebEngineView* view, const TBrowserHooks& hooks) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, parent);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [view](QPrinter* target) { PrintOn(view, *target); });
  if (hooks.ShowPreview) {
    hooks.ShowPreview(preview);
  } else {
    preview.exec();
  }
}

// The popup shares the menus' actions instead of copying them, so enabled state and handlers are
// the same in both places. The view owns the menu, and null entries are skipped.
QMenu* InstallPagePopup(QWebEngineView* view, const QList<QAction*>& actions) {
  auto* menu = new QMenu(view);
  menu->setObjectName(QStringLiteral("BrowserPopupMenu"));
  for (QAction* action : actions) {
    if (action) menu->addAction(action);
  }
  // With this policy the view emits customContextMenuRequested instead of opening the engine's own
  // menu; without it the connection below would not be triggered.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                   [view, menu](const QPoint& at) { menu->popup(view->mapToGlobal(at)); });
  return menu;
}

// The first argument that is neither empty nor contains "::::" is the page, and later ones are not
// looked at. With none left the home page is returned unchanged.
std::string StartPageOf(const std::vector<std::string>& args, const std::string& homePage) {
  for (const std::string& arg : args) {
    if (arg.empty() || arg.find("::::") != std::string::npos) continue;
    std::string name = arg;
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot counts as an extension when it stands after the last slash: "intro" becomes
    // "intro.mhp", "intro.htm" stays, and "lessons.v2/intro" becomes "lessons.v2/intro.mhp".
    // Without the slash test the folder's dot would be taken for the page's.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += ".mhp";
    return name;
  }
  return homePage;
}

// ---------------------------------------------------------------------------
// Closing the tools

TClosingToolsDialog::TClosingToolsDialog(TMolvoWindow& form, TBrowserEndpoint& ipc)
    : QDialog(&form), form_(form), ipc_(ipc) {
  // Closes the tools one after another: PickNextTool chooses one, the timer sends it "exit", and
  // ToolTerminated chooses the following one or accepts when none is left. Cancel or a command
  // that can not be sent rejects the dialog, and the tools still open stay open.
  setWindowTitle(QStringLiteral("Closing Molvo Tools"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  layout->addWidget(list_);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  layout->addWidget(cancel);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ipc_.ActivateWindow(item->data(Qt::UserRole).toInt()); });
  const suite::TScreenSize screen = suite::PrimaryScreenSize();
  // Two pixels beyond the lower right corner of the primary screen, so the dialog takes part as a
  // modal window without covering anything there. showEvent repeats the move, since showing may
  // place the dialog anew.
  move(screen.Width + 2, screen.Height + 2);
  // One shot after a millisecond: the command goes out from the event loop, not from inside
  // showEvent or the report of a tool's end. Each new target needs a new start.
  timer_.setSingleShot(true);
  timer_.setInterval(1);
  connect(&timer_, &QTimer::timeout, this, &TClosingToolsDialog::ClosingTimerTimer);
}

// Reads the list afresh on every call, so tools that have ended meanwhile drop out. With no tool
// left it returns false, and the target stays 0 with an empty title.
bool TClosingToolsDialog::PickNextTool() {
  targetId_ = 0;
  targetTitle_.clear();
  list_->clear();
  // Tools left out by Skip are neither closed here nor waited for. The Tools menu asks with
  // Include and may therefore list more.
  const auto tools = ipc_.GetToolList(TAloneTools::Skip);
  for (const auto& tool : tools) {
    auto* item = new QListWidgetItem(QString::fromStdString(tool.Title), list_);
    item->setData(Qt::UserRole, tool.ID);
  }
  if (tools.empty()) return false;
  // The last tool in the list is closed first: of three, the third goes, then the second.
  list_->setCurrentRow(list_->count() - 1);
  targetId_ = tools.back().ID;
  targetTitle_ = tools.back().Title;
  return true;
}

void TClosingToolsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const suite::TScreenSize screen = suite::PrimaryScreenSize();
  move(screen.Width + 2, screen.Height + 2);
  // The timer's work uses targetId_, so PickNextTool must have succeeded before the dialog is
  // shown, as CloseAllTools sees to.
  timer_.start();
}

void TClosingToolsDialog::ClosingTimerTimer() {
  timer_.stop();
  // Set before the command is sent, so the id is already in place when the tool's end is reported.
  ipc_.SetExitingToolID(targetId_);
  if (!ipc_.SendToTool_Command(targetId_, "exit")) {
    // The dialog is rejected before the message is shown, so exec() in CloseAllTools ends as it
    // would after Cancel. The window is raised first to bring the message to the user's notice.
    reject();
    form_.BringToFront();
    form_.RemoteMessage(
        "Internal Error: the \"IPCMolvo.SendToTool_Command\" communication routine was not able to send the close "
        "command \"exit\" to the " +
            targetTitle_ + "! \r\nThis is a time-out message: please try to close this Tool manually!",
        suite::mtError, 0);
  }
}

// The id is not looked at: whichever tool has ended, the list is read again and its last entry
// becomes the target. A tool that quits by itself is thus handled like one that was told to.
void TClosingToolsDialog::ToolTerminated(int32_t) {
  if (PickNextTool()) {
    timer_.start();
  } else {
    accept();
  }
}

// ---------------------------------------------------------------------------
// Main window

TMolvoWindow::TMolvoWindow(const std::vector<std::string>& args, TBrowserHooks hooks, QWidget* parent)
    : QMainWindow(parent), hooks_(std::move(hooks)) {
  // The order of the steps below matters. Widgets and actions come first, so that the endpoint's
  // callbacks find them; then the endpoint, which supplies the user name; then the settings under
  // that name, which the tool bars, start page and placement need.
  setObjectName(QStringLiteral("MolvoMainForm"));
  // Every window of the program shows its icon.
  suite::UseProgramIcon(suite::TProgram::Molvo);
  suite::InitDocumentResources();
  // Made before the actions and callbacks, whose handlers use the queue without testing for it.
  queue_ = std::make_unique<TCommandQueue>(*this);
  commandTimer_.setInterval(kTickMs);
  connect(&commandTimer_, &QTimer::timeout, this, [this] { queue_->Tick(); });

  page_ = new TWebPage(this);
  // The picture strip on the left, the page beside it.
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  strip_ = new TPictureStrip(QStringLiteral("Molvo"), central);
  browser_ = new QWebEngineView(central);
  browser_->setPage(page_);
  row->addWidget(strip_);
  row->addWidget(browser_, 1);
  setCentralWidget(central);
  animate_ = new TToolBarAnimate(this);
  animate_->SetResource(QStringLiteral("MolvoAnimateRes"));
  status0_ = new QLabel(this);
  status1_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(14);
  progress_->hide();
  // The factors share out the width of the bar: 7 parts for link texts, 2 for the progress bar
  // while it shows, 3 for the page title.
  statusBar()->addWidget(status0_, 7);
  statusBar()->addWidget(progress_, 2);
  statusBar()->addWidget(status1_, 3);
  CreateActions();
  // The strip triggers the menu's action instead of loading the page itself, so both ways to the
  // home page stay the same.
  strip_->OnClick = [this] { Action(QStringLiteral("Browser_Home"))->trigger(); };

  // 1. The endpoint.
  host_ = std::make_unique<TBrowserIPCHost>(this, hooks_, [this] {
    // The host is made before the endpoint, so an activation can arrive while there is none.
    if (ipc_) ipc_->OwnActivation();
  });
  try {
    ipc_ = std::make_unique<TBrowserEndpoint>(*host_, args);
    ipc_->OnToolTerminated = [this](int32_t id) {
      // While tools are being closed the dialog takes the news and the menu is left alone;
      // CloseAllTools brings it up to date afterwards.
      if (closing_) {
        closing_->ToolTerminated(id);
      } else {
        UpdateToolList();
      }
    };
    ipc_->OnToolActivated = [this] {
      UpdateToolList();
      queue_->CheckLaunchCompleted();
    };
    ipc_->OnToolAnswer = [this](int32_t id, int32_t value) { queue_->ToolAnswer(id, value); };
    ipc_->OnToolMessage = [this](int32_t sender, const std::string& text) { ToolMessage(sender, text); };
    // The endpoint's way to keep events flowing while it waits: a call handles events for about 50
    // ms at most, and false says that the application is closing down.
    ipc_->Pump = [] {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      return !QCoreApplication::closingDown();
    };
    // Comes after the callbacks are set, so nothing reported from here on is lost.
    ipc_->Activate();
  } catch (const std::exception& e) {
    // A failed start ends the constructor here. The reason is kept in createError_, and there are
    // no settings, tool bars or start page; ipc_ stays null, which closeEvent uses to tell this
    // case.
    createError_ = QStringLiteral("TMolvoMainForm.CreateActivateIPC\r\n") + QString::fromStdString(e.what());
    ipc_.reset();
    return;
  }
  queue_->StopCommandTimer();
  queue_->ClearCurrentCommand();
  queue_->SequenceState(TSequenceOp::Clear);
  queue_->SetPace(1);

  // 2-3. Settings.
  userKey_ = ipc_->GetUserName();
  // Without a user name the settings live under one fixed key. closeEvent writes to the same
  // userKey_.
  if (userKey_.empty()) userKey_ = "\\DefaultUser";
  Read_MolvoSetup(userKey_, options_, [this](const std::string& text) { ReportException(text); });
  // IsPlaceInhibited asks the endpoint and not the options, so the flag is handed over as soon as
  // it has been read.
  ipc_->SetPlaceInhibited(options_.Inhibit_PlaceCom);

  // 4. Splash.
  if (hooks_.ShowSplash) suite::ShowSplashScreen(suite::TAboutInfo{});

  // 9. Tool bars.
  CreateToolBars();

  // 10. Titles.
  QCoreApplication::setApplicationName(QStringLiteral("Molvo"));
  setWindowTitle(QStringLiteral("Molvo"));
  // The plain title is kept because titleChanged builds on it: "Molvo - [Page]". Building on the
  // current title would make it longer with each page.
  captionBase_ = windowTitle();

  // 11. Home pages: reset when saved by another version.
  if (options_.DefaultHomePage.empty() || !EqualsNoCase(options_.ExeVersion, kExeVersion)) {
    // Both pages are set, so a home page chosen by the user does not outlast a change of version.
    // closeEvent stores kExeVersion, and with the same version the choice is kept at the next
    // start.
    options_.DefaultHomePage = ProgramFolder() + "Molvo_DefaultHomePage.htm";
    options_.CurrentHomePage = options_.DefaultHomePage;
    options_.MolvoWebSite = "https://molvo-suite.example.org/";
  }

  // 12. Start page.
  startPage_ = StartPageOf(args, options_.CurrentHomePage);

  // 13. Working folder.
  std::string documents;
  suite::GetMyDocumentsFolder(documents);
  std::string folder = options_.RegUserPath.empty() ? documents : options_.RegUserPath;
  // A stored folder that can not be entered is forgotten, and the documents folder is used
  // instead. The endpoint is then given an empty user folder, not one that does not work.
  if (!QDir::setCurrent(QString::fromStdString(folder))) {
    options_.RegUserPath.clear();
    QDir::setCurrent(QString::fromStdString(documents));
  }
  ipc_->SetUserFolder(options_.RegUserPath);

  // 14-15.
  UpdateToolList();
  // Posted and not called, so the page is loaded from the event loop, after the constructor has
  // finished.
  QCoreApplication::postEvent(this, new QEvent(kStartPageEvent));

  // Placement.
  const suite::TScreenSize screen = suite::PrimaryScreenSize();
  // Multiplied before dividing, to keep precision: a screen of 1920 by 1080 gives 1380 by 843,
  // while dividing first would give a height of 825.
  suite::PlaceOnScreen(this, QRect(0, 0, screen.Width * 23 / 32, screen.Height * 25 / 32));
  // A place left on a larger screen: the first place again, which the
  // assistant's first place touches.
  if (!suite::PlaceSuitsScreen(QRect(options_.Main_Left, options_.Main_Top, options_.Main_Width, options_.Main_Height)))
    options_.Main_Left = options_.Main_Top = options_.Main_Width = options_.Main_Height = -1;
  // Comes after the default placement, which is what remains when the stored values are -1.
  suite::RestoreFormPlacement(this, options_.Main_Left, options_.Main_Top, options_.Main_Width, options_.Main_Height,
                              options_.Main_Maximized);

  FollowApplicationState(this, toolBars_);
}

TMolvoWindow::~TMolvoWindow() {
  // The ticks and the sequence stop first, so the queue does no work while the endpoint goes. The
  // endpoint is destroyed here, ahead of the host it was built on.
  commandTimer_.stop();
  queue_->StopSequence();
  ipc_.reset();
  // The page goes before the view and the profile.
  browser_->setPage(nullptr);
  delete page_;
  page_ = nullptr;
}

// The name becomes the object name by which Action() finds the entry, and the window owns the
// action. A null menu is allowed: BuildMenus places the action itself.
QAction* TMolvoWindow::AddAction(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                                 const std::function<void()>& run) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!key.isEmpty()) action->setShortcut(key);
  connect(action, &QAction::triggered, this, [this, run] {
    // A shortcut can arrive while another window of this program is active; this one is then
    // activated before the work starts. When no window of the program is active, the focus stays
    // where it is.
    if (!isActiveWindow() && QApplication::activeWindow()) activateWindow();
    run();
  });
  if (menu) menu->addAction(action);
  return action;
}

// Returns null for an unknown name. Several callers use the result untested, so a name passed here
// must match an Id in MenuTable.
QAction* TMolvoWindow::Action(const QString& name) const { return findChild<QAction*>(name); }

// The handlers read the options when an entry is used, not when the table is built, so the table
// can be made before the settings are loaded. The Ids are repeated as plain text in CreateActions,
// CreateToolBars and the update methods, so a changed Id has to be changed there as well.
std::vector<TActionRow> TMolvoWindow::MenuTable() {
  std::vector<TActionRow> file = {
      // A hidden entry with no work of its own.
      {"File_Command", "Command", {}, "Shift+Ctrl+Z", nullptr, [] {}, afHidden | afDisabled},
      {"Browser_Home", "&Home Page", {}, "Ctrl+H", "go-home", [this] { NavigateToPage(options_.CurrentHomePage); }},
      {"Browser_OpenAction", "&Open Page...", {}, "Ctrl+O", "document-open", [this] { OpenPageDialog(); }},
  };
  for (TActionRow& row : PageNavigationRows(browser_, QStringLiteral("Browser_"))) file.push_back(std::move(row));
  file.push_back(SeparatorRow());
  for (TActionRow& row :
       PrintRows(browser_, this, QStringLiteral("File_PrintPreview"), QStringLiteral("File_Print"), hooks_)) {
    file.push_back(std::move(row));
  }
  file.push_back(SeparatorRow());
  file.push_back({"File_Exit", "E&xit", {}, "Alt+X", nullptr, [this] { close(); }});
  return {
      MenuRow(QStringLiteral("&File"), {}, 0, std::move(file)),
      // The standard edit actions, in a menu kept out of sight.
      MenuRow(QStringLiteral("&Edit"), QStringLiteral("EditMenu"), afHidden,
              {
                  {"Edit_Cut", "Cu&t", {}, {}, nullptr, [this] { page_->triggerAction(QWebEnginePage::Cut); }},
                  {"Edit_Copy", "&Copy", {}, {}, nullptr, [this] { page_->triggerAction(QWebEnginePage::Copy); }},
                  {"Edit_Paste", "&Paste", {}, {}, nullptr, [this] { page_->triggerAction(QWebEnginePage::Paste); }},
              }),
      MenuRow(QStringLiteral("&Run"), {}, 0,
              {
                  {"Run_AssistantBrowser", "&Assistant Browser", {}, {}, nullptr, [this] { RunTool("weno"); }},
                  {"Run_DigitalCircuitSimulator",
                   "&Digital Circuit Simulator",
                   {},
                   {},
                   nullptr,
                   [this] { RunTool("zelk"); }},
                  {"Run_FiniteStateMachineEditor",
                   "&Finite State Machine Designer",
                   {},
                   {},
                   nullptr,
                   [this] { RunTool("gant"); }},
                  {"Run_MicroComputerDevSystem",
                   "&Micro Computer Board Emulator",
                   {},
                   {},
                   nullptr,
                   [this] { RunTool("vorp"); }},
                  {"Run_ReportBuilder",
                   "&Student Report Builder",
                   {},
                   {},
                   nullptr,
                   [this] { RunTool("plut"); },
                   afDisabled},
                  {"Run_TextEditor", "Text &Editor", {}, {}, nullptr, [] {}, afDisabled},
              }),
      // The running tools are listed above the separator.
      MenuRow(QStringLiteral("&Tools"), {}, 0,
              {
                  SeparatorRow(),
                  {"Tools_ToggleAllTools",
                   "&Switch to Next Molvo Application",
                   {},
                   "Shift+F7",
                   nullptr,
                   [this] {
                     // Activates the first entry above the separator that carries a tool's id. The
                     // "(No Opened Tool...)" entry has no data, reads as 0 and is passed over.
                     for (QAction* a : toolsMenu_->actions()) {
                       if (a == toolListSeparator_) break;
                       if (a->data().toInt() != 0) {
                         ipc_->ActivateWindow(a->data().toInt());
                         break;
                       }
                     }
                   }},
                  {"Tools_ToggleToolsOnTop",
                   "Switch to &Tool On Top",
                   {},
                   "F7",
                   nullptr,
                   [this] {
                     // An id of 0 means that no tool is active, and the key then does nothing.
                     if (const int32_t id = ipc_->GetActiveToolID(); id != 0) ipc_->ActivateWindow(id);
                   }},
                  {"Tools_CloseAll", "&Close All Tools", {}, {}, nullptr, [this] { CloseAllToolsAsk(); }},
              }),
      // Student accounts are not part of this browser: a hidden menu of
      // disabled entries.
      MenuRow(QStringLiteral("User"), QStringLiteral("UserMenu"), afHidden,
              {
                  {"User_NewUser", "&New User...", {}, {}, nullptr, [] {}, afDisabled},
                  {"User_LogUser", "&Log User...", {}, {}, nullptr, [] {}, afDisabled},
                  {"User_SaveUser", "&Save User", {}, {}, nullptr, [] {}, afDisabled},
                  {"User_SaveUserAs", "Save User &As...", {}, {}, nullptr, [] {}, afDisabled},
              }),
      // The hidden debug menu: only its default position works (also by its
      // shortcut); the IPC debug window is not part of this browser.
      MenuRow(
          QStringLiteral("Debug"), QStringLiteral("DebugMenu"), afHidden,
          {
              {"Debug_IPCDebugWindow", "IPC Debug &Window", {}, "Ctrl+Alt+W", nullptr, [] {}, afDisabled},
              {"Debug_IPCDebugClear", "IPC Debug &Clear", {}, "Ctrl+Alt+C", nullptr, [] {}, afDisabled},
              {"Debug_DebugDefPosition", "Default &Position", {}, "Ctrl+Alt+P", nullptr, [this] { ResetPlacement(); }},
          }),
      MenuRow(
          QStringLiteral("&Options"), {}, 0,
          {
              {"Options_SetUserFolder", "&Set the 'Student Default Folder'", {}, {}, nullptr, [] {}, afHidden},
              {"Options_Config", "&Configuration...", {}, {}, nullptr, [] {}, afDisabled},
              MenuRow(QStringLiteral("&ToolBars"), QStringLiteral("Options_ToolBars"), 0,
                      {
                          // The standard bar is not used by the browser: its entry stays hidden.
                          {"Options_ToolBarBase", "&Standard Tool Bar", {}, {}, nullptr, [] {}, afHidden | afDisabled},
                          {"Options_ToolBarBrowser",
                           "&Browser Tool Bar",
                           {},
                           {},
                           nullptr,
                           [this] { toolBars_.ToggleToolBar(toolBarBrowser_); },
                           afCheckable},
                          {"Options_StatusBar",
                           "&Status Bar",
                           {},
                           {},
                           nullptr,
                           [this] { toolBars_.ToggleStatusBar(); },
                           afCheckable},
                          {"Options_DockToolBars", "&Dock Tool Bars", {}, {}, nullptr, [this] { toolBars_.DockAll(); }},
                          {"Options_EnableDocking",
                           "&Dockable Tool Bars",
                           {},
                           {},
                           nullptr,
                           [this] { toolBars_.ToggleDocking(); },
                           afCheckable},
                      }),
              {"Options_FindInPage",
               "&Find (in this page)",
               {},
               "Ctrl+F",
               nullptr,
               [this] { FindInPage(this, page_); }},
              {"Options_ViewSource", "&View Source", {}, "Shift+Ctrl+H", nullptr, [this] { ViewSource(); }, afKeyOnly},
              {"Options_InternetOptions",
               "&Internet Options...",
               {},
               {},
               nullptr,
               [this] { ShowInternetOptions(this, page_); }},
          }),
      MenuRow(QStringLiteral("&Help"), {}, 0,
              {
                  {"Help_Index", "H&elp", {}, {}, nullptr, [] {}, afDisabled},
                  {"Help_License",
                   "&License...",
                   {},
                   {},
                   nullptr,
                   [this] { ShowDocumentResource(QStringLiteral("License"), QStringLiteral("License Agreement")); }},
                  {"Help_VersionNotes",
                   "&Version Notes...",
                   {},
                   {},
                   nullptr,
                   [this] { ShowDocumentResource(QStringLiteral("NoteVersione"), QStringLiteral("Version Notes")); }},
                  {"Help_About", "&About...", {}, {}, nullptr, [this] { ShowAbout(); }},
              }),
      MenuRow(QStringLiteral("ShortCuts"), QStringLiteral("ShortCutsMenu"), afHidden,
              {
                  {"Short_Maximize",
                   "Maximize",
                   {},
                   "Alt+F7",
                   nullptr,
                   [this] {
                     if (isMaximized()) {
                       showNormal();
                     } else {
                       showMaximized();
                     }
                   }},
              }),
  };
}

void TMolvoWindow::CreateActions() {
  // The rows' handlers reach the menus through AddAction, so each entry gets the same activation
  // step. The returned map is keyed by the caption as written in the table, with its ampersand.
  const QMap<QString, QMenu*> menus = BuildMenus(this, menuBar(), MenuTable(), [this](const TActionRow& row) {
    return AddAction(nullptr, row.Id, row.Caption, QKeySequence(row.Shortcut), row.Handler);
  });
  toolsMenu_ = menus.value(QStringLiteral("&Tools"));
  // The separator is the first row of the Tools table and must stay so: UpdateToolList puts the
  // running tools in front of it and removes what stands before it.
  toolListSeparator_ = toolsMenu_->actions().value(0);
  toolBarsPopup_ = findChild<QMenu*>(QStringLiteral("Options_ToolBars"));
  // These two sit in hidden menus, and adding them to the window itself keeps their shortcuts
  // working.
  addAction(Action(QStringLiteral("Debug_DebugDefPosition")));
  addAction(Action(QStringLiteral("Short_Maximize")));
  InstallPagePopup(browser_,
                   {Action(QStringLiteral("Browser_BackAction")), Action(QStringLiteral("Browser_ForwardAction")),
                    Action(QStringLiteral("Tools_ToggleToolsOnTop")), Action(QStringLiteral("File_Print")),
                    Action(QStringLiteral("Browser_RefreshAction"))});

  page_->OnNavigate = [this](const QUrl& url, QWebEnginePage::NavigationType type, bool main) {
    return OnNavigate(url, type, main);
  };
  // Handles clicks the page has captured. An empty target means a link without a window name: if
  // it holds commands they are queued, and for a plain address nothing happens here and the
  // ordinary navigation goes through OnNavigate.
  page_->OnLinkClicked = [this](const QString& href, const QString& target) {
    if (queue_->SequenceRunning() || queue_->IsLaunching()) return;
    // The capture reports no window for a local file; nor is one opened here.
    if (!target.isEmpty() && QUrl(href).isLocalFile()) return;
    const std::string url = UrlText(href);
    StartAnimation(TAnimationRuns::Loop);
    if (target.isEmpty()) {
      HandleCommandLink(url, std::nullopt);
      // Lowering the flag right after the start lets the animation finish one run as the answer to
      // the click.
      StopAnimationLoop();
    } else {
      HandleTargetLink(url, target.toStdString());
    }
  };
  page_->OnNewWindow = [this](const QUrl& url) {
    const std::string text = UrlText(url);
    // Besides the busy queue, an address with "res:" anywhere in it, in any case, opens no window.
    if (queue_->SequenceRunning() || queue_->IsLaunching() || FindNoCase(text, "res:") != std::string::npos) return;
    StartAnimation(TAnimationRuns::Loop);
    HandleTargetLink(text, "");
  };
  connect(page_, &QWebEnginePage::urlChanged, this, &TMolvoWindow::OnUrlChanged);
  // The animation loop ends when a page has come.
  connect(page_, &QWebEnginePage::loadFinished, this, [this] { StopAnimationLoop(); });
  connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
    const std::string text = url.isEmpty() ? std::string() : UrlText(url);
    // The same text is not set twice, so another message put into the status bar meanwhile is not
    // overwritten by a repeated report.
    if (text == lastStatus_) return;
    lastStatus_ = text;
    status0_->setText(QString::fromStdString(LinkStatusText(text)));
  });
  connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
    status1_->setText(title);
    setWindowTitle(captionBase_ + QStringLiteral(" - [") + title + QStringLiteral("]"));
  });
}

namespace {

// The tools a run button starts, each on a tile of its own colour.
enum class TToolTile { Assistant, Circuit, StateMachine, Microcomputer };

// The picture is described on a grid of 24 by 24 and scaled to the box asked for, so one
// description serves every icon size.
QIcon ToolTilePicture(TToolTile tool) {
  return suite::DrawnIcon([tool](QPainter& p, const QRectF& box) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    // Indexed by the value of TToolTile, so the colours must stand in the order of its members.
    static const QColor tiles[] = {QColor(0x27, 0xae, 0x60), QColor(0x29, 0x80, 0xb9), QColor(0xe6, 0x7e, 0x22),
                                   QColor(0x8e, 0x44, 0xad)};
    p.setPen(QPen(tiles[static_cast<int>(tool)].darker(140), 1));
    p.setBrush(tiles[static_cast<int>(tool)]);
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QPen white(Qt::white, 1.8);
    white.setCapStyle(Qt::RoundCap);
    white.setJoinStyle(Qt::RoundJoin);
    p.setPen(white);
    p.setBrush(Qt::NoBrush);
    switch (tool) {
      case TToolTile::Assistant: {
        // A question mark.
        QPainterPath mark;
        mark.moveTo(8.5, 9);
        mark.cubicTo(8.5, 4.5, 15.5, 4.5, 15.5, 9);
        mark.cubicTo(15.5, 12, 12, 12, 12, 15);
        p.drawPath(mark);
        p.drawPoint(QPointF(12, 18.5));
        break;
      }
      case TToolTile::Circuit: {
        // An AND gate with its inputs and output.
        QPainterPath gate;
        gate.moveTo(7, 6);
        gate.lineTo(12, 6);
        // Half a circle of radius 6 about (12, 12): it starts at the top, 90 degrees, and the
        // negative sweep takes it clockwise to (12, 18). The output line therefore begins at x =
        // 18.
        gate.arcTo(QRectF(6, 6, 12, 12), 90, -180);
        gate.lineTo(7, 18);
        gate.closeSubpath();
        p.drawPath(gate);
        p.drawLine(QPointF(3.5, 9), QPointF(7, 9));
        p.drawLine(QPointF(3.5, 15), QPointF(7, 15));
        p.drawLine(QPointF(18, 12), QPointF(21, 12));
        break;
      }
      case TToolTile::StateMachine:
        p.drawEllipse(QPointF(7.5, 7.5), 3.5, 3.5);
        p.drawEllipse(QPointF(16.5, 16.5), 3.5, 3.5);
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        p.drawLine(QPointF(14, 14), QPointF(14, 11.3));
        p.drawLine(QPointF(14, 14), QPointF(11.3, 14));
        break;
      case TToolTile::Microcomputer:
        p.drawRect(QRectF(8, 6, 8, 12));
        for (qreal y : {8.5, 12.0, 15.5}) {
          p.drawLine(QPointF(4.5, y), QPointF(8, y));
          p.drawLine(QPointF(16, y), QPointF(19.5, y));
        }
        break;
    }
    p.restore();
  });
}

}  // namespace

// Needs the actions of CreateActions, whose pointers are used untested, and the loaded options,
// from which the bar takes its state.
void TMolvoWindow::CreateToolBars() {
  toolBarBrowser_ = new QToolBar(QStringLiteral("Browser"), this);
  toolBarBrowser_->setObjectName(QStringLiteral("ToolBar_Browser"));
  toolBarBrowser_->addWidget(animate_);
  for (const char* name : {"Browser_Home", "Browser_OpenAction", "Browser_BackAction", "Browser_ForwardAction",
                           "Browser_StopAction", "Browser_RefreshAction"}) {
    toolBarBrowser_->addAction(Action(QString::fromLatin1(name)));
  }
  toolBarBrowser_->addSeparator();
  const std::tuple<const char*, const char*, TToolTile> runButtons[] = {
      {"Run_AssistantBrowser", "Assistant", TToolTile::Assistant},
      {"Run_DigitalCircuitSimulator", "m-Zlk", TToolTile::Circuit},
      {"Run_FiniteStateMachineEditor", "m-Ntg", TToolTile::StateMachine},
      {"Run_MicroComputerDevSystem", "m-Vrp", TToolTile::Microcomputer}};
  for (const auto& [name, caption, tile] : runButtons) {
    QAction* run = Action(QString::fromLatin1(name));
    auto* button = new QAction(QString::fromLatin1(caption), toolBarBrowser_);
    button->setIcon(ToolTilePicture(tile));
    // The menu entry gets the same picture, so the tool is recognised in both places.
    run->setIcon(button->icon());
    // The caption names the tool; the tip says what the button does.
    button->setToolTip(QString::fromLatin1(caption) + QStringLiteral(": ") + run->text().remove(QLatin1Char('&')));
    button->setStatusTip(run->text().remove(QLatin1Char('&')));
    // The button has no handler of its own; RunTool is reached through the menu's action.
    connect(button, &QAction::triggered, run, &QAction::trigger);
    toolBarBrowser_->addAction(button);
  }
  suite::ShowPicturesOnly(toolBarBrowser_);
  toolBarBase_ = new QToolBar(QStringLiteral("Standard"), this);
  toolBarBase_->setObjectName(QStringLiteral("ToolBar_Base"));
  // Set before Initialize, so a change reported during the set-up already reaches the check marks.
  toolBars_.OnChange = [this](suite::TToolBarHandler&) { UpdateToolBarActions(); };
  // The handler gets pointers into options_, not copies: its state goes back to the same fields
  // that closeEvent writes. The record must therefore stay at its place while the handler is in
  // use.
  toolBars_.Initialize({.Window = this,
                        .Bars = {toolBarBrowser_, nullptr, nullptr, nullptr},
                        .Settings = {suite::TToolBarSettings{
                                         &options_.Main_ToolBarBrowser_Visible, &options_.Main_ToolBarBrowser_Floating,
                                         &options_.Main_ToolBarBrowser_Align, &options_.Main_ToolBarBrowser_Rect},
                                     suite::TToolBarSettings{}, suite::TToolBarSettings{}, suite::TToolBarSettings{}},
                        .StatusBar = statusBar(),
                        .StatusVisible = &options_.Main_StatusBar_Visible,
                        .MessagePanel = progress_,
                        .PopupMenu = toolBarsPopup_,
                        .DockingEnabled = &options_.Main_Docking_Enabled,
                        .HideFloating = &options_.HideToolBar_OnDeactivate});
  // The standard bar is not used by the browser.
  toolBarBase_->hide();
  toolBarBase_->setEnabled(false);
}

void TMolvoWindow::UpdateToolBarActions() {
  // isVisibleTo tells whether the bar would show if the window did. isVisible would be false for
  // every bar until the window itself is on the screen, and the marks would start out wrong.
  if (QAction* a = Action(QStringLiteral("Options_ToolBarBrowser"))) a->setChecked(toolBarBrowser_->isVisibleTo(this));
  if (QAction* a = Action(QStringLiteral("Options_StatusBar"))) a->setChecked(statusBar()->isVisibleTo(this));
  if (QAction* a = Action(QStringLiteral("Options_EnableDocking"))) {
    a->setChecked(options_.Main_Docking_Enabled);
    a->setEnabled(toolBarBrowser_->isVisibleTo(this));
  }
  if (QAction* a = Action(QStringLiteral("Options_DockToolBars"))) {
    // Docking has something to do when the bar floats or is hidden, so the entry is disabled for a
    // visible, docked bar.
    a->setEnabled(toolBarBrowser_->isFloating() || !toolBarBrowser_->isVisibleTo(this));
  }
}

void TMolvoWindow::ResetPlacement() {
  const suite::TScreenSize screen = suite::PrimaryScreenSize();
  // Leaves the maximized or minimized state first, so that the rectangle set next applies to the
  // window.
  showNormal();
  suite::PlaceOnScreen(this, QRect(0, 0, screen.Width * 23 / 32, screen.Height * 25 / 32));
  toolBars_.DockAll();
}

void TMolvoWindow::customEvent(QEvent* event) {
  if (event->type() == kStartPageEvent) NavigateToPage(startPage_);
}

void TMolvoWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The event also comes when the window loses activation, hence the second test. Moving between
  // two windows of this program does not change the application's state, so the callback given to
  // the host would miss it. The endpoint may not exist yet.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && ipc_) ipc_->OwnActivation();
}

void TMolvoWindow::BringToFront() {
  // Raising and activating do not undo the minimized state, so that comes first.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// ---------------------------------------------------------------------------
// Pages and links

void TMolvoWindow::NavigateToPage(const std::string& url) {
  // Takes a web address or a local name, the latter with an optional fragment. A local page is
  // checked before it is shown, and one that can not be shown ends in a message while the present
  // page stays.
  if (!browser_) {
    RemoteMessage("NavigateTo: WebBrowser Component not initialized!", suite::mtError, 0);
    return;
  }
  if (url.empty()) {
    // Set before each load begun here; OnNavigate clears it when the engine reports the typed or
    // reload navigation.
    ownLoad_ = true;
    browser_->load(QUrl(QStringLiteral("about:blank")));
    return;
  }
  std::string name = url;
  QUrl target =
      suite::IsURL(name) ? QUrl(QString::fromStdString(url)) : QUrl::fromLocalFile(QString::fromStdString(name));
  // The fragment of a local name stays a fragment.
  if (target.isLocalFile() && name.find('#') != std::string::npos) {
    // The first '#' divides the name: "/l/a.htm#p#2" gives the file "/l/a.htm" and the fragment
    // "p#2". Without the split fromLocalFile would encode the sign as part of the file name, and
    // the page would not be found.
    const size_t hash = name.find('#');
    target = QUrl::fromLocalFile(QString::fromStdString(name.substr(0, hash)));
    target.setFragment(QString::fromStdString(name.substr(hash + 1)), QUrl::DecodedMode);
  }
  // A page that exists but is never served (a folder, a FIFO or a device, a
  // file it may not read, a file with a second name): say why here, rather
  // than leave the user an engine page that says it is not there.
  if (target.isLocalFile()) {
    // The check works on the file system's own bytes, and toLocalFile leaves out query and
    // fragment, so the file alone is examined.
    const QByteArray path = QFile::encodeName(target.toLocalFile());
    const std::string shown = path.toStdString();
    int error = 0;
    std::string why;
    switch (CheckLocalPage(shown, error)) {
      case TPageProblem::None:
      // A missing page goes on like a good one: the engine's own page then tells the user that it
      // is not there.
      case TPageProblem::Missing:
        break;
      case TPageProblem::Folder:
        why = "Molvo: \"" + shown + "\" is a folder, not a page!";
        break;
      case TPageProblem::NotAFile:
        why = "Molvo: \"" + shown + "\" is not a page (only plain files are shown)!";
        break;
      case TPageProblem::Unreadable:
        why = "Molvo: the page \"" + shown + "\" can not be read: " + std::strerror(error) + "!";
        break;
      case TPageProblem::Linked:
        why = "Molvo: the page \"" + shown +
              "\" has more than one name on disk (a hard link): it is not shown, as it may be a private file!";
        break;
    }
    if (!why.empty()) {
      RemoteMessage(why, suite::mtError, 0);
      return;
    }
  }
  ownLoad_ = true;
  // A local page is shown at its lesson address.
  page_->Show(target);
}

void TMolvoWindow::NavigateTo(const std::string& url) { NavigateToPage(url); }

// Returning false stops the navigation. Loads begun by the program and reloads pass before the
// other tests, so a sequence can show its pages while it runs. The last argument is ignored:
// frames follow the same rules as the main page.
bool TMolvoWindow::OnNavigate(const QUrl& url, QWebEnginePage::NavigationType type, bool) {
  if (type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeReload) {
    ownLoad_ = false;
    return true;
  }
  // From here on it is a link, a form or a script that navigates, and it must not disturb commands
  // still under way.
  if (queue_->SequenceRunning() || queue_->IsLaunching()) return false;
  // A click on a command link is reported by the page's capture; what else
  // navigates to one is a script, which runs no command.
  const std::string text = UrlText(url);
  if (!CommandLinkCommands(text, std::nullopt).empty()) {
    status0_->setText(QString::fromLatin1(kScriptCommandRefused));
    return false;
  }
  // The loop goes on until loadFinished lowers the flag.
  StartAnimation(TAnimationRuns::Loop);
  return true;
}

void TMolvoWindow::OnUrlChanged(const QUrl& url) {
  HandleSameDocumentCommand(page_, url, [this] { status0_->setText(QString::fromLatin1(kScriptCommandRefused)); });
}

void TMolvoWindow::StartAnimation(TAnimationRuns runs) { animate_->StartAnimation(runs); }

void TMolvoWindow::ViewSource() {
  // The count starts at 4: three uses return false and show nothing, the fourth opens the window
  // and sets the count back to 4.
  if (viewSource_.Use()) ShowPageSource(this, page_);
}

// False means that the link holds no command and nothing was queued. All commands of one link
// carry the same number from NewLink, which tells them from those of another click.
bool TMolvoWindow::HandleCommandLink(const std::string& url, const std::optional<std::string>& assistant) {
  const std::vector<std::string> commands = CommandLinkCommands(url, assistant);
  if (commands.empty()) return false;
  const uint64_t link = queue_->NewLink();
  for (const std::string& command : commands) queue_->AddCommand(command, link);
  return true;
}

void TMolvoWindow::HandleTargetLink(const std::string& url, const std::string& target, TLinkAnimation animation) {
  const TTargetRules rules{options_.NoNewFrame, options_.AllInAssistant};
  const std::vector<std::string> commands = TargetLinkCommands(url, target, rules);
  // No commands for an address that is not empty means the window name was refused, and the user
  // is told. An empty address gives no message and queues nothing.
  if (commands.empty() && !url.empty()) {
    status0_->setText(QStringLiteral("Molvo: a link aimed at an unusable window name was refused"));
  } else {
    const uint64_t link = queue_->NewLink();
    for (const std::string& command : commands) queue_->AddCommand(command, link);
  }
  // A caller that did not start the animation passes Keep, as ToolMessage does, so that a loop
  // begun elsewhere goes on.
  if (animation == TLinkAnimation::Stop) StopAnimationLoop();
}

// The text alone decides what happens; the sender's id is not used. A malformed command or target
// text is dropped without a message, and text of neither kind is queued unchanged, without a link
// number.
void TMolvoWindow::ToolMessage(int32_t, const std::string& text) {
  const TAssistantText parsed = ParseAssistantText(text);
  switch (parsed.kind) {
    case TAssistantText::Command:
      if (!parsed.malformed) HandleCommandLink(parsed.url, parsed.name);
      return;
    case TAssistantText::Target:
      if (!parsed.malformed) HandleTargetLink(parsed.url, parsed.name, TLinkAnimation::Keep);
      return;
    case TAssistantText::Other:
      queue_->AddCommand(text);
      return;
  }
}

// The page is loaded first and the question about the home page follows, so refusing it still
// leaves the new page shown. An empty address shows the blank page and is not offered as home
// page. The choice reaches the stored settings when the window closes.
void TMolvoWindow::OpenPageDialog() {
  auto dialog = MakeGoToURLDialog(options_, this, hooks_.ChooseFile);
  if (dialog->exec() != QDialog::Accepted) return;
  const std::string url = dialog->GetURL();
  NavigateToPage(url);
  if (dialog->RegisterAsHome() && !url.empty() &&
      Ask(QStringLiteral("The current page will be defined as \"Home Page\", as requested.\r\nAre you sure?"),
          QMessageBox::Information) == QMessageBox::Yes) {
    options_.CurrentHomePage = url;
  }
}

void TMolvoWindow::ShowDocumentResource(const QString& name, const QString& caption) {
  suite::ShowDocument(this, name, caption, [this](const QString& error) { ReportException(error.toStdString()); });
}

void TMolvoWindow::ShowAbout() {
  suite::TAboutInfo info;
  suite::ShowAboutBox(info, this);
}

// ---------------------------------------------------------------------------
// Tools

void TMolvoWindow::RunTool(const std::string& key) {
  if (queue_->SequenceRunning() || queue_->IsLaunching()) return;
  // The tick count gives the instance a name that changes from one start to the next: "zelk" at
  // tick 1234567 queues "zelk(User_0012D687).Open".
  queue_->AddCommand(key + "(User_" + Hex8(TickCount()) + ").Open");
  StartAnimation(TAnimationRuns::Once);
}

void TMolvoWindow::UpdateToolList() {
  if (!toolsMenu_) return;
  // Clears what stands above the separator, be it tools or the "(No Opened Tool...)" entry.
  // actions() returns a list of its own, so removing entries does not disturb the loop.
  for (QAction* action : toolsMenu_->actions()) {
    if (action == toolListSeparator_) break;
    toolsMenu_->removeAction(action);
    // Deleted later, because this can run while one of these entries is still handling its click:
    // activating a tool may report back through OnToolActivated, which rebuilds the list.
    action->deleteLater();
  }
  const auto tools = ipc_ ? ipc_->GetToolList(TAloneTools::Include) : std::vector<TToolListEntry>{};
  const int32_t active = ipc_ ? ipc_->GetActiveToolID() : 0;
  for (const auto& tool : tools) {
    auto* entry = new QAction(QString::fromStdString(tool.Title), toolsMenu_);
    entry->setData(tool.ID);
    entry->setCheckable(true);
    entry->setChecked(tool.ID == active);
    entry->setStatusTip(QStringLiteral("Switch to this tool"));
    // The id is copied for the handler, since the entry it comes from belongs to a list that goes
    // away with this call.
    const int32_t id = tool.ID;
    connect(entry, &QAction::triggered, this, [this, id] {
      if (ipc_) ipc_->ActivateWindow(id);
    });
    // Each entry goes directly before the separator, which keeps the tools in the order of the
    // list.
    toolsMenu_->insertAction(toolListSeparator_, entry);
  }
  if (tools.empty()) {
    auto* none = new QAction(QStringLiteral("(No Opened Tool...)"), toolsMenu_);
    none->setEnabled(false);
    toolsMenu_->insertAction(toolListSeparator_, none);
  }
  for (const char* name : {"Tools_CloseAll", "Tools_ToggleAllTools", "Tools_ToggleToolsOnTop"}) {
    if (QAction* a = Action(QString::fromLatin1(name))) a->setEnabled(!tools.empty());
  }
}

// Callers go on with Yes alone, so No, Cancel and closing the box, which counts as Cancel, all
// mean no.
QMessageBox::StandardButton TMolvoWindow::Ask(const QString& text, QMessageBox::Icon icon) {
  if (hooks_.Ask) return hooks_.Ask(this, text, icon);
  QMessageBox box(icon, QStringLiteral("Molvo"), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Two questions may follow each other. The sequence is stopped after the first Yes, and refusing
// the second leaves the tools open but does not start the sequence again.
void TMolvoWindow::CloseAllToolsAsk() {
  if (queue_->SequenceRunning()) {
    if (Ask(QStringLiteral("Molvo: a automated sequence is currently executing! \r\nAre you sure to abort the "
                           "sequence?"),
            QMessageBox::Warning) != QMessageBox::Yes) {
      return;
    }
    queue_->StopSequence();
  }
  CloseAllTools(TClosingFor::ToolsCommand);
}

// True means that no tool stands in the way: there is no endpoint, no tool was open, or all have
// ended. False means the user refused or cancelled, or a tool could not be told to exit.
bool TMolvoWindow::CloseAllTools(TClosingFor closingFor) {
  if (!ipc_) return true;
  bool result = true;
  closing_ = new TClosingToolsDialog(*this, *ipc_);
  // The dialog is made before the question because it knows whether there is anything to close;
  // without tools nothing is asked. This call also chooses the first target for exec().
  if (closing_->PickNextTool()) {
    if (Ask(QStringLiteral("Molvo: all opened Tools and Assistants will be closed!\r\nAre you sure?"),
            QMessageBox::Information) != QMessageBox::Yes) {
      result = false;
    } else {
      // While exec() runs, the endpoint's reports of ended tools reach the dialog through
      // closing_. It is accepted once the last tool is gone.
      if (closing_->exec() != QDialog::Accepted) result = false;
      if (closingFor != TClosingFor::BrowserClose) UpdateToolList();
    }
  }
  delete closing_;
  // From here on the end of a tool refreshes the menu again.
  closing_ = nullptr;
  return result;
}

void TMolvoWindow::CancelClosingDialog() {
  // Just ends exec() with a rejection; CloseAllTools, which is waiting there, deletes the dialog.
  if (closing_) closing_->reject();
}

void TMolvoWindow::closeEvent(QCloseEvent* event) {
  // Both keys must be down. The keyboard's state is asked for at this moment, as the last event
  // handled may be older. Holding them leaves the tools open and skips their question, but not the
  // one about a running sequence.
  const bool forced = hooks_.CtrlShiftHeld
                          ? hooks_.CtrlShiftHeld()
                          : (QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ==
                                (Qt::ControlModifier | Qt::ShiftModifier);
  if (queue_->SequenceRunning() &&
      Ask(QStringLiteral("Molvo: a automated sequence is currently executing! \r\nAre you sure to abort the "
                         "sequence?"),
          QMessageBox::Warning) != QMessageBox::Yes) {
    event->ignore();
    return;
  }
  queue_->StopSequence();
  if (!forced && !CloseAllTools(TClosingFor::BrowserClose)) {
    event->ignore();
    return;
  }
  event->accept();
  // The settings are saved once, though a window can be closed more than once. Without an endpoint
  // they were never read, and writing them would replace the stored ones with defaults.
  if (closed_ || !ipc_) return;
  closed_ = true;
  suite::GetFormPlacement(this, options_.Main_Left, options_.Main_Top, options_.Main_Width, options_.Main_Height,
                          options_.Main_Maximized);
  // The placement, the bars' state, the user folder and the version all go into options_ before
  // the record is written.
  toolBars_.SaveState();
  options_.RegUserPath = ipc_->GetStoredUserFolder();
  options_.ExeVersion = kExeVersion;
  WriteMolvoSetup(userKey_, options_, [this](const std::string& text) { ReportException(text); });
}

// ---------------------------------------------------------------------------
// Queue host

bool TMolvoWindow::FindTool(const std::string& instance, int32_t& id) { return ipc_->FindTool(instance, id); }
// Forwarders like this one use the endpoint untested, unlike LaunchInstance or UserFolder, which
// give an empty result without one. They may be called only after it was created.
std::string TMolvoWindow::ToolTitle(int32_t id) { return ipc_->GetToolTitle(id); }
bool TMolvoWindow::SendToTool(int32_t id, const std::string& text) { return ipc_->SendToTool_Command(id, text); }
std::string TMolvoWindow::LaunchInstance() { return ipc_ ? ipc_->GetLaunchInstance() : std::string(); }
void TMolvoWindow::SetLaunchInstance(const std::string& instance) {
  if (ipc_) ipc_->SetLaunchInstance(instance);
}
int32_t TMolvoWindow::ExitingToolID() { return ipc_->GetExitingToolID(); }
void TMolvoWindow::SetExitingToolID(int32_t id) { ipc_->SetExitingToolID(id); }
void TMolvoWindow::SetSequenceRunning(bool running) {
  if (ipc_) ipc_->SetSequenceRunning(running);
}
bool TMolvoWindow::IsPlaceInhibited() { return ipc_->IsPlaceInhibited(); }
std::string TMolvoWindow::UserFolder() {
  std::string folder = ipc_ ? ipc_->GetUserFolder() : std::string();
  // A folder gets exactly one closing slash, so "/home/x" becomes "/home/x/". An empty folder
  // stays empty, since a lone slash would mean the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The box is shown through the endpoint, so without one this does nothing.
void TMolvoWindow::RemoteMessage(const std::string& text, suite::TMsgDlgType type, int32_t wnd) {
  if (ipc_) ipc_->RemoteMessageDlg(text, type, {suite::mbOK}, 0, false, wnd);
}

void TMolvoWindow::ActivateWindowRemote(int32_t wnd) {
  if (ipc_) ipc_->ActivateWindowRemote(wnd);
}

int32_t TMolvoWindow::BrowserWindowID() { return ipc_ ? ipc_->ProgramID() : 0; }

// The arguments go to the program as a list, without a shell, so spaces and quotes in them need no
// escaping. The program is detached and lives on when the browser closes; the result tells whether
// it could be started.
bool TMolvoWindow::StartProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder) {
  QStringList list;
  for (const std::string& arg : args) list.append(QString::fromStdString(arg));
  return QProcess::startDetached(QString::fromStdString(program), list, QString::fromStdString(folder));
}

std::string TMolvoWindow::ToolProgram(const suite::TToolInfo& tool) {
  // A tool without a program file has an empty path, and the hook is not asked for it.
  if (suite::ProgramFileName(tool).empty()) return {};
  if (hooks_.ToolProgram) return hooks_.ToolProgram(tool);
  return suite::ToolProgramPath(tool);
}

bool TMolvoWindow::OpenWithDesktop(const std::string& target) {
  if (hooks_.OpenDesktop) return hooks_.OpenDesktop(target);
  std::string name = target;
  const QUrl url =
      suite::IsURL(name) ? QUrl(QString::fromStdString(target)) : QUrl::fromLocalFile(QString::fromStdString(name));
  return QDesktopServices::openUrl(url);
}

void TMolvoWindow::PlaceMainWindow(const suite::TWindowPlace& place) {
  // A window that is not on the screen is left alone; the command to place it is dropped, not kept
  // for later.
  if (!isVisible()) return;
  suite::TQtForm form(this);
  suite::TLessonCommandParser::ApplyPlace(form, place);
}

void TMolvoWindow::ShowWaitProgress(int32_t max, int32_t position, const std::string& hint) {
  // A changed maximum marks a new wait: the hint is set and the bar shown. Further calls with the
  // same maximum just move the bar, and a new hint passed with them is ignored.
  if (max != progress_->maximum()) {
    progress_->setMaximum(max);
    progress_->setToolTip(QString::fromStdString(hint));
    progress_->show();
  }
  progress_->setValue(position);
  // Repeated on each call, as a link under the mouse may have put its address there in between.
  status0_->setText(progress_->toolTip());
}

void TMolvoWindow::HideWaitProgress() {
  if (!progress_) return;
  // The waiting hint leaves the status bar with the bar.
  if (!progress_->toolTip().isEmpty() && status0_->text() == progress_->toolTip()) status0_->clear();
  progress_->hide();
  progress_->setValue(0);
  // The maximum of 0 makes the next wait count as new: a wait of 20 after another of 20 would
  // otherwise find its maximum unchanged and leave the bar hidden.
  progress_->setMaximum(0);
  progress_->setToolTip(QString());
}

void TMolvoWindow::StopAnimationLoop() {
  if (animate_) animate_->StopAnimationLoop();
}

void TMolvoWindow::SetTimerRunning(bool running) {
  // With this hook the timer is never started, and whoever set it drives the queue's ticks.
  if (hooks_.ManualTick) return;
  // Starting a running timer would begin its interval anew, so repeated requests could keep
  // putting off the next tick.
  if (running && !commandTimer_.isActive()) {
    commandTimer_.start();
  } else if (!running) {
    commandTimer_.stop();
  }
}

void TMolvoWindow::ReportException(const std::string& text) {
  if (hooks_.ReportException) {
    hooks_.ReportException(text);
    return;
  }
  QMessageBox::critical(this, QStringLiteral("Molvo"), QString::fromStdString(text));
}

}  // namespace browsers
