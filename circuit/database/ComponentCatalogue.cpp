// The component catalogue: codes, names and captions of every kind, and the
// one-time assembly of the per-family pin tables.

#include "circuit/database/ComponentCatalogue.h"

#include <mutex>
#include <set>
#include <string>
#include <variant>

namespace zelk {

namespace {

// Caption placement of kinds that draw no caption.
constexpr std::array<TCaptionPlace, 4> kNoPlace{};

// One line of the catalogue. The position of a row in kKinds is the kind number, which MakeCodes,
// MakeLabels and TCodeIndex all rely on, so a row inserted in the middle would renumber the kinds
// after it. The placement is already worked out per orientation when the row is built, and the
// texts are views of string literals, which last as long as the program.
struct TKindRow {
  // Must stay below 1000h, since TCodeIndex uses it unchecked as an index into its array.
  uint16_t Code;
  std::string_view DisplayName;
  std::string_view Caption;
  std::array<TCaptionPlace, 4> Place;
  // Sets the caption's font height, (SizeStep + 10) / 4 grid units: 2.5 units at 0 and 2.25 at -1.
  int32_t SizeStep;
};

// Placement rules of the captions.  A caption is drawn with its top-left
// corner at the placement of the symbol's orientation; orientation r turns
// the symbol by r quarter turns counter-clockwise.

// Placement written out per orientation.
struct TGiven {
  // Top-left corners for orientations 0 to 3, copied unchanged into the row. Neither the caption's
  // text nor its size shifts them, so a new caption or step may need new numbers here.
  std::array<TCaptionPlace, 4> Place;
  int32_t Step;
};

// Caption centred on a point of the symbol (half grid units, orientation 0),
// which turns with the symbol while the text stays upright.
struct TCentred {
  // The y axis points down: {12, -10} lies 6 grid units to the right of the origin and 5 above it.
  int32_t HX, HY;
  // Takes part in the placement as well as in the font size, because the text extent that is
  // centred grows with it.
  int32_t Step;
};

// Sides of a symbol that carry pins, in orientation 0.
constexpr uint8_t kLeftSide = 1, kRightSide = 2, kTopSide = 4, kBottomSide = 8;
// With these sides the caption goes below in orientation 2 alone. The quarter turns give left,
// right, bottom; then top, right, bottom; then left, right, top; then left, top, bottom. The third
// set is the one with pins on top and none at the bottom.
constexpr uint8_t kTimerSides = kLeftSide | kRightSide | kBottomSide;

// A device whose caption is its own name: the name stands above the turned
// outline, or below it when pins come out of the top (and not the bottom) in
// that orientation.
struct TBeside {
  std::array<int32_t, 4> Outline;  // left, top, right, bottom
  // A mask of the side bits above for orientation 0; Place turns it together with the outline.
  uint8_t Sides;
  int32_t Step;
};

// Rounds towards minus infinity, where plain C++ division cuts towards zero. For -22 / 4 the
// quotient is -5 with remainder -2; the signs differ, so the result is -6. Coordinates left of or
// above the origin are negative, and cutting them would pull captions towards it. The divisor must
// not be 0.
constexpr int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
// Nearest whole grid unit of a length in quarter units.
constexpr int32_t RoundQuarters(int32_t q) { return FloorDiv(q + 2, 4); }

// Text extent in quarter grid units: the caption font is (Step + 10) / 4
// grid units high, a character about half as wide.
constexpr int32_t TextHeightQ(int32_t step) { return step + 10; }
// Counts bytes as characters, which holds for the plain ASCII captions of the table. "Mux 4-1" at
// step -1 gives 7 * 9 / 2 = 31 quarter units, the odd half being dropped.
constexpr int32_t TextWidthQ(std::string_view text, int32_t step) {
  return static_cast<int32_t>(text.size()) * TextHeightQ(step) / 2;
}

// Turns the centre point and then steps back by half the text extent to reach the top-left corner.
// "Mux 4-1" with {12, -10, -1} has an extent of 31 by 9 quarters. In orientation 0, x is 24 - 15 =
// 9 quarters, rounded to 2, and y is -20 - 4 = -24 quarters, giving -6.
constexpr std::array<TCaptionPlace, 4> Place(const TCentred& c, std::string_view caption) {
  // With y pointing down, a quarter turn counter-clockwise takes (x, y) to (y, -x). The two tables
  // hold this point after 0, 1, 2 and 3 turns, so {12, -10} becomes (-10, -12) in orientation 1.
  const int32_t hx[4] = {c.HX, c.HY, -c.HX, -c.HY};
  const int32_t hy[4] = {c.HY, -c.HX, -c.HY, c.HX};
  std::array<TCaptionPlace, 4> place{};
  // Doubling turns half units into quarter units, the measure of the text extent. The same width
  // and height are subtracted in all four passes, because the text does not turn with the symbol.
  for (int r = 0; r < 4; ++r)
    place[r] = {RoundQuarters(2 * hx[r] - TextWidthQ(caption, c.Step) / 2),
                RoundQuarters(2 * hy[r] - TextHeightQ(c.Step) / 2)};
  return place;
}

// Walks through the four orientations, turning outline and pin sides by a quarter after each
// placement. The caption's text plays no part, as it starts at the left edge of the outline. For
// "High" with {1, -4, 8, 0} and a pin on the right, orientation 0 gives (1, -7). One turn makes
// the outline {-4, -8, 0, -1} with the pin on top, so the caption goes below, to (-4, 0).
constexpr std::array<TCaptionPlace, 4> Place(const TBeside& b) {
  std::array<TCaptionPlace, 4> place{};
  auto [l, t, r, bottom] = b.Outline;
  uint8_t sides = b.Sides;
  // The text height rounded up to whole grid units, so that the name does not reach into the
  // outline: at step 0 it is 13 / 4 = 3 units for a height of 2.5.
  const int32_t above = (TextHeightQ(b.Step) + 3) / 4;
  for (int o = 0; o < 4; ++o) {
    // Pins on both top and bottom also put the name above, since neither place is then free of
    // them.
    place[o] = (sides & kTopSide) == 0 || (sides & kBottomSide) != 0 ? TCaptionPlace{l, t - above}
                                                                     : TCaptionPlace{l, bottom + 1};
    // A quarter turn: left goes to the bottom, bottom to the right, right
    // to the top, top to the left.
    const int32_t nl = t, nt = -r, nr = bottom, nb = -l;
    // The new edges were computed beforehand because each comes from another old edge; assigning
    // them one by one would mix turned and unturned values.
    l = nl, t = nt, r = nr, bottom = nb;
    // The sides must turn in the same pass as the outline, or the next placement would test the
    // pins of a different orientation.
    sides = static_cast<uint8_t>(((sides & kLeftSide) ? kBottomSide : 0) | ((sides & kBottomSide) ? kRightSide : 0) |
                                 ((sides & kRightSide) ? kTopSide : 0) | ((sides & kTopSide) ? kLeftSide : 0));
  }
  return place;
}

// The type of the last argument selects the overload, and with it the placement rule. The
// defaulted monostate catches rows that leave it out: they get zero placements and step 0.
constexpr TKindRow Row(uint16_t code, std::string_view name, std::string_view caption, std::monostate = {}) {
  return {code, name, caption, kNoPlace, 0};
}
// Takes over placement and step as written.
constexpr TKindRow Row(uint16_t code, std::string_view name, std::string_view caption, const TGiven& g) {
  return {code, name, caption, g.Place, g.Step};
}
// The caption is needed for the placement too, as its length moves the top-left corner. Changing a
// caption in the table therefore recentres it without further edits.
constexpr TKindRow Row(uint16_t code, std::string_view name, std::string_view caption, const TCentred& c) {
  return {code, name, caption, Place(c, caption), c.Step};
}
// Many of these rows have an empty caption but still get a placement, because it depends on the
// outline and the pin sides, not on the text.
constexpr TKindRow Row(uint16_t code, std::string_view name, std::string_view caption, const TBeside& b) {
  return {code, name, caption, Place(b), b.Step};
}

// Every flip-flop has the same box and places its caption outside it, below
// the outputs; the plain 4-bit counter has the box of its bus version.
constexpr TGiven kFlipFlopPlace{{{{8, 0}, {-9, -14}, {-4, 12}, {4, 12}}}, 0};
constexpr TGiven kCounter4Place{{{{10, -8}, {-9, -12}, {-14, 6}, {5, 10}}}, 0};

// clang-format off
constexpr std::array<TKindRow, kKindCount> kKinds{{
    Row(0x100, "BUFFER", ""),  // 0
    Row(0x101, "NOT", ""),  // 1
    Row(0x112, "AND (2 Inputs)", ""),  // 2
    Row(0x113, "AND (3 Inputs)", ""),  // 3
    Row(0x114, "AND (4 Inputs)", ""),  // 4
    Row(0x115, "AND (5 Inputs)", ""),  // 5
    Row(0x116, "AND (6 Inputs)", ""),  // 6
    Row(0x118, "AND (8 Inputs)", ""),  // 7
    Row(0x122, "NAND (2 Inputs)", ""),  // 8
    Row(0x123, "NAND (3 Inputs)", ""),  // 9
    Row(0x124, "NAND (4 Inputs)", ""),  // 10
    Row(0x125, "NAND (5 Inputs)", ""),  // 11
    Row(0x126, "NAND (6 Inputs)", ""),  // 12
    Row(0x128, "NAND (8 Inputs)", ""),  // 13
    Row(0x132, "OR (2 Inputs)", ""),  // 14
    Row(0x133, "OR (3 Inputs)", ""),  // 15
    Row(0x134, "OR (4 Inputs)", ""),  // 16
    Row(0x135, "OR (5 Inputs)", ""),  // 17
    Row(0x136, "OR (6 Inputs)", ""),  // 18
    Row(0x138, "OR (8 Inputs)", ""),  // 19
    Row(0x142, "NOR (2 Inputs)", ""),  // 20
    Row(0x143, "NOR (3 Inputs)", ""),  // 21
    Row(0x144, "NOR (4 Inputs)", ""),  // 22
    Row(0x145, "NOR (5 Inputs)", ""),  // 23
    Row(0x146, "NOR (6 Inputs)", ""),  // 24
    Row(0x148, "NOR (8 Inputs)", ""),  // 25
    Row(0x152, "EXOR (2 Inputs)", ""),  // 26
    Row(0x153, "EXOR (3 Inputs)", ""),  // 27
    Row(0x154, "EXOR (4 Inputs)", ""),  // 28
    Row(0x155, "EXOR (5 Inputs)", ""),  // 29
    Row(0x156, "EXOR (6 Inputs)", ""),  // 30
    Row(0x158, "EXOR (8 Inputs)", ""),  // 31
    Row(0x401, "Multiplexer, 2 -> 1", "Mux 2-1", TGiven{{{{3, -6}, {-11, -7}, {-9, 4}, {5, 5}}}, -1}),  // 32
    Row(0x402, "Multiplexer, 4 -> 1", "Mux 4-1", TCentred{12, -10, -1}),  // 33
    Row(0x403, "Multiplexer, 8 -> 1", "Mux 8-1", TCentred{12, -10, -1}),  // 34
    Row(0x404, "Multiplexer, 16 -> 1", "Mux 16-1", TCentred{14, -10, -1}),  // 35
    Row(0x411, "De-Multiplexer, 1 -> 2", "Dex 1-2", TCentred{12, -10, -1}),  // 36
    Row(0x412, "De-Multiplexer, 1 -> 4", "Dex 1-4", TCentred{12, -10, -1}),  // 37
    Row(0x413, "De-Multiplexer, 1 -> 8", "Dex 1-8", TCentred{12, -10, -1}),  // 38
    Row(0x414, "De-Multiplexer, 1 -> 16", "Dex 1-16", TCentred{14, -10, -1}),  // 39
    Row(0x422, "Decoder, 2 -> 4", "Dec 2-4", TCentred{12, -10, -1}),  // 40
    Row(0x423, "Decoder, 3 -> 8", "Dec 3-8", TCentred{12, -10, -1}),  // 41
    Row(0x424, "Decoder, 4 -> 16", "Dec 4-16", TCentred{14, -10, -1}),  // 42
    Row(0x42F, "Decoder, '138 style", "'138", TCentred{12, -10, -1}),  // 43
    Row(0x43F, "Priority Encoder, '147 style", "'147", TCentred{16, -10, -1}),  // 44
    Row(0x210, "Flip-flop D (Pet)", "D-pet", kFlipFlopPlace),  // 45
    Row(0x211, "Flip-flop D (Net)", "D-net", kFlipFlopPlace),  // 46
    Row(0x212, "Flip-flop E (Pet)", "E-pet", kFlipFlopPlace),  // 47
    Row(0x213, "Flip-flop E (Net)", "E-net", kFlipFlopPlace),  // 48
    Row(0x215, "Flip-flop JK (Pet)", "JK-pet", kFlipFlopPlace),  // 49
    Row(0x216, "Flip-flop JK (Net)", "JK-net", kFlipFlopPlace),  // 50
    Row(0x222, "Flip-flop SR", "SR", kFlipFlopPlace),  // 51
    Row(0x223, "Flip-flop SR-Latch", "SR-latch", kFlipFlopPlace),  // 52
    Row(0x225, "Flip-flop D-Latch", "D-latch", kFlipFlopPlace),  // 53
    Row(0x251, "Presettable Up/Down Counter, 4 bits", "Cnt4", kCounter4Place),  // 54
    Row(0x252, "Presettable Up/Down Counter, 8 bits", "Cnt8", TCentred{30, -14, 0}),  // 55
    Row(0x253, "Presettable Up/Down Counter, 16 bits", "Cnt16", TCentred{46, -14, 0}),  // 56
    Row(0x254, "Presettable Up/Down Counter, 32 bits", "Cnt32", TCentred{78, -14, 0}),  // 57
    Row(0x261, "Presettable Up/Down Counter, 4 bits, bus version", "Cnt4", kCounter4Place),  // 58
    Row(0x262, "Presettable Up/Down Counter, 8 bits, bus version", "Cnt8", TCentred{26, -14, 0}),  // 59
    Row(0x263, "Presettable Up/Down Counter, 16 bits, bus version", "Cnt16", TCentred{30, -14, 0}),  // 60
    Row(0x264, "Presettable Up/Down Counter, 32 bits, bus version", "Cnt32", TCentred{34, -14, 0}),  // 61
    Row(0x301, "P.I.P.O. Register, 4 bits", "PiPo4", TCentred{18, -12, 0}),  // 62
    Row(0x302, "P.I.P.O. Register, 8 bits", "PiPo8", TCentred{26, -12, 0}),  // 63
    Row(0x303, "P.I.P.O. Register, 16 bits", "PiPo16", TCentred{42, -12, 0}),  // 64
    Row(0x305, "P.I.P.O. Register, 32 bits", "PiPo32", TCentred{74, -12, 0}),  // 65
    Row(0x309, "P.I.P.O. Register, 4 bits, bus version", "PiPo4", TCentred{16, -12, 0}),  // 66
    Row(0x30A, "P.I.P.O. Register, 8 bits, bus version", "PiPo8", TCentred{20, -12, 0}),  // 67
    Row(0x30B, "P.I.P.O. Register, 16 bits, bus version", "PiPo16", TCentred{24, -12, 0}),  // 68
    Row(0x30D, "P.I.P.O. Register, 32 bits, bus version", "PiPo32", TCentred{28, -12, 0}),  // 69
    Row(0x311, "P.I.S.O. Register, 4 bits", "PiSo4", TCentred{20, -12, 0}),  // 70
    Row(0x312, "P.I.S.O. Register, 8 bits", "PiSo8", TCentred{28, -12, 0}),  // 71
    Row(0x313, "P.I.S.O. Register, 16 bits", "PiSo16", TCentred{44, -12, 0}),  // 72
    Row(0x315, "P.I.S.O. Register, 32 bits", "PiSo32", TCentred{76, -12, 0}),  // 73
    Row(0x319, "P.I.S.O. Register, 4 bits, bus version", "PiSo4", TCentred{18, -12, 0}),  // 74
    Row(0x31A, "P.I.S.O. Register, 8 bits, bus version", "PiSo8", TCentred{22, -12, 0}),  // 75
    Row(0x31B, "P.I.S.O. Register, 16 bits, bus version", "PiSo16", TCentred{26, -12, 0}),  // 76
    Row(0x31D, "P.I.S.O. Register, 32 bits, bus version", "PiSo32", TCentred{30, -12, 0}),  // 77
    Row(0x321, "S.I.P.O. Register, 4 bits", "SiPo4", TCentred{20, -11, 0}),  // 78
    Row(0x322, "S.I.P.O. Register, 8 bits", "SiPo8", TCentred{28, -11, 0}),  // 79
    Row(0x323, "S.I.P.O. Register, 16 bits", "SiPo16", TCentred{44, -11, 0}),  // 80
    Row(0x325, "S.I.P.O. Register, 32 bits", "SiPo32", TCentred{76, -11, 0}),  // 81
    Row(0x329, "S.I.P.O. Register, 4 bits, bus version", "SiPo4", TCentred{18, -11, 0}),  // 82
    Row(0x32A, "S.I.P.O. Register, 8 bits, bus version", "SiPo8", TCentred{22, -11, 0}),  // 83
    Row(0x32B, "S.I.P.O. Register, 16 bits, bus version", "SiPo16", TCentred{26, -11, 0}),  // 84
    Row(0x32D, "S.I.P.O. Register, 32 bits, bus version", "SiPo32", TCentred{30, -11, 0}),  // 85
    Row(0x331, "Universal Register, 4 bits", "Univ4", TCentred{20, -14, 0}),  // 86
    Row(0x332, "Universal Register, 8 bits", "Univ8", TCentred{28, -14, 0}),  // 87
    Row(0x333, "Universal Register, 16 bits", "Univ16", TCentred{44, -14, 0}),  // 88
    Row(0x335, "Universal Register, 32 bits", "Univ32", TCentred{76, -14, 0}),  // 89
    Row(0x339, "Universal Register, 4 bits, bus version", "Univ4", TCentred{18, -14, 0}),  // 90
    Row(0x33A, "Universal Register, 8 bits, bus version", "Univ8", TCentred{22, -14, 0}),  // 91
    Row(0x33B, "Universal Register, 16 bits, bus version", "Univ16", TCentred{26, -14, 0}),  // 92
    Row(0x33D, "Universal Register, 32 bits, bus version", "Univ32", TCentred{30, -14, 0}),  // 93
    Row(0x038, "Wire", ""),  // 94
    Row(0x0C8, "Bus", ""),  // 95
    Row(0x039, "Node (Wire)", ""),  // 96
    Row(0x0C9, "Node (Bus)", ""),  // 97
    Row(0x0CB, "Bus Tap", ""),  // 98
    Row(0x0CC, "Bus Split", ""),  // 99
    Row(0x03C, "\"High Level\"", "High", TBeside{{1, -4, 8, 0}, kRightSide, 0}),  // 100
    Row(0x03D, "\"Low Level\"", "Low", TBeside{{1, -6, 7, 1}, kTopSide, 0}),  // 101
    Row(0x03A, "Clock Generator", "", TBeside{{1, -9, 14, 1}, kRightSide, 0}),  // 102
    Row(0x03B, "Input Switch", "", TBeside{{1, -9, 14, 1}, kRightSide, 0}),  // 103
    Row(0x0FA, "Input Push-Button", "", TBeside{{1, -9, 14, 1}, kRightSide, 0}),  // 104
    Row(0x0AF, "Input Dip-Switches (4 bits)", "", TBeside{{-1, -11, 12, 1}, kRightSide, 0}),  // 105
    Row(0x0F1, "Input Dip-Switches (4 bits), bus version", "", TBeside{{-1, -11, 12, 1}, kRightSide, 0}),  // 106
    Row(0x0AB, "Input Dip-Switches (8 bits)", "", TBeside{{-1, -19, 12, 1}, kRightSide, 0}),  // 107
    Row(0x0F2, "Input Dip-Switches (8 bits), bus version", "", TBeside{{-1, -19, 12, 1}, kRightSide, 0}),  // 108
    Row(0x03E, "One bit Display", "", TBeside{{-6, -9, 6, 1}, kLeftSide, 0}),  // 109
    Row(0x041, "Binary Test Point", ""),  // 110
    Row(0x0A9, "Output Display (4 leds)", "", TBeside{{-2, -11, 10, 1}, kLeftSide, 0}),  // 111
    Row(0x0F3, "Output Display (4 leds), bus version", "", TBeside{{-2, -11, 10, 1}, kLeftSide, 0}),  // 112
    Row(0x0AC, "Output Display (8 leds)", "", TBeside{{-2, -19, 10, 1}, kLeftSide, 0}),  // 113
    Row(0x0F4, "Output Display (8 leds), bus version", "", TBeside{{-2, -19, 10, 1}, kLeftSide, 0}),  // 114
    Row(0x040, "One Digit Hex Display", "", TBeside{{-2, -11, 10, 1}, kLeftSide, 0}),  // 115
    Row(0x0F5, "One Digit Hex Display, bus version", "", TBeside{{-2, -11, 10, 1}, kLeftSide, 0}),  // 116
    Row(0x0AD, "Two Digit Hex Display", "", TBeside{{-2, -19, 10, 1}, kLeftSide, 0}),  // 117
    Row(0x0F6, "Two Digit Hex Display, bus version", "", TBeside{{-2, -19, 10, 1}, kLeftSide, 0}),  // 118
    Row(0x037, "Custom FSM", "MSF", TGiven{{{{-2, -35}, {-23, -7}, {-14, 32}, {7, 5}}}, 0}),  // 119
    Row(0x036, "VEX8 Micro-Computer", ""),  // 120
    Row(0x0AA, "Cyclic Interrupt Timer", "Timer", TBeside{{-2, -15, 14, 2}, kTimerSides, 0}),  // 121
    Row(0x0A0, "Text Box", ""),  // 122
    Row(0x001, "NOT [obsolete library]", ""),  // 123
    Row(0x002, "AND (2 Inputs) [obsolete library]", ""),  // 124
    Row(0x003, "AND (3 Inputs) [obsolete library]", ""),  // 125
    Row(0x004, "AND (4 Inputs) [obsolete library]", ""),  // 126
    Row(0x069, "AND (5 Inputs) [obsolete library]", ""),  // 127
    Row(0x06A, "AND (6 Inputs) [obsolete library]", ""),  // 128
    Row(0x06C, "AND (8 Inputs) [obsolete library]", ""),  // 129
    Row(0x005, "NAND (2 Inputs) [obsolete library]", ""),  // 130
    Row(0x006, "NAND (3 Inputs) [obsolete library]", ""),  // 131
    Row(0x007, "NAND (4 Inputs) [obsolete library]", ""),  // 132
    Row(0x073, "NAND (5 Inputs) [obsolete library]", ""),  // 133
    Row(0x074, "NAND (6 Inputs) [obsolete library]", ""),  // 134
    Row(0x076, "NAND (8 Inputs) [obsolete library]", ""),  // 135
    Row(0x008, "OR (2 Inputs) [obsolete library]", ""),  // 136
    Row(0x009, "OR (3 Inputs) [obsolete library]", ""),  // 137
    Row(0x00A, "OR (4 Inputs) [obsolete library]", ""),  // 138
    Row(0x07D, "OR (5 Inputs) [obsolete library]", ""),  // 139
    Row(0x07E, "OR (6 Inputs) [obsolete library]", ""),  // 140
    Row(0x080, "OR (8 Inputs) [obsolete library]", ""),  // 141
    Row(0x00F, "NOR (2 Inputs) [obsolete library]", ""),  // 142
    Row(0x010, "NOR (3 Inputs) [obsolete library]", ""),  // 143
    Row(0x011, "NOR (4 Inputs) [obsolete library]", ""),  // 144
    Row(0x091, "NOR (5 Inputs) [obsolete library]", ""),  // 145
    Row(0x092, "NOR (6 Inputs) [obsolete library]", ""),  // 146
    Row(0x094, "NOR (8 Inputs) [obsolete library]", ""),  // 147
    Row(0x00C, "EXOR (2 Inputs) [obsolete library]", ""),  // 148
    Row(0x00D, "EXOR (3 Inputs) [obsolete library]", ""),  // 149
    Row(0x00E, "EXOR (4 Inputs) [obsolete library]", ""),  // 150
    Row(0x087, "EXOR (5 Inputs) [obsolete library]", ""),  // 151
    Row(0x088, "EXOR (6 Inputs) [obsolete library]", ""),  // 152
    Row(0x08A, "EXOR (8 Inputs) [obsolete library]", ""),  // 153
    Row(0x012, "Flip-flop D (Pet) [obsolete library]", "D-pet", TCentred{14, -8, -1}),  // 154
    Row(0x013, "Flip-flop D (Net) [obsolete library]", "D-net", TCentred{14, -8, -1}),  // 155
    Row(0x014, "Flip-flop JK (Pet) [obsolete library]", "JK-pet", TCentred{14, -8, -1}),  // 156
    Row(0x015, "Flip-flop JK (Net) [obsolete library]", "JK-net", TCentred{14, -8, -1}),  // 157
    Row(0x016, "Flip-flop SR [obsolete library]", "SR", TCentred{14, -8, -1}),  // 158
    Row(0x020, "Multiplexer, 2->1 [obsolete library]", "Mux 2 -1", TCentred{12, -16, -2}),  // 159
    Row(0x021, "Multiplexer, 4->1 [obsolete library]", "Mux 4 -1", TCentred{12, -16, -2}),  // 160
    Row(0x022, "Multiplexer, 8->1 [obsolete library]", "Mux 8 -1", TCentred{12, -16, -2}),  // 161
    Row(0x023, "De-multiplexer, 1->2 [obsolete library]", "DeMux 1-2", TCentred{12, -16, -2}),  // 162
    Row(0x024, "De-multiplexer, 1->4 [obsolete library]", "DeMux 1-4", TCentred{12, -16, -2}),  // 163
    Row(0x025, "De-multiplexer, 1->8 [obsolete library]", "DeMux 1-8", TCentred{12, -16, -2}),  // 164
    Row(0x01A, "Decoder, 2->4 [obsolete library]", "Dec 2-4", TCentred{12, -16, -2}),  // 165
    Row(0x01B, "Decoder, 3->8 [obsolete library]", "Dec 3-8", TCentred{12, -16, -2}),  // 166
    Row(0x01C, "Decoder, '138 style [obsolete library]", "'138", TCentred{12, -20, -2}),  // 167
    Row(0x019, "Priority Encoder, '147 style [obsolete library]", "'147", TCentred{12, -20, -2}),  // 168
    Row(0x02A, "S.I.S.O. Register, 2 bits [obsolete library]", "SiSo2", TCentred{20, -10, 0}),  // 169
    Row(0x02B, "P.I.S.O. Register, 2 bits [obsolete library]", "PiSo2", TCentred{20, -10, 0}),  // 170
    Row(0x02C, "S.I.P.O. Register, 2 bits [obsolete library]", "SiPo2", TCentred{20, -10, 0}),  // 171
    Row(0x02E, "S.I.S.O. Register, 4 bits [obsolete library]", "SiSo4", TCentred{20, -10, 0}),  // 172
    Row(0x02F, "P.I.S.O. Register, 4 bits [obsolete library]", "PiSo4", TCentred{20, -10, 0}),  // 173
    Row(0x030, "S.I.P.O. Register, 4 bits [obsolete library]", "SiPo4", TCentred{20, -10, 0}),  // 174
    Row(0x032, "S.I.S.O. Register, 8 bits [obsolete library]", "SiSo8", TCentred{20, -10, 0}),  // 175
    Row(0x033, "P.I.S.O. Register, 8 bits [obsolete library]", "PiSo8", TCentred{20, -10, 0}),  // 176
    Row(0x034, "S.I.P.O. Register, 8 bits [obsolete library]", "SiPo8", TCentred{20, -10, 0}),  // 177
    Row(0x02D, "Universal Register, 2 bits [obsolete library]", "Univ2", TCentred{20, -14, 0}),  // 178
    Row(0x031, "Universal Register, 4 bits [obsolete library]", "Univ4", TCentred{20, -14, 0}),  // 179
    Row(0x035, "Universal Register, 8 bits [obsolete library]", "Univ8", TCentred{20, -14, 0}),  // 180
    Row(0x0DA, "P.I.P.O. Register, 2 bits [obsolete library]", "Pipo2", TCentred{25, -12, 0}),  // 181
    Row(0x0DB, "P.I.P.O. Register, 4 bits [obsolete library]", "Pipo4", TCentred{25, -12, 0}),  // 182
    Row(0x0DC, "P.I.P.O. Register, 8 bits [obsolete library]", "Pipo8", TCentred{25, -12, 0}),  // 183
    Row(0x026, "Up/Down Counter, 2 bits [obsolete library]", "Cnt2", TCentred{20, -14, 0}),  // 184
    Row(0x027, "Up/Down Counter, 4 bits [obsolete library]", "Cnt4", TCentred{20, -14, 0}),  // 185
    Row(0x028, "Up/Down Counter, 8 bits [obsolete library]", "Cnt8", TCentred{20, -14, 0}),  // 186
    Row(0x03F, "Hex Display [obsolete library]", "", TBeside{{-6, -9, 9, 1}, kLeftSide, 0}),  // 187
    Row(0x0F0, "Adder, 4 bits [obsolete library]", "Adder 4", TCentred{26, -12, 0}),  // 188
}};
// clang-format on

constexpr std::array<uint64_t, kKindCount> MakeCodes() {
  std::array<uint64_t, kKindCount> codes{};
  // The code goes into bits 20 to 31 of the identifier: 401h becomes 40100000h. Widening before
  // the shift keeps the arithmetic in 64 unsigned bits; a 16-bit code would otherwise be promoted
  // to int, where one from 800h up would reach the sign bit. KindOfIdentifier does the reverse.
  for (int k = 0; k < kKindCount; ++k) codes[k] = uint64_t{kKinds[k].Code} << 20;
  return codes;
}

constexpr std::array<TComponentLabels, kKindCount> MakeLabels() {
  std::array<TComponentLabels, kKindCount> labels{};
  // The initialiser goes by position, and caption and display name are both string views. Their
  // order here is the reverse of that in TKindRow, and exchanging them would still compile.
  for (int k = 0; k < kKindCount; ++k)
    labels[k] = TComponentLabels{kKinds[k].Place, kKinds[k].SizeStep, kKinds[k].Caption, kKinds[k].DisplayName};
  return labels;
}

// Kind of every 12-bit code, -1 where none.
struct TCodeIndex {
  // Sixteen bits hold every kind number as well as -1. The initial zeros are not usable as a mark
  // for an unused code, since 0 is the kind of the buffer, hence the fill in the constructor.
  std::array<int16_t, 0x1000> Kind{};
  TCodeIndex() {
    Kind.fill(-1);
    // Runs downwards so that the lowest kind would be stored last, and win, if two rows shared a
    // code.
    for (int k = kKindCount - 1; k >= 0; --k) Kind[kKinds[k].Code] = static_cast<int16_t>(k);
  }
};

// The pin tables of all kinds, assembled by the four family functions on the first call.
const catalog::TKindTables& Tables() {
  // A local static is initialised once, even when several threads call at the same time, and the
  // tables are constant from then on. Building them on demand also avoids depending on the order
  // in which other units are initialised.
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

// Constant-initialised, so other units may read them during their own
// static initialisation.
constinit const std::array<uint64_t, kKindCount> ComponentCodes = MakeCodes();
// The compiler works out all placements; constinit makes the build fail if MakeLabels ever comes
// to need code at run time.
constinit const std::array<TComponentLabels, kKindCount> ComponentLabels = MakeLabels();

// The span points into the static tables, so callers may keep it but do not own the records. A
// negative kind, or one from kKindCount up, gives an empty span instead of an index outside the
// tables.
std::span<const TCompPinRecord> CatalogPinRecords(int kind) {
  if (kind < 0 || kind >= kKindCount) return {};
  return Tables()[kind];
}

// Replaces the entry of every kind with a fresh read-only copy of its records. A kind without
// records gets an empty array and not a null pointer, so its entry can be used without a test.
void BuildCatalogPinTables(TCompPinTables& tables) {
  for (int k = 0; k < kKindCount; ++k) {
    auto records = CatalogPinRecords(k);
    tables[k] = std::make_shared<const TCompPinArray>(records.begin(), records.end());
  }
}

// Finds the kind through the code in the identifier, ignoring the low 20 bits: 40100005h holds
// code 401h and gives kind 32, the 2 -> 1 multiplexer. A code that no row uses gives -1.
int KindOfIdentifier(uint64_t id) {
  // Filled on the first call and then shared by all later ones, so a lookup costs one array access
  // instead of a search through the rows.
  static const TCodeIndex index;
  // Keeps bits 20 to 35, four more than a code has. An identifier with one of those extra bits set
  // is thus refused below, instead of being taken for the kind of its lower twelve bits.
  const uint64_t field = id & 0xFFFF00000ull;
  // The index array has 1000h entries, so this test also keeps the access below within its bounds.
  if (field >= (uint64_t{0x1000} << 20)) return -1;
  return index.Kind[field >> 20];
}

// Segments and nodes have fixed counts that do not come from the catalogue, so they must be tested
// first. For other kinds each record counts as a slot, and a kind outside the catalogue has 0.
int PinSlotCount(int kind) {
  if (SegmentKinds.Contains(kind)) return 3;
  if (NodeKinds.Contains(kind)) return 5;
  return static_cast<int>(CatalogPinRecords(kind).size());
}

namespace catalog {

// Makes a pin one bit wide; a wider pin needs its R.Width set by the caller afterwards. The name's
// characters must outlive the pin tables, so a name put together at run time should go through
// Intern first, while a string literal can be passed as it is.
TPin MakePin(TPinDirection direction, int32_t kernelPin, int32_t ordinal, TPinPlace place, std::string_view name) {
  TPin p;
  p.R.KernelPin = kernelPin;
  p.R.PinOrdinal = ordinal;
  p.R.Direction = direction;
  p.R.Width = 1;
  p.R.Style = place.Style;
  p.R.X = place.X;
  p.R.Y = place.Y;
  // An unnamed pin is marked by kNoPinName in the size field, not by its empty text; a named one
  // starts with size 0.
  p.R.NameSize = name.empty() ? kNoPinName : 0;
  p.R.PinName = name;
  return p;
}

// A record with default fields that is marked as having no name, in the same way as an unnamed pin
// of MakePin.
TPin Empty() {
  TPin p;
  p.R.NameSize = kNoPinName;
  return p;
}

// Gives a lasting view of the text, and the same one for equal texts. The pool is a std::set
// because its nodes stay in place when others are added; in a vector, growth would move the
// strings and break views handed out earlier.
std::string_view Intern(std::string_view text) {
  // Never destroyed: the pin records of every table point into it.
  static auto* pool = new std::set<std::string, std::less<>>;
  static std::mutex lock;
  // Held through search and insertion, so that two threads can neither change the set together nor
  // read it during a change.
  std::lock_guard guard(lock);
  // The transparent comparison std::less<> lets the view be looked up directly; a std::string is
  // built only for a text that is new to the pool.
  auto it = pool->find(text);
  if (it == pool->end()) it = pool->emplace(text).first;
  return *it;
}

}  // namespace catalog

}  // namespace zelk
