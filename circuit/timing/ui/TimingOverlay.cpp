#include "TimingOverlay.h"

#include <QPainter>

namespace zelk {

namespace {

// A painter whose every pixel toggles; the same strokes twice cancel out.
// Lines are drawn one pixel wide without antialiasing so no pixel is
// touched twice by one stroke.
class XorPainter : public QPainter {
 public:
  XorPainter(QImage& image, const QColor& colour) : QPainter(&image) {
    setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    setRenderHint(QPainter::Antialiasing, false);
    setPen(QPen(colour, 0));
  }
};

}  // namespace

void TDiagramOverlay::XorMarker(QImage& image, int x, int top, int bottom, const QColor& colour) {
  XorPainter painter(image, colour);
  painter.drawLine(x, top, x, bottom);
}

void TDiagramOverlay::XorMagnifierEdges(QImage& image, int left, int right, int height, const QColor& colour) {
  XorPainter painter(image, colour);
  painter.drawLine(left, 0, left, height - 1);
  if (right != left) painter.drawLine(right, 0, right, height - 1);
}

void TDiagramOverlay::XorTimeMeter(QImage& image, int x1, int x2, int y, const QColor& colour) {
  if (x2 < x1) std::swap(x1, x2);
  XorPainter painter(image, colour);
  if (x2 - x1 > 2) painter.drawLine(x1 + 1, y, x2 - 1, y);
  painter.drawLine(x1, y - 3, x1, y + 3);
  if (x2 != x1) painter.drawLine(x2, y - 3, x2, y + 3);
}

void TDiagramOverlay::XorValueMarks(QImage& image, int x, int markA, int markB, bool band, const QColor& colour) {
  XorPainter painter(image, colour);
  auto mark = [&](int y, int direction) {
    if (y < 0) return;
    if (!band) {
      // A cross: two diagonals sharing only their middle pixel, drawn once.
      painter.drawLine(x - 3, y - 3, x - 1, y - 1);
      painter.drawLine(x + 1, y + 1, x + 3, y + 3);
      painter.drawLine(x - 3, y + 3, x - 1, y + 1);
      painter.drawLine(x + 1, y - 1, x + 3, y - 3);
      painter.drawPoint(x, y);
    } else {
      // An arrow pointing at the band's line.
      for (int i = 1; i <= 3; ++i) painter.drawLine(x - i, y + direction * i, x + i, y + direction * i);
      painter.drawPoint(x, y);
    }
  };
  mark(markA, -1);
  if (markB != markA) mark(markB, 1);
}

}  // namespace zelk
