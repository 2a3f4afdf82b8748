// A microcomputer board in a circuit with the real VEX8 processor model: a
// board window for the tests hosts the processor as the circuit simulator's
// board window does (start-up sequence, lines driven by the circuit, outputs
// read back), and a program counting on its output port A drives a display
// through the simulator's timing mode.

#include <gtest/gtest.h>

#include <algorithm>

#include "SimTestKit.h"
#include "VORPAssembler.h"
#include "VORPDebuggerVEX8.h"

namespace simtest {
namespace {

class Vex8Board : public TOVEX8 {
 public:
  explicit Vex8Board(const std::vector<std::string>& source) {
    cpu_.SetDefaultPortAddresses();
    int32_t instructions = 0, symbols = 0, line = 0;
    uint8_t code = 0;
    loaded_ = assembler_.Assemble("count.vx8", source, nullptr, cpu_, nullptr, instructions, symbols, code, line);
    count_ = instructions;
    cpu_.OnCpuEvent = [this](vex8::TVEX8Debugger&, int32_t flags, const std::string& text) {
      const uint8_t kind = (flags & 0x200) ? 1 : (flags & 0x1000) ? 2 : flags >= 0x10000 ? 3 : 0;
      if (OnMessage) OnMessage(*this, kind, id_, "VEX8", text);
    };
  }
  void SetComponentID(int64_t id) override { id_ = id; }
  void UpdateCaption(const std::string&, const std::string&) override {}
  void SaveWindowsPlacement(TVEX8WindowsPlacement&) override {}
  void RestoreWindowsPlacement(const TVEX8WindowsPlacement&) override {}
  bool LoadFirmware(const TVEX8FirmWare&) override { return loaded_; }
  bool IsProgramLoaded() const override { return loaded_; }
  int32_t GetInstructionCount() const override { return count_; }
  void ApplyViewOption(int) override {}

  void PowerUp() override {
    cpu_.StartUpSequence();
    cpu_.ResetCounters();
    cpu_.DefineState(true, true);
  }
  bool ClockEdge(uint8_t level, bool) override {
    const int32_t flags = cpu_.ClockEdge(level, true);
    if (flags & vex8::evCompleted) ++completed;
    return (flags & vex8::evCompleted) != 0 || flags > 0xFFFF;
  }
  void SetResetLine(uint8_t level, bool) override { cpu_.SetResetLine(level, true); }
  void SetIntLine(uint8_t level) override { cpu_.SetIntLine(level); }
  int32_t SetInputBit(int port, int bit, uint8_t value, bool) override {
    vex8::TPortLevels levels = cpu_.GetPort(port).Levels;
    levels[static_cast<size_t>(bit)] = value;
    cpu_.SetPortLevels(port, levels);
    return vex8::TVEX8Debugger::PortLevelsToByte(levels);
  }
  uint8_t GetOutputPin(int pin) const override {
    switch (pin) {
      case 1: return cpu_.GetResetOutput();
      case 2: return cpu_.GetIntAcknowledge();
      case 3: return cpu_.GetSync();
      case 4: return cpu_.GetClockOutput();
      default: break;
    }
    if (pin >= 5 && pin <= 36) return cpu_.GetPort(vex8::kFirstOutputPort + (pin - 5) / 8).Levels[static_cast<size_t>((pin - 5) % 8)];
    if (pin >= 37 && pin <= 44) return cpu_.GetStrobe(pin - 37);
    return 2;
  }
  int32_t GetCurrentRowIndex() const override { return cpu_.GetCurrentRowIndex(); }

  bool Loaded() const { return loaded_; }
  int completed = 0;

 private:
  vex8::TVEX8Debugger cpu_;
  vex8::TVEX8Assembler assembler_;
  bool loaded_ = false;
  int32_t count_ = 0;
  int64_t id_ = 0;
};

TEST(SimBoard, ProgramCountsOnItsOutputPort) {
  Bench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 30);  // 10 ns
  TDigitComp* high = b.Add(kindHighLevel);
  TDigitComp* leds = b.Add(kindLed4, "OA");
  auto window = std::make_unique<Vex8Board>(std::vector<std::string>{
      "START: LD A,0", "LOOP: OUT (0),A", "  INC A", "  JP LOOP"});
  ASSERT_TRUE(window->Loaded());
  Vex8Board* cpu = window.get();
  window->SetComponentID(board->ID);
  dynamic_cast<TBoardData&>(*board->AuxData).Window = std::move(window);
  // !Reset and !Int held high; output port A bits 0..3 (board pins 44..47) on the display.
  b.Net({{high, 0}, {board, 1}, {board, 2}});
  for (int bit = 0; bit < 4; ++bit) b.Net({{board, 44 + bit}, {leds, bit + 1}});
  b.sim.CompileNetwork();
  b.store.CreateTracks(&b.sim.ObservedList, {{board->ObservedIndex, ~uint64_t{0}}});
  for (int i = 0; i < b.store.GroupCount(); ++i) b.store.InitTracks(i, kInitNew);
  ASSERT_EQ(b.sim.StartSimulationTiming(), kStopNone);
  b.sim.EndTime = 5000000;
  ASSERT_EQ(b.sim.ContinueSimulationTiming(), kStopNone);
  ASSERT_TRUE(b.messages.Entries.empty()) << b.messages.Entries[0].Text;
  EXPECT_GT(cpu->completed, 50);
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
