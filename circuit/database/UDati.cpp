// The component catalogue: codes, names and captions of every kind, and the
// one-time assembly of the per-family pin tables.

#include "UDati.h"

#include <mutex>

namespace zelk {

namespace {

// Caption placement of kinds that draw no caption.
constexpr std::array<TCaptionPlace, 4> kNoPlace{};

// One catalogue row. A kind is the position of its row in kKinds, not a stored field, so the order
// of the rows is part of the data: inserting or moving one renumbers the kinds after it and breaks
// the match with the pin tables, which are indexed by kind as well.
struct TKindRow {
  // Has to stay below 0x1000, as TCodeIndex uses it as an index into 4096 places, and has to be
  // unique if an identifier is to lead back to its own kind.
  uint16_t Code;
  std::string_view DisplayName;
  std::string_view Caption;
  // Rows 32, 45, 58 and 119 give their own four positions; the others take kNoPlace.
  std::array<TCaptionPlace, 4> Place;
  // Zero in each row but 32, the two-way multiplexer, which has -1.
  int32_t SizeStep;
};

// clang-format off
constexpr std::array<TKindRow, kKindCount> kKinds{{
    {0x100, "BUFFER", "", kNoPlace, 0},  // 0
    {0x101, "NOT", "", kNoPlace, 0},  // 1
    {0x112, "AND (2 Inputs)", "", kNoPlace, 0},  // 2
    {0x113, "AND (3 Inputs)", "", kNoPlace, 0},  // 3
    {0x114, "AND (4 Inputs)", "", kNoPlace, 0},  // 4
    {0x115, "AND (5 Inputs)", "", kNoPlace, 0},  // 5
    {0x116, "AND (6 Inputs)", "", kNoPlace, 0},  // 6
    {0x118, "AND (8 Inputs)", "", kNoPlace, 0},  // 7
    {0x122, "NAND (2 Inputs)", "", kNoPlace, 0},  // 8
    {0x123, "NAND (3 Inputs)", "", kNoPlace, 0},  // 9
    {0x124, "NAND (4 Inputs)", "", kNoPlace, 0},  // 10
    {0x125, "NAND (5 Inputs)", "", kNoPlace, 0},  // 11
    {0x126, "NAND (6 Inputs)", "", kNoPlace, 0},  // 12
    {0x128, "NAND (8 Inputs)", "", kNoPlace, 0},  // 13
    {0x132, "OR (2 Inputs)", "", kNoPlace, 0},  // 14
    {0x133, "OR (3 Inputs)", "", kNoPlace, 0},  // 15
    {0x134, "OR (4 Inputs)", "", kNoPlace, 0},  // 16
    {0x135, "OR (5 Inputs)", "", kNoPlace, 0},  // 17
    {0x136, "OR (6 Inputs)", "", kNoPlace, 0},  // 18
    {0x138, "OR (8 Inputs)", "", kNoPlace, 0},  // 19
    {0x142, "NOR (2 Inputs)", "", kNoPlace, 0},  // 20
    {0x143, "NOR (3 Inputs)", "", kNoPlace, 0},  // 21
    {0x144, "NOR (4 Inputs)", "", kNoPlace, 0},  // 22
    {0x145, "NOR (5 Inputs)", "", kNoPlace, 0},  // 23
    {0x146, "NOR (6 Inputs)", "", kNoPlace, 0},  // 24
    {0x148, "NOR (8 Inputs)", "", kNoPlace, 0},  // 25
    {0x152, "EXOR (2 Inputs)", "", kNoPlace, 0},  // 26
    {0x153, "EXOR (3 Inputs)", "", kNoPlace, 0},  // 27
    {0x154, "EXOR (4 Inputs)", "", kNoPlace, 0},  // 28
    {0x155, "EXOR (5 Inputs)", "", kNoPlace, 0},  // 29
    {0x156, "EXOR (6 Inputs)", "", kNoPlace, 0},  // 30
    {0x158, "EXOR (8 Inputs)", "", kNoPlace, 0},  // 31
    {0x401, "Multiplexer, 2 -> 1", "Mux 2-1", {{{3, -6}, {-11, -7}, {-9, 4}, {5, 5}}}, -1},  // 32
    {0x402, "Multiplexer, 4 -> 1", "Mux 4-1", kNoPlace, 0},  // 33
    {0x403, "Multiplexer, 8 -> 1", "Mux 8-1", kNoPlace, 0},  // 34
    {0x404, "Multiplexer, 16 -> 1", "Mux 16-1", kNoPlace, 0},  // 35
    {0x411, "De-Multiplexer, 1 -> 2", "Dex 1-2", kNoPlace, 0},  // 36
    {0x412, "De-Multiplexer, 1 -> 4", "Dex 1-4", kNoPlace, 0},  // 37
    {0x413, "De-Multiplexer, 1 -> 8", "Dex 1-8", kNoPlace, 0},  // 38
    {0x414, "De-Multiplexer, 1 -> 16", "Dex 1-16", kNoPlace, 0},  // 39
    {0x422, "Decoder, 2 -> 4", "Dec 2-4", kNoPlace, 0},  // 40
    {0x423, "Decoder, 3 -> 8", "Dec 3-8", kNoPlace, 0},  // 41
    {0x424, "Decoder, 4 -> 16", "Dec 4-16", kNoPlace, 0},  // 42
    {0x42F, "Decoder, '138 style", "'138", kNoPlace, 0},  // 43
    {0x43F, "Priority Encoder, '147 style", "'147", kNoPlace, 0},  // 44
    {0x210, "Flip-flop D (Pet)", "D-pet", {{{8, 0}, {-9, -14}, {-4, 12}, {4, 12}}}, 0},  // 45
    {0x211, "Flip-flop D (Net)", "D-net", kNoPlace, 0},  // 46
    {0x212, "Flip-flop E (Pet)", "E-pet", kNoPlace, 0},  // 47
    {0x213, "Flip-flop E (Net)", "E-net", kNoPlace, 0},  // 48
    {0x215, "Flip-flop JK (Pet)", "JK-pet", kNoPlace, 0},  // 49
    {0x216, "Flip-flop JK (Net)", "JK-net", kNoPlace, 0},  // 50
    {0x222, "Flip-flop SR", "SR", kNoPlace, 0},  // 51
    {0x223, "Flip-flop SR-Latch", "SR-latch", kNoPlace, 0},  // 52
    {0x225, "Flip-flop D-Latch", "D-latch", kNoPlace, 0},  // 53
    {0x251, "Presettable Up/Down Counter, 4 bits", "Cnt4", kNoPlace, 0},  // 54
    {0x252, "Presettable Up/Down Counter, 8 bits", "Cnt8", kNoPlace, 0},  // 55
    {0x253, "Presettable Up/Down Counter, 16 bits", "Cnt16", kNoPlace, 0},  // 56
    {0x254, "Presettable Up/Down Counter, 32 bits", "Cnt32", kNoPlace, 0},  // 57
    {0x261, "Presettable Up/Down Counter, 4 bits, bus version", "Cnt4", {{{10, -8}, {-9, -12}, {-14, 6}, {5, 10}}}, 0},  // 58
    {0x262, "Presettable Up/Down Counter, 8 bits, bus version", "Cnt8", kNoPlace, 0},  // 59
    {0x263, "Presettable Up/Down Counter, 16 bits, bus version", "Cnt16", kNoPlace, 0},  // 60
    {0x264, "Presettable Up/Down Counter, 32 bits, bus version", "Cnt32", kNoPlace, 0},  // 61
    {0x301, "P.I.P.O. Register, 4 bits", "PiPo4", kNoPlace, 0},  // 62
    {0x302, "P.I.P.O. Register, 8 bits", "PiPo8", kNoPlace, 0},  // 63
    {0x303, "P.I.P.O. Register, 16 bits", "PiPo16", kNoPlace, 0},  // 64
    {0x305, "P.I.P.O. Register, 32 bits", "PiPo32", kNoPlace, 0},  // 65
    {0x309, "P.I.P.O. Register, 4 bits, bus version", "PiPo4", kNoPlace, 0},  // 66
    {0x30A, "P.I.P.O. Register, 8 bits, bus version", "PiPo8", kNoPlace, 0},  // 67
    {0x30B, "P.I.P.O. Register, 16 bits, bus version", "PiPo16", kNoPlace, 0},  // 68
    {0x30D, "P.I.P.O. Register, 32 bits, bus version", "PiPo32", kNoPlace, 0},  // 69
    {0x311, "P.I.S.O. Register, 4 bits", "PiSo4", kNoPlace, 0},  // 70
    {0x312, "P.I.S.O. Register, 8 bits", "PiSo8", kNoPlace, 0},  // 71
    {0x313, "P.I.S.O. Register, 16 bits", "PiSo16", kNoPlace, 0},  // 72
    {0x315, "P.I.S.O. Register, 32 bits", "PiSo32", kNoPlace, 0},  // 73
    {0x319, "P.I.S.O. Register, 4 bits, bus version", "PiSo4", kNoPlace, 0},  // 74
    {0x31A, "P.I.S.O. Register, 8 bits, bus version", "PiSo8", kNoPlace, 0},  // 75
    {0x31B, "P.I.S.O. Register, 16 bits, bus version", "PiSo16", kNoPlace, 0},  // 76
    {0x31D, "P.I.S.O. Register, 32 bits, bus version", "PiSo32", kNoPlace, 0},  // 77
    {0x321, "S.I.P.O. Register, 4 bits", "SiPo4", kNoPlace, 0},  // 78
    {0x322, "S.I.P.O. Register, 8 bits", "SiPo8", kNoPlace, 0},  // 79
    {0x323, "S.I.P.O. Register, 16 bits", "SiPo16", kNoPlace, 0},  // 80
    {0x325, "S.I.P.O. Register, 32 bits", "SiPo32", kNoPlace, 0},  // 81
    {0x329, "S.I.P.O. Register, 4 bits, bus version", "SiPo4", kNoPlace, 0},  // 82
    {0x32A, "S.I.P.O. Register, 8 bits, bus version", "SiPo8", kNoPlace, 0},  // 83
    {0x32B, "S.I.P.O. Register, 16 bits, bus version", "SiPo16", kNoPlace, 0},  // 84
    {0x32D, "S.I.P.O. Register, 32 bits, bus version", "SiPo32", kNoPlace, 0},  // 85
    {0x331, "Universal Register, 4 bits", "Univ4", kNoPlace, 0},  // 86
    {0x332, "Universal Register, 8 bits", "Univ8", kNoPlace, 0},  // 87
    {0x333, "Universal Register, 16 bits", "Univ16", kNoPlace, 0},  // 88
    {0x335, "Universal Register, 32 bits", "Univ32", kNoPlace, 0},  // 89
    {0x339, "Universal Register, 4 bits, bus version", "Univ4", kNoPlace, 0},  // 90
    {0x33A, "Universal Register, 8 bits, bus version", "Univ8", kNoPlace, 0},  // 91
    {0x33B, "Universal Register, 16 bits, bus version", "Univ16", kNoPlace, 0},  // 92
    {0x33D, "Universal Register, 32 bits, bus version", "Univ32", kNoPlace, 0},  // 93
    {0x038, "Wire", "", kNoPlace, 0},  // 94
    {0x0C8, "Bus", "", kNoPlace, 0},  // 95
    {0x039, "Node (Wire)", "", kNoPlace, 0},  // 96
    {0x0C9, "Node (Bus)", "", kNoPlace, 0},  // 97
    {0x0CB, "Bus Tap", "", kNoPlace, 0},  // 98
    {0x0CC, "Bus Split", "", kNoPlace, 0},  // 99
    {0x03C, "\"High Level\"", "High", kNoPlace, 0},  // 100
    {0x03D, "\"Low Level\"", "Low", kNoPlace, 0},  // 101
    {0x03A, "Clock Generator", "", kNoPlace, 0},  // 102
    {0x03B, "Input Switch", "", kNoPlace, 0},  // 103
    {0x0FA, "Input Push-Button", "", kNoPlace, 0},  // 104
    {0x0AF, "Input Dip-Switches (4 bits)", "", kNoPlace, 0},  // 105
    {0x0F1, "Input Dip-Switches (4 bits), bus version", "", kNoPlace, 0},  // 106
    {0x0AB, "Input Dip-Switches (8 bits)", "", kNoPlace, 0},  // 107
    {0x0F2, "Input Dip-Switches (8 bits), bus version", "", kNoPlace, 0},  // 108
    {0x03E, "One bit Display", "", kNoPlace, 0},  // 109
    {0x041, "Binary Test Point", "", kNoPlace, 0},  // 110
    {0x0A9, "Output Display (4 leds)", "", kNoPlace, 0},  // 111
    {0x0F3, "Output Display (4 leds), bus version", "", kNoPlace, 0},  // 112
    {0x0AC, "Output Display (8 leds)", "", kNoPlace, 0},  // 113
    {0x0F4, "Output Display (8 leds), bus version", "", kNoPlace, 0},  // 114
    {0x040, "One Digit Hex Display", "", kNoPlace, 0},  // 115
    {0x0F5, "One Digit Hex Display, bus version", "", kNoPlace, 0},  // 116
    {0x0AD, "Two Digit Hex Display", "", kNoPlace, 0},  // 117
    {0x0F6, "Two Digit Hex Display, bus version", "", kNoPlace, 0},  // 118
    {0x037, "Custom FSM", "MSF", {{{-2, -35}, {-23, -7}, {-14, 32}, {7, 5}}}, 0},  // 119
    {0x036, "VEX8 Micro-Computer", "", kNoPlace, 0},  // 120
    {0x0AA, "Cyclic Interrupt Timer", "Timer", kNoPlace, 0},  // 121
    {0x0A0, "Text Box", "", kNoPlace, 0},  // 122
    {0x001, "NOT [obsolete library]", "", kNoPlace, 0},  // 123
    {0x002, "AND (2 Inputs) [obsolete library]", "", kNoPlace, 0},  // 124
    {0x003, "AND (3 Inputs) [obsolete library]", "", kNoPlace, 0},  // 125
    {0x004, "AND (4 Inputs) [obsolete library]", "", kNoPlace, 0},  // 126
    {0x069, "AND (5 Inputs) [obsolete library]", "", kNoPlace, 0},  // 127
    {0x06A, "AND (6 Inputs) [obsolete library]", "", kNoPlace, 0},  // 128
    {0x06C, "AND (8 Inputs) [obsolete library]", "", kNoPlace, 0},  // 129
    {0x005, "NAND (2 Inputs) [obsolete library]", "", kNoPlace, 0},  // 130
    {0x006, "NAND (3 Inputs) [obsolete library]", "", kNoPlace, 0},  // 131
    {0x007, "NAND (4 Inputs) [obsolete library]", "", kNoPlace, 0},  // 132
    {0x073, "NAND (5 Inputs) [obsolete library]", "", kNoPlace, 0},  // 133
    {0x074, "NAND (6 Inputs) [obsolete library]", "", kNoPlace, 0},  // 134
    {0x076, "NAND (8 Inputs) [obsolete library]", "", kNoPlace, 0},  // 135
    {0x008, "OR (2 Inputs) [obsolete library]", "", kNoPlace, 0},  // 136
    {0x009, "OR (3 Inputs) [obsolete library]", "", kNoPlace, 0},  // 137
    {0x00A, "OR (4 Inputs) [obsolete library]", "", kNoPlace, 0},  // 138
    {0x07D, "OR (5 Inputs) [obsolete library]", "", kNoPlace, 0},  // 139
    {0x07E, "OR (6 Inputs) [obsolete library]", "", kNoPlace, 0},  // 140
    {0x080, "OR (8 Inputs) [obsolete library]", "", kNoPlace, 0},  // 141
    {0x00F, "NOR (2 Inputs) [obsolete library]", "", kNoPlace, 0},  // 142
    {0x010, "NOR (3 Inputs) [obsolete library]", "", kNoPlace, 0},  // 143
    {0x011, "NOR (4 Inputs) [obsolete library]", "", kNoPlace, 0},  // 144
    {0x091, "NOR (5 Inputs) [obsolete library]", "", kNoPlace, 0},  // 145
    {0x092, "NOR (6 Inputs) [obsolete library]", "", kNoPlace, 0},  // 146
    {0x094, "NOR (8 Inputs) [obsolete library]", "", kNoPlace, 0},  // 147
    {0x00C, "EXOR (2 Inputs) [obsolete library]", "", kNoPlace, 0},  // 148
    {0x00D, "EXOR (3 Inputs) [obsolete library]", "", kNoPlace, 0},  // 149
    {0x00E, "EXOR (4 Inputs) [obsolete library]", "", kNoPlace, 0},  // 150
    {0x087, "EXOR (5 Inputs) [obsolete library]", "", kNoPlace, 0},  // 151
    {0x088, "EXOR (6 Inputs) [obsolete library]", "", kNoPlace, 0},  // 152
    {0x08A, "EXOR (8 Inputs) [obsolete library]", "", kNoPlace, 0},  // 153
    {0x012, "Flip-flop D (Pet) [obsolete library]", "D-pet", kNoPlace, 0},  // 154
    {0x013, "Flip-flop D (Net) [obsolete library]", "D-net", kNoPlace, 0},  // 155
    {0x014, "Flip-flop JK (Pet) [obsolete library]", "JK-pet", kNoPlace, 0},  // 156
    {0x015, "Flip-flop JK (Net) [obsolete library]", "JK-net", kNoPlace, 0},  // 157
    {0x016, "Flip-flop SR [obsolete library]", "SR", kNoPlace, 0},  // 158
    {0x020, "Multiplexer, 2->1 [obsolete library]", "Mux 2 -1", kNoPlace, 0},  // 159
    {0x021, "Multiplexer, 4->1 [obsolete library]", "Mux 4 -1", kNoPlace, 0},  // 160
    {0x022, "Multiplexer, 8->1 [obsolete library]", "Mux 8 -1", kNoPlace, 0},  // 161
    {0x023, "De-multiplexer, 1->2 [obsolete library]", "DeMux 1-2", kNoPlace, 0},  // 162
    {0x024, "De-multiplexer, 1->4 [obsolete library]", "DeMux 1-4", kNoPlace, 0},  // 163
    {0x025, "De-multiplexer, 1->8 [obsolete library]", "DeMux 1-8", kNoPlace, 0},  // 164
    {0x01A, "Decoder, 2->4 [obsolete library]", "Dec 2-4", kNoPlace, 0},  // 165
    {0x01B, "Decoder, 3->8 [obsolete library]", "Dec 3-8", kNoPlace, 0},  // 166
    {0x01C, "Decoder, '138 style [obsolete library]", "'138", kNoPlace, 0},  // 167
    {0x019, "Priority Encoder, '147 style [obsolete library]", "'147", kNoPlace, 0},  // 168
    {0x02A, "S.I.S.O. Register, 2 bits [obsolete library]", "SiSo2", kNoPlace, 0},  // 169
    {0x02B, "P.I.S.O. Register, 2 bits [obsolete library]", "PiSo2", kNoPlace, 0},  // 170
    {0x02C, "S.I.P.O. Register, 2 bits [obsolete library]", "SiPo2", kNoPlace, 0},  // 171
    {0x02E, "S.I.S.O. Register, 4 bits [obsolete library]", "SiSo4", kNoPlace, 0},  // 172
    {0x02F, "P.I.S.O. Register, 4 bits [obsolete library]", "PiSo4", kNoPlace, 0},  // 173
    {0x030, "S.I.P.O. Register, 4 bits [obsolete library]", "SiPo4", kNoPlace, 0},  // 174
    {0x032, "S.I.S.O. Register, 8 bits [obsolete library]", "SiSo8", kNoPlace, 0},  // 175
    {0x033, "P.I.S.O. Register, 8 bits [obsolete library]", "PiSo8", kNoPlace, 0},  // 176
    {0x034, "S.I.P.O. Register, 8 bits [obsolete library]", "SiPo8", kNoPlace, 0},  // 177
    {0x02D, "Universal Register, 2 bits [obsolete library]", "Univ2", kNoPlace, 0},  // 178
    {0x031, "Universal Register, 4 bits [obsolete library]", "Univ4", kNoPlace, 0},  // 179
    {0x035, "Universal Register, 8 bits [obsolete library]", "Univ8", kNoPlace, 0},  // 180
    {0x0DA, "P.I.P.O. Register, 2 bits [obsolete library]", "Pipo2", kNoPlace, 0},  // 181
    {0x0DB, "P.I.P.O. Register, 4 bits [obsolete library]", "Pipo4", kNoPlace, 0},  // 182
    {0x0DC, "P.I.P.O. Register, 8 bits [obsolete library]", "Pipo8", kNoPlace, 0},  // 183
    {0x026, "Up/Down Counter, 2 bits [obsolete library]", "Cnt2", kNoPlace, 0},  // 184
    {0x027, "Up/Down Counter, 4 bits [obsolete library]", "Cnt4", kNoPlace, 0},  // 185
    {0x028, "Up/Down Counter, 8 bits [obsolete library]", "Cnt8", kNoPlace, 0},  // 186
    {0x03F, "Hex Display [obsolete library]", "", kNoPlace, 0},  // 187
    {0x0F0, "Adder, 4 bits [obsolete library]", "Adder 4", kNoPlace, 0},  // 188
}};
// clang-format on

constexpr std::array<uint64_t, kKindCount> MakeCodes() {
  // Each code moves up to bit 20, leaving the low 20 bits zero: kind 0 with 0x100 becomes
  // 0x10000000 and kind 44 with 0x43F becomes 0x43F00000. KindOfIdentifier undoes this by masking
  // and shifting back.
  std::array<uint64_t, kKindCount> codes{};
  // The widening to 64 bits comes before the shift; a uint16_t would otherwise be promoted to int,
  // where a code of 0x800 or more runs into the sign bit.
  for (int k = 0; k < kKindCount; ++k) codes[k] = uint64_t{kKinds[k].Code} << 20;
  return codes;
}

constexpr std::array<TComponentLabels, kKindCount> MakeLabels() {
  std::array<TComponentLabels, kKindCount> labels{};
  // The caption goes before the display name here, the reverse of their order in the row. Both are
  // string views, so the compiler would accept them swapped.
  for (int k = 0; k < kKindCount; ++k)
    labels[k] = TComponentLabels{kKinds[k].Place, kKinds[k].SizeStep, kKinds[k].Caption, kKinds[k].DisplayName};
  return labels;
}

// Kind of every 12-bit code, -1 where none.
struct TCodeIndex {
  // Holds 4096 entries, one per 12-bit code, so a lookup is one array access instead of a search
  // over the rows. The signed element type has room for -1 beside the kind numbers.
  std::array<int16_t, 0x1000> Kind{};
  TCodeIndex() {
    // Zero is a valid kind, so the zeros from the initialiser cannot mark an unused code; without
    // this fill, unknown codes would read as kind 0, the buffer.
    Kind.fill(-1);
    // Running downwards lets the lowest kind win if two rows ever share a code, because it is
    // written last.
    for (int k = kKindCount - 1; k >= 0; --k) Kind[kKinds[k].Code] = static_cast<int16_t>(k);
  }
};

// Builds the pin tables on the first call and hands out the same object from then on. The language
// runs the initialisation of a local static once, even if several threads arrive together.
// Building on demand also means that a caller running during the static initialisation of another
// source file gets filled tables.
const catalog::TKindTables& Tables() {
  static const catalog::TKindTables tables = [] {
    catalog::TKindTables t;
    catalog::AddGateTables(t);
    catalog::AddBlockTables(t);
    catalog::AddRegisterTables(t);
    catalog::AddDeviceTables(t);
    return t;
  }();
  return tables;
}

}  // namespace

// MakeCodes is constexpr and reads constexpr data, so the array is filled before any dynamic
// initialisation runs, and code in other files can read it during its own start-up.
const std::array<uint64_t, kKindCount> ComponentCodes = MakeCodes();
const std::array<TComponentLabels, kKindCount> ComponentLabels = MakeLabels();

// Gives a view straight into the static tables, with no copy. The view stays valid until those
// tables are destroyed at program exit, and the caller can only read through it.
std::span<const TCompPinRecord> CatalogPinRecords(int kind) {
  // Guards the index below: the -1 that KindOfIdentifier returns for an unknown identifier leads
  // to an empty span, so callers can pass that result on without a test.
  if (kind < 0 || kind >= kKindCount) return {};
  return Tables()[kind];
}

// Gives each kind its own shared copy of the records, so holders of a table keep it alive by
// themselves. A second call replaces the pointers, while arrays from the first live on as long as
// someone still holds them. The argument needs room for kKindCount entries.
void BuildCatalogPinTables(TCompPinTables& tables) {
  for (int k = 0; k < kKindCount; ++k) {
    auto records = CatalogPinRecords(k);
    // A kind without records gets a pointer to an empty array, not a null pointer, so readers can
    // take its size directly. The array is const because several holders may share it.
    tables[k] = std::make_shared<const TCompPinArray>(records.begin(), records.end());
  }
}

// Finds the kind from bits 20 to 35 and ignores the rest, so identifiers of one kind can differ in
// the low 20 bits. For 0x11200005 the masked field is 0x11200000, the shift leaves 0x112, and the
// index gives kind 2, the two-input AND.
int KindOfIdentifier(uint64_t id) {
  static const TCodeIndex index;
  const uint64_t field = id & 0xFFFF00000ull;
  // The mask lets 16 bits through but the index covers 12. This test rejects fields from
  // 0x100000000 up, so 0x110000000 gives -1 instead of reading entry 0x1100, past the end of the
  // array.
  if (field >= (uint64_t{0x1000} << 20)) return -1;
  return index.Kind[field >> 20];
}

// Counts slots, not usable pins: the D flip-flop (Pet) answers 8 although two of its slots are
// Empty(). A kind that lies outside the catalogue and in neither set gives 0.
int PinSlotCount(int kind) {
  // Segments and nodes have fixed counts and return before the pin tables are consulted, so
  // changing a table entry for them would not alter this result.
  if (SegmentKinds.Contains(kind)) return 3;
  if (NodeKinds.Contains(kind)) return 5;
  return static_cast<int>(CatalogPinRecords(kind).size());
}

namespace catalog {

// Starts a record with the values common to ordinary pins, width 1 among them, and returns it by
// value, so that the tables can chain modifiers such as Bus, NameAt or Ordinal on it. What is not
// set here keeps the default of TPin. The name comes last and can be left out, as BusEnd does.
TPin MakePin(uint8_t direction, int32_t kernelPin, int32_t ordinal, uint8_t style, int32_t x, int32_t y,
             std::string_view name) {
  TPin p;
  p.R.KernelPin = kernelPin;
  p.R.PinOrdinal = ordinal;
  p.R.Direction = direction;
  p.R.Width = 1;
  p.R.Style = style;
  p.R.X = x;
  p.R.Y = y;
  // The size tells an unnamed pin from a named one: kNoPinName for an empty name, else 0. A
  // modifier can still override it, as DipSwitches4Bus does when it passes a name together with
  // kNoPinName.
  p.R.NameSize = name.empty() ? kNoPinName : 0;
  p.R.PinName = name;
  return p;
}

// Placeholder for a slot with no pin. It keeps the later slots at their index: in the D flip-flop
// (Pet), Empty() at slots 0 and 3 puts Ck at 1 and Q at 6. Apart from the name size it has the
// defaults of TPin.
TPin Empty() {
  TPin p;
  p.R.NameSize = kNoPinName;
  return p;
}

}  // namespace catalog

}  // namespace zelk
