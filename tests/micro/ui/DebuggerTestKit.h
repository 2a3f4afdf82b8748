#pragma once
// A debugger on a fake clock with recorded message boxes, and the programs
// the tests run.

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "micro/ui/EmulatorWindow.h"
#include "tests/micro/EmulatorTestKit.h"

namespace debuggertest {

using vex8test::Hex;
using vex8test::TBox;

inline QApplication& App() { return vex8test::TestApplication("micro_ui_tests"); }

// An emulator whose clock advances 1 ms per read and whose message boxes are
// recorded (and answered OK).
struct TDebugger {
  uint32_t Now = 1000;
  int ClockReads = 0;
  std::vector<TBox> Boxes;
  bool Hex = true;
  bool Extended = false;
  std::unique_ptr<vex8::ui::TEmulatorWindow> Emulator;

  explicit TDebugger(bool hosted = false) {
    App();
    vex8::ui::TEmulatorOptions options;
    options.Clock = [this] {
      ++ClockReads;
      return Now++;
    };
    options.MessageBox = [this](const std::string& text, const std::string&, unsigned flags) {
      Boxes.push_back({text, flags});
      return 1;
    };
    Emulator = std::make_unique<vex8::ui::TEmulatorWindow>(options);
    Emulator->GetViewRegisterHex = [this] { return Hex; };
    Emulator->GetViewCodeExtended = [this] { return Extended; };
    using THosting = vex8::THosting;
    Emulator->Initialize(hosted ? THosting::Hosted : THosting::StandAlone);
    Emulator->resize(1000, 700);
  }

  vex8::ui::TEmulatorWindow& E() { return *Emulator; }
  vex8::TVEX8Cpu& Cpu() { return Emulator->Cpu(); }

  bool Load(const std::vector<std::string>& source) {
    vex8::TAsmResult result;
    std::vector<std::string> messages;
    const bool ok = Emulator->Assemble({.FileName = "test.vx8", .Lines = source, .Messages = &messages}, result);
    Emulator->ResetPulse();
    Emulator->UpdateButtons();
    return ok;
  }

  // Waits until the run stops (timers firing), at most Millis.
  bool WaitStopped(int millis = 5000) { return vex8test::WaitStopped(*Emulator, millis); }
};

// A program with a loop, a subroutine and a store into RAM; 16 instructions
// run before BRK.
inline const std::vector<std::string>& CallProgram() {
  static const std::vector<std::string> p = {
      "START: LD SP,0A000H", "  LD A,5",       "  LD B,3",   "LOOP: ADD A,B", "  DEC B",     "  JP NZ,LOOP",
      "  CALL SUBR",         "  LD (8000H),A", "BRK: INC A", "  HALT",        "SUBR: INC A", "  RET",
  };
  return p;
}
constexpr int32_t kCallAddress = 0x000C;   // CALL SUBR
constexpr int32_t kAfterCall = 0x000F;     // LD (8000H),A
constexpr int32_t kBreakAddress = 0x0012;  // BRK

}  // namespace debuggertest
