#pragma once
// Firmware of the microcomputer boards: the source program a board runs,
// assembled into its ROM by the board window and replaced with an undo
// entry.  Free functions over the database's public interface.

#include <cstdint>
#include <string>

#include "circuit/database/UndoPayloads.h"

namespace zelk {

class TCircuitDatabase;
struct TDigitComp;

// The firmware's file name, size and date (the outputs stay as they were
// without firmware); true when the board's window holds an assembled
// program.
bool GetVEX8FirmwareInfo(const TDigitComp& board, std::string& fileName, int32_t& size, double& date);
// Has the board's window assemble the firmware; false without a window or
// when the program does not assemble.  The circuit counts as modified.
bool AssemblyLoadVEX8FirmWare(TCircuitDatabase& db, TDigitComp& board);
// Reads the file completely, then records the old firmware for the undo and
// assembles the new one; a file that cannot be read raises and leaves the
// journal and the board as they were.
bool LoadVEX8FlashRom(TCircuitDatabase& db, TDigitComp& board, const std::string& path);
void UndoLoadVEX8FlashRom(TCircuitDatabase& db, TFlashRomInfo& info);

}  // namespace zelk
