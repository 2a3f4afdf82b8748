// The clipboard commands with the private circuit format and a picture,
// Select All, Delete, the Undo caption, the coordinate text of the status
// bar and the cursors of the paint box.

#include <QAction>
#include <QBitmap>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <limits>
#include <map>

#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/settings/Settings.h"
#include "circuit/database/CircuitFileCodec.h"

namespace zelk::ui {

namespace {

QString FormatName() { return QString::fromLatin1(kCircuitClipboardFormat); }

// Runs a clipboard command; an exception is shown with its name in front,
// and the feedback is drawn again in every case.
template <class Work>
void ClipboardCommand(TEditor& editor, const char* name, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    editor.Form().Host().ShowException(std::string(TMainWindow::kClassName) + "." + name + "\r\n" + e.what());
  }
  editor.DrawFeedback();
}

// Integer division drops the half: Left 10 and Right 25 give 17. The paste commands then pass the
// result through GridToSnapPoint.
TGridPoint CentreOf(const TGridRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

}  // namespace

// --- Clipboard -------------------------------------------------------------------------------------

bool TEditor::ClipboardHasCircuit() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  // Only the presence of the format is tested, not its content, so reading the objects can still
  // fail after a true result.
  return data && data->hasFormat(FormatName());
}

void TEditor::OnCopyToClipboard(std::vector<uint8_t>* stream) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Without a clipboard nothing is copied and no error is raised, so the calling command goes on
  // as after a successful copy.
  if (!clipboard) return;
  auto data = std::make_unique<QMimeData>();
  // A null stream asks for a picture of the whole circuit only. With a stream, the circuit data
  // and a picture of the selection travel together, so one copy serves both this editor and
  // programs that take images.
  if (stream) {
    // A stream of 2147483647 bytes still passes and one byte more throws. The throw comes before
    // setMimeData, so the clipboard keeps its old content and the unique_ptr frees the unfinished
    // data.
    if (stream->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      throw std::runtime_error("The selection is too large for the clipboard.");
    data->setData(FormatName(),
                  QByteArray(reinterpret_cast<const char*>(stream->data()), static_cast<qsizetype>(stream->size())));
    CopyCircuitPicture(TRenderScope::Selection, *data);
  } else {
    CopyCircuitPicture(TRenderScope::All, *data);
  }
  // The clipboard takes ownership of the data, hence release() and not get().
  clipboard->setMimeData(data.release());
}

void TEditor::OnPasteFromClipboard(std::vector<uint8_t>& stream) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasFormat(FormatName())) return;
  const QByteArray bytes = data->data(FormatName());
  // The bytes are appended, so whatever the caller already has in the stream stays in front. When
  // the format is absent the stream is left untouched.
  stream.insert(stream.end(), bytes.begin(), bytes.end());
}

void TEditor::CopyCircuitPicture(TRenderScope what, QMimeData& data) {
  TGridRect rect{};
  const QImage picture = form_.RenderToBitmap(what, rect);
  // Without a picture the data keeps whatever was put in before, so a copied selection can still
  // be pasted as a circuit.
  if (picture.isNull()) return;
  // A picture of few colours, as the 8-bit bitmap of the clipboard.
  data.setImageData(picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither));
}

namespace {

// The clipboard events of the database lead to the editor of its window.
void HookClipboard(TEditor& editor, TCircuitDatabase& db) {
  // Each command that needs the handlers sets them just before it calls the codec. Setting them
  // again merely replaces them. They stay in the database afterwards and hold the editor by
  // reference, so they must not be called once the editor is gone.
  db.Events().OnCopyToClipboard = [&editor](TCircuitDatabase&, std::vector<uint8_t>* stream) {
    editor.OnCopyToClipboard(stream);
  };
  db.Events().OnPasteFromClipboard = [&editor](TCircuitDatabase&, std::vector<uint8_t>& stream) {
    editor.OnPasteFromClipboard(stream);
  };
}

}  // namespace

void TEditor::EditCutOnClipBoard() {
  ClipboardCommand(*this, "EditCutOnClipBoard", [&] {
    form_.ResetEditorState();
    EraseFeedback();
    TCircuitDatabase& db = Db();
    HookClipboard(*this, db);
    // Copying comes before deleting: if it throws, the rest of the lambda is skipped, the objects
    // stay in the circuit and ClipboardCommand shows the error.
    db.FileCodec().SaveSelectionToClipboard();
    form_.ShowStatusMessage("Selected objects copied to the clipboard (as circuit and as image)!");
    ShowFrame(false);
    db.DeleteSelectedObjectsGroup();
    UpdateUndoAction();
    InvalidateHighlight();
  });
}

void TEditor::EditCopyOnClipBoard() {
  ClipboardCommand(*this, "EditCopyOnClipBoard", [&] {
    form_.ResetEditorState();
    EraseFeedback();
    HookClipboard(*this, Db());
    Db().FileCodec().SaveSelectionToClipboard();
    form_.ShowStatusMessage("Selected objects copied to the clipboard (as circuit and as image)!");
  });
}

void TEditor::EditCopyPasteDuplicate() {
  ClipboardCommand(*this, "EditCopyPasteDuplicate", [&] {
    form_.ResetEditorState();
    MarkEditorTool(TEditorTool::None);
    TGridRect rect{};
    int count = 0;
    if (Db().FileCodec().DuplicatePasteSelection(rect, count)) {
      // The frame is cleared only after the database has accepted the duplicate, so an aborted one
      // leaves it as it was. Paste clears it before reading.
      ClearSelectionFrame();
      // The paste mode starts from the snapped centre of the group. For a rectangle from 100 to
      // 141 across, the centre is 120 before snapping.
      paster_.Start(GridToSnapPoint(CentreOf(rect), Pitch()));
    } else {
      form_.Host().MessageBox("Duplicate operation aborted!", "Digital Circuit Simulator",
                              platform::MB_OK | platform::MB_ICONWARNING);
    }
  });
}

void TEditor::EditCopyImageOnClipBoard() {
  ClipboardCommand(*this, "EditCopyImageOnClipBoard", [&] {
    SelectSingleObject(nullptr);
    EraseFeedback();
    HookClipboard(*this, Db());
    Db().FileCodec().SaveCircuitImageToClipboard();
    form_.ShowStatusMessage("Circuit image copied to the Clipboard!");
  });
}

void TEditor::EditPasteFromClipboard() {
  // Tested again because the clipboard can change after the action was enabled. Leaving before
  // ClipboardCommand keeps the current mode, tool and frame as they are.
  if (!ClipboardHasCircuit()) return;
  ClipboardCommand(*this, "EditPasteFromClipboard", [&] {
    ClearSelectionFrame();
    form_.ResetEditorState();
    MarkEditorTool(TEditorTool::None);
    // The handler has to be in place before the codec reads, since the database gets the clipboard
    // bytes through it.
    HookClipboard(*this, Db());
    TGridRect rect{};
    int count = 0;
    if (Db().FileCodec().ReadObjectsFromClipBoard(rect, count)) {
      paster_.Start(GridToSnapPoint(CentreOf(rect), Pitch()));
    } else {
      form_.Host().MessageBox("Paste operation aborted!", "Digital Circuit Simulator",
                              platform::MB_OK | platform::MB_ICONWARNING);
    }
  });
}

// --- Select All, Delete, Undo caption ----------------------------------------------------------------

void TEditor::SelectAllObjects() {
  form_.ResetEditorState();
  TCircuitDatabase& db = Db();
  TGridRect r{};
  if (!db.GetBoundingRect(TObjectScope::All, r)) return;
  // Only a rectangle with neither width nor height counts as nothing to select. One of width 0 and
  // height 40 goes on.
  if (r.Right - r.Left == 0 && r.Bottom - r.Top == 0) return;
  db.SelectInRect(r, TSelectMode::Replace);
  FrameSelection();
  form_.ShowStatusMessage(TMainWindow::SelectionCountText(db.SelectionCount()));
  form_.RepaintCanvas();
  UpdateUndoAction();
}

void TEditor::DeleteSelection() {
  form_.ResetEditorState();
  EraseFeedback();
  ShowFrame(false);
  // This command has no wrapper of its own: an exception leaves it at once, skips the redraw below
  // and is shown by the busy bracket of ConnectActions.
  Db().DeleteSelectedObjectsGroup();
  UpdateUndoAction();
  InvalidateHighlight();
  DrawFeedback();
}

void TEditor::UpdateUndoAction() {
  QAction* undo = form_.Action("EditUndo");
  if (!undo) return;
  std::string text;
  Db().GetUndoCaption(text);
  // The text before the bar is the menu caption and the text after it the hint: "Undo Move|Undo
  // the last move" gives "Undo Move" and "Undo the last move". Without a bar, find returns npos,
  // substr takes the whole text, and both are the same.
  const size_t bar = text.find('|');
  const std::string caption = text.substr(0, bar);
  const std::string hint = bar == std::string::npos ? text : text.substr(bar + 1);
  undo->setText(QString::fromStdString(caption));
  undo->setToolTip(QString::fromStdString(hint));
  undo->setStatusTip(QString::fromStdString(hint));
  // No undo while a run locks the circuit.
  undo->setEnabled(!Db().UndoListIsEmpty() && EditingAllowed());
}

// --- Coordinates -------------------------------------------------------------------------------------

void TEditor::ShowCursorPosition(TGridPoint p) {
  // With the setting off the panel is not cleared; it keeps its last text.
  if (!form_.Settings().ShowCoord) return;
  std::string text = form_.PaperName();
  const TGridPoint paper = form_.PaperSize();
  // Adding the margin turns the position into one measured from the paper's corner. Two units make
  // a millimetre, so 101 is shown as 50. Both paper edges count as inside; beyond them only the
  // paper name is shown.
  const int32_t c = p.X + kPageMargin, f = p.Y + kPageMargin;
  if (c >= 0 && c <= paper.X && f >= 0 && f <= paper.Y)
    text += ": (" + std::to_string(c / 2) + ", " + std::to_string(f / 2) + ") mm";
  form_.SetStatusPanel1(text);
}

// --- Cursors -----------------------------------------------------------------------------------------

namespace {

// The editor's cursors, drawn once: black outlines with a white rim on a
// transparent 32 x 32 picture, the hot spot where the tool acts.
QCursor PaintedCursor(TEditorCursorId id) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The shape is drawn twice, first 3 pixels wide in white and then 1 pixel wide in black, which
  // leaves a white rim that shows on dark ground. The black pen stays set, and the single lines
  // drawn after a stroke rely on it.
  auto stroke = [&](const std::function<void()>& shape) {
    p.setPen(QPen(Qt::white, 3));
    shape();
    p.setPen(QPen(Qt::black, 1));
    shape();
  };
  QPoint hot(0, 0);
  switch (id) {
    case TEditorCursorId::Eraser:  // an eraser, acting at its lower-left tip
      stroke([&] { p.drawPolygon(QPolygon({QPoint(2, 24), QPoint(16, 10), QPoint(24, 18), QPoint(10, 30)})); });
      p.fillRect(QRect(5, 22, 5, 3), Qt::black);
      hot = QPoint(3, 25);
      break;
    case TEditorCursorId::Properties:  // an arrow with a small form beside it
      stroke([&] { p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(1, 17), QPoint(5, 13), QPoint(11, 13)})); });
      stroke([&] { p.drawRect(QRect(14, 14, 14, 14)); });
      // Three lines of text in the form, at y = 18, 21 and 24.
      for (int y = 18; y <= 24; y += 3) p.drawLine(17, y, 25, y);
      hot = QPoint(1, 1);
      break;
    case TEditorCursorId::DataSheet:  // an arrow with a page and an "i"
      stroke([&] { p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(1, 17), QPoint(5, 13), QPoint(11, 13)})); });
      stroke([&] { p.drawRect(QRect(15, 12, 12, 16)); });
      p.fillRect(QRect(20, 15, 2, 2), Qt::black);
      p.fillRect(QRect(20, 18, 2, 7), Qt::black);
      hot = QPoint(1, 1);
      break;
    case TEditorCursorId::ZoomIn:
    case TEditorCursorId::ZoomOut:  // a magnifier with + or -
      stroke([&] { p.drawEllipse(QRect(2, 2, 16, 16)); });
      stroke([&] { p.drawLine(16, 16, 28, 28); });
      p.drawLine(6, 10, 14, 10);
      // The horizontal bar is common to both magnifiers; this upright one turns the minus into a
      // plus.
      if (id == TEditorCursorId::ZoomIn) p.drawLine(10, 6, 10, 14);
      hot = QPoint(10, 10);
      break;
    case TEditorCursorId::SetArrow:  // a cross-hair with an arrow head
      stroke([&] {
        p.drawLine(16, 2, 16, 30);
        p.drawLine(2, 16, 30, 16);
      });
      stroke([&] { p.drawPolyline(QPolygon({QPoint(22, 4), QPoint(28, 4), QPoint(28, 10)})); });
      hot = QPoint(16, 16);
      break;
    default:
      break;
  }
  // The painter has to let go of the pixmap before the pixmap is copied into the cursor.
  p.end();
  return QCursor(picture, hot.x(), hot.y());
}

}  // namespace

QCursor TEditor::EditorCursor(TEditorCursorId id) {
  switch (id) {
    case TEditorCursorId::Default:
      return QCursor(Qt::ArrowCursor);
    case TEditorCursorId::HandPoint:
      return QCursor(Qt::PointingHandCursor);
    default:
      break;
  }
  // Filled on first use, as a pixmap can only be made once the application object exists. The two
  // system shapes have returned above and never enter it.
  static std::map<TEditorCursorId, QCursor> cache;
  auto it = cache.find(id);
  if (it == cache.end()) it = cache.emplace(id, PaintedCursor(id)).first;
  return it->second;
}

QCursor TEditor::ModeCursor(TEditorMode mode) {
  switch (mode) {
    case TEditorMode::ZoomIn:
      return EditorCursor(TEditorCursorId::ZoomIn);
    case TEditorMode::ZoomOut:
      return EditorCursor(TEditorCursorId::ZoomOut);
    case TEditorMode::Delete:
      return EditorCursor(TEditorCursorId::Eraser);
    case TEditorMode::ComponentInfo:
      return EditorCursor(TEditorCursorId::DataSheet);
    case TEditorMode::Properties:
      return EditorCursor(TEditorCursorId::Properties);
    case TEditorMode::TextBoxArrow:
      return EditorCursor(TEditorCursorId::SetArrow);
    case TEditorMode::PanArmed:
    case TEditorMode::Panning:
    case TEditorMode::Insert:
    case TEditorMode::MoveArmed:
    case TEditorMode::Moving:
    case TEditorMode::LabelArmed:
    case TEditorMode::LabelMoving:
    case TEditorMode::Paste:
      return EditorCursor(TEditorCursorId::HandPoint);
    default:
      // Select ends here too; UpdateEditorCursor refines its arrow when the pointer is over the
      // selection frame.
      return EditorCursor(TEditorCursorId::Default);
  }
}

void TEditor::UpdateEditorCursor(TPixelPoint p, Qt::KeyboardModifiers shift) {
  QWidget* canvas = form_.Canvas();
  if (!canvas) return;
  QCursor cursor = ModeCursor(mode_);
  // With Shift held the handles and the inside of the frame are ignored, and the plain arrow of
  // the mode stays.
  if (mode_ == TEditorMode::Select && frameShown_ && !(shift & Qt::ShiftModifier)) {
    // Opposite handles share a cursor: 1 and 3 are corners on one diagonal, 2 and 4 on the other,
    // 5 and 7 size the width, 6 and 8 the height. With any other result the hand appears inside
    // the frame and the arrow outside it.
    switch (FrameHandleAt(p, frame_)) {
      case 1:
      case 3:
        cursor = QCursor(Qt::SizeFDiagCursor);
        break;
      case 2:
      case 4:
        cursor = QCursor(Qt::SizeBDiagCursor);
        break;
      case 5:
      case 7:
        cursor = QCursor(Qt::SizeHorCursor);
        break;
      case 6:
      case 8:
        cursor = QCursor(Qt::SizeVerCursor);
        break;
      default:
        cursor =
            PointInFrame(p, frame_) ? EditorCursor(TEditorCursorId::HandPoint) : EditorCursor(TEditorCursorId::Default);
        break;
    }
  }
  // Setting an unchanged cursor on each mouse move is avoided by comparing shapes. All painted
  // cursors report the same shape, BitmapCursor, so a change from eraser to magnifier would go
  // unnoticed; they are therefore set every time.
  if (canvas->cursor().shape() != cursor.shape() || cursor.shape() == Qt::BitmapCursor) canvas->setCursor(cursor);
}

}  // namespace zelk::ui
