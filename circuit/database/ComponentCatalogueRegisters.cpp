// Pin tables of the presettable counters and the shift registers, plain and
// bus versions and the legacy library, built by width.
//
// Kernel pins are the roles of the device models.  Counters: clock 1,
// enable 2, terminal count 3, clear 4, load 5, up/down 6, data j 7 + j,
// output j 39 + j.  Shift registers: clock 1, clear 2, serial in 3, serial
// out 4, load 5, data j 6 + j, output j 38 + j, right-shift input 70,
// left-shift input 71, mode S0 72, S1 73.  Ordinals follow the port order of
// the exported entities: controls, P(n-1)..P0, then Q(n-1)..Q0.

#include <string>
#include <vector>

#include "circuit/database/ComponentCatalogue.h"

namespace zelk::catalog {

namespace {

constexpr uint8_t kLeft = 0, kLeftBubble = 1, kRight = 2, kTop = 4, kTopBubble = 5, kBottom = 6, kBottomBubble = 7;

int Log2(int n) {
  int k = 0;
  while ((1 << k) < n) ++k;
  return k;
}

// Columns of a row of n pins, two units apart from x0.
std::vector<int32_t> Columns(int n, int32_t x0) {
  std::vector<int32_t> x;
  for (int i = 0; i < n; ++i) x.push_back(x0 + 2 * i);
  return x;
}

// Columns of a legacy row centred on a column: four units apart when the
// row fits in 16 units, else two, starting on an even column.
std::vector<int32_t> LegacyColumns(int n, int32_t centre) {
  const int32_t step = 4 * n <= 16 ? 4 : 2;
  int32_t first = centre - step * (n - 1) / 2;
  if (first % 2 != 0) ++first;
  std::vector<int32_t> x;
  for (int i = 0; i < n; ++i) x.push_back(first + step * i);
  return x;
}

// A parallel port of n lines along the top or bottom edge, highest line
// first.  Plain: one pin per line at the given columns.  Bus: one bus pin of
// n records at busX, the first record holding the highest wire.
struct TPort {
  TPinDirection Direction;
  char Letter;  // 'P' or 'Q'
  uint8_t Style;
  int32_t Y;
  int32_t KernelBase;    // role of line 0
  int32_t FirstOrdinal;  // ordinal of line n - 1
  int32_t Extra;
};

void AddPort(TCompPinArray& t, const TPort& port, int n, const std::vector<int32_t>& columns, int busX, bool bus) {
  const std::string letter(1, port.Letter);
  const int16_t group = static_cast<int16_t>(t.size());
  for (int i = 0; i < n; ++i) {
    const int line = n - 1 - i;
    TPin p = MakePin(port.Direction, port.KernelBase + line, port.FirstOrdinal + i, {port.Style, 0, 0},
                     Intern(letter + std::to_string(line)))
                 .Extra(port.Extra);
    if (!bus) {
      p.R.X = columns[i];
      p.R.Y = port.Y;
    } else if (i == 0) {
      p.R.X = busX;
      p.R.Y = port.Y;
      p.R.PinName = Intern(letter + std::to_string(n - 1) + "|" + letter + "0");
      p.NameAt(0, port.Style == kTop ? -1 : 1)
          .NameSize(1)
          .Bus(static_cast<int16_t>(n), group, static_cast<int16_t>(line));
    } else {
      p.Follower().Bus(static_cast<int16_t>(n), group, static_cast<int16_t>(line));
    }
    t.push_back(p);
  }
}

// Right edge of a current-library box: plain boxes grow two units per line,
// bus versions four units per doubling of the width.
int32_t BoxRight(int n, bool bus, int32_t plainBase, int32_t busBase) {
  return bus ? busBase + 4 * (Log2(n) - 2) : 2 * n + plainBase;
}

// Slot 0 unused, 1 U/!D, 2 Ck, 3 !Ld, 4 !CL, 5 En, then P(n-1)..P0, Tc,
// Q(n-1)..Q0.
TCompPinArray Counter(int n, bool bus) {
  const int32_t w = BoxRight(n, bus, 13, 21);
  TCompPinArray t{Empty().Extra(3),
                  In(6, 5, kTop, 4, -16, "U/!D"),
                  In(1, 1, kLeft, -2, -4, "Ck").NameAt(2, 0),
                  In(5, 3, kTopBubble, 8, -16, "!Ld"),
                  In(4, 2, kBottomBubble, 8, 2, "!CL"),
                  In(2, 4, kLeft, -2, -6, "En")};
  AddPort(t, {TPinDirection::Input, 'P', kTop, -16, 7, 6, 0}, n, Columns(n, 12), w - 5, bus);
  t.push_back(Out(3, 2 * n + 6, kRight, w + 3, -6, "Tc"));
  AddPort(t, {TPinDirection::Output, 'Q', kBottom, 2, 39, n + 6, 0}, n, Columns(n, 12), w - 5, bus);
  return t;
}

TCompPinArray LegacyCounter(int n) {
  TCompPinArray t{Empty().Extra(3),
                  In(6, 5, kLeft, -6, -12, "U/!D").Extra(3),
                  In(1, 1, kLeft, -6, -10, "Ck").NameAt(2, 0).Extra(3),
                  In(5, 3, kLeftBubble, -6, -4, "!Ld").Extra(3),
                  In(4, 2, kLeftBubble, -6, -2, "!CL").Extra(3),
                  In(2, 4, kLeft, -6, -6, "En").Extra(3)};
  AddPort(t, {TPinDirection::Input, 'P', kTop, -20, 7, 6, 3}, n, LegacyColumns(n, 10), 0, false);
  t.push_back(Out(3, 2 * n + 6, kRight, 26, -6, "Tc").Extra(3));
  AddPort(t, {TPinDirection::Output, 'Q', kBottom, 6, 39, n + 6, 3}, n, LegacyColumns(n, 10), 0, false);
  return t;
}

// Ck, !CL, P(n-1)..P0, Q(n-1)..Q0.
TCompPinArray ParallelInParallelOut(int n, bool bus) {
  const int32_t w = BoxRight(n, bus, 9, 15);
  TCompPinArray t{In(1, 1, kLeft, -2, -6, "Ck").NameAt(2, 0), In(2, 2, kBottomBubble, 4, 2, "!CL")};
  AddPort(t, {TPinDirection::Input, 'P', kTop, -14, 6, 3, 0}, n, Columns(n, 8), w - 5, bus);
  AddPort(t, {TPinDirection::Output, 'Q', kBottom, 2, 38, n + 3, 0}, n, Columns(n, 8), w - 5, bus);
  return t;
}

// Ck, !CL, !Ld, P(n-1)..P0, Q0.
TCompPinArray ParallelInSerialOut(int n, bool bus) {
  const int32_t w = BoxRight(n, bus, 11, 17);
  TCompPinArray t{In(1, 1, kLeft, -2, -6, "Ck").NameAt(2, 0), In(2, 2, kBottomBubble, 4, 2, "!CL"),
                  In(5, 3, kTopBubble, 4, -14, "!Ld")};
  AddPort(t, {TPinDirection::Input, 'P', kTop, -14, 6, 4, 0}, n, Columns(n, 8), w - 5, bus);
  t.push_back(Out(4, n + 4, kBottom, w - 3, 2, "Q0"));
  return t;
}

// I, Ck, !CL, Q(n-1)..Q0.
TCompPinArray SerialInParallelOut(int n, bool bus) {
  const int32_t w = BoxRight(n, bus, 11, 17);
  TCompPinArray t{In(3, 1, kLeft, -2, -8, "I"), In(1, 2, kLeft, -2, -6, "Ck").NameAt(2, 0),
                  In(2, 3, kBottomBubble, 4, 2, "!CL")};
  AddPort(t, {TPinDirection::Output, 'Q', kBottom, 2, 38, 4, 0}, n, Columns(n, 8), w - 5, bus);
  return t;
}

// Ck, !CL, S1, S0, Rin (enters at the highest cell), Lin (enters at cell 0),
// P(n-1)..P0, Q(n-1)..Q0.
TCompPinArray Universal(int n, bool bus) {
  const int32_t w = BoxRight(n, bus, 11, 17);
  TCompPinArray t{In(1, 1, kLeft, -2, -6, "Ck").NameAt(2, 0),
                  In(2, 2, kBottomBubble, 4, 2, "!CL"),
                  In(73, 3, kLeft, -2, -12, "S1"),
                  In(72, 4, kLeft, -2, -10, "S0"),
                  In(70, 5, kLeft, -2, -8, "Rin"),
                  In(71, 6, kRight, w + 3, -6, "Lin")};
  AddPort(t, {TPinDirection::Input, 'P', kTop, -16, 6, 7, 0}, n, Columns(n, 8), w - 5, bus);
  AddPort(t, {TPinDirection::Output, 'Q', kBottom, 2, 38, n + 7, 0}, n, Columns(n, 8), w - 5, bus);
  return t;
}

// Legacy registers: box (0, 0)-(20, -10) or (20, -14), pins three units
// further out than the current library.
TCompPinArray LegacySerialInSerialOut() {
  return {In(3, 1, kLeft, -6, -8, "I").Extra(3), In(1, 2, kLeft, -6, -4, "Ck").NameAt(2, 0).Extra(3),
          In(2, 3, kLeftBubble, -6, -2, "!CL").Extra(3), Out(4, 4, kRight, 26, -6, "O").Extra(3)};
}

TCompPinArray LegacyParallelInSerialOut(int n) {
  TCompPinArray t{In(1, 1, kLeft, -6, -4, "Ck").NameAt(2, 0).Extra(3), In(2, 2, kLeftBubble, -6, -2, "!CL").Extra(3),
                  In(5, 3, kLeftBubble, -6, -8, "!Ld").Extra(3)};
  AddPort(t, {TPinDirection::Input, 'P', kTop, -16, 6, 4, 3}, n, LegacyColumns(n, 10), 0, false);
  t.push_back(Out(4, n + 4, kRight, 26, -6, "Q0").Extra(3));
  return t;
}

TCompPinArray LegacySerialInParallelOut(int n) {
  TCompPinArray t{In(3, 1, kLeft, -6, -8, "I").Extra(3), In(1, 2, kLeft, -6, -4, "Ck").NameAt(2, 0).Extra(3),
                  In(2, 3, kLeftBubble, -6, -2, "!CL").Extra(3)};
  AddPort(t, {TPinDirection::Output, 'Q', kBottom, 6, 38, 4, 3}, n, LegacyColumns(n, 10), 0, false);
  return t;
}

TCompPinArray LegacyUniversal(int n) {
  TCompPinArray t{In(1, 1, kLeft, -6, -4, "Ck").NameAt(2, 0).Extra(3),
                  In(2, 2, kLeftBubble, -6, -2, "!CL").Extra(3),
                  In(73, 3, kLeft, -6, -12, "S1").Extra(3),
                  In(72, 4, kLeft, -6, -10, "S0").Extra(3),
                  In(70, 5, kLeft, -6, -8, "Rin").Extra(3),
                  In(71, 6, kRight, 26, -6, "Lin").Extra(3)};
  AddPort(t, {TPinDirection::Input, 'P', kTop, -20, 6, 7, 3}, n, LegacyColumns(n, 10), 0, false);
  AddPort(t, {TPinDirection::Output, 'Q', kBottom, 6, 38, n + 7, 3}, n, LegacyColumns(n, 10), 0, false);
  return t;
}

// The legacy parallel register is drawn like the current library: box
// (1, -1)-(24, -11), standard stubs, clock at row -8.
TCompPinArray LegacyParallelInParallelOut(int n) {
  TCompPinArray t{In(1, 1, kLeft, -2, -8, "Ck").NameAt(2, 0), In(2, 2, kLeftBubble, -2, -4, "!CL")};
  AddPort(t, {TPinDirection::Input, 'P', kTop, -14, 6, 3, 0}, n, LegacyColumns(n, 12), 0, false);
  AddPort(t, {TPinDirection::Output, 'Q', kBottom, 2, 38, n + 3, 0}, n, LegacyColumns(n, 12), 0, false);
  return t;
}

constexpr int kWidths[] = {4, 8, 16, 32};
constexpr int kLegacyWidths[] = {2, 4, 8};

}  // namespace

void AddRegisterTables(TKindTables& tables) {
  for (int i = 0; i < 4; ++i) {
    const int n = kWidths[i];
    tables[kindCounter4 + i] = Counter(n, false);
    tables[kindCounter4Bus + i] = Counter(n, true);
    tables[kindPiPo4 + i] = ParallelInParallelOut(n, false);
    tables[kindPiPo4 + 4 + i] = ParallelInParallelOut(n, true);
    tables[kindPiSo4 + i] = ParallelInSerialOut(n, false);
    tables[kindPiSo4 + 4 + i] = ParallelInSerialOut(n, true);
    tables[kindSiPo4 + i] = SerialInParallelOut(n, false);
    tables[kindSiPo4 + 4 + i] = SerialInParallelOut(n, true);
    tables[kindUniversal4 + i] = Universal(n, false);
    tables[kindUniversal4 + 4 + i] = Universal(n, true);
  }
  for (int i = 0; i < 3; ++i) {
    const int n = kLegacyWidths[i];
    tables[kindLegacySiSo2 + 3 * i] = LegacySerialInSerialOut();
    tables[kindLegacySiSo2 + 3 * i + 1] = LegacyParallelInSerialOut(n);
    tables[kindLegacySiSo2 + 3 * i + 2] = LegacySerialInParallelOut(n);
    tables[kindLegacyUniversal2 + i] = LegacyUniversal(n);
    tables[kindLegacyPiPo2 + i] = LegacyParallelInParallelOut(n);
    tables[kindLegacyCounter2 + i] = LegacyCounter(n);
  }
}

}  // namespace zelk::catalog
