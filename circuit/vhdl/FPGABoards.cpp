/*
 * Builds the tables that describe the three supported boards: device texts, pins, port names,
 * places in the board picture and project settings. Each Make function sets the board's own values
 * and rectangles, then calls FillCommon, which derives the parallel lists from the pin table and
 * the native clocks. BoardTablesOf builds the tables on its first call and hands out pointers to
 * them. In the text lists entry 0 stands for no device, so a binding's index can be used there
 * directly, while the rectangle lists start with the first device.
 */
#include "circuit/vhdl/FPGABoards.h"

#include <cstdio>

namespace zelk {
namespace {

// Pins as the board maker publishes them (entry 0 of each device list is
// none; segments a..g per digit from HEX0).
struct TBoardPinTable {
  // FillCommon takes the size of these lists less one as the device count, so the empty entry 0
  // must be there even when a board lacks the device.
  std::vector<std::string> Switches, Keys, Clocks, Header0, Header1, RedLeds, GreenLeds;
  // Has no entry for none: its size is the digit count, and HEX0 is element 0.
  std::vector<std::array<std::string, 7>> Segments;
  // Has no entry for none either, and stays empty on a board without a display.
  std::vector<std::string> Lcd;
};

// The position in a list is the device index of a binding: Sw[00] is entry 1, PIN_L22, and Sw[09]
// is entry 10, PIN_L2. Clocks must follow the order of the native clocks given in MakeDE1, with
// the 50 MHz pin at entry 2, where FillCommon looks for it.
const TBoardPinTable kDE1Pins{
    .Switches = {"", "PIN_L22", "PIN_L21", "PIN_M22", "PIN_V12", "PIN_W12", "PIN_U12", "PIN_U11", "PIN_M2", "PIN_M1",
                 "PIN_L2"},
    .Keys = {"", "PIN_R22", "PIN_R21", "PIN_T22", "PIN_T21"},
    .Clocks = {"", "PIN_M21", "PIN_L1", "PIN_D12", "PIN_A12"},
    .Header0 = {"",        "PIN_A13", "PIN_B13", "PIN_A14", "PIN_B14", "PIN_A15", "PIN_B15", "PIN_A16",
                "PIN_B16", "PIN_A17", "PIN_B17", "PIN_A18", "PIN_B18", "PIN_A19", "PIN_B19", "PIN_A20",
                "PIN_B20", "PIN_C21", "PIN_C22", "PIN_D21", "PIN_D22", "PIN_E21", "PIN_E22", "PIN_F21",
                "PIN_F22", "PIN_G21", "PIN_G22", "PIN_J21", "PIN_J22", "PIN_K21", "PIN_K22", "PIN_J19",
                "PIN_J20", "PIN_J18", "PIN_K20", "PIN_L19", "PIN_L18"},
    .Header1 = {"",        "PIN_H12", "PIN_H13", "PIN_H14", "PIN_G15", "PIN_E14", "PIN_E15", "PIN_F15",
                "PIN_G16", "PIN_F12", "PIN_F13", "PIN_C14", "PIN_D14", "PIN_D15", "PIN_D16", "PIN_C17",
                "PIN_C18", "PIN_C19", "PIN_C20", "PIN_D19", "PIN_D20", "PIN_E20", "PIN_F20", "PIN_E19",
                "PIN_E18", "PIN_G20", "PIN_G18", "PIN_G17", "PIN_H17", "PIN_J15", "PIN_H18", "PIN_N22",
                "PIN_N21", "PIN_P15", "PIN_N15", "PIN_P17", "PIN_P18"},
    .RedLeds = {"", "PIN_R20", "PIN_R19", "PIN_U19", "PIN_Y19", "PIN_T18", "PIN_V19", "PIN_Y18", "PIN_U18", "PIN_R18",
                "PIN_R17"},
    .GreenLeds = {"", "PIN_U22", "PIN_U21", "PIN_V22", "PIN_V21", "PIN_W22", "PIN_W21", "PIN_Y22", "PIN_Y21"},
    .Segments = {{"PIN_J2", "PIN_J1", "PIN_H2", "PIN_H1", "PIN_F2", "PIN_F1", "PIN_E2"},
                 {"PIN_E1", "PIN_H6", "PIN_H5", "PIN_H4", "PIN_G3", "PIN_D2", "PIN_D1"},
                 {"PIN_G5", "PIN_G6", "PIN_C2", "PIN_C1", "PIN_E3", "PIN_E4", "PIN_D3"},
                 {"PIN_F4", "PIN_D5", "PIN_D6", "PIN_J4", "PIN_L8", "PIN_F3", "PIN_D4"}},
    .Lcd = {},
};
// Eight digits here, which FillCommon turns into four pairs, and nine green LEDs against eight on
// the DE1. The 50 MHz clock is again entry 2.
const TBoardPinTable kDE2Pins{
    .Switches = {"", "PIN_N25", "PIN_N26", "PIN_P25", "PIN_AE14", "PIN_AF14", "PIN_AD13", "PIN_AC13", "PIN_C13",
                 "PIN_B13", "PIN_A13", "PIN_N1", "PIN_P1", "PIN_P2", "PIN_T7", "PIN_U3", "PIN_U4", "PIN_V1", "PIN_V2"},
    .Keys = {"", "PIN_G26", "PIN_N23", "PIN_P23", "PIN_W26"},
    .Clocks = {"", "PIN_P26", "PIN_N2", "PIN_D13"},
    .Header0 = {"",        "PIN_D25", "PIN_J22", "PIN_E26", "PIN_E25", "PIN_F24", "PIN_F23", "PIN_J21",
                "PIN_J20", "PIN_F25", "PIN_F26", "PIN_N18", "PIN_P18", "PIN_G23", "PIN_G24", "PIN_K22",
                "PIN_G25", "PIN_H23", "PIN_H24", "PIN_J23", "PIN_J24", "PIN_H25", "PIN_H26", "PIN_H19",
                "PIN_K18", "PIN_K19", "PIN_K21", "PIN_K23", "PIN_K24", "PIN_L21", "PIN_L20", "PIN_J25",
                "PIN_J26", "PIN_L23", "PIN_L24", "PIN_L25", "PIN_L19"},
    .Header1 = {"",        "PIN_K25", "PIN_K26", "PIN_M22", "PIN_M23", "PIN_M19", "PIN_M20", "PIN_N20",
                "PIN_M21", "PIN_M24", "PIN_M25", "PIN_N24", "PIN_P24", "PIN_R25", "PIN_R24", "PIN_R20",
                "PIN_T22", "PIN_T23", "PIN_T24", "PIN_T25", "PIN_T18", "PIN_T21", "PIN_T20", "PIN_U26",
                "PIN_U25", "PIN_U23", "PIN_U24", "PIN_R19", "PIN_T19", "PIN_U20", "PIN_U21", "PIN_V26",
                "PIN_V25", "PIN_V24", "PIN_V23", "PIN_W25", "PIN_W23"},
    .RedLeds = {"", "PIN_AE23", "PIN_AF23", "PIN_AB21", "PIN_AC22", "PIN_AD22", "PIN_AD23", "PIN_AD21", "PIN_AC21",
                "PIN_AA14", "PIN_Y13", "PIN_AA13", "PIN_AC14", "PIN_AD15", "PIN_AE15", "PIN_AF13", "PIN_AE13",
                "PIN_AE12", "PIN_AD12"},
    .GreenLeds = {"", "PIN_AE22", "PIN_AF22", "PIN_W19", "PIN_V18", "PIN_U18", "PIN_U17", "PIN_AA20", "PIN_Y18",
                  "PIN_Y12"},
    .Segments = {{"PIN_AF10", "PIN_AB12", "PIN_AC12", "PIN_AD11", "PIN_AE11", "PIN_V14", "PIN_V13"},
                 {"PIN_V20", "PIN_V21", "PIN_W21", "PIN_Y22", "PIN_AA24", "PIN_AA23", "PIN_AB24"},
                 {"PIN_AB23", "PIN_V22", "PIN_AC25", "PIN_AC26", "PIN_AB26", "PIN_AB25", "PIN_Y24"},
                 {"PIN_Y23", "PIN_AA25", "PIN_AA26", "PIN_Y26", "PIN_Y25", "PIN_U22", "PIN_W24"},
                 {"PIN_U9", "PIN_U1", "PIN_U2", "PIN_T4", "PIN_R7", "PIN_R6", "PIN_T3"},
                 {"PIN_T2", "PIN_P6", "PIN_P7", "PIN_T9", "PIN_R5", "PIN_R4", "PIN_R3"},
                 {"PIN_R2", "PIN_P4", "PIN_P3", "PIN_M2", "PIN_M3", "PIN_M5", "PIN_M4"},
                 {"PIN_L3", "PIN_L2", "PIN_L9", "PIN_L6", "PIN_L7", "PIN_P9", "PIN_N9"}},
    .Lcd = {"PIN_J1", "PIN_J2", "PIN_H1", "PIN_H2", "PIN_J4", "PIN_J3", "PIN_H4", "PIN_H3", "PIN_K4", "PIN_K3",
            "PIN_K1", "PIN_L4", "PIN_K2"},
};
// There are just two native clocks, the external one and 50 MHz. Header1 holds nothing but the
// entry for none, in step with HasHeader1 being false for this board.
const TBoardPinTable kDE2_115Pins{
    .Switches = {"", "PIN_AB28", "PIN_AC28", "PIN_AC27", "PIN_AD27", "PIN_AB27", "PIN_AC26", "PIN_AD26", "PIN_AB26",
                 "PIN_AC25", "PIN_AB25", "PIN_AC24", "PIN_AB24", "PIN_AB23", "PIN_AA24", "PIN_AA23", "PIN_AA22",
                 "PIN_Y24", "PIN_Y23"},
    .Keys = {"", "PIN_M23", "PIN_M21", "PIN_N21", "PIN_R24"},
    .Clocks = {"", "PIN_AH14", "PIN_Y2"},
    .Header0 = {"",         "PIN_AB22", "PIN_AC15", "PIN_AB21", "PIN_Y17",  "PIN_AC21", "PIN_Y16",  "PIN_AD21",
                "PIN_AE16", "PIN_AD15", "PIN_AE15", "PIN_AC19", "PIN_AF16", "PIN_AD19", "PIN_AF15", "PIN_AF24",
                "PIN_AE21", "PIN_AF25", "PIN_AC22", "PIN_AE22", "PIN_AF21", "PIN_AF22", "PIN_AD22", "PIN_AG25",
                "PIN_AD25", "PIN_AH25", "PIN_AE25", "PIN_AG22", "PIN_AE24", "PIN_AH22", "PIN_AF26", "PIN_AE20",
                "PIN_AG23", "PIN_AF20", "PIN_AH26", "PIN_AH23", "PIN_AG26"},
    .Header1 =
        {
            "",
        },
    .RedLeds = {"", "PIN_G19", "PIN_F19", "PIN_E19", "PIN_F21", "PIN_F18", "PIN_E18", "PIN_J19", "PIN_H19", "PIN_J17",
                "PIN_G17", "PIN_J15", "PIN_H16", "PIN_J16", "PIN_H17", "PIN_F15", "PIN_G15", "PIN_G16", "PIN_H15"},
    .GreenLeds = {"", "PIN_E21", "PIN_E22", "PIN_E25", "PIN_E24", "PIN_H21", "PIN_G20", "PIN_G22", "PIN_G21",
                  "PIN_F17"},
    .Segments = {{"PIN_G18", "PIN_F22", "PIN_E17", "PIN_L26", "PIN_L25", "PIN_J22", "PIN_H22"},
                 {"PIN_M24", "PIN_Y22", "PIN_W21", "PIN_W22", "PIN_W25", "PIN_U23", "PIN_U24"},
                 {"PIN_AA25", "PIN_AA26", "PIN_Y25", "PIN_W26", "PIN_Y26", "PIN_W27", "PIN_W28"},
                 {"PIN_V21", "PIN_U21", "PIN_AB20", "PIN_AA21", "PIN_AD24", "PIN_AF23", "PIN_Y19"},
                 {"PIN_AB19", "PIN_AA19", "PIN_AG21", "PIN_AH21", "PIN_AE19", "PIN_AF19", "PIN_AE18"},
                 {"PIN_AD18", "PIN_AC18", "PIN_AB18", "PIN_AH19", "PIN_AG19", "PIN_AF18", "PIN_AH18"},
                 {"PIN_AA17", "PIN_AB16", "PIN_AA16", "PIN_AB17", "PIN_AB15", "PIN_AA15", "PIN_AC17"},
                 {"PIN_AD17", "PIN_AE17", "PIN_AG17", "PIN_AH17", "PIN_AF17", "PIN_AG18", "PIN_AA14"}},
    .Lcd = {"PIN_L3", "PIN_L1", "PIN_L2", "PIN_K7", "PIN_K1", "PIN_K2", "PIN_M3", "PIN_M5", "PIN_M1", "PIN_L4",
            "PIN_M2", "PIN_L5", "PIN_L6"},
};

std::string TwoDigits(int n) {
  char buffer[16];
  // The width is a minimum: 7 gives "07", while 123 stays "123".
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// Connector pin of header signal nn: the supply pins 11, 12, 29 and 30 are skipped.
int HeaderConnectorPin(int nn) { return nn < 10 ? nn + 1 : nn < 26 ? nn + 3 : nn + 5; }

// Gives count + 1 texts, and number i stands at entry i + 1: for ten switches entry 1 is " Sw[00]"
// and entry 10 is " Sw[09]". A count of 0 leaves just the text for none.
TArrayOfString Numbered(const std::string& none, const std::string& prefix, int count, const std::string& suffix) {
  TArrayOfString texts{none};
  for (int i = 0; i < count; ++i) texts.push_back(prefix + TwoDigits(i) + suffix);
  return texts;
}

// Gives 37 texts, one for none and 36 signals, in step with the header pin lists.
TArrayOfString HeaderTexts(int header) {
  TArrayOfString texts{" -------------------------"};
  // Signal 9 is on connector pin 10, 10 on pin 13, 26 on pin 31 and 35 on pin 40.
  for (int nn = 0; nn < 36; ++nn)
    texts.push_back(" GPIO_" + std::to_string(header) + "[" + TwoDigits(nn) + "] - Pin " +
                    TwoDigits(HeaderConnectorPin(nn)));
  return texts;
}

// A row of equal devices from the first device's place towards the left
// (Step < 0) or right, the last one at LastLeft.
TArrayOfDeviceRect Row(int count, int firstLeft, int lastLeft, int top, int width, int height) {
  TArrayOfDeviceRect rects;
  for (int i = 0; i < count; ++i) {
    // Multiplying before dividing puts the last device exactly at lastLeft and keeps rounding from
    // adding up. The DE1 switches run from 405 to 196 in nine steps: device 1 is at 405 - 209 / 9
    // = 382 and device 9 at 405 - 209 = 196. A single device skips the division, which would be by
    // zero.
    const int left = count > 1 ? firstLeft + (lastLeft - firstLeft) * i / (count - 1) : firstLeft;
    rects.push_back({left, top, width, height});
  }
  return rects;
}

// Digits from HEX0 leftwards, each Pitch pixels wide (HEX0 may be wider);
// a pair spans its two digits.
void Digits(TBoardTables& t, int count, TDeviceRect hex0, int pitch, int pairWidth) {
  t.DigitRects = {hex0};
  // On the DE1, with HEX0 at 269 and a pitch of 26, HEX1 to HEX3 start at 243, 217 and 191.
  for (int n = 1; n < count; ++n) t.DigitRects.push_back({hex0.Left - pitch * n, hex0.Top, pitch, hex0.Height});
  for (int k = 0; k < count / 2; ++k) {
    // The odd digit of a pair is the left one, so the pair starts at its left edge. On the DE1
    // pair 0 starts at 243 and is 58 wide, ending at 301, the right edge of HEX0 (269 + 32). With
    // an odd count the last digit would get no pair.
    const TDeviceRect& hi = t.DigitRects[static_cast<size_t>(2 * k + 1)];
    t.DualDigitRects.push_back({hi.Left, hi.Top, pairWidth, hi.Height});
  }
}

// The position decides the scaling, as FillCommon gives entry i the code i + 1. Moving a text
// would pair it with another frequency.
const std::vector<std::string> kScaledClockTexts{
    "   10 MHz", "     5 MHz", "     2 MHz", "     1 MHz", " 500 KHz",   " 200 KHz", " 100 KHz", "   50 KHz",
    "   20 KHz", "   10 KHz",  "     5 KHz", "     2 KHz", "     1 KHz", " 500 Hz",  " 200 Hz",  " 100 Hz",
    "   50 Hz",  "   20 Hz",   "   10 Hz",   "     5 Hz",  "     2 Hz",  "     1 Hz"};

// Text goes into the clock list the user sees, and Port becomes the clock's port name.
struct TNativeClock {
  const char* Text;
  const char* Port;
};

// Needs HasHeader1 and at least two entries in ClockRects set beforehand, and at least three
// entries in pins.Clocks. It appends to ClockRects, so it must run once per table.
void FillCommon(TBoardTables& t, const TBoardPinTable& pins, const std::vector<TNativeClock>& natives) {
  const int switches = static_cast<int>(pins.Switches.size()) - 1;
  const int keys = static_cast<int>(pins.Keys.size()) - 1;
  const int reds = static_cast<int>(pins.RedLeds.size()) - 1;
  const int greens = static_cast<int>(pins.GreenLeds.size()) - 1;
  // No entry to take off here, since Segments has none for no device.
  const int digits = static_cast<int>(pins.Segments.size());
  t.SwitchTexts = Numbered(" --------", " Sw[", switches, "]");
  t.KeyTexts = Numbered(" --------", " Key[", keys, "]");
  t.KeyLevelTexts = {"-----------------", "Low (if pressed)", "High (if pressed)"};
  // Texts, types and port names of the clocks share one index: 0 is none, then come the native
  // clocks, then the 22 scaled ones. With the four native clocks of the DE1 the scaled ones take 5
  // to 26, with the two of the DE2-115 they take 3 to 24.
  t.ClockTexts = {"   ----------"};
  t.ClockTypes = {{TClockKind::None, TClockScalingMode::Direct}};
  t.ClockPortNames = {""};
  for (const TNativeClock& c : natives) {
    t.ClockTexts.push_back(std::string("   ") + c.Text);
    t.ClockTypes.push_back({TClockKind::Native, TClockScalingMode::Direct});
    t.ClockPortNames.push_back(c.Port);
  }
  for (size_t i = 0; i < kScaledClockTexts.size(); ++i) {
    t.ClockTexts.push_back(kScaledClockTexts[i]);
    // TFPGABindingEditor::Change keeps the switch, LED and slow clock options for entries of this
    // kind alone.
    t.ClockTypes.push_back({TClockKind::Scaled, ClockScalingFromCode(static_cast<uint8_t>(i + 1))});
    // Scaled clocks are derived from the 50 MHz input, so they share its port name.
    t.ClockPortNames.push_back("_50MHz");
  }
  // The same LEDs as in RedLedTexts, but as an option of a clock rather than a device of their
  // own.
  t.SlowLedTexts = Numbered(" ----------", " LEDR[", reds, "]");
  t.RedLedTexts = Numbered(" -----------", " LEDR[", reds, "]");
  t.GreenLedTexts = Numbered(" -----------", " LEDG[", greens, "]");
  // The slow clock texts, the step mode texts and the modes below are parallel lists of 11
  // entries: none, six rates and four keys. A change to one must be made in all three.
  t.SlowClockTexts = {"-----------", "    5 Hz",  "    2 Hz",  "    1 Hz",  " 0.5 Hz",  " 0.2 Hz",
                      " 0.1 Hz",     "  Key[00]", "  Key[01]", "  Key[02]", "  Key[03]"};
  t.StepModeTexts = {"-----------", "    5 Ins/S", "    2 Ins/S", "    1 Ins/S", " 0.5 Ins/S", " 0.2 Ins/S",
                     " 0.1 Ins/S",  "  Key[00]",   "  Key[01]",   "  Key[02]",   "  Key[03]"};
  t.SlowClockModes = {TClockScalingMode::Direct,  TClockScalingMode::To005Hz, TClockScalingMode::To002Hz,
                      TClockScalingMode::To001Hz, TClockScalingMode::To0_5Hz, TClockScalingMode::To0_2Hz,
                      TClockScalingMode::To0_1Hz, TClockScalingMode::Key00,   TClockScalingMode::Key01,
                      TClockScalingMode::Key02,   TClockScalingMode::Key03};
  // The last rate is entry 6, so an entry above it less KeyBase is a key index: entry 7 gives 1,
  // which is Key[00] in KeyTexts.
  t.KeyBase = 6;
  t.Header0Texts = HeaderTexts(0);
  // Without the second header the list is empty, and DeviceCount then gives 0 for it.
  t.Header1Texts = t.HasHeader1 ? HeaderTexts(1) : TArrayOfString{};
  t.DigitTexts = {" -------"};
  // HEX 0 is entry 1, as entry 0 is none.
  for (int d = 0; d < digits; ++d) t.DigitTexts.push_back(" HEX " + std::to_string(d));
  t.DualTexts = {" ----------"};
  // The higher digit is named first, so four digits give HEX 1+0 and HEX 3+2, in the order in
  // which Digits lays out the pair rectangles.
  for (int k = 0; k < digits / 2; ++k)
    t.DualTexts.push_back(" HEX " + std::to_string(2 * k + 1) + "+" + std::to_string(2 * k));
  t.SegmentTexts = {" ----", "0 (a)", "1 (b)", "2 (c)", "3 (d)", "4 (e)", "5 (f)", "6 (g)"};

  t.SwitchPins = pins.Switches;
  t.KeyPins = pins.Keys;
  t.ClockPins = pins.Clocks;
  // Entry 2 is the 50 MHz pin in all three pin tables: PIN_L1, PIN_N2 and PIN_Y2. Repeating it for
  // each scaled clock keeps ClockPins in step with ClockTexts.
  const std::string fiftyMHz = pins.Clocks[2];
  for (size_t i = 0; i < kScaledClockTexts.size(); ++i) t.ClockPins.push_back(fiftyMHz);
  t.Header0Pins = pins.Header0;
  t.Header1Pins = pins.Header1;
  t.RedLedPins = pins.RedLeds;
  t.GreenLedPins = pins.GreenLeds;
  t.LcdPins = pins.Lcd;
  // Brings the list to one entry per LCD port, so a board without a display gets blank pins
  // instead of a shorter list.
  t.LcdPins.resize(LcdPortNames.size());
  // Row 0 and column 0 mean that no digit or no segment is chosen, hence the question marks. Both
  // indices of a binding can then be used directly.
  t.SegmentPins = {TDisplay7SegmString{"?", "?", "?", "?", "?", "?", "?", "?"}};
  for (const auto& digit : pins.Segments) {
    TDisplay7SegmString s{"?"};
    // Segment a goes to column 1, so HEX0 segment a is found at [1][1]; on the DE1 that is PIN_J2.
    for (size_t i = 0; i < 7; ++i) s[i + 1] = digit[i];
    t.SegmentPins.push_back(s);
  }
  // Port names follow the same index as the texts and pins: entry 1 is _Sw00.
  t.SwitchPortNames = Numbered("_ssss", "_Sw", switches, "");
  t.KeyPortNames = Numbered("_kkkkk", "_Key", keys, "");
  t.RedLedPortNames = Numbered("_eeeeee", "_LedR", reds, "");

  // Every scaled clock sits on the 50 MHz oscillator.
  const TDeviceRect oscillator = t.ClockRects[1];
  // ClockRects has no entry for none, so its element 1 is the second native clock, 50 MHz. The
  // rectangle is held as a copy, because a reference into the list would dangle once push_back
  // moves its storage.
  for (size_t i = 0; i < kScaledClockTexts.size(); ++i) t.ClockRects.push_back(oscillator);
}

// Shared by the DE2 and the DE2-115 as the first of their three groups of settings. The DE1 has
// its own.
const std::vector<std::string> kFamilySettings1{
    "set_global_assignment -name MIN_CORE_JUNCTION_TEMP 0",
    "set_global_assignment -name MAX_CORE_JUNCTION_TEMP 85",
    "set_global_assignment -name ERROR_CHECK_FREQUENCY_DIVISOR 1",
    "set_global_assignment -name PARTITION_NETLIST_TYPE SOURCE -section_id Top",
    "set_global_assignment -name PARTITION_FITTER_PRESERVATION_LEVEL PLACEMENT_AND_ROUTING -section_id Top",
    "set_global_assignment -name PARTITION_COLOR 16764057 -section_id Top"};
// The one setting that all three boards have in common, as their second group.
const std::string kIoStandard = "set_global_assignment -name STRATIX_DEVICE_IO_STANDARD \"3.3-V LVTTL\"";
const std::string kRootPartition =
    "set_instance_assignment -name PARTITION_HIERARCHY root_partition -to | -section_id Top";

// The rectangles must be in place before FillCommon, which reads the clock ones. The counts given
// to Row and Digits have to agree with kDE1Pins: ten switches, four keys, ten red LEDs, eight
// green LEDs and four digits.
TBoardTables MakeDE1() {
  TBoardTables t;
  // Must be the number under which BoardTablesOf returns this table, as the editor marks its
  // bindings with it.
  t.BoardIndex = 2;
  t.Name = "DE1";
  t.Caption = " DE1 board -  Altera Corporation / TerAsic";
  t.Chip = "Altera Cyclone(r) II EP2C20F484C7";
  t.BigWidth = 864, t.BigHeight = 645, t.SmallWidth = 226, t.SmallHeight = 230;
  t.MapLeft = 150, t.MapRight = 665, t.MapTop = 94, t.MapBottom = 610;
  t.Family = "Cyclone II";
  t.Device = "EP2C20F484C7";
  t.HasLcd = false;
  // The first place is the right-hand one, so Sw[00] is at 405 and Sw[09] at 196; the keys and
  // LEDs run leftwards too.
  t.SwitchRects = Row(10, 405, 196, 555, 24, 46);
  t.KeyRects = Row(4, 575, 442, 555, 45, 45);
  // In the order of the native clocks: external, 50 MHz, 27 MHz and 24 MHz. The second is the one
  // FillCommon repeats for the scaled clocks.
  t.ClockRects = {{620, 541, 37, 33}, {320, 271, 30, 28}, {360, 271, 30, 28}, {400, 271, 30, 28}};
  t.RedLedRects = Row(10, 410, 201, 530, 14, 12);
  t.GreenLedRects = Row(8, 604, 450, 530, 14, 12);
  Digits(t, 4, {269, 475, 32, 49}, 26, 58);
  t.HeaderRects = {{551, 206, 40, 195}, {616, 206, 40, 195}};
  t.ScalerMarkRects = {{424, 328, 25, 25}};
  t.DecoderMarkRects = {{464, 330, 20, 20}, {464, 350, 20, 20}};
  // An explicit entry for no rectangle, so that the list isn't empty on this board without a
  // display.
  t.LcdRects = {NoDeviceRect};
  t.ChipRect = {380, 300, 110, 110};
  // Same order as kDE1Pins.Clocks from entry 1 on, since name and pin are joined by position
  // alone.
  FillCommon(t, kDE1Pins,
             {{"External", "_External"}, {"50 MHz", "_50MHz"}, {"27 MHz", "_27MHz"}, {"24 MHz", "_24MHz"}});
  t.Settings = {std::vector<std::string>{"set_global_assignment -name DEVICE_FILTER_SPEED_GRADE 7",
                                         "set_global_assignment -name DEVICE_FILTER_PACKAGE FBGA",
                                         "set_global_assignment -name DEVICE_FILTER_PIN_COUNT 484"},
                {kIoStandard},
                {"set_global_assignment -name STRATIX_CONFIGURATION_DEVICE EPCS4",
                 "set_global_assignment -name RESERVE_ASDO_AFTER_CONFIGURATION \"AS INPUT TRI-STATED\""}};
  return t;
}

// Differs from the DE1 in having a display, eight digits, 18 switches and red LEDs and nine green
// LEDs, all in step with kDE2Pins.
TBoardTables MakeDE2() {
  TBoardTables t;
  t.BoardIndex = 3;
  t.Name = "DE2";
  t.Caption = " DE2 board -  Altera Corporation / TerAsic";
  t.Chip = "Altera Cyclone(r) II EP2C35F672C6";
  t.BigWidth = 959, t.BigHeight = 645, t.SmallWidth = 300, t.SmallHeight = 230;
  t.MapLeft = 121, t.MapRight = 815, t.MapTop = 68, t.MapBottom = 600;
  t.Family = "Cyclone II";
  t.Device = "EP2C35F672C6";
  t.HasLcd = true;
  t.SwitchRects = Row(18, 560, 152, 585, 22, 40);
  t.KeyRects = Row(4, 880, 745, 590, 40, 40);
  // Three native clocks, so the scaled ones start at index 4.
  t.ClockRects = {{776, 530, 37, 33}, {491, 326, 36, 30}, {491, 284, 36, 30}};
  t.RedLedRects = Row(18, 564, 156, 565, 14, 12);
  t.GreenLedRects = Row(9, 900, 740, 570, 14, 12);
  Digits(t, 8, {403, 457, 29, 49}, 25, 55);
  t.HeaderRects = {{696, 182, 45, 202}, {763, 182, 45, 202}};
  t.ScalerMarkRects = {{557, 314, 25, 25}};
  t.DecoderMarkRects = {{557, 330, 20, 20}, {557, 350, 20, 20}};
  t.LcdRects = {{159, 323, 263, 110}};
  t.ChipRect = {470, 380, 120, 120};
  FillCommon(t, kDE2Pins, {{"External", "_External"}, {"50 MHz", "_50MHz"}, {"27 MHz", "_27MHz"}});
  t.Settings = {kFamilySettings1, {kIoStandard}, {kRootPartition}};
  return t;
}

// The smallest set of clocks and headers of the three boards, though with as many switches, LEDs
// and digits as the DE2.
TBoardTables MakeDE2115() {
  TBoardTables t;
  t.BoardIndex = 4;
  t.Name = "DE2-115";
  t.Caption = " DE2-115 board -  Altera Corporation / TerAsic";
  t.Chip = "Altera Cyclone(r) IV E EP4CE115F29C8";
  t.BigWidth = 1048, t.BigHeight = 708, t.SmallWidth = 310, t.SmallHeight = 230;
  t.MapLeft = 155, t.MapRight = 885, t.MapTop = 117, t.MapBottom = 660;
  t.Family = "Cyclone IV E";
  t.Device = "EP4CE115F29C8";
  t.HasLcd = true;
  // Must come before FillCommon, which leaves Header1Texts empty because of it.
  // TFPGABindingEditor::EnabledGroups reads the flag as well and closes the second header.
  t.HasHeader1 = false;
  t.SwitchRects = Row(18, 640, 232, 640, 22, 40);
  t.KeyRects = Row(4, 990, 855, 645, 40, 40);
  // Two entries are the least FillCommon can work with, as it reads the second one.
  t.ClockRects = {{847, 572, 37, 33}, {647, 463, 35, 29}};
  t.RedLedRects = Row(18, 644, 236, 620, 14, 12);
  t.GreenLedRects = Row(9, 1000, 856, 625, 14, 12);
  Digits(t, 8, {444, 525, 29, 49}, 28, 55);
  // One rectangle for the one header.
  t.HeaderRects = {{774, 278, 45, 202}};
  t.ScalerMarkRects = {{616, 349, 25, 25}};
  t.DecoderMarkRects = {{656, 349, 20, 20}, {656, 385, 20, 20}};
  t.LcdRects = {{196, 378, 272, 130}};
  t.ChipRect = {520, 330, 80, 80};
  FillCommon(t, kDE2_115Pins, {{"External", "_External"}, {"50 MHz", "_50MHz"}});
  t.Settings = {kFamilySettings1, {kIoStandard}, {kRootPartition}};
  return t;
}

}  // namespace

// Leaves out the entry for none, so the result is also the highest valid index. A group without
// texts, or with an empty list, has 0 devices. For Segment this counts digits, not segments,
// because the index of such a binding is the digit and its extra the segment.
int32_t TBoardTables::DeviceCount(TDeviceGroup group) const {
  const TArrayOfString* texts = TextsOf(group);
  return texts && !texts->empty() ? static_cast<int32_t>(texts->size()) - 1 : 0;
}

// These lists have no entry for none, so device n is at n - 1. Headers end in the default and give
// null, as their places are kept apart in HeaderRects.
const TArrayOfDeviceRect* TBoardTables::RectsOf(TDeviceGroup group) const {
  switch (group) {
    case TDeviceGroup::SlideSwitch:
      return &SwitchRects;
    case TDeviceGroup::PushButton:
      return &KeyRects;
    case TDeviceGroup::Clock:
      return &ClockRects;
    case TDeviceGroup::RedLed:
      return &RedLedRects;
    case TDeviceGroup::GreenLed:
      return &GreenLedRects;
    case TDeviceGroup::HexDecoded:
      return &DigitRects;
    case TDeviceGroup::DualHexDecoded:
      return &DualDigitRects;
    // A segment is shown by the rectangle of its whole digit.
    case TDeviceGroup::Segment:
      return &DigitRects;
    default:
      return nullptr;
  }
}

// Covers the two headers as well, unlike RectsOf. Null is returned for a group without a list, and
// DeviceCount relies on this.
const TArrayOfString* TBoardTables::TextsOf(TDeviceGroup group) const {
  switch (group) {
    case TDeviceGroup::SlideSwitch:
      return &SwitchTexts;
    case TDeviceGroup::PushButton:
      return &KeyTexts;
    case TDeviceGroup::Clock:
      return &ClockTexts;
    case TDeviceGroup::Header0:
      return &Header0Texts;
    case TDeviceGroup::Header1:
      return &Header1Texts;
    case TDeviceGroup::RedLed:
      return &RedLedTexts;
    case TDeviceGroup::GreenLed:
      return &GreenLedTexts;
    case TDeviceGroup::HexDecoded:
      return &DigitTexts;
    case TDeviceGroup::DualHexDecoded:
      return &DualTexts;
    // The digit list serves here too; the names of the segments themselves are in SegmentTexts.
    case TDeviceGroup::Segment:
      return &DigitTexts;
    default:
      return nullptr;
  }
}

const TBoardTables* BoardTablesOf(int boardIndex) {
  // All three tables are built on the first call, whichever board is asked for, and last until the
  // program ends, so callers may keep the pointer. That first call has to come after the pin
  // tables above are initialised.
  static const TBoardTables de1 = MakeDE1();
  static const TBoardTables de2 = MakeDE2();
  static const TBoardTables de2115 = MakeDE2115();
  switch (boardIndex) {
    case 2:
      return &de1;
    case 3:
      return &de2;
    case 4:
      return &de2115;
    // An unknown index gives null, which TFPGABindingEditor accepts as having no board.
    default:
      return nullptr;
  }
}

// Strips just spaces, not tabs, and keeps those inside: "   10 MHz" gives "10 MHz", taken from
// position 3 with length 8 - 3 + 1 = 6.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // An empty or all-blank text has no first character to keep, and substr would throw on npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace zelk
