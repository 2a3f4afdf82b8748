// vex8asm SOURCE.vx8 [-o ROM.bin]
//
// Assembles a VEX8 source file as the emulator does (machine cleared to its
// power-up pattern, I/O-setting block skipped), prints the assembler's
// messages one per line, optionally writes the ROM cells 0000h-7FFFh, and
// exits with the result code (0..50). Exit 64: bad arguments, 66: the source
// cannot be read, 73: the ROM file cannot be written.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Cp1252.h"
#include "VORPAssembler.h"
#include "VORPDebuggerVEX8.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;
constexpr int kExitCannotWrite = 73;

void AppendUtf8(std::string& out, char32_t c) {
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

std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
  std::string out;
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    char32_t unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const auto c0 = static_cast<unsigned char>(bytes[i + 2]), c1 = static_cast<unsigned char>(bytes[i + 3]);
      const char32_t low = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
      if (low >= 0xDC00 && low < 0xE000) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, unit);
  }
  return out;
}

// The file as UTF-8: a byte-order mark selects UTF-8 or UTF-16, anything
// else is Windows-1252.
std::string DecodeFile(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
  if (bytes.rfind("\xFF\xFE", 0) == 0) return Utf16ToUtf8(bytes, 2, false);
  if (bytes.rfind("\xFE\xFF", 0) == 0) return Utf16ToUtf8(bytes, 2, true);
  return platform::Cp1252ToUtf8(bytes);
}

// Lines end at CR LF, LF or CR; a break at the very end opens no new line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The ten lines of the I/O-setting block are not part of the source text.
void SkipIOSettingBlock(std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string first = lines[0];
  if (!first.empty() && first[0] == '\x1F') first.erase(0, 1);
  if (!SameTextAscii(first, "********** I/O Setting **********")) return;
  lines.erase(lines.begin(), lines.begin() + std::min<size_t>(10, lines.size()));
}

}  // namespace

int main(int argc, char** argv) {
  std::string sourcePath, romPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      romPath = argv[++i];
    } else if (sourcePath.empty() && !arg.empty() && arg[0] != '-') {
      sourcePath = arg;
    } else {
      std::cerr << "usage: vex8asm SOURCE.vx8 [-o ROM.bin]\n";
      return kExitUsage;
    }
  }
  if (sourcePath.empty()) {
    std::cerr << "usage: vex8asm SOURCE.vx8 [-o ROM.bin]\n";
    return kExitUsage;
  }
  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) {
    std::cerr << "vex8asm: cannot read " << sourcePath << "\n";
    return kExitNoInput;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines = SplitLines(DecodeFile(bytes));
  SkipIOSettingBlock(lines);

  vex8::TVEX8Debugger cpu;
  cpu.FillPowerUpPattern();
  vex8::TVEX8Assembler assembler;
  std::vector<std::string> messages;
  int32_t instructions = 0, symbols = 0, errorLine = -1;
  uint8_t code = 0;
  try {
    assembler.Assemble(sourcePath, lines, nullptr, cpu, &messages, instructions, symbols, code, errorLine);
  } catch (const std::exception& e) {
    std::cerr << "vex8asm: " << e.what() << "\n";
    return kExitNoInput;
  }
  for (const std::string& line : messages) std::cout << line << '\n';
  std::cout.flush();

  if (!romPath.empty()) {
    std::string rom(0x8000, '\0');
    for (int32_t a = 0; a < 0x8000; ++a) rom[a] = static_cast<char>(cpu.GetMemoryWord(a) & 0xFF);
    std::ofstream out(romPath, std::ios::binary | std::ios::trunc);
    out.write(rom.data(), static_cast<std::streamsize>(rom.size()));
    out.close();
    if (!out) {
      std::cerr << "vex8asm: cannot write " << romPath << "\n";
      return kExitCannotWrite;
    }
  }
  return code;
}
