/*
 * Checks the group of tracks that TItemManager makes for one component: which tracks a kind gets,
 * what they hold at first, and what clearing, refreshing and observing do to them. Most tests add
 * a component to the fixture, build a group from its index, and call InitTracks before adding
 * edges, since that call supplies the first items. Components with several bits have a combined
 * integer track at 0, which is worked out from the bit tracks behind it. The last test checks that
 * a state machine passes its own signal names to its tracks.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"
#include "circuit/database/AuxData.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {
namespace {

using testing_timing::Edges;
using testing_timing::TEdgeList;
using testing_timing::TMachineRecord;
using testing_timing::TObservedFixture;
using testing_timing::TValueList;
using testing_timing::Values;

std::vector<std::string> TrackNames(const TItemManager& group) {
  std::vector<std::string> names;
  for (int t = 0; t < group.TrackCount(); ++t) names.push_back(group.Track(t)->Name());
  return names;
}

TEST(ItemManager, TracksByKind) {
  TObservedFixture fx;
  // A kind with several bits gets the combined track first, under the component's own name, then
  // one track per bit from the lowest up. A kind with one signal has just the first track.
  const struct {
    uint8_t kind;
    std::vector<std::string> names;
  } cases[] = {
      {kKindClock, {"C"}},
      {kKindSwitch, {"C"}},
      {kKindDip4, {"C", "Sw 0", "Sw 1", "Sw 2", "Sw 3"}},
      {kKindDip8Bus, {"C", "Sw 0", "Sw 1", "Sw 2", "Sw 3", "Sw 4", "Sw 5", "Sw 6", "Sw 7"}},
      {kKindBitDisplay, {"C"}},
      {kKindLed4Bus, {"C", "Led 0", "Led 1", "Led 2", "Led 3"}},
      {kKindHex1, {"C", "Hex 0", "Hex 1", "Hex 2", "Hex 3"}},
      {kKindHex2, {"C", "Low 0", "Low 1", "Low 2", "Low 3", "High 0", "High 1", "High 2", "High 3"}},
      {kKindLegacyHex, {"C", "Hex 0", "Hex 1", "Hex 2", "Hex 3"}},
      {kKindTimer, {"C"}},
  };
  // The components pile up in one fixture, so each group has a different index, and the owner
  // check would catch a group that always took the first component.
  for (const auto& c : cases) {
    const int index = fx.Add(c.kind, "C");
    TItemManager group(&fx.List, 0, 0, index);
    EXPECT_EQ(TrackNames(group), c.names) << int(c.kind);
    for (int t = 0; t < group.TrackCount(); ++t) {
      EXPECT_EQ(group.Track(t)->TrackNumber(), t);
      EXPECT_EQ(group.Track(t)->OwnerIndex(), index);
    }
  }
  // A machine with 3 inputs and 2 outputs.
  const int fsm = fx.Add(kKindFSM, "M");
  // The sizes must be in place before the group is built, because the constructor takes the number
  // of tracks from them.
  fx.Components.back()->AuxData = std::make_unique<TMachineRecord>(3, 2);
  TItemManager machine(&fx.List, 0, 0, fsm);
  // Three fixed tracks (state, clock, reset), 3 inputs and 2 outputs make 8.
  EXPECT_EQ(machine.TrackCount(), 8);
  EXPECT_EQ(machine.Track(0)->Name(), "State");
  EXPECT_EQ(machine.Track(1)->Name(), "CK");
  EXPECT_EQ(machine.Track(2)->Name(), "!Reset");
  EXPECT_EQ(machine.StateMachineInputs(), 3);
  // The board's 24 tracks.
  const int micro = fx.Add(kKindMicro, "B");
  TItemManager board(&fx.List, 0, 0, micro);
  // An assertion rather than an expectation, because the lines below reach up to track 23.
  ASSERT_EQ(board.TrackCount(), 24);
  EXPECT_EQ(board.Track(0)->Name(), "Clock");
  EXPECT_EQ(board.Track(1)->Name(), "Instruction Code");
  EXPECT_EQ(board.Track(12)->Name(), "IC Port");
  EXPECT_EQ(board.Track(23)->Name(), "wD (OD)");
}

TEST(ItemManager, FirstItems) {
  TObservedFixture fx;
  const int dip = fx.Add(kKindDip4, "D", 5);
  TItemManager group(&fx.List, 0, 0, dip);
  group.InitTracks(TTrackInit::New);
  EXPECT_EQ(Values(*group.Track(0)), (TValueList{{kInitialItemTime, 5}}));
  // The initial value 5 is binary 0101, so switches 0 and 2 start high and 1 and 3 low.
  const int expected[] = {tvHigh, tvLow, tvHigh, tvLow};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(group.Track(i + 1)->Cluster(0)->Code, expected[i]) << "Sw " << i;

  // LED arrays and every hex display start unknown, the legacy one too.
  for (uint8_t kind : {kKindLed8, kKindHex2Bus, kKindLegacyHex}) {
    const int index = fx.Add(kind, "L");
    TItemManager leds(&fx.List, 0, 0, index);
    leds.InitTracks(TTrackInit::AfterClear);
    // An integer track shows an unknown value as -1, while its bit tracks use tvUnknown.
    EXPECT_EQ(Values(*leds.Track(0)), (TValueList{{kInitialItemTime, -1}})) << int(kind);
    for (int t = 1; t < leds.TrackCount(); ++t) EXPECT_EQ(leds.Track(t)->Cluster(0)->Code, tvUnknown) << int(kind);
  }

  // A clock is generated; a board's clock too, its other tracks start unknown.
  const int clock = fx.Add(kKindClock, "Ck");
  TItemManager ck(&fx.List, 0, 0, clock);
  ck.InitTracks(TTrackInit::New);
  EXPECT_EQ(ck.Track(0)->ListKind(), TListKind::Clock);
  const int micro = fx.Add(kKindMicro, "B");
  TItemManager board(&fx.List, 0x3F, 0, micro);
  board.InitTracks(TTrackInit::New);
  EXPECT_EQ(board.Track(0)->ListKind(), TListKind::Clock);
  EXPECT_EQ(board.Track(1)->ListKind(), TListKind::Integer);
  EXPECT_EQ(board.Track(2)->ListKind(), TListKind::Wave);
  EXPECT_EQ(board.Track(8)->ListKind(), TListKind::Integer);
  // Mask 0x3F has only bits 0 to 5 set, yet track 7 records: on a board the mask bits do not count
  // the tracks one by one.
  EXPECT_TRUE(board.Track(7)->RecordingOn());
  EXPECT_FALSE(board.Track(9)->RecordingOn());

  // Mode 1 leaves a track with edges alone; mode 2 leaves inputs alone.
  const int sw = fx.Add(kKindSwitch, "S", 0);
  TItemManager s(&fx.List, 0, 0, sw);
  s.InitTracks(TTrackInit::New);
  s.Track(0)->AddInputTransition(tvHigh, 100);
  // Alters only the component's entry; the track picks the new level up when an InitTracks call
  // allows it.
  fx.Entry(sw).InitialValue = 1;
  s.InitTracks(TTrackInit::Refresh);
  EXPECT_EQ(Edges(*s.Track(0)), (TEdgeList{{kInitialItemTime, 0}, {100, 1}}));
  // With the edge gone only the first item is left. AfterClear still keeps the old low level
  // because this is an input, whereas Refresh now has no edges to protect and takes the new level,
  // high.
  s.Track(0)->TruncateAfter(1);
  s.InitTracks(TTrackInit::AfterClear);
  EXPECT_EQ(s.Track(0)->Cluster(0)->Code, tvLow);
  s.InitTracks(TTrackInit::Refresh);
  EXPECT_EQ(s.Track(0)->Cluster(0)->Code, tvHigh);
}

TEST(ItemManager, IntegerTrackFromBitTracks) {
  TObservedFixture fx;
  const int dip = fx.Add(kKindDip4, "D", 0);
  TItemManager group(&fx.List, 0, 0, dip);
  group.InitTracks(TTrackInit::New);
  group.Track(1)->AddInputTransition(tvHigh, 100);
  group.Track(2)->AddInputTransition(tvHigh, 100);  // the same time: one value
  group.Track(3)->AddInputTransition(tvUnknown, 200);
  group.Track(1)->AddInputTransition(tvLow, 300);
  group.UpdateIntegerTrack(0, 4);
  // At 100 two bits go high together, giving one item of value 1 + 2 = 3. From 200 on track 3 is
  // unknown, which makes the whole value -1. The change at 300 still gets its own item although
  // the value stays -1.
  EXPECT_EQ(Values(*group.Track(0)), (TValueList{{kInitialItemTime, 0}, {100, 3}, {200, -1}, {300, -1}}));

  // Against a direct evaluation on random waves.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    const int index = fx.Add(kKindDip8, "D8", static_cast<int32_t>(rng() % 256));
    TItemManager eight(&fx.List, 0, 0, index);
    eight.InitTracks(TTrackInit::New);
    for (int b = 1; b <= 8; ++b) {
      TSignalList& track = *eight.Track(b);
      int64_t t = 0;
      uint8_t level = static_cast<uint8_t>(track.Cluster(0)->Code);
      for (int e = static_cast<int>(rng() % 6); e > 0; --e) {
        // Each step is 1, 11, 21 or 31, so times on one track strictly increase, while edges of
        // different bits can still meet at one time.
        t += 1 + static_cast<int64_t>(rng() % 4) * 10;
        // About one edge in nine goes to unknown; the others invert the level before them.
        level = rng() % 9 == 0 ? tvUnknown : TraceValueCode(NotTraceValue(TraceValueFromCode(level)));
        track.AddInputTransition(level, t);
      }
    }
    eight.UpdateIntegerTrack(0, 8);
    std::vector<int64_t> times;
    for (int b = 1; b <= 8; ++b)
      for (int64_t i = 0; i < eight.Track(b)->Count(); ++i) times.push_back(eight.Track(b)->EntryTime(i));
    // The times of all eight tracks, first items included, are merged without duplicates, as each
    // distinct time has to give exactly one item.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    TValueList expected;
    for (int64_t t : times) {
      int32_t value = 0;
      // Goes from the highest bit down, doubling as it goes: high on tracks 1 and 3 only gives 1,
      // then 2, then 5. Once an unknown bit has made the value -1, the test for a negative value
      // keeps it there.
      for (int b = 8; b >= 1; --b) {
        int64_t at;
        // Finds the item in force at t, so a bit without an edge at that time adds the level it
        // already had.
        eight.Track(b)->FindCluster(t, at);
        const uint8_t code = static_cast<uint8_t>(eight.Track(b)->Cluster(at)->Code);
        value = (value < 0 || code > tvHigh) ? -1 : value * 2 + code;
      }
      expected.emplace_back(t, value);
    }
    EXPECT_EQ(Values(*eight.Track(0)), expected) << round;
  }
}

TEST(ItemManager, ResultsClearWhileInputsStay) {
  TObservedFixture fx;
  const int sw = fx.Add(kKindSwitch, "S", 0);
  const int leds = fx.Add(kKindLed4, "L");
  TItemManager input(&fx.List, 0, 0, sw);
  TItemManager output(&fx.List, 0, 0, leds);
  input.InitTracks(TTrackInit::New);
  output.InitTracks(TTrackInit::New);
  input.Track(0)->AddInputTransition(tvHigh, 100);
  output.Track(1)->AddRecordedEdge(tvHigh, 120);
  output.Track(0)->AddIntegerItem(1, 120);
  EXPECT_EQ(output.LastTime(), 120);
  EXPECT_FALSE(output.IsEmpty());
  input.ClearResults();
  output.ClearResults();
  EXPECT_EQ(input.Track(0)->Count(), 2);
  // Clearing an output removes its first item as well, so InitTracks has to follow before the
  // track can be used again.
  EXPECT_EQ(output.Track(0)->Count(), 0);
  EXPECT_EQ(output.Track(1)->Count(), 0);
  input.InitTracks(TTrackInit::AfterClear);
  output.InitTracks(TTrackInit::AfterClear);
  EXPECT_EQ(Edges(*input.Track(0)), (TEdgeList{{kInitialItemTime, 0}, {100, 1}}));
  EXPECT_EQ(Edges(*output.Track(1)), (TEdgeList{{kInitialItemTime, tvUnknown}}));
  // The first items do not count: a group is empty when nothing follows them.
  EXPECT_TRUE(output.IsEmpty());
  input.FreeInputItems();
  EXPECT_EQ(input.Track(0)->Count(), 0);
}

TEST(ItemManager, NextBitChange) {
  TObservedFixture fx;
  const int dip = fx.Add(kKindDip4, "D", 0);
  TItemManager group(&fx.List, 0, 0, dip);
  group.InitTracks(TTrackInit::New);
  group.Track(1)->AddInputTransition(tvHigh, 300);
  group.Track(3)->AddInputTransition(tvHigh, 200);
  group.Track(3)->AddInputTransition(tvLow, 500);
  // The edges lie at 200, 300 and 500, and the answer is the time one before the next edge.
  // Feeding each answer back in steps through them: 0 gives 199, 199 moves past the edge at 200 to
  // 299, 299 gives 499, and 499 gives -1 because no edge is left.
  const struct { int64_t from, stop; } cases[] = {{0, 199}, {199, 299}, {250, 299}, {299, 499}, {499, -1}};
  for (const auto& c : cases) EXPECT_EQ(group.NextBitChangeTime(1, 4, c.from), c.stop) << c.from;
}

// Keeps the last mask it was given, so that the test can see what the group passes on.
class TMaskHolder : public TTrackMaskHolder {
 public:
  void SetObservedMask(uint64_t mask) override { Mask = mask; }
  uint64_t Mask = 0;
};

TEST(ItemManager, ObservedMasks) {
  TObservedFixture fx;
  const int fsm = fx.Add(kKindFSM, "M");
  fx.Components.back()->AuxData = std::make_unique<TMachineRecord>(2, 2);
  TItemManager machine(&fx.List, 0xFFFFFFFF, 0xFFFFFFFF, fsm);
  machine.InitTracks(TTrackInit::New);
  for (int t = 0; t < machine.TrackCount(); ++t) EXPECT_TRUE(machine.Track(t)->RecordingOn()) << t;
  TMaskHolder holder;
  // Outputs (bits 16 and 17) off.
  machine.SetMSFObservedMask(&holder, 0x33);
  EXPECT_EQ(holder.Mask, 0x33u);
  EXPECT_EQ(machine.ObservedMask(), 0x33u);
  EXPECT_TRUE(machine.Track(4)->RecordingOn());
  EXPECT_FALSE(machine.Track(5)->RecordingOn());
  EXPECT_FALSE(machine.Track(6)->RecordingOn());
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

TEST(ItemManager, StateMachineTracksTakeTheMachineNames) {
  TObservedFixture fx;
  const int fsm = fx.Add(kKindFSM, "M");
  auto data = std::make_unique<TFSMBlockData>();
  data->Interpreter = std::make_unique<gant::TStateMachineInterpreter>();
  // The reference stays valid after data is moved into the component: the move hands over
  // ownership, and the interpreter keeps its address. The pointer comparison at the end relies on
  // that.
  gant::TStateMachineInterpreter& machine = *data->Interpreter;
  ASSERT_TRUE(machine.SetSizes(2, 3, 2));
  machine.InputNames[0] = "Go";
  machine.InputNames[1] = "Stop";
  machine.InputNames[2] = "!Hold";
  machine.OutputNames[0] = "Run";
  machine.OutputNames[1] = "Done";
  fx.Components.back()->AuxData = std::move(data);
  // Built only now, because the constructor already reads the names from the interpreter.
  TItemManager group(&fx.List, 0, 0, fsm);
  EXPECT_EQ(TrackNames(group),
            (std::vector<std::string>{"State", "CK", "!Reset", "Go", "Stop", "!Hold", "Run", "Done"}));
  EXPECT_EQ(group.Track(4)->GetStateMachine(), &machine);
  EXPECT_EQ(group.Track(4)->GetMicroComputer(), nullptr);
}

}  // namespace
}  // namespace zelk
