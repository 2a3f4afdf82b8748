/*
 * Works out, for one table row, which state follows and which outputs are asserted, by walking the
 * chart from the row's state along the links of the analysis. Conditional ovals on the way add
 * their outputs, decisions choose a branch by the row's input bits, and the next state box ends
 * the walk. The lookup maps are built once in the constructor and point into the chart, so the
 * chart must stay unchanged while a reader is in use. Row has to be set before RecoverNextState is
 * called.
 */
#include "fsm/ChartReader.h"

#include <stdexcept>

#include "fsm/TableModel.h"
#include "fsm/ChartModel.h"

namespace gant {

namespace {
const char kWalkFailed[] = "Internal Error: it is impossible to create the ASM Table!";
}

TChartReader::TChartReader(const TChartModel& chart, const TTableModel& table, const TSignalLists& signals)
    : chart_(chart), table_(table), signals_(signals) {
  // try_emplace keeps the first state when a code occurs twice.
  for (const auto& o : chart_.Objects())
    if (o->IsState()) stateByCode_.try_emplace(o->Code, o.get());
  for (size_t k = 0; k < signals_.Inputs.size(); ++k)
    inputIndex_.try_emplace(signals_.Inputs[k].Name, static_cast<int>(k));
  // A walk passes every object at most once unless the chart loops without a
  // state, which the checks refuse; the bound turns such a loop into an error.
  stepLimit_ = chart_.Objects().size() + 2;
}

void TChartReader::FindResetCode() {
  // Without a marked object ResetCode keeps its former value.
  for (const auto& o : chart_.Objects())
    if (o->IsReset) {
      ResetCode = o->Code;
      return;
    }
}

void TChartReader::AddOutputs(const TObjRecord& obj) {
  const int s = table_.StateVarCount;
  const int o = table_.OutputCount;
  for (int k = 0; k < kUsedOutputSlots; ++k) {
    const std::string& name = obj.Outputs[static_cast<size_t>(k)];
    if (name.empty()) continue;
    bool counted = false;
    for (const auto& c : CollectedOutputs)
      if (c == name) counted = true;
    if (counted) continue;
    CollectedOutputs[static_cast<size_t>(k)] = name;
    // Output 0 takes the highest bit, and all outputs lie above the s lowest bits: with s = 2 and
    // o = 3, output 0 sets bit 4 and output 2 sets bit 2.
    const int j = signals_.OutputIndex(name);
    // Bits are set, not added: an output asserted twice stays one bit.
    if (j >= 0 && j < o) OutputBits = static_cast<uint16_t>(OutputBits | (1u << (s + o - 1 - j)));
  }
}

bool TChartReader::RecoverNextState() {
  const uint16_t code = table_.RowStateCode(Row);
  auto found = stateByCode_.find(code);
  // A code no state uses is not an error; NextState and the outputs are left untouched.
  if (found == stateByCode_.end()) return false;
  const TObjRecord* state = found->second;

  NextState = ResetCode;
  CollectedOutputs.fill(std::string());
  OutputBits = 0;
  AddOutputs(*state);

  const TObjRecord* current = state;
  const TObjRecord* decision = nullptr;
  const TObjRecord* result = nullptr;
  // While decision is set the walk stands at that decision, otherwise at the box in current.
  for (size_t steps = 0; !result; ++steps) {
    if (steps > stepLimit_) throw std::runtime_error(kWalkFailed);
    const TExitLinks* links = chart_.ExitLinksOf(decision ? decision : current);
    if (!links) throw std::runtime_error(kWalkFailed);
    const TLinkRecord* toBox = nullptr;
    const TLinkRecord* toDecision = nullptr;
    if (!decision) {
      toBox = links->BoxToBox;
      toDecision = links->BoxToDecision;
    } else {
      auto input = inputIndex_.find(decision->InputName);
      if (input == inputIndex_.end()) throw std::runtime_error(kWalkFailed);
      const uint8_t branch = table_.InputBit(Row, input->second) ? 2 : 1;
      toBox = links->DecisionToBox[branch];
      toDecision = links->DecisionToDecision[branch];
    }
    if (toBox) {
      // Cleared so that the next step follows the oval's own exit.
      decision = nullptr;
      if (toBox->Target->IsCondBox()) {
        AddOutputs(*toBox->Target);
        current = toBox->Target;
      } else {
        // The target state's outputs are not added; they belong to the rows of that state.
        result = toBox->Target;
      }
    } else if (toDecision) {
      decision = toDecision->Target;
    } else {
      throw std::runtime_error(kWalkFailed);
    }
  }

  // Checked before the assignment, so after this error NextState still holds ResetCode.
  if (result->Code < 0 || result->Code > table_.StateMask)
    throw std::runtime_error("The code " + std::to_string(result->Code) + " of state \"" + result->Name +
                             "\" does not fit the state variables");
  NextState = result->Code;
  return true;
}

}  // namespace gant
