// Wires and buses drawn as chains of orthogonal segments.

#include "circuit/editor/EditorModeSegment.h"

#include <algorithm>
#include <cstdlib>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/PageGeometry.h"

namespace zelk::ui {

// The longer axis wins and a tie goes vertical. With start (10, 10), P (14, 12) gives (14, 10),
// while P (12, 12) gives (10, 12).
TGridPoint TSegmentMode::ConstrainOrthogonal(TGridPoint p, TGridPoint start) {
  if (std::abs(p.Y - start.Y) < std::abs(p.X - start.X)) return {p.X, start.Y};
  return {start.X, p.Y};
}

bool TSegmentMode::DrawingBus() const {
  const TEditorMode mode = editor_.Mode();
  return mode == TEditorMode::BusFirst || mode == TEditorMode::BusDrawing;
}

void TSegmentMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  const bool bus = DrawingBus();
  TCircuitDatabase& db = editor_.Database();
  // The placement record must hold the kind this mode draws, or the press does nothing and the
  // feedback on screen stays.
  if (db.PlacementRecord().Kind != (bus ? kindBus : kindWire)) return;
  editor_.EraseFeedback();
  const bool first = editor_.Mode() == (bus ? TEditorMode::BusFirst : TEditorMode::WireFirst);
  const TGridPoint q = PixelToSnapPoint(p, editor_.Pitch());
  // The first press has no start to align with, so it takes the snapped point itself; later ones
  // are pulled onto an axis through start_.
  end_ = first ? q : ConstrainOrthogonal(q, start_);
  const TPlacementResult result = db.InsertNewSegm(end_, start_, editor_.DrawableArea(), first);
  const TDigitComp* made = result.Made;
  if (result.Done()) {
    if (first) {
      start_ = end_;
      editor_.SetEditorMode(bus ? TEditorMode::BusDrawing : TEditorMode::WireDrawing);
      return;
    }
    // The chain goes on from the end just placed; both points coincide until the next Move sets a
    // new end.
    start_ = end_;
    end_ = ConstrainOrthogonal(end_, start_);
    if (bus) {
      editor_.InvalidateHighlight();
    } else {
      TGridRect r = made ? Normalised(made->Bounds) : TGridRect{q.X, q.Y, q.X, q.Y};
      // The repainted area also takes in the snapped pointer, which may lie off the segment:
      // bounds (2, 3, 8, 3) with the pointer at (8, 5) give (2, 3, 8, 5).
      r = {std::min(r.Left, q.X), std::min(r.Top, q.Y), std::max(r.Right, q.X), std::max(r.Bottom, q.Y)};
      editor_.InvalidateDrawingRect(r);
    }
    editor_.UpdateUndoAction();
    editor_.ShowStatus(bus ? "Bus added" : "Wire added");
    return;
  }
  // On a refusal start_ is kept, so the next press tries again from the same point.
  editor_.ReportPlacementResult(bus ? TPlacementOperation::Bus : TPlacementOperation::Wire, result, {});
  editor_.DrawFeedback();
}

void TSegmentMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint snap = PixelToSnapPoint(p, editor_.Pitch());
  if (editor_.FeedbackShownAt(snap)) return;
  editor_.TrackPointer(snap);
  editor_.SetFeedbackKind(DrawingBus() ? TFeedbackKind::Bus : TFeedbackKind::Wire);
  editor_.ClearTimedHighlights();
  const TEditorMode mode = editor_.Mode();
  if (mode == TEditorMode::WireDrawing || mode == TEditorMode::BusDrawing) end_ = ConstrainOrthogonal(snap, start_);
  editor_.DrawFeedback();
}

bool TSegmentMode::ReleaseRight() {
  const TEditorMode mode = editor_.Mode();
  // False makes TEditor::ReleaseRight reset the editor, so a right click before a chain gives the
  // tool up.
  if (mode != TEditorMode::WireDrawing && mode != TEditorMode::BusDrawing) return false;
  // The chain ends; the tool stays.
  const bool bus = mode == TEditorMode::BusDrawing;
  editor_.EraseFeedback();
  editor_.SetEditorMode(bus ? TEditorMode::BusFirst : TEditorMode::WireFirst);
  start_ = end_ = {-1, -1};
  if (bus && autoSizeBus_) editor_.Database().ResetNewBusFormat();
  editor_.DrawFeedback();
  return true;
}

void TSegmentMode::Reset() {
  start_ = end_ = {-1, -1};
  autoSizeBus_ = false;
}

}  // namespace zelk::ui
