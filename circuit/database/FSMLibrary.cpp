// The database's side of state-machine files: the pending file of the next
// block prepared against the database's library, and what a placed block's
// library entry tells of its file.

#include "circuit/database/AuxData.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

TFSMFileCode TCircuitDatabase::PrepareFSMFile(const std::string& path) {
  return pendingFSM_.Prepare(path, fsmLibrary_,
                             [this](const TFSMConflict& conflict) { Events().FSMConflict(conflict); });
}

bool GetFSMFileInfo(const TCircuitDatabase& db, const TDigitComp& block, std::string& fileName, int32_t& size,
                    double& date) {
  if (block.Kind != kindFSM) return false;
  const TFSMBlockData* data = FSMBlockDataOf(block);
  if (!data || !data->Interpreter) return false;
  const TFSMstream* entry = db.FSMLibrary().Lookup(data->Interpreter->FileName);
  if (!entry) return false;
  fileName = entry->Name + "." + "fsm";
  size = entry->Size;
  date = entry->FileDate;
  return true;
}

}  // namespace zelk
