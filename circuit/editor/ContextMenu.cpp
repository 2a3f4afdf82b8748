// The editor's context menu and its visibility rules.

#include "circuit/editor/ContextMenu.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/settings/Settings.h"
#include "circuit/database/AuxData.h"

namespace zelk::ui {

namespace {

// Builds the context popup whose entries stand in for the main window's actions, and chooses at
// each opening which of them appear. The constructor creates the entries once and records them by
// name and by target action. Opening then decides visibility from what lies at the point and from
// whether a run or the timing window is on, copies captions and states from the actions, and shows
// the menu without waiting. A chosen entry triggers its action by name. The object hangs directly
// below the main window and is found again by its object name.
constexpr const char* kContextMenuName = "ContextPopupOwner";

// Entries hidden before every decision.
const char* const kDecided[] = {"ContextEditComs",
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
                                "EnableDisableTextBoxArrowsMenu"};

// Five blocks of four kinds, with starts 8 apart from 58 to 90. Kind 61 closes the first block and
// 66 opens the second, so 62 to 65 do not match.
bool CounterWithBusPins(int kind) {
  return (kind >= 58 && kind <= 61) || (kind >= 66 && kind <= 69) || (kind >= 74 && kind <= 77) ||
         (kind >= 82 && kind <= 85) || (kind >= 90 && kind <= 93);
}

// While editing, these six kinds get the autosize entry but no wire entry. All six also pass
// KindHasProperties, so the general properties entry joins it.
bool BusVersionOfDevice(int kind) {
  return kind == 106 || kind == 108 || kind == 112 || kind == 114 || kind == 116 || kind == 118;
}

}  // namespace

// Kind 110 falls between the two ranges and has no properties; 187 stands alone. DecideEntries
// still leaves out timers and text boxes, whatever this returns.
bool KindHasProperties(int kind) { return (kind >= 102 && kind <= 109) || (kind >= 111 && kind <= 122) || kind == 187; }

TContextMenu::TContextMenu(TMainWindow& form) : QObject(&form), form_(form) {
  // Of searches by this name; without it InstallContextMenu would not find the menu and would make
  // a second one.
  setObjectName(QString::fromLatin1(kContextMenuName));
  popup_ = new QMenu(&form);
  popup_->setObjectName(QStringLiteral("ContextPopup"));

  QMenu* edit = popup_->addMenu(QStringLiteral("Edit"));
  edit->setObjectName(QStringLiteral("ContextEditComs"));
  // A submenu is registered through its menu action, so hiding that entry hides the whole submenu.
  // It has no target, so SyncItems leaves its caption and enabled state alone.
  entries_["ContextEditComs"] = edit->menuAction();
  AddItem(edit, "ContextDuplicate", "EditDuplicate", QStringLiteral("Duplicat&e"));
  AddItem(edit, "ContextCut", "EditCut", QStringLiteral("Cu&t"));
  AddItem(edit, "ContextCopy", "EditCopy", QStringLiteral("&Copy"));
  AddItem(edit, "ContextPaste", "EditPaste", QStringLiteral("&Paste"));
  AddItem(edit, "ContextDelete", "EditDelete", QStringLiteral("&Delete"));
  // This entry is not in kDecided, so its own visibility never changes here; it comes and goes
  // with the Edit submenu around it.
  AddItem(edit, "ContextSelectNet", "ToolBusWirePointAndSelect", QStringLiteral("Select a Net"));
  popup_->addSeparator();
  AddItem(popup_, "ContextRotate", "ToolRotater", QStringLiteral("&Rotate"));
  AddItem(popup_, "ContextWire", "CmpWire", QStringLiteral("&Wire"));
  AddItem(popup_, "ContextBusTap", "CmpTap", QStringLiteral("Bus &Tap"));
  AddItem(popup_, "ContextAutosizeBUS", "CmpBusAutoSize", QStringLiteral("&Automatic Size Bus"));
  AddItem(popup_, "ContextProperties", "ToolProperties", QStringLiteral("&Properties"));
  AddItem(popup_, "ContextEnableClockAnimation", "Sim_AnimateClocks", QStringLiteral("Animate Clocks"));

  QMenu* bus = popup_->addMenu(QStringLiteral("Bus Properties"));
  bus->setObjectName(QStringLiteral("ToolBusPropertiesMenu"));
  entries_["ToolBusPropertiesMenu"] = bus->menuAction();
  AddItem(bus, "ToolBusLabelFlags", "ToolBusLabelFlags", QStringLiteral("Bus Labels..."));
  AddItem(bus, "ToolBusIndexes", "ToolBusIndexes", QStringLiteral("Bus Indexes..."));
  AddItem(bus, "ToolBusNameAndAliases", "ToolBusNameAndAliases", QStringLiteral("Bus Name and Wire Aliases... "));
  AddItem(popup_, "ToolTapProperties", "ToolTapProperties", QStringLiteral("Tap Properties"));
  AddItem(popup_, "TapGroupProperties", "ToolTapMultiSelection", QStringLiteral("Tap Wire Index(es)"));
  AddItem(popup_, "ToolSplitProperties", "ToolSplitProperties", QStringLiteral("Split Properties"));
  AddItem(popup_, "ToolInterruptTimerProperties", "ToolInterruptTimerProperties",
          QStringLiteral("Interrupt Timer Properties"));
  AddItem(popup_, "ToolTextBoxProperties", "ToolTextBoxProperties", QStringLiteral("Text Box Properties"));
  AddItem(popup_, "ToolDefineTextBoxArrow", "ToolDefineTextBoxArrow", QStringLiteral("Set &Arrow"));
  AddItem(popup_, "ToolClearTextBoxArrow", "ToolClearTextBoxArrow", QStringLiteral("&Cancel Arrow"));
  AddItem(popup_, "EnableDisableTextBoxArrowsMenu", "ToolTextBoxArrowEnable", QStringLiteral("Enable TextBox Arrows"));
  // The board's entries.
  AddItem(popup_, "SimVEX8LoadFlashROM", "SimVEX8LoadFlashROM", QStringLiteral("Load VEX8 Flash ROM"));
  AddItem(popup_, "SimShowVEX8DebuggerTools", "SimShowVEX8DebuggerTools", QStringLiteral("VEX8 Debugger"));
  AddItem(popup_, "SimVEX8HelpWindow", "SimVEX8HelpWindow", QStringLiteral("VEX8 Microcomputer"));
  popup_->addSeparator();
  // The view entries are always there.
  AddItem(popup_, "ContextZoomIn", "ViewZoomIn", QStringLiteral("Zoom In"));
  AddItem(popup_, "ContextZoomOut", "ViewZoomOut", QStringLiteral("Zoom Out"));
  AddItem(popup_, "ContextViewAll", "ViewViewAll", QStringLiteral("View All"));
  AddItem(popup_, "ContextPan", "ViewPointAndPan", QStringLiteral("Pan"));
  // The target stays active until the chosen command has run: a triggered
  // entry runs before the queued reset.
  connect(popup_, &QMenu::aboutToHide, this, [this] {
    QTimer::singleShot(0, this, [this] {
      // If the menu was opened again before this queued call ran, the flag belongs to the new
      // opening and must stay set.
      if (!popup_->isVisible()) active_ = false;
    });
  });
}

TContextMenu* TContextMenu::Of(const TMainWindow& form) {
  return form.findChild<TContextMenu*>(QString::fromLatin1(kContextMenuName), Qt::FindDirectChildrenOnly);
}

// The target is kept as a name and looked up at each click, so the action need not exist when the
// menu is built. The caption given here only lasts until SyncItems finds the action and copies its
// text.
QAction* TContextMenu::AddItem(QMenu* menu, const std::string& name, const std::string& target,
                               const QString& caption) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QString::fromStdString(name));
  entries_[name] = item;
  targets_[item] = target;
  connect(item, &QAction::triggered, this, [this, target] {
    if (QAction* a = form_.Action(target); a && a->isEnabled()) a->trigger();
  });
  return item;
}

QAction* TContextMenu::Entry(std::string_view name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second;
}

// Reports the entry's own flag, not what is on screen: ContextSelectNet still answers true while
// the Edit submenu that holds it is hidden.
bool TContextMenu::EntryVisible(std::string_view name) const {
  const QAction* a = Entry(name);
  return a && a->isVisible();
}

void TContextMenu::SyncItems() {
  // Captions and enabled states follow the actions; an action that does not
  // exist (a window not built) leaves its entry disabled.
  for (const auto& [item, target] : targets_) {
    QAction* a = form_.Action(target);
    item->setEnabled(a && a->isEnabled());
    if (a) {
      // An entry that stands for a submenu opens the same submenu.
      if (a->menu() && item->menu() != a->menu()) item->setMenu(a->menu());
      item->setText(a->text());
      // Checkable must be copied before checked, because Qt ignores setChecked on an action that
      // is not checkable.
      item->setCheckable(a->isCheckable());
      item->setChecked(a->isChecked());
    }
  }
}

// Starts with the decided entries hidden and only adds to them, so nothing carries over from the
// previous opening. The point is in canvas pixels, as Open receives it.
void TContextMenu::DecideEntries(int x, int y) {
  TCircuitDatabase& db = form_.Database();
  TEditor* editor = TEditor::Of(form_);
  const bool timing = TimingWindowExists && TimingWindowExists();
  const bool running = form_.Running();
  const bool restricted = timing || running;
  // With a run and no timing window, restricted and animationOnly are both true. With the timing
  // window open as well, only restricted is, and the clock animation entry stays hidden.
  const bool animationOnly = running && !timing;
  auto show = [this](const char* name) {
    if (QAction* a = Entry(name)) a->setVisible(true);
  };
  // The result is used without a null test, so each name in kDecided must be registered by the
  // constructor.
  for (const char* name : kDecided) Entry(name)->setVisible(false);
  if (!restricted)
    for (const char* name :
         {"ContextEditComs", "ContextDuplicate", "ContextCut", "ContextCopy", "ContextPaste", "ContextDelete"})
      show(name);

  const TPixelPoint p = form_.DrawingPixel(x, y);
  // A selection frame holding taps takes precedence over the single object under the pointer, so
  // this test comes before the hit test.
  if (editor && editor->HasMultipleSelection() && editor->PointInFrame(p, editor->Frame()) &&
      db.SelectedTapCount() > 0) {
    show("TapGroupProperties");
    return;
  }
  // The frame test above needs pixels, while the hit test works on grid points; the current pitch
  // converts between them.
  const TGridPoint q = PixelToGridPoint(p, form_.Pitch());
  TDigitComp* object = nullptr;
  contextTarget_ = db.HitTest(q, object);
  if (contextTarget_ == 0 || !object) {
    if (!restricted) show("ContextWire");
    return;
  }
  const int kind = object->Kind;
  if (CounterWithBusPins(kind)) {
    if (!restricted) {
      show("ContextWire");
      show("ContextAutosizeBUS");
    }
  } else if (kind == kindWire) {
    if (!restricted) show("ContextWire");
  } else if (kind == kindBus) {
    if (!restricted) {
      show("ToolBusPropertiesMenu");
      show("ContextBusTap");
      show("ContextAutosizeBUS");
    }
  } else if (kind == kindBusTap) {
    if (!restricted) {
      show("ContextWire");
      show("ToolTapProperties");
      show("TapGroupProperties");
    }
  } else if (kind == kindBusSplit) {
    if (!restricted) show("ToolSplitProperties");
  } else if (kind == kindClock) {
    if (animationOnly) show("ContextEnableClockAnimation");
    if (!restricted) show("ContextWire");
  } else if (BusVersionOfDevice(kind)) {
    if (!restricted) show("ContextAutosizeBUS");
  } else if (kind == kindFSM) {
    if (!restricted) show("ContextWire");
  } else if (kind == kindVEX8) {
    if (!restricted) {
      show("SimVEX8LoadFlashROM");
      show("ContextWire");
    }
    // The debugger and help entries stay available during a run, unlike loading the ROM, which
    // needs both the run and the timing window gone.
    show("SimShowVEX8DebuggerTools");
    if (animationOnly) show("ContextEnableClockAnimation");
    show("SimVEX8HelpWindow");
  } else if (kind == kindTimer) {
    if (!restricted) {
      show("ContextWire");
      show("ToolInterruptTimerProperties");
    }
  } else if (kind == kindTextBox) {
    if (!restricted) {
      show("ToolTextBoxProperties");
      show("EnableDisableTextBoxArrowsMenu");
      if (form_.Settings().TextBoxArrowsEnabled) {
        show("ToolDefineTextBoxArrow");
        const TTextBoxData* data = TextBoxDataOf(*object);
        // An ArrowTarget of 0 means there is no arrow to cancel.
        if (data && data->ArrowTarget != 0) show("ToolClearTextBoxArrow");
      }
    }
  } else if (!restricted) {
    show("ContextWire");
  }
  // Timers and text boxes have their own properties entries above, so the general one is kept from
  // them.
  if (!restricted && kind != kindTimer && kind != kindTextBox && KindHasProperties(kind)) show("ContextProperties");
}

// Visibility is decided before the states are copied, and both before the popup appears.
// QMenu::popup returns at once, so active_ outlives this call and is cleared after the menu hides.
void TContextMenu::Open(int x, int y) {
  DecideEntries(x, y);
  active_ = true;
  SyncItems();
  lastPoint_ = form_.Canvas() ? form_.Canvas()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  popup_->popup(lastPoint_);
}

void InstallContextMenu(TMainWindow& form) {
  if (TContextMenu::Of(form)) return;
  // The form is the QObject parent and deletes the menu, so no pointer is kept here.
  new TContextMenu(form);
}

}  // namespace zelk::ui
