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

void TOComponenti::RebuildNetsAndRenumber() { Missing("TOComponenti.RebuildNetsAndRenumber"); }
void TOComponenti::RebuildNetsWithNameRecovery(TNamedSegmentList&) {
  Missing("TOComponenti.RebuildNetsWithNameRecovery");
}
void TOComponenti::UndoInsertNewSegm(TInsertedSegmInfo&) { Missing("TOComponenti.UndoInsertNewSegm"); }
void TOComponenti::UndoInsertActiveComponent(TInsertedCompInfo&) { Missing("TOComponenti.UndoInsertActiveComponent"); }
void TOComponenti::UndoDeleteOneSegment(TDeletedSegmInfo&) { Missing("TOComponenti.UndoDeleteOneSegment"); }
void TOComponenti::UndoDeleteOneComponent(TDeletedCompInfo&) { Missing("TOComponenti.UndoDeleteOneComponent"); }
void TOComponenti::UndoSegmentUnlink(TMovedSegmInfo&) { Missing("TOComponenti.UndoSegmentUnlink"); }
void TOComponenti::UndoComponentUnlink(TMovedCompInfo&) { Missing("TOComponenti.ReconnectComponent"); }
void TOComponenti::UndoMoveSelectedObjects(TGridPoint, TUndoJournal&) {
  Missing("TOComponenti.UndoMoveSelectedObjects");
}
void TOComponenti::UndoPasteObjectGroup(TUndoJournal&) { Missing("TOComponenti.UndoPasteObjectGroup"); }
std::unique_ptr<TDigitComp> TOComponenti::UnconnectSegment(TDigitComp&, std::array<TInfoPinDel, 2>&) {
  Missing("TOComponenti.UnconnectSegment");
}
std::unique_ptr<TDigitComp> TOComponenti::UnconnectDeleteComponent(TDigitComp&, TInfoPin_CompDel&) {
  Missing("TOComponenti.UnconnectDeleteComponent");
}

}  // namespace zelk
