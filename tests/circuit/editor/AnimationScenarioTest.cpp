// The interactive animation as a student runs it: components from the
// menus, wires drawn with the mouse, start, clicks on the switches, the
// clock paced by the injected tick count, the error check with its list,
// the message limit, and every way a run ends.

#include <QListWidget>
#include <algorithm>
#include <filesystem>

#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/simulation/Simulator.h"

namespace {

using namespace editortest;

class Animation : public TEditorFixture {
 protected:
  Animation() { InjectClock(); }

  QImage Region(const TDigitComp* o) {
    const TPixelRect r = Ed().GridRectToPaintBox(o->Bounds);
    return Screen().copy(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
  }
  void ExpectStopped(const std::string& how) {
    EXPECT_FALSE(Form().Simulation().ClockActive()) << how;
    EXPECT_EQ(Form().CircuitDocument().GetRunState(), TRunState::Stopped) << how;
    EXPECT_FALSE(Form().Running()) << how;
    EXPECT_TRUE(Form().Simulation().CompileNeeded()) << how;
    EXPECT_TRUE(Form().Simulator().ObservedList.empty()) << how << ": the network stays built";
    EXPECT_FALSE(Db().EditLocked()) << how;
    EXPECT_TRUE(Form().Action("CmpAND2")->isEnabled()) << how;
  }
};

TEST_F(Animation, TwoSwitchesAndAGateLightTheLedExactlyWhenBothAreHigh) {
  TDigitComp* a = Place("CmpInputSwitch", {20, 30});
  TDigitComp* b = Place("CmpInputSwitch", {20, 70});
  TDigitComp* gate = Place("CmpAND2", {70, 54});
  TDigitComp* led = Place("CmpOutputBit", {120, 60});
  ASSERT_TRUE(a && b && gate && led);
  ASSERT_EQ(a->Kind, kindSwitch);
  ASSERT_EQ(gate->Kind, kindAnd2);
  ASSERT_EQ(led->Kind, kindBitDisplay);
  const TGridPoint pa = PinFrom(*a, 0), pb = PinFrom(*b, 0);
  const TGridPoint in1 = zelktest::PinAt(*gate, 2), in2 = zelktest::PinAt(*gate, 3);
  const TGridPoint out = zelktest::PinAt(*gate, 0), py = PinFrom(*led, 0);
  DrawWire({pa, {50, pa.Y}, {50, in1.Y}, in1});
  DrawWire({pb, {44, pb.Y}, {44, in2.Y}, in2});
  if (py.Y == out.Y) {
    DrawWire({out, py});
  } else {
    DrawWire({out, {96, out.Y}, {96, py.Y}, py});
  }
  ASSERT_GE(CountKind(kindWire), 7);

  Form().Action("SimStartAnimation")->trigger();
  EXPECT_TRUE(Boxes().Saw("has been modified!"));  // answered No
  ASSERT_TRUE(Form().Running()) << Form().StatusMessage();
  EXPECT_TRUE(Form().Simulation().ClockActive());
  EXPECT_EQ(Form().StatusMessage(), "Simulation Running");
  // Nothing can be inserted or undone while it runs, from menus or drop-downs.
  for (const auto& info : zelk::ui::ComponentActionTable())
    EXPECT_FALSE(Form().Action(info.Name)->isEnabled()) << info.Name;
  EXPECT_FALSE(Form().ComponentGroupButton("CmpANDs")->isEnabled());
  EXPECT_FALSE(Form().Action("EditUndo")->isEnabled());
  EXPECT_FALSE(Form().Action("SimStartAnimation")->isEnabled());
  EXPECT_TRUE(Form().Action("SimStopAnimation")->isEnabled());

  const QImage off = Region(led);
  Click(Centre(a));
  Click(Centre(b));
  const QImage on = Region(led);
  ASSERT_EQ(off.size(), on.size());
  // The first pixel the lit LED changes.
  QPoint lamp(-1, -1);
  for (int y = 0; y < on.height() && lamp.x() < 0; ++y)
    for (int x = 0; x < on.width(); ++x)
      if (on.pixel(x, y) != off.pixel(x, y)) {
        lamp = QPoint(x, y);
        break;
      }
  ASSERT_GE(lamp.x(), 0) << "the LED does not light";
  const QRgb lit = on.pixel(lamp), dark = off.pixel(lamp);
  bool levelA = true, levelB = true;
  const std::pair<bool, bool> steps[] = {{false, true}, {false, false}, {true, false}, {true, true}, {false, true}};
  for (const auto& [wantA, wantB] : steps) {
    if (levelA != wantA) Click(Centre(a));
    if (levelB != wantB) Click(Centre(b));
    levelA = wantA;
    levelB = wantB;
    EXPECT_EQ(Region(led).pixel(lamp), wantA && wantB ? lit : dark) << wantA << wantB;
  }

  QTest::keyClick(Form().ScrollBox(), Qt::Key_Escape);
  EXPECT_EQ(Form().StatusMessage(), "Simulation Stopped");
  ExpectStopped("Esc");
  EXPECT_TRUE(Form().Action("EditUndo")->isEnabled());
}

TEST_F(Animation, EveryWayOfEndingARunStopsTheClockAndClearsTheNetwork) {
  const std::string file = (std::filesystem::temp_directory_path() / "zelk-stop-path.pbs").string();
  struct TCaseType {
    const char* How;
    std::function<void()> Do;
  } cases[] = {
      {"Esc", [&] { QTest::keyClick(Form().ScrollBox(), Qt::Key_Escape); }},
      {"stop action", [&] { Form().Action("SimStopAnimation")->trigger(); }},
      {"select a net tool", [&] { Form().Action("ToolBusWirePointAndSelect")->trigger(); }},
      {"component info tool", [&] { Form().Action("HelpDataSheets")->trigger(); }},
      {"save",
       [&] {
         FileAnswers().push_back(file);
         Form().Action("FileSave")->trigger();
       }},
      {"new circuit", [&] { Form().Action("FileNew")->trigger(); }},
      {"error check", [&] { Form().DoCircuitErrorCheck(); }},
  };
  for (const TCaseType& c : cases) {
    Form().Action("FileNew")->trigger();
    TDigitComp* s = zelktest::Insert(Db(), kindSwitch, {20, 30}, 0, "S");
    TDigitComp* y = zelktest::Insert(Db(), kindBitDisplay, {80, 30}, 0, "Y");
    zelktest::Wire(Db(), {PinFrom(*s, 0), PinFrom(*y, 0)});
    Form().Action("SimStartAnimation")->trigger();
    ASSERT_TRUE(Form().Running()) << c.How;
    // The view tools leave the run alone.
    Form().Action("ViewPointAndZoomIN")->trigger();
    ASSERT_TRUE(Form().Running()) << c.How;
    // The first Esc only leaves the zoom tool.
    QTest::keyClick(Form().ScrollBox(), Qt::Key_Escape);
    ASSERT_EQ(Ed().Mode(), TEditorMode::Select);
    ASSERT_TRUE(Form().Running()) << c.How;
    c.Do();
    ExpectStopped(c.How);
    // The next start builds the network anew and runs.
    if (Db().ItemCount() > 0) {
      Form().Action("SimStartAnimation")->trigger();
      EXPECT_TRUE(Form().Running()) << c.How;
      EXPECT_FALSE(Form().Simulator().ObservedList.empty()) << c.How;
      Form().Action("SimStopAnimation")->trigger();
    }
    Boxes().Boxes.clear();
  }
  std::filesystem::remove(file);
}

TEST_F(Animation, TwoDriversAreAnErrorWhoseLineFramesThemThenTheClockPacesByTheTickCount) {
  TDigitComp* clock = Place("CmpClockGen", {20, 40});
  TDigitComp* high = Place("CmpInputVcc", {20, 90});
  TDigitComp* led = Place("CmpOutputBit", {100, 90});
  ASSERT_TRUE(clock && high && led);
  const TGridPoint ck = PinFrom(*clock, 0), hp = PinFrom(*high, 0);
  const int x = std::max(ck.X, hp.X) + 10;
  DrawWire({ck, {x, ck.Y}, {x, hp.Y}, hp});
  Form().Action("SimStartAnimation")->trigger();
  EXPECT_TRUE(Boxes().Saw("Errors found! Please, check the circuit, it can't be simulated!"));
  EXPECT_FALSE(Form().Running());
  QListWidget* list = Form().CheckMessages();
  ASSERT_TRUE(list->isVisible());
  ASSERT_GE(list->count(), 1);
  EXPECT_EQ(list->item(0)->text().toStdString().rfind("(1) :> Error: Two or more outputs", 0), 0u)
      << list->item(0)->text().toStdString();
  // A click on the line frames the objects it is about.
  Ed().ClearSelectionFrame();
  ASSERT_FALSE(Ed().FrameShown());
  const QRect line = list->visualItemRect(list->item(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
  EXPECT_TRUE(Ed().FrameShown());
  EXPECT_GT(Db().SelectionCount(), 0);
  // The error check command hides a shown list instead of checking again.
  Form().Action("CircuitErrorCheck")->trigger();
  EXPECT_FALSE(Form().CheckListShown());

  // Wired right: the second driver goes, its wire end continues to the LED.
  Ed().ClearSelectionFrame();
  Click(Centre(high));
  ASSERT_EQ(Db().GetSingleSelected(), high);
  Form().Action("EditDelete")->trigger();
  const TGridPoint py = PinFrom(*led, 0);
  if (py.Y == hp.Y) {
    DrawWire({hp, py});
  } else {
    DrawWire({hp, {hp.X + 20, hp.Y}, {hp.X + 20, py.Y}, py});
  }
  // No error is left (warnings may be).
  Form().Action("CircuitErrorCheck")->trigger();
  EXPECT_EQ(Form().StatusMessage().find("There are 0 errors"), Form().CheckListShown() ? 0u : std::string::npos);
  if (Form().CheckListShown()) Form().Action("CircuitErrorCheck")->trigger();

  Form().Action("Sim_AnimateClocks")->trigger();
  ASSERT_TRUE(Settings().ClockAnimated);
  Form().ClockAnimBar()->setValue(19);
  Form().ClockAnimBar()->setValue(20);
  EXPECT_EQ(Form().StatusMessage(), "Actual (highest) animation clock frequency: 4 Hz");
  Form().Action("SimStartAnimation")->trigger();
  ASSERT_TRUE(Form().Running());
  // 125 ms at 4 Hz is one half period: exactly one edge per beat, so the
  // level alternates (two edges in one beat would leave it unchanged).
  uint8_t level = clock->LogicLevel;
  for (int beat = 0; beat < 4; ++beat) {
    Now() += 125;
    Form().ShowRunView(Form().Simulation().Tick());
    EXPECT_NE(clock->LogicLevel, level) << "beat " << beat;
    level = clock->LogicLevel;
  }
  // A pause of six seconds counts as one 20 ms beat: no edge, and the next
  // 105 ms complete the half period.
  Now() += 6000;
  Form().ShowRunView(Form().Simulation().Tick());
  EXPECT_EQ(clock->LogicLevel, level);
  Now() += 104;
  Form().ShowRunView(Form().Simulation().Tick());
  EXPECT_EQ(clock->LogicLevel, level);
  Now() += 1;
  Form().ShowRunView(Form().Simulation().Tick());
  EXPECT_NE(clock->LogicLevel, level);
  Form().Action("SimStopAnimation")->trigger();
}

TEST_F(Animation, TheFiveHundredthMessageIsListedThenTheRunStops) {
  // A latch whose set and reset both follow the clock: every rising edge
  // sets both, and the simulator warns each time.
  // Two clocks of the same rate rise together.
  TDigitComp* clock = zelktest::Insert(Db(), kindClock, {20, 20}, 0, "Ck");
  TDigitComp* clock2 = zelktest::Insert(Db(), kindClock, {20, 90}, 0, "Ck2");
  TDigitComp* latch = zelktest::Insert(Db(), 52, {80, 40});
  ASSERT_TRUE(clock && clock2 && latch);
  std::vector<TGridPoint> inputs;
  const auto pins = CatalogPinRecords(52);
  for (size_t i = 0; i < pins.size(); ++i)
    if (pins[i].Direction == zelk::TPinDirection::Input && (pins[i].KernelPin == 6 || pins[i].KernelPin == 7))
      inputs.push_back(latch->PinCoords[i]);
  ASSERT_EQ(inputs.size(), 2u);
  std::sort(inputs.begin(), inputs.end(), [](TGridPoint a, TGridPoint b) { return a.Y < b.Y; });
  const TGridPoint ck = PinFrom(*clock, 0), ck2 = PinFrom(*clock2, 0);
  zelktest::Wire(Db(), {ck, {50, ck.Y}, {50, inputs[0].Y}, inputs[0]});
  zelktest::Wire(Db(), {ck2, {56, ck2.Y}, {56, inputs[1].Y}, inputs[1]});
  Settings().ClockAnimated = true;
  Form().Action("SimStartAnimation")->trigger();
  ASSERT_TRUE(Form().Running()) << Form().StatusMessage();
  QListWidget* list = Form().AnimationMessages();
  // A few edges at 4 Hz: their warnings are listed, and a click on one
  // frames the latch.
  Now() += 500;
  Form().ShowRunView(Form().Simulation().Tick());
  const int early = list->count();
  ASSERT_GT(early, 0);
  ASSERT_TRUE(Form().MessageListShown());
  EXPECT_EQ(list->item(0)->text().left(7).toStdString(), "(1) -> ");
  Ed().ClearSelectionFrame();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
  EXPECT_TRUE(Ed().FrameShown());
  ASSERT_EQ(Db().SelectionCount(), 1);
  EXPECT_EQ(Db().GetSingleSelected(), latch);
  // At the highest factor one beat brings thousands of edges.
  Settings().ClockSpeedMultiplier = 100;
  Form().ClockAnimBar()->setValue(50);
  int listedAtStop = -1;
  std::string last;
  Boxes().OnBox = [&](const std::string& text) {
    if (text.find("Max number") == std::string::npos) return;
    listedAtStop = list->count();
    last = list->item(list->count() - 1)->text().toStdString();
  };
  Now() += 5000;  // thousands of edges in one beat
  Form().ShowRunView(Form().Simulation().Tick());
  EXPECT_TRUE(Boxes().Saw("Max number of messages reached! Simulation Aborted!"));
  EXPECT_EQ(listedAtStop, early + 500);
  EXPECT_EQ(last.rfind("(" + std::to_string(early + 500) + ") -> Warning: ", 0), 0u) << last;
  ExpectStopped("message limit");
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(Form().MessageListShown());
}

}  // namespace
