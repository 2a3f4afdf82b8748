// The structural writer end to end: the top-level text and the components
// file, the report, the saved files with their backups, and the refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RecordingHost.h"
#include "TestPaths.h"
#include "UVHDLExport.h"
#include "VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

const std::string kHeader =
    std::string(99, '-') +
    "\r\n"
    "-- MOLVO\r\n"
    "-- VHDL Code generated on (12/10/2012, 10:20:30)\r\n"
    "--      by the Digital Circuit Simulator(m-Zlk)\r\n"
    "--      Ver. 1.71.030 (Oct. 12, 2012)\r\n" +
    std::string(99, '-') + "\r\n\r\n";

class WriterTest : public ::testing::Test {
 protected:
  // Exports the circuit as the export dialog does, named Name.pbs in the
  // temporary folder.
  void Export(const std::string& name) {
    exporter = std::make_unique<TVHDLExport>(host);
    exporter->DateText = [] { return std::string("12/10/2012"); };
    exporter->TimeText = [] { return std::string("10:20:30"); };
    exporter->OnConversionEnded = [this](TVHDLExport&, bool backups, const std::string& file,
                                         const std::string& folder, const std::string& top, const std::string&) {
      ended.push_back({backups, file, folder, top});
    };
    vhdlFolder = (temp.path() / (name + "_VHDL")).string();
    exporter->InitConversion(false, c.Db, false, temp.path().string() + "/", name + ".pbs", name, vhdlFolder);
    exporter->StartConversion();
    exporter->RunToEnd();
  }
  std::string File(const std::string& name) const { return ReadText(fs::path(vhdlFolder) / name); }
  std::string LogText() const {
    std::string text;
    for (const std::string& l : exporter->LogLines()) text += l + "\n";
    return text;
  }

  // Inputs A and B into an AND2 that drives the display Y (serials 1..4).
  void BuildAndTest() {
    TDigitComp* a = c.Add(kindSwitch, "A");
    TDigitComp* b = c.Add(kindSwitch, "B");
    TDigitComp* gate = c.Add(kindAnd2);
    TDigitComp* y = c.Add(kindBitDisplay, "Y");
    c.Join({{a, 0}, {gate, SlotOfPosition(kindAnd2, 1)}});
    c.Join({{b, 0}, {gate, SlotOfPosition(kindAnd2, 2)}});
    c.Join({{gate, SlotOfPosition(kindAnd2, 3)}, {y, 1}});
  }

  struct TEnded {
    bool Backups;
    std::string File, Folder, Top;
  };

  testing_support::TempDir temp;
  testing_support::RecordingHost host;
  TCircuitBuilder c;
  std::unique_ptr<TVHDLExport> exporter;
  std::string vhdlFolder;
  std::vector<TEnded> ended;
};

TEST_F(WriterTest, WorkedExampleTopLevelAndComponentsFile) {
  BuildAndTest();
  Export("and_test");
  const std::string dashes81(81, '-'), dashes82(82, '-');
  EXPECT_EQ(File("and_test.vhd"),
            kHeader +
                "LIBRARY ieee;\r\n"
                "USE ieee.std_logic_1164.ALL;\r\n"
                "USE ieee.numeric_std.all;\r\n"
                "\r\n"
                "\r\n"
                "ENTITY and_test IS\r\n"
                "  PORT( \r\n"
                "    " + dashes81 + "> Inputs:\r\n"
                "    iA:           IN  std_logic;\r\n"
                "    iB:           IN  std_logic;\r\n"
                "    " + dashes81 + "> Outputs:\r\n"
                "    oY:           OUT std_logic \r\n"
                "    " + dashes81 + "\r\n"
                "    );\r\n"
                "END and_test;\r\n"
                "\r\n"
                "\r\n"
                "ARCHITECTURE structural OF and_test IS \r\n"
                "\r\n"
                "  " + dashes82 + "> Components:\r\n"
                "  COMPONENT AND2_gate IS\r\n"
                "    PORT( I0,I1: IN std_logic;\r\n"
                "          O: OUT std_logic );\r\n"
                "  END COMPONENT;\r\n"
                "\r\n"
                "  " + dashes82 + "> Signals:\r\n"
                "  SIGNAL S001: std_logic;\r\n"
                "  SIGNAL S002: std_logic;\r\n"
                "  SIGNAL S003: std_logic;\r\n"
                "\r\n"
                "\r\n"
                "BEGIN -- structural\r\n"
                "\r\n"
                "  " + dashes82 + "> Input:\r\n"
                "  S001 <= iA;\r\n"
                "  S002 <= iB;\r\n"
                "\r\n"
                "  " + dashes82 + "> Output:\r\n"
                "  oY <= S003;\r\n"
                "\r\n"
                "  " + dashes82 + "> Component Mapping:\r\n"
                "  C003: AND2_gate PORT MAP ( S001, S002, S003 );\r\n"
                "\r\n"
                "END structural;\r\n");

  std::vector<std::string> and2;
  LoadVHDLTemplate("VHDL_AND2", and2);
  std::string components = kHeader;
  for (const std::string& l : and2) components += l + "\r\n";
  components += "\r\n";
  EXPECT_EQ(File("Components.vhd"), components);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_FALSE(ended[0].Backups);
  EXPECT_EQ(ended[0].Top, "and_test.vhd");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(host.exceptions.empty());
}

}  // namespace
