/*
 * Draws lines, shapes and text through a QPainter on an integer pixel grid where right and bottom
 * edges are exclusive and a thin line leaves out its end point. Begin has to come first: it stores
 * the painter and forgets what the previous one had been given. The pen and brush setters mostly
 * just record a value and mark it dirty; the drawing methods push it to the painter when they next
 * need it. Text borrows the painter's pen, so a flag tells the next outline to set its own pen
 * again. Fonts are built once per canvas and found again by name, height and style.
 */
#include "UDrawCanvas.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace zelk {

// Red sits in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue; bits above the low
// 24 are ignored.
QColor ToQColor(TColor color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

void InstallFontSubstitutions() {
  static std::once_flag once;
  std::call_once(once, [] {
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Symbol", "Liberation Serif");
  });
}

// Height is that of a whole text cell, while Qt wants the em size, so it is scaled by the family's
// ratio. A family measuring 1150 at 1000 pixels has ratio 0.87, and height 13 becomes 11.
int FontPixelSize(const QString& family, int height) {
  // em / (ascent + descent) of each family, measured once at a large size.
  static std::map<QString, double> ratios;
  auto it = ratios.find(family);
  if (it == ratios.end()) {
    // The substitutions must be in place before measuring, or the cached ratio could belong to a
    // different fallback font than the one drawn with.
    InstallFontSubstitutions();
    QFont f(family);
    f.setPixelSize(1000);
    const QFontMetricsF fm(f);
    const double cell = fm.ascent() + fm.descent();
    it = ratios.emplace(family, cell > 0 ? 1000.0 / cell : 1.0).first;
  }
  // Qt needs a pixel size above zero, so tiny heights end at 1.
  return std::max(1, static_cast<int>(std::lround(height * it->second)));
}

TDrawCanvas::TDrawCanvas() { InstallFontSubstitutions(); }

void TDrawCanvas::Begin(QPainter& painter) {
  painter_ = &painter;
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Set directly along with the composition mode above; the dirty flags and the null font below
  // make the first drawing call send everything, since a new painter knows none of the canvas's
  // state. Colours, widths and the chosen font carry over.
  penMode_ = pmCopy;
  penDirty_ = brushDirty_ = true;
  painterPenIsText_ = false;
  painterFont_ = nullptr;
}

void TDrawCanvas::SetPenColor(TColor color) {
  if (color != penColor_) {
    penColor_ = color;
    penDirty_ = true;
  }
}

void TDrawCanvas::SetPenWidth(int width) {
  if (width != penWidth_) {
    penWidth_ = width;
    penDirty_ = true;
  }
}

void TDrawCanvas::SetPenStyle(uint8_t style) {
  if (style != penStyle_) {
    penStyle_ = style;
    penDirty_ = true;
  }
}

void TDrawCanvas::SetPenMode(uint8_t mode) {
  if (mode != penMode_) {
    penMode_ = mode;
    // This goes to the painter at once, so it needs a painter from Begin, and it affects fills and
    // text as well as lines. In XOR mode, drawing the same shape twice restores the pixels.
    painter_->setCompositionMode(mode == pmXor ? QPainter::RasterOp_SourceXorDestination
                                              : QPainter::CompositionMode_SourceOver);
  }
}

void TDrawCanvas::SetBrushColor(TColor color) {
  if (color != brushColor_) {
    brushColor_ = color;
    brushDirty_ = true;
  }
}

void TDrawCanvas::SetBrushSolid(bool solid) {
  if (solid != brushSolid_) {
    brushSolid_ = solid;
    brushDirty_ = true;
  }
}

void TDrawCanvas::ApplyPen() {
  // A clean pen still has to be set again after text, which left its own colour in the painter.
  if (!penDirty_ && !painterPenIsText_) return;
  QPen pen(ToQColor(penColor_));
  // Widths of 0 and 1 both become Qt's cosmetic pen, one device pixel wide whatever the painter's
  // scale.
  if (penWidth_ <= 1) {
    // Both ends drawn; LineTo leaves out the end point itself.
    pen.setWidth(0);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setWidth(penWidth_);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  if (penStyle_ == psDot) pen.setStyle(Qt::DotLine);
  painter_->setPen(pen);
  penDirty_ = false;
  painterPenIsText_ = false;
}

void TDrawCanvas::ApplyBrush() {
  // FillRect and TextOut pass their colour straight to fillRect and leave the painter's brush
  // alone, so this flag suffices without a counterpart to painterPenIsText_.
  if (!brushDirty_) return;
  if (brushSolid_)
    painter_->setBrush(QBrush(ToQColor(brushColor_)));
  else
    painter_->setBrush(Qt::NoBrush);
  brushDirty_ = false;
}

void TDrawCanvas::LineTo(int x, int y) {
  ApplyPen();
  if (x != posX_ || y != posY_) {
    if (penWidth_ <= 1) {
      // A one-pixel line covers its start and stops one pixel before its end,
      // whichever way it runs: shorten it by one step of its major axis.
      const int dx = x - posX_, dy = y - posY_;
      const int adx = std::abs(dx), ady = std::abs(dy);
      int ex, ey;
      // From (0,0) to (10,4), x is the major axis: ex is 9 and ey is round(4 * 9 / 10) = 4. The
      // longer axis is at least 1 here, so neither division is by zero.
      if (adx >= ady) {
        ex = x - (dx > 0 ? 1 : -1);
        ey = posY_ + static_cast<int>(std::lround(static_cast<double>(dy) * (adx - 1) / adx));
      } else {
        ey = y - (dy > 0 ? 1 : -1);
        ex = posX_ + static_cast<int>(std::lround(static_cast<double>(dx) * (ady - 1) / ady));
      }
      // A one-pixel step shrinks to its start: (5,5) to (6,5) gives (5,5) again, drawn as a point.
      if (ex == posX_ && ey == posY_)
        painter_->drawPoint(posX_, posY_);
      else
        painter_->drawLine(posX_, posY_, ex, ey);
    } else {
      painter_->drawLine(posX_, posY_, x, y);
    }
  }
  // The position moves even when nothing was drawn, so the next LineTo continues from here.
  posX_ = x;
  posY_ = y;
}

namespace {

// A reusable buffer for polygon points.
QPolygon& PointBuffer(std::span<const TPixelPoint> points) {
  // The next call on the same thread overwrites the buffer, so a caller must finish with the
  // returned reference before asking for another.
  static thread_local QPolygon buffer;
  buffer.resize(static_cast<qsizetype>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) buffer[static_cast<qsizetype>(i)] = QPoint(points[i].X, points[i].Y);
  return buffer;
}

}  // namespace

void TDrawCanvas::Polyline(std::span<const TPixelPoint> points) {
  if (points.empty()) return;
  ApplyPen();
  if (penWidth_ <= 1) {
    // Segment by segment, so every joint is drawn once (XOR) and the last
    // point is left out.
    MoveTo(points[0].X, points[0].Y);
    // For (0,0), (5,0), (5,5) the first segment covers x 0 to 4 and the second starts at (5,0), so
    // the corner is touched once; a corner drawn twice would vanish in XOR mode.
    for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
    return;
  }
  // A wide line goes out in one call so that its joints are rounded together. A single point draws
  // nothing but still moves the position.
  if (points.size() >= 2) painter_->drawPolyline(PointBuffer(points));
  posX_ = points.back().X;
  posY_ = points.back().Y;
}

void TDrawCanvas::Polygon(std::span<const TPixelPoint> points) {
  if (points.size() < 2) return;
  ApplyPen();
  ApplyBrush();
  // Qt joins the last point to the first itself, and the current position stays where it was.
  painter_->drawPolygon(PointBuffer(points));
}

void TDrawCanvas::FillRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  // Left 2 and right 5 fill columns 2, 3 and 4. The brush colour is used even when the brush is
  // not solid.
  painter_->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brushColor_));
}

void TDrawCanvas::Ellipse(int left, int top, int right, int bottom) {
  ApplyPen();
  ApplyBrush();
  // Qt's one-pixel outline reaches one pixel past the rectangle's size, hence the extra 1: bounds
  // 0 to 10 give width 9 and cover pixels 0 to 9.
  painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TDrawCanvas::RoundRect(int left, int top, int right, int bottom, int width, int height) {
  ApplyPen();
  ApplyBrush();
  // Width and height are full diameters of the corner ellipse, while Qt takes radii: 10 becomes
  // 5.0.
  painter_->drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), width / 2.0, height / 2.0,
                           Qt::AbsoluteSize);
}

void TDrawCanvas::Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  ApplyPen();
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  // Angles run counter-clockwise from three o'clock; y is negated because it grows downwards on
  // the screen.
  const double a1 = std::atan2(-(y3 - cy), x3 - cx) * 180.0 / M_PI;
  const double a2 = std::atan2(-(y4 - cy), x4 - cx) * 180.0 / M_PI;
  // The arc runs counter-clockwise from the first ray to the second, so the span is brought into
  // (0, 360]: from 90 to 0 degrees, -90 becomes 270. Equal rays give the full ellipse.
  double span = a2 - a1;
  while (span <= 0) span += 360.0;
  while (span > 360.0) span -= 360.0;
  // Qt counts in sixteenths of a degree, so 270 degrees is passed as 4320.
  painter_->drawArc(QRect(left, top, right - left - 1, bottom - top - 1), static_cast<int>(std::lround(a1 * 16)),
                   static_cast<int>(std::lround(span * 16)));
}

void TDrawCanvas::SetFont(std::string_view name, int height, bool bold, bool italic) {
  if (height < 1) height = 1;
  fontHeight_ = height;
  if (font_ && font_->Height == height && font_->Bold == bold && font_->Italic == italic && font_->Name == name)
    return;
  // Entries are held by pointer, so font_ and painterFont_ stay valid when the list grows, and
  // ApplyFont can compare fonts by address.
  for (auto& entry : fonts_)
    if (entry->Height == height && entry->Bold == bold && entry->Italic == italic && entry->Name == name) {
      font_ = entry.get();
      return;
    }
  auto entry = std::make_unique<FontEntry>();
  entry->Name = std::string(name);
  entry->Height = height;
  entry->Bold = bold;
  entry->Italic = italic;
  const QString family = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  entry->Font = QFont(family);
  entry->Font.setPixelSize(FontPixelSize(family, height));
  entry->Font.setBold(bold);
  entry->Font.setItalic(italic);
  entry->Font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  entry->Font.setHintingPreference(QFont::PreferNoHinting);
  entry->Font.setKerning(false);
  // The metrics are a snapshot of the font, so they are made after its last setting; otherwise
  // measured and drawn widths could differ.
  entry->Metrics = std::make_unique<QFontMetrics>(entry->Font);
  font_ = entry.get();
  fonts_.push_back(std::move(entry));
}

void TDrawCanvas::ApplyFont() {
  if (!font_) SetFont("Arial", 13);
  if (painterFont_ != font_) {
    painter_->setFont(font_->Font);
    painterFont_ = font_;
  }
}

int TDrawCanvas::TextWidth(const QString& text) {
  if (!font_) SetFont("Arial", 13);
  // Measuring uses the font's own metrics and needs no painter.
  return font_->Metrics->horizontalAdvance(text);
}

int TDrawCanvas::TextHeight(const QString&) {
  if (!font_) SetFont("Arial", 13);
  // The height is that of one line, whatever the text holds.
  return font_->Metrics->height();
}

void TDrawCanvas::TextOut(int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  ApplyFont();
  const QFontMetrics& fm = *font_->Metrics;
  // A solid brush paints the text's cell first; otherwise the background shows through.
  if (brushSolid_) painter_->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(brushColor_));
  painter_->setPen(ToQColor(fontColor_));
  painterPenIsText_ = true;
  // The caller's y is the top of the cell, but Qt places text by its baseline, so the ascent is
  // added.
  painter_->drawText(x, y + fm.ascent(), text);
}

void TDrawCanvas::TextRect(int left, int top, int right, int bottom, const QString& text, int align) {
  if (right <= left || bottom <= top) return;
  ApplyFont();
  painter_->setPen(ToQColor(fontColor_));
  painterPenIsText_ = true;
  int flags = Qt::TextWordWrap | Qt::AlignTop;
  // Any alignment other than centre or right falls back to left.
  flags |= align == taCenter ? Qt::AlignHCenter : align == taRight ? Qt::AlignRight : Qt::AlignLeft;
  painter_->drawText(QRect(left, top, right - left, bottom - top), flags, text);
}

}  // namespace zelk
