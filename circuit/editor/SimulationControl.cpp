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

int32_t ClampSpeed(int32_t speed) { return std::clamp(speed, 1, 50); }

int32_t ValidMultiplier(int32_t multiplier) {
  return multiplier == 1 || multiplier == 10 || multiplier == 100 ? multiplier : 1;
}

}  // namespace

int32_t ClockSpeedFactor(int32_t speed, int32_t multiplier) {
  const int64_t s = ClampSpeed(speed);
  const int64_t m = ValidMultiplier(multiplier);
  return static_cast<int32_t>((49 * s * s + 2450) * m / 2499);
}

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

TSimulationControlStates SimulationControlStatesFor(TRunState shown, TRunState run, bool timing, bool clockSources) {
  TSimulationControlStates s;
  s.Editable = run == TRunState::Stopped && !timing;
  s.StartEnabled = !(shown == TRunState::Running || timing);
  s.StartChecked = shown == TRunState::Running;
  s.StopEnabled = !(shown == TRunState::Stopped || timing);
  s.StopChecked = shown == TRunState::Stopped;
  s.KindEnabled = shown == TRunState::Stopped;
  s.ClockControls = !timing && !(shown == TRunState::Running && !clockSources);
  return s;
}

TSimulationControl::TSimulationControl(TCircuitDocument& document, TSettings& settings, const std::string& title,
                                       THost& host)
    : document_(document), settings_(settings), title_(title), host_(host) {
  clock_.setInterval(20);
  QObject::connect(&clock_, &QTimer::timeout, [this] { Tick(); });
}

TCircuitDatabase& TSimulationControl::Database() const { return document_.Database(); }

TSimulator& TSimulationControl::Simulator() const { return document_.Simulator(); }

// --- Kind, compile, start, stop ----------------------------------------------------------------

TRunMode TSimulationControl::Kind() const { return document_.GetRunMode(); }

void TSimulationControl::ChooseKind(TRunMode kind) {
  try {
    if (Database().IsEmpty()) {
      host_.ShowStatus("Circuit database is void!");
      return;
    }
    host_.ResetEditor();
    if (kind != Kind()) Stop();
    if (kind == TRunMode::Timing) {
      if (!host_.HasTimingWindow() && Database().Modified() && !host_.AskSaveModified()) {
        SetKind(Kind());
        return;
      }
      if (!host_.HasTimingWindow()) {
        host_.HideCheckList();
        if (host_.ExecuteErrorCheck(TCheckReport::OnlyErrors) != 0) {
          host_.Box(kErrorsFound, title_, platform::MB_OK | platform::MB_ICONERROR);
          SetKind(Kind());
          return;
        }
      }
      // The kind comes first: the window's first run reads it.
      SetKind(TRunMode::Timing);
      if (!host_.OpenTimingWindow()) SetKind(TRunMode::Animation);
      return;
    }
    SetKind(host_.CloseTimingWindow() ? TRunMode::Animation : TRunMode::Timing);
  } catch (const std::exception& e) {
    host_.ReportFailure("SetuUpSimulationKind", e);
  }
}

void TSimulationControl::SetKind(TRunMode kind) {
  if (kind != Kind()) {
    Stop();
    document_.SetRunMode(kind);
    UpdateControls(TRunState::Stopped);
    host_.ClearSelectionFrame();
  }
  host_.ShowKind(kind);
}

void TSimulationControl::SetCompileNeeded(bool needed) {
  compileNeeded_ = needed;
  host_.ShowCompileNeeded(needed);
}

void TSimulationControl::Compile() {
  try {
    host_.ClearRunMessages();
    Simulator().CompileNetwork();
    SetCompileNeeded(false);
    host_.ShowStatus("Circuit successfully compiled");
  } catch (const std::exception& e) {
    host_.ReportFailure("CompilaCircuito", e);
  }
}

void TSimulationControl::Start() {
  if (Database().IsEmpty()) {
    host_.ShowStatus("Circuit database is void!");
    return;
  }
  // The timing kind runs from its window.
  if (Kind() != TRunMode::Animation) {
    if (host_.HasTimingWindow()) host_.StartTimingRun();
    return;
  }
  try {
    host_.ResetEditor();
    host_.ClearSelectionFrame();
    if (Database().Modified() && !host_.AskSaveModified()) return;
    host_.HideCheckList();
    const int errors = host_.ExecuteErrorCheck(TCheckReport::OnlyErrors);
    // A failed check (-1) has been reported already; it is no licence to run.
    if (errors != 0) {
      if (errors > 0) host_.Box(kErrorsFound, title_, platform::MB_OK | platform::MB_ICONERROR);
      return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TCursorBack {
      ~TCursorBack() { QApplication::restoreOverrideCursor(); }
    } back;
    document_.SetRunState(TRunState::Running);
    if (CompileNeeded()) {
      SetCompileNeeded(false);
      Simulator().CompileNetwork();
      host_.Repaint();
      host_.ClearRunMessages();
    }
    host_.ShowStatus("Simulation Running");
    const TStopState code = Simulator().StartInteractive();
    if (code != TStopState::None) {
      ReportStop(code);
      Stop();
      return;
    }
    StartClock();
    host_.ShowChangedDevices();
  } catch (const std::exception& e) {
    host_.ReportFailure("AvviaSimulazione", e);
    StopClock();
    document_.SetRunState(TRunState::Stopped);
    running_ = false;
    SetCompileNeeded(true);
    host_.ClearRunMessages();
    try {
      Simulator().EndSimulation();
    } catch (const std::exception&) {
    }
    UpdateControls(TRunState::Stopped);
    host_.Repaint();
    ReportStop(TStopState::Failure);
  }
}

void TSimulationControl::Stop() {
  try {
    StopClock();
    document_.SetRunState(TRunState::Stopped);
    running_ = false;
    SetCompileNeeded(true);
    host_.ShowStatus("Simulation Stopped");
    host_.ClearRunMessages();
    Simulator().EndSimulation();
    UpdateControls(TRunState::Stopped);
    host_.ClearSelectionAndRepaint();
    host_.Repaint();
  } catch (const std::exception& e) {
    host_.ReportFailure("StopSimulazione", e);
  }
}

void TSimulationControl::EndRun() {
  if (document_.IsRunning()) Stop();
  running_ = false;
  UpdateControls(TRunState::Stopped);
}

void TSimulationControl::OnStateChanged(TRunState state) {
  UpdateControls(state);
  host_.SelectMode();
  running_ = state != TRunState::Stopped;
}

void TSimulationControl::UpdateControls(TRunState state) {
  const bool timing = Kind() == TRunMode::Timing;
  // The circuit is searched for clocks only where the answer counts.
  const bool clockSources = timing || state != TRunState::Running || Database().CountClockSources() != 0;
  host_.ShowControls(SimulationControlStatesFor(state, document_.GetRunState(), timing, clockSources));
}

void TSimulationControl::ReportStop(TStopState code) {
  const unsigned warn = platform::MB_OK | platform::MB_ICONWARNING;
  switch (code) {
    case TStopState::ByUser:
      host_.Box("Simulation aborted by user!", title_, warn);
      break;
    case TStopState::Oscillation:
      host_.Box("The simulator entered an infinite loop! Simulation Aborted.", title_, warn);
      break;
    case TStopState::BoardMessage:
      host_.Box("VEX8 board emulator error report: Simulation Aborted.\r\rMessage:\r" + Simulator().GetMessageText(),
                title_, warn);
      break;
    case TStopState::Abort:
      host_.Box("Max number of messages reached! Simulation Aborted!", title_, warn);
      break;
    case TStopState::Failure:
      host_.Box("Internal Exception. Simulation Aborted!", title_, platform::MB_OK | platform::MB_ICONERROR);
      break;
    default:
      break;
  }
}

void TSimulationControl::OnMessage(const TSimMessage& message, TMessageTally& tally) {
  // The timing kind sends its messages to the timing window; the animation
  // lists them in the window.
  if (Kind() == TRunMode::Animation)
    host_.AddRunMessage(message.Text, message.KernelId, message.ObjectID);
  else if (host_.HasTimingWindow())
    host_.AddTimingMessage(message.KernelId, message.Text, message.ObjectID, message.Time);
  ++tally.Count;
  tally.Abort = tally.Count >= settings_.MaxAnimationMessages;
}

// --- Clock -------------------------------------------------------------------------------------------

void TSimulationControl::ToggleClockAnimation() {
  settings_.ClockAnimated = !settings_.ClockAnimated;
  host_.ShowClockAnimated(settings_.ClockAnimated);
}

void TSimulationControl::CycleClockMultiplier() {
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
  host_.ShowClockMultiplier(settings_.ClockSpeedMultiplier);
}

void TSimulationControl::SpeedChanged(int value) {
  settings_.ClockAnimationSpeed = ClampSpeed(value);
  const std::string text = ClockFrequencyText(settings_.ClockAnimationSpeed, settings_.ClockSpeedMultiplier);
  host_.ShowClockFrequency(text);
  host_.ShowStatus(text);
}

void TSimulationControl::StartClock() { clock_.start(20); }

void TSimulationControl::StopClock() { clock_.stop(); }

void TSimulationControl::Tick() {
  if (!clock_.isActive() || Kind() != TRunMode::Animation || !document_.IsRunning()) return;
  try {
    const int32_t factor = ClockSpeedFactor(settings_.ClockAnimationSpeed, settings_.ClockSpeedMultiplier);
    const TClockTick tick = Simulator().AdvanceClocks(settings_.ClockAnimated, factor);
    if (tick.BoardStopped) {
      settings_.ClockAnimated = false;
      host_.ShowClockAnimated(false);
    }
    if (tick.Stop != TStopState::None) {
      ReportStop(tick.Stop);
      Stop();
      return;
    }
    host_.ShowChangedDevices();
  } catch (const std::exception& e) {
    host_.ReportFailure("ClockTick", e);
    Stop();
  }
}

}  // namespace zelk::ui
