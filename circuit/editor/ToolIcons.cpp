/*
 * Draws the editor's tool bar pictures in code and assigns them to the main window's actions. Each
 * picture is a function painting on a 24-unit square; Draw wraps it into an icon and maps the
 * square onto the requested box. ToolPicture selects among the fixed pictures, while the clock
 * multiplier and caption pictures are built around a text. GiveToolBarPictures puts them on the
 * actions and then switches both tool bars to pictures only, so component symbols drawn elsewhere
 * must already be set when it runs. UpdateClockMultiplierPicture can also be called alone after
 * the multiplier changes.
 */
#include "circuit/editor/ToolIcons.h"

#include <QAction>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>
#include <algorithm>
#include <functional>
#include <utility>

#include "suite/ui/Icons.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

namespace {

// Every picture is designed on a 24-unit square and scaled to the size asked.
constexpr qreal kUnits = 24.0;

const QColor kBlue(0x3d, 0xae, 0xe9);
const QColor kGreen(0x27, 0xae, 0x60);
const QColor kRed(0xda, 0x44, 0x53);
const QColor kYellow(0xfd, 0xbc, 0x4b);
const QColor kPaper(0xfc, 0xfc, 0xfc);

// Read from the palette at each call, not kept like the constants above, so outlines drawn after a
// change of palette use the new text colour.
QColor Ink() { return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText); }

QPen Pen(const QColor& colour, qreal width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// The function is captured by value because the icon can call it after Draw has returned. save and
// restore keep the scaling, pens and brushes of one picture out of whatever the painter draws
// next.
QIcon Draw(const std::function<void(QPainter&)>& draw) {
  return suite::DrawnIcon([draw](QPainter& painter, const QRectF& box) {
    painter.save();
    // Moving comes before scaling so that the box offset is not scaled as well. In a 48-pixel box
    // at (10, 0), the centre (12, 12) lands on (34, 24). Pen widths grow by the same factor.
    painter.translate(box.topLeft());
    painter.scale(box.width() / kUnits, box.height() / kUnits);
    draw(painter);
    painter.restore();
  });
}

void Polyline(QPainter& p, std::initializer_list<QPointF> points) {
  const QPolygonF line(points);
  p.drawPolyline(line);
}

// Text as large as fits into Rect (in units).
void FitText(QPainter& p, const QRectF& rect, const QString& text, bool bold) {
  // The text is measured at 100 pixels and scaled down by the tighter direction. If it measured 60
  // wide with an ascent of 90, a 9 x 10 rectangle would give min(0.15, 0.111), hence a size of 11.
  QFont font = QGuiApplication::font();
  font.setBold(bold);
  font.setPixelSize(100);
  const QFontMetricsF metrics(font);
  // The lower bound of 1 avoids dividing by zero for an empty text. Height counts only the ascent,
  // so digits and capitals fill the rectangle and descenders may reach below it.
  const qreal scale = std::min(rect.width() / std::max<qreal>(1, metrics.horizontalAdvance(text)),
                               rect.height() / std::max<qreal>(1, metrics.ascent()));
  // QFont needs a pixel size above 0, hence the minimum of 1. The size is in picture units, since
  // the painter is already scaled.
  font.setPixelSize(std::max(1, static_cast<int>(100 * scale)));
  p.setFont(font);
  p.drawText(rect, Qt::AlignCenter, text);
}

void DrawPointer(QPainter& p) {
  p.setPen(Pen(Ink(), 1.3));
  p.setBrush(kPaper);
  p.drawPolygon(QPolygonF({{6, 2.5}, {6, 19}, {10, 15}, {13, 21.5}, {15.8, 20.3}, {12.8, 14}, {18.5, 14}}));
}

void DrawWire(QPainter& p) {
  p.setPen(Pen(kGreen, 2.2));
  Polyline(p, {{4, 6}, {12, 6}, {12, 18}, {20, 18}});
  p.setPen(Qt::NoPen);
  p.setBrush(Ink());
  p.drawEllipse(QPointF(4, 6), 2.3, 2.3);
  p.drawEllipse(QPointF(20, 18), 2.3, 2.3);
}

void DrawTextBox(QPainter& p) {
  p.setPen(Pen(Ink(), 1.3));
  p.setBrush(QColor(0xff, 0xf7, 0xd0));
  p.drawRect(QRectF(2.5, 4.5, 19, 15));
  p.setPen(Pen(Ink(), 1.6));
  p.drawLine(QPointF(6, 9), QPointF(18, 9));
  p.drawLine(QPointF(6, 12.5), QPointF(16, 12.5));
  p.drawLine(QPointF(6, 16), QPointF(12, 16));
}

void DrawAnimationMode(QPainter& p) {
  // A lit lamp on its two legs.
  p.setPen(Pen(kRed, 1.4));
  // Rays stand 45 degrees apart, starting 6.8 units from the centre to leave a gap around the lamp
  // of radius 5. As y grows downwards, i = 2 (90 degrees) points straight down.
  for (int i = 0; i < 8; ++i) {
    if (i == 2) continue;  // no ray where the legs are
    p.save();
    p.translate(12, 10);
    p.rotate(45.0 * i);
    p.drawLine(QPointF(6.8, 0), QPointF(9.3, 0));
    p.restore();
  }
  p.setPen(Pen(Ink(), 1.5));
  p.drawLine(QPointF(10, 15), QPointF(10, 22));
  p.drawLine(QPointF(14, 15), QPointF(14, 22));
  p.setPen(Pen(Ink(), 1.2));
  p.setBrush(kRed);
  p.drawEllipse(QPointF(12, 10), 5, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawEllipse(QPointF(10.3, 8.3), 1.6, 1.6);
}

void DrawTimingMode(QPainter& p) {
  p.setPen(Pen(kBlue, 2));
  Polyline(p, {{2, 10}, {6, 10}, {6, 4}, {12, 4}, {12, 10}, {18, 10}, {18, 4}, {22, 4}});
  p.setPen(Pen(kGreen, 2));
  Polyline(p, {{2, 20}, {9, 20}, {9, 14}, {15, 14}, {15, 20}, {22, 20}});
}

void DrawAnimateClocks(QPainter& p) {
  p.setPen(Pen(Ink(), 1.4));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
  p.setPen(Pen(kBlue, 2));
  Polyline(p, {{5.5, 15}, {8.5, 15}, {8.5, 9}, {13, 9}, {13, 15}, {17, 15}, {17, 9}, {18.5, 9}});
}

void DrawErrorCheck(QPainter& p) {
  p.setPen(Pen(Ink(), 1.2));
  p.setBrush(kYellow);
  p.drawPolygon(QPolygonF({{12, 2.5}, {22, 20.5}, {2, 20.5}}));
  p.setPen(Pen(Ink(), 2.4));
  p.drawLine(QPointF(12, 8.5), QPointF(12, 13.5));
  // With the round cap of Pen, a single point becomes a dot 2.4 units wide, the foot of the
  // exclamation mark.
  p.drawPoint(QPointF(12, 17.3));
}

void DrawBusses(QPainter& p) {
  p.setPen(Pen(kBlue, 4));
  p.drawLine(QPointF(3, 12), QPointF(21, 12));
  p.setPen(Pen(Ink(), 1.5));
  p.drawLine(QPointF(9.5, 18), QPointF(14.5, 6));
}

void DrawStateMachine(QPainter& p) {
  p.setPen(Pen(Ink(), 1.4));
  // The arrow is drawn before the two states so that their filled circles cover its ends.
  p.drawLine(QPointF(9.3, 9.3), QPointF(14.2, 14.2));
  p.setBrush(Ink());
  p.drawPolygon(QPolygonF({{14.7, 14.7}, {10.8, 13.8}, {13.8, 10.8}}));
  p.setBrush(QColor(0xd0, 0xec, 0xfa));
  p.drawEllipse(QPointF(6.5, 6.5), 4.3, 4.3);
  p.drawEllipse(QPointF(17.5, 17.5), 4.3, 4.3);
  // The second state's way back to the first.
  p.setBrush(Qt::NoBrush);
  QPainterPath back;
  back.moveTo(18, 13.2);
  back.cubicTo(18, 6, 16, 5, 11, 5.5);
  // The brush was cleared beforehand because drawPath also fills, and would close this open curve
  // into a coloured area.
  p.drawPath(back);
}

void DrawMicrocomputer(QPainter& p) {
  p.setPen(Pen(Ink(), 1.4));
  // The pins go first; the body starting at x = 6 and ending at x = 18 then covers their inner
  // ends.
  for (qreal y : {6.5, 10.0, 13.5, 17.0}) {
    p.drawLine(QPointF(2.5, y), QPointF(6, y));
    p.drawLine(QPointF(18, y), QPointF(21.5, y));
  }
  p.setBrush(QColor(0x4d, 0x4d, 0x4d));
  p.drawRoundedRect(QRectF(6, 3, 12, 18), 1.2, 1.2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xee, 0xee, 0xee));
  p.drawEllipse(QPointF(12, 5.5), 1.3, 1.3);
  // FitText draws with the current pen, and the notch above was drawn without one, so the pen must
  // be set again for the digit to appear.
  p.setPen(QColor(0xee, 0xee, 0xee));
  FitText(p, QRectF(7.5, 9, 9, 10), QStringLiteral("8"), true);
}

}  // namespace

// The switch has no default, which lets the compiler warn when a new picture is added without a
// case. A value outside the enumeration gives an empty icon.
QIcon ToolPicture(TToolPicture picture) {
  switch (picture) {
    case TToolPicture::Pointer:
      return Draw(DrawPointer);
    case TToolPicture::Wire:
      return Draw(DrawWire);
    case TToolPicture::TextBox:
      return Draw(DrawTextBox);
    case TToolPicture::AnimationMode:
      return Draw(DrawAnimationMode);
    case TToolPicture::TimingMode:
      return Draw(DrawTimingMode);
    case TToolPicture::AnimateClocks:
      return Draw(DrawAnimateClocks);
    case TToolPicture::ErrorCheck:
      return Draw(DrawErrorCheck);
    case TToolPicture::Busses:
      return Draw(DrawBusses);
    case TToolPicture::StateMachine:
      return Draw(DrawStateMachine);
    case TToolPicture::Microcomputer:
      return Draw(DrawMicrocomputer);
  }
  return {};
}

// The text is built once and captured by value; multiplier 10 shows "x10" below a clock wave.
QIcon ClockMultiplierPicture(int multiplier) {
  const QString text = QStringLiteral("x%1").arg(multiplier);
  return Draw([text](QPainter& p) {
    p.setPen(Pen(kBlue, 1.8));
    Polyline(p, {{2, 9}, {5, 9}, {5, 3}, {10, 3}, {10, 9}, {15, 9}, {15, 3}, {20, 3}, {20, 9}, {22, 9}});
    p.setPen(Ink());
    FitText(p, QRectF(0.5, 11, 23, 12.5), text, true);
  });
}

QIcon CaptionPicture(const QString& caption) {
  // Only three characters stay legible in the small frame: "Gates" becomes "Gat".
  const QString text = caption.left(3);
  return Draw([text](QPainter& p) {
    p.setPen(Pen(Ink(), 1.3));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
    p.setPen(Ink());
    FitText(p, QRectF(4, 7, 16, 10), text, true);
  });
}

void GiveToolBarPictures(TMainWindow& form) {
  // Opening variants share the picture of their plain action. A name the window does not know is
  // skipped below.
  const std::pair<const char*, TToolPicture> own[] = {
      {"CmpWire", TToolPicture::Wire},
      {"CmpTextBox", TToolPicture::TextBox},
      {"CmpBusses", TToolPicture::Busses},
      {"CmpFSM", TToolPicture::StateMachine},
      {"CmpFSMOpen", TToolPicture::StateMachine},
      {"CmpCPU", TToolPicture::Microcomputer},
      {"CmpCPUBoard", TToolPicture::Microcomputer},
  };
  for (const auto& [name, picture] : own)
    if (QAction* a = form.Action(name)) a->setIcon(ToolPicture(picture));
  // A group whose symbols could not be drawn shows its name.
  for (const TComponentActionInfo& info : ComponentActionTable()) {
    if (info.Operation != TComponentActionInfo::TOperation::Group) continue;
    QAction* a = form.Action(info.Name);
    // Only groups still without an icon get a caption, so symbols set earlier are kept. The
    // ampersand marks the shortcut letter and would otherwise use up one of the three characters;
    // text() returns a copy, so the action's own caption is unchanged.
    if (a && a->icon().isNull()) a->setIcon(CaptionPicture(a->text().remove(QLatin1Char('&'))));
  }
  // All icons are assigned before the tool bars drop their captions.
  UpdateClockMultiplierPicture(form);
  suite::ShowPicturesOnly(form.ToolBarBase());
  suite::ShowPicturesOnly(form.ToolBarComponents());
}

void UpdateClockMultiplierPicture(TMainWindow& form) {
  QAction* a = form.Action("SimClockMultiplier");
  if (!a) return;
  const int32_t m = form.Settings().ClockSpeedMultiplier;
  // Only multipliers 1, 10 and 100 have a picture; another value clears the icon, so no outdated
  // number remains on the button.
  a->setIcon(m == 1 || m == 10 || m == 100 ? ClockMultiplierPicture(m) : QIcon());
  // The tool tip follows the caption by itself; the status line too.
  a->setStatusTip(a->text().remove(QLatin1Char('&')));
}

}  // namespace zelk::ui
