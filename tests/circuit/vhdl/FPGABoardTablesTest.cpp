// The board tables against the boards' published pin assignments: every
// pin is the published one of its signal, no pin serves two devices, pin
// names fit the package, every rectangle lies inside the picture; and the
// rows the boards are known by.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tests/common/TestPaths.h"
#include "circuit/vhdl/FPGABoards.h"

namespace {

using namespace zelk;

// Maps the text before the first comma of each row to everything after it. If a signal occurs
// twice the later row wins, and a file that cannot be opened gives an empty map, which the
// caller's size check turns into a failure.
std::map<std::string, std::string> Published(const std::string& file) {
  std::map<std::string, std::string> pins;
  std::ifstream in(testing_support::DataDir() / "boards" / file);
  std::string line;
  while (std::getline(in, line)) {
    // A file with CRLF line ends would otherwise leave the carriage return on the pin name, and no
    // comparison with a table entry would match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t comma = line.find(',');
    // The column heading row and rows without a comma carry no pin.
    if (comma != std::string::npos && line.substr(0, comma) != "signal")
      pins[line.substr(0, comma)] = line.substr(comma + 1);
  }
  return pins;
}

// What the tests expect of one board, written down here independently of the tables so that an
// error in the tables cannot confirm itself.
struct TBoardFacts {
  int Index;
  const char* File;
  const char* Header0;  // signal name of header 0
  const char* Header1;  // empty: the board has one header
  // In table order: entry i is compared with ClockPins[i + 1]. Scaled clocks are left out, as they
  // have no pin of their own.
  std::vector<std::string> Clocks;
  // Applies to two-letter rows only, so 'F' allows AA to AF while single-letter rows are checked
  // against the row alphabet alone.
  char LastRow;  // package rows A..LastRow (two letters: A + letter)
  int LastColumn;
};

// Index is the number handed to BoardTablesOf; the signal names must be spelled as in the CSV
// file, because they are the lookup keys.
const TBoardFacts kBoards[] = {
    {2, "de1-pins.csv", "GPIO_0", "GPIO_1", {"EXT_CLOCK", "CLOCK_50", "CLOCK_27[0]", "CLOCK_24[1]"}, 'B', 22},
    {3, "de2-pins.csv", "GPIO_0", "GPIO_1", {"EXT_CLOCK", "CLOCK_50", "CLOCK_27"}, 'F', 26},
    {4, "de2-115-pins.csv", "GPIO", "", {"SMA_CLKIN", "CLOCK_50"}, 'H', 28},
};

// Pins the tables hold that the published list lacks (board, signal, pin).
const std::map<std::pair<int, std::string>, std::string> kKnownAbsent{{{2, "CLOCK_27[0]"}, "PIN_D12"}};

// Every device pin of a board with the signal it must carry.
std::vector<std::pair<std::string, std::string>> DevicePins(const TBoardTables& t, const TBoardFacts& f) {
  std::vector<std::pair<std::string, std::string>> pins;
  // The pin tables count from 1 and the signals from 0, so SwitchPins[1] becomes SW[0]. Entry 0 is
  // skipped.
  auto list = [&pins](const TArrayOfString& table, const std::string& signal, size_t count) {
    for (size_t i = 1; i < table.size() && i <= count; ++i)
      pins.emplace_back(signal + "[" + std::to_string(i - 1) + "]", table[i]);
  };
  list(t.SwitchPins, "SW", t.SwitchPins.size());
  list(t.KeyPins, "KEY", t.KeyPins.size());
  list(t.RedLedPins, "LEDR", t.RedLedPins.size());
  list(t.GreenLedPins, "LEDG", t.GreenLedPins.size());
  list(t.Header0Pins, f.Header0, t.Header0Pins.size());
  // An empty name means the board has no second header, so there is no signal to look up.
  if (*f.Header1) list(t.Header1Pins, f.Header1, t.Header1Pins.size());
  // Only the clocks with a pin of their own are listed. The scaled ones share the oscillator's pin
  // and would trip the check that no pin serves two devices.
  for (size_t i = 0; i < f.Clocks.size(); ++i) pins.emplace_back(f.Clocks[i], t.ClockPins[i + 1]);
  // Digit and segment both count from 1 in the table: SegmentPins[1][1] is HEX0[0], and
  // SegmentPins[8][7] is HEX7[6].
  for (size_t d = 1; d < t.SegmentPins.size(); ++d)
    for (size_t s = 1; s <= 7; ++s)
      pins.emplace_back("HEX" + std::to_string(d - 1) + "[" + std::to_string(s - 1) + "]", t.SegmentPins[d][s]);
  if (t.HasLcd) {
    // The order must follow LcdPins, which counts from 0 unlike the other pin tables: eight data
    // lines, then RW, EN, RS, ON and BLON.
    const char* lcd[] = {"LCD_DATA[0]", "LCD_DATA[1]", "LCD_DATA[2]", "LCD_DATA[3]", "LCD_DATA[4]",
                         "LCD_DATA[5]", "LCD_DATA[6]", "LCD_DATA[7]", "LCD_RW",      "LCD_EN",
                         "LCD_RS",      "LCD_ON",      "LCD_BLON"};
    for (size_t i = 0; i < 13; ++i) pins.emplace_back(lcd[i], t.LcdPins[i]);
  }
  return pins;
}

// Walks the list of DevicePins once per board, looking each signal up in the published file and
// collecting the pins to find duplicates.
TEST(FPGABoardTables, EveryPinIsThePublishedOneAndServesOneDevice) {
  for (const TBoardFacts& f : kBoards) {
    SCOPED_TRACE(f.File);
    const TBoardTables* t = BoardTablesOf(f.Index);
    ASSERT_NE(t, nullptr);
    const auto published = Published(f.File);
    // Catches a missing or truncated file here, with one clear failure instead of one for each
    // signal.
    ASSERT_GT(published.size(), 200u) << f.File;
    // Starts empty for each board, since different boards may use the same pin name.
    std::set<std::string> used;
    for (const auto& [signal, pin] : DevicePins(*t, f)) {
      const auto absent = kKnownAbsent.find({f.Index, signal});
      if (absent != kKnownAbsent.end()) {
        EXPECT_EQ(pin, absent->second);
        // Once the published file gains the signal this fails, a reminder that the exception in
        // kKnownAbsent is no longer needed.
        EXPECT_EQ(published.count(signal), 0u) << signal << " is published now: check it";
      } else {
        // Has to stop the test, because at() in the next check throws for a signal that is not in
        // the map.
        ASSERT_EQ(published.count(signal), 1u) << t->Name << " " << signal;
        EXPECT_EQ(pin, published.at(signal)) << t->Name << " " << signal;
      }
      // insert reports false when the pin is already in the set, so the message names the second
      // signal that claims it.
      EXPECT_TRUE(used.insert(pin).second) << t->Name << ": " << pin << " twice (" << signal << ")";
    }
    // Every scaled clock sits on the 50 MHz oscillator's pin.
    for (size_t i = 1; i < t->ClockTypes.size(); ++i)
      if (t->ClockTypes[i].Kind == TClockKind::Scaled) {
        EXPECT_EQ(t->ClockPins[i], published.at("CLOCK_50"));
      }
    if (!t->HasLcd) {
      // LcdPins exists on a board without a display too, but then holds only empty names.
      for (const std::string& p : t->LcdPins) EXPECT_TRUE(p.empty());
    }
  }
}

// Splits each name into prefix, row letters and column: PIN_AB12 has its first digit at position
// 6, which gives row AB and column 12.
TEST(FPGABoardTables, PinNamesFitThePackage) {
  // Ball grid rows skip I, O, Q, S, X and Z.
  const std::string rows = "ABCDEFGHJKLMNPRTUVWY";
  for (const TBoardFacts& f : kBoards) {
    SCOPED_TRACE(f.File);
    const TBoardTables& t = *BoardTablesOf(f.Index);
    for (const auto& [signal, pin] : DevicePins(t, f)) {
      // With a start position of 0, rfind can match only at the beginning, so this is a prefix
      // test.
      ASSERT_EQ(pin.rfind("PIN_", 0), 0u) << pin;
      const size_t digits = pin.find_first_of("0123456789");
      ASSERT_NE(digits, std::string::npos) << pin;
      const std::string row = pin.substr(4, digits - 4);
      ASSERT_TRUE(row.size() == 1 || row.size() == 2) << pin;
      // Nothing but digits may follow the row; std::stoi would silently ignore trailing letters.
      ASSERT_EQ(pin.find_first_not_of("0123456789", digits), std::string::npos) << pin;
      const int column = std::stoi(pin.substr(digits));
      EXPECT_TRUE(column >= 1 && column <= f.LastColumn) << t.Name << " " << pin;
      if (row.size() == 1) {
        EXPECT_NE(rows.find(row[0]), std::string::npos) << pin;
      } else {
        EXPECT_EQ(row[0], 'A') << pin;
        EXPECT_NE(rows.find(row[1]), std::string::npos) << pin;
        EXPECT_LE(row[1], f.LastRow) << t.Name << " " << pin;
      }
    }
  }
}

TEST(FPGABoardTables, EveryRectangleLiesInsideThePicture) {
  for (int index : {2, 3, 4}) {
    const TBoardTables& t = *BoardTablesOf(index);
    // The map is a part of the big picture, given by its edges; right and bottom may coincide with
    // the picture's size.
    EXPECT_TRUE(t.MapLeft >= 0 && t.MapLeft < t.MapRight && t.MapRight <= t.BigWidth);
    EXPECT_TRUE(t.MapTop >= 0 && t.MapTop < t.MapBottom && t.MapBottom <= t.BigHeight);
    const struct {
      const char* Name;
      const TArrayOfDeviceRect& Rects;
      size_t Count;
    } tables[] = {{"switches", t.SwitchRects, t.SwitchPins.size() - 1},
                  {"keys", t.KeyRects, t.KeyPins.size() - 1},
                  {"clocks", t.ClockRects, t.ClockTexts.size() - 1},
                  {"red", t.RedLedRects, t.RedLedPins.size() - 1},
                  {"green", t.GreenLedRects, t.GreenLedPins.size() - 1},
                  {"digits", t.DigitRects, t.SegmentPins.size() - 1},
                  {"pairs", t.DualDigitRects, (t.SegmentPins.size() - 1) / 2},
                  {"headers", t.HeaderRects, t.HasHeader1 ? 2u : 1u},
                  {"scaler", t.ScalerMarkRects, 1},
                  {"decoders", t.DecoderMarkRects, 2},
                  {"lcd", t.LcdRects, 1}};
    // Rectangles count from 0 while pins and texts count from 1, hence the "- 1" in the expected
    // counts. A pair takes two digits, so eight digits give four pairs.
    for (const auto& table : tables) {
      EXPECT_EQ(table.Rects.size(), table.Count) << t.Name << " " << table.Name;
      for (const TDeviceRect& r : table.Rects) {
        // Left of -1 marks a device that has no place in the picture; its other values are not
        // checked.
        if (r.Left == -1) continue;
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Width > 0 && r.Height > 0 && r.Left + r.Width <= t.BigWidth &&
                    r.Top + r.Height <= t.BigHeight)
            << t.Name << " " << table.Name << " " << r.Left << "," << r.Top;
      }
    }
    // The display keeps its one entry on every board, and the -1 mark must agree with HasLcd.
    EXPECT_EQ(t.LcdRects[0].Left == -1, !t.HasLcd) << t.Name;
  }
}

TEST(FPGABoardTables, RowsTheBoardsAreKnownBy) {
  const TBoardTables& de1 = *BoardTablesOf(2);
  const TBoardTables& de2 = *BoardTablesOf(3);
  const TBoardTables& de115 = *BoardTablesOf(4);
  // Index 0 is the prompt of the selection list and index 1 a board without tables; callers get a
  // null pointer for both.
  EXPECT_EQ(BoardTablesOf(0), nullptr);
  EXPECT_EQ(BoardTablesOf(1), nullptr);
  const struct {
    const TBoardTables& T;
    int Switches, Reds, Greens, Digits;
    // The number of clocks with a pin of their own, which come before the scaled ones in the clock
    // tables.
    size_t Natives;
    TDeviceRect Sw0, Ext, Osc, Hex0, Pair;
    std::string Family, Device;
  } rows[] = {
      {de1,
       10,
       10,
       8,
       4,
       4,
       {405, 555, 24, 46},
       {620, 541, 37, 33},
       {320, 271, 30, 28},
       {269, 475, 32, 49},
       {243, 475, 58, 49},
       "Cyclone II",
       "EP2C20F484C7"},
      {de2,
       18,
       18,
       9,
       8,
       3,
       {},
       {776, 530, 37, 33},
       {491, 326, 36, 30},
       {403, 457, 29, 49},
       {378, 457, 55, 49},
       "Cyclone II",
       "EP2C35F672C6"},
      {de115,
       18,
       18,
       9,
       8,
       2,
       {},
       {847, 572, 37, 33},
       {647, 463, 35, 29},
       {444, 525, 29, 49},
       {416, 525, 55, 49},
       "Cyclone IV E",
       "EP4CE115F29C8"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.T.Name);
    EXPECT_EQ(r.T.DeviceCount(TDeviceGroup::SlideSwitch), r.Switches) << r.T.Name;
    EXPECT_EQ(r.T.DeviceCount(TDeviceGroup::RedLed), r.Reds);
    EXPECT_EQ(r.T.DeviceCount(TDeviceGroup::GreenLed), r.Greens);
    EXPECT_EQ(r.T.DeviceCount(TDeviceGroup::HexDecoded), r.Digits);
    EXPECT_EQ(r.T.DeviceCount(TDeviceGroup::DualHexDecoded), r.Digits / 2);
    EXPECT_EQ(r.T.DeviceCount(TDeviceGroup::PushButton), 4);
    // The unused entry 0, the native clocks and 22 scaled ones: 1 + 4 + 22 = 27 on the DE1.
    EXPECT_EQ(r.T.ClockTexts.size(), 1 + r.Natives + 22);
    // A row whose Sw0 has Left -1 states no expectation for the first switch.
    if (r.Sw0.Left != -1) {
      EXPECT_EQ(r.T.SwitchRects[0], r.Sw0);
    }
    EXPECT_EQ(r.T.ClockRects[0], r.Ext);
    EXPECT_EQ(r.T.ClockRects[1], r.Osc);
    // The last clock is a scaled one, drawn at the oscillator that feeds it, so it shares the
    // rectangle of entry 1.
    EXPECT_EQ(r.T.ClockRects.back(), r.Osc);
    EXPECT_EQ(r.T.DigitRects[0], r.Hex0);
    EXPECT_EQ(r.T.DualDigitRects[0], r.Pair);
    EXPECT_EQ(r.T.Family, r.Family);
    EXPECT_EQ(r.T.Device, r.Device);
    EXPECT_EQ(r.T.KeyBase, 6);
  }
  // Switches are numbered from right to left: SW0 lies at 405 and SW9 at 196.
  EXPECT_EQ(de1.SwitchRects[9], (TDeviceRect{196, 555, 24, 46}));
  EXPECT_EQ(de1.KeyRects[0], (TDeviceRect{575, 555, 45, 45}));
  EXPECT_EQ(de1.KeyRects[3], (TDeviceRect{442, 555, 45, 45}));
  EXPECT_EQ(de1.HeaderRects[1], (TDeviceRect{616, 206, 40, 195}));
  EXPECT_EQ(de115.DecoderMarkRects[1], (TDeviceRect{656, 385, 20, 20}));
  EXPECT_EQ(de2.LcdRects[0], (TDeviceRect{159, 323, 263, 110}));

  // On the DE2-115 the first scaled clock is "   10 MHz" (mode 1), the last "     1 Hz" (mode 22).
  EXPECT_EQ(de115.ClockTexts[3], "   10 MHz");
  EXPECT_EQ(de115.ClockTypes[3].Kind, TClockKind::Scaled);
  EXPECT_EQ(de115.ClockTypes[3].Mode, TClockScalingMode::To10MHz);
  EXPECT_EQ(de115.ClockTexts.back(), "     1 Hz");
  EXPECT_EQ(de115.ClockTypes.back().Mode, TClockScalingMode::To001Hz);
  // A scaled clock enters the design through the oscillator's port, whatever frequency its text
  // shows.
  EXPECT_EQ(de115.ClockPortNames.back(), "_50MHz");
  EXPECT_EQ(de1.ClockPortNames[4], "_24MHz");
  // Header texts skip the supply pins.
  EXPECT_EQ(de1.Header0Texts[10], " GPIO_0[09] - Pin 10");
  // Pins 11 and 12 are left out, so the signal after pin 10 is on pin 13.
  EXPECT_EQ(de1.Header0Texts[11], " GPIO_0[10] - Pin 13");
  // Four of the 40 header pins carry no signal, which puts the 36th signal on the last pin.
  EXPECT_EQ(de2.Header1Texts[36], " GPIO_1[35] - Pin 40");
  EXPECT_TRUE(de115.Header1Texts.empty());
  // Pair n joins digits 2n-1 and 2n-2, the higher one first: pair 4 is 7 and 6.
  EXPECT_EQ(de2.DualTexts[4], " HEX 7+6");
  // Port names keep the signal's number from 0, so entry 1 ends in 00.
  EXPECT_EQ(de1.SwitchPortNames[1], "_Sw00");
  EXPECT_EQ(de1.RedLedPortNames[10], "_LedR09");
  EXPECT_EQ(de2.Settings[2][0],
            "set_instance_assignment -name PARTITION_HIERARCHY root_partition -to | -section_id Top");
  EXPECT_EQ(de1.Settings[0].size(), 3u);
}

}  // namespace
