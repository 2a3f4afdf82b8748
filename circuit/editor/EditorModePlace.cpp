// New components and pasted groups placed where their outline is.

#include "circuit/editor/EditorModePlace.h"

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/PageGeometry.h"

namespace zelk::ui {

// --- A new component -----------------------------------------------------------------------------

void TInsertMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  TCircuitDatabase& db = editor_.Database();
  const uint8_t kind = db.PlacementRecord().Kind;
  // Kinds from kindWire to kindBusNode are not placed by this handler, so the press leaves outline
  // and record untouched.
  if (kind >= kindWire && kind <= kindBusNode) return;
  editor_.EraseFeedback();
  const TGridPoint q = PixelToSnapPoint(p, editor_.Pitch());
  db.PlaceNewObjectAt(q);
  // Copied after the record has been moved to Q and before the insertion, so a refusal is reported
  // where the object would have gone.
  const TGridRect area = db.PlacementRecord().Bounds;
  const TPlacementResult result = db.InsertActiveComponent(editor_.DrawableArea());
  TDigitComp* made = result.Made;
  if (result.Done()) {
    editor_.InvalidateHighlight();
    editor_.UpdateUndoAction();
    editor_.ShowStatus("Component added");
    // The first tap placed from a new template asks for its wire index.
    if (made && made->Kind == kindBusTap && result.Count == 1) editor_.RequestProperties(*made);
    return;
  }
  editor_.ReportPlacementResult(TPlacementOperation::Component, result, editor_.GridRectToPaintBox(area));
  // After a refusal the outline returns at once for another try; after a success it stays erased
  // until the next Move.
  editor_.DrawFeedback();
}

void TInsertMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint snap = PixelToSnapPoint(p, editor_.Pitch());
  if (editor_.FeedbackShownAt(snap)) return;
  editor_.TrackPointer(snap);
  editor_.SetFeedbackKind(TFeedbackKind::Template);
  // Timed highlights of an earlier refusal go as soon as the pointer reaches another point.
  editor_.ClearTimedHighlights();
  editor_.DrawFeedback();
}

// --- A pasted group --------------------------------------------------------------------------------

void TPasteMode::Start(TGridPoint a) {
  anchor_ = a;
  editor_.SetEditorMode(TEditorMode::Paste);
}

TPixelRect TPasteMode::PasteArea(TGridPoint offset) const {
  TGridRect r{};
  // Without a bounding rectangle the area shrinks to the anchor point alone.
  if (!editor_.Database().GetBoundingRect(TObjectScope::PasteGroup, r))
    return editor_.GridRectToPaintBox({anchor_.X, anchor_.Y, anchor_.X, anchor_.Y});
  // One unit is added on every side. A group from (10,10) to (14,12) with offset (5,0) gives
  // (14,9) to (20,13).
  return editor_.GridRectToPaintBox(
      {r.Left - 1 + offset.X, r.Top - 1 + offset.Y, r.Right + 1 + offset.X, r.Bottom + 1 + offset.Y});
}

void TPasteMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  editor_.EraseFeedback();
  const TGridPoint q = PixelToSnapPoint(p, editor_.Pitch());
  // A press does not change the anchor, so repeated copies are all measured from the same point
  // and the offsets do not add up.
  const TGridPoint offset{q.X - anchor_.X, q.Y - anchor_.Y};
  // Taken before the paste, while the group is as the offset expects it; only a refusal uses it.
  const TPixelRect area = PasteArea(offset);
  const TPlacementResult result = editor_.Database().PasteObjectGroup(offset, editor_.DrawableArea());
  if (result.Done()) {
    // The copy just placed lies under the outline: it comes back with the next move.
    editor_.KeepFeedbackErased();
    editor_.InvalidateHighlight();
    editor_.UpdateUndoAction();
    editor_.ShowStatus("Objects have been pasted from Clipboard.");
    return;
  }
  editor_.ReportPlacementResult(TPlacementOperation::Paste, result, area);
  editor_.DrawFeedback();
}

void TPasteMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint snap = PixelToSnapPoint(p, editor_.Pitch());
  // An outline already drawn at this point is kept. One erased by a press no longer counts as
  // shown, so the next move draws it again.
  if (editor_.FeedbackShownAt(snap)) return;
  editor_.TrackPointer(snap);
  editor_.SetFeedbackKind(TFeedbackKind::Template);
  editor_.DrawFeedback();
}

}  // namespace zelk::ui
