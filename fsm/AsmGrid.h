#pragma once
// The contents of the ASM table window: a snapshot of the state table taken
// when the window is made, as the cell texts and sizes of its grid.

#include <string>
#include <vector>

#include "fsm/TableModel.h"
#include "fsm/ChartObjects.h"

namespace gant {

class TAsmGridModel {
 public:
  TAsmGridModel(const TTableModel& table, const TSignalLists& lists);

  // Columns: row number, the inputs, "State", the outputs, "Next State".
  int ColumnCount() const { return inputs_ + outputs_ + 3; }
  // A heading row and one row per table row.
  int RowCount() const { return static_cast<int>(rows_.size()) + 1; }
  std::string Cell(int column, int row) const;
  int ColumnWidth(int column) const;
  int GridHeight() const { return (RowCount() + 1) * 24; }
  int GridWidth() const { return (inputs_ + outputs_) * 50 + 350; }
  int WindowWidth() const { return (inputs_ + outputs_) * 50 + 500; }

 private:
  static std::string Heading(const std::string& name);
  std::string Binary(int value) const;

  int states_ = 0, inputs_ = 0, outputs_ = 0;
  std::vector<std::string> inputNames_, outputNames_;
  std::vector<TRowItem> rows_;
};

}  // namespace gant
