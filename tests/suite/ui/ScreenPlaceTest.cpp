// Windows kept on screen with their frame, and the pictures of tool bars:
// the theme with its compiled-in copies, drawn pictures, and the checks the
// programs' window tests use for missing pictures and overflowing bars.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include "suite/ui/WindowPlaces.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "suite/ui/ToolBarHandler.h"

using namespace suite;

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "suite_test";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace

TEST(ScreenPlace, RectanglesAreFittedWithTheirFrameInsideTheArea) {
  const QRect area(0, 0, 1280, 800);
  const QMargins frame(4, 28, 4, 4);
  struct TCaseType {
    const char* what;
    QRect inner;
    QSize minSize;
    QRect expected;
  } cases[] = {
      {"inside stays", {100, 100, 400, 300}, {}, {100, 100, 400, 300}},
      {"title bar above the top edge", {0, -20, 800, 600}, {}, {4, 28, 800, 600}},
      {"right part beyond the edge", {1000, 40, 653, 500}, {}, {623, 40, 653, 500}},
      {"larger than the screen shrinks", {-50, -50, 2000, 1000}, {}, {4, 28, 1272, 768}},
      {"never below the minimum size", {0, 0, 2000, 1000}, {1300, 900}, {4, 28, 1300, 900}},
      {"beyond the bottom", {10, 700, 300, 200}, {}, {10, 596, 300, 200}},
      {"narrower than its minimum grows, then fits", {1000, 40, 400, 300}, {600, 200}, {676, 40, 600, 300}},
  };
  for (const TCaseType& c : cases) EXPECT_EQ(FitInnerToArea(c.inner, frame, area, c.minSize), c.expected) << c.what;
  // An area that does not start at 0 (a panel on the left, a second screen).
  EXPECT_EQ(FitInnerToArea({0, 0, 200, 100}, frame, {1280, 30, 800, 600}), QRect(1284, 58, 200, 100));
}

// A window opened beside another where the screen has no room beside it:
// the other's title bar, buttons and menu (and a floated bar) stay in sight.
TEST(ScreenPlace, ANewFrameLeavesOtherWindowsControlsUncovered) {
  const QRect area(0, 0, 1024, 768);
  const QRect mainStrip(0, 0, 1024, 52), bar(750, 300, 250, 60);
  struct TCaseType {
    const char* what;
    QRect frame;
    std::vector<QRect> keep;
    QSize minFrame;
    QRect expected;
  } cases[] = {
      {"clear already: unchanged", {100, 100, 600, 400}, {mainStrip}, {}, {100, 100, 600, 400}},
      {"beside a wide window: below its title bar and menu", {1024, 0, 708, 436}, {mainStrip}, {}, {316, 52, 708, 436}},
      {"too tall below it: shrunk", {0, 0, 800, 760}, {mainStrip}, {600, 300}, {0, 52, 800, 716}},
      {"and off a floated bar", {1024, 40, 708, 436}, {mainStrip, bar}, {}, {42, 52, 708, 436}},
      {"nowhere to go: only fitted", {0, 0, 800, 760}, {mainStrip}, {600, 740}, {0, 0, 800, 760}},
  };
  for (const TCaseType& c : cases) {
    const QRect r = FrameClearOf(c.frame, c.keep, area, c.minFrame);
    EXPECT_EQ(r, c.expected) << c.what << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_TRUE(area.contains(r)) << c.what;
  }
}

TEST(ScreenPlace, AWindowPlacedOffScreenComesBackWithItsFrame) {
  App();
  QWidget window;
  PlaceOnScreen(&window, QRect(-300, -40, 500, 300));
  const QRect area = AvailableAreaFor(window.geometry());
  EXPECT_TRUE(area.contains(window.geometry().marginsAdded(FrameMarginsOf(&window))));
  EXPECT_EQ(window.size(), QSize(500, 300));
  EXPECT_TRUE(FrameOnScreen(&window));
  window.setGeometry(area.right() - 100, area.top() + 50, 400, 200);
  EXPECT_FALSE(FrameOnScreen(&window));
  KeepOnScreen(&window);
  EXPECT_TRUE(FrameOnScreen(&window));
  EXPECT_EQ(window.size(), QSize(400, 200));
}

// What is saved is what is restored: the inner area, for every window, so a
// window never moves across a save and a restore.
TEST(ScreenPlace, ASavedPlaceComesBackUnchanged) {
  App();
  const QRect area = AvailableAreaFor(QRect(0, 0, 10, 10));
  for (const QRect& place : {QRect(270, 100, 400, 300), QRect(area.left() + 60, area.top() + 40, 300, 200)}) {
    QWidget window;
    PlaceOnScreen(&window, place);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool maximized = true;
    GetFormPlacement(&window, left, top, width, height, maximized);
    EXPECT_EQ(QRect(left, top, width, height), place);
    EXPECT_EQ(SavedPlaceOf(&window), place);
    EXPECT_FALSE(maximized);
    // Restored three times over: never a pixel further.
    for (int restart = 0; restart < 3; ++restart) {
      QWidget again;
      RestoreFormPlacement(&again, left, top, width, height, false);
      again.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
      EXPECT_EQ(again.geometry(), place) << restart;
      GetFormPlacement(&again, left, top, width, height, maximized);
    }
  }
}

TEST(ScreenPlace, CentredWindowsKeepTheirFrameOnTheScreen) {
  App();
  const QRect area = AvailableAreaFor(QRect(0, 0, 10, 10));
  QWidget small;
  small.resize(300, 200);
  PlaceCentredOnScreen(&small);
  const QRect frame = small.geometry().marginsAdded(FrameMarginsOf(&small));
  EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
  EXPECT_EQ(small.size(), QSize(300, 200));
  // Taller than the screen: the title bar stays on it, the window shrinks.
  QWidget tall;
  tall.resize(300, area.height() + 50);
  PlaceCentredOnScreen(&tall);
  EXPECT_TRUE(FrameOnScreen(&tall));
  EXPECT_LT(tall.height(), area.height());
  // Over an owner: centred on it.
  QWidget dialog;
  dialog.resize(200, 100);
  const QRect owner(area.left() + 100, area.top() + 100, 500, 400);
  PlaceCentredOnScreen(&dialog, owner);
  EXPECT_LE(std::abs(dialog.geometry().marginsAdded(FrameMarginsOf(&dialog)).center().x() - owner.center().x()), 1);
  // A frame rectangle: the window with its frame fills it.
  QWidget strip;
  const QRect wanted(area.left() + 40, area.top(), 320, 400);
  PlaceFrameOnScreen(&strip, wanted);
  EXPECT_EQ(strip.geometry().marginsAdded(FrameMarginsOf(&strip)), wanted);
}

// A bar the user left floating comes back floating at its place once the
// window shows (on the screen), and is saved so again; one saved floating
// without a rectangle starts docked on its side.
TEST(ToolBarHandler, AFloatingBarComesBackFloatingAtItsPlace) {
  App();
  const QRect area = AvailableAreaFor(QRect(0, 0, 10, 10));
  struct TSaved {
    bool visible = true, floating = true;
    int32_t side = 1;
    TBarRect rect;
  };
  const struct {
    const char* what;
    TBarRect rect;
    QPoint expected;
  } cases[] = {
      {"on the screen",
       {area.left() + 300, area.top() + 250, area.left() + 500, area.top() + 280},
       {area.left() + 300, area.top() + 250}},
      {"beyond the right edge", {area.right() + 200, area.top() + 250, area.right() + 400, area.top() + 280}, {}},
  };
  for (const auto& c : cases) {
    TSaved saved;
    saved.rect = c.rect;
    bool status = true, docking = true, hide = false;
    QMainWindow window;
    window.resize(600, 400);
    auto* bar = new QToolBar(QStringLiteral("Bar"), &window);
    for (int i = 0; i < 5; ++i) bar->addAction(QStringLiteral("A%1").arg(i));
    TToolBarHandler handler;
    std::array<TToolBarSettings, 4> settings{};
    settings[0] = {&saved.visible, &saved.floating, &saved.side, &saved.rect};
    handler.Initialize({.Window = &window,
                        .Bars = {bar, nullptr, nullptr, nullptr},
                        .Settings = settings,
                        .StatusBar = window.statusBar(),
                        .StatusVisible = &status,
                        .DockingEnabled = &docking,
                        .HideFloating = &hide});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    ASSERT_TRUE(bar->isFloating()) << c.what;
    EXPECT_TRUE(bar->isVisible()) << c.what;
    EXPECT_TRUE(saved.floating) << c.what;
    EXPECT_TRUE(area.contains(bar->frameGeometry())) << c.what;
    if (!c.expected.isNull()) {
      EXPECT_EQ(bar->geometry().topLeft(), c.expected) << c.what;
    }
    const QRect at = bar->frameGeometry();
    handler.SaveState();
    EXPECT_EQ(QRect(QPoint(saved.rect.Left, saved.rect.Top), QPoint(saved.rect.Right - 1, saved.rect.Bottom - 1)), at)
        << c.what;
    EXPECT_EQ(saved.side, 1) << "the side it was docked on stays saved";
    // Closing its window docks it at the top.
    handler.RedockBar(0);
    EXPECT_FALSE(bar->isFloating()) << c.what;
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea) << c.what;
    EXPECT_FALSE(saved.floating) << c.what;
  }
}

TEST(SuiteIcons, GeneralPicturesComeFromTheThemeOrTheCompiledInCopies) {
  App();
  InitIconTheme();
  EXPECT_FALSE(ThemeIcon("document-open").isNull());
  const QString theme = QIcon::themeName();
  // A desktop whose theme lacks the picture (or has no theme) still gets it.
  QIcon::setThemeName(QStringLiteral("no-such-theme"));
  const QIcon copy = ThemeIcon("zoom-in");
  QIcon::setThemeName(theme);
  ASSERT_FALSE(copy.isNull());
  const QImage image = copy.pixmap(22, 22).toImage();
  int painted = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
  EXPECT_GT(painted, 20) << "the compiled-in SVG renders (needs Qt's SVG icon engine)";
}

TEST(SuiteIcons, DrawnPicturesAreCrispAtEverySizeAndRatio) {
  App();
  const QIcon icon =
      DrawnIcon([](QPainter& painter, const QRectF& box) { painter.fillRect(box.adjusted(1, 1, -1, -1), Qt::black); });
  for (int size : {16, 24}) {
    const QPixmap plain = icon.pixmap(QSize(size, size), 1.0);
    const QPixmap sharp = icon.pixmap(QSize(size, size), 2.0);
    EXPECT_EQ(plain.size(), QSize(size, size));
    EXPECT_EQ(sharp.size(), QSize(size * 2, size * 2));
    // Drawn at the size asked for: the one-pixel margin stays one pixel.
    const QImage image = sharp.toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 255);
  }
}

TEST(SuiteIcons, BarsReportActionsWithoutPicturesAndActionsTheyCannotShow) {
  App();
  QMainWindow window;
  QToolBar* bar = window.addToolBar(QStringLiteral("bar"));
  for (int i = 0; i < 30; ++i) {
    QAction* action = bar->addAction(QStringLiteral("Action %1").arg(i));
    if (i != 7) action->setIcon(ThemeIcon("edit-copy"));
  }
  ShowPicturesOnly(bar);
  EXPECT_EQ(bar->actions()[3]->toolTip(), QStringLiteral("Action 3"));
  EXPECT_EQ(bar->actions()[3]->statusTip(), QStringLiteral("Action 3"));
  EXPECT_EQ(ToolBarActionsWithoutIcon(&window), QStringList{QStringLiteral("Action 7")});

  window.resize(1200, 300);
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(ToolBarActionsInOverflow(&window).isEmpty());
  window.resize(300, 300);
  QApplication::processEvents();
  const QStringList hidden = ToolBarActionsInOverflow(&window);
  EXPECT_FALSE(hidden.isEmpty());
  EXPECT_TRUE(hidden.contains(QStringLiteral("Action 29")));
  EXPECT_FALSE(hidden.contains(QStringLiteral("Action 0")));
}
