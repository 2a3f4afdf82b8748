/*
 * Exercises a tool's side of the message channels, with the test playing the browser, and also the
 * text format of remote message boxes. Where the order of events matters, tools run in forked
 * processes that append to one log file; the test posts to the tools channel, reads the browser
 * channel, waits for log lines and finally compares the log with an expected sequence. The other
 * endpoint tests build the tool inside the test process on a fake host. Every endpoint test
 * creates its private runtime folder first, before any channel, directory or tool exists.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/suite/FakeHostTestKit.h"
#include "suite/Channel.h"
#include "tests/platform/ProcessTestKit.h"

using namespace suite;
using testing_support::ElapsedMs;
using testing_support::ForkChild;
using testing_support::TFakeForm;
using testing_support::TFakeHost;
using testing_support::TPrivateRuntimeFolder;
using testing_support::TSleepers;
using testing_support::WaitChild;
using Clock = std::chrono::steady_clock;

namespace {

// One line per write, so that the lines of several processes interleave
// whole and in the order they happened.
void AppendLine(const std::string& path, const std::string& line) {
  // O_APPEND puts each write at the current end of the file, so the tools and the test can hold
  // separate descriptors without overwriting each other. Whichever process writes first creates
  // the file.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) < 0) {
  }
  close(fd);
}

std::vector<std::string> ReadLines(const std::string& path) {
  // A log that does not exist yet gives an empty list, so waiting may begin before the first line
  // is written.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Polls by reading the whole log again every 10 ms and comparing complete lines. Lines are never
// removed, so waiting for a repeated event needs `times` set to the total expected so far, not 1.
bool WaitForLine(const std::string& path, const std::string& line, int timeoutMs = 10000, long times = 1) {
  const auto start = Clock::now();
  while (ElapsedMs(start) < timeoutMs) {
    const auto lines = ReadLines(path);
    if (std::count(lines.begin(), lines.end(), line) >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A tool of the suite in a process of its own: logs what its main thread
// does, "Modal" keeps it busy for a while, "Unknown" fails, "Exit" ends it.
int RunTool(const std::string& name, const std::vector<std::string>& args, const std::string& log, int32_t answer) {
  TFakeHost host;
  host.answer = answer;
  host.onLog = [&](const std::string& line) { AppendLine(log, name + " " + line); };
  TFakeForm form;
  bool exit = false;
  // Declared after the host, form and flag that its callbacks use by reference, so it is destroyed
  // before them.
  TIPCTool tool("zelk.", host, args);
  tool.OnExecCommand = [&](TIPCTool& sender, const std::string& text, TCommandResult& result) {
    // The handler is called a second time for a command that failed, now with the failed result.
    // Returning here keeps that report from being run as a command again: Unknown(x) logs one
    // "exec" line, then one "report -2" line.
    if (Failed(result)) {
      host.Log("report " + std::to_string(static_cast<int32_t>(result)) + " " + text + (sender.Busy() ? " busy" : ""));
      return;
    }
    host.Log("exec " + text);
    TLessonCommandParser parser(text);
    if (parser.CheckCommand("Exit")) {
      exit = true;
    } else if (parser.CheckCommand("Modal")) {
      // Busy is set before "modal" is logged, because the test sends its next command as soon as
      // it sees that line and expects caBusy.
      sender.BeginBusy();
      host.Log("modal");
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      // Busy ends before "modal end" is logged, for the same reason: the test then expects
      // commands to be accepted again.
      sender.EndBusy();
      host.Log("modal end");
    } else if (parser.CheckCommand("Unknown")) {
      result = TCommandResult::UnknownCommand;
    }
  };
  tool.OnGetPlaceForm = [&](TIPCTool&, const std::string& window, TFormRef*& found, TWindowPlace& place) {
    host.Log("placeform " + window + " " + std::to_string(place.Left) + " " + std::to_string(place.Top) + " " +
             std::to_string(place.Width) + " " + std::to_string(place.Height) + " " + std::to_string(place.Maximized));
    // Only "Main" yields a form; for another name `found` stays as the caller passed it.
    if (window == "Main") found = &form;
  };
  tool.Activate("Tool " + name);
  host.ProcessUntil([&] { return exit; }, 60000);
  // The form's calls are written out after the loop has ended, so they stand last in the log
  // whenever they were made.
  for (const std::string& call : form.calls) host.Log("form " + call);
  return 0;
}

struct TMessage {
  int32_t code, tool, param;
  std::string text;
};

// Takes one message out of the slot. The fields are copied before ResetEvent, which frees the slot
// for the next sender and its contents. Nothing arriving in time gives nullopt.
std::optional<TMessage> Read(TChannel& channel, int timeoutMs = 10000) {
  if (!channel.WaitFor(timeoutMs)) return std::nullopt;
  TMessage message{channel.GetCode(), channel.GetToolID(), channel.GetParam(), channel.GetText()};
  channel.ResetEvent();
  return message;
}

// The main browser's side, played by the test.
struct TBrowser {
  // Enters the test process as the browser in the directory and names it as the reader of the
  // browser channel, so tools find someone to answer.
  TBrowser() {
    directory.SetMolvoID(platform::CurrentProcessId());
    browser.SetReaderLookup([] { return platform::CurrentProcessId(); });
  }
  bool WaitRegistered(int32_t id) {
    const auto start = Clock::now();
    // Tools have indexes from 1 up; an unknown id gives -1, so anything below 1 means not
    // registered yet.
    while (directory.IndexOfTool(id) < 1) {
      if (ElapsedMs(start) > 10000) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  TToolDirectory directory;
  // The test writes to `tools` and reads from `browser`; the tool processes do the reverse.
  TChannel tools{nullptr, kToolsChannelMutex, kToolsChannelEvent, true};
  TChannel browser{nullptr, kBrowserChannelMutex, kBrowserChannelEvent, true};
};

}  // namespace

TEST(ToolEndpoint, CommandsAreAnsweredAtOnceAndRunOnTheMainThreadSubCommandFirst) {
  TPrivateRuntimeFolder folder;
  const std::string log = (folder.path() / "log.txt").string();
  TBrowser molvo;
  // The child's process id is also its tool id in the directory and on the channels.
  const pid_t tool = ForkChild([&] { return RunTool("T", {"::::Inst=zelk.Lesson1"}, log, mrOk); });
  ASSERT_TRUE(molvo.WaitRegistered(tool));
  TToolRecord record{};
  molvo.directory.GetToolRecord(1, record);
  EXPECT_EQ(record.InstanceName(), "zelk.Lesson1");
  EXPECT_EQ(record.TitleText(), "Tool T");

  auto command = [&](const std::string& text) -> int32_t {
    const auto start = Clock::now();
    EXPECT_TRUE(molvo.tools.PostText(ccCommand, tool, text));
    const auto answer = Read(molvo.browser);
    EXPECT_LT(ElapsedMs(start), 1000) << "answered at once: " << text;
    // -100 stands for no answer at all, so the caller's comparison fails instead of reading an
    // empty optional.
    if (!answer) return -100;
    EXPECT_EQ(answer->code, ccAnswer);
    EXPECT_EQ(answer->tool, tool);
    return answer->param;
  };

  // The part after || runs first, so Select(3) is logged before Open(a.pbs). Waiting for the Open
  // line therefore covers both.
  EXPECT_EQ(command("Open(a.pbs) || Select(3)"), caAccepted);
  ASSERT_TRUE(WaitForLine(log, "T exec Open(a.pbs)"));
  // Spaces around the parts and the lower-case "place" are accepted. C50 means half the screen,
  // centred: on 1920x1080 that is 960x540 at (1920-960)/2 = 480 and (1080-540)/2 = 270.
  EXPECT_EQ(command("  Open(b.pbs)||place( Main , C50 , C50 )  "), caAccepted);
  ASSERT_TRUE(WaitForLine(log, "T exec Open(b.pbs)"));

  EXPECT_EQ(command("Modal"), caAccepted);
  ASSERT_TRUE(WaitForLine(log, "T modal"));
  EXPECT_EQ(command("Open(dropped.pbs)"), caBusy) << "a busy tool answers 1 and drops the command";
  ASSERT_TRUE(WaitForLine(log, "T modal end"));

  // CheckBusy and Focus are accepted but never reach OnExecCommand, so they leave no "exec" line
  // in the log.
  EXPECT_EQ(command("CheckBusy"), caAccepted);
  EXPECT_EQ(command("Focus"), caAccepted);
  EXPECT_EQ(command("Unknown(x)"), caAccepted);
  ASSERT_TRUE(WaitForLine(log, "T report -2 Unknown(x) busy"));
  EXPECT_EQ(command("Exit"), caAccepted);

  // Ending: the listener stops on its own message and tells the browser.
  const auto ended = Read(molvo.browser);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->code, ccToolEnded);
  EXPECT_EQ(ended->tool, tool);
  EXPECT_EQ(WaitChild(tool), 0);
  EXPECT_EQ(molvo.directory.IndexOfTool(tool), -1);

  // The exact list also proves what did not happen: dropped.pbs is absent, and the place
  // sub-command shows up as "placeform" ahead of its Open.
  const std::vector<std::string> expected = {
      "T exec Select(3)",   "T exec Open(a.pbs)", "T placeform Main 480 270 960 540 0",
      "T exec Open(b.pbs)", "T exec Modal",       "T modal",
      "T modal end",        "T exec Unknown(x)",  "T report -2 Unknown(x) busy",
      "T exec Exit",        "T form normal",      "T form bounds 480 270 960 540",
  };
  EXPECT_EQ(ReadLines(log), expected);
}

TEST(ToolEndpoint, ARemoteMessageBoxHidesTheOtherProgramsMeanwhile) {
  TPrivateRuntimeFolder folder;
  const std::string log = (folder.path() / "log.txt").string();
  TBrowser molvo;
  std::vector<pid_t> tools;
  // Each tool is registered before the next one starts, which fixes the directory order A, B, C
  // that the hide and show lines depend on.
  for (const char* name : {"A", "B", "C"}) {
    tools.push_back(ForkChild([&, name] {
      return RunTool(name, {std::string("::::Inst=zelk.") + name}, log, std::string(name) == "C" ? mrNo : mrOk);
    }));
    ASSERT_TRUE(molvo.WaitRegistered(tools.back()));
  }
  std::atomic<bool> stop{false};
  std::thread reader;
  // Stops and joins the reader even when an ASSERT leaves the test early; destroying a thread that
  // is still joinable would terminate the program. It is declared after the thread so that it is
  // destroyed first.
  struct TJoin {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~TJoin() {
      stop = true;
      if (thread.joinable()) thread.join();
    }
  } join{stop, reader};
  // Started only after the three forks, so no child is forked while this thread runs. The 50 ms
  // wait lets it notice `stop` soon.
  reader = std::thread([&] {
    while (!stop) {
      // Logged before the slot is freed, so the line comes before whatever
      // the sender does next.
      if (!molvo.browser.WaitFor(50)) continue;
      const int32_t id = molvo.browser.GetToolID();
      AppendLine(log, "browser " + std::to_string(molvo.browser.GetCode()) + " " +
                          (id == tools[2] ? "C" : std::to_string(id)));
      molvo.browser.ResetEvent();
    }
  });

  // The number before the bar is the window to activate afterwards, and the box specification
  // follows it. With 0 the tool shows its own application again.
  ASSERT_TRUE(molvo.tools.PostText(ccMessageBox, tools[2], "0|#D=03_#B=11000000000_#H=0_#M=Save changes?"));
  ASSERT_TRUE(WaitForLine(log, "C showApp"));
  EXPECT_EQ(molvo.directory.GetMsgBoxResult(), mrNo);
  // Nothing follows the bar, so no box appears and window 4242 is activated straight away.
  ASSERT_TRUE(molvo.tools.PostText(ccMessageBox, tools[2], "4242|"));
  ASSERT_TRUE(WaitForLine(log, "C activate 4242"));
  // Without #H= the specification cannot be read, so an error box with OK, help 0 and empty text
  // appears. That empty text is why the awaited line ends in a space.
  ASSERT_TRUE(molvo.tools.PostText(ccMessageBox, tools[2], "0|#D=03_#B=110_#M=cut short"));
  ASSERT_TRUE(WaitForLine(log, "C box 1 2 0 "));
  // The first box already logged one "C showApp", so this waits for the second.
  ASSERT_TRUE(WaitForLine(log, "C showApp", 10000, 2));

  for (pid_t tool : tools) {
    // The reader is still running here and frees the browser slot for the answers and end messages
    // of the tools.
    ASSERT_TRUE(molvo.tools.PostText(ccCommand, tool, "Exit"));
    EXPECT_EQ(WaitChild(tool), 0);
  }

  std::vector<std::string> lines = ReadLines(log);
  // Starting at the first "B hide" skips the browser messages from registration. The ten lines run
  // through the activation of 4242: the others are hidden from last to first, shown again from
  // first to last, and the browser is told before and after the box.
  const auto first = std::find(lines.begin(), lines.end(), "B hide");
  ASSERT_NE(first, lines.end());
  const std::vector<std::string> sequence(first, first + 10);
  const std::vector<std::string> expected = {"B hide",    "A hide",         "browser 4 C", "C box 3 01 0 Save changes?",
                                             "C hideApp", "browser 5 C",    "A show",      "B show",
                                             "C showApp", "C activate 4242"};
  EXPECT_EQ(sequence, expected);
}

TEST(ToolEndpoint, CommandLineForms) {
  TPrivateRuntimeFolder folder;
  TFakeHost host;
  const int32_t self = platform::CurrentProcessId();
  {
    TIPCTool tool("zelk.", host, {"::::Inst=zelk.Lesson1::::SubCom=Place(Main, C50, C50)", "/tmp/my file.pbs"}, self);
    EXPECT_EQ(tool.InstanceName(), "zelk.Lesson1");
    EXPECT_EQ(tool.SubCommand(), "Place(Main, C50, C50)");
    EXPECT_EQ(tool.FileParam(), "/tmp/my file.pbs");
    EXPECT_FALSE(tool.RunsAlone());
    EXPECT_EQ(tool.Directory().GetUserName(), "");
  }
  {
    // Without an Inst switch the tool runs alone under a made-up name: the 11 characters of
    // "zelk.Alone_" plus 8 hexadecimal digits make 19. The remaining arguments are joined with a
    // space, which restores a file name that was split.
    TIPCTool tool("zelk.", host, {"", "/tmp/my", "file.pbs"}, self);
    const std::string instance = tool.InstanceName();
    EXPECT_EQ(instance.substr(0, 11), "zelk.Alone_");
    EXPECT_EQ(instance.size(), 19u) << instance;
    EXPECT_EQ(instance.find_first_not_of("0123456789ABCDEF", 11), std::string::npos) << instance;
    EXPECT_TRUE(tool.RunsAlone());
    EXPECT_EQ(tool.FileParam(), "/tmp/my file.pbs");
    EXPECT_EQ(tool.SubCommand(), "");
    EXPECT_EQ(tool.Directory().GetUserName(), "\\DefaultUser");
  }
  {
    // The switches may also come as separate arguments and in either order.
    TIPCTool tool("vorp.", host, {"::::SubCom=Open(x)", "::::Inst=vorp.L2"}, self);
    EXPECT_EQ(tool.InstanceName(), "vorp.L2");
    EXPECT_EQ(tool.SubCommand(), "Open(x)");
    EXPECT_EQ(tool.FileParam(), "");
  }
  testing_support::TTempDir dir;
  const std::string existing = (dir.path() / "a~1.pbs").string();
  // The temporary stream closes at the end of the statement, so the file exists on disk before the
  // cases run.
  std::ofstream(existing) << "x";
  struct TCaseType {
    std::string file, ext, result;
  };
  // The extension is added only when the last path component has no dot, so the dot in "dir.d"
  // does not count. A path with "~" is kept if the file exists and otherwise becomes empty.
  const TCaseType cases[] = {
      {"/tmp/noext", "pbs", "/tmp/noext.pbs"},
      {"/tmp/dir.d/noext", "pbs", "/tmp/dir.d/noext.pbs"},
      {"/tmp/has.vx8", "pbs", "/tmp/has.vx8"},
      {"/tmp/noext", "", "/tmp/noext"},
      {"/tmp/PROGRA~1/a.pbs", "pbs", ""},
      {existing, "pbs", existing},
      {"", "pbs", ""},
  };
  for (const TCaseType& c : cases) {
    TIPCTool tool("gant.", host, {c.file}, self);
    // The starting value shows that an empty result really overwrites the caller's string.
    std::string name = "old";
    tool.GetFileParam(c.ext, name);
    EXPECT_EQ(name, c.result) << c.file;
  }
}

TEST(ToolEndpoint, ANewTitleIsStoredAndOnlyAnnouncedWhenAsked) {
  TPrivateRuntimeFolder folder;
  TBrowser molvo;
  TFakeHost host;
  const int32_t self = platform::CurrentProcessId();
  TIPCTool tool("gant.", host, {}, self);
  tool.Activate("First");
  ASSERT_TRUE(molvo.WaitRegistered(self));
  // Empties the channel of messages from activation until 200 ms pass without one; otherwise the
  // first quiet title would seem to be announced.
  while (Read(molvo.browser, 200)) {
  }
  struct TCaseType {
    TTitleNotice notice;
    std::string title;
    bool announced;
  };
  const TCaseType cases[] = {
      {TTitleNotice::Quiet, "Quiet title", false},
      {TTitleNotice::TellBrowser, "Told title", true},
      {TTitleNotice::Quiet, "Quiet again", false},
  };
  for (const TCaseType& c : cases) {
    EXPECT_TRUE(tool.SetTitle(c.title, c.notice));
    TToolRecord record{};
    molvo.directory.GetToolRecord(molvo.directory.IndexOfTool(self), record);
    EXPECT_EQ(record.TitleText(), c.title);
    // Silence can only be shown by waiting, so the quiet cases use a short 300 ms, while an
    // expected message gets the full 10 seconds.
    const auto message = Read(molvo.browser, c.announced ? 10000 : 300);
    ASSERT_EQ(message.has_value(), c.announced) << c.title;
    if (message) {
      EXPECT_EQ(message->code, ccToolActivated);
      EXPECT_EQ(message->tool, self);
    }
  }
}

TEST(ToolEndpoint, StartPlacementFromAPreviousInstanceOrThePlaceSubCommand) {
  TPrivateRuntimeFolder folder;
  TFakeHost host;
  TFakeForm form;
  form.minWidth = 400;
  form.minHeight = 300;
  const int32_t self = platform::CurrentProcessId();
  TStartPlacement start;
  {
    TIPCTool tool("zelk.", host, {}, self);
    start = tool.GetStartPlacement(form, "TZELKMainForm", "ZELK", start.Place);
    EXPECT_FALSE(start.Found);
    EXPECT_TRUE(tool.FirstInstance());
  }
  // A window of the same class whose title begins with the given caption counts as an earlier
  // instance. The new window is placed 23 pixels further right and down: 100 becomes 123.
  host.windows = {{"TZELKMainForm", "ZELK - x.pbs", 100, 100, 800, 600, false, false}};
  {
    TIPCTool tool("zelk.", host, {}, self);
    start = tool.GetStartPlacement(form, "TZELKMainForm", "ZELK", start.Place);
    EXPECT_TRUE(start.Found);
    EXPECT_FALSE(tool.FirstInstance());
    EXPECT_EQ(start.Place.Left, 123);
    EXPECT_EQ(start.Place.Top, 123);
  }
  {
    // The earlier window is still listed, yet the Place sub-command decides. R10 and B10 give 10 %
    // of the screen, 192x108, at the right and bottom, but the position allows for the form's
    // minimum of 400x300: left is 1520 rather than 1728.
    TIPCTool tool("zelk.", host, {"::::Inst=zelk.x::::SubCom=Place(main, R10, B10)"}, self);
    start = tool.GetStartPlacement(form, "TZELKMainForm", "ZELK", start.Place);
    EXPECT_TRUE(start.Found);
    EXPECT_EQ(start.Place.Left, 1920 - 400) << "the minimum width stays on the screen";
    EXPECT_EQ(start.Place.Top, 1080 - 300);
    EXPECT_EQ(start.Place.Width, 192);
    EXPECT_EQ(start.Place.Height, 108);
    EXPECT_FALSE(start.Place.Maximized);

    // The tool still holds its Place sub-command, so only this flag can suppress it. The window
    // list is cleared so that no earlier instance supplies a place, and the -1 values show that
    // the default comes back unchanged.
    tool.Directory().SetPlaceInhibited(true);
    start.Place.Left = start.Place.Top = start.Place.Width = start.Place.Height = -1;
    host.windows.clear();
    start = tool.GetStartPlacement(form, "TZELKMainForm", "ZELK", start.Place);
    EXPECT_FALSE(start.Found);
    EXPECT_EQ(start.Place.Left, -1);
    tool.Directory().SetPlaceInhibited(false);
  }
}

TEST(ToolEndpoint, TheListenerLeavesOthersMessagesClearsOrphansAndEndsWithoutABrowser) {
  TPrivateRuntimeFolder folder;
  // Gives one process id that is alive and one that has ended, the two kinds of addressee the
  // listener must tell apart.
  TSleepers other(2);
  other.End(1);
  TFakeHost host;
  TChannel tools(nullptr, kToolsChannelMutex, kToolsChannelEvent, true);
  // Held by pointer so that the test can destroy it at a chosen moment and time the shutdown.
  auto tool = std::make_unique<TIPCTool>("weno.", host, std::vector<std::string>{}, platform::CurrentProcessId());
  tool->Activate("Assistant");
  EXPECT_EQ(tool->Directory().GetCount(), 1);

  ASSERT_TRUE(tools.PostTo(ccCommand, other[0]));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(tools.IsSet()) << "a message for another live program stays";
  // The slot must be freed by hand, since the listener rightly left it alone; the next step would
  // otherwise start with it still set.
  tools.ResetEvent();

  tools.SetToolID(other[1]);
  tools.SetEvent();
  const auto start = Clock::now();
  while (tools.IsSet() && ElapsedMs(start) < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(tools.IsSet()) << "a message for an ended program is cleared";

  // No main browser: the listener ends on its own stop message, at once.
  const auto stopping = Clock::now();
  // Destroying the tool stops its listener and removes its record, so a fresh directory counts 0
  // and no stop message stays in the slot.
  tool.reset();
  EXPECT_LT(ElapsedMs(stopping), 1000);
  TToolDirectory directory;
  EXPECT_EQ(directory.GetCount(), 0);
  EXPECT_FALSE(tools.IsSet());
}

TEST(RemoteMessageBox, SpecificationsAreReadOrFallBackToAnErrorBox) {
  struct TCaseType {
    const char* boxText;
    int32_t type;
    std::vector<TMsgDlgBtn> buttons;
    int32_t help;
    const char* text;
  };
  // Each flag after #B= stands for one button by position, so 00111000001 picks positions 2, 3, 4
  // and 10: OK, Cancel, Abort and Help. A shorter row is allowed. The text starts after the first
  // #M= and may contain another. One character before #M= is taken as the separator, so
  // "#H=12#M=x" gives help 1. A missing or misplaced field, a bad number or an unknown type turns
  // the whole box into the error box.
  const TCaseType cases[] = {
      {"#D=03_#B=11000000000_#H=0_#M=Save changes?", mtConfirmation, {mbYes, mbNo}, 0, "Save changes?"},
      {"#D=02_#B=00111000001_#H=345_#M=a #M= b", mtInformation, {mbOK, mbCancel, mbAbort, mbHelp}, 345, "a #M= b"},
      {"#D=00_#B=00000001110_#H=12#M=x", mtWarning, {mbAll, mbNoToAll, mbYesToAll}, 1, "x"},
      {"#D=03_#B=11000000000_#M=no help", mtError, {mbOK}, 0, ""},
      {"#D=3x_#B=11000000000_#H=0_#M=t", mtError, {mbOK}, 0, ""},
      {"#D=03_#H=0_#M=t_#B=110", mtError, {mbOK}, 0, ""},
      {"#D=03_#B=110_#H=0_#M=t", mtConfirmation, {mbYes, mbNo}, 0, "t"},
      {"#D=03_#B=11000000000_#H=_#M=t", mtError, {mbOK}, 0, ""},
      {"#D=09_#B=11000000000_#H=0_#M=t", mtError, {mbOK}, 0, ""},
      {"", mtError, {mbOK}, 0, ""},
  };
  for (const TCaseType& c : cases) {
    const TRemoteMessageBox box = ParseMessageBoxText(c.boxText);
    EXPECT_EQ(box.Type, c.type) << c.boxText;
    EXPECT_EQ(box.Buttons, c.buttons) << c.boxText;
    EXPECT_EQ(box.HelpContext, c.help) << c.boxText;
    EXPECT_EQ(box.Text, c.text) << c.boxText;
  }
  TRemoteMessageBox box;
  box.Type = mtConfirmation;
  box.Buttons = {mbYes, mbNo};
  box.HelpContext = 7;
  box.Text = "Quit?";
  // Building writes the type with two digits and all eleven button flags, in the form the parser
  // reads back.
  EXPECT_EQ(BuildMessageBoxText(box), "#D=03_#B=11000000000_#H=7_#M=Quit?");
  const TRemoteMessageBox back = ParseMessageBoxText(BuildMessageBoxText(box));
  EXPECT_EQ(back.Buttons, box.Buttons);
  EXPECT_EQ(back.HelpContext, 7);
}
