// The real Molvo launching the real GANT from a lesson page, on an X server
// without a window manager (nothing activates the new program): the launch
// must end as soon as GANT is up, and the command the reader clicks while
// GANT starts must run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "suite/Channel.h"
#include "tests/platform/ProcessTestKit.h"
#include "platform/SyncObjects.h"
#include "tests/common/TestPaths.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "gant_launch_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// A private X server on a free display, ended with the test.
class TXServer {
 public:
  TXServer() {
    process_.setProgram(QStringLiteral("Xvfb"));
    process_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    process_.start();
    if (!process_.waitForStarted(10000)) return;
    QByteArray out;
    WaitFor(
        [&] {
          process_.waitForReadyRead(100);
          out += process_.readAllStandardOutput();
          return out.contains('\n');
        },
        15000);
    display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
  }
  ~TXServer() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  const QString& Display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

std::string ToolTitle(suite::TToolDirectory& directory, int32_t id) {
  const int32_t count = directory.GetCount();
  for (int32_t i = 1; i <= count; ++i) {
    suite::TToolRecord record{};
    directory.GetToolRecord(i, record);
    if (record.ID == id) return record.TitleText();
  }
  return {};
}

int32_t FindGant(suite::TToolDirectory& directory) {
  const int32_t count = directory.GetCount();
  for (int32_t i = 1; i <= count; ++i) {
    suite::TToolRecord record{};
    directory.GetToolRecord(i, record);
    if (record.InstanceName() == "gant.") return record.ID;
  }
  return 0;
}

// What xdotool prints, run on the given display.
QString XDoTool(const QString& display, const QStringList& arguments) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("xdotool"), arguments);
  if (!p.waitForFinished(10000)) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Visible X windows of a process with exactly this name.
bool WindowShown(const QString& display, int32_t pid, const QString& name) {
  return !XDoTool(display, {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                            QStringLiteral("^") + QRegularExpression::escape(name) + QStringLiteral("$")})
              .isEmpty();
}

}  // namespace

TEST(GantLaunch, TheFirstCommandAfterTheLaunchRuns) {
  App();
  const fs::path molvo = testing_support::BinaryDir() / "browsers" / "molvo";
  ASSERT_TRUE(fs::exists(molvo)) << molvo;
  ASSERT_TRUE(fs::exists(testing_support::BinaryDir() / "browsers" / "gant"));
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) << "Xvfb is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is needed";

  testing_support::TPrivateRuntimeFolder runtime;
  testing_support::TTempDir home;
  testing_support::TTempDir lesson;
  fs::copy_file(testing_support::SourceDir() / "resources" / "lessons" / "demo" / "toggle.fsm",
                lesson.path() / "det11.fsm");
  {
    // The upper half of the page opens the chart, the lower half starts the
    // simulation: the reader clicks one, then the other while GANT starts.
    std::ofstream page(lesson.path() / "index.htm");
    page << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Launch</title>\n"
            "<style>a { position: fixed; left: 0; width: 100%; height: 50%; }</style></head><body>\n"
            "<a id=\"open\" style=\"top: 0\" href=\"molvokey.htm#gant(Default).Open(det11)\">Open</a>\n"
            "<a id=\"sim\" style=\"top: 50%\" href=\"molvokey.htm#gant(Default).StartSim\">Start</a>\n"
            "</body></html>\n";
  }
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";

  QProcess browser;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), x.Display());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("HOME"), QString::fromStdString(home.path().string()));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.path().string()));
  env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
  env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu --single-process-gpu"));
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  browser.setProcessEnvironment(env);
  browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  browser.start(QString::fromStdString(molvo.string()),
                {QString::fromStdString((lesson.path() / "index.htm").string())});
  ASSERT_TRUE(browser.waitForStarted(10000));

  // The reader's click into the upper or lower half of Molvo's page, with
  // Molvo raised first (no window manager raises it).
  auto clickPage = [&](double height) {
    const QString window =
        XDoTool(x.Display(), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(browser.processId()), QStringLiteral("--name"),
                              QStringLiteral("Launch")})
            .section(QLatin1Char('\n'), 0, 0);
    if (window.isEmpty()) return;
    const QString shape =
        XDoTool(x.Display(), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    auto value = [&](const QString& key) {
      const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^") + key + QStringLiteral("=(\\d+)$"),
                                                           QRegularExpression::MultilineOption)
                                            .match(shape);
      return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    XDoTool(x.Display(), {QStringLiteral("windowraise"), window});
    XDoTool(x.Display(), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                          QString::number(value(QStringLiteral("WIDTH")) / 2),
                          QString::number(static_cast<int>(value(QStringLiteral("HEIGHT")) * height)),
                          QStringLiteral("click"), QStringLiteral("1")});
  };

  suite::TToolDirectory directory;
  int32_t gant = 0;
  // A page takes clicks only once it is drawn: the reader clicks Open again
  // until the launch begins, then Start Simulation 6 s later.
  auto lastClick = Clock::now() - std::chrono::seconds(10);
  const bool clicked = WaitFor(
      [&] {
        if (!directory.GetLaunchInstance().empty() || FindGant(directory) != 0) return true;
        if (Clock::now() - lastClick > std::chrono::seconds(4)) {
          clickPage(0.25);
          lastClick = Clock::now();
        }
        return false;
      },
      90000);
  ASSERT_TRUE(clicked) << "the click on Open started nothing";
  std::this_thread::sleep_for(std::chrono::seconds(6));
  clickPage(0.75);
  const bool launched = WaitFor([&] { return (gant = FindGant(directory)) != 0; }, 90000);
  const auto registered = Clock::now();
  if (launched) {
    // GANT is up: the browser's launch ends once GANT has opened the file,
    // long before its 15 s time-out.
    EXPECT_TRUE(WaitFor([&] { return directory.GetLaunchInstance().empty(); }, 5000))
        << "the launch of \"" << directory.GetLaunchInstance() << "\" is still pending";
    EXPECT_TRUE(WaitFor([&] { return ToolTitle(directory, gant).find("[det11.fsm]") != std::string::npos; }, 10000))
        << ToolTitle(directory, gant);
    // Start Simulation ran: it hides the property window the open showed;
    // the main window stays (a time-out box would have hidden it too).
    const QString title = QStringLiteral("Finite State Machine Simulator - [det11.fsm]");
    const bool simulated =
        WaitFor([&] { return !WindowShown(x.Display(), gant, QStringLiteral("Properties")); },
                static_cast<int>(std::max<int64_t>(0, 10000 - testing_support::ElapsedMs(registered))));
    EXPECT_TRUE(simulated) << "Start Simulation did not run";
    EXPECT_TRUE(WindowShown(x.Display(), gant, title)) << "GANT's windows were hidden";
  }
  browser.terminate();
  if (!browser.waitForFinished(15000)) browser.kill();
  if (gant != 0) {
    kill(gant, SIGTERM);
    WaitFor([&] { return !platform::ProcessAlive(gant); }, 10000);
    if (platform::ProcessAlive(gant)) kill(gant, SIGKILL);
  }
  ASSERT_TRUE(launched) << "GANT did not register";
}
