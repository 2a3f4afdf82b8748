// The simulator's life cycle, its lists, the start values of the devices,
// the track order it hands to and from the database, and the device resets.

#include "circuit/simulation/Simulator.h"

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/SimulatorSlots.h"
#include "circuit/timing/TransitionStore.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

using namespace sim_slots;

// Puts the times and cursors in the state ClearNetwork leaves, so a new simulator and a cleared
// one start alike. Both kernel callbacks capture this, so the object has to stay at one address
// while the kernel can call it; the deleted copy operations keep to that.
TSimulator::TSimulator(TCircuitDatabase& components, TTransitions& transitions)
    : Transitions(transitions), Circuit(std::make_unique<TKernelCircuit>()), Components(components) {
  RunMode = TRunMode::Animation;
  ResetTimes();
  ResetCursors();
  ValueCursorTime = -1;
  MarkerTime = -1;
  Circuit->OnOutPortChange = [this](TKernelCircuit&, int32_t id, int32_t pin, TLogicState value) {
    KernelOutPortChange(id, pin, value);
  };
  Circuit->OnWarning = [this](TKernelCircuit&, TRunningError error, int32_t senderId) {
    KernelWarning(error, senderId);
  };
}

// The database must outlive the simulator, because the destructor unlocks it and follows the
// component pointers in ObservedList. The kernel is cleared while its callbacks are still set, and
// they are dropped only afterwards.
TSimulator::~TSimulator() {
  SetEditLock(false);
  // The board windows outlive the network: they must not call back.
  for (const auto& entry : ObservedList) {
    if (entry->Component && entry->Component->Kind == kindVEX8) {
      if (TVEX8Computer* window = BoardWindowOf(*entry->Component)) {
        window->OnMessage = nullptr;
        window->OnInstruction = nullptr;
      }
    }
  }
  Circuit->Clear();
  Circuit->OnOutPortChange = nullptr;
  Circuit->OnWarning = nullptr;
}

void TSimulator::ClearNetwork() {
  Circuit->Clear();
  Transitions.FreeTracks();
  KernelComponents.clear();
  BoardRuns.clear();
  // The board windows are found through ObservedList, so their callbacks have to be detached
  // before that list is emptied below.
  for (const auto& entry : ObservedList) {
    if (entry->Component && entry->Component->Kind == kindVEX8) {
      if (TVEX8Computer* window = BoardWindowOf(*entry->Component)) {
        window->OnMessage = nullptr;
        window->OnInstruction = nullptr;
      }
    }
  }
  ObservedList.clear();
  KernelEntryList.clear();
  AdderList.clear();
  ResetTimes();
  ResetCursors();
  ValueCursorTime = -1;
  MarkerTime = -1;
}

void TSimulator::CompileNetwork() {
  // The order matters: ApplyInitialValues walks the list that BuildObservedList fills, and
  // InitAdders walks AdderList, which ClearNetwork has emptied. A failure is passed on without
  // clearing, so whatever was built stays until the next ClearNetwork.
  try {
    ClearNetwork();
    BuildKernelNetwork();
    BuildObservedList();
    ApplyInitialValues(TInitialValues::All);
    InitAdders();
    Circuit->Reset();
    SetKernelDelays();
    PostInitialEvents();
  } catch (...) {
    platform::RethrowWithTraceKeeping<ESimulatorError>(TraceText(TTraceSite::SimulatorCompileNetwork));
  }
}

void TSimulator::BuildNetwork() {
  try {
    ClearNetwork();
    BuildKernelNetwork();
    BuildObservedList();
  } catch (...) {
    platform::RethrowWithTraceKeeping<ESimulatorError>(TraceText(TTraceSite::SimulatorBuildNetwork));
  }
}

// Keeps ObservedIndex and the list in step: an observed component holds its entry's place, every
// other component holds -1. The entries point into the database and don't own the components.
void TSimulator::BuildObservedList() {
  ObservedList.clear();
  for (TDigitComp* c : Components.CategoryObjects(TIterCategory::Components)) {
    c->Changed = false;
    const int kind = c->Kind;
    if (!((kind >= kindHighLevel && kind <= kindTimer) || kind == kindLegacyHexDisplay)) {
      c->ObservedIndex = -1;
      continue;
    }
    auto entry = std::make_unique<TObservedSignal>();
    entry->Component = c;
    // Position in characters, as a single-byte name would count it.
    int32_t position = 0;
    // Counting starts at 1, so position 0 means the name has no '!'. For a name made of a two-byte
    // letter, '!' and Q, the lead byte counts 1, its continuation byte is skipped and '!' gives 2,
    // where a byte count would give 3.
    int32_t chars = 0;
    for (unsigned char ch : c->Name) {
      if ((ch & 0xC0) == 0x80) continue;  // continuation byte of a UTF-8 sequence
      ++chars;
      if (ch == '!') {
        position = chars;
        break;
      }
    }
    entry->ActiveLowPosition = position;
    entry->IsInput = kind >= kindHighLevel && kind <= kindDip8Bus;
    entry->IsClickable = (kind >= kindClock && kind <= kindHex2Bus) || kind == kindVEX8 || kind == kindLegacyHexDisplay;
    Components.GetActiveAreas(*c, entry->Area, entry->Area2, entry->Area3);
    entry->Placed = false;
    entry->EdgeCount = 0;
    // The entry gets its own copies of the start value and clock rate. They may then differ from
    // the component's until StoreVerticalList compares the two and writes the changes back.
    entry->InitialValue = c->InitialValue;
    entry->ClockRateIndex = c->ClockRateIndex;
    // Taken before the push, so the size is the place the entry is about to get: 0 for the first
    // one.
    c->ObservedIndex = static_cast<int32_t>(ObservedList.size());
    ObservedList.push_back(std::move(entry));
  }
}

void TSimulator::ApplyInitialValues(TInitialValues which) {
  for (const auto& entry : ObservedList) {
    TDigitComp& c = *entry->Component;
    // The range starts at kindClock, not at kindHighLevel as for IsInput, so an entry whose kind
    // lies below kindClock keeps its present level in an Inputs pass.
    if (which != TInitialValues::All && !(c.Kind >= kindClock && c.Kind <= kindDip8Bus)) continue;
    SetInitialValue(c, entry->InitialValue);
  }
}

// Reads value in two ways: the DIP switches take it as a bit mask, the other kinds as one trace
// value for their levels. Kinds that keep their levels in slots are left untouched when SlotsOf
// gives none.
void TSimulator::SetInitialValue(TDigitComp& c, int32_t value) {
  const uint8_t trace = TraceValueCode(IntegerToTraceValue(value));
  std::vector<int32_t>* slots = SlotsOf(c);
  auto fill = [&](size_t first, size_t count, uint8_t level) {
    if (!slots) return;
    TLevelBytes bytes(slots, first);
    for (size_t i = 0; i < count; ++i) bytes.Set(i, level);
  };
  switch (c.Kind) {
    case kindHighLevel:
    case kindLowLevel:
    case kindClock:
    case kindSwitch:
    case kindPushButton:
    case kindBitDisplay:
    case kindTestPoint:
      c.LogicLevel = trace;
      break;
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus: {
      const TDipLayout& layout = (c.Kind <= kindDip4Bus) ? kDip4 : kDip8;
      if (!slots) break;
      TLevelBytes levels(slots, layout.Levels);
      // Bit i sets switch i, lowest bit first: value 5 gives levels 1, 0, 1 and then zeros.
      for (size_t i = 0; i < layout.Bits; ++i) levels.Set(i, static_cast<uint8_t>((value >> i) & 1));
      break;
    }
    case kindLed4:
    case kindLed4Bus:
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
      fill(kDisplay4.Levels, 4, trace);
      break;
    case kindLed8:
    case kindLed8Bus:
    case kindHex2:
    case kindHex2Bus:
      fill(kDisplay8.Levels, 8, trace);
      break;
    case kindFSM:
      fill(kFsmInLevels, kFsmInputs, trace);
      fill(kFsmOutLevels, kFsmOutputs, trace);
      break;
    case kindVEX8:
      if (!slots) break;
      {
        TLevelBytes levels(slots, kBoardLevels);
        levels.Set(0, trace);
        // Only level 0 takes the start value; the levels after it, up to the last input, start
        // unknown whatever the value is.
        for (size_t i = 1; i < kBoardInLevelOffset + kBoardInputs; ++i) levels.Set(i, tvUnknown);
      }
      break;
    case kindTimer:
      fill(kTimerLevels, 4, trace);
      // The fill checks for missing slots itself, but this direct write needs its own check. The
      // counter starts at -1 regardless of the start value.
      if (slots) Slot(*slots, kTimerCounter) = -1;
      break;
    case kindLegacyAdder:
      fill(kAdderInLevels, 9, trace);
      fill(kAdderOutLevels, 5, trace);
      break;
    default:
      break;
  }
}

void TSimulator::InitAdders() {
  // Goes through AdderList, so the adders get their start levels without depending on an entry in
  // ObservedList.
  for (TDigitComp* adder : AdderList) SetInitialValue(*adder, -1);
}

TDigitComp* TSimulator::FindKernelEntry(int32_t key) const {
  for (const auto& entry : KernelEntryList)
    if (entry->KernelId == key) return entry->Component;
  return nullptr;
}

void TSimulator::GetVerticalList(TVerticalList& list) const { Components.GetVerticalList(list); }

void TSimulator::StoreVerticalList(const TVerticalList& list) {
  // The start values edited in the diagram go back into the circuit with the
  // track order, as one undo step.
  std::vector<TObservedValueChange> changes;
  // Both values are sent even when only one of them differs. After ClearNetwork the list is empty,
  // so only the track order is stored.
  for (const auto& entry : ObservedList) {
    TDigitComp* c = entry->Component;
    if (!c) continue;
    if (c->InitialValue != entry->InitialValue || c->ClockRateIndex != entry->ClockRateIndex)
      changes.push_back({c, entry->ClockRateIndex, entry->InitialValue});
  }
  Components.StoreVerticalList(list, changes);
}

void TSimulator::ResetDevices(TRunMode mode, TRunPhase phase) {
  // Walks the database instead of ObservedList, so it also reaches the devices when no network is
  // built.
  for (TDigitComp* c : Components.CategoryObjects(TIterCategory::Components)) {
    if (c->Kind == kindFSM) {
      if (TFSMBlockData* data = FSMBlockDataOf(*c); data && data->Interpreter) data->Interpreter->ForceUndefined();
    } else if (c->Kind == kindVEX8) {
      if (TVEX8Computer* window = BoardWindowOf(*c)) {
        window->PowerUp();
        window->ShowAnimStepButton(false);
        // The timing step button shows only for a timing run that is starting; an animation start
        // or any ending hides it.
        window->ShowTimingStepButton(mode == TRunMode::Timing && phase == TRunPhase::Starting);
      }
    }
  }
}

void TSimulator::EndSimulation() {
  // Runs before ClearNetwork, while the board windows still have their callbacks attached.
  ResetDevices(RunMode, TRunPhase::Ending);
  ClearNetwork();
}

void TSimulator::ShowMicroComputers() {
  // Works from ObservedList, so it refreshes nothing once the network is cleared.
  for (const auto& entry : ObservedList)
    if (entry->Component->Kind == kindVEX8)
      if (TVEX8Computer* window = BoardWindowOf(*entry->Component)) window->RefreshViews();
}

void TSimulator::SetRunState(TRunState state) {
  const bool changed = state != RunState;
  // Must be stored before the next line, because EditLocked reads it. Setting Stopped while
  // timingRunActive_ is true therefore keeps the database locked. The lock is renewed even when
  // the state stays the same, and the listener is called last, so it sees the new state and lock.
  RunState = state;
  SetEditLock(EditLocked());
  if (changed && OnRunState) OnRunState(*this, state);
}

void TSimulator::SetEditLock(bool locked) { Components.SetEditLocked(locked); }

// Replaces the whole set at once, so passing an empty struct removes all the timing listeners.
void TSimulator::SetTimingListeners(TTimingListeners listeners) { timingListeners_ = std::move(listeners); }

}  // namespace zelk
