#include "browsers/ui/WebPage.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include "browsers/ui/LessonScheme.h"

namespace browsers {

namespace {

// Application world, every frame: routes what a click does.  A click being
// handled is one the engine delivered (a trusted event) until its task ends;
// the program's own scripts run inside one too (__molvoUser).  Commands,
// links aimed at windows that are no frame of the page (one per click) and
// a lesson's links to the network are reported only then; a script's own
// navigation to a command or a web address is stopped here (the program
// refuses what gets past).  Sub-frames report through the top frame's
// world, which pages cannot reach.
const char* const kCaptureScript = R"JS(
(function () {
  if (window.__molvoCapture) return;
  window.__molvoCapture = true;
  var isTop = false;
  try { isTop = window === window.top; } catch (e) {}
  var lesson = location.protocol === 'lesson:';
  var clicking = false, windowLeft = false;
  function clickStarts() {
    clicking = true; windowLeft = true;
    setTimeout(function () { clicking = false; windowLeft = false; }, 0);
  }
  window.__molvoUser = function (run) {
    var was = clicking, wasLeft = windowLeft;
    clicking = true; windowLeft = true;
    try { return run(); } finally { clicking = was; windowLeft = wasLeft; }
  };
  window.__molvoClicking = function (take) {
    if (!clicking) return false;
    if (!take) return true;
    if (!windowLeft) return false;
    windowLeft = false;
    return true;
  };
  // A click is being handled here or in the top frame (which may have
  // clicked into this one); Take uses up the click's one window.
  function inClick(take) {
    if (window.__molvoClicking(take)) return true;
    if (isTop) return false;
    try { return window.top.__molvoClicking(take) === true; } catch (e) { return false; }
  }
  var bridge = null, pending = [];
  function report(kind, href, target) {
    if (!isTop) {
      try { window.top.__molvoReport(kind, href, target); } catch (e) {}
      return;
    }
    if (bridge) deliver([kind, href, target]); else pending.push([kind, href, target]);
  }
  function deliver(p) {
    if (p[0] === 'follow') bridge.followLink(p[1]); else bridge.linkClicked(p[1], p[2]);
  }
  if (isTop) {
    window.__molvoReport = function (kind, href, target) { report(String(kind), String(href), String(target)); };
    var connect = function () {
      if (typeof qt === 'undefined' || !qt.webChannelTransport) { setTimeout(connect, 20); return; }
      new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.molvoLinks;
        pending.forEach(deliver);
        pending = [];
      });
    };
    connect();
  }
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
  function isCommand(href) { return href.toLowerCase().indexOf('molvokey.htm#') >= 0; }
  function isFile(href) { return /^file:/i.test(href); }
  function isNetwork(href) { return /^(https?|wss?|ftp):/i.test(href); }
  // True when the engine must not follow the link itself.
  function route(href, target) {
    href = String(href);
    target = String(target || '');
    var special = !target || /^_(self|top|parent)$/i.test(target);
    var named = !special && (/^_blank$/i.test(target) || !isFrameName(target));
    if (isCommand(href)) {
      if (named ? inClick(true) : inClick(false)) report('link', href, named ? target : '');
      return true;
    }
    if (named) {
      if (!isFile(href) && inClick(true)) report('link', href, target);
      return true;
    }
    if (isFile(href)) return true;
    if (lesson && isNetwork(href)) {
      if (inClick(false)) report('follow', href, '');
      return true;
    }
    return false;
  }
  function linkOf(el) {
    while (el && !(el.tagName && /^(a|area)$/i.test(el.tagName) && (el.hasAttribute('href') || el.hasAttribute('xlink:href')))) el = el.parentNode;
    return el;
  }
  window.addEventListener('click', function (ev) {
    if (ev.isTrusted) clickStarts();
    if (ev.button !== 0) return;
    var el = linkOf(ev.target);
    if (!el) return;
    var href = el.href;
    if (typeof href !== 'string') {
      try { href = new URL(el.getAttribute('href') || el.getAttribute('xlink:href'), document.baseURI).href; } catch (e) { return; }
    }
    var target = el.getAttribute('target') || '';
    if (!target && el.ownerDocument) {
      var base = el.ownerDocument.querySelector('base[target]');
      if (base) target = base.getAttribute('target');
    }
    if (route(href, target)) { ev.preventDefault(); ev.stopPropagation(); }
  }, true);
  if (window.navigation && window.navigation.addEventListener) {
    window.navigation.addEventListener('navigate', function (ev) {
      var href = ev.destination && ev.destination.url ? String(ev.destination.url) : '';
      if (!href) return;
      var command = isCommand(href), leaves = lesson && isNetwork(href);
      if (!command && !leaves && !isFile(href)) return;
      if (ev.cancelable) ev.preventDefault();
      if (command && inClick(false)) report('link', href, '');
      else if (leaves && !ev.formData && inClick(false)) report('follow', href, '');
    });
  }
  var open = window.open;
  window.open = function (url, name) {
    var href;
    try { href = new URL(url === undefined ? '' : String(url), document.baseURI).href; } catch (e) { return null; }
    if (!route(href, name === undefined ? '' : String(name))) open.call(window, href, name === undefined ? '_self' : String(name));
    return null;
  };
  document.addEventListener('molvo-open', function (ev) {
    var d;
    try { d = JSON.parse(ev.detail); } catch (e) { return; }
    window.open(d.href, d.target || '');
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

// The page's own world, every frame, before any of the page's scripts: no
// peer connection.  WebRTC reaches any host by UDP or TCP past every request
// guard, so its constructors and media devices are gone for good (defined
// away, not configurable).  A fresh empty frame gets no copy of this before
// the page can reach it (by its element or by index), so every frame is
// locked from its parent as well: when an element is read, after every way
// script inserts nodes, and when the parser has added frames.
const char* const kNoPeerScript = R"JS(
(function () {
  var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel', 'RTCIceCandidate',
      'RTCSessionDescription', 'RTCRtpSender', 'RTCRtpReceiver', 'RTCRtpTransceiver', 'RTCDtlsTransport',
      'RTCIceTransport', 'RTCSctpTransport', 'RTCCertificate', 'RTCDTMFSender', 'RTCStatsReport',
      'RTCPeerConnectionIceEvent', 'RTCPeerConnectionIceErrorEvent', 'RTCTrackEvent', 'RTCDataChannelEvent',
      'RTCError', 'RTCErrorEvent', 'RTCDTMFToneChangeEvent', 'RTCEncodedAudioFrame', 'RTCEncodedVideoFrame',
      'MediaStreamTrackProcessor', 'MediaStreamTrackGenerator'];
  var define = Object.defineProperty, describe = Object.getOwnPropertyDescriptor;
  function gone(object, name) {
    try { delete object[name]; } catch (e) {}
    try { define(object, name, {value: undefined, writable: false, enumerable: false, configurable: false}); } catch (e) {}
  }
  function lockTree(w) {
    var n = 0;
    try { n = w.length; } catch (e) {}
    for (var i = 0; i < n; i++) {
      var child = null;
      try { child = w[i]; } catch (e) {}
      if (child) { lock(child); lockTree(child); }
    }
  }
  function lock(w) {
    try {
      if (!w || w.__molvoNoPeer === true) return;
      define(w, '__molvoNoPeer', {value: true, writable: false, configurable: false});
    } catch (e) { return; }
    try {
      names.forEach(function (name) { gone(w, name); });
      var proto = w.Navigator && w.Navigator.prototype;
      ['mediaDevices', 'getUserMedia', 'webkitGetUserMedia'].forEach(function (name) {
        if (proto) gone(proto, name);
        gone(w.navigator, name);
      });
      guardFrames(w);
    } catch (e) {}
  }
  function after(object, name, wrapValue) {
    var d = object && describe(object, name);
    if (!d) return;
    if (typeof d.value === 'function' && wrapValue) {
      var f = d.value;
      define(object, name, {configurable: false, enumerable: d.enumerable, writable: true, value: function () {
        try { return f.apply(this, arguments); } finally { lockTree(window); }
      }});
    } else if (d.set) {
      var set = d.set;
      define(object, name, {configurable: false, enumerable: d.enumerable, get: d.get, set: function (v) {
        try { set.call(this, v); } finally { lockTree(window); }
      }});
    }
  }
  function guardFrames(w) {
    ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement'].forEach(function (type) {
      var proto = w[type] && w[type].prototype;
      if (!proto) return;
      ['contentWindow', 'contentDocument'].forEach(function (name) {
        var d = describe(proto, name);
        if (!d || !d.get) return;
        var get = d.get;
        define(proto, name, {configurable: false, enumerable: d.enumerable, get: function () {
          var v = get.call(this);
          if (v) lock(name === 'contentWindow' ? v : v.defaultView);
          return v;
        }});
      });
    });
    var insert = {
      Node: ['appendChild', 'insertBefore', 'replaceChild'],
      Element: ['append', 'prepend', 'before', 'after', 'replaceWith', 'replaceChildren', 'insertAdjacentElement',
                'insertAdjacentHTML', 'setHTML'],
      CharacterData: ['before', 'after', 'replaceWith'],
      DocumentType: ['before', 'after', 'replaceWith'],
      Document: ['append', 'prepend', 'replaceChildren', 'write', 'writeln', 'open', 'close', 'importNode', 'adoptNode'],
      DocumentFragment: ['append', 'prepend', 'replaceChildren'],
      Range: ['insertNode', 'surroundContents']
    };
    Object.keys(insert).forEach(function (type) {
      var proto = w[type] && w[type].prototype;
      insert[type].forEach(function (name) { try { after(proto, name, true); } catch (e) {} });
    });
    [['Element', 'innerHTML'], ['Element', 'outerHTML'], ['ShadowRoot', 'innerHTML'], ['HTMLElement', 'innerText'],
     ['HTMLElement', 'outerText'], ['Node', 'textContent'], ['HTMLIFrameElement', 'srcdoc'],
     ['HTMLIFrameElement', 'src']].forEach(function (p) {
      try { after(w[p[0]] && w[p[0]].prototype, p[1], false); } catch (e) {}
    });
    // Frames the parser adds are locked before the next script of the page.
    try {
      var observer = new w.MutationObserver(function () { lockTree(window); });
      observer.observe(w.document, {childList: true, subtree: true});
      var attach = w.Element.prototype.attachShadow;
      define(w.Element.prototype, 'attachShadow', {configurable: false, writable: false, value: function () {
        var root = attach.apply(this, arguments);
        observer.observe(root, {childList: true, subtree: true});
        return root;
      }});
    } catch (e) {}
  }
  lock(window);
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
  TAuxHiddenPage(QWebEngineProfile* profile, TWebPage* owner) : QWebEnginePage(profile, owner), owner_(owner) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    // A new window never shows a local file by a page's doing.
    if (!reported_ && owner_->OnNewWindow && !url.isLocalFile()) {
      reported_ = true;
      const QUrl copy = url;
      TWebPage* owner = owner_;
      QMetaObject::invokeMethod(
          owner,
          [owner, copy] {
            if (owner->OnNewWindow) owner->OnNewWindow(copy);
          },
          Qt::QueuedConnection);
    }
    deleteLater();
    return false;
  }

 private:
  TWebPage* owner_;
  bool reported_ = false;
};

}  // namespace

void TLinkBridge::linkClicked(const QString& href, const QString& target) {
  if (OnLink) OnLink(href, target);
}

void TLinkBridge::followLink(const QString& href) {
  if (OnFollow) OnFollow(href);
}

// The address with blanks shown as such, and the fragment (where the commands
// are) fully decoded: a second "#" arrives as "%23", blanks as "%20".
std::string UrlText(const QUrl& address) {
  const QUrl url = LocalAddress(address);
  QString text = url.adjusted(QUrl::RemoveFragment).toString(QUrl::PrettyDecoded);
  if (url.hasFragment()) text += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
  return text.toStdString();
}
std::string UrlText(const QString& href) { return UrlText(QUrl(href)); }

namespace {

bool IsNetworkAddress(const QUrl& url) {
  static const char* const kSchemes[] = {"http", "https", "ws", "wss", "ftp"};
  for (const char* scheme : kSchemes) {
    if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Addresses a page makes of its own content (empty frames, its data).
bool IsInPageAddress(const QUrl& url) {
  static const char* const kSchemes[] = {"about", "data", "blob"};
  for (const char* scheme : kSchemes) {
    if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Lesson pages read their own lesson and nothing else: no "file:" address
// loads at all, no web socket opens, and lesson content loads only lesson
// addresses.  It leaves the lesson for the network only when the browser
// itself loads a web page (after the user's click).
class TRequestGuard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    if (url.isLocalFile() || url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0 ||
        info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeWebSocket ||
        url.scheme().startsWith(QStringLiteral("ws"), Qt::CaseInsensitive)) {
      info.block(true);
      return;
    }
    const bool fromLesson = IsLessonAddress(info.initiator()) || IsLessonAddress(info.firstPartyUrl());
    if (fromLesson && !IsLessonAddress(url)) info.block(true);
  }
};

}  // namespace

QWebEngineProfile* BrowserProfile() {
  static QWebEngineProfile* profile = [] {
    // Off the record: lessons keep nothing on disk, and nothing is set up there.
    auto* p = new QWebEngineProfile();
    p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    QWebEngineSettings* settings = p->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The engine's own pop-up rule: a window from script only on a click.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    p->installUrlSchemeHandler(kLessonScheme, new TLessonSchemeHandler(p));
    p->setUrlRequestInterceptor(new TRequestGuard(p));
    return p;
  }();
  return profile;
}

TWebPage::TWebPage(QObject* parent) : QWebEnginePage(BrowserProfile(), parent) {
  bridge_ = new TLinkBridge(this);
  bridge_->OnLink = [this](const QString& href, const QString& target) {
    if (OnLinkClicked) OnLinkClicked(href, target);
  };
  bridge_->OnFollow = [this](const QString& href) {
    // Only the web: a lesson page never leads to a local file this way.
    const QUrl url(href);
    if (IsNetworkAddress(url) && !url.scheme().startsWith(QStringLiteral("ws"), Qt::CaseInsensitive)) Show(url);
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

  QWebEngineScript noPeer;
  noPeer.setName(QStringLiteral("molvo-no-peer"));
  noPeer.setWorldId(QWebEngineScript::MainWorld);
  noPeer.setInjectionPoint(QWebEngineScript::DocumentCreation);
  noPeer.setRunsOnSubFrames(true);
  noPeer.setSourceCode(QString::fromUtf8(kNoPeerScript));
  scripts().insert(noPeer);

  // A new page starts with no name the last one gave the window (it could
  // carry that lesson's address, token included).
  QWebEngineScript freshName;
  freshName.setName(QStringLiteral("molvo-fresh-name"));
  freshName.setWorldId(QWebEngineScript::MainWorld);
  freshName.setInjectionPoint(QWebEngineScript::DocumentCreation);
  freshName.setRunsOnSubFrames(false);
  freshName.setSourceCode(QStringLiteral("try { window.name = ''; } catch (e) {}"));
  scripts().insert(freshName);

  QWebEngineScript open;
  open.setName(QStringLiteral("molvo-open"));
  open.setWorldId(QWebEngineScript::MainWorld);
  open.setInjectionPoint(QWebEngineScript::DocumentCreation);
  open.setRunsOnSubFrames(true);
  open.setSourceCode(QString::fromUtf8(kOpenScript));
  scripts().insert(open);
}

void TWebPage::Show(const QUrl& url) { load(ShownAddress(url)); }

void TWebPage::RunAsUser(const QString& script, const std::function<void(const QVariant&)>& done) {
  const QString wrapped = QStringLiteral("window.__molvoUser(function () {\n") + script + QStringLiteral("\n});");
  if (done) {
    runJavaScript(wrapped, QWebEngineScript::ApplicationWorld, done);
  } else {
    runJavaScript(wrapped, QWebEngineScript::ApplicationWorld);
  }
}

bool TWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // No page is ever loaded from "file:": what the program asked for is shown
  // at its lesson address, anything else is refused.
  if (url.isLocalFile() || url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0) {
    if (isMainFrame && type == NavigationTypeTyped) {
      QMetaObject::invokeMethod(
          this, [this, url] { Show(url); }, Qt::QueuedConnection);
    }
    return false;
  }
  // A lesson page leaves its lesson (for the network or another program)
  // only through the browser's own load.
  const bool ownLoad = type == NavigationTypeTyped || type == NavigationTypeBackForward || type == NavigationTypeReload;
  if (!ownLoad && IsLessonAddress(this->url()) && !IsLessonAddress(url) && !IsInPageAddress(url)) return false;
  if (OnNavigate) return OnNavigate(url, type, isMainFrame);
  return true;
}

QWebEnginePage* TWebPage::createWindow(WebWindowType) { return new TAuxHiddenPage(profile(), this); }

}  // namespace browsers
