// The paint box, the page and its scrolling, and the zoom levels.

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"

namespace zelk::ui {

// --- Paint box -------------------------------------------------------------------------------

TCircuitCanvas::TCircuitCanvas(TMainWindow& form, QWidget* parent) : QWidget(parent), form_(form) {
  // Qt then skips erasing the background, which avoids flicker but obliges paintEvent to cover
  // each exposed pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt sends move events only while a button is held, and the editor would not
  // see the pointer hovering.
  setMouseTracking(true);
  // A click on the canvas leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
}

void TCircuitCanvas::paintEvent(QPaintEvent* event) {
  const QRect exposed = event->rect().intersected(rect());
  if (exposed.isEmpty() || !form_.circuitDocument_) return;
  // The picture is painted into a buffer of the exposed size (the drawing
  // engine writes straight into image pixels), then copied to the screen.
  if (buffer_.width() < exposed.width() || buffer_.height() < exposed.height()) {
    // The buffer grows in each direction and does not shrink, so small repaints reuse it. An 800 x
    // 100 buffer asked for 300 x 400 becomes 800 x 400.
    buffer_ = QImage(std::max(exposed.width(), buffer_.width()), std::max(exposed.height(), buffer_.height()),
                     QImage::Format_RGB32);
    // QImage is null when its memory could not be had; this repaint is then skipped.
    if (buffer_.isNull()) return;
  }
  {
    // The inner block ends this painter before the buffer is copied to the screen below.
    QPainter painter(&buffer_);
    // Set before the shift, so it is in buffer coordinates; it keeps drawing inside the part in
    // use when the buffer is larger than the exposed area.
    painter.setClipRect(0, 0, exposed.width(), exposed.height());
    // From here on callers draw in canvas coordinates. With the exposed area at (300, 200), canvas
    // pixel (310, 205) lands on buffer pixel (10, 5).
    painter.translate(-exposed.x(), -exposed.y());
    form_.PaintEditor(painter, exposed);
    // Feedback goes last, on top of the finished picture.
    if (form_.editor_) form_.editor_->PaintFeedback(painter, exposed);
  }
  QPainter screen(this);
  screen.drawImage(exposed.topLeft(), buffer_, QRect(0, 0, exposed.width(), exposed.height()));
}

void TCircuitCanvas::mousePressEvent(QMouseEvent* event) {
  const Qt::MouseButton b = event->button();
  if ((b == Qt::LeftButton || b == Qt::RightButton) && form_.editor_) {
    const QPoint p = event->position().toPoint();
    form_.editor_->MouseDown(b, event->modifiers(), p.x(), p.y());
  }
}

void TCircuitCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!form_.editor_) return;
  const QPoint p = event->position().toPoint();
  form_.editor_->MouseMove(event->modifiers(), p.x(), p.y());
}

void TCircuitCanvas::mouseReleaseEvent(QMouseEvent* event) {
  const Qt::MouseButton b = event->button();
  if ((b == Qt::LeftButton || b == Qt::RightButton) && form_.editor_) {
    const QPoint p = event->position().toPoint();
    form_.editor_->MouseUp(b, event->modifiers(), p.x(), p.y());
  }
}

void TCircuitCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers the second press of a double click here instead of to mousePressEvent. The editor
  // therefore gets DoubleClick without a second MouseDown, while the release after it still
  // arrives as MouseUp.
  if (event->button() == Qt::LeftButton && form_.editor_) form_.editor_->DoubleClick();
}

void TCircuitCanvas::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (form_.editor_) form_.editor_->MouseLeave();
}

// --- Page and scrolling ----------------------------------------------------------------------

int32_t TMainWindow::Pitch() const {
  // With no document the pitch is 5; a document's zoom outside the allowed range is clamped, so
  // callers can multiply and divide by the result.
  const int32_t z = circuitDocument_ ? circuitDocument_->GetZoom() : 5;
  return std::clamp(z, kMinZoom, kMaxZoom);
}

std::string TMainWindow::PaperName() const { return PaperRow(Database().GetPaperFormat()).Name; }

// Recomputes the pixel geometry that depends on the paper and the pitch. The origin and margin are
// kept in pixels, so this must run again after each zoom change, before anything converts between
// grid and pixels.
void TMainWindow::SetupScrollArea(int32_t pitch) {
  pitch = std::clamp(pitch, kMinZoom, kMaxZoom);
  const int paper = Database().GetPaperFormat();
  paperSize_ = PaperSizeUnits(paper);
  drawableArea_ = DrawableArea(paper);
  // The origin is negative because a pixel is grid times pitch minus origin: grid point (0, 0)
  // lands on the margin's upper left corner.
  drawingOrigin_ = {-kPageMargin * pitch, -kPageMargin * pitch};
  marginRect_ = {kPageMargin * pitch, kPageMargin * pitch, (paperSize_.X - kPageMargin) * pitch,
                 (paperSize_.Y - kPageMargin) * pitch};
  // The two extra pixels hold the shadow strips painted right of and below the page. A paper 100
  // units wide at pitch 5 gives a canvas of 502 pixels.
  const QSize page(paperSize_.X * pitch + 2, paperSize_.Y * pitch + 2);
  circuitCanvas_->resize(page);
  paintBoxHolder_->resize(page.width() + 2 * kPaintBoxInset, page.height() + 2 * kPaintBoxInset);
}

void TMainWindow::ScrollToOrigin() {
  SetHorzScrollPosition(0);
  SetVertScrollPosition(0);
}

int TMainWindow::HorzScrollPosition() const { return circuitScrollBox_->horizontalScrollBar()->value(); }
int TMainWindow::VertScrollPosition() const { return circuitScrollBox_->verticalScrollBar()->value(); }
void TMainWindow::SetHorzScrollPosition(int position) { circuitScrollBox_->horizontalScrollBar()->setValue(position); }
void TMainWindow::SetVertScrollPosition(int position) { circuitScrollBox_->verticalScrollBar()->setValue(position); }

QSize TMainWindow::ScrollBoxClientSize() const { return circuitScrollBox_->viewport()->size(); }

TPixelPoint TMainWindow::GridToPixel(TGridPoint p) const {
  return TDrawingEngine::GridToScreen(p, Pitch(), drawingOrigin_);
}

void TMainWindow::RepaintCanvas() { circuitCanvas_->update(); }

void TMainWindow::InvalidateGridRect(const TGridRect& rect) {
  // A right and bottom of -2 stand for the whole canvas rather than a place on the grid.
  if (rect.Right == -2 && rect.Bottom == -2) {
    RepaintCanvas();
    return;
  }
  const int32_t p = Pitch();
  // Captions and pin names reach beyond an object's bounds.
  const int32_t margin = 6 * p + 24;
  // The corners are sorted first, since the rectangle may come with its sides swapped. At pitch 5
  // the margin added around it is 6 * 5 + 24 = 54 pixels.
  const TPixelPoint a = GridToPixel({std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom)});
  const TPixelPoint b = GridToPixel({std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)});
  circuitCanvas_->update(QRect(QPoint(a.X - margin, a.Y - margin), QPoint(b.X + margin, b.Y + margin)));
}

// Paints from back to front, each layer over the one before, and puts the painter's state back for
// the circuit drawn next.
void TMainWindow::PaintPageBackground(QPainter& painter, const QRect& exposed) {
  const int w = circuitCanvas_->width();
  const int h = circuitCanvas_->height();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Outside the page: the scroll box's workspace shows through the shadow
  // corners.
  painter.fillRect(exposed, palette().color(QPalette::Dark));
  // (1) The page with its outline (a rectangle up to W - 2, H - 2).
  painter.fillRect(QRect(1, 1, w - 4, h - 4), ToQtColour(colourSet_[ColourSlot(TCircuitColourIndex::PageBackground)]));
  painter.setPen(
      QPen(ToQtColour(colourSet_[ColourSlot(TCircuitColourIndex::PageOutline)]), 1, Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  // drawRect with a one pixel pen reaches one pixel past the rectangle's width. On a canvas 502
  // wide the fill covers columns 1 to 498, the outline columns 0 and 499, and the shadow 500 and
  // 501.
  painter.drawRect(QRect(0, 0, w - 3, h - 3));
  // (2) The shadow strips right of and below the page.
  const QColor shadow = ToQtColour(colourSet_[ColourSlot(TCircuitColourIndex::PageShadow)]);
  painter.fillRect(QRect(w - 2, 2, 2, h - 2), shadow);
  painter.fillRect(QRect(2, h - 2, w - 2, 2), shadow);
  // (3) The dotted margin line.
  const TPixelRect m = marginRect_;
  QPen dotted(ToQtColour(colourSet_[ColourSlot(TCircuitColourIndex::PageMargin)]), 1, Qt::DotLine, Qt::FlatCap);
  painter.setPen(dotted);
  // One less than the full size for the same reason: the right and bottom lines fall on the last
  // pixel inside the margin rectangle.
  painter.drawRect(QRect(m.Left, m.Top, m.Right - m.Left - 1, m.Bottom - m.Top - 1));
  // (4) The grid, one line per snap step inside the margin.
  const int32_t pitch = Pitch();
  // At pitch 1 the lines would stand on every second pixel, so no grid is drawn.
  if (settings_.DrawingGrid && pitch >= 2) {
    const int32_t spacing = 2 * pitch;
    const QColor grid(0xE6, 0xE6, 0xE6);
    // The lines are cut to the overlap of margin and exposed area. QRect::bottom() and right()
    // name the last pixel inside, hence the + 1 for limits that are exclusive.
    const int top = std::max(m.Top + 1, exposed.top());
    const int bottom = std::min(m.Bottom, exposed.bottom() + 1);
    const int left = std::max(m.Left + 1, exposed.left());
    const int right = std::min(m.Right, exposed.right() + 1);
    if (top < bottom && left < right) {
      int32_t k = std::max<int32_t>(1, (exposed.left() - m.Left) / spacing);
      for (int32_t x = m.Left + k * spacing; x < m.Right && x <= exposed.right(); x += spacing)
        if (x >= exposed.left()) painter.fillRect(QRect(x, top, 1, bottom - top), grid);
      k = std::max<int32_t>(1, (exposed.top() - m.Top) / spacing);
      for (int32_t y = m.Top + k * spacing; y < m.Bottom && y <= exposed.bottom(); y += spacing)
        if (y >= exposed.top()) painter.fillRect(QRect(left, y, right - left, 1), grid);
    }
  }
  painter.restore();
}

void TMainWindow::PaintEditor(QPainter& painter, const QRect& exposed) {
  // The background first, as it fills the whole exposed area and would cover the circuit.
  PaintPageBackground(painter, exposed);
  RenderCircuit(painter, {Pitch(), drawingOrigin_},
                {.Style3D = settings_.OldLibStyle,
                 .ShowGrid = settings_.DrawingGrid,
                 .MarkSelected = true,
                 .Mode = TRenderScope::Screen,
                 .Drag = editor_ && editor_->DragRepaint()},
                &exposed);
}

// --- Zoom ------------------------------------------------------------------------------------

void TMainWindow::ZoomIn() {
  const int32_t z = Pitch();
  // At the limit the same level is passed on, which ChangeZoom treats as nothing to do.
  ChangeZoom(z < kMaxZoom ? z + 1 : z);
}

void TMainWindow::ZoomOut() {
  const int32_t z = Pitch();
  ChangeZoom(z > kMinZoom ? z - 1 : z);
}

// A level out of range leaves the zoom as it is; it is not pulled to the nearest limit.
void TMainWindow::SetZoomLevel(int level) { ChangeZoom(level >= kMinZoom && level <= kMaxZoom ? level : Pitch()); }

// Changes the level while holding the grid point at the centre of the scroll box in place. When
// zooming in, a second correction takes account of where the circuit's bounds lie against the new
// view.
void TMainWindow::ChangeZoom(int32_t n) {
  try {
    // Erased while the old scale still holds, and drawn again on each normal way out.
    if (editor_) editor_->EraseFeedback();
    const int32_t z = Pitch();
    if (n == z) {
      if (editor_) editor_->DrawFeedback();
      return;
    }
    // The grid point under the centre of the scroll box at the old level.
    const QSize box = circuitScrollBox_->size();
    const int hPos = HorzScrollPosition();
    const int vPos = VertScrollPosition();
    // Mapping into the canvas includes the current scrolling, so this is the canvas pixel seen at
    // the centre, not a position in the box.
    const QPoint centre = circuitCanvas_->mapFrom(circuitScrollBox_, QPoint(box.width() / 2, box.height() / 2));
    const TPixelPoint c{centre.x(), centre.y()};
    const TGridPoint g = PixelToSnapPoint(DrawingPixel(c.X, c.Y), z);
    const bool zoomingIn = z < n;
    // The document comes first: GridToPixel below reads the pitch from it, while SetupScrollArea
    // supplies the matching origin.
    circuitDocument_->SetZoom(n);
    SetupScrollArea(n);
    const TPixelPoint c2 = GridToPixel(g);
    // How far the held point moved on the canvas, which is how far to scroll. Leaving snapping
    // aside, a point 100 units from the canvas edge goes from pixel 400 at pitch 4 to 500 at pitch
    // 5, so the view scrolls by 100.
    int32_t dx = c2.X - c.X;
    int32_t dy = c2.Y - c.Y;
    TGridRect d;
    if (zoomingIn && Database().GetBoundingRect(TObjectScope::All, d)) {
      // The view after the shift, less the page margin on every side.
      const TPixelPoint o = drawingOrigin_;
      QWidget* client = circuitScrollBox_->viewport();
      const QPoint first = circuitCanvas_->mapFrom(client, QPoint(0, 0));
      const QPoint last = circuitCanvas_->mapFrom(client, QPoint(client->width(), client->height()));
      const TGridPoint v1 = PixelToSnapPoint({first.x() + dx, first.y() + dy}, n);
      // The origin holds the page margin in pixels as a negative number, so adding it twice pulls
      // the far corner back by two margins.
      const TGridPoint v2 = PixelToSnapPoint({last.x() + dx + 2 * o.X, last.y() + dy + 2 * o.Y}, n);
      // The correction is in grid units and is worked out for each axis on its own; n turns it
      // into pixels.
      dx += n * ZoomInCorrection(d.Left, d.Right, v1.X, v2.X);
      dy += n * ZoomInCorrection(d.Top, d.Bottom, v1.Y, v2.Y);
    }
    // Based on the positions read before the resize, which can itself move the bars. QScrollBar
    // clamps a value beyond its range, so the centre may shift near the page's edges.
    SetHorzScrollPosition(hPos + dx);
    SetVertScrollPosition(vPos + dy);
    RepaintCanvas();
    UpdateZoomActions();
    if (editor_) editor_->DrawFeedback();
  } catch (const std::exception& e) {
    // The operation's name the exception box has always shown.
    ReportFailure("CambiaScala", e);
  }
}

void TMainWindow::SetViewAll() {
  try {
    if (editor_) editor_->EraseFeedback();
    TGridRect d;
    // A circuit without bounds leaves zoom and scrolling untouched.
    if (!Database().GetBoundingRect(TObjectScope::All, d)) {
      if (editor_) editor_->DrawFeedback();
      return;
    }
    const QSize box = circuitScrollBox_->size();
    // The extent is in grid units and the room in pixels, with 32 pixels held back in each
    // direction.
    const int32_t level = ViewAllLevel(d.Right - d.Left, d.Bottom - d.Top, box.width() - 32, box.height() - 32);
    circuitDocument_->SetZoom(level);
    SetupScrollArea(level);
    // Puts the circuit's left edge, as a canvas pixel at the new level, five pixels inside the
    // view. The same is done for the top.
    SetHorzScrollPosition(d.Left * level - drawingOrigin_.X - 5);
    SetVertScrollPosition(d.Top * level - drawingOrigin_.Y - 5);
    RepaintCanvas();
    UpdateZoomActions();
    if (editor_) editor_->DrawFeedback();
  } catch (const std::exception& e) {
    ReportFailure("SetViewAll", e);
  }
}

// Brings the zoom actions in line with the pitch in use; it has to follow each change of level. An
// action that is not found is passed over.
void TMainWindow::UpdateZoomActions() {
  const int32_t z = Pitch();
  for (int n = kMinZoom; n <= kMaxZoom; ++n)
    if (QAction* a = Action("ViewZoom" + std::to_string(n))) a->setChecked(n == z);
  const bool in = z < kMaxZoom;
  const bool out = z > kMinZoom;
  if (QAction* a = Action("ViewZoomIn")) a->setEnabled(in);
  if (QAction* a = Action("ViewZoomOut")) a->setEnabled(out);
  if (QAction* a = Action("ViewPointAndZoomIN")) a->setEnabled(in);
  if (QAction* a = Action("ViewPointAndZoomOUT")) a->setEnabled(out);
}

}  // namespace zelk::ui
