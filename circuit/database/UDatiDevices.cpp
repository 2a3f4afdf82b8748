// Pin tables of the connection objects, the input and output devices, the
// state-machine block, the VEX8 board, the interrupt timer and the legacy
// display and adder.

#include "UDati.h"

#include <array>
#include <string_view>

namespace zelk::catalog {

namespace {

constexpr std::array<std::string_view, 8> kBitNames{"0", "1", "2", "3", "4", "5", "6", "7"};

TPin BusEnd(int32_t x, int32_t y, uint8_t style) {
  return MakePin(pdBusPin, 0, 0, style, x, y).Bus(-1, 1, -1);
}

// The second slot skips the Bus call and so stays as MakePin leaves it, with width 1.
TCompPinArray BusTap() {
  return {BusEnd(8, 0, 2), MakePin(pdBusPin, 0, 0, 0, 0, 0)};
}

TCompPinArray BusSplit() { return {BusEnd(0, -2, 0), BusEnd(4, 0, 2), BusEnd(4, -4, 2)}; }

// Kernel pin 0 throughout: the simulator maps the block's pins itself.
TCompPinArray StateMachineBlock() {
  constexpr int32_t kUpperRows[] = {-30, -26, -22, -18};
  constexpr int32_t kLowerRows[] = {-14, -10, -6, -2};
  TCompPinArray t{Empty(), In(0, 1, 6, 2, 6, "Ck"), In(0, 2, 7, 10, 6, "!Res")};
  // Each call appends four inputs and then four outputs on the same rows, so slot and ordinal
  // drift apart: the first upper output lands in slot 7 with ordinal 11, and the first lower input
  // in slot 11 with ordinal 7.
  auto data = [&t](const int32_t(&rows)[4], int inputOrdinal, int outputOrdinal) {
    for (int i = 0; i < 4; ++i) t.push_back(In(0, inputOrdinal + i, 0, -6, rows[i]).NameSize(1).Cut(2));
    for (int i = 0; i < 4; ++i) t.push_back(Out(0, outputOrdinal + i, 2, 18, rows[i]).NameSize(1).Cut(2));
  };
  data(kUpperRows, 3, 11);
  data(kLowerRows, 7, 15);
  return t;
}

// Every slot numbered slot + 1; the simulator maps the board itself.
TCompPinArray VEX8Board() {
  TCompPinArray t;
  // The size is read before the append, so slot 0 gets ordinal 1 and no number has to be written
  // by hand in the calls below.
  auto add = [&t](TPin p) { t.push_back(p.Ordinal(static_cast<int32_t>(t.size()) + 1)); };
  auto port = [&add](uint8_t direction, uint8_t style, int32_t x, int32_t y, int32_t dx, int32_t dy,
                     std::string_view caption) {
    for (int i = 0; i < 8; ++i) {
      // Bit i sits i steps from the start: IC runs from x = 26 for bit 0 down to x = 12 for bit 7.
      TPin p = MakePin(direction, 0, 0, style, x + dx * i, y + dy * i, kBitNames[i]);
      if (i == 0) p.Port(caption);
      add(p);
    }
  };
  add(Empty());
  add(In(0, 0, 1, -2, -12, "!Reset"));
  add(In(0, 0, 1, -2, -6, "!Int"));
  add(Out(0, 0, 2, 66, -6, "CkOut"));
  add(Out(0, 0, 7, 56, 2, "!RsOut"));
  add(Out(0, 0, 3, 66, -12, "!IntA"));
  add(Out(0, 0, 3, 66, -66, "!Sync"));
  add(Out(0, 0, 1, -2, -18, "!rA"));
  port(pdInput, 0, -2, -36, 0, 2, "IA");
  add(Out(0, 0, 1, -2, -42, "!rB"));
  port(pdInput, 0, -2, -60, 0, 2, "IB");
  add(Out(0, 0, 5, 8, -74, "!rC"));
  port(pdInput, 4, 26, -74, -2, 0, "IC");
  add(Out(0, 0, 5, 32, -74, "!rD"));
  port(pdInput, 4, 50, -74, -2, 0, "ID");
  add(Out(0, 0, 7, 8, 2, "!wA"));
  port(pdOutput, 6, 26, 2, -2, 0, "OA");
  add(Out(0, 0, 7, 32, 2, "!wB"));
  port(pdOutput, 6, 50, 2, -2, 0, "OB");
  add(Out(0, 0, 3, 66, -18, "!wC"));
  port(pdOutput, 2, 66, -36, 0, 2, "OC");
  add(Out(0, 0, 3, 66, -42, "!wD"));
  port(pdOutput, 2, 66, -60, 0, 2, "OD");
  while (t.size() < 91) add(Empty());
  // The calls above fill 79 slots, so 12 empty ones follow, with ordinals 80 to 91.
  return t;
}

TCompPinArray InterruptTimer() {
  // Slots and ordinals differ here: !Res is slot 1 with ordinal 2, Ck is slot 2 with ordinal 1.
  return {Empty(), In(0, 2, 7, 6, 2, "!Res"), In(0, 1, 0, -2, -6, "Ck").NameAt(2, 0), In(0, 3, 1, -2, -12, "!CInt"),
          Out(0, 4, 3, 14, -12, "!Int"), Empty().Ordinal(5)};
}

TCompPinArray DipSwitches4Bus() {
  TCompPinArray t;
  for (int i = 0; i < 4; ++i) {
    // All four pins share one position and one name; the first leads and the others are marked as
    // followers, with ordinals 1 to 4 in slot order.
    TPin p = Out(0, 1 + i, 2, 12, -6, "I3|I0").NameSize(kNoPinName).Bus(4, 0, static_cast<int16_t>(i));
    if (i > 0) p.Follower();
    t.push_back(p);
  }
  return t;
}

}  // namespace

void AddDeviceTables(TKindTables& tables) {
  tables[kindBusTap] = BusTap();
  tables[kindBusSplit] = BusSplit();
  tables[kindDip4Bus] = DipSwitches4Bus();
  tables[kindFSM] = StateMachineBlock();
  tables[kindVEX8] = VEX8Board();
  tables[kindTimer] = InterruptTimer();
}

}  // namespace zelk::catalog
