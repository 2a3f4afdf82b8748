/*
 * Moves the options record and the recent files between memory and the QSettings store. One table,
 * kValues, pairs each stored name with the field it fills; reading, saving and SettingNames walk
 * that same table, so their names and order cannot drift apart. Every read or save opens its own
 * store, enters a group under the user's key, and turns a standard exception into an ETracedError
 * that names the routine. The save routines check the store last, after the group is closed.
 */
#include "micro/vorp/Settings.h"

#include <QSettings>
#include <memory>

#include "platform/qt/QtSettings.h"
#include "platform/TracedError.h"

namespace vex8::vorp {

namespace {

using platform::ReadGuarded;

struct TValue {
  // The key in the store, which need not match the field: "SimbolTable_Left" fills
  // SymbolTable_Left. Changing the string leaves values already saved under the old key unread.
  const char* Name;
  std::string TVEX8Options::*Text = nullptr;
  bool TVEX8Options::*Flag = nullptr;
  int32_t TVEX8Options::*Number = nullptr;
};

// The makers tie a row to its field's type: a bool field passed to S does not compile.
constexpr TValue S(const char* n, std::string TVEX8Options::*f) { return {n, f, nullptr, nullptr}; }
constexpr TValue B(const char* n, bool TVEX8Options::*f) { return {n, nullptr, f, nullptr}; }
constexpr TValue I(const char* n, int32_t TVEX8Options::*f) { return {n, nullptr, nullptr, f}; }

// The reading (and writing) order.
const TValue kValues[] = {
    S("LastPathUsed", &TVEX8Options::LastPathUsed),
    B("MainFormMaximized", &TVEX8Options::MainFormMaximized),
    I("MainForm_Left", &TVEX8Options::MainForm_Left),
    I("MainForm_Top", &TVEX8Options::MainForm_Top),
    I("MainForm_Width", &TVEX8Options::MainForm_Width),
    I("MainForm_Height", &TVEX8Options::MainForm_Height),
    B("StatusBar_Visible", &TVEX8Options::StatusBarVisible),
    I("SimbolTable_Left", &TVEX8Options::SymbolTable_Left),
    I("SimbolTable_Top", &TVEX8Options::SymbolTable_Top),
    I("SimbolTable_Width", &TVEX8Options::SymbolTable_Width),
    I("SimbolTable_Height", &TVEX8Options::SymbolTable_Height),
    I("AsmGuide_Left", &TVEX8Options::AsmGuide_Left),
    I("AsmGuide_Top", &TVEX8Options::AsmGuide_Top),
    I("AsmGuide_Width", &TVEX8Options::AsmGuide_Width),
    I("AsmGuide_Height", &TVEX8Options::AsmGuide_Height),
    B("AsmGuide_Maximized", &TVEX8Options::AsmGuide_Maximized),
    S("AsmGuide_Path", &TVEX8Options::AsmGuide_Path),
    I("AsmGuide_TabIndex", &TVEX8Options::AsmGuide_TabIndex),
    B("ViewRegisterHex", &TVEX8Options::ViewRegisterHex),
    B("ViewIOAddressHex", &TVEX8Options::ViewIOAddressHex),
    B("ViewCodeExtended", &TVEX8Options::ViewCodeExtended),
    B("ViewMessagesArea", &TVEX8Options::ViewMessagesArea),
    B("ColorHL_Enabled", &TVEX8Options::ColorHL_Enabled),
    I("ColorHL_Directives", &TVEX8Options::ColorHL_Directives),
    I("ColorHL_Labels", &TVEX8Options::ColorHL_Labels),
    I("ColorHL_Comments", &TVEX8Options::ColorHL_Comments),
    I("ColorHL_Istructions", &TVEX8Options::ColorHL_Instructions),
    I("PositionClockTrackBar", &TVEX8Options::PositionClockTrackBar),
};

QString Group(const std::string& userKey, const char* sub) { return platform::SettingsGroup(userKey, "m-Vrp", sub); }

}  // namespace

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const TValue& v : kValues) names.emplace_back(v.Name);
  return names;
}

void ReadProgramSettings(const std::string& userKey, TVEX8Options& o) {
  try {
    std::unique_ptr<QSettings> store = platform::OpenSettingsStore();
    const QString group = Group(userKey, "Setting");
    // With no group yet, as on a first run, the caller's values stay, for example -1 in
    // MainForm_Left.
    if (!platform::GroupExists(*store, group)) return;
    store->beginGroup(group);
    for (const TValue& v : kValues) {
      const QString name = QLatin1String(v.Name);
      // The dot binds tighter than .*, so this is o.*(v.Text). The test comes first because using
      // a null member pointer is undefined.
      if (v.Text) ReadGuarded(*store, name, o.*v.Text);
      if (v.Flag) ReadGuarded(*store, name, o.*v.Flag);
      if (v.Number) ReadGuarded(*store, name, o.*v.Number);
    }
    store->endGroup();
  } catch (const std::exception& e) {
    // Nothing is rolled back here: fields filled before the failure keep their new values.
    throw platform::ETracedError(std::string("VORPRegistry.LeggiImpostazioni: ") +
                                 "Error during Registry reading: \r\n" + e.what());
  }
}

// Needs no test for the group, since setValue creates missing keys. An option without a row in
// kValues, such as ShowSplash, is not written.
void SaveProgramSettings(const std::string& userKey, const TVEX8Options& o) {
  try {
    std::unique_ptr<QSettings> store = platform::OpenSettingsStore();
    store->beginGroup(Group(userKey, "Setting"));
    for (const TValue& v : kValues) {
      const QString name = QLatin1String(v.Name);
      if (v.Text) store->setValue(name, QString::fromStdString(o.*v.Text));
      // Flags are stored as the numbers 1 and 0; a bare bool would go in as a bool variant.
      if (v.Flag) store->setValue(name, (o.*v.Flag) ? 1 : 0);
      if (v.Number) store->setValue(name, o.*v.Number);
    }
    store->endGroup();
    // setValue returns no result, so a failed write has to be looked for here. The call stays
    // inside the try so that an exception from it also gets the routine's prefix.
    platform::CheckWritten(*store);
  } catch (const std::exception& e) {
    throw platform::ETracedError(std::string("VORPRegistry.SalvaImpostazioni: ") +
                                 "Error during Registry saving: \r\n" + e.what());
  }
}

void ReadRecentFileList(const std::string& userKey, platform::TRecentFileList& entries) {
  try {
    std::unique_ptr<QSettings> store = platform::OpenSettingsStore();
    const QString group = Group(userKey, "RecentsFiles");
    // Returning here leaves entries as the caller passed it, so an earlier list is not cleared.
    if (!platform::GroupExists(*store, group)) return;
    store->beginGroup(group);
    platform::ReadRecentFiles(*store, entries);
    store->endGroup();
  } catch (const std::exception& e) {
    throw platform::ETracedError(std::string("VORPRegistry.LeggiFileRecenti: ") +
                                 "Error during Registry reading: \r\n" + e.what());
  }
}

void SaveRecentFileList(const std::string& userKey, const platform::TRecentFileList& entries) {
  try {
    std::unique_ptr<QSettings> store = platform::OpenSettingsStore();
    store->beginGroup(Group(userKey, "RecentsFiles"));
    platform::WriteRecentFiles(*store, entries);
    store->endGroup();
    platform::CheckWritten(*store);
  } catch (const std::exception& e) {
    throw platform::ETracedError(std::string("VORPRegistry.SalvaFileRecenti: ") + "Error during Registry saving: \r\n" +
                                 e.what());
  }
}

}  // namespace vex8::vorp
