// Pin tables of the connection objects, the input and output devices, the
// state-machine block, the VEX8 board, the interrupt timer and the legacy
// display and adder.

#include <array>
#include <string>
#include <string_view>

#include "circuit/database/ComponentCatalogue.h"

namespace zelk::catalog {

namespace {

constexpr std::array<std::string_view, 8> kBitNames{"0", "1", "2", "3", "4", "5", "6", "7"};

TPin BusEnd(int32_t x, int32_t y, uint8_t style) {
  return MakePin(TPinDirection::BusPin, 0, 0, {style, x, y}).Bus(-1, 1, -1);
}

TCompPinArray BusTap() { return {BusEnd(8, 0, 2), MakePin(TPinDirection::BusPin, 0, 0, {0, 0, 0})}; }

TCompPinArray BusSplit() { return {BusEnd(0, -2, 0), BusEnd(4, 0, 2), BusEnd(4, -4, 2)}; }

// Kernel pin 0 throughout: the simulator maps the block's pins itself.
TCompPinArray StateMachineBlock() {
  constexpr int32_t kUpperRows[] = {-30, -26, -22, -18};
  constexpr int32_t kLowerRows[] = {-14, -10, -6, -2};
  TCompPinArray t{Empty(), In(0, 1, 6, 2, 6, "Ck"), In(0, 2, 7, 10, 6, "!Res")};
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
  auto add = [&t](TPin p) { t.push_back(p.Ordinal(static_cast<int32_t>(t.size()) + 1)); };
  auto port = [&add](TPinDirection direction, uint8_t style, int32_t x, int32_t y, int32_t dx, int32_t dy,
                     std::string_view caption) {
    for (int i = 0; i < 8; ++i) {
      TPin p = MakePin(direction, 0, 0, {style, x + dx * i, y + dy * i}, kBitNames[i]);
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
  port(TPinDirection::Input, 0, -2, -36, 0, 2, "IA");
  add(Out(0, 0, 1, -2, -42, "!rB"));
  port(TPinDirection::Input, 0, -2, -60, 0, 2, "IB");
  add(Out(0, 0, 5, 8, -74, "!rC"));
  port(TPinDirection::Input, 4, 26, -74, -2, 0, "IC");
  add(Out(0, 0, 5, 32, -74, "!rD"));
  port(TPinDirection::Input, 4, 50, -74, -2, 0, "ID");
  add(Out(0, 0, 7, 8, 2, "!wA"));
  port(TPinDirection::Output, 6, 26, 2, -2, 0, "OA");
  add(Out(0, 0, 7, 32, 2, "!wB"));
  port(TPinDirection::Output, 6, 50, 2, -2, 0, "OB");
  add(Out(0, 0, 3, 66, -18, "!wC"));
  port(TPinDirection::Output, 2, 66, -36, 0, 2, "OC");
  add(Out(0, 0, 3, 66, -42, "!wD"));
  port(TPinDirection::Output, 2, 66, -60, 0, 2, "OD");
  while (t.size() < 91) add(Empty());
  return t;
}

TCompPinArray InterruptTimer() {
  return {Empty(),
          In(0, 2, 7, 6, 2, "!Res"),
          In(0, 1, 0, -2, -6, "Ck").NameAt(2, 0),
          In(0, 3, 1, -2, -12, "!CInt"),
          Out(0, 4, 3, 14, -12, "!Int"),
          Empty().Ordinal(5)};
}

// One-bit sources: the kernel input port's pin 1 drives the net.
TCompPinArray HighLevel() { return {Out(1, 1, 2, 8, -2)}; }
TCompPinArray LowLevel() { return {Out(1, 1, 4, 4, -6).Extra(1)}; }
TCompPinArray OneBitInput() { return {Out(1, 1, 2, 14, -4).Extra(2)}; }

// One-bit indicators: slot 1 feeds the kernel output port's pin 1.
TCompPinArray BitDisplay() { return {Empty(), In(1, 1, 0, -6, -4)}; }
TCompPinArray TestPoint() { return {Empty(), In(1, 1, 0, -2, 0)}; }

// Multi-bit devices are mapped by the simulator itself (kernel pin 0); bit i
// is ordinal i + 1 and lies one row lower than bit i - 1, bit 0 on the row
// the symbol marks with a dot.  Pin names are not drawn: the cells or
// segments of the symbol sit where they would go.
struct TBitColumn {
  TPinDirection Direction;
  uint8_t Style;
  int32_t X;
  int32_t Bit0Y;
  int32_t Extra;
  char Letter;
};

void AddBits(TCompPinArray& t, const TBitColumn& c, int bits) {
  for (int i = 0; i < bits; ++i)
    t.push_back(MakePin(c.Direction, 0, 1 + i, {c.Style, c.X, c.Bit0Y + 2 * i},
                        Intern(std::string(1, c.Letter) + std::to_string(i)))
                    .NameSize(kNoPinName)
                    .Extra(c.Extra));
}

// The bus version: one bus pin of the same wires, wire keys rising from the
// first record.
void AddBitBus(TCompPinArray& t, const TBitColumn& c, int bits, int32_t y) {
  const auto group = static_cast<int16_t>(t.size());
  const std::string letter(1, c.Letter);
  const auto name = Intern(letter + std::to_string(bits - 1) + "|" + letter + "0");
  for (int i = 0; i < bits; ++i) {
    TPin p = MakePin(c.Direction, 0, 1 + i, {c.Style, c.X, y}, name)
                 .NameSize(kNoPinName)
                 .Bus(static_cast<int16_t>(bits), group, static_cast<int16_t>(i));
    if (i > 0) p.Follower();
    t.push_back(p);
  }
}

constexpr TBitColumn kSwitchColumn4{TPinDirection::Output, 2, 12, -8, 0, 'I'};
constexpr TBitColumn kSwitchColumn8{TPinDirection::Output, 2, 12, -16, 0, 'I'};
constexpr TBitColumn kDisplayColumn4{TPinDirection::Input, 0, -2, -8, 0, 'D'};
constexpr TBitColumn kDisplayColumn8{TPinDirection::Input, 0, -2, -16, 0, 'D'};
constexpr TBitColumn kLegacyDisplayColumn{TPinDirection::Input, 0, -6, -8, 3, 'D'};

// Switch arrays drive from slot 0 on; displays leave slot 0 empty so that
// slot i + 1 shows bit i.
TCompPinArray Switches(const TBitColumn& c, int bits, bool bus, int32_t busY) {
  TCompPinArray t;
  if (bus)
    AddBitBus(t, c, bits, busY);
  else
    AddBits(t, c, bits);
  return t;
}

TCompPinArray Display(const TBitColumn& c, int bits, bool bus, int32_t busY) {
  TCompPinArray t{Empty().Extra(c.Extra)};
  if (bus)
    AddBitBus(t, c, bits, busY);
  else
    AddBits(t, c, bits);
  return t;
}

// 4-bit adder of the legacy library, mapped by the simulator itself (kernel
// pin 0, no ordinals): slot 1 Ci, 2..5 A3..A0, 6..9 B3..B0, 10..13 S3..S0,
// 14 Co.  Operands on top, sums below, the carry running from right to left.
TCompPinArray Adder() {
  TCompPinArray t{Empty(), In(0, 0, 2, 28, -6, "Ci")};
  for (int i = 0; i < 4; ++i) t.push_back(In(0, 0, 4, 4 + 2 * i, -14, Intern("A" + std::to_string(3 - i))));
  for (int i = 0; i < 4; ++i) t.push_back(In(0, 0, 4, 14 + 2 * i, -14, Intern("B" + std::to_string(3 - i))));
  for (int i = 0; i < 4; ++i) t.push_back(Out(0, 0, 6, 10 + 2 * i, 2, Intern("S" + std::to_string(3 - i))));
  t.push_back(Out(0, 0, 0, -2, -6, "Co"));
  return t;
}

}  // namespace

void AddDeviceTables(TKindTables& tables) {
  tables[kindBusTap] = BusTap();
  tables[kindBusSplit] = BusSplit();
  tables[kindHighLevel] = HighLevel();
  tables[kindLowLevel] = LowLevel();
  tables[kindClock] = OneBitInput();
  tables[kindSwitch] = OneBitInput();
  tables[kindPushButton] = OneBitInput();
  tables[kindDip4] = Switches(kSwitchColumn4, 4, false, 0);
  tables[kindDip4Bus] = Switches(kSwitchColumn4, 4, true, -6);
  tables[kindDip8] = Switches(kSwitchColumn8, 8, false, 0);
  tables[kindDip8Bus] = Switches(kSwitchColumn8, 8, true, -10);
  tables[kindBitDisplay] = BitDisplay();
  tables[kindTestPoint] = TestPoint();
  tables[kindLed4] = Display(kDisplayColumn4, 4, false, 0);
  tables[kindLed4Bus] = Display(kDisplayColumn4, 4, true, -6);
  tables[kindLed8] = Display(kDisplayColumn8, 8, false, 0);
  tables[kindLed8Bus] = Display(kDisplayColumn8, 8, true, -10);
  tables[kindHex1] = Display(kDisplayColumn4, 4, false, 0);
  tables[kindHex1Bus] = Display(kDisplayColumn4, 4, true, -6);
  tables[kindHex2] = Display(kDisplayColumn8, 8, false, 0);
  tables[kindHex2Bus] = Display(kDisplayColumn8, 8, true, -10);
  tables[kindFSM] = StateMachineBlock();
  tables[kindVEX8] = VEX8Board();
  tables[kindTimer] = InterruptTimer();
  tables[kindLegacyHexDisplay] = Display(kLegacyDisplayColumn, 4, false, 0);
  tables[kindLegacyAdder] = Adder();
}

}  // namespace zelk::catalog
