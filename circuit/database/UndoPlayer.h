#pragma once
// Plays the undo journal back on the circuit: takes back the newest entry by
// its kind and drops it.  The reverts here work through the database's public
// interface alone; those of taps, timers and firmware stay with their edits
// and are called from the dispatcher.  The player keeps nothing but the
// database it is given, so one is made where it is needed.  Below it, the
// edits that record their own entry.

#include <cstdint>
#include <string>

#include "circuit/database/UndoJournal.h"
#include "circuit/database/UndoPayloads.h"

namespace zelk {

class TCircuitDatabase;

class TUndoPlayer {
 public:
  explicit TUndoPlayer(TCircuitDatabase& db) : db_(db) {}

  // Takes back the newest entry of Journal (the database's own or a
  // sub-journal) and drops it, also when the revert failed (reported through
  // the host).  Nothing happens while a run holds the circuit.
  void UndoOneStep(TUndoJournal& journal);
  // Only when the newest entry is of that kind; false leaves everything.
  bool UndoIfLastKind(TUndoKind kind, TUndoJournal& journal);
  // Takes back one entry by its kind; the caller guards and drops it.
  void RevertEntry(TUndoEntry& entry);

  void UndoSelectionDelete(TSelectionDeleteInfo& info);
  void UndoChangeCompProperties(TPropCompInfo& info);
  void UndoInitialValue(TInitialValueInfo& info);
  void UndoTrackOrder(TTimingVerticalListInfo& info);
  void UndoTimingGroup(TTimingGroupInfo& info);
  void UndoChangeBusLabelFlags(TBusFormatInfo& info);
  void UndoChangeBusLabelPosition(TBusFormatInfo& info);
  void UndoResizeTextBox(TTextBoxResizeInfo& info);
  void UndoTextBoxArrow(TTextBoxArrowInfo& info);
  void UndoUpdateTextBox(TTextBoxUpdateInfo& info);

  // Reverts of the editing operations, kept beside their edits
  // (CircuitDatabaseInsert.cpp, ...Segments.cpp, ...Delete.cpp, ...Move.cpp,
  // ...Paste.cpp).  A revert that cannot take its edit back throws.
  void UndoInsertNewSegm(TInsertedSegmInfo& info);
  void UndoInsertActiveComponent(TInsertedCompInfo& info);
  void UndoDeleteOneSegment(TDeletedSegmInfo& info);
  void UndoDeleteOneComponent(TDeletedCompInfo& info);
  // A moved object back at its old place, relinked as it was cut.
  void UndoSegmentUnlink(TMovedSegmInfo& info);
  void UndoComponentUnlink(TMovedCompInfo& info);
  void UndoMoveSelectedObjects(TGridPoint offset, TUndoJournal& subJournal);
  void UndoPasteObjectGroup(TUndoJournal& subJournal);

 private:
  TCircuitDatabase& db_;
};

// Edits that record their own entry, through the database's public interface.
// A selection entry for the database's present selection (the journal's rule
// for selection entries applies).
void PushSelectionUndo(TCircuitDatabase& db);
// False when nothing differs or a run holds the circuit (then nothing is
// recorded).
bool ChangeCompProperties(TCircuitDatabase& db, TDigitComp* component, const std::string& name, int32_t clockRateIndex,
                          int32_t initialValue);
// Parts of a timing edit, recorded in its sub-journal.
void SetInitialValueWithUndo(TUndoJournal& journal, TDigitComp* component, int32_t clockRateIndex,
                             int32_t initialValue);
void ReplaceTrackOrderWithUndo(TCircuitDatabase& db, TUndoJournal& journal, const TVerticalList& newOrder);

}  // namespace zelk
