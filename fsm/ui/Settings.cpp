/*
 * Keeps the program options and the recent file names in a QSettings store and holds the paper
 * table. Every read or save opens its own store through OpenSettingsStore, enters the group built
 * from the user key and turns a standard exception into a call of the report callback. Each is the
 * one list of stored numbers and flags, so reading and writing use the same keys. Options that
 * were read pass through Clamp last, which uses the paper table to replace unknown codes.
 */
#include "fsm/ui/Settings.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "platform/qt/QtSettings.h"

namespace gant::ui {

namespace {

TSettingsFactory& Factory() {
  static TSettingsFactory factory;
  return factory;
}

QString Group(const std::string& userKey, const char* leaf) {
  // QSettings separates groups with '/', so leading separators are dropped and backslashes are
  // turned round: "\Lab\Desk2" gives "Lab/Desk2/m-Gnt/Setting".
  QString key = QString::fromStdString(userKey.empty() ? std::string("DefaultUser") : userKey);
  while (key.startsWith('\\') || key.startsWith('/')) key.remove(0, 1);
  key.replace('\\', '/');
  return key + "/m-Gnt/" + leaf;
}

void ReadInt(QSettings& s, const char* name, int32_t& field) {
  const QVariant v = s.value(name);
  if (!v.isValid()) return;
  bool ok = false;
  // Parsing as 64 bits lets the range test catch what an int32_t cannot hold: 3000000000 parses
  // but leaves the field as it was, as does text that is no number.
  const qlonglong n = v.toString().trimmed().toLongLong(&ok);
  if (ok && n >= INT32_MIN && n <= INT32_MAX) field = static_cast<int32_t>(n);
}

void ReadBool(QSettings& s, const char* name, bool& field) {
  const QVariant v = s.value(name);
  if (!v.isValid()) return;
  bool ok = false;
  // Only a whole number counts: SaveOptions writes 1 or 0, and a text such as "true" leaves the
  // field unchanged.
  const int k = v.toString().trimmed().toInt(&ok);
  if (ok) field = k != 0;
}

// The visitor must accept both bool and int32_t fields. LastPathUsed is handled by the callers,
// and Colours is not in the list and so is not stored. A new number or flag must be added here to
// be kept.
template <class F>
void Each(F&& f, TSettings& o) {
  f("ShowDrawGrid", o.ShowDrawGrid);
  f("PaperFormat", o.PaperFormat);
  f("Margin", o.Margin);
  f("ZoomRatio", o.ZoomRatio);
  f("PageAsFoil", o.PageAsFoil);
  f("Main_Left", o.Main_Left);
  f("Main_Top", o.Main_Top);
  f("Main_Width", o.Main_Width);
  f("Main_Height", o.Main_Height);
  f("Main_Maximized", o.Main_Maximized);
  f("AsmGrid_Left", o.AsmGrid_Left);
  f("AsmGrid_Top", o.AsmGrid_Top);
  f("AsmGrid_Width", o.AsmGrid_Width);
  f("AsmGrid_Height", o.AsmGrid_Height);
  f("AsmGrid_Maximized", o.AsmGrid_Maximized);
  f("InOut_TabIndex", o.InOut_TabIndex);
  f("AsmEdit_Left", o.AsmEdit_Left);
  f("AsmEdit_Top", o.AsmEdit_Top);
  f("AsmEdit_Width", o.AsmEdit_Width);
  f("AsmEdit_Height", o.AsmEdit_Height);
  f("AsmEdit_Maximized", o.AsmEdit_Maximized);
  f("Print_FitToPage", o.Print_FitToPage);
  f("Timing_Left", o.Timing_Left);
  f("Timing_Top", o.Timing_Top);
  f("Timing_Width", o.Timing_Width);
  f("Timing_Height", o.Timing_Height);
  f("Timing_Maximized", o.Timing_Maximized);
  f("Prop_Left", o.Prop_Left);
  f("Prop_Top", o.Prop_Top);
  f("Prop_Visible", o.Prop_Visible);
  f("VHDL_Left", o.VHDL_Left);
  f("VHDL_Top", o.VHDL_Top);
  f("VHDL_Width", o.VHDL_Width);
  f("VHDL_Height", o.VHDL_Height);
}

// The position is the index that PaperOfIndex takes. A landscape code is the portrait code plus
// 128, with width and height swapped. A4 must stay at position 2, the fallback of both lookups.
const TPaper kPapers[6] = {
    {0, "A5", 1485, 2100},    {128, "A5L", 2100, 1485}, {1, "A4", 2100, 2970},
    {129, "A4L", 2970, 2100}, {2, "A3", 2970, 4200},    {130, "A3L", 4200, 2970},
};

QColor Rgb(unsigned rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

}  // namespace

TSettings::TSettings() {
  // The palette is asked only when an application object exists, so a TSettings can also be made
  // without one.
  const QColor workSpace = qApp ? QApplication::palette().color(QPalette::Dark) : QColor(0x80, 0x80, 0x80);
  Colours = {Rgb(0xFFFFFF), workSpace,     Rgb(0x008080), Rgb(0x000080), Rgb(0x000000), Rgb(0x008080),
             Rgb(0x008000), Rgb(0x000000), Rgb(0x000000), Rgb(0xFF0000), Rgb(0xFF0000), Rgb(0xFF0000),
             Rgb(0x0000FF), Rgb(0x0000FF), Rgb(0x0000FF), Rgb(0x0000FF)};
}

void TSettings::Clamp() {
  ZoomRatio = std::clamp(ZoomRatio, 1, 9);
  Margin = std::clamp(Margin, 0, 50);
  InOut_TabIndex = std::clamp(InOut_TabIndex, 0, 2);
  // Going from code to index and back keeps a known code and replaces any other: 7 has no entry,
  // gives index 2 and so code 1.
  PaperFormat = PaperOfIndex(PaperIndexOfCode(PaperFormat)).Code;
}

void SetSettingsFactory(TSettingsFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<QSettings> OpenSettingsStore() {
  if (Factory()) return Factory()();
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quessel"),
                                     QStringLiteral("Molvo"));
}

void ReadOptions(const std::string& userKey, TSettings& o, const std::function<void(const std::string&)>& report) {
  try {
    auto s = OpenSettingsStore();
    s->beginGroup(Group(userKey, "Setting"));
    // A key that does not exist changes nothing.
    if (!s->childKeys().isEmpty()) {
      const QVariant path = s->value("LastPathUsed");
      // Once the group holds any key, a missing path clears the field, whereas a missing number
      // keeps its value.
      o.LastPathUsed = path.isValid() ? path.toString().toStdString() : std::string();
      Each(
          [&s](const char* name, auto& field) {
            if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>) {
              ReadBool(*s, name, field);
            } else {
              ReadInt(*s, name, field);
            }
          },
          o);
    }
    s->endGroup();
  } catch (const std::exception& e) {
    if (report) report(std::string("GANTRegistry.ReadOptions: Error during Registry reading: \r\n") + e.what());
  }
  // Placed after the catch, so the values are brought into range even when reading broke off
  // halfway.
  o.Clamp();
}

void SaveOptions(const std::string& userKey, const TSettings& options,
                 const std::function<void(const std::string&)>& report) {
  try {
    auto s = OpenSettingsStore();
    s->beginGroup(Group(userKey, "Setting"));
    s->setValue("LastPathUsed", QString::fromStdString(options.LastPathUsed));
    // Each needs a record it may change, because reading fills it, so the const options are copied
    // first.
    TSettings copy = options;
    Each(
        [&s](const char* name, auto& field) {
          if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>) {
            s->setValue(name, field ? 1 : 0);
          } else {
            s->setValue(name, field);
          }
        },
        copy);
    s->endGroup();
    platform::CheckWritten(*s);
  } catch (const std::exception& e) {
    if (report) report(std::string("GANTRegistry.SaveOptions: Error during Registry saving: \r\n") + e.what());
  }
}

void ReadRecentFiles(const std::string& userKey, TRecentFiles& recent,
                     const std::function<void(const std::string&)>& report) {
  try {
    auto s = OpenSettingsStore();
    s->beginGroup(Group(userKey, "RecentsFiles"));
    for (int n = 0; n < 8; ++n) {
      // Keys count from 1 and the array from 0, so recent[0] is "File_1"; a missing key keeps its
      // entry.
      const QVariant v = s->value(QStringLiteral("File_%1").arg(n + 1));
      if (v.isValid()) recent[n] = v.toString().toStdString();
    }
    s->endGroup();
  } catch (const std::exception& e) {
    if (report) report(std::string("GANTRegistry.SalvaFileRecenti: Error during Registry reading: \r\n") + e.what());
  }
}

void SaveRecentFiles(const std::string& userKey, const TRecentFiles& recent,
                     const std::function<void(const std::string&)>& report) {
  try {
    auto s = OpenSettingsStore();
    s->beginGroup(Group(userKey, "RecentsFiles"));
    for (int n = 0; n < 8; ++n) s->setValue(QStringLiteral("File_%1").arg(n + 1), QString::fromStdString(recent[n]));
    s->endGroup();
    platform::CheckWritten(*s);
  } catch (const std::exception& e) {
    if (report) report(std::string("GANTRegistry.SaveRecentFiles: Error during Registry saving: \r\n") + e.what());
  }
}

void AddRecentFile(TRecentFiles& recent, const std::string& name, bool noOwnName) {
  if (name.empty()) return;
  // The mark takes part in the comparison, so a name with it and the same name without it are two
  // entries.
  const std::string entry = noOwnName ? "+" + name : name;
  // For a new name, 7 makes the shift below drop the oldest entry. For a listed one, only the
  // entries before it move: adding c to a, b, c, d gives c, a, b, d.
  int found = 7;
  for (int n = 0; n < 8; ++n)
    if (recent[n] == entry) {
      found = n;
      break;
    }
  for (int n = found; n > 0; --n) recent[n] = recent[n - 1];
  recent[0] = entry;
}

std::string GetRecentFile(const TRecentFiles& recent, int n, bool& noOwnName) {
  noOwnName = false;
  if (n < 0 || n > 7 || recent[n].empty()) return {};
  if (recent[n][0] == '+') {
    noOwnName = true;
    return recent[n].substr(1, 260);
  }
  return recent[n];
}

const TPaper& PaperOfIndex(int index) { return kPapers[index >= 0 && index < 6 ? index : 2]; }

int PaperIndexOfCode(int32_t code) {
  for (int i = 0; i < 6; ++i)
    if (kPapers[i].Code == code) return i;
  return 2;
}

}  // namespace gant::ui
