#pragma once
// The value grid's cell painter in the timing window.

#include <QFontMetrics>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

#include "circuit/timing/TimingDiagram.h"
#include "circuit/timing/ui/TimingWindowCommon.h"

namespace zelk::ui {

// The value grid's cells: the value, its long form (or the state name) and
// the time, each in its own column as the texts' positions say (in letter
// widths); the cursor's row stands out.
class TValueCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Where each text starts: the value at 4, the others at their column.
  struct TTimingLayout {
    int X[4] = {4, 0, 0, 0};
    int End = 0;
  };
  static TTimingLayout Place(const QFontMetrics& metrics, const QStringList& texts, const QList<QVariant>& columns) {
    TTimingLayout l;
    const int w = metrics.horizontalAdvance(QLatin1Char('H'));
    auto column = [&](int i) { return i < columns.size() ? columns[i].toInt() * w + 4 : 0; };
    int x = 4 + metrics.horizontalAdvance(texts.value(0));
    for (int i = 1; i <= 2; ++i) {
      if (texts.value(i).isEmpty()) continue;
      l.X[i] = std::max(column(i - 1), x + w / 2);
      x = l.X[i] + metrics.horizontalAdvance(texts.value(i));
    }
    l.X[3] = std::max(x + w, column(2));
    l.End = l.X[3] + metrics.horizontalAdvance(texts.value(3));
    return l;
  }
  static int TextsWidth(const QFontMetrics& metrics, const TValueCellTexts& t) {
    using timingwindow::Q;
    return Place(metrics, {Q(t.T1), Q(t.T2), Q(t.T3), Q(t.T4)}, {t.X2, t.X3, t.X4}).End;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QStringList texts = index.data(timingwindow::kCellTexts).toStringList();
    const bool cursor = index.data(timingwindow::kCellCursor).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    QColor back = option.palette.color(QPalette::Base);
    if (!texts.isEmpty() && cursor)
      back = QColor(0xFF, 0xFF, 0x00);
    else if (!texts.isEmpty() && selected)
      back = QColor(0x00, 0xFF, 0xFF);
    painter->fillRect(option.rect, back);
    if (texts.isEmpty()) return;
    const QFontMetrics metrics(option.font);
    const TTimingLayout l = Place(metrics, texts, index.data(timingwindow::kCellColumns).toList());
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    const int baseline = option.rect.top() + 1 + (option.rect.height() - metrics.height()) / 2 + metrics.ascent();
    for (int i = 0; i < 4; ++i)
      if (!texts.value(i).isEmpty()) painter->drawText(option.rect.left() + l.X[i], baseline, texts.value(i));
    painter->restore();
  }
};

}  // namespace zelk::ui
