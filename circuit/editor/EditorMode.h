#pragma once
// The schematic editor's modes and tools by name.  The mode decides what a
// press, a move and a release on the paint box do; a tool is a button of
// the tool bar that enters a mode.  The numbers are the ones the editor has
// always used (the tool numbers name the checked tool-bar button), so the
// order of either list never changes.

#include <cstdint>

namespace zelk::ui {

enum class TEditorMode : uint8_t {
  Select = 0,
  ZoomIn = 1,
  ZoomOut = 2,
  PanArmed = 3,
  Panning = 4,
  RubberBand = 5,
  SelectNet = 6,
  TextBoxArmed = 7,
  TextBoxSizing = 8,
  WireFirst = 9,
  WireDrawing = 10,
  BusFirst = 11,
  BusDrawing = 12,
  Insert = 13,
  MoveArmed = 14,
  Moving = 15,
  LabelArmed = 16,
  LabelMoving = 17,
  Delete = 18,
  Paste = 19,
  ComponentInfo = 20,
  Properties = 21,
  TextBoxArrow = 22,
};

// The tool-bar buttons that enter a mode; None marks no button (a component
// or a paste is being placed).
enum class TEditorTool : uint8_t {
  None = 0,
  Pointer = 1,
  ZoomIn = 2,
  ZoomOut = 3,
  Pan = 4,
  SelectNet = 5,
  Delete = 6,
  Properties = 7,
  Wire = 8,
  Bus = 9,
  DataSheet = 10,
};

// How long the highlight frames of a refusal stay: None until cleared,
// Brief (the short time, then cleared), BriefThenRepaint (cleared and the
// page repainted) or Long (the long time).  The numbers are the editor's
// own, kept in its tests.
enum class THighlightTimer : uint8_t {
  None = 0,
  Brief = 1,
  BriefThenRepaint = 2,
  Long = 3,
};

// The view tools (zoom and pan) leave a run and the selection alone.
constexpr bool IsViewTool(TEditorTool tool) { return tool >= TEditorTool::ZoomIn && tool <= TEditorTool::Pan; }

// Modes in which the pointer draws or drags something: the wheel and the
// view keys wait until it is done.
constexpr bool IsDrawingMode(TEditorMode mode) {
  return mode == TEditorMode::ZoomIn || mode == TEditorMode::ZoomOut ||
         (mode >= TEditorMode::RubberBand && mode <= TEditorMode::LabelMoving);
}

}  // namespace zelk::ui
