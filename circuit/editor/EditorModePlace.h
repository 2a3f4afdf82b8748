#pragma once
// Placing what has been prepared: a new component from the placement
// template (mode Insert) and the group read from the clipboard or
// duplicated (mode Paste).  The outline follows the pointer; every press
// places one copy where the outline is, as one undo entry, or reports why
// the database refused; the mode stays for the next copy.
//
// Invariant: the paste anchor is the snapped centre of the group as it was
// read, so the group lands offset by the pointer's distance from it.

#include "circuit/editor/EditorModeHandler.h"

namespace zelk::ui {

class TInsertMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;
};

class TPasteMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  // The group is ready in the database's paste group, centred on A.
  void Start(TGridPoint a);
  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;

  TGridPoint Anchor() const { return anchor_; }

 private:
  // The pasted group where it would land, framed as a selection would be.
  TPixelRect PasteArea(TGridPoint offset) const;

  TGridPoint anchor_{};
};

}  // namespace zelk::ui
