// The chart editor at zoom 4 (one unit is one pixel): placement rules,
// tools, selection, move, line ends, Delete and Esc, hover text.

#include <gtest/gtest.h>

#include <QTest>

#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;

namespace {

// A window with a new chart (inputs A, outputs Z, one state variable unless
// more are asked) and a state box at (100, 100).
struct TEditorFixture {
  explicit TEditorFixture(std::vector<std::string> vars = {"X", "Y"}) {
    NewChart(w, {"A"}, {"Z"}, vars);
    w.Trigger("ToolState");
    Click(w.View(), Px(120, 110));
  }
  TTestWindow w;
};

TObjRecord* Last(TChartModel& c) { return c.Objects().empty() ? nullptr : c.Objects().back().get(); }

}  // namespace

TEST(GantEditor, PlacementRulesAtZoom4) {
  struct TCaseType {
    const char* what;
    const char* tool;
    TPoint press;  // chart units under the mouse
    TPoint release;
    bool placed;
    TRect expected;  // X1, Y1, X2, Y2 of the new object
  };
  const TCaseType cases[] = {
      {"state 20 units right of the box", "ToolState", {180, 110}, {180, 110}, true, {160, 100, 200, 120}},
      {"state touching the box's right edge", "ToolState", {160, 110}, {160, 110}, false, {}},
      {"state on the box's corner", "ToolState", {160, 130}, {160, 130}, false, {}},
      {"oval on the box's corner", "ToolCondOutput", {160, 130}, {160, 130}, true, {140, 120, 180, 140}},
      {"oval on the box's edge", "ToolCondOutput", {160, 110}, {160, 110}, false, {}},
      {"decision below the box", "ToolDecision", {120, 160}, {120, 160}, true, {120, 140, 140, 180}},
      {"decision overlapping the box", "ToolDecision", {120, 140}, {120, 140}, false, {}},
      {"state pushed into the drawing area", "ToolState", {0, 0}, {0, 0}, true, {0, 0, 40, 20}},
      {"line to the middle of the top edge", "ToolLine", {120, 60}, {120, 100}, true, {120, 60, 120, 100}},
      {"line to the top edge off its middle", "ToolLine", {100, 60}, {100, 100}, false, {}},
      {"horizontal line touching the box", "ToolLine", {60, 110}, {100, 110}, false, {}},
      {"line made straight (mostly down)", "ToolLine", {300, 300}, {320, 360}, true, {300, 300, 300, 360}},
      {"line released at its start", "ToolLine", {300, 300}, {300, 300}, false, {}},
  };
  for (const TCaseType& c : cases) {
    TEditorFixture f;
    TChartModel& chart = f.w.Chart();
    const size_t before = chart.Objects().size();
    f.w.Trigger(c.tool);
    Drag(f.w.View(), Px(c.press.X, c.press.Y), Px(c.release.X, c.release.Y));
    ASSERT_EQ(chart.Objects().size(), before + (c.placed ? 1 : 0)) << c.what;
    if (!c.placed) continue;
    const TObjRecord* o = Last(chart);
    EXPECT_EQ((TRect{o->X1, o->Y1, o->X2, o->Y2}), c.expected) << c.what;
  }
}

TEST(GantEditor, BlocksReturnToSelectionAndLinesKeepTheirTool) {
  TEditorFixture f;
  EXPECT_EQ(f.w.View().Tool(), ToolSelect);
  EXPECT_TRUE(f.w.Form().Action("ToolSelection")->isChecked());
  EXPECT_EQ(f.w.Chart().Selection.size(), 1u);  // the new block is selected
  f.w.Trigger("ToolLine");
  Drag(f.w.View(), Px(300, 300), Px(300, 360));
  EXPECT_EQ(f.w.View().Tool(), ToolLine);
  EXPECT_EQ(Last(f.w.Chart())->Direction, LineDown);
  Drag(f.w.View(), Px(400, 300), Px(360, 300));
  const TObjRecord* across = Last(f.w.Chart());
  EXPECT_TRUE(across->IsHorizontalLine());
  EXPECT_EQ(std::min(across->X1, across->X2), 360);
  EXPECT_EQ(std::max(across->X1, across->X2), 400);
}

TEST(GantEditor, EveryStateCodeInUseRefusesTheStateTool) {
  TEditorFixture f({"X"});  // one variable: codes 0 and 1
  f.w.Trigger("ToolState");
  Click(f.w.View(), Px(220, 110));
  ASSERT_EQ(f.w.Chart().StateCount(), 2);
  f.w.Trigger("ToolState");
  EXPECT_TRUE(f.w.Rec->Saw("No more state code are available. \r\nYou should add a state variable!"));
  EXPECT_EQ(f.w.View().Tool(), ToolSelect);
  Click(f.w.View(), Px(320, 110));
  EXPECT_EQ(f.w.Chart().StateCount(), 2);
}

TEST(GantEditor, MoveFollowsTheRuleAndAStillClickChangesNothing) {
  TEditorFixture f;
  TChartModel& chart = f.w.Chart();
  f.w.Trigger("ToolState");
  Click(f.w.View(), Px(220, 110));  // second box at (200, 100)
  f.w.Form().SetModified(false);
  TObjRecord* first = chart.Objects()[0].get();
  TObjRecord* second = chart.Objects()[1].get();
  // A press and release on the selected box: nothing moves, nothing is modified.
  f.w.Trigger("ToolSelection");
  Click(f.w.View(), Px(220, 110));
  ASSERT_EQ(chart.Selection.size(), 1u);
  Click(f.w.View(), Px(220, 110));
  EXPECT_EQ(second->X1, 200);
  EXPECT_EQ(chart.Selection.size(), 1u);
  EXPECT_FALSE(f.w.Form().Modified());
  // Onto the other box: refused, the box stays.
  Drag(f.w.View(), Px(220, 110), Px(140, 110));
  EXPECT_EQ(second->X1, 200);
  EXPECT_FALSE(f.w.Form().Modified());
  // Down by 60: moved, the selection goes.
  Drag(f.w.View(), Px(220, 110), Px(220, 170));
  EXPECT_EQ((TRect{second->X1, second->Y1, second->X2, second->Y2}), (TRect{200, 160, 240, 180}));
  EXPECT_TRUE(chart.Selection.empty());
  EXPECT_TRUE(f.w.Form().Modified());
  EXPECT_EQ(first->X1, 100);
  // Esc during a move puts everything back.
  Click(f.w.View(), Px(120, 110));
  QTest::mousePress(&f.w.View(), Qt::LeftButton, Qt::NoModifier, Px(120, 110));
  f.w.View().MoveTo(Px(120, 300), Qt::LeftButton);
  QTest::keyClick(&f.w.View(), Qt::Key_Escape);
  QTest::mouseRelease(&f.w.View(), Qt::LeftButton, Qt::NoModifier, Px(120, 300));
  EXPECT_EQ(first->Y1, 100);
}

TEST(GantEditor, RubberBandSelectsAndDeleteRemoves) {
  TEditorFixture f;
  TChartModel& chart = f.w.Chart();
  f.w.Trigger("ToolState");
  Click(f.w.View(), Px(220, 110));
  f.w.Trigger("ToolLine");
  Drag(f.w.View(), Px(300, 300), Px(300, 360));
  f.w.Trigger("ToolSelection");
  Drag(f.w.View(), Px(80, 80), Px(260, 140));  // both boxes, not the line
  EXPECT_EQ(chart.Selection.size(), 2u);
  EXPECT_EQ(f.w.View().Feedback().Kind, 23);
  QTest::keyClick(&f.w.View(), Qt::Key_Delete);
  ASSERT_EQ(chart.Objects().size(), 1u);
  EXPECT_TRUE(chart.Objects()[0]->IsLine());
  // A rubber band drawn inside a block selects it; a click on nothing clears.
  f.w.Trigger("ToolState");
  Click(f.w.View(), Px(120, 110));
  f.w.Trigger("ToolSelection");
  Click(f.w.View(), Px(500, 500));
  EXPECT_TRUE(chart.Selection.empty());
  Drag(f.w.View(), Px(105, 105), Px(125, 115));
  ASSERT_EQ(chart.Selection.size(), 1u);
  EXPECT_TRUE(chart.Selection[0]->IsState());
}

TEST(GantEditor, DeleteDuringALineEndDragIsIgnored) {
  TEditorFixture f;
  TChartModel& chart = f.w.Chart();
  f.w.Trigger("ToolLine");
  Drag(f.w.View(), Px(300, 300), Px(300, 360));
  f.w.Trigger("ToolSelection");
  Click(f.w.View(), Px(300, 330));
  ASSERT_EQ(chart.Selection.size(), 1u);
  TObjRecord* line = chart.Selection[0];
  QTest::mousePress(&f.w.View(), Qt::LeftButton, Qt::NoModifier, Px(300, 360));
  f.w.View().MoveTo(Px(300, 400), Qt::LeftButton);
  QTest::keyClick(&f.w.View(), Qt::Key_Delete);
  ASSERT_EQ(chart.Objects().size(), 2u);  // the line is still there for the release
  QTest::mouseRelease(&f.w.View(), Qt::LeftButton, Qt::NoModifier, Px(300, 400));
  EXPECT_EQ(line->Y2, 400);
  // Dragging an end onto the other end deletes the line.
  Click(f.w.View(), Px(300, 330));
  Drag(f.w.View(), Px(300, 400), Px(300, 300));
  EXPECT_EQ(chart.Objects().size(), 1u);
}

TEST(GantEditor, HoverTellsOutputsAndPaperPosition) {
  TEditorFixture f;
  TObjRecord* box = f.w.Chart().Objects()[0].get();
  box->Outputs[0] = "Z";
  box->IsReset = 1;
  f.w.Trigger("ToolSelection");
  f.w.View().MoveTo(Px(120, 110), Qt::NoButton);
  EXPECT_EQ(f.w.Form().StatusText(2).toStdString(), "State at Reset - Outputs: Z");
  EXPECT_TRUE(f.w.Form().StatusText(0).startsWith("A4: ("));
  f.w.View().MoveTo(Px(500, 500), Qt::NoButton);
  EXPECT_TRUE(f.w.Form().StatusText(2).isEmpty());
}

TEST(GantEditor, FrameCornersStartANewBandAndCursorsTellWhatAPressDoes) {
  TEditorFixture f;
  TChartModel& chart = f.w.Chart();
  TChartView& v = f.w.View();
  f.w.Trigger("ToolState");
  Click(v, Px(220, 110));  // second box at (200, 100)
  f.w.Trigger("ToolSelection");
  Drag(v, Px(80, 80), Px(260, 140));
  ASSERT_EQ(chart.Selection.size(), 2u);
  // The frame runs 10 units outside the bounds: its bottom-right corner is (250, 130).
  Drag(v, Px(250, 130), Px(150, 130));
  ASSERT_EQ(chart.Selection.size(), 1u);
  EXPECT_EQ(chart.Selection[0], chart.Objects()[0].get());
  // One selected line: the ends show the resize arrows, the line the hand.
  f.w.Trigger("ToolLine");
  Drag(v, Px(300, 300), Px(300, 360));
  f.w.Trigger("ToolSelection");
  Click(v, Px(300, 330));
  ASSERT_EQ(chart.Selection.size(), 1u);
  const struct {
    QPoint at;
    Qt::CursorShape shape;
  } cursors[] = {{Px(300, 300), Qt::SizeFDiagCursor},
                 {Px(300, 360), Qt::SizeBDiagCursor},
                 {Px(300, 330), Qt::PointingHandCursor},
                 {Px(500, 500), Qt::ArrowCursor}};
  for (const auto& c : cursors) {
    v.MoveTo(c.at, Qt::NoButton);
    EXPECT_EQ(v.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
  }
}
