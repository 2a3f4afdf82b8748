/*
 * Converts between what circuit files store and what the program works with: board index to file
 * code, database pin item to board binding, and three clock options to a single integer, each with
 * its way back. Beside them stand the board table and the name lists, whose entry order other code
 * relies on. The functions keep no state, so they can be called in any order.
 */
#include "circuit/vhdl/FPGADefinitions.h"

namespace zelk {

// Rows are addressed by position, here and through FPGABoardChoices, so a row inserted in the
// middle would shift every later board index.
const std::array<TFPGABoardRow, kFPGABoardCount> FPGABoards{{
    {0, "-------- Select FPGA Board ----------------------------", ""},
    {1000, "Altera Corporation \"DE0\"   (Quartus\u00AE II Software)", "_AlteraDE0"},
    {1001, "Altera Corporation \"DE1\"   (Quartus\u00AE II Software)", "_AlteraDE1"},
    {1002, "Altera Corporation \"DE2\"   (Quartus\u00AE II Software)", "_AlteraDE2"},
    {1003, "Altera Corporation \"DE2-115\"   (Quartus\u00AE II Software)", "_AlteraDE2115"},
}};

const std::array<uint8_t, 4> FPGABoardChoices{0, 2, 3, 4};

int32_t BoardIndexToCode(int index) {
  return index >= 0 && index < kFPGABoardCount ? FPGABoards[static_cast<size_t>(index)].Code : 0;
}

// Code 1002 gives 3. Code 0 matches the first row and gives 0, so only an unknown code gives none.
std::optional<int> BoardCodeToIndex(int32_t code) {
  for (int i = 0; i < kFPGABoardCount; ++i)
    if (FPGABoards[static_cast<size_t>(i)].Code == code) return i;
  return std::nullopt;
}

// Any nonzero Value2 reads as an input and is written back as 1. The group code passes unchecked.
TBoardPinItem BoardPinItemOf(const TPinAssignItem& stored) {
  return {stored.BoardIndex, stored.Value1, stored.Value2 != 0, DeviceGroupFromCode(stored.Value3),
          stored.Value4,     stored.Value5};
}

TPinAssignItem StoredPinItemOf(const TBoardPinItem& item) {
  return {item.Board, item.Bit,  static_cast<uint8_t>(item.IsInput ? 1 : 0), DeviceGroupCode(item.Group),
          item.Index, item.Extra};
}

TBoardPinList BoardPinListOf(const TPinAssignList& stored) {
  TBoardPinList items;
  items.reserve(stored.size());
  for (const TPinAssignItem& s : stored) items.push_back(BoardPinItemOf(s));
  return items;
}

TPinAssignList StoredPinListOf(const TBoardPinList& items) {
  TPinAssignList stored;
  stored.reserve(items.size());
  for (const TBoardPinItem& i : items) stored.push_back(StoredPinItemOf(i));
  return stored;
}

// Each option must lie in 0..255, or it spills into the next one. Switch 3, LED 2 and slow clock 1
// give 3 + 512 + 65536 = 66051.
int32_t PackClockOptions(int32_t slowSwitch, int32_t led, int32_t slowClock) {
  return slowSwitch + 256 * led + 65536 * slowClock;
}

// A negative value has no options, and all three readers return -1 for it; masking -1 would give
// 255 instead.
int32_t ClockSwitchOf(int32_t packed) { return packed < 0 ? -1 : packed & 0xFF; }
int32_t ClockLedOf(int32_t packed) { return packed < 0 ? -1 : (packed >> 8) & 0xFF; }
int32_t SlowClockOf(int32_t packed) { return packed < 0 ? -1 : (packed >> 16) & 0xFF; }

const std::array<std::string_view, 13> LcdPortNames{"_LcdD0", "_LcdD1", "_LcdD2", "_LcdD3", "_LcdD4",
                                                    "_LcdD5", "_LcdD6", "_LcdD7", "_LcdRW", "_LcdEN",
                                                    "_LcdRS", "_LcdON", "_LcdBL"};
const std::array<std::string_view, 13> LcdSignalNames{"Data(0)", "Data(1)", "Data(2)", "Data(3)", "Data(4)",
                                                      "Data(5)", "Data(6)", "Data(7)", "RW",      "EN",
                                                      "RS",      "ON",      "BL"};
// The order matters: the board export passes these by position to the debugger glue and rests
// entries 2..7 (S0_ to Ni_) at '0' for micros without a debugger.
const std::array<std::string_view, 12> DebuggerSignalPrefixes{"DR_", "SS_", "S0_", "S1_", "S2_", "S3_",
                                                              "S4_", "Ni_", "R0_", "R1_", "R2_", "R3_"};

}  // namespace zelk
