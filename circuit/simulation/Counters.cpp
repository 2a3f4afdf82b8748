/*
 * Simulates a counter of 1 to 32 bits whose pins depend on its type. The constructor builds a
 * role-to-pin table, through which the other methods reach the pins, so they need no case for each
 * layout. Evaluate tries clear first, then load, then an enabled count step, and never looks at
 * the clock itself: WakesOn picks the changes that warrant an evaluation. Count and UnknownBits
 * together hold the state, a set unknown bit overriding the count bit. TC is derived from both and
 * must be recomputed before UpdateOutputs posts the changes.
 */
#include "circuit/simulation/Counters.h"

#include <algorithm>

#include "circuit/simulation/Gates.h"

namespace zelk {

namespace {

// Must agree with the numbering in the constructor: the total is the pin of the highest Q bit.
// Width 4 with up/down and load gives 14, and bit 3 has its output at 8 + 2 * 3 = 14.
int32_t CounterPinCount(TCounterType type, int32_t w) {
  switch (type) {
    case TCounterType::Up:
      return w + 4;
    case TCounterType::Bidir:
      return w + 5;
    case TCounterType::UpLoadAsync:
    case TCounterType::UpLoadSync:
      return 2 * w + 5;
    case TCounterType::BidirLoadAsync:
    case TCounterType::BidirLoadSync:
      return 2 * w + 6;
    default:
      return 0;
  }
}

int32_t ClampWidth(int32_t width) { return std::clamp(width, 1, 32); }

}  // namespace

// The base class is initialised before Width, so the clamp is repeated for the pin count. Modulus
// is 64 bits wide because 2^32 must fit at full width.
TCounter::TCounter(int32_t id, TCountCode code, TCounterType counterType, int32_t width)
    : TDevice(id, CounterPinCount(counterType, ClampWidth(width))),
      Code(code),
      CounterType(counterType),
      Width(ClampWidth(width)),
      Modulus(int64_t{1} << ClampWidth(width)),
      UnknownBits(~uint64_t{0}) {
  const TComponentError code0 = width > 32 ? TComponentError::CounterWidth : TComponentError::None;
  // One entry for each role up to the 32nd Q bit; 0 marks a role without a pin in this type.
  Roles.assign(static_cast<size_t>(crQ0 + 32), 0);
  if (KnownType()) {
    Roles[crClock] = 1;
    Roles[crEnable] = 2;
    Roles[crTC] = 3;
    Roles[crClear] = 4;
    for (int32_t j = 0; j < Width; ++j) {
      int32_t data = 0, q = 0;
      // Load and up/down are set again on each pass with the same numbers; Width is at least 1, so
      // they do get set.
      switch (CounterType) {
        case TCounterType::Up:
          q = 5 + j;
          break;
        case TCounterType::Bidir:
          Roles[crUpDown] = 5;
          q = 6 + j;
          break;
        case TCounterType::UpLoadAsync:
        case TCounterType::UpLoadSync:
          Roles[crLoad] = 5;
          data = 6 + 2 * j;
          q = 7 + 2 * j;
          break;
        default:
          Roles[crLoad] = 5;
          Roles[crUpDown] = 6;
          data = 7 + 2 * j;
          q = 8 + 2 * j;
          break;
      }
      Roles[static_cast<size_t>(crData0 + j)] = data;
      Roles[static_cast<size_t>(crQ0 + j)] = q;
      Pins[static_cast<size_t>(q)].Direction = TKernelPinDirection::Output;
    }
    Pins[crTC].Direction = TKernelPinDirection::Output;
  }
  TCounter::Reset();
  // Assigned after Reset so that the width error is what stands when construction ends.
  ErrorCode = code0;
}

// The count becomes 0 but all its bits are unknown, so the outputs stay undetermined until a clear
// or a load; counting alone does not make them known.
bool TCounter::Reset() {
  TKernelComponent::Reset();
  Count = 0;
  UnknownBits = ~uint64_t{0};
  TC = TLogicState::Unknown;
  return true;
}

std::string TCounter::InstanceName() const {
  // Indexed by the value of TCounterType, so the order must follow the enum. An 8-bit binary
  // UpLoadAsync is named CntPrAsyncBin_8.
  static const char* const types[] = {
      "??", "Cnt", "CntBidir", "CntPrAsync", "CntPrSync", "CntBidirPrAsync", "CntBidirPrSync"};
  const char* type = KnownType() ? types[static_cast<size_t>(CounterType)] : "??";
  const char* code = Code == TCountCode::Binary ? "Bin" : Code == TCountCode::BCD ? "BCD" : "??";
  return std::string(type) + code + "_" + std::to_string(Width);
}

std::string TCounter::TraceLabel(TTraceStyle style) const {
  return style == TTraceStyle::Compact ? "Cnt" : " ---> Buffer ";
}

bool TCounter::SetDelay(TDelayType delayType, TKernelTime delay) {
  if (delay <= 0) return false;
  if (delayType == TDelayType::Output) {
    OutputDelay = delay;
    return true;
  }
  if (delayType == TDelayType::TC) {
    TCDelay = delay;
    return true;
  }
  return false;
}

TKernelTime TCounter::GetDelay(TDelayType delayType) const {
  if (delayType == TDelayType::Output) return OutputDelay;
  if (delayType == TDelayType::TC) return TCDelay;
  return 0;
}

TLogicState TCounter::OpenInputLevel(int32_t pin) const {
  switch (RoleOfPin(pin)) {
    case crClock:
    case crEnable:
      return TLogicState::Low;
    case crClear:
    case crLoad:
      return TLogicState::High;
    default:
      return TLogicState::Unknown;
  }
}

TCounter::TDirection TCounter::Direction() const {
  if (!HasUpDown()) return TDirection::Up;
  const TLogicState ud = Role(crUpDown);
  if (ud == TLogicState::High) return TDirection::Up;
  if (ud == TLogicState::Low) return TDirection::Down;
  return TDirection::Unknown;
}

// High only at the last count in the current direction: for width 4, at 15 going up and at 0 going
// down. The mask drops the unknown bits above Width that Reset sets.
void TCounter::ComputeTC(TDirection d) {
  const uint64_t mask = Width >= 64 ? ~uint64_t{0} : (uint64_t{1} << Width) - 1;
  if ((UnknownBits & mask) != 0 || d == TDirection::Unknown)
    TC = TLogicState::Unknown;
  else if ((d == TDirection::Up && Count == Modulus - 1) || (d == TDirection::Down && Count == 0))
    TC = TLogicState::High;
  else
    TC = TLogicState::Low;
}

void TCounter::UpdateOutputs() {
  const TKernelTime now = Now();
  for (int32_t j = 0; j < Width; ++j) {
    const int32_t pin = Roles[static_cast<size_t>(crQ0 + j)];
    const TLogicState v =
        (UnknownBits >> j) & 1 ? TLogicState::Unknown : ((Count >> j) & 1 ? TLogicState::High : TLogicState::Low);
    // Compared with the last scheduled value, not the one now on the pin, so a change still under
    // way is not posted twice.
    if (v != ScheduledOf(pin)) {
      PostOutput(pin, v, now + OutputDelay);
      CountPending(TPendingCount::Up);
    }
  }
  if (ScheduledOf(Roles[crTC]) != TC) {
    PostOutput(Roles[crTC], TC, now + TCDelay);
    CountPending(TPendingCount::Up);
  }
}

void TCounter::Evaluate() {
  const TDirection d = Direction();
  const TLogicState clear = Role(crClear);
  if (clear == TLogicState::Low) {
    Count = 0;
    UnknownBits = 0;
    // The direction matters even here: a cleared counter set to count down is already at its
    // terminal count.
    ComputeTC(d);
    UpdateOutputs();
    return;
  }
  if (IsUndefined(clear)) RaiseWarning(TRunningError::InvalidClear);
  if (HasLoad()) {
    const TLogicState load = Role(crLoad);
    // Load comes before enable, so a disabled counter still loads. With width 4 and data bits 0 to
    // 3 High, Low, High, Unknown, Count becomes 5 and UnknownBits 8.
    if (load == TLogicState::Low) {
      Count = 0;
      UnknownBits = 0;
      for (int32_t j = 0; j < Width; ++j) {
        const TLogicState v = Role(crData0 + j);
        if (v == TLogicState::High)
          Count |= int64_t{1} << j;
        else if (IsUndefined(v))
          UnknownBits |= uint64_t{1} << j;
      }
      ComputeTC(d);
      UpdateOutputs();
      return;
    }
    if (IsUndefined(load)) RaiseWarning(TRunningError::InvalidLoad);
  }
  const TLogicState enable = Role(crEnable);
  if (enable == TLogicState::High) {
    if (d == TDirection::Unknown) {
      RaiseWarning(TRunningError::InvalidForward);
      return;
    }
    if (d == TDirection::Up) {
      // For width 4, 15 steps to 16 and wraps to 0; going down, 0 steps to -1 and wraps to 15,
      // which is why Count is signed.
      if (++Count >= Modulus) Count = 0;
    } else {
      if (--Count < 0) Count = Modulus - 1;
    }
    ComputeTC(d);
    UpdateOutputs();
  } else if (IsUndefined(enable)) {
    RaiseWarning(TRunningError::InvalidEnable);
  }
}

bool TCounter::HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) {
  // A counter of an unknown type has no pins: it refuses inputs and evaluations.
  if (!KnownType() && (kind == TMessageKind::InputChanged || kind == TMessageKind::Evaluate)) {
    ErrorCode = TComponentError::BadType;
    return false;
  }
  return TDevice::HandleMessage(kind, pin, value);
}

bool TCounter::WakesOn(int32_t pin, TLogicState value) {
  bool evaluate = false;
  if (pin == MapPin(crClock) && IsRisingEdge(pin, value)) evaluate = true;
  if (AsyncLoad()) {
    if (pin == MapPin(crClear) && value != ValueOf(pin)) evaluate = true;
    if (pin == MapPin(crLoad) && value == TLogicState::Low) evaluate = true;
    // While load is held Low the outputs follow the data inputs, and TC also follows the
    // direction, so changes there need a new evaluation without a clock edge.
    if (Role(crLoad) == TLogicState::Low && value != ValueOf(pin)) {
      if (HasUpDown() && pin == MapPin(crUpDown)) evaluate = true;
      for (int32_t j = 0; j < Width; ++j)
        if (pin == MapPin(crData0 + j)) evaluate = true;
    }
  } else if (pin == MapPin(crClear) && value == TLogicState::Low) {
    evaluate = true;
  }
  return evaluate;
}

}  // namespace zelk
