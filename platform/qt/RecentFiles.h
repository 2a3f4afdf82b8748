#pragma once
// The recent-files list of a program: slots 1..8 (slot 0 is never used); an
// entry beginning with "+" was downloaded or opened by a suite command.
// Names are compared exactly (file names on this platform are case
// sensitive) and kept whole up to the platform's path length.

#include <QSettings>
#include <QString>
#include <array>
#include <cstddef>
#include <string>

namespace platform {

using TRecentFileList = std::array<std::string, 9>;

// The longest path the platform opens, in bytes.
std::size_t MaxPathLength();

// Puts Name in slot 1, moving the others down; an entry already in the list
// moves up instead of being repeated.  An empty name or one longer than the
// platform allows changes nothing; the answer tells whether the list took it.
bool AddRecentFile(TRecentFileList& recent, const std::string& name, bool marked);

// The name in slot Index (empty for an empty or unknown slot) and whether it
// carries the mark.
void GetRecentFile(const TRecentFileList& recent, int index, bool& marked, std::string& name);

// Reads slots 1..8 from the values File_1..File_8 of the store's current
// group (a missing value reads empty); writes them back the same way.
void ReadRecentFiles(QSettings& store, TRecentFileList& recent);
void WriteRecentFiles(QSettings& store, const TRecentFileList& recent);

}  // namespace platform
