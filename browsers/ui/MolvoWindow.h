#pragma once
// Molvo's main window: the lesson page, the command queue on its 50 ms
// timer, the suite's endpoint, the Tools menu and closing the tools.

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browsers/ui/BrowserParts.h"
#include "browsers/BrowserEndpoint.h"
#include "browsers/ui/OpenPageDialogs.h"
#include "suite/ui/ChannelHost.h"
#include "browsers/Links.h"
#include "browsers/ui/Options.h"
#include "browsers/CommandQueue.h"
#include "browsers/ui/WebPage.h"
#include "suite/ui/ActionTable.h"
#include "suite/ui/ToolBarHandler.h"

namespace browsers {

// Both windows list their menus as the suite's action tables.
using suite::afCheckable;
using suite::afDisabled;
using suite::afHidden;
using suite::afKeyOnly;
using suite::afUnguarded;
using suite::afWindowKey;
using suite::BuildMenus;
using suite::MenuRow;
using suite::SeparatorRow;
using suite::TActionRow;

// What tests replace: questions, remote boxes, the programs started, the
// desktop, the tick and the keyboard state.
struct TBrowserHooks {
  // A Yes/No/Cancel question; returns the QMessageBox button chosen.
  std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text, QMessageBox::Icon icon)> Ask;
  // A box of the suite shown by this program; returns the modal result.
  std::function<int32_t(const suite::TRemoteMessageBox& box)> ShowBox;
  std::function<std::string(const suite::TToolInfo& tool)> ToolProgram;
  std::function<bool(const std::string& target)> OpenDesktop;
  std::function<bool()> CtrlShiftHeld;
  std::function<void(const std::string& text)> ReportException;
  // The printer dialog of Print; false when the user cancelled.
  std::function<bool(QPrinter& printer)> ChoosePrinter;
  // Shows the Print Preview dialog (modal) and returns.
  std::function<void(QDialog& preview)> ShowPreview;
  // The file dialog behind Browse... of the Open Page dialogs.
  TChooseFile ChooseFile;
  // No timers of their own: tests call Tick.
  bool ManualTick = false;
  bool ShowSplash = true;
};

// The endpoint's host with the program's own message boxes.
class TBrowserIPCHost : public suite::TChannelHost {
 public:
  // The main browser handles its own activation (OnActivated) instead of
  // posting it to itself.
  TBrowserIPCHost(QWidget* mainWindow, TBrowserHooks& hooks, std::function<void()> onActivated = {});
  int32_t ShowMessageDialog(const suite::TRemoteMessageBox& box) override;

 private:
  TBrowserHooks& hooks_;
};

class TMolvoWindow;

// Why every tool is closed: the browser's command, or the browser closing.
enum class TClosingFor : uint8_t { ToolsCommand, BrowserClose };

// Whether following a link stops the tool bar's animation loop, or keeps it
// running (a link the animation itself follows).
enum class TLinkAnimation : uint8_t { Stop, Keep };

// Closes the registered tools, last registered first, one at a time; kept
// out of sight.
class TClosingToolsDialog : public QDialog {
 public:
  TClosingToolsDialog(TMolvoWindow& form, TBrowserEndpoint& ipc);
  bool PickNextTool();
  void ToolTerminated(int32_t id);
  void ClosingTimerTimer();
  int32_t TargetID() const { return targetId_; }
  QListWidget* ToolsListBox() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TMolvoWindow& form_;
  TBrowserEndpoint& ipc_;
  QListWidget* list_ = nullptr;
  QTimer timer_;
  int32_t targetId_ = 0;
  std::string targetTitle_;
};

class TMolvoWindow : public QMainWindow, public TCommandQueueHost {
 public:
  TMolvoWindow(const std::vector<std::string>& args, TBrowserHooks hooks = {}, QWidget* parent = nullptr);
  ~TMolvoWindow() override;

  // False when the endpoint could not be made (the program then ends).
  bool Created() const { return ipc_ != nullptr; }
  QString CreateError() const { return createError_; }

  TCommandQueue& Queue() { return *queue_; }
  TBrowserEndpoint* IPC() const { return ipc_.get(); }
  TBrowserIPCHost* IPCHost() const { return host_.get(); }
  QWebEngineView* Browser() const { return browser_; }
  TWebPage* Page() const { return page_; }
  TMolvoOptions& Options() { return options_; }
  suite::TToolBarHandler& ToolBars() { return toolBars_; }
  QToolBar* BrowserToolBar() const { return toolBarBrowser_; }
  QMenu* ToolsMenu() const { return toolsMenu_; }
  const std::string& StartPage() const { return startPage_; }
  TToolBarAnimate* Animation() const { return animate_; }
  TPictureStrip* PictureStrip() const { return strip_; }
  const TViewSourceCountdown& ViewSourceCountdown() const { return viewSource_; }
  QLabel* StatusPanel(int index) const { return index == 0 ? status0_ : status1_; }
  QProgressBar* WaitProgress() const { return progress_; }
  TClosingToolsDialog* ClosingDialog() const { return closing_; }

  void NavigateToPage(const std::string& url);
  bool HandleCommandLink(const std::string& url, const std::optional<std::string>& assistant);
  void HandleTargetLink(const std::string& url, const std::string& target,
                        TLinkAnimation animation = TLinkAnimation::Stop);
  // Restarts the tool-bar animation; with Loop it runs until
  // StopAnimationLoop.
  void StartAnimation(TAnimationRuns runs);
  void ViewSource();
  void ToolMessage(int32_t senderId, const std::string& text);
  void RunTool(const std::string& key);
  // Asks, then closes every tool; the tool list is shown again afterwards
  // unless the browser itself is closing.
  bool CloseAllTools(TClosingFor closingFor);
  void CloseAllToolsAsk();
  void UpdateToolList();
  void ResetPlacement();
  void OpenPageDialog();
  void ShowDocumentResource(const QString& name, const QString& caption);
  void ShowAbout();

  // TCommandQueueHost
  bool FindTool(const std::string& instance, int32_t& id) override;
  std::string ToolTitle(int32_t id) override;
  bool SendToTool(int32_t id, const std::string& text) override;
  std::string LaunchInstance() override;
  void SetLaunchInstance(const std::string& instance) override;
  int32_t ExitingToolID() override;
  void SetExitingToolID(int32_t id) override;
  void SetSequenceRunning(bool running) override;
  bool IsPlaceInhibited() override;
  std::string UserFolder() override;
  void RemoteMessage(const std::string& text, suite::TMsgDlgType type, int32_t wnd) override;
  void ActivateWindowRemote(int32_t wnd) override;
  int32_t BrowserWindowID() override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& folder) override;
  std::string ToolProgram(const suite::TToolInfo& tool) override;
  void NavigateTo(const std::string& url) override;
  bool OpenWithDesktop(const std::string& target) override;
  void PlaceMainWindow(const suite::TWindowPlace& place) override;
  void ShowWaitProgress(int32_t max, int32_t position, const std::string& hint) override;
  void HideWaitProgress() override;
  void StopAnimationLoop() override;
  void SetTimerRunning(bool running) override;
  bool ClosingDialogExists() override { return closing_ != nullptr; }
  void CancelClosingDialog() override;
  void ReportException(const std::string& text) override;

  QAction* Action(const QString& name) const;
  TBrowserHooks& Hooks() { return hooks_; }
  // Brings the window to the front (a second start asked for it).
  void BringToFront();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void customEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The window's menus, in the order the user sees them.
  std::vector<TActionRow> MenuTable();
  void CreateActions();
  void CreateToolBars();
  void UpdateToolBarActions();
  bool OnNavigate(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
  void OnUrlChanged(const QUrl& url);
  QMessageBox::StandardButton Ask(const QString& text, QMessageBox::Icon icon);
  QAction* AddAction(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                     const std::function<void()>& run);

  TBrowserHooks hooks_;
  std::unique_ptr<TBrowserIPCHost> host_;
  std::unique_ptr<TBrowserEndpoint> ipc_;
  std::unique_ptr<TCommandQueue> queue_;
  TMolvoOptions options_;
  std::string userKey_;
  suite::TToolBarHandler toolBars_;
  QString createError_;
  QWebEngineView* browser_ = nullptr;
  TWebPage* page_ = nullptr;
  QToolBar* toolBarBrowser_ = nullptr;
  QToolBar* toolBarBase_ = nullptr;
  TToolBarAnimate* animate_ = nullptr;
  TPictureStrip* strip_ = nullptr;
  TViewSourceCountdown viewSource_;
  QMenu* toolsMenu_ = nullptr;
  QMenu* toolBarsPopup_ = nullptr;
  QAction* toolListSeparator_ = nullptr;
  QLabel* status0_ = nullptr;
  QLabel* status1_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTimer commandTimer_;
  TClosingToolsDialog* closing_ = nullptr;
  std::string startPage_;
  std::string lastStatus_;
  QString captionBase_;
  bool ownLoad_ = false;
  bool closed_ = false;
};

// Back, Forward, Stop and Refresh of a page view, named Prefix +
// "BackAction" and so on: Back and Forward enabled as the page's history
// allows.
std::vector<TActionRow> PageNavigationRows(QWebEngineView* view, const QString& prefix);

// Print Preview and Print of the page of View: enabled while a page is
// there (not while it loads); the web engine prints through Qt's dialogs.
std::vector<TActionRow> PrintRows(QWebEngineView* view, QWidget* parent, const QString& previewName,
                                  const QString& printName, const TBrowserHooks& hooks);

// The page of View printed / previewed through Qt's dialogs (or the hooks').
void PrintPage(QWidget* parent, QWebEngineView* view, const TBrowserHooks& hooks);
void PreviewPage(QWidget* parent, QWebEngineView* view, const TBrowserHooks& hooks);

// The page's context menu (object name "BrowserPopupMenu") with Actions in
// place of the web engine's own menu.
QMenu* InstallPagePopup(QWebEngineView* view, const QList<QAction*>& actions);

// The start page of the command line: a name without extension gets ".mhp".
std::string StartPageOf(const std::vector<std::string>& args, const std::string& homePage);

}  // namespace browsers
