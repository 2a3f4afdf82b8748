#pragma once
// A private X display with a window manager, for tests of the real programs
// that need one (activation, placement): Xvfb on a free display, openbox on
// it, and xdotool to ask who is active.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <string>

namespace browsertest {

class TDesktopSession {
 public:
  // Starts Xvfb (1280 x 800) and openbox; Ready() tells whether both run.
  TDesktopSession();
  ~TDesktopSession();
  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }
  QString Display() const { return display_; }
  // The environment for a suite program on this display.
  QProcessEnvironment Environment(const std::string& runtimeFolder, const std::string& configFolder) const;
  // The process id of the active window's program; 0 when none.
  long ActivePid() const;
  // The window of process Pid whose name matches Name (an xdotool pattern); empty when none.
  std::string WindowOf(long pid, const std::string& name = ".") const;
  // Runs xdotool with Args on the display; its output.
  std::string XDoTool(const QStringList& args) const;
  // The active window; empty when none.
  std::string ActiveWindow() const;
  long PidOf(const std::string& window) const;
  std::string NameOf(const std::string& window) const;
  // The frame's rectangle on the screen (as the window manager placed it).
  QRect FrameOf(const std::string& window) const;
  // The topmost managed window (the window manager's stacking order).
  std::string TopWindow() const;
  // A click at X, Y inside Window's client area.
  void ClickIn(const std::string& window, int x, int y) const;

  static bool ToolsPresent();

 private:
  std::string Run(const QString& program, const QStringList& args) const;

 public:
 private:
  QProcess xvfb_;
  QProcess wm_;
  QString display_;
  bool ready_ = false;
  std::string why_;
};

}  // namespace browsertest
