/*
 * Maps a component kind number to the kernel device that models it, then builds that device inside
 * a circuit or on its own. KindDeviceOf tries range after range and packs the answer into a
 * TKindDevice, whose Type and Variant bytes take their meaning from Model. AddKindDevice and
 * MakeKindDevice cast those bytes back to the enums of that Model, so both switches must agree
 * with the packing. KindOpenInputLevel runs the whole path with a temporary device to learn how an
 * open pin reads.
 */
#include "circuit/simulation/KindDevices.h"

#include <array>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/Coders.h"
#include "circuit/simulation/Counters.h"
#include "circuit/simulation/FlipFlops.h"
#include "circuit/simulation/Gates.h"
#include "circuit/simulation/ShiftRegisters.h"

namespace zelk {

namespace {

constexpr std::array<int32_t, 6> kGateInputs = {2, 3, 4, 5, 6, 8};

bool GateOf(int kind, TKindDevice& d) {
  if (kind == 0) {
    d = {TDeviceModel::Gate, static_cast<uint8_t>(TGateKind::BUFFER), 0, 1};
    return true;
  }
  if (kind == 1 || kind == 123) {
    d = {TDeviceModel::Gate, static_cast<uint8_t>(TGateKind::NOT), 0, 1};
    return true;
  }
  // AND, NAND, OR, NOR, EXOR, six input counts each.
  static constexpr TGateKind kFamilies[] = {TGateKind::AND, TGateKind::NAND, TGateKind::OR, TGateKind::NOR,
                                            TGateKind::EXOR};
  // Both ranges hold 30 kinds in the same order, 2 to 31 and 124 to 153. That order is not the
  // numbering of TGateKind, where OR is 1 and NAND 2, so the family must go through kFamilies.
  for (const int first : {2, 124}) {
    if (kind >= first && kind < first + 30) {
      // The quotient picks the family and the remainder the input count: kind 15 gives i = 13, so
      // 13 / 6 = 2 is OR and 13 % 6 = 1 is 3 inputs.
      const int i = kind - first;
      d = {TDeviceModel::Gate, static_cast<uint8_t>(kFamilies[i / 6]), 0, kGateInputs[static_cast<size_t>(i % 6)]};
      return true;
    }
  }
  return false;
}

bool FlipFlopOf(int kind, TKindDevice& d) {
  struct TFlipFlopRow {
    TFlipFlopFunction Function;
    TFlipFlopTrigger Trigger;
  };
  static constexpr TFlipFlopRow kCurrent[] = {
      {TFlipFlopFunction::D, TFlipFlopTrigger::Rising},  {TFlipFlopFunction::D, TFlipFlopTrigger::Falling},
      {TFlipFlopFunction::E, TFlipFlopTrigger::Rising},  {TFlipFlopFunction::E, TFlipFlopTrigger::Falling},
      {TFlipFlopFunction::JK, TFlipFlopTrigger::Rising}, {TFlipFlopFunction::JK, TFlipFlopTrigger::Falling},
      {TFlipFlopFunction::RS, TFlipFlopTrigger::Asynch}, {TFlipFlopFunction::RS, TFlipFlopTrigger::Latch},
      {TFlipFlopFunction::D, TFlipFlopTrigger::Latch}};
  static constexpr TFlipFlopRow kLegacy[] = {{TFlipFlopFunction::D, TFlipFlopTrigger::Rising},
                                             {TFlipFlopFunction::D, TFlipFlopTrigger::Falling},
                                             {TFlipFlopFunction::JK, TFlipFlopTrigger::Rising},
                                             {TFlipFlopFunction::JK, TFlipFlopTrigger::Falling},
                                             {TFlipFlopFunction::RS, TFlipFlopTrigger::Latch}};
  const TFlipFlopRow* s = nullptr;
  // The rows stand in kind order, so the offset is the index: 48 is row 3, E on the falling edge,
  // and 156 is legacy row 2, JK on the rising edge. The ranges do not overlap, so at most one row
  // is chosen.
  if (kind >= 45 && kind <= 53) s = &kCurrent[kind - 45];
  if (kind >= 154 && kind <= 158) s = &kLegacy[kind - 154];
  if (!s) return false;
  d = {TDeviceModel::FlipFlop, static_cast<uint8_t>(s->Function), static_cast<uint8_t>(s->Trigger), 0};
  return true;
}

bool ShiftRegisterOf(int kind, TKindDevice& d) {
  static constexpr int32_t kWidths[] = {4, 8, 16, 32};
  // PiPo, PiSo, SiPo, Univ; each four widths and their bus versions.
  static constexpr TRegisterType kTypes[] = {TRegisterType::PIPO, TRegisterType::PISOAsync, TRegisterType::SIPO,
                                             TRegisterType::UnivSync};
  if (kind >= 62 && kind <= 93) {
    // Eight kinds share a type, and the remainder by 4 gives a bus version the width of its plain
    // one: 71 and 75, offsets 9 and 13, are both PISOAsync with 8 cells.
    d = {TDeviceModel::ShiftRegister, static_cast<uint8_t>(kTypes[(kind - 62) / 8]), 0, kWidths[(kind - 62) % 4]};
    return true;
  }
  struct TRegisterRow {
    TRegisterType Type;
    int32_t Width;
  };
  static constexpr TRegisterRow kLegacy[] = {
      {TRegisterType::SISO, 2},     {TRegisterType::PISOAsync, 2}, {TRegisterType::SIPO, 2},
      {TRegisterType::SISO, 4},     {TRegisterType::PISOAsync, 4}, {TRegisterType::SIPO, 4},
      {TRegisterType::SISO, 8},     {TRegisterType::PISOAsync, 8}, {TRegisterType::SIPO, 8},
      {TRegisterType::UnivSync, 2}, {TRegisterType::UnivSync, 4},  {TRegisterType::UnivSync, 8},
      {TRegisterType::PIPO, 2},     {TRegisterType::PIPO, 4},      {TRegisterType::PIPO, 8}};
  if (kind >= 169 && kind <= 183) {
    // These kinds follow no single formula, hence a row each: 174 is row 5, SIPO with 4 cells.
    d = {TDeviceModel::ShiftRegister, static_cast<uint8_t>(kLegacy[kind - 169].Type), 0, kLegacy[kind - 169].Width};
    return true;
  }
  return false;
}

}  // namespace

TKindDevice KindDeviceOf(int kind) {
  TKindDevice d;
  if (GateOf(kind, d) || FlipFlopOf(kind, d) || ShiftRegisterOf(kind, d)) return d;
  // Size is the number of select inputs, counted from 1 in each range: 34 gives 3, and so does 161
  // in the second range.
  if (kind >= 32 && kind <= 35) return {TDeviceModel::Multiplexer, 0, 0, kind - 31};
  if (kind >= 159 && kind <= 161) return {TDeviceModel::Multiplexer, 0, 0, kind - 158};
  if (kind >= 36 && kind <= 39) return {TDeviceModel::Demultiplexer, 0, 0, kind - 35};
  if (kind >= 162 && kind <= 164) return {TDeviceModel::Demultiplexer, 0, 0, kind - 161};
  if (kind >= 40 && kind <= 43) {
    static constexpr TDecoderType kTypes[] = {TDecoderType::Lines2to4, TDecoderType::Lines3to8,
                                              TDecoderType::Lines4to16, TDecoderType::Chip138};
    return {TDeviceModel::Decoder, static_cast<uint8_t>(kTypes[kind - 40]), 0, 0};
  }
  if (kind >= 165 && kind <= 167) {
    static constexpr TDecoderType kTypes[] = {TDecoderType::Lines2to4, TDecoderType::Lines3to8, TDecoderType::Chip138};
    return {TDeviceModel::Decoder, static_cast<uint8_t>(kTypes[kind - 165]), 0, 0};
  }
  if (kind == 44 || kind == 168) return {TDeviceModel::Encoder, 0, 0, 0};
  // Every counter is the presettable up/down counter with synchronous load.
  if (kind >= 54 && kind <= 61) {
    static constexpr int32_t kWidths[] = {4, 8, 16, 32};
    // The remainder folds the second four kinds onto the first: 56 and 60 both get 16 bits.
    return {TDeviceModel::Counter, static_cast<uint8_t>(TCountCode::Binary),
            static_cast<uint8_t>(TCounterType::BidirLoadSync), kWidths[(kind - 54) % 4]};
  }
  if (kind >= 184 && kind <= 186) {
    static constexpr int32_t kWidths[] = {2, 4, 8};
    return {TDeviceModel::Counter, static_cast<uint8_t>(TCountCode::Binary),
            static_cast<uint8_t>(TCounterType::BidirLoadSync), kWidths[kind - 184]};
  }
  // Reached by 94 to 122 and by numbers below 0 or above 186. The helpers write to d only on a
  // match, so its Model is still None.
  return d;
}

int32_t AddKindDevice(TKernelCircuit& circuit, const TKindDevice& d) {
  switch (d.Model) {
    case TDeviceModel::Gate:
      return circuit.AddGate(static_cast<TGateKind>(d.Type), d.Size);
    case TDeviceModel::FlipFlop:
      return circuit.AddFlipFlop(static_cast<TFlipFlopFunction>(d.Type), static_cast<TFlipFlopTrigger>(d.Variant));
    case TDeviceModel::ShiftRegister:
      return circuit.AddShiftRegister(static_cast<TRegisterType>(d.Type), d.Size);
    case TDeviceModel::Multiplexer:
      return circuit.AddMultiplexer(d.Size);
    case TDeviceModel::Demultiplexer:
      return circuit.AddDemultiplexer(d.Size);
    case TDeviceModel::Decoder:
      return circuit.AddDecoder(static_cast<TDecoderType>(d.Type));
    case TDeviceModel::Encoder:
      return circuit.AddEncoder(static_cast<TEncoderType>(d.Type));
    case TDeviceModel::Counter:
      return circuit.AddCounter(static_cast<TCountCode>(d.Type), static_cast<TCounterType>(d.Variant), d.Size);
    default:
      return 0;
  }
}

// Pairs with AddKindDevice: a new model needs a case in both, or KindOpenInputLevel would answer
// UNKNOWN for a device the circuit does have. The caller owns the result.
std::unique_ptr<TKernelComponent> MakeKindDevice(const TKindDevice& d, int32_t id) {
  switch (d.Model) {
    case TDeviceModel::Gate:
      return std::make_unique<TLogicGate>(id, static_cast<TGateKind>(d.Type), d.Size, 0, 0);
    case TDeviceModel::FlipFlop:
      return std::make_unique<TFlipFlop>(id, static_cast<TFlipFlopFunction>(d.Type),
                                         static_cast<TFlipFlopTrigger>(d.Variant));
    case TDeviceModel::ShiftRegister:
      return std::make_unique<TAShiftReg>(id, static_cast<TRegisterType>(d.Type), d.Size);
    case TDeviceModel::Multiplexer:
      return std::make_unique<TMultiplexer>(id, d.Size);
    case TDeviceModel::Demultiplexer:
      return std::make_unique<TDemultiplexer>(id, d.Size);
    case TDeviceModel::Decoder:
      return std::make_unique<TADecoder>(id, static_cast<TDecoderType>(d.Type));
    case TDeviceModel::Encoder:
      return std::make_unique<TEncoder>(id, static_cast<TEncoderType>(d.Type));
    case TDeviceModel::Counter:
      return std::make_unique<TCounter>(id, static_cast<TCountCode>(d.Type), static_cast<TCounterType>(d.Variant),
                                        d.Size);
    default:
      return nullptr;
  }
}

TLogicState KindOpenInputLevel(int kind, int32_t role) {
  // The device lives only for this call and belongs to no circuit, so the answer rests on kind and
  // role alone. For kind 70, a PISOAsync of 4 cells, the clear role maps to pin 2 and reads HIGH.
  const std::unique_ptr<TKernelComponent> device = MakeKindDevice(KindDeviceOf(kind));
  if (!device) return TLogicState::Unknown;
  const int32_t pin = device->MapPin(role);
  // Pins count from 1, so a role mapped to 0 is turned away here before OpenInputLevel is asked.
  if (pin < 1 || pin > device->GetPinCount()) return TLogicState::Unknown;
  return device->OpenInputLevel(pin);
}

}  // namespace zelk
