// The selection made by clicks and rubber bands, the text-box frame and the
// bus label dragged.

#include "circuit/editor/EditorModeSelect.h"

#include <algorithm>
#include <utility>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/UndoPlayer.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/PageGeometry.h"

namespace zelk::ui {

// Each handle answers to a 6 by 6 pixel window, from 2 before its point to 3 after it. Frame (2,
// 1, 6, 5) at pitch 10 has its top handle at (40, 10), so a press at (41, 12) returns 6.
int TSelectionMode::HandleAt(TPixelPoint p, const TGridRect& frame, int32_t pitch) {
  const TGridRect n = Normalised(frame);
  const int x1 = n.Left * pitch, y1 = n.Top * pitch, x2 = n.Right * pitch, y2 = n.Bottom * pitch;
  const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // The order of the table decides where windows overlap on a small frame: corners come first, so
  // they win over the sides.
  const std::pair<int, TPixelPoint> handles[] = {{1, {x1, y1}}, {2, {x2, y1}}, {3, {x2, y2}}, {4, {x1, y2}},
                                                 {5, {x1, my}}, {7, {x2, my}}, {6, {mx, y1}}, {8, {mx, y2}}};
  for (const auto& [number, h] : handles)
    if (h.X - 2 <= p.X && p.X <= h.X + 3 && h.Y - 2 <= p.Y && p.Y <= h.Y + 3) return number;
  return 0;
}

// All four edges count as inside. The handle windows reach a few pixels beyond them, which is why
// PressOnFrame asks HandleAt first.
bool TSelectionMode::InFrame(TPixelPoint p, const TGridRect& frame, int32_t pitch) {
  const TGridRect n = Normalised(frame);
  return p.X >= n.Left * pitch && p.X <= n.Right * pitch && p.Y >= n.Top * pitch && p.Y <= n.Bottom * pitch;
}

// oldFrame_ and the two label pixels may keep stale values, since they are read only in a gesture
// whose press has set them again.
void TSelectionMode::Reset() {
  handle_ = 0;
  sizedTextBox_ = nullptr;
  labelSegment_ = nullptr;
}

// Relies on the moving corner being the frame's Right and Bottom, as PressOnFrame arranges. With
// left handle 5 and frame (6, 5, 2, 1), a pointer at (0, 9) becomes (0, 1), so the height stays.
TGridPoint TSelectionMode::ConstrainHandlePoint(TGridPoint q) const {
  const TGridRect& f = editor_.Frame();
  switch (handle_) {
    case 5:
    case 7:
      return {q.X, f.Bottom};
    case 6:
    case 8:
      return {f.Right, q.Y};
    default:
      return q;
  }
}

void TSelectionMode::ShowSelectionCount() {
  editor_.ShowStatus(TMainWindow::SelectionCountText(editor_.Database().SelectionCount()));
}

bool TSelectionMode::PointInLabel(TPixelPoint p, const TDigitComp& segment) const {
  // The label rectangle is kept in paint-box pixels.
  const TPixelPoint b = editor_.PaintBoxPixel(p);
  return PointInBusLabel(b.X, b.Y, segment);
}

// --- Press ---------------------------------------------------------------------------------------

void TSelectionMode::StartRubberBand(TGridPoint q) {
  editor_.ShowFrame(false);
  editor_.SetFrameRect({q.X, q.Y, q.X, q.Y});
  // Handle 1 is a corner, so ConstrainHandlePoint lets the band follow the pointer on both axes.
  handle_ = 1;
}

// Shift is tested before Ctrl, so with both held the press extends the selection. Without either,
// a shown frame gets the first chance at the press, because its handles and inside have meanings
// of their own.
void TSelectionMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) {
  TCircuitDatabase& db = editor_.Database();
  editor_.SetFeedbackKind(TFeedbackKind::None);
  const TGridPoint q = PixelToGridPoint(p, editor_.Pitch());
  // A box left from an earlier gesture must not be resized by this one; PressOnFrame sets it again
  // when a handle of a text box is grabbed.
  sizedTextBox_ = nullptr;
  if (shift & Qt::ShiftModifier) {
    TDigitComp* hit = nullptr;
    db.SelectAtPoint(q, TSelectMode::Extend, hit);
    if (hit) {
      PushSelectionUndo(db);
      editor_.ShowFrame(false);
      // The old frame area is repainted before FrameSelection replaces the rectangle; afterwards
      // its extent would be lost.
      editor_.InvalidateDrawingRect(editor_.Frame());
      // Shift may have taken out the last object; then there is nothing to frame and the frame
      // stays hidden.
      if (db.SelectionCount() > 0) {
        editor_.FrameSelection();
        editor_.InvalidateDrawingRect(editor_.Frame());
      }
    }
    ShowSelectionCount();
  } else if (shift & Qt::ControlModifier) {
    editor_.InvalidateDrawingRect(editor_.Frame());
    if (db.SelectSegmentSet(q, nullptr, false)) {
      PushSelectionUndo(db);
      editor_.FrameSelection();
      editor_.InvalidateDrawingRect(editor_.Frame());
      ShowSelectionCount();
    } else {
      StartRubberBand(q);
      editor_.InvalidateDrawingRect(editor_.Frame());
    }
  } else if (editor_.FrameShown()) {
    PressOnFrame(p, q);
  } else {
    SelectAtPress(p, q, TFrameBefore::None);
  }
  editor_.UpdateUndoAction();
}

// Over a label, a shown frame's selection goes back to what it was before
// the press; without a frame it is cleared.
void TSelectionMode::SelectAtPress(TPixelPoint p, TGridPoint q, TFrameBefore frame) {
  TCircuitDatabase& db = editor_.Database();
  TDigitComp* hit = nullptr;
  // The selection is already replaced when the label test runs, since the test needs the object
  // hit. That is why the label branch has to put the selection back.
  db.SelectAtPoint(q, TSelectMode::Replace, hit);
  if (hit && PointInLabel(p, *hit)) {
    if (frame == TFrameBefore::Shown) {
      db.UndoSelection();
    } else {
      db.ClearSelection();
    }
    StartLabelMove(hit, p, q);
  } else if (hit) {
    PushSelectionUndo(db);
    editor_.FrameSelection();
    editor_.InvalidateDrawingRect(editor_.Frame());
    ShowSelectionCount();
    // Remembered by ID so that a double click can open this object's properties.
    editor_.NotePressed(hit);
  } else {
    StartRubberBand(q);
    editor_.SetEditorMode(TEditorMode::RubberBand);
  }
}

// Tries the handles first, then the inside, then treats the press as one on the paper. A handle
// starts sizing or a new band, the inside starts a label move or arms the mover.
void TSelectionMode::PressOnFrame(TPixelPoint p, TGridPoint q) {
  TCircuitDatabase& db = editor_.Database();
  const TGridRect f = editor_.Frame();
  const int h = HandleAt(p, f, editor_.Pitch());
  // Stored even when it is 0, so a handle from an earlier press does not go on constraining the
  // pointer.
  handle_ = static_cast<uint8_t>(h);
  if (h != 0) {
    // The corner opposite the grabbed handle becomes the anchor.
    TGridRect r = f;
    // Left and Top must hold the fixed corner, Right and Bottom the one that follows the pointer.
    // Grabbing handle 1 of (2, 1, 6, 5) gives (6, 5, 2, 1). Handles 3, 7 and 8 need no swap, their
    // anchor being the top left already.
    switch (h) {
      case 1:
      case 5:
      case 6:
        r = {f.Right, f.Bottom, f.Left, f.Top};
        break;
      case 2:
        r = {f.Left, f.Bottom, f.Right, f.Top};
        break;
      case 4:
        r = {f.Right, f.Top, f.Left, f.Bottom};
        break;
      default:
        break;
    }
    TDigitComp* box = nullptr;
    if (db.GetSingleSelectedOfKind(kindTextBox, box)) {
      sizedTextBox_ = box;
      // Kept for the release, which compares the new frame with it and repaints the area the box
      // used to cover.
      oldFrame_ = f;
      editor_.ShowFrame(false);
      editor_.SetFrameRect(r);
      // Only armed: the first move turns this into TextBoxSizing.
      editor_.SetEditorMode(TEditorMode::TextBoxArmed);
    } else {
      // A handle of any other selection starts a new rubber band from the opposite corner, so the
      // present selection is dropped.
      editor_.InvalidateDrawingRect(f);
      db.ClearSelection();
      editor_.SetFeedbackKind(TFeedbackKind::Frame);
      editor_.ShowFrame(false);
      editor_.SetFrameRect(r);
      editor_.SetEditorMode(TEditorMode::RubberBand);
    }
  } else if (InFrame(p, f, editor_.Pitch())) {
    // The result may be null, in which case the label test is skipped and NotePressed below clears
    // the double-click target.
    TDigitComp* object = db.GetSingleSelected();
    if (object && PointInLabel(p, *object)) {
      db.UndoSelection();
      StartLabelMove(object, p, q);
    } else {
      const TGridPoint a = PixelToSnapPoint(p, editor_.Pitch());
      // The drag starts only once the pointer leaves the snapped point.
      editor_.PlaceFeedback(a);
      editor_.PlacePointer(a);
      editor_.NotePressed(object);
      mover_.Arm(a);
    }
  } else {
    // Repainted first, because SelectAtPress may replace the frame rectangle.
    editor_.InvalidateDrawingRect(f);
    SelectAtPress(p, q, TFrameBefore::Shown);
  }
}

void TSelectionMode::StartLabelMove(TDigitComp* segment, TPixelPoint p, TGridPoint q) {
  labelSegment_ = segment;
  // Both start at the press pixel: the anchor stays there for the whole drag to measure the
  // travel, while the pointer follows each move.
  labelAnchor_ = labelPointer_ = p;
  editor_.PlacePointer(q);
  editor_.ShowFrame(false);
  editor_.SetEditorMode(TEditorMode::LabelArmed);
  editor_.ShowStatus("You are moving the bus label to a new position");
  editor_.NotePressed(segment);
}

// --- Move ----------------------------------------------------------------------------------------

void TSelectionMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  switch (editor_.Mode()) {
    case TEditorMode::RubberBand:
      MoveBand(p);
      break;
    case TEditorMode::TextBoxArmed:
    case TEditorMode::TextBoxSizing:
      MoveTextBoxFrame(p);
      break;
    case TEditorMode::LabelArmed:
    case TEditorMode::LabelMoving:
      MoveLabel(p);
      break;
    default:
      break;
  }
}

void TSelectionMode::MoveBand(TPixelPoint p) {
  const TGridPoint q = ConstrainHandlePoint(PixelToGridPoint(p, editor_.Pitch()));
  const TGridRect f = editor_.Frame();
  // Within the same grid point nothing changes, so the redraw is skipped once the band is on
  // screen.
  if (q.X == f.Right && q.Y == f.Bottom && editor_.FeedbackDrawn()) return;
  editor_.SetFeedbackKind(TFeedbackKind::Frame);
  // Left and Top stay as the anchor, so the rectangle may be inverted during the drag; ReleaseBand
  // puts it in order.
  editor_.SetFrameRect({f.Left, f.Top, q.X, q.Y});
  editor_.ShowFrame(true);
  editor_.TrackPointer(q);
  editor_.DrawFeedback();
}

void TSelectionMode::MoveTextBoxFrame(TPixelPoint p) {
  const TGridPoint q = ConstrainHandlePoint(PixelToCellCentrePoint(p, editor_.Pitch()));
  const TGridRect f = editor_.Frame();
  // The mode is part of the test so that the first move gets through even on the same corner and
  // turns the armed gesture into a sizing one.
  if (q.X == f.Right && q.Y == f.Bottom && editor_.Mode() == TEditorMode::TextBoxSizing) return;
  if (editor_.Mode() == TEditorMode::TextBoxArmed) {
    editor_.ShowFrame(false);
    editor_.SetFeedbackKind(TFeedbackKind::FrameInner);
    editor_.SetEditorMode(TEditorMode::TextBoxSizing);
  } else {
    // The outline on screen belongs to the old rectangle and has to go before SetFrameRect changes
    // it.
    editor_.EraseFeedback();
  }
  editor_.TrackPointer(q);
  editor_.SetFrameRect({f.Left, f.Top, q.X, q.Y});
  editor_.ShowFrame(true);
  editor_.DrawFeedback();
}

void TSelectionMode::MoveLabel(TPixelPoint p) {
  // The outline is always drawn where the last move left the pointer.
  if (p == labelPointer_ && editor_.FeedbackDrawn()) return;
  labelPointer_ = p;
  const TGridPoint grid = PixelToGridPoint(p, editor_.Pitch());
  editor_.TrackPointer(grid);
  // The first move hides the selection frame and repaints once; later moves only erase the outline
  // before it is drawn again.
  if (editor_.Mode() == TEditorMode::LabelArmed) {
    editor_.ShowFrame(false);
    editor_.RepaintAll();
    editor_.SetFeedbackKind(TFeedbackKind::BusLabel);
    editor_.SetEditorMode(TEditorMode::LabelMoving);
  } else {
    editor_.EraseFeedback();
  }
  editor_.ShowStatus("You are moving the bus label to a new position");
  editor_.DrawFeedback();
}

// --- Release -------------------------------------------------------------------------------------

void TSelectionMode::ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) {
  switch (editor_.Mode()) {
    case TEditorMode::RubberBand:
      ReleaseBand(p, shift);
      break;
    case TEditorMode::TextBoxArmed:
    case TEditorMode::TextBoxSizing:
      ReleaseTextBoxFrame(p, shift);
      break;
    case TEditorMode::LabelArmed:
    case TEditorMode::LabelMoving:
      ReleaseLabel(p, shift);
      break;
    default:
      break;
  }
}

void TSelectionMode::ReleaseBand(TPixelPoint p, Qt::KeyboardModifiers shift) {
  TCircuitDatabase& db = editor_.Database();
  editor_.SetFeedbackKind(TFeedbackKind::None);
  // Taken from the release pixel rather than from the last move, so the band ends where the button
  // was let go.
  const TGridPoint q = ConstrainHandlePoint(PixelToGridPoint(p, editor_.Pitch()));
  const TGridRect f = editor_.Frame();
  // A band drawn up or to the left has its corners inverted: (6, 5, 2, 1) becomes (2, 1, 6, 5)
  // before it is used to select.
  editor_.SetFrameRect(Normalised({f.Left, f.Top, q.X, q.Y}));
  db.SelectInRect(editor_.Frame(), TSelectMode::Replace);
  if (db.SelectionCount() == 0) {
    editor_.ShowFrame(false);
  } else {
    editor_.FrameSelection();
    editor_.InvalidateDrawingRect(editor_.Frame());
  }
  ShowSelectionCount();
  editor_.SetEditorMode(TEditorMode::Select);
  editor_.UpdateEditorCursor(p, shift);
  editor_.UpdateUndoAction();
}

void TSelectionMode::ReleaseTextBoxFrame(TPixelPoint p, Qt::KeyboardModifiers shift) {
  editor_.SetFeedbackKind(TFeedbackKind::None);
  const TGridPoint q = ConstrainHandlePoint(PixelToCellCentrePoint(p, editor_.Pitch()));
  const TGridRect f = editor_.Frame();
  editor_.SetFrameRect({f.Left, f.Top, q.X, q.Y});
  // Without a box there is nothing to resize, and the mode just returns to Select.
  if (!sizedTextBox_) {
    editor_.SetEditorMode(TEditorMode::Select);
    return;
  }
  editor_.SetFrameRect(Normalised(editor_.Frame()));
  // Unchanged size: no resize is asked of the database. Both sides are normalised, since the drag
  // may have swapped the corners.
  if (editor_.Frame() == Normalised(oldFrame_)) {
    editor_.InvalidateDrawingRect(oldFrame_);
    editor_.ShowFrame(true);
    editor_.SetEditorMode(TEditorMode::Select);
    editor_.UpdateEditorCursor(p, shift);
    return;
  }
  // The box fills the frame but for its one-unit border.
  const TGridRect n = editor_.Frame();
  // Frame (2, 1, 10, 6) gives a box of (3, 2, 9, 5).
  const TGridRect inner{n.Left + 1, n.Top + 1, n.Right - 1, n.Bottom - 1};
  const TPlacementResult r = editor_.Database().ResizeTextBox(sizedTextBox_, inner, editor_.DrawableArea());
  if (r.Done()) {
    editor_.InvalidateDrawingRect(editor_.Frame());
    // Both areas need repainting, for a box made smaller leaves part of its old frame uncovered.
    editor_.InvalidateDrawingRect(oldFrame_);
    editor_.ShowFrame(true);
    ShowSelectionCount();
    editor_.SetEditorMode(TEditorMode::Select);
    editor_.UpdateUndoAction();
    editor_.UpdateEditorCursor(p, shift);
  } else {
    editor_.ReportPlacementResult(TPlacementOperation::TextBox, r, editor_.GridRectToPaintBox(editor_.Frame()));
    editor_.SetEditorMode(TEditorMode::Select);
    // The refused frame is replaced by one computed from the selection.
    editor_.FrameSelection();
    editor_.ShowFrame(true);
  }
}

void TSelectionMode::ReleaseLabel(TPixelPoint p, Qt::KeyboardModifiers shift) {
  editor_.SetFeedbackKind(TFeedbackKind::None);
  // A release on the press pixel counts as a click, so the database is not touched.
  if (p == labelAnchor_ || !labelSegment_) {
    editor_.SetEditorMode(TEditorMode::Select);
    editor_.InvalidateHighlight();
    editor_.ShowStatus("Bus label position has not been changed.");
  } else {
    // Must run before labelSegment_ is cleared below: LabelPosition returns 0, the centre, when
    // there is no segment.
    ChangeBusLabelPosition(editor_.Database(), labelSegment_, LabelPosition(p));
    editor_.UpdateUndoAction();
    editor_.SetEditorMode(TEditorMode::Select);
    editor_.UpdateEditorCursor(p, shift);
    editor_.InvalidateHighlight();
    editor_.ShowStatus("Bus label position has been changed.");
  }
  labelSegment_ = nullptr;
}

// --- The label's travel --------------------------------------------------------------------------

TSelectionMode::TLabelTravel TSelectionMode::Travel() const {
  const TDigitComp& s = *labelSegment_;
  const TGridRect& l = s.LabelRect;
  const TPixelRect ends = editor_.GridRectToPaintBox({s.P1.X, s.P1.Y, s.P2.X, s.P2.Y});
  const int32_t pitch = editor_.Pitch();
  TLabelTravel t;
  t.Horizontal = s.Orientation == 4;
  t.Lo = (t.Horizontal ? std::min(ends.Left, ends.Right) : std::min(ends.Top, ends.Bottom)) + pitch;
  t.Hi = (t.Horizontal ? std::max(ends.Left, ends.Right) : std::max(ends.Top, ends.Bottom)) - pitch;
  t.Length = t.Horizontal ? l.Right - l.Left : l.Bottom - l.Top;
  return t;
}

int32_t TSelectionMode::LabelStart(TPixelPoint p) const {
  if (!labelSegment_) return 0;
  const TGridRect& l = labelSegment_->LabelRect;
  const TLabelTravel t = Travel();
  // Adding the pointer's travel to the old start keeps the label where it was grabbed. Label start
  // 180, press 190 and pointer 250 give 240.
  int32_t start = t.Horizontal ? p.X + l.Left - labelAnchor_.X : p.Y + l.Top - labelAnchor_.Y;
  if (start < t.Lo) {
    start = t.Lo;
  } else if (start + t.Length > t.Hi) {
    // The far end is what has to stop at Hi: with Hi 290 and length 40 the start goes no further
    // than 250.
    start = t.Hi - t.Length;
  }
  return start;
}

int16_t TSelectionMode::LabelPosition(TPixelPoint p) const {
  if (!labelSegment_) return 0;
  const TLabelTravel t = Travel();
  // The number of pixels the start can travel: 290 - 110 - 40 is 140.
  const int32_t travel = t.Hi - t.Lo - t.Length;
  // A label as long as the segment cannot move: it stays centred.
  if (travel <= 0) return 0;
  // Measured from the middle of the travel and scaled so that half of it gives 16383. A start of
  // 240 with Lo 110 and travel 140 gives 60 * 32766 / 140, cut to 14042. The 64-bit product cannot
  // overflow on long segments.
  const int64_t position = (static_cast<int64_t>(LabelStart(p) - t.Lo) - travel / 2) * 32766 / travel;
  // An odd travel overshoots: at the far end of 141 the offset is 71, which scales to 16499 and is
  // cut to 16383.
  return static_cast<int16_t>(std::clamp<int64_t>(position, -16383, 16383));
}

}  // namespace zelk::ui
