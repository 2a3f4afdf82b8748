// The structural writer end to end: the top-level text and the components
// file, the report, the saved files with their backups, and the refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/RecordingHost.h"
#include "tests/common/TestPaths.h"
#include "circuit/vhdl/VHDLExport.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

// Small circuits are run through TVHDLExport, and the tests check what comes out: the VHDL files,
// the report, the message boxes and the end callback. A test fills the circuit c by hand or with
// TEditor, then Export converts it to the end and leaves its results in vhdlFolder, exporter, host
// and ended. Tests that need an overridden step or another folder repeat the calls of Export
// themselves, in the same order. The circuit, the temporary folder and the recorded events last
// for the whole test, so a second Export under the same name meets the files of the first.
class WriterTest : public ::testing::Test {
 protected:
  // Exports the circuit as the export dialog does, named Name.pbs in the
  // temporary folder.
  void Export(const std::string& name) {
    // A new exporter for each call, so LogLines holds the last conversion only, while host and
    // ended keep collecting across calls.
    exporter = std::make_unique<TVHDLExport>(host);
    // Date and time are fixed because the expected texts contain them: kHeader in the files and
    // the start and end lines in the report.
    exporter->SetStampTexts([] { return std::string("12/10/2012"); }, [] { return std::string("10:20:30"); });
    exporter->SetOnConversionEnded([this](TVHDLExport&, bool backups, const std::string& file,
                                          const std::string& folder, const std::string& top, const std::string&) {
      ended.push_back({backups, file, folder, top});
    });
    // The folder is not created here; whether it exists afterwards tells the tests if the
    // conversion got as far as saving.
    vhdlFolder = (temp.path() / (name + "_VHDL")).string();
    exporter->InitConversion(c.Db, {.ProjectFolder = temp.path().string() + "/",
                                    .CircuitFileName = name + ".pbs",
                                    .CircuitName = name,
                                    .VHDLFolder = vhdlFolder});
    exporter->StartConversion();
    exporter->RunToEnd();
  }
  // A file that does not exist reads as empty text, so tests for absence ask the file system
  // instead.
  std::string File(const std::string& name) const { return ReadText(fs::path(vhdlFolder) / name); }
  // Lines are joined with a bare \n, unlike the saved report, which ends its lines with \r\n.
  // Searches in this text must use \n.
  std::string LogText() const {
    std::string text;
    for (const std::string& l : exporter->LogLines()) text += l + "\n";
    return text;
  }

  // Inputs A and B into an AND2 that drives the display Y (serials 1..4).
  void BuildAndTest() {
    // The order of the Add calls gives the serials, which show up in the output: the gate is third
    // and becomes C003, the display is Id#4 in the report.
    TDigitComp* a = c.Add(kindSwitch, "A");
    TDigitComp* b = c.Add(kindSwitch, "B");
    TDigitComp* gate = c.Add(kindAnd2);
    TDigitComp* y = c.Add(kindBitDisplay, "Y");
    // Join numbers the nets in call order, so A's net becomes S001, B's S002 and the gate's output
    // S003, as AndTestTopLevel expects. SlotOfPosition turns the gate's port positions 1, 2 and 3
    // into the pin slots that Join takes.
    c.Join({{a, 0}, {gate, SlotOfPosition(kindAnd2, 1)}});
    c.Join({{b, 0}, {gate, SlotOfPosition(kindAnd2, 2)}});
    c.Join({{gate, SlotOfPosition(kindAnd2, 3)}, {y, 1}});
  }

  struct TEnded {
    bool Backups;
    std::string File, Folder, Top;
  };

  testing_support::TTempDir temp;
  testing_support::TRecordingHost host;
  TCircuitBuilder c;
  // Declared after host and the circuit, so it is destroyed before both of them.
  std::unique_ptr<TVHDLExport> exporter;
  std::string vhdlFolder;
  // One entry per call of the end callback. It stays empty when a conversion is refused or fails,
  // which several tests rely on.
  std::vector<TEnded> ended;
};

TEST_F(WriterTest, WorkedExampleTopLevelAndComponentsFile) {
  BuildAndTest();
  Export("and_test");
  // Compared byte for byte, line ends and column padding included.
  EXPECT_EQ(File("and_test.vhd"), AndTestTopLevel());

  std::vector<std::string> and2;
  LoadVHDLTemplate("VHDL_AND2", and2);
  // The components file is the common header, the template's lines each closed by \r\n, and one
  // empty line after the template.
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

TEST_F(WriterTest, WorkedExampleReport) {
  BuildAndTest();
  Export("and_test");
  const std::string dir = temp.path().string();
  const std::string dashes = "(Info) " + std::string(92, '-');
  const std::string stars = "(Info) " + std::string(92, '*');
  const std::vector<std::string> expected = {
      stars,
      "(Info) Molvo VHDL converter (ver. 1.71.030) is running...",
      "(Info) Convertion started (10:20:30, 12/10/2012) on file:",
      "(Info) --> \"" + dir + "/and_test.pbs\"",
      dashes,
      "(Info) Converting schematic (file: \"and_test.pbs\") into VHDL",
      "(Info) Extracting and Coding VHDL components",
      "(Info) VHDL components coded (file: \"Components.vhd\", " + std::to_string(File("Components.vhd").size()) +
          " bytes)",
      "(Info) Processing Input and Output Signals",
      "(Warning) Input \"A\" [Id#1] renamed to \"iA\"",
      "(Warning) Input \"B\" [Id#2] renamed to \"iB\"",
      "(Warning) Output \"Y\" [Id#4] renamed to \"oY\"",
      "(Info) 2 Native Input(s), 1 Native Output(s) processed.",
      "(Info) 0 Added Input(s), 0 Added Output(s), 0 Default Output(s).",
      "(Info) Top level structural VHDL description coded (file \"and_test.vhd\", " +
          std::to_string(File("and_test.vhd").size()) + " bytes)",
      dashes,
      "(Info) Saving all the VHDL files in the subfolder:",
      "(Info) --> \"" + vhdlFolder + "\"",
      "(Info)   |--- \"Components.vhd\" file saved.",
      "(Info)   |--- \"and_test.vhd\" file saved.",
      dashes,
      dashes,
      "(Info) This message list saved on file:",
      "(Info) --> \"" + vhdlFolder + "/ReportMessages.txt\"",
      dashes,
      "(Info) All files saved! VHDL conversion ended (10:20:30, 12/10/2012)",
      stars,
  };
  // The whole list is compared, so an added, missing or reordered message fails here. The byte
  // counts in it are taken from the saved files.
  EXPECT_EQ(exporter->LogLines(), expected);
  // The saved report holds the same lines as the log, each ended by \r\n.
  std::string report;
  for (const std::string& l : expected) report += l + "\r\n";
  EXPECT_EQ(File("ReportMessages.txt"), report);
  EXPECT_EQ(exporter->GetReportPath(), vhdlFolder + "/ReportMessages.txt");
  // Progress: templates 20, ports 3, declarations 4, signals 3, slot lists 16.
  EXPECT_EQ(exporter->GetProgressSteps().TemplateStep, 20 * 20000 / 46);
  // The five weights add up to 46, and each step is its share of 20000. The product comes before
  // the integer division: 3 * 20000 / 46 gives 1304, while 20000 / 46 * 3 would give 1302.
  EXPECT_EQ(exporter->GetProgressSteps().PortStep, 3 * 20000 / 46);
  EXPECT_EQ(exporter->GetProgressSteps().DeclarationStep, 4 * 20000 / 46);
  EXPECT_EQ(exporter->GetProgressSteps().SignalStep, 3 * 20000 / 46);
  EXPECT_FALSE(exporter->ProgressVisible());
  EXPECT_TRUE(exporter->IsFinished());
}

TEST_F(WriterTest, ExportingAgainKeepsBackups) {
  BuildAndTest();
  Export("and_test");
  const std::string first = File("and_test.vhd");
  // Item 0 is switch A, the first one added. Its new name makes the second top level differ from
  // the first, so the backup can be told from the new file.
  c.Db.ItemAt(0)->Name = "A2";
  Export("and_test");
  EXPECT_EQ(File("and_test.~vhd"), first);
  // Renaming an input does not touch the gate templates, so the backup and the new components file
  // have the same text.
  EXPECT_EQ(File("Components.~vhd"), File("Components.vhd"));
  EXPECT_NE(File("and_test.vhd").find("iA2:"), std::string::npos);
  const std::string log = LogText();
  EXPECT_NE(log.find("(Info)   |--- \"and_test.vhd\" file saved (a backup copy has been created).\n"),
            std::string::npos);
  // A third export replaces the backup: it then holds the second text and the first is gone, so
  // one earlier generation is kept.
  const std::string second = File("and_test.vhd");
  Export("and_test");
  EXPECT_EQ(File("and_test.~vhd"), second);
  // The entries come from three separate exporters. The flag is false for the first run, which
  // found no files to back up, and true for the other two.
  ASSERT_EQ(ended.size(), 3u);
  EXPECT_FALSE(ended[0].Backups);
  EXPECT_TRUE(ended[1].Backups);
  EXPECT_TRUE(ended[2].Backups);
}

TEST_F(WriterTest, CircuitWithoutInputsOrOutputs) {
  c.Add(kindNot);
  Export("lonely");
  const std::string top = File("lonely.vhd");
  // No port clause at all: VHDL allows no empty one.
  EXPECT_NE(top.find("ENTITY lonely IS\r\n    -- Warning: No Input or Output! " + std::string(49, '-') +
                     "\r\nEND lonely;\r\n"),
            std::string::npos)
      << top;
  // The text searched for has a line break right after the bracket, as in the entity's clause.
  // Component declarations put their first port on the same line and do not match.
  EXPECT_EQ(top.find("PORT( \r\n"), std::string::npos);
  const std::string log = LogText();
  EXPECT_NE(log.find("(Warning) No Input or Output found!\n"), std::string::npos);
  EXPECT_EQ(log.find("Native Input(s)"), std::string::npos);
  // The open pins are declared and used.
  EXPECT_NE(top.find("  " + std::string(82, '-') + "> Not Connected Pins:\r\n  SIGNAL nc1p1: std_logic;\r\n"),
            std::string::npos);
  // An open pin is named after the component's serial and the pin: nc1p2 is pin 2 of component 1.
  // The same names appear in the signal declarations and in the port map.
  EXPECT_NE(top.find("  C001: NOT_gate PORT MAP ( nc1p1, nc1p2 );\r\n"), std::string::npos);
}

TEST_F(WriterTest, OutputsWithoutInputs) {
  TDigitComp* high = c.Add(kindHighLevel);
  TDigitComp* led = c.Add(kindLed4, "L");
  // One net feeds pins 1 and 2 of the display, and pins 3 and 4 stay open. Bits 0 and 1 must
  // therefore read S001, and bits 2 and 3 the open-pin signals nc2p3 and nc2p4.
  c.Join({{high, 0}, {led, 1}, {led, 2}});
  Export("lamp");
  const std::string top = File("lamp.vhd");
  EXPECT_NE(top.find("    oL:           OUT std_logic_vector( 3 downto 0 ) \r\n"), std::string::npos);
  EXPECT_NE(top.find("> Constants:\r\n  S001 <= '1';\r\n"), std::string::npos);
  EXPECT_NE(top.find("  oL(0) <= S001;\r\n  oL(1) <= S001;\r\n  oL(2) <= nc2p3;\r\n  oL(3) <= nc2p4;\r\n"),
            std::string::npos);
  // With outputs alone, just the inputs are warned about and the count line still follows; a
  // circuit with neither has no count line.
  EXPECT_NE(LogText().find("(Warning) No Input found!\n(Info) 0 Native Input(s), 1 Native Output(s) processed.\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(vhdlFolder) / "Components.vhd"));  // no logic component
}

// A file name that is no VHDL entity name stops the export with an error in
// the report instead of writing code that cannot compile.
TEST_F(WriterTest, EntityNamesThatCannotCompileAreRefused) {
  // Both parts are needed by the last two cases below: not_gate and COUNTER4 clash only because
  // the circuit uses these components.
  c.Add(kindNot);
  c.Add(kindCounter4);
  struct TCase {
    const char* Name;
    const char* Reason;
  };
  // VHDL ignores case in names, so the cases mix it: "Signal" must be caught as the reserved word
  // and "COUNTER4" as the component. The first four break the identifier rules with a space, a
  // leading digit, a double underscore and a trailing underscore.
  const std::vector<TCase> refused = {
      {"my test", "is not a valid VHDL identifier"},
      {"1st", "is not a valid VHDL identifier"},
      {"a__b", "is not a valid VHDL identifier"},
      {"trailing_", "is not a valid VHDL identifier"},
      {"Signal", "is a reserved word of VHDL"},
      {"ieee", "is a name the VHDL code uses"},
      {"Std_Logic", "is a name the VHDL code uses"},
      {"to_unsigned", "is a name the VHDL code uses"},
      {"not_gate", "is the name of a component the circuit uses"},
      {"COUNTER4", "is the name of a component the circuit uses"},
  };
  for (const TCase& t : refused) {
    // The host outlives each pass, so its boxes are cleared to let the check below count those of
    // this name alone. Files cannot carry over, since each name gets its own folder.
    host.boxes.clear();
    Export(t.Name);
    SCOPED_TRACE(t.Name);
    EXPECT_FALSE(fs::exists(fs::path(vhdlFolder) / (std::string(t.Name) + ".vhd")));
    EXPECT_FALSE(fs::exists(fs::path(vhdlFolder) / "Components.vhd"));
    // A refusal still creates the folder and saves the report in it, though no VHDL file is
    // written.
    const std::string report = File("ReportMessages.txt");
    EXPECT_NE(
        report.find("(Error) The entity name \"" + std::string(t.Name) + "\" (the circuit's file name) " + t.Reason),
        std::string::npos)
        << report;
    EXPECT_NE(report.find("(Error) VHDL conversion aborted!\r\n"), std::string::npos);
    EXPECT_EQ(report.find("All files saved"), std::string::npos);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("VHDL files not saved!"), std::string::npos);
    EXPECT_TRUE(exporter->IsFinished());
  }
  // Checked after the loop, so it covers all the refused names: none of them reached the end
  // callback.
  EXPECT_TRUE(ended.empty());
}

// The counterpart of the refusals above: Counter4 is accepted as an entity name because this
// circuit holds an AND2 and no counter.
TEST_F(WriterTest, NamesOfComponentsNotUsedAreFine) {
  c.Add(kindAnd2);
  Export("Counter4");
  EXPECT_TRUE(fs::exists(fs::path(vhdlFolder) / "Counter4.vhd"));
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(WriterTest, FailedSaveIsReported) {
  BuildAndTest();
  exporter = std::make_unique<TVHDLExport>(host);
  // What the callback reports does not matter here; an empty entry is enough to show that it was
  // called.
  exporter->SetOnConversionEnded([this](TVHDLExport&, bool, const std::string&, const std::string&, const std::string&,
                                        const std::string&) { ended.push_back({}); });
  // Only one folder level is created: a missing project folder fails.
  const fs::path folder = temp.path() / "gone" / "and_test_VHDL";
  exporter->InitConversion(c.Db, {.ProjectFolder = (temp.path() / "gone").string() + "/",
                                  .CircuitFileName = "and_test.pbs",
                                  .CircuitName = "and_test",
                                  .VHDLFolder = folder.string()});
  exporter->StartConversion();
  exporter->RunToEnd();
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_EQ(host.boxes.size(), 1u);
  // The box joins both messages with \r\n, while the log keeps them as two separate error lines
  // ahead of the closing stars.
  EXPECT_EQ(host.boxes[0].text, "Unable to write VHDL files!\r\nVHDL files not saved!");
  const auto& log = exporter->LogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "(Error) Unable to write VHDL files!");
  EXPECT_EQ(log[log.size() - 2], "(Error) VHDL files not saved!");
  EXPECT_EQ(log.back(), kLogStars);
  EXPECT_TRUE(ended.empty());
  EXPECT_TRUE(exporter->IsFinished());
}

// The steps that later parts fill in: state-machine files arriving as tabs,
// board port lines, and a failure inside the conversion.
class TStepExport : public TVHDLExport {
 public:
  using TVHDLExport::TVHDLExport;
  // Makes WriteMicroFiles throw, to follow an exception from inside the conversion out to the
  // host.
  bool ThrowInMicro = false;
  // Port lines that BuildBoardPorts puts in place of the input port lines, complete with their
  // semicolons and pin comments.
  std::vector<std::string> BoardInputs;

 protected:
  // Supplies a finished entity as a file tab and only then calls MachineConverted, so the text is
  // already there when the machine is reported as done.
  void PutFSMStreamToArea() override {
    AddFileTabFromText(
        "LIBRARY ieee;\r\nUSE ieee.std_logic_1164.ALL;\r\nENTITY traffic IS\r\n  PORT( Ck, Reset: IN std_logic;\r\n"
        "        I0, I1: IN std_logic;\r\n        O0, O1, O2: OUT std_logic );\r\nEND traffic;\r\n",
        "traffic.vhd");
    MachineConverted();
  }
  void WriteMicroFiles() override {
    if (ThrowInMicro) throw std::runtime_error("no board template");
  }
  void BuildBoardPorts() override { Ports().InputPortLines = BoardInputs; }
};

TEST_F(WriterTest, StateMachineFilesBecomeDeclarationsAndInstances) {
  TDigitComp* fsm = c.Add(kindFSM);
  // The name ties three things together: this record, the file stored in the library and the
  // entity in the tab. The counts of 2 inputs and 3 outputs match I0 to I1 and O0 to O2 of that
  // entity.
  fsm->AuxData = std::make_unique<TFakeFSMData>("traffic", 2, 3);
  auto file = std::make_unique<TFSMstream>();
  file->Name = "traffic";
  file->Contents = std::make_shared<std::vector<uint8_t>>(16, 0);
  // A file in the library is what brings in the state-machine step; the test after this one
  // reaches that step with no component at all.
  c.Db.FSMLibrary().Store(std::move(file));
  TStepExport e(host);
  e.SetStampTexts([] { return std::string("12/10/2012"); }, [] { return std::string("10:20:30"); });
  vhdlFolder = (temp.path() / "fsm_VHDL").string();
  e.InitConversion(c.Db, {.ProjectFolder = temp.path().string() + "/",
                          .CircuitFileName = "fsm.pbs",
                          .CircuitName = "fsm",
                          .VHDLFolder = vhdlFolder});
  e.StartConversion();
  e.RunToEnd();
  const std::string top = File("fsm.vhd");
  // The declaration is made from the ENTITY text in the tab, with its ports taken over as they
  // were written there.
  EXPECT_NE(top.find("  " + std::string(82, '-') +
                     "> Finite State Machine(s):\r\n  COMPONENT traffic IS\r\n    PORT( Ck, Reset: IN std_logic;\r\n"),
            std::string::npos)
      << top;
  EXPECT_NE(top.find("  C001: traffic PORT MAP ( nc1p1, nc1p2, nc1p3, nc1p4, nc1p5, "), std::string::npos) << top;
  EXPECT_TRUE(fs::exists(fs::path(vhdlFolder) / "traffic.vhd"));
}

TEST_F(WriterTest, StateMachineFilesWithoutTheExchangeAbort) {
  auto file = std::make_unique<TFSMstream>();
  file->Name = "traffic";
  c.Db.FSMLibrary().Store(std::move(file));
  // Export uses the plain TVHDLExport, without the override that delivers a tab, so the
  // state-machine step fails.
  Export("fsm");
  const auto& log = exporter->LogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "(Info) Converting Finite State Machines");
  EXPECT_EQ(log[log.size() - 2], "(Error) m-Gnt launch failed!");
  EXPECT_EQ(log.back(), "(Error) VHDL conversion aborted!");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "VHDL Conversion Time Out Error: m-Gnt does not respond!");
  EXPECT_TRUE(exporter->IsFinished());
  // This abort comes before anything is saved, so unlike a refused entity name it leaves neither a
  // folder nor a report.
  EXPECT_FALSE(fs::exists(vhdlFolder));
}

TEST_F(WriterTest, BoardsWithoutTheirFilesFailWithTheTrace) {
  c.Add(kindVEX8, "CPU");
  Export("board");
  // The error arrives through the host's exception channel rather than as a message box. Its text
  // is the name of the failing step, a semicolon and line break, then the message.
  ASSERT_EQ(host.exceptions.size(), 1u);
  EXPECT_EQ(host.exceptions[0],
            "TExportVHDLFrame.ConvertSchematicToVHDL;\r\n"
            "The VEX8 Micro Computer \"CPU\" has no program memory to convert");
  EXPECT_FALSE(fs::exists(vhdlFolder));
  EXPECT_TRUE(ended.empty());
}

TEST_F(WriterTest, FailureInsideTheConversionIsShownWithItsTrace) {
  c.Add(kindVEX8, "CPU");
  TStepExport e(host);
  e.ThrowInMicro = true;
  e.InitConversion(c.Db, {.ProjectFolder = temp.path().string() + "/",
                          .CircuitFileName = "board.pbs",
                          .CircuitName = "board",
                          .VHDLFolder = (temp.path() / "board_VHDL").string()});
  e.StartConversion();
  e.RunToEnd();
  ASSERT_EQ(host.exceptions.size(), 1u);
  // The text thrown by WriteMicroFiles must come through unchanged after the name of the step.
  EXPECT_EQ(host.exceptions[0], "TExportVHDLFrame.ConvertSchematicToVHDL;\r\nno board template");
  EXPECT_EQ(e.LogLines().back(), "(Error) Exception in \"ConvertSchematicToVHDL\"");
  // The exception leaves the reply code at Unknown; the failure shows in the Abort state and in
  // the last log line.
  EXPECT_EQ(e.GetReplyCode(), TConversionReply::Unknown);
  EXPECT_EQ(e.GetState(), TConversionState::Abort);
  EXPECT_TRUE(e.IsFinished());
}

TEST_F(WriterTest, LastPortLosesItsSemicolonBeforeAComment) {
  c.Add(kindSwitch, "A");
  TStepExport e(host);
  // Both pin comments contain a semicolon of their own. Cutting the last semicolon of the line
  // would damage the comment and leave the port's separator, which VHDL does not allow after the
  // last port.
  e.BoardInputs = {"    iA_00:        IN  std_logic;   --> PIN_L22, Switch: SW0; SW1",
                   "    iA_01:        IN  std_logic;   --> PIN_L21, Switch: SW1; SW2"};
  // The middle line is empty on purpose: it must still appear in the header, as a bare comment
  // mark and a space.
  e.SetBoardHeaderLines("DE2 board", "", "third");
  e.SetStampTexts([] { return std::string("12/10/2012"); }, [] { return std::string("10:20:30"); });
  vhdlFolder = (temp.path() / "pins_VHDL").string();
  e.InitConversion(c.Db, {.CopyPinItems = true,
                          .BoardMode = true,
                          .ProjectFolder = temp.path().string() + "/",
                          .CircuitFileName = "pins.pbs",
                          .CircuitName = "pins",
                          .VHDLFolder = vhdlFolder});
  e.StartConversion();
  e.RunToEnd();
  const std::string top = File("pins.vhd");
  // The first port keeps its semicolon. In the last one a space takes its place, so three spaces
  // before the arrow become four and the comments stay aligned.
  EXPECT_NE(top.find("    iA_00:        IN  std_logic;   --> PIN_L22, Switch: SW0; SW1\r\n"
                     "    iA_01:        IN  std_logic    --> PIN_L21, Switch: SW1; SW2\r\n    " +
                     std::string(81, '-') + "\r\n"),
            std::string::npos)
      << top;
  // The final \r\n of kHeader is left out of the comparison because the board lines follow
  // straight after its closing dashes, and the empty line comes after them.
  EXPECT_EQ(top.find(kHeader.substr(0, kHeader.size() - 2)), 0u);
  EXPECT_NE(top.find("\r\n-- DE2 board\r\n-- \r\n-- third\r\n" + std::string(99, '-') + "\r\n\r\nLIBRARY"),
            std::string::npos);
}

// The same circuits drawn with the editing operations: the nets of the
// rebuild give the same text.
TEST_F(WriterTest, WorkedExampleDrawnWithTheEditor) {
  TEditor e(c.Db);
  const int in0 = SlotOfPosition(kindAnd2, 1), in1 = SlotOfPosition(kindAnd2, 2), out = SlotOfPosition(kindAnd2, 3);
  ASSERT_NE(e.Place(kindSwitch, 0, {44, 24}, "A"), nullptr);
  ASSERT_NE(e.Place(kindSwitch, 0, {44, 56}, "B"), nullptr);
  ASSERT_NE(e.Place(kindAnd2, in0, {58, 24}), nullptr);
  TDigitComp* gate = c.Db.CategoryObjects(TIterCategory::Components).back();
  // Guards the coordinates used by the wires: with the first input at (58, 24), the second must
  // lie at (58, 28), where B's wire ends.
  ASSERT_EQ(gate->PinCoords[static_cast<size_t>(in1)], (TGridPoint{58, 28}));
  const TGridPoint q = gate->PinCoords[static_cast<size_t>(out)];
  ASSERT_NE(e.Place(kindBitDisplay, 1, {q.X + 20, q.Y}, "Y"), nullptr);
  e.Wire({{44, 24}, {58, 24}});
  // The wire turns up at x = 50 and runs from y = 56 to 28, stopping short of A's wire at y = 24.
  // Touching it could join the two inputs into one net.
  e.Wire({{44, 56}, {50, 56}, {50, 28}, {58, 28}});
  e.Wire({q, {q.X + 20, q.Y}});
  // One net per wire, checked first so that a drawing mistake shows here and not as a difference
  // in the text.
  ASSERT_EQ(c.Db.Netlist().Nets().size(), 3u);
  Export("and_test");
  EXPECT_EQ(File("and_test.vhd"), AndTestTopLevel());
}

TEST_F(WriterTest, BusLinesDrawnWithTheEditorKeepTheirBits) {
  TEditor e(c.Db);
  ASSERT_NE(e.Place(kindDip4Bus, 0, {32, 94}, "D"), nullptr);
  ASSERT_NE(e.Place(kindLed4Bus, 1, {78, 94}, "L"), nullptr);
  e.Bus({32, 94}, {78, 94}, 4);
  // A bus of width 4 gives four nets, one for each line.
  ASSERT_EQ(c.Db.Netlist().Nets().size(), 4u);
  Export("bits");
  const std::string top = File("bits.vhd");
  for (int b = 0; b < 4; ++b) {
    const std::string bit = "(" + std::to_string(b) + ")";
    const size_t in = top.find(" <= iD" + bit + ";");
    ASSERT_NE(in, std::string::npos) << top;
    // Cuts out the signal name between the line's two-space indent and " <= ". In "  S001 <=
    // iD(0);" the match is at 6 and the indent at 0, so 6 - 0 - 2 = 4 characters from position 2
    // give S001.
    const std::string signal = top.substr(top.rfind("  ", in) + 2, in - top.rfind("  ", in) - 2);
    // The signal numbers are left open; what counts is that the signal fed by bit b of the switch
    // drives bit b of the display, so swapped bus lines fail.
    EXPECT_NE(top.find("  oL" + bit + " <= " + signal + ";"), std::string::npos) << "bit " << b << "\n" << top;
  }
}

}  // namespace
