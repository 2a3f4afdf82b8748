/*
 * Paints small vector pictures with QPainter and wraps them as icons. DebuggerIcon hands the
 * suite's icon helper a function that calls Draw with the chosen picture, a painter and a box.
 * Draw places its shapes through At, Triangle, Outline and Arrowhead, which work in fractions of
 * that box, so no shape depends on a pixel size. Shapes drawn later cover earlier ones, so the
 * order of the calls within a picture matters.
 */
#include "micro/ui/Icons.h"

#include <QPainter>
#include <QPainterPath>

#include "suite/ui/Icons.h"

namespace vex8::ui {

namespace {

// Box coordinates as fractions of the box, so a picture scales.
QPointF At(const QRectF& box, qreal x, qreal y) { return {box.left() + x * box.width(), box.top() + y * box.height()}; }

// Points right: the tip lies halfway between top and bottom, so 0.18 and 0.82 put it at y 0.5.
QPolygonF Triangle(const QRectF& box, qreal left, qreal right, qreal top, qreal bottom) {
  return QPolygonF({At(box, left, top), At(box, right, (top + bottom) / 2), At(box, left, bottom)});
}

// The weight is a fraction of the box width, but the pen never gets thinner than 1. In a box 16
// wide, 0.07 gives 1.12, while 0.04 would give 0.64 and is raised to 1.
QPen Outline(const QRectF& box, const QColor& colour, qreal weight = 0.07) {
  QPen pen(colour, std::max<qreal>(1.0, box.width() * weight));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// The vector (dx, dy) gives the direction and is not normalised, so its length also scales the
// head. The base corners come from turning that vector by a right angle. The painter is left
// without a pen and with the brush in this colour.
void Arrowhead(QPainter& p, const QRectF& box, QPointF tip, qreal dx, qreal dy, const QColor& colour) {
  const qreal s = box.width() * 0.22;
  const QPointF back(tip.x() - dx * s, tip.y() - dy * s);
  const QPointF side(-dy * s * 0.6, dx * s * 0.6);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

// Nothing is saved or restored between pictures, so each case sets the pen and brush it needs
// before drawing.
void Draw(TDebuggerPicture picture, QPainter& p, const QRectF& box) {
  const QColor green(0, 140, 60), blue(20, 70, 170), red(200, 30, 30), dark(40, 40, 40), amber(230, 150, 0);
  switch (picture) {
    case TDebuggerPicture::Step:
      // One instruction: play up to a bar.
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawPolygon(Triangle(box, 0.15, 0.65, 0.18, 0.82));
      p.drawRect(QRectF(At(box, 0.7, 0.18), At(box, 0.85, 0.82)));
      break;
    case TDebuggerPicture::Animate: {
      // Instruction after instruction: a play with its trail.
      p.setPen(Qt::NoPen);
      // The trail is translucent and goes first, so the solid triangle covers it where they
      // overlap, from x 0.4 to 0.5.
      p.setBrush(QColor(0, 140, 60, 110));
      p.drawPolygon(Triangle(box, 0.1, 0.5, 0.25, 0.75));
      p.setBrush(green);
      p.drawPolygon(Triangle(box, 0.4, 0.9, 0.15, 0.85));
      break;
    }
    case TDebuggerPicture::StepOver: {
      // An arc over a call, landing after it.
      QPainterPath arc;
      arc.moveTo(At(box, 0.12, 0.7));
      arc.cubicTo(At(box, 0.15, 0.1), At(box, 0.8, 0.1), At(box, 0.84, 0.55));
      p.setPen(Outline(box, blue, 0.09));
      p.setBrush(Qt::NoBrush);
      p.drawPath(arc);
      // The head reaches back 0.22 of the width from its tip, to about y 0.5 in a square box, and
      // so hides the end of the arc at 0.55.
      Arrowhead(p, box, At(box, 0.86, 0.72), 0.1, 1.0, blue);
      // Arrowhead has switched the pen off, so this dot gets no outline.
      p.setBrush(dark);
      p.drawEllipse(At(box, 0.48, 0.78), box.width() * 0.1, box.height() * 0.1);
      break;
    }
    case TDebuggerPicture::Reset: {
      // A turning arrow: back to the start.
      p.setPen(Outline(box, red, 0.1));
      p.setBrush(Qt::NoBrush);
      const QRectF ring(At(box, 0.18, 0.18), At(box, 0.82, 0.82));
      // Qt takes sixteenths of a degree, counterclockwise from three o'clock. The arc runs from
      // 100 to 390 degrees, which leaves a gap at the upper right between 30 and 100.
      p.drawArc(ring, 100 * 16, 290 * 16);
      Arrowhead(p, box, At(box, 0.47, 0.12), -1.0, -0.05, red);
      break;
    }
    case TDebuggerPicture::Interrupt: {
      // A flash: the request line.
      p.setPen(Outline(box, QColor(120, 70, 0), 0.04));
      p.setBrush(amber);
      p.drawPolygon(QPolygonF({At(box, 0.6, 0.05), At(box, 0.2, 0.55), At(box, 0.47, 0.55), At(box, 0.38, 0.95),
                               At(box, 0.8, 0.4), At(box, 0.53, 0.4)}));
      break;
    }
    case TDebuggerPicture::Partial: {
      // A stopwatch set back to zero.
      p.setPen(Outline(box, dark, 0.08));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(At(box, 0.15, 0.22), At(box, 0.85, 0.92)));
      p.drawLine(At(box, 0.5, 0.22), At(box, 0.5, 0.1));
      p.drawLine(At(box, 0.4, 0.08), At(box, 0.6, 0.08));
      p.setPen(Outline(box, red, 0.08));
      // The hand starts at the centre of the dial, as 0.57 is midway between 0.22 and 0.92.
      p.drawLine(At(box, 0.5, 0.57), At(box, 0.5, 0.32));
      break;
    }
    case TDebuggerPicture::Assemble: {
      // Source into a chip.
      p.setPen(Outline(box, dark, 0.05));
      // Pins at heights 0.3, 0.5 and 0.7, ending exactly at the sides of the body drawn next.
      for (int i = 0; i < 3; ++i) {
        const qreal y = 0.3 + 0.2 * i;
        p.drawLine(At(box, 0.2, y), At(box, 0.3, y));
        p.drawLine(At(box, 0.7, y), At(box, 0.8, y));
      }
      p.setPen(Qt::NoPen);
      p.setBrush(dark);
      p.drawRoundedRect(QRectF(At(box, 0.3, 0.18), At(box, 0.7, 0.82)), box.width() * 0.04, box.width() * 0.04);
      p.setBrush(amber);
      p.drawPolygon(Triangle(box, 0.38, 0.62, 0.35, 0.65));
      break;
    }
    case TDebuggerPicture::DebugSession: {
      // A bug.
      p.setPen(Outline(box, dark, 0.06));
      // The legs meet on the centre line, so they must come before the body, which hides their
      // inner ends.
      for (qreal y : {0.4, 0.58, 0.76}) {
        p.drawLine(At(box, 0.5, y), At(box, 0.14, y - 0.08));
        p.drawLine(At(box, 0.5, y), At(box, 0.86, y - 0.08));
      }
      p.setPen(Qt::NoPen);
      p.setBrush(red);
      p.drawEllipse(QRectF(At(box, 0.3, 0.3), At(box, 0.7, 0.92)));
      p.setBrush(dark);
      p.drawEllipse(QRectF(At(box, 0.37, 0.12), At(box, 0.63, 0.36)));
      p.setPen(Outline(box, dark, 0.05));
      p.drawLine(At(box, 0.5, 0.32), At(box, 0.5, 0.9));
      break;
    }
  }
}

}  // namespace

// The picture is captured by value, so the drawing function does not refer to this call's
// argument.
QIcon DebuggerIcon(TDebuggerPicture picture) {
  return suite::DrawnIcon([picture](QPainter& painter, const QRectF& box) { Draw(picture, painter, box); });
}

}  // namespace vex8::ui
