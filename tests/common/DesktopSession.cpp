/*
 * Starts a virtual X server and a window manager as child processes, then answers questions about
 * windows by running command line tools and reading the text they print. The constructor works in
 * a fixed order: find the tools, start Xvfb, learn its display number, start openbox on it, and
 * wait until the window manager replies. A step that fails leaves a reason behind and the session
 * not ready. The queries share the display name and go through Run, which returns empty text on
 * failure, so they report an empty value or 0 instead of throwing.
 */
#include "tests/common/DesktopSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <chrono>
#include <thread>

namespace testing_support {

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. The
// limit is checked only between rounds, so a slow condition can overrun it. Without an application
// object the loop merely sleeps.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool TDesktopSession::ToolsPresent() {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
  }
  return true;
}

// Every early return leaves ready_ false and the reason in why_. An Xvfb that is already running
// by then is still stopped by the destructor.
TDesktopSession::TDesktopSession(QSize size) : size_(size) {
  if (!ToolsPresent()) {
    why_ = "Xvfb, openbox, xdotool, xwininfo or xprop missing (scripts/install-deps.sh installs them)";
    return;
  }
  // Xvfb picks a free display and writes its number to its standard output.
  xvfb_.start(QStringLiteral("Xvfb"),
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
               QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
               QStringLiteral("tcp")});
  if (!xvfb_.waitForStarted(10000)) {
    why_ = "Xvfb did not start";
    return;
  }
  QByteArray out;
  // The number may arrive in pieces, so the output is collected until the newline that ends it;
  // "9" alone could still become "99".
  if (!WaitFor(
          [&] {
            xvfb_.waitForReadyRead(50);
            out += xvfb_.readAllStandardOutput();
            return out.contains('\n');
          },
          15000)) {
    why_ = "Xvfb gave no display";
    return;
  }
  // With the output "99\n" the display becomes ":99".
  display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  // Only the child gets this DISPLAY; the test's own environment stays as it was.
  wm_.setProcessEnvironment(env);
  wm_.start(QStringLiteral("openbox"), {});
  if (!wm_.waitForStarted(10000)) {
    why_ = "openbox did not start";
    return;
  }
  // The window manager is up once it names the current desktop.
  ready_ = WaitFor([&] { return !XDoTool({QStringLiteral("get_desktop")}).empty(); }, 15000);
  if (!ready_) why_ = "openbox did not come up";
}

// Ready here means only that a name was given; the display itself is not contacted.
TDesktopSession::TDesktopSession(const QString& display, QSize size)
    : display_(display), size_(size), ready_(!display.isEmpty()) {
  if (!ready_) why_ = "no display";
}

TDesktopSession::~TDesktopSession() {
  // The window manager goes first, since it is a client of the X server. Processes that were never
  // started, as with a display from elsewhere, are skipped.
  for (QProcess* p : {&wm_, &xvfb_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

QProcessEnvironment TDesktopSession::Environment(const std::string& runtimeFolder,
                                                 const std::string& configFolder) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
  env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu --single-process-gpu"));
  env.insert(QStringLiteral("MOLVO_RUNTIME_DIR"), QString::fromStdString(runtimeFolder));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(configFolder));
  // Settings and home share one folder, which keeps the program away from the user's own files.
  env.insert(QStringLiteral("HOME"), QString::fromStdString(configFolder));
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  // The tests' strict string checks stop a program on a real X server:
  // libxkbcommon-x11 hands X replies without a final NUL to strndup.
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  return env;
}

// A program that cannot start or takes over ten seconds gives empty text. The exit code is not
// looked at, so callers judge by the output alone.
std::string TDesktopSession::Run(const QString& program, const QStringList& args) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(2000);
    return {};
  }
  return p.readAllStandardOutput().trimmed().toStdString();
}

std::string TDesktopSession::XDoTool(const QStringList& args) const { return Run(QStringLiteral("xdotool"), args); }

long TDesktopSession::ActivePid() const {
  const std::string text = XDoTool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")});
  try {
    return text.empty() ? 0 : std::stol(text);
  } catch (const std::exception&) {
    return 0;
  }
}

// The search can print several ids, one per line; the first is taken. With no newline, find gives
// npos and the whole text is kept.
std::string TDesktopSession::WindowOf(long pid, const std::string& name) const {
  const std::string text =
      XDoTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
               QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), QString::fromStdString(name)});
  return text.substr(0, text.find('\n'));
}

QRect TDesktopSession::ClientRect(const std::string& window) const {
  if (window.empty()) return {};
  const QString text =
      QString::fromStdString(Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromStdString(window)}));
  // A window may lie partly off the screen at negative coordinates, so -1 could not mark a missing
  // value; -100000 does.
  auto value = [&](const char* label) {
    const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -100000;
  };
  const int x = value("Absolute upper-left X"), y = value("Absolute upper-left Y");
  const int w = value("Width"), h = value("Height");
  if (x == -100000 || y == -100000 || w <= 0 || h <= 0) return {};
  return QRect(x, y, w, h);
}

QMargins TDesktopSession::FrameExtents(const std::string& window) const {
  if (window.empty()) return {};
  const QString text =
      QString::fromStdString(Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromStdString(window),
                                                           QStringLiteral("_NET_FRAME_EXTENTS")}));
  // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(text);
  if (!m.hasMatch()) return {};
  // QMargins takes left, top, right, bottom, while the property lists left, right, top, bottom. So
  // "1, 2, 20, 5" becomes left 1, top 20, right 2, bottom 5.
  return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

void TDesktopSession::PressKeys(const std::string& window, const std::string& keys) const {
  if (!window.empty()) {
    // The sync option waits for the activation, otherwise the keys could reach the window that was
    // active before. With an empty id the keys go to whichever window is active.
    XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromStdString(window)});
  }
  XDoTool({QStringLiteral("key"), QString::fromStdString(keys)});
}

std::string TDesktopSession::ActiveWindow() const { return XDoTool({QStringLiteral("getactivewindow")}); }

long TDesktopSession::PidOf(const std::string& window) const {
  if (window.empty()) return 0;
  const std::string text = XDoTool({QStringLiteral("getwindowpid"), QString::fromStdString(window)});
  try {
    return text.empty() ? 0 : std::stol(text);
  } catch (const std::exception&) {
    return 0;
  }
}

std::string TDesktopSession::NameOf(const std::string& window) const {
  return window.empty() ? std::string() : XDoTool({QStringLiteral("getwindowname"), QString::fromStdString(window)});
}

std::string TDesktopSession::TopWindow() const {
  // _NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x..., 0x... (bottom first)
  const QString list = QString::fromStdString(
      Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
  // The last entry is the topmost. The second cut matters when one window is listed: there is no
  // comma then, and the text before '#' must go.
  const QString last = list.section(QLatin1Char(','), -1).section(QLatin1Char('#'), -1).trimmed();
  bool ok = false;
  // Base 16 accepts the 0x prefix, and the id is returned in decimal, as xdotool prints ids, so
  // the two can be compared: 0x1600007 gives "23068679". An empty list fails to parse and gives an
  // empty string.
  const qulonglong id = last.toULongLong(&ok, 16);
  return ok ? std::to_string(id) : std::string();
}

void TDesktopSession::ClickIn(const std::string& window, int x, int y) const {
  // Move and click are chained in one xdotool call, with the coordinates counted from the window's
  // corner.
  XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromStdString(window), QString::number(x),
           QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace testing_support
