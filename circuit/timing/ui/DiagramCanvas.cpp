/*
 * Keeps the painted diagram in image_ and copies that image to the widget at each paint event.
 * stale_ tells EnsureImage when to paint it again; Invalidate and a resize set it. dragKind_
 * carries a drag from press to end: the press saves the model's view, moves swap the old overlay
 * for the new one, the release writes the result to the model, and CancelDrag brings the saved
 * state back. An overlay drawn in XOR comes off only by drawing it again with the same values, so
 * it is toggled before dragX_, the lens borders or the value cursor change.
 */
#include "circuit/timing/ui/DiagramCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "circuit/timing/ui/TimingOverlay.h"

namespace zelk {

TDiagramCanvas::TDiagramCanvas(TTimingDiagram& model, QWidget* parent)
    : QWidget(parent), model_(model), painter_(model) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click gives the canvas the focus, so Escape reaches keyPressEvent during the drag that the
  // click began.
  setFocusPolicy(Qt::StrongFocus);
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
  {
    // The block ends p before the pointer overlay gets the image, since a QImage takes only one
    // active painter at a time.
    QPainter p(&image_);
    painter_.PaintDiagram(p, image_.width(), image_.height());
  }
  ++paints_;
  stale_ = false;
  // The fresh image carries no drag overlay. With dragX_ at -1 the next ToggleOverlay does nothing
  // instead of drawing a stray marker where it meant to remove one.
  dragX_ = -1;
  pointerDrawn_ = false;
  if (pointerOverlay_) {
    pointerOverlay_(image_);
    pointerDrawn_ = true;
  }
}

void TDiagramCanvas::SetPointerOverlay(std::function<void(QImage&)> draw) {
  if (!pointerOverlay_ && !draw) return;
  // Calling the old function a second time erases it, so it must draw the same pixels on both
  // calls. On a stale image there is nothing to erase: EnsureImage paints afresh and then draws
  // whichever overlay is set.
  if (pointerOverlay_ && pointerDrawn_ && !stale_ && image_.size() == size()) pointerOverlay_(image_);
  pointerOverlay_ = std::move(draw);
  pointerDrawn_ = false;
  if (pointerOverlay_ && !stale_ && image_.size() == size()) {
    pointerOverlay_(image_);
    pointerDrawn_ = true;
  }
  update();
}

void TDiagramCanvas::RepaintTrackRow(int component, int row) {
  const TTrackInfo* info = model_.Track(model_.TrackOfComponent(component));
  if (!info || row < 0) return;
  const TTrackInfo* reference = model_.Track(model_.GetReferenceTrack());
  if (stale_ ||
      (model_.GetReferenceMode() != TReferenceEdges::Off && reference && reference->EntryIndex == component)) {
    Invalidate();
    return;
  }
  // With RowPosition 100, a pitch of 20 and row 2, the top is 100 - 12 + 40 = 128 and the strip
  // covers 128 to 147.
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

// Its own inverse: the first call draws and the second erases, provided dragKind_, dragX_ and the
// model's value marks are the same for both.
void TDiagramCanvas::ToggleOverlay() {
  if (dragX_ < 0) return;
  TDiagramOverlay::XorMarkerGlyph(image_, dragKind_, dragX_, image_.height(), painter_.Colours.Marker(dragKind_));
  if (dragKind_ == TMarkerKind::Value && model_.IsValueCursorOnRow()) {
    const TValueMarks& marks = model_.GetMarks();
    TDiagramOverlay::XorValueMarks(image_, dragX_, marks.MarkA, marks.MarkB, marks.Band != 0,
                                   painter_.Colours.Marker(TMarkerKind::Value));
  }
}

void TDiagramCanvas::ToggleLens(int left, int right) {
  const QColor pen = painter_.Colours.MagnifierXor();
  for (const int x : {left, right}) TDiagramOverlay::XorMarker(image_, x, 0, image_.height() - 18, pen);
}

// Works from the view saved at the press, so the result depends on the pointer alone and does not
// add up over moves. With a saved left of 100 and width of 50, the left edge dragged to 80 gives
// 80 to 130 when the width is kept, else 80 to 150 (if the clamp leaves 80 as it is).
void TDiagramCanvas::LensFor(int x, int& left, int& right) const {
  int32_t edge = x;
  model_.ClampMagnifierEdge(dragKind_, edge);
  const TDiagramViewState& before = model_.GetDragBackup();
  if (dragKind_ == TMarkerKind::MagLeft) {
    left = edge;
    right =
        model_.GetMagnifierKeepsWidth() ? edge + before.MagnifierWidth : before.MagnifierLeft + before.MagnifierWidth;
  } else {
    left = before.MagnifierLeft;
    right = edge;
  }
}

void TDiagramCanvas::mousePressEvent(QMouseEvent* event) {
  // The image must be current before an overlay goes onto it; a pending repaint would wipe the
  // overlay.
  EnsureImage();
  if (event->button() != Qt::LeftButton || dragKind_ != TMarkerKind::None) return;
  const int x = static_cast<int>(event->position().x());
  const int y = static_cast<int>(event->position().y());
  dragKind_ = model_.HitTestMarker(x);
  // Away from the markers, an active value cursor goes where the user presses.
  if (dragKind_ == TMarkerKind::None && model_.IsValueCursorEnabled()) dragKind_ = TMarkerKind::Value;
  if (dragKind_ == TMarkerKind::None) return;
  model_.SaveViewState();
  if (dragKind_ == TMarkerKind::MagLeft || dragKind_ == TMarkerKind::MagRight) {
    // The painted borders become the overlay that follows the pointer.
    lensLeft_ = model_.GetView().MagnifierLeft;
    lensRight_ = model_.GetMagnifierRight();
    return;
  }
  if (dragKind_ == TMarkerKind::Value) {
    // Both the cursor and its time are saved before PlaceValueCursor moves it, for CancelDrag to
    // put back.
    model_.SaveValueCursor();
    savedValueTime_ = model_.Simulator().ValueCursorTime;
    dragY_ = y;
    model_.PlaceValueCursor(x, dragY_, model_.DiagramXToTime(x));
  }
  dragX_ = x;
  ToggleOverlay();
  update();
}

void TDiagramCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (dragKind_ == TMarkerKind::None) return;  // hover: nothing to paint
  const int x = static_cast<int>(event->position().x());
  if (dragKind_ == TMarkerKind::MagLeft || dragKind_ == TMarkerKind::MagRight) {
    int left = 0, right = 0;
    LensFor(x, left, right);
    if (left == lensLeft_ && right == lensRight_) return;
    ToggleLens(lensLeft_, lensRight_);
    ToggleLens(left, right);
    if (LensMoved) LensMoved(lensLeft_, lensRight_, left, right);
    lensLeft_ = left;
    lensRight_ = right;
    update();
    return;
  }
  const int y = static_cast<int>(event->position().y());
  if (x == dragX_ && (dragKind_ != TMarkerKind::Value || y == dragY_)) return;
  // Erase first: PlaceValueCursor may change the marks that the overlay on the image was drawn
  // with.
  ToggleOverlay();
  dragX_ = x;
  // The value cursor follows the pointer over the traces, onto another one too.
  if (dragKind_ == TMarkerKind::Value) {
    dragY_ = y;
    model_.PlaceValueCursor(x, dragY_, model_.DiagramXToTime(x));
  }
  ToggleOverlay();
  update();
}

void TDiagramCanvas::CancelDrag() {
  if (dragKind_ == TMarkerKind::None) return;
  if (dragKind_ == TMarkerKind::MagLeft || dragKind_ == TMarkerKind::MagRight) {
    // The model still holds the borders from before the press, as moves change only lensLeft_ and
    // lensRight_. Toggling from the one pair to the other restores the image without a repaint.
    const int left = model_.GetView().MagnifierLeft, right = model_.GetMagnifierRight();
    ToggleLens(lensLeft_, lensRight_);
    ToggleLens(left, right);
    if (LensMoved) LensMoved(lensLeft_, lensRight_, left, right);
  } else {
    ToggleOverlay();
  }
  if (dragKind_ == TMarkerKind::Value) {
    model_.RestoreValueCursor();
    model_.Simulator().ValueCursorTime = savedValueTime_;
  }
  model_.RestoreViewState();
  dragKind_ = TMarkerKind::None;
  dragX_ = -1;
  update();
}

void TDiagramCanvas::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && dragKind_ != TMarkerKind::None) {
    CancelDrag();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TDiagramCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (dragKind_ == TMarkerKind::None || event->button() != Qt::LeftButton) return;
  const int x = static_cast<int>(event->position().x());
  const TMarkerKind kind = dragKind_;
  if (kind == TMarkerKind::MagLeft || kind == TMarkerKind::MagRight) {
    int32_t edge = x;
    model_.ClampMagnifierEdge(kind, edge);
    if (kind == TMarkerKind::MagLeft)
      model_.DragMagnifierLeftEdge(edge, TDragHistory::Record);
    else
      model_.DragMagnifierRightEdge(edge, TDragHistory::Record);
    if (LensMoved) LensMoved(lensLeft_, lensRight_, model_.GetView().MagnifierLeft, model_.GetMagnifierRight());
  } else {
    ToggleOverlay();
    int64_t t = model_.DiagramXToTime(x);
    TSimulationShared& sim = model_.Simulator();
    if (kind == TMarkerKind::Value) {
      // The cursor keeps the time of the trace point it landed on.
      if (model_.IsValueCursorOnRow()) sim.ValueCursorTime = t;
    } else {
      model_.ClampMarkerTime(kind, t);
      switch (kind) {
        case TMarkerKind::CursorI:
          sim.CursorITime = t;
          break;
        case TMarkerKind::CursorII:
          sim.CursorIITime = t;
          break;
        case TMarkerKind::End:
          sim.EndTime = t;
          break;
        case TMarkerKind::Home:
          sim.MarkerTime = t;
          break;
        default:
          break;  // the simulated-up-to times are not dragged
      }
    }
  }
  // The drag is closed before DragDone runs, so Dragging() is false inside the callback, and the
  // repaint after it shows what the callback changed.
  dragKind_ = TMarkerKind::None;
  dragX_ = -1;
  if (DragDone) DragDone();
  Invalidate();
}

}  // namespace zelk
