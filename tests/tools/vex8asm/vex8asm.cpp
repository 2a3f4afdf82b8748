// vex8asm SOURCE.vx8 [-o ROM.bin]
//
// Assembles a VEX8 source file as the emulator does (machine cleared to its
// power-up pattern, I/O-setting block skipped), prints the assembler's
// messages one per line, optionally writes the ROM cells 0000h-7FFFh, and
// exits with the result code (0..50). Exit 64: bad arguments, 66: the source
// cannot be read, 73: the ROM file cannot be written.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "platform/SafeFile.h"
#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"
#include "tests/tools/vex8common/Vex8Source.h"

namespace {

using vex8tool::kExitNoInput;
using vex8tool::Usage;

constexpr int kExitCannotWrite = 73;
const char* const kUsage = "usage: vex8asm SOURCE.vx8 [-o ROM.bin]\n";

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  std::string sourcePath, romPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      romPath = argv[++i];
    } else if (sourcePath.empty() && !arg.empty() && arg[0] != '-') {
      sourcePath = arg;
    } else {
      return Usage(kUsage);
    }
  }
  if (sourcePath.empty()) return Usage(kUsage);
  std::vector<std::string> lines;
  if (!vex8tool::ReadSourceLines(sourcePath, lines)) {
    std::cerr << "vex8asm: cannot read " << sourcePath << "\n";
    return kExitNoInput;
  }
  // The I/O-setting block is not part of the source text.
  try {
    vex8::TVEX8Ports ports{};
    vex8::ReadIOSettingBlock(vex8::kIOSettingMarker, lines, ports);
  } catch (const vex8::EIOSettingError& e) {
    std::cerr << "vex8asm: " << sourcePath << ": " << e.what() << "\n";
    return kExitNoInput;
  }

  vex8::TVEX8Cpu cpu;
  cpu.FillPowerUpPattern();
  vex8::TAssembler assembler;
  std::vector<std::string> messages;
  vex8::TAsmResult result;
  try {
    assembler.Assemble({.FileName = sourcePath, .Lines = lines, .Messages = &messages}, cpu, result);
  } catch (const std::exception& e) {
    std::cerr << "vex8asm: " << e.what() << "\n";
    return kExitNoInput;
  }
  for (const std::string& line : messages) std::cout << line << '\n';
  std::cout.flush();

  if (!romPath.empty()) {
    std::string rom(0x8000, '\0');
    for (int32_t a = 0; a < 0x8000; ++a) rom[a] = static_cast<char>(cpu.GetMemoryWord(a) & 0xFF);
    if (!platform::ReplaceFileAtomically(romPath, rom)) {
      std::cerr << "vex8asm: cannot write " << romPath << "\n";
      return kExitCannotWrite;
    }
  }
  return result.ErrorCode;
}
