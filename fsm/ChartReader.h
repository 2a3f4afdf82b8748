#pragma once
// The row computer of the state table: for one row (present state and input
// combination) follows the analysed chart from the state's box through the
// decisions to the next state and collects the outputs asserted on the way.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "fsm/ChartObjects.h"

namespace gant {

class TTableModel;
class TChartModel;

class TChartReader {
 public:
  TChartReader(const TChartModel& chart, const TTableModel& table, const TSignalLists& lists);

  int32_t ResetCode = 0;
  int Row = 0;
  int32_t NextState = 0;
  uint16_t OutputBits = 0;
  std::array<std::string, kUsedOutputSlots> CollectedOutputs;

  // ResetCode := the code of the first object whose IsReset is set.
  void FindResetCode();
  // Computes NextState and OutputBits for Row; false when no state has the
  // row's present-state code.  Raises when the walk cannot end at a state.
  bool RecoverNextState();

 private:
  void AddOutputs(const TObjRecord& obj);

  const TChartModel& chart_;
  const TTableModel& table_;
  const TSignalLists& signals_;
  std::unordered_map<int32_t, const TObjRecord*> stateByCode_;
  std::unordered_map<std::string, int> inputIndex_;
  size_t stepLimit_ = 0;
};

}  // namespace gant
