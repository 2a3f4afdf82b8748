/*
 * Turns a circuit's netlist into VHDL file tabs and saves them with a message report.
 * InitConversion builds the netlist, StartConversion enables the steps, and TxRxTimerStep acts on
 * State: state machines are exchanged one after another, then ConvertSchematicToVHDL does the
 * remaining work in a single step. A failed exchange sets State to Abort and the next step cleans
 * up. Net, Files, ports_ and the log carry the results between methods. The tabs of the state
 * machines must come first in Files, because their component declarations are read from the
 * leading tabs.
 */
#include "circuit/vhdl/VHDLExport.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>

#include "circuit/values/TraceSites.h"
#include "platform/Cp1252.h"
#include "fsm/VHDLGenerator.h"
#include "platform/SafeFile.h"
#include "platform/TracedError.h"
#include "circuit/vhdl/VHDLMicro.h"

namespace zelk {

const std::string kLogDashes = "(Info) " + std::string(92, '-');
const std::string kLogStars = "(Info) " + std::string(92, '*');

namespace {

namespace fs = std::filesystem;

const std::string kDashes99(99, '-');

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buffer[64];
  // strftime returns 0 when the text does not fit the buffer, whose content is then undefined, so
  // an empty text is returned instead.
  return std::strftime(buffer, sizeof buffer, format, &tm) ? buffer : "";
}

// Changes ASCII letters only, whatever the locale. It serves comparisons of VHDL names, which
// ignore case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string WithDelimiter(const std::string& folder) {
  // An empty folder stays empty: adding "/" would turn a relative path into one at the root of the
  // file system.
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string LinesText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// "name:" padded with blanks to 17 characters.
std::string PortColumn(const std::string& name) {
  std::string s = "    " + name + ":";
  // The four leading blanks count towards the 17: "    D:" has 6 characters and gets 11 blanks. A
  // longer name is kept whole and simply pushes its line to the right.
  if (s.size() < 17) s.append(17 - s.size(), ' ');
  return s;
}

// The backup of name.ext is name.~ext.
fs::path BackupPath(const fs::path& path) {
  const std::string file = path.filename().string();
  // The last dot decides: "Top.vhd" becomes "Top.~vhd", and a name without a dot, such as "Top",
  // becomes "Top~".
  const size_t dot = file.rfind('.');
  const std::string backup =
      dot == std::string::npos ? file + "~" : file.substr(0, dot + 1) + "~" + file.substr(dot + 1);
  return path.parent_path() / backup;
}

}  // namespace

TVHDLExport::TVHDLExport(platform::THostServices& host)
    : Host(host), DateText([] { return LocalTime("%d/%m/%Y"); }), TimeText([] { return LocalTime("%H:%M:%S"); }) {}

TVHDLExport::~TVHDLExport() = default;

// Both functions must be callable, since an empty std::function throws when a header or a log line
// asks for its text. Functions with fixed results make the stamps repeatable.
void TVHDLExport::SetStampTexts(std::function<std::string()> dateText, std::function<std::string()> timeText) {
  DateText = std::move(dateText);
  TimeText = std::move(timeText);
}

// Only the address of the database is kept, so it must live until the conversion has ended;
// WriteTopLevel still reads it. A circuit name "Adder" gives the entity "Adder" and the top file
// "Adder.vhd". If building the netlist throws, the steps are disabled and the exception goes on to
// the caller.
void TVHDLExport::InitConversion(TCircuitDatabase& db, const TConversionRequest& request) {
  try {
    ClearLog();
    Database = &db;
    BoardMode = request.BoardMode;
    ProjectFolder = request.ProjectFolder;
    CircuitFileName = request.CircuitFileName;
    CircuitName = request.CircuitName;
    EntityName = request.CircuitName;
    TopFileName = request.CircuitName + ".vhd";
    ComponentsFileName = "Components.vhd";
    VHDLFolder = request.VHDLFolder;
    ReportPath.clear();
    Finished = false;
    Succeeded = false;
    Net.Clear();
    PrepareVHDLNetlist(db, request.CopyPinItems ? TPinItems::Copy : TPinItems::Skip, Net);
  } catch (...) {
    TimerEnabled = false;
    platform::RethrowWithTrace(TraceText(TTraceSite::VHDLExportInitConversion));
  }
}

// Call it after InitConversion, which sets the names used here and overwrites VHDLFolder. The
// parts are joined without a separator, so ProjectFolder must bring its own trailing "/": "/p/",
// "Adder" and "_v" give "/p/Adder_v". An empty suffix clears the folder.
std::string TVHDLExport::SetVHDLSubFolder(const std::string& suffix) {
  VHDLFolder = suffix.empty() ? std::string() : ProjectFolder + CircuitName + suffix;
  return VHDLFolder;
}

void TVHDLExport::SetBoardHeaderLines(const std::string& line1, const std::string& line2, const std::string& line3) {
  BoardHeaderLines = {"-- " + line1, "-- " + line2, "-- " + line3};
}

// Shares out the progress range in two stages. Each state machine first gets rest / (count + 6),
// so with a range of 1000 and 4 machines each takes 100 and 600 remain. That remainder is split in
// proportion to the weights below, which estimate the work of each later stage.
void TVHDLExport::ComputeProgressSteps() {
  int32_t rest = ProgressMax;
  const int32_t fsmCount = Net.FSMFileCount;
  steps_.FSMStep = 0;
  if (fsmCount > 0) {
    steps_.FSMStep = rest / (fsmCount + 6);
    rest -= steps_.FSMStep * fsmCount;
  }
  const int64_t t = int64_t{Net.UsedKindCount} * 20;
  const int64_t io = static_cast<int64_t>(Net.Inputs.size() + Net.Outputs.size());
  const int64_t d = int64_t{Net.UsedKindCount} * 4;
  const int64_t f = int64_t{fsmCount} * 3;
  const int64_t s = Net.NetSignalCount;
  // This weight has no step of its own: it holds back a share for the architecture body, and
  // FillProgress closes the gap at the end of WriteTopLevel.
  const int64_t c = static_cast<int64_t>(Net.SlotLists.size()) * 4;
  const int64_t total = t + io + d + f + s + c;
  // The product is formed in 64 bits, and an empty netlist gives 0 instead of a division by zero.
  // With rest = 1000, a weight of 100 out of a total of 200 gives a step of 500.
  auto step = [&](int64_t weight) { return total == 0 ? 0 : static_cast<int32_t>(weight * rest / total); };
  steps_.TemplateStep = step(t);
  steps_.PortStep = step(io);
  steps_.DeclarationStep = step(d);
  steps_.FSMDeclarationStep = step(f);
  steps_.SignalStep = step(s);
}

void TVHDLExport::StartConversion() {
  ClearLog();
  ClearFileTabs();
  Finished = false;
  Succeeded = false;
  FSMIndex = 0;
  ComputeProgressSteps();
  SetProgress(0);
  LogMessage(kLogStars);
  LogMessage("(Info) Molvo VHDL converter (ver. " + std::string(kVersion) + ") is running...");
  LogMessage("(Info) Convertion started (" + TimeText() + ", " + DateText() + ") on file:");
  LogMessage("(Info) --> " + Quoted(ProjectFolder + CircuitFileName));
  LogMessage(kLogDashes);
  if (Net.FSMFileCount > 0) {
    LogMessage("(Info) Converting Finite State Machines");
    // Set before the call, because PutFSMStreamToArea may itself move State on, for instance to
    // Abort. Setting it afterwards would lose that.
    State = TConversionState::SendFSM;
    PutFSMStreamToArea();
  } else {
    State = TConversionState::WriteTopLevel;
  }
  // Enabled even when the first launch has just failed, since it takes a further step to run
  // AbortConversion.
  TimerEnabled = true;
}

void TVHDLExport::TxRxTimerStep() {
  if (!TimerEnabled) return;
  switch (State) {
    case TConversionState::SendFSM:
      PutFSMStreamToArea();
      break;
    case TConversionState::WaitFSM:
      GetVHDLStreamFromArea();
      break;
    case TConversionState::WriteTopLevel:
      ConvertSchematicToVHDL();
      break;
    // This is where Abort arrives: AbortWith only records the failure, and this branch does the
    // clean-up one step later.
    default:
      AbortConversion();
      break;
  }
}

void TVHDLExport::RunToEnd() {
  while (TimerEnabled && !Finished) TxRxTimerStep();
}

void TVHDLExport::PutFSMStreamToArea() {
  // This build carries no state-machine exchange: the launch fails.
  LogMessage("(Error) m-Gnt launch failed!");
  State = TConversionState::Abort;
}

void TVHDLExport::GetVHDLStreamFromArea() {
  LogMessage("(Error) Undefined shared memory buffer!");
  AbortWith(TConversionReply::NoBuffer);
}

// Called once the machine's tab has been added, so the tabs stand in the order of FSMIndex. With
// two machines the index goes from 0 to 1 and the next one is sent; at 2 the top level follows.
void TVHDLExport::MachineConverted() {
  ReplyCode = TConversionReply::Converted;
  StepProgress(steps_.FSMStep);
  ++FSMIndex;
  if (FSMIndex < Net.FSMFileCount) {
    State = TConversionState::SendFSM;
  } else {
    LogMessage(kLogDashes);
    State = TConversionState::WriteTopLevel;
  }
}

// Nothing is released here. The block and the converter stay until the next step calls
// AbortConversion, so callers should return right after this.
void TVHDLExport::AbortWith(TConversionReply reply) {
  ReplyCode = reply;
  State = TConversionState::Abort;
}

void TVHDLExport::WriteMicroFiles() { WriteVEX8Files(*this, MicroDeclarations); }

void TVHDLExport::AbortConversion() {
  LogMessage("(Error) VHDL conversion aborted!");
  // The steps are switched off and the conversion marked finished before any box appears, so a
  // timer step that arrives while a box is open returns at once.
  TimerEnabled = false;
  CloseExchangeArea();
  Finished = true;
  static const std::pair<TConversionReply, const char*> boxes[] = {
      {TConversionReply::NoAnswer, "VHDL Conversion Time Out Error: m-Gnt does not respond!"},
      {TConversionReply::ChartWrong, "VHDL Conversion Error: the FsM algorithm is wrong or un-finished!"},
      {TConversionReply::StateCodes, "VHDL Conversion Error: wrong state codes detected in the FSM stream!"},
      {TConversionReply::NotConverted, "VHDL Conversion Error: m-Gnt is not able to convert the FSM stream!"},
      {TConversionReply::NoBuffer, "VHDL Conversion Error: undefined shared memory buffer!"},
      {TConversionReply::Unknown, "VHDL Conversion Error: unknown error code reported!"},
  };
  // A reply code without an entry shows no box here; a derived class can add its own after calling
  // this method.
  for (const auto& [code, text] : boxes)
    if (code == ReplyCode) Host.MessageBox(text, "Error", platform::MB_OK | platform::MB_ICONERROR);
}

void TVHDLExport::WriteHeaderComment(std::vector<std::string>& lines) const {
  lines.push_back(kDashes99);
  lines.push_back("-- MOLVO");
  lines.push_back("-- VHDL Code generated on (" + DateText() + ", " + TimeText() + ")");
  lines.push_back("--      by the Digital Circuit Simulator(m-Zlk)");
  lines.push_back("--      Ver. 1.71.030 (Oct. 12, 2012)");
  lines.push_back(kDashes99);
  if (BoardMode) {
    // SetBoardHeaderLines puts "-- " before its texts, so a line set there is never empty, even
    // for an empty text. The test passes over lines that were not set.
    for (const std::string& l : BoardHeaderLines)
      if (!l.empty()) lines.push_back(l);
    lines.push_back(kDashes99);
  }
  lines.push_back("");
}

void TVHDLExport::AddStateMachineComponents(std::vector<std::string>& declarations) const {
  // The leading tabs are taken to be those of the state machines. A negative count is raised to 0
  // before the cast, which would otherwise make it huge, and the number of tabs limits it from
  // above.
  const size_t n = std::min(static_cast<size_t>(std::max(Net.FSMFileCount, 0)), Files.size());
  for (size_t i = 0; i < n; ++i) {
    // The last component is marked as such, the others as followed by another one.
    std::string entity;
    EntityToComponent(Files[i].Lines, i + 1 == n ? TDeclarationEnd::Last : TDeclarationEnd::Separator, entity,
                      declarations);
  }
}

TVHDLFileTab& TVHDLExport::AddFileTab(const std::string& caption) {
  Files.push_back({caption, {}});
  return Files.back();
}

// Splits at "\r\n", a lone "\n" or a lone "\r". "a\r\nb\n\nc" gives the lines "a", "b", "" and
// "c"; a line break at the very end adds no empty line.
void TVHDLExport::AddFileTabFromText(const std::string& text, const std::string& caption) {
  TVHDLFileTab& tab = AddFileTab(caption);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    tab.Lines.push_back(text.substr(start, end - start));
    // Steps onto the "\n" of a pair, so that the two characters do not count as two line breaks.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

std::string TVHDLExport::TabText(const TVHDLFileTab& tab) { return LinesText(tab.Lines); }

// The error pointer may be null; the reason is then dropped and the result alone tells of the
// failure.
bool TVHDLExport::SaveLog(const std::string& path, std::string* error) const {
  platform::TSaveFailure failure;
  if (platform::ReplaceFileAtomically(path, platform::Utf8ToCp1252(LinesText(Log)), &failure)) return true;
  if (error) *error = platform::SaveFailureReason(failure);
  return false;
}

void TVHDLExport::SetProgress(int32_t value) {
  // A value of 0 begins a new run and restores the full range. The conversion sets -1 when it has
  // ended.
  if (value == 0) ProgressMax = kProgressMax;
  Progress = value;
}

void TVHDLExport::StepProgress(int32_t delta) {
  if (ProgressVisible()) Progress = std::min(Progress + delta, ProgressMax);
}

// On failure reason holds the end of a sentence, which RefuseEntityName puts after the quoted
// name. The cheap tests on the name come first; the templates are loaded only when these have
// passed.
bool TVHDLExport::CheckEntityName(const std::string& name, std::string& reason) const {
  if (!gant::IsVHDLIdentifier(name)) {
    reason = "is not a valid VHDL identifier (a letter, then letters, digits and single underscores)";
    return false;
  }
  if (gant::IsVHDLReservedWord(name)) {
    reason = "is a reserved word of VHDL";
    return false;
  }
  // Names the top level itself uses.
  static const std::set<std::string> used = {"ieee", "std", "work", "std_logic", "unsigned", "to_unsigned"};
  // The comparison is in lower case because VHDL ignores case: a circuit named "Work" is refused
  // just like "work".
  if (used.count(Lower(name))) {
    reason = "is a name the VHDL code uses (library, type or function)";
    return false;
  }
  // The entities this top level instantiates.
  std::set<std::string> entities;
  // An entity with the name of one of its own components would clash with it in the same library,
  // so the names of machines, boards and used templates are gathered first.
  for (const TFSMTypeInfo& m : Net.StateMachines) entities.insert(Lower(m.Name));
  for (const TVEX8BoardInfo& b : Net.Boards) entities.insert(Lower(b.Name));
  std::vector<std::string> lines, ignored;
  for (int kind = 0; kind < kKindCount; ++kind) {
    // Unused kinds and kinds without a template give an empty name and are passed over.
    const std::string templ = Net.Types[static_cast<size_t>(kind)].Used ? GetVHDLTemplateName(kind) : "";
    if (templ.empty()) continue;
    std::string entity;
    LoadVHDLTemplate(templ, lines);
    // Called for the entity name found in the template's text; the declarations it builds are not
    // used.
    EntityToComponent(lines, TDeclarationEnd::Last, entity, ignored);
    entities.insert(Lower(entity));
  }
  if (entities.count(Lower(name))) {
    reason = "is the name of a component the circuit uses";
    return false;
  }
  return true;
}

// Writes the report but no VHDL files. The steps are already off when this is called, so State
// does not lead on to AbortConversion, and the caller marks the conversion finished.
void TVHDLExport::RefuseEntityName(const std::string& reason) {
  const std::string message = "The entity name \"" + EntityName + "\" (the circuit's file name) " + reason + "!";
  LogMessage("(Error) " + message);
  LogMessage("(Error) Rename the circuit file (letters, digits and single underscores, starting with a letter)");
  LogMessage("(Error) VHDL conversion aborted!");
  State = TConversionState::Abort;
  SaveReport(false);
  Host.MessageBox(message + "\r\nVHDL files not saved!", "Error", platform::MB_OK | platform::MB_ICONERROR);
}

void TVHDLExport::ConvertSchematicToVHDL() {
  try {
    // This step does all the remaining work, so the timer is switched off first; otherwise a step
    // arriving in the meantime could start it again.
    TimerEnabled = false;
    CloseExchangeArea();
    FSMDeclarations.clear();
    AddStateMachineComponents(FSMDeclarations);
    TemplateDeclarations.clear();
    ComponentsText.clear();
    LogMessage("(Info) Converting schematic (file: " + Quoted(CircuitFileName) + ") into VHDL");
    LogMessage("(Info) Extracting and Coding VHDL components");
    std::string reason;
    // Tested before the components and top-level tabs are made, so a refused name leaves nothing
    // to save but the report.
    if (!CheckEntityName(EntityName, reason)) {
      RefuseEntityName(reason);
      SetProgress(-1);
      Finished = true;
      return;
    }
    if (Net.HasLogic) {
      AddUsedComponentTemplates(ComponentsText, TemplateDeclarations, Net.HighestUsedKind, Net.Types);
      StepProgress(steps_.TemplateStep);
    }
    // The port lists are emptied for each conversion, because the code below appends to them and
    // an export can be run again.
    ports_.InputPortLines.clear();
    ports_.OutputPortLines.clear();
    MicroDeclarations.clear();
    ports_.ClockSectionLines.clear();
    ports_.AddedInputLines.clear();
    ports_.AddedOutputLines.clear();
    ports_.DefaultOutputLines.clear();
    ports_.AddedSignals.clear();
    ports_.BoardStatements = {};
    ports_.AddedInputCount = ports_.AddedOutputCount = ports_.DefaultOutputCount = 0;
    // Ports come before the components tab, since the board ports can bring support templates that
    // belong in it. The micro files follow, and WriteTopLevel comes last because it reads the
    // declarations and ports gathered by then.
    if (BoardMode)
      BuildBoardPorts();
    else
      WritePortLines();

    if (!ComponentsText.empty() || !ports_.SupportTemplateText.empty()) {
      TVHDLFileTab& tab = AddFileTab(ComponentsFileName);
      WriteHeaderComment(tab.Lines);
      tab.Lines.insert(tab.Lines.end(), ComponentsText.begin(), ComponentsText.end());
      tab.Lines.push_back("");
      tab.Lines.insert(tab.Lines.end(), ports_.SupportTemplateText.begin(), ports_.SupportTemplateText.end());
      LogMessage("(Info) VHDL components coded (file: " + Quoted(tab.Caption) + ", " +
                 std::to_string(TabText(tab).size()) + " bytes)");
    }
    if (Net.HasMicro) WriteMicroFiles();

    LogInputsAndOutputs();
    WriteTopLevel(AddFileTab(TopFileName));
    SaveAndReport();
  } catch (const std::exception& e) {
    // Succeeded keeps the false that StartConversion gave it, so a caller sees a finished but
    // failed conversion.
    Host.ShowException(platform::WithTrace(TraceText(TTraceSite::VHDLExportConvertSchematicToVHDL), e.what()));
    LogMessage("(Error) Exception in \"ConvertSchematicToVHDL\"");
    ReplyCode = TConversionReply::Unknown;
    State = TConversionState::Abort;
    SetProgress(-1);
    Finished = true;
  }
}

// Each declaration ends with ";", and WriteTopLevel later removes the last one. An input "D" of
// width 8 becomes "std_logic_vector( 7 downto 0 );", while width 1 gives a plain "std_logic;". A
// width below 1 is logged and gets no port.
void TVHDLExport::WritePortLines() {
  auto write = [this](const std::vector<std::unique_ptr<TInOutInfoItem>>& items, const char* mode,
                      std::vector<std::string>& lines) {
    for (const auto& item : items) {
      const int32_t bits = item->Width;
      if (bits < 1) {
        LogMessage("(Error) Data Base Error!");
        continue;
      }
      // A board's input is its clock, which the instance takes as "Clk_" +
      // its name (the name itself is the board's entity).
      const bool boardClock = item->Component && item->Component->Kind == kindVEX8;
      std::string line = PortColumn((boardClock ? "Clk_" : "") + item->PortName) + mode + "std_logic";
      line += bits == 1 ? ";" : "_vector( " + std::to_string(bits - 1) + " downto 0 );";
      lines.push_back(line);
    }
  };
  write(Net.Inputs, " IN  ", ports_.InputPortLines);
  write(Net.Outputs, " OUT ", ports_.OutputPortLines);
}

// Reports on names only and leaves the netlist as it is. An item whose port name equals its
// component's name brings no message.
void TVHDLExport::LogInputsAndOutputs() {
  LogMessage("(Info) Processing Input and Output Signals");
  auto report = [this](const std::vector<std::unique_ptr<TInOutInfoItem>>& items, const std::string& what) {
    for (const auto& item : items) {
      const TDigitComp* c = item->Component;
      if (!c) {
        LogMessage("(Error) " + what + " component undefined");
        continue;
      }
      const std::string serial = std::to_string(TBasicObject::GetIDNumber(c->ID));
      // A board's name is its entity's: unchanged, so nothing to report.
      if (c->Name == item->PortName) continue;
      if (!c->Name.empty())
        LogMessage("(Warning) " + what + " " + Quoted(c->Name) + " [Id#" + serial + "] renamed to " +
                   Quoted(item->PortName));
      else
        LogMessage("(Warning) Unnamed " + what + " [Id#" + serial + "] named as " + Quoted(item->PortName));
    }
  };
  report(Net.Inputs, "Input");
  report(Net.Outputs, "Output");
}

void TVHDLExport::WriteTopLevel(TVHDLFileTab& tab) {
  std::vector<std::string>& out = tab.Lines;
  const std::string section(81, '-');
  const std::string archSection = "  " + std::string(82, '-') + "> ";
  WriteHeaderComment(out);
  for (const char* l : {"LIBRARY ieee;", "USE ieee.std_logic_1164.ALL;", "USE ieee.numeric_std.all;", "", ""})
    out.push_back(l);
  out.push_back("ENTITY " + EntityName + " IS");
  out.push_back("  PORT( ");
  // Marks the place just after the "PORT(" line. If the size is still the same once the lists are
  // added, there are no ports: the "PORT(" line itself is overwritten and the closing bracket
  // below is left out.
  const size_t firstPortLine = out.size();
  out.insert(out.end(), ports_.ClockSectionLines.begin(), ports_.ClockSectionLines.end());
  if (!ports_.InputPortLines.empty()) {
    out.push_back("    " + section + "> Inputs:");
    out.insert(out.end(), ports_.InputPortLines.begin(), ports_.InputPortLines.end());
  }
  if (!ports_.OutputPortLines.empty()) {
    out.push_back("    " + section + "> Outputs:");
    out.insert(out.end(), ports_.OutputPortLines.begin(), ports_.OutputPortLines.end());
  }
  out.insert(out.end(), ports_.AddedInputLines.begin(), ports_.AddedInputLines.end());
  out.insert(out.end(), ports_.AddedOutputLines.begin(), ports_.AddedOutputLines.end());
  out.insert(out.end(), ports_.DefaultOutputLines.begin(), ports_.DefaultOutputLines.end());
  const bool anyPort = !Net.Inputs.empty() || !Net.Outputs.empty();
  if (out.size() == firstPortLine) {
    // VHDL has no empty port list: an entity without ports has no clause.
    out.back() = "    -- Warning: No Input or Output! " + std::string(49, '-');
  } else if (anyPort) {
    // The last port declaration loses its ";" (a comment after "--" is left alone).
    for (size_t i = out.size(); i-- > firstPortLine;) {
      std::string& line = out[i];
      // Only the part before a comment is searched, so "Q: OUT std_logic; -- a;b" loses the first
      // semicolon, not the second. Section headings start with "--" and offer no semicolon, so the
      // loop passes them on its way up to the last real port.
      const size_t comment = line.find("--");
      const size_t semicolon = line.substr(0, comment).rfind(';');
      if (semicolon != std::string::npos) {
        line[semicolon] = ' ';
        break;
      }
    }
    out.push_back("    " + section);
  } else {
    out.push_back("    -- Warning: No Input or Output! " + std::string(49, '-'));
  }
  if (out.size() > firstPortLine) out.push_back("    );");
  out.push_back("END " + EntityName + ";");
  out.push_back("");

  if (!anyPort) {
    LogMessage("(Warning) No Input or Output found!");
  } else {
    if (Net.Inputs.empty()) LogMessage("(Warning) No Input found!");
    if (Net.Outputs.empty()) LogMessage("(Warning) No Output found!");
    LogMessage("(Info) " + std::to_string(Net.Inputs.size()) + " Native Input(s), " +
               std::to_string(Net.Outputs.size()) + " Native Output(s) processed.");
    LogMessage("(Info) " + std::to_string(ports_.AddedInputCount) + " Added Input(s), " +
               std::to_string(ports_.AddedOutputCount) + " Added Output(s), " +
               std::to_string(ports_.DefaultOutputCount) + " Default Output(s).");
  }
  StepProgress(steps_.PortStep);

  // Keep this ahead of the signal sections and the architecture body, which work from the netlist
  // it is given.
  AssignVHDLSignals(*Database, Net);

  out.push_back("");
  out.push_back("ARCHITECTURE structural OF " + EntityName + " IS ");
  out.push_back("");
  if (!TemplateDeclarations.empty() || (BoardMode && !ports_.SupportDeclarations.empty())) {
    out.push_back(archSection + "Components:");
    if (BoardMode) out.insert(out.end(), ports_.SupportDeclarations.begin(), ports_.SupportDeclarations.end());
    out.insert(out.end(), TemplateDeclarations.begin(), TemplateDeclarations.end());
    StepProgress(steps_.DeclarationStep);
  }
  if (!MicroDeclarations.empty()) {
    out.push_back(archSection + "VEX8 Micro Computer(s):");
    out.insert(out.end(), MicroDeclarations.begin(), MicroDeclarations.end());
  }
  if (!FSMDeclarations.empty()) {
    out.push_back(archSection + "Finite State Machine(s):");
    out.insert(out.end(), FSMDeclarations.begin(), FSMDeclarations.end());
    StepProgress(steps_.FSMDeclarationStep);
  }
  if (!Net.Signals.empty()) {
    out.push_back(archSection + "Signals:");
    for (size_t i = 0; i < Net.Signals.size(); ++i) {
      // One list holds both groups: the first NetSignalCount entries belong to nets, the rest to
      // unconnected pins. With 3 of 5 the second heading appears before index 3; if nothing
      // follows the nets, it is not written.
      if (static_cast<int32_t>(i) == Net.NetSignalCount) {
        out.push_back("");
        out.push_back(archSection + "Not Connected Pins:");
      }
      out.push_back("  SIGNAL " + Net.Signals[i] + ": std_logic;");
    }
    out.push_back("");
  }
  if (BoardMode) {
    if (!ports_.AddedSignals.empty()) {
      out.push_back(archSection + "Added Signals:");
      for (const std::string& s : ports_.AddedSignals) out.push_back("  SIGNAL " + s + ": std_logic;");
      out.push_back("");
    }
  }
  if (!Net.DebugSignals.empty()) {
    // Without a board host the debug selection rests at '0'.
    out.push_back(archSection + "Debug Signals:");
    for (const std::string& s : Net.DebugSignals)
      out.push_back("  SIGNAL " + s + ": std_logic" + (BoardMode ? "" : " := '0'") + ";");
    out.push_back("");
  }
  StepProgress(steps_.SignalStep);
  out.push_back("");
  out.push_back("BEGIN -- structural");
  out.push_back("");
  WriteVHDLArchitectureBody(*Database, Net, BoardMode ? &ports_.BoardStatements : nullptr, out);
  out.push_back("END structural;");
  FillProgress();
  LogMessage("(Info) Top level structural VHDL description coded (file " + Quoted(TopFileName) + ", " +
             std::to_string(TabText(tab).size()) + " bytes)");
  LogMessage(kLogDashes);
}

// Each entry of saved starts with a marker, ":" when a backup was made and a blank when not, and
// SaveAndReport cuts it off again. Any exception is shown here and becomes a false result.
bool TVHDLExport::SaveVHDLFiles(int& backups, std::vector<std::string>& saved) {
  saved.clear();
  backups = 0;
  try {
    const fs::path folder(VHDLFolder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      // Makes the last folder level only, so the parent must exist. The second test decides, not
      // the error code, so a folder that has appeared in the meantime is accepted.
      fs::create_directory(folder, ec);
      if (!fs::is_directory(folder, ec)) {
        LogMessage("(Error) The folder " + Quoted(VHDLFolder) + " cannot be created: " + ec.message());
        return false;
      }
    }
    // The files of one export are replaced together: every new file in place
    // with the old one as its backup, or every old file as it was.
    std::vector<std::string> texts;
    texts.reserve(Files.size());
    // The texts are converted before the commit, so a failure in the conversion leaves the files
    // on disk untouched.
    for (const TVHDLFileTab& tab : Files) texts.push_back(platform::Utf8ToCp1252(TabText(tab)));
    platform::TFileTransaction save;
    for (size_t i = 0; i < Files.size(); ++i) {
      const fs::path path = folder / Files[i].Caption;
      save.Add(path.string(), texts[i], BackupPath(path).string());
    }
    platform::TSaveFailure failure;
    const platform::TFileTransaction::TResult result = save.Commit(&failure);
    if (result != platform::TFileTransaction::TResult::Replaced) {
      const fs::path path(failure.Path);
      // A failed backup gets its own log line here and other steps get theirs below. Both then
      // throw, and the handler at the end shows the reason and returns false.
      if (std::string(failure.Step) == "backup")
        LogMessage("(Error) " + Quoted(path.filename().string()) + " cannot be moved to its backup copy " +
                   Quoted(BackupPath(path).filename().string()) + ": the old files are kept!");
      const std::string why = Quoted(failure.Path) + ": " + platform::SaveFailureReason(failure) + "; " +
                              platform::TransactionStateText(result);
      if (std::string(failure.Step) != "backup") LogMessage("(Error) " + why + "!");
      throw std::runtime_error("Cannot write the file " + why + ".");
    }
    for (size_t i = 0; i < Files.size(); ++i) {
      // The transaction's index follows the order of the Add calls, which is the order of Files.
      if (save.BackedUp(i)) {
        ++backups;
        saved.push_back(":" + Files[i].Caption);
      } else {
        saved.push_back(" " + Files[i].Caption);
      }
    }
    return true;
  } catch (const std::exception& e) {
    Host.ShowException(platform::WithTrace(TraceText(TTraceSite::VHDLExportSaveVHDLFiles), e.what()));
    return false;
  }
}

void TVHDLExport::SaveReport(bool success) {
  std::error_code ec;
  // The folder may not exist yet, as RefuseEntityName comes here without saving any VHDL file. An
  // error is not handled at this point; it shows up when SaveLog fails.
  if (!VHDLFolder.empty() && !fs::is_directory(VHDLFolder, ec)) fs::create_directory(VHDLFolder, ec);
  ReportPath = WithDelimiter(VHDLFolder) + "ReportMessages.txt";
  // These lines are logged before the save so that they are part of the saved list. The error line
  // below can appear only in the list in memory.
  LogMessage(kLogDashes);
  LogMessage("(Info) This message list saved on file:");
  LogMessage("(Info) --> " + Quoted(ReportPath));
  LogMessage(kLogDashes);
  if (success) LogMessage("(Info) All files saved! VHDL conversion ended (" + TimeText() + ", " + DateText() + ")");
  LogMessage(kLogStars);
  // The list stays on screen when its file cannot be written.
  std::string error;
  if (!SaveLog(ReportPath, &error))
    LogMessage("(Error) The message list could not be saved on file " + Quoted(ReportPath) + ": " + error);
}

// The VHDL files are saved first, then the project files in board mode, then the report, which
// thus includes what the project step logged. If the VHDL files cannot be saved, neither project
// files nor a report are written.
void TVHDLExport::SaveAndReport() {
  int backups = 0;
  std::vector<std::string> saved;
  const bool ok = SaveVHDLFiles(backups, saved);
  if (ok) {
    LogMessage("(Info) Saving all the VHDL files in the subfolder:");
    LogMessage("(Info) --> " + Quoted(VHDLFolder));
    try {
      for (const std::string& entry : saved) {
        const std::string caption = entry.substr(1);
        if (entry[0] == ':')
          LogMessage("(Info)   |--- " + Quoted(caption) + " file saved (a backup copy has been created).");
        else
          LogMessage("(Info)   |--- " + Quoted(caption) + " file saved.");
      }
    } catch (...) {
      platform::RethrowWithTrace(TraceText(TTraceSite::VHDLExportSaveAndReport));
    }
    LogMessage(kLogDashes);
    SavedFiles = saved;
    // Outside board mode there is no project to write and the step counts as done. If it fails,
    // the VHDL files stay saved, but the conversion does not count as succeeded and
    // ConversionEnded is not called.
    const bool projectSaved = !BoardMode || BuildProjectFiles();
    SaveReport(projectSaved);
    SetProgress(-1);
    Finished = true;
    Succeeded = projectSaved;
    // Called last, so a listener finds the finished state, the result and the report path already
    // set.
    if (projectSaved) ConversionEnded(backups > 0);
  } else {
    LogMessage("(Error) Unable to write VHDL files!");
    LogMessage("(Error) VHDL files not saved!");
    LogMessage(kLogStars);
    SetProgress(-1);
    Finished = true;
    Host.MessageBox("Unable to write VHDL files!\r\nVHDL files not saved!", "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
  }
}

void TVHDLExport::ConversionEnded(bool backupsMade) {
  // In board mode this listener is not told; a board export overrides the method. An unset
  // listener is passed over.
  if (!BoardMode && OnConversionEnded)
    OnConversionEnded(*this, backupsMade, CircuitFileName, VHDLFolder, TopFileName, ProjectFolder);
}

}  // namespace zelk
