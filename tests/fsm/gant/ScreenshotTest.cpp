// Pictures of the windows for people to look at: written only when
// GANT_SCREENSHOT_DIR names a folder (run under xvfb-run for real fonts).

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTabWidget>

#include "fsm/ui/AsmGridView.h"
#include "fsm/ui/InOutDialog.h"
#include "fsm/ui/Properties.h"
#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;

TEST(GantScreens, MainWindowPropertiesAndInOut) {
  const QByteArray folder = qgetenv("GANT_SCREENSHOT_DIR");
  // An unset and an empty variable both skip the test, before any window is made.
  if (folder.isEmpty()) GTEST_SKIP() << "GANT_SCREENSHOT_DIR not set";
  const QString dir = QString::fromLocal8Bit(folder) + "/";
  TTestWindow w;
  DrawScenarioChart(w);
  w.Form().resize(900, 620);
  w.Form().ChartWindow()->showMaximized();
  w.View().SelectAll();
  w.View().ReleaseSelection();
  // Pending layout and paint events are handled first, so the picture shows the new sizes.
  QApplication::processEvents();
  EXPECT_TRUE(w.Form().grab().save(dir + "gant-main.png"));
  w.Trigger("ToolSelection");
  // Pixel (144, 74) lies inside s0, so the property window shows a state.
  Click(w.View(), Px(120, 50));
  w.Form().Properties()->show();
  QApplication::processEvents();
  EXPECT_TRUE(w.Form().Properties()->grab().save(dir + "gant-properties.png"));
  // Page 1 holds the outputs. The dialog is rejected after the picture, which lets the trigger
  // below return.
  OnModal<TInOutDialog>([dir](TInOutDialog& d) {
    d.PageControl->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(dir + "gant-inout.png"));
    d.reject();
  });
  w.Trigger("EditInOutState");
}

TEST(GantScreens, TimingSimulationAndAsmTable) {
  const QByteArray folder = qgetenv("GANT_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "GANT_SCREENSHOT_DIR not set";
  const QString dir = QString::fromLocal8Bit(folder) + "/";
  TTestWindow w;
  testing_support::TTempDir files;
  DrawScenarioChart(w);
  // The chart has no file name yet, so the answer must be queued before FileSave asks.
  w.Rec->FileAnswers = {(files.path() / "machine.fsm").string()};
  w.Trigger("FileSave");
  w.Form().resize(1000, 700);
  w.Trigger("SimStart");
  TTimingSimulationWindow* sim = w.Form().Simulation();
  ASSERT_NE(sim, nullptr);
  w.Form().SimulationWindow()->resize(600, 330);
  QApplication::processEvents();
  // Clocks the machine six times with input A at 1, 0, 0, 1, 1, 0. InputToggle flips the value, so
  // it is called only when the wanted one differs: after the first step, before clocks two, four
  // and six.
  for (int a : {1, 0, 0, 1, 1, 0}) {
    if (sim->Model().InputValues()[0] != a) sim->InputToggle(0);
    sim->ClockClick();
  }
  // One more change with no clock after it, so A ends at 1 in the picture.
  sim->InputToggle(0);
  QApplication::processEvents();
  EXPECT_TRUE(sim->grab().save(dir + "gant-timing.png"));
  sim->ShowTableClick();
  QApplication::processEvents();
  ASSERT_NE(sim->Table(), nullptr);
  EXPECT_TRUE(sim->Table()->grab().save(dir + "gant-asm-table.png"));
  // Taken last, so that the table is open along with the chart and the timing window.
  EXPECT_TRUE(w.Form().grab().save(dir + "gant-simulating.png"));
}
