/*
 * Draws a state chart on a zoomed sheet of paper and turns mouse and key input into selecting,
 * moving, inserting and deleting its objects. RenderBuffer paints sheet, grid and objects into an
 * image, and paintEvent copies that image to the screen. Frames and outlines are exclusive-ored
 * into the same image, so drawing one a second time takes it away. A drag runs through PressAt,
 * MoveTo and ReleaseAt: the first sets the drag state, the second changes only the outline, and
 * the last alone changes the objects. Chart coordinates are units of zoom / 4 pixels, offset by
 * the margin.
 */
#include "fsm/ui/ChartView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>

namespace gant::ui {

namespace {

constexpr int64_t kPixelLimit = 1 << 24;  // far outside any sheet; keeps QPainter's integers sane

// Callers compute in 64 bits, because a coordinate multiplied by the zoom can leave the 32-bit
// range; only the limited result becomes an int.
int Clip(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kPixelLimit, kPixelLimit)); }

// Inverts the colour bits so that exclusive-or over white paper gives the wanted colour: red
// FF0000 becomes 00FFFF, and 00FFFF over FFFFFF shows FF0000. On other backgrounds the colour
// differs, but the outline can still be removed.
QColor XorColour(const QColor& c) { return QColor::fromRgb(c.rgb() ^ 0x00FFFFFF); }

}  // namespace

// Zoom and origin of one drawing call.
struct TChartView::TPaintState {
  int z = 4;
  QPoint origin;
  // At z 4 one unit is one pixel; at z 9 a box of 40 units is 90 pixels wide. The multiplication
  // comes first, so that the division loses less than one pixel.
  int64_t U(int64_t units) const { return units * z / 4; }
  QPoint P(int64_t x, int64_t y) const { return QPoint(Clip(x * z / 4 + origin.x()), Clip(y * z / 4 + origin.y())); }
};

// Takes zoom, colours and page view from the settings and lays out the sheet without painting. The
// buffer stays null until the first paintEvent or ShowFeedback renders it.
TChartView::TChartView(TChartModel& chart, TSettings& options, QWidget* parent)
    : QWidget(parent), chart_(chart), options_(options) {
  colours_ = options.Colours;
  zoom_ = std::clamp(options.ZoomRatio, 1, 9);
  pageView_ = options.PageAsFoil;
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent covers the widget with the buffer, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetLayout(false);
}

// --- Layout ----------------------------------------------------------------------------------

void TChartView::SetLayout(bool repaint) {
  // Zoom, paper and page view changes all pass through here, because the widget size, margin and
  // drawing area depend on all of them. The zoom is also written back to the settings.
  options_.ZoomRatio = zoom_;
  const TPaper& paper = PaperOfIndex(PaperIndex());
  // The page view needs 3 more pixels at the right and bottom for the shadow that DrawSheet paints
  // there.
  width_ = paper.Width * zoom_ / 10 + (pageView_ ? 3 : 0);
  height_ = paper.Height * zoom_ / 10 + (pageView_ ? 3 : 0);
  setFixedSize(width_, height_);
  margin_ = std::clamp(options_.Margin, 0, 50) * zoom_;
  const int step = 20 * zoom_ / 4;
  const int usableW = std::max(0, width_ - 2 * margin_ - 3);
  const int usableH = std::max(0, height_ - 2 * margin_ - 3);
  // Rounds down to whole grid steps and converts back to units, so the area is a multiple of 20.
  // At zoom 2 a step is 10 pixels: 357 usable pixels hold 35 steps, or 350 pixels, which is 700
  // units.
  areaW_ = usableW / step * step * 4 / zoom_;
  areaH_ = usableH / step * step * 4 / zoom_;
  // Dropping the image forces a new rendering in the new size, even when the caller does not ask
  // for a repaint now.
  buffer_ = QImage();
  if (repaint) Repaint();
}

void TChartView::SetZoom(int zoom) {
  zoom_ = std::clamp(zoom, 1, 9);
  SetLayout(true);
}

void TChartView::ZoomIn() {
  if (zoom_ <= 8) SetZoom(zoom_ + 1);
}

void TChartView::ZoomOut() {
  if (zoom_ >= 2) SetZoom(zoom_ - 1);
}

void TChartView::SetPaperIndex(int index) {
  // The paper is stored in the chart, not in the settings. The new layout must follow at once,
  // because areaW_ and areaH_ limit where objects may lie.
  chart_.PaperCode = PaperOfIndex(index).Code;
  SetLayout(false);
}

// Tries the new paper first, since the drawing area is known only after the layout, and goes back
// to the old one if an object lies outside it. Returns false after going back. An object that just
// touches the right or bottom limit still fits.
bool TChartView::ChangePaper(int index, const std::function<void(const std::string&)>& warn) {
  const int old = PaperIndex();
  SetPaperIndex(index);
  Repaint();
  TRect bounds;
  if (ObjectsBounds(chart_, TObjectSet::All, bounds) &&
      (bounds.Left < 0 || bounds.Top < 0 || bounds.Right > areaW_ || bounds.Bottom > areaH_)) {
    // The frame around the whole drawing stays visible while warn runs, so the user sees what does
    // not fit. It is taken away before the old paper returns.
    HideFeedback();
    TFeedback frame;
    frame.Kind = 23;
    const TRect g = Grow(bounds, 10);
    frame.Corner1 = {g.Left, g.Top};
    frame.Corner2 = {g.Right, g.Bottom};
    ShowFeedback(frame);
    if (warn)
      warn("The selected paper format is too little to contain all the drawing. \r\nPlease choose another format!");
    HideFeedback();
    SetPaperIndex(old);
    Repaint();
    return false;
  }
  return true;
}

void TChartView::SetPageView(bool on) {
  if (on == pageView_) return;
  pageView_ = on;
  options_.PageAsFoil = on;
  SetLayout(true);
}

std::string TChartView::PaperName() const { return PaperOfIndex(PaperIndex()).Name; }

QPoint TChartView::ToPixel(int64_t x, int64_t y) const {
  return QPoint(Clip(x * zoom_ / 4 + margin_), Clip(y * zoom_ / 4 + margin_));
}

// --- Painting --------------------------------------------------------------------------------

void TChartView::Repaint() {
  RenderBuffer();
  update();
}

void TChartView::RenderBuffer() {
  // The image is kept while the size is unchanged. A side of 0 is raised to 1, because QImage
  // gives a null image for an empty size and no painter could work on it.
  if (buffer_.size() != QSize(width_, height_) || buffer_.isNull())
    buffer_ = QImage(std::max(1, width_), std::max(1, height_), QImage::Format_RGB32);
  buffer_.fill(pageView_ ? colours_[1] : colours_[0]);
  QPainter p(&buffer_);
  DrawSheet(p);
  if (options_.ShowDrawGrid) DrawGrid(p);
  PaintObjects(p, TDrawMode::Screen, QPoint(margin_, margin_), zoom_);
  // The painter must end here, because XorFeedback opens its own painter on the same image or
  // writes its pixels directly.
  p.end();
  // The fill has wiped the outline while fb_ still counts as shown. Without drawing it again, the
  // next HideFeedback would put an outline in instead of removing it.
  if (fb_.Shown) XorFeedback(fb_);
}

void TChartView::DrawSheet(QPainter& p) {
  const int w = width_, h = height_;
  if (pageView_) {
    // The sheet leaves out the last 3 pixels on each axis. Qt draws an outline one pixel beyond
    // the rectangle's size, hence w - 4 and h - 4 for a border on the sheet's last pixels.
    p.fillRect(QRect(0, 0, w - 3, h - 3), colours_[0]);
    p.setPen(colours_[3]);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, w - 4, h - 4));
    // The two shadow strips start 3 pixels down and 3 pixels in, which makes the sheet look
    // raised.
    p.fillRect(QRect(QPoint(w - 3, 3), QPoint(w - 1, h - 1)), colours_[4]);
    p.fillRect(QRect(QPoint(3, h - 3), QPoint(w - 1, h - 1)), colours_[4]);
  } else {
    p.fillRect(QRect(0, 0, w, h), colours_[0]);
    p.setPen(colours_[2]);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
  }
  if (margin_ >= 2) {
    QPen pen(colours_[5]);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (pageView_)
      p.drawRect(QRect(QPoint(margin_, margin_), QPoint(w - 3 - margin_ - 1, h - 3 - margin_ - 1)));
    else
      p.drawRect(QRect(QPoint(margin_, margin_), QPoint(w - margin_ - 2, h - margin_ - 2)));
  }
}

void TChartView::DrawGrid(QPainter& p) {
  // The same step as in SetLayout, 20 units, so the dots mark the places where blocks and lines
  // snap. The first dot lies one step inside the margin.
  const int step = 20 * zoom_ / 4;
  if (step <= 0) return;
  const int xEnd = width_ - 3 - margin_;
  const int yEnd = height_ - margin_ - 3;
  std::vector<QPoint> dots;
  for (int y = margin_ + step; y < yEnd; y += step)
    for (int x = margin_ + step; x < xEnd; x += step) dots.emplace_back(x, y);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawPoints(dots.data(), static_cast<int>(dots.size()));
}

// Paints the chart's objects in their stored order at any origin and zoom, so the same code serves
// the screen buffer and the copied picture. The zoom may go up to 64 here, beyond the 9 of the
// view.
void TChartView::PaintObjects(QPainter& p, TDrawMode mode, QPoint origin, int zoom) {
  TPaintState ps;
  ps.z = std::clamp(zoom, 1, 64);
  ps.origin = origin;
  p.setRenderHint(QPainter::Antialiasing, false);
  // Relies on the order of TDrawMode: Selected and the modes after it draw the selection alone.
  const bool onlySelected = mode >= TDrawMode::Selected;
  for (const auto& holder : chart_.Objects()) {
    const TObjRecord& o = *holder;
    if (o.Kind > LineKind) continue;  // an unknown kind from a file
    const bool selected = chart_.IsSelected(o);
    if (onlySelected && !selected) continue;
    // During a move or a line edit the selected objects are left out of the buffer, and only their
    // outline follows the mouse. Other modes ignore the flag.
    if (hideSelected_ && selected && mode == TDrawMode::Screen) continue;
    DrawObject(p, o, mode, selected, ps);
  }
  // DrawObject may leave the painter in exclusive-or mode, which would spoil whatever the caller
  // draws next.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {

// Output names cut to three characters, on at most two lines.
std::pair<QString, QString> OutputLines(const TObjRecord& o, const QFontMetrics& fm, int width) {
  // Fills the first line while the names fit, then the second, and ends that with dots when more
  // are left. With room for two names, START, LOAD, CLR, ENABLE and DONE give "STA, LOA," and
  // "CLR, ENA...". Empty slots are skipped.
  QString first, second;
  bool onSecond = false;
  for (const std::string& slot : o.Outputs) {
    if (slot.empty()) continue;
    const QString name = QString::fromStdString(slot.substr(0, 3));
    if (!onSecond) {
      const QString tryLine = first.isEmpty() ? name : first + ", " + name;
      // The first name is taken even when it is too wide, so the first line cannot stay empty
      // while there is a name to show.
      if (fm.horizontalAdvance(tryLine) < width || first.isEmpty()) {
        first = tryLine;
        continue;
      }
      // The closing comma shows that the list goes on. The name that did not fit opens the second
      // line without a width test.
      first += ",";
      onSecond = true;
      second = name;
      continue;
    }
    const QString tryLine = second + ", " + name;
    if (fm.horizontalAdvance(tryLine) < width) {
      second = tryLine;
    } else {
      second += "...";
      break;
    }
  }
  return {first, second};
}

// The digits at a decision's exits are drawn as shapes, not text. A size of at least 1 keeps the
// zero visible at the smallest zoom.
void DrawZeroGlyph(QPainter& p, QPoint at, int64_t w, int64_t h) {
  p.drawRect(QRect(at, QSize(static_cast<int>(std::max<int64_t>(1, w)), static_cast<int>(std::max<int64_t>(1, h)))));
}

void DrawOneGlyph(QPainter& p, QPoint at, int64_t w, int64_t h) {
  const int x = at.x() + static_cast<int>(w / 2);
  const int bottom = at.y() + static_cast<int>(h);
  p.drawLine(x, at.y(), x, bottom);                                  // stroke
  p.drawLine(x, at.y(), at.x(), at.y() + static_cast<int>(h / 3));   // flag
  p.drawLine(at.x(), bottom, at.x() + static_cast<int>(w), bottom);  // base
}

}  // namespace

// Draws one object in one of several modes. The two move modes invert the background and leave out
// texts; Erase draws in the paper colour; the rest draw normally. Sizes of boxes and decisions
// come from fixed units, so X2 and Y2 matter only for lines.
void TChartView::DrawObject(QPainter& p, const TObjRecord& o, TDrawMode mode, bool selected, const TPaintState& ps) {
  const bool inverting = mode == TDrawMode::MoveAllowed || mode == TDrawMode::MoveRefused;
  // On the screen the highlight colour appears from two selected objects on. A single one keeps
  // its own colours and is marked by the frame from UpdateSelectionFrame.
  const bool highlight = (mode == TDrawMode::Screen && selected && chart_.Selection.size() >= 2) ||
                         mode == TDrawMode::SelectedHighlighted || inverting;
  auto colour = [&](int index) {
    QColor c = mode == TDrawMode::Erase ? colours_[0] : (highlight ? colours_[10] : colours_[index]);
    return inverting ? XorColour(c) : c;
  };
  const bool texts = !inverting;
  // With plainFeedback_ the inverted colours are painted as they are, because XorFeedback does the
  // exclusive-or itself afterwards.
  p.setCompositionMode(inverting && !plainFeedback_ ? QPainter::RasterOp_SourceXorDestination
                                                    : QPainter::CompositionMode_SourceOver);
  auto pen = [&](int index) {
    QPen pen(colour(index));
    if (mode == TDrawMode::MoveRefused) pen.setStyle(Qt::DotLine);
    return pen;
  };
  p.setBrush(Qt::NoBrush);
  auto textPen = [&](int index) {
    return QPen(mode == TDrawMode::Erase ? colours_[0] : (highlight ? colours_[10] : colours_[index]));
  };
  auto font = [&](const char* family, int64_t units) {
    QFont f(family);
    // A pixel size of 0 is not valid for QFont, so small zooms end at 1.
    f.setPixelSize(static_cast<int>(std::max<int64_t>(1, ps.U(units))));
    return f;
  };

  const int z = ps.z;
  if (o.IsBox()) {
    const QPoint a = ps.P(o.X1, o.Y1);
    const QPoint b = ps.P(static_cast<int64_t>(o.X1) + 40, static_cast<int64_t>(o.Y1) + 20);
    p.setPen(pen(8));
    if (o.IsCondBox()) {
      const int r = static_cast<int>(ps.U(10));
      const int l = a.x() + r, rr = a.x() + static_cast<int>(ps.U(30));
      p.drawLine(l, a.y(), rr, a.y());
      p.drawLine(l, b.y(), rr, b.y());
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
      // at 90 and running 180 degrees gives the left half; starting at -90 gives the right half.
      p.drawArc(QRect(a.x(), a.y(), 2 * r, b.y() - a.y()), 90 * 16, 180 * 16);
      p.drawArc(QRect(rr - r, a.y(), 2 * r, b.y() - a.y()), -90 * 16, 180 * 16);
    } else {
      // Qt's outline reaches one pixel beyond the rectangle's size, so one pixel is taken off b to
      // put the right and bottom edges exactly on it.
      p.drawRect(QRect(a, b - QPoint(1, 1)).normalized().adjusted(0, 0, 0, 0));
      if (o.IsReset) {
        // The reset mark is a filled diamond standing on the top edge near the left corner, 6
        // units wide and 6 high.
        const int cx = a.x() + static_cast<int>(ps.U(3));
        const int hw = static_cast<int>(ps.U(3));
        const QPoint diamond[4] = {{cx, a.y()}, {cx + hw, a.y() - hw}, {cx, a.y() - 2 * hw}, {cx - hw, a.y() - hw}};
        p.setBrush(colour(8));
        p.drawPolygon(diamond, 4);
        p.setBrush(Qt::NoBrush);
      }
    }
    // Move outlines end here: they show shapes alone.
    if (!texts) return;
    // Outputs inside the box.
    const QFont outFont = font("Arial", 10);
    p.setFont(outFont);
    p.setPen(textPen(13));
    const QFontMetrics fm(outFont);
    const int avail = static_cast<int>(ps.U(40)) - z / 2;
    const auto [line1, line2] = OutputLines(o, fm, avail);
    const int x0 = o.IsCondBox() ? a.x() + static_cast<int>(ps.U(6)) + 2 : a.x() + z / 2 + 1;
    const int y0 = o.IsCondBox() ? a.y() + 2 : a.y() + 1;
    if (!line1.isEmpty()) p.drawText(x0, y0 + fm.ascent(), line1);
    if (!line2.isEmpty()) p.drawText(x0, a.y() + static_cast<int>(ps.U(10)) + fm.ascent(), line2);
    if (o.IsCondBox()) return;
    // Name beside the box, in a rounded frame.
    if (!o.Name.empty()) {
      const QFont nameFont = font("Arial", 12);
      p.setFont(nameFont);
      const QFontMetrics nm(nameFont);
      const QString name = QString::fromStdString(o.Name);
      const int tx = b.x() + static_cast<int>(ps.U(6)) + 1;
      const int mid = (a.y() + b.y()) / 2;
      const int top = mid + z - z / 4 - nm.height() / 2;
      p.setPen(textPen(15));
      p.drawText(tx, top + nm.ascent(), name);
      const int pad = static_cast<int>(ps.U(3));
      const int corner = static_cast<int>(ps.U(6));
      p.drawRoundedRect(QRect(tx - pad, top, nm.horizontalAdvance(name) + 2 * pad, nm.height() + z / 4 + 1),
                        corner / 2.0, corner / 2.0);
    }
    // State code on top of the box.
    const auto s = chart_.Signals().StateVars.size();
    // Writes the code with one digit for each state variable, highest bit first and with leading
    // zeros: with three variables, code 1 reads "001" and code 5 "101". Without state variables no
    // code is drawn.
    if (s > 0) {
      QString bits;
      for (size_t k = 0; k < s; ++k) bits += ((o.Code >> (s - 1 - k)) & 1) ? '1' : '0';
      const QFont codeFont = font("Courier New", 10);
      p.setFont(codeFont);
      p.setPen(textPen(14));
      const QFontMetrics cm(codeFont);
      p.drawText(a.x() + static_cast<int>(ps.U(20)) + z, a.y() - cm.descent(), bits);
    }
    return;
  }
  if (o.IsDecision()) {
    // X1, Y1 of a decision is its top corner, not the top left of its frame, so the left corner
    // lies 20 units further left. The insertion in ReleaseAt stores it the same way.
    const int64_t sx = static_cast<int64_t>(o.X1) - 20, sy = o.Y1;
    const QPoint pts[4] = {ps.P(sx + 20, sy), ps.P(sx + 40, sy + 20), ps.P(sx + 20, sy + 40), ps.P(sx, sy + 20)};
    p.setPen(pen(8));
    p.drawPolygon(pts, 4);
    const QPoint bottom = ps.P(sx + 12, sy + 40), right = ps.P(sx + 40, sy + 24), left = ps.P(sx - 4, sy + 24);
    QPoint zeroAt, oneAt;
    // The kind alone decides which corners are the exits for 0 and 1. DiamondD01, for instance,
    // has 0 at the bottom and 1 at the right. The remaining kind falls to the default, with 0
    // right and 1 left.
    switch (o.Kind) {
      case DiamondD01:
        zeroAt = bottom;
        oneAt = right;
        break;
      case DiamondD10:
        zeroAt = right;
        oneAt = bottom;
        break;
      case DiamondS01:
        zeroAt = bottom;
        oneAt = left;
        break;
      case DiamondS10:
        zeroAt = left;
        oneAt = bottom;
        break;
      case DiamondC01:
        zeroAt = left;
        oneAt = right;
        break;
      default:
        zeroAt = right;
        oneAt = left;
        break;
    }
    DrawZeroGlyph(p, zeroAt, ps.U(4), ps.U(6));
    DrawOneGlyph(p, oneAt, ps.U(3), ps.U(7));
    if (texts && !o.InputName.empty()) {
      const QFont f = font("Arial", 10);
      p.setFont(f);
      p.setPen(textPen(15));
      const QPoint c = ps.P(sx + 20, sy + 20);
      const QFontMetrics fm(f);
      const QString name = QString::fromStdString(o.InputName);
      p.drawText(c.x() - fm.horizontalAdvance(name) / 2, c.y() - fm.height() / 2 + fm.ascent(), name);
    }
    return;
  }
  if (o.IsLine()) {
    // A line is drawn straight even if its stored ends are not: the longer extent gives the
    // direction and the other coordinate comes from the first end. Equal extents count as
    // vertical, as they do when ReleaseAt creates a line.
    const bool horizontal = std::abs(static_cast<int64_t>(o.Y2) - o.Y1) < std::abs(static_cast<int64_t>(o.X2) - o.X1);
    const QPoint a = ps.P(o.X1, o.Y1);
    const QPoint b = horizontal ? ps.P(o.X2, o.Y1) : ps.P(o.X1, o.Y2);
    p.setPen(pen(6));
    p.drawLine(a, b);
    if (o.FlowMark == 1 || o.FlowMark == 2) {
      // The arrow head is 4 units long. At zoom 1 that is a single pixel, and no head is drawn.
      const int n = static_cast<int>(ps.U(4));
      if (n <= 1) return;
      // Mark 1 puts the tip at the first end, mark 2 at the second. dx and dy are then -1, 0 or 1
      // and point towards the tip.
      const QPoint tip = o.FlowMark == 1 ? a : b;
      const QPoint from = o.FlowMark == 1 ? b : a;
      const int dx = (tip.x() > from.x()) - (tip.x() < from.x());
      const int dy = (tip.y() > from.y()) - (tip.y() < from.y());
      p.setPen(pen(7));
      // Builds the head from strokes across the line, stepping back from the tip and growing
      // wider. At zoom 4, n is 4 and the strokes reach 0, 1 and 1 pixels to each side.
      for (int i = 1; i < n; ++i) {
        const int half = i / 2;
        const QPoint c(tip.x() - dx * i, tip.y() - dy * i);
        if (dx != 0)
          p.drawLine(c.x(), c.y() - half, c.x(), c.y() + half);
        else
          p.drawLine(c.x() - half, c.y(), c.x() + half, c.y());
      }
    }
  }
}

// --- Feedback --------------------------------------------------------------------------------

void TChartView::DrawFeedback(QPainter& p, const TFeedback& fb) {
  // Draws one outline and changes no stored state for good. The same feedback, selection, zoom and
  // margin must give the same pixels each time, because a second drawing is what removes the
  // first.
  TPaintState ps;
  ps.z = zoom_;
  ps.origin = QPoint(margin_, margin_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(plainFeedback_ ? QPainter::CompositionMode_SourceOver : QPainter::RasterOp_SourceXorDestination);
  p.setBrush(Qt::NoBrush);
  auto solid = [&](int index) { return QPen(XorColour(options_.Colours[index])); };
  auto dotted = [&](int index) {
    QPen pen(XorColour(options_.Colours[index]));
    pen.setStyle(Qt::DotLine);
    return pen;
  };
  auto handle = [&](QPoint c, int index) {
    p.setPen(solid(index));
    p.drawRect(QRect(c.x() - 2, c.y() - 2, 4, 4));
  };
  auto refused = [&](QPoint c) {
    QPen pen(XorColour(options_.Colours[9]));
    pen.setWidth(3);
    p.setPen(pen);
    p.drawEllipse(c, 8, 8);
    p.drawLine(c.x() - 5, c.y() + 5, c.x() + 5, c.y() - 5);
  };
  auto frame = [&](TPoint c1, TPoint c2) { return QRect(ps.P(c1.X, c1.Y), ps.P(c2.X, c2.Y)).normalized(); };
  // The kinds: 1 is a dotted frame, 2 a thick one, 3 and 4 a state allowed or refused, 5 and 6 the
  // same for a conditional output, 7 to 12 an allowed decision and 13 to 18 a refused one. 19 and
  // 20 are a line allowed or refused, 21 and 22 a selected horizontal or vertical line, 23 a frame
  // with corner handles, and 24 and 25 a move allowed or refused.
  const int k = fb.Kind;
  if (k == 1) {
    p.setPen(dotted(11));
    p.drawRect(frame(fb.Corner1, fb.Corner2));
  } else if (k == 2) {
    p.setPen(solid(11));
    const QRect r = frame(fb.Corner1, fb.Corner2);
    // The thickness grows with the zoom by nesting frames outwards, so the object inside stays
    // uncovered. Zoom 4 gives three frames.
    for (int i = 0; i < zoom_ / 2 + 1; ++i) p.drawRect(r.adjusted(-i - 1, -i - 1, i + 1, i + 1));
  } else if (k >= 3 && k <= 18) {
    TObjRecord shape;
    const bool ok = k == 3 || k == 5 || (k >= 7 && k <= 12);
    if (k <= 6) {
      shape.Kind = BoxKind;
      shape.IsCondOutput = k >= 5 ? 1 : 0;
      shape.X1 = fb.Moving.X;
      shape.Y1 = fb.Moving.Y;
    } else {
      // Maps both ranges onto the decision kinds 1 to 6: 7 and 13 both become kind 1, and 12 and
      // 18 become kind 6.
      shape.Kind = static_cast<uint8_t>(k <= 12 ? k - 6 : k - 12);
      // Moving is the top left of the block's frame, while a decision record starts at its top
      // corner, 20 units to the right.
      shape.X1 = fb.Moving.X + 20;
      shape.Y1 = fb.Moving.Y;
    }
    shape.X2 = fb.Moving.X + 40;
    shape.Y2 = fb.Moving.Y + (shape.IsDecision() ? 40 : 20);
    // An outline drawn by the object routine in an inverting mode.
    const std::array<QColor, 16> keep = colours_;
    // DrawObject takes colour 10 for everything it inverts, so that entry is swapped for the
    // allowed or refused colour during this call and put back afterwards.
    colours_[10] = options_.Colours[ok ? 8 : 9];
    TPaintState outline = ps;
    DrawObject(p, shape, ok ? TDrawMode::MoveAllowed : TDrawMode::MoveRefused, true, outline);
    colours_ = keep;
    // DrawObject chose its own composition mode, and the refusal mark must be drawn in the
    // feedback's mode again to be removable.
    p.setCompositionMode(plainFeedback_ ? QPainter::CompositionMode_SourceOver
                                        : QPainter::RasterOp_SourceXorDestination);
    if (!ok) refused(ps.P(fb.Moving.X + 20, fb.Moving.Y + (shape.IsDecision() ? 20 : 10)));
  } else if (k == 19 || k == 20) {
    const TPoint end = StraightEnd(fb.Anchor, fb.Moving);
    const QPoint a = ps.P(fb.Anchor.X, fb.Anchor.Y), b = ps.P(end.X, end.Y);
    handle(a, 10);
    const int length = std::abs(b.x() - a.x()) + std::abs(b.y() - a.y());
    // With both ends on one spot the second handle would cancel the first, so it appears only from
    // 4 pixels on. The refusal mark waits for the same length.
    if (length >= 4) handle(b, 10);
    if (k == 19) {
      // Inverted black is white, and exclusive-or with white inverts the background, so the line
      // stands out on light and dark parts alike.
      p.setPen(QPen(XorColour(Qt::black)));
      p.drawLine(a, b);
    } else {
      p.setPen(dotted(9));
      p.drawLine(a, b);
      if (length >= 4) refused((a + b) / 2);
    }
  } else if (k == 21 || k == 22) {
    const QPoint a = ps.P(fb.Corner1.X, fb.Corner1.Y), b = ps.P(fb.Corner2.X, fb.Corner2.Y);
    handle(a, 11);
    handle(b, 11);
    p.setPen(dotted(11));
    if (k == 21) {
      // The dotted lines run 5 pixels to either side of the selected line, which leaves the line
      // itself uncovered.
      p.drawLine(a + QPoint(0, -5), b + QPoint(0, -5));
      p.drawLine(a + QPoint(0, 5), b + QPoint(0, 5));
    } else {
      p.drawLine(a + QPoint(-5, 0), b + QPoint(-5, 0));
      p.drawLine(a + QPoint(5, 0), b + QPoint(5, 0));
    }
  } else if (k == 23) {
    const QRect r = frame(fb.Corner1, fb.Corner2);
    p.setPen(dotted(11));
    p.drawRect(r);
    for (const QPoint c : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) handle(c, 11);
  } else if (k == 24 || k == 25) {
    TPaintState moved = ps;
    // For a move, Moving is a distance and not a position. Shifting the origin draws the selected
    // objects in their new place without touching their coordinates.
    moved.origin += QPoint(static_cast<int>(ps.U(fb.Moving.X)), static_cast<int>(ps.U(fb.Moving.Y)));
    for (const TObjRecord* o : chart_.Selection)
      DrawObject(p, *o, k == 24 ? TDrawMode::MoveAllowed : TDrawMode::MoveRefused, true, moved);
    p.setCompositionMode(plainFeedback_ ? QPainter::CompositionMode_SourceOver
                                        : QPainter::RasterOp_SourceXorDestination);
    if (k == 25) {
      // moveBounds_ was taken by StartMove. The refused frame and its mark use it, so it must stay
      // unchanged while this outline is shown.
      const QRect r = frame(PointAdd({moveBounds_.Left, moveBounds_.Top}, fb.Moving),
                            PointAdd({moveBounds_.Right, moveBounds_.Bottom}, fb.Moving));
      p.setPen(dotted(11));
      p.drawRect(r);
      refused(r.center());
    }
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Puts an outline into the buffer, or takes it out when it is there already. It does not look at
// fb_.Shown; keeping that flag in step is up to ShowFeedback, HideFeedback and RenderBuffer.
void TChartView::XorFeedback(const TFeedback& fb) {
  if (buffer_.isNull()) return;
  if (fb.Kind != 24 && fb.Kind != 25) {
    QPainter p(&buffer_);
    DrawFeedback(p, fb);
    return;
  }
  // A move's outline has many lines.  Qt inverts pixel by pixel and hands
  // such work to its thread pool, so the outline is drawn plainly into a black
  // overlay and its colour bits are inverted into the buffer here; drawing the
  // same outline twice still gives back the buffer byte for byte.
  if (overlay_.size() != buffer_.size() || overlay_.format() != QImage::Format_RGB32) {
    overlay_ = QImage(buffer_.size(), QImage::Format_RGB32);
    // The overlay must be black before each use, as black changes nothing in an exclusive-or. The
    // loop below restores that state, so a fill is needed only for a new image.
    overlay_.fill(0);
  }
  TPaintState ps;
  ps.z = zoom_;
  ps.origin = QPoint(margin_, margin_);
  TRect bounds = moveBounds_;
  if (!chart_.Selection.empty()) ObjectsBounds(chart_, TObjectSet::Selection, bounds);
  // 64 bits: coordinates come from files.
  const QRect area = QRect(ps.P(int64_t{bounds.Left} + fb.Moving.X, int64_t{bounds.Top} + fb.Moving.Y),
                           ps.P(int64_t{bounds.Right} + fb.Moving.X, int64_t{bounds.Bottom} + fb.Moving.Y))
                         .normalized()
                         .adjusted(-40, -40, 40, 40)
                         .intersected(buffer_.rect());
  // An outline entirely outside the buffer changes no pixel, and nothing was drawn into the
  // overlay yet.
  if (area.isEmpty()) return;
  {
    QPainter p(&overlay_);
    // The clip keeps the painter inside the area that the loop clears. A pixel drawn outside it
    // would stay in the overlay and show up in a later outline.
    p.setClipRect(area);
    // Tells DrawFeedback and DrawObject to paint normally, and holds for this one call.
    plainFeedback_ = true;
    DrawFeedback(p, fb);
    plainFeedback_ = false;
  }
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* dst = reinterpret_cast<uint32_t*>(buffer_.scanLine(y)) + area.left();
    auto* src = reinterpret_cast<uint32_t*>(overlay_.scanLine(y)) + area.left();
    for (int x = 0; x < area.width(); ++x) {
      // The mask spares the top byte, which carries no colour in this format, so the buffer keeps
      // its own value there.
      dst[x] ^= src[x] & 0x00FFFFFFu;
      src[x] = 0;
    }
  }
}

// Replaces the current outline by a new one. The old one must go first, while fb_ still describes
// it, since it can be removed only by drawing exactly the same again.
void TChartView::ShowFeedback(const TFeedback& fb) {
  // Rendering also draws an outline that counts as shown, so the removal in the next step works
  // for a fresh buffer too.
  if (buffer_.isNull()) RenderBuffer();
  if (fb_.Shown) XorFeedback(fb_);
  fb_ = fb;
  fb_.Shown = true;
  XorFeedback(fb_);
  update();
}

void TChartView::HideFeedback() {
  if (!fb_.Shown) return;
  XorFeedback(fb_);
  // Only the flag is cleared. The anchor and corners stay in fb_, and ReleaseAt reads them after
  // hiding the outline.
  fb_.Shown = false;
  update();
}

// Drops the selection and puts a thick frame around the state with this code. For an unknown code
// no frame is left.
void TChartView::HighlightState(int32_t code) {
  HideFeedback();
  ClearSelection();
  TObjRecord* box = chart_.FindStateByCode(code);
  if (!box) return;
  TFeedback fb;
  fb.Kind = 2;
  fb.Corner1 = box->P1();
  fb.Corner2 = box->P2();
  ShowFeedback(fb);
}

void TChartView::paintEvent(QPaintEvent*) {
  if (buffer_.isNull() || buffer_.size() != QSize(width_, height_)) RenderBuffer();
  QPainter p(this);
  p.drawImage(0, 0, buffer_);
}

// Paints the selection, or the whole chart if nothing is selected, into an image of its own at the
// current zoom. On failure it returns a null image and sets error; on success error is left
// untouched.
QImage TChartView::SelectionPicture(std::string& error) {
  TRect b;
  const bool all = chart_.Selection.empty();
  if (!ObjectsBounds(chart_, all ? TObjectSet::All : TObjectSet::Selection, b)) {
    error = "Nothing to copy.";
    return {};
  }
  b = Grow(b, 20);
  // The bounds are widened by 20 units on each side before this. The size is computed in 64 bits
  // and tested before it is narrowed to int.
  const int64_t w = (static_cast<int64_t>(b.Right) - b.Left) * zoom_ / 4 + 1;
  const int64_t h = (static_cast<int64_t>(b.Bottom) - b.Top) * zoom_ / 4 + 1;
  // Like ZELK: a picture the painter cannot address, or of more than 256 MB, is refused.
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || w * h * 4 > (int64_t{256} << 20)) {
    error = "The picture is too large to be copied.";
    return {};
  }
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  image.fill(colours_[0]);
  QPainter p(&image);
  // Moves the top left of the widened bounds to pixel 0, 0. With a left edge at 100 units and zoom
  // 2, the origin is -50.
  const QPoint origin(-static_cast<int>(static_cast<int64_t>(b.Left) * zoom_ / 4),
                      -static_cast<int>(static_cast<int64_t>(b.Top) * zoom_ / 4));
  const bool hidden = hideSelected_;
  hideSelected_ = false;
  PaintObjects(p, all ? TDrawMode::All : TDrawMode::Selected, origin, zoom_);
  hideSelected_ = hidden;
  return image;
}

// --- Selection -------------------------------------------------------------------------------

void TChartView::ClearSelection() {
  // The highlight of selected objects is part of the buffer, so it is rendered again, but only if
  // something was selected. The widget is not updated here; that is left to the caller.
  const bool had = !chart_.Selection.empty();
  chart_.ClearSelection();
  if (had) RenderBuffer();
}

void TChartView::RestoreSelectionFrame() {
  // Brings selected objects back into the buffer after a drag that ended without a change, then
  // puts their frame around them. hideSelected_ must be false by now.
  RenderBuffer();
  UpdateSelectionFrame();
}

void TChartView::ReleaseSelection() {
  // The outline goes first, because a move outline is drawn from the selection and could not be
  // removed once that is empty.
  HideFeedback();
  ClearSelection();
  update();
}

void TChartView::SelectAll() {
  TRect b;
  if (!ObjectsBounds(chart_, TObjectSet::All, b)) return;
  HideFeedback();
  chart_.ClearSelection();
  const TRect r = Grow(b, 10);
  // A rectangle 10 units larger than all objects goes through the same selection as a dragged
  // frame.
  SelectInRect({r.Left, r.Top}, {r.Right, r.Bottom});
  RenderBuffer();
  UpdateSelectionFrame();
  update();
}

// Chooses the frame from the selection: two dotted lines for a single line, a dotted frame 5 units
// out for a single block, and a frame with handles 10 units out for several objects. An empty
// selection just loses its frame.
void TChartView::UpdateSelectionFrame() {
  HideFeedback();
  if (chart_.Selection.empty()) return;
  TFeedback fb;
  if (chart_.Selection.size() == 1) {
    const TObjRecord& o = *chart_.Selection.front();
    TRect r;
    if (!ObjectRect(o, r)) return;
    if (o.IsLine()) {
      fb.Kind = o.IsHorizontalLine() ? 21 : 22;
      fb.Corner1 = o.P1();
      fb.Corner2 = o.P2();
    } else {
      const TRect g = Grow(r, 5);
      fb.Kind = 1;
      fb.Corner1 = {g.Left, g.Top};
      fb.Corner2 = {g.Right, g.Bottom};
    }
  } else {
    TRect b;
    ObjectsBounds(chart_, TObjectSet::Selection, b);
    // PressAt widens the bounds by the same 10 units to find the corner handles; the two values
    // must agree.
    const TRect g = Grow(b, 10);
    fb.Kind = 23;
    fb.Corner1 = {g.Left, g.Top};
    fb.Corner2 = {g.Right, g.Bottom};
  }
  ShowFeedback(fb);
}

// Adds objects to the selection and does not clear it, so callers do that first. The two corners
// may come in any order.
void TChartView::SelectInRect(TPoint a, TPoint b) {
  NormalizePoints(a, b);
  const TRect dragged{a.X, a.Y, b.X, b.Y};
  // A rectangle of at most 4 units each way counts as a click and takes the first object around
  // it. Stored order decides between overlapping objects.
  if (b.X - a.X <= 4 && b.Y - a.Y <= 4) {
    for (const auto& o : chart_.Objects()) {
      TRect r;
      if (ObjectRect(*o, r) && RectInRect(dragged, r)) {
        chart_.AddToSelection(o.get());
        return;
      }
    }
    return;
  }
  for (const auto& o : chart_.Objects()) {
    TRect r;
    if (ObjectRect(*o, r) && RectInRect(r, dragged)) chart_.AddToSelection(o.get());
  }
  if (!chart_.Selection.empty()) return;
  // If no object lies inside the dragged frame, the first object that surrounds the frame is
  // taken, so a short drag within a block still selects it.
  for (const auto& o : chart_.Objects()) {
    TRect r;
    if (ObjectRect(*o, r) && RectInRect(dragged, r)) {
      chart_.AddToSelection(o.get());
      return;
    }
  }
}

// --- Tools and mouse -------------------------------------------------------------------------

void TChartView::SetTool(TTool tool) {
  // Choosing an insertion tool drops the selection; the test relies on the selection tool coming
  // before ToolState in the enumeration. A drag under way is cancelled, since its state belongs to
  // the old tool.
  if (tool != tool_ && tool >= ToolState) ReleaseSelection();
  if (Dragging()) CancelDrag();
  tool_ = tool;
}

TPoint TChartView::Grid20(QPoint px) const {
  return {SnapTo20(px.x(), margin_, zoom_), SnapTo20(px.y(), margin_, zoom_)};
}
TPoint TChartView::Grid10(QPoint px) const {
  return {SnapTo10(px.x(), margin_, zoom_), SnapTo10(px.y(), margin_, zoom_)};
}

TPoint TChartView::IntoArea(TPoint p) const { return {std::clamp(p.X, 0, areaW_), std::clamp(p.Y, 0, areaH_)}; }

// Finds the top left of a new block so that the pointer is near its middle, on the 20-unit grid
// and with the whole block inside the drawing area.
TPoint TChartView::BlockPosition(QPoint px, TTool tool) const {
  const int32_t ux = (px.x() - margin_) / zoom_ * 4;
  const int32_t uy = (px.y() - margin_) / zoom_ * 4;
  const int32_t h = tool == ToolDecision ? 40 : 20;
  // Takes off half the block's size, then adds 10 to round to the nearest step. At zoom 4 with
  // margin 40, pixel 153 is unit 112; 112 - 20 + 10 is 102, which gives 100.
  TPoint p{(ux - 20 + 10) / 20 * 20, (uy - (tool == ToolDecision ? 20 : 10) + 10) / 20 * 20};
  // The inner maximum keeps the upper limit from falling below 0 on a very small sheet, where
  // clamp would have no valid range.
  p.X = std::clamp(p.X, 0, std::max(0, areaW_ - 40));
  p.Y = std::clamp(p.Y, 0, std::max(0, areaH_ - h));
  return p;
}

TBlockKind TChartView::BlockKindOf(TTool tool) {
  return tool == ToolState ? TBlockKind::State : tool == ToolCondOutput ? TBlockKind::Oval : TBlockKind::Decision;
}

int TChartView::InsertFeedbackKind(TTool tool, bool allowed) const {
  if (tool == ToolState) return allowed ? 3 : 4;
  if (tool == ToolCondOutput) return allowed ? 5 : 6;
  return allowed ? 7 : 13;  // a new decision is of kind 1
}

// Starts a selection frame between a fixed corner and the one that follows the mouse. The previous
// selection is given up at once, and the release selects anew.
void TChartView::StartRubber(TPoint p, TPoint fixed, TRubberBand band) {
  ClearSelection();
  HideFeedback();
  rubber_ = true;
  multipleRubber_ = band == TRubberBand::SelectionFrame;
  TFeedback fb;
  fb.Kind = band == TRubberBand::SelectionFrame ? 23 : 1;
  fb.Corner1 = fixed;
  fb.Corner2 = p;
  ShowFeedback(fb);
}

// Starts moving the selection. The objects stay unchanged in the chart until the release; they are
// only left out of the buffer, and an outline takes their place.
void TChartView::StartMove(QPoint pixel) {
  HideFeedback();
  // The grab point is snapped to the grid, so the distance MoveTo computes is a difference of two
  // grid points.
  grab_ = Grid20(pixel);
  offset_ = {0, 0};
  ObjectsBounds(chart_, TObjectSet::Selection, moveBounds_);
  move_ = true;
  hideSelected_ = true;
  // Must follow hideSelected_ and come before the outline: this rendering removes the objects from
  // the picture.
  RenderBuffer();
  TFeedback fb;
  fb.Kind = 24;
  fb.Moving = offset_;
  ShowFeedback(fb);
}

// Decides what a drag will do and sets exactly one of rubber_, move_, lineEnd_ or inserting_ for
// MoveTo and ReleaseAt. Handles are tested before the inside of an object or frame, so that a
// press on them does not start a move.
void TChartView::PressAt(QPoint pixel, Qt::MouseButton button) {
  if (button != Qt::LeftButton || tool_ == ToolNone) return;
  mouseUp_ = false;
  if (tool_ == ToolSelect) {
    const TPoint p = Grid10(pixel);
    const size_t n = chart_.Selection.size();
    if (n >= 2) {
      TRect b;
      ObjectsBounds(chart_, TObjectSet::Selection, b);
      b = Grow(b, 10);
      const TPoint corners[4] = {{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}};
      for (int c = 0; c < 4; ++c) {
        if (PointNear(p, corners[c].X, corners[c].Y, 3)) {
          // The corner two places on is the opposite one, so pressing the top left handle keeps
          // the bottom right fixed.
          StartRubber(corners[c], corners[(c + 2) % 4], TRubberBand::SelectionFrame);
          return;
        }
      }
      if (PointInRect(p, b)) {
        StartMove(pixel);
      } else {
        StartRubber(p, p, TRubberBand::New);
      }
      return;
    }
    if (n == 1) {
      TObjRecord* o = chart_.Selection.front();
      TRect r;
      const bool hasRect = ObjectRect(*o, r);
      if (hasRect && o->IsLine()) {
        const int end = HitLineEnd(p, r, o->Direction, 3);
        if (end != 0) {
          HideFeedback();
          // End 2 is the line's first point and any other its second. The anchor is the end that
          // stays in place.
          lineEnd_ = end;
          // Keeps a bare pointer into the chart until the drag ends, so the line must not be
          // removed in between; KeyDown holds back Delete for this reason.
          editLine_ = o;
          hideSelected_ = true;
          RenderBuffer();
          TFeedback fb;
          fb.Kind = 19;
          fb.Anchor = end == 2 ? o->P2() : o->P1();
          fb.Moving = end == 2 ? o->P1() : o->P2();
          ShowFeedback(fb);
          return;
        }
      }
      if (hasRect && PointInRect(p, r)) {
        StartMove(pixel);
        return;
      }
    }
    StartRubber(p, p, TRubberBand::New);
    return;
  }
  inserting_ = true;
  TFeedback fb;
  if (tool_ == ToolLine) {
    fb.Kind = 19;
    // A new line starts with both ends on one grid point inside the drawing area and gets its
    // length from MoveTo.
    fb.Anchor = IntoArea(Grid20(pixel));
    fb.Moving = fb.Anchor;
  } else {
    const TPoint pos = BlockPosition(pixel, tool_);
    const TBlockKind kind = BlockKindOf(tool_);
    fb.Kind = InsertFeedbackKind(tool_, BlockAllowed(chart_, kind, DiamondD01, pos));
    fb.Moving = pos;
  }
  ShowFeedback(fb);
}

void TChartView::Hover(QPoint pixel) {
  if (!Events.Status) return;
  const TPaper& paper = PaperOfIndex(PaperIndex());
  // Scales the pixel to the paper's size at any zoom, with 1 as the least divisor. For a paper
  // width of 2970 and 1188 pixels, pixel 400 reads 400 * 2970 / 10 / 1188, which is 100.
  const int w = std::max(1, width_ - 3), h = std::max(1, height_ - 3);
  Events.Status(0, QStringLiteral("%1: (%2, %3)")
                       .arg(QString::fromLatin1(paper.Name))
                       .arg(static_cast<qlonglong>(pixel.x()) * paper.Width / 10 / w)
                       .arg(static_cast<qlonglong>(pixel.y()) * paper.Height / 10 / h));
  const TPoint p = Grid10(pixel);
  for (const auto& holder : chart_.Objects()) {
    const TObjRecord& o = *holder;
    if (!o.IsBlock()) continue;
    TRect r;
    if (!ObjectRect(o, r) || !PointInRect(p, r)) continue;
    QString text;
    if (o.IsDecision()) {
      text = "Input: " + (o.InputName.empty() ? QStringLiteral("none") : QString::fromStdString(o.InputName));
    } else {
      QStringList names;
      for (const std::string& s : o.Outputs)
        if (!s.empty()) names << QString::fromStdString(s);
      text = (o.IsState() && o.IsReset ? QStringLiteral("State at Reset - Outputs: ") : QStringLiteral("Outputs: ")) +
             (names.isEmpty() ? QStringLiteral("none") : names.join(", "));
    }
    Events.Status(2, text);
    // Only the first block under the pointer is described. When there is none, the text in panel 2
    // is cleared below.
    return;
  }
  Events.Status(2, QString());
}

// Without the left button it reports the position. With a drag under way it updates the outline,
// and returns early when the snapped point has not changed, which saves drawing the same outline
// again.
void TChartView::MoveTo(QPoint pixel, Qt::MouseButtons buttons) {
  if (tool_ == ToolNone) return;
  if (!(buttons & Qt::LeftButton)) {
    mouseUp_ = true;
    Hover(pixel);
  }
  if (chart_.Selection.size() == 1 && tool_ == ToolSelect && !Dragging()) {
    const TObjRecord& o = *chart_.Selection.front();
    TRect r;
    Qt::CursorShape shape = Qt::ArrowCursor;
    const TPoint p = Grid10(pixel);
    if (ObjectRect(o, r)) {
      const int end = o.IsLine() ? HitLineEnd(p, r, o.Direction, 3) : 0;
      if (end == 2)
        shape = Qt::SizeFDiagCursor;
      else if (end == 3)
        shape = Qt::SizeBDiagCursor;
      else if (PointInRect(p, r))
        shape = Qt::PointingHandCursor;
    }
    setCursor(shape);
  }
  if (tool_ == ToolSelect) {
    if (lineEnd_ != 0) {
      const TPoint m = IntoArea(Grid20(pixel));
      if (m == fb_.Moving) return;
      TFeedback fb = fb_;
      fb.Moving = m;
      // The kind is decided afresh for each new point, so the outline switches between allowed and
      // refused as the mouse moves.
      fb.Kind = LineAllowed(chart_, fb.Anchor, m) ? 19 : 20;
      ShowFeedback(fb);
    } else if (rubber_) {
      const TPoint c2 = Grid10(pixel);
      if (c2 == fb_.Corner2) return;
      TFeedback fb = fb_;
      fb.Corner2 = c2;
      ShowFeedback(fb);
    } else if (move_) {
      TPoint off = PointDiff(Grid20(pixel), grab_);
      // Kept so that the moved bounds stay inside the drawing area (64-bit: bounds come from files).
      auto keep = [](int32_t v, int64_t lo, int64_t hi) {
        // The lower limit is applied last and wins when bounds wider than the area put the limits
        // in the wrong order, a case std::clamp does not allow.
        return static_cast<int32_t>(std::max<int64_t>(lo, std::min<int64_t>(hi, v)));
      };
      // With a selection from 40 to 120 in an area 700 wide, the distance may run from -40 to 580.
      off.X = keep(off.X, -int64_t{moveBounds_.Left}, int64_t{areaW_} - moveBounds_.Right);
      off.Y = keep(off.Y, -int64_t{moveBounds_.Top}, int64_t{areaH_} - moveBounds_.Bottom);
      if (off == offset_) return;
      offset_ = off;
      TFeedback fb = fb_;
      fb.Moving = off;
      fb.Kind = MoveAllowed(chart_, off) ? 24 : 25;
      ShowFeedback(fb);
    }
    return;
  }
  if (!inserting_) return;
  TFeedback fb = fb_;
  if (tool_ == ToolLine) {
    const TPoint m = IntoArea(Grid20(pixel));
    if (m == fb_.Moving) return;
    fb.Moving = m;
    fb.Kind = LineAllowed(chart_, fb.Anchor, m) ? 19 : 20;
  } else {
    const TPoint pos = BlockPosition(pixel, tool_);
    const TBlockKind kind = BlockKindOf(tool_);
    fb.Moving = pos;
    fb.Kind = InsertFeedbackKind(tool_, BlockAllowed(chart_, kind, DiamondD01, pos));
  }
  ShowFeedback(fb);
}

void TChartView::SetModified() {
  if (Events.Modified) Events.Modified();
}

void TChartView::AfterChange() {
  // The analysis comes before the rendering, so the picture shows the chart's state after the
  // change.
  chart_.AnalyzeChart();
  RenderBuffer();
  update();
}

// Ends the drag and is the one place where a drag changes objects. Each branch clears its drag
// state first, and changed gathers whether the chart must be marked, analysed and drawn again.
void TChartView::ReleaseAt(QPoint pixel, Qt::MouseButton button) {
  if (button != Qt::LeftButton || tool_ == ToolNone) return;
  mouseUp_ = true;
  bool changed = false;
  if (tool_ == ToolSelect) {
    if (lineEnd_ != 0) {
      HideFeedback();
      TObjRecord* line = editLine_;
      const TPoint fixed = fb_.Anchor;
      const TPoint m = IntoArea(Grid20(pixel));
      const TPoint old = lineEnd_ == 2 ? line->P1() : line->P2();
      const int end = lineEnd_;
      lineEnd_ = 0;
      editLine_ = nullptr;
      hideSelected_ = false;
      // Pulling one end onto the other leaves no length, and the line is deleted.
      if (m == fixed) {
        chart_.RemoveObject(line);
        chart_.ClearSelection();
        changed = true;
      } else if (m == old) {
        UpdateSelectionFrame();  // put back where it was: nothing changed
      } else if (LineAllowed(chart_, fixed, m)) {
        // The mouse may be off the line's axis; the stored end is the straightened one, as the
        // outline showed it.
        const TPoint e = StraightEnd(fixed, m);
        if (end == 2) {
          line->X1 = e.X;
          line->Y1 = e.Y;
        } else {
          line->X2 = e.X;
          line->Y2 = e.Y;
        }
        // The direction runs from the first end to the second and must follow the new coordinates.
        // A first end moved to x 200 with the second at 100 makes the line point left.
        if (line->Y1 == line->Y2)
          line->Direction = line->X1 < line->X2 ? LineRight : LineLeft;
        else
          line->Direction = line->Y1 < line->Y2 ? LineDown : LineUp;
        chart_.ClearSelection();
        changed = true;
      } else {
        RestoreSelectionFrame();
      }
    } else if (rubber_) {
      HideFeedback();
      rubber_ = false;
      const TPoint c1 = fb_.Corner1;
      const TPoint c2 = Grid10(pixel);
      // SelectInRect only adds, so the selection is emptied first. The rendering then brings the
      // highlight up to date before the frame is drawn on top.
      chart_.ClearSelection();
      SelectInRect(c1, c2);
      RenderBuffer();
      UpdateSelectionFrame();
      setCursor(chart_.Selection.size() == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else if (move_) {
      move_ = false;
      hideSelected_ = false;
      if (offset_ != TPoint{0, 0} && MoveAllowed(chart_, offset_)) {
        // Must come before the coordinates change: the outline is drawn from the selected objects,
        // and after the shift it would be drawn elsewhere instead of being removed.
        HideFeedback();
        for (TObjRecord* o : chart_.Selection) {
          o->X1 += offset_.X;
          o->X2 += offset_.X;
          o->Y1 += offset_.Y;
          o->Y2 += offset_.Y;
        }
        chart_.ClearSelection();
        changed = true;
      } else {
        // Nothing was moved or the place is refused: the objects reappear where they were, still
        // selected.
        RestoreSelectionFrame();
      }
    }
  } else if (inserting_) {
    HideFeedback();
    ClearSelection();
    inserting_ = false;
    TObjRecord* made = nullptr;
    if (tool_ == ToolLine) {
      const TPoint start = fb_.Anchor;
      const TPoint end = IntoArea(Grid20(pixel));
      // The point is tested again at the release, because the last outline may belong to an
      // earlier mouse position. A refused place creates nothing and leaves the tool active.
      if (LineAllowed(chart_, start, end)) {
        TObjRecord& o = chart_.NewObject(LineKind);
        o.X1 = start.X;
        o.Y1 = start.Y;
        // The longer extent decides the axis and the second end is put on it. From 0, 0 to 60, 20
        // the line ends at 60, 0 and points right.
        if (std::abs(end.Y - start.Y) < std::abs(end.X - start.X)) {
          o.X2 = end.X;
          o.Y2 = start.Y;
          o.Direction = end.X > start.X ? LineRight : LineLeft;
        } else {
          o.X2 = start.X;
          o.Y2 = end.Y;
          o.Direction = end.Y <= start.Y ? LineUp : LineDown;
        }
        made = &o;
      }
    } else {
      const TPoint pos = BlockPosition(pixel, tool_);
      const TBlockKind kind = BlockKindOf(tool_);
      if (BlockAllowed(chart_, kind, DiamondD01, pos)) {
        if (tool_ == ToolDecision) {
          TObjRecord& o = chart_.NewObject(DiamondD01);
          // Stores the top corner first, then the right corner's x and the bottom corner's y, as
          // DrawObject expects.
          o.X1 = pos.X + 20;
          o.Y1 = pos.Y;
          o.X2 = pos.X + 40;
          o.Y2 = pos.Y + 40;
          made = &o;
        } else {
          TObjRecord& o = chart_.NewObject(BoxKind);
          if (tool_ == ToolState) {
            // A new state gets the chart's free code; a conditional output has the same box kind
            // and is told apart by its flag alone.
            o.Code = chart_.FreeStateCode;
          } else {
            o.IsCondOutput = 1;
          }
          o.X1 = pos.X;
          o.Y1 = pos.Y;
          o.X2 = pos.X + 40;
          o.Y2 = pos.Y + 20;
          made = &o;
        }
      }
    }
    if (made) {
      changed = true;
      // A new block is selected and the tool goes back to selection. After a line the line tool
      // stays, so several can be drawn in a row.
      if (!made->IsLine()) {
        chart_.AddToSelection(made);
        tool_ = ToolSelect;
        if (Events.ToolBackToSelection) Events.ToolBackToSelection();
      }
    }
  }
  if (changed) {
    SetModified();
    AfterChange();
    // After the new rendering a new block gets its frame here. After a move or line edit the
    // selection is empty and no frame appears.
    UpdateSelectionFrame();
  }
  // Sent at the end of each left-button release with a tool, even if the selection is the same as
  // before.
  if (Events.SelectionChanged) Events.SelectionChanged();
}

// Since objects keep their coordinates during a drag, clearing the flags and rendering again is
// enough to undo it. The selection stays, but its frame does not come back by itself.
void TChartView::CancelDrag() {
  HideFeedback();
  rubber_ = false;
  move_ = false;
  lineEnd_ = 0;
  editLine_ = nullptr;
  inserting_ = false;
  hideSelected_ = false;
  RenderBuffer();
  update();
}

// Returns true when the key was used; keyPressEvent passes the others to Qt. Page Up and Page Down
// zoom even when no tool is set.
bool TChartView::KeyDown(int key, Qt::KeyboardModifiers mods) {
  if (key == Qt::Key_PageUp) {
    ZoomIn();
    return true;
  }
  if (key == Qt::Key_PageDown) {
    ZoomOut();
    return true;
  }
  if (tool_ == ToolNone) return false;
  if (key == Qt::Key_Q && (mods & (Qt::ShiftModifier | Qt::ControlModifier))) {
    Repaint();
    return true;
  }
  if (key == Qt::Key_Delete && tool_ == ToolSelect) {
    // A drag holds pointers into the selection: Delete waits for its end.
    if (Dragging() || chart_.Selection.empty()) return true;
    SetModified();
    HideFeedback();
    chart_.DeleteSelection();
    setCursor(Qt::ArrowCursor);
    // The flow of an edit is the same as after a drag: mark, change, analyse, draw, then tell the
    // listener.
    AfterChange();
    if (Events.SelectionChanged) Events.SelectionChanged();
    return true;
  }
  if (key == Qt::Key_Escape) {
    if (tool_ == ToolSelect && (lineEnd_ || rubber_ || move_)) {
      const bool wasLineOrMove = lineEnd_ || move_;
      CancelDrag();
      // A line edit or move still has its selection, which needs its frame again. A selection
      // frame gave up the old selection when it started, so there is nothing to restore.
      if (wasLineOrMove) UpdateSelectionFrame();
    } else if (tool_ != ToolSelect && inserting_) {
      HideFeedback();
      ClearSelection();
      CancelDrag();
    }
    return true;
  }
  return false;
}

void TChartView::mousePressEvent(QMouseEvent* e) {
  // Takes the keyboard focus, so that Delete and Escape reach this view after a click.
  setFocus();
  PressAt(e->position().toPoint(), e->button());
}

void TChartView::mouseMoveEvent(QMouseEvent* e) { MoveTo(e->position().toPoint(), e->buttons()); }

void TChartView::mouseReleaseEvent(QMouseEvent* e) { ReleaseAt(e->position().toPoint(), e->button()); }

void TChartView::keyPressEvent(QKeyEvent* e) {
  if (!KeyDown(e->key(), e->modifiers())) QWidget::keyPressEvent(e);
}

}  // namespace gant::ui
