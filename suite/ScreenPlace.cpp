/*
 * Computes rectangles that keep a top-level window and its frame inside a screen's available area.
 * PlaceOnScreen picks a screen by overlap, looks up the frame margins, fits the rectangle and sets
 * it; KeepOnScreen takes the same path when a window's frame sticks out. FrameMarginsOf shares one
 * remembered set of margins between windows, so measuring a shown window improves the guess for
 * those not shown yet.
 */
#include "ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace suite {

namespace {

// What a window manager typically adds before the first window shows us.
QMargins& LastSeenMargins() {
  static QMargins margins(4, 28, 4, 4);
  return margins;
}

}  // namespace

QMargins FrameMarginsOf(const QWidget* window) {
  if (window && window->isWindow() && window->windowHandle() && window->isVisible()) {
    const QMargins margins = window->windowHandle()->frameMargins();
    // Null margins mean the frame is absent or not known yet, so they must not overwrite the
    // remembered ones.
    if (!margins.isNull()) {
      LastSeenMargins() = margins;
      return margins;
    }
  }
  if (window && (window->windowFlags() & Qt::FramelessWindowHint)) return {};
  return LastSeenMargins();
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
  // A rectangle that is empty or lies off every screen overlaps nothing and falls back to the
  // primary screen.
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
  // QRect's bottom() is top + height - 1, hence the + 1. With a 1280x800 area at 0,0 and margins
  // 4,28,4,4, a 500x400 window at 1000,700 moves to 776,396.
  int top = std::min(inner.top(), area.bottom() + 1 - frame.bottom() - height);
  left = std::max(left, area.left() + frame.left());
  top = std::max(top, area.top() + frame.top());
  return QRect(left, top, width, height);
}

void PlaceOnScreen(QWidget* window, const QRect& inner) {
  if (!window) return;
  const QRect area = AvailableAreaFor(inner);
  const QRect fitted = FitInnerToArea(inner, FrameMarginsOf(window), area, window->minimumSize());
  window->setGeometry(fitted);
}

void KeepOnScreen(QWidget* window) {
  if (!window || window->isMaximized() || window->isFullScreen()) return;
  if (FrameOnScreen(window)) return;
  PlaceOnScreen(window, window->geometry());
}

bool FrameOnScreen(const QWidget* window) {
  if (!window) return false;
  const QRect inner = window->geometry();
  const QRect frame = inner.marginsAdded(FrameMarginsOf(window));
  return AvailableAreaFor(inner).contains(frame);
}

}  // namespace suite
