// The timing window as a student uses it: F8 beside the schematic, the end
// cursor, F9, the value cursor, edge editing with undo and redo, named input
// sequences kept in the circuit file, the picture on the clipboard, the
// warning grid, and every way a close is asked for.

#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include "tests/circuit/timing/ui/window/TimingWindowKit.h"
#include "circuit/timing/ui/TrackWidget.h"
#include "circuit/editor/PropertiesDialog.h"

namespace timingwindow {
namespace {

using testing_timing::TValueList;

// The LED values of the same circuit file run by the simulator alone.
TValueList RunAlone(const std::filesystem::path& file, int64_t end, const testing_timing::TEdgeList& clear,
                    const std::string& sequence = {}) {
  struct THostType : TCircuitHost {
    void Beep() override {}
    void ShowException(const std::string&) override {}
    void ProcessMessages() override {}
    uint32_t TickCount() override { return 0; }
  } host;
  TCircuitDatabase db(host);
  EXPECT_TRUE(db.LoadFromFile(file.string()));
  TTransitions store;
  TSimulator sim(db, store);
  sim.CompileNetwork();
  store.CreateTracks(&sim.ObservedList, {});
  for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  if (!sequence.empty()) {
    store.LoadInputSequences(sequence);
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::Refresh);
    sim.ApplyInitialValues(TSimulator::TInitialValues::Inputs);
  }
  for (const auto& entry : sim.ObservedList) {
    if (entry->Component->Name != "CLR") continue;
    for (size_t i = 1; i < clear.size(); ++i)
      store.Track(entry->Component->ObservedIndex, 0)
          ->AddInputTransition(static_cast<uint8_t>(clear[i].second), clear[i].first);
  }
  EXPECT_EQ(sim.StartSimulationTiming(), TStopState::None);
  sim.EndTime = end;
  EXPECT_EQ(sim.ContinueSimulationTiming(), TStopState::None);
  TValueList values;
  for (const auto& entry : sim.ObservedList)
    if (entry->Component->Kind == kindLed4)
      values = testing_timing::Values(*store.Track(entry->Component->ObservedIndex, 0));
  sim.ClearNetwork();
  return values;
}

// The value of the LED track at time T.
int32_t ValueAt(const TValueList& values, int64_t t) {
  int32_t v = -99;
  for (const auto& [time, value] : values)
    if (time <= t) v = value;
  return v;
}

using TimingScenario = TTimingWindowFixture;

TEST_F(TimingScenario, CounterRunValueCursorEdgeEditSequenceAndPicture) {
  OpenTiming();
  EXPECT_EQ(W().windowTitle().toStdString(), "m-Zlk  -  Simulation Timing Diagram");
  EXPECT_EQ(Form().Simulation().Kind(), TRunMode::Timing);
  EXPECT_TRUE(Form().Action("SimTimingMode")->isChecked());
  // Track widgets in kind order: clock, switch, carry display, LED array.
  std::vector<int> kinds;
  for (zelk::TTrackWidget* w : W().TrackPanel()->Widgets()) kinds.push_back(w->Info()->Kind);
  EXPECT_EQ(kinds, (std::vector<int>{kindClock, kindSwitch, kindBitDisplay, kindLed4}));

  const int64_t P = Period();
  ASSERT_GT(P, 0);
  const int64_t end = 6 * P;
  Show(end);
  // The end cursor moved with the End Time Cursor tool, then F9.
  Trigger("TimeMoveEndCursor");
  EXPECT_TRUE(W().PointerModes() & ui::PointerModeBit(ui::TPointerMode::EndMoving));
  Click(At("CK", end));
  EXPECT_EQ(W().PointerModes(), 0);
  const int64_t endSet = Sim().EndTime;
  // The switch releases the counter's clear a quarter period in.
  Trigger("TimeEditEdge");
  EXPECT_EQ(W().EditMode(), ui::TEditMode::EditEdges);
  Click(At("CLR", P / 4));
  const auto released = SwitchEdges();
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[1].second, tvHigh);
  Trigger("TimeEditEdge");
  EXPECT_EQ(W().EditMode(), ui::TEditMode::Off);
  EXPECT_NEAR(static_cast<double>(endSet), static_cast<double>(end), static_cast<double>(P) / 4);
  QTest::keyClick(W().Canvas(), Qt::Key_F9);
  QApplication::processEvents();
  EXPECT_EQ(Form().CircuitDocument().GetRunState(), TRunState::Stopped);
  EXPECT_TRUE(W().HasSimulationResults());
  const TValueList run1 = LedValues();
  EXPECT_EQ(run1, RunAlone(file_, endSet, released));
  // The counter counts one step per period.
  EXPECT_EQ(ValueAt(run1, 3 * P + P / 2), 3);
  EXPECT_EQ(ValueAt(run1, 5 * P + P / 2), 5);

  // The value cursor at 3.5 periods on the LED track.
  Trigger("TimeActivateValueCursor");
  ASSERT_TRUE(W().ValueWindowShown());
  EXPECT_FALSE(W().ValuePanel()->isHidden());
  Click(At("LEDS", 3 * P + P / 2));
  EXPECT_EQ(W().PointerModes(), 0);
  const int row = D().GetCursorGridRow();
  ASSERT_NE(W().ValueGrid()->item(row, 0), nullptr);
  const std::string cell = W().ValueGrid()->item(row, 0)->text().toStdString();
  EXPECT_NE(cell.find("3h"), std::string::npos) << cell;
  EXPECT_NE(cell.find("(0011b)"), std::string::npos) << cell;
  // Editing is refused while the value window is shown.
  Trigger("TimeEditEdge");
  EXPECT_TRUE(Boxes().Saw("You can not edit an input signal if the Value Window is active!"));
  EXPECT_EQ(W().EditMode(), ui::TEditMode::Off);
  Trigger("ViewHideValueWin");
  EXPECT_FALSE(W().ValueWindowShown());

  // Clear the results, then an edge on the switch at 2 periods.
  Boxes().Answers = {platform::IDYES};
  Trigger("VectorsClearSimResult");
  EXPECT_TRUE(Boxes().Saw("Simulation results will be cleared!\r     Continue anyway?"));
  EXPECT_FALSE(W().HasSimulationResults());
  Show(end);
  Trigger("TimeEditEdge");
  EXPECT_EQ(W().EditMode(), ui::TEditMode::EditEdges);
  Click(At("CLR", 2 * P));
  const auto edited = SwitchEdges();
  ASSERT_GE(edited.size(), 3u);
  const int64_t edgeTime = edited[2].first;
  EXPECT_NEAR(static_cast<double>(edgeTime), static_cast<double>(2 * P), static_cast<double>(P) / 8);
  EXPECT_TRUE(W().SequencesModified());
  EXPECT_TRUE(W().Action("EditUndo")->isEnabled());
  // Undo takes the edge away, redo brings it back.
  Trigger("EditUndo");
  EXPECT_EQ(SwitchEdges(), released);
  EXPECT_TRUE(W().Action("EditReDo")->isEnabled());
  Trigger("EditReDo");
  EXPECT_EQ(SwitchEdges(), edited);
  W().SetEditMode(ui::TEditMode::Off);
  Sim().EndTime = endSet;
  Trigger("SimStartAction");
  const TValueList run2 = LedValues();
  // Cleared from the edge on: the count after it starts again from 0.
  EXPECT_EQ(ValueAt(run2, edgeTime - P / 4), 2);
  EXPECT_EQ(ValueAt(run2, edgeTime + P / 2), 0);
  EXPECT_EQ(run2, RunAlone(file_, endSet, edited));
  EXPECT_NE(run2, run1);

  // Store As "Seq1": the label names it.
  AnswerDialog([](TInputVectorDialog& d) { Name(d, "Seq1"); });
  Trigger("VectorsStoreAs");
  EXPECT_EQ(W().SequenceLabel()->text().toStdString(), " Seq: \"Seq1\"");
  EXPECT_FALSE(W().SequencesModified());
  EXPECT_FALSE(W().Action("VectorsStore")->isEnabled());
  EXPECT_TRUE(Form().Database().Modified());

  // Save the circuit, open it again, F8, load "Seq1".
  EXPECT_TRUE(Form().Database().SaveToFile(file_.string()));
  Form().Database().SetModified(false);
  Boxes().Answers = {platform::IDNO, platform::IDNO};
  EXPECT_TRUE(Form().ShowDocumentOutcome(Form().Documents().Load(file_.string(), {})));
  EXPECT_EQ(Form().TimingWindow(), nullptr);
  OpenTiming();
  EXPECT_TRUE(W().Action("VectorsLoad")->isEnabled());
  AnswerDialog([](TInputVectorDialog& d) {
    EXPECT_EQ(d.TestSequencesListBox()->count(), 1);
    EXPECT_EQ(d.SequenceName(), "Seq1");
    QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
  });
  Trigger("VectorsLoad");
  EXPECT_EQ(SwitchEdges(), edited);
  EXPECT_EQ(W().SequenceLabel()->text().toStdString(), " Seq: \"Seq1\"");
  EXPECT_FALSE(W().SequencesModified());
  Sim().EndTime = endSet;
  Trigger("SimStartAction");
  EXPECT_EQ(LedValues(), run2);
  EXPECT_EQ(LedValues(), RunAlone(file_, endSet, {}, "Seq1"));

  // Copy Image: a picture of the client panel's size.
  QApplication::clipboard()->clear();
  Trigger("EditCopyImage");
  const QImage picture = QApplication::clipboard()->image();
  EXPECT_EQ(picture.size(), W().PanelClient()->size());
}

TEST_F(TimingScenario, ZeroMagnifierFactorAndNarrowSignalPanelAreCheckedAtShow) {
  Form().Settings().TimingMagnifyStored = true;
  Form().Settings().TimingMagnifyFactor = 0;
  Form().Settings().TimingForm_PSWidth = 80;
  Form().Settings().TimingMagnifierLeft = -1;
  OpenTiming();
  EXPECT_GE(D().GetMagnifierFactor(), 1);
  EXPECT_EQ(W().SignalsPanel()->width(), 110);
  EXPECT_EQ(Form().Settings().TimingForm_PSWidth, 110);
  Trigger("ViewMagnifierToggle");
  EXPECT_TRUE(D().GetMagnifierShown());
  Trigger("ViewMagnifierZoomIn");
  Paint();
  // The magnifier refuses editing too.
  Trigger("TimeEditEdge");
  EXPECT_TRUE(Boxes().Saw("You can not edit an input signal if the Magnifier is active!"));
}

TEST_F(TimingScenario, ClosingDuringARunNeverClosesAndTheOrderQuestionDecides) {
  OpenTiming();
  // A close while the run state is 1 asks the stop question and never closes.
  Form().CircuitDocument().SetRunState(TRunState::Running);
  for (int answer : {platform::IDYES, platform::IDNO}) {
    Boxes().Answers = {answer};
    EXPECT_FALSE(Form().CloseTimingWindow());
    EXPECT_NE(Form().TimingWindow(), nullptr);
    EXPECT_TRUE(Boxes().Saw("Timing simulation is active!\r\r     Would you stop it?"));
  }
  Form().CircuitDocument().SetRunState(TRunState::Stopped);
  Sim().SetStopState(TStopState::None);
  // Cancel to the order question keeps the window and the flag.
  W().SetTrackOrderModified(true);
  Boxes().Answers = {platform::IDCANCEL};
  W().close();
  QApplication::processEvents();
  ASSERT_NE(Form().TimingWindow(), nullptr);
  EXPECT_TRUE(W().TrackOrderModified());
  EXPECT_TRUE(Boxes().Saw("Vertical ordering and/or visual properties modified!"));
  // No closes without storing the order.
  Boxes().Answers = {platform::IDNO};
  W().close();
  QApplication::processEvents();
  EXPECT_EQ(Form().TimingWindow(), nullptr);
  EXPECT_EQ(Form().Simulation().Kind(), TRunMode::Animation);
  EXPECT_FALSE(Form().Database().Modified());
  EXPECT_TRUE(Sim().ObservedList.empty());
}

// A Cancel to the main window's own save question leaves the timing window
// closed for good, never open on a freed network.
TEST_F(TimingScenario, NewCircuitCancelledAfterTheTimingWindowClosedLeavesNothingDangling) {
  OpenTiming();
  Form().Database().SetModified(true);
  Boxes().Answers = {platform::IDCANCEL};
  Form().NewCircuit();
  EXPECT_EQ(Form().TimingWindow(), nullptr);
  EXPECT_TRUE(Sim().ObservedList.empty());
  EXPECT_GT(Form().Database().ItemCount(), 0);
  // F8 again opens a working window.
  Form().Database().SetModified(false);
  OpenTiming();
  EXPECT_TRUE(D().HasTracks());
}

TEST_F(TimingScenario, EscDuringARunAsksAndNoLetsItGoOn) {
  OpenTiming();
  const int64_t P = Period();
  std::string progress;
  TRunState runState = TRunState::Stopped;
  Boxes().OnBox = [&](const std::string& text) {
    if (text.find("Would you stop it?") == std::string::npos) return;
    progress = W().StatusText(0);
    runState = Form().CircuitDocument().GetRunState();
  };
  Boxes().Answers = {platform::IDNO};
  // The Esc waits in the queue until the run lets the message loop run.
  QTest::keyClick(W().Canvas(), Qt::Key_Escape);  // idle: cancels pointer modes only
  EXPECT_FALSE(Boxes().Saw("Would you stop it?"));
  QCoreApplication::postEvent(W().Canvas(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  RunTo(20000 * P);
  EXPECT_TRUE(Boxes().Saw("Timing simulation is active!\r\r     Would you stop it?"));
  EXPECT_EQ(runState, TRunState::Running);
  EXPECT_EQ(progress.rfind("Simulating... ", 0), 0u) << progress;
  // No: the run went on to the end cursor.
  EXPECT_EQ(Form().CircuitDocument().GetRunState(), TRunState::Stopped);
  EXPECT_GE(Sim().StartTime, 20000 * P - P);
  // The progress event shows its percentage.
  Sim().TimingListeners().OnProgress(Sim(), 42);
  EXPECT_EQ(W().StatusText(0), "Simulating... 42%");
}

TEST_F(TimingScenario, FiveWarningsFillTheGridAndAClickGoesToTheSecond) {
  OpenTiming();
  const int64_t P = Period();
  TDigitComp* counter = Component("CNT");
  ASSERT_NE(counter, nullptr);
  for (int i = 1; i <= 5; ++i) {
    TMessageTally tally;
    Sim().MessageListener()(
        Sim(), {.Text = "Warning " + std::to_string(i), .ObjectID = counter->ID, .KernelId = -1, .Time = i * P}, tally);
  }
  W().LayoutWarningGrid(true);
  QTableWidget* grid = W().WarningGrid();
  EXPECT_FALSE(grid->isHidden());
  ASSERT_EQ(grid->rowCount(), 5);
  EXPECT_EQ(grid->currentRow(), 4);
  EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("2"));
  EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("Warning 2"));
  // Three rows high.
  EXPECT_LT(grid->height(), 4 * (grid->rowHeight(0) + 2));
  const QRect cell = grid->visualItemRect(grid->item(1, 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(Sim().MarkerTime, 2 * P);
  EXPECT_TRUE(D().IsHomeCursorEnabled());
  EXPECT_EQ(W().StatusText(0), "Warning 2");
  ASSERT_EQ(Form().Database().SelectionCount(), 1);
  // The next run from the beginning clears the grid.
  Trigger("SimStartAction");
  EXPECT_EQ(W().WarningCount(), 0);
}

// Running and busy: the start refuses, sequence commands wait.
TEST_F(TimingScenario, StartRefusesWhileBusyAndSequenceCommandsAreOffDuringARun) {
  OpenTiming();
  ASSERT_FALSE(Form().BeginBusy());
  Trigger("SimStartAction");
  EXPECT_FALSE(W().HasSimulationResults());
  Form().EndBusy();
  Form().CircuitDocument().SetRunState(TRunState::Running);
  W().UpdateActions();
  for (const char* name : {"VectorsNew", "VectorsLoad", "VectorsStore", "VectorsStoreAs", "VectorsDelete",
                           "SimStartAction", "TimeEditEdge", "CloseTimingWindow"})
    EXPECT_FALSE(W().Action(name)->isEnabled()) << name;
  EXPECT_TRUE(W().Action("SimStopAction")->isEnabled());
  Form().CircuitDocument().SetRunState(TRunState::Stopped);
  W().UpdateActions();
  // A start with every command quiet runs.
  Trigger("SimStartAction");
  EXPECT_TRUE(W().HasSimulationResults());
}

TEST_F(TimingScenario, SuiteCommandsTimingAndVectorNew) {
  using enum suite::TCommandResult;
  suite::TCommandResult result = Done;
  Form().OnMolvoExecCommand("VectorNew", result);
  EXPECT_EQ(result, UnknownCommand);
  result = Done;
  Form().OnMolvoExecCommand("Timing", result);
  ASSERT_NE(Form().TimingWindow(), nullptr);
  // VectorNew reaches the window's New: with results it asks first.
  Trigger("SimStartAction");
  ASSERT_TRUE(W().HasSimulationResults());
  Boxes().Answers = {platform::IDYES};
  result = Done;
  Form().OnMolvoExecCommand("VectorNew", result);
  EXPECT_EQ(result, Done);
  EXPECT_TRUE(Boxes().Saw("Simulation results will be cleared!"));
  EXPECT_FALSE(W().HasSimulationResults());
  result = Done;
  Form().OnMolvoExecCommand("Animation", result);
  EXPECT_EQ(Form().TimingWindow(), nullptr);
  EXPECT_EQ(Form().Simulation().Kind(), TRunMode::Animation);
}

// The track menu opens on a right click over a caption; its track is the
// component, so it survives a rebuild of the widgets.
TEST_F(TimingScenario, TrackMenuExpandsMovesAndFollowsTheComponent) {
  OpenTiming();
  Paint();
  const TTrackInfo* leds = D().Track(TrackOf("LEDS"));
  ASSERT_NE(leds, nullptr);
  // Left of the LEDs' widget (the panel's top is level with the ruler's:
  // the widget stands at row position + 3).
  const QPoint at(20, leds->RowPosition + 10);
  QTest::mouseClick(W().TrackPanel(), Qt::RightButton, Qt::NoModifier, at);
  QApplication::processEvents();
  EXPECT_EQ(W().CurrentTrack(), TrackOf("LEDS"));
  // LEDs expand with their widget's button; the menu offers it to inputs,
  // state machines and boards only.
  EXPECT_FALSE(W().Action("SignalExpandSubTracks")->isVisible());
  // An output has no start value to edit.
  EXPECT_FALSE(W().Action("SignalEditInitValue")->isVisible());
  W().TrackMenu()->hide();
  const int rowsBefore = leds->RowCount();
  Trigger("SignalExpandSubTracks");
  EXPECT_TRUE(D().Track(TrackOf("LEDS"))->Expanded);
  EXPECT_GT(D().Track(TrackOf("LEDS"))->RowCount(), rowsBefore);
  EXPECT_TRUE(W().TrackOrderModified());
  // A rebuild of the widgets (New, Load) keeps the menu on its component.
  W().ClearDiagram();
  Trigger("SignalMoveSignalTop");
  EXPECT_EQ(TrackOf("LEDS"), 0);
  Trigger("SignalMoveSignalDown");
  EXPECT_EQ(TrackOf("LEDS"), 1);
  // Yes to the order question stores it in the circuit.
  Boxes().Answers = {platform::IDYES};
  EXPECT_TRUE(Form().CloseTimingWindow());
  EXPECT_TRUE(Form().Database().Modified());
  OpenTiming();
  EXPECT_EQ(TrackOf("LEDS"), 1);
}

// The start level of a switch from its track's menu: the component
// properties dialog takes it, the diagram keeps it with undo, and once results
// are present the dialog only shows the value.
TEST_F(TimingScenario, SwitchStartLevelFromTheTrackMenuWithUndoAndReadOnlyAfterARun) {
  OpenTiming();
  Paint();
  W().SetCurrentTrackAt(D().Track(TrackOf("CLR"))->RowPosition - 6);
  ASSERT_TRUE(W().Action("SignalEditInitValue")->isVisible());
  ASSERT_TRUE(W().Action("SignalEditInitValue")->isEnabled());
  // Opens the dialog, notes the level it shows, then picks Choose and OK,
  // or cancels when Choose is -1; answers the level shown.
  auto open = [&](int choose) {
    int shown = -1;
    QTimer::singleShot(0, [&shown, choose] {
      auto* d = dynamic_cast<zelk::ui::TPropertiesDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      shown = d->LevelListBox->currentIndex();
      if (choose < 0) {
        d->reject();
        return;
      }
      d->LevelListBox->setCurrentIndex(choose);
      d->accept();
    });
    Trigger("SignalEditInitValue");
    return shown;
  };
  const int before = open(-1);
  ASSERT_GE(before, 0);
  EXPECT_FALSE(W().SequencesModified());
  open(1 - before);
  EXPECT_TRUE(W().SequencesModified());
  EXPECT_FALSE(D().IsEditUndoListEmpty());
  EXPECT_EQ(open(-1), 1 - before);
  Trigger("EditUndo");
  EXPECT_EQ(open(-1), before);

  RunTo(4 * Period());
  ASSERT_TRUE(W().HasSimulationResults());
  open(1 - before);
  EXPECT_EQ(open(-1), before);
}

// A step mode chosen in the track menu runs nothing; Space then runs up to
// the next rising clock edge only.
TEST_F(TimingScenario, StepModeWaitsForSpaceAndStopsAtTheNextRisingEdge) {
  OpenTiming();
  const int64_t P = Period();
  Sim().EndTime = 10 * P;
  W().SetCurrentTrackAt(D().Track(TrackOf("CK"))->RowPosition - 6);
  EXPECT_TRUE(W().Action("OneStepUntilPositive")->isVisible());
  EXPECT_FALSE(W().Action("OneStepUntilChange")->isVisible());
  Trigger("OneStepUntilPositive");
  EXPECT_FALSE(W().HasSimulationResults());
  // The menu opened again offers to cancel the mode.
  W().SetCurrentTrackAt(D().Track(TrackOf("CK"))->RowPosition - 6);
  EXPECT_TRUE(W().Action("OneStepExit")->isEnabled());
  QTest::keyClick(W().Canvas(), Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_TRUE(W().HasSimulationResults());
  EXPECT_LT(Sim().StartTime, P + 1);
  const int64_t first = Sim().StartTime;
  QTest::keyClick(W().Canvas(), Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(Sim().StartTime, first + P);
}

TEST_F(TimingScenario, ScreenshotWithMagnifierAndValueWindow) {
  OpenTiming();
  W().resize(1000, 480);
  const int64_t P = Period();
  Show(6 * P);
  Trigger("TimeEditEdge");
  Click(At("CLR", P / 4));
  Click(At("CLR", 4 * P + P / 4));
  Trigger("TimeEditEdge");
  RunTo(6 * P);
  W().SetCurrentTrackAt(D().Track(TrackOf("LEDS"))->RowPosition - 6);
  Trigger("SignalExpandSubTracks");
  Trigger("ViewMagnifierToggle");
  Trigger("TimeActivateValueCursor");
  Click(At("LEDS", 3 * P + P / 2));
  W().RepaintDiagram();
  Paint();
  const QImage shot = W().grab().toImage();
  EXPECT_FALSE(shot.isNull());
  if (const char* path = std::getenv("TIMING_SCREENSHOT")) shot.save(QString::fromLocal8Bit(path));
}

}  // namespace
}  // namespace timingwindow
