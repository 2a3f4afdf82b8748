#pragma once
// The simulator of a circuit: compiles the circuit database into the kernel
// network (one kernel node per net, ports for the inputs and outputs of the
// devices, standard delays, the observed-signal list, start values), turns
// kernel output changes back into component levels and recorded transitions,
// steps the devices the kernel does not model (state-machine blocks,
// microcomputer boards, the interrupt timer and the old adder), and runs the
// circuit in the animation mode (paced on the tick count) and in the timing
// mode (over the input sequences of the transition store).
//
// Everything runs on the main thread.  Between a compile and the next
// ClearNetwork the circuit must not change: the kernel component table, the
// observed list and the kernel slots hold references into it.  While a run
// is in progress (RunState Running, or a timing run that yields to the message
// loop) the simulator locks the database against edits.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/RunStates.h"
#include "circuit/database/BasicObject.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/values/LogicLevels.h"
#include "circuit/values/TransitionItem.h"

namespace vex8 {
class TVEX8Cpu;
}

namespace zelk {

struct TDigitComp;
struct TNetRecord;
class TCircuitDatabase;
class TTransitions;
class TVerticalList;
class TVEX8Computer;
class TVEX8CircuitBoard;
enum class TBoardMessage : uint8_t;
class TBoardData;

// A failure of the compile (the kernel refused a port or a link).
class ESimulatorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kPortCreationFailedText[] = "Simulation kernel: new port creation failed!";
inline constexpr char kNetLinkErrorText[] = "Simulation kernel: net link error!";

// The component and pin that a kernel output port serves.
struct TKernelComponentEntry {
  TDigitComp* Component = nullptr;
  int32_t Pin = 0;
  // For the ports of a microcomputer board: its entry in the board cache.
  int32_t Board = -1;
};
using TKernelComponents = std::vector<TKernelComponentEntry>;

// An extra kernel entry (nothing in the system adds any).
struct TKernelEntry {
  TDigitComp* Component = nullptr;
  int32_t KernelId = 0;
  int32_t PortNumber = -1;  // negative: none
  uint8_t Level = 0;
  uint8_t DelayFlag = 0;
};

// Consecutive busy kernel steps after which the network oscillates.
constexpr int32_t kOscillationSteps = 5000;
// Kernel steps between two yields of a timing run.
constexpr int32_t kTimingYieldSteps = 23457;
// Milliseconds between two run pulses of a timing run.
constexpr uint32_t kRunPulseInterval = 2000;
// Period of the animation when the circuit has no clock.
constexpr int64_t kNoClockPeriod = 1000000;
// Half periods an instruction step of a board may take at most.
constexpr int32_t kMaxBoardStepHalfPeriods = 1002;

class TSimulator : public TBasicObject, public TSimulationShared {
 public:
  using TOnProgress = std::function<void(TSimulator& sender, int32_t percent)>;
  using TOnNotify = std::function<void(TSimulator& sender)>;
  using TOnRunState = std::function<void(TSimulator& sender, TRunState state)>;
  using TOnMessage = std::function<void(TSimulator& sender, const TSimMessage& message, TMessageTally& tally)>;
  using TOnEndTime = std::function<void(TSimulator& sender, bool reached, int64_t& endTime, int64_t newStart)>;
  using TOnRunEnd = std::function<void(TSimulator& sender, int64_t& marker, int64_t newStart)>;
  using TOnMicroInstruction = std::function<void(TSimulator& sender, int64_t componentID)>;

  TSimulator(TCircuitDatabase& components, TTransitions& transitions);
  ~TSimulator();
  TSimulator(const TSimulator&) = delete;
  TSimulator& operator=(const TSimulator&) = delete;

  // --- Network --------------------------------------------------------------
  void ClearNetwork();
  // The full compile: clear, kernel objects and nodes, observed list, start
  // values, kernel reset, standard delays and the start levels at time 0.
  void CompileNetwork();
  // Clear, kernel objects and nodes, observed list; nothing initialised.
  void BuildNetwork();
  void BuildKernelNetwork();
  void CreateKernelComponent(TDigitComp& component);
  void BuildNetNode(TNetRecord& net);
  void BuildObservedList();
  // Which devices take their start values: the input devices or all observed.
  enum class TInitialValues : uint8_t { Inputs, All };
  void ApplyInitialValues(TInitialValues which);
  void SetInitialValue(TDigitComp& component, int32_t value);
  void InitAdders();
  void SetKernelDelays();
  void PostInitialEvents();
  void ChooseAnimationClock();
  TDigitComp* FindKernelEntry(int32_t key) const;
  void GetVerticalList(TVerticalList& list) const;
  void StoreVerticalList(const TVerticalList& list);
  // Ending hides the boards' timing step buttons that Starting shows.
  enum class TRunPhase : uint8_t { Starting, Ending };
  void ResetDevices(TRunMode mode, TRunPhase phase);
  void EndSimulation();
  void ShowMicroComputers();

  // --- Output changes, devices and messages ---------------------------------
  void KernelOutPortChange(int32_t id, int32_t pin, TLogicState newValue);
  void OutSignalChanged(int32_t id, const TTransitionItem& item, const TPenPoints& pen);
  // Posts Value (trace value; other than 0 and 1 as unknown) on input port
  // Port at Time + Delay, never before the kernel's present time.
  void SetInputAt(uint8_t value, int32_t port, int64_t time, int64_t delay);
  void KernelWarning(TRunningError error, int32_t senderId);
  void MicroMessage(TVEX8Computer& sender, TBoardMessage kind, int64_t componentID, const std::string& source,
                    const std::string& text);
  void MicroInstruction(TVEX8Computer& sender, int64_t componentID, int64_t duration);
  bool SyncMicroComputerTime(TDigitComp& component);
  void ExtendEndTime(int64_t duration);

  // --- Animation mode --------------------------------------------------------
  TStopState StartInteractive();
  bool AdvanceAnimationTime(int32_t speed);
  TStopState SettleNetwork();
  // One tick of the main window's clock timer with the clocks on or off.
  TClockTick AdvanceClocks(bool clockOn, int32_t speed);
  bool FindInputDevice(TObservedSignal*& entry, uint8_t& kind, int64_t componentID) const;
  // Pressed is the push button's held state, which a press flips.
  TToggleResult ToggleInput(TObservedSignal* entry, int32_t pin, bool refuseClocks, int32_t speed, uint8_t& pressed);
  TToggleResult ToggleMicroClock(bool busy, int32_t speed, int64_t componentID);
  void SetRunState(TRunState state);

  // --- Timing mode -----------------------------------------------------------
  TStopState StartSimulationTiming();
  TStopState ContinueSimulationTiming();
  void SetStopState(TStopState state) { StopState = state; }
  void ClearSimulationResults();
  void ResetTimes();
  void ResetCursors();

  // --- Edit lock -------------------------------------------------------------
  // True while the circuit must not be edited: a run is on or a
  // timing run is in progress (also while it yields to the message loop).
  bool EditLocked() const { return RunState != TRunState::Stopped || timingRunActive_; }

  // --- Access ----------------------------------------------------------------
  TKernelCircuit& Kernel() { return *Circuit; }
  const TKernelCircuit& Kernel() const { return *Circuit; }
  TCircuitDatabase& Database() const { return Components; }
  TTransitions& TransitionStore() const { return Transitions; }
  const TKernelComponents& KernelComponentTable() const { return KernelComponents; }

  // --- Run mode, states and counts (read-only outside) -------------------------
  TRunMode GetRunMode() const { return RunMode; }
  // Only while no run is on: the mode decides how the next run starts.
  void SetRunMode(TRunMode mode) { RunMode = mode; }
  TRunState GetRunState() const { return RunState; }
  // Why the last run stopped (None: it did not).
  TStopState GetStopState() const { return StopState; }
  // The text of the last warning or board message.
  const std::string& GetMessageText() const { return MessageText; }
  int32_t GetMessageCount() const { return MessageCount; }
  // Consecutive busy kernel steps of the last settle.
  int32_t GetBusyCount() const { return BusyCount; }
  int64_t GetAnimationTime() const { return AnimationTime; }
  int64_t GetAnimationPeriod() const { return AnimationPeriod; }
  // True when the animation has no clock to pace it (a fixed period).
  bool HasNoClock() const { return NoClock != 0; }
  int64_t GetKernelTime() const { return KernelTime; }
  // The end time an instruction step moved away from (0: none).
  int64_t GetSavedEndTime() const { return SavedEndTime; }
  // In the timing mode a board's clock edges run without the kernel while
  // nothing else can happen (batches); false sends every edge through the
  // kernel, as the tests do to compare both ways.
  void SetBatchBoardEdges(bool batch) { BatchBoardEdges = batch; }
  // Board edges run in batches since the simulator was made.
  uint64_t GetBatchedBoardEdges() const { return BatchedBoardEdges; }

  // --- Listeners ---------------------------------------------------------------
  // The main window's: run state changes and messages.
  void SetOnRunState(TOnRunState listener) { OnRunState = std::move(listener); }
  void SetOnMessage(TOnMessage listener) { OnMessage = std::move(listener); }
  const TOnMessage& MessageListener() const { return OnMessage; }
  // The timing window's, set together while it is open (empty: none).
  struct TTimingListeners {
    TOnProgress OnProgress;
    TOnNotify OnRunPulse;
    TOnEndTime OnEndTime;
    TOnRunEnd OnRunEnd;
    TOnMicroInstruction OnMicroInstruction;
  };
  void SetTimingListeners(TTimingListeners listeners);
  const TTimingListeners& TimingListeners() const { return timingListeners_; }

 private:
  // Tests set the few states a run reaches only after hours or through a
  // board's processor.
  friend struct TSimulatorProbe;

  // Fields in the order of the document model (the observed list and the
  // run's times are in TSimulationShared).
  std::vector<std::unique_ptr<TKernelEntry>> KernelEntryList;
  std::vector<TDigitComp*> AdderList;
  TTransitions& Transitions;
  TKernelComponents KernelComponents;
  TRunMode RunMode = TRunMode::Animation;
  TRunState RunState = TRunState::Stopped;
  TOnRunState OnRunState;
  std::unique_ptr<TKernelCircuit> Circuit;
  TCircuitDatabase& Components;
  int32_t MessageCount = 0;
  int32_t BusyCount = 0;
  uint8_t AbortRequest = 0;
  std::string MessageText;
  TOnMessage OnMessage;
  uint32_t LastTick = 0;
  int64_t AnimationTime = 0;
  int64_t AnimationPeriod = kNoClockPeriod;
  uint8_t NoClock = 1;
  uint8_t ClockRunning = 0;
  uint8_t MicroEdgeResult = 0;
  int64_t KernelTime = 0;
  int64_t SavedEndTime = 0;
  TStopState StopState = TStopState::None;
  bool BatchBoardEdges = true;
  uint64_t BatchedBoardEdges = 0;
  TTimingListeners timingListeners_;

  // Compile helpers.
  int32_t NewKernelInputPort(int32_t& portNumber);
  int32_t NewKernelOutputPort(TDigitComp& component, int32_t pin);
  void LinkMember(int32_t nodeId, int32_t nodePin, TDigitComp& component, int64_t memberID);
  int32_t CheckedFactoryId(int32_t id) const;
  // Device handlers.
  // A level arriving at an input pin of a device, with the transition the
  // timing diagram records for it when Timing.
  struct TDeviceInput {
    int32_t Pin;
    uint8_t Value;
    const TTransitionItem& Item;
    const TPenPoints& Pen;
    bool Timing;
  };
  void BlockInput(TDigitComp& component, const TDeviceInput& input);
  // What a board's edge needs, found once per compile instead of per edge.
  struct TBoardRun {
    TBoardData* Data = nullptr;
    // The window last seen, and its processor when it is a circuit board
    // (its outputs are then read at once).
    const TVEX8Computer* Window = nullptr;
    const vex8::TVEX8Cpu* Cpu = nullptr;
    TVEX8CircuitBoard* Board = nullptr;
    // Bit N: board output N is wired to a net (an output without one posts
    // nothing to the kernel).
    uint64_t LinkedOutputs = 0;
  };
  void ResolveBoardRun(TBoardRun& run, TVEX8Computer& window);
  // The compile's record of board C, found without a cast (none: nullptr).
  TBoardRun* BoardRunOf(const TDigitComp& c);
  void BoardInput(TDigitComp& component, int32_t board, const TDeviceInput& input);
  // InBatch: an edge of a batch, whose CkOut is recorded with the batch.
  enum class TMicroEdge : uint8_t { Alone, InBatch };
  void ForwardMicroOutputs(TDigitComp& component, TBoardData& data, TBoardRun* run, int64_t time, bool timing,
                           TMicroEdge edge = TMicroEdge::Alone);
  std::vector<TBoardRun> BoardRuns;
  void TimerInput(TDigitComp& component, int32_t pin, uint8_t value, int64_t time, bool timing);
  void AdderInput(TDigitComp& component, int32_t pin, uint8_t value, int64_t time);
  // Hands the message to the listener; true when it asks for an abort.
  bool DoMessage(const TSimMessage& message);
  // Animation helpers.
  int64_t AnimationPostTime(int32_t port, int64_t time) const;
  int64_t HalfPeriodOf(const TObservedSignal& entry) const;
  void ShowBoardStepButtons(bool animStep);
  // Timing helpers.
  void FeedInputEvent(TDigitComp& component, int32_t track, uint8_t level, int64_t time);
  // Runs the board whose clock edge the input scan announces, edge after
  // edge at the edges' times, without the kernel, up to the kernel's next
  // event (Kernel), any other input's next edge and Target; false when that
  // edge must go through the kernel.  Count takes the edges as steps.
  bool RunBoardEdges(int64_t kernel, int64_t target, int32_t& count);
  // The time of the board edge being run outside the kernel (-1: none).
  int64_t BoardEdgeTime = -1;
  // While the processor runs a batch of edges itself: the index it names of
  // the edge being run (-1: none), and the time of its edge 0 and the half
  // period, so that an event gets its edge's time.
  const int64_t* BoardBatchRunning = nullptr;
  int64_t BoardBatchStart = 0;
  int64_t BoardBatchHalf = 0;
  // The time a board event happens at.
  int64_t BoardEventTime() const;
  void DoEndTime(bool reached);
  void DoRunEnd();
  void SetEditLock(bool locked);

  bool timingRunActive_ = false;
};

}  // namespace zelk
