// The selection list and the flags of the objects it lists.

#include "circuit/database/Selection.h"

#include "circuit/database/CircuitDatabase.h"

namespace zelk {

bool TSelectionList::Select(TDigitComp* o) {
  if (!o || !Add(o)) return false;
  o->Selected = true;
  return true;
}

void TSelectionList::Deselect(TDigitComp* o) {
  if (!o) return;
  o->Selected = false;
  Remove(o);
}

bool TSelectionList::Toggle(TDigitComp* o) {
  if (!o) return false;
  if (Contains(o)) {
    Deselect(o);
    return false;
  }
  return Select(o);
}

int TSelectionList::DeselectAll() {
  const int former = static_cast<int>(items_.size());
  for (TDigitComp* o : items_) o->Selected = false;
  Clear();
  return former;
}

}  // namespace zelk
