// The undo journal's entries and the captions of their kinds.

#include "circuit/database/UndoJournal.h"

#include <algorithm>
#include <iterator>

namespace zelk {

// Keeps owned entries in a vector with the newest at the back, so an entry's index holds until one
// before it is erased. Push appends without any check, while PushSelection applies the rule for
// selection entries on top of it. Entries leave by depth from the top, by address or all together,
// and leaving destroys them with their payloads. The captions are a plain lookup by kind that
// reads no journal.
int TUndoJournal::Push(TUndoKind kind, std::unique_ptr<TUndoPayload> payload) {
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
  // Only the top entry is looked at. Over a single Paste entry, a count of 3 adds an entry and
  // answers 1; a second call with 5 answers -1 and the size stays 2.
  if (LastKind() == TUndoKind::Selection) return -1;
  return Push(TUndoKind::Selection, nullptr);
}

void TUndoJournal::DropSelectionEntry(int k) {
  if (k < 0 || static_cast<int>(entries_.size()) <= k) return;
  // With 5 entries and k = 1 this gives 5 - 1 - 1 = 3, the second newest. The range test above
  // keeps the unsigned subtraction from wrapping, also on an empty journal.
  const size_t at = entries_.size() - 1 - static_cast<size_t>(k);
  if (entries_[at]->Kind == TUndoKind::Selection) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
}

// Entries are matched by address and the pointer is not followed. After true the entry is
// destroyed, so the caller's pointer must not be used again.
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

std::string UndoCaptionOfKind(TUndoKind kind) {
  switch (kind) {
    case TUndoKind::WireBusInsertion:
      return "Undo Wire/Bus Insertion|Undo Wire/Bus Insertion";
    case TUndoKind::ComponentInsertion:
      return "Undo Component Insertion|Undo Component Insertion";
    case TUndoKind::SegmentDelete:
      return "Undo Wire/Bus Delete|Undo Wire/Bus Delete";
    case TUndoKind::ComponentDelete:
      return "Undo Component Delete|Undo Component Delete";
    case TUndoKind::SelectionDelete:
      return "Undo Selection Delete|Undo Circuit Selection Delete";
    case TUndoKind::Move:
      return "Undo Move|Undo Circuit Selection Move";
    case TUndoKind::Paste:
      return "Undo Paste|Undo Circuit Paste";
    case TUndoKind::TextBoxResize:
      return "Undo Resize|Undo Text Box Resize";
    case TUndoKind::TextBoxArrow:
      return "Undo Set Arrow|Undo Text Box Set Arrow";
    case TUndoKind::TextBoxUpdate:
      return "Undo Text Box Update|Undo Text Box Update";
    case TUndoKind::IntTimer:
      return "Undo Interrupt Timer Changes|Undo Interrupt Timer Changes";
    case TUndoKind::TapIndex:
      return "Undo Bus Tap Wire Index Change|Undo Bus Tap Wire Index Change";
    case TUndoKind::TapGroup:
      return "Undo Tap Group Wire Indexes Change|Undo Tap Group Wire Indexes Change";
    case TUndoKind::FlashRom:
      return "Undo Load ROM|Undo Load VEX8 Flash ROM";
    case TUndoKind::Properties:
      return "Undo Component Properties Change|Undo Component Properties Change";
    case TUndoKind::BusIndexes:
      return "Undo Bus Indexes Change|Undo Bus Indexes Change";
    case TUndoKind::BusLabelFlags:
      return "Undo Bus Label On/Off|Undo Bus Label On/Off";
    case TUndoKind::BusLabelPosition:
      return "Undo Bus Label Position Change|Undo Bus Label Position Change";
    case TUndoKind::TimingGroup:
      return "Undo Timing Diagram Change|Undo Timing Diagram Signal Property Changes";
    case TUndoKind::Selection:
      return "Undo Selection|Undo Selection";
    case TUndoKind::PaperFormat:
      return "Undo Paper Format Changes";
    // None, the kind of an empty journal, ends here, as do MovedSegment, MovedComponent,
    // InitialValue and TrackOrder, which have no caption of their own.
    default:
      return "Undo|Undo the previous operation";
  }
}

}  // namespace zelk
