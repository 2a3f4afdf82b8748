#pragma once
// The VHDL of the VEX8 microcomputer boards: the shared processor file and
// one board file per board, filled from the board template through its
// markers with the ROM and port addresses read from the board model.

#include <string>
#include <vector>

#include "circuit/database/CircuitHost.h"
#include "micro/BoardModel.h"
#include "circuit/vhdl/FPGADefinitions.h"

namespace zelk {

class TVHDLExport;

// "0"/"1" of the low 8 bits, most significant first.
std::string ByteToBinary8(int32_t value);
// Decimal text left-padded with "0" to Width.
std::string IntToZeroPadded(int32_t value, int width);

// Appends every line of the processor template.
void WriteVEX8CPUFile(std::vector<std::string>& lines);

// Fills the board template for Board into Lines and appends the board's
// COMPONENT declaration (followed by "  --") to Declarations.  Raises
// std::runtime_error for a marker that is no two-digit number.  An empty
// ROM is written as ROM top 0.
void FillVEX8BoardFile(const TVEX8BoardInfo& board, const vex8::TBoardModel& model,
                       std::vector<std::string>& declarations, std::vector<std::string>& lines);

// A board without a window: what the export reads of a board in a
// program without user interface (the command-line export, tests).  The
// firmware is the board's source file: an I/O-setting block at its top
// sets the port addresses, the rest is assembled.
class TVEX8HeadlessBoard : public TVEX8Computer, public vex8::TVEX8BoardImage {
 public:
  void SetComponentID(int64_t id) override { ComponentID = id; }
  void UpdateCaption(const std::string&, const std::string&) override {}
  void SaveWindowsPlacement(TVEX8WindowsPlacement& placement) override { placement = Placement; }
  void RestoreWindowsPlacement(const TVEX8WindowsPlacement& placement) override { Placement = placement; }
  bool LoadFirmware(const TVEX8FirmWare& firmware) override;
  bool IsProgramLoaded() const override { return Loaded; }
  int32_t GetInstructionCount() const override { return 0; }
  void ApplyViewOption(TBoardViewOption) override {}

  int64_t ComponentID = 0;
  // The assembler's messages of the last load.
  std::vector<std::string> Messages;

 private:
  TVEX8WindowsPlacement Placement;
  bool Loaded = false;
};

// The board model behind a board component: its window when that
// implements the model, else none.
const vex8::TBoardModel* BoardModelOf(const TDigitComp& component);

// True when Name may name a board entity and file; else Reason tells why
// (the processor's entities, the components file and the support entities
// of board mode are taken).
bool CheckBoardName(const std::string& name, std::string& reason);

// The processor file, the board files and their declarations into the
// export's tabs and Declarations.  Raises std::runtime_error (after
// logging it) for a board without its model or with a reserved name, so
// that no VHDL that instantiates a missing entity is written.
void WriteVEX8Files(TVHDLExport& exporter, std::vector<std::string>& declarations);

}  // namespace zelk
