#pragma once
// Keeping top-level windows on screen: every default or restored rectangle
// of every program goes through here, so a window and its frame (title bar
// and borders) always lie inside the screen's available area.
//
// One rule for every remembered window place of the suite: a place is the
// window's inner area in its normal state (what QWidget::geometry() gives and
// setGeometry() takes, without the window manager's frame).  Saving and
// restoring it therefore never moves a window, whatever frame the window
// manager draws; the frame is only kept on screen.

#include <QMargins>
#include <QRect>
#include <functional>
#include <vector>

class QWidget;

namespace suite {

// The margins the window manager adds around Window: the real ones once it
// has been shown with a frame, else those last seen on any window, else a
// typical title bar and border.
QMargins FrameMarginsOf(const QWidget* window);

// Whether Window's real frame is known: it has been framed by the window
// manager, or it has no frame.  Before that FrameMarginsOf estimates.
bool FrameKnown(const QWidget* window);

// The available area (without panels) of the screen that holds most of Rect,
// or of the primary screen when none does.
QRect AvailableAreaFor(const QRect& rect);

// Fits an inner rectangle so that it and the frame around it lie inside Area:
// too large shrinks (never below MinSize), then it moves in.
QRect FitInnerToArea(const QRect& inner, const QMargins& frame, const QRect& area, const QSize& minSize = {});

// The place to remember for Window: its inner rectangle in its normal state
// (also while it is maximised or minimised).
QRect SavedPlaceOf(const QWidget* window);

// Gives a top-level window the inner rectangle Inner (as setGeometry takes
// it, and as SavedPlaceOf gave it), fitted to the available screen with its
// frame.  Under a window manager the frame is known only once the window has
// been framed: until then a place is only fitted with the frames already
// seen, and the window is fitted again, with its own frame, once it is.
void PlaceOnScreen(QWidget* window, const QRect& inner);

// Gives a top-level window a place for the whole window, frame included (a
// default such as a strip of the screen, where two windows' frames are to
// touch): set with the frame known or expected, and set again once the window
// manager has framed the window.
void PlaceFrameOnScreen(QWidget* window, const QRect& frame);
// The same for a frame rectangle that depends on the frame the window
// manager draws (FrameRect is asked again once the window is framed).
void PlaceFrameOnScreen(QWidget* window, const std::function<QRect(const QMargins& frame)>& frameRect);

// Centres a top-level window, frame included, on Over (a window's frame
// rectangle) or, when Over is empty, on the available screen; fitted to it.
void PlaceCentredOnScreen(QWidget* window, const QRect& over = {});

// Pulls a placed window back onto the screen; a window that lies on it
// does not move.
void KeepOnScreen(QWidget* window);

// A rectangle Frame (a window's whole rectangle, frame included) moved, and
// shrunk where it must (never below MinFrame), so that it covers none of the
// strips Keep (other windows' title bars with their buttons, menu bars, small
// tool windows) and lies inside Area: of the places beside, below or above
// each strip, the one that keeps most of its size, then the nearest.  A frame
// that can clear none of them only fits Area.
QRect FrameClearOf(const QRect& frame, const std::vector<QRect>& keep, const QRect& area, const QSize& minFrame = {});

// What a new window must leave uncovered of Other, a window on the screen:
// its title bar with its buttons and its menu bar; a frameless window (a
// floated tool bar) whole.  Empty when Other is hidden.
QRect ControlStripOf(const QWidget* other);

// The program's other windows on the screen (not Window, popups or tool tips).
std::vector<const QWidget*> OtherWindowsOf(const QWidget* window);

// Gives a top-level window the frame rectangle Frame (a default place beside
// or below Others), moved where it would cover Others' control strips
// (FrameClearOf), fitted to the available screen; again once framed.
void PlaceFrameClearOf(QWidget* window, const QRect& frame, const std::vector<const QWidget*>& others);
// The same for an inner rectangle (a remembered place): kept where it is
// when it fits the screen as it is, else fitted and cleared of Others.
void PlaceOnScreenClearOf(QWidget* window, const QRect& inner, const std::vector<const QWidget*>& others);

// Whether a remembered inner place still suits the screen it comes back
// on: no larger than the available area, its centre on it.  One saved on a
// larger screen does not (pulled onto a smaller one it would pile on the
// windows that were beside it).
bool PlaceSuitsScreen(const QRect& inner);

// The least width of Window's inner area that lets a window manager show its
// whole title beside the window's icon and the title bar's three buttons.
int TitleBarWidth(const QWidget* window);

// Whether a placement still waits for Window's frame to be known (it may
// yet move or size the window).
bool PlacementPending(const QWidget* window);

// Whether Window's frame lies inside the available screen (for tests and
// for windows a window manager placed).
bool FrameOnScreen(const QWidget* window);

}  // namespace suite
