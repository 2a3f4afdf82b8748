/*
 * Lets separate programs of the suite exchange messages and share state through named memory. A
 * TChannel is a slot for one message: posters fill it under a mutex and set the event, and the
 * reader resets the event to free it. TToolDirectory is the shared list of running tools, with a
 * mutex of its own. TIPCThread joins both channels and the directory to a listener thread and
 * passes window work to the main thread. TIPCTool registers itself, listens on the tools channel
 * and answers on the browser channel.
 */
#include "suite/Channel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/HostServices.h"
#include "suite/WideText.h"

namespace suite {

namespace {

// The single words of the blocks are read and written whole, also by other
// processes while nobody holds a lock.
int32_t LoadWord(const int32_t& word) { return std::atomic_ref<int32_t>(const_cast<int32_t&>(word)).load(); }
void StoreWord(int32_t& word, int32_t value) { std::atomic_ref<int32_t>(word).store(value); }

void SleepMs(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Output is cut at 511 characters, so text of unknown length is appended outside, as
// BuildMessageBoxText does.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

std::string TToolRecord::InstanceName() const { return ReadWideField(Instance, 52); }
std::string TToolRecord::TitleText() const { return ReadWideField(Title, 260); }

// ---------------------------------------------------------------------------
// TChannel

TChannel::TChannel(TIPCThread* owner, const std::string& mutexName, const std::string& eventName, bool manualReset)
    : TSyncEvent(eventName, manualReset), owner_(owner) {
  // The data area is named after the event, so programs that give the same event name share the
  // same block.
  memory_ = std::make_unique<TSharedMemory>(eventName + ".Data", static_cast<int32_t>(sizeof(TChannelBlock)));
  mutex_ = std::make_unique<TSyncMutex>(mutexName);
  // block_ points into memory_ and is valid only while memory_ lives.
  block_ = static_cast<TChannelBlock*>(memory_->Memory());
}

TChannel::~TChannel() {
  mutex_.reset();
  memory_.reset();
}

int32_t TChannel::GetToolID() const { return LoadWord(block_->ToolID); }
void TChannel::SetToolID(int32_t id) { StoreWord(block_->ToolID, id); }
int32_t TChannel::GetCode() const { return LoadWord(block_->Code); }
void TChannel::SetCode(int32_t code) { StoreWord(block_->Code, code); }
int32_t TChannel::GetParam() const { return LoadWord(block_->Param); }
void TChannel::SetParam(int32_t param) { StoreWord(block_->Param, param); }
int32_t TChannel::GetSenderID() const { return LoadWord(block_->SenderID); }
std::string TChannel::GetText() const { return ReadWideField(block_->Text, kMaxReadText); }

// On the tools channel the ID in the block is the process that reads it. On the browser channel it
// names the sending tool, so the reader comes from the lookup.
int32_t TChannel::ReaderOf(int32_t toolId) const { return readerLookup_ ? readerLookup_() : toolId; }

// Tries up to kPostTries times to find the slot free. False means that the reader has ended or the
// slot stayed full, and then nothing was written.
bool TChannel::PostMessage(int32_t id, const std::function<void(TChannelBlock&)>& write) {
  // A message nobody will read would block the slot for everyone.
  if (!platform::ProcessAlive(ReaderOf(id))) return false;
  for (int32_t tries = kPostTries; tries > 0; --tries) {
    bool written = false;
    if (mutex_->Acquire(-1)) {
      // An unread message whose reader has ended would never be taken, so it is dropped to make
      // room.
      if (IsSet() && !platform::ProcessAlive(ReaderOf(GetToolID()))) ResetEvent();
      if (!IsSet()) {
        // The block must be complete before the event is set, because the reader copies it without
        // taking the mutex.
        write(*block_);
        SetEvent();
        written = true;
      }
      mutex_->Release();
    }
    if (written) return true;
    // The pause comes after the release, so other posters can use the mutex meanwhile.
    SleepMs(kPostRetryMs);
  }
  return false;
}

bool TChannel::Post(int32_t code) { return PostTo(code, OwnID()); }

// Only ToolID and Code are written; Param and Text keep what an earlier message left there.
bool TChannel::PostTo(int32_t code, int32_t id) {
  return PostMessage(id, [&](TChannelBlock& block) {
    StoreWord(block.ToolID, id);
    StoreWord(block.Code, code);
  });
}

bool TChannel::PostParam(int32_t param, int32_t code, int32_t id) {
  return PostMessage(id, [&](TChannelBlock& block) {
    StoreWord(block.ToolID, id);
    StoreWord(block.Code, code);
    StoreWord(block.Param, param);
  });
}

bool TChannel::PostText(int32_t code, int32_t id, const std::string& text) {
  return PostMessage(id, [&](TChannelBlock& block) {
    StoreWord(block.ToolID, id);
    StoreWord(block.Code, code);
    WriteWideField(block.Text, kMaxPostedText + 1, text);
  });
}

bool TChannel::PostSenderText(int32_t code, int32_t senderId, int32_t id, const std::string& text) {
  return PostMessage(id, [&](TChannelBlock& block) {
    StoreWord(block.SenderID, senderId);
    StoreWord(block.ToolID, id);
    StoreWord(block.Code, code);
    WriteWideField(block.Text, kMaxPostedText + 1, text);
  });
}

// Polls until the event is reset, with one last look after the final pause. How much a true answer
// means depends on when the reader resets: TIPCTool does it after the work for ccHide and ccShow,
// but before it for commands.
bool TChannel::WaitRead() {
  for (int32_t tries = kPostTries; tries > 0; --tries) {
    if (!IsSet()) return true;
    SleepMs(kPostRetryMs);
  }
  return !IsSet();
}

bool TChannel::ClearIfReaderGone() {
  bool cleared = false;
  // Check and reset happen under the mutex, so no poster can put a new message in the slot between
  // them.
  if (mutex_->Acquire(-1)) {
    if (IsSet() && !platform::ProcessAlive(ReaderOf(GetToolID()))) {
      ResetEvent();
      cleared = true;
    }
    mutex_->Release();
  }
  return cleared;
}

// ---------------------------------------------------------------------------
// TToolDirectory

class TToolDirectory::TGuard {
 public:
  // The wait for the mutex is limited, so a guard may exist without the lock. Test it before
  // touching area_; the methods below then return their fallback value.
  explicit TGuard(TSyncMutex& mutex) : mutex_(mutex), held_(mutex.Acquire(kDirectoryTimeout)) {}
  ~TGuard() {
    if (held_) mutex_.Release();
  }
  TGuard(const TGuard&) = delete;
  TGuard& operator=(const TGuard&) = delete;
  explicit operator bool() const { return held_; }

 private:
  TSyncMutex& mutex_;
  bool held_;
};

TToolDirectory::TToolDirectory() {
  mutex_ = std::make_unique<TSyncMutex>(kToolDirectoryMutex);
  memory_ = std::make_unique<TSharedMemory>(kToolDirectoryName, static_cast<int32_t>(sizeof(TToolDirectoryArea)));
  area_ = static_cast<TToolDirectoryArea*>(memory_->Memory());
}

TToolDirectory::~TToolDirectory() {
  memory_.reset();
  mutex_.reset();
}

// For callers that need several calls to see the same list. Each Lock that returned true needs one
// Unlock.
bool TToolDirectory::Lock() { return mutex_->Acquire(kDirectoryTimeout); }
void TToolDirectory::Unlock() { mutex_->Release(); }

// A program that died while writing may leave any number here.
int32_t TToolDirectory::Count() const { return std::clamp(LoadWord(area_->Count), 0, kMaxTools); }

// Positions are one-based: Tools[0] is answered as 1, and -1 means not found. The caller holds the
// lock.
int32_t TToolDirectory::Find(int32_t id) const {
  const int32_t count = Count();
  for (int32_t i = 0; i < count; ++i) {
    if (area_->Tools[i].ID == id) return i + 1;
  }
  return -1;
}

// With four tools and index 2, records 3 and 4 move down one place, record 4 is cleared and Count
// becomes 3. An index out of range does nothing, so RemoveTool can pass on the -1 of Find.
void TToolDirectory::RemoveAt(int32_t index) {
  const int32_t count = Count();
  if (index < 1 || index > count) return;
  std::memmove(&area_->Tools[index - 1], &area_->Tools[index],
               sizeof(TToolRecord) * static_cast<size_t>(count - index));
  std::memset(&area_->Tools[count - 1], 0, sizeof(TToolRecord));
  StoreWord(area_->Count, count - 1);
}

// A tool that ended without removing itself counts as absent.
void TToolDirectory::ForgetEndedTools() {
  // Runs from the end, because RemoveAt shifts only the records behind i, and those have been
  // checked already.
  for (int32_t i = Count(); i >= 1; --i) {
    if (!platform::ProcessAlive(area_->Tools[i - 1].ID)) RemoveAt(i);
  }
}

// Answers the one-based position of the new tool, or -1 without the lock. A full list or an ID
// already present throws. Ended tools are dropped first, so they neither use up places nor clash
// with a reused process ID.
int32_t TToolDirectory::AddTool(int32_t id, const std::string& instance, const std::string& title) {
  TGuard guard(*mutex_);
  if (!guard) return -1;
  ForgetEndedTools();
  const int32_t count = Count();
  if (count >= kMaxTools) throw EToolDirectory(Format("AddTool: allowed maximum (%d) of Tools reached", kMaxTools));
  // IndexOfTool takes the mutex again while this method holds it, so the mutex must allow nested
  // acquiring by the same thread.
  if (IndexOfTool(id) > 0) throw EToolDirectory(Format("AddTool: duplicated Tool ID (%d)", id));
  TToolRecord& record = area_->Tools[count];
  record.ID = id;
  WriteWideField(record.Title, 260, title);
  WriteWideField(record.Instance, 52, instance);
  // Count is raised last: a program that dies while filling the record leaves it outside the list.
  StoreWord(area_->Count, count + 1);
  return count + 1;
}

bool TToolDirectory::RemoveTool(int32_t id) {
  TGuard guard(*mutex_);
  if (!guard) return false;
  // An ID that is not listed is no failure; false only says that the lock was not obtained.
  RemoveAt(Find(id));
  return true;
}

// Answers -1 both for an absent tool and for a lock that was not obtained.
int32_t TToolDirectory::IndexOfTool(int32_t id) {
  TGuard guard(*mutex_);
  if (!guard) return -1;
  ForgetEndedTools();
  return Find(id);
}

int32_t TToolDirectory::GetCount() {
  TGuard guard(*mutex_);
  if (!guard) return -1;
  ForgetEndedTools();
  return Count();
}

// Ended tools are not dropped here, so positions stay the same between GetCount and this call
// while the caller holds Lock. Without the lock the record is left as the caller set it up.
void TToolDirectory::GetToolRecord(int32_t index, TToolRecord& record) {
  TGuard guard(*mutex_);
  if (!guard) return;
  const int32_t count = Count();
  if (index < 1 || index > count) {
    throw EToolDirectory(Format("GetToolRecord: invalid Tool list index (%d), \"Count\" = %d", index, count));
  }
  std::memcpy(&record, &area_->Tools[index - 1], sizeof(TToolRecord));
}

void TToolDirectory::SetToolTitle(int32_t id, const std::string& title) {
  TGuard guard(*mutex_);
  if (!guard) return;
  const int32_t index = Find(id);
  // Unlike RemoveTool, this treats an unknown ID as an error, so the tool must have been added
  // before.
  if (index < 1) {
    throw EToolDirectory(Format("SetToolTitle: invalid Tool list index (%d), \"Count\" = %d", index, Count()));
  }
  WriteWideField(area_->Tools[index - 1].Title, 260, title);
}

// Goes round the programs: with tools 11, 12 and 13, 11 leads to 12, and 13 leads to Molvo if it
// runs, else back to 11. The answer is 0 when there is nowhere else to go.
int32_t TToolDirectory::GetNextToolID(int32_t id) {
  TGuard guard(*mutex_);
  if (!guard) return 0;
  ForgetEndedTools();
  const int32_t index = Find(id);
  if (index < 1) return 0;
  const int32_t count = Count();
  // As index is one-based, Tools[index] is already the record after the one found.
  if (index < count) return area_->Tools[index].ID;
  if (const int32_t molvo = GetMolvoID(); molvo != 0) return molvo;
  return count >= 2 ? area_->Tools[0].ID : 0;
}

// Bit 0 of Flags says that Molvo is in front, and ActiveToolID keeps the last active tool
// meanwhile. If Molvo is 7 and tool 12 is active, activating 7 sets the bit and makes Last 12;
// activating 12 again clears the bit and makes Last 7.
bool TToolDirectory::SetActiveTool(int32_t id) {
  TGuard guard(*mutex_);
  if (!guard) return false;
  const int32_t molvo = GetMolvoID();
  // Without a running main browser the shared state is cleared, and false keeps
  // ApplicationActivated from posting.
  if (molvo == 0) {
    StoreWord(area_->ActiveToolID, 0);
    StoreWord(area_->LastToolID, 0);
    StoreWord(area_->Flags, 0);
    return false;
  }
  ForgetEndedTools();
  const int32_t flags = LoadWord(area_->Flags);
  const int32_t active = LoadWord(area_->ActiveToolID);
  const int32_t before = (flags & 1) ? molvo : active;
  int32_t front;
  if (id == molvo) {
    StoreWord(area_->Flags, flags | 1);
    front = molvo;
  } else {
    StoreWord(area_->Flags, 0);
    front = active;
    // An ID that is not in the list clears the Molvo flag but does not become the active tool.
    if (Find(id) > 0) {
      StoreWord(area_->ActiveToolID, id);
      front = id;
    }
  }
  // "Last" is where switching back goes: never the program now in front.
  if (before != front) StoreWord(area_->LastToolID, before);
  return true;
}

std::string TToolDirectory::GetUserName() {
  TGuard guard(*mutex_);
  // Without the lock the answer is empty, the same as for a name never set.
  if (!guard) return {};
  return ReadWideField(area_->UserName, 120);
}

void TToolDirectory::SetUserName(const std::string& name) {
  TGuard guard(*mutex_);
  if (guard) WriteWideField(area_->UserName, 120, name);
}

std::string TToolDirectory::GetUserFolder() {
  TGuard guard(*mutex_);
  if (!guard) return {};
  return ReadWideField(area_->UserFolder, 260);
}

void TToolDirectory::SetUserFolder(const std::string& folder) {
  TGuard guard(*mutex_);
  if (guard) WriteWideField(area_->UserFolder, 260, folder);
}

std::string TToolDirectory::GetLaunchInstance() {
  TGuard guard(*mutex_);
  if (!guard) return {};
  return ReadWideField(area_->LaunchInstance, 52);
}

void TToolDirectory::SetLaunchInstance(const std::string& instance) {
  TGuard guard(*mutex_);
  if (guard) WriteWideField(area_->LaunchInstance, 52, instance);
}

// The stored ID may outlive its process, so it counts only while that process is alive. Callers
// take 0 as "no main browser".
int32_t TToolDirectory::GetMolvoID() const {
  const int32_t id = LoadWord(area_->MolvoID);
  return platform::ProcessAlive(id) ? id : 0;
}

// The flag stays set if the main browser ends without clearing it, hence the second test.
bool TToolDirectory::IsMolvoActive() const { return (LoadWord(area_->Flags) & 1) != 0 && GetMolvoID() != 0; }
bool TToolDirectory::IsPlaceInhibited() const { return LoadWord(area_->InhibitPlace) != 0; }

int32_t TToolDirectory::GetLastToolID() const {
  const int32_t id = LoadWord(area_->LastToolID);
  return platform::ProcessAlive(id) ? id : 0;
}

// These accessors each touch one word, which is read or written whole, so they work without the
// mutex.
void TToolDirectory::SetMsgBoxResult(int32_t value) { StoreWord(area_->MsgBoxResult, value); }
int32_t TToolDirectory::GetMsgBoxResult() const { return LoadWord(area_->MsgBoxResult); }
void TToolDirectory::SetMolvoID(int32_t id) { StoreWord(area_->MolvoID, id); }
int32_t TToolDirectory::GetActiveToolID() const { return LoadWord(area_->ActiveToolID); }
void TToolDirectory::SetPlaceInhibited(bool inhibited) { StoreWord(area_->InhibitPlace, inhibited ? 1 : 0); }
bool TToolDirectory::IsSequenceRunning() const { return LoadWord(area_->SequenceRunning) != 0; }
void TToolDirectory::SetSequenceRunning(bool running) { StoreWord(area_->SequenceRunning, running ? 1 : 0); }
int32_t TToolDirectory::GetExitingToolID() const { return LoadWord(area_->ExitingToolID); }
void TToolDirectory::SetExitingToolID(int32_t id) { StoreWord(area_->ExitingToolID, id); }

// Matches the marker that ParseCommandLine puts in the name of a tool started by itself; hiding
// and showing pass such tools over.
bool TToolDirectory::IsAlone(const std::string& instance) { return instance.find("Alone_") != std::string::npos; }

// ---------------------------------------------------------------------------
// Remote message box text

namespace {

bool ParseDecimal(const std::string& text, int32_t& value) {
  // Nine digits at most keep the number below the 32-bit limit, so stoi cannot overflow. Signs and
  // blanks are refused, and value is then unchanged.
  if (text.empty() || text.size() > 9) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  value = std::stoi(text);
  return true;
}

}  // namespace

// Reads "#D=01_#B=00100000000_#H=0_#M=Text" as type 1, button 2, help context 0 and the text. If a
// marker is absent or a field is malformed, the whole default box is returned, not a half-read
// one.
TRemoteMessageBox ParseMessageBoxText(const std::string& boxText) {
  const TRemoteMessageBox defaults;
  const size_t d = boxText.find("#D=");
  const size_t b = boxText.find("#B=");
  const size_t h = boxText.find("#H=");
  const size_t m = boxText.find("#M=");
  if (d == std::string::npos || b == std::string::npos || h == std::string::npos || m == std::string::npos) {
    return defaults;
  }
  TRemoteMessageBox box;
  if (d + 5 > boxText.size() || !ParseDecimal(boxText.substr(d + 3, 2), box.Type) || box.Type > mtCustom)
    return defaults;
  // The length is checked first because the loop below reads eleven flags by index.
  if (b + 3 + 11 > boxText.size()) return defaults;
  box.Buttons.clear();
  for (int32_t i = 0; i < 11; ++i) {
    if (boxText[b + 3 + static_cast<size_t>(i)] == '1') box.Buttons.push_back(static_cast<TMsgDlgBtn>(i));
  }
  // In the example #H= is at 21 and #M= at 26, so one digit is read from 24. The first test keeps
  // the unsigned subtraction from wrapping when #M= comes too early; an empty number is refused by
  // ParseDecimal.
  if (m < h + 4 || !ParseDecimal(boxText.substr(h + 3, m - 1 - (h + 3)), box.HelpContext)) return defaults;
  box.Text = boxText.substr(m + 3);
  // A box without buttons could not be closed.
  if (box.Buttons.empty()) box.Buttons.push_back(mbOK);
  return box;
}

// Writes the form that ParseMessageBoxText reads. Buttons outside 0 to 10 have no place in the
// flags and are left out.
std::string BuildMessageBoxText(const TRemoteMessageBox& box) {
  std::string buttons(11, '0');
  for (TMsgDlgBtn button : box.Buttons) {
    if (button >= 0 && button < 11) buttons[static_cast<size_t>(button)] = '1';
  }
  return Format("#D=%02d_#B=", box.Type) + buttons + Format("_#H=%d_#M=", box.HelpContext) + box.Text;
}

// ---------------------------------------------------------------------------
// TIPCThread

TIPCThread::TIPCThread(TIPCWindowHost& host, int32_t programId) : host_(host), programId_(programId) {
  browser_ = std::make_unique<TChannel>(this, kBrowserChannelMutex, kBrowserChannelEvent, true);
  tools_ = std::make_unique<TChannel>(this, kToolsChannelMutex, kToolsChannelEvent, true);
  directory_ = std::make_unique<TToolDirectory>();
  // Looked up at each post, because the main browser may start or end while this program runs.
  browser_->SetReaderLookup([this] { return directory_->GetMolvoID(); });
  host_.SetActivationWork([this] { ApplicationActivated(); });
}

TIPCThread::~TIPCThread() {
  // Unhooked first, as the activation work holds a bare pointer to this object.
  host_.SetActivationWork({});
  // Work still queued on the main thread tests this token through a weak pointer and does nothing
  // once it is gone.
  alive_.reset();
  // The listener uses the channels and the directory, so it is joined before they are destroyed.
  if (listener_.joinable()) StopListener(0);
  directory_.reset();
  tools_.reset();
  browser_.reset();
}

// A thread that has ended still counts as joinable until it is joined, so StopListener must come
// before another start.
void TIPCThread::StartListener() {
  if (listener_.joinable()) return;
  stop_.store(false);
  abandonMainThread_.store(false);
  // Set before the thread exists, so StopListener cannot take a listener that is just starting for
  // one that has ended.
  running_.store(true);
  listener_ = std::thread([this] {
    // An exception that left the thread function would end the whole program.
    try {
      Execute();
    } catch (...) {
    }
    activated_.store(false);
    running_.store(false);
  });
}

// Gives the listener up to waitMs to end by itself, then sets stop_ and joins it. With 0 it is
// told to stop at once.
void TIPCThread::StopListener(int32_t waitMs) {
  if (!listener_.joinable()) return;
  // The main thread waits here, so the listener must not wait for it.
  abandonMainThread_.store(true);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (running_.load() && std::chrono::steady_clock::now() < until) SleepMs(5);
  stop_.store(true);
  listener_.join();
  abandonMainThread_.store(false);
}

void TIPCThread::Synchronize(const std::function<void()>& work) {
  host_.RunAndWait(
      [alive = std::weak_ptr<const bool>(alive_), work] {
        if (!alive.expired()) work();
      },
      abandonMainThread_);
}

// Does not wait, so the listener can go on reading while the main thread runs a command or shows a
// box.
void TIPCThread::PostToMainThread(std::function<void()> work) {
  host_.Post([alive = std::weak_ptr<const bool>(alive_), work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

// Arguments "::::Inst=Ab::::SubCom=Place Main::::", "/d/my" and "file" give instance "Ab",
// sub-command "Place Main" and file "/d/my file". Options must come before the file, since the
// first argument without "::::" ends the loop.
void TIPCThread::ParseCommandLine(const std::string& prefix, const std::vector<std::string>& args) {
  fileParam_.clear();
  subCommand_.clear();
  if (mainBrowser_) {
    instance_ = prefix;
  } else {
    runsAlone_ = true;
    // The name a tool keeps unless an Inst= option follows; a tick count of 0x1A2B gives
    // "Alone_00001A2B" after the prefix.
    instance_ = prefix + "Alone_" + Format("%08X", platform::NullHost().TickCount());
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.empty()) continue;
    if (arg.find("::::") == std::string::npos) {
      // The rest of the line is the file: a name with blanks that was not
      // quoted arrives in pieces.
      std::string file = arg;
      for (size_t j = i + 1; j < args.size(); ++j) file += " " + args[j];
      fileParam_ = LimitUtf16(file, 4096);
      break;
    }
    if (mainBrowser_) continue;
    if (const size_t at = arg.find("::::Inst="); at != std::string::npos) {
      const std::string rest = arg.substr(at + 9);
      instance_ = rest.substr(0, rest.find("::::"));
      runsAlone_ = false;
    }
    if (const size_t at = arg.find("::::SubCom="); at != std::string::npos) {
      const std::string rest = arg.substr(at + 11);
      subCommand_ = rest.substr(0, rest.find("::::"));
    }
  }
}

void TIPCThread::GetFileParam(const std::string& defaultExt, std::string& fileName) const {
  fileName = fileParam_;
  if (fileName.empty()) return;
  const size_t slash = fileName.rfind('/');
  const size_t dot = fileName.rfind('.');
  // Only a dot after the last slash starts an extension: "/a.b/file" has none and gets the default
  // one.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!defaultExt.empty() && !hasExtension) fileName += "." + defaultExt;
  // Names with "~" were short names; here the file must simply exist.
  std::error_code ec;
  // With the error code exists does not throw; a check that fails counts as a missing file.
  if (fileName.find('~') != std::string::npos && !std::filesystem::exists(fileName, ec)) fileName.clear();
}

void TIPCThread::RunCommand(const std::string&) {}

void TIPCThread::PostMessageBox(const std::string& boxText, int32_t wnd, bool) {
  PostToMainThread([this, boxText, wnd] { ShowPostedMessageBox(boxText, wnd); });
}

void TIPCThread::ShowPostedMessageBox(const std::string& boxText, int32_t wnd) {
  // An empty text is only a request to activate wnd, so it passes even while a box is shown.
  if (boxText.empty()) {
    ShowRemoteMessageBox(boxText, wnd);
    return;
  }
  if (boxShown_) {
    // One box at a time: a burst of errors is counted in the box shown.
    host_.SetHeldMessageBoxes(++boxesHeld_);
    return;
  }
  // Stays set while the box is up, so a box that arrives meanwhile is counted above instead of
  // opening a second one.
  boxShown_ = true;
  boxesHeld_ = 0;
  host_.SetHeldMessageBoxes(0);
  ShowRemoteMessageBox(boxText, wnd);
  boxShown_ = false;
}

void TIPCThread::ShowRemoteMessageBox(const std::string& boxText, int32_t wnd) {
  if (!boxText.empty()) {
    HideOtherPrograms();
    const TRemoteMessageBox box = ParseMessageBoxText(boxText);
    // The earlier state is put back afterwards, so a box shown during a command does not clear
    // that command's busy mark.
    const bool wasBusy = busy_.exchange(true);
    // This is the answer stored if the dialog throws.
    int32_t result = mrCancel;
    try {
      result = host_.ShowMessageDialog(box);
    } catch (...) {
    }
    directory_->SetMsgBoxResult(result);
    busy_.store(wasBusy);
    ShowOtherPrograms();
  }
  if (wnd != 0) ActivateWindow(wnd);
}

void TIPCThread::HideOtherPrograms() {
  // The lock is held over the whole loop, so the positions keep naming the same tools.
  if (runsAlone_ || !directory_->Lock()) return;
  try {
    for (int32_t i = directory_->GetCount(); i >= 1; --i) {
      TToolRecord record{};
      directory_->GetToolRecord(i, record);
      if (TToolDirectory::IsAlone(record.InstanceName())) continue;
      if (record.ID == programId_ && !mainBrowser_) continue;
      // The channel holds one message, so each tool must take its own before the next is posted. A
      // tool resets the event only after HideTool has run, so a successful wait means that its
      // window was dealt with.
      if (tools_->PostTo(ccHide, record.ID)) tools_->WaitRead();
    }
    if (!mainBrowser_ && browser_->PostTo(ccHide, programId_)) browser_->WaitRead();
  } catch (...) {
  }
  // Placed after the catch, so the lock is given back when a post or lookup throws as well.
  directory_->Unlock();
}

void TIPCThread::ShowOtherPrograms() {
  if (runsAlone_ || !directory_->Lock()) return;
  try {
    if (!mainBrowser_) {
      // The own window is hidden here and shown again at its turn in the loop, so the main browser
      // comes first and the tools follow in list order.
      host_.HideApplicationWindow();
      if (browser_->PostTo(ccShow, programId_)) browser_->WaitRead();
    }
    const int32_t count = directory_->GetCount();
    for (int32_t i = 1; i <= count; ++i) {
      TToolRecord record{};
      directory_->GetToolRecord(i, record);
      if (TToolDirectory::IsAlone(record.InstanceName())) continue;
      if (record.ID != programId_ || mainBrowser_) {
        if (tools_->PostTo(ccShow, record.ID)) tools_->WaitRead();
      } else {
        host_.ShowApplicationWindow();
      }
    }
  } catch (...) {
  }
  directory_->Unlock();
}

void TIPCThread::ApplicationActivated() {
  if (directory_->SetActiveTool(programId_)) browser_->PostTo(ccToolActivated, programId_);
}

void TIPCThread::SetToolVisible(bool visible) {
  host_.SetToolVisible(visible);
  hidden_.store(!visible);
}

void TIPCThread::ActivateWindow(int32_t wnd) {
  // Window systems let a program activate only itself: another program is
  // asked, with an empty remote box (it shows nothing and activates its
  // window).
  if (wnd != 0 && !host_.ActivateWindow(wnd)) RequestActivation(wnd);
}

bool TIPCThread::RequestActivation(int32_t wnd) {
  // Nothing after the bar means an empty box: for 4711 the receiver reads window 4711 and no text,
  // and just activates the window.
  const std::string text = std::to_string(wnd) + "|";
  // The main browser reads only its own channel, where the ID is the sender's; a tool is addressed
  // by its ID on the tools channel.
  if (wnd == directory_->GetMolvoID()) return browser_->PostSenderText(ccMessageBox, programId_, programId_, text);
  return tools_->PostText(ccMessageBox, wnd, text);
}

std::string TIPCThread::GetUserFolder() {
  std::string folder = directory_->GetUserFolder();
  if (folder.empty()) GetMyDocumentsFolder(folder);
  return folder;
}

// ---------------------------------------------------------------------------
// TIPCTool

TIPCTool::TIPCTool(const std::string& prefix, TIPCWindowHost& host, const std::vector<std::string>& args,
                   int32_t programId)
    : TIPCThread(host, programId) {
  ParseCommandLine(prefix, args);
  if (RunsAlone()) Directory().SetUserName("\\DefaultUser");
}

// The listener runs Execute of this class, so it must be stopped while the TIPCTool part still
// exists; the base destructor would be too late.
TIPCTool::~TIPCTool() { Deactivate(); }

void TIPCTool::Activate(const std::string& title) {
  if (Activated()) return;
  ToolsChannel().SetOwnID(ProgramID());
  BrowserChannel().SetOwnID(ProgramID());
  // If the directory refuses the tool with an exception, it is not marked activated and no
  // listener starts.
  Directory().AddTool(ProgramID(), InstanceName(), title);
  // Set before the start, because the listener clears it when it ends and a later set would hide
  // that.
  SetActivated(true);
  StartListener();
}

void TIPCTool::Deactivate() {
  // Runs on every call; a tool no longer listed is ignored, so a second Deactivate from the
  // destructor changes nothing here.
  Directory().RemoveTool(ProgramID());
  if (ListenerRunning()) {
    // Our own stop message lets the listener end cleanly (and tell the
    // main browser); it is told to stop in any case after 2000 ms.
    ToolsChannel().PostTo(ccStopListener, ProgramID());
    StopListener(2000);
  } else {
    // Joins a listener that has already ended, for example after ccStopListener.
    StopListener(0);
  }
  SetActivated(false);
}

std::string TIPCTool::ReceivedText() const {
  // The listener writes this string on its own thread.
  std::lock_guard<std::mutex> guard(receivedMutex_);
  return receivedText_;
}

void TIPCTool::Execute() {
  TChannel& tools = ToolsChannel();
  while (!StopRequested()) {
    // The limit of 250 ms lets the loop notice a stop request when no message comes.
    if (!tools.WaitFor(250)) continue;
    try {
      if (tools.GetToolID() != ProgramID()) {
        // Not ours: leave it to its reader, unless that reader has ended.
        if (!tools.ClearIfReaderGone()) SleepMs(kForeignMessageSleepMs);
        continue;
      }
      // Text and code are copied before the event is reset, since from then on a poster may
      // overwrite the block.
      const std::string text = tools.GetText();
      const int32_t code = tools.GetCode();
      {
        std::lock_guard<std::mutex> guard(receivedMutex_);
        receivedText_ = text;
      }
      receivedCode_.store(code);
      switch (code) {
        case ccCommand:
          tools.ResetEvent();
          AcceptCommand(text);
          break;
        case ccHide:
          // The work comes before the reset here, because the sender waits in WaitRead until the
          // window has changed.
          Synchronize([this] { HideTool(); });
          tools.ResetEvent();
          break;
        case ccShow:
          Synchronize([this] { ShowTool(); });
          tools.ResetEvent();
          break;
        case ccMessageBox: {
          tools.ResetEvent();
          // The text is "window|box". Without a bar all of it is the window number and the box is
          // empty.
          const size_t bar = text.find('|');
          const std::string window = TrimBlanks(text.substr(0, bar));
          const std::string boxText = bar == std::string::npos ? std::string() : text.substr(bar + 1);
          int32_t wnd = 0;
          // A window that is no number drops the message; a blank one stands for 0, no window to
          // activate.
          if (!window.empty() && !ParseDecimal(window, wnd)) break;
          PostMessageBox(boxText, wnd, false);
          break;
        }
        case ccStopListener:
          tools.ResetEvent();
          if (GetMolvoID() != 0) BrowserChannel().PostTo(ccToolEnded, ProgramID());
          return;
        default:
          // Unknown codes must free the slot too, or it would stay blocked for all tools.
          tools.ResetEvent();
          break;
      }
    } catch (...) {
      // One bad message never ends the listener.
    }
  }
}

// The answer goes out before the command runs, so it tells only whether the command was taken, not
// how it ended.
void TIPCTool::AcceptCommand(const std::string& text) {
  if (Busy()) {
    SendAnswer(caBusy);
    return;
  }
  SendAnswer(caAccepted);
  PostToMainThread([this, command = TrimBlanks(text)] { RunCommand(command); });
}

// Runs the sub-command first and the main command only if that did not fail. When either fails,
// OnExecCommand gets the whole command once more, with the failed result.
void TIPCTool::RunCommand(const std::string& command) {
  // The endpoint's own words; every other command goes to the program.
  static constexpr std::string_view kOwnWords[] = {"CheckBusy", "Focus", "Place"};
  static constexpr std::string_view kPlace[] = {"Place"};
  const TLessonCommand read = ReadLessonCommand(command, kOwnWords);
  TCommandResult result = TCommandResult::Done;
  if (!read.SubCommand.empty()) {
    if (const TLessonCommand sub = ReadLessonPart(read.SubCommand, kPlace); sub.Is("Place")) {
      result = RunPlaceCommand(sub.AfterVerb);
    } else if (OnExecCommand) {
      OnExecCommand(*this, read.SubCommand, result);
    }
  }
  if (!Failed(result)) {
    if (read.Is("CheckBusy") || read.Is("Focus")) {
      // The answer sent on receipt was all that was asked.
    } else if (read.Is("Place")) {
      result = RunPlaceCommand(read.AfterVerb);
    } else if (OnExecCommand) {
      result = TCommandResult::Done;
      OnExecCommand(*this, read.Command, result);
    }
  }
  if (Failed(result) && OnExecCommand) {
    // The earlier state decides who ends the busy mark: if it was set already, it is left for its
    // owner.
    const bool wasBusy = BeginBusy();
    OnExecCommand(*this, command, result);
    if (!wasBusy) EndBusy();
  }
}

TCommandResult TIPCTool::RunPlaceCommand(const std::string& args) {
  // An inhibited placement is skipped without being an error, so RunCommand does not report a
  // failure.
  if (IsPlaceInhibited()) return TCommandResult::Done;
  std::optional<TPlaceCommand> command = TLessonCommandParser::ParsePlace(args);
  if (!command) return TCommandResult::SyntaxError;
  if (OnGetPlaceForm) {
    TFormRef* form = nullptr;
    OnGetPlaceForm(*this, command->Window, form, command->Place);
    // Without a form, or with a hidden one, nothing is moved and the command still counts as done.
    if (form && form->IsVisible()) TLessonCommandParser::ApplyPlace(*form, command->Place);
  }
  return TCommandResult::Done;
}

bool TIPCTool::SendAnswer(int32_t value) {
  // Without a main browser nobody waits for the answer, which counts as success.
  if (GetMolvoID() == 0) return true;
  return BrowserChannel().PostParam(value, ccAnswer, ProgramID());
}

bool TIPCTool::SetTitle(const std::string& title, TTitleNotice notice) {
  // Throws if the tool is not in the directory, so Activate must come first.
  Directory().SetToolTitle(ProgramID(), title);
  if (notice == TTitleNotice::TellBrowser && GetMolvoID() != 0)
    return BrowserChannel().PostTo(ccToolActivated, ProgramID());
  return true;
}

TStartPlacement TIPCTool::GetStartPlacement(TFormRef& mainForm, const std::string& className,
                                            const std::string& caption, const TWindowPlace& saved) {
  const TScreenSize screen = PrimaryScreenSize();
  TStartPlacement start = FindPreviousInstancePlacement(Host().TopLevelWindows(), className, caption,
                                                        Host().CaptionHeight(), screen, saved);
  // Taken from the search for an earlier window, before a Place sub-command below sets Found for
  // its own reason.
  SetFirstInstance(!start.Found);
  static constexpr std::string_view kPlace[] = {"Place"};
  const TLessonCommand sub = ReadLessonCommand(SubCommand(), kPlace);
  if (sub.Is("Place") && !IsPlaceInhibited()) {
    const std::optional<TPlaceCommand> command = TLessonCommandParser::ParsePlace(sub.AfterVerb, screen);
    // Prefix and length together accept "main" or "MAIN" but not "Main2"; a Place for another
    // window does not affect the start.
    if (command && StartsWithNoCase(command->Window, "Main") && command->Window.size() == 4) {
      TWindowPlace place = command->Place;
      if (!place.Maximized) {
        // Keeps at least the minimum size on the screen: with height 1080 and minimum 400, a top
        // of 900 becomes 680.
        if (place.Top + mainForm.MinHeight() > screen.Height) place.Top = screen.Height - mainForm.MinHeight();
        if (place.Left + mainForm.MinWidth() > screen.Width) place.Left = screen.Width - mainForm.MinWidth();
      }
      start.Place = place;
      start.Found = true;
    }
  }
  return start;
}

}  // namespace suite
