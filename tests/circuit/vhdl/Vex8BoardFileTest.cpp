// The VEX8 board files: the board template filled from the board model,
// the processor file, the export of circuits holding boards and its
// refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/RecordingHost.h"
#include "tests/common/TestPaths.h"
#include "circuit/database/AuxData.h"
#include "circuit/vhdl/VHDLExport.h"
#include "circuit/vhdl/VHDLMicro.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

// Checks the VHDL text made for VEX8 boards, first in pieces and then as whole exports. The first
// tests fill a board template straight from a board image and compare complete lines, using this
// helper and the two searches after it. The fixture further down builds a circuit with boards,
// runs the exporter over it in a temporary folder, and inspects the file tabs, the log, the
// recorded exceptions and the files on disk. Where ghdl is installed, some tests also pass the
// generated text to it; elsewhere they are skipped.
std::vector<std::string> Filled(const vex8::TBoardModel& model, std::vector<std::string>* declarations = nullptr) {
  TVEX8BoardInfo info{nullptr, "CPU_1", "CPU_1.vhd"};
  std::vector<std::string> decl, lines;
  FillVEX8BoardFile(info, model, declarations ? *declarations : decl, lines);
  return lines;
}

// The lines between the ROM constant's opening and its OTHERS choice.
std::vector<std::string> RomRows(const std::vector<std::string>& lines) {
  // Both markers are matched as complete lines, indentation included, so a change in the
  // template's spacing has to be repeated here.
  const auto open = std::find(lines.begin(), lines.end(), "  CONSTANT Rom: RomArray := (");
  const auto others = std::find(lines.begin(), lines.end(), "      OTHERS => \"11111111\" );");
  // A missing marker or a wrong order gives an empty list, which fails against the non-empty rows
  // the tests expect and keeps open + 1 from stepping past the end.
  if (open == lines.end() || others == lines.end() || others < open) return {};
  return std::vector<std::string>(open + 1, others);
}

// Compares whole lines, not parts of them: leading blanks and the closing semicolon count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Vex8BoardFile, RomRowsGoFiveToALineUpToTheRomTop) {
  struct TCase {
    int RomTop;  // -1: nothing loaded
    std::vector<std::string> Rows;
    std::string TypeLine;
  };
  // Each expected row ends in a comma, the last one too, because the OTHERS choice follows it. A
  // top of 9 fills two rows, 0 to 4 and 5 to 9; a top of 6 leaves two entries in the second row.
  const TCase cases[] = {
      {9,
       {"      00000 => \"00000000\", 00001 => \"00000001\", 00002 => \"00000010\", 00003 => \"00000011\", "
        "00004 => \"00000100\",",
        "      00005 => \"00000101\", 00006 => \"00000110\", 00007 => \"00000111\", 00008 => \"00001000\", "
        "00009 => \"00001001\","},
       "  TYPE RomArray IS ARRAY (0 TO 9) OF std_logic_vector(7 downto 0);"},
      {6,
       {"      00000 => \"00000000\", 00001 => \"00000001\", 00002 => \"00000010\", 00003 => \"00000011\", "
        "00004 => \"00000100\",",
        "      00005 => \"00000101\", 00006 => \"00000110\","},
       "  TYPE RomArray IS ARRAY (0 TO 6) OF std_logic_vector(7 downto 0);"},
      // Only address 0000h loaded, and nothing loaded: one entry each, the
      // empty ROM with the cell's power-up value.
      {0, {"      00000 => \"00000000\","}, "  TYPE RomArray IS ARRAY (0 TO 0) OF std_logic_vector(7 downto 0);"},
      {-1, {"      00000 => \"11111111\","}, "  TYPE RomArray IS ARRAY (0 TO 0) OF std_logic_vector(7 downto 0);"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.RomTop);
    vex8::TVEX8BoardImage image;
    // The tag sits in the high byte, so a plain FFh is an untagged cell and does not count as
    // loaded. With a top of -1 the next loop does not run, and cell 0 supplies the 11111111 of the
    // single row.
    for (int a = 0; a < 16; ++a) image.SetMemoryCell(a, 0xFF);
    // Every loaded cell holds its own address, so an entry printed under the wrong address shows
    // up: 00005 must read 00000101.
    for (int a = 0; a <= c.RomTop; ++a) image.SetMemoryCell(a, static_cast<uint16_t>(vex8::kTagInstruction << 8 | a));
    EXPECT_EQ(image.GetRomTop(), c.RomTop);
    const std::vector<std::string> lines = Filled(image);
    EXPECT_EQ(RomRows(lines), c.Rows);
    EXPECT_TRUE(Has(lines, c.TypeLine));
    // The RAM keeps its 32768 cells whatever the ROM top is.
    EXPECT_TRUE(Has(lines, "  TYPE RamArray IS ARRAY (0 TO 32767) OF std_logic_vector(7 downto 0);"));
  }
}

TEST(Vex8BoardFile, RomTopTellsAnEmptyRomFromOneHoldingAddressZero) {
  vex8::TVEX8BoardImage image;
  // The empty ROM needs a value of its own, since 0 already means that address 0 is loaded, as the
  // next two lines show.
  EXPECT_EQ(image.GetRomTop(), vex8::kRomEmpty);
  image.SetMemoryCell(0, vex8::kTagData << 8 | 0x12);
  EXPECT_EQ(image.GetRomTop(), 0);
  // RAM cells and untouched cells are no loaded ROM.
  image.SetMemoryCell(0x8100, vex8::kTagInstruction << 8);
  // 55h has no tag in its high byte, so address 20h does not raise the top although it lies above
  // 0.
  image.SetMemoryCell(0x20, 0x55);
  EXPECT_EQ(image.GetRomTop(), 0);
  // 7FFFh is the last ROM address; the tagged cell at 8100h lies beyond it and was not counted.
  image.SetMemoryCell(0x7FFF, vex8::kTagInstruction << 8 | 0xC9);
  EXPECT_EQ(image.GetRomTop(), 0x7FFF);

  // Assembled code: the top is the last byte loaded, DB data included.
  std::vector<std::string> messages;
  // LD A,5 takes addresses 0 and 1, HALT takes 2 and the DB bytes take 3 and 4. The top can only
  // fall to 4 if assembling also drops the cell set at 7FFFh before.
  ASSERT_TRUE(image.Assemble("t.vx8", {"  LD A,5", "  HALT", "  DB 1,2"}, messages)) << messages.back();
  EXPECT_EQ(image.GetRomTop(), 4);
  EXPECT_EQ(image.GetMemoryCell(4) & 0xFF, 2);
}

TEST(Vex8BoardFile, PortAddressesBecomeEightBinaryDigits) {
  vex8::TVEX8BoardImage image;
  // The index runs over IA to ID, then OA to OD. All eight values differ, so two exchanged ports
  // are noticed; index 4 is OA, and 5Ah gives 01011010.
  const int addresses[] = {0, 255, 1, 128, 0x5A, 7, 254, 3};
  for (int p = 0; p < 8; ++p) image.SetPortAddress(p, addresses[p]);
  const std::vector<std::string> lines = Filled(image);
  const char* const expected[] = {
      "  CONSTANT Adr_IA: std_logic_vector(7 downto 0) := \"00000000\";",
      "  CONSTANT Adr_IB: std_logic_vector(7 downto 0) := \"11111111\";",
      "  CONSTANT Adr_IC: std_logic_vector(7 downto 0) := \"00000001\";",
      "  CONSTANT Adr_ID: std_logic_vector(7 downto 0) := \"10000000\";",
      "  CONSTANT Adr_OA: std_logic_vector(7 downto 0) := \"01011010\";",
      "  CONSTANT Adr_OB: std_logic_vector(7 downto 0) := \"00000111\";",
      "  CONSTANT Adr_OC: std_logic_vector(7 downto 0) := \"11111110\";",
      "  CONSTANT Adr_OD: std_logic_vector(7 downto 0) := \"00000011\";",
  };
  for (const char* line : expected) EXPECT_TRUE(Has(lines, line)) << line;
  // Only the low eight bits are converted: 1A5h gives the digits of A5h.
  EXPECT_EQ(ByteToBinary8(0x1A5), "10100101");
  EXPECT_EQ(IntToZeroPadded(42, 5), "00042");
  // The width is a minimum, so a number with more digits is kept whole and not cut.
  EXPECT_EQ(IntToZeroPadded(123456, 5), "123456");
}

TEST(Vex8BoardFile, BoardNameFillsTheEntityAndTheDeclaration) {
  vex8::TVEX8BoardImage image;
  std::vector<std::string> declarations;
  const std::vector<std::string> lines = Filled(image, &declarations);
  EXPECT_TRUE(Has(lines, "ENTITY CPU_1 IS"));
  EXPECT_TRUE(Has(lines, "END CPU_1;"));
  EXPECT_TRUE(Has(lines, "ARCHITECTURE structural OF CPU_1 IS"));
  // No line of the filled file may start with a dollar sign. Empty lines pass, because their
  // substr is empty too.
  for (const std::string& l : lines) EXPECT_NE(l.substr(0, 1), "$") << l;
  // Stops the test here when the list is too short, as front, back and the index size() - 2 below
  // need entries to read.
  ASSERT_GE(declarations.size(), 3u);
  EXPECT_EQ(declarations.front(), "  COMPONENT CPU_1 IS");
  EXPECT_EQ(declarations.back(), "  --");
  EXPECT_EQ(declarations[declarations.size() - 2], "  END COMPONENT;");
}

TEST(Vex8BoardFile, ProcessorFileIsTheTemplateUnchanged) {
  // The header line shows that the processor text is appended and that lines already present stay
  // in front.
  std::vector<std::string> lines = {"-- header"};
  WriteVEX8CPUFile(lines);
  std::vector<std::string> templ;
  LoadVHDLTemplate("VHDL_VEX8_CPU", templ);
  // The sizes must agree before std::equal runs, because its three-iterator form reads
  // templ.size() elements from the second range without checking its end.
  ASSERT_EQ(lines.size(), templ.size() + 1);
  EXPECT_TRUE(std::equal(templ.begin(), templ.end(), lines.begin() + 1));
  for (const char* entity : {"ENTITY VEX8 IS", "ENTITY VEX8_MCode IS", "ENTITY VEX8_Reg IS"})
    EXPECT_TRUE(Has(lines, entity)) << entity;
}

TEST(Vex8BoardFile, ReservedBoardNames) {
  // VHDL identifiers ignore case, so vex8_mcode is refused like VEX8_MCode. VEX8_board shows that
  // sharing the prefix is not enough for a refusal.
  const struct {
    const char* Name;
    bool Allowed;
  } cases[] = {{"VEX8", false},      {"vex8_mcode", false}, {"VEX8_Reg", false}, {"Components", false},
               {"AND2_gate", false}, {"CPU_1", true},       {"VEX8_board", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string reason;
    EXPECT_EQ(CheckBoardName(c.Name, reason), c.Allowed) << c.Name;
    if (!c.Allowed) {
      EXPECT_FALSE(reason.empty());
    }
  }
}

// The debug read-out of the core: every selection and nibble, with
// registers holding distinct values; unused selections read 0.
TEST(Vex8BoardFile, DebugReadOutSelectsEveryRegisterAndNibble) {
  if (!testing_support::HaveProgram("ghdl")) GTEST_SKIP() << "ghdl not installed";
  testing_support::TTempDir temp;
  std::vector<std::string> cpu;
  WriteVEX8CPUFile(cpu);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before ghdl reads it. The test bench below is written the same way.
  std::ofstream(temp.path() / "VEX8.vhd") << [&] {
    std::string text;
    for (const std::string& l : cpu) text += l + "\n";
    return text;
  }();
  std::ofstream(temp.path() / "readout_tb.vhd") << R"(LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;
USE std.textio.ALL;
ENTITY readout_tb IS
END readout_tb;
ARCHITECTURE sim OF readout_tb IS
  SIGNAL Sel: std_logic_vector(4 downto 0);
  SIGNAL Ni: std_logic;
  SIGNAL R: std_logic_vector(3 downto 0);
BEGIN
  DUT: ENTITY work.VEX8_Reg PORT MAP ( x"A1", "11010111", x"B2", x"C3", x"D4", x"E5", x"F6", x"17",
                                       x"1234", x"5678", x"9ABC", x"DEF0", '1', Sel, Ni, R );
  PROCESS
    VARIABLE l: line;
  BEGIN
    FOR s IN 0 TO 31 LOOP
      FOR n IN 0 TO 1 LOOP
        Sel <= std_logic_vector(to_unsigned(s, 5));
        IF n = 1 THEN Ni <= '1'; ELSE Ni <= '0'; END IF;
        WAIT FOR 1 ns;
        write(l, to_hstring(R));
      END LOOP;
      write(l, string'(" "));
    END LOOP;
    writeline(output, l);
    WAIT;
  END PROCESS;
END sim;
)";
  int status = 0;
  // The steps are chained with &&, so a failure in analysis, elaboration or simulation ends the
  // chain and shows in status. VEX8.vhd comes first because the test bench instantiates VEX8_Reg
  // from it.
  const std::string out = testing_support::RunCommand(
      "cd '" + temp.path().string() +
          "' && ghdl -a --std=08 -Wno-hide VEX8.vhd readout_tb.vhd 2>&1 && ghdl -e --std=08 readout_tb 2>&1 && "
          "ghdl -r --std=08 readout_tb 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  // Two hex digits per selection: bits 3..0, then bits 7..4.  F = D7h: C N P
  // H Z S are 1 1 1 1 1 1 (bits 0, 1, 2, 4, 6, 7).
  const std::string expected =
      "21 43 65 87 1A 10 10 10 10 10 10 10 00 00 00 00 2B 3C 4D 5E 6F 71 A9 CB 00 00 00 00 00 00 ED 0F ";
  // The low nibble is written first, so each byte appears with its digits exchanged: 1234h on the
  // first 16-bit port gives "21 43" for selections 0 and 1, and A1h gives "1A" for selection 4.
  // Only the start of the output is compared, so the line end after it does not matter.
  EXPECT_EQ(out.substr(0, expected.size()), expected) << out;
}

// Circuits holding boards, exported as the export dialog does.
class Vex8ExportTest : public ::testing::Test {
 protected:
  // Gives the component a headless board window with its program loaded, standing where the
  // editor's window would be. The window passes to the data and the data to the component, so the
  // program lives as long as the component does.
  TDigitComp* AddBoard(const std::string& name, std::vector<std::string> source) {
    TDigitComp* board = c->Add(kindVEX8, name);
    auto data = std::make_unique<TBoardData>();
    auto window = std::make_unique<TVEX8HeadlessBoard>();
    TVEX8FirmWare firmware;
    firmware.FileName = name + ".vx8";
    for (const std::string& l : source) {
      firmware.Contents.insert(firmware.Contents.end(), l.begin(), l.end());
      firmware.Contents.push_back('\n');
    }
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(window->LoadFirmware(firmware));
    data->Window = std::move(window);
    board->AuxData = std::move(data);
    return board;
  }
  void Export(const std::string& name) {
    // A new exporter for each call, so tabs and log lines of an earlier export do not mix with
    // this one's.
    exporter = std::make_unique<TVHDLExport>(host);
    // Fixed date and time texts keep the exported files independent of when the test runs.
    exporter->SetStampTexts([] { return std::string("12/10/2012"); }, [] { return std::string("10:20:30"); });
    vhdlFolder = temp.path() / (name + "_VHDL");
    exporter->InitConversion(c->Db, {.ProjectFolder = temp.path().string() + "/",
                                     .CircuitFileName = name + ".pbs",
                                     .CircuitName = name,
                                     .VHDLFolder = vhdlFolder.string()});
    exporter->StartConversion();
    exporter->RunToEnd();
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TVHDLFileTab& t : exporter->FileTabs()) captions.push_back(t.Caption);
    return captions;
  }

  std::unique_ptr<TCircuitBuilder> c = std::make_unique<TCircuitBuilder>();
  testing_support::TRecordingHost host;
  testing_support::TTempDir temp;
  fs::path vhdlFolder;
  // Declared last and therefore destroyed first, before the host, the folder and the circuit it
  // was given.
  std::unique_ptr<TVHDLExport> exporter;
};

TEST_F(Vex8ExportTest, TwoBoardsGiveOneProcessorFileTwoBoardFilesAndTwoDeclarations) {
  // The first board carries an I/O block and the second has none, so both kinds of source pass
  // through the export. The block lists the ports from OD down to IA.
  AddBoard("CPU 1", {"\x1F********** I/O Setting **********", "OD 255", "OC 2", "OB 1", "OA 0", "ID 3", "IC 2", "IB 1",
                     "IA 0", "********** I/O Setting **********", "  LD A,5", "  OUT (255),A", "  HALT"});
  AddBoard("Second", {"  NOP", "  HALT"});
  Export("boards");
  ASSERT_TRUE(host.exceptions.empty()) << host.exceptions[0];
  // The order matters to the lines below: the processor first, the boards as they were added, the
  // top level last. The blank in "CPU 1" becomes an underscore.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"VEX8.vhd", "CPU_1.vhd", "Second.vhd", "boards.vhd"}));
  const std::vector<std::string>& top = exporter->FileTabs().back().Lines;
  EXPECT_EQ(std::count(top.begin(), top.end(), "  COMPONENT CPU_1 IS"), 1);
  EXPECT_EQ(std::count(top.begin(), top.end(), "  COMPONENT Second IS"), 1);
  // The top level must not declare the processor itself; the blank after VEX8 keeps longer names
  // out of the match.
  EXPECT_EQ(std::count_if(top.begin(), top.end(),
                          [](const std::string& l) { return l.find("COMPONENT VEX8 ") != std::string::npos; }),
            0);
  const auto& log = exporter->LogLines();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            // rfind with position 0 tests for a prefix, so the rest of the log
                            // line may vary.
                            return l.rfind("(Info) VHDL VEX8 CPU transcripted (file: \"VEX8.vhd\", ", 0) == 0;
                          }),
            1);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l.rfind("(Info) VHDL VEX8 Micro Computer description coded", 0) == 0;
                          }),
            2);
  const std::vector<std::string>& first = exporter->FileTabs()[1].Lines;
  EXPECT_TRUE(Has(first, "  CONSTANT Adr_OD: std_logic_vector(7 downto 0) := \"11111111\";"));
  EXPECT_TRUE(Has(first, "  CONSTANT Adr_OA: std_logic_vector(7 downto 0) := \"00000000\";"));
  // LD A,5 / OUT (255),A / HALT: five bytes.
  EXPECT_EQ(RomRows(first),
            (std::vector<std::string>{"      00000 => \"00111110\", 00001 => \"00000101\", 00002 => \"11010011\", "
                                      "00003 => \"11111111\", 00004 => \"01110110\","}));
  for (const char* file : {"VEX8.vhd", "CPU_1.vhd", "Second.vhd", "boards.vhd"})
    EXPECT_TRUE(fs::exists(vhdlFolder / file)) << file;
}

// A board named like the processor's entity gets a free name, as any port
// named like a component entity does.
TEST_F(Vex8ExportTest, BoardNamedLikeTheProcessorIsRenamed) {
  AddBoard("VEX8", {"  HALT"});
  Export("renamed");
  ASSERT_TRUE(host.exceptions.empty()) << host.exceptions[0];
  // The processor file keeps its name and the board gives way, in its file name as well as in its
  // entity.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"VEX8.vhd", "VEX8_0.vhd", "renamed.vhd"}));
  EXPECT_TRUE(Has(exporter->FileTabs()[1].Lines, "ENTITY VEX8_0 IS"));
}

TEST_F(Vex8ExportTest, ExportedBoardsCompileWithGhdl) {
  if (!testing_support::HaveProgram("ghdl")) GTEST_SKIP() << "ghdl not installed";
  AddBoard("CPU 1", {"  LD A,5", "  HALT"});
  AddBoard("Second", {"  NOP", "  HALT"});
  Export("boards");
  ASSERT_TRUE(host.exceptions.empty());
  int status = 0;
  // The files are analysed from the processor through the boards to the top level, so the entities
  // are in the library when boards is elaborated.
  const std::string out = testing_support::RunCommand("cd '" + vhdlFolder.string() +
                                                          "' && ghdl -a --std=08 -Wno-hide VEX8.vhd CPU_1.vhd "
                                                          "Second.vhd boards.vhd 2>&1 && ghdl -e --std=08 boards 2>&1",
                                                      &status);
  EXPECT_EQ(status, 0) << out;
}

// GHDL's synthesis takes the processor with one board as the top level, and
// the circuit's top level holding two boards.
TEST_F(Vex8ExportTest, SynthesisAcceptsTheCoreAndTheBoards) {
  if (!testing_support::HaveProgram("ghdl")) GTEST_SKIP() << "ghdl not installed";
  // This program loops for ever and keeps writing to a port, while the second one halts at once.
  AddBoard("CPU 1", {"  LD A,5", "LOOP: OUT (1),A", "  INC A", "  JP LOOP"});
  AddBoard("Second", {"  NOP", "  HALT"});
  Export("boards");
  ASSERT_TRUE(host.exceptions.empty());
  for (const char* top : {"CPU_1", "boards"}) {
    int status = 0;
    // The order of the redirections matters: stderr goes to the captured output first, then
    // stdout, with the synthesised netlist, is thrown away. A failure thus prints the messages
    // alone.
    const std::string out = testing_support::RunCommand(
        "cd '" + vhdlFolder.string() +
            "' && ghdl --synth --std=08 -Wno-hide VEX8.vhd CPU_1.vhd Second.vhd boards.vhd -e " + top +
            " 2>&1 >/dev/null",
        &status);
    EXPECT_EQ(status, 0) << top << "\n" << out;
  }
}

// Unlike the board named VEX8, which is renamed, these boards end the export. The first has no
// program because it is added without auxiliary data; the other two have one but bear reserved
// names.
TEST_F(Vex8ExportTest, FaultyBoardsStopTheExportWithAMessage) {
  struct TCase {
    const char* Name;
    bool WithModel;
    std::string Message;
  };
  const TCase cases[] = {
      {"CPU", false, "The VEX8 Micro Computer \"CPU\" has no program memory to convert"},
      {"VEX8_MCode", true,
       "The VEX8 Micro Computer name \"VEX8_MCode\" is the name of an entity or file of the export itself; rename "
       "the board"},
      {"Components", true,
       "The VEX8 Micro Computer name \"Components\" is the name of an entity or file of the export itself; rename "
       "the board"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    // The fixture lives through the whole loop, so each case needs a new circuit and an empty
    // exception list; otherwise the count of one below would include earlier cases.
    c = std::make_unique<TCircuitBuilder>();
    host.exceptions.clear();
    if (k.WithModel)
      AddBoard(k.Name, {"  HALT"});
    else
      c->Add(kindVEX8, k.Name);
    Export("faulty");
    ASSERT_EQ(host.exceptions.size(), 1u);
    // The host receives the message behind a location line, while the log holds it behind "(Error)
    // " only.
    EXPECT_EQ(host.exceptions[0], "TExportVHDLFrame.ConvertSchematicToVHDL;\r\n" + k.Message);
    EXPECT_TRUE(Has(exporter->LogLines(), "(Error) " + k.Message));
    // Nothing saved: no top level that instantiates a missing entity.
    EXPECT_FALSE(fs::exists(vhdlFolder));
    for (const std::string& caption : Captions()) EXPECT_NE(caption, "faulty.vhd");
  }
}

}  // namespace
