// The DE boards' logic: what a binding means, which devices a binding
// takes, the glue of the support components, the header comment and the
// CAD project files (exact text on an injected clock).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/common/TestPaths.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/vhdl/FPGAAssign.h"

namespace {

using namespace zelk;
namespace fs = std::filesystem;

// Board numbers 2 and 3 also lead the TBoardPinItem values further down, so an item for DE1 starts
// with 2 and one for DE2 with 3. Mixing the two would pair a binding with the wrong board's
// tables.
const TBoardTables& DE1() { return *BoardTablesOf(2); }
const TBoardTables& DE2() { return *BoardTablesOf(3); }

// Binary mode keeps the \r\n line ends that the exact-text tests compare. A file that cannot be
// opened reads as an empty string, so a missing output shows up as a text mismatch rather than an
// exception.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// std::tm counts years from 1900 and months from 0: 2026, 12, 13 is stored as 126, 11, 13. The
// weekday and day of the year stay 0, so code fed by this helper must not depend on them.
std::tm Moment(int year, int month, int day, int h, int m, int s) {
  std::tm t{};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = h, t.tm_min = m, t.tm_sec = s;
  return t;
}

// Clock list item of the scaled clock of mode M on a board.
int32_t ScaledClock(const TBoardTables& t, TClockScalingMode mode) {
  // The position in ClockTypes doubles as the Index of a clock binding, so tests look it up by
  // mode instead of fixing a number per board. The first match wins.
  for (size_t i = 0; i < t.ClockTypes.size(); ++i)
    if (t.ClockTypes[i].Kind == TClockKind::Scaled && t.ClockTypes[i].Mode == mode) return static_cast<int32_t>(i);
  // No such mode on this board; -1 is not a list position, so a binding built from it cannot name
  // a clock.
  return -1;
}

TEST(FPGAAssign, WhatABindingMeans) {
  const TBoardTables& t = DE2();
  // Device indexes count from 1 while the labels on the board count from 0, hence index 1 is
  // reported as Sw[00].
  TAssignmentInfo sw = GetAssignmentInfo(t, {TAssignmentUse::Writer, kindSwitch, TDeviceGroup::SlideSwitch, 1, 0});
  EXPECT_EQ(sw.ConnectionKind, TConnectionKind::Direct);
  EXPECT_EQ(sw.Device.Pin, "PIN_N25");
  EXPECT_EQ(sw.Device.Description, "Switch: Sw[00]");

  // For a push button the last value selects the polarity: 2 inserts an inverter so that pressed
  // reads high, 1 wires the pin straight through.
  TAssignmentInfo key = GetAssignmentInfo(t, {TAssignmentUse::Writer, kindPushButton, TDeviceGroup::PushButton, 2, 2});
  EXPECT_EQ(key.ConnectionKind, TConnectionKind::InvertedButton);
  EXPECT_EQ(key.Device.Detail, "High (if pressed)");
  EXPECT_EQ(
      GetAssignmentInfo(t, {TAssignmentUse::Writer, kindPushButton, TDeviceGroup::PushButton, 2, 1}).ConnectionKind,
      TConnectionKind::Direct);

  // A hex digit through the decoder: seven segment ports with their pins.
  TAssignmentInfo hex = GetAssignmentInfo(t, {TAssignmentUse::Writer, kindHex1, TDeviceGroup::HexDecoded, 1, 0});
  EXPECT_EQ(hex.ConnectionKind, TConnectionKind::HexDecoder);
  EXPECT_EQ(hex.TemplateName, "VHDL_7SEGM_DEC");
  // ASSERT rather than EXPECT, because the next lines index into Added and would read past its end
  // if the list came out shorter.
  ASSERT_EQ(hex.Added.size(), 7u);
  EXPECT_EQ(hex.Added[0].PortName, "_a");
  EXPECT_EQ(hex.Added[0].Pin, "PIN_AF10");
  EXPECT_EQ(hex.Added[6].Detail, "Segment: 6 (g)");
  TAssignmentInfo dual = GetAssignmentInfo(t, {TAssignmentUse::Writer, kindHex2, TDeviceGroup::DualHexDecoded, 2, 0});
  // A dual display n covers digits 2n-1 and 2n, so number 2 means digits 3 and 4. Seven segments
  // each give 14 entries, the low digit first, which puts the high digit's segment a at position
  // 7.
  ASSERT_EQ(dual.Added.size(), 14u);
  EXPECT_EQ(dual.Added[0].PortName, "_L_a");
  EXPECT_EQ(dual.Added[0].Index, 3);
  EXPECT_EQ(dual.Added[7].PortName, "_H_a");
  EXPECT_EQ(dual.Added[7].Index, 4);
  TAssignmentInfo dualReport =
      GetAssignmentInfo(t, {TAssignmentUse::Summary, kindHex2, TDeviceGroup::DualHexDecoded, 2, 0});
  // The Summary use works per digit, not per segment: two entries here against fourteen for the
  // Writer, with -1 in Extra instead of a segment number.
  ASSERT_EQ(dualReport.Added.size(), 2u);
  EXPECT_EQ(dualReport.Added[1].Extra, -1);

  // A segment without its segment: warning 2, no pin.
  TAssignmentInfo seg = GetAssignmentInfo(t, {TAssignmentUse::Writer, kindBitDisplay, TDeviceGroup::Segment, 3, 0});
  // Extra 0 on a Segment binding means that no segment has been chosen yet. That is reported as a
  // warning with a placeholder text, and the empty pin keeps it from being assigned.
  EXPECT_EQ(seg.Warning, TBindingWarning::UndefinedSegment);
  EXPECT_EQ(seg.Device.Detail, "Segment: ?????");
  EXPECT_TRUE(seg.Device.Pin.empty());

  // A scaled clock with a switch but no slow item: warning 1 in both modes, no added entries.
  const int32_t khz = ScaledClock(t, TClockScalingMode::To001KHz);
  for (TAssignmentUse use : {TAssignmentUse::Summary, TAssignmentUse::Writer}) {
    // PackClockOptions takes switch, LED and slow item in that order, with 0 for none. Switch 3
    // without a slow item is half a definition: there is something to flip but no slow clock to
    // flip to.
    TAssignmentInfo c = GetAssignmentInfo(t, {use, kindClock, TDeviceGroup::Clock, khz, PackClockOptions(3, 0, 0)});
    EXPECT_EQ(c.Warning, TBindingWarning::UncompletedClock) << static_cast<int>(use);
    EXPECT_EQ(c.Device.Detail, "! Warning: Uncompleted Definition !");
    EXPECT_TRUE(c.Added.empty());
  }
  // With switch 3, LED 2 and key 1 as slow item (KeyBase 6 + 1).
  TAssignmentInfo c =
      GetAssignmentInfo(t, {TAssignmentUse::Writer, kindClock, TDeviceGroup::Clock, khz, PackClockOptions(3, 2, 7)});
  EXPECT_EQ(c.ConnectionKind, TConnectionKind::ScaledClock);
  EXPECT_EQ(c.ClockMode, TClockScalingMode::To001KHz);
  // Slow items above KeyBase stand for push buttons: 7 - 6 = key 1, whose label is Key[00] because
  // labels start at 0.
  EXPECT_EQ(c.SlowMode, TClockScalingMode::Key00);
  EXPECT_EQ(c.TemplateName, "VHDL_SCALER_DE");
  EXPECT_EQ(c.Device.PortName, "_50MHz");
  // The same shift from index to label applies to the options: switch 3 becomes Sw[02] and LED 2
  // becomes LEDR[01].
  EXPECT_EQ(c.Device.Detail, "(Sw[02], LEDR[01], Key[00] for Slow Clock Mode)");
  // The order of the added entries matters to readers of the list: switch, then key, then the LED,
  // which is the one checked by its pin.
  ASSERT_EQ(c.Added.size(), 3u);
  EXPECT_EQ(c.Added[0].PortName, "_Sw02");
  EXPECT_EQ(c.Added[1].PortName, "_Key00");
  EXPECT_EQ(c.Added[2].Pin, "PIN_AF23");
  // The micro computer's clock goes through the debugger, with the LCD.
  TAssignmentInfo m =
      GetAssignmentInfo(t, {TAssignmentUse::Writer, kindVEX8, TDeviceGroup::Clock, khz, PackClockOptions(3, 0, 2)});
  EXPECT_EQ(m.TemplateName, "VHDL_DEBUGGER_DE");
  // The LCD data lines begin at position 3 even though this binding has no LED, so the position of
  // an LCD entry does not shift here when that option is left out.
  ASSERT_EQ(m.Added.size(), 16u);
  EXPECT_EQ(m.Added[3].PortName, "_LcdD0");
  EXPECT_EQ(m.Added[3].Pin, "PIN_J1");
  EXPECT_EQ(m.Device.Detail, "(Sw[02], <no led>, 2 Ins/S for Instruction Step Mode)");
  // The DE1 has no LCD: its entries have no pin.
  TAssignmentInfo m1 =
      GetAssignmentInfo(DE1(), {TAssignmentUse::Writer, kindVEX8, TDeviceGroup::Clock,
                                ScaledClock(DE1(), TClockScalingMode::To001KHz), PackClockOptions(3, 0, 2)});
  // The count stays at 16 without an LCD. Code that walks Added must therefore accept entries
  // whose Pin is empty.
  ASSERT_EQ(m1.Added.size(), 16u);
  EXPECT_TRUE(m1.Added[15].Pin.empty());
  EXPECT_EQ(GetAssignmentInfo(t, {TAssignmentUse::Writer, kindClock, TDeviceGroup::Clock, 2, 0}).Device.Detail,
            "(Native Clock)");
}

TEST(FPGAAssign, IndexesFromAFileAreRangeChecked) {
  const TBoardTables& t = DE1();
  // Many rows sit just past a DE1 limit: switch 11 of 10, digit 5 of 4, header pin 37, button mode
  // 3. Others damage the packed clock options (switch 11, slow item 12, a negative value) or use
  // an unknown group code.
  const struct {
    TDeviceGroup Group;
    int32_t Index, Extra;
  } bad[] = {{TDeviceGroup::SlideSwitch, 11, 0},
             {TDeviceGroup::RedLed, 99, 0},
             {TDeviceGroup::Segment, 4, 9},
             {TDeviceGroup::Segment, 5, 1},
             {TDeviceGroup::Clock, 1, PackClockOptions(11, 0, 1)},
             {TDeviceGroup::Clock, 30, 0},
             {TDeviceGroup::Clock, 5, PackClockOptions(1, 0, 12)},
             {TDeviceGroup::PushButton, 2, 3},
             {TDeviceGroup::Header0, 37, 0},
             {TDeviceGroup::HexDecoded, 5, 0},
             {DeviceGroupFromCode(42), 1, 0},
             {TDeviceGroup::Clock, 5, -4}};
  // Both entry points must reject the same row. GetAssignmentInfo gets the values directly,
  // without IsValidBinding being called first by the test, so it has to answer NoConnection by
  // itself for out-of-range input.
  for (const auto& b : bad) {
    SCOPED_TRACE(::testing::Message() << "group " << DeviceGroupCode(b.Group) << " index " << b.Index);
    EXPECT_FALSE(IsValidBinding(t, {2, 0, true, b.Group, b.Index, b.Extra}))
        << DeviceGroupCode(b.Group) << " " << b.Index;
    EXPECT_EQ(GetAssignmentInfo(t, {TAssignmentUse::Writer, kindSwitch, b.Group, b.Index, b.Extra}).ConnectionKind,
              TConnectionKind::NoConnection);
  }
  // The accepting counterpart: 10 for switch, LED and slow item is still valid on DE1, which
  // catches a check that is off by one on the strict side.
  EXPECT_TRUE(IsValidBinding(t, {2, 0, true, TDeviceGroup::Clock, 5, PackClockOptions(10, 10, 10)}));
}

TEST(FPGAAssign, TakenDevices) {
  const TBoardTables& t = DE2();
  // An unbound item serves as the current binding, so in the lambda below a conflict can come only
  // from the stored item.
  const TBoardPinItem none{3, 0, true, TDeviceGroup::None, 0, 0};
  // The argument order differs from the request it builds: sub comes before index here, but last
  // in the braces. Both are int32_t, so swapped values would compile unnoticed. sub holds the
  // switch, LED, slow item or segment number and is 0 for a plain Device request.
  auto conflict = [&](const TBoardPinItem& stored, TBoardControl control, int32_t sub, int32_t index,
                      TDeviceGroup group) {
    return ResourceConflict(t, {control, group, index, sub}, stored, none).Conflict;
  };
  // Dual display 2 (digits 3 and 4) against hex digits and segments.
  const TBoardPinItem dual2{3, -1, false, TDeviceGroup::DualHexDecoded, 2, 0};
  // Digits 3 and 4 belong to dual display 2 (2*2-1 and 2*2); digit 5 is the first one of the next
  // pair and stays free.
  EXPECT_TRUE(conflict(dual2, TBoardControl::Device, 0, 3, TDeviceGroup::HexDecoded));
  EXPECT_TRUE(conflict(dual2, TBoardControl::Device, 0, 4, TDeviceGroup::HexDecoded));
  EXPECT_FALSE(conflict(dual2, TBoardControl::Device, 0, 5, TDeviceGroup::HexDecoded));
  EXPECT_TRUE(conflict(dual2, TBoardControl::Device, 0, 4, TDeviceGroup::Segment));
  // The rule holds in the other direction too: a single used segment of digit 3 is enough to block
  // the whole dual display 2.
  EXPECT_TRUE(
      conflict({3, 0, false, TDeviceGroup::Segment, 3, 5}, TBoardControl::Device, 0, 2, TDeviceGroup::DualHexDecoded));
  EXPECT_TRUE(conflict({3, -1, false, TDeviceGroup::HexDecoded, 4, 0}, TBoardControl::Device, 0, 2,
                       TDeviceGroup::DualHexDecoded));
  // Slow item 7 (key 1 with KeyBase 6) takes push button 1; the switch and LED options likewise.
  const TBoardPinItem clock{3, 0, true, TDeviceGroup::Clock, 10, PackClockOptions(3, 2, 7)};
  // Slow item 7 minus KeyBase 6 is key 1, so button 1 is taken while button 2 is free.
  EXPECT_TRUE(conflict(clock, TBoardControl::Device, 0, 1, TDeviceGroup::PushButton));
  EXPECT_FALSE(conflict(clock, TBoardControl::Device, 0, 2, TDeviceGroup::PushButton));
  EXPECT_TRUE(conflict(clock, TBoardControl::Device, 0, 3, TDeviceGroup::SlideSwitch));
  EXPECT_TRUE(conflict(clock, TBoardControl::Device, 0, 2, TDeviceGroup::RedLed));
  // Clocks are shared; a clock's slow switch does not block another clock's.
  EXPECT_FALSE(conflict(clock, TBoardControl::Device, 0, 10, TDeviceGroup::Clock));
  EXPECT_FALSE(conflict(clock, TBoardControl::ClockSwitch, 3, 10, TDeviceGroup::Clock));
  // Sharing switch 3 is allowed between clocks, but not with a design input that is bound to the
  // switch as a plain device.
  EXPECT_TRUE(
      conflict({3, 0, true, TDeviceGroup::SlideSwitch, 3, 0}, TBoardControl::ClockSwitch, 3, 10, TDeviceGroup::Clock));
  EXPECT_TRUE(
      conflict({3, 0, true, TDeviceGroup::PushButton, 1, 1}, TBoardControl::SlowClock, 7, 10, TDeviceGroup::Clock));
  // An LED is an output and cannot be shared like a switch: LED 2 is refused to clock 11 because
  // clock 10 already drives it.
  EXPECT_TRUE(conflict(clock, TBoardControl::ClockLed, 2, 11, TDeviceGroup::Clock));
  // Two segments of one digit are separate devices.
  EXPECT_FALSE(
      conflict({3, 0, false, TDeviceGroup::Segment, 3, 5}, TBoardControl::Segment, 4, 3, TDeviceGroup::Segment));
  EXPECT_TRUE(
      conflict({3, 0, false, TDeviceGroup::Segment, 3, 5}, TBoardControl::Segment, 5, 3, TDeviceGroup::Segment));
  // With nothing stored, a request equal to the current binding is flagged as IsCurrent, which
  // lets a caller tell its own device from one taken elsewhere.
  EXPECT_TRUE(ResourceConflict(t, {TBoardControl::Device, TDeviceGroup::SlideSwitch, 4, 0}, none,
                               {3, 0, true, TDeviceGroup::SlideSwitch, 4, 0})
                  .IsCurrent);
}

TEST(FPGAAssign, OutputDevicesAndTheirMarks) {
  std::vector<TOutputDeviceItem> list = BuildOutputDeviceList(DE1());
  // 10 + 8 single LEDs plus 4 digits of 7 segments make 46 entries, with the segments at the end
  // of the list.
  ASSERT_EQ(list.size(), 10u + 8u + 4u * 7u);
  EXPECT_EQ(list[0].Pin, "PIN_R20");
  EXPECT_EQ(list[0].OffLevel, 0);
  EXPECT_EQ(list.back().Group, TDeviceGroup::Segment);
  // The level that switches a device off differs by kind: 0 for the LED at the front, 1 for a
  // segment, which lights on a low level.
  EXPECT_EQ(list.back().OffLevel, 1);
  EXPECT_EQ(list.back().SegmentText, "6 (g)");
  // The loop variable is a reference because MarkUsedOutput sets the mark in the entry it is
  // given; on copies the count below would stay 0. Dual display 2 marks digits 3 and 4, so 2 * 7 =
  // 14.
  for (TOutputDeviceItem& e : list) MarkUsedOutput(TDeviceGroup::DualHexDecoded, 2, e, 0);
  int used = 0;
  for (const TOutputDeviceItem& e : list) used += e.Used ? 1 : 0;
  EXPECT_EQ(used, 14);
}

TEST(FPGAAssign, GlueOfTheSupportComponents) {
  std::vector<std::string> body, signals;
  // 1 kHz (mode 13), a slow-mode switch and the 2 Hz slow item (21), no LED.
  WriteTopLevelGlue(TConnectionKind::ScaledClock, TClockScalingMode::To001KHz, TClockScalingMode::To002Hz,
                    {"ClockScalerDE", "iCk", "iCLOCK_50MHz", "iSLOW_Sw02", "", ""}, body, signals);
  // The two empty names show how gaps are filled: a missing input becomes the literal '0', whereas
  // the missing LED output gets a placeholder signal of its own. The empty last string leaves a
  // blank line after the instance.
  const std::vector<std::string> expected{"  ClockScalerDE_iCk: ClockScalerDE PORT MAP ( ",
                                          "      iCLOCK_50MHz, '0', '1', '1', '0', '0', '0', '0', '1',",
                                          "      iSLOW_Sw02, '0', iCk, iCk_LED_NotConnected );", ""};
  EXPECT_EQ(body, expected);
  // The placeholder for the LED has to be declared along with the clock signal, since the port map
  // refers to both.
  EXPECT_EQ(signals, (std::vector<std::string>{"iCk", "iCk_LED_NotConnected"}));
  // Emptied between calls so that the fixed positions and the emptiness check below see the lines
  // of one call.
  body.clear(), signals.clear();
  WriteTopLevelGlue(TConnectionKind::ScaledClock, TClockScalingMode::To10MHz, TClockScalingMode::Direct,
                    {"S", "iA", "iCLOCK", "", "", ""}, body, signals);
  // With 10 MHz and no slow mode all eight selector inputs are '0', and the absent switch turns
  // into '0' as well.
  EXPECT_EQ(body[1], "      iCLOCK, '0', '0', '0', '0', '0', '0', '0', '0',");
  EXPECT_EQ(body[2], "      '0', '0', iA, iA_LED_NotConnected );");
  body.clear();
  WriteTopLevelGlue(TConnectionKind::ScaledClock, TClockScalingMode::Direct, TClockScalingMode::Direct,
                    {"S", "iA", "iCLOCK", "", "", ""}, body, signals);
  // A scaled clock whose mode is Direct has no scaler setting to write, so no instance appears.
  EXPECT_TRUE(body.empty());
  WriteTopLevelGlue(TConnectionKind::NativeClock, TClockScalingMode::Direct, TClockScalingMode::Direct,
                    {"iA", "iCLOCK_27MHz"}, body, signals);
  // A native clock needs just two names, target and source, and becomes a plain signal assignment.
  EXPECT_EQ(body, (std::vector<std::string>{"  iA <= iCLOCK_27MHz;", ""}));
  body.clear();
  std::vector<std::string> names{"SevenSegmDecoder", "oH", "oH_00", "oH_01", "oH_02", "oH_03"};
  // The names are positional: component, port, the four digit bits from 00 up to 03, then segments
  // a to g.
  for (char s = 'a'; s <= 'g'; ++s) names.push_back(std::string("oH_") + s);
  WriteTopLevelGlue(TConnectionKind::HexDecoder, TClockScalingMode::Direct, TClockScalingMode::Direct, names, body,
                    signals);
  EXPECT_EQ(body[0], "  SevenSegmDecoder_oH: SevenSegmDecoder PORT MAP ( ");
  // The digit bits leave in reverse order, 03 first, although they were passed from 00 upwards.
  // Changing either side alone would make the decoder show wrong digits.
  EXPECT_EQ(body[1], "    oH_03, oH_02, oH_01, oH_00, ");
  EXPECT_EQ(body[2], "    oH_a, oH_b, oH_c, oH_d, oH_e, oH_f, oH_g );");
}

TEST(FPGAAssign, HeaderCommentNamesEachBoardsOwnChip) {
  EXPECT_EQ(GetHeaderComment(DE1())[0], "Code compiled for: \"DE1 Board\" by Altera Corporation");
  EXPECT_EQ(GetHeaderComment(DE1())[1], "Chip FPGA: Altera Cyclone(r) II EP2C20F484C7");
  EXPECT_EQ(GetHeaderComment(*BoardTablesOf(4))[1], "Chip FPGA: Altera Cyclone(r) IV E EP4CE115F29C8");
  EXPECT_EQ(GetHeaderComment(DE2())[2], "Proprietary EDA Tool: Quartus(r) II (Ver > 11.0)");
}

TEST(FPGAAssign, EnglishDateTime) {
  // The time is padded to two digits but the day is not, and two blanks separate them; the second
  // sample covers a two-digit day.
  EXPECT_EQ(EnglishDateTime(Moment(2027, 3, 5, 9, 4, 7)), "09:04:07  March 5, 2027");
  EXPECT_EQ(EnglishDateTime(Moment(2026, 12, 13, 16, 7, 0)), "16:07:00  December 13, 2026");
}

class ProjectFiles : public ::testing::Test {
 protected:
  // The process id keeps test programs running at the same time out of each other's folder. Tests
  // within one process reuse the path, which works because TearDown removes the folder after each.
  fs::path dir = fs::temp_directory_path() / ("fpga_project_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ProjectFiles, ExactTextOnAnInjectedClock) {
  std::vector<std::string> log;
  int reads = 0;
  // The clock moves on by one second per call, so the stamps reveal the reads: 16:07:00 lands in
  // the .qpf and 16:07:01 in the .qsf.
  const auto now = [&reads] { return Moment(2026, 12, 13, 16, 7, reads++); };
  // The input is deliberately untidy: blanks around the project name are trimmed, and the leading
  // blank or colon of a VHDL file name is dropped before it reaches the settings file. Designated
  // initializers must keep the order in which the members are declared.
  const TProjectFilesResult r = BuildProjectFiles(DE2(),
                                                  {.Folder = dir.string(),
                                                   .ProjectName = " my circuit ",
                                                   .TopEntity = "my_circuit",
                                                   .VhdlFiles = {" Components.vhd", ":my circuit.vhd"},
                                                   .Pins = {{"iA", "PIN_N25"}, {"oY", "PIN_AE23"}},
                                                   .Now = now},
                                                  log);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.QpfName, "my circuit.qpf");
  EXPECT_EQ(r.ProjectPath, (dir / "my circuit.qpf").string());
  EXPECT_EQ(r.LaunchCaption, "Launch Quartus\u00AE II Software");
  EXPECT_EQ(Read(dir / "my circuit.qpf"),
            "# -------------------------------------------------------------------------- #\r\n"
            "QUARTUS_VERSION = \"11.0\"\r\n"
            "DATE = \"16:07:00  December 13, 2026\"\r\n"
            "\r\n"
            "# Revisions\r\n"
            "PROJECT_REVISION = \"my circuit\"\r\n");
  // Line order is part of the check: source files and pins keep the order of the input, and the
  // root partition line follows the last pin.
  EXPECT_EQ(Read(dir / "my circuit.qsf"),
            "# -------------------------------------------------------------------------- #\r\n"
            "set_global_assignment -name FAMILY \"Cyclone II\"\r\n"
            "set_global_assignment -name DEVICE EP2C35F672C6\r\n"
            "set_global_assignment -name TOP_LEVEL_ENTITY my_circuit\r\n"
            "set_global_assignment -name ORIGINAL_QUARTUS_VERSION \"11.0 SP1\"\r\n"
            "set_global_assignment -name PROJECT_CREATION_TIME_DATE \"16:07:01  December 13, 2026\"\r\n"
            "set_global_assignment -name LAST_QUARTUS_VERSION \"11.0 SP1\"\r\n"
            "set_global_assignment -name MIN_CORE_JUNCTION_TEMP 0\r\n"
            "set_global_assignment -name MAX_CORE_JUNCTION_TEMP 85\r\n"
            "set_global_assignment -name ERROR_CHECK_FREQUENCY_DIVISOR 1\r\n"
            "set_global_assignment -name PARTITION_NETLIST_TYPE SOURCE -section_id Top\r\n"
            "set_global_assignment -name PARTITION_FITTER_PRESERVATION_LEVEL PLACEMENT_AND_ROUTING -section_id Top\r\n"
            "set_global_assignment -name PARTITION_COLOR 16764057 -section_id Top\r\n"
            "set_global_assignment -name VHDL_FILE \"Components.vhd\"\r\n"
            "set_global_assignment -name VHDL_FILE \"my circuit.vhd\"\r\n"
            "set_global_assignment -name STRATIX_DEVICE_IO_STANDARD \"3.3-V LVTTL\"\r\n"
            "set_location_assignment PIN_N25 -to iA\r\n"
            "set_location_assignment PIN_AE23 -to oY\r\n"
            "set_instance_assignment -name PARTITION_HIERARCHY root_partition -to | -section_id Top\r\n");
  // Guards the fixed positions read below; a shorter log stops the test here.
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0], "(Info) Building Quartus\u00AE II project files.");
  EXPECT_EQ(log[3], "(Info)   |--- \"my circuit.qpf\" (Quartus\u00AE II project file) saved.");
}

TEST_F(ProjectFiles, EmptyPinListPutsSectionThreeAfterSectionTwo) {
  // The text is built directly from a given moment, without writing a file. With no pins the
  // section after them must follow at once, with no blank line or stray assignment between. The
  // EPCS4 line appears for DE1 but not in the DE2 text above.
  const std::string text = SettingsFileText(DE1(), {}, {}, "top", Moment(2026, 1, 2, 3, 4, 5));
  EXPECT_NE(text.find("set_global_assignment -name STRATIX_DEVICE_IO_STANDARD \"3.3-V LVTTL\"\r\n"
                      "set_global_assignment -name STRATIX_CONFIGURATION_DEVICE EPCS4\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("set_location_assignment"), std::string::npos);
}

TEST_F(ProjectFiles, AFolderThatCannotBeWrittenFailsAndClearsTheOutputs) {
  std::vector<std::string> log;
  // The parent folder does not exist either, and BuildProjectFiles is expected to fail rather than
  // create the path.
  const TProjectFilesResult r = BuildProjectFiles(DE2(),
                                                  {.Folder = (dir / "missing" / "deeper").string(),
                                                   .ProjectName = "p",
                                                   .TopEntity = "p",
                                                   .VhdlFiles = {},
                                                   .Pins = {},
                                                   .Now = [] { return Moment(2026, 1, 1, 0, 0, 0); }},
                                                  log);
  EXPECT_FALSE(r.Ok);
  // Path and caption must be empty after a failure, so that a caller cannot offer to launch a
  // project that was not saved.
  EXPECT_TRUE(r.ProjectPath.empty());
  EXPECT_TRUE(r.LaunchCaption.empty());
  // rfind with position 0 tests for a prefix; the text after the first line is left open.
  EXPECT_EQ(r.Error.rfind("TFrameFPGA_DE.BuildProjectFiles\r\n", 0), 0u);
  EXPECT_EQ(log.back(), "(Error) Error on building and saving Quartus\u00AE II project files!");
}

}  // namespace
