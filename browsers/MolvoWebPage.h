#pragma once
// The page control both browsers use: a QWebEnginePage whose command links
// and links aimed at named windows are caught before they navigate.
//
// QtWebEngine 6.4 reports cross-document navigations to
// acceptNavigationRequest, but same-document fragment links only through
// urlChanged, and new-window requests without their target name.  So a
// script in the application world (every frame) reports clicked links with
// their target over a web channel, window.open is replaced in the page's
// own world and forwarded, and acceptNavigationRequest (location.href) and
// urlChanged (location.hash) stay as backstops.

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
 public slots:
  void linkClicked(const QString& href, const QString& target);
};

// The text of a URL as the link routines read it.
std::string UrlText(const QUrl& url);
std::string UrlText(const QString& href);

class TMolvoWebPage : public QWebEnginePage {
 public:
  explicit TMolvoWebPage(QObject* parent = nullptr);

  // Return false to cancel.  Own is true for loads the program asked for.
  std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)> OnNavigate;
  // A link the script caught: a command link (Target empty) or a link aimed
  // at a window that is no frame of the page.
  std::function<void(const QString& href, const QString& target)> OnLinkClicked;
  // A navigation that would open a new window (caught by the hidden page).
  std::function<void(const QUrl& url)> OnNewWindow;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  QWebChannel* channel_ = nullptr;
  TLinkBridge* bridge_ = nullptr;
};

// The shared profile of a program's pages (".mhp" pages shown as HTML).
QWebEngineProfile* BrowserProfile();

}  // namespace browsers
