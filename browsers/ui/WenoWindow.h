#pragma once
// WENO, the assistant browser: a small page viewer beside the tools that
// forwards every command link and every link aimed at a named window to the
// main browser.

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>
#include <memory>
#include <string>
#include <vector>

#include "browsers/ui/BrowserParts.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/Channel.h"
#include "browsers/ui/MolvoWindow.h"
#include "browsers/ui/Options.h"
#include "browsers/ui/WebPage.h"
#include "suite/ui/ToolBarHandler.h"

namespace browsers {

class TWenoWindow : public QMainWindow {
 public:
  TWenoWindow(const std::vector<std::string>& args, TBrowserHooks hooks = {}, QWidget* parent = nullptr);
  ~TWenoWindow() override;

  suite::TIPCTool* Tool() const { return tool_.get(); }
  QWebEngineView* Browser() const { return browser_; }
  TWebPage* Page() const { return page_; }
  TAssistOptions& Options() { return options_; }
  suite::TToolBarHandler& ToolBars() { return toolBars_; }
  QToolBar* AssistantToolBar() const { return toolBar_; }
  QMenu* MolvoMenu() const { return molvoMenu_; }
  QMenu* ButtonMenu() const { return buttonMenu_; }
  TToolBarAnimate* Animation() const { return animate_; }
  const TViewSourceCountdown& ViewSourceCountdown() const { return viewSource_; }
  QAction* Action(const QString& name) const;
  std::string AssistantName() const;
  // The texts sent to the main browser, in order (also those refused).
  const std::vector<std::string>& Forwarded() const { return forwarded_; }

  void OnMolvoExecCommand(suite::TCommandResult& result, const std::string& text);
  void OpenTopic(const std::string& name);
  void AddRecentTopic(const std::string& url);
  void NavigateTo(const std::string& url);
  void SetReducedToolBar(bool reduced);
  void SetCaption(const QString& title, suite::TTitleNotice notice);
  // Sends a link to the main browser; false when it was refused (too long
  // for one message) or could not be posted.
  bool PostNavigation(const std::string& text);
  bool BeginBusy();
  void EndBusy();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* AddAction(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                     const std::function<void()>& run, bool guarded = true);
  // The window's menus, in the order the user sees them.
  std::vector<TActionRow> MenuTable();
  void OpenPageDialog();
  bool OnNavigate(const QUrl& url, QWebEnginePage::NavigationType type);
  void ForwardCommandLink(const std::string& url);
  bool Blocked();
  void UpdateToolBarActions();
  // Drops the window's menus down below the Menu button, shown pressed
  // while they are open.
  void DropButtonMenu();

  TBrowserHooks hooks_;
  std::unique_ptr<TBrowserIPCHost> host_;
  std::unique_ptr<suite::TIPCTool> tool_;
  TAssistOptions options_;
  std::string userKey_ = "\\DefaultUser";
  std::string baseFolder_;
  suite::TToolBarHandler toolBars_;
  QWebEngineView* browser_ = nullptr;
  TWebPage* page_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QMenu* molvoMenu_ = nullptr;
  QMenu* contextMenu_ = nullptr;
  TToolBarAnimate* animate_ = nullptr;
  QMenu* buttonMenu_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  TViewSourceCountdown viewSource_;
  QLabel* status0_ = nullptr;
  QLabel* status1_ = nullptr;
  QTimer launchTimer_;
  std::vector<std::string> forwarded_;
  bool localBusy_ = false;
  bool closed_ = false;
};

}  // namespace browsers
