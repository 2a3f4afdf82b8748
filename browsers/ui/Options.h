#pragma once
// The browsers' settings: the main browser's TMolvoOptions and the
// assistant's TAssistOptions, kept per user under
// "Software/Quessel/Molvo/<user>/<program>/Setting" of the suite's settings
// file, and the most-recent-first list of 32 addresses both keep.

#include <QSettings>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "suite/ui/ToolBarHandler.h"

namespace browsers {

inline constexpr const char* kExeVersion = "1.71.030";
inline constexpr int kRecentCount = 32;
using TRecentList = std::array<std::string, kRecentCount>;

struct TMolvoOptions {
  std::string ExeVersion;
  bool NoNewFrame = false;
  bool AllInAssistant = false;
  int32_t Main_Left = -1, Main_Top = -1, Main_Width = -1, Main_Height = -1;
  bool Main_Maximized = false;
  bool Main_Docking_Enabled = true;
  bool Main_ToolBarBase_Visible = false;
  bool Main_ToolBarBrowser_Visible = true;
  bool Main_ToolBarBase_Floating = false;
  bool Main_ToolBarBrowser_Floating = false;
  int32_t Main_ToolBarBase_Align = 0;
  int32_t Main_ToolBarBrowser_Align = 0;
  suite::TBarRect Main_ToolBarBase_Rect;
  suite::TBarRect Main_ToolBarBrowser_Rect;
  bool Main_StatusBar_Visible = true;
  bool HideToolBar_OnDeactivate = true;
  bool Inhibit_PlaceCom = false;
  std::string RegUserPath;
  std::string DefaultHomePage;
  std::string MolvoWebSite;
  std::string CurrentHomePage;
  TRecentList URLs;
};

struct TAssistOptions {
  int32_t Assistant_Left = -1, Assistant_Top = -1, Assistant_Width = -1, Assistant_Height = -1;
  bool Assistant_Maximized = false;
  bool Assistant_Visible = false;
  bool Assistant_DockingEnabled = true;
  bool Assistant_ToolBarVisible = true;
  bool Assistant_ToolBarFloating = false;
  int32_t Assistant_ToolBarAlign = 0;
  suite::TBarRect Assistant_ToolBarRect;
  bool Assistant_StatusBarVisible = true;
  bool HideToolBar_OnDeactivate = true;
  bool ToolBarReduced = true;
  std::string DefaultHomePage;
  std::string CurrentHomePage;
  TRecentList URLs;
};

// The settings file of the suite (replaced by tests).
std::unique_ptr<QSettings> OpenSuiteSettings();

// Errors are reported through Report with the texts of the settings
// routines; values read before an error keep what they read.
using TReportError = std::function<void(const std::string&)>;
void Read_MolvoSetup(const std::string& userKey, TMolvoOptions& options, const TReportError& report);
void WriteMolvoSetup(const std::string& userKey, const TMolvoOptions& options, const TReportError& report);
void Read_WENOSetup(const std::string& userKey, TAssistOptions& options, const TReportError& report);
void WriteWenoSetup(const std::string& userKey, const TAssistOptions& options, const TReportError& report);

// "URLs_00" .. "URLs_1F".
std::string RecentValueName(int index);
// Moves Url to the front: an equal entry (case ignored), or else the last
// one, is dropped.  Empty or Skip-equal addresses change nothing.
void AddRecentURL(TRecentList& list, const std::string& url, const std::string& skip = std::string());

}  // namespace browsers
