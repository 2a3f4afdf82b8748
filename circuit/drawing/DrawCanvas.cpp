/*
 * Draws lines, shapes and text through a QPainter with pen, brush and font settings that are kept
 * here and passed on when a drawing call needs them. Begin binds the painter and must come before
 * drawing; it also decides whether pixels may be written straight into the target image. Upright
 * thin lines, filled rectangles and cached text pictures use that direct route, and the rest goes
 * through the painter. Both routes must yield the same pixels, and both must respect the copy or
 * XOR pen mode.
 */
#include "circuit/drawing/DrawCanvas.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace zelk {

// Red sits in the lowest byte: 0xFF8000 becomes red 0, green 128, blue 255.
QColor ToQColor(TColor color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

void InstallFontSubstitutions() {
  // Both the constructor and FontPixelSize come here, so a font measured before the first canvas
  // exists already gets its substitute.
  static std::once_flag once;
  std::call_once(once, [] {
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Symbol", "Liberation Serif");
  });
}

// Turns a cell height, ascent plus descent, into the em size Qt expects. A family measuring 900 +
// 250 at 1000 pixels has the ratio 0.87, so height 13 becomes 11.3 and is rounded to 11.
int FontPixelSize(const QString& family, int height) {
  // em / (ascent + descent) of each family, measured once at a large size.
  static std::map<QString, double> ratios;
  auto it = ratios.find(family);
  if (it == ratios.end()) {
    InstallFontSubstitutions();
    QFont f(family);
    f.setPixelSize(1000);
    const QFontMetricsF fm(f);
    const double cell = fm.ascent() + fm.descent();
    // A family without usable metrics gets the ratio 1 instead of a division by zero.
    it = ratios.emplace(family, cell > 0 ? 1000.0 / cell : 1.0).first;
  }
  return std::max(1, static_cast<int>(std::lround(height * it->second)));
}

TDrawCanvas::TDrawCanvas() { InstallFontSubstitutions(); }

void TDrawCanvas::Begin(QPainter& painter) {
  painter_ = &painter;
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  penMode_ = TPenMode::Copy;
  // The new painter knows nothing of the settings kept from earlier drawing, so pen and brush are
  // marked for sending again; the null font pointer below does the same for the font.
  penDirty_ = brushDirty_ = true;
  painterPenIsText_ = false;
  painterFont_ = nullptr;
  // The caller leaves transform and clip alone while the engine paints.
  direct_ = DirectTarget(directClip_, directDx_, directDy_);
}

// Fills a rectangle given in the painter's coordinates. Without a direct target the painter does
// it, and its composition mode takes care of XOR.
void TDrawCanvas::Span(int left, int top, int width, int height, const QColor& color) {
  if (!direct_) {
    painter_->fillRect(QRect(left, top, width, height), color);
    return;
  }
  // Direct writing bypasses the painter, so its translation and clip must be applied by hand.
  const QRect area = QRect(left + directDx_, top + directDy_, width, height) & directClip_;
  if (area.isEmpty()) return;
  const int stride = static_cast<int>(direct_->bytesPerLine() / 4);
  QRgb* row = reinterpret_cast<QRgb*>(direct_->bits()) + static_cast<ptrdiff_t>(area.top()) * stride + area.left();
  // The alpha byte is dropped so that XOR changes the colour alone; drawing the same span twice
  // restores the pixels. White 0xFFFFFF with 0x0000FF gives 0xFFFF00, and once more gives white.
  // The OR below keeps the pixel opaque.
  const QRgb value = color.rgb() & 0xFFFFFF;
  for (int y = 0; y < area.height(); ++y, row += stride) {
    if (penMode_ == TPenMode::Xor)
      for (int x = 0; x < area.width(); ++x) row[x] = (row[x] ^ value) | 0xFF000000u;
    else
      for (int x = 0; x < area.width(); ++x) row[x] = value | 0xFF000000u;
  }
}

void TDrawCanvas::SetPenColor(TColor color) {
  if (color != penColor_) {
    penColor_ = color;
    // Converted at once rather than in ApplyPen, because the spans of LineTo use this colour
    // without applying the pen.
    penQColor_ = ToQColor(color);
    penDirty_ = true;
  }
}

void TDrawCanvas::SetPenWidth(int width) {
  if (width != penWidth_) {
    penWidth_ = width;
    penDirty_ = true;
  }
}

void TDrawCanvas::SetPenStyle(TPenStyle style) {
  if (style != penStyle_) {
    penStyle_ = style;
    penDirty_ = true;
  }
}

void TDrawCanvas::SetPenMode(TPenMode mode) {
  if (mode != penMode_) {
    penMode_ = mode;
    // Unlike the pen and brush settings this reaches the painter immediately, so Begin must have
    // been called.
    painter_->setCompositionMode(mode == TPenMode::Xor ? QPainter::RasterOp_SourceXorDestination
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
  // Text drawing puts the font colour into the painter's pen, so the pen is sent again after text
  // even if no setting changed.
  if (!penDirty_ && !painterPenIsText_) return;
  QPen pen(penQColor_);
  if (penWidth_ <= 1) {
    // Both ends drawn; LineTo leaves out the end point itself.
    pen.setWidth(0);
    // Width 0 is Qt's cosmetic pen, one device pixel wide under whatever transform.
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setWidth(penWidth_);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  if (penStyle_ == TPenStyle::Dot) pen.setStyle(Qt::DotLine);
  painter_->setPen(pen);
  penDirty_ = false;
  painterPenIsText_ = false;
}

void TDrawCanvas::ApplyBrush() {
  if (!brushDirty_) return;
  if (brushSolid_)
    painter_->setBrush(QBrush(ToQColor(brushColor_)));
  else
    painter_->setBrush(Qt::NoBrush);
  brushDirty_ = false;
}

// Draws from the current position and moves it to the end point. One-pixel lines leave out their
// end pixel, so that joined segments share no pixel, which XOR would erase again; wider lines
// include it.
void TDrawCanvas::LineTo(int x, int y) {
  if (x != posX_ || y != posY_) {
    if (penWidth_ <= 1 && penStyle_ == TPenStyle::Solid && (x == posX_ || y == posY_)) {
      // Upright one-pixel lines, the bulk of a schematic, are filled spans:
      // no pen state and no stroker.
      QRect span;
      // Going right from 10 to 15 covers 10 to 14; going left from 15 to 10 covers 11 to 15. The
      // start is inside and the end outside in both directions.
      if (y == posY_)
        span = x > posX_ ? QRect(posX_, y, x - posX_, 1) : QRect(x + 1, y, posX_ - x, 1);
      else
        span = y > posY_ ? QRect(x, posY_, 1, y - posY_) : QRect(x, y + 1, 1, posY_ - y);
      Span(span.left(), span.top(), span.width(), span.height(), penQColor_);
    } else if (penWidth_ <= 1) {
      ApplyPen();
      // A one-pixel line covers its start and stops one pixel before its end,
      // whichever way it runs: shorten it by one step of its major axis.
      const int dx = x - posX_, dy = y - posY_;
      // The larger distance is at least 1 because the points differ, so the divisions below cannot
      // hit zero. From (0,0) to (4,2) the last pixel is x = 3 and y = 2 * 3 / 4 = 1.5, rounded to
      // 2.
      const int adx = std::abs(dx), ady = std::abs(dy);
      int ex, ey;
      if (adx >= ady) {
        ex = x - (dx > 0 ? 1 : -1);
        ey = posY_ + static_cast<int>(std::lround(static_cast<double>(dy) * (adx - 1) / adx));
      } else {
        ey = y - (dy > 0 ? 1 : -1);
        ex = posX_ + static_cast<int>(std::lround(static_cast<double>(dx) * (ady - 1) / ady));
      }
      // A single diagonal step, such as (0,0) to (1,1), shrinks to its start and is drawn as a
      // point.
      if (ex == posX_ && ey == posY_)
        painter_->drawPoint(posX_, posY_);
      else
        painter_->drawLine(posX_, posY_, ex, ey);
    } else {
      ApplyPen();
      painter_->drawLine(posX_, posY_, x, y);
    }
  }
  posX_ = x;
  posY_ = y;
}

namespace {

// A reusable buffer for polygon points.
QPolygon& PointBuffer(std::span<const TPixelPoint> points) {
  // One buffer per thread avoids an allocation for each shape; the returned reference holds good
  // until the next call on the same thread.
  static thread_local QPolygon buffer;
  buffer.resize(static_cast<qsizetype>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) buffer[static_cast<qsizetype>(i)] = QPoint(points[i].X, points[i].Y);
  return buffer;
}

}  // namespace

void TDrawCanvas::Polyline(std::span<const TPixelPoint> points) {
  if (points.empty()) return;
  if (penWidth_ <= 1) {
    // Segment by segment, so every joint is drawn once (XOR) and the last
    // point is left out.
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
    return;
  }
  ApplyPen();
  // A single point draws nothing but still moves the current position.
  if (points.size() >= 2) painter_->drawPolyline(PointBuffer(points));
  posX_ = points.back().X;
  posY_ = points.back().Y;
}

void TDrawCanvas::Polygon(std::span<const TPixelPoint> points) {
  // The shape is closed by Qt, so the first point need not be repeated; the current position stays
  // where it was.
  if (points.size() < 2) return;
  ApplyPen();
  ApplyBrush();
  painter_->drawPolygon(PointBuffer(points));
}

void TDrawCanvas::FillRect(int left, int top, int right, int bottom) {
  // Right and bottom lie outside the area. The brush colour is used even while the brush is not
  // solid.
  if (right <= left || bottom <= top) return;
  Span(left, top, right - left, bottom - top, ToQColor(brushColor_));
}

void TDrawCanvas::Ellipse(int left, int top, int right, int bottom) {
  ApplyPen();
  ApplyBrush();
  // Qt's one-pixel outline reaches one pixel beyond the rectangle's size, hence the - 1: left 10
  // and right 20 give width 9 and pixels 10 to 19.
  painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TDrawCanvas::RoundRect(int left, int top, int right, int bottom, int width, int height) {
  ApplyPen();
  ApplyBrush();
  // The corner sizes arrive as full ellipse diameters while Qt takes radii, so 8 becomes 4.
  painter_->drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), width / 2.0, height / 2.0,
                            Qt::AbsoluteSize);
}

void TDrawCanvas::Arc(const TPixelRect& box, TPixelPoint from, TPixelPoint to) {
  ApplyPen();
  const int left = box.Left, top = box.Top, right = box.Right, bottom = box.Bottom;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  // Angles run counter-clockwise from three o'clock, and y is negated because pixel rows count
  // downwards. In a box from 0 to 20, from (20,10) to (10,0) gives 0 and 90 degrees, passed to Qt
  // in sixteenths as 0 and 1440.
  const double a1 = std::atan2(-(from.Y - cy), from.X - cx) * 180.0 / M_PI;
  const double a2 = std::atan2(-(to.Y - cy), to.X - cx) * 180.0 / M_PI;
  // The span is brought above 0 and up to 360, so equal start and end directions draw the whole
  // ellipse.
  double span = a2 - a1;
  while (span <= 0) span += 360.0;
  while (span > 360.0) span -= 360.0;
  painter_->drawArc(QRect(left, top, right - left - 1, bottom - top - 1), static_cast<int>(std::lround(a1 * 16)),
                    static_cast<int>(std::lround(span * 16)));
}

void TDrawCanvas::SetFont(std::string_view name, int height, bool bold, bool italic) {
  if (height < 1) height = 1;
  fontHeight_ = height;
  // The current font is tested first, then the list, so a font is built and measured once per
  // name, height and style.
  if (font_ && font_->Height == height && font_->Bold == bold && font_->Italic == italic && font_->Name == name) return;
  for (auto& entry : fonts_)
    if (entry->Height == height && entry->Bold == bold && entry->Italic == italic && entry->Name == name) {
      font_ = entry.get();
      return;
    }
  auto entry = std::make_unique<TFontEntry>();
  entry->Name = std::string(name);
  entry->Height = height;
  entry->Bold = bold;
  entry->Italic = italic;
  const QString family = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  entry->Font = QFont(family);
  entry->Font.setPixelSize(FontPixelSize(family, height));
  entry->Font.setBold(bold);
  entry->Font.setItalic(italic);
  // Without antialiasing the glyph pixels are either full or empty, which is what lets DrawPicture
  // copy text instead of blending it.
  entry->Font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  entry->Font.setHintingPreference(QFont::PreferNoHinting);
  entry->Font.setKerning(false);
  entry->Metrics = std::make_unique<QFontMetrics>(entry->Font);
  // The pointer is taken before the entry is moved into the list. It stays valid as the list
  // grows, because the entries live on the heap.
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
  auto it = font_->Widths.constFind(text);
  if (it != font_->Widths.constEnd()) return *it;
  // The cache is emptied as a whole once it passes 4096 texts, which bounds the memory used by
  // texts that keep changing.
  if (font_->Widths.size() > 4096) font_->Widths.clear();
  const int width = font_->Metrics->horizontalAdvance(text);
  font_->Widths.insert(text, width);
  return width;
}

int TDrawCanvas::TextHeight(const QString&) {
  if (!font_) SetFont("Arial", 13);
  return font_->Metrics->height();
}

QRect TDrawCanvas::TextExtent(int x, int y, const QString& text) {
  if (!font_) SetFont("Arial", 13);
  const QFontMetrics& fm = *font_->Metrics;
  const QRect cell(x, y, TextWidth(text), fm.height());
  if (text.isEmpty()) return cell;
  // Glyphs may reach beyond their advance cell, so the ink is joined to it. The ink rectangle is
  // measured from the baseline and moves down by the ascent to match the cell's top.
  return cell | fm.boundingRect(text).translated(x, y + fm.ascent());
}

// Takes x and y as the top left corner of the text cell, not as the baseline. A solid brush fills
// the cell behind the text first.
void TDrawCanvas::TextOut(int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  if (!font_) SetFont("Arial", 13);
  const QFontMetrics& fm = *font_->Metrics;
  if (brushSolid_) painter_->fillRect(QRect(x, y, TextWidth(text), fm.height()), ToQColor(brushColor_));
  // Outside copy mode the glyphs go through the painter, so that its raster operation meets the
  // pixels beneath.
  if (penMode_ != TPenMode::Copy) {
    ApplyFont();
    painter_->setPen(ToQColor(fontColor_));
    painterPenIsText_ = true;
    painter_->drawText(x, y + fm.ascent(), text);
    return;
  }
  // Copy mode: the text is rendered once into a transparent picture and
  // copied from then on; unantialiased glyphs make the two the same pixels.
  auto& cache = font_->Pictures[fontColor_];
  auto it = cache.find(text);
  if (it == cache.end()) {
    if (font_->PictureCount > 2048) {
      font_->Pictures.clear();
      font_->PictureCount = 0;
    }
    const QRect bounds = fm.boundingRect(text);
    // The picture holds both the advance cell and the ink, plus one pixel on each side, so
    // overhanging glyphs are not cut off.
    const int left = std::min(0, bounds.left()) - 1;
    const int right = std::max(fm.horizontalAdvance(text), bounds.right() + 1) + 1;
    const int top = std::min(-fm.ascent(), bounds.top()) - 1;
    const int bottom = std::max(fm.descent(), bounds.bottom() + 1) + 1;
    TTextPicture picture;
    // Leads from the cell's corner to the picture's corner. With ascent 12 and no overhang top is
    // -13 and the offset -1; the baseline at row 13 of the picture then lands at y + 12, as in the
    // uncached case.
    picture.Offset = QPoint(left, top + fm.ascent());
    QImage& image = picture.Picture.Image;
    image = QImage(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // This painter ends with the block, before PrepareRuns reads the pixels and the image is
      // moved.
      QPainter p(&image);
      p.setRenderHint(QPainter::TextAntialiasing, false);
      p.setFont(font_->Font);
      p.setPen(ToQColor(fontColor_));
      p.drawText(-left, -top, text);
    }
    PrepareRuns(picture.Picture);
    // Looked up afresh, since clearing Pictures above leaves the cache reference dangling.
    it = font_->Pictures[fontColor_].emplace(text, std::move(picture)).first;
    ++font_->PictureCount;
  }
  DrawPicture(x + it->second.Offset.x(), y + it->second.Offset.y(), it->second.Picture);
}

// Lists the stretches of visible pixels row by row and notes whether the picture is free of
// partial transparency. Alphas 0, 255, 255, 0, 255 give a run of 2 at 1 and a run of 1 at 4. The
// runs describe the image as it is now and must be rebuilt if it changes.
void TDrawCanvas::PrepareRuns(TRunPicture& picture) {
  picture.Runs.clear();
  picture.Binary = true;
  const QImage& image = picture.Image;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int x = 0;
    while (x < image.width()) {
      const int alpha = qAlpha(line[x]);
      if (alpha != 0 && alpha != 255) picture.Binary = false;
      if (alpha == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < image.width() && qAlpha(line[x]) != 0) {
        if (qAlpha(line[x]) != 255) picture.Binary = false;
        ++x;
      }
      picture.Runs.push_back({y, start, x - start});
    }
  }
}

// Returns the painter's image if pixels may be written to it directly, else null, which sends the
// drawing through the painter. The outputs count only when an image is returned.
QImage* TDrawCanvas::DirectTarget(QRect& clip, int& dx, int& dy) {
  if (painter_->device()->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(painter_->device());
  const QImage::Format f = image->format();
  // In these three formats an opaque pixel has the same 32-bit value, so one way of writing serves
  // them all.
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  const QTransform& t = painter_->deviceTransform();
  // Scaling or rotation, and below a fractional shift, would need resampling that a plain pixel
  // copy cannot do.
  if (t.type() > QTransform::TxTranslate) return nullptr;
  dx = static_cast<int>(t.dx());
  dy = static_cast<int>(t.dy());
  if (dx != t.dx() || dy != t.dy()) return nullptr;
  clip = image->rect();
  if (painter_->hasClipping()) {
    const QRegion region = painter_->clipRegion();
    // The direct route clips to one rectangle; complex or empty regions are left to the painter.
    if (region.rectCount() != 1) return nullptr;
    // The clip region is in the painter's coordinates and has to be shifted to those of the image.
    clip &= region.boundingRect().translated(dx, dy);
  }
  return image;
}

void TDrawCanvas::DrawPicture(int x, int y, const TRunPicture& picture) {
  const QRect clip = directClip_;
  int dx = directDx_, dy = directDy_;
  // Copying runs cannot blend or XOR, so partly transparent pictures and other pen modes fall back
  // to the painter.
  QImage* target = picture.Binary && penMode_ == TPenMode::Copy ? direct_ : nullptr;
  if (!target) {
    painter_->drawImage(x, y, picture.Image);
    return;
  }
  x += dx;
  y += dy;
  const QRect area = QRect(x, y, picture.Image.width(), picture.Image.height()) & clip;
  if (area.isEmpty()) return;
  const int stride = static_cast<int>(target->bytesPerLine() / 4);
  auto* bits = reinterpret_cast<QRgb*>(target->bits());
  const auto* source = reinterpret_cast<const QRgb*>(picture.Image.constBits());
  const int sourceStride = static_cast<int>(picture.Image.bytesPerLine() / 4);
  for (const TRunPicture::TRun& run : picture.Runs) {
    const int ty = y + run.Y;
    if (ty < area.top() || ty > area.bottom()) continue;
    int tx = x + run.X, count = run.Count, skip = 0;
    // A run of 6 at 5 with the clip starting at 8 skips 3 source pixels and keeps 3 from 8 on.
    if (tx < area.left()) {
      skip = area.left() - tx;
      tx = area.left();
      count -= skip;
    }
    // QRect's right is the last pixel inside. If that is 9, the 3 pixels from 8 shrink to 2; runs
    // wholly outside end at zero or below and are dropped.
    if (tx + count > area.right() + 1) count = area.right() + 1 - tx;
    if (count <= 0) continue;
    std::memcpy(bits + static_cast<ptrdiff_t>(ty) * stride + tx,
                source + static_cast<ptrdiff_t>(run.Y) * sourceStride + run.X + skip, static_cast<size_t>(count) * 4);
  }
}

void TDrawCanvas::TextRect(int left, int top, int right, int bottom, const QString& text, TTextAlign align) {
  // Wraps the text inside the rectangle from the top; an empty rectangle draws nothing. Unlike
  // TextOut it fills no background and caches no picture.
  if (right <= left || bottom <= top) return;
  ApplyFont();
  painter_->setPen(ToQColor(fontColor_));
  painterPenIsText_ = true;
  int flags = Qt::TextWordWrap | Qt::AlignTop;
  flags |= align == TTextAlign::Center ? Qt::AlignHCenter : align == TTextAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
  painter_->drawText(QRect(left, top, right - left, bottom - top), flags, text);
}

}  // namespace zelk
