#pragma once
// The schematic editor of the main window: the editor mode (TEditorMode)
// decides what a press, a move, a release and a double click on the paint
// box do, in the editor itself or in the mode object of its family, which
// the editor owns and serves as its TEditorModeContext; the work itself is
// done by the circuit database, the drawing engine and the simulator.  The transient figures of editing (rubber bands,
// outlines of what is placed or moved, the selection frame, markers, the
// highlight frames of refused placements) are XOR figures kept as state: the
// paint box paints them last, over the circuit it has just drawn, so a
// repaint never loses them and drawing one twice removes it.
//
// Units: Editor.cpp (creation, actions, events of the document),
// EditorModes.cpp (mouse, keys, wheel, hover, tools),
// EditorFeedback.cpp (figures, frames, highlights, invalidation, action
// enabling), EditorClipboard.cpp (clipboard, undo caption, page
// coordinates, cursors), EditorPlacementMessages.cpp (refusals of the
// database turned into messages and highlights).

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/PlacementResult.h"
#include "circuit/drawing/DrawingGeometry.h"
#include "circuit/editor/EditorController.h"
#include "circuit/editor/EditorMode.h"
#include "circuit/editor/EditorModeArrow.h"
#include "circuit/editor/EditorModeClick.h"
#include "circuit/editor/EditorModeDelete.h"
#include "circuit/editor/EditorModeHandler.h"
#include "circuit/editor/EditorModeMove.h"
#include "circuit/editor/EditorModePlace.h"
#include "circuit/editor/EditorModeSelect.h"
#include "circuit/editor/EditorModeView.h"
#include "circuit/simulation/RunStates.h"
#include "circuit/editor/EditorModeSegment.h"

class QImage;
class QMimeData;
class QPainter;

namespace zelk {
struct TDigitComp;
class TCircuitDatabase;
class TDrawingEngine;
struct TObservedSignal;
}  // namespace zelk

namespace zelk::ui {

class TMainWindow;

// The editor's cursor ids (the program's cursor table) and what a mode uses.
enum class TEditorCursorId : int {
  Default = 0,
  Eraser = 1,
  Properties = 3,
  DataSheet = 4,
  ZoomIn = 6,
  ZoomOut = 7,
  SetArrow = 22,
  HandPoint = 100,
};

// The XOR frames: a selection's, or a text box's being sized (with the
// box inside, a pitch in from the frame).
enum class TFrameFigure : uint8_t { Selection, TextBoxSizing };

// The objects of a moving outline: the selection, or the paste group.
enum class TOutlinedGroup : uint8_t { Selection, PasteGroup };

// The private clipboard format: the database's clipboard stream byte for byte.
inline constexpr const char* kCircuitClipboardFormat = "Molvo_m-Zlk_Objects";

// An empty highlight slot has Left = -1.
inline constexpr TPixelRect kNoHighlight{-1, -1, -1, -1};

// Everything a figure needs to be painted, taken when it is drawn: the paint
// uses this copy, so later changes of the editor state cannot leave a figure
// painted where it was not drawn.
struct TFeedbackShot {
  TFeedbackKind Kind = TFeedbackKind::None;
  TGridPoint Position{};  // feedback position (units)
  TPixelPoint LabelPx{};  // label drawn position (drawing pixels)
  TGridPoint WireStart{-1, -1};
  TGridPoint WireEnd{-1, -1};
  TGridPoint Anchor{};
  TGridRect Frame{};
  bool Drawing = false;     // mode 10 or 12: the segment from WireStart
  bool PasteGroup = false;  // kind 1 in mode 19
  int32_t Pitch = 1;
  QRect Area;  // paint-box pixels the figure may touch
};

class TEditor : public TEditorController, public TEditorModeContext {
 public:
  explicit TEditor(TMainWindow& form);
  ~TEditor() override;
  TEditor(const TEditor&) = delete;
  TEditor& operator=(const TEditor&) = delete;

  TMainWindow& Form() const { return form_; }
  // The editor of a main window (none when another controller stands in).
  static TEditor* Of(TMainWindow& form);

  // --- The controller interface --------------------------------------------------------------
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void DoubleClick() override;
  void MouseLeave() override;
  bool KeyDown(int key, Qt::KeyboardModifiers shift) override;
  bool MouseWheel(int delta, Qt::KeyboardModifiers shift, QPoint pos) override;
  void HoverTimer() override;
  void PaintFeedback(QPainter& painter, const QRect& exposed) override;
  bool DragRepaint() const override;
  void ResetEditorState() override;
  void EraseFeedback() override;
  void DrawFeedback() override;
  void ModifiedChanged(bool modified) override;
  void SelectionChanged(int count) override;
  bool InvalidateRect(const TGridRect& rect) override;
  void UpdateUndoAction() override;
  void HighlightTimerFired(THighlightTimer kind) override;
  TEditorMode Mode() const override { return mode_; }

  // --- Modes and mouse (EditorModes.cpp) ------------------------------------------------
  void SetEditorMode(TEditorMode mode) override;
  void CircuitMouseDownEvent(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void CircuitMouseMoveEvent(Qt::KeyboardModifiers shift, int x, int y);
  void CircuitMouseUpEvent(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void EditorDblClick();
  void EventTimerMouseOnEditor();
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
  bool EditingAllowed() const;
  // A segment from Start through P made horizontal or vertical.
  static TGridPoint ConstrainOrthogonal(TGridPoint p, TGridPoint start) {
    return TSegmentMode::ConstrainOrthogonal(p, start);
  }
  // Tools and insertion kinds that enter the modes.
  void ChooseInsertKind(int kind);
  void ChooseBusWidth(int width);
  void SelectEditorTool(TEditorTool tool) override;
  void MarkEditorTool(TEditorTool tool);
  TEditorTool MarkedTool() const { return markedTool_; }
  // Opens the property dialog of an object by its kind (mode 21 and the
  // double click); the dialogs themselves are not part of the editor, so
  // this reports what it would open through OnPropertiesRequest.
  // The status text and selection of mode 21 or of the double click; false
  // when the kind has no dialog.
  bool EditObjectProperties(TDigitComp* object, TPropertiesTrigger trigger) {
    return properties_.Edit(object, trigger);
  }
  std::function<void(TDigitComp& object)> OnPropertiesRequest;
  // The context menu of a right release in modes 0..4, at paint-box pixels.
  std::function<void(int x, int y)> OnContextMenu;
  // Enters mode 22 for a text box whose arrow is being set.
  void StartTextBoxArrow(TDigitComp* textBox);
  // Where the ray from the centre of R towards P leaves R grown by Outside
  // units on every side.
  static TGridPoint ArrowExitPoint(const TGridRect& r, TGridPoint p, int32_t outside) {
    return TTextBoxArrowMode::ExitPoint(r, p, outside);
  }
  int64_t ArrowTextBoxID() const { return arrows_.TextBoxID(); }
  int64_t ArrowTargetID() const { return arrows_.TargetID(); }
  TGridPoint ArrowTail() const { return arrows_.Tail(); }
  void UpdateRotateActions(bool enable);

  // --- Feedback, frames, highlights (EditorFeedback.cpp) -----------------------------------
  void SetFeedbackKind(TFeedbackKind kind) override;
  void ClearFeedback() { SetFeedbackKind(TFeedbackKind::None); }
  TFeedbackKind FeedbackKind() const override { return feedbackKind_; }
  bool FeedbackDrawn() const override { return feedbackDrawn_; }
  const TFeedbackShot& DrawnFeedback() const { return shot_; }
  // Paints one figure in XOR on a painter in paint-box pixels (drawing it
  // again removes it).
  void PaintFigure(QPainter& painter, const TFeedbackShot& shot);
  void DrawSelectionFrame(QPainter& painter, const TGridRect& frame, TFrameFigure figure) const;
  void DrawHighlightFrame(QPainter& painter, const TPixelRect& rect) const;
  void DrawBusLabelOutline(QPainter& painter, TPixelPoint p) const;

  void HighlightRect(const TPixelRect& rect, THighlightTimer kind);
  void HighlightPoint(TGridPoint p, THighlightTimer kind);
  void HighlightTwoRects(const TPixelRect& a, const TPixelRect& b, THighlightTimer kind);
  void HighlightObject(const TDigitComp* object, THighlightTimer kind) override;
  void HighlightObjects(const TDigitComp* first, const TDigitComp* second, THighlightTimer kind,
                        const TDigitComp* third);
  void ClearHighlights() override;
  const TPixelRect& HighlightSlot(int slot) const { return highlights_[static_cast<size_t>(slot - 1)]; }

  void InvalidateDrawingRect(const TGridRect& rect) override;
  void InvalidateHighlight() override;
  void InvalidateChangedDevices();

  void SetSelectionFrame(const TGridRect& rect);
  void FrameSelection() override;
  TGridRect GetFrameInnerRect() const;
  void ClearSelectionFrame() override;
  void ClearSelectionAndRepaint();
  bool HasMultipleSelection() const;
  void SelectSingleObject(TDigitComp* object) override;
  bool FrameShown() const override { return frameShown_; }
  const TGridRect& Frame() const override { return frame_; }
  void ShowFrame(bool shown) override;
  void SetFrameRect(const TGridRect& frame) override;

  bool PointInFrame(TPixelPoint p, const TGridRect& rect) const;
  int FrameHandleAt(TPixelPoint p, const TGridRect& rect) const;

  void UpdateSelectionActions(bool hasSelection);
  void EditPasteUpdate();
  void EditDuplicateUpdate();

  // --- Clipboard, commands, cursors (EditorClipboard.cpp) ---------------------------------
  void EditCutOnClipBoard();
  void EditCopyOnClipBoard();
  void EditCopyPasteDuplicate();
  void EditCopyImageOnClipBoard();
  void EditPasteFromClipboard();
  void EditUndo();
  void SelectAllObjects();
  void DeleteSelection();
  void OnCopyToClipboard(std::vector<uint8_t>* stream);
  void OnPasteFromClipboard(std::vector<uint8_t>& stream);
  // The circuit stream on the clipboard, empty when it holds none.
  static bool ClipboardHasCircuit();
  void CopyCircuitPicture(TRenderScope what, QMimeData& data);
  static QCursor ModeCursor(TEditorMode mode);
  static QCursor EditorCursor(TEditorCursorId id);
  void UpdateEditorCursor(TPixelPoint p, Qt::KeyboardModifiers shift) override;
  void ShowCursorPosition(TGridPoint p);

  // --- Placement messages (EditorPlacementMessages.cpp) -----------------------------------------
  // The text of a refusal code (numbers 2..34) of an operation; empty when
  // the code has no text there.
  static std::string PlacementText(TPlacementOperation operation, TPlacementCode code);
  static std::string ExceptionText(TPlacementOperation operation);
  static std::string FallbackText(TPlacementOperation operation);
  void ReportEditorError(const std::string& text) override;
  // Reports a result other than Done, framing its offenders.  Area is the
  // operation's own pixel rectangle (new component, moved frame, new
  // text-box frame).
  void ReportPlacementResult(TPlacementOperation operation, const TPlacementResult& result,
                             const TPixelRect& area) override;

  // --- State the tests read --------------------------------------------------------------------
  TGridPoint Current() const override { return current_; }
  TGridPoint WireStart() const { return segments_.Start(); }
  TGridPoint WireEnd() const { return segments_.End(); }
  TGridPoint Anchor() const { return paster_.Anchor(); }
  int64_t DeleteTarget() const { return deleter_.Target(); }
  TDigitComp* LastPressed() const;
  bool IgnoreNextPress() const { return ignoreNextPress_; }
  uint8_t GrabbedHandle() const { return selector_.GrabbedHandle(); }
  // The paint-box pixel rectangle of a grid rectangle (corners by GridToPixel).
  TPixelRect GridRectToPaintBox(const TGridRect& r) const override;

  // --- What the mode objects ask of the editor (EditorModes.cpp) ------------------------------
  TCircuitDatabase& Database() const override { return Db(); }
  TGridRect DrawableArea() const override;
  void ShowStatus(const std::string& text) override;
  void TrackPointer(TGridPoint q) override;
  bool FeedbackShownAt(TGridPoint q) const override { return feedbackDrawn_ && feedbackPosition_ == q; }
  TGridPoint FeedbackPosition() const override { return feedbackPosition_; }
  void PlaceFeedback(TGridPoint q) override { feedbackPosition_ = q; }
  void PlacePointer(TGridPoint q) override { current_ = q; }
  TPixelPoint ScrollPosition() const override;
  void ScrollTo(TPixelPoint position) override;
  void SetZoom(int32_t level) override;
  TPixelPoint PaintBoxPixel(TPixelPoint p) const override;
  void NotePressed(const TDigitComp* object) override;
  void RepaintAll() override;
  void ClearTimedHighlights() override;
  void RequestProperties(TDigitComp& object) override;
  void KeepFeedbackErased() override { pasteDone_ = true; }

 private:
  TCircuitDatabase& Db() const;
  TDrawingEngine& Engine() const;
  int32_t Pitch() const override;
  TPixelPoint Origin() const;
  void Repaint(const QRect& area);

  // Mouse parts.
  // The mode object whose press, move and releases a mode's pointer
  // gestures go to.
  TEditorModeHandler& ModeHandler(TEditorMode mode);
  void PressLeft(TPixelPoint p, Qt::KeyboardModifiers shift);
  void AnimationClick(TPixelPoint p);
  void ReleaseLeft(TPixelPoint p, Qt::KeyboardModifiers shift);
  void ReleaseRight(TPixelPoint p, int x, int y);
  void MoveBy(TPixelPoint p, Qt::KeyboardModifiers shift);
  int32_t ToggleFactor() const;
  void StopAfterToggle(TStopState code);
  bool TimingWindowOpen() const { return false; }

  // Feedback parts.
  TFeedbackShot TakeShot();
  QRect FigureArea(const TFeedbackShot& shot);
  QRect FrameArea(const TGridRect& frame) const;
  QRect HighlightArea(const TPixelRect& r) const;
  void DrawGroupOutline(QPainter& painter, TGridPoint offset, TOutlinedGroup group);
  void DrawInsertOutline(QPainter& painter, TGridPoint p);
  void DrawTextBoxArrowFeedback(QPainter& painter, const TFeedbackShot& shot) const;
  void SetHighlightSlot(int slot, const TPixelRect& r);
  // The engine that paints the feedback: a second one, so that the XOR
  // set-up never throws away the symbol pictures of the screen's engine.
  TDrawingEngine& FeedbackEngine();

  void ConnectActions();
  void RunNewBusWizard();

  TMainWindow& form_;

  // Editor state (names as the main window keeps them).
  TEditorMode mode_ = TEditorMode::Select;
  // The mode objects (the modes not listed here are handled in place).
  TSegmentMode segments_{*this};
  TDeleteMode deleter_{*this};
  TMoveMode mover_{*this};
  TInsertMode inserter_{*this};
  TPasteMode paster_{*this};
  TSelectionMode selector_{*this, mover_};
  TViewMode viewer_{*this};
  TSelectNetMode netSelector_{*this, selector_};
  TComponentInfoMode dataSheet_{*this};
  TPropertiesMode properties_{*this};
  TTextBoxArrowMode arrows_{*this};
  TObservedSignal* heldDevice_ = nullptr;
  bool frameShown_ = false;
  TGridRect frame_{};
  int64_t contextTarget_ = 0;
  // Kept by identifier: the object may be gone by the time it is used.
  int64_t lastPressed_ = 0;
  bool ignoreNextPress_ = false;
  TGridPoint current_{-1, -1};
  bool pasteFromClipboard_ = false;
  TEditorTool markedTool_ = TEditorTool::Pointer;

  // Feedback state.
  TFeedbackKind feedbackKind_ = TFeedbackKind::None;
  bool feedbackDrawn_ = false;
  TGridPoint feedbackPosition_{-1, -1};
  TFeedbackShot shot_;
  bool repaintPending_ = false;
  bool pasteDone_ = false;
  std::unique_ptr<TDrawingEngine> feedbackEngine_;
  std::array<TPixelRect, 4> highlights_{kNoHighlight, kNoHighlight, kNoHighlight, kNoHighlight};
};

}  // namespace zelk::ui
