// The main window: creation and close, the busy bracket and a forced close,
// the page, the zoom levels and View All, the document commands, pictures,
// printouts, status messages and suite commands.

#include <gtest/gtest.h>

#include <QMenu>

#include <QDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using namespace zelk;
using namespace zelk::ui;
using zelktest::TTestWindow;
using TScope = TRenderScope;

// Drives the main window from outside, by direct calls, menu actions, suite command texts and real
// close events, and checks what comes out in the document, the widgets, the settings file and the
// recorded message boxes. The window under test mostly comes from TTestWindow, which stands
// between it and the user: FileAnswers holds the replies of file dialogs, Boxes->Answers those of
// message boxes, and an empty FileAnswers counts as a cancelled dialog. Replies must therefore be
// queued before the call that asks for them. The fixture lends each case a temporary settings file
// and a temporary folder. Many cases are sequences in which a step starts from the zoom, file list
// or document left by the step before.
class MainWindow : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is built, so this runs ahead of each
  // test body.
  void SetUp() override { zelktest::App(); }

  // Shows the window at a fixed size and lets it lay out.
  static void ShowAt(TMainWindow& form, int width, int height) {
    form.resize(width, height);
    form.show();
    // Resizing and showing leave layout work in the event queue; until it has run, the scroll box
    // and its scroll bars may still report their old sizes.
    QCoreApplication::processEvents();
  }

  // The grid point under the centre of the scroll box.
  static TGridPoint CentrePoint(TMainWindow& form) {
    // The centre is taken from the whole scroll box, frame and scroll bars included, not from its
    // viewport. Mapping it to the canvas brings in the scroll position, and DrawingPixel then goes
    // from canvas to drawing pixels. The result is a snap point, so two calls agree when they fall
    // on the same snap step, even if they differ by a pixel or so.
    const QSize box = form.ScrollBox()->size();
    const QPoint c = form.Canvas()->mapFrom(form.ScrollBox(), QPoint(box.width() / 2, box.height() / 2));
    return PixelToSnapPoint(form.DrawingPixel(c.x(), c.y()), form.Pitch());
  }

  // As fixture members the settings file and the folder outlive a window declared in a test body,
  // so they are still there while that window is destroyed.
  zelktest::TTempSettings settings;
  testing_support::TTempDir files;
};

TEST_F(MainWindow, StartsWithANewCircuitAndClosesSavingItsSettings) {
  {
    // The inner block matters: QSettings writes its pending values at the latest in its
    // destructor, so the file is complete before the window below reads it.
    QSettings s(QString::fromStdString(settings.File().string()), QSettings::IniFormat);
    s.setValue(QStringLiteral("DefaultUser/m-Zlk/Setting/DefaultZoomLevel"), 7);
    s.setValue(QStringLiteral("DefaultUser/m-Zlk/Setting/PaperFormat"), 12);
    // The leading plus is part of the stored entry and marks it; GetRecentFile gives it back as a
    // separate flag.
    s.setValue(QStringLiteral("DefaultUser/m-Zlk/RecentsFiles/File_1"), QStringLiteral("+/tmp/lesson.pbs"));
  }
  TTestWindow w(true);
  TMainWindow& form = w.Form();
  EXPECT_EQ(CurrentDocument(), &form.CircuitDocument());
  EXPECT_EQ(form.windowTitle().toStdString(), "Digital Circuit Simulator - [Unnamed]");
  // 7 differs from the level 5 that a window starts with in the other cases, so it can only come
  // from the stored settings.
  EXPECT_EQ(form.CircuitDocument().GetZoom(), 7);
  // The stored number 12 is not taken over as it stands; the database ends up with format 4.
  EXPECT_EQ(form.Database().GetPaperFormat(), 4);  // A3
  EXPECT_EQ(form.PaperName(), "A3");
  EXPECT_EQ(form.StatusMessage(), "New circuit");
  EXPECT_TRUE(form.Action("ViewZoom7")->isChecked());
  EXPECT_FALSE(form.Action("ViewZoom5")->isChecked());
  // Hidden from the menus and tool bars; a suite command still runs it.
  for (QObject* o : form.Action("CircuitCompile")->associatedObjects()) EXPECT_EQ(qobject_cast<QMenu*>(o), nullptr);
  // One stored entry makes the first slot visible and leaves the second hidden. Slots and
  // RecentFiles both count from 1.
  EXPECT_TRUE(form.Action("FileMostRecent1")->isVisible());
  EXPECT_FALSE(form.Action("FileMostRecent2")->isVisible());
  EXPECT_EQ(form.Documents().RecentFiles()[1], "+/tmp/lesson.pbs");
  EXPECT_FALSE(w.Form().Settings().LastPathUsed.empty());
  EXPECT_NE(w.Form().Settings().VEX8BoardGuide_Path.find("HelpVORP/"), std::string::npos);
  // The working colours are prepared from the table of the settings.
  TColours expected;
  PrepareWorkingColours(w.Form().Settings().Colours, expected);
  EXPECT_EQ(form.ColourSet().Entries, expected.Entries);

  ShowAt(form, 800, 600);
  // Added after the start, so that the saved file must show a changed list: the new name in File_1
  // and the loaded one moved down to File_2.
  form.Documents().AddRecentFile("/tmp/other.pbs", false);
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(form.Closing());
  // The window is destroyed by hand while w is still in scope, so that the check for a null
  // current document can follow in the same test.
  w.Destroy();
  EXPECT_EQ(CurrentDocument(), nullptr);

  // A new QSettings object is opened after the window has gone, so the values read are those it
  // left behind, not the ones held by a live window.
  QSettings s(QString::fromStdString(settings.File().string()), QSettings::IniFormat);
  EXPECT_EQ(s.value(QStringLiteral("DefaultUser/m-Zlk/Setting/DefaultZoomLevel")).toInt(), 7);
  EXPECT_GT(s.value(QStringLiteral("DefaultUser/m-Zlk/Setting/MainForm_Width")).toInt(), 0);
  EXPECT_EQ(s.value(QStringLiteral("DefaultUser/m-Zlk/RecentsFiles/File_1")).toString().toStdString(),
            "/tmp/other.pbs");
  EXPECT_EQ(s.value(QStringLiteral("DefaultUser/m-Zlk/RecentsFiles/File_2")).toString().toStdString(),
            "+/tmp/lesson.pbs");
}

// The clock function holds a reference to now, so assigning to now moves the window's clock. Being
// declared before w, now also outlives it.
TEST_F(MainWindow, TheTickCountComesFromTheInjectedClock) {
  uint32_t now = 41;
  TTestWindow w(false, [&now] { return now; });
  EXPECT_EQ(w.Form().Host().TickCount(), 41u);
  // The value lies above the largest signed 32-bit number, so a signed step on the way would turn
  // it negative. The second read goes through the database's host, which must give the same clock
  // as the window's own.
  now = 0xFFFFFFF0u;  // the clock may wrap; the model sees what the clock says
  EXPECT_EQ(w.Db().CircuitHost().TickCount(), 0xFFFFFFF0u);
}

TEST_F(MainWindow, TheAnimationIsPacedOnTheInjectedClock) {
  uint32_t now = 0xFFFFFF00u;  // close to the wrap of the 32-bit count
  TTestWindow w(false, [&now] { return now; });
  zelktest::BuildDemoCircuit(w.Db());
  TSimulator& sim = w.Form().Simulator();
  sim.CompileNetwork();
  ASSERT_EQ(sim.StartInteractive(), TStopState::None);
  const int64_t period = sim.GetAnimationPeriod();
  // The clock has not moved since the start, so there is nothing to advance and the call returns
  // false, whatever its argument.
  EXPECT_FALSE(sim.AdvanceAnimationTime(1)) << "no time has passed";
  // 0xFFFFFF00 + 0x180 wraps to 0x80. The unsigned difference 0x80 - 0xFFFFFF00 is still 0x180, or
  // 384, while a plain comparison of the two counts would see time running backwards.
  now += 0x180;  // 384 ms later, across the wrap
  ASSERT_TRUE(sim.AdvanceAnimationTime(3));
  // The products come before the division, so that the integer division cuts off a remainder once.
  // With a period of 1000 the result would be 384 * 3 * 1000 / 2000 = 576.
  EXPECT_EQ(sim.GetAnimationTime(), 384 * 3 * period / 2000);
  sim.ClearNetwork();
}

// The settings are changed after the window has been built, so a copy made once at construction
// would fail here. The timer index of the settings appears as DefaultIntTimerRow on the database's
// side.
TEST_F(MainWindow, TheDatabaseReadsTheProgramSettings) {
  TTestWindow w;
  w.Form().Settings().DefaultClockTableIndex = 42;
  w.Form().Settings().UseAcousticMessage = false;
  w.Form().Settings().DefBoxText = "Note";
  w.Form().Settings().DefaultIntTimerIndex = 7;
  const zelk::TDatabaseSettings& seen = w.Db().CircuitHost().Options();
  EXPECT_EQ(seen.DefaultClockTableIndex, 42);
  EXPECT_FALSE(seen.UseAcousticMessage);
  EXPECT_EQ(seen.DefBoxText, "Note");
  EXPECT_EQ(seen.DefaultIntTimerRow, 7);
}

TEST_F(MainWindow, PageFollowsThePaperAndThePitch) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  struct TCaseType {
    int Paper;
    int32_t Pitch;
  } cases[] = {{2, 5}, {2, 1}, {5, 9}, {0, 3}};
  for (const TCaseType& c : cases) {
    form.Database().SetPaperFormat(c.Paper);
    form.CircuitDocument().SetZoom(c.Pitch);
    // The level must be in the document and the paper in the database before the scroll area is
    // set up, because the checks below read sizes and origins that depend on both.
    form.SetupScrollArea(c.Pitch);
    const TGridPoint paper = PaperSizeUnits(c.Paper);
    // The canvas has two pixels more than the paper in each direction, so at pitch 5 a paper 100
    // units wide would need 502 pixels.
    EXPECT_EQ(form.Canvas()->size(), QSize(paper.X * c.Pitch + 2, paper.Y * c.Pitch + 2)) << c.Paper;
    // The margin is 12 units on each side. At pitch 5 the drawing origin is at -60, the margin
    // line at 60, and the drawable area is the paper less 24 units each way.
    EXPECT_EQ(form.DrawingOrigin(), (TPixelPoint{-12 * c.Pitch, -12 * c.Pitch}));
    EXPECT_EQ(form.MarginRect(),
              (TPixelRect{12 * c.Pitch, 12 * c.Pitch, (paper.X - 12) * c.Pitch, (paper.Y - 12) * c.Pitch}));
    EXPECT_EQ(form.DrawableRect(), (TGridRect{0, 0, paper.X - 24, paper.Y - 24}));
    EXPECT_EQ(form.GridSpacing(), 2 * c.Pitch);
    // Unit 0 lies on the margin line.
    EXPECT_EQ(form.GridToPixel({0, 0}), (TPixelPoint{12 * c.Pitch, 12 * c.Pitch}));
  }
}

TEST_F(MainWindow, PaintsThePageTheGridAndTheCircuit) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  zelktest::BuildDemoCircuit(form.Database());
  ShowAt(form, 900, 700);
  form.Database().ClearSelection();
  // Grabbing renders the canvas itself, so the sampled coordinates are canvas pixels, the same
  // system that MarginRect and GridToPixel use.
  const QImage picture = form.Canvas()->grab(QRect(0, 0, 700, 500)).toImage();
  const int32_t p = form.Pitch();
  const TPixelRect m = form.MarginRect();
  // A grid line one snap step inside the margin, away from any object.
  EXPECT_EQ(picture.pixelColor(m.Left + 2 * p, m.Top + 3 * p + 1), QColor(0xE6, 0xE6, 0xE6));
  EXPECT_EQ(picture.pixelColor(m.Left + 2 * p + 1, m.Top + 3 * p + 1), QColor(Qt::white));
  // The page outline and the dotted margin.
  EXPECT_EQ(picture.pixelColor(0, 100), ToQtColour(DefaultCircuitColours()[2]));
  // Something is drawn where the first switch is.
  int inked = 0;
  const TPixelPoint sw = form.GridToPixel({20, 25});
  // Scans 12 units to the right along the switch's row, 60 pixels at pitch 5, and counts what is
  // neither paper nor grid line. The exact shape and colour of the symbol are left open.
  for (int dx = 0; dx < 12 * p; ++dx) {
    const QColor c = picture.pixelColor(sw.X + dx, sw.Y);
    inked += c != QColor(Qt::white) && c != QColor(0xE6, 0xE6, 0xE6);
  }
  EXPECT_GT(inked, 0);
  // With the grid off no grid line is painted.
  w.Form().Settings().DrawingGrid = false;
  const QImage plain = form.Canvas()->grab(QRect(0, 0, 700, 500)).toImage();
  EXPECT_EQ(plain.pixelColor(m.Left + 2 * p, m.Top + 3 * p + 1), QColor(Qt::white));
}

TEST_F(MainWindow, ZoomKeepsTheGridPointUnderTheCentre) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  form.Database().SetPaperFormat(5);  // A3 landscape: room to scroll at every level
  form.SetupScrollArea(form.Pitch());
  ShowAt(form, 900, 700);
  // Starts away from the page edges. Near an edge the scroll bars would be held at their limit and
  // the centre could not stay where it was.
  form.SetHorzScrollPosition(1200);
  form.SetVertScrollPosition(900);
  // An empty circuit: no correction, the centre stays at every step.
  using TMove = std::function<void(TMainWindow&)>;
  const TMove in = [](TMainWindow& f) { f.ZoomIn(); };
  const TMove out = [](TMainWindow& f) { f.ZoomOut(); };
  const auto toLevel = [](int n) -> TMove { return [n](TMainWindow& f) { f.SetZoomLevel(n); }; };
  // From level 5 the moves lead through 4, 3, 4, 7, 9, 8, 4, 2, 3 and 6, so single steps and jumps
  // are both covered, in both directions.
  const TMove moves[] = {out, out, in, toLevel(7), toLevel(9), out, toLevel(4), toLevel(2), in, toLevel(6)};
  for (const TMove& move : moves) {
    // Taken again before each move, so one step is compared with the next and rounding cannot add
    // up over the whole sequence.
    const TGridPoint before = CentrePoint(form);
    const int32_t level = form.Pitch();
    move(form);
    // A move that does not change the level has nothing to keep in place.
    if (form.Pitch() == level) continue;
    EXPECT_EQ(CentrePoint(form), before) << "from " << level << " to " << form.Pitch();
  }
}

TEST_F(MainWindow, ZoomLimitsAndTheZoomActions) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  ShowAt(form, 900, 700);
  form.SetZoomLevel(9);
  EXPECT_EQ(form.Pitch(), 9);
  EXPECT_FALSE(form.Action("ViewZoomIn")->isEnabled());
  EXPECT_FALSE(form.Action("ViewPointAndZoomIN")->isEnabled());
  EXPECT_TRUE(form.Action("ViewZoomOut")->isEnabled());
  // Remembered to show that a refused or repeated level leaves the view alone, and does not just
  // end at the same level after scrolling.
  const int h = form.HorzScrollPosition();
  form.ZoomIn();         // already at the top
  form.SetZoomLevel(9);  // the current level again
  EXPECT_EQ(form.Pitch(), 9);
  EXPECT_EQ(form.HorzScrollPosition(), h);
  form.SetZoomLevel(1);
  EXPECT_FALSE(form.Action("ViewZoomOut")->isEnabled());
  EXPECT_FALSE(form.Action("ViewPointAndZoomOUT")->isEnabled());
  EXPECT_TRUE(form.Action("ViewZoomIn")->isEnabled());
  form.ZoomOut();        // already at the bottom
  // Levels run from 1 to 9. Numbers outside are ignored, not moved to the nearest limit: from
  // level 1, a clamped 10 would have ended at 9.
  form.SetZoomLevel(0);  // no such levels
  form.SetZoomLevel(10);
  EXPECT_EQ(form.Pitch(), 1);
  // The level actions must stay exclusive: of the nine, just the one for the current level is
  // checked.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(form.Action("ViewZoom" + std::to_string(n))->isChecked(), n == 1) << n;
  // The zoom actions run the zoom.
  form.Action("ViewZoom4")->trigger();
  EXPECT_EQ(form.Pitch(), 4);
  form.Action("ViewZoomIn")->trigger();
  EXPECT_EQ(form.Pitch(), 5);
}

TEST_F(MainWindow, ZoomingInNearASmallDrawingKeepsAllOfItInView) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  zelktest::BuildDemoCircuit(form.Database());
  ShowAt(form, 1400, 900);
  form.SetZoomLevel(2);
  // Puts the view at the page's start, so that a small drawing lies to the left of the centre of
  // this wide window.
  form.ScrollToOrigin();
  const TGridRect d = zelktest::Extent(form.Database());
  // At level 2 the centre of the view lies right of the drawing: keeping it
  // at level 3 alone would push the drawing's left part out of view.
  ASSERT_GT(CentrePoint(form).X, d.Right);
  form.SetZoomLevel(3);
  // The view less the page margin holds the whole drawing.
  QWidget* client = form.ScrollBox()->viewport();
  const QPoint first = form.Canvas()->mapFrom(client, QPoint(0, 0));
  const QPoint last = form.Canvas()->mapFrom(client, QPoint(client->width(), client->height()));
  const TGridPoint v1 = PixelToGridPoint({first.x(), first.y()}, 3);
  // 72 pixels are 24 units at pitch 3, which is the 12 unit margin of both sides together.
  const TGridPoint v2 = PixelToGridPoint({last.x() - 72, last.y() - 72}, 3);
  // (The view is measured in snap steps: one unit of slack.)
  EXPECT_LE(v1.X, d.Left + 1);
  EXPECT_LE(v1.Y, d.Top + 1);
  EXPECT_GE(v2.X, d.Right - 1);
  EXPECT_GE(v2.Y, d.Bottom - 1);
}

TEST_F(MainWindow, ViewAllChoosesTheLevelByTheDrawingAndTheWindow) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  ShowAt(form, 900, 700);
  form.SetZoomLevel(3);
  // With no objects there is no extent to fit, so the level stays at 3.
  form.SetViewAll();  // an empty circuit changes nothing
  EXPECT_EQ(form.Pitch(), 3);
  zelktest::BuildDemoCircuit(form.Database());
  for (QSize size : {QSize(900, 700), QSize(1600, 1100), QSize(500, 400)}) {
    form.resize(size);
    QCoreApplication::processEvents();
    form.SetViewAll();
    const TGridRect d = zelktest::Extent(form.Database());
    const QSize box = form.ScrollBox()->size();
    // The expected level is computed from the drawing's extent and the scroll box less 32 pixels
    // each way. The window has to have been laid out at the new size first, hence the event
    // processing above.
    const int32_t level = ViewAllLevel(d.Right - d.Left, d.Bottom - d.Top, box.width() - 32, box.height() - 32);
    EXPECT_EQ(form.Pitch(), level) << size.width();
    // The drawing's left edge goes 5 pixels inside the view. With Left at 20 and level 4 that is
    // 80 + 48 - 5 = 123, where 48 is the page margin. If the bar ends earlier, its maximum is what
    // counts; the vertical position follows the same rule.
    EXPECT_EQ(form.HorzScrollPosition(),
              std::min(form.ScrollBox()->horizontalScrollBar()->maximum(), d.Left * level + 12 * level - 5));
    EXPECT_EQ(form.VertScrollPosition(),
              std::min(form.ScrollBox()->verticalScrollBar()->maximum(), d.Top * level + 12 * level - 5));
    EXPECT_TRUE(form.Action("ViewZoom" + std::to_string(level))->isChecked());
  }
}

TEST_F(MainWindow, SaveAsOpenAndTheRecentList) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  zelktest::BuildDemoCircuit(form.Database());
  const int objects = form.Database().ItemCount();
  ASSERT_TRUE(form.Database().Modified());
  const std::string path = (files.path() / "demo").string();
  // The name is given without an extension; the save adds .pbs, as the checks below expect.
  w.FileAnswers->push_back(path);
  // Save and Load return an outcome and ShowDocumentOutcome turns it into the user's messages and
  // a plain success flag, so the two calls go together.
  ASSERT_TRUE(form.ShowDocumentOutcome(form.Documents().Save(TMainWindow::TSaveKind::SaveAs)));
  EXPECT_TRUE(std::filesystem::exists(path + ".pbs"));
  EXPECT_FALSE(form.Database().Modified());
  EXPECT_EQ(form.windowTitle().toStdString(), "Digital Circuit Simulator - [demo.pbs]");
  EXPECT_EQ(form.Documents().RecentFiles()[1], path + ".pbs");
  EXPECT_EQ(w.Form().Settings().LastPathUsed, files.path().string());
  EXPECT_EQ(form.StatusMessage(), "Circuit \"demo.pbs\" saved");

  // The circuit was just saved and is not modified, so New can go ahead without the save question.
  form.NewCircuit();
  EXPECT_TRUE(form.Database().IsEmpty());
  EXPECT_EQ(form.windowTitle().toStdString(), "Digital Circuit Simulator - [Unnamed]");

  // Moves away from 5 first, so that the 5 expected after loading must come from the file and not
  // from the window.
  form.SetZoomLevel(8);
  form.OpenDownLoadFile(path + ".pbs", {.NotifyTitle = true});
  EXPECT_EQ(form.Database().ItemCount(), objects);
  EXPECT_FALSE(form.Database().Modified());
  EXPECT_EQ(form.Pitch(), 5);  // the zoom saved with the circuit
  EXPECT_EQ(form.StatusMessage(), "Circuit \"demo.pbs\" loaded");
  EXPECT_EQ(form.Documents().RecentFiles()[1], path + ".pbs");
  // The file was already first in the list after the save; opening it must not enter it twice.
  EXPECT_TRUE(form.Documents().RecentFiles()[2].empty());

  // A plain Save writes without a dialog now.
  form.Database().SetModified(true);
  ASSERT_TRUE(form.ShowDocumentOutcome(form.Documents().Save(TMainWindow::TSaveKind::Save)));
  EXPECT_TRUE(w.FileAnswers->empty());

  // The Open action asks for a name; a cancelled dialog changes nothing.
  form.Action("FileOpen")->trigger();
  EXPECT_EQ(form.Database().ItemCount(), objects);
}

TEST_F(MainWindow, AFileThatCannotBeReadLeavesAnEmptyUnnamedCircuit) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  const std::filesystem::path bad = files.path() / "broken.pbs";
  // The temporary stream is closed at the end of the statement, so the text is on disk before Load
  // opens the file.
  std::ofstream(bad) << "this is not a circuit file";
  EXPECT_FALSE(
      form.ShowDocumentOutcome(form.Documents().Load(bad.string(), {.Notice = suite::TTitleNotice::TellBrowser})));
  // The failed load leaves no trace of the bad file: no objects, no name in the title and no entry
  // in the recent list.
  EXPECT_TRUE(form.Database().IsEmpty());
  EXPECT_EQ(form.windowTitle().toStdString(), "Digital Circuit Simulator - [Unnamed]");
  EXPECT_TRUE(w.Boxes->Saw("Error loading the circuit file: \r\n\"broken.pbs\""));
  EXPECT_TRUE(form.Documents().RecentFiles()[1].empty());
}

TEST_F(MainWindow, AFailedSaveIsAFailureAndKeepsTheCircuit) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  zelktest::BuildDemoCircuit(form.Database());
  const int objects = form.Database().ItemCount();
  // The folder in the path does not exist, so the file cannot be created; this gives a write error
  // without touching permissions.
  const std::string unwritable = (files.path() / "no such folder" / "lost.pbs").string();
  w.FileAnswers->push_back(unwritable);
  EXPECT_FALSE(form.ShowDocumentOutcome(form.Documents().Save(TMainWindow::TSaveKind::SaveAs)));
  EXPECT_TRUE(form.Database().Modified());
  EXPECT_TRUE(w.Boxes->Saw("TZELKMainForm.SaveCircuit\r\n"));
  EXPECT_TRUE(form.Documents().RecentFiles()[1].empty());
  EXPECT_EQ(form.windowTitle().toStdString(), "Digital Circuit Simulator - [Unnamed]");

  // New asks to save, the save fails again: the circuit is not discarded.
  w.Boxes->Answers = {platform::IDYES};
  w.FileAnswers->push_back(unwritable);
  form.NewCircuit();
  EXPECT_EQ(form.Database().ItemCount(), objects);
  EXPECT_TRUE(form.Database().Modified());
  // Nor does a close go ahead.
  w.Boxes->Answers = {platform::IDYES};
  w.FileAnswers->push_back(unwritable);
  // A refused close is seen in the return value of close(), which is false when the window does
  // not accept the close event.
  EXPECT_FALSE(form.close());
  EXPECT_EQ(form.Database().ItemCount(), objects);
  // A cancelled save dialog is no save either.
  w.Boxes->Answers = {platform::IDYES};
  form.NewCircuit();
  EXPECT_EQ(form.Database().ItemCount(), objects);
  // Declining to save discards on purpose.
  w.Boxes->Answers = {platform::IDNO};
  form.NewCircuit();
  EXPECT_TRUE(form.Database().IsEmpty());
}

TEST_F(MainWindow, SavingAnEmptyCircuitWritesNothingAndSucceeds) {
  TTestWindow w;
  // Save has to return before it asks for a name. No name is queued, so a dialog would count as
  // cancelled, and success could not be reported.
  EXPECT_TRUE(w.Form().ShowDocumentOutcome(w.Form().Documents().Save(TMainWindow::TSaveKind::SaveAs)));
  EXPECT_TRUE(w.FileAnswers->empty());
  EXPECT_TRUE(w.Boxes->Boxes.empty());
}

TEST_F(MainWindow, UndoJournalIsEmptiedAfterASaveWhenAsked) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  zelktest::BuildDemoCircuit(form.Database());
  // With this setting off, a successful save also empties the undo list, which the building of the
  // demo circuit has filled.
  w.Form().Settings().UndoAfterSave = false;
  w.FileAnswers->push_back((files.path() / "u.pbs").string());
  ASSERT_TRUE(form.ShowDocumentOutcome(form.Documents().Save(TMainWindow::TSaveKind::SaveAs)));
  EXPECT_TRUE(form.Database().UndoListIsEmpty());
}

TEST_F(MainWindow, TheSaveQuestionCanKeepTheWindowOpen) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  ShowAt(form, 700, 500);
  zelktest::BuildDemoCircuit(form.Database());
  // Cancel differs from No: it stops the close and keeps the circuit, whereas No further down lets
  // the close go on without saving.
  w.Boxes->Answers = {platform::IDCANCEL};
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  ASSERT_FALSE(w.Boxes->Boxes.empty());
  EXPECT_EQ(w.Boxes->Boxes.back().Text,
            "Current file \"Unnamed\" has been modified!\rWould you save it, before to continue?");
  EXPECT_EQ(w.Boxes->Boxes.back().Flags, platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
  w.Boxes->Answers = {platform::IDNO};
  EXPECT_TRUE(form.close());
}

TEST_F(MainWindow, BusyBracketRefusesACloseUnlessForced) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  ShowAt(form, 700, 500);
  // BeginBusy returns whether the program was busy already. False means that the caller now holds
  // the bracket and has to call EndBusy; true means that someone else holds it.
  EXPECT_FALSE(form.BeginBusy());
  EXPECT_TRUE(form.BeginBusy());  // a second command finds the program busy
  form.Action("ViewZoom2")->trigger();
  EXPECT_EQ(form.Pitch(), 5) << "a busy program runs no command";
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  // One EndBusy frees the program although BeginBusy was called twice: the bracket is a flag and
  // not a counter. A caller that was told true must therefore not call EndBusy.
  form.EndBusy();
  form.Action("ViewZoom2")->trigger();
  EXPECT_EQ(form.Pitch(), 2);
  EXPECT_TRUE(form.close());
}

TEST_F(MainWindow, AForcedCloseEndsTheOpenDialogBeforeTheDocumentGoes) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  ShowAt(form, 700, 500);
  zelktest::BuildDemoCircuit(form.Database());
  const int objects = form.Database().ItemCount();
  *w.Keys = Qt::ControlModifier | Qt::ShiftModifier;
  w.Boxes->Answers = {platform::IDNO};  // the save question still comes, after the dialog

  // A command holds the bracket and shows a modal dialog; the user forces a
  // close while it is open.
  ASSERT_FALSE(form.BeginBusy());
  // Stands for the dialog of a running command. Being modal, its exec() runs a nested event loop
  // on top of that command, and the close arrives inside this loop.
  QDialog dialog(&form);
  dialog.setModal(true);
  // Starts as true, so that the false expected below must have been set by the close in the timer.
  bool closeReturned = true;
  QTimer::singleShot(50, &form, [&] { closeReturned = form.close(); });
  // A safety net that keeps the test from hanging. Its code 99 cannot be mistaken for
  // QDialog::Rejected, so the check on the result fails if this timer had to end the dialog.
  QTimer::singleShot(5000, &dialog, [&] { dialog.done(99); });  // only if the close did not end it
  const int result = dialog.exec();
  EXPECT_EQ(result, QDialog::Rejected);
  // The forced close ends the dialog but is itself refused for the moment. Destroying the document
  // here would pull it away from the command that is still on the stack below exec().
  EXPECT_FALSE(closeReturned);
  // The command goes on with its document intact.
  EXPECT_EQ(CurrentDocument(), &form.CircuitDocument());
  EXPECT_EQ(form.Database().ItemCount(), objects);
  EXPECT_TRUE(form.isVisible());
  form.EndBusy();
  // Now the close comes back and goes through the save question.
  for (int i = 0; i < 50 && form.isVisible(); ++i) QTest::qWait(10);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Closing());
  EXPECT_TRUE(w.Boxes->Saw("has been modified!"));
}

TEST_F(MainWindow, RecentFilesMoveToTheFrontAndTheNinthDropsTheLast) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  // Each name goes to the front, so after eight calls f8 is in slot 1 and f1, the oldest, is in
  // slot 8, the last one.
  for (int i = 1; i <= 8; ++i) form.Documents().AddRecentFile("/c/f" + std::to_string(i) + ".pbs", false);
  EXPECT_EQ(form.Documents().RecentFiles()[1], "/c/f8.pbs");
  EXPECT_EQ(form.Documents().RecentFiles()[8], "/c/f1.pbs");
  // File names are case sensitive: another case is another file.
  form.Documents().AddRecentFile("/C/F3.PBS", false);
  EXPECT_EQ(form.Documents().RecentFiles()[1], "/C/F3.PBS");
  EXPECT_EQ(form.Documents().RecentFiles()[2], "/c/f8.pbs");
  EXPECT_EQ(form.Documents().RecentFiles()[7], "/c/f3.pbs");
  EXPECT_EQ(form.Documents().RecentFiles()[8], "/c/f2.pbs");  // f1 dropped
  // A known name is taken out of its old place before it goes to the front. The list stays at
  // eight and nothing drops off, so f2 is still in slot 8.
  form.Documents().AddRecentFile("/c/f6.pbs", false);         // already there: moves up
  EXPECT_EQ(form.Documents().RecentFiles()[1], "/c/f6.pbs");
  EXPECT_EQ(form.Documents().RecentFiles()[2], "/C/F3.PBS");
  EXPECT_EQ(form.Documents().RecentFiles()[8], "/c/f2.pbs");
  // The mark is part of the comparison, so the plain f3 does not count as the same entry. It is
  // pushed from slot 7 to slot 8, and f2 falls out.
  form.Documents().AddRecentFile("/c/f3.pbs", true);  // marked: another entry
  EXPECT_EQ(form.Documents().RecentFiles()[1], "+/c/f3.pbs");
  EXPECT_EQ(form.Documents().RecentFiles()[2], "/c/f6.pbs");
  EXPECT_EQ(form.Documents().RecentFiles()[8], "/c/f3.pbs");  // f2 dropped
  // An empty name is ignored and the list stays as it was.
  form.Documents().AddRecentFile("", false);
  EXPECT_EQ(form.Documents().RecentFiles()[1], "+/c/f3.pbs");

  bool marked = false;
  std::string name;
  form.Documents().GetRecentFile(1, marked, name);
  EXPECT_TRUE(marked);
  EXPECT_EQ(name, "/c/f3.pbs");
  // The menu texts are made from the list by this call. They show the bare file name, while the
  // full path goes into the tool tip, both without the plus mark.
  form.UpdateRecentMenu();
  EXPECT_EQ(form.Action("FileMostRecent1")->text().toStdString(), "&1  f3.pbs");
  EXPECT_EQ(form.Action("FileMostRecent1")->toolTip().toStdString(), "Open:  \"/c/f3.pbs\"");
  EXPECT_FALSE(form.Action("NoRecentFile")->isVisible());
}

TEST_F(MainWindow, PicturesAreWrittenAndOversizedOnesRefused) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  const std::string png = (files.path() / "c.png").string();
  EXPECT_FALSE(form.SaveCircuitImage(png, 3, false));
  EXPECT_EQ(form.StatusMessage(), "Circuit database is void!");

  zelktest::BuildDemoCircuit(form.Database());
  for (auto [name, scale] : {std::pair<const char*, int>{"c.png", 3}, {"c.bmp", 2}}) {
    // Three units round the drawing, the names beside the symbols included.
    TGridRect d;
    // The bounds are asked for at the scale of the picture, since they include the drawn names as
    // well as the symbols.
    ASSERT_TRUE(form.Engine().DrawnBoundingRect(form.Database(), TObjectScope::All, scale, d));
    const std::string path = (files.path() / name).string();
    ASSERT_TRUE(form.SaveCircuitImage(path, scale, false)) << name;
    const QImage read(QString::fromStdString(path));
    // Three units on each side make six. A drawing 40 units wide at scale 3 gives (40 + 6) * 3 =
    // 138 pixels.
    EXPECT_EQ(read.size(), QSize((d.Right - d.Left + 6) * scale, (d.Bottom - d.Top + 6) * scale)) << name;
  }
  // A copy, not a reference: the monochrome picture works with other colours for a while, and the
  // comparison needs the state from before.
  const TColours before = form.ColourSet();
  ASSERT_TRUE(form.SaveCircuitImage((files.path() / "mono.png").string(), 2, true));
  EXPECT_EQ(form.ColourSet().Entries, before.Entries) << "the working colours come back";
  const QImage mono(QString::fromStdString((files.path() / "mono.png").string()));
  for (int y = 0; y < mono.height(); y += 3)
    for (int x = 0; x < mono.width(); x += 3) {
      // Sampling each third pixel both ways is enough to catch colours and the grey tones of
      // smoothed edges, as just pure black and pure white pass.
      const QRgb c = mono.pixel(x, y);
      ASSERT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x << "," << y;
    }

  // An object far beyond the paper makes a picture no machine can hold.
  TDigitComp* far = zelktest::Insert(form.Database(), kindSwitch, {100, 100});
  ASSERT_NE(far, nullptr);
  // Writing the position directly goes round the normal editing calls. The pin coordinates, the
  // bounding rectangle and the index entry are derived from it, so the three calls below bring
  // them up to date.
  far->P1 = {90000, 90000};
  form.Database().ComputePinCoords(*far);
  form.Database().UpdateBoundingRect(*far);
  form.Database().ReindexObject(*far);
  const std::string huge = (files.path() / "huge.png").string();
  // At scale 9 the picture would be about 90000 * 9 = 810000 pixels each way, more than 600
  // billion in all. It must be refused before a file is created.
  EXPECT_FALSE(form.SaveCircuitImage(huge, 9, false));
  EXPECT_TRUE(w.Boxes->Saw("The image is too large"));
  EXPECT_FALSE(std::filesystem::exists(huge));
}

TEST_F(MainWindow, TheClipboardBitmapIsCutAtTheDrawableArea) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  TGridRect r;
  EXPECT_TRUE(form.RenderToBitmap(TScope::All, r).isNull());
  zelktest::BuildDemoCircuit(form.Database());
  TGridRect d;
  ASSERT_TRUE(form.Engine().DrawnBoundingRect(form.Database(), TObjectScope::All, form.Pitch(), d));
  const QImage all = form.RenderToBitmap(TScope::All, r);
  const TGridRect area = form.DrawableRect();
  // The cut at the drawable area comes first and the three units of border after it, so the
  // rectangle may reach to 3 units outside the area. A drawing cut at the area's left edge 0
  // starts at -3.
  EXPECT_EQ(r, (TGridRect{std::max(d.Left, area.Left) - 3, std::max(d.Top, area.Top) - 3,
                          std::min(d.Right, area.Right) + 3, std::min(d.Bottom, area.Bottom) + 3}));
  // Rendered at the current pitch, which is 5 in a new window, with the border already inside r.
  EXPECT_EQ(all.size(), QSize((r.Right - r.Left) * 5, (r.Bottom - r.Top) * 5));
  EXPECT_TRUE(form.RenderToBitmap(TScope::Selection, r).isNull()) << "nothing selected";
}

TEST_F(MainWindow, PrintingGoesToThePrinterWithinItsPage) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  EXPECT_FALSE(form.PrintNow());
  EXPECT_EQ(form.StatusMessage(), "Circuit database is void!");
  zelktest::BuildDemoCircuit(form.Database());

  const std::string pdf = (files.path() / "print.pdf").string();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  printer.setColorMode(QPrinter::GrayScale);
  const TColours before = form.ColourSet();
  // PrintOn gets a finished printer and so avoids the print dialog that PrintNow would open.
  ASSERT_TRUE(form.PrintOn(printer, TScope::All));
  EXPECT_EQ(form.StatusMessage(), "Printing completed");
  // Printing in grey may change the working colours on the way; afterwards the screen must have
  // its own set again.
  EXPECT_EQ(form.ColourSet().Entries, before.Entries);
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  // A PDF file begins with these five characters, so this shows that output really reached the
  // file and not just that the status text says so.
  EXPECT_EQ(head, "%PDF-");
}

TEST_F(MainWindow, ThePrintDialogOffersTheSelectionOnlyWhenThereIsOne) {
  // Starts with the opposite of the first expected value, so that a dialog that was not called
  // cannot pass as one that offered no selection.
  bool offered = true;
  int dialogs = 0;
  ui::TStartOptions options;
  // The window is built here without TTestWindow, to put a recording function in place of the
  // print dialog. The suite and the stored settings are switched off, so the case does not depend
  // on either.
  options.ConnectSuite = false;
  options.UseSettingsStore = false;
  options.MessageBox = [](const std::string&, const std::string&, unsigned) { return platform::IDOK; };
  options.PrintDialog = [&](QPrinter&, bool selectionOffered, bool&) {
    ++dialogs;
    offered = selectionOffered;
    return false;  // cancelled: nothing printed
  };
  TMainWindow form(options);
  zelktest::BuildDemoCircuit(form.Database());
  form.Database().ClearSelection();
  EXPECT_FALSE(form.PrintNow());
  EXPECT_FALSE(offered);
  form.Database().SelectInRect(zelktest::Extent(form.Database()), TSelectMode::Replace);
  EXPECT_FALSE(form.PrintNow());
  EXPECT_TRUE(offered);
  // Both calls of PrintNow return false, as they also would if they gave up early; the count
  // proves that the dialog was reached each time.
  EXPECT_EQ(dialogs, 2);
}

TEST_F(MainWindow, StatusMessagesDisappearAfterTheWaitTime) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  // In milliseconds. The second message comes at about 20 ms and is checked at about 50 ms, before
  // even a timer running since the first message could end at 60 ms.
  w.Form().Settings().MessageWaitTime = 60;
  form.ShowStatusMessage("Hello");
  EXPECT_EQ(form.StatusMessage(), "Hello");
  QTest::qWait(20);
  form.ShowStatusMessage("");  // an empty message does not restart the timer
  form.ShowStatusMessage("Again");
  QTest::qWait(30);
  EXPECT_EQ(form.StatusMessage(), "Again");
  // Waits for up to 100 * 10 ms instead of a fixed time, since timers may fire late on a loaded
  // machine.
  for (int i = 0; i < 100 && !form.StatusMessage().empty(); ++i) QTest::qWait(10);
  EXPECT_EQ(form.StatusMessage(), "");
}

TEST_F(MainWindow, SelectionCountTexts) {
  // Negative counts are treated like zero, and 1 has its own singular text.
  EXPECT_EQ(TMainWindow::SelectionCountText(-1), "No object selected");
  EXPECT_EQ(TMainWindow::SelectionCountText(0), "No object selected");
  EXPECT_EQ(TMainWindow::SelectionCountText(1), "1 object selected");
  EXPECT_EQ(TMainWindow::SelectionCountText(12), "12 objects selected");
}

TEST_F(MainWindow, SuiteCommandsRunTheirActions) {
  using enum suite::TCommandResult;
  TTestWindow w;
  TMainWindow& form = w.Form();
  ShowAt(form, 700, 500);
  struct TCaseType {
    const char* Text;
    suite::TCommandResult Result;
    // The level expected after the command. The rows build on each other: zoomin gives 4 because
    // Zoom3 ran before it, and the commands that fail must leave the 9 of Zoom9 in place.
    int32_t Zoom;
  } cases[] = {
      {"Zoom3", Done, 3},
      {"zoomin", Done, 4},
      {"ZOOMOUT", Done, 3},
      {"Zoom9", Done, 9},
      {"Nothing we know", UnknownCommand, 9},
      {"Open(", SyntaxError, 9},
      {"Open()", Done, 9},
      {"VectorNew", UnknownCommand, 9},
      {"Zoom1", Done, 1},
  };
  for (const TCaseType& c : cases) {
    // The result goes both ways. Done on entry lets the text run as a command, and the call writes
    // its outcome back.
    suite::TCommandResult result = Done;
    form.OnMolvoExecCommand(c.Text, result);
    EXPECT_EQ(result, c.Result) << c.Text;
    EXPECT_EQ(form.Pitch(), c.Zoom) << c.Text;
  }
  // The error boxes of a second call with a negative result.
  const std::pair<suite::TCommandResult, const char*> errors[] = {
      {UnknownCommand, "Error: Unknown m-Zlk Command received from Molvo(Fly)"},
      {SyntaxError, "Error: Molvo Command Sintax Error (Fly)"},
      {static_cast<suite::TCommandResult>(-7),
       "Error: Undefined Error during the parsing of the command received from Molvo(Fly)"},
  };
  for (const auto& [code, text] : errors) {
    suite::TCommandResult result = code;
    // With an error code on entry the text is not run but named in an error box. A code that is
    // not known, such as -7, gets the general message.
    form.OnMolvoExecCommand("Fly", result);
    EXPECT_EQ(w.Boxes->Boxes.back().Text, text);
  }
  // "Open" opens the named circuit, ".pbs" added, as a suite file.
  zelktest::BuildDemoCircuit(form.Database());
  const std::string path = (files.path() / "lesson").string();
  w.FileAnswers->push_back(path);
  ASSERT_TRUE(form.ShowDocumentOutcome(form.Documents().Save(TMainWindow::TSaveKind::SaveAs)));
  const int objects = form.Database().ItemCount();
  form.NewCircuit();
  suite::TCommandResult result = Done;
  // The blanks inside the brackets are not part of the name; they must be stripped before the
  // extension is added.
  form.OnMolvoExecCommand("Open( " + path + " )", result);
  EXPECT_EQ(result, Done);
  EXPECT_EQ(form.Database().ItemCount(), objects);
  EXPECT_TRUE(form.Documents().Downloaded());
  // A file opened by the suite is entered with the plus mark, which keeps it apart from the same
  // file opened by the user.
  EXPECT_EQ(form.Documents().RecentFiles()[1], "+" + path + ".pbs");
}

TEST_F(MainWindow, DocumentContainerForwardsItsEvents) {
  TTestWindow w;
  TCircuitDocument& circuitDocument = w.Form().CircuitDocument();
  std::vector<bool> modified;
  std::vector<TRunState> states;
  circuitDocument.OnChange = [&](TDocumentBase& sender, bool m) {
    // The database itself is passed on as the sender, not the container that forwards the event.
    EXPECT_EQ(&sender, static_cast<TDocumentBase*>(&circuitDocument.Database()));
    modified.push_back(m);
  };
  circuitDocument.OnRunStateChange = [&](TSimulator& sender, TRunState s) {
    EXPECT_EQ(&sender, &circuitDocument.Simulator());
    states.push_back(s);
  };
  circuitDocument.Database().SetModified(true);
  circuitDocument.SetRunState(TRunState::Running);
  circuitDocument.SetRunState(TRunState::Running);  // no change, no event
  circuitDocument.SetRunState(TRunState::Stopped);
  // Clear resets the modified flag, and this is the source of the false in the expected list; the
  // true comes from SetModified above.
  circuitDocument.Clear();
  EXPECT_EQ(modified, (std::vector<bool>{true, false}));
  EXPECT_EQ(states, (std::vector<TRunState>{TRunState::Running, TRunState::Stopped}));
  // No object has this ID, so the selection reports failure.
  EXPECT_FALSE(circuitDocument.SelectObjectByID(-1, 0x12345000FFFLL));
  circuitDocument.OnChange = nullptr;
  circuitDocument.Database().SetModified(true);  // nothing assigned: only the flag changes
  EXPECT_TRUE(circuitDocument.Database().Modified());
  // The document does not check the range; the limit of 1 to 9 belongs to the window's
  // SetZoomLevel.
  circuitDocument.SetZoom(12);  // stored as given
  EXPECT_EQ(circuitDocument.GetZoom(), 12);
  circuitDocument.SetRunMode(TRunMode::Timing);
  EXPECT_EQ(circuitDocument.GetRunMode(), TRunMode::Timing);
  // Timing mode locks editing in the window, and going back to Animation opens it again.
  EXPECT_FALSE(w.Form().EditingAllowed());
  circuitDocument.SetRunMode(TRunMode::Animation);
  EXPECT_TRUE(w.Form().EditingAllowed());
  // The handlers hold references to the vectors, which are declared after w and so are destroyed
  // before it. Without this line a run state change during the window's destruction would write to
  // a dead vector; OnChange was detached above.
  circuitDocument.OnRunStateChange = nullptr;
}

}  // namespace
