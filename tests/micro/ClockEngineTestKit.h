#pragma once
// The clock engine tests' fixture: a processor driven edge by edge whose
// events are recorded.  Its tests live in two files; GoogleTest wants one
// fixture type for them, so it lives here and not in either file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "micro/Vex8Cpu.h"
#include "tests/micro/CpuRowsTestKit.h"

namespace clocktest {

using namespace vex8;
using cputest::TProgram;

struct TEvent {
  int32_t Flags;
  std::string Text;
};

class Clock : public ::testing::Test {
 protected:
  TVEX8Cpu Cpu;
  std::vector<TEvent> Events;
  uint8_t Level = kLevelHigh;
  bool Hosted = false;
  THosting Hosting() const { return Hosted ? THosting::Hosted : THosting::StandAlone; }

  void SetUp() override {
    Cpu.OnCpuEvent = [this](TVEX8Cpu&, int32_t flags, const std::string& text) { Events.push_back({flags, text}); };
  }

  // Loads the program and pulses RESET: PC 0000h, the state defined.
  void Start(const TProgram& program) {
    Cpu.ClearInstructionList();
    Cpu.FillPowerUpPattern();
    program.LoadInto(Cpu);
    Cpu.SetResetLine(kLevelLow, Hosting());
    Cpu.SetResetLine(kLevelHigh, Hosting());
    Cpu.SetIntLine(kLevelHigh);
    Level = kLevelHigh;
  }

  int32_t Edge() {
    const int32_t flags = Cpu.ClockEdge(Level, Hosting());
    Level = Level == kLevelHigh ? kLevelLow : kLevelHigh;
    return flags;
  }

  // Edges up to and including the first whose flags meet Mask; the count of
  // edges, or -1 when Limit edges pass without one.
  int EdgesUntil(int32_t mask, int32_t* flags = nullptr, int limit = 2000) {
    for (int n = 1; n <= limit; ++n) {
      const int32_t f = Edge();
      if (f & mask) {
        if (flags) *flags = f;
        return n;
      }
    }
    return -1;
  }

  // Runs whole instructions (or events); returns the last flags.
  int32_t Instructions(int count) {
    int32_t flags = 0;
    for (int i = 0; i < count; ++i) EdgesUntil(~0, &flags);
    return flags;
  }

  int32_t Word(int32_t address) const {
    return (Cpu.GetMemoryWord(address) & 0xFF) | ((Cpu.GetMemoryWord((address + 1) & 0xFFFF) & 0xFF) << 8);
  }
};

}  // namespace clocktest
