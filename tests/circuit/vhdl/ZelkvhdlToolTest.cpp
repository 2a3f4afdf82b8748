// The zelkvhdl driver on circuit files saved by the database: it writes the
// files and the report of the export dialog, its files compile in GHDL, and
// it refuses what the export refuses with its documented exit status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/RecordingHost.h"
#include "tests/common/TestPaths.h"
#include "circuit/database/Firmware.h"
#include "circuit/vhdl/VHDLExport.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

class ZelkvhdlTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool = testing_support::ToolsDir() / "zelkvhdl";
    if (!fs::exists(tool)) GTEST_SKIP() << "zelkvhdl not built";
  }
  // Saves the circuit as Name.pbs in the temporary folder.
  fs::path Save(TCircuitDatabase& db, const std::string& name) {
    const fs::path file = temp.path() / (name + ".pbs");
    EXPECT_TRUE(db.SaveToFile(file.string()));
    return file;
  }
  // Runs the driver (date and time fixed to 12/10/2012 10:20:30); answers
  // its exit status, Out and Err its standard output and error.
  int Run(const std::string& arguments) {
    int status = 0;
    const fs::path err = temp.path() / "stderr.txt";
    out = testing_support::RunCommand(
        "SOURCE_DATE_EPOCH=1350037230 '" + tool.string() + "' " + arguments + " 2>'" + err.string() + "'", &status);
    this->err = ReadText(err);
    return status;
  }
  static std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

  // The worked example drawn with the editor.
  void DrawAndTest(TCircuitDatabase& db) {
    TEditor e(db);
    ASSERT_NE(e.Place(kindSwitch, 0, {44, 24}, "A"), nullptr);
    ASSERT_NE(e.Place(kindSwitch, 0, {44, 56}, "B"), nullptr);
    ASSERT_NE(e.Place(kindAnd2, SlotOfPosition(kindAnd2, 1), {58, 24}), nullptr);
    const TDigitComp* gate = db.CategoryObjects(TIterCategory::Components).back();
    const TGridPoint q = gate->PinCoords[static_cast<size_t>(SlotOfPosition(kindAnd2, 3))];
    ASSERT_NE(e.Place(kindBitDisplay, 1, {q.X + 20, q.Y}, "Y"), nullptr);
    e.Wire({{44, 24}, {58, 24}});
    e.Wire({{44, 56}, {50, 56}, {50, 28}, {58, 28}});
    e.Wire({q, {q.X + 20, q.Y}});
  }

  testing_support::TTempDir temp;
  fs::path tool;
  std::string out, err;
};

TEST_F(ZelkvhdlTool, WritesTheFilesAndTheReportOfTheExport) {
  TCircuitDatabase db;
  DrawAndTest(db);
  const fs::path file = Save(db, "and_test");
  const fs::path folder = temp.path() / "out";
  ASSERT_EQ(Run(Quote(file) + " " + Quote(folder)), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(ReadText(folder / "and_test.vhd"), AndTestTopLevel());

  // The same as an export of the circuit read back in the test.
  TCircuitDatabase read;
  ASSERT_TRUE(read.LoadFromFile(file.string()));
  testing_support::TRecordingHost host;
  TVHDLExport exporter(host);
  exporter.SetStampTexts([] { return std::string("12/10/2012"); }, [] { return std::string("10:20:30"); });
  const fs::path mine = temp.path() / "mine";
  exporter.InitConversion(read, {.ProjectFolder = temp.path().string() + "/",
                                 .CircuitFileName = "and_test.pbs",
                                 .CircuitName = "and_test",
                                 .VHDLFolder = mine.string()});
  exporter.StartConversion();
  exporter.RunToEnd();
  EXPECT_EQ(ReadText(folder / "Components.vhd"), ReadText(mine / "Components.vhd"));
  std::string log;
  for (const std::string& l : exporter.LogLines()) log += l + "\n";
  // Only the folder differs.
  auto withFolder = [](std::string text, const fs::path& from, const fs::path& to) {
    for (size_t at; (at = text.find(from.string())) != std::string::npos;) text.replace(at, from.string().size(), to);
    return text;
  };
  EXPECT_EQ(out, withFolder(log, mine, folder));
  std::string report = ReadText(folder / "ReportMessages.txt");
  for (size_t at; (at = report.find("\r\n")) != std::string::npos;) report.replace(at, 2, "\n");
  EXPECT_EQ(report, out);

  // A second run keeps the first files as backups.
  ASSERT_EQ(Run(Quote(file) + " " + Quote(folder)), 0) << err;
  EXPECT_EQ(ReadText(folder / "and_test.~vhd"), AndTestTopLevel());
  EXPECT_NE(out.find("\"and_test.vhd\" file saved (a backup copy has been created)."), std::string::npos);
}

TEST_F(ZelkvhdlTool, ItsFilesCompileInGhdl) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  TCircuitDatabase db;
  DrawAndTest(db);
  TEditor e(db);
  // A 4-bit bus from switches into a counter's data and onto a display.
  TDigitComp* counter = e.Place(kindCounter4Bus, SlotOfPosition(kindCounter4Bus, 6), {200, 100});
  ASSERT_NE(counter, nullptr);
  ASSERT_NE(e.Place(kindDip4Bus, 0, {150, 60}, "D"), nullptr);
  ASSERT_NE(e.Place(kindLed4Bus, 1, {260, 60}, "L"), nullptr);
  e.Bus({150, 60}, {260, 60}, 4);
  e.Bus({200, 60}, {200, 100}, 4);
  const fs::path folder = temp.path() / "circuit_VHDL";
  ASSERT_EQ(Run(Quote(Save(db, "circuit")) + " " + Quote(folder)), 0) << err;
  for (const char* standard : {"93c", "08"}) {
    const std::string work = std::string("work") + standard;
    fs::create_directories(folder / work);
    const std::string opts = std::string(" --std=") + standard + " --workdir=" + work;
    std::string log;
    EXPECT_TRUE(RunIn(folder,
                      "ghdl -a" + opts + " Components.vhd circuit.vhd && ghdl -e" + opts + " circuit && ghdl --synth" +
                          opts + " circuit > /dev/null",
                      &log))
        << standard << "\n"
        << log;
  }
}

TEST_F(ZelkvhdlTool, RefusalsAndTheirExitStatus) {
  EXPECT_EQ(Run(""), 2);
  EXPECT_EQ(Run("one"), 2);
  EXPECT_EQ(err, "usage: zelkvhdl FILE.pbs OUTDIR [--gant PATH]\n");

  const fs::path junk = temp.path() / "junk.pbs";
  WriteText(junk, "not a circuit");
  EXPECT_EQ(Run(Quote(junk) + " " + Quote(temp.path() / "o1")), 3);
  EXPECT_NE(err.find("zelkvhdl: \"" + junk.string() + "\" not read"), std::string::npos) << err;

  {
    TCircuitDatabase db;
    TEditor e(db);
    ASSERT_NE(e.Place(kindLegacyAdder, 1, {40, 40}), nullptr);
    EXPECT_EQ(Run(Quote(Save(db, "adder")) + " " + Quote(temp.path() / "o2")), 4);
    EXPECT_EQ(err,
              "Sorry, VHDL Conversion Not Supported for the following components: /    \"Adder, 4 bits [obsolete "
              "library]\" / " +
                  std::string(70, '-') + " / Please check the web site for a new updated version of Molvo!\n");
    EXPECT_FALSE(fs::exists(temp.path() / "o2"));
  }
  {
    TCircuitDatabase db;
    DrawAndTest(db);
    const fs::path folder = temp.path() / "o3";
    EXPECT_EQ(Run(Quote(Save(db, "my test")) + " " + Quote(folder)), 1);
    EXPECT_NE(err.find("The entity name \"my test\" (the circuit's file name) is not a valid VHDL identifier"),
              std::string::npos)
        << err;
    EXPECT_NE(ReadText(folder / "ReportMessages.txt").find("(Error) VHDL conversion aborted!"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "my test.vhd"));
  }
}

// A board's program is assembled by the driver's window-less board, so the
// export writes the processor file and the board file from its ROM.
TEST_F(ZelkvhdlTool, BoardsAreWrittenFromTheirPrograms) {
  const fs::path source = temp.path() / "count.vx8";
  WriteText(source,
            "\x1F********** I/O Setting **********\r\nOD 3\r\nOC 2\r\nOB 1\r\nOA 255\r\nID 3\r\nIC 2\r\nIB 1\r\n"
            "IA 0\r\n********** I/O Setting **********\r\n  LD A,1\r\nLOOP: OUT (255),A\r\n  INC A\r\n"
            "  JP LOOP\r\n");
  TCircuitDatabase db;
  TEditor e(db);
  int slot = 0;  // the first pin drawn on the board
  while (CatalogPinRecords(kindVEX8)[static_cast<size_t>(slot)].X == kNoPosition) ++slot;
  TDigitComp* board = e.Place(kindVEX8, slot, {400, 400}, "CPU");
  ASSERT_NE(board, nullptr);
  board->Name = "CPU";  // a new board is labelled "<a label>"
  LoadVEX8FlashRom(db, *board, source.string());
  const fs::path folder = temp.path() / "o4";
  ASSERT_EQ(Run(Quote(Save(db, "counter")) + " " + Quote(folder)), 0) << err;
  const std::string cpu = ReadText(folder / "CPU.vhd");
  EXPECT_NE(cpu.find("  CONSTANT Adr_OA: std_logic_vector(7 downto 0) := \"11111111\";"), std::string::npos);
  // LD A,1 / OUT (255),A / INC A / JP 0002h: eight bytes, ROM top 7.
  EXPECT_NE(cpu.find("  TYPE RomArray IS ARRAY (0 TO 7) OF std_logic_vector(7 downto 0);"), std::string::npos);
  EXPECT_NE(cpu.find("      00005 => \"11000011\", 00006 => \"00000010\", 00007 => \"00000000\","), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "VEX8.vhd"));
  if (!testing_support::HaveProgram("ghdl")) return;
  int status = 0;
  const std::string log = testing_support::RunCommand(
      "cd " + Quote(folder) +
          " && ghdl -a --std=08 -Wno-hide VEX8.vhd CPU.vhd counter.vhd 2>&1 && ghdl -e --std=08 counter 2>&1",
      &status);
  EXPECT_EQ(status, 0) << log;
}

}  // namespace
