#pragma once
// What the circuit model asks of the running program (beep, message boxes,
// the exception box, the busy cursor, pending events, the tick count, the
// settings the database reads), answered with Qt.  The tick count comes
// from an injected monotonic clock; tests give a clock of their own and
// answer the boxes themselves.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "UCircuitHost.h"

namespace zelk::ui {

// Milliseconds of a monotonic clock.
using TTickClock = std::function<uint32_t()>;
// The steady clock of the machine, in milliseconds.
uint32_t SteadyTickCount();

// A message box: text, caption and the Windows flags (buttons and icon);
// answers IDOK, IDCANCEL, IDYES or IDNO.
using TMessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

class TZELKHost : public TCircuitHost {
 public:
  explicit TZELKHost(TTickClock clock = {}, TMessageBoxHandler boxes = {});

  void SetWindow(QWidget* window) { window_ = window; }

  void Beep() override;
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
  void ShowException(const std::string& message) override;
  void SetBusyCursor(bool busy) override;
  void ProcessMessages() override;
  uint32_t TickCount() override;

  // The database's view of the program's settings, taken from the settings
  // record each time it is asked for.
  const zelk::TOpzioniDelProgramma& Options() const override;

  // Board windows are not built yet: boards have none.
  std::unique_ptr<TOVEX8> CreateBoardWindow() override { return nullptr; }

  // The standard Qt message box for these flags, owned by Parent.
  static int ShowQtMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned flags);

 private:
  TTickClock clock_;
  TMessageBoxHandler boxes_;
  QPointer<QWidget> window_;
  int busyCursors_ = 0;
  mutable zelk::TOpzioniDelProgramma databaseView_;
};

}  // namespace zelk::ui
