/*
 * Each method passes one event to the owner's callback, with the stored sender as first argument.
 * The test before each call is needed because calling an empty std::function throws
 * std::bad_function_call. Calls are direct, so a handler runs inside the operation that raised the
 * event, and an exception it throws reaches that operation.
 */
#include "circuit/database/CircuitEvents.h"

namespace zelk {

void TCircuitEvents::RepaintRect(TGridRect rect) const {
  if (OnRepaintRect) OnRepaintRect(sender_, rect);
}

void TCircuitEvents::PaperChange() const {
  if (OnPaperChange) OnPaperChange(sender_);
}

void TCircuitEvents::SelectionCount(int count) const {
  if (OnSelectionCount) OnSelectionCount(sender_, count);
}

void TCircuitEvents::FSMConflict(const TFSMConflict& conflict) const {
  if (OnFSMConflict) OnFSMConflict(sender_, conflict);
}

void TCircuitEvents::FSMMessage(TFSMFileCode code, const std::string& name) const {
  if (OnFSMMessage) OnFSMMessage(sender_, code, name);
}

void TCircuitEvents::CheckMessage(const std::string& text, int32_t number) const {
  if (OnCheckMessage) OnCheckMessage(sender_, text, number);
}

void TCircuitEvents::BoardStep(int64_t id) const {
  if (OnBoardStep) OnBoardStep(sender_, id);
}

void TCircuitEvents::CopyToClipboard(std::vector<uint8_t>* stream) const {
  if (OnCopyToClipboard) OnCopyToClipboard(sender_, stream);
}

void TCircuitEvents::PasteFromClipboard(std::vector<uint8_t>& stream) const {
  if (OnPasteFromClipboard) OnPasteFromClipboard(sender_, stream);
}

}  // namespace zelk
