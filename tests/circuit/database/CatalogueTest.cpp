// The catalogue's lookups and the rows it must reproduce exactly.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "circuit/database/ComponentCatalogue.h"

namespace zelk {
namespace {

// Holds the component catalogue to literal reference values: kind codes, names and captions, label
// places and pin records. The first tests turn identifiers back into kinds and ask for slot
// counts. The row tests hand lists of TRow to ExpectRows, which fetches a kind's records and
// compares only the slots listed, so a table's length needs a check of its own beside it. The last
// test builds the per-kind tables and compares their sizes and storage with the catalogue. The
// tests share no changing state, so their order does not matter.
TEST(CatalogueTest, CodesAreUniqueAndFindTheirKind) {
  std::set<uint64_t> seen;
  for (int k = 0; k < kKindCount; ++k) {
    const uint64_t code = ComponentCodes[k];
    // A code may use bits 20 to 31 only; the identifiers built below put other data on both sides
    // of that range.
    EXPECT_EQ(code & ~0xFFF00000ull, 0u) << "kind " << k;
    EXPECT_NE(code, 0u) << "kind " << k;
    // insert() reports false for a value already present, so a shared code fails at the second
    // kind that uses it.
    EXPECT_TRUE(seen.insert(code).second) << "kind " << k;
    // Bits from 36 upwards and the low 20 bits must not influence the lookup. This line fills the
    // high part and bits 0 to 11, the next one also sets bits 12 to 14.
    EXPECT_EQ(KindOfIdentifier(code | 0x123456000000000ull | 0xFFF), k);
    EXPECT_EQ(KindOfIdentifier(code | (uint64_t{1} << 36) | 0x405 | (7 << 12)), k);
  }
  EXPECT_EQ(KindOfIdentifier(0), -1);
  EXPECT_EQ(KindOfIdentifier((uint64_t{0x999} << 20) | 0xFFF), -1);
  // 0x1100 sets bits 28 and 32 after the shift. Its low 12 bits are 0x100, the code of kind 0, so
  // a lookup that cut the field to 12 bits would answer 0 here instead of -1.
  EXPECT_EQ(KindOfIdentifier(uint64_t{0x1100} << 20), -1);  // code field beyond 12 bits
}

TEST(CatalogueTest, SlotCountsOfObjectsWithoutOwnTable) {
  EXPECT_EQ(PinSlotCount(kindWire), 3);
  EXPECT_EQ(PinSlotCount(kindBus), 3);
  EXPECT_EQ(PinSlotCount(kindWireNode), 5);
  EXPECT_EQ(PinSlotCount(kindBusNode), 5);
  EXPECT_EQ(PinSlotCount(kindTextBox), 0);
  EXPECT_EQ(PinSlotCount(kindAnd2), 4);
  // Both ends of the kind range are probed: -1, which KindOfIdentifier returns for an unknown
  // code, and the first number past the last kind give 0.
  EXPECT_EQ(PinSlotCount(-1), 0);
  EXPECT_EQ(PinSlotCount(kKindCount), 0);
  for (int k : {94, 95, 96, 97, 122}) EXPECT_TRUE(CatalogPinRecords(k).empty()) << "kind " << k;
}

// One stated pin record; fields left at kAny are not stated and not checked.
constexpr int32_t kAny = -999;
// Stands for both X and Y of a record that has no place on the drawing.
constexpr int32_t kNone = kNoPosition;
// The rows below are filled by position, so the order of these fields is part of every table.
// Name, NameDX, NameDY, Extra and Port are compared even when a row omits them, and then must be
// empty or 0; only the fields that default to kAny are skipped.
struct TRow {
  int Slot;
  int32_t Kernel, Ordinal, Direction, Style, X, Y, Extra = 0;
  std::string_view Name = {};
  int32_t NameDX = 0, NameDY = 0;
  int32_t Width = kAny, Group = kAny, Key = kAny;
  int32_t NameSize = kAny, Cut = kAny;
  std::string_view Port = {};
};

// Checks the listed slots of one kind and ignores the others. A row list may therefore cover part
// of a table, and several calls can share the work for one kind.
void ExpectRows(int kind, std::initializer_list<TRow> rows) {
  auto t = CatalogPinRecords(kind);
  for (const TRow& r : rows) {
    SCOPED_TRACE("kind " + std::to_string(kind) + " slot " + std::to_string(r.Slot));
    // The cast turns a negative slot into a huge number, so it fails here as well. A failed ASSERT
    // leaves only this helper: its remaining rows are skipped, while the calling test goes on.
    ASSERT_LT(static_cast<size_t>(r.Slot), t.size());
    const TCompPinRecord& p = t[r.Slot];
    EXPECT_EQ(p.KernelPin, r.Kernel);
    EXPECT_EQ(p.PinOrdinal, r.Ordinal);
    // The rows state directions as numbers, so the enum value is converted before the comparison.
    EXPECT_EQ(PinDirectionCode(p.Direction), r.Direction);
    EXPECT_EQ(p.Style, r.Style);
    EXPECT_EQ(p.X, r.X);
    EXPECT_EQ(p.Y, r.Y);
    EXPECT_EQ(p.ExtraLength, r.Extra);
    EXPECT_EQ(p.PinName, r.Name);
    EXPECT_EQ(p.NameDX, r.NameDX);
    EXPECT_EQ(p.NameDY, r.NameDY);
    EXPECT_EQ(p.PortCaption, r.Port);
    // -1 is a real value for width and key, as the rows of kinds 98 and 99 show, so the mark for
    // "not stated" has to be a number outside the values in use.
    if (r.Width != kAny) {
      EXPECT_EQ(p.Width, r.Width);
    }
    if (r.Group != kAny) {
      EXPECT_EQ(p.BusGroup, r.Group);
    }
    if (r.Key != kAny) {
      EXPECT_EQ(p.BusKey, r.Key);
    }
    if (r.NameSize != kAny) {
      EXPECT_EQ(p.NameSize, r.NameSize);
    }
    if (r.Cut != kAny) {
      EXPECT_EQ(p.NameMaxChars, r.Cut);
    }
  }
}

// Compares the label position for each of the four orientations, in index order, and the one size
// step they share.
void ExpectLabels(int kind, std::array<TCaptionPlace, 4> place, int32_t sizeStep) {
  SCOPED_TRACE("kind " + std::to_string(kind));
  for (int o = 0; o < 4; ++o) {
    EXPECT_EQ(ComponentLabels[kind].Place[o].X, place[o].X) << "orientation " << o;
    EXPECT_EQ(ComponentLabels[kind].Place[o].Y, place[o].Y) << "orientation " << o;
  }
  EXPECT_EQ(ComponentLabels[kind].SizeStep, sizeStep);
}

TEST(CatalogueTest, NamesCaptionsAndCodesOfSampleKinds) {
  struct TName {
    int Kind;
    uint64_t Code;
    std::string_view Name, Caption;
  };
  // The codes are written without their shift; the loop moves them to bit 20 before comparing. For
  // kind 2, 0x112 becomes 0x11200000.
  const TName names[] = {
      {0, 0x100, "BUFFER", ""},
      {2, 0x112, "AND (2 Inputs)", ""},
      {31, 0x158, "EXOR (8 Inputs)", ""},
      {32, 0x401, "Multiplexer, 2 -> 1", "Mux 2-1"},
      {43, 0x42F, "Decoder, '138 style", "'138"},
      {58, 0x261, "Presettable Up/Down Counter, 4 bits, bus version", "Cnt4"},
      {100, 0x03C, "\"High Level\"", "High"},
      {101, 0x03D, "\"Low Level\"", "Low"},
      {119, 0x037, "Custom FSM", "MSF"},
      {122, 0x0A0, "Text Box", ""},
      {159, 0x020, "Multiplexer, 2->1 [obsolete library]", "Mux 2 -1"},
      {181, 0x0DA, "P.I.P.O. Register, 2 bits [obsolete library]", "Pipo2"},
      {188, 0x0F0, "Adder, 4 bits [obsolete library]", "Adder 4"},
  };
  for (const TName& n : names) {
    SCOPED_TRACE(::testing::Message() << "kind " << n.Kind << " " << n.Name);
    EXPECT_EQ(ComponentCodes[n.Kind], n.Code << 20) << "kind " << n.Kind;
    EXPECT_EQ(ComponentLabels[n.Kind].DisplayName, n.Name) << "kind " << n.Kind;
    EXPECT_EQ(ComponentLabels[n.Kind].Caption, n.Caption) << "kind " << n.Kind;
  }
  // Every kind from 123 to the end has to carry this suffix in its display name.
  for (int k = 123; k < kKindCount; ++k)
    EXPECT_TRUE(ComponentLabels[k].DisplayName.ends_with("[obsolete library]")) << "kind " << k;
}

TEST(CatalogueTest, GateRows) {
  ExpectRows(
      2, {{0, 1, 3, 2, 2, 14, -4}, {1, 0, 0, 0, 0, kNone, kNone}, {2, 2, 1, 1, 0, -2, -6}, {3, 3, 2, 1, 0, -2, -2}});
  // ExpectRows would not notice a surplus record, so the length is checked separately.
  EXPECT_EQ(CatalogPinRecords(2).size(), 4u);
  ExpectRows(0, {{0, 1, 2, 2, 2, 10, -4}, {1, 2, 1, 1, 0, -2, -4}});
  // Differs from kind 0 only in the style of the output, 3 instead of 2.
  ExpectRows(1, {{0, 1, 2, 2, 3, 10, -4}, {1, 2, 1, 1, 0, -2, -4}});
  // The same pins as kind 2 with an extra length of 3 and each placed pin 4 units further out: the
  // output moves from X 14 to 18, the inputs from -2 to -6. The unplaced slot 1 carries the extra
  // length too.
  ExpectRows(124, {{0, 1, 3, 2, 2, 18, -4, 3},
                   {1, 0, 0, 0, 0, kNone, kNone, 3},
                   {2, 2, 1, 1, 0, -6, -6, 3},
                   {3, 3, 2, 1, 0, -6, -2, 3}});
  // NAND with 5 inputs: bubble output, inputs from the centre outwards.
  ExpectRows(11, {{0, 1, 6, 2, 3, 14, -4},
                  {1, 2, 1, 1, 0, -2, -4},
                  {2, 3, 2, 1, 0, -2, -6},
                  {3, 4, 3, 1, 0, -2, -2},
                  {4, 5, 4, 1, 0, -2, -8},
                  {5, 6, 5, 1, 0, -2, 0}});
  // NOR with 8 inputs: the centre row is skipped.
  ExpectRows(25, {{0, 1, 9, 2, 3, 14, -4},
                  {1, 0, 0, 0, 0, kNone, kNone},
                  {2, 2, 1, 1, 0, -2, -6},
                  {3, 3, 2, 1, 0, -2, -2},
                  {4, 4, 3, 1, 0, -2, -8},
                  {5, 5, 4, 1, 0, -2, 0},
                  {6, 6, 5, 1, 0, -2, -10},
                  {7, 7, 6, 1, 0, -2, 2},
                  {8, 8, 7, 1, 0, -2, -12},
                  {9, 9, 8, 1, 0, -2, 4}});
  // One output, one unplaced slot and eight inputs make 10.
  EXPECT_EQ(CatalogPinRecords(25).size(), 10u);
}

TEST(CatalogueTest, MultiplexerAndFlipFlopRows) {
  ExpectRows(32, {{0, 1, 4, 2, 2, 14, -10, 0, "Q"},
                  {1, 8, 1, 1, 0, -2, -12, 0, "I0"},
                  {2, 9, 2, 1, 0, -2, -8, 0, "I1"},
                  {3, 2, 3, 1, 6, 6, 2, 0, "S0"}});
  EXPECT_EQ(CatalogPinRecords(32).size(), 4u);
  ExpectLabels(32, {{{3, -6}, {-11, -7}, {-9, 4}, {5, 5}}}, -1);
  // Slot order and ordinal order differ. The ordinals 1 to 6 run D, Ck, !CL, !PR, Q, !Q, which are
  // slots 2, 1, 5, 4, 6 and 7; slots 0 and 3 are unplaced and have ordinal 0.
  ExpectRows(45, {{0, 0, 0, 0, 0, kNone, kNone},
                  {1, 3, 2, 1, 0, -2, -6, 0, "Ck", 2, 0},
                  {2, 6, 1, 1, 0, -2, -10, 0, "D"},
                  {3, 0, 0, 0, 0, kNone, kNone},
                  {4, 1, 4, 1, 5, 6, -14, 0, "!PR"},
                  {5, 2, 3, 1, 7, 6, 2, 0, "!CL"},
                  {6, 4, 5, 2, 2, 14, -10, 0, "Q"},
                  {7, 5, 6, 2, 3, 14, -2, 0, "!Q"}});
  EXPECT_EQ(CatalogPinRecords(45).size(), 8u);
  ExpectLabels(45, {{{8, 0}, {-9, -14}, {-4, 12}, {4, 12}}}, 0);
}

TEST(CatalogueTest, CounterRows) {
  // The seven slots that kinds 54 and 58 have in common. The array behind the list lives as long
  // as this variable, so it can be passed twice.
  const std::initializer_list<TRow> common = {
      {0, 0, 0, 0, 0, kNone, kNone, 3},   {1, 6, 5, 1, 4, 4, -16, 0, "U/!D"}, {2, 1, 1, 1, 0, -2, -4, 0, "Ck", 2, 0},
      {3, 5, 3, 1, 5, 8, -16, 0, "!Ld"},  {4, 4, 2, 1, 7, 8, 2, 0, "!CL"},    {5, 2, 4, 1, 0, -2, -6, 0, "En"},
      {10, 3, 14, 2, 2, 24, -6, 0, "Tc"},
  };
  ExpectRows(54, common);
  ExpectRows(58, common);
  ExpectRows(54, {{6, 10, 6, 1, 4, 12, -16, 0, "P3"},
                  {7, 9, 7, 1, 4, 14, -16, 0, "P2"},
                  {8, 8, 8, 1, 4, 16, -16, 0, "P1"},
                  {9, 7, 9, 1, 4, 18, -16, 0, "P0"},
                  {11, 42, 10, 2, 6, 12, 2, 0, "Q3"},
                  {12, 41, 11, 2, 6, 14, 2, 0, "Q2"},
                  {13, 40, 12, 2, 6, 16, 2, 0, "Q1"},
                  {14, 39, 13, 2, 6, 18, 2, 0, "Q0"}});
  EXPECT_EQ(CatalogPinRecords(54).size(), 15u);
  // Kernel pins and ordinals equal those of kind 54, but each group of four is drawn as one bus
  // pin. Only its first record has a position and a name; the other three keep their kernel pin
  // and stay unplaced. The group number equals the slot of that first record, 6 or 11, and the key
  // falls from 3 to 0, so slot 6 is bit P3 and slot 9 is P0.
  ExpectRows(58, {{6, 10, 6, 1, 4, 16, -16, 0, "P3|P0", 0, -1, 4, 6, 3, 1},
                  {7, 9, 7, 1, 4, kNone, kNone, 0, "", 0, 0, 4, 6, 2, kNoPinName},
                  {8, 8, 8, 1, 4, kNone, kNone, 0, "", 0, 0, 4, 6, 1, kNoPinName},
                  {9, 7, 9, 1, 4, kNone, kNone, 0, "", 0, 0, 4, 6, 0, kNoPinName},
                  {11, 42, 10, 2, 6, 16, 2, 0, "Q3|Q0", 0, 1, 4, 11, 3, 1},
                  {12, 41, 11, 2, 6, kNone, kNone, 0, "", 0, 0, 4, 11, 2, kNoPinName},
                  {13, 40, 12, 2, 6, kNone, kNone, 0, "", 0, 0, 4, 11, 1, kNoPinName},
                  {14, 39, 13, 2, 6, kNone, kNone, 0, "", 0, 0, 4, 11, 0, kNoPinName}});
  EXPECT_EQ(CatalogPinRecords(58).size(), 15u);
  ExpectLabels(58, {{{10, -8}, {-9, -12}, {-14, 6}, {5, 10}}}, 0);
}

TEST(CatalogueTest, ConnectionAndDeviceRows) {
  // Here the keys rise with the slot, 0 to 3, unlike the bus pins of kind 58, although the name
  // again starts with the highest bit.
  ExpectRows(106, {{0, 0, 1, 2, 2, 12, -6, 0, "I3|I0", 0, 0, 4, 0, 0, kNoPinName},
                   {1, 0, 2, 2, 2, kNone, kNone, 0, "", 0, 0, 4, 0, 1},
                   {2, 0, 3, 2, 2, kNone, kNone, 0, "", 0, 0, 4, 0, 2},
                   {3, 0, 4, 2, 2, kNone, kNone, 0, "", 0, 0, 4, 0, 3}});
  EXPECT_EQ(CatalogPinRecords(106).size(), 4u);
  ExpectRows(98, {{0, 0, 0, 4, 2, 8, 0, 0, "", 0, 0, -1, 1, -1}, {1, 0, 0, 4, 0, 0, 0, 0, "", 0, 0, 1, 0, 0}});
  EXPECT_EQ(CatalogPinRecords(98).size(), 2u);
  ExpectRows(99, {{0, 0, 0, 4, 0, 0, -2, 0, "", 0, 0, -1, 1, -1},
                  {1, 0, 0, 4, 2, 4, 0, 0, "", 0, 0, -1, 1, -1},
                  {2, 0, 0, 4, 2, 4, -4, 0, "", 0, 0, -1, 1, -1}});
  EXPECT_EQ(CatalogPinRecords(99).size(), 3u);
  // Both unplaced slots have direction 0, but slot 5 keeps ordinal 5 while slot 0 has ordinal 0.
  ExpectRows(121, {{0, 0, 0, 0, 0, kNone, kNone},
                   {1, 0, 2, 1, 7, 6, 2, 0, "!Res"},
                   {2, 0, 1, 1, 0, -2, -6, 0, "Ck", 2, 0},
                   {3, 0, 3, 1, 1, -2, -12, 0, "!CInt"},
                   {4, 0, 4, 2, 3, 14, -12, 0, "!Int"},
                   {5, 0, 5, 0, 0, kNone, kNone}});
  EXPECT_EQ(CatalogPinRecords(121).size(), 6u);
  EXPECT_TRUE(CatalogPinRecords(122).empty());
  EXPECT_EQ(ComponentLabels[122].Caption, "");
}

TEST(CatalogueTest, StateMachineBlockRows) {
  ExpectRows(119, {{0, 0, 0, 0, 0, kNone, kNone}, {1, 0, 1, 1, 6, 2, 6, 0, "Ck"}, {2, 0, 2, 1, 7, 10, 6, 0, "!Res"}});
  const int32_t rows[] = {-30, -26, -22, -18, -14, -10, -6, -2};
  for (int i = 0; i < 8; ++i) {
    // Inputs and outputs alternate in blocks of four slots: inputs at 3 to 6 and 11 to 14, outputs
    // at 7 to 10 and 15 to 18. The ordinals run on without such gaps, inputs 3 to 10 and outputs
    // 11 to 18. For i = 5 the input is slot 12 with ordinal 8, the output slot 16 with ordinal 16,
    // both at Y -10.
    const int in = i < 4 ? 3 + i : 11 + i - 4;
    const int out = i < 4 ? 7 + i : 15 + i - 4;
    ExpectRows(119, {{in, 0, 3 + i, 1, 0, -6, rows[i], 0, "", 0, 0, 1, 0, 0, 1, 2},
                     {out, 0, 11 + i, 2, 2, 18, rows[i], 0, "", 0, 0, 1, 0, 0, 1, 2}});
  }
  EXPECT_EQ(CatalogPinRecords(119).size(), 19u);
  ExpectLabels(119, {{{-2, -35}, {-23, -7}, {-14, 32}, {7, 5}}}, 0);
}

TEST(CatalogueTest, VEX8BoardRows) {
  auto t = CatalogPinRecords(120);
  // Must stop the test on a wrong size, because the loop at the end indexes slots up to 90
  // directly.
  ASSERT_EQ(t.size(), 91u);
  for (size_t s = 0; s < t.size(); ++s) {
    EXPECT_EQ(t[s].PinOrdinal, static_cast<int32_t>(s) + 1) << "slot " << s;
    EXPECT_EQ(t[s].KernelPin, 0) << "slot " << s;
  }
  // The single pins and the first bit of each port.
  ExpectRows(120, {{0, 0, 1, 0, 0, kNone, kNone},
                   {1, 0, 2, 1, 1, -2, -12, 0, "!Reset"},
                   {2, 0, 3, 1, 1, -2, -6, 0, "!Int"},
                   {3, 0, 4, 2, 2, 66, -6, 0, "CkOut"},
                   {4, 0, 5, 2, 7, 56, 2, 0, "!RsOut"},
                   {5, 0, 6, 2, 3, 66, -12, 0, "!IntA"},
                   {6, 0, 7, 2, 3, 66, -66, 0, "!Sync"},
                   {7, 0, 8, 2, 1, -2, -18, 0, "!rA"},
                   {16, 0, 17, 2, 1, -2, -42, 0, "!rB"},
                   {25, 0, 26, 2, 5, 8, -74, 0, "!rC"},
                   {34, 0, 35, 2, 5, 32, -74, 0, "!rD"},
                   {43, 0, 44, 2, 7, 8, 2, 0, "!wA"},
                   {52, 0, 53, 2, 7, 32, 2, 0, "!wB"},
                   {61, 0, 62, 2, 3, 66, -18, 0, "!wC"},
                   {70, 0, 71, 2, 3, 66, -42, 0, "!wD"},
                   {79, 0, 80, 0, 0, kNone, kNone},
                   {90, 0, 91, 0, 0, kNone, kNone}});
  // One eight-bit port: its first slot, the place of bit 0 and the step from one bit to the next.
  // Each port directly follows its control pin, so IA starts at slot 8 after !rA at 7.
  struct TPort {
    int First, Direction, Style, X, Y, DX, DY;
    std::string_view Caption;
  };
  const TPort ports[] = {{8, 1, 0, -2, -36, 0, 2, "IA"},   {17, 1, 0, -2, -60, 0, 2, "IB"},
                         {26, 1, 4, 26, -74, -2, 0, "IC"}, {35, 1, 4, 50, -74, -2, 0, "ID"},
                         {44, 2, 6, 26, 2, -2, 0, "OA"},   {53, 2, 6, 50, 2, -2, 0, "OB"},
                         {62, 2, 2, 66, -36, 0, 2, "OC"},  {71, 2, 2, 66, -60, 0, 2, "OD"}};
  const std::string_view bits[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
  // Bit 3 of IA, for example, is slot 11 with ordinal 12, at Y -36 + 2 * 3 = -30. The caption
  // belongs to bit 0 alone; the other bits are checked for an empty one.
  for (const TPort& p : ports)
    for (int i = 0; i < 8; ++i)
      ExpectRows(120, {{p.First + i, 0, p.First + i + 1, p.Direction, p.Style, p.X + p.DX * i, p.Y + p.DY * i, 0,
                        bits[i], 0, 0, 1, 0, 0, 0, kAny, i == 0 ? p.Caption : std::string_view{}}});
  // Eight groups of nine slots from 7 on end at 78; the last twelve slots are placeholders.
  for (int s = 79; s < 91; ++s) EXPECT_EQ(t[s].Direction, TPinDirection::Placeholder) << "slot " << s;
}

TEST(CatalogueTest, BuiltTablesAreCopiesOfTheCatalogue) {
  TCompPinTables tables;
  BuildCatalogPinTables(tables);
  for (int k = 0; k < kKindCount; ++k) {
    // Kinds without records also need a table, an empty one. Stopping here keeps a null entry from
    // being dereferenced below.
    ASSERT_TRUE(tables[k]) << "kind " << k;
    auto records = CatalogPinRecords(k);
    ASSERT_EQ(tables[k]->size(), records.size()) << "kind " << k;
    // Empty ranges may both report a null data pointer, so the addresses are compared only when
    // there are records.
    if (!records.empty()) {
      EXPECT_NE(tables[k]->data(), records.data()) << "kind " << k;
    }
  }
}

}  // namespace
}  // namespace zelk
