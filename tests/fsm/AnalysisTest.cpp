// Chart analysis on hand-drawn charts: line splitting and merging, link
// lists, loose lines, unconnected objects and flow marks.

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "tests/fsm/FsmTestKit.h"

using namespace gant;
using namespace fsmtest;

namespace {

std::vector<int32_t> PathLines(const std::vector<TLinkRecord>& list, const TObjRecord* source) {
  std::vector<int32_t> ids;
  for (const auto& r : list)
    if (r.Source == source) ids.push_back(r.LineID());
  return ids;
}

const TObjRecord* LineAt(const TChartModel& c, TPoint a, TPoint b) {
  for (const TObjRecord* l : c.LineList())
    if ((l->P1() == a && l->P2() == b) || (l->P1() == b && l->P2() == a)) return l;
  return nullptr;
}

}  // namespace

TEST(ChartAnalysis, TJointSplitsTheLineAndPathsFollowThePieces) {
  TMachineModel m;
  SetSignals(m, {"A"}, {"Z"}, 2);
  TChartModel& c = m.Chart;
  TObjRecord& s1 = AddBox(c, 100, 60, "s1", 0);   // exit (120, 80)
  TObjRecord& s2 = AddBox(c, 40, 100, "s2", 1);   // exit (60, 120)
  TObjRecord& d = AddDecision(c, 200, 120, "A");  // entry (220, 120)
  TObjRecord& h = AddLine(c, 220, 120, 60, 120);  // drawn leftwards, from the entry to s2's exit
  TObjRecord& v = AddLine(c, 120, 80, 120, 120);  // ends in the middle of h
  const int32_t nextId = c.IDCounter;
  c.AnalyzeChart();

  ASSERT_EQ(c.LineList().size(), 3u);
  // h keeps the piece from its (now first) left point to the joint, with
  // the ordered direction; the piece towards the decision is new.
  EXPECT_EQ(h.P1(), (TPoint{60, 120}));
  EXPECT_EQ(h.P2(), (TPoint{120, 120}));
  EXPECT_EQ(h.Direction, LineRight);
  const TObjRecord* piece = LineAt(c, {120, 120}, {220, 120});
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->ID, nextId);
  EXPECT_EQ(piece->Direction, LineRight);
  EXPECT_EQ(c.IDCounter, nextId + 1);

  EXPECT_EQ(PathLines(c.BoxToDecision(), &s1), (std::vector<int32_t>{v.ID, piece->ID}));
  // s2 reaches the line of s1's path at the joint and takes its target.
  EXPECT_EQ(PathLines(c.BoxToDecision(), &s2), (std::vector<int32_t>{h.ID}));
  for (const auto& r : c.BoxToDecision()) EXPECT_EQ(r.Target, &d);
  EXPECT_TRUE(c.BoxToBox().empty());
  // The decision's exits have no lines; nothing else is missing.
  ASSERT_EQ(c.UnconnectedObjects().size(), 1u);
  EXPECT_EQ(c.UnconnectedObjects()[0].Object, &d);
  EXPECT_EQ(c.UnconnectedObjects()[0].Number, 1);
  EXPECT_TRUE(c.LooseLines().empty());
}

// A read file may hold an object with the highest ID; the pieces of a split
// and new objects then take IDs no object has instead of overflowing.
TEST(ChartAnalysis, NewIDsAfterAnObjectWithTheHighestID) {
  TMachineModel m;
  SetSignals(m, {"A"}, {"Z"}, 2);
  TChartModel& c = m.Chart;
  TObjRecord& s1 = AddBox(c, 100, 60, "s1", 0);
  AddBox(c, 40, 100, "s2", 1);
  AddDecision(c, 200, 120, "A");
  AddLine(c, 220, 120, 60, 120);
  AddLine(c, 120, 80, 120, 120);
  s1.ID = INT32_MAX;
  c.UpdateIDCounter();
  c.AnalyzeChart();
  TObjRecord& added = c.NewObject(LineKind);
  std::set<int32_t> ids;
  for (const auto& o : c.Objects()) EXPECT_TRUE(ids.insert(o->ID).second) << "ID " << o->ID << " given twice";
  EXPECT_EQ(c.Objects().size(), 7u);
  EXPECT_GE(added.ID, 0);
}

TEST(ChartAnalysis, CollinearLinesMergeUnlessAPerpendicularLineTouchesTheJoint) {
  {
    TSignalLists lists;
    TChartModel c(lists);
    TObjRecord& a = AddLine(c, 0, 0, 50, 0);
    AddLine(c, 100, 0, 50, 0);  // drawn leftwards
    TObjRecord* keep = &a;
    c.AnalyzeChart();
    ASSERT_EQ(c.LineList().size(), 1u);
    EXPECT_EQ(c.LineList()[0], keep);
    EXPECT_EQ(keep->P1(), (TPoint{0, 0}));
    EXPECT_EQ(keep->P2(), (TPoint{100, 0}));
    // Both ends touch nothing.
    EXPECT_EQ(c.LooseLines().size(), 1u);
  }
  {
    TSignalLists lists;
    TChartModel c(lists);
    AddLine(c, 0, 0, 50, 0);
    AddLine(c, 50, 0, 100, 0);
    AddLine(c, 50, 0, 50, 40);
    c.AnalyzeChart();
    EXPECT_EQ(c.LineList().size(), 3u);
  }
  {  // three collinear pieces become one, the merged line moving to the end
    TSignalLists lists;
    TChartModel c(lists);
    AddLine(c, 0, 10, 0, 20);
    AddBox(c, 100, 100);
    AddLine(c, 0, 20, 0, 30);
    AddLine(c, 0, 0, 0, 10);
    c.AnalyzeChart();
    ASSERT_EQ(c.LineList().size(), 1u);
    EXPECT_EQ(c.LineList()[0]->P1(), (TPoint{0, 0}));
    EXPECT_EQ(c.LineList()[0]->P2(), (TPoint{0, 30}));
    EXPECT_EQ(c.LineList()[0]->Direction, LineDown);
    EXPECT_TRUE(c.Objects().back()->IsLine());
  }
}

TEST(ChartAnalysis, PathsThatShareALineBothLinkThroughIt) {
  TMachineModel m;
  SetSignals(m, {}, {"Z"}, 2);
  TChartModel& c = m.Chart;
  TObjRecord& s1 = AddBox(c, 0, 0, "a", 0);     // exit (20, 20)
  TObjRecord& s2 = AddBox(c, 80, 40, "b", 1);   // exit (100, 60)
  TObjRecord& s3 = AddBox(c, 80, 120, "c", 2);  // entry (100, 120)
  TObjRecord& v1 = AddLine(c, 20, 20, 20, 60);
  TObjRecord& h = AddLine(c, 20, 60, 100, 60);  // ends at b's exit
  TObjRecord& v3 = AddLine(c, 100, 60, 100, 120);
  c.AnalyzeChart();
  EXPECT_EQ(PathLines(c.BoxToBox(), &s1), (std::vector<int32_t>{v1.ID, h.ID, v3.ID}));
  // b's exit touches the joint: its first line already carries a's path.
  EXPECT_EQ(PathLines(c.BoxToBox(), &s2), (std::vector<int32_t>{h.ID}));
  for (const auto& r : c.BoxToBox()) {
    EXPECT_EQ(r.Target, &s3);
    EXPECT_FALSE(r.SourceIsCond);
    EXPECT_FALSE(r.TargetIsCond);
  }
  ASSERT_NE(c.ExitLinksOf(&s2), nullptr);
  EXPECT_EQ(c.ExitLinksOf(&s2)->BoxToBox->Target, &s3);
  // Only c lacks its exit line.
  ASSERT_EQ(c.UnconnectedObjects().size(), 1u);
  EXPECT_EQ(c.UnconnectedObjects()[0].Object, &s3);
}

TEST(ChartAnalysis, UnconnectedObjectsAndLooseLines) {
  TMachineModel m;
  SetSignals(m, {"A"}, {"Z"}, 1);
  TChartModel& c = m.Chart;
  TObjRecord& s = AddBox(c, 100, 0, "s", 0);  // exit (120, 20)
  TObjRecord& d = AddDecision(c, 100, 40, "A");
  AddLine(c, 120, 20, 120, 40);   // s -> d
  AddLine(c, 120, 80, 120, 100);  // d exit 0 -> nowhere
  TObjRecord& oval = AddBox(c, 300, 0, "", 0, true);
  c.AnalyzeChart();
  ASSERT_EQ(c.UnconnectedObjects().size(), 2u);
  EXPECT_EQ(c.UnconnectedObjects()[0].Object, &d);
  EXPECT_EQ(c.UnconnectedObjects()[0].Number, 2);
  EXPECT_EQ(c.UnconnectedObjects()[0].Second, d.Exit1);
  EXPECT_EQ(c.UnconnectedObjects()[1].Object, &oval);
  ASSERT_EQ(c.LooseLines().size(), 1u);
  EXPECT_EQ(c.LooseLines()[0].Start, (TPoint{120, 80}));
  EXPECT_EQ(c.LooseLines()[0].End, (TPoint{120, 100}));
  EXPECT_EQ(PathLines(c.BoxToDecision(), &s).size(), 1u);
  EXPECT_TRUE(c.DecisionToBox().empty());
}

TEST(ChartAnalysis, OnlyTheLineReachingTheTargetGetsAnArrow) {
  TMachineModel m;
  SetSignals(m, {"A"}, {"Z"}, 1);
  TChartModel& c = m.Chart;
  AddBox(c, 100, 60, "s", 0);     // exit (120, 80)
  AddDecision(c, 180, 140, "A");  // entry (200, 140)
  TObjRecord& l1 = AddLine(c, 120, 80, 120, 100);
  TObjRecord& l2 = AddLine(c, 200, 100, 120, 100);  // drawn leftwards
  TObjRecord& l3 = AddLine(c, 200, 140, 200, 100);  // drawn upwards from the entry
  c.AnalyzeChart();
  ASSERT_EQ(c.BoxToDecision().size(), 3u);
  EXPECT_EQ(l1.FlowMark, 0);
  EXPECT_EQ(l2.FlowMark, 0);
  // Ordered, l3 runs from (200, 100) to the entry at (200, 140): the arrow
  // sits at its second point.
  EXPECT_EQ(l3.FlowMark, 2);

  // A one-line path drawn from the target up to the exit gets its arrow at
  // the end that touches the target.
  TMachineModel m2;
  SetSignals(m2, {}, {"Z"}, 1);
  AddBox(m2.Chart, 0, 0, "a", 0);
  AddBox(m2.Chart, 0, 60, "b", 1);
  TObjRecord& only = AddLine(m2.Chart, 20, 60, 20, 20);
  m2.Chart.AnalyzeChart();
  EXPECT_EQ(only.FlowMark, 2);
}

TEST(ChartAnalysis, DamagedDrawingsEndAndAreReported) {
  // A square of lines hanging from a state's exit, and a doubled line.
  TMachineModel m;
  SetSignals(m, {}, {"Z"}, 1);
  TChartModel& c = m.Chart;
  AddBox(c, 0, 0, "a", 0);  // exit (20, 20)
  AddLine(c, 20, 20, 20, 60);
  AddLine(c, 20, 60, 80, 60);
  AddLine(c, 80, 60, 80, 100);
  AddLine(c, 80, 100, 20, 100);
  AddLine(c, 20, 100, 20, 60);
  AddLine(c, 20, 60, 80, 60);  // the same line again
  c.AnalyzeChart();
  EXPECT_TRUE(c.BoxToBox().empty());
  EXPECT_EQ(c.CheckChart(), TChartCheck::LineConnection);
}

TEST(ChartAnalysis, RandomChartsAreReadBackAsDrawn) {
  // Every exit of a chart drawn by the builder must lead to the block it was
  // drawn to, through joins and shared tracks.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const TRandomMachine rm = MakeRandomMachine(seed, {.minStates = 1, .maxStates = 12});
    TMachineModel m;
    Draw(m, rm);
    const auto& objects = m.Chart.Objects();
    EXPECT_TRUE(m.Chart.LooseLines().empty()) << seed;
    EXPECT_TRUE(m.Chart.UnconnectedObjects().empty()) << seed;
    for (size_t k = 0; k < rm.nodes.size(); ++k) {
      const TChartNode& node = rm.nodes[k];
      const TExitLinks* links = m.Chart.ExitLinksOf(objects[k].get());
      ASSERT_NE(links, nullptr) << seed << " node " << k;
      auto targetOf = [&](const TLinkRecord* toBox, const TLinkRecord* toDecision) -> const TObjRecord* {
        if (toBox) return toBox->Target;
        return toDecision ? toDecision->Target : nullptr;
      };
      if (node.type == TChartNode::Decision) {
        EXPECT_EQ(targetOf(links->DecisionToBox[1], links->DecisionToDecision[1]),
                  objects[static_cast<size_t>(node.next)].get())
            << seed << " node " << k;
        EXPECT_EQ(targetOf(links->DecisionToBox[2], links->DecisionToDecision[2]),
                  objects[static_cast<size_t>(node.next1)].get())
            << seed << " node " << k;
      } else {
        EXPECT_EQ(targetOf(links->BoxToBox, links->BoxToDecision), objects[static_cast<size_t>(node.next)].get())
            << seed << " node " << k;
      }
    }
    for (const TObjRecord* line : m.Chart.LineList()) EXPECT_TRUE(m.Chart.LineIsLinked(line)) << seed;
    const TChartCheck code = m.Chart.CheckChart();
    EXPECT_TRUE(code == TChartCheck::Ok || code == TChartCheck::ResetAssigned)
        << seed << " code " << ChartCheckCode(code);
    EXPECT_EQ(m.Chart.CheckChart(), TChartCheck::Ok) << seed;
  }
}
