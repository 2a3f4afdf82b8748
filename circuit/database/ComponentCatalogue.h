#pragma once
// The component catalogue: the fixed description of the 189 kinds of object a
// circuit can contain (codes, names, captions and pin tables).  Kinds
// 123..188 are legacy kinds kept so that old circuit files can be read.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk {

constexpr int kKindCount = 189;

// Kinds the code refers to by name.
enum TKindIndex : uint8_t {
  kindBuffer = 0,
  kindNot = 1,
  kindAnd2 = 2,
  kindMux2 = 32,
  kindDemux2 = 36,
  kindDecoder4 = 40,
  kindDecoder138 = 43,
  kindEncoder147 = 44,
  kindFlipFlopDPet = 45,
  kindCounter4 = 54,
  kindCounter4Bus = 58,
  kindPiPo4 = 62,
  kindPiSo4 = 70,
  kindSiPo4 = 78,
  kindUniversal4 = 86,
  kindWire = 94,
  kindBus = 95,
  kindWireNode = 96,
  kindBusNode = 97,
  kindBusTap = 98,
  kindBusSplit = 99,
  kindHighLevel = 100,
  kindLowLevel = 101,
  kindClock = 102,
  kindSwitch = 103,
  kindPushButton = 104,
  kindDip4 = 105,
  kindDip4Bus = 106,
  kindDip8 = 107,
  kindDip8Bus = 108,
  kindBitDisplay = 109,
  kindTestPoint = 110,
  kindLed4 = 111,
  kindLed4Bus = 112,
  kindLed8 = 113,
  kindLed8Bus = 114,
  kindHex1 = 115,
  kindHex1Bus = 116,
  kindHex2 = 117,
  kindHex2Bus = 118,
  kindFSM = 119,
  kindVEX8 = 120,
  kindTimer = 121,
  kindTextBox = 122,
  kindFirstLegacy = 123,  // legacy NOT
  kindLegacyFlipFlopD = 154,
  kindLegacyMux2 = 159,
  kindLegacyDemux2 = 162,
  kindLegacyDecoder4 = 165,
  kindLegacyDecoder138 = 167,
  kindLegacyEncoder147 = 168,
  kindLegacySiSo2 = 169,
  kindLegacyUniversal2 = 178,
  kindLegacyPiPo2 = 181,
  kindLegacyCounter2 = 184,
  kindLegacyHexDisplay = 187,
  kindLegacyAdder = 188,
};

// Direction of a pin slot.
enum class TPinDirection : uint8_t {
  Placeholder = 0,
  Input = 1,
  Output = 2,
  BusPin = 4,  // pin of a bus tap or bus split
};
// The number a direction is stated as in the catalogue's tables.
constexpr uint8_t PinDirectionCode(TPinDirection direction) { return static_cast<uint8_t>(direction); }

// Position of a placeholder slot and of the following records of a bus pin.
constexpr int32_t kNoPosition = 2147483647;
// NameSize of a pin that shows no name.
constexpr int32_t kNoPinName = -9;
// Standard pin stub length in grid units.
constexpr int32_t kPinStubLength = 3;

// One pin slot of a kind.  Style: side of the pin as the direction of the
// stub in the unturned symbol: 0 left, 2 right, 4 top, 6 bottom; odd codes
// add an inversion bubble.
struct TCompPinRecord {
  int32_t KernelPin = 0;
  int32_t PinOrdinal = 0;
  TPinDirection Direction = TPinDirection::Placeholder;
  uint8_t Reserved = 0;
  int16_t Width = 0;
  int16_t BusGroup = 0;
  int16_t BusKey = 0;
  uint8_t Style = 0;
  int32_t X = kNoPosition;  // Position, grid units from the reference point, orientation 0
  int32_t Y = kNoPosition;
  int32_t ExtraLength = 0;
  int32_t NameDX = 0;  // NameOffset, half-grid units
  int32_t NameDY = 0;
  int32_t NameSize = 0;
  int32_t NameMaxChars = 0;
  bool NameOpaque = false;
  std::string_view PortCaption;
  std::string_view PinName;

  bool IsPlaceholder() const { return Direction == TPinDirection::Placeholder; }
  bool HasPosition() const { return X != kNoPosition && Y != kNoPosition; }
};

using TCompPinArray = std::vector<TCompPinRecord>;
// The database's copy of a kind's pin table, shared by every object of the kind.
using TCompPinTable = std::shared_ptr<const TCompPinArray>;
using TCompPinTables = std::array<TCompPinTable, kKindCount>;

struct TCaptionPlace {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TComponentLabels {
  std::array<TCaptionPlace, 4> Place{};  // per orientation 0..3, grid units
  int32_t SizeStep = 0;
  std::string_view Caption;  // a "!" starts an overlined part
  std::string_view DisplayName;
};

// Each kind's 12-bit code shifted left by 20 bits (compare with ID & FFFF00000h).
extern const std::array<uint64_t, kKindCount> ComponentCodes;
extern const std::array<TComponentLabels, kKindCount> ComponentLabels;

// The constant pin records of a kind, slot 0 first; empty for kinds without
// pin table (segments, nodes, text box).
std::span<const TCompPinRecord> CatalogPinRecords(int kind);

// Fills Tables with a new copy of every kind's pin records.
void BuildCatalogPinTables(TCompPinTables& tables);

// The kind whose code is in bits 20..35 of an identifier, or -1.
int KindOfIdentifier(uint64_t id);

// Pin slots of an object of a kind: 3 for segments, 5 for nodes, 0 for a
// text box, else the length of its pin table.
int PinSlotCount(int kind);

// A constant set of kinds.
class TKindSet {
 public:
  constexpr TKindSet() = default;
  constexpr TKindSet(std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [lo, hi] : ranges)
      for (int k = lo; k <= hi; ++k) bits_[k >> 6] |= uint64_t{1} << (k & 63);
  }
  constexpr bool Contains(int kind) const {
    return kind >= 0 && kind < 256 && ((bits_[kind >> 6] >> (kind & 63)) & 1) != 0;
  }

 private:
  std::array<uint64_t, 4> bits_{};
};

inline constexpr TKindSet SegmentKinds{{94, 95}};
inline constexpr TKindSet NodeKinds{{96, 97}};
inline constexpr TKindSet SegmentAndNodeKinds{{94, 97}};
inline constexpr TKindSet ConnectionKinds{{94, 99}};
inline constexpr TKindSet SourceKinds{{100, 108}};
inline constexpr TKindSet UserInputKinds{{102, 108}};
inline constexpr TKindSet DrivenDeviceKinds{{102, 108}, {120, 120}};
inline constexpr TKindSet MultiBitDeviceKinds{{105, 108}, {111, 120}, {187, 187}};
inline constexpr TKindSet NamedCaptionKinds{{102, 109}, {111, 122}, {187, 187}};
inline constexpr TKindSet IODeviceKinds{{102, 118}, {120, 120}, {187, 187}};

// Building blocks of the catalogue.  The pin tables are made per family by
// the ComponentCatalogue*.cpp units; nothing outside the catalogue needs these.
namespace catalog {

// One pin record under construction; the setters chain.
struct TPin {
  TCompPinRecord R;

  TPin& NameAt(int32_t dx, int32_t dy) {
    R.NameDX = dx;
    R.NameDY = dy;
    return *this;
  }
  TPin& NameSize(int32_t size) {
    R.NameSize = size;
    return *this;
  }
  TPin& Cut(int32_t chars) {
    R.NameMaxChars = chars;
    return *this;
  }
  TPin& Extra(int32_t length) {
    R.ExtraLength = length;
    return *this;
  }
  TPin& Port(std::string_view caption) {
    R.PortCaption = caption;
    return *this;
  }
  TPin& Ordinal(int32_t ordinal) {
    R.PinOrdinal = ordinal;
    return *this;
  }
  // One record of a bus pin: Width wires, group's first slot, wire index.
  TPin& Bus(int16_t width, int16_t group, int16_t key) {
    R.Width = width;
    R.BusGroup = group;
    R.BusKey = key;
    return *this;
  }
  // Drops position and name: a following record of a bus pin.
  TPin& Follower() {
    R.X = R.Y = kNoPosition;
    R.PinName = {};
    R.NameSize = kNoPinName;
    return *this;
  }
  operator TCompPinRecord() const { return R; }
};

// Where a pin sits: the style of its stub (side and bubble, as in
// TCompPinRecord) and its position in the unturned symbol.
struct TPinPlace {
  uint8_t Style = 0;
  int32_t X = 0;
  int32_t Y = 0;
};

// A pin with one wire; a pin without a name shows none.
TPin MakePin(TPinDirection direction, int32_t kernelPin, int32_t ordinal, TPinPlace place, std::string_view name = {});
inline TPin In(int32_t kernelPin, int32_t ordinal, uint8_t style, int32_t x, int32_t y, std::string_view name = {}) {
  return MakePin(TPinDirection::Input, kernelPin, ordinal, {style, x, y}, name);
}
inline TPin Out(int32_t kernelPin, int32_t ordinal, uint8_t style, int32_t x, int32_t y, std::string_view name = {}) {
  return MakePin(TPinDirection::Output, kernelPin, ordinal, {style, x, y}, name);
}
// An empty slot.
TPin Empty();

// A text that lives as long as the program, for names made from numbers.
std::string_view Intern(std::string_view text);

using TKindTables = std::array<TCompPinArray, kKindCount>;

// Per-family builders; each fills the tables of its kinds.
void AddGateTables(TKindTables& tables);
void AddBlockTables(TKindTables& tables);
void AddRegisterTables(TKindTables& tables);
void AddDeviceTables(TKindTables& tables);

}  // namespace catalog

}  // namespace zelk
