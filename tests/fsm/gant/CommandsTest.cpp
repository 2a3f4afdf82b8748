// The suite commands: the keyword table, "Open" and its argument, errors.

#include <gtest/gtest.h>

#include <fstream>

#include <QElapsedTimer>

#include "tests/fsm/gant/GantTestKit.h"
#include "tests/common/NonRegularFiles.h"

using namespace ganttest;

namespace {

using enum suite::TCommandResult;

suite::TCommandResult Command(TMainWindow& form, const std::string& text) {
  suite::TCommandResult result = Done;
  form.OnMolvoExecCommand(text, result);
  if (suite::Failed(result)) {
    suite::TCommandResult shown = result;
    form.OnMolvoExecCommand(text, shown);  // what the suite services do next
  }
  return result;
}

// A saved chart with a name of its own, then modified.
void SavedChart(TTestWindow& w, const std::filesystem::path& file) {
  NewChart(w, {"A"}, {"Z"}, {"X"});
  w.Trigger("ToolState");
  Click(w.View(), Px(120, 110));
  w.Rec->FileAnswers = {file.string()};
  w.Trigger("FileSave");
  ASSERT_TRUE(std::filesystem::exists(file));
  w.Trigger("ToolState");
  Click(w.View(), Px(220, 110));
  ASSERT_TRUE(w.Form().Modified());
}

}  // namespace

TEST(GantCommands, SaveAsNeverRunsSave) {
  TTestWindow w;
  testing_support::TTempDir dir;
  const auto file = dir.path() / "m.fsm";
  SavedChart(w, file);
  const int dialogs = w.Rec->FileDialogs;
  EXPECT_EQ(Command(w.Form(), "SaveAs"), Done);  // the dialog is asked and cancelled
  EXPECT_EQ(w.Rec->FileDialogs, dialogs + 1);
  EXPECT_TRUE(w.Form().Modified());
  EXPECT_EQ(Command(w.Form(), "save"), Done);  // lower case still saves, without a dialog
  EXPECT_EQ(w.Rec->FileDialogs, dialogs + 1);
  EXPECT_FALSE(w.Form().Modified());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "m.~fsm"));
}

TEST(GantCommands, ResultsAndErrorTexts) {
  TTestWindow w;
  struct TCaseType {
    const char* text;
    suite::TCommandResult result;
    const char* box;  // the error box, or nothing
  };
  const TCaseType cases[] = {
      {"Open(m", SyntaxError, "Error: Molvo Command Sintax Error (Open(m)"},
      {"Frobnicate", UnknownCommand, "Error: Unknown m-Gnt Command received from Molvo(Frobnicate)"},
      {"Opening", UnknownCommand, "Error: Unknown m-Gnt Command received from Molvo(Opening)"},
      {"HelpIndex", Done, nullptr},
      {"StopSim", Done, nullptr},
      {"Open()", Done, nullptr},
      {"Save", Done, nullptr},  // no chart: Save is disabled and does nothing
  };
  for (const TCaseType& c : cases) {
    w.Rec->Boxes.clear();
    EXPECT_EQ(Command(w.Form(), c.text), c.result) << c.text;
    if (c.box) {
      EXPECT_EQ(w.Rec->Boxes, std::vector<std::string>{c.box}) << c.text;
    } else {
      EXPECT_TRUE(w.Rec->Boxes.empty()) << c.text;
    }
  }
  EXPECT_EQ(w.Rec->FileDialogs, 0);
  EXPECT_EQ(Command(w.Form(), "OpenDLG"), Done);
  EXPECT_EQ(w.Rec->FileDialogs, 1);
}

TEST(GantCommands, OpenAddsTheExtensionAndKeepsTheUsersFile) {
  testing_support::TTempDir dir;
  const auto file = dir.path() / "lesson.fsm";
  {
    TTestWindow first;
    SavedChart(first, file);
    first.Rec->Answers = {platform::IDNO};
    first.Destroy();
  }
  TTestWindow w;
  EXPECT_EQ(Command(w.Form(), "Open(" + (dir.path() / "lesson").string() + ")"), Done);
  ASSERT_NE(w.Form().ChartView(), nullptr);
  EXPECT_EQ(w.Chart().StateCount(), 1);
  // A file opened by a command is the user's: it stays where it is.
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(w.Form().NoOwnName());
  EXPECT_EQ(w.Form().RecentFiles()[0], "+" + file.string());
  // Save asks for a name.
  w.Form().SetModified(true);
  const int dialogs = w.Rec->FileDialogs;
  w.Trigger("FileSave");
  EXPECT_EQ(w.Rec->FileDialogs, dialogs + 1);
}

// Open of a FIFO nobody writes to, of a link to an endless device or of the
// device itself: refused at once with the load error, the window goes on.
TEST(GantCommands, OpenOfAFIFOOrADeviceIsRefusedAtOnce) {
  TTestWindow w;
  testing_support::TTempDir dir;
  const std::vector<std::string> names = testing_support::MakeNonRegularFiles(dir.path(), "fsm");
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    w.Rec->Boxes.clear();
    QElapsedTimer clock;
    clock.start();
    {
      testing_support::TWatchdog watchdog(20, "GANT opens " + name);
      EXPECT_EQ(Command(w.Form(), "Open(" + name + ")"), Done);
    }
    EXPECT_LT(clock.elapsed(), 1000) << "the window waited";
    EXPECT_TRUE(w.Rec->Saw("Error loading file")) << "the user is not told";
  }
}
