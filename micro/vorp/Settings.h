#pragma once
// The emulator's options record and its place in the settings store
// (<user>/m-Vrp/Setting), with the recent files (<user>/m-Vrp/RecentsFiles).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/RecentFiles.h"

namespace vex8::vorp {

struct TVEX8Options {
  std::string LastPathUsed;
  bool ShowSplash = true;  // never stored
  bool StatusBarVisible = true;
  bool ViewMessagesArea = true;
  int32_t MainForm_Left = -1, MainForm_Top = -1, MainForm_Width = -1, MainForm_Height = -1;
  bool MainFormMaximized = false;
  int32_t SymbolTable_Left = -1, SymbolTable_Top = -1, SymbolTable_Width = -1, SymbolTable_Height = -1;
  int32_t AsmGuide_Left = -1, AsmGuide_Top = -1, AsmGuide_Width = -1, AsmGuide_Height = -1;
  bool AsmGuide_Maximized = false;
  std::string AsmGuide_Path;
  int32_t AsmGuide_TabIndex = 0;
  bool ViewRegisterHex = true;
  bool ViewIOAddressHex = true;
  bool ViewCodeExtended = false;
  int32_t PositionClockTrackBar = -1;
  bool ColorHL_Enabled = true;
  int32_t ColorHL_Directives = 0x00FF00FF;
  int32_t ColorHL_Labels = 0x00FF0000;
  int32_t ColorHL_Comments = 0x00008000;
  int32_t ColorHL_Instructions = 0;
};

// The stored values' names in their reading order.
std::vector<std::string> SettingNames();

// Each value is read in its own guard (a missing or mistyped one keeps the
// field); a missing group reads nothing.  Failures outside the guards throw
// with the routine's prefix.
void ReadProgramSettings(const std::string& userKey, TVEX8Options& options);
void SaveProgramSettings(const std::string& userKey, const TVEX8Options& options);
void ReadRecentFileList(const std::string& userKey, platform::TRecentFileList& entries);
void SaveRecentFileList(const std::string& userKey, const platform::TRecentFileList& entries);

}  // namespace vex8::vorp
