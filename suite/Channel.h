#pragma once
// Communication between the programs of the suite: the two one-slot message
// channels, the shared directory of running tools, and the endpoint every
// program owns (a listener thread that hands work to the main thread).
//
// Programs know each other by id: the process id (0 means none).  A stored id
// whose process has ended counts as absent.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "suite/Services.h"
#include "platform/SyncObjects.h"

namespace suite {

using platform::ESharedMemory;
using platform::ESyncEvent;
using platform::ESyncMutex;
using platform::TSharedMemory;
using platform::TSyncEvent;
using platform::TSyncMutex;

static_assert(std::endian::native == std::endian::little, "the shared blocks are little-endian");

// ---------------------------------------------------------------------------
// Shared blocks

inline constexpr const char* kBrowserChannelEvent = "MOLVO_COM_CHANNEL_EVENT";
inline constexpr const char* kBrowserChannelMutex = "MOLVO_COM_CHANNEL_MUTEX";
inline constexpr const char* kToolsChannelEvent = "TOOLS_COM_CHANNEL_EVENT";
inline constexpr const char* kToolsChannelMutex = "TOOLS_COM_CHANNEL_MUTEX";
inline constexpr const char* kToolDirectoryName = "MOLVO_TOOLS_DIRECTORY";
inline constexpr const char* kToolDirectoryMutex = "MOLVO_TOOLS_DIRECTORY_MUTEX";

inline constexpr int32_t kMaxTools = 30;
inline constexpr int32_t kDirectoryTimeout = 2000;  // ms
inline constexpr int32_t kPostTries = 100;
inline constexpr int32_t kPostRetryMs = 50;
inline constexpr int32_t kForeignMessageSleepMs = 100;
inline constexpr size_t kMaxPostedText = 260;
inline constexpr size_t kMaxReadText = 313;

// Message codes.  Tools channel: 1 command, 4 hide, 5 show, 6 message box,
// 7 stop listening.  Browser channel: 0 stop listening, 2 answer, 3 text
// message, 4 hide, 5 show, 8 tool ended, 9 tool activated.
enum TChannelCode : int32_t {
  ccStopBrowser = 0,
  ccCommand = 1,
  ccAnswer = 2,
  ccTextMessage = 3,
  ccHide = 4,
  ccShow = 5,
  ccMessageBox = 6,
  ccStopListener = 7,
  ccToolEnded = 8,
  ccToolActivated = 9,
};

// Answers (parameter of code 2).
enum TCommandAnswer : int32_t {
  caAccepted = 0,
  caBusy = 1,
  caPromptShown = 2,
  caCloseRefused = 3,
};

struct TChannelBlock {
  int32_t SenderID;
  int32_t ToolID;
  int32_t Code;
  int32_t Param;
  char16_t Text[314];
};
static_assert(sizeof(TChannelBlock) == 644);
static_assert(offsetof(TChannelBlock, SenderID) == 0 && offsetof(TChannelBlock, ToolID) == 4 &&
              offsetof(TChannelBlock, Code) == 8 && offsetof(TChannelBlock, Param) == 12 &&
              offsetof(TChannelBlock, Text) == 16);

struct TToolRecord {
  int32_t ID;
  char16_t Instance[52];
  char16_t Title[260];

  std::string InstanceName() const;
  std::string TitleText() const;
};
static_assert(sizeof(TToolRecord) == 628);
static_assert(offsetof(TToolRecord, ID) == 0 && offsetof(TToolRecord, Instance) == 4 &&
              offsetof(TToolRecord, Title) == 108);

struct TToolDirectoryArea {
  int32_t MolvoID;
  int32_t ActiveToolID;
  int32_t LastToolID;
  int32_t MsgBoxResult;
  int32_t Flags;
  int32_t InhibitPlace;
  int32_t SequenceRunning;
  char16_t LaunchInstance[52];
  char16_t UserName[120];
  char16_t UserFolder[260];
  int32_t ExitingToolID;
  int32_t Count;
  TToolRecord Tools[kMaxTools];
};
static_assert(sizeof(TToolDirectoryArea) == 19740);
static_assert(offsetof(TToolDirectoryArea, MolvoID) == 0 && offsetof(TToolDirectoryArea, ActiveToolID) == 4 &&
              offsetof(TToolDirectoryArea, LastToolID) == 8 && offsetof(TToolDirectoryArea, MsgBoxResult) == 12 &&
              offsetof(TToolDirectoryArea, Flags) == 16 && offsetof(TToolDirectoryArea, InhibitPlace) == 20 &&
              offsetof(TToolDirectoryArea, SequenceRunning) == 24 &&
              offsetof(TToolDirectoryArea, LaunchInstance) == 28 && offsetof(TToolDirectoryArea, UserName) == 132 &&
              offsetof(TToolDirectoryArea, UserFolder) == 372 && offsetof(TToolDirectoryArea, ExitingToolID) == 892 &&
              offsetof(TToolDirectoryArea, Count) == 896 && offsetof(TToolDirectoryArea, Tools) == 900);

// ---------------------------------------------------------------------------
// Channel

class TIPCThread;

// Whether a program's new title is news for the browser.
enum class TTitleNotice : uint8_t { Quiet, TellBrowser };

class TChannel : public TSyncEvent {
 public:
  TChannel(TIPCThread* owner, const std::string& mutexName, const std::string& eventName, bool manualReset);
  ~TChannel() override;

  TIPCThread* Owner() const { return owner_; }
  int32_t OwnID() const { return ownId_.load(); }
  void SetOwnID(int32_t id) { ownId_.store(id); }

  // Plain reads and writes of the block, without the mutex.
  int32_t GetToolID() const;
  void SetToolID(int32_t id);
  int32_t GetCode() const;
  void SetCode(int32_t code);
  int32_t GetParam() const;
  void SetParam(int32_t param);
  int32_t GetSenderID() const;
  // At most 313 characters, up to the first zero.
  std::string GetText() const;
  TChannelBlock* Block() const { return block_; }

  // Post rule: up to 100 tries 50 ms apart while the slot is full.  Nothing
  // is posted to id 0 or to a program that has ended, and a full slot whose
  // reader has ended is cleared first.
  bool Post(int32_t code);
  bool PostTo(int32_t code, int32_t id);
  bool PostParam(int32_t param, int32_t code, int32_t id);
  // Also write the text (at most 260 characters) / the sender id.
  bool PostText(int32_t code, int32_t id, const std::string& text);
  bool PostSenderText(int32_t code, int32_t senderId, int32_t id, const std::string& text);

  // Waits (100 tests 50 ms apart) until the receiver has taken the message.
  bool WaitRead();

  // On the browser channel the reader is the main browser, not the program
  // named in the message: Lookup gives its id.  Unset on the tools channel.
  void SetReaderLookup(std::function<int32_t()> lookup) { readerLookup_ = std::move(lookup); }

  // Clears the slot when it holds a message for a program that has ended.
  // True when it did.
  bool ClearIfReaderGone();

 private:
  bool PostMessage(int32_t id, const std::function<void(TChannelBlock&)>& write);
  int32_t ReaderOf(int32_t toolId) const;

  TIPCThread* owner_;
  std::atomic<int32_t> ownId_{0};
  std::unique_ptr<TSharedMemory> memory_;
  std::unique_ptr<TSyncMutex> mutex_;
  TChannelBlock* block_ = nullptr;
  std::function<int32_t()> readerLookup_;
};

// ---------------------------------------------------------------------------
// Tool directory

class EToolDirectory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TToolDirectory {
 public:
  TToolDirectory();
  ~TToolDirectory();

  // Holds the directory across several operations (2000 ms at most).
  bool Lock();
  void Unlock();

  // Locked operations; a lock time-out gives the neutral result.
  int32_t AddTool(int32_t id, const std::string& instance, const std::string& title);
  bool RemoveTool(int32_t id);
  int32_t IndexOfTool(int32_t id);
  int32_t GetCount();
  void GetToolRecord(int32_t index, TToolRecord& record);
  void SetToolTitle(int32_t id, const std::string& title);
  int32_t GetNextToolID(int32_t id);
  bool SetActiveTool(int32_t id);
  std::string GetUserName();
  void SetUserName(const std::string& name);
  std::string GetUserFolder();

  // One word each, without the lock.
  int32_t GetMolvoID() const;
  bool IsMolvoActive() const;
  bool IsPlaceInhibited() const;
  int32_t GetLastToolID() const;
  void SetMsgBoxResult(int32_t value);

  static bool IsAlone(const std::string& instance);

  // The main browser's own fields.
  void SetMolvoID(int32_t id);
  int32_t GetActiveToolID() const;
  int32_t GetMsgBoxResult() const;
  void SetPlaceInhibited(bool inhibited);
  bool IsSequenceRunning() const;
  void SetSequenceRunning(bool running);
  int32_t GetExitingToolID() const;
  void SetExitingToolID(int32_t id);
  std::string GetLaunchInstance();
  void SetLaunchInstance(const std::string& instance);
  void SetUserFolder(const std::string& folder);

  TToolDirectoryArea* Area() const { return area_; }

 private:
  class TGuard;
  int32_t Count() const;
  void RemoveAt(int32_t index);
  void ForgetEndedTools();
  int32_t Find(int32_t id) const;

  std::unique_ptr<TSyncMutex> mutex_;
  std::unique_ptr<TSharedMemory> memory_;
  TToolDirectoryArea* area_ = nullptr;
};

// ---------------------------------------------------------------------------
// Endpoint

// Dialog types and buttons of a remote message box.
enum TMsgDlgType : int32_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };
enum TMsgDlgBtn : int32_t {
  mbYes = 0,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
};
// Results stored in the directory; the main browser reads the same list.
enum TModalResult : int32_t {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
  mrHelp = 12,
};

struct TRemoteMessageBox {
  int32_t Type = mtError;
  std::vector<TMsgDlgBtn> Buttons{mbOK};
  int32_t HelpContext = 0;
  std::string Text;
};

// Reads "#D=tt_#B=bbbbbbbbbbb_#H=n_#M=text"; anything malformed gives an
// error box with OK and no text.
TRemoteMessageBox ParseMessageBoxText(const std::string& boxText);
// The inverse, as the main browser builds it.
std::string BuildMessageBoxText(const TRemoteMessageBox& box);

enum class TFrontState { Unknown, InFront, Behind };

// How the endpoint hands work to the program's main thread.  The program's
// side runs each closure there, in the order posted, and knows nothing of
// what it does; the endpoint drops work it posted before it went away.
class TMainThreadPoster {
 public:
  virtual ~TMainThreadPoster() = default;
  // Any thread: Work runs later on the main thread.
  virtual void Post(std::function<void()> work) = 0;
  // Runs Work on the main thread and waits for it, unless Abandon becomes
  // true first.  On the main thread itself Work runs at once.
  virtual void RunAndWait(std::function<void()> work, const std::atomic<bool>& abandon) = 0;
};

// What the endpoint needs of the program's windows.  The Qt side posts
// events to the main window; tests use a queue.
class TIPCWindowHost : public TMainThreadPoster {
 public:
  // Main thread: Work runs whenever the program becomes the active
  // application; an empty Work ends that.
  virtual void SetActivationWork(std::function<void()>) {}
  // Main thread: hide and disable the program's windows / enable and show
  // them without activating.
  virtual void SetToolVisible(bool visible) = 0;
  virtual void HideApplicationWindow() = 0;
  virtual void ShowApplicationWindow() = 0;
  virtual int32_t ShowMessageDialog(const TRemoteMessageBox& box) = 0;
  // Main thread: Count boxes arrived while the remote box shown now was
  // open; they are counted in it, not shown (0 when a box comes up).
  virtual void SetHeldMessageBoxes(int32_t) {}
  // Restores the program's window Wnd when minimised, else brings it to the
  // front.  False when Wnd is no window this program may activate itself:
  // the endpoint then asks program Wnd to do it.
  virtual bool ActivateWindow(int32_t wnd) = 0;
  // Other instances' main windows, first in z-order first.
  virtual std::vector<TWindowInfo> TopLevelWindows() { return {}; }
  // Whether one of the program's own windows is the active one, as the
  // window system says now (the directory only remembers the last
  // activation each program noticed).
  virtual TFrontState FrontState() { return TFrontState::Unknown; }
  virtual int32_t CaptionHeight() { return 0; }
};

class TIPCThread {
 public:
  // Opens the browser channel, the tools channel and the directory.
  TIPCThread(TIPCWindowHost& host, int32_t programId);
  virtual ~TIPCThread();
  TIPCThread(const TIPCThread&) = delete;
  TIPCThread& operator=(const TIPCThread&) = delete;

  int32_t ProgramID() const { return programId_; }
  TIPCWindowHost& Host() const { return host_; }
  bool Activated() const { return activated_.load(); }
  const std::string& InstanceName() const { return instance_; }
  bool RunsAlone() const { return runsAlone_; }
  bool FirstInstance() const { return firstInstance_; }
  const std::string& FileParam() const { return fileParam_; }
  const std::string& SubCommand() const { return subCommand_; }
  bool IsMainBrowser() const { return mainBrowser_; }
  bool Hidden() const { return hidden_.load(); }
  bool Busy() const { return busy_.load(); }

  TChannel& ToolsChannel() const { return *tools_; }
  TChannel& BrowserChannel() const { return *browser_; }
  TToolDirectory& Directory() const { return *directory_; }

  // Arguments after the program name, as the program was started.
  void ParseCommandLine(const std::string& prefix, const std::vector<std::string>& args);
  void GetFileParam(const std::string& defaultExt, std::string& fileName) const;

  // Main thread.  RunCommand runs a received command (nothing here).
  virtual void RunCommand(const std::string& command);
  virtual void Deactivate() = 0;
  // Shows a pending remote box with the other programs hidden, then
  // activates Wnd.
  void ShowRemoteMessageBox(const std::string& boxText, int32_t wnd);
  // The program became the active application.
  void ApplicationActivated();
  void HideTool() { SetToolVisible(false); }
  void ShowTool() { SetToolVisible(true); }
  void SetToolVisible(bool visible);
  void ActivateWindow(int32_t wnd);
  // Asks the suite program Wnd, through the suite's channels, to raise and
  // activate its own window; false when the request could not be posted.
  bool RequestActivation(int32_t wnd);

  // Any thread.
  void PostMessageBox(const std::string& boxText, int32_t wnd, bool flag);
  bool BeginBusy() { return busy_.exchange(true); }
  void EndBusy() { busy_.store(false); }

  std::string GetUserName() { return directory_->GetUserName(); }
  void SetUserName(const std::string& name) { directory_->SetUserName(name); }
  bool IsPlaceInhibited() const { return directory_->IsPlaceInhibited(); }
  int32_t GetLastToolID() const { return directory_->GetLastToolID(); }
  int32_t GetNextToolID(int32_t id) { return directory_->GetNextToolID(id); }
  bool LockDirectory() { return directory_->Lock(); }
  void UnlockDirectory() { directory_->Unlock(); }
  std::string GetUserFolder();

 protected:
  // The listener's body; runs on its own thread until it returns.
  virtual void Execute() = 0;
  void StartListener();
  // Asks the listener to end and waits for it: up to WaitMs for it to end on
  // its own, then it is told to stop at its next wait.
  void StopListener(int32_t waitMs);
  bool ListenerRunning() const { return running_.load(); }
  bool StopRequested() const { return stop_.load(); }
  // Runs Work on the main thread, unless the endpoint is shutting down.
  void Synchronize(const std::function<void()>& work);
  // Any thread: Work runs later on the main thread while the endpoint
  // exists.
  void PostToMainThread(std::function<void()> work);

  void HideOtherPrograms();
  void ShowOtherPrograms();

  void SetMainBrowser(bool mainBrowser) { mainBrowser_ = mainBrowser; }
  void SetActivated(bool activated) { activated_.store(activated); }
  void SetFirstInstance(bool first) { firstInstance_ = first; }

 private:
  TIPCWindowHost& host_;
  int32_t programId_;
  std::atomic<bool> activated_{false};
  std::string instance_;
  bool runsAlone_ = false;
  bool firstInstance_ = true;
  std::string fileParam_;
  std::string subCommand_;
  bool mainBrowser_ = false;
  std::atomic<bool> hidden_{false};
  std::atomic<bool> busy_{false};
  std::unique_ptr<TChannel> browser_;
  std::unique_ptr<TChannel> tools_;
  std::unique_ptr<TToolDirectory> directory_;
  std::thread listener_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> abandonMainThread_{false};
  // Work handed to the main thread runs only while this lives.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  // Main thread: a posted remote box is up, and how many came meanwhile.
  bool boxShown_ = false;
  int32_t boxesHeld_ = 0;
  void ShowPostedMessageBox(const std::string& boxText, int32_t wnd);
};

// The endpoint of a tool (and of the assistant browser).
class TIPCTool : public TIPCThread {
 public:
  // Runs one command (or sub-command); called once more with the whole
  // command when Result came back failed, for the program to report it.
  using TExecCommandEvent = std::function<void(TIPCTool& sender, const std::string& text, TCommandResult& result)>;
  // Names the form a "Place" command for WindowName moves (none: Form stays
  // null); Place is where it goes.
  using TGetPlaceFormEvent =
      std::function<void(TIPCTool& sender, const std::string& windowName, TFormRef*& form, TWindowPlace& place)>;

  // Prefix is the tool's instance prefix ("zelk.", "vorp.", "gant.",
  // "weno."); Args the program's arguments after its name.
  TIPCTool(const std::string& prefix, TIPCWindowHost& host, const std::vector<std::string>& args,
           int32_t programId = platform::CurrentProcessId());
  ~TIPCTool() override;

  // Registers the tool and starts the listener.
  void Activate(const std::string& title);
  void Deactivate() override;

  void RunCommand(const std::string& command) override;
  bool SendAnswer(int32_t value);
  // The title goes into the directory; TellBrowser also posts the tool as
  // activated to a running browser.
  bool SetTitle(const std::string& title, TTitleNotice notice);
  int32_t GetMolvoID() const { return Directory().GetMolvoID(); }

  // Start-up place of the main window: one caption lower than a previous
  // instance, or the "Place" sub-command for "Main" of the command line;
  // else Saved (see FindPreviousInstancePlacement).
  TStartPlacement GetStartPlacement(TFormRef& mainForm, const std::string& className, const std::string& caption,
                                    const TWindowPlace& saved);

  // The program's row in SuiteTools, kept for the program (the endpoint
  // does not act on it).
  int32_t ToolNumber() const { return toolNumber_; }
  void SetToolNumber(int32_t number) { toolNumber_ = number; }

  TExecCommandEvent OnExecCommand;
  TGetPlaceFormEvent OnGetPlaceForm;

  // The last message received (listener thread).
  std::string ReceivedText() const;
  int32_t ReceivedCode() const { return receivedCode_.load(); }

 protected:
  void Execute() override;
  void AcceptCommand(const std::string& text);
  TCommandResult RunPlaceCommand(const std::string& args);

 private:
  int32_t toolNumber_ = -1;
  mutable std::mutex receivedMutex_;
  std::string receivedText_;
  std::atomic<int32_t> receivedCode_{0};
};

}  // namespace suite
