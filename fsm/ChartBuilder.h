#pragma once
// Draws a chart from a description of its machine: which state, decision or
// conditional output leads where.  Blocks stand on one row; every exit gets a
// line down to a row of its own, across to a column of its own and up to the
// track of its target, and each track runs to a drop onto its target's
// entry.  Tracks are split where columns join them, so paths that share a
// target share its track, as a user joins lines.  Used to build charts
// programmatically (tests, benchmarks, conversions).

#include <cstdint>
#include <string>
#include <vector>

#include "fsm/ChartObjects.h"

namespace gant {

class TChartModel;

struct TChartNode {
  enum TType : uint8_t { State, Decision, CondOutput };
  TType type = State;
  std::string name;    // states
  int32_t code = 0;    // states
  bool reset = false;  // states
  std::string input;   // decisions: the tested input
  uint8_t decisionKind = DiamondD01;
  std::vector<int> outputs;  // indexes into the output list (states and ovals)
  int next = -1;             // states and ovals: the successor; decisions: branch "0"
  int next1 = -1;            // decisions: branch "1"
};

// Appends the drawn chart to Chart (the output names come from its signal
// lists).  Nodes must name valid successors.
void BuildChart(const std::vector<TChartNode>& nodes, TChartModel& chart);

}  // namespace gant
