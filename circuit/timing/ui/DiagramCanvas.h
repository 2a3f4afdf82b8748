#pragma once
// The diagram's paint box: it keeps the painted diagram in an image and
// shows it; while the user drags a marker or a magnifier edge, the pointer
// moves only toggle the XOR overlay on that image, so nothing of the
// diagram is painted again until the drag ends.

#include <QImage>
#include <QWidget>

#include "TimingPainter.h"

namespace zelk {

class TDiagramCanvas : public QWidget {
 public:
  TDiagramCanvas(TODiagramma& model, QWidget* parent = nullptr);
  // Paints the diagram into the image again (after a change of the model).
  void Invalidate();
  // Paints only one row of one component's track again (after an edit); the
  // whole diagram when that component is the time reference.
  void RepaintTrackRow(int component, int row);
  // Full paints of the diagram so far.
  int DiagramPaints() const { return paints_; }
  const QImage& Image() const { return image_; }
  TDiagramPainter& Painter() { return painter_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void EnsureImage();
  void ToggleOverlay();

  TODiagramma& model_;
  TDiagramPainter painter_;
  QImage image_;
  bool stale_ = true;
  int paints_ = 0;
  uint8_t dragKind_ = mkNone;
  int dragX_ = -1;  // x of the overlay on the image, -1 none
};

}  // namespace zelk
