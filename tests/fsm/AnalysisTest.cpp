// Chart analysis on hand-drawn charts: line splitting and merging, link
// lists, loose lines, unconnected objects and flow marks.

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "FsmTestSupport.h"

using namespace gant;
using namespace fsmtest;

namespace {

std::vector<int32_t> PathLines(const std::vector<TLinkRecord>& list, const TObjRecord* source) {
  std::vector<int32_t> ids;
  for (const auto& r : list)
    if (r.Source == source) ids.push_back(r.LineID());
  return ids;
}

const TObjRecord* LineAt(const TMSFDesigner& c, TPoint a, TPoint b) {
  for (const TObjRecord* l : c.LineList())
    if ((l->P1() == a && l->P2() == b) || (l->P1() == b && l->P2() == a)) return l;
  return nullptr;
}

}  // namespace

TEST(ChartAnalysis, TJointSplitsTheLineAndPathsFollowThePieces) {
  TMachineModel m;
  SetSignals(m, {"A"}, {"Z"}, 2);
  TMSFDesigner& c = m.Chart;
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
  EXPECT_EQ(h.Direction, LineaXR);
  const TObjRecord* piece = LineAt(c, {120, 120}, {220, 120});
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->ID, nextId);
  EXPECT_EQ(piece->Direction, LineaXR);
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
  TMSFDesigner& c = m.Chart;
  TObjRecord& s1 = AddBox(c, 100, 60, "s1", 0);
  AddBox(c, 40, 100, "s2", 1);
  AddDecision(c, 200, 120, "A");
  AddLine(c, 220, 120, 60, 120);
  AddLine(c, 120, 80, 120, 120);
  s1.ID = INT32_MAX;
  c.UpdateIDCounter();
  c.AnalyzeChart();
  TObjRecord& added = c.NewObject(Linea);
  std::set<int32_t> ids;
  for (const auto& o : c.Objects()) EXPECT_TRUE(ids.insert(o->ID).second) << "ID " << o->ID << " given twice";
  EXPECT_EQ(c.Objects().size(), 7u);
  EXPECT_GE(added.ID, 0);
}
