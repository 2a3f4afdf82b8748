// The debugger session: the step timer's bursts on a fake clock, animation
// speeds, a run into a breakpoint, step-over, and the state at every stop
// compared with vex8run on the same program.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMouseEvent>
#include <fstream>
#include <sstream>

#include "tests/micro/ui/DebuggerTestKit.h"
#include "tests/common/TestPaths.h"

namespace {

using namespace debuggertest;
using namespace vex8;

// Calls the timer's handler directly, so exactly one burst runs, and measures it by instructions
// and clock reads. The clock moves 1 ms per read: one read at the start and one after each of 100
// slices make 101 reads and 501,300 instructions. With an OUT in the first slice the burst ends at
// 5013 instructions, with the starting read alone.
TEST(Session, FirstBurstEndsAfterAHundredSlicesOrAtTheFirstSliceWithOut) {
  struct TCaseType {
    const char* Name;
    std::vector<std::string> Program;
    int64_t Instructions;
    int ClockReads;
  };
  const TCaseType cases[] = {
      {"loop without OUT", {"LOOP: INC A", "  JP LOOP"}, 100 * 5013, 101},
      {"loop with OUT", {"LOOP: INC A", "  OUT (0),A", "  JP LOOP"}, 5013, 1},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.Name);
    TDebugger d;
    ASSERT_TRUE(d.Load(c.Program));
    d.E().Action("Run")->trigger();
    ASSERT_TRUE(d.E().StepTimer()->isActive());
    // Discards reads made while loading and starting, so the count below belongs to the burst.
    d.ClockReads = 0;
    d.E().StepTimerWork();  // the timer's first tick
    EXPECT_EQ(d.E().LastBurstCount(), c.Instructions);
    EXPECT_EQ(d.ClockReads, c.ClockReads);       // at the start, then per slice of 5013 until an OUT was seen
    EXPECT_TRUE(d.E().StepTimer()->isActive());  // the run goes on
    EXPECT_FALSE(d.E().Action("Run")->isEnabled());
    EXPECT_TRUE(d.E().Action("Pause")->isEnabled());
    d.E().Action("Pause")->trigger();
    // Waiting lets the event loop deliver the stop; the buttons are checked after that.
    EXPECT_TRUE(d.WaitStopped());
    EXPECT_TRUE(d.E().Action("Run")->isEnabled());
  }
}

TEST(Session, AnimationIntervalsFollowTheSpeedBar) {
  TDebugger d;
  const std::pair<int, int> cases[] = {{1, 1000}, {4, 500}, {50, 23}, {100, 7}};
  for (auto [position, millis] : cases) {
    EXPECT_EQ(vex8::ui::TEmulatorWindow::AnimationInterval(position), millis) << position;
    d.E().SpeedBar()->setValue(position);
    EXPECT_EQ(d.Cpu().AnimationInterval, millis) << position;
  }
  // The loop left position 100 and 7 ms behind, so reading 4 and 500 ms shows that the
  // out-of-range value was replaced and passed on to the CPU.
  d.E().SetAnimationSpeed(0);  // outside 1..100
  EXPECT_EQ(d.E().GetAnimationSpeed(), 4);
  EXPECT_EQ(d.Cpu().AnimationInterval, 500);
}

// vex8run's report after N instructions of Program.
std::map<std::string, std::string> RunTool(const std::vector<std::string>& program, int instructions) {
  // The folder must outlive the runner; it is removed when this function returns, after the report
  // has been read.
  testing_support::TTempDir dir;
  const std::string path = (dir.path() / "p.vx8").string();
  {
    // Binary mode keeps the line ends as the CR LF written below on platforms that translate
    // newlines.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : program) out << l << "\r\n";
  }
  return vex8test::RunnerReport(path, instructions);
}

// The debugger's state in vex8run's terms.
void ExpectSameAsTool(TDebugger& d, const std::vector<std::string>& program, int instructions) {
  // Built with the tests: a missing runner fails rather than skips.
  ASSERT_TRUE(std::filesystem::exists(testing_support::ToolsDir() / "vex8run")) << "vex8run not built";
  // The map is not const because operator[] is used on it. A name absent from the report yields an
  // empty string, which shows up as a mismatch instead of an exception.
  std::map<std::string, std::string> tool = RunTool(program, instructions);
  TVEX8Cpu& cpu = d.Cpu();
  const std::pair<const char*, int> regs8[] = {{"A", rA}, {"F", rF}, {"B", rB}, {"C", rC},
                                               {"D", rD}, {"E", rE}, {"H", rH}, {"L", rL}};
  for (auto [name, index] : regs8) EXPECT_EQ(Hex(cpu.GetRegister(index), 2), tool[name]) << name;
  const std::pair<const char*, int> regs16[] = {{"PC", rPC}, {"SP", rSP}, {"IX", rIX}, {"IY", rIY}};
  for (auto [name, index] : regs16) EXPECT_EQ(Hex(cpu.GetRegister(index), 4), tool[name]) << name;
  EXPECT_EQ(std::to_string(cpu.GetTotalCycles()), tool["CYCLES"]);
  // What the views show is the same.
  EXPECT_EQ(d.E().Registers()->Edit(rA)->text().toStdString(), tool["A"]);
  EXPECT_EQ(d.E().Registers()->Edit(rB)->text().toStdString(), tool["B"]);
  EXPECT_EQ(d.E().Registers()->PCBox()->currentText().toStdString(), tool["PC"]);
  EXPECT_EQ(d.E().CounterLabel(0)->text().toStdString(), TVEX8Cpu::FormatCount(cpu.GetTotalCycles()));
  // Takes single flags out of F: with F = 41h, bit 6 and bit 0 are both 1, so both buttons must
  // read "1".
  const int f = cpu.GetRegister(rF);
  EXPECT_EQ(d.E().Registers()->BitButton(rF, 6)->text().toStdString(), std::to_string((f >> 6) & 1));  // Z
  EXPECT_EQ(d.E().Registers()->BitButton(rF, 0)->text().toStdString(), std::to_string(f & 1));         // C
}

// Clicks the object-code row of an address (compact view).
void ClickCodeRow(TDebugger& d, int32_t address) {
  vex8::ui::TObjCodeView* view = d.E().CodeView();
  // The CPU's row index serves directly as the model row, which holds in the compact layout. A
  // negative index means that no row starts at the address.
  const int32_t index = d.Cpu().FindRowIndex(address);
  ASSERT_GE(index, 0);
  // Scroll before asking for the rectangle: visualRect is in viewport coordinates, and a click
  // outside the visible part would miss the row.
  view->scrollTo(view->model()->index(index, 0));
  const QRect rect = view->visualRect(view->model()->index(index, 3));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  ASSERT_EQ(view->Selection().Address, address);
}

// The run must stop before the instruction at the breakpoint: three loads, nine loop instructions,
// CALL, INC A, RET and the store make 16. A further step then executes BRK's one-byte INC A,
// giving 17 instructions and PC 0013h.
TEST(Session, RunIntoABreakpointThenStepOverTheCall) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load(CallProgram()));
  ASSERT_EQ(d.E().Assembler().FindSymbol("BRK")->Value, kBreakAddress);
  ClickCodeRow(d, kBreakAddress);
  bool state = false;
  int32_t line = -1;
  ASSERT_TRUE(d.E().ToggleBreakPoint(state, line));
  EXPECT_TRUE(state);
  // Source lines count from 0: "BRK: INC A" is the ninth line of CallProgram.
  EXPECT_EQ(line, 8);
  const QModelIndex breakRow = d.E().CodeView()->model()->index(d.Cpu().FindRowIndex(kBreakAddress), 0);
  EXPECT_EQ(breakRow.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));

  d.E().Action("Run")->trigger();
  ASSERT_TRUE(d.WaitStopped());
  EXPECT_EQ(d.Cpu().GetRegister(rPC), kBreakAddress);
  ASSERT_EQ(d.E().InfoList()->count(), 1);
  const QString info = d.E().InfoList()->item(0)->text();
  EXPECT_TRUE(info.contains(QStringLiteral("0012h"))) << info.toStdString();
  EXPECT_EQ(d.E().InfoList()->item(0)->data(Qt::UserRole).toInt(), evBreakpoint);
  EXPECT_TRUE(d.E().InfoList()->item(0)->toolTip().startsWith(QStringLiteral("A Break-Point, defined by the user")));
  // The current row is the breakpoint's: magenta.
  EXPECT_EQ(breakRow.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 255));
  ExpectSameAsTool(d, CallProgram(), 16);

  // Step from the breakpoint executes the instruction there.
  d.E().Action("Step")->trigger();
  ASSERT_TRUE(d.WaitStopped());
  EXPECT_EQ(d.Cpu().GetRegister(rPC), kBreakAddress + 1);
  ExpectSameAsTool(d, CallProgram(), 17);
}

// Compares with a fresh run of the tool at each stop, so a difference is reported at the first
// step that causes it. Three loads and three passes of three instructions reach the CALL after 12
// steps; the next step covers CALL, INC A and RET, hence 15.
TEST(Session, StepOverStopsAfterTheCallAndEveryStopMatchesTheTool) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load(CallProgram()));
  d.E().Action("Over")->trigger();
  EXPECT_TRUE(d.Cpu().StepOverMode);
  EXPECT_TRUE(d.E().Action("Over")->isChecked());
  int done = 0;
  while (d.Cpu().GetRegister(rPC) != kCallAddress) {
    d.E().Action("Step")->trigger();
    ASSERT_TRUE(d.WaitStopped());
    ++done;
    ExpectSameAsTool(d, CallProgram(), done);
    // Ends the loop if PC never lands on the CALL.
    ASSERT_LT(done, 20);
  }
  EXPECT_EQ(done, 12);
  d.E().Action("Step")->trigger();  // CALL, INC A, RET at full speed
  ASSERT_TRUE(d.WaitStopped());
  EXPECT_EQ(d.Cpu().GetRegister(rPC), kAfterCall);
  ExpectSameAsTool(d, CallProgram(), 15);
}

// Press and release are sent separately because the held state has its own checks: counters
// blanked and timer stopped. Release restarts the timer at 100 ms, and PC is read before a tick
// can move it from 0.
TEST(Session, ResetWhileRunningPausesAndReleasingGoesOnFromZero) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load({"LOOP: INC A", "  OUT (0),A", "  JP LOOP"}));
  d.E().Action("Run")->trigger();
  QTest::qWait(30);
  QTest::mousePress(d.E().ResetButton(), Qt::LeftButton);
  EXPECT_EQ(d.E().CounterLabel(0)->text(), QStringLiteral("---"));
  EXPECT_FALSE(d.E().StepTimer()->isActive());
  QTest::mouseRelease(d.E().ResetButton(), Qt::LeftButton);
  EXPECT_EQ(d.E().StepTimer()->interval(), 100);
  EXPECT_TRUE(d.E().StepTimer()->isActive());
  EXPECT_EQ(d.Cpu().GetRegister(rPC), 0);
  d.E().Action("Pause")->trigger();
  EXPECT_TRUE(d.WaitStopped());
}

// The program loops forever, so the timer can stop here only through Finalize. The window object
// itself lives on until reset, which allows its timer to be queried after Finalize.
TEST(Session, TheStepTimerStopsBeforeTheModelIsFreed) {
  auto d = std::make_unique<TDebugger>();
  ASSERT_TRUE(d->Load({"LOOP: INC A", "  JP LOOP"}));
  d->E().Action("Run")->trigger();
  ASSERT_TRUE(d->E().StepTimer()->isActive());
  d->E().Finalize();
  EXPECT_FALSE(d->E().StepTimer()->isActive());
  QTest::qWait(20);  // a tick now would reach the freed model
  d.reset();
}

// The request is raised before the run and stays pending until MAIN has set SP and executed EI.
// Acceptance must release the button and return the level to high. INC B at 38h is the one
// instruction that changes B, so it marks that the handler ran.
TEST(Session, InterruptButtonIsReleasedWhenTheInterruptIsAccepted) {
  TDebugger d;
  ASSERT_TRUE(d.Load({"  JP MAIN", "  ORG 38H", "  INC B", "  EI", "  RET", "MAIN: LD SP,0A000H", "  EI", "LOOP: INC A",
                      "  JP LOOP"}));
  d.E().IntButton()->click();
  EXPECT_TRUE(d.E().IntButton()->isChecked());
  EXPECT_EQ(d.Cpu().GetIntLevel(), kLevelLow);
  d.E().Action("Run")->trigger();
  // Polls for about one second at most, letting timer ticks run between looks.
  for (int i = 0; i < 200 && d.E().IntButton()->isChecked(); ++i) QTest::qWait(5);
  EXPECT_FALSE(d.E().IntButton()->isChecked());
  EXPECT_EQ(d.Cpu().GetIntLevel(), kLevelHigh);
  d.E().Action("Pause")->trigger();
  EXPECT_TRUE(d.WaitStopped());
  EXPECT_GE(d.Cpu().GetRegister(rB), 1);
}

}  // namespace

namespace {

using namespace debuggertest;

TEST(Session, ForcePCToTheSelectedRowAndClearThePartialCounter) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load(CallProgram()));
  for (int i = 0; i < 3; ++i) {
    d.E().Action("Step")->trigger();
    ASSERT_TRUE(d.WaitStopped());
  }
  const uint64_t total = d.Cpu().GetTotalCycles();
  ASSERT_GT(total, 0u);
  // Nothing has cleared the partial counter yet, so it still equals the total; after the click the
  // two must differ.
  EXPECT_EQ(d.E().CounterLabel(1)->text().toStdString(), vex8::TVEX8Cpu::FormatCount(total));
  QToolButton* partial = nullptr;
  // Finds the button by its caption, so a changed caption fails the check below.
  for (QToolButton* b : d.E().findChildren<QToolButton*>())
    if (b->text() == QStringLiteral("Partial:")) partial = b;
  ASSERT_NE(partial, nullptr);
  QTest::mouseClick(partial, Qt::LeftButton);
  EXPECT_EQ(d.E().CounterLabel(1)->text(), QStringLiteral("0"));
  EXPECT_EQ(d.Cpu().GetPartialCycles(), 0u);
  EXPECT_EQ(d.Cpu().GetTotalCycles(), total);

  ClickCodeRow(d, kCallAddress);
  // Takes the address from the row selected by the click above.
  d.E().ForcePC();
  EXPECT_EQ(d.Cpu().GetRegister(vex8::rPC), kCallAddress);
  EXPECT_EQ(d.E().Registers()->PCBox()->currentText(), QStringLiteral("000C"));
  // The PC box offers the assembled addresses only; choosing one sets PC.
  d.E().Registers()->PCBox()->setCurrentIndex(d.Cpu().FindRowIndex(kBreakAddress));
  EXPECT_EQ(d.Cpu().GetRegister(vex8::rPC), kBreakAddress);
  EXPECT_FALSE(d.E().Registers()->PCBox()->isEditable());
}

}  // namespace
