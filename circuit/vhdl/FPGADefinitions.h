#pragma once
// The vocabulary shared by the VHDL writer, the board frames and the
// Test-on-FPGA expert: the supported boards, device groups, clock scaling
// modes and the records that travel between them.  Types and constants only,
// plus the small conversions every user needs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/CircuitDatabase.h"

namespace zelk {

// One row of the board table.  Memory holds the row index; circuit files
// store the code.
struct TFPGABoardRow {
  int32_t Code;
  std::string_view Title;
  std::string_view Identifier;  // appended to the VHDL folder for the board's project folder
};

constexpr int kFPGABoardCount = 5;
extern const std::array<TFPGABoardRow, kFPGABoardCount> FPGABoards;
// Item i of the expert's board list selects board index FPGABoardChoices[i]
// (the DE0 row has no board frame and is never offered).
extern const std::array<uint8_t, 4> FPGABoardChoices;

// The code of a board index; 0 (no board) outside 0..4.
int32_t BoardIndexToCode(int index);
// The index of the first row whose code is Code; none when no row matches.
std::optional<int> BoardCodeToIndex(int32_t code);

// Device groups of a board.  Circuit files and the summary store the
// numbers (DeviceGroupCode); a code read from a file is kept as it is, so
// an unknown one makes a binding that IsValidBinding refuses, not a lost one.
enum class TDeviceGroup : int32_t {
  None = 0,
  SlideSwitch = 1,
  PushButton = 2,
  Clock = 3,
  Header0 = 4,
  Header1 = 5,
  RedLed = 6,
  GreenLed = 7,
  HexDecoded = 8,
  DualHexDecoded = 9,
  Segment = 10,
};
constexpr int kDeviceGroupCount = 11;  // None included
constexpr int32_t DeviceGroupCode(TDeviceGroup group) { return static_cast<int32_t>(group); }
constexpr TDeviceGroup DeviceGroupFromCode(int32_t code) { return static_cast<TDeviceGroup>(code); }
// The groups that have devices, in code order.
inline constexpr std::array<TDeviceGroup, 10> DeviceGroups{
    TDeviceGroup::SlideSwitch,    TDeviceGroup::PushButton, TDeviceGroup::Clock,    TDeviceGroup::Header0,
    TDeviceGroup::Header1,        TDeviceGroup::RedLed,     TDeviceGroup::GreenLed, TDeviceGroup::HexDecoded,
    TDeviceGroup::DualHexDecoded, TDeviceGroup::Segment};
// A group that has devices (not None, not an unknown code).
constexpr bool IsDeviceGroup(TDeviceGroup group) {
  return group >= TDeviceGroup::SlideSwitch && group <= TDeviceGroup::Segment;
}
// The groups driven by the circuit's outputs: LEDs and displays.
constexpr bool IsOutputDeviceGroup(TDeviceGroup group) {
  return group >= TDeviceGroup::RedLed && group <= TDeviceGroup::Segment;
}

// One value per group, indexed by the group.
template <typename T>
struct TPerDeviceGroup {
  std::array<T, kDeviceGroupCount> Values{};
  T& operator[](TDeviceGroup group) { return Values[static_cast<size_t>(group)]; }
  const T& operator[](TDeviceGroup group) const { return Values[static_cast<size_t>(group)]; }
};

// The lists of the board frame a binding is chosen in: the device itself, or
// an option of the device shown (a clock's slow mode switch, slow clock item
// and LED, a push button's level, the segment of a digit).
enum class TBoardControl : uint8_t {
  Device = 0,
  ClockSwitch = 1,
  SlowClock = 2,
  ClockLed = 3,
  ButtonLevel = 4,
  Segment = 5,
};

// Clock scaling modes: the frequency a scaled clock is divided down to, or
// a key that steps it.  The numbers select the scaler's settings.
enum class TClockScalingMode : uint8_t {
  Direct,
  To10MHz,
  To05MHz,
  To02MHz,
  To01MHz,
  To500KHz,
  To200KHz,
  To100KHz,
  To050KHz,
  To020KHz,
  To010KHz,
  To005KHz,
  To002KHz,
  To001KHz,
  To500Hz,
  To200Hz,
  To100Hz,
  To050Hz,
  To020Hz,
  To010Hz,
  To005Hz,
  To002Hz,
  To001Hz,
  To0_5Hz,
  To0_2Hz,
  To0_1Hz,
  Key00,
  Key01,
  Key02,
  Key03,
};
constexpr int kClockScalingModeCount = 30;
constexpr uint8_t ClockScalingCode(TClockScalingMode mode) { return static_cast<uint8_t>(mode); }
constexpr TClockScalingMode ClockScalingFromCode(uint8_t code) { return static_cast<TClockScalingMode>(code); }

// A device's place on the board's large picture; Left -1: no place.
struct TDeviceRect {
  int32_t Left = -1;
  int32_t Top = -1;
  int32_t Width = -1;
  int32_t Height = -1;
  friend bool operator==(const TDeviceRect&, const TDeviceRect&) = default;
};
using TArrayOfDeviceRect = std::vector<TDeviceRect>;
using TArrayOfString = std::vector<std::string>;
// Index 0 "?" (no segment), 1..7 segments a..g of one digit.
using TDisplay7SegmString = std::array<std::string, 8>;
// One entry per digit; entry 0 stands for no digit.
using TDisplay7SegmArray = std::vector<TDisplay7SegmString>;
using TArrayOfClockScaling = std::vector<TClockScalingMode>;

// Clock kinds of TArrayClockType.
enum class TClockKind : uint8_t { None = 0, Native = 3, Scaled = 4 };
struct TClockTypeEntry {
  TClockKind Kind = TClockKind::None;
  TClockScalingMode Mode = TClockScalingMode::Direct;  // of a scaled clock
};
using TArrayClockType = std::vector<TClockTypeEntry>;

// Support template codes (index of TVHDLAddedCompTypes).
enum class TSupportTemplate : int32_t { None = 0, ClockScaler = 1, ClockScalerDebugger = 2, SevenSegmDecoder = 3 };
using TVHDLAddedCompTypes = std::array<std::string, 4>;

// One binding of a circuit input/output bit to a board device.  The circuit
// database stores it as a TPinAssignItem; BoardPinItemOf and StoredPinItemOf
// convert.
struct TBoardPinItem {
  uint8_t Board = 0;  // board index 0..4
  int32_t Bit = 0;    // 0..width-1, or -1 for a whole hex display
  bool IsInput = false;
  TDeviceGroup Group = TDeviceGroup::None;
  int32_t Index = 0;  // 1-based device index in the group, 0 none
  int32_t Extra = 0;  // push-button level, packed clock options or segment 1..7
  friend bool operator==(const TBoardPinItem&, const TBoardPinItem&) = default;
};
using TBoardPinList = std::vector<TBoardPinItem>;

TBoardPinItem BoardPinItemOf(const TPinAssignItem& stored);
TPinAssignItem StoredPinItemOf(const TBoardPinItem& item);
TBoardPinList BoardPinListOf(const TPinAssignList& stored);
TPinAssignList StoredPinListOf(const TBoardPinList& items);

// A device of a board with its option (a binding without its bit).
struct TDeviceChoice {
  TDeviceGroup Group = TDeviceGroup::None;
  int32_t Index = 0;
  int32_t Extra = 0;
  friend bool operator==(const TDeviceChoice&, const TDeviceChoice&) = default;
};

// Clock options packed into the Extra of a clock binding.
int32_t PackClockOptions(int32_t slowSwitch, int32_t led, int32_t slowClock);
int32_t ClockSwitchOf(int32_t packed);
int32_t ClockLedOf(int32_t packed);
int32_t SlowClockOf(int32_t packed);

// What one binding means on the board (also an added assignment).
struct TDeviceAssignItem {
  std::string PortName;
  std::string Pin;
  std::string Description;
  std::string Detail;
  TDeviceGroup Group = TDeviceGroup::None;
  int32_t Index = 0;
  int32_t Extra = 0;  // -1: any
};
using TAddedAssignArray = std::vector<TDeviceAssignItem>;

// One location assignment line of the CAD project settings (port, pin).
// (The circuit database already names its stored board pin item
// TPinAssignItem, so this record carries another name.)
struct TPinLocationItem {
  std::string Port;
  std::string Pin;
};

struct TOutputDeviceItem {
  bool Used = false;
  TDeviceGroup Group = TDeviceGroup::None;  // LEDs and segments
  int32_t Index = 0;
  int32_t Segment = 0;  // 1..7 for a segment
  std::string Prefix;
  std::string Pin;
  std::string DeviceText;
  std::string SegmentText;
  int32_t OffLevel = 0;  // 0 for LEDs, 1 for segments
};

// The circuit's inputs or its outputs: the expert's two tabs, in this order.
enum class TIoSide : uint8_t { Inputs = 0, Outputs = 1 };
// A tab index of the expert; any index but the outputs' reads as the inputs.
constexpr TIoSide IoSideFromTab(int32_t tab) { return tab == 1 ? TIoSide::Outputs : TIoSide::Inputs; }
constexpr int32_t IoSideTab(TIoSide side) { return static_cast<int32_t>(side); }

// One circuit input or output component as the VHDL writer lists it.
struct TInOutInfoItem {
  TDigitComp* Component = nullptr;
  std::optional<TBoardPinList> PinItems;  // only when exporting for a board
  std::string Name;
  std::string PortName;
  int32_t Width = 1;
  int32_t Whole = 0;
  // Bit b set: bit b is bound to a board device read inverted (board mode).
  uint32_t InvertedBits = 0;
  bool IsInverted(int32_t bit) const { return bit >= 0 && bit < 32 && ((InvertedBits >> bit) & 1u) != 0; }
};

// Kinds of a summary line.
enum class TSummaryLineKind : uint8_t {
  None = 0,
  Blank = 1,
  InputsHeading = 2,
  OutputsHeading = 3,
  Input = 4,
  Output = 5,
  Resource = 6,
  GroupHeading = 7,
};

struct TInOutReportItem {
  TSummaryLineKind Kind = TSummaryLineKind::None;
  bool HasOptions = false;
  const TInOutInfoItem* Info = nullptr;
  int32_t InfoIndex = -1;
  int32_t Bit = -1;
  int32_t Line = -1;
  std::string IoName;
  std::string IoPort;
  TDeviceGroup Group = TDeviceGroup::None;
  int32_t Index = 0;
  int32_t SubIndex = 0;
  std::string Text;
  std::string Detail;
};

// Roles of a shared board input.
enum class TSharedRole : int32_t { Clock = 0, SlowSwitch = 1, ManualKey = 2 };
struct TSharedInputItem {
  std::string BoardPort;
  TSharedRole Role = TSharedRole::Clock;
  std::string PortName;
  std::vector<std::string> Users;
};
using TSharedInputArray = std::vector<TSharedInputItem>;

struct TVEX8BoardInfo {
  TDigitComp* Component = nullptr;
  std::string Name;
  std::string FileName;
};

inline constexpr TDeviceRect NoDeviceRect{-1, -1, -1, -1};
inline constexpr std::array<int32_t, 3> EmptyAssignInts{0, 0, 0};

// Colours (00BBGGRR; system colours carry 80h in the top byte).
// (Named apart from the drawing engine's RGBColor: both headers meet in the windows.)
constexpr TColor FPGAColor(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clInfoBk = 0x80000018;
inline constexpr TColor InputComboColor = FPGAColor(230, 255, 255);
inline constexpr TColor OutputComboColor = FPGAColor(255, 255, 230);
inline constexpr TColor DisabledComboColor = clBtnFace;
inline constexpr std::array<TColor, 4> SummaryColors{FPGAColor(252, 211, 135), FPGAColor(0, 255, 255),
                                                     FPGAColor(253, 228, 57), clInfoBk};

extern const std::array<std::string_view, 13> LcdPortNames;
extern const std::array<std::string_view, 13> LcdSignalNames;
extern const std::array<std::string_view, 12> DebuggerSignalPrefixes;

}  // namespace zelk
