#pragma once
// What the main window hands to the schematic editor: the mouse and the keys
// of the paint box, the feedback painted over the circuit, and the moments
// at which the editor must give up what it is doing.  The main window owns
// one controller; until the editor registers its own, a controller that does
// nothing stands in (every operation below has an empty default).
//
// The editor registers its controller from its own unit:
//   static const bool registered = zelk::ui::RegisterEditorController(
//       [](zelk::ui::TMainWindow& form) { return std::make_unique<MyEditor>(form); });
// (zelk_ui is linked whole into the program and the tests, so a unit that
// nothing else references still runs its registration.)

#include <QPoint>
#include <QRect>
#include <Qt>
#include <cstdint>
#include <functional>
#include <memory>

#include "circuit/database/BasicObject.h"
#include "circuit/editor/EditorMode.h"

class QPainter;

namespace zelk::ui {

class TMainWindow;

class TEditorController {
 public:
  virtual ~TEditorController() = default;

  // Mouse on the paint box; x and y in paint-box pixels.  Only the left and
  // right buttons reach the editor.
  virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y) { (void)shift, (void)x, (void)y; }
  virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  virtual void DoubleClick() {}
  // The pointer left the paint box.
  virtual void MouseLeave() {}
  // A key pressed in the main window; true when the editor used it.
  virtual bool KeyDown(int key, Qt::KeyboardModifiers shift) {
    (void)key, (void)shift;
    return false;
  }
  // The wheel over the main window (Delta in eighths of a degree, as Qt
  // gives it; Pos in paint-box pixels); true when the editor used it.
  virtual bool MouseWheel(int delta, Qt::KeyboardModifiers shift, QPoint pos) {
    (void)delta, (void)shift, (void)pos;
    return false;
  }
  // Every 50 ms (the hover timer of the paint box).
  virtual void HoverTimer() {}

  // Called at the end of every paint of the paint box, on the picture that
  // was just painted, in paint-box coordinates (Exposed is the repainted
  // area): the editor draws the feedback it keeps as state here.
  virtual void PaintFeedback(QPainter& painter, const QRect& exposed) { (void)painter, (void)exposed; }
  // Whether the next paint is the one that starts a drag of the selection
  // (the selected objects are then drawn in the drag colour).
  virtual bool DragRepaint() const { return false; }

  // The editor part of ResetEditorState (not called while the animation
  // runs): feedback erased, frames hidden, mode 0, drawing state cleared.
  virtual void ResetEditorState() {}
  // Erases the XOR feedback before the main window changes the drawing
  // (zoom, scroll, new document) and draws it again afterwards.
  virtual void EraseFeedback() {}
  virtual void DrawFeedback() {}
  // Events of the document the editor follows.
  virtual void ModifiedChanged(bool modified) { (void)modified; }
  virtual void SelectionChanged(int count) { (void)count; }
  // The database asks for a grid rectangle to be repainted; a rectangle
  // whose right and bottom are -2 means everything.  True when the editor
  // handled it (otherwise the main window repaints the rectangle).
  virtual bool InvalidateRect(const TGridRect& rect) {
    (void)rect;
    return false;
  }
  // The editor's undo caption and action states after a document change.
  virtual void UpdateUndoAction() {}
  // The highlight timer of the main window fired (kind 1 erase the highlight
  // frames, 2 erase them and repaint their area, 3 nothing more).
  virtual void HighlightTimerFired(THighlightTimer kind) { (void)kind; }
  // The current editor mode.
  virtual TEditorMode Mode() const { return TEditorMode::Select; }
};

using TEditorControllerFactory = std::function<std::unique_ptr<TEditorController>(TMainWindow& form)>;

// Installs the factory of the editor's controller; the main window calls it
// once when it is created.  Returns true (for static registration).
bool RegisterEditorController(TEditorControllerFactory factory);
// The controller for a new main window: the registered one, else the
// controller that does nothing.
std::unique_ptr<TEditorController> CreateEditorController(TMainWindow& form);

}  // namespace zelk::ui
