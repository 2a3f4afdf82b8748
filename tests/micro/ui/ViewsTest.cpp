// The views: run-time stores in yellow and in the extended object code, the
// memory grid's in-place editing of RAM and its refusal of ROM on every path,
// register and port edits that the model refuses, the object-code selection
// across a new assembly, the port-address dialog, and the floating windows.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "tests/micro/ui/DebuggerTestKit.h"

namespace {

using namespace debuggertest;
using namespace vex8;

// A row holds 16 bytes: the hex cells start at column 1, the character cells at column 18. Address
// 9005h is in row 900h, at column 6 as a number and at column 23 as a character.
QModelIndex MemoryCell(TDebugger& d, int32_t address, bool character = false) {
  return d.E().MemoryView()->model()->index(address / 16, (character ? 18 : 1) + address % 16);
}

TEST(Views, ARunTimeStoreShowsYellowAndWrittenByTheProgram) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load({"  LD A,42H", "  LD (8000H),A", "END: JP END"}));
  // Two steps carry out the load and the store; the jump that follows is left alone.
  for (int i = 0; i < 2; ++i) {
    d.E().Action("Step")->trigger();
    ASSERT_TRUE(d.WaitStopped());
  }
  const QModelIndex cell = MemoryCell(d, 0x8000);
  EXPECT_EQ(cell.data().toString(), QStringLiteral("42"));
  EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  // The character cell of the same address must be coloured like its hex cell.
  EXPECT_EQ(MemoryCell(d, 0x8000, true).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  // The byte next to the store keeps the pale colour of untouched RAM, so the yellow belongs to a
  // single address and not to the row.
  EXPECT_EQ(MemoryCell(d, 0x8001).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 216));
  EXPECT_EQ(MemoryCell(d, 0x0000).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));  // instruction
  EXPECT_EQ(MemoryCell(d, 0x7000).data(Qt::BackgroundRole).value<QColor>(), QColor(224, 255, 255));

  d.Extended = true;
  // The layout flag is set before the redraw. The extended list has one row per address, 10000h in
  // all, so from here on a row number is an address.
  d.E().RedrawObjectCode(true);
  QAbstractItemModel* code = d.E().CodeView()->model();
  ASSERT_EQ(code->rowCount(), 0x10000);
  EXPECT_EQ(code->index(0x8000, 4).data().toString(), QStringLiteral("Written by the program"));
  EXPECT_EQ(code->index(0x8000, 1).data().toString(), QStringLiteral("42"));
  // Inside a three-byte instruction: its byte, no instruction text.
  EXPECT_EQ(code->index(0x0003, 1).data().toString(), QStringLiteral("00"));
  // LD A,42H takes addresses 0 and 1, so the store begins at 2. Its operand 8000h is kept low byte
  // first: 00 at address 3 and 80 at address 4.
  EXPECT_EQ(code->index(0x0004, 1).data().toString(), QStringLiteral("80"));
  EXPECT_TRUE(code->index(0x0004, 3).data().toString().isEmpty());
  EXPECT_EQ(code->index(0x0002, 3).data().toString(), QStringLiteral("LD   (8000H),A"));
  EXPECT_EQ(code->index(0x9000, 1).data().toString(), QStringLiteral("??"));
  d.Extended = false;
  d.E().RedrawObjectCode(false);
  // Back in the compact list there is one row per instruction, three for this program.
  EXPECT_EQ(code->rowCount(), 3);
  EXPECT_EQ(code->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Istruction"));
}

// The memory grid's open in-place editor.
QLineEdit* OpenEditor(QTableView* view) {
  // A closed editor is removed by a deferred delete, which waits in the event queue. Sending those
  // events first keeps the search from meeting an editor that is already finished; nullptr means
  // that none is open.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}

TEST(Views, TypingIntoARamCellWritesEachDigitAndDropsAThird) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load({"END: JP END"}));
  vex8::ui::TMemoryView* view = d.E().MemoryView();
  const QModelIndex cell = MemoryCell(d, 0x9005);
  // The click needs a position inside the viewport, so the row is scrolled into view before its
  // rectangle is asked for.
  view->scrollTo(cell);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  QLineEdit* editor = OpenEditor(view);
  ASSERT_NE(editor, nullptr);
  // The caret is put behind the two digits, so that two Backspaces empty the cell.
  editor->setCursorPosition(2);
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClick(editor, Qt::Key_Backspace);
  // The memory word has the value in its low byte and marks in its high byte, here 03. The store
  // happens on the key press, while the editor is still open.
  EXPECT_EQ(d.Cpu().GetMemoryWord(0x9005), 0x0300);  // empty: 0, written by the user
  QTest::keyClick(editor, '7');
  EXPECT_EQ(d.Cpu().GetMemoryWord(0x9005), 0x0307);
  QTest::keyClick(editor, 'f');  // shown upper case
  // The first digit moves up to make room for the second: 07 becomes 7F.
  EXPECT_EQ(d.Cpu().GetMemoryWord(0x9005), 0x037F);
  EXPECT_EQ(editor->text(), QStringLiteral("7F"));
  QTest::keyClick(editor, '3');  // dropped
  EXPECT_EQ(d.Cpu().GetMemoryWord(0x9005), 0x037F);
  EXPECT_EQ(editor->text(), QStringLiteral("7F"));
  // Return merely closes the editor, since memory already has the value. The cell must then show
  // the same text from the model.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(cell.data().toString(), QStringLiteral("7F"));
  EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));

  // A character cell takes one printable character.
  const QModelIndex character = MemoryCell(d, 0x9006, true);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(character).center());
  editor = OpenEditor(view);
  ASSERT_NE(editor, nullptr);
  // The old character has to go first, so that K meets an empty cell that takes one character.
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClick(editor, 'K');
  // The letter's code is the low byte: 4Bh with the mark gives 034Bh.
  EXPECT_EQ(d.Cpu().GetMemoryWord(0x9006), 0x0300 | 'K');
  // Editing RAM raises no message, in contrast to the ROM cell of the next test.
  EXPECT_TRUE(d.Boxes.empty());
}

TEST(Views, ARomCellRefusesEditingFromEveryPath) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load({"END: JP END"}));
  vex8::ui::TMemoryView* view = d.E().MemoryView();
  const QModelIndex rom = MemoryCell(d, 0x0105);
  // The whole word is kept, so the comparison at the end would notice a changed mark as well as a
  // changed value.
  const uint16_t before = d.Cpu().GetMemoryWord(0x0105);
  view->scrollTo(rom);
  const QPoint at = view->visualRect(rom).center();
  // Click: the warning, no editor.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  // One click gives one message box. The count is taken here, before the other paths are tried.
  ASSERT_EQ(d.Boxes.size(), 1u);
  EXPECT_EQ(d.Boxes[0].Text, "You can't edit ROM (Read Only Memory). The RAM memory starts at address 8000h!");
  EXPECT_FALSE(view->Editing());
  // Double click, F2, typing, paste, setData.
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(view->Editing());
  // Key presses act on the current cell, so the ROM cell is made current before F2, a digit and
  // the paste are sent to the view.
  view->setCurrentIndex(rom);
  QTest::keyClick(view, Qt::Key_F2);
  EXPECT_FALSE(view->Editing());
  QTest::keyClick(view, '5');
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_FALSE(view->Editing());
  // Writing through the model passes by the view and its click handling, so the refusal has to
  // exist in the model too.
  EXPECT_FALSE(view->model()->setData(rom, 0x12, Qt::EditRole));
  EXPECT_FALSE(view->model()->setData(MemoryCell(d, 0x0105, true), 0x12, Qt::EditRole));
  EXPECT_EQ(d.Cpu().GetMemoryWord(0x0105), before);
  EXPECT_FALSE(view->model()->flags(rom) & Qt::ItemIsEditable);
}

TEST(Views, RefusedRegisterAndPortValuesShowTheModelsValueAgain) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load({"END: JP END"}));
  d.Hex = false;  // decimal: three digits fit, 256 does not
  // Changing the flag alone does not reach the boxes: ApplyRegisterHexView takes over the number
  // base, and the refresh writes the values again in that base.
  d.E().ApplyRegisterHexView();
  d.E().RefreshViews(vex8::TViewRefresh::RunState);
  QLineEdit* a = d.E().Registers()->Edit(rA);
  a->selectAll();
  // The register follows the keys one by one, to 2 and then to 25, without a Return.
  QTest::keyClicks(a, "25");
  EXPECT_EQ(d.Cpu().GetRegister(rA), 25);
  // A 6 behind 25 would make 256, which does not fit into eight bits. The register keeps 25 and
  // the box is set back to it.
  QTest::keyClick(a, '6');  // 256: refused
  EXPECT_EQ(d.Cpu().GetRegister(rA), 25);
  EXPECT_EQ(a->text(), QStringLiteral("25"));
  QTest::keyClick(a, 'x');  // not a digit: dropped
  EXPECT_EQ(a->text(), QStringLiteral("25"));

  d.Hex = true;
  d.E().ApplyRegisterHexView();
  d.E().RefreshViews(vex8::TViewRefresh::RunState);
  QLineEdit* ia = d.E().PortsView()->PortEdit(0);
  // Port 0 is an input, so its value can be typed in.
  ASSERT_TRUE(ia->isEnabled());
  ia->selectAll();
  QTest::keyClick(ia, '1');
  // A port is held as the levels of its lines; PortLevelsToByte packs them into one number for the
  // comparison.
  EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(d.Cpu().GetPort(0)), 0x01);
  QTest::keyClick(ia, 'F');
  EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(d.Cpu().GetPort(0)), 0x1F);
  ia->selectAll();
  QTest::keyClick(ia, Qt::Key_Backspace);
  // An emptied box counts as 0, as an emptied memory cell does.
  EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(d.Cpu().GetPort(0)), 0);
  // Decimal: 256 refused, the box shows the port's value again.
  d.Hex = false;
  d.E().ApplyRegisterHexView();
  d.E().RefreshViews(vex8::TViewRefresh::RunState);
  ia->selectAll();
  QTest::keyClicks(ia, "25");
  QTest::keyClick(ia, '6');
  EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(d.Cpu().GetPort(0)), 25);
  EXPECT_EQ(ia->text(), QStringLiteral("25"));
  // A line button of an input port toggles its line.
  QTest::mouseClick(d.E().PortsView()->LineButton(0, 7), Qt::LeftButton);
  EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(d.Cpu().GetPort(0)), 25 + 128);
}

TEST(Views, TheCodeSelectionSurvivesANewAssemblyByAddressAndIndex) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load({"  NOP", "  NOP", "  NOP", "  NOP", "LAST: JP LAST"}));
  vex8::ui::TObjCodeView* view = d.E().CodeView();
  // Row 4 is the last instruction, at address 4, because the four NOPs before it take one byte
  // each.
  const QRect rect = view->visualRect(view->model()->index(4, 2));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  ASSERT_EQ(view->Selection().Index, 4);
  ASSERT_NE(view->SelectedInstruction(), nullptr);
  // A shorter program frees every row the selection pointed into.
  // The selection is looked up again: row 0 of the new list.
  ASSERT_TRUE(d.Load({"X: JP X"}));
  // Neither address 4 nor index 4 exists in the new program of one instruction, so the selection
  // falls back to row 0. The pointer must be that of the new row.
  EXPECT_EQ(view->SelectedInstruction(), d.Cpu().GetRow(0));
  bool state = false;
  int32_t line = -1;
  // The result tells whether there was a row to act on, and the new state comes back through the
  // parameter. It also shows that the renewed selection can be used.
  EXPECT_TRUE(d.E().ToggleBreakPoint(state, line));
  EXPECT_TRUE(state);
  EXPECT_TRUE(d.Cpu().GetRow(0)->Breakpoint);
  // A cleared program leaves the remembered index pointing at nothing.
  d.E().ClearProgram();
  // With no rows left the lookup gives nullptr, and the toggle reports failure.
  EXPECT_EQ(view->SelectedInstruction(), nullptr);
  EXPECT_FALSE(d.E().ToggleBreakPoint(state, line));
  d.E().ForcePC();  // nothing selected: nothing happens
  // An empty program shows one empty row.
  EXPECT_EQ(view->model()->rowCount(), 1);
  EXPECT_TRUE(view->model()->index(0, 0).data().toString().isEmpty());
}

// Answers the modal port-address dialog once it is up.
template <class Fn>
void WhenDialogShows(Fn fn) {
  // The dialog blocks its caller, so the timer has to be set before it opens; it then fires inside
  // the dialog's own event loop. The function is captured by copy, because this template has
  // returned by that time.
  QTimer::singleShot(0, [fn] {
    auto* dialog = dynamic_cast<vex8::ui::TPortsAddress*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fn(*dialog);
  });
}

// The text goes in key by key, so the checks that run on typing take part; setting it directly
// would pass them by.
void Type(QLineEdit* edit, const char* text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

TEST(Views, PortAddressDialogKeepsItselfOpenOnDuplicateInputs) {
  TDebugger d;
  d.E().show();
  // It starts as true so that the change to decimal made in the dialog shows as false afterwards.
  bool storedHex = true;
  d.E().SetViewIOAddressHex = [&](bool hex) { storedHex = hex; };
  bool sawDuplicate = false;
  WhenDialogShows([&](vex8::ui::TPortsAddress& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("I/O Ports Address Decoding"));
    Type(dialog.AddressEdit(0), "5");  // IA
    Type(dialog.AddressEdit(1), "5");  // IB
    dialog.accept();
    // After the refused accept the dialog must still be up, with exactly one message given. The
    // result is kept in a variable and tested once the dialog has closed.
    sawDuplicate = dialog.isVisible() && d.Boxes.size() == 1;
    // IA = OA is allowed.
    Type(dialog.AddressEdit(1), "1");
    Type(dialog.AddressEdit(4), "5");   // OA
    Type(dialog.AddressEdit(7), "ab");  // OD, shown upper case
    EXPECT_EQ(dialog.AddressEdit(7)->text(), QStringLiteral("AB"));
    // Changing the base converts what is already in the boxes: AB is 10 * 16 + 11 = 171, and three
    // characters are then allowed.
    dialog.DecButton()->click();
    EXPECT_EQ(dialog.AddressEdit(7)->text(), QStringLiteral("171"));
    EXPECT_EQ(dialog.AddressEdit(7)->maxLength(), 3);
    Type(dialog.AddressEdit(6), "256");  // 256 refused: OC keeps 25
    dialog.accept();
  });
  bool changed = false;
  // The call returns after the second accept, which succeeds because the two inputs now have the
  // addresses 5 and 1.
  EXPECT_TRUE(d.E().ShowPortsAddressDialog(changed));
  EXPECT_TRUE(sawDuplicate);
  ASSERT_FALSE(d.Boxes.empty());
  EXPECT_EQ(d.Boxes[0].Text, "I/O address duplicated!\r\nYou must set different addresses for the I/O Ports");
  EXPECT_TRUE(changed);
  EXPECT_FALSE(storedHex);
  EXPECT_EQ(d.Cpu().GetPort(0).Address, 5);
  EXPECT_EQ(d.Cpu().GetPort(1).Address, 1);
  EXPECT_EQ(d.Cpu().GetPort(4).Address, 5);
  // Typing 256 stopped at 25, and that is the value applied.
  EXPECT_EQ(d.Cpu().GetPort(6).Address, 25);
  EXPECT_EQ(d.Cpu().GetPort(7).Address, 0xAB);

  // Cancel applies nothing.
  WhenDialogShows([](vex8::ui::TPortsAddress& dialog) {
    Type(dialog.AddressEdit(0), "9");
    dialog.reject();
  });
  EXPECT_FALSE(d.E().ShowPortsAddressDialog(changed));
  // The variable is still true from the first dialog, so the cancelled call has to set it to false
  // and not just leave it alone.
  EXPECT_FALSE(changed);
  EXPECT_EQ(d.Cpu().GetPort(0).Address, 5);
}

TEST(Views, FloatingWindowKindsOutsideTheEightAreIgnored) {
  TDebugger d(true);
  // A code outside 0 to 7 gives an empty optional, so there is no kind to pass on and no window
  // may open.
  for (int kind : {-1, 8, 9, 1000})
    if (const auto named = vex8::BoardWindowKindFromCode(kind)) d.E().ShowFloatingWindow(*named);
  for (int w = 0; w < 6; ++w) EXPECT_FALSE(d.E().FloatingWindow(w)->isVisible()) << w;
  // Pairs of kind code and window index. The two orders differ: kind 4 opens window 3, and kind 5
  // opens window 2. The codes 1 and 2 are left out of the table.
  const std::pair<int, int> shows[] = {{0, 0}, {3, 1}, {4, 3}, {5, 2}, {6, 4}, {7, 5}};
  for (auto [kind, window] : shows) {
    d.E().ShowFloatingWindow(vex8::BoardWindowKindFromCode(kind).value());
    EXPECT_TRUE(d.E().FloatingWindow(window)->isVisible()) << kind;
  }
  // Indexes past either end give nullptr instead of an error.
  EXPECT_EQ(d.E().FloatingWindow(6), nullptr);
  EXPECT_EQ(d.E().FloatingWindow(-1), nullptr);
}

TEST(Views, InfoListCopiesEveryLineWithCrLf) {
  TDebugger d;
  ASSERT_TRUE(d.Load({"  LD A,1", "  LD (10H),A", "END: JP END"}));  // a store into ROM stops the run
  d.E().Action("Run")->trigger();
  ASSERT_TRUE(d.WaitStopped());
  ASSERT_TRUE(d.E().HasInfo());
  EXPECT_EQ(d.E().InfoList()->item(0)->data(Qt::UserRole).toInt(), evRomWrite);
  d.E().CopyInfoToClipboard();
  // The expected text is one line with its line end, so the check also fails if the run left more
  // than one message.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), d.E().InfoList()->item(0)->text() + QStringLiteral("\r\n"));
  d.E().ClearInfo();
  EXPECT_FALSE(d.E().HasInfo());
}

}  // namespace

namespace {

using namespace debuggertest;

TEST(Views, ObjectCodeWindowStepButtonsAndSpace) {
  TDebugger d(true);
  std::vector<std::string> steps;
  // Both callbacks write into one list, so it shows which of them ran and in what order.
  d.E().OnAnimStep = [&](uint64_t) { steps.push_back("anim"); };
  d.E().OnTimingStep = [&](uint64_t) { steps.push_back("timing"); };
  d.E().ShowFloatingWindow(vex8::TBoardWindowKind::ObjectCode);
  vex8::ui::TFloatingWindow* w = d.E().FloatingWindow(2);
  QTest::keyClick(w, Qt::Key_Space);  // both panels hidden: nothing
  EXPECT_TRUE(steps.empty());
  // With the animation panel alone, the click and the space bar add one entry each.
  d.E().ShowAnimStepButton(true);
  QTest::mouseClick(w->AnimStepButton(), Qt::LeftButton);
  QTest::keyClick(w, Qt::Key_Space);
  d.E().ShowTimingStepButton(true);
  EXPECT_EQ(w->AnimStepButton()->text(), QStringLiteral("Instruction Step"));
  EXPECT_EQ(w->TimingStepButton()->text(), QStringLiteral("Instruction Step"));
  QTest::keyClick(w, Qt::Key_Space);  // both
  // One entry came from the click, one from the first space, and two from the last space, which
  // serves both panels with the animation first.
  EXPECT_EQ(steps, (std::vector<std::string>{"anim", "anim", "anim", "timing"}));
  // An undefined processor hides both panels.
  d.Cpu().ForceUndefined();
  // The views learn of the changed processor through this refresh; the panels and the register
  // boxes are checked after it.
  d.E().RefreshViews(vex8::TViewRefresh::Full);
  EXPECT_FALSE(w->AnimStepButton()->isVisibleTo(w));
  EXPECT_FALSE(w->TimingStepButton()->isVisibleTo(w));
  EXPECT_EQ(d.E().Registers()->Edit(vex8::rA)->text(), QStringLiteral("xx"));
}

}  // namespace
