// The lesson folder of a page and what may be opened below it, on real
// folders with links out of the lesson, a FIFO and a lesson set.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "browsers/LessonFolders.h"
#include "tests/common/TestPaths.h"

using browsers::LessonFolderOf;
using browsers::LiesInside;
using browsers::OpenLessonFile;

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

struct LessonFolders : ::testing::Test {
  void SetUp() override {
    root = fs::canonical(dir.path());
    home = root / "home";
    WriteFile(home / "secret.txt", "secret");
    WriteFile(home / "set" / browsers::kLessonSetMarker, "");
    WriteFile(home / "set" / "style.css", "body {}");
    WriteFile(home / "set" / "one" / "page.htm", "one");
    WriteFile(home / "set" / "one" / "inner" / "set2" / browsers::kLessonSetMarker, "");
    WriteFile(home / "set" / "one" / "inner" / "set2" / "deep" / "page.htm", "deep");
    WriteFile(home / "plain" / "page.htm", "plain");
    WriteFile(home / "plain" / "pics" / "a.png", "png");
    fs::create_symlink(home / "secret.txt", home / "plain" / "secret.htm");
    fs::create_symlink("/etc/passwd", home / "plain" / "passwd.htm");
    fs::create_symlink("/dev/zero", home / "plain" / "zero.htm");
    fs::create_directory_symlink(home, home / "plain" / "up");
    fs::create_symlink("pics/a.png", home / "plain" / "same.png");
    fs::create_directory_symlink(home / "plain", root / "linked");
    mkfifo((home / "plain" / "fifo.htm").c_str(), 0600);
  }
  testing_support::TTempDir dir;
  fs::path root, home;
};

}  // namespace

TEST_F(LessonFolders, APageLessonIsItsFolderOrTheNearestLessonSetBelowTheHome) {
  struct TCaseType {
    fs::path page;
    fs::path home;
    std::optional<fs::path> folder;
  };
  const std::vector<TCaseType> cases = {
      {home / "plain" / "page.htm", home, home / "plain"},
      {home / "plain" / "missing.htm", home, home / "plain"},
      {home / "set" / "one" / "page.htm", home, home / "set"},
      {home / "set" / "one" / "inner" / "set2" / "deep" / "page.htm", home, home / "set" / "one" / "inner" / "set2"},
      // A marker that would take in the whole home folder counts for nothing.
      {home / "set" / "one" / "page.htm", home / "set" / "one", home / "set" / "one"},
      {home / "set" / "one" / "page.htm", home / "set", home / "set" / "one"},
      // Through a linked folder: the real folder.
      {root / "linked" / "page.htm", home, home / "plain"},
      {home / "gone" / "page.htm", home, std::nullopt},
  };
  for (const TCaseType& c : cases) {
    const auto folder = LessonFolderOf(c.page.string(), c.home.string());
    ASSERT_EQ(folder.has_value(), c.folder.has_value()) << c.page;
    if (folder) {
      EXPECT_EQ(*folder, c.folder->string()) << c.page;
    }
  }
}

TEST_F(LessonFolders, OnlyPlainFilesWhoseRealPathLiesInsideAreOpened) {
  const std::string plain = (home / "plain").string();
  struct TCaseType {
    std::string relative;
    bool opens;
  };
  const std::vector<TCaseType> cases = {
      {"/page.htm", true},         {"pics/a.png", true},          {"/same.png", true},
      {"/../secret.txt", false},   {"/pics/../../secret.txt", false}, {"/secret.htm", false},
      {"/passwd.htm", false},      {"/up/secret.txt", false},     {"/zero.htm", false},
      {"/fifo.htm", false},        {"/pics", false},              {"/", false},
      {"/missing.htm", false},     {std::string("/page.htm\0x", 11), false},
  };
  for (const TCaseType& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const int fd = OpenLessonFile(plain, c.relative);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.relative << " waited";
    EXPECT_EQ(fd >= 0, c.opens) << c.relative;
    if (fd >= 0) {
      EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << c.relative;
      close(fd);
    }
  }
  EXPECT_LT(OpenLessonFile("relative/folder", "page.htm"), 0);
}

TEST_F(LessonFolders, APageInTheHomeFolderOrAboveReadsOnlyItself) {
  EXPECT_TRUE(browsers::ServedAlone(home.string(), home.string()));
  EXPECT_TRUE(browsers::ServedAlone(root.string(), home.string()));
  EXPECT_TRUE(browsers::ServedAlone("/", home.string()));
  EXPECT_FALSE(browsers::ServedAlone((home / "plain").string(), home.string()));
  EXPECT_FALSE(browsers::ServedAlone((root / "elsewhere").string(), home.string()));
  // The home folder reached through a link counts as the home folder.
  fs::create_directory_symlink(home, root / "home-link");
  EXPECT_TRUE(browsers::ServedAlone(home.string(), (root / "home-link").string()));
}

TEST(LessonFolderPaths, InsideMeansTheFolderOrBelowIt) {
  EXPECT_TRUE(LiesInside("/a/b", "/a/b"));
  EXPECT_TRUE(LiesInside("/a/b/c", "/a/b"));
  EXPECT_FALSE(LiesInside("/a/bc", "/a/b"));
  EXPECT_FALSE(LiesInside("/a", "/a/b"));
  EXPECT_TRUE(LiesInside("/anything", "/"));
  EXPECT_FALSE(LiesInside("relative", "/"));
  EXPECT_FALSE(LiesInside("/a", ""));
}
