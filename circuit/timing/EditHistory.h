#pragma once
// The edit undo and redo lists of the timing diagram's input waveforms.
// Each entry keeps the edit record that the transition store filled; the
// record owns the clusters that are out of their track at that moment (the
// deleted edges of a done delete, the inserted edges of an undone insert,
// the first edges an initial-value change removed), so clearing a list frees
// exactly those.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "circuit/timing/TransitionStore.h"

namespace zelk {

// A step through the edit history: back (undo) or forward again (redo).
enum class TEditStep : uint8_t { Undo, Redo };

// Entry kinds.
enum class TEditKind : uint8_t {
  None = 0,
  InitValueBinary = 1,
  InitValueArray4 = 2,
  InitValueArray8 = 3,
  ClockGeneratorParams = 4,
  InitMSFObservedTracks = 5,
  InitMicroObservedTracks = 6,
  InsertInput = 7,
  MoveInput = 8,
  DeleteInput = 9,
};

using TEditRecord = std::variant<TInitialValueRecord, TArrayInitialValueRecord, TClockParamsRecord,
                                 TObservedTracksRecord, TInsertRecord, TMoveRecord, TDeleteRecord>;

struct TEditEntry {
  TEditKind Kind = TEditKind::None;
  TEditRecord Record;
};

class TEditHistory {
 public:
  explicit TEditHistory(TTransitions& store) : store_(store) {}

  // A new edit: the redo list is emptied and the entry appended to the undo
  // list.  The record's type must fit the kind.
  void Add(TEditKind kind, TEditRecord record);

  bool UndoEmpty() const { return undo_.empty(); }
  bool RedoEmpty() const { return redo_.empty(); }
  TEditKind LastUndoKind() const { return undo_.empty() ? TEditKind::None : undo_.back().Kind; }
  TEditKind LastRedoKind() const { return redo_.empty() ? TEditKind::None : redo_.back().Kind; }
  // Action caption and hint, separated by "|" where the kind has a hint.
  static std::string UndoCaptionOf(TEditKind kind);
  static std::string RedoCaptionOf(TEditKind kind);
  std::string UndoCaption() const { return UndoCaptionOf(LastUndoKind()); }
  std::string RedoCaption() const { return RedoCaptionOf(LastRedoKind()); }

  // Undoes the last edit through the store and moves its entry to the redo
  // list; returns that entry (for the caller's own follow-up, such as the
  // simulator's start values), or none when the list is empty.  When the
  // store's undo fails the entry stays at the end of the undo list and the
  // error is raised again.
  const TEditEntry* UndoOneStep();
  // The mirror image.
  const TEditEntry* RedoOneStep();

  void ClearUndo() { undo_.clear(); }
  void ClearRedo() { redo_.clear(); }
  // The undo list first, then the redo list.
  void Clear() {
    ClearUndo();
    ClearRedo();
  }
  const std::vector<TEditEntry>& UndoList() const { return undo_; }
  const std::vector<TEditEntry>& RedoList() const { return redo_; }

 private:
  void Apply(TEditEntry& entry, TEditStep step);

  TTransitions& store_;
  std::vector<TEditEntry> undo_;
  std::vector<TEditEntry> redo_;
};

}  // namespace zelk
