// One object deleted by a click, with one undo entry.

#include "circuit/editor/EditorModeDelete.h"

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/PageGeometry.h"

namespace zelk::ui {

// Deletes in two steps, so that letting go elsewhere cancels the deletion. PressLeft hit-tests the
// point and keeps the result in target_, even when it is one of the segment-end markers.
// ReleaseLeft tests again and deletes only when both results name the same object; otherwise
// target_ picks the message.
void TDeleteMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  editor_.ClearHighlights();
  const TGridPoint q = PixelToGridPoint(p, editor_.Pitch());
  TDigitComp* object = nullptr;
  const int64_t id = editor_.Database().HitTest(q, object);
  target_ = id;
  if (id == 0) {
    editor_.ReportEditorError("There is no object to delete");
  } else if (id == kWireEndHit) {
    editor_.ReportEditorError("Object not deleted! Click in the middle of the wire segment (not on vertexes)!");
  } else if (id == kBusEndHit) {
    editor_.ReportEditorError("Object not deleted! Click in the middle of the bus segment (not on vertexes)!");
  } else {
    // No timer is asked for, so the frame stays until the release clears it.
    editor_.HighlightObject(object, THighlightTimer::None);
    editor_.ShowStatus("Deleting the selected object!");
  }
}

void TDeleteMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint grid = PixelToGridPoint(p, editor_.Pitch());
  if (editor_.FeedbackShownAt(grid)) return;
  editor_.TrackPointer(grid);
  editor_.SetFeedbackKind(TFeedbackKind::Arrow);
  editor_.DrawFeedback();
}

void TDeleteMode::ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  TCircuitDatabase& db = editor_.Database();
  editor_.ClearHighlights();
  const TGridPoint q = PixelToGridPoint(p, editor_.Pitch());
  TDigitComp* object = nullptr;
  // A fresh test gives the object pointer for the deletion, so none is kept from the press.
  // Pressing object 7 and releasing over object 9 gives 9 against a target_ of 7, and nothing is
  // deleted.
  const int64_t id = db.HitTest(q, object);
  // The end of a segment names the segment too, but is no target.
  if (id != 0 && id != kWireEndHit && id != kBusEndHit && object && id == target_) {
    editor_.EraseFeedback();
    if (object->Kind == kindWire) {
      db.DeleteOneSegment(object);
      editor_.ShowStatus("Wire deleted");
    } else if (object->Kind == kindBus) {
      db.DeleteOneSegment(object);
      editor_.ShowStatus("Bus deleted");
    } else {
      db.DeleteOneComponent(object);
      editor_.ShowStatus("Component deleted");
    }
    editor_.UpdateUndoAction();
  } else if (target_ == kWireEndHit) {
    // The reason given at the press is repeated, so the release does not replace it with the
    // general text.
    editor_.ShowStatus("Object not deleted! Click in the middle of the wire segment (not on vertexes)!");
  } else if (target_ == kBusEndHit) {
    editor_.ShowStatus("Object not deleted! Click in the middle of the bus segment (not on vertexes)!");
  } else {
    editor_.ShowStatus("Object not deleted");
  }
  // Cleared on every path, so the next click starts without a target.
  target_ = 0;
}

}  // namespace zelk::ui
