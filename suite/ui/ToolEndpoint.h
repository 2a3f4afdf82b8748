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
using TToolCommandHandler = std::function<void(const std::string& text, int32_t& result)>;

// The window of another name (than "Main") the suite may place; nullptr
// for none.
using TOtherPlaceForm = std::function<TFormRef*(const std::string& name)>;

// Creates Host and Tool for the program whose main window is Window (tool
// prefix such as "zelk.", ToolNumber its row in SuiteTools or -1), and
// registers it with the window's title; "Main" places Window, other names
// go to OtherForm.  Returns the error text when that failed; Tool is then
// empty.
std::string CreateActivateToolEndpoint(QWidget* window, const std::string& prefix, int32_t toolNumber,
                                       const std::vector<std::string>& arguments, TToolCommandHandler onCommand,
                                       std::unique_ptr<TQtIPCHost>& host, std::unique_ptr<TIPCTool>& tool,
                                       TOtherPlaceForm otherForm = {});

}  // namespace suite
