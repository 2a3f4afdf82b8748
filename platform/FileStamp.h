#pragma once
// What a document's file on disk was when the program read it or last wrote
// it: which file (device and inode), its size and its modification time to
// the nanosecond.  A save that would replace a file someone else changed
// since then (another window, another program) asks first instead of
// silently throwing their work away.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform {

struct TFileStamp {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedSeconds = 0;
  int64_t ModifiedNanoseconds = 0;

  friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// The file Path names now (links followed); Exists is false when there is
// none.
TFileStamp FileStampOf(const std::string& path);
// The stamp of an open file.
TFileStamp FileStampOf(int fd);

// The file a document was last read from or written to, with its stamp.
class TKnownFile {
 public:
  // Path was just read or written and was then as Stamp says.
  void Record(const std::string& path, const TFileStamp& stamp);
  // Path was just written: its stamp is taken now.
  void Record(const std::string& path) { Record(path, FileStampOf(path)); }
  // The document has no file (new, or a load failed).
  void Forget();

  // True when a save to Path would replace the recorded file and that file
  // is no longer what was read or written: another file took its name, or
  // its size or time changed.  False for any other name, and when nothing
  // is there any more (nothing would be lost).
  bool ChangedOnDisk(const std::string& path) const;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  TFileStamp stamp_;
};

}  // namespace platform
