#pragma once
// What the windows of both browsers share: the tool-bar animation, the
// picture strip, the page source viewer behind "View Source", find in page,
// and the handling of a command taken from a same-document address.

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "browsers/ui/WebPage.h"
#include "suite/ui/ToolBarHandler.h"

namespace browsers {

// One run of the animation, or runs until the loop is stopped.
enum class TAnimationRuns : uint8_t { Once, Loop };

// The small animation at the head of a browser's tool bar: one run of its
// frames per start; while the loop flag is set, every run ends by starting
// the next.  The pictures are drawn here, chosen by the resource name
// ("MolvoAnimateRes", "WenoAnimateRes").
class TToolBarAnimate : public QWidget {
 public:
  static constexpr int kFrameCount = 12;
  static constexpr int kFrameMs = 60;

  explicit TToolBarAnimate(QWidget* parent = nullptr);
  void SetResource(const QString& name);
  QString Resource() const { return resource_; }

  // Stops the animation, sets the loop flag for Loop and starts one run.
  void StartAnimation(TAnimationRuns runs);
  void StopAnimationLoop() { loop_ = false; }
  void Stop();
  bool Active() const { return active_; }
  bool Looping() const { return loop_; }
  int Frame() const { return frame_; }
  int Runs() const { return runs_; }
  // The frame timer's work (tests call it instead of waiting).
  void NextFrame();
  QTimer& FrameTimer() { return timer_; }

  QSize sizeHint() const override { return {34, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  QString resource_;
  bool active_ = false;
  bool loop_ = false;
  int frame_ = 0;
  int runs_ = 0;
};

// The picture strip along the left edge of the main browser; a click on it
// runs OnClick (the Home action).
class TPictureStrip : public QWidget {
 public:
  explicit TPictureStrip(const QString& title, QWidget* parent = nullptr);
  std::function<void()> OnClick;
  QSize sizeHint() const override { return {30, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString title_;
};

// "View Source" acts only on every fourth use.
class TViewSourceCountdown {
 public:
  // True on the use that shows the source; the count then starts again.
  bool Use() {
    if (--count_ > 0) return false;
    count_ = 4;
    return true;
  }
  int Count() const { return count_; }

 private:
  int count_ = 4;
};

// A read-only window with the HTML source of Page (object name
// "PageSourceDlg"), shown without waiting and freed when closed.
QDialog* ShowPageSource(QWidget* parent, QWebEnginePage* page);

// The settings lessons are shown with (object name "InternetOptionsDlg"),
// read-only: the web engine's profile is the browser's own and private; it
// also says what a lesson page may reach, and the lesson folder of the page
// shown.
QDialog* ShowInternetOptions(QWidget* parent, QWebEnginePage* page);

// Asks for a text and looks for it in Page.
void FindInPage(QWidget* parent, QWebEnginePage* page);

// What the status bar says when a page's script, not a click, asked for a
// command.
inline constexpr const char* kScriptCommandRefused =
    "A command asked for by the page's script, without a click, was refused";

// After urlChanged: a command in a same-document address (location.hash set
// by a script; a click's command never gets there) is refused: Refused runs
// and the command is taken out of the address, so history never holds it.
void HandleSameDocumentCommand(TWebPage* page, const QUrl& url, const std::function<void()>& refused);

// The tool-bar handler follows the application's activation.
void FollowApplicationState(QObject* context, suite::TToolBarHandler& toolBars);

}  // namespace browsers
