// The state-machine file chosen for the next block: read once, checked
// against an embedded copy of the same name, and its header read so the
// editor can show the block's pins before it is placed.  The contents are
// shared with the library and the blocks' copies, never freed by hand.

#include <filesystem>

#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

// The interpreter's load codes pass through as file codes unchanged.
static_assert(FSMFileCodeOfLoad(gant::kLoadOk) == TFSMFileCode::Ready);
static_assert(FSMFileCodeOfLoad(gant::kLoadNoValidTable) == TFSMFileCode::NoValidTable);
static_assert(FSMFileCodeOfLoad(gant::kLoadCodesCut) == TFSMFileCode::CodesCut);
static_assert(FSMFileCodeOfLoad(gant::kLoadNotFsm) == TFSMFileCode::NotFSM);
static_assert(FSMFileCodeOfLoad(gant::kLoadNoName) == TFSMFileCode::NoName);
static_assert(FSMFileCodeOfLoad(gant::kLoadFailed) == TFSMFileCode::Failed);

TFSMFileCode TCircuitDatabase::PrepareFSMFile(const std::string& path) {
  try {
    const std::filesystem::path file(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return TFSMFileCode::NotFound;
    const std::string name = file.stem().string();
    const double date = FileDateToDateTime(file);
    const auto fileSize = std::filesystem::file_size(file, ec);
    if (ec) return TFSMFileCode::NotFound;

    if (const TFSMstream* entry = fsmLibrary_.Lookup(name)) {
      if (date != entry->FileDate || fileSize != static_cast<uintmax_t>(entry->Size)) {
        const int32_t size = fileSize > static_cast<uintmax_t>(INT32_MAX) ? -1 : static_cast<int32_t>(fileSize);
        Events().FSMConflict({false, path, date, size, entry->FileDate, entry->Size});
        return TFSMFileCode::Conflict;
      }
      tempFSM_ = *entry;  // shares the contents and carries the count
    } else {
      auto contents = std::make_shared<std::vector<uint8_t>>(ReadWholeFile(file));
      tempFSM_.Name = name;
      tempFSM_.FileDate = date;
      tempFSM_.Size = static_cast<int32_t>(contents->size());
      tempFSM_.RefCount = 0;
      tempFSM_.Contents = std::move(contents);
    }

    tempInterpreter_.reset();
    auto interpreter = std::make_unique<gant::TStateMachineInterpreter>();
    const uint8_t result = interpreter->LoadFromStream(*tempFSM_.Contents, tempFSM_.Name, true);
    if (result == gant::kLoadOk) {
      tempInterpreter_ = std::move(interpreter);
    } else {
      tempFSM_.Contents.reset();
    }
    return FSMFileCodeOfLoad(result);
  } catch (const std::exception&) {
    tempFSM_.Contents.reset();
    return TFSMFileCode::Failed;
  }
}

void TCircuitDatabase::FreeTempFSM() {
  tempInterpreter_.reset();
  // The library and the blocks keep their own references to the contents.
  tempFSM_ = TFSMstream{};
}

bool TCircuitDatabase::GetFSMFileInfo(const TDigitComp& block, std::string& fileName, int32_t& size,
                                  double& date) const {
  if (block.Kind != kindFSM) return false;
  const TFSMBlockData* data = FSMBlockDataOf(block);
  if (!data || !data->Interpreter) return false;
  const TFSMstream* entry = fsmLibrary_.Lookup(data->Interpreter->FileName);
  if (!entry) return false;
  fileName = entry->Name + "." + "fsm";
  size = entry->Size;
  date = entry->FileDate;
  return true;
}

}  // namespace zelk
