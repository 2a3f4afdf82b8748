#pragma once
// Pictures for tool bars and menus. General actions come from the desktop's
// freedesktop icon theme by their standard names, with a copy of the few the
// suite uses compiled in, so the programs look the same where no theme is
// installed. The suite's own actions are drawn by the programs themselves.

#include <QIcon>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <functional>

class QPainter;
class QToolBar;
class QWidget;

namespace suite {

// Call once after the QApplication exists: makes the theme and the
// compiled-in copies available (a desktop without a theme of its own gets
// the suite's theme, Breeze).
void InitIconTheme();

// A general action's picture by its freedesktop name ("document-open").
QIcon ThemeIcon(const char* name);

// A picture drawn by Draw into the square Box, rendered at 16, 24, 32 and 48
// pixels (and twice that for device pixel ratio 2), so it stays crisp.
QIcon DrawnIcon(const std::function<void(QPainter& painter, const QRectF& box)>& draw);

// The suite's programs, each with a window icon of its own.
enum class TProgram { Zelk, Vorp, Gant, Molvo, Weno };

// The program's icon, drawn at every size a window manager asks for.
QIcon ProgramIcon(TProgram program);

// Makes Program's icon the icon of every window of this process (the
// application's window icon, which windows without one of their own show).
void UseProgramIcon(TProgram program);

// For tests: the top-level windows of this process (shown or not) that do
// not show Program's icon, each named by its title or else its class.
QStringList WindowsWithoutProgramIcon(TProgram program);

// Tool buttons show only their picture; the action's text stays as the tool
// tip, and as the status tip where the action has no hint of its own.
void ShowPicturesOnly(QToolBar* bar, const QSize& iconSize = QSize(22, 22));

// For tests: the texts of the actions on Window's tool bars that have no
// picture, and of those the bar could not show (hidden behind its "»").
QStringList ToolBarActionsWithoutIcon(const QWidget* window);
QStringList ToolBarActionsInOverflow(const QWidget* window);

}  // namespace suite
