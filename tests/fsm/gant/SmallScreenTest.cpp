// GANT on a 1024 x 768 screen: the ASM table of a machine with seven
// signals (850 pixels wide) opens inside the child area, title bar and all,
// beside the timing window it came from.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

#include "fsm/ui/AsmGridView.h"
#include "tests/fsm/gant/GantTestKit.h"
#include "tests/common/OtherScreen.h"
#include "suite/ui/ScreenPlace.h"

using namespace ganttest;

namespace {

// Runs only in the process of the test below, whose screen is 1024 x 768.
TEST(GantOn1024x768, DISABLED_AsmTableOpensInsideTheChildArea) {
  App();
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  TTestWindow w;
  DrawScenarioChart(w, {"B", "C", "D"}, {"V"});  // 4 inputs and 3 outputs
  QApplication::processEvents();
  EXPECT_TRUE(suite::FrameOnScreen(&w.Form()));
  w.Trigger("SimStart");
  TTimingSimulationWindow* sim = w.Form().Simulation();
  ASSERT_NE(sim, nullptr);
  QApplication::processEvents();
  for (int round = 0; round < 2; ++round) {
    sim->ShowTableClick();
    QApplication::processEvents();
    QMdiSubWindow* table = sim->TableWindow();
    ASSERT_NE(table, nullptr);
    const QRect area = w.Form().MdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(table->geometry()))
        << "round " << round << ": table at " << table->x() << "," << table->y() << " " << table->width() << "x"
        << table->height() << " in an area of " << area.width() << "x" << area.height();
    const QRect onScreen(table->mapToGlobal(QPoint(0, 0)), table->size());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(onScreen)) << round;
    // Every column in sight, or a scroll bar that reaches it.
    QTableView* grid = sim->Table()->Grid();
    const int columns = grid->model()->columnCount();
    const int right = grid->columnViewportPosition(columns - 1) + grid->columnWidth(columns - 1);
    EXPECT_TRUE(right <= grid->viewport()->width() || grid->horizontalScrollBar()->isVisible()) << round;
    // Closed, it comes back where it was.
    table->close();
    QApplication::processEvents();
  }
}

}  // namespace

TEST(GantSmallScreen, AsmTableOpensInsideTheChildAreaOn1024x768) {
  App();
  const testing_support::TOtherScreenRun run =
      testing_support::RunOnScreenOfSize(QStringLiteral("GantOn1024x768.*"), 1024, 768);
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}
