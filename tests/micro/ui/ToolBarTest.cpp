// The tool bar's keys, clock and "»" menu, the information list's hints, the source
// editor's tab stops and linked scrolling, and the status and information
// panels of the floating windows.

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>

#include "tests/micro/ui/DebuggerTestKit.h"

namespace {

using namespace debuggertest;
using namespace vex8;

// Qt hands shortcuts to the active window, so the window is shown and activated before a key is
// sent. The keys go to the code view, a child, to show that they work from within the page.
TEST(ToolBar, F2FlipsTheInterruptAndCtrlF2ResetsTheBoard) {
  TDebugger d;
  d.E().show();
  d.E().activateWindow();
  ASSERT_TRUE(d.Load(CallProgram()));
  // Three steps move the program counter away from 0. Without that the reset further down would
  // have nothing to show, which is what the assertion after the loop guards.
  for (int i = 0; i < 3; ++i) {
    d.E().Action("Step")->trigger();
    ASSERT_TRUE(d.WaitStopped());
  }
  ASSERT_NE(d.Cpu().GetRegister(rPC), 0);
  QWidget* focus = d.E().CodeView();
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_F2);
  EXPECT_TRUE(d.E().IntButton()->isChecked());
  QTest::keyClick(focus, Qt::Key_F2);
  EXPECT_FALSE(d.E().IntButton()->isChecked());

  QTest::keyClick(focus, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(d.Cpu().GetRegister(rPC), 0);
  // The reset clears the counter as well as the registers, so its label must read 0 after the
  // three steps.
  EXPECT_EQ(d.E().CounterLabel(0)->text(), QStringLiteral("0"));

  // An owner whose menu holds the keys takes them from the controller.
  d.E().UseOwnShortcuts(false);
  // The button is up at this point, so a key press that still reached the controller would show as
  // a checked button.
  QTest::keyClick(focus, Qt::Key_F2);
  EXPECT_FALSE(d.E().IntButton()->isChecked());
  d.E().UseOwnShortcuts(true);
  // The same key works again once the shortcuts are given back, so switching them off is not
  // final.
  QTest::keyClick(focus, Qt::Key_F2);
  EXPECT_TRUE(d.E().IntButton()->isChecked());
}

TEST(ToolBar, NoProgramMeansTheKeysDoNothing) {
  TDebugger d;
  d.E().show();
  d.E().CodeView()->setFocus();
  // This key checks the button in the test above, where a program is loaded; here nothing is.
  QTest::keyClick(d.E().CodeView(), Qt::Key_F2);
  EXPECT_FALSE(d.E().IntButton()->isChecked());
}

// Loops while running or animating, one cycle for a step, winds down when
// stopped.
TEST(ToolBar, ClockAnimationFollowsTheRunMode) {
  TDebugger d;
  d.E().show();
  ui::TClockAnimation* clock = d.E().ClockAnimation();
  // An endless loop, so that the run cannot end by itself before the clock has been looked at.
  ASSERT_TRUE(d.Load({"LOOP: INC A", "  JP LOOP"}));
  d.E().Action("Run")->trigger();
  EXPECT_TRUE(clock->Looping());
  // Pausing ends the looping at once, but the cycle under way may still be playing; that is why
  // Looping and Playing are checked separately.
  d.E().Action("Pause")->trigger();
  EXPECT_FALSE(clock->Looping());
  // Stopped: the cycle under way ends and the clock stands at its start.
  for (int i = 0; i < ui::TClockAnimation::kFrames && clock->Playing(); ++i) clock->Tick();
  // The loop before this line is bounded by kFrames ticks, since no more than one cycle can be
  // left to play.
  EXPECT_FALSE(clock->Playing());
  EXPECT_EQ(clock->Frame(), 0);
  ASSERT_TRUE(d.WaitStopped());

  // The step is started on the processor itself and not through the action, so UpdateButtons has
  // to be called for the window to notice the new mode and start the clock.
  d.Cpu().StartStep();
  d.E().UpdateButtons();
  EXPECT_TRUE(clock->Playing());
  EXPECT_FALSE(clock->Looping());
  EXPECT_EQ(clock->Frame(), 0);
  int ticks = 0;
  // The limit of 100 keeps a clock that does not stop from hanging the test; the count afterwards
  // must be exactly one cycle.
  while (clock->Playing() && ticks < 100) {
    clock->Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, ui::TClockAnimation::kFrames);
  d.E().Pause();
}

// Narrower than its controls, the bar's "»" opens a menu of what it hides:
// buttons that act as the buttons do, the speed in tenths, and each
// counter with its caption.
TEST(ToolBar, WhatTheBarHidesItsMenuOffers) {
  TDebugger d;
  // The page keeps its views whole: the bar alone is given less room.
  d.E().ToolBar()->setMaximumWidth(200);
  d.E().show();
  // The bar decides what fits when it is laid out, so the window has to be on screen before the
  // extension button is looked for.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.E()));
  ASSERT_TRUE(d.Load(CallProgram()));
  d.E().Action("Step")->trigger();
  ASSERT_TRUE(d.WaitStopped());
  // This is the object name Qt gives to a tool bar's extension button. QToolBar has no accessor
  // for it, so it is found by name.
  auto* extension = d.E().ToolBar()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(extension, nullptr);
  ASSERT_TRUE(extension->isVisible());
  QMenu* menu = extension->menu();
  ASSERT_NE(menu, nullptr);
  // Sending aboutToShow does what opening the menu would do, so the items reflect the present
  // state of the bar. The test looks an item up again for a later use, and nullptr means that no
  // item has that text.
  auto item = [menu](const QString& text) -> QAction* {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  };
  // The expected text is put together from the label itself, so no cycle count is written into the
  // test.
  const QString last = QStringLiteral("Last: ") + d.E().CounterLabel(2)->text();
  ASSERT_NE(item(last), nullptr);
  // The counter's entry is there to be read, so it is disabled.
  EXPECT_FALSE(item(last)->isEnabled());
  QAction* speed = item(QStringLiteral("Animation Speed"));
  ASSERT_NE(speed, nullptr);
  ASSERT_NE(speed->menu(), nullptr);
  // The speeds are menu entries that carry their number as text. Triggering one must move the real
  // control, which is why the value is read back from SpeedBar.
  for (QAction* a : speed->menu()->actions())
    if (a->text() == QStringLiteral("50")) a->trigger();
  EXPECT_EQ(d.E().SpeedBar()->value(), 50);
  // The same item is triggered twice: the first time the interrupt button goes down, the second
  // time it comes up again.
  const struct {
    const char* Text;
    bool IntDown;
  } clicks[] = {{"Int", true}, {"Int", false}};
  for (const auto& c : clicks) {
    QAction* a = item(QString::fromLatin1(c.Text));
    ASSERT_NE(a, nullptr) << c.Text;
    a->trigger();
    EXPECT_EQ(d.E().IntButton()->isChecked(), c.IntDown);
  }
  // The single step above left the program counter off 0, so that the reset from the menu has an
  // effect to show.
  ASSERT_NE(d.Cpu().GetRegister(rPC), 0);
  ASSERT_NE(item(QStringLiteral("Reset")), nullptr);
  item(QStringLiteral("Reset"))->trigger();
  EXPECT_EQ(d.Cpu().GetRegister(rPC), 0);
}

// A hint per event kind, only over a line, and none where the list is empty.
TEST(InfoList, HintsFollowTheLineUnderTheMouse) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load({"  LD A,1", "  LD (10H),A", "END: JP END"}));  // a store into ROM stops the run
  d.E().Action("Run")->trigger();
  ASSERT_TRUE(d.WaitStopped());
  QListWidget* list = d.E().InfoList();
  ASSERT_GE(list->count(), 1);
  QListWidgetItem* romWrite = nullptr;
  // The line is found by the event code kept in its user data, not by its wording or its position
  // in the list.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toInt() == evRomWrite) romWrite = list->item(i);
  ASSERT_NE(romWrite, nullptr);

  const QPoint over = list->visualItemRect(romWrite).center();
  // The event carries two positions: the local one selects the line, the global one places the
  // hint on the screen. It goes to the viewport, where an item view receives its tool tip events.
  QHelpEvent hover(QEvent::ToolTip, over, list->viewport()->mapToGlobal(over));
  QApplication::sendEvent(list->viewport(), &hover);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("CPU attempted to write to a Read-Only Memory location!\n")))
      << QToolTip::text().toStdString();
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("from 8000h to FFFFh.")));
  // The hint's colour and time.
  EXPECT_EQ(ui::TEmulatorWindow::InfoHintColour(), QColor(0xA6, 0xCA, 0xF0));
  // The same colour in the notation of a style sheet: 0xA6, 0xCA, 0xF0 become a6caf0, in lower
  // case because indexOf minds the case.
  EXPECT_NE(list->styleSheet().indexOf(QStringLiteral("#a6caf0")), -1);
  EXPECT_EQ(ui::TEmulatorWindow::kInfoHintMillis, 10000);
  // Lines no wider than four thirds of the list.
  const QFontMetrics metrics(QToolTip::font());
  // The limit has a floor of 80 pixels. A list 300 wide allows 400, while one of 60 or less gets
  // the 80. The multiplication comes first, so the integer division does not lose the third.
  for (const QString& line : QToolTip::text().split(QLatin1Char('\n')))
    EXPECT_LE(metrics.horizontalAdvance(line), std::max(80, list->width() * 4 / 3)) << line.toStdString();

  // The first hint is taken down before the second event, so that a hint seen later could come
  // from the empty area alone.
  QToolTip::hideText();
  const QPoint below(5, list->viewport()->height() - 2);
  // The point lies two pixels above the lower edge; the assertion makes sure that the list is
  // short enough to leave it free.
  ASSERT_EQ(list->itemAt(below), nullptr);
  QHelpEvent empty(QEvent::ToolTip, below, list->viewport()->mapToGlobal(below));
  QApplication::sendEvent(list->viewport(), &empty);
  QTest::qWait(450);  // a hidden tip goes after 300 ms
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST(SourceEditorControl, TabStopsAndLinkedScrolling) {
  // There is no TDebugger in this test, and Qt needs its application object before a widget can be
  // created.
  App();
  ui::TSourceEditor editor;
  editor.resize(400, 120);
  const QList<QTextOption::Tab> tabs = editor.document()->defaultTextOption().tabs();
  ASSERT_EQ(tabs.size(), 4);
  // Tab stops are given in points and Qt wants pixels. At 96 dots per inch a point is 96 / 72
  // pixels, so a stop at 36 points would lie at pixel 48.
  const qreal perPoint = editor.logicalDpiX() / 72.0;
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(tabs[i].position, ui::TSourceEditor::kTabStopPoints[i] * perPoint);
  // Tab stops survive a new text.
  editor.setPlainText(QStringLiteral("A:\tLD\tA,5"));
  EXPECT_EQ(editor.document()->defaultTextOption().tabs().size(), 4);

  // 200 lines are far more than a widget 120 pixels high can show, and both widgets get the same
  // text, so their scroll values can be compared.
  QStringList lines;
  for (int i = 0; i < 200; ++i) lines << QStringLiteral("  NOP ; %1").arg(i);
  editor.setPlainText(lines.join(QLatin1Char('\n')));
  QPlainTextEdit linked;
  linked.setPlainText(lines.join(QLatin1Char('\n')));
  linked.resize(100, 120);
  // The editor asks this callback which window has to follow. It refers to a local widget that is
  // destroyed before the editor, and it is cleared again further down.
  editor.OnGetLinkedWindow = [&linked] { return &linked; };
  editor.show();
  linked.show();
  editor.setFocus();
  QTest::keyClick(&editor, Qt::Key_PageDown);
  QTest::keyClick(&editor, Qt::Key_PageDown);
  // Without this check two bars that both stayed at 0 would count as linked.
  ASSERT_GT(editor.verticalScrollBar()->value(), 0);
  EXPECT_EQ(linked.verticalScrollBar()->value(), editor.verticalScrollBar()->value());
  QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(linked.verticalScrollBar()->value(), editor.verticalScrollBar()->value());
  // The thumb dragged by the user.
  editor.verticalScrollBar()->setValue(37);
  EXPECT_EQ(linked.verticalScrollBar()->value(), 37);
  // Without a linked window nothing follows.
  editor.OnGetLinkedWindow = nullptr;
  editor.verticalScrollBar()->setValue(3);
  // The editor has moved to 3 while the other window keeps the 37 from before.
  EXPECT_EQ(linked.verticalScrollBar()->value(), 37);
  editor.FileName = "x.vx8";
  editor.SetFileName("y.vx8");
  EXPECT_EQ(editor.FileName, "y.vx8");
  EXPECT_FALSE(editor.Downloaded);
}

TEST(FloatingWindows, CodeNotAssembledStatusAndTitlePanels) {
  TDebugger d(true);
  // The position in this array is the window's index. The blanks before and after the titles
  // belong to the text, since the comparison is exact.
  const char* const panels[6] = {" Registers  (VEX8)",          "Memory (VEX8)  ", " Executable Object Code  (VEX8)",
                                 " Input/Output Ports  (VEX8)", " Symbol Table",   " Program Source Code (read only)"};
  for (int w = 0; w < 6; ++w) {
    EXPECT_EQ(d.E().FloatingWindow(w)->TitlePanel()->text(), QLatin1String(panels[w]));
    // The windows themselves are not shown, so isVisible would be false in either case.
    // isVisibleTo asks whether the box would appear if its window did.
    EXPECT_FALSE(d.E().FloatingWindow(w)->StatusBox()->isVisibleTo(d.E().FloatingWindow(w)));
  }
  // One call changes the status of the six windows together, and the second call must take it back
  // in each of them.
  d.E().ShowCodeNotAssembled(true);
  for (int w = 0; w < 6; ++w) {
    QLabel* status = d.E().FloatingWindow(w)->StatusBox();
    EXPECT_TRUE(status->isVisibleTo(d.E().FloatingWindow(w)));
    EXPECT_EQ(status->text(), QStringLiteral(" Code not assembled! "));
    EXPECT_NE(status->styleSheet().indexOf(QStringLiteral("rgb(255, 0, 128)")), -1);
  }
  d.E().ShowCodeNotAssembled(false);
  for (int w = 0; w < 6; ++w) EXPECT_FALSE(d.E().FloatingWindow(w)->StatusBox()->isVisibleTo(d.E().FloatingWindow(w)));
}

TEST(FloatingWindows, SourceAndSymbolPanels) {
  TDebugger d(true);
  ui::TInfoPanel* source = d.E().SourceInfo();
  // At creation: no program.
  EXPECT_EQ(source->Value(0)->text(), QStringLiteral(" 0"));
  EXPECT_EQ(source->Value(1)->text(), QStringLiteral(" (no program loaded)"));
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(source->Value(row)->text(), QStringLiteral(" -"));
  // The two images exclude each other: with no program loaded the information image stands, and
  // after a failed assembly the error image takes its place.
  EXPECT_FALSE(source->ImageError()->isVisibleTo(source));
  EXPECT_TRUE(source->ImageInfo()->isVisibleTo(source));

  // A fixed moment, so that the expected date and time do not depend on the clock.
  const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
  struct TCase {
    bool Assembled;
    bool ErrorShown;
  };
  // The failed case comes first, so the second pass also shows that a success removes the error
  // image left by the failure.
  for (const TCase c : {TCase{false, true}, TCase{true, false}}) {
    d.E().LoadSource(12, "/tmp/prog.vx8", c.Assembled, 345, when);
    EXPECT_EQ(source->Value(0)->text(), QStringLiteral("12"));
    EXPECT_EQ(source->Value(1)->text(), QStringLiteral(" /tmp/prog.vx8"));
    // The expected text is formatted with the same default locale, so the check holds whatever
    // language the machine uses; the blank in front belongs to the panel.
    EXPECT_EQ(source->Value(2)->text(), QLatin1Char(' ') + QLocale().toString(when.date(), QLocale::ShortFormat));
    EXPECT_EQ(source->Value(3)->text(), QLatin1Char(' ') + QLocale().toString(when.time(), QLocale::LongFormat));
    EXPECT_EQ(source->Value(4)->text(), QStringLiteral(" 345"));
    EXPECT_EQ(source->ImageError()->isVisibleTo(source), c.ErrorShown);
    EXPECT_EQ(source->ImageInfo()->isVisibleTo(source), !c.ErrorShown);
  }

  ui::TInfoPanel* symbols = d.E().SymbolInfo();
  // A second count of 0 marks a failed assembly, so the third field shows a dash although 4 is
  // passed.
  d.E().LoadSymbolTable(30, 0, 4);  // after a failed assembly
  EXPECT_EQ(symbols->Value(0)->text(), QStringLiteral("30"));
  EXPECT_EQ(symbols->Value(1)->text(), QStringLiteral(" -"));
  EXPECT_EQ(symbols->Value(2)->text(), QStringLiteral(" -"));
  d.E().LoadSymbolTable(30, 12, 4);
  EXPECT_EQ(symbols->Value(1)->text(), QStringLiteral("12"));
  EXPECT_EQ(symbols->Value(2)->text(), QStringLiteral("4"));
  // Each assembly fills the panel: a failed one shows its lines only.
  EXPECT_FALSE(d.Load({"  NOP", "  LD Q,1", "  NOP"}));
  // The refused second line counts too: the number is that of the source lines, not of the
  // instructions produced.
  EXPECT_EQ(symbols->Value(0)->text(), QStringLiteral("3"));
  EXPECT_EQ(symbols->Value(1)->text(), QStringLiteral(" -"));
  EXPECT_EQ(symbols->Value(2)->text(), QStringLiteral(" -"));
  ASSERT_TRUE(d.Load(CallProgram()));
  EXPECT_EQ(symbols->Value(0)->text(), QStringLiteral("12"));
  EXPECT_EQ(symbols->Value(1)->text(), QStringLiteral("12"));
  EXPECT_EQ(symbols->Value(2)->text(), QStringLiteral("4"));

  // The source window's popup leads to the symbol window.
  d.E().ShowFloatingWindow(vex8::TBoardWindowKind::Source);
  QWidget* page = d.E().FloatingWindow(5)->Frame();
  auto* popup = page->findChild<QMenu*>();
  ASSERT_NE(popup, nullptr);
  // The entry sits one level down, in a submenu of the popup, hence the nested loops over the
  // actions.
  QAction* showSymbols = nullptr;
  for (QAction* a : popup->actions())
    if (a->menu())
      for (QAction* b : a->menu()->actions())
        if (b->text() == QStringLiteral("Show Symbol Table")) showSymbols = b;
  ASSERT_NE(showSymbols, nullptr);
  showSymbols->trigger();
  // Index 4 is the symbol table's window, as in the list of titles in the test above.
  EXPECT_TRUE(d.E().FloatingWindow(4)->isVisible());
}

}  // namespace
