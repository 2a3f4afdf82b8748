// Molvo driving real tool programs (the stub tool) over the suite's
// channels: launching with an argument list, sending commands, closing all
// tools last-registered-first, and the endpoint's own duties.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "tests/suite/FakeHostTestKit.h"
#include "browsers/BrowserEndpoint.h"

using namespace browsertest;
using browsers::TMolvoWindow;

namespace {

struct ToolsFixture : ::testing::Test {
  void SetUp() override {
    App();
    if (!std::filesystem::exists(StubTool())) GTEST_SKIP() << "stubtool not built";
    // The tools answer the boxes Molvo routes to them without showing them.
    setenv("STUBTOOL_BOX_ANSWER", "1", 1);
    form = std::make_unique<TMolvoWindow>(std::vector<std::string>{}, recorder.Hooks());
    ASSERT_TRUE(form->Created()) << form->CreateError().toStdString();
    TakeQueue(form->Queue());
  }
  void TearDown() override {
    if (!form) return;
    // Whatever still runs is told to end (again while it is busy).
    WaitUntil(
        [&] {
          const auto tools = form->IPC()->GetToolList(browsers::TAloneTools::Include);
          for (const auto& tool : tools) form->IPC()->SendToTool_Command(tool.ID, "Exit");
          Pump(200);
          return tools.empty() && form->IPC()->GetToolList(browsers::TAloneTools::Include).empty();
        },
        20000);
    form->Queue().StopSequence();
    form.reset();
  }
  // Runs the queue on its 50 ms tick until it has nothing left to do.
  bool RunQueue(int timeoutMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (form->Queue().State() != browsers::TTimerState::Stopped || !form->Queue().Queue().empty()) {
      if (timer.elapsed() > timeoutMs) return false;
      form->Queue().Tick();
      Pump(50);
    }
    return true;
  }
  std::filesystem::path Log(const std::string& name) {
    const auto path = logs.path() / (name + ".log");
    setenv("STUBTOOL_LOG", path.c_str(), 1);
    return path;
  }

  TPrivateSuite suite;
  testing_support::TTempDir logs;
  TRecorderType recorder;
  std::unique_ptr<TMolvoWindow> form;
};

}  // namespace

TEST_F(ToolsFixture, OpenLaunchesTheToolWithItsArgumentsThenSendsItTheFile) {
  const std::string base = DemoDir().string();
  const auto zelk = Log("zelk");
  const std::string link = "file://" + base + "/page1.htm#molvokey.htm#zelk(Default).Open(ex1.pbs)";
  form->Queue().AddCommand(link);
  ASSERT_TRUE(RunQueue());
  ASSERT_TRUE(WaitForLine(zelk, "start instance=zelk. alone=0 sub= file=" + base + "/ex1.pbs"));
  EXPECT_EQ(form->Queue().CurrentCommand(), "");
  EXPECT_TRUE(recorder.boxes.empty()) << recorder.boxes.front();
  int32_t id = 0;
  ASSERT_TRUE(form->IPC()->FindTool("ZELK.", id));

  // Running now: the same link sends the resolved file; a sub-command goes along.
  form->Queue().AddCommand(link);
  form->Queue().AddCommand("file://" + base + "/page2.htm#molvokey.htm#zelk(Default).StartSim||Place(Main,L0,T0)");
  ASSERT_TRUE(RunQueue());
  EXPECT_TRUE(WaitForLine(zelk, "exec Open(" + base + "/ex1.pbs)"));
  EXPECT_TRUE(WaitForLine(zelk, "exec StartSim"));
  const auto lines = ReadLines(zelk);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("exec", 0) == 0; }), 2)
      << "each command reaches the tool once, the sub-command of a non-Open command stays behind";
  // The Tools menu lists it.
  bool listed = false;
  for (QAction* a : form->ToolsMenu()->actions()) listed |= a->data().toInt() == id;
  EXPECT_TRUE(listed);
}

TEST_F(ToolsFixture, MissingProgramIsReportedAtOnce) {
  form->Hooks().ToolProgram = [](const suite::TToolInfo&) { return std::string("/nonexistent/zelk"); };
  QElapsedTimer timer;
  timer.start();
  form->Queue().AddCommand("zelk(Default).Open(ex1.pbs)");
  form->Queue().Tick();
  EXPECT_TRUE(WaitUntil([&] { return !recorder.boxes.empty(); }, 3000));
  EXPECT_LT(timer.elapsed(), 3000) << "not after the 15 s time-out";
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0], "1 Molvo: the Digital Circuit Simulator could not be started (\"/nonexistent/zelk\")!");
  EXPECT_FALSE(form->Queue().IsLaunching());
}

TEST_F(ToolsFixture, CloseAllEndsToolsLastRegisteredFirstAndARefusalStopsIt) {
  std::vector<std::filesystem::path> logsOf;
  for (const char* key : {"zelk", "vorp", "gant"}) {
    logsOf.push_back(Log(key));
    form->Queue().AddCommand(std::string(key) + "(Default).Open");
    ASSERT_TRUE(RunQueue()) << key;
    ASSERT_TRUE(WaitForLine(logsOf.back(), "ready")) << key;
  }
  ASSERT_EQ(form->IPC()->GetToolList(browsers::TAloneTools::Skip).size(), 3u);

  // The last one is busy (a modal dialog): it answers busy and the closing stops.
  int32_t gant = 0;
  ASSERT_TRUE(form->IPC()->FindTool("gant.", gant));
  ASSERT_TRUE(form->IPC()->SendToTool_Command(gant, "Busy(6000)"));
  ASSERT_TRUE(WaitForLine(logsOf[2], "exec Busy(6000)"));
  Pump(100);
  recorder.answers = {QMessageBox::Yes};
  EXPECT_FALSE(form->CloseAllTools(browsers::TClosingFor::ToolsCommand));
  EXPECT_EQ(recorder.questions.back(), "Molvo: all opened Tools and Assistants will be closed!\r\nAre you sure?");
  // The busy warning is shown by the program in front (a tool, which hides
  // the others meanwhile, or Molvo itself).
  EXPECT_TRUE(WaitUntil([&] {
    bool shown = std::any_of(recorder.boxes.begin(), recorder.boxes.end(), [](const std::string& b) {
      return b.find("Molvo: the tool \"Stub Tool\" seems to be busy!") != std::string::npos;
    });
    for (const auto& log : logsOf) {
      const auto lines = ReadLines(log);
      shown |= std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("box 0 2 0 Molvo: the tool \"Stub Tool\" seems to be busy!", 0) == 0;
      });
    }
    return shown;
  }));
  EXPECT_TRUE(WaitUntil([&] { return form->IPC()->GetToolList(browsers::TAloneTools::Skip).size() == 3u; }))
      << "nothing was closed";
  EXPECT_EQ(form->ClosingDialog(), nullptr);

  // No keeps everything open without asking a tool.
  ASSERT_TRUE(WaitForLine(logsOf[2], "busy end"));
  recorder.answers = {QMessageBox::No};
  EXPECT_FALSE(form->CloseAllTools(browsers::TClosingFor::ToolsCommand));
  EXPECT_EQ(form->IPC()->GetToolList(browsers::TAloneTools::Skip).size(), 3u);

  // Yes closes them all, one at a time, from the last registered.
  recorder.answers = {QMessageBox::Yes};
  EXPECT_TRUE(form->CloseAllTools(browsers::TClosingFor::ToolsCommand));
  EXPECT_TRUE(form->IPC()->GetToolList(browsers::TAloneTools::Skip).empty());
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> exits;
  for (size_t i = 0; i < logsOf.size(); ++i) {
    ASSERT_TRUE(WaitForLine(logsOf[i], "exit"));
    const auto lines = ReadLines(logsOf[i]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "exec exit"), lines.end());
    exits.emplace_back(std::filesystem::last_write_time(logsOf[i]), logsOf[i].stem().string());
  }
  std::sort(exits.begin(), exits.end());
  EXPECT_EQ(exits[0].second, "gant");
  EXPECT_EQ(exits[1].second, "vorp");
  EXPECT_EQ(exits[2].second, "zelk");
  // Nothing left: closing asks nothing.
  recorder.questions.clear();
  EXPECT_TRUE(form->CloseAllTools(browsers::TClosingFor::ToolsCommand));
  EXPECT_TRUE(recorder.questions.empty());
}

TEST_F(ToolsFixture, ToolRequiredToRunGivesItsMessage) {
  form->Queue().AddCommand("vorp(Default).Save");
  ASSERT_TRUE(RunQueue());
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0],
            "0 Molvo: the Micro Computer Emulator has to be already running to execute this (Save) operation!");
}

// The endpoint alone, with a main thread that never runs the hand-over: it
// still stops at once and its thread is joined.
TEST(MolvoEndpoint, StopsAtOnceEvenInsideAHandOverAndRefusesASecondBrowser) {
  testing_support::TPrivateRuntimeFolder runtime;
  testing_support::TFakeHost host;
  auto molvo = std::make_unique<browsers::TBrowserEndpoint>(host, std::vector<std::string>{});
  molvo->Activate();
  EXPECT_EQ(molvo->Directory().GetMolvoID(), molvo->ProgramID());
  {
    testing_support::TFakeHost other;
    browsers::TBrowserEndpoint second(other, {}, molvo->ProgramID() + 1);
    EXPECT_THROW(
        {
          try {
            second.Activate();
          } catch (const browsers::EMolvoActive& e) {
            EXPECT_STREQ(e.what(), "\"TIPCMolvo.Activate\": Molvo already Active");
            throw;
          }
        },
        browsers::EMolvoActive);
  }
  std::string received;
  molvo->OnToolMessage = [&](int32_t, const std::string& text) { received = text; };
  // A tool's text message: the listener waits for the main thread, which
  // never comes.
  suite::TChannel& channel = molvo->BrowserChannel();
  ASSERT_TRUE(channel.PostSenderText(suite::ccTextMessage, molvo->ProgramID(), molvo->ProgramID(), "zelk(Default).A"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  molvo.reset();
  EXPECT_LT(testing_support::ElapsedMs(start), 1000) << "no 2000 ms wait and no thread left behind";
  EXPECT_TRUE(received.empty());
}

TEST(MolvoEndpoint, ToolListTitlesAreUniqueAndLongCommandsAreRefused) {
  testing_support::TPrivateRuntimeFolder runtime;
  testing_support::TFakeHost host;
  browsers::TBrowserEndpoint molvo(host, {});
  molvo.Activate();
  // Records of live processes: this one and its parent.
  const int32_t self = molvo.ProgramID();
  const int32_t parent = static_cast<int32_t>(getppid());
  molvo.Directory().AddTool(self, "weno.", "Assistant");
  molvo.Directory().AddTool(parent, "weno.Alone_0001", "Assistant");
  auto list = molvo.GetToolList(browsers::TAloneTools::Include);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Title, "Assistant");
  EXPECT_EQ(list[1].Title, "Assistant (2)");
  EXPECT_EQ(molvo.GetToolList(browsers::TAloneTools::Skip).size(), 1u);
  int32_t id = 0;
  EXPECT_TRUE(molvo.FindTool("WENO.", id));
  EXPECT_EQ(id, self);
  EXPECT_EQ(molvo.GetLastRegisteredTool(), parent);
  EXPECT_THROW(molvo.GetToolTitle(12345678), suite::EToolDirectory);
  molvo.SetLaunchInstance(std::string(60, 'x'));
  EXPECT_EQ(molvo.GetLaunchInstance(), std::string(51, 'x'));
  EXPECT_FALSE(molvo.SendToTool_Command(self, std::string(261, 'a'))) << "a cut command would run as another";
}

// Molvo's own activation runs its handler at once on its main thread; it is
// never posted to its own channel, where a listener waiting for that same
// thread would stall it for the channel's 5 s of retries.
TEST(MolvoEndpoint, OwnActivationNeverWaitsForItsOwnMainThread) {
  testing_support::TPrivateRuntimeFolder runtime;
  testing_support::TFakeHost host;
  browsers::TBrowserEndpoint molvo(host, {});
  int activations = 0;
  molvo.OnToolActivated = [&] { ++activations; };
  molvo.Activate();
  // The listener is inside a hand-over that the main thread does not run.
  ASSERT_TRUE(molvo.BrowserChannel().PostTo(suite::ccToolActivated, molvo.ProgramID()));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) molvo.OwnActivation();
  EXPECT_LT(testing_support::ElapsedMs(start), 500);
  EXPECT_EQ(activations, 3);
  EXPECT_EQ(molvo.Directory().GetActiveToolID(), 0) << "the browser in front is the flag, not a tool id";
  EXPECT_TRUE(molvo.IsMolvoActive());
}
