/*
 * Models the shift register types over one ring buffer of cells, where cell 0 is the end that
 * feeds the serial output. The constructor maps roles to pins by type, and the rest of the code
 * reaches its pins through those roles. WakesOn judges a pin change, noting whether it is a rising
 * clock edge and whether Evaluate is needed; Evaluate then updates the cells and posts outputs due
 * after Delay. The two share ClockEdge, so WakesOn has to see a change before Evaluate runs for
 * it.
 */
#include "circuit/simulation/ShiftRegisters.h"

#include <algorithm>

#include "circuit/simulation/Gates.h"

namespace zelk {

// ---------------------------------------------------------------- ring buffer

TCircularArray::TCircularArray(int32_t size, TLogicState fill)
    : Cells(static_cast<size_t>(std::max(size, 1)), fill), Size(std::max(size, 1)) {}

// Logical cell j sits j places past Head, wrapping round: with Size 4 and Head 3, cell 2 is slot 5
// % 4 = 1.
size_t TCircularArray::Index(int32_t j) const {
  if (j < 0 || j >= Size) throw ERangeError("Register cell " + std::to_string(j) + " out of range");
  return static_cast<size_t>((Head + j) % Size);
}

// Overwrites the first cell and then moves Head past it, so the new value becomes the last cell
// and the others step down one without being copied. With a, b, c, d and Head 0, shifting in v
// leaves b, c, d, v and returns b.
TLogicState TCircularArray::ShiftIn(TLogicState v) {
  Cells[static_cast<size_t>(Head)] = v;
  Head = (Head + 1) % Size;
  return First();
}

TLogicState TCircularArray::ShiftInFront(TLogicState v) {
  // Adding Size before the remainder keeps the index from going negative: Head 0 of 4 becomes 3.
  // That slot held the last cell, which is the one lost.
  Head = (Head + Size - 1) % Size;
  Cells[static_cast<size_t>(Head)] = v;
  return v;
}

void TCircularArray::Fill(TLogicState v) {
  Head = 0;
  std::fill(Cells.begin(), Cells.end(), v);
}

// ---------------------------------------------------------------- register

namespace {

// SISO needs the same four pins at any length, so only the other types, with roles for each cell,
// are held to 32. A width below 1 becomes 1.
int32_t RegisterWidth(TRegisterType type, int32_t width) {
  const int32_t w = std::max(width, 1);
  return type == TRegisterType::SISO ? w : std::min(w, 32);
}

// The count must match the highest pin the constructor assigns: UnivSync with 4 cells has 2 * 4 +
// 6 = 14 pins, and its last Q is pin 8 + 2 * 3 = 14.
int32_t RegisterPinCount(TRegisterType type, int32_t n) {
  switch (type) {
    case TRegisterType::SISO:
      return 4;
    case TRegisterType::SIPO:
      return n + 3;
    case TRegisterType::PIPO:
      return 2 * n + 2;
    case TRegisterType::PISOSync:
    case TRegisterType::PISOAsync:
      return n + 4;
    case TRegisterType::UnivSync:
    case TRegisterType::UnivAsync:
      return 2 * n + 6;
    case TRegisterType::SH:
      return 2 * n + 4;
    default:
      return 0;
  }
}

}  // namespace

TAShiftReg::TAShiftReg(int32_t id, TRegisterType registerType, int32_t width)
    : TDevice(id, RegisterPinCount(registerType, RegisterWidth(registerType, width))),
      RegisterType(registerType),
      Cells(RegisterWidth(registerType, width), TLogicState::Unknown) {
  // Tests the width asked for, because Cells already holds the limited one: a SIPO of 40 gets 32
  // cells and the ShiftWidth code.
  const TComponentError code =
      (registerType != TRegisterType::SISO && width > 32) ? TComponentError::ShiftWidth : TComponentError::None;
  const int32_t n = Cells.GetSize();
  // Roles 6 + j and 38 + j end at 69 for 32 cells, below the universal roles.
  Roles.assign(static_cast<size_t>(srS1 + 1), 0);
  auto put = [&](int32_t role, int32_t pin) { Roles[static_cast<size_t>(role)] = pin; };
  if (KnownType()) {
    put(srClock, 1);
    put(srClear, 2);
  }
  switch (registerType) {
    case TRegisterType::SISO:
      put(srSerialIn, 3);
      put(srSerialOut, 4);
      break;
    case TRegisterType::SIPO:
      put(srSerialIn, 3);
      for (int32_t j = 0; j < n; ++j) put(srQ0 + j, 4 + j);
      break;
    case TRegisterType::PIPO:
      for (int32_t j = 0; j < n; ++j) {
        put(srData0 + j, 3 + 2 * j);
        put(srQ0 + j, 4 + 2 * j);
      }
      break;
    case TRegisterType::PISOSync:
    case TRegisterType::PISOAsync:
      put(srSerialOut, 3);
      put(srLoad, 4);
      for (int32_t j = 0; j < n; ++j) put(srData0 + j, 5 + j);
      break;
    case TRegisterType::UnivSync:
    case TRegisterType::UnivAsync:
      put(srShiftToFirst, 3);
      put(srShiftToLast, 4);
      put(srS0, 5);
      put(srS1, 6);
      for (int32_t j = 0; j < n; ++j) {
        put(srData0 + j, 7 + 2 * j);
        put(srQ0 + j, 8 + 2 * j);
      }
      break;
    case TRegisterType::SH:
      put(srSerialIn, 3);
      put(srLoad, 4);
      for (int32_t j = 0; j < n; ++j) {
        put(srData0 + j, 5 + 2 * j);
        put(srQ0 + j, 6 + 2 * j);
      }
      break;
    default:
      break;
  }
  // Pins start as inputs, so only outputs are marked. This comes before Reset because
  // TPinType::Reset gives an unlinked output UNKNOWN but a free input HIZ.
  if (HasSerialOut()) Pins[static_cast<size_t>(MapPin(srSerialOut))].Direction = TKernelPinDirection::Output;
  if (KnownType() && RegisterType != TRegisterType::SISO && !HasSerialOut())
    for (int32_t j = 0; j < n; ++j) Pins[static_cast<size_t>(MapPin(srQ0 + j))].Direction = TKernelPinDirection::Output;
  TAShiftReg::Reset();
  ErrorCode = code;
}

bool TAShiftReg::Reset() {
  TKernelComponent::Reset();
  Cells.Fill(TLogicState::Unknown);
  ClockEdge = false;
  return true;
}

std::string TAShiftReg::InstanceName() const {
  static const char* const words[] = {"shr??",     "SISO",     "SIPO",      "PIPO", "PISOSync",
                                      "PISOAsync", "UnivSync", "UnivAsync", "SH"};
  const char* word = KnownType() ? words[static_cast<size_t>(RegisterType)] : "shr??";
  return std::string(word) + "_" + std::to_string(Cells.GetSize());
}

void TAShiftReg::DumpTrace(TTraceStyle, std::ostream&) const {}

bool TAShiftReg::SetDelay(TDelayType delayType, TKernelTime delay) {
  if (delayType != TDelayType::Output || delay <= 0) return false;
  Delay = delay;
  return true;
}

TKernelTime TAShiftReg::GetDelay(TDelayType delayType) const { return delayType == TDelayType::Output ? Delay : 0; }

// The levels leave an open control idle, so that an unwired clear does not hold the cells LOW and
// an unwired load does not block shifting.
TLogicState TAShiftReg::OpenInputLevel(int32_t pin) const {
  switch (RoleOfPin(pin)) {
    case srClock:
      return TLogicState::Low;
    case srClear:
      return TLogicState::High;
    case srLoad:
      // The SH register loads while load is HIGH, the others while it is LOW.
      return RegisterType == TRegisterType::SH ? TLogicState::Low : TLogicState::High;
    default:
      return TLogicState::Unknown;
  }
}

void TAShiftReg::LoadParallel() {
  // BufferValue turns HIZ into UNKNOWN, so a floating input is never stored as HIZ.
  for (int32_t j = 0; j < Cells.GetSize(); ++j) Cells.Put(j, BufferValue(Role(srData0 + j)));
}

void TAShiftReg::UpdateSerialOutput() {
  const int32_t pin = MapPin(srSerialOut);
  const TLogicState v = Cells.First();
  // Compares with the scheduled value, not the shown one: if the pin shows LOW with HIGH in flight
  // and the cell is LOW again, a test against the shown value would skip the LOW that has to
  // follow.
  if (ScheduledOf(pin) != v) {
    PostOutput(pin, v, Now() + Delay);
    CountPending(TPendingCount::Up);
  }
}

void TAShiftReg::UpdateParallelOutputs() {
  if (RegisterType != TRegisterType::SISO && !HasSerialOut()) {
    const TKernelTime t = Now() + Delay;
    for (int32_t j = 0; j < Cells.GetSize(); ++j) {
      const int32_t pin = MapPin(srQ0 + j);
      const TLogicState v = Cells.Get(j);
      if (ScheduledOf(pin) != v) {
        PostOutput(pin, v, t);
        CountPending(TPendingCount::Up);
      }
    }
  }
  if (HasSerialOut()) UpdateSerialOutput();
}

void TAShiftReg::Evaluate() {
  if (!KnownType()) return;
  const TLogicState clear = Role(srClear);
  // Clear needs no clock edge and outranks load and shift. An undefined clear only warns, and the
  // register goes on as if it were HIGH.
  if (clear == TLogicState::Low) {
    Cells.Fill(TLogicState::Low);
    if (HasSerialOut()) {
      PostOutput(MapPin(srSerialOut), TLogicState::Low, Now() + Delay);
      CountPending(TPendingCount::Up);
    } else {
      UpdateParallelOutputs();
    }
    return;
  }
  if (IsUndefined(clear)) RaiseWarning(TRunningError::InvalidClear);

  switch (RegisterType) {
    case TRegisterType::SISO:
      if (ClockEdge) {
        Cells.ShiftIn(BufferValue(Role(srSerialIn)));
        UpdateSerialOutput();
      }
      break;
    case TRegisterType::SIPO:
      if (ClockEdge) {
        Cells.ShiftIn(BufferValue(Role(srSerialIn)));
        UpdateParallelOutputs();
      }
      break;
    case TRegisterType::PIPO:
      if (ClockEdge) {
        LoadParallel();
        UpdateParallelOutputs();
      }
      break;
    case TRegisterType::PISOSync:
      if (ClockEdge) {
        const TLogicState load = Role(srLoad);
        if (load == TLogicState::Low) {
          LoadParallel();
        } else {
          if (IsUndefined(load)) RaiseWarning(TRunningError::InvalidLoad);
          // LOW enters as the last cell, so after as many shifts as there are cells the serial
          // output is LOW. An undefined load counts as no load.
          Cells.ShiftIn(TLogicState::Low);
        }
        UpdateSerialOutput();
      }
      break;
    case TRegisterType::PISOAsync: {
      const TLogicState load = Role(srLoad);
      // Loading needs no clock edge here, and while load is LOW a clock edge shifts nothing.
      if (load == TLogicState::Low) {
        LoadParallel();
        UpdateSerialOutput();
      } else {
        if (IsUndefined(load)) RaiseWarning(TRunningError::InvalidLoad);
        if (ClockEdge) {
          Cells.ShiftIn(TLogicState::Low);
          UpdateSerialOutput();
        }
      }
      break;
    }
    case TRegisterType::UnivSync:
    case TRegisterType::UnivAsync: {
      const TLogicState s0 = Role(srS0);
      const TLogicState s1 = Role(srS1);
      if (IsUndefined(s0) || IsUndefined(s1)) {
        RaiseWarning(TRunningError::InvalidControls);
        break;
      }
      if (s0 == TLogicState::High && s1 == TLogicState::High) {
        if (ClockEdge || RegisterType == TRegisterType::UnivAsync) {
          LoadParallel();
          UpdateParallelOutputs();
        }
      } else if (s0 == TLogicState::High || s1 == TLogicState::High) {
        // s0 alone shifts toward cell 0 and s1 alone toward the last cell; with both LOW no branch
        // applies and the register holds.
        if (ClockEdge) {
          if (s0 == TLogicState::High)
            Cells.ShiftIn(BufferValue(Role(srShiftToFirst)));
          else
            Cells.ShiftInFront(BufferValue(Role(srShiftToLast)));
          UpdateParallelOutputs();
        }
      }
      break;
    }
    case TRegisterType::SH: {
      const TLogicState load = Role(srLoad);
      if (load == TLogicState::High) {
        LoadParallel();
        UpdateParallelOutputs();
      } else {
        if (IsUndefined(load)) RaiseWarning(TRunningError::InvalidLoad);
        if (ClockEdge) {
          Cells.ShiftIn(BufferValue(Role(srSerialIn)));
          UpdateParallelOutputs();
        }
      }
      break;
    }
    default:
      break;
  }
}

bool TAShiftReg::WakesOn(int32_t pin, TLogicState value) {
  // Recomputed at each call, so an edge seen earlier cannot make a later change shift again.
  ClockEdge = pin == MapPin(srClock) && IsRisingEdge(pin, value);
  bool evaluate = ClockEdge || pin == MapPin(srClear);
  // PISOSync and UnivSync change their cells only on clear or a clock edge, so their other inputs
  // need no evaluation of their own.
  if (RegisterType != TRegisterType::PISOSync && RegisterType != TRegisterType::UnivSync) {
    const int32_t loadPin = MapPin(srLoad);
    if (loadPin != 0) {
      if (pin == loadPin) evaluate = true;
      if (ValueOf(loadPin) == TLogicState::Low)
        for (int32_t j = 0; j < Cells.GetSize(); ++j)
          if (pin == MapPin(srData0 + j)) evaluate = true;
    }
  }
  return evaluate;
}

}  // namespace zelk
