// A microcomputer board in a circuit with the real VEX8 processor model
// (start-up sequence, lines driven by the circuit, outputs read back): a
// program counting on its output port A drives a display through the
// simulator's timing mode.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/circuit/simulation/SimTestKit.h"
#include "circuit/database/VEX8Board.h"
#include "micro/Vex8Cpu.h"

namespace simtest {
namespace {

// The circuit's board with a program given as lines.
class TVex8Board : public TVEX8CircuitBoard {
 public:
  explicit TVex8Board(const std::vector<std::string>& source) { LoadFirmware(BoardFirmware(source, "count.vx8")); }
  bool Loaded() const { return IsProgramLoaded(); }
};

TEST(SimBoard, ProgramCountsOnItsOutputPort) {
  TBench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 30);  // 10 ns
  TDigitComp* high = b.Add(kindHighLevel);
  TDigitComp* leds = b.Add(kindLed4, "OA");
  auto window = std::make_unique<TVex8Board>(
      std::vector<std::string>{"START: LD A,0", "LOOP: OUT (0),A", "  INC A", "  JP LOOP"});
  ASSERT_TRUE(window->Loaded());
  TVex8Board* cpu = window.get();
  window->SetComponentID(board->ID);
  dynamic_cast<TBoardData&>(*board->AuxData).Window = std::move(window);
  // !Reset and !Int held high; output port A bits 0..3 (board pins 44..47) on the display.
  b.Net({{high, 0}, {board, 1}, {board, 2}});
  for (int bit = 0; bit < 4; ++bit) b.Net({{board, 44 + bit}, {leds, bit + 1}});
  b.sim.CompileNetwork();
  b.store.CreateTracks(&b.sim.ObservedList, {{board->ObservedIndex, ~uint64_t{0}}});
  for (int i = 0; i < b.store.GroupCount(); ++i) b.store.InitTracks(i, TTrackInit::New);
  ASSERT_EQ(b.sim.StartSimulationTiming(), TStopState::None);
  b.sim.EndTime = 5000000;
  ASSERT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None);
  ASSERT_TRUE(b.messages.Entries.empty()) << b.messages.Entries[0].Text;
  EXPECT_GT(static_cast<int>(cpu->CompletedEdges), 50);
  // The display shows the port's power-up level 0 (5000 ps after time 0),
  // then counts 1, 2, ... once per loop of 25 clock cycles.
  std::vector<std::pair<int64_t, int32_t>> values = TrackValues(b.store.Track(leds->ObservedIndex, 0));
  ASSERT_GT(values.size(), 10u);
  values.erase(values.begin());  // the start value
  EXPECT_EQ(values[0], (std::pair<int64_t, int32_t>{5000, 0}));
  int32_t expected = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].second, expected) << "at " << values[i].first;
    if (i > 1) {
      EXPECT_EQ(values[i].first - values[i - 1].first, 25 * 10000) << i;
    }
    expected = (expected + 1) % 16;
  }
  // The board's own tracks: instruction rows at every fetch, port OA values.
  const auto rows = TrackValues(b.store.Track(board->ObservedIndex, 1));

  ASSERT_GT(rows.size(), 6u);
  // The reset at power-up (-1), then LD A,0 after the start-up sequence of
  // 17 half periods, then the loop's three rows.
  EXPECT_EQ(rows[1], (std::pair<int64_t, int32_t>{0, -1}));
  EXPECT_EQ(rows[2], (std::pair<int64_t, int32_t>{85000, 0}));
  EXPECT_EQ(rows[3].second, 1);
  EXPECT_EQ(rows[4].second, 2);
  EXPECT_EQ(rows[5].second, 3);
  EXPECT_EQ(rows[6].second, 1);
  // Port OA holds the whole count, recorded at the time its lines reach the
  // circuit: the display shows its low four bits at the same times.
  const auto port = TrackValues(b.store.Track(board->ObservedIndex, 16));
  for (size_t i = 1; i < values.size(); ++i) {
    const auto at = std::find_if(port.begin(), port.end(), [&](const auto& p) { return p.first == values[i].first; });
    ASSERT_NE(at, port.end()) << values[i].first;
    EXPECT_EQ(at->second, static_cast<int32_t>(i)) << values[i].first;
  }
}

}  // namespace
}  // namespace simtest
