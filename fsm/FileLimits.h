#pragma once
// The largest .fsm file read: larger files cannot be state machines of any
// size the designer makes, and are refused before they are read.

#include <cstdint>

namespace gant {

inline constexpr uintmax_t kMaxStateMachineFileBytes = 64u * 1024u * 1024u;
// How the size message names such a file.
inline constexpr const char* kStateMachineFileKind = "a state machine file";

}  // namespace gant
