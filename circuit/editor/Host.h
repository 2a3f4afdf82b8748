#pragma once
// What the circuit model asks of the running program, answered with Qt by the
// suite's Qt host (QtHost.h); ZELK adds the database's view of its settings
// and the board windows.

#include <string>

#include "platform/qt/QtHost.h"
#include "circuit/database/CircuitHost.h"

namespace zelk::ui {

using platform::SteadyTickCount;
using platform::TMessageBoxHandler;
using platform::TTickClock;

struct TSettings;

class THost : public platform::TQtHost<TCircuitHost> {
 public:
  // Settings: the program's, read whenever the database asks.
  explicit THost(TSettings& settings, TTickClock clock = {}, TMessageBoxHandler boxes = {})
      : TQtHost(std::move(clock), std::move(boxes), "Digital Circuit Simulator"), settings_(settings) {}

  // The database's view of the program's settings, taken from the settings
  // record each time it is asked for.
  const zelk::TDatabaseSettings& Options() const override;

  // The window of a new board (BoardWindow.cpp).
  std::unique_ptr<TVEX8Computer> CreateBoardWindow() override;

  // The standard Qt message box for these flags, owned by Parent.
  static int ShowQtMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned flags) {
    return platform::ShowQtMessageBox(parent, text, caption, flags, "Digital Circuit Simulator");
  }

 private:
  TSettings& settings_;
  mutable zelk::TDatabaseSettings databaseView_;
};

}  // namespace zelk::ui
