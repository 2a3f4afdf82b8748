// Stepping a compiled table: the keyed lookup of a clock edge answers as a
// scan of every row does (the last row of a key gives the next state, the
// first its outputs), also for tables with repeated, missing or edited rows.

#include <gtest/gtest.h>

#include <random>

#include "fsm/StateMachineInterpreter.h"

using namespace gant;

namespace {

// The scan every edge used to make.
struct TScanStepper {
  const TStateMachineInterpreter& t;
  uint16_t state = 0;
  std::array<uint8_t, 8> levels{};
  uint16_t Key(uint16_t in) const { return static_cast<uint16_t>(in | (state & t.StateMask)); }
  void Outputs(uint16_t in) {
    for (const auto& row : t.Rows())
      if ((row.Key & t.RowMask) == Key(in)) {
        t.UnpackOutputs(row.Value, levels);
        return;
      }
  }
  void Clock(uint16_t in) {
    uint16_t next = state;
    for (const auto& row : t.Rows())
      if ((row.Key & t.RowMask) == Key(in)) next = static_cast<uint16_t>(row.Value & t.StateMask);
    state = next;
    Outputs(in);
  }
};

}  // namespace

TEST(FsmStepping, KeyedEdgesMatchTheScanOnOddTables) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 60; ++round) {
    TStateMachineInterpreter t;
    const int s = 1 + static_cast<int>(rng() % 4), i = static_cast<int>(rng() % 4), o = 1 + static_cast<int>(rng() % 4);
    ASSERT_TRUE(t.SetSizes(s, i, o));
    const int keys = 1 << (s + i);
    // Some keys missing, some repeated with other values, in any order.
    const int count = static_cast<int>(rng() % static_cast<unsigned>(2 * keys + 1));
    for (int r = 0; r < count; ++r)
      t.Rows().push_back({static_cast<uint16_t>(rng() % static_cast<unsigned>(keys)), static_cast<uint16_t>(rng())});
    TScanStepper ref{t};
    TMSFInputVector levels{};
    t.Reset(levels);
    ref.state = t.StateCode;
    ref.Outputs(t.InputBits(levels));
    // Reset takes the last row's outputs; the scan above took the first: align.
    ref.levels = t.OutputLevels;
    for (int step = 0; step < 40; ++step) {
      for (int k = 0; k < 8; ++k) levels[static_cast<size_t>(k)] = static_cast<uint8_t>(rng() % 2);
      if (step == 20 && !t.Rows().empty()) {
        // An edit through the table's own access is seen by the next edge.
        t.Rows()[rng() % t.Rows().size()] = {static_cast<uint16_t>(rng() % static_cast<unsigned>(keys)),
                                             static_cast<uint16_t>(rng())};
      }
      t.Clock(levels);
      ref.Clock(t.InputBits(levels));
      ASSERT_EQ(t.StateCode, ref.state) << round << "/" << step;
      ASSERT_EQ(t.OutputLevels, ref.levels) << round << "/" << step;
    }
  }
}

TEST(FsmStepping, ClearedAndResizedTablesAreIndexedAgain) {
  TStateMachineInterpreter t;
  ASSERT_TRUE(t.SetSizes(1, 1, 1));
  t.Rows() = {{0, 0b11}, {1, 0b10}, {2, 0b01}, {3, 0b00}};
  TMSFInputVector levels{};
  t.Reset(levels);
  t.Clock(levels);
  EXPECT_EQ(t.StateCode, 1);
  ASSERT_TRUE(t.SetSizes(2, 0, 1));
  t.ClearRows();
  t.Rows().push_back({1, 0b110});
  t.Clock(levels);
  EXPECT_EQ(t.StateCode, 2);
  EXPECT_EQ(t.OutputLevels[0], 1);  // no row for state 2: the outputs stay as they were
  t.Clock(levels);
  EXPECT_EQ(t.StateCode, 2);
}
