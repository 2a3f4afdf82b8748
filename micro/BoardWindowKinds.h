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

// The debugger's floating window that shows a kind (0 registers, 1 memory,
// 2 object code, 3 ports, 4 symbols, 5 source): eight kinds over six windows.
constexpr int FloatingWindowOfKind(TBoardWindowKind kind) {
  switch (kind) {
    case TBoardWindowKind::Registers:
      return 0;
    case TBoardWindowKind::Memory:
    case TBoardWindowKind::MemoryAtRom:
    case TBoardWindowKind::MemoryAtRam:
      return 1;
    case TBoardWindowKind::ObjectCode:
      return 2;
    case TBoardWindowKind::Ports:
      return 3;
    case TBoardWindowKind::Symbols:
      return 4;
    case TBoardWindowKind::Source:
      return 5;
  }
  return 0;
}

}  // namespace vex8
