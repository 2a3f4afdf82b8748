// The editor's mode objects driven on their own: a circuit database and a
// fake of the editor around them, no main window.  What a mode asks of the
// editor (status texts, mode changes, feedback, refusal reports) is recorded
// by the fake and checked with the database's result.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/EditorModeArrow.h"
#include "circuit/editor/EditorModeClick.h"
#include "circuit/editor/EditorModeDelete.h"
#include "circuit/editor/EditorModeMove.h"
#include "circuit/editor/EditorModePlace.h"
#include "circuit/editor/EditorModeSelect.h"
#include "circuit/editor/EditorModeView.h"
#include "circuit/editor/EditorModeSegment.h"
#include "circuit/editor/PageGeometry.h"
#include "tests/circuit/editor/ZelkCircuits.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace zelk::ui;

// Drawing pixels per grid unit at the zoom level the fake starts with. Px always multiplies by
// this constant, so a test that changes the fake's Level has to work out its pixels from that
// level instead, as the zoom test does.
constexpr int32_t kPitch = 5;

// The editor as a mode sees it, keeping only what the tests read.
class TFakeEditor : public TEditorModeContext {
 public:
  // Copied out of the placement result, which is passed by reference and not kept. First borrows a
  // pointer to an object and owns nothing.
  struct TReport {
    TPlacementOperation Operation;
    TPlacementCode Code;
    const TDigitComp* First;
  };

  // The editor hands out its database from const members too.
  mutable TCircuitDatabase Db;
  TEditorMode CurrentMode = TEditorMode::Select;
  std::vector<std::string> Status;
  std::vector<std::string> Errors;
  std::vector<TReport> Reports;
  TFeedbackKind Feedback = TFeedbackKind::None;
  // Stands for the figure being on the screen. Erasing clears only this flag and leaves DrawnAt at
  // the last place, so DrawnAt tells something about the screen only while Drawn is true.
  bool Drawn = false;
  // Starts at a point that no test moves or presses at, so the first move in a test always differs
  // from it.
  TGridPoint Pointer{-1, -1};
  TGridPoint DrawnAt{-1, -1};
  // Independent of FrameOn: while a rubber band starts, the rectangle already holds the press
  // point although the frame is hidden. Tests therefore check the two separately.
  TGridRect FrameRect{};
  bool FrameOn = false;
  const TDigitComp* Highlighted = nullptr;
  int UndoUpdates = 0;
  // Repaints are counted rather than done, which lets the move tests tell the repaint at the start
  // of a drag from the one after a refusal.
  int FullRepaints = 0;
  std::vector<const TDigitComp*> PropertiesAsked;
  bool FeedbackKeptErased = false;
  const TDigitComp* Pressed = nullptr;
  // The zoom level, in pixels per grid unit. Pitch() returns it, so a mode that calls SetZoom sees
  // the new pitch at once.
  int32_t Level = kPitch;
  TPixelPoint Scroll{};
  std::vector<TEditorTool> Tools;

  TCircuitDatabase& Database() const override { return Db; }
  int32_t Pitch() const override { return Level; }
  // The ui:: is needed. Inside the class the plain name finds this member, which takes no
  // argument, and the call would not compile.
  TGridRect DrawableArea() const override { return ui::DrawableArea(2); }
  TEditorMode Mode() const override { return CurrentMode; }
  void SetEditorMode(TEditorMode mode) override { CurrentMode = mode; }
  // Every text is appended, empty ones and repeats included, so a test can check how often a mode
  // spoke as well as what it said last.
  void ShowStatus(const std::string& text) override { Status.push_back(text); }
  void UpdateUndoAction() override { ++UndoUpdates; }
  // Storing the point neither erases nor draws. DrawnAt stays at the old place until the mode
  // calls DrawFeedback or PlaceFeedback, so a mode that forgets to redraw shows up as a difference
  // between Pointer and DrawnAt.
  void TrackPointer(TGridPoint q) override { Pointer = q; }
  void PlacePointer(TGridPoint q) override { Pointer = q; }
  TGridPoint Current() const override { return Pointer; }
  bool FeedbackShownAt(TGridPoint q) const override { return Drawn && DrawnAt == q; }
  bool FeedbackDrawn() const override { return Drawn; }
  // Erases before the kind changes, even when the new kind equals the old one. After this call
  // nothing counts as drawn until the mode calls DrawFeedback, so the order is kind first, drawing
  // second.
  void SetFeedbackKind(TFeedbackKind kind) override {
    EraseFeedback();
    Feedback = kind;
  }
  TFeedbackKind FeedbackKind() const override { return Feedback; }
  void EraseFeedback() override { Drawn = false; }
  // Takes a snapshot of Pointer, so the pointer must be stored before the figure is drawn. With
  // kind None it does nothing and Drawn keeps its value.
  void DrawFeedback() override {
    if (Feedback == TFeedbackKind::None) return;
    Drawn = true;
    DrawnAt = Pointer;
  }
  TGridPoint FeedbackPosition() const override { return DrawnAt; }
  // Moves the recorded place without touching Pointer or Drawn, for figures that do not end at the
  // pointer, such as a text-box arrow. A later DrawFeedback overwrites the place with Pointer
  // again.
  void PlaceFeedback(TGridPoint q) override { DrawnAt = q; }
  const TGridRect& Frame() const override { return FrameRect; }
  void SetFrameRect(const TGridRect& r) override { FrameRect = r; }
  bool FrameShown() const override { return FrameOn; }
  void ShowFrame(bool shown) override { FrameOn = shown; }
  // When the database gives no bounding rectangle, the old rectangle and the shown flag both stay
  // as they were. Hiding the frame is left to ShowFrame and ClearSelectionFrame.
  void FrameSelection() override {
    TGridRect r{};
    if (!Db.GetBoundingRect(TObjectScope::Selection, r)) return;
    // The frame stands one unit outside the selection: bounds of 10, 20, 30, 40 give a frame of 9,
    // 19, 31, 41. The text-box sizing test relies on this margin when it works back from the frame
    // to the box.
    FrameRect = {r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
    FrameOn = true;
  }
  // Drops the selection in the database as well as hiding the frame. FrameRect keeps its last
  // value.
  void ClearSelectionFrame() override {
    FrameOn = false;
    Db.ClearSelection();
  }
  // Scales by the current level and leaves the scroll position out, in line with PaintBoxPixel
  // below: at level 5 a left edge of 8 becomes pixel 40.
  TPixelRect GridRectToPaintBox(const TGridRect& r) const override {
    return {r.Left * Level, r.Top * Level, r.Right * Level, r.Bottom * Level};
  }
  // The paint box starts at drawing pixel 0 here.
  TPixelPoint PaintBoxPixel(TPixelPoint p) const override { return p; }
  // Invalidating part of the drawing counts as wiping the feedback, so a mode that wants its
  // figure to be seen afterwards has to draw it again. RepaintAll is different: it only counts and
  // leaves Drawn alone.
  void InvalidateDrawingRect(const TGridRect&) override { EraseFeedback(); }
  void InvalidateHighlight() override { EraseFeedback(); }
  void RepaintAll() override { ++FullRepaints; }
  TPixelPoint ScrollPosition() const override { return Scroll; }
  // Stored as given, with no limit applied. The scroll positions the view tests expect are
  // therefore exactly what the mode asked for.
  void ScrollTo(TPixelPoint position) override { Scroll = position; }
  // Not clamped either. When a level stays at kMaxZoom or kMinZoom in the zoom test, the mode
  // itself has held it there.
  void SetZoom(int32_t level) override { Level = level; }
  void UpdateEditorCursor(TPixelPoint, Qt::KeyboardModifiers) override {}
  // The timer is ignored and ClearTimedHighlights does nothing, so a highlight lasts until
  // ClearHighlights or until another object, or null, is highlighted.
  void HighlightObject(const TDigitComp* object, THighlightTimer) override { Highlighted = object; }
  void ClearHighlights() override { Highlighted = nullptr; }
  void ClearTimedHighlights() override {}
  void ReportPlacementResult(TPlacementOperation operation, const TPlacementResult& result,
                             const TPixelRect&) override {
    Reports.push_back({operation, result.Code, result.Offenders[0]});
  }
  void ReportEditorError(const std::string& text) override { Errors.push_back(text); }
  void RequestProperties(TDigitComp& object) override { PropertiesAsked.push_back(&object); }
  // The old selection goes first, so the object ends up selected alone. A null object just clears,
  // and if the database does not accept the object no frame is shown.
  void SelectSingleObject(TDigitComp* object) override {
    ClearSelectionFrame();
    if (object && Db.AddToSelection(object)) FrameSelection();
  }
  void SelectEditorTool(TEditorTool tool) override { Tools.push_back(tool); }
  void KeepFeedbackErased() override { FeedbackKeptErased = true; }
  void NotePressed(const TDigitComp* object) override { Pressed = object; }

  // Gives an empty string both when nothing was ever shown and when the last text was empty. Tests
  // that must tell the two apart look at Status directly.
  std::string LastStatus() const { return Status.empty() ? std::string() : Status.back(); }
  // Tests read this just before the step they check and compare the difference, so entries that
  // building the circuit may have left do not matter.
  size_t UndoEntries() { return Db.UndoJournal().size(); }
};

// The drawing pixel of a grid point.
TPixelPoint Px(TGridPoint g) { return {g.X * kPitch, g.Y * kPitch}; }

using TSegments = zelktest::TSegmentEnds;
using zelktest::SegmentsOfKind;

// Counts by kind rather than in total, so the loss of a gate cannot be hidden by a change in the
// number of wires.
int CountKind(TCircuitDatabase& db, int kind) {
  int n = 0;
  for (int i = 0; i < db.ItemCount(); ++i)
    if (db.ItemAt(i)->Kind == kind) ++n;
  return n;
}

// Integer division drops the half: edges 3 and 8 give 5. The sum is the same whichever corner
// comes first. The result need not be a snap point, so tests that compare it with a snapped
// position pass it through GridToSnapPoint first.
TGridPoint Centre(const TDigitComp& o) {
  return {(o.Bounds.Left + o.Bounds.Right) / 2, (o.Bounds.Top + o.Bounds.Bottom) / 2};
}

// --- Wires and buses ---------------------------------------------------------------------------

TEST(SegmentMode, ChainAddsOneOrthogonalSegmentPerPressUntilTheRightButtonEndsIt) {
  // Wires and buses go through the same script. Only the template, the mode values, the feedback
  // figure and the status text differ.
  struct TCaseType {
    const char* What;
    bool Bus;
    TEditorMode First, Drawing;
    TFeedbackKind Figure;
    const char* Added;
  } cases[] = {
      {"wire", false, TEditorMode::WireFirst, TEditorMode::WireDrawing, TFeedbackKind::Wire, "Wire added"},
      {"bus", true, TEditorMode::BusFirst, TEditorMode::BusDrawing, TFeedbackKind::Bus, "Bus added"},
  };
  for (const TCaseType& c : cases) {
    TFakeEditor editor;
    TCircuitDatabase& db = editor.Db;
    // The template must be of the tool's kind before the first press, otherwise the press is
    // ignored, which PressesWaitForTheTemplateOfTheirKind checks.
    if (c.Bus) {
      db.SetupNewObjectWidth(kindBus, 8, 0);
    } else {
      db.SetupNewObjectDefault(kindWire);
    }
    TSegmentMode mode(editor);
    // No tool bar is there to choose the tool, so the test sets the mode that the presses start
    // from.
    editor.CurrentMode = c.First;
    // The first press only fixes the start.
    mode.PressLeft(Px({40, 40}), Qt::NoModifier);
    EXPECT_EQ(editor.CurrentMode, c.Drawing) << c.What;
    EXPECT_EQ(mode.Start(), (TGridPoint{40, 40})) << c.What;
    EXPECT_EQ(db.ItemCount(), 0) << c.What;
    // The rubber band follows the pointer, made horizontal.
    mode.Move(Px({60, 46}), Qt::NoModifier);
    // From (40, 40) the pointer is 20 across and 6 down. The larger distance decides the
    // direction, so the end keeps Y at 40 and takes only X from the pointer.
    EXPECT_EQ(mode.End(), (TGridPoint{60, 40})) << c.What;
    EXPECT_EQ(editor.Feedback, c.Figure) << c.What;
    EXPECT_TRUE(editor.Drawn) << c.What;
    // Read after the first press and the pointer move, so the two entries expected below belong to
    // the two segments alone.
    const size_t undoBefore = editor.UndoEntries();
    mode.PressLeft(Px({60, 46}), Qt::NoModifier);  // |dx| 20 > |dy| 6: horizontal
    // The start is now (60, 40), the straightened end of the first segment and not the pressed
    // point (60, 46). |dx| 6 < |dy| 20, so X stays at 60 and the segment ends at (60, 60).
    mode.PressLeft(Px({66, 60}), Qt::NoModifier);  // vertical
    EXPECT_EQ(editor.LastStatus(), c.Added) << c.What;
    EXPECT_EQ(SegmentsOfKind(db, c.Bus ? kindBus : kindWire), (TSegments{{40, 40, 60, 40}, {60, 40, 60, 60}}))
        << c.What;
    // One undo entry per segment.
    EXPECT_EQ(editor.UndoEntries(), undoBefore + 2) << c.What;
    // Each accepted segment moves the start to its own end, which is what joins the chain.
    EXPECT_EQ(mode.Start(), (TGridPoint{60, 60})) << c.What;
    EXPECT_TRUE(editor.Reports.empty()) << c.What;
    // The right button ends the chain and keeps the tool ...
    EXPECT_TRUE(mode.ReleaseRight()) << c.What;
    EXPECT_EQ(editor.CurrentMode, c.First) << c.What;
    // (-1, -1) is the start's value when no chain is under way.
    EXPECT_EQ(mode.Start(), (TGridPoint{-1, -1})) << c.What;
    // ... and between chains leaves it to the editor.
    EXPECT_FALSE(mode.ReleaseRight()) << c.What;
  }
}

// The refused press must leave the chain usable: the mode, the start and the rubber band are all
// checked, because the user is expected to try another point without starting again.
TEST(SegmentMode, RefusalIsReportedAndAddsNothing) {
  TFakeEditor editor;
  editor.Db.SetupNewObjectDefault(kindWire);
  TSegmentMode mode(editor);
  editor.CurrentMode = TEditorMode::WireFirst;
  mode.PressLeft(Px({40, 40}), Qt::NoModifier);
  mode.Move(Px({-40, 40}), Qt::NoModifier);
  // A segment leaving the area where objects may be placed.
  mode.PressLeft(Px({-40, 40}), Qt::NoModifier);
  // An ASSERT, since the next lines index the first report and must not run on an empty list.
  ASSERT_EQ(editor.Reports.size(), 1u);
  EXPECT_EQ(editor.Reports[0].Operation, TPlacementOperation::Wire);
  EXPECT_EQ(editor.Reports[0].Code, TPlacementCode::OutsideMargins);
  EXPECT_EQ(editor.Db.ItemCount(), 0);
  // The chain goes on from where it was, its rubber band on show again.
  EXPECT_EQ(editor.CurrentMode, TEditorMode::WireDrawing);
  EXPECT_EQ(mode.Start(), (TGridPoint{40, 40}));
  EXPECT_TRUE(editor.Drawn);
}

// A press whose template is of another kind is dropped silently: the tool stays in its first mode,
// no start is set and no status is shown. Otherwise a chain could begin that adds objects of the
// wrong kind.
TEST(SegmentMode, PressesWaitForTheTemplateOfTheirKind) {
  // A bus press with a wire prepared, and a wire press with a gate prepared.
  const std::pair<TEditorMode, int> cases[] = {{TEditorMode::BusFirst, kindWire}, {TEditorMode::WireFirst, kindAnd2}};
  for (const auto& [first, prepared] : cases) {
    TFakeEditor editor;
    editor.Db.SetupNewObjectDefault(prepared);
    TSegmentMode mode(editor);
    editor.CurrentMode = first;
    mode.PressLeft(Px({40, 40}), Qt::NoModifier);
    EXPECT_EQ(editor.CurrentMode, first);
    EXPECT_EQ(mode.Start(), (TGridPoint{-1, -1}));
    EXPECT_TRUE(editor.Status.empty());
  }
}

// --- Delete -----------------------------------------------------------------------------------

TEST(DeleteMode, ReleaseOnThePressedObjectDeletesItWithOneUndoEntry) {
  TFakeEditor editor;
  TCircuitDatabase& db = editor.Db;
  // Insert's result is checked with ASSERT before use, because the later lines read the gate's
  // bounds and ID through it.
  TDigitComp* gate = zelktest::Insert(db, kindAnd2, {70, 54});
  zelktest::Wire(db, {{40, 150}, {100, 150}});
  ASSERT_TRUE(gate);
  TDeleteMode mode(editor);
  editor.CurrentMode = TEditorMode::Delete;

  mode.Move(Px(Centre(*gate)), Qt::NoModifier);
  EXPECT_EQ(editor.Feedback, TFeedbackKind::Arrow);
  EXPECT_TRUE(editor.Drawn);
  mode.PressLeft(Px(Centre(*gate)), Qt::NoModifier);
  // The press only remembers the object's ID and highlights it. Nothing is removed until the
  // release, which has to name the same object.
  EXPECT_EQ(mode.Target(), gate->ID);
  EXPECT_EQ(editor.Highlighted, gate);
  EXPECT_EQ(editor.LastStatus(), "Deleting the selected object!");
  const size_t undoBefore = editor.UndoEntries();
  // The test no longer reads through gate after this release, because the object has left the
  // circuit. What follows is checked by count, by ID and by null.
  mode.ReleaseLeft(Px(Centre(*gate)), Qt::NoModifier);
  EXPECT_EQ(editor.LastStatus(), "Component deleted");
  EXPECT_EQ(CountKind(db, kindAnd2), 0);
  EXPECT_EQ(editor.UndoEntries(), undoBefore + 1);
  EXPECT_EQ(mode.Target(), 0);
  EXPECT_EQ(editor.Highlighted, nullptr);

  // (70, 150) is midway along the wire from 40 to 100. A press on one of its ends is refused, as
  // the next test shows.
  mode.PressLeft(Px({70, 150}), Qt::NoModifier);
  mode.ReleaseLeft(Px({70, 150}), Qt::NoModifier);
  EXPECT_EQ(editor.LastStatus(), "Wire deleted");
  EXPECT_EQ(CountKind(db, kindWire), 0);
}

// Each row breaks the rule in a different way, and each must leave the circuit, the undo journal
// and the mode's target as if nothing had been pressed.
TEST(DeleteMode, NothingIsDeletedUnlessPressAndReleaseNameTheSameObject) {
  struct TCaseType {
    const char* What;
    // The gate's centre is known only after the gate has been inserted, so the row cannot hold the
    // point and carries this flag instead.
    bool PressOnGate;  // else at Press
    TGridPoint Press, Release;
    const char* PressError;  // nullptr: the press names an object
    const char* Status;
  } cases[] = {
      {"released elsewhere", true, {}, {200, 200}, nullptr, "Object not deleted"},
      {"pressed on paper", false, {200, 200}, {200, 200}, "There is no object to delete", "Object not deleted"},
      {"pressed on a wire's end",
       false,
       {40, 150},
       {40, 150},
       "Object not deleted! Click in the middle of the wire segment (not on vertexes)!",
       "Object not deleted! Click in the middle of the wire segment (not on vertexes)!"},
  };
  for (const TCaseType& c : cases) {
    TFakeEditor editor;
    TCircuitDatabase& db = editor.Db;
    TDigitComp* gate = zelktest::Insert(db, kindAnd2, {60, 44});
    zelktest::Wire(db, {{40, 150}, {100, 150}});
    ASSERT_TRUE(gate);
    const int before = db.ItemCount();
    const size_t undoBefore = editor.UndoEntries();
    TDeleteMode mode(editor);
    editor.CurrentMode = TEditorMode::Delete;
    mode.PressLeft(Px(c.PressOnGate ? Centre(*gate) : c.Press), Qt::NoModifier);
    // Failing to find an object is reported as an error at the press. Releasing elsewhere after a
    // good press is no error and gives just the status text.
    if (c.PressError) {
      ASSERT_EQ(editor.Errors.size(), 1u) << c.What;
      EXPECT_EQ(editor.Errors[0], c.PressError) << c.What;
    } else {
      EXPECT_TRUE(editor.Errors.empty()) << c.What;
    }
    mode.ReleaseLeft(Px(c.Release), Qt::NoModifier);
    // The outcome is stated at the release. After a press on a wire's end the explanation from the
    // press is repeated there instead of the general text.
    EXPECT_EQ(editor.LastStatus(), c.Status) << c.What;
    EXPECT_EQ(db.ItemCount(), before) << c.What;
    EXPECT_EQ(editor.UndoEntries(), undoBefore) << c.What;
    // The target is forgotten after a failed delete too, so a later release cannot act on an old
    // press.
    EXPECT_EQ(mode.Target(), 0) << c.What;
  }
}

// --- Moving the selection -------------------------------------------------------------------

class MoveMode : public ::testing::Test {
 protected:
  // Leaves one gate selected and framed, the state in which a move can be armed. If an ASSERT
  // fails here, googletest skips the test body, so the tests may use gate_ without checking it.
  void SetUp() override {
    gate_ = zelktest::Insert(editor_.Db, kindAnd2, {70, 54});
    ASSERT_TRUE(gate_);
    ASSERT_TRUE(editor_.Db.AddToSelection(gate_));
    editor_.FrameSelection();
    editor_.ShowFrame(true);
    // A copy, because a move changes the gate's own bounds and the tests compare against the old
    // place.
    bounds_ = gate_->Bounds;
    // Snapped like the positions a drag works with, so releasing at exactly this point counts as
    // no movement.
    anchor_ = GridToSnapPoint(Centre(*gate_), kPitch);
  }
  TFakeEditor editor_;
  TDigitComp* gate_ = nullptr;
  TGridRect bounds_{};
  TGridPoint anchor_{};
};

// Follows a whole drag: Arm, a Move that leaves the anchor and so starts the drag, then the
// release that changes the circuit. The gate shifts by the distance from anchor to release, here
// 20 across and 10 down.
TEST_F(MoveMode, DragMovesTheSelectionAsOneUndoEntry) {
  TMoveMode mode(editor_);
  mode.Arm(anchor_);
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::MoveArmed);
  const TGridPoint to{anchor_.X + 20, anchor_.Y + 10};
  mode.Move(Px(to), Qt::NoModifier);
  // The drag starts: the frame gives way to the outline, drawn at the pointer.
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::Moving);
  EXPECT_FALSE(editor_.FrameOn);
  EXPECT_EQ(editor_.Feedback, TFeedbackKind::Group);
  EXPECT_EQ(editor_.DrawnAt, to);
  EXPECT_EQ(editor_.FullRepaints, 1);
  // Taken once the drag is already running, so the single new entry comes from the release.
  const size_t undoBefore = editor_.UndoEntries();
  mode.ReleaseLeft(Px(to), Qt::NoModifier);
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::Select);
  EXPECT_EQ(editor_.LastStatus(), "Selected objects have been moved.");
  EXPECT_EQ(gate_->Bounds.Left, bounds_.Left + 20);
  EXPECT_EQ(gate_->Bounds.Top, bounds_.Top + 10);
  EXPECT_EQ(editor_.UndoEntries(), undoBefore + 1);
  EXPECT_FALSE(editor_.Drawn);
  // Undo puts it back in one step.
  editor_.Db.Undo();
  // The same pointer is read after the move and after Undo. The test relies on both changing the
  // object in place rather than replacing it.
  EXPECT_EQ(gate_->Bounds.Left, bounds_.Left);
  EXPECT_EQ(gate_->Bounds.Top, bounds_.Top);
}

// Without a Move the drag never starts. The release then just returns to Select: the frame was
// never hidden, nothing enters the undo journal and no text is shown.
TEST_F(MoveMode, ReleaseWhereItWasArmedMovesNothing) {
  TMoveMode mode(editor_);
  mode.Arm(anchor_);
  const size_t undoBefore = editor_.UndoEntries();
  mode.ReleaseLeft(Px(anchor_), Qt::NoModifier);
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::Select);
  EXPECT_TRUE(editor_.FrameOn);
  EXPECT_EQ(gate_->Bounds.Left, bounds_.Left);
  EXPECT_EQ(editor_.UndoEntries(), undoBefore);
  EXPECT_TRUE(editor_.Status.empty());
}

// A refusal must undo everything the drag did to the display: the frame comes back, the object is
// still selected and the mode is Select, so the user can grab it again.
TEST_F(MoveMode, RefusedMoveIsReportedAndLeavesTheSelectionFramedInPlace) {
  TMoveMode mode(editor_);
  mode.Arm(anchor_);
  // Far off the page to the left.
  const TGridPoint to{anchor_.X - 400, anchor_.Y};
  mode.Move(Px(to), Qt::NoModifier);
  const size_t undoBefore = editor_.UndoEntries();
  mode.ReleaseLeft(Px(to), Qt::NoModifier);
  // One report for the whole gesture: dragging the outline off the page adds none of its own.
  ASSERT_EQ(editor_.Reports.size(), 1u);
  EXPECT_EQ(editor_.Reports[0].Operation, TPlacementOperation::Move);
  EXPECT_EQ(editor_.Reports[0].Code, TPlacementCode::OutsideMargins);
  EXPECT_EQ(gate_->Bounds.Left, bounds_.Left);
  EXPECT_EQ(editor_.UndoEntries(), undoBefore);
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::Select);
  EXPECT_TRUE(editor_.FrameOn);
  EXPECT_EQ(editor_.Db.SelectionCount(), 1);
  // Back in the normal colours before the report.
  EXPECT_EQ(editor_.FullRepaints, 2);
}

// --- Selecting ---------------------------------------------------------------------------------

// Which of the gates A and B and the wire net W are selected, in that order.
std::string SelectedOf(const TDigitComp* a, const TDigitComp* b, TCircuitDatabase& db) {
  std::string s;
  if (a->Selected) s += 'a';
  if (b->Selected) s += 'b';
  // A single 'w' stands for any number of selected wire segments. Tests that need the number read
  // SelectionCount or the status text.
  bool wire = false;
  for (int i = 0; i < db.ItemCount(); ++i)
    if (db.ItemAt(i)->Kind == kindWire && db.ItemAt(i)->Selected) wire = true;
  if (wire) s += 'w';
  return s;
}

TEST(SelectionMode, PressTakesWhatIsUnderThePointerOrStartsARubberBand) {
  enum TTarget { OnA, OnB, OnWire, OnPaper };
  struct TCaseType {
    const char* What;
    // An earlier selection shows what the press does to it: a plain press on B replaces A, shift
    // keeps A and adds B, and a press on paper clears it.
    bool AFramed;  // A selected and framed before the press
    TTarget At;
    Qt::KeyboardModifiers Shift;
    const char* Selected;
    const char* Status;  // nullptr: none
    TEditorMode Mode;
    char Pressed;  // the object a double click would edit, 0 for none
  } cases[] = {
      {"plain press on a gate", false, OnA, Qt::NoModifier, "a", "1 object selected", TEditorMode::Select, 'a'},
      {"plain press on another gate", true, OnB, Qt::NoModifier, "b", "1 object selected", TEditorMode::Select, 'b'},
      {"shift adds a gate", true, OnB, Qt::ShiftModifier, "ab", "2 objects selected", TEditorMode::Select, 0},
      {"control takes the whole net", false, OnWire, Qt::ControlModifier, "w", "2 objects selected",
       TEditorMode::Select, 0},
      {"press on paper", true, OnPaper, Qt::NoModifier, "", nullptr, TEditorMode::RubberBand, 0},
  };
  for (const TCaseType& c : cases) {
    TFakeEditor editor;
    TCircuitDatabase& db = editor.Db;
    TDigitComp* a = zelktest::Insert(db, kindAnd2, {40, 40});
    TDigitComp* b = zelktest::Insert(db, kindAnd2, {120, 40});
    // Two segments joined at (100, 150), so the control press on the first one has to report two
    // objects.
    zelktest::Wire(db, {{40, 150}, {100, 150}, {100, 200}});
    ASSERT_TRUE(a && b);
    if (c.AFramed) {
      ASSERT_TRUE(db.AddToSelection(a));
      editor.FrameSelection();
    }
    const TGridPoint at = c.At == OnA      ? Centre(*a)
                          : c.At == OnB    ? Centre(*b)
                          : c.At == OnWire ? TGridPoint{70, 150}
                                           : TGridPoint{200, 90};
    TMoveMode mover(editor);
    TSelectionMode mode(editor, mover);
    mode.PressLeft(Px(at), c.Shift);
    EXPECT_EQ(SelectedOf(a, b, db), c.Selected) << c.What;
    EXPECT_EQ(editor.LastStatus(), c.Status ? c.Status : "") << c.What;
    EXPECT_EQ(editor.CurrentMode, c.Mode) << c.What;
    // The fake starts with null here, so the rows with 0 show that a shift or control press, or
    // one on paper, leaves nothing for a double click.
    EXPECT_EQ(editor.Pressed, c.Pressed == 'a' ? a : c.Pressed == 'b' ? b : nullptr) << c.What;
    if (c.Mode == TEditorMode::RubberBand) {
      // The band's frame is hidden and collapsed onto the press.
      EXPECT_FALSE(editor.FrameOn) << c.What;
      EXPECT_EQ(editor.FrameRect, (TGridRect{at.X, at.Y, at.X, at.Y})) << c.What;
      EXPECT_EQ(mode.GrabbedHandle(), 1) << c.What;
    } else {
      EXPECT_TRUE(editor.FrameOn) << c.What;
    }
  }
}

// The whole gesture is run twice, once around a gate and once over paper, with the same mode
// object. The second run also shows that a new band does not keep what the first one selected.
TEST(SelectionMode, RubberBandSelectsWhatItEnclosesAndFramesIt) {
  TFakeEditor editor;
  TCircuitDatabase& db = editor.Db;
  TDigitComp* a = zelktest::Insert(db, kindAnd2, {40, 40});
  TDigitComp* b = zelktest::Insert(db, kindAnd2, {120, 40});
  ASSERT_TRUE(a && b);
  TMoveMode mover(editor);
  TSelectionMode mode(editor, mover);
  // Four units beyond the gate on every side, so the band encloses it completely.
  const TGridPoint from{a->Bounds.Left - 4, a->Bounds.Top - 4};
  const TGridPoint to{a->Bounds.Right + 4, a->Bounds.Bottom + 4};
  // Guards the test itself: if the gates grew or moved so that the band reached B, the expected
  // "a" would no longer mean anything.
  ASSERT_LT(to.X, b->Bounds.Left);
  mode.PressLeft(Px(from), Qt::NoModifier);
  ASSERT_EQ(editor.CurrentMode, TEditorMode::RubberBand);
  mode.Move(Px(to), Qt::NoModifier);
  EXPECT_EQ(editor.Feedback, TFeedbackKind::Frame);
  EXPECT_TRUE(editor.Drawn);
  EXPECT_EQ(editor.FrameRect, (TGridRect{from.X, from.Y, to.X, to.Y}));
  // The pointer is kept along with the frame's far corner while the band is drawn.
  EXPECT_EQ(editor.Pointer, to);
  mode.ReleaseLeft(Px(to), Qt::NoModifier);
  EXPECT_EQ(SelectedOf(a, b, db), "a");
  EXPECT_EQ(editor.LastStatus(), "1 object selected");
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Select);
  EXPECT_FALSE(editor.Drawn);
  // The frame now hugs the selection.
  EXPECT_TRUE(editor.FrameOn);
  EXPECT_EQ(editor.FrameRect,
            (TGridRect{a->Bounds.Left - 1, a->Bounds.Top - 1, a->Bounds.Right + 1, a->Bounds.Bottom + 1}));
  // A band over empty paper selects nothing and hides the frame.
  mode.PressLeft(Px({200, 100}), Qt::NoModifier);
  mode.Move(Px({220, 120}), Qt::NoModifier);
  mode.ReleaseLeft(Px({220, 120}), Qt::NoModifier);
  // The first gate was selected until now, so the empty result shows the old selection was
  // dropped.
  EXPECT_EQ(SelectedOf(a, b, db), "");
  EXPECT_EQ(editor.LastStatus(), "No object selected");
  EXPECT_FALSE(editor.FrameOn);
}

TEST(SelectionMode, PressInsideTheFrameArmsTheMoveWithoutDrawingUntilThePointerLeavesItsPoint) {
  TFakeEditor editor;
  TCircuitDatabase& db = editor.Db;
  TDigitComp* gate = zelktest::Insert(db, kindAnd2, {70, 54});
  ASSERT_TRUE(gate && db.AddToSelection(gate));
  editor.FrameSelection();
  // The selection mode hands a drag over to this object, and later moves are given to it directly.
  // It is declared first so that it outlives the mode that uses it.
  TMoveMode mover(editor);
  TSelectionMode mode(editor, mover);
  const TPixelPoint p = Px(Centre(*gate));
  // Worked out from the same pixel as the press, because the anchor is the snapped point and not
  // necessarily the centre itself.
  const TGridPoint a = PixelToSnapPoint(p, kPitch);
  mode.PressLeft(p, Qt::NoModifier);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::MoveArmed);
  EXPECT_EQ(mover.Anchor(), a);
  // The pressed object is noted even though the press arms a move, so a double click can still
  // edit it.
  EXPECT_EQ(editor.Pressed, gate);
  EXPECT_EQ(db.SelectionCount(), 1);
  // A move that stays on the snapped point starts no drag.
  mover.Move({p.X + 1, p.Y}, Qt::NoModifier);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::MoveArmed);
  EXPECT_FALSE(editor.Drawn);
}

// A lone selected text box is sized by its frame's corners instead of being moved. The test drags
// one corner outwards, then drags it back onto the opposite corner to see the refusal.
TEST(SelectionMode, HandleOfALoneTextBoxSizesTheBoxAsOneUndoEntry) {
  TFakeEditor editor;
  TCircuitDatabase& db = editor.Db;
  TDigitComp* box = zelktest::Insert(db, kindTextBox, {60, 60});
  ASSERT_TRUE(box && db.AddToSelection(box));
  editor.FrameSelection();
  // A copy, needed because the drag overwrites the fake's FrameRect while the expected values are
  // built from the old one.
  const TGridRect f = editor.FrameRect;
  TMoveMode mover(editor);
  TSelectionMode mode(editor, mover);
  // Handle 3, the bottom right corner: the top left corner stays.
  mode.PressLeft(Px({f.Right, f.Bottom}), Qt::NoModifier);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::TextBoxArmed);
  EXPECT_EQ(mode.GrabbedHandle(), 3);
  const TPixelPoint to = Px({f.Right + 20, f.Bottom + 12});
  mode.Move(to, Qt::NoModifier);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::TextBoxSizing);
  EXPECT_EQ(editor.Feedback, TFeedbackKind::FrameInner);
  // The dragged corner lands on the point this function gives, not on the plain grid point, so the
  // test asks the same function instead of assuming a number.
  const TGridPoint corner = PixelToCellCentrePoint(to, kPitch);
  EXPECT_EQ(editor.FrameRect, (TGridRect{f.Left, f.Top, corner.X, corner.Y}));
  const size_t undoBefore = editor.UndoEntries();
  mode.ReleaseLeft(to, Qt::NoModifier);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Select);
  // The box is the new frame less one unit on each side, the reverse of what FrameSelection adds.
  // A corner at X 90 gives a right edge of 89. Normalised lets the comparison hold whichever way
  // round the corners are stored.
  EXPECT_EQ(Normalised(box->Bounds), (TGridRect{f.Left + 1, f.Top + 1, corner.X - 1, corner.Y - 1}));
  EXPECT_EQ(editor.UndoEntries(), undoBefore + 1);
  EXPECT_TRUE(editor.FrameOn);
  EXPECT_TRUE(editor.Reports.empty());
  // Dragged onto its opposite corner the box would vanish: refused, kept.
  const TGridRect sized = box->Bounds;
  // Read again, since the release framed the resized box and the old rectangle no longer marks
  // where the handle is.
  const TGridRect g = editor.FrameRect;
  mode.PressLeft(Px({g.Right, g.Bottom}), Qt::NoModifier);
  // Taking the margin off both sides leaves no box here: a corner at g.Left + 1 would put the
  // right edge at g.Left, before the left edge at g.Left + 1.
  mode.Move(Px({g.Left + 1, g.Top + 1}), Qt::NoModifier);
  mode.ReleaseLeft(Px({g.Left + 1, g.Top + 1}), Qt::NoModifier);
  // The first sizing left the list empty, so this one report belongs to the second drag.
  ASSERT_EQ(editor.Reports.size(), 1u);
  EXPECT_EQ(editor.Reports[0].Operation, TPlacementOperation::TextBox);
  EXPECT_EQ(box->Bounds, sized);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Select);
  EXPECT_TRUE(editor.FrameOn);
}

TEST(SelectionMode, BusLabelSlidesAlongItsSegmentAndStopsBeforeItsEnds) {
  // The segment runs from pixel 200 to 800 at y 500; its label, 40 pixels
  // wide, is pressed in its middle at x 470.  Travel: 205..795 less the
  // label, 550 pixels, centred at 480 (position 0).
  struct TCaseType {
    // The pointer's pixel, not the label's. The press is 20 pixels right of the label's left edge
    // and that distance is kept, so a release at 520 puts the left edge at 500.
    int32_t ReleaseX;
    // The distance from the centre scaled so that half the travel, 275 pixels, gives 16383. At 500
    // the label is 20 pixels past 480, and 20 * 16383 / 275 = 1191.5, cut to 1191. A release at
    // 1000 would put it at 980, which is held to 755, the full 275.
    int16_t Position;
    const char* Status;
  } cases[] = {
      {470, 0, "Bus label position has not been changed."},
      {520, 1191, "Bus label position has been changed."},    // label at 500
      {1000, 16383, "Bus label position has been changed."},  // stops at 755
  };
  for (const TCaseType& c : cases) {
    TFakeEditor editor;
    TCircuitDatabase& db = editor.Db;
    TDigitComp* bus = zelktest::Bus(db, {40, 100}, {160, 100}, 8, "D");
    ASSERT_TRUE(bus);
    // The expected positions are worked out for a segment of this orientation, so the test stops
    // if the bus is built otherwise.
    ASSERT_EQ(bus->Orientation, 4);
    // Set by hand so that the press at (470, 500) hits its middle. This is 30 pixels left of where
    // position 0 would put it, so in the first row a release that recalculated the position would
    // not give 0.
    bus->LabelRect = {450, 495, 490, 505};
    TMoveMode mover(editor);
    TSelectionMode mode(editor, mover);
    mode.PressLeft({470, 500}, Qt::NoModifier);
    EXPECT_EQ(editor.CurrentMode, TEditorMode::LabelArmed) << c.ReleaseX;
    EXPECT_EQ(editor.LastStatus(), "You are moving the bus label to a new position") << c.ReleaseX;
    EXPECT_EQ(mode.LabelSegment(), bus) << c.ReleaseX;
    // Grabbing the label does not select the bus it belongs to.
    EXPECT_EQ(db.SelectionCount(), 0) << c.ReleaseX;
    const size_t undoBefore = editor.UndoEntries();
    // The first row sends no move, so its release arrives while the label is only armed.
    if (c.ReleaseX != 470) {
      mode.Move({c.ReleaseX, 500}, Qt::NoModifier);
      EXPECT_EQ(editor.CurrentMode, TEditorMode::LabelMoving) << c.ReleaseX;
      EXPECT_EQ(editor.Feedback, TFeedbackKind::BusLabel) << c.ReleaseX;
      EXPECT_TRUE(editor.Drawn) << c.ReleaseX;
      EXPECT_EQ(editor.FullRepaints, 1) << c.ReleaseX;
    }
    mode.ReleaseLeft({c.ReleaseX, 500}, Qt::NoModifier);
    EXPECT_EQ(bus->BusFormat.LabelPosition, c.Position) << c.ReleaseX;
    // The label starts at position 0, so a position other than 0 means a change, and only a change
    // may enter the undo journal.
    EXPECT_EQ(editor.UndoEntries(), undoBefore + (c.Position != 0 ? 1 : 0)) << c.ReleaseX;
    EXPECT_EQ(editor.LastStatus(), c.Status) << c.ReleaseX;
    EXPECT_EQ(editor.CurrentMode, TEditorMode::Select) << c.ReleaseX;
    EXPECT_EQ(mode.LabelSegment(), nullptr) << c.ReleaseX;
    EXPECT_FALSE(editor.Drawn) << c.ReleaseX;
  }
}

// --- Zoom and pan ------------------------------------------------------------------------------

TEST(ViewMode, ZoomClickKeepsTheClickedPointWhereThePointerIs) {
  // Grid point (60, 40) clicked at drawing pixel (300, 200) with the view
  // scrolled to (100, 40): it shows at (200, 160) in the box, before and after.
  struct TCaseType {
    TEditorMode Mode;
    int32_t Level, NewLevel;
    // The new level times the grid point, less the place in the box. Zooming in gives 6 * 60 - 200
    // = 160 and 6 * 40 - 160 = 80; zooming out gives 4 * 60 - 200 = 40 and 4 * 40 - 160 = 0. At a
    // limit the scroll stays as it was.
    TPixelPoint NewScroll;
  } cases[] = {
      {TEditorMode::ZoomIn, 5, 6, {160, 80}},
      {TEditorMode::ZoomOut, 5, 4, {40, 0}},
      {TEditorMode::ZoomIn, kMaxZoom, kMaxZoom, {100, 40}},  // no further
      {TEditorMode::ZoomOut, kMinZoom, kMinZoom, {100, 40}},
  };
  for (const TCaseType& c : cases) {
    const std::string what = std::to_string(static_cast<int>(c.Mode)) + " at " + std::to_string(c.Level);
    TFakeEditor editor;
    editor.Level = c.Level;
    editor.Scroll = {100, 40};
    editor.CurrentMode = c.Mode;
    // Set to a figure beforehand, so that finding None afterwards shows the mode removed it.
    editor.Feedback = TFeedbackKind::DoubleArrow;
    TViewMode mode(editor);
    // The pixel of grid point (60, 40) at the row's own level. Px would be wrong here for the rows
    // that start at the zoom limits.
    mode.PressLeft({c.Level * 60, c.Level * 40}, Qt::NoModifier);
    EXPECT_EQ(editor.Level, c.NewLevel) << what;
    EXPECT_EQ(editor.Scroll, c.NewScroll) << what;
    // A click at the limit changes nothing, so it must not cost a repaint.
    EXPECT_EQ(editor.FullRepaints, c.NewLevel != c.Level ? 1 : 0) << what;
    EXPECT_EQ(editor.Feedback, TFeedbackKind::None) << what;
    EXPECT_EQ(editor.CurrentMode, c.Mode) << what;
  }
}

// The text is tied to a change of grid point and not to each mouse event, so a pointer resting on
// one point does not send the same text again and again.
TEST(ViewMode, ZoomToolsSayWhatAClickDoesEachTimeThePointerReachesAnotherPoint) {
  const std::pair<TEditorMode, const char*> cases[] = {
      {TEditorMode::ZoomIn, "Point and click to Zoom IN the drawing"},
      {TEditorMode::ZoomOut, "Point and click to Zoom OUT the drawing"},
  };
  for (const auto& [zoom, text] : cases) {
    TFakeEditor editor;
    editor.CurrentMode = zoom;
    TViewMode mode(editor);
    mode.Move(Px({10, 12}), Qt::NoModifier);
    mode.Move(Px({10, 12}), Qt::NoModifier);
    EXPECT_EQ(editor.Status, std::vector<std::string>{text});
    EXPECT_EQ(editor.Pointer, (TGridPoint{10, 12}));
    mode.Move(Px({11, 12}), Qt::NoModifier);
    EXPECT_EQ(editor.Status.size(), 2u);
    EXPECT_EQ(editor.Pointer, (TGridPoint{11, 12}));
  }
}

// Panning works in drawing pixels. The press fixes an anchor, small movements are ignored so that
// a shaky click does not shift the view, and the release keeps the tool for another drag.
TEST(ViewMode, PanDragScrollsOnlyOnceThePointerHasMovedAPitch) {
  TFakeEditor editor;
  editor.Scroll = {200, 100};
  editor.CurrentMode = TEditorMode::PanArmed;
  TViewMode mode(editor);
  mode.PressLeft({300, 300}, Qt::NoModifier);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Panning);
  EXPECT_EQ(mode.Anchor(), (TPixelPoint{300, 300}));
  // Less than a pitch (5 pixels) either way.
  mode.Move({304, 297}, Qt::NoModifier);
  EXPECT_EQ(editor.Scroll, (TPixelPoint{200, 100}));
  // The drawing follows the pointer: the scroll goes the other way.
  mode.Move({320, 290}, Qt::NoModifier);
  // The pointer is 20 right of the anchor and 10 above it, so the scroll goes from 200 to 180 and
  // from 100 to 110.
  EXPECT_EQ(editor.Scroll, (TPixelPoint{180, 110}));
  EXPECT_EQ(editor.Pointer, PixelToGridPoint({320, 290}, kPitch));
  mode.ReleaseLeft({320, 290}, Qt::NoModifier);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::PanArmed);
  // The right button gives the tool up.
  EXPECT_TRUE(mode.ReleaseRight());
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Select);
  // Unlike the zoom tools, panning shows no status text at any step.
  EXPECT_TRUE(editor.Status.empty());
}

// --- The one-click tools -----------------------------------------------------------------------

TEST(SelectNetMode, ClickTakesTheWholeNetOrStartsARubberBandOnThePaper) {
  TFakeEditor editor;
  TCircuitDatabase& db = editor.Db;
  zelktest::Wire(db, {{40, 150}, {100, 150}, {100, 200}});
  TDigitComp* gate = zelktest::Insert(db, kindAnd2, {40, 40});
  ASSERT_TRUE(gate);
  editor.CurrentMode = TEditorMode::SelectNet;
  TMoveMode mover(editor);
  // The net tool borrows this mode for the rubber band, so the band's handle is read from
  // selection and not from the tool itself.
  TSelectionMode selection(editor, mover);
  TSelectNetMode mode(editor, selection);
  // The marker follows the pointer from grid point to grid point.
  mode.Move(Px({70, 150}), Qt::NoModifier);
  EXPECT_EQ(editor.Feedback, TFeedbackKind::DoubleArrow);
  EXPECT_EQ(editor.DrawnAt, (TGridPoint{70, 150}));
  mode.PressLeft(Px({70, 150}), Qt::NoModifier);
  // SelectedOf wants two gates and the circuit has one, so it is passed twice. Were it selected
  // the result would begin with "ab"; a bare "w" shows that only wires were taken.
  EXPECT_EQ(SelectedOf(gate, gate, db), "w");
  EXPECT_EQ(db.SelectionCount(), 2);
  EXPECT_EQ(editor.LastStatus(), "2 objects selected");
  EXPECT_TRUE(editor.FrameOn);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::SelectNet);
  // On the paper: a band anchored at the press, the tool kept.
  mode.PressLeft(Px({200, 90}), Qt::NoModifier);
  EXPECT_FALSE(editor.FrameOn);
  EXPECT_EQ(editor.FrameRect, (TGridRect{200, 90, 200, 90}));
  EXPECT_EQ(selection.GrabbedHandle(), 1);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::SelectNet);
  // Still the one text from the net click: starting a band adds none.
  EXPECT_EQ(editor.Status.size(), 1u);
}

// Moving and pressing both describe what is under the pointer, but only a press on an object ends
// the tool. A press on paper keeps it so that the user can try again.
TEST(ComponentInfoMode, PointerNamesWhatIsUnderItAndAClickOnAnObjectEndsTheTool) {
  TFakeEditor editor;
  TDigitComp* gate = zelktest::Insert(editor.Db, kindAnd2, {70, 54});
  ASSERT_TRUE(gate);
  editor.CurrentMode = TEditorMode::ComponentInfo;
  TComponentInfoMode mode(editor);
  const TGridPoint on = GridToSnapPoint(Centre(*gate), kPitch);
  mode.Move(Px(on), Qt::NoModifier);
  EXPECT_EQ(editor.Pointer, on);
  const std::string overGate = editor.LastStatus();
  // Only a part of the text is required here. The full text is kept in overGate and compared with
  // what the later presses show.
  EXPECT_NE(overGate.find("AND"), std::string::npos) << overGate;
  mode.PressLeft(Px({200, 200}), Qt::NoModifier);
  EXPECT_NE(editor.LastStatus(), overGate);
  EXPECT_TRUE(editor.Tools.empty());
  mode.PressLeft(Px(on), Qt::NoModifier);
  EXPECT_EQ(editor.LastStatus(), overGate);
  // The mode ends itself by asking the editor for the pointer tool. The fake just records the
  // request and leaves CurrentMode alone, so the request is what gets checked.
  EXPECT_EQ(editor.Tools, std::vector<TEditorTool>{TEditorTool::Pointer});
}

TEST(PropertiesMode, ClickSelectsTheObjectAloneAndAsksForTheDialogOfItsKind) {
  struct TCaseType {
    const char* What;
    int Kind;  // -1: the paper
    const char* Status;
    bool Asked;
  } cases[] = {
      {"text box", kindTextBox, "Edit Text Box properties", true},
      {"clock", kindClock, "Insert or edit component properties", true},
      {"gate", kindAnd2, "Warning: no property editable for this component!", false},
      {"paper", -1, "No component to edit at this position!", false},
  };
  for (const TCaseType& c : cases) {
    TFakeEditor editor;
    TCircuitDatabase& db = editor.Db;
    TDigitComp* other = zelktest::Insert(db, kindAnd2, {150, 54});
    // A second object is selected beforehand to show whether the click replaces the selection or
    // leaves it.
    ASSERT_TRUE(other && db.AddToSelection(other)) << c.What;
    TDigitComp* object = c.Kind < 0 ? nullptr : zelktest::Insert(db, c.Kind, {70, 54});
    // For the paper row, a point away from the only object, the gate inserted at (150, 54).
    const TGridPoint at = object ? GridToSnapPoint(Centre(*object), kPitch) : TGridPoint{70, 140};
    editor.CurrentMode = TEditorMode::Properties;
    TPropertiesMode mode(editor);
    mode.PressLeft(Px(at), Qt::NoModifier);
    EXPECT_EQ(editor.LastStatus(), c.Status) << c.What;
    if (c.Asked) {
      EXPECT_EQ(editor.PropertiesAsked, std::vector<const TDigitComp*>{object}) << c.What;
      EXPECT_TRUE(object->Selected) << c.What;
      EXPECT_FALSE(other->Selected) << c.What;
      EXPECT_TRUE(editor.FrameOn) << c.What;
    } else {
      EXPECT_TRUE(editor.PropertiesAsked.empty()) << c.What;
      // A click that leads to no dialog must not cost the user the earlier selection.
      EXPECT_TRUE(other->Selected) << c.What;
    }
  }
}

// --- Text-box arrows ---------------------------------------------------------------------------

// Whether Q lies on the edge of R grown by Outside units.
bool OnEdge(TGridPoint q, const TGridRect& rect, int32_t outside) {
  // Growing the rectangle outwards works only when left is less than right and top less than
  // bottom, so the corners are put in order first.
  const TGridRect r = Normalised(rect);
  const int32_t l = r.Left - outside, t = r.Top - outside, rr = r.Right + outside, b = r.Bottom + outside;
  // Without this check a point in line with a side but past its corner would pass. With a
  // rectangle from 10 to 20 both ways and outside 1, (9, 15) is on the edge, while (9, 30) shares
  // its X and is not.
  const bool inside = q.X >= l && q.X <= rr && q.Y >= t && q.Y <= b;
  return inside && (q.X == l || q.X == rr || q.Y == t || q.Y == b);
}

class TextBoxArrowMode : public ::testing::Test {
 protected:
  // Box and gate stand well apart, so the arrow between them has a visible length and a tail and
  // head on different objects.
  void SetUp() override {
    box_ = zelktest::Insert(editor_.Db, kindTextBox, {40, 40});
    gate_ = zelktest::Insert(editor_.Db, kindAnd2, {140, 100});
    ASSERT_TRUE(box_ && gate_);
  }
  // 0 means no target. It is also the answer when the box has no extra data or data of another
  // type, since dynamic_cast gives null in both cases.
  int64_t StoredTarget() const {
    const auto* data = dynamic_cast<const TTextBoxData*>(box_->AuxData.get());
    return data ? data->ArrowTarget : 0;
  }
  TFakeEditor editor_;
  TDigitComp* box_ = nullptr;
  TDigitComp* gate_ = nullptr;
};

TEST_F(TextBoxArrowMode, BandRunsFromTheBoxToTheComponentUnderThePointerAndTheReleaseSetsIt) {
  TTextBoxArrowMode mode(editor_);
  // This mode begins with a call naming the box, not with a press. Moves then look for a target
  // and the release stores it.
  mode.Start(*box_);
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::TextBoxArrow);
  EXPECT_EQ(mode.TextBoxID(), box_->ID);
  // Over empty paper the band ends at the pointer.
  const TGridPoint paper{100, 200};
  mode.Move(Px(paper), Qt::NoModifier);
  EXPECT_EQ(mode.TargetID(), 0);
  EXPECT_EQ(editor_.Feedback, TFeedbackKind::TextBoxArrow);
  EXPECT_EQ(editor_.DrawnAt, paper);
  EXPECT_TRUE(OnEdge(mode.Tail(), box_->Bounds, 0));
  // Over the gate: from the box's edge to one unit outside the gate.
  const TGridPoint on = GridToSnapPoint(Centre(*gate_), kPitch);
  mode.Move(Px(on), Qt::NoModifier);
  EXPECT_EQ(mode.TargetID(), gate_->ID);
  EXPECT_TRUE(editor_.Drawn);
  // The head stops one unit short of the gate while the tail touches the box itself, hence 1 here
  // and 0 for the tail.
  EXPECT_TRUE(OnEdge(editor_.DrawnAt, gate_->Bounds, 1));
  EXPECT_TRUE(OnEdge(mode.Tail(), box_->Bounds, 0));
  const size_t undoBefore = editor_.UndoEntries();
  mode.ReleaseLeft(Px(on), Qt::NoModifier);
  EXPECT_EQ(StoredTarget(), gate_->ID);
  EXPECT_EQ(editor_.UndoEntries(), undoBefore + 1);
  EXPECT_EQ(editor_.LastStatus(), "Text Box Arrow Set");
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::Select);
  // The mode lets go of the box after the release, so a later move cannot change its arrow.
  EXPECT_EQ(mode.TextBoxID(), 0);
  EXPECT_FALSE(editor_.Drawn);
}

TEST_F(TextBoxArrowMode, HoverOverABoxWithATargetShowsItsArrowAndTheTargetsKind) {
  TTextBoxArrowMode mode(editor_);
  // The arrow is set through the database, because hovering should show an arrow that already
  // exists and not one from a drag just made.
  ASSERT_TRUE(editor_.Db.SetTextBoxArrow(GridToSnapPoint(Centre(*gate_), kPitch), box_));
  ASSERT_EQ(StoredTarget(), gate_->ID);
  // Hover receives the point as an argument and does not store it, so the test puts the pointer
  // there itself to check later that it has not been moved.
  editor_.Pointer = Centre(*box_);
  mode.Hover(Centre(*box_));
  EXPECT_EQ(editor_.LastStatus(), "Text Box points to a... \"AND (2 Inputs)\"");
  EXPECT_EQ(editor_.Feedback, TFeedbackKind::TextBoxArrow);
  EXPECT_TRUE(editor_.Drawn);
  EXPECT_TRUE(OnEdge(editor_.DrawnAt, gate_->Bounds, 1));
  // The pointer stays where it is, the arrow is drawn to its head.
  EXPECT_EQ(editor_.Pointer, Centre(*box_));
  EXPECT_EQ(mode.TargetID(), gate_->ID);
  // Off the box: the arrow goes and its text with it.
  mode.Hover({200, 200});
  EXPECT_FALSE(editor_.Drawn);
  // Texts were shown before this, so an empty last status means the mode sent an empty text to
  // clear the old one.
  EXPECT_EQ(editor_.LastStatus(), "");
  EXPECT_EQ(mode.TextBoxID(), 0);
  // A selected box shows nothing.
  ASSERT_TRUE(editor_.Db.AddToSelection(box_));
  // Counting the texts shows that nothing at all was sent. The last text is already empty and
  // could not prove it.
  const size_t shown = editor_.Status.size();
  mode.Hover(Centre(*box_));
  EXPECT_FALSE(editor_.Drawn);
  EXPECT_EQ(editor_.Status.size(), shown);
}

// --- Placing components and pasted groups ------------------------------------------------------

TEST(InsertMode, EveryPressPlacesOneCopyOfTheTemplateUntilOneIsRefused) {
  TFakeEditor editor;
  TCircuitDatabase& db = editor.Db;
  db.SetupNewObjectDefault(kindAnd2);
  TInsertMode mode(editor);
  editor.CurrentMode = TEditorMode::Insert;
  mode.Move(Px({70, 54}), Qt::NoModifier);
  EXPECT_EQ(editor.Feedback, TFeedbackKind::Template);
  EXPECT_EQ(editor.DrawnAt, (TGridPoint{70, 54}));
  const size_t undoBefore = editor.UndoEntries();
  // The move goes before each press, as with a real mouse, so the outline is at the new point when
  // the copy is placed.
  for (TGridPoint at : {TGridPoint{70, 54}, TGridPoint{70, 100}}) {
    mode.Move(Px(at), Qt::NoModifier);
    mode.PressLeft(Px(at), Qt::NoModifier);
    EXPECT_EQ(editor.LastStatus(), "Component added");
  }
  EXPECT_EQ(CountKind(db, kindAnd2), 2);
  // One entry for each copy, so the user can take back the last one alone.
  EXPECT_EQ(editor.UndoEntries(), undoBefore + 2);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Insert);
  EXPECT_TRUE(editor.PropertiesAsked.empty());
  // Off the page: refused and reported, the outline back on show.
  mode.Move(Px({-60, 54}), Qt::NoModifier);
  mode.PressLeft(Px({-60, 54}), Qt::NoModifier);
  ASSERT_EQ(editor.Reports.size(), 1u);
  EXPECT_EQ(editor.Reports[0].Operation, TPlacementOperation::Component);
  EXPECT_EQ(editor.Reports[0].Code, TPlacementCode::OutsideMargins);
  EXPECT_EQ(CountKind(db, kindAnd2), 2);
  // The press may have erased the outline, and after a refusal it has to be visible again for the
  // next try.
  EXPECT_TRUE(editor.Drawn);
}

// A wire needs a start and an end, which TSegmentMode collects from separate presses. A single
// press here therefore does nothing and says nothing.
TEST(InsertMode, SegmentTemplatesAreNotPlacedHere) {
  TFakeEditor editor;
  editor.Db.SetupNewObjectDefault(kindWire);
  TInsertMode mode(editor);
  editor.CurrentMode = TEditorMode::Insert;
  mode.PressLeft(Px({70, 54}), Qt::NoModifier);
  EXPECT_EQ(editor.Db.ItemCount(), 0);
  EXPECT_TRUE(editor.Status.empty());
  EXPECT_TRUE(editor.Reports.empty());
}

TEST(PasteMode, GroupLandsOffsetByThePointerDistanceFromItsAnchor) {
  TFakeEditor editor;
  TCircuitDatabase& db = editor.Db;
  TDigitComp* gate = zelktest::Insert(db, kindAnd2, {70, 54});
  ASSERT_TRUE(gate);
  // A copy of the first gate's place, against which both corners are checked after the paste.
  const TGridRect original = gate->Bounds;
  ASSERT_TRUE(db.AddToSelection(gate));
  TGridRect rect{};
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  // The middle of the copied group, snapped. Every pasted object is shifted by the distance from
  // this point to the press, so a different anchor would shift the whole group.
  const TGridPoint anchor = GridToSnapPoint({(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}, kPitch);
  TPasteMode mode(editor);
  mode.Start(anchor);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Paste);
  EXPECT_EQ(mode.Anchor(), anchor);
  const size_t undoBefore = editor.UndoEntries();
  const TGridPoint to{anchor.X + 60, anchor.Y + 20};
  mode.Move(Px(to), Qt::NoModifier);
  EXPECT_EQ(editor.Feedback, TFeedbackKind::Template);
  mode.PressLeft(Px(to), Qt::NoModifier);
  EXPECT_EQ(editor.LastStatus(), "Objects have been pasted from Clipboard.");
  EXPECT_TRUE(editor.FeedbackKeptErased);
  EXPECT_EQ(editor.UndoEntries(), undoBefore + 1);
  // Checked before the corners are collected, because the set would fold two gates at the same
  // corner into one.
  ASSERT_EQ(CountKind(db, kindAnd2), 2);
  // A set, so the comparison does not depend on the order in which the database holds the two
  // gates.
  std::set<std::pair<int, int>> corners;
  for (int i = 0; i < db.ItemCount(); ++i)
    if (db.ItemAt(i)->Kind == kindAnd2) corners.insert({db.ItemAt(i)->Bounds.Left, db.ItemAt(i)->Bounds.Top});
  EXPECT_EQ(corners,
            (std::set<std::pair<int, int>>{{original.Left, original.Top}, {original.Left + 60, original.Top + 20}}));
  // The mode stays for another copy.
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Paste);
}

}  // namespace
