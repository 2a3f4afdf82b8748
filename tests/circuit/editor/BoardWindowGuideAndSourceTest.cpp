// A VEX8 board in a circuit, continued: the debugger entries offered only
// with a board, the guide, the source window and its colours, staying on
// top, captions after a new label, and the window placement fitted to the
// screen.

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/common/LayoutFaults.h"
#include "suite/ui/ScreenPlace.h"
#include <QToolBar>
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/database/AuxData.h"
#include "circuit/simulation/Simulator.h"
#include "micro/vorp/Guide.h"
#include "circuit/editor/BoardGuide.h"
#include "circuit/editor/BoardWindow.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/DialogCommands.h"
#include "circuit/editor/PropertiesDialog.h"
#include "tests/circuit/editor/BoardWindowTestKit.h"

namespace {

using namespace editortest;
using TKind = vex8::TBoardWindowKind;
using boardtest::Board;

// The six debugger entries can act only on a board: greyed while the
// circuit holds none (new, after deleting or undoing the last board, a file
// without one), offered again as soon as one is there (placed, opened).
TEST_F(Board, DebuggerEntriesAreOfferedOnlyWhileTheCircuitHoldsABoard) {
  // These names are looked up through Form().Action, so a renamed action has to be renamed here
  // too. All six are checked at each stage, because one entry left enabled without a board would
  // otherwise go unnoticed.
  const char* const entries[] = {"SimVEX8ShowRegisters", "SimVEX8ShowMemory",   "SimVEX8ShowObjectCode",
                                 "SimVEX8ShowPorts",     "SimVEX8ShowSymTable", "SimVEX8SourceCode"};
  auto expectOffered = [&](bool offered, const char* when) {
    for (const char* name : entries) EXPECT_EQ(Form().Action(name)->isEnabled(), offered) << name << " " << when;
  };
  expectOffered(false, "in a new circuit");
  Place("CmpInputSwitch", {40, 40});
  expectOffered(false, "with only a switch");
  TDigitComp* board = Place("CmpCPUBoard", {100, 80});
  ASSERT_TRUE(board);
  expectOffered(true, "with a board placed");
  // The ID is kept because the pointer must not be used once the undo has taken the board out.
  // Looking the ID up afterwards shows that the undo removed this board and not some other step.
  const int64_t boardId = board->ID;
  Form().Action("EditUndo")->trigger();
  Pump();
  ASSERT_EQ(Db().FindObjectByID(boardId), nullptr);
  expectOffered(false, "once the board is undone");
  board = Place("CmpCPUBoard", {100, 80});
  ASSERT_TRUE(board);
  const std::string file = Source("board.pbs", {});
  // The answer is queued before the action is triggered, since the file name is asked for while
  // the action runs. The file is saved while the board is still there, so opening it after the
  // deletion brings a board back.
  FileAnswers().push_back(file);
  Form().Action("FileSaveAs")->trigger();
  Pump();
  // EditDelete works on the selection, so the click has to select the board first.
  Click(Centre(board));
  Form().Action("EditDelete")->trigger();
  Pump();
  expectOffered(false, "once the board is deleted");
  FileAnswers().push_back(file);
  Form().Action("FileOpen")->trigger();
  Pump();
  expectOffered(true, "in a file with a board");
  Form().Action("FileNew")->trigger();
  Pump();
  expectOffered(false, "in a new circuit again");
}

TEST_F(Board, GuideHasFourPagesAndRemembersItsTab) {
  Settings().VEX8BoardGuide_Path.clear();
  // Set before the guide is created: the window must open on index 2, the input port page, instead
  // of the first tab. The page text and document title checked below belong to that tab.
  Settings().VEX8BoardGuide_TabIndex = 2;
  Form().Action("SimVEX8HelpWindow")->trigger();
  auto* guide = dynamic_cast<TBoardGuide*>(Form().VEX8BoardGuide());
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->windowTitle(), "VEX8 Microcomputer System Short Guide");
  ASSERT_EQ(guide->Tabs()->count(), 4);
  EXPECT_EQ(guide->Tabs()->tabText(0), "VEX8 Microcomputer Board Architecture");
  EXPECT_EQ(guide->Tabs()->currentIndex(), 2);
  EXPECT_EQ(guide->Address(), "About:blank");
  EXPECT_TRUE(guide->Browser()->toPlainText().contains("IN  A,(0)")) << "not the input port page";
  EXPECT_EQ(guide->Browser()->documentTitle(), "VEX8 Input Port");
  // Changing the tab must write the setting at once, while the guide is still open, so the check
  // does not wait for the close.
  guide->Tabs()->setCurrentIndex(3);
  EXPECT_EQ(Settings().VEX8BoardGuide_TabIndex, 3);
  // One at a time.
  Form().Action("SimVEX8HelpWindow")->trigger();
  EXPECT_EQ(Form().VEX8BoardGuide(), guide);
  if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR"))
    guide->grab().save(QString::fromLocal8Bit(dir) + "/zelk-board-guide.png");
  guide->close();
  // Qt holds back deleteLater deletions until control returns to a suitable event loop, which a
  // test body does not do by itself. Sending the DeferredDelete events explicitly destroys the
  // closed guide here. From this point the local guide pointer must not be used, and the form has
  // to report null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Pump();
  EXPECT_EQ(Form().VEX8BoardGuide(), nullptr);
  EXPECT_GE(Settings().VEX8BoardGuide_Width, 600);
}

// The colour of the text at Column of a line of the source window.
QColor SourceColourAt(const TBoardWindow& window, int line, int column) {
  // Lines and columns count from 0. The colours are read from the layout's format ranges, where a
  // syntax highlighter puts them, and not from the character formats of the document.
  const QTextBlock block = window.Debugger().SourceView()->document()->findBlockByNumber(line);
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
  // Text that no range covers is drawn in the view's ordinary text colour, so that is the answer
  // for it.
  return window.Debugger().SourceView()->palette().text().color();
}

TEST_F(Board, SourceWindowShowsTheProgramItsInformationAndTheCircuitColours) {
  // LoadProgram takes only a path and loads into the board held in board_, so this must be set
  // before the call.
  board_ = Place("CmpCPUBoard", {100, 80});
  ASSERT_TRUE(board_);
  TBoardWindow* window = WindowOf(*board_);
  ASSERT_NE(window, nullptr);
  vex8::ui::TEmulatorWindow& debugger = window->Debugger();
  vex8::ui::TInfoPanel* info = debugger.SourceInfo();
  // No program: every window says the code is not assembled.
  for (int w = 0; w < 6; ++w) {
    // isVisibleTo asks whether the box would show if its window were shown. Plain isVisible would
    // be false for every box in a window that is still closed.
    EXPECT_TRUE(window->Floating(w)->StatusBox()->isVisibleTo(window->Floating(w))) << w;
    EXPECT_EQ(window->Floating(w)->StatusBox()->text(), " Code not assembled! ");
    EXPECT_EQ(window->Floating(w)->windowTitle().toStdString(), window->Caption()) << w;
  }
  EXPECT_EQ(info->Value(1)->text(), " (no program loaded)");

  // The circuit's colours of the source, taken when the program is loaded.
  const TColours saved = Settings().Colours;
  // The settings keep red in the lowest byte and blue in the highest, the reverse of QColor's
  // argument order. So 0x0000C0 is expected below as QColor(0xC0, 0, 0), and 0x804000 as QColor(0,
  // 0x40, 0x80).
  Settings().Colours[89] = 0x0000C0;  // directives: dark red
  Settings().Colours[90] = 0x804000;  // labels
  Settings().Colours[91] = 0x00A0A0;  // comments
  Settings().Colours[92] = 0x202020;  // instructions
  // A program whose port block moves OA to address 5; the block is not part
  // of the source shown.
  const std::string path =
      Source("ports.vx8", {"\x1F********** I/O Setting **********", "OD 3", "OC 2", "OB 1", "OA 5", "ID 3", "IC 2",
                           "IB 1", "IA 0", "********** I/O Setting **********", "      ORG 0",
                           "START: LD A,1   ; light", "      OUT (5),A", "STOP:  JP STOP"});
  LoadProgram(path);
  // The settings go back before any colour is checked. The expectations below therefore hold only
  // if the window keeps the colours it took while loading.
  Settings().Colours = saved;
  ASSERT_TRUE(window->IsProgramLoaded()) << Form().StatusMessage();
  // OA is the only entry of the block with address 5, so this result shows both that the block was
  // read and that index 4 stands for OA.
  EXPECT_EQ(window->GetPortAddress(4), 5);
  ASSERT_TRUE(window->Floating(5)->isVisible());
  EXPECT_EQ(debugger.SourceView()->toPlainText(),
            "      ORG 0\nSTART: LD A,1   ; light\n      OUT (5),A\nSTOP:  JP STOP");
  // The file has 14 lines, ten of them the port block with its two marker lines. Only the
  // remaining four count as source, while the size checked below is that of the whole file.
  EXPECT_EQ(info->Value(0)->text(), "4");
  EXPECT_EQ(info->Value(1)->text(), " ports.vx8");
  EXPECT_EQ(info->Value(4)->text(), " " + QString::number(std::filesystem::file_size(path)));
  // The board stores the file time as a number of days. It is converted and formatted with the
  // same locale as the panel, so the test does not depend on the machine's date format.
  const QDateTime when = FromDateTimeDays(board_->Firmware->FileDate);
  EXPECT_EQ(info->Value(2)->text(), " " + QLocale().toString(when.date(), QLocale::ShortFormat));
  EXPECT_EQ(info->Value(3)->text(), " " + QLocale().toString(when.time(), QLocale::LongFormat));
  EXPECT_TRUE(info->ImageInfo()->isVisibleTo(info));
  EXPECT_FALSE(info->ImageError()->isVisibleTo(info));
  EXPECT_EQ(debugger.SymbolInfo()->Value(0)->text(), "4");
  EXPECT_EQ(debugger.SymbolInfo()->Value(1)->text(), "3");
  EXPECT_EQ(debugger.SymbolInfo()->Value(2)->text(), "2");
  Pump();
  struct TCase {
    int Line, Column;
    QColor Want;
  };
  for (const TCase& c : {TCase{0, 6, QColor(0xC0, 0, 0)}, TCase{1, 0, QColor(0, 0x40, 0x80)},
                         TCase{1, 18, QColor(0xA0, 0xA0, 0)}, TCase{2, 6, QColor(0x20, 0x20, 0x20)}}) {
    EXPECT_EQ(SourceColourAt(*window, c.Line, c.Column), c.Want) << c.Line << ":" << c.Column;
  }
  for (int w = 0; w < 6; ++w) {
    EXPECT_FALSE(window->Floating(w)->StatusBox()->isVisibleTo(window->Floating(w))) << w;
    EXPECT_EQ(window->Floating(w)->windowTitle().toStdString(),
              TVEX8CircuitBoard::FormatCaption(board_->Name, "ports.vx8", true));
  }
  if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR")) {
    window->Floating(5)->resize(560, 330);
    Pump();
    window->Floating(5)->grab().save(QString::fromLocal8Bit(dir) + "/zelk-board-source.png");
  }

  // A board that only ever had a broken program: the banner stays and the
  // information shows the error picture.
  TDigitComp* other = Place("CmpCPUBoard", {100, 220});
  ASSERT_TRUE(other);
  // The next load has to go to the second board. Without this switch the broken program would be
  // loaded into the first one, which already holds a good program.
  board_ = other;
  LoadProgram(Source("broken.vx8", {"START: FROB A", "  NOP"}));
  TBoardWindow* second = WindowOf(*other);
  ASSERT_FALSE(second->IsProgramLoaded());
  vex8::ui::TInfoPanel* secondInfo = second->Debugger().SourceInfo();
  // The source is still counted and named although it does not assemble, so the user can see which
  // file failed. The symbol panel shows a dash where the good program gave a number.
  EXPECT_EQ(secondInfo->Value(0)->text(), "2");
  EXPECT_EQ(secondInfo->Value(1)->text(), " broken.vx8");
  EXPECT_TRUE(secondInfo->ImageError()->isVisibleTo(secondInfo));
  EXPECT_FALSE(secondInfo->ImageInfo()->isVisibleTo(secondInfo));
  EXPECT_EQ(second->Debugger().SymbolInfo()->Value(1)->text(), " -");
  for (int w = 0; w < 6; ++w) EXPECT_TRUE(second->Floating(w)->StatusBox()->isVisibleTo(second->Floating(w))) << w;
}

TEST_F(Board, StayOnTopOfEachFrameWindowToggles) {
  board_ = Place("CmpCPUBoard", {100, 80});
  ASSERT_TRUE(board_);
  TBoardWindow* window = WindowOf(*board_);
  ASSERT_NE(window, nullptr);
  // A restored placement puts every window on top.
  TVEX8WindowsPlacement placement;
  window->RestoreWindowsPlacement(placement);
  struct TCase {
    int Frame;   // registers, ports, memory, object code
    int Window;  // the floating window holding it
    TKind ShowKind;
  };
  // Frame and window numbers differ: the ports are frame 1 but window 3, memory is frame 2 in
  // window 1, and object code is frame 3 in window 2. Mixing them up would toggle one window and
  // check another.
  for (const TCase& c : {TCase{0, 0, TKind::Registers}, TCase{1, 3, TKind::Ports}, TCase{2, 1, TKind::Memory},
                         TCase{3, 2, TKind::ObjectCode}}) {
    vex8::ui::TFloatingWindow* w = window->Floating(c.Window);
    QAction* stay = window->StayOnTopAction(c.Frame);
    ASSERT_NE(stay, nullptr);
    EXPECT_EQ(stay->text(), "Stay On Top");
    EXPECT_TRUE(window->FramePopup(c.Frame)->actions().contains(stay)) << c.Frame;
    EXPECT_TRUE(stay->isEnabled());
    EXPECT_TRUE(stay->isChecked()) << c.Frame;
    window->ShowWindow(c.ShowKind);
    ASSERT_TRUE(w->isVisible());
    // Qt hides a window when its flags are changed, and showing it again may move it. The position
    // is noted so that the checks after the toggle can tell whether the window was both shown
    // again and put back.
    const QPoint at = w->pos();
    stay->trigger();
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << c.Frame;
    EXPECT_FALSE(stay->isChecked());
    // The window stays shown where it was.
    EXPECT_TRUE(w->isVisible()) << c.Frame;
    EXPECT_EQ(w->pos(), at) << c.Frame;
    stay->trigger();
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << c.Frame;
    EXPECT_TRUE(stay->isChecked());
    // A hidden window stays hidden.
    w->hide();
    // The third toggle starts from on top and turns it off while the window is hidden. Showing the
    // window again without regard to its earlier state would make it pop up here.
    stay->trigger();
    EXPECT_FALSE(w->isVisible()) << c.Frame;
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }
  // The other frames' choices are their own.
  EXPECT_FALSE(window->StayOnTopAction(0)->isChecked());
  // Window 4 is not in the table above, so it must still have the flag it got from the restored
  // placement.
  EXPECT_TRUE(window->Floating(4)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(Board, ANewLabelRenewsTheCaptionOfEveryWindowAndUndoRestoresIt) {
  board_ = Place("CmpCPUBoard", {100, 80});
  ASSERT_TRUE(board_);
  TBoardWindow* window = WindowOf(*board_);
  ASSERT_NE(window, nullptr);
  LoadProgram(Source("led.vx8", {"LD A,1", "OUT (0),A", "HALT"}));
  ASSERT_TRUE(window->IsProgramLoaded());
  const std::string before = window->Caption();
  // Counts how often the prepared answer ran. The check for 1 below makes sure the dialog really
  // opened, and only once. The counter is shared with the answer, which is registered before the
  // dialog is opened.
  auto seen = std::make_shared<int>(0);
  dialogtest::Answer<TPropertiesDialog>(
      [](TPropertiesDialog& d) {
        // Selecting everything first makes the typed text replace the old label instead of being
        // added to it.
        d.EditLabel->selectAll();
        QTest::keyClicks(d.EditLabel, "CPU1");
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      },
      seen);
  TDialogCommands::Of(Form())->EditComponentProperties(board_);
  Pump();
  ASSERT_EQ(*seen, 1);
  ASSERT_EQ(board_->Name, "CPU1");
  EXPECT_EQ(window->Caption(), " CPU1 [led.vx8]");
  EXPECT_EQ(window->Floating(5)->windowTitle(), " CPU1 [led.vx8]");
  // There is no Pump before the checks: the captions must be right as soon as the undo returns.
  // Windows 5 and 0 are sampled for the new and the old caption.
  Form().Action("EditUndo")->trigger();
  EXPECT_EQ(window->Caption(), before);
  EXPECT_EQ(window->Floating(0)->windowTitle().toStdString(), before);
}

TEST(BoardGuidePages, TheBoardPagesAreSharedWithTheEmulatorsGuide) {
  struct TCase {
    int Tab;
    const char* Title;
    const char* Mentions;
  };
  for (const TCase& c : {TCase{0, "VEX8 Microcomputer Board Architecture", "8000H - FFFFH"},
                         TCase{1, "VEX8 Processor Architecture", "0038H"}, TCase{2, "VEX8 Input Port", "IN  A,(0)"},
                         TCase{3, "VEX8 Output Port", "OUT (0),A"}}) {
    // The pages are taken straight from the guide's page source, without a window. The titles of
    // tabs 0 and 2 are the ones the guide window test above expects, so a changed title has to be
    // changed in both.
    const QString html = QString::fromStdString(vex8::vorp::GuidePageHtml(c.Tab));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>") + c.Title + "</title>")) << c.Tab;
    EXPECT_TRUE(html.contains(QLatin1String(c.Mentions))) << c.Tab;
  }
}

// The fitted window may not start left of or above the area, and its far corner stays one pixel
// inside. The limits are relative to the area's own corner: in the last check, left -5000 becomes
// 1280 and top 10 becomes 30, while the size fits and is kept.
TEST(BoardPlacement, WindowsAreFittedIntoTheScreenArea) {
  const QRect area(0, 0, 1280, 1024);
  const QRect current(10, 20, 300, 200);
  struct TCase {
    TVEX8WindowPlace Place;
    QRect Want;
  };
  // For the larger screen, left is 1280 - 400 - 1 = 879 and top is 1024 - 300 - 1 = 723. An
  // oversized window is first cut to the area less two pixels, 1278 by 1022, which leaves 1 for
  // both left and top. With no saved size the current 300 by 200 is used, giving 1280 - 300 - 1 =
  // 979 and 1024 - 200 - 1 = 823. A position of -1, -1 means nothing saved, unlike other negative
  // corners, which are moved to the edge.
  for (const TCase& c : {
           TCase{{-1, -1, 500, 500, false}, current},                       // nothing saved: stays
           TCase{{100, 50, 400, 300, true}, QRect(100, 50, 400, 300)},      // fits
           TCase{{-30, -5, 400, 300, true}, QRect(0, 0, 400, 300)},         // negative corners
           TCase{{2500, 1900, 400, 300, true}, QRect(879, 723, 400, 300)},  // from a larger screen
           TCase{{100, 100, 3000, 2000, true}, QRect(1, 1, 1278, 1022)},    // larger than the screen
           TCase{{1200, 900, -1, -1, true}, QRect(979, 823, 300, 200)},     // no size: keeps its own
       }) {
    EXPECT_EQ(TBoardWindow::FitWindow(current, c.Place, area), c.Want) << c.Place.Left << "," << c.Place.Top;
  }
  // An area that does not start at the origin (a second screen, a panel).
  EXPECT_EQ(TBoardWindow::FitWindow(current, {-5000, 10, 200, 100, true}, QRect(1280, 30, 800, 600)),
            QRect(1280, 30, 200, 100));
}

}  // namespace
