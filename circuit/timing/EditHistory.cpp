#include "circuit/timing/EditHistory.h"

#include <stdexcept>
#include <utility>

namespace zelk {

namespace {

bool RecordFitsKind(uint8_t kind, const TEditRecord& record) {
  switch (kind) {
    case ekInitValueBinary:
      return std::holds_alternative<TInitialValueRecord>(record);
    case ekInitValueArray4:
    case ekInitValueArray8:
      return std::holds_alternative<TArrayInitialValueRecord>(record);
    case ekClockGeneratorParams:
      return std::holds_alternative<TClockParamsRecord>(record);
    case ekInitMSFObservedTracks:
    case ekInitMicroObservedTracks:
      return std::holds_alternative<TObservedTracksRecord>(record);
    case ekInsertInput:
      return std::holds_alternative<TInsertRecord>(record);
    case ekMoveInput:
      return std::holds_alternative<TMoveRecord>(record);
    case ekDeleteInput:
      return std::holds_alternative<TDeleteRecord>(record);
    default:
      return false;
  }
}

}  // namespace

void TEditHistory::Add(uint8_t kind, TEditRecord record) {
  if (!RecordFitsKind(kind, record)) throw std::invalid_argument("Edit record does not fit its kind");
  redo_.clear();
  undo_.push_back({kind, std::move(record)});
}

std::string TEditHistory::UndoCaptionOf(uint8_t kind) {
  switch (kind) {
    case ekInitValueBinary:
      return "Undo Initial Binary Value Change";
    case ekInitValueArray4:
      return "Undo Initial Array Value Change (4 bits)";
    case ekInitValueArray8:
      return "Undo Initial Array Value Change (8 bits)";
    case ekClockGeneratorParams:
      return "Undo Clock Parameters Change";
    case ekInitMSFObservedTracks:
      return "Undo Finite State Machine Signal Tracing Change";
    case ekInitMicroObservedTracks:
      return "Undo Micro Computer Signal Tracing Change";
    case ekInsertInput:
      return "Undo Edge Insert|Undo Signal Edge Insert Command";
    case ekMoveInput:
      return "Undo Edge Move|Undo Signal Edge Move Command";
    case ekDeleteInput:
      return "Undo Edge Delete|Undo Signal Edge Delete Command";
    default:
      return "Undo|Undo the previous signal editor operation";
  }
}

std::string TEditHistory::RedoCaptionOf(uint8_t kind) {
  switch (kind) {
    case ekInitValueBinary:
      return "Redo Initial Binary Value Change";
    case ekInitValueArray4:
      return "Redo Initial Array Value Change (4 bits)";
    case ekInitValueArray8:
      return "Redo Initial Array Value Change (8 bits)";
    case ekClockGeneratorParams:
      return "Redo Clock Parameters Change";
    case ekInitMSFObservedTracks:
      return "Redo Finite State Machine Signal Tracing Change";
    case ekInitMicroObservedTracks:
      return "Redo Micro Computer Signal Tracing Change";
    case ekInsertInput:
      return "Redo Edge Insert|Redo Signal Edge Insert Command";
    case ekMoveInput:
      return "Redo Edge Move|Redo Signal Edge Move Command";
    case ekDeleteInput:
      return "Redo Edge Delete|Redo Signal Edge Delete Command";
    default:
      return "Redo|Redo the previous signal editor operation";
  }
}

void TEditHistory::Apply(TEditEntry& entry, bool undo) {
  TTransitions& s = store_;
  switch (entry.Kind) {
    case ekInitValueBinary: {
      auto& r = std::get<TInitialValueRecord>(entry.Record);
      undo ? s.UndoChangeInitialBinaryTransition(r) : s.RedoChangeInitialBinaryTransition(r);
      break;
    }
    case ekInitValueArray4: {
      auto& r = std::get<TArrayInitialValueRecord>(entry.Record);
      undo ? s.UndoChangeInitialArray4Transition(r) : s.RedoChangeInitialArray4Transition(r);
      break;
    }
    case ekInitValueArray8: {
      auto& r = std::get<TArrayInitialValueRecord>(entry.Record);
      undo ? s.UndoChangeInitialArray8Transition(r) : s.RedoChangeInitialArray8Transition(r);
      break;
    }
    case ekClockGeneratorParams: {
      auto& r = std::get<TClockParamsRecord>(entry.Record);
      undo ? s.UndoChangeClockGeneratorParams(r) : s.RedoChangeClockGeneratorParams(r);
      break;
    }
    case ekInitMSFObservedTracks: {
      auto& r = std::get<TObservedTracksRecord>(entry.Record);
      undo ? s.UndoChangeMSFObservedTracks(r) : s.RedoChangeMSFObservedTracks(r);
      break;
    }
    case ekInitMicroObservedTracks: {
      auto& r = std::get<TObservedTracksRecord>(entry.Record);
      undo ? s.UndoChangeMicroObservedTracks(r) : s.RedoChangeMicroObservedTracks(r);
      break;
    }
    case ekInsertInput: {
      auto& r = std::get<TInsertRecord>(entry.Record);
      undo ? s.UndoInsertInputTransition(r) : s.RedoInsertInputTransition(r);
      break;
    }
    case ekMoveInput: {
      auto& r = std::get<TMoveRecord>(entry.Record);
      undo ? s.UndoMoveInputTransition(r) : s.RedoMoveInputTransition(r);
      break;
    }
    case ekDeleteInput: {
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
  Apply(undo_.back(), true);
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return &redo_.back();
}

const TEditEntry* TEditHistory::RedoOneStep() {
  if (redo_.empty()) return nullptr;
  undo_.reserve(undo_.size() + 1);
  Apply(redo_.back(), false);
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return &undo_.back();
}

}  // namespace zelk
