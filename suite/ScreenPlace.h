#pragma once
// Keeping top-level windows on screen: every default or restored rectangle
// of every program goes through here, so a window and its frame (title bar
// and borders) always lie inside the screen's available area.

#include <QMargins>
#include <QRect>

class QWidget;

namespace suite {

// The margins the window manager adds around Window: the real ones once it
// has been shown with a frame, else those last seen on any window, else a
// typical title bar and border.
QMargins FrameMarginsOf(const QWidget* window);

// The available area (without panels) of the screen that holds most of Rect,
// or of the primary screen when none does.
QRect AvailableAreaFor(const QRect& rect);

// Fits an inner rectangle so that it and the frame around it lie inside Area:
// too large shrinks (never below MinSize), then it moves in.
QRect FitInnerToArea(const QRect& inner, const QMargins& frame, const QRect& area, const QSize& minSize = {});

// Gives a top-level window the inner rectangle Inner (as setGeometry takes
// it), fitted to the available screen with its frame.
void PlaceOnScreen(QWidget* window, const QRect& inner);

// Pulls a placed window back onto the screen; a window that lies on it
// does not move.
void KeepOnScreen(QWidget* window);

// Whether Window's frame lies inside the available screen (for tests and
// for windows a window manager placed).
bool FrameOnScreen(const QWidget* window);

}  // namespace suite
