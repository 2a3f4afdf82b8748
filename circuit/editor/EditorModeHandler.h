#pragma once
// A mode of the schematic editor as an object: what a press, a move and a
// release do while the editor is in it, and the state only that mode keeps.
// The editor owns one handler per mode family and hands it the pointer in
// drawing pixels; the handler works on the circuit database and reaches the
// rest of the editor (the mode, the feedback figure, the status bar, the
// repaints, the refusal messages) only through TEditorModeContext, so a test
// can drive a mode against a database and a fake context without a window.
//
// Invariants: a handler never outlives the context it was made with; it
// keeps objects of the database only for the length of one gesture, and
// Reset() returns it to the state it had when it was made.

#include <Qt>
#include <cstdint>
#include <string>

#include "circuit/database/BasicObject.h"
#include "circuit/database/PlacementResult.h"
#include "circuit/drawing/DrawingGeometry.h"
#include "circuit/editor/EditorMode.h"

namespace zelk {
struct TDigitComp;
class TCircuitDatabase;
}  // namespace zelk

namespace zelk::ui {

// Operations whose database results are reported by the placement messages.
enum class TPlacementOperation : uint8_t {
  Wire = 0,
  Bus = 1,
  Component = 2,
  Paste = 3,
  Move = 4,
  TextBox = 5,
};

// The feedback figures the editor keeps and paints last over the circuit.
enum class TFeedbackKind : uint8_t {
  None = 0,
  Template = 1,       // new-object outline, or the paste group in mode Paste
  Wire = 2,           // wire rubber band and cross marker
  Bus = 3,            // bus rubber band and cross marker
  Arrow = 4,          // delete marker
  DoubleArrow = 5,    // select-a-net marker
  Frame = 6,          // rubber-band frame
  FrameInner = 7,     // text-box sizing frame
  Group = 8,          // the selection being moved
  BusLabel = 9,       // bus label being moved
  TextBoxArrow = 10,  // text-box arrow rubber band
};

// What a mode may ask of the editor that owns it.
class TEditorModeContext {
 public:
  virtual ~TEditorModeContext() = default;

  virtual TCircuitDatabase& Database() const = 0;
  // Pixels per grid unit of the view.
  virtual int32_t Pitch() const = 0;
  // Where objects may be placed (grid units).
  virtual TGridRect DrawableArea() const = 0;
  virtual TEditorMode Mode() const = 0;
  virtual void SetEditorMode(TEditorMode mode) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  // The undo caption and the edit actions after a change of the circuit.
  virtual void UpdateUndoAction() = 0;

  // The pointer position the feedback follows, also shown as coordinates.
  virtual void TrackPointer(TGridPoint q) = 0;
  // The pointer position alone, not shown (a gesture starts there).
  virtual void PlacePointer(TGridPoint q) = 0;
  // The pointer position last tracked or placed.
  virtual TGridPoint Current() const = 0;
  // Whether the feedback is on show, drawn at Q.
  virtual bool FeedbackShownAt(TGridPoint q) const = 0;
  // Whether any figure is on show.
  virtual bool FeedbackDrawn() const = 0;
  // Erases the figure on show and chooses the next one.
  virtual void SetFeedbackKind(TFeedbackKind kind) = 0;
  virtual TFeedbackKind FeedbackKind() const = 0;
  virtual void EraseFeedback() = 0;
  virtual void DrawFeedback() = 0;

  // Where the feedback was last drawn (grid units); PlaceFeedback moves it
  // without drawing, so the next figure waits until the pointer leaves Q.
  virtual TGridPoint FeedbackPosition() const = 0;
  virtual void PlaceFeedback(TGridPoint q) = 0;

  // The selection frame (grid units, as dragged: corners in any order).
  virtual const TGridRect& Frame() const = 0;
  virtual void SetFrameRect(const TGridRect& frame) = 0;
  virtual bool FrameShown() const = 0;
  virtual void ShowFrame(bool shown) = 0;
  // The frame put around the selection, or hidden with the selection cleared.
  virtual void FrameSelection() = 0;
  virtual void ClearSelectionFrame() = 0;
  // The paint-box pixel rectangle of a grid rectangle.
  virtual TPixelRect GridRectToPaintBox(const TGridRect& rect) const = 0;
  // The paint-box pixel of a drawing pixel.
  virtual TPixelPoint PaintBoxPixel(TPixelPoint p) const = 0;

  // Repaints of the drawing (grid units; InvalidateHighlight repaints the
  // page, RepaintAll the whole paint box at once).
  virtual void InvalidateDrawingRect(const TGridRect& rect) = 0;
  virtual void InvalidateHighlight() = 0;
  virtual void RepaintAll() = 0;
  // The view: the scroll box's scroll position (paint-box pixels) and the
  // zoom level, which sets up the paint box and the zoom actions for it.
  virtual TPixelPoint ScrollPosition() const = 0;
  virtual void ScrollTo(TPixelPoint position) = 0;
  virtual void SetZoom(int32_t level) = 0;
  // The pointer's shape for the mode and what is under it.
  virtual void UpdateEditorCursor(TPixelPoint p, Qt::KeyboardModifiers shift) = 0;
  // The highlight frames of a refusal: one object framed (Kind as the
  // highlight timer takes it, None for no timer), all cleared, or cleared only
  // while their timer still runs.
  virtual void HighlightObject(const TDigitComp* object, THighlightTimer kind) = 0;
  virtual void ClearHighlights() = 0;
  virtual void ClearTimedHighlights() = 0;
  // A refusal of the database turned into the status text and highlights.
  virtual void ReportPlacementResult(TPlacementOperation operation, const TPlacementResult& result,
                                     const TPixelRect& area) = 0;
  // An error in the status bar (and a beep, a box when the settings ask).
  virtual void ReportEditorError(const std::string& text) = 0;
  // The object alone selected and framed (none: the selection cleared).
  virtual void SelectSingleObject(TDigitComp* object) = 0;
  // The tool chosen as from the tool bar.
  virtual void SelectEditorTool(TEditorTool tool) = 0;
  // The property dialog of an object, where the window offers one.
  virtual void RequestProperties(TDigitComp& object) = 0;
  // The object a double click edits: the last one a press picked (null
  // for none).
  virtual void NotePressed(const TDigitComp* object) = 0;
  // The figure just erased stays off through the repaint that follows.
  virtual void KeepFeedbackErased() = 0;
};

class TEditorModeHandler {
 public:
  explicit TEditorModeHandler(TEditorModeContext& editor) : editor_(editor) {}
  virtual ~TEditorModeHandler() = default;
  TEditorModeHandler(const TEditorModeHandler&) = delete;
  TEditorModeHandler& operator=(const TEditorModeHandler&) = delete;

  // The left button pressed, the pointer moved, the left button released;
  // P in drawing pixels, Shift the keyboard modifiers held.
  virtual void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift) { (void)p, (void)shift; }
  virtual void Move(TPixelPoint p, Qt::KeyboardModifiers shift) { (void)p, (void)shift; }
  virtual void ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift) { (void)p, (void)shift; }
  // The right button released; false leaves it to the editor, which gives
  // up the mode.
  virtual bool ReleaseRight() { return false; }
  // The editor gives up what it is doing.
  virtual void Reset() {}

 protected:
  TEditorModeContext& editor_;
};

}  // namespace zelk::ui
