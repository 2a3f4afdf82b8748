// The timing simulation, its painter, the ASM table window, the VHDL code
// window and the debug listing, driven through the main window as a user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fsm/AsmGrid.h"
#include "fsm/ui/AsmGridView.h"
#include "fsm/ui/VHDLCodeWindow.h"
#include "fsm/ui/DebugWindow.h"
#include "fsm/TimingSimulation.h"
#include "fsm/ui/TimingSimulationWindow.h"
#include "fsm/ui/TimingPainter.h"
#include "tests/fsm/gant/GantTestKit.h"
#include "tests/common/RecordingHost.h"

using namespace ganttest;

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scenario chart, saved, with the simulation started.
struct TSimFixture {
  TTestWindow w;
  testing_support::TTempDir dir;
  std::filesystem::path file;
  TTimingSimulationWindow* sim = nullptr;

  TSimFixture() {
    DrawScenarioChart(w);
    file = dir.path() / "machine.fsm";
    w.Rec->FileAnswers = {file.string()};
    w.Trigger("FileSave");
    w.Trigger("SimStart");
    sim = w.Form().Simulation();
  }
  void Clock() { QTest::mouseClick(sim->ClockButton(), Qt::LeftButton); }
  void ToggleA() { QTest::mouseClick(sim->InputButton(0), Qt::LeftButton); }
};

int CodeOf(const std::string& binary) { return static_cast<int>(std::stoul(binary, nullptr, 2)); }

}  // namespace

TEST(GantSimulation, ScenarioTableStimulusAndCopy) {
  TSimFixture f;
  ASSERT_NE(f.sim, nullptr) << (f.w.Rec->Boxes.empty() ? "" : f.w.Rec->Boxes.back());
  EXPECT_TRUE(f.w.Rec->Boxes.empty());
  // Editing is off while the simulation runs.
  for (const char* n : {"ToolState", "ToolLine", "SimStart", "EditInOutState", "ViewProperties", "EditSelectAll"})
    EXPECT_FALSE(f.w.Form().Action(n)->isEnabled()) << n;
  EXPECT_TRUE(f.w.Form().Action("SimStop")->isEnabled());
  EXPECT_EQ(f.w.View().Tool(), ToolNone);
  EXPECT_EQ(f.sim->InputButton(0)->text(), "A");

  // The ASM table: 8 rows equal cell for cell to the table the model builds.
  QTest::mouseClick(f.sim->TableButton(), Qt::LeftButton);
  TAsmGridView* grid = f.sim->Table();
  ASSERT_NE(grid, nullptr);
  TMachineModel fresh;
  ASSERT_EQ(fresh.LoadFromFile(f.file.string()), TLoadResult::Ok);
  testing_support::TRecordingHost host;
  ASSERT_TRUE(fresh.PrepareTable(host));
  const TAsmGridModel expected(fresh.Table, fresh.Signals);
  QAbstractItemModel* items = grid->Grid()->model();
  ASSERT_EQ(items->rowCount(), 8);
  ASSERT_EQ(items->columnCount(), expected.ColumnCount());
  for (int c = 0; c < expected.ColumnCount(); ++c) {
    EXPECT_EQ(items->headerData(c, Qt::Horizontal).toString().toStdString(), expected.Cell(c, 0));
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(items->index(r, c).data().toString().toStdString(), expected.Cell(c, r + 1)) << c << "," << r;
  }
  // A second click brings the same window forward.
  QTest::mouseClick(f.sim->TableButton(), Qt::LeftButton);
  EXPECT_EQ(f.sim->Table(), grid);

  // Stimulus A = 1, 0, 0: s0 -> s1 -> s0 -> s2, each column as fsmtool steps it.
  const TTimingSimulation& m = f.sim->Model();
  std::vector<std::string> seen;
  const int stimulus[] = {1, 0, 0};
  for (int a : stimulus) {
    if (m.InputValues()[0] != a) f.ToggleA();
    const int before = m.StateCode();
    f.ToggleA();
    f.ToggleA();  // input changes never change the state
    EXPECT_EQ(m.StateCode(), before);
    f.Clock();
    std::string line = std::to_string(CodeOf(m.StateHistory().back().CodeText)) + " ";
    for (size_t k = 0; k < 2; ++k) line += std::to_string(m.Samples().back()[2 + k]);
    seen.push_back(line);
  }
  std::vector<std::string> names;
  for (const auto& s : m.StateHistory()) names.push_back(s.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"s0", "s1", "s0", "s2"}));
  EXPECT_EQ(f.sim->StatePanel()->text().toStdString(), "STATE\ns2");
  EXPECT_EQ(f.w.View().Feedback().Shown, true);

  const auto tool = testing_support::ToolsDir() / "fsmtool";
  if (std::filesystem::exists(tool)) {
    const auto stim = f.dir.path() / "stimulus.txt";
    std::ofstream(stim) << "1\n0\n0\n";
    int status = -1;
    const std::string out =
        testing_support::RunCommand(tool.string() + " step '" + f.file.string() + "' '" + stim.string() + "'", &status);
    EXPECT_EQ(status, 0);
    std::istringstream lines(out);
    std::vector<std::string> reference;
    for (std::string l; std::getline(lines, l);) reference.push_back(l);
    ASSERT_EQ(reference.size(), 3u) << out;
    EXPECT_EQ(seen, reference);
  }

  // Copy Image with the timing window active: a picture on the clipboard.
  QGuiApplication::clipboard()->clear();
  f.w.Form().MdiArea()->setActiveSubWindow(f.w.Form().SimulationWindow());
  f.w.Trigger("EditCopyBitMap");
  const QImage picture = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.height(), 35 * (1 + 2 + 3));
  EXPECT_EQ(picture.width(), 40 * 4 + 40);

  // Stop Simulation after activity asks; No keeps the window and the table.
  f.w.Rec->Answers = {platform::IDNO};
  f.w.Trigger("SimStop");
  ASSERT_NE(f.w.Form().SimulationWindow(), nullptr);
  EXPECT_TRUE(f.w.Rec->Saw("Timing Simulation will be closed.\r\nWould you continue?"));
  f.w.Rec->Answers = {platform::IDYES};
  f.w.Trigger("SimStop");
  EXPECT_EQ(f.w.Form().SimulationWindow(), nullptr);
  EXPECT_EQ(f.sim = nullptr, nullptr);
  EXPECT_FALSE(f.w.View().Feedback().Shown);
  EXPECT_TRUE(f.w.Form().Action("ToolState")->isEnabled());
  EXPECT_TRUE(f.w.Form().Action("SimStart")->isEnabled());
  EXPECT_FALSE(f.w.Form().Action("SimStop")->isEnabled());
  for (QMdiSubWindow* s : f.w.Form().MdiArea()->subWindowList())
    EXPECT_NE(s->windowTitle(), "ASM Table") << "the table window goes with the timing window";
}

TEST(GantSimulation, AutomaticClockRatesRestartAndQuietClose) {
  TSimFixture f;
  ASSERT_NE(f.sim, nullptr);
  // Untouched: the close asks nothing.
  f.w.Trigger("SimStop");
  EXPECT_EQ(f.w.Form().SimulationWindow(), nullptr);
  EXPECT_TRUE(f.w.Rec->Boxes.empty());

  f.w.Trigger("SimStart");
  f.sim = f.w.Form().Simulation();
  ASSERT_NE(f.sim, nullptr);
  const struct { int position, period; } rates[] = {{0, 1100}, {5, 600}, {10, 100}};
  for (const auto& r : rates) {
    f.sim->SpeedBar()->setValue(r.position);
    QTest::mouseClick(f.sim->AutoClockButton(), Qt::LeftButton);
    EXPECT_TRUE(f.w.Clock->Active);
    EXPECT_EQ(f.w.Clock->Period, r.period) << r.position;
    QTest::mouseClick(f.sim->AutoClockButton(), Qt::LeftButton);
    EXPECT_FALSE(f.w.Clock->Active);
  }
  // Every tick is a clock event; a rate change while running takes effect.
  QTest::mouseClick(f.sim->AutoClockButton(), Qt::LeftButton);
  f.sim->SpeedBar()->setValue(0);
  EXPECT_EQ(f.w.Clock->Period, 1100);
  const int before = f.sim->Model().UsedColumns();
  for (int n = 0; n < 5; ++n) f.w.Clock->Fire();
  EXPECT_EQ(f.sim->Model().UsedColumns(), before + 5);
  EXPECT_TRUE(f.sim->RestartButton()->isEnabled());

  // Restart asks when touched, stops the clock and returns to the reset state.
  f.w.Rec->Answers = {platform::IDYES};
  QTest::mouseClick(f.sim->RestartButton(), Qt::LeftButton);
  EXPECT_TRUE(f.w.Rec->Saw("Timing Simulation will be restarted.\r\nAre you sure?"));
  EXPECT_FALSE(f.w.Clock->Active);
  EXPECT_FALSE(f.sim->Touched());
  EXPECT_EQ(f.sim->Model().UsedColumns(), 1);
  EXPECT_EQ(f.sim->Model().StateName(), "s0");
  EXPECT_EQ(f.sim->Model().InputValues()[0], 0);
  EXPECT_FALSE(f.sim->RestartButton()->isEnabled());

  // Closing with the clock running: the timer stops before the window goes.
  QTest::mouseClick(f.sim->AutoClockButton(), Qt::LeftButton);
  ASSERT_TRUE(f.w.Clock->Active);
  f.w.Rec->Answers = {platform::IDYES};
  f.w.Trigger("SimStop");
  EXPECT_EQ(f.w.Form().SimulationWindow(), nullptr);
  EXPECT_FALSE(f.w.Clock->Active);
  f.w.Clock->Fire();  // a late tick reaches nothing
}

TEST(GantSimulation, ManyColumnsKeepTheNewestInViewAndFactsBounded) {
  TSimFixture f;
  ASSERT_NE(f.sim, nullptr);
  QTest::mouseClick(f.sim->AutoClockButton(), Qt::LeftButton);
  for (int n = 0; n < 300; ++n) {
    if (n % 7 == 0) f.ToggleA();
    f.w.Clock->Fire();
  }
  const int used = f.sim->Model().UsedColumns();
  EXPECT_EQ(used, 301);
  const int visible = f.sim->VisibleColumns();
  ASSERT_GT(visible, 1);
  EXPECT_EQ(f.sim->FirstColumnShown(), used - visible);
  // One fact per (state, output) at most, however long it runs.
  EXPECT_LE(f.sim->Model().FactCount(), 3u * 2u);
  EXPECT_TRUE(f.sim->Model().IsConditionalOutput("s0", "W"));
  EXPECT_FALSE(f.sim->Model().IsConditionalOutput("s1", "Z"));
  // The painter stops at the visible edge.
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  f.sim->Painter().DX = 0;
  f.sim->Painter().Draw(p, f.sim->Model(), 0, 0, img.width(), TPaintTarget::PaintBox);
  EXPECT_LE(f.sim->Painter().DX, img.width() + 40);
}

namespace {

// White pixels between x+1 and x+29 on row Y-10 of column N.
std::vector<int> EdgesIn(const QImage& img, int column, int row) {
  const int x = 40 * column, y = TTimingChartPainter::Baseline(row) - 10;
  std::vector<int> at;
  for (int dx = 1; dx < 30; ++dx)
    if (img.pixel(x + dx, y) == qRgb(255, 255, 255)) at.push_back(dx);
  return at;
}

}  // namespace

TEST(GantSimulation, PainterEdgeOffsetsFromTheImage) {
  TSimFixture f;
  ASSERT_NE(f.sim, nullptr);
  // Rows: 1 A, 2 Z, 3 W.  See the comments for what each column holds.
  f.ToggleA();  // col 0: s0, A = 1, W = 1
  f.Clock();    // col 1: s1 (Z rises with the state)
  f.ToggleA();  //        A falls during the period
  f.Clock();    // col 2: s0, A = 0, W = 0
  f.ToggleA();  //        A = 1: W rises; the state changed and W depends on A
  f.Clock();    // col 3: s1, A = 1
  f.Clock();    // col 4: s0 with A = 1 (W = 1) ...
  f.ToggleA();  //        ... A = 0: W = 0 as in col 3: a spike
  f.Clock();    // col 5: s2, newest
  QImage img(40 * 8, 300, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    f.sim->Painter().DX = 0;
    f.sim->Painter().Draw(p, f.sim->Model(), 0, 0, img.width(), TPaintTarget::PaintBox);
  }
  const struct {
    int column, row;
    std::vector<int> edges;
  } cases[] = {
      {0, 1, {}},      {0, 3, {}},   // the first drawn column has no edges
      {1, 2, {4}},                   // a state output with the state
      {1, 1, {10}},                  // an input toggled during the period
      {2, 3, {12}},                  // conditional output, state changed, depends on the changed input
      {2, 1, {10}},    {2, 2, {4}},  //
      {4, 3, {4, 12}},               // the spike of the other value
  };
  for (const auto& c : cases) EXPECT_EQ(EdgesIn(img, c.column, c.row), c.edges) << c.column << "/" << c.row;
  // A scrolled view: its first column shows no edges either.
  QImage scrolled(40 * 6, 300, QImage::Format_RGB32);
  scrolled.fill(Qt::black);
  {
    QPainter p(&scrolled);
    f.sim->Painter().DX = 0;
    f.sim->Painter().Draw(p, f.sim->Model(), 1, 0, scrolled.width(), TPaintTarget::PaintBox);
  }
  EXPECT_EQ(EdgesIn(scrolled, 0, 2), std::vector<int>{});
  EXPECT_EQ(EdgesIn(scrolled, 1, 3), std::vector<int>{12});
}

TEST(GantSimulation, StateNamesCutToThreeCharacters) {
  TSimFixture f;
  ASSERT_NE(f.sim, nullptr);
  auto render = [&](const std::string& name) {
    TMachineModel m;
    EXPECT_EQ(m.LoadFromFile(f.file.string()), TLoadResult::Ok);
    testing_support::TRecordingHost host;
    EXPECT_TRUE(m.PrepareTable(host));
    const_cast<TObjRecord*>(m.Chart.FindStateByCode(0))->Name = name;
    TTimingSimulation sim(m.Table, m.Chart);
    EXPECT_EQ(sim.StateName(), name);
    QImage img(80, 250, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    TTimingChartPainter painter;
    painter.Draw(p, sim, 0, 0, img.width(), TPaintTarget::PaintBox);
    return img;
  };
  EXPECT_EQ(render("start"), render("sta"));
  EXPECT_NE(render("start"), render("stb"));
}

TEST(GantVhdlWindow, SaveWritesTheServiceTextAndCopyTakesAll) {
  TTestWindow w;
  testing_support::TTempDir dir;
  DrawScenarioChart(w);
  const auto file = dir.path() / "machine.fsm";
  w.Rec->FileAnswers = {file.string()};
  w.Trigger("FileSave");
  const auto vhd = dir.path() / "machine.vhd";
  std::string shown;
  OnModal<TVHDLCodeWindow>([&](TVHDLCodeWindow& d) {
    EXPECT_EQ(d.windowTitle(), "VHDL Code");
    w.Rec->FileAnswers = {vhd.string()};
    QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
    QTest::mouseClick(d.CopyButton(), Qt::LeftButton);
    shown = d.Memo()->toPlainText().toStdString();
    QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
  });
  w.Trigger("FileExportVHDL");
  ASSERT_TRUE(std::filesystem::exists(vhd));
  const std::string saved = ReadAll(vhd);
  const std::string service = ServiceVHDL(file);
  ASSERT_FALSE(service.empty());
  EXPECT_EQ(WithoutDateLine(saved), WithoutDateLine(service));
  EXPECT_NE(saved.find(std::string("-- VHDL Code generated on (") + kFixedDate + ")"), std::string::npos);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), shown);
  EXPECT_NE(shown.find("ENTITY machine IS"), std::string::npos);
}

TEST(GantDebugWindow, ListsTheChartAndNamesUnknownKinds) {
  TTestWindow w;
  DrawScenarioChart(w);
  w.Trigger("ToolLine");
  w.Trigger("FSMDebug");
  TDebugWindow* d = w.Form().DebugWindow();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "m-GNT Debug Window");
  EXPECT_EQ(d->CountLabel(1)->text(), "Count=19");
  EXPECT_EQ(d->CountLabel(2)->text(), "Count3=0");
  EXPECT_EQ(d->Memo(1)->toPlainText().count('\n'), 19);
  EXPECT_TRUE(d->Memo(11)->toPlainText().isEmpty());
  EXPECT_EQ(w.View().Tool(), ToolSelect);
  const struct {
    unsigned kind;
    const char* name;
  } kinds[] = {{0, "rettangolo"}, {6, "romboC10"}, {7, "linea"}, {8, "unknown kind 8"}, {255, "unknown kind 255"}};
  for (const auto& k : kinds) EXPECT_EQ(TDebugWindow::KindName(k.kind), k.name);
}

TEST(GantSimulation, AsmTablePlaceIsKeptAcrossWindows) {
  TSimFixture f;
  ASSERT_NE(f.sim, nullptr);
  QTest::mouseClick(f.sim->TableButton(), Qt::LeftButton);
  ASSERT_NE(f.sim->TableWindow(), nullptr);
  f.sim->TableWindow()->setGeometry(30, 40, 420, 260);
  f.sim->TableWindow()->close();  // the user's close keeps its place
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(f.sim->Table(), nullptr);
  EXPECT_EQ(f.w.Form().Options().AsmGrid_Left, 30);
  EXPECT_EQ(f.w.Form().Options().AsmGrid_Width, 420);
  QTest::mouseClick(f.sim->TableButton(), Qt::LeftButton);
  ASSERT_NE(f.sim->TableWindow(), nullptr);
  EXPECT_EQ(f.sim->TableWindow()->geometry(), QRect(30, 40, 420, 260));
  f.sim->TableWindow()->setGeometry(50, 60, 400, 250);
  f.w.Trigger("SimStop");  // untouched: closes at once, with the table
  EXPECT_EQ(f.w.Form().SimulationWindow(), nullptr);
  EXPECT_EQ(f.w.Form().Options().AsmGrid_Top, 60);
}
