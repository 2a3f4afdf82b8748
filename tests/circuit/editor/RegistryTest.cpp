// The settings: exactly the 151 saved values with their defaults, a bad
// stored value keeps its default alone, user sub-keys apart, the recent
// files, and failures of the store reported with their trace texts.

#include <gtest/gtest.h>

#include <QSettings>
#include <fstream>
#include <map>
#include <set>

#include "platform/TracedError.h"
#include "circuit/settings/Settings.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using namespace zelk::ui;
using zelktest::TTempSettings;

// Kept apart from the kinds of TSettingValue so that the expected table does not depend on the
// code it checks; the order test translates between the two.
enum TValueKind { Str, Bool, Int };
struct TExpected {
  std::string Name;
  TValueKind Kind;
  std::string Default;  // as stored: Booleans 0/1
};

// The saved values in their order, written out from the documented table.
std::vector<TExpected> DocumentedValues() {
  std::vector<TExpected> v;
  // Appends one row per name, so the order of the calls and of the names inside them is the
  // documented position. LastPathUsed is 1, LastImagePathUsed 2, MainFormMaximized 3. A new value
  // must go in at its place, even if that splits a group with the same default.
  auto add = [&v](TValueKind t, const std::string& def, std::initializer_list<const char*> names) {
    for (const char* n : names) v.push_back({n, t, def});
  };
  add(Str, "", {"LastPathUsed", "LastImagePathUsed"});
  add(Bool, "0", {"MainFormMaximized"});
  add(Int, "-1", {"MainForm_Left", "MainForm_Top", "MainForm_Width", "MainForm_Height"});
  add(Int, "-1",
      {"TimingForm_Left", "TimingForm_Top", "TimingForm_Width", "TimingForm_Height", "TimingForm_PSWidth",
       "TimingMagnifierLeft", "TimingMagnifierWidth"});
  add(Int, "8", {"TimingMagnifyFactor"});
  add(Bool, "1", {"TimingMagnifyStored", "TimingMagnSplitTrack", "TimingMagnTrackWidth", "TimingMagnTextOnLeft"});
  add(Int, "110", {"TimingValueGridWidth"});
  add(Int, "-1",
      {"DebugForm_Left", "DebugForm_Top", "DebugForm_Width", "DebugForm_Height", "DebugForm_VSplit",
       "DebugForm_TabIndex"});
  add(Bool, "0", {"DebugForm_DBOrder"});
  add(Bool, "1", {"DebugForm_EVOrder"});
  add(Bool, "0", {"ImageDlg_Maximized"});
  add(Int, "-1", {"ImageDlg_Left", "ImageDlg_Top", "ImageDlg_Width", "ImageDlg_Height"});
  add(Bool, "0", {"ImageDlg_Quality"});
  add(Int, "1", {"ImageDlg_ZoomWeb"});
  // A position in the zoom table, not a factor; the resolution below is a position too.
  add(Int, "9", {"ImageDlg_Zoom"});
  add(Bool, "0", {"ImageDlg_MonoWeb", "ImageDlg_Mono"});
  add(Int, "5", {"ImageDlg_Resolution"});
  add(Int, "-1",
      {"ExpVHDLDlg_Left", "ExpVHDLDlg_Top", "ExpVHDLDlg_Width", "ExpVHDLDlg_Height", "ExpVHDLDlg_MessHeight"});
  add(Int, "-1",
      {"ExpFPGADlg_Left", "ExpFPGADlg_Top", "ExpFPGADlg_Width", "ExpFPGADlg_Height", "ExpFPGADlg_MessHeight",
       "ExpFPGADlg_HorzSplit", "ExpFPGADlg_VertSplit"});
  add(Int, "-1", {"FPGASummDlg_Left", "FPGASummDlg_Top", "FPGASummDlg_Width", "FPGASummDlg_Height"});
  add(Int, "75", {"FPGASummDlg_ByMolvo_C0"});
  add(Int, "85", {"FPGASummDlg_ByMolvo_C1"});
  add(Int, "165", {"FPGASummDlg_ByMolvo_C2"});
  add(Int, "110", {"FPGASummDlg_ByMolvo_C3"});
  add(Int, "115", {"FPGASummDlg_ByBoard_C0"});
  add(Int, "110", {"FPGASummDlg_ByBoard_C1"});
  add(Int, "60", {"FPGASummDlg_ByBoard_C2"});
  add(Int, "90", {"FPGASummDlg_ByBoard_C3"});
  add(Int, "0", {"FPGASummDlg_PageTab"});
  add(Bool, "1", {"FPGASummDlg_Identify"});
  add(Int, "-1", {"LaunchCad_Left", "LaunchCad_Top", "LaunchCad_Width", "LaunchCad_Height"});
  add(Int, "-1", {"OpenVhdlFolder_Left", "OpenVhdlFolder_Top", "OpenVhdlFolder_Width", "OpenVhdlFolder_Height"});
  add(Int, "-1", {"VEX8BoardGuide_Left", "VEX8BoardGuide_Top", "VEX8BoardGuide_Width", "VEX8BoardGuide_Height"});
  add(Str, "", {"VEX8BoardGuide_Path"});
  add(Int, "0", {"VEX8BoardGuide_TabIndex"});
  add(Bool, "1", {"MainDockingEnabled", "ToolBarBase_Visible", "ToolBarComp_Visible"});
  add(Bool, "0", {"ToolBarBase_Floating", "ToolBarComp_Floating"});
  add(Int, "0",
      {"ToolBarBase_Align", "ToolBarComp_Align", "ToolBarBase_Left", "ToolBarBase_Top", "ToolBarBase_Right",
       "ToolBarBase_Bottom", "ToolBarComp_Left", "ToolBarComp_Top", "ToolBarComp_Right", "ToolBarComp_Bottom"});
  add(Bool, "1", {"StatusBar_Visible", "TimingDockingEnabled", "ToolBarTiming_Visible"});
  add(Bool, "0", {"ToolBarTiming_Floating"});
  add(Int, "0",
      {"ToolBarTiming_Align", "ToolBarTiming_Left", "ToolBarTiming_Top", "ToolBarTiming_Right",
       "ToolBarTiming_Bottom"});
  add(Bool, "1", {"ToolBarView_Visible"});
  add(Bool, "0", {"ToolBarView_Floating"});
  add(Int, "0",
      {"ToolBarView_Align", "ToolBarView_Left", "ToolBarView_Top", "ToolBarView_Right", "ToolBarView_Bottom"});
  add(Bool, "1", {"TimingStatusBar_Visible", "HideToolBar_OnDeactivate"});
  add(Bool, "0", {"ClockAnimated"});
  add(Int, "20", {"ClockAnimationSpeed"});
  add(Int, "1", {"ClockSpeedMultiplier"});
  add(Int, "0", {"UsageLevel"});
  add(Int, "5", {"DefaultZoomLevel"});
  add(Bool, "1", {"DrawingGrid"});
  add(Bool, "0", {"OldLibStyle"});
  add(Bool, "1", {"UndoAfterSave", "NewBusShowTips"});
  add(Bool, "0", {"WiresWithinBounds"});
  add(Bool, "1", {"UseAcousticMessage"});
  add(Bool, "0", {"ErrorDialog"});
  add(Bool, "1", {"ShowCoord", "DynamicScroll", "NetListMenuItem"});
  add(Int, "10000", {"MessageWaitTime"});
  add(Int, "0", {"PaperFormat"});
  add(Int, "-1", {"DefaultClockPeriodIndex"});
  add(Int, "70", {"DefaultClockTableIndex"});
  add(Str, "", {"DefBoxText"});
  add(Bool, "1", {"DefBordered", "DefOpaque"});
  add(Bool, "0", {"DefShadowed"});
  // Colours are stored as decimal numbers: 16777172 is 0xFFFFD4, and the border's 7864320 is
  // 0x780000.
  add(Int, "16777172", {"DefBackGndColor"});
  add(Int, "7864320", {"DefBorderColor"});
  add(Int, "0", {"DefShadowColor", "DefFontColor", "DefFontNameIndex"});
  add(Int, "1", {"DefFontHeightIndex"});
  add(Bool, "0", {"DefFontBold", "DefFontItalic"});
  add(Int, "2", {"DefTextMargin"});
  add(Int, "0", {"DefTextAlign", "DefArrowProperties"});
  add(Bool, "0", {"TextBoxArrowsEnabled"});
  add(Bool, "1", {"DoubleClickEnabled", "ViewRegisterHex", "ViewIOAddressHex"});
  add(Bool, "0", {"ViewCodeExtended"});
  return v;
}

// Where the user key "\\DefaultUser" ends up: the leading backslash is dropped and the group of
// the settings is appended. Inner backslashes separate levels, so "\\Students\\Anna" becomes
// Students/Anna.
const QString kGroup = QStringLiteral("DefaultUser/m-Zlk/Setting");

// Reads the file through its own QSettings, not through the reader under test, so an error shared
// by reader and writer cannot hide. A group that does not exist gives an empty map. Values come
// back as text, which is why the expected defaults are text as well.
std::map<std::string, std::string> StoredValues(const TTempSettings& store, const QString& group) {
  QSettings s(QString::fromStdString(store.File().string()), QSettings::IniFormat);
  s.beginGroup(group);
  std::map<std::string, std::string> out;
  // childKeys lists the keys directly in the group and leaves out those of groups below it.
  for (const QString& key : s.childKeys()) out[key.toStdString()] = s.value(key).toString().toStdString();
  return out;
}

// Every saved field of a record as text, by name.
std::map<std::string, std::string> FieldsOf(const TSettings& r) {
  std::map<std::string, std::string> out;
  for (const TSettingValue& v : SettingValues()) {
    switch (v.Kind) {
      case TSettingValue::kString:
        // The dot binds tighter than .*, so this takes the member pointer v.Text first and then
        // applies it to r.
        out[v.Name] = r.*v.Text;
        break;
      case TSettingValue::kBoolean:
        out[v.Name] = (r.*v.Flag) ? "1" : "0";
        break;
      case TSettingValue::kInteger:
        out[v.Name] = std::to_string(r.*v.Number);
        break;
    }
  }
  return out;
}

TEST(Settings, WritesExactlyTheDocumentedValuesInOrderWithTheirDefaults) {
  TTempSettings store;
  SaveProgramSettings("\\DefaultUser", TSettings{});
  const std::vector<TExpected> documented = DocumentedValues();
  const std::map<std::string, std::string> stored = StoredValues(store, kGroup);
  std::map<std::string, std::string> expected;
  // A map drops the order and merges equal names, so order and count are checked separately below.
  for (const TExpected& e : documented) expected[e.Name] = e.Default;
  // Comparing whole maps catches a missing key and a surplus one as well as a wrong default.
  EXPECT_EQ(stored, expected);
  // The reader and the writer walk the values in the documented order.
  ASSERT_EQ(SettingValues().size(), documented.size());
  // The sizes were asserted equal just before, so the index is valid in both lists.
  for (size_t i = 0; i < documented.size(); ++i) {
    EXPECT_EQ(SettingValues()[i].Name, documented[i].Name) << "position " << i + 1;
    // Translates the program's kind into the one of the expected table.
    const TValueKind kind = SettingValues()[i].Kind == TSettingValue::kString    ? Str
                            : SettingValues()[i].Kind == TSettingValue::kBoolean ? Bool
                                                                                 : Int;
    EXPECT_EQ(kind, documented[i].Kind) << documented[i].Name;
  }
}

TEST(Settings, ValuesNeverStoredKeepTheirDefaultsOnEveryStart) {
  TTempSettings store;
  // The fields set here all differ from their defaults, so a value that slipped into the store
  // would come back visibly changed.
  TSettings changed;
  changed.ShowSplash = false;
  changed.HighlightLongTime = 1;
  changed.HighlightShortTime = 2;
  changed.MaxAnimationMessages = 3;
  changed.DefaultIntTimerIndex = 4;
  changed.Colours[5] = 0x123456;
  SaveProgramSettings("\\DefaultUser", changed);
  for (const char* name : {"ShowSplash", "HighlightLongTime", "HighlightShortTime", "MaxAnimationMessages",
                           "DefaultIntTimerIndex", "Colours"})
    EXPECT_EQ(StoredValues(store, kGroup).count(name), 0u) << name;
  // A new record starts with the defaults, and the reader has nothing stored to replace these
  // fields with.
  TSettings fresh;
  ReadProgramSettings("\\DefaultUser", fresh);
  EXPECT_TRUE(fresh.ShowSplash);
  EXPECT_EQ(fresh.HighlightLongTime, 2000);
  EXPECT_EQ(fresh.HighlightShortTime, 700);
  EXPECT_EQ(fresh.MaxAnimationMessages, 500);
  EXPECT_EQ(fresh.DefaultIntTimerIndex, 18);
  EXPECT_EQ(fresh.Colours.Entries, DefaultCircuitColours().Entries);
}

TEST(Settings, EveryValueComesBackAsWritten) {
  TTempSettings store;
  TSettings written;
  int n = 0;
  // Gives the listed fields values that differ from their defaults, so a field the writer or
  // reader skips shows up in the comparison.
  for (const TSettingValue& v : SettingValues()) {
    ++n;
    switch (v.Kind) {
      case TSettingValue::kString:
        // The two bytes are an e with grave accent in UTF-8, which tests text outside ASCII. The
        // space after them also ends the hex escape, and the number makes each text unique, so
        // swapped fields are noticed.
        written.*v.Text = "Folder \xC3\xA8 " + std::to_string(n);
        break;
      case TSettingValue::kBoolean:
        // Inverting is enough to leave the default, whichever of the two it is.
        written.*v.Flag = !(written.*v.Flag);
        break;
      case TSettingValue::kInteger:
        // Spreads distinct values from negative to positive: MainForm_Left is fourth and gets 4 *
        // 1000 - 77777 = -73777.
        written.*v.Number = n * 1000 - 77777;
        break;
    }
  }
  SaveProgramSettings("\\DefaultUser", written);
  // A separate record with plain defaults, so that nothing of the written one can leak into the
  // result.
  TSettings read;
  ReadProgramSettings("\\DefaultUser", read);
  EXPECT_EQ(FieldsOf(read), FieldsOf(written));
}

TEST(Settings, FirstStartWithoutAKeyKeepsEveryDefault) {
  TTempSettings store;
  TSettings read;
  read.LastPathUsed = "kept";  // no key: nothing is read, not even strings
  ReadProgramSettings("\\DefaultUser", read);
  // The same marker is set here because FieldsOf includes LastPathUsed. Had the reader emptied the
  // string, as it does when the key exists, the maps would differ.
  TSettings defaults;
  defaults.LastPathUsed = "kept";
  EXPECT_EQ(FieldsOf(read), FieldsOf(defaults));
  EXPECT_FALSE(std::filesystem::exists(store.File()));  // reading creates nothing
}

TEST(Settings, ABadValueKeepsTheDefaultOfThatFieldOnly) {
  // Rows spoil the format in different ways: a word, a fraction, a number above the 32-bit limit
  // of 2147483647, hexadecimal digits with and without prefix, an empty text, and words that are
  // no Boolean.
  struct TCaseType {
    const char* Name;
    const char* Stored;
  } cases[] = {
      {"DefaultZoomLevel", "seven"},
      {"MessageWaitTime", "12.5"},
      {"PaperFormat", "99999999999"},
      {"DrawingGrid", "yes"},
      {"ShowCoord", ""},
      {"MainForm_Left", "0x10"},
      {"DefBackGndColor", "FFFFD4"},
      {"UseAcousticMessage", "maybe"},
  };
  for (const TCaseType& c : cases) {
    // A new store for each row, so one bad value cannot influence the next case.
    TTempSettings store;
    {
      // QSettings writes its changes at the latest when it is destroyed, so this block has to end
      // before the settings are read.
      QSettings s(QString::fromStdString(store.File().string()), QSettings::IniFormat);
      s.beginGroup(kGroup);
      s.setValue(QStringLiteral("ClockAnimationSpeed"), 33);  // a good value beside the bad one
      s.setValue(QStringLiteral("OldLibStyle"), 1);
      s.setValue(QString::fromLatin1(c.Name), QString::fromLatin1(c.Stored));
    }
    TSettings read;
    ReadProgramSettings("\\DefaultUser", read);
    // Only the two good values differ from a default record. The bad field is not set here, so it
    // must have kept its default.
    TSettings expected;
    expected.ClockAnimationSpeed = 33;
    expected.OldLibStyle = true;
    EXPECT_EQ(FieldsOf(read), FieldsOf(expected)) << c.Name << " = " << c.Stored;
  }
}

TEST(Settings, BooleansReadAsTheRegistryHoldsThem) {
  // Numbers count as true unless they are 0, so 2 and -1 are true as well; the words true and
  // false are accepted too.
  struct TCaseType {
    const char* Stored;
    bool Value;
  } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"true", true}, {"false", false}};
  for (const TCaseType& c : cases) {
    TTempSettings store;
    {
      QSettings s(QString::fromStdString(store.File().string()), QSettings::IniFormat);
      s.setValue(kGroup + QStringLiteral("/DrawingGrid"), QString::fromLatin1(c.Stored));
    }
    TSettings read;
    // Starts from the opposite, so a value that was not read at all fails the check.
    read.DrawingGrid = !c.Value;
    ReadProgramSettings("\\DefaultUser", read);
    EXPECT_EQ(read.DrawingGrid, c.Value) << c.Stored;
  }
}

TEST(Settings, AMissingStringReadsEmptyWhenTheKeyExists) {
  TTempSettings store;
  {
    QSettings s(QString::fromStdString(store.File().string()), QSettings::IniFormat);
    // One integer is enough to make the key exist, and that alone changes how missing strings are
    // treated.
    s.setValue(kGroup + QStringLiteral("/UsageLevel"), 3);
  }
  TSettings read;
  // Filled beforehand to show that a missing string is actively emptied.
  read.LastPathUsed = "/somewhere";
  read.DefBoxText = "Note";
  ReadProgramSettings("\\DefaultUser", read);
  EXPECT_EQ(read.LastPathUsed, "");
  EXPECT_EQ(read.DefBoxText, "");
  EXPECT_EQ(read.UsageLevel, 3);
  // Missing numbers behave differently from missing strings: the field keeps what it had, here the
  // default 5.
  EXPECT_EQ(read.DefaultZoomLevel, 5);
}

TEST(Settings, UserSubKeysAreIndependent) {
  TTempSettings store;
  TSettings anna, bruno;
  anna.DefaultZoomLevel = 3;
  anna.LastPathUsed = "/home/anna";
  bruno.DefaultZoomLevel = 8;
  SaveProgramSettings("\\Students\\Anna", anna);
  SaveProgramSettings("\\Students\\Bruno", bruno);
  // The braces make the slots empty; the files are counted from slot 1.
  TRecentFileList annaFiles{}, brunoFiles{};
  annaFiles[1] = "/home/anna/a.pbs";
  // The leading plus is part of the stored text and has to come back with it.
  brunoFiles[1] = "+http://example.org/b.pbs";
  SaveRecentFileList("\\Students\\Anna", annaFiles);
  SaveRecentFileList("\\Students\\Bruno", brunoFiles);

  TSettings readAnna, readBruno, readDefault;
  ReadProgramSettings("\\Students\\Anna", readAnna);
  ReadProgramSettings("\\Students\\Bruno", readBruno);
  // Nothing was saved under this user, so the default zoom level 5 must remain in spite of the 3
  // and the 8 stored beside it.
  ReadProgramSettings("\\DefaultUser", readDefault);
  EXPECT_EQ(readAnna.DefaultZoomLevel, 3);
  EXPECT_EQ(readAnna.LastPathUsed, "/home/anna");
  EXPECT_EQ(readBruno.DefaultZoomLevel, 8);
  // Anna's folder must not show up under Bruno, whose own was saved empty.
  EXPECT_EQ(readBruno.LastPathUsed, "");
  EXPECT_EQ(readDefault.DefaultZoomLevel, 5);
  TRecentFileList a{}, b{};
  ReadRecentFileList("\\Students\\Anna", a);
  ReadRecentFileList("\\Students\\Bruno", b);
  EXPECT_EQ(a[1], "/home/anna/a.pbs");
  EXPECT_EQ(b[1], "+http://example.org/b.pbs");
  // The files lie in a group beside the settings, below the same user key.
  EXPECT_EQ(StoredValues(store, QStringLiteral("Students/Anna/m-Zlk/RecentsFiles")).count("File_1"), 1u);
}

TEST(Settings, RecentFilesKeepTheirMarksAndEmptySlots) {
  TTempSettings store;
  TRecentFileList files{};
  files[1] = "+/tmp/from a lesson.pbs";
  files[2] = "/tmp/mine.pbs";
  files[8] = "/tmp/last.pbs";
  // Slot 0 is outside the stored range; its text is there to prove that no File_0 is written.
  files[0] = "never stored";
  SaveRecentFileList("\\DefaultUser", files);
  const auto stored = StoredValues(store, QStringLiteral("DefaultUser/m-Zlk/RecentsFiles"));
  // Only slots 1, 2 and 8 are filled, yet eight names are expected, because empty slots are
  // written too.
  std::set<std::string> names;
  for (const auto& [name, value] : stored) names.insert(name);
  EXPECT_EQ(names,
            (std::set<std::string>{"File_1", "File_2", "File_3", "File_4", "File_5", "File_6", "File_7", "File_8"}));
  TRecentFileList read{};
  // An empty stored slot must overwrite what the list held, or a removed file would stay in the
  // menu.
  read[5] = "stale";
  ReadRecentFileList("\\DefaultUser", read);
  // Slot 0 never reaches the store and is empty in the list read back, so it is emptied here
  // before the comparison.
  files[0].clear();
  EXPECT_EQ(read, files);
}

TEST(Settings, AStoreThatCannotBeWrittenReportsWithTheTraceText) {
  testing_support::TTempDir dir;
  // The INI file would have to live below a plain file: it cannot be made.
  const std::filesystem::path blocker = dir.path() / "blocker";
  std::ofstream(blocker) << "x";
  const QString path = QString::fromStdString((blocker / "settings.ini").string());
  // The path is captured by value because the factory keeps the function for later calls.
  SetSettingsFactory([path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
  // Resets the factory when the test is left, also by an exception, so later tests do not inherit
  // the blocked path. It is declared after the folder and therefore runs before the folder is
  // destroyed.
  struct TRestore {
    ~TRestore() { SetSettingsFactory({}); }
  } restore;
  try {
    SaveProgramSettings("\\DefaultUser", TSettings{});
    // Reached only if the call above did not throw.
    ADD_FAILURE() << "no failure reported";
  } catch (const platform::ETracedError& e) {
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // text after the line break free.
    EXPECT_EQ(std::string(e.what()).rfind("ZELKRegistry.SalvaImpostazioni: Error during Registry saving: \r\n", 0), 0u)
        << e.what();
  }
  // The recent files are a separate operation with its own name in the trace, so they are tried on
  // their own.
  try {
    SaveRecentFileList("\\DefaultUser", TRecentFileList{});
    ADD_FAILURE() << "no failure reported";
  } catch (const platform::ETracedError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ZELKRegistry.SalvaFileRecenti: Error during Registry saving: \r\n", 0), 0u)
        << e.what();
  }
}

}  // namespace
