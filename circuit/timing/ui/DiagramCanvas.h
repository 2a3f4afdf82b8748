#pragma once
// The diagram's paint box: it keeps the painted diagram in an image and
// shows it; while the user drags a marker or a magnifier edge, the pointer
// moves only toggle the XOR overlay on that image, so nothing of the
// diagram is painted again until the drag ends.

#include <QImage>
#include <QWidget>
#include <functional>

#include "circuit/timing/ui/TimingPainter.h"

namespace zelk {

class TDiagramCanvas : public QWidget {
 public:
  TDiagramCanvas(TTimingDiagram& model, QWidget* parent = nullptr);
  // Paints the diagram into the image again (after a change of the model).
  void Invalidate();
  // Paints only one row of one component's track again (after an edit); the
  // whole diagram when that component is the time reference.
  void RepaintTrackRow(int component, int row);
  // Full paints of the diagram so far.
  int DiagramPaints() const { return paints_; }
  const QImage& Image() const { return image_; }
  TDiagramPainter& Painter() { return painter_; }
  // Ends a drag without applying it: the view, the markers and the value
  // cursor are as before the press (Escape does this).
  void CancelDrag();
  bool Dragging() const { return dragKind_ != TMarkerKind::None; }
  // The lens moved during a drag (old and new borders), for the ruler.
  std::function<void(int oldLeft, int oldRight, int newLeft, int newRight)> LensMoved;
  // A drag ended and changed the model.
  std::function<void()> DragDone;
  // An overlay that follows the pointer (an edit preview, the time meter
  // being placed), drawn in XOR over the image: the previous one is taken
  // off first, and it survives repaints of the diagram.  Empty: none.
  void SetPointerOverlay(std::function<void(QImage&)> draw);
  bool HasPointerOverlay() const { return static_cast<bool>(pointerOverlay_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void EnsureImage();
  void ToggleOverlay();
  void ToggleLens(int left, int right);
  // Borders of the lens for a drag of an edge to X (the clamps applied).
  void LensFor(int x, int& left, int& right) const;

  TTimingDiagram& model_;
  TDiagramPainter painter_;
  QImage image_;
  bool stale_ = true;
  int paints_ = 0;
  TMarkerKind dragKind_ = TMarkerKind::None;
  int dragX_ = -1;  // x of the overlay on the image, -1 none
  int dragY_ = 0;   // row of a value-cursor drag
  int64_t savedValueTime_ = -1;
  int lensLeft_ = 0, lensRight_ = 0;  // borders drawn during a lens drag
  std::function<void(QImage&)> pointerOverlay_;
  bool pointerDrawn_ = false;
};

}  // namespace zelk
