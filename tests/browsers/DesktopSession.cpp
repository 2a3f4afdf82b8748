/*
 * Starts a private Xvfb display with openbox on it and drives both through short-lived xdotool and
 * xprop processes. The constructor goes step by step, since openbox needs the display number Xvfb
 * reports, and the step that fails leaves its reason in why_ while ready_ stays false. The queries
 * go through Run, which points one child process at display_ and returns its trimmed output, so a
 * tool that fails shows up as empty text rather than as an error.
 */
#include "DesktopSession.h"

#include <QStandardPaths>

#include "BrowserTestKit.h"

namespace browsertest {

bool TDesktopSession::ToolsPresent() {
  for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
  }
  return true;
}

TDesktopSession::TDesktopSession() {
  if (!ToolsPresent()) {
    why_ = "Xvfb, openbox or xdotool missing (scripts/install-deps.sh installs them)";
    return;
  }
  // Xvfb picks a free display and writes its number to its standard output.
  xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                       QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp")});
  if (!xvfb_.waitForStarted(10000)) {
    why_ = "Xvfb did not start";
    return;
  }
  // The output may arrive in pieces, so it is gathered until the newline; otherwise a display
  // number such as 12 could be read as 1.
  QByteArray out;
  if (!WaitUntil([&] {
        out += xvfb_.readAllStandardOutput();
        return out.contains('\n');
      }, 15000)) {
    why_ = "Xvfb gave no display";
    return;
  }
  // An output of 99 and a newline becomes ":99". This has to be set before the wait for openbox
  // below, because XDoTool passes display_ on to xdotool.
  display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  wm_.setProcessEnvironment(env);
  wm_.start(QStringLiteral("openbox"), {});
  if (!wm_.waitForStarted(10000)) {
    why_ = "openbox did not start";
    return;
  }
  // The window manager is up once it names the current desktop.
  ready_ = WaitUntil([&] { return !XDoTool({QStringLiteral("get_desktop")}).empty(); }, 15000);
  if (!ready_) why_ = "openbox did not come up";
}

TDesktopSession::~TDesktopSession() {
  // openbox goes first, while its display still exists. The state check also covers a constructor
  // that returned early and left one or both processes unstarted.
  for (QProcess* p : {&wm_, &xvfb_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

// HOME and the configuration folder both point at configFolder, so a program under test looks for
// its settings there and not in the user's own folders. An insert replaces an inherited value:
// ASAN_OPTIONS ends up with detect_leaks=0 as its whole content.
QProcessEnvironment TDesktopSession::Environment(const std::string& runtimeFolder,
                                                const std::string& configFolder) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
  env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu --single-process-gpu"));
  env.insert(QStringLiteral("MOLVO_RUNTIME_DIR"), QString::fromStdString(runtimeFolder));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(configFolder));
  env.insert(QStringLiteral("HOME"), QString::fromStdString(configFolder));
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  // The tests' strict string checks stop a program on a real X server:
  // libxkbcommon-x11 hands X replies without a final NUL to strndup.
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  return env;
}

std::string TDesktopSession::XDoTool(const QStringList& args) const { return Run(QStringLiteral("xdotool"), args); }

std::string TDesktopSession::Run(const QString& program, const QStringList& args) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  p.setProcessEnvironment(env);
  p.start(program, args);
  // False also when the program could not be started, so a missing tool gives empty text just like
  // one that runs longer than ten seconds. The exit code is not looked at.
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(2000);
    return {};
  }
  return p.readAllStandardOutput().trimmed().toStdString();
}

// xdotool runs both words as one chain: the second asks about the window the first has found. Text
// that is no number makes stol throw and counts as no window.
long TDesktopSession::ActivePid() const {
  const std::string text = XDoTool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")});
  try {
    return text.empty() ? 0 : std::stol(text);
  } catch (const std::exception&) {
    return 0;
  }
}

std::string TDesktopSession::WindowOf(long pid, const std::string& name) const {
  const std::string text =
      XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
               QStringLiteral("--name"), QString::fromStdString(name)});
  // One id comes per line and the first is taken. Without a newline find gives npos, and substr
  // then returns the whole text, empty or not.
  return text.substr(0, text.find('\n'));
}

}  // namespace browsertest

namespace browsertest {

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

QRect TDesktopSession::FrameOf(const std::string& window) const {
  // xdotool gives the client's rectangle; the frame adds _NET_FRAME_EXTENTS.
  const QString id = QString::fromStdString(window);
  const QString geometry =
      QString::fromStdString(XDoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}));
  QRect inner;
  for (const QString& line : geometry.split(QLatin1Char('\n'))) {
    const QString value = line.section(QLatin1Char('='), 1);
    if (line.startsWith(QStringLiteral("X="))) inner.moveLeft(value.toInt());
    if (line.startsWith(QStringLiteral("Y="))) inner.moveTop(value.toInt());
    if (line.startsWith(QStringLiteral("WIDTH="))) inner.setWidth(value.toInt());
    if (line.startsWith(QStringLiteral("HEIGHT="))) inner.setHeight(value.toInt());
  }
  const QString extents = QString::fromStdString(
      Run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
  // The numbers come as left, right, top, bottom. A client of 200 x 100 at 50,60 with extents 1,
  // 2, 20, 5 has a frame of 203 x 125 at 49,40.
  const QStringList parts = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
  if (parts.size() != 4) return inner;
  return inner.adjusted(-parts[0].trimmed().toInt(), -parts[2].trimmed().toInt(), parts[1].trimmed().toInt(),
                        parts[3].trimmed().toInt());
}

std::string TDesktopSession::TopWindow() const {
  const QString list = QString::fromStdString(
      Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
  // The list runs from bottom to top, so its last entry is the topmost window. With a single
  // window there is no comma, and the cut at '#' isolates the id. It is turned from hexadecimal
  // into the decimal form xdotool prints, 0x1400003 into 20971523, so that it can be compared with
  // ActiveWindow and WindowOf.
  const QString last = list.section(QLatin1Char(','), -1).section(QLatin1Char('#'), -1).trimmed();
  bool ok = false;
  const qulonglong id = last.toULongLong(&ok, 16);
  return ok ? std::to_string(id) : std::string();
}

// The pointer is really moved there and the click goes to whatever lies on top at that point, so
// the window has to be uncovered at X, Y.
void TDesktopSession::ClickIn(const std::string& window, int x, int y) const {
  XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromStdString(window), QString::number(x),
           QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace browsertest
