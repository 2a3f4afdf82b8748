/*
 * Runs the assistant browser's window: one web page with menus, a tool bar and a status bar,
 * joined to the main browser by a message endpoint when one can be made. The constructor sets the
 * parts up in a fixed order, since the endpoint names the user, the user picks the settings, and
 * the tool bar works on those settings. Pages are shown through NavigateTo, while command links
 * and links to other windows are turned into text and posted to Molvo instead. Commands from Molvo
 * come in through OnMolvoExecCommand. A shared busy bracket keeps guarded menu actions and closing
 * from overlapping, and the first accepted close saves the settings.
 */
#include "browsers/ui/WenoWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <tuple>

#include "suite/ui/AboutBox.h"
#include "browsers/ui/OpenPageDialogs.h"
#include "browsers/Links.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "suite/WideText.h"

namespace browsers {

TWenoWindow::TWenoWindow(const std::vector<std::string>& args, TBrowserHooks hooks, QWidget* parent)
    : QMainWindow(parent), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("WENOMainForm"));
  // Every window of the program shows its icon.
  suite::UseProgramIcon(suite::TProgram::Weno);
  suite::InitDocumentResources();
  // The folder the program was started in, with a closing slash. OpenTopic resolves names against
  // it, so later changes of the current directory have no effect on them.
  baseFolder_ = QDir::currentPath().toStdString() + "/";
  page_ = new TWebPage(this);
  browser_ = new QWebEngineView(this);
  browser_->setPage(page_);
  setCentralWidget(browser_);
  status0_ = new QLabel(this);
  status1_ = new QLabel(this);
  // The stretch factors share the width 7 to 3: page titles, link texts and refusals go to the
  // wide left field.
  statusBar()->addWidget(status0_, 7);
  statusBar()->addWidget(status1_, 3);

  // 1. The endpoint; without it the assistant is a plain page viewer.
  host_ = std::make_unique<TBrowserIPCHost>(this, hooks_);
  // A failure in here leaves tool_ null and the window goes on without it, which is why later code
  // tests tool_ before each use.
  try {
    tool_ = std::make_unique<suite::TIPCTool>("weno.", *host_, args);
    tool_->SetToolNumber(3);
    // Both handlers are set before Activate, so a request that comes as soon as the endpoint is
    // live finds them in place.
    tool_->OnExecCommand = [this](suite::TIPCTool&, const std::string& text, suite::TCommandResult& result) {
      OnMolvoExecCommand(result, text);
    };
    tool_->OnGetPlaceForm = [this](suite::TIPCTool&, const std::string& name, suite::TFormRef*& form,
                                   suite::TWindowPlace&) {
      // The caller gets a bare pointer, so the form has to outlive this call. The next request for
      // "Main" replaces it and ends the earlier pointer's life; other names leave the caller's
      // form untouched.
      static thread_local std::unique_ptr<suite::TQtForm> mainForm;
      if (EqualsNoCase(name, "Main")) {
        mainForm = std::make_unique<suite::TQtForm>(this);
        form = mainForm.get();
      }
    };
    tool_->Activate("Assistant");
  } catch (const std::exception& e) {
    if (hooks_.ReportException) {
      hooks_.ReportException(std::string("TWENOMainForm.CreateActivateMolvoIPC\r\n") + e.what());
    }
    // Activate may throw after the object was made; dropping it here means a half-started endpoint
    // is never used.
    tool_.reset();
  }

  // 2. Settings.
  if (tool_) userKey_ = tool_->GetUserName();
  // Used without an endpoint as well as for an empty user name. closeEvent writes under the same
  // key, so it must not change while the window lives.
  if (userKey_.empty()) userKey_ = "\\DefaultUser";
  Read_WENOSetup(userKey_, options_, hooks_.ReportException);

  // Menus and actions.
  const QMap<QString, QMenu*> menus = BuildMenus(this, menuBar(), MenuTable(), [this](const TActionRow& row) {
    // The menu argument is null because only the action is made here. Unless its row says
    // afUnguarded, the handler runs inside the busy bracket.
    return AddAction(nullptr, row.Id, row.Caption, QKeySequence(row.Shortcut), row.Handler, !(row.Flags & afUnguarded));
  });
  // The lookup goes by caption, ampersand included. Changing "&Molvo" in MenuTable alone would
  // give a null menu here, and the visibility call below would crash.
  molvoMenu_ = menus.value(QStringLiteral("&Molvo"));
  contextMenu_ = new QMenu(this);
  // 6. The Molvo menu only when the assistant works for a main browser.
  molvoMenu_->menuAction()->setVisible(tool_ && !tool_->RunsAlone());
  InstallPagePopup(browser_,
                   {Action(QStringLiteral("ABrowser_BackAction")), Action(QStringLiteral("ABrowser_ForwardAction")),
                    Action(QStringLiteral("Molvo_SwitchToMolvo")), Action(QStringLiteral("FilePrint")),
                    Action(QStringLiteral("ABrowser_RefreshAction"))});
  for (const char* name : {"Assistant_ToolBar", "Assistant_EnableDocking", "Assistant_StatusBar"}) {
    contextMenu_->addAction(Action(QString::fromLatin1(name)));
  }

  // 7. Tool bar.
  toolBar_ = new QToolBar(QStringLiteral("Assistant"), this);
  toolBar_->setObjectName(QStringLiteral("ToolBarAssistant"));
  animate_ = new TToolBarAnimate(this);
  animate_->SetResource(QStringLiteral("WenoAnimateRes"));
  toolBar_->addWidget(animate_);
  // The bar's buttons are its own actions, so the simplified bar can hide
  // some of them while the menu keeps every entry.
  for (const char* name : {"ABrowser_Home", "ABrowser_OpenAction", "ABrowser_BackAction", "ABrowser_ForwardAction",
                           "ABrowser_StopAction", "ABrowser_RefreshAction"}) {
    QAction* action = Action(QString::fromLatin1(name));
    // text() returns a copy, so removing the ampersand leaves the menu entry and its access key as
    // they are.
    auto* button = new QAction(action->icon(), action->text().remove(QLatin1Char('&')), toolBar_);
    button->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Button"));
    // The button only triggers the menu's action, so both share one handler and one busy guard.
    connect(button, &QAction::triggered, action, &QAction::trigger);
    // Enabled as its action is (Back and Forward follow the page's history).
    button->setEnabled(action->isEnabled());
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    toolBar_->addAction(button);
  }
  // The Menu button: the window's menu entries dropped down below it.
  buttonMenu_ = new QMenu(this);
  buttonMenu_->setObjectName(QStringLiteral("ButtonMenuPopup"));
  for (QAction* entry : menuBar()->actions()) {
    // This takes over the same QMenu objects, not copies. It must come after the Molvo menu's
    // visibility is settled, because a menu hidden at this point is left out of the drop-down.
    if (entry->menu() && entry->isVisible()) buttonMenu_->addMenu(entry->menu());
  }
  menuButton_ = new QToolButton(toolBar_);
  menuButton_->setObjectName(QStringLiteral("ToolButton_Menu"));
  menuButton_->setText(QStringLiteral("Menu"));
  menuButton_->setIcon(suite::ThemeIcon("application-menu"));
  menuButton_->setToolTip(QStringLiteral("Menu (Ctrl+M)"));
  menuButton_->setStatusTip(QStringLiteral("Menu"));
  toolBar_->addWidget(menuButton_);
  QAction* menuAction = AddAction(nullptr, QStringLiteral("ABrowser_Menu"), QStringLiteral("&Menu"),
                                  QKeySequence(QStringLiteral("Ctrl+M")), [this] { DropButtonMenu(); });
  // The action is in no menu, so it has to be added to the window itself for Ctrl+M to work.
  addAction(menuAction);
  connect(menuButton_, &QToolButton::clicked, menuAction, &QAction::trigger);
  suite::ShowPicturesOnly(toolBar_);
  // Set before Initialize, so that a change reported while the bars are first arranged also
  // reaches the check marks.
  toolBars_.OnChange = [this](suite::TToolBarHandler&) { UpdateToolBarActions(); };
  // The handler receives pointers into options_, not values, so the settings must be read before
  // this and options_ must stay in place as long as the handler is used. Only the first of the
  // four bar slots is filled.
  toolBars_.Initialize(
      {.Window = this,
       .Bars = {toolBar_, nullptr, nullptr, nullptr},
       .Settings = {suite::TToolBarSettings{&options_.Assistant_ToolBarVisible, &options_.Assistant_ToolBarFloating,
                                            &options_.Assistant_ToolBarAlign, &options_.Assistant_ToolBarRect},
                    suite::TToolBarSettings{}, suite::TToolBarSettings{}, suite::TToolBarSettings{}},
       .StatusBar = statusBar(),
       .StatusVisible = &options_.Assistant_StatusBarVisible,
       .PopupMenu = contextMenu_,
       .DockingEnabled = &options_.Assistant_DockingEnabled,
       .HideFloating = &options_.HideToolBar_OnDeactivate});
  // 8-9.
  SetReducedToolBar(options_.ToolBarReduced);
  // An empty title gives "Assistant - [Unnamed]". Titles of loaded pages are passed on with
  // TellBrowser instead of Quiet.
  SetCaption(QString(), suite::TTitleNotice::Quiet);
  // 10.
  if (options_.DefaultHomePage.empty()) {
    // Happens only when the settings hold no default page. The current home page is then replaced
    // too, even if one was stored.
    options_.DefaultHomePage = QCoreApplication::applicationDirPath().toStdString() + "/Weno_DefaultHomePage.htm";
    options_.CurrentHomePage = options_.DefaultHomePage;
  }
  // Placement: the right-hand strip of the screen, a saved place, or the
  // place of a previous assistant or of a Place sub-command.  The strip
  // starts where the frame of the main browser's first place ends (its inner
  // area is the left 23/32 of the screen), so the two frames touch.
  const suite::TScreenSize screen = suite::PrimaryScreenSize();
  // On a screen of 1920 by 1080 with side frames of 4 pixels each, left is 1380 + 8 = 1388, the
  // width 532 and the height 1012, the division dropping the half pixel.
  suite::PlaceFrameOnScreen(this, [screen](const QMargins& frame) {
    const int left = screen.Width * 23 / 32 + frame.left() + frame.right();
    return QRect(left, 0, screen.Width - left, screen.Height * 30 / 32);
  });
  if (tool_) {
    suite::TQtForm form(this);
    const suite::TPlaceFields saved{options_.Assistant_Left, options_.Assistant_Top, options_.Assistant_Width,
                                    options_.Assistant_Height, options_.Assistant_Maximized};
    // The stored place goes in as the proposal, and the endpoint's answer is put back through the
    // same fields, so the check and the restore below work on the final choice.
    saved.Set(tool_->GetStartPlacement(form, "WENOMainForm", "Assistant", saved.Get()).Place);
  }
  // A place left on a larger screen: the strip beside the browser again.
  if (!suite::PlaceSuitsScreen(
          QRect(options_.Assistant_Left, options_.Assistant_Top, options_.Assistant_Width, options_.Assistant_Height)))
    options_.Assistant_Left = options_.Assistant_Top = options_.Assistant_Width = options_.Assistant_Height = -1;
  // Four values of -1, also the defaults of TAssistOptions, mean that no place is known. The strip
  // set above then stays, so it has to be set before this call.
  suite::RestoreFormPlacement(this, options_.Assistant_Left, options_.Assistant_Top, options_.Assistant_Width,
                              options_.Assistant_Height, options_.Assistant_Maximized);

  // Page events.
  page_->OnNavigate = [this](const QUrl& url, QWebEnginePage::NavigationType type, bool) {
    // The main-frame flag is dropped on purpose of the rule itself: navigations in sub-frames are
    // judged just like those of the whole page.
    return OnNavigate(url, type);
  };
  page_->OnLinkClicked = [this](const QString& href, const QString& target) {
    if (Blocked()) return;
    // The capture reports no window for a local file; nor is one opened here.
    if (!target.isEmpty() && QUrl(href).isLocalFile()) return;
    // An empty target marks a command link. With a target, the assistant opens no window of its
    // own but sends Molvo the window's name and the address.
    if (target.isEmpty()) {
      ForwardCommandLink(UrlText(href));
    } else {
      animate_->StartAnimation(TAnimationRuns::Loop);
      PostNavigation(BuildAssistantText(kHiddenLinkPrefix, target.toStdString(), UrlText(href)));
      animate_->StopAnimationLoop();
    }
  };
  page_->OnNewWindow = [this](const QUrl& url) {
    const std::string text = UrlText(url);
    // "res:" is looked for anywhere in the text and in any case, not just at its start.
    if (Blocked() || FindNoCase(text, "res:") != std::string::npos) return;
    animate_->StartAnimation(TAnimationRuns::Loop);
    // The hidden page learns only the address, so the window name is sent empty.
    PostNavigation(BuildAssistantText(kHiddenLinkPrefix, "", text));
    animate_->StopAnimationLoop();
  };
  connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    HandleSameDocumentCommand(page_, url, [this] { status0_->setText(QString::fromLatin1(kScriptCommandRefused)); });
  });
  // The result of the load is ignored, so the animation also stops after a failed one.
  connect(page_, &QWebEnginePage::loadFinished, this, [this] { animate_->StopAnimationLoop(); });
  connect(page_, &QWebEnginePage::linkHovered, this,
          [this](const QString& url) { status0_->setText(QString::fromStdString(LinkStatusText(UrlText(url)))); });
  connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
    status0_->setText(title);
    SetCaption(title, suite::TTitleNotice::TellBrowser);
  });
  FollowApplicationState(this, toolBars_);

  // 12. The command line's page once the window runs.
  launchTimer_.setSingleShot(true);
  launchTimer_.setInterval(60);
  // Waits for the event loop, so the window is complete before the first page loads. Without an
  // endpoint the name stays empty and OpenTopic shows the default home page.
  connect(&launchTimer_, &QTimer::timeout, this, [this] {
    std::string file;
    if (tool_) tool_->GetFileParam("", file);
    OpenTopic(file);
  });
  launchTimer_.start();
}

// The endpoint goes first because its handlers use this window. The page is deleted here rather
// than left to the QObject parent, which would do it after the window's members are gone while the
// page's callbacks still refer to them. The view lets go of the page before that.
TWenoWindow::~TWenoWindow() {
  tool_.reset();
  browser_->setPage(nullptr);
  delete page_;
  page_ = nullptr;
}

// Searches by object name through all levels of children, so it also finds the "_Button" actions
// owned by the tool bar. An unknown name gives null, and names must be unique for the right action
// to be found.
QAction* TWenoWindow::Action(const QString& name) const { return findChild<QAction*>(name); }

QAction* TWenoWindow::AddAction(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                                const std::function<void()>& run, bool guarded) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!key.isEmpty()) action->setShortcut(key);
  connect(action, &QAction::triggered, this, [this, run, guarded] {
    // Exit needs this path: inside the bracket, closeEvent would find the window busy with its own
    // action and refuse to close.
    if (!guarded) {
      run();
      return;
    }
    // True means that someone else holds the bracket. The action is then dropped, not queued, and
    // EndBusy is not called, since that would release the other's bracket.
    if (BeginBusy()) return;
    run();
    EndBusy();
  });
  if (menu) menu->addAction(action);
  return action;
}

// The constructor calls this before the tool bar exists. That works because the handlers capture
// the window and read its members only when they run. The row names are the object names that
// Action looks up, so renaming one means changing its users too.
std::vector<TActionRow> TWenoWindow::MenuTable() {
  std::vector<TActionRow> file = {
      {"ABrowser_Home", "&Home Page", {}, "Ctrl+H", "go-home", [this] { NavigateTo(options_.CurrentHomePage); }},
      {"ABrowser_OpenAction", "&Open Page", {}, "Ctrl+O", "document-open", [this] { OpenPageDialog(); }},
  };
  // The prefix becomes part of the action names, which the constructor uses for the popup and the
  // tool bar.
  for (TActionRow& row : PageNavigationRows(browser_, QStringLiteral("ABrowser_"))) file.push_back(std::move(row));
  file.push_back(SeparatorRow());
  for (TActionRow& row :
       PrintRows(browser_, this, QStringLiteral("FilePrintPreview"), QStringLiteral("FilePrint"), hooks_)) {
    file.push_back(std::move(row));
  }
  // The hidden entries have no work of their own.
  file.insert(file.end(),
              {
                  {"FileExit", "E&xit", {}, "Alt+X", nullptr, [this] { close(); }, afUnguarded},
                  {"FileCommand", "Command", {}, "Shift+Ctrl+Z", nullptr, [] {}, afHidden | afDisabled},
                  {"Option_ViewDebugList", "Debug List", {}, "Shift+Ctrl+K", nullptr, [] {}, afHidden | afDisabled},
              });
  return {
      MenuRow(QStringLiteral("&File"), {}, 0, std::move(file)),
      MenuRow(QStringLiteral("&Molvo"), QStringLiteral("MolvoMenuItems"), 0,
              {
                  {"Molvo_SwitchToLast",
                   "Switch to &Last",
                   {},
                   "F7",
                   nullptr,
                   [this] {
                     if (tool_ && !tool_->RunsAlone()) tool_->ActivateWindow(tool_->GetLastToolID());
                   }},
                  {"Molvo_SwitchToMolvo",
                   "Switch to &Molvo",
                   {},
                   "Ctrl+F7",
                   nullptr,
                   [this] {
                     // The test is made on each use because this action is also in the page's
                     // popup, which is there even when the Molvo menu is hidden.
                     if (tool_ && !tool_->RunsAlone()) tool_->ActivateWindow(tool_->GetMolvoID());
                   }},
                  {"Molvo_SwitchAllTools",
                   "Switch to &Next",
                   {},
                   "Shift+F7",
                   nullptr,
                   [this] {
                     if (tool_ && !tool_->RunsAlone()) tool_->ActivateWindow(tool_->GetNextToolID(tool_->ProgramID()));
                   }},
              }),
      MenuRow(QStringLiteral("&Options"), {}, 0,
              {
                  {"Assistant_ToolBar",
                   "&Assistant Tool Bar",
                   {},
                   {},
                   nullptr,
                   [this] { toolBars_.ToggleToolBar(toolBar_); },
                   afCheckable},
                  {"Assistant_EnableDocking",
                   "&Dockable ToolBar",
                   {},
                   {},
                   nullptr,
                   [this] { toolBars_.ToggleDocking(); },
                   afCheckable},
                  {"Assistant_StatusBar",
                   "&StatusBar",
                   {},
                   {},
                   nullptr,
                   [this] { toolBars_.ToggleStatusBar(); },
                   afCheckable},
                  {"Assistant_LittleBar", "&Simplified Tool Bar", {}, {}, nullptr, [this] { SetReducedToolBar(true); }},
                  {"Assistant_BigBar", "&Full Tool Bar", {}, {}, nullptr, [this] { SetReducedToolBar(false); }},
                  {"Options_FindInPage", "&Find (in this page)", {}, {}, nullptr, [this] { FindInPage(this, page_); }},
                  {"Options_ViewSource",
                   "&View Source",
                   {},
                   "Shift+Ctrl+H",
                   nullptr,
                   [this] {
                     if (viewSource_.Use()) ShowPageSource(this, page_);
                   },
                   afKeyOnly},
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
                   },
                   afWindowKey},
              }),
      MenuRow(QStringLiteral("&Help"), {}, 0,
              {
                  {"HelpIndex", "H&elp", {}, {}, nullptr, [] {}, afDisabled},
                  {"Help_About",
                   "&About...",
                   {},
                   {},
                   nullptr,
                   [this] {
                     suite::TAboutInfo info;
                     info.ShortTitle = QStringLiteral("WENO");
                     info.Title = QStringLiteral("Assistant Browser");
                     info.VersionHint = QStringLiteral("m-Wno Version: %1 (%2)");
                     suite::ShowAboutBox(info, this);
                   }},
              }),
  };
}

void TWenoWindow::OpenPageDialog() {
  auto dialog = MakeOpenTopicDialog(options_, this, hooks_.ChooseFile);
  if (dialog->exec() != QDialog::Accepted) return;
  const std::string url = dialog->GetURL();
  // NavigateTo, unlike OpenTopic, leaves CurrentHomePage alone; it changes only after the question
  // below is answered with Yes, and is stored when the window closes.
  NavigateTo(url);
  if (dialog->RegisterAsHome() && !url.empty()) {
    const auto answer = hooks_.Ask
                            ? hooks_.Ask(this,
                                         QStringLiteral("The current page will be defined as \"Topic Home Page\", as "
                                                        "requested.\r\nAre you sure?"),
                                         QMessageBox::Information)
                            : QMessageBox::question(this, QStringLiteral("Assistant"),
                                                    QStringLiteral("The current page will be defined as \"Topic "
                                                                   "Home Page\", as requested.\r\nAre you sure?"),
                                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) options_.CurrentHomePage = url;
  }
}

void TWenoWindow::DropButtonMenu() {
  menuButton_->setDown(true);
  // The menu's corner is put at the button's lower left. exec returns only once the menu is
  // closed, so the button looks pressed for as long as the menu is open.
  buttonMenu_->exec(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
  menuButton_->setDown(false);
}

// Returns the state before the call. False means the caller now holds the bracket and must end it;
// true means it was held already and the caller must leave it alone.
bool TWenoWindow::BeginBusy() {
  if (tool_) return tool_->BeginBusy();
  const bool was = localBusy_;
  localBusy_ = true;
  return was;
}

// Only for a caller whose BeginBusy returned false. The local state is a flag, not a count, so one
// call frees it whoever set it.
void TWenoWindow::EndBusy() {
  if (tool_) {
    tool_->EndBusy();
  } else {
    localBusy_ = false;
  }
}

std::string TWenoWindow::AssistantName() const {
  const std::string instance = tool_ ? tool_->InstanceName() : std::string("weno.");
  // Cuts off the five characters of "weno.": "weno.Second" gives "Second", while a bare "weno."
  // leaves nothing and falls back to "Assistant".
  const std::string name = instance.size() > 5 ? instance.substr(5) : std::string();
  return name.empty() ? "Assistant" : name;
}

// Links are held back while a sequence runs with a main browser present, or while the directory
// names an instance being launched. Without an endpoint nothing is held back.
bool TWenoWindow::Blocked() {
  if (!tool_) return false;
  return (tool_->Directory().IsSequenceRunning() && tool_->GetMolvoID() != 0) ||
         !tool_->Directory().GetLaunchInstance().empty();
}

bool TWenoWindow::OnNavigate(const QUrl& url, QWebEnginePage::NavigationType type) {
  // The program's own loads and reloads pass even while links are blocked, so an Open command from
  // Molvo still works during a sequence. Back and Forward are not exempt.
  if (type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeReload) return true;
  if (Blocked()) return false;
  std::string decoded;
  // Decoding comes before the test, so a command written with percent codes is recognised as well.
  DecodeURL(UrlText(url), decoded);
  std::string page;
  if (ExtractCommandLink(decoded, page) == 0) return true;
  // A click on a command link is reported by the page's capture; what else
  // navigates to one is a script, which sends no command.
  status0_->setText(QString::fromLatin1(kScriptCommandRefused));
  return false;
}

void TWenoWindow::ForwardCommandLink(const std::string& url) {
  std::string decoded;
  DecodeURL(url, decoded);
  std::string page;
  // A result of 0 means the text holds no command; nothing is posted then.
  if (ExtractCommandLink(decoded, page) == 0) return;
  animate_->StartAnimation(TAnimationRuns::Loop);
  // Without a page part the decoded command goes out as it is. With one, it is wrapped together
  // with this assistant's name.
  PostNavigation(page.empty() ? decoded : BuildAssistantText(kAssistantLinkPrefix, AssistantName(), decoded));
  animate_->StopAnimationLoop();
}

bool TWenoWindow::PostNavigation(const std::string& text) {
  // Recorded before any test, so the list also holds texts that were refused or had no receiver.
  forwarded_.push_back(text);
  // A cut text would run as another command: such a link is refused whole.
  if (!FitsChannelText(text)) {
    status0_->setText(QStringLiteral("The link is too long to be sent to Molvo: it has been ignored"));
    return false;
  }
  // Having no main browser to send to counts as success; false is kept for a text that is too long
  // or a post that failed.
  if (!tool_ || tool_->GetMolvoID() == 0) return true;
  return tool_->BrowserChannel().PostSenderText(suite::ccTextMessage, tool_->ProgramID(), tool_->ProgramID(), text);
}

void TWenoWindow::OnMolvoExecCommand(suite::TCommandResult& result, const std::string& text) {
  // The handler is also called for commands that have already failed. These are only reported to
  // the user, and the result is left as it came.
  if (suite::Failed(result)) {
    QString message;
    if (result == suite::TCommandResult::UnknownCommand) {
      message = QStringLiteral("Error: Unknown m-Wno Command received from Molvo(%1)");
    } else if (result == suite::TCommandResult::SyntaxError) {
      message = QStringLiteral("Error: Molvo Command Sintax Error (%1)");
    } else {
      message = QStringLiteral("Error: Undefined Error during the parsing of the command received from Molvo(%1)");
    }
    suite::TRemoteMessageBox box;
    box.Type = suite::mtError;
    box.Text = message.arg(QString::fromStdString(text)).toStdString();
    if (hooks_.ShowBox) {
      hooks_.ShowBox(box);
    } else {
      suite::ShowSuiteMessageBox(this, box);
    }
    return;
  }
  // Keep "OpenDLG" ahead of "Open", which is its beginning, so that a match on the start of the
  // text cannot take the shorter word.
  static constexpr std::string_view kWords[] = {"OpenDLG", "Open", "Exit"};
  const suite::TLessonCommand command = suite::ReadLessonCommand(text, kWords);
  if (command.Is("OpenDLG")) {
    // Goes through the action, so the dialog opens under the same busy guard as when the user
    // picks it.
    Action(QStringLiteral("ABrowser_OpenAction"))->trigger();
  } else if (command.Is("Open")) {
    // An argument whose end is missing may be cut short, so nothing is opened and the sender gets
    // a syntax error.
    if (command.ArgumentState == suite::TArgumentState::Unclosed) {
      result = suite::TCommandResult::SyntaxError;
      return;
    }
    OpenTopic(command.Argument);
  } else if (command.Is("Exit")) {
    // Closed once the command has ended, outside any busy bracket, so the
    // close query can accept.
    QTimer::singleShot(0, this, [this] { close(); });
  } else {
    result = suite::TCommandResult::UnknownCommand;
  }
}

// The page opened becomes the current home page, so the Home action returns to the last topic and
// not to a fixed page. An empty name goes back to the default.
void TWenoWindow::OpenTopic(const std::string& name) {
  if (name.empty()) {
    options_.CurrentHomePage = options_.DefaultHomePage;
  } else {
    suite::ResolveFileName(name, baseFolder_, options_.CurrentHomePage);
  }
  for (int pass = 0; pass < 3; ++pass) AddRecentTopic(options_.CurrentHomePage);
  NavigateTo(options_.CurrentHomePage);
}

// The default home page is passed as the address to skip, so opening a topic without a name adds
// nothing to the list.
void TWenoWindow::AddRecentTopic(const std::string& url) { AddRecentURL(options_.URLs, url, options_.DefaultHomePage); }

void TWenoWindow::NavigateTo(const std::string& url) {
  if (url.empty()) {
    browser_->load(QUrl(QStringLiteral("about:blank")));
    return;
  }
  // IsURL gets a copy, and the file branch uses the name as that call left it.
  std::string name = url;
  // A local page is shown at its lesson address.
  page_->Show(suite::IsURL(name) ? QUrl(QString::fromStdString(url))
                                 : QUrl::fromLocalFile(QString::fromStdString(name)));
}

// The simplified bar keeps Back, Forward and the Menu button. Of the two menu entries, only the
// one that leads to the other form is visible.
void TWenoWindow::SetReducedToolBar(bool reduced) {
  for (const char* name : {"ABrowser_Home", "ABrowser_OpenAction", "ABrowser_StopAction", "ABrowser_RefreshAction"}) {
    if (QAction* button = Action(QString::fromLatin1(name) + QStringLiteral("_Button"))) button->setVisible(!reduced);
  }
  if (QAction* a = Action(QStringLiteral("Assistant_LittleBar"))) a->setVisible(!reduced);
  if (QAction* a = Action(QStringLiteral("Assistant_BigBar"))) a->setVisible(reduced);
  options_.ToolBarReduced = reduced;
}

void TWenoWindow::SetCaption(const QString& title, suite::TTitleNotice notice) {
  const QString caption =
      QStringLiteral("Assistant - [") + (title.isEmpty() ? QStringLiteral("Unnamed") : title) + QStringLiteral("]");
  setWindowTitle(caption);
  // The application name follows the page title, so it must not serve as a fixed key, for instance
  // for default settings.
  QCoreApplication::setApplicationName(caption);
  if (tool_) {
    // The title is only information for the other programs; if it cannot be passed on, the window
    // carries on.
    try {
      tool_->SetTitle(caption.toStdString(), notice);
    } catch (const std::exception&) {
    }
  }
}

void TWenoWindow::UpdateToolBarActions() {
  // isVisibleTo tells whether the bar would show with its window, so the mark is right even while
  // the window is still hidden. setChecked does not emit triggered, so the toggle handlers are not
  // called again.
  if (QAction* a = Action(QStringLiteral("Assistant_ToolBar"))) a->setChecked(toolBar_->isVisibleTo(this));
  if (QAction* a = Action(QStringLiteral("Assistant_StatusBar"))) a->setChecked(statusBar()->isVisibleTo(this));
  if (QAction* a = Action(QStringLiteral("Assistant_EnableDocking"))) {
    a->setChecked(options_.Assistant_DockingEnabled);
    a->setEnabled(toolBar_->isVisibleTo(this));
  }
}

void TWenoWindow::closeEvent(QCloseEvent* event) {
  const bool forced = hooks_.CtrlShiftHeld ? hooks_.CtrlShiftHeld() : false;
  const bool wasBusy = BeginBusy();
  // Holding the keys that CtrlShiftHeld reports closes the window even when busy. Otherwise the
  // close is refused and the endpoint is told so.
  if (wasBusy && !forced) {
    event->ignore();
    if (tool_) tool_->SendAnswer(suite::caCloseRefused);
    return;
  }
  // The bracket was taken only to learn the state. In a forced close it belongs to someone else
  // and stays as it is.
  if (!wasBusy) EndBusy();
  event->accept();
  // A window can receive more than one close event; only the first accepted one saves.
  if (closed_) return;
  closed_ = true;
  // The window's place and the bars' state are brought into options_ first, because the write
  // below stores what options_ holds at that moment.
  suite::GetFormPlacement(this, options_.Assistant_Left, options_.Assistant_Top, options_.Assistant_Width,
                          options_.Assistant_Height, options_.Assistant_Maximized);
  toolBars_.SaveState();
  WriteWenoSetup(userKey_, options_, hooks_.ReportException);
}

}  // namespace browsers
