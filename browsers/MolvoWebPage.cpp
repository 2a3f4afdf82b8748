#include "MolvoWebPage.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace browsers {

namespace {

// Application world, every frame: reports command links and links aimed at
// windows that are no frame of the page, and stops their navigation.
const char* const kCaptureScript = R"JS(
(function () {
  if (window.__molvoCapture) return;
  window.__molvoCapture = true;
  var bridge = null, pending = [];
  var isTop = false;
  try { isTop = window === window.top; } catch (e) {}
  function sendHere(href, target) {
    if (bridge) bridge.linkClicked(href, target); else pending.push([href, target]);
  }
  // The channel lives in the top frame: sub-frames hand their links to it.
  function send(href, target) {
    if (isTop) sendHere(href, target);
    else window.top.postMessage({ molvoLink: [String(href), String(target)] }, '*');
  }
  if (isTop) {
    window.addEventListener('message', function (ev) {
      var d = ev.data;
      if (d && d.molvoLink && d.molvoLink.length === 2) sendHere(String(d.molvoLink[0]), String(d.molvoLink[1]));
    });
  }
  function connect() {
    if (!isTop) return;
    if (typeof qt === 'undefined' || !qt.webChannelTransport) { setTimeout(connect, 20); return; }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.molvoLinks;
      pending.forEach(function (p) { bridge.linkClicked(p[0], p[1]); });
      pending = [];
    });
  }
  connect();
  function findFrame(w, name) {
    try { if (w.frames[name]) return true; } catch (e) {}
    var n = 0;
    try { n = w.frames.length; } catch (e) {}
    for (var i = 0; i < n; i++) { if (findFrame(w.frames[i], name)) return true; }
    return false;
  }
  function isFrameName(name) {
    var top = window;
    try { top = window.top; } catch (e) {}
    return findFrame(top, name);
  }
  function route(href, target) {
    var command = String(href).toLowerCase().indexOf('molvokey.htm#') >= 0;
    var special = !target || /^_(self|top|parent)$/i.test(target);
    var named = !special && (/^_blank$/i.test(target) || !isFrameName(target));
    if (!command && !named) return false;
    send(String(href), named ? String(target) : '');
    return true;
  }
  document.addEventListener('click', function (ev) {
    if (ev.button !== 0) return;
    var el = ev.target;
    while (el && !(el.tagName && /^(A|AREA)$/i.test(el.tagName) && el.hasAttribute('href'))) el = el.parentNode;
    if (!el) return;
    if (route(el.href, el.getAttribute('target') || '')) { ev.preventDefault(); ev.stopPropagation(); }
  }, true);
  document.addEventListener('molvo-open', function (ev) {
    var d;
    try { d = JSON.parse(ev.detail); } catch (e) { return; }
    if (!route(d.href, d.target || '')) window.open(d.href, d.target || '_self');
  });
})();
)JS";

// The page's own world, every frame: window.open goes to the capture above.
const char* const kOpenScript = R"JS(
(function () {
  window.open = function (url, name) {
    var href;
    try { href = new URL(url === undefined ? '' : String(url), document.baseURI).href; } catch (e) { href = String(url); }
    document.dispatchEvent(new CustomEvent('molvo-open',
        { detail: JSON.stringify({ href: href, target: name === undefined ? '' : String(name) }) }));
    return null;
  };
})();
)JS";

QString WebChannelSource() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// A page that only reports where a new window would have gone.
class TAuxHiddenPage : public QWebEnginePage {
 public:
  TAuxHiddenPage(QWebEngineProfile* profile, TMolvoWebPage* owner) : QWebEnginePage(profile, owner), owner_(owner) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (!reported_ && owner_->OnNewWindow) {
      reported_ = true;
      const QUrl copy = url;
      TMolvoWebPage* owner = owner_;
      QMetaObject::invokeMethod(
          owner, [owner, copy] { if (owner->OnNewWindow) owner->OnNewWindow(copy); }, Qt::QueuedConnection);
    }
    deleteLater();
    return false;
  }

 private:
  TMolvoWebPage* owner_;
  bool reported_ = false;
};

}  // namespace

void TLinkBridge::linkClicked(const QString& href, const QString& target) {
  if (OnLink) OnLink(href, target);
}

// The address with blanks shown as such, and the fragment (where the commands
// are) fully decoded: a second "#" arrives as "%23", blanks as "%20".
std::string UrlText(const QUrl& url) {
  QString text = url.adjusted(QUrl::RemoveFragment).toString(QUrl::PrettyDecoded);
  if (url.hasFragment()) text += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
  return text.toStdString();
}
std::string UrlText(const QString& href) { return UrlText(QUrl(href)); }

namespace {

// Scripts of a page never read local files: a lesson shows its own pictures,
// styles, scripts and frames, but what a script fetches (or reads out of a
// frame) could be sent anywhere.
bool IsPageFile(const QString& path) {
  static const char* const kPages[] = {".htm", ".html", ".xhtml", ".shtml", ".mhp"};
  for (const char* ext : kPages) {
    if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return true;
  }
  return false;
}

class TFileReadGuard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (info.requestUrl().scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0) return;
    switch (info.resourceType()) {
      case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
      case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
      case QWebEngineUrlRequestInfo::ResourceTypeScript:
      case QWebEngineUrlRequestInfo::ResourceTypeImage:
      case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
      case QWebEngineUrlRequestInfo::ResourceTypeMedia:
      case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return;
      case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        // A frame's document can be read by its page: only pages may be framed.
        if (IsPageFile(info.requestUrl().path())) return;
        break;
      default:
        break;
    }
    info.block(true);
  }
};

}  // namespace

QWebEngineProfile* BrowserProfile() {
  static QWebEngineProfile* profile = [] {
    // Off the record: lessons keep nothing on disk, and nothing is set up there.
    auto* p = new QWebEngineProfile();
    p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    // Local pages keep their pictures and styles (the engine's switch for
    // file access would take those too); the guard refuses what could read.
    p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    p->setUrlRequestInterceptor(new TFileReadGuard(p));
    return p;
  }();
  return profile;
}

TMolvoWebPage::TMolvoWebPage(QObject* parent) : QWebEnginePage(BrowserProfile(), parent) {
  bridge_ = new TLinkBridge(this);
  bridge_->OnLink = [this](const QString& href, const QString& target) {
    if (OnLinkClicked) OnLinkClicked(href, target);
  };
  channel_ = new QWebChannel(this);
  channel_->registerObject(QStringLiteral("molvoLinks"), bridge_);
  setWebChannel(channel_, QWebEngineScript::ApplicationWorld);

  QWebEngineScript capture;
  capture.setName(QStringLiteral("molvo-capture"));
  capture.setWorldId(QWebEngineScript::ApplicationWorld);
  capture.setInjectionPoint(QWebEngineScript::DocumentCreation);
  capture.setRunsOnSubFrames(true);
  capture.setSourceCode(WebChannelSource() + QString::fromUtf8(kCaptureScript));
  scripts().insert(capture);

  QWebEngineScript open;
  open.setName(QStringLiteral("molvo-open"));
  open.setWorldId(QWebEngineScript::MainWorld);
  open.setInjectionPoint(QWebEngineScript::DocumentCreation);
  open.setRunsOnSubFrames(true);
  open.setSourceCode(QString::fromUtf8(kOpenScript));
  scripts().insert(open);
}

bool TMolvoWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (OnNavigate) return OnNavigate(url, type, isMainFrame);
  return true;
}

QWebEnginePage* TMolvoWebPage::createWindow(WebWindowType) { return new TAuxHiddenPage(profile(), this); }

}  // namespace browsers
