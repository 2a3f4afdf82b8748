#pragma once
// The running program's host with Qt: message boxes, the exception box, the
// busy cursor, pending events, and the tick count from an injected monotonic
// clock.  Tests give a clock of their own and answer the boxes themselves.
// Every program's host derives from TQtHost over its own host interface.

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/HostServices.h"

namespace platform {

// Milliseconds of a monotonic clock.
using TTickClock = std::function<uint32_t()>;
// The steady clock of the machine, in milliseconds.
uint32_t SteadyTickCount();

// A message box: text, caption and the Windows flags (buttons and icon);
// answers IDOK, IDCANCEL, IDYES or IDNO.
using TMessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

// The standard Qt message box for these flags, owned by Parent; an empty
// caption shows DefaultCaption.  Lines may break with CR, LF or CR LF.
int ShowQtMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned flags,
                     const std::string& defaultCaption);

// The Qt side of a host interface Base (THostServices or one derived from it).
template <class Base = THostServices>
class TQtHost : public Base {
 public:
  explicit TQtHost(TTickClock clock = {}, TMessageBoxHandler boxes = {}, std::string programCaption = {})
      : clock_(clock ? std::move(clock) : TTickClock(SteadyTickCount)),
        boxes_(std::move(boxes)),
        caption_(std::move(programCaption)) {}

  void SetWindow(QWidget* window) { window_ = window; }
  QWidget* Window() const { return window_; }
  const std::string& ProgramCaption() const { return caption_; }

  void Beep() override { QApplication::beep(); }
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    if (boxes_) return boxes_(text, caption, flags);
    return ShowQtMessageBox(window_, text, caption, flags, caption_);
  }
  void ShowException(const std::string& message) override { MessageBox(message, caption_, MB_OK | MB_ICONERROR); }
  void SetBusyCursor(bool busy) override {
    if (!QGuiApplication::instance()) return;
    if (busy) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      ++busyCursors_;
    } else if (busyCursors_ > 0) {
      QGuiApplication::restoreOverrideCursor();
      --busyCursors_;
    }
  }
  void ProcessMessages() override {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
  uint32_t TickCount() override { return clock_(); }

 private:
  TTickClock clock_;
  TMessageBoxHandler boxes_;
  std::string caption_;
  QPointer<QWidget> window_;
  int busyCursors_ = 0;
};

}  // namespace platform
