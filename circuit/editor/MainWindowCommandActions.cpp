// The command actions of the menus that are neither documents, zoom nor
// component insertion: the template's orientation, the suite switches, and
// the entries whose windows are not built yet (kept disabled).

#include <QAction>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/DialogCommands.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/NetlistDebugWindow.h"

namespace zelk::ui {

namespace {

// Orientation actions by the template's orientation (0 right, 1 up, 2 left, 3 down).
const char* const kOrientationActions[] = {"ToolOrientRight", "ToolOrientUp", "ToolOrientLeft", "ToolOrientDown"};

}  // namespace

void TZELKMainForm::BuildCommandActions() {
  auto bracket = [this](const char* name, std::function<void()> work) { BindInBracket(Action(name), std::move(work)); };
  auto updateChecks = [this] {
    const uint8_t o = Database().PlacementRecord().Orientation;
    for (int i = 0; i < 4; ++i) Action(kOrientationActions[i])->setChecked(i == o);
  };
  for (int o = 0; o < 4; ++o) {
    bracket(kOrientationActions[o], [this, o, updateChecks] {
      editor_->EraseFeedback();
      Database().PlacementRecord().Orientation = static_cast<uint8_t>(o);
      updateChecks();
      editor_->DrawFeedback();
    });
  }
  // A quarter turn clockwise: right, down, left, up.
  bracket("ToolRotateToggle", [this, updateChecks] {
    editor_->EraseFeedback();
    uint8_t& o = Database().PlacementRecord().Orientation;
    static const uint8_t next[] = {3, 0, 1, 2};
    if (o < 4) o = next[o];
    updateChecks();
    editor_->DrawFeedback();
  });
  connect(Action("Molvo_SwitchToMolvo"), &QAction::triggered, this, [this] { SwitchTool(0); });
  connect(Action("Molvo_SwitchToLast"), &QAction::triggered, this, [this] { SwitchTool(1); });
  connect(Action("Molvo_SwitchAllTools"), &QAction::triggered, this, [this] { SwitchTool(2); });

  // Windows and dialogs not built yet: their entries stay disabled.
  for (const char* name :
       {"EditReDo", "FilePrinterSetup"})
    if (QAction* a = Action(name)) a->setEnabled(false);
  // The context menu and the property commands with their dialogs.
  InstallContextMenu(*this);
  InstallDialogCommands(*this);
  InstallNetlistDebug(*this);
}

}  // namespace zelk::ui
