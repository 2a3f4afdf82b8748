#pragma once
// The state-machine file chosen for the next block: read once, checked
// against the embedded file of the same name, and its header read so that
// the editor can show the block's pins before it is placed.  The database
// owns one (PendingFSM()); placing a block registers its record in the
// library.  The contents are shared with the library and the blocks' copies,
// never freed by hand.

#include <functional>
#include <memory>
#include <string>

#include "circuit/database/DatabaseRecords.h"
#include "circuit/database/ModesAndResults.h"
#include "circuit/database/StateMachineLibrary.h"

namespace gant {
class TStateMachineInterpreter;
}

namespace zelk {

class TPendingFSMFile {
 public:
  using TOnConflict = std::function<void(const TFSMConflict& conflict)>;

  TPendingFSMFile();
  ~TPendingFSMFile();

  // Ready, NotFound, Conflict (the library holds a file of that name with
  // another date or size; told to OnConflict), Failed, else the code of the
  // interpreter's header read.  A file of the library's shares its entry's
  // contents and count; a header that cannot be read drops the contents.
  TFSMFileCode Prepare(const std::string& path, const TStateMachineLibrary& library, const TOnConflict& onConflict);
  // Drops the file and its interpreter.
  void Free();
  TFSMstream& Record() { return file_; }
  const TFSMstream& Record() const { return file_; }
  gant::TStateMachineInterpreter* Interpreter() const { return interpreter_.get(); }

 private:
  TFSMstream file_;
  std::unique_ptr<gant::TStateMachineInterpreter> interpreter_;
};

}  // namespace zelk
