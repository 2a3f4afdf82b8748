#pragma once
// Where a lesson's pages may read: the lesson folder of a page and the
// opening of a file inside it.  Plain C++ (POSIX), no Qt.
//
// A page's lesson folder is the folder it lies in, or, when that folder or
// one above it holds the marker file kLessonSetMarker, the nearest such
// folder (a lesson set whose pages share pictures and styles).  A marker in
// the home folder or above it is ignored: the whole home is never a lesson.
// A page that lies in the home folder itself (or above it) reads nothing but
// itself.

#include <optional>
#include <string>

namespace browsers {

inline constexpr const char* kLessonSetMarker = ".molvo-lessons";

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
// file whose real path, symbolic links resolved, lies inside Folder; it
// never waits (FIFOs and devices are refused).  Returns the descriptor
// (close-on-exec) or -1.
int OpenLessonFile(const std::string& folder, const std::string& relative);

}  // namespace browsers
