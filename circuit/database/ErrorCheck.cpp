/*
 * Walks the nets and then the components of a circuit, numbering each issue as it is met. With a
 * negative index the texts go out as events; otherwise the walk stops at the wanted issue and
 * selects its objects. The number is the running sum of both counts, so changing the order of the
 * checks renumbers the issues in both uses alike. SelectErrorItem empties the old selection before
 * it starts the walk.
 */
#include "circuit/database/ErrorCheck.h"

#include <cstdio>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

namespace {

// Text beyond 159 characters is cut off, and a pattern with a single %d ignores b.
std::string Format(const char* pattern, int a, int b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

// The data inputs of a state-machine block beyond its machine's inputs
// have no pin on the symbol: they are not floating.
bool FSMInputUnused(const TDigitComp& block, size_t slot) {
  const TFSMBlockData* data = FSMBlockDataOf(block);
  // Without an interpreter the number of inputs is unknown, so the pin is checked like an ordinary
  // one.
  if (!data || !data->Interpreter) return false;
  const int inputs = data->Interpreter->InputCount;
  const int position = static_cast<int>(slot);
  // Inputs 1 to 4 sit in slots 3 to 6, inputs 5 to 8 in slots 11 to 14. A machine with 5 inputs
  // uses 3 to 6 and 11, so 12 to 14 are unused.
  if (position >= 3 && position <= 6) return position > inputs + 2;
  if (position >= 11 && position <= 14) return position > inputs + 6;
  return false;
}

}  // namespace

void GlobalErrorCheck(TCircuitDatabase& db, int32_t& errors, int32_t& warnings, int32_t index) {
  errors = 0;
  warnings = 0;
  try {
    const bool selecting = index >= 0;
    // Counts the issue and reports or selects it; true when the walk stops.
    auto issue = [&](bool error, const std::string& text, auto&& select) {
      (error ? errors : warnings) += 1;
      const int32_t number = errors + warnings;
      if (!selecting) {
        db.Events().CheckMessage(text, number);
        return false;
      }
      // The index is 0-based and the numbers start at 1: index 2 passes over two issues and
      // selects the third.
      if (number != index + 1) return false;
      select();
      return true;
    };

    for (const auto& net : db.Netlist().Nets()) {
      if (!net) continue;
      int drivers = 0;
      int loads = 0;
      for (const TNetMember& m : net->Members) {
        if (TBasicObject::IsOutputPinID(m.MemberID)) ++drivers;
        if (m.Object && !m.Object->IsSegment() && TBasicObject::IsInputPinID(m.MemberID)) ++loads;
      }
      TNetRecord& n = *net;
      // The branches exclude one another, so a net yields at most one issue: with neither driver
      // nor load it is reported as floating, not also as driving nothing.
      if (drivers == 0) {
        if (issue(false, Format("Warning: netlist (%d) is floating", n.Number), [&] { db.SelectNetSegments(n); }))
          return;
      } else if (drivers > 1) {
        if (issue(true, Format("Error: Two or more outputs connected to the same netlist (%d)", n.Number), [&] {
              db.SelectNetSegments(n);
              db.SelectNetDrivers(n);
            }))
          return;
      } else if (loads == 0) {
        if (issue(false, Format("Warning: netlist (%d) is unuseful, it drives no component", n.Number),
                  [&] { db.SelectNetSegments(n); }))
          return;
      }
    }

    for (TDigitComp* c : db.CategoryObjects(TIterCategory::Components)) {
      auto selectIt = [&] { db.SelectObject(c); };
      if (c->Kind == kindVEX8) {
        if (TVEX8Computer* window = BoardWindowOf(*c))
          if (!window->IsProgramLoaded() || window->GetInstructionCount() == 0)
            if (issue(true, "Error: VEX8 ROM not loaded (unpredictable behaviour could result)!", selectIt)) return;
      }
      if (!c->PinTable) continue;
      const TCompPinArray& pins = *c->PinTable;
      for (size_t slot = 0; slot < pins.size(); ++slot) {
        // Only pins drawn on the symbol can be linked: the further records
        // of a bus pin have no position.
        if (pins[slot].Direction != TPinDirection::Input || !pins[slot].HasPosition()) continue;
        // A slot past the end of Links counts as unlinked, just like a link of 0.
        if (slot < c->Links.size() && c->Links[slot] != 0) continue;
        if (c->Kind == kindFSM && FSMInputUnused(*c, slot)) continue;
        if (issue(false,
                  Format("Warning: input pin (%d) of component (%d) is floating", static_cast<int>(slot),
                         TBasicObject::GetIDNumber(c->ID)),
                  selectIt))
          return;
      }
    }
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseGlobalErrorCheck));
  }
}

// The selection list is emptied without an event: the only count reported
// is that of the issue's objects.
void TCircuitDatabase::SelectErrorItem(int32_t index) {
  selection_.Clear();
  for (int i = 0; i < ItemCount(); ++i) ItemAt(i)->Selected = false;
  int32_t errors = 0, warnings = 0;
  // An index past the last issue lets the walk run to its end without selecting anything.
  GlobalErrorCheck(*this, errors, warnings, index);
  Events().SelectionCount(SelectionCount());
  PushUndoSelection(undo_, SelectionCount());
}

}  // namespace zelk
