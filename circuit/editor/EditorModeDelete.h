#pragma once
// Deleting one object by a click (mode Delete): the press names the object
// under the pointer and frames it, the release deletes it when it is still
// the object under the pointer.  A press on the end of a wire or bus
// segment names the segment but deletes nothing.
//
// Invariant: Target is 0 outside a click (the identifier of the pressed
// object, or kWireEndHit / kBusEndHit, during one).

#include <cstdint>

#include "circuit/editor/EditorModeHandler.h"

namespace zelk::ui {

class TDeleteMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Reset() override { target_ = 0; }

  int64_t Target() const { return target_; }

 private:
  int64_t target_ = 0;
};

}  // namespace zelk::ui
