#pragma once
// The tool side of the suite for a Qt program: its endpoint created,
// answering for its "Main" window, and registered under the window's title.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "suite/ui/ChannelHost.h"
#include "suite/Channel.h"

namespace suite {

// Runs one suite command (and sets its result) on the main thread.
using TToolCommandHandler = std::function<void(const std::string& text, TCommandResult& result)>;

// The window of another name (than "Main") the suite may place; nullptr
// for none.
using TOtherPlaceForm = std::function<TFormRef*(const std::string& name)>;

// The program's side of its endpoint.
struct TToolEndpointSetup {
  // The main window: its title registers the tool, "Main" places it.
  QWidget* Window = nullptr;
  // The tool prefix such as "zelk.".
  std::string Prefix{};
  // The program's row in SuiteTools, or -1.
  int32_t ToolNumber = -1;
  // The program's arguments after its name.
  std::vector<std::string> Arguments{};
  TToolCommandHandler OnCommand{};
  // The windows of other names than "Main" (optional).
  TOtherPlaceForm OtherForm{};
};

// Creates Host and Tool for the program and registers it.  They go straight
// into the caller's members, which hold them before the tool is active.
// Returns the error text when that failed; Tool is then empty.
std::string CreateActivateToolEndpoint(TToolEndpointSetup setup, std::unique_ptr<TChannelHost>& host,
                                       std::unique_ptr<TIPCTool>& tool);

}  // namespace suite
