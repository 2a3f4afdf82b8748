// Windows kept on screen with their frame, and the pictures of tool bars:
// the theme with its compiled-in copies, drawn pictures, and the checks the
// programs' window tests use for missing pictures and overflowing bars.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>

#include "ScreenPlace.h"
#include "SuiteIcons.h"

using namespace suite;

namespace {

// Qt allows one application object per process, so an existing one is reused. The arguments are
// static because QApplication keeps references to them for its whole life, and the object is never
// deleted.
QApplication& App() {
  static int argc = 1;
  static char name[] = "suite_test";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  // The platform is chosen when QApplication is constructed, so this must come first. A value
  // already set from outside wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace

// The inner rectangle excludes the frame, so its left edge lies between 4 and 1280 - 4 - width: a
// width of 653 ends at 623. A window that is too large shrinks to 1280 - 8 by 800 - 32, which is
// 1272 by 768. When the minimum size does not fit either, the top left corner wins and the rest
// sticks out.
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

TEST(ScreenPlace, AWindowPlacedOffScreenComesBackWithItsFrame) {
  App();
  QWidget window;
  PlaceOnScreen(&window, QRect(-300, -40, 500, 300));
  const QRect area = AvailableAreaFor(window.geometry());
  EXPECT_TRUE(area.contains(window.geometry().marginsAdded(FrameMarginsOf(&window))));
  EXPECT_EQ(window.size(), QSize(500, 300));
  EXPECT_TRUE(FrameOnScreen(&window));
  // The window starts 100 pixels before the right edge and is 400 wide, so about 300 pixels hang
  // outside until KeepOnScreen moves it without resizing it.
  window.setGeometry(area.right() - 100, area.top() + 50, 400, 200);
  EXPECT_FALSE(FrameOnScreen(&window));
  KeepOnScreen(&window);
  EXPECT_TRUE(FrameOnScreen(&window));
  EXPECT_EQ(window.size(), QSize(400, 200));
}

TEST(SuiteIcons, GeneralPicturesComeFromTheThemeOrTheCompiledInCopies) {
  App();
  InitIconTheme();
  EXPECT_FALSE(ThemeIcon("document-open").isNull());
  const QString theme = QIcon::themeName();
  // A desktop whose theme lacks the picture (or has no theme) still gets it.
  QIcon::setThemeName(QStringLiteral("no-such-theme"));
  const QIcon copy = ThemeIcon("zoom-in");
  // The theme name is put back before the assertion, which would otherwise leave the function with
  // the unknown theme still set.
  QIcon::setThemeName(theme);
  ASSERT_FALSE(copy.isNull());
  const QImage image = copy.pixmap(22, 22).toImage();
  // An icon can be non-null and still paint nothing, so the pixels that are not fully transparent
  // are counted.
  int painted = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
  EXPECT_GT(painted, 20) << "the compiled-in SVG renders (needs Qt's SVG icon engine)";
}

TEST(SuiteIcons, DrawnPicturesAreCrispAtEverySizeAndRatio) {
  App();
  const QIcon icon = DrawnIcon([](QPainter& painter, const QRectF& box) {
    painter.fillRect(box.adjusted(1, 1, -1, -1), Qt::black);
  });
  for (int size : {16, 24}) {
    const QPixmap plain = icon.pixmap(QSize(size, size), 1.0);
    // Ratio 2 asks for twice the pixels in each direction: size 16 must give a 32 by 32 pixmap.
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
    // Action 7 alone gets no picture, so it must be the one name reported.
    if (i != 7) action->setIcon(ThemeIcon("edit-copy"));
  }
  ShowPicturesOnly(bar);
  EXPECT_EQ(bar->actions()[3]->toolTip(), QStringLiteral("Action 3"));
  EXPECT_EQ(bar->actions()[3]->statusTip(), QStringLiteral("Action 3"));
  EXPECT_EQ(ToolBarActionsWithoutIcon(&window), QStringList{QStringLiteral("Action 7")});

  window.resize(1200, 300);
  window.show();
  // The bar is laid out while events are processed, so the overflow is asked for only after each
  // resize has been handled.
  QApplication::processEvents();
  EXPECT_TRUE(ToolBarActionsInOverflow(&window).isEmpty());
  window.resize(300, 300);
  QApplication::processEvents();
  const QStringList hidden = ToolBarActionsInOverflow(&window);
  EXPECT_FALSE(hidden.isEmpty());
  // Actions drop out from the end of the bar: the last is hidden first and the first stays
  // visible.
  EXPECT_TRUE(hidden.contains(QStringLiteral("Action 29")));
  EXPECT_FALSE(hidden.contains(QStringLiteral("Action 0")));
}
