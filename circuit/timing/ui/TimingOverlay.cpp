/*
 * Draws the marks that lie over the timing diagram: markers, value marks, the time meter and the
 * preview of an edit. The functions that take an image open a TXorPainter on it, so a second call
 * with the same arguments restores the pixels; those that take a painter draw with the mode it
 * has. MarkerGlyph serves both ways, as XorMarkerGlyph hands it an XOR painter. Nothing is
 * remembered between calls, so the caller must keep the values it drew with in order to erase
 * them.
 */
#include "circuit/timing/ui/TimingOverlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "circuit/timing/ui/TimingPainter.h"
#include "circuit/timing/TimingDiagram.h"

namespace zelk {

namespace {

// A painter whose every pixel toggles; the same strokes twice cancel out.
// Lines are drawn one pixel wide without antialiasing so no pixel is
// touched twice by one stroke.
class TXorPainter : public QPainter {
 public:
  TXorPainter(QImage& image, const QColor& colour) : QPainter(&image) {
    setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Antialiasing would blend the edge pixels instead of toggling them whole.
    setRenderHint(QPainter::Antialiasing, false);
    setPen(QPen(colour, 0));
  }
};

}  // namespace

void TDiagramOverlay::XorMarker(QImage& image, int x, int top, int bottom, const QColor& colour) {
  TXorPainter painter(image, colour);
  painter.drawLine(x, top, x, bottom);
}

void TDiagramOverlay::XorMagnifierEdges(QImage& image, int left, int right, int height, const QColor& colour) {
  TXorPainter painter(image, colour);
  painter.drawLine(left, 0, left, height - 1);
  // Drawn twice at the same x, the line would cancel itself and vanish.
  if (right != left) painter.drawLine(right, 0, right, height - 1);
}

void TDiagramOverlay::XorTimeMeter(QImage& image, int x1, int x2, int y, const QColor& colour) {
  if (x2 < x1) std::swap(x1, x2);
  TXorPainter painter(image, colour);
  // The bar stops one pixel short of each post, so no pixel toggles twice. For 10 and 20 it covers
  // 11 to 19, with the posts at 10 and 20.
  if (x2 - x1 > 2) painter.drawLine(x1 + 1, y, x2 - 1, y);
  painter.drawLine(x1, y - 3, x1, y + 3);
  if (x2 != x1) painter.drawLine(x2, y - 3, x2, y + 3);
}

// A negative mark is not drawn. With a band, markA gets an arrow from above and markB one from
// below; each is a point on the line and rows of 3, 5 and 7 pixels behind it.
void TDiagramOverlay::XorValueMarks(QImage& image, int x, int markA, int markB, bool band, const QColor& colour) {
  TXorPainter painter(image, colour);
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
  // Equal marks would cancel each other as crosses, so one is drawn for both.
  if (markB != markA) mark(markB, 1);
}

}  // namespace zelk

namespace zelk {

namespace {

// The helpers below count on the end point staying undrawn. Column therefore passes y2 + 1 to
// include y2, and strokes can be chained without touching their common pixel twice, which XOR
// would turn back.
void Segment(QPainter& painter, int x1, int y1, int x2, int y2) { SegmentWithoutEnd(painter, x1, y1, x2, y2); }

void Column(QPainter& painter, int x, int y1, int y2) { Segment(painter, x, y1, x, y2 + 1); }

// Goes round the corners in order, each stroke starting where the last one ended, so each corner
// is drawn once. x1 may lie right of x2, as it does for the home cursor.
void Box(QPainter& painter, int x1, int x2) {
  Segment(painter, x1, 1, x2, 1);
  Segment(painter, x2, 1, x2, 10);
  Segment(painter, x2, 10, x1, 10);
  Segment(painter, x1, 10, x1, 1);
}

// With a height of 100 the end is 83, so the last pixel drawn is row 82.
void FullLine(QPainter& painter, int x, int height) { Segment(painter, x, 0, x, height - 17); }

// Strokes of three pixels with a gap of one, from the bottom up.
void DashedLine(QPainter& painter, int x, int height, int offset) {
  // With a height of 100, offset 0 starts strokes at rows 81, 77 and so on, and offset 2 at 79,
  // 75. The two time meter cursors thus have their gaps in different rows.
  for (int n = height - 19 - offset; n > 0; n -= 4) Segment(painter, x, n, x, n - 3);
}

// Each diagonal is three strokes thick and the two overlap in the middle, so this suits a normal
// painter; XorValueMarks draws a thinner cross without shared pixels.
void Cross(QPainter& painter, int x, int y) {
  Segment(painter, x - 5, y - 4, x + 5, y + 6);
  Segment(painter, x + 4, y - 5, x - 6, y + 5);
  Segment(painter, x - 5, y - 5, x + 6, y + 6);
  Segment(painter, x + 5, y - 5, x - 6, y + 6);
  Segment(painter, x - 4, y - 5, x + 6, y + 5);
  Segment(painter, x + 5, y - 4, x - 5, y + 6);
}

// An arrow pointing down at Y (Direction 1) or up (Direction -1).
void Arrow(QPainter& painter, int x, int y, int direction) {
  // Three nested chevrons make the arrow thick. Pointing down at y 50, the tips are at 50, 49 and
  // 48 and the wings at 45, 44 and 44.
  for (int i = 0; i < 3; ++i) {
    const int tip = y - direction * i, wing = y - direction * (5 + (i > 0 ? 1 : 0));
    const int spread = i == 2 ? 4 : 5;
    Segment(painter, x - spread, wing, x, tip);
    Segment(painter, x + spread, wing, x, tip);
  }
}

// With d = 1 the head lies right of x and points left at it, its tip at x + 2; d = -1 mirrors it.
// The middle row gets only the tip, since the caller's line supplies the rest.
void ArrowHead(QPainter& painter, int x, int y0, int d) {
  Segment(painter, x + 3 * d, y0 - 1, x + 5 * d, y0 - 1);
  Segment(painter, x + 4 * d, y0 - 2, x + 5 * d, y0 - 2);
  Segment(painter, x + 4 * d, y0 + 2, x + 5 * d, y0 + 2);
  Segment(painter, x + 3 * d, y0 + 1, x + 5 * d, y0 + 1);
  painter.drawPoint(x + 2 * d, y0);
}

}  // namespace

// Uses the pen already set on the painter. The signs sit at the top, in rows 1 to 10: those of
// Value and CursorI left of the line, the others right of it. Strokes within one glyph must not
// overlap, or the shared pixels would vanish when it is drawn in XOR.
void TDiagramOverlay::MarkerGlyph(QPainter& painter, TMarkerKind kind, int x, int height) {
  switch (kind) {
    case TMarkerKind::PrevStart:  // the previous start: stripes
      FullLine(painter, x, height);
      for (int y = 2; y <= 10; y += 2) Segment(painter, x + 2, y, x + 8, y);
      break;
    case TMarkerKind::Start:  // the start: a triangle to the right
      FullLine(painter, x, height);
      // The columns shrink by one pixel at both ends: rows 3 to 10 at x + 3, down to rows 6 and 7
      // at x + 6.
      for (int i = 0; i < 4; ++i) Column(painter, x + 3 + i, 3 + i, 10 - i);
      break;
    case TMarkerKind::End:  // the end: the mirror triangle
      FullLine(painter, x, height);
      for (int i = 0; i < 4; ++i) Column(painter, x + 5 - i, 3 + i, 10 - i);
      break;
    case TMarkerKind::Home:  // the home cursor: H
      FullLine(painter, x, height);
      Box(painter, x + 10, x + 2);
      // Two uprights of two columns each; the column between them fills only rows 5 and 6 as the
      // crossbar.
      for (int c : {8, 7, 5, 4}) Column(painter, x + c, 3, 8);
      Column(painter, x + 6, 5, 6);
      break;
    case TMarkerKind::Value: {  // the value cursor: V
      FullLine(painter, x, height);
      Box(painter, x - 10, x - 2);
      const int tops[] = {3, 3, 6, 3, 3}, bottoms[] = {6, 7, 8, 7, 6};
      for (int i = 0; i < 5; ++i) Column(painter, x - 8 + i, tops[i], bottoms[i]);
      break;
    }
    case TMarkerKind::CursorI:  // time meter cursor I
      DashedLine(painter, x, height, 0);
      Box(painter, x - 8, x - 2);
      Segment(painter, x - 6, 3, x - 3, 3);
      // The stem starts below the upper bar and has the lower bar's row as its undrawn end, so it
      // shares no pixel with either.
      Segment(painter, x - 5, 4, x - 5, 8);
      Segment(painter, x - 6, 8, x - 3, 8);
      break;
    case TMarkerKind::CursorII:  // time meter cursor II
      DashedLine(painter, x, height, 2);
      Box(painter, x + 2, x + 10);
      Segment(painter, x + 4, 3, x + 9, 3);
      Segment(painter, x + 5, 4, x + 5, 8);
      Segment(painter, x + 7, 4, x + 7, 8);
      Segment(painter, x + 4, 8, x + 9, 8);
      break;
    default:
      FullLine(painter, x, height);
      break;
  }
}

void TDiagramOverlay::XorMarkerGlyph(QImage& image, TMarkerKind kind, int x, int height, const QColor& colour) {
  TXorPainter painter(image, colour);
  MarkerGlyph(painter, kind, x, height);
}

void TDiagramOverlay::ValueMarks(QPainter& painter, int x, int markA, int markB, bool band) {
  if (band) {
    if (markA >= 0) Arrow(painter, x, markA, 1);
    if (markB >= 0) Arrow(painter, x, markB, -1);
    return;
  }
  if (markA >= 0) Cross(painter, x, markA);
  // Marks up to two pixels apart share one cross: 40 and 42 give one, 40 and 43 give two.
  if (markB >= 0 && std::abs(markB - markA) > 2) Cross(painter, x, markB);
}

// Puts the label between the cursors if it fits, else right of the second, else left of the first.
// Returns the label's rectangle, or an empty one when no place is wide enough and only the posts
// and the line between them are drawn. The painter's state is restored at the end.
QRect TDiagramOverlay::TimeMeter(QPainter& painter, int x1, int x2, QSize diagram, const QString& text,
                                 const TMeterColours& colours) {
  const int width = diagram.width(), height = diagram.height();
  const QColor &line = colours.Line, &labelBack = colours.LabelBack, &labelText = colours.LabelText;
  if (x2 < x1) std::swap(x1, x2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(text), h = metrics.height();
  const int y0 = height - 9;
  painter.setPen(QPen(line, 0));
  Segment(painter, x1, height - 15, x1, height);
  if (x2 != x1) Segment(painter, x2, height - 15, x2, height);
  int labelX = (x1 + x2 - w) / 2;
  bool shown = true;
  // For cursors at 100 and 160 and a text 30 wide, labelX is 115, which leaves 15 pixels and fits.
  // With the second at 140 it is 105, which leaves 5, so the label moves outside to 155 if 185 is
  // less than the width.
  if (labelX - x1 >= 7) {
    Segment(painter, x1 + 2, y0, labelX - 1, y0);
    Segment(painter, x2 - 2, y0, labelX + w, y0);
    if (x2 - x1 > 9) {
      if (x1 >= 0) ArrowHead(painter, x1, y0, 1);
      if (x2 <= width) ArrowHead(painter, x2, y0, -1);
    }
  } else {
    if (x2 - x1 > 3) Segment(painter, x1 + 2, y0, x2 - 1, y0);
    // Too narrow for the label between them: the arrows come from outside,
    // their heads right of cursor II and left of cursor I.
    if (x2 + w + 15 < width) {
      labelX = x2 + 15;
      Segment(painter, x2 + 2, y0, x2 + 14, y0);
      ArrowHead(painter, x2, y0, 1);
      Segment(painter, x1 - 2, y0, x1 - 10, y0);
      ArrowHead(painter, x1, y0, -1);
    } else if (x1 - w - 15 > 0) {
      labelX = x1 - w - 15;
      Segment(painter, x1 - 2, y0, x1 - 15, y0);
      ArrowHead(painter, x1, y0, -1);
      Segment(painter, x2 + 2, y0, x2 + 10, y0);
      ArrowHead(painter, x2, y0, 1);
    } else {
      shown = false;
    }
  }
  QRect label;
  if (shown) {
    label = QRect(labelX - 1, y0 - h / 2, w + 1, h + 2);
    painter.fillRect(label, labelBack);
    painter.setPen(labelText);
    painter.drawText(labelX, y0 - h / 2 + 1 + metrics.ascent(), text);
    painter.setPen(QPen(line, 0));
    painter.setBrush(Qt::NoBrush);
    // drawRect reaches one pixel beyond the given size, so the rectangle is shrunk to keep the
    // frame inside the filled label.
    painter.drawRect(label.adjusted(0, 0, -1, -1));
  }
  painter.restore();
  return label;
}

// Strokes may cross here and toggle shared pixels back; a second call with the same preview still
// restores the image, because the order of XOR strokes does not matter.
void TDiagramOverlay::XorEditPreview(QImage& image, const TEditPreview& preview, int height, const QColor& colour) {
  TXorPainter painter(image, colour);
  const int w = image.width();
  // Far-off 64-bit positions are cut to one pixel outside the image before the cast to int: in an
  // image 800 wide, 5000000000 becomes 801.
  auto clampX = [w](int64_t x) { return static_cast<int>(std::clamp<int64_t>(x, -1, int64_t{w} + 1)); };
  const QPen solid(colour, 0), dotted(colour, 0, Qt::DotLine);
  // Three passes side by side make a line three pixels thick, dotted in the middle and solid on
  // both sides.
  for (int i = -1; i <= 1; ++i) {
    painter.setPen(i == 0 ? dotted : solid);
    for (const TEditPreview::TSegment& s : preview.Levels) {
      if (s.X2 < 0 || s.X1 > w || s.X1 == s.X2) continue;
      const int y = static_cast<int>(s.Y1) + i;
      Segment(painter, clampX(s.X1), y, clampX(s.X2), y);
    }
    for (const TEditPreview::TSegment& s : preview.Edges) {
      int64_t x1 = s.X1, x2 = s.X2, y1 = s.Y1, y2 = s.Y2;
      if (x2 < 0 || x1 > w) continue;
      // Clipped to the view, the y taken along the edge.
      auto yAt = [&](int64_t x) { return x2 == x1 ? y1 : y1 + (x - x1) * (y2 - y1) / (x2 - x1); };
      // An edge from (-10, 20) to (10, 40) is cut to start at (0, 30). yAt reads the ends by
      // reference, so the right-hand cut below works from the new start, which is on the same line
      // up to rounding.
      if (x1 < 0) {
        y1 = yAt(0);
        x1 = 0;
      }
      if (x2 > w) {
        y2 = yAt(w);
        x2 = w;
      }
      // The passes shift across the edge's main direction, sideways for a steep one and up or down
      // for a flat one; shifted along it they would mostly cover each other.
      const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
      const int ox = steep ? i : 0, oy = steep ? 0 : i;
      painter.drawLine(static_cast<int>(x1) + ox, static_cast<int>(y1) + oy, static_cast<int>(x2) + ox,
                       static_cast<int>(y2) + oy);
    }
  }
  painter.setPen(solid);
  for (const int64_t gx : preview.Guides) {
    // Guides outside the view are left out, and the rest stop short of the row so that its trace
    // stays readable.
    if (gx < 0 || gx > w) continue;
    const int x = static_cast<int>(gx);
    Segment(painter, x, 2, x, preview.RowTop - 4);
    Segment(painter, x, height - 18, x, preview.RowBottom + 4);
  }
  for (const int64_t dx : preview.DeleteMarks) {
    // Clamped, not skipped: a mark beyond the border lands one pixel outside, so part of its X
    // still shows at the edge.
    const int x = clampX(dx);
    Segment(painter, x, 2, x, preview.RowTop - 1);
    Segment(painter, x, height - 18, x, preview.RowBottom + 1);
    // A small X on the edge to go.
    for (int j = -1; j <= 0; ++j) {
      Segment(painter, x - 4 + j, preview.RowMid - 4, x + 5 + j, preview.RowMid + 5);
      Segment(painter, x - 4 + j, preview.RowMid + 4, x + 5 + j, preview.RowMid - 5);
    }
  }
  if (preview.Refused) {
    const int x = clampX(preview.RefusedX), y = preview.RowMid;
    Segment(painter, x, 2, x, height - 18);
    for (int j = -2; j <= 2; ++j) {
      Segment(painter, x + j - 8, y - 8, x + j + 9, y + 9);
      Segment(painter, x + j - 8, y + 8, x + j + 9, y - 9);
    }
  }
  // The tip is at x and the shaft runs from it in the given direction, so direction 1 near the
  // left border points left, out of the view.
  auto arrow = [&](int x, int direction) {
    const int y = preview.RowMid;
    Segment(painter, x, y, x + direction * 17, y);
    Segment(painter, x, y, x + direction * 6, y - 6);
    Segment(painter, x, y, x + direction * 6, y + 6);
  };
  if (preview.ArrowLeft) arrow(3, 1);
  if (preview.ArrowRight) arrow(w - 3, -1);
}

}  // namespace zelk
