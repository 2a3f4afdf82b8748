// The two ways of running a compiled circuit: the animation mode, paced on
// the tick count with clock edges, toggles and the settle loop, and the
// timing mode, which feeds the input sequences of the transition store into
// the kernel up to the end time and yields to the message loop meanwhile.

#include <algorithm>
#include <array>
#include <limits>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/simulation/SimulatorSlots.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/database/VEX8Board.h"

namespace zelk {

using namespace sim_slots;

namespace {

// The animation time stops growing here: far beyond any session, and with
// room for every delay and half period added to it.
constexpr int64_t kMaxAnimationTime = int64_t{1} << 62;

bool IsClockSource(int kind) { return kind == kindClock || kind == kindVEX8; }

// Level of edge N of a clock whose start value is InitialValue.
uint8_t EdgeLevel(int64_t n, int32_t initialValue) {
  const bool odd = (n & 1) != 0;
  return (odd && initialValue == 0) || (!odd && initialValue != 0) ? tvHigh : tvLow;
}

}  // namespace

// ---------------------------------------------------------------------------
// Animation

TStopState TSimulator::StartInteractive() {
  ChooseAnimationClock();
  return SettleNetwork();
}

bool TSimulator::AdvanceAnimationTime(int32_t speed) {
  const uint32_t now = Components.CircuitHost().TickCount();
  uint32_t elapsed = now - LastTick;  // modulo 2^32 across a wrap of the counter
  LastTick = now;
  if (elapsed > 5000) elapsed = 20;
  // The product leaves 64 bits with the slowest clocks and the highest
  // speeds; the step itself always fits.
  const __int128 step = static_cast<__int128>(elapsed) * speed * AnimationPeriod / 2000;
  if (step <= 0) return false;
  if (AnimationTime >= kMaxAnimationTime) return false;
  const __int128 next = static_cast<__int128>(AnimationTime) + step;
  AnimationTime = next > kMaxAnimationTime ? kMaxAnimationTime : static_cast<int64_t>(next);
  return true;
}

TStopState TSimulator::SettleNetwork() {
  BusyCount = 0;
  MessageCount = 0;
  StopState = TStopState::None;
  AbortRequest = 0;
  do {
    Circuit->Step();
    if (Circuit->IsQueueEmpty()) {
      BusyCount = 0;
    } else if (++BusyCount > kOscillationSteps) {
      StopState = TStopState::Oscillation;
    }
  } while (StopState == TStopState::None && !Circuit->IsQueueEmpty());
  if (StopState != TStopState::None) SetRunState(TRunState::Stopped);
  return StopState;
}

int64_t TSimulator::AnimationPostTime(int32_t port, int64_t time) const {
  // Never behind the kernel's present time, and never at a time the input
  // already changed at: the kernel keeps only the first change of a pin in
  // one time step, so a second one there would be lost.
  int64_t at = std::max(time, Circuit->GetNow());
  if (port >= 1 && port <= Circuit->InPortCount()) {
    if (const TKernelComponent* c = Circuit->Component(Circuit->InPort(port).Id)) {
      const int64_t last = c->PinRecord(1).LastChange;
      if (last >= at) at = last + 1;
    }
  }
  return at;
}

int64_t TSimulator::HalfPeriodOf(const TObservedSignal& entry) const {
  if (!IsClockRateIndex(entry.ClockRateIndex)) return 0;
  return ClockRates[static_cast<size_t>(entry.ClockRateIndex)].Period / 2;
}

void TSimulator::ShowBoardStepButtons(bool animStep) {
  for (const auto& entry : ObservedList) {
    if (entry->Component->Kind != kindVEX8) continue;
    if (TVEX8Computer* window = BoardWindowOf(*entry->Component)) {
      window->ShowAnimStepButton(animStep);
      window->ShowTimingStepButton(false);
    }
  }
}

TClockTick TSimulator::AdvanceClocks(bool clockOn, int32_t speed) {
  TClockTick result{.ClockOn = clockOn};
  if (NoClock) speed = 1;
  if (clockOn != (ClockRunning != 0)) ShowBoardStepButtons(!clockOn);
  const bool advanced = AdvanceAnimationTime(speed);
  if (advanced && clockOn) {
    if (!ClockRunning) {
      // The clocks were stopped: go on from now, without the edges of the pause.
      for (const auto& entry : ObservedList) {
        if (!IsClockSource(entry->Component->Kind)) continue;
        const int64_t half = HalfPeriodOf(*entry);
        if (half > 0) entry->EdgeCount = AnimationTime / half + 1;
      }
    } else {
      BusyCount = 0;
      MessageCount = 0;
      StopState = TStopState::None;
      AbortRequest = 0;
      bool done = false;
      bool pending = false;
      bool idle = true;
      int64_t next = NoEventTime;
      do {
        if (!done) {
          pending = false;
          next = NoEventTime;
          for (const auto& entry : ObservedList) {
            if (!IsClockSource(entry->Component->Kind)) continue;
            const int64_t half = HalfPeriodOf(*entry);
            if (half <= 0) continue;
            const int64_t t = half * entry->EdgeCount;
            if (t <= AnimationTime && t < next) {
              next = t;
              pending = true;
            }
          }
          done = !pending;
        }
        do {
          if (pending && Circuit->NextEventTime() >= next) {
            for (const auto& entry : ObservedList) {
              TDigitComp& c = *entry->Component;
              if (!IsClockSource(c.Kind)) continue;
              const int64_t half = HalfPeriodOf(*entry);
              if (half <= 0 || half * entry->EdgeCount != next) continue;
              const uint8_t level = EdgeLevel(entry->EdgeCount, entry->InitialValue);
              int32_t port = 0;
              if (c.Kind == kindClock) {
                if (c.LogicLevel != level) {
                  c.LogicLevel = level;
                  port = c.InputPortNumber;
                }
              } else if (std::vector<int32_t>* slots = SlotsOf(c)) {
                TLevelBytes levels(slots, kBoardLevels);
                if (levels.Get(0) != level) {
                  levels.Set(0, level);
                  port = Slot(*slots, kBoardOutPorts);
                }
              }
              ++entry->EdgeCount;
              if (port > 0) {
                Circuit->SetInput(port, level == tvHigh ? TLogicState::High : TLogicState::Low,
                                  AnimationPostTime(port, next));
                c.Changed = true;
              }
            }
            pending = false;
          }
          Circuit->Step();
          idle = Circuit->IsQueueEmpty();
          if (idle) {
            BusyCount = 0;
          } else if (++BusyCount > kOscillationSteps) {
            StopState = TStopState::Oscillation;
          }
          if (AbortRequest) {
            pending = false;
            done = true;
            if (result.ClockOn) {
              ShowBoardStepButtons(true);
              result.ClockOn = false;
              result.BoardStopped = true;
            }
          }
        } while (StopState == TStopState::None && pending);
      } while (StopState == TStopState::None && !(done && idle));
      if (StopState != TStopState::None) SetRunState(TRunState::Stopped);
      result.Stop = StopState;
    }
  }
  ClockRunning = result.ClockOn ? 1 : 0;
  return result;
}

bool TSimulator::FindInputDevice(TObservedSignal*& entry, uint8_t& kind, int64_t componentID) const {
  if (componentID == 0) return false;
  for (const auto& e : ObservedList) {
    const TDigitComp& c = *e->Component;
    if (c.ID != componentID) continue;
    if ((c.Kind >= kindClock && c.Kind <= kindDip8Bus) || c.Kind == kindVEX8) {
      entry = e.get();
      kind = c.Kind;
      return true;
    }
  }
  return false;
}

TToggleResult TSimulator::ToggleInput(TObservedSignal* entry, int32_t pin, bool refuseClocks, int32_t speed,
                                      uint8_t& pressed) {
  if (NoClock) speed = 1;
  if (!entry || !entry->Component) return {.Outcome = TToggleOutcome::Nothing};
  TDigitComp& c = *entry->Component;
  if (refuseClocks && IsClockSource(c.Kind)) return {.Outcome = TToggleOutcome::Refused};
  std::vector<int32_t>* slots = SlotsOf(c);
  int32_t port = 0;
  uint8_t level = tvLow;
  switch (c.Kind) {
    case kindClock:
    case kindSwitch:
      AdvanceAnimationTime(speed);
      level = c.LogicLevel == tvLow ? tvHigh : tvLow;
      c.LogicLevel = level;
      port = c.InputPortNumber;
      break;
    case kindPushButton:
      AdvanceAnimationTime(speed);
      pressed = pressed ? 0 : 1;
      level = (pressed != 0) != (entry->InitialValue == 1) ? tvHigh : tvLow;
      c.LogicLevel = level;
      port = c.InputPortNumber;
      break;
    case kindVEX8: {
      if (!slots) return {.Outcome = TToggleOutcome::Nothing};
      AdvanceAnimationTime(speed);
      TLevelBytes levels(slots, kBoardLevels);
      level = levels.Get(0) == tvLow ? tvHigh : tvLow;
      levels.Set(0, level);
      port = Slot(*slots, kBoardOutPorts);
      break;
    }
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus: {
      const TDipLayout& layout = c.Kind <= kindDip4Bus ? kDip4 : kDip8;
      if (pin < 1 || static_cast<size_t>(pin) > layout.Bits) return {.Outcome = TToggleOutcome::BadPin};
      if (!slots) return {.Outcome = TToggleOutcome::Nothing};
      AdvanceAnimationTime(speed);
      TLevelBytes levels(slots, layout.Levels);
      const size_t bit = static_cast<size_t>(pin - 1);
      level = levels.Get(bit) == tvLow ? tvHigh : tvLow;
      levels.Set(bit, level);
      port = Slot(*slots, layout.Ports + bit);
      break;
    }
    default:
      return {.Outcome = TToggleOutcome::Nothing};
  }
  c.Changed = true;
  Circuit->SetInput(port, level == tvHigh ? TLogicState::High : TLogicState::Low,
                    AnimationPostTime(port, AnimationTime));
  const TStopState stop = SettleNetwork();
  return {.Outcome = stop != TStopState::None ? TToggleOutcome::Stopped : TToggleOutcome::Settled, .Stop = stop};
}

TToggleResult TSimulator::ToggleMicroClock(bool busy, int32_t speed, int64_t componentID) {
  TObservedSignal* entry = nullptr;
  for (const auto& e : ObservedList)
    if (e->Component->Kind == kindVEX8 && e->Component->ID == componentID) {
      entry = e.get();
      break;
    }
  if (!entry || busy) return {.Outcome = TToggleOutcome::Refused};
  TDigitComp& c = *entry->Component;
  std::vector<int32_t>* slots = SlotsOf(c);
  if (!slots) return {.Outcome = TToggleOutcome::Refused};
  if (NoClock) speed = 1;
  AdvanceAnimationTime(speed);
  const int64_t half = HalfPeriodOf(*entry);
  TToggleResult result{.Outcome = TToggleOutcome::Settled};
  for (int32_t n = 0; n < kMaxBoardStepHalfPeriods; ++n) {
    TLevelBytes levels(slots, kBoardLevels);
    const uint8_t level = levels.Get(0) == tvLow ? tvHigh : tvLow;
    levels.Set(0, level);
    // Each half period answers for itself whether an instruction completed.
    MicroEdgeResult = 0;
    const int32_t port = Slot(*slots, kBoardOutPorts);
    Circuit->SetInput(port, level == tvHigh ? TLogicState::High : TLogicState::Low,
                      AnimationPostTime(port, AnimationTime));
    result.Stop = SettleNetwork();
    result.Outcome = result.Stop != TStopState::None ? TToggleOutcome::Stopped : TToggleOutcome::Settled;
    AnimationTime = std::min(AnimationTime + half, kMaxAnimationTime);
    if (MicroEdgeResult || StopState != TStopState::None || result.Outcome == TToggleOutcome::Stopped) break;
  }
  c.Changed = true;
  return result;
}

// ---------------------------------------------------------------------------
// Timing mode

void TSimulator::ResetTimes() {
  PrevStartTime = 0;
  StartTime = 0;
  EndTime = 0;
  StepLimit = 0;
  SavedEndTime = 0;
}

void TSimulator::ResetCursors() {
  CursorITime = -1;
  CursorIITime = -1;
}

void TSimulator::ClearSimulationResults() {
  Transitions.ClearSimulationResults();
  ResetTimes();
}

TStopState TSimulator::StartSimulationTiming() {
  RunMode = TRunMode::Timing;
  MessageCount = 0;
  StopState = TStopState::None;
  InitAdders();
  Circuit->Reset();
  SetKernelDelays();
  PostInitialEvents();
  Circuit->Step();
  return StopState;
}

void TSimulator::FeedInputEvent(TDigitComp& c, int32_t track, uint8_t level, int64_t time) {
  // An undefined level goes in as unknown, as every other device input does.
  const TLogicState state = TraceValueToKernelState(TraceValueFromCode(level));
  const int64_t at = std::max(time, Circuit->GetNow());
  switch (c.Kind) {
    case kindClock:
    case kindSwitch:
    case kindPushButton:
      Circuit->SetInput(c.InputPortNumber, state, at);
      c.LogicLevel = level;
      break;
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus: {
      const TDipLayout& layout = c.Kind <= kindDip4Bus ? kDip4 : kDip8;
      std::vector<int32_t>* slots = SlotsOf(c);
      if (!slots || track < 1 || static_cast<size_t>(track) > layout.Bits) break;
      const size_t bit = static_cast<size_t>(track - 1);
      Circuit->SetInput(Slot(*slots, layout.Ports + bit), state, at);
      TLevelBytes(slots, layout.Levels).Set(bit, level);
      break;
    }
    case kindVEX8: {
      // The board's clock comes here every half-period: its record is
      // looked up in the compile's cache rather than cast again.
      const TBoardRun* run = BoardRunOf(c);
      std::vector<int32_t>* slots = run ? &run->Data->Slots : SlotsOf(c);
      if (!slots) break;
      Circuit->SetInput(Slot(*slots, kBoardOutPorts), state, at);
      TLevelBytes(slots, kBoardLevels).Set(0, level);
      break;
    }
    default:
      break;
  }
}

bool TSimulator::RunBoardEdges(int64_t kernel, int64_t target, int32_t& count) {
  TTransitions::TClockRun clock;
  if (!Transitions.PendingClockRun(clock) || !clock.Component || clock.Component->Kind != kindVEX8) return false;
  TDigitComp& c = *clock.Component;
  TBoardRun* run = BoardRunOf(c);
  // A wired CkOut changes the circuit on every edge: those go one by one.
  if (!run || !run->Data->Window || ((run->LinkedOutputs >> 4) & 1) != 0) return false;
  TBoardData& data = *run->Data;
  if (run->Window != data.Window.get()) ResolveBoardRun(*run, *data.Window);
  std::vector<int32_t>& slots = data.Slots;
  if (!run->Board || !run->Cpu || slots.size() <= kBoardClockNode) return false;
  TLevelBytes levels(&slots, kBoardLevels);
  const uint8_t first = clock.Value;
  if (first > tvHigh || levels.Get(kBoardInLevelOffset) == first) return false;

  // Edges strictly before the kernel's next event and any other input's
  // next edge (those at the same time go through the kernel in its order),
  // none beyond the target, and as many as the steps left before a yield.
  const int64_t t0 = clock.Time;
  const int64_t half = clock.HalfPeriod;
  auto edgesBefore = [&](int64_t horizon) -> int64_t { return horizon <= t0 ? 0 : (horizon - 1 - t0) / half + 1; };
  const int64_t end = std::min(target, clock.ScanEnd);
  int64_t n = end < t0 ? 0 : (end - t0) / half + 1;
  n = std::min({n, edgesBefore(kernel), edgesBefore(clock.Others), int64_t{kTimingYieldSteps - count}});
  if (n <= 0) return false;

  struct TEdgeTimeGuard {
    TSimulator& Sim;
    ~TEdgeTimeGuard() {
      Sim.BoardEdgeTime = -1;
      Sim.BoardBatchRunning = nullptr;
    }
  } edgeTime{*this};
  TVEX8CircuitBoard& board = *run->Board;
  const uint8_t clockOutBefore = levels.Get(4);
  c.Changed = true;
  // The tracks the processor's records go to, looked up once.
  const TItemManager* group = Transitions.Group(c.ObservedIndex);
  if (group && group->Kind() != kKindMicro) group = nullptr;
  TSignalList* instructionTrack = group ? group->Track(1) : nullptr;
  std::array<TSignalList*, 4> controlTracks{nullptr, group ? group->Track(4) : nullptr,
                                            group ? group->Track(6) : nullptr, group ? group->Track(2) : nullptr};
  // Records of !RsOut, !IntA and !Sync as ForwardMicroOutputs records them,
  // pin by pin in rising order; the stored levels end as the last left them.
  vex8::TVEX8Cpu::THostedBatch batch;
  constexpr int kRecords = vex8::TVEX8Cpu::THostedBatch::kCapacity;
  std::array<int64_t, kRecords> syncTimes;
  std::array<int64_t, kRecords> rowTimes;
  std::array<int32_t, kRecords> rows;
  auto record = [&](int64_t base) {
    // The usual batch: !Sync alone, low and high in turn; its edges and the
    // rows fetched go to their tracks at once.
    if (batch.SyncOnly) {
      const uint8_t firstSync = batch.Records[0].Level(3);
      int fetched = 0;
      for (int k = 0; k < batch.Count; ++k) {
        const vex8::TVEX8Cpu::THostedEdgeRecord& r = batch.Records[static_cast<size_t>(k)];
        const int64_t t = base + r.Edge * half;
        syncTimes[static_cast<size_t>(k)] = t + 3000;
        if (r.Level(3) == tvLow) {
          rowTimes[static_cast<size_t>(fetched)] = t;
          rows[static_cast<size_t>(fetched++)] = r.Row;
        }
      }
      if (instructionTrack) instructionTrack->AddIntegerItems(rows.data(), rowTimes.data(), fetched);
      if (TSignalList* list = controlTracks[3]) list->AddAlternatingEdgesAt(firstSync, syncTimes.data(), batch.Count);
      levels.Set(3, batch.Records[static_cast<size_t>(batch.Count - 1)].Level(3));
      return;
    }
    for (int k = 0; k < batch.Count; ++k) {
      const vex8::TVEX8Cpu::THostedEdgeRecord& r = batch.Records[static_cast<size_t>(k)];
      const int64_t t = base + r.Edge * half;
      for (uint8_t changed = r.Changed(); changed != 0; changed &= static_cast<uint8_t>(changed - 1)) {
        const int i = __builtin_ctz(changed);
        const uint8_t o = r.Level(i);
        if (instructionTrack && (o == tvLow || (i == 3 && o == tvUnknown)))
          instructionTrack->AddIntegerItem(i == 1 ? -1 : i == 2 ? -2 : r.Row, t);
        if (TSignalList* list = controlTracks[static_cast<size_t>(i)]) list->AddAlternatingEdge(o, t + 3000);
      }
    }
    const vex8::TVEX8Cpu::THostedEdgeRecord& last = batch.Records[static_cast<size_t>(batch.Count - 1)];
    for (int i = 1; i <= 3; ++i) levels.Set(static_cast<size_t>(i), last.Level(i));
  };
  BoardBatchHalf = half;
  uint8_t level = first;  // of the next edge
  int64_t done = 0;
  while (done < n) {
    const int64_t base = t0 + done * half;
    BoardBatchStart = base;
    BoardBatchRunning = &batch.Running;
    const int64_t ran = board.RunHostedEdges(level, n - done, run->LinkedOutputs, batch);
    BoardBatchRunning = nullptr;
    if (batch.Count > 0) record(base);
    done += ran;
    if (ran > 0) MicroEdgeResult = 0;
    if (batch.StoppedAfter) {
      // Its last edge changed what the records do not carry, or reported:
      // its outputs go the usual way, at its time.
      const int64_t t = t0 + (done - 1) * half;
      MicroEdgeResult = TVEX8CircuitBoard::CompletedBy(batch.LastFlags);
      BoardEdgeTime = t;
      ForwardMicroOutputs(c, data, run, t, true, TMicroEdge::InBatch);
      BoardEdgeTime = -1;
    } else {
      if (done >= n) break;
      if (batch.Count == vex8::TVEX8Cpu::THostedBatch::kCapacity) continue;
      // An edge that may report or leave the plain state: on its own, at its
      // time.
      const int64_t t = t0 + done * half;
      BoardEdgeTime = t;
      MicroEdgeResult = board.ClockEdge(level, TBoardViews::Quiet) ? 1 : 0;
      ++done;
      // CkOut's edges are recorded for the whole batch at its end.
      ForwardMicroOutputs(c, data, run, t, true, TMicroEdge::InBatch);
      BoardEdgeTime = -1;
      level ^= 1;
    }
    if (StopState != TStopState::None || AbortRequest != 0) break;
    // Outputs posted to the kernel bring its next event closer.
    if (const int64_t next = Circuit->NextEventTime(); next < kernel) {
      kernel = next;
      n = std::min(n, edgesBefore(next));
    }
  }

  const int64_t last = t0 + (done - 1) * half;
  const auto lastLevel = static_cast<uint8_t>(level ^ 1);
  levels.Set(0, lastLevel);
  levels.Set(kBoardInLevelOffset, lastLevel);
  levels.Set(4, lastLevel);
  if (clockOutBefore != first)
    Transitions.RecordMicroClockOutput(c.ObservedIndex, first, t0 + 1000, half, done);
  else if (done > 1)
    Transitions.RecordMicroClockOutput(c.ObservedIndex, static_cast<uint8_t>(first ^ 1), t0 + half + 1000, half,
                                       done - 1);
  // The kernel's clock path ends on the last level, as if it had carried
  // the edges; the board already has that level and ignores it.
  const int32_t port = Slot(slots, kBoardOutPorts);
  const TLogicState state = TraceValueToKernelState(TraceValueFromCode(lastLevel));
  const TKernelComponent* in = Circuit->Component(Circuit->InPort(port).Id);
  if (!in || in->PinRecord(1).Value != state) Circuit->SetInput(port, state, last);
  Transitions.TakeClockEdges(done);
  KernelTime = last;
  count += static_cast<int32_t>(done);
  BatchedBoardEdges += static_cast<uint64_t>(done);
  return true;
}

TStopState TSimulator::ContinueSimulationTiming() {
  platform::THostServices& host = Components.CircuitHost();
  // The circuit stays locked while the run yields to the message loop.
  struct TRunGuard {
    TSimulator& Sim;
    explicit TRunGuard(TSimulator& sim) : Sim(sim) {
      Sim.timingRunActive_ = true;
      Sim.SetEditLock(true);
    }
    ~TRunGuard() {
      Sim.timingRunActive_ = false;
      Sim.SetEditLock(Sim.EditLocked());
    }
  } guard(*this);
  try {
    int32_t count = 0;
    int32_t lastPercent = -1;
    uint32_t tick0 = host.TickCount();
    MessageCount = 0;
    StopState = TStopState::None;
    AbortRequest = 0;
    int64_t target = EndTime;
    const bool limited = StepLimit > 0;
    bool beyondEnd = false;
    if (limited) {
      beyondEnd = StepLimit > EndTime;
      target = StepLimit;
    }
    KernelTime = Circuit->GetNow();
    Transitions.StartInputScan(target, StartTime);
    // The yields to the message loop, the progress and the run pulse, after
    // every kernel step or batch of board edges.
    auto pace = [&] {
      if (count < kTimingYieldSteps) return;
      host.ProcessMessages();
      count = 0;
      const int64_t span = target - StartTime;
      // A run whose target is its start has nothing left to do: done.
      const int32_t percent =
          span > 0 ? static_cast<int32_t>(static_cast<__int128>(KernelTime - StartTime) * 100 / span) : 100;
      if (percent != lastPercent) {
        if (timingListeners_.OnProgress) timingListeners_.OnProgress(*this, percent);
        lastPercent = percent;
      }
      const uint32_t now = host.TickCount();
      if (static_cast<uint32_t>(now - tick0) > kRunPulseInterval) {
        if (timingListeners_.OnRunPulse) timingListeners_.OnRunPulse(*this);
        tick0 = now;
      }
    };
    // The next input time changes only when its events are taken.
    int64_t ni = Transitions.NextInputTime();
    bool fed = false;
    do {
      const int64_t nk = Circuit->NextEventTime();
      if (ni >= 0 && ni <= target && ni < nk && BatchBoardEdges && RunBoardEdges(nk, target, count)) {
        ni = Transitions.NextInputTime();
        fed = true;
        pace();
        continue;
      }
      if (ni >= 0 && ni <= target && ni <= nk) {
        fed = false;
        TInputEvent event;
        while (Transitions.GetNextInputEvent(event)) {
          if (!event.Component) continue;
          const int kind = event.Component->Kind;
          if ((kind >= kindClock && kind <= kindDip8Bus) || kind == kindVEX8) {
            FeedInputEvent(*event.Component, event.TrackNumber, event.Value, event.Time);
            fed = true;
          }
        }
        ni = Transitions.NextInputTime();
      } else {
        fed = nk < NoEventTime && nk <= target;
      }
      if (fed) {
        Circuit->Step();
        KernelTime = Circuit->GetNow();
        ++count;
        pace();
      }
    } while (fed && StopState == TStopState::None && AbortRequest == 0);
    bool reached = false;
    if (StopState != TStopState::None || AbortRequest != 0) {
      PrevStartTime = StartTime;
      StartTime = KernelTime;
      if (SavedEndTime > 0) {
        EndTime = SavedEndTime;
        SavedEndTime = 0;
      }
      reached = EndTime <= KernelTime;
      StepLimit = 0;
    } else {
      PrevStartTime = StartTime;
      StartTime = target;
      SavedEndTime = 0;
      StepLimit = 0;
      reached = limited ? beyondEnd : true;
    }
    DoEndTime(reached);
    DoRunEnd();
    return StopState;
  } catch (...) {
    PrevStartTime = StartTime;
    StartTime = KernelTime;
    SavedEndTime = 0;
    platform::RethrowWithTraceKeeping<ESimulatorError>(TraceText(TTraceSite::SimulatorContinueSimulationTiming));
  }
}

void TSimulator::DoEndTime(bool reached) {
  if (timingListeners_.OnEndTime)
    timingListeners_.OnEndTime(*this, reached, EndTime, StartTime);
  else
    EndTime = StartTime;
}

void TSimulator::DoRunEnd() {
  if (!timingListeners_.OnRunEnd) return;
  int64_t marker = -1;
  timingListeners_.OnRunEnd(*this, marker, StartTime);
  if (marker >= 0) MarkerTime = marker;
}

}  // namespace zelk
