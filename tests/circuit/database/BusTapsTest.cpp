// The tap counter on its own: the run of indexes new taps are given in each
// numbering, held within the wire indexes whatever it starts from.

#include <gtest/gtest.h>

#include <vector>

#include "circuit/database/BusTaps.h"

namespace {

using namespace zelk;

TEST(TapCounter, RunsOfNewTapIndexes) {
  struct TCaseType {
    TTapNumbering mode;
    int32_t start;
    std::vector<int32_t> run;
  } cases[] = {
      {TTapNumbering::Up, 0, {1, 2, 3}},
      {TTapNumbering::Up, 61, {62, 63, 63, 63}},
      {TTapNumbering::Down, 2, {1, 0, 0, 0}},
      {TTapNumbering::Down, 63, {62, 61}},
      {TTapNumbering::Zero, 9, {0, 0}},
      // Any positive or negative mode counts one step; a start outside the
      // wire indexes is brought back into them.
      {static_cast<TTapNumbering>(5), 10, {11, 12}},
      {static_cast<TTapNumbering>(-4), 10, {9, 8}},
      {TTapNumbering::Up, -7, {0, 1}},
      {TTapNumbering::Down, 90, {63, 62}},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " from " << c.start);
    TTapCounter counter;
    counter.Mode = c.mode;
    counter.NextIndex = c.start;
    std::vector<int32_t> got;
    for (size_t i = 0; i < c.run.size(); ++i) {
      got.push_back(counter.Next());
      EXPECT_EQ(counter.NextIndex, got.back());
    }
    EXPECT_EQ(got, c.run);
    EXPECT_EQ(counter.Mode, c.mode);  // stepping never changes the numbering
  }
}

}  // namespace
