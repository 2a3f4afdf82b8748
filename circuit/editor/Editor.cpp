// The schematic editor: creation, the actions it serves, the events of the
// document it follows and the small helpers every editor unit uses.

#include "circuit/editor/Editor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"

namespace zelk::ui {

namespace {

// The initialiser runs at static initialisation, so the factory is handed over before a main
// window asks for its editor. The factory makes a new TEditor for the window it is given and
// passes ownership back to the caller.
const bool registered = RegisterEditorController(
    [](TMainWindow& form) -> std::unique_ptr<TEditorController> { return std::make_unique<TEditor>(form); });

}  // namespace

TEditor::TEditor(TMainWindow& form) : form_(form) {
  (void)registered;
  ConnectActions();
}

// Defined here and not in the header because feedbackEngine_ is a unique_ptr to TDrawingEngine,
// which Editor.h only forward-declares; destroying it needs the complete type included above.
TEditor::~TEditor() = default;

TEditor* TEditor::Of(TMainWindow& form) { return dynamic_cast<TEditor*>(&form.Editor()); }

TCircuitDatabase& TEditor::Db() const { return form_.Database(); }
TDrawingEngine& TEditor::Engine() const { return form_.Engine(); }
int32_t TEditor::Pitch() const { return form_.Pitch(); }
TPixelPoint TEditor::Origin() const { return form_.DrawingOrigin(); }

void TEditor::Repaint(const QRect& area) {
  // update() only queues a paint, so several calls in a row are merged by Qt. A missing canvas or
  // an empty area asks for nothing.
  if (!area.isEmpty() && form_.Canvas()) form_.Canvas()->update(area);
}

TPixelRect TEditor::GridRectToPaintBox(const TGridRect& r) const {
  return TDrawingEngine::GridRectToScreen(r, Pitch(), Origin());
}

bool TEditor::EditingAllowed() const { return form_.EditingAllowed(); }

// --- Actions ---------------------------------------------------------------------------------

void TEditor::ConnectActions() {
  // Each command runs inside the busy bracket; a busy program does nothing.
  auto bind = [this](const char* name, std::function<void()> work) {
    QAction* action = form_.Action(name);
    if (!action) return;
    // The form is the connection's context, so the connection ends with the form and not with the
    // editor. As the lambda also holds this, the editor has to live as long as these actions can
    // fire.
    QObject::connect(action, &QAction::triggered, &form_, [this, work = std::move(work)] {
      // A true result means that another command holds the bracket. Returning here skips EndBusy,
      // which belongs to the command that opened it.
      if (form_.BeginBusy()) return;
      try {
        work();
      } catch (const std::exception& e) {
        // Catching the exception here keeps it out of Qt's signal delivery and lets control reach
        // EndBusy, without which the next command would find the program still busy.
        form_.Host().ShowException(e.what());
      }
      form_.EndBusy();
    });
  };
  bind("EditCut", [this] { EditCutOnClipBoard(); });
  bind("EditCopy", [this] { EditCopyOnClipBoard(); });
  bind("EditPaste", [this] { EditPasteFromClipboard(); });
  bind("EditDuplicate", [this] { EditCopyPasteDuplicate(); });
  bind("EditCopyImageAll", [this] { EditCopyImageOnClipBoard(); });
  bind("EditSelectAll", [this] { SelectAllObjects(); });
  bind("EditDelete", [this] { DeleteSelection(); });
  bind("EditUndo", [this] { EditUndo(); });
  const std::pair<const char*, TEditorTool> tools[] = {
      {"ToolPointer", TEditorTool::Pointer},
      {"ViewPointAndZoomIN", TEditorTool::ZoomIn},
      {"ViewPointAndZoomOUT", TEditorTool::ZoomOut},
      {"ViewPointAndPan", TEditorTool::Pan},
      {"ToolBusWirePointAndSelect", TEditorTool::SelectNet},
      {"ToolRubberDelete", TEditorTool::Delete},
      {"ToolPropertiesSel", TEditorTool::Properties},
      {"HelpDataSheets", TEditorTool::DataSheet},
  };
  for (const auto& [name, tool] : tools) {
    if (QAction* a = form_.Action(name)) a->setCheckable(true);
    // The init-capture copies the tool by value, since the loop variable is gone by the time the
    // action fires.
    bind(name, [this, tool = tool] { SelectEditorTool(tool); });
  }
  // Paste follows the clipboard; Duplicate and Paste are checked again
  // whenever the Edit menu opens.
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    QObject::connect(clipboard, &QClipboard::dataChanged, &form_, [this] { EditPasteUpdate(); });
  if (QMenu* edit = form_.Menu("EditMenu")) {
    QObject::connect(edit, &QMenu::aboutToShow, &form_, [this] {
      EditPasteUpdate();
      EditDuplicateUpdate();
    });
  }
  // dataChanged reports only later changes, so the state of Paste at start-up is set here.
  EditPasteUpdate();
}

// --- Events of the document ------------------------------------------------------------------

void TEditor::ModifiedChanged(bool modified) {
  // The main window sets Save and Print; Compile comes back with a change.
  if (QAction* a = form_.Action("FileExportVHDLDlg")) a->setEnabled(!Db().IsEmpty());
  if (QAction* a = form_.Action("FileTestOnFpga")) a->setEnabled(!Db().IsEmpty());
  if (modified) form_.ShowRunView(form_.Simulation().SetCompileNeeded(true));
  UpdateUndoAction();
}

void TEditor::SelectionChanged(int count) {
  UpdateSelectionActions(count != 0);
  EditDuplicateUpdate();
}

bool TEditor::InvalidateRect(const TGridRect& rect) {
  // Right and Bottom both at -2 are a signal and not an area: the highlight is refreshed instead.
  // Left and Top are not looked at.
  if (rect.Right == -2 && rect.Bottom == -2) {
    InvalidateHighlight();
  } else {
    InvalidateDrawingRect(rect);
  }
  return true;
}

void TEditor::HighlightTimerFired(THighlightTimer kind) {
  if (kind == THighlightTimer::Brief) {
    ClearHighlights();
  } else if (kind == THighlightTimer::BriefThenRepaint) {
    ClearHighlights();
    InvalidateHighlight();
  }
}

void TEditor::EditUndo() {
  // The reset comes before the check, so a running gesture ends even when there is nothing to
  // undo.
  form_.ResetEditorState();
  if (Db().UndoListIsEmpty() || !EditingAllowed()) return;
  form_.HideCheckList();
  EraseFeedback();
  try {
    Db().Undo();
  } catch (const std::exception& e) {
    // The failure is reported and not passed on, so the frame, the caption and the feedback are
    // still brought up to date below.
    form_.ReportFailure("EditUndo", e);
  }
  // The undo may have moved or removed what the old frame enclosed. The frame is dropped first and
  // built again only if objects are selected now.
  frameShown_ = false;
  if (Db().SelectionCount() > 0) FrameSelection();
  UpdateUndoAction();
  InvalidateHighlight();
  DrawFeedback();
}

}  // namespace zelk::ui
