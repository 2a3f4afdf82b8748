/*
 * Builds the channel host, then the tool that refers to it, and activates the tool only after its
 * callbacks are in place. An exception on the way becomes the returned error text; the window must
 * not be null.
 */
#include "suite/ui/ToolEndpoint.h"

#include <exception>

#include "suite/ui/WindowPlaces.h"

namespace suite {

std::string CreateActivateToolEndpoint(TToolEndpointSetup setup, std::unique_ptr<TChannelHost>& host,
                                       std::unique_ptr<TIPCTool>& tool) {
  QWidget* const window = setup.Window;
  try {
    host = std::make_unique<TChannelHost>(window);
    tool = std::make_unique<TIPCTool>(setup.Prefix, *host, setup.Arguments);
    if (setup.ToolNumber >= 0) tool->SetToolNumber(setup.ToolNumber);
    tool->OnExecCommand = [onCommand = std::move(setup.OnCommand)](TIPCTool&, const std::string& text,
                                                                   TCommandResult& result) {
      if (onCommand) onCommand(text, result);
    };
    // Shared with the callback below, which hands out a raw pointer to it, so the form lives as
    // long as that callback.
    auto mainForm = std::make_shared<TQtForm>(window);
    tool->OnGetPlaceForm = [mainForm, otherForm = std::move(setup.OtherForm)](TIPCTool&, const std::string& name,
                                                                              TFormRef*& form, TWindowPlace&) {
      // Length and prefix together make a whole-name match without case: "MAIN" passes, "Main2"
      // goes to otherForm.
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
