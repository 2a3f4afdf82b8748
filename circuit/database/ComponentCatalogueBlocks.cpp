// Pin tables of the combinational blocks (multiplexers, demultiplexers,
// decoders, the '138 decoder and the '147 encoder) and of the flip-flops and
// latches, current and legacy library.
//
// Kernel pins are the roles of the device models: multiplexer and
// demultiplexer output/data 1, selects 2.. (most significant first), data
// lines 8 + d; decoder address bit b is role b + 1, enables 9..12, outputs
// 13 + i; encoder outputs 1..4, inputs 11..19; flip-flops address pins
// directly (1 preset, 2 clear, 3 clock or gate, 4 Q, 5 not Q, 6 D/J/S,
// 7 K/R/E).  Ordinals follow the port order of the exported entities.

#include <string>
#include <vector>

#include "circuit/database/ComponentCatalogue.h"

namespace zelk::catalog {

namespace {

// Pin side styles.
constexpr uint8_t kLeft = 0, kLeftBubble = 1, kRight = 2, kRightBubble = 3, kTopBubble = 5, kBottom = 6,
                  kBottomBubble = 7;

std::string_view Indexed(std::string_view prefix, int i) { return Intern(std::string(prefix) + std::to_string(i)); }

// Where the pins of a block sit, current or legacy drawing.
struct TBlockShape {
  int32_t LeftX;    // input column
  int32_t RightX;   // output column
  int32_t BottomY;  // row of select and enable pins
  int32_t Extra;    // added stub length
};

// Rows of a current-library block: the lines run from two units below the
// box top down to -8, two units apart; the space below holds the caption.
std::vector<int32_t> CurrentRows(int count, int32_t boxTop) {
  std::vector<int32_t> rows;
  for (int i = 0; i < count; ++i) rows.push_back(boxTop + 2 + 2 * i);
  return rows;
}

// Rows of a legacy block of the given height: four units apart when they
// fit, else two, centred on the box.
std::vector<int32_t> LegacyRows(int count, int32_t height) {
  const int32_t step = 4 * count <= height ? 4 : 2;
  const int32_t first = -height / 2 - step * (count - 1) / 2;
  std::vector<int32_t> rows;
  for (int i = 0; i < count; ++i) rows.push_back(first + step * i);
  return rows;
}

// Columns of select pins on the bottom edge, most significant first.
std::vector<int32_t> SelectColumns(int count, bool legacy) {
  if (legacy) {
    switch (count) {
      case 1:
        return {6};
      case 2:
        return {4, 8};
      default:
        return {3, 6, 9};
    }
  }
  if (count == 1) return {6};
  if (count == 2) return {4, 8};
  std::vector<int32_t> x;
  for (int i = 0; i < count; ++i) x.push_back(4 + 2 * i);
  return x;
}

// Slot 0 the output Q, slots 1..n the data inputs, then the selects from
// the most significant one.
TCompPinArray Multiplexer(int selects, const TBlockShape& shape, const std::vector<int32_t>& dataRows,
                          int32_t outputRow) {
  const int n = 1 << selects;
  TCompPinArray t;
  t.push_back(Out(1, n + selects + 1, kRight, shape.RightX, outputRow, "Q").Extra(shape.Extra));
  for (int d = 0; d < n; ++d)
    t.push_back(In(8 + d, 1 + d, kLeft, shape.LeftX, dataRows[d], Indexed("I", d)).Extra(shape.Extra));
  auto columns = SelectColumns(selects, shape.Extra != 0);
  for (int j = 0; j < selects; ++j)
    t.push_back(
        In(2 + j, n + 1 + j, kBottom, columns[j], shape.BottomY, Indexed("S", selects - 1 - j)).Extra(shape.Extra));
  return t;
}

// Slot 0 the data input, slots 1..k the selects, then the outputs.
TCompPinArray Demultiplexer(int selects, const TBlockShape& shape, int32_t inputRow,
                            const std::vector<int32_t>& outputRows) {
  const int n = 1 << selects;
  TCompPinArray t;
  t.push_back(In(1, 1, kLeft, shape.LeftX, inputRow, "I").Extra(shape.Extra));
  auto columns = SelectColumns(selects, shape.Extra != 0);
  for (int j = 0; j < selects; ++j)
    t.push_back(In(2 + j, 2 + j, kBottom, columns[j], shape.BottomY, Indexed("S", selects - 1 - j)).Extra(shape.Extra));
  for (int d = 0; d < n; ++d)
    t.push_back(Out(8 + d, selects + 2 + d, kRight, shape.RightX, outputRows[d], Indexed("Q", d)).Extra(shape.Extra));
  return t;
}

// Binary decoder with one active-high enable: address bits from the most
// significant (the entity's port order), A0 on the top row.
TCompPinArray Decoder(int bits, const TBlockShape& shape, const std::vector<int32_t>& addressRows, int32_t enableX,
                      const std::vector<int32_t>& outputRows) {
  const int n = 1 << bits;
  TCompPinArray t;
  for (int j = 0; j < bits; ++j) {
    const int bit = bits - 1 - j;
    t.push_back(In(bit + 1, 1 + j, kLeft, shape.LeftX, addressRows[bit], Indexed("A", bit)).Extra(shape.Extra));
  }
  t.push_back(In(12, bits + 1, kBottom, enableX, shape.BottomY, "En").Extra(shape.Extra));
  for (int i = 0; i < n; ++i)
    t.push_back(Out(13 + i, bits + 2 + i, kRight, shape.RightX, outputRows[i], Indexed("Y", i)).Extra(shape.Extra));
  return t;
}

// '138: A2, A1, A0, S0, !S1, !S2 on the left (A0 on top), active-low outputs.
TCompPinArray Decoder138(const TBlockShape& shape, const std::vector<int32_t>& inputRows,
                         const std::vector<int32_t>& outputRows) {
  TCompPinArray t;
  for (int j = 0; j < 3; ++j) {
    const int bit = 2 - j;
    t.push_back(In(bit + 1, 1 + j, kLeft, shape.LeftX, inputRows[bit], Indexed("A", bit)).Extra(shape.Extra));
  }
  t.push_back(In(9, 4, kLeft, shape.LeftX, inputRows[3], "S0").Extra(shape.Extra));
  t.push_back(In(10, 5, kLeftBubble, shape.LeftX, inputRows[4], "!S1").Extra(shape.Extra));
  t.push_back(In(11, 6, kLeftBubble, shape.LeftX, inputRows[5], "!S2").Extra(shape.Extra));
  for (int i = 0; i < 8; ++i)
    t.push_back(Out(13 + i, 7 + i, kRightBubble, shape.RightX, outputRows[i], Indexed("!Y", i)).Extra(shape.Extra));
  return t;
}

// '147: active-low inputs 1..9 from the top, active-low code outputs.
TCompPinArray Encoder147(const TBlockShape& shape, const std::vector<int32_t>& inputRows,
                         const std::vector<int32_t>& outputRows) {
  TCompPinArray t;
  for (int i = 0; i < 9; ++i)
    t.push_back(In(11 + i, 1 + i, kLeftBubble, shape.LeftX, inputRows[i], Indexed("!I", i + 1)).Extra(shape.Extra));
  for (int j = 0; j < 4; ++j)
    t.push_back(Out(1 + j, 10 + j, kRightBubble, shape.RightX, outputRows[j], Indexed("!Q", j)).Extra(shape.Extra));
  return t;
}

// Flip-flop slots, the same for every bistable: 0 unused, 1 clock or gate,
// 2 D/J/S, 3 K/R/E (unused by D types), 4 !PR, 5 !CL, 6 Q, 7 !Q.
enum class TTrigger { None, Rising, Falling, Gate };

struct TFlipFlopShape {
  int32_t LeftX, RightX, TopY, BottomY;
  int32_t MiddleX;  // column of !PR and !CL
  int32_t Extra;    // left and right pins
  int32_t ExtraTopBottom;
};
constexpr TFlipFlopShape kCurrentFlipFlop{-2, 14, -14, 2, 6, 0, 0};
constexpr TFlipFlopShape kLegacyFlipFlop{-6, 18, -20, 8, 6, 3, 5};

// Ordinals follow the entities: data inputs, then clock or gate, then
// !CL, !PR, Q, !Q.
TCompPinArray FlipFlop(const TFlipFlopShape& s, TTrigger trigger, std::string_view first, std::string_view second) {
  int ordinal = 1;
  const int firstOrdinal = ordinal++;
  const int secondOrdinal = second.empty() ? 0 : ordinal++;
  const int clockOrdinal = trigger == TTrigger::None ? 0 : ordinal++;
  const int clearOrdinal = ordinal++;
  const int presetOrdinal = ordinal++;
  TCompPinArray t;
  t.push_back(Empty().Extra(s.Extra));
  switch (trigger) {
    case TTrigger::None:
      t.push_back(Empty().Extra(s.Extra));
      break;
    case TTrigger::Rising:
      t.push_back(In(3, clockOrdinal, kLeft, s.LeftX, -6, "Ck").NameAt(2, 0).Extra(s.Extra));
      break;
    case TTrigger::Falling:
      t.push_back(In(3, clockOrdinal, kLeftBubble, s.LeftX, -6, "Ck").NameAt(2, 0).Extra(s.Extra));
      break;
    case TTrigger::Gate:
      t.push_back(In(3, clockOrdinal, kLeft, s.LeftX, -6, "En").Extra(s.Extra));
      break;
  }
  t.push_back(In(6, firstOrdinal, kLeft, s.LeftX, -10, first).Extra(s.Extra));
  t.push_back(second.empty() ? Empty().Extra(s.Extra)
                             : In(7, secondOrdinal, kLeft, s.LeftX, -2, second).Extra(s.Extra));
  t.push_back(In(1, presetOrdinal, kTopBubble, s.MiddleX, s.TopY, "!PR").Extra(s.ExtraTopBottom));
  t.push_back(In(2, clearOrdinal, kBottomBubble, s.MiddleX, s.BottomY, "!CL").Extra(s.ExtraTopBottom));
  t.push_back(Out(4, ordinal, kRight, s.RightX, -10, "Q").Extra(s.Extra));
  t.push_back(Out(5, ordinal + 1, kRightBubble, s.RightX, -2, "!Q").Extra(s.Extra));
  return t;
}

constexpr TBlockShape kCurrentBlock{-2, 14, 2, 0};
constexpr TBlockShape kWideBlock{-2, 16, 2, 0};  // 16-line blocks
constexpr TBlockShape kLegacyBlock{-6, 18, 6, 3};
constexpr int32_t kLegacyHeight = 16;
constexpr int32_t kLegacyTallHeight = 20;

// Box tops of the current multiplexer, demultiplexer and decoder bodies by
// number of lines.
int32_t BoxTop(int lines) {
  switch (lines) {
    case 2:
      return -14;
    case 4:
      return -16;
    case 8:
      return -24;
    default:
      return -40;
  }
}

// Row of a single pin facing n lines: -10 for two lines (centred between
// -12 and -8), else n + 8 units up.
int32_t SingleRow(int lines) { return lines == 2 ? -10 : -(lines + 8); }

std::vector<int32_t> CurrentLineRows(int lines) {
  return lines == 2 ? std::vector<int32_t>{-12, -8} : CurrentRows(lines, BoxTop(lines));
}

}  // namespace

void AddBlockTables(TKindTables& tables) {
  for (int selects = 1; selects <= 4; ++selects) {
    const int lines = 1 << selects;
    const TBlockShape& shape = lines == 16 ? kWideBlock : kCurrentBlock;
    tables[kindMux2 + selects - 1] = Multiplexer(selects, shape, CurrentLineRows(lines), SingleRow(lines));
    tables[kindDemux2 + selects - 1] = Demultiplexer(selects, shape, SingleRow(lines), CurrentLineRows(lines));
  }
  for (int bits = 2; bits <= 4; ++bits) {
    const int lines = 1 << bits;
    const TBlockShape& shape = lines == 16 ? kWideBlock : kCurrentBlock;
    tables[kindDecoder4 + bits - 2] =
        Decoder(bits, shape, CurrentRows(bits, BoxTop(lines)), lines == 16 ? 7 : 6, CurrentRows(lines, BoxTop(lines)));
  }
  tables[kindDecoder138] = Decoder138(kCurrentBlock, CurrentRows(6, -24), CurrentRows(8, -24));
  tables[kindEncoder147] = Encoder147(kCurrentBlock, CurrentRows(9, -22), CurrentRows(4, -18));

  tables[kindFlipFlopDPet] = FlipFlop(kCurrentFlipFlop, TTrigger::Rising, "D", "");
  tables[kindFlipFlopDPet + 1] = FlipFlop(kCurrentFlipFlop, TTrigger::Falling, "D", "");
  tables[kindFlipFlopDPet + 2] = FlipFlop(kCurrentFlipFlop, TTrigger::Rising, "D", "E");
  tables[kindFlipFlopDPet + 3] = FlipFlop(kCurrentFlipFlop, TTrigger::Falling, "D", "E");
  tables[kindFlipFlopDPet + 4] = FlipFlop(kCurrentFlipFlop, TTrigger::Rising, "J", "K");
  tables[kindFlipFlopDPet + 5] = FlipFlop(kCurrentFlipFlop, TTrigger::Falling, "J", "K");
  tables[kindFlipFlopDPet + 6] = FlipFlop(kCurrentFlipFlop, TTrigger::None, "S", "R");
  tables[kindFlipFlopDPet + 7] = FlipFlop(kCurrentFlipFlop, TTrigger::Gate, "S", "R");
  tables[kindFlipFlopDPet + 8] = FlipFlop(kCurrentFlipFlop, TTrigger::Gate, "D", "");

  tables[kindLegacyFlipFlopD] = FlipFlop(kLegacyFlipFlop, TTrigger::Rising, "D", "");
  tables[kindLegacyFlipFlopD + 1] = FlipFlop(kLegacyFlipFlop, TTrigger::Falling, "D", "");
  tables[kindLegacyFlipFlopD + 2] = FlipFlop(kLegacyFlipFlop, TTrigger::Rising, "J", "K");
  tables[kindLegacyFlipFlopD + 3] = FlipFlop(kLegacyFlipFlop, TTrigger::Falling, "J", "K");
  tables[kindLegacyFlipFlopD + 4] = FlipFlop(kLegacyFlipFlop, TTrigger::Gate, "S", "R");

  for (int selects = 1; selects <= 3; ++selects) {
    const int lines = 1 << selects;
    tables[kindLegacyMux2 + selects - 1] =
        Multiplexer(selects, kLegacyBlock, LegacyRows(lines, kLegacyHeight), -kLegacyHeight / 2);
    tables[kindLegacyDemux2 + selects - 1] =
        Demultiplexer(selects, kLegacyBlock, -kLegacyHeight / 2, LegacyRows(lines, kLegacyHeight));
  }
  for (int bits = 2; bits <= 3; ++bits)
    tables[kindLegacyDecoder4 + bits - 2] =
        Decoder(bits, kLegacyBlock, LegacyRows(bits, kLegacyHeight), 6, LegacyRows(1 << bits, kLegacyHeight));
  tables[kindLegacyDecoder138] =
      Decoder138(kLegacyBlock, LegacyRows(6, kLegacyTallHeight), LegacyRows(8, kLegacyTallHeight));
  tables[kindLegacyEncoder147] =
      Encoder147(kLegacyBlock, LegacyRows(9, kLegacyTallHeight), LegacyRows(4, kLegacyTallHeight));
}

}  // namespace zelk::catalog
