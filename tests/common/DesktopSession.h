#pragma once
// A private X display with a window manager, for tests of the real programs
// that need one (activation, placement): Xvfb on a free display, openbox on
// it, xdotool to ask who is active and to act as the user, and xwininfo and
// xprop to read where windows and their frames are.

#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace testing_support {

// Runs Qt's event loop until Done holds or TimeoutMs pass; whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs);

class TDesktopSession {
 public:
  // Starts Xvfb with a screen of Size and openbox; Ready() tells whether both run.
  explicit TDesktopSession(QSize size = QSize(1280, 800));
  // The display Display, of Size pixels, that another process started: to
  // ask where windows are on it; nothing is started or stopped.
  TDesktopSession(const QString& display, QSize size);
  ~TDesktopSession();
  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }
  QString Display() const { return display_; }
  QSize ScreenSize() const { return size_; }
  // The environment for a suite program on this display.
  QProcessEnvironment Environment(const std::string& runtimeFolder, const std::string& configFolder) const;
  // The process id of the active window's program; 0 when none.
  long ActivePid() const;
  // The window of process Pid whose name matches Name (an xdotool pattern); empty when none.
  std::string WindowOf(long pid, const std::string& name = ".") const;
  // Runs xdotool with Args on the display; its output.
  std::string XDoTool(const QStringList& args) const;
  // A window's inner rectangle on the screen (xwininfo); empty when unknown.
  QRect ClientRect(const std::string& window) const;
  // The frame the window manager put around a window (_NET_FRAME_EXTENTS).
  QMargins FrameExtents(const std::string& window) const;
  // The whole window, frame included.
  QRect FrameRect(const std::string& window) const { return ClientRect(window).marginsAdded(FrameExtents(window)); }
  // Activates Window and presses Keys (an xdotool key name such as "alt+F4").
  void PressKeys(const std::string& window, const std::string& keys) const;
  // The active window; empty when none.
  std::string ActiveWindow() const;
  long PidOf(const std::string& window) const;
  std::string NameOf(const std::string& window) const;
  // The topmost managed window (the window manager's stacking order).
  std::string TopWindow() const;
  // A click at X, Y inside Window's inner area.
  void ClickIn(const std::string& window, int x, int y) const;

  static bool ToolsPresent();

 private:
  std::string Run(const QString& program, const QStringList& args) const;

  QProcess xvfb_;
  QProcess wm_;
  QString display_;
  QSize size_;
  bool ready_ = false;
  std::string why_;
};

}  // namespace testing_support
