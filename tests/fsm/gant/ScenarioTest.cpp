// The whole path a user takes: a new chart drawn with the tools, properties
// set in the property window, saved, checked by fsmtool, saved again over
// itself, exported as VHDL that GHDL accepts.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <fstream>
#include <iterator>

#include "fsm/ui/VHDLCodeWindow.h"
#include "fsm/ui/Properties.h"
#include "fsm/VHDLGenerator.h"
#include "tests/fsm/gant/GantTestKit.h"
#include "tests/fsm/GhdlTestKit.h"
#include "tests/common/RecordingHost.h"

using namespace ganttest;

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Places a block with its tool: a press and release at its centre.
void PlaceBlock(TTestWindow& w, const char* tool, QPoint centre) {
  w.Trigger(tool);
  Click(w.View(), centre);
}

// Traces one line from A to B (chart units) with the line tool.
void TraceLine(TTestWindow& w, int x1, int y1, int x2, int y2) {
  w.Trigger("ToolLine");
  Drag(w.View(), Px(x1, y1), Px(x2, y2));
}

void CheckItem(QListWidget* list, const std::string& name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().toStdString() == name) list->item(i)->setCheckState(Qt::Checked);
}

// Selects the block whose rectangle holds the point with a click.
void SelectAt(TTestWindow& w, int x, int y) {
  w.Trigger("ToolSelection");
  Click(w.View(), Px(x, y));
  ASSERT_EQ(w.Chart().Selection.size(), 1u) << x << "," << y;
}

}  // namespace

// s0 (reset) -> decision on A: 1 -> oval asserting W -> s1 (asserts Z); 0 -> s2;
// s1 and s2 back to s0.
void ganttest::DrawScenarioChart(TTestWindow& w, const std::vector<std::string>& moreInputs,
                                 const std::vector<std::string>& moreOutputs) {
  std::vector<std::string> inputs = {"A"}, outputs = {"Z", "W"};
  inputs.insert(inputs.end(), moreInputs.begin(), moreInputs.end());
  outputs.insert(outputs.end(), moreOutputs.begin(), moreOutputs.end());
  NewChart(w, inputs, outputs, {"X", "Y"});
  ASSERT_NE(w.Form().ChartView(), nullptr);
  ASSERT_EQ(w.View().Zoom(), 4);
  PlaceBlock(w, "ToolState", Px(120, 50));        // s0 at (100, 40)
  PlaceBlock(w, "ToolDecision", Px(120, 120));    // square at (100, 100)
  PlaceBlock(w, "ToolCondOutput", Px(200, 170));  // oval at (180, 160)
  PlaceBlock(w, "ToolState", Px(200, 230));       // s1 at (180, 220)
  PlaceBlock(w, "ToolState", Px(120, 230));       // s2 at (100, 220)
  ASSERT_EQ(w.Chart().Objects().size(), 5u);
  TraceLine(w, 120, 60, 120, 100);   // s0 -> decision
  TraceLine(w, 140, 120, 200, 120);  // exit 1 across
  TraceLine(w, 200, 120, 200, 160);  // down to the oval
  TraceLine(w, 200, 180, 200, 220);  // oval -> s1
  TraceLine(w, 120, 140, 120, 220);  // exit 0 -> s2
  TraceLine(w, 120, 240, 120, 260);  // s2 back: down, left, up, right, down
  TraceLine(w, 120, 260, 40, 260);
  TraceLine(w, 40, 260, 40, 20);
  TraceLine(w, 40, 20, 120, 20);
  TraceLine(w, 120, 20, 120, 40);
  TraceLine(w, 200, 240, 200, 280);  // s1 back, joining the track at (40, 20)
  TraceLine(w, 200, 280, 20, 280);
  TraceLine(w, 20, 280, 20, 20);
  TraceLine(w, 20, 20, 40, 20);
  ASSERT_EQ(w.Chart().Objects().size(), 19u);

  TPropertiesWindow* prop = w.Form().Properties();
  ASSERT_NE(prop, nullptr);
  const struct {
    int x, y;
    const char* name;
    const char* output;
    bool reset;
  } states[] = {{120, 50, "s0", nullptr, true}, {200, 230, "s1", "Z", false}, {120, 230, "s2", nullptr, false}};
  for (const auto& s : states) {
    SelectAt(w, s.x, s.y);
    ASSERT_TRUE(prop->StateGroup->isVisible());
    prop->EditStateName->clear();
    QTest::keyClicks(prop->EditStateName, QString::fromLatin1(s.name));
    if (s.output) CheckItem(prop->StateOutputCheckListBox, s.output);
    if (s.reset) prop->ResetCheckBox->click();
  }
  SelectAt(w, 120, 120);
  ASSERT_TRUE(prop->ConditionGroup->isVisible());
  CheckItem(prop->InputCheckListBox, "A");
  SelectAt(w, 200, 170);
  ASSERT_TRUE(prop->CondOutputGroup->isVisible());
  CheckItem(prop->CondOutputsCheckListBox, "W");
  w.Trigger("ToolSelection");
  Click(w.View(), Px(400, 400));  // nothing there: the selection goes
}

TEST(GantScenario, DrawSaveCheckExportVhdl) {
  TTestWindow w;
  testing_support::TTempDir dir;
  DrawScenarioChart(w);
  TChartModel& chart = w.Chart();
  EXPECT_TRUE(w.Form().Modified());
  EXPECT_EQ(chart.FindStateByCode(0)->Name, "s0");
  EXPECT_EQ(chart.FindStateByCode(1)->Name, "s1");
  EXPECT_EQ(chart.FindStateByCode(2)->Name, "s2");
  EXPECT_EQ(chart.FindStateByCode(1)->Outputs[0], "Z");
  EXPECT_EQ(chart.CheckChart(), TChartCheck::Ok) << ChartErrorMessage(chart.CheckChart());

  const auto file = dir.path() / "machine.fsm";
  w.Rec->FileAnswers = {file.string()};
  w.Trigger("FileSave");  // no own name yet: the dialog asks
  ASSERT_TRUE(std::filesystem::exists(file)) << (w.Rec->Boxes.empty() ? "" : w.Rec->Boxes.back());
  EXPECT_FALSE(w.Form().Modified());
  EXPECT_EQ(w.Form().windowTitle().toStdString(), "Finite State Machine Simulator - [machine.fsm]");
  EXPECT_TRUE(w.Rec->Boxes.empty()) << w.Rec->Boxes.front();

  const auto tool = testing_support::ToolsDir() / "fsmtool";
  if (std::filesystem::exists(tool)) {
    int status = -1;
    EXPECT_EQ(testing_support::RunCommand(tool.string() + " check '" + file.string() + "'", &status), "0 No error\n");
  }

  const std::string first = ReadAll(file);
  w.Rec->FileAnswers = {file.string()};
  w.Trigger("FileSaveAs");
  const auto backup = dir.path() / "machine.~fsm";
  ASSERT_TRUE(std::filesystem::exists(backup));
  EXPECT_EQ(ReadAll(backup), first);

  // Export VHDL: the text of the model's own generator, byte for byte.
  const auto vhd = dir.path() / "machine.vhd";
  OnModal<TVHDLCodeWindow>([&](TVHDLCodeWindow& d) {
    w.Rec->FileAnswers = {vhd.string()};
    QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
    QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
  });
  w.Trigger("FileExportVHDL");
  ASSERT_TRUE(std::filesystem::exists(vhd));
  TMachineModel fresh;
  ASSERT_EQ(fresh.LoadFromFile(file.string()), TLoadResult::Ok);
  testing_support::TRecordingHost host;
  ASSERT_TRUE(fresh.PrepareTable(host));
  TVHDLGenerator generator(fresh.Chart);
  generator.DateTimeText = [] { return std::string(kFixedDate); };
  std::string expected;
  ASSERT_TRUE(generator.BuildSaveVHDLFile("machine", fresh.Signals, &expected, host));
  EXPECT_EQ(ReadAll(vhd), expected);
  // The conversion service's text differs only in its date line.
  const std::string service = ServiceVHDL(file);
  ASSERT_FALSE(service.empty());
  EXPECT_EQ(WithoutDateLine(service), WithoutDateLine(expected));

  if (!fsmtest::HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  for (const std::string standard : {"93c", "08"}) {
    std::string log;
    ASSERT_TRUE(fsmtest::GhdlAnalyse(dir.path(), "machine.vhd", standard, &log)) << log;
    int status = -1;
    log = testing_support::RunCommand("cd '" + dir.path().string() + "' && ghdl -e --std=" + standard +
                                          " --workdir=work" + standard + " machine 2>&1",
                                      &status);
    EXPECT_EQ(status, 0) << standard << ": " << log;
  }
}
