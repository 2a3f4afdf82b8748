// Every kind of the catalogue checked against what the rest of the system
// expects of it: the outlines and active areas of placement, the symbol
// bodies and pin stubs of the drawing engine, the pin roles of the kernel
// device models, the simulator's own maps of the multi-bit devices and the
// port order of the exported VHDL entities.  The expectations are written
// here from those descriptions, not taken from the catalogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "circuit/database/ComponentCatalogue.h"

namespace zelk {
namespace {

// Edges are inclusive and y grows downwards, so T is the smaller number: the outline {-2, -7, 10,
// -1} has its top at -7. Contains relies on L <= R and T <= B; with a pair swapped it would reject
// each point.
struct TRect {
  int L, T, R, B;
  bool Contains(int x, int y) const { return x >= L && x <= R && y >= T && y <= B; }
};

// Bounding outlines of placement, orientation 0, relative to the anchor.
const TRect kOutlines[kKindCount] = {
    // clang-format off
    {-2, -7, 10, -1}, {-2, -7, 10, -1}, {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -9, 14, 1},  // 0..4
    {-2, -9, 14, 1}, {-2, -11, 14, 3}, {-2, -13, 14, 5}, {-2, -9, 14, 1}, {-2, -9, 14, 1},  // 5..9
    {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -11, 14, 3}, {-2, -13, 14, 5}, {-2, -9, 14, 1},  // 10..14
    {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -11, 14, 3}, {-2, -13, 14, 5},  // 15..19
    {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -11, 14, 3},  // 20..24
    {-2, -13, 14, 5}, {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -9, 14, 1}, {-2, -9, 14, 1},  // 25..29
    {-2, -11, 14, 3}, {-2, -13, 14, 5}, {-2, -15, 14, 2}, {-2, -17, 14, 2}, {-2, -25, 14, 2},  // 30..34
    {-2, -41, 16, 2}, {-2, -15, 14, 2}, {-2, -17, 14, 2}, {-2, -25, 14, 2}, {-2, -41, 16, 2},  // 35..39
    {-2, -17, 14, 2}, {-2, -25, 14, 2}, {-2, -41, 16, 2}, {-2, -25, 14, 2}, {-2, -23, 14, -1},  // 40..44
    {-2, -14, 14, 2}, {-2, -14, 14, 2}, {-2, -14, 14, 2}, {-2, -14, 14, 2}, {-2, -14, 14, 2},  // 45..49
    {-2, -14, 14, 2}, {-2, -14, 14, 2}, {-2, -14, 14, 2}, {-2, -14, 14, 2}, {-2, -16, 24, 2},  // 50..54
    {-2, -16, 32, 2}, {-2, -16, 48, 2}, {-2, -16, 80, 2}, {-2, -16, 24, 2}, {-2, -16, 28, 2},  // 55..59
    {-2, -16, 32, 2}, {-2, -16, 36, 2}, {-2, -14, 18, 2}, {-2, -14, 26, 2}, {-2, -14, 42, 2},  // 60..64
    {-2, -14, 74, 2}, {-2, -14, 16, 2}, {-2, -14, 20, 2}, {-2, -14, 24, 2}, {-2, -14, 28, 2},  // 65..69
    {-2, -14, 20, 2}, {-2, -14, 28, 2}, {-2, -14, 44, 2}, {-2, -14, 76, 2}, {-2, -14, 18, 2},  // 70..74
    {-2, -14, 22, 2}, {-2, -14, 26, 2}, {-2, -14, 30, 2}, {-2, -11, 20, 2}, {-2, -11, 28, 2},  // 75..79
    {-2, -11, 44, 2}, {-2, -11, 76, 2}, {-2, -11, 18, 2}, {-2, -11, 22, 2}, {-2, -11, 26, 2},  // 80..84
    {-2, -11, 30, 2}, {-2, -16, 22, 2}, {-2, -16, 30, 2}, {-2, -16, 46, 2}, {-2, -16, 78, 2},  // 85..89
    {-2, -16, 20, 2}, {-2, -16, 24, 2}, {-2, -16, 28, 2}, {-2, -16, 32, 2}, {0, 0, 0, 0},  // 90..94
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, -1, 8, 0}, {0, -5, 4, 1},  // 95..99
    {1, -4, 8, 0}, {1, -6, 7, 1}, {1, -9, 14, 1}, {1, -9, 14, 1}, {1, -9, 14, 1},  // 100..104
    {-1, -11, 12, 1}, {-1, -11, 12, 1}, {-1, -19, 12, 1}, {-1, -19, 12, 1}, {-6, -9, 6, 1},  // 105..109
    {-2, -1, 5, 1}, {-2, -11, 10, 1}, {-2, -11, 10, 1}, {-2, -19, 10, 1}, {-2, -19, 10, 1},  // 110..114
    {-2, -11, 10, 1}, {-2, -11, 10, 1}, {-2, -19, 10, 1}, {-2, -19, 10, 1}, {-6, -33, 18, 6},  // 115..119
    {-2, -74, 66, 2}, {-2, -15, 14, 2}, {0, -10, 40, 0}, {-6, -9, 14, 1}, {-6, -9, 18, 1},  // 120..124
    {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -11, 18, 3}, {-6, -13, 18, 5},  // 125..129
    {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -11, 18, 3},  // 130..134
    {-6, -13, 18, 5}, {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -9, 18, 1},  // 135..139
    {-6, -11, 18, 3}, {-6, -13, 18, 5}, {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -9, 18, 1},  // 140..144
    {-6, -9, 18, 1}, {-6, -11, 18, 3}, {-6, -13, 18, 5}, {-6, -9, 18, 1}, {-6, -9, 18, 1},  // 145..149
    {-6, -9, 18, 1}, {-6, -9, 18, 1}, {-6, -11, 18, 3}, {-6, -13, 18, 5}, {-6, -20, 18, 8},  // 150..154
    {-6, -20, 18, 8}, {-6, -20, 18, 8}, {-6, -20, 18, 8}, {-6, -20, 18, 8}, {-6, -17, 18, 6},  // 155..159
    {-6, -17, 18, 6}, {-6, -17, 18, 6}, {-6, -17, 18, 6}, {-6, -17, 18, 6}, {-6, -17, 18, 6},  // 160..164
    {-6, -17, 18, 6}, {-6, -17, 18, 6}, {-6, -21, 18, 6}, {-6, -21, 18, 1}, {-6, -11, 26, 1},  // 165..169
    {-6, -16, 26, 1}, {-6, -11, 21, 6}, {-6, -11, 26, 1}, {-6, -16, 26, 1}, {-6, -11, 21, 6},  // 170..174
    {-6, -11, 26, 1}, {-6, -16, 26, 1}, {-6, -11, 21, 6}, {-6, -20, 26, 6}, {-6, -20, 26, 6},  // 175..179
    {-6, -20, 26, 6}, {-2, -14, 25, 2}, {-2, -14, 25, 2}, {-2, -14, 25, 2}, {-6, -20, 26, 6},  // 180..184
    {-6, -20, 26, 6}, {-6, -20, 26, 6}, {-6, -9, 9, 1}, {-2, -14, 28, 2},  // 185..188
    // clang-format on
};

std::string Trace(int kind, size_t slot) { return "kind " + std::to_string(kind) + " slot " + std::to_string(slot); }

// ---------------------------------------------------------------------------
// Symbol bodies: where the stub of a pin ends.  Boxes are the drawn box
// corners; gates the back line and front tip of the outline.
std::optional<TRect> Body(int kind) {
  // The corners come as drawn, lower-left first, while TRect wants the top before the bottom, so
  // the y values change places. box(1, -1, 11, -14) becomes L 1, T -14, R 11, B -1.
  auto box = [](int x1, int y1, int x2, int y2) { return TRect{x1, y2, x2, y1}; };  // lower-left, upper-right
  // Yields the position in the list 2, 3, 4, 5, 6, 8 and not the number of inputs itself. The gate
  // kinds come in blocks of six, so kind 12 with first 2 gives 4, which is the six-input form.
  auto gateInputs = [](int k, int first) { return (k - first) % 6; };               // 0..5 = 2, 3, 4, 5, 6, 8 inputs
  if (kind <= 1) return TRect{1, -7, 7, -1};
  if (kind <= 31) {
    const int form = gateInputs(kind, 2);
    // Six and eight inputs do not fit between -8 and 0, so the back line is lengthened equally at
    // both ends. Kind 6 gets a body from -10 to 2, one unit inside its outline of -11 to 3.
    const int grow = form == 4 ? 2 : form == 5 ? 4 : 0;
    return TRect{1, -8 - grow, 11, grow};
  }
  // Kinds whose box follows no family rule. Entries written as a plain TRect are already in
  // top-before-bottom order and must not be passed through box.
  static const std::map<int, TRect> boxes = {
      {32, box(1, -1, 11, -14)}, {33, box(1, -1, 11, -16)},  {34, box(1, -1, 11, -24)},  {35, box(1, -1, 13, -40)},
      {36, box(1, -1, 11, -14)}, {37, box(1, -1, 11, -16)},  {38, box(1, -1, 11, -24)},  {39, box(1, -1, 13, -40)},
      {40, box(1, -1, 11, -16)}, {41, box(1, -1, 11, -24)},  {42, box(1, -1, 13, -40)},  {43, box(1, -1, 11, -24)},
      {44, box(1, -2, 11, -22)}, {100, TRect{3, -3, 5, -1}}, {101, TRect{1, -2, 7, 0}},  {109, box(-3, 0, 5, -8)},
      {110, box(1, 1, 4, -1)},   {119, box(-3, 3, 15, -32)}, {120, box(1, -1, 63, -71)}, {121, box(1, -1, 11, -15)},
      {187, box(0, 0, 8, -8)},   {188, box(1, -1, 25, -11)},
  };
  // The lookup has to come before the range tests below, because those mostly give just an upper
  // bound: kind 32 would otherwise be taken by "kind <= 53" and receive a box that ends at -11
  // instead of -14.
  if (auto it = boxes.find(kind); it != boxes.end()) return it->second;
  if (kind <= 53) return box(1, -1, 11, -11);
  // Right edges of the register and counter boxes. The first four entries belong to the plain
  // kinds of 4, 8, 16 and 32 bits, the last four to their bus versions, which are narrower from 8
  // bits on because a bus takes one pin where the plain kind draws one for each bit. Kind 59 reads
  // counterW[5], 25, three units short of its outline edge at 28.
  const int counterW[] = {21, 29, 45, 77, 21, 25, 29, 33};
  const int pipoW[] = {17, 25, 41, 73, 15, 19, 23, 27};
  const int otherW[] = {19, 27, 43, 75, 17, 21, 25, 29};
  if (kind <= 61) return box(1, -1, counterW[kind - 54], -13);
  if (kind <= 69) return box(1, -1, pipoW[kind - 62], -11);
  if (kind <= 77) return box(1, -1, otherW[kind - 70], -11);
  if (kind <= 85) return box(1, -1, otherW[kind - 78], -10);
  if (kind <= 93) return box(1, -1, otherW[kind - 86], -13);
  if (kind >= 102 && kind <= 104) return box(1, 0, 9, -8);
  if (kind == 105 || kind == 106) return box(-1, 0, 9, -10);
  if (kind == 107 || kind == 108) return box(-1, 0, 9, -18);
  // The kinds alternate in pairs between four and eight bits: 111 and 112 are short, 113 and 114
  // tall, 115 and 116 short, 117 and 118 tall. The division by 2 drops the difference between a
  // plain kind and its bus version.
  if (kind >= 111 && kind <= 118) return box(1, 0, 9, (kind - 111) / 2 % 2 == 0 ? -10 : -18);
  if (kind == 123) return TRect{0, -8, 8, 0};
  if (kind <= 153) {
    // The second gate family counts its forms from 124 and grows by 3 and 5 rather than 2 and 4.
    // Kind 128 has form 4, so its body runs from -11 to 3, the same height as its outline.
    const int form = gateInputs(kind, 124);
    const int grow = form == 4 ? 3 : form == 5 ? 5 : 0;
    return TRect{0, -8 - grow, 12, grow};
  }
  // From here on the stubs are longer on some sides than on others. Kind 154 has its outline at -6
  // on the left and -20 on the top, so a pin on the left needs a stub of 6 and one on the top a
  // stub of 8; the difference has to come from ExtraLength.
  if (kind <= 158) return box(0, 0, 12, -12);
  if (kind <= 166) return box(0, 0, 12, -16);
  if (kind <= 168) return box(0, 0, 12, -20);
  if (kind <= 177) return box(0, 0, 20, -10);
  if (kind <= 180) return box(0, 0, 20, -14);
  if (kind <= 183) return box(1, -1, 24, -11);
  if (kind <= 186) return box(0, 0, 20, -14);
  return std::nullopt;
}

// Device areas of the animated inputs and displays, half-grid units.
std::optional<TRect> ActiveArea(int kind) {
  // Coordinates are twice those of outlines and bodies. The area {2, -16, 18, 0} of kind 102 is 1
  // to 9 by -8 to 0 in pin units, which is exactly its body box.
  static const std::map<int, TRect> areas = {
      {102, {2, -16, 18, 0}},  {103, {2, -16, 18, 0}},      {104, {2, -16, 18, 0}},  {105, {0, -18, 16, -2}},
      {106, {0, -18, 16, -2}}, {107, {0, -34, 16, -2}},     {108, {0, -34, 16, -2}}, {109, {-4, -14, 8, -2}},
      {110, {2, -2, 8, 2}},    {111, {4, -18, 16, -2}},     {112, {4, -18, 16, -2}}, {113, {4, -34, 16, -2}},
      {114, {4, -34, 16, -2}}, {115, {4, -18, 16, -4}},     {116, {4, -18, 16, -4}}, {117, {4, -34, 16, -2}},
      {118, {4, -34, 16, -2}}, {120, {26, -110, 102, -34}}, {187, {2, -14, 14, -2}},
  };
  auto it = areas.find(kind);
  // An empty result means that the kind has no such area, and the pin test then leaves out the
  // overlap check.
  return it == areas.end() ? std::nullopt : std::optional<TRect>(it->second);
}

// Two neighbouring styles share a side and the lowest bit is dropped: styles 4 and 5 both give 2,
// the top.
int Side(uint8_t style) { return style / 2; }  // 0 left, 1 right, 2 top, 3 bottom

// Ties three independent descriptions together: the outer end of a pin must lie on the placement
// outline, and going inwards by the stub length must land exactly on the edge of the drawn body.
// Changing an outline, a body box or a pin's extra length alone makes this test fail.
TEST(CatalogueConsistencyTest, PinsSitOnTheOutlineAndTheirStubsReachTheBody) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (kind == kindBusTap || kind == kindBusSplit) continue;  // no stubs; see the next test
    const TRect outline = kOutlines[kind];
    const auto body = Body(kind);
    const auto records = CatalogPinRecords(kind);
    // Collects the points of one kind, so a second pin at the same place is found when the
    // insertion is refused.
    std::set<std::pair<int, int>> points;
    for (size_t s = 0; s < records.size(); ++s) {
      const TCompPinRecord& p = records[s];
      // Placeholders and the following records of a bus have no point of their own; the wires of a
      // bus are reached through its first record.
      if (!p.HasPosition()) continue;
      SCOPED_TRACE(Trace(kind, s));
      // This must stop the test and not just record a failure, since body is dereferenced in the
      // switch below.
      ASSERT_TRUE(body.has_value());
      // Keeps Side within 0 to 3. A larger style would fall into the default branch and be judged
      // as a pin on the bottom edge.
      ASSERT_LE(p.Style, 7);
      EXPECT_TRUE(points.insert({p.X, p.Y}).second) << "two pins at one point";
      // For kind 0 the left edge of the outline is -2 and that of the body 1, so the sum has to be
      // 3 there; for kind 124 the edges are -6 and 0 and the sum has to be 6.
      const int stub = kPinStubLength + p.ExtraLength;
      switch (Side(p.Style)) {
        case 0:
          EXPECT_EQ(p.X, outline.L);
          EXPECT_EQ(p.X + stub, body->L);
          EXPECT_TRUE(p.Y >= body->T && p.Y <= body->B);
          break;
        case 1:
          EXPECT_EQ(p.X, outline.R);
          EXPECT_EQ(p.X - stub, body->R);
          EXPECT_TRUE(p.Y >= body->T && p.Y <= body->B);
          break;
        // Since y grows downwards, the way from a top pin into the body adds the stub, and from a
        // bottom pin it subtracts it.
        case 2:
          EXPECT_EQ(p.Y, outline.T);
          EXPECT_EQ(p.Y + stub, body->T);
          EXPECT_TRUE(p.X >= body->L && p.X <= body->R);
          break;
        default:
          EXPECT_EQ(p.Y, outline.B);
          EXPECT_EQ(p.Y - stub, body->B);
          EXPECT_TRUE(p.X >= body->L && p.X <= body->R);
          break;
      }
      // The switch fixes one coordinate of the pin to an outline edge; this also bounds the other
      // one, so the pin cannot lie beyond a corner.
      EXPECT_TRUE(outline.Contains(p.X, p.Y));
      if (auto area = ActiveArea(kind)) {
        // The pin is doubled to match the half-grid units of the area. Edges count as inside, so a
        // pin that merely touches the area fails too.
        EXPECT_FALSE(area->Contains(2 * p.X, 2 * p.Y)) << "pin inside the device area";
      }
    }
  }
}

// These two kinds have no body box to measure a stub against, so it is enough that both
// coordinates stay in the outline and x is on its left or right edge. Their ends must also have
// the bus direction, which the group test rejects for the other kinds.
TEST(CatalogueConsistencyTest, TapAndSplitEndsLieOnTheirOutline) {
  for (int kind : {kindBusTap, kindBusSplit}) {
    const TRect o = kOutlines[kind];
    for (const TCompPinRecord& p : CatalogPinRecords(kind)) {
      EXPECT_EQ(p.Direction, TPinDirection::BusPin);
      EXPECT_TRUE(p.X == o.L || p.X == o.R) << kind;
      EXPECT_TRUE(o.Contains(p.X, p.Y)) << kind;
    }
  }
}

// A pin's name as the entity spells it: "!" becomes "n", "U/!D" is "UD"; a
// following record of a bus pin is named after its group's range.
std::string PortNameOf(std::span<const TCompPinRecord> t, size_t slot) {
  // The result is wholly in upper case, so whatever it is compared with must be upper case too.
  std::string name(t[slot].PinName);
  if (t[slot].Width > 1) {
    // BusGroup is the slot of the group's first record, the one that carries the range name. With
    // the range "P7|P0" the part before the bar is "P7", the digits are dropped, and a record with
    // BusKey 3 is named "P3". The first record goes the same way, so it becomes "P7" and not the
    // whole range.
    const std::string_view range = t[t[slot].BusGroup].PinName;
    std::string prefix;
    for (char c : range.substr(0, range.find('|')))
      if (!std::isdigit(static_cast<unsigned char>(c))) prefix += c;
    name = prefix + std::to_string(t[slot].BusKey);
  }
  std::string out;
  for (char c : name) {
    if (c == '!')
      out += 'N';
    else if (c != '/')
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Spelling out "U/!D" sign by sign gives "UND", since the slash is dropped and "!" turns into N.
  // That one result is replaced by the entity's name for the pin.
  return out == "UND" ? "UD" : out;
}

// ---------------------------------------------------------------------------
// Kernel device models: role -> pin, pin count, output pins and the pins a
// kind leaves unconnected.
struct TModel {
  // Model pins are numbered from 1, which leaves 0 free as the answer for a role the model does
  // not have.
  int PinCount = 0;
  std::function<int(int)> Map;  // role -> pin, 0 when the model has no such role
  std::set<int> Outputs;
  // Pins that no catalogue record may claim. Each pin from 1 to PinCount that is not listed here
  // must be claimed by exactly one record.
  std::set<int> Unused;
  // The signal of a role as the kind names its pin ("!" read as N, upper
  // case); empty where the pins carry no names.
  std::function<std::string(int)> Meaning = [](int) { return std::string(); };
};

std::string Numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

TModel Identity(int pins, std::set<int> outputs, std::set<int> unused = {}) {
  // Role and pin number are the same here, and a role outside 1 to pins gives 0. Meaning is left
  // at its default, so models built this way have no names to compare unless the caller sets it
  // afterwards.
  return {pins, [pins](int r) { return r >= 1 && r <= pins ? r : 0; }, std::move(outputs), std::move(unused)};
}
// The output is pin 1 and the inputs follow from pin 2, so a two-input gate has three pins. The
// VHDL entities list the output last, which is why kernel roles and port ordinals are checked by
// separate tests.
TModel Gate(int inputs) { return Identity(inputs + 1, {1}); }
TModel InPort() { return Identity(1, {1}); }
TModel OutPort() { return Identity(1, {}); }

// Multiplexer and demultiplexer share their role table.
TModel Selector(int selects, bool demultiplexer) {
  // Each entry is the last pin of the device with that many selects: 1 + 2 + 1 = 4, 2 + 4 + 1 = 7,
  // 3 + 8 + 1 = 12. A bigger device thus keeps the pin numbers of the smaller one and adds its
  // data pins and one select behind them.
  static const int kSelectPins[] = {4, 7, 12, 21, 38, 71};
  const int pins = selects + (1 << selects) + 1;
  // The data pins are what remains from pin 2 up once the selects are taken out. With two selects
  // there are seven pins, the selects sit on 4 and 7, and data becomes 2, 3, 5, 6.
  std::vector<int> data;
  for (int p = 2; p <= pins; ++p)
    if (std::find(std::begin(kSelectPins), std::begin(kSelectPins) + selects, p) == std::begin(kSelectPins) + selects)
      data.push_back(p);
  TModel m;
  m.PinCount = pins;
  // Role 1 is the single line, roles from 2 are selects and roles from 8 are data, so with two
  // selects role 10 is data[2], pin 5. The list is captured by value because the map is used after
  // this function has returned; the static table needs no capture.
  m.Map = [selects, data](int r) {
    if (r == 1) return 1;
    if (r >= 2 && r <= 1 + selects) return kSelectPins[r - 2];
    if (r >= 8 && r - 8 < static_cast<int>(data.size())) return data[r - 8];
    return 0;
  };
  if (demultiplexer)
    m.Outputs.insert(data.begin(), data.end());
  else
    m.Outputs = {1};
  m.Meaning = [selects, demultiplexer](int r) {
    if (r == 1) return std::string(demultiplexer ? "I" : "Q");
    // The select roles count down from the highest bit: with three selects, role 2 is S2 and role
    // 4 is S0.
    if (r >= 2 && r <= 1 + selects) return Numbered("S", selects - 1 - (r - 2));
    return Numbered(demultiplexer ? "Q" : "I", r - 8);
  };
  return m;
}

TModel Decoder(int type) {
  struct TLayout {
    int Selects, FirstEnable, Enables, Outputs;
  };
  // Type 0 is the layout with three enable pins; the others have one. Any type besides 0, 1 and 2
  // takes the last layout, which is how type 4 becomes the one with four selects and 16 outputs.
  const TLayout l = type == 0   ? TLayout{3, 4, 3, 8}
                    : type == 1 ? TLayout{2, 3, 1, 4}
                    : type == 2 ? TLayout{3, 4, 1, 8}
                                : TLayout{4, 5, 1, 16};
  TModel m;
  m.PinCount = l.Selects + l.Enables + l.Outputs;
  const int firstOutput = l.FirstEnable + l.Enables;
  // The three enables of type 0 use roles 9 to 11 and the single enable of the others uses role
  // 12, so a kind with the wrong sort of enable gets pin 0 and fails. Outputs begin at role 13 for
  // each type, but on different pins: pin 7 for type 0 and pin 4 for type 1.
  m.Map = [l, type, firstOutput](int r) {
    if (r >= 1 && r <= l.Selects) return r;
    if (type == 0 && r >= 9 && r <= 11) return l.FirstEnable + r - 9;
    if (type != 0 && r == 12) return l.FirstEnable;
    if (r >= 13 && r - 13 < l.Outputs) return firstOutput + r - 13;
    return 0;
  };
  for (int i = 0; i < l.Outputs; ++i) m.Outputs.insert(firstOutput + i);
  // Address roles count upwards, role 1 being A0. Type 0 has one enable that is active high, S0,
  // and two inverted ones, and its outputs are inverted as well, hence NY instead of Y.
  m.Meaning = [type](int r) {
    if (r >= 1 && r <= 4) return Numbered("A", r - 1);
    if (r == 9) return std::string("S0");
    if (r == 10 || r == 11) return Numbered("NS", r - 9);
    if (r == 12) return std::string("EN");
    return Numbered(type == 0 ? "NY" : "Y", r - 13);
  };
  return m;
}

TModel Encoder147() {
  // Roles 5 to 10 do not exist: roles 1 to 4 are the outputs on the same pins, and roles 11 to 19
  // move down by 6 to pins 5 to 13. The inputs are numbered from 1, so role 11 is NI1 and there is
  // no NI0.
  TModel m{13, [](int r) { return r >= 1 && r <= 4 ? r : r >= 11 && r <= 19 ? r - 6 : 0; }, {1, 2, 3, 4}, {}};
  m.Meaning = [](int r) { return r <= 4 ? Numbered("NQ", r - 1) : Numbered("NI", r - 10); };
  return m;
}

// Function 0 D, 2 RS, 3 JK, 4 E; trigger 1 asynchronous leaves the clock free.
TModel FlipFlop(int function, int trigger) {
  // The plain D form has six pins, while the other functions need a second data input on pin 7. In
  // the asynchronous RS form pin 3 still counts towards the seven pins but is listed as unused, so
  // a record that claims it fails.
  TModel m =
      Identity(function == 0 ? 6 : 7, {4, 5}, function == 2 && trigger == 1 ? std::set<int>{3} : std::set<int>{});
  m.Meaning = [function, trigger](int r) -> std::string {
    switch (r) {
      case 1:
        return "NPR";
      case 2:
        return "NCL";
      case 3:
        // The same pin is a level enable for trigger 0 and a clock otherwise, so a latch and an
        // edge-triggered kind differ here in the name alone.
        return trigger == 0 ? "EN" : "CK";
      case 4:
        return "Q";
      case 5:
        return "NQ";
      case 6:
        // Functions 0 and 4 both take the last choice, D. Role 7 is reached with function 4 but
        // not with function 0, whose model ends at pin 6.
        return function == 2 ? "S" : function == 3 ? "J" : "D";
      default:
        return function == 2 ? "R" : function == 3 ? "K" : "E";
    }
  };
  return m;
}

TModel Counter(int width) {
  TModel m;
  m.PinCount = 2 * width + 6;
  // Behind the six control pins, inputs and outputs alternate bit by bit: bit 1 has its input,
  // role 8, on pin 9 and its output, role 40, on pin 10. The roles leave room for 32 bits each, 7
  // to 38 for P and 39 to 70 for Q, whatever the real width.
  m.Map = [width](int r) {
    if (r >= 1 && r <= 6) return r;
    if (r >= 7 && r < 7 + width) return 7 + 2 * (r - 7);
    if (r >= 39 && r < 39 + width) return 8 + 2 * (r - 39);
    return 0;
  };
  // Pin 3 is the terminal count, the one output among the control pins.
  m.Outputs = {3};
  for (int j = 0; j < width; ++j) m.Outputs.insert(8 + 2 * j);
  m.Meaning = [](int r) -> std::string {
    // Indexed directly by role; the empty first entry is there because roles start at 1.
    static const char* const kControls[] = {"", "CK", "EN", "TC", "NCL", "NLD", "UD"};
    if (r <= 6) return kControls[r];
    return r < 39 ? Numbered("P", r - 7) : Numbered("Q", r - 39);
  };
  return m;
}

// Types 1 SISO, 2 SIPO, 3 PIPO, 5 PISO (asynchronous load), 6 universal.
TModel ShiftRegister(int type, int n) {
  TModel m;
  // Roles have fixed meanings for each type: 1 clock, 2 clear, 3 serial input, 4 serial output, 5
  // load, 6 to 37 parallel inputs, 38 to 69 parallel outputs, 70 to 73 the extra controls of the
  // universal register. What changes with the type is which roles exist and on which pins they
  // sit.
  std::map<int, int> roles{{1, 1}, {2, 2}};
  switch (type) {
    case 1:
      roles[3] = 3, roles[4] = 4;
      break;
    case 2:
      roles[3] = 3;
      for (int j = 0; j < n; ++j) roles[38 + j] = 4 + j;
      break;
    case 3:
      // Inputs and outputs interleave: bit 1 has its input on pin 5 and its output on pin 6. The
      // universal type does the same from pin 7 on.
      for (int j = 0; j < n; ++j) roles[6 + j] = 3 + 2 * j, roles[38 + j] = 4 + 2 * j;
      break;
    case 5:
      // In this type the serial output comes before the load input, on pins 3 and 4, and the data
      // inputs follow without gaps from pin 5.
      roles[4] = 3, roles[5] = 4;
      for (int j = 0; j < n; ++j) roles[6 + j] = 5 + j;
      break;
    case 6:
      roles[70] = 3, roles[71] = 4, roles[72] = 5, roles[73] = 6;
      for (int j = 0; j < n; ++j) roles[6 + j] = 7 + 2 * j, roles[38 + j] = 8 + 2 * j;
      break;
  }
  // Counting the roles gives the number of pins because each case hands out pin numbers without a
  // gap or a repeat. A new type has to keep to this, or the completeness check will look for the
  // wrong pins.
  m.PinCount = static_cast<int>(roles.size());
  m.Map = [roles](int r) {
    auto it = roles.find(r);
    return it == roles.end() ? 0 : it->second;
  };
  // The upper bound of 70 keeps the serial inputs and mode selects of the universal register out
  // of the outputs, although their roles are above those of the parallel outputs.
  for (auto [role, pin] : roles)
    if (role == 4 || (role >= 38 && role < 70)) m.Outputs.insert(pin);
  m.Meaning = [type](int r) -> std::string {
    switch (r) {
      case 1:
        return "CK";
      case 2:
        return "NCL";
      case 3:
        return "I";
      case 4:
        // The serial output is the same role in both types that have it, but it is named as the
        // lowest bit where the register is loaded in parallel.
        return type == 1 ? "O" : "Q0";
      case 5:
        return "NLD";
      case 70:
        return "RIN";
      case 71:
        return "LIN";
      case 72:
        return "S0";
      case 73:
        return "S1";
      default:
        return r < 38 ? Numbered("P", r - 6) : Numbered("Q", r - 38);
    }
  };
  return m;
}

// The kernel objects of each kind, as the simulator creates them; nothing
// for the kinds it maps by tables of its own.
std::optional<TModel> ModelOf(int kind) {
  static const int kGateInputs[] = {2, 3, 4, 5, 6, 8};
  static const int kWidths[] = {4, 8, 16, 32};
  if (kind <= 1 || kind == 123) return Gate(1);
  if (kind <= 31) return Gate(kGateInputs[(kind - 2) % 6]);
  if (kind <= 35) return Selector(kind - 31, false);
  if (kind <= 39) return Selector(kind - 35, true);
  // Kinds 40, 41 and 42 are the decoders with 2, 3 and 4 address bits; kind 43 is the one with
  // three enables. The numbers are Decoder's type codes and not widths.
  if (kind <= 43) return Decoder(std::array{1, 2, 4, 0}[kind - 40]);
  if (kind == 44 || kind == 168) return Encoder147();
  if (kind <= 53) {
    // Pairs of function and trigger in the order of the kinds from 45. Kind 51 is {2, 1}, the RS
    // form without a clock. VhdlPorts lists its entities in the same order, so a change here needs
    // one there as well.
    static const std::pair<int, int> kFlipFlops[] = {{0, 2}, {0, 3}, {4, 2}, {4, 3}, {3, 2},
                                                     {3, 3}, {2, 1}, {2, 0}, {0, 0}};
    return FlipFlop(kFlipFlops[kind - 45].first, kFlipFlops[kind - 45].second);
  }
  // The remainder gives a plain kind and its bus version the same model: 55 and 59 both get width
  // 8.
  if (kind <= 61) return Counter(kWidths[(kind - 54) % 4]);
  // Each register type covers eight kinds, four plain and four with buses. Kind 76 is 14 past the
  // start: 14 / 8 = 1 picks type 5 and 14 % 4 = 2 picks 16 bits.
  if (kind <= 93) return ShiftRegister(std::array{3, 5, 2, 6}[(kind - 62) / 8], kWidths[(kind - 62) % 4]);
  if (kind >= 100 && kind <= 104) return InPort();
  if (kind == 109 || kind == 110) return OutPort();
  if (kind >= 124 && kind <= 153) return Gate(kGateInputs[(kind - 124) % 6]);
  if (kind >= 154 && kind <= 158) {
    static const std::pair<int, int> kFlipFlops[] = {{0, 2}, {0, 3}, {3, 2}, {3, 3}, {2, 0}};
    return FlipFlop(kFlipFlops[kind - 154].first, kFlipFlops[kind - 154].second);
  }
  if (kind >= 159 && kind <= 161) return Selector(kind - 158, false);
  if (kind >= 162 && kind <= 164) return Selector(kind - 161, true);
  if (kind >= 165 && kind <= 167) return Decoder(std::array{1, 2, 0}[kind - 165]);
  if (kind >= 169 && kind <= 177) {
    // Three kinds for each width, in the order serial, parallel load, parallel output, with widths
    // 2, 4 and 8.
    static const std::pair<int, int> kRegisters[] = {{1, 2}, {5, 2}, {2, 2}, {1, 4}, {5, 4},
                                                     {2, 4}, {1, 8}, {5, 8}, {2, 8}};
    return ShiftRegister(kRegisters[kind - 169].first, kRegisters[kind - 169].second);
  }
  // The shift doubles the width from kind to kind: 178 has 2 bits, 179 has 4 and 180 has 8.
  if (kind >= 178 && kind <= 180) return ShiftRegister(6, 2 << (kind - 178));
  if (kind >= 181 && kind <= 183) return ShiftRegister(3, 2 << (kind - 181));
  if (kind >= 184 && kind <= 186) return Counter(2 << (kind - 184));
  return std::nullopt;
}

bool MappedBySimulator(int kind) { return (kind >= 105 && kind <= 108) || (kind >= 111 && kind <= 121) || kind >= 187; }

// Translates the role in each pin record through the model and checks that the pins found cover
// the model completely. A role that is wrong, doubled or left out shows up here, and so does a pin
// whose direction disagrees with the model.
TEST(CatalogueConsistencyTest, KernelPinsAreTheRolesOfTheDeviceModel) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    const auto records = CatalogPinRecords(kind);
    const auto model = ModelOf(kind);
    SCOPED_TRACE("kind " + std::to_string(kind));
    if (!model) {
      // A kind without a model must be accounted for in one of three ways, so a newly added kind
      // cannot slip through unchecked. Its records must then leave the kernel role at 0.
      EXPECT_TRUE(MappedBySimulator(kind) || ConnectionKinds.Contains(kind) || records.empty());
      for (size_t s = 0; s < records.size(); ++s) EXPECT_EQ(records[s].KernelPin, 0) << Trace(kind, s);
      continue;
    }
    std::set<int> pins;
    for (size_t s = 0; s < records.size(); ++s) {
      const TCompPinRecord& p = records[s];
      if (p.IsPlaceholder()) {
        EXPECT_EQ(p.KernelPin, 0) << Trace(kind, s);
        continue;
      }
      const int pin = model->Map(p.KernelPin);
      // Map answers 0 for an unknown role, so a record whose role was never filled in stops the
      // test here, before its pin and its name are used.
      ASSERT_TRUE(pin >= 1 && pin <= model->PinCount) << Trace(kind, s) << " role " << p.KernelPin;
      EXPECT_TRUE(pins.insert(pin).second) << Trace(kind, s) << " pin used twice";
      // The two sides must agree both ways: an output record has to be an output of the model, and
      // an output of the model has to be marked as one in the record.
      EXPECT_EQ(p.Direction == TPinDirection::Output, model->Outputs.count(pin) == 1) << Trace(kind, s);
      const std::string meaning = model->Meaning(p.KernelPin);
      // Gates and single ports have no names in their models, so for them a swap of two inputs is
      // not noticed; the named models pin down each signal.
      if (!meaning.empty()) {
        EXPECT_EQ(PortNameOf(records, s), meaning) << Trace(kind, s);
      }
    }
    // The loop above shows that no pin is used twice; this one shows that none is missing. For the
    // RS form without a clock, pins 1, 2 and 4 to 7 must be present and pin 3 absent.
    for (int pin = 1; pin <= model->PinCount; ++pin)
      EXPECT_EQ(pins.count(pin), model->Unused.count(pin) == 0 ? 1u : 0u) << "model pin " << pin;
  }
}

// The multi-bit devices, the state-machine block, the board, the timer and
// the adder: the simulator links net members by pin index.
TEST(CatalogueConsistencyTest, SimulatorPinIndexesOfTheSelfMappedKinds) {
  // Bit 0 is on the row the symbol marks with a dot; the switch cells and
  // LEDs below it show the following bits, one every two units.
  struct TBits {
    // FirstSlot is both the slot of bit 0 and the number of placeholders ahead of it. DotY is the
    // row of bit 0, and higher bits lie below it at larger y values.
    int Kind, Bits, FirstSlot;
    TPinDirection Direction;
    int DotY;
  };
  const TBits devices[] = {{105, 4, 0, TPinDirection::Output, -8},  {106, 4, 0, TPinDirection::Output, -8},
                           {107, 8, 0, TPinDirection::Output, -16}, {108, 8, 0, TPinDirection::Output, -16},
                           {111, 4, 1, TPinDirection::Input, -8},   {112, 4, 1, TPinDirection::Input, -8},
                           {113, 8, 1, TPinDirection::Input, -16},  {114, 8, 1, TPinDirection::Input, -16},
                           {115, 4, 1, TPinDirection::Input, -8},   {116, 4, 1, TPinDirection::Input, -8},
                           {117, 8, 1, TPinDirection::Input, -16},  {118, 8, 1, TPinDirection::Input, -16},
                           {187, 4, 1, TPinDirection::Input, -8}};
  for (const TBits& d : devices) {
    const auto t = CatalogPinRecords(d.Kind);
    // The exact size is asserted first, since the loops below index the table without further
    // checks.
    ASSERT_EQ(t.size(), static_cast<size_t>(d.FirstSlot + d.Bits)) << d.Kind;
    for (int s = 0; s < d.FirstSlot; ++s) EXPECT_TRUE(t[s].IsPlaceholder()) << Trace(d.Kind, s);
    for (int bit = 0; bit < d.Bits; ++bit) {
      const TCompPinRecord& p = t[d.FirstSlot + bit];
      SCOPED_TRACE(Trace(d.Kind, d.FirstSlot + bit));
      EXPECT_EQ(p.Direction, d.Direction);
      // Bit order: the export numbers the bits from 1; a bus wire of key k is
      // the member pin index first slot + k.
      EXPECT_EQ(p.PinOrdinal, bit + 1);
      if (p.Width > 1) {
        EXPECT_EQ(p.BusGroup, d.FirstSlot);
        EXPECT_EQ(p.BusKey, bit);
        if (p.HasPosition()) {
          // A bus has one pin for the whole device, so it may sit on any row the bits cover: for
          // kind 106 that is from -8 to -2.
          EXPECT_TRUE(p.Y >= d.DotY && p.Y <= d.DotY + 2 * (d.Bits - 1));
        }
      } else {
        // Kind 105 has bit 0 at -8 and bit 3 at -2.
        EXPECT_EQ(p.Y, d.DotY + 2 * bit);
      }
    }
  }

  struct TNamedPin {
    int Slot;
    TPinDirection Direction;
    std::string_view Name;
  };
  // The assertion inside leaves just this lambda, so a table that is too short ends the check of
  // that kind while the calls for the other kinds still run.
  auto expect = [](int kind, std::initializer_list<TNamedPin> pins) {
    const auto t = CatalogPinRecords(kind);
    for (const TNamedPin& n : pins) {
      ASSERT_LT(static_cast<size_t>(n.Slot), t.size()) << kind;
      EXPECT_EQ(t[n.Slot].Direction, n.Direction) << Trace(kind, n.Slot);
      EXPECT_EQ(t[n.Slot].PinName, n.Name) << Trace(kind, n.Slot);
    }
  };
  expect(kindTimer, {{1, TPinDirection::Input, "!Res"},
                     {2, TPinDirection::Input, "Ck"},
                     {3, TPinDirection::Input, "!CInt"},
                     {4, TPinDirection::Output, "!Int"}});
  // Lists the ends of each four-bit group and the two carries; the loop below settles the names in
  // between.
  expect(kindLegacyAdder, {{1, TPinDirection::Input, "Ci"},
                           {2, TPinDirection::Input, "A3"},
                           {5, TPinDirection::Input, "A0"},
                           {6, TPinDirection::Input, "B3"},
                           {9, TPinDirection::Input, "B0"},
                           {10, TPinDirection::Output, "S3"},
                           {13, TPinDirection::Output, "S0"},
                           {14, TPinDirection::Output, "Co"}});
  EXPECT_EQ(CatalogPinRecords(kindLegacyAdder).size(), 15u);
  // Slots 2 to 13 are three groups of four with the highest bit first. Slot 7 is in group B, (7 -
  // 2) % 4 = 1, so its bit is 2 and its name "B2".
  for (int s = 2; s <= 13; ++s) {
    const auto& p = CatalogPinRecords(kindLegacyAdder)[s];
    const char group = s <= 5 ? 'A' : s <= 9 ? 'B' : 'S';
    const int bit = 3 - (s - 2) % 4;
    EXPECT_EQ(p.PinName, std::string(1, group) + std::to_string(bit)) << s;
  }
  expect(kindFSM, {{1, TPinDirection::Input, "Ck"}, {2, TPinDirection::Input, "!Res"}});
  // Slots alternate in blocks of four: 3 to 6 are inputs, 7 to 10 outputs, 11 to 14 inputs and 15
  // to 18 outputs.
  for (int s = 3; s <= 18; ++s)
    EXPECT_EQ(CatalogPinRecords(kindFSM)[s].Direction,
              (s - 3) / 4 % 2 == 0 ? TPinDirection::Input : TPinDirection::Output)
        << s;
  expect(kindVEX8, {{1, TPinDirection::Input, "!Reset"},
                    {2, TPinDirection::Input, "!Int"},
                    {3, TPinDirection::Output, "CkOut"},
                    {4, TPinDirection::Output, "!RsOut"},
                    {5, TPinDirection::Output, "!IntA"},
                    {6, TPinDirection::Output, "!Sync"},
                    {7, TPinDirection::Output, "!rA"},
                    {16, TPinDirection::Output, "!rB"},
                    {25, TPinDirection::Output, "!rC"},
                    {34, TPinDirection::Output, "!rD"},
                    {43, TPinDirection::Output, "!wA"},
                    {52, TPinDirection::Output, "!wB"},
                    {61, TPinDirection::Output, "!wC"},
                    {70, TPinDirection::Output, "!wD"}});
  for (int port = 0; port < 8; ++port)
    for (int bit = 0; bit < 8; ++bit) {
      // Each port takes nine slots, its strobe first and then eight data bits. Port 3 has its
      // strobe at slot 34 and its data at 35 to 42, and the next strobe follows at 43. The four
      // read ports come first, so their data pins are inputs.
      const int slot = 9 * port + 8 + bit;
      EXPECT_EQ(CatalogPinRecords(kindVEX8)[slot].Direction, port < 4 ? TPinDirection::Input : TPinDirection::Output)
          << slot;
    }
}

// ---------------------------------------------------------------------------
// Ports of the VHDL entities in declaration order; "Max" of the timer has
// no pin.  Gates leave their pins unnamed, so only the count and direction
// of their ports are compared.
struct TPort {
  std::string Name;
  bool Output;
};
using TPorts = std::vector<TPort>;

// Both ends are included and the range may run either way: from 3 to 0 gives P3, P2, P1, P0. The
// end is tested after the entry is added, so a range of one index still yields one port.
void AddRange(TPorts& ports, const std::string& prefix, int from, int to, bool output) {
  const int step = from <= to ? 1 : -1;
  for (int i = from;; i += step) {
    ports.push_back({prefix + std::to_string(i), output});
    if (i == to) break;
  }
}

TPorts GatePorts(int inputs) {
  TPorts p(inputs, TPort{"", false});
  p.push_back({"", true});
  return p;
}
// The position in the list is what counts, since port i is matched with ordinal i + 1. For two
// selects the order is I0 to I3, S1, S0, Q. The demultiplexer has its selects between the data
// input and the outputs.
TPorts MuxPorts(int selects) {
  TPorts p;
  AddRange(p, "I", 0, (1 << selects) - 1, false);
  AddRange(p, "S", selects - 1, 0, false);
  p.push_back({"Q", true});
  return p;
}
TPorts DemuxPorts(int selects) {
  TPorts p{{"I", false}};
  AddRange(p, "S", selects - 1, 0, false);
  AddRange(p, "Q", 0, (1 << selects) - 1, true);
  return p;
}
// Address bits run from high to low but outputs from low to high: with two bits the order is A1,
// A0, EN, Y0, Y1, Y2, Y3.
TPorts DecoderPorts(int bits) {
  TPorts p;
  AddRange(p, "A", bits - 1, 0, false);
  p.push_back({"EN", false});
  AddRange(p, "Y", 0, (1 << bits) - 1, true);
  return p;
}
TPorts Decoder138Ports() {
  TPorts p{{"A2", false}, {"A1", false}, {"A0", false}, {"S0", false}, {"nS1", false}, {"nS2", false}};
  AddRange(p, "nY", 0, 7, true);
  return p;
}
TPorts Encoder147Ports() {
  TPorts p;
  AddRange(p, "nI", 1, 9, false);
  AddRange(p, "nQ", 0, 3, true);
  return p;
}
TPorts Ports(std::initializer_list<const char*> inputs, std::initializer_list<const char*> outputs) {
  TPorts p;
  for (const char* n : inputs) p.push_back({n, false});
  for (const char* n : outputs) p.push_back({n, true});
  return p;
}
// The terminal count comes last here, although it is pin 3 of the kernel model. Ordinals and
// kernel roles are therefore not interchangeable.
TPorts CounterPorts(int n) {
  TPorts p = Ports({"Ck", "nCL", "nLD", "EN", "UD"}, {});
  AddRange(p, "P", n - 1, 0, false);
  AddRange(p, "Q", n - 1, 0, true);
  p.push_back({"Tc", true});
  return p;
}
TPorts PipoPorts(int n) {
  TPorts p = Ports({"Ck", "nCL"}, {});
  AddRange(p, "P", n - 1, 0, false);
  AddRange(p, "Q", n - 1, 0, true);
  return p;
}
TPorts PisoPorts(int n) {
  TPorts p = Ports({"Ck", "nCL", "nLD"}, {});
  AddRange(p, "P", n - 1, 0, false);
  p.push_back({"Q0", true});
  return p;
}
// The serial input stands ahead of the clock here, unlike the parallel registers, which start with
// the clock.
TPorts SipoPorts(int n) {
  TPorts p = Ports({"I", "Ck", "nCL"}, {});
  AddRange(p, "Q", n - 1, 0, true);
  return p;
}
TPorts UniversalPorts(int n) {
  TPorts p = Ports({"Ck", "nCL", "S1", "S0", "Rin", "Lin"}, {});
  AddRange(p, "P", n - 1, 0, false);
  AddRange(p, "Q", n - 1, 0, true);
  return p;
}

// An empty result means there is no port list to compare for the kind, and the ordinal test passes
// over it. The tests run in ascending order and many give just an upper bound, so a new range has
// to be put in its numerical place.
std::optional<TPorts> VhdlPorts(int kind) {
  static const int kGateInputs[] = {2, 3, 4, 5, 6, 8};
  static const int kWidths[] = {4, 8, 16, 32};
  const TPorts dff = Ports({"D", "Ck", "nCL", "nPR"}, {"Q", "nQ"});
  const TPorts eff = Ports({"D", "E", "Ck", "nCL", "nPR"}, {"Q", "nQ"});
  const TPorts jkff = Ports({"J", "K", "Ck", "nCL", "nPR"}, {"Q", "nQ"});
  // This form has neither clock nor enable, matching the model that leaves pin 3 unused.
  const TPorts srff = Ports({"S", "R", "nCL", "nPR"}, {"Q", "nQ"});
  const TPorts srlatch = Ports({"S", "R", "EN", "nCL", "nPR"}, {"Q", "nQ"});
  const TPorts dlatch = Ports({"D", "EN", "nCL", "nPR"}, {"Q", "nQ"});
  if (kind <= 1 || kind == 123) return GatePorts(1);
  if (kind <= 31) return GatePorts(kGateInputs[(kind - 2) % 6]);
  if (kind <= 35) return MuxPorts(kind - 31);
  if (kind <= 39) return DemuxPorts(kind - 35);
  if (kind <= 42) return DecoderPorts(kind - 38);
  if (kind == 43 || kind == 167) return Decoder138Ports();
  if (kind == 44 || kind == 168) return Encoder147Ports();
  if (kind <= 53) return std::array{dff, dff, eff, eff, jkff, jkff, srff, srlatch, dlatch}[kind - 45];
  if (kind <= 61) return CounterPorts(kWidths[(kind - 54) % 4]);
  if (kind <= 69) return PipoPorts(kWidths[(kind - 62) % 4]);
  if (kind <= 77) return PisoPorts(kWidths[(kind - 70) % 4]);
  if (kind <= 85) return SipoPorts(kWidths[(kind - 78) % 4]);
  if (kind <= 93) return UniversalPorts(kWidths[(kind - 86) % 4]);
  if (kind == kindTimer) {
    TPorts p = Ports({"CK", "nRES", "nCINT"}, {"nINT"});
    // The port goes in after the output, so it takes ordinal 5 although it is an input.
    // OrdinalsCountInputsFirst makes its exception for slot 5 of the timer for this reason.
    p.push_back({"Max", false});
    return p;
  }
  if (kind >= 124 && kind <= 153) return GatePorts(kGateInputs[(kind - 124) % 6]);
  if (kind >= 154 && kind <= 158) return std::array{dff, dff, jkff, jkff, srlatch}[kind - 154];
  if (kind >= 159 && kind <= 161) return MuxPorts(kind - 158);
  if (kind >= 162 && kind <= 164) return DemuxPorts(kind - 161);
  if (kind == 165 || kind == 166) return DecoderPorts(kind - 163);
  if (kind >= 169 && kind <= 177) {
    // The quotient gives the width and the remainder the type. Kind 173 is 4 past the start: 4 / 3
    // = 1 makes n 4, and 4 % 3 = 1 makes it the parallel-load register.
    const int n = 2 << ((kind - 169) / 3);
    const int type = (kind - 169) % 3;
    return type == 0 ? Ports({"I", "Ck", "nCL"}, {"O"}) : type == 1 ? PisoPorts(n) : SipoPorts(n);
  }
  if (kind >= 178 && kind <= 180) return UniversalPorts(2 << (kind - 178));
  if (kind >= 181 && kind <= 183) return PipoPorts(2 << (kind - 181));
  if (kind >= 184 && kind <= 186) return CounterPorts(2 << (kind - 184));
  return std::nullopt;
}

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for a negative char other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Looks up each port of the entity by its position in the list and compares direction and name
// with the record that has that ordinal. Reordering the ports in either place breaks the match.
TEST(CatalogueConsistencyTest, OrdinalsAreThePortOrderOfTheEntities) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    const auto ports = VhdlPorts(kind);
    if (!ports) continue;
    SCOPED_TRACE("kind " + std::to_string(kind));
    const auto t = CatalogPinRecords(kind);
    std::map<int, size_t> slotOfOrdinal;
    for (size_t s = 0; s < t.size(); ++s)
      if (t[s].PinOrdinal != 0) {
        // Ordinal 0 stands for a record without a port. Two records with the same ordinal are
        // reported here, as the map keeps only the first.
        EXPECT_TRUE(slotOfOrdinal.emplace(t[s].PinOrdinal, s).second) << Trace(kind, s);
      }
    // With equal counts, distinct ordinals and each number from 1 up found below, the ordinals are
    // exactly 1 to the number of ports.
    ASSERT_EQ(slotOfOrdinal.size(), ports->size());
    for (size_t i = 0; i < ports->size(); ++i) {
      const TPort& port = (*ports)[i];
      auto it = slotOfOrdinal.find(static_cast<int>(i) + 1);
      ASSERT_NE(it, slotOfOrdinal.end()) << "port " << i + 1;
      const TCompPinRecord& p = t[it->second];
      // This port has an ordinal but no pin, so its record must be a placeholder, and direction
      // and name are not compared.
      if (port.Name == "Max") {
        EXPECT_TRUE(p.IsPlaceholder());
        continue;
      }
      EXPECT_EQ(p.Direction, port.Output ? TPinDirection::Output : TPinDirection::Input) << "port " << i + 1;
      if (!port.Name.empty()) {
        EXPECT_EQ(PortNameOf(t, it->second), Upper(port.Name)) << "port " << i + 1;
      }
    }
  }
}

TEST(CatalogueConsistencyTest, OrdinalsCountInputsFirst) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (kind == kindVEX8 || kind == kindLegacyAdder) continue;  // numbered by slot, resp. not at all
    SCOPED_TRACE("kind " + std::to_string(kind));
    const auto t = CatalogPinRecords(kind);
    std::vector<int> ordinals;
    // The start values let a kind with inputs only, outputs only or no ports at all pass the final
    // comparison.
    int lastInput = 0, firstOutput = 1 << 30;
    for (size_t s = 0; s < t.size(); ++s) {
      const TCompPinRecord& p = t[s];
      if (p.Direction == TPinDirection::BusPin) {
        EXPECT_EQ(p.PinOrdinal, 0) << Trace(kind, s);
        continue;
      }
      if (p.IsPlaceholder()) {
        // Only the timer's period has a port without a pin.
        if (!(kind == kindTimer && s == 5)) {
          EXPECT_EQ(p.PinOrdinal, 0) << Trace(kind, s);
        }
        continue;
      }
      ordinals.push_back(p.PinOrdinal);
      if (p.Direction == TPinDirection::Input) lastInput = std::max(lastInput, p.PinOrdinal);
      if (p.Direction == TPinDirection::Output) firstOutput = std::min(firstOutput, p.PinOrdinal);
    }
    std::sort(ordinals.begin(), ordinals.end());
    // After sorting, entry i must be i + 1. Ordinals 1, 2, 2, 4 fail at the third entry, and a gap
    // fails in the same way.
    for (size_t i = 0; i < ordinals.size(); ++i) EXPECT_EQ(ordinals[i], static_cast<int>(i) + 1);
    EXPECT_LT(lastInput, firstOutput);
  }
}

// ---------------------------------------------------------------------------
TEST(CatalogueConsistencyTest, BusPinsAreConsistentGroups) {
  // Kept by hand as a second opinion: a kind must have wide records if it is listed here and none
  // if it is not, so a new bus version has to be added to this set.
  const std::set<int> busKinds = {58, 59, 60, 61, 66, 67, 68, 69,  74,  75,  76,  77,  82,
                                  83, 84, 85, 90, 91, 92, 93, 106, 108, 112, 114, 116, 118};
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (kind == kindBusTap || kind == kindBusSplit) continue;
    SCOPED_TRACE("kind " + std::to_string(kind));
    const auto t = CatalogPinRecords(kind);
    bool hasBus = false;
    for (size_t s = 0; s < t.size(); ++s) {
      const TCompPinRecord& p = t[s];
      EXPECT_NE(p.Direction, TPinDirection::BusPin) << Trace(kind, s);
      if (p.IsPlaceholder()) continue;
      // A single wire must leave group and key at 0 and needs a point of its own, for there is no
      // other record through which it could be connected.
      if (p.Width == 1) {
        EXPECT_EQ(p.BusGroup, 0) << Trace(kind, s);
        EXPECT_EQ(p.BusKey, 0) << Trace(kind, s);
        EXPECT_TRUE(p.HasPosition()) << Trace(kind, s);
        continue;
      }
      hasBus = true;
      ASSERT_TRUE(p.Width == 4 || p.Width == 8 || p.Width == 16 || p.Width == 32) << Trace(kind, s);
      // Following records are examined from the first record of their group in the inner loop, so
      // they are passed over here.
      if (static_cast<int>(s) != p.BusGroup) continue;
      // The first record of a group: position, style and range name; the
      // others follow with the same width, group, direction and style.
      ASSERT_LE(s + p.Width, t.size()) << Trace(kind, s);
      EXPECT_TRUE(p.HasPosition()) << Trace(kind, s);
      const bool downwards = kind < 100;  // registers and counters hold the highest wire first
      // The question mark avoids reading the first character of an empty name; the comparison
      // below then fails as it should.
      const char letter = p.PinName.empty() ? '?' : p.PinName[0];
      EXPECT_EQ(p.PinName, std::string(1, letter) + std::to_string(p.Width - 1) + "|" + std::string(1, letter) + "0")
          << Trace(kind, s);
      for (int i = 0; i < p.Width; ++i) {
        const TCompPinRecord& f = t[s + i];
        SCOPED_TRACE(Trace(kind, s + i));
        EXPECT_EQ(f.Width, p.Width);
        EXPECT_EQ(f.BusGroup, p.BusGroup);
        EXPECT_EQ(f.Direction, p.Direction);
        EXPECT_EQ(f.Style, p.Style);
        // For a group of four, a register or counter has the keys 3, 2, 1, 0 and a multi-bit
        // device 0, 1, 2, 3.
        EXPECT_EQ(f.BusKey, downwards ? p.Width - 1 - i : i);
        // Only the first record is drawn. The names of the others have to be built from the range,
        // as PortNameOf does.
        if (i > 0) {
          EXPECT_FALSE(f.HasPosition());
          EXPECT_TRUE(f.PinName.empty());
          EXPECT_EQ(f.NameSize, kNoPinName);
        }
      }
    }
    EXPECT_EQ(hasBus, busKinds.count(kind) == 1);
  }
}

// The bus version of a kind carries the same signals as the plain one, in
// the same port order, with the same kernel roles.
TEST(CatalogueConsistencyTest, BusVersionsMatchTheirPlainKinds) {
  const std::pair<int, int> pairs[] = {{54, 58},   {55, 59},   {56, 60},   {57, 61},   {62, 66},  {63, 67}, {64, 68},
                                       {65, 69},   {70, 74},   {71, 75},   {72, 76},   {73, 77},  {78, 82}, {79, 83},
                                       {80, 84},   {81, 85},   {86, 90},   {87, 91},   {88, 92},  {89, 93}, {105, 106},
                                       {107, 108}, {111, 112}, {113, 114}, {115, 116}, {117, 118}};
  for (auto [plain, bus] : pairs) {
    const auto a = CatalogPinRecords(plain);
    const auto b = CatalogPinRecords(bus);
    // Both tables are read with the same slot number, so their lengths must agree before the loop
    // starts.
    ASSERT_EQ(a.size(), b.size()) << bus;
    for (size_t s = 0; s < a.size(); ++s) {
      SCOPED_TRACE(Trace(bus, s));
      EXPECT_EQ(a[s].KernelPin, b[s].KernelPin);
      EXPECT_EQ(a[s].PinOrdinal, b[s].PinOrdinal);
      EXPECT_EQ(a[s].Direction, b[s].Direction);
      // Position, width and names are left out of the comparison on purpose, since those are what
      // a bus version changes. The side of a pin must stay the same.
      EXPECT_EQ(a[s].Style, b[s].Style);
    }
  }
}

TEST(CatalogueConsistencyTest, EveryComponentHasAPinTable) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    // The kinds that may have no records. For any other kind an empty table is an error, as are
    // records for one of these.
    const bool none = (kind >= 94 && kind <= 97) || kind == kindTextBox;
    EXPECT_EQ(CatalogPinRecords(kind).empty(), none) << kind;
    for (const TCompPinRecord& p : CatalogPinRecords(kind)) {
      EXPECT_TRUE(p.Direction == TPinDirection::Placeholder || p.Direction == TPinDirection::Input ||
                  p.Direction == TPinDirection::Output || p.Direction == TPinDirection::BusPin)
          << kind;
      // A placeholder with a point would be taken for a real pin by tests that look at HasPosition
      // alone, such as the one for outlines and stubs.
      if (p.IsPlaceholder()) {
        EXPECT_FALSE(p.HasPosition()) << kind;
      }
      // The block's data pins take their names from its state machine.
      if (p.PinName.empty() && kind != kindFSM) {
        EXPECT_EQ(p.NameSize, kNoPinName) << kind;
      }
    }
  }
}

// Captions and the names of named devices are drawn at the placement of
// the orientation; each must stay near the turned outline.
TEST(CatalogueConsistencyTest, CaptionPlacementsFollowTheTurnedOutline) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    const bool drawn = !ComponentLabels[kind].Caption.empty() || NamedCaptionKinds.Contains(kind);
    if (!drawn || kind == kindVEX8 || kind == kindTextBox) continue;
    const TRect o = kOutlines[kind];
    // Successive quarter turns take a point (x, y) to (y, -x), (-x, -y) and (-y, x). A change of
    // sign swaps smaller and larger, so the opposite edge is used to keep L <= R and T <= B. The
    // outline {-2, -7, 10, -1} becomes {-7, -10, -1, 2}, then {-10, 1, 2, 7}, then {1, -2, 7, 10}.
    const TRect turned[4] = {o, {o.T, -o.R, o.B, -o.L}, {-o.R, -o.B, -o.L, -o.T}, {-o.B, o.L, -o.T, o.R}};
    for (int r = 0; r < 4; ++r) {
      const TCaptionPlace p = ComponentLabels[kind].Place[r];
      // Captions may lie outside the symbol, so four units are allowed on each side. A place given
      // for the wrong orientation is caught only if it falls outside this margin.
      const TRect near{turned[r].L - 4, turned[r].T - 4, turned[r].R + 4, turned[r].B + 4};
      EXPECT_TRUE(near.Contains(p.X, p.Y))
          << "kind " << kind << " orientation " << r << " (" << p.X << ", " << p.Y << ")";
    }
  }
}

}  // namespace
}  // namespace zelk
