// The debugger window kinds against the numbers the menus and the circuit's
// board windows pass.

#include <gtest/gtest.h>

#include "micro/BoardWindowKinds.h"

namespace {

using vex8::BoardWindowKindCode;
using vex8::BoardWindowKindFromCode;
using vex8::FloatingWindowOfKind;
using vex8::TBoardWindowKind;

TEST(BoardWindowKinds, EachKindKeepsItsNumber) {
  const std::pair<TBoardWindowKind, int> kinds[] = {
      {TBoardWindowKind::Registers, 0},   {TBoardWindowKind::Memory, 1}, {TBoardWindowKind::MemoryAtRom, 2},
      {TBoardWindowKind::MemoryAtRam, 3}, {TBoardWindowKind::Ports, 4},  {TBoardWindowKind::ObjectCode, 5},
      {TBoardWindowKind::Symbols, 6},     {TBoardWindowKind::Source, 7},
  };
  for (auto [kind, code] : kinds) {
    EXPECT_EQ(BoardWindowKindCode(kind), code);
    EXPECT_EQ(BoardWindowKindFromCode(code), kind) << code;
  }
}

TEST(BoardWindowKinds, NumbersOutsideTheEightNameNoWindow) {
  for (int code : {-1000, -1, 8, 9, 255, 256, 1000}) EXPECT_FALSE(BoardWindowKindFromCode(code).has_value()) << code;
}

// The three memory kinds share the memory window; each other kind has its own.
TEST(BoardWindowKinds, EachKindShowsInItsFloatingWindow) {
  const std::pair<TBoardWindowKind, int> windows[] = {
      {TBoardWindowKind::Registers, 0},   {TBoardWindowKind::Memory, 1}, {TBoardWindowKind::MemoryAtRom, 1},
      {TBoardWindowKind::MemoryAtRam, 1}, {TBoardWindowKind::Ports, 3},  {TBoardWindowKind::ObjectCode, 2},
      {TBoardWindowKind::Symbols, 4},     {TBoardWindowKind::Source, 5},
  };
  for (auto [kind, window] : windows) EXPECT_EQ(FloatingWindowOfKind(kind), window) << BoardWindowKindCode(kind);
}

}  // namespace
