/*
 * Turns a state table into grid text, unpacking each row's packed Key and Value integers on
 * demand. The constructor copies counts, names and rows, so later cell queries read only these
 * copies. Cell maps a column to a bit position through the input and output counts, and
 * ColumnWidth relies on the same column order.
 */
#include "fsm/AsmGrid.h"

#include <algorithm>

namespace gant {

TAsmGridModel::TAsmGridModel(const TTableModel& table, const TSignalLists& signals)
    : states_(table.StateVarCount), inputs_(table.InputCount), outputs_(table.OutputCount) {
  for (const auto& n : signals.Inputs) inputNames_.push_back(n.Name);
  for (const auto& n : signals.Outputs) outputNames_.push_back(n.Name);
  // Pads with empty names or drops extras, so Cell can index a name for every input and output
  // column.
  inputNames_.resize(static_cast<size_t>(std::max(inputs_, 0)));
  outputNames_.resize(static_cast<size_t>(std::max(outputs_, 0)));
  size_t count = table.Rows().size();
  // Keeps at most one row per state and input combination: 2 states bits and 1 input give 8. The
  // bit limit also bounds the shift.
  if (states_ >= 1 && inputs_ >= 0 && states_ + inputs_ <= kMaxTableBits)
    count = std::min(count, size_t{1} << (states_ + inputs_));
  rows_.assign(table.Rows().begin(), table.Rows().begin() + static_cast<std::ptrdiff_t>(count));
}

std::string TAsmGridModel::Heading(const std::string& name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return name;
  const auto last = name.find_last_not_of(' ');
  const std::string trimmed = name.substr(first, last - first + 1);
  // Names of up to six characters after trimming keep their outer spaces; longer ones are trimmed
  // and cut.
  return trimmed.size() <= 6 ? name : trimmed.substr(0, 6);
}

std::string TAsmGridModel::Binary(int value) const {
  std::string text;
  for (int bit = states_ - 1; bit >= 0; --bit) text += ((value >> bit) & 1) ? '1' : '0';
  return text;
}

int TAsmGridModel::ColumnWidth(int column) const {
  if (column == 0) return 30;
  if (column == inputs_ + 1 || column == inputs_ + outputs_ + 2) return 100;
  return 50;
}

std::string TAsmGridModel::Cell(int column, int row) const {
  if (column < 0 || column >= ColumnCount() || row < 0 || row >= RowCount()) return std::string();
  if (row == 0) {
    if (column == 0) return std::string();
    if (column <= inputs_) return Heading(inputNames_[static_cast<size_t>(column - 1)]);
    if (column == inputs_ + 1) return "State";
    if (column <= inputs_ + outputs_ + 1) return Heading(outputNames_[static_cast<size_t>(column - inputs_ - 2)]);
    return "Next State";
  }
  const TRowItem& item = rows_[static_cast<size_t>(row - 1)];
  const int stateMask = (1 << states_) - 1;
  if (column == 0) return std::to_string(row);
  if (column <= inputs_) {
    const int k = column - 1;
    // Inputs sit above the state bits, first input highest: with 2 state bits and 2 inputs, Key 9
    // (1001) shows 1, 0 and state 01.
    return ((item.Key >> (states_ + inputs_ - 1 - k)) & 1) ? "1" : "0";
  }
  if (column == inputs_ + 1) return Binary(item.Key & stateMask);
  if (column <= inputs_ + outputs_ + 1) {
    const int k = column - inputs_ - 2;
    return ((item.Value >> (states_ + outputs_ - 1 - k)) & 1) ? "1" : "0";
  }
  return Binary(item.Value & stateMask);
}

}  // namespace gant
