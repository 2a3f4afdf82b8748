/*
 * Adapts a Qt widget to the suite's form placement: TQtForm carries out the moves, and the free
 * functions read a form's place or restore one through SetFormPlacement. Top-level windows go
 * through the ScreenPlace functions, which keep window and frame on screen, while child widgets
 * are moved directly. The restoring functions take their numbers by reference and overwrite them
 * with the place that SetFormPlacement returns.
 */
#include "suite/ui/WindowPlaces.h"

#include <QGuiApplication>
#include <QScreen>

#include "suite/ui/ScreenPlace.h"

namespace suite {

bool TQtForm::IsVisible() const { return widget_ && widget_->isVisible(); }
int32_t TQtForm::MinWidth() const { return widget_ ? widget_->minimumWidth() : 0; }
int32_t TQtForm::MinHeight() const { return widget_ ? widget_->minimumHeight() : 0; }

void TQtForm::SetMaximized(bool maximized) {
  if (!widget_) return;
  // Minimised is cleared as well, so either call brings a minimised window back; other states,
  // such as full screen, are kept.
  Qt::WindowStates state = widget_->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
  if (maximized) state |= Qt::WindowMaximized;
  widget_->setWindowState(state);
}

void TQtForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (!widget_) return;
  // The saved rectangle is the inner one (GetFormPlacement), so a top-level
  // window gets it back as such, with its frame kept on screen.
  if (widget_->isWindow()) {
    PlaceOnScreen(widget_, QRect(left, top, width, height));
    return;
  }
  widget_->resize(width, height);
  widget_->move(left, top);
}

// Works out the rectangle to centre on, then centres the widget there. Positions other than the
// four handled leave the widget where it is, and so does an empty rectangle, as when an owner
// position is asked for a widget without a parent.
void TQtForm::ApplyPosition(TFormPosition position) {
  if (!widget_) return;
  QRect over;
  switch (position) {
    case TFormPosition::ScreenCenter:
    case TFormPosition::DesktopCenter:
      if (QScreen* screen = QGuiApplication::primaryScreen()) over = screen->availableGeometry();
      break;
    case TFormPosition::MainFormCenter:
    case TFormPosition::OwnerFormCenter:
      // window() climbs to the top-level window, so a parent nested inside it still centres on the
      // whole window with its frame.
      if (QWidget* owner = widget_->parentWidget()) over = owner->window()->frameGeometry();
      break;
    default:
      return;
  }
  if (over.isEmpty()) return;
  if (widget_->isWindow()) {
    PlaceCentredOnScreen(widget_, over);
    return;
  }
  QRect r(QPoint(), widget_->size());
  r.moveCenter(over.center());
  widget_->move(r.topLeft());
}

void GetFormPlacement(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height, bool& maximized) {
  // Reported apart from the rectangle, which describes the normal state even while the form is
  // maximised.
  maximized = form->isMaximized();
  const QRect rect = SavedPlaceOf(form);
  left = rect.x();
  top = rect.y();
  width = rect.width();
  height = rect.height();
}

void GetFormBounds(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  bool maximized = false;
  GetFormPlacement(form, left, top, width, height, maximized);
}

TWindowPlace SetFormPlacement(QWidget* form, const TWindowPlace& place, TFormPosition position, bool keepSize) {
  // The wrapper lives only for this call; the widget stays with its owner.
  TQtForm wrapped(form);
  return SetFormPlacement(wrapped, place, position, keepSize);
}

void RestoreFormPlacement(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height, bool maximized) {
  const TWindowPlace place =
      SetFormPlacement(form, {left, top, width, height, maximized}, TFormPosition::Designed, false);
  left = place.Left;
  top = place.Top;
  width = place.Width;
  height = place.Height;
}

void RestoreFormBoundsPos(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height,
                          TFormPosition position) {
  // The maximised flag is passed as false, as these callers keep only a rectangle.
  const TWindowPlace place = SetFormPlacement(form, {left, top, width, height, false}, position, false);
  left = place.Left;
  top = place.Top;
  width = place.Width;
  height = place.Height;
}

void RestoreFormBounds(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  // ApplyPosition has no case for Designed, so that position centres nothing.
  RestoreFormBoundsPos(form, left, top, width, height, TFormPosition::Designed);
}

}  // namespace suite
