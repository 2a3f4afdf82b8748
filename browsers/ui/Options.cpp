/*
 * Loads and saves the options of the two browser programs in one INI file, each program in its own
 * group below the user's key. For each program a single visitor function lists the stored names
 * with their fields; passing it a TReader or a TWriter decides the direction, so loading and
 * saving can't drift apart. The recent addresses are handled separately, after the other values.
 * Errors are thrown inside and stop at the four public read and write functions, which hand them
 * to the caller's report function.
 */
#include "browsers/ui/Options.h"

#include <QMetaType>
#include <cstdio>
#include <stdexcept>

#include "browsers/Links.h"
#include "platform/qt/QtText.h"

namespace browsers {

namespace {

// Joins the parts without adding separators, so a non-empty userKey must bring its own leading
// backslash: "\7" with "\Molvo\Setting" ends in "/7/Molvo/Setting". Backslashes become slashes
// because QSettings separates groups with a slash.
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
  // Compared as text because an INI file gives its values back as strings. " True " and "1" both
  // set the field, while "yes" matches nothing and leaves it as it was.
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
  // The whole text must be a decimal number: "12" is taken, "12px" fails and the field keeps its
  // value.
  const int value = v.toString().trimmed().toInt(&ok);
  if (ok) field = value;
}

void ReadValue(QSettings& s, const char* name, std::string& field) {
  const QVariant v = s.value(QLatin1String(name));
  if (v.isValid() && v.canConvert<QString>()) field = v.toString().toStdString();
}

// Each side is a value of its own, so a missing side keeps its default while the others are still
// read.
void ReadRect(QSettings& s, const std::string& name, suite::TBarRect& rect) {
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

// Unlike ReadValue, a missing value empties its slot instead of keeping it. A value that can't
// become text throws, which leaves the later slots unread.
void ReadRecent(QSettings& s, TRecentList& urls) {
  for (int i = 0; i < kRecentCount; ++i) {
    const QVariant v = s.value(QString::fromStdString(RecentValueName(i)));
    if (v.isValid() && v.metaType().id() != QMetaType::QString && !v.canConvert<QString>()) {
      throw std::runtime_error("Invalid value type of " + RecentValueName(i));
    }
    urls[static_cast<size_t>(i)] = v.isValid() ? v.toString().toStdString() : std::string();
  }
}

void WriteRecent(QSettings& s, const TRecentList& urls) {
  for (int i = 0; i < kRecentCount; ++i) {
    s.setValue(QString::fromStdString(RecentValueName(i)), QString::fromStdString(urls[static_cast<size_t>(i)]));
  }
}

using platform::Q;

}  // namespace

// Each call makes a new object with no group open, so a group begun by one caller can't affect
// another, and ReadGroup may return without ending its group.
std::unique_ptr<QSettings> OpenSuiteSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quessel"),
                                     QStringLiteral("Molvo"));
}

// Two upper-case hex digits: index 10 gives "URLs_0A". The mask keeps the number at two digits, so
// the name always fits the buffer.
std::string RecentValueName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "URLs_%02X", index & 0xFF);
  return name;
}

// Puts url at the front and moves the entries before the dropped slot down by one. The dropped
// slot is the one that already matches url, otherwise the last: adding C to A, B, C, D gives C, A,
// B, D, while adding E gives E, A, B, C. An empty url, or one matching a non-empty skip, changes
// nothing. The list must have at least one slot.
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

namespace {

// Every value of the settings in the order they are written, with its name.
template <typename Options, typename Visit>
void VisitMolvoOptions(Options& o, Visit&& v) {
  // Options is a template parameter so that the same list serves a const object when saving and a
  // changeable one when loading. The strings are the names in the file; renaming one abandons the
  // values saved under it.
  v("ExeVersion", o.ExeVersion);
  v("NoNewFrame", o.NoNewFrame);
  v("AllInAssistant", o.AllInAssistant);
  v("Main_Left", o.Main_Left);
  v("Main_Top", o.Main_Top);
  v("Main_Width", o.Main_Width);
  v("Main_Height", o.Main_Height);
  v("Main_Maximized", o.Main_Maximized);
  v("Main_Docking_Enabled", o.Main_Docking_Enabled);
  v("Main_ToolBarBase_Visible", o.Main_ToolBarBase_Visible);
  v("Main_ToolBarBrowser_Visible", o.Main_ToolBarBrowser_Visible);
  v("Main_ToolBarBase_Floating", o.Main_ToolBarBase_Floating);
  v("Main_ToolBarBrowser_Floating", o.Main_ToolBarBrowser_Floating);
  v("Main_ToolBarBase_Align", o.Main_ToolBarBase_Align);
  v("Main_ToolBarBrowser_Align", o.Main_ToolBarBrowser_Align);
  v("Main_ToolBarBase_Rect", o.Main_ToolBarBase_Rect);
  v("Main_ToolBarBrowser_Rect", o.Main_ToolBarBrowser_Rect);
  v("Main_StatusBar_Visible", o.Main_StatusBar_Visible);
  v("HideToolBar_OnDeactivate", o.HideToolBar_OnDeactivate);
  // The stored name is spelled differently from the field and has to stay so to find values
  // already saved.
  v("Inibit_PlaceCom", o.Inhibit_PlaceCom);
  v("RegUserPath", o.RegUserPath);
  v("DefaultHomePage", o.DefaultHomePage);
  v("MolvoWebSite", o.MolvoWebSite);
  v("CurrentHomePage", o.CurrentHomePage);
}

// The assistant's; "Assistant_Visible" is written (always false) but never read.
template <typename Options, typename Visit>
void VisitAssistOptions(Options& o, Visit&& v, bool withVisible) {
  v("Assistant_Left", o.Assistant_Left);
  v("Assistant_Top", o.Assistant_Top);
  v("Assistant_Width", o.Assistant_Width);
  v("Assistant_Height", o.Assistant_Height);
  v("Assistant_Maximized", o.Assistant_Maximized);
  if (withVisible) {
    // A named variable is needed because this branch is also compiled for TReader, whose bool&
    // can't bind to a literal.
    bool hidden = false;
    v("Assistant_Visible", hidden);
  }
  v("Assistant_DockingEnabled", o.Assistant_DockingEnabled);
  v("Assistant_ToolBarVisible", o.Assistant_ToolBarVisible);
  v("Assistant_ToolBarFloating", o.Assistant_ToolBarFloating);
  v("Assistant_ToolBarAlign", o.Assistant_ToolBarAlign);
  v("Assistant_ToolBarRect", o.Assistant_ToolBarRect);
  v("Assistant_StatusBarVisible", o.Assistant_StatusBarVisible);
  // Some names here also occur in the other program's list; the separate groups keep their values
  // apart.
  v("HideToolBar_OnDeactivate", o.HideToolBar_OnDeactivate);
  v("ToolBarReduced", o.ToolBarReduced);
  v("DefaultHomePage", o.DefaultHomePage);
  v("CurrentHomePage", o.CurrentHomePage);
}

// The field's type selects the overload, so a field of a new type needs one here and one in
// TWriter.
struct TReader {
  QSettings& s;
  void operator()(const char* name, bool& field) const { ReadValue(s, name, field); }
  void operator()(const char* name, int32_t& field) const { ReadValue(s, name, field); }
  void operator()(const char* name, std::string& field) const { ReadValue(s, name, field); }
  void operator()(const char* name, suite::TBarRect& field) const { ReadRect(s, name, field); }
};

// The counterpart of TReader; it must store each type in a form that the matching ReadValue or
// ReadRect accepts.
struct TWriter {
  QSettings& s;
  void operator()(const char* name, bool field) const { s.setValue(QLatin1String(name), field); }
  void operator()(const char* name, int32_t field) const { s.setValue(QLatin1String(name), field); }
  void operator()(const char* name, const std::string& field) const { s.setValue(QLatin1String(name), Q(field)); }
  void operator()(const char* name, const suite::TBarRect& field) const { WriteRect(s, name, field); }
};

// Reads the group's values; nothing changes when the group does not exist.
template <typename Read>
void ReadGroup(const std::string& userKey, const char* program, Read&& read) {
  auto settings = OpenSuiteSettings();
  settings->beginGroup(GroupOf(userKey, program));
  // Without this check a first start would lose its default recent addresses, since ReadRecent
  // empties every slot that has no value.
  if (settings->allKeys().isEmpty()) return;
  read(*settings);
}

// Throws when the file can't be written, so callers need a handler.
template <typename Write>
void WriteGroup(const std::string& userKey, const char* program, Write&& write) {
  auto settings = OpenSuiteSettings();
  settings->beginGroup(GroupOf(userKey, program));
  write(*settings);
  settings->endGroup();
  // setValue may only change values in memory. Syncing writes them now, so that status() can show
  // a failed write while it can still be reported.
  settings->sync();
  if (settings->status() != QSettings::NoError) throw std::runtime_error("the settings file could not be written");
}

}  // namespace

// Never lets a std::exception out. If one occurs, o keeps what was read up to then; the plain
// options come before the recent addresses, so a bad address entry doesn't cost them. An empty
// report drops the message.
void Read_MolvoSetup(const std::string& userKey, TMolvoOptions& o, const TReportError& report) {
  try {
    ReadGroup(userKey, "\\Molvo\\Setting", [&](QSettings& s) {
      VisitMolvoOptions(o, TReader{s});
      ReadRecent(s, o.URLs);
    });
  } catch (const std::exception& e) {
    if (report) report(std::string("MolvoRegistry.Read_MolvoSetup: Error during Registry reading: \r\n") + e.what());
  }
}

// A failure reaches the caller only through report, because nothing is returned.
void WriteMolvoSetup(const std::string& userKey, const TMolvoOptions& o, const TReportError& report) {
  try {
    WriteGroup(userKey, "\\Molvo\\Setting", [&](QSettings& s) {
      VisitMolvoOptions(o, TWriter{s});
      WriteRecent(s, o.URLs);
    });
  } catch (const std::exception& e) {
    if (report) report(std::string("MolvoRegistry.Write_MolvoSetup: Error during Registry saving: \r\n") + e.what());
  }
}

// Passes false so that "Assistant_Visible" is skipped; otherwise it works like Read_MolvoSetup, on
// the assistant's group.
void Read_WENOSetup(const std::string& userKey, TAssistOptions& o, const TReportError& report) {
  try {
    ReadGroup(userKey, "\\m-Wno\\Setting", [&](QSettings& s) {
      VisitAssistOptions(o, TReader{s}, false);
      ReadRecent(s, o.URLs);
    });
  } catch (const std::exception& e) {
    if (report) report(std::string("WENORegistry.Read_WENOSetup: Error during Registry reading: \r\n") + e.what());
  }
}

// Passes true, which adds "Assistant_Visible" to the values written.
void WriteWenoSetup(const std::string& userKey, const TAssistOptions& o, const TReportError& report) {
  try {
    WriteGroup(userKey, "\\m-Wno\\Setting", [&](QSettings& s) {
      VisitAssistOptions(o, TWriter{s}, true);
      WriteRecent(s, o.URLs);
    });
  } catch (const std::exception& e) {
    if (report) report(std::string("WENORegistry.Write_WENOSetup: Error during Registry saving: \r\n") + e.what());
  }
}

}  // namespace browsers

namespace browsers {}  // namespace browsers
