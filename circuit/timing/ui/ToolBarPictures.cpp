// The timing window's own tool-bar pictures (sequences, edges, markers,
// pans, the magnifier), drawn here; the desktop's come with the action table.
#include "circuit/timing/ui/TimingWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "platform/HostServices.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/Services.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "circuit/timing/ui/TimingOverlay.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "platform/TracedError.h"
#include "circuit/timing/ui/TrackWidget.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/document/CircuitDocument.h"
#include "fsm/StateMachineInterpreter.h"
#include "circuit/timing/ui/InputVectorDialog.h"
#include "circuit/timing/ui/TimingWindowHost.h"
#include "circuit/settings/Settings.h"
#include "circuit/timing/ui/TimingWindowCommon.h"

namespace zelk::ui {

using namespace timingwindow;

// --- Pictures of the tool bars ------------------------------------------------------------------

namespace {

// The timing window's own pictures, drawn on a 16-unit grid scaled to the box.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  // The drawing function is captured by value, so the icon can call it after Drawn has returned.
  // In a 32-pixel box the scale is 2, and a line at x = 8 lands on pixel 16. Save and restore keep
  // the scale and pens from reaching whatever is painted next.
  return suite::DrawnIcon([draw](QPainter& p, const QRectF& box) {
    p.save();
    p.scale(box.width() / 16.0, box.height() / 16.0);
    draw(p);
    p.restore();
  });
}

QPen Pen(const QColor& colour, qreal width = 1.3, Qt::PenStyle style = Qt::SolidLine) {
  // Flat caps end a line at its given coordinate, and mitre joins keep the corners of the pulses
  // square.
  QPen pen(colour, width, style, Qt::FlatCap, Qt::MiterJoin);
  return pen;
}

// A pulse from X1 to X2 between levels Top and Bottom.
void Wave(QPainter& p, qreal x1, qreal x2, qreal top, qreal bottom, const QColor& colour = QColor(0x20, 0x20, 0x20)) {
  p.setPen(Pen(colour));
  p.setBrush(Qt::NoBrush);
  // The pulse is high in the middle third. From 1 to 15 the edges lie at about 5.67 and 10.33, and
  // the six points trace low, up, high, down and low again.
  const qreal a = x1 + (x2 - x1) / 3, b = x1 + 2 * (x2 - x1) / 3;
  const QPointF points[] = {{x1, bottom}, {a, bottom}, {a, top}, {b, top}, {b, bottom}, {x2, bottom}};
  p.drawPolyline(points, 6);
}

// A horizontal arrow at Y from X1 to its head at X2 (either way).
void HArrow(QPainter& p, qreal x1, qreal x2, qreal y, const QColor& colour, qreal head = 3.5) {
  p.setPen(Pen(colour, 1.6));
  p.drawLine(QPointF(x1, y), QPointF(x2, y));
  // The sign makes the head's base lie behind the tip, on the side the arrow comes from. From 8 to
  // 4 with a head of 2.5, the tip is at 3 and the base at 6.5, reaching 2.5 above and below Y.
  const qreal d = x2 > x1 ? -head : head;
  p.setBrush(colour);
  // Without an outline the head keeps its exact size. The painter is left with no pen, so callers
  // must set one before they draw lines or text.
  p.setPen(Qt::NoPen);
  const QPointF tip[] = {{x2 + (x2 > x1 ? 1.0 : -1.0), y}, {x2 + d, y - head}, {x2 + d, y + head}};
  p.drawPolygon(tip, 3);
}

// A marker line at X with a lettered box, as the diagram draws them.
void MarkerPicture(QPainter& p, qreal x, const QColor& colour, const QString& letter, bool boxLeft,
                   bool dashed = false) {
  p.setPen(Pen(colour, 1.5, dashed ? Qt::DashLine : Qt::SolidLine));
  p.drawLine(QPointF(x, 1), QPointF(x, 15));
  // The box is 7 wide and stands 1.5 clear of the line. For a line at 10 with the box on the left
  // it covers 1.5 to 8.5; for one at 6 with the box on the right, 7.5 to 14.5.
  const QRectF box(boxLeft ? x - 8.5 : x + 1.5, 1, 7, 8);
  p.setPen(Pen(colour, 1));
  // The white fill hides the pulse behind the letter, so callers draw the pulse before the marker.
  p.setBrush(Qt::white);
  p.drawRect(box);
  QFont f;
  f.setPixelSize(7);
  f.setBold(true);
  p.setFont(f);
  p.drawText(box, Qt::AlignCenter, letter);
}

// The magnifier: a light band with blue borders over a pulse.
void Lens(QPainter& p, qreal left = 5, qreal right = 11) {
  // The band comes first, as it would cover the pulse; the blue borders come last and lie on top
  // of both.
  p.fillRect(QRectF(left, 1, right - left, 14), QColor(0xFF, 0xF4, 0xB0));
  Wave(p, 1, 15, 4, 12);
  p.setPen(Pen(QColor(0x00, 0x78, 0xD7), 1.4));
  p.drawLine(QPointF(left, 1), QPointF(left, 15));
  p.drawLine(QPointF(right, 1), QPointF(right, 15));
}

// Being at namespace scope, the colours can be used in the drawing lambdas below without a
// capture.
const QColor kBlue(0x00, 0x00, 0xD0), kGreen(0x00, 0x80, 0x00), kTeal(0x00, 0x80, 0x80), kPurple(0x80, 0x00, 0x80),
    kRed(0xD0, 0x10, 0x10), kArrow(0x20, 0x40, 0x90);

}  // namespace

void TTimingWindow::SetToolBarPictures() {
  auto set = [this](const char* name, const QIcon& icon) { Action(name)->setIcon(icon); };
  // The diagram's own: sequences, edges, markers, pans and the magnifier.
  set("VectorRoot", Drawn([](QPainter& p) {
        p.fillRect(QRectF(1, 1, 14, 14), Qt::white);
        p.setPen(Pen(QColor(0x60, 0x60, 0x60), 1));
        p.drawRect(QRectF(1, 1, 14, 14));
        Wave(p, 2.5, 13.5, 2.5, 6, kBlue);
        Wave(p, 2.5, 13.5, 9.5, 13, kBlue);
      }));
  set("TimeEditEdge", Drawn([](QPainter& p) {
        Wave(p, 1, 15, 5, 13);
        // A pencil on the rising edge.
        p.setPen(Pen(QColor(0xC0, 0x60, 0x00), 2.4));
        p.drawLine(QPointF(8, 9), QPointF(14, 2));
        p.setPen(Pen(QColor(0x30, 0x30, 0x30), 1.2));
        // The dark tip goes on from the pencil's lower end at (8, 9) and stops close to the
        // pulse's rising edge at 5.67.
        p.drawLine(QPointF(6.2, 11), QPointF(8, 9));
      }));
  set("TimeDeleteEdge", Drawn([](QPainter& p) {
        Wave(p, 1, 15, 5, 13);
        p.setPen(Pen(kRed, 2));
        // The cross is centred on (6, 6), over the top of the rising edge.
        p.drawLine(QPointF(3, 3), QPointF(9, 9));
        p.drawLine(QPointF(9, 3), QPointF(3, 9));
      }));
  set("TimeTimeCursors", Drawn([](QPainter& p) {
        p.setPen(Pen(kPurple, 1.3, Qt::DashLine));
        p.drawLine(QPointF(2.5, 1), QPointF(2.5, 15));
        p.drawLine(QPointF(13.5, 1), QPointF(13.5, 15));
        // Both arrows start in the middle and point outwards; their tips at 3 and 13 stop just
        // inside the dashed lines at 2.5 and 13.5.
        HArrow(p, 8, 4, 11, kPurple, 2.5);
        HArrow(p, 8, 12, 11, kPurple, 2.5);
        QFont f;
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        // HArrow has left the painter without a pen, and text drawn then would not appear.
        p.setPen(kPurple);
        p.drawText(QRectF(3, 1, 10, 7), Qt::AlignCenter, QStringLiteral("I  II"));
      }));
  set("TimeMoveEndCursor", Drawn([](QPainter& p) {
        p.setPen(Pen(kBlue, 1.6));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.setBrush(kBlue);
        p.setPen(Qt::NoPen);
        // The flag stays between 1.5 and 7.5, clear of the arrow heads below, which begin at 8.5.
        const QPointF triangle[] = {{8, 1.5}, {12, 4.5}, {8, 7.5}};
        p.drawPolygon(triangle, 3);
        HArrow(p, 6, 1.5, 11, kArrow, 2.5);
        HArrow(p, 10, 14.5, 11, kArrow, 2.5);
      }));
  set("TimeActivateValueCursor", Drawn([](QPainter& p) {
        Wave(p, 1, 15, 6, 13);
        MarkerPicture(p, 10, kGreen, QStringLiteral("V"), true);
      }));
  set("TimeActivateHomeCursor", Drawn([](QPainter& p) {
        Wave(p, 1, 15, 6, 13);
        MarkerPicture(p, 6, kTeal, QStringLiteral("H"), false);
      }));
  set("ViewPanHome", Drawn([](QPainter& p) {
        MarkerPicture(p, 8, kTeal, QStringLiteral("H"), false);
        // The arrows come in from both edges and their tips, at 7 and 9, nearly meet at the marker
        // line.
        HArrow(p, 1, 6, 12, kArrow, 2.5);
        HArrow(p, 15, 10, 12, kArrow, 2.5);
      }));
  set("ViewPanStart", Drawn([](QPainter& p) {
        p.setPen(Pen(kRed, 1.6));
        p.drawLine(QPointF(12, 1), QPointF(12, 15));
        // The tip ends at 10.5, so the arrow stops short of the red line.
        HArrow(p, 1, 9.5, 8, kArrow);
      }));
  // Pans: one small arrow, one arrow, two arrows by the size of the step.
  const std::pair<const char*, int> pans[] = {{"ViewPanLeftSmall", -1},  {"ViewPanLeftMiddle", -2},
                                              {"ViewPanLeftLarge", -3},  {"ViewPanRightSmall", 1},
                                              {"ViewPanRightMiddle", 2}, {"ViewPanRightLarge", 3}};
  // The sign of the number is the direction and its size selects the picture. The lambda takes its
  // own copy of it, as the icon may be painted after the loop is over.
  for (const auto& [name, step] : pans) {
    set(name, Drawn([step = step](QPainter& p) {
          // Multiplying by d mirrors the picture about the middle, so one set of numbers serves
          // both directions: step 2 runs from 2 to 14 and step -2 from 14 to 2.
          const int d = step < 0 ? -1 : 1, n = std::abs(step);
          const qreal mid = 8;
          if (n == 1) {
            HArrow(p, mid - d * 3, mid + d * 4, 8, kArrow, 3);
          } else if (n == 2) {
            HArrow(p, mid - d * 6, mid + d * 6, 8, kArrow, 4);
          } else {
            // For step 3 the shafts run from 1 to 9 and from 7 to 15, so the two arrows follow
            // each other in the same direction.
            HArrow(p, mid - d * 7, mid + d * 1, 8, kArrow, 4);
            HArrow(p, mid - d * 1, mid + d * 7, 8, kArrow, 4);
          }
        }));
  }
  set("ViewMagnifierToggle", Drawn([](QPainter& p) { Lens(p); }));
  set("ViewMagnifierMagnifyAll", Drawn([](QPainter& p) { Lens(p, 1.5, 14.5); }));
  for (const auto& [name, plus] :
       {std::pair<const char*, bool>{"ViewMagnifierZoomIn", true}, {"ViewMagnifierZoomOut", false}})
    set(name, Drawn([plus = plus](QPainter& p) {
          Lens(p);
          p.setPen(Pen(QColor(0x10, 0x10, 0x10), 2));
          p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
          // The level bar is common to both icons; the upright one turns the minus into a plus.
          // Both are centred on 8, the middle of the default band.
          if (plus) p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
        }));
  for (const auto& [name, d] :
       {std::pair<const char*, int>{"ViewMagnifierPanLeftSmall", -1}, {"ViewMagnifierPanRightSmall", 1}})
    set(name, Drawn([d = d](QPainter& p) {
          // The band is shifted towards the pan, to 3 to 9 for left and 7 to 13 for right. The
          // arrow lies low, at 14, to leave the pulse readable.
          Lens(p, d < 0 ? 3 : 7, d < 0 ? 9 : 13);
          HArrow(p, 8 - d * 4, 8 + d * 6, 14, kArrow, 2.5);
        }));
}

}  // namespace zelk::ui
