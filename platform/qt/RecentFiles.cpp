/*
 * Keeps the eight-slot list newest first and moves it to and from the store. The mark travels
 * inside the entry as a leading "+", put on by AddRecentFile and taken off by GetRecentFile.
 */
#include "platform/qt/RecentFiles.h"

#include <climits>

namespace platform {

namespace {

QString RecentValueName(int slot) { return QStringLiteral("File_%1").arg(slot); }

}  // namespace

std::size_t MaxPathLength() { return PATH_MAX; }

bool AddRecentFile(TRecentFileList& recent, const std::string& name, bool marked) {
  if (name.empty() || name.size() > MaxPathLength()) return false;
  const std::string stored = marked ? "+" + name : name;
  // Without a match slot 8 falls off. With a match in slot 3, slots 2 and 1 move to 3 and 2, and
  // slots 4 to 8 stay.
  size_t drop = 8;
  for (size_t i = 1; i <= 8; ++i) {
    if (recent[i] == stored) {
      drop = i;
      break;
    }
  }
  for (size_t i = drop; i > 1; --i) recent[i] = recent[i - 1];
  recent[1] = stored;
  return true;
}

void GetRecentFile(const TRecentFileList& recent, int index, bool& marked, std::string& name) {
  marked = false;
  name.clear();
  // Both outputs were cleared above, so a bad index or empty slot answers unmarked and empty.
  if (index < 1 || index > 8) return;
  const std::string& entry = recent[static_cast<size_t>(index)];
  if (entry.empty()) return;
  marked = entry[0] == '+';
  name = marked ? entry.substr(1) : entry;
}

void ReadRecentFiles(QSettings& store, TRecentFileList& recent) {
  for (int slot = 1; slot <= 8; ++slot) {
    const QVariant value = store.value(RecentValueName(slot));
    recent[static_cast<size_t>(slot)] = value.isValid() ? value.toString().toStdString() : std::string();
  }
}

void WriteRecentFiles(QSettings& store, const TRecentFileList& recent) {
  for (int slot = 1; slot <= 8; ++slot)
    store.setValue(RecentValueName(slot), QString::fromStdString(recent[static_cast<size_t>(slot)]));
}

}  // namespace platform
