// The real programs on a 1024 x 768 screen under a window manager: every
// window a program remembers, closed at a place and size, is found there
// again after a restart; windows open with their frame on the screen, off
// the title bars of the windows they open beside (also on 1280 x 800, and
// after the screen shrank; the FPGA expert on 1920 x 1080 at twice the
// scale); the assistant's frame touches the browser's; a
// tool started from a lesson comes to the front.  One X display of each
// size serves every test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QProcess>
#include <QSettings>
#include <QDirIterator>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "tests/common/DesktopSession.h"
#include "tests/common/TestPaths.h"

namespace fs = std::filesystem;
using testing_support::TDesktopSession;
using testing_support::WaitFor;

namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "suite_desktop_tests";
  static char* argv[] = {name, nullptr};
  // The process that takes a picture of the display (below) is a client of
  // it; the tests themselves only start and watch programs.
  static QCoreApplication* app =
      qEnvironmentVariableIsSet("SUITE_GRAB_FILE") ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv);
  return *app;
}

// One display of each size, started when first asked for; the tests use
// the 1024 x 768 one unless a TScreenOfSize says otherwise.
TDesktopSession& SessionOfSize(QSize size) {
  App();
  static std::map<std::pair<int, int>, std::unique_ptr<TDesktopSession>> sessions;
  auto& session = sessions[{size.width(), size.height()}];
  if (!session) session = std::make_unique<TDesktopSession>(size);
  return *session;
}

TDesktopSession*& CurrentDesktop() {
  static TDesktopSession* current = nullptr;
  return current;
}

TDesktopSession& Desktop() {
  if (!CurrentDesktop()) CurrentDesktop() = &SessionOfSize(QSize(1024, 768));
  return *CurrentDesktop();
}

// The programs of a scope start on a display of another size.
class TScreenOfSize {
 public:
  explicit TScreenOfSize(QSize size) : before_(&Desktop()) { CurrentDesktop() = &SessionOfSize(size); }
  ~TScreenOfSize() { CurrentDesktop() = before_; }

 private:
  TDesktopSession* before_;
};

fs::path Program(const char* name) { return testing_support::BinaryDir() / "browsers" / name; }

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// One program of the suite on the test display, with its own settings and
// runtime folders, which outlive a run so that the next start reads them.
class TRun {
 public:
  TRun(const char* program, QStringList args, const fs::path& config, const fs::path& runtime)
      : program_(program), args_(std::move(args)), config_(config), runtime_(runtime) {}
  ~TRun() { Kill(); }

  // Variables added to the program's environment (a scale factor).
  std::vector<std::pair<QString, QString>> Extra;

  bool Start() {
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = Desktop().Environment(runtime_.string(), config_.string());
    for (const auto& [name, value] : Extra) environment.insert(name, value);
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QString::fromStdString(Program(program_).string()), args_);
    return process_->waitForStarted(10000);
  }
  long Pid() const { return process_ ? static_cast<long>(process_->processId()) : 0; }

  // The visible window whose title matches Name, once it is mapped and has
  // stopped moving (a window manager frames and may move a new window).
  std::string Window(const std::string& name, int timeoutMs = 90000) const {
    std::string window;
    // A window that closes again (a splash) is passed over, and so is the
    // first X window of one whose web view makes Qt create it anew.
    const bool found = WaitFor(
        [&] {
          window = Desktop().WindowOf(Pid(), name);
          if (window.empty() || Desktop().ClientRect(window).isEmpty() || Desktop().FrameExtents(window).isNull())
            return false;
          Settled(window);
          return Desktop().WindowOf(Pid(), name) == window;
        },
        timeoutMs);
    return found ? window : std::string();
  }
  // Where Window is once it has kept still for a second.
  static QRect Settled(const std::string& window) {
    QRect last = Desktop().ClientRect(window);
    int still = 0;
    WaitFor(
        [&] {
          QThreadSleep(250);
          const QRect now = Desktop().ClientRect(window);
          still = now == last && !Desktop().FrameExtents(window).isNull() ? still + 1 : 0;
          last = now;
          return still >= 4;
        },
        15000);
    return last;
  }

  // Closes Window as the user does (the window manager's Alt+F4) and waits
  // for the program to end.
  bool CloseAndWait(const std::string& window) {
    Desktop().PressKeys(window, "alt+F4");
    return process_ && process_->waitForFinished(60000);
  }
  void Kill() {
    if (process_ && process_->state() != QProcess::NotRunning) {
      process_->kill();
      process_->waitForFinished(10000);
    }
  }

 private:
  static void QThreadSleep(int ms) {
    WaitFor([] { return false; }, ms);
  }

  const char* program_;
  QStringList args_;
  fs::path config_, runtime_;
  std::unique_ptr<QProcess> process_;
};

// Moves and sizes a window as a user would have left it; its rectangle then.
QRect MoveWindow(const std::string& window, const QRect& inner) {
  Desktop().XDoTool({QStringLiteral("windowsize"), QString::fromStdString(window), QString::number(inner.width()),
                     QString::number(inner.height())});
  Desktop().XDoTool({QStringLiteral("windowmove"), QString::fromStdString(window), QString::number(inner.x()),
                     QString::number(inner.y())});
  return TRun::Settled(window);
}

// Where Window is expected and where it is, frame inside the screen.
void ExpectPlace(const char* what, const std::string& window, const QRect& expected) {
  ASSERT_FALSE(window.empty()) << what << " did not open";
  const QRect now = TRun::Settled(window);
  EXPECT_EQ(now, expected) << what << " reopened at " << Describe(now) << ", closed at " << Describe(expected);
  const QRect frame = Desktop().FrameRect(window);
  EXPECT_TRUE(QRect(QPoint(0, 0), Desktop().ScreenSize()).contains(frame))
      << what << "'s frame " << Describe(frame) << " leaves the screen";
}

// SUITE_SCREENS=<folder> keeps pictures of the display in that folder: the
// picture is taken by this test program run again as a client of the display.
void KeepScreen(const char* name) {
  const QByteArray folder = qgetenv("SUITE_SCREENS");
  if (folder.isEmpty()) return;
  QProcess grab;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), Desktop().Display());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  env.insert(QStringLiteral("SUITE_GRAB_FILE"),
             QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromLatin1(name));
  grab.setProcessEnvironment(env);
  grab.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ScreenPicture.DISABLED_Take"),
                                                       QStringLiteral("--gtest_also_run_disabled_tests")});
  grab.waitForFinished(60000);
}

class WindowPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TDesktopSession::ToolsPresent()) << Desktop().Why();
    ASSERT_TRUE(Desktop().Ready()) << Desktop().Why();
    fs::create_directories(config.path());
  }
  fs::path Demo(const char* name) const {
    const fs::path copy = files.path() / name;
    if (!fs::exists(copy)) fs::copy_file(testing_support::SourceDir() / "resources" / "lessons" / "demo" / name, copy);
    return copy;
  }
  static QString Arg(const fs::path& p) { return QString::fromStdString(p.string()); }

  testing_support::TTempDir config, runtime, files;
};

// Where a window stood before it was moved, to be sure the move moved it.
void ExpectMoved(const char* what, const QRect& closedAt, const QRect& asked) {
  EXPECT_LE(std::abs(closedAt.x() - asked.x()) + std::abs(closedAt.y() - asked.y()), 40)
      << what << " did not move to " << Describe(asked) << ": " << Describe(closedAt);
  EXPECT_EQ(closedAt.size(), asked.size()) << what;
}

}  // namespace

TEST_F(WindowPlaces, CircuitSimulatorMainAndTimingWindowsComeBackWhereTheyWereClosed) {
  const QRect mainAt(40, 60, 700, 520), timingAt(270, 100, 700, 400);
  QRect mainClosed, timingClosed;
  {
    TRun zelk("zelk", {Arg(Demo("ex1.pbs"))}, config.path(), runtime.path());
    ASSERT_TRUE(zelk.Start());
    const std::string main = zelk.Window("^Digital Circuit Simulator - \\[");
    ASSERT_FALSE(main.empty()) << "ZELK's main window did not open";
    mainClosed = MoveWindow(main, mainAt);
    ExpectMoved("the main window", mainClosed, mainAt);
    Desktop().PressKeys(main, "F8");
    const std::string timing = zelk.Window("Simulation Timing Diagram");
    ASSERT_FALSE(timing.empty()) << "F8 opened no timing window";
    timingClosed = MoveWindow(timing, timingAt);
    ExpectMoved("the timing window", timingClosed, timingAt);
    // Closed first, then the program.
    Desktop().PressKeys(timing, "alt+F4");
    ASSERT_TRUE(WaitFor([&] { return zelk.Window("Simulation Timing Diagram", 100).empty(); }, 20000));
    ASSERT_TRUE(zelk.CloseAndWait(main));
  }
  TRun zelk("zelk", {Arg(Demo("ex1.pbs"))}, config.path(), runtime.path());
  ASSERT_TRUE(zelk.Start());
  const std::string main = zelk.Window("^Digital Circuit Simulator - \\[");
  ExpectPlace("ZELK's main window", main, mainClosed);
  Desktop().PressKeys(main, "F8");
  ExpectPlace("the timing window", zelk.Window("Simulation Timing Diagram"), timingClosed);
  // Test on FPGA, opened the first time: its frame on the screen.
  Desktop().PressKeys(main, "ctrl+p");
  const std::string expert = zelk.Window("Test On FPGA");
  ASSERT_FALSE(expert.empty()) << "Ctrl+P opened no FPGA expert";
  const QRect frame = Desktop().FrameRect(expert);
  EXPECT_TRUE(QRect(QPoint(0, 0), Desktop().ScreenSize()).contains(frame))
      << "the expert's frame " << Describe(frame) << " leaves the 1024 x 768 screen";
  EXPECT_GE(Desktop().ClientRect(expert).width(), 700);
  KeepScreen("zelk-fpga-expert-1024x768.png");
  zelk.Kill();
}

TEST_F(WindowPlaces, StateMachineDesignerMainAndPropertyWindowsComeBackWhereTheyWereClosed) {
  const QRect mainAt(60, 50, 820, 600);
  QRect mainClosed, propertiesClosed;
  {
    TRun gant("gant", {Arg(Demo("toggle.fsm"))}, config.path(), runtime.path());
    ASSERT_TRUE(gant.Start());
    const std::string main = gant.Window("^Finite State Machine Simulator");
    ASSERT_FALSE(main.empty()) << "GANT's main window did not open";
    const std::string properties = gant.Window("^Properties$");
    ASSERT_FALSE(properties.empty()) << "the property window did not open with the chart";
    mainClosed = MoveWindow(main, mainAt);
    ExpectMoved("the main window", mainClosed, mainAt);
    const QRect propertiesAt(600, 420, Desktop().ClientRect(properties).width(),
                             Desktop().ClientRect(properties).height());
    propertiesClosed = MoveWindow(properties, propertiesAt);
    ExpectMoved("the property window", propertiesClosed, propertiesAt);
    ASSERT_TRUE(gant.CloseAndWait(main));
  }
  TRun gant("gant", {Arg(Demo("toggle.fsm"))}, config.path(), runtime.path());
  ASSERT_TRUE(gant.Start());
  ExpectPlace("GANT's main window", gant.Window("^Finite State Machine Simulator"), mainClosed);
  ExpectPlace("the property window", gant.Window("^Properties$"), propertiesClosed);
  gant.Kill();
}

TEST_F(WindowPlaces, EmulatorMainWindowComesBackWhereItWasClosed) {
  const QRect mainAt(120, 40, 720, 600);
  QRect mainClosed;
  {
    TRun vorp("vorp", {}, config.path(), runtime.path());
    ASSERT_TRUE(vorp.Start());
    const std::string main = vorp.Window("Micro Computer Emulator");
    ASSERT_FALSE(main.empty()) << "VORP's main window did not open";
    mainClosed = MoveWindow(main, mainAt);
    ExpectMoved("the main window", mainClosed, mainAt);
    ASSERT_TRUE(vorp.CloseAndWait(main));
  }
  TRun vorp("vorp", {}, config.path(), runtime.path());
  ASSERT_TRUE(vorp.Start());
  ExpectPlace("VORP's main window", vorp.Window("Micro Computer Emulator"), mainClosed);
  vorp.Kill();
}

TEST_F(WindowPlaces, BrowserAndAssistantOpenSideBySideAndComeBackWhereTheyWereClosed) {
  const fs::path page = Demo("topic1.htm");
  testing_support::TTempDir wenoConfig;
  QRect molvoClosed, wenoClosed;
  {
    TRun molvo("molvo", {Arg(page)}, config.path(), runtime.path());
    ASSERT_TRUE(molvo.Start());
    const std::string browser = molvo.Window("^Molvo");
    ASSERT_FALSE(browser.empty()) << "Molvo's window did not open";
    TRun weno("weno", {Arg(page)}, wenoConfig.path(), runtime.path());
    ASSERT_TRUE(weno.Start());
    const std::string assistant = weno.Window("^Assistant");
    ASSERT_FALSE(assistant.empty()) << "WENO's window did not open";
    // First start: the browser on the left, the assistant in the strip to
    // its right; their frames touch and stay on the screen (once each window
    // has been framed and placed again with its frame: a while on a busy machine).
    QRect left, right;
    WaitFor(
        [&] {
          left = Desktop().FrameRect(browser);
          right = Desktop().FrameRect(assistant);
          return left.right() + 1 == right.left();
        },
        20000);
    EXPECT_EQ(left.right() + 1, right.left())
        << "browser frame " << Describe(left) << ", assistant frame " << Describe(right);
    EXPECT_TRUE(QRect(QPoint(0, 0), Desktop().ScreenSize()).contains(left)) << Describe(left);
    EXPECT_TRUE(QRect(QPoint(0, 0), Desktop().ScreenSize()).contains(right)) << Describe(right);

    wenoClosed = MoveWindow(assistant, QRect(500, 30, 400, 600));
    ExpectMoved("the assistant", wenoClosed, QRect(500, 30, 400, 600));
    ASSERT_TRUE(weno.CloseAndWait(assistant));
    molvoClosed = MoveWindow(browser, QRect(30, 80, 760, 560));
    ExpectMoved("the browser", molvoClosed, QRect(30, 80, 760, 560));
    ASSERT_TRUE(molvo.CloseAndWait(browser));
  }
  TRun molvo("molvo", {Arg(page)}, config.path(), runtime.path());
  ASSERT_TRUE(molvo.Start());
  ExpectPlace("Molvo's window", molvo.Window("^Molvo"), molvoClosed);
  TRun weno("weno", {Arg(page)}, wenoConfig.path(), runtime.path());
  ASSERT_TRUE(weno.Start());
  ExpectPlace("WENO's window", weno.Window("^Assistant"), wenoClosed);
  weno.Kill();
  molvo.Kill();
}

// A lesson link starts GANT; it comes up in front of the browser, every time
// (the browser, just clicked, saw the user last).
TEST_F(WindowPlaces, AToolStartedFromALessonComesToTheFrontEveryTime) {
  fs::copy_file(testing_support::SourceDir() / "resources" / "lessons" / "demo" / "toggle.fsm",
                files.path() / "det11.fsm");
  {
    std::ofstream page(files.path() / "launch.htm");
    page << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Launch</title></head>"
            "<body style=\"margin:0\"><a href=\"molvokey.htm#gant(Default).Open(det11)\" "
            "style=\"display:block;width:100%;height:2000px;font-size:40px\">Open the chart</a></body></html>\n";
  }
  TRun molvo("molvo", {Arg(files.path() / "launch.htm")}, config.path(), runtime.path());
  ASSERT_TRUE(molvo.Start());
  const std::string browser = molvo.Window("^Molvo");
  ASSERT_FALSE(browser.empty()) << "Molvo's window did not open";
  testing_support::WaitFor([] { return false; }, 3000);  // the page loads
  for (int round = 1; round <= 3; ++round) {
    // The user clicks the link in the browser.
    Desktop().XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromStdString(browser)});
    const QRect page = Desktop().ClientRect(browser);
    Desktop().XDoTool({QStringLiteral("mousemove"), QString::number(page.center().x()),
                       QString::number(page.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    std::string gantWindow;
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::string found =
              Desktop().XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QStringLiteral("^Finite State Machine Simulator")});
          gantWindow = found.substr(0, found.find('\n'));
          return !gantWindow.empty();
        },
        90000))
        << "round " << round << ": the link started no GANT";
    const std::string pidText = Desktop().XDoTool({QStringLiteral("getwindowpid"), QString::fromStdString(gantWindow)});
    const long gant = pidText.empty() ? 0 : std::stol(pidText);
    EXPECT_TRUE(WaitFor([&] { return Desktop().ActivePid() == gant; }, 20000))
        << "round " << round << ": GANT opened behind; active: " << Desktop().ActivePid();
    // Stays in front once there.
    WaitFor([] { return false; }, 1500);
    EXPECT_EQ(Desktop().ActivePid(), gant) << "round " << round;
    // Ended for the next round (how it closes is not the point here).
    ::kill(static_cast<pid_t>(gant), SIGTERM);
    if (!WaitFor([&] { return ::kill(static_cast<pid_t>(gant), 0) != 0; }, 15000))
      ::kill(static_cast<pid_t>(gant), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return ::kill(static_cast<pid_t>(gant), 0) != 0; }, 15000)) << "round " << round;
  }
  molvo.Kill();
}

// The settings a program wrote, changed as a larger screen would have left
// them: each value named (whatever its group) takes the given value.
void RewriteSettings(const fs::path& config, const std::vector<std::pair<QString, QVariant>>& values) {
  QDirIterator files(QString::fromStdString(config.string()), {QStringLiteral("*.ini")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QSettings settings(files.next(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
      for (const auto& [name, value] : values)
        if (key.section(QLatin1Char('/'), -1) == name) settings.setValue(key, value);
  }
}

// A window's title bar with its buttons, on the screen.
QRect TitleBar(const std::string& window) {
  const QRect frame = Desktop().FrameRect(window), inner = Desktop().ClientRect(window);
  return QRect(frame.left(), frame.top(), frame.width(), inner.top() - frame.top());
}

// F8 on a main window where the screen has no room beside it (it fills a
// 1024 x 768 screen; on 1280 x 800 its right edge is 140 px from the screen's):
// the timing window opens below its title bar, the buttons in sight.
TEST_F(WindowPlaces, TheTimingWindowOpensWithTheMainWindowsTitleBarInSight) {
  for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
    SCOPED_TRACE(Describe(QRect(QPoint(), size)));
    TScreenOfSize screen(size);
    ASSERT_TRUE(Desktop().Ready()) << Desktop().Why();
    testing_support::TTempDir firstConfig, firstRuntime;
    TRun zelk("zelk", {Arg(Demo("ex1.pbs"))}, firstConfig.path(), firstRuntime.path());
    ASSERT_TRUE(zelk.Start());
    const std::string main = zelk.Window("^Digital Circuit Simulator - \\[");
    ASSERT_FALSE(main.empty()) << "ZELK's main window did not open";
    Desktop().PressKeys(main, "F8");
    const std::string timing = zelk.Window("Simulation Timing Diagram");
    ASSERT_FALSE(timing.empty()) << "F8 opened no timing window";
    const QRect frame = Desktop().FrameRect(timing), title = TitleBar(main);
    ASSERT_GT(title.height(), 5);
    EXPECT_FALSE(frame.intersects(title))
        << "the timing window " << Describe(frame) << " covers the title bar " << Describe(title);
    EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(frame)) << Describe(frame);
    KeepScreen(QStringLiteral("zelk-timing-window-opened-%1x%2.png")
                   .arg(size.width())
                   .arg(size.height())
                   .toLatin1()
                   .constData());
    zelk.Kill();
  }
}

// Places left on a 1920 x 1080 screen, the program started again on a
// 1024 x 768 one: the timing window leaves the floated Component Library
// bar in sight, and the main window's title bar.
TEST_F(WindowPlaces, AfterTheScreenShrankTheTimingWindowLeavesTheFloatedBarInSight) {
  {
    TRun zelk("zelk", {Arg(Demo("ex1.pbs"))}, config.path(), runtime.path());
    ASSERT_TRUE(zelk.Start());
    const std::string main = zelk.Window("^Digital Circuit Simulator - \\[");
    ASSERT_FALSE(main.empty()) << "ZELK's main window did not open";
    ASSERT_TRUE(zelk.CloseAndWait(main));
  }
  RewriteSettings(config.path(), {{QStringLiteral("MainFormMaximized"), false},
                                  {QStringLiteral("MainForm_Left"), 100},
                                  {QStringLiteral("MainForm_Top"), 60},
                                  {QStringLiteral("MainForm_Width"), 1500},
                                  {QStringLiteral("MainForm_Height"), 900},
                                  {QStringLiteral("ToolBarComp_Visible"), true},
                                  {QStringLiteral("ToolBarComp_Floating"), true},
                                  {QStringLiteral("ToolBarComp_Left"), 1300},
                                  {QStringLiteral("ToolBarComp_Top"), 700},
                                  {QStringLiteral("ToolBarComp_Right"), 1900},
                                  {QStringLiteral("ToolBarComp_Bottom"), 760},
                                  {QStringLiteral("TimingForm_Left"), 1150},
                                  {QStringLiteral("TimingForm_Top"), 560},
                                  {QStringLiteral("TimingForm_Width"), 700},
                                  {QStringLiteral("TimingForm_Height"), 420}});
  TRun zelk("zelk", {Arg(Demo("ex1.pbs"))}, config.path(), runtime.path());
  ASSERT_TRUE(zelk.Start());
  const std::string main = zelk.Window("^Digital Circuit Simulator - \\[");
  ASSERT_FALSE(main.empty()) << "ZELK's main window did not open";
  std::string bar;
  ASSERT_TRUE(WaitFor(
      [&] {
        bar = Desktop().WindowOf(zelk.Pid(), "^Component Library$");
        return !bar.empty() && !Desktop().ClientRect(bar).isEmpty();
      },
      30000))
      << "the Component Library bar did not float again";
  Desktop().PressKeys(main, "F8");
  const std::string timing = zelk.Window("Simulation Timing Diagram");
  ASSERT_FALSE(timing.empty()) << "F8 opened no timing window";
  const QRect frame = Desktop().FrameRect(timing), barRect = Desktop().ClientRect(bar), title = TitleBar(main);
  EXPECT_FALSE(frame.intersects(barRect))
      << "the timing window " << Describe(frame) << " covers the bar " << Describe(barRect);
  EXPECT_FALSE(frame.intersects(title)) << "the timing window " << Describe(frame) << " covers the title bar "
                                        << Describe(title);
  EXPECT_TRUE(QRect(QPoint(0, 0), Desktop().ScreenSize()).contains(frame)) << Describe(frame);
  KeepScreen("zelk-timing-window-after-screen-shrank-1024x768.png");
  zelk.Kill();
}

// The browser and the assistant left side by side on a 1920 x 1080 screen
// come back side by side on a 1024 x 768 one, their frames touching.
TEST_F(WindowPlaces, BrowserAndAssistantFromALargerScreenComeBackSideBySide) {
  const fs::path page = Demo("topic1.htm");
  testing_support::TTempDir wenoConfig;
  {
    TRun molvo("molvo", {Arg(page)}, config.path(), runtime.path());
    ASSERT_TRUE(molvo.Start());
    const std::string browser = molvo.Window("^Molvo");
    ASSERT_FALSE(browser.empty()) << "Molvo's window did not open";
    TRun weno("weno", {Arg(page)}, wenoConfig.path(), runtime.path());
    ASSERT_TRUE(weno.Start());
    const std::string assistant = weno.Window("^Assistant");
    ASSERT_FALSE(assistant.empty()) << "WENO's window did not open";
    ASSERT_TRUE(weno.CloseAndWait(assistant));
    ASSERT_TRUE(molvo.CloseAndWait(browser));
  }
  RewriteSettings(config.path(), {{QStringLiteral("Main_Maximized"), false},
                                  {QStringLiteral("Main_Left"), 4},
                                  {QStringLiteral("Main_Top"), 28},
                                  {QStringLiteral("Main_Width"), 1380},
                                  {QStringLiteral("Main_Height"), 840}});
  RewriteSettings(wenoConfig.path(), {{QStringLiteral("Assistant_Maximized"), false},
                                      {QStringLiteral("Assistant_Left"), 1392},
                                      {QStringLiteral("Assistant_Top"), 28},
                                      {QStringLiteral("Assistant_Width"), 520},
                                      {QStringLiteral("Assistant_Height"), 980}});
  TRun molvo("molvo", {Arg(page)}, config.path(), runtime.path());
  ASSERT_TRUE(molvo.Start());
  const std::string browser = molvo.Window("^Molvo");
  ASSERT_FALSE(browser.empty()) << "Molvo's window did not open";
  TRun weno("weno", {Arg(page)}, wenoConfig.path(), runtime.path());
  ASSERT_TRUE(weno.Start());
  const std::string assistant = weno.Window("^Assistant");
  ASSERT_FALSE(assistant.empty()) << "WENO's window did not open";
  QRect left, right;
  WaitFor(
      [&] {
        left = Desktop().FrameRect(browser);
        right = Desktop().FrameRect(assistant);
        return left.right() + 1 == right.left();
      },
      20000);
  EXPECT_FALSE(left.intersects(right)) << "browser frame " << Describe(left) << ", assistant frame " << Describe(right);
  EXPECT_EQ(left.right() + 1, right.left())
      << "browser frame " << Describe(left) << ", assistant frame " << Describe(right);
  EXPECT_TRUE(QRect(QPoint(0, 0), Desktop().ScreenSize()).contains(left)) << Describe(left);
  EXPECT_TRUE(QRect(QPoint(0, 0), Desktop().ScreenSize()).contains(right)) << Describe(right);
  KeepScreen("molvo-and-weno-after-screen-shrank-1024x768.png");
  weno.Kill();
  molvo.Kill();
}

// A 1920 x 1080 screen at twice the scale (960 x 540 for the program): the
// FPGA expert, opened the first time, ends on the screen, frame and all.
TEST_F(WindowPlaces, AtTwiceTheScaleTheFpgaExpertEndsOnTheScreen) {
  TScreenOfSize screen(QSize(1920, 1080));
  ASSERT_TRUE(Desktop().Ready()) << Desktop().Why();
  TRun zelk("zelk", {Arg(Demo("ex1.pbs"))}, config.path(), runtime.path());
  zelk.Extra = {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}};
  ASSERT_TRUE(zelk.Start());
  const std::string main = zelk.Window("^Digital Circuit Simulator - \\[");
  ASSERT_FALSE(main.empty()) << "ZELK's main window did not open";
  Desktop().PressKeys(main, "ctrl+p");
  const std::string expert = zelk.Window("Test On FPGA");
  ASSERT_FALSE(expert.empty()) << "Ctrl+P opened no FPGA expert";
  const QRect frame = Desktop().FrameRect(expert);
  EXPECT_TRUE(QRect(QPoint(0, 0), Desktop().ScreenSize()).contains(frame))
      << "the expert's frame " << Describe(frame) << " leaves the 1920 x 1080 screen";
  KeepScreen("zelk-fpga-expert-scale2-1920x1080.png");
  zelk.Kill();
}

// Run by KeepScreen only, in a process of its own on the test display.
TEST(ScreenPicture, DISABLED_Take) {
  App();
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->grabWindow(0).save(qEnvironmentVariable("SUITE_GRAB_FILE")));
}
