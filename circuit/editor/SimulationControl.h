#pragma once
// The run of the main window's circuit: the simulation kind (interactive
// animation or timing diagram), compile, start and stop of the animation,
// its 20 ms clock with speed and multiplier, the stop reports, and which
// controls each run state enables.  The window owns one; each operation
// returns what the window shows (TRunView) and asks the window through
// THost only what it needs to know on its way.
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
#include <variant>
#include <vector>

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

// What a run operation decided for the window to show, one step after the
// other in the order it decided them: the window shows the steps in that
// order (the controls read the editor's mode, a message sets the status).
namespace run_view {
struct TControls {
  TSimulationControlStates States;
};
// The marks of the two kinds' entries.
struct TKindMarks {
  TRunMode Kind = TRunMode::Animation;
};
struct TCompileNeeded {
  bool Needed = false;
};
struct TClockAnimated {
  bool Animated = false;
};
struct TClockMultiplier {
  int32_t Multiplier = 1;
};
// The speed bar's tip: the clock's frequency.
struct TClockFrequency {
  std::string Text;
};
struct TStatus {
  std::string Text;
};
struct TClearRunMessages {};
// A message of the animation for the window's list.
struct TRunMessage {
  std::string Text;
  int32_t Node = 0;
  int64_t ObjectID = 0;
};
// A message of the timing kind for the timing window, when there is one.
struct TTimingMessage {
  int32_t Node = 0;
  std::string Text;
  int64_t ObjectID = 0;
  int64_t Time = 0;
};
enum class TEditorStep : uint8_t {
  // Cancels whatever the editor is doing.
  Reset,
  ClearSelectionFrame,
  ClearSelectionAndRepaint,
  // Back to selecting (a run state changed).
  SelectMode,
  // The devices the run changed.
  ChangedDevices,
  Repaint,
};
// A box that needs no answer (why a run stopped, errors found).
struct TBox {
  std::string Text;
  std::string Caption;
  unsigned Flags = 0;
};
// A failure for the exception box with the operation's trace text.
struct TFailure {
  std::string Operation;
  std::string Message;
};
}  // namespace run_view

using TRunStep = std::variant<run_view::TControls, run_view::TKindMarks, run_view::TCompileNeeded,
                              run_view::TClockAnimated, run_view::TClockMultiplier, run_view::TClockFrequency,
                              run_view::TStatus, run_view::TClearRunMessages, run_view::TRunMessage,
                              run_view::TTimingMessage, run_view::TEditorStep, run_view::TBox, run_view::TFailure>;

struct TRunView {
  std::vector<TRunStep> Steps;
  bool Empty() const { return Steps.empty(); }
};

class TSimulationControl {
 public:
  // What an operation needs of the window while it goes on: answers, and
  // the timing window's life.
  class THost {
   public:
    virtual ~THost() = default;
    // What the operation decided before it asks: shown first, so a question
    // comes over the window as the operation left it so far.
    virtual void ShowBeforeAsking(const TRunView& view) = 0;
    // True when the caller may go on with the circuit as it is.
    virtual bool AskSaveModified() = 0;
    // Hides the check list and checks the circuit afresh, listing only
    // errors: their number, or -1 after a failure (already reported).
    virtual int CheckBeforeRun() = 0;
    // The timing window: whether there is one, open it (false when its
    // initialisation failed), close it (false when it refused), run it.
    virtual bool HasTimingWindow() = 0;
    virtual bool OpenTimingWindow() = 0;
    virtual bool CloseTimingWindow() = 0;
    virtual void StartTimingRun() = 0;
  };

  // Title: the caption of the boxes.
  TSimulationControl(TCircuitDocument& document, TSettings& settings, const std::string& title, THost& host);

  // Each operation returns what the window shows.  Called back by the model
  // during one of its own operations (a run-state change, a simulator
  // message), the steps join that operation's view and the call returns an
  // empty one.

  // 0 interactive animation, 1 timing diagram.
  TRunMode Kind() const;
  // The user's choice of kind: the timing kind needs a saved circuit
  // without errors and opens its window; the animation closes it.
  [[nodiscard]] TRunView ChooseKind(TRunMode kind);
  // Sets the kind (stopping a run when it changes) and marks the entries.
  [[nodiscard]] TRunView SetKind(TRunMode kind);

  [[nodiscard]] TRunView Compile();
  [[nodiscard]] TRunView Start();
  [[nodiscard]] TRunView Stop();
  // The box that tells why a run stopped, then Stop.
  [[nodiscard]] TRunView StopFor(TStopState code);
  // Stops a run if one goes on and shows the stopped controls.
  [[nodiscard]] TRunView EndRun();
  // The simulator's run state changed.
  [[nodiscard]] TRunView OnStateChanged(TRunState state);
  // The controls for a shown run state.
  [[nodiscard]] TRunView UpdateControls(TRunState state);
  // The box that tells why a run stopped.
  [[nodiscard]] TRunView ReportStop(TStopState code);
  // A message of the simulator: listed by the kind that runs; the tally's
  // Abort is set once its Count reaches the most the settings allow.
  [[nodiscard]] TRunView OnMessage(const TSimMessage& message, TMessageTally& tally);

  // The animation's flag the editor reads.
  bool Running() const { return running_; }
  void SetRunning(bool running) { running_ = running; }
  bool CompileNeeded() const { return compileNeeded_; }
  [[nodiscard]] TRunView SetCompileNeeded(bool needed);

  [[nodiscard]] TRunView ToggleClockAnimation();
  // 1, 10, 100 and round; the speed bar's owner then reports the new
  // frequency through SpeedChanged.
  [[nodiscard]] TRunView CycleClockMultiplier();
  // The speed bar moved to Value.
  [[nodiscard]] TRunView SpeedChanged(int value);
  // The 20 ms clock: it runs only while the animation runs; its owner
  // hands each beat to Tick.
  const QTimer& Clock() const { return clock_; }
  bool ClockActive() const { return clock_.isActive(); }
  // One beat of the clock.
  [[nodiscard]] TRunView Tick();

 private:
  TCircuitDatabase& Database() const;
  TSimulator& Simulator() const;

  // Runs Work collecting its steps: into the view returned, or into the
  // view of the operation that is on when the model calls back.  A
  // template, so the clock's beat wraps no std::function.
  template <typename TWork>
  TRunView Collect(const TWork& work);
  void Add(TRunStep step);
  // Shows what is collected so far and asks; what the window does meanwhile
  // is shown by the window.
  template <typename TQuestion>
  auto Ask(TQuestion question);

  void DoSetKind(TRunMode kind);
  void DoStop();
  void DoUpdateControls(TRunState state);
  void DoReportStop(TStopState code);
  void DoSetCompileNeeded(bool needed);
  void Failure(const char* operation, const std::exception& e);
  void Box(const std::string& text, unsigned flags);

  TCircuitDocument& document_;
  TSettings& settings_;
  const std::string& title_;
  THost& host_;
  QTimer clock_;
  bool running_ = false;
  // Kept apart from the hidden action that shows it: Qt never enables an
  // action while it is hidden.
  bool compileNeeded_ = true;
  // The view of the operation going on; none while the window is asked.
  TRunView* view_ = nullptr;
};

}  // namespace zelk::ui
