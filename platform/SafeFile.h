#pragma once
// Replacing a user's file without ever losing the previous one.  Every file
// the programs write for a user goes through here.
//
// A save writes a temporary file with a fresh name beside the file it
// replaces (created exclusively, so a link planted there is never followed),
// flushes it to the disk and renames it over the old file, then flushes the
// folder.  A name that is a symbolic link keeps the link: the file it leads
// to is replaced.  The new file keeps the old one's permissions (and owner,
// when the superuser saves), or gets those the user's umask gives a new file.
// A read-only file or folder is refused (the owner's write bit counts even
// for the superuser).  Any failure leaves the old file byte for byte as it
// was and removes the temporary file.  Temporary files are named
// ".<name>.~<pid>.<6 letters>": whatever a killed process left behind is
// removed by the next save of the same name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which step of a save failed, the system's reason (an errno value) and the
// file it concerns, as the caller named it.
struct TSaveFailure {
  // "link", "read-only", "read-only folder", "not a file", "backup" (a folder
  // holds the backup's name), "folder", "create", "permissions", "write",
  // "flush", "close", "keep", "rename"
  const char* Step = nullptr;
  int Error = 0;
  std::string Path;
};

// The reason in words for a message: "the file is read-only", "the folder is
// read-only", "it is not a regular file", "its backup copy cannot be made
// (...)", else the system's text ("File too large", "No space left on
// device"...).
std::string SaveFailureReason(const TSaveFailure& failure);

// A file that exists and may not be written: no write permission for its
// owner, or none for this user.  False for a missing file.
bool IsReadOnlyFile(const std::string& path);

// Writes Bytes as the new contents of Path (see above).
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, TSaveFailure* failure = nullptr);

// Files that one operation replaces together: afterwards either every new
// file is in place or every old one is.  All new files are written first;
// only then are they renamed over the old ones, which are kept under a second
// name meanwhile and put back when a rename fails.  Saves of the same folder
// by the suite's programs take turns, so two operations never mix.
class TFileTransaction {
 public:
  enum class TResult {
    Replaced,  // every new file in place
    OldKept,   // nothing changed: every old file as it was
    Mixed,     // a rename failed and an old file could not be put back
  };

  // Path gets Bytes (which must stay valid until Commit).  When BackupPath is
  // given and Path had a file, that file ends under BackupPath once the new
  // one is in place (an older backup there is replaced); the old file itself
  // stays untouched until then.  A folder by the backup's name fails the
  // whole operation before anything is written.
  void Add(std::string path, std::string_view bytes, std::string backupPath = {});
  TResult Commit(TSaveFailure* failure = nullptr);

  size_t Count() const { return entries_.size(); }
  // After a commit: whether file Index had an old file that is now its backup.
  bool BackedUp(size_t index) const;

 private:
  struct TEntry {
    std::string Path;
    std::string_view Bytes;
    std::string BackupPath;
    bool BackedUp = false;
  };
  std::vector<TEntry> entries_;
};

// A text for the state a failed operation left: "the previous files are
// kept as they were" or, for Mixed, that new and old files are mixed.
std::string TransactionStateText(TFileTransaction::TResult result);

// A file-size limit makes a write fail with EFBIG instead of killing the
// program: every program calls this first thing in main.
void IgnoreFileSizeSignal();

// Tests only: the rename the saves use (null restores the system's), so a
// test can make one rename of an operation fail.
using TRenameFunction = int (*)(const char* from, const char* to);
void SetRenameFunctionForTests(TRenameFunction rename);

}  // namespace platform
