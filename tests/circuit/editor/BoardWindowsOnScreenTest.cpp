// A VEX8 board's six debugger windows on 1280 x 800, 1024 x 768 and 960 x
// 540 (1920 x 1080 at twice the scale) screens, and on a 1920 x 1080 X
// display at twice the scale under a window manager,
// opened from the main window's menu as a student opens them: they lie on
// the screen, stay off the main window's bars and off the circuit, and do
// not pile on each other.

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <cstdlib>

#include "circuit/database/AuxData.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "tests/common/DesktopSession.h"
#include "tests/common/LayoutFaults.h"
#include "tests/common/OtherScreen.h"
#include "suite/ui/ScreenPlace.h"
#include "circuit/editor/BoardWindow.h"

namespace {

using namespace editortest;

// The page zoomed out so that the board, its switch and its LED fill a part
// of it.
constexpr int kZoom = 3;

std::string Text(const QRect& r) { return testing_support::RectText(r).toStdString(); }

class BoardOnScreen : public TEditorFixture {
 protected:
  // The main window where it opens by itself: 1000 x 720 in the middle of
  // the screen, or what of it fits.
  void PlaceMainWindowAsItOpens() {
    QRect inner(QPoint(0, 0), QSize(1000, 720));
    inner.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    suite::PlaceOnScreen(&Form(), inner);
    Pump();
  }
  // A board near the top left of the page, a switch at its left, an LED on
  // its OA line 0, a program loaded unless told not to (the windows then
  // show " Code not assembled! " beside their titles).
  TDigitComp* BuildCircuit(bool withProgram = true) {
    TDigitComp* board = Place("CmpCPUBoard", {60, 50});
    EXPECT_TRUE(board);
    if (!board) return nullptr;
    const TGridPoint oa0 = zelktest::PinAt(*board, 44);
    TDigitComp* led = Place("CmpOutputBit", {board->Bounds.Right + 30, oa0.Y + 16});
    EXPECT_TRUE(led);
    if (led) {
      const TGridPoint in = PinFrom(*led, 0);
      DrawWire({oa0, {oa0.X, in.Y}, in});
    }
    switch_ = Place("CmpInputSwitch", {board->Bounds.Left - 20, board->Bounds.Top + 20});
    EXPECT_TRUE(switch_);
    Click(RegionPoint(*board, zelk::TVEX8Region::Processor));
    if (withProgram) {
      FileAnswers().push_back(Source("led.vx8", {"      LD A,1", "      OUT (0),A", "STOP: JP STOP ; a comment"}));
      Form().Action("SimVEX8LoadFlashROM")->trigger();
    }
    Pump();
    return board;
  }
  // The circuit as drawn, on the screen.
  QRect CircuitOnScreen() {
    TGridRect d;
    if (!Db().GetBoundingRect(TObjectScope::All, d)) return {};
    const TPixelPoint a = Form().GridToPixel({d.Left, d.Top}), b = Form().GridToPixel({d.Right, d.Bottom});
    QWidget* canvas = Form().Canvas();
    const QRect r(canvas->mapToGlobal(QPoint(a.X, a.Y)), canvas->mapToGlobal(QPoint(b.X, b.Y)));
    QWidget* view = Form().ScrollBox()->viewport();
    return r.intersected(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
  }
  // The menu bar and the tool bars, on the screen.
  QRect BarsOnScreen() {
    QRect bars(Form().menuBar()->mapToGlobal(QPoint(0, 0)), Form().menuBar()->size());
    for (QToolBar* bar : Form().findChildren<QToolBar*>())
      if (bar->isVisible()) bars |= QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    return bars;
  }
  QRect SwitchOnScreen() {
    const TPixelPoint a = Form().GridToPixel({switch_->Bounds.Left, switch_->Bounds.Top});
    const TPixelPoint b = Form().GridToPixel({switch_->Bounds.Right, switch_->Bounds.Bottom});
    return QRect(Form().Canvas()->mapToGlobal(QPoint(a.X, a.Y)), Form().Canvas()->mapToGlobal(QPoint(b.X, b.Y)));
  }
  void OpenTheSixAndCheck(bool withProgram, const char* picture);
  TDigitComp* switch_ = nullptr;
};

// The six opened from the menu, one after the other: on the screen, off
// the bars, the switch and each other; one closed and opened again comes
// back where it was.
void BoardOnScreen::OpenTheSixAndCheck(bool withProgram, const char* picture) {
  PlaceMainWindowAsItOpens();
  Form().SetZoomLevel(kZoom);
  TDigitComp* board = BuildCircuit(withProgram);
  ASSERT_TRUE(board);
  auto* window = dynamic_cast<TBoardWindow*>(BoardWindowOf(*board));
  ASSERT_NE(window, nullptr);
  const bool framedLater = QGuiApplication::platformName() == QStringLiteral("xcb");
  for (const char* action : {"SimVEX8ShowObjectCode", "SimVEX8ShowRegisters", "SimVEX8ShowMemory", "SimVEX8ShowPorts",
                             "SimVEX8SourceCode", "SimVEX8ShowSymTable"}) {
    Click(RegionPoint(*board, zelk::TVEX8Region::Processor));
    Form().Action(action)->trigger();
    Pump();
    // A window manager frames each before the student picks the next.
    if (framedLater) QTest::qWait(300);
  }
  QTest::qWait(250);  // the window manager's framing, where there is one
  if (framedLater) {
    // Each window placed again once framed, and kept on the screen after.
    testing_support::WaitFor(
        [window] {
          for (int w = 0; w < 6; ++w)
            if (!suite::FrameKnown(window->Floating(w)) || suite::PlacementPending(window->Floating(w))) return false;
          return true;
        },
        10000);
    QTest::qWait(500);
  }
  const QRect circuit = CircuitOnScreen(), bars = BarsOnScreen(), input = SwitchOnScreen();
  int64_t covered = 0;
  std::vector<QRect> frames;
  for (int w = 0; w < 6; ++w) {
    vex8::ui::TFloatingWindow* f = window->Floating(w);
    ASSERT_TRUE(f->isVisible()) << w;
    const QRect g = f->frameGeometry();
    EXPECT_TRUE(suite::FrameOnScreen(f)) << w << " at " << Text(g);
    EXPECT_FALSE(g.intersects(bars)) << w << " at " << Text(g) << " covers the bars at " << Text(bars);
    // (On 960 x 540 the page is too small to keep every window off it.)
    if (QGuiApplication::primaryScreen()->availableGeometry().width() >= 1024) {
      EXPECT_FALSE(g.intersects(input)) << w << " at " << Text(g) << " covers the switch at " << Text(input);
    }
    for (size_t k = 0; k < frames.size(); ++k)
      EXPECT_FALSE(g.intersects(frames[k])) << w << " at " << Text(g) << " covers " << k << " at " << Text(frames[k]);
    frames.push_back(g);
    const QRect common = g.intersected(circuit);
    if (!common.isEmpty()) covered += int64_t{common.width()} * common.height();
  }
  if (framedLater) {
    // As the window manager framed them, in the display's own pixels.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
    const testing_support::TDesktopSession display(qEnvironmentVariable("DISPLAY"), pixels);
    std::vector<QRect> drawn;
    for (int w = 0; w < 6; ++w) {
      const QRect f = display.FrameRect(std::to_string(window->Floating(w)->winId()));
      ASSERT_FALSE(f.isEmpty()) << w;
      EXPECT_TRUE(QRect(QPoint(0, 0), pixels).contains(f)) << w << "'s frame at " << Text(f) << " leaves the screen";
      for (size_t k = 0; k < drawn.size(); ++k)
        EXPECT_FALSE(f.intersects(drawn[k]))
            << w << "'s frame at " << Text(f) << " covers " << k << "'s at " << Text(drawn[k]);
      drawn.push_back(f);
    }
  }
  // Where the screen has room beside the main window, most of the circuit
  // stays in sight (on 1024 x 768 the main window fills the screen: six
  // windows there cover much of the page, but not the switch).
  if (QGuiApplication::primaryScreen()->availableGeometry().width() >= 1280) {
    EXPECT_LE(covered * 5, int64_t{circuit.width()} * circuit.height()) << "circuit at " << Text(circuit);
  }
  // Closed and opened again, a window comes back where it was.
  vex8::ui::TFloatingWindow* code = window->Floating(2);
  const QRect place = code->geometry();
  code->close();
  Click(RegionPoint(*board, zelk::TVEX8Region::Processor));
  Form().Action("SimVEX8ShowObjectCode")->trigger();
  Pump();
  EXPECT_EQ(code->geometry(), place);
  if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR"); dir && picture) {
    QTest::qWait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen->devicePixelRatio();
    const QSize size = screen->geometry().size() * scale;
    screen->grabWindow(0).save(QString::fromLocal8Bit(dir) + QLatin1Char('/') +
                               QString::fromLatin1(picture).arg(size.width()).arg(size.height()).arg(scale));
  }
}

// Run only in the processes of the tests below, whose screens are 1280 x
// 800, 1024 x 768 and 960 x 540, or an X display at twice the scale.
TEST_F(BoardOnScreen, DISABLED_SixWindowsOpenedFromTheMenu) {
  OpenTheSixAndCheck(true, QGuiApplication::primaryScreen()->devicePixelRatio() == 1
                               ? "board-windows-%1x%2.png"
                               : "zelk-debugger-windows-program-scale%3-%1x%2.png");
}

// With no program, each window's title panel carries " Code not
// assembled! ", which widens it.
TEST_F(BoardOnScreen, DISABLED_SixWindowsOfABoardWithNoProgram) {
  OpenTheSixAndCheck(false, QGuiApplication::primaryScreen()->devicePixelRatio() == 1
                                ? nullptr
                                : "zelk-debugger-windows-scale%3-%1x%2.png");
}

// The arrangement itself, on a plain area.
TEST(BoardWindowsOnScreen, TilesOffTheTakenPartsAndEachOtherThenCascades) {
  using TReq = TBoardWindow::TTileRequest;
  const QRect area(0, 0, 1000, 700), small(0, 0, 1024, 768);
  const std::vector<QRect> bars = {QRect(0, 0, 1000, 100)}, smallBars = {QRect(0, 0, 1024, 117)};
  struct TCase {
    const char* Name;
    QRect Area;
    std::vector<QRect> Taken;
    std::vector<TBoardWindow::TAvoid> Avoid;
    std::vector<TReq> Windows;
    bool AllBeside;  // every window finds room
  };
  const TCase cases[] = {
      {"room for all at their size",
       area,
       bars,
       {},
       {{{300, 200}, {300, 200}}, {{400, 300}, {300, 150}}, {{200, 200}, {200, 100}}},
       true},
      {"off a circuit where there is room",
       area,
       bars,
       {{QRect(0, 100, 400, 300), 1}},
       {{{300, 200}, {300, 200}}, {{400, 300}, {300, 150}}},
       true},
      {"smaller to fit", area, bars, {}, {{{900, 400}, {500, 200}}, {{900, 400}, {500, 200}}}, true},
      // Frames as a window manager draws them, a circuit at the left.
      {"a board's six on a 1024 x 768 screen",
       small,
       smallBars,
       {{QRect(40, 150, 260, 200), 1}},
       {{{327, 260}, {263, 260}},
        {{436, 197}, {372, 197}},
        {{435, 349}, {235, 203}},
        {{542, 349}, {348, 203}},
        {{260, 343}, {260, 251}},
        {{361, 371}, {361, 225}}},
       true},
      {"no room: cascaded",
       area,
       bars,
       {},
       {{{900, 650}, {800, 650}}, {{900, 650}, {800, 650}}, {{900, 650}, {800, 650}}},
       false},
  };
  for (const TCase& c : cases) {
    const std::vector<QRect> frames = TBoardWindow::TileWindows(c.Area, c.Taken, c.Avoid, c.Windows, 6);
    ASSERT_EQ(frames.size(), c.Windows.size()) << c.Name;
    for (size_t i = 0; i < frames.size(); ++i) {
      const QRect& f = frames[i];
      EXPECT_TRUE(c.Area.contains(f)) << c.Name << " " << i << " at " << Text(f);
      EXPECT_LE(f.width(), c.Windows[i].Preferred.width()) << c.Name << " " << i;
      EXPECT_LE(f.height(), c.Windows[i].Preferred.height()) << c.Name << " " << i;
      if (!c.AllBeside) continue;
      EXPECT_GE(f.width(), c.Windows[i].Smallest.width()) << c.Name << " " << i;
      EXPECT_GE(f.height(), c.Windows[i].Smallest.height()) << c.Name << " " << i;
      for (const QRect& t : c.Taken) EXPECT_FALSE(f.intersects(t)) << c.Name << " " << i << " at " << Text(f);
      for (const TBoardWindow::TAvoid& a : c.Avoid)
        EXPECT_FALSE(f.intersects(a.Rect)) << c.Name << " " << i << " at " << Text(f);
      for (size_t k = 0; k < i; ++k) EXPECT_FALSE(f.intersects(frames[k])) << c.Name << " " << i << " and " << k;
    }
    if (!c.AllBeside) {
      // One over the other off the bars, each title bar below the one
      // before, the last in the lower right corner.
      for (const QRect& f : frames)
        for (const QRect& t : c.Taken) EXPECT_FALSE(f.intersects(t)) << c.Name << " at " << Text(f);
      for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GE(frames[i].top() - frames[i - 1].top(), 20) << c.Name << " " << i;
        EXPECT_GE(frames[i].left() - frames[i - 1].left(), 20) << c.Name << " " << i;
      }
      EXPECT_EQ(frames.back().bottomRight(), c.Area.bottomRight()) << c.Name;
    }
  }
}

// A circuit file keeps the places the user saw: a window never shown has
// none (it finds one when it first shows, on whatever screen that is); a
// place read back is where the window shows.
TEST_F(BoardOnScreen, OnlyShownWindowsSaveTheirPlaces) {
  TDigitComp* board = Place("CmpCPUBoard", {100, 80});
  ASSERT_TRUE(board);
  auto* window = dynamic_cast<TBoardWindow*>(BoardWindowOf(*board));
  ASSERT_NE(window, nullptr);
  window->ShowWindow(vex8::TBoardWindowKind::Registers);
  Pump();
  TVEX8WindowsPlacement saved;
  window->SaveWindowsPlacement(saved);
  const QRect registers = window->Floating(0)->geometry();
  EXPECT_EQ(saved.Windows[0], (TVEX8WindowPlace{registers.left(), registers.top(), -1, -1, true}));
  for (size_t w = 1; w < 6; ++w) EXPECT_EQ(saved.Windows[w], (TVEX8WindowPlace{-1, -1, -1, -1, true})) << w;

  TDigitComp* other = Place("CmpCPUBoard", {100, 220});
  ASSERT_TRUE(other);
  auto* second = dynamic_cast<TBoardWindow*>(BoardWindowOf(*other));
  ASSERT_NE(second, nullptr);
  TVEX8WindowsPlacement restored;
  restored.Windows[1] = {40, 200, 420, 260, true};
  second->RestoreWindowsPlacement(restored);
  second->ShowWindow(vex8::TBoardWindowKind::Memory);
  Pump();
  EXPECT_EQ(second->Floating(1)->geometry(), QRect(40, 200, 420, 260));
}

TEST(BoardWindowsOnScreen, SixWindowsTiledOn1280x800) {
  zelktest::App();
  const testing_support::TOtherScreenRun run =
      testing_support::RunOnScreenOfSize(QStringLiteral("BoardOnScreen.*"), 1280, 800);
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}

TEST(BoardWindowsOnScreen, SixWindowsTiledOn1024x768) {
  zelktest::App();
  const testing_support::TOtherScreenRun run =
      testing_support::RunOnScreenOfSize(QStringLiteral("BoardOnScreen.*"), 1024, 768);
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}

// 1920 x 1080 at twice the scale.
TEST(BoardWindowsOnScreen, SixWindowsTiledOn960x540) {
  zelktest::App();
  const testing_support::TOtherScreenRun run =
      testing_support::RunOnScreenOfSize(QStringLiteral("BoardOnScreen.*"), 960, 540);
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}

// The same six on a 1920 x 1080 X display at twice the scale, framed by a
// window manager as a student sees them.
TEST(BoardWindowsOnScreen, SixWindowsFramedByAWindowManagerOn1920x1080AtTwiceTheScale) {
  zelktest::App();
  ASSERT_TRUE(testing_support::TDesktopSession::ToolsPresent());
  const testing_support::TDesktopSession desktop(QSize(1920, 1080));
  ASSERT_TRUE(desktop.Ready()) << desktop.Why();
  const testing_support::TOtherScreenRun run = testing_support::RunOnScreenOfSize(
      QStringLiteral("BoardOnScreen.DISABLED_SixWindows*"), 960, 540,
      {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + desktop.Display(),
       QStringLiteral("QT_SCALE_FACTOR=2"), QStringLiteral("ASAN_OPTIONS=detect_leaks=0")});
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}

}  // namespace
