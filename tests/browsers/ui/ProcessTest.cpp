// The molvo program itself: one instance per user.

#include <gtest/gtest.h>

#include <QProcess>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "suite/Channel.h"

using namespace browsertest;

namespace {

std::filesystem::path Program(const char* name) { return testing_support::BinaryDir() / "browsers" / name; }

}  // namespace

TEST(MolvoProgram, SecondStartRaisesTheFirstAndExitsZero) {
  App();
  if (!std::filesystem::exists(Program("molvo"))) GTEST_SKIP() << "molvo not built";
  TPrivateSuite suite;
  QProcess first;
  first.setProcessChannelMode(QProcess::SeparateChannels);
  first.start(QString::fromStdString(Program("molvo").string()),
              {QString::fromStdString((DemoDir() / "index.htm").string())});
  ASSERT_TRUE(first.waitForStarted(10000));
  // The first program alone makes the suite's objects (and sweeps what lay in
  // the folder before): the test opens nothing until it has.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(suite.path() / "MOLVO_TOOLS_DIRECTORY"); }, 60000))
      << first.readAllStandardError().toStdString();
  Pump(3000);
  suite::TToolDirectory directory;
  ASSERT_TRUE(WaitUntil([&] { return directory.GetMolvoID() == static_cast<int32_t>(first.processId()); }, 60000))
      << first.readAllStandardError().toStdString();

  QProcess second;
  second.start(QString::fromStdString(Program("molvo").string()), {});
  const bool ended = second.waitForFinished(30000);
  if (!ended) second.kill();
  ASSERT_TRUE(ended) << "the second start waits (for a box?): " << second.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(directory.GetMolvoID(), static_cast<int32_t>(first.processId())) << "the first stays the main browser";
  QByteArray err;
  EXPECT_TRUE(WaitUntil(
      [&] {
        err += first.readAllStandardError();
        return err.contains("brought to the front by a second start");
      },
      10000))
      << err.toStdString();
  first.terminate();
  first.waitForFinished(10000);
}

// The demo lesson's examples open in the tools: each is a valid file for the
// suite's own readers (the state machine and VEX8 drivers of tests/tools).
TEST(DemoLesson, ExampleFilesAreValidForTheTools) {
  const auto tools = testing_support::ToolsDir();
  if (!std::filesystem::exists(tools / "fsmtool") || !std::filesystem::exists(tools / "vex8asm")) {
    GTEST_SKIP() << "fsmtool or vex8asm not built";
  }
  int status = -1;
  EXPECT_EQ(testing_support::RunCommand(
                (tools / "fsmtool").string() + " check '" + (DemoDir() / "toggle.fsm").string() + "'", &status),
            "0 No error\n");
  EXPECT_EQ(status, 0);
  for (const char* source : {"blink.vx8", "my program.vx8"}) {
    const std::string out =
        testing_support::RunCommand((tools / "vex8asm").string() + " '" + (DemoDir() / source).string() + "'", &status);
    EXPECT_EQ(status, 0) << source << "\n" << out;
  }
  // The lesson's circuit opens without a repair box (ZELK would be busy with
  // it while the lesson goes on).
  if (std::filesystem::exists(tools / "pbstool")) {
    const std::string boxes = testing_support::RunCommand(
        (tools / "pbstool").string() + " dump '" + (DemoDir() / "ex1.pbs").string() + "' 2>&1 >/dev/null", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(boxes, "") << "ex1.pbs needs a repair";
  }
  // Every page the demo lesson links to exists.
  for (const auto& entry : std::filesystem::directory_iterator(DemoDir())) {
    if (entry.path().extension() != ".htm") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1)) {
      const std::string href = text.substr(at + 6, text.find('"', at + 6) - at - 6);
      if (href.find("molvokey.htm#") != std::string::npos || href.rfind('#', 0) == 0) continue;
      const std::string file = href.substr(0, href.find('#'));
      EXPECT_TRUE(std::filesystem::exists(entry.path().parent_path() / file))
          << entry.path().filename() << " links to a missing " << file;
    }
  }
}
