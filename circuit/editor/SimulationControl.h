#pragma once
// The run of the main window's circuit: the simulation kind (interactive
// animation or timing diagram), compile, start and stop of the animation,
// its 20 ms clock with speed and multiplier, the stop reports, and which
// controls each run state enables.  The window owns one and shows what it
// decides through THost.
//
// Invariants: every path that ends a run goes through Stop, which stops the
// clock, ends the simulator's run and marks the network for compiling, so
// the next start never runs a stale network; a run starts only on a saved
// (or knowingly unsaved) circuit without errors; the clock beats only while
// the animation runs.

#include <QTimer>

#include <cstdint>
#include <exception>
#include <string>

#include "circuit/simulation/RunStates.h"

namespace zelk {
class TCircuitDocument;
class TCircuitDatabase;
class TSimulator;
}  // namespace zelk

namespace zelk::ui {

struct TSettings;

// The clock's speed factor for a speed-bar position and a multiplier, and
// its text; the position is taken within 1..50 and the multiplier as 1, 10
// or 100.
int32_t ClockSpeedFactor(int32_t speed, int32_t multiplier);
std::string ClockFrequencyText(int32_t speed, int32_t multiplier);
// Stored speed and multiplier brought into their ranges.
void ClampClockSettings(TSettings& options);
// 1, 10 or 100: others read as 1.
int32_t ValidClockMultiplier(int32_t multiplier);

// What an error check reports: its findings whatever they are, or only
// errors (a run about to start keeps quiet about a circuit without them).
enum class TCheckReport : uint8_t { Always, OnlyErrors };

// What the controls show in a run state.
struct TSimulationControlStates {
  // Editing tools, component actions and the error check.
  bool Editable = false;
  bool StartEnabled = false;
  bool StartChecked = false;
  bool StopEnabled = false;
  bool StopChecked = false;
  // The animation kind's entry (the kind changes only while stopped).
  bool KindEnabled = false;
  // Speed bar, multiplier and clock animation.
  bool ClockControls = false;
};

// Shown: the run state the controls show; Run: the document's; Timing: the
// timing-diagram kind; ClockSources: the circuit has a clock source (it
// counts only while running).
TSimulationControlStates SimulationControlStatesFor(TRunState shown, TRunState run, bool timing, bool clockSources);

class TSimulationControl {
 public:
  // What the window does for the run.
  class THost {
   public:
    virtual ~THost() = default;
    virtual void ShowControls(const TSimulationControlStates& states) = 0;
    // The marks of the two kinds' entries.
    virtual void ShowKind(TRunMode kind) = 0;
    virtual void ShowCompileNeeded(bool needed) = 0;
    virtual void ShowClockAnimated(bool animated) = 0;
    virtual void ShowClockMultiplier(int32_t multiplier) = 0;
    // The speed bar's tip: the clock's frequency.
    virtual void ShowClockFrequency(const std::string& text) = 0;
    // True when the caller may go on with the circuit as it is.
    virtual bool AskSaveModified() = 0;
    // The number of errors, or -1 after a failure (already reported).
    virtual int ExecuteErrorCheck(TCheckReport report) = 0;
    virtual void HideCheckList() = 0;
    virtual void ClearRunMessages() = 0;
    virtual void AddRunMessage(const std::string& text, int32_t node, int64_t objectID) = 0;
    virtual void ResetEditor() = 0;
    virtual void ClearSelectionFrame() = 0;
    virtual void ClearSelectionAndRepaint() = 0;
    // The editor back to selecting (a run state changed).
    virtual void SelectMode() = 0;
    virtual void ShowChangedDevices() = 0;
    virtual void Repaint() = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual int Box(const std::string& text, const std::string& caption, unsigned flags) = 0;
    virtual void ReportFailure(const char* operation, const std::exception& e) = 0;
    // The timing window: whether there is one, open it (false when its
    // initialisation failed), close it (false when it refused), run it and
    // hand it a message.
    virtual bool HasTimingWindow() = 0;
    virtual bool OpenTimingWindow() = 0;
    virtual bool CloseTimingWindow() = 0;
    virtual void StartTimingRun() = 0;
    virtual void AddTimingMessage(int32_t node, const std::string& text, int64_t objectID, int64_t time) = 0;
  };

  // Title: the caption of the boxes.
  TSimulationControl(TCircuitDocument& document, TSettings& settings, const std::string& title, THost& host);

  // 0 interactive animation, 1 timing diagram.
  TRunMode Kind() const;
  // The user's choice of kind: the timing kind needs a saved circuit
  // without errors and opens its window; the animation closes it.
  void ChooseKind(TRunMode kind);
  // Sets the kind (stopping a run when it changes) and marks the entries.
  void SetKind(TRunMode kind);

  void Compile();
  void Start();
  void Stop();
  // Stops a run if one goes on and shows the stopped controls.
  void EndRun();
  // The simulator's run state changed.
  void OnStateChanged(TRunState state);
  // The controls for a shown run state.
  void UpdateControls(TRunState state);
  // The box that tells why a run stopped.
  void ReportStop(TStopState code);
  // A message of the simulator: listed by the kind that runs; the tally's
  // Abort is set once its Count reaches the most the settings allow.
  void OnMessage(const TSimMessage& message, TMessageTally& tally);

  // The animation's flag the editor reads.
  bool Running() const { return running_; }
  void SetRunning(bool running) { running_ = running; }
  bool CompileNeeded() const { return compileNeeded_; }
  void SetCompileNeeded(bool needed);

  void ToggleClockAnimation();
  // 1, 10, 100 and round; the speed bar's owner then reports the new
  // frequency through SpeedChanged.
  void CycleClockMultiplier();
  // The speed bar moved to Value.
  void SpeedChanged(int value);
  // One beat of the clock.
  void Tick();
  void StartClock();
  void StopClock();
  bool ClockActive() const { return clock_.isActive(); }

 private:
  TCircuitDatabase& Database() const;
  TSimulator& Simulator() const;

  TCircuitDocument& document_;
  TSettings& settings_;
  const std::string& title_;
  THost& host_;
  QTimer clock_;
  bool running_ = false;
  // Kept apart from the hidden action that shows it: Qt never enables an
  // action while it is hidden.
  bool compileNeeded_ = true;
};

}  // namespace zelk::ui
