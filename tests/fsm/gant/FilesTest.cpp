// The chart's file and other users of it: a save over a file another window
// saved meanwhile, recent entries that open from any folder, and open errors
// that say why.

#include <gtest/gtest.h>

#include <QSettings>

#include <filesystem>
#include <fstream>

#include "fsm/FileLimits.h"
#include "platform/qt/QtSettings.h"
#include "suite/ui/ChangedFileQuestion.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;
namespace fs = std::filesystem;

namespace {

int StatesIn(const fs::path& file) {
  TMachineModel m;
  if (m.LoadFromFile(file.string()) > TLoadResult::CodesCut) return -1;
  return m.Chart.StateCount();
}

// Window B opens File, adds a state of its own and saves; B's end leaves A's
// settings store in place.
void AnotherWindowSaves(TTestWindow& a, const fs::path& file) {
  {
    TTestWindow b;
    b.Rec->FileAnswers = {file.string()};
    b.Trigger("FileOpen");
    ASSERT_EQ(b.Form().CurrentFileName(), file.string());
    b.Trigger("ToolState");
    Click(b.View(), Px(320, 110));
    b.Trigger("FileSave");
    ASSERT_FALSE(b.Form().Modified());
    ASSERT_FALSE(b.Rec->Saw("changed on disk")) << "nobody changed it under B";
  }
  const QString settings = QString::fromStdString(a.Settings.File().string());
  platform::SetSettingsFactory([settings] { return std::make_unique<QSettings>(settings, QSettings::IniFormat); });
}

}  // namespace

// Two windows on one file: A saved it with one state and added a second, B
// then saved its own second state.  A's save asks first: Yes overwrites, No
// saves A's chart under another name, Cancel writes nothing and keeps A's
// chart modified.
TEST(GantFiles, ASaveOverAFileAnotherWindowChangedAsksFirst) {
  struct TCase {
    const char* What;
    int Answer;
    bool Overwritten;
    bool SavedAs;
  } cases[] = {
      {"overwrite", platform::IDYES, true, false},
      {"save under another name", platform::IDNO, false, true},
      {"cancel", platform::IDCANCEL, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    testing_support::TTempDir dir;
    const fs::path file = dir.path() / "shared.fsm";
    const fs::path mine = dir.path() / "mine.fsm";
    TTestWindow a;
    NewChart(a, {"A"}, {"Z"}, {"X"});
    a.Trigger("ToolState");
    Click(a.View(), Px(120, 110));
    a.Rec->FileAnswers = {file.string()};
    a.Trigger("FileSave");
    ASSERT_EQ(StatesIn(file), 1);
    a.Trigger("ToolState");
    Click(a.View(), Px(220, 110));
    ASSERT_TRUE(a.Form().Modified());
    const std::string before = ReadFile(file);
    AnotherWindowSaves(a, file);
    const std::string theirs = ReadFile(file);
    ASSERT_NE(theirs, before);
    ASSERT_EQ(StatesIn(file), 2);

    a.Rec->Boxes.clear();
    a.Rec->Answers = {c.Answer};
    a.Rec->FileAnswers = {mine.string()};
    a.Trigger("FileSave");
    ASSERT_FALSE(a.Rec->Boxes.empty()) << "the save did not ask";
    EXPECT_EQ(a.Rec->Boxes[0], suite::ChangedFileQuestion(file.string()));
    EXPECT_EQ(ReadFile(file) == theirs, !c.Overwritten) << "B's work is gone, or A's was not written";
    EXPECT_EQ(StatesIn(file), 2);
    EXPECT_EQ(fs::exists(mine), c.SavedAs);
    if (c.SavedAs) {
      EXPECT_EQ(StatesIn(mine), 2);
    }
    const bool written = c.Answer != platform::IDCANCEL;
    EXPECT_EQ(a.Form().Modified(), !written);
    if (!written) continue;
    // Written by A and recorded: A's next save asks nothing.
    a.Trigger("ToolState");
    Click(a.View(), Px(120, 180));
    a.Rec->Boxes.clear();
    a.Trigger("FileSave");
    EXPECT_FALSE(a.Rec->Saw("changed on disk"));
    EXPECT_FALSE(a.Form().Modified());
  }
}

// A name given relative to the folder the program was started in enters the
// recent files as its full path, so the entry opens from any other folder.
TEST(GantFiles, ARecentEntryOpensFromAnotherFolder) {
  const fs::path started = fs::current_path();
  testing_support::TTempDir dir;
  fs::create_directories(dir.path() / "sub");
  const fs::path file = dir.path() / "toggle.fsm";
  {
    TTestWindow first;
    NewChart(first, {"A"}, {"Z"}, {"X"});
    first.Trigger("ToolState");
    Click(first.View(), Px(120, 110));
    first.Rec->FileAnswers = {file.string()};
    first.Trigger("FileSave");
    ASSERT_TRUE(fs::exists(file));
  }
  for (const char* typed : {"toggle.fsm", "./toggle.fsm", "sub/../toggle.fsm"}) {
    SCOPED_TRACE(typed);
    TTestWindow w;
    fs::current_path(dir.path());
    w.Form().OpenDownLoadFile(typed, {});
    EXPECT_EQ(w.Form().RecentFiles()[0], file.string());
    fs::current_path(started);
    w.Trigger("FileClose");
    w.Rec->Boxes.clear();
    w.Trigger("FileMostRecent1");
    EXPECT_TRUE(w.Rec->Boxes.empty()) << w.Rec->Boxes[0];
    EXPECT_EQ(w.Form().CurrentFileName(), file.string());
  }
  fs::current_path(started);
}

// What cannot be opened keeps its message and says why, at once.
TEST(GantFiles, AnOpenErrorSaysWhy) {
  testing_support::TTempDir dir;
  const std::vector<std::string> odd = testing_support::MakeNonRegularFiles(dir.path(), "fsm");
  ASSERT_EQ(odd.size(), 3u);
  fs::create_directory(dir.path() / "folder.fsm");
  const fs::path huge = dir.path() / "huge.fsm";
  std::ofstream(huge, std::ios::binary) << "GANT";
  fs::resize_file(huge, kMaxStateMachineFileBytes + 1);
  struct TCase {
    std::string Path;
    std::string Reason;
  } cases[] = {
      {(dir.path() / "folder.fsm").string(), "it is a folder"},
      {odd[0], "it is a FIFO, not a regular file"},
      {odd[1], "it is a device, not a regular file"},
      {odd[2], "it is a device, not a regular file"},
      {(dir.path() / "missing.fsm").string(), "No such file or directory"},
      {huge.string(), "it is too large (" + std::to_string(kMaxStateMachineFileBytes + 1) +
                          " bytes; a state machine file holds at most " + std::to_string(kMaxStateMachineFileBytes) +
                          " bytes)"},
  };
  TTestWindow w;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    w.Rec->Boxes.clear();
    {
      testing_support::TWatchdog watchdog(20, "GANT opens " + c.Path);
      w.Form().OpenDownLoadFile(c.Path, {.NotifyTitle = true});
    }
    ASSERT_EQ(w.Rec->Boxes.size(), 1u);
    EXPECT_EQ(w.Rec->Boxes[0],
              "Error loading file \"" + c.Path + "\"\r\n\r\nThe file could not be read: " + c.Reason + ".");
    EXPECT_EQ(w.Form().ChartView(), nullptr);
  }
}
