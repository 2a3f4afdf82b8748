// The demo lesson end to end: every command link of its pages, and its
// guided tour, against the real programs of the suite.

#include <gtest/gtest.h>

#include <csignal>

#include "tests/browsers/ui/BrowserTestKit.h"

using namespace browsertest;
using browsers::TMolvoWindow;

namespace {

// The ids of the command links of a demo page, in page order.
std::vector<std::string> CommandLinkIds(const std::string& page) {
  std::ifstream in(DemoDir() / page);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> ids;
  for (size_t at = text.find("<a id=\""); at != std::string::npos; at = text.find("<a id=\"", at + 1)) {
    const size_t end = text.find('>', at);
    const std::string tag = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (tag.find("molvokey.htm#") == std::string::npos) continue;
    ids.push_back(tag.substr(7, tag.find('"', 7) - 7));
  }
  return ids;
}

}  // namespace

TEST(DemoLesson, EveryLinkAndTheTourWorkWithTheRealPrograms) {
  App();
  for (const char* tool : {"zelk", "gant", "vorp", "weno"}) {
    if (!std::filesystem::exists(ProgramDir() / tool)) GTEST_SKIP() << tool << " is not part of this build";
  }
  TPrivateSuite suite;
  TRecorderType recorder;
  auto form = std::make_unique<TMolvoWindow>(std::vector<std::string>{}, RealProgramHooks(recorder));
  ASSERT_TRUE(form->Created());
  const TKillTools killTools{form->IPC()};
  form->resize(900, 700);
  form->show();
  form->activateWindow();
  // The start page's load ends first (a load begun while it runs is cut short).
  QSignalSpy started(form->Browser(), &QWebEngineView::loadFinished);
  started.wait(10000);
  Pump(300);
  auto idle = [&] {
    return form->Queue().State() == browsers::TTimerState::Stopped && form->Queue().Queue().empty() &&
           !form->Queue().IsLaunching();
  };
  const std::pair<const char*, const char*> tools[] = {{"gant", "fsm.htm"}, {"vorp", "micro.htm"}};
  // Each tool page's link starts its tool with the lesson's file.
  for (const auto& [tool, page] : tools) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(Load(form->Browser(), DemoUrl(page)));
    for (const std::string& id : CommandLinkIds(page)) {
      RunScript(form->Browser(), "document.getElementById('" + id + "').click();", 100);
      EXPECT_TRUE(WaitUntil(idle, 60000)) << id << " still running: " << form->Queue().CurrentCommand();
    }
    int32_t toolId = 0;
    EXPECT_TRUE(form->IPC()->FindTool(std::string(tool) + ".", toolId)) << tool << " did not start";
  }
  // The circuit pages: open, start, stop, open at a place.
  for (const char* page : {"page1.htm", "page2.htm"}) {
    for (const std::string& id : CommandLinkIds(page)) {
      SCOPED_TRACE(std::string(page) + " #" + id);
      ASSERT_TRUE(Load(form->Browser(), DemoUrl(page)));
      RunScript(form->Browser(), "document.getElementById('" + id + "').click();", 100);
      EXPECT_TRUE(WaitUntil(idle, 60000)) << "still running: " << form->Queue().CurrentCommand();
      Pump(500);
    }
  }
  EXPECT_TRUE(recorder.boxes.empty()) << recorder.boxes.front();
  // The tour runs through without a busy tool and without a box.
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("script.htm")));
  QElapsedTimer tour;
  tour.start();
  RunScript(form->Browser(), "document.getElementById('play').click();", 100);
  EXPECT_TRUE(WaitUntil([&] { return idle() && !form->Queue().SequenceRunning(); }, 60000));
  EXPECT_LT(tour.elapsed(), 20000) << "the tour waited for a busy tool";
  EXPECT_TRUE(recorder.boxes.empty()) << recorder.boxes.front();
  // Every tool the lesson started closes when asked.
  EXPECT_TRUE(form->CloseAllTools(browsers::TClosingFor::ToolsCommand));
  EXPECT_TRUE(WaitUntil([&] { return form->IPC()->GetToolList(browsers::TAloneTools::Include).empty(); }, 30000));
  form->Queue().StopSequence();
}
