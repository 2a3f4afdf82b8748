// The one save routine: what it does with links, modes, read-only targets,
// temporary files left by killed processes, a file-size limit, and the files
// of one operation when a rename fails part way.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/platform/ProcessTestKit.h"
#include "platform/SafeFile.h"
#include "tests/common/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using platform::TFileTransaction;
using platform::TSaveFailure;
using testing_support::TTempDir;

// A file that cannot be opened gives an empty string, just as an empty file does, so the checks
// compare with text that is not empty.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the bytes
// are in the file before the next step of a test.
void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Masks off the file type, leaving the rights with the set-id and sticky bits. The call follows
// links, and a failed one gives 0, the same as a file with mode 0000.
mode_t ModeOf(const fs::path& p) {
  struct stat info {};
  return ::stat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Lists one folder without going into its subfolders. Names starting with a dot are included, so
// comparing the whole set also catches a temporary file that a save left behind.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The id of a process that has ended.
pid_t EndedProcess() {
  // Waiting reaps the child. Without that it would stay a zombie, whose id still counts as an
  // existing process.
  const pid_t pid = testing_support::ForkChild([] { return 0; });
  testing_support::WaitChild(pid);
  return pid;
}

TEST(SafeFile, TheOldModeIsKeptAndANewFileFollowsTheUmask) {
  TTempDir dir;
  const fs::path kept = dir.path() / "private.fsm";
  Write(kept, "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
  ASSERT_TRUE(platform::ReplaceFileAtomically(kept.string(), "new"));
  EXPECT_EQ(Read(kept), "new");
  EXPECT_EQ(ModeOf(kept), 0600u);

  // The umask belongs to the whole process, so it is put back before the assertion, which may
  // leave the test. Expected modes: 0666 without 022 is 0644, and 0666 without 077 is 0600.
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    const mode_t previous = ::umask(mask);
    // The mask is written in decimal here: octal 022 gives "fresh18" and octal 077 gives
    // "fresh63", the names expected below.
    const fs::path fresh = dir.path() / ("fresh" + std::to_string(mask));
    const bool saved = platform::ReplaceFileAtomically(fresh.string(), "x");
    ::umask(previous);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeOf(fresh), 0666u & ~mask) << "umask " << std::oct << mask;
  }
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"private.fsm", "fresh18", "fresh63"}));
}

// Saves through the first link of each case, then checks that the bytes reached the real file and
// that every link still has its old text. A leading @ in a link text stands for the temporary
// folder, whose path is known only at run time.
TEST(SafeFile, ALinkKeepsLinkingToTheReplacedFile) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Links;  // link name -> link text, first is the saved name
    std::string Real;                                        // the file that gets the bytes
  };
  // In the chain each relative text counts from the folder of the link that holds it: "../hop2/c2"
  // is read from hop and "../real/c.pbs" from hop2. Taken from the folder of c.pbs instead, they
  // would lead out of the temporary folder.
  const std::vector<TCase> cases = {
      {"absolute", {{"a.pbs", "@/real/a.pbs"}}, "real/a.pbs"},
      {"relative", {{"b.pbs", "real/b.pbs"}}, "real/b.pbs"},
      {"chain across folders",
       {{"c.pbs", "hop/c1"}, {"hop/c1", "../hop2/c2"}, {"hop2/c2", "../real/c.pbs"}},
       "real/c.pbs"},
      {"to a file not there yet", {{"d.pbs", "real/new-d.pbs"}}, "real/new-d.pbs"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    for (const char* f : {"real", "hop", "hop2"}) fs::create_directory(dir.path() / f);
    // A real name containing "new-" marks the case whose links lead to a file that does not exist
    // yet, so there is no old mode to compare.
    const bool existed = c.Real.find("new-") == std::string::npos;
    if (existed) {
      Write(dir.path() / c.Real, "old");
      ::chmod((dir.path() / c.Real).c_str(), 0640);
    }
    for (const auto& [name, text] : c.Links)
      fs::create_symlink(text[0] == '@' ? (dir.path().string() + text.substr(1)) : text, dir.path() / name);
    TSaveFailure failure;
    ASSERT_TRUE(platform::ReplaceFileAtomically((dir.path() / c.Links[0].first).string(), "new", &failure))
        << c.Name << ": " << platform::SaveFailureReason(failure);
    EXPECT_EQ(Read(dir.path() / c.Real), "new") << c.Name;
    if (existed) {
      EXPECT_EQ(ModeOf(dir.path() / c.Real), 0640u) << c.Name;
    }
    for (const auto& [name, text] : c.Links) {
      // This test does not follow the link, so a save that renamed its new file over the link
      // itself shows up here as a regular file.
      ASSERT_TRUE(fs::is_symlink(dir.path() / name)) << c.Name << ": " << name << " became a file";
      EXPECT_EQ(fs::read_symlink(dir.path() / name).string(),
                text[0] == '@' ? (dir.path().string() + text.substr(1)) : text);
    }
    // The empty name stands for the temporary folder itself. All four folders are searched because
    // a temporary file could be left beside any link of the chain or beside the real file.
    for (const char* f : {"", "real", "hop", "hop2"})
      for (const std::string& n : Names(dir.path() / f))
        EXPECT_EQ(n.find(".~"), std::string::npos) << c.Name << " " << n;
  }
  // A loop of links is refused, and nothing is made.
  TTempDir dir;
  fs::create_symlink("b", dir.path() / "a");
  fs::create_symlink("a", dir.path() / "b");
  TSaveFailure failure;
  EXPECT_FALSE(platform::ReplaceFileAtomically((dir.path() / "a").string(), "new", &failure));
  EXPECT_STREQ(failure.Step, "link");
  EXPECT_EQ(failure.Error, ELOOP);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a", "b"}));
}

// Root may write anything, so the routine reads the owner's write bit itself:
// these refusals hold for every user.
TEST(SafeFile, ReadOnlyTargetsAndOtherThingsThanFilesAreRefused) {
  struct TCase {
    const char* Name;
    mode_t FileMode, FolderMode;
    bool Folder;  // the name is a folder
    const char* Step;
    const char* Reason;
  };
  const TCase cases[] = {
      {"read-only file", 0444, 0755, false, "read-only", "the file is read-only"},
      {"file without any right", 0000, 0755, false, "read-only", "the file is read-only"},
      {"read-only folder", 0644, 0555, false, "read-only folder", "the folder is read-only"},
      {"a folder by that name", 0755, 0755, true, "not a file", "it is not a regular file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const fs::path folder = dir.path() / "work";
    fs::create_directory(folder);
    const fs::path target = folder / "t.vx8";
    if (c.Folder) {
      fs::create_directory(target);
    } else {
      Write(target, "old");
    }
    ::chmod(target.c_str(), c.FileMode);
    ::chmod(folder.c_str(), c.FolderMode);
    // Only the first two cases count as a read-only file; a folder without write permission, or a
    // folder by that name, does not. The std::string makes this a comparison of text rather than
    // of pointers.
    EXPECT_EQ(platform::IsReadOnlyFile(target.string()), std::string(c.Step) == "read-only") << c.Name;
    TSaveFailure failure;
    // The result is kept and the rights are given back before any check: a file with mode 0000
    // could not be read below by an ordinary user, nor could entries be removed from a folder with
    // mode 0555.
    const bool saved = platform::ReplaceFileAtomically(target.string(), "new", &failure);
    ::chmod(folder.c_str(), 0755);
    ::chmod(target.c_str(), 0755);
    EXPECT_FALSE(saved) << c.Name;
    EXPECT_STREQ(failure.Step, c.Step) << c.Name;
    EXPECT_EQ(platform::SaveFailureReason(failure), c.Reason) << c.Name;
    // The path reported is the target's, even when its folder is the reason for the refusal.
    EXPECT_EQ(failure.Path, target.string()) << c.Name;
    if (!c.Folder) {
      EXPECT_EQ(Read(target), "old") << c.Name;
    }
    EXPECT_EQ(Names(folder), std::set<std::string>{"t.vx8"}) << c.Name;
  }
  EXPECT_FALSE(platform::IsReadOnlyFile("/no/such/file"));
}

TEST(SafeFile, AFileSizeLimitIsAFailureThatKeepsTheOldFile) {
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with EFBIG and the save can report it.
  platform::IgnoreFileSizeSignal();
  TTempDir dir;
  const fs::path target = dir.path() / "big.pbs";
  Write(target, "old");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  // Only the soft limit is lowered, since an ordinary process may raise that again up to the hard
  // one. At 1000 bytes the 5000 bytes saved below cannot fit. The limit covers every file the
  // process writes, so it is lifted before the checks.
  limit.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  TSaveFailure failure;
  const bool ok = platform::ReplaceFileAtomically(target.string(), std::string(5000, 'x'), &failure);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(ok);
  EXPECT_STREQ(failure.Step, "write");
  EXPECT_EQ(failure.Error, EFBIG);
  EXPECT_EQ(platform::SaveFailureReason(failure), std::strerror(EFBIG));
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"big.pbs"});
}

// A save of f.vhd clears leftovers named with a dot, the file's name, ".~", a process id, a dot
// and six characters, provided that process has ended. Of the seven entries made here two go, and
// f.vhd itself is added, which leaves six.
TEST(SafeFile, TemporariesOfEndedProcessesGoWithTheNextSave) {
  TTempDir dir;
  // This child sleeps until the object is destroyed at the end of the test, so its id belongs to a
  // running process during the save.
  testing_support::TSleepers alive(1);
  const std::string ended = std::to_string(EndedProcess());
  const std::string living = std::to_string(alive[0]);
  const fs::path victim = dir.path() / "victim";
  Write(victim, "keep");
  Write(dir.path() / (".f.vhd.~" + ended + ".Ab12Cd"), "cut");                // left by a killed save: goes
  fs::create_symlink(victim, dir.path() / (".f.vhd.~" + ended + ".Zz99Yy"));  // a link by that name: the link goes
  Write(dir.path() / (".f.vhd.~" + living + ".Ab12Cd"), "busy");              // a running save's: stays
  Write(dir.path() / (".f.vhd.~" + ended + ".short"), "x");                   // not such a name: stays
  Write(dir.path() / (".g.vhd.~" + ended + ".Ab12Cd"), "other");              // another file's: its own save
  Write(dir.path() / "f.vhd.~tmp", "a user's file");
  ASSERT_TRUE(platform::ReplaceFileAtomically((dir.path() / "f.vhd").string(), "new"));
  EXPECT_EQ(Names(dir.path()),
            (std::set<std::string>{"f.vhd", "victim", ".f.vhd.~" + living + ".Ab12Cd", ".f.vhd.~" + ended + ".short",
                                   ".g.vhd.~" + ended + ".Ab12Cd", "f.vhd.~tmp"}));
  // Removing the leftover link must not reach through it to the file it points to.
  EXPECT_EQ(Read(victim), "keep");
}

// The rename the saves use, failing on chosen calls.
std::vector<int> failingRenames;
int renameCalls = 0;
// Counts calls from 1 and fails those listed in failingRenames with EIO, without touching the
// files; the others go to the real rename. Both globals must be set afresh before each commit.
int FailingRename(const char* from, const char* to) {
  ++renameCalls;
  for (int n : failingRenames)
    if (n == renameCalls) {
      errno = EIO;
      return -1;
    }
  return ::rename(from, to);
}

// Three files cover the starting states: a.vhd has an older backup, b.vhd has none, and c.vhd does
// not exist yet. With {3, 4}, calls 1 and 2 put the new a and b in place, call 3 fails for c, call
// 4 fails to bring a back, and b is still restored after that.
TEST(SafeFile, FilesOfOneOperationAreReplacedAllOrNone) {
  struct TCase {
    const char* Name;
    std::vector<int> Failing;  // rename calls that fail (1..3 the new files, then the ones putting back)
    TFileTransaction::TResult Result;
    const char* Second;  // what b.vhd holds afterwards
  };
  const TCase cases[] = {
      {"all renames work", {}, TFileTransaction::TResult::Replaced, "new b"},
      {"the third file fails", {3}, TFileTransaction::TResult::OldKept, "old b"},
      {"the third file fails and the first cannot come back", {3, 4}, TFileTransaction::TResult::Mixed, "old b"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    Write(dir.path() / "a.vhd", "old a");
    Write(dir.path() / "b.vhd", "old b");
    Write(dir.path() / "a.~vhd", "older a");
    ::chmod((dir.path() / "a.vhd").c_str(), 0600);
    TFileTransaction t;
    t.Add((dir.path() / "a.vhd").string(), "new a", (dir.path() / "a.~vhd").string());
    t.Add((dir.path() / "b.vhd").string(), "new b", (dir.path() / "b.~vhd").string());
    t.Add((dir.path() / "c.vhd").string(), "new c", (dir.path() / "c.~vhd").string());
    failingRenames = c.Failing;
    renameCalls = 0;
    // The failing rename is installed only around the commit and taken out before any check can
    // leave the test, so that other saves do not run into it.
    platform::SetRenameFunctionForTests(FailingRename);
    TSaveFailure failure;
    const TFileTransaction::TResult result = t.Commit(&failure);
    platform::SetRenameFunctionForTests(nullptr);
    EXPECT_EQ(result, c.Result) << c.Name;
    EXPECT_EQ(Read(dir.path() / "b.vhd"), c.Second) << c.Name;
    std::set<std::string> names = Names(dir.path());
    if (result == TFileTransaction::TResult::Replaced) {
      EXPECT_EQ(Read(dir.path() / "a.vhd"), "new a");
      EXPECT_EQ(Read(dir.path() / "c.vhd"), "new c");
      EXPECT_EQ(ModeOf(dir.path() / "a.vhd"), 0600u);
      // The old files are the backups now, the older backup replaced.
      EXPECT_EQ(Read(dir.path() / "a.~vhd"), "old a");
      EXPECT_EQ(ModeOf(dir.path() / "a.~vhd"), 0600u);
      EXPECT_EQ(Read(dir.path() / "b.~vhd"), "old b");
      // The third file had no old contents, so it has no backup, and c.~vhd is missing from the
      // names below.
      EXPECT_TRUE(t.BackedUp(0) && t.BackedUp(1) && !t.BackedUp(2));
      EXPECT_EQ(names, (std::set<std::string>{"a.vhd", "b.vhd", "c.vhd", "a.~vhd", "b.~vhd"}));
      continue;
    }
    EXPECT_STREQ(failure.Step, "rename") << c.Name;
    // The failure names the file that stopped the commit, even when putting a.vhd back fails
    // afterwards.
    EXPECT_EQ(failure.Path, (dir.path() / "c.vhd").string()) << c.Name;
    // The older backup survives a failed commit, so backups may be replaced only once all the new
    // files are in place.
    EXPECT_EQ(Read(dir.path() / "a.~vhd"), "older a") << c.Name;
    EXPECT_FALSE(fs::exists(dir.path() / "c.vhd")) << c.Name;
    if (result == TFileTransaction::TResult::OldKept) {
      EXPECT_EQ(Read(dir.path() / "a.vhd"), "old a");
      EXPECT_EQ(names, (std::set<std::string>{"a.vhd", "b.vhd", "a.~vhd"})) << c.Name;
    } else {
      // The first file could not come back: it stays new, its old contents
      // under their second name rather than lost.
      EXPECT_EQ(Read(dir.path() / "a.vhd"), "new a");
      // The four are a.vhd, b.vhd, a.~vhd and the extra name that still holds the old contents of
      // a.vhd.
      EXPECT_EQ(names.size(), 4u) << c.Name;
    }
    EXPECT_FALSE(platform::TransactionStateText(result).empty());
  }
}

}  // namespace
