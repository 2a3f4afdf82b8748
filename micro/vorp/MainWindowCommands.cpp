// Commands received from the suite: each keyword runs what its menu item
// or debugger button runs.

#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "suite/Services.h"
#include "micro/vorp/MainWindow.h"

namespace vex8::vorp {

namespace {

struct TCommandRow {
  const char* Keyword;
  const char* Action;  // empty: "Open", handled by the runner
};

// Longer keywords come before the shorter ones they begin with.
constexpr TCommandRow kCommands[] = {
    {"OpenDLG", "FileOpen"},   {"Open", ""},
    {"Exit", "FileExit"},      {"New", "FileNew"},
    {"SaveAs", "FileSaveAs"},  {"SaveAll", "FileSaveAll"},
    {"Save", "FileSave"},      {"Close", "FileClose"},
    {"Print", "FilePrint"},    {"Assembly", "ProjectAssemble"},
    {"Debug", "ProjectDebug"}, {"Run", "EmuRun"},
    {"Animate", "EmuAnimate"}, {"Pause", "EmuPause"},
    {"StepInto", "EmuStep"},
};

bool EndsKeyword(const std::string& text, size_t length) {
  return length == text.size() || text[length] == '(' || text[length] == ' ' || text[length] == '\t';
}

bool KeywordMatches(const std::string& text, const std::string& keyword) {
  if (text.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
      return false;
  return true;
}

}  // namespace

void TMainWindow::OnMolvoExecCommand(const std::string& text, suite::TCommandResult& result) {
  // A command queued behind Exit arrives after the window closed and the
  // machine was freed: there is nothing left to run it on.
  if (emulator_->Finalized()) return;
  try {
    if (suite::Failed(result)) {
      std::string message;
      if (result == suite::TCommandResult::UnknownCommand)
        message = "Error: Unknown m-Vrp Command received from Molvo(" + text + ")";
      else if (result == suite::TCommandResult::SyntaxError)
        message = "Error: Molvo Command Sintax Error (" + text + ")";
      else
        message = "Error: Undefined Error during the parsing of the command received from Molvo(" + text + ")";
      Box(message, platform::MB_OK | platform::MB_ICONERROR);
      return;
    }
    static constexpr std::string_view kOpen[] = {"Open"};
    const suite::TLessonCommand read = suite::ReadLessonCommand(text, kOpen);
    const std::string& command = read.Command;
    // The longest keyword that begins the command and is followed by its
    // end, "(" or a blank; a longer word is not a keyword of ours.
    const TCommandRow* row = nullptr;
    for (const TCommandRow& r : kCommands) {
      const std::string keyword = r.Keyword;
      if (KeywordMatches(command, keyword) && EndsKeyword(command, keyword.size()) &&
          (!row || keyword.size() > std::string(row->Keyword).size()))
        row = &r;
    }
    // A command that begins with "SaveAs" runs Save As even with more
    // letters after it ("SaveAsX").
    if (!row && KeywordMatches(command, "SaveAs")) row = &kCommands[4];
    if (!row) {
      result = suite::TCommandResult::UnknownCommand;
      return;
    }
    if (std::string(row->Keyword) == "Open") {
      if (read.ArgumentState == suite::TArgumentState::Unclosed) {
        result = suite::TCommandResult::SyntaxError;
        return;
      }
      std::string name = read.Argument;
      if (name.empty()) {
        if (QAction* a = Action("FileNew")) a->trigger();
        return;
      }
      if (std::filesystem::path(name).extension().empty()) name += ".vx8";
      OpenNamedFile(name);
      return;
    }
    if (QAction* a = Action(row->Action)) a->trigger();
  } catch (const std::exception& e) {
    host_.ShowException(std::string("TVORPMainForm.OnMolvoExecCommand\r\n") + e.what());
  }
}

void TMainWindow::OpenNamedFile(const std::string& name) {
  if (BeginBusy()) return;
  // A file handed over by the suite is marked downloaded (Save asks for a
  // name), but it is the suite's file: it is never deleted.
  OpenDownLoadFile(name, {.Downloaded = true, .NotifyTitle = true});
  EndBusy();
}

}  // namespace vex8::vorp
