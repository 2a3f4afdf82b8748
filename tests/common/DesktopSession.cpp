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
  QByteArray out;
  if (!WaitUntil([&] {
        out += xvfb_.readAllStandardOutput();
        return out.contains('\n');
      }, 15000)) {
    why_ = "Xvfb gave no display";
    return;
  }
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
  env.insert(QStringLiteral("HOME"), QString::fromStdString(configFolder));
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  // The tests' strict string checks stop a program on a real X server:
  // libxkbcommon-x11 hands X replies without a final NUL to strndup.
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  return env;
}

std::string TDesktopSession::XDoTool(const QStringList& args) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("xdotool"), args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(2000);
    return {};
  }
  return p.readAllStandardOutput().trimmed().toStdString();
}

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
  return text.substr(0, text.find('\n'));
}

}  // namespace browsertest
