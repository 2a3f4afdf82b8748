// What a document's file was when it was read or written, and whether a save
// would now replace someone else's change; and the reader that refuses what
// is no document, saying why.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/FileStamp.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/common/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using platform::TKnownFile;
using testing_support::TTempDir;

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// What happens to the recorded file (or which name is saved to) between the
// read and the save, and whether the save must ask.
struct TChangeCase {
  const char* What;
  std::function<void(const fs::path& file, const fs::path& folder)> Change;
  const char* SavedName;  // relative to the folder; "" is the recorded file
  bool Asks;
};

TEST(KnownFile, ASaveAsksOnlyWhenTheRecordedFileChangedOnDisk) {
  const TChangeCase cases[] = {
      {"nothing changed", [](const fs::path&, const fs::path&) {}, "", false},
      {"another window saved it (new file renamed over it)",
       [](const fs::path& f, const fs::path&) { ASSERT_TRUE(platform::ReplaceFileAtomically(f.string(), "theirs!")); },
       "", true},
      {"written in place, same size",
       [](const fs::path& f, const fs::path&) {
         // Same inode and size: only the time tells.
         struct stat before {};
         ::stat(f.c_str(), &before);
         Write(f, "THEIRS");
         timespec times[2] = {before.st_atim, before.st_mtim};
         times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
         ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
       },
       "", true},
      {"appended to in place", [](const fs::path& f, const fs::path&) { std::ofstream(f, std::ios::app) << "more"; },
       "", true},
      {"deleted: nothing to lose", [](const fs::path& f, const fs::path&) { fs::remove(f); }, "", false},
      {"saved under another name", [](const fs::path&, const fs::path& d) { Write(d / "other.txt", "x"); }, "other.txt",
       false},
      {"the same name spelled another way",
       [](const fs::path& f, const fs::path&) { ASSERT_TRUE(platform::ReplaceFileAtomically(f.string(), "x")); },
       "sub/../mine.txt", true},
  };
  for (const TChangeCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    fs::create_directories(dir.path() / "sub");
    const fs::path file = dir.path() / "mine.txt";
    Write(file, "mine!!");
    TKnownFile known;
    known.Record(file.string(), platform::FileStampOf(file.string()));
    c.Change(file, dir.path());
    const std::string saved = *c.SavedName ? (dir.path() / c.SavedName).string() : file.string();
    EXPECT_EQ(known.ChangedOnDisk(saved), c.Asks);
    // Once written and recorded again, the next save asks nothing.
    ASSERT_TRUE(platform::ReplaceFileAtomically(saved, "mine, saved"));
    known.Record(saved);
    EXPECT_FALSE(known.ChangedOnDisk(saved));
  }
}

TEST(KnownFile, ANewDocumentHasNoFileToAskAbout) {
  TTempDir dir;
  const fs::path file = dir.path() / "a.txt";
  Write(file, "a");
  TKnownFile known;
  EXPECT_FALSE(known.ChangedOnDisk(file.string()));
  known.Record(file.string(), {});  // read before it existed
  EXPECT_TRUE(known.ChangedOnDisk(file.string()));
  known.Forget();
  EXPECT_FALSE(known.ChangedOnDisk(file.string()));
}

// A link as the document's name: the save replaces the file it leads to, so
// that file's changes count.
TEST(KnownFile, ALinkAsTheNameWatchesTheFileItLeadsTo) {
  TTempDir dir;
  const fs::path target = dir.path() / "target.txt";
  const fs::path link = dir.path() / "link.txt";
  Write(target, "one");
  fs::create_symlink(target, link);
  TKnownFile known;
  known.Record(link.string(), platform::FileStampOf(link.string()));
  EXPECT_FALSE(known.ChangedOnDisk(link.string()));
  ASSERT_TRUE(platform::ReplaceFileAtomically(target.string(), "two, longer"));
  EXPECT_TRUE(known.ChangedOnDisk(link.string()));
}

TEST(RegularFile, WhatIsNoDocumentIsRefusedAtOnceSayingWhy) {
  TTempDir dir;
  const std::vector<std::string> odd = testing_support::MakeNonRegularFiles(dir.path(), "doc");
  ASSERT_EQ(odd.size(), 3u);
  Write(dir.path() / "big.doc", std::string(101, 'x'));
  Write(dir.path() / "fits.doc", std::string(100, 'x'));
  fs::create_directory(dir.path() / "folder.doc");
  struct TCase {
    std::string Path;
    bool Reads;
    std::string Reason;
  } cases[] = {
      {(dir.path() / "fits.doc").string(), true, ""},
      {(dir.path() / "folder.doc").string(), false, "it is a folder"},
      {odd[0], false, "it is a FIFO, not a regular file"},
      {odd[1], false, "it is a device, not a regular file"},
      {odd[2], false, "it is a device, not a regular file"},
      {(dir.path() / "missing.doc").string(), false, "No such file or directory"},
      {(dir.path() / "big.doc").string(), false, "it is too large (101 bytes; a test file holds at most 100 bytes)"},
      {"", false, "No such file or directory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    testing_support::TWatchdog watchdog(20, "reading " + c.Path);
    std::string bytes = "old", reason;
    platform::TFileStamp stamp;
    EXPECT_EQ(platform::ReadRegularFile(c.Path, 100, "a test file", bytes, reason, &stamp), c.Reads);
    EXPECT_EQ(reason, c.Reason);
    EXPECT_EQ(bytes.size(), c.Reads ? 100u : 0u);
    EXPECT_EQ(stamp.Exists, c.Reads);
    std::string checked;
    EXPECT_EQ(platform::CheckRegularFile(c.Path, 100, "a test file", checked), c.Reads);
    EXPECT_EQ(checked, c.Reason);
  }
}

}  // namespace
