// The object code's columns: every op code, label and instruction shows
// whole at the width the view gives its column, in both layouts; a column
// the user narrows cuts its texts at their end, never after their first word.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QFontMetricsF>
#include <QStyle>

#include "tests/micro/ui/DebuggerTestKit.h"

namespace {

using namespace debuggertest;

// Named ports, a long label and the longest op codes.
const std::vector<std::string>& WideProgram() {
  static const std::vector<std::string> p = {
      "SEGMENTS EQU 9",     "DISPLAY EQU 10",    "START: LD SP,0FFFFH", "  LD IX,1234H",  "LONGLOOP: IN A,(5)",
      "  OUT (SEGMENTS),A", "  OUT (DISPLAY),A", "  LD (IX+7FH),0FFH",  "  LD (8000H),A", "  JP LONGLOOP"};
  return p;
}

// The width the style leaves an item's text in a cell of View.
int TextRoom(const QTableView* view, const QModelIndex& index) {
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return view->visualRect(index).width() - 2 * margin;
}

TEST(CodeColumns, EveryTextShowsWholeAtTheFittedWidth) {
  for (const bool extended : {false, true}) {
    TDebugger d;
    d.Extended = extended;
    d.E().show();
    ASSERT_TRUE(d.Load(WideProgram()));
    vex8::ui::TObjCodeView* view = d.E().CodeView();
    ASSERT_EQ(view->Model().Extended(), extended);
    int checked = 0;
    for (int32_t i = 0; i < d.Cpu().GetRowCount(); ++i) {
      const vex8::TInstructionListRow* row = d.Cpu().GetRow(i);
      ASSERT_NE(row, nullptr);
      const int r = view->Model().RowOf(row->Address, i);
      for (int c = 0; c <= 3; ++c) {
        const QModelIndex index = view->model()->index(r, c);
        const QString text = index.data().toString();
        if (text.isEmpty()) continue;
        // Unrounded: a text a fraction too wide is cut.
        const QFontMetricsF metrics(index.data(Qt::FontRole).value<QFont>());
        EXPECT_LE(metrics.horizontalAdvance(text), TextRoom(view, index))
            << text.toStdString() << " in column " << c << (extended ? " (extended)" : " (compact)");
        ++checked;
      }
    }
    EXPECT_GE(checked, 20);
    // The headings show whole too.
    for (int c = 0; c <= 3; ++c) EXPECT_GE(view->columnWidth(c), view->horizontalHeader()->sectionSizeHint(c)) << c;
  }
}

TEST(CodeColumns, ANarrowedColumnCutsItsTextAtTheEnd) {
  TDebugger d;
  d.E().show();
  ASSERT_TRUE(d.Load(WideProgram()));
  vex8::ui::TObjCodeView* view = d.E().CodeView();
  // The row of the first OUT: neither the current row nor the selected one.
  int out = -1;
  for (int r = 0; r < view->model()->rowCount() && out < 0; ++r)
    if (view->model()->index(r, 3).data().toString().startsWith(QStringLiteral("OUT"))) out = r;
  ASSERT_GT(out, 0);
  view->SelectRow(0);
  const QModelIndex index = view->model()->index(out, 3);
  const QString text = index.data().toString();
  ASSERT_TRUE(text.contains(QStringLiteral("(SEGMENTS)"))) << text.toStdString();
  const QFontMetrics metrics(index.data(Qt::FontRole).value<QFont>());
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  // Room for "OUT  (SEGM" and a little: the start of the operand shows.
  const int head = metrics.horizontalAdvance(text.left(text.indexOf(QLatin1Char('(')) + 5));
  view->setColumnWidth(3, head + 2 * margin + 1);
  QCoreApplication::processEvents();
  const QImage shot = view->viewport()->grab().toImage();
  const QRect cell = view->visualRect(index);
  int rightmost = -1;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (qGray(shot.pixel(x, y)) < 128) rightmost = std::max(rightmost, x - cell.left());
  // Ink past the mnemonic and the operand's first characters.
  EXPECT_GT(rightmost, margin + metrics.horizontalAdvance(text.left(text.indexOf(QLatin1Char('(')) + 2)))
      << "the text shown ends at " << rightmost << " of " << cell.width();
}

}  // namespace
