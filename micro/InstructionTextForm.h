#pragma once
// How an instruction row's three texts are laid out: padded for the timing
// diagram ("H: " before the mnemonic), or tight, with the address's "h".

#include <cstdint>

namespace vex8 {

enum class TInstructionTextForm : uint8_t { Padded, Compact };

}  // namespace vex8
