// The FPGA vocabulary: board table and codes, packed clock options, and the
// board pin items as the circuit database stores them.

#include <gtest/gtest.h>

#include "circuit/vhdl/FPGADefinitions.h"

namespace {

using namespace zelk;

TEST(FPGADefinitions, BoardTableCodesAndChoices) {
  EXPECT_EQ(FPGABoards[0].Title, "-------- Select FPGA Board ----------------------------");
  EXPECT_EQ(FPGABoards[4].Title, "Altera Corporation \"DE2-115\"   (Quartus\u00AE II Software)");
  EXPECT_EQ(FPGABoards[4].Identifier, "_AlteraDE2115");
  EXPECT_EQ(FPGABoards[1].Identifier, "_AlteraDE0");
  // The codes are not the indices: 0 stays 0, and the boards run from 1000 on, so index 4 is code
  // 1003.
  const int32_t codes[] = {0, 1000, 1001, 1002, 1003};
  for (int i = 0; i < kFPGABoardCount; ++i) {
    EXPECT_EQ(BoardIndexToCode(i), codes[i]);
    EXPECT_EQ(BoardCodeToIndex(codes[i]), i);
  }
  // The two directions treat strays differently: an index past the table gives the code of "no
  // board", while an unknown code gives no index at all.
  EXPECT_EQ(BoardIndexToCode(5), 0);
  EXPECT_EQ(BoardCodeToIndex(1004), std::nullopt);
  // Index 1 has a table row and a code but is not offered for selection.
  EXPECT_EQ(FPGABoardChoices, (std::array<uint8_t, 4>{0, 2, 3, 4}));
  EXPECT_EQ(kClockScalingModeCount, ClockScalingCode(TClockScalingMode::Key03) + 1);
  EXPECT_EQ(ClockScalingCode(TClockScalingMode::To001Hz), 22);
  EXPECT_EQ(ClockScalingCode(TClockScalingMode::Key00), 26);
}

TEST(FPGADefinitions, ClockOptionsPackIntoOneWord) {
  // The switch sits in the lowest bits and the slow clock starts at bit 16: 7 * 65536 + 3 =
  // 458755.
  EXPECT_EQ(PackClockOptions(3, 0, 7), 458755);
  EXPECT_EQ(ClockSwitchOf(458755), 3);
  EXPECT_EQ(ClockLedOf(458755), 0);
  EXPECT_EQ(SlowClockOf(458755), 7);
  // Three different nonzero values, so that fields which overlap or change places show up.
  const int32_t packed = PackClockOptions(12, 34, 5);
  EXPECT_EQ(ClockSwitchOf(packed), 12);
  EXPECT_EQ(ClockLedOf(packed), 34);
  EXPECT_EQ(SlowClockOf(packed), 5);
  // A negative word holds no options, and each field then reads as -1 instead of as some bits of
  // the number.
  for (int32_t negative : {-1, -458755})
    EXPECT_TRUE(ClockSwitchOf(negative) == -1 && ClockLedOf(negative) == -1 && SlowClockOf(negative) == -1);
}

TEST(FPGADefinitions, BoardPinItemsRoundTripThroughTheStoredRecord) {
  const TBoardPinList items = {{4, -1, false, TDeviceGroup::DualHexDecoded, 2, 0},
                               {2, 3, true, TDeviceGroup::Clock, 1, 458755}};
  // Storing turns the flag into 0 or 1 and the group into its code, and keeps the order of the
  // list.
  const TPinAssignList stored = StoredPinListOf(items);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1], (TPinAssignItem{2, 3, 1, DeviceGroupCode(TDeviceGroup::Clock), 1, 458755}));
  EXPECT_EQ(BoardPinListOf(stored), items);
}

// These numbers are written into stored circuits, so renumbering a group would change the meaning
// of existing bindings.
TEST(FPGADefinitions, DeviceGroupCodesAreTheStoredNumbers) {
  const struct {
    TDeviceGroup Group;
    int32_t Code;
  } table[] = {{TDeviceGroup::None, 0},           {TDeviceGroup::SlideSwitch, 1}, {TDeviceGroup::PushButton, 2},
               {TDeviceGroup::Clock, 3},          {TDeviceGroup::Header0, 4},     {TDeviceGroup::Header1, 5},
               {TDeviceGroup::RedLed, 6},         {TDeviceGroup::GreenLed, 7},    {TDeviceGroup::HexDecoded, 8},
               {TDeviceGroup::DualHexDecoded, 9}, {TDeviceGroup::Segment, 10}};
  for (const auto& row : table) {
    EXPECT_EQ(DeviceGroupCode(row.Group), row.Code);
    EXPECT_EQ(DeviceGroupFromCode(row.Code), row.Group) << row.Code;
    const bool hasDevices = row.Code != 0;
    EXPECT_EQ(IsDeviceGroup(row.Group), hasDevices) << row.Code;
    // Codes 6 to 10 are the output groups. The headers, 4 and 5, are not counted among them
    // although they are device groups.
    EXPECT_EQ(IsOutputDeviceGroup(row.Group), row.Code >= 6) << row.Code;
  }
  // A code from a file that names no group is kept, so that the binding is refused rather than lost.
  for (int32_t unknown : {-1, 11, 42}) {
    // The enum value carries the unknown number itself instead of falling back to None, so
    // converting back yields the same code.
    const TDeviceGroup group = DeviceGroupFromCode(unknown);
    EXPECT_EQ(DeviceGroupCode(group), unknown);
    EXPECT_FALSE(IsDeviceGroup(group)) << unknown;
    const TPinAssignItem stored{2, 0, 1, unknown, 1, 0};
    // The whole record must survive loading and saving, not just the group code.
    EXPECT_EQ(StoredPinItemOf(BoardPinItemOf(stored)), stored) << unknown;
  }
}

TEST(FPGADefinitions, NameTables) {
  EXPECT_EQ(LcdPortNames[0], "_LcdD0");
  // The names count from 0 in the order of the boards' LcdPins, so entry 12, the backlight, is the
  // last.
  EXPECT_EQ(LcdPortNames[12], "_LcdBL");
  EXPECT_EQ(LcdSignalNames[7], "Data(7)");
  EXPECT_EQ(LcdSignalNames[10], "RS");
  EXPECT_EQ(DebuggerSignalPrefixes[7], "Ni_");
  EXPECT_EQ(InputComboColor, 0x00FFFFE6u);
  EXPECT_EQ(OutputComboColor, 0x00E6FFFFu);
}

}  // namespace
