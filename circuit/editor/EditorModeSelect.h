#pragma once
// The selection and the gestures a press in it starts (modes Select,
// RubberBand, TextBoxArmed/TextBoxSizing, LabelArmed/LabelMoving): a press
// takes the object under the pointer (with Shift it is added or taken out,
// with Ctrl its whole net is taken), grabs a handle of the shown frame,
// arms a move inside the frame or starts a rubber band on the paper.  A
// drag on a handle of a lone text box's frame sizes the box; a drag on a
// bus label slides the label along its segment.  The animation's clicks
// on input devices are the editor's, not this mode's.
//
// Invariants: Handle is the frame handle grabbed by the last press (1 for
// a rubber band), whose opposite corner is the frame's first corner; the
// text box being sized and the segment whose label moves are kept only
// for one gesture (null otherwise).

#include <cstdint>

#include "circuit/editor/EditorModeHandler.h"
#include "circuit/editor/EditorModeMove.h"

namespace zelk::ui {

class TSelectionMode : public TEditorModeHandler {
 public:
  // A press inside the frame of the selection arms Mover.
  TSelectionMode(TEditorModeContext& editor, TMoveMode& mover) : TEditorModeHandler(editor), mover_(mover) {}

  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Reset() override;

  // A rubber band anchored at Q: the frame hidden and collapsed onto Q.
  void StartRubberBand(TGridPoint q);
  // Q held on the frame's edge that a side handle (5..8) does not move.
  TGridPoint ConstrainHandlePoint(TGridPoint q) const;
  uint8_t GrabbedHandle() const { return handle_; }

  // The bus label being moved: its segment, the pointer pixel of the press
  // and of the last move (drawing pixels).
  const TDigitComp* LabelSegment() const { return labelSegment_; }
  TPixelPoint LabelPointer() const { return labelPointer_; }
  // The label's left (horizontal segment) or top (vertical) paint-box pixel
  // for the pointer at drawing pixel P, kept between the segment's ends.
  int32_t LabelStart(TPixelPoint p) const;
  // The label position stored for the pointer at P (-16383..16383, 0 centred).
  int16_t LabelPosition(TPixelPoint p) const;

  // The handle (1..8, 0 for none) of FRAME under drawing pixel P: corners
  // 1..4 clockwise from the top left, then left 5, top 6, right 7, bottom 8.
  static int HandleAt(TPixelPoint p, const TGridRect& frame, int32_t pitch);
  static bool InFrame(TPixelPoint p, const TGridRect& frame, int32_t pitch);

 private:
  // Where the moving label's start may go along its segment (paint-box
  // pixels, the segment's ends less a pitch) and its length on that axis.
  struct TLabelTravel {
    bool Horizontal = true;
    int32_t Lo = 0;
    int32_t Hi = 0;
    int32_t Length = 0;
  };
  TLabelTravel Travel() const;

  // A plain press outside a shown frame or without one.
  enum class TFrameBefore : uint8_t { None, Shown };
  void SelectAtPress(TPixelPoint p, TGridPoint q, TFrameBefore frame);
  void PressOnFrame(TPixelPoint p, TGridPoint q);
  void StartLabelMove(TDigitComp* segment, TPixelPoint p, TGridPoint q);
  void ShowSelectionCount();
  bool PointInLabel(TPixelPoint p, const TDigitComp& segment) const;
  void MoveBand(TPixelPoint p);
  void MoveTextBoxFrame(TPixelPoint p);
  void MoveLabel(TPixelPoint p);
  void ReleaseBand(TPixelPoint p, Qt::KeyboardModifiers shift);
  void ReleaseTextBoxFrame(TPixelPoint p, Qt::KeyboardModifiers shift);
  void ReleaseLabel(TPixelPoint p, Qt::KeyboardModifiers shift);

  TMoveMode& mover_;
  uint8_t handle_ = 0;
  TDigitComp* sizedTextBox_ = nullptr;
  TGridRect oldFrame_{};
  TDigitComp* labelSegment_ = nullptr;
  TPixelPoint labelAnchor_{};
  TPixelPoint labelPointer_{};
};

}  // namespace zelk::ui
