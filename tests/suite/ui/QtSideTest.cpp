// The Qt side: a real tool program (the stub tool) driven over the channels,
// the message box, window placement and downloads from a local web server.
// These tests come last: nothing forks once Qt runs.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "suite/ui/ChangedFileQuestion.h"
#include "suite/ui/Download.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/ui/ChannelHost.h"
#include "tests/platform/ProcessTestKit.h"
#include "suite/ui/ScreenPlace.h"
#include "tests/common/RecordingHost.h"

// POSIX leaves it to the program to declare this variable, which posix_spawn needs to hand on the
// environment.
extern char** environ;

// Font configuration keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

using namespace suite;
using testing_support::ElapsedMs;
using testing_support::TPrivateRuntimeFolder;
using Clock = std::chrono::steady_clock;

namespace {

// The application also serves as parent of the timers made below, and it lives until the process
// ends.
QApplication& App() {
  static int argc = 1;
  static char name[] = "suite_test";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A file that cannot be opened gives an empty list, which lets callers poll for a log that does
// not exist yet.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Reads the whole file again every 10 ms and compares complete lines. A match anywhere counts, so
// an equal line written earlier satisfies the wait at once; callers need a line that is new at
// that point.
bool WaitForLine(const std::string& path, const std::string& line, int timeoutMs = 15000) {
  const auto start = Clock::now();
  while (ElapsedMs(start) < timeoutMs) {
    const auto lines = ReadLines(path);
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The first argument is both the path and the program's own argv[0], with no search through PATH,
// so the list must not be empty. The pointers refer into the caller's strings, which outlive the
// call. Returns -1 if the start fails; otherwise the caller has to collect the child, as WaitExit
// does.
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Polls without blocking so that a hung program cannot hang the test. Gives the exit code, -1 if a
// signal ended the program, or -3 after killing it at the timeout.
int WaitExit(pid_t pid, int timeoutMs) {
  const auto start = Clock::now();
  int status = 0;
  while (ElapsedMs(start) < timeoutMs) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  testing_support::KillChild(pid);
  return -3;
}

struct TMessage {
  int32_t code, tool, param;
};

// The fields are copied before ResetEvent, because after it the next message may take their place.
// An empty result means that nothing came in time.
std::optional<TMessage> Read(TChannel& channel, int timeoutMs = 10000) {
  if (!channel.WaitFor(timeoutMs)) return std::nullopt;
  TMessage message{channel.GetCode(), channel.GetToolID(), channel.GetParam()};
  channel.ResetEvent();
  return message;
}

// Clicks the button of the next modal message box that Pick chooses.
void ClickLater(const std::function<QAbstractButton*(QMessageBox&)>& pick) {
  // Must be called before the box opens, because showing a modal box blocks the caller and the
  // timer then fires inside the box's own event loop. The function picking the button runs every
  // 20 ms until it returns one, so it may run several times, and the locals it captures by
  // reference must live until the box has closed.
  auto* timer = new QTimer(&App());
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, pick] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      if (QAbstractButton* button = pick(*box)) {
        // The timer is retired before the click, which closes the box and may lead straight to the
        // next one. It is deleted later because its own handler is still running.
        timer->stop();
        timer->deleteLater();
        button->click();
      }
    }
  });
  timer->start();
}

}  // namespace

// This process plays the browser: it registers its own ID as such, posts on the tools channel and
// reads the answers from the browser channel. What the stub did is read from its log file, what it
// answered from the messages, and both are compared.
TEST(StubTool, ARealToolProgramIsDrivenOverTheChannels) {
  App();
  InstallQtScreenSize();
  const TScreenSize screen = PrimaryScreenSize();  // the stub sees the same
  TPrivateRuntimeFolder folder;
  const std::string log = (folder.path() / "stub.log").string();
  // The stub inherits these settings when it is spawned. They are removed right after, so programs
  // started later do not see them.
  setenv("STUBTOOL_LOG", log.c_str(), 1);
  setenv("STUBTOOL_BOX_ANSWER", "6", 1);
  setenv("STUBTOOL_PREFIX", "zelk.", 1);
  TToolDirectory directory;
  directory.SetMolvoID(platform::CurrentProcessId());
  TChannel tools(nullptr, kToolsChannelMutex, kToolsChannelEvent, true);
  TChannel browser(nullptr, kBrowserChannelMutex, kBrowserChannelEvent, true);
  browser.SetReaderLookup([] { return platform::CurrentProcessId(); });

  const std::string program = (testing_support::ToolsDir() / "stubtool").string();
  // The file name is deliberately split over two arguments. The start line in the log must show it
  // joined again with a space.
  const pid_t stub = Spawn({program, "::::Inst=zelk.Lesson1::::SubCom=Place(Main, C50, C50)", "/tmp/my", "file.pbs"});
  ASSERT_GT(stub, 0);
  unsetenv("STUBTOOL_LOG");
  unsetenv("STUBTOOL_BOX_ANSWER");
  unsetenv("STUBTOOL_PREFIX");
  // Commands are posted only after this line, when the stub has registered and can be found in the
  // directory.
  ASSERT_TRUE(WaitForLine(log, "ready"));
  EXPECT_EQ(directory.IndexOfTool(stub), 1);

  // The stub tells when it becomes the active program (code 9) whenever
  // the window system says so; those notices are passed over here.
  int activations = 0;
  // Passes over and counts activation notices, then returns the first other message, or nothing at
  // the timeout.
  auto next = [&]() -> std::optional<TMessage> {
    for (;;) {
      auto message = Read(browser);
      if (!message || message->code != ccToolActivated) return message;
      ++activations;
    }
  };
  // Posts one command and waits for its answer, which must come from the stub. The value -100
  // stands for a missing answer.
  auto command = [&](const std::string& text) {
    EXPECT_TRUE(tools.PostText(ccCommand, stub, text));
    const auto answer = next();
    EXPECT_TRUE(answer && answer->code == ccAnswer && answer->tool == stub) << text;
    return answer ? answer->param : -100;
  };
  // Two commands joined by the bars travel in one message and get one answer. Accepted does not
  // mean finished, so the log is awaited as well.
  EXPECT_EQ(command("Open(x.pbs) || Place(Main, L50, T50)"), caAccepted);
  ASSERT_TRUE(WaitForLine(log, "exec Open(x.pbs)"));

  // Hide and show run on the tool's main thread before the slot is freed.
  ASSERT_TRUE(tools.PostTo(ccHide, stub));
  // Returns once the stub has read the message. As the work is done before that, the last log line
  // can be checked without polling.
  ASSERT_TRUE(tools.WaitRead());
  EXPECT_EQ(ReadLines(log).back(), "hide");
  ASSERT_TRUE(tools.PostTo(ccShow, stub));
  ASSERT_TRUE(tools.WaitRead());
  EXPECT_EQ(ReadLines(log).back(), "show");

  // Clears the stored result, so the value read afterwards must come from this box. The stub
  // answers with the 6 set in its environment.
  directory.SetMsgBoxResult(0);
  ASSERT_TRUE(tools.PostText(ccMessageBox, stub, "0|#D=03_#B=11000000000_#H=0_#M=Sure?"));
  // The stub hides the main browser meanwhile (code 4), then shows it (5).
  const auto hideMe = next();
  ASSERT_TRUE(hideMe);
  EXPECT_EQ(hideMe->code, ccHide);
  const auto showMe = next();
  ASSERT_TRUE(showMe);
  EXPECT_EQ(showMe->code, ccShow);
  ASSERT_TRUE(WaitForLine(log, "box 3 01 0 Sure? -> 6"));
  EXPECT_EQ(directory.GetMsgBoxResult(), mrYes);

  // The busy command is accepted and keeps the stub occupied. A command sent meanwhile is answered
  // with caBusy and dropped rather than queued, and the check near the end makes sure that it
  // never ran.
  EXPECT_EQ(command("Busy(700)"), caAccepted);
  ASSERT_TRUE(WaitForLine(log, "exec Busy(700)"));
  EXPECT_EQ(command("Open(dropped.pbs)"), caBusy);
  ASSERT_TRUE(WaitForLine(log, "busy end"));
  // A command that fails is still answered as accepted. The error appears only in the log.
  EXPECT_EQ(command("Fail"), caAccepted);
  ASSERT_TRUE(WaitForLine(log, "error -1 Fail"));
  // Notices are counted only while next() reads the channel, so the comparison waits until the
  // stub's end has been read below.
  const int before = activations;
  EXPECT_EQ(command("Title(Renamed)"), caAccepted);
  ASSERT_TRUE(WaitForLine(log, "exec Title(Renamed)"));
  // The stub logs the command before it stores the title: wait for the record.
  TToolRecord record{};
  for (int waited = 0; waited < 15000; waited += 10) {
    directory.GetToolRecord(1, record);
    if (record.TitleText() == "Renamed") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(record.TitleText(), "Renamed");

  EXPECT_EQ(command("Exit"), caAccepted);
  const auto ended = next();
  EXPECT_GT(activations, before) << "a new title is notified";
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->code, ccToolEnded);
  // The stub is a direct child here, so this also collects it.
  EXPECT_EQ(WaitExit(stub, 10000), 0);

  const std::vector<std::string> lines = ReadLines(log);
  const std::vector<std::string> start(lines.begin(), lines.begin() + 2);
  // C50 means half the screen, centred: on a screen of 800 by 600 the window is placed at 200, 150
  // with a size of 400 by 300.
  EXPECT_EQ(start, (std::vector<std::string>{
                       "start instance=zelk.Lesson1 alone=0 sub=Place(Main, C50, C50) file=/tmp/my file.pbs",
                       "start place " + std::to_string(screen.Width / 4) + " " + std::to_string(screen.Height / 4) +
                           " " + std::to_string(screen.Width / 2) + " " + std::to_string(screen.Height / 2) + " 0"}));
  // L50 and T50 take the left and the upper half, so the same screen would give 0, 0, 400, 300.
  const std::string placed =
      "place Main 0 0 " + std::to_string(screen.Width / 2) + " " + std::to_string(screen.Height / 2) + " 0";
  // Place is written after Open in the command text but must run before it. If the line is
  // missing, the search gives the end of the list and the comparison fails too.
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), placed) <
              std::find(lines.begin(), lines.end(), "exec Open(x.pbs)"));
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "exec Open(dropped.pbs)"), lines.end());
  EXPECT_EQ(lines.back(), "exit");
  EXPECT_EQ(directory.GetCount(), 0);
  // The stub's own log is printed only when something failed, to show how far it got.
  if (HasFailure()) {
    for (const std::string& line : lines) std::cerr << "stub: " << line << "\n";
  }
}

TEST(StubTool, ToolsStartWithAnArgumentListThatNoShellReads) {
  App();
  TPrivateRuntimeFolder folder;
  const std::string log = (folder.path() / "stub.log").string();
  setenv("STUBTOOL_LOG", log.c_str(), 1);
  // Contains a blank, a semicolon, quotes and two forms of command substitution. A shell would
  // split the name or run parts of it.
  const std::string file = (folder.path() / "a b; touch pwned \"q\" $(id) `id`.pbs").string();
  const std::vector<std::string> args = BuildToolArguments("stub.Q", "Select(1) || Focus", file);
  // The whole file name has to stay one argument, next to the one that carries the instance and
  // the commands.
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "::::Inst=stub.Q::::SubCom=Select(1) || Focus");
  int64_t pid = 0;
  const std::string program = (testing_support::ToolsDir() / "stubtool").string();
  ASSERT_TRUE(StartSuiteProgram(program, args, &pid));
  unsetenv("STUBTOOL_LOG");
  ASSERT_TRUE(WaitForLine(log, "ready"));
  // The stub must receive the name character for character.
  EXPECT_EQ(ReadLines(log)[0], "start instance=stub.Q alone=0 sub=Select(1) || Focus file=" + file);
  // Had a shell run the touch command, the file would have appeared, so both the folder and the
  // working directory are searched.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  TChannel tools(nullptr, kToolsChannelMutex, kToolsChannelEvent, true);
  ASSERT_TRUE(tools.PostText(ccCommand, static_cast<int32_t>(pid), "Exit"));
  ASSERT_TRUE(WaitForLine(log, "exit"));
  // Started detached: not our child, so only wait for it to be gone.
  const auto start = Clock::now();
  while (platform::ProcessAlive(static_cast<int32_t>(pid)) && ElapsedMs(start) < 10000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(platform::ProcessAlive(static_cast<int32_t>(pid)));
  // The sixth entry of the table has no program to start and gives an empty path.
  EXPECT_EQ(ToolProgramPath(SuiteTools[5]), "");
  EXPECT_EQ(std::filesystem::path(ToolProgramPath(SuiteTools[1])).filename(), "vorp");
}

TEST(QtSide, RemoteMessageBoxesShowTheAskedButtonsAndReturnTheChoice) {
  App();
  TRemoteMessageBox box = ParseMessageBoxText("#D=03_#B=11010000000_#H=0_#M=Save changes?");
  QString text;
  ClickLater([&](QMessageBox& shown) -> QAbstractButton* {
    // Everything about the box is read while it is open, from inside its event loop.
    // ShowSuiteMessageBox returns only after the click.
    text = shown.text();
    EXPECT_EQ(shown.icon(), QMessageBox::Question);
    EXPECT_EQ(shown.buttons().size(), 3);
    return shown.button(QMessageBox::No);
  });
  EXPECT_EQ(ShowSuiteMessageBox(nullptr, box), mrNo);
  EXPECT_EQ(text, "Save changes?");

  // Text without the expected fields must still produce a box the user can close, shown as an
  // error with an OK button.
  box = ParseMessageBoxText("garbage");
  ClickLater([&](QMessageBox& shown) -> QAbstractButton* {
    EXPECT_EQ(shown.icon(), QMessageBox::Critical);
    return shown.button(QMessageBox::Ok);
  });
  EXPECT_EQ(ShowSuiteMessageBox(nullptr, box), mrOk);
}

// Another program's box hides this program meanwhile: the box this program
// shows stays up, usable and inside the screen, or no one could answer it
// (and every later error would be counted in a box no one sees).
// The question before a save replaces a file changed on disk: the real box
// names its three choices, Save As is the default; injected boxes answer
// with Yes, No and Cancel.
TEST(QtSide, TheChangedFileQuestionOffersOverwriteSaveAsAndCancel) {
  App();
  struct TCase {
    const char* Button;  // "" presses Escape
    TChangedFileAnswer Answer;
  } cases[] = {
      {"&Overwrite", TChangedFileAnswer::Overwrite},
      {"Save &As...", TChangedFileAnswer::SaveAs},
      {"Cancel", TChangedFileAnswer::Cancel},
      {"", TChangedFileAnswer::Cancel},
  };
  // Each round opens the real box and answers it with one button. The label is part of the trace,
  // so a failure names its case.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Button);
    QStringList seen;
    QString defaultButton;
    ClickLater([&](QMessageBox& box) -> QAbstractButton* {
      // The list is emptied first because this function runs again on the next tick if it finds no
      // button.
      seen.clear();
      for (QAbstractButton* b : box.buttons()) seen << b->text();
      defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
      // Takes the button that Qt assigns to the Escape key instead of sending a key event.
      if (!*c.Button) return box.escapeButton();
      for (QAbstractButton* b : box.buttons())
        if (b->text() == QLatin1String(c.Button)) return b;
      // No button has this label yet, so the timer tries again.
      return nullptr;
    });
    EXPECT_EQ(AskAboutChangedFile(nullptr, "/home/u/a.pbs", "Caption"), c.Answer);
    EXPECT_EQ(seen.size(), 3) << seen.join(QLatin1Char('|')).toStdString();
    // Pressing Enter without reading must not overwrite the changed file.
    EXPECT_EQ(defaultButton, QStringLiteral("Save &As..."));
  }
  // Yes, No and Cancel stand for overwrite, save as and cancel. The last case gives a reply the
  // box does not offer, which has to count as cancel so that nothing is overwritten by mistake.
  const struct {
    int Reply;
    TChangedFileAnswer Answer;
  } injected[] = {{platform::IDYES, TChangedFileAnswer::Overwrite},
                  {platform::IDNO, TChangedFileAnswer::SaveAs},
                  {platform::IDCANCEL, TChangedFileAnswer::Cancel},
                  {platform::IDOK, TChangedFileAnswer::Cancel}};
  for (const auto& i : injected) {
    std::string text;
    unsigned flags = 0;
    // Takes the place of the real box, so no window opens and no click is needed. It keeps the
    // text and flags for the checks below.
    const auto boxes = [&](const std::string& t, const std::string&, unsigned f) {
      text = t;
      flags = f;
      return i.Reply;
    };
    EXPECT_EQ(AskAboutChangedFile(nullptr, "/home/u/a.pbs", "Caption", boxes), i.Answer);
    EXPECT_EQ(text, ChangedFileQuestion("/home/u/a.pbs"));
    EXPECT_EQ(flags, platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
  }
}

TEST(QtSide, AnOpenSuiteBoxStaysUpWhileItsProgramIsHidden) {
  App();
  // A narrow window at the right edge of the screen, as the assistant's.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  // The window is 180 wide and ends about 20 pixels before the right edge. A wide box centred over
  // it would reach beyond the screen.
  window.setGeometry(screen.right() - 200, screen.top() + 100, 180, 400);
  window.show();
  TChannelHost host(&window);
  bool stayed = false, onScreen = false;
  ClickLater([&](QMessageBox& shown) -> QAbstractButton* {
    // Hides the program while its box is open, from inside the box's event loop, as a request from
    // another program would.
    host.SetToolVisible(false);
    // Visible alone is not enough: a box that is shown but disabled could not be answered.
    stayed = shown.isVisible() && shown.isEnabled();
    onScreen = FrameOnScreen(&shown);
    // A disabled box ignores the click: the test still ends.
    QTimer::singleShot(200, &shown, [&shown] { shown.done(QMessageBox::Cancel); });
    return shown.button(QMessageBox::Ok);
  });
  TRemoteMessageBox box;
  box.Text = "Molvo: the document \"/tmp/lesson/notes.txt\" could not be opened, and this line is long!";
  EXPECT_EQ(ShowSuiteMessageBox(&window, box), mrOk);
  EXPECT_TRUE(stayed) << "hiding the program hid its open box";
  EXPECT_TRUE(onScreen) << "the box leaves the screen";
  EXPECT_FALSE(window.isVisible());
  // Showing the program again must also make its window usable, not only visible.
  host.SetToolVisible(true);
  EXPECT_TRUE(window.isVisible() && window.isEnabled());
}

// A program whose window was closed is ending, its models freed: an
// activation, the end of another program's box or a show asked over the
// channels must not bring the window back (a lesson's tour hung a tool so).
TEST(QtSide, AClosedMainWindowStaysClosed) {
  App();
  // The first close is refused (the user keeps the window), the second
  // accepted.
  class TWindow : public QWidget {
   public:
    int Closes = 0;

   protected:
    void closeEvent(QCloseEvent* event) override {
      // A close event is accepted unless a handler refuses it, so only the first attempt is turned
      // down.
      if (++Closes == 1) event->ignore();
    }
  } window;
  window.show();
  TChannelHost host(&window);
  host.SetToolVisible(false);  // another program's box: hidden, not closed
  host.SetToolVisible(true);
  ASSERT_TRUE(window.isVisible());
  // After a refused close the host must still treat the window as open.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(host.MainWindowClosed());
  host.SetToolVisible(false);
  // The window is hidden by the host at this moment, and the accepted close has to be noticed all
  // the same.
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(host.MainWindowClosed());
  // Three different requests to bring the window back follow, and none of them may succeed after
  // the close.
  host.SetToolVisible(true);
  host.ActivateWindow(platform::CurrentProcessId());
  host.ShowApplicationWindow();
  // Lets any show that was queued take effect before the window is checked.
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
}

TEST(QtSide, SavedPlacesAreRestoredOntoTheScreen) {
  App();
  InstallQtScreenSize();
  const TScreenSize screen = PrimaryScreenSize();
  QWidget window;
  window.setMinimumSize(100, 100);
  window.resize(300, 200);
  window.show();
  // These values are passed by reference and corrected in place: the left edge of -20 comes back
  // as 0, while the size fits and stays.
  int32_t l = -20, t = 30, w = 300, h = 200;
  RestoreFormPlacement(&window, l, t, w, h, false);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(window.geometry().size(), QSize(300, 200));
  int32_t gl = 0, gt = 0, gw = 0, gh = 0;
  // Starts with the opposite of the expected value, so the call has to write it.
  bool maximized = true;
  GetFormPlacement(&window, gl, gt, gw, gh, maximized);
  EXPECT_FALSE(maximized);
  EXPECT_EQ(gw, 300);
  EXPECT_EQ(gh, 200);
  l = 10;
  t = 10;
  w = 250;
  // Taller than the screen by 500: the height must be cut to the screen's and the top moved from
  // 10 to 0, or the lower part could not be reached.
  h = screen.Height + 500;
  RestoreFormBounds(&window, l, t, w, h);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(h, screen.Height);
}

// Gives each test a web root in served_ and a temporary folder of its own, to which TMPDIR points.
// Because nothing else uses that folder, a test can look for leftovers by checking that it is
// empty. The servers are python3 processes owned by the fixture, and host_ collects the errors
// that a download reports.
class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    if (!testing_support::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    // Copied into a string, because the pointer from getenv may become invalid when the variable
    // is changed on the next line.
    oldTemp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", temp_.path().c_str(), 1);
    std::filesystem::create_directory(served_.path() / "lesson");
  }
  void TearDown() override {
    // The servers are stopped before the fixture's members are destroyed, the folder they serve
    // among them.
    for (QProcess* server : servers_) {
      server->kill();
      server->waitForFinished(3000);
      delete server;
    }
    if (oldTemp_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", oldTemp_.c_str(), 1);
    }
  }

  // Starts a server on a free port of 127.0.0.1 and returns the port.
  int StartServer(const QStringList& args) {
    auto* server = new QProcess;
    // Stored before the start, so TearDown cleans up even when the server does not come up.
    servers_.push_back(server);
    server->setWorkingDirectory(QString::fromStdString(served_.path().string()));
    // The line with the port may arrive on either output, so both are read as one.
    server->setProcessChannelMode(QProcess::MergedChannels);
    server->start(QStringLiteral("python3"), args);
    if (!server->waitForStarted(5000)) return 0;
    // Output can arrive in pieces and is collected. The number counts as complete only when a
    // space follows it: "port 40123 (" gives 40123, while "port 401" alone keeps waiting. A result
    // of 0 means that no server came up.
    QByteArray out;
    const auto start = Clock::now();
    while (ElapsedMs(start) < 10000) {
      server->waitForReadyRead(100);
      out += server->readAll();
      const int at = out.indexOf("port ");
      if (at >= 0 && out.indexOf(' ', at + 5) > 0) return out.mid(at + 5, out.indexOf(' ', at + 5) - at - 5).toInt();
    }
    return 0;
  }
  // Port 0 lets the system choose a free one, and -u turns off Python's buffering so that the line
  // with the port arrives at once.
  int StartFileServer() { return StartServer({"-u", "-m", "http.server", "--bind", "127.0.0.1", "0"}); }
  // Answers every request with a promise of 100000 bytes, sends 1000, then
  // waits HoldSeconds and hangs up.
  int StartBrokenServer(int holdSeconds) {
    // The printed line ends with a space after the port, which StartServer needs. One connection
    // is served at a time, so a long hold also blocks the next one.
    const QString script = QStringLiteral(
                               "import socket,time\n"
                               "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(4)\n"
                               "print('Serving on port %d ' % s.getsockname()[1], flush=True)\n"
                               "while True:\n"
                               "  c,_=s.accept(); c.recv(65536)\n"
                               "  c.sendall(b'HTTP/1.1 200 OK\\r\\nContent-Length: 100000\\r\\n\\r\\n'+b'x'*1000)\n"
                               "  time.sleep(%1); c.close()\n")
                               .arg(holdSeconds);
    return StartServer({"-u", "-c", script});
  }

  // The folder TMPDIR points to during a test.
  testing_support::TTempDir temp_;
  // The working directory of the servers, and so the root of what they serve.
  testing_support::TTempDir served_;
  std::string oldTemp_;
  std::vector<QProcess*> servers_;
  testing_support::TRecordingHost host_;
};

TEST_F(Download, AFileServedLocallyArrivesByteForByteInAPrivateFolder) {
  std::string content(300000, '\0');
  // The fixed seed gives the same bytes in each run, over the full range of values, so a transfer
  // that treats them as text would show.
  std::mt19937 random(7);
  for (char& c : content) c = static_cast<char>(random());
  std::ofstream(served_.path() / "lesson" / "a b.pbs", std::ios::binary) << content;
  const int port = StartFileServer();
  ASSERT_GT(port, 0);
  // Someone else's file of the same name in the temporary folder.
  std::ofstream(temp_.path() / "a b.pbs") << "not mine";

  std::string fileName;
  bool downloaded = false, isTemporary = false;
  // Reaching the served file takes three steps: the backslash counts as a slash, the two dots lead
  // back out of x, and %20 becomes a space. The result is /lesson/a b.pbs.
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/lesson/x/..\\a%20b.pbs";
  ASSERT_TRUE(OpenOrDownloadFile(url, fileName, nullptr, downloaded, isTemporary, &host_));
  EXPECT_TRUE(downloaded);
  EXPECT_TRUE(isTemporary);
  EXPECT_TRUE(host_.exceptions.empty());
  const std::filesystem::path file(fileName);
  EXPECT_EQ(file.filename(), "a b.pbs");
  // The file lies in a folder of its own directly below the temporary folder, so the other file of
  // the same name is not touched.
  EXPECT_EQ(file.parent_path().parent_path(), temp_.path());
  std::ifstream in(file, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(got == content) << "got " << got.size() << " bytes";
  // Removes the folder made for the download together with the file.
  RemoveTemporaryDownload(fileName);
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
  std::ifstream other(temp_.path() / "a b.pbs");
  std::string left;
  std::getline(other, left);
  EXPECT_EQ(left, "not mine");

  // A local name is only resolved.
  downloaded = false;
  // The flag for a temporary file is still true from the download above, so the call itself has to
  // reset it.
  ASSERT_TRUE(OpenOrDownloadFile("file:///tmp/x.pbs", fileName, nullptr, downloaded, isTemporary, &host_));
  EXPECT_EQ(fileName, "/tmp/x.pbs");
  EXPECT_FALSE(downloaded);
  EXPECT_FALSE(isTemporary);
  ASSERT_TRUE(OpenOrDownloadFile("", fileName, nullptr, downloaded, isTemporary, &host_));
  EXPECT_EQ(fileName, "");
}

TEST_F(Download, MissingFilesAndInterruptedTransfersFailAndLeaveNothing) {
  const int files = StartFileServer();
  // Hangs up right after 1000 of the promised 100000 bytes, which must count as a failure and not
  // as a short file.
  const int broken = StartBrokenServer(0);
  ASSERT_GT(files, 0);
  ASSERT_GT(broken, 0);
  struct TCaseType {
    std::string url;
    const char* problem;
  };
  const TCaseType cases[] = {
      {"http://127.0.0.1:" + std::to_string(files) + "/missing.pbs", "404"},
      {"http://127.0.0.1:" + std::to_string(broken) + "/cut.pbs", ""},
      {"ftp://127.0.0.1/x.pbs", "unsupported"},
  };
  for (const TCaseType& c : cases) {
    // The host is shared by the cases, so old errors are dropped and the count below belongs to
    // this case alone.
    host_.exceptions.clear();
    std::string fileName;
    bool downloaded = false, isTemporary = false;
    EXPECT_FALSE(OpenOrDownloadFile(c.url, fileName, nullptr, downloaded, isTemporary, &host_)) << c.url;
    EXPECT_FALSE(downloaded);
    // The flag is set even though the download failed, so it does not tell that a file exists.
    EXPECT_TRUE(isTemporary);
    EXPECT_FALSE(std::filesystem::exists(fileName)) << c.url;
    ASSERT_EQ(host_.exceptions.size(), 1u) << c.url;
    EXPECT_NE(host_.exceptions[0].find(c.problem), std::string::npos) << host_.exceptions[0];
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path())) << "no folder or file left behind";
}

// A write that fails half way (a full disk, here the file size limit) says
// the system's reason, and leaves nothing behind.
TEST_F(Download, AFailedWriteSaysTheSystemsReason) {
  std::string content(200000, 'x');
  std::ofstream(served_.path() / "lesson" / "big.pbs", std::ios::binary) << content;
  // The big file is written and the server started before the limit is lowered, because the limit
  // would stop the first and be inherited by the second.
  const int port = StartFileServer();
  ASSERT_GT(port, 0);
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process. When it is ignored, the write beyond the limit fails
  // with EFBIG instead.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // special rights. The file of 200000 bytes breaks off after 5000.
  small.rlim_cur = 5000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string fileName;
  bool downloaded = false, isTemporary = false;
  const bool ok = OpenOrDownloadFile("http://127.0.0.1:" + std::to_string(port) + "/lesson/big.pbs", fileName, nullptr,
                                     downloaded, isTemporary, &host_);
  // The limit and the signal handler are put back before any check, so that a failed assertion
  // cannot leave them changed for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(downloaded);
  ASSERT_EQ(host_.exceptions.size(), 1u);
  EXPECT_NE(host_.exceptions[0].find(std::string(": ") + strerror(EFBIG)), std::string::npos) << host_.exceptions[0];
  EXPECT_EQ(host_.exceptions[0].find("Unknown error"), std::string::npos) << host_.exceptions[0];
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path())) << "no folder or file left behind";
}

// A download whose process was killed half way leaves its folder; the next
// download removes it, and keeps those of processes still running and
// anything else in the temporary folder.
TEST_F(Download, AFolderLeftByAKilledDownloadIsRemovedByTheNext) {
  // A child that ends at once and is collected provides an ID that no longer belongs to a running
  // process. It leaves with _exit, which skips the exit handlers and the cleanup of the state
  // copied from the parent.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const auto abandoned = temp_.path() / ("molvo-download-" + std::to_string(child) + "-a1B2c3");
  // The parent of the test process is still running, so a folder bearing its ID must stay.
  const auto running = temp_.path() / ("molvo-download-" + std::to_string(getppid()) + "-d4E5f6");
  // Starts like a download folder but has no process ID in its name, so it must be left alone.
  const auto other = temp_.path() / "molvo-download-notes";
  for (const auto& folder : {abandoned, running, other}) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "part.pbs") << "partial";
  }
  const int port = StartFileServer();
  ASSERT_GT(port, 0);
  std::string fileName;
  bool downloaded = false, isTemporary = false;
  // The file asked for does not exist: the old folder must go even when the new download fails.
  EXPECT_FALSE(OpenOrDownloadFile("http://127.0.0.1:" + std::to_string(port) + "/missing.pbs", fileName, nullptr,
                                  downloaded, isTemporary, &host_));
  EXPECT_FALSE(std::filesystem::exists(abandoned)) << "the killed download's folder is still there";
  EXPECT_TRUE(std::filesystem::exists(running / "part.pbs"));
  EXPECT_TRUE(std::filesystem::exists(other / "part.pbs"));
}

TEST_F(Download, CancellingWhileDataArrivesClosesAtOnceWithoutAnError) {
  // Sends 1000 bytes and then stalls for 20 seconds, which leaves time to cancel in the middle of
  // the transfer.
  const int slow = StartBrokenServer(20);
  ASSERT_GT(slow, 0);
  auto* timer = new QTimer(&App());
  timer->setInterval(10);
  bool clicked = false;
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    auto* dialog = dynamic_cast<TDownloadDialog*>(QApplication::activeModalWidget());
    // Waits for these exact texts, so the click falls after the first data has arrived and not
    // during the connection.
    if (!dialog || dialog->OperationText() != "Downloading Data" ||
        dialog->ProgressText() != "Downloaded: 1000 of 100000 bytes") {
      return;
    }
    timer->stop();
    timer->deleteLater();
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == "Cancel") {
        clicked = true;
        button->click();
      }
    }
  });
  timer->start();
  std::string fileName;
  bool downloaded = false, isTemporary = false;
  const auto start = Clock::now();
  EXPECT_FALSE(OpenOrDownloadFile("http://127.0.0.1:" + std::to_string(slow) + "/slow.pbs", fileName, nullptr,
                                  downloaded, isTemporary, &host_));
  EXPECT_TRUE(clicked);
  // Half of the server's hold time: cancelling must not wait until the server hangs up.
  EXPECT_LT(ElapsedMs(start), 10000);
  EXPECT_TRUE(isTemporary);
  // A cancel by the user is no error and is not reported to the host.
  EXPECT_TRUE(host_.exceptions.empty());
  EXPECT_FALSE(std::filesystem::exists(fileName));
}

// The name is the part after the last slash, without query and fragment, and is decoded only then.
// So "..%2F..%2Fetc%2Fpasswd" is one part: its decoded slashes become underscores and the leading
// dots are dropped, which leaves "_.._etc_passwd". If nothing remains, as with two dots alone, the
// name is "download".
TEST(QtSide, DownloadBaseNamesAreSafe) {
  struct TCaseType {
    const char* url;
    const char* name;
  };
  const TCaseType cases[] = {
      {"http://srv/x/a.pbs", "a.pbs"},
      {"http://srv/x/a%20b.pbs?x=1#top", "a b.pbs"},
      {"http://srv/x/..%2F..%2Fetc%2Fpasswd", "_.._etc_passwd"},
      {"http://srv/x/", "download"},
      {"http://srv/x/..", "download"},
      {"http://srv/x/%2E%2E", "download"},
      {"http://srv/x/.hidden", "hidden"},
      {"http://srv/x/a:b*c.pbs", "a_b_c.pbs"},
  };
  for (const TCaseType& c : cases) EXPECT_EQ(DownloadBaseName(c.url), c.name) << c.url;
}
