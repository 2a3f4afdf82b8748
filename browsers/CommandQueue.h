#pragma once
// The main browser's one command queue: lesson commands from links, scripts,
// the Run menu and the assistants are run one at a time on a 50 ms tick,
// each waiting for its tool's answer before the next.  Plain C++, no Qt: the
// window supplies a host and calls Tick every 50 ms while the timer is on.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "suite/Channel.h"
#include "suite/Services.h"

namespace browsers {

// What the queue needs of the browser, its endpoint and the platform.
class TCommandQueueHost {
 public:
  virtual ~TCommandQueueHost() = default;
  // Tool directory.
  virtual bool FindTool(const std::string& instance, int32_t& id) = 0;
  // Throws when the tool is no longer registered.
  virtual std::string ToolTitle(int32_t id) = 0;
  virtual bool SendToTool(int32_t id, const std::string& text) = 0;
  virtual std::string LaunchInstance() = 0;
  virtual void SetLaunchInstance(const std::string& instance) = 0;
  virtual int32_t ExitingToolID() = 0;
  virtual void SetExitingToolID(int32_t id) = 0;
  virtual void SetSequenceRunning(bool running) = 0;
  virtual bool IsPlaceInhibited() = 0;
  virtual std::string UserFolder() = 0;
  // Messages: shown by whichever program is in front, never waited for;
  // Wnd (0 none) is activated afterwards.
  virtual void RemoteMessage(const std::string& text, suite::TMsgDlgType type, int32_t wnd) = 0;
  virtual void ActivateWindowRemote(int32_t wnd) = 0;
  virtual int32_t BrowserWindowID() = 0;
  // Starts Program with Args in Folder, detached; false when it did not start.
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& folder) = 0;
  virtual std::string ToolProgram(const suite::TToolInfo& tool) = 0;
  // The browser window.
  virtual void NavigateTo(const std::string& url) = 0;
  virtual bool OpenWithDesktop(const std::string& target) = 0;
  // Applies a Place to the main window when it is visible.
  virtual void PlaceMainWindow(const suite::TWindowPlace& place) = 0;
  virtual void ShowWaitProgress(int32_t max, int32_t position, const std::string& hint) = 0;
  virtual void HideWaitProgress() = 0;
  virtual void StopAnimationLoop() = 0;
  virtual void SetTimerRunning(bool running) = 0;
  virtual bool ClosingDialogExists() = 0;
  virtual void CancelClosingDialog() = 0;
  virtual void ReportException(const std::string& text) = 0;
};

// What SequenceState does to the nesting of played scripts: Clear ends every
// level, Enter starts one (a script is played), Leave ends the innermost (its
// closing "stop").
enum class TSequenceOp : uint8_t { Clear, Enter, Leave };

// What a lesson command asks the main browser for.
enum class TLessonVerb : uint8_t { Unknown, Stop, Step, Wait, Play, Navig, Molvo, Tool };

// A lesson command read once, before it runs: "stop", "step(ms)",
// "wait(ms)", "play(file)", or a target, its name and a member after a ".":
// "navig(x).Open(document)", "molvo(x).Open(page)||Place(...)",
// "molvo(x).Place(...)", "molvo(x).Focus", "zelk(name).Open(file)||...",
// "vorp(name).SaveAs".  The target words and the tools' keys need no end.
struct TQueuedCommand {
  // As given (marker taken off), for messages.
  std::string Text{};
  TLessonVerb Verb = TLessonVerb::Unknown;
  // The tool of Verb Tool.
  const suite::TToolInfo* Tool = nullptr;
  // The target word, its name and the sub-command.
  suite::TLessonCommand Head{};
  // After the ".", as a tool receives it; none without one.
  std::optional<std::string> MemberText{};
  // The member read with Open, Place, Focus and Exit.
  suite::TLessonCommand Member{};
  // The sub-command read with Place.
  suite::TLessonCommand Sub{};
};
TQueuedCommand ReadQueuedCommand(const std::string& text);

// The command timer: counting down to the next command, awaiting a tool's
// answer, waiting to ask a busy tool again, or stopped.
enum class TTimerState : uint8_t { Run, Await, BusyWait, Stopped };

inline constexpr int32_t kTickMs = 50;
inline constexpr int32_t kAnswerTicks = 300;
inline constexpr int32_t kBusyRepeatTicks = 6;
inline constexpr int32_t kProgressAfterTicks = 41;

// Texts a lesson script line yields: the command after the marker, up to the
// first double quote; text outside parentheses lower-cased (keywords), names
// inside them kept as written.
std::string ScriptLineCommand(const std::string& line);
std::string LowerKeywords(const std::string& command);

// Lesson scripts are small text files: "play" reads plain files only, of at
// most this size, without ever waiting for a writer.
inline constexpr uint64_t kMaxScriptBytes = 1024 * 1024;
enum class TScriptRead { Read, NotOpened, NotAFile, TooLarge };
TScriptRead ReadScriptFile(const std::string& path, std::string& content);

class TCommandQueue {
 public:
  explicit TCommandQueue(TCommandQueueHost& host);

  // Link is the link (or action) the command came from: the commands of
  // one link share it, 0 gives the command a link of its own.  When a
  // command fails, the rest of its link is dropped; other links still run.
  int32_t AddCommand(const std::string& text, uint64_t link = 0);
  int32_t InsertCommand(int32_t index, const std::string& text);
  uint64_t NewLink() { return nextLink_++; }
  // True while a sequence still runs afterwards.
  bool SequenceState(TSequenceOp op);
  bool SequenceRunning() const { return sequence_ > 0; }
  void StopSequence();

  void StartCommandTimer();
  void StopCommandTimer();
  void RestartCommandTimer();
  void WaitAfterBusy();
  void ClearCurrentCommand();

  // One 50 ms tick of the command timer.
  void Tick();
  void DispatchMolvoCommand(const std::string& text);

  // Endpoint events.
  void ToolAnswer(int32_t id, int32_t value);
  void CheckLaunchCompleted();
  bool IsLaunching() { return !host_.LaunchInstance().empty(); }

  // Starts a tool instance; false when nothing was started (a launch is
  // pending, the row is no program, or the start failed: then Error says why).
  bool LaunchTool(const suite::TToolInfo& tool, const std::string& instance, const std::string& fileName,
                  const std::string& subCommand, std::string& error);

  const std::deque<std::string>& Queue() const { return queue_; }
  const std::string& CurrentCommand() const { return current_; }
  TTimerState State() const { return state_; }
  int32_t Countdown() const { return countdown_; }
  int32_t Pace() const { return pace_; }
  int32_t BusyCounter() const { return busyCounter_; }
  const std::string& BaseFolder() const { return baseFolder_; }
  const std::string& ScriptFolder() const { return scriptFolder_; }
  void SetPace(int32_t pace) { pace_ = pace; }

 private:
  void SetMessage(const std::string& text, suite::TMsgDlgType type);
  void SyntaxError(const std::string& text);
  void DispatchBrowserCommand(const TQueuedCommand& command);
  void DispatchToolCommand(const suite::TToolInfo& tool, const TQueuedCommand& command);
  void PlayScript(const std::string& file);
  void SetState(TTimerState state, int32_t countdown);
  // Outside a sequence: what the failed command's link queued after it
  // goes; the timer goes on with the other links' commands.
  void DropRestOfLink();
  void GoOnWithOtherLinks();
  static int32_t PaceOf(const std::string& milliseconds);

  TCommandQueueHost& host_;
  std::deque<std::string> queue_;
  std::deque<uint64_t> links_;  // the link of each queued command
  std::string current_;
  uint64_t currentLink_ = 0;
  uint64_t nextLink_ = 1;
  TTimerState state_ = TTimerState::Stopped;
  int32_t countdown_ = -1;
  int32_t sequence_ = 0;
  int32_t busyCounter_ = 0;
  int32_t pace_ = 1;
  std::string baseFolder_;
  std::string scriptFolder_;
  // The message the command being dispatched leaves.
  std::string message_;
  suite::TMsgDlgType messageType_ = suite::mtWarning;
};

// True for what the desktop may open for a lesson: web addresses and
// documents, never programs.
bool IsOpenableDocument(const std::string& target);

// Of those, the local pages and active content (HTML, SVG, XML) Molvo shows
// itself, under the lesson scheme.
bool IsShownByBrowser(const std::string& target);

// What is handed to the desktop: web addresses and local documents that are
// no active content and whose content is what their name says.
bool IsHandedToDesktop(const std::string& target);

}  // namespace browsers
