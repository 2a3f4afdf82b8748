#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "suite/Services.h"
#include "tests/common/TestPaths.h"

using namespace suite;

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
    std::string name = c.name;
    EXPECT_EQ(IsURL(name), c.url) << c.name;
    EXPECT_EQ(name, c.after) << c.name;
  }
}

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
  for (const TCaseType& c : cases) EXPECT_EQ(CommandLineFile(c.args, "fsm"), c.file) << ::testing::PrintToString(c.args);
}

TEST(Paths, RelativeNamesResolveAgainstAUrlBase) {
  const std::string base = "http://srv/x/y/";
  struct TCaseType {
    const char* name;
    const char* result;
  };
  const TCaseType cases[] = {
      {"..\\b\\c.htm", "http://srv/x/b/c.htm"},
      {".\\c.htm", "http://srv/x/y/c.htm"},
      {"../b/c.htm", "http://srv/x/b/c.htm"},
      {"C:\\c.htm", "http://srv/x/y/c.htm"},
      {"/c.htm", "http://srv/x/y/c.htm"},
      {"sub\\", "http://srv/x/y/sub"},
      {"sub//", "http://srv/x/y/sub"},
      {"sub/.", "http://srv/x/y/sub"},
      {"a//b.htm", "http://srv/x/y/a/b.htm"},
      {".profile", "http://srv/x/y/.profile"},
      {"../../../c.htm", "http://c.htm"},
      {"https://other/z.htm", "https://other/z.htm"},
  };
  for (const TCaseType& c : cases) {
    std::string result;
    ResolveFileName(c.name, base, result);
    EXPECT_EQ(result, c.result) << c.name;
  }
  std::string result;
  ResolveFileName("c.htm", "  http:\\\\srv\\x  ", result);
  EXPECT_EQ(result, "http://srv/x/c.htm");
  ResolveFileName("   ", base, result);
  EXPECT_EQ(result, "");
}

TEST(Paths, RelativeNamesResolveAgainstALocalFolderWithoutMovingTheCurrentFolder) {
  testing_support::TTempDir dir;
  const auto cwd = std::filesystem::current_path();
  const std::string folder = dir.path().string();
  std::string result;
  ResolveFileName("sub\\..\\a.pbs", folder, result);
  EXPECT_EQ(result, (dir.path() / "a.pbs").string());
  ResolveFileName("./b/c.pbs", folder + "/", result);
  EXPECT_EQ(result, (dir.path() / "b" / "c.pbs").string());
  ResolveFileName("/abs/d.pbs", folder, result);
  EXPECT_EQ(result, "/abs/d.pbs");
  ResolveFileName("file:///abs/e.pbs", "", result);
  EXPECT_EQ(result, "/abs/e.pbs");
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
  EXPECT_EQ(temp.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(temp));
  GetMyDocumentsFolder(documents);
  EXPECT_TRUE(std::filesystem::is_directory(documents));
}
