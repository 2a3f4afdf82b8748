// Firmware of the microcomputer boards: the source program a board runs,
// assembled into its ROM by the board window, replaced with an undo entry.

#include "circuit/database/Firmware.h"

#include <filesystem>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"

namespace zelk {

bool GetVEX8FirmwareInfo(const TDigitComp& board, std::string& fileName, int32_t& size, double& date) {
  if (board.Firmware) {
    fileName = board.Firmware->FileName;
    size = board.Firmware->Size;
    date = board.Firmware->FileDate;
  }
  const TVEX8Computer* window = BoardWindowOf(board);
  return window && window->IsProgramLoaded();
}

bool AssemblyLoadVEX8FirmWare(TCircuitDatabase& db, TDigitComp& board) {
  try {
    bool loaded = false;
    TVEX8Computer* window = BoardWindowOf(board);
    if (window && board.Firmware) loaded = window->LoadFirmware(*board.Firmware);
    db.SetModified(true);
    return loaded;
  } catch (const std::exception&) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseAssemblyLoadVEX8FirmWare));
  }
}

bool LoadVEX8FlashRom(TCircuitDatabase& db, TDigitComp& board, const std::string& path) {
  try {
    // Everything of the new file is read before the journal or the board
    // changes, so a file that cannot be read leaves both as they were.
    const std::filesystem::path file(path);
    auto firmware = std::make_unique<TVEX8FirmWare>();
    firmware->FileName = file.filename().string();
    firmware->FileDate = FileDateToDateTime(file);
    firmware->Contents = ReadWholeFile(file);
    firmware->Size = static_cast<int32_t>(firmware->Contents.size());
    if (board.Firmware) firmware->Placement = board.Firmware->Placement;

    PushUndoFlashRom(db.UndoJournal(), &board, std::move(board.Firmware));
    board.Firmware = std::move(firmware);
    const bool loaded = AssemblyLoadVEX8FirmWare(db, board);
    if (TVEX8Computer* window = BoardWindowOf(board)) window->UpdateCaption(board.Name, board.Firmware->FileName);
    return loaded;
  } catch (const std::exception&) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseLoadVEX8FlashRom));
  }
}

void UndoLoadVEX8FlashRom(TCircuitDatabase& db, TFlashRomInfo& info) {
  try {
    if (!info.Board || !info.OldFirmware) return;
    TDigitComp& board = *info.Board;
    board.Firmware = std::move(info.OldFirmware);
    AssemblyLoadVEX8FirmWare(db, board);
    if (TVEX8Computer* window = BoardWindowOf(board)) window->UpdateCaption(board.Name, board.Firmware->FileName);
  } catch (const std::exception&) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseUndoLoadVEX8FlashRom));
  }
}

}  // namespace zelk
