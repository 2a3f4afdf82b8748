// A VEX8 board in the timing window: its windows from the track menus, the
// value grid's object-code entry on the instruction track, and the step
// button of the board's own window, which runs one instruction.

#include <QMenu>
#include <QTableWidget>
#include <fstream>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/database/AuxData.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/BoardWindow.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/timing/ui/TimingWindow.h"

namespace {

using namespace editortest;
using zelk::ui::TBoardWindow;

class TimingBoard : public TEditorFixture {
 protected:
  void SetUp() override {
    TEditorFixture::SetUp();
    Form().Settings().ClockAnimated = false;
  }
  void TearDown() override {
    if (Form().TimingWindow()) Boxes().Answers.assign(8, platform::IDNO);
    TEditorFixture::TearDown();
  }
  // A board with a program, its !Reset and !Int held high.
  void BuildBoard() {
    board_ = Place("CmpCPUBoard", {100, 80});
    ASSERT_TRUE(board_);
    const TGridPoint reset = zelktest::PinAt(*board_, 1), intLine = zelktest::PinAt(*board_, 2);
    TDigitComp* vcc = Place("CmpInputVcc", {reset.X - 30, reset.Y - 10});
    ASSERT_TRUE(vcc);
    const TGridPoint v = PinFrom(*vcc, 0);
    DrawWire({v, {reset.X - 6, v.Y}, {reset.X - 6, reset.Y}, reset});
    DrawWire({{reset.X - 6, reset.Y}, {reset.X - 6, intLine.Y}, intLine});
    FileAnswers().push_back(Source("loop.vx8", {"LOOP: LD A,1", "      INC A", "      JP LOOP"}));
    MouseClick(RegionPoint(*board_, zelk::TVEX8Region::Processor), Qt::RightButton);
    Pump();
    zelk::ui::TContextMenu* menu = zelk::ui::TContextMenu::Of(Form());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Entry("SimVEX8LoadFlashROM")->isVisible());
    menu->Entry("SimVEX8LoadFlashROM")->trigger();
    menu->Popup()->hide();
    Pump();
    ASSERT_TRUE(Window()->IsProgramLoaded());
    for (int w = 0; w < 6; ++w)
      if (Window()->Floating(w)) Window()->Floating(w)->hide();
  }
  TBoardWindow* Window() { return dynamic_cast<TBoardWindow*>(zelk::BoardWindowOf(*board_)); }
  zelk::ui::TTimingWindow& W() { return *Form().TimingWindow(); }
  zelk::TTimingDiagram& D() { return Form().CircuitDocument().Diagram(); }
  int BoardTrack() { return D().TrackOfComponent(board_->ObservedIndex); }
  void Trigger(const char* name) {
    ASSERT_NE(W().Action(name), nullptr) << name;
    W().Action(name)->trigger();
    Pump();
  }
  void OpenTiming() {
    Form().Action("SimTimingMode")->trigger();
    Pump();
    ASSERT_NE(Form().TimingWindow(), nullptr) << Form().StatusMessage();
    W().OpenMenu = [](QMenu*, QPoint) {};
  }

  TDigitComp* board_ = nullptr;
};

// The name menu of a board offers its six windows, each shown by the board.
TEST_F(TimingBoard, BoardWindowsFromTheTrackMenus) {
  BuildBoard();
  OpenTiming();
  ASSERT_GE(BoardTrack(), 0);
  W().SetCurrentTrack(BoardTrack());
  for (const char* a : {"SignalVEX8ShowRegisters", "SignalVEX8ShowMemory", "SignalVEX8ShowPorts",
                        "SignalVEX8ShowObjectCode", "SignalVEX8ShowSymTable", "SignalVEX8SourceCode"})
    EXPECT_TRUE(W().Action(a)->isVisible()) << a;
  EXPECT_TRUE(W().Action("OneStepUntilFetch")->isVisible());
  EXPECT_TRUE(W().Action("SignalEditObserved")->isVisible());
  const int shownBefore = [&] {
    int n = 0;
    for (int w = 0; w < 6; ++w) n += Window()->Floating(w) && Window()->Floating(w)->isVisible();
    return n;
  }();
  EXPECT_EQ(shownBefore, 0);
  Trigger("SignalVEX8ShowObjectCode");
  Trigger("SignalVEX8ShowRegisters");
  int shown = 0;
  for (int w = 0; w < 6; ++w) shown += Window()->Floating(w) && Window()->Floating(w)->isVisible();
  EXPECT_EQ(shown, 2);
  // Another track's menu (or none) hides them again.
  W().SetCurrentTrack(D().TrackCount() > 1 ? (BoardTrack() == 0 ? 1 : 0) : -1);
  EXPECT_FALSE(W().Action("SignalVEX8ShowMemory")->isVisible());
}

// The step button of the board's window: the board becomes the step
// reference (next instruction fetch) and one instruction runs.
TEST_F(TimingBoard, BoardStepRunsOneInstruction) {
  BuildBoard();
  OpenTiming();
  ASSERT_FALSE(W().HasSimulationResults());
  Window()->TimingStep();
  Pump();
  EXPECT_EQ(D().GetStepModeKind(), zelk::TStepKind::Fetch);
  EXPECT_EQ(D().GetStepReferenceID(), board_->ID);
  EXPECT_TRUE(W().HasSimulationResults());
  const int64_t first = Form().Simulator().StartTime;
  // Never inside a run: a step asked for while one holds the circuit waits.
  Form().CircuitDocument().SetRunState(TRunState::Running);
  Window()->TimingStep();
  Form().CircuitDocument().SetRunState(TRunState::Stopped);
  EXPECT_EQ(Form().Simulator().StartTime, first);
  // The board's step button in the timing window steps again.
  W().OnTrackStepClick(BoardTrack());
  Pump();
  EXPECT_GT(Form().Simulator().StartTime, first);
}

// The value cursor on the board's instruction sub-track: the grid's menu
// offers the object code window, which the entry opens.
TEST_F(TimingBoard, ObjectCodeWindowFromTheValueGrid) {
  BuildBoard();
  OpenTiming();
  W().resize(1000, 600);
  W().SetCurrentTrack(BoardTrack());
  Trigger("SignalExpandSubTracks");
  ASSERT_TRUE(D().Track(BoardTrack())->Expanded);
  Form().Simulator().EndTime = 200000000;
  Trigger("SimStartAction");
  ASSERT_TRUE(W().HasSimulationResults()) << Form().StatusMessage();
  D().ViewAll(Form().Simulator().StartTime);
  W().RepaintDiagram();
  Pump();
  (void)W().Canvas()->grab();
  // The instruction row of the board (its sub-track 1).
  int y = -1;
  for (const zelk::TTrackRow& row : D().GetTrackRows())
    if (row.Status == TRowStatus::Drawn && row.Component == board_->ObservedIndex && row.Track == 1)
      y = (row.Top + row.Bottom) / 2;
  ASSERT_GE(y, 0);
  Trigger("TimeActivateValueCursor");
  const int x = static_cast<int>(D().TimeToDiagramX(Form().Simulator().StartTime / 2));
  QTest::mouseMove(W().Canvas(), QPoint(x, y));
  QTest::mouseClick(W().Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  Pump();
  ASSERT_TRUE(D().IsInstructionTrackSelected());
  const int row = D().GetCursorGridRow();
  W().ValueGridRightClick(row, QPoint(10, 10));
  EXPECT_TRUE(W().Action("ViewValueObjectCode")->isVisible());
  EXPECT_TRUE(W().Action("ViewValueObjectCode")->isEnabled());
  Trigger("ViewValueObjectCode");
  int shown = 0;
  for (int w = 0; w < 6; ++w) shown += Window()->Floating(w) && Window()->Floating(w)->isVisible();
  EXPECT_EQ(shown, 1);
  if (const char* path = std::getenv("TIMING_BOARD_SCREENSHOT")) {
    Trigger("ViewMagnifierToggle");
    W().RepaintDiagram();
    Pump();
    W().grab().save(QString::fromLocal8Bit(path));
  }
}

}  // namespace
