#pragma once
// The three DE development boards as data: device lists, FPGA pins, port
// names, marker rectangles on the board picture, the CAD device and the
// extra settings lines.  The boards' logic (what a binding means, which
// devices conflict, the glue and the project files) is in FPGAAssign.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "circuit/vhdl/FPGADefinitions.h"

namespace zelk {

struct TBoardTables {
  uint8_t BoardIndex = 0;
  std::string Name;     // "DE1"
  std::string Caption;  // panel caption
  std::string Chip;     // for the header comment
  int32_t BigWidth = 1, BigHeight = 1, SmallWidth = 1, SmallHeight = 1;
  int32_t MapLeft = 0, MapRight = 1, MapTop = 0, MapBottom = 1;
  std::string Family;
  std::string Device;
  bool HasLcd = false;
  bool HasHeader1 = true;

  // Device list texts; item 0 stands for none.
  TArrayOfString SwitchTexts, KeyTexts, KeyLevelTexts, ClockTexts, SlowLedTexts, RedLedTexts, GreenLedTexts,
      SlowClockTexts, StepModeTexts, Header0Texts, Header1Texts, DigitTexts, DualTexts, SegmentTexts;
  TArrayClockType ClockTypes;
  TArrayOfClockScaling SlowClockModes;
  int32_t KeyBase = 6;

  // Rectangles: entry i-1 for device i.
  TArrayOfDeviceRect SwitchRects, KeyRects, ClockRects, RedLedRects, GreenLedRects, DigitRects, DualDigitRects,
      HeaderRects, ScalerMarkRects, DecoderMarkRects, LcdRects;
  // The FPGA chip itself (drawn on the picture only).
  TDeviceRect ChipRect;

  // Pins: index = device index, entry 0 empty.
  TArrayOfString SwitchPins, KeyPins, ClockPins, Header0Pins, Header1Pins, RedLedPins, GreenLedPins;
  TArrayOfString LcdPins;          // 13, in LcdPortNames order
  TDisplay7SegmArray SegmentPins;  // digit -> segments a..g (entry 0: none)

  TArrayOfString ClockPortNames, SwitchPortNames, KeyPortNames, RedLedPortNames;

  // CAD settings lines, sections 1..3 (index 0..2).
  std::array<std::vector<std::string>, 3> Settings;

  // Number of devices of a group (0 for an unknown group).
  int32_t DeviceCount(TDeviceGroup group) const;
  // Marker rectangles of a group's devices (none for groups without).
  const TArrayOfDeviceRect* RectsOf(TDeviceGroup group) const;
  // The list texts of a group (item 0 = none).
  const TArrayOfString* TextsOf(TDeviceGroup group) const;
};

// The tables of board index 2, 3 or 4; none for any other index.
const TBoardTables* BoardTablesOf(int boardIndex);

// Trimmed copy (blanks only).
std::string TrimBlanks(const std::string& text);

}  // namespace zelk
