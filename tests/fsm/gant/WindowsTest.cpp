// GANT's windows as a user meets them: tool bars of pictures with every
// drawing tool also in a menu, child windows that open normal, the property
// window that keeps its size, places restored on screen, and the Window menu.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "fsm/ui/Properties.h"
#include "tests/fsm/gant/GantTestKit.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"

using namespace ganttest;

namespace {

// The menu of the menu bar that holds Action, or nullptr.
QMenu* MenuHolding(TMainWindow& form, QAction* action) {
  for (QAction* top : form.menuBar()->actions())
    if (QMenu* m = top->menu(); m && m->actions().contains(action)) return m;
  return nullptr;
}

// Where a top-level window lies in the child area's coordinates.
QRect InArea(TMainWindow& form, const QWidget* window) {
  const QRect g = window->frameGeometry();
  return QRect(form.MdiArea()->viewport()->mapFromGlobal(g.topLeft()), g.size());
}

}  // namespace

TEST(GantToolBars, PicturesAtTheDefaultSizeAndEveryToolInAMenu) {
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X", "Y"});
  w.Form().resize(900, 680);
  w.Form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Form()));
  QApplication::processEvents();
  EXPECT_EQ(suite::ToolBarActionsWithoutIcon(&w.Form()), QStringList());
  EXPECT_EQ(suite::ToolBarActionsInOverflow(&w.Form()), QStringList());
  // Each drawing tool: in a menu, with a shortcut that chooses it.
  const struct {
    const char* action;
    TTool tool;
  } tools[] = {{"ToolState", ToolState},
               {"ToolDecision", ToolDecision},
               {"ToolCondOutput", ToolCondOutput},
               {"ToolLine", ToolLine},
               {"ToolSelection", ToolSelect}};
  for (const auto& t : tools) {
    QAction* a = w.Form().Action(t.action);
    EXPECT_NE(MenuHolding(w.Form(), a), nullptr) << t.action;
    ASSERT_FALSE(a->shortcut().isEmpty()) << t.action;
    EXPECT_TRUE(MenuHolding(w.Form(), a) && a->isEnabled());
    QTest::keySequence(&w.Form(), a->shortcut());
    EXPECT_EQ(w.View().Tool(), t.tool) << t.action;
    EXPECT_TRUE(a->isChecked()) << t.action;
  }
  for (const char* n : {"SimStart", "SimStop"}) {
    EXPECT_NE(MenuHolding(w.Form(), w.Form().Action(n)), nullptr) << n;
    EXPECT_FALSE(w.Form().Action(n)->icon().isNull()) << n;
  }
}

TEST(GantChildWindows, AMaximisedChartLeavesNewWindowsNormal) {
  TTestWindow w;
  DrawScenarioChart(w);
  w.Form().resize(900, 680);
  w.Form().ChartWindow()->showMaximized();
  QApplication::processEvents();
  w.Trigger("SimStart");
  ASSERT_NE(w.Form().SimulationWindow(), nullptr);
  QApplication::processEvents();
  EXPECT_FALSE(w.Form().SimulationWindow()->isMaximized());
  w.Form().Simulation()->ShowTableClick();
  QApplication::processEvents();
  ASSERT_NE(w.Form().Simulation()->TableWindow(), nullptr);
  EXPECT_FALSE(w.Form().Simulation()->TableWindow()->isMaximized());
  // The user's own maximised timing window comes back maximised.
  w.Form().SimulationWindow()->showMaximized();
  w.Trigger("SimStop");
  w.Trigger("SimStart");
  ASSERT_NE(w.Form().SimulationWindow(), nullptr);
  EXPECT_TRUE(w.Form().SimulationWindow()->isMaximized());
}

// The ASM table opened from the timing window, on the screens a classroom
// has: the title bars of the chart and timing windows, with their buttons,
// stay in sight.
TEST(GantChildWindows, TheTableLeavesTheOtherWindowsTitleBarsUncovered) {
  for (const QSize screen : {QSize(1024, 768), QSize(1280, 800)}) {
    SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
    TTestWindow w;
    DrawScenarioChart(w);
    // The main window as it fills such a screen, its frame and panel aside.
    w.Form().resize(screen - QSize(8, 60));
    QApplication::processEvents();
    w.Trigger("SimStart");
    ASSERT_NE(w.Form().SimulationWindow(), nullptr);
    w.Form().Simulation()->ShowTableClick();
    QApplication::processEvents();
    QMdiSubWindow* table = w.Form().Simulation()->TableWindow();
    ASSERT_NE(table, nullptr);
    const QRect area = w.Form().MdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(table->geometry()));
    for (const QMdiSubWindow* other : {w.Form().ChartWindow(), w.Form().SimulationWindow()}) {
      const QRect title(other->geometry().topLeft(), QSize(other->width(), other->widget()->geometry().top()));
      ASSERT_GT(title.height(), 10);
      EXPECT_FALSE(table->geometry().intersects(title))
          << "the table at " << table->geometry().x() << "," << table->geometry().y() << " " << table->width() << "x"
          << table->height() << " covers the title bar of " << other->windowTitle().toStdString() << " at " << title.x()
          << "," << title.y() << " " << title.width() << "x" << title.height();
    }
    if (const char* dir = std::getenv("GANT_SCREENSHOT_DIR"))
      w.Form().grab().save(QString::fromLocal8Bit(dir) +
                           QStringLiteral("/gant-asm-table-%1x%2.png").arg(screen.width()).arg(screen.height()));
  }
}

TEST(GantProperties, KeepsItsSizeAndShowsPicturesOfTheShapes) {
  TTestWindow w;
  DrawScenarioChart(w);
  TPropertiesWindow* p = w.Form().Properties();
  ASSERT_NE(p, nullptr);
  p->show();
  QApplication::processEvents();
  const QSize size(304, 132);
  EXPECT_EQ(p->size(), size);
  // A state, the decision, the oval, a line and nothing, twice round.
  const QPoint places[] = {Px(120, 50), Px(120, 120), Px(200, 170), Px(120, 80), Px(400, 400)};
  for (int round = 0; round < 2; ++round) {
    for (const QPoint& at : places) {
      w.Trigger("ToolSelection");
      Click(w.View(), at);
      QApplication::processEvents();
      EXPECT_EQ(p->size(), size) << at.x() << "," << at.y();
      // Everything shown lies inside the window.
      for (QWidget* child : p->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(p)) continue;
        const QRect r(child->mapTo(p, QPoint(0, 0)), child->size());
        EXPECT_TRUE(p->rect().contains(r)) << child->metaObject()->className() << " "
                                           << child->objectName().toStdString() << " at " << at.x() << "," << at.y();
      }
    }
  }
  for (QToolButton* b : p->KindButtons) {
    EXPECT_TRUE(b->text().isEmpty()) << b->text().toStdString();
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_FALSE(b->toolTip().isEmpty());
  }
  // It hangs inside the main window, not below it.
  EXPECT_LE(p->frameGeometry().bottom(), w.Form().frameGeometry().bottom());
}

TEST(GantPlacement, ASpoiledSessionComesBackOnScreenAndBesideTheProperties) {
  // The last session left the main window off the screen and the chart
  // window small at the bottom right, where the property window sits.
  TTestWindow w([](QSettings& s) {
    s.setValue("DefaultUser/m-Gnt/Setting/Main_Left", 1500);
    s.setValue("DefaultUser/m-Gnt/Setting/Main_Top", 900);
    s.setValue("DefaultUser/m-Gnt/Setting/Main_Width", 700);
    s.setValue("DefaultUser/m-Gnt/Setting/Main_Height", 500);
    s.setValue("DefaultUser/m-Gnt/Setting/AsmEdit_Left", 400);
    s.setValue("DefaultUser/m-Gnt/Setting/AsmEdit_Top", 300);
    s.setValue("DefaultUser/m-Gnt/Setting/AsmEdit_Width", 290);
    s.setValue("DefaultUser/m-Gnt/Setting/AsmEdit_Height", 150);
  });
  QApplication::processEvents();
  EXPECT_TRUE(suite::FrameOnScreen(&w.Form())) << w.Form().frameGeometry().x() << "," << w.Form().frameGeometry().y();
  NewChart(w, {"A"}, {"Z"}, {"X"});
  QApplication::processEvents();
  TPropertiesWindow* p = w.Form().Properties();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->isVisible());
  EXPECT_TRUE(suite::FrameOnScreen(p));
  const QRect chart = w.Form().ChartWindow()->geometry();
  EXPECT_TRUE(w.Form().MdiArea()->viewport()->rect().contains(chart));
  EXPECT_FALSE(chart.intersects(InArea(w.Form(), p)));
  EXPECT_EQ(chart.size(), QSize(290, 150));
}

TEST(GantWindowMenu, EachArrangementDoesWhatItsNameSays) {
  TTestWindow w;
  EXPECT_FALSE(w.Form().Action("FileClose")->isEnabled());
  DrawScenarioChart(w);
  EXPECT_TRUE(w.Form().Action("FileClose")->isEnabled());
  w.Form().resize(900, 680);
  w.Trigger("SimStart");
  QApplication::processEvents();
  QMdiSubWindow* chart = w.Form().ChartWindow();
  QMdiSubWindow* sim = w.Form().SimulationWindow();
  ASSERT_TRUE(chart && sim);
  const QRect area = w.Form().MdiArea()->viewport()->rect();

  w.Trigger("WindowTileVertical");  // side by side, each as high as the area
  EXPECT_EQ(chart->geometry().height(), area.height());
  EXPECT_EQ(sim->geometry().height(), area.height());
  EXPECT_EQ(chart->geometry().top(), 0);
  EXPECT_EQ(sim->geometry().top(), 0);
  EXPECT_FALSE(chart->geometry().intersects(sim->geometry()));
  EXPECT_EQ(chart->geometry().width() + sim->geometry().width(), area.width());

  w.Trigger("WindowTileHorizontal");  // one above the other, each as wide as the area
  EXPECT_EQ(chart->geometry().width(), area.width());
  EXPECT_EQ(sim->geometry().width(), area.width());
  EXPECT_EQ(chart->geometry().left(), 0);
  EXPECT_EQ(sim->geometry().left(), 0);
  EXPECT_FALSE(chart->geometry().intersects(sim->geometry()));
  EXPECT_EQ(chart->geometry().height() + sim->geometry().height(), area.height());

  // Arrange Icons lines the minimised windows up along the bottom.
  chart->showMinimized();
  sim->showMinimized();
  chart->move(200, 30);
  sim->move(220, 90);
  w.Form().MdiArea()->setActiveSubWindow(sim);
  w.Trigger("WindowArrange");
  EXPECT_EQ(chart->geometry().bottom(), area.bottom());
  EXPECT_EQ(sim->geometry().bottom(), area.bottom());
  EXPECT_FALSE(chart->geometry().intersects(sim->geometry()));
  EXPECT_EQ(std::min(chart->geometry().left(), sim->geometry().left()), 0);

  w.Rec->Answers = {platform::IDNO};  // not saved
  w.Trigger("FileClose");
  EXPECT_EQ(w.Form().ChartWindow(), nullptr);
  EXPECT_FALSE(w.Form().Action("FileClose")->isEnabled());
}

TEST(GantWindowMenu, CascadeKeepsEveryWindowLargeEnoughToUse) {
  TTestWindow w;
  DrawScenarioChart(w);
  w.Form().resize(900, 680);
  w.Trigger("SimStart");
  QApplication::processEvents();
  QMdiSubWindow* chart = w.Form().ChartWindow();
  QMdiSubWindow* sim = w.Form().SimulationWindow();
  ASSERT_TRUE(chart && sim);
  // A small window before: cascading gives it its share back.
  sim->setGeometry(300, 200, 170, 140);
  const QRect area = w.Form().MdiArea()->viewport()->rect();
  w.Trigger("WindowCascade");
  QApplication::processEvents();
  for (QMdiSubWindow* child : {chart, sim}) {
    const QRect r = child->geometry();
    const std::string name = child->windowTitle().toStdString();
    EXPECT_GE(r.width(), child->minimumSizeHint().width()) << name;
    EXPECT_GE(r.height(), child->minimumSizeHint().height()) << name;
    EXPECT_GE(r.width(), area.width() * 2 / 3) << name << " " << r.width() << " of " << area.width();
    EXPECT_GE(r.height(), area.height() * 2 / 3) << name << " " << r.height() << " of " << area.height();
    EXPECT_TRUE(area.contains(r)) << name;
  }
  // One title bar apart, each title bar in sight.
  const QRect back = chart->geometry(), front = sim->geometry();
  EXPECT_GT(front.top(), back.top());
  EXPECT_GT(front.left(), back.left());
  EXPECT_EQ(front.top() - back.top(), sim->widget()->y());
  EXPECT_EQ(w.Form().MdiArea()->activeSubWindow(), sim);
}

TEST(GantProperties, IsAToolWindowOfTheMainWindowNotAboveTheDesktop) {
  TTestWindow w;
  DrawScenarioChart(w);
  TPropertiesWindow* p = w.Form().Properties();
  ASSERT_NE(p, nullptr);
  p->show();
  QApplication::processEvents();
  EXPECT_TRUE(p->isWindow());
  EXPECT_EQ(p->windowType(), Qt::Tool);
  EXPECT_FALSE(p->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
      << "above every window of the desktop, GANT's dialogs and other programs too";
  // Transient for the main window: the window manager keeps it above GANT's
  // charts, which live inside the main window.
  EXPECT_EQ(p->parentWidget(), &w.Form());
  ASSERT_NE(p->windowHandle(), nullptr);
  EXPECT_EQ(p->windowHandle()->transientParent(), w.Form().windowHandle());
}

TEST(GantIcons, EveryWindowShowsTheProgramsIcon) {
  TTestWindow w;
  DrawScenarioChart(w);
  w.Form().resize(900, 680);
  w.Trigger("SimStart");
  w.Form().Properties()->show();
  QApplication::processEvents();
  EXPECT_EQ(suite::WindowsWithoutProgramIcon(suite::TProgram::Gant), QStringList());
  for (QMdiSubWindow* child : w.Form().MdiArea()->subWindowList()) {
    const QImage icon = child->windowIcon().pixmap(QSize(32, 32), 1.0).toImage();
    EXPECT_EQ(icon, suite::ProgramIcon(suite::TProgram::Gant).pixmap(QSize(32, 32), 1.0).toImage())
        << child->windowTitle().toStdString();
  }
}
