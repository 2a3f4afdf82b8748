#pragma once
// Named input sequences and the stored track order of a circuit.  Both are
// kept by the circuit database (saved with the circuit) and used by the
// timing diagram; they depend on nothing else.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelk {

// One stored sequence of one bit of one input component: the edges after the
// track's first item as packed time deltas.
struct TInputVector {
  std::string Name;  // compared without regard to case
  int32_t BitIndex = -1;
  int32_t ClockRateIndex = -1;
  int32_t InitialValue = 0;
  int32_t UnitsFlag = 0;  // 0: entries count picoseconds, 1: nanoseconds
  std::vector<uint32_t> Entries;
};

// A component's sequences; the component record owns the list and its vectors.
using TInputVectorList = std::vector<std::unique_ptr<TInputVector>>;

// One track of the stored track order.
struct TTrackOrderRecord {
  uint64_t ObjectID = 0;
  uint32_t MaskLow = 0;
  uint32_t MaskHigh = 0;
  uint32_t ZoomAndFlags = 1;  // low 16 bits vertical zoom 1..16; bit 16: grid off
};

// The stored track order; its name is the start-up input sequence.
class TVerticalList {
 public:
  std::string Name;

  void Clear() { records_.clear(); }
  // Gives Target this list's name and appends a copy of every record.
  void CopyTo(TVerticalList* target) const {
    if (!target) return;
    target->Name = Name;
    target->records_.insert(target->records_.end(), records_.begin(), records_.end());
  }
  int Count() const { return static_cast<int>(records_.size()); }
  const TTrackOrderRecord& Item(int i) const { return records_.at(static_cast<size_t>(i)); }
  TTrackOrderRecord& Item(int i) { return records_.at(static_cast<size_t>(i)); }
  void Add(const TTrackOrderRecord& record) { records_.push_back(record); }
  const std::vector<TTrackOrderRecord>& Records() const { return records_; }

 private:
  std::vector<TTrackOrderRecord> records_;
};

}  // namespace zelk
