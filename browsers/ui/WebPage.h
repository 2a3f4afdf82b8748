#pragma once
// The page control both browsers use: a QWebEnginePage whose command links
// and links aimed at named windows are caught before they navigate.
//
// A page's script is no user: commands, windows and leaving a lesson for the
// network happen only while the user's click is being handled.  A script in
// the application world (every frame, out of the page's reach) sees the
// click as the engine delivers it (a trusted event), routes the links it
// hits and the navigations and window.open calls the click's handling makes,
// and reports them over a web channel that only that world can reach.
// Whatever else navigates to a command link is refused.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <functional>

class QWebChannel;

namespace browsers {

// The object the page's script calls.
class TLinkBridge : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  std::function<void(const QString& href, const QString& target)> OnLink;
  std::function<void(const QString& href)> OnFollow;
 public slots:
  void linkClicked(const QString& href, const QString& target);
  // A clicked link from a lesson to a web address: the browser follows it.
  void followLink(const QString& href);
};

// The text of a URL as the link routines read it (a lesson address as the
// local file it shows).
std::string UrlText(const QUrl& url);
std::string UrlText(const QString& href);

class TWebPage : public QWebEnginePage {
 public:
  explicit TWebPage(QObject* parent = nullptr);

  // Return false to cancel.  Own is true for loads the program asked for.
  std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)> OnNavigate;
  // A link the script caught: a command link (Target empty) or a link aimed
  // at a window that is no frame of the page.
  std::function<void(const QString& href, const QString& target)> OnLinkClicked;
  // A navigation that would open a new window (caught by the hidden page).
  std::function<void(const QUrl& url)> OnNewWindow;

  // Shows Url; a local page is shown at its lesson address.
  void Show(const QUrl& url);
  // Runs Script (in a world of its own) as the user's own click would: what
  // it clicks, opens or navigates counts as the user's doing.
  void RunAsUser(const QString& script, const std::function<void(const QVariant&)>& done = {});

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  QWebChannel* channel_ = nullptr;
  TLinkBridge* bridge_ = nullptr;
};

// The shared profile of a program's pages: private, lesson pages served by
// the lesson scheme, "file:" and the network out of reach of lesson pages.
QWebEngineProfile* BrowserProfile();

}  // namespace browsers
