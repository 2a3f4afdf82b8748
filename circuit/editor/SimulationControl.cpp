// The run of the main window's circuit: kind, compile, start and stop, the
// clock, the stop reports and the controls of each run state.

#include "circuit/editor/SimulationControl.h"

#include <QApplication>
#include <QString>

#include <algorithm>

#include "platform/HostServices.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/settings/Settings.h"
#include "circuit/simulation/Simulator.h"

namespace zelk::ui {

namespace {

const char* const kErrorsFound = "Errors found! Please, check the circuit, it can't be simulated!";

// Keeps the speed within 1 to 50, the range for which ClockSpeedFactor is scaled.
int32_t ClampSpeed(int32_t speed) { return std::clamp(speed, 1, 50); }

// Accepts 1, 10 and 100; anything else, such as a damaged setting, counts as 1.
int32_t ValidMultiplier(int32_t multiplier) {
  return multiplier == 1 || multiplier == 10 || multiplier == 100 ? multiplier : 1;
}

}  // namespace

// A quadratic curve scaled so that speed 1 gives 1 and speed 50 gives 50 before the multiplier:
// (49 * 1 + 2450) / 2499 = 1 and (49 * 2500 + 2450) / 2499 = 50. Multiplying before the integer
// division keeps precision: speed 10 with multiplier 10 gives 73500 / 2499 = 29, not 10 times the
// rounded-down 2.
int32_t ClockSpeedFactor(int32_t speed, int32_t multiplier) {
  const int64_t s = ClampSpeed(speed);
  const int64_t m = ValidMultiplier(multiplier);
  return static_cast<int32_t>((49 * s * s + 2450) * m / 2499);
}

// The frequency is half the factor in hertz, so factor 1 reads "0.5 Hz" and factor 20 reads "10
// Hz". The two fixed decimals guarantee a point, which stops the removal of zeros: "10.00" becomes
// "10." and then "10", never "1".
std::string ClockFrequencyText(int32_t speed, int32_t multiplier) {
  const double hz = ClockSpeedFactor(speed, multiplier) * 1000.0 / 2000.0;
  QString number = QString::number(hz, 'f', 2);
  while (number.endsWith(QLatin1Char('0'))) number.chop(1);
  if (number.endsWith(QLatin1Char('.'))) number.chop(1);
  return "Actual (highest) animation clock frequency: " + number.toStdString() + " Hz";
}

void ClampClockSettings(TSettings& options) {
  options.ClockAnimationSpeed = ClampSpeed(options.ClockAnimationSpeed);
  options.ClockSpeedMultiplier = ValidMultiplier(options.ClockSpeedMultiplier);
}

int32_t ValidClockMultiplier(int32_t multiplier) { return ValidMultiplier(multiplier); }

// Works out the control states from its arguments alone. Editable follows run, the document's
// state, while the buttons follow shown, the state the caller wants displayed; the two may differ.
// In the timing kind the start and stop buttons are disabled but keep their check marks.
TSimulationControlStates SimulationControlStatesFor(TRunState shown, TRunState run, bool timing, bool clockSources) {
  TSimulationControlStates s;
  s.Editable = run == TRunState::Stopped && !timing;
  s.StartEnabled = !(shown == TRunState::Running || timing);
  s.StartChecked = shown == TRunState::Running;
  s.StopEnabled = !(shown == TRunState::Stopped || timing);
  s.StopChecked = shown == TRunState::Stopped;
  s.KindEnabled = shown == TRunState::Stopped;
  // The clock controls are off in the timing kind, and also during a run of a circuit that has no
  // clock source to control.
  s.ClockControls = !timing && !(shown == TRunState::Running && !clockSources);
  return s;
}

TSimulationControl::TSimulationControl(TCircuitDocument& document, TSettings& settings, const std::string& title,
                                       THost& host)
    : document_(document), settings_(settings), title_(title), host_(host) {
  clock_.setInterval(20);
}

TCircuitDatabase& TSimulationControl::Database() const { return document_.Database(); }

TSimulator& TSimulationControl::Simulator() const { return document_.Simulator(); }

// --- Collecting what the window shows --------------------------------------------------------

template <typename TWork>
TRunView TSimulationControl::Collect(const TWork& work) {
  // A call made while another is collecting adds its steps to the outer view, in order, and
  // returns an empty one. Public methods can so call each other without losing or repeating steps.
  if (view_) {
    work();
    return {};
  }
  TRunView view;
  view_ = &view;
  // Clears the slot on every way out, exceptions included; otherwise view_ would go on pointing at
  // a local that no longer exists.
  struct TBack {
    TRunView*& Slot;
    ~TBack() { Slot = nullptr; }
  } back{view_};
  work();
  return view;
}

void TSimulationControl::Add(TRunStep step) {
  // Steps added while no view is open are dropped, so a private Do method must be reached through
  // Collect to have an effect on the window.
  if (view_) view_->Steps.push_back(std::move(step));
}

template <typename TQuestion>
auto TSimulationControl::Ask(TQuestion question) {
  TRunView* view = view_;
  // The steps gathered so far are handed over before the question, so the user answers in front of
  // a current window. They are then cleared so that the caller does not get them a second time.
  if (view && !view->Empty()) {
    host_.ShowBeforeAsking(*view);
    view->Steps.clear();
  }
  // While the question is open the slot is empty, so a public method called meanwhile collects and
  // returns a view of its own. The guard below puts the interrupted view back, even if the
  // question throws.
  view_ = nullptr;
  struct TBack {
    TRunView*& Slot;
    TRunView* View;
    ~TBack() { Slot = View; }
  } back{view_, view};
  return question();
}

void TSimulationControl::Failure(const char* operation, const std::exception& e) {
  Add(run_view::TFailure{operation, e.what()});
}

void TSimulationControl::Box(const std::string& text, unsigned flags) { Add(run_view::TBox{text, title_, flags}); }

// --- Kind, compile, start, stop ----------------------------------------------------------------

TRunMode TSimulationControl::Kind() const { return document_.GetRunMode(); }

// Handles the user's choice of kind. A switch to timing may be refused at the save question, the
// check or the opening of the window; each refusal ends in DoSetKind, which sends the kind marks
// again so that the menu shows the kind really in force.
TRunView TSimulationControl::ChooseKind(TRunMode kind) {
  return Collect([&] {
    try {
      if (Database().IsEmpty()) {
        Add(run_view::TStatus{"Circuit database is void!"});
        return;
      }
      // The editor keeps what it does while the animation runs.
      if (!running_) Add(run_view::TEditorStep::Reset);
      // Choosing the kind already in force does not interrupt a run.
      if (kind != Kind()) DoStop();
      if (kind == TRunMode::Timing) {
        if (!host_.HasTimingWindow() && Database().Modified() && !Ask([&] { return host_.AskSaveModified(); })) {
          DoSetKind(Kind());
          return;
        }
        if (!host_.HasTimingWindow()) {
          if (Ask([&] { return host_.CheckBeforeRun(); }) != 0) {
            Box(kErrorsFound, platform::MB_OK | platform::MB_ICONERROR);
            DoSetKind(Kind());
            return;
          }
        }
        // The kind comes first: the window's first run reads it.
        DoSetKind(TRunMode::Timing);
        // If the window does not open, the kind set just before is taken back to Animation.
        if (!Ask([&] { return host_.OpenTimingWindow(); })) DoSetKind(TRunMode::Animation);
        return;
      }
      // The timing window may decline to close; the kind then stays Timing.
      DoSetKind(Ask([&] { return host_.CloseTimingWindow(); }) ? TRunMode::Animation : TRunMode::Timing);
    } catch (const std::exception& e) {
      Failure("SetuUpSimulationKind", e);
    }
  });
}

TRunView TSimulationControl::SetKind(TRunMode kind) {
  return Collect([&] { DoSetKind(kind); });
}

// The run is stopped under the old kind before the new one is stored, and the controls are then
// worked out again because they depend on the kind. The marks are sent even when nothing changes,
// which ChooseKind relies on.
void TSimulationControl::DoSetKind(TRunMode kind) {
  if (kind != Kind()) {
    DoStop();
    document_.SetRunMode(kind);
    DoUpdateControls(TRunState::Stopped);
    Add(run_view::TEditorStep::ClearSelectionFrame);
  }
  Add(run_view::TKindMarks{kind});
}

TRunView TSimulationControl::SetCompileNeeded(bool needed) {
  return Collect([&] { DoSetCompileNeeded(needed); });
}

void TSimulationControl::DoSetCompileNeeded(bool needed) {
  compileNeeded_ = needed;
  Add(run_view::TCompileNeeded{needed});
}

TRunView TSimulationControl::Compile() {
  return Collect([&] {
    try {
      Add(run_view::TClearRunMessages{});
      Simulator().CompileNetwork();
      // Reached only when compiling succeeded; after an exception the flag keeps its former value.
      DoSetCompileNeeded(false);
      Add(run_view::TStatus{"Circuit successfully compiled"});
    } catch (const std::exception& e) {
      Failure("CompilaCircuito", e);
    }
  });
}

// Saves, checks, compiles if needed and runs the first step, in that order. Refusals before the
// run state is set leave through a plain return, with nothing to undo; later ones must go through
// DoStop or the catch block.
TRunView TSimulationControl::Start() {
  return Collect([&] {
    if (Database().IsEmpty()) {
      Add(run_view::TStatus{"Circuit database is void!"});
      return;
    }
    // The timing kind runs from its window.
    if (Kind() != TRunMode::Animation) {
      if (host_.HasTimingWindow()) Ask([&] { host_.StartTimingRun(); });
      return;
    }
    try {
      if (!running_) Add(run_view::TEditorStep::Reset);
      Add(run_view::TEditorStep::ClearSelectionFrame);
      if (Database().Modified() && !Ask([&] { return host_.AskSaveModified(); })) return;
      const int errors = Ask([&] { return host_.CheckBeforeRun(); });
      // A failed check (-1) has been reported already; it is no licence to run.
      if (errors != 0) {
        if (errors > 0) Box(kErrorsFound, platform::MB_OK | platform::MB_ICONERROR);
        return;
      }
      // Set after the questions, so they do not appear under the wait cursor. The guard restores
      // it on each way out, and before the catch block runs.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      struct TCursorBack {
        ~TCursorBack() { QApplication::restoreOverrideCursor(); }
      } back;
      document_.SetRunState(TRunState::Running);
      if (CompileNeeded()) {
        // Cleared before compiling; if CompileNetwork throws, the catch block sets it again, so
        // the next start compiles anew.
        DoSetCompileNeeded(false);
        Simulator().CompileNetwork();
        Add(run_view::TEditorStep::Repaint);
        Add(run_view::TClearRunMessages{});
      }
      Add(run_view::TStatus{"Simulation Running"});
      const TStopState code = Simulator().StartInteractive();
      if (code != TStopState::None) {
        // The report comes before DoStop because a board message is read from the simulator, whose
        // run DoStop ends.
        DoReportStop(code);
        DoStop();
        return;
      }
      // The clock starts only once the first step has gone through, so no tick can reach a run
      // that has failed to start.
      clock_.start(20);
      Add(run_view::TEditorStep::ChangedDevices);
    } catch (const std::exception& e) {
      Failure("AvviaSimulazione", e);
      clock_.stop();
      document_.SetRunState(TRunState::Stopped);
      running_ = false;
      DoSetCompileNeeded(true);
      Add(run_view::TClearRunMessages{});
      // EndSimulation gets its own try so that a second exception cannot skip the control update
      // and the report below.
      try {
        Simulator().EndSimulation();
      } catch (const std::exception&) {
      }
      DoUpdateControls(TRunState::Stopped);
      Add(run_view::TEditorStep::Repaint);
      DoReportStop(TStopState::Failure);
    }
  });
}

TRunView TSimulationControl::Stop() {
  return Collect([&] { DoStop(); });
}

TRunView TSimulationControl::StopFor(TStopState code) {
  return Collect([&] {
    DoReportStop(code);
    DoStop();
  });
}

// Brings everything back to the stopped state and asks for a new compile at the next start. It
// turns its own exceptions into a failure step, so callers carry on after it; steps added before
// the exception stay in the view.
void TSimulationControl::DoStop() {
  try {
    clock_.stop();
    document_.SetRunState(TRunState::Stopped);
    running_ = false;
    DoSetCompileNeeded(true);
    Add(run_view::TStatus{"Simulation Stopped"});
    Add(run_view::TClearRunMessages{});
    Simulator().EndSimulation();
    DoUpdateControls(TRunState::Stopped);
    Add(run_view::TEditorStep::ClearSelectionAndRepaint);
    Add(run_view::TEditorStep::Repaint);
  } catch (const std::exception& e) {
    Failure("StopSimulazione", e);
  }
}

// Stops only if the document is running, which avoids a "Simulation Stopped" message for a run
// that was not there, but resets the flag and the controls in either case.
TRunView TSimulationControl::EndRun() {
  return Collect([&] {
    if (document_.IsRunning()) DoStop();
    running_ = false;
    DoUpdateControls(TRunState::Stopped);
  });
}

TRunView TSimulationControl::OnStateChanged(TRunState state) {
  return Collect([&] {
    DoUpdateControls(state);
    Add(run_view::TEditorStep::SelectMode);
    running_ = state != TRunState::Stopped;
  });
}

TRunView TSimulationControl::UpdateControls(TRunState state) {
  return Collect([&] { DoUpdateControls(state); });
}

void TSimulationControl::DoUpdateControls(TRunState state) {
  const bool timing = Kind() == TRunMode::Timing;
  // The circuit is searched for clocks only where the answer counts.
  const bool clockSources = timing || state != TRunState::Running || Database().CountClockSources() != 0;
  // state is what the controls should show, while the document's own run state decides whether the
  // circuit can be edited.
  Add(run_view::TControls{SimulationControlStatesFor(state, document_.GetRunState(), timing, clockSources)});
}

TRunView TSimulationControl::ReportStop(TStopState code) {
  return Collect([&] { DoReportStop(code); });
}

void TSimulationControl::DoReportStop(TStopState code) {
  const unsigned warn = platform::MB_OK | platform::MB_ICONWARNING;
  switch (code) {
    case TStopState::ByUser:
      Box("Simulation aborted by user!", warn);
      break;
    case TStopState::Oscillation:
      Box("The simulator entered an infinite loop! Simulation Aborted.", warn);
      break;
    case TStopState::BoardMessage:
      Box("VEX8 board emulator error report: Simulation Aborted.\r\rMessage:\r" + Simulator().GetMessageText(), warn);
      break;
    case TStopState::Abort:
      Box("Max number of messages reached! Simulation Aborted!", warn);
      break;
    case TStopState::Failure:
      Box("Internal Exception. Simulation Aborted!", platform::MB_OK | platform::MB_ICONERROR);
      break;
    // Codes without a text of their own, None among them, add no box.
    default:
      break;
  }
}

TRunView TSimulationControl::OnMessage(const TSimMessage& message, TMessageTally& tally) {
  return Collect([&] {
    // The timing kind sends its messages to the timing window; the animation
    // lists them in the window.
    if (Kind() == TRunMode::Animation)
      Add(run_view::TRunMessage{message.Text, message.KernelId, message.ObjectID});
    else
      Add(run_view::TTimingMessage{message.KernelId, message.Text, message.ObjectID, message.Time});
    ++tally.Count;
    // The message that reaches the limit is still delivered and sets Abort: with a limit of 100,
    // that is the 100th. The tally belongs to the caller, who has to act on it.
    tally.Abort = tally.Count >= settings_.MaxAnimationMessages;
  });
}

// --- Clock -------------------------------------------------------------------------------------------

TRunView TSimulationControl::ToggleClockAnimation() {
  return Collect([&] {
    settings_.ClockAnimated = !settings_.ClockAnimated;
    Add(run_view::TClockAnimated{settings_.ClockAnimated});
  });
}

TRunView TSimulationControl::CycleClockMultiplier() {
  return Collect([&] {
    // Steps through 1, 10 and 100 and back to 1; a setting with any other value also goes to 1.
    switch (settings_.ClockSpeedMultiplier) {
      case 1:
        settings_.ClockSpeedMultiplier = 10;
        break;
      case 10:
        settings_.ClockSpeedMultiplier = 100;
        break;
      default:
        settings_.ClockSpeedMultiplier = 1;
        break;
    }
    Add(run_view::TClockMultiplier{settings_.ClockSpeedMultiplier});
  });
}

TRunView TSimulationControl::SpeedChanged(int value) {
  return Collect([&] {
    // The clamped value is stored, so the text below matches the speed the ticks will use.
    settings_.ClockAnimationSpeed = ClampSpeed(value);
    const std::string text = ClockFrequencyText(settings_.ClockAnimationSpeed, settings_.ClockSpeedMultiplier);
    Add(run_view::TClockFrequency{text});
    Add(run_view::TStatus{text});
  });
}

TRunView TSimulationControl::Tick() {
  return Collect([&] {
    // Ignores a tick that arrives after the clock was stopped, the kind changed or the run ended.
    if (!clock_.isActive() || Kind() != TRunMode::Animation || !document_.IsRunning()) return;
    try {
      const int32_t factor = ClockSpeedFactor(settings_.ClockAnimationSpeed, settings_.ClockSpeedMultiplier);
      const TClockTick tick = Simulator().AdvanceClocks(settings_.ClockAnimated, factor);
      // A stopped board turns the clock animation off and tells the window, but the run goes on
      // unless the same tick also carries a stop code.
      if (tick.BoardStopped) {
        settings_.ClockAnimated = false;
        Add(run_view::TClockAnimated{false});
      }
      if (tick.Stop != TStopState::None) {
        DoReportStop(tick.Stop);
        DoStop();
        return;
      }
      Add(run_view::TEditorStep::ChangedDevices);
    } catch (const std::exception& e) {
      Failure("ClockTick", e);
      // An exception ends the run, so the following ticks cannot repeat the same failure.
      DoStop();
    }
  });
}

}  // namespace zelk::ui
