// The demo lesson's pages against what their links open: the state machine
// and the program do what their pages say (through the suite's own
// drivers), and "Open ex1.pbs at the top left" brings the real circuit
// simulator up on a private desktop (Xvfb and openbox) in the place the link
// names, not over the whole screen, with the lesson's circuit in view, read
// from the window's own pixels.  LESSON_SCREENS=<folder> keeps the picture.
// (The circuit itself is checked by LessonCircuit.* in circuit_editor_tests.)

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <tuple>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "tests/common/DesktopSession.h"

using namespace browsertest;
using browsers::TMolvoWindow;
using testing_support::TDesktopSession;

namespace {

// Variables of this process's environment, for the programs it starts, put
// back when the test ends.
class TChildEnvironment {
 public:
  void Set(const char* name, const QString& value) {
    saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
    qputenv(name, value.toLocal8Bit());
  }
  ~TChildEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (std::get<2>(*it))
        qputenv(std::get<0>(*it), std::get<1>(*it));
      else
        qunsetenv(std::get<0>(*it));
    }
  }

 private:
  std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

struct TGeometry {
  int X = -1, Y = -1, Width = -1, Height = -1;
};

TGeometry GeometryOf(const TDesktopSession& desktop, const std::string& window) {
  const std::string text = desktop.XDoTool({QStringLiteral("getwindowgeometry"), QString::fromStdString(window)});
  TGeometry g;
  const QString t = QString::fromStdString(text);
  if (const auto m = QRegularExpression(QStringLiteral("Position: (-?[0-9]+),(-?[0-9]+)")).match(t); m.hasMatch()) {
    g.X = m.captured(1).toInt();
    g.Y = m.captured(2).toInt();
  }
  if (const auto m = QRegularExpression(QStringLiteral("Geometry: ([0-9]+)x([0-9]+)")).match(t); m.hasMatch()) {
    g.Width = m.captured(1).toInt();
    g.Height = m.captured(2).toInt();
  }
  return g;
}

}  // namespace

// fsm.htm: "toggle.fsm has two states, a and b; it moves from a to b when
// the input A is 1 and back at the next clock, and its output Z is 1 in
// state b".  micro.htm: "blink.vx8 counts on output port A in a loop".
TEST(DemoLessonPages, ExamplesDoWhatTheirPagesSay) {
  const std::filesystem::path tools = testing_support::ToolsDir();
  ASSERT_TRUE(std::filesystem::exists(tools / "fsmtool") && std::filesystem::exists(tools / "vex8run"));
  testing_support::TTempDir temp;
  const std::filesystem::path stimulus = temp.path() / "inputs.txt";
  std::ofstream(stimulus) << "0\n1\n0\n1\n1\n0\n";
  int status = -1;
  // One line per clock: the state (a = 0, b = 1) and Z.
  EXPECT_EQ(testing_support::RunCommand((tools / "fsmtool").string() + " step '" + (DemoDir() / "toggle.fsm").string() +
                                            "' '" + stimulus.string() + "'",
                                        &status),
            "0 0\n1 1\n0 0\n1 1\n0 0\n0 0\n");
  EXPECT_EQ(status, 0);
  const std::string vhdl = testing_support::RunCommand(
      (tools / "fsmtool").string() + " vhdl '" + (DemoDir() / "toggle.fsm").string() + "' 2>/dev/null", &status);
  EXPECT_NE(vhdl.find("TYPE states is ( state_a,"), std::string::npos);
  EXPECT_NE(vhdl.find("state_b );"), std::string::npos);
  // Output port A (the first of the four in PORTS=) takes 0, 1, 2, 3 ... in turn.
  for (const char* program : {"blink.vx8", "my program.vx8"}) {
    SCOPED_TRACE(program);
    const std::string trace = testing_support::RunCommand(
        (tools / "vex8run").string() + " '" + (DemoDir() / program).string() + "' --instructions 4000 --trace",
        &status);
    std::vector<int> portA;
    for (size_t at = trace.find("PORTS="); at != std::string::npos; at = trace.find("PORTS=", at + 1)) {
      const int value = std::stoi(trace.substr(at + 6, 2), nullptr, 16);
      if (portA.empty() || portA.back() != value) portA.push_back(value);
    }
    ASSERT_GE(portA.size(), 4u) << "port A does not count";
    for (size_t i = 0; i < portA.size(); ++i) EXPECT_EQ(portA[i], static_cast<int>(i));
    const size_t ports = trace.rfind("PORTS=");
    ASSERT_NE(ports, std::string::npos);
    EXPECT_EQ(trace.substr(ports + 8, 9), ",00,00,00") << "another output port moves";
  }
}

TEST(DemoLessonPages, TopLeftLinkOpensTheCircuitBesideThePageAndInView) {
  App();
  const std::filesystem::path windowshot = testing_support::ToolsDir() / "windowshot";
  ASSERT_TRUE(std::filesystem::exists(ProgramDir() / "zelk")) << "zelk is not built";
  ASSERT_TRUE(std::filesystem::exists(windowshot)) << "windowshot is not built";
  TDesktopSession desktop;
  ASSERT_TRUE(TDesktopSession::ToolsPresent()) << desktop.Why();
  ASSERT_TRUE(desktop.Ready()) << desktop.Why();
  TPrivateSuite suite;
  // The tools the page starts come up on the private desktop.
  TChildEnvironment environment;
  environment.Set("DISPLAY", desktop.Display());
  environment.Set("QT_QPA_PLATFORM", QStringLiteral("xcb"));
  environment.Set("ASAN_OPTIONS", QStringLiteral("detect_leaks=0"));
  TRecorderType recorder;
  auto form = std::make_unique<TMolvoWindow>(std::vector<std::string>{}, RealProgramHooks(recorder));
  ASSERT_TRUE(form->Created());
  const TKillTools killTools{form->IPC()};
  form->resize(900, 700);
  form->show();
  QSignalSpy started(form->Browser(), &QWebEngineView::loadFinished);
  started.wait(10000);
  Pump(300);
  auto idle = [&] {
    return form->Queue().State() == browsers::TTimerState::Stopped && form->Queue().Queue().empty() &&
           !form->Queue().IsLaunching();
  };

  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page2.htm")));
  RunScript(form->Browser(), "document.getElementById('place').click();", 100);
  EXPECT_TRUE(WaitUntil(idle, 60000)) << "still running: " << form->Queue().CurrentCommand();
  int32_t zelk = 0;
  ASSERT_TRUE(WaitUntil([&] { return form->IPC()->FindTool("zelk.", zelk); }, 60000)) << "ZELK did not start";
  // Its main window, named after the file, alone on the screen once the
  // splash has gone.
  auto visible = [&](const char* name) {
    const std::string text = desktop.XDoTool(
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(zelk), QStringLiteral("--name"), QString::fromLatin1(name)});
    return QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  std::string window;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QStringList named = visible("ex1\\.pbs");
        if (!named.isEmpty()) window = named.front().toStdString();
        return !window.empty();
      },
      60000))
      << "no ZELK window showing ex1.pbs";
  EXPECT_TRUE(WaitUntil([&] { return visible(".*").size() == 1; }, 30000)) << "more windows than the main one";
  // The place the link names: the screen's top left, half its width and
  // 60 % of its height (1280 x 800 here), never the whole screen.
  TGeometry g;
  WaitUntil(
      [&] {
        g = GeometryOf(desktop, window);
        return g.Width > 0 && g.Width <= 700 && g.Height <= 540;
      },
      20000);
  Pump(1500);
  g = GeometryOf(desktop, window);
  SCOPED_TRACE("ZELK at " + std::to_string(g.X) + "," + std::to_string(g.Y) + " " + std::to_string(g.Width) + "x" +
               std::to_string(g.Height));
  EXPECT_GE(g.Width, 560);
  EXPECT_LE(g.Width, 700) << "not half the screen's width";
  EXPECT_GE(g.Height, 400);
  EXPECT_LE(g.Height, 540) << "not 60 % of the screen's height";
  EXPECT_LE(g.X, 20);
  EXPECT_LE(g.Y, 60);

  // The circuit in view: its wires below the tool bars, across the page.
  testing_support::TTempDir temp;
  const std::filesystem::path shot = temp.path() / "zelk.png";
  QProcess grab;
  grab.start(QString::fromStdString(windowshot.string()),
             {QString::fromStdString(window), QString::fromStdString(shot.string())});
  ASSERT_TRUE(grab.waitForFinished(20000));
  ASSERT_EQ(grab.exitCode(), 0) << grab.readAllStandardError().toStdString();
  const QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  const QRgb wire = qRgb(0x00, 0xA0, 0x00);
  QRect wires;
  int count = 0;
  for (int y = image.height() / 4; y < image.height() - 25; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == wire) {
        ++count;
        wires |= QRect(x, y, 1, 1);
      }
  EXPECT_GT(count, 200) << "hardly a wire of the circuit in view";
  EXPECT_GT(wires.width(), 150);
  EXPECT_GT(wires.height(), 100);
  if (const char* dir = std::getenv("LESSON_SCREENS"))
    image.save(QString::fromLocal8Bit(dir) + "/zelk-lesson-top-left.png");

  EXPECT_TRUE(recorder.boxes.empty()) << recorder.boxes.front();
  EXPECT_TRUE(form->CloseAllTools(browsers::TClosingFor::ToolsCommand));
  EXPECT_TRUE(WaitUntil([&] { return form->IPC()->GetToolList(browsers::TAloneTools::Include).empty(); }, 30000));
}
