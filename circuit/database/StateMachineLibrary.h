#pragma once
// The state-machine files embedded in a circuit, one entry per file name.
// An entry counts the blocks (and pending pastes) that use it; it stays in
// the library while that count is above zero, and only counted entries are
// written with the circuit.  Names are compared without regard to the case
// of ASCII letters, so "Traffic" and "TRAFFIC" name one entry.  Entries are
// owned here until Release hands one back at count zero; the file contents
// are shared with the blocks' copies and never freed by hand.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelk {

// One compiled state-machine file embedded in the circuit.  Copies share the
// contents.
struct TFSMstream {
  std::string Name;
  double FileDate = 0;
  int32_t Size = 0;
  std::shared_ptr<std::vector<uint8_t>> Contents;
  int32_t RefCount = 0;
};
using TFSMLibrary = std::vector<std::unique_ptr<TFSMstream>>;

class TStateMachineLibrary {
 public:
  // The entry of that name, none when absent.
  TFSMstream* Lookup(const std::string& name) const;
  bool Contains(const std::string& name) const { return Lookup(name) != nullptr; }
  // One reference more to the entry of Record's name, or a new entry (a copy
  // of Record) with one reference; Record gets the entry's count.  True when
  // the entry existed.
  bool Register(TFSMstream& record);
  // Takes an entry back as it is (count included), e.g. from an undo payload.
  void Store(std::unique_ptr<TFSMstream> record);
  // One reference less to the entry of that name (Entry receives it, none
  // when absent); at count 0 it leaves the library and is handed back.
  std::unique_ptr<TFSMstream> Release(const std::string& name, TFSMstream** entry = nullptr);
  void AddRef(const std::string& name);

  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry at Index in the order stored, none outside 0..Count-1.
  TFSMstream* Get(int index) const;
  const TFSMLibrary& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }
  // Drops the entries no block refers to.
  void Purge();
  // The entries a save writes: those with references.
  int CountToSave() const;

 private:
  TFSMLibrary entries_;
};

}  // namespace zelk
