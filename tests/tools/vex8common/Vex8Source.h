#pragma once
// What the VEX8 drivers share: their exit codes and usage message, and a
// source file read as the emulator reads it (micro_core's VORPSourceFile: a
// byte-order mark picks UTF-8 or UTF-16, anything else is Windows-1252; lines
// end at CR LF, LF or CR; the I/O-setting block is read there too).

#include <cctype>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "micro/SourceFile.h"

namespace vex8tool {

constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;

// Writes the usage line to standard error; answers the exit code for bad arguments.
inline int Usage(const char* usage) {
  std::cerr << usage;
  return kExitUsage;
}

inline bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The lines of the source file at Path, read as the emulator reads it; false
// when it cannot be read.
inline bool ReadSourceLines(const std::string& path, std::vector<std::string>& lines) {
  return vex8::ReadSourceFile(path, lines);
}

}  // namespace vex8tool
