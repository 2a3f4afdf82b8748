// Switching between the real programs under a window manager: a program
// may only activate itself, so the suite asks the target to come forward.

#include <gtest/gtest.h>

#include <QProcess>
#include <csignal>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "tests/common/DesktopSession.h"
#include "suite/Channel.h"

using namespace browsertest;
using testing_support::TDesktopSession;

namespace {

std::filesystem::path Program(const char* name) { return testing_support::BinaryDir() / "browsers" / name; }

// The id of the registered program of Instance; 0 when none.
int32_t RegisteredId(suite::TToolDirectory& directory, const std::string& instance) {
  for (int32_t i = 1; i <= directory.GetCount(); ++i) {
    suite::TToolRecord record{};
    directory.GetToolRecord(i, record);
    if (record.InstanceName() == instance) return record.ID;
  }
  return 0;
}

// Ends a started program without asking it anything.
void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.kill();
  process.waitForFinished(10000);
}

}  // namespace

TEST(Activation, LinksMenusAndKeysBringTheOtherProgramToTheFront) {
  App();
  ASSERT_TRUE(std::filesystem::exists(Program("molvo")) && std::filesystem::exists(Program("weno")));
  TDesktopSession desktop;
  // The scripts install the desktop tools: missing ones fail the test.
  ASSERT_TRUE(TDesktopSession::ToolsPresent()) << desktop.Why();
  ASSERT_TRUE(desktop.Ready()) << desktop.Why();
  TPrivateSuite suite;
  testing_support::TTempDir pages;
  // A lesson page whose upper half starts the assistant and whose lower half
  // sends it a second page, each on the user's click.
  const std::string topic1 = (DemoDir() / "topic1.htm").string();
  const std::string topic2 = (DemoDir() / "topic2.htm").string();
  {
    std::ofstream page(pages.path() / "switch.htm");
    page << "<html><head><title>Switching</title><style>a { position: fixed; left: 0; width: 100%; height: 50%; }"
         << "</style></head><body>"
         << "<a id='launch' style='top: 0' href='molvokey.htm#weno(Default).Open(" << topic1 << ")'>launch</a> "
         << "<a id='again' style='top: 50%' href='molvokey.htm#weno(Default).Open(" << topic2 << ")'>again</a>"
         << "</body></html>";
  }
  const QProcessEnvironment env = desktop.Environment(suite.path().string(), std::getenv("XDG_CONFIG_HOME"));
  QProcess molvo;
  molvo.setProcessEnvironment(env);
  molvo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  molvo.start(QString::fromStdString(Program("molvo").string()),
              {QString::fromStdString((pages.path() / "switch.htm").string())});
  ASSERT_TRUE(molvo.waitForStarted(10000));
  const long molvoPid = molvo.processId();
  // A click into the upper or lower part of the page shown.
  auto clickPage = [&](double height) {
    const std::string window = desktop.WindowOf(molvoPid, "Switching");
    const std::string shape = desktop.XDoTool(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromStdString(window)});
    auto value = [&](const std::string& key) {
      const size_t at = shape.find(key + "=");
      return at == std::string::npos ? 0 : std::atoi(shape.c_str() + at + key.size() + 1);
    };
    desktop.XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromStdString(window),
                     QString::number(value("WIDTH") / 2), QString::number(static_cast<int>(value("HEIGHT") * height)),
                     QStringLiteral("click"), QStringLiteral("1")});
  };
  ASSERT_TRUE(WaitUntil([&] { return !desktop.WindowOf(molvoPid, "Switching").empty(); }, 90000));

  // The link starts the assistant, which comes up in front.  A page takes
  // clicks only once it is drawn: the user clicks again until it answers.
  int32_t wenoId = 0;
  std::unique_ptr<suite::TToolDirectory> owned;
  QElapsedTimer sinceClick;
  const bool started = WaitUntil(
      [&] {
        if (!owned && !desktop.WindowOf(molvoPid).empty()) owned = std::make_unique<suite::TToolDirectory>();
        if (owned) wenoId = RegisteredId(*owned, "weno.");
        if (wenoId == 0 && (!sinceClick.isValid() || sinceClick.elapsed() > 4000)) {
          clickPage(0.3);
          sinceClick.start();
        }
        return wenoId != 0;
      },
      90000);
  ASSERT_TRUE(started) << "the link did not start the assistant";
  ASSERT_TRUE(WaitUntil([&] { return !desktop.WindowOf(wenoId).empty(); }, 60000));
  Pump(1500);
  EXPECT_TRUE(WaitUntil([&] { return desktop.ActivePid() == wenoId; }, 10000))
      << "a tool started from a link opens in front; active: " << desktop.ActivePid();

  // The user goes back to the browser and clicks a link that sends the
  // assistant a page, whose accepted answer brings the assistant forward.
  desktop.XDoTool({QStringLiteral("windowactivate"), QString::fromStdString(desktop.WindowOf(molvoPid))});
  EXPECT_TRUE(WaitUntil([&] { return desktop.ActivePid() == molvoPid; }, 10000));
  Pump(500);
  clickPage(0.85);
  EXPECT_TRUE(WaitUntil([&] { return desktop.ActivePid() == wenoId; }, 20000))
      << "the accepted answer did not bring the assistant forward; active: " << desktop.ActivePid();

  // The assistant's Switch to Molvo (Ctrl+F7), then Molvo's Switch to Next (Shift+F7).
  Pump(500);
  desktop.XDoTool({QStringLiteral("key"), QStringLiteral("ctrl+F7")});
  EXPECT_TRUE(WaitUntil([&] { return desktop.ActivePid() == molvoPid; }, 10000))
      << "Switch to Molvo left the assistant in front; active: " << desktop.ActivePid();
  Pump(1000);
  desktop.XDoTool({QStringLiteral("key"), QStringLiteral("shift+F7")});
  EXPECT_TRUE(WaitUntil([&] { return desktop.ActivePid() == wenoId; }, 10000))
      << "Switch to Next left Molvo in front; active: " << desktop.ActivePid();

  owned.reset();
  Stop(molvo);
  ::kill(static_cast<pid_t>(wenoId), SIGKILL);
}
