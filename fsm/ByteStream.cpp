/*
 * Decodes and encodes the little-endian integers, raw bytes and 32-byte text fields of an image. A
 * read first checks that enough bytes remain, then moves the shared position on, so fields must be
 * read in the order they were written. Text is UTF-8 in memory and Windows-1252 in the image.
 */
#include "fsm/ByteStream.h"

#include "platform/Cp1252.h"
#include "fsm/ChartObjects.h"

namespace gant {

void TByteReader::Seek(size_t pos) {
  if (pos > data_.size()) throw EImageError("Seek beyond the end of the image");
  pos_ = pos;
}

void TByteReader::Require(size_t count) const {
  // Compared with the remainder, since pos_ + count could wrap for a huge count.
  if (count > Remaining()) throw EImageError("Unexpected end of the image");
}

uint8_t TByteReader::Read8() {
  Require(1);
  return data_[pos_++];
}

uint16_t TByteReader::Read16() {
  Require(2);
  const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

int32_t TByteReader::Read32() {
  Require(4);
  // Each byte is widened to unsigned first; a promoted int shifted by 24 could reach the sign bit.
  const uint32_t v = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                     (static_cast<uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
  pos_ += 4;
  return static_cast<int32_t>(v);
}

std::span<const uint8_t> TByteReader::ReadBytes(size_t count) {
  Require(count);
  auto out = data_.subspan(pos_, count);
  pos_ += count;
  return out;
}

std::string TByteReader::ReadShortString() {
  // Takes the full 32 bytes whatever the length byte says, so the next field starts in the right
  // place.
  auto field = ReadBytes(kMaxNameLength + 1);
  const size_t length = field[0];
  if (length > kMaxNameLength) throw EImageError("Text field longer than 31 characters");
  return platform::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(field.data()) + 1, length));
}

void TByteWriter::Write16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void TByteWriter::Write32(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void TByteWriter::WriteShortString(const std::string& text) {
  std::string single = platform::Utf8ToCp1252(text);
  // Cut after the conversion, so the limit counts Windows-1252 bytes, not UTF-8 ones.
  if (single.size() > kMaxNameLength) single.resize(kMaxNameLength);
  bytes_.push_back(static_cast<uint8_t>(single.size()));
  bytes_.insert(bytes_.end(), single.begin(), single.end());
  bytes_.insert(bytes_.end(), kMaxNameLength - single.size(), 0);
}

std::string CutToShortString(const std::string& text) {
  std::string single = platform::Utf8ToCp1252(text);
  if (single.size() > kMaxNameLength) single.resize(kMaxNameLength);
  return platform::Cp1252ToUtf8(single);
}

}  // namespace gant
