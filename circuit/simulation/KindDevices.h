#pragma once
// The kernel device that stands for each component kind the kernel models
// (gates, multiplexers, demultiplexers, decoders, the encoder, flip-flops,
// counters and shift registers, current and legacy kinds), and what an open
// input of such a component amounts to.  The simulator builds its devices
// from this table and the VHDL export drives open inputs from it, so both
// read an unconnected pin alike.

#include <cstdint>
#include <memory>

#include "circuit/simulation/BaseComp.h"

namespace zelk {

class TKernelCircuit;

enum class TDeviceModel : uint8_t {
  None,
  Gate,
  FlipFlop,
  ShiftRegister,
  Multiplexer,
  Demultiplexer,
  Decoder,
  Encoder,
  Counter
};

struct TKindDevice {
  TDeviceModel Model = TDeviceModel::None;
  uint8_t Type = 0;     // gate kind, flip-flop function, register, decoder or encoder type, counter code
  uint8_t Variant = 0;  // flip-flop trigger, counter type
  int32_t Size = 0;     // gate inputs, select inputs, cells or bits
};

// The device of a kind; Model TDeviceModel::None for kinds the kernel does not model.
TKindDevice KindDeviceOf(int kind);
// Adds the device to the circuit; its identifier, 0 for TDeviceModel::None.
int32_t AddKindDevice(TKernelCircuit& circuit, const TKindDevice& device);
// A device on its own, outside any circuit; none for TDeviceModel::None.
std::unique_ptr<TKernelComponent> MakeKindDevice(const TKindDevice& device, int32_t id = 1);
// The level an unconnected input of a component of Kind reads as, by the
// kernel pin (the device's role) its pin table gives, as
// TKernelComponent::OpenInputLevel answers it; UNKNOWN for a kind outside
// the kernel or a role the device does not have.
TLogicState KindOpenInputLevel(int kind, int32_t role);

}  // namespace zelk
