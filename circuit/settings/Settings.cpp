/*
 * Moves the settings record and the recent-files list between memory and the settings store. One
 * table, kValues, pairs each saved name with a pointer to its field, and both ReadProgramSettings
 * and SaveProgramSettings walk it, so a value is described in one place for both directions. The
 * recent files take a parallel path through the platform helpers in a group of their own. Each
 * operation opens its own store, enters its group, transfers the data and leaves the group; a
 * standard exception on the way is rethrown as ETracedError with the operation's trace text in
 * front.
 */
#include "circuit/settings/Settings.h"

#include <QSettings>
#include <QStringList>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"

namespace zelk::ui {

namespace {

using TOptionsRecord = TSettings;

// The three helpers set Kind together with the one member pointer that belongs to it and leave the
// other two null. The parameter type makes the compiler reject a row whose helper does not match
// its field, for example VB with an int32_t field.
constexpr TSettingValue VS(const char* name, std::string TOptionsRecord::*field) {
  return {name, TSettingValue::kString, field, nullptr, nullptr};
}
constexpr TSettingValue VB(const char* name, bool TOptionsRecord::*field) {
  return {name, TSettingValue::kBoolean, nullptr, field, nullptr};
}
constexpr TSettingValue VI(const char* name, int32_t TOptionsRecord::*field) {
  return {name, TSettingValue::kInteger, nullptr, nullptr, field};
}

// To save a new field, add a row here and raise 151 in this definition, in SettingValues and in
// the header. Too many rows do not compile, but too few do: the remaining elements would get a
// null Name, Kind kString and a null Text, which the loops below would then use. Names must be
// unique, or two fields would share one stored value, and must contain no slash, which QSettings
// takes as a group separator. Renaming a row cuts it off from the values users have already
// stored, so the field falls back to its default.
const std::array<TSettingValue, 151> kValues = {{
    VS("LastPathUsed", &TOptionsRecord::LastPathUsed),
    VS("LastImagePathUsed", &TOptionsRecord::LastImagePathUsed),
    VB("MainFormMaximized", &TOptionsRecord::MainFormMaximized),
    VI("MainForm_Left", &TOptionsRecord::MainForm_Left),
    VI("MainForm_Top", &TOptionsRecord::MainForm_Top),
    VI("MainForm_Width", &TOptionsRecord::MainForm_Width),
    VI("MainForm_Height", &TOptionsRecord::MainForm_Height),
    VI("TimingForm_Left", &TOptionsRecord::TimingForm_Left),
    VI("TimingForm_Top", &TOptionsRecord::TimingForm_Top),
    VI("TimingForm_Width", &TOptionsRecord::TimingForm_Width),
    VI("TimingForm_Height", &TOptionsRecord::TimingForm_Height),
    VI("TimingForm_PSWidth", &TOptionsRecord::TimingForm_PSWidth),
    VI("TimingMagnifierLeft", &TOptionsRecord::TimingMagnifierLeft),
    VI("TimingMagnifierWidth", &TOptionsRecord::TimingMagnifierWidth),
    VI("TimingMagnifyFactor", &TOptionsRecord::TimingMagnifyFactor),
    VB("TimingMagnifyStored", &TOptionsRecord::TimingMagnifyStored),
    VB("TimingMagnSplitTrack", &TOptionsRecord::TimingMagnSplitTrack),
    VB("TimingMagnTrackWidth", &TOptionsRecord::TimingMagnTrackWidth),
    VB("TimingMagnTextOnLeft", &TOptionsRecord::TimingMagnTextOnLeft),
    VI("TimingValueGridWidth", &TOptionsRecord::TimingValueGridWidth),
    VI("DebugForm_Left", &TOptionsRecord::DebugForm_Left),
    VI("DebugForm_Top", &TOptionsRecord::DebugForm_Top),
    VI("DebugForm_Width", &TOptionsRecord::DebugForm_Width),
    VI("DebugForm_Height", &TOptionsRecord::DebugForm_Height),
    VI("DebugForm_VSplit", &TOptionsRecord::DebugForm_VSplit),
    VI("DebugForm_TabIndex", &TOptionsRecord::DebugForm_TabIndex),
    VB("DebugForm_DBOrder", &TOptionsRecord::DebugForm_DBOrder),
    VB("DebugForm_EVOrder", &TOptionsRecord::DebugForm_EVOrder),
    VB("ImageDlg_Maximized", &TOptionsRecord::ImageDlg_Maximized),
    VI("ImageDlg_Left", &TOptionsRecord::ImageDlg_Left),
    VI("ImageDlg_Top", &TOptionsRecord::ImageDlg_Top),
    VI("ImageDlg_Width", &TOptionsRecord::ImageDlg_Width),
    VI("ImageDlg_Height", &TOptionsRecord::ImageDlg_Height),
    VB("ImageDlg_Quality", &TOptionsRecord::ImageDlg_Quality),
    VI("ImageDlg_ZoomWeb", &TOptionsRecord::ImageDlg_ZoomWeb),
    VI("ImageDlg_Zoom", &TOptionsRecord::ImageDlg_Zoom),
    VB("ImageDlg_MonoWeb", &TOptionsRecord::ImageDlg_MonoWeb),
    VB("ImageDlg_Mono", &TOptionsRecord::ImageDlg_Mono),
    VI("ImageDlg_Resolution", &TOptionsRecord::ImageDlg_Resolution),
    VI("ExpVHDLDlg_Left", &TOptionsRecord::ExpVHDLDlg_Left),
    VI("ExpVHDLDlg_Top", &TOptionsRecord::ExpVHDLDlg_Top),
    VI("ExpVHDLDlg_Width", &TOptionsRecord::ExpVHDLDlg_Width),
    VI("ExpVHDLDlg_Height", &TOptionsRecord::ExpVHDLDlg_Height),
    VI("ExpVHDLDlg_MessHeight", &TOptionsRecord::ExpVHDLDlg_MessHeight),
    VI("ExpFPGADlg_Left", &TOptionsRecord::ExpFPGADlg_Left),
    VI("ExpFPGADlg_Top", &TOptionsRecord::ExpFPGADlg_Top),
    VI("ExpFPGADlg_Width", &TOptionsRecord::ExpFPGADlg_Width),
    VI("ExpFPGADlg_Height", &TOptionsRecord::ExpFPGADlg_Height),
    VI("ExpFPGADlg_MessHeight", &TOptionsRecord::ExpFPGADlg_MessHeight),
    VI("ExpFPGADlg_HorzSplit", &TOptionsRecord::ExpFPGADlg_HorzSplit),
    VI("ExpFPGADlg_VertSplit", &TOptionsRecord::ExpFPGADlg_VertSplit),
    VI("FPGASummDlg_Left", &TOptionsRecord::FPGASummDlg_Left),
    VI("FPGASummDlg_Top", &TOptionsRecord::FPGASummDlg_Top),
    VI("FPGASummDlg_Width", &TOptionsRecord::FPGASummDlg_Width),
    VI("FPGASummDlg_Height", &TOptionsRecord::FPGASummDlg_Height),
    VI("FPGASummDlg_ByMolvo_C0", &TOptionsRecord::FPGASummDlg_ByMolvo_C0),
    VI("FPGASummDlg_ByMolvo_C1", &TOptionsRecord::FPGASummDlg_ByMolvo_C1),
    VI("FPGASummDlg_ByMolvo_C2", &TOptionsRecord::FPGASummDlg_ByMolvo_C2),
    VI("FPGASummDlg_ByMolvo_C3", &TOptionsRecord::FPGASummDlg_ByMolvo_C3),
    VI("FPGASummDlg_ByBoard_C0", &TOptionsRecord::FPGASummDlg_ByBoard_C0),
    VI("FPGASummDlg_ByBoard_C1", &TOptionsRecord::FPGASummDlg_ByBoard_C1),
    VI("FPGASummDlg_ByBoard_C2", &TOptionsRecord::FPGASummDlg_ByBoard_C2),
    VI("FPGASummDlg_ByBoard_C3", &TOptionsRecord::FPGASummDlg_ByBoard_C3),
    VI("FPGASummDlg_PageTab", &TOptionsRecord::FPGASummDlg_PageTab),
    VB("FPGASummDlg_Identify", &TOptionsRecord::FPGASummDlg_Identify),
    VI("LaunchCad_Left", &TOptionsRecord::LaunchCad_Left),
    VI("LaunchCad_Top", &TOptionsRecord::LaunchCad_Top),
    VI("LaunchCad_Width", &TOptionsRecord::LaunchCad_Width),
    VI("LaunchCad_Height", &TOptionsRecord::LaunchCad_Height),
    VI("OpenVhdlFolder_Left", &TOptionsRecord::OpenVhdlFolder_Left),
    VI("OpenVhdlFolder_Top", &TOptionsRecord::OpenVhdlFolder_Top),
    VI("OpenVhdlFolder_Width", &TOptionsRecord::OpenVhdlFolder_Width),
    VI("OpenVhdlFolder_Height", &TOptionsRecord::OpenVhdlFolder_Height),
    VI("VEX8BoardGuide_Left", &TOptionsRecord::VEX8BoardGuide_Left),
    VI("VEX8BoardGuide_Top", &TOptionsRecord::VEX8BoardGuide_Top),
    VI("VEX8BoardGuide_Width", &TOptionsRecord::VEX8BoardGuide_Width),
    VI("VEX8BoardGuide_Height", &TOptionsRecord::VEX8BoardGuide_Height),
    VS("VEX8BoardGuide_Path", &TOptionsRecord::VEX8BoardGuide_Path),
    VI("VEX8BoardGuide_TabIndex", &TOptionsRecord::VEX8BoardGuide_TabIndex),
    VB("MainDockingEnabled", &TOptionsRecord::MainDockingEnabled),
    VB("ToolBarBase_Visible", &TOptionsRecord::ToolBarBase_Visible),
    VB("ToolBarComp_Visible", &TOptionsRecord::ToolBarComp_Visible),
    VB("ToolBarBase_Floating", &TOptionsRecord::ToolBarBase_Floating),
    VB("ToolBarComp_Floating", &TOptionsRecord::ToolBarComp_Floating),
    VI("ToolBarBase_Align", &TOptionsRecord::ToolBarBase_Align),
    VI("ToolBarComp_Align", &TOptionsRecord::ToolBarComp_Align),
    VI("ToolBarBase_Left", &TOptionsRecord::ToolBarBase_Left),
    VI("ToolBarBase_Top", &TOptionsRecord::ToolBarBase_Top),
    VI("ToolBarBase_Right", &TOptionsRecord::ToolBarBase_Right),
    VI("ToolBarBase_Bottom", &TOptionsRecord::ToolBarBase_Bottom),
    VI("ToolBarComp_Left", &TOptionsRecord::ToolBarComp_Left),
    VI("ToolBarComp_Top", &TOptionsRecord::ToolBarComp_Top),
    VI("ToolBarComp_Right", &TOptionsRecord::ToolBarComp_Right),
    VI("ToolBarComp_Bottom", &TOptionsRecord::ToolBarComp_Bottom),
    VB("StatusBar_Visible", &TOptionsRecord::StatusBar_Visible),
    VB("TimingDockingEnabled", &TOptionsRecord::TimingDockingEnabled),
    VB("ToolBarTiming_Visible", &TOptionsRecord::ToolBarTiming_Visible),
    VB("ToolBarTiming_Floating", &TOptionsRecord::ToolBarTiming_Floating),
    VI("ToolBarTiming_Align", &TOptionsRecord::ToolBarTiming_Align),
    VI("ToolBarTiming_Left", &TOptionsRecord::ToolBarTiming_Left),
    VI("ToolBarTiming_Top", &TOptionsRecord::ToolBarTiming_Top),
    VI("ToolBarTiming_Right", &TOptionsRecord::ToolBarTiming_Right),
    VI("ToolBarTiming_Bottom", &TOptionsRecord::ToolBarTiming_Bottom),
    VB("ToolBarView_Visible", &TOptionsRecord::ToolBarView_Visible),
    VB("ToolBarView_Floating", &TOptionsRecord::ToolBarView_Floating),
    VI("ToolBarView_Align", &TOptionsRecord::ToolBarView_Align),
    VI("ToolBarView_Left", &TOptionsRecord::ToolBarView_Left),
    VI("ToolBarView_Top", &TOptionsRecord::ToolBarView_Top),
    VI("ToolBarView_Right", &TOptionsRecord::ToolBarView_Right),
    VI("ToolBarView_Bottom", &TOptionsRecord::ToolBarView_Bottom),
    VB("TimingStatusBar_Visible", &TOptionsRecord::TimingStatusBar_Visible),
    VB("HideToolBar_OnDeactivate", &TOptionsRecord::HideToolBar_OnDeactivate),
    VB("ClockAnimated", &TOptionsRecord::ClockAnimated),
    VI("ClockAnimationSpeed", &TOptionsRecord::ClockAnimationSpeed),
    VI("ClockSpeedMultiplier", &TOptionsRecord::ClockSpeedMultiplier),
    VI("UsageLevel", &TOptionsRecord::UsageLevel),
    VI("DefaultZoomLevel", &TOptionsRecord::DefaultZoomLevel),
    VB("DrawingGrid", &TOptionsRecord::DrawingGrid),
    VB("OldLibStyle", &TOptionsRecord::OldLibStyle),
    VB("UndoAfterSave", &TOptionsRecord::UndoAfterSave),
    VB("NewBusShowTips", &TOptionsRecord::NewBusShowTips),
    VB("WiresWithinBounds", &TOptionsRecord::WiresWithinBounds),
    VB("UseAcousticMessage", &TOptionsRecord::UseAcousticMessage),
    VB("ErrorDialog", &TOptionsRecord::ErrorDialog),
    VB("ShowCoord", &TOptionsRecord::ShowCoord),
    VB("DynamicScroll", &TOptionsRecord::DynamicScroll),
    VB("NetListMenuItem", &TOptionsRecord::NetListMenuItem),
    VI("MessageWaitTime", &TOptionsRecord::MessageWaitTime),
    VI("PaperFormat", &TOptionsRecord::PaperFormat),
    VI("DefaultClockPeriodIndex", &TOptionsRecord::DefaultClockPeriodIndex),
    VI("DefaultClockTableIndex", &TOptionsRecord::DefaultClockTableIndex),
    VS("DefBoxText", &TOptionsRecord::DefBoxText),
    VB("DefBordered", &TOptionsRecord::DefBordered),
    VB("DefOpaque", &TOptionsRecord::DefOpaque),
    VB("DefShadowed", &TOptionsRecord::DefShadowed),
    VI("DefBackGndColor", &TOptionsRecord::DefBackGndColor),
    VI("DefBorderColor", &TOptionsRecord::DefBorderColor),
    VI("DefShadowColor", &TOptionsRecord::DefShadowColor),
    VI("DefFontColor", &TOptionsRecord::DefFontColor),
    VI("DefFontNameIndex", &TOptionsRecord::DefFontNameIndex),
    VI("DefFontHeightIndex", &TOptionsRecord::DefFontHeightIndex),
    VB("DefFontBold", &TOptionsRecord::DefFontBold),
    VB("DefFontItalic", &TOptionsRecord::DefFontItalic),
    VI("DefTextMargin", &TOptionsRecord::DefTextMargin),
    VI("DefTextAlign", &TOptionsRecord::DefTextAlign),
    VI("DefArrowProperties", &TOptionsRecord::DefArrowProperties),
    VB("TextBoxArrowsEnabled", &TOptionsRecord::TextBoxArrowsEnabled),
    VB("DoubleClickEnabled", &TOptionsRecord::DoubleClickEnabled),
    VB("ViewRegisterHex", &TOptionsRecord::ViewRegisterHex),
    VB("ViewIOAddressHex", &TOptionsRecord::ViewIOAddressHex),
    VB("ViewCodeExtended", &TOptionsRecord::ViewCodeExtended),
}};

using platform::CheckWritten;
using platform::GroupExists;
using platform::ReadGuarded;

}  // namespace

// The reference is to a constant table with static lifetime, so callers may keep it and need not
// copy the rows.
const std::array<TSettingValue, 151>& SettingValues() { return kValues; }

// Adds the program's own level between user and sub-key. The platform:: qualifier is needed,
// because the plain name would find this two-argument function. Readers and writers must pass the
// same subKey, or saved values are not found again.
QString SettingsGroup(const std::string& userKey, const char* subKey) {
  return platform::SettingsGroup(userKey, "m-Zlk", subKey);
}

// Overwrites only what the store supplies, so the caller passes a record that already holds its
// defaults. If an exception escapes midway, the fields read before it keep their new values and
// the later ones their old.
void ReadProgramSettings(const std::string& userKey, TSettings& s) {
  try {
    // Opened inside the try block so that a failure to open is reported with the trace text too.
    // The unique_ptr closes the store on every way out, including the early return and an
    // exception.
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    const QString group = SettingsGroup(userKey, "Setting");
    // With no saved group, as before the first save for this user, the record stays as it was
    // passed in and this is not an error.
    if (!GroupExists(*store, group)) return;
    // Names are relative to the group from here on: with user key \DefaultUser the row
    // MainForm_Left is looked up as DefaultUser/m-Zlk/Setting/MainForm_Left.
    store->beginGroup(group);
    for (const TSettingValue& v : kValues) {
      // Each value in its own guard: a missing or bad one keeps the field.
      const QString name = QLatin1String(v.Name);
      // Kind decides which member pointer may be used, since the other two are null. There is no
      // default case, so a new kind needs a case here and in SaveProgramSettings, or its rows are
      // passed over silently.
      switch (v.Kind) {
        case TSettingValue::kString:
          // The member access v.Text binds tighter than .*, so this is the field of s that the row
          // points to; its type selects the ReadGuarded overload.
          ReadGuarded(*store, name, s.*v.Text);
          break;
        case TSettingValue::kBoolean:
          ReadGuarded(*store, name, s.*v.Flag);
          break;
        case TSettingValue::kInteger:
          ReadGuarded(*store, name, s.*v.Number);
          break;
      }
    }
    store->endGroup();
  } catch (const std::exception& e) {
    // The message reads as trace text, colon, the fixed sentence, a line break and the original
    // cause. Only exceptions derived from std::exception are converted; others pass through
    // unchanged.
    throw platform::ETracedError(std::string(TraceText(TTraceSite::ReadProgramSettings)) + ": " +
                                 "Error during Registry reading: \r\n" + e.what());
  }
}

// Writes every row, including fields that still hold their defaults. After the first save, a
// changed default in TSettings therefore no longer reaches that user, because the stored value
// wins on the next read. Fields without a row, such as Colours, are not written.
void SaveProgramSettings(const std::string& userKey, const TSettings& s) {
  try {
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    // No existence check as in the reader: QSettings creates the group when the first value is set
    // in it.
    store->beginGroup(SettingsGroup(userKey, "Setting"));
    for (const TSettingValue& v : kValues) {
      const QString name = QLatin1String(v.Name);
      switch (v.Kind) {
        case TSettingValue::kString:
          // The std::string is taken as UTF-8, so text fields must hold UTF-8 for other than plain
          // ASCII characters to survive.
          store->setValue(name, QString::fromStdString(s.*v.Text));
          break;
        case TSettingValue::kBoolean:
          // Stored as the number 1 or 0, not as a bool, which QSettings would write to an INI file
          // as true or false. Keep this form in step with what ReadGuarded accepts for flags.
          store->setValue(name, (s.*v.Flag) ? 1 : 0);
          break;
        case TSettingValue::kInteger:
          store->setValue(name, s.*v.Number);
          break;
      }
    }
    store->endGroup();
    // setValue returns no result, so a failed write has to be looked for afterwards. This must
    // happen while the store still exists, as the QSettings destructor writes pending changes
    // without telling the caller, and inside the try block so that a failure gets the trace text.
    CheckWritten(*store);
  } catch (const std::exception& e) {
    throw platform::ETracedError(std::string(TraceText(TTraceSite::SaveProgramSettings)) + ": " +
                                 "Error during Registry saving: \r\n" + e.what());
  }
}

// Works on its own group, so the list can be read or saved without touching the other settings.
// When the group does not exist, recent is left as the caller passed it.
void ReadRecentFileList(const std::string& userKey, TRecentFileList& recent) {
  try {
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    const QString group = SettingsGroup(userKey, "RecentsFiles");
    if (!GroupExists(*store, group)) return;
    store->beginGroup(group);
    // The helper receives only the store and the list, not the group, so the group must be entered
    // before this call and left after it.
    platform::ReadRecentFiles(*store, recent);
    store->endGroup();
  } catch (const std::exception& e) {
    throw platform::ETracedError(std::string(TraceText(TTraceSite::ReadRecentFileList)) + ": " +
                                 "Error during Registry reading: \r\n" + e.what());
  }
}

// The counterpart of ReadRecentFileList; both must name the group RecentsFiles with exactly this
// spelling, or a saved list is not found at the next start.
void SaveRecentFileList(const std::string& userKey, const TRecentFileList& recent) {
  try {
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    store->beginGroup(SettingsGroup(userKey, "RecentsFiles"));
    platform::WriteRecentFiles(*store, recent);
    store->endGroup();
    // Checked after the group is left and before the store is destroyed, for the same reason as in
    // SaveProgramSettings.
    CheckWritten(*store);
  } catch (const std::exception& e) {
    throw platform::ETracedError(std::string(TraceText(TTraceSite::SaveRecentFileList)) + ": " +
                                 "Error during Registry saving: \r\n" + e.what());
  }
}

}  // namespace zelk::ui
