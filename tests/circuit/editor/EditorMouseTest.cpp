// The editor's mouse state machine: wire and bus chains, rubber-band selection,
// frame handles, delete by click, the double click, keys and cursors.

#include <QAction>
#include <set>
#include <tuple>

#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/simulation/Simulator.h"

namespace editortest {
namespace {

using zelktest::Insert;

using zelktest::SegmentsOfKind;

// A tie goes to the vertical: (10, 10) from (0, 0) gives (0, 10), so the start's X is kept and the
// pointer's Y is taken. The wire and bus chains below rely on this same rule.
TEST(EditorGeometry, ConstrainOrthogonalKeepsTheLargerDisplacement) {
  struct TCaseType {
    TGridPoint P, Start, Expected;
  } cases[] = {
      {{20, 4}, {0, 0}, {20, 0}},    // mostly horizontal
      {{4, 20}, {0, 0}, {0, 20}},    // mostly vertical
      {{10, 10}, {0, 0}, {0, 10}},   // equal: vertical
      {{-10, 10}, {0, 0}, {0, 10}},  // equal the other way: vertical
      {{-30, 2}, {0, 0}, {-30, 0}},  // to the left
      {{6, 6}, {6, 6}, {6, 6}},      // the start itself
  };
  // The rows share one expectation, so the streamed point is what tells which row failed.
  for (const TCaseType& c : cases)
    EXPECT_EQ(TEditor::ConstrainOrthogonal(c.P, c.Start), c.Expected) << c.P.X << "," << c.P.Y;
}

// It adds nothing to the base fixture and serves to name the suite. GoogleTest constructs a new
// fixture object for each TEST_F.
class EditorMouse : public TEditorFixture {};

TEST_F(EditorMouse, WireChainFollowsTheOrthogonalRuleUntilTheRightButtonEndsIt) {
  Ed().ChooseInsertKind(kindWire);
  EXPECT_EQ(Ed().Mode(), TEditorMode::WireFirst);
  EXPECT_EQ(Ed().MarkedTool(), TEditorTool::Wire);
  Click({40, 40});
  EXPECT_EQ(Ed().Mode(), TEditorMode::WireDrawing);
  // The first click only anchors the chain; a segment needs a second click.
  EXPECT_EQ(Ed().WireStart(), (TGridPoint{40, 40}));
  // The rubber band follows the pointer, constrained.
  Move({60, 46});
  // From (40, 40) the pointer at (60, 46) is 20 away in X and 6 in Y, so Y stays at 40 and the
  // band ends at (60, 40).
  EXPECT_EQ(Ed().WireEnd(), (TGridPoint{60, 40}));
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::Wire);
  EXPECT_TRUE(Ed().FeedbackDrawn());
  // Each segment starts at the constrained end of the one before, not where the pointer was. From
  // (60, 40) the click at (66, 60) ends at (60, 60); from there (74, 64) ends at (74, 60); from
  // there (84, 70) is 10 away both ways and ends at (74, 70).
  Click({60, 46});  // horizontal: |dx| 20 > |dy| 6
  Click({66, 60});  // vertical
  Click({74, 64});  // horizontal
  Click({84, 70});  // equal displacements: vertical
  EXPECT_EQ(Form().StatusMessage(), "Wire added");
  // Held as a set, so the order in which the database stores the segments does not matter.
  const std::set<std::tuple<int, int, int, int>> expected = {
      {40, 40, 60, 40}, {60, 40, 60, 60}, {60, 60, 74, 60}, {74, 60, 74, 70}};
  EXPECT_EQ(SegmentsOfKind(Db(), kindWire), expected);
  // The right button ends the chain; the wire tool stays.
  Click({90, 90}, Qt::RightButton);
  // The right click at (90, 90) must not add a last segment. It puts the start back to (-1, -1),
  // the value that stands for no chain in progress.
  EXPECT_EQ(Ed().Mode(), TEditorMode::WireFirst);
  EXPECT_EQ(Ed().WireStart(), (TGridPoint{-1, -1}));
  // This click opens a separate chain at (100, 100) instead of continuing from (74, 70), and as a
  // first click it leaves the set of segments unchanged.
  Click({100, 100});
  EXPECT_EQ(Ed().WireStart(), (TGridPoint{100, 100}));
  EXPECT_EQ(SegmentsOfKind(Db(), kindWire), expected);
  // Esc leaves the tool.
  Ed().KeyDown(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_FALSE(Ed().FeedbackDrawn());
  // Four segments make four undo entries. The right click, the abandoned start at (100, 100) and
  // Esc must not record one.
  EXPECT_EQ(Db().UndoJournal().size(), 4u);
}

TEST_F(EditorMouse, BusChainJoinsItsSegmentsIntoOneBusAndUndoTakesBackOneSegmentAtATime) {
  using Segments = std::set<std::tuple<int, int, int, int>>;
  // The segment of kind bus lying exactly from A to B, either way round.
  auto busFrom = [&](TGridPoint a, TGridPoint b) -> TDigitComp* {
    // The ends are compared in both orders so that the test does not depend on which end was
    // stored as P1. A segment that is not found gives null, which the ASSERT_TRUE after each group
    // of lookups catches before it is dereferenced.
    for (int i = 0; i < Db().ItemCount(); ++i) {
      TDigitComp* o = Db().ItemAt(i);
      if (o->Kind == kindBus && ((o->P1 == a && o->P2 == b) || (o->P1 == b && o->P2 == a))) return o;
    }
    return nullptr;
  };
  // The link held by the end of Seg at P (slot 1 for P1, 2 for P2).
  auto linkAt = [](const TDigitComp& seg, TGridPoint p) { return seg.Links[seg.P1 == p ? 1 : 2]; };

  Ed().ChooseBusWidth(8);
  EXPECT_EQ(Ed().Mode(), TEditorMode::BusFirst);
  EXPECT_EQ(Ed().MarkedTool(), TEditorTool::Bus);
  Click({40, 120});
  EXPECT_EQ(Ed().Mode(), TEditorMode::BusDrawing);
  EXPECT_EQ(Ed().WireStart(), (TGridPoint{40, 120}));
  // The anchor alone creates no bus object.
  EXPECT_EQ(CountKind(kindBus), 0);
  Move({90, 126});
  // 50 in X against 6 in Y keeps the band horizontal at Y 120.
  EXPECT_EQ(Ed().WireEnd(), (TGridPoint{90, 120}));
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::Bus);
  EXPECT_TRUE(Ed().FeedbackDrawn());
  // Each press ends a segment where the constrained rubber band ends; the
  // pointer wanders between press and release as a hand does.
  Press({90, 126});
  // The end is fixed by the press, so this drift to (92, 128) must not move it. The next start is
  // checked below to be (90, 120).
  Move({92, 128});
  Release({92, 128});
  EXPECT_EQ(Form().StatusMessage(), "Bus added");
  EXPECT_EQ(Ed().WireStart(), (TGridPoint{90, 120}));
  Move({94, 150});
  // Measured from (90, 120), this ends at (90, 160). The click after it is 50 in X and 6 in Y from
  // there and ends at (140, 160).
  Press({96, 160});  // vertical: |dy| 40 > |dx| 6
  Release({96, 160});
  Click({140, 166});  // horizontal again
  const Segments drawn = {{40, 120, 90, 120}, {90, 120, 90, 160}, {90, 160, 140, 160}};
  // Fatal on failure, because the lookups that follow need exactly these three segments.
  ASSERT_EQ(SegmentsOfKind(Db(), kindBus), drawn);
  EXPECT_EQ(SegmentsOfKind(Db(), kindWire), Segments{});

  TDigitComp* first = busFrom({40, 120}, {90, 120});
  TDigitComp* second = busFrom({90, 120}, {90, 160});
  TDigitComp* third = busFrom({90, 160}, {140, 160});
  ASSERT_TRUE(first && second && third);
  // The width picked once for the tool has to reach each segment of the chain.
  for (const TDigitComp* s : {first, second, third}) EXPECT_EQ(s->BusFormat.Width, 8);
  // The corners are free ends linked end to end: no node, one segment set.
  EXPECT_EQ(CountKind(kindBusNode), 0);
  // Each corner is checked from both sides, since a link set in one direction only would leave the
  // two segments disagreeing about being joined.
  EXPECT_EQ(TBasicObject::ObjectIDOf(linkAt(*first, {90, 120})), second->ID);
  EXPECT_EQ(TBasicObject::ObjectIDOf(linkAt(*second, {90, 120})), first->ID);
  EXPECT_EQ(TBasicObject::ObjectIDOf(linkAt(*second, {90, 160})), third->ID);
  EXPECT_EQ(TBasicObject::ObjectIDOf(linkAt(*third, {90, 160})), second->ID);
  // The outer ends of the chain have no neighbour, which a link of 0 expresses.
  EXPECT_EQ(linkAt(*first, {40, 120}), 0);
  EXPECT_EQ(linkAt(*third, {140, 160}), 0);
  // Checked for null first, because three null pointers would also compare equal to each other.
  ASSERT_NE(first->SegmentSet, nullptr);
  EXPECT_EQ(second->SegmentSet, first->SegmentSet);
  EXPECT_EQ(third->SegmentSet, first->SegmentSet);

  // The right button ends the chain and keeps the bus tool.
  Click({160, 200}, Qt::RightButton);
  EXPECT_EQ(Ed().Mode(), TEditorMode::BusFirst);
  EXPECT_EQ(Ed().WireStart(), (TGridPoint{-1, -1}));
  EXPECT_EQ(SegmentsOfKind(Db(), kindBus), drawn);
  Ed().KeyDown(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);

  // Each segment is an entry of its own.
  ASSERT_EQ(Db().UndoJournal().size(), 3u);
  // All three entries have the same kind, so undo works back through the chain one segment at a
  // time and the caption names that kind.
  for (const auto& entry : Db().UndoJournal()) EXPECT_EQ(entry->Kind, TUndoKind::WireBusInsertion);
  QAction* undo = Form().Action("EditUndo");
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(undo->text().toStdString(), "Undo Wire/Bus Insertion");
  // Undo goes through the menu action, so its connection and its enabled state are tested together
  // with the journal.
  undo->trigger();
  Pump();
  EXPECT_EQ(SegmentsOfKind(Db(), kindBus), (Segments{{40, 120, 90, 120}, {90, 120, 90, 160}}));
  EXPECT_EQ(Db().UndoJournal().size(), 2u);
  // Looked up afresh, so the checks do not rely on undo keeping the same objects in memory.
  first = busFrom({40, 120}, {90, 120});
  second = busFrom({90, 120}, {90, 160});
  ASSERT_TRUE(first && second);
  // The corner the undone segment held is free again; the rest stays one bus.
  EXPECT_EQ(linkAt(*second, {90, 160}), 0);
  EXPECT_EQ(TBasicObject::ObjectIDOf(linkAt(*second, {90, 120})), first->ID);
  ASSERT_NE(first->SegmentSet, nullptr);
  EXPECT_EQ(second->SegmentSet, first->SegmentSet);
  // Two entries are left, so two more undos empty the journal, and the action must then disable
  // itself.
  undo->trigger();
  undo->trigger();
  Pump();
  EXPECT_EQ(CountKind(kindBus), 0);
  EXPECT_TRUE(Db().UndoJournal().empty());
  EXPECT_FALSE(undo->isEnabled());
}

TEST_F(EditorMouse, RubberBandSelectsWhatLiesInsideAndAnEmptyClickClearsIt) {
  // The band will run from (10, 10) to (110, 60). The gates at (40, 40) and (80, 40) fall inside
  // it, while the one at (40, 100) lies below.
  TDigitComp* a = Insert(Db(), kindAnd2, {40, 40});
  TDigitComp* b = Insert(Db(), kindAnd2, {80, 40});
  TDigitComp* c = Insert(Db(), kindAnd2, {40, 100});
  ASSERT_TRUE(a && b && c);
  Move({10, 10});
  Press({10, 10});
  EXPECT_EQ(Ed().Mode(), TEditorMode::RubberBand);
  Move({60, 30});
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::Frame);
  Move({110, 60});
  Release({110, 60});
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_EQ(Db().SelectionCount(), 2);
  EXPECT_TRUE(a->Selected && b->Selected && !c->Selected);
  EXPECT_EQ(Form().StatusMessage(), "2 objects selected");
  ASSERT_TRUE(Ed().FrameShown());
  TGridRect bounds;
  ASSERT_TRUE(Db().GetBoundingRect(TObjectScope::Selection, bounds));
  // The frame is the bounding box of the selection grown by one grid unit on each side.
  EXPECT_EQ(Ed().Frame(), (TGridRect{bounds.Left - 1, bounds.Top - 1, bounds.Right + 1, bounds.Bottom + 1}));
  // A click on empty paper clears the selection and hides the frame.
  Click({200, 300});
  EXPECT_EQ(Db().SelectionCount(), 0);
  EXPECT_FALSE(Ed().FrameShown());
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
}

TEST_F(EditorMouse, ClickSelectsShiftTogglesAndTheCursorShowsTheFrame) {
  TDigitComp* a = Insert(Db(), kindAnd2, {40, 40});
  TDigitComp* b = Insert(Db(), kindAnd2, {80, 40});
  ASSERT_TRUE(a && b);
  // Taken from the bounds, 4 units in from the left edge at half height, so the point does not
  // depend on a fixed gate size.
  const TGridPoint inA{a->Bounds.Left + 4, (a->Bounds.Top + a->Bounds.Bottom) / 2};
  const TGridPoint inB{b->Bounds.Left + 4, (b->Bounds.Top + b->Bounds.Bottom) / 2};
  Click(inA);
  EXPECT_TRUE(a->Selected);
  EXPECT_EQ(Db().SelectionCount(), 1);
  EXPECT_EQ(Ed().LastPressed(), a);  // the target of a double click
  // With Shift the click adds to the selection. The same click on a gate already selected, as next
  // on a, takes it out again.
  Click(inB, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(Db().SelectionCount(), 2);
  Click(inA, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_FALSE(a->Selected);
  EXPECT_TRUE(b->Selected);
  EXPECT_EQ(Form().StatusMessage(), "1 object selected");
  // Over the frame of a selection: sizing cursors on the handles, the hand
  // inside, the arrow outside.
  const TGridRect f = Ed().Frame();
  // Opposite corners share a diagonal: top-left and bottom-right use one cursor, the other two
  // corners use the mirrored one. The frame encloses b alone at this point.
  struct TCaseType {
    TGridPoint At;
    Qt::CursorShape Shape;
  } cases[] = {
      {{f.Left, f.Top}, Qt::SizeFDiagCursor},
      {{f.Right, f.Top}, Qt::SizeBDiagCursor},
      {{f.Right, f.Bottom}, Qt::SizeFDiagCursor},
      {{f.Left, f.Bottom}, Qt::SizeBDiagCursor},
      {{f.Left, (f.Top + f.Bottom) / 2}, Qt::SizeHorCursor},
      {{(f.Left + f.Right) / 2, f.Bottom}, Qt::SizeVerCursor},
      {{(f.Left + f.Right) / 2 + 1, (f.Top + f.Bottom) / 2 + 1}, Qt::PointingHandCursor},
      {{f.Right + 20, f.Bottom + 20}, Qt::ArrowCursor},
  };
  for (const TCaseType& c : cases) {
    Move(c.At);
    EXPECT_EQ(Form().Canvas()->cursor().shape(), c.Shape) << c.At.X << "," << c.At.Y;
  }
}

TEST_F(EditorMouse, GrabbingAHandleOfSeveralObjectsDragsANewBandFromTheOppositeCorner) {
  TDigitComp* a = Insert(Db(), kindAnd2, {40, 40});
  TDigitComp* b = Insert(Db(), kindAnd2, {80, 40});
  ASSERT_TRUE(a && b);
  // With several objects selected, a press on a handle starts a new band instead of a move, which
  // is what both halves of this test depend on.
  Ed().SelectAllObjects();
  ASSERT_TRUE(Ed().FrameShown());
  const TGridRect f = Ed().Frame();
  // Handle 7, the middle of the right edge, moves only along x.
  const TGridPoint handle7{f.Right, (f.Top + f.Bottom) / 2};
  Move(handle7);
  Press(handle7);
  EXPECT_EQ(Ed().Mode(), TEditorMode::RubberBand);
  EXPECT_EQ(Ed().GrabbedHandle(), 7);
  // The old selection is dropped as soon as the handle is grabbed; the release then selects again
  // from the new band.
  EXPECT_EQ(Db().SelectionCount(), 0);
  // The pointer also goes 30 units above the frame, but this handle ignores Y, so the right edge
  // alone changes.
  Move({f.Right - 20, f.Top - 30});
  EXPECT_EQ(Ed().Frame(), (TGridRect{f.Left, f.Top, f.Right - 20, f.Bottom}));
  Release({f.Right - 20, f.Top - 30});
  // The band now ends before the second gate.
  EXPECT_TRUE(a->Selected);
  EXPECT_FALSE(b->Selected);
  // Handle 1 (top-left) moves freely and anchors the bottom-right corner.
  const TGridRect g = Ed().Frame();
  // The first drag left just one gate selected, so both are selected again before the corner
  // handle is tried.
  Ed().SelectAllObjects();
  const TGridRect all = Ed().Frame();
  Move({all.Left, all.Top});
  Press({all.Left, all.Top});
  EXPECT_EQ(Ed().GrabbedHandle(), 1);
  Move({all.Left + 30, all.Top - 2});
  // The frame is not normalised during the drag. Left and Top hold the fixed corner while Right
  // and Bottom hold the pointer, so Top is greater than Bottom here, and code reading the frame in
  // mid-drag cannot assume ordered edges.
  EXPECT_EQ(Ed().Frame(), (TGridRect{all.Right, all.Bottom, all.Left + 30, all.Top - 2}));
  Release({all.Left + 30, all.Top - 2});
  EXPECT_FALSE(a->Selected);
  EXPECT_TRUE(b->Selected);
  (void)g;
}

TEST_F(EditorMouse, DeleteNeedsPressAndReleaseOnTheSameObject) {
  TDigitComp* a = Insert(Db(), kindAnd2, {40, 40});
  TDigitComp* b = Insert(Db(), kindAnd2, {80, 40});
  ASSERT_TRUE(a && b);
  zelktest::Wire(Db(), {{40, 80}, {70, 80}});
  const TGridPoint inA{a->Bounds.Left + 4, (a->Bounds.Top + a->Bounds.Bottom) / 2};
  const TGridPoint inB{b->Bounds.Left + 4, (b->Bounds.Top + b->Bounds.Bottom) / 2};
  Ed().SelectEditorTool(TEditorTool::Delete);
  ASSERT_EQ(Ed().Mode(), TEditorMode::Delete);
  EXPECT_EQ(Form().Canvas()->cursor().shape(), Qt::BitmapCursor);

  // The rows run in order on one database, so the counts carry over: the wire removed in the
  // fourth row is still gone in the fifth. On the wire from X 40 to 70, X 40 is a vertex and is
  // refused, while X 56 is near the middle and is accepted.
  struct TCaseType {
    TGridPoint PressAt, ReleaseAt;
    const char* Message;
    int Gates, Wires;
  } cases[] = {
      {inA, inB, "Object not deleted", 2, 1},
      {{150, 150}, {150, 150}, "Object not deleted", 2, 1},
      {{40, 80}, {40, 80}, "Object not deleted! Click in the middle of the wire segment (not on vertexes)!", 2, 1},
      {{56, 80}, {56, 80}, "Wire deleted", 2, 0},
      {inB, inB, "Component deleted", 1, 0},
  };
  for (const TCaseType& c : cases) {
    Move(c.PressAt);
    Press(c.PressAt);
    Move(c.ReleaseAt);
    Release(c.ReleaseAt);
    EXPECT_EQ(Form().StatusMessage(), c.Message) << c.PressAt.X << "," << c.PressAt.Y;
    EXPECT_EQ(CountKind(kindAnd2), c.Gates) << c.Message;
    EXPECT_EQ(CountKind(kindWire), c.Wires) << c.Message;
    // The target remembered by the press is cleared by the release whether or not anything was
    // deleted, so it cannot leak into the next click. The tool stays active for further deletions.
    EXPECT_EQ(Ed().DeleteTarget(), 0);
    EXPECT_EQ(Ed().Mode(), TEditorMode::Delete);
  }
  // A press on nothing says so at once.
  Press({150, 150});
  EXPECT_EQ(Form().StatusMessage(), "There is no object to delete");
  Release({150, 150});
  EXPECT_EQ(Form().StatusMessage(), "Object not deleted");
  // The last entry is still the deleted gate; the failed attempt after it leaves the journal's
  // last kind as it was.
  EXPECT_EQ(UndoCaptionOfKind(Db().UndoJournal().LastKind()), "Undo Component Delete|Undo Component Delete");
}

TEST_F(EditorMouse, DoubleClickActsOnceAndTheNextPressStillCounts) {
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40});
  ASSERT_TRUE(sw);
  int requests = 0;
  // The callback counts the requests and checks that the object handed over is the switch that was
  // clicked. It captures locals by reference, so it must not be called after this test body ends.
  Ed().OnPropertiesRequest = [&](TDigitComp& o) {
    ++requests;
    EXPECT_EQ(&o, sw);
  };
  const TGridPoint in{(sw->Bounds.Left + sw->Bounds.Right) / 2, (sw->Bounds.Top + sw->Bounds.Bottom) / 2};
  // Qt delivers press, release, double click, release.
  SendMouse(QEvent::MouseButtonPress, in);
  SendMouse(QEvent::MouseButtonRelease, in);
  SendMouse(QEvent::MouseButtonDblClick, in);
  SendMouse(QEvent::MouseButtonRelease, in);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(Form().StatusMessage(), "Insert or edit component properties");
  EXPECT_TRUE(sw->Selected);
  // The flag has to be down again after the last release; left set, it would swallow the press
  // that follows.
  EXPECT_FALSE(Ed().IgnoreNextPress());
  // The next press is a new click: on empty paper it clears the selection.
  SendMouse(QEvent::MouseButtonPress, {200, 300});
  SendMouse(QEvent::MouseButtonRelease, {200, 300});
  EXPECT_EQ(Db().SelectionCount(), 0);
  // A double click on empty paper does nothing.
  SendMouse(QEvent::MouseButtonPress, {200, 300});
  SendMouse(QEvent::MouseButtonRelease, {200, 300});
  SendMouse(QEvent::MouseButtonDblClick, {200, 300});
  SendMouse(QEvent::MouseButtonRelease, {200, 300});
  EXPECT_EQ(requests, 1);
  // Switched off by the setting.
  Settings().DoubleClickEnabled = false;
  SendMouse(QEvent::MouseButtonPress, in);
  SendMouse(QEvent::MouseButtonRelease, in);
  SendMouse(QEvent::MouseButtonDblClick, in);
  SendMouse(QEvent::MouseButtonRelease, in);
  EXPECT_EQ(requests, 1);
}

TEST_F(EditorMouse, DoubleClickWhileInsertingPlacesOneCopyPerClick) {
  Ed().ChooseInsertKind(kindAnd2);
  ASSERT_EQ(Ed().Mode(), TEditorMode::Insert);
  SendMouse(QEvent::MouseMove, {60, 60});
  SendMouse(QEvent::MouseButtonPress, {60, 60});
  SendMouse(QEvent::MouseButtonRelease, {60, 60});
  // The double click takes the place of a second press on the same spot and must not insert again.
  // The message still reads as it did after the first gate, so no later message replaced it.
  SendMouse(QEvent::MouseButtonDblClick, {60, 60});
  SendMouse(QEvent::MouseButtonRelease, {60, 60});
  EXPECT_EQ(CountKind(kindAnd2), 1);
  EXPECT_EQ(Form().StatusMessage(), "Component added");
  // The next click is not swallowed: it places a second gate.
  SendMouse(QEvent::MouseMove, {60, 100});
  SendMouse(QEvent::MouseButtonPress, {60, 100});
  SendMouse(QEvent::MouseButtonRelease, {60, 100});
  EXPECT_EQ(CountKind(kindAnd2), 2);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Insert);
}

TEST_F(EditorMouse, ZoomAndViewKeysWaitWhileSomethingIsDrawn) {
  // The keys are refused in the two zoom modes as well as during a band, a wire or a move. Modes
  // that merely wait for a click, such as Delete or Paste, let them through.
  struct TCaseType {
    TEditorMode Mode;
    bool Zooms;
  } cases[] = {
      {TEditorMode::Select, true},   {TEditorMode::ZoomIn, false},      {TEditorMode::ZoomOut, false},
      {TEditorMode::PanArmed, true}, {TEditorMode::RubberBand, false},  {TEditorMode::WireDrawing, false},
      {TEditorMode::Moving, false},  {TEditorMode::LabelMoving, false}, {TEditorMode::Delete, true},
      {TEditorMode::Paste, true},    {TEditorMode::Properties, true},   {TEditorMode::TextBoxArrow, true},
  };
  for (const TCaseType& c : cases) {
    // Each row starts from 5. Where zooming is allowed the pitch goes 6, 5, 4 through Page Up, the
    // wheel and Page Down; where it is not, it stays at 5 throughout.
    Form().SetZoomLevel(5);
    Ed().SetEditorMode(c.Mode);
    Ed().KeyDown(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_EQ(Form().Pitch(), c.Zooms ? 6 : 5) << int(c.Mode);
    Ed().MouseWheel(-120, Qt::NoModifier, {});
    EXPECT_EQ(Form().Pitch(), 5) << int(c.Mode);
    Ed().KeyDown(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(Form().Pitch(), c.Zooms ? 4 : 5) << int(c.Mode);
    // Back to Select, so that no row starts from the mode of the one before.
    Ed().SetEditorMode(TEditorMode::Select);
  }
}

TEST_F(EditorMouse, ClickZoomKeepsThePointUnderThePointer) {
  Insert(Db(), kindAnd2, {200, 300});
  Form().SetZoomLevel(4);
  Ed().SelectEditorTool(TEditorTool::ZoomIn);
  ASSERT_EQ(Ed().Mode(), TEditorMode::ZoomIn);
  EXPECT_EQ(Form().Canvas()->cursor().shape(), Qt::BitmapCursor);
  const TGridPoint at{200, 300};
  // Subtracting the scroll positions turns the canvas pixel into a place in the visible window.
  // The pixel of a grid point changes with the pitch, so going from 4 to 5 the scroll bars have to
  // make up the difference.
  const QPoint before = Px(at) - QPoint(Form().HorzScrollPosition(), Form().VertScrollPosition());
  Click(at);
  EXPECT_EQ(Form().Pitch(), 5);
  const QPoint after = Px(at) - QPoint(Form().HorzScrollPosition(), Form().VertScrollPosition());
  EXPECT_EQ(after, before);
  // The tool stays for further zoom clicks until the right button leaves it.
  EXPECT_EQ(Ed().Mode(), TEditorMode::ZoomIn);
  Click(at, Qt::RightButton);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
}

TEST_F(EditorMouse, EveryModeHasItsCursor) {
  struct TCaseType {
    TEditorMode Mode;
    Qt::CursorShape Shape;
  } cases[] = {
      {TEditorMode::ZoomIn, Qt::BitmapCursor},
      {TEditorMode::ZoomOut, Qt::BitmapCursor},
      {TEditorMode::PanArmed, Qt::PointingHandCursor},
      {TEditorMode::Panning, Qt::PointingHandCursor},
      {TEditorMode::RubberBand, Qt::ArrowCursor},
      {TEditorMode::SelectNet, Qt::ArrowCursor},
      {TEditorMode::WireFirst, Qt::ArrowCursor},
      {TEditorMode::BusDrawing, Qt::ArrowCursor},
      {TEditorMode::Insert, Qt::PointingHandCursor},
      {TEditorMode::Moving, Qt::PointingHandCursor},
      {TEditorMode::LabelArmed, Qt::PointingHandCursor},
      {TEditorMode::Delete, Qt::BitmapCursor},
      {TEditorMode::Paste, Qt::PointingHandCursor},
      {TEditorMode::ComponentInfo, Qt::BitmapCursor},
      {TEditorMode::Properties, Qt::BitmapCursor},
      {TEditorMode::TextBoxArrow, Qt::BitmapCursor},
      {TEditorMode::Select, Qt::ArrowCursor},
  };
  // Select comes last, straight after a mode with a painted cursor, so the plain arrow has to be
  // restored and not just left in place.
  for (const TCaseType& c : cases) {
    Ed().SetEditorMode(c.Mode);
    EXPECT_EQ(Form().Canvas()->cursor().shape(), c.Shape) << int(c.Mode);
  }
  // The painted cursors differ from one another.
  const TEditorCursorId ids[] = {TEditorCursorId::Eraser, TEditorCursorId::Properties, TEditorCursorId::DataSheet,
                                 TEditorCursorId::ZoomIn, TEditorCursorId::ZoomOut,    TEditorCursorId::SetArrow};
  // The shape is BitmapCursor for all painted cursors, so the table above cannot tell them apart.
  // Comparing with i < j takes each of the 15 pairs of the six cursors once.
  for (TEditorCursorId i : ids)
    for (TEditorCursorId j : ids)
      if (i < j) {
        // Converted to QImage because its comparison looks at the pixel contents.
        EXPECT_NE(TEditor::EditorCursor(i).pixmap().toImage(), TEditor::EditorCursor(j).pixmap().toImage())
            << int(i) << " " << int(j);
      }
}

TEST_F(EditorMouse, CoordinatesOfThePointerInMillimetresFromThePaperEdge) {
  Move({20, 30});
  // The three readings fit half a millimetre per grid unit with the paper edge at -12: (20 + 12) /
  // 2 is 16 and (30 + 12) / 2 is 21, while (-12, -12) gives zero.
  EXPECT_EQ(Form().StatusPanel1(), "A4: (16, 21) mm");
  Move({-12, -12});
  EXPECT_EQ(Form().StatusPanel1(), "A4: (0, 0) mm");
  // With coordinates off the panel is not refreshed: it keeps the last text, where (40, 40) would
  // have read (26, 26).
  Settings().ShowCoord = false;
  Move({40, 40});
  EXPECT_EQ(Form().StatusPanel1(), "A4: (0, 0) mm");
  Settings().ShowCoord = true;
  // This would be 256 by 356 mm, beyond an A4 sheet, so just the paper name remains.
  Move({500, 700});
  EXPECT_EQ(Form().StatusPanel1(), "A4");
}

TEST_F(EditorMouse, InsertModeShowsTheTemplateAndPlacesACopyPerClick) {
  Ed().ChooseInsertKind(kindSwitch);
  Move({50, 50});
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::Template);
  EXPECT_TRUE(Ed().FeedbackDrawn());
  // One copy is placed with separate press and release and one with Click, and the mode must
  // survive both.
  Press({50, 50});
  Release({50, 50});
  Click({50, 90});
  EXPECT_EQ(CountKind(kindSwitch), 2);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Insert);
  EXPECT_EQ(UndoCaptionOfKind(Db().UndoJournal().LastKind()), "Undo Component Insertion|Undo Component Insertion");
  EXPECT_EQ(Form().Action("EditUndo")->text().toStdString(), "Undo Component Insertion");
  EXPECT_TRUE(Form().Action("EditUndo")->isEnabled());
  // The right button leaves the mode.
  Click({50, 130}, Qt::RightButton);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  // Leaving the mode also has to take the template off the canvas.
  EXPECT_FALSE(Ed().FeedbackDrawn());
}

TEST_F(EditorMouse, DraggingTheSelectionMovesItAndARefusalPutsItBack) {
  TDigitComp* a = Insert(Db(), kindAnd2, {40, 40});
  TDigitComp* b = Insert(Db(), kindAnd2, {120, 40});
  ASSERT_TRUE(a && b);
  zelktest::Wire(Db(), {{30, 80}, {60, 80}});
  // Select the gate and the wire with a band.
  Drag({20, 20}, {70, 90});
  ASSERT_EQ(Db().SelectionCount(), 2);
  const TGridRect before = a->Bounds;
  const TGridRect frame = Ed().Frame();
  const TGridPoint grip{(frame.Left + frame.Right) / 2 + 1, (frame.Top + frame.Bottom) / 2 + 1};
  // Pressed and released in place: nothing moves, the frame stays.
  Move(grip);
  Press(grip);
  // A press inside the frame only arms the move. It becomes Moving once the pointer moves, so a
  // plain click there changes nothing.
  EXPECT_EQ(Ed().Mode(), TEditorMode::MoveArmed);
  Release(grip);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_TRUE(Ed().FrameShown());
  EXPECT_EQ(a->Bounds, before);
  // Dragged by 20 x 10 units: the outline follows, the objects move.
  Press(grip);
  Move({grip.X + 8, grip.Y + 4});
  EXPECT_EQ(Ed().Mode(), TEditorMode::Moving);
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::Group);
  EXPECT_TRUE(Ed().DragRepaint());
  // The selection frame gives way to the outline during the drag.
  EXPECT_FALSE(Ed().FrameShown());
  // The shift is measured from the press point, not added up from step to step: the result is 20
  // by 10, with the earlier 8 by 4 included in it. The wire from (30, 80) to (60, 80) thus ends up
  // from (50, 90) to (80, 90).
  Move({grip.X + 20, grip.Y + 10});
  Release({grip.X + 20, grip.Y + 10});
  EXPECT_EQ(Form().StatusMessage(), "Selected objects have been moved.");
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_FALSE(Ed().DragRepaint());
  EXPECT_EQ(a->Bounds, (TGridRect{before.Left + 20, before.Top + 10, before.Right + 20, before.Bottom + 10}));
  EXPECT_EQ(SegmentsOfKind(Db(), kindWire), (std::set<std::tuple<int, int, int, int>>{{50, 90, 80, 90}}));
  EXPECT_EQ(Db().SelectionCount(), 0);
  EXPECT_FALSE(Ed().FrameShown());
  EXPECT_EQ(Form().Action("EditUndo")->text().toStdString(), "Undo Move");
  // Onto the other gate: refused, framed, still selected and in place.
  Ed().SelectSingleObject(a);
  const TGridRect moved = a->Bounds;
  const TGridRect f2 = Ed().Frame();
  const TGridPoint grip2{(f2.Left + f2.Right) / 2 + 1, (f2.Top + f2.Bottom) / 2 + 1};
  // The offset between the two top-left corners puts a exactly on top of b.
  const TGridPoint onB{grip2.X + (b->Bounds.Left - a->Bounds.Left), grip2.Y + (b->Bounds.Top - a->Bounds.Top)};
  Drag(grip2, onB);
  EXPECT_EQ(Form().StatusMessage(), "You can't position components one over the other!");
  EXPECT_EQ(a->Bounds, moved);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_TRUE(Ed().FrameShown());
  EXPECT_TRUE(a->Selected);
  // Slot 2 frames the gate in the way, in paint box coordinates. Slot 1 is checked just for being
  // in use, with a Left other than -1.
  EXPECT_EQ(Ed().HighlightSlot(2), Ed().GridRectToPaintBox(b->Bounds));
  EXPECT_NE(Ed().HighlightSlot(1).Left, -1);
}

TEST_F(EditorMouse, DuringTheAnimationClicksDriveTheInputs) {
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  TDigitComp* button = Insert(Db(), kindPushButton, {40, 90}, 0, "P");
  TDigitComp* gate = Insert(Db(), kindAnd2, {120, 60});
  ASSERT_TRUE(sw && button && gate);
  TSimulator& sim = Form().Simulator();
  // The network is compiled after the three parts are inserted, so the simulation knows them. The
  // document's run state and the form's flag are both set before the start.
  sim.CompileNetwork();
  Form().CircuitDocument().SetRunState(TRunState::Running);
  Form().SetRunning(true);
  ASSERT_EQ(sim.StartInteractive(), TStopState::None);
  auto centre = [](const TDigitComp* o) {
    return TGridPoint{(o->Bounds.Left + o->Bounds.Right) / 2, (o->Bounds.Top + o->Bounds.Bottom) / 2};
  };
  // The level is remembered rather than assumed, so the test needs no knowledge of the switch's
  // initial position: one click changes it, a second restores it.
  const uint8_t switchLevel = sw->LogicLevel;
  Click(centre(sw));
  EXPECT_NE(sw->LogicLevel, switchLevel);
  EXPECT_EQ(Db().SelectionCount(), 0);  // nothing is selected while it runs
  Click(centre(sw));
  EXPECT_EQ(sw->LogicLevel, switchLevel);
  // A push-button is down while the button is held, even when it is let go
  // somewhere else.
  const uint8_t rest = button->LogicLevel;
  Press(centre(button));
  EXPECT_NE(button->LogicLevel, rest);
  // The release lands on empty paper, so the editor has to remember which button it pressed
  // instead of looking under the pointer.
  Release({200, 300});
  EXPECT_EQ(button->LogicLevel, rest);
  Click(centre(gate));
  EXPECT_EQ(Form().StatusMessage(), "No valid input component to switch!");
  // Both running states are undone so that the fixture is not torn down in the middle of an
  // animation.
  Form().CircuitDocument().SetRunState(TRunState::Stopped);
  Form().SetRunning(false);
}

TEST_F(EditorMouse, SelectANetSelectsTheSegmentsOfOneSet) {
  // Three points give two segments that share the corner at (70, 80). The second wire touches
  // neither and so belongs to another set.
  zelktest::Wire(Db(), {{40, 80}, {70, 80}, {70, 100}});
  zelktest::Wire(Db(), {{120, 80}, {150, 80}});
  Ed().SelectEditorTool(TEditorTool::SelectNet);
  ASSERT_EQ(Ed().Mode(), TEditorMode::SelectNet);
  Move({50, 80});
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::DoubleArrow);
  Click({50, 80});
  EXPECT_EQ(Ed().Mode(), TEditorMode::SelectNet);
  int wires = 0;
  for (TDigitComp* o : Db().SelectionList())
    if (o->Kind == kindWire) ++wires;
  // Clicking one segment must bring in its neighbour but not the separate wire: one would mean the
  // net was not followed, three that the sets were mixed.
  EXPECT_EQ(wires, 2);
  EXPECT_TRUE(Ed().FrameShown());
}

}  // namespace
}  // namespace editortest
