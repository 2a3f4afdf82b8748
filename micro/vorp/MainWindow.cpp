/*
 * Ties the board page, the source editor and the emulator together as three tabs of one window.
 * Menus, tool bar and popups share one map of named actions, and most commands run inside a busy
 * bracket that keeps a second one from starting. Assembling fills the emulator and the editor's
 * marks; editing the text afterwards drops both. Leaving a page can be refused, so code that needs
 * a certain page checks the result of SetPage. View settings and window places live in options_,
 * which is read at the start, used by the emulator through callbacks, and saved on closing.
 */
#include "micro/vorp/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "suite/ui/AboutBox.h"
#include "suite/ui/ActionTable.h"
#include "suite/ui/Download.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/ui/ChannelHost.h"
#include "suite/Channel.h"
#include "suite/Services.h"
#include "platform/TracedError.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "micro/vorp/Find.h"
#include "micro/ui/Icons.h"
#include "micro/vorp/Guide.h"
#include "micro/vorp/LockKeys.h"
#include "micro/SourceFile.h"

namespace vex8::vorp {

namespace fs = std::filesystem;
using platform::MB_ICONERROR;
using platform::MB_ICONINFORMATION;
using platform::MB_ICONWARNING;
using platform::MB_OK;
using platform::MB_OKCANCEL;
using platform::MB_YESNOCANCEL;

namespace {

std::string BaseName(const std::string& name) { return fs::path(name).filename().string(); }

// Red is in the lowest byte: 0xFF0000 gives red 0, green 0, blue 255.
QColor FromBgr(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The switch rows of ports A..D and the left edge of the input and output
// switch groups on the board picture.
constexpr int kSwitchRowY[4] = {137, 161, 185, 209};
constexpr int kInputSwitchX = 424;
constexpr int kOutputSwitchX = 528;

suite::TAboutInfo AboutInfo() {
  suite::TAboutInfo info;
  info.ShortTitle = QStringLiteral("VORP");
  info.Title = QStringLiteral("VORP Micro Computer Emulator");
  info.VersionHint = QStringLiteral("VORP Version: %1 (%2)");
  return info;
}

}  // namespace

// --- Board page --------------------------------------------------------------------------------

TBoardPage::TBoardPage(QWidget* parent) : QWidget(parent) {
  // The size is fixed because the switches and the drawing use absolute positions; the page sits
  // in a scroll area for smaller windows.
  setFixedSize(1000, 800);
  setToolTip(
      QStringLiteral("The emulated board could appear like this one... On the right, you can set the hardware "
                     "address of the I/O ports."));
  // A tag stands for one address bit of one port: tag / 8 is the port and tag % 8 the bit.
  // ShowBits and ClickSwitch take it apart in the same way.
  for (int tag = 0; tag < 64; ++tag) {
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setToolTip(QStringLiteral("Click to toggle the bit"));
    b->setFixedSize(8, 15);
    const int port = tag / 8;
    const int bit = tag % 8;
    // Bit 7 is leftmost. Tag 0 (port 0, bit 0) lands at x = 424 + 7 * 8 = 480, y = 137; tag 63
    // (port 7, bit 7) at x = 528, y = 209. Ports 4 to 7 reuse the four rows in the output group.
    const int x = (port < 4 ? kInputSwitchX : kOutputSwitchX) + (7 - bit) * 8;
    b->move(x, kSwitchRowY[port % 4]);
    connect(b, &QToolButton::clicked, this, [this, tag] {
      if (OnSwitchClicked) OnSwitchClicked(tag);
    });
    switches_[static_cast<size_t>(tag)] = b;
  }
}

void TBoardPage::ShowBits(const TVEX8Ports& ports) {
  for (int tag = 0; tag < 64; ++tag) {
    const bool on = (ports[static_cast<size_t>(tag / 8)].Address >> (tag % 8)) & 1;
    QToolButton* b = switches_[static_cast<size_t>(tag)];
    b->setProperty("on", on);
    // A switch that is on has its dark edge at the top, one that is off at the bottom.
    b->setStyleSheet(
        on ? QStringLiteral("QToolButton{background:#f0f0f0;border:1px solid #333;border-top:7px solid #202020;}")
           : QStringLiteral("QToolButton{background:#f0f0f0;border:1px solid #333;border-bottom:7px solid #202020;}"));
  }
}

void TBoardPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 90, 40));
  p.setPen(QColor(230, 200, 90));
  // The processor, the memories and the port blocks.
  p.fillRect(80, 120, 220, 120, QColor(30, 30, 30));
  p.drawText(QRect(80, 120, 220, 120), Qt::AlignCenter, QStringLiteral("VEX8 CPU"));
  p.fillRect(80, 300, 160, 80, QColor(30, 30, 30));
  p.drawText(QRect(80, 300, 160, 80), Qt::AlignCenter, QStringLiteral("ROM 0000H-7FFFH"));
  p.fillRect(280, 300, 160, 80, QColor(30, 30, 30));
  p.drawText(QRect(280, 300, 160, 80), Qt::AlignCenter, QStringLiteral("RAM 8000H-FFFFH"));
  p.fillRect(410, 110, 200, 125, QColor(170, 30, 30));
  p.setPen(Qt::white);
  p.drawText(QRect(410, 112, 100, 20), Qt::AlignCenter, QStringLiteral("IN  7..0"));
  p.drawText(QRect(515, 112, 100, 20), Qt::AlignCenter, QStringLiteral("OUT 7..0"));
  const char* names[4] = {"A", "B", "C", "D"};
  for (int r = 0; r < 4; ++r) p.drawText(QRect(395, kSwitchRowY[r], 20, 15), Qt::AlignCenter, QLatin1String(names[r]));
  p.setPen(QColor(200, 200, 200));
  // The bus: 24 lines, 4 pixels apart from y = 140 to 232, from the right edge of the processor to
  // the left edge of the port block.
  for (int i = 0; i < 24; ++i) p.drawLine(300, 140 + i * 4, 410, 140 + i * 4);
}

// --- Creation ----------------------------------------------------------------------------------

TMainWindow::TMainWindow(TStartOptions options, QWidget* parent)
    : QMainWindow(parent), start_(std::move(options)), host_(start_.Clock, start_.MessageBox, kProgramTitle) {
  // Done first, because the steps below report their failures through the host's message boxes.
  host_.SetWindow(this);
  suite::InitDocumentResources();
  setMinimumSize(640, 515);
  // Every window of the program shows its icon.
  suite::UseProgramIcon(suite::TProgram::Vorp);
  setWindowTitle(QLatin1String(kProgramTitle));
  // 1. The suite connection.
  if (start_.ConnectSuite) CreateActivateMolvoIPC();
  // The key under which settings are read here; closeEvent builds it in the same way, and the two
  // must agree or the saved settings would not be found again.
  const std::string userKey = ipcTool_ ? ipcTool_->GetUserName() : std::string("\\DefaultUser");
  // 2. Settings and recent files.
  if (start_.UseSettingsStore) {
    try {
      ReadProgramSettings(userKey, options_);
    } catch (const std::exception& e) {
      host_.ShowException(e.what());
    }
    // Settings and recent files are read in separate try blocks, so a failure in one does not keep
    // the other from loading.
    try {
      ReadRecentFileList(userKey, recent_);
    } catch (const std::exception& e) {
      host_.ShowException(e.what());
    }
  }
  if (options_.LastPathUsed.empty()) {
    if (ipcTool_) {
      options_.LastPathUsed = ipcTool_->GetUserFolder();
    } else if (const char* home = std::getenv("HOME")) {
      options_.LastPathUsed = home;
    }
  }
  options_.AsmGuide_Path = start_.GuideFolder.empty()
                               ? (QCoreApplication::applicationDirPath() + QStringLiteral("/HelpVORP/")).toStdString()
                               : start_.GuideFolder;
  // The guide window puts the page name directly behind this path, so it must end with a slash.
  if (!options_.AsmGuide_Path.empty() && options_.AsmGuide_Path.back() != '/') options_.AsmGuide_Path += '/';

  // The order matters: BuildPages puts actions made by BuildMenus on the tool bar, and BuildPopups
  // further down needs the widgets of the emulator that BuildPages creates.
  BuildMenus();
  BuildPages();
  BuildStatusBar();
  UpdateRecentMenu();

  // 3. The controller.
  emulator_->GetViewRegisterHex = [this] { return options_.ViewRegisterHex; };
  emulator_->GetViewIOAddressHex = [this] { return options_.ViewIOAddressHex; };
  // The view settings stay in options_ and the emulator reaches them through these callbacks; this
  // one can also be changed from the emulator's side.
  emulator_->SetViewIOAddressHex = [this](bool hex) { options_.ViewIOAddressHex = hex; };
  emulator_->GetViewCodeExtended = [this] { return options_.ViewCodeExtended; };
  emulator_->Initialize(vex8::THosting::StandAlone);
  // The Emulation menu holds the run, reset and interrupt keys.
  emulator_->UseOwnShortcuts(false);
  emulator_->OnButtonsChanged = [this](bool assembled) { UpdateEmulationMenu(assembled); };
  emulator_->OnMemoryHover = [this](int32_t address) {
    // Only the digits are upper case: " Address = 0038h".
    panels_[0]->setText(address < 0 ? QString()
                                    : QStringLiteral(" Address = %1h")
                                          .arg(QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper()));
  };
  // The counterpart of closeEvent, which stores the speed in the same option.
  emulator_->SetAnimationSpeed(options_.PositionClockTrackBar);
  BuildPopups();
  vex8::ui::TSourceColours colours;
  colours.Enabled = options_.ColorHL_Enabled;
  colours.Instruction = FromBgr(options_.ColorHL_Instructions);
  colours.Label = FromBgr(options_.ColorHL_Labels);
  colours.Directive = FromBgr(options_.ColorHL_Directives);
  colours.Comment = FromBgr(options_.ColorHL_Comments);
  editor_->Highlighter()->SetColours(colours);
  // 4. The switches from the controller's records.
  SetSwitchesFromRecords(emulator_->GetPorts());
  // 5.
  Action("OptionsConfiguration")->setEnabled(false);
  molvoMenu_->menuAction()->setVisible(ipcTool_ && !ipcTool_->RunsAlone());
  // The start place from a previous instance or the command line.
  if (ipcTool_) {
    // The placement goes through the MainForm fields of options_, the same ones showEvent reads
    // when the window first appears, so it has to be settled before the window is shown.
    suite::TQtForm form(this);
    const suite::TPlaceFields saved{options_.MainForm_Left, options_.MainForm_Top, options_.MainForm_Width,
                                    options_.MainForm_Height, options_.MainFormMaximized};
    try {
      saved.Set(ipcTool_->GetStartPlacement(form, kClassName, windowTitle().toStdString(), saved.Get()).Place);
    } catch (const std::exception& e) {
      host_.ShowException(platform::WithTrace("TVORPMainForm.GetStartPlacement", e.what()));
    }
  }
  // 6. A new empty document.
  New();
  pages_->setCurrentIndex(kEditorPage);
  // Set by hand and followed by PageChanged, so the menus match the editor page whether or not the
  // tab control reported a change.
  currentPage_ = kEditorPage;
  PageChanged(kEditorPage);
  // 7. The splash, for the first instance only.
  if (options_.ShowSplash && (!ipcTool_ || ipcTool_->FirstInstance())) {
    if (start_.Splash) {
      start_.Splash();
    } else {
      suite::ShowSplashScreen(AboutInfo());
    }
  }
  // 8. Drops, and the file of the command line once the loop runs.
  setAcceptDrops(true);
  QTimer::singleShot(0, this, [this] { OpenCommandLineFile(); });
}

TMainWindow::~TMainWindow() {
  // Both windows go while the members still exist. The guide holds a reference to options_, and
  // the symbol window's destroyed handler looks into actions_; left to the base class as children,
  // they would be deleted after those members.
  if (guide_) delete guide_.data();
  if (symbolWindow_) delete symbolWindow_.data();
  if (ipcTool_) ipcTool_->Deactivate();
  // The tool was built on a reference to ipcHost_, so it is released before the host.
  ipcTool_.reset();
}

// Connects to the other programs of the suite. A failure is shown and leaves ipcTool_ null, and
// the program goes on alone; that is why the users of ipcTool_ in this class test it first.
void TMainWindow::CreateActivateMolvoIPC() {
  try {
    ipcHost_ = std::make_unique<suite::TChannelHost>(this);
    ipcTool_ = std::make_unique<suite::TIPCTool>("vorp.", *ipcHost_, start_.Arguments);
    ipcTool_->OnExecCommand = [this](suite::TIPCTool&, const std::string& text, suite::TCommandResult& result) {
      OnMolvoExecCommand(text, result);
    };
    ipcTool_->OnGetPlaceForm = [this](suite::TIPCTool&, const std::string& name, suite::TFormRef*& form,
                                      suite::TWindowPlace&) {
      if (QString::fromStdString(name).compare(QStringLiteral("Main"), Qt::CaseInsensitive) == 0) {
        // Made once and kept as a member, because the caller receives a plain pointer to it.
        if (!placeForm_) placeForm_ = std::make_unique<suite::TQtForm>(this);
        form = placeForm_.get();
      }
    };
    ipcTool_->Activate(windowTitle().toStdString());
  } catch (const std::exception& e) {
    ipcTool_.reset();
    host_.ShowException(platform::WithTrace("TVORPMainForm.CreateActivateMolvoIPC", e.what()));
  }
}

// Finds menu, tool bar and popup actions by name; null for an unknown name. Several callers use
// the result without a test, so a name changed in a table has to be changed at those calls too.
QAction* TMainWindow::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

// Turns a table row into an action and registers it under the row's Id. The handler is copied into
// the connection, so the table may go away afterwards. A row without a handler gives an action
// that does nothing when triggered.
QAction* TMainWindow::MakeAction(const suite::TActionRow& row) {
  auto* a = new QAction(row.Caption, this);
  a->setObjectName(row.Id);
  if (!row.Shortcut.isEmpty()) a->setShortcut(row.Shortcut);
  if (row.Handler) {
    const bool busy = !(row.Flags & suite::afUnguarded);
    connect(a, &QAction::triggered, this, [this, run = row.Handler, busy] {
      // A guarded command that arrives while another is running is dropped without a message.
      // Unguarded rows skip the bracket at both ends.
      if (busy && BeginBusy()) return;
      // The exception is caught here so that EndBusy below is still reached; otherwise the window
      // would stay busy and refuse every later guarded command.
      try {
        run();
      } catch (const std::exception& e) {
        host_.ShowException(e.what());
      }
      if (busy) EndBusy();
    });
  }
  actions_[row.Id.toStdString()] = a;
  return a;
}

// True means the bracket is already taken: the caller must then give up and must not call EndBusy.
bool TMainWindow::BeginBusy() { return busy_.Begin(ipcTool_.get()); }
void TMainWindow::EndBusy() { busy_.End(ipcTool_.get()); }

// Sent before a modal box or dialog opens, since the command does not return until the user has
// closed it. Without a suite connection it does nothing.
void TMainWindow::NotifyDialogPending() {
  if (ipcTool_) ipcTool_->SendAnswer(2);
}

int TMainWindow::Box(const std::string& text, unsigned flags) { return host_.MessageBox(text, kProgramTitle, flags); }

void TMainWindow::ReportFailure(const std::string& trace, const std::string& message) {
  host_.ShowException(trace + "\r\n" + message);
}

// The menus in the order the user sees them; what runs whatever else is
// running is marked unguarded.
std::vector<suite::TActionRow> TMainWindow::MenuTable() {
  using suite::afCheckable;
  using suite::afDisabled;
  using suite::afHidden;
  using suite::afUnguarded;
  using suite::MenuRow;
  using suite::SeparatorRow;
  // The handlers capture this window and look at editor_ and emulator_ only when they run; the
  // table is built before either of them exists.
  std::vector<suite::TActionRow> file = {
      {"FileCommand", "Command", {}, "Ctrl+Shift+Z", nullptr, {}, afHidden | afDisabled},
      {"FileNew", "&New", {}, QKeySequence::New, "document-new", [this] { New(); }},
      {"FileOpen",
       "&Open...",
       {},
       QKeySequence::Open,
       "document-open",
       [this] { OpenDownLoadFile({}, {.AskName = true, .NotifyTitle = true}); }},
      {"FileSave", "&Save", {}, QKeySequence::Save, "document-save", [this] { SaveVX8File(TSaveKind::Save); }},
      {"FileSaveAs", "Save &As...", {}, {}, nullptr, [this] { SaveVX8File(TSaveKind::SaveAs); }},
      {"FileSaveAll", "Sa&ve All", {}, {}, nullptr, [] {}, afHidden},
      {"FileClose", "&Close", {}, {}, nullptr, [this] { CloseDocument(); }},
      {"FilePrint", "&Print", {}, QKeySequence::Print, "document-print", [this] { PrintSource(); }},
      SeparatorRow(),
  };
  // Eight fixed entries, FileRecent1 to FileRecent8. PageChanged enables them by these names, so
  // the count has to stay the same in both places.
  for (int n = 1; n <= 8; ++n)
    file.push_back({QStringLiteral("FileRecent%1").arg(n),
                    QStringLiteral("&%1").arg(n),
                    {},
                    {},
                    nullptr,
                    [this, n] { OpenRecentFile(n); },
                    afUnguarded});
  file.push_back(SeparatorRow());
  file.push_back({"FileExit", "E&xit", {}, "Alt+X", nullptr, [this] { close(); }, afUnguarded});

  // The standard commands on the focused editor.
  std::vector<suite::TActionRow> edit = {
      {"EditUndo", "&Undo", {}, QKeySequence::Undo, "edit-undo", [this] { editor_->undo(); }},
      {"EditCut", "Cu&t", {}, QKeySequence::Cut, "edit-cut", [this] { editor_->cut(); }},
      {"EditCopy", "&Copy", {}, QKeySequence::Copy, "edit-copy", [this] { editor_->copy(); }},
      {"EditPaste",
       "&Paste",
       {},
       QKeySequence::Paste,
       "edit-paste",
       [this] { PastePlain(); },
       0,
       [](QAction* a) {
         a->setShortcuts({QKeySequence::Paste, QKeySequence(QStringLiteral("Shift+Ins"))});
       }},
      {"EditDelete", "&Delete", {}, {}, nullptr, [this] { editor_->textCursor().removeSelectedText(); }},
      {"EditSelectAll", "Select &All", {}, QKeySequence::SelectAll, nullptr, [this] { editor_->selectAll(); }},
      {"EditFind",
       "&Find",
       {},
       QKeySequence::Find,
       "edit-find",
       [this] {
         // The dialog is created on first use and then kept, so its text and options survive being
         // closed. Each later call starts it again with the present selection.
         if (!findDialog_) {
           auto* dialog = new TFindDialog(this);
           dialog->OnFind = [this](const QString& text, TFindOptions options) { FindNext(text, options); };
           findDialog_ = dialog;
         }
         static_cast<TFindDialog*>(findDialog_.data())->Start(editor_->textCursor().selectedText());
       }},
  };

  std::vector<suite::TActionRow> project = {
      {"ProjectAssemble", "&Assemble", {}, "Ctrl+F9", nullptr, [this] { Assemble(); }},
      {"ProjectDebug", "&Debug Session", {}, "Shift+F9", nullptr, [this] { DebugSession(); }},
      {"ProjectInformation",
       "&Information",
       {},
       {},
       nullptr,
       [this] {
         int32_t instructions = 0, symbols = 0;
         vex8::ui::TSourceInfo dialog(this);
         // Without program counts all three figures are zero, the line count included.
         if (emulator_->GetProgramCounts(instructions, symbols)) {
           dialog.SetCounts(editor_->blockCount(), instructions, symbols);
         } else {
           dialog.SetCounts(0, 0, 0);
         }
         NotifyDialogPending();
         dialog.exec();
       }},
      {"ProjectPorts",
       "I/O Ports Address Decoding",
       {},
       {},
       nullptr,
       [this] {
         // Two answers come back: whether the dialog was accepted, and whether an address really
         // changed. Only a change marks the document as modified, but the board switches are
         // reloaded either way.
         bool changed = false;
         if (emulator_->ShowPortsAddressDialog(changed)) {
           if (changed) SetModified(true), editor_->document()->setModified(true);
           SetSwitchesFromRecords(emulator_->GetPorts());
         }
       }},
  };

  std::vector<suite::TActionRow> emulation = {
      {"EmuStep", "Step", {}, Qt::Key_F8, nullptr, [this] { RunEmulation(TRunKind::Step); }},
      {"EmuAnimate", "Animate", {}, Qt::Key_F9, nullptr, [this] { RunEmulation(TRunKind::Animate); }},
      {"EmuRun", "Run", {}, {}, nullptr, [this] { RunEmulation(TRunKind::Run); }},
      {"EmuPause", "Pause", {}, Qt::Key_Escape, nullptr, [this] { emulator_->Pause(); }},
      {"EmuStepOver",
       "Step Over Mode",
       {},
       "Ctrl+F8",
       nullptr,
       [this] { emulator_->ToggleStepOverMode(); },
       afCheckable | afUnguarded},
      {"EmuReset", "Reset Board", {}, "Ctrl+F2", nullptr, [this] { emulator_->ResetBoard(); }},
      {"EmuInterrupt", "Interrupt Request", {}, Qt::Key_F2, nullptr, [this] { emulator_->IntButton()->click(); }},
      {"EmuPartialReset", "Partial Timer Reset", {}, "Ctrl+T", nullptr, {}, afDisabled},
  };

  // Makes the handler of one switching command; which is captured by value, so each menu entry
  // keeps its own target. With no connection, or with the program running alone, the command does
  // nothing.
  auto switchTo = [this](int which) {
    return [this, which] {
      if (!ipcTool_ || ipcTool_->RunsAlone()) return;
      int32_t id = 0;
      if (which == 0) id = ipcTool_->GetMolvoID();
      if (which == 1) id = ipcTool_->GetLastToolID();
      if (which == 2) id = ipcTool_->GetNextToolID(ipcTool_->ProgramID());
      ipcTool_->ActivateWindow(id);
    };
  };
  std::vector<suite::TActionRow> molvo = {
      {"MolvoSwitchToMolvo", "Switch to &Molvo", {}, "Ctrl+F7", nullptr, switchTo(0)},
      {"MolvoSwitchToLast", "Switch to &Last", {}, Qt::Key_F7, nullptr, switchTo(1)},
      {"MolvoSwitchToNext", "Switch to &Next", {}, "Shift+F7", nullptr, switchTo(2)},
  };

  const unsigned viewFlags = afCheckable | afUnguarded;
  std::vector<suite::TActionRow> view = {
      {"ViewMessageArea",
       "&Message Area",
       {},
       {},
       nullptr,
       [this] {
         // The option is the truth here: the check mark is set from it afterwards, whatever the
         // checkable action did to itself on the click.
         options_.ViewMessagesArea = !options_.ViewMessagesArea;
         messages_->setVisible(options_.ViewMessagesArea);
         Action("ViewMessageArea")->setChecked(options_.ViewMessagesArea);
       },
       viewFlags},
      {"ViewSymbolTable", "&Simbol Table", {}, Qt::Key_F12, nullptr, [this] { ShowSymbolTable(); }, viewFlags},
      MenuRow(QStringLiteral("&Registers, Ports"), {}, 0,
              {{"ViewHex", "&Hex View", {}, {}, nullptr, [this] { SetNumberBase(true); }, viewFlags},
               {"ViewDec", "&Dec View", {}, {}, nullptr, [this] { SetNumberBase(false); }, viewFlags}}),
      MenuRow(QStringLiteral("&Object Code"), {}, 0,
              {{"ViewCompact", "&Compact View", {}, {}, nullptr, [this] { SetCodeLayout(false); }, viewFlags},
               {"ViewExtended", "&Extended View", {}, {}, nullptr, [this] { SetCodeLayout(true); }, viewFlags}}),
  };

  std::vector<suite::TActionRow> help = {
      {"HelpIndex", "&Index", {}, {}, nullptr, {}, afDisabled},
      // The tip only: the status bar keeps the caption.
      {"HelpGuide",
       "VEX8 Short Guide",
       {},
       "Ctrl+F1",
       "help-contents",
       [this] { ShowGuide(); },
       afUnguarded,
       [](QAction* a) {
         a->setToolTip(QStringLiteral("Show a synthetic VEX8 Guide (Architecture, Assembly Instructions)"));
       }},
      {"HelpLicense",
       "&License Agreement",
       {},
       {},
       nullptr,
       [this] { ShowNamedDocument("License", "License Agreement"); }},
      {"HelpVersionNotes",
       "&Version Notes",
       {},
       {},
       nullptr,
       [this] { ShowNamedDocument("NoteVersione", "Version Notes"); }},
      {"HelpAbout", "&About...", {}, {}, nullptr, [this] { ShowAbout(); }},
  };

  return {MenuRow(QStringLiteral("&File"), QStringLiteral("MenuFile"), 0, std::move(file)),
          MenuRow(QStringLiteral("&Edit"), QStringLiteral("MenuEdit"), 0, std::move(edit)),
          MenuRow(QStringLiteral("&Project"), QStringLiteral("MenuProject"), 0, std::move(project)),
          MenuRow(QStringLiteral("&Emulation"), QStringLiteral("MenuEmulation"), 0, std::move(emulation)),
          MenuRow(QStringLiteral("&Molvo"), QStringLiteral("MenuMolvo"), 0, std::move(molvo)),
          // No configuration dialog.
          MenuRow(QStringLiteral("&Options"), QStringLiteral("MenuOptions"), 0,
                  {{"OptionsConfiguration", "&Configuration", {}, {}, nullptr, {}, afDisabled}}),
          MenuRow(QStringLiteral("&View"), QStringLiteral("MenuView"), 0, std::move(view)),
          MenuRow(QStringLiteral("&Help"), QStringLiteral("MenuHelp"), 0, std::move(help))};
}

void TMainWindow::BuildMenus() {
  // The menus are found again by their captions, so these keys must match the captions in
  // MenuTable exactly, ampersands included. A missing key gives null, and molvoMenu_ is used
  // straight away.
  const QMap<QString, QMenu*> menus =
      suite::BuildMenus(this, menuBar(), MenuTable(), [this](const suite::TActionRow& row) { return MakeAction(row); });
  recentMenu_ = menus.value(QStringLiteral("&File"));
  emulationMenu_ = menus.value(QStringLiteral("&Emulation"));
  molvoMenu_ = menus.value(QStringLiteral("&Molvo"));
  molvoMenu_->setToolTip(QStringLiteral("Commands to switch among Molvo applications"));
  connect(menus.value(QStringLiteral("&View")), &QMenu::aboutToShow, this,
          [this] { Action("ViewSymbolTable")->setChecked(!symbolWindow_.isNull()); });
}

void TMainWindow::BuildPages() {
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControlAll"));
  setCentralWidget(pages_);
  // Board.
  auto* boardScroll = new QScrollArea;
  board_ = new TBoardPage;
  board_->OnSwitchClicked = [this](int tag) { ClickSwitch(tag); };
  boardScroll->setWidget(board_);
  pages_->addTab(boardScroll, QStringLiteral("Board"));
  // Editor.
  auto* editorPage = new QWidget;
  auto* layout = new QVBoxLayout(editorPage);
  layout->setContentsMargins(0, 0, 0, 0);
  editorBar_ = new QToolBar(editorPage);
  for (const char* n : {"FileNew", "FileOpen", "FileSave", "FilePrint"}) editorBar_->addAction(Action(n));
  editorBar_->addSeparator();
  for (const char* n : {"EditCut", "EditCopy", "EditPaste", "EditUndo"}) editorBar_->addAction(Action(n));
  editorBar_->addSeparator();
  // The tool bar has its own action that triggers EditFind. PageChanged can then switch the button
  // off by itself.
  auto* findButton = new QAction(QStringLiteral("Find"), this);
  findButton->setToolTip(QStringLiteral("Find"));
  connect(findButton, &QAction::triggered, Action("EditFind"), &QAction::trigger);
  actions_["FindButton"] = findButton;
  editorBar_->addAction(findButton);
  // Replacing is not offered: its button stays hidden and off.
  QAction* replace = MakeAction({"EditReplace", "&Replace"});
  replace->setVisible(false);
  replace->setEnabled(false);
  editorBar_->addAction(replace);
  editorBar_->addSeparator();
  for (const char* n : {"ProjectAssemble", "ProjectDebug", "HelpGuide"}) editorBar_->addAction(Action(n));
  editorBar_->setObjectName(QStringLiteral("EditorToolbar"));
  findButton->setIcon(suite::ThemeIcon("edit-find"));
  Action("ProjectAssemble")->setIcon(vex8::ui::DebuggerIcon(vex8::ui::TDebuggerPicture::Assemble));
  Action("ProjectDebug")->setIcon(vex8::ui::DebuggerIcon(vex8::ui::TDebuggerPicture::DebugSession));
  suite::ShowPicturesOnly(editorBar_);
  layout->addWidget(editorBar_);
  splitter_ = new QSplitter(Qt::Vertical, editorPage);
  editor_ = new vex8::ui::TSourceEditor(splitter_);
  editor_->setObjectName(QStringLiteral("CodeRichEditor"));
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("Courier New"), 9);
  mono.setStyleHint(QFont::Monospace);
  editor_->setFont(mono);
  // A tab is as wide as eight characters of the editor's font, so this has to follow a change of
  // the font.
  editor_->setTabStopDistance(QFontMetricsF(mono).horizontalAdvance(QLatin1Char(' ')) * 8);
  editor_->OnGutterClick = [this](int32_t line) { GutterClicked(line); };
  editor_->installEventFilter(this);
  messages_ = new QPlainTextEdit(splitter_);
  messages_->setObjectName(QStringLiteral("MessageArea"));
  messages_->setReadOnly(true);
  messages_->setFont(mono);
  messages_->setMinimumHeight(20);
  messages_->setMaximumHeight(300);
  // Mouse events go to the viewport of a scrolling text widget, not to the widget itself, so the
  // filter has to sit there. It sends the focus back to the editor.
  messages_->viewport()->installEventFilter(this);
  splitter_->setStretchFactor(0, 1);
  layout->addWidget(splitter_);
  pages_->addTab(editorPage, QStringLiteral("Editor"));
  // Debugger.
  vex8::ui::TEmulatorOptions eo;
  // The emulator gets the same clock and message box as host_, so a replacement given in the start
  // options works for both.
  eo.Clock = start_.Clock;
  eo.MessageBox = start_.MessageBox;
  emulator_ = new vex8::ui::TEmulatorWindow(eo);
  emulator_->setMinimumSize(630, 480);
  pages_->addTab(emulator_, QStringLiteral("Debugger"));

  connect(editor_->document(), &QTextDocument::modificationChanged, this, [this](bool m) { SetModified(m); });
  // A report with nothing removed and nothing added is ignored; any other one may invalidate the
  // assembled program.
  connect(editor_->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    if (removed != added || added > 0) EditorTextChanged();
  });
  connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdatePositionPanel(); });
  // Connected after the three tabs are added, because adding the first one already changes the
  // current index.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == currentPage_) return;
    const int from = currentPage_;
    if (!PageChanging(from)) {
      // The tab control has switched before it reports, so a refusal has to put the old page back.
      // Its signals are off meanwhile so that this step is not reported as another change.
      QSignalBlocker block(pages_);
      pages_->setCurrentIndex(from);
      return;
    }
    // Must be set before PageChanged runs, because UpdateEmulationMenu and the panel functions
    // read currentPage_.
    currentPage_ = index;
    PageChanged(index);
  });
}

void TMainWindow::BuildStatusBar() {
  const int widths[6] = {120, 60, 40, 40, 40, 50};
  // Panel 0 shows the cursor position or the memory address, panel 1 the modified state, and
  // panels 2 to 4 the keys. Other methods use these numbers directly.
  for (int i = 0; i < 6; ++i) {
    auto* l = new QLabel(this);
    l->setMinimumWidth(widths[i]);
    if (i >= 1 && i <= 4) l->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(l);
    panels_[static_cast<size_t>(i)] = l;
  }
  panels_[2]->setText(QStringLiteral("CAPS"));
  panels_[3]->setText(QStringLiteral("INS"));
  panels_[4]->setText(QStringLiteral("NUM"));
  // The lock keys change outside the window too: look at them now and then.
  lockTimer_ = new QTimer(this);
  lockTimer_->setInterval(300);
  connect(lockTimer_, &QTimer::timeout, this, [this] { UpdateLockPanels(); });
  lockTimer_->start();
  UpdateLockPanels();
}

void TMainWindow::UpdateLockPanels() {
  const unsigned locks = start_.LockKeys ? start_.LockKeys() : WindowSystemLockKeys();
  // The insert state is the editor's own overwrite mode, not a lock key of the keyboard.
  const bool insert = editor_ && !editor_->overwriteMode();
  const bool black[3] = {(locks & 1u) != 0, insert, (locks & 2u) != 0};
  for (int i = 0; i < 3; ++i) {
    QLabel* panel = panels_[static_cast<size_t>(i + 2)];
    const QString style = black[i] ? QStringLiteral("color:#000000") : QStringLiteral("color:#808080");
    // Setting a style sheet makes the label restyle itself, so the timer's regular calls change it
    // only when the state is different.
    if (panel->styleSheet() != style) panel->setStyleSheet(style);
  }
}

QMenu* TMainWindow::Popup(const std::string& name) const {
  const auto it = popups_.find(name);
  return it == popups_.end() ? nullptr : it->second;
}

void TMainWindow::BuildPopups() {
  // The editor's popup menu.
  editor_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Built afresh for each request out of the shared menu actions. The popup does not own them,
    // so they outlive it, and they show the enabled state they have in the Edit menu.
    QMenu popup;
    popup.addAction(Action("EditCopy"));
    popup.addAction(Action("EditCut"));
    popup.addAction(Action("EditPaste"));
    popup.addAction(Action("EditSelectAll"));
    popup.exec(editor_->mapToGlobal(at));
  });
  // Gives a widget a popup menu that is kept for the life of the window, under the name by which
  // Popup finds it. The menu opens at the clicked point, converted from widget to screen
  // coordinates.
  auto attach = [this](const std::string& name, QWidget* widget) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromStdString("Popup" + name));
    popups_[name] = menu;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, menu,
            [menu, widget](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
    return menu;
  };
  // Registers the new entry in actions_ as well, so SetNumberBase and SetCodeLayout can set the
  // check marks of popup entries by name. These handlers are connected directly and do not pass
  // through the busy bracket of MakeAction.
  auto item = [this](QMenu* menu, const std::string& name, const QString& text, std::function<void()> run) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromStdString(name));
    connect(a, &QAction::triggered, this, std::move(run));
    actions_[name] = a;
    return a;
  };
  // Memory: jumps into ROM and RAM, and the stack.
  QMenu* memory = attach("Memory", emulator_->MemoryView());
  QMenu* rom = memory->addMenu(QStringLiteral("G&o to Rom"));
  for (int32_t a : {0x0000, 0x0100, 0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000}) {
    // Four digits and an H: 0x0100 gives "0100H", and the entry is registered as "PopupRom0100H".
    const QString text = QStringLiteral("%1H").arg(a, 4, 16, QLatin1Char('0')).toUpper();
    item(rom, "PopupRom" + text.toStdString(), text, [this, a] { emulator_->GoToMemoryAddress(a); });
  }
  QMenu* ram = memory->addMenu(QStringLiteral("&Go to Ram"));
  for (int32_t a : {0x8000, 0x9000, 0xA000, 0xB000, 0xC000, 0xD000, 0xE000, 0xF000, 0xFFFF}) {
    const QString text = QStringLiteral("%1H").arg(a, 4, 16, QLatin1Char('0')).toUpper();
    item(ram, "PopupRam" + text.toStdString(), text, [this, a] { emulator_->GoToMemoryAddress(a); });
  }
  item(memory, "PopupStack", QStringLiteral("View Stack Area"), [this] { emulator_->ViewStackArea(); });

  // Object code: breakpoint and program counter of the selected row, layout.
  QMenu* code = attach("Code", emulator_->CodeView());
  QAction* breakpoint = item(code, "PopupBreakpoint", {}, [this] {
    bool state = false;
    int32_t line = -1;
    // On success line is the source line that belongs to the address. The caret moves there only
    // if it lies within the text; the initial -1 leaves it alone.
    if (!emulator_->ToggleBreakPoint(state, line)) return;
    editor_->SetBreakpointLines(emulator_->BreakpointLines());
    if (line >= 0 && line < editor_->blockCount())
      editor_->setTextCursor(QTextCursor(editor_->document()->findBlockByNumber(line)));
  });
  QAction* forcePC = item(code, "PopupForcePC", {}, [this] { emulator_->ForcePC(); });
  code->addSeparator();
  item(code, "PopupCompact", QStringLiteral("&Compact Object Code View"), [this] {
    SetCodeLayout(false);
  })->setCheckable(true);
  item(code, "PopupExtended", QStringLiteral("&Extended Object Code View"), [this] {
    SetCodeLayout(true);
  })->setCheckable(true);
  connect(code, &QMenu::aboutToShow, this, [this, breakpoint, forcePC] {
    const int32_t address = emulator_->CodeView()->Selection().Address;
    // Both entries need a selected row and a stopped machine. With no selection the address is
    // negative, so the text is built for 0000 but stays hidden.
    const bool show = address >= 0 && emulator_->IsStopped();
    const QString hex = QStringLiteral("%1").arg(address < 0 ? 0 : address, 4, 16, QLatin1Char('0')).toUpper();
    breakpoint->setText(QStringLiteral("&Toggle Break Point at \"%1h\"").arg(hex));
    forcePC->setText(QStringLiteral("&Force Program Counter to \"%1h\"").arg(hex));
    breakpoint->setVisible(show);
    forcePC->setVisible(show);
  });

  // Registers and ports: the number base; the ports also their addresses.
  for (const char* name : {"Registers", "Ports"}) {
    const std::string n = name;
    // The names are composed from the widget's name, such as PopupPortsHex; SetNumberBase spells
    // out the same names.
    QMenu* menu = attach(n, n == "Registers" ? static_cast<QWidget*>(emulator_->Registers())
                                             : static_cast<QWidget*>(emulator_->PortsView()));
    item(menu, "Popup" + n + "Hex", QStringLiteral("Registers and Ports in Hex"), [this] {
      SetNumberBase(true);
    })->setCheckable(true);
    item(menu, "Popup" + n + "Dec", QStringLiteral("Registers and Ports in Dec"), [this] {
      SetNumberBase(false);
    })->setCheckable(true);
    if (n == "Ports") {
      menu->addSeparator();
      menu->addAction(Action("ProjectPorts"));
    }
  }

  // The information list.
  QMenu* info = attach("Info", emulator_->InfoList());
  QAction* copy = item(info, "PopupInfoCopy", QStringLiteral("Copy"), [this] { emulator_->CopyInfoToClipboard(); });
  QAction* clear = item(info, "PopupInfoClear", QStringLiteral("Clear"), [this] { emulator_->ClearInfo(); });
  // Copy and Clear are checked each time the menu opens, because the list can fill or empty in
  // between.
  connect(info, &QMenu::aboutToShow, this, [this, copy, clear] {
    copy->setEnabled(emulator_->HasInfo());
    clear->setEnabled(emulator_->HasInfo());
  });
}

// Both the resource name and the caption are plain ASCII text; an error in showing the document
// goes to the host's message box.
void TMainWindow::ShowNamedDocument(const char* resource, const char* caption) {
  NotifyDialogPending();
  suite::ShowDocument(this, QLatin1String(resource), QLatin1String(caption),
                      [this](const QString& error) { host_.ShowException(error.toStdString()); });
}

void TMainWindow::ShowAbout() {
  NotifyDialogPending();
  suite::ShowAboutBox(AboutInfo(), this);
}

// --- Showing and closing ----------------------------------------------------------------------

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Closed for good, its machine freed: an activation arriving late must
  // not bring the window back.
  if (emulator_->Finalized()) {
    // Queued, so the window is hidden after the present show has run its course and not in the
    // middle of it.
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    return;
  }
  // The saved place counts only when width and height are both positive. The constructor may have
  // replaced it with a start placement from the suite.
  if (options_.MainForm_Width > 0 && options_.MainForm_Height > 0) {
    suite::PlaceOnScreen(
        this, QRect(options_.MainForm_Left, options_.MainForm_Top, options_.MainForm_Width, options_.MainForm_Height));
  } else if (!testAttribute(Qt::WA_Resized)) {
    // No saved place: two thirds of the screen's width and three quarters of
    // its height (853 x 600 on 1280 x 800), in the middle.
    const QRect area = suite::AvailableAreaFor(geometry());
    // The minimum size wins on small screens: an area of 800 x 600 would give 533 x 450 and
    // becomes 640 x 515.
    QRect place(0, 0, std::max(minimumWidth(), area.width() * 2 / 3), std::max(minimumHeight(), area.height() * 3 / 4));
    place.moveCenter(area.center());
    suite::PlaceOnScreen(this, place);
  }
  // The ordinary place is set first and the maximized state after it, so the window has a sensible
  // size to return to.
  if (options_.MainFormMaximized) setWindowState(windowState() | Qt::WindowMaximized);
  messages_->setVisible(options_.ViewMessagesArea);
  Action("ViewMessageArea")->setChecked(options_.ViewMessagesArea);
  // The option is passed back to its own setter to bring the views and the check marks into line
  // with it.
  SetNumberBase(options_.ViewRegisterHex);
  SetCodeLayout(options_.ViewCodeExtended);
  emulator_->UpdateButtons();
  if (currentPage_ == kEditorPage) editor_->setFocus();
}

// Refuses, asks or closes. The order matters: the machine is paused before the question about
// saving, the child windows close before the options are written, and Finalize comes last, because
// it also marks the window as closed for the next event.
void TMainWindow::closeEvent(QCloseEvent* event) {
  if (emulator_->Finalized()) {  // closed before: nothing left to ask or save
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers keys =
      start_.KeyboardState ? start_.KeyboardState() : QGuiApplication::queryKeyboardModifiers();
  // Ctrl and Shift held together ask for a forced close; it matters only when a command is still
  // running.
  const bool forced = (keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier);
  const bool wasBusy = BeginBusy();
  if (wasBusy) {
    event->ignore();
    // A forced close while a command of ours shows a dialog: end the dialogs
    // and close once the command has let the bracket go.
    if (forced && busy_.Held()) busy_.CloseWhenIdle(this, [this] { close(); });
    return;
  }
  NotifyDialogPending();
  if (!emulator_->IsStopped()) emulator_->Pause();
  const bool ok = AskSaveIfModified();
  // The bracket ends directly after the question, before either way out, so a cancelled close
  // leaves the window usable.
  EndBusy();
  if (!ok) {
    // Tells the suite that the user has kept the window open.
    if (ipcTool_) ipcTool_->SendAnswer(3);
    event->ignore();
    return;
  }
  // Closing these windows writes their places into options_, the guide in its own closeEvent and
  // the symbol table through eventFilter, so it must happen before the settings are saved.
  if (guide_) guide_->close();
  if (symbolWindow_) symbolWindow_->close();
  options_.PositionClockTrackBar = emulator_->GetAnimationSpeed();
  options_.MainFormMaximized = isMaximized();
  // The place outside the maximized state; the maximized state itself is kept in its own option.
  const QRect place = normalGeometry();
  options_.MainForm_Left = place.left();
  options_.MainForm_Top = place.top();
  options_.MainForm_Width = place.width();
  options_.MainForm_Height = place.height();
  if (start_.UseSettingsStore) {
    const std::string userKey = ipcTool_ ? ipcTool_->GetUserName() : std::string("\\DefaultUser");
    // The list and the settings are saved separately, so a failure in one is shown and the other
    // is still written. Neither failure stops the window from closing.
    try {
      SaveRecentFileList(userKey, recent_);
    } catch (const std::exception& e) {
      host_.ShowException(e.what());
    }
    try {
      SaveProgramSettings(userKey, options_);
    } catch (const std::exception& e) {
      host_.ShowException(e.what());
    }
  }
  emulator_->Finalize();
  event->accept();
}

// --- Pages ------------------------------------------------------------------------------------

bool TMainWindow::PageChanging(int from) {
  // Switch changes are collected in boardPorts_ and reach the emulator only here, when the board
  // page is left. Two ports with the same address are refused, and the user stays on the board
  // until they differ.
  if (from == kBoardPage && switchesChanged_) {
    if (!TVEX8Cpu::PortAddressesDistinct(boardPorts_)) {
      Box("I/O address duplicated!\r\nYou must set different addresses for the I/O Ports", MB_OK | MB_ICONWARNING);
      return false;
    }
    // New port addresses count as a change of the document, so the user is asked to save them like
    // edited text.
    if (emulator_->ApplyPortAddresses(boardPorts_)) editor_->document()->setModified(true);
    switchesChanged_ = false;
  }
  // Leaving a page while the program runs needs a Yes; No and Cancel both keep the page and the
  // machine running.
  if (!emulator_->IsStopped()) {
    QApplication::beep();
    NotifyDialogPending();
    if (Box("You are emulating... Turning off the page you will pause the animation. \r\nAre you sure?",
            MB_YESNOCANCEL | MB_ICONWARNING) != platform::IDYES)
      return false;
    emulator_->Pause();
  }
  return true;
}

bool TMainWindow::SetPage(int index) {
  if (pages_->currentIndex() != index) pages_->setCurrentIndex(index);
  // The change handler runs inside setCurrentIndex and may have put the old page back, so the
  // index is read again. False means the user or a check refused the change.
  return pages_->currentIndex() == index;
}

// Sets what the new page allows. The caller must have stored the page in currentPage_ and passed
// PageChanging first.
void TMainWindow::PageChanged(int index) {
  const bool editorPage = index == kEditorPage;
  const char* fileItems[] = {"FileNew", "FileOpen", "FileSave", "FileSaveAs", "FileClose", "FilePrint"};
  for (const char* n : fileItems) Action(n)->setEnabled(editorPage);
  for (int n = 1; n <= 8; ++n) Action("FileRecent" + std::to_string(n))->setEnabled(editorPage);
  // Has to follow the loop above, which enables Save without looking at the document; an unchanged
  // text has nothing to save.
  if (editorPage) Action("FileSave")->setEnabled(editor_->document()->isModified());
  // The top menus are found by object name, which stays the same when a caption changes. The
  // Emulation menu is left to UpdateEmulationMenu.
  for (QAction* a : menuBar()->actions()) {
    const QString name = a->menu() ? a->menu()->objectName() : QString();
    if (name == QLatin1String("MenuEdit")) a->setEnabled(editorPage);
    if (name == QLatin1String("MenuProject") || name == QLatin1String("MenuMolvo") ||
        name == QLatin1String("MenuView") || name == QLatin1String("MenuOptions"))
      a->setEnabled(index != kBoardPage);
  }
  for (const char* n :
       {"EditCut", "EditCopy", "EditPaste", "EditUndo", "ProjectAssemble", "FindButton", "ViewMessageArea"})
    Action(n)->setEnabled(editorPage);
  UpdateEmulationMenu(emulator_->Assembled());
  if (editorPage) {
    if (isVisible()) editor_->setFocus();
    UpdatePositionPanel();
  }
  // Starts a new visit: only switches clicked from now on make PageChanging apply the addresses.
  if (index == kBoardPage) switchesChanged_ = false;
}

// Runs on a page change and whenever the emulator reports new button states. The menu as a whole
// needs the debugger page and an assembled program.
void TMainWindow::UpdateEmulationMenu(bool assembled) {
  const bool debugger = currentPage_ == kDebuggerPage;
  emulationMenu_->menuAction()->setEnabled(debugger && assembled);
  // Each entry takes over the enabled state of the emulator's own action, so the rules for when a
  // command is possible stay in one place. A name the emulator does not know leaves the entry as
  // it was.
  auto mirror = [this](const char* mine, const char* theirs) {
    if (QAction* t = emulator_->Action(theirs)) Action(mine)->setEnabled(t->isEnabled());
  };
  mirror("EmuStep", "Step");
  mirror("EmuAnimate", "Animate");
  mirror("EmuRun", "Run");
  mirror("EmuPause", "Pause");
  mirror("EmuStepOver", "Over");
  if (QAction* over = emulator_->Action("Over")) Action("EmuStepOver")->setChecked(over->isChecked());
  Action("EmuReset")->setEnabled(debugger && emulator_->ResetButton()->isEnabled());
  Action("EmuInterrupt")->setEnabled(debugger && emulator_->IntButton()->isEnabled());
  Action("ViewMessageArea")->setEnabled(currentPage_ == kEditorPage);
}

// --- Board -----------------------------------------------------------------------------------

void TMainWindow::ClickSwitch(int tag) {
  if (tag < 0 || tag > 63) return;
  switchesChanged_ = true;
  // Flips one address bit: tag 19 is port 2, bit 3, so 8 is added to or taken from that port's
  // address. This changes the window's copy only; the emulator gets it when the page is left.
  boardPorts_[static_cast<size_t>(tag / 8)].Address ^= 1 << (tag % 8);
  board_->ShowBits(boardPorts_);
  emulator_->PortsView()->ShowPortAddresses(boardPorts_, options_.ViewIOAddressHex);
}

// Takes the emulator's addresses over into the window's copy and drops clicks not yet applied, so
// call it only when the emulator's records are the ones to keep.
void TMainWindow::SetSwitchesFromRecords(const TVEX8Ports& ports) {
  boardPorts_ = ports;
  board_->ShowBits(boardPorts_);
  switchesChanged_ = false;
  emulator_->PortsView()->ShowPortAddresses(boardPorts_, options_.ViewIOAddressHex);
}

// --- Editor --------------------------------------------------------------------------------------

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    nonFunctionKey_ = !(key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12);
    // Only Insert without modifiers switches the mode and is swallowed. Shift+Insert goes on,
    // since it is a shortcut for pasting.
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
      editor_->setOverwriteMode(!editor_->overwriteMode());
      UpdateLockPanels();
      return true;
    }
  }
  if (watched == editor_ && event->type() == QEvent::KeyRelease) UpdateLockPanels();
  // Catches the close of the symbol window while it still has its geometry; it is deleted
  // afterwards.
  if (symbolWindow_ && watched == symbolWindow_.data() && event->type() == QEvent::Close) {
    const QRect place = symbolWindow_->normalGeometry();
    options_.SymbolTable_Left = place.left();
    options_.SymbolTable_Top = place.top();
    options_.SymbolTable_Width = place.width();
    options_.SymbolTable_Height = place.height();
  }
  if (messages_ && watched == messages_->viewport() && event->type() == QEvent::MouseButtonPress) editor_->setFocus();
  return QMainWindow::eventFilter(watched, event);
}

void TMainWindow::EditorTextChanged() {
  // Text put in by SetEditorText is no edit by the user, and without an assembled program there is
  // nothing to drop. The second test also keeps ordinary typing cheap.
  if (loading_ || !emulator_->Assembled()) return;
  gutterLines_.clear();
  // Marks, breakpoints, symbols and messages all describe the text as it was assembled, so they go
  // together at the first change.
  editor_->SetGutterMarks({});
  editor_->SetBreakpointLines({});
  emulator_->ClearProgram();
  RefreshSymbolTable();
  messages_->clear();
}

void TMainWindow::GutterClicked(int32_t line) {
  // A breakpoint belongs to an assembled line, so clicks do nothing before assembling. The whole
  // set is then read back from the emulator, which decides whether the line takes one.
  if (!emulator_->Assembled()) return;
  emulator_->ToggleBreakpointAtLine(line);
  editor_->SetBreakpointLines(emulator_->BreakpointLines());
  editor_->setFocus();
}

void TMainWindow::UpdatePositionPanel() {
  // Panel 0 is shared: on the debugger page it shows the memory address under the mouse, which a
  // cursor change in the editor must not overwrite. Lines and columns are shown from 1.
  if (currentPage_ != kEditorPage) return;
  const QTextCursor c = editor_->textCursor();
  panels_[0]->setText(QString::asprintf(" Line: %3d   Col: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
}

void TMainWindow::SetModified(bool modified) {
  panels_[1]->setText(modified ? QStringLiteral("Modified") : QString());
  // Save stays off on the other pages whatever the document's state; PageChanged catches up when
  // the editor returns.
  if (currentPage_ == kEditorPage) Action("FileSave")->setEnabled(modified);
}

// Shows the file name without its folder, so "/tmp/demo.asm" ends the caption as "[demo.asm]"; an
// empty name becomes "Unnamed". The suite gets the same caption.
void TMainWindow::SetCaptionFile(const std::string& name, suite::TTitleNotice notice) {
  const std::string caption =
      std::string(kProgramTitle) + " - [" + (name.empty() ? std::string("Unnamed") : BaseName(name)) + "]";
  setWindowTitle(QString::fromStdString(caption));
  if (ipcTool_) ipcTool_->SetTitle(caption, notice);
}

void TMainWindow::SetEditorText(const std::vector<std::string>& lines) {
  QString text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += QLatin1Char('\n');
    text += QString::fromStdString(lines[i]);
  }
  // While this is set, EditorTextChanged ignores the change that setPlainText reports.
  loading_ = true;
  editor_->setPlainText(text);
  editor_->SetTabStops();
  loading_ = false;
}

void TMainWindow::PastePlain() {
  // Plain text only; the highlighter colours what arrives, and the clipboard
  // keeps what the user put there.
  const QString text = QGuiApplication::clipboard()->text();
  if (!text.isEmpty()) editor_->insertPlainText(text);
}

// Searches forward from the cursor and selects the match; false means there was none up to the end
// of the text.
bool TMainWindow::FindNext(const QString& text, TFindOptions options) {
  QTextCursor c = editor_->textCursor();
  // A selected match is left by one character, so the next search does not find it again but still
  // finds overlapping ones: in "AAA", a search for "AA" hits at 0 and then at 1.
  const int from = c.hasSelection() ? c.selectionStart() + 1 : c.position();
  QTextDocument::FindFlags flags;
  if (options.MatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (options.WholeWord) flags |= QTextDocument::FindWholeWords;
  const QTextCursor found = editor_->document()->find(text, from, flags);
  if (found.isNull()) {
    Box("End of document reached!", MB_OK | MB_ICONINFORMATION);
    // Also drops the selection, so the next search begins at the top of the text.
    c.movePosition(QTextCursor::Start);
    editor_->setTextCursor(c);
    return false;
  }
  editor_->setTextCursor(found);
  return true;
}

// --- Assemble and run -------------------------------------------------------------------------

bool TMainWindow::Assemble() {
  gutterLines_.clear();
  editor_->SetGutterMarks({});
  vex8::ui::TProgressWindow progress(this);
  // The callback refers to the local progress window, so it has to be removed again before this
  // method returns.
  emulator_->SetProgressCallback([&progress](TAssembler&, TProgressKind kind, const std::string& text, int32_t value) {
    progress.Progress(kind, text, value);
  });
  const std::vector<std::string> source = editor_->Lines();
  std::vector<std::string> messages;
  TAsmResult result;
  // An unnamed program is named as the caption names it.
  const std::string shownName = fileName_.empty() ? std::string("Unnamed") : fileName_;
  const bool ok = emulator_->Assemble(
      {.FileName = shownName, .Lines = source, .Gutter = &gutterLines_, .Messages = &messages}, result);
  const uint8_t code = result.ErrorCode;
  const int32_t errorLine = result.ErrorLine;
  emulator_->SetProgressCallback({});
  QString text;
  for (const std::string& m : messages) text += QString::fromStdString(m) + QLatin1Char('\n');
  messages_->setPlainText(text);
  if (ok) {
    emulator_->ResetPulse();
  } else {
    QApplication::beep();
    // With error codes 1, 2 and 4 no line is marked, nor with a line number outside the text.
    if (code != 1 && code != 2 && code != 4 && errorLine >= 0 && errorLine < static_cast<int32_t>(source.size())) {
      gutterLines_.assign(source.size(), std::string());
      gutterLines_[static_cast<size_t>(errorLine)] = "@>";
      // The editor's own line positioning: the caret at the line's start,
      // scrolled into view.
      QTextCursor c(editor_->document()->findBlockByNumber(errorLine));
      editor_->setTextCursor(c);
      editor_->centerCursor();
    }
  }
  editor_->SetGutterMarks(gutterLines_);
  editor_->SetBreakpointLines(emulator_->BreakpointLines());
  RefreshSymbolTable();
  emulator_->UpdateButtons();
  if (currentPage_ == kEditorPage && isVisible()) editor_->setFocus();
  return ok;
}

// Opens the debugger page and assembles first if needed. When that fails the editor page comes up,
// where Assemble has left its messages and the mark of the faulty line.
void TMainWindow::DebugSession() {
  if (!emulator_->Assembled()) {
    NotifyDialogPending();
    if (Box("The source code has not been assembled, or it has been modified after the last assemble operation!\r\n"
            "To run your program, press OK. It will be translated into machine code.",
            MB_OKCANCEL | MB_ICONWARNING) != platform::IDOK)
      return;
    if (!Assemble()) {
      SetPage(kEditorPage);
      editor_->setFocus();
      return;
    }
  }
  SetPage(kDebuggerPage);
}

void TMainWindow::RunEmulation(TRunKind how) {
  if (!emulator_->Assembled()) {
    NotifyDialogPending();
    if (Box("Source code modified, do you want to assemble it?", MB_YESNOCANCEL | MB_ICONWARNING) != platform::IDYES)
      return;
    if (!Assemble()) {
      SetPage(kEditorPage);
      editor_->setFocus();
      return;
    }
  }
  // The page change can be refused, and then nothing is started. The checks come before it, so the
  // debugger page opens with a program loaded.
  if (!SetPage(kDebuggerPage)) return;
  emulator_->RefreshMemoryView();
  switch (how) {
    case TRunKind::Step:
      emulator_->Step();
      break;
    case TRunKind::Animate:
      emulator_->Animate();
      break;
    case TRunKind::Run:
      emulator_->Run();
      break;
  }
}

// --- View ------------------------------------------------------------------------------------

void TMainWindow::SetNumberBase(bool hex) {
  // Stored first, because the emulator reads the option through its callback while it redraws.
  options_.ViewRegisterHex = hex;
  emulator_->ApplyRegisterHexView();
  emulator_->RefreshPortsAndRegisters();
  // The main menu and both popups show the same choice, so all three pairs are set together.
  for (const char* name : {"ViewHex", "PopupRegistersHex", "PopupPortsHex"})
    if (QAction* a = Action(name)) a->setChecked(hex);
  for (const char* name : {"ViewDec", "PopupRegistersDec", "PopupPortsDec"})
    if (QAction* a = Action(name)) a->setChecked(!hex);
}

void TMainWindow::SetCodeLayout(bool extended) {
  // The check marks below follow the option as it is after this call, not the argument.
  emulator_->SetCodeViewExtended(extended, options_.ViewCodeExtended);
  for (const char* name : {"ViewCompact", "PopupCompact"})
    if (QAction* a = Action(name)) a->setChecked(!options_.ViewCodeExtended);
  for (const char* name : {"ViewExtended", "PopupExtended"})
    if (QAction* a = Action(name)) a->setChecked(options_.ViewCodeExtended);
}

void TMainWindow::ShowSymbolTable() {
  // The pointer turns null when a closed window is deleted, so the next call builds a new one; an
  // open window is only raised.
  if (!symbolWindow_) {
    auto* w = new QWidget(this, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("Simbol Table"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* table = new vex8::ui::TSymbolGrid(w);
    table->setObjectName(QStringLiteral("SymbolTableGrid"));
    // The grid shares the model of the emulator's own symbol view, so there is no second copy of
    // the symbols to keep up to date.
    table->setModel(emulator_->SymbolView()->model());
    l->addWidget(table);
    w->setMinimumSize(355, 200);
    QRect place;
    // Four times -1 stands for no saved place. Otherwise the saved size is raised to at least 355
    // x 200, the window's minimum.
    if (options_.SymbolTable_Left == -1 && options_.SymbolTable_Top == -1 && options_.SymbolTable_Width == -1 &&
        options_.SymbolTable_Height == -1) {
      // No saved place: centred on the main window.
      place = QRect(0, 0, 355, 400);
      place.moveCenter(geometry().center());
    } else {
      place = QRect(options_.SymbolTable_Left, options_.SymbolTable_Top, std::max(355, options_.SymbolTable_Width),
                    std::max(200, options_.SymbolTable_Height));
    }
    suite::PlaceOnScreen(w, place);
    // The place is kept when the window closes.
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this] { Action("ViewSymbolTable")->setChecked(false); });
    symbolWindow_ = w;
  }
  symbolWindow_->show();
  symbolWindow_->raise();
  Action("ViewSymbolTable")->setChecked(true);
}

void TMainWindow::RefreshSymbolTable() {
  // The data comes from the shared model, so a repaint request is all that is done here.
  if (symbolWindow_) symbolWindow_->update();
}

void TMainWindow::ShowGuide() {
  // The guide works directly on options_, so its place and tab are there for closeEvent to save.
  // Like the symbol window, it is made anew after it has been closed.
  if (!guide_) guide_ = new TGuideWindow(options_, this);
  guide_->show();
  guide_->raise();
  guide_->activateWindow();
}

TGuideWindow* TMainWindow::Guide() const { return guide_.data(); }

}  // namespace vex8::vorp
