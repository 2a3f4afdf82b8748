#pragma once
// The overlays drawn over a painted diagram while the user drags a cursor,
// a marker or a magnifier edge: drawn in XOR, so drawing the same overlay a
// second time gives back the image as it was, and nothing of the diagram is
// repainted while the pointer moves.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

#include "circuit/timing/MarkerKind.h"

class QPainter;

namespace zelk {

struct TEditPreview;

// The time meter's colours: its lines and arrows, and its label's box.
struct TMeterColours {
  QColor Line;
  QColor LabelBack;
  QColor LabelText;
};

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

  // The picture of marker Kind (TMarkerKind::PrevStart .. TMarkerKind::CursorII) at X on a
  // diagram Height high, with the painter's pen: its line (dashed for the
  // time meter's cursors) and its sign at the top (stripes, a triangle, the
  // H, V, I and II boxes).
  static void MarkerGlyph(QPainter& painter, TMarkerKind kind, int x, int height);
  // The same in XOR (a dragged marker).
  static void XorMarkerGlyph(QImage& image, TMarkerKind kind, int x, int height, const QColor& colour);
  // The value cursor's level marks at X: crosses on a level, arrows on a band.
  static void ValueMarks(QPainter& painter, int x, int markA, int markB, bool band);
  // The time meter between cursor I at X1 and cursor II at X2 near the
  // bottom of a Diagram-sized box: end ticks, arrows and the label Text
  // (the time between them) framed, inside or beside the cursors.
  // Answers where the label went (empty when there was no room).
  static QRect TimeMeter(QPainter& painter, int x1, int x2, QSize diagram, const QString& text,
                         const TMeterColours& colours);
  // An input edit's preview: 3-pixel bands with a dotted middle, guides,
  // refused and delete marks, drawn in XOR on a diagram Height high.
  static void XorEditPreview(QImage& image, const TEditPreview& preview, int height, const QColor& colour);
};

}  // namespace zelk
