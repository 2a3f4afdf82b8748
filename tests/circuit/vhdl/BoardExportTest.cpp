// The export for a DE board: a circuit with switches, keys, LEDs, hex
// displays, a clock and a state-machine block becomes a top level whose
// ports are board pins, with the CAD project beside it; GHDL analyses,
// elaborates and synthesises it, and every location line names a port of
// the top entity once.  Bindings a file may hold that do not fit the board
// are refused at export.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "tests/circuit/vhdl/ExportProbeTestKit.h"
#include "tests/circuit/vhdl/MachineFilesTestKit.h"
#include "tests/common/RecordingHost.h"
#include "tests/common/TestPaths.h"
#include "circuit/database/AuxData.h"
#include "circuit/vhdl/VHDLBoardExport.h"
#include "circuit/vhdl/VHDLMicro.h"
#include "circuit/vhdl/VHDLTemplates.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

fs::path BuildGant() { return testing_support::BinaryDir() / "fsm" / "gant"; }

constexpr uint8_t kDE2 = 3;

void Bind(TDigitComp* c, std::vector<TBoardPinItem> items) { c->PinAssignments = StoredPinListOf(items); }

TBoardPinItem In(int32_t bit, TDeviceGroup group, int32_t index, int32_t extra = 0) {
  return {kDE2, bit, true, group, index, extra};
}
TBoardPinItem Out(int32_t bit, TDeviceGroup group, int32_t index, int32_t extra = 0) {
  return {kDE2, bit, false, group, index, extra};
}

// Ports of the top entity, from its port clause: "    name:  IN " or " OUT ".
std::set<std::string> EntityPorts(const std::string& vhdl) {
  std::set<std::string> ports;
  std::istringstream in(vhdl);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("  PORT(", 0) == 0) inside = true;
    if (line.rfind("END ", 0) == 0) break;
    if (!inside || line.rfind("    ", 0) != 0 || line.size() < 5 || line[4] == ' ' || line[4] == '-') continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string rest = line.substr(colon + 1);
    const size_t mode = rest.find_first_not_of(' ');
    if (mode != std::string::npos && (rest.compare(mode, 3, "IN ") == 0 || rest.compare(mode, 4, "OUT ") == 0))
      ports.insert(line.substr(4, colon - 4));
  }
  return ports;
}

// (pin, port) of every location line.
std::vector<std::pair<std::string, std::string>> Locations(const std::string& qsf) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(qsf);
  std::string line;
  const std::string head = "set_location_assignment ";
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(head, 0) != 0) continue;
    const size_t to = line.find(" -to ");
    out.emplace_back(line.substr(head.size(), to - head.size()), line.substr(to + 5));
  }
  return out;
}

class BoardExport : public ::testing::Test {
 protected:
  void SetUp() override { runtime = UsePrivateRuntimeFolder(temp.path()); }

  // Runs the board export of the circuit as Name; the log as text.
  std::string Export(const std::string& name) { return ExportWith(exporter, c, name); }
  std::string ExportWith(TVHDLBoardExport& e, TCircuitBuilder& circuit, const std::string& name) {
    e.SetBoard(BoardTablesOf(kDE2));
    e.SetConverterPath(BuildGant().string());
    e.SetNow([] {
      std::tm t{};
      t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 14, t.tm_hour = 21;
      return t;
    });
    e.SetOnBoardConversionEnded([this](TVHDLBoardExport&, bool) { ended = true; });
    e.InitConversion(circuit.Db, {.CopyPinItems = true,
                                  .BoardMode = true,
                                  .ProjectFolder = temp.path().string() + "/",
                                  .CircuitFileName = name + ".pbs",
                                  .CircuitName = name,
                                  .VHDLFolder = ""});
    folder = e.SetVHDLSubFolder("_AlteraDE2");
    fs::create_directories(folder);
    const auto lines = GetHeaderComment(*BoardTablesOf(kDE2));
    e.SetBoardHeaderLines(lines[0], lines[1], lines[2]);
    e.StartConversion();
    e.RunPolling();
    std::string log;
    for (const std::string& l : e.LogLines()) log += l + "\n";
    return log;
  }

  testing_support::TTempDir temp;
  testing_support::TRecordingHost host;
  TCircuitBuilder c;
  TVHDLBoardExport exporter{host};
  fs::path runtime;
  fs::path folder;
  bool ended = false;
};

TEST_F(BoardExport, CircuitWithEveryKindOfDeviceCompilesAndEveryLocationIsAPort) {
  if (!fs::exists(BuildGant())) GTEST_SKIP() << "gant not built";
  auto file = std::make_unique<TFSMstream>();
  file->Name = "toggle";
  std::vector<uint8_t> image = MachineImage(temp.path(), "toggle", {"A"}, {"Y"}, 1, fsmtest::ToggleChart());
  file->Size = static_cast<int32_t>(image.size());
  file->Contents = std::make_shared<std::vector<uint8_t>>(std::move(image));
  c.Db.FSMLibrary().Store(std::move(file));

  const TBoardTables& de2 = *BoardTablesOf(kDE2);
  int32_t khz = 0;
  for (size_t i = 0; i < de2.ClockTypes.size(); ++i)
    if (de2.ClockTypes[i].Mode == TClockScalingMode::To001KHz) khz = static_cast<int32_t>(i);
  TDigitComp* ck = c.Add(kindClock, "Ck");
  Bind(ck, {In(0, TDeviceGroup::Clock, khz, PackClockOptions(3, 1, 2))});
  TDigitComp* ck2 = c.Add(kindSwitch, "Ck2");
  Bind(ck2, {In(0, TDeviceGroup::Clock, khz)});
  TDigitComp* res = c.Add(kindSwitch, "Res");
  Bind(res, {In(0, TDeviceGroup::SlideSwitch, 1)});
  TDigitComp* a = c.Add(kindSwitch, "A");
  Bind(a, {In(0, TDeviceGroup::SlideSwitch, 2)});
  TDigitComp* k = c.Add(kindPushButton, "K");
  Bind(k, {In(0, TDeviceGroup::PushButton, 2, 2)});
  TDigitComp* d = c.Add(kindDip4, "D");
  Bind(d, {In(0, TDeviceGroup::SlideSwitch, 5), In(1, TDeviceGroup::SlideSwitch, 6),
           In(2, TDeviceGroup::SlideSwitch, 7), In(3, TDeviceGroup::SlideSwitch, 8)});
  TDigitComp* h = c.Add(kindHex1, "H");
  Bind(h, {Out(-1, TDeviceGroup::HexDecoded, 1)});
  TDigitComp* w = c.Add(kindHex2, "W");
  Bind(w, {Out(-1, TDeviceGroup::DualHexDecoded, 2)});
  TDigitComp* y = c.Add(kindBitDisplay, "Y");
  Bind(y, {Out(0, TDeviceGroup::RedLed, 5)});
  TDigitComp* g = c.Add(kindBitDisplay, "G");
  Bind(g, {Out(0, TDeviceGroup::GreenLed, 1)});
  TDigitComp* s = c.Add(kindBitDisplay, "S");
  Bind(s, {Out(0, TDeviceGroup::Segment, 6, 3)});
  TDigitComp* u = c.Add(kindBitDisplay, "U");
  TDigitComp* block = c.Add(kindFSM);
  block->AuxData = std::make_unique<TFakeFSMData>("toggle", 1, 1);
  c.Join({{ck, 0}, {block, 1}});
  c.Join({{res, 0}, {block, 2}});
  TDigitComp* gate = c.Add(kindAnd2);
  c.Join({{a, 0}, {block, 3}, {gate, SlotOfPosition(kindAnd2, 1)}});
  c.Join({{block, 7}, {y, 1}});
  c.Join({{k, 0}, {gate, SlotOfPosition(kindAnd2, 2)}, {u, 1}});
  c.Join({{gate, SlotOfPosition(kindAnd2, 3)}, {g, 1}});
  c.Join({{ck2, 0}, {s, 1}});
  for (int bit = 0; bit < 4; ++bit) c.Join({{d, bit}, {h, bit + 1}});

  const std::string log = Export("board");
  ASSERT_TRUE(ended) << log;
  EXPECT_TRUE(exporter.HasSucceeded());
  EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty()) << log;
  const std::string top = ReadText(folder / "board.vhd");

  // One clock port for both inputs, one comment per input after it.
  const size_t clockLine = top.find("    iCLOCK_50MHz: IN  std_logic;   --> PIN_N2\r\n");
  ASSERT_NE(clockLine, std::string::npos) << top;
  EXPECT_EQ(top.find("iCLOCK_50MHz:", clockLine + 10), std::string::npos);
  EXPECT_NE(top.find("--> \"iCk\"  Clock: 1 KHz (Sw[02], LEDR[00], 2 Hz for Slow Clock Mode)"), std::string::npos);
  EXPECT_NE(top.find("--> \"iCk2\"  Clock: 1 KHz"), std::string::npos);
  EXPECT_NE(top.find("ClockScalerDE_iCk: ClockScalerDE PORT MAP"), std::string::npos);
  EXPECT_NE(top.find("ClockScalerDE_iCk2: ClockScalerDE PORT MAP"), std::string::npos);
  EXPECT_NE(top.find("      iCLOCK_50MHz, '0', '1', '1', '0', '0', '0', '0', '1',"), std::string::npos);
  EXPECT_NE(top.find("iSLOW_Sw02"), std::string::npos);
  EXPECT_NE(top.find("oCLOCK_LedR00"), std::string::npos);
  // A key read "High (if pressed)" is read inverted.
  EXPECT_NE(top.find(" <= NOT iK;"), std::string::npos) << top;
  // Decoded displays: segment ports, data bits as signals.
  EXPECT_NE(top.find("  SIGNAL oH_00: std_logic;"), std::string::npos);
  EXPECT_NE(top.find("    oW_L_a:"), std::string::npos);
  EXPECT_NE(top.find("    oW_H_g:"), std::string::npos);
  EXPECT_NE(top.find("SevenSegmDecoder_oW_L: SevenSegmDecoder PORT MAP"), std::string::npos);
  // Unused LEDs are held off; unused segments dark (active low).
  EXPECT_NE(top.find("  oPIN_AF22   <= '0';"), std::string::npos) << top;
  EXPECT_NE(top.find("  oPIN_T3     <= '1';"), std::string::npos);
  EXPECT_NE(top.find("Default Outputs:"), std::string::npos);
  // The unbound output stays inside the FPGA.
  EXPECT_NE(top.find("  SIGNAL oU: std_logic;"), std::string::npos);
  EXPECT_NE(log.find("(Warning) --> Output \"oU\" not connected!"), std::string::npos);
  EXPECT_NE(top.find("-- Code compiled for: \"DE2 Board\" by Altera Corporation"), std::string::npos);

  // Every location names a port of the top entity, none repeats.
  const std::set<std::string> ports = EntityPorts(top);
  const std::string qsf = ReadText(folder / "board.qsf");
  std::set<std::string> pins, located;
  int locations = 0;
  for (const auto& [pin, port] : Locations(qsf)) {
    ++locations;
    EXPECT_TRUE(ports.count(port)) << port;
    EXPECT_TRUE(pins.insert(pin).second) << pin;
    EXPECT_TRUE(located.insert(port).second) << port;
  }
  EXPECT_EQ(located, ports);
  EXPECT_GT(locations, 80);
  EXPECT_NE(qsf.find("set_global_assignment -name VHDL_FILE \"board.vhd\"\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "board.qpf"));
  EXPECT_EQ(exporter.GetProject().ProjectPath, (folder / "board.qpf").string());

  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  CompileInGhdl(folder, {"toggle.vhd", "Components.vhd", "board.vhd"}, "board");
}

// A 4-bit input bound to the four keys, each read at the level its row
// gives (2 "High (if pressed)", 1 "Low (if pressed)"), drives four red
// LEDs: the top level inverts exactly the bits read "High", and GHDL,
// pressing every combination of keys (a pressed key reads '0'), lights
// each LED as its key's level says.
TEST_F(BoardExport, KeysOfEachLevelAreReadAtTheirOwnLevelBitByBit) {
  struct TRow {
    const char* Name;
    std::vector<int32_t> Levels;  // bit 0 first
  };
  const std::vector<TRow> rows = {
      {"all_high", {2, 2, 2, 2}},
      {"all_low", {1, 1, 1, 1}},
      {"mixed", {2, 1, 2, 1}},
      {"mixed_other", {1, 2, 1, 2}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    ended = false;
    TCircuitBuilder circuit;
    TVHDLBoardExport rowExport{host};
    TDigitComp* d = circuit.Add(kindDip4, "D");
    std::vector<TBoardPinItem> keys;
    for (int bit = 0; bit < 4; ++bit)
      keys.push_back(In(bit, TDeviceGroup::PushButton, bit + 1, row.Levels[static_cast<size_t>(bit)]));
    Bind(d, keys);
    TDigitComp* l = circuit.Add(kindLed4, "L");
    Bind(l, {Out(0, TDeviceGroup::RedLed, 1), Out(1, TDeviceGroup::RedLed, 2), Out(2, TDeviceGroup::RedLed, 3),
             Out(3, TDeviceGroup::RedLed, 4)});
    for (int bit = 0; bit < 4; ++bit) circuit.Join({{d, bit}, {l, bit + 1}});
    const std::string name = row.Name;
    const std::string log = ExportWith(rowExport, circuit, name);
    ASSERT_TRUE(ended) << log;
    const std::string top = ReadText(folder / (name + ".vhd"));
    for (int bit = 0; bit < 4; ++bit) {
      const std::string port = "iD_0" + std::to_string(bit) + ";";
      const bool high = row.Levels[static_cast<size_t>(bit)] == 2;
      EXPECT_NE(top.find((high ? " <= NOT " : " <= ") + port), std::string::npos) << "bit " << bit << "\n" << top;
      EXPECT_EQ(top.find((high ? " <= " : " <= NOT ") + port), std::string::npos) << "bit " << bit << "\n" << top;
    }
    if (!HaveGhdl()) continue;
    std::ostringstream tb;
    tb << "LIBRARY ieee;\nUSE ieee.std_logic_1164.ALL;\nENTITY tb IS\nEND tb;\nARCHITECTURE bench OF tb IS\n"
          "  SIGNAL K, L: std_logic_vector(3 DOWNTO 0);\nBEGIN\n  dut: ENTITY work."
       << name << " PORT MAP (iD_00 => K(0), iD_01 => K(1), iD_02 => K(2), iD_03 => K(3), "
       << "oL_00 => L(0), oL_01 => L(1), oL_02 => L(2), oL_03 => L(3));\n"
          "  PROCESS\n  BEGIN\n    FOR pressed IN 0 TO 15 LOOP\n      FOR b IN 0 TO 3 LOOP\n"
          "        IF (pressed / 2**b) MOD 2 = 1 THEN K(b) <= '0'; ELSE K(b) <= '1'; END IF;\n      END LOOP;\n"
          "      WAIT FOR 10 ns;\n";
    for (int bit = 0; bit < 4; ++bit) {
      const bool high = row.Levels[static_cast<size_t>(bit)] == 2;
      // High (if pressed): lit while pressed; Low (if pressed): lit while released.
      tb << "      ASSERT L(" << bit << ") = " << (high ? "NOT " : "") << "K(" << bit << ")"
         << " REPORT \"MISMATCH bit " << bit << " keys \" & integer'image(pressed) SEVERITY error;\n";
    }
    tb << "    END LOOP;\n    REPORT \"DONE\";\n    WAIT;\n  END PROCESS;\nEND bench;\n";
    WriteText(folder / "tb.vhd", tb.str());
    std::string files;
    for (const auto& f : fs::directory_iterator(folder))
      if (f.path().extension() == ".vhd" && f.path().filename() != "tb.vhd" && f.path().filename() != name + ".vhd")
        files += " " + f.path().filename().string();
    std::string out;
    EXPECT_TRUE(
        RunIn(folder, "ghdl -a --std=08" + files + " " + name + ".vhd tb.vhd && ghdl --elab-run --std=08 tb", &out))
        << out.substr(0, 3000);
    EXPECT_EQ(out.find("MISMATCH"), std::string::npos) << out.substr(0, 3000);
    EXPECT_NE(out.find("DONE"), std::string::npos) << out.substr(0, 3000);
  }
}

// A VEX8 clocked through the debugger: the clock scaler with its slow mode,
// the LCD and the twelve debug signals, in a whole board export that GHDL
// analyses and elaborates.
TEST_F(BoardExport, Vex8ClockedThroughTheDebuggerCompilesInGhdl) {
  const TBoardTables& de2 = *BoardTablesOf(kDE2);
  int32_t khz = 0;
  for (size_t i = 0; i < de2.ClockTypes.size(); ++i)
    if (de2.ClockTypes[i].Mode == TClockScalingMode::To001KHz) khz = static_cast<int32_t>(i);
  TDigitComp* cpu = c.Add(kindVEX8, "CPU");
  auto data = std::make_unique<TBoardData>();
  auto window = std::make_unique<TVEX8HeadlessBoard>();
  TVEX8FirmWare firmware;
  firmware.FileName = "CPU.vx8";
  for (const std::string l : {"LOOP: IN A,(0)", "  OUT (1),A", "  JP LOOP"}) {
    firmware.Contents.insert(firmware.Contents.end(), l.begin(), l.end());
    firmware.Contents.push_back('\n');
  }
  ASSERT_TRUE(window->LoadFirmware(firmware));
  data->Window = std::move(window);
  cpu->AuxData = std::move(data);
  // Slow mode on Sw[02], one step per press of Key[00] (slow item KeyBase + 1), LEDR[00].
  Bind(cpu, {In(0, TDeviceGroup::Clock, khz, PackClockOptions(3, 1, de2.KeyBase + 1))});
  TDigitComp* a = c.Add(kindSwitch, "A");
  Bind(a, {In(0, TDeviceGroup::SlideSwitch, 1)});
  TDigitComp* y = c.Add(kindBitDisplay, "Y");
  Bind(y, {Out(0, TDeviceGroup::RedLed, 5)});
  c.Join({{a, 0}, {y, 1}});

  const std::string log = Export("micro");
  ASSERT_TRUE(ended) << log;
  EXPECT_TRUE(exporter.HasSucceeded()) << log;
  // A board keeps its name: no rename is logged for it; a switch's is.
  EXPECT_EQ(log.find("renamed to \"CPU\""), std::string::npos) << log;
  EXPECT_NE(log.find("(Warning) Input \"A\" [Id#"), std::string::npos) << log;
  EXPECT_NE(log.find("renamed to \"iA\""), std::string::npos) << log;
  EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty()) << log;
  const std::string top = ReadText(folder / "micro.vhd");
  EXPECT_NE(top.find("ClockDebuggerDE_Clk_CPU: ClockDebuggerDE PORT MAP"), std::string::npos) << top;
  EXPECT_NE(top.find("Debug Signals:"), std::string::npos);
  EXPECT_NE(top.find("  SIGNAL DR_CPU: std_logic;"), std::string::npos) << top;
  EXPECT_NE(top.find("iPULSE_Key00"), std::string::npos);
  EXPECT_NE(top.find("oDISPLAY"), std::string::npos);
  // The LCD pins of the DE2 are located on ports of the top entity.
  const std::set<std::string> ports = EntityPorts(top);
  std::set<std::string> pins;
  for (const auto& [pin, port] : Locations(ReadText(folder / "micro.qsf"))) {
    EXPECT_TRUE(ports.count(port)) << port;
    pins.insert(pin);
  }
  for (const std::string& pin : de2.LcdPins) EXPECT_TRUE(pins.count(pin)) << pin;

  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  std::string files;
  for (const char* f : {"VEX8.vhd", "CPU.vhd", "Components.vhd", "micro.vhd"})
    if (fs::exists(folder / f)) files += std::string(" ") + f;
  std::string out;
  EXPECT_TRUE(RunIn(folder, "ghdl -a --std=08 -Wno-hide" + files + " && ghdl -e --std=08 micro", &out))
      << files << "\n"
      << out.substr(0, 3000);
}

TEST_F(BoardExport, BindingsThatDoNotFitTheBoardAreRefused) {
  // Two outputs on one LED, an index past the switches, a clock on an output.
  TDigitComp* a = c.Add(kindSwitch, "A");
  Bind(a, {In(0, TDeviceGroup::SlideSwitch, 99)});
  TDigitComp* b = c.Add(kindSwitch, "B");
  Bind(b, {In(0, TDeviceGroup::SlideSwitch, 1)});
  TDigitComp* p = c.Add(kindBitDisplay, "P");
  Bind(p, {Out(0, TDeviceGroup::RedLed, 1)});
  TDigitComp* q = c.Add(kindBitDisplay, "Q");
  Bind(q, {Out(0, TDeviceGroup::RedLed, 1)});
  TDigitComp* r = c.Add(kindBitDisplay, "R");
  Bind(r, {Out(0, TDeviceGroup::Clock, 2)});
  // An output whose port is the name a default output would take.
  TDigitComp* clash = c.Add(kindBitDisplay, "pin_ae22");
  Bind(clash, {Out(0, TDeviceGroup::GreenLed, 2)});
  c.Join({{a, 0}, {p, 1}, {q, 1}, {r, 1}});
  c.Join({{b, 0}, {clash, 1}});
  const std::string log = Export("refused");
  ASSERT_TRUE(ended) << log;
  EXPECT_NE(log.find("(Warning) The board binding of \"iA\" names no device of the DE2 board"), std::string::npos)
      << log;
  EXPECT_NE(log.find("(Warning) The board binding of \"ooR\" names no device"), std::string::npos);
  EXPECT_NE(log.find("(Error) Board pin PIN_AE23 is bound to \"oP\" and to \"oQ\""), std::string::npos) << log;
  const std::string qsf = ReadText(folder / "refused.qsf");
  size_t count = 0;
  for (size_t at = 0; (at = qsf.find("PIN_AE23 ", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 1u);
  const std::string top = ReadText(folder / "refused.vhd");
  // The default output of PIN_AE22 does not take the circuit's port name.
  EXPECT_NE(top.find("    opin_ae22:"), std::string::npos);
  EXPECT_NE(top.find("    oPIN_AE221:"), std::string::npos) << top;
}

// The three support templates on their own: the debugger (with its LCD
// controller and the scaler it runs its clock through) and the decoder
// analyse, elaborate and synthesise.
TEST_F(BoardExport, SupportTemplatesCompileInGhdl) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  const fs::path dir = temp.path() / "support";
  fs::create_directories(dir);
  std::vector<std::string> files;
  for (const char* name : {"VHDL_SCALER_DE", "VHDL_7SEGM_DEC", "VHDL_DEBUGGER_DE"}) {
    std::vector<std::string> lines;
    LoadVHDLTemplate(name, lines);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    WriteText(dir / (std::string(name) + ".vhd"), text);
    files.push_back(std::string(name) + ".vhd");
    std::vector<std::string> declaration;
    std::string entity;
    EXPECT_TRUE(EntityToComponent(lines, TDeclarationEnd::Last, entity, declaration)) << name;
  }
  CompileInGhdl(dir, files, "ClockDebuggerDE");
  CompileInGhdl(dir, files, "SevenSegmDecoder");
}

TEST_F(BoardExport, ADataBaseErrorFailsTheConversion) {
  TDigitComp* a = c.Add(kindSwitch, "A");
  Bind(a, {In(0, TDeviceGroup::SlideSwitch, 1)});
  exporter.SetBoard(BoardTablesOf(kDE2));
  exporter.InitConversion(c.Db, {.CopyPinItems = true,
                                 .BoardMode = true,
                                 .ProjectFolder = temp.path().string() + "/",
                                 .CircuitFileName = "bad.pbs",
                                 .CircuitName = "bad",
                                 .VHDLFolder = ""});
  exporter.SetVHDLSubFolder("_AlteraDE2");
  TVHDLExportProbe::Net(exporter).Inputs[0]->Width = 0;
  exporter.SetOnBoardConversionEnded([this](TVHDLBoardExport&, bool) { ended = true; });
  exporter.StartConversion();
  exporter.RunPolling();
  EXPECT_TRUE(exporter.IsFinished());
  EXPECT_FALSE(exporter.HasSucceeded());
  EXPECT_FALSE(ended);
  bool logged = false;
  for (const std::string& l : exporter.LogLines()) logged |= l == "(Error) Data Base Error!";
  EXPECT_TRUE(logged);
}

}  // namespace
