#pragma once
// The board debugger's floating windows by kind: the memory window comes in
// three kinds (as left, at the ROM, at the RAM), the others one each.  The
// numbers are those the board's menus and the circuit's board windows pass.

#include <cstdint>
#include <optional>

namespace vex8 {

enum class TBoardWindowKind : uint8_t {
  Registers = 0,
  Memory = 1,
  MemoryAtRom = 2,  // memory at 0000h
  MemoryAtRam = 3,  // memory at 8000h
  Ports = 4,
  ObjectCode = 5,
  Symbols = 6,
  Source = 7,
};

// None for a number that names no window.
constexpr std::optional<TBoardWindowKind> BoardWindowKindFromCode(int code) {
  if (code < 0 || code > static_cast<int>(TBoardWindowKind::Source)) return std::nullopt;
  return static_cast<TBoardWindowKind>(code);
}

constexpr int BoardWindowKindCode(TBoardWindowKind kind) { return static_cast<int>(kind); }

}  // namespace vex8
