/*
 * Converts input sequences between packed 32-bit steps, absolute edge times and a little-endian
 * byte block. Reading checks each count against the bytes left, brings older versions to the
 * present form, and validates a named sequence by unpacking it once. The sequences reach the
 * caller's list after the whole block has been read. Writing mirrors the field order of the newest
 * form, so the two must be changed together.
 */
#include "circuit/records/InputVectors.h"

#include <cctype>

namespace zelk {

// Maps a clock rate index of files before version 9 to the present index: old 3 becomes 54.
const int32_t OldClockRates[73] = {30,  40,  50,  54,  55,  56,  57,  58,  59,  60,  70,  80,  84,  85,  86,
                                   87,  88,  89,  90,  100, 110, 114, 115, 116, 117, 118, 119, 120, 130, 140,
                                   144, 145, 146, 147, 148, 149, 150, 160, 170, 174, 175, 176, 177, 178, 179,
                                   180, 190, 200, 204, 205, 206, 207, 208, 209, 210, 220, 230, 234, 235, 236,
                                   237, 238, 239, 240, 250, 260, 264, 265, 266, 267, 268, 269, 270};

// The top bit marks a two-entry step, high half first: 0x100000005 becomes 0x80000001, 0x00000005.
// The delta must stay below 2^63, since the marker takes the highest bit.
void PackInputDelta(uint64_t delta, std::vector<uint32_t>& entries) {
  if (delta <= 0x7FFFFFFFu) {
    entries.push_back(static_cast<uint32_t>(delta));
  } else {
    entries.push_back(static_cast<uint32_t>(delta >> 32) | 0x80000000u);
    entries.push_back(static_cast<uint32_t>(delta & 0xFFFFFFFFu));
  }
}

std::vector<int64_t> UnpackInputTimes(const TInputVector& vector) {
  std::vector<int64_t> times;
  times.reserve(vector.Entries.size());
  const bool nanoseconds = vector.UnitsFlag == 1;
  int64_t time = 0;
  bool pending = false;
  uint32_t high = 0;
  for (const uint32_t entry : vector.Entries) {
    // The marker counts only when no high half is waiting; a low half may have its own top bit
    // set.
    if (!pending && (entry & 0x80000000u) != 0) {
      pending = true;
      high = entry;
      continue;
    }
    uint64_t delta = entry;
    if (pending) {
      delta = (static_cast<uint64_t>(high & 0x7FFFFFFFu) << 32) + entry;
      pending = false;
    }
    // Beyond the maximum time the scaled delta could overflow: stop there.
    const uint64_t room = static_cast<uint64_t>(kMaxInputVectorTime - time);
    // Dividing the room avoids overflow in the product: with 2500 left, 2 ns (2000) passes and 3
    // ns is refused.
    if (nanoseconds ? delta > room / 1000 : delta > room)
      throw EInputVectorError("Input sequence \"" + vector.Name + "\": edge beyond the maximum simulation time");
    const int64_t step = static_cast<int64_t>(nanoseconds ? delta * 1000 : delta);
    // A zero step is allowed for the first edge alone, which may lie at time 0.
    if (step == 0 && !times.empty())
      throw EInputVectorError("Input sequence \"" + vector.Name + "\": two edges at the same time");
    time += step;
    times.push_back(time);
  }
  if (pending) throw EInputVectorError("Input sequence \"" + vector.Name + "\": incomplete time step");
  return times;
}

void CheckInputVector(const TInputVector& vector) {
  // An empty name marks an unused slot, whose other fields do not count.
  if (vector.Name.empty()) return;
  if (vector.BitIndex < -1 || vector.BitIndex > 8)
    throw EInputVectorError("Input sequence \"" + vector.Name + "\": bit index out of range");
  if (vector.ClockRateIndex < -1 || vector.ClockRateIndex >= kInputVectorRateRows)
    throw EInputVectorError("Input sequence \"" + vector.Name + "\": clock rate out of range");
  if (vector.UnitsFlag != 0 && vector.UnitsFlag != 1)
    throw EInputVectorError("Input sequence \"" + vector.Name + "\": unknown time unit");
  // Called for its exceptions; the times are dropped.
  UnpackInputTimes(vector);
}

// ---------------------------------------------------------------------------

int32_t TByteReader::ReadInt32() {
  if (Remaining() < 4) throw EInputVectorError("Input sequence block truncated");
  uint32_t value = 0;
  // Goes from the last byte down, so bytes 04 03 02 01 give 0x01020304 on any machine.
  for (int i = 3; i >= 0; --i) value = (value << 8) | data_[pos_ + static_cast<size_t>(i)];
  pos_ += 4;
  return static_cast<int32_t>(value);
}

int64_t TByteReader::ReadInt64() {
  // Low half first. The unsigned casts stop a low half with its top bit set from spreading its
  // sign into the high half.
  const uint32_t low = static_cast<uint32_t>(ReadInt32());
  const uint32_t high = static_cast<uint32_t>(ReadInt32());
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

std::string TByteReader::ReadBytes(size_t count) {
  if (Remaining() < count) throw EInputVectorError("Input sequence block truncated");
  std::string bytes(reinterpret_cast<const char*>(data_ + pos_), count);
  pos_ += count;
  return bytes;
}

void WriteInt32(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void WriteInt64(std::vector<uint8_t>& out, int64_t value) {
  WriteInt32(out, static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
  WriteInt32(out, static_cast<int32_t>(static_cast<uint64_t>(value) >> 32));
}

namespace {

// A count read from the file may not promise more items than the bytes left
// could hold.
size_t CheckedCount(TByteReader& reader, size_t bytesPerItem, const char* what) {
  const int32_t count = reader.ReadInt32();
  // Dividing the remaining bytes cannot overflow: 10 bytes at 4 per item allow a count of 2. This
  // also bounds the memory reserved from a damaged count.
  if (count < 0 || static_cast<size_t>(count) > reader.Remaining() / bytesPerItem)
    throw EInputVectorError(std::string("Input sequence block: ") + what + " count out of range");
  return static_cast<size_t>(count);
}

}  // namespace

void ReadInputVectorBlock(TByteReader& reader, int version, TInputVectorList& list, TNameConversion fromFile) {
  // The smallest vector is its name's byte count alone.
  const size_t count = CheckedCount(reader, 4, "sequence");
  // Collected apart, so an exception leaves the caller's list unchanged, though the reader has
  // moved on.
  TInputVectorList read;
  read.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    auto vector = std::make_unique<TInputVector>();
    const size_t nameLength = CheckedCount(reader, 1, "name");
    const std::string name = reader.ReadBytes(nameLength);
    vector->Name = fromFile ? fromFile(name) : name;
    // Nothing follows an empty name in the block, so the slot keeps its defaults.
    if (nameLength > 0) {
      vector->BitIndex = reader.ReadInt32();
      vector->ClockRateIndex = reader.ReadInt32();
      vector->InitialValue = reader.ReadInt32();
      if (version >= 9) {
        vector->UnitsFlag = reader.ReadInt32();
      } else {
        vector->UnitsFlag = 1;
        if (vector->ClockRateIndex >= 0) {
          // Guards the table access; a negative index skips the table and is judged by
          // CheckInputVector.
          if (vector->ClockRateIndex > 72)
            throw EInputVectorError("Input sequence \"" + vector->Name + "\": clock rate out of range");
          vector->ClockRateIndex = OldClockRates[vector->ClockRateIndex];
        }
      }
      const size_t entries = CheckedCount(reader, 4, "step");
      vector->Entries.resize(entries);
      for (size_t e = 0; e < entries; ++e) vector->Entries[e] = static_cast<uint32_t>(reader.ReadInt32());
      CheckInputVector(*vector);
    }
    read.push_back(std::move(vector));
  }
  for (auto& vector : read) list.push_back(std::move(vector));
}

void WriteInputVectorBlock(const TInputVectorList& list, std::vector<uint8_t>& out, TNameConversion toFile) {
  WriteInt32(out, static_cast<int32_t>(list.size()));
  for (const auto& vector : list) {
    // A null entry is written like an empty name, as a zero length, and comes back as an unnamed
    // vector. This keeps the positions of the others.
    const std::string name = vector ? (toFile ? toFile(vector->Name) : vector->Name) : std::string();
    WriteInt32(out, static_cast<int32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    if (name.empty()) continue;
    WriteInt32(out, vector->BitIndex);
    WriteInt32(out, vector->ClockRateIndex);
    WriteInt32(out, vector->InitialValue);
    // Written without condition, so the block must be read back as version 9 or later.
    WriteInt32(out, vector->UnitsFlag);
    WriteInt32(out, static_cast<int32_t>(vector->Entries.size()));
    for (const uint32_t entry : vector->Entries) WriteInt32(out, static_cast<int32_t>(entry));
  }
}

bool SameSequenceName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast is needed because tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Returns the first match or null; the list keeps ownership.
TInputVector* FindInputVector(const TInputVectorList& list, std::string_view name, int32_t bitIndex) {
  for (const auto& vector : list) {
    if (vector && vector->BitIndex == bitIndex && SameSequenceName(vector->Name, name)) return vector.get();
  }
  return nullptr;
}

bool FixTrackOrderZoom(uint32_t& zoomAndFlags) {
  switch (zoomAndFlags & 0xFFFF) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
      return false;
    default:
      // Replaces the whole word, upper 16 bits included: 0x00010003 becomes 2, and true reports
      // the change.
      zoomAndFlags = 2;
      return true;
  }
}

}  // namespace zelk
