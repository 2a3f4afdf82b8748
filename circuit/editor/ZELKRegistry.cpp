/*
 * Loads and stores the program settings and the recent file list through QSettings. One table
 * pairs the name of each stored value with a member of the settings record, and both the read and
 * the save loop walk it, so a new row is enough to have a field loaded and stored. The recent
 * files live in a group of their own under the same user key. Each read or save opens its own
 * store, enters its group, and turns a standard exception into a TracedError that starts with the
 * operation's label.
 */
#include "ZELKRegistry.h"

#include <QSettings>
#include <QStringList>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "TracedError.h"

namespace zelk::ui {

// The program-wide record. The read and save functions below do not touch it by themselves; they
// work on the record passed to them.
TProgramOptions ProgramOptions;

namespace {

using R = TProgramOptions;

// The three helpers build one table row each, holding a pointer to a member of the record rather
// than an address, so the same row serves any record. Kind tells the loops which of the three
// pointers is set; the other two are null and must not be applied. The parameter type makes the
// compiler refuse a field of the wrong type, which keeps Kind and pointer in step.
constexpr TSettingValue VS(const char* name, std::string R::*field) {
  return {name, TSettingValue::kString, field, nullptr, nullptr};
}
// The flag pointer takes the second of the three places; on saving, such a field becomes the
// number 1 or 0.
constexpr TSettingValue VB(const char* name, bool R::*field) {
  return {name, TSettingValue::kBoolean, nullptr, field, nullptr};
}
// Serves positions, sizes, indexes and colours alike; no range is checked here, so code using a
// loaded number must be ready for an odd one.
constexpr TSettingValue VI(const char* name, int32_t R::*field) {
  return {name, TSettingValue::kInteger, nullptr, nullptr, field};
}

// The names are the keys in the store: renaming one makes the value saved under the old name
// unreachable, and the field then keeps what it had. The order of rows does not matter for
// loading, since values are looked up by name. The array size must follow the number of rows, here
// and in SettingValues: a surplus row does not compile, but a missing one leaves an empty entry
// with a null name that the loops would still visit.
const std::array<TSettingValue, 151> kValues = {{
    VS("LastPathUsed", &R::LastPathUsed),
    VS("LastImagePathUsed", &R::LastImagePathUsed),
    VB("MainFormMaximized", &R::MainFormMaximized),
    VI("MainForm_Left", &R::MainForm_Left),
    VI("MainForm_Top", &R::MainForm_Top),
    VI("MainForm_Width", &R::MainForm_Width),
    VI("MainForm_Height", &R::MainForm_Height),
    VI("TimingForm_Left", &R::TimingForm_Left),
    VI("TimingForm_Top", &R::TimingForm_Top),
    VI("TimingForm_Width", &R::TimingForm_Width),
    VI("TimingForm_Height", &R::TimingForm_Height),
    VI("TimingForm_PSWidth", &R::TimingForm_PSWidth),
    VI("TimingMagnifierLeft", &R::TimingMagnifierLeft),
    VI("TimingMagnifierWidth", &R::TimingMagnifierWidth),
    VI("TimingMagnifyFactor", &R::TimingMagnifyFactor),
    VB("TimingMagnifyStored", &R::TimingMagnifyStored),
    VB("TimingMagnSplitTrack", &R::TimingMagnSplitTrack),
    VB("TimingMagnTrackWidth", &R::TimingMagnTrackWidth),
    VB("TimingMagnTextOnLeft", &R::TimingMagnTextOnLeft),
    VI("TimingValueGridWidth", &R::TimingValueGridWidth),
    VI("DebugForm_Left", &R::DebugForm_Left),
    VI("DebugForm_Top", &R::DebugForm_Top),
    VI("DebugForm_Width", &R::DebugForm_Width),
    VI("DebugForm_Height", &R::DebugForm_Height),
    VI("DebugForm_VSplit", &R::DebugForm_VSplit),
    VI("DebugForm_TabIndex", &R::DebugForm_TabIndex),
    VB("DebugForm_DBOrder", &R::DebugForm_DBOrder),
    VB("DebugForm_EVOrder", &R::DebugForm_EVOrder),
    VB("ImageDlg_Maximized", &R::ImageDlg_Maximized),
    VI("ImageDlg_Left", &R::ImageDlg_Left),
    VI("ImageDlg_Top", &R::ImageDlg_Top),
    VI("ImageDlg_Width", &R::ImageDlg_Width),
    VI("ImageDlg_Height", &R::ImageDlg_Height),
    VB("ImageDlg_Quality", &R::ImageDlg_Quality),
    VI("ImageDlg_ZoomWeb", &R::ImageDlg_ZoomWeb),
    VI("ImageDlg_Zoom", &R::ImageDlg_Zoom),
    VB("ImageDlg_MonoWeb", &R::ImageDlg_MonoWeb),
    VB("ImageDlg_Mono", &R::ImageDlg_Mono),
    VI("ImageDlg_Resolution", &R::ImageDlg_Resolution),
    VI("ExpVHDLDlg_Left", &R::ExpVHDLDlg_Left),
    VI("ExpVHDLDlg_Top", &R::ExpVHDLDlg_Top),
    VI("ExpVHDLDlg_Width", &R::ExpVHDLDlg_Width),
    VI("ExpVHDLDlg_Height", &R::ExpVHDLDlg_Height),
    VI("ExpVHDLDlg_MessHeight", &R::ExpVHDLDlg_MessHeight),
    VI("ExpFPGADlg_Left", &R::ExpFPGADlg_Left),
    VI("ExpFPGADlg_Top", &R::ExpFPGADlg_Top),
    VI("ExpFPGADlg_Width", &R::ExpFPGADlg_Width),
    VI("ExpFPGADlg_Height", &R::ExpFPGADlg_Height),
    VI("ExpFPGADlg_MessHeight", &R::ExpFPGADlg_MessHeight),
    VI("ExpFPGADlg_HorzSplit", &R::ExpFPGADlg_HorzSplit),
    VI("ExpFPGADlg_VertSplit", &R::ExpFPGADlg_VertSplit),
    VI("FPGASummDlg_Left", &R::FPGASummDlg_Left),
    VI("FPGASummDlg_Top", &R::FPGASummDlg_Top),
    VI("FPGASummDlg_Width", &R::FPGASummDlg_Width),
    VI("FPGASummDlg_Height", &R::FPGASummDlg_Height),
    VI("FPGASummDlg_ByMolvo_C0", &R::FPGASummDlg_ByMolvo_C0),
    VI("FPGASummDlg_ByMolvo_C1", &R::FPGASummDlg_ByMolvo_C1),
    VI("FPGASummDlg_ByMolvo_C2", &R::FPGASummDlg_ByMolvo_C2),
    VI("FPGASummDlg_ByMolvo_C3", &R::FPGASummDlg_ByMolvo_C3),
    VI("FPGASummDlg_ByBoard_C0", &R::FPGASummDlg_ByBoard_C0),
    VI("FPGASummDlg_ByBoard_C1", &R::FPGASummDlg_ByBoard_C1),
    VI("FPGASummDlg_ByBoard_C2", &R::FPGASummDlg_ByBoard_C2),
    VI("FPGASummDlg_ByBoard_C3", &R::FPGASummDlg_ByBoard_C3),
    VI("FPGASummDlg_PageTab", &R::FPGASummDlg_PageTab),
    VB("FPGASummDlg_Identify", &R::FPGASummDlg_Identify),
    VI("LaunchCad_Left", &R::LaunchCad_Left),
    VI("LaunchCad_Top", &R::LaunchCad_Top),
    VI("LaunchCad_Width", &R::LaunchCad_Width),
    VI("LaunchCad_Height", &R::LaunchCad_Height),
    VI("OpenVhdlFolder_Left", &R::OpenVhdlFolder_Left),
    VI("OpenVhdlFolder_Top", &R::OpenVhdlFolder_Top),
    VI("OpenVhdlFolder_Width", &R::OpenVhdlFolder_Width),
    VI("OpenVhdlFolder_Height", &R::OpenVhdlFolder_Height),
    VI("VEX8BoardGuide_Left", &R::VEX8BoardGuide_Left),
    VI("VEX8BoardGuide_Top", &R::VEX8BoardGuide_Top),
    VI("VEX8BoardGuide_Width", &R::VEX8BoardGuide_Width),
    VI("VEX8BoardGuide_Height", &R::VEX8BoardGuide_Height),
    VS("VEX8BoardGuide_Path", &R::VEX8BoardGuide_Path),
    VI("VEX8BoardGuide_TabIndex", &R::VEX8BoardGuide_TabIndex),
    VB("MainDockingEnabled", &R::MainDockingEnabled),
    VB("ToolBarBase_Visible", &R::ToolBarBase_Visible),
    VB("ToolBarComp_Visible", &R::ToolBarComp_Visible),
    VB("ToolBarBase_Floating", &R::ToolBarBase_Floating),
    VB("ToolBarComp_Floating", &R::ToolBarComp_Floating),
    VI("ToolBarBase_Align", &R::ToolBarBase_Align),
    VI("ToolBarComp_Align", &R::ToolBarComp_Align),
    VI("ToolBarBase_Left", &R::ToolBarBase_Left),
    VI("ToolBarBase_Top", &R::ToolBarBase_Top),
    VI("ToolBarBase_Right", &R::ToolBarBase_Right),
    VI("ToolBarBase_Bottom", &R::ToolBarBase_Bottom),
    VI("ToolBarComp_Left", &R::ToolBarComp_Left),
    VI("ToolBarComp_Top", &R::ToolBarComp_Top),
    VI("ToolBarComp_Right", &R::ToolBarComp_Right),
    VI("ToolBarComp_Bottom", &R::ToolBarComp_Bottom),
    VB("StatusBar_Visible", &R::StatusBar_Visible),
    VB("TimingDockingEnabled", &R::TimingDockingEnabled),
    VB("ToolBarTiming_Visible", &R::ToolBarTiming_Visible),
    VB("ToolBarTiming_Floating", &R::ToolBarTiming_Floating),
    VI("ToolBarTiming_Align", &R::ToolBarTiming_Align),
    VI("ToolBarTiming_Left", &R::ToolBarTiming_Left),
    VI("ToolBarTiming_Top", &R::ToolBarTiming_Top),
    VI("ToolBarTiming_Right", &R::ToolBarTiming_Right),
    VI("ToolBarTiming_Bottom", &R::ToolBarTiming_Bottom),
    VB("ToolBarView_Visible", &R::ToolBarView_Visible),
    VB("ToolBarView_Floating", &R::ToolBarView_Floating),
    VI("ToolBarView_Align", &R::ToolBarView_Align),
    VI("ToolBarView_Left", &R::ToolBarView_Left),
    VI("ToolBarView_Top", &R::ToolBarView_Top),
    VI("ToolBarView_Right", &R::ToolBarView_Right),
    VI("ToolBarView_Bottom", &R::ToolBarView_Bottom),
    VB("TimingStatusBar_Visible", &R::TimingStatusBar_Visible),
    VB("HideToolBar_OnDeactivate", &R::HideToolBar_OnDeactivate),
    VB("ClockAnimated", &R::ClockAnimated),
    VI("ClockAnimationSpeed", &R::ClockAnimationSpeed),
    VI("ClockSpeedMultiplier", &R::ClockSpeedMultiplier),
    VI("UsageLevel", &R::UsageLevel),
    VI("DefaultZoomLevel", &R::DefaultZoomLevel),
    VB("DrawingGrid", &R::DrawingGrid),
    VB("OldLibStyle", &R::OldLibStyle),
    VB("UndoAfterSave", &R::UndoAfterSave),
    VB("NewBusShowTips", &R::NewBusShowTips),
    VB("WiresWithinBounds", &R::WiresWithinBounds),
    VB("UseAcousticMessage", &R::UseAcousticMessage),
    VB("ErrorDialog", &R::ErrorDialog),
    VB("ShowCoord", &R::ShowCoord),
    VB("DynamicScroll", &R::DynamicScroll),
    VB("NetListMenuItem", &R::NetListMenuItem),
    VI("MessageWaitTime", &R::MessageWaitTime),
    VI("PaperFormat", &R::PaperFormat),
    VI("DefaultClockPeriodIndex", &R::DefaultClockPeriodIndex),
    VI("DefaultClockTableIndex", &R::DefaultClockTableIndex),
    VS("DefBoxText", &R::DefBoxText),
    VB("DefBordered", &R::DefBordered),
    VB("DefOpaque", &R::DefOpaque),
    VB("DefShadowed", &R::DefShadowed),
    VI("DefBackGndColor", &R::DefBackGndColor),
    VI("DefBorderColor", &R::DefBorderColor),
    VI("DefShadowColor", &R::DefShadowColor),
    VI("DefFontColor", &R::DefFontColor),
    VI("DefFontNameIndex", &R::DefFontNameIndex),
    VI("DefFontHeightIndex", &R::DefFontHeightIndex),
    VB("DefFontBold", &R::DefFontBold),
    VB("DefFontItalic", &R::DefFontItalic),
    VI("DefTextMargin", &R::DefTextMargin),
    VI("DefTextAlign", &R::DefTextAlign),
    VI("DefArrowProperties", &R::DefArrowProperties),
    VB("TextBoxArrowsEnabled", &R::TextBoxArrowsEnabled),
    VB("DoubleClickEnabled", &R::DoubleClickEnabled),
    VB("ViewRegisterHex", &R::ViewRegisterHex),
    VB("ViewIOAddressHex", &R::ViewIOAddressHex),
    VB("ViewCodeExtended", &R::ViewCodeExtended),
}};

using platform::CheckWritten;
using platform::GroupExists;
using platform::ReadGuarded;

}  // namespace

// Hands out the table itself, not a copy; it is constant and lives as long as the program.
const std::array<TSettingValue, 151>& SettingValues() { return kValues; }

// Fixes the program part of the path, so that the settings and the recent files end up under the
// same parent and differ in the last part alone. The platform:: qualifier is needed because this
// function hides the three-argument one of the same name.
QString SettingsGroup(const std::string& userKey, const char* subKey) {
  return platform::SettingsGroup(userKey, "m-Zlk", subKey);
}

// The caller must fill the record with defaults first, since fields without a usable stored value
// are left as they are. If an exception ends the loop, the fields read before it keep their new
// values.
void ReadProgramSettings(const std::string& userKey, TProgramOptions& s) {
  try {
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    const QString group = SettingsGroup(userKey, "Setting");
    // A user with nothing saved yet is a normal case, not an error: the record stays untouched.
    if (!GroupExists(*store, group)) return;
    store->beginGroup(group);
    for (const TSettingValue& v : kValues) {
      // Each value in its own guard: a missing or bad one keeps the field.
      const QString name = QLatin1String(v.Name);
      // The member pointer picks the field of this record: for the row "DefBoxText", s.*v.Text is
      // s.DefBoxText, passed on to be filled in place.
      switch (v.Kind) {
        case TSettingValue::kString: ReadGuarded(*store, name, s.*v.Text); break;
        case TSettingValue::kBoolean: ReadGuarded(*store, name, s.*v.Flag); break;
        case TSettingValue::kInteger: ReadGuarded(*store, name, s.*v.Number); break;
      }
    }
    store->endGroup();
  } catch (const std::exception& e) {
    // The cause's own text goes after the CR LF, so a message box shows it on a second line.
    throw platform::TracedError(std::string("ZELKRegistry.LeggiImpostazioni: ") + "Error during Registry reading: \r\n" +
                                e.what());
  }
}

// Writes the whole table, unchanged values included, so defaults become stored values after the
// first save and a later change of a default in code does not reach that user.
void SaveProgramSettings(const std::string& userKey, const TProgramOptions& s) {
  try {
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    // No test for the group is needed here, unlike in reading: QSettings creates it with the first
    // value set.
    store->beginGroup(SettingsGroup(userKey, "Setting"));
    for (const TSettingValue& v : kValues) {
      const QString name = QLatin1String(v.Name);
      switch (v.Kind) {
        // The std::string is taken as UTF-8; bytes in another encoding would not survive the
        // conversion.
        case TSettingValue::kString: store->setValue(name, QString::fromStdString(s.*v.Text)); break;
        // Stored as a number, because QSettings would write a bool as the word true or false.
        case TSettingValue::kBoolean: store->setValue(name, (s.*v.Flag) ? 1 : 0); break;
        case TSettingValue::kInteger: store->setValue(name, s.*v.Number); break;
      }
    }
    store->endGroup();
    // setValue returns no result, so a failed write goes unnoticed in the loop. The check
    // therefore comes after the last value, and inside the try so that what it throws gets the
    // same label as other failures.
    CheckWritten(*store);
  } catch (const std::exception& e) {
    // Nothing is rolled back here: values set before the failure may already be in the store.
    throw platform::TracedError(std::string("ZELKRegistry.SalvaImpostazioni: ") + "Error during Registry saving: \r\n" +
                                e.what());
  }
}

// Works like ReadProgramSettings but on the group "RecentsFiles", so a failure in one does not
// keep the other from being read.
void ReadRecentFileList(const std::string& userKey, TRecentFileList& recent) {
  try {
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    const QString group = SettingsGroup(userKey, "RecentsFiles");
    // Without the group the list is not cleared; it keeps what the caller put in it.
    if (!GroupExists(*store, group)) return;
    store->beginGroup(group);
    // Names are resolved relative to the open group, so this call has to stay between beginGroup
    // and endGroup.
    platform::ReadRecentFiles(*store, recent);
    store->endGroup();
  } catch (const std::exception& e) {
    throw platform::TracedError(std::string("ZELKRegistry.LeggiFileRecenti: ") + "Error during Registry reading: \r\n" +
                                e.what());
  }
}

// Separate from SaveProgramSettings, so the list can be stored without rewriting the settings.
void SaveRecentFileList(const std::string& userKey, const TRecentFileList& recent) {
  try {
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    store->beginGroup(SettingsGroup(userKey, "RecentsFiles"));
    platform::WriteRecentFiles(*store, recent);
    store->endGroup();
    // As with the settings, write errors show up here and not at the single values.
    CheckWritten(*store);
  } catch (const std::exception& e) {
    throw platform::TracedError(std::string("ZELKRegistry.SalvaFileRecenti: ") + "Error during Registry saving: \r\n" +
                                e.what());
  }
}

}  // namespace zelk::ui
