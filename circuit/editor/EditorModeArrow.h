#pragma once
// The arrow of a text box (mode TextBoxArrow, entered for one box): the
// rubber band runs from the box's edge to one unit outside the component
// under the pointer, or to the pointer over empty paper, and the release
// points the box there.  In mode Select, while the arrows are enabled, the
// pointer over a text box with a target shows that arrow and the target's
// kind (Hover).
//
// Invariant: the box and its target are kept by identifier (an edit may
// free them: a freed one is simply not found); the arrow runs from Tail
// to the feedback position.

#include <cstdint>

#include "circuit/editor/EditorModeHandler.h"

namespace zelk::ui {

class TTextBoxArrowMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  // Enters the mode for Box, whose arrow is being set.
  void Start(const TDigitComp& box);
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Reset() override;
  // Mode Select: the arrow of a text box under the pointer at Q, if any.
  void Hover(TGridPoint q);

  int64_t TextBoxID() const { return textBoxId_; }
  int64_t TargetID() const { return targetId_; }
  TGridPoint Tail() const { return tail_; }
  TDigitComp* TextBox() const;
  TDigitComp* Target() const;

  // Where the ray from the centre of R towards P leaves R grown by Outside
  // units on every side.
  static TGridPoint ExitPoint(const TGridRect& r, TGridPoint p, int32_t outside);

 private:
  // The rubber band towards the component (or the point) under Q.
  void Track(TGridPoint q);
  // Tail on the box's bounds and head one unit outside the target's.
  void SetBetween(const TDigitComp& box, const TDigitComp& target);

  int64_t textBoxId_ = 0;
  int64_t targetId_ = 0;
  TGridPoint tail_{};
};

}  // namespace zelk::ui
