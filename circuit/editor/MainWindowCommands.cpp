// Commands received from the suite: each keyword runs the action a menu
// click would run.

#include <QAction>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "suite/Services.h"
#include "platform/TracedError.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/timing/ui/TimingWindow.h"

namespace zelk::ui {

namespace {

// Turns a text command from the suite into a trigger of the matching QAction. A table built once
// on first use pairs keywords with action names; OnMolvoExecCommand scans it for a keyword that
// heads the text, looks its action up in the window and triggers it if enabled. Open and VectorNew
// carry an empty action name because the runner handles them itself: one takes a file name, the
// other belongs to the timing window. The result argument runs both ways, bringing in a failure
// found earlier and taking out an unknown word or a syntax error.
struct TCommandRow {
  std::string Keyword;
  std::string Action;  // empty: handled by the runner itself
};

// Row order does not affect matching. The action names must agree letter for letter with the
// registered ones, as a name without an action makes the command do nothing and report nothing.
std::vector<TCommandRow> BuildCommandTable() {
  std::vector<TCommandRow> t;
  auto add = [&t](std::string keyword, std::string action) { t.push_back({std::move(keyword), std::move(action)}); };
  add("OpenDLG", "FileOpen");
  add("Open", "");
  const std::pair<const char*, const char*> plain[] = {
      {"Exit", "FileExit"},
      {"New", "FileNew"},
      {"SaveAs", "FileSaveAs"},
      {"Save", "FileSave"},
      {"Close", "FileClose"},
      {"Print", "FilePrint"},
      {"Paper", "FilePaperSetup"},
      {"Undo", "EditUndo"},
      {"Redo", "EditReDo"},
      {"Cut", "EditCut"},
      {"Copy", "EditCopy"},
      {"Paste", "EditPaste"},
      {"DeleteSelected", "EditDelete"},
      {"SelectAll", "EditSelectAll"},
      {"CopyImage", "EditCopyImageAll"},
      {"ZoomIn", "ViewZoomIn"},
      {"ZoomOut", "ViewZoomOut"},
  };
  for (const auto& [k, a] : plain) add(k, a);
  for (int n = 1; n <= 9; ++n) add("Zoom" + std::to_string(n), "ViewZoom" + std::to_string(n));
  const std::pair<const char*, const char*> tools[] = {
      {"SelectOne", "ToolPointer"},
      {"SelectDelete", "ToolRubberDelete"},
      {"Properties", "ToolPropertiesSel"},
      {"OrientRight", "ToolOrientRight"},
      {"OrientLeft", "ToolOrientLeft"},
      {"OrientUp", "ToolOrientUp"},
      {"OrientDown", "ToolOrientDown"},
      {"Rotate", "ToolRotateToggle"},
      {"CmpClock", "CmpClockGen"},
      {"CmpSwitch", "CmpInputSwitch"},
      {"CmpHigh", "CmpInputVcc"},
      {"CmpLow", "CmpInputGnd"},
      {"CmpWire", "CmpWire"},
      {"CmpLed", "CmpOutputBit"},
      {"CmpDisplay", "CmpOutputDisplay"},
      {"Buf", "CmpBUF"},
      {"Not", "CmpNOT"},
  };
  for (const auto& [k, a] : tools) add(k, a);
  const std::pair<const char*, const char*> gates[] = {
      {"And", "CmpAND"}, {"Nand", "CmpNAND"}, {"Or", "CmpOR"}, {"Nor", "CmpNOR"}, {"Exor", "CmpEXOR"}};
  // Thirty rows, from And2 for CmpAND2 to Exor8 for CmpEXOR8. There is no row for seven inputs, so
  // And7 comes back as an unknown command.
  for (const auto& [k, a] : gates)
    for (int n : {2, 3, 4, 5, 6, 8}) add(k + std::to_string(n), a + std::to_string(n));
  const std::pair<const char*, const char*> blocks[] = {
      {"Decoder24wEen", "CmpDecoder4"},
      {"Decoder38wEen", "CmpDecoder8"},
      {"Decoder138", "CmpDecoder138"},
      {"PEncoder147", "CmpEncoder147"},
      {"Mux21", "CmpMux2"},
      {"Mux41", "CmpMux4"},
      {"Mux81", "CmpMux8"},
      {"Mux161", "CmpMux16"},
      {"DeMux12", "CmpDemux2"},
      {"DeMux14", "CmpDemux4"},
      {"DeMux18", "CmpDemux8"},
      {"DeMux116", "CmpDemux16"},
      {"FFDpet", "CmpFlipFlopD"},
      {"FFDnet", "CmpFlipFlopDN"},
      {"FFEpet", "CmpFlipFlopE"},
      {"FFEnet", "CmpFlipFlopEN"},
      {"FFJKpet", "CmpFlipFlopJK"},
      {"FFJKnet", "CmpFlipFlopJKN"},
      {"FFRS", "CmpFlipFlopRS"},
      {"FFRSL", "CmpFlipFlopRSlatch"},
      {"FFDL", "CmpFlipFlopDlatch"},
  };
  for (const auto& [k, a] : blocks) add(k, a);
  // Keyword and action differ in the underscore: PIPO8_bus runs CmpPIPO8bus.
  for (const char* family : {"PIPO", "SIPO", "PISO", "UNIV"}) {
    for (int n : {4, 8, 16, 32}) add(family + std::to_string(n), std::string("Cmp") + family + std::to_string(n));
    for (int n : {4, 8, 16, 32})
      add(family + std::to_string(n) + "_bus", std::string("Cmp") + family + std::to_string(n) + "bus");
  }
  for (int n : {4, 8, 16, 32}) add("Count" + std::to_string(n), "CmpCounter" + std::to_string(n));
  for (int n : {4, 8, 16, 32}) add("Count" + std::to_string(n) + "_bus", "CmpCounter" + std::to_string(n) + "bus");
  const std::pair<const char*, const char*> rest[] = {
      {"FSMExpert", "CmpFSMExpert"},
      {"NewFSM", "CmpFSMSimulator"},
      {"LoadFSM", "CmpFSMOpen"},
      {"VEX8board", "CmpCPUBoard"},
      {"LaunchVORP", "CmpLaunchVORP"},
      {"TextBox", "CmpTextBox"},
      {"CirCompile", "CircuitCompile"},
      {"CirNetList", "CircuitNetListDebug"},
      {"CirErCheck", "CircuitErrorCheck"},
      {"Animation", "SimAnimationMode"},
      {"Timing", "SimTimingMode"},
      {"StartAnimate", "SimStartAnimation"},
      {"PauseAnimate", "SimPauseAnimation_inutile"},
      {"StopAnimate", "SimStopAnimation"},
      {"SwToMolvo", "Molvo_SwitchToMolvo"},
      {"SwToLast", "Molvo_SwitchToLast"},
      {"SwAllTools", "Molvo_SwitchAllTools"},
      {"TBoxArrows", "ToolTextBoxArrowEnable"},
      {"HelpIndex", "HelpIndex"},
      {"DataSheets", "HelpDataSheets"},
      {"License", "HelpLicense"},
      {"Notes", "HelpVersionNotes"},
      {"About", "HelpAbout"},
      {"VectorNew", ""},
  };
  for (const auto& [k, a] : rest) add(k, a);
  return t;
}

const std::vector<TCommandRow>& CommandTable() {
  static const std::vector<TCommandRow> table = BuildCommandTable();
  return table;
}

// The keyword begins the text and ends there or before "(", blanks allowed
// in between: "Nothing" is not "Not", "Exit now" is not "Exit", while
// "Exit " and "Open (x)" are commands.
bool KeywordMatches(const std::string& text, const std::string& keyword) {
  // This test must come first: std::equal reads keyword.size() characters from text without
  // checking where it ends.
  if (text.size() < keyword.size()) return false;
  // Case is ignored, so OPEN is Open; the casts keep characters above 127 from reaching
  // std::tolower as negative values, which is undefined.
  if (!std::equal(keyword.begin(), keyword.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      }))
    return false;
  // For "Open (x)" i starts at 4, passes the blank and stops at 5, on the bracket. Blanks before
  // the keyword are not skipped, so they make the match fail.
  size_t i = keyword.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i == text.size() || text[i] == '(';
}

}  // namespace

void TMainWindow::OnMolvoExecCommand(const std::string& text, suite::TCommandResult& result) {
  try {
    // A failure set before the call is only shown to the user; result keeps its value and no
    // command runs.
    if (suite::Failed(result)) {
      std::string message;
      if (result == suite::TCommandResult::UnknownCommand) {
        message = "Error: Unknown m-Zlk Command received from Molvo(" + text + ")";
      } else if (result == suite::TCommandResult::SyntaxError) {
        message = "Error: Molvo Command Sintax Error (" + text + ")";
      } else {
        message = "Error: Undefined Error during the parsing of the command received from Molvo(" + text + ")";
      }
      Box(message, "Digital Circuit Simulator", platform::MB_OK | platform::MB_ICONERROR);
      return;
    }
    // The longest keyword that begins the text.
    const TCommandRow* row = nullptr;
    // The keywords hold no blank or bracket, so the text SaveAs cannot also match Save: the A
    // after it is neither. Between equal rows the strict > would keep the first.
    for (const TCommandRow& r : CommandTable())
      if (KeywordMatches(text, r.Keyword) && (!row || r.Keyword.size() > row->Keyword.size())) row = &r;
    if (!row) {
      result = suite::TCommandResult::UnknownCommand;  // an unknown word is reported, never silently dropped
      return;
    }
    if (row->Keyword == "Open") {
      static constexpr std::string_view kOpen[] = {"Open"};
      const suite::TLessonCommand open = suite::ReadLessonCommand(text, kOpen);
      // A bracket left open is a syntax error, while an empty argument below just ends the command
      // with result unchanged.
      if (open.ArgumentState == suite::TArgumentState::Unclosed) {
        result = suite::TCommandResult::SyntaxError;
        return;
      }
      std::string name = open.Argument;
      if (name.empty()) return;
      // The name adder becomes adder.pbs; adder.fsm stays as it is.
      if (std::filesystem::path(name).extension().empty()) name += ".pbs";
      // True means the busy mark was refused: the command is dropped and no EndBusy is owed.
      if (BeginBusy()) return;
      OpenDownLoadFile(name, {.Downloaded = true, .NotifyTitle = true});
      EndBusy();
      return;
    }
    if (row->Keyword == "VectorNew") {
      // Without a timing window the keyword has nothing to act on and is reported as unknown.
      if (!TimingWindow()) {
        result = suite::TCommandResult::UnknownCommand;
        return;
      }
      if (QAction* a = TimingWindow()->Action("VectorsNew"); a && a->isEnabled()) a->trigger();
      return;
    }
    QAction* action = Action(row->Action);
    // A missing or disabled action is passed over and result stays as it came, so it does not show
    // that nothing ran.
    if (action && action->isEnabled()) action->trigger();
  } catch (const std::exception& e) {
    ReportFailure("OnMolvoExecCommand", e);
  }
}

}  // namespace zelk::ui
