/*
 * Models an encoder, a family of decoders and a demultiplexer as devices whose pins are reached
 * through roles. The constructors lay out the pins and mark the outputs; Evaluate then reads the
 * inputs, works out a code or index and posts delayed output changes. A change is normally posted
 * only if it differs from the value already scheduled for the pin, not from the one it shows now,
 * so repeated evaluations do not pile up equal changes. Undetermined control inputs drive the
 * outputs to UNKNOWN.
 */
#include "circuit/simulation/Coders.h"

#include <algorithm>

#include "circuit/simulation/Gates.h"

namespace zelk {

// ---------------------------------------------------------------- encoder

TEncoder::TEncoder(int32_t id, TEncoderType encoderType, TKernelTime fallDelay, TKernelTime riseDelay)
    : TDevice(id, encoderType == TEncoderType::Chip147 ? 14 : 0),
      EncoderType(encoderType),
      Delays(riseDelay, fallDelay) {
  // Roles left at 0 have no pin. Outputs take the roles from 1 up on pins of the same number, and
  // the inputs, roles 11 to 19, lie on pins 5 to 13.
  Roles.assign(20, 0);
  if (EncoderType == TEncoderType::Chip147) {
    for (int32_t j = 0; j < OutputCount; ++j) {
      Roles[static_cast<size_t>(1 + j)] = 1 + j;
      Pins[static_cast<size_t>(1 + j)].Direction = TKernelPinDirection::Output;
    }
    for (int32_t role = 11; role <= 19; ++role) Roles[static_cast<size_t>(role)] = role - 6;
  }
  TKernelComponent::Reset();
}

bool TEncoder::SetDelay(TDelayType delayType, TKernelTime delay) { return Delays.Set(delayType, delay); }

TKernelTime TEncoder::GetDelay(TDelayType delayType) const { return Delays.Get(delayType); }

// Priority encoder with active-low inputs and outputs. The scan runs from the highest input down
// and stops at the first LOW one, so lower inputs are not even read.
void TEncoder::Evaluate() {
  if (EncoderType != TEncoderType::Chip147) return;
  const TKernelTime now = Now();
  int32_t code = 0;
  for (int32_t role = 19; role >= 11; --role) {
    const TLogicState v = ValueOf(MapPin(role));
    // An undetermined input matters only if no higher input is LOW, as it might then be the
    // winner. The outputs go UNKNOWN after the shorter delay, since their final level is open.
    if (IsUndefined(v)) {
      const TKernelTime t = now + Delays.Shorter();
      for (int32_t j = 0; j < OutputCount; ++j) {
        PostOutput(MapPin(1 + j), TLogicState::Unknown, t);
        CountPending(TPendingCount::Up);
      }
      return;
    }
    if (v == TLogicState::Low) {
      // Role 19 gives code 9 and role 11 gives code 1. If no input is LOW the code stays 0, which
      // leaves every output HIGH.
      code = role - 10;
      break;
    }
  }
  for (int32_t j = 0; j < OutputCount; ++j) {
    const int32_t pin = MapPin(1 + j);
    // Each set bit drives its output LOW. Code 9 is binary 1001, so outputs 0 and 3 go LOW while 1
    // and 2 go HIGH.
    const TLogicState v = (code >> j) & 1 ? TLogicState::Low : TLogicState::High;
    if (ScheduledOf(pin) == v) continue;
    PostOutput(pin, v, now + Delays.Of(v));
    // Every change posted needs one count up, because its delivery counts one down even if it was
    // overtaken.
    CountPending(TPendingCount::Up);
  }
}

// ---------------------------------------------------------------- decoder

namespace {

struct TDecoderShape {
  int32_t Selects, Outputs, Pins;
};

// Pins is the sum of selects, enables and outputs, with three enables for Chip138 and one for the
// others: 3 + 3 + 8 = 14 and 2 + 1 + 4 = 7. An unlisted type gets no pins, and Evaluate returns at
// once for it.
TDecoderShape DecoderShape(TDecoderType type) {
  switch (type) {
    case TDecoderType::Chip138:
      return {3, 8, 14};
    case TDecoderType::Lines2to4:
      return {2, 4, 7};
    case TDecoderType::Lines3to8:
      return {3, 8, 12};
    case TDecoderType::Lines4to10:
      return {4, 10, 15};
    case TDecoderType::Lines4to16:
      return {4, 16, 21};
    default:
      return {0, 0, 0};
  }
}

}  // namespace

TADecoder::TADecoder(int32_t id, TDecoderType decoderType, TKernelTime fallDelay, TKernelTime riseDelay)
    : TDevice(id, DecoderShape(decoderType).Pins), DecoderType(decoderType), Delays(riseDelay, fallDelay) {
  const TDecoderShape shape = DecoderShape(decoderType);
  SelectCount = shape.Selects;
  OutputCount = shape.Outputs;
  // Sized for the widest decoder with its 16 outputs; smaller ones leave the upper roles at 0.
  Roles.assign(static_cast<size_t>(drY0 + 16), 0);
  for (int32_t k = 1; k <= SelectCount; ++k) Roles[static_cast<size_t>(k)] = k;
  int32_t firstOutput = 0;
  if (DecoderType == TDecoderType::Chip138) {
    Roles[drG1] = 4;
    Roles[drG2A] = 5;
    Roles[drG2B] = 6;
    firstOutput = 7;
  } else if (OutputCount > 0) {
    Roles[drEnable] = SelectCount + 1;
    firstOutput = SelectCount + 2;
  }
  // Outputs follow the enables without a gap: pins 7 to 14 for Chip138, and pins 4 to 7 for
  // Lines2to4, whose enable is pin 3.
  for (int32_t i = 0; i < OutputCount; ++i) {
    Roles[static_cast<size_t>(drY0 + i)] = firstOutput + i;
    Pins[static_cast<size_t>(firstOutput + i)].Direction = TKernelPinDirection::Output;
  }
  TADecoder::Reset();
}

bool TADecoder::Reset() {
  // The pin reset leaves every output, and the value scheduled for it, UNKNOWN.
  return TKernelComponent::Reset();
}

std::string TADecoder::InstanceName() const {
  switch (DecoderType) {
    case TDecoderType::Chip138:
      return "Dec138";
    case TDecoderType::Lines2to4:
      return "Dec2to4";
    case TDecoderType::Lines4to10:
      return "Dec4to10";
    case TDecoderType::Lines4to16:
      return "Dec4to16";
    default:
      return "Dec_??";
  }
}

bool TADecoder::SetDelay(TDelayType delayType, TKernelTime delay) { return Delays.Set(delayType, delay); }

TKernelTime TADecoder::GetDelay(TDelayType delayType) const { return Delays.Get(delayType); }

// Posts to every output without checking what is scheduled. Through PostOutput, a change already
// in flight that would fall due after this one is overtaken.
void TADecoder::SetAll(TLogicState v) {
  const TKernelTime t = Now() + Delays.Shorter();
  for (int32_t i = 0; i < OutputCount; ++i) {
    PostOutput(MapPin(drY0 + i), v, t);
    CountPending(TPendingCount::Up);
  }
}

void TADecoder::Evaluate() {
  if (OutputCount == 0) return;
  if (DecoderType == TDecoderType::Chip138) {
    const TLogicState g1 = ValueOf(MapPin(drG1));
    const TLogicState g2a = ValueOf(MapPin(drG2A));
    const TLogicState g2b = ValueOf(MapPin(drG2B));
    // Tested before the levels, so one undetermined enable gives UNKNOWN even when another already
    // disables the chip.
    if (IsUndefined(g1) || IsUndefined(g2a) || IsUndefined(g2b)) {
      RaiseWarning(TRunningError::InvalidEnable);
      SetAll(TLogicState::Unknown);
      return;
    }
    // Enabled only with G1 HIGH and both G2 inputs LOW. Otherwise all outputs rest at HIGH, the
    // idle level of this type; the other types rest at LOW.
    if (g1 == TLogicState::Low || g2a == TLogicState::High || g2b == TLogicState::High) {
      SetAll(TLogicState::High);
      return;
    }
  } else {
    const TLogicState enable = ValueOf(MapPin(drEnable));
    if (IsUndefined(enable)) {
      RaiseWarning(TRunningError::InvalidEnable);
      SetAll(TLogicState::Unknown);
      return;
    }
    if (enable == TLogicState::Low) {
      SetAll(TLogicState::Low);
      return;
    }
  }
  int32_t code = 0;
  for (int32_t k = 1; k <= SelectCount; ++k) {
    const TLogicState s = ValueOf(MapPin(k));
    if (IsUndefined(s)) {
      SetAll(TLogicState::Unknown);
      return;
    }
    // Select 1 is the lowest bit: selects 1 and 3 HIGH give 1 + 4 = 5, which picks output 5.
    if (s == TLogicState::High) code |= 1 << (k - 1);
  }
  const TLogicState active = DecoderType == TDecoderType::Chip138 ? TLogicState::Low : TLogicState::High;
  const TLogicState idle = DecoderType == TDecoderType::Chip138 ? TLogicState::High : TLogicState::Low;
  const TKernelTime now = Now();
  // A code beyond the last output matches none, so Lines4to10 with code 12 has all ten outputs
  // idle.
  for (int32_t i = 0; i < OutputCount; ++i) {
    const int32_t pin = MapPin(drY0 + i);
    const TLogicState v = i == code ? active : idle;
    // Going from code 2 to code 5 posts just two changes, output 2 to idle and output 5 to active.
    if (ScheduledOf(pin) == v) continue;
    PostOutput(pin, v, now + Delays.Of(v));
    CountPending(TPendingCount::Up);
  }
}

// ---------------------------------------------------------------- demultiplexer

TDemultiplexer::TDemultiplexer(int32_t id, int32_t selects)
    : TSelector(id, std::clamp(selects, 0, 6) + (1 << std::clamp(selects, 0, 6)) + 1, selects) {
  // The pin count uses selects held within 0 to 6, for example 3 + 8 + 1 = 12 pins for 3 selects.
  // A request above 6 is remembered here because Reset clears ErrorCode; it is put back after that
  // call.
  const TComponentError code = selects > 6 ? TComponentError::DemuxSelects : TComponentError::None;
  for (int32_t d = 0; d < (1 << Selects); ++d)
    Pins[static_cast<size_t>(MapPin(8 + d))].Direction = TKernelPinDirection::Output;
  TDemultiplexer::Reset();
  ErrorCode = code;
}

bool TDemultiplexer::Reset() {
  TKernelComponent::Reset();
  // 255 means no output is selected. It cannot be a real pin, as 6 selects need only 6 + 64 + 1 =
  // 71 pins.
  Selected = 255;
  return true;
}

void TDemultiplexer::Evaluate() {
  const TKernelTime t = Now() + Delay;
  const int32_t outputs = 1 << Selects;
  int32_t index = 0;
  if (!ReadSelects(index)) {
    RaiseWarning(TRunningError::InvalidControls);
    for (int32_t d = 0; d < outputs; ++d) PostOutput(MapPin(8 + d), TLogicState::Unknown, t);
    // Forgetting the selection makes the next valid evaluation drive all the other outputs off
    // again, since they now hold UNKNOWN.
    Selected = 255;
    CountPending(TPendingCount::Up);
    return;
  }
  const int32_t p = MapPin(8 + index);
  if (p != Selected) {
    // With no earlier selection each output except the new one is switched off; otherwise only the
    // one just left needs it, as the rest are off already.
    if (Selected == 255) {
      for (int32_t d = 0; d < outputs; ++d)
        if (MapPin(8 + d) != p) PostOutput(MapPin(8 + d), OffValue, t);
    } else {
      PostOutput(Selected, OffValue, t);
    }
    Selected = p;
    CountPending(TPendingCount::Up);
  }
  const TLogicState v = BufferOfPin(1);
  // Compared with the scheduled value, so a newly selected output already due to hold the data
  // level gets no extra change.
  if (v != ScheduledOf(p)) {
    PostOutput(p, v, t);
    CountPending(TPendingCount::Up);
  }
}

// Only the data input, pin 1, and the selects can alter the result, so values arriving on other
// pins ask for no evaluation.
bool TDemultiplexer::WakesOn(int32_t pin, TLogicState) { return pin == 1 || IsSelectPin(pin); }

}  // namespace zelk
