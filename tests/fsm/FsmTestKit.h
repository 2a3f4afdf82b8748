#pragma once
// Helpers of the state machine tests: hand-drawn chart pieces and seeded
// random machines drawn by the chart builder.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fsm/ChartBuilder.h"
#include "fsm/MachineModel.h"

namespace fsmtest {

using namespace gant;

inline void SetSignals(TMachineModel& m, const std::vector<std::string>& inputs,
                       const std::vector<std::string>& outputs, int stateVars) {
  m.Signals.Clear();
  for (const auto& n : inputs) m.Signals.Inputs.push_back({n});
  for (const auto& n : outputs) m.Signals.Outputs.push_back({n});
  for (int k = 0; k < stateVars; ++k) {
    std::string name = "X";  // built in steps: GCC 12 warns wrongly on "X" + to_string at -O3
    name += std::to_string(k);
    m.Signals.StateVars.push_back({name});
  }
}

// Chart nodes for BuildChart: a state, a decision on one input (next is
// taken on 0, next1 on 1) and a conditional output.
inline TChartNode State(const std::string& name, int32_t code, int next, std::vector<int> outputs = {},
                        bool reset = false) {
  TChartNode n;
  n.name = name;
  n.code = code;
  n.next = next;
  n.outputs = std::move(outputs);
  n.reset = reset;
  return n;
}

inline TChartNode Decision(const std::string& input, int zero, int one) {
  TChartNode n;
  n.type = TChartNode::Decision;
  n.input = input;
  n.next = zero;
  n.next1 = one;
  return n;
}

inline TChartNode Oval(int next, std::vector<int> outputs = {}) {
  TChartNode n;
  n.type = TChartNode::CondOutput;
  n.next = next;
  n.outputs = std::move(outputs);
  return n;
}

// a (code 0, reset) --A=1--> Second (code 1, asserts output 0) --> a.
inline std::vector<TChartNode> ToggleChart(const std::string& second = "b") {
  return {State("a", 0, 2, {}, true), State(second, 1, 0, {0}), Decision("A", 0, 1)};
}

// Draws the nodes as the machine's chart and checks it; the chart must pass.
inline void BuildCheckedChart(TMachineModel& m, const std::vector<std::string>& inputs,
                              const std::vector<std::string>& outputs, int stateVars,
                              const std::vector<TChartNode>& nodes) {
  SetSignals(m, inputs, outputs, stateVars);
  BuildChart(nodes, m.Chart);
  m.Chart.AnalyzeChart();
  const TChartCheck code = m.Chart.CheckChart();
  ASSERT_TRUE(code == TChartCheck::Ok || code == TChartCheck::ResetAssigned) << ChartCheckCode(code);
}

// A state box (or oval) with its top-left corner at (x, y).
inline TObjRecord& AddBox(TChartModel& c, int32_t x, int32_t y, const std::string& name = "", int32_t code = 0,
                          bool cond = false) {
  TObjRecord& o = c.NewObject(BoxKind);
  o.IsCondOutput = cond ? 1 : 0;
  o.X1 = x;
  o.Y1 = y;
  o.X2 = x + 40;
  o.Y2 = y + 20;
  o.Name = name;
  o.Code = code;
  return o;
}

// A decision whose 40 x 40 square has its top-left corner at (x, y).
inline TObjRecord& AddDecision(TChartModel& c, int32_t x, int32_t y, const std::string& input,
                               uint8_t kind = DiamondD01) {
  TObjRecord& o = c.NewObject(kind);
  o.X1 = x + 20;
  o.Y1 = y;
  o.X2 = x + 40;
  o.Y2 = y + 40;
  o.InputName = input;
  return o;
}

// A line drawn from (x1, y1) to (x2, y2), horizontal or vertical.
inline TObjRecord& AddLine(TChartModel& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TObjRecord& o = c.NewObject(LineKind);
  o.X1 = x1;
  o.Y1 = y1;
  o.X2 = x2;
  o.Y2 = y2;
  if (y1 == y2)
    o.Direction = x2 >= x1 ? LineRight : LineLeft;
  else
    o.Direction = y2 >= y1 ? LineDown : LineUp;
  return o;
}

inline void Assert(TObjRecord& o, const TMachineModel& m, const std::vector<std::string>& names) {
  for (const auto& n : names) {
    const int j = m.Signals.OutputIndex(n);
    o.Outputs[static_cast<size_t>(j)] = n;
  }
}

struct TRandomMachine {
  std::vector<std::string> inputs, outputs;
  int stateVars = 1;
  std::vector<TChartNode> nodes;
  int states = 0;
};

struct TRandomOptions {
  int minStates = 0;
  int maxStates = 8;
  int maxDepth = 3;        // decisions on one path below a state
  bool forceBits = false;  // S = 6, I = 8 (the largest machine)
};

// A machine whose non-state part is acyclic (later nodes lead only to
// finished ones) and whose states form a ring, so the checks pass.
inline TRandomMachine MakeRandomMachine(uint32_t seed, const TRandomOptions& opt = {}) {
  std::mt19937 rng(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  TRandomMachine m;
  m.states = uniform(opt.minStates, opt.maxStates);
  int s = 1;
  while ((1 << s) < m.states) ++s;
  if (!opt.forceBits && s < 6 && uniform(0, 2) == 0) ++s;
  if (opt.forceBits) s = 6;
  m.stateVars = s;
  const int inputs = opt.forceBits ? 8 : uniform(m.states > 0 ? 1 : 0, std::min(8, 14 - s));
  const int outputs = opt.forceBits ? 8 : uniform(1, std::min(8, 14 - s));
  const char* inputNames[] = {"A", "IN", "GO", "B7", "C", "DATA", "K", "Q"};
  const char* outputNames[] = {"Z", "OUT", "Y1", "LED", "W", "V2", "R", "T"};
  for (int k = 0; k < inputs; ++k) m.inputs.push_back(inputNames[k]);
  for (int k = 0; k < outputs; ++k) m.outputs.push_back(outputNames[k]);

  std::vector<int> codes(static_cast<size_t>(1 << s));
  for (size_t k = 0; k < codes.size(); ++k) codes[k] = static_cast<int>(k);
  std::shuffle(codes.begin(), codes.end(), rng);
  const int reset = m.states > 0 && uniform(0, 4) > 0 ? uniform(0, m.states - 1) : -1;
  for (int k = 0; k < m.states; ++k) {
    TChartNode n;
    n.type = TChartNode::State;
    n.name = "s";
    n.name += std::to_string(k);
    n.code = codes[static_cast<size_t>(k)];
    n.reset = k == reset;
    for (int j = 0; j < outputs; ++j)
      if (uniform(0, 3) == 0) n.outputs.push_back(j);
    m.nodes.push_back(n);
  }

  std::vector<int> finished;  // non-state nodes whose successors are set
  for (int k = 0; k < m.states; ++k) {
    bool ringDone = false;
    std::function<int(int)> sub = [&](int depth) -> int {
      const int pick = uniform(0, 9);
      if (pick <= 3 && depth < opt.maxDepth && inputs > 0) {
        TChartNode d;
        d.type = TChartNode::Decision;
        d.input = m.inputs[static_cast<size_t>(uniform(0, inputs - 1))];
        d.decisionKind = static_cast<uint8_t>(uniform(1, 6));
        const int index = static_cast<int>(m.nodes.size());
        m.nodes.push_back(d);
        const int zero = sub(depth + 1);
        const int one = sub(depth + 1);
        m.nodes[static_cast<size_t>(index)].next = zero;
        m.nodes[static_cast<size_t>(index)].next1 = one;
        finished.push_back(index);
        return index;
      }
      if (pick <= 5) {
        TChartNode o;
        o.type = TChartNode::CondOutput;
        for (int j = 0; j < outputs; ++j)
          if (uniform(0, 2) == 0) o.outputs.push_back(j);
        const int index = static_cast<int>(m.nodes.size());
        m.nodes.push_back(o);
        const int next = sub(depth);
        m.nodes[static_cast<size_t>(index)].next = next;
        finished.push_back(index);
        return index;
      }
      if (pick == 6 && !finished.empty() && ringDone)
        return finished[static_cast<size_t>(uniform(0, static_cast<int>(finished.size()) - 1))];
      if (!ringDone) {
        ringDone = true;
        return (k + 1) % m.states;
      }
      return uniform(0, m.states - 1);
    };
    m.nodes[static_cast<size_t>(k)].next = sub(0);
  }
  return m;
}

// Draws the machine into the model and analyses it.
inline void Draw(TMachineModel& model, const TRandomMachine& m) {
  SetSignals(model, m.inputs, m.outputs, m.stateVars);
  model.Chart.ClearChart();
  BuildChart(m.nodes, model.Chart);
  model.Chart.AnalyzeChart();
}

}  // namespace fsmtest
