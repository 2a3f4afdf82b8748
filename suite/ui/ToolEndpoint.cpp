#include "suite/ui/ToolEndpoint.h"

#include <exception>

#include "suite/ui/WindowPlaces.h"

namespace suite {

std::string CreateActivateToolEndpoint(QWidget* window, const std::string& prefix, int32_t toolNumber,
                                       const std::vector<std::string>& arguments, TToolCommandHandler onCommand,
                                       std::unique_ptr<TQtIPCHost>& host, std::unique_ptr<TIPCTool>& tool,
                                       TOtherPlaceForm otherForm) {
  try {
    host = std::make_unique<TQtIPCHost>(window);
    tool = std::make_unique<TIPCTool>(prefix, *host, arguments);
    if (toolNumber >= 0) tool->SetToolNumber(toolNumber);
    tool->OnExecCommand = [onCommand = std::move(onCommand)](TIPCTool&, const std::string& text, int32_t& result) {
      if (onCommand) onCommand(text, result);
    };
    auto mainForm = std::make_shared<TQtForm>(window);
    tool->OnGetPlaceForm = [mainForm, otherForm = std::move(otherForm)](TIPCTool&, const std::string& name,
                                                                        TFormRef*& form, TWindowPlace&) {
      if (name.size() == 4 && StartsWithNoCase(name, "Main")) {
        form = mainForm.get();
      } else if (otherForm) {
        if (TFormRef* other = otherForm(name)) form = other;
      }
    };
    tool->Activate(window->windowTitle().toStdString());
  } catch (const std::exception& e) {
    tool.reset();
    return e.what();
  }
  return {};
}

}  // namespace suite
