#pragma once
// Byte streams of the circuit file and the clipboard stream: little-endian
// numbers, texts with a 32-bit byte count, 32-byte short texts, dates.  Texts
// are UTF-8 in memory and Windows-1252 in the stream.
//
// The reader checks every read against the bytes that remain and throws
// ECircuitFileError when the stream is damaged; callers refuse the file then.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelk {

// The contents of a circuit file or clipboard stream break the format.
class ECircuitFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Version codes of circuit files (TCircuitFileCodec::CheckCircuitFileVersion).
constexpr int kCircuitFileVersion = 13;
constexpr int kUnknownCircuitVersion = -1;
constexpr int kNotACircuitFile = -2;

extern const char* const kCircuitFileHeaderPrefix;  // "m-Zlk Circuit File (V= "
extern const char* const kCircuitFileVersionText;   // "1.023"
constexpr size_t kShortTextSize = 32;
// The largest circuit file read.  Circuits with their embedded state
// machines and programs stay far below it; a larger file is refused at once
// instead of being parsed for many seconds.
constexpr uintmax_t kMaxCircuitFileBytes = 64u * 1024u * 1024u;
// How the size message names such a file.
constexpr const char* kCircuitFileKind = "a circuit file";

// The user's messages of a refused file.
extern const char* const kMsgNotACircuitFile;
extern const char* const kMsgUnknownVersion;
extern const char* const kMsgDecodingError;

// FPGA board codes of board indexes 0..4.
int32_t BoardCodeOfIndex(uint8_t index);
// True and the index when the code is one of the five.
bool BoardIndexOfCode(int32_t code, uint8_t& index);
// Kinds whose auxiliary record is a plain slot record (switches, displays,
// the adder).
bool HasSlotRecord(int kind);

class TStreamWriter {
 public:
  explicit TStreamWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Byte(uint8_t value) { out_.push_back(value); }
  void Bool(bool value) { out_.push_back(value ? 1 : 0); }
  void Int16(int16_t value);
  void Int32(int32_t value);
  void Int64(int64_t value);
  void Double(double value);
  void Bytes(const uint8_t* data, size_t count) { out_.insert(out_.end(), data, data + count); }
  // A text: its Windows-1252 byte count, then the bytes.
  void Text(const std::string& utf8);
  // A 32-byte field: a length byte (at most 31) and the Windows-1252 bytes.
  void ShortText(const std::string& utf8);
  size_t Size() const { return out_.size(); }
  std::vector<uint8_t>& Buffer() { return out_; }

 private:
  std::vector<uint8_t>& out_;
};

class TStreamReader {
 public:
  explicit TStreamReader(std::span<const uint8_t> data) : data_(data) {}

  size_t Remaining() const { return data_.size() - pos_; }
  size_t Position() const { return pos_; }
  void Rewind() { pos_ = 0; }
  const uint8_t* Current() const { return data_.data() + pos_; }

  // Little-endian numbers; inline, as a circuit file is mostly made of them.
  uint8_t Byte() {
    Need(1, "a byte");
    return data_[pos_++];
  }
  bool Bool() { return Byte() != 0; }
  int16_t Int16() {
    Need(2, "a 16-bit number");
    const uint8_t* p = data_.data() + pos_;
    pos_ += 2;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
  int32_t Int32() {
    Need(4, "a 32-bit number");
    const uint8_t* p = data_.data() + pos_;
    pos_ += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
  int64_t Int64() {
    Need(8, "a 64-bit number");
    const uint8_t* p = data_.data() + pos_;
    pos_ += 8;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
  }
  // A finite date.
  double Date();
  void Skip(size_t count);
  std::vector<uint8_t> Bytes(size_t count);
  // A byte count that is not negative and fits into what remains.
  size_t Length(const char* what);
  // A count of items of at least MinItemSize bytes each that fits into what
  // remains.
  size_t Count(size_t minItemSize, const char* what);
  std::string Text();
  std::string ShortText();
  // The raw characters of a short text (the header), without conversion.
  std::string RawShortText();

 private:
  void Need(size_t count, const char* what) const {
    if (Remaining() < count) [[unlikely]]
      Ends(what);
  }
  [[noreturn]] static void Ends(const char* what);

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace zelk
