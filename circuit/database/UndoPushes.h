#pragma once
// The typed pushes of the undo journal: each makes the payload of its kind
// from what an edit hands it and files it.  A push whose record is missing
// refuses with -1 and leaves the journal as it was; else it answers the
// entry's index.  They need the journal alone, never the database, so the
// sub-journal of a grouped edit (move, paste, selection delete, timing) is
// filled the same way as the database's own.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/ModesAndResults.h"
#include "circuit/database/UndoJournal.h"
#include "circuit/database/UndoPayloads.h"

namespace zelk {

int PushUndoWireBusInsertion(TUndoJournal& journal, std::unique_ptr<TInsertedSegmInfo> info);
int PushUndoComponentInsertion(TUndoJournal& journal, std::unique_ptr<TInsertedCompInfo> info);
// The deletions refuse a payload without the object they took out.
int PushUndoSegmentDelete(TUndoJournal& journal, std::unique_ptr<TDeletedSegmInfo> info);
int PushUndoComponentDelete(TUndoJournal& journal, std::unique_ptr<TDeletedCompInfo> info);
int PushUndoSelectionDelete(TUndoJournal& journal, TUndoJournal subJournal, TNamedSegmentList named);
int PushUndoMovedSegment(TUndoJournal& journal, std::unique_ptr<TMovedSegmInfo> info);
int PushUndoMovedComponent(TUndoJournal& journal, std::unique_ptr<TMovedCompInfo> info);
int PushUndoMove(TUndoJournal& journal, TGridPoint offset, TUndoJournal subJournal);
int PushUndoPaste(TUndoJournal& journal, TUndoJournal subJournal);
int PushUndoTextBoxResize(TUndoJournal& journal, TDigitComp* textBox, TGridPoint oldP1, TGridPoint oldP2,
                          const TGridRect& oldBounds);
int PushUndoTextBoxArrow(TUndoJournal& journal, TDigitComp* textBox, int64_t oldTarget, int32_t oldProperties);
int PushUndoTextBoxUpdate(TUndoJournal& journal, TDigitComp* textBox, std::unique_ptr<TAuxRecord> oldData);
int PushUndoIntTimer(TUndoJournal& journal, TDigitComp* timer, int32_t oldPeriod, const std::string& oldName);
int PushUndoTapIndex(TUndoJournal& journal, TDigitComp* tap, const TBusFormat& oldFormat, TTapSequence sequence);
int PushUndoTapGroup(TUndoJournal& journal, TTapGroupArray taps);
// Also needs the firmware it replaces; it replaces a selection entry on top.
int PushUndoFlashRom(TUndoJournal& journal, TDigitComp* board, std::unique_ptr<TVEX8FirmWare> oldFirmware);
int PushUndoProperties(TUndoJournal& journal, TDigitComp* component, int32_t oldClockRateIndex, int32_t oldInitialValue,
                       const std::string& oldName);
int PushUndoBusIndexes(TUndoJournal& journal, std::vector<std::pair<TDigitComp*, int16_t>> pairs);
int PushUndoBusLabelFlags(TUndoJournal& journal, TDigitComp* bus, const TBusFormat& oldFormat);
int PushUndoBusLabelPosition(TUndoJournal& journal, TDigitComp* bus, const TBusFormat& oldFormat);
int PushUndoInitialValue(TUndoJournal& journal, TDigitComp* component, int32_t oldClockRateIndex,
                         int32_t oldInitialValue);
int PushUndoTrackOrder(TUndoJournal& journal, std::vector<TTrackOrderRecord> records, const std::string& name);
int PushUndoTimingGroup(TUndoJournal& journal, TUndoJournal subJournal);
// The journal's own rule for selection entries (TUndoJournal::PushSelection).
inline int PushUndoSelection(TUndoJournal& journal, int selectionCount) {
  return journal.PushSelection(selectionCount);
}
int PushUndoPaperFormat(TUndoJournal& journal, uint8_t oldIndex);

}  // namespace zelk
