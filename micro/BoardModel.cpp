// The board data the VHDL export reads, held without a window.

#include "micro/BoardModel.h"

#include <stdexcept>

#include "micro/Assembler.h"

namespace vex8 {

// The remainder restarts at 0 at the first output port: with outputs from 4 on, port 5 gets
// address 1, the same as port 1.
TVEX8BoardImage::TVEX8BoardImage() : Cells(kMemorySize, 0) {
  for (int i = 0; i < kPortCount; ++i) Ports[static_cast<size_t>(i)] = i % kFirstOutputPort;
}

TVEX8BoardImage::TVEX8BoardImage(const TVEX8Cpu& cpu) : Cells(kMemorySize, 0) {
  for (int32_t a = 0; a < kMemorySize; ++a) Cells[static_cast<size_t>(a)] = cpu.GetMemoryWord(a);
  for (int i = 0; i < kPortCount; ++i) Ports[static_cast<size_t>(i)] = cpu.GetPort(i).Address;
  // Runs last because the search reads Cells, which must be filled by then.
  RomTop = FindRomTop([this](int32_t a) { return Cells[static_cast<size_t>(a)]; });
}

uint16_t TVEX8BoardImage::GetMemoryCell(int32_t address) const {
  if (address < 0 || address >= kMemorySize)
    throw std::range_error("TVEX8BoardImage.GetMemoryCell: address out of range");
  return Cells[static_cast<size_t>(address)];
}

int32_t TVEX8BoardImage::GetPortAddress(int port) const {
  if (port < 0 || port >= kPortCount) throw std::range_error("TVEX8BoardImage.GetPortAddress: port index out of range");
  return Ports[static_cast<size_t>(port)];
}

void TVEX8BoardImage::SetMemoryCell(int32_t address, uint16_t cell) {
  if (address < 0 || address >= kMemorySize)
    throw std::range_error("TVEX8BoardImage.SetMemoryCell: address out of range");
  Cells[static_cast<size_t>(address)] = cell;
  // Searches again from the top, because overwriting the top cell with an untagged one lowers
  // RomTop; a RAM cell lies above the searched range and cannot change it.
  if (address < kRamStart) RomTop = FindRomTop([this](int32_t a) { return Cells[static_cast<size_t>(a)]; });
}

void TVEX8BoardImage::SetPortAddress(int port, int32_t address) {
  if (port < 0 || port >= kPortCount) throw std::range_error("TVEX8BoardImage.SetPortAddress: port index out of range");
  // Keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
  Ports[static_cast<size_t>(port)] = address & 0xFF;
}

bool TVEX8BoardImage::Assemble(const std::string& fileName, const std::vector<std::string>& source,
                               std::vector<std::string>& messages) {
  TVEX8Cpu cpu;
  TVEX8Ports ports = cpu.GetPorts();
  // The temporary processor takes over this board's addresses first, so copying it back at the end
  // keeps them.
  for (int i = 0; i < kPortCount; ++i) ports[static_cast<size_t>(i)].Address = Ports[static_cast<size_t>(i)];
  cpu.SetPortAddresses(ports);
  cpu.FillPowerUpPattern();
  TAssembler assembler;
  TAsmResult result;
  // A failed run leaves before the assignment, so the board keeps its old cells and ROM top.
  if (!assembler.Assemble({.FileName = fileName, .Lines = source, .Messages = &messages}, cpu, result)) return false;
  *this = TVEX8BoardImage(cpu);
  return true;
}

}  // namespace vex8
