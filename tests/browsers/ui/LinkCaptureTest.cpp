// Molvo's page viewer on a real web engine: every link form of the demo
// lesson queues exactly the commands it names, once.

#include <gtest/gtest.h>

#include "tests/browsers/ui/BrowserTestKit.h"

using namespace browsertest;
using browsers::TMolvoWindow;

namespace {

struct LinkCapture : MolvoWindowTest {
  // Clicks the element with the script and returns what was queued.
  std::vector<std::string> Click(const std::string& script) {
    TakeQueue(form->Queue());
    RunScript(form->Browser(), script);
    return TakeQueue(form->Queue());
  }
  std::vector<std::string> ClickId(const std::string& id) {
    return Click("document.getElementById('" + id + "').click();");
  }
};

}  // namespace

TEST_F(LinkCapture, EveryLinkFormOfTheDemoLessonQueuesItsCommandsOnce) {
  const std::string dir = "file://" + DemoDir().string();
  struct TCaseType {
    std::string page, id;
    std::vector<std::string> expected;
  };
  const std::vector<TCaseType> cases = {
      {"page1.htm", "cmd", {dir + "/molvokey.htm#zelk(Default).Open(ex1.pbs)"}},
      {"page1.htm",
       "pagecmd",
       {"molvo.Open(" + dir + "/page2.htm)", dir + "/page2.htm#molvokey.htm#zelk(Default).StartAnimate"}},
      {"page1.htm",
       "frag",
       {"molvo.Open(" + dir + "/page1.htm)", dir + "/page1.htm#molvokey.htm#zelk(Default).StopAnimate"}},
      {"page2.htm", "blank", {dir + "/molvokey.htm#vorp(Default).Open(my program.vx8)"}},
      {"page3.htm", "lab", {"weno(Lab).Open(" + dir + "/topic1.htm)"}},
      {"page3.htm", "assistant", {"weno.Open(" + dir + "/topic2.htm)"}},
      {"page3.htm", "molvo", {"molvo.Open(" + dir + "/index.htm)"}},
      {"page3.htm", "ie", {"navig.Open(" + dir + "/notes.txt)"}},
      {"page3.htm", "wopen", {"weno(Lab).Open(" + dir + "/topic2.htm)"}},
      {"page3.htm",
       "hash",
       {"molvo.Open(" + dir + "/page3.htm)", dir + "/page3.htm#molvokey.htm#gant(Default).Open(toggle.fsm)"}},
  };
  std::string loaded;
  for (const TCaseType& c : cases) {
    if (loaded != c.page) {
      ASSERT_TRUE(Load(form->Browser(), DemoUrl(c.page))) << c.page;
      loaded = c.page;
    }
    EXPECT_EQ(ClickId(c.id), c.expected) << c.page << " #" << c.id;
    EXPECT_EQ(CurrentUrl(form->Browser()), DemoUrl(c.page)) << "a command link never navigates: #" << c.id;
    // Nothing arrives late (no second report through another path).
    Pump(300);
    EXPECT_TRUE(form->Queue().Queue().empty()) << c.page << " #" << c.id;
  }
  // A plain link just navigates.
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  EXPECT_TRUE(ClickId("plain").empty());
  EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(form->Browser()) == DemoUrl("page2.htm"); }));
}

TEST_F(LinkCapture, FramesetNamedFramesNavigateAndOtherTargetsAreCaught) {
  // Served over http, so that the test may reach into the frames.
  TLessonServer server;
  const std::string dir = server.Url("demo");
  ASSERT_TRUE(Load(form->Browser(), server.Url("demo/frames.htm")));
  Pump(500);
  const std::string menu = "document.getElementsByName('menu')[0].contentWindow.document.getElementById";
  EXPECT_EQ(Click(menu + "('framelab').click();"),
            (std::vector<std::string>{"weno(Lab).Open(" + dir + "/topic1.htm)"}));
  EXPECT_EQ(Click(menu + "('framecmd').click();"),
            (std::vector<std::string>{dir + "/molvokey.htm#zelk(Default).StartAnimate"}));
  EXPECT_TRUE(Click(menu + "('inframe').click();").empty()) << "a link to a frame of the page stays in the page";
  EXPECT_TRUE(WaitUntil([&] {
    bool done = false;
    std::string url;
    form->Browser()->page()->runJavaScript(
        QStringLiteral("document.getElementsByName('content')[0].contentWindow.location.href"), [&](const QVariant& v) {
          url = v.toString().toStdString();
          done = true;
        });
    WaitUntil([&] { return done; }, 5000);
    return url == server.Url("demo/page2.htm");
  }));
  EXPECT_EQ(CurrentUrl(form->Browser()), server.Url("demo/frames.htm"));
}

TEST_F(LinkCapture, ScriptNavigationsAreCaughtByTheBackstops) {
  const std::string dir = "file://" + DemoDir().string();
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  // location.href to another page with a command: acceptNavigationRequest.
  EXPECT_EQ(Click("location.href = 'page2.htm#molvokey.htm#zelk(Default).StartAnimate';"),
            (std::vector<std::string>{"molvo.Open(" + dir + "/page2.htm)",
                                      dir + "/page2.htm#molvokey.htm#zelk(Default).StartAnimate"}));
  // location.href to a command of this page: only the address changes.
  EXPECT_EQ(Click("location.href = '#molvokey.htm#zelk(Default).StopAnimate';"),
            (std::vector<std::string>{"molvo.Open(" + dir + "/page1.htm)",
                                      dir + "/page1.htm#molvokey.htm#zelk(Default).StopAnimate"}));
  // The command is taken out of the address: going back runs nothing again.
  Pump(300);
  EXPECT_EQ(CurrentUrl(form->Browser()), DemoUrl("page1.htm"));
  EXPECT_TRUE(Click("history.back();").empty());
  // A link aimed at a window name that would inject a command is refused.
  EXPECT_TRUE(Click("var a = document.createElement('a'); a.href = 'page2.htm'; a.target = 'Lab).Exit';"
                    "document.body.appendChild(a); a.click();")
                  .empty());
  EXPECT_TRUE(Click("window.open('page2.htm', 'x||zelk(Default).Exit');").empty());
  // While a sequence runs, clicks do nothing.
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  TakeQueue(form->Queue());
  form->Queue().SequenceState(browsers::TSequenceOp::Enter);
  RunScript(form->Browser(), "document.getElementById('cmd').click();");
  EXPECT_TRUE(form->Queue().Queue().empty());
  form->Queue().SequenceState(browsers::TSequenceOp::Clear);
}
