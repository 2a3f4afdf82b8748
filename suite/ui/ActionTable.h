#pragma once
// Menus as tables: a window lists its menus and their entries as rows
// (object name, caption, tip, shortcut, picture, what it does) in the order
// the user sees them, and one routine builds them.

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace suite {

enum TActionFlag : unsigned {
  afHidden = 1,    // in its menu, out of sight
  afDisabled = 2,  // never does anything: shown disabled
  afCheckable = 4,
  afUnguarded = 8,   // runs even while the window is busy
  afKeyOnly = 16,    // reached by its shortcut alone: in no menu
  afWindowKey = 32,  // in its menu, and its shortcut works anywhere in the window
};

// A shortcut as text ("Ctrl+H"), a standard key or a key combination.
struct TShortcut : QKeySequence {
  TShortcut() = default;
  TShortcut(const char* text) : QKeySequence(QString::fromLatin1(text)) {}
  TShortcut(const QString& text) : QKeySequence(text) {}
  TShortcut(QKeySequence::StandardKey key) : QKeySequence(key) {}
  TShortcut(QKeyCombination keys) : QKeySequence(keys) {}
  TShortcut(Qt::Key key) : QKeySequence(key) {}
};

// One row: an action, a separator (no Id and no Caption) or a menu (Rows
// not empty: Id is the menu's object name, Caption its title).
struct TActionRow {
  QString Id{};
  QString Caption{};
  QString Tip{};  // tool and status tip; empty: the caption
  TShortcut Shortcut{};
  const char* Icon = nullptr;  // freedesktop name
  std::function<void()> Handler{};
  unsigned Flags = 0;
  // Runs once the action exists (what it follows to be enabled...).
  std::function<void(QAction*)> Setup{};
  std::vector<TActionRow> Rows{};
};

// A menu of the bar (Id its object name, or none): its rows, hidden with
// afHidden.
TActionRow MenuRow(const QString& title, const QString& id, unsigned flags, std::vector<TActionRow> rows);
TActionRow SeparatorRow();

// Makes the action of Row (without putting it anywhere); the window's own
// maker may guard the handler.
using TMakeAction = std::function<QAction*(const TActionRow& row)>;

// Builds the menus of Rows on Window's menu bar, in order; the menus of the
// bar, by their titles.
QMap<QString, QMenu*> BuildMenus(QWidget* window, QMenuBar* bar, const std::vector<TActionRow>& rows,
                                 const TMakeAction& make);

}  // namespace suite
