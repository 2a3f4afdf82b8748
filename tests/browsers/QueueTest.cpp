// The link routines and the command queue on a fake tick: what each link
// queues, how the queue paces, waits, retries and times out, and what it
// refuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "suite/Channel.h"
#include "browsers/Links.h"
#include "browsers/CommandQueue.h"
#include "tests/common/TestPaths.h"

using namespace browsers;

namespace {

// Records what the queue asks of the browser; tools are a map.
class TFakeBrowser : public TCommandQueueHost {
 public:
  // The name is lowered before the lookup, so the keys of tools have to be written in lower case.
  // An instance not found gives id 0.
  bool FindTool(const std::string& instance, int32_t& id) override {
    const auto it = tools.find(LowerAscii(instance));
    id = it == tools.end() ? 0 : it->second;
    return it != tools.end();
  }
  // An id that is not in the map throws, so the queue also meets a host call that fails by
  // exception.
  std::string ToolTitle(int32_t id) override {
    for (const auto& [instance, tid] : tools) {
      if (tid == id) return "Title of " + instance;
    }
    throw std::runtime_error("GetToolTitle: invalid Tool list index (-1)");
  }
  // The text is recorded before sendWorks decides the result, so a refused send leaves its entry
  // too. An entry reads "7 StartSim": the id, a blank, the command.
  bool SendToTool(int32_t id, const std::string& text) override {
    sent.push_back(std::to_string(id) + " " + text);
    return sendWorks;
  }
  std::string LaunchInstance() override { return launch; }
  void SetLaunchInstance(const std::string& instance) override { launch = instance; }
  int32_t ExitingToolID() override { return exiting; }
  void SetExitingToolID(int32_t id) override { exiting = id; }
  void SetSequenceRunning(bool running) override { sequenceWord = running; }
  bool IsPlaceInhibited() override { return false; }
  std::string UserFolder() override { return "/home/student/"; }
  // Flattens a message into "type window text", so one string comparison checks all three parts.
  // In "1 1000 Molvo: ..." the 1000 is the browser's own window; a tool's id there means the
  // message belongs to that tool.
  void RemoteMessage(const std::string& text, suite::TMsgDlgType type, int32_t wnd) override {
    messages.push_back(std::to_string(type) + " " + std::to_string(wnd) + " " + text);
  }
  void ActivateWindowRemote(int32_t wnd) override { activated.push_back(wnd); }
  int32_t BrowserWindowID() override { return 1000; }
  // Each argument gets its own brackets, so a test sees where one ends and the next begins; a
  // single argument holding blanks would otherwise look like several. Attempts made with
  // startWorks off are recorded as well.
  bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& folder) override {
    std::string line = program;
    for (const auto& a : args) line += " [" + a + "]";
    started.push_back(line + " in " + folder);
    return startWorks;
  }
  // The path stays empty when the suite names no program file for the tool. Otherwise zelk becomes
  // /suite/zelk, which need not exist because nothing is really started.
  std::string ToolProgram(const suite::TToolInfo& tool) override {
    const std::string name = suite::ProgramFileName(tool);
    return name.empty() ? std::string() : "/suite/" + name;
  }
  void NavigateTo(const std::string& url) override { navigated.push_back(url); }
  bool OpenWithDesktop(const std::string& target) override {
    desktop.push_back(target);
    return true;
  }
  void PlaceMainWindow(const suite::TWindowPlace&) override { ++placed; }
  void ShowWaitProgress(int32_t max, int32_t position, const std::string& hint) override {
    progress = std::to_string(max) + " " + std::to_string(position) + " " + hint;
  }
  // Clearing the text makes an empty progress mean that no progress is on show, which the launch
  // test relies on during the first 40 ticks.
  void HideWaitProgress() override { progress.clear(); }
  void StopAnimationLoop() override {}
  void SetTimerRunning(bool running) override { timerOn = running; }
  bool ClosingDialogExists() override { return closing; }
  void CancelClosingDialog() override { ++closingCancelled; }
  void ReportException(const std::string& text) override { exceptions.push_back(text); }

  // Keys are lower-case instance names: zelk(Default) is found as "zelk." and zelk(Lab) as
  // "zelk.lab". A test registers a tool by adding it here, and can do so in the middle of a run.
  std::map<std::string, int32_t> tools;
  std::vector<std::string> sent, messages, started, navigated, desktop, exceptions;
  std::vector<int32_t> activated;
  std::string launch, progress;
  int32_t exiting = 0;
  bool sequenceWord = false, sendWorks = true, startWorks = true, timerOn = false, closing = false;
  int placed = 0, closingCancelled = 0;
};

// The browser is declared before the queue because members are built in that order and the queue
// takes the browser at its construction.
struct QueueFixture : ::testing::Test {
  TFakeBrowser browser;
  TCommandQueue queue{browser};
  // Ticks until the queue takes its next command; the ticks it took.
  int TicksToDispatch(int limit = 1000) {
    // A dispatch is recognised by the queue getting shorter, and counting starts at 1, so a
    // command taken on the very next tick gives 1. A play command puts script lines in front
    // during the same tick, so this count suits commands that add none. The result is -1 when the
    // limit passes without a dispatch.
    for (int n = 1; n <= limit; ++n) {
      const size_t before = queue.Queue().size();
      queue.Tick();
      if (queue.Queue().size() < before) return n;
    }
    return -1;
  }
  // Stands in for a tool's reply: tests hand the answer straight to the queue, between ticks.
  void Answer(int32_t id, int32_t value) { queue.ToolAnswer(id, value); }
};

}  // namespace

TEST(Links, DecodeExtractAndStatus) {
  std::string text;
  // %20 and %23 are decoded and %08 becomes a blank, but %25 stays as written. So %2520 does not
  // shrink to %20, which a second pass would turn into a blank.
  DecodeURL("a%20b%23c%08d%2520", text);
  EXPECT_EQ(text, "a b#c d%2520");
  std::string page;
  // The result is the position of the molvokey.htm marker counted from 1, in either case of
  // letters, and 0 when there is none. lesson/page2.htm has 16 characters and the '#' is the 17th,
  // hence 18. The page is what stands before that '#', so a mere folder in front of the marker
  // gives an empty page.
  EXPECT_EQ(ExtractCommandLink("lesson/page2.htm#MolvoKey.htm#zelk(Default).StartSim", page), 18);
  EXPECT_EQ(page, "lesson/page2.htm");
  EXPECT_EQ(ExtractCommandLink("/x/molvokey.htm#stop", page), 4);
  EXPECT_EQ(page, "");
  EXPECT_EQ(ExtractCommandLink("page.htm", page), 0);
  EXPECT_EQ(LinkStatusText("a/molvokey.htm#stop"), "Molvo command");
  EXPECT_EQ(LinkStatusText("lesson/page2.htm#molvokey.htm#stop"), "Molvo command + lesson\\page2.htm");
  EXPECT_EQ(LinkStatusText("lesson/page2.htm"), "lesson\\page2.htm");
}

TEST(Links, CommandAndTargetLinksQueueTheNamedCommands) {
  struct TCaseType {
    std::string url, target;
    TTargetRules rules;
    std::vector<std::string> expected;
  };
  // The two rules are flags that override the target: the first sends the page to molvo, the
  // second to the unnamed weno. Without them the target's name decides, whatever its case. A link
  // with both a page and a command gives two entries, the page first, so that it is opened before
  // the command runs. A refused link gives an empty list, not a shortened command.
  const std::vector<TCaseType> cases = {
      {"page.htm", "Lab", {}, {"weno(Lab).Open(page.htm)"}},
      {"page.htm", "ie", {}, {"navig.Open(page.htm)"}},
      {"page.htm", "Internet Explorer", {}, {"navig.Open(page.htm)"}},
      {"page.htm", "MOLVO", {}, {"molvo.Open(page.htm)"}},
      {"page.htm", "Assistant", {}, {"weno.Open(page.htm)"}},
      {"page.htm", "", {}, {"weno.Open(page.htm)"}},
      {"page.htm", "Lab", {true, false}, {"molvo.Open(page.htm)"}},
      {"page.htm", "Lab", {false, true}, {"weno.Open(page.htm)"}},
      {"p.htm#molvokey.htm#zelk(Default).StartSim",
       "Lab",
       {},
       {"weno(Lab).Open(p.htm)", "p.htm#molvokey.htm#zelk(Default).StartSim"}},
      // Names and addresses that would inject another command are refused.
      {"page.htm", "Lab).Exit", {}, {}},
      {"page.htm", "Lab||zelk(Default).Exit", {}, {}},
      {"page.htm)||vorp(Default).Exit", "Lab", {}, {}},
      {"pa)ge.htm", "Molvo", {}, {}},
  };
  for (const TCaseType& c : cases) {
    EXPECT_EQ(TargetLinkCommands(c.url, c.target, c.rules), c.expected) << c.url << " -> " << c.target;
  }
  EXPECT_EQ(CommandLinkCommands("lesson/page2.htm#molvokey.htm#zelk(Default).StartSim", std::nullopt),
            (std::vector<std::string>{"molvo.Open(lesson/page2.htm)",
                                      "lesson/page2.htm#molvokey.htm#zelk(Default).StartSim"}));
  // Nothing but a folder stands before the marker, so there is no page to open and the command
  // comes alone, with its %20 decoded.
  EXPECT_EQ(CommandLinkCommands("x/molvokey.htm#vorp(Default).Open(my%20program.vx8)", std::nullopt),
            (std::vector<std::string>{"x/molvokey.htm#vorp(Default).Open(my program.vx8)"}));
  // The target moves just the page into weno(Lab); the command behind the marker is queued as it
  // stands.
  EXPECT_EQ(
      CommandLinkCommands("page2.htm#molvokey.htm#zelk(Default).Open(x.pbs)", std::string("Lab")),
      (std::vector<std::string>{"weno(Lab).Open(page2.htm)", "page2.htm#molvokey.htm#zelk(Default).Open(x.pbs)"}));
  // Without a marker there is no command, and the list stays empty.
  EXPECT_TRUE(CommandLinkCommands("page2.htm", std::nullopt).empty());
}

TEST(Links, AssistantTextsRoundTripAndRefuseWhatDoesNotFit) {
  // The builder and the parser must agree on this form, because the text passes between programs
  // as one string. The prefix AB tells a command link from HB, a target link.
  const std::string ab = BuildAssistantText(kAssistantLinkPrefix, "Lab", "page2.htm#molvokey.htm#stop");
  EXPECT_EQ(ab, "AB:= \"Lab\"; URL:= page2.htm#molvokey.htm#stop");
  TAssistantText parsed = ParseAssistantText(ab);
  EXPECT_EQ(parsed.kind, TAssistantText::Command);
  EXPECT_EQ(parsed.name, "Lab");
  EXPECT_EQ(parsed.url, "page2.htm#molvokey.htm#stop");
  parsed = ParseAssistantText("HB:= \"Lab2\"; URL:= topic2.htm");
  EXPECT_EQ(parsed.kind, TAssistantText::Target);
  EXPECT_EQ(parsed.name, "Lab2");
  // The quote around the name is not closed, so it cannot be told where the name ends. That is
  // reported through malformed instead of guessing a name.
  EXPECT_TRUE(ParseAssistantText("AB:= \"Lab URL:= x").malformed);
  EXPECT_EQ(ParseAssistantText("zelk(Default).StartSim").kind, TAssistantText::Other);
  // 260 characters are the longest text that fits; one more is refused rather than cut.
  EXPECT_TRUE(FitsChannelText(std::string(260, 'a')));
  EXPECT_FALSE(FitsChannelText(std::string(261, 'a')));
}

TEST(Links, ScriptLinesLowerOnlyTheirKeywords) {
  // The command runs from behind the marker to the next quote. Its tool name and member are
  // lowered, while the argument in parentheses keeps its case, since file names may differ by case
  // alone.
  EXPECT_EQ(ScriptLineCommand("<a href=\"molvokey.htm#ZELK(Default).OPEN(C:\\Lab\\X.pbs)\">"),
            "zelk(Default).open(C:\\Lab\\X.pbs)");
  EXPECT_EQ(ScriptLineCommand("x MolvoKey.htm#  Step(1000) \" y"), "step(1000)");
  EXPECT_EQ(ScriptLineCommand("molvokey.htm#zelk(Default).StartSim"), "");  // no closing quote
  EXPECT_EQ(ScriptLineCommand("no marker \""), "");
  // The sub-command after || is treated in the same way: Place is lowered, its argument list is
  // not.
  EXPECT_EQ(LowerKeywords("Zelk(Lab).Open(Ex1.PBS)||Place(Main,L0,T0)"), "zelk(Lab).open(Ex1.PBS)||place(Main,L0,T0)");
}

TEST(Links, DesktopOpensOnlyWebAddressesAndDocuments) {
  testing_support::TTempDir dir;
  const auto doc = dir.path() / "notes.txt";
  const auto program = dir.path() / "run.sh";
  const auto exeDoc = dir.path() / "trap.htm";
  for (const auto& p : {doc, program, exeDoc}) std::ofstream(p) << "x";
  // The name is that of a document, but the execute bit alone is enough to have it refused. run.sh
  // gets no such bit and is refused by its name.
  std::filesystem::permissions(exeDoc, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  EXPECT_TRUE(IsOpenableDocument("https://example.org/x"));
  EXPECT_TRUE(IsOpenableDocument(doc.string()));
  EXPECT_TRUE(IsOpenableDocument("file://" + doc.string()));
  EXPECT_FALSE(IsOpenableDocument(program.string()));
  EXPECT_FALSE(IsOpenableDocument(exeDoc.string()));
  EXPECT_FALSE(IsOpenableDocument("/usr/bin/xterm"));
  EXPECT_FALSE(IsOpenableDocument("ftp://example.org/x.txt"));
  EXPECT_FALSE(IsOpenableDocument((dir.path() / "missing.htm").string()));
}

TEST_F(QueueFixture, AddedCommandRunsOnTheNextTickAndWaitsForItsAnswer) {
  browser.tools["zelk."] = 7;
  EXPECT_EQ(queue.AddCommand(""), -1);
  // The result for a queued command is 1 here and -1 for an empty text, which is not queued.
  // Adding also starts the timer, so nobody else has to.
  EXPECT_EQ(queue.AddCommand("zelk(Default).StartSim"), 1);
  EXPECT_TRUE(browser.timerOn);
  queue.Tick();
  EXPECT_EQ(browser.sent, (std::vector<std::string>{"7 StartSim"}));
  EXPECT_EQ(queue.State(), TTimerState::Await);
  // The dispatch sets the countdown to the full 300 ticks; the time-out tests below count down
  // from here.
  EXPECT_EQ(queue.Countdown(), 300);
  queue.AddCommand("zelk(Default).StopSim");
  for (int i = 0; i < 10; ++i) queue.Tick();
  EXPECT_EQ(browser.sent.size(), 1u) << "the next command waits for the answer";
  // The answer ends the waiting but sends nothing itself: the next command leaves on the following
  // tick.
  Answer(7, suite::caAccepted);
  queue.Tick();
  EXPECT_EQ(browser.sent.back(), "7 StopSim");
  Answer(7, suite::caAccepted);
  // With the last answer in and the queue empty, one more tick is needed before the state goes to
  // Stopped and the timer is turned off.
  queue.Tick();
  EXPECT_EQ(queue.State(), TTimerState::Stopped);
  EXPECT_FALSE(browser.timerOn);
  // An accepted answer brings the tool to the front, once for each of the two commands.
  EXPECT_EQ(browser.activated, (std::vector<int32_t>{7, 7}));
}

TEST_F(QueueFixture, StepPacesAndWaitDelaysOnceInsideASequence) {
  browser.tools["zelk."] = 7;
  queue.SequenceState(TSequenceOp::Enter);
  // step(1000) outside a sequence changes nothing.
  {
    // Uses a queue of its own, because the fixture's queue has already entered a sequence.
    TFakeBrowser other;
    TCommandQueue outside(other);
    outside.AddCommand("step(1000)");
    outside.Tick();
    EXPECT_EQ(outside.Pace(), 1);
  }
  // The argument is in milliseconds and a tick stands for 50 of them: 1000 / 50 = 20. 10 would be
  // less than one tick and is raised to 1, the same pace that text which is no number gives.
  const std::vector<std::pair<std::string, int>> paces = {{"step(1000)", 20}, {"step(10)", 1}, {"step(abc)", 1}};
  for (const auto& [command, pace] : paces) {
    // Back to one tick, so that the pace read below comes from this command and not from the one
    // before.
    queue.SetPace(1);
    queue.AddCommand(command);
    while (queue.Queue().size()) queue.Tick();
    EXPECT_EQ(queue.Pace(), pace) << command;
  }
  queue.SetPace(20);
  queue.AddCommand("zelk(Default).A");
  queue.AddCommand("zelk(Default).B");
  while (browser.sent.empty()) queue.Tick();
  // The first command has to be answered before the count starts; while the queue awaits an answer
  // it would send nothing, and the 20 ticks would not measure the pace.
  Answer(7, suite::caAccepted);
  EXPECT_EQ(TicksToDispatch(), 20) << "commands of a sequence are 20 ticks apart after step(1000)";
  Answer(7, suite::caAccepted);
  queue.AddCommand("wait(2000)");
  queue.AddCommand("zelk(Default).C");
  EXPECT_EQ(TicksToDispatch(), 20);  // the wait itself
  // The delay takes the place of the pace for one command and is not added to it: 2000 / 50 = 40
  // ticks, not 60.
  EXPECT_EQ(TicksToDispatch(), 40) << "wait(2000) delays the next command by 40 ticks";
  EXPECT_EQ(browser.sent.back(), "7 C");
  EXPECT_EQ(queue.Pace(), 20) << "and keeps the pace";
}

TEST_F(QueueFixture, ScriptRunsBeforeQueuedCommandsUpToItsStopAndKeepsFileCase) {
  testing_support::TTempDir dir;
  const auto script = dir.path() / "Tour.txt";
  // Mixes what a script may hold: a line without a marker, which is skipped, both kinds of line
  // ends, text in front of the marker, and a command after the stop line, which must not be
  // queued.
  std::ofstream(script) << "title\r\n<a href=\"molvokey.htm#zelk(Default).Open(Lab/X.pbs)\">\r\n"
                        << "x molvokey.htm#MOLVO.Focus\" \n"
                        << "\"molvokey.htm#stop\"\n<a href=\"molvokey.htm#zelk(Default).C\">\n";
  queue.AddCommand("play(" + script.string() + ")");
  queue.AddCommand("zelk(Default).Later");
  // One tick reads the whole script and puts its commands in front of the one already queued.
  // Later therefore waits until the script's own stop has gone by.
  queue.Tick();
  EXPECT_TRUE(queue.SequenceRunning());
  EXPECT_TRUE(browser.sequenceWord);
  // The folder is kept with its trailing slash, so that a relative file name can simply be
  // appended.
  EXPECT_EQ(queue.ScriptFolder(), dir.path().string() + "/");
  EXPECT_EQ(std::vector<std::string>(queue.Queue().begin(), queue.Queue().end()),
            (std::vector<std::string>{"zelk(Default).open(Lab/X.pbs)", "molvo.focus", "stop", "zelk(Default).Later"}));
  // Not running: the Open starts the tool with the file's own case.
  queue.Tick();
  ASSERT_EQ(browser.started.size(), 1u);
  // The relative Lab/X.pbs is resolved from the script's folder, not from the user folder the
  // program is started in.
  EXPECT_EQ(browser.started[0],
            "/suite/zelk [::::Inst=zelk.] [" + dir.path().string() + "/Lab/X.pbs] in /home/student/");

  // A script without a stop line gets one.
  const auto second = dir.path() / "b.txt";
  std::ofstream(second) << "\"molvokey.htm#molvo.Focus\"\n";
  TFakeBrowser other;
  TCommandQueue q2(other);
  q2.AddCommand("play(" + second.string() + ")");
  q2.Tick();
  EXPECT_EQ(std::vector<std::string>(q2.Queue().begin(), q2.Queue().end()),
            (std::vector<std::string>{"molvo.focus", "stop"}));
}

TEST_F(QueueFixture, MissingScriptGivesOneClearErrorAndNoTimeOut) {
  queue.AddCommand("play(/no/such/tour.txt)");
  queue.Tick();
  ASSERT_EQ(browser.messages.size(), 1u);
  EXPECT_EQ(browser.messages[0], "1 1000 Molvo: the script file \"/no/such/tour.txt\" can not be opened!");
  EXPECT_EQ(queue.State(), TTimerState::Stopped);
  // 400 ticks go past the 300-tick limit, so a play command left waiting for an answer would have
  // brought up its time-out by now.
  for (int i = 0; i < 400; ++i) queue.Tick();
  EXPECT_EQ(browser.messages.size(), 1u) << "no second, misleading time-out";
}

TEST_F(QueueFixture, BusyToolIsRetriedAndWarnedOnceInsideASequenceAndKeepsItsTimeOut) {
  // The default instance is registered, so the command is sent at once and no launch comes
  // between.
  browser.tools["zelk."] = 7;
  queue.SequenceState(TSequenceOp::Enter);
  queue.AddCommand("zelk(Default).StartSim");
  queue.Tick();
  ASSERT_EQ(browser.sent.size(), 1u);
  // Each busy answer leads to a repeat 6 ticks later, so 200 rounds take 1200 ticks. That is far
  // beyond the 300-tick limit, and yet no time-out comes, because each repeat starts its countdown
  // anew.
  for (int busy = 1; busy <= 200; ++busy) {
    Answer(7, suite::caBusy);
    EXPECT_EQ(queue.State(), TTimerState::BusyWait);
    for (int t = 0; t < 6; ++t) queue.Tick();
    EXPECT_EQ(browser.sent.size(), static_cast<size_t>(busy + 1)) << "repeated after 6 ticks";
  }
  // 200 busy answers, one warning: the user is told once for the command and not on each repeat.
  ASSERT_EQ(browser.messages.size(), 1u);
  EXPECT_EQ(browser.messages[0],
            "0 7 Molvo: the tool \"Title of zelk.\" seems to be busy!\r\nIt could be waiting for input from the user: "
            "the current sequence of operations has been temporary suspended. Please, check the status of the tool "
            "before to continue.");
  EXPECT_EQ(browser.activated.front(), 7);
  // The repeated command still times out when the tool never answers.
  EXPECT_EQ(queue.State(), TTimerState::Await);
  // The last repeat went out on the final tick of the loop above. 299 silent ticks must pass
  // quietly and the 300th brings the time-out, which names the command as it was queued.
  for (int t = 0; t < 299; ++t) queue.Tick();
  EXPECT_EQ(browser.messages.size(), 1u);
  queue.Tick();
  ASSERT_EQ(browser.messages.size(), 2u);
  EXPECT_EQ(browser.messages[1],
            "1 0 Internal Error! This is a time-out message.\r\nThe requested tool has not answered, as expected, to "
            "the command:\r\n\"zelk(Default).StartSim\"!");
  EXPECT_EQ(queue.State(), TTimerState::Stopped);
}

TEST_F(QueueFixture, BusyOutsideASequenceCancelsTheCommand) {
  browser.tools["vorp."] = 9;
  queue.AddCommand("vorp(Default).Run");
  queue.AddCommand("vorp(Default).Next");
  queue.Tick();
  Answer(9, suite::caBusy);
  // No tick lies between the answer and this check: the cancellation takes effect at once,
  // although a second command had been queued behind the first.
  EXPECT_EQ(queue.State(), TTimerState::Stopped);
  EXPECT_EQ(queue.CurrentCommand(), "");
  ASSERT_EQ(browser.messages.size(), 1u);
  EXPECT_EQ(browser.messages[0],
            "0 9 Molvo: the tool \"Title of vorp.\" seems to be busy!\r\nIt could be waiting for input from the user: "
            "the requested operation has been cancelled. \r\nPlease, check the status of the tool!");
}

// Thirty failing links in a burst are thirty errors: a failed command drops
// only what its own link queued after it, and the other links still run
// (and fail visibly), also after a time-out, never on a later click.
TEST_F(QueueFixture, AFailedCommandDropsTheRestOfItsLinkAndOtherLinksStillRun) {
  // Commands that carry the same link number share their fate. A command added without a number,
  // as further down, stands for a link of its own.
  const uint64_t link = queue.NewLink();
  queue.AddCommand("nosuch1", link);
  queue.AddCommand("molvo.Open(/lesson/after.htm)", link);
  queue.AddCommand("nosuch2");
  queue.AddCommand("molvo.Open(/lesson/other.htm)");
  // 20 ticks are plenty, since unknown names fail on dispatch and no answer is awaited. nosuch1
  // takes after.htm with it, while nosuch2 leaves other.htm alone.
  for (int i = 0; i < 20; ++i) queue.Tick();
  EXPECT_EQ(browser.messages, (std::vector<std::string>{"1 1000 Molvo: unknown tool name in command \"nosuch1\"",
                                                        "1 1000 Molvo: unknown tool name in command \"nosuch2\""}));
  EXPECT_EQ(browser.navigated, std::vector<std::string>{"/lesson/other.htm"});
  EXPECT_TRUE(queue.Queue().empty());
  EXPECT_EQ(queue.State(), TTimerState::Stopped);

  browser.messages.clear();
  browser.navigated.clear();
  browser.tools["zelk."] = 7;
  const uint64_t silent = queue.NewLink();
  queue.AddCommand("zelk(Default).StartSim", silent);
  queue.AddCommand("zelk(Default).StopSim", silent);
  queue.AddCommand("molvo.Open(/lesson/third.htm)");
  // Nobody answers StartSim, so the wait must run out first; the 20 extra ticks let the following
  // link run. StopSim belongs to the silent link and must not show up among the texts sent.
  for (int i = 0; i < kAnswerTicks + 20; ++i) queue.Tick();
  ASSERT_EQ(browser.messages.size(), 1u);
  EXPECT_NE(browser.messages[0].find("\"zelk(Default).StartSim\"!"), std::string::npos) << browser.messages[0];
  EXPECT_EQ(browser.sent, std::vector<std::string>{"7 StartSim"});
  EXPECT_EQ(browser.navigated, std::vector<std::string>{"/lesson/third.htm"});
  EXPECT_TRUE(queue.Queue().empty());
}

TEST_F(QueueFixture, DispatcherMessagesAbortASequence) {
  struct TCaseType {
    std::string command, message;
  };
  const std::vector<TCaseType> cases = {
      {"vorp(Default).Save",
       "0 1000 Molvo: the Micro Computer Emulator has to be already running to execute this (Save) operation!"},
      {"", "1 1000 Molvo: unknown tool name in command \"\""},
      {"blah", "1 1000 Molvo: unknown tool name in command \"blah\""},
      {"zelk(Default", "1 1000 Molvo: sintax error in command \"zelk(Default\""},
      {"molvo.Jump", "1 1000 Molvo: sintax error in command \"Jump\""},
      {"play()", "1 1000 Molvo: sintax error in command \"play()\""},
      // An instance name that would reach a tool's command line as a second option.
      {"zelk(x::::SubCom=Exit).Open", "1 1000 Molvo: sintax error in command \"zelk(x::::SubCom=Exit).Open\""},
      {"plut(Default).Open", "1 1000 Molvo: the Student Report Builder could not be started (\"/suite/plut\")!"},
      {"rivo(Default).Open", "1 1000 Molvo: the Molvo Browser Helper Object is not a program that can be started!"},
  };
  for (const TCaseType& c : cases) {
    TFakeBrowser b;
    // Needed for the plut case, whose program must fail to start. The fake has no tools registered
    // either, so each tool named here counts as not running.
    b.startWorks = false;
    TCommandQueue q(b);
    q.SequenceState(TSequenceOp::Enter);
    // Serves as the rest of the sequence: it is in the queue when the bad command comes and has to
    // be gone after the abort.
    q.AddCommand("molvo.Focus");
    // Dispatches directly, without the queue and its ticks, so the message can come from nothing
    // but this command.
    q.DispatchMolvoCommand(c.command);
    ASSERT_EQ(b.messages.size(), 1u) << c.command;
    EXPECT_EQ(b.messages[0], c.message + "\r\nMolvo: The automated command sequence has been aborted!") << c.command;
    EXPECT_FALSE(q.SequenceRunning());
    EXPECT_TRUE(q.Queue().empty());
    EXPECT_EQ(q.State(), TTimerState::Stopped);
    // A launch that failed must not leave its instance name behind, or the queue would go on
    // waiting for that tool to register.
    EXPECT_EQ(b.launch, "");
  }
}

TEST_F(QueueFixture, LaunchStartsWithAnArgumentListAndEndsWhenTheToolRegisters) {
  // The file is relative to the page the link came from, so ex1.pbs becomes /lesson/ex1.pbs. The
  // Place part travels inside the instance argument and the file as an argument of its own.
  queue.AddCommand("/lesson/page1.htm#molvokey.htm#zelk(Default).Open(ex1.pbs)||Place(Main,L0,T0)");
  queue.Tick();
  ASSERT_EQ(browser.started.size(), 1u);
  EXPECT_EQ(browser.started[0],
            "/suite/zelk [::::Inst=zelk.::::SubCom=Place(Main,L0,T0)] [/lesson/ex1.pbs] in /home/student/");
  EXPECT_EQ(browser.launch, "zelk.");
  queue.AddCommand("weno(Lab).Open(page.htm)");
  // Can be called at any time: as long as the launched instance is not among the tools, neither
  // the state nor the launch name changes.
  queue.CheckLaunchCompleted();
  EXPECT_EQ(queue.State(), TTimerState::Await) << "not registered yet";
  browser.tools["zelk."] = 7;
  queue.CheckLaunchCompleted();
  EXPECT_EQ(browser.launch, "");
  queue.Tick();
  // This command came without a page, so its file is looked for in the user folder. The instance
  // keeps the case it was written in.
  EXPECT_EQ(browser.started.back(), "/suite/weno [::::Inst=weno.Lab] [/home/student/page.htm] in /home/student/");
  // With the tool running the same command sends the resolved file.
  browser.launch.clear();
  // The start of weno.Lab is still pending, so its name is cleared before the next direct
  // dispatch.
  queue.DispatchMolvoCommand("/lesson/page1.htm#molvokey.htm#zelk(Default).Open(ex1.pbs)||Place(Main,L0,T0)");
  EXPECT_EQ(browser.sent.back(), "7 Open(/lesson/ex1.pbs)||Place(Main,L0,T0)");
  queue.DispatchMolvoCommand("zelk(Default).StartSim||Place(Main,L0,T0)");
  // Place goes along with Open, as above, but is left out when the member is StartSim.
  EXPECT_EQ(browser.sent.back(), "7 StartSim");
}

TEST_F(QueueFixture, FailedStartIsReportedAtOnceAndALaunchTimesOutWithItsInstance) {
  browser.startWorks = false;
  queue.AddCommand("gant(Default).Open(toggle.fsm)");
  queue.Tick();
  ASSERT_EQ(browser.messages.size(), 1u);
  EXPECT_EQ(browser.messages[0],
            "1 1000 Molvo: the Finite State Machine Simulator could not be started (\"/suite/gant\")!");
  EXPECT_EQ(browser.launch, "");
  EXPECT_EQ(queue.State(), TTimerState::Stopped);

  browser.startWorks = true;
  queue.AddCommand("gant(Default).Open(toggle.fsm)");
  queue.Tick();
  // The tick before was the dispatch. The progress display stays away for the first 40 ticks of
  // waiting and appears on the 41st, with the limit and the ticks already gone in its text.
  for (int t = 0; t < 40; ++t) queue.Tick();
  EXPECT_EQ(browser.progress, "");
  queue.Tick();
  EXPECT_EQ(browser.progress, "300 41 Waiting for command execution...");
  // 41 ticks have been counted so far and 258 more make 299, the last one without a time-out. The
  // tick after them is the 300th.
  for (int t = 0; t < 258; ++t) queue.Tick();
  EXPECT_EQ(browser.messages.size(), 1u) << "300 ticks after the dispatch, not before";
  queue.Tick();
  ASSERT_EQ(browser.messages.size(), 2u);
  EXPECT_EQ(browser.messages[1],
            "1 0 Internal Error! This is a time-out message.\r\nThe requested tool (\"gant.\") has not be launched as "
            "expected, \r\nor it has not sent an answer to the Molvo!");
  // The time-out also gives up the launch, so a tool that registers later is no longer taken for
  // the awaited one.
  EXPECT_EQ(browser.launch, "");
}

TEST_F(QueueFixture, BrowserCommandsNavigatePlaceAndOpenOnlyDocuments) {
  testing_support::TTempDir dir;
  std::ofstream(dir.path() / "notes.txt") << "x";
  const std::string base = dir.path().string() + "/";
  // The page in front of the marker gives the folder for page2.htm. The next command has no page
  // and falls back to the user folder.
  queue.DispatchMolvoCommand(base + "page1.htm#molvokey.htm#molvo(x).Open(page2.htm)||Place(Main,L0,T0,W50,H50)");
  EXPECT_EQ(browser.navigated.back(), base + "page2.htm");
  EXPECT_EQ(browser.activated.back(), 1000);
  queue.DispatchMolvoCommand("molvo.Open(page2.htm)");
  EXPECT_EQ(browser.navigated.back(), "/home/student/page2.htm");
  queue.DispatchMolvoCommand(base + "p.htm#molvokey.htm#navig.Open(notes.txt)");
  EXPECT_EQ(browser.desktop, (std::vector<std::string>{base + "notes.txt"}));
  queue.DispatchMolvoCommand("navig.Open(/usr/bin/xterm)");
  // The count stays at the one document handed out before; the refusal shows up as a message
  // instead.
  EXPECT_EQ(browser.desktop.size(), 1u) << "programs are never handed to the desktop";
  EXPECT_EQ(browser.messages.back(),
            "1 1000 Molvo: \"/usr/bin/xterm\" is neither a web address nor a document: it is not opened!");
}

// A lesson's pages and active content are shown by Molvo, never handed to
// the desktop, which gets only web addresses and documents that are what
// their names say (it picks a program by content as well).
TEST_F(QueueFixture, NavigOpenShowsLessonPagesItselfAndHandsOutOnlyTrueDocuments) {
  testing_support::TTempDir dir;
  const std::string base = dir.path().string() + "/";
  const std::string html = "<html><body><script>alert(1)</script></body></html>";
  // The last four files carry markup under the name of a picture, a PDF or a text. notes.txt is
  // their counterpart: it contains < and > but no tag and must still count as plain text.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"page.htm", html},
      {"page.html", html},
      {"doc.xhtml", html},
      {"lesson.mhp", html},
      {"data.xml", "<?xml version='1.0'?><x/>"},
      {"pic.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
      {"notes.txt", "a < b and c > d\n"},
      {"photo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest"},
      {"photo.jpg", "\xff\xd8\xff\xe0rest"},
      {"anim.gif", "GIF89a..."},
      {"paper.pdf", "%PDF-1.4\n"},
      {"letter.rtf", "{\\rtf1 x}"},
      {"fake.png", html},
      {"fake.pdf", html},
      {"page.txt", html},
      {"drawing.txt", "<svg onload='x'/>"},
  };
  for (const auto& [name, content] : files) std::ofstream(dir.path() / name, std::ios::binary) << content;
  struct TCaseType {
    std::string name;
    enum { Shown, Desktop, Refused } way;
  };
  // Shown is decided by the name, since those types hold pages or active content. For the others
  // name and content have to agree, and a file that fails this goes neither to the browser nor to
  // the desktop.
  const std::vector<TCaseType> cases = {
      {"page.htm", TCaseType::Shown},      {"page.html", TCaseType::Shown},   {"doc.xhtml", TCaseType::Shown},
      {"lesson.mhp", TCaseType::Shown},    {"data.xml", TCaseType::Shown},    {"pic.svg", TCaseType::Shown},
      {"notes.txt", TCaseType::Desktop},   {"photo.png", TCaseType::Desktop}, {"photo.jpg", TCaseType::Desktop},
      {"anim.gif", TCaseType::Desktop},    {"paper.pdf", TCaseType::Desktop}, {"letter.rtf", TCaseType::Desktop},
      {"fake.png", TCaseType::Refused},    {"fake.pdf", TCaseType::Refused},  {"page.txt", TCaseType::Refused},
      {"drawing.txt", TCaseType::Refused},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each file, so the three checks below prove that exactly one way was taken.
    browser.navigated.clear();
    browser.desktop.clear();
    browser.messages.clear();
    queue.DispatchMolvoCommand(base + "p.htm#molvokey.htm#navig.Open(" + c.name + ")");
    EXPECT_EQ(browser.navigated,
              c.way == TCaseType::Shown ? std::vector<std::string>{base + c.name} : std::vector<std::string>{});
    EXPECT_EQ(browser.desktop,
              c.way == TCaseType::Desktop ? std::vector<std::string>{base + c.name} : std::vector<std::string>{});
    EXPECT_EQ(browser.messages.size(), c.way == TCaseType::Refused ? 1u : 0u);
  }
  browser.desktop.clear();
  // A web address goes to the desktop although it ends in .htm; the rule that pages are shown here
  // applies to files.
  queue.DispatchMolvoCommand("navig.Open(https://example.org/page.htm)");
  EXPECT_EQ(browser.desktop, std::vector<std::string>{"https://example.org/page.htm"});
}

TEST_F(QueueFixture, ExitAnswerDoesNotRaiseTheToolAndClosingRefusalCancels) {
  browser.tools["zelk."] = 7;
  queue.AddCommand("zelk(Default).Exit");
  queue.Tick();
  // Sending Exit notes the tool's id. The accepted answer then finds it, leaves the tool where it
  // is instead of raising a window about to close, and resets the id to 0.
  EXPECT_EQ(browser.exiting, 7);
  Answer(7, suite::caAccepted);
  EXPECT_TRUE(browser.activated.empty());
  EXPECT_EQ(browser.exiting, 0);
  // The browser's closing dialog is open while a tool refuses to close: the dialog is cancelled,
  // and the refusal alone does not raise the tool.
  browser.closing = true;
  Answer(7, suite::caCloseRefused);
  EXPECT_EQ(browser.closingCancelled, 1);
  EXPECT_TRUE(browser.activated.empty());
  // Here the tool waits for the user at a prompt, so it is brought to the front.
  Answer(7, suite::caPromptShown);
  EXPECT_EQ(browser.activated, (std::vector<int32_t>{7}));
}

// play(...) reads plain lesson scripts only: a device, a FIFO nobody writes
// to, a folder or a huge file are refused at once with a clear message.
TEST_F(QueueFixture, PlayRefusesWhatIsNoSmallPlainFileWithoutWaiting) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const auto dir = std::filesystem::temp_directory_path() / ("molvo-play-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto huge = dir / "huge.txt";
  {
    std::ofstream out(huge, std::ios::binary);
    const std::string line(1023, 'x');
    // Each line is 1023 characters and a newline, 1024 bytes. The loop runs once more than the
    // limit holds lines: 1025 x 1024 = 1049600 bytes, just above 1048576. The block around it
    // closes the stream, so the full size is on disk before the file is played.
    for (uint64_t i = 0; i <= kMaxScriptBytes / 1024; ++i) out << line << '\n';
  }
  struct TCaseType {
    std::string file, message;
  };
  const std::vector<TCaseType> cases = {
      {"/dev/zero", "1 1000 Molvo: \"/dev/zero\" is not a script file (only plain files are played)!"},
      {fifo.string(), "1 1000 Molvo: \"" + fifo.string() + "\" is not a script file (only plain files are played)!"},
      {dir.string(), "1 1000 Molvo: \"" + dir.string() + "\" is not a script file (only plain files are played)!"},
      {huge.string(), "1 1000 Molvo: the script file \"" + huge.string() +
                          "\" is larger than 1048576 bytes: it is "
                          "not played!"},
  };
  for (const TCaseType& c : cases) {
    TFakeBrowser b;
    TCommandQueue q(b);
    const auto start = std::chrono::steady_clock::now();
    q.DispatchMolvoCommand("play(" + c.file + ")");
    // /dev/zero has no end and the FIFO has no writer, so code that opened and read them like
    // plain files would not come back.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.file;
    ASSERT_EQ(b.messages.size(), 1u) << c.file;
    EXPECT_EQ(b.messages[0], c.message);
    EXPECT_FALSE(q.SequenceRunning());
    EXPECT_TRUE(q.Queue().empty());
  }
  std::filesystem::remove_all(dir);
}

// Without a window manager a started tool is never activated: its
// registration alone ends the launch, well before the time-out.
TEST_F(QueueFixture, ALaunchEndsWhenTheToolRegistersEvenIfItIsNeverActivated) {
  queue.AddCommand("gant(Default).Open(toggle.fsm)");
  queue.AddCommand("gant(Default).Run");
  queue.Tick();
  ASSERT_EQ(browser.launch, "gant.");
  for (int i = 0; i < 10; ++i) queue.Tick();
  EXPECT_EQ(queue.State(), TTimerState::Await);
  // From here on the map is the only sign of life: the test neither calls CheckLaunchCompleted nor
  // sends an answer, and the tick has to notice the new entry itself.
  browser.tools["gant."] = 12;  // registered, no activation event
  queue.Tick();
  EXPECT_EQ(browser.launch, "");
  // Leaves the exact tick open within a limit of three, and stops as soon as Run has been sent so
  // that no further tick changes the state.
  for (int i = 0; i < 3 && browser.sent.empty(); ++i) queue.Tick();
  EXPECT_EQ(browser.sent, (std::vector<std::string>{"12 Run"}));
  EXPECT_TRUE(browser.messages.empty());
}

// A lesson command is read once into its target, name, member and
// sub-command; the target words and the tools' keys need no end.
TEST(QueuedCommand, IsReadOnceIntoTargetNameMemberAndSubCommand) {
  struct TCaseType {
    std::string text;
    TLessonVerb verb;
    const char* tool;  // key of a Tool's row
    const char* name;
    // Empty when nothing follows the name, which is not the same as a member the reader does not
    // know: SaveAs is kept as text while its verb stays empty.
    std::optional<std::string> member;
    const char* memberVerb;
    const char* memberArgument;
    const char* sub;
  };
  using enum TLessonVerb;
  const std::string longName(400, 'n');
  // Words are recognised by their beginning, so STOPPED reads as stop, and blanks around the parts
  // are dropped. In the last entry the cut comes 260 characters after zelk: "(x)." takes 4 and
  // "Open(" 5, which leaves 251 of the 400 letters. With the closing parenthesis gone, the
  // argument stays empty.
  const TCaseType cases[] = {
      {"stop", Stop, "", "", std::nullopt, "", "", ""},
      {"STOPPED", Stop, "", "", std::nullopt, "", "", ""},
      {" step ( 200 ) ", Step, "", "200", std::nullopt, "", "", ""},
      {"play(s.txt)", Play, "", "s.txt", std::nullopt, "", "", ""},
      {"navig(x).Open(doc.pdf)", Navig, "", "x", "Open(doc.pdf)", "Open", "doc.pdf", ""},
      {"molvo.Place(Main, C50, C50)", Molvo, "", "", "Place(Main, C50, C50)", "Place", "Main, C50, C50", ""},
      {"zelk(Lab).Open(a.pbs)||Place(Main,L0,T0)", Tool, "zelk", "Lab", "Open(a.pbs)", "Open", "a.pbs",
       "Place(Main,L0,T0)"},
      {"vorp(x) . SaveAs", Tool, "vorp", "x", "SaveAs", "", "", ""},
      {"weno(Assistant).Exit", Tool, "weno", "Assistant", "Exit", "Exit", "", ""},
      {"gant(x).", Tool, "gant", "x", std::nullopt, "", "", ""},
      {"gant(x", Tool, "gant", "", std::nullopt, "", "", ""},
      {"frob(x).Open(y)", Unknown, "", "", std::nullopt, "", "", ""},
      {"", Unknown, "", "", std::nullopt, "", "", ""},
      {"||zelk(x).Open", Unknown, "", "", std::nullopt, "", "", "zelk(x).Open"},
      // Hostile lengths: 260 characters after a word, the rest cut off.
      {"zelk(" + longName + ").Open", Tool, "zelk", "", std::nullopt, "", "", ""},
      {"zelk(x).Open(" + longName + ")", Tool, "zelk", "x", "Open(" + std::string(251, 'n'), "Open", "", ""},
  };
  for (const TCaseType& c : cases) {
    const TQueuedCommand read = ReadQueuedCommand(c.text);
    // The text is kept uncut even where the parts were cut, so messages can quote the command as
    // it was given.
    EXPECT_EQ(read.Text, c.text);
    EXPECT_EQ(read.Verb, c.verb) << c.text;
    // Commands such as stop or navig have no tool row; their null pointer is compared as an empty
    // key.
    EXPECT_EQ(read.Tool ? read.Tool->Key : "", std::string(c.tool)) << c.text;
    EXPECT_EQ(read.Head.Argument, c.name) << c.text;
    EXPECT_EQ(read.MemberText, c.member) << c.text;
    EXPECT_EQ(read.Member.Verb, c.memberVerb) << c.text;
    EXPECT_EQ(read.Member.Argument, c.memberArgument) << c.text;
    EXPECT_EQ(read.Head.SubCommand, c.sub) << c.text;
  }
}

// What the queue makes of malformed and overlong commands: a syntax error
// naming the part at fault, nothing sent, nothing started.
TEST_F(QueueFixture, MalformedAndOverlongCommandsAreSyntaxErrors) {
  // The tool is registered under the very name the commands use, so a command that got through
  // would show up in sent instead of starting a program.
  browser.tools["zelk.lab"] = 7;
  const std::string longFile(1000, 'f');
  struct TCaseType {
    std::string text;
    std::string message;
  };
  // In the long case "(Lab)." takes 6 and "Open(" 5 of the 260 characters, which leaves 249
  // letters in the message. "stepp(1" begins like step and is accepted in silence, which the empty
  // message stands for; outside a sequence it changes nothing.
  const TCaseType cases[] = {
      {"zelk(Lab", "Molvo: sintax error in command \"zelk(Lab\""},
      {"zelk(Lab)Open(a)", "Molvo: sintax error in command \"zelk(Lab)Open(a)\""},
      {"zelk(Lab).Open(" + longFile + ")", "Molvo: sintax error in command \"Open(" + std::string(249, 'f') + "\""},
      {"zelk(a/b).Open(x)", "Molvo: sintax error in command \"zelk(a/b).Open(x)\""},
      {"navig.Open()", "Molvo: sintax error in command \"Open()\""},
      {"molvo(x).Jump", "Molvo: sintax error in command \"Jump\""},
      {"play", "Molvo: sintax error in command \"play\""},
      {"stepp(1", ""},
      {"rocket(1).Open(x)", "Molvo: unknown tool name in command \"rocket(1).Open(x)\""},
  };
  for (const TCaseType& c : cases) {
    browser.messages.clear();
    queue.DispatchMolvoCommand(c.text);
    if (c.message.empty()) {
      EXPECT_TRUE(browser.messages.empty()) << c.text;
    } else {
      EXPECT_EQ(browser.messages, std::vector<std::string>{"1 1000 " + c.message}) << c.text;
    }
  }
  // Checked once after the loop: neither list is cleared between the cases, so a single command
  // that slipped through would still be found here.
  EXPECT_TRUE(browser.sent.empty());
  EXPECT_TRUE(browser.started.empty());
}
