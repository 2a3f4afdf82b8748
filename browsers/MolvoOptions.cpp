/*
 * Loads and saves the options of the main browser and of the assistant, both in one INI file under
 * separate groups. Each read or write opens its own QSettings, enters the group built from userKey
 * and moves the fields one by one; when reading, the caller's option values stand as defaults for
 * what the file lacks. Standard exceptions are caught inside and reach the caller only through
 * report. The recent address list is kept in order here and stored along with the options.
 */
#include "MolvoOptions.h"

#include <QMetaType>
#include <cstdio>
#include <stdexcept>

#include "MolvoLinks.h"

namespace browsers {

namespace {

QString GroupOf(const std::string& userKey, const char* program) {
  std::string key = "Software\\Quessel\\Molvo" + userKey + program;
  for (char& c : key) {
    if (c == '\\') c = '/';
  }
  return QString::fromStdString(key);
}

// One value in its own guard: a missing or unreadable value keeps the field.
void ReadValue(QSettings& s, const char* name, bool& field) {
  const QVariant v = s.value(QLatin1String(name));
  if (!v.isValid()) return;
  // An INI file gives values back as text, so the flag is compared as text: " TRUE " sets it,
  // while "yes" leaves the field as it was.
  const QString text = v.toString().trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1")) {
    field = true;
  } else if (text == QLatin1String("false") || text == QLatin1String("0")) {
    field = false;
  }
}

void ReadValue(QSettings& s, const char* name, int32_t& field) {
  const QVariant v = s.value(QLatin1String(name));
  if (!v.isValid()) return;
  bool ok = false;
  // toInt takes only a whole decimal number within int range: " 12 " gives 12, but "12px" or an
  // overflow clears ok and keeps the field.
  const int value = v.toString().trimmed().toInt(&ok);
  if (ok) field = value;
}

void ReadValue(QSettings& s, const char* name, std::string& field) {
  const QVariant v = s.value(QLatin1String(name));
  // A stored empty text is valid and replaces the field; a missing value does not.
  if (v.isValid() && v.canConvert<QString>()) field = v.toString().toStdString();
}

void ReadRect(QSettings& s, const std::string& name, suite::TBarRect& rect) {
  // Each edge is read on its own, so a rectangle with one edge missing mixes stored and previous
  // values. The temporary name lives until the call returns, long enough for c_str().
  ReadValue(s, (name + ".Left").c_str(), rect.Left);
  ReadValue(s, (name + ".Top").c_str(), rect.Top);
  ReadValue(s, (name + ".Right").c_str(), rect.Right);
  ReadValue(s, (name + ".Bottom").c_str(), rect.Bottom);
}

void WriteRect(QSettings& s, const std::string& name, const suite::TBarRect& rect) {
  s.setValue(QString::fromStdString(name + ".Left"), rect.Left);
  s.setValue(QString::fromStdString(name + ".Top"), rect.Top);
  s.setValue(QString::fromStdString(name + ".Right"), rect.Right);
  s.setValue(QString::fromStdString(name + ".Bottom"), rect.Bottom);
}

// Unlike ReadValue, a missing value empties its slot instead of keeping the old address. A value
// that cannot become text throws, which leaves the later slots unread and ends the caller's
// reading.
void ReadRecent(QSettings& s, TRecentList& urls) {
  for (int i = 0; i < kRecentCount; ++i) {
    const QVariant v = s.value(QString::fromStdString(RecentValueName(i)));
    if (v.isValid() && v.metaType().id() != QMetaType::QString && !v.canConvert<QString>()) {
      throw std::runtime_error("Invalid value type of " + RecentValueName(i));
    }
    urls[static_cast<size_t>(i)] = v.isValid() ? v.toString().toStdString() : std::string();
  }
}

// Empty slots are written as well, so that addresses saved earlier under those names do not come
// back.
void WriteRecent(QSettings& s, const TRecentList& urls) {
  for (int i = 0; i < kRecentCount; ++i) {
    s.setValue(QString::fromStdString(RecentValueName(i)), QString::fromStdString(urls[static_cast<size_t>(i)]));
  }
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The INI format is named explicitly, as the native format would be the registry on Windows.
// QSettings can be neither copied nor moved, hence the pointer; each call gives a separate object
// with its own group state.
std::unique_ptr<QSettings> OpenSuiteSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quessel"),
                                     QStringLiteral("Molvo"));
}

std::string RecentValueName(int index) {
  char name[16];
  // Index 10 gives "URLs_0A". The mask holds the number to two hex digits, so the name and its
  // terminator take 8 of the 16 bytes; 256 would wrap to "URLs_00".
  std::snprintf(name, sizeof name, "URLs_%02X", index & 0xFF);
  return name;
}

// Puts url in front and closes the gap it left. In {a, b, c}, adding "B" drops slot 1 and gives
// {B, a, c} with the new spelling; adding "d" drops the last slot and gives {d, a, b}. url must
// not refer to an element of list, because the shift overwrites elements before url is copied. An
// empty url, or one equal to a non-empty skip, changes nothing.
void AddRecentURL(TRecentList& list, const std::string& url, const std::string& skip) {
  if (url.empty() || (!skip.empty() && EqualsNoCase(url, skip))) return;
  size_t drop = list.size() - 1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (EqualsNoCase(list[i], url)) {
      drop = i;
      break;
    }
  }
  for (size_t i = drop; i > 0; --i) list[i] = list[i - 1];
  list[0] = url;
}

void Read_MolvoSetup(const std::string& userKey, TMolvoOptions& o, const TReportError& report) {
  try {
    auto settings = OpenSuiteSettings();
    QSettings& s = *settings;
    const QString group = GroupOf(userKey, "\\Molvo\\Setting");
    s.beginGroup(group);
    // With nothing saved in this group, leaving here keeps the preset recent addresses too, which
    // ReadRecent would otherwise empty.
    if (s.allKeys().isEmpty()) return;
    ReadValue(s, "ExeVersion", o.ExeVersion);
    ReadValue(s, "NoNewFrame", o.NoNewFrame);
    ReadValue(s, "AllInAssistant", o.AllInAssistant);
    ReadValue(s, "Main_Left", o.Main_Left);
    ReadValue(s, "Main_Top", o.Main_Top);
    ReadValue(s, "Main_Width", o.Main_Width);
    ReadValue(s, "Main_Height", o.Main_Height);
    ReadValue(s, "Main_Maximized", o.Main_Maximized);
    ReadValue(s, "Main_Docking_Enabled", o.Main_Docking_Enabled);
    ReadValue(s, "Main_ToolBarBase_Visible", o.Main_ToolBarBase_Visible);
    ReadValue(s, "Main_ToolBarBrowser_Visible", o.Main_ToolBarBrowser_Visible);
    ReadValue(s, "Main_ToolBarBase_Floating", o.Main_ToolBarBase_Floating);
    ReadValue(s, "Main_ToolBarBrowser_Floating", o.Main_ToolBarBrowser_Floating);
    ReadValue(s, "Main_ToolBarBase_Align", o.Main_ToolBarBase_Align);
    ReadValue(s, "Main_ToolBarBrowser_Align", o.Main_ToolBarBrowser_Align);
    ReadRect(s, "Main_ToolBarBase_Rect", o.Main_ToolBarBase_Rect);
    ReadRect(s, "Main_ToolBarBrowser_Rect", o.Main_ToolBarBrowser_Rect);
    ReadValue(s, "Main_StatusBar_Visible", o.Main_StatusBar_Visible);
    ReadValue(s, "HideToolBar_OnDeactivate", o.HideToolBar_OnDeactivate);
    ReadValue(s, "Inibit_PlaceCom", o.Inibit_PlaceCom);
    ReadValue(s, "RegUserPath", o.RegUserPath);
    ReadValue(s, "DefaultHomePage", o.DefaultHomePage);
    ReadValue(s, "MolvoWebSite", o.MolvoWebSite);
    ReadValue(s, "CurrentHomePage", o.CurrentHomePage);
    // As this is the last step, a throw from it leaves the options above loaded.
    ReadRecent(s, o.URLs);
  } catch (const std::exception& e) {
    if (report) report(std::string("MolvoRegistry.Read_MolvoSetup: Error during Registry reading: \r\n") + e.what());
  }
}

void Write_MolvoSetup(const std::string& userKey, const TMolvoOptions& o, const TReportError& report) {
  try {
    auto settings = OpenSuiteSettings();
    QSettings& s = *settings;
    s.beginGroup(GroupOf(userKey, "\\Molvo\\Setting"));
    // The names have to match those in Read_MolvoSetup; under a different name the value would be
    // saved, but the reader would keep its default without a report.
    s.setValue(QStringLiteral("ExeVersion"), Q(o.ExeVersion));
    s.setValue(QStringLiteral("NoNewFrame"), o.NoNewFrame);
    s.setValue(QStringLiteral("AllInAssistant"), o.AllInAssistant);
    s.setValue(QStringLiteral("Main_Left"), o.Main_Left);
    s.setValue(QStringLiteral("Main_Top"), o.Main_Top);
    s.setValue(QStringLiteral("Main_Width"), o.Main_Width);
    s.setValue(QStringLiteral("Main_Height"), o.Main_Height);
    s.setValue(QStringLiteral("Main_Maximized"), o.Main_Maximized);
    s.setValue(QStringLiteral("Main_Docking_Enabled"), o.Main_Docking_Enabled);
    s.setValue(QStringLiteral("Main_ToolBarBase_Visible"), o.Main_ToolBarBase_Visible);
    s.setValue(QStringLiteral("Main_ToolBarBrowser_Visible"), o.Main_ToolBarBrowser_Visible);
    s.setValue(QStringLiteral("Main_ToolBarBase_Floating"), o.Main_ToolBarBase_Floating);
    s.setValue(QStringLiteral("Main_ToolBarBrowser_Floating"), o.Main_ToolBarBrowser_Floating);
    s.setValue(QStringLiteral("Main_ToolBarBase_Align"), o.Main_ToolBarBase_Align);
    s.setValue(QStringLiteral("Main_ToolBarBrowser_Align"), o.Main_ToolBarBrowser_Align);
    WriteRect(s, "Main_ToolBarBase_Rect", o.Main_ToolBarBase_Rect);
    WriteRect(s, "Main_ToolBarBrowser_Rect", o.Main_ToolBarBrowser_Rect);
    s.setValue(QStringLiteral("Main_StatusBar_Visible"), o.Main_StatusBar_Visible);
    s.setValue(QStringLiteral("HideToolBar_OnDeactivate"), o.HideToolBar_OnDeactivate);
    s.setValue(QStringLiteral("Inibit_PlaceCom"), o.Inibit_PlaceCom);
    s.setValue(QStringLiteral("RegUserPath"), Q(o.RegUserPath));
    s.setValue(QStringLiteral("DefaultHomePage"), Q(o.DefaultHomePage));
    s.setValue(QStringLiteral("MolvoWebSite"), Q(o.MolvoWebSite));
    s.setValue(QStringLiteral("CurrentHomePage"), Q(o.CurrentHomePage));
    WriteRecent(s, o.URLs);
    s.endGroup();
    // setValue may only fill a cache; sync writes the file, and a failed write shows in status
    // after that. The throw sends the failure through the same report as other exceptions.
    s.sync();
    if (s.status() != QSettings::NoError) throw std::runtime_error("the settings file could not be written");
  } catch (const std::exception& e) {
    if (report) report(std::string("MolvoRegistry.Write_MolvoSetup: Error during Registry saving: \r\n") + e.what());
  }
}

// Same scheme as Read_MolvoSetup, in the assistant's own group. The separation matters because
// names such as CurrentHomePage and the recent address slots occur in both programs and would
// overwrite each other in the shared file.
void Read_WENOSetup(const std::string& userKey, TAssistOptions& o, const TReportError& report) {
  try {
    auto settings = OpenSuiteSettings();
    QSettings& s = *settings;
    s.beginGroup(GroupOf(userKey, "\\m-Wno\\Setting"));
    if (s.allKeys().isEmpty()) return;
    ReadValue(s, "Assistant_Left", o.Assistant_Left);
    ReadValue(s, "Assistant_Top", o.Assistant_Top);
    ReadValue(s, "Assistant_Width", o.Assistant_Width);
    ReadValue(s, "Assistant_Height", o.Assistant_Height);
    ReadValue(s, "Assistant_Maximized", o.Assistant_Maximized);
    ReadValue(s, "Assistant_DockingEnabled", o.Assistant_DockingEnabled);
    ReadValue(s, "Assistant_ToolBarVisible", o.Assistant_ToolBarVisible);
    ReadValue(s, "Assistant_ToolBarFloating", o.Assistant_ToolBarFloating);
    ReadValue(s, "Assistant_ToolBarAlign", o.Assistant_ToolBarAlign);
    ReadRect(s, "Assistant_ToolBarRect", o.Assistant_ToolBarRect);
    ReadValue(s, "Assistant_StatusBarVisible", o.Assistant_StatusBarVisible);
    ReadValue(s, "HideToolBar_OnDeactivate", o.HideToolBar_OnDeactivate);
    ReadValue(s, "ToolBarReduced", o.ToolBarReduced);
    ReadValue(s, "DefaultHomePage", o.DefaultHomePage);
    ReadValue(s, "CurrentHomePage", o.CurrentHomePage);
    ReadRecent(s, o.URLs);
  } catch (const std::exception& e) {
    if (report) report(std::string("WENORegistry.Read_WENOSetup: Error during Registry reading: \r\n") + e.what());
  }
}

void Write_WENOSetup(const std::string& userKey, const TAssistOptions& o, const TReportError& report) {
  try {
    auto settings = OpenSuiteSettings();
    QSettings& s = *settings;
    s.beginGroup(GroupOf(userKey, "\\m-Wno\\Setting"));
    s.setValue(QStringLiteral("Assistant_Left"), o.Assistant_Left);
    s.setValue(QStringLiteral("Assistant_Top"), o.Assistant_Top);
    s.setValue(QStringLiteral("Assistant_Width"), o.Assistant_Width);
    s.setValue(QStringLiteral("Assistant_Height"), o.Assistant_Height);
    s.setValue(QStringLiteral("Assistant_Maximized"), o.Assistant_Maximized);
    // Written as a constant rather than from an option, and not read back by Read_WENOSetup.
    s.setValue(QStringLiteral("Assistant_Visible"), false);
    s.setValue(QStringLiteral("Assistant_DockingEnabled"), o.Assistant_DockingEnabled);
    s.setValue(QStringLiteral("Assistant_ToolBarVisible"), o.Assistant_ToolBarVisible);
    s.setValue(QStringLiteral("Assistant_ToolBarFloating"), o.Assistant_ToolBarFloating);
    s.setValue(QStringLiteral("Assistant_ToolBarAlign"), o.Assistant_ToolBarAlign);
    WriteRect(s, "Assistant_ToolBarRect", o.Assistant_ToolBarRect);
    s.setValue(QStringLiteral("Assistant_StatusBarVisible"), o.Assistant_StatusBarVisible);
    s.setValue(QStringLiteral("HideToolBar_OnDeactivate"), o.HideToolBar_OnDeactivate);
    s.setValue(QStringLiteral("ToolBarReduced"), o.ToolBarReduced);
    s.setValue(QStringLiteral("DefaultHomePage"), Q(o.DefaultHomePage));
    s.setValue(QStringLiteral("CurrentHomePage"), Q(o.CurrentHomePage));
    WriteRecent(s, o.URLs);
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError) throw std::runtime_error("the settings file could not be written");
  } catch (const std::exception& e) {
    if (report) report(std::string("WENORegistry.Write_WENOSetup: Error during Registry saving: \r\n") + e.what());
  }
}

}  // namespace browsers

// The documents compiled into this library (licence, version notes).
static void InitDocumentsResource() { Q_INIT_RESOURCE(documents); }

namespace browsers {

// Q_INIT_RESOURCE must not be used inside a namespace, so the work goes through the helper at
// global scope. The static initializer runs once, even with several threads calling, and later
// calls do nothing.
void InitDocumentResources() {
  static const bool done = [] {
    InitDocumentsResource();
    return true;
  }();
  (void)done;
}

}  // namespace browsers
