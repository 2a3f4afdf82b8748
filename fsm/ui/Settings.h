#pragma once
// GANT's settings record, its recent files and the paper table.  The store
// is QSettings in INI format (organisation "Quessel", application "Molvo");
// the registry key path is kept as groups: <user sub-key>/m-Gnt/Setting and
// <user sub-key>/m-Gnt/RecentsFiles.  Tests point it at a file of their own.

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSettings;

namespace gant::ui {

struct TSettings {
  std::string LastPathUsed;
  bool ShowDrawGrid = true;
  int32_t PaperFormat = 1;
  int32_t Margin = 6;
  int32_t ZoomRatio = 4;
  bool PageAsFoil = true;
  std::array<QColor, 16> Colours{};
  int32_t Main_Left = -1, Main_Top = -1, Main_Width = -1, Main_Height = -1;
  bool Main_Maximized = false;
  int32_t AsmGrid_Left = -1, AsmGrid_Top = -1, AsmGrid_Width = -1, AsmGrid_Height = -1;
  bool AsmGrid_Maximized = false;
  int32_t InOut_TabIndex = 0;
  int32_t AsmEdit_Left = -1, AsmEdit_Top = -1, AsmEdit_Width = -1, AsmEdit_Height = -1;
  bool AsmEdit_Maximized = false;
  bool Print_FitToPage = false;
  int32_t Timing_Left = -1, Timing_Top = -1, Timing_Width = -1, Timing_Height = -1;
  bool Timing_Maximized = false;
  int32_t Prop_Left = -1, Prop_Top = -1;
  bool Prop_Visible = true;
  int32_t VHDL_Left = -1, VHDL_Top = -1, VHDL_Width = -1, VHDL_Height = -1;

  TSettings();
  // Brings read values into their working ranges: zoom 1..9, margin 0..50,
  // dialog page 0..2, a known paper code.
  void Clamp();
};

// The eight recent files; entry 0 is the newest ("+" marks a file without
// own name).
using TRecentFiles = std::array<std::string, 8>;

using TSettingsFactory = std::function<std::unique_ptr<QSettings>()>;
void SetSettingsFactory(TSettingsFactory factory);
std::unique_ptr<QSettings> OpenSettingsStore();

// Errors outside the per-value guards are handed to Report.
void ReadOptions(const std::string& userKey, TSettings& options, const std::function<void(const std::string&)>& report);
void SaveOptions(const std::string& userKey, const TSettings& options,
                 const std::function<void(const std::string&)>& report);
void ReadRecentFiles(const std::string& userKey, TRecentFiles& recent,
                     const std::function<void(const std::string&)>& report);
void SaveRecentFiles(const std::string& userKey, const TRecentFiles& recent,
                     const std::function<void(const std::string&)>& report);

// Recent-file list operations.
void AddRecentFile(TRecentFiles& recent, const std::string& name, bool noOwnName);
// Entry n (0..7): empty name when empty.
std::string GetRecentFile(const TRecentFiles& recent, int n, bool& noOwnName);

// Paper table: index 0..5 (A5, A5L, A4, A4L, A3, A3L).
struct TPaper {
  int32_t Code;
  const char* Name;
  int32_t Width;  // tenths of a millimetre
  int32_t Height;
};
const TPaper& PaperOfIndex(int index);
// Index of a paper code; an unknown code counts as A4 portrait (2).
int PaperIndexOfCode(int32_t code);

}  // namespace gant::ui
