#pragma once
// Where a lesson's pages may read: the lesson folder of a page and the
// opening of a file inside it.  Plain C++ (POSIX), no Qt.
//
// A lesson's root is an allow-list, never simply "the page's folder".  It is
// the nearest folder at or above the page that holds the marker file
// kLessonSetMarker (a lesson set whose pages share pictures and styles);
// else the page's folder when that is a folder of its own; else the page
// alone, with the folder of its saved parts ("<name>_files") when there is
// one.  General folders (the home folder, the standard user folders, the
// temporary folders, the root) are never a folder of its own, nor is any
// folder above one of them, and a marker there counts for nothing: a page
// saved into Downloads must not read the statement lying beside it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace browsers {

inline constexpr const char* kLessonSetMarker = ".molvo-lessons";

// Where the page at PagePath may read.  Folder is canonical.  When Alone,
// only Page (the page's name in Folder) and the files below Parts (the
// name of its "<name>_files" folder in Folder, empty when there is none).
struct TLessonRoot {
  std::string Folder;
  bool Alone = false;
  std::string Page;
  std::string Parts;
};

// The lesson root of the page at PagePath (its folder must exist);
// GeneralFolders lists the folders that are no lesson's own (they need not
// exist).  Nothing when the page's folder is gone.
std::optional<TLessonRoot> LessonRootOf(const std::string& pagePath, const std::vector<std::string>& generalFolders);

// True when Folder (canonical) is one of the general folders or lies above
// one of them.
bool IsGeneralFolder(const std::string& folder, const std::vector<std::string>& generalFolders);

// The canonical lesson folder of the page at PagePath (its folder must
// exist); Home is the user's home folder.  Nothing when the folder is gone.
std::optional<std::string> LessonFolderOf(const std::string& pagePath, const std::string& home);

// True when a page whose lesson folder is Folder may read only itself: the
// folder holds the home folder.
bool ServedAlone(const std::string& folder, const std::string& home);

// True when the canonical Path is Folder itself or lies below it.
bool LiesInside(const std::string& path, const std::string& folder);

// Opens the file at Relative (a path with "/" separators, as an address
// holds it) below the canonical Folder for reading.  It opens only a regular
// file with a single link (a hard link may be a private file's second name)
// whose real path, symbolic links resolved, lies inside Folder; it never
// waits (FIFOs and devices are refused).  Returns the descriptor
// (close-on-exec) or -1.
int OpenLessonFile(const std::string& folder, const std::string& relative);

// Why a local page the user asked for cannot be shown, checked on the file
// itself: Missing (left to the browser's not-found page), a Folder, NotAFile
// (a FIFO, a device), Unreadable (ErrorNumber says why) or Linked (more than
// one name on disk).
enum class TPageProblem : uint8_t { None, Missing, Folder, NotAFile, Unreadable, Linked };
TPageProblem CheckLocalPage(const std::string& path, int& errorNumber);

}  // namespace browsers
