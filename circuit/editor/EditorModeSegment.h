#pragma once
// Drawing wires and buses (modes WireFirst, WireDrawing, BusFirst,
// BusDrawing): the first press fixes the start of a chain, every further
// press adds the segment from the start to the pointer made horizontal or
// vertical and continues the chain from its end; the right button ends the
// chain and keeps the tool.
//
// Invariants: Start and End are (-1, -1) outside a chain; during a chain
// End is the orthogonal end of the segment the next press would add.

#include "circuit/editor/EditorModeHandler.h"

namespace zelk::ui {

class TSegmentMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  bool ReleaseRight() override;
  void Reset() override;

  // A segment from Start through P made horizontal or vertical.
  static TGridPoint ConstrainOrthogonal(TGridPoint p, TGridPoint start);

  TGridPoint Start() const { return start_; }
  TGridPoint End() const { return end_; }
  // A bus of the automatic width: its format starts afresh with each chain.
  void SetAutoSizeBus(bool automatic) { autoSizeBus_ = automatic; }

 private:
  bool DrawingBus() const;

  TGridPoint start_{-1, -1};
  TGridPoint end_{-1, -1};
  bool autoSizeBus_ = false;
};

}  // namespace zelk::ui
