// The one-click tools: select a net, the data sheet, properties.

#include "circuit/editor/EditorModeClick.h"

#include <string>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/UndoPlayer.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/PageGeometry.h"

namespace zelk::ui {

namespace {

// Turns a single press into a net selection, a status text or a request for a property dialog. The
// handlers convert the pixel to a grid point, ask the database what lies there and report through
// the editor context. A net click that hits nothing is passed on to the shared selection handler,
// which owns the rubber band. Edit serves both the properties tool and a double click, and its
// trigger decides whether the selection changes.
bool HasEditableProperties(int kind) {
  // The ranges depend on the order of the kind constants: a kind added between two ends counts as
  // editable.
  return (kind >= kindClock && kind <= kindBitDisplay) || (kind >= kindLed4 && kind <= kindVEX8) ||
         kind == kindLegacyHexDisplay;
}

}  // namespace

// --- Select a net ----------------------------------------------------------------------------------

void TSelectNetMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  TCircuitDatabase& db = editor_.Database();
  editor_.SetFeedbackKind(TFeedbackKind::None);
  const TGridPoint q = PixelToGridPoint(p, editor_.Pitch());
  // The frame's area is invalidated here while it still has its old place, and again in either
  // branch once the selection or the rubber band has changed it.
  editor_.InvalidateDrawingRect(editor_.Frame());
  if (db.SelectSegmentSet(q, nullptr, false)) {
    PushSelectionUndo(db);
    editor_.FrameSelection();
    editor_.InvalidateDrawingRect(editor_.Frame());
    editor_.ShowStatus(TMainWindow::SelectionCountText(db.SelectionCount()));
  } else {
    selection_.StartRubberBand(q);
    editor_.InvalidateDrawingRect(editor_.Frame());
  }
  editor_.UpdateUndoAction();
}

void TSelectNetMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint grid = PixelToGridPoint(p, editor_.Pitch());
  // Moves within one grid point leave the marker alone.
  if (editor_.FeedbackShownAt(grid)) return;
  editor_.TrackPointer(grid);
  editor_.SetFeedbackKind(TFeedbackKind::DoubleArrow);
  editor_.DrawFeedback();
}

// --- Data sheet ------------------------------------------------------------------------------------

void TComponentInfoMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint q = PixelToSnapPoint(p, editor_.Pitch());
  TDigitComp* object = nullptr;
  std::string text;
  editor_.Database().GetObjectInfoAtPoint(q, object, text);
  editor_.ShowStatus(text);
  // A click that finds no object keeps the tool, so the user can try another place.
  if (object) editor_.SelectEditorTool(TEditorTool::Pointer);
}

void TComponentInfoMode::Move(TPixelPoint p, Qt::KeyboardModifiers shift) {
  const TGridPoint q = PixelToSnapPoint(p, editor_.Pitch());
  editor_.TrackPointer(q);
  TDigitComp* object = nullptr;
  std::string text;
  editor_.Database().GetObjectInfoAtPoint(q, object, text);
  editor_.ShowStatus(text);
  editor_.UpdateEditorCursor(p, shift);
}

// --- Properties ------------------------------------------------------------------------------------

void TPropertiesMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  const TGridPoint q = PixelToSnapPoint(p, editor_.Pitch());
  TDigitComp* object = editor_.Database().ComponentOrBusAtPoint(q);
  if (!object) {
    editor_.ShowStatus("No component to edit at this position!");
    return;
  }
  Edit(object, TPropertiesTrigger::ToolClick);
}

void TPropertiesMode::Move(TPixelPoint p, Qt::KeyboardModifiers shift) {
  editor_.TrackPointer(PixelToSnapPoint(p, editor_.Pitch()));
  editor_.UpdateEditorCursor(p, shift);
}

bool TPropertiesMode::Edit(TDigitComp* object, TPropertiesTrigger trigger) {
  if (!object) return false;
  // Only the tool click selects the object, adds an undo entry and warns about a kind without a
  // dialog; a double click on such a kind just returns false.
  const bool selectFirst = trigger == TPropertiesTrigger::ToolClick;
  std::string text;
  switch (object->Kind) {
    case kindBus:
      text = "Modify the Bus Labels On/Off flags";
      break;
    case kindBusTap:
      text = "Modify the Bus Tap properties";
      break;
    case kindBusSplit:
      text = "View the Bus Split properties";
      break;
    case kindTimer:
      text = "Modify Interrupt Timer properties";
      break;
    case kindTextBox:
      text = "Edit Text Box properties";
      break;
    default:
      if (HasEditableProperties(object->Kind)) text = "Insert or edit component properties";
      break;
  }
  // The status text doubles as the answer: a kind that no case gave a text has no dialog. The test
  // comes before the selection, so a refused object leaves selection and undo as they were.
  if (text.empty()) {
    if (selectFirst) editor_.ShowStatus("Warning: no property editable for this component!");
    return false;
  }
  if (selectFirst) {
    editor_.SelectSingleObject(object);
    // The undo entry follows the selection it is to record.
    PushSelectionUndo(editor_.Database());
    editor_.UpdateUndoAction();
  }
  editor_.ShowStatus(text);
  editor_.RequestProperties(*object);
  return true;
}

}  // namespace zelk::ui
