#pragma once
// The designer's table model: fills table rows and stores the chart (objects
// and signal lists) after the table part of a .fsm image.

#include <memory>
#include <string>
#include <vector>

#include "fsm/ChartObjects.h"
#include "fsm/StateMachineInterpreter.h"

namespace gant {

class TChartModel;

// Size of one chart object in the chart part.
constexpr size_t kObjectRecordBytes = 924;

class TTableModel : public TStateMachineInterpreter {
 public:
  // The chart and the signal lists that the chart part is read into and
  // written from.
  TTableModel(TChartModel& chart, TSignalLists& lists);

  int Row = 0;          // row that StoreRow replaces
  uint16_t ValueB = 0;  // value word StoreRow stores
  int TableRowCount() const { return static_cast<int>(Rows().size()); }

  // Appends 2^S x 2^I rows in state-major order, each leading to the reset
  // state with all outputs 0.
  void FillDefaultRows(int32_t resetCode);
  // Replaces the value word of row Riga by ValueB.
  void StoreRow();
  uint16_t RowStateCode(int r) const;
  uint16_t RowNextState(int r) const;
  bool InputBit(int r, int k) const;
  std::string InputBitText(int r, int k) const;
  std::string OutputBitText(int r, int k) const;

 protected:
  void ReadChartData(TByteReader& reader) override;
  void ApplyChartData() override;
  void DiscardChartData() override;
  void WriteChartData(TByteWriter& writer) override;

 private:
  struct TPending {
    int32_t paper = 1;
    std::vector<std::unique_ptr<TObjRecord>> objects;
    std::vector<std::string> inputs, outputs, stateVars;
    int32_t cutCodes = 0;
  };

  TChartModel& chart_;
  TSignalLists& signals_;
  std::unique_ptr<TPending> pending_;
};

}  // namespace gant
