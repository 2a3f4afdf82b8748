#pragma once
// The interactive timing simulation without its window: a snapshot of the
// state table and of the chart's state names, the current state, inputs and
// outputs, and the histories the waveform painter draws (one sample and one
// state entry per clock column).  Every clock event performs one transition;
// an input change recomputes the outputs and rewrites the newest column.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fsm/TableModel.h"
#include "fsm/ChartObjects.h"

namespace gant {

class TChartModel;

struct TNetListState {
  std::string Name;
  std::string CodeText;  // S binary digits, most significant first
};

class TTimingSimulation {
 public:
  // Takes what it needs of the table and the chart at once; later changes of
  // either do not reach the simulation.
  TTimingSimulation(const TTableModel& table, const TChartModel& chart);

  int Inputs() const { return inputs_; }
  int Outputs() const { return outputs_; }
  int StateVars() const { return states_; }
  const std::vector<std::string>& InputNames() const { return inputNames_; }
  const std::vector<std::string>& OutputNames() const { return outputNames_; }

  const std::string& StateName() const { return stateName_; }
  int32_t StateCode() const { return stateCode_; }
  const std::vector<int32_t>& InputValues() const { return inputValues_; }    // ArrayIngresso
  const std::vector<int32_t>& OutputValues() const { return outputValues_; }  // ArrayUscite

  // Entry 0 of a sample belongs to the clock row; 1..I inputs, I+1..I+O outputs.
  const std::vector<std::vector<int32_t>>& Samples() const { return samples_; }
  const std::vector<TNetListState>& StateHistory() const { return history_; }
  int UsedColumns() const { return usedColumns_; }

  // One clock event: next state from the inputs in force, then the outputs,
  // a new column and the facts of the new state.
  void Clock();
  // Input K flips; the outputs follow, the state stays, the newest column is
  // rewritten.
  void ToggleInput(int k);
  // Back to the reset state with every input 0 and one column.
  void Restart();

  // The state name of a code: the first state box carrying it, or empty.
  std::string StateNameOfCode(int32_t code) const;
  // True when output Output of state State changes with the inputs.
  bool IsConditionalOutput(const std::string& state, const std::string& output) const;
  // True when a conditional output of State depends on one of Changed.
  bool DependsOnChangedInput(const std::string& state, const std::vector<std::string>& changed) const;
  // Number of stored (state, output) facts: one per pair at most.
  size_t FactCount() const { return facts_.size(); }

  // The table row matching State and the given inputs, or -1 (a keyed lookup).
  int MatchRow(int32_t state, const std::vector<int32_t>& inputs) const;

 private:
  void FindResetState();
  void ComputeOutputs();
  // A sample of the inputs and outputs now: a new column's, or in place of
  // the last one when an input changed within the column.
  enum class TSampleSlot : uint8_t { Append, ReplaceLast };
  void RecordSample(TSampleSlot slot);
  void RecordState();
  void CollectConditionalOutputs();
  int OutputBit(int row, int k) const;
  int InputBitOf(int row, int k) const;

  int states_ = 1, inputs_ = 0, outputs_ = 0;
  std::vector<std::string> inputNames_, outputNames_;
  std::vector<TRowItem> rows_;
  std::vector<int32_t> rowOfKey_;                    // key -> first row, or -1
  std::map<int32_t, std::vector<int>> rowsOfState_;  // state code -> its rows
  std::map<int32_t, std::string> nameOfCode_;
  std::string resetName_;
  int32_t resetCode_ = 0;

  std::string stateName_;
  int32_t stateCode_ = 0;
  std::vector<int32_t> inputValues_, outputValues_;
  std::vector<std::vector<int32_t>> samples_;
  std::vector<TNetListState> history_;
  int usedColumns_ = 1;
  // One entry per (state, output): the inputs it was seen to depend on.
  std::map<std::pair<std::string, std::string>, std::set<std::string>> facts_;
  std::map<std::string, std::set<std::string>> factInputsOfState_;
  std::set<int32_t> collected_;  // states whose facts are in
};

}  // namespace gant
