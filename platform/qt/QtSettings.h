#pragma once
// The settings store every program reads and writes: QSettings in INI format
// (organisation "Quessel", application "Molvo"), the registry key paths of
// the Windows programs kept as groups.  Values are read one by one in their
// own guard, so a missing or bad value keeps the field it would fill.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Where the settings live.  Programs use the user's store; tests point it at
// a file of their own.
using TSettingsFactory = std::function<std::unique_ptr<QSettings>()>;
void SetSettingsFactory(TSettingsFactory factory);
std::unique_ptr<QSettings> OpenSettingsStore();

// The group of a program's registry sub-key below the user sub-key
// ("\DefaultUser", "m-Zlk" and "Setting" give "DefaultUser/m-Zlk/Setting";
// an empty user key stands for "DefaultUser").
QString SettingsGroup(const std::string& userKey, const char* programKey, const char* subKey);

// A 32-bit integer as the registry holds it; false for anything else (a text
// that is not a number, a number out of range).
bool ReadInteger(const QVariant& value, int32_t& out);
// A Boolean in the registry's form (an integer, 0 false); "true" and "false"
// are taken as well.
bool ReadBoolean(const QVariant& value, bool& out);

// The guarded readers: the field changes only when the value is there and
// good; a missing string reads as empty.
void ReadGuarded(QSettings& store, const QString& name, int32_t& field);
void ReadGuarded(QSettings& store, const QString& name, bool& field);
void ReadGuarded(QSettings& store, const QString& name, std::string& field);

// True when the group holds anything (the key exists).
bool GroupExists(QSettings& settings, const QString& group);
// Writes the store out; throws std::runtime_error when it cannot be written.
// Temporary files that writers of the store killed part way left beside it
// are removed.
void CheckWritten(QSettings& settings);
// Removes the temporary files ("<file>.XXXXXX") of FileName whose writer is
// gone; none while a writer holds the store's lock.
void RemoveSettingsLeftovers(const QString& fileName);

}  // namespace platform
