// The emulator window's files when the system says no: a read-only file, a
// file-size limit, a source too large to edit.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "tests/platform/ProcessTestKit.h"
#include "platform/SafeFile.h"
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
  EXPECT_TRUE(v.HasBox("File system error, or insufficient autorization to save the file \"" + path +
                       "\" at this location!"))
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

}  // namespace
