// Error boxes of the real programs under a window manager: shown by the
// program the user is in, in front of every window and inside the screen,
// also right after the user came back from a tool that had just come to the
// front (the window system then never tells the browser it lost the focus).

#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <csignal>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "tests/common/DesktopSession.h"
#include "suite/Channel.h"

using namespace browsertest;
using testing_support::TDesktopSession;

namespace {

std::filesystem::path Program(const char* name) { return testing_support::BinaryDir() / "browsers" / name; }

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Lesson pages are bands across the page, the upper two links (30 % of the
// page each), the rest empty: the test clicks them by place, whatever the
// bars above and below.
const char* const kBlockStyle =
    "<style>a.b { position: fixed; left: 0; width: 100%; height: 30%; font-size: 30px }"
    " #b0 { top: 0 } #b1 { top: 30% }</style>";

std::string Band(int index, const std::string& href, const std::string& text) {
  return "<a class='b' id='b" + std::to_string(index) + "' href='" + href + "'>" + text + "</a>";
}

// Molvo on a page of a private suite on the desktop, and the programs it
// starts.
class TDesktopSuite {
 public:
  explicit TDesktopSuite(TDesktopSession& desktop, QProcessEnvironment env) : desktop_(desktop) {
    molvo_.setProcessEnvironment(env);
    molvo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  ~TDesktopSuite() {
    directory_.reset();
    for (long pid : started_) ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (molvo_.state() != QProcess::NotRunning) {
      molvo_.kill();
      molvo_.waitForFinished(10000);
    }
  }

  // Starts Molvo on Page (whose title is Title); false when it does not
  // come up.
  bool Start(const std::filesystem::path& page, const std::string& title) {
    molvo_.start(QString::fromStdString(Program("molvo").string()), {QString::fromStdString(page.string())});
    if (!molvo_.waitForStarted(10000)) return false;
    pid_ = molvo_.processId();
    // The first program of the suite sweeps the runtime folder: the
    // directory is opened once its window is there.
    if (!WaitUntil([&] { return !desktop_.WindowOf(pid_, "^Molvo - \\[" + title + "\\]").empty(); }, 90000)) {
      return false;
    }
    directory_ = std::make_unique<suite::TToolDirectory>();
    Pump(1000);  // the page's scripts
    return true;
  }
  long Pid() const { return pid_; }
  std::string Window() const { return desktop_.WindowOf(pid_, "^Molvo"); }
  // A click (Clicks in a row) on link band Index (0 or 1) of Molvo's page.
  void ClickBlock(int index, int clicks = 1) const {
    const std::string window = Window();
    const QRect inner = desktop_.ClientRect(window);
    // The page fills most of the window below its bars; a tool's splash
    // may lie over the middle of the screen.
    const int x = inner.width() / 4;
    const int y = inner.height() * (index == 0 ? 30 : 55) / 100;
    if (clicks == 1) {
      desktop_.ClickIn(window, x, y);
      return;
    }
    desktop_.XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromStdString(window),
                      QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
                      QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
  }

  // Clicks the link block Index until the program registered as Instance is
  // there (a click while its launch is pending does nothing); its id, 0
  // after 90 s.
  long StartTool(int index, const std::string& instance) {
    long id = 0;
    for (int tries = 0; tries < 6 && id == 0; ++tries) {
      ClickBlock(index);
      WaitUntil(
          [&] {
            for (int32_t i = 1; i <= directory_->GetCount(); ++i) {
              suite::TToolRecord record{};
              directory_->GetToolRecord(i, record);
              if (record.InstanceName() == instance) id = record.ID;
            }
            return id != 0;
          },
          15000);
    }
    if (id != 0) started_.push_back(id);
    return id;
  }

  // The user comes back into Molvo right as the main window of the program
  // Tool (its caption begins with Title) comes to the front: a click at once
  // on the empty part of Molvo's page that the tool leaves uncovered.  Once
  // as the tool first comes up, and once more as it comes to the front
  // again (activated as a pager does, the click in the same breath).
  bool ClickBackAsToolComesToTheFront(long tool, const std::string& title) {
    std::string active;
    if (!WaitUntil(
            [&] {
              active = desktop_.ActiveWindow();
              return desktop_.PidOf(active) == tool && desktop_.NameOf(active).rfind(title, 0) == 0;
            },
            60000)) {
      return false;
    }
    const QRect cover = desktop_.FrameRect(active);
    const QRect page = desktop_.ClientRect(Window());
    const int y = page.top() + page.height() * 85 / 100;
    // Clear of the bar of pictures on the left.
    int x = page.left() + 60;
    while (x < page.right() - 20 && cover.contains(x, y)) x += 10;
    if (x >= page.right() - 20) {
      ADD_FAILURE() << "the tool covers the whole of Molvo's page";
      return false;
    }
    const QStringList click = {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                               QStringLiteral("click"), QStringLiteral("1")};
    desktop_.XDoTool(click);
    if (!WaitUntil([&] { return desktop_.ActiveWindow() == Window(); }, 10000)) return false;
    Pump(1000);
    desktop_.XDoTool(
        QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromStdString(active)} +
        click);
    return WaitUntil([&] { return desktop_.ActiveWindow() == Window(); }, 10000);
  }

 private:
  TDesktopSession& desktop_;
  QProcess molvo_;
  long pid_ = 0;
  std::unique_ptr<suite::TToolDirectory> directory_;
  std::vector<long> started_;
};

// The box in front of the user: the active window, the topmost one, a box of
// one of Owners, inside the screen.  Empty when there is none within 15 s.
std::string BoxInFront(const TDesktopSession& desktop, const std::vector<long>& owners, const std::string& title) {
  std::string box;
  WaitUntil(
      [&] {
        box = desktop.ActiveWindow();
        return !box.empty() && desktop.NameOf(box) == title;
      },
      15000);
  if (box.empty() || desktop.NameOf(box) != title) {
    ADD_FAILURE() << "no \"" << title << "\" box is active; active: " << desktop.NameOf(box) << " of "
                  << desktop.PidOf(box);
    return {};
  }
  EXPECT_NE(std::find(owners.begin(), owners.end(), desktop.PidOf(box)), owners.end())
      << "the box is not shown by the program the user is in but by " << desktop.PidOf(box);
  Pump(300);
  EXPECT_EQ(desktop.TopWindow(), box) << "a window lies over the box";
  const QRect frame = desktop.FrameRect(box);
  EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(frame)) << "the box leaves the screen: " << frame.x() << "," << frame.y()
                                                      << " " << frame.width() << "x" << frame.height();
  return box;
}

// OK on the active box; true once it is gone.
bool CloseBox(const TDesktopSession& desktop, const std::string& box) {
  desktop.XDoTool({QStringLiteral("key"), QStringLiteral("Return")});
  return WaitUntil([&] { return desktop.ActiveWindow() != box && desktop.NameOf(desktop.ActiveWindow()) != "Error"; },
                   10000);
}

}  // namespace

// Molvo on a lesson, a link opens ex1.pbs in ZELK, which comes to the front;
// the user clicks back into Molvo, opens a page and clicks its failing
// command link thirty times in a row.  One box shows them, over Molvo, in
// front; a later failing click shows a box again.
TEST(DesktopBoxes, ErrorsAfterComingBackFromZELKShowInFrontOfTheUser) {
  App();
  ASSERT_TRUE(std::filesystem::exists(Program("molvo")) && std::filesystem::exists(Program("zelk")));
  TDesktopSession desktop;
  ASSERT_TRUE(TDesktopSession::ToolsPresent()) << desktop.Why();
  ASSERT_TRUE(desktop.Ready()) << desktop.Why();
  TPrivateSuite suite;
  testing_support::TTempDir lesson;
  std::filesystem::copy_file(DemoDir() / "ex1.pbs", lesson.path() / "ex1.pbs");
  WriteFile(lesson.path() / "start.htm",
            std::string("<html><head><title>Start</title>") + kBlockStyle + "</head><body>" +
                Band(0, "molvokey.htm#zelk(Default).Open(ex1.pbs)", "Open ex1.pbs in ZELK") +
                Band(1, "burst.htm", "Thirty failing links") + "</body></html>");
  WriteFile(lesson.path() / "burst.htm",
            std::string("<html><head><title>Burst</title>") + kBlockStyle + "</head><body>" +
                Band(0, "molvokey.htm#nosuchtool.Open", "A failing link") +
                Band(1, "molvokey.htm#play(/dev/zero)", "Play /dev/zero") + "</body></html>");
  TDesktopSuite programs(desktop, desktop.Environment(suite.path().string(), std::getenv("XDG_CONFIG_HOME")));
  ASSERT_TRUE(programs.Start(lesson.path() / "start.htm", "Start"));

  const long zelk = programs.StartTool(0, "zelk.");
  ASSERT_NE(zelk, 0) << "the link did not start ZELK";
  ASSERT_TRUE(programs.ClickBackAsToolComesToTheFront(zelk, "Digital Circuit Simulator - [ex1.pbs]"))
      << "active: " << desktop.NameOf(desktop.ActiveWindow()) << " of " << desktop.PidOf(desktop.ActiveWindow());

  programs.ClickBlock(1);
  ASSERT_TRUE(WaitUntil([&] { return !desktop.WindowOf(programs.Pid(), "^Molvo - \\[Burst\\]").empty(); }, 20000));
  Pump(1000);
  // Thirty clicks in a row on the failing link.
  programs.ClickBlock(0, 30);
  const std::string box = BoxInFront(desktop, {programs.Pid()}, "Error");
  ASSERT_FALSE(box.empty());
  EXPECT_FALSE(programs.Window().empty()) << "Molvo vanished under the user's hands";
  ASSERT_TRUE(CloseBox(desktop, box));
  EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == programs.Window(); }, 10000))
      << "Molvo is not in front after its box; active: " << desktop.NameOf(desktop.ActiveWindow());

  // Every later error is shown again.
  for (int again = 0; again < 2; ++again) {
    Pump(500);
    programs.ClickBlock(0);
    const std::string later = BoxInFront(desktop, {programs.Pid()}, "Error");
    ASSERT_FALSE(later.empty()) << "a later failing link showed nothing (" << again << ")";
    ASSERT_TRUE(CloseBox(desktop, later));
  }

  // play(/dev/zero): the user is told at once, and the window goes on
  // answering: a click right after the box shows the next box within a
  // second.
  Pump(500);
  programs.ClickBlock(1);
  const std::string played = BoxInFront(desktop, {programs.Pid()}, "Error");
  ASSERT_FALSE(played.empty()) << "play(/dev/zero) told nothing";
  ASSERT_TRUE(CloseBox(desktop, played));
  ASSERT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == programs.Window(); }, 10000));
  programs.ClickBlock(0);
  EXPECT_TRUE(WaitUntil([&] { return desktop.NameOf(desktop.ActiveWindow()) == "Error"; }, 1000))
      << "the window did not answer within a second";
  const std::string after = BoxInFront(desktop, {programs.Pid()}, "Error");
  ASSERT_FALSE(after.empty());
  ASSERT_TRUE(CloseBox(desktop, after));
}

// A document that cannot be opened: the box comes up in front of every
// window and inside the screen, from Molvo after the user came back to it
// from the assistant, and from the assistant when its own link failed.
TEST(DesktopBoxes, CouldNotBeOpenedBoxesOpenInFrontAndOnScreen) {
  App();
  ASSERT_TRUE(std::filesystem::exists(Program("molvo")) && std::filesystem::exists(Program("weno")));
  TDesktopSession desktop;
  ASSERT_TRUE(TDesktopSession::ToolsPresent()) << desktop.Why();
  ASSERT_TRUE(desktop.Ready()) << desktop.Why();
  TPrivateSuite suite;
  testing_support::TTempDir lesson, noPrograms;
  WriteFile(lesson.path() / "notes.txt", "Notes of the lesson\n");
  const std::string open = "molvokey.htm#navig(x).Open(notes.txt)";
  WriteFile(lesson.path() / "start.htm", std::string("<html><head><title>Start</title>") + kBlockStyle +
                                             "</head><body>" +
                                             Band(0, "molvokey.htm#weno(Default).Open(topic.htm)", "Assistant") +
                                             Band(1, open, "Notes") + "</body></html>");
  WriteFile(lesson.path() / "topic.htm", std::string("<html><head><title>Topic</title>") + kBlockStyle +
                                             "</head><body>" + Band(0, open, "Notes") + "</body></html>");
  // No program to open documents with: the desktop cannot open the notes.
  QProcessEnvironment env = desktop.Environment(suite.path().string(), std::getenv("XDG_CONFIG_HOME"));
  env.insert(QStringLiteral("PATH"), QString::fromStdString(noPrograms.path().string()));
  TDesktopSuite programs(desktop, env);
  ASSERT_TRUE(programs.Start(lesson.path() / "start.htm", "Start"));

  const long weno = programs.StartTool(0, "weno.");
  ASSERT_NE(weno, 0) << "the link did not start the assistant";
  ASSERT_TRUE(programs.ClickBackAsToolComesToTheFront(weno, "Assistant - [Topic]"))
      << "active: " << desktop.NameOf(desktop.ActiveWindow()) << " of " << desktop.PidOf(desktop.ActiveWindow());
  programs.ClickBlock(1);
  const std::string box = BoxInFront(desktop, {programs.Pid()}, "Error");
  ASSERT_FALSE(box.empty());
  ASSERT_TRUE(CloseBox(desktop, box));

  // The assistant's own link: its command runs in Molvo, which reports its
  // error; the assistant or Molvo shows it, in front.
  Pump(500);
  const std::string assistant = desktop.WindowOf(weno, "^Assistant");
  ASSERT_FALSE(assistant.empty());
  const QRect inner = desktop.ClientRect(assistant);
  desktop.ClickIn(assistant, inner.width() / 2, inner.height() * 30 / 100);
  const std::string wenoBox = BoxInFront(desktop, {weno, programs.Pid()}, "Error");
  ASSERT_FALSE(wenoBox.empty());
  ASSERT_TRUE(CloseBox(desktop, wenoBox));
}
