#include "circuit/simulation/KindDevices.h"

#include <array>

#include "circuit/simulation/Circuit.h"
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
    d = {dmGate, static_cast<uint8_t>(TGateKind::BUFFER), 0, 1};
    return true;
  }
  if (kind == 1 || kind == 123) {
    d = {dmGate, static_cast<uint8_t>(TGateKind::NOT), 0, 1};
    return true;
  }
  // AND, NAND, OR, NOR, EXOR, six input counts each.
  static constexpr TGateKind kFamilies[] = {TGateKind::AND, TGateKind::NAND, TGateKind::OR, TGateKind::NOR,
                                            TGateKind::EXOR};
  for (const int first : {2, 124}) {
    if (kind >= first && kind < first + 30) {
      const int i = kind - first;
      d = {dmGate, static_cast<uint8_t>(kFamilies[i / 6]), 0, kGateInputs[static_cast<size_t>(i % 6)]};
      return true;
    }
  }
  return false;
}

bool FlipFlopOf(int kind, TKindDevice& d) {
  struct TFlipFlopRow {
    uint8_t Function, Trigger;
  };
  static constexpr TFlipFlopRow kCurrent[] = {{ffD, ftRising},  {ffD, ftFalling}, {ffE, ftRising},
                                              {ffE, ftFalling}, {ffJK, ftRising}, {ffJK, ftFalling},
                                              {ffRS, ftAsynch}, {ffRS, ftLatch},  {ffD, ftLatch}};
  static constexpr TFlipFlopRow kLegacy[] = {
      {ffD, ftRising}, {ffD, ftFalling}, {ffJK, ftRising}, {ffJK, ftFalling}, {ffRS, ftLatch}};
  const TFlipFlopRow* s = nullptr;
  if (kind >= 45 && kind <= 53) s = &kCurrent[kind - 45];
  if (kind >= 154 && kind <= 158) s = &kLegacy[kind - 154];
  if (!s) return false;
  d = {dmFlipFlop, s->Function, s->Trigger, 0};
  return true;
}

bool ShiftRegisterOf(int kind, TKindDevice& d) {
  static constexpr int32_t kWidths[] = {4, 8, 16, 32};
  // PiPo, PiSo, SiPo, Univ; each four widths and their bus versions.
  static constexpr uint8_t kTypes[] = {rtPIPO, rtPISOAsync, rtSIPO, rtUnivSync};
  if (kind >= 62 && kind <= 93) {
    d = {dmShiftRegister, kTypes[(kind - 62) / 8], 0, kWidths[(kind - 62) % 4]};
    return true;
  }
  struct TRegisterRow {
    uint8_t Type;
    int32_t Width;
  };
  static constexpr TRegisterRow kLegacy[] = {
      {rtSISO, 2},     {rtPISOAsync, 2}, {rtSIPO, 2},     {rtSISO, 4}, {rtPISOAsync, 4},
      {rtSIPO, 4},     {rtSISO, 8},      {rtPISOAsync, 8}, {rtSIPO, 8}, {rtUnivSync, 2},
      {rtUnivSync, 4}, {rtUnivSync, 8},  {rtPIPO, 2},     {rtPIPO, 4}, {rtPIPO, 8}};
  if (kind >= 169 && kind <= 183) {
    d = {dmShiftRegister, kLegacy[kind - 169].Type, 0, kLegacy[kind - 169].Width};
    return true;
  }
  return false;
}

}  // namespace

TKindDevice KindDeviceOf(int kind) {
  TKindDevice d;
  if (GateOf(kind, d) || FlipFlopOf(kind, d) || ShiftRegisterOf(kind, d)) return d;
  if (kind >= 32 && kind <= 35) return {dmMultiplexer, 0, 0, kind - 31};
  if (kind >= 159 && kind <= 161) return {dmMultiplexer, 0, 0, kind - 158};
  if (kind >= 36 && kind <= 39) return {dmDemultiplexer, 0, 0, kind - 35};
  if (kind >= 162 && kind <= 164) return {dmDemultiplexer, 0, 0, kind - 161};
  if (kind >= 40 && kind <= 43) {
    static constexpr uint8_t kTypes[] = {dt2to4, dt3to8, dt4to16, dt138};
    return {dmDecoder, kTypes[kind - 40], 0, 0};
  }
  if (kind >= 165 && kind <= 167) {
    static constexpr uint8_t kTypes[] = {dt2to4, dt3to8, dt138};
    return {dmDecoder, kTypes[kind - 165], 0, 0};
  }
  if (kind == 44 || kind == 168) return {dmEncoder, 0, 0, 0};
  // Every counter is the presettable up/down counter with synchronous load.
  if (kind >= 54 && kind <= 61) {
    static constexpr int32_t kWidths[] = {4, 8, 16, 32};
    return {dmCounter, ccBinary, ctBidirLoadSync, kWidths[(kind - 54) % 4]};
  }
  if (kind >= 184 && kind <= 186) {
    static constexpr int32_t kWidths[] = {2, 4, 8};
    return {dmCounter, ccBinary, ctBidirLoadSync, kWidths[kind - 184]};
  }
  return d;
}

int32_t AddKindDevice(TKernelCircuit& circuit, const TKindDevice& d) {
  switch (d.Model) {
    case dmGate:
      return circuit.AddGate(static_cast<TGateKind>(d.Type), d.Size);
    case dmFlipFlop:
      return circuit.AddFlipFlop(d.Type, d.Variant);
    case dmShiftRegister:
      return circuit.AddShiftRegister(d.Type, d.Size);
    case dmMultiplexer:
      return circuit.AddMultiplexer(d.Size);
    case dmDemultiplexer:
      return circuit.AddDemultiplexer(d.Size);
    case dmDecoder:
      return circuit.AddDecoder(d.Type);
    case dmEncoder:
      return circuit.AddEncoder(d.Type);
    case dmCounter:
      return circuit.AddCounter(d.Type, d.Variant, d.Size);
    default:
      return 0;
  }
}

std::unique_ptr<TKernelComponent> MakeKindDevice(const TKindDevice& d, int32_t id) {
  switch (d.Model) {
    case dmGate:
      return std::make_unique<TLogicGate>(id, static_cast<TGateKind>(d.Type), d.Size, 0, 0);
    case dmFlipFlop:
      return std::make_unique<TFlipFlop>(id, d.Type, d.Variant);
    case dmShiftRegister:
      return std::make_unique<TAShiftReg>(id, d.Type, d.Size);
    case dmMultiplexer:
      return std::make_unique<TMultiplexer>(id, d.Size);
    case dmDemultiplexer:
      return std::make_unique<TDemultiplexer>(id, d.Size);
    case dmDecoder:
      return std::make_unique<TADecoder>(id, d.Type);
    case dmEncoder:
      return std::make_unique<TEncoder>(id, d.Type);
    case dmCounter:
      return std::make_unique<TCounter>(id, d.Type, d.Variant, d.Size);
    default:
      return nullptr;
  }
}

TLogicState KindOpenInputLevel(int kind, int32_t role) {
  const std::unique_ptr<TKernelComponent> device = MakeKindDevice(KindDeviceOf(kind));
  if (!device) return TLogicState::Unknown;
  const int32_t pin = device->MapPin(role);
  if (pin < 1 || pin > device->GetPinCount()) return TLogicState::Unknown;
  return device->OpenInputLevel(pin);
}

}  // namespace zelk
