// The emulator window's files when the system says no: a read-only file, a
// file-size limit, a source too large to edit; a file another window saved
// meanwhile; recent entries that open from any folder.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "tests/platform/ProcessTestKit.h"
#include "platform/SafeFile.h"
#include "suite/ui/ChangedFileQuestion.h"
#include "tests/micro/vorp/VorpTestKit.h"

namespace {

using namespace vorptest;
namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Opens Name in the window and adds a line, so that Save has work to do.
void OpenAndEdit(TVorp& v, const std::string& name) {
  v.FileAnswers = {v.Path(name)};
  v.Trigger("FileOpen");
  ASSERT_EQ(v.F().FileName(), v.Path(name));
  v.F().Editor()->appendPlainText(QStringLiteral("  NOP"));
  ASSERT_TRUE(v.F().Editor()->document()->isModified());
}

// The owner's write bit counts for root too, so this holds in CI.
TEST(VorpSaving, AReadOnlyFileIsRefusedWithAMessage) {
  TVorp v;
  v.WriteFile("locked.vx8", {"  HALT"});
  const std::string path = v.Path("locked.vx8");
  const std::string before = ReadBytes(path);
  OpenAndEdit(v, "locked.vx8");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  v.Boxes.clear();
  v.Trigger("FileSave");
  EXPECT_TRUE(
      v.HasBox("File system error, or insufficient autorization to save the file \"" + path + "\" at this location!"))
      << v.Boxes.size();
  EXPECT_TRUE(v.HasBox("the file is read-only"));
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(ModeOf(path), 0444u);
  EXPECT_TRUE(v.F().Editor()->document()->isModified());
  for (const auto& e : fs::directory_iterator(v.Dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".locked.vx8."), std::string::npos) << e.path();

  // Save As under another name keeps the work.
  v.FileAnswers = {v.Path("copy.vx8")};
  v.Trigger("FileSaveAs");
  EXPECT_EQ(v.F().FileName(), v.Path("copy.vx8"));
  EXPECT_FALSE(v.F().Editor()->document()->isModified());
  std::vector<std::string> lines;
  ASSERT_TRUE(vex8::ReadSourceFile(v.Path("copy.vx8"), lines));
  EXPECT_EQ(lines.back(), "  NOP");
}

// A save beyond the file-size limit in a process that starts as the
// programs do (the signal at its default, then the programs' own start
// step): the window tells the user and keeps the edits; without that step
// the signal would kill the process, and the child would not exit by itself.
TEST(VorpSaving, AFileSizeLimitIsAMessageNotAKill) {
  TVorp v;
  v.WriteFile("keep.vx8", {"  LD A,1", "  HALT"});
  const std::string before = ReadBytes(v.Path("keep.vx8"));
  OpenAndEdit(v, "keep.vx8");
  QStringList text;
  for (int i = 0; i < 600; ++i) text << QStringLiteral("  LD A,%1 ; line %2").arg(i % 200).arg(i);
  v.F().Editor()->appendPlainText(text.join(QLatin1Char('\n')));

  const pid_t child = testing_support::ForkChild([&] {
    ::signal(SIGXFSZ, SIG_DFL);
    platform::IgnoreFileSizeSignal();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    v.Boxes.clear();
    v.Trigger("FileSave");
    if (!v.HasBox("File system error, or insufficient autorization to save the file")) return 2;
    if (!v.HasBox(std::strerror(EFBIG))) return 3;
    if (!v.F().Editor()->document()->isModified()) return 4;
    return 0;
  });
  EXPECT_EQ(testing_support::WaitChild(child), 0) << "-1: killed by the signal";
  EXPECT_EQ(ReadBytes(v.Path("keep.vx8")), before);
  for (const auto& e : fs::directory_iterator(v.Dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".keep.vx8."), std::string::npos) << e.path();
}

// A source far larger than any program is refused before it is read, so the
// window stays responsive; the document shown before stays.
TEST(VorpSaving, ASourceTooLargeToEditIsRefusedWithAMessage) {
  TVorp v;
  v.WriteFile("small.vx8", {"  HALT"});
  OpenAndEdit(v, "small.vx8");
  v.F().Editor()->document()->setModified(false);
  const std::string huge = v.Path("huge.vx8");
  {
    std::ofstream out(huge, std::ios::binary);
    out << "  NOP\r\n";
  }
  fs::resize_file(huge, vex8::kMaxSourceFileBytes + 1);
  v.Boxes.clear();
  v.F().OpenDownLoadFile(huge, {.NotifyTitle = true});
  EXPECT_TRUE(v.HasBox("Error during reading of file \"" + huge + "\"")) << v.Boxes.size();
  EXPECT_TRUE(v.HasBox("it is too large (" + std::to_string(vex8::kMaxSourceFileBytes + 1) + " bytes"));
  EXPECT_NE(v.F().FileName(), huge);
  std::vector<std::string> lines;
  std::string error;
  EXPECT_FALSE(vex8::ReadSourceFile(huge, lines, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// Two windows on one file: B saves its change after A opened the file; A's
// save asks before it replaces B's work.  Yes overwrites, No saves A's text
// under another name, Cancel writes nothing and keeps A's edits.
TEST(VorpSaving, ASaveOverAFileAnotherWindowChangedAsksFirst) {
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
    TVorp a;
    a.WriteFile("shared.vx8", {"  HALT"});
    const std::string path = a.Path("shared.vx8");
    OpenAndEdit(a, "shared.vx8");
    {
      TVorp b;
      b.FileAnswers = {path};
      b.Trigger("FileOpen");
      ASSERT_EQ(b.F().FileName(), path);
      b.F().Editor()->appendPlainText(QStringLiteral("  LD A,7"));
      b.Boxes.clear();
      b.Trigger("FileSave");
      ASSERT_TRUE(b.Boxes.empty()) << b.Boxes[0].Text;  // nobody changed it under B
    }
    // B's end took its private settings store away: A's comes back.
    const std::string settings = a.SettingsFile();
    platform::SetSettingsFactory(
        [settings] { return std::make_unique<QSettings>(QString::fromStdString(settings), QSettings::IniFormat); });
    const std::string theirs = ReadBytes(path);
    ASSERT_NE(theirs.find("LD A,7"), std::string::npos);

    a.Boxes.clear();
    a.Answers = {c.Answer};
    a.FileAnswers = {a.Path("mine.vx8")};
    a.Trigger("FileSave");
    ASSERT_EQ(a.Boxes.size(), 1u) << "the save did not ask";
    EXPECT_EQ(a.Boxes[0].Text, suite::ChangedFileQuestion(path));
    EXPECT_EQ(a.Boxes[0].Flags, platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
    const std::string now = ReadBytes(path);
    if (c.Overwritten) {
      EXPECT_NE(now.find("NOP"), std::string::npos);
      EXPECT_EQ(now.find("LD A,7"), std::string::npos);
    } else {
      EXPECT_EQ(now, theirs) << "B's work is gone";
    }
    EXPECT_EQ(fs::exists(a.Path("mine.vx8")), c.SavedAs);
    if (c.SavedAs) {
      EXPECT_NE(ReadBytes(a.Path("mine.vx8")).find("NOP"), std::string::npos);
    }
    EXPECT_EQ(a.F().Editor()->document()->isModified(), !c.Overwritten && !c.SavedAs);
    if (!c.Overwritten && !c.SavedAs) continue;
    // Written by A and recorded: A's next save asks nothing.
    a.F().Editor()->appendPlainText(QStringLiteral("  HALT"));
    a.Boxes.clear();
    a.Trigger("FileSave");
    EXPECT_TRUE(a.Boxes.empty()) << a.Boxes[0].Text;
    EXPECT_FALSE(a.F().Editor()->document()->isModified());
  }
}

// A name given relative to the folder the program was started in enters the
// recent files as its full path, so the entry opens from any other folder.
TEST(VorpSaving, ARecentEntryOpensFromAnotherFolder) {
  const fs::path started = fs::current_path();
  for (const char* typed : {"prog.vx8", "./prog.vx8", "sub/../prog.vx8"}) {
    SCOPED_TRACE(typed);
    TVorp v;
    fs::create_directories(v.Dir.path() / "sub");
    v.WriteFile("prog.vx8", {"  HALT"});
    fs::current_path(v.Dir.path());
    v.F().OpenDownLoadFile(typed, {});
    EXPECT_EQ(v.F().RecentFiles()[1], v.Path("prog.vx8"));
    v.F().New();
    fs::current_path(started);
    v.Boxes.clear();
    v.Trigger("FileRecent1");
    EXPECT_TRUE(v.Boxes.empty()) << v.Boxes[0].Text;
    EXPECT_EQ(v.F().FileName(), v.Path("prog.vx8"));
  }
  fs::current_path(started);
}

}  // namespace
