#pragma once
// The few simulator states a test sets directly: those a run reaches only
// after hours of animation, or through a board's processor.

#include <cstdint>
#include <string>
#include <utility>

#include "circuit/simulation/Simulator.h"

namespace zelk {

struct TSimulatorProbe {
  static void SetAnimationTime(TSimulator& sim, int64_t time) { sim.AnimationTime = time; }
  static void SetSavedEndTime(TSimulator& sim, int64_t time) { sim.SavedEndTime = time; }
  static void SetMessageText(TSimulator& sim, std::string text) { sim.MessageText = std::move(text); }
};

}  // namespace zelk
