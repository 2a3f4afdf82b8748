#pragma once
// The events through which the circuit database reports to its owner: a
// region to repaint, a new paper format, the selection count, the messages
// of the global error check and of state-machine files, a step of a board
// and the clipboard's bytes.  The owner sets the callbacks it wants; an
// unset callback makes its event a no-op.  Every callback is handed the
// database that raised the event, so one handler can serve several circuits.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/DatabaseRecords.h"
#include "circuit/database/ModesAndResults.h"

namespace zelk {

class TCircuitDatabase;

class TCircuitEvents {
 public:
  using TOnRepaintRect = std::function<void(TCircuitDatabase& sender, TGridRect& rect)>;
  using TOnNotify = std::function<void(TCircuitDatabase& sender)>;
  using TOnSelectionCount = std::function<void(TCircuitDatabase& sender, int count)>;
  using TOnCheckMessage = std::function<void(TCircuitDatabase& sender, const std::string& text, int32_t number)>;
  using TOnBoardStep = std::function<void(TCircuitDatabase& sender, int64_t id)>;
  using TOnFSMConflict = std::function<void(TCircuitDatabase& sender, const TFSMConflict& conflict)>;
  using TOnFSMMessage = std::function<void(TCircuitDatabase& sender, TFSMFileCode code, const std::string& name)>;
  using TOnCopyToClipboard = std::function<void(TCircuitDatabase& sender, std::vector<uint8_t>* stream)>;
  using TOnPasteFromClipboard = std::function<void(TCircuitDatabase& sender, std::vector<uint8_t>& stream)>;

  // Sender is the database every callback is handed.
  explicit TCircuitEvents(TCircuitDatabase& sender) : sender_(sender) {}
  TCircuitEvents(const TCircuitEvents&) = delete;
  TCircuitEvents& operator=(const TCircuitEvents&) = delete;

  // The handler gets its own copy of the rectangle.
  void RepaintRect(TGridRect rect) const;
  // The whole drawing: the rectangle of -2s.
  void RepaintAll() const { RepaintRect({-2, -2, -2, -2}); }
  void PaperChange() const;
  void SelectionCount(int count) const;
  void FSMConflict(const TFSMConflict& conflict) const;
  void FSMMessage(TFSMFileCode code, const std::string& name) const;
  void CheckMessage(const std::string& text, int32_t number) const;
  void BoardStep(int64_t id) const;
  // Copy hands over the bytes of the selection (none: a picture of the
  // whole circuit); a paste's handler appends the clipboard's bytes.
  void CopyToClipboard(std::vector<uint8_t>* stream) const;
  void PasteFromClipboard(std::vector<uint8_t>& stream) const;

  TOnCheckMessage OnCheckMessage;
  TOnBoardStep OnBoardStep;
  TOnFSMConflict OnFSMConflict;
  TOnFSMMessage OnFSMMessage;
  TOnRepaintRect OnRepaintRect;
  TOnNotify OnPaperChange;
  TOnSelectionCount OnSelectionCount;
  TOnCopyToClipboard OnCopyToClipboard;
  TOnPasteFromClipboard OnPasteFromClipboard;

 private:
  TCircuitDatabase& sender_;
};

}  // namespace zelk
