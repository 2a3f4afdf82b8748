/*
 * Keeps reference-counted state-machine records in a plain list searched front to back by name, so
 * the first match is the one counted. Register and AddRef raise a count, Release lowers it and
 * gives up the record at zero, and Store puts such a record back with its count unchanged.
 */
#include "circuit/database/StateMachineLibrary.h"

#include "circuit/database/SegmentSets.h"

namespace zelk {

TFSMstream* TStateMachineLibrary::Lookup(const std::string& name) const {
  for (const auto& e : entries_)
    if (SameTextIgnoringCase(e->Name, name)) return e.get();
  return nullptr;
}

bool TStateMachineLibrary::Register(TFSMstream& record) {
  if (TFSMstream* e = Lookup(record.Name)) {
    ++e->RefCount;
    record.RefCount = e->RefCount;
    return true;
  }
  record.RefCount = 1;
  entries_.push_back(std::make_unique<TFSMstream>(record));
  return false;
}

void TStateMachineLibrary::Store(std::unique_ptr<TFSMstream> record) {
  if (record) entries_.push_back(std::move(record));
}

std::unique_ptr<TFSMstream> TStateMachineLibrary::Release(const std::string& name, TFSMstream** entry) {
  if (entry) *entry = nullptr;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!SameTextIgnoringCase((*it)->Name, name)) continue;
    if (entry) *entry = it->get();
    if (--(*it)->RefCount > 0) return nullptr;
    // Moving the owner out leaves the record at its address, so a pointer given through entry
    // stays valid just as long as the caller keeps the returned owner.
    std::unique_ptr<TFSMstream> removed = std::move(*it);
    entries_.erase(it);
    return removed;
  }
  return nullptr;
}

void TStateMachineLibrary::AddRef(const std::string& name) {
  if (TFSMstream* e = Lookup(name)) ++e->RefCount;
}

TFSMstream* TStateMachineLibrary::Get(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return entries_[static_cast<size_t>(index)].get();
}

void TStateMachineLibrary::Purge() {
  // Going from the back, an erase shifts only entries already examined.
  for (size_t i = entries_.size(); i-- > 0;)
    if (entries_[i]->RefCount == 0) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
}

int TStateMachineLibrary::CountToSave() const {
  int n = 0;
  for (const auto& e : entries_)
    if (e->RefCount > 0) ++n;
  return n;
}

}  // namespace zelk
