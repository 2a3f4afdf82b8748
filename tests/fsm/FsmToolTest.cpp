// The fsmtool driver gives what the library gives.

#include <gtest/gtest.h>

#include "tests/fsm/FsmTestKit.h"
#include "fsm/VHDLGenerator.h"
#include "tests/fsm/GhdlTestKit.h"
#include "tests/common/RecordingHost.h"
#include "tests/common/TestPaths.h"

using namespace gant;
using namespace fsmtest;

namespace {

std::string Tool() { return (testing_support::ToolsDir() / "fsmtool").string(); }

// Cuts from the date marker to the end of that line and keeps the newline, so texts generated at
// different moments compare equal. Text without the marker comes back unchanged.
std::string DropDateLine(const std::string& text) {
  const auto at = text.find("-- VHDL Code generated on (");
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(text.find('\n', at));
}

}  // namespace

TEST(FsmTool, CheckStepAndVhdl) {
  if (!std::filesystem::exists(Tool())) GTEST_SKIP() << "fsmtool not built";
  testing_support::TTempDir dir;
  testing_support::TRecordingHost host;
  const auto file = dir.path() / "toggle.fsm";
  TMachineModel m;
  SetSignals(m, {"A", "B"}, {"Z"}, 2);
  BuildChart(ToggleChart("b"), m.Chart);
  m.Chart.AnalyzeChart();
  ASSERT_TRUE(m.WriteFile(file.string(), host));

  int status = -1;
  EXPECT_EQ(testing_support::RunCommand(Tool() + " check " + file.string(), &status), "0 No error\n");
  EXPECT_EQ(status, 0);

  // The comment and the blank line give no output, so four vectors give four lines. A=1 moves a to
  // b (code 1, Z=1). From b the chart returns to a without testing A, so the X in the last vector
  // has no effect; B is tested nowhere.
  WriteText(dir.path() / "stimulus.txt", "# A B\n10\n0 0\n\n1X\r\nX1\n");
  EXPECT_EQ(testing_support::RunCommand(
                Tool() + " step " + file.string() + " " + (dir.path() / "stimulus.txt").string(), &status),
            "1 1\n0 0\n1 1\n0 0\n");
  EXPECT_EQ(status, 0);
  // Three digits for a machine with two inputs must be refused.
  WriteText(dir.path() / "bad.txt", "101\n");
  testing_support::RunCommand(
      Tool() + " step " + file.string() + " " + (dir.path() / "bad.txt").string() + " 2>/dev/null", &status);
  EXPECT_EQ(status, 1);

  TVHDLGenerator g(m.Chart);
  std::string expected;
  // The entity name has to match the stem of toggle.fsm, as the tool is given only the file path.
  ASSERT_TRUE(g.BuildSaveVHDLFile("toggle", m.Signals, &expected, host));
  EXPECT_EQ(DropDateLine(testing_support::RunCommand(Tool() + " vhdl " + file.string(), &status)),
            DropDateLine(expected));
  EXPECT_EQ(status, 0);

  // A chart that fails its check.
  TMachineModel bad;
  SetSignals(bad, {"A"}, {"Z"}, 2);
  // States a and A differ only in case, which counts as a duplicate. WriteFile still succeeds, and
  // the tool must name the same object after loading, so ids have to survive the file.
  BuildChart(ToggleChart("A"), bad.Chart);
  bad.Chart.AnalyzeChart();
  const auto badFile = dir.path() / "bad.fsm";
  ASSERT_TRUE(bad.WriteFile(badFile.string(), host));
  const int32_t faultId = bad.Chart.FaultObject->ID;
  EXPECT_EQ(testing_support::RunCommand(Tool() + " check " + badFile.string(), &status),
            "7 State Name Duplicated (object " + std::to_string(faultId) + ")\n");
  testing_support::RunCommand(Tool() + " vhdl " + badFile.string() + " 2>/dev/null", &status);
  EXPECT_EQ(status, 1);
  testing_support::RunCommand(Tool() + " check " + (dir.path() / "none.fsm").string() + " 2>/dev/null", &status);
  EXPECT_EQ(status, 3);
}
