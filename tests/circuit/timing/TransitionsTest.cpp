/*
 * Tests the store that keeps the signal tracks of a circuit's components: scanning input edges,
 * recording results, editing with undo and redo, and reading tracks back through cursor, search,
 * paint and listing calls. Each test adds components to a fixture, attaches machine data where
 * needed, and then builds the store, which lays out tracks addressed by component index and track
 * number. Edits write to the tracks and also to the fixture's component entries, so the tests
 * check both sides. A track begins with an initial item at kInitialItemTime, so a count of 2 means
 * one recorded change. Times are in picoseconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"

namespace zelk {
namespace {

using testing_timing::Edges;
using testing_timing::TEdgeList;
using testing_timing::TMachineRecord;
using testing_timing::TObservedFixture;
using testing_timing::TValueList;
using testing_timing::Values;
using testing_timing::WaveImage;

// Hears the observed mask an edit hands to the component's record.
struct TMaskHolder : TTrackMaskHolder {
  // Applying, undoing and redoing a traced-tracks edit all report here through the record's
  // TrackRecord pointer, so Mask shows the last mask handed over.
  void SetObservedMask(uint64_t mask) override { Mask = mask; }
  uint64_t Mask = 0;
};

// A store over a fixture, every track initialised as before a run.
struct TStore {
  // Declared before the store, so it is destroyed after it. The store works on this component list
  // and its edits change the entries in it.
  TObservedFixture fx;
  TTransitions store;
  // Call this once every component has been added and its AuxData set, because the tracks are laid
  // out from the list as it stands now. The optional masks choose which tracks of a machine or
  // board record.
  void Build(const std::vector<TTrackMaskRecord>& masks = {}) {
    store.SetPageShift(2);
    store.CreateTracks(&fx.List, masks);
    // Puts the first item on the tracks of each component. The expected lists in the tests start
    // with that item, and their counts include it.
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  }
};

using TEventType = std::tuple<int64_t, int, int, int>;  // time, component, track, value

// Collects a whole scan by alternating two calls: NextInputTime announces a time, then
// GetNextInputEvent hands out the events of that time until it returns false. Note the argument
// order, end before start. The window leaves out start and includes end, and a negative time ends
// the scan.
std::vector<TEventType> RunScan(TTransitions& store, int64_t end, int64_t start) {
  std::vector<TEventType> events;
  store.StartInputScan(end, start);
  for (int64_t t = store.NextInputTime(); t >= 0; t = store.NextInputTime()) {
    TInputEvent event;
    int handed = 0;
    while (store.GetNextInputEvent(event)) {
      EXPECT_EQ(event.Time, t);
      events.emplace_back(event.Time, event.ComponentIndex, event.TrackNumber, event.Value);
      ++handed;
    }
    // An announced time must bring at least one event; a time without events would mean the scan
    // stopped for nothing.
    EXPECT_GT(handed, 0);
    // Stops a scan that never reaches its end, so that a fault shows up as a failed comparison and
    // not as a hanging test.
    if (events.size() > 100000) break;
  }
  return events;
}

TEST(TransitionStore, ClocksOfOnePeriodGiveTheirEdgesTogether) {
  TStore s;
  s.fx.Add(kKindClock, "A", 0, 0);  // 1 ns, starting low
  s.fx.Add(kKindClock, "B", 1, 0);  // 1 ns, starting high
  s.Build();
  const auto events = RunScan(s.store, 2000, 0);
  // A period of 1000 has an edge each 500. At 500 the low clock rises while the high one falls,
  // and events of the same time come in component order.
  EXPECT_EQ(events, (std::vector<TEventType>{{500, 0, 0, 1},
                                             {500, 1, 0, 0},
                                             {1000, 0, 0, 0},
                                             {1000, 1, 0, 1},
                                             {1500, 0, 0, 1},
                                             {1500, 1, 0, 0},
                                             {2000, 0, 0, 0},
                                             {2000, 1, 0, 1}}));
  // A start on an edge hands over the next one first; the end is inclusive.
  const auto later = RunScan(s.store, 1500, 1000);
  EXPECT_EQ(later, (std::vector<TEventType>{{1500, 0, 0, 1}, {1500, 1, 0, 0}}));
  // After 1000 the next edge is at 1500, so an end of 1499 leaves the window empty by a single
  // picosecond.
  EXPECT_TRUE(RunScan(s.store, 1499, 1000).empty());
}

TEST(TransitionStore, EventsWaitForTheirAnnouncedTime) {
  TStore s;
  s.fx.Add(kKindSwitch, "S", 0);
  s.Build();
  s.store.Track(0, 0)->AddInputTransition(tvHigh, 100);
  ASSERT_TRUE(s.store.StartInputScan(1000, 0));
  TInputEvent event;
  EXPECT_FALSE(s.store.GetNextInputEvent(event));  // nothing announced yet
  // Announcing 100 is what releases the event; the same GetNextInputEvent call returned false just
  // before.
  EXPECT_EQ(s.store.NextInputTime(), 100);
  ASSERT_TRUE(s.store.GetNextInputEvent(event));
  EXPECT_EQ(event.Component, s.fx.Components[0].get());
  EXPECT_EQ(event.Value, tvHigh);
  EXPECT_FALSE(s.store.GetNextInputEvent(event));
  // With its only edge handed out, the scan reports the end as -1.
  EXPECT_EQ(s.store.NextInputTime(), -1);
}

// The scan against a plain merge of every input edge in the window.
TEST(TransitionStore, InputScanMatchesASortedMerge) {
  // The fixed seed gives the same rounds on each run, so a failure can be repeated from the round
  // number printed with it.
  std::mt19937 rng(11);
  for (int round = 0; round < 10; ++round) {
    TStore s;
    const int kinds[] = {kKindSwitch, kKindDip4, kKindClock, kKindPushButton, kKindDip8Bus, kKindBitDisplay};
    // Starts each component at 0 or 1. The last argument is the clock rate index, which the
    // expected clock edges look up again as ClockRates[10].
    for (int kind : kinds) s.fx.Add(static_cast<uint8_t>(kind), "C", static_cast<int32_t>(rng() % 2), 10);
    s.Build();
    std::vector<TEventType> expected;
    const int64_t start = static_cast<int64_t>(rng() % 3000), end = start + 4000;
    for (int c = 0; c < s.store.GroupCount(); ++c) {
      TItemManager& group = *s.store.Group(c);
      for (int t = 0; t < group.TrackCount(); ++t) {
        TSignalList& track = *group.Track(t);
        if (group.Kind() == kKindClock) {
          // A clock holds no stored edges, so the expected ones are computed from its period: edge
          // n falls at n times half a period.
          const int64_t half = ClockRates[10].Period / 2;
          // Begins with the first edge strictly after start. With a half period of 500 and a start
          // of 1000, n is 1000 / 500 + 1 = 3, giving 1500. The level is the starting level flipped
          // on odd n, so a clock starting low is high after edge 1.
          for (int64_t n = start / half + 1; n * half <= end; ++n)
            expected.emplace_back(n * half, c, t, (s.fx.Entry(c).InitialValue & 1) ^ static_cast<int>(n & 1));
          continue;
        }
        // Whole-value tracks and outputs are not inputs. The display still gets an edge at 50,
        // which the scan has to leave out even when it lies inside the window.
        if (!group.IsInputTrack(t)) {
          if (group.Kind() == kKindBitDisplay) track.AddRecordedEdge(tvHigh, 50);  // outputs take no part
          continue;
        }
        // Starts from the level of the track's initial entry, so that the first edge added is a
        // real change.
        uint8_t level = static_cast<uint8_t>(track.Cluster(0)->Code);
        int64_t time = 0;
        for (int e = 0; e < 12; ++e) {
          // Steps of 1, 251, 501 or 751 keep times rising within a track, while the coarse grid
          // makes edges on different tracks often share a time. Those ties are what test the order
          // of simultaneous events.
          time += static_cast<int64_t>(rng() % 4) * 250 + 1;
          // Flips the level by way of the trace value, because the NOT works on trace values and
          // not on stored codes.
          level = TraceValueCode(NotTraceValue(TraceValueFromCode(level)));
          track.AddInputTransition(level, time);
          // Edges outside the window are still added to the track, so the scan has to skip those
          // up to start and stop after end.
          if (time > start && time <= end) expected.emplace_back(time, c, t, level);
        }
      }
    }
    // Tuples compare by time, then component, then track. This is the order required of the scan
    // when several edges share a time.
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ(RunScan(s.store, end, start), expected) << round;
  }
}

TEST(TransitionStore, Recorders) {
  TStore s;
  s.fx.Add(kKindFSM, "M");
  // Must be set before Build, because the number of inputs decides where the output tracks lie:
  // output 0 is on track 5 with 2 inputs, and on track 4 with 1 input in a later test.
  s.fx.Components.back()->AuxData = std::make_unique<TMachineRecord>(2, 3);
  s.fx.Add(kKindMicro, "B");
  s.fx.Add(kKindLed4, "L");
  s.fx.Add(kKindBitDisplay, "O");
  s.Build({{0, ~uint64_t{0}}, {1, ~uint64_t{0}}});
  TTransitionItem item;
  TPenPoints pen;
  // One prepared high edge at 100 serves all the recorders that take an item and a pen.
  InitWaveItem(TTraceValue::High, item, pen, 100);

  // A machine with 2 inputs records its output 0 on track 5.
  s.store.RecordMSFOutput(0, 0, 100, tvHigh, 2);
  EXPECT_EQ(s.store.Track(0, 5)->Count(), 2);
  s.store.RecordMSFInput(0, 8, item, pen);  // the clock
  EXPECT_EQ(s.store.Track(0, 1)->Count(), 2);
  s.store.RecordMSFInput(0, 2, item, pen);  // no third input: nothing
  // Track 5 belongs to output 0. Its unchanged count shows that the refused input did not spill
  // over into the outputs.
  EXPECT_EQ(s.store.Track(0, 5)->Count(), 2);
  s.store.RecordMSFState(0, 3, 100);
  EXPECT_EQ(Values(*s.store.Track(0, 0)), (TValueList{{kInitialItemTime, -1}, {100, 3}}));

  // A port write on port 5 (OB) goes to track 18; strobes and signals by code.
  s.store.RecordMicroPort(1, 5, 100, 0x3C);
  EXPECT_EQ(Values(*s.store.Track(1, 18)), (TValueList{{kInitialItemTime, -1}, {100, 0x3C}}));
  // Port p records on track 8 + 2p and its strobe on the track after it. Strobe codes start at 37
  // for port 0, so code 38 is port 1 and lands on 8 + 2 + 1 = 11.
  s.store.RecordMicroPortAccess(1, 38, 100, tvHigh);  // rB (IB)
  EXPECT_EQ(s.store.Track(1, 11)->Count(), 2);
  s.store.RecordMicroPortAccess(1, 3, 100, tvLow);  // !Sync
  EXPECT_EQ(s.store.Track(1, 2)->Count(), 2);
  s.store.RecordMicroSignal(1, 2, item, pen);  // !Int
  EXPECT_EQ(s.store.Track(1, 5)->Count(), 2);
  s.store.RecordMicroInstruction(1, 0x76, 100);
  s.store.RecordMicroInstruction(1, 0x76, 100);
  // The same instruction code at the same time is still entered twice: the initial item and two
  // records make 3.
  EXPECT_EQ(s.store.Track(1, 1)->Count(), 3);
  s.store.RecordMicroPort(1, 8, 100, 1);  // no such port
  // With strobe codes starting at 37 and ports numbered 0 to 7, code 45 is the first one past the
  // end. Like port 8 above, it must simply be ignored.
  s.store.RecordMicroPortAccess(1, 45, 100, 1);

  // LED arrays record bit tracks and the whole value.
  s.store.RecordArrayBit(2, 3, item, pen);
  s.store.RecordArrayValue(2, 4, 100);
  // Bit tracks follow the whole-value track 0, so array index 3 is track 3 itself and not the
  // fourth one counted from zero.
  EXPECT_EQ(Edges(*s.store.Track(2, 3)), (TEdgeList{{kInitialItemTime, tvUnknown}, {100, tvHigh}}));
  EXPECT_EQ(Values(*s.store.Track(2, 0)), (TValueList{{kInitialItemTime, -1}, {100, 4}}));
  s.store.RecordBit(3, item, pen);
  EXPECT_EQ(s.store.Track(3, 0)->Count(), 2);
  // Unknown components and tracks are ignored.
  s.store.RecordBit(9, item, pen);
  s.store.RecordArrayBit(2, 9, item, pen);
  // The ignored calls must not disturb the latest recorded time either.
  EXPECT_EQ(s.store.LastTime(), 100);
}

TEST(TransitionStore, TheLegacyHexDisplayRecordsAfterItsFirstItems) {
  TStore s;
  s.fx.Add(kKindLegacyHex, "H");
  s.Build();
  TTransitionItem item;
  TPenPoints pen;
  InitWaveItem(TTraceValue::High, item, pen, 100);
  s.store.RecordArrayBit(0, 2, item, pen);
  s.store.RecordArrayValue(0, 2, 100);
  EXPECT_EQ(Edges(*s.store.Track(0, 2)), (TEdgeList{{kInitialItemTime, tvUnknown}, {100, tvHigh}}));
  EXPECT_EQ(Values(*s.store.Track(0, 0)), (TValueList{{kInitialItemTime, -1}, {100, 2}}));
  // After clearing the results the first items come back.
  s.store.ClearSimulationResults();
  s.store.InitTracks(0, TTrackInit::AfterClear);
  s.store.RecordArrayBit(0, 2, item, pen);
  // The initial item and the new edge make 2. The edge recorded before the clearing is gone, or
  // there would be 3.
  EXPECT_EQ(s.store.Track(0, 2)->Count(), 2);
}

TEST(TransitionStore, CreateTracksTakesTheFirstMaskOfEachComponent) {
  TStore s;
  s.fx.Add(kKindMicro, "B");
  s.fx.Add(kKindMicro, "C");
  // Component 1 is listed twice, and its first mask 0x1 wins over 0x2. The records need not come
  // in component order.
  s.Build({{1, 0x1}, {0, 0x4}, {1, 0x2}});
  EXPECT_EQ(s.store.Group(0)->ObservedMask(), 0x4u);
  EXPECT_EQ(s.store.Group(1)->ObservedMask(), 0x1u);
  // Mask bits are not track numbers: bit 2 (0x4) turns on track 4 here, while track 2 stays off.
  EXPECT_TRUE(s.store.Track(0, 4)->RecordingOn());
  EXPECT_FALSE(s.store.Track(0, 2)->RecordingOn());
  s.store.FreeTracks();
  EXPECT_EQ(s.store.GroupCount(), 0);
}

TEST(TransitionStore, DipSwitchInitialValue) {
  TStore s;
  s.fx.Add(kKindDip4, "D", 0);
  s.Build();
  s.store.Track(0, 1)->AddInputTransition(tvHigh, 100000);
  // The edge above was added to the bit track directly, so the whole-value track is brought into
  // step here. The undo check below expects to find its change at 100000.
  s.store.Group(0)->UpdateIntegerTrack(0, 4);
  TArrayInitialValueRecord record;
  record.ComponentIndex = 0;
  record.NewValue = 1;
  // The call fills the record with what undo needs, including the edge it removes, so the same
  // record must be passed to undo and redo.
  ASSERT_TRUE(s.store.ChangeInitialArray4Transition(record));
  // The rising edge of Sw 0 would no longer change anything: it goes.
  EXPECT_EQ(Edges(*s.store.Track(0, 1)), (TEdgeList{{kInitialItemTime, 1}}));
  EXPECT_EQ(Values(*s.store.Track(0, 0)), (TValueList{{kInitialItemTime, 1}}));
  EXPECT_EQ(s.fx.Entry(0).InitialValue, 1);
  s.store.UndoChangeInitialArray4Transition(record);
  // Undo brings back the removed edge as well as the old starting value, on the bit track and on
  // the value track.
  EXPECT_EQ(Edges(*s.store.Track(0, 1)), (TEdgeList{{kInitialItemTime, 0}, {100000, 1}}));
  EXPECT_EQ(Values(*s.store.Track(0, 0)), (TValueList{{kInitialItemTime, 0}, {100000, 1}}));
  EXPECT_EQ(s.fx.Entry(0).InitialValue, 0);
  s.store.RedoChangeInitialArray4Transition(record);
  EXPECT_EQ(s.fx.Entry(0).InitialValue, 1);
  EXPECT_EQ(s.store.Track(0, 1)->Count(), 1);

  // The 8-bit form refuses a 4-bit switch; unknown would strand an edge.
  TArrayInitialValueRecord eight;
  eight.ComponentIndex = 0;
  eight.NewValue = 3;
  EXPECT_FALSE(s.store.ChangeInitialArray8Transition(eight));
  s.store.UndoChangeInitialArray4Transition(record);
  TArrayInitialValueRecord unknown;
  unknown.ComponentIndex = 0;
  unknown.NewValue = -1;
  EXPECT_FALSE(s.store.ChangeInitialArray4Transition(unknown));
  // Track 2 has no edges and could have become unknown on its own. It must still be low, so a
  // refused change alters none of the bits.
  EXPECT_EQ(s.store.Track(0, 2)->Cluster(0)->Code, tvLow);
  EXPECT_EQ(s.fx.Entry(0).InitialValue, 0);
}

TEST(TransitionStore, EditsAreRoutedByKind) {
  TStore s;
  s.fx.Add(kKindClock, "Ck", 0, 70);
  s.fx.Add(kKindDip8, "D", 0);
  s.fx.Add(kKindFSM, "M");
  s.fx.Components.back()->AuxData = std::make_unique<TMachineRecord>(1, 1);
  s.fx.Add(kKindMicro, "B");
  s.Build({{2, ~uint64_t{0}}, {3, ~uint64_t{0}}});

  // A 1-bit initial value addressed to a clock changes nothing.
  TInitialValueRecord binary;
  binary.ComponentIndex = 0;
  binary.NewValue = 1;
  EXPECT_FALSE(s.store.ChangeInitialBinaryTransition(binary));
  EXPECT_EQ(s.fx.Entry(0).InitialValue, 0);

  // An edge on bit 2 of an 8-bit switch at 50 ns changes the value there.
  TInsertRecord insert;
  // The insertion names the new level, the entry to insert after and up to two times, where -1
  // means no second edge. Track 3 carries bit 2, so raising it makes the value 1 << 2 = 4.
  ASSERT_TRUE(s.store.InsertInputTransition(1, 3, {tvHigh, 0, {50000, -1}}, insert));
  EXPECT_EQ(Values(*s.store.Track(1, 0)), (TValueList{{kInitialItemTime, 0}, {50000, 4}}));
  TMoveRecord move;
  ASSERT_TRUE(s.store.MoveInputTransition(1, 3, move, 60000, 1));
  EXPECT_EQ(Values(*s.store.Track(1, 0)), (TValueList{{kInitialItemTime, 0}, {60000, 4}}));
  s.store.UndoMoveInputTransition(move);
  EXPECT_EQ(Values(*s.store.Track(1, 0)), (TValueList{{kInitialItemTime, 0}, {50000, 4}}));
  TDeleteRecord del;
  // Removes entry 1 alone; the -1 says that no second edge goes with it. Without the edge, the
  // value track falls back to its initial item.
  ASSERT_TRUE(s.store.DeleteInputTransition(1, 3, 1, -1, del));
  EXPECT_EQ(Values(*s.store.Track(1, 0)), (TValueList{{kInitialItemTime, 0}}));
  // Edge edits reach input bit tracks only.
  TInsertRecord onValue;
  // Three refusals for three reasons: track 0 of the switch holds the whole value, the clock
  // computes its edges, and component 7 does not exist.
  EXPECT_FALSE(s.store.InsertInputTransition(1, 0, {tvHigh, 0, {100, -1}}, onValue));
  EXPECT_FALSE(s.store.InsertInputTransition(0, 0, {tvHigh, 0, {100, -1}}, onValue));
  EXPECT_FALSE(s.store.InsertInputTransition(7, 0, {tvHigh, 0, {100, -1}}, onValue));

  // Clock parameters.
  TClockParamsRecord clock;
  clock.ComponentIndex = 0;
  clock.NewRateIndex = 0;
  clock.NewStartLevel = 1;
  ASSERT_TRUE(s.store.ChangeClockGeneratorParams(clock));
  EXPECT_EQ(s.fx.Entry(0).ClockRateIndex, 0);
  s.store.UndoChangeClockGeneratorParams(clock);
  EXPECT_EQ(s.fx.Entry(0).ClockRateIndex, 70);

  // Tracing a machine's outputs off and on keeps what was recorded.
  s.store.RecordMSFOutput(2, 0, 100, tvHigh, 1);
  ASSERT_EQ(s.store.Track(2, 4)->Count(), 2);
  TObservedTracksRecord traced;
  traced.ComponentIndex = 2;
  traced.NewMask = 0;
  ASSERT_TRUE(s.store.ChangeMSFObservedTracks(traced));
  // The edit saves the previous mask in the record, and undo puts it back.
  EXPECT_EQ(traced.OldMask, ~uint64_t{0});
  // With the mask at 0 this output is not recorded, so the count stays at 2 while the earlier edge
  // is kept.
  s.store.RecordMSFOutput(2, 0, 200, tvLow, 1);
  EXPECT_EQ(s.store.Track(2, 4)->Count(), 2);
  s.store.UndoChangeMSFObservedTracks(traced);
  EXPECT_TRUE(s.store.Track(2, 4)->RecordingOn());
  EXPECT_EQ(s.store.Track(2, 4)->Count(), 2);
  // The machine and board edits each check the component kind, so a record passed to the wrong one
  // is refused.
  EXPECT_FALSE(s.store.ChangeMicroObservedTracks(traced));  // not a board
  s.store.RedoChangeMSFObservedTracks(traced);
  EXPECT_FALSE(s.store.Track(2, 4)->RecordingOn());
  EXPECT_EQ(s.store.Group(2)->ObservedMask(), 0u);
  s.store.RecordMSFOutput(2, 0, 300, tvLow, 1);
  EXPECT_EQ(s.store.Track(2, 4)->Count(), 2);

  // A board tracing only port OA and its strobe wA (bits 20, 21) records
  // there and its instruction codes, nowhere else.
  TMaskHolder holder;
  TObservedTracksRecord board;
  board.ComponentIndex = 3;
  board.TrackRecord = &holder;
  board.NewMask = (uint64_t{1} << 20) | (uint64_t{1} << 21);
  EXPECT_FALSE(s.store.ChangeMSFObservedTracks(board));  // not a machine
  ASSERT_TRUE(s.store.ChangeMicroObservedTracks(board));
  EXPECT_EQ(board.OldMask, ~uint64_t{0});
  EXPECT_EQ(holder.Mask, board.NewMask);
  EXPECT_EQ(s.store.Group(3)->ObservedMask(), board.NewMask);
  s.store.RecordMicroPort(3, 4, 100, 0x5A);           // OA
  s.store.RecordMicroPortAccess(3, 41, 100, tvHigh);  // wA
  s.store.RecordMicroPort(3, 0, 100, 0x11);           // IA
  s.store.RecordMicroPortAccess(3, 37, 100, tvHigh);  // rA
  s.store.RecordMicroPortAccess(3, 3, 100, tvLow);    // !Sync
  s.store.RecordMicroInstruction(3, 0x76, 100);
  const TValueList port{{kInitialItemTime, -1}, {100, 0x5A}};
  EXPECT_EQ(Values(*s.store.Track(3, 16)), port);
  EXPECT_EQ(Edges(*s.store.Track(3, 17)), (TEdgeList{{kInitialItemTime, tvUnknown}, {100, tvHigh}}));
  // A count of 1 is the initial item alone: the calls for IA, rA and !Sync left nothing behind
  // because their tracks are not in the mask.
  EXPECT_EQ(s.store.Track(3, 8)->Count(), 1);
  EXPECT_EQ(s.store.Track(3, 9)->Count(), 1);
  EXPECT_EQ(s.store.Track(3, 2)->Count(), 1);
  // Instruction codes are recorded although neither mask bit names their track.
  EXPECT_EQ(s.store.Track(3, 1)->Count(), 2);
  // Lists the recording tracks from track 1 upwards; track 0 is left out of the check.
  auto boardFlags = [&] {
    std::vector<int> on;
    for (int t = 1; t < s.store.Group(3)->TrackCount(); ++t)
      if (s.store.Track(3, t)->RecordingOn()) on.push_back(t);
    return on;
  };
  EXPECT_EQ(boardFlags(), (std::vector<int>{1, 16, 17}));
  // Undo traces every track again, redo only the two; both keep the records.
  s.store.UndoChangeMicroObservedTracks(board);
  EXPECT_EQ(holder.Mask, ~uint64_t{0});
  EXPECT_EQ(s.store.Group(3)->ObservedMask(), ~uint64_t{0});
  // Tracks 1 to 23 all record again. The last one, 23, is the strobe of port 7: 8 + 2 * 7 + 1.
  EXPECT_EQ(boardFlags().size(), 23u);
  EXPECT_EQ(Values(*s.store.Track(3, 16)), port);
  s.store.RedoChangeMSFObservedTracks(board);  // a machine's redo leaves a board alone
  EXPECT_EQ(s.store.Group(3)->ObservedMask(), ~uint64_t{0});
  EXPECT_EQ(holder.Mask, ~uint64_t{0});
  s.store.RedoChangeMicroObservedTracks(board);
  EXPECT_EQ(holder.Mask, board.NewMask);
  EXPECT_EQ(boardFlags(), (std::vector<int>{1, 16, 17}));
  EXPECT_EQ(Values(*s.store.Track(3, 16)), port);
  // Setting the mask that is already in force returns false, so the caller has no step to undo.
  EXPECT_FALSE(s.store.ChangeMicroObservedTracks(board));  // already so
}

// Random edits over a store, undone and redone to identical tracks.
TEST(TransitionStore, RandomEditsUndoAndRedoToIdenticalTracks) {
  TStore s;
  s.fx.Add(kKindSwitch, "S", 0);
  s.fx.Add(kKindDip4, "D", 5);
  s.fx.Add(kKindClock, "Ck", 0, 5);
  s.fx.Add(kKindFSM, "M");
  s.fx.Components.back()->AuxData = std::make_unique<TMachineRecord>(2, 2);
  s.fx.Add(kKindMicro, "B");
  s.Build({{3, ~uint64_t{0}}, {4, ~uint64_t{0}}});
  // Records made before the edits must outlive every change of the traced tracks.
  s.store.RecordMSFState(3, 2, 100);
  s.store.RecordMSFOutput(3, 1, 150, tvHigh, 2);
  s.store.RecordMicroPort(4, 4, 100, 0x5A);
  s.store.RecordMicroPortAccess(4, 41, 100, tvHigh);
  s.store.RecordMicroInstruction(4, 0x76, 100);
  TMaskHolder holders[2];  // the machine's and the board's
  // Starts the holders at the all-ones masks given to Build, so undoing the first mask edit
  // returns them to their value in the first image.
  for (TMaskHolder& holder : holders) holder.Mask = ~uint64_t{0};
  // Everything an edit may change: wave and value entries, the initial values and rate indexes in
  // the fixture, recording flags, and the masks in both the store and the holders.
  struct TImage {
    std::vector<std::vector<testing_timing::TClusterImage>> waves;
    std::vector<TValueList> values;
    std::vector<std::pair<int32_t, int32_t>> entries;
    std::vector<bool> recording;
    std::vector<uint64_t> masks;
    bool operator==(const TImage&) const = default;
  };
  auto image = [&] {
    TImage result;
    for (int c = 0; c < s.store.GroupCount(); ++c) {
      for (int t = 0; t < s.store.Group(c)->TrackCount(); ++t) {
        const TSignalList& track = *s.store.Track(c, t);
        if (track.ListKind() == TListKind::Wave) result.waves.push_back(WaveImage(track));
        if (track.ListKind() == TListKind::Integer) result.values.push_back(Values(track));
        // A generated clock is never recorded, so its flag is left out.
        if (track.ListKind() != TListKind::Clock) result.recording.push_back(track.RecordingOn());
      }
      result.entries.emplace_back(s.fx.Entry(c).InitialValue, s.fx.Entry(c).ClockRateIndex);
      result.masks.push_back(s.store.Group(c)->ObservedMask());
    }
    for (const TMaskHolder& holder : holders) result.masks.push_back(holder.Mask);
    return result;
  };
  // Carries one record of each edit type, of which only the one matching kind is used. Steps are
  // held by pointer, so the records stay where they are while the vector grows.
  struct TStepType {
    int kind;
    TInsertRecord insert;
    TDeleteRecord del;
    TMoveRecord move;
    TInitialValueRecord binary;
    TArrayInitialValueRecord array;
    TClockParamsRecord clock;
    TObservedTracksRecord observed;
  };
  std::vector<std::unique_ptr<TStepType>> steps;
  // Holds one image more than there are steps: images[i] is the state before step i and images[i +
  // 1] the state after it.
  std::vector<TImage> images{image()};
  std::mt19937 rng(5);
  for (int n = 0; n < 300; ++n) {
    auto step = std::make_unique<TStepType>();
    const int component = static_cast<int>(rng() % 2);
    // The switch has its single bit on track 0. The DIP switch has its whole value there and its
    // bits on tracks 1 to 4.
    const int track = component == 0 ? 0 : 1 + static_cast<int>(rng() % 4);
    TSignalList& list = *s.store.Track(component, track);
    bool done = false;
    step->kind = static_cast<int>(rng() % 8);
    switch (step->kind) {
      case 0: {
        const int64_t after = list.Count() - 1;
        // Keeps the new edge later than the last entry. The maximum with 0 is needed for a track
        // with only its initial item, whose time is negative. After an edge at 200, a draw of 30
        // gives 200 + 1 + 30 = 231.
        const int64_t time = std::max<int64_t>(list.LastEntryTime(), 0) + 1 + static_cast<int64_t>(rng() % 100);
        // Takes the opposite of the last level so that the edge is a real change. About half the
        // draws add a second time 50 later, which makes a pulse.
        const TEdgeInsertion insertion{TraceValueCode(NotTraceValue(TraceValueFromCode(list.Cluster(after)->Code))),
                                       after,
                                       {time, rng() % 2 ? time + 50 : -1}};
        done = s.store.InsertInputTransition(component, track, insertion, step->insert);
        break;
      }
      case 1:
        if (list.Count() > 1) {
          // Entry 0 is the initial value and not an edge, so the draw runs from 1 to Count() - 1.
          // The test above keeps the modulus from being zero.
          const int64_t edge = 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(list.Count() - 1));
          done =
              s.store.DeleteInputTransition(component, track, edge, edge + 1 < list.Count() ? edge + 1 : -1, step->del);
        }
        break;
      case 2:
        if (list.Count() > 1) {
          const int64_t edge = 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(list.Count() - 1));
          done = s.store.MoveInputTransition(component, track, step->move, list.EntryTime(edge) + 1, edge);
        }
        break;
      case 3:
        step->binary.ComponentIndex = 0;
        step->binary.NewValue = static_cast<int32_t>(rng() % 2);
        done = s.store.ChangeInitialBinaryTransition(step->binary);
        break;
      case 4:
        step->array.ComponentIndex = 1;
        step->array.NewValue = static_cast<int32_t>(rng() % 16);
        done = s.store.ChangeInitialArray4Transition(step->array);
        break;
      case 5:
        step->clock.ComponentIndex = 2;
        step->clock.NewRateIndex = static_cast<int32_t>(rng() % 271);
        step->clock.NewStartLevel = static_cast<int32_t>(rng() % 2);
        done = s.store.ChangeClockGeneratorParams(step->clock);
        break;
      default: {
        // Kinds 6 and 7 share this branch: 6 edits the machine at component 3, 7 the board at
        // component 4, each with its own holder.
        const bool machine = step->kind == 6;
        step->observed.ComponentIndex = machine ? 3 : 4;
        step->observed.TrackRecord = &holders[machine ? 0 : 1];
        step->observed.NewMask = (uint64_t{rng()} << 32) | rng();
        done = machine ? s.store.ChangeMSFObservedTracks(step->observed)
                       : s.store.ChangeMicroObservedTracks(step->observed);
        break;
      }
    }
    // A refused edit leaves no step and no image. Had it changed something anyway, undoing the
    // next accepted step would not match the image stored before that step.
    if (!done) continue;
    steps.push_back(std::move(step));
    images.push_back(image());
  }
  ASSERT_GT(steps.size(), 100u);
  // Checks that each of the eight kinds was accepted at least once; otherwise its undo and redo
  // would go untested without notice.
  for (int kind = 0; kind < 8; ++kind)
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const auto& step) { return step->kind == kind; })) << kind;
  auto apply = [&](TStepType& step, bool undo) {
    switch (step.kind) {
      case 0:
        undo ? s.store.UndoInsertInputTransition(step.insert) : s.store.RedoInsertInputTransition(step.insert);
        break;
      case 1:
        undo ? s.store.UndoDeleteInputTransition(step.del) : s.store.RedoDeleteInputTransition(step.del);
        break;
      case 2:
        undo ? s.store.UndoMoveInputTransition(step.move) : s.store.RedoMoveInputTransition(step.move);
        break;
      case 3:
        undo ? s.store.UndoChangeInitialBinaryTransition(step.binary)
             : s.store.RedoChangeInitialBinaryTransition(step.binary);
        break;
      case 4:
        undo ? s.store.UndoChangeInitialArray4Transition(step.array)
             : s.store.RedoChangeInitialArray4Transition(step.array);
        break;
      case 5:
        undo ? s.store.UndoChangeClockGeneratorParams(step.clock) : s.store.RedoChangeClockGeneratorParams(step.clock);
        break;
      case 6:
        undo ? s.store.UndoChangeMSFObservedTracks(step.observed) : s.store.RedoChangeMSFObservedTracks(step.observed);
        break;
      default:
        undo ? s.store.UndoChangeMicroObservedTracks(step.observed)
             : s.store.RedoChangeMicroObservedTracks(step.observed);
        break;
    }
  };
  // Undo runs from the last step to the first, because each record fits only the state its own
  // edit left. The decrement inside the condition lets the unsigned index reach 0 without
  // wrapping.
  for (size_t i = steps.size(); i-- > 0;) {
    apply(*steps[i], true);
    // Stops at the first mismatch, since later steps would then start from a wrong state and fail
    // as well.
    ASSERT_TRUE(image() == images[i]) << "undo " << i << " kind " << steps[i]->kind;
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    apply(*steps[i], false);
    ASSERT_TRUE(image() == images[i + 1]) << "redo " << i << " kind " << steps[i]->kind;
  }
}

TEST(TransitionStore, ValueCursorAndReadouts) {
  TStore s;
  s.fx.Add(kKindSwitch, "S", 0);
  s.fx.Add(kKindClock, "Ck", 1, 0);
  s.Build();
  s.store.Track(0, 0)->AddInputTransition(tvHigh, 100);
  s.store.Track(0, 0)->AddInputTransition(tvLow, 200);
  s.store.SetPaintTrack(0, 0, {.Start = 0, .End = 1000, .DrawnEnd = 1000, .Step = 1});
  // Time 150 lies between the edges at 100 and 200, so the cursor lands on entry 1, high since
  // 100. The count of 3 includes the initial item.
  TValueSelection v = s.store.SelectValueAt(TCursorReach::Recorded, 0, 0, 0, 150);
  ASSERT_TRUE(v.Found);
  EXPECT_TRUE(v.Changed);
  EXPECT_EQ(v.EntryIndex, 1);
  EXPECT_EQ(v.Count, 3);
  EXPECT_EQ(v.LevelA, kHighLevel);
  EXPECT_FALSE(v.Band);
  EXPECT_FALSE(s.store.SelectValueAt(TCursorReach::Recorded, 0, 0, 0, 160).Changed);  // the same entry
  int64_t time;
  uint8_t code;
  // The first argument is an offset from the cursor's entry. From entry 1, -1 reads entry 0, 1
  // reads the edge at 200, and 2 runs past the end and fails.
  ASSERT_TRUE(s.store.CursorBitItem(-1, time, code));
  EXPECT_EQ(time, 0);  // the initial value shows at 0
  EXPECT_EQ(code, tvLow);
  ASSERT_TRUE(s.store.CursorBitItem(1, time, code));
  EXPECT_EQ(time, 200);
  EXPECT_FALSE(s.store.CursorBitItem(2, time, code));
  uint8_t kind;
  std::string name;
  ASSERT_TRUE(s.store.CursorTrackKind(kind, name));
  EXPECT_EQ(kind, kKindSwitch);
  EXPECT_EQ(name, "S");
  s.store.SaveValueCursor();
  s.store.ClearValueCursor();
  TValueCursor cursor;
  EXPECT_FALSE(s.store.GetValueCursor(cursor));
  EXPECT_EQ(cursor.EntryIndex, -1);
  // Restoring brings back the cursor saved before the clearing, so it can be read again.
  s.store.RestoreValueCursor();
  EXPECT_TRUE(s.store.GetValueCursor(cursor));
  // A clock counts no entries and computes its rows.
  s.store.SetPaintTrack(1, 0, {.Start = 0, .End = 5000, .DrawnEnd = 5000, .Step = 1});
  // Half a period is 500, so 1200 / 500 = 2 picks the clock's entry 2, which began at 1000.
  v = s.store.SelectValueAt(TCursorReach::Recorded, 1, 0, 0, 1200);
  ASSERT_TRUE(v.Found);
  EXPECT_EQ(v.Count, -1);
  EXPECT_EQ(v.EntryIndex, 2);
  // Offset 3 from entry 2 is entry 5, at 5 * 500 = 2500. The clock starts high and 5 is odd, so it
  // is low there.
  ASSERT_TRUE(s.store.CursorClockItem(3, time, code));
  EXPECT_EQ(time, 2500);
  EXPECT_EQ(code, 0);
  // A track that does not exist clears the cursor.
  EXPECT_FALSE(s.store.SelectValueAt(TCursorReach::Recorded, 5, 0, 0, 10).Found);
  EXPECT_FALSE(s.store.GetValueCursor(cursor));
}

TEST(TransitionStore, EdgeSearchAndStepStops) {
  TStore s;
  s.fx.Add(kKindSwitch, "S", 0);
  s.fx.Add(kKindDip4, "D", 0);
  s.fx.Add(kKindClock, "Ck", 0, 0);
  s.fx.Add(kKindBitDisplay, "O");
  s.Build();
  s.store.Track(0, 0)->AddInputTransition(tvHigh, 100);
  s.store.Track(1, 3)->AddInputTransition(tvHigh, 400);
  TEditEdge edge = s.store.FindEditEdge(0, 0, 150);
  ASSERT_TRUE(edge.Found);
  EXPECT_EQ(edge.Index, 1);
  EXPECT_EQ(edge.Before, s.store.Track(0, 0)->Cluster(0));
  // A time before everything still finds the initial entry, index 0, so the starting value can be
  // picked for editing too.
  edge = s.store.FindEditEdge(0, 0, -99999);
  ASSERT_TRUE(edge.Found);
  EXPECT_EQ(edge.Index, 0);
  EXPECT_FALSE(s.store.FindEditEdge(2, 0, 0).Found);
  // For the last edge there is a previous entry but no next one, and Next is then null.
  const TEdgeNeighbours around = s.store.GetEdgeNeighbours(0, 0, 1);
  ASSERT_TRUE(around.Found);
  EXPECT_EQ(around.Next, nullptr);
  EXPECT_EQ(around.Previous, s.store.Track(0, 0)->Cluster(0));
  // The stop is one picosecond before the edge, so a run halts with the change still to come: 100
  // gives 99.
  EXPECT_EQ(s.store.NextInputEdgeTime(0, TStopEdge::Any, 0), 99);
  // The search covers the component's input tracks together; the only edge here is on bit track 3.
  EXPECT_EQ(s.store.NextInputEdgeTime(1, TStopEdge::Any, 0), 399);
  EXPECT_EQ(s.store.NextInputEdgeTime(2, TStopEdge::Rising, 0), 499);
  // The display has no input edges, which gives -1.
  EXPECT_EQ(s.store.NextInputEdgeTime(3, TStopEdge::Any, 0), -1);
}

TEST(TransitionStore, PaintThroughTheStore) {
  TStore s;
  s.fx.Add(kKindLed4, "L");
  s.Build();
  s.store.RecordArrayValue(0, 5, 100);
  s.store.SetPaintTrack(0, 0, {.Start = 0, .End = 300, .DrawnEnd = 300, .Step = 1});
  std::vector<std::pair<int64_t, int32_t>> points;
  int64_t time;
  int32_t value;
  bool atEnd;
  while (s.store.NextIntegerValue(time, value, atEnd)) points.emplace_back(time, value);
  // The last point repeats the value 5 at the window's end, 300, so that the line is drawn up to
  // the edge.
  EXPECT_EQ(points, (TValueList{{kInitialItemTime, -1}, {100, 5}, {300, 5}}));
  // Selecting a track that does not exist leaves nothing to draw, not the rest of the previous
  // track.
  s.store.SetPaintTrack(0, 9, {.Start = 0, .End = 300, .DrawnEnd = 300, .Step = 1});
  EXPECT_FALSE(s.store.NextIntegerValue(time, value, atEnd));
}

TEST(TransitionStore, DebugListing) {
  TStore s;
  s.fx.Add(kKindSwitch, "S", 0);
  s.fx.Add(kKindLed4, "L");
  s.Build();
  s.store.Track(0, 0)->AddInputTransition(tvHigh, 1234567);
  s.store.RecordArrayValue(1, 9, 5);
  // The entries outlive this call, as the rows below show. It is made before each listing, and the
  // second call lets the merged listing start from the first row again.
  s.store.ClearAllSignals();
  std::vector<TDebugRow> rows;
  TDebugRow row;
  while (s.store.GetDebugText(row, false)) rows.push_back(row);
  // Switch: 2 entries of 3 points, then the closing row; LEDs: two values
  // and four bit tracks of 3 points, then the closing row.
  ASSERT_EQ(rows.size(), 6u + 1 + 2 + 12 + 1);
  EXPECT_EQ(rows[0][0], "1000000FFF");
  EXPECT_EQ(rows[0][1], "0");
  EXPECT_EQ(rows[0][5], "S");
  EXPECT_EQ(rows[0][8], "Low");
  // Row 3 is the first of the three points of the second entry. The time is right-aligned, with an
  // apostrophe between thousands and a comma before the last three digits, the picoseconds.
  EXPECT_EQ(rows[3][7], "       1'234,567");
  EXPECT_EQ(rows[3][8], "High");
  EXPECT_EQ(rows[6][4], "************************");
  EXPECT_EQ(rows[6][0], "************");
  EXPECT_EQ(rows[6 + 1 + 12 + 1][8], "9");  // the value at 5 ps comes after every item at -10000
  // A value row also shows the value in binary: 9 is 1001.
  EXPECT_EQ(rows[6 + 1 + 12 + 1][10], "1001");
  EXPECT_EQ(rows[6 + 1 + 12 + 1][7], "               5");
  // Merged: every row in time order, without closing rows.
  s.store.ClearAllSignals();
  std::vector<TDebugRow> merged;
  while (s.store.GetDebugText(row, true)) merged.push_back(row);
  // The two closing rows are missing here, which leaves 20 of the 22 rows.
  ASSERT_EQ(merged.size(), 6u + 2 + 12);
  EXPECT_EQ(merged.back()[7], "       1'234,567");
  // The switch's edge at 1234567 fills the last three rows, so the LED value at 5 is the fourth
  // from the end.
  EXPECT_EQ(merged[merged.size() - 4][7], "               5");
}

}  // namespace
}  // namespace zelk
