#pragma once
// The model of the VHDL export frame: it owns every list of one conversion
// (the netlist, the working lists of the top level, the generated file tabs
// and the message log), writes the components file and the structural top
// level of a circuit, saves the files with backups and writes the report.
// The export dialog and the Test-on-FPGA expert show it; the state-machine
// exchange, the microcomputer files and the board additions plug in
// through the virtual steps below.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/HostServices.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/vhdl/VHDLNetlist.h"

namespace zelk {

// One generated file: its tab caption is its file name.
struct TVHDLFileTab {
  std::string Caption;
  std::vector<std::string> Lines;
};

// Conversion states: the state machines go out to the designer one by one
// (send, then wait for its answer), then the top level is written.
enum class TConversionState : uint8_t { SendFSM = 0, WaitFSM = 1, WriteTopLevel = 2, Abort = 3 };

// How the conversion of a state machine ended.  The numbers are those of
// the designer's reply word (a length when positive, else its code: 0 no
// answer, -1..-5 its failures) and below them the failures found on this
// side; a code the designer adds later keeps its number.
enum class TConversionReply : int32_t {
  Converted = 1,
  NoAnswer = 0,
  ChartWrong = -1,
  StateCodes = -2,
  NotConverted = -3,
  NoBuffer = -4,
  Unknown = -5,
  LaunchFailed = -100,
  BadMachineName = -101,
  TooLong = -102,
};
constexpr TConversionReply ConversionReplyFromCode(int32_t code) { return static_cast<TConversionReply>(code); }
constexpr int32_t ConversionReplyCode(TConversionReply reply) { return static_cast<int32_t>(reply); }

// The circuit a conversion is for and where its files go.
struct TConversionRequest {
  bool CopyPinItems = false;  // the netlist keeps the components' board bindings
  bool BoardMode = false;     // the top level is written for a board
  std::string ProjectFolder;  // ends with a path delimiter
  std::string CircuitFileName;
  std::string CircuitName;
  std::string VHDLFolder;
};

class TVHDLExport {
 public:
  using TOnConversionEnded = std::function<void(TVHDLExport& sender, bool backupsMade,
                                                const std::string& circuitFileName, const std::string& vhdlFolder,
                                                const std::string& topFileName, const std::string& projectFolder)>;

  static constexpr int32_t kProgressMax = 20000;
  static constexpr const char* kVersion = "1.71.030";

  explicit TVHDLExport(platform::THostServices& host);
  virtual ~TVHDLExport();
  TVHDLExport(const TVHDLExport&) = delete;
  TVHDLExport& operator=(const TVHDLExport&) = delete;

  // Stores the names and prepares the netlist.  Raises with
  // "TExportVHDLFrame.InitConversion;" in front.
  void InitConversion(TCircuitDatabase& db, const TConversionRequest& request);
  // Project folder + circuit name + Suffix (empty for an empty suffix).
  std::string SetVHDLSubFolder(const std::string& suffix);
  void SetBoardHeaderLines(const std::string& line1, const std::string& line2, const std::string& line3);

  // Begins a prepared conversion: clears the log and the tabs, logs the
  // banner and enables the conversion steps.
  void StartConversion();
  // One step of the conversion (the frame's timer calls it); nothing while
  // the steps are disabled.
  void TxRxTimerStep();
  // Runs the steps until the conversion has finished.
  void RunToEnd();
  // Writes the components file, the top level and the report.
  void ConvertSchematicToVHDL();
  virtual void AbortConversion();

  void WriteHeaderComment(std::vector<std::string>& lines) const;
  // The COMPONENT declarations of the state machines' own files (the first
  // tabs, one per state-machine file).
  void AddStateMachineComponents(std::vector<std::string>& declarations) const;

  // Saves every tab into the VHDL folder (created, one level, when
  // missing); an existing file is kept as a backup (".vhd" -> ".~vhd").
  // Saved receives ":" + caption for a file with a backup, " " + caption
  // otherwise.
  bool SaveVHDLFiles(int& backups, std::vector<std::string>& saved);

  TVHDLFileTab& AddFileTab(const std::string& caption);
  void AddFileTabFromText(const std::string& text, const std::string& caption);
  void ClearFileTabs() { Files.clear(); }
  const std::vector<TVHDLFileTab>& FileTabs() const { return Files; }
  // The text of a tab as it is saved (CR LF after every line).
  static std::string TabText(const TVHDLFileTab& tab);

  void LogMessage(const std::string& text) { Log.push_back(text); }
  // False, with the reason in Error, when the file cannot be written.
  bool SaveLog(const std::string& path, std::string* error = nullptr) const;
  void ClearLog() { Log.clear(); }
  const std::vector<std::string>& LogLines() const { return Log; }

  // Progress: a value 0..max shows the bar, -1 hides it.
  void SetProgress(int32_t value);
  void StepProgress(int32_t delta);
  void FillProgress() { SetProgress(ProgressMax); }
  int32_t GetProgressMax() const { return ProgressMax; }
  int32_t ProgressValue() const { return Progress; }
  bool ProgressVisible() const { return Progress >= 0 && Progress <= ProgressMax; }

  // True when Name may be the top-level entity of this conversion; else
  // Reason tells why.
  bool CheckEntityName(const std::string& name, std::string& reason) const;

  // --- Names of the conversion (read-only outside) ----------------------------
  const std::string& GetProjectFolder() const { return ProjectFolder; }
  const std::string& GetCircuitFileName() const { return CircuitFileName; }
  const std::string& GetCircuitName() const { return CircuitName; }
  const std::string& GetEntityName() const { return EntityName; }
  const std::string& GetTopFileName() const { return TopFileName; }
  const std::string& GetVHDLFolder() const { return VHDLFolder; }
  // Where the last report was saved (empty before one).
  const std::string& GetReportPath() const { return ReportPath; }
  // The saved file list of the last save (":" or " " + file name).
  const std::vector<std::string>& GetSavedFiles() const { return SavedFiles; }
  const std::string& GetCPUFileName() const { return CPUFileName; }
  const TVHDLNetlist& GetNet() const { return Net; }

  // --- Steps and outcome (read-only outside) ----------------------------------
  // True while the conversion steps run (the frame's timer is on).
  bool StepsEnabled() const { return TimerEnabled; }
  bool IsFinished() const { return Finished; }
  // Set with the end when every file (and, in board mode, the project) was saved.
  bool HasSucceeded() const { return Succeeded; }
  TConversionState GetState() const { return State; }
  TConversionReply GetReplyCode() const { return ReplyCode; }
  // The state machine the exchange is at (0 for the first).
  int32_t GetFSMIndex() const { return FSMIndex; }
  // Progress steps computed by StartConversion.
  struct TProgressSteps {
    int32_t FSMStep = 0, TemplateStep = 0, PortStep = 0, DeclarationStep = 0, FSMDeclarationStep = 0, SignalStep = 0;
  };
  const TProgressSteps& GetProgressSteps() const { return steps_; }

  // --- Set before a conversion ---------------------------------------------------
  // Texts of the current date and time (local time unless replaced).
  void SetStampTexts(std::function<std::string()> dateText, std::function<std::string()> timeText);
  void SetOnConversionEnded(TOnConversionEnded listener) { OnConversionEnded = std::move(listener); }

 protected:
  // The port list of the top level and what the board steps add to it.
  struct TTopLevelPorts {
    std::vector<std::string> InputPortLines;
    std::vector<std::string> OutputPortLines;
    // Board mode (filled by the board steps).
    std::vector<std::string> ClockSectionLines;
    std::vector<std::string> AddedInputLines;
    std::vector<std::string> AddedOutputLines;
    std::vector<std::string> DefaultOutputLines;
    std::vector<std::string> AddedSignals;
    std::vector<std::string> SupportTemplateText;
    std::vector<std::string> SupportDeclarations;
    TBoardStatements BoardStatements;
    int32_t AddedInputCount = 0;
    int32_t AddedOutputCount = 0;
    int32_t DefaultOutputCount = 0;
  };

  // The state-machine exchange (send one file, poll the reply); without
  // the exchange a circuit with state machines cannot be converted.
  virtual void PutFSMStreamToArea();
  virtual void GetVHDLStreamFromArea();
  virtual void CloseExchangeArea() {}
  // The microcomputer files and declarations; without them a circuit with
  // a board cannot be converted.
  virtual void WriteMicroFiles();
  // Board mode: the output devices, the port lines of every bit, the
  // additions to the port list, and the project files after the save.
  virtual void BuildBoardPorts() {}
  // False when the project files could not be saved.
  virtual bool BuildProjectFiles() { return true; }
  // The end of a successful conversion: fires OnConversionEnded in plain mode.
  virtual void ConversionEnded(bool backupsMade);

  // The exchange's outcomes: the current machine went out (its answer is
  // awaited), its VHDL file came back (the next machine or the top level
  // follows), or the conversion stops with Reply.
  void MachineSent() { State = TConversionState::WaitFSM; }
  void MachineConverted();
  void AbortWith(TConversionReply reply);

  platform::THostServices& GetHost() const { return Host; }
  TCircuitDatabase* GetDatabase() const { return Database; }
  // The board export keeps the bindings of the netlist's inputs and outputs
  // across conversions and hands them to the binding editor.
  TVHDLNetlist& Netlist() { return Net; }
  TTopLevelPorts& Ports() { return ports_; }

 private:
  // Tests set the netlist and the folder the product reaches only through
  // a database error or a conversion.
  friend struct TVHDLExportProbe;

  void ComputeProgressSteps();
  void WritePortLines();
  void LogInputsAndOutputs();
  void WriteTopLevel(TVHDLFileTab& tab);
  void SaveAndReport();
  // Logs the report trailer and saves the log beside the files.
  void SaveReport(bool success);
  void RefuseEntityName(const std::string& reason);

  platform::THostServices& Host;
  TCircuitDatabase* Database = nullptr;
  std::vector<TVHDLFileTab> Files;
  std::vector<std::string> Log;
  int32_t Progress = -1;
  int32_t ProgressMax = kProgressMax;

  // Names of the conversion.
  std::string ProjectFolder;
  std::string CircuitFileName;
  std::string CircuitName;
  std::string EntityName;
  std::string TopFileName;
  std::string ComponentsFileName = "Components.vhd";
  std::string CPUFileName = "VEX8.vhd";
  std::string VHDLFolder;
  std::string ReportPath;
  std::array<std::string, 3> BoardHeaderLines;

  bool BoardMode = false;
  bool Finished = false;
  bool Succeeded = false;
  std::vector<std::string> SavedFiles;
  bool TimerEnabled = false;
  TConversionState State = TConversionState::WriteTopLevel;
  TConversionReply ReplyCode = TConversionReply::NoAnswer;
  int32_t FSMIndex = 0;

  TVHDLNetlist Net;

  // Working lists of the top level.
  TTopLevelPorts ports_;
  std::vector<std::string> TemplateDeclarations;
  std::vector<std::string> FSMDeclarations;
  std::vector<std::string> MicroDeclarations;
  std::vector<std::string> ComponentsText;

  TProgressSteps steps_;

  std::function<std::string()> DateText;
  std::function<std::string()> TimeText;

  TOnConversionEnded OnConversionEnded;
};

// The dashed and starred lines of the log.
extern const std::string kLogDashes;
extern const std::string kLogStars;

}  // namespace zelk
