/*
 * Fills the rows of the state table and moves the chart and its signal lists in and out of a byte
 * image. A row's Key holds the inputs above the state code, and its Value holds the outputs above
 * the next state; index 0 is the highest bit in use. Reading has two stages: ReadChartData parses
 * into pending_, then ApplyChartData moves the result into the chart and lists or DiscardChartData
 * drops it. An image that fails halfway therefore changes neither. ReadChartData and
 * WriteChartData have to agree on field order and widths.
 */
#include "fsm/TableModel.h"

#include <stdexcept>

#include "fsm/ByteStream.h"
#include "fsm/ChartModel.h"

namespace gant {

TTableModel::TTableModel(TChartModel& chart, TSignalLists& signals) : chart_(chart), signals_(signals) {}

// Widths that do not fit a table word add nothing and raise no error. Rows go behind those already
// present.
void TTableModel::FillDefaultRows(int32_t resetCode) {
  if (StateVarCount < 1 || StateVarCount > kMaxTableBits || InputCount < 0 || InputCount > kMaxTableBits ||
      StateVarCount + InputCount > kMaxTableBits)
    return;
  const int32_t states = int32_t{1} << StateVarCount;
  const int32_t combinations = int32_t{1} << InputCount;
  auto& rows = Rows();
  rows.reserve(rows.size() + static_cast<size_t>(states) * static_cast<size_t>(combinations));
  for (int32_t c = 0; c < states; ++c)
    for (int32_t d = 0; d < combinations; ++d) {
      TRowItem row;
      // With two state variables and two inputs, c = 1 and d = 3 give (3 << 2) + 1 = 13, as long
      // as the masks cover both fields.
      row.Key = static_cast<uint16_t>(((d << StateVarCount) & InputMask) + (c & StateMask));
      row.Value = static_cast<uint16_t>(resetCode & NextStateMask);
      rows.push_back(row);
    }
}

void TTableModel::StoreRow() {
  auto& rows = Rows();
  // The sign is tested first, because the cast would turn a negative Row into a huge index.
  if (Row < 0 || static_cast<size_t>(Row) >= rows.size())
    throw std::out_of_range("TConvMSF.StoreRow: row out of range");
  rows[static_cast<size_t>(Row)] = TRowItem{rows[static_cast<size_t>(Row)].Key, ValueB};
}

uint16_t TTableModel::RowStateCode(int r) const { return Rows().at(static_cast<size_t>(r)).Key & StateMask; }

uint16_t TTableModel::RowNextState(int r) const { return Rows().at(static_cast<size_t>(r)).Value & NextStateMask; }

bool TTableModel::InputBit(int r, int k) const {
  // With two state variables and three inputs, k = 0 reads bit 4 and k = 2 reads bit 2, just above
  // the state code.
  const int bit = StateVarCount + InputCount - 1 - k;
  if (bit < 0 || bit > 15) return false;
  return (Rows().at(static_cast<size_t>(r)).Key >> bit) & 1;
}

std::string TTableModel::InputBitText(int r, int k) const { return InputBit(r, k) ? "1" : "0"; }

std::string TTableModel::OutputBitText(int r, int k) const {
  const int bit = StateVarCount + OutputCount - 1 - k;
  if (bit < 0 || bit > 15) return "0";
  return ((Rows().at(static_cast<size_t>(r)).Value >> bit) & 1) ? "1" : "0";
}

void TTableModel::ReadChartData(TByteReader& reader) {
  // Parsing fills a local object, so an exception on the way leaves pending_ as it was.
  auto p = std::make_unique<TPending>();
  p->paper = reader.Read32();
  const int32_t count = reader.Read32();
  const int32_t inputs = reader.Read32();
  const int32_t outputs = reader.Read32();
  const int32_t stateVars = reader.Read32();
  if (count < 0 || inputs < 0 || outputs < 0 || stateVars < 0 || inputs > kMaxInputs || outputs > kMaxOutputs ||
      stateVars > kMaxStateVars)
    throw EImageError("Chart counts out of range");
  // The space for all records is demanded before count is used to reserve memory.
  reader.Require(static_cast<size_t>(count) * kObjectRecordBytes +
                 static_cast<size_t>(inputs + outputs + stateVars) * (kMaxNameLength + 1));
  // Two state variables give mask 3, so a stored code of 5 becomes 1 and is counted in cutCodes.
  const int32_t mask = (int32_t{1} << stateVars) - 1;

  p->objects.reserve(static_cast<size_t>(count));
  for (int32_t n = 0; n < count; ++n) {
    auto obj = std::make_unique<TObjRecord>();
    obj->ID = reader.Read32();
    obj->Name = LowerName(reader.ReadShortString());
    obj->InputName = reader.ReadShortString();
    for (auto& slot : obj->Outputs) slot = reader.ReadShortString();
    obj->IsReset = reader.Read8();
    const int32_t stored = reader.Read32();
    obj->Kind = reader.Read8();
    obj->Direction = reader.Read8();
    obj->X1 = reader.Read32();
    obj->Y1 = reader.Read32();
    obj->X2 = reader.Read32();
    obj->Y2 = reader.Read32();
    obj->IsCondOutput = reader.Read8();
    obj->Code = stored & mask;
    if (obj->Code != stored) ++p->cutCodes;
    p->objects.push_back(std::move(obj));
  }
  for (int32_t n = 0; n < inputs; ++n) p->inputs.push_back(reader.ReadShortString());
  for (int32_t n = 0; n < outputs; ++n) p->outputs.push_back(reader.ReadShortString());
  for (int32_t n = 0; n < stateVars; ++n) p->stateVars.push_back(reader.ReadShortString());
  pending_ = std::move(p);
}

void TTableModel::ApplyChartData() {
  // Reset before the early return, so that a call with nothing pending does not repeat an older
  // count.
  CutCodeCount = 0;
  if (!pending_) return;
  CutCodeCount = pending_->cutCodes;
  // Objects and names are appended; whatever the chart and the lists already hold stays in front.
  for (auto& obj : pending_->objects) chart_.AppendObject(std::move(obj));
  for (auto& n : pending_->inputs) signals_.Inputs.push_back({std::move(n)});
  for (auto& n : pending_->outputs) signals_.Outputs.push_back({std::move(n)});
  for (auto& n : pending_->stateVars) signals_.StateVars.push_back({std::move(n)});
  // Paper codes outside this list fall back to 1.
  switch (pending_->paper) {
    case 0:
    case 128:
    case 129:
    case 2:
    case 130:
      chart_.PaperCode = pending_->paper;
      break;
    default:
      chart_.PaperCode = 1;
      break;
  }
  pending_.reset();
}

void TTableModel::DiscardChartData() { pending_.reset(); }

void TTableModel::WriteChartData(TByteWriter& w) {
  const auto& objects = chart_.Objects();
  // The paper code and the four counts lead, because the reader needs the counts before it can
  // size the rest.
  w.Write32(chart_.PaperCode);
  w.Write32(static_cast<int32_t>(objects.size()));
  w.Write32(static_cast<int32_t>(signals_.Inputs.size()));
  w.Write32(static_cast<int32_t>(signals_.Outputs.size()));
  w.Write32(static_cast<int32_t>(signals_.StateVars.size()));
  for (const auto& o : objects) {
    w.Write32(o->ID);
    w.WriteShortString(o->Name);
    w.WriteShortString(o->InputName);
    for (const auto& slot : o->Outputs) w.WriteShortString(slot);
    w.Write8(o->IsReset);
    w.Write32(o->Code);
    w.Write8(o->Kind);
    w.Write8(o->Direction);
    w.Write32(o->X1);
    w.Write32(o->Y1);
    w.Write32(o->X2);
    w.Write32(o->Y2);
    w.Write8(o->IsCondOutput);
  }
  for (const auto& n : signals_.Inputs) w.WriteShortString(n.Name);
  for (const auto& n : signals_.Outputs) w.WriteShortString(n.Name);
  for (const auto& n : signals_.StateVars) w.WriteShortString(n.Name);
}

}  // namespace gant
