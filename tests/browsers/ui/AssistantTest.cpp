// WENO beside Molvo: its links go to Molvo with the exact texts, its suite
// commands, its Exit during Close All, and WENO started alone.

#include <gtest/gtest.h>

#include <QMenuBar>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "browsers/ui/WenoWindow.h"

using namespace browsertest;
using browsers::TMolvoWindow;
using browsers::TWenoWindow;

namespace {

struct AssistantFixture : ::testing::Test {
  void SetUp() override {
    App();
    molvo = std::make_unique<TMolvoWindow>(std::vector<std::string>{}, recorder.Hooks());
    ASSERT_TRUE(molvo->Created());
    TakeQueue(molvo->Queue());
    weno = new TWenoWindow({"::::Inst=weno.Lab", (DemoDir() / "topic1.htm").string()}, wenoRecorder.Hooks());
    weno->setAttribute(Qt::WA_DeleteOnClose);
    guard = weno;
    weno->show();
    ASSERT_TRUE(WaitUntil([&] { return CurrentUrl(weno->Browser()) == DemoUrl("topic1.htm"); }, 20000));
    Pump(500);
    TakeQueue(molvo->Queue());
  }
  void TearDown() override {
    delete guard.data();
    molvo.reset();
  }
  std::vector<std::string> Click(const std::string& id) {
    TakeQueue(molvo->Queue());
    RunScript(weno->Browser(), "document.getElementById('" + id + "').click();", 600);
    return TakeQueue(molvo->Queue());
  }

  TPrivateSuite suite;
  TRecorderType recorder, wenoRecorder;
  std::unique_ptr<TMolvoWindow> molvo;
  TWenoWindow* weno = nullptr;
  QPointer<TWenoWindow> guard;
};

}  // namespace

TEST_F(AssistantFixture, LinksAreForwardedWithTheExactTexts) {
  const std::string dir = "file://" + DemoDir().string();
  EXPECT_EQ(weno->AssistantName(), "Lab");
  EXPECT_EQ(Click("abcmd"), (std::vector<std::string>{"weno(Lab).Open(" + dir + "/page2.htm)",
                                                      dir + "/page2.htm#molvokey.htm#zelk(Default).Open(ex1.pbs)"}));
  EXPECT_EQ(Click("plaincmd"), (std::vector<std::string>{dir + "/molvokey.htm#zelk(Default).StartAnimate"}));
  EXPECT_EQ(Click("hbl"), (std::vector<std::string>{"weno(Lab2).Open(" + dir + "/topic2.htm)"}));
  EXPECT_EQ(weno->Forwarded(),
            (std::vector<std::string>{
                "AB:= \"Lab\"; URL:= " + dir + "/page2.htm#molvokey.htm#zelk(Default).Open(ex1.pbs)",
                dir + "/molvokey.htm#zelk(Default).StartAnimate", "HB:= \"Lab2\"; URL:= " + dir + "/topic2.htm"}));
  EXPECT_EQ(CurrentUrl(weno->Browser()), DemoUrl("topic1.htm")) << "forwarded links do not navigate";
  // A plain link navigates in the assistant.
  EXPECT_TRUE(Click("next").empty());
  EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(weno->Browser()) == DemoUrl("topic2.htm"); }));
  // A link too long for one message is refused whole, never cut.
  const std::string longLink = dir + "/molvokey.htm#zelk(Default).Open(" + std::string(300, 'x') + ".pbs)";
  EXPECT_FALSE(weno->PostNavigation(longLink));
  Pump(300);
  EXPECT_TRUE(molvo->Queue().Queue().empty());
  // The menu "Molvo" is there for an assistant that works for Molvo.
  EXPECT_TRUE(weno->MolvoMenu()->menuAction()->isVisible());
}

TEST_F(AssistantFixture, SuiteCommandsOpenTopicsAndExitClosesDuringCloseAll) {
  int32_t id = 0;
  ASSERT_TRUE(molvo->IPC()->FindTool("weno.Lab", id));
  // Open(topic) makes the page the topic home page and the first recent entry.
  suite::TCommandResult result = suite::TCommandResult::Done;
  weno->OnMolvoExecCommand(result, "Open(" + (DemoDir() / "topic2.htm").string() + ")");
  EXPECT_EQ(result, suite::TCommandResult::Done);
  EXPECT_EQ(weno->Options().CurrentHomePage, (DemoDir() / "topic2.htm").string());
  EXPECT_EQ(weno->Options().URLs[0], (DemoDir() / "topic2.htm").string());
  EXPECT_EQ(weno->Options().URLs[1], (DemoDir() / "topic1.htm").string());
  result = suite::TCommandResult::Done;
  weno->OnMolvoExecCommand(result, "Jump");
  EXPECT_EQ(result, suite::TCommandResult::UnknownCommand);
  // Close All: WENO's Exit closes it although the command runs as a suite
  // command, and the closing goes on to the end.
  recorder.answers = {QMessageBox::Yes};
  EXPECT_TRUE(molvo->CloseAllTools(browsers::TClosingFor::ToolsCommand));
  EXPECT_TRUE(guard.isNull()) << "the assistant closed";
  EXPECT_FALSE(molvo->IPC()->FindTool("weno.Lab", id));
}

TEST_F(AssistantFixture, BusyAssistantRefusesToCloseAndCancelsCloseAll) {
  ASSERT_FALSE(weno->BeginBusy());
  recorder.answers = {QMessageBox::Yes};
  EXPECT_FALSE(molvo->CloseAllTools(browsers::TClosingFor::ToolsCommand));
  EXPECT_FALSE(guard.isNull());
  weno->EndBusy();
}

TEST(AssistantAlone, StartedAloneItsMolvoMenuIsHiddenAndLinksGoNowhere) {
  App();
  TPrivateSuite suite;
  TRecorderType recorder;
  TWenoWindow weno({}, recorder.Hooks());
  ASSERT_NE(weno.Tool(), nullptr);
  EXPECT_TRUE(weno.Tool()->RunsAlone());
  EXPECT_FALSE(weno.MolvoMenu()->menuAction()->isVisible());
  EXPECT_TRUE(weno.PostNavigation("zelk(Default).StartAnimate")) << "nothing to send to: dropped";
  EXPECT_EQ(weno.windowTitle(), QStringLiteral("Assistant - [Unnamed]"));
  // Defaults of a first start: simplified tool bar, docking on, status bar on.
  EXPECT_TRUE(weno.Options().ToolBarReduced);
  EXPECT_FALSE(weno.Action(QStringLiteral("ABrowser_Home_Button"))->isVisible()) << "the simplified bar";
  EXPECT_TRUE(weno.Action(QStringLiteral("ABrowser_BackAction_Button"))->isVisible());
  weno.Action(QStringLiteral("Assistant_BigBar"))->trigger();
  EXPECT_TRUE(weno.Action(QStringLiteral("ABrowser_Home_Button"))->isVisible());
  EXPECT_FALSE(weno.Options().ToolBarReduced);
  EXPECT_TRUE(weno.Options().Assistant_DockingEnabled);
  EXPECT_TRUE(weno.Options().Assistant_StatusBarVisible);
}
