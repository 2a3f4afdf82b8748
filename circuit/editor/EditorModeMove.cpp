// The selection dragged to a new place.

#include "circuit/editor/EditorModeMove.h"

#include <algorithm>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/PageGeometry.h"

namespace zelk::ui {

// Drags an outline and leaves the circuit alone until the release, which asks the database for the
// whole move at once. Arm sets the anchor, and the editor's mode tells Move whether this is the
// first step of the drag or a later one.
void TMoveMode::Arm(TGridPoint a) {
  anchor_ = a;
  editor_.SetEditorMode(TEditorMode::MoveArmed);
}

void TMoveMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint snap = PixelToSnapPoint(p, editor_.Pitch());
  // Jitter within one snapped point neither starts the drag nor redraws the outline.
  if (snap == editor_.FeedbackPosition()) return;
  editor_.TrackPointer(snap);
  if (editor_.Mode() == TEditorMode::MoveArmed) {
    editor_.ShowFrame(false);
    editor_.SetFeedbackKind(TFeedbackKind::Group);
    editor_.SetEditorMode(TEditorMode::Moving);
    // The selected objects are painted in the drag colour from now on.
    editor_.RepaintAll();
  } else {
    editor_.EraseFeedback();
  }
  editor_.DrawFeedback();
}

TPixelRect TMoveMode::MovedArea(TGridPoint offset) const {
  const TGridRect f = Normalised(editor_.Frame());
  return editor_.GridRectToPaintBox({f.Left + offset.X, f.Top + offset.Y, f.Right + offset.X, f.Bottom + offset.Y});
}

void TMoveMode::ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) {
  editor_.SetFeedbackKind(TFeedbackKind::None);
  const TGridPoint q = PixelToSnapPoint(p, editor_.Pitch());
  // A click without a drag, or a drag back to its start, makes no database call and only shows the
  // frame again.
  if (q == anchor_) {
    editor_.SetEditorMode(TEditorMode::Select);
    editor_.ShowFrame(true);
    editor_.InvalidateDrawingRect(editor_.Frame());
  } else {
    // With the anchor at (10,10) and a release at (14,7), the offset is (4,-3).
    const TGridPoint offset{q.X - anchor_.X, q.Y - anchor_.Y};
    const TPlacementResult r = editor_.Database().MoveSelectedObjects(offset, editor_.DrawableArea());
    if (r.Done()) {
      editor_.SetEditorMode(TEditorMode::Select);
      editor_.ClearSelectionFrame();
      editor_.InvalidateHighlight();
      editor_.ShowStatus("Selected objects have been moved.");
    } else {
      // Back in place (and in the normal colours) before the report.
      editor_.SetEditorMode(TEditorMode::Select);
      editor_.RepaintAll();
      // MovedArea reads the current frame, so it has to run before FrameSelection sets the frame
      // anew.
      editor_.ReportPlacementResult(TPlacementOperation::Move, r, MovedArea(offset));
      editor_.FrameSelection();
      editor_.ShowFrame(true);
    }
  }
  editor_.UpdateEditorCursor(p, shift);
  editor_.UpdateUndoAction();
}

}  // namespace zelk::ui
