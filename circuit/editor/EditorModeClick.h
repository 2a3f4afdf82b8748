#pragma once
// The tools that act on one click and keep nothing between clicks:
//  - select-a-net (mode SelectNet): a click on a wire or bus selects its
//    whole net; on the paper it starts a rubber band like the pointer;
//  - the data sheet (mode ComponentInfo): the status bar names what is under
//    the pointer, and a click on an object gives the tool back to the pointer;
//  - properties (mode Properties): a click on a component or bus selects it
//    alone and asks the window for its property dialog.

#include "circuit/editor/EditorModeHandler.h"
#include "circuit/editor/EditorModeSelect.h"

namespace zelk::ui {

class TSelectNetMode : public TEditorModeHandler {
 public:
  // A click on the paper starts Selection's rubber band.
  TSelectNetMode(TEditorModeContext& editor, TSelectionMode& selection)
      : TEditorModeHandler(editor), selection_(selection) {}

  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;

 private:
  TSelectionMode& selection_;
};

class TComponentInfoMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;
};

// What asks for an object's dialog: a click of the properties tool (which
// selects the object first) or a double click (which does not).
enum class TPropertiesTrigger : uint8_t { ToolClick, DoubleClick };

class TPropertiesMode : public TEditorModeHandler {
 public:
  using TEditorModeHandler::TEditorModeHandler;

  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void Move(TPixelPoint p, Qt::KeyboardModifiers shift) override;

  // The status text of the object's dialog and the request for it; false
  // when the kind has no dialog.
  bool Edit(TDigitComp* object, TPropertiesTrigger trigger);
};

}  // namespace zelk::ui
