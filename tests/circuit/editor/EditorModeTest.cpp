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
#include "circuit/editor/EditorModeDelete.h"
#include "circuit/editor/EditorModeMove.h"
#include "circuit/editor/EditorModePlace.h"
#include "circuit/editor/EditorModeSegment.h"
#include "circuit/editor/PageGeometry.h"
#include "tests/circuit/editor/ZelkCircuits.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace zelk::ui;

constexpr int32_t kPitch = 5;

// The editor as a mode sees it, keeping only what the tests read.
class TFakeEditor : public TEditorModeContext {
 public:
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
  uint8_t Feedback = fkNone;
  bool Drawn = false;
  TGridPoint Pointer{-1, -1};
  TGridPoint DrawnAt{-1, -1};
  TGridRect FrameRect{};
  bool FrameOn = false;
  const TDigitComp* Highlighted = nullptr;
  int UndoUpdates = 0;
  int FullRepaints = 0;
  std::vector<const TDigitComp*> PropertiesAsked;
  bool FeedbackKeptErased = false;

  TCircuitDatabase& Database() const override { return Db; }
  int32_t Pitch() const override { return kPitch; }
  TGridRect DrawableArea() const override { return ui::DrawableArea(2); }
  TEditorMode Mode() const override { return CurrentMode; }
  void SetEditorMode(TEditorMode mode) override { CurrentMode = mode; }
  void ShowStatus(const std::string& text) override { Status.push_back(text); }
  void UpdateUndoAction() override { ++UndoUpdates; }
  void TrackPointer(TGridPoint q) override { Pointer = q; }
  bool FeedbackShownAt(TGridPoint q) const override { return Drawn && DrawnAt == q; }
  void SetFeedbackKind(uint8_t kind) override {
    EraseFeedback();
    Feedback = kind;
  }
  void EraseFeedback() override { Drawn = false; }
  void DrawFeedback() override {
    if (Feedback == fkNone) return;
    Drawn = true;
    DrawnAt = Pointer;
  }
  TGridPoint FeedbackPosition() const override { return DrawnAt; }
  const TGridRect& Frame() const override { return FrameRect; }
  void ShowFrame(bool shown) override { FrameOn = shown; }
  void FrameSelection() override {
    TGridRect r{};
    if (Db.GetBoundingRect(TObjectScope::Selection, r)) FrameRect = {r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
  }
  void ClearSelectionFrame() override {
    FrameOn = false;
    Db.ClearSelection();
  }
  TPixelRect GridRectToPaintBox(const TGridRect& r) const override {
    return {r.Left * kPitch, r.Top * kPitch, r.Right * kPitch, r.Bottom * kPitch};
  }
  void InvalidateDrawingRect(const TGridRect&) override { EraseFeedback(); }
  void InvalidateHighlight() override { EraseFeedback(); }
  void RepaintAll() override { ++FullRepaints; }
  void UpdateEditorCursor(TPixelPoint, Qt::KeyboardModifiers) override {}
  void HighlightObject(const TDigitComp* object, uint8_t) override { Highlighted = object; }
  void ClearHighlights() override { Highlighted = nullptr; }
  void ClearTimedHighlights() override {}
  void ReportPlacementResult(TPlacementOperation operation, const TPlacementResult& result,
                             const TPixelRect&) override {
    Reports.push_back({operation, result.Code, result.Offenders[0]});
  }
  void ReportEditorError(const std::string& text) override { Errors.push_back(text); }
  void RequestProperties(TDigitComp& object) override { PropertiesAsked.push_back(&object); }
  void KeepFeedbackErased() override { FeedbackKeptErased = true; }

  std::string LastStatus() const { return Status.empty() ? std::string() : Status.back(); }
  size_t UndoEntries() { return Db.UndoJournal().size(); }
};

// The drawing pixel of a grid point.
TPixelPoint Px(TGridPoint g) { return {g.X * kPitch, g.Y * kPitch}; }

using TSegments = zelktest::TSegmentEnds;
using zelktest::SegmentsOfKind;

int CountKind(TCircuitDatabase& db, int kind) {
  int n = 0;
  for (int i = 0; i < db.ItemCount(); ++i)
    if (db.ItemAt(i)->Kind == kind) ++n;
  return n;
}

TGridPoint Centre(const TDigitComp& o) {
  return {(o.Bounds.Left + o.Bounds.Right) / 2, (o.Bounds.Top + o.Bounds.Bottom) / 2};
}

// --- Wires and buses ---------------------------------------------------------------------------

TEST(SegmentMode, ChainAddsOneOrthogonalSegmentPerPressUntilTheRightButtonEndsIt) {
  struct TCaseType {
    const char* What;
    bool Bus;
    TEditorMode First, Drawing;
    uint8_t Figure;
    const char* Added;
  } cases[] = {
      {"wire", false, TEditorMode::WireFirst, TEditorMode::WireDrawing, fkWire, "Wire added"},
      {"bus", true, TEditorMode::BusFirst, TEditorMode::BusDrawing, fkBus, "Bus added"},
  };
  for (const TCaseType& c : cases) {
    TFakeEditor editor;
    TCircuitDatabase& db = editor.Db;
    if (c.Bus) {
      db.SetupNewObjectWidth(kindBus, 8, 0);
    } else {
      db.SetupNewObjectDefault(kindWire);
    }
    TSegmentMode mode(editor);
    editor.CurrentMode = c.First;
    // The first press only fixes the start.
    mode.PressLeft(Px({40, 40}), Qt::NoModifier);
    EXPECT_EQ(editor.CurrentMode, c.Drawing) << c.What;
    EXPECT_EQ(mode.Start(), (TGridPoint{40, 40})) << c.What;
    EXPECT_EQ(db.ItemCount(), 0) << c.What;
    // The rubber band follows the pointer, made horizontal.
    mode.Move(Px({60, 46}), Qt::NoModifier);
    EXPECT_EQ(mode.End(), (TGridPoint{60, 40})) << c.What;
    EXPECT_EQ(editor.Feedback, c.Figure) << c.What;
    EXPECT_TRUE(editor.Drawn) << c.What;
    const size_t undoBefore = editor.UndoEntries();
    mode.PressLeft(Px({60, 46}), Qt::NoModifier);  // |dx| 20 > |dy| 6: horizontal
    mode.PressLeft(Px({66, 60}), Qt::NoModifier);  // vertical
    EXPECT_EQ(editor.LastStatus(), c.Added) << c.What;
    EXPECT_EQ(SegmentsOfKind(db, c.Bus ? kindBus : kindWire), (TSegments{{40, 40, 60, 40}, {60, 40, 60, 60}}))
        << c.What;
    // One undo entry per segment.
    EXPECT_EQ(editor.UndoEntries(), undoBefore + 2) << c.What;
    EXPECT_EQ(mode.Start(), (TGridPoint{60, 60})) << c.What;
    EXPECT_TRUE(editor.Reports.empty()) << c.What;
    // The right button ends the chain and keeps the tool ...
    EXPECT_TRUE(mode.ReleaseRight()) << c.What;
    EXPECT_EQ(editor.CurrentMode, c.First) << c.What;
    EXPECT_EQ(mode.Start(), (TGridPoint{-1, -1})) << c.What;
    // ... and between chains leaves it to the editor.
    EXPECT_FALSE(mode.ReleaseRight()) << c.What;
  }
}

TEST(SegmentMode, RefusalIsReportedAndAddsNothing) {
  TFakeEditor editor;
  editor.Db.SetupNewObjectDefault(kindWire);
  TSegmentMode mode(editor);
  editor.CurrentMode = TEditorMode::WireFirst;
  mode.PressLeft(Px({40, 40}), Qt::NoModifier);
  mode.Move(Px({-40, 40}), Qt::NoModifier);
  // A segment leaving the area where objects may be placed.
  mode.PressLeft(Px({-40, 40}), Qt::NoModifier);
  ASSERT_EQ(editor.Reports.size(), 1u);
  EXPECT_EQ(editor.Reports[0].Operation, poWire);
  EXPECT_EQ(editor.Reports[0].Code, TPlacementCode::OutsideMargins);
  EXPECT_EQ(editor.Db.ItemCount(), 0);
  // The chain goes on from where it was, its rubber band on show again.
  EXPECT_EQ(editor.CurrentMode, TEditorMode::WireDrawing);
  EXPECT_EQ(mode.Start(), (TGridPoint{40, 40}));
  EXPECT_TRUE(editor.Drawn);
}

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
  TDigitComp* gate = zelktest::Insert(db, kindAnd2, {70, 54});
  zelktest::Wire(db, {{40, 150}, {100, 150}});
  ASSERT_TRUE(gate);
  TDeleteMode mode(editor);
  editor.CurrentMode = TEditorMode::Delete;

  mode.Move(Px(Centre(*gate)), Qt::NoModifier);
  EXPECT_EQ(editor.Feedback, fkArrow);
  EXPECT_TRUE(editor.Drawn);
  mode.PressLeft(Px(Centre(*gate)), Qt::NoModifier);
  EXPECT_EQ(mode.Target(), gate->ID);
  EXPECT_EQ(editor.Highlighted, gate);
  EXPECT_EQ(editor.LastStatus(), "Deleting the selected object!");
  const size_t undoBefore = editor.UndoEntries();
  mode.ReleaseLeft(Px(Centre(*gate)), Qt::NoModifier);
  EXPECT_EQ(editor.LastStatus(), "Component deleted");
  EXPECT_EQ(CountKind(db, kindAnd2), 0);
  EXPECT_EQ(editor.UndoEntries(), undoBefore + 1);
  EXPECT_EQ(mode.Target(), 0);
  EXPECT_EQ(editor.Highlighted, nullptr);

  mode.PressLeft(Px({70, 150}), Qt::NoModifier);
  mode.ReleaseLeft(Px({70, 150}), Qt::NoModifier);
  EXPECT_EQ(editor.LastStatus(), "Wire deleted");
  EXPECT_EQ(CountKind(db, kindWire), 0);
}

TEST(DeleteMode, NothingIsDeletedUnlessPressAndReleaseNameTheSameObject) {
  struct TCaseType {
    const char* What;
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
    if (c.PressError) {
      ASSERT_EQ(editor.Errors.size(), 1u) << c.What;
      EXPECT_EQ(editor.Errors[0], c.PressError) << c.What;
    } else {
      EXPECT_TRUE(editor.Errors.empty()) << c.What;
    }
    mode.ReleaseLeft(Px(c.Release), Qt::NoModifier);
    EXPECT_EQ(editor.LastStatus(), c.Status) << c.What;
    EXPECT_EQ(db.ItemCount(), before) << c.What;
    EXPECT_EQ(editor.UndoEntries(), undoBefore) << c.What;
    EXPECT_EQ(mode.Target(), 0) << c.What;
  }
}

// --- Moving the selection -------------------------------------------------------------------

class MoveMode : public ::testing::Test {
 protected:
  void SetUp() override {
    gate_ = zelktest::Insert(editor_.Db, kindAnd2, {70, 54});
    ASSERT_TRUE(gate_);
    ASSERT_TRUE(editor_.Db.AddToSelection(gate_));
    editor_.FrameSelection();
    editor_.ShowFrame(true);
    bounds_ = gate_->Bounds;
    anchor_ = GridToSnapPoint(Centre(*gate_), kPitch);
  }
  TFakeEditor editor_;
  TDigitComp* gate_ = nullptr;
  TGridRect bounds_{};
  TGridPoint anchor_{};
};

TEST_F(MoveMode, DragMovesTheSelectionAsOneUndoEntry) {
  TMoveMode mode(editor_);
  mode.Arm(anchor_);
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::MoveArmed);
  const TGridPoint to{anchor_.X + 20, anchor_.Y + 10};
  mode.Move(Px(to), Qt::NoModifier);
  // The drag starts: the frame gives way to the outline, drawn at the pointer.
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::Moving);
  EXPECT_FALSE(editor_.FrameOn);
  EXPECT_EQ(editor_.Feedback, fkGroup);
  EXPECT_EQ(editor_.DrawnAt, to);
  EXPECT_EQ(editor_.FullRepaints, 1);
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
  EXPECT_EQ(gate_->Bounds.Left, bounds_.Left);
  EXPECT_EQ(gate_->Bounds.Top, bounds_.Top);
}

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

TEST_F(MoveMode, RefusedMoveIsReportedAndLeavesTheSelectionFramedInPlace) {
  TMoveMode mode(editor_);
  mode.Arm(anchor_);
  // Far off the page to the left.
  const TGridPoint to{anchor_.X - 400, anchor_.Y};
  mode.Move(Px(to), Qt::NoModifier);
  const size_t undoBefore = editor_.UndoEntries();
  mode.ReleaseLeft(Px(to), Qt::NoModifier);
  ASSERT_EQ(editor_.Reports.size(), 1u);
  EXPECT_EQ(editor_.Reports[0].Operation, poMove);
  EXPECT_EQ(editor_.Reports[0].Code, TPlacementCode::OutsideMargins);
  EXPECT_EQ(gate_->Bounds.Left, bounds_.Left);
  EXPECT_EQ(editor_.UndoEntries(), undoBefore);
  EXPECT_EQ(editor_.CurrentMode, TEditorMode::Select);
  EXPECT_TRUE(editor_.FrameOn);
  EXPECT_EQ(editor_.Db.SelectionCount(), 1);
  // Back in the normal colours before the report.
  EXPECT_EQ(editor_.FullRepaints, 2);
}

// --- Placing components and pasted groups ------------------------------------------------------

TEST(InsertMode, EveryPressPlacesOneCopyOfTheTemplateUntilOneIsRefused) {
  TFakeEditor editor;
  TCircuitDatabase& db = editor.Db;
  db.SetupNewObjectDefault(kindAnd2);
  TInsertMode mode(editor);
  editor.CurrentMode = TEditorMode::Insert;
  mode.Move(Px({70, 54}), Qt::NoModifier);
  EXPECT_EQ(editor.Feedback, fkTemplate);
  EXPECT_EQ(editor.DrawnAt, (TGridPoint{70, 54}));
  const size_t undoBefore = editor.UndoEntries();
  for (TGridPoint at : {TGridPoint{70, 54}, TGridPoint{70, 100}}) {
    mode.Move(Px(at), Qt::NoModifier);
    mode.PressLeft(Px(at), Qt::NoModifier);
    EXPECT_EQ(editor.LastStatus(), "Component added");
  }
  EXPECT_EQ(CountKind(db, kindAnd2), 2);
  EXPECT_EQ(editor.UndoEntries(), undoBefore + 2);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Insert);
  EXPECT_TRUE(editor.PropertiesAsked.empty());
  // Off the page: refused and reported, the outline back on show.
  mode.Move(Px({-60, 54}), Qt::NoModifier);
  mode.PressLeft(Px({-60, 54}), Qt::NoModifier);
  ASSERT_EQ(editor.Reports.size(), 1u);
  EXPECT_EQ(editor.Reports[0].Operation, poComponent);
  EXPECT_EQ(editor.Reports[0].Code, TPlacementCode::OutsideMargins);
  EXPECT_EQ(CountKind(db, kindAnd2), 2);
  EXPECT_TRUE(editor.Drawn);
}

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
  const TGridRect original = gate->Bounds;
  ASSERT_TRUE(db.AddToSelection(gate));
  TGridRect rect{};
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  const TGridPoint anchor = GridToSnapPoint({(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}, kPitch);
  TPasteMode mode(editor);
  mode.Start(anchor);
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Paste);
  EXPECT_EQ(mode.Anchor(), anchor);
  const size_t undoBefore = editor.UndoEntries();
  const TGridPoint to{anchor.X + 60, anchor.Y + 20};
  mode.Move(Px(to), Qt::NoModifier);
  EXPECT_EQ(editor.Feedback, fkTemplate);
  mode.PressLeft(Px(to), Qt::NoModifier);
  EXPECT_EQ(editor.LastStatus(), "Objects have been pasted from Clipboard.");
  EXPECT_TRUE(editor.FeedbackKeptErased);
  EXPECT_EQ(editor.UndoEntries(), undoBefore + 1);
  ASSERT_EQ(CountKind(db, kindAnd2), 2);
  std::set<std::pair<int, int>> corners;
  for (int i = 0; i < db.ItemCount(); ++i)
    if (db.ItemAt(i)->Kind == kindAnd2) corners.insert({db.ItemAt(i)->Bounds.Left, db.ItemAt(i)->Bounds.Top});
  EXPECT_EQ(corners,
            (std::set<std::pair<int, int>>{{original.Left, original.Top}, {original.Left + 60, original.Top + 20}}));
  // The mode stays for another copy.
  EXPECT_EQ(editor.CurrentMode, TEditorMode::Paste);
}

}  // namespace
