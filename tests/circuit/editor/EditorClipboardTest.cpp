// The clipboard with the private circuit format and a picture, cut, copy,
// duplicate and paste (also from one window of the program to another),
// Select All, Delete and the Undo caption.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/database/CircuitFileCodec.h"

namespace editortest {
namespace {

using zelktest::Insert;

// Checks that a circuit travels through the one system clipboard as raw bytes under a private MIME
// name and comes back as a group hanging on the pointer. Copy and cut are triggered as window
// actions and the clipboard is then read back through Qt. Paste and duplicate put the editor into
// Paste mode, where a simulated click places the group. The clipboard outlives a window, so the
// fixture empties it before each test. The string below must match the editor's format name
// exactly, or the tests would look for data that is never there.
const QString kFormat = QStringLiteral("Molvo_m-Zlk_Objects");

class EditorClipboard : public TEditorFixture {
 protected:
  void SetUp() override {
    TEditorFixture::SetUp();
    // The clipboard belongs to the application, not to the window, so a circuit left by an earlier
    // test would keep Paste enabled in the next one.
    QGuiApplication::clipboard()->clear();
  }
  // Fetched anew on each call, because a copy replaces the clipboard's data object and a kept
  // pointer could dangle.
  const QMimeData* Clip() { return QGuiApplication::clipboard()->mimeData(); }
};

TEST_F(EditorClipboard, CopyPutsTheCircuitAndAPictureThePictureCopyOnlyAPicture) {
  BuildSmallCircuit(Db());
  // A fatal failure inside a helper only leaves the helper, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  Ed().SelectAllObjects();
  ASSERT_GT(Db().SelectionCount(), 10);
  Form().Action("EditCopy")->trigger();
  ASSERT_NE(Clip(), nullptr);
  EXPECT_TRUE(Clip()->hasFormat(kFormat));
  EXPECT_TRUE(Clip()->hasImage());
  EXPECT_EQ(Form().StatusMessage(), "Selected objects copied to the clipboard (as circuit and as image)!");
  // The bytes are the database's stream of the selection.
  std::vector<uint8_t> stream;
  // Needs the selection that was copied, so this must run before the picture copy below, which
  // clears it.
  Db().FileCodec().WriteSelectionToStream(stream);
  const QByteArray bytes = Clip()->data(kFormat);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), stream);
  EXPECT_TRUE(Form().Action("EditPaste")->isEnabled());

  // The picture replaces the whole clipboard content, so the circuit bytes go and Paste is
  // disabled again.
  Form().Action("EditCopyImageAll")->trigger();
  EXPECT_FALSE(Clip()->hasFormat(kFormat));
  EXPECT_TRUE(Clip()->hasImage());
  EXPECT_EQ(Form().StatusMessage(), "Circuit image copied to the Clipboard!");
  EXPECT_EQ(Db().SelectionCount(), 0);
  EXPECT_FALSE(Form().Action("EditPaste")->isEnabled());
  const QImage picture = qvariant_cast<QImage>(Clip()->imageData());
  EXPECT_FALSE(picture.isNull());
  TGridRect all;
  Db().GetBoundingRect(TObjectScope::All, all);
  // Grid units times pitch give pixels: a circuit 100 units wide at pitch 4 needs at least 400.
  // The picture may be wider, so this is only a lower bound.
  EXPECT_GE(picture.width(), (all.Right - all.Left) * Form().Pitch());
}

TEST_F(EditorClipboard, CutAndPasteCarryTheCircuitToAnotherWindow) {
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  // Counted before the cut, which leaves nothing in this database to compare the paste with.
  const int objects = Db().ItemCount();
  const int gates = CountKind(kindAnd2) + CountKind(14) + CountKind(26);
  const int wires = CountKind(kindWire);
  Ed().SelectAllObjects();
  Form().Action("EditCut")->trigger();
  EXPECT_TRUE(Db().IsEmpty());
  EXPECT_EQ(Db().SelectionCount(), 0);
  EXPECT_FALSE(Ed().FrameShown());
  EXPECT_EQ(Form().Action("EditUndo")->text().toStdString(), "Undo Selection Delete");
  EXPECT_EQ(Form().Action("EditUndo")->toolTip().toStdString(), "Undo Circuit Selection Delete");

  // A second window of the program takes the circuit.
  zelktest::TTestWindow other;
  other.Form().show();
  TEditor* second = TEditor::Of(other.Form());
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(other.Form().Action("EditPaste")->isEnabled());
  other.Form().Action("EditPaste")->trigger();
  ASSERT_EQ(second->Mode(), TEditorMode::Paste);
  EXPECT_GT(other.Db().PasteCount(), 0);
  // The group hangs on the pointer by its snapped centre.
  TGridRect group;
  ASSERT_TRUE(other.Db().GetBoundingRect(TObjectScope::PasteGroup, group));
  EXPECT_EQ(second->Anchor(),
            GridToSnapPoint({(group.Left + group.Right) / 2, (group.Top + group.Bottom) / 2}, other.Form().Pitch()));
  // Clicking at the anchor itself moves the group by nothing, so it lands at its original
  // coordinates, which are free in the empty second window.
  const TPixelPoint at = other.Form().GridToPixel(second->Anchor());
  second->MouseMove(Qt::NoModifier, at.X, at.Y);
  EXPECT_EQ(second->FeedbackKind(), TFeedbackKind::Template);
  second->MouseDown(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
  second->MouseUp(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
  EXPECT_EQ(other.Form().StatusMessage(), "Objects have been pasted from Clipboard.");
  EXPECT_EQ(second->Mode(), TEditorMode::Paste);
  int pastedGates = 0, pastedWires = 0;
  for (int i = 0; i < other.Db().ItemCount(); ++i) {
    const int k = other.Db().ItemAt(i)->Kind;
    if (k == kindAnd2 || k == 14 || k == 26) ++pastedGates;
    if (k == kindWire) ++pastedWires;
  }
  EXPECT_EQ(pastedGates, gates);
  EXPECT_EQ(pastedWires, wires);
  // The editor is still in Paste mode here, so equal totals also show that the hanging group is
  // not counted among the items.
  EXPECT_EQ(other.Db().ItemCount(), objects);
  EXPECT_EQ(other.Form().Action("EditUndo")->text().toStdString(), "Undo Paste");

  // And the first window gets its circuit back by undoing the cut.
  Form().Action("EditUndo")->trigger();
  EXPECT_EQ(Db().ItemCount(), objects);
}

TEST_F(EditorClipboard, DuplicateHangsACopyOnThePointerUntilItIsPlaced) {
  TDigitComp* a = Insert(Db(), kindAnd2, {40, 40});
  ASSERT_NE(a, nullptr);
  Ed().SelectSingleObject(a);
  Form().Action("EditDuplicate")->trigger();
  ASSERT_EQ(Ed().Mode(), TEditorMode::Paste);
  EXPECT_EQ(Db().SelectionCount(), 0);
  TGridRect group;
  ASSERT_TRUE(Db().GetBoundingRect(TObjectScope::PasteGroup, group));
  EXPECT_EQ(Ed().Anchor(),
            GridToSnapPoint({(group.Left + group.Right) / 2, (group.Top + group.Bottom) / 2}, Form().Pitch()));
  // Dropped on the original: refused, the frames show both.
  Click(Ed().Anchor());
  EXPECT_EQ(Form().StatusMessage(), "You can't position components one over the other!");
  EXPECT_EQ(CountKind(kindAnd2), 1);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Paste);
  WaitHighlights();
  // Elsewhere, twice: two copies.
  Click({Ed().Anchor().X + 40, Ed().Anchor().Y});
  Click({Ed().Anchor().X, Ed().Anchor().Y + 40});
  // One original plus two copies. Placing a copy keeps Paste mode, so the second click needs no
  // new Duplicate.
  EXPECT_EQ(CountKind(kindAnd2), 3);
  // Duplicate without a selection says so.
  Form().ResetEditorState();
  Db().ClearSelection();
  Ed().EditCopyPasteDuplicate();
  EXPECT_TRUE(Boxes().Saw("Duplicate operation aborted!"));
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
}

TEST_F(EditorClipboard, PasteWithoutTheCircuitFormatDoesNothing) {
  QGuiApplication::clipboard()->setText(QStringLiteral("not a circuit"));
  EXPECT_FALSE(TEditor::ClipboardHasCircuit());
  EXPECT_FALSE(Form().Action("EditPaste")->isEnabled());
  // Called directly because the action is disabled; the command has to check the format itself.
  Ed().EditPasteFromClipboard();
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_TRUE(Boxes().Boxes.empty());
  // A circuit format holding garbage is refused with a box.
  auto* data = new QMimeData;
  // The length is explicit because the data holds zero bytes: 4 bytes and the 7 letters make 11,
  // while without it the array would end after the first byte.
  data->setData(kFormat, QByteArray("\x05\x00\x00\x00garbage", 11));
  // The clipboard takes ownership of the data object, so the test must not delete it.
  QGuiApplication::clipboard()->setMimeData(data);
  Ed().EditPasteFromClipboard();
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_TRUE(Boxes().Saw("Paste operation aborted!") || Boxes().Saw("TZELKMainForm.EditPasteFromClipboard"));
  // A refused paste must not leave a partly read group behind.
  EXPECT_EQ(Db().PasteCount(), 0);
}

TEST_F(EditorClipboard, SelectAllDeleteAndTheUndoCaption) {
  // Nothing to select on an empty circuit.
  Ed().SelectAllObjects();
  EXPECT_EQ(Db().SelectionCount(), 0);
  EXPECT_FALSE(Ed().FrameShown());
  EXPECT_EQ(Form().Action("EditUndo")->text().toStdString(), "Undo");
  EXPECT_EQ(Form().Action("EditUndo")->toolTip().toStdString(), "Undo the previous operation");
  EXPECT_FALSE(Form().Action("EditUndo")->isEnabled());
  Insert(Db(), kindAnd2, {40, 40});
  Insert(Db(), kindAnd2, {80, 40});
  Ed().SelectAllObjects();
  EXPECT_EQ(Db().SelectionCount(), 2);
  EXPECT_TRUE(Ed().FrameShown());
  EXPECT_EQ(Form().StatusMessage(), "2 objects selected");
  EXPECT_TRUE(Form().Action("EditDelete")->isEnabled());
  EXPECT_TRUE(Form().Action("EditCut")->isEnabled());
  Form().Action("EditDelete")->trigger();
  EXPECT_TRUE(Db().IsEmpty());
  EXPECT_FALSE(Ed().FrameShown());
  EXPECT_FALSE(Form().Action("EditDelete")->isEnabled());
  EXPECT_EQ(Form().Action("EditUndo")->text().toStdString(), "Undo Selection Delete");
  // Both gates went in one deletion, so a single undo brings both back.
  Form().Action("EditUndo")->trigger();
  EXPECT_EQ(CountKind(kindAnd2), 2);
}

}  // namespace
}  // namespace editortest
