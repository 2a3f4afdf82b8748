// Steps of the editing operations that the database core calls but that are
// built with those operations (netlist rebuild, unlink and relink of
// deletions and moves, the reverts of insertion, deletion, move, paste,
// taps, timers, bus indexes and firmware).  Until then they report that
// they are missing instead of doing half the work.

#include "TracedError.h"
#include "UComponenti.h"

namespace zelk {

namespace {

[[noreturn]] void Missing(const char* trace) {
  throw platform::TracedError(platform::WithTrace(trace, "This operation is not available in this build"));
}

}  // namespace

void TOComponenti::UndoMoveSelectedObjects(TGridPoint, TUndoJournal&) {
  Missing("TOComponenti.UndoMoveSelectedObjects");
}
void TOComponenti::UndoPasteObjectGroup(TUndoJournal&) { Missing("TOComponenti.UndoPasteObjectGroup"); }

}  // namespace zelk
