// The state table built from charts, the ASM table cells and the stepping of
// a compiled table with three-valued inputs.

#include <gtest/gtest.h>

#include "tests/fsm/FsmTestKit.h"
#include "fsm/AsmGrid.h"
#include "tests/common/RecordingHost.h"

using namespace gant;
using namespace fsmtest;

namespace {

// A checked chart and its state table.
void Build(TMachineModel& m, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs, int s,
           const std::vector<TChartNode>& nodes) {
  BuildCheckedChart(m, inputs, outputs, s, nodes);
  if (testing::Test::HasFatalFailure()) return;
  testing_support::TRecordingHost host;
  ASSERT_TRUE(m.PrepareTable(host)) << (host.exceptions.empty() ? "" : host.exceptions[0]);
}

uint16_t Value(const TMachineModel& m, int row) { return m.Table.Rows().at(static_cast<size_t>(row)).Value; }

TMSFInputVector Inputs(std::initializer_list<uint8_t> levels) {
  TMSFInputVector v{};
  size_t k = 0;
  for (uint8_t l : levels) v[k++] = l;
  return v;
}

}  // namespace

TEST(StateTable, RowsFollowTheChart) {
  // S = 2, inputs A, B, outputs Z, Y.
  // a (0, asserts Y) -> b;  b (1) -> A? (B? (0: oval Z -> a, 1: b)) : c;  c (2, asserts Z) -> oval Z -> a.
  TMachineModel m;
  Build(m, {"A", "B"}, {"Z", "Y"}, 2,
        {State("a", 0, 1, {1}, true), State("b", 1, 3), State("c", 2, 6, {0}), Decision("A", 2, 4), Decision("B", 5, 1),
         Oval(0, {0}), Oval(0, {0})});
  ASSERT_EQ(m.Table.TableRowCount(), 16);
  const uint16_t Z = 1 << 3, Y = 1 << 2;
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(Value(m, 0 * 4 + d), 1 | Y) << d;  // straight to b with a's own output
    EXPECT_EQ(Value(m, 2 * 4 + d), 0 | Z) << d;  // Z from c and from the oval counts once
    EXPECT_EQ(Value(m, 3 * 4 + d), 0) << d;      // code 3: no state, default row to the reset state
  }
  EXPECT_EQ(Value(m, 1 * 4 + 0b00), 2);  // A = 0 -> c
  EXPECT_EQ(Value(m, 1 * 4 + 0b01), 2);
  EXPECT_EQ(Value(m, 1 * 4 + 0b10), 0 | Z);  // A = 1, B = 0 -> oval Z -> a
  EXPECT_EQ(Value(m, 1 * 4 + 0b11), 1);      // A = 1, B = 1 -> b
  EXPECT_EQ(m.Table.Rows()[6].Key, 0b1001);
  EXPECT_EQ(m.Table.InputNames[0], "A");
  EXPECT_EQ(m.Table.OutputNames[1], "Y");
  EXPECT_EQ(m.Table.StateNames[2].Name, "c");
  EXPECT_EQ(m.Table.StateNames[2].CodeText, "2");
  EXPECT_EQ(m.Table.ResetCode, 0);
}

TEST(StateTable, RowKeyPutsTheFirstInputHighest) {
  // Inputs A, B (A first), S = 1: row 6 has key 0101b (state 0 ... state 1,
  // inputs 10b) and is decided with A = 1, B = 0.
  TMachineModel m;
  Build(m, {"A", "B"}, {"Z"}, 1,
        {State("s0", 0, 0, {}, true), State("s1", 1, 2), Decision("A", 1, 3), Decision("B", 4, 1), Oval(0, {0})});
  EXPECT_EQ(m.Table.Rows()[6].Key, 0b0101);
  EXPECT_EQ(Value(m, 6), 0 | (1 << 1));
  EXPECT_EQ(Value(m, 7), 1);
  EXPECT_EQ(Value(m, 5), 1);
}

TEST(StateTable, OutputsAssertedEarlierInAChainOfOvalsStay) {
  // s -> oval(Z) -> oval(nothing) -> oval(Y) -> oval(nothing) -> t
  TMachineModel m;
  Build(m, {}, {"Z", "Y"}, 1,
        {State("s", 0, 2, {}, true), State("t", 1, 0), Oval(3, {0}), Oval(4, {}), Oval(5, {1}), Oval(1, {})});
  EXPECT_EQ(Value(m, 0), 1 | (0b11 << 1));
}

TEST(StateTable, ResetCodeKeepsBitsOfAGrownMachine) {
  // The table model starts with two state bits; the reset state needs three.
  TMachineModel m;
  Build(m, {}, {"Z"}, 3, {State("a", 5, 1, {}, true), State("b", 2, 0, {0})});
  EXPECT_EQ(m.Table.ResetCode, 5);
  m.Table.TableValid = 1;
  std::vector<uint8_t> image;
  ASSERT_TRUE(m.Table.SaveToBytes(image));
  TStateMachineInterpreter t;
  ASSERT_EQ(t.LoadFromStream(image, "grown", TLoadScope::Whole), TLoadResult::Ok);
  t.Reset(Inputs({}));
  EXPECT_EQ(t.GetState(), 5);
  EXPECT_TRUE(t.Clock(Inputs({})));
  EXPECT_EQ(t.GetState(), 2);
  EXPECT_EQ(t.OutputLevels[0], 1);
}

TEST(StateTable, AWalkThatCannotEndIsAnError) {
  // Built by hand: a decision whose branch 1 has no line once analysed.
  TMachineModel m;
  SetSignals(m, {"A"}, {"Z"}, 1);
  TObjRecord& s = AddBox(m.Chart, 0, 0, "s", 0);
  s.IsReset = 1;
  AddDecision(m.Chart, 0, 40, "A");  // entry (20, 40), exit 0 (20, 80), exit 1 (40, 60)
  AddLine(m.Chart, 20, 20, 20, 40);
  AddLine(m.Chart, 20, 80, 20, 100);
  AddLine(m.Chart, 20, 100, -20, 100);
  AddLine(m.Chart, -20, 100, -20, -20);
  AddLine(m.Chart, -20, -20, 20, -20);
  AddLine(m.Chart, 20, -20, 20, 0);
  m.Chart.AnalyzeChart();
  testing_support::TRecordingHost host;
  EXPECT_FALSE(m.PrepareTable(host));
  ASSERT_EQ(host.exceptions.size(), 1u);
  EXPECT_EQ(host.exceptions[0],
            "TSimMSF.PreparaTabella\r\nTPrendi.RecuperaStato_Succ\r\n"
            "Internal Error: it is impossible to create the ASM Table!");
  EXPECT_TRUE(m.Table.Rows().empty());
}

TEST(StateTable, AsmGridCells) {
  TMachineModel m;
  Build(m, {"A", "LONGNAME"}, {"Z", " Y "}, 2, {State("a", 0, 1, {1}, true), State("b", 3, 2), Decision("A", 0, 1)});
  TAsmGridModel g(m.Table, m.Signals);
  EXPECT_EQ(g.ColumnCount(), 7);
  EXPECT_EQ(g.RowCount(), 17);
  EXPECT_EQ(g.Cell(1, 0), "A");
  EXPECT_EQ(g.Cell(2, 0), "LONGNA");
  EXPECT_EQ(g.Cell(3, 0), "State");
  EXPECT_EQ(g.Cell(5, 0), " Y ");
  EXPECT_EQ(g.Cell(6, 0), "Next State");
  // Row 15: state 11b, inputs 11b: A = 1 -> b, nothing asserted.
  EXPECT_EQ(g.Cell(0, 16), "16");
  EXPECT_EQ(g.Cell(1, 16), "1");
  EXPECT_EQ(g.Cell(3, 16), "11");
  EXPECT_EQ(g.Cell(6, 16), "11");
  // Row 0: state a asserts Y and goes to b.
  EXPECT_EQ(g.Cell(4, 1), "0");
  EXPECT_EQ(g.Cell(5, 1), "1");
  EXPECT_EQ(g.Cell(6, 1), "11");
  EXPECT_EQ(g.ColumnWidth(0), 30);
  EXPECT_EQ(g.ColumnWidth(3), 100);
  EXPECT_EQ(g.GridHeight(), 18 * 24);
  EXPECT_EQ(g.GridWidth(), 4 * 50 + 350);
}

// Stepping of the compiled table by the circuit simulator's block.
TEST(Stepping, ResetClockAndOutputs) {
  TStateMachineInterpreter t;
  ASSERT_TRUE(t.SetSizes(2, 2, 2));
  t.ResetCode = 1;
  auto& rows = t.Rows();
  // state 1, inputs (1, 0) -> key 1 | 10b << 2
  rows.push_back({0b1001, 2 | (0b01 << 2)});  // next 2, output level 0 = 1
  rows.push_back({0b1001, 3 | (0b10 << 2)});  // same key: the last gives the next state
  rows.push_back({0b1011, 0 | (0b11 << 2)});  // state 3, inputs (1, 0)
  rows.push_back({0b1011, 0 | (0b00 << 2)});  // same key: the first gives the outputs
  rows.push_back({0b0001, 1 | (0b10 << 2)});  // state 1, inputs (0, 0)
  rows.push_back({0b0100, 0 | (0b11 << 2)});  // state 0, inputs (0, 1)

  const TMSFInputVector tenTwo = Inputs({1, 0});
  EXPECT_EQ(t.InputBits(tenTwo), 0b1000);
  EXPECT_EQ(t.InputBits(Inputs({2, 1})), 0b0100);  // unknown counts as 0
  EXPECT_EQ(t.InputBits(Inputs({3, 3})), 0);

  t.ForceUndefined();
  EXPECT_EQ(t.GetState(), -1);
  EXPECT_EQ(t.OutputLevels[0], 2);
  EXPECT_EQ(t.OutputLevels[1], 2);
  EXPECT_FALSE(t.Clock(tenTwo));  // before the first reset nothing happens
  EXPECT_EQ(t.GetState(), -1);
  EXPECT_TRUE(t.UpdateOutputs(Inputs({0, 1})));  // undefined: the matching row gives 2s
  EXPECT_EQ(t.OutputLevels[0], 2);

  t.Reset(Inputs({0, 2}));
  EXPECT_EQ(t.GetState(), 1);
  EXPECT_EQ(t.OutputLevels[0], 0);
  EXPECT_EQ(t.OutputLevels[1], 1);

  EXPECT_TRUE(t.Clock(tenTwo));
  EXPECT_EQ(t.GetState(), 3);
  EXPECT_EQ(t.OutputLevels[0], 1);  // first row of key 1011b
  EXPECT_EQ(t.OutputLevels[1], 1);

  // No row for state 3 with inputs (0, 1): state and outputs stay.
  EXPECT_FALSE(t.Clock(Inputs({0, 1})));
  EXPECT_EQ(t.GetState(), 3);
  EXPECT_EQ(t.OutputLevels[0], 1);
  EXPECT_EQ(t.OutputLevels[1], 1);
  EXPECT_FALSE(t.UpdateOutputs(Inputs({0, 1})));

  t.Reset(tenTwo);
  EXPECT_EQ(t.GetState(), 1);
  EXPECT_EQ(t.OutputLevels[0], 0);  // the last row of key 1001b wins at reset
  EXPECT_EQ(t.OutputLevels[1], 1);
}
