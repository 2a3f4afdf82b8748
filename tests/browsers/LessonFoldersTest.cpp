// The lesson folder of a page and what may be opened below it, on real
// folders with links out of the lesson, a FIFO and a lesson set.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Creates the missing parent folders first, so a test can name a deep path at once. An existing
// file is overwritten.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Builds a fresh tree for each test: a lesson set with a second set nested in it, a plain lesson
// folder, and links that lead out of that folder. The home folder lies one level below root, which
// leaves room for paths above and beside it.
struct LessonFolders : ::testing::Test {
  void SetUp() override {
    // The expected folders are compared as text with resolved paths, so the temporary folder's own
    // path must be free of links.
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
    // A relative target is resolved from the link's own folder, so this one ends at
    // plain/pics/a.png. It is the one file link in the folder that stays inside, and it shows that
    // links as such are not refused.
    fs::create_symlink("pics/a.png", home / "plain" / "same.png");
    fs::create_directory_symlink(home / "plain", root / "linked");
    // Opening a FIFO for reading normally blocks until somebody writes to it; nobody does here, so
    // a plain open would hang the test.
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
  // A missing page still has a lesson as long as its folder exists, while a missing folder gives
  // none. For the page below set2 two markers lie on the way up, and the nearer one wins.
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
    // Ends the test on a mismatch, so c.folder surely holds a value when it is dereferenced below.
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
  // The leading slash is optional. The last entry gives its length of 11 so that the zero byte and
  // the x behind it are kept; a reader that stopped at the zero byte would see /page.htm and open
  // it.
  const std::vector<TCaseType> cases = {
      {"/page.htm", true},
      {"pics/a.png", true},
      {"/same.png", true},
      {"/../secret.txt", false},
      {"/pics/../../secret.txt", false},
      {"/secret.htm", false},
      {"/passwd.htm", false},
      {"/up/secret.txt", false},
      {"/zero.htm", false},
      {"/fifo.htm", false},
      {"/pics", false},
      {"/", false},
      {"/missing.htm", false},
      {std::string("/page.htm\0x", 11), false},
  };
  for (const TCaseType& c : cases) {
    // The time is taken around the open alone: the FIFO and the link to /dev/zero have to be
    // turned down without waiting for data.
    const auto started = std::chrono::steady_clock::now();
    const int fd = OpenLessonFile(plain, c.relative);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.relative << " waited";
    EXPECT_EQ(fd >= 0, c.opens) << c.relative;
    if (fd >= 0) {
      // The close-on-exec flag keeps the descriptor from leaking into programs started while the
      // file is open.
      EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << c.relative;
      close(fd);
    }
  }
  // The lesson folder must be an absolute path; a relative one is refused whatever the file is.
  EXPECT_LT(OpenLessonFile("relative/folder", "page.htm"), 0);
}

TEST_F(LessonFolders, APageInTheHomeFolderOrAboveReadsOnlyItself) {
  EXPECT_TRUE(browsers::ServedAlone(home.string(), home.string()));
  EXPECT_TRUE(browsers::ServedAlone(root.string(), home.string()));
  EXPECT_TRUE(browsers::ServedAlone("/", home.string()));
  EXPECT_FALSE(browsers::ServedAlone((home / "plain").string(), home.string()));
  // This folder does not exist and lies beside the home folder, not above it, so sharing a parent
  // with the home is not enough to be served alone.
  EXPECT_FALSE(browsers::ServedAlone((root / "elsewhere").string(), home.string()));
  // The home folder reached through a link counts as the home folder.
  fs::create_directory_symlink(home, root / "home-link");
  EXPECT_TRUE(browsers::ServedAlone(home.string(), (root / "home-link").string()));
}

TEST(LessonFolderPaths, InsideMeansTheFolderOrBelowIt) {
  EXPECT_TRUE(LiesInside("/a/b", "/a/b"));
  EXPECT_TRUE(LiesInside("/a/b/c", "/a/b"));
  // The comparison goes by whole path components: /a/bc starts with the same characters as /a/b
  // but is a sibling. An empty folder, tested last, contains nothing.
  EXPECT_FALSE(LiesInside("/a/bc", "/a/b"));
  EXPECT_FALSE(LiesInside("/a", "/a/b"));
  EXPECT_TRUE(LiesInside("/anything", "/"));
  EXPECT_FALSE(LiesInside("relative", "/"));
  EXPECT_FALSE(LiesInside("/a", ""));
}

// A lesson's root is an allow-list: a marked lesson set, else a folder of the
// page's own, else the page alone with its saved parts.  General folders
// (home, standard user folders, temporary folders, the root) and folders
// above them are never a page's own, and a marker there counts for nothing.
TEST_F(LessonFolders, ALessonRootIsALessonSetAFolderOfItsOwnOrThePageAlone) {
  const fs::path downloads = home / "Downloads", desk = home / "Schreibtisch", tmp = root / "tmp";
  WriteFile(downloads / "lone.htm", "lone");
  WriteFile(downloads / "lone_files" / "style.css", "body {}");
  WriteFile(downloads / "bare.htm", "bare");
  WriteFile(downloads / "course" / "page.htm", "course");
  WriteFile(desk / "page.htm", "desk");
  WriteFile(desk / browsers::kLessonSetMarker, "");
  WriteFile(tmp / "page.htm", "tmp");
  WriteFile(tmp / "unpacked" / "page.htm", "unpacked");
  WriteFile(home / "page.htm", "home");
  fs::create_directories(downloads / "elsewhere");
  fs::create_directory_symlink(downloads / "elsewhere", downloads / "linked_files");
  WriteFile(downloads / "linked.htm", "linked");
  // The list may name a folder that does not exist, as its last entry shows, without upsetting the
  // others.
  const std::vector<std::string> general = {home.string(), downloads.string(),         desk.string(), tmp.string(),
                                            "/",           (root / "missing").string()};
  struct TCaseType {
    fs::path page;
    fs::path folder;
    bool alone;
    std::string parts;
  };
  // The parts folder is the page's name without its extension plus _files: lone.htm has
  // lone_files. The page directly in root was never written, and root is not in the list, but it
  // lies above listed folders and so is no lesson folder either.
  const std::vector<TCaseType> cases = {
      {home / "plain" / "page.htm", home / "plain", false, ""},
      {home / "set" / "one" / "page.htm", home / "set", false, ""},
      {downloads / "course" / "page.htm", downloads / "course", false, ""},
      {tmp / "unpacked" / "page.htm", tmp / "unpacked", false, ""},
      {downloads / "lone.htm", downloads, true, "lone_files"},
      {downloads / "bare.htm", downloads, true, ""},
      // Parts that are a link could lead anywhere.
      {downloads / "linked.htm", downloads, true, ""},
      // A marker in a general folder makes no lesson set of it.
      {desk / "page.htm", desk, true, ""},
      {tmp / "page.htm", tmp, true, ""},
      {home / "page.htm", home, true, ""},
      {root / "page.htm", root, true, ""},
  };
  for (const TCaseType& c : cases) {
    const auto lesson = browsers::LessonRootOf(c.page.string(), general);
    ASSERT_TRUE(lesson.has_value()) << c.page;
    EXPECT_EQ(lesson->Folder, c.folder.string()) << c.page;
    EXPECT_EQ(lesson->Alone, c.alone) << c.page;
    // Page is filled just for a page served alone; for a whole lesson folder it stays empty.
    EXPECT_EQ(lesson->Page, c.alone ? c.page.filename().string() : std::string()) << c.page;
    EXPECT_EQ(lesson->Parts, c.parts) << c.page;
  }
  EXPECT_FALSE(browsers::LessonRootOf((home / "gone" / "page.htm").string(), general).has_value());
  // A general folder reached through a link is still that folder.
  fs::create_directory_symlink(downloads, root / "dl-link");
  EXPECT_TRUE(browsers::LessonRootOf((downloads / "lone.htm").string(), {(root / "dl-link").string()})->Alone);
}

// A hard link inside the lesson may be a private file's second name: a file
// with more than one link is never opened.
TEST_F(LessonFolders, AFileWithASecondNameIsNotOpened) {
  fs::create_hard_link(home / "secret.txt", home / "plain" / "hard.htm");
  EXPECT_LT(OpenLessonFile((home / "plain").string(), "/hard.htm"), 0);
  // Takes away the other name of the same file. Its link count falls from 2 to 1, and hard.htm
  // opens although its content and path are unchanged.
  fs::remove(home / "secret.txt");
  const int fd = OpenLessonFile((home / "plain").string(), "/hard.htm");
  EXPECT_GE(fd, 0) << "a single name again";
  if (fd >= 0) close(fd);
}

TEST_F(LessonFolders, APageNeverShownSaysWhy) {
  fs::create_directories(home / "plain" / "chapter.htm");
  // The second name lies outside the lesson folder. It still makes page.htm a linked file, because
  // the link count belongs to the file and not to one of its names.
  fs::create_hard_link(home / "plain" / "page.htm", home / "second-name.htm");
  struct TCaseType {
    fs::path page;
    browsers::TPageProblem problem;
  };
  // The kind of file decides, not the name: a picture passes, a folder called chapter.htm does
  // not, and zero.htm is judged by the device its link leads to.
  const std::vector<TCaseType> cases = {
      {home / "plain" / "pics" / "a.png", browsers::TPageProblem::None},
      {home / "plain" / "missing.htm", browsers::TPageProblem::Missing},
      {home / "plain" / "chapter.htm", browsers::TPageProblem::Folder},
      {home / "plain" / "fifo.htm", browsers::TPageProblem::NotAFile},
      {home / "plain" / "zero.htm", browsers::TPageProblem::NotAFile},
      {home / "plain" / "page.htm", browsers::TPageProblem::Linked},
  };
  for (const TCaseType& c : cases) {
    int error = -1;
    EXPECT_EQ(browsers::CheckLocalPage(c.page.string(), error), c.problem) << c.page;
  }
  // The superuser may read files whatever their permission bits say, so the refusal can be
  // provoked for ordinary users alone.
  if (geteuid() != 0) {
    WriteFile(home / "closed.htm", "closed");
    fs::permissions(home / "closed.htm", fs::perms::none);
    int error = 0;
    EXPECT_EQ(browsers::CheckLocalPage((home / "closed.htm").string(), error), browsers::TPageProblem::Unreadable);
    EXPECT_EQ(error, EACCES);
  }
}
