/*
 * Works out which folder a page's reads are confined to, and opens files below that folder. Paths
 * are first made canonical with realpath, so that containment can then be decided by comparing
 * plain text. LessonRootOf yields a folder in the form OpenLessonFile expects, but OpenLessonFile
 * knows nothing of Alone, Page and Parts: a caller must apply those limits itself. No state is
 * kept between calls.
 */
#include "browsers/LessonFolders.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace browsers {

namespace {

std::optional<std::string> RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// lstat does not follow links, so a marker that is a dangling link still counts.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// Compares text only, so both paths must already be canonical. The slash test after the prefix
// keeps "/srv/set2" out of "/srv/set".
bool LiesInside(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.empty() || path[0] != '/') return false;
  if (folder == "/") return true;
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

bool IsGeneralFolder(const std::string& folder, const std::vector<std::string>& generalFolders) {
  for (const std::string& general : generalFolders) {
    if (general.empty()) continue;
    // The general folder is tested for lying inside Folder, not the reverse: with "/home/u"
    // general, "/home" is general too, but "/home/u/set" is not. One that cannot be resolved is
    // compared as given.
    if (LiesInside(RealPath(general).value_or(general), folder)) return true;
  }
  return false;
}

std::optional<TLessonRoot> LessonRootOf(const std::string& pagePath, const std::vector<std::string>& generalFolders) {
  const std::filesystem::path page(pagePath);
  const std::string parent = page.parent_path().string();
  // Only the parent is resolved; the page's own name stays as given, even if it is a link.
  const std::optional<std::string> folder = RealPath(parent.empty() ? std::string(".") : parent);
  if (!folder) return std::nullopt;
  // Climbs from the nearest folder, testing "/" as well before it stops; ParentOf("/") is "/"
  // again, so the break is what ends the loop.
  for (std::string dir = *folder;; dir = ParentOf(dir)) {
    if (!IsGeneralFolder(dir, generalFolders) && Exists(dir + "/" + kLessonSetMarker)) {
      return TLessonRoot{dir, false, {}, {}};
    }
    if (dir == "/") break;
  }
  if (!IsGeneralFolder(*folder, generalFolders)) return TLessonRoot{*folder, false, {}, {}};
  TLessonRoot root{*folder, true, page.filename().string(), {}};
  // The parts a browser saved with the page, only when they are a real
  // folder beside it (a link could lead anywhere).
  const std::string parts = page.stem().string() + "_files";
  struct stat st;
  const std::string partsPath = (*folder == "/" ? std::string() : *folder) + "/" + parts;
  if (!page.stem().empty() && lstat(partsPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) root.Parts = parts;
  return root;
}

std::optional<std::string> LessonFolderOf(const std::string& pagePath, const std::string& home) {
  // Alone is dropped here, yet ServedAlone can recover it: LessonRootOf returns a general folder
  // only for a page alone.
  const std::optional<TLessonRoot> root = LessonRootOf(pagePath, {home});
  if (!root) return std::nullopt;
  return root->Folder;
}

bool ServedAlone(const std::string& folder, const std::string& home) { return IsGeneralFolder(folder, {home}); }

int OpenLessonFile(const std::string& folder, const std::string& relative) {
  if (folder.empty() || folder[0] != '/' || relative.find('\0') != std::string::npos) return -1;
  std::string rest = relative;
  while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  if (rest.empty()) return -1;
  // Resolved before anything is opened: opening a device can have effects.
  const std::optional<std::string> real = RealPath((folder == "/" ? folder : folder + "/") + rest);
  // With folder "/srv/set", "../x" resolves to "/srv/x" and is refused.
  if (!real || !LiesInside(*real, folder)) return -1;
  struct stat st;
  if (stat(real->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return -1;
  // O_NONBLOCK keeps open from hanging if a FIFO has taken the file's place since stat.
  const int fd = open(real->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  // What was opened is checked again: the path may have changed meanwhile.
  char opened[PATH_MAX + 1];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), opened, PATH_MAX);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || length <= 0 ||
      !LiesInside(std::string(opened, static_cast<size_t>(length)), folder)) {
    close(fd);
    return -1;
  }
  // Non-blocking mode was needed only for the open; the caller gets a blocking descriptor.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

TPageProblem CheckLocalPage(const std::string& path, int& errorNumber) {
  errorNumber = 0;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    errorNumber = errno;
    return errno == ENOENT || errno == ENOTDIR ? TPageProblem::Missing : TPageProblem::Unreadable;
  }
  if (S_ISDIR(st.st_mode)) return TPageProblem::Folder;
  if (!S_ISREG(st.st_mode)) return TPageProblem::NotAFile;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    errorNumber = errno;
    return TPageProblem::Unreadable;
  }
  // Refills st from the descriptor, so the type and link count below describe the file actually
  // opened.
  const bool same = fstat(fd, &st) == 0;
  close(fd);
  if (!same || !S_ISREG(st.st_mode)) return TPageProblem::NotAFile;
  return st.st_nlink != 1 ? TPageProblem::Linked : TPageProblem::None;
}

}  // namespace browsers
