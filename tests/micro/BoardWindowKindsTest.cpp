// The debugger window kinds against the numbers the menus and the circuit's
// board windows pass.

#include <gtest/gtest.h>

#include "micro/BoardWindowKinds.h"

namespace {

using vex8::BoardWindowKindCode;
using vex8::BoardWindowKindFromCode;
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

}  // namespace
