#include "suite/ui/ScreenPlace.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace suite {

namespace {

struct TSeenMargins {
  // What a window manager typically adds before the first window shows us.
  QMargins margins{4, 28, 4, 4};
  bool real = false;
};

TSeenMargins& LastSeen() {
  static TSeenMargins seen;
  return seen;
}

bool Frameless(const QWidget* window) { return window && (window->windowFlags() & Qt::FramelessWindowHint); }

// A window system whose window manager frames windows after they are mapped
// (X11), where a guessed frame must not move a remembered place; elsewhere
// (offscreen) the estimate stands for the frame until one is reported.
bool FramedLater() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// The margins to fit a remembered place with before the window's own frame
// is known: under a window manager those it gave other windows, or none (a
// frame guessed too large would push a remembered place down at every
// start; the window is fitted again once framed); elsewhere the estimate.
QMargins MarginsForFit(const QWidget* window) {
  if (FrameKnown(window)) return FrameMarginsOf(window);
  if (FramedLater()) return LastSeen().real ? LastSeen().margins : QMargins();
  return LastSeen().margins;
}

// The frame expected around a window placed by its whole rectangle: the
// real one when known, else those seen or the estimate (corrected once the
// window is framed).
QMargins ExpectedFrame(const QWidget* window) {
  return FrameKnown(window) ? FrameMarginsOf(window) : LastSeen().margins;
}

// Waits until the window manager has framed a shown window, then places it
// again as last asked, now with its real frame.  One watcher per window; it
// ends with that, or some seconds after the window shows.
class TFrameWatch : public QObject {
 public:
  using TPlace = std::function<void(QWidget*)>;

  // The watch of Window, if one waits for its frame.
  static TFrameWatch* Of(const QWidget* window) {
    return window ? dynamic_cast<TFrameWatch*>(window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
                  : nullptr;
  }

  // Place: what to do once the frame is known; an empty one keeps what an
  // earlier call asked for (or only keeps the window on screen).
  static void Watch(QWidget* window, TPlace place) {
    auto* watch = Of(window);
    if (!watch) watch = new TFrameWatch(window);
    if (place) {
      watch->place_ = std::move(place);
      watch->placedAt_ = window->geometry();
    }
  }

 private:
  static inline const QString kName = QStringLiteral("suiteFrameWatch");

  explicit TFrameWatch(QWidget* window) : QObject(window), window_(window) {
    setObjectName(kName);
    timer_.setInterval(25);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    // A hidden window is looked at again when it shows.
    window->installEventFilter(this);
    if (window->isVisible()) timer_.start();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && !timer_.isActive()) timer_.start();
    return QObject::eventFilter(watched, event);
  }

  void Tick() {
    if (!window_) return;
    if (!window_->isVisible()) {
      timer_.stop();
      shownFor_.invalidate();
      return;
    }
    if (!shownFor_.isValid()) shownFor_.start();
    if (FrameKnown(window_)) {
      timer_.stop();
      QPointer<QWidget> window = window_;
      const TPlace place = place_;
      const QRect placedAt = placedAt_;
      deleteLater();
      if (window->isMaximized() || window->isFullScreen()) return;
      // Moved or sized since (by the program or the user): only kept on
      // screen, never put back.
      if (place && window->geometry() == placedAt) place(window);
      else KeepOnScreen(window);
      return;
    }
    // No window manager frames it: nothing to correct.
    if (shownFor_.elapsed() > 5000) {
      timer_.stop();
      deleteLater();
    }
  }

  QPointer<QWidget> window_;
  TPlace place_;
  QRect placedAt_;
  QTimer timer_;
  QElapsedTimer shownFor_;
};

}  // namespace

QMargins FrameMarginsOf(const QWidget* window) {
  if (window && window->isWindow() && window->windowHandle() && window->isVisible()) {
    const QMargins margins = window->windowHandle()->frameMargins();
    if (!margins.isNull()) {
      LastSeen() = {margins, true};
      return margins;
    }
  }
  if (Frameless(window)) return {};
  return LastSeen().margins;
}

bool FrameKnown(const QWidget* window) {
  if (!window) return false;
  if (Frameless(window)) return true;
  return window->isWindow() && window->windowHandle() && window->isVisible() &&
         !window->windowHandle()->frameMargins().isNull();
}

QRect AvailableAreaFor(const QRect& rect) {
  QScreen* best = nullptr;
  qint64 bestArea = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect common = screen->geometry().intersected(rect);
    const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
    if (area > bestArea) {
      bestArea = area;
      best = screen;
    }
  }
  if (!best) best = QGuiApplication::primaryScreen();
  return best ? best->availableGeometry() : QRect(0, 0, 1280, 800);
}

QRect FitInnerToArea(const QRect& inner, const QMargins& frame, const QRect& area, const QSize& minSize) {
  if (area.isEmpty()) return inner;
  const int roomW = std::max(1, area.width() - frame.left() - frame.right());
  const int roomH = std::max(1, area.height() - frame.top() - frame.bottom());
  // Qt widens a window to its minimum size from the left edge: fit that size.
  int width = std::min(std::max(inner.width(), minSize.width()), std::max(roomW, minSize.width()));
  int height = std::min(std::max(inner.height(), minSize.height()), std::max(roomH, minSize.height()));
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Right and bottom first, so that a window larger than the area keeps its
  // title bar and left edge reachable.
  int left = std::min(inner.left(), area.right() + 1 - frame.right() - width);
  int top = std::min(inner.top(), area.bottom() + 1 - frame.bottom() - height);
  left = std::max(left, area.left() + frame.left());
  top = std::max(top, area.top() + frame.top());
  return QRect(left, top, width, height);
}

QRect SavedPlaceOf(const QWidget* window) {
  if (!window) return {};
  // Qt keeps the normal-state rectangle of a maximised or minimised window.
  const bool normalKept = window->isMaximized() || window->isMinimized() || window->isFullScreen();
  const QRect normal = normalKept ? window->normalGeometry() : window->geometry();
  return normal.isValid() ? normal : window->geometry();
}

void PlaceOnScreen(QWidget* window, const QRect& inner) {
  if (!window) return;
  const QRect area = AvailableAreaFor(inner);
  const QRect fitted = FitInnerToArea(inner, MarginsForFit(window), area, window->minimumSize());
  window->setGeometry(fitted);
  if (!FrameKnown(window)) TFrameWatch::Watch(window, [](QWidget* w) { KeepOnScreen(w); });
}

void PlaceFrameOnScreen(QWidget* window, const QRect& frame) {
  PlaceFrameOnScreen(window, [frame](const QMargins&) { return frame; });
}

void PlaceFrameOnScreen(QWidget* window, const std::function<QRect(const QMargins& frame)>& frameRect) {
  if (!window) return;
  const bool known = FrameKnown(window);
  const QMargins margins = ExpectedFrame(window);
  PlaceOnScreen(window, frameRect(margins).marginsRemoved(margins));
  if (!known) {
    TFrameWatch::Watch(window, [frameRect](QWidget* w) {
      const QMargins real = FrameMarginsOf(w);
      PlaceOnScreen(w, frameRect(real).marginsRemoved(real));
    });
  }
}

void PlaceCentredOnScreen(QWidget* window, const QRect& over) {
  if (!window) return;
  const bool known = FrameKnown(window);
  const QMargins margins = ExpectedFrame(window);
  const QRect area = over.isEmpty() ? AvailableAreaFor(window->geometry()) : over;
  QRect frame(QPoint(), window->size().grownBy(margins));
  frame.moveCenter(area.center());
  PlaceOnScreen(window, frame.marginsRemoved(margins));
  if (!known) TFrameWatch::Watch(window, [over](QWidget* w) { PlaceCentredOnScreen(w, over); });
}

void KeepOnScreen(QWidget* window) {
  if (!window || window->isMaximized() || window->isFullScreen()) return;
  const QRect inner = window->geometry();
  const QMargins margins = MarginsForFit(window);
  if (!AvailableAreaFor(inner).contains(inner.marginsAdded(margins))) PlaceOnScreen(window, inner);
  else if (!FrameKnown(window)) TFrameWatch::Watch(window, {});
}

bool PlacementPending(const QWidget* window) { return TFrameWatch::Of(window) != nullptr; }

bool FrameOnScreen(const QWidget* window) {
  if (!window) return false;
  const QRect inner = window->geometry();
  const QRect frame = inner.marginsAdded(FrameMarginsOf(window));
  return AvailableAreaFor(inner).contains(frame);
}

}  // namespace suite
