/*
 * Opens the settings store, reads its values tolerantly and checks that writes reached the file.
 * The readers work on a local value and assign the caller's field only after the conversion
 * succeeded. CheckWritten is the last step after setting values: it syncs, judges the status,
 * clears leftovers and only then reports failure.
 */
#include "platform/qt/QtSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace platform {

namespace {

std::mutex factoryMutex;
TSettingsFactory factory;

}  // namespace

void SetSettingsFactory(TSettingsFactory f) {
  std::lock_guard<std::mutex> lock(factoryMutex);
  factory = std::move(f);
}

std::unique_ptr<QSettings> OpenSettingsStore() {
  {
    std::lock_guard<std::mutex> lock(factoryMutex);
    // The factory runs with factoryMutex held, so it must not call SetSettingsFactory or
    // OpenSettingsStore itself: the mutex is not recursive.
    if (factory) return factory();
  }
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quessel"),
                                     QStringLiteral("Molvo"));
}

QString SettingsGroup(const std::string& userKey, const char* programKey, const char* subKey) {
  QString key = QString::fromStdString(userKey);
  key.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Skipping empty parts drops leading and doubled separators, so a key of backslashes alone also
  // ends up as DefaultUser.
  QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) parts << QStringLiteral("DefaultUser");
  parts << QString::fromLatin1(programKey) << QString::fromLatin1(subKey);
  return parts.join(QLatin1Char('/'));
}

bool ReadInteger(const QVariant& value, int32_t& out) {
  bool ok = false;
  const qlonglong v = value.toLongLong(&ok);
  // The value is read as 64 bits so that 2147483648 is seen as out of range instead of wrapping;
  // out stays untouched on failure.
  if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool ReadBoolean(const QVariant& value, bool& out) {
  if (value.typeId() == QMetaType::Bool) {
    out = value.toBool();
    return true;
  }
  const QString text = value.toString().trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
    out = true;
    return true;
  }
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
    out = false;
    return true;
  }
  // Other text must be a number: "2" gives true, "0" gives false, and "yes" is refused with out
  // unchanged.
  int32_t number = 0;
  if (!ReadInteger(value, number)) return false;
  out = number != 0;
  return true;
}

void ReadGuarded(QSettings& store, const QString& name, int32_t& field) {
  try {
    const QVariant value = store.value(name);
    int32_t number = 0;
    if (value.isValid() && ReadInteger(value, number)) field = number;
  } catch (const std::exception&) {
  }
}

void ReadGuarded(QSettings& store, const QString& name, bool& field) {
  try {
    const QVariant value = store.value(name);
    bool flag = false;
    if (value.isValid() && ReadBoolean(value, flag)) field = flag;
  } catch (const std::exception&) {
  }
}

void ReadGuarded(QSettings& store, const QString& name, std::string& field) {
  try {
    const QVariant value = store.value(name);
    field = value.isValid() ? value.toString().toStdString() : std::string();
  } catch (const std::exception&) {
  }
}

bool GroupExists(QSettings& settings, const QString& group) {
  // The group must be left again by endGroup, or later reads of the same store would look below
  // it.
  settings.beginGroup(group);
  const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
  settings.endGroup();
  return exists;
}

void CheckWritten(QSettings& settings) {
  settings.sync();
  bool written = settings.status() == QSettings::NoError;
  if (settings.status() == QSettings::FormatError) {
    // The file was no settings file when it was read: that answer stays
    // after a write that went well, so the file written tells.
    const QSettings reread(settings.fileName(), settings.format());
    written = reread.status() == QSettings::NoError;
  }
  // The cleanup comes before the throw, so it also runs after a failed write.
  RemoveSettingsLeftovers(settings.fileName());
  if (!written) throw std::runtime_error("The settings file cannot be written.");
}

void RemoveSettingsLeftovers(const QString& fileName) {
  if (fileName.isEmpty()) return;
  // A writer holds this lock while it writes: holding it, every temporary
  // file of the settings file is one whose writer is gone.
  QLockFile lock(fileName + QStringLiteral(".lock"));
  // After 200 ms without the lock nothing is removed; the leftovers stay until a later call.
  if (!lock.tryLock(200)) return;
  const QFileInfo file(fileName);
  QDir folder = file.absoluteDir();
  const QString prefix = file.fileName() + QLatin1Char('.');
  // The pattern takes exactly six characters after the dot, so "Molvo.ini.lock" with four is not
  // listed; the loop then admits only ASCII letters and digits.
  const QStringList entries = folder.entryList({prefix + QStringLiteral("??????")},
                                               QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QString& entry : entries) {
    bool letters = true;
    for (const QChar c : QStringView(entry).mid(prefix.size()))
      letters = letters && c.unicode() < 128 && c.isLetterOrNumber();
    const QFileInfo leftover(folder.filePath(entry));
    if (letters && leftover.isFile() && !leftover.isSymLink()) folder.remove(entry);
  }
}

}  // namespace platform
