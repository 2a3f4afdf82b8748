// The undo journal's entries and the captions of their kinds.

#include "circuit/database/UndoJournal.h"

#include <algorithm>
#include <iterator>

namespace zelk {

int TUndoJournal::Push(uint8_t kind, std::unique_ptr<TUndoPayload> payload) {
  auto entry = std::make_unique<TUndoEntry>();
  entry->Kind = kind;
  entry->Payload = std::move(payload);
  entries_.push_back(std::move(entry));
  return static_cast<int>(entries_.size()) - 1;
}

int TUndoJournal::PushSelection(int selectionCount) {
  if (selectionCount <= 0) {
    DropSelectionEntry(0);
    return -1;
  }
  if (LastKind() == ukSelection) return -1;
  return Push(ukSelection, nullptr);
}

void TUndoJournal::DropSelectionEntry(int k) {
  if (k < 0 || static_cast<int>(entries_.size()) <= k) return;
  const size_t at = entries_.size() - 1 - static_cast<size_t>(k);
  if (entries_[at]->Kind == ukSelection) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool TUndoJournal::Remove(const TUndoEntry* entry) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [entry](const std::unique_ptr<TUndoEntry>& x) { return x.get() == entry; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

void TUndoJournal::Clear() {
  // Each entry frees what it owns: the objects an operation took out of the
  // circuit, sub-journals, saved records.  References to objects still in
  // the circuit are left alone.
  while (!entries_.empty()) entries_.pop_back();
}

std::string UndoCaptionOfKind(uint8_t kind) {
  switch (kind) {
    case 1: return "Undo Wire/Bus Insertion|Undo Wire/Bus Insertion";
    case 2: return "Undo Component Insertion|Undo Component Insertion";
    case 3: return "Undo Wire/Bus Delete|Undo Wire/Bus Delete";
    case 4: return "Undo Component Delete|Undo Component Delete";
    case 5: return "Undo Selection Delete|Undo Circuit Selection Delete";
    case 8: return "Undo Move|Undo Circuit Selection Move";
    case 9: return "Undo Paste|Undo Circuit Paste";
    case 10: return "Undo Resize|Undo Text Box Resize";
    case 11: return "Undo Set Arrow|Undo Text Box Set Arrow";
    case 12: return "Undo Text Box Update|Undo Text Box Update";
    case 13: return "Undo Interrupt Timer Changes|Undo Interrupt Timer Changes";
    case 14: return "Undo Bus Tap Wire Index Change|Undo Bus Tap Wire Index Change";
    case 15: return "Undo Tap Group Wire Indexes Change|Undo Tap Group Wire Indexes Change";
    case 16: return "Undo Load ROM|Undo Load VEX8 Flash ROM";
    case 17: return "Undo Component Properties Change|Undo Component Properties Change";
    case 19: return "Undo Bus Indexes Change|Undo Bus Indexes Change";
    case 20: return "Undo Bus Label On/Off|Undo Bus Label On/Off";
    case 21: return "Undo Bus Label Position Change|Undo Bus Label Position Change";
    case 24: return "Undo Timing Diagram Change|Undo Timing Diagram Signal Property Changes";
    case 25: return "Undo Selection|Undo Selection";
    case 26: return "Undo Paper Format Changes";
    default: return "Undo|Undo the previous operation";
  }
}

}  // namespace zelk
