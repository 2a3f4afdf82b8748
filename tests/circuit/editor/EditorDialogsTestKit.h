#pragma once
// The fixture of the editor's dialog tests: the context menu of the paint
// box and its entries.  Its tests live in two files; GoogleTest wants one
// fixture type for them, so it lives here and not in either file.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTableWidget>
#include <set>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/database/AuxData.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/BusDialogs.h"
#include "circuit/editor/DialogCommands.h"
#include "circuit/editor/TapDialogs.h"
#include "circuit/editor/TextBoxDialog.h"
#include "circuit/editor/TimerDialog.h"
#include "circuit/editor/PropertiesDialog.h"

namespace editordialogstest {

using namespace editortest;
using dialogtest::Answer;
using zelktest::Insert;

class Dialogs : public TEditorFixture {
 protected:
  TContextMenu& Menu() { return *TContextMenu::Of(Form()); }
  // A right click at a grid point, as the paint box sends it.
  void RightClick(TGridPoint g) {
    Menu().Popup()->hide();
    Click(g, Qt::RightButton);
  }
  std::set<std::string> Shown() {
    std::set<std::string> shown;
    for (const char* name : {"ContextEditComs",
                             "ContextDuplicate",
                             "ContextCut",
                             "ContextCopy",
                             "ContextPaste",
                             "ContextDelete",
                             "ContextRotate",
                             "ContextWire",
                             "ContextBusTap",
                             "ContextAutosizeBUS",
                             "ContextProperties",
                             "ContextEnableClockAnimation",
                             "SimShowVEX8DebuggerTools",
                             "SimVEX8LoadFlashROM",
                             "SimVEX8HelpWindow",
                             "ToolBusPropertiesMenu",
                             "ToolTapProperties",
                             "TapGroupProperties",
                             "ToolSplitProperties",
                             "ToolInterruptTimerProperties",
                             "ToolTextBoxProperties",
                             "ToolDefineTextBoxArrow",
                             "ToolClearTextBoxArrow",
                             "EnableDisableTextBoxArrowsMenu"})
      if (Menu().EntryVisible(name)) shown.insert(name);
    return shown;
  }
  // Triggers a context entry after a right click on Target.
  void Choose(TGridPoint target, const char* entry) {
    RightClick(target);
    ASSERT_TRUE(Menu().Popup()->isVisible());
    ASSERT_TRUE(Menu().EntryVisible(entry)) << entry;
    Menu().Popup()->hide();
    Menu().Entry(entry)->trigger();
    Pump();
  }
};

// Whether the circuit's undo journal holds a step of this kind.
inline bool HasUndoKind(TCircuitDatabase& db, TUndoKind kind) {
  for (const auto& e : db.UndoJournal())
    if (e->Kind == kind) return true;
  return false;
}

}  // namespace editordialogstest
