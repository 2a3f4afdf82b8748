// Source colouring: labels, directives and comments where they are, never
// inside strings or comments; the text and the undo stack stay the user's,
// and what is assembled is what was typed.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "tests/micro/ui/DebuggerTestKit.h"

namespace {

using namespace debuggertest;
using vex8::ui::ColourSpans;
using vex8::ui::TSourceSpan;

TEST(Colouring, SpansOfTheLine) {
  using TSpanKind = TSourceSpan;
  struct TCaseType {
    const char* Line;
    std::vector<TSourceSpan> Spans;
  };
  const TCaseType cases[] = {
      {"LOOP: LD A,5 ; wait", {{0, 4, TSpanKind::Label}, {13, 6, TSpanKind::Comment}}},
      {"start equ 10", {{0, 6, TSpanKind::Label}, {6, 3, TSpanKind::Directive}}},
      {"  DB \"say db\"", {{0, 2, TSpanKind::Label}, {2, 2, TSpanKind::Directive}}},
      {"MSG: DB \"a:b\" ; c", {{0, 5, TSpanKind::Label}, {5, 2, TSpanKind::Directive}, {14, 3, TSpanKind::Comment}}},
      {"  LD A,';'", {}},                                      // a quoted ";" opens no comment
      {"  NOP ; equ org: db", {{6, 13, TSpanKind::Comment}}},  // words in a comment are no directives
      {"; LABEL: here", {{0, 13, TSpanKind::Comment}}},
      {"  DB 'x:', \"equ\"", {{0, 2, TSpanKind::Label}, {2, 2, TSpanKind::Directive}}},
      {"DBX: LD A,1", {{0, 3, TSpanKind::Label}}},  // DB only as a whole word
      {"  org 8000h", {{0, 2, TSpanKind::Label}, {2, 3, TSpanKind::Directive}}},
  };
  for (const TCaseType& c : cases) EXPECT_EQ(ColourSpans(QString::fromLatin1(c.Line)), c.Spans) << c.Line;
}

QColor ColourAt(QPlainTextEdit& edit, int line, int column) {
  const QTextBlock block = edit.document()->findBlockByNumber(line);
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
  return {};
}

TEST(Colouring, TheEditorKeepsItsTextAndItsUndo) {
  App();
  QPlainTextEdit edit;
  vex8::ui::TSourceColours colours;
  new vex8::ui::TSourceHighlighter(edit.document(), colours);
  edit.show();
  QTest::keyClicks(&edit, "start equ 10");
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClicks(&edit, "  DB \"say db\" ; org");
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("start equ 10\n  DB \"say db\" ; org"));  // nothing rewritten
  EXPECT_EQ(ColourAt(edit, 0, 0), colours.Label);
  EXPECT_EQ(ColourAt(edit, 0, 6), colours.Directive);
  EXPECT_EQ(ColourAt(edit, 0, 10), colours.Instruction);
  EXPECT_EQ(ColourAt(edit, 1, 2), colours.Directive);
  EXPECT_EQ(ColourAt(edit, 1, 9), colours.Instruction);  // "db" inside the string
  EXPECT_EQ(ColourAt(edit, 1, 17), colours.Comment);
  // Typing was coloured as it went, and Undo still takes it back.
  EXPECT_TRUE(edit.document()->isUndoAvailable());
  QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(edit.toPlainText(), QStringLiteral("start equ 10\n  DB \"say db\" ; org"));
  while (edit.document()->isUndoAvailable()) edit.undo();
  EXPECT_TRUE(edit.toPlainText().isEmpty());
}

TEST(Colouring, AStringThatSaysDbAssemblesToItsOwnBytes) {
  App();
  QPlainTextEdit edit;
  new vex8::ui::TSourceHighlighter(edit.document());
  edit.setPlainText(QStringLiteral("  JP START\n  ORG 100H\nTEXT: DB \"say db\"\n  DB \"org\"\nSTART: JP START"));
  TDebugger d;
  std::vector<std::string> lines;
  for (const QString& l : edit.toPlainText().split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
  ASSERT_TRUE(d.Load(lines));
  const std::string expected = "say dborg";
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(d.Cpu().GetMemoryWord(0x100 + static_cast<int32_t>(i)) & 0xFF, static_cast<uint8_t>(expected[i])) << i;
}

}  // namespace
