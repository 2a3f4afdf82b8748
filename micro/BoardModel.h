#pragma once
// What the VHDL export reads of a VEX8 board: its memory cells, the top of
// the loaded ROM and the port addresses.  The board window implements this
// interface with its live processor; TVEX8BoardImage is the same data held
// without any window (command-line export, tests).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "micro/Vex8Cpu.h"

namespace vex8 {

// GetRomTop of a ROM without any loaded cell.
constexpr int32_t kRomEmpty = -1;

class TBoardModel {
 public:
  virtual ~TBoardModel() = default;
  // The 16-bit cell (value in the low byte, tag in the high byte).
  virtual uint16_t GetMemoryCell(int32_t address) const = 0;
  // The highest ROM address (below 8000h) holding loaded code or data;
  // kRomEmpty when the ROM holds nothing loaded, so that an empty ROM and
  // one holding only address 0000h differ.
  virtual int32_t GetRomTop() const = 0;
  // The 8-bit address of port 0..7 (0..3 inputs A..D, 4..7 outputs A..D).
  virtual int32_t GetPortAddress(int port) const = 0;
};

// The ROM top of a memory read cell by cell.
template <typename CellOf>
int32_t FindRomTop(const CellOf& cellOf) {
  for (int32_t a = kRamStart - 1; a >= 0; --a) {
    const uint8_t tag = static_cast<uint8_t>(cellOf(a) >> 8);
    if (tag == kTagInstruction || tag == kTagData) return a;
  }
  return kRomEmpty;
}

// A board's memory and port addresses copied once.
class TVEX8BoardImage : public TBoardModel {
 public:
  TVEX8BoardImage();
  // The processor's memory and port addresses as they are now.
  explicit TVEX8BoardImage(const TVEX8Cpu& cpu);

  uint16_t GetMemoryCell(int32_t address) const override;
  int32_t GetRomTop() const override { return RomTop; }
  int32_t GetPortAddress(int port) const override;

  void SetMemoryCell(int32_t address, uint16_t cell);
  void SetPortAddress(int port, int32_t address);

  // Assembles a program as the emulator loads it (memory first cleared to
  // the power-up pattern); the port addresses stay as they are.  False,
  // with the assembler's messages, when it fails.
  bool Assemble(const std::string& fileName, const std::vector<std::string>& source,
                std::vector<std::string>& messages);

 private:
  std::vector<uint16_t> Cells;
  std::array<int32_t, kPortCount> Ports{};
  int32_t RomTop = kRomEmpty;
};

}  // namespace vex8
