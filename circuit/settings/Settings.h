#pragma once
// The settings of the circuit simulator: one record, created with its
// defaults when the program loads, read from the settings store when the
// main window is created and written back when it closes.  Every part of the
// program reads its fields directly; option dialogs write them.
//
// The store is QSettings in INI format (organisation "Quessel", application
// "Molvo"); the registry key path of the Windows program is kept as groups:
// <user sub-key>/m-Zlk/Setting and <user sub-key>/m-Zlk/RecentsFiles.
//
// The editor application lives in namespace zelk::ui: the circuit database
// has its own small view of these settings under the same name in zelk
// (CircuitHost.h), which the main window's host fills from this record.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/QtSettings.h"
#include "platform/qt/RecentFiles.h"
#include "circuit/settings/Colours.h"

namespace zelk::ui {

struct TSettings {
  bool ShowSplash = true;  // not saved
  int32_t UsageLevel = 0;
  int32_t DefaultZoomLevel = 5;
  bool DrawingGrid = true;
  bool OldLibStyle = false;
  bool UndoAfterSave = true;
  bool NewBusShowTips = true;
  bool MainDockingEnabled = true;
  bool ToolBarBase_Visible = true;
  bool ToolBarComp_Visible = true;
  bool ToolBarBase_Floating = false;
  bool ToolBarComp_Floating = false;
  int32_t ToolBarBase_Align = 0;
  int32_t ToolBarComp_Align = 0;
  int32_t ToolBarBase_Left = 0;
  int32_t ToolBarBase_Top = 0;
  int32_t ToolBarBase_Right = 0;
  int32_t ToolBarBase_Bottom = 0;
  int32_t ToolBarComp_Left = 0;
  int32_t ToolBarComp_Top = 0;
  int32_t ToolBarComp_Right = 0;
  int32_t ToolBarComp_Bottom = 0;
  bool StatusBar_Visible = true;
  bool TimingDockingEnabled = true;
  bool ToolBarTiming_Visible = true;
  bool ToolBarTiming_Floating = false;
  int32_t ToolBarTiming_Align = 0;
  int32_t ToolBarTiming_Left = 0;
  int32_t ToolBarTiming_Top = 0;
  int32_t ToolBarTiming_Right = 0;
  int32_t ToolBarTiming_Bottom = 0;
  bool ToolBarView_Visible = true;
  bool ToolBarView_Floating = false;
  int32_t ToolBarView_Align = 0;
  int32_t ToolBarView_Left = 0;
  int32_t ToolBarView_Top = 0;
  int32_t ToolBarView_Right = 0;
  int32_t ToolBarView_Bottom = 0;
  bool TimingStatusBar_Visible = true;
  bool HideToolBar_OnDeactivate = true;
  bool WiresWithinBounds = false;
  bool UseAcousticMessage = true;
  bool ErrorDialog = false;
  bool ShowCoord = true;
  bool DynamicScroll = true;
  bool NetListMenuItem = true;
  bool ClockAnimated = false;
  int32_t ClockAnimationSpeed = 20;
  int32_t ClockSpeedMultiplier = 1;
  int32_t HighlightLongTime = 2000;  // not saved
  int32_t MessageWaitTime = 10000;
  int32_t HighlightShortTime = 700;            // not saved
  TColours Colours = DefaultCircuitColours();  // not saved
  int32_t PaperFormat = 0;
  int32_t DefaultClockPeriodIndex = -1;
  int32_t DefaultClockTableIndex = 70;
  int32_t MaxAnimationMessages = 500;  // not saved
  std::string LastPathUsed;
  std::string LastImagePathUsed;
  int32_t MainForm_Left = -1;
  int32_t MainForm_Top = -1;
  int32_t MainForm_Width = -1;
  int32_t MainForm_Height = -1;
  bool MainFormMaximized = false;
  int32_t TimingForm_Left = -1;
  int32_t TimingForm_Top = -1;
  int32_t TimingForm_Width = -1;
  int32_t TimingForm_Height = -1;
  int32_t TimingForm_PSWidth = -1;
  int32_t TimingMagnifierLeft = -1;
  int32_t TimingMagnifierWidth = -1;
  int32_t TimingMagnifyFactor = 8;
  bool TimingMagnifyStored = true;
  bool TimingMagnSplitTrack = true;
  bool TimingMagnTrackWidth = true;
  bool TimingMagnTextOnLeft = true;
  int32_t TimingValueGridWidth = 110;
  int32_t DebugForm_Left = -1;
  int32_t DebugForm_Top = -1;
  int32_t DebugForm_Width = -1;
  int32_t DebugForm_Height = -1;
  int32_t DebugForm_VSplit = -1;
  int32_t DebugForm_TabIndex = -1;
  bool DebugForm_DBOrder = false;
  bool DebugForm_EVOrder = true;
  int32_t ImageDlg_Left = -1;
  int32_t ImageDlg_Top = -1;
  int32_t ImageDlg_Width = -1;
  int32_t ImageDlg_Height = -1;
  bool ImageDlg_Maximized = false;
  bool ImageDlg_Quality = false;
  int32_t ImageDlg_ZoomWeb = 1;
  int32_t ImageDlg_Zoom = 9;
  bool ImageDlg_MonoWeb = false;
  bool ImageDlg_Mono = false;
  int32_t ImageDlg_Resolution = 5;
  int32_t ExpVHDLDlg_Left = -1;
  int32_t ExpVHDLDlg_Top = -1;
  int32_t ExpVHDLDlg_Width = -1;
  int32_t ExpVHDLDlg_Height = -1;
  int32_t ExpVHDLDlg_MessHeight = -1;
  int32_t ExpFPGADlg_Left = -1;
  int32_t ExpFPGADlg_Top = -1;
  int32_t ExpFPGADlg_Width = -1;
  int32_t ExpFPGADlg_Height = -1;
  int32_t ExpFPGADlg_MessHeight = -1;
  int32_t ExpFPGADlg_HorzSplit = -1;
  int32_t ExpFPGADlg_VertSplit = -1;
  int32_t FPGASummDlg_Left = -1;
  int32_t FPGASummDlg_Top = -1;
  int32_t FPGASummDlg_Width = -1;
  int32_t FPGASummDlg_Height = -1;
  int32_t FPGASummDlg_ByMolvo_C0 = 75;
  int32_t FPGASummDlg_ByMolvo_C1 = 85;
  int32_t FPGASummDlg_ByMolvo_C2 = 165;
  int32_t FPGASummDlg_ByMolvo_C3 = 110;
  int32_t FPGASummDlg_ByBoard_C0 = 115;
  int32_t FPGASummDlg_ByBoard_C1 = 110;
  int32_t FPGASummDlg_ByBoard_C2 = 60;
  int32_t FPGASummDlg_ByBoard_C3 = 90;
  int32_t FPGASummDlg_PageTab = 0;
  bool FPGASummDlg_Identify = true;
  int32_t LaunchCad_Left = -1;
  int32_t LaunchCad_Top = -1;
  int32_t LaunchCad_Width = -1;
  int32_t LaunchCad_Height = -1;
  int32_t OpenVhdlFolder_Left = -1;
  int32_t OpenVhdlFolder_Top = -1;
  int32_t OpenVhdlFolder_Width = -1;
  int32_t OpenVhdlFolder_Height = -1;
  int32_t VEX8BoardGuide_Left = -1;
  int32_t VEX8BoardGuide_Top = -1;
  int32_t VEX8BoardGuide_Width = -1;
  int32_t VEX8BoardGuide_Height = -1;
  std::string VEX8BoardGuide_Path;
  int32_t VEX8BoardGuide_TabIndex = 0;
  std::string DefBoxText;
  bool DefBordered = true;
  bool DefOpaque = true;
  bool DefShadowed = false;
  int32_t DefBackGndColor = 0x00FFFFD4;
  int32_t DefBorderColor = 0x00780000;
  int32_t DefShadowColor = 0;
  int32_t DefFontColor = 0;
  int32_t DefFontNameIndex = 0;
  int32_t DefFontHeightIndex = 1;
  bool DefFontBold = false;
  bool DefFontItalic = false;
  int32_t DefTextMargin = 2;
  int32_t DefTextAlign = 0;
  int32_t DefArrowProperties = 0;
  bool TextBoxArrowsEnabled = false;
  bool DoubleClickEnabled = true;
  int32_t DefaultIntTimerIndex = 18;  // not saved
  bool ViewRegisterHex = true;
  bool ViewIOAddressHex = true;
  bool ViewCodeExtended = false;
};

// Slots 1..8 of the recent-files list (slot 0 is never used); an entry
// beginning with "+" was downloaded or opened by a suite command.
using platform::TRecentFileList;

// One saved value of the record: its name in the store and the field.
struct TSettingValue {
  enum TKind : uint8_t { kString, kBoolean, kInteger };
  const char* Name;
  TKind Kind;
  std::string TSettings::*Text = nullptr;
  bool TSettings::*Flag = nullptr;
  int32_t TSettings::*Number = nullptr;
};

// The saved values in the order in which they are read and written.
const std::array<TSettingValue, 151>& SettingValues();

// Where the settings live (the suite's store).  The program uses the user's
// store; tests point it at a file of their own.
using platform::OpenSettingsStore;
using platform::SetSettingsFactory;
using platform::TSettingsFactory;

// The group of a registry sub-key of the program below the user sub-key
// ("\DefaultUser" and "Setting" give "DefaultUser/m-Zlk/Setting").
QString SettingsGroup(const std::string& userKey, const char* subKey);

// Failures that escape the per-value guards are raised with the operation's
// trace text in front (ETracedError).
void ReadProgramSettings(const std::string& userKey, TSettings& settings);
void SaveProgramSettings(const std::string& userKey, const TSettings& settings);
void ReadRecentFileList(const std::string& userKey, TRecentFileList& recent);
void SaveRecentFileList(const std::string& userKey, const TRecentFileList& recent);

}  // namespace zelk::ui
