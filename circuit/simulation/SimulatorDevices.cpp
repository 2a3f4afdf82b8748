// Output changes of the kernel: levels of the observed components, the
// recording into the transition store in the timing mode, and the devices
// the kernel does not model (state-machine blocks, microcomputer boards, the
// interrupt timer and the old adder), which answer through input ports at a
// fixed delay.  Also the kernel's warnings and the boards' messages.

#include <algorithm>
#include <array>
#include <bit>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/simulation/SimulatorSlots.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/database/VEX8Board.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

using namespace sim_slots;

namespace {

constexpr int64_t kFsmOutputDelay = 5000;
constexpr int64_t kTimerOutputDelay = 3000;
constexpr int64_t kAdderSumDelay = 8000;
constexpr int64_t kAdderCarryDelay = 20000;

// The same delays stand as plain numbers in the Record calls of ForwardMicroOutputs: 3000 for
// outputs 1 to 3, 5000 for 5 to 36 and 1000 for the rest. Change them together, or the recorded
// waves and the kernel events drift apart.
int64_t BoardOutputDelay(int output) {
  if (output <= 3) return 3000;
  if (output == 4) return 1000;
  if (output <= 36) return 5000;
  return 1000;
}

// A level as the board and the state machine take it: 0, 1 or 2.
uint8_t DeviceLevel(uint8_t traceValue) { return traceValue <= tvHigh ? traceValue : tvUnknown; }

bool IsDefinedLevel(uint8_t v) { return v == tvLow || v == tvHigh; }

}  // namespace

// The change is stamped with the kernel's present time and turned into a trace item, so that the
// rest of the path works on trace values, not kernel states.
void TSimulator::KernelOutPortChange(int32_t id, int32_t, TLogicState newValue) {
  TTransitionItem item;
  TPenPoints pen;
  InitWaveItem(KernelStateToTraceValue(newValue), item, pen, Circuit->GetNow());
  OutSignalChanged(id, item, pen);
}

void TSimulator::SetInputAt(uint8_t value, int32_t port, int64_t time, int64_t delay) {
  // Never behind the kernel's present time: its clock must not run backwards.
  const int64_t at = std::max(time + delay, Circuit->GetNow());
  Circuit->SetInput(port, TraceValueToKernelState(TraceValueFromCode(value)), at);
}

void TSimulator::OutSignalChanged(int32_t id, const TTransitionItem& item, const TPenPoints& pen) {
  try {
    // After a stop the remaining changes are dropped, so neither stored levels nor recordings move
    // on.
    if (StopState != TStopState::None) return;
    const uint8_t v = TraceValueCode(WaveItemTraceValue(item.Value));
    const bool timing = RunMode == TRunMode::Timing;
    if (id < 0 || static_cast<size_t>(id) >= KernelComponents.size())
      throw ERangeError("Kernel identifier " + std::to_string(id) + " out of range");
    const TKernelComponentEntry& served = KernelComponents[static_cast<size_t>(id)];
    if (!served.Component) return;
    TDigitComp& c = *served.Component;
    const int32_t pin = served.Pin;
    const int track = c.ObservedIndex;
    switch (c.Kind) {
      case kindBitDisplay:
        c.LogicLevel = v;
        c.Changed = true;
        if (timing) Transitions.RecordBit(track, item, pen);
        break;
      case kindTestPoint:
        c.LogicLevel = v;
        c.Changed = true;
        break;
      case kindLed4:
      case kindLed4Bus:
      case kindHex1:
      case kindHex1Bus:
      case kindLegacyHexDisplay:
      case kindLed8:
      case kindLed8Bus:
      case kindHex2:
      case kindHex2Bus: {
        std::vector<int32_t>* slots = SlotsOf(c);
        if (!slots) break;
        const TDisplayLayout& layout =
            (c.Kind == kindLed8 || c.Kind == kindLed8Bus || c.Kind == kindHex2 || c.Kind == kindHex2Bus) ? kDisplay8
                                                                                                         : kDisplay4;
        if (pin < 1 || static_cast<size_t>(pin) > layout.Bits) break;
        // The single line is recorded before the comparison, even at an unchanged level; the whole
        // value follows only when the stored level really changes.
        if (timing) Transitions.RecordArrayBit(track, pin, item, pen);
        TLevelBytes levels(slots, layout.Levels);
        if (levels.Get(static_cast<size_t>(pin - 1)) != v) {
          levels.Set(static_cast<size_t>(pin - 1), v);
          c.Changed = true;
          if (timing) {
            uint8_t bits[8];
            for (size_t i = 0; i < layout.Bits; ++i) bits[i] = levels.Get(i);
            Transitions.RecordArrayValue(track, BitsToInteger(bits, layout.Bits), item.Time);
          }
        }
        break;
      }
      case kindFSM:
        BlockInput(c, {pin, v, item, pen, timing});
        break;
      case kindVEX8:
        BoardInput(c, served.Board, {pin, v, item, pen, timing});
        break;
      case kindTimer:
        TimerInput(c, pin, v, item.Time, timing);
        break;
      case kindLegacyAdder:
        AdderInput(c, pin, v, item.Time);
        break;
      default:
        break;
    }
  } catch (...) {
    platform::RethrowWithTraceKeeping<ESimulatorError>(TraceText(TTraceSite::SimulatorOutSignalChanged));
  }
}

// An input change is stored, the machine takes the step that the pin calls for, and then the
// outputs that differ from the stored ones are sent to the kernel with the fixed delay.
void TSimulator::BlockInput(TDigitComp& c, const TDeviceInput& input) {
  const auto& [pin, v, item, pen, timing] = input;
  TFSMBlockData* data = FSMBlockDataOf(c);
  if (!data || !data->Interpreter || pin < 0 || pin >= kFsmInputs) return;
  gant::TStateMachineInterpreter& machine = *data->Interpreter;
  const int track = c.ObservedIndex;
  const int64_t time = item.Time;
  if (timing) Transitions.RecordMSFInput(track, pin, item, pen);
  TLevelBytes inputs(&data->Slots, kFsmInLevels);
  const uint8_t old = inputs.Get(static_cast<size_t>(pin));
  if (old == v) return;
  inputs.Set(static_cast<size_t>(pin), v);
  c.Changed = true;
  const int32_t s0 = timing ? machine.GetState() : -1;
  gant::TMSFInputVector vector{};
  for (size_t i = 0; i < vector.size(); ++i) vector[i] = inputs.Get(i);
  if (pin < kFsmClockPin) {
    machine.UpdateOutputs(vector);
  } else if (pin == kFsmClockPin) {
    // A clock step needs a true low-to-high edge with reset high: going from unknown to high does
    // nothing, nor does a falling edge.
    if (old == tvLow && v == tvHigh && vector[kFsmResetPin] == tvHigh) machine.Clock(vector);
  } else if (v == tvLow) {
    machine.Reset(vector);
  }
  if (timing) {
    const int32_t state = machine.GetState();
    if (state != s0) Transitions.RecordMSFState(track, state, time);
  }
  const int n = std::clamp(machine.OutputCount, 0, kFsmOutputs);
  TLevelBytes outputs(&data->Slots, kFsmOutLevels);
  // With three outputs, k = 2 takes machine level 0 and k = 0 takes machine level 2.
  for (int k = n - 1; k >= 0; --k) {
    // Block output 0 is the machine's highest output.
    const uint8_t o = machine.OutputLevels[static_cast<size_t>(n - 1 - k)];
    // The stored level is the one last sent, not the one the kernel has reached yet, so a change
    // still under way is not posted twice.
    if (o == outputs.Get(static_cast<size_t>(k))) continue;
    SetInputAt(o, Slot(data->Slots, kFsmOutPorts + static_cast<size_t>(k)), time, kFsmOutputDelay);
    outputs.Set(static_cast<size_t>(k), o);
    if (timing) Transitions.RecordMSFOutput(track, k, time + kFsmOutputDelay, o, machine.InputCount);
  }
}

void TSimulator::BoardInput(TDigitComp& c, int32_t board, const TDeviceInput& input) {
  const auto& [pin, v, item, pen, timing] = input;
  // The index leads straight to the board's run without a search. If it does not fit, the data
  // comes from the component and run stays null, which makes ForwardMicroOutputs post events for
  // linked and unlinked outputs alike.
  TBoardRun* run =
      board >= 0 && static_cast<size_t>(board) < BoardRuns.size() ? &BoardRuns[static_cast<size_t>(board)] : nullptr;
  TBoardData* data = run && run->Data ? run->Data : BoardDataOf(c);
  if (!data || pin < 0 || pin >= kBoardInputs) return;
  TLevelBytes levels(&data->Slots, kBoardLevels);
  const size_t at = kBoardInLevelOffset + static_cast<size_t>(pin);
  if (levels.Get(at) == v) return;
  levels.Set(at, v);
  c.Changed = true;
  TVEX8Computer* window = data->Window.get();
  if (!window) return;
  const int track = c.ObservedIndex;
  const uint8_t level = DeviceLevel(v);
  const TBoardViews views = timing ? TBoardViews::Quiet : TBoardViews::Redraw;
  if (pin == 0) {
    MicroEdgeResult = window->ClockEdge(level, views) ? 1 : 0;
    ForwardMicroOutputs(c, *data, run, item.Time, timing);
  } else if (pin == 1) {
    if (timing) Transitions.RecordMicroSignal(track, 1, item, pen);
    window->SetResetLine(level, views);
    ForwardMicroOutputs(c, *data, run, item.Time, timing);
  } else if (pin == 2) {
    if (timing) Transitions.RecordMicroSignal(track, 2, item, pen);
    // The outputs are not read here; whatever the interrupt line brings about is picked up when
    // they are next forwarded.
    window->SetIntLine(level);
  } else {
    // Example: pin 13 is port (13 - 3) / 8 = 1 and bit (13 - 3) % 8 = 2.
    const int port = (pin - 3) / 8;
    const int bit = (pin - 3) % 8;
    const int32_t value = window->SetInputBit(port, bit, level, views);
    if (timing) Transitions.RecordMicroPort(track, port, item.Time, value);
  }
}

void TSimulator::ForwardMicroOutputs(TDigitComp& c, TBoardData& data, TBoardRun* run, int64_t time, bool timing,
                                     TMicroEdge edge) {
  const bool batched = edge == TMicroEdge::InBatch;
  if (!data.Window) return;
  TVEX8Computer& window = *data.Window;
  std::vector<int32_t>& slots = data.Slots;
  // The outputs as they are now; a circuit board gives them in one read
  // (its pin-by-pin answer is final, so both agree).
  std::array<uint8_t, kBoardOutputs> pins{};
  const vex8::TVEX8Cpu* cpu = nullptr;
  if (run) {
    // The processor is looked up once per window, not at every edge; a changed window address
    // triggers a new look-up.
    if (run->Window != &window) ResolveBoardRun(*run, window);
    cpu = run->Cpu;
  }
  // The stored levels, four bytes to a slot with the lowest first, which on
  // this little-endian machine is their order in memory: a circuit board's
  // processor compares its outputs with them directly and names the pins
  // that differ (most edges change nothing but CkOut; building and
  // comparing arrays of the 44 levels cost a timed circuit about 9%).
  static_assert(std::endian::native == std::endian::little);
  // The raw read below needs whole slots for the level bytes, so the count is rounded up: 45 bytes
  // take 12 slots.
  if (slots.size() < kBoardLevels + (kBoardOutputs + 3) / 4) return;
  const auto* stored = reinterpret_cast<const uint8_t*>(slots.data() + kBoardLevels);
  // A batch of edges records CkOut at its end.
  uint64_t differ = 0;
  if (cpu) {
    differ = cpu->OutputPinsDiffer(stored, !batched);
    if (differ == 0) return;
    // Bits 5 and up are the port lines and the outputs after them. With none of them set, their
    // entries in pins stay zero and are never looked at.
    if ((differ >> 5) == 0) {
      // Most edges change a control output only: the port lines stay unread.
      pins[1] = cpu->GetResetOutput();
      pins[2] = cpu->GetIntAcknowledge();
      pins[3] = cpu->GetSync();
      pins[4] = cpu->GetClockOutput();
    } else {
      cpu->GetOutputPins(pins);
    }
  } else {
    for (int i = 1; i < kBoardOutputs; ++i) {
      pins[static_cast<size_t>(i)] = window.GetOutputPin(i);
      if (pins[static_cast<size_t>(i)] != stored[i]) differ |= uint64_t{1} << i;
    }
    if (differ == 0) return;
  }
  TLevelBytes levels(&slots, kBoardLevels);
  // In a batch the processor's comparison leaves CkOut out, so its level is stored here by itself.
  if (batched) levels.Set(4, pins[4]);
  const int track = c.ObservedIndex;
  // Pin by pin in rising order, each level stored before the next is looked
  // at: a port's recorded byte holds its lines changed so far.
  for (; differ != 0; differ &= differ - 1) {
    // Takes the lowest set bit, and the loop step clears it: a mask of 18 gives output 1, then
    // output 4. The loop condition keeps 0 away from the builtin, whose result is undefined for
    // it.
    const int i = __builtin_ctzll(differ);
    const uint8_t o = pins[static_cast<size_t>(i)];
    // Stored even when no net is linked, so the same difference is not found again at the next
    // edge.
    levels.Set(static_cast<size_t>(i), o);
    if (i == 1 || i == 2) {
      if (timing) {
        // Going low, these two outputs put -1 or -2 where output 3 records the row of the current
        // instruction.
        if (o == tvLow) Transitions.RecordMicroInstruction(track, i == 1 ? -1 : -2, time);
        Transitions.RecordMicroPortAccess(track, i, time + 3000, o);
      }
    } else if (i == 3) {
      if (timing) {
        if (o == tvLow || o == tvUnknown) Transitions.RecordMicroInstruction(track, window.GetCurrentRowIndex(), time);
        Transitions.RecordMicroPortAccess(track, 3, time + 3000, o);
      }
    } else if (i == 4) {
      if (timing) Transitions.RecordMicroPortAccess(track, 4, time + 1000, o);
    } else if (i <= 36) {
      if (timing) {
        // Example: output 14 has q = 1, so levels 13 to 20 form the value. It is recorded as port
        // 5, since ports 0 to 3 are the input ports.
        const int q = (i - 5) / 8;
        uint8_t bits[8];
        for (size_t b = 0; b < 8; ++b) bits[b] = levels.Get(static_cast<size_t>(5 + 8 * q) + b);
        Transitions.RecordMicroPort(track, 4 + q, time + 5000, BitsToInteger(bits, 8));
      } else {
        window.RefreshPorts();
      }
    } else {
      if (timing) Transitions.RecordMicroPortAccess(track, i, time + 1000, o);
    }
    if (!run || ((run->LinkedOutputs >> i) & 1) != 0)
      SetInputAt(o, slots[kBoardOutPorts + static_cast<size_t>(i)], time, BoardOutputDelay(i));
  }
}

// Finds the run by the address of the component's data. The pointer leads into BoardRuns and must
// not be kept while that vector grows.
TSimulator::TBoardRun* TSimulator::BoardRunOf(const TDigitComp& c) {
  for (TBoardRun& run : BoardRuns)
    if (run.Data && c.AuxData.get() == run.Data) return &run;
  return nullptr;
}

void TSimulator::ResolveBoardRun(TBoardRun& run, TVEX8Computer& window) {
  run.Window = &window;
  run.Board = dynamic_cast<TVEX8CircuitBoard*>(&window);
  // A null processor marks a window that is not a circuit board, which ForwardMicroOutputs then
  // reads pin by pin.
  run.Cpu = run.Board ? &run.Board->Processor() : nullptr;
}

void TSimulator::TimerInput(TDigitComp& c, int32_t pin, uint8_t v, int64_t time, bool timing) {
  TIntTimerData* data = IntTimerDataOf(c);
  if (!data || pin < 0 || pin > 2) return;
  TLevelBytes levels(&data->Slots, kTimerLevels);
  int32_t& counter = Slot(data->Slots, kTimerCounter);
  const int32_t period = Slot(data->Slots, kTimerPeriod);
  const int track = c.ObservedIndex;
  auto setOutput = [&](uint8_t x) {
    if (levels.Get(3) == x) return;
    levels.Set(3, x);
    SetInputAt(x, Slot(data->Slots, kTimerOutPort), time, kTimerOutputDelay);
  };
  auto record = [&] {
    if (timing) Transitions.RecordArrayValue(track, counter, time);
  };
  if (pin != 1) {
    // Pin 0, the reset, and pin 2, the count interrupt, are merely stored; they take effect at the
    // next rising clock edge.
    levels.Set(static_cast<size_t>(pin), v);
    return;
  }
  const uint8_t clock = levels.Get(1);
  if (v == clock) return;
  if (!IsDefinedLevel(v)) {
    setOutput(tvUnknown);
    // A counter of -1 means the count is unknown. It stays so through further edges until a rising
    // one comes with reset low.
    counter = -1;
    record();
  } else if (clock == tvLow && v == tvHigh) {
    const uint8_t reset = levels.Get(0);
    if (!IsDefinedLevel(reset)) {
      setOutput(tvUnknown);
      counter = -1;
      record();
    } else if (reset == tvLow) {
      counter = 0;
      setOutput(tvHigh);
      record();
    } else {
      if (counter >= 0) {
        // With a period of 4 the count runs 0, 1, 2, 3, 0.
        ++counter;
        if (counter >= period) counter = 0;
      }
      record();
      // A wrap to 0 with pin 2 high pulls the output low. On later edges with pin 2 still high and
      // the count past 0 no branch applies, so the output holds; an edge with pin 2 or reset low
      // raises it again.
      const uint8_t countInt = levels.Get(2);
      if (!IsDefinedLevel(countInt))
        setOutput(tvUnknown);
      else if (countInt == tvHigh && counter == 0)
        setOutput(tvLow);
      else if (countInt == tvLow && counter >= 0)
        setOutput(tvHigh);
    }
  }
  levels.Set(1, v);
}

// The whole sum is worked out again from the stored inputs at each change, from bit 0 up, and the
// outputs that changed are posted.
void TSimulator::AdderInput(TDigitComp& c, int32_t pin, uint8_t v, int64_t time) {
  std::vector<int32_t>* slots = SlotsOf(c);
  if (!slots || pin < 0 || pin > 8) return;
  TLevelBytes in(slots, kAdderInLevels);
  if (in.Get(static_cast<size_t>(pin)) == v) return;
  in.Set(static_cast<size_t>(pin), v);
  TLevelBytes out(slots, kAdderOutLevels);
  uint8_t carry = in.Get(8);
  for (size_t i = 0; i < 4; ++i) {
    const uint8_t a = in.Get(i), b = in.Get(4 + i);
    const bool defined = IsDefinedLevel(a) && IsDefinedLevel(b) && IsDefinedLevel(carry);
    const uint8_t sum = defined ? static_cast<uint8_t>(a ^ b ^ carry) : tvUnknown;
    const int zeros = (a == tvLow) + (b == tvLow) + (carry == tvLow);
    const int ones = (a == tvHigh) + (b == tvHigh) + (carry == tvHigh);
    // Two equal inputs settle the carry even if the third is unknown: with a and b low and an
    // unknown carry, the sum bit is unknown but the next bit gets a defined carry.
    carry = zeros >= 2 ? tvLow : ones >= 2 ? tvHigh : tvUnknown;
    if (sum != out.Get(i)) {
      out.Set(i, sum);
      SetInputAt(sum, Slot(*slots, kAdderOutPorts + i), time, kAdderSumDelay);
    }
  }
  if (carry != out.Get(4)) {
    out.Set(4, carry);
    SetInputAt(carry, Slot(*slots, kAdderOutPorts + 4), time, kAdderCarryDelay);
  }
}

bool TSimulator::DoMessage(const TSimMessage& message) {
  if (!OnMessage) return false;
  TMessageTally tally{.Count = MessageCount};
  OnMessage(*this, message, tally);
  MessageCount = tally.Count;
  return tally.Abort;
}

void TSimulator::KernelWarning(TRunningError error, int32_t senderId) {
  const int64_t now = Circuit->GetNow();
  // Warnings at time 0 are dropped, the time at which the start levels are posted.
  if (now <= 0) return;
  MessageText = "Warning: " + RunningErrorText(error);
  if (DoMessage({.Text = MessageText, .ObjectID = 0, .KernelId = senderId, .Time = now})) StopState = TStopState::Abort;
}

// Example: a batch that began at 10000 with a half period of 500 is at 13000 in edge 6. Outside a
// batch the time of a single edge counts, and without one the kernel's time.
int64_t TSimulator::BoardEventTime() const {
  // A board edge run outside the kernel happens at its own time.
  if (BoardBatchRunning && *BoardBatchRunning >= 0) return BoardBatchStart + *BoardBatchRunning * BoardBatchHalf;
  return BoardEdgeTime >= 0 ? BoardEdgeTime : Circuit->GetNow();
}

void TSimulator::MicroMessage(TVEX8Computer&, TBoardMessage kind, int64_t componentID, const std::string& source,
                              const std::string& text) {
  MessageText = "Warning: " + text + "  ( " + source + " )";
  const auto report = [&] {
    return DoMessage({.Text = MessageText, .ObjectID = componentID, .KernelId = -1, .Time = BoardEventTime()});
  };
  switch (kind) {
    case TBoardMessage::Breakpoint:
      if (RunMode == TRunMode::Timing || (RunMode == TRunMode::Animation && ClockRunning)) {
        if (report()) StopState = TStopState::Abort;
        // The abort is requested whatever the listener answers; the answer decides just whether
        // StopState changes as well.
        AbortRequest = 1;
      }
      break;
    case TBoardMessage::PauseExpired:
      AbortRequest = 1;
      break;
    case TBoardMessage::Fault:
      // A fault stops the run in either case; the answer merely picks the reason. Once StopState
      // is set, OutSignalChanged ignores further changes.
      StopState = report() ? TStopState::Abort : TStopState::BoardMessage;
      break;
    case TBoardMessage::Other:
      break;
  }
}

void TSimulator::MicroInstruction(TVEX8Computer&, int64_t componentID, int64_t duration) {
  if (!timingListeners_.OnMicroInstruction) return;
  // Extended before the call, so the listener already sees the new end time. Without a listener
  // the end time stays as it is.
  ExtendEndTime(duration);
  timingListeners_.OnMicroInstruction(*this, componentID);
}

bool TSimulator::SyncMicroComputerTime(TDigitComp& component) {
  TVEX8Computer* window = component.Kind == kindVEX8 ? BoardWindowOf(component) : nullptr;
  if (!window) return false;
  ExtendEndTime(window->GetInstructionDuration());
  return true;
}

// The sign of the duration is a flag: its size sets the new end, and a negative one also keeps the
// old end in SavedEndTime. With start 1000, end 5000 and duration -6000 the end becomes 7000 and
// 5000 is saved. The end never moves back here.
void TSimulator::ExtendEndTime(int64_t duration) {
  const int64_t t = StartTime + (duration < 0 ? -duration : duration);
  SavedEndTime = 0;
  if (t > EndTime) {
    if (duration < 0) SavedEndTime = EndTime;
    EndTime = t;
  }
}

}  // namespace zelk
