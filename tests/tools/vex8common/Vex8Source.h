#pragma once
// What the VEX8 drivers share: their exit codes and usage message, and a
// source file read as the emulator reads it (a byte-order mark picks UTF-8 or
// UTF-16, anything else is Windows-1252; lines end at CR LF, LF or CR) with
// the I/O-setting block that may open it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "Cp1252.h"

namespace vex8tool {

constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;

// Writes the usage line to standard error; answers the exit code for bad arguments.
inline int Usage(const char* usage) {
  std::cerr << usage;
  return kExitUsage;
}

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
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
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, unit);
  }
  return out;
}

// The file's bytes as UTF-8 text.
inline std::string DecodeSource(const std::string& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.starts_with("\xFF\xFE")) return Utf16ToUtf8(bytes, 2, false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16ToUtf8(bytes, 2, true);
  return platform::Cp1252ToUtf8(bytes);
}

// A line break at the very end opens no new line.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

inline bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The lines of the source file at Path; false when it cannot be read.  Only
// a regular file is read: the open does not wait for the writer of a FIFO,
// and a folder or a device is refused before any read.
inline bool ReadSourceLines(const std::string& path, std::vector<std::string>& lines) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  std::string bytes;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        ok = false;
        break;
      }
    }
  }
  ::close(fd);
  if (!ok) return false;
  lines = SplitLines(DecodeSource(bytes));
  return true;
}

// The I/O-setting block: a marker line (after an optional 1Fh byte) and the
// addresses of ports OD, OC, OB, OA, ID, IC, IB, IA; ten lines in all.
constexpr size_t kIOSettingLines = 10;

inline bool StartsWithIOSettingBlock(const std::vector<std::string>& lines) {
  if (lines.empty()) return false;
  std::string_view first = lines[0];
  if (!first.empty() && first[0] == '\x1F') first.remove_prefix(1);
  return SameTextAscii(first, "********** I/O Setting **********");
}

}  // namespace vex8tool
