// The state-machine file chosen for the next block.

#include "circuit/database/PendingFSMFile.h"

#include <cstdint>
#include <filesystem>

#include "circuit/database/AuxData.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

// The interpreter's load codes pass through as file codes unchanged.
static_assert(FSMFileCodeOfLoad(gant::TLoadResult::Ok) == TFSMFileCode::Ready);
// Together with the checks beside it, this pins the numbering of two separately declared enums at
// compile time, so renumbering either one alone stops the build.
static_assert(FSMFileCodeOfLoad(gant::TLoadResult::NoValidTable) == TFSMFileCode::NoValidTable);
static_assert(FSMFileCodeOfLoad(gant::TLoadResult::CodesCut) == TFSMFileCode::CodesCut);
static_assert(FSMFileCodeOfLoad(gant::TLoadResult::NotFsm) == TFSMFileCode::NotFSM);
static_assert(FSMFileCodeOfLoad(gant::TLoadResult::NoName) == TFSMFileCode::NoName);
static_assert(FSMFileCodeOfLoad(gant::TLoadResult::Failed) == TFSMFileCode::Failed);

TPendingFSMFile::TPendingFSMFile() = default;
TPendingFSMFile::~TPendingFSMFile() = default;

// NotFound and Conflict return before file_ or interpreter_ is touched, so a file prepared earlier
// is still the pending one after either of them.
TFSMFileCode TPendingFSMFile::Prepare(const std::string& path, const TStateMachineLibrary& library,
                                      const TOnConflict& onConflict) {
  try {
    const std::filesystem::path file(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return TFSMFileCode::NotFound;
    // The library is keyed by the file name without folder or extension: a/counter.x and
    // b/counter.y both look up "counter".
    const std::string name = file.stem().string();
    const double date = FileDateToDateTime(file);
    const auto fileSize = std::filesystem::file_size(file, ec);
    if (ec) return TFSMFileCode::NotFound;

    if (const TFSMstream* entry = library.Lookup(name)) {
      // A difference in either date or size is enough for a conflict, and the dates are compared
      // exactly, without tolerance.
      if (date != entry->FileDate || fileSize != static_cast<uintmax_t>(entry->Size)) {
        // The conflict record holds the size in 32 bits, so a file above INT32_MAX bytes is
        // reported with size -1 instead of a wrapped number.
        const int32_t size = fileSize > static_cast<uintmax_t>(INT32_MAX) ? -1 : static_cast<int32_t>(fileSize);
        if (onConflict) onConflict({false, path, date, size, entry->FileDate, entry->Size});
        return TFSMFileCode::Conflict;
      }
      file_ = *entry;  // shares the contents and carries the count
    } else {
      auto contents = std::make_shared<std::vector<uint8_t>>(ReadWholeFile(file));
      file_.Name = name;
      file_.FileDate = date;
      // The size comes from the bytes actually read, not from the earlier file_size query.
      file_.Size = static_cast<int32_t>(contents->size());
      file_.RefCount = 0;
      file_.Contents = std::move(contents);
    }

    // The old interpreter goes before the load, so after a failed header read Interpreter()
    // returns null rather than the pins of the previous file.
    interpreter_.reset();
    auto interpreter = std::make_unique<gant::TStateMachineInterpreter>();
    const gant::TLoadResult result =
        interpreter->LoadFromStream(*file_.Contents, file_.Name, gant::TLoadScope::HeaderOnly);
    if (result == gant::TLoadResult::Ok) {
      interpreter_ = std::move(interpreter);
    } else {
      // Only the contents are dropped; name, date and size stay in file_, so the returned code or
      // a null Contents tells that the record is unusable.
      file_.Contents.reset();
    }
    return FSMFileCodeOfLoad(result);
  } catch (const std::exception&) {
    file_.Contents.reset();
    return TFSMFileCode::Failed;
  }
}

void TPendingFSMFile::Free() {
  interpreter_.reset();
  // The library and the blocks keep their own references to the contents.
  file_ = TFSMstream{};
}

}  // namespace zelk
