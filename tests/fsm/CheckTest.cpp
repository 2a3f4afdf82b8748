// Chart checks: codes 1 to 9 and the object at fault.

#include <gtest/gtest.h>

#include "tests/fsm/FsmTestKit.h"

using namespace gant;
using namespace fsmtest;

namespace {

struct TChecked {
  TChartCheck code;
  int faultNode;  // index of the node at fault, -1 for none or a line
};

TChecked Check(TMachineModel& m, const std::vector<TChartNode>& nodes, std::vector<std::string> inputs = {"A", "B"}) {
  SetSignals(m, inputs, {"Z", "Y"}, 2);
  m.Chart.ClearChart();
  BuildChart(nodes, m.Chart);
  m.Chart.AnalyzeChart();
  const TChartCheck code = m.Chart.CheckChart();
  int fault = -1;
  for (size_t k = 0; k < nodes.size(); ++k)
    if (m.Chart.Objects()[k].get() == m.Chart.FaultObject) fault = static_cast<int>(k);
  if (code != TChartCheck::Ok) {
    EXPECT_EQ(m.Chart.Selection.size(), 1u);
    EXPECT_EQ(m.Chart.Selection.front(), m.Chart.FaultObject);
    EXPECT_TRUE(m.Chart.IsSelected(*m.Chart.FaultObject));
  }
  return {code, fault};
}

// The loop search as a single pass per starting edge over the edge list.
bool SinglePassFindsLoop(const TChartModel& c) {
  std::vector<std::pair<const TObjRecord*, const TObjRecord*>> edges;
  auto add = [&](const TLinkRecord& r) {
    for (const auto& e : edges)
      if (e.first == r.Source && e.second == r.Target) return;
    edges.emplace_back(r.Source, r.Target);
  };
  for (const auto& r : c.DecisionToDecision()) add(r);
  for (const auto& r : c.DecisionToBox())
    if (r.TargetIsCond) add(r);
  for (const auto& r : c.BoxToBox())
    if (r.SourceIsCond && r.TargetIsCond) add(r);
  for (const auto& r : c.BoxToDecision())
    if (r.SourceIsCond) add(r);
  for (const auto& [a, b] : edges) {
    const TObjRecord* x = b;
    for (const auto& e : edges) {
      if (e.first == x) x = e.second;
      if (x == a) return true;
    }
  }
  return false;
}

}  // namespace

TEST(ChartChecks, CodesOfCompleteCharts) {
  struct TCaseType {
    const char* what;
    std::vector<TChartNode> nodes;
    TChartCheck code;
    int fault;
  };
  const std::vector<TCaseType> cases = {
      {"sound", {State("a", 0, 2, {}, true), State("b", 1, 0), Decision("A", 0, 1)}, TChartCheck::Ok, -1},
      {"same name, other code",
       {State("a", 0, 1, {}, true), State("A", 1, 2), State("b", 2, 0)},
       TChartCheck::StateNameDuplicated,
       0},
      {"same name and code",
       {State("x", 0, 1, {}, true), State("b", 1, 2), State("b", 1, 0)},
       TChartCheck::StateCodeDuplicated,
       1},
      {"name missing", {State("a", 0, 1, {}, true), State("", 1, 0)}, TChartCheck::StateNameMissing, 1},
      {"oval through a decision back to itself",
       {State("s", 0, 1, {}, true), Oval(2, {0}), Decision("A", 0, 1)},
       TChartCheck::LogicPath,
       2},
      {"decision without input",
       {State("a", 0, 2, {}, true), State("b", 1, 0), Decision("", 0, 1)},
       TChartCheck::InputName,
       2},
      {"decision on an input the machine lacks",
       {State("a", 0, 2, {}, true), State("b", 1, 0), Decision("Q", 0, 1)},
       TChartCheck::InputName,
       2},
      {"separate island", {State("a", 0, 0, {}, true), State("i", 1, 1)}, TChartCheck::SeparatedLoop, 1},
      // Four decisions in a ring listed against the ring's direction: a
      // single pass over the edges misses it, the table would never end.
      {"ring of decisions",
       {State("s", 0, 1, {}, true), Decision("A", 4, 0), Decision("A", 1, 0), Decision("B", 2, 0), Decision("B", 3, 0)},
       TChartCheck::LogicPath,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMachineModel m;
    const TChecked r = Check(m, c.nodes);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.faultNode, c.fault) << c.what;
    if (std::string(c.what) == "ring of decisions") {
      EXPECT_FALSE(SinglePassFindsLoop(m.Chart));
    }
    if (std::string(c.what) == "oval through a decision back to itself") {
      EXPECT_TRUE(SinglePassFindsLoop(m.Chart));
    }
  }
}

TEST(ChartChecks, ConnectionFaultsComeBeforeEverythingElse) {
  // A box without an exit line gives 2 even with a dangling line present.
  TMachineModel m;
  SetSignals(m, {"A"}, {"Z"}, 2);
  TChartModel& c = m.Chart;
  TObjRecord& a = AddBox(c, 0, 0, "a", 0);
  TObjRecord& b = AddBox(c, 0, 60, "", 1);  // no name, no exit line
  AddLine(c, 20, 20, 20, 60);               // a -> b
  TObjRecord& dangling = AddLine(c, 200, 0, 200, 40);
  c.AnalyzeChart();
  EXPECT_EQ(c.CheckChart(), TChartCheck::ObjectConnection);
  EXPECT_EQ(c.FaultObject, &b);

  // Once every block is wired, the dangling line gives 1.
  AddLine(c, 20, 80, 20, 100);
  AddLine(c, 20, 100, -20, 100);
  AddLine(c, -20, 100, -20, -20);
  AddLine(c, -20, -20, 20, -20);
  AddLine(c, 20, -20, 20, 0);
  c.AnalyzeChart();
  EXPECT_EQ(c.CheckChart(), TChartCheck::LineConnection);
  EXPECT_EQ(c.FaultObject, &dangling);

  // Without it the chart is complete but for b's name.
  c.RemoveObject(&dangling);
  c.AnalyzeChart();
  EXPECT_EQ(c.CheckChart(), TChartCheck::StateNameMissing);
  EXPECT_EQ(c.FaultObject, &b);
  b.Name = "b";
  a.IsReset = 1;
  EXPECT_EQ(c.CheckChart(), TChartCheck::Ok);
}

TEST(ChartChecks, ALineOnNoPathGivesLineError) {
  // A line between two lines of a path that no walk takes: both its ends
  // touch lines, so it is not loose.
  TMachineModel m;
  SetSignals(m, {}, {"Z"}, 1);
  TChartModel& c = m.Chart;
  AddBox(c, 0, 0, "a", 0, false).IsReset = 1;  // exit (20, 20), entry (20, 0)
  AddLine(c, 20, 20, 20, 40);
  AddLine(c, 20, 40, 60, 40);
  AddLine(c, 60, 40, 60, -20);
  AddLine(c, 60, -20, 20, -20);
  AddLine(c, 20, -20, 20, 0);
  TObjRecord& spare = AddLine(c, 60, 10, 100, 10);  // joins the path at a T, leads nowhere
  AddLine(c, 100, 10, 100, 40);
  AddLine(c, 100, 40, 60, 40);
  c.AnalyzeChart();
  EXPECT_TRUE(c.LooseLines().empty());
  EXPECT_EQ(c.CheckChart(), TChartCheck::LineConnection);
  EXPECT_TRUE(c.FaultObject->IsLine());
  (void)spare;
}

// fsmtool prints each result's number beside its message; both are part of
// its documented output (tests/tools/README.md).
TEST(ChartChecks, PrintedNumbersAndMessages) {
  const struct {
    TChartCheck check;
    int number;
    const char* message;
  } cases[] = {
      {TChartCheck::Ok, 0, ""},
      {TChartCheck::LineConnection, 1, "Line Connection Error"},
      {TChartCheck::ObjectConnection, 2, "Object Connection Error"},
      {TChartCheck::LogicPath, 3, "Error On Logic path"},
      {TChartCheck::InputName, 4, "Input Name Missing"},
      {TChartCheck::SeparatedLoop, 5, "The algorithm includes a separated loop"},
      {TChartCheck::StateNameMissing, 6, "State Name Missing"},
      {TChartCheck::StateNameDuplicated, 7, "State Name Duplicated"},
      {TChartCheck::StateCodeDuplicated, 8, "State Code Duplicated"},
      {TChartCheck::ResetAssigned, 9, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChartCheckCode(c.check), c.number) << c.message;
    EXPECT_EQ(ChartErrorMessage(c.check), c.message) << c.number;
  }
}

TEST(ChartChecks, MissingResetStateTakesTheLowestCode) {
  TMachineModel m;
  const std::vector<TChartNode> nodes = {State("p", 2, 1), State("q", 1, 2), State("r", 3, 0)};
  const TChecked first = Check(m, nodes);
  EXPECT_EQ(first.code, TChartCheck::ResetAssigned);
  EXPECT_EQ(first.faultNode, 1);
  EXPECT_EQ(m.Chart.Objects()[1]->IsReset, 1);
  EXPECT_EQ(m.Table.ResetCode, 1);
  EXPECT_EQ(m.Chart.CheckChart(), TChartCheck::Ok);
  EXPECT_EQ(ChartErrorMessage(TChartCheck::ResetAssigned), "");
  EXPECT_EQ(ChartErrorMessage(TChartCheck::SeparatedLoop), "The algorithm includes a separated loop");
}

TEST(ChartChecks, MaskStateCodesAndFreeCodes) {
  TMachineModel m;
  SetSignals(m, {}, {"Z"}, 3);
  AddBox(m.Chart, 0, 0, "a", 6);
  AddBox(m.Chart, 100, 0, "b", 0);
  AddBox(m.Chart, 200, 0, "", 1, true).Code = 7;  // ovals keep their field
  ASSERT_TRUE(m.Chart.PrepareFreeStateCode());
  EXPECT_EQ(m.Chart.FreeStateCode, 1);
  m.Signals.StateVars.pop_back();
  m.Chart.MaskStateCodes();
  EXPECT_EQ(m.Chart.Objects()[0]->Code, 2);
  EXPECT_EQ(m.Chart.Objects()[2]->Code, 7);
  EXPECT_EQ(m.Chart.StateCount(), 2);
  EXPECT_EQ(m.Chart.FindStateByCode(2), m.Chart.Objects()[0].get());
  m.Signals.StateVars.pop_back();
  AddBox(m.Chart, 300, 0, "c", 1);
  EXPECT_FALSE(m.Chart.PrepareFreeStateCode());
}
