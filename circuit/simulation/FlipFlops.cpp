/*
 * Models level- and edge-triggered storage elements as event-driven kernel components. An input
 * change reaches HandleMessage, which stores it and returns whether the element needs evaluating;
 * the evaluation comes as a message of its own and runs Evaluate. There preset and clear are
 * settled first, and only then may clock and data alter State. State takes its new value at once,
 * while Q and not Q follow as output changes posted with their delays, so decisions compare inputs
 * with State and not with the output pins.
 */
#include "circuit/simulation/FlipFlops.h"

#include <algorithm>

#include "circuit/simulation/Gates.h"

namespace zelk {

namespace {

// Indexed by enum value, so each table must keep the order of TFlipFlopFunction or
// TFlipFlopTrigger; a new enumerator needs an entry in both its word table and its label table.
const char* const kFunctionWords[] = {"D_", "T_", "RS_", "JK_", "E_"};
const char* const kTriggerWords[] = {"Latch", "Asynch", "PosEdge", "NegEdge", "MS", "Dlock"};
const char* const kFunctionLabels[] = {"D-", "T-", "RS-", "JK-", "E-"};
const char* const kTriggerLabels[] = {"Latch", "Asynch", "PE", "NE", "MS", "DL"};

}  // namespace

// D and T get six pins because fpSecond, pin 7, carries the K, R or enable input that they lack.
TFlipFlop::TFlipFlop(int32_t id, TFlipFlopFunction function, TFlipFlopTrigger trigger)
    : TKernelComponent(id, (function == TFlipFlopFunction::D || function == TFlipFlopFunction::T) ? 6 : 7),
      Function(function),
      Trigger(trigger),
      Model(ModelOf(function, trigger)) {
  Pins[fpQ].Direction = TKernelPinDirection::Output;
  Pins[fpNotQ].Direction = TKernelPinDirection::Output;
  TFlipFlop::Reset();
  // The result is dropped: the call is made for the ErrorCode it leaves.
  BadCombination();
}

// None makes HandleMessage ignore input changes and Evaluate do nothing. It need not come with an
// ErrorCode: T with Rising gets None here, yet passes BadCombination.
TFlipFlop::TModel TFlipFlop::ModelOf(TFlipFlopFunction function, TFlipFlopTrigger trigger) {
  switch (function) {
    case TFlipFlopFunction::D:
      if (trigger == TFlipFlopTrigger::Latch || trigger == TFlipFlopTrigger::Asynch) return TModel::DLatch;
      if (trigger == TFlipFlopTrigger::Rising) return TModel::DRising;
      if (trigger == TFlipFlopTrigger::Falling) return TModel::DFalling;
      return TModel::None;
    case TFlipFlopFunction::E:
      if (trigger == TFlipFlopTrigger::Rising) return TModel::ERising;
      if (trigger == TFlipFlopTrigger::Falling) return TModel::EFalling;
      return TModel::None;
    case TFlipFlopFunction::JK:
      // Both edges share one model, so HandleMessage has to look at Trigger again to choose the
      // edge test.
      return (trigger == TFlipFlopTrigger::Rising || trigger == TFlipFlopTrigger::Falling) ? TModel::JK : TModel::None;
    case TFlipFlopFunction::RS:
      if (trigger == TFlipFlopTrigger::Asynch) return TModel::RSAsync;
      if (trigger == TFlipFlopTrigger::Latch) return TModel::RSLatch;
      return TModel::None;
    default:
      return TModel::None;
  }
}

// Notes why a combination has no model; true when it has none for that reason.
bool TFlipFlop::BadCombination() {
  if (Function > TFlipFlopFunction::E) {
    ErrorCode = TComponentError::BadType;
    return true;
  }
  if (Trigger > TFlipFlopTrigger::DataLockout ||
      (Function == TFlipFlopFunction::E && Trigger != TFlipFlopTrigger::Rising &&
       Trigger != TFlipFlopTrigger::Falling)) {
    ErrorCode = TComponentError::BadTrigger;
    return true;
  }
  return false;
}

// Posts no output change. An undefined level on an unlinked preset or clear would make
// AsynchronousCheck force the outputs to Unknown, hence the loop over the open pins.
bool TFlipFlop::Reset() {
  TKernelComponent::Reset();
  State = TLogicState::Unknown;
  // Unconnected asynchronous inputs and clock are inactive.
  for (int32_t pin : {fpPreset, fpClear, fpClock})
    if (!IsPinLinked(pin)) SetPinValue(pin, OpenInputLevel(pin));
  return true;
}

// With an unlinked clock reading High, a D latch or gated RS latch stays open and follows its
// inputs; an unlinked enable reads Low, so an E type never loads.
TLogicState TFlipFlop::OpenInputLevel(int32_t pin) const {
  switch (pin) {
    case fpPreset:
    case fpClear:
    case fpClock:
      return TLogicState::High;
    case fpData:
      // D is loaded as it reads; J and S are compared with HIGH.
      return Function == TFlipFlopFunction::D || Function == TFlipFlopFunction::T || Function == TFlipFlopFunction::E
                 ? TLogicState::HighZ
                 : TLogicState::Low;
    case fpSecond:
      return TLogicState::Low;
    default:
      return TLogicState::Unknown;
  }
}

// An out-of-range function or trigger adds nothing to the name. JK with Rising gives
// "FF_JK_PosEdge".
std::string TFlipFlop::InstanceName() const {
  const char* f = Function <= TFlipFlopFunction::E ? kFunctionWords[static_cast<size_t>(Function)] : "";
  const char* t = Trigger <= TFlipFlopTrigger::DataLockout ? kTriggerWords[static_cast<size_t>(Trigger)] : "";
  return std::string("FF_") + f + t;
}

std::string TFlipFlop::TraceLabel(TTraceStyle style) const {
  const char* f = Function <= TFlipFlopFunction::E ? kFunctionLabels[static_cast<size_t>(Function)] : "";
  const char* t = Trigger <= TFlipFlopTrigger::DataLockout ? kTriggerLabels[static_cast<size_t>(Trigger)] : "";
  return std::string(style == TTraceStyle::Compact ? "" : " ---> FliFlop ") + f + t;
}

bool TFlipFlop::SetDelay(TDelayType delayType, TKernelTime delay) {
  // Refusing 0 keeps each Q change later than the evaluation that posts it.
  if (delay <= 0) return false;
  switch (delayType) {
    case TDelayType::Fall:
      QFallDelay = delay;
      return true;
    case TDelayType::Rise:
      QRiseDelay = delay;
      return true;
    case TDelayType::NotQRise:
      NotQRiseExtra = delay;
      return true;
    case TDelayType::NotQFall:
      NotQFallExtra = delay;
      return true;
    case TDelayType::Setup:
      SetupTime = delay;
      return true;
    case TDelayType::Hold:
      // Checked against the Q delays in force now, so raise those first: with both at 10, a hold
      // of 9 is accepted and 12 is refused.
      if (delay >= QFallDelay || delay >= QRiseDelay) return false;
      HoldTime = delay;
      return true;
    default:
      return false;
  }
}

TKernelTime TFlipFlop::GetDelay(TDelayType delayType) const {
  switch (delayType) {
    case TDelayType::Fall:
      return QFallDelay;
    case TDelayType::Rise:
      return QRiseDelay;
    case TDelayType::NotQRise:
      return NotQRiseExtra;
    case TDelayType::NotQFall:
      return NotQFallExtra;
    case TDelayType::Setup:
      return SetupTime;
    case TDelayType::Hold:
      return HoldTime;
    default:
      return 0;
  }
}

// Q and not Q are scheduled together and count as one pending change.
void TFlipFlop::SetOutputs(TLogicState q, TLogicState notQ, TTiming timing) {
  // The timing names the direction of Q; not Q moves the opposite way and starts from Q's time.
  // With all delays at 10 and Now at 100, Rising puts Q at 110 and not Q at 120.
  const TKernelTime now = Now();
  TKernelTime tq, tn;
  switch (timing) {
    case TTiming::Rising:
      tq = now + QRiseDelay;
      tn = tq + NotQFallExtra;
      break;
    case TTiming::Falling:
      tq = now + QFallDelay;
      tn = tq + NotQRiseExtra;
      break;
    default:
      tq = now + std::min(QRiseDelay, QFallDelay);
      tn = tq + std::min(NotQRiseExtra, NotQFallExtra);
      break;
  }
  PostOutput(fpQ, q, tq);
  PostOutput(fpNotQ, notQ, tn);
  // Counted once for the pair; HandleMessage counts down only when the Q change is delivered, so
  // posting one output without the other would upset the balance.
  CountPending(TPendingCount::Up);
}

// Takes v as it is, so an undefined D ends up in State too; anything but Low uses the rising
// delays.
void TFlipFlop::LoadQ(TLogicState v) {
  State = v;
  SetOutputs(v, NotValue(v), v == TLogicState::Low ? TTiming::Falling : TTiming::Rising);
}

void TFlipFlop::SetQ() {
  State = TLogicState::High;
  SetOutputs(TLogicState::High, TLogicState::Low, TTiming::Rising);
}

void TFlipFlop::ResetQ() {
  State = TLogicState::Low;
  SetOutputs(TLogicState::Low, TLogicState::High, TTiming::Falling);
}

void TFlipFlop::Toggle() {
  // Must run before State is overwritten, as not Q receives the old value. From Low, Q is posted
  // High and not Q Low with rising delays, then State becomes High.
  SetOutputs(NotValue(State), State, State == TLogicState::High ? TTiming::Falling : TTiming::Rising);
  State = NotValue(State);
}

void TFlipFlop::ForceUnknown(TRunningError warning) {
  // With State Unknown, a later set, reset or load of a defined level counts as a change and is
  // not skipped.
  State = TLogicState::Unknown;
  SetOutputs(TLogicState::Unknown, TLogicState::Unknown, TTiming::Minimum);
  RaiseWarning(warning);
}

// True when the asynchronous inputs decided the evaluation.
bool TFlipFlop::AsynchronousCheck(TClocking clocking) {
  const TLogicState preset = ValueOf(fpPreset);
  const TLogicState clear = ValueOf(fpClear);
  // The order decides: both Low is a conflict, but a single Low wins over an undefined partner, so
  // preset Low with clear Unknown still sets Q. Undefined levels matter only once neither input is
  // Low.
  if (preset == TLogicState::Low && clear == TLogicState::Low) {
    ForceUnknown(TRunningError::PresetAndClearTogether);
    return true;
  }
  if (preset == TLogicState::Low) {
    SetQ();
    return true;
  }
  if (clear == TLogicState::Low) {
    ResetQ();
    return true;
  }
  if (IsUndefined(clear)) {
    ForceUnknown(TRunningError::InvalidClear);
    return true;
  }
  if (IsUndefined(preset)) {
    ForceUnknown(TRunningError::InvalidPreset);
    return true;
  }
  // Preset or clear released at this very time: the edge does not clock.
  return clocking == TClocking::Edge && (ChangedNow(fpPreset) || ChangedNow(fpClear));
}

void TFlipFlop::RSEvaluate() {
  const bool s = ValueOf(fpData) == TLogicState::High;
  const bool r = ValueOf(fpSecond) == TLogicState::High;
  // Comes first since both other branches would misread it. With neither input High, no branch
  // runs and State holds.
  if (s && r) {
    State = ForbiddenState;
    RaiseWarning(TRunningError::SetAndResetTogether);
    SetOutputs(TLogicState::Unknown, TLogicState::Unknown, TTiming::Falling);
  } else if (s && State != TLogicState::High) {
    SetQ();
  } else if (!s && r && State != TLogicState::Low) {
    ResetQ();
  }
}

void TFlipFlop::Evaluate() {
  switch (Model) {
    case TModel::DLatch:
      if (AsynchronousCheck(TClocking::Level)) return;
      if (ValueOf(fpClock) == TLogicState::High && ValueOf(fpData) != State) LoadQ(ValueOf(fpData));
      return;
    case TModel::DRising:
    case TModel::DFalling: {
      // An evaluation can also stem from preset or clear going inactive. Edge mode stops it here;
      // otherwise a release with the clock at its active level would load D without any clock
      // edge.
      if (AsynchronousCheck(TClocking::Edge)) return;
      const TLogicState active = Model == TModel::DRising ? TLogicState::High : TLogicState::Low;
      // HandleMessage has already seen the edge, so only the level is tested. If the clock has
      // gone back by the time the step evaluates, nothing loads.
      if (ValueOf(fpClock) == active && ValueOf(fpData) != State) LoadQ(ValueOf(fpData));
      return;
    }
    case TModel::ERising:
    case TModel::EFalling: {
      if (AsynchronousCheck(TClocking::Edge)) return;
      const TLogicState active = Model == TModel::ERising ? TLogicState::High : TLogicState::Low;
      if (ValueOf(fpClock) == active && ValueOf(fpSecond) == TLogicState::High && ValueOf(fpData) != State)
        LoadQ(ValueOf(fpData));
      return;
    }
    case TModel::JK: {
      // No clock level is tested below, so this model relies on HandleMessage requesting
      // evaluation only for the chosen edge or for preset and clear.
      if (AsynchronousCheck(TClocking::Edge)) return;
      const bool j = ValueOf(fpData) == TLogicState::High;
      const bool k = ValueOf(fpSecond) == TLogicState::High;
      if (j && k)
        Toggle();
      else if (j && State != TLogicState::High)
        SetQ();
      else if (!j && k && State != TLogicState::Low)
        ResetQ();
      return;
    }
    case TModel::RSAsync:
      if (AsynchronousCheck(TClocking::Level)) return;
      RSEvaluate();
      return;
    case TModel::RSLatch:
      if (AsynchronousCheck(TClocking::Level)) return;
      if (ValueOf(fpClock) == TLogicState::High) RSEvaluate();
      return;
    default:
      return;
  }
}

bool TFlipFlop::HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) {
  if (kind > TMessageKind::Evaluate) return TKernelComponent::HandleMessage(kind, pin, value);
  // Output changes already posted must still get through, or the pending count would not come
  // down.
  if (BadCombination() && kind != TMessageKind::ChangeOutput) return false;
  switch (kind) {
    case TMessageKind::InputChanged: {
      if (Model == TModel::None) return false;
      const bool async = pin == fpPreset || pin == fpClear;
      bool evaluate = false;
      switch (Model) {
        case TModel::DLatch:
          // Stored before the test, which has to see the new level: with State Low and the clock
          // High, D going High gives High != Low and asks for evaluation.
          StoreInput(pin, value);
          return (ValueOf(fpClock) == TLogicState::High && ValueOf(fpData) != State) || async;
        case TModel::DRising:
          // The edge is judged while the pin still holds its previous level, so StoreInput waits
          // until after the switch. A change of D alone never asks for evaluation.
          evaluate = (pin == fpClock && IsRisingEdge(pin, value) && ValueOf(fpData) != State) || async;
          break;
        case TModel::DFalling:
          evaluate = (pin == fpClock && IsFallingEdge(pin, value) && ValueOf(fpData) != State) || async;
          break;
        case TModel::ERising:
          evaluate = (pin == fpClock && IsRisingEdge(pin, value) && ValueOf(fpData) != State &&
                      ValueOf(fpSecond) == TLogicState::High) ||
                     async;
          break;
        case TModel::EFalling:
          evaluate = (pin == fpClock && IsFallingEdge(pin, value) && ValueOf(fpData) != State &&
                      ValueOf(fpSecond) == TLogicState::High) ||
                     async;
          break;
        case TModel::JK:
          // State is not compared, because J and K both High toggle from either level. J and K are
          // read in Evaluate, after the step has delivered its due events.
          evaluate = (pin == fpClock &&
                      (Trigger == TFlipFlopTrigger::Rising ? IsRisingEdge(pin, value) : IsFallingEdge(pin, value))) ||
                     async;
          break;
        case TModel::RSAsync:
          StoreInput(pin, value);
          return true;
        case TModel::RSLatch:
          StoreInput(pin, value);
          // While the clock is not High, S and R changes are stored but have no effect until it
          // opens the latch.
          return ValueOf(fpClock) == TLogicState::High || async;
        default:
          return false;
      }
      StoreInput(pin, value);
      return evaluate;
    }
    case TMessageKind::ChangeOutput:
      if (Function > TFlipFlopFunction::E) {
        ErrorCode = TComponentError::BadType;
        return false;
      }
      DeliverOutputChange(pin, value, pin == fpQ ? TOutputCount::Down : TOutputCount::Keep);
      return false;
    default:
      Evaluate();
      return false;
  }
}

}  // namespace zelk
