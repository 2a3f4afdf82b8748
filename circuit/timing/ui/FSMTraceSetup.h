#pragma once
// The state-machine block's part of the component properties dialog, as the
// timing window fills it; the window and the dialog share it.

#include <cstdint>
#include <string>
#include <vector>

namespace zelk::ui {

// What the timing window shows of a state-machine block: its label, the
// names of its inputs and outputs (up to 8 each; the counts are kept within
// 0..8 and the names given), whether the run has started and the signals
// traced.
struct TFSMTraceSetup {
  std::string Label;
  std::vector<std::string> InputNames;
  std::vector<std::string> OutputNames;
  int InputCount = 0;
  int OutputCount = 0;
  bool ReadOnly = false;
  uint64_t Traced = 0;
};

}  // namespace zelk::ui
