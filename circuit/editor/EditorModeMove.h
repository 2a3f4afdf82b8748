#pragma once
// Moving the selection by dragging it (modes MoveArmed and Moving): a press
// inside the selection frame arms the move at the snapped point under the
// pointer, the first move to another point starts the drag (the selection
// is then drawn in the drag colour and its outline follows the pointer),
// and the release moves the selection by the distance dragged, as one undo
// entry, or reports why the database refused.
//
// Invariant: Anchor is the snapped point of the press that armed the move;
// the outline is drawn offset by the pointer's distance from it.

#include "circuit/editor/EditorModeHandler.h"

namespace zelk::ui {

class TMoveMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  // Arms the move at the snapped point A (the editor enters MoveArmed).
  void Arm(TGridPoint a);
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Reset() override { anchor_ = {}; }

  TGridPoint Anchor() const { return anchor_; }

 private:
  // The paint-box rectangle the frame would have after a move by Offset.
  TPixelRect MovedArea(TGridPoint offset) const;

  TGridPoint anchor_{};
};

}  // namespace zelk::ui
