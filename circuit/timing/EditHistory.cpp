/*
 * Checks, captions and replays the edits of the input waveforms. An edit enters through Add, which
 * matches the record's type to its kind, so Apply can later unpack the record by kind alone.
 * UndoOneStep and RedoOneStep hand the last entry of one list to Apply, which calls the matching
 * method of the transition store, and then move the entry to the end of the other list. Both lists
 * work as stacks, so edits are replayed in the reverse of the order in which they were undone.
 */
#include "circuit/timing/EditHistory.h"

#include <stdexcept>
#include <utility>

namespace zelk {

namespace {

// Tells whether the variant holds the alternative that Apply will ask for. The 4-bit and 8-bit
// array kinds share one record type, so the kind is what tells the widths apart. None falls to the
// default and is refused, which keeps such entries out of the lists.
bool RecordFitsKind(TEditKind kind, const TEditRecord& record) {
  switch (kind) {
    case TEditKind::InitValueBinary:
      return std::holds_alternative<TInitialValueRecord>(record);
    case TEditKind::InitValueArray4:
    case TEditKind::InitValueArray8:
      return std::holds_alternative<TArrayInitialValueRecord>(record);
    case TEditKind::ClockGeneratorParams:
      return std::holds_alternative<TClockParamsRecord>(record);
    case TEditKind::InitMSFObservedTracks:
    case TEditKind::InitMicroObservedTracks:
      return std::holds_alternative<TObservedTracksRecord>(record);
    case TEditKind::InsertInput:
      return std::holds_alternative<TInsertRecord>(record);
    case TEditKind::MoveInput:
      return std::holds_alternative<TMoveRecord>(record);
    case TEditKind::DeleteInput:
      return std::holds_alternative<TDeleteRecord>(record);
    default:
      return false;
  }
}

}  // namespace

void TEditHistory::Add(TEditKind kind, TEditRecord record) {
  // The check comes before the redo list is cleared, so a refused record leaves both lists as they
  // were.
  if (!RecordFitsKind(kind, record)) throw std::invalid_argument("Edit record does not fit its kind");
  redo_.clear();
  undo_.push_back({kind, std::move(record)});
}

std::string TEditHistory::UndoCaptionOf(TEditKind kind) {
  switch (kind) {
    case TEditKind::InitValueBinary:
      return "Undo Initial Binary Value Change";
    case TEditKind::InitValueArray4:
      return "Undo Initial Array Value Change (4 bits)";
    case TEditKind::InitValueArray8:
      return "Undo Initial Array Value Change (8 bits)";
    case TEditKind::ClockGeneratorParams:
      return "Undo Clock Parameters Change";
    case TEditKind::InitMSFObservedTracks:
      return "Undo Finite State Machine Signal Tracing Change";
    case TEditKind::InitMicroObservedTracks:
      return "Undo Micro Computer Signal Tracing Change";
    case TEditKind::InsertInput:
      return "Undo Edge Insert|Undo Signal Edge Insert Command";
    case TEditKind::MoveInput:
      return "Undo Edge Move|Undo Signal Edge Move Command";
    case TEditKind::DeleteInput:
      return "Undo Edge Delete|Undo Signal Edge Delete Command";
    // None lands here, which is what UndoCaption passes when the undo list is empty.
    default:
      return "Undo|Undo the previous signal editor operation";
  }
}

std::string TEditHistory::RedoCaptionOf(TEditKind kind) {
  switch (kind) {
    case TEditKind::InitValueBinary:
      return "Redo Initial Binary Value Change";
    case TEditKind::InitValueArray4:
      return "Redo Initial Array Value Change (4 bits)";
    case TEditKind::InitValueArray8:
      return "Redo Initial Array Value Change (8 bits)";
    case TEditKind::ClockGeneratorParams:
      return "Redo Clock Parameters Change";
    case TEditKind::InitMSFObservedTracks:
      return "Redo Finite State Machine Signal Tracing Change";
    case TEditKind::InitMicroObservedTracks:
      return "Redo Micro Computer Signal Tracing Change";
    case TEditKind::InsertInput:
      return "Redo Edge Insert|Redo Signal Edge Insert Command";
    case TEditKind::MoveInput:
      return "Redo Edge Move|Redo Signal Edge Move Command";
    case TEditKind::DeleteInput:
      return "Redo Edge Delete|Redo Signal Edge Delete Command";
    default:
      return "Redo|Redo the previous signal editor operation";
  }
}

// The entry is passed by mutable reference because the store works on the record itself. Each
// std::get names the type that RecordFitsKind demanded for that kind; a new kind needs a matching
// case in both switches, or Add refuses it.
void TEditHistory::Apply(TEditEntry& entry, TEditStep step) {
  TTransitions& s = store_;
  const bool undo = step == TEditStep::Undo;
  switch (entry.Kind) {
    case TEditKind::InitValueBinary: {
      auto& r = std::get<TInitialValueRecord>(entry.Record);
      undo ? s.UndoChangeInitialBinaryTransition(r) : s.RedoChangeInitialBinaryTransition(r);
      break;
    }
    case TEditKind::InitValueArray4: {
      auto& r = std::get<TArrayInitialValueRecord>(entry.Record);
      undo ? s.UndoChangeInitialArray4Transition(r) : s.RedoChangeInitialArray4Transition(r);
      break;
    }
    case TEditKind::InitValueArray8: {
      auto& r = std::get<TArrayInitialValueRecord>(entry.Record);
      undo ? s.UndoChangeInitialArray8Transition(r) : s.RedoChangeInitialArray8Transition(r);
      break;
    }
    case TEditKind::ClockGeneratorParams: {
      auto& r = std::get<TClockParamsRecord>(entry.Record);
      undo ? s.UndoChangeClockGeneratorParams(r) : s.RedoChangeClockGeneratorParams(r);
      break;
    }
    case TEditKind::InitMSFObservedTracks: {
      auto& r = std::get<TObservedTracksRecord>(entry.Record);
      undo ? s.UndoChangeMSFObservedTracks(r) : s.RedoChangeMSFObservedTracks(r);
      break;
    }
    case TEditKind::InitMicroObservedTracks: {
      auto& r = std::get<TObservedTracksRecord>(entry.Record);
      undo ? s.UndoChangeMicroObservedTracks(r) : s.RedoChangeMicroObservedTracks(r);
      break;
    }
    case TEditKind::InsertInput: {
      auto& r = std::get<TInsertRecord>(entry.Record);
      undo ? s.UndoInsertInputTransition(r) : s.RedoInsertInputTransition(r);
      break;
    }
    case TEditKind::MoveInput: {
      auto& r = std::get<TMoveRecord>(entry.Record);
      undo ? s.UndoMoveInputTransition(r) : s.RedoMoveInputTransition(r);
      break;
    }
    case TEditKind::DeleteInput: {
      auto& r = std::get<TDeleteRecord>(entry.Record);
      undo ? s.UndoDeleteInputTransition(r) : s.RedoDeleteInputTransition(r);
      break;
    }
    default:
      break;
  }
}

const TEditEntry* TEditHistory::UndoOneStep() {
  if (undo_.empty()) return nullptr;
  // A failure leaves the entry where it was, so the lists keep describing
  // the tracks; the room for the move is there before anything changes.
  redo_.reserve(redo_.size() + 1);
  // The entry is applied while it still sits in the undo list. With edits A and B done, the first
  // call undoes B and the second A, leaving the redo list as B, A, so a redo starts with A again.
  Apply(undo_.back(), TEditStep::Undo);
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  // The pointer refers to an element of the redo list, so it holds until that list is next
  // changed, for instance by Add, a redo or a clear.
  return &redo_.back();
}

const TEditEntry* TEditHistory::RedoOneStep() {
  if (redo_.empty()) return nullptr;
  // Reserving first means that the push after Apply needs no new storage; running out of memory
  // therefore shows up before the store has changed a track.
  undo_.reserve(undo_.size() + 1);
  Apply(redo_.back(), TEditStep::Redo);
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return &undo_.back();
}

}  // namespace zelk
