// The source editor control: a click in the gutter toggles the breakpoint of
// that line in the program, and the object code shows it; the progress
// window follows the assembler's steps.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>

#include "tests/micro/ui/DebuggerTestKit.h"

namespace {

using namespace debuggertest;

// The click travels from a text line to an address: the editor knows source lines, the processor
// knows rows by address, and the test checks that both sides agree after one click and again after
// a second one on the same line.
TEST(SourceEditor, GutterClickTogglesTheLinesBreakpoint) {
  TDebugger d(true);
  vex8::ui::TSourceEditor* editor = d.E().SourceView();
  QString text;
  // Each program line gets a newline here, so chopped(1) has to take the last one off; otherwise
  // the editor would hold one more, empty line than the program.
  for (const std::string& l : CallProgram()) text += QString::fromStdString(l) + QLatin1Char('\n');
  editor->setPlainText(text.chopped(1));
  ASSERT_TRUE(d.Load(editor->Lines()));
  // The editor sits in the source window, so that window is opened first; the position of a line
  // and the click on the gutter need a widget that is laid out and on screen.
  d.E().ShowFloatingWindow(vex8::TBoardWindowKind::Source);
  ASSERT_TRUE(editor->isVisible());
  auto clickLine = [&](int line) {
    // cursorRect gives the line's place in the editor's viewport, and just its height is used. The
    // x of 4 is inside the gutter, which shares the vertical position of the text beside it.
    QTextCursor c(editor->document()->findBlockByNumber(line));
    const QRect r = editor->cursorRect(c);
    QTest::mouseClick(editor->Gutter(), Qt::LeftButton, {}, QPoint(4, r.center().y()));
  };
  // Block numbers count from zero, so 8 is the ninth line of the program.
  clickLine(8);  // BRK: INC A
  const int32_t index = d.Cpu().FindRowIndex(kBreakAddress);
  // A negative index means that no row has the address; the test ends here then, because GetRow is
  // dereferenced below.
  ASSERT_GE(index, 0);
  EXPECT_TRUE(d.Cpu().GetRow(index)->Breakpoint);
  EXPECT_EQ(editor->BreakpointLines(), std::set<int32_t>({8}));
  // In the compact listing the model's row number equals the processor's row index, so one index
  // serves both.
  EXPECT_EQ(d.E().CodeView()->model()->index(index, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
  clickLine(8);
  EXPECT_FALSE(d.Cpu().GetRow(index)->Breakpoint);
  EXPECT_TRUE(editor->BreakpointLines().empty());
  // The text is the user's: nothing rewritten by the colouring.
  EXPECT_EQ(editor->toPlainText(), text.chopped(1));
}

TEST(SourceEditor, ProgressWindowFollowsTheAssembler) {
  TDebugger d;
  vex8::ui::TProgressWindow progress;
  std::vector<int> values;
  // The callback runs inside Load. A Step records the bar's value, which is zero or more, while
  // the other kinds record -1 minus their code, so the two sorts of entry cannot be confused.
  d.E().SetProgressCallback([&](vex8::TAssembler&, vex8::TProgressKind kind, const std::string& text, int32_t value) {
    progress.Progress(kind, text, value);
    values.push_back(kind == vex8::TProgressKind::Step ? progress.Bar()->value() : -1 - static_cast<int>(kind));
  });
  ASSERT_TRUE(d.Load(CallProgram()));
  ASSERT_FALSE(values.empty());
  // -3 is -1 - 2, the entry for the kind whose code is 2.
  EXPECT_EQ(values.back(), -3);  // closed at the end
  EXPECT_FALSE(progress.isVisible());
}

TEST(SourceEditor, KeysTypedWhileTheAssemblerRunsWaitUntilItEnds) {
  TDebugger d;
  vex8::ui::TProgressWindow progress;
  vex8::ui::TSourceEditor editor;
  editor.setPlainText(QStringLiteral("START: JP START"));
  editor.show();
  std::vector<std::string> seenDuringAssembly;
  bool typed = false;
  d.E().SetProgressCallback([&](vex8::TAssembler&, vex8::TProgressKind kind, const std::string& text, int32_t value) {
    // The flag limits the posting to the first Step, and the assertion on it after Load makes sure
    // that the test did not pass with nothing posted.
    if (kind == vex8::TProgressKind::Step && !typed) {
      typed = true;
      // A key and a click reach the editor while the assembler reads its lines.
      QCoreApplication::postEvent(&editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
      // postEvent queues the event and takes ownership of it, hence the new without a delete.
      QCoreApplication::postEvent(
          editor.viewport(), new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                                             Qt::LeftButton, Qt::NoModifier));
    }
    // The window is updated after the input was queued, and the text is recorded after that. If
    // the update let queued input through to the editor, the next recorded text would already
    // differ.
    progress.Progress(kind, text, value);
    seenDuringAssembly.push_back(editor.toPlainText().toStdString());
  });
  editor.moveCursor(QTextCursor::End);
  ASSERT_TRUE(d.Load(editor.Lines()));
  ASSERT_TRUE(typed);
  for (const std::string& t : seenDuringAssembly) EXPECT_EQ(t, "START: JP START");
  // The assembly is over, so the queued key may now arrive. The check looks for the letter
  // anywhere in the text and does not depend on the caret.
  QCoreApplication::processEvents();
  EXPECT_TRUE(editor.toPlainText().contains(QLatin1Char('x')));  // delivered afterwards
}

}  // namespace

namespace {

using namespace debuggertest;

TEST(SmallWindows, SymbolGridSourceInfoAndProgressCaption) {
  TDebugger d;
  QAbstractItemModel* symbols = d.E().SymbolView()->model();
  // An empty table still reports one row, so the row count cannot tell it from a table with one
  // symbol; the empty text of the first cell does.
  EXPECT_EQ(symbols->rowCount(), 1);  // header and one empty row
  EXPECT_EQ(symbols->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Bin"));
  ASSERT_TRUE(d.Load({"K EQU 21", "START: JP START"}));
  ASSERT_EQ(symbols->rowCount(), 2);
  EXPECT_EQ(symbols->index(0, 0).data().toString(), QStringLiteral("K"));
  EXPECT_EQ(symbols->index(0, 1).data().toString(), QStringLiteral("21"));
  // 21 is 16 + 5, hence 15h, and 0001.0101 in the last two groups of the binary column.
  EXPECT_EQ(symbols->index(0, 2).data().toString(), QStringLiteral("0015h"));
  EXPECT_EQ(symbols->index(0, 3).data().toString(), QStringLiteral("0000.0000.0001.0101"));
  using TModel = vex8::ui::TSymbolModel;
  EXPECT_EQ(TModel::DecText(-1), QStringLiteral("-1"));
  // A negative value is shown as 32-bit two's complement, with eight digits in place of the four
  // of 0015h.
  EXPECT_EQ(TModel::HexText(-1), QStringLiteral("FFFFFFFFh"));
  EXPECT_EQ(TModel::BinText(-1), QStringLiteral("0000.0000.0000.0001"));
  EXPECT_FALSE(d.Load({"  JR START"}));  // not assembled: empty rows
  EXPECT_EQ(symbols->rowCount(), 1);
  EXPECT_TRUE(symbols->index(0, 0).data().toString().isEmpty());

  vex8::ui::TSourceInfo info;
  EXPECT_EQ(info.windowTitle(), QStringLiteral("Source Info"));
  EXPECT_EQ(info.Value(0)->text(), QStringLiteral("None"));
  info.SetCounts(12, 9, 3);
  EXPECT_EQ(info.Value(1)->text(), QStringLiteral("9"));
  // A first count of zero turns the other values into None, even though 9 and 3 are passed along.
  info.SetCounts(0, 9, 3);
  EXPECT_EQ(info.Value(2)->text(), QStringLiteral("None"));

  vex8::ui::TProgressWindow progress;
  progress.Progress(vex8::TProgressKind::Start, "First pass.....", 10);
  progress.Progress(vex8::TProgressKind::Step, "", 0);
  progress.Progress(vex8::TProgressKind::Step, "", 0);
  progress.Progress(vex8::TProgressKind::Start, "Second pass.....", -1);  // caption only
  // Two steps after the first Start give 2, although both pass 0 as their value. The negative
  // count of the second Start leaves the bar where it was.
  EXPECT_EQ(progress.Bar()->value(), 2);
  EXPECT_EQ(progress.Caption()->text(), QStringLiteral("Second pass....."));
  progress.Progress(vex8::TProgressKind::Close, "", 0);
  EXPECT_FALSE(progress.isVisible());
}

}  // namespace
