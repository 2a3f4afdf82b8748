// The run of the circuit driven without a main window: the controls of each
// run state, start and stop with their refusals, the clock and the
// messages, with a recording host in the window's place.

#include <gtest/gtest.h>

#include <optional>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/Host.h"
#include "circuit/editor/SimulationControl.h"
#include "circuit/settings/Settings.h"
#include "circuit/simulation/Simulator.h"
#include "tests/circuit/editor/ZelkTestKit.h"
#include "tests/circuit/simulation/SimProbeTestKit.h"

namespace {

using namespace zelk;
using namespace zelk::ui;

// Turns a step into a short name for comparing sequences. get_if gives null when the step holds
// another alternative, so the tests run through until one fits. Texts are included for statuses
// and boxes only; kinds not listed become "other". The names are repeated literally in the order
// test and must change together with it.
std::string StepName(const TRunStep& step) {
  using namespace run_view;
  if (const auto* s = std::get_if<TStatus>(&step)) return "status " + s->Text;
  if (const auto* s = std::get_if<TBox>(&step)) return "box " + s->Text;
  if (std::holds_alternative<TControls>(step)) return "controls";
  if (std::holds_alternative<TCompileNeeded>(step)) return "compile mark";
  if (std::holds_alternative<TClearRunMessages>(step)) return "clear messages";
  if (const auto* s = std::get_if<TEditorStep>(&step)) {
    switch (*s) {
      case TEditorStep::Reset:
        return "reset";
      case TEditorStep::ClearSelectionFrame:
        return "clear frame";
      case TEditorStep::ClearSelectionAndRepaint:
        return "clear selection";
      case TEditorStep::SelectMode:
        return "select mode";
      case TEditorStep::ChangedDevices:
        return "devices";
      case TEditorStep::Repaint:
        return "repaint";
    }
  }
  return "other";
}

// Takes the window's place in two ways: it writes down the steps it is given, and it answers the
// control's questions with replies the test sets beforehand. A test sets the replies, calls the
// control, hands the returned view to Take and then reads the fields.
class TRecordingHost : public TSimulationControl::THost {
 public:
  // The optionals stay empty until a step of their kind arrives and then hold the latest one, so
  // "never shown" and "shown as false" stay distinct.
  std::optional<TSimulationControlStates> Shown;
  std::optional<TRunMode> Kind;
  std::optional<bool> CompileShown;
  std::optional<bool> AnimatedShown;
  // The multiplier cycles through 1, 10 and 100, so 0 means that none has been shown yet.
  int32_t MultiplierShown = 0;
  std::string Frequency;
  // The reply to the save question; false stands for a user who cancels.
  bool MayGoOn = true;
  // The reply to the circuit check. 0 lets the run go on, a positive count refuses it with a box,
  // and -1 is a check that failed, which refuses it without one.
  int Errors = 0;
  int Checks = 0;
  int SaveQuestions = 0;
  int MessageClears = 0;
  int DeviceRepaints = 0;
  // Whether the next attempt to open the timing window succeeds.
  bool TimingOpens = true;
  bool TimingWindow = false;
  std::vector<std::string> RunMessages;
  std::vector<std::string> Statuses;
  std::vector<std::string> Boxes;
  std::vector<std::string> Failures;
  // The steps shown and the questions asked, in their order.
  std::vector<std::string> Order;

  // Takes what an operation decided as the window would show it.
  void Take(const TRunView& view) {
    using namespace run_view;
    // A step is entered in Order first and then in the field for its kind. Calling this twice with
    // one view would count its steps twice.
    for (const TRunStep& step : view.Steps) {
      Order.push_back(StepName(step));
      if (const auto* s = std::get_if<TControls>(&step)) Shown = s->States;
      if (const auto* s = std::get_if<TKindMarks>(&step)) Kind = s->Kind;
      if (const auto* s = std::get_if<TCompileNeeded>(&step)) CompileShown = s->Needed;
      if (const auto* s = std::get_if<TClockAnimated>(&step)) AnimatedShown = s->Animated;
      if (const auto* s = std::get_if<TClockMultiplier>(&step)) MultiplierShown = s->Multiplier;
      if (const auto* s = std::get_if<TClockFrequency>(&step)) Frequency = s->Text;
      if (const auto* s = std::get_if<TStatus>(&step)) Statuses.push_back(s->Text);
      if (std::holds_alternative<TClearRunMessages>(step)) ++MessageClears;
      if (const auto* s = std::get_if<TRunMessage>(&step)) RunMessages.push_back(s->Text);
      // The pointer is tested before it is followed, since most kinds of step are not editor
      // steps.
      if (const auto* s = std::get_if<TEditorStep>(&step); s && *s == TEditorStep::ChangedDevices) ++DeviceRepaints;
      if (const auto* s = std::get_if<TBox>(&step)) Boxes.push_back(s->Text);
      if (const auto* s = std::get_if<TFailure>(&step)) Failures.push_back(s->Operation + ": " + s->Message);
    }
  }

  // Steps decided before a question come in here while the operation is still going on. Passing
  // them to Take puts them before the question in Order.
  void ShowBeforeAsking(const TRunView& view) override { Take(view); }
  bool AskSaveModified() override {
    Order.push_back("save question");
    ++SaveQuestions;
    return MayGoOn;
  }
  int CheckBeforeRun() override {
    Order.push_back("check");
    ++Checks;
    return Errors;
  }
  bool HasTimingWindow() override { return TimingWindow; }
  // A refused opening leaves the window closed, so HasTimingWindow agrees with the answer given
  // here.
  bool OpenTimingWindow() override {
    TimingWindow = TimingOpens;
    return TimingOpens;
  }
  bool CloseTimingWindow() override {
    TimingWindow = false;
    return true;
  }
  void StartTimingRun() override {}
};

class SimulationControl : public ::testing::Test {
 protected:
  // Connects the document's run state to the control and the control's answer to the host. Steps
  // caused by a change of state thus arrive during Start or Stop, before the view these return is
  // taken.
  SimulationControl() {
    zelktest::App();
    // The window hears of run-state changes the same way.
    document.OnRunStateChange = [this](TSimulator&, TRunState state) { host.Take(control.OnStateChanged(state)); };
  }
  // Ends a run that a test left going, with the callback still connected. Then the callback is
  // removed, because it uses host and control, which are declared after the document and so
  // destroyed before it.
  ~SimulationControl() override {
    host.Take(control.Stop());
    document.OnRunStateChange = nullptr;
  }

  TCircuitDatabase& Db() { return document.Database(); }
  // A circuit that may run: built, saved in the user's eyes.
  void ReadyCircuit() {
    zelktest::BuildDemoCircuit(Db());
    // With the modified mark cleared, a start asks no save question.
    Db().SetModified(false);
  }

  // The members below are built in this order and refer to earlier ones: the document needs
  // zelkHost, and the control needs document, settings, title and host. Reordering them would hand
  // out references to objects not yet constructed.
  ui::TSettings settings;
  // What the model itself tells the user (a file it cannot read).
  std::vector<std::string> modelBoxes;
  THost zelkHost{settings, {}, [this](const std::string& text, const std::string&, unsigned) {
                   // Messages of the model are collected and answered with OK, so no real box can
                   // block the test.
                   modelBoxes.push_back(text);
                   return platform::IDOK;
                 }};
  TCircuitDocument document{zelkHost};
  std::string title = "Digital Circuit Simulator";
  TRecordingHost host;
  TSimulationControl control{document, settings, title, host};
};

TEST_F(SimulationControl, EachRunStateEnablesItsControls) {
  struct TCase {
    const char* What;
    // Two states, because the controls can be refreshed for a state the document is not in; the
    // last row covers that.
    TRunState Shown, Run;
    bool Timing, ClockSources;
    // The expected results. Start is checked only while an animation runs, and Stop is checked
    // whenever the shown state is stopped, also for timing. The clock controls are off for timing
    // and for a running animation without clock sources.
    bool Editable, StartEnabled, StartChecked, StopEnabled, StopChecked, KindEnabled, ClockControls;
  };
  constexpr TRunState S = TRunState::Stopped, R = TRunState::Running;
  const TCase cases[] = {
      {"animation stopped", S, S, false, true, true, true, false, false, true, true, true},
      {"animation stopped, no clocks", S, S, false, false, true, true, false, false, true, true, true},
      {"animation running", R, R, false, true, false, false, true, true, false, false, true},
      {"animation running, no clocks", R, R, false, false, false, false, true, true, false, false, false},
      {"timing stopped", S, S, true, true, false, false, false, false, true, true, false},
      {"timing running", R, R, true, true, false, false, true, false, false, false, false},
      // The tools follow the document's state, the run buttons the shown one.
      {"shown stopped while the document runs", S, R, false, true, false, true, false, false, true, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TSimulationControlStates s = SimulationControlStatesFor(c.Shown, c.Run, c.Timing, c.ClockSources);
    EXPECT_EQ(s.Editable, c.Editable);
    EXPECT_EQ(s.StartEnabled, c.StartEnabled);
    EXPECT_EQ(s.StartChecked, c.StartChecked);
    EXPECT_EQ(s.StopEnabled, c.StopEnabled);
    EXPECT_EQ(s.StopChecked, c.StopChecked);
    EXPECT_EQ(s.KindEnabled, c.KindEnabled);
    EXPECT_EQ(s.ClockControls, c.ClockControls);
  }
}

TEST_F(SimulationControl, StartRunsTheClockAndStopEndsTheRunForTheNextStart) {
  ReadyCircuit();
  host.Take(control.Start());
  // The text after the assertion is evaluated only when it fails, that is when the list has an
  // entry, so front() is valid.
  ASSERT_TRUE(host.Failures.empty()) << host.Failures.front();
  EXPECT_EQ(document.GetRunState(), TRunState::Running);
  EXPECT_TRUE(control.Running());
  EXPECT_TRUE(control.ClockActive());
  EXPECT_FALSE(control.CompileNeeded());
  // The control's own flag and the mark shown to the user are checked separately, as either could
  // be left behind.
  EXPECT_EQ(host.CompileShown, std::optional<bool>(false));
  EXPECT_EQ(host.Statuses.back(), "Simulation Running");
  ASSERT_TRUE(host.Shown);
  EXPECT_FALSE(host.Shown->Editable);
  EXPECT_FALSE(host.Shown->StartEnabled);
  EXPECT_TRUE(host.Shown->StopEnabled);
  EXPECT_FALSE(host.Shown->KindEnabled);
  EXPECT_EQ(host.SaveQuestions, 0);

  // The clock beats while the animation runs.
  const int repaints = host.DeviceRepaints;
  // The start already repainted the devices, so the beats are counted from the number noted just
  // before: two beats, two more repaints.
  host.Take(control.Tick());
  host.Take(control.Tick());
  EXPECT_EQ(host.DeviceRepaints, repaints + 2);
  EXPECT_TRUE(host.Failures.empty());

  host.Take(control.Stop());
  EXPECT_EQ(document.GetRunState(), TRunState::Stopped);
  EXPECT_FALSE(control.Running());
  EXPECT_FALSE(control.ClockActive());
  // A stopped run leaves nothing to resume; the mark makes the next start compile again.
  EXPECT_TRUE(control.CompileNeeded());
  EXPECT_EQ(host.CompileShown, std::optional<bool>(true));
  EXPECT_EQ(host.Statuses.back(), "Simulation Stopped");
  EXPECT_TRUE(host.Shown->Editable);
  EXPECT_TRUE(host.Shown->StartEnabled);
  EXPECT_FALSE(host.Shown->StopEnabled);
  EXPECT_TRUE(host.Shown->KindEnabled);
  // No beat after the stop.
  host.Take(control.Tick());
  // Still the two repaints of the running clock, so the beat after the stop did nothing.
  EXPECT_EQ(host.DeviceRepaints, repaints + 2);

  // Ending a run that is not going on says nothing.
  const size_t statuses = host.Statuses.size();
  host.Take(control.EndRun());
  // EndRun may be called when no run is going on, and then adds no second "Simulation Stopped".
  EXPECT_EQ(host.Statuses.size(), statuses);
  EXPECT_TRUE(host.Shown->StartEnabled);

  // The next start compiles again and runs.
  host.Take(control.Start());
  EXPECT_EQ(document.GetRunState(), TRunState::Running);
  EXPECT_FALSE(control.CompileNeeded());
}

TEST_F(SimulationControl, StartIsRefusedWithoutACircuitAnAgreedSaveOrAClearCheck) {
  struct TCase {
    const char* What;
    bool Build, Modified, MayGoOn;
    int Errors;
    const char* Status;  // the last status, or none
    const char* Box;     // the box shown, or none
  };
  const TCase cases[] = {
      {"empty circuit", false, false, true, 0, "Circuit database is void!", ""},
      {"save question cancelled", true, true, false, 0, "", ""},
      {"errors found", true, false, true, 2, "", "Errors found! Please, check the circuit, it can't be simulated!"},
      {"the check failed", true, false, true, -1, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The rows share one document, so the circuit of the previous row has to go first.
    document.Clear();
    if (c.Build) zelktest::BuildDemoCircuit(Db());
    // Set after the build, so the row decides about the mark and not the building of the circuit.
    Db().SetModified(c.Modified);
    // Assigning a new value clears the records but keeps the object, so the control's reference to
    // the host stays valid.
    host = TRecordingHost();
    host.MayGoOn = c.MayGoOn;
    host.Errors = c.Errors;
    host.Take(control.Start());
    EXPECT_EQ(document.GetRunState(), TRunState::Stopped);
    EXPECT_FALSE(control.ClockActive());
    EXPECT_FALSE(control.Running());
    // The question is put exactly once for a modified circuit and not at all otherwise.
    EXPECT_EQ(host.SaveQuestions, c.Modified ? 1 : 0);
    // An empty status in the row means that none is checked, whereas an empty box below demands
    // that no box was shown.
    if (*c.Status) {
      ASSERT_FALSE(host.Statuses.empty());
      EXPECT_EQ(host.Statuses.back(), c.Status);
    }
    EXPECT_EQ(host.Boxes.empty() ? std::string() : host.Boxes.back(), c.Box);
  }
}

// The window sees a start as it happens: the editor reset before the save
// question, the run state's controls before the compile, the devices last;
// a stop tells why before the steps of the stopped run.
TEST_F(SimulationControl, AnOperationShowsItsStepsInTheOrderTheyHappen) {
  zelktest::BuildDemoCircuit(Db());
  // Marked as modified so that the save question takes part in the sequence.
  Db().SetModified(true);
  host.Take(control.Start());
  ASSERT_TRUE(host.Failures.empty()) << host.Failures.front();
  ASSERT_TRUE(control.ClockActive());
  // The whole list is compared, so a repeated or additional step fails too. "reset" and "clear
  // frame" stand before the question because the host received them while Start was still at work.
  EXPECT_EQ(host.Order, (std::vector<std::string>{"reset", "clear frame", "save question", "check", "controls",
                                                  "select mode", "compile mark", "repaint", "clear messages",
                                                  "status Simulation Running", "devices"}));

  // Drops the steps of the start, so that the next list holds the stop alone.
  host.Order.clear();
  host.Take(control.StopFor(TStopState::Oscillation));
  EXPECT_EQ(host.Order,
            (std::vector<std::string>{"box The simulator entered an infinite loop! Simulation Aborted.", "controls",
                                      "select mode", "compile mark", "status Simulation Stopped", "clear messages",
                                      "controls", "clear selection", "repaint"}));
}

TEST_F(SimulationControl, TheTimingKindNeedsACheckedCircuitAndItsWindow) {
  ReadyCircuit();
  // One error is enough to refuse the timing kind. The host is then told Animation again, so its
  // mark does not stay on the kind that was refused.
  host.Errors = 1;
  host.Take(control.ChooseKind(TRunMode::Timing));
  EXPECT_EQ(control.Kind(), TRunMode::Animation);
  EXPECT_EQ(host.Kind, TRunMode::Animation);
  EXPECT_EQ(host.Boxes.back(), "Errors found! Please, check the circuit, it can't be simulated!");

  host.Errors = 0;
  // Now the check passes but the window does not open, which must leave the kind unchanged as
  // well.
  host.TimingOpens = false;
  host.Take(control.ChooseKind(TRunMode::Timing));
  EXPECT_EQ(control.Kind(), TRunMode::Animation);

  host.TimingOpens = true;
  host.Take(control.ChooseKind(TRunMode::Timing));
  EXPECT_EQ(control.Kind(), TRunMode::Timing);
  // The control's kind and the kind marked in the window must change together.
  EXPECT_EQ(host.Kind, TRunMode::Timing);
  ASSERT_TRUE(host.Shown);
  EXPECT_FALSE(host.Shown->Editable);
  EXPECT_FALSE(host.Shown->StartEnabled);
  EXPECT_FALSE(host.Shown->ClockControls);
  // The animation's start does not run the timing kind here.
  host.Take(control.Start());
  EXPECT_EQ(document.GetRunState(), TRunState::Stopped);

  // Going back to the animation closes the timing window and gives Start back.
  host.Take(control.ChooseKind(TRunMode::Animation));
  EXPECT_EQ(control.Kind(), TRunMode::Animation);
  EXPECT_FALSE(host.TimingWindow);
  EXPECT_TRUE(host.Shown->StartEnabled);
}

TEST_F(SimulationControl, ClockSettingsAndMessages) {
  settings.ClockSpeedMultiplier = 1;
  // Starting from 1, three calls go through 10 and 100 and return to 1.
  for (int32_t expected : {10, 100, 1}) {
    host.Take(control.CycleClockMultiplier());
    EXPECT_EQ(settings.ClockSpeedMultiplier, expected);
    EXPECT_EQ(host.MultiplierShown, expected);
  }
  // The speed is held within 1 and 50: 99 becomes 50, and 0 becomes 1. The frequency text is made
  // from the limited value, not from the 99 asked for.
  host.Take(control.SpeedChanged(99));
  EXPECT_EQ(settings.ClockAnimationSpeed, 50);
  EXPECT_EQ(host.Frequency, ClockFrequencyText(50, 1));
  EXPECT_EQ(host.Statuses.back(), host.Frequency);
  host.Take(control.SpeedChanged(0));
  EXPECT_EQ(settings.ClockAnimationSpeed, 1);

  const bool animated = settings.ClockAnimated;
  host.Take(control.ToggleClockAnimation());
  EXPECT_EQ(settings.ClockAnimated, !animated);
  EXPECT_EQ(host.AnimatedShown, std::optional<bool>(!animated));

  // Messages of the animation are listed; the run is told to stop at the
  // most the settings allow.
  settings.MaxAnimationMessages = 2;
  // The count is kept in the caller's record, and Abort is how the control asks for the run to
  // end. With a limit of 2 the first message leaves it false; the second sets it but is still
  // listed.
  TMessageTally tally;
  host.Take(control.OnMessage({.Text = "first", .ObjectID = 1, .KernelId = 0, .Time = 0}, tally));
  EXPECT_FALSE(tally.Abort);
  host.Take(control.OnMessage({.Text = "second", .ObjectID = 2, .KernelId = 0, .Time = 0}, tally));
  EXPECT_TRUE(tally.Abort);
  EXPECT_EQ(tally.Count, 2);
  EXPECT_EQ(host.RunMessages, (std::vector<std::string>{"first", "second"}));

  host.Take(control.ReportStop(TStopState::Abort));
  EXPECT_EQ(host.Boxes.back(), "Max number of messages reached! Simulation Aborted!");
}

// Every stop state the run can end with names its cause in the box; none
// shows nothing.
TEST_F(SimulationControl, EachStopStateHasItsOwnBox) {
  // Only the BoardMessage row shows this text. It is set before the loop, so the other rows also
  // prove that it does not get into their boxes.
  TSimulatorProbe::SetMessageText(document.Simulator(), "HALT at 0012");
  const struct {
    TStopState Stop;
    const char* Box;  // nullptr: no box
  } cases[] = {
      {TStopState::None, nullptr},
      {TStopState::ByUser, "Simulation aborted by user!"},
      {TStopState::Oscillation, "The simulator entered an infinite loop! Simulation Aborted."},
      {TStopState::BoardMessage, "VEX8 board emulator error report: Simulation Aborted.\r\rMessage:\rHALT at 0012"},
      {TStopState::Abort, "Max number of messages reached! Simulation Aborted!"},
      {TStopState::Failure, "Internal Exception. Simulation Aborted!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Stop));
    // Emptied for each state, so the expected single box belongs to this one.
    host.Boxes.clear();
    host.Take(control.ReportStop(c.Stop));
    // A null text has to be sorted out first, as it cannot be compared with a string.
    if (c.Box == nullptr) {
      EXPECT_TRUE(host.Boxes.empty());
    } else {
      ASSERT_EQ(host.Boxes.size(), 1u);
      EXPECT_EQ(host.Boxes.back(), c.Box);
    }
  }
}

}  // namespace
