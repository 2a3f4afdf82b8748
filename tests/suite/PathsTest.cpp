/*
 * Checks how file names and addresses are told apart, completed and resolved, and which folders
 * the suite falls back to. The table tests pass plain texts and compare the resulting text
 * exactly. The folder tests work on real directories and change HOME, TMPDIR and the documents
 * variable through a guard object that restores them at the end of its scope.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "suite/Services.h"
#include "tests/common/TestPaths.h"

using namespace suite;

// A file address counts as local: the answer is false and the name is rewritten to its path. The
// slashes or backslashes after the scheme become one slash, while backslashes further in stay.
// Real addresses are left untouched, including their case.
TEST(Paths, IsURLKnowsTheSchemesAndStripsFileAddresses) {
  struct TCaseType {
    const char* name;
    bool url;
    const char* after;
  };
  const TCaseType cases[] = {
      {"http://srv/x/a.pbs", true, "http://srv/x/a.pbs"},
      {"HTTPS://srv/a.pbs", true, "HTTPS://srv/a.pbs"},
      {"http:\\\\srv\\a.pbs", true, "http:\\\\srv\\a.pbs"},
      {"ftp://h/f", true, "ftp://h/f"},
      {"mailto:someone@example.org", true, "mailto:someone@example.org"},
      {"news:group", true, "news:group"},
      {"res://x", true, "res://x"},
      {"file:///home/u/a.pbs", false, "/home/u/a.pbs"},
      {"FILE:\\\\\\home\\u\\a.pbs", false, "/home\\u\\a.pbs"},
      {"/home/u/a.pbs", false, "/home/u/a.pbs"},
      {"https:/one-slash", false, "https:/one-slash"},
      {"", false, ""},
  };
  for (const TCaseType& c : cases) {
    // IsURL changes its argument, so each row works on a copy.
    std::string name = c.name;
    EXPECT_EQ(IsURL(name), c.url) << c.name;
    EXPECT_EQ(name, c.after) << c.name;
  }
}

// Empty arguments, options with a dash, suite parameters and texts with a double bar are passed
// over. A local name without an extension gets the given one; the dot in "dir.v2/chart" belongs to
// the folder and does not count. An address is returned without any addition.
TEST(Paths, TheCommandLineFileIsNoOptionAndNoSuiteParameter) {
  struct TCaseType {
    std::vector<std::string> args;
    const char* file;
  };
  const TCaseType cases[] = {
      {{"::::Inst=gant.User_0052448F"}, ""},
      {{"::::Inst=nobody", "/home/u/lesson"}, "/home/u/lesson.fsm"},
      {{"-x", "a.fsm"}, "a.fsm"},
      {{"", "-x", "dir.v2/chart"}, "dir.v2/chart.fsm"},
      {{"x||Sub"}, ""},
      {{"http://srv/chart"}, "http://srv/chart"},
      {{"file:///home/u/c"}, "/home/u/c.fsm"},
      {{}, ""},
  };
  for (const TCaseType& c : cases)
    EXPECT_EQ(CommandLineFile(c.args, "fsm"), c.file) << ::testing::PrintToString(c.args);
}

TEST(Paths, RelativeNamesResolveAgainstAUrlBase) {
  const std::string base = "http://srv/x/y/";
  struct TCaseType {
    const char* name;
    const char* result;
  };
  const TCaseType cases[] = {
      {"..\\b\\c.htm", "http://srv/x/b/c.htm"}, {".\\c.htm", "http://srv/x/y/c.htm"},
      {"../b/c.htm", "http://srv/x/b/c.htm"},   {"C:\\c.htm", "http://srv/x/y/c.htm"},
      {"/c.htm", "http://srv/x/y/c.htm"},       {"sub\\", "http://srv/x/y/sub"},
      {"sub//", "http://srv/x/y/sub"},          {"sub/.", "http://srv/x/y/sub"},
      {"a//b.htm", "http://srv/x/y/a/b.htm"},   {".profile", "http://srv/x/y/.profile"},
      {"../../../c.htm", "http://c.htm"},       {"https://other/z.htm", "https://other/z.htm"},
  };
  for (const TCaseType& c : cases) {
    std::string result;
    ResolveFileName(c.name, base, result);
    EXPECT_EQ(result, c.result) << c.name;
  }
  std::string result;
  // The base is trimmed and its backslashes are turned, and its last part counts as a folder even
  // without a slash at the end.
  ResolveFileName("c.htm", "  http:\\\\srv\\x  ", result);
  EXPECT_EQ(result, "http://srv/x/c.htm");
  ResolveFileName("   ", base, result);
  EXPECT_EQ(result, "");
}

TEST(Paths, RelativeNamesResolveAgainstALocalFolderWithoutMovingTheCurrentFolder) {
  testing_support::TTempDir dir;
  // The current folder belongs to the whole process, so it is noted here and compared at the end.
  const auto cwd = std::filesystem::current_path();
  const std::string folder = dir.path().string();
  std::string result;
  // No folder "sub" exists here; the step in and out is resolved in the text alone.
  ResolveFileName("sub\\..\\a.pbs", folder, result);
  EXPECT_EQ(result, (dir.path() / "a.pbs").string());
  ResolveFileName("./b/c.pbs", folder + "/", result);
  EXPECT_EQ(result, (dir.path() / "b" / "c.pbs").string());
  ResolveFileName("/abs/d.pbs", folder, result);
  EXPECT_EQ(result, "/abs/d.pbs");
  ResolveFileName("file:///abs/e.pbs", "", result);
  EXPECT_EQ(result, "/abs/e.pbs");
  // An empty base stands for the current folder.
  ResolveFileName("f.pbs", "", result);
  EXPECT_EQ(result, (cwd / "f.pbs").string());
  ResolveFileName("g.pbs", "file:///base/dir", result);
  EXPECT_EQ(result, "/base/dir/g.pbs");
  EXPECT_EQ(std::filesystem::current_path(), cwd);
}

TEST(Paths, TemporaryAndDocumentsFolders) {
  std::string temp, documents;
  GetTempFolder(temp);
  ASSERT_FALSE(temp.empty());
  // Callers can append a file name directly to the temporary folder.
  EXPECT_EQ(temp.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(temp));
  GetMyDocumentsFolder(documents);
  EXPECT_TRUE(std::filesystem::is_directory(documents));
}

namespace {

// Sets an environment variable (or unsets it for nullptr) for as long as it
// lives.
class TEnvironmentValue {
 public:
  TEnvironmentValue(const char* name, const char* value) : name_(name) {
    // The value is copied because the pointer from getenv may not survive the setenv below. The
    // flag keeps a variable that was set but empty apart from one that was not set.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~TEnvironmentValue() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace

// The folder a first Save As starts in: the documents folder, else the home
// folder; never the temporary folder, which the next start of the machine
// empties.
TEST(Paths, TheDocumentsFolderFallsBackToTheHomeFolder) {
  testing_support::TTempDir home;
  const std::string documents = (home.path() / "Documents").string();
  const std::string own = (home.path() / "mine").string();
  std::filesystem::create_directories(own);
  struct TCase {
    const char* What;
    bool MakeDocuments;
    const char* Xdg;
    std::string Expected;
  } cases[] = {
      {"home without Documents", false, nullptr, home.path().string()},
      {"home with Documents", true, nullptr, documents},
      {"the user's own documents folder", true, own.c_str(), own},
      {"an own documents folder that is gone", false, "/nonexistent/docs", home.path().string()},
  };
  TEnvironmentValue tmp("TMPDIR", home.path().string().c_str());
  TEnvironmentValue homeValue("HOME", home.path().string().c_str());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The folder made for an earlier row would otherwise change the result of this one.
    std::filesystem::remove_all(documents);
    if (c.MakeDocuments) std::filesystem::create_directories(documents);
    // Lives for one round only, so each row starts from the original value; nullptr unsets the
    // variable.
    TEnvironmentValue xdg("XDG_DOCUMENTS_DIR", c.Xdg);
    std::string folder;
    GetMyDocumentsFolder(folder);
    EXPECT_EQ(folder, c.Expected);
  }
  // A home that is gone: the user's home from the system, never the
  // temporary folder.
  {
    testing_support::TTempDir temp;
    // The temporary folder is a place of its own here, so falling back to it would show up as an
    // equal path.
    TEnvironmentValue tmpdir("TMPDIR", temp.path().string().c_str());
    TEnvironmentValue gone("HOME", "/nonexistent/home");
    TEnvironmentValue xdg("XDG_DOCUMENTS_DIR", nullptr);
    std::string folder, tempFolder;
    GetMyDocumentsFolder(folder);
    GetTempFolder(tempFolder);
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    // GetTempFolder ends its result with a slash, so the folder is compared both with and without
    // one.
    EXPECT_NE(folder + "/", tempFolder);
    EXPECT_NE(folder, tempFolder);
  }
}

// The recent-files entry of an opened name: an address as given, a local
// name by the full path the open resolved, whatever folder the program was
// started in.
TEST(Paths, ARecentEntryIsTheAddressOrTheFullPath) {
  // An address keeps its own spelling, because its local file is just a download in a temporary
  // folder. Other names, file addresses among them, take the resolved path.
  struct TCase {
    const char* Name;
    const char* Local;
    const char* Entry;
  } cases[] = {
      {"toggle.fsm", "/home/u/lesson/toggle.fsm", "/home/u/lesson/toggle.fsm"},
      {"./sub/../toggle.fsm", "/home/u/toggle.fsm", "/home/u/toggle.fsm"},
      {"../up.vx8", "/home/up.vx8", "/home/up.vx8"},
      {"/abs/a.pbs", "/abs/a.pbs", "/abs/a.pbs"},
      {"file:///abs/b.pbs", "/abs/b.pbs", "/abs/b.pbs"},
      {"http://srv/lesson/c.pbs", "/tmp/molvo-download-ab12cd/c.pbs", "http://srv/lesson/c.pbs"},
      {"HTTPS://srv/d.fsm", "/tmp/molvo-download-ef34gh/d.fsm", "HTTPS://srv/d.fsm"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RecentFileEntry(c.Name, c.Local), c.Entry);
  }
}
