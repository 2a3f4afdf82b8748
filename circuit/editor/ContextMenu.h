#pragma once
// The editor's context menu, ContextPopup: on a right release in the select
// or a view mode (0..4) the editor asks it to open; before it opens, the
// entries are shown or hidden by the object under the pointer, the
// selection and the run state, and the identifier of that object is kept
// for the commands of the menu (ContextTarget).
//
// Entries are the menu's own items, each forwarding to the main window's
// action of that name (looked up when the menu opens, so actions added
// later by other units are found) and enabled like it; hiding an item never
// hides the action in the other menus.

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QAction;
class QMenu;

namespace zelk::ui {

class TMainWindow;

class TContextMenu : public QObject {
 public:
  explicit TContextMenu(TMainWindow& form);
  // The context menu of a main window (none before InstallContextMenu).
  static TContextMenu* Of(const TMainWindow& form);

  // Decides the entries for a right release at paint-box pixel (x, y) and
  // opens the menu there (non-blocking).
  void Open(int x, int y);
  // Only the visibility decision, for the same release.
  void DecideEntries(int x, int y);

  QMenu* Popup() const { return popup_; }
  // An entry by its name ("ContextWire", "ToolTapProperties", "ContextEditComs", ...).
  QAction* Entry(std::string_view name) const;
  bool EntryVisible(std::string_view name) const;
  // The identifier of the object under the last right release (0: none).
  int64_t ContextTarget() const { return contextTarget_; }
  void SetContextTarget(int64_t id) { contextTarget_ = id; }
  // The same while the menu is open or the command chosen from it runs, 0
  // after: commands that also have a main menu entry (the board's) act on
  // the clicked object only when they came from here.
  int64_t ActiveTarget() const { return active_ ? contextTarget_ : 0; }
  // Whether the timing-diagram window exists; the timing window's unit
  // assigns it (no window until then).
  std::function<bool()> TimingWindowExists;
  // Where the last menu opened, in global coordinates.
  QPoint LastPopupPoint() const { return lastPoint_; }

 private:
  QAction* AddItem(QMenu* menu, const std::string& name, const std::string& target, const QString& caption);
  void SyncItems();

  TMainWindow& form_;
  QMenu* popup_ = nullptr;
  std::map<std::string, QAction*, std::less<>> entries_;
  std::map<QAction*, std::string> targets_;
  int64_t contextTarget_ = 0;
  bool active_ = false;
  QPoint lastPoint_;
};

// Kinds whose properties dialog the properties command opens.
bool KindHasProperties(int kind);

// Creates the context menu of a main window (the editor is handed it by
// ConnectDialogHooks).
void InstallContextMenu(TMainWindow& form);

}  // namespace zelk::ui
