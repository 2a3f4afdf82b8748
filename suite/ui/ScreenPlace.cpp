#include "suite/ui/ScreenPlace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenuBar>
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
      if (place && window->geometry() == placedAt)
        place(window);
      else
        KeepOnScreen(window);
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
  if (!AvailableAreaFor(inner).contains(inner.marginsAdded(margins)))
    PlaceOnScreen(window, inner);
  else if (!FrameKnown(window))
    TFrameWatch::Watch(window, {});
}

namespace {

// A span [Lo, Lo + Len) brought inside [AreaLo, AreaHi]: shrunk on the side
// away from its anchor (never below MinLen; not at all without one), then
// moved in.
void FitSpan(int& lo, int& len, int areaLo, int areaHi, int minLen, bool anchorHigh) {
  minLen = minLen > 0 ? std::min(minLen, len) : len;
  if (anchorHigh) {
    const int hi = std::min(lo + len - 1, areaHi);
    if (hi - len + 1 < areaLo) len = std::max(minLen, hi - areaLo + 1);
    lo = std::max(areaLo, hi - len + 1);
  } else {
    lo = std::max(lo, areaLo);
    if (lo + len - 1 > areaHi) len = std::max(minLen, areaHi - lo + 1);
    if (lo + len - 1 > areaHi) lo = std::max(areaLo, areaHi - len + 1);
  }
}

}  // namespace

QRect FrameClearOf(const QRect& frame, const std::vector<QRect>& keep, const QRect& area, const QSize& minFrame) {
  if (area.isEmpty() || frame.isEmpty()) return frame;
  struct TEdge {
    int At;
    bool High;
  };
  int left = frame.left(), width = frame.width(), top = frame.top(), height = frame.height();
  FitSpan(left, width, area.left(), area.right(), minFrame.width(), false);
  FitSpan(top, height, area.top(), area.bottom(), minFrame.height(), false);
  const QRect fitted(left, top, width, height);
  std::vector<TEdge> xs{{fitted.left(), false}}, ys{{fitted.top(), false}};
  for (const QRect& strip : keep) {
    if (strip.isEmpty()) continue;
    xs.push_back({strip.right() + 1, false});
    xs.push_back({strip.left() - fitted.width(), true});
    ys.push_back({strip.bottom() + 1, false});
    ys.push_back({strip.top() - fitted.height(), true});
  }
  auto covered = [&keep](const QRect& r) {
    int n = 0;
    for (const QRect& strip : keep)
      if (!strip.isEmpty() && strip.intersects(r)) ++n;
    return n;
  };
  QRect best = fitted;
  int bestCovered = covered(fitted);
  if (bestCovered == 0) return fitted;
  qint64 bestArea = qint64(fitted.width()) * fitted.height();
  int bestDistance = 0;
  for (const TEdge& x : xs)
    for (const TEdge& y : ys) {
      int l = x.At, w = fitted.width(), t = y.At, h = fitted.height();
      FitSpan(l, w, area.left(), area.right(), minFrame.width(), x.High);
      FitSpan(t, h, area.top(), area.bottom(), minFrame.height(), y.High);
      const QRect r(l, t, w, h);
      const int n = covered(r);
      const qint64 size = qint64(w) * h;
      const int distance = std::abs(l - fitted.left()) + std::abs(t - fitted.top());
      if (n < bestCovered || (n == bestCovered && (size > bestArea || (size == bestArea && distance < bestDistance)))) {
        best = r;
        bestCovered = n;
        bestArea = size;
        bestDistance = distance;
      }
    }
  return bestCovered < covered(fitted) ? best : fitted;
}

QRect ControlStripOf(const QWidget* other) {
  if (!other || !other->isWindow() || !other->isVisible() || other->isMinimized()) return {};
  const QRect inner = other->geometry();
  QRect frame = other->frameGeometry();
  if (frame == inner) frame = inner.marginsAdded(FrameMarginsOf(other));
  // A window without a title bar of its own (a floated tool bar) is all controls.
  if (Frameless(other) || frame == inner) return frame;
  int bottom = inner.top() - 1;
  if (const auto* menu = other->findChild<const QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
      menu && menu->isVisible())
    bottom = std::max(bottom, inner.top() + menu->geometry().bottom());
  return QRect(frame.left(), frame.top(), frame.width(), bottom - frame.top() + 1);
}

std::vector<const QWidget*> OtherWindowsOf(const QWidget* window) {
  std::vector<const QWidget*> others;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    if (w == window || !w->isVisible() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
      continue;
    others.push_back(w);
  }
  return others;
}

void PlaceFrameClearOf(QWidget* window, const QRect& frame, const std::vector<const QWidget*>& others) {
  if (!window) return;
  std::vector<QPointer<const QWidget>> kept(others.begin(), others.end());
  PlaceFrameOnScreen(window, [window, frame, kept](const QMargins& margins) {
    std::vector<QRect> strips;
    for (const QPointer<const QWidget>& other : kept)
      if (other && other != window) strips.push_back(ControlStripOf(other));
    return FrameClearOf(frame, strips, AvailableAreaFor(frame), window->minimumSize().grownBy(margins));
  });
}

void PlaceOnScreenClearOf(QWidget* window, const QRect& inner, const std::vector<const QWidget*>& others) {
  if (!window) return;
  // A saved place that still lies on the screen is the user's: it is only
  // fitted, frame and all, as before.
  if (AvailableAreaFor(inner).contains(inner)) {
    PlaceOnScreen(window, inner);
    return;
  }
  PlaceFrameClearOf(window, inner.marginsAdded(ExpectedFrame(window)), others);
}

bool PlaceSuitsScreen(const QRect& inner) {
  if (inner.isEmpty()) return false;
  const QRect area = AvailableAreaFor(inner);
  return inner.width() <= area.width() && inner.height() <= area.height() && area.contains(inner.center());
}

int TitleBarWidth(const QWidget* window) {
  if (!window) return 0;
  // Window managers write titles bold, a little larger at most than the
  // application's text; the icon and the buttons are about as wide as the
  // title bar is high.
  QFont font = QApplication::font();
  font.setBold(true);
  const int bar = std::max(20, FrameMarginsOf(window).top());
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 4 * bar + 24;
}

bool PlacementPending(const QWidget* window) { return TFrameWatch::Of(window) != nullptr; }

bool FrameOnScreen(const QWidget* window) {
  if (!window) return false;
  const QRect inner = window->geometry();
  const QRect frame = inner.marginsAdded(FrameMarginsOf(window));
  return AvailableAreaFor(inner).contains(frame);
}

}  // namespace suite
