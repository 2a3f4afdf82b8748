// The main window's menus and tool bars as a whole: every entry a user can
// reach runs something, and no two actions of the window share a key.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <map>

#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using zelktest::TTestWindow;

// The slots connected to an action's "triggered": a menu and a tool button
// showing it connect one each, the rest are its handlers.
struct TReceivers : QAction {
  static int Of(QAction* a) { return (a->*&TReceivers::receivers)(SIGNAL(triggered(bool))); }
};

int Handlers(QAction* a) {
  int shown = 0;
  for (QObject* o : a->associatedObjects())
    if (qobject_cast<QMenu*>(o) || qobject_cast<QToolButton*>(o)) ++shown;
  return TReceivers::Of(a) - shown;
}

void CollectIdle(QMenu* menu, const QString& path, QStringList& idle) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QString name = path + QStringLiteral(" > ") + a->text().remove(QLatin1Char('&'));
    if (a->menu()) {
      CollectIdle(a->menu(), name, idle);
    } else if (a->isEnabled() && Handlers(a) < 1) {
      idle << name;
    }
  }
}

}  // namespace

TEST(ZelkMenuEntries, EveryEntryAUserCanReachRunsSomething) {
  zelktest::App();
  zelktest::TTempSettings settings;
  TTestWindow w;
  QStringList idle;
  for (QAction* top : w.Form().menuBar()->actions())
    if (top->menu()) CollectIdle(top->menu(), top->text().remove(QLatin1Char('&')), idle);
  for (QToolBar* bar : {w.Form().ToolBarBase(), w.Form().ToolBarComponents()}) {
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || bar->widgetForAction(a) == nullptr) continue;
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
      if (!button) continue;  // the speed bar
      QAction* shown = button->defaultAction() ? button->defaultAction() : a;
      if (!shown->menu() && Handlers(shown) < 1) idle << bar->windowTitle() + QStringLiteral(": ") + shown->text();
    }
  }
  EXPECT_EQ(idle.join(QStringLiteral(", ")).toStdString(), "");
}

TEST(ZelkMenuEntries, NoTwoActionsOfTheWindowShareAKey) {
  zelktest::App();
  zelktest::TTempSettings settings;
  TTestWindow w;
  std::map<QString, QStringList> byKey;
  for (QAction* a : w.Form().findChildren<QAction*>())
    for (const QKeySequence& key : a->shortcuts())
      if (a->shortcutContext() != Qt::WidgetShortcut) byKey[key.toString()] << a->objectName();
  QStringList shared;
  for (const auto& [key, names] : byKey)
    if (names.size() > 1) shared << key + QStringLiteral(": ") + names.join(QLatin1Char('/'));
  EXPECT_EQ(shared.join(QStringLiteral(", ")).toStdString(), "");
  // The window's keys are all seen.
  EXPECT_EQ(byKey[QStringLiteral("Ctrl+G")].join(QLatin1Char('/')).toStdString(), "ViewEditorGrid");
  EXPECT_EQ(byKey[QStringLiteral("F8")].join(QLatin1Char('/')).toStdString(), "SimTimingMode");
}
