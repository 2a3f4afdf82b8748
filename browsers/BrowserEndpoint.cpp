#include "browsers/BrowserEndpoint.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

#include "browsers/Links.h"

namespace browsers {

using suite::TToolRecord;

TBrowserEndpoint::TBrowserEndpoint(suite::TIPCWindowHost& host, const std::vector<std::string>& args, int32_t programId)
    : TIPCThread(host, programId) {
  SetMainBrowser(true);
  ParseCommandLine("molvo", args);
  SetUserName("\\DefaultUser");
}

TBrowserEndpoint::~TBrowserEndpoint() { Deactivate(); }

void TBrowserEndpoint::Activate() {
  if (Activated()) return;
  const int32_t current = Directory().GetMolvoID();
  if (current != 0 && current != ProgramID()) throw EMolvoActive("\"TIPCMolvo.Activate\": Molvo already Active");
  ToolsChannel().SetOwnID(ProgramID());
  BrowserChannel().SetOwnID(ProgramID());
  Directory().SetMolvoID(ProgramID());
  SetActivated(true);
  StartListener();
}

void TBrowserEndpoint::Deactivate() {
  if (Directory().GetMolvoID() == ProgramID()) Directory().SetMolvoID(0);
  // Told to stop at once: a hand-over to the main thread (which waits here)
  // is abandoned, the wait on the channel ends within its 250 ms, and the
  // thread is always joined, never left running or killed.
  StopListener(0);
  SetActivated(false);
}

void TBrowserEndpoint::Execute() {
  suite::TChannel& channel = BrowserChannel();
  if (Directory().GetCount() > 0) {
    Synchronize([this] {
      if (OnToolActivated) OnToolActivated();
    });
  }
  while (!StopRequested()) {
    if (!channel.WaitFor(250)) continue;
    try {
      const int32_t code = channel.GetCode();
      switch (code) {
        case suite::ccStopBrowser:
          channel.ResetEvent();
          return;
        case suite::ccAnswer: {
          const int32_t id = channel.GetToolID();
          const int32_t value = channel.GetParam();
          channel.ResetEvent();
          Synchronize([this, id, value] {
            if (OnToolAnswer) OnToolAnswer(id, value);
          });
          break;
        }
        case suite::ccTextMessage:
          // The slot stays full until the text is queued.
          Synchronize([this, &channel] {
            const std::string text = channel.GetText();
            const int32_t sender = channel.GetSenderID();
            if (OnToolMessage) OnToolMessage(sender, text);
          });
          channel.ResetEvent();
          break;
        case suite::ccHide:
          Synchronize([this] { HideTool(); });
          channel.ResetEvent();
          break;
        case suite::ccShow:
          Synchronize([this] { ShowTool(); });
          channel.ResetEvent();
          break;
        case suite::ccToolEnded: {
          const int32_t id = channel.GetToolID();
          channel.ResetEvent();
          Synchronize([this, id] {
            if (OnToolTerminated) OnToolTerminated(id);
          });
          break;
        }
        case suite::ccToolActivated:
          // Freed first: the browser posts this code to itself from the main
          // thread when it becomes active, and must not wait 5 s for a slot
          // that only its own main thread could free.
          channel.ResetEvent();
          Synchronize([this] {
            if (OnToolActivated) OnToolActivated();
          });
          break;
        case suite::ccMessageBox: {
          // A program asks the browser to come to the front ("wnd|" with no
          // box), as only a program itself may activate its window.
          const std::string text = channel.GetText();
          channel.ResetEvent();
          const size_t bar = text.find('|');
          if (bar == std::string::npos || bar + 1 != text.size()) break;
          int32_t wnd = 0;
          const auto [end, error] = std::from_chars(text.data(), text.data() + bar, wnd);
          if (error != std::errc() || end != text.data() + bar || wnd != ProgramID()) break;
          PostMessageBox("", wnd, false);
          break;
        }
        default:
          channel.ResetEvent();
          break;
      }
    } catch (...) {
      // One bad message never ends the listener.
    }
  }
}

void TBrowserEndpoint::OwnActivation() {
  if (Directory().SetActiveTool(ProgramID()) && OnToolActivated) OnToolActivated();
}

bool TBrowserEndpoint::SendToTool_Command(int32_t id, const std::string& text) {
  // A cut command would run as something else.
  if (!FitsChannelText(text)) return false;
  return ToolsChannel().PostText(suite::ccCommand, id, text);
}

int32_t TBrowserEndpoint::RemoteMessageDlg(const std::string& msg, suite::TMsgDlgType dlgType,
                                           const std::vector<suite::TMsgDlgBtn>& buttons, int32_t helpCtx, bool wait,
                                           int32_t wnd) {
  Directory().SetMsgBoxResult(0);
  std::string boxText;
  if (!msg.empty()) {
    suite::TRemoteMessageBox box;
    box.Type = dlgType;
    box.Buttons = buttons;
    box.HelpContext = helpCtx;
    box.Text = msg;
    boxText = suite::BuildMessageBoxText(box);
  }
  // The window system says who is in front; the directory keeps only the
  // last activation each program noticed, and a program that loses the
  // focus and gets it back within moments is never told (the tool that had
  // it meanwhile stays recorded as active).  Only the word is corrected: the
  // activation's handlers would run inside the command that reports.
  const suite::TFrontState front = Host().FrontState();
  if (front == suite::TFrontState::InFront && !IsMolvoActive()) Directory().SetActiveTool(ProgramID());
  if (!LockDirectory()) return 0;
  bool handedOn = false;
  try {
    const int32_t active = GetActiveToolID();
    const bool inFront =
        front == suite::TFrontState::InFront || (front == suite::TFrontState::Unknown && IsMolvoActive());
    const std::string text = std::to_string(wnd) + "|" + boxText;
    if (!inFront && active != 0 && active != ProgramID() && FitsChannelText(text) &&
        ToolsChannel().PostText(suite::ccMessageBox, active, text)) {
      handedOn = true;
    } else {
      // In front, or no tool can show it: the browser shows the box itself.
      PostMessageBox(boxText, wnd, true);
      handedOn = true;
    }
  } catch (...) {
  }
  UnlockDirectory();
  if (!wait || !handedOn || msg.empty()) return 0;
  int32_t result = 0;
  while ((result = Directory().GetMsgBoxResult()) == 0) {
    if (!Pump || !Pump()) return suite::mrCancel;
  }
  return result;
}

bool TBrowserEndpoint::FindTool(const std::string& instance, int32_t& id) {
  id = 0;
  if (!LockDirectory()) return false;
  bool found = false;
  try {
    const int32_t count = Directory().GetCount();
    for (int32_t i = 1; i <= count && !found; ++i) {
      TToolRecord record{};
      Directory().GetToolRecord(i, record);
      if (EqualsNoCase(record.InstanceName(), instance)) {
        id = record.ID;
        found = true;
      }
    }
  } catch (...) {
  }
  UnlockDirectory();
  return found;
}

std::vector<TToolListEntry> TBrowserEndpoint::GetToolList(TAloneTools alone) {
  std::vector<TToolListEntry> list;
  if (!LockDirectory()) return list;
  try {
    const int32_t count = Directory().GetCount();
    for (int32_t i = 1; i <= count; ++i) {
      TToolRecord record{};
      Directory().GetToolRecord(i, record);
      if (alone == TAloneTools::Skip && suite::TToolDirectory::IsAlone(record.InstanceName())) continue;
      const std::string base = record.TitleText();
      std::string title = base;
      auto taken = [&](const std::string& t) {
        for (const auto& entry : list) {
          if (EqualsNoCase(entry.Title, t)) return true;
        }
        return false;
      };
      for (int n = 2; taken(title); ++n) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%s (%d)", base.c_str(), n);
        title = buffer;
      }
      list.push_back({title, record.ID});
    }
  } catch (...) {
  }
  UnlockDirectory();
  return list;
}

std::string TBrowserEndpoint::GetToolTitle(int32_t id) {
  if (!LockDirectory()) return {};
  std::string title;
  int32_t count = 0;
  int32_t index = -1;
  try {
    count = Directory().GetCount();
    index = Directory().IndexOfTool(id);
    if (index >= 1) {
      TToolRecord record{};
      Directory().GetToolRecord(index, record);
      title = record.TitleText();
    }
  } catch (...) {
    index = -1;
  }
  UnlockDirectory();
  if (index < 1) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "GetToolTitle: invalid Tool list index (%d), \"Count\" = %d", -1, count);
    throw suite::EToolDirectory(buffer);
  }
  return title;
}

int32_t TBrowserEndpoint::GetLastRegisteredTool() {
  if (!LockDirectory()) return 0;
  int32_t id = 0;
  try {
    const int32_t count = Directory().GetCount();
    if (count > 0) {
      TToolRecord record{};
      Directory().GetToolRecord(count, record);
      id = record.ID;
    }
  } catch (...) {
  }
  UnlockDirectory();
  return id;
}

}  // namespace browsers
