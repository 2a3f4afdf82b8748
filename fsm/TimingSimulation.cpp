/*
 * Simulates the state table one clock at a time on its own copy of the rows and names. The
 * constructor builds the lookup from key to row, and Restart, Clock and ToggleInput then drive the
 * same cycle: find the row for the current state and inputs, take the outputs from it, and record
 * a sample. Clock and Restart also add a state entry, so samples_, history_ and usedColumns_ grow
 * together. Facts about outputs that vary with the inputs are gathered once for each state code
 * visited.
 */
#include "fsm/TimingSimulation.h"

#include <algorithm>

#include "fsm/ChartModel.h"

namespace gant {

TTimingSimulation::TTimingSimulation(const TTableModel& table, const TChartModel& chart)
    : states_(std::clamp<int>(table.StateVarCount, 1, kMaxStateVars)),
      inputs_(std::clamp<int>(table.InputCount, 0, kMaxInputs)),
      outputs_(std::clamp<int>(table.OutputCount, 0, kMaxOutputs)) {
  // State bits take precedence in a table word; inputs and outputs are cut to the bits that
  // remain.
  if (states_ + inputs_ > kMaxTableBits) inputs_ = kMaxTableBits - states_;
  if (states_ + outputs_ > kMaxTableBits) outputs_ = kMaxTableBits - states_;
  const auto& signals = chart.Signals();
  // The chart's signal names are preferred, and the table's names fill in where the chart's list
  // is shorter.
  for (int k = 0; k < inputs_; ++k)
    inputNames_.push_back(static_cast<size_t>(k) < signals.Inputs.size() ? signals.Inputs[static_cast<size_t>(k)].Name
                                                                         : table.InputNames[static_cast<size_t>(k)]);
  for (int k = 0; k < outputs_; ++k)
    outputNames_.push_back(static_cast<size_t>(k) < signals.Outputs.size()
                               ? signals.Outputs[static_cast<size_t>(k)].Name
                               : table.OutputNames[static_cast<size_t>(k)]);
  rows_ = table.Rows();
  const int keyBits = states_ + inputs_;
  const uint32_t keyMask = (1u << keyBits) - 1;
  // One slot for every possible key spares MatchRow a search: two state bits and three inputs give
  // 32 slots, with -1 where no row exists.
  rowOfKey_.assign(size_t{1} << keyBits, -1);
  for (size_t r = 0; r < rows_.size(); ++r) {
    const uint32_t key = rows_[r].Key & keyMask;
    // The first of several rows with the same key wins the lookup, while rowsOfState_ keeps them
    // all.
    if (rowOfKey_[key] < 0) rowOfKey_[key] = static_cast<int32_t>(r);
    rowsOfState_[static_cast<int32_t>(key & ((1u << states_) - 1))].push_back(static_cast<int>(r));
  }
  for (const auto& obj : chart.Objects())
    if (obj->IsState() && !nameOfCode_.contains(obj->Code))
      nameOfCode_[obj->Code] = obj->Name.substr(0, kMaxNameLength);
  for (const auto& obj : chart.Objects())
    if (obj->IsReset == 1) {
      resetName_ = obj->Name.substr(0, kMaxNameLength);
      resetCode_ = obj->Code;
      break;
    }
  // Has to come last, since it already uses the lookup, the names and the reset state set above.
  Restart();
}

std::string TTimingSimulation::StateNameOfCode(int32_t code) const {
  auto it = nameOfCode_.find(code);
  return it == nameOfCode_.end() ? std::string() : it->second;
}

// Inputs missing from the vector count as 0. With two state bits and two inputs, state 1 and
// inputs {1, 0} give key 1 | (1 << 3) = 9.
int TTimingSimulation::MatchRow(int32_t state, const std::vector<int32_t>& inputs) const {
  if (state < 0 || state >= (1 << states_)) return -1;
  uint32_t key = static_cast<uint32_t>(state);
  for (int k = 0; k < inputs_; ++k)
    if (static_cast<size_t>(k) < inputs.size() && inputs[static_cast<size_t>(k)] == 1)
      key |= 1u << (states_ + inputs_ - 1 - k);
  return rowOfKey_[key];
}

int TTimingSimulation::OutputBit(int row, int k) const {
  return (rows_[static_cast<size_t>(row)].Value >> (states_ + outputs_ - 1 - k)) & 1;
}

int TTimingSimulation::InputBitOf(int row, int k) const {
  return (rows_[static_cast<size_t>(row)].Key >> (states_ + inputs_ - 1 - k)) & 1;
}

void TTimingSimulation::ComputeOutputs() {
  const int r = MatchRow(stateCode_, inputValues_);
  // Without a matching row the outputs keep their previous values.
  if (r < 0) return;
  for (int k = 0; k < outputs_; ++k) outputValues_[static_cast<size_t>(k)] = OutputBit(r, k);
}

void TTimingSimulation::RecordSample(TSampleSlot slot) {
  std::vector<int32_t> sample;
  sample.reserve(static_cast<size_t>(1 + inputs_ + outputs_));
  sample.push_back(0);
  sample.insert(sample.end(), inputValues_.begin(), inputValues_.end());
  sample.insert(sample.end(), outputValues_.begin(), outputValues_.end());
  if (slot == TSampleSlot::ReplaceLast && !samples_.empty())
    samples_.back() = std::move(sample);
  else
    samples_.push_back(std::move(sample));
}

void TTimingSimulation::RecordState() {
  std::string code;
  for (int bit = states_ - 1; bit >= 0; --bit) code += ((stateCode_ >> bit) & 1) ? '1' : '0';
  history_.push_back({stateName_, code});
}

void TTimingSimulation::CollectConditionalOutputs() {
  // The facts of a state follow from the table alone, so one collection per
  // state gives every answer; repeats would only grow the store.
  if (!collected_.insert(stateCode_).second) return;
  auto it = rowsOfState_.find(stateCode_);
  if (it == rowsOfState_.end() || it->second.empty()) return;
  // The first row is the reference. If an output is 0 there and 1 in another row, a fact is stored
  // with the inputs in which the two rows differ.
  const int r0 = it->second.front();
  for (int r : it->second)
    for (int k = 0; k < outputs_; ++k) {
      if (OutputBit(r, k) == OutputBit(r0, k)) continue;
      auto& inputs = facts_[{stateName_, outputNames_[static_cast<size_t>(k)]}];
      for (int i = 0; i < inputs_; ++i)
        if (InputBitOf(r, i) != InputBitOf(r0, i)) {
          inputs.insert(inputNames_[static_cast<size_t>(i)]);
          factInputsOfState_[stateName_].insert(inputNames_[static_cast<size_t>(i)]);
        }
    }
}

bool TTimingSimulation::IsConditionalOutput(const std::string& state, const std::string& output) const {
  return facts_.contains({state, output});
}

bool TTimingSimulation::DependsOnChangedInput(const std::string& state, const std::vector<std::string>& changed) const {
  auto it = factInputsOfState_.find(state);
  if (it == factInputsOfState_.end()) return false;
  for (const std::string& name : changed)
    if (!name.empty() && it->second.contains(name)) return true;
  return false;
}

void TTimingSimulation::Clock() {
  const int r = MatchRow(stateCode_, inputValues_);
  // The row is found with the old state and the outputs are computed after the change. Without a
  // row the state stays, but a column is still added.
  if (r >= 0) {
    stateCode_ = rows_[static_cast<size_t>(r)].Value & ((1 << states_) - 1);
    stateName_ = StateNameOfCode(stateCode_);
  }
  ComputeOutputs();
  RecordSample(TSampleSlot::Append);
  RecordState();
  ++usedColumns_;
  CollectConditionalOutputs();
}

void TTimingSimulation::ToggleInput(int k) {
  if (k < 0 || k >= inputs_) return;
  inputValues_[static_cast<size_t>(k)] = 1 - inputValues_[static_cast<size_t>(k)];
  ComputeOutputs();
  // history_ and usedColumns_ stay as they are, because no clock has passed.
  RecordSample(TSampleSlot::ReplaceLast);
}

// facts_ and collected_ survive a restart, since they follow from the copied table and not from
// the run.
void TTimingSimulation::Restart() {
  samples_.clear();
  history_.clear();
  usedColumns_ = 1;
  stateName_ = resetName_;
  stateCode_ = resetCode_;
  inputValues_.assign(static_cast<size_t>(inputs_), 0);
  outputValues_.assign(static_cast<size_t>(outputs_), 0);
  ComputeOutputs();
  RecordSample(TSampleSlot::Append);
  RecordState();
  CollectConditionalOutputs();
}

}  // namespace gant
