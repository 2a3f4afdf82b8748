/*
 * Turns nested rows into menus: BuildMenus makes one menu on the bar per top-level row, and
 * AddMenu and AddRows call each other to fill it and its submenus to any depth. The caller's make
 * supplies each action, which then gets its tip, icon and flags here.
 */
#include "suite/ui/ActionTable.h"

#include "suite/ui/Icons.h"

namespace suite {

namespace {

void AddRows(QWidget* window, QMenu* menu, const std::vector<TActionRow>& rows, const TMakeAction& make);

// With parentMenu given, bar is not used and may be null. A menu row's Tip, Icon and Setup are
// ignored.
QMenu* AddMenu(QWidget* window, QMenu* parentMenu, QMenuBar* bar, const TActionRow& row, const TMakeAction& make) {
  QMenu* menu = parentMenu ? parentMenu->addMenu(row.Caption) : bar->addMenu(row.Caption);
  if (!row.Id.isEmpty()) menu->setObjectName(row.Id);
  AddRows(window, menu, row.Rows, make);
  if (row.Flags & afHidden) menu->menuAction()->setVisible(false);
  return menu;
}

void AddRows(QWidget* window, QMenu* menu, const std::vector<TActionRow>& rows, const TMakeAction& make) {
  for (const TActionRow& row : rows) {
    if (!row.Rows.empty()) {
      AddMenu(window, menu, nullptr, row, make);
      continue;
    }
    // Tested after Rows, so an untitled menu with entries is not mistaken for a separator.
    if (row.Id.isEmpty() && row.Caption.isEmpty()) {
      menu->addSeparator();
      continue;
    }
    QAction* action = make(row);
    if (!row.Tip.isEmpty()) {
      action->setToolTip(row.Tip);
      action->setStatusTip(row.Tip);
    }
    if (row.Icon) action->setIcon(ThemeIcon(row.Icon));
    if (row.Flags & afCheckable) action->setCheckable(true);
    if (row.Flags & afHidden) action->setVisible(false);
    if (row.Flags & afDisabled) action->setEnabled(false);
    if (!(row.Flags & afKeyOnly)) menu->addAction(action);
    // A key-only action is in no menu, so its shortcut works only because the window holds it.
    if (row.Flags & (afKeyOnly | afWindowKey)) window->addAction(action);
    // Runs last, so Setup can override the state the flags gave.
    if (row.Setup) row.Setup(action);
  }
}

}  // namespace

TActionRow MenuRow(const QString& title, const QString& id, unsigned flags, std::vector<TActionRow> rows) {
  TActionRow row;
  row.Id = id;
  row.Caption = title;
  row.Flags = flags;
  row.Rows = std::move(rows);
  return row;
}

TActionRow SeparatorRow() { return TActionRow{}; }

QMap<QString, QMenu*> BuildMenus(QWidget* window, QMenuBar* bar, const std::vector<TActionRow>& rows,
                                 const TMakeAction& make) {
  QMap<QString, QMenu*> menus;
  // Menus with equal captions all reach the bar, but the map keeps only the last.
  for (const TActionRow& row : rows) menus.insert(row.Caption, AddMenu(window, nullptr, bar, row, make));
  return menus;
}

}  // namespace suite
