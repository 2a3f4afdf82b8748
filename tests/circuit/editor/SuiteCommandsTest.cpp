// Commands from the suite: keyword matching, the error answers, the
// launch of the other design tools; and the document faults the command
// actions touch (an emptied circuit saved, a failed error check).

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <filesystem>
#include <fstream>

#include "tests/circuit/editor/EditorTestKit.h"
#include "tests/common/NonRegularFiles.h"

namespace {

using namespace editortest;
using enum suite::TCommandResult;

class SuiteCommands : public TEditorFixture {
 protected:
  suite::TCommandResult Run(const std::string& text) {
    suite::TCommandResult result = Done;
    Form().OnMolvoExecCommand(text, result);
    // A failed result comes back for its error box, as the IPC tool does.
    if (suite::Failed(result)) {
      suite::TCommandResult again = result;
      Form().OnMolvoExecCommand(text, again);
    }
    return result;
  }
};

TEST_F(SuiteCommands, TheLongestKeywordWinsAndAKeywordMustEndWhereTheWordEnds) {
  // Kind: the template kind afterwards, -1 unchanged; a word that is no
  // keyword is answered with the unknown-command error (-2).
  struct TCaseType {
    const char* Text;
    int Kind;
    suite::TCommandResult Result = Done;
  } cases[] = {
      {"Not", 1},
      {"not ", 1},
      {"Nothing", -1, UnknownCommand},
      {"Notes", -1},
      {"NOTx", -1, UnknownCommand},
      {"FFRS", 51},
      {"FFRSL", 52},
      {"FFRSLatch", -1, UnknownCommand},
      {"And3", 3},
      {"and3(", 3},
      {"Count8_bus", 59},
      {"Count8", 55},
      {"Exor8", 31},
      {"CmpLed", 109},
      {"CmpLedx", -1, UnknownCommand},
      {"PIPO32_bus", 69},
      {"Decoder138", 43},
      {"TextBox", 122},
      {"Buf", 0},
      {"Buffer", -1, UnknownCommand},
  };
  for (const TCaseType& c : cases) {
    Form().Action("ToolPointer")->trigger();
    Db().SetupNewObjectDefault(kindWireNode);  // a kind no command prepares
    EXPECT_EQ(Run(c.Text), c.Result) << c.Text;
    EXPECT_EQ(Db().PlacementRecord().Kind, c.Kind < 0 ? int(kindWireNode) : c.Kind) << c.Text;
  }
  // "Exit now" is no exit.
  EXPECT_EQ(Run("Exit now"), UnknownCommand);
  EXPECT_TRUE(Form().isVisible());
  Boxes().Boxes.clear();
  // Zoom keywords.
  Run("Zoom7");
  EXPECT_EQ(Form().CircuitDocument().GetZoom(), 7);
  Run("ZoomOut");
  EXPECT_EQ(Form().CircuitDocument().GetZoom(), 6);
  EXPECT_TRUE(Boxes().Boxes.empty());
}

TEST_F(SuiteCommands, SaveAsIsNotSaveAndOnlyTheSaveAsAsksForAName) {
  const std::string file = (std::filesystem::temp_directory_path() / "zelk-suite-save.pbs").string();
  zelktest::Insert(Db(), kindSwitch, {20, 30}, 0, "S");
  FileAnswers() = {file};
  Run("SaveAs");
  EXPECT_TRUE(FileAnswers().empty());
  EXPECT_FALSE(Db().Modified());
  zelktest::Insert(Db(), kindSwitch, {20, 60}, 0, "T");
  FileAnswers() = {""};  // a dialog would be cancelled
  Run("Save");
  EXPECT_EQ(FileAnswers().size(), 1u);
  EXPECT_FALSE(Db().Modified());
  Run("saveas");
  EXPECT_TRUE(FileAnswers().empty());
  std::filesystem::remove(file);
}

TEST_F(SuiteCommands, ErrorsAnswerWithTheirBoxes) {
  struct TCaseType {
    const char* Text;
    suite::TCommandResult Result;
    const char* Box;
  } cases[] = {
      {"Open(x", SyntaxError, "Error: Molvo Command Sintax Error (Open(x)"},
      {"VectorNew", UnknownCommand, "Error: Unknown m-Zlk Command received from Molvo(VectorNew)"},
      {"Open", Done, nullptr},
      {"Open()", Done, nullptr},
      {"PauseAnimate", Done, nullptr},
      {"Close", Done, nullptr},
      {"NoSuchCommand", UnknownCommand, "Error: Unknown m-Zlk Command received from Molvo(NoSuchCommand)"},
  };
  for (const TCaseType& c : cases) {
    Boxes().Boxes.clear();
    EXPECT_EQ(Run(c.Text), c.Result) << c.Text;
    if (c.Box) {
      ASSERT_EQ(Boxes().Boxes.size(), 1u) << c.Text;
      EXPECT_EQ(Boxes().Boxes[0].Text, c.Box);
    } else {
      EXPECT_TRUE(Boxes().Boxes.empty()) << c.Text;
    }
  }
  auto undefined = static_cast<suite::TCommandResult>(-7);
  Boxes().Boxes.clear();
  Form().OnMolvoExecCommand("X", undefined);
  EXPECT_TRUE(Boxes().Saw("Error: Undefined Error during the parsing of the command received from Molvo(X)"));
}

// --- Launching the other tools ----------------------------------------------------------------

TEST(ToolLaunch, AStubToolGetsItsInstanceArgumentAndWorkingFolderAndAMissingOneIsReported) {
  testing_support::TTempDir tools;
  testing_support::TTempDir user;
  const std::filesystem::path record = tools.path() / "record.txt";
  {
    std::ofstream stub(tools.path() / "vorp");
    stub << "#!/bin/sh\n"
         << "{ for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done; printf 'cwd:%s\\n' \"$(pwd)\"; } > '"
         << (tools.path() / "record.tmp").string() << "'\n"
         << "mv '" << (tools.path() / "record.tmp").string() << "' '" << record.string() << "'\n";
  }
  std::filesystem::permissions(tools.path() / "vorp", std::filesystem::perms::owner_all);
  auto now = std::make_shared<uint32_t>(0x12AB);
  zelktest::TTestWindow window(
      false, [now] { return *now; }, true,
      [&](zelk::ui::TStartOptions& o) {
        o.ToolsFolder = tools.path().string();
        o.UserFolder = user.path().string();
      });
  suite::TCommandResult result = Done;
  window.Form().OnMolvoExecCommand("LaunchVORP", result);
  EXPECT_EQ(result, Done);
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(record); }, 10000));
  std::ifstream in(record);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "arg:::::Inst=vorp.Alone_000012AB_zelk.Alone");
  EXPECT_EQ(std::filesystem::canonical(lines[1].substr(4)), std::filesystem::canonical(user.path()));
  EXPECT_TRUE(window.Boxes->Boxes.empty());

  // Two names taken within one tick differ.
  const std::string first = window.Form().ToolInstanceName("gant.");
  const std::string second = window.Form().ToolInstanceName("gant.");
  EXPECT_NE(first, second);
  EXPECT_EQ(second, "gant.Alone_000012AD_zelk.Alone");

  // There is no gant in the folder: the failed start is reported.
  window.Form().OnMolvoExecCommand("NewFSM", result);
  EXPECT_TRUE(window.Boxes->Saw("could not be started"));
}

// --- Document faults ------------------------------------------------------------------------------

class DocumentFaults : public TEditorFixture {};

TEST_F(DocumentFaults, AnEmptiedCircuitIsWrittenWhenSaved) {
  const std::string file = (std::filesystem::temp_directory_path() / "zelk-emptied.pbs").string();
  zelktest::Insert(Db(), kindSwitch, {20, 30}, 0, "S");
  FileAnswers() = {file};
  Form().Action("FileSaveAs")->trigger();
  ASSERT_TRUE(std::filesystem::exists(file));
  Form().Action("EditSelectAll")->trigger();
  Form().Action("EditDelete")->trigger();
  ASSERT_TRUE(Db().IsEmpty());
  ASSERT_TRUE(Db().Modified());
  // New asks to save the emptied circuit first: Yes.
  Boxes().Answers = {platform::IDYES};
  Form().Action("FileNew")->trigger();
  EXPECT_TRUE(Boxes().Saw("has been modified!"));
  EXPECT_FALSE(Db().Modified());
  ASSERT_TRUE(Form().ShowDocumentOutcome(Form().Documents().Load(file, {.Notice = suite::TTitleNotice::TellBrowser})));
  EXPECT_EQ(Db().ItemCount(), 0);
  std::filesystem::remove(file);
}

TEST_F(DocumentFaults, AFailedErrorCheckIsNoLicenceToStart) {
  zelktest::Insert(Db(), kindSwitch, {20, 30}, 0, "S");
  zelktest::Insert(Db(), kindBitDisplay, {80, 30}, 0, "Y");
  // A finding whose report fails makes the check fail.
  Db().Events().OnCheckMessage = [](TCircuitDatabase&, const std::string&, int32_t) {
    throw std::runtime_error("no memory");
  };
  EXPECT_EQ(Form().ExecuteErrorCheck(TCheckReport::Always), -1);
  Boxes().Boxes.clear();
  Form().Action("SimStartAnimation")->trigger();
  EXPECT_FALSE(Form().Running());
  EXPECT_FALSE(Form().Simulation().ClockActive());
  EXPECT_FALSE(Boxes().Saw("Errors found!"));
}

}  // namespace

// Open of a FIFO nobody writes to, of a link to an endless device or of the
// device itself: refused at once with the load error, the window goes on.
TEST_F(SuiteCommands, OpenOfAFIFOOrADeviceIsRefusedAtOnce) {
  testing_support::TTempDir dir;
  const std::vector<std::string> names = testing_support::MakeNonRegularFiles(dir.path(), "pbs");
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Boxes().Boxes.clear();
    QElapsedTimer clock;
    clock.start();
    {
      testing_support::TWatchdog watchdog(20, "ZELK opens " + name);
      EXPECT_EQ(Run("Open(" + name + ")"), Done);
    }
    EXPECT_LT(clock.elapsed(), 1000) << "the window waited";
    EXPECT_TRUE(Boxes().Saw("Error loading the circuit file")) << "the user is not told";
    EXPECT_TRUE(Db().IsEmpty());
  }
}
