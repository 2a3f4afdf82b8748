#pragma once
// Named input sequences and the stored track order of a circuit.  Both are
// kept by the circuit database (saved with the circuit) and used by the
// timing diagram; they depend on nothing else.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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

// A stored sequence or its file block breaks the format.
class EInputVectorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The latest time a stored edge may reach: the maximum simulation time
// (48 hours) in picoseconds.
constexpr int64_t kMaxInputVectorTime = 172800000000000000;
// Rows of the clock-rate table.
constexpr int32_t kInputVectorRateRows = 271;

// Packing of edges: the time since the previous edge (the first since 0).
// A delta up to 7FFFFFFFh is one entry; a larger one is two: (delta shr 32)
// or 80000000h, then its low 32 bits.
void PackInputDelta(uint64_t delta, std::vector<uint32_t>& entries);
// The edge times of Vector in picoseconds (nanosecond entries scaled).
// Throws EInputVectorError when a high word has no low word, or an edge
// lies beyond kMaxInputVectorTime or is not after the edge before it (only
// the first edge may lie at 0).
std::vector<int64_t> UnpackInputTimes(const TInputVector& vector);
// Checks a vector read from a file: bit index -1..8, clock-rate row -1..270,
// units flag 0 or 1, and its entries as UnpackInputTimes does.
void CheckInputVector(const TInputVector& vector);

// Reads little-endian fields from a block of bytes; every read checks what
// remains and throws EInputVectorError when the block is too short.
class TByteReader {
 public:
  TByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Remaining() const { return size_ - pos_; }
  size_t Position() const { return pos_; }
  int32_t ReadInt32();
  int64_t ReadInt64();
  std::string ReadBytes(size_t count);

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

void WriteInt32(std::vector<uint8_t>& out, int32_t value);
void WriteInt64(std::vector<uint8_t>& out, int64_t value);

// Converts a name between memory (UTF-8) and file (Windows-1252); none
// copies the bytes.
using TNameConversion = std::string (*)(std::string_view);

// The input-sequence block of an object record (file versions 8 and later):
// int32 count, then per vector the name (int32 byte count and the bytes) and,
// for a non-empty name, bit index, clock-rate row, initial value, units flag
// (from version 9; version 8 files count nanoseconds), entry count and the
// entries.  In version 8 a clock-rate row r >= 0 is replaced by
// OldClockRates[r].  Every count is checked against the bytes that remain
// and every vector with CheckInputVector; on failure nothing is appended to
// List and EInputVectorError is thrown.  Vectors read are appended to List,
// also those with an empty name.
void ReadInputVectorBlock(TByteReader& reader, int version, TInputVectorList& list, TNameConversion fromFile = nullptr);
void WriteInputVectorBlock(const TInputVectorList& list, std::vector<uint8_t>& out, TNameConversion toFile = nullptr);

// Clock-rate rows of files up to version 8, indexed by the old row.
extern const int32_t OldClockRates[73];

// Finds the vector of that name (without regard to case) and bit index.
TInputVector* FindInputVector(const TInputVectorList& list, std::string_view name, int32_t bitIndex);
bool SameSequenceName(std::string_view a, std::string_view b);

// One track of the stored track order.
struct TTrackOrderRecord {
  uint64_t ObjectID = 0;
  uint32_t MaskLow = 0;
  uint32_t MaskHigh = 0;
  uint32_t ZoomAndFlags = 1;  // low 16 bits vertical zoom 1..16; bit 16: grid off
};

// Zoom-and-flags word of a record read from a file: a zoom other than 1, 2,
// 4, 8 or 16 makes the whole word 2 (the grid flag cleared too).  Returns
// whether it was fixed.
bool FixTrackOrderZoom(uint32_t& zoomAndFlags);

// What the track order reads of one track widget of the diagram.
class TTrackOrderSource {
 public:
  virtual ~TTrackOrderSource() = default;
  virtual int64_t TrackObjectID() const = 0;
  virtual uint64_t TrackObservedMask() const = 0;
  virtual int32_t TrackVerticalZoom() const = 0;
  virtual bool TrackGridShown() const = 0;
  virtual void SetTrackPosition(int32_t position) = 0;
};

// The stored track order; its name is the start-up input sequence.
class TVerticalList {
 public:
  std::string Name;

  // One record per widget in display order; each widget's position becomes
  // its index.
  void BuildFromTracks(const std::vector<TTrackOrderSource*>& widgets) {
    for (size_t i = 0; i < widgets.size(); ++i) {
      TTrackOrderSource* widget = widgets[i];
      if (!widget) continue;
      widget->SetTrackPosition(static_cast<int32_t>(i));
      const uint64_t mask = widget->TrackObservedMask();
      uint32_t zoom = static_cast<uint32_t>(widget->TrackVerticalZoom()) & 0xFFFF;
      if (!widget->TrackGridShown()) zoom |= 0x10000;
      records_.push_back({static_cast<uint64_t>(widget->TrackObjectID()), static_cast<uint32_t>(mask),
                          static_cast<uint32_t>(mask >> 32), zoom});
    }
  }
  // Moves record From to position To (both in range, else nothing).
  void Move(int from, int to) {
    if (from < 0 || to < 0 || from >= Count() || to >= Count() || from == to) return;
    const TTrackOrderRecord record = records_[static_cast<size_t>(from)];
    records_.erase(records_.begin() + from);
    records_.insert(records_.begin() + to, record);
  }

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
