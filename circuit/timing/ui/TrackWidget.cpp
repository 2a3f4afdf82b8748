#include "TrackWidget.h"

#include <QFontMetrics>
#include <QPainter>

namespace zelk {

TTrackWidget::TTrackWidget(TODiagramma* model, int index, QWidget* parent)
    : QWidget(parent), model_(model), index_(index) {
  Layout();
}

const TTrackInfo* TTrackWidget::Info() const { return model_ ? model_->Track(index_) : nullptr; }

void TTrackWidget::Layout() {
  const TTrackInfo* info = Info();
  if (!info || !info->Visible) {
    hide();
    return;
  }
  setGeometry(0, info->RowPosition - 12, parentWidget() ? parentWidget()->width() : 200,
              info->RowCount() * info->RowPitch());
  show();
}

void TTrackWidget::paintEvent(QPaintEvent*) {
  const TTrackInfo* info = Info();
  if (!info) return;
  QPainter painter(this);
  const QFontMetrics metrics(font());
  painter.setPen(info->InputFont ? QColor(0, 0, 0x80) : QColor(0, 0, 0));
  const QString prefix = QString::fromStdString(TODiagramma::TrackCaptionPrefix(info->Kind));
  const QString name = QString::fromStdString(info->Name);
  const int y = 2 + metrics.ascent();
  painter.drawText(2, y, prefix + name);
  // The overline starts at a character of the name, counted in characters.
  if (info->OverlinePosition > 0 && info->OverlinePosition <= name.size()) {
    const int from = 2 + metrics.horizontalAdvance(prefix + name.left(info->OverlinePosition - 1));
    const int to = 2 + metrics.horizontalAdvance(prefix + name);
    painter.drawLine(from, 2, to - 1, 2);
  }
}

TTrackPanel::TTrackPanel(TODiagramma* model, QWidget* parent) : QWidget(parent), model_(model) {}

TTrackPanel::~TTrackPanel() { Detach(); }

void TTrackPanel::Rebuild() {
  for (TTrackWidget* widget : widgets_) delete widget;
  widgets_.clear();
  if (!model_) return;
  for (int i = 0; i < model_->TrackCount(); ++i) widgets_.push_back(new TTrackWidget(model_, i, this));
}

void TTrackPanel::Detach() {
  for (TTrackWidget* widget : widgets_) widget->Detach();
  if (model_) model_->DetachView();
  model_ = nullptr;
}

}  // namespace zelk
