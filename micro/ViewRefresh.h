#pragma once
// How much of the debugger's views (registers, ports, memory, object code) a
// refresh redraws; the circuit's board and the emulator's own run loop both
// ask for refreshes.

#include <cstdint>

namespace vex8 {

enum class TViewRefresh : uint8_t {
  Changed,    // the machine moved on: what changed
  Full,       // every value written again
  ResetHeld,  // the reset line is held: no current instruction
  RunState,   // the run state shown anew (the reset line released)
};

}  // namespace vex8
