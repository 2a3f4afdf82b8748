/*
 * Works out the values that gates, multiplexers and wired nodes put on their outputs; the inline
 * code in the header handles the timing of gates and nodes. A gate folds its input pins through a
 * table, and EvaluateAt posts the result only when it differs from the last one. A multiplexer
 * turns its select pins into a number, looks up the data pin for that number in the role table and
 * posts that pin's value after one delay. A node folds its drivers through a state table and
 * passes states above 3 to Conflict.
 */
#include "circuit/simulation/Gates.h"

#include <algorithm>

namespace zelk {

namespace {

const char* GateWord(TGateKind kind) {
  switch (kind) {
    case TGateKind::AND:
      return "And";
    case TGateKind::OR:
      return "Or";
    case TGateKind::NAND:
      return "Nand";
    case TGateKind::NOT:
      return "Not";
    default:
      return "Nor";
  }
}

// Folding tables of the multi-input gates; the input column 2 stands for HIZ
// and UNKNOWN alike, the accumulator is LOW, HIGH or UNKNOWN.
constexpr TLogicState kAndFold[4][3] = {{TLogicState::Low, TLogicState::Low, TLogicState::Low},
                                        {TLogicState::Low, TLogicState::High, TLogicState::Unknown},
                                        {TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown},
                                        {TLogicState::Low, TLogicState::Unknown, TLogicState::Unknown}};
constexpr TLogicState kOrFold[4][3] = {{TLogicState::Low, TLogicState::High, TLogicState::Unknown},
                                       {TLogicState::High, TLogicState::High, TLogicState::High},
                                       {TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown},
                                       {TLogicState::Unknown, TLogicState::High, TLogicState::Unknown}};
// XOR has no deciding input: once the accumulator is UNKNOWN it stays so, whereas in kOrFold a
// later HIGH still turns UNKNOWN into HIGH.
constexpr TLogicState kXorFold[4][3] = {{TLogicState::Low, TLogicState::High, TLogicState::Unknown},
                                        {TLogicState::High, TLogicState::Low, TLogicState::Unknown},
                                        {TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown},
                                        {TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown}};

// Relies on LOW and HIGH being the lowest values of TLogicState; everything above them must share
// column 2, as the tables have only three columns.
inline int FoldColumn(TLogicState v) { return v <= TLogicState::High ? LogicStateCode(v) : 2; }

}  // namespace

// ---------------------------------------------------------------- gate

TLogicGate::TLogicGate(int32_t id, TGateKind kind, int32_t inputs, TKernelTime riseDelay, TKernelTime fallDelay)
    : TKernelComponent(id, inputs + 1), Kind(kind), Delays(riseDelay, fallDelay) {
  // PostNodeChange casts a component with this mark to TLogicGate on the strength of the mark, so
  // a class of another type must not carry it.
  FastKind = TFastKind::Gate;
  Pins[1].Direction = TKernelPinDirection::Output;
  TLogicGate::Reset();
}

// The output pin and LastValue go to UNKNOWN together, after the base reset. EvaluateAt compares
// new results with LastValue alone, so if the two differed, a first result equal to LastValue
// would never reach the pin.
bool TLogicGate::Reset() {
  TKernelComponent::Reset();
  Pins[static_cast<size_t>(OutputPin)].Value = TLogicState::Unknown;
  Pins[static_cast<size_t>(OutputPin)].Scheduled = TLogicState::Unknown;
  LastValue = TLogicState::Unknown;
  LastTime = NeverTime;
  CancelFrom = NeverTime;
  CancelTo = NeverTime;
  return true;
}

std::string TLogicGate::InstanceName() const {
  return std::string(GateWord(Kind)) + "_" + std::to_string(PinCount) + "_In";
}

std::string TLogicGate::TraceLabel(TTraceStyle style) const {
  static const char* const words[] = {"And ", "Or  ", "Nand", "Nor ", "Nor ", "Not ", "Nor "};
  const char* word = Kind <= TGateKind::BUFFER ? words[static_cast<size_t>(Kind)] : "Nor ";
  return style == TTraceStyle::Compact ? std::string(" ---> Porta logica ") + word : std::string(word);
}

bool TLogicGate::SetDelay(TDelayType delayType, TKernelTime delay) { return Delays.Set(delayType, delay); }

TKernelTime TLogicGate::GetDelay(TDelayType delayType) const { return Delays.Get(delayType); }

// Reads the stored pin values and changes nothing, so it can be called at any moment. Example for
// NAND with inputs LOW and UNKNOWN: the accumulator starts HIGH, becomes LOW, stays LOW because
// LOW decides an AND, and is inverted to HIGH.
TLogicState TLogicGate::Compute() const {
  switch (Kind) {
    case TGateKind::BUFFER:
      return PinCount >= 2 ? BufferValue(Pins[2].Value) : TLogicState::Unknown;
    case TGateKind::NOT:
      return PinCount >= 2 ? NotValue(Pins[2].Value) : TLogicState::Unknown;
    case TGateKind::AND:
    case TGateKind::NAND:
    case TGateKind::OR:
    case TGateKind::NOR:
    case TGateKind::EXOR: {
      const auto& table = (Kind == TGateKind::AND || Kind == TGateKind::NAND)
                              ? kAndFold
                              : (Kind == TGateKind::EXOR ? kXorFold : kOrFold);
      // The start value is the neutral one of the operation, so the first input passes through the
      // fold unchanged.
      TLogicState acc = (Kind == TGateKind::AND || Kind == TGateKind::NAND) ? TLogicState::High : TLogicState::Low;
      for (int32_t i = 1; i <= PinCount; ++i) {
        const TPinType& p = Pins[static_cast<size_t>(i)];
        // The output shares the pin array with the inputs; folding it in would feed the gate its
        // own old result.
        if (p.Direction == TKernelPinDirection::Output) continue;
        acc = table[LogicStateCode(acc)][FoldColumn(p.Value)];
      }
      // Inverted once after the whole fold; inverting at each step would give a different function
      // for three or more inputs.
      return (Kind == TGateKind::NAND || Kind == TGateKind::NOR) ? InvertValue(acc) : acc;
    }
    default:
      return TLogicState::Unknown;
  }
}

// ---------------------------------------------------------------- multiplexer

std::vector<int32_t> SelectorRoles(int32_t selects) {
  // Roles 2..7 hold the select pins and roles from 8 the data pins; unused roles stay 0. With 2
  // selects the table has 12 entries and the last pin is 7: roles 2 and 3 give pins 4 and 7, roles
  // 8..11 give pins 2, 3, 5 and 6.
  const int32_t n = std::clamp(selects, 0, 6);
  std::vector<int32_t> roles(static_cast<size_t>(8 + (1 << n)), 0);
  roles[1] = 1;
  for (int32_t k = 0; k < n; ++k) roles[static_cast<size_t>(2 + k)] = kSelectPins[static_cast<size_t>(k)];
  const int32_t lastPin = n + (1 << n) + 1;
  int32_t d = 0;
  for (int32_t pin = 2; pin <= lastPin; ++pin) {
    // Only the first n select pins are skipped, which leaves exactly 2^n data pins and so fills
    // the table without overrunning it.
    if (std::find(kSelectPins.begin(), kSelectPins.begin() + n, pin) != kSelectPins.begin() + n) continue;
    roles[static_cast<size_t>(8 + d)] = pin;
    ++d;
  }
  return roles;
}

TSelector::TSelector(int32_t id, int32_t pinCount, int32_t selects)
    : TDevice(id, pinCount), Selects(std::clamp(selects, 0, 6)) {
  Roles = SelectorRoles(Selects);
}

bool TSelector::SetDelay(TDelayType delayType, TKernelTime delay) {
  if (delayType != TDelayType::Output || delay <= 0) return false;
  Delay = delay;
  return true;
}

TKernelTime TSelector::GetDelay(TDelayType delayType) const { return delayType == TDelayType::Output ? Delay : 0; }

bool TSelector::IsSelectPin(int32_t pin) const {
  for (int32_t k = 0; k < Selects; ++k)
    if (kSelectPins[static_cast<size_t>(k)] == pin) return true;
  return false;
}

// On false the index may be only partly built and must not be used. With 2 selects, pin 4 HIGH and
// pin 7 LOW give index 2, which is role 10 and data pin 5.
bool TSelector::ReadSelects(int32_t& index) const {
  index = 0;
  for (int32_t k = 0; k < Selects; ++k) {
    const TLogicState s = ValueOf(kSelectPins[static_cast<size_t>(k)]);
    if (IsUndefined(s)) return false;
    if (s == TLogicState::High) index |= 1 << (Selects - 1 - k);
  }
  return true;
}

TMultiplexer::TMultiplexer(int32_t id, int32_t selects)
    : TSelector(id, selects >= 0 && selects <= 20 ? selects + (1 << selects) + 1 : 0, selects) {
  if (selects > 6) ErrorCode = TComponentError::MuxSelects;
  Pins[1].Direction = TKernelPinDirection::Output;
  // The code is kept across Reset so that a MuxSelects set above is still there when construction
  // ends.
  const TComponentError code = ErrorCode;
  TMultiplexer::Reset();
  ErrorCode = code;
}

bool TMultiplexer::Reset() {
  TKernelComponent::Reset();
  Selected = 0;
  return true;
}

std::string TMultiplexer::InstanceName() const { return "Mux_" + std::to_string(Selects) + "_Controls"; }

std::string TMultiplexer::TraceLabel(TTraceStyle style) const {
  return style == TTraceStyle::Compact ? "Mux" : " ---> Buffer ";
}

int32_t TMultiplexer::MapPin(int32_t role) const {
  // Above 20 select inputs the multiplexer has no pins at all.
  const int32_t pin = TSelector::MapPin(role);
  return pin <= PinCount ? pin : 0;
}

void TMultiplexer::Evaluate() {
  const TKernelTime t = Now() + Delay;
  int32_t index = 0;
  if (!ReadSelects(index)) {
    // 255 marks "no valid selection"; WakesOn then ignores the data pins until the selects can be
    // read again.
    Selected = 255;
    RaiseWarning(TRunningError::InvalidControls);
    PostOutput(1, TLogicState::Unknown, t);
    CountPending(TPendingCount::Up);
    return;
  }
  Selected = MapPin(8 + index);
  const TLogicState v = BufferOfPin(Selected);
  // Compares with the value last scheduled, not the one now on the pin, so a change already under
  // way is not posted twice. The branch for invalid selects has no such test and posts each time.
  if (v == ScheduledOf(1)) return;
  PostOutput(1, v, t);
  CountPending(TPendingCount::Up);
}

// A change on an unselected data pin cannot alter the output, so it causes no evaluation. After a
// reset Selected is 0 and only the select pins wake the device.
bool TMultiplexer::WakesOn(int32_t pin, TLogicState) {
  return (pin == Selected && Selected != 0 && Selected != 255) || IsSelectPin(pin);
}

// ---------------------------------------------------------------- node

TKernelNode::TKernelNode(int32_t id, int32_t pinCount) : TKernelComponent(id, pinCount) { FastKind = TFastKind::Node; }

bool TKernelNode::Reset() {
  TKernelComponent::Reset();
  // Starts as UNKNOWN; a net that first resolves to UNKNOWN therefore matches State in Settle and
  // sends nothing.
  State = 3;
  return true;
}

std::string TKernelNode::InstanceName() const { return "Nodo_" + std::to_string(PinCount) + "_fili"; }

std::string TKernelNode::TraceLabel(TTraceStyle style) const {
  return style == TTraceStyle::Compact ? "Nodo" : " ---> Nodo ";
}

uint8_t TKernelNode::Resolve(uint8_t state, TLogicState driver) {
  return kResolveTable[state][LogicStateCode(driver > TLogicState::Error ? TLogicState::Unknown : driver)];
}

// Folding starts in state 2: two LOW drivers go 2, 0, 4 and still show LOW, while LOW and HIGH go
// 2, 0, 6 and show UNKNOWN. Settle stores the value returned here, never 4..9, so a net still in
// conflict misses its early return and warns again at each evaluation.
uint8_t TKernelNode::Conflict(uint8_t s) {
  switch (s) {
    case 4:
      RaiseWarning(TRunningError::MoreLowOutputsToNode);
      return 0;
    case 5:
      RaiseWarning(TRunningError::MoreHighOutputsToNode);
      return 1;
    case 6:
      RaiseWarning(TRunningError::MoreOutputsToNode);
      return 3;
    default:
      RaiseWarning(TRunningError::MoreUnknownOutputsToNode);
      return 3;
  }
}

}  // namespace zelk
