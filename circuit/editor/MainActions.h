#pragma once
// The main window's actions and menus by name, made from table rows: every
// action of the menus, the tool bars and the suite's commands has one name
// ("FileNew", "ViewZoom5"), and menus and tool bars are lists of names.  The
// window owns one and says what the rows run; this part only makes, finds
// and places them.

#include <QKeyCombination>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/editor/ToolIcons.h"

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace zelk::ui {

class TMainWindow;

// In a namespace of its own, so that its operators do not hide Qt's from the
// code of zelk::ui (Qt::CTRL | Qt::Key_N).
namespace action_flags {
enum class TActionFlag : unsigned {
  None = 0,
  Checkable = 1,
  Disabled = 2,
  Hidden = 4,
  // Runs outside the busy bracket: the handler brings its own, or needs none.
  Plain = 8,
};
constexpr TActionFlag operator|(TActionFlag a, TActionFlag b) {
  return static_cast<TActionFlag>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasFlag(TActionFlag set, TActionFlag flag) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}
}  // namespace action_flags
using action_flags::TActionFlag;

// A freedesktop name, or one of the simulator's own drawn pictures.
struct TPicture {
  TPicture() = default;
  TPicture(const char* theme) : Theme(theme) {}  // rows name pictures plainly
  TPicture(TToolPicture own) : Own(own) {}
  const char* Theme = nullptr;
  std::optional<TToolPicture> Own;
};

using TActionHandler = std::function<void(TMainWindow&)>;

constexpr QKeyCombination kNoKey{};

struct TActionRow {
  std::string Id;  // the action's object name
  std::string Caption;
  QKeyCombination Shortcut = kNoKey;
  TPicture Picture{};
  TActionFlag Flags = TActionFlag::None;
  TActionHandler Handler{};  // none: another part of the program binds it
};

// An entry of a menu or a tool bar: a row's name, a separator ("-"), a
// family the window makes itself ("*Name"), or a submenu (Title set; Id its
// object name, may be empty).
struct TEntry {
  TEntry(const char* id) : Id(id) {}  // lists name their rows plainly
  TEntry(std::string id) : Id(std::move(id)) {}
  TEntry(const char* id, const char* title, std::vector<TEntry> entries)
      : Id(id), Title(title), Entries(std::move(entries)) {}
  std::string Id;
  const char* Title = nullptr;
  std::vector<TEntry> Entries;
};

class TMainActions {
 public:
  // Actions are parented by Window; those with a shortcut are added to it,
  // so that their keys work anywhere in it.
  explicit TMainActions(QWidget& window) : window_(window) {}

  // The action of that name, made with Caption and Shortcut the first time.
  QAction* Add(const std::string& name, const QString& caption, const QKeySequence& shortcut = {});
  // None for an unknown name.
  QAction* Action(std::string_view name) const;
  QMenu* Menu(std::string_view name) const;
  // Files Menu under Name for Menu().
  void AddMenu(const std::string& name, QMenu* menu);

  // Makes the rows' actions with their pictures and states; Bind is called
  // for each row that runs something.
  using TBind = std::function<void(QAction* action, const TActionRow& row)>;
  void Make(const std::vector<TActionRow>& rows, const TBind& bind);

  // Places the entries; a family ("*Name") is placed by Family.
  using TMenuFamily = std::function<void(const std::string& family, QMenu* menu)>;
  using TBarFamily = std::function<void(const std::string& family, QToolBar* bar)>;
  void FillMenu(QMenu* menu, const std::vector<TEntry>& entries, const TMenuFamily& family);
  void FillToolBar(QToolBar* bar, const std::vector<TEntry>& entries, const TBarFamily& family);

 private:
  QWidget& window_;
  std::map<std::string, QAction*, std::less<>> actions_;
  std::map<std::string, QMenu*, std::less<>> menus_;
};

}  // namespace zelk::ui
