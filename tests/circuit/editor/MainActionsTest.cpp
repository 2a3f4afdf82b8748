// The main window's actions and menus by name, without the window: rows make
// actions in the states their flags say, and menu and tool-bar lists place
// them, their submenus and the window's own families in order.

#include "circuit/editor/MainActions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QWidget>
#include <set>

#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using zelk::ui::TActionFlag;
using zelk::ui::TActionRow;
using zelk::ui::TEntry;
using zelk::ui::TMainActions;

QStringList Names(const QList<QAction*>& actions) {
  QStringList names;
  for (QAction* a : actions) {
    if (a->isSeparator())
      names << QStringLiteral("-");
    else if (a->menu())
      names << QStringLiteral("menu:") + a->menu()->objectName();
    else
      names << a->objectName();
  }
  return names;
}

void Nothing(zelk::ui::TMainWindow&) {}

}  // namespace

TEST(MainActions, RowsMakeActionsInTheStatesTheirFlagsSay) {
  zelktest::App();
  QWidget window;
  TMainActions actions(window);
  std::set<std::string> bound;
  actions.Make(
      {
          {"Plain", "&Plain", Qt::CTRL | Qt::Key_N, {}, TActionFlag::None, Nothing},
          {"Check", "&Check", zelk::ui::kNoKey, {}, TActionFlag::Checkable, Nothing},
          {"Gone", "&Gone", zelk::ui::kNoKey, {}, TActionFlag::Hidden | TActionFlag::Disabled},
          {"Outside", "&Outside", Qt::Key_F9, {}, TActionFlag::Plain, Nothing},
      },
      [&](QAction* a, const TActionRow& row) {
        EXPECT_EQ(a, actions.Action(row.Id));
        bound.insert(row.Id);
      });

  struct TCase {
    const char* Id;
    bool Checkable, Visible, Enabled;
    QKeySequence Key;
  } const cases[] = {
      {"Plain", false, true, true, QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"Check", true, true, true, {}},
      {"Gone", false, false, false, {}},
      {"Outside", false, true, true, QKeySequence(Qt::Key_F9)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    QAction* a = actions.Action(c.Id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), QString::fromLatin1(c.Id));
    EXPECT_EQ(a->parent(), &window);
    EXPECT_EQ(a->isCheckable(), c.Checkable);
    EXPECT_EQ(a->isVisible(), c.Visible);
    EXPECT_EQ(a->isEnabled(), c.Enabled);
    EXPECT_EQ(a->shortcut(), c.Key);
    // A key works anywhere in the window, so the window holds the action.
    EXPECT_EQ(window.actions().contains(a), !c.Key.isEmpty());
    if (!c.Key.isEmpty()) {
      EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
    }
  }
  // A row without a handler is bound by another part of the program.
  EXPECT_EQ(bound, (std::set<std::string>{"Plain", "Check", "Outside"}));
  EXPECT_EQ(actions.Action("Unknown"), nullptr);

  // A name is made once: a second add finds the first action as it was.
  QAction* again = actions.Add("Plain", QStringLiteral("Other"), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(again, actions.Action("Plain"));
  EXPECT_EQ(again->text(), QStringLiteral("&Plain"));
  EXPECT_EQ(again->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

TEST(MainActions, ListsPlaceActionsSubmenusAndFamiliesInOrder) {
  zelktest::App();
  QWidget window;
  TMainActions actions(window);
  actions.Make({{"A", "A"}, {"B", "B"}, {"C", "C"}}, [](QAction*, const TActionRow&) {});

  QMenu menu;
  std::vector<std::string> families;
  actions.FillMenu(&menu, {"A", "-", TEntry("Sub", "&Sub", {"B", TEntry("", "&Inner", {"C"})}), "*Family", "C"},
                   [&](const std::string& family, QMenu* into) {
                     families.push_back(family);
                     EXPECT_EQ(into, &menu);
                     into->addAction(QStringLiteral("made by the window"))->setObjectName("Made");
                   });
  EXPECT_EQ(Names(menu.actions()), QStringList({"A", "-", "menu:Sub", "Made", "C"}));
  EXPECT_EQ(families, std::vector<std::string>{"Family"});
  // A named submenu is found by its name; an unnamed one is only placed.
  QMenu* sub = actions.Menu("Sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->title(), QStringLiteral("&Sub"));
  EXPECT_EQ(Names(sub->actions()), QStringList({"B", "menu:"}));
  EXPECT_EQ(actions.Menu(""), nullptr);

  QToolBar bar;
  families.clear();
  actions.FillToolBar(&bar, {"C", "-", "*Speed", "A"}, [&](const std::string& family, QToolBar* into) {
    families.push_back(family);
    EXPECT_EQ(into, &bar);
  });
  EXPECT_EQ(Names(bar.actions()), QStringList({"C", "-", "A"}));
  EXPECT_EQ(families, std::vector<std::string>{"Speed"});
}
