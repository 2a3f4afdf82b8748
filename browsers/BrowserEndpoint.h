#pragma once
// The main browser's endpoint: it registers as the main browser, listens on
// the browser channel and hands the tools' messages to the main thread,
// sends commands to the tools and routes message boxes to whichever program
// is in front.  Plain C++, no Qt.

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "suite/Channel.h"

namespace browsers {

class EMolvoActive : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TToolListEntry {
  std::string Title;
  int32_t ID = 0;
};

// Tools started on their own, outside the browser's lessons.
enum class TAloneTools : uint8_t { Skip, Include };

class TBrowserEndpoint : public suite::TIPCThread {
 public:
  TBrowserEndpoint(suite::TIPCWindowHost& host, const std::vector<std::string>& args,
                   int32_t programId = platform::CurrentProcessId());
  ~TBrowserEndpoint() override;

  // Registers as the main browser (EMolvoActive when another one is) and
  // starts the listener.
  void Activate();
  // Unregisters, stops the listener and joins it.
  void Deactivate() override;

  // Events, run on the main thread while the listener waits.
  std::function<void(int32_t id)> OnToolTerminated;
  std::function<void()> OnToolActivated;
  std::function<void(int32_t id, int32_t value)> OnToolAnswer;
  std::function<void(int32_t senderId, const std::string& text)> OnToolMessage;

  // A command to tool Id; false when it does not fit a message or the slot
  // stayed full.
  bool SendToTool_Command(int32_t id, const std::string& text);
  // A message box shown by the program in front, then Wnd activated.  With
  // Wait, Pump is called until the box's result is stored (never when
  // nothing was shown).
  int32_t RemoteMessageDlg(const std::string& msg, suite::TMsgDlgType dlgType,
                           const std::vector<suite::TMsgDlgBtn>& buttons, int32_t helpCtx, bool wait, int32_t wnd);
  int32_t MessageDlg(const std::string& msg, suite::TMsgDlgType dlgType, const std::vector<suite::TMsgDlgBtn>& buttons,
                     int32_t helpCtx, bool wait) {
    return RemoteMessageDlg(msg, dlgType, buttons, helpCtx, wait, 0);
  }
  void ActivateWindowRemote(int32_t wnd) { RemoteMessageDlg("", suite::mtCustom, {}, 0, false, wnd); }
  std::function<bool()> Pump;

  // Main thread: the browser came to the front.  It becomes the active
  // program and its own handler runs at once, never through its own channel
  // (the listener may be waiting for this very thread).
  void OwnActivation();

  // Directory reads.
  bool FindTool(const std::string& instance, int32_t& id);
  // The registered tools; those running alone only with Include.
  std::vector<TToolListEntry> GetToolList(TAloneTools alone);
  // Throws suite::EToolDirectory for an unregistered id.
  std::string GetToolTitle(int32_t id);
  int32_t GetLastRegisteredTool();

  std::string GetLaunchInstance() { return Directory().GetLaunchInstance(); }
  void SetLaunchInstance(const std::string& instance) { Directory().SetLaunchInstance(instance); }
  bool IsLaunching() { return !GetLaunchInstance().empty(); }
  std::string GetStoredUserFolder() { return Directory().GetUserFolder(); }
  void SetUserFolder(const std::string& folder) { Directory().SetUserFolder(folder); }
  int32_t GetExitingToolID() { return Directory().GetExitingToolID(); }
  void SetExitingToolID(int32_t id) { Directory().SetExitingToolID(id); }
  bool IsMolvoActive() { return Directory().IsMolvoActive(); }
  void SetPlaceInhibited(bool flag) { Directory().SetPlaceInhibited(flag); }
  int32_t GetActiveToolID() { return Directory().GetActiveToolID(); }
  bool IsSequenceRunning() { return Directory().IsSequenceRunning() && Directory().GetMolvoID() != 0; }
  void SetSequenceRunning(bool flag) { Directory().SetSequenceRunning(flag); }

 protected:
  void Execute() override;
};

}  // namespace browsers
