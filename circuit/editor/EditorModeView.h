#pragma once
// The view tools (modes ZoomIn, ZoomOut, PanArmed and Panning): a click
// zooms in or out by one level keeping the clicked point under the
// pointer; a drag with the pan tool scrolls the drawing with the pointer,
// a pitch at a time.  The right button gives the tool up.  None of them
// changes the circuit, so they are the tools a run leaves alone.
//
// Invariant: Anchor is the paint-box pixel where the pan drag was pressed.

#include "circuit/editor/EditorModeHandler.h"

namespace zelk::ui {

class TViewMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  bool ReleaseRight() override;
  void Reset() override { anchor_ = {}; }

  TPixelPoint Anchor() const { return anchor_; }

 private:
  void Zoom(TPixelPoint p);

  TPixelPoint anchor_{};
};

}  // namespace zelk::ui
