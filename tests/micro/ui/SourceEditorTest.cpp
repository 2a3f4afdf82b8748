// The source editor control: a click in the gutter toggles the breakpoint of
// that line in the program, and the object code shows it; the progress
// window follows the assembler's steps.

#include <gtest/gtest.h>

#include <QTextBlock>

#include "DebuggerTestKit.h"

namespace {

using namespace debuggertest;

TEST(SourceEditor, GutterClickTogglesTheLinesBreakpoint) {
  TDebugger d(true);
  vex8::ui::TSourceEditor* editor = d.E().SourceView();
  QString text;
  for (const std::string& l : CallProgram()) text += QString::fromStdString(l) + QLatin1Char('\n');
  editor->setPlainText(text.chopped(1));
  ASSERT_TRUE(d.Load(editor->Lines()));
  d.E().ShowFloatingWindow(7);
  ASSERT_TRUE(editor->isVisible());
  auto clickLine = [&](int line) {
    QTextCursor c(editor->document()->findBlockByNumber(line));
    const QRect r = editor->cursorRect(c);
    QTest::mouseClick(editor->Gutter(), Qt::LeftButton, {}, QPoint(4, r.center().y()));
  };
  clickLine(8);  // BRK: INC A
  const int32_t index = d.Cpu().FindRowIndex(kBreakAddress);
  ASSERT_GE(index, 0);
  EXPECT_TRUE(d.Cpu().GetRow(index)->Breakpoint);
  EXPECT_EQ(editor->BreakpointLines(), std::set<int32_t>({8}));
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
  d.E().SetProgressCallback([&](vex8::TVEX8Assembler&, uint8_t kind, const std::string& text, int32_t value) {
    progress.Progress(kind, text, value);
    values.push_back(kind == 1 ? progress.Bar()->value() : -1 - kind);
  });
  ASSERT_TRUE(d.Load(CallProgram()));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), -3);  // closed at the end
  EXPECT_FALSE(progress.isVisible());
}

}  // namespace
