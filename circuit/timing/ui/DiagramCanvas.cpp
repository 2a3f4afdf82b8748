#include "DiagramCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "TimingOverlay.h"
#include "USimulatore.h"

namespace zelk {

TDiagramCanvas::TDiagramCanvas(TODiagramma& model, QWidget* parent)
    : QWidget(parent), model_(model), painter_(model) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDiagramCanvas::Invalidate() {
  stale_ = true;
  update();
}

void TDiagramCanvas::EnsureImage() {
  if (image_.size() != size()) {
    image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    stale_ = true;
  }
  if (!stale_) return;
  image_.fill(painter_.Colours.Background);
  QPainter p(&image_);
  painter_.PaintDiagram(p, image_.width(), image_.height());
  ++paints_;
  stale_ = false;
  dragX_ = -1;
}

void TDiagramCanvas::RepaintTrackRow(int component, int row) {
  const TTrackInfo* info = model_.Track(model_.TrackOfComponent(component));
  if (!info || row < 0) return;
  const TTrackInfo* reference = model_.Track(model_.ReferenceTrack);
  if (stale_ || (model_.ReferenceMode != 0 && reference && reference->EntryIndex == component)) {
    Invalidate();
    return;
  }
  const QRect rect(-1, info->RowPosition - 12 + row * info->RowPitch(), image_.width() + 2, info->RowPitch());
  QPainter p(&image_);
  p.setClipRect(rect);
  p.fillRect(rect, painter_.Colours.Background);
  painter_.PaintDiagram(p, image_.width(), image_.height(), component, row);
  p.end();
  update(rect);
}

void TDiagramCanvas::paintEvent(QPaintEvent*) {
  EnsureImage();
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

void TDiagramCanvas::resizeEvent(QResizeEvent*) { stale_ = true; }

void TDiagramCanvas::ToggleOverlay() {
  if (dragX_ < 0) return;
  TDiagramOverlay::XorMarker(image_, dragX_, 0, image_.height() - 18, painter_.Colours.Marker(dragKind_));
}

void TDiagramCanvas::mousePressEvent(QMouseEvent* event) {
  EnsureImage();
  const int x = static_cast<int>(event->position().x());
  dragKind_ = model_.HitTestMarker(x);
  if (dragKind_ == mkNone) return;
  model_.SaveViewState();
  dragX_ = x;
  ToggleOverlay();
  update();
}

void TDiagramCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (dragKind_ == mkNone) return;  // hover: nothing to paint
  const int x = static_cast<int>(event->position().x());
  if (x == dragX_) return;
  ToggleOverlay();
  dragX_ = x;
  ToggleOverlay();
  update();
}

void TDiagramCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (dragKind_ == mkNone) return;
  ToggleOverlay();
  const int x = static_cast<int>(event->position().x());
  const uint8_t kind = dragKind_;
  dragKind_ = mkNone;
  dragX_ = -1;
  if (kind == mkMagLeft || kind == mkMagRight) {
    int32_t edge = x;
    model_.ClampMagnifierEdge(kind, edge);
    if (kind == mkMagLeft) model_.DragMagnifierLeftEdge(edge, false);
    else model_.DragMagnifierRightEdge(edge, false);
  } else {
    int64_t t = model_.DiagramXToTime(x);
    model_.ClampMarkerTime(kind, t);
    TOSimulatore& sim = model_.Simulator();
    switch (kind) {
      case mkCursorI: sim.CursorITime = t; break;
      case mkCursorII: sim.CursorIITime = t; break;
      case mkEnd: sim.EndTime = t; break;
      case mkHome: sim.MarkerTime = t; break;
      case mkValue: sim.ValueCursorTime = t; break;
      default: break;  // the simulated-up-to times are not dragged
    }
  }
  Invalidate();
}

}  // namespace zelk
