#pragma once
// Little-endian reading and writing of the fields of a .fsm image.  The
// reader never reads past its data: a short image raises EImageError.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace gant {

class EImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TByteReader {
 public:
  explicit TByteReader(std::span<const uint8_t> data) : data_(data) {}

  size_t Position() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  void Seek(size_t pos);
  // Raises unless Count bytes remain.
  void Require(size_t count) const;

  uint8_t Read8();
  uint16_t Read16();
  int32_t Read32();
  std::span<const uint8_t> ReadBytes(size_t count);
  // A string[31] field (32 bytes: length byte, then the Windows-1252 text);
  // a length above 31 marks a damaged image.  Returns UTF-8.
  std::string ReadShortString();

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

class TByteWriter {
 public:
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  void Write8(uint8_t v) { bytes_.push_back(v); }
  void Write16(uint16_t v);
  void Write32(int32_t v);
  void WriteBytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  // A string[31] field: the UTF-8 text in Windows-1252, cut to 31 bytes, the
  // rest of the 32 bytes zero.
  void WriteShortString(const std::string& text);

 private:
  std::vector<uint8_t> bytes_;
};

// Text as a string[31] holds it: Windows-1252 cut to 31 bytes, back in UTF-8.
std::string CutToShortString(const std::string& text);

}  // namespace gant
