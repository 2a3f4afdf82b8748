#pragma once
// The logic of the DE boards over their tables: what a binding means in
// pins, ports and texts, which devices a stored binding occupies, the
// output devices of a board, the summary's device rows, the glue lines of
// the support components and the CAD project files.  No Qt: the board
// frames and the expert show what these compute.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "circuit/vhdl/FPGABoards.h"
#include "circuit/vhdl/FPGADefinitions.h"

namespace zelk {

// Connection kinds of a binding.
enum class TConnectionKind : int32_t {
  NoConnection = 0,
  Direct = 1,
  InvertedButton = 2,
  NativeClock = 3,
  ScaledClock = 4,
  HexDecoder = 5,
  DualDecoder = 6,
  SingleSegment = 7,
};
// Warnings of a binding.
enum class TBindingWarning : int32_t { None = 0, UncompletedClock = 1, UndefinedSegment = 2 };

struct TAssignmentInfo {
  std::string TemplateName;
  TSupportTemplate TemplateCode = TSupportTemplate::None;
  TClockScalingMode SlowMode = TClockScalingMode::Direct;
  TClockScalingMode ClockMode = TClockScalingMode::Direct;
  TAddedAssignArray Added;
  TBindingWarning Warning = TBindingWarning::None;
  TConnectionKind ConnectionKind = TConnectionKind::NoConnection;
  TDeviceAssignItem Device;
};

// Kinds of circuit component the board frame distinguishes.
bool IsOneDigitHexKind(int kind);
bool IsTwoDigitHexKind(int kind);

// True when a binding stored on this board names devices and options that
// exist (indexes inside the tables, a segment 0..7, a clock's switch, LED
// and slow item inside their lists, a known group and level).
bool IsValidBinding(const TBoardTables& board, const TBoardPinItem& item);

// What an assignment is worked out for: the summary lists the devices a
// binding occupies; the writer also needs the ports and support components.
enum class TAssignmentUse : uint8_t { Summary = 0, Writer = 1 };

// A binding asked about, with the kind of the circuit component it binds.
struct TAssignmentQuery {
  TAssignmentUse Use = TAssignmentUse::Summary;
  int ComponentKind = 0;
  TDeviceGroup Group = TDeviceGroup::None;
  int32_t Index = 0;
  int32_t Extra = 0;
};
// A binding outside the tables gives no connection.
TAssignmentInfo GetAssignmentInfo(const TBoardTables& board, const TAssignmentQuery& query);

struct TConflictAnswer {
  bool Conflict = false;
  bool IsCurrent = false;
};
// A resource offered in one of the board frame's lists: the device Index of
// Group, or (for an option list) the option value SubValue of that device.
struct TResourceQuery {
  TBoardControl Control = TBoardControl::Device;
  TDeviceGroup Group = TDeviceGroup::None;
  int32_t Index = 0;
  int32_t SubValue = 0;
};
// Whether Stored occupies the resource asked about and whether Current holds it.
TConflictAnswer ResourceConflict(const TBoardTables& board, const TResourceQuery& query, const TBoardPinItem& stored,
                                 const TBoardPinItem& current);

// Every LED and segment of the board, all unused, with their pins.
std::vector<TOutputDeviceItem> BuildOutputDeviceList(const TBoardTables& board);
// Marks the entries that a binding of (group, index, extra) drives.
void MarkUsedOutput(TDeviceGroup group, int32_t index, TOutputDeviceItem& entry, int32_t extra);

// The summary's board rows (headings, one row per device or option).
std::vector<TInOutReportItem> BuildDeviceReport(const TBoardTables& board);

// The three lines of the generated files' header comment.
std::array<std::string, 3> GetHeaderComment(const TBoardTables& board);

// The statements that connect a clock or a display through a support
// component; names as the writer fills them.
void WriteTopLevelGlue(TConnectionKind kind, TClockScalingMode clockMode, TClockScalingMode slowMode,
                       const std::vector<std::string>& names, std::vector<std::string>& bodyLines,
                       std::vector<std::string>& signalNames);

// "16:07:00  December 13, 2026".
std::string EnglishDateTime(const std::tm& moment);

struct TProjectFilesResult {
  bool Ok = false;
  std::string QpfName;  // project name + ".qpf"
  std::string LaunchCaption;
  std::string ProjectPath;  // full path of the .qpf, unquoted
  std::string Error;
};
// What the CAD project files are made of.  VhdlFiles entries carry a
// marker as first character.  Now gives the local time (read once per file).
struct TProjectFilesRequest {
  std::string Folder;
  std::string ProjectName;
  std::string TopEntity;
  std::vector<std::string> VhdlFiles;
  std::vector<TPinLocationItem> Pins;
  std::function<std::tm()> Now;
};
// Writes <folder>/<name>.qpf and .qsf.  The project name is trimmed once
// and used for both files and the revision.
TProjectFilesResult BuildProjectFiles(const TBoardTables& board, const TProjectFilesRequest& request,
                                      std::vector<std::string>& log);
// The texts of the two files (CR LF line ends), for writing and for tests.
std::string ProjectFileText(const std::string& projectName, const std::tm& date);
std::string SettingsFileText(const TBoardTables& board, const std::vector<std::string>& vhdlFiles,
                             const std::vector<TPinLocationItem>& pins, const std::string& topEntity,
                             const std::tm& date);

}  // namespace zelk
