/*
 * Extends a plain-text editor with a painted gutter at its left and a second scroll area that
 * follows its vertical position. The gutter widget forwards painting and clicks to the editor,
 * which holds the marks and breakpoints by 0-based line. A click only reports its line through
 * OnGutterClick; the breakpoints shown change when the owner calls SetBreakpointLines. Scrolling,
 * moving, resizing and the cursor keys all lead to SyncLinkedWindow.
 */
#include "micro/ui/SourceEditor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>
#include <QTextBlock>

namespace vex8::ui {

// Holds no state but a reference to the editor, which is also its parent and therefore deletes it.
class TSourceGutter : public QWidget {
 public:
  explicit TSourceGutter(TSourceEditor& editor) : QWidget(&editor), editor_(editor) {}
  QSize sizeHint() const override { return {editor_.GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { editor_.PaintGutter(event); }
  void mousePressEvent(QMouseEvent* event) override { editor_.GutterPressed(event); }

 private:
  TSourceEditor& editor_;
};

TSourceEditor::TSourceEditor(QWidget* parent)
    : QPlainTextEdit(parent), gutter_(new TSourceGutter(*this)), highlighter_(new TSourceHighlighter(document())) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  // The font must be set before the margin below is computed, because GutterWidth measures a digit
  // in it.
  setFont(f);
  setLineWrapMode(NoWrap);
  // The margin has to follow the line count: going from 99 to 100 lines needs one more digit.
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(GutterWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    // A non-zero dy means the text scrolled, so the gutter's pixels move along; otherwise only the
    // strip beside the changed area is repainted.
    if (dy) {
      gutter_->scroll(0, dy);
    } else {
      gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
  });
  setViewportMargins(GutterWidth(), 0, 0, 0);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SyncLinkedWindow(); });
  SetTabStops();
}

void TSourceEditor::SetTabStops() {
  QTextOption option = document()->defaultTextOption();
  QList<QTextOption::Tab> tabs;
  // Qt wants tab positions in pixels: at 96 dpi, 60 points become 80.
  const qreal pixelsPerPoint = logicalDpiX() / 72.0;
  for (int points : kTabStopPoints) tabs.append(QTextOption::Tab(points * pixelsPerPoint, QTextOption::LeftTab));
  option.setTabs(tabs);
  document()->setDefaultTextOption(option);
}

void TSourceEditor::SyncLinkedWindow() {
  QAbstractScrollArea* linked = OnGetLinkedWindow ? OnGetLinkedWindow() : nullptr;
  if (!linked || linked == this) return;
  // The raw value is passed on, which for this editor counts lines, so the linked bar must use the
  // same unit. An unchanged value emits no signal, so two editors linked to each other settle.
  linked->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TSourceEditor::moveEvent(QMoveEvent* event) {
  QPlainTextEdit::moveEvent(event);
  SyncLinkedWindow();
}

void TSourceEditor::keyPressEvent(QKeyEvent* event) {
  // The base class goes first, so the cursor and scroll position are already new when the linked
  // window is set.
  QPlainTextEdit::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
      SyncLinkedWindow();
      break;
    default:
      break;
  }
}

// Room for the digits of the last line number plus two characters for a mark and a space. With 120
// lines that is 16 pixels and five digit widths; the 16 hold the breakpoint dot and the right
// edge.
int TSourceEditor::GutterWidth() const {
  int digits = 1;
  for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
  return 16 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 2);
}

void TSourceEditor::SetGutterMarks(const std::vector<std::string>& marks) {
  marks_ = marks;
  gutter_->update();
}

void TSourceEditor::SetBreakpointLines(const std::set<int32_t>& lines) {
  breakpoints_ = lines;
  gutter_->update();
}

// The index equals the block number used for marks and breakpoints. An empty document still yields
// one empty line.
std::vector<std::string> TSourceEditor::Lines() const {
  std::vector<std::string> lines;
  for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
  return lines;
}

void TSourceEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect r = contentsRect();
  // Fills the strip that the left viewport margin keeps free of text.
  gutter_->setGeometry(r.left(), r.top(), GutterWidth(), r.height());
  SyncLinkedWindow();
}

void TSourceEditor::PaintGutter(QPaintEvent* event) {
  QPainter p(gutter_);
  p.fillRect(event->rect(), QColor(236, 236, 236));
  // Block positions are in viewport coordinates and fit the gutter because both start at the same
  // height.
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    const int line = block.blockNumber();
    if (breakpoints_.count(line)) {
      p.setBrush(QColor(255, 0, 0));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QRect(2, top + (height - 10) / 2, 10, 10));
    }
    p.setPen(QColor(96, 96, 96));
    QString text = QString::number(line + 1);
    // Marks may be fewer than the lines; a line without one shows just its number.
    if (static_cast<size_t>(line) < marks_.size() && !marks_[static_cast<size_t>(line)].empty())
      text = QString::fromStdString(marks_[static_cast<size_t>(line)]) + QLatin1Char(' ') + text;
    p.drawText(14, top, gutter_->width() - 16, height, Qt::AlignRight | Qt::AlignVCenter, text);
    block = block.next();
    top += height;
  }
}

void TSourceEditor::GutterPressed(QMouseEvent* event) {
  // Only the height matters, so x is 0. A click below the text counts as the last line.
  const QTextCursor cursor = cursorForPosition(QPoint(0, static_cast<int>(event->position().y())));
  if (OnGutterClick) OnGutterClick(cursor.blockNumber());
}

}  // namespace vex8::ui
