// Pictures of the three pages and the guide:
// VORP_SCREENSHOT_DIR=<dir> xvfb-run -a vorp_tests --gtest_filter=VorpScreenshot.*
// (without the variable nothing is written).

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <cstdlib>

#include "micro/vorp/Guide.h"
#include "tests/micro/vorp/VorpTestKit.h"

namespace {

using namespace vorptest;
using vex8::vorp::TMainWindow;

TEST(VorpScreenshot, Pages) {
  const char* dir = std::getenv("VORP_SCREENSHOT_DIR");
  TVorp v;
  v.F().resize(1024, 720);
  v.F().show();
  v.F().Editor()->setPlainText(QStringLiteral(
      "; Counts the input port IA up into OA\nLOOP:  IN   A,(5)     ; read IA\n       INC  A\n       OUT  (9),A\n"
      "       LD   (8000H),A\n       JP   LOOP"));
  v.Trigger("ProjectAssemble");
  QTest::qWait(20);
  const std::pair<int, const char*> pages[] = {{TMainWindow::kBoardPage, "vorp-board.png"},
                                               {TMainWindow::kEditorPage, "vorp-editor.png"},
                                               {TMainWindow::kDebuggerPage, "vorp-debugger.png"}};
  for (auto [page, name] : pages) {
    v.F().Pages()->setCurrentIndex(page);
    EXPECT_EQ(v.F().Pages()->currentIndex(), page);
    QTest::qWait(20);
    const QPixmap shot = v.F().grab();
    EXPECT_FALSE(shot.isNull());
    if (dir) shot.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
  }
  // The object-code popup over the selected row.
  QTableView* code = v.F().Debugger()->CodeView();
  const QRect row = code->visualRect(code->model()->index(2, 3));
  QTest::mouseClick(code->viewport(), Qt::LeftButton, {}, row.center());
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, row.center(), code->viewport()->mapToGlobal(row.center()));
  QApplication::sendEvent(code->viewport(), &menuEvent);
  QTest::qWait(20);
  ASSERT_TRUE(v.F().Popup("Code")->isVisible());
  if (dir) v.F().Popup("Code")->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/vorp-popup-code.png"));
  v.F().Popup("Code")->close();
  v.F().Pages()->setCurrentIndex(TMainWindow::kEditorPage);
  v.Trigger("HelpGuide");
  v.F().Guide()->Tabs()->setCurrentIndex(13);
  v.F().Guide()->resize(800, 500);
  QTest::qWait(20);
  if (dir) v.F().Guide()->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/vorp-guide.png"));
}

// The debugger page at the window's default size, with the screen round
// it (under X: the window as the window manager framed it), named after the
// screen's size: VORP_SCREENSHOT_DIR=<dir> with an X server of that size.
TEST(VorpScreenshot, DebuggerPageAtTheDefaultSize) {
  const char* dir = std::getenv("VORP_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "VORP_SCREENSHOT_DIR not set";
  TVorp v;
  v.Form->setAttribute(Qt::WA_Resized, false);  // the size it takes by itself
  v.F().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.F()));
  v.WriteFile("wide.vx8", {"SEGMENTS EQU 9", "START:  LD   SP,0FFFFH", "        LD   IX,1234H", "LONGLOOP: IN A,(5)",
                           "        OUT  (SEGMENTS),A", "        LD   (IX+7FH),0FFH", "        LD   (8000H),A",
                           "        JP   LONGLOOP"});
  v.FileAnswers = {v.Path("wide.vx8")};
  v.Trigger("FileOpen");
  v.Trigger("ProjectDebug");
  for (int i = 0; i < 3; ++i) v.Trigger("EmuStep");
  v.WaitStopped();
  QTest::qWait(300);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QSize size = screen->geometry().size();
  screen->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                             QStringLiteral("/vorp-default-debugger-%1x%2.png").arg(size.width()).arg(size.height()));
}

}  // namespace
