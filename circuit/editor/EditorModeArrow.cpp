// The arrow of a text box set by a drag, and shown while the pointer is
// over the box.

#include "circuit/editor/EditorModeArrow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/PageGeometry.h"

namespace zelk::ui {

// Works out the arrow between a text box and a component, both while it is dragged and while the
// pointer rests over a box. Start notes the box, Move passes each new snapped point to Track, and
// ReleaseLeft hands the last point to the database. Hover borrows the same identifiers, tail and
// SetBetween in mode Select, so drag and hover share one state. The head is not kept here: it is
// the editor's pointer position, so steps that must keep head and pointer apart save and restore
// it.
TDigitComp* TTextBoxArrowMode::TextBox() const {
  return textBoxId_ ? editor_.Database().FindComponentByID(textBoxId_) : nullptr;
}

TDigitComp* TTextBoxArrowMode::Target() const {
  return targetId_ ? editor_.Database().FindComponentByID(targetId_) : nullptr;
}

void TTextBoxArrowMode::Reset() {
  textBoxId_ = targetId_ = 0;
  tail_ = {};
}

void TTextBoxArrowMode::Start(const TDigitComp& box) {
  textBoxId_ = box.ID;
  targetId_ = 0;
  const TGridRect b = Normalised(box.Bounds);
  // The tail waits at the box's centre until the first Track moves it to the edge.
  tail_ = {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  editor_.SetEditorMode(TEditorMode::TextBoxArrow);
}

TGridPoint TTextBoxArrowMode::ExitPoint(const TGridRect& rect, TGridPoint p, int32_t outside) {
  const TGridRect r = Normalised(rect);
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const double halfW = (r.Right - r.Left) / 2.0 + outside, halfH = (r.Bottom - r.Top) / 2.0 + outside;
  const double dx = p.X - cx, dy = p.Y - cy;
  // Scales the ray from the centre until it meets the nearer side. For a box from (0,0) to (10,4),
  // outside 1 and P (25,12), the ray is (20,10) and t is min(6/20, 3/10) = 0.3, giving (11,5). A
  // zero dx or dy is kept out of the division; with both zero, t stays 0 and the centre is
  // returned.
  double t = 0;
  if (dx != 0 && dy != 0) {
    t = std::min(halfW / std::abs(dx), halfH / std::abs(dy));
  } else if (dx != 0) {
    t = halfW / std::abs(dx);
  } else if (dy != 0) {
    t = halfH / std::abs(dy);
  }
  return {static_cast<int32_t>(std::lround(cx + t * dx)), static_cast<int32_t>(std::lround(cy + t * dy))};
}

void TTextBoxArrowMode::SetBetween(const TDigitComp& box, const TDigitComp& target) {
  const TGridRect b = Normalised(box.Bounds), t = Normalised(target.Bounds);
  const TGridPoint boxCentre{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  const TGridPoint targetCentre{(t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2};
  // Each end aims at the other's centre, so the arrow lies along the line joining the two centres.
  tail_ = ExitPoint(b, targetCentre, 0);
  editor_.PlacePointer(ExitPoint(t, boxCentre, 1));
}

void TTextBoxArrowMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint snap = PixelToSnapPoint(p, editor_.Pitch());
  if (editor_.FeedbackShownAt(snap)) return;
  // The coordinates follow the pointer; the arrow's head is Track's to place.
  const TGridPoint head = editor_.Current();
  editor_.TrackPointer(snap);
  // Track may return with the arrow unchanged, so the old head has to be back in place before it
  // is called.
  editor_.PlacePointer(head);
  Track(snap);
}

void TTextBoxArrowMode::Track(TGridPoint q) {
  TDigitComp* box = TextBox();
  if (!box) return;
  TDigitComp* under = editor_.Database().ComponentAtPoint(q);
  if (under == box) {
    editor_.EraseFeedback();
    targetId_ = 0;
    return;
  }
  // The arrow to a component depends only on the two bounds, so moving within the same target
  // needs no redraw.
  if (under && under->ID == targetId_ && editor_.FeedbackDrawn()) return;
  editor_.EraseFeedback();
  if (under) {
    targetId_ = under->ID;
    SetBetween(*box, *under);
  } else {
    targetId_ = 0;
    tail_ = ExitPoint(box->Bounds, q, 0);
    editor_.PlacePointer(q);
  }
  editor_.SetFeedbackKind(TFeedbackKind::TextBoxArrow);
  editor_.DrawFeedback();
}

void TTextBoxArrowMode::ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) {
  const TGridPoint q = PixelToSnapPoint(p, editor_.Pitch());
  editor_.SetFeedbackKind(TFeedbackKind::None);
  // The database gets the release point itself, not the drawn head, which lies outside the target.
  if (TDigitComp* box = TextBox()) editor_.Database().SetTextBoxArrow(q, box);
  editor_.SetEditorMode(TEditorMode::Select);
  textBoxId_ = targetId_ = 0;
  editor_.ShowStatus("Text Box Arrow Set");
  editor_.UpdateEditorCursor(p, shift);
  editor_.UpdateUndoAction();
}

void TTextBoxArrowMode::Hover(TGridPoint q) {
  TCircuitDatabase& db = editor_.Database();
  TDigitComp* box = db.ComponentAtPoint(q);
  TDigitComp* target = nullptr;
  if (box && box->Kind == kindTextBox && db.GetSingleSelected() != box)
    if (const auto* data = dynamic_cast<const TTextBoxData*>(box->AuxData.get()); data && data->ArrowTarget != 0)
      target = db.FindComponentByID(data->ArrowTarget);
  if (target && target != box) {
    // The same arrow is already on show, so redrawing it at each pointer move is skipped.
    if (textBoxId_ == box->ID && targetId_ == target->ID && editor_.FeedbackKind() == TFeedbackKind::TextBoxArrow &&
        editor_.FeedbackDrawn())
      return;
    editor_.EraseFeedback();
    editor_.ClearSelectionFrame();
    textBoxId_ = box->ID;
    targetId_ = target->ID;
    // The arrow is drawn to its head; the pointer stays where it is.
    const TGridPoint pointer = editor_.Current();
    SetBetween(*box, *target);
    editor_.SetFeedbackKind(TFeedbackKind::TextBoxArrow);
    editor_.DrawFeedback();
    editor_.PlacePointer(pointer);
    editor_.ShowStatus("Text Box points to a... \"" + db.PinTables().GetKindNameOfID(target->ID) + "\"");
    return;
  }
  // The status text is the hover's own only while one was shown.
  const bool wasShown = textBoxId_ != 0;
  editor_.SetFeedbackKind(TFeedbackKind::None);
  textBoxId_ = targetId_ = 0;
  editor_.PlaceFeedback({-1, -1});
  if (wasShown) editor_.ShowStatus("");
}

}  // namespace zelk::ui
