/*
 * Queues lesson and script commands and runs them one at a time from a periodic tick. Tick takes
 * the front command, enters the Await state and dispatches it; a browser command finishes at once
 * and restarts the timer, while a tool command stays in Await until the tool answers, a launched
 * tool registers or the time runs out. A played script puts its lines at the head of the same
 * queue and raises a nesting depth that its closing "stop" lowers again. The queue and its list of
 * link numbers run in parallel, so each change must touch both. Separate checks decide which
 * documents are shown here, handed to the desktop or refused.
 */
#include "browsers/CommandQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "suite/Channel.h"
#include "browsers/Links.h"

namespace browsers {

namespace {

// Runs snprintf twice, first to measure and then to write. The extra byte holds the terminator and
// is cut off at the end; a formatting failure (negative size) gives an empty string. Text
// arguments must be passed as c_str().
template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(static_cast<size_t>(std::max(size, 0)));
  return text;
}

// Keeps the trailing slash, so "/l/a.txt" gives "/l/" and a name without a slash gives an empty
// folder.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

const char* const kSequenceAborted = "\r\nMolvo: The automated command sequence has been aborted!";

}  // namespace

// Compares the head word with each verb in turn and stops at the first match, whose index decides
// both the verb and the tool. Without a match Verb keeps its default. The member after the head is
// read only when there is one, so callers must test MemberText before using it.
TQueuedCommand ReadQueuedCommand(const std::string& text) {
  // In the order they were always tried: the browser's own words, then the tools.
  static const std::vector<std::string_view> kVerbs = [] {
    // The first six words must stay in the order of kBrowserVerbs, since both lists are read with
    // the same index.
    std::vector<std::string_view> verbs{"stop", "step", "wait", "play", "navig", "molvo"};
    for (const suite::TToolInfo& tool : suite::SuiteTools) verbs.emplace_back(tool.Key);
    return verbs;
  }();
  static constexpr std::string_view kMembers[] = {"Open", "Place", "Focus", "Exit"};
  static constexpr std::string_view kSub[] = {"Place"};
  static constexpr TLessonVerb kBrowserVerbs[] = {TLessonVerb::Stop, TLessonVerb::Step,  TLessonVerb::Wait,
                                                  TLessonVerb::Play, TLessonVerb::Navig, TLessonVerb::Molvo};
  TQueuedCommand read;
  read.Text = text;
  read.Head = suite::ReadLessonCommand(text, kVerbs);
  for (size_t i = 0; i < kVerbs.size(); ++i) {
    if (!read.Head.Is(kVerbs[i])) continue;
    if (i < std::size(kBrowserVerbs)) {
      read.Verb = kBrowserVerbs[i];
    } else {
      read.Verb = TLessonVerb::Tool;
      // Tools follow the six browser words: index 6 is SuiteTools[0], index 7 is SuiteTools[1].
      // The pointer refers into that table and is not owned.
      read.Tool = &suite::SuiteTools[i - std::size(kBrowserVerbs)];
    }
    break;
  }
  read.MemberText = read.Head.Member();
  if (read.MemberText) read.Member = suite::ReadLessonPart(*read.MemberText, kMembers);
  read.Sub = suite::ReadLessonPart(read.Head.SubCommand, kSub);
  return read;
}

// Lowers letters only outside parentheses, because arguments may be file names in which case
// matters: "PLAY(Demo/A.txt)" becomes "play(Demo/A.txt)". A stray ")" cannot push the depth below
// zero, and after an unclosed "(" the rest keeps its case.
std::string LowerKeywords(const std::string& command) {
  std::string result = command;
  int depth = 0;
  for (char& c : result) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      depth = std::max(0, depth - 1);
    } else if (depth == 0) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return result;
}

// Takes the text from the first marker up to the next double quote, so a marker followed by
// Step(500)"> yields "step(500)". A line lacking the marker or the quote yields an empty string,
// which PlayScript skips.
std::string ScriptLineCommand(const std::string& line) {
  const size_t at = FindNoCase(line, kCommandMarker);
  if (at == std::string::npos) return {};
  const std::string rest = line.substr(at + kCommandMarkerLength);
  const size_t quote = rest.find('"');
  if (quote == std::string::npos) return {};
  return LowerKeywords(suite::TrimBlanks(rest.substr(0, quote)));
}

namespace {

// The local path of Target ("file://" taken off); empty for any other address.
std::string LocalPathOf(const std::string& target) {
  const std::string lower = LowerAscii(target);
  std::string path = target;
  if (lower.rfind("file://", 0) == 0) path = target.substr(7);
  // Any colon left after the prefix is cut refuses the target, which covers "mailto:x" but also a
  // local file named "a:b.txt".
  if (path.empty() || path.find("://") != std::string::npos || path.find(':') != std::string::npos) return {};
  return path;
}

// The result is in lower case and includes the dot, so "A.TXT" gives ".txt"; the lists it is
// compared with must be written the same way.
std::string ExtensionOf(const std::string& path) {
  return LowerAscii(std::filesystem::path(path).extension().string());
}

// Pages and active content: the desktop would run their scripts outside
// every guard of the browsers, so Molvo shows them itself.
bool IsActiveExtension(const std::string& ext) {
  // Each entry must also stand in the list of IsOpenableDocument, which is asked first and would
  // otherwise refuse the file before it could be shown.
  static const char* const kActive[] = {".htm", ".html", ".xhtml", ".mhp", ".xml", ".svg"};
  return std::any_of(std::begin(kActive), std::end(kActive), [&](const char* a) { return ext == a; });
}

// The desktop picks a program by a file's content as much as by its name: a
// document it is given must be what its name says, not a page in disguise.
bool ContentMatchesExtension(const std::string& path, const std::string& ext) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open, O_NOCTTY keeps a terminal
  // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of started programs.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4096];
  ssize_t got = 0;
  struct stat st;
  // The type is asked of the open descriptor, not of the path, so the file checked is the file
  // read.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do got = read(fd, head, sizeof head);
    while (got < 0 && errno == EINTR);
  } else {
    got = -1;
  }
  close(fd);
  if (got < 0) return false;
  const std::string start(head, static_cast<size_t>(got));
  // A file shorter than the signature compares unequal without reading past its end. An empty file
  // therefore fails every signature test but passes as plain text.
  auto begins = [&](const std::string& magic) { return start.compare(0, magic.size(), magic) == 0; };
  if (ext == ".png") return begins("\x89PNG\r\n\x1a\n");
  if (ext == ".jpg" || ext == ".jpeg") return begins("\xff\xd8\xff");
  if (ext == ".gif") return begins("GIF87a") || begins("GIF89a");
  if (ext == ".pdf") return begins("%PDF-");
  if (ext == ".rtf") return begins("{\\rtf");
  // Plain text holds no markup a program could take for a page.
  for (size_t i = 0; i + 1 < start.size(); ++i) {
    // A "<" counts as markup only before a letter, "!" or "?": "<p" refuses the file, "a < 3" does
    // not. The cast is needed because isalpha is undefined for negative char values. A document
    // type added without a signature above ends up in this test too.
    const unsigned char next = static_cast<unsigned char>(start[i + 1]);
    if (start[i] == '<' && (std::isalpha(next) || next == '!' || next == '?')) return false;
  }
  return true;
}

}  // namespace

// A web address is accepted by its prefix alone. A local target must have a listed extension,
// exist as a regular file and carry no execute bit for owner, group or others; a symbolic link is
// judged by the file it leads to.
bool IsOpenableDocument(const std::string& target) {
  const std::string lower = LowerAscii(target);
  if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return true;
  const std::string path = LocalPathOf(target);
  if (path.empty()) return false;
  static const char* const kDocuments[] = {".htm", ".html", ".xhtml", ".mhp", ".txt", ".pdf", ".xml",
                                           ".png", ".jpg",  ".jpeg",  ".gif", ".svg", ".rtf"};
  const std::string ext = ExtensionOf(path);
  if (std::none_of(std::begin(kDocuments), std::end(kDocuments), [&](const char* d) { return ext == d; })) return false;
  // With the error code a missing or unreachable file gives false here instead of an exception.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  using std::filesystem::perms;
  return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) == perms::none;
}

// Looks at the extension alone and does not ask whether the file exists, so DispatchBrowserCommand
// calls IsOpenableDocument first. A web address has no local path and gives false even when it
// ends in ".html".
bool IsShownByBrowser(const std::string& target) {
  const std::string path = LocalPathOf(target);
  return !path.empty() && IsActiveExtension(ExtensionOf(path));
}

// Covers the openable targets that the browser does not show itself: web addresses, and local
// files whose first bytes fit their extension. A text file renamed to ".png" is refused here
// although IsOpenableDocument accepts it.
bool IsHandedToDesktop(const std::string& target) {
  if (!IsOpenableDocument(target)) return false;
  const std::string path = LocalPathOf(target);
  if (path.empty()) return true;  // a web address
  const std::string ext = ExtensionOf(path);
  return !IsActiveExtension(ext) && ContentMatchesExtension(path, ext);
}

// Content holds text only when the result is Read; after any other result it is empty, even if
// part of the file had been read. A read error halfway is reported as NotOpened.
TScriptRead ReadScriptFile(const std::string& path, std::string& content) {
  content.clear();
  // Never blocks: a FIFO or a device opens at once and is then refused.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return TScriptRead::NotOpened;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return TScriptRead::NotAFile;
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kMaxScriptBytes) {
    close(fd);
    return TScriptRead::TooLarge;
  }
  // The file may grow while it is read: never more than the limit.
  char buffer[65536];
  TScriptRead result = TScriptRead::Read;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A signal may interrupt the read before any data arrives; that is no failure, so the read is
    // repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = TScriptRead::NotOpened;
      break;
    }
    if (got == 0) break;
    // Tested before the append, so content never grows past the limit; a file of exactly
    // kMaxScriptBytes is still accepted.
    if (content.size() + static_cast<size_t>(got) > kMaxScriptBytes) {
      result = TScriptRead::TooLarge;
      break;
    }
    content.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  if (result != TScriptRead::Read) content.clear();
  return result;
}

TCommandQueue::TCommandQueue(TCommandQueueHost& host) : host_(host) {}

// ---------------------------------------------------------------------------
// Queue and timer primitives

int32_t TCommandQueue::AddCommand(const std::string& text, uint64_t link) {
  // Returns the new queue length, or -1 for empty text. Commands given the same non-zero link
  // belong together and are dropped together after a failure; with 0 the command gets a link of
  // its own. A command added while another awaits its answer does not disturb that wait.
  if (text.empty()) return -1;
  queue_.push_back(text);
  links_.push_back(link != 0 ? link : NewLink());
  StartCommandTimer();
  return static_cast<int32_t>(queue_.size());
}

// Returns the position after the inserted command, so a caller that passes it back keeps its
// order: into [x], "a" at 0 returns 1 and "b" at 1 gives [a, b, x]. Unlike AddCommand it does not
// start the timer; the caller must.
int32_t TCommandQueue::InsertCommand(int32_t index, const std::string& text) {
  if (text.empty()) return -1;
  index = std::clamp(index, 0, static_cast<int32_t>(queue_.size()));
  queue_.insert(queue_.begin() + index, text);
  // A script's lines belong to the command that played it.
  links_.insert(links_.begin() + index, currentLink_);
  return index + 1;
}

// Counts nested scripts and returns whether one is still running. With a script played from a
// script the depth is 2, the inner "stop" brings it to 1 and the outer script goes on. An extra
// Leave at depth 0 changes nothing.
bool TCommandQueue::SequenceState(TSequenceOp op) {
  switch (op) {
    case TSequenceOp::Clear:
      sequence_ = 0;
      break;
    case TSequenceOp::Enter:
      ++sequence_;
      break;
    case TSequenceOp::Leave:
      if (sequence_ > 0) --sequence_;
      break;
  }
  const bool result = sequence_ > 0;
  host_.SetSequenceRunning(result);
  return result;
}

// Empties the whole queue, including commands of other links, and ends any pending launch. The
// current command's text stays until ClearCurrentCommand.
void TCommandQueue::StopSequence() {
  StopCommandTimer();
  queue_.clear();
  links_.clear();
  SequenceState(TSequenceOp::Clear);
  host_.SetLaunchInstance("");
}

// State changes go through here so that the host's timer runs exactly while the state is not
// Stopped; setting state_ directly would leave the two out of step.
void TCommandQueue::SetState(TTimerState state, int32_t countdown) {
  state_ = state;
  countdown_ = countdown;
  host_.SetTimerRunning(state != TTimerState::Stopped);
}

// Acts only from Stopped, and a countdown of 1 runs the queue on the next tick. Restarting in any
// other state would cut short a wait for an answer.
void TCommandQueue::StartCommandTimer() {
  if (state_ == TTimerState::Stopped) SetState(TTimerState::Run, 1);
}

void TCommandQueue::StopCommandTimer() { SetState(TTimerState::Stopped, -1); }

// Replaces whatever state there was, and so also ends the wait for an answer. Inside a sequence
// the next command comes after pace_ ticks, otherwise on the next tick.
void TCommandQueue::RestartCommandTimer() { SetState(TTimerState::Run, SequenceRunning() ? pace_ : 1); }

void TCommandQueue::WaitAfterBusy() { SetState(TTimerState::BusyWait, kBusyRepeatTicks); }

void TCommandQueue::DropRestOfLink() {
  // Walks backwards so that an erase does not shift entries still to be visited; the test before
  // the decrement keeps the unsigned index from wrapping at zero. With links [5, 7, 5] and current
  // link 5, only the 7 remains.
  for (size_t i = queue_.size(); i-- > 0;) {
    if (links_[i] != currentLink_) continue;
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
    links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Must come after StopCommandTimer, which would otherwise undo the restart.
void TCommandQueue::GoOnWithOtherLinks() {
  // Left stopped, they would run on the user's next click instead.
  if (!SequenceRunning() && !queue_.empty()) RestartCommandTimer();
}

// Clearing the launch instance also ends the launching state, so anything that needs the instance
// or the command text, such as the time-out message, must read them first.
void TCommandQueue::ClearCurrentCommand() {
  host_.SetLaunchInstance("");
  current_.clear();
  host_.HideWaitProgress();
}

void TCommandQueue::Tick() {
  // StopSequence leaves the state Stopped, so the switch below returns at once and nothing queued
  // runs while the closing dialog exists.
  if (host_.ClosingDialogExists()) StopSequence();
  switch (state_) {
    case TTimerState::Stopped:
      return;
    case TTimerState::Run:
      if (--countdown_ > 0) return;
      if (queue_.empty()) {
        StopCommandTimer();
        return;
      }
      current_ = queue_.front();
      // The link is kept after the command leaves the queue: script lines inserted by it inherit
      // the number, and DropRestOfLink compares with it.
      currentLink_ = links_.front();
      queue_.pop_front();
      links_.pop_front();
      // Reset for a new command only. A repeat from BusyWait keeps the count, which is how
      // ToolAnswer measures a long busy spell.
      busyCounter_ = 0;
      // Set before the dispatch, because the dispatch may itself restart or stop the timer; set
      // afterwards, it would overwrite that and make a finished command wait for an answer.
      SetState(TTimerState::Await, kAnswerTicks);
      DispatchMolvoCommand(current_);
      return;
    case TTimerState::Await: {
      // A tool registers before it is ever activated, and without a window
      // manager it may never be: its registration ends the launch too.
      if (IsLaunching()) {
        CheckLaunchCompleted();
        // The launch has just completed and the countdown now belongs to the Run state, so it must
        // not be lowered as an answer wait.
        if (state_ != TTimerState::Await) return;
      }
      --countdown_;
      const int32_t elapsed = kAnswerTicks - countdown_;
      // Progress appears only once the wait has lasted kProgressAfterTicks, and not on the last
      // tick, where the time-out message takes over.
      if (elapsed >= kProgressAfterTicks && countdown_ > 0) {
        host_.ShowWaitProgress(kAnswerTicks, elapsed, "Waiting for command execution...");
      }
      if (countdown_ > 0) return;
      std::string text;
      // Chosen and formatted before ClearCurrentCommand, which empties both the instance and the
      // command named in the text.
      if (IsLaunching()) {
        text = Format(
            "Internal Error! This is a time-out message.\r\nThe requested tool (\"%s\") has not be launched as "
            "expected, \r\nor it has not sent an answer to the Molvo!",
            host_.LaunchInstance().c_str());
      } else {
        text = Format(
            "Internal Error! This is a time-out message.\r\nThe requested tool has not answered, as expected, to "
            "the command:\r\n\"%s\"!",
            current_.c_str());
      }
      host_.RemoteMessage(text, suite::mtError, 0);
      ClearCurrentCommand();
      StopCommandTimer();
      // A sequence goes on with the next command queued (once one is added);
      // outside one, the rest of the link is dropped, never run by a later
      // click, and the other links go on.
      if (!SequenceRunning()) DropRestOfLink();
      host_.StopAnimationLoop();
      GoOnWithOtherLinks();
      return;
    }
    case TTimerState::BusyWait:
      if (--countdown_ > 0) return;
      // The repeated command waits for its answer with the usual time-out,
      // so a tool that died cannot hold the queue for ever.
      SetState(TTimerState::Await, kAnswerTicks);
      // ToolAnswer left current_ in place for this repeat; the command is no longer in the queue.
      DispatchMolvoCommand(current_);
      return;
  }
}

// ---------------------------------------------------------------------------
// Dispatching

void TCommandQueue::SetMessage(const std::string& text, suite::TMsgDlgType type) {
  // A non-empty message_ is how the dispatch methods report failure: they set it and return, and
  // DispatchMolvoCommand shows it and drops what depended on the command.
  message_ = text;
  messageType_ = type;
}

void TCommandQueue::SyntaxError(const std::string& text) {
  SetMessage(Format("Molvo: sintax error in command \"%s\"", text.c_str()), suite::mtError);
}

// Turns milliseconds into ticks of 50, rounded to the nearest and at least 1: "500" gives 525 / 50
// = 10, "120" gives 145 / 50 = 2, and "10" gives 0, raised to 1. Text that is no number, has a
// tail as in "500ms" or overflows gives 1.
int32_t TCommandQueue::PaceOf(const std::string& milliseconds) {
  try {
    size_t used = 0;
    const long value = std::stol(suite::TrimBlanks(milliseconds), &used);
    if (used != suite::TrimBlanks(milliseconds).size()) return 1;
    return static_cast<int32_t>(std::clamp<long>((value + 25) / 50, 1, 1000000));
  } catch (const std::exception&) {
    return 1;
  }
}

void TCommandQueue::DispatchMolvoCommand(const std::string& command) {
  // Emptied first, or a message from an earlier command would make this one count as failed.
  SetMessage("", suite::mtWarning);
  // A copy is needed: Tick passes current_ by reference, and ClearCurrentCommand empties it during
  // the dispatch.
  std::string text = command;
  baseFolder_ = SequenceRunning() ? scriptFolder_ : host_.UserFolder();
  try {
    if (const size_t marker = FindNoCase(text, kCommandMarker); marker != std::string::npos) {
      if (!SequenceRunning()) {
        // Text before "#" is the page the command came from, and its folder becomes the base for
        // relative names. With "/l/one.html#" before the marker the base is "/l/" if the name
        // resolves unchanged; with nothing before "#" the user folder stays. Inside a sequence the
        // script's folder is used instead.
        const size_t hash = text.find('#');
        if (hash != std::string::npos && hash >= 1) {
          std::string page;
          suite::ResolveFileName(text.substr(0, hash), "", page);
          baseFolder_ = FolderOf(page);
        }
      }
      text = text.substr(marker + kCommandMarkerLength);
    }
    const TQueuedCommand read = ReadQueuedCommand(text);
    if (read.Verb == TLessonVerb::Tool) {
      DispatchToolCommand(*read.Tool, read);
    } else if (read.Verb != TLessonVerb::Unknown) {
      DispatchBrowserCommand(read);
    } else if (message_.empty()) {
      SetMessage(Format("Molvo: unknown tool name in command \"%s\"", text.c_str()), suite::mtError);
    }
    if (!message_.empty()) {
      std::string shown = message_;
      // Inside a sequence a failure ends everything queued, since later steps may build on the
      // failed one; outside, only the failed command's own link is dropped.
      if (SequenceRunning()) {
        StopSequence();
        shown += kSequenceAborted;
      } else {
        // What the same link queued after the failed command never runs on a
        // later click; other links still run, and their errors are shown too.
        DropRestOfLink();
      }
      ClearCurrentCommand();
      StopCommandTimer();
      host_.RemoteMessage(shown, messageType_, host_.BrowserWindowID());
      GoOnWithOtherLinks();
    }
  } catch (const std::exception& e) {
    // The state is left as it is: if the exception came before the timer was changed, the command
    // still stands in Await and the time-out in Tick ends it.
    host_.ReportException(std::string("TMolvoMainForm.DispatchMolvoCommand\r\n") + e.what());
  }
}

// No tool answers these commands, so each successful path must clear the current command and
// restart the timer itself; without that the queue would sit in Await until the time-out. Failing
// paths only set a message and return.
void TCommandQueue::DispatchBrowserCommand(const TQueuedCommand& command) {
  const suite::TLessonCommand& head = command.Head;
  const bool argumentRead = head.ArgumentState != suite::TArgumentState::Unclosed;
  const std::string& param = head.Argument;
  switch (command.Verb) {
    case TLessonVerb::Stop:
      // Leaves the sequence before the restart, which reads the depth to choose its delay. The
      // pace returns to 1 only when the outermost script ends.
      if (!SequenceState(TSequenceOp::Leave)) pace_ = 1;
      ClearCurrentCommand();
      RestartCommandTimer();
      return;
    case TLessonVerb::Step:
      ClearCurrentCommand();
      // Restarted before the new pace is stored, so the gap after "step" still has the old length.
      // With pace 1, "step(500)" lets the next command run on the next tick and spaces the later
      // ones 10 ticks apart.
      RestartCommandTimer();
      if (SequenceRunning() && argumentRead && !param.empty()) pace_ = PaceOf(param);
      return;
    case TLessonVerb::Wait: {
      ClearCurrentCommand();
      const int32_t saved = pace_;
      // The pace is changed just for the one restart below and then put back: "wait(2000)" gives
      // 2025 / 50 = 40 ticks before the next command and leaves the later gaps alone. Outside a
      // sequence nothing is delayed beyond one tick.
      if (SequenceRunning() && argumentRead && !param.empty()) pace_ = PaceOf(param);
      RestartCommandTimer();
      pace_ = saved;
      return;
    }
    case TLessonVerb::Play:
      if (!argumentRead || param.empty()) {
        SyntaxError(command.Text);
        return;
      }
      PlayScript(param);
      return;
    case TLessonVerb::Navig:
    case TLessonVerb::Molvo:
      break;
    case TLessonVerb::Unknown:
    case TLessonVerb::Tool:
      return;
  }
  if (!argumentRead || !command.MemberText) {
    SyntaxError(command.Text);
    return;
  }
  const std::string& rest = *command.MemberText;
  const suite::TLessonCommand& member = command.Member;
  const bool memberArgumentRead = member.ArgumentState != suite::TArgumentState::Unclosed;
  if (command.Verb == TLessonVerb::Navig) {
    if (!member.Is("Open") || !memberArgumentRead || member.Argument.empty()) {
      SyntaxError(rest);
      return;
    }
    std::string resolved;
    suite::ResolveFileName(member.Argument, baseFolder_, resolved);
    if (!IsOpenableDocument(resolved)) {
      SetMessage(Format("Molvo: \"%s\" is neither a web address nor a document: it is not opened!", resolved.c_str()),
                 suite::mtError);
      return;
    }
    // A lesson's own pages and active content are shown here, at their
    // lesson address, never handed out as "file:".
    if (IsShownByBrowser(resolved)) {
      host_.NavigateTo(resolved);
      ClearCurrentCommand();
      RestartCommandTimer();
      return;
    }
    // Active types are already dealt with, so what typically fails here is a document whose
    // content does not fit its extension.
    if (!IsHandedToDesktop(resolved)) {
      SetMessage(Format("Molvo: \"%s\" is neither a web address nor a document: it is not opened!", resolved.c_str()),
                 suite::mtError);
      return;
    }
    if (!host_.OpenWithDesktop(resolved)) {
      SetMessage(Format("Molvo: the document \"%s\" could not be opened!", resolved.c_str()), suite::mtError);
      return;
    }
    ClearCurrentCommand();
    RestartCommandTimer();
    return;
  }
  if (member.Is("Open")) {
    if (!memberArgumentRead || member.Argument.empty()) {
      SyntaxError(rest);
      return;
    }
    std::string resolved;
    suite::ResolveFileName(member.Argument, baseFolder_, resolved);
    // A placement that is inhibited, unreadable or meant for another window is skipped without an
    // error, and the page is still opened.
    if (command.Sub.Is("Place") && !host_.IsPlaceInhibited()) {
      const std::optional<suite::TPlaceCommand> place = suite::TLessonCommandParser::ParsePlace(command.Sub.AfterVerb);
      if (place && EqualsNoCase(place->Window, "Main")) host_.PlaceMainWindow(place->Place);
    }
    host_.NavigateTo(resolved);
    host_.ActivateWindowRemote(host_.BrowserWindowID());
    ClearCurrentCommand();
    RestartCommandTimer();
  } else if (member.Is("Place")) {
    // An inhibited or unreadable placement counts as done, so a lesson goes on. A readable one for
    // a window other than "Main" moves nothing but still brings the browser forward.
    const std::optional<suite::TPlaceCommand> place =
        host_.IsPlaceInhibited() ? std::nullopt : suite::TLessonCommandParser::ParsePlace(member.AfterVerb);
    if (place) {
      if (EqualsNoCase(place->Window, "Main")) host_.PlaceMainWindow(place->Place);
      host_.ActivateWindowRemote(host_.BrowserWindowID());
    }
    ClearCurrentCommand();
    RestartCommandTimer();
  } else if (member.Is("Focus")) {
    host_.ActivateWindowRemote(host_.BrowserWindowID());
    ClearCurrentCommand();
    RestartCommandTimer();
  } else {
    SyntaxError(rest);
  }
}

void TCommandQueue::PlayScript(const std::string& file) {
  std::string resolved;
  suite::ResolveFileName(file, baseFolder_, resolved);
  std::string content;
  switch (ReadScriptFile(resolved, content)) {
    case TScriptRead::Read:
      break;
    case TScriptRead::NotOpened:
      // One clear message; the queue does not wait for an answer that never comes.
      SetMessage(Format("Molvo: the script file \"%s\" can not be opened!", resolved.c_str()), suite::mtError);
      return;
    case TScriptRead::NotAFile:
      SetMessage(Format("Molvo: \"%s\" is not a script file (only plain files are played)!", resolved.c_str()),
                 suite::mtError);
      return;
    case TScriptRead::TooLarge:
      SetMessage(Format("Molvo: the script file \"%s\" is larger than %d bytes: it is not played!", resolved.c_str(),
                        static_cast<int>(kMaxScriptBytes)),
                 suite::mtError);
      return;
  }
  // Set only after the script has been read, so a failed play leaves the base folder of the
  // running sequence alone.
  scriptFolder_ = FolderOf(resolved);
  // Lines go in front of what is already waiting, so a nested script finishes before the outer one
  // continues: with [c, stop] queued, a script of a and b gives [a, b, stop, c, stop].
  int32_t index = 0;
  bool stopped = false;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) {
    // getline cuts at the line feed only, so files with CR LF line ends leave a carriage return
    // behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string command = ScriptLineCommand(line);
    if (command.empty()) continue;
    index = InsertCommand(index, command);
    // Lines after the first "stop" are not queued.
    if (suite::StartsWithNoCase(command, "stop")) {
      stopped = true;
      break;
    }
  }
  // Each script must end with exactly one "stop" to balance the Enter below; without it the depth
  // would not return to 0 and the sequence would count as running after its last line.
  if (!stopped) InsertCommand(index, "stop");
  ClearCurrentCommand();
  // Called before Enter, so the first line of an outermost script runs on the next tick, while a
  // nested one starts after the current pace.
  RestartCommandTimer();
  SequenceState(TSequenceOp::Enter);
}

// A running tool is sent the command; a missing one is started, but only by "Open". On success the
// timer is left alone, and the Await state set by Tick lasts until the tool answers or registers.
void TCommandQueue::DispatchToolCommand(const suite::TToolInfo& tool, const TQueuedCommand& read) {
  if (read.Head.ArgumentState == suite::TArgumentState::Unclosed || !read.MemberText) {
    SyntaxError(read.Text);
    return;
  }
  std::string name = read.Head.Argument;
  const std::string& command = *read.MemberText;
  const suite::TLessonCommand& member = read.Member;
  if (EqualsNoCase(name, "Default") || (std::string(tool.Key) == "weno" && EqualsNoCase(name, "Assistant"))) {
    name.clear();
  }
  // The instance travels on a tool's command line: nothing but a plain name.
  if (!name.empty() && !IsSafeTarget(name)) {
    SyntaxError(read.Text);
    return;
  }
  const bool fileRead = member.ArgumentState != suite::TArgumentState::Unclosed;
  const std::string& file = member.Argument;
  // The default instance has an empty name, so its directory entry is the key with a bare dot,
  // such as "weno.".
  const std::string instance = std::string(tool.Key) + "." + name;
  int32_t id = 0;
  if (host_.FindTool(instance, id)) {
    // Forgets an earlier exit request; "Exit" below sets it to this tool, which lets ToolAnswer
    // avoid activating a window that is about to close.
    host_.SetExitingToolID(0);
    std::string send = command;
    if (member.Is("Open")) {
      if (!fileRead) {
        SyntaxError(command);
        return;
      }
      // Rebuilt with the resolved file name, as the base folder is known here and is not sent
      // along. If a.txt resolves to /l/a.txt and a sub-command Place(x) follows, the tool gets
      // "Open(/l/a.txt)||Place(x)".
      send = "Open";
      if (!file.empty()) {
        std::string resolved;
        suite::ResolveFileName(file, baseFolder_, resolved);
        send += "(" + resolved + ")";
      }
      if (!read.Head.SubCommand.empty()) send += "||" + read.Head.SubCommand;
    } else if (member.Is("Exit")) {
      host_.SetExitingToolID(id);
    }
    if (!message_.empty()) return;
    if (!host_.SendToTool(id, send)) {
      SetMessage(Format("Internal Error: the \"%s\" is not able to send the command \"%s\" to the %s!\r\nThis is a "
                        "time-out message: the command has been cancelled!",
                        "TMolvoMainForm.DispatchMolvoCommand", send.c_str(), tool.Title),
                 suite::mtError);
    }
    return;
  }
  if (!member.Is("Open")) {
    SetMessage(
        Format("Molvo: the %s has to be already running to execute this (%s) operation!", tool.Title, command.c_str()),
        suite::mtWarning);
    return;
  }
  if (!fileRead) {
    SyntaxError(command);
    return;
  }
  std::string resolved;
  if (!file.empty()) suite::ResolveFileName(file, baseFolder_, resolved);
  std::string error;
  // False with an empty error means a launch was already pending: no message is shown and the
  // command stays in Await.
  if (!LaunchTool(tool, instance, resolved, read.Head.SubCommand, error) && !error.empty()) {
    SetMessage(error, suite::mtError);
  }
}

bool TCommandQueue::LaunchTool(const suite::TToolInfo& tool, const std::string& instance, const std::string& fileName,
                               const std::string& subCommand, std::string& error) {
  error.clear();
  if (IsLaunching()) return false;
  const std::string program = host_.ToolProgram(tool);
  if (program.empty()) {
    error = Format("Molvo: the %s is not a program that can be started!", tool.Title);
    return false;
  }
  // Stored before the start, so the launch is already marked as pending when the tool registers.
  // It must be cleared when the start fails, or IsLaunching would block later launches.
  host_.SetLaunchInstance(instance);
  if (!host_.StartProgram(program, suite::BuildToolArguments(instance, subCommand, fileName), host_.UserFolder())) {
    host_.SetLaunchInstance("");
    error = Format("Molvo: the %s could not be started (\"%s\")!", tool.Title, program.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Answers

void TCommandQueue::ToolAnswer(int32_t id, int32_t value) {
  if (value == suite::caBusy) {
    if (SequenceRunning()) {
      // The first busy answer brings the tool forward and sets 201; each later one lowers the
      // counter, so the warning comes with the 200th answer, when it reaches 2. It then rests at
      // 1, and the warning is not repeated for this command.
      if (busyCounter_ == 0) {
        host_.ActivateWindowRemote(id);
        busyCounter_ = 201;
      } else if (busyCounter_ > 1) {
        --busyCounter_;
        if (busyCounter_ == 2) {
          // The title lookup can throw if the tool is no longer registered; the warning is then
          // skipped and the repeat below still happens.
          try {
            const std::string title = host_.ToolTitle(id);
            host_.RemoteMessage(
                Format("Molvo: the tool \"%s\" seems to be busy!\r\nIt could be waiting for input from the user: the "
                       "current sequence of operations has been temporary suspended. Please, check the status of the "
                       "tool before to continue.",
                       title.c_str()),
                suite::mtWarning, id);
          } catch (const std::exception&) {
          }
        }
      }
      // current_ is deliberately not cleared here, since the BusyWait state sends it again.
      WaitAfterBusy();
    } else {
      ClearCurrentCommand();
      StopCommandTimer();
      // The tool waits for its user: nothing queued is sent to it meanwhile.
      queue_.clear();
      links_.clear();
      try {
        const std::string title = host_.ToolTitle(id);
        host_.RemoteMessage(
            Format("Molvo: the tool \"%s\" seems to be busy!\r\nIt could be waiting for input from the user: the "
                   "requested operation has been cancelled. \r\nPlease, check the status of the tool!",
                   title.c_str()),
            suite::mtWarning, id);
      } catch (const std::exception&) {
      }
    }
  } else {
    const int32_t exiting = host_.ExitingToolID();
    if (!host_.ClosingDialogExists() || value == suite::caPromptShown) {
      // The tool that answered comes to the front, except when it has just accepted its own exit.
      // While the closing dialog exists, only a tool showing a prompt is brought forward.
      if (!(value == suite::caAccepted && id == exiting)) host_.ActivateWindowRemote(id);
    }
    // Only an accepted command lets the queue advance; after other answers, such as a prompt being
    // shown, the wait in Await goes on counting.
    if (value == suite::caAccepted) {
      ClearCurrentCommand();
      RestartCommandTimer();
      if (id == exiting) host_.SetExitingToolID(0);
    }
  }
  // A busy tool or one that refuses to close stops the closing of the whole suite, so the dialog
  // is withdrawn.
  if (host_.ClosingDialogExists() && (value == suite::caBusy || value == suite::caCloseRefused)) {
    host_.CancelClosingDialog();
  }
}

// Treats the launched instance's entry in the tool directory as the answer to the launching
// command. Does nothing when no launch is pending or the tool has not registered yet, so it can be
// called repeatedly.
void TCommandQueue::CheckLaunchCompleted() {
  const std::string instance = host_.LaunchInstance();
  if (instance.empty()) return;
  int32_t id = 0;
  if (host_.FindTool(instance, id)) {
    ClearCurrentCommand();
    RestartCommandTimer();
  }
}

}  // namespace browsers
