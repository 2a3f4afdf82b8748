/*
 * Converts between .vx8 file bytes and UTF-8 source lines, and between the first ten lines and the
 * eight port addresses. Reading goes from raw bytes through decoding to splitting; writing encodes
 * each line and then replaces the file in one step. Neither of them handles the port block, which
 * is a separate step on the line list: ReadIOSettingBlock after reading, WriteIOSettingBlock
 * before writing. Writing the block does not look for an existing one, so doing it twice leaves
 * two at the top.
 */
#include "micro/SourceFile.h"

#include <filesystem>

#include <cctype>
#include <charconv>

#include "platform/Cp1252.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"

namespace vex8 {

namespace {

// Start skips the byte-order mark. Each unit needs two bytes, so an odd last byte is dropped.
std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
  auto unitAt = [&](size_t i) -> char32_t {
    const auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
  };
  std::string out;
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins a surrogate pair, ten bits from each half: D83Dh DE00h gives 10000h + F400h + 200h
        // = 1F600h. The extra step of i skips the low half; a half without its partner goes on
        // unchanged.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    platform::AppendUtf8(out, unit);
  }
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Ports in the block's order: OD, OC, OB, OA, ID, IC, IB, IA.
constexpr int kBlockOrder[8] = {7, 6, 5, 4, 3, 2, 1, 0};
constexpr const char* kBlockNames[8] = {"OD", "OC", "OB", "OA", "ID", "IC", "IB", "IA"};

}  // namespace

std::string DecodeSourceBytes(const std::string& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.starts_with("\xFF\xFE")) return Utf16ToUtf8(bytes, 2, false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16ToUtf8(bytes, 2, true);
  // Without a mark the bytes count as Windows-1252, even if they happen to be UTF-8.
  return platform::Cp1252ToUtf8(bytes);
}

std::vector<std::string> SplitSourceLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // CR LF is skipped as one break, so "A", CR LF, CR LF, "B" gives three lines, the middle one
    // empty.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

bool ReadSourceFile(const std::string& path, std::vector<std::string>& lines, std::string* error,
                    platform::TFileStamp* stamp) {
  std::string bytes, reason;
  if (!platform::ReadRegularFile(path, kMaxSourceFileBytes, "a VEX8 source file", bytes, reason, stamp)) {
    if (error) *error = reason;
    return false;
  }
  lines = SplitSourceLines(DecodeSourceBytes(bytes));
  return true;
}

bool WriteSourceFile(const std::string& path, const std::vector<std::string>& lines, std::string* error) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += platform::Utf8ToCp1252(line);
    bytes += "\r\n";
  }
  // A full disk or any other failure leaves the old file as it was.
  platform::TSaveFailure failure;
  if (platform::ReplaceFileAtomically(path, bytes, &failure)) return true;
  if (error) *error = platform::SaveFailureReason(failure);
  return false;
}

bool StartsWithIOSettingBlock(const std::vector<std::string>& lines, std::string_view marker) {
  if (lines.empty()) return false;
  std::string_view first = lines[0];
  if (!first.empty() && first[0] == '\x1F') first.remove_prefix(1);
  return SameTextAscii(first, marker);
}

void WriteIOSettingBlock(const TVEX8Ports& ports, std::vector<std::string>& lines) {
  std::vector<std::string> block;
  block.push_back("\x1F" + std::string(kIOSettingMarker));
  for (int k = 0; k < 8; ++k)
    block.push_back(std::string(kBlockNames[k]) + " " + std::to_string(ports[kBlockOrder[k]].Address));
  block.emplace_back(kIOSettingMarker);
  lines.insert(lines.begin(), block.begin(), block.end());
}

void WriteIOSettingBlock(const TVEX8Cpu& cpu, std::vector<std::string>& lines) {
  WriteIOSettingBlock(cpu.GetPorts(), lines);
}

bool ReadIOSettingBlock(std::string_view marker, std::vector<std::string>& lines, TVEX8Ports& ports) {
  if (!StartsWithIOSettingBlock(lines, marker)) return false;
  if (lines.size() < kIOSettingLines) throw EIOSettingError("The I/O setting block is incomplete.");
  // Works on a copy, and Lines is cut only after the loop, so an exception at any value leaves
  // both arguments unchanged.
  TVEX8Ports read = ports;
  for (int k = 0; k < 8; ++k) {
    const std::string& text = lines[1 + static_cast<size_t>(k)];
    // The value starts after the two-letter name. The name is not compared; the position of the
    // line picks the port.
    size_t from = 2;
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
    size_t to = text.size();
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + from, text.data() + to, value);
    // The whole trimmed rest must be the number: for "OD 12x" from_chars stops at the x, short of
    // the end, and the line is refused.
    if (text.size() < 3 || error != std::errc() || end != text.data() + to || to == from)
      throw EIOSettingError("The I/O setting block holds a bad value in line " + std::to_string(k + 2) + ": \"" + text +
                            "\".");
    if (value < 0 || value > 255)
      throw EIOSettingError("The I/O setting block holds an address outside 0..255 in line " + std::to_string(k + 2) +
                            ": \"" + text + "\".");
    read[kBlockOrder[k]].Address = value;
  }
  lines.erase(lines.begin(), lines.begin() + kIOSettingLines);
  ports = read;
  return true;
}

bool ReadIOSettingBlock(std::string_view marker, std::vector<std::string>& lines, TVEX8Cpu& cpu) {
  // Starting from the current ports keeps whatever else their records hold, as the block sets
  // addresses only. A bad block throws past both setters, so the processor keeps its addresses.
  TVEX8Ports ports = cpu.GetPorts();
  if (!ReadIOSettingBlock(marker, lines, ports)) {
    cpu.SetDefaultPortAddresses();
    return false;
  }
  cpu.SetPortAddresses(ports);
  return true;
}

}  // namespace vex8
