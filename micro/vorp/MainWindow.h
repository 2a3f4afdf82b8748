#pragma once
// TMainWindow: the emulator program's only main window.  Three pages (the
// board with its port-address DIP switches, the source editor with its
// message area, the debugger), the menus, the editor tool bar and the status
// bar; it runs Assemble and the debug session, the source documents, the
// suite's commands and keeps the settings and the recent files.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileStamp.h"
#include "platform/qt/BusyBracket.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/RecentFiles.h"
#include "micro/ui/EmulatorWindow.h"
#include "micro/vorp/Find.h"
#include "micro/vorp/Settings.h"
#include "suite/Channel.h"
#include "suite/SaveKind.h"
#include "suite/ui/Download.h"

namespace suite {
struct TActionRow;
class TFormRef;
class TIPCTool;
class TChannelHost;
}  // namespace suite

namespace vex8::vorp {

class TGuideWindow;

struct TStartOptions {
  // Arguments after the program's name.
  std::vector<std::string> Arguments;
  // Connect to the suite; without it the program runs alone with a local
  // busy flag.
  bool ConnectSuite = true;
  // Read the settings and recent files at creation and write them at close.
  bool UseSettingsStore = true;
  platform::TTickClock Clock;
  platform::TMessageBoxHandler MessageBox;
  // The file dialogs: Name holds the proposed name on entry and the chosen
  // one on return; false when cancelled.
  std::function<bool(std::string& name, const std::string& folder, bool save)> FileDialog;
  // The print dialog; false when cancelled.
  std::function<bool(QPrinter& printer)> PrintDialog;
  // The keys held while the window is asked to close.
  std::function<Qt::KeyboardModifiers()> KeyboardState;
  // The folder the guide pages are in; empty: HelpVORP beside the program.
  std::string GuideFolder;
  // The start-up splash; empty: the suite's splash screen.
  std::function<void()> Splash;
  // The lock keys now: bit 0 Caps Lock, bit 1 Num Lock (on or held); empty:
  // asked from the window system.
  std::function<unsigned()> LockKeys;
};

// The board page: the picture and the 64 DIP switches (tag t: port t div 8,
// bit t mod 8 of its address).
class TBoardPage : public QWidget {
 public:
  explicit TBoardPage(QWidget* parent = nullptr);
  std::function<void(int tag)> OnSwitchClicked;
  QToolButton* Switch(int tag) const { return switches_[static_cast<size_t>(tag)]; }
  void ShowBits(const TVEX8Ports& ports);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<QToolButton*, 64> switches_{};
};

class TMainWindow : public QMainWindow {
 public:
  // The class name this window is known by to the other programs (start
  // placement); it keeps the text older releases used.
  static constexpr char kClassName[] = "TVORPMainForm";
  static constexpr const char* kProgramTitle = "Micro Computer Emulator";
  enum { kBoardPage = 0, kEditorPage = 1, kDebuggerPage = 2 };

  explicit TMainWindow(TStartOptions options = {}, QWidget* parent = nullptr);
  ~TMainWindow() override;

  // --- Parts, for tests ---
  QAction* Action(const std::string& name) const;
  QTabWidget* Pages() const { return pages_; }
  vex8::ui::TSourceEditor* Editor() const { return editor_; }
  QPlainTextEdit* MessageArea() const { return messages_; }
  vex8::ui::TEmulatorWindow* Debugger() const { return emulator_; }
  TBoardPage* Board() const { return board_; }
  QLabel* StatusPanel(int index) const { return panels_[static_cast<size_t>(index)]; }
  const std::vector<std::string>& GutterLines() const { return gutterLines_; }
  const std::string& FileName() const { return fileName_; }
  bool Downloaded() const { return downloaded_; }
  const platform::TRecentFileList& RecentFiles() const { return recent_; }
  TVEX8Options& Options() { return options_; }
  suite::TIPCTool* IpcTool() const { return ipcTool_.get(); }
  TGuideWindow* Guide() const;
  const TVEX8Ports& BoardPorts() const { return boardPorts_; }
  // The popup menus by name: "Code", "Memory", "Registers", "Ports", "Info".
  QMenu* Popup(const std::string& name) const;
  // Repaints the CAPS, INS and NUM panels from the keys' state.
  void UpdateLockPanels();

  // --- Commands ---
  bool Assemble();
  void DebugSession();
  void New();
  // Save keeps the document's name unless it has none or was downloaded;
  // Save As always asks for one.
  using TSaveKind = suite::TSaveKind;
  bool SaveVX8File(TSaveKind kind);
  void CloseDocument();
  void PrintSource();
  void OpenDownLoadFile(const std::string& name, suite::TOpenRequest request);
  bool OpenAssemblerFileByName(const std::string& name, const std::string& localFile, bool notifyTitle,
                               bool downloaded);
  void OpenRecentFile(int n);
  void AddRecentFile(const std::string& name, bool downloaded);
  bool AskSaveIfModified();
  // Finds Text from the selection (or caret) to the end; false when absent.
  bool FindNext(const QString& text, TFindOptions options);
  void PastePlain();
  void ShowGuide();
  void OpenDroppedFiles(const QStringList& files);
  void ClickSwitch(int tag);
  void OnMolvoExecCommand(const std::string& text, suite::TCommandResult& result);
  void OpenNamedFile(const std::string& name);
  void OpenCommandLineFile();
  bool SetPage(int index);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateActivateMolvoIPC();
  std::vector<suite::TActionRow> MenuTable();
  // The menus from the table, before the pages, whose tool bar shows some of
  // their actions.
  void BuildMenus();
  void BuildPages();
  void BuildStatusBar();
  void BuildPopups();
  void ShowNamedDocument(const char* resource, const char* caption);
  void ShowAbout();
  // The action of Row; its work runs inside the busy bracket (skipped while
  // another runs) unless the row is unguarded.
  QAction* MakeAction(const suite::TActionRow& row);
  bool BeginBusy();
  void EndBusy();
  void NotifyDialogPending();
  int Box(const std::string& text, unsigned flags);
  void ReportFailure(const std::string& trace, const std::string& message);
  bool PageChanging(int from);
  void PageChanged(int index);
  void SetSwitchesFromRecords(const TVEX8Ports& ports);
  void SetCaptionFile(const std::string& name, suite::TTitleNotice notice);
  void SetModified(bool modified);
  void UpdatePositionPanel();
  void UpdateRecentMenu();
  void UpdateEmulationMenu(bool assembled);
  void EditorTextChanged();
  void GutterClicked(int32_t line);
  void RefreshSymbolTable();
  void ShowSymbolTable();
  void SetNumberBase(bool hex);
  void SetCodeLayout(bool extended);
  // How the Emulation menu starts the debugger.
  enum class TRunKind : uint8_t { Step, Animate, Run };
  void RunEmulation(TRunKind how);
  bool ChooseFile(std::string& name, bool save);
  void SetEditorText(const std::vector<std::string>& lines);

  TStartOptions start_;
  TVEX8Options options_;
  platform::TQtHost<> host_;
  platform::TBusyBracket busy_;
  std::unique_ptr<suite::TChannelHost> ipcHost_;
  std::unique_ptr<suite::TIPCTool> ipcTool_;
  std::unique_ptr<suite::TFormRef> placeForm_;
  std::map<std::string, QMenu*> popups_;
  QTimer* lockTimer_ = nullptr;
  std::map<std::string, QAction*> actions_;
  QTabWidget* pages_ = nullptr;
  TBoardPage* board_ = nullptr;
  QToolBar* editorBar_ = nullptr;
  vex8::ui::TSourceEditor* editor_ = nullptr;
  QPlainTextEdit* messages_ = nullptr;
  QSplitter* splitter_ = nullptr;
  vex8::ui::TEmulatorWindow* emulator_ = nullptr;
  std::array<QLabel*, 6> panels_{};
  QMenu* emulationMenu_ = nullptr;
  QMenu* molvoMenu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QPointer<QWidget> symbolWindow_;
  QPointer<TGuideWindow> guide_;
  QPointer<QWidget> findDialog_;
  std::vector<std::string> gutterLines_;
  std::string fileName_;
  // The source's file as it was read or last written.
  platform::TKnownFile knownFile_;
  bool downloaded_ = false;
  platform::TRecentFileList recent_{};
  TVEX8Ports boardPorts_{};
  bool switchesChanged_ = false;
  bool nonFunctionKey_ = false;
  bool loading_ = false;
  int currentPage_ = kEditorPage;
  bool closing_ = false;
};

}  // namespace vex8::vorp
