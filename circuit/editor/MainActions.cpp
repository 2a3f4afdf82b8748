/*
 * Turns table rows into Qt actions and places them in menus and tool bars by name. Make creates
 * the actions and files them in a map, and FillMenu and FillToolBar then look them up, so the rows
 * have to be made before the entries that name them are placed. Submenus with an Id are filed in a
 * second map while a menu is being filled.
 */
#include "circuit/editor/MainActions.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include "suite/ui/Icons.h"

namespace zelk::ui {

QAction* TMainActions::Add(const std::string& name, const QString& caption, const QKeySequence& shortcut) {
  auto it = actions_.find(name);
  // A known name returns the existing action unchanged; the new caption and shortcut are ignored.
  if (it != actions_.end()) return it->second;
  auto* action = new QAction(caption, &window_);
  action->setObjectName(QString::fromStdString(name));
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window_.addAction(action);
  }
  actions_.emplace(name, action);
  return action;
}

QAction* TMainActions::Action(std::string_view name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* TMainActions::Menu(std::string_view name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

// A name already filed keeps its first menu, since emplace does not overwrite.
void TMainActions::AddMenu(const std::string& name, QMenu* menu) { menus_.emplace(name, menu); }

void TMainActions::Make(const std::vector<TActionRow>& rows, const TBind& bind) {
  for (const TActionRow& row : rows) {
    QAction* a = Add(row.Id, QString::fromStdString(row.Caption),
                     row.Shortcut == kNoKey ? QKeySequence() : QKeySequence(row.Shortcut));
    if (HasFlag(row.Flags, TActionFlag::Checkable)) a->setCheckable(true);
    if (HasFlag(row.Flags, TActionFlag::Hidden)) a->setVisible(false);
    if (HasFlag(row.Flags, TActionFlag::Disabled)) a->setEnabled(false);
    if (row.Picture.Theme) a->setIcon(suite::ThemeIcon(row.Picture.Theme));
    // Comes after the theme icon, so a picture of the simulator's own wins if both are set.
    if (row.Picture.Own) a->setIcon(ToolPicture(*row.Picture.Own));
    if (row.Handler) bind(a, row);
  }
}

void TMainActions::FillMenu(QMenu* menu, const std::vector<TEntry>& entries, const TMenuFamily& family) {
  for (const TEntry& e : entries) {
    // Title is tested first because a submenu's Id may be empty or serve only as its object name.
    if (e.Title) {
      QMenu* sub = menu->addMenu(QString::fromUtf8(e.Title));
      if (!e.Id.empty()) {
        sub->setObjectName(QString::fromStdString(e.Id));
        AddMenu(e.Id, sub);
      }
      FillMenu(sub, e.Entries, family);
    } else if (e.Id == "-") {
      menu->addSeparator();
    } else if (e.Id.starts_with('*')) {
      // The star is cut off: "*Zoom" reaches the callback as "Zoom".
      family(e.Id.substr(1), menu);
    } else {
      menu->addAction(Action(e.Id));
    }
  }
}

// Works like FillMenu but without nesting: Title and Entries are not looked at.
void TMainActions::FillToolBar(QToolBar* bar, const std::vector<TEntry>& entries, const TBarFamily& family) {
  for (const TEntry& e : entries) {
    if (e.Id == "-") {
      bar->addSeparator();
    } else if (e.Id.starts_with('*')) {
      family(e.Id.substr(1), bar);
    } else {
      bar->addAction(Action(e.Id));
    }
  }
}

}  // namespace zelk::ui
