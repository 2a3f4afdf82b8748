// Both browsers' tool bars at their default window sizes on a 1280 x 800
// screen: every button a picture with its text as tool tip, nothing hidden
// behind the "»", the window's rectangle inside the screen.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "tests/common/OtherScreen.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "browsers/ui/WenoWindow.h"

using namespace browsertest;
using browsers::TMolvoWindow;
using browsers::TWenoWindow;

namespace {

std::string Joined(const QStringList& names) { return names.join(QStringLiteral(", ")).toStdString(); }

void ExpectPicturesOnly(QToolBar* bar) {
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    if (!button->isVisibleTo(bar) || button->objectName() == QStringLiteral("qt_toolbar_ext_button")) continue;
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << button->text().toStdString();
    EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
    EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
  }
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

// Runs only in the process of the test below, whose screen is 1280 x 800.
TEST(BrowserToolBarsOn1280x800, DISABLED_DefaultWindows) {
  App();
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
  TPrivateSuite suite;
  TRecorderType recorder;
  {
    TMolvoWindow molvo({}, recorder.Hooks());
    ASSERT_TRUE(molvo.Created()) << molvo.CreateError().toStdString();
    molvo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&molvo));
    Pump(100);
    EXPECT_EQ(molvo.size(), QSize(1280 * 23 / 32, 800 * 25 / 32));
    EXPECT_TRUE(Available().contains(molvo.geometry()));
    EXPECT_EQ(Joined(suite::ToolBarActionsWithoutIcon(&molvo)), "");
    EXPECT_EQ(Joined(suite::ToolBarActionsInOverflow(&molvo)), "");
    ExpectPicturesOnly(molvo.BrowserToolBar());
    TakeQueue(molvo.Queue());
    molvo.Queue().StopSequence();
  }
  TWenoWindow weno({}, recorder.Hooks());
  weno.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&weno));
  Pump(100);
  // Its frame fills the strip right of the browser's first frame.
  const QMargins frame = suite::FrameMarginsOf(&weno);
  const int left = 1280 * 23 / 32 + frame.left() + frame.right();
  EXPECT_EQ(weno.geometry().marginsAdded(frame), QRect(left, 0, 1280 - left, 800 * 30 / 32));
  EXPECT_TRUE(Available().contains(weno.geometry()));
  // The full bar too fits the narrow strip.
  for (const char* size : {"Assistant_LittleBar", "Assistant_BigBar"}) {
    weno.Action(QString::fromLatin1(size))->trigger();
    Pump(50);
    EXPECT_EQ(Joined(suite::ToolBarActionsWithoutIcon(&weno)), "") << size;
    EXPECT_EQ(Joined(suite::ToolBarActionsInOverflow(&weno)), "") << size;
    ExpectPicturesOnly(weno.findChild<QToolBar*>(QStringLiteral("ToolBarAssistant")));
  }
}

TEST(BrowserToolBars, DefaultWindowsOn1280x800ShowOnlyPicturesWithNothingInTheOverflow) {
  App();
  const testing_support::TOtherScreenRun run =
      testing_support::RunOnScreenOfSize(QStringLiteral("BrowserToolBarsOn1280x800.*"), 1280, 800);
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}
