// The main window's tool bars as a user sees them: pictures with their
// texts as tool tips, nothing hidden behind the "»" at the program's default
// size on a 1280 x 800 screen, and the window with its frame on that screen.

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "tests/common/OtherScreen.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "tests/circuit/editor/ZelkTestKit.h"

using namespace zelktest;

namespace {

// Gives null when the action is not on this bar or its widget is no tool button, so check the
// result before using it.
QToolButton* ButtonOf(QToolBar* bar, QAction* action) {
  return qobject_cast<QToolButton*>(bar->widgetForAction(action));
}

// Joining the names lets a comparison with "" print the offending actions when it fails.
std::string Joined(const QStringList& names) { return names.join(QStringLiteral(", ")).toStdString(); }

// One fixed size for all pictures, so that two images differ by their content and not by their
// dimensions.
QImage PictureOf(QAction* action) { return action->icon().pixmap(QSize(22, 22)).toImage(); }

void ExpectPicturesOnly(QToolBar* bar) {
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    // Hidden buttons are skipped, and so is Qt's own extension button, which stands for the
    // overflow and not for an action of the program.
    if (!button->isVisibleTo(bar) || button->objectName() == QStringLiteral("qt_toolbar_ext_button")) continue;
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << button->text().toStdString();
    EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
  }
}

}  // namespace

// Runs only in the process of the test below, whose screen is 1280 x 800.
TEST(ZelkToolBarsOn1280x800, DISABLED_DefaultWindow) {
  App();
  // The sizes below hold only on this screen, so the test stops here when it is started on another
  // one.
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
  TTestWindow w;
  ui::TMainWindow& form = w.Form();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();

  EXPECT_EQ(form.size(), QSize(1000, 720)) << "the default size fits this screen";
  // geometry() leaves out the window frame, so the margins are added to report the full rectangle
  // when the check fails.
  const QRect frame = form.geometry().marginsAdded(suite::FrameMarginsOf(&form));
  EXPECT_TRUE(suite::FrameOnScreen(&form))
      << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_EQ(Joined(suite::ToolBarActionsWithoutIcon(&form)), "");
  EXPECT_EQ(Joined(suite::ToolBarActionsInOverflow(&form)), "");
  ExpectPicturesOnly(form.ToolBarBase());
  ExpectPicturesOnly(form.ToolBarComponents());

  // A checkable action looks pressed when on, a disabled one greyed.
  QAction* timing = form.Action("SimTimingMode");
  QToolButton* button = ButtonOf(form.ToolBarBase(), timing);
  ASSERT_NE(button, nullptr);
  // grab() paints the button as it looks now, so the three states can be compared as images.
  const QImage off = button->grab().toImage();
  timing->setChecked(true);
  const QImage on = button->grab().toImage();
  // Switched off again before it is disabled, so that the greyed picture differs from the first
  // one by the disabled state alone.
  timing->setChecked(false);
  timing->setEnabled(false);
  const QImage greyed = button->grab().toImage();
  timing->setEnabled(true);
  EXPECT_NE(on, off) << "pressed when on";
  EXPECT_NE(greyed, off) << "greyed when disabled";
  EXPECT_TRUE(form.Action("SimAnimationMode")->isChecked());
  EXPECT_TRUE(ButtonOf(form.ToolBarBase(), form.Action("SimAnimationMode"))->isChecked());

  // The layout settings work with the picture buttons: hidden and shown
  // again, docked on the left, the bars keep their pictures.
  suite::TToolBarHandler& handler = form.ToolBarHandler();
  // The handler is called directly here, not through the menu action, yet the action's check mark
  // has to follow. The second call shows the bar again.
  handler.ToggleToolBar(form.ToolBarBase());
  EXPECT_FALSE(form.ToolBarBase()->isVisibleTo(&form));
  EXPECT_FALSE(form.Action("OptionToolBarBase")->isChecked());
  handler.ToggleToolBar(form.ToolBarBase());
  EXPECT_TRUE(form.ToolBarBase()->isVisibleTo(&form));
  form.addToolBar(Qt::LeftToolBarArea, form.ToolBarComponents());
  QCoreApplication::processEvents();
  // The handler numbers the left side 1; the bottom is side 2 in the layout test.
  EXPECT_EQ(handler.SideOf(form.ToolBarComponents()), 1);
  EXPECT_EQ(Joined(suite::ToolBarActionsWithoutIcon(&form)), "");
  ExpectPicturesOnly(form.ToolBarComponents());
  handler.DockAll();
}

// Runs only in the process of the test below, whose screen is 1024 x 600.
TEST(ZelkSmallScreen, DISABLED_DefaultWindow) {
  App();
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 600));
  TTestWindow w;
  ui::TMainWindow& form = w.Form();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  const QRect frame = form.geometry().marginsAdded(suite::FrameMarginsOf(&form));
  EXPECT_TRUE(suite::FrameOnScreen(&form))
      << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  // The default height of 720 cannot fit on a screen 600 high, so the window must have been
  // shrunk, while its default width of 1000 is below 1024.
  EXPECT_LE(form.height(), 600);
  EXPECT_EQ(Joined(suite::ToolBarActionsWithoutIcon(&form)), "");
}

TEST(ZelkToolBars, DefaultWindowOnASmallScreenIsFittedWithItsFrame) {
  App();
  // The filter selects the disabled test above, which then runs in a process of its own with a
  // 1024 x 600 screen. Its output is shown if it fails.
  const testing_support::TOtherScreenRun run =
      testing_support::RunOnScreenOfSize(QStringLiteral("ZelkSmallScreen.*"), 1024, 600);
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}

TEST(ZelkToolBars, DefaultWindowOn1280x800ShowsOnlyPicturesNothingInTheOverflowAndLiesOnScreen) {
  App();
  // Same arrangement for the larger screen. Renaming the disabled test's suite means changing this
  // filter too.
  const testing_support::TOtherScreenRun run =
      testing_support::RunOnScreenOfSize(QStringLiteral("ZelkToolBarsOn1280x800.*"), 1280, 800);
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}

TEST(ZelkToolBars, ClockMultiplierPictureAndTipFollowTheMultiplier) {
  TTestWindow w;
  QAction* multiplier = w.Form().Action("SimClockMultiplier");
  ASSERT_TRUE(multiplier->isEnabled());
  std::vector<QImage> pictures;
  std::vector<QString> tips;
  // Picture and tip are taken before each trigger, so entry 0 is the starting state x1, 1 is x10,
  // 2 is x100, and 3 shows the state after three triggers, x1 again.
  for (int i = 0; i < 4; ++i) {
    pictures.push_back(PictureOf(multiplier));
    tips.push_back(multiplier->toolTip());
    multiplier->trigger();
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_NE(pictures[0], pictures[2]);
  EXPECT_EQ(pictures[3], pictures[0]) << "x1, x10, x100 and back";
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(tips[i].startsWith(QStringLiteral("Clock Multiplier x"))) << tips[i].toStdString();
    // The index wraps round, comparing 0 with 1, 1 with 2 and 2 with 0, so all three tips must
    // differ from one another.
    EXPECT_NE(tips[i], tips[(i + 1) % 3]);
  }
}
