// The circuit's file and other users of it: a save over a file someone else
// saved meanwhile, files that are no circuit refused at once saying why, and
// an oversized file refused with its size.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>

#include "circuit/database/CircuitFile.h"
#include "suite/ui/ChangedFileQuestion.h"
#include "tests/circuit/editor/ZelkTestKit.h"
#include "tests/common/NonRegularFiles.h"

namespace {

using namespace zelk;
using namespace zelk::ui;
namespace fs = std::filesystem;
using zelktest::TTestWindow;

class DocumentFiles : public ::testing::Test {
 protected:
  void SetUp() override { zelktest::App(); }

  zelktest::TTempSettings settings;
  testing_support::TTempDir files;
};

int ObjectsIn(const fs::path& file) {
  TCircuitDatabase db;
  if (!db.LoadFromFile(file.string())) return -1;
  return db.ItemCount();
}

// The window opened the demo circuit and added a gate; meanwhile another
// program saved the file with two more gates.  The window's Save asks
// first: Yes overwrites, No saves its circuit under another name, Cancel
// writes nothing and keeps the circuit modified.
TEST_F(DocumentFiles, ASaveOverAFileChangedOnDiskAsksFirst) {
  const fs::path file = files.path() / "shared.pbs";
  const fs::path mine = files.path() / "mine.pbs";
  int demo = 0;
  {
    TCircuitDatabase db;
    zelktest::BuildDemoCircuit(db);
    demo = db.ItemCount();
    ASSERT_TRUE(db.SaveToFile(file.string()));
  }
  struct TCase {
    const char* What;
    int Answer;
    int ObjectsInFile;  // afterwards, over the demo's
    bool SavedAs;
  } cases[] = {
      {"overwrite", platform::IDYES, 1, false},
      {"save under another name", platform::IDNO, 2, true},
      {"cancel", platform::IDCANCEL, 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    {
      TCircuitDatabase db;
      zelktest::BuildDemoCircuit(db);
      ASSERT_TRUE(db.SaveToFile(file.string()));
    }
    fs::remove(mine);
    TTestWindow w;
    TMainWindow& form = w.Form();
    form.OpenDownLoadFile(file.string(), {.NotifyTitle = true});
    ASSERT_EQ(form.Database().ItemCount(), demo);
    ASSERT_NE(zelktest::Insert(form.Database(), kindAnd2, {50, 100}), nullptr);
    ASSERT_TRUE(form.Database().Modified());
    {
      // Another program's save of the same file.
      TCircuitDatabase other;
      ASSERT_TRUE(other.LoadFromFile(file.string()));
      ASSERT_NE(zelktest::Insert(other, kindAnd2, {50, 120}), nullptr);
      ASSERT_NE(zelktest::Insert(other, kindAnd2, {80, 120}), nullptr);
      ASSERT_TRUE(other.SaveToFile(file.string()));
    }
    ASSERT_EQ(ObjectsIn(file), demo + 2);

    w.Boxes->Boxes.clear();
    w.Boxes->Answers = {c.Answer};
    *w.FileAnswers = {mine.string()};
    form.Action("FileSave")->trigger();
    ASSERT_FALSE(w.Boxes->Boxes.empty()) << "the save did not ask";
    EXPECT_EQ(w.Boxes->Boxes[0].Text, suite::ChangedFileQuestion(file.string()));
    EXPECT_EQ(w.Boxes->Boxes[0].Flags, platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
    EXPECT_EQ(ObjectsIn(file), demo + c.ObjectsInFile);
    EXPECT_EQ(fs::exists(mine), c.SavedAs);
    if (c.SavedAs) {
      EXPECT_EQ(ObjectsIn(mine), demo + 1);
    }
    const bool written = c.Answer != platform::IDCANCEL;
    EXPECT_EQ(form.Database().Modified(), !written);
    if (!written) continue;
    // Written by the window and recorded: its next save asks nothing.
    ASSERT_NE(zelktest::Insert(form.Database(), kindAnd2, {80, 100}), nullptr);
    w.Boxes->Boxes.clear();
    form.Action("FileSave")->trigger();
    EXPECT_TRUE(w.Boxes->Boxes.empty()) << w.Boxes->Boxes[0].Text;
    EXPECT_FALSE(form.Database().Modified());
  }
}

// What is no circuit file keeps the load error and says why, at once; the
// demo circuit followed by 256 MB of 0xFF is refused with its size instead
// of freezing the window while it is parsed.
TEST_F(DocumentFiles, AFileThatIsNoCircuitIsRefusedAtOnceSayingWhy) {
  const std::vector<std::string> odd = testing_support::MakeNonRegularFiles(files.path(), "pbs");
  ASSERT_EQ(odd.size(), 3u);
  fs::create_directory(files.path() / "folder.pbs");
  const fs::path oversized = files.path() / "ex1.pbs";
  fs::copy_file(testing_support::SourceDir() / "resources" / "lessons" / "demo" / "ex1.pbs", oversized);
  const uintmax_t demoSize = fs::file_size(oversized);
  {
    std::ofstream out(oversized, std::ios::binary | std::ios::app);
    const std::string block(1 << 20, '\xFF');
    for (int i = 0; i < 256; ++i) out << block;
  }
  const uintmax_t size = demoSize + (uintmax_t{256} << 20);
  struct TCase {
    std::string Path;
    std::string Shown;
    std::string Reason;
  } cases[] = {
      {(files.path() / "folder.pbs").string(), "folder.pbs", "it is a folder"},
      {odd[0], "fifo.pbs", "it is a FIFO, not a regular file"},
      {odd[1], "zero.pbs", "it is a device, not a regular file"},
      {odd[2], "zero", "it is a device, not a regular file"},
      {(files.path() / "missing.pbs").string(), "missing.pbs", "No such file or directory"},
      {oversized.string(), "ex1.pbs",
       "it is too large (" + std::to_string(size) + " bytes; a circuit file holds at most " +
           std::to_string(kMaxCircuitFileBytes) + " bytes)"},
  };
  TTestWindow w;
  TMainWindow& form = w.Form();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    w.Boxes->Boxes.clear();
    QElapsedTimer clock;
    clock.start();
    {
      testing_support::TWatchdog watchdog(20, "ZELK opens " + c.Path);
      form.OpenDownLoadFile(c.Path, {.NotifyTitle = true});
    }
    EXPECT_LT(clock.elapsed(), 1000) << "the window waited";
    ASSERT_EQ(w.Boxes->Boxes.size(), 1u);
    EXPECT_EQ(w.Boxes->Boxes[0].Text, "Error loading the circuit file: \r\n\"" + c.Shown +
                                          "\"\r\n\r\nThe file could not be read: " + c.Reason + ".");
    EXPECT_TRUE(form.Database().IsEmpty());
    EXPECT_EQ(form.windowTitle().toStdString(), "Digital Circuit Simulator - [Unnamed]");
  }
}

}  // namespace
