#pragma once
// The overlays drawn over a painted diagram while the user drags a cursor,
// a marker or a magnifier edge: drawn in XOR, so drawing the same overlay a
// second time gives back the image as it was, and nothing of the diagram is
// repainted while the pointer moves.

#include <QColor>
#include <QImage>

namespace zelk {

class TDiagramOverlay {
 public:
  // A vertical marker line from Top to Bottom at X.
  static void XorMarker(QImage& image, int x, int top, int bottom, const QColor& colour);
  // The two magnifier edges (a drag of the lens).
  static void XorMagnifierEdges(QImage& image, int left, int right, int height, const QColor& colour);
  // The time meter's measurement line between cursor I and cursor II at Y,
  // with its end ticks.
  static void XorTimeMeter(QImage& image, int x1, int x2, int y, const QColor& colour);
  // The value cursor's marks on a trace: crosses, or arrows on a band.
  static void XorValueMarks(QImage& image, int x, int markA, int markB, bool band, const QColor& colour);
};

}  // namespace zelk
