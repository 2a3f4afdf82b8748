#pragma once
// The undo journal of the circuit database: the entries of the edits, newest
// last, each owning its payload, and the rules that keep the journal in
// shape (a selection entry never follows another; a refused push records
// nothing).  It knows the kinds but not what a revert does: that is the
// undo player (UndoPlayer.h), which calls into the journal and never the
// other way round, so the journal stays testable on its own.  Every
// sub-journal of a grouped edit (move, paste, selection delete, timing) is a
// journal too.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/SegmentSets.h"

namespace zelk {

enum class TUndoKind : uint8_t {
  None = 0,  // the last kind of an empty journal
  WireBusInsertion = 1,
  ComponentInsertion = 2,
  SegmentDelete = 3,
  ComponentDelete = 4,
  SelectionDelete = 5,
  MovedSegment = 6,
  MovedComponent = 7,
  Move = 8,
  Paste = 9,
  TextBoxResize = 10,
  TextBoxArrow = 11,
  TextBoxUpdate = 12,
  IntTimer = 13,
  TapIndex = 14,
  TapGroup = 15,
  FlashRom = 16,
  Properties = 17,
  BusIndexes = 19,
  BusLabelFlags = 20,
  BusLabelPosition = 21,
  InitialValue = 22,
  TrackOrder = 23,
  TimingGroup = 24,
  Selection = 25,
  PaperFormat = 26,
};

class TUndoPayload {
 public:
  virtual ~TUndoPayload() = default;
};

struct TUndoEntry {
  TUndoKind Kind = TUndoKind::None;
  std::unique_ptr<TUndoPayload> Payload;  // none for a selection entry
  // Bus names that the edit or its rebuild erased or replaced where buses
  // named alike were joined; the undo gives them back.
  std::vector<TErasedBusName> ErasedNames;
};

// The Edit menu's caption for the undo of a kind ("short|hint").
std::string UndoCaptionOfKind(TUndoKind kind);

class TUndoJournal {
 public:
  using TEntries = std::vector<std::unique_ptr<TUndoEntry>>;

  TUndoJournal() = default;
  TUndoJournal(TUndoJournal&&) noexcept = default;
  TUndoJournal& operator=(TUndoJournal&&) noexcept = default;
  TUndoJournal(const TUndoJournal&) = delete;
  TUndoJournal& operator=(const TUndoJournal&) = delete;
  ~TUndoJournal() { Clear(); }

  // Appends an entry owning Payload; answers its index.
  int Push(TUndoKind kind, std::unique_ptr<TUndoPayload> payload);
  // Notes that the selection changed: with a selection, one selection entry
  // on top (none is added over another); without, a selection entry on top
  // goes.
  // Answers the index of a new entry, else -1.
  int PushSelection(int selectionCount);
  // Drops the entry K places below the newest when it is a selection entry.
  void DropSelectionEntry(int k);
  // Takes Entry out wherever it now lies (a revert may have removed entries
  // below it); false when it is no longer here.
  bool Remove(const TUndoEntry* entry);
  // Drops every entry, the newest first, with all it owns.
  void Clear();

  TUndoKind LastKind() const { return entries_.empty() ? TUndoKind::None : entries_.back()->Kind; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::unique_ptr<TUndoEntry>& back() const { return entries_.back(); }
  const std::unique_ptr<TUndoEntry>& operator[](size_t i) const { return entries_[i]; }
  TEntries::const_iterator begin() const { return entries_.begin(); }
  TEntries::const_iterator end() const { return entries_.end(); }
  TEntries::const_reverse_iterator rbegin() const { return entries_.rbegin(); }
  TEntries::const_reverse_iterator rend() const { return entries_.rend(); }

 private:
  TEntries entries_;  // oldest first
};

}  // namespace zelk
