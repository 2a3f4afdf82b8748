/*
 * Applies edits to a signal track, takes them back and applies them again, and checks that the
 * wave image comes out identical each time. An edit fills a record with what its undo needs. The
 * owner of an edge block changes along the way: the list holds it while the edge is in the track,
 * the record while it is out. A series of records must therefore be undone in reverse order and
 * redone in the order it was made. Edits that do not fit return false, and a record that no longer
 * matches the list throws.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"

namespace zelk {
namespace {

using testing_timing::Edges;
using testing_timing::RandomEdit;
using testing_timing::RedoEdit;
using testing_timing::TEdgeList;
using testing_timing::TEditRecordType;
using testing_timing::TObservedFixture;
using testing_timing::UndoEdit;
using testing_timing::WaveImage;

// A switch track whose levels alternate from the initial value: edges 100, 200, 300 on initial 0
// become high, low, high. fx stands before list because members are destroyed in reverse order and
// the list was given a pointer to fx.List. The delays are in the entry before the first edge is
// added.
struct TSwitchTrack {
  TObservedFixture fx;
  int index;
  std::unique_ptr<TSignalList> list;
  explicit TSwitchTrack(const std::vector<int64_t>& edges, int32_t initial = 0, int64_t delay = 0) {
    index = fx.Add(kKindSwitch, "Sw", initial);
    fx.Entry(index).RiseDelay = delay;
    fx.Entry(index).FallDelay = delay;
    list = std::make_unique<TSignalList>(&fx.List, 0, "Sw", index, 1);
    list->InitFirstWaveItem(initial, TTrackInit::New, kInitialItemTime);
    TTraceValue level = IntegerToTraceValue(initial);
    for (int64_t t : edges) list->AddInputTransition(TraceValueCode(level = NotTraceValue(level)), t);
  }
};

TEST(SignalListEdits, InsertAPulseUndoAndRedo) {
  TSwitchTrack sw({1000});
  const auto before = WaveImage(*sw.list);
  TInsertRecord record;
  record.NewTime = 200;
  record.ClosingTime = 600;
  // The last argument is the entry the new edge follows. The pulse takes indexes 1 and 2, and the
  // old edge at 1000 moves from 1 to 3.
  ASSERT_TRUE(sw.list->InsertInputTransition(record, tvHigh, 0));
  EXPECT_EQ(Edges(*sw.list), (TEdgeList{{kInitialItemTime, 0}, {200, 1}, {600, 0}, {1000, 1}}));
  EXPECT_EQ(record.NewIndex, 1);
  EXPECT_EQ(record.ClosingIndex, 2);
  const auto after = WaveImage(*sw.list);
  TTransitionCluster* inserted = record.NewEdge.get();

  sw.list->UndoInsertInputTransition(record);
  EXPECT_EQ(WaveImage(*sw.list), before);
  EXPECT_TRUE(record.NewEdge.Owned());
  sw.list->RedoInsertInputTransition(record);
  EXPECT_EQ(WaveImage(*sw.list), after);
  EXPECT_EQ(sw.list->Cluster(1), inserted);  // the same block goes back
  EXPECT_FALSE(record.NewEdge.Owned());

  // A single edge at the end.
  TInsertRecord single;
  single.NewTime = 2000;
  ASSERT_TRUE(sw.list->InsertInputTransition(single, tvLow, 3));
  EXPECT_EQ(single.ClosingIndex, -1);
  EXPECT_EQ(sw.list->Cluster(4)->Code, tvLow);

  // Inserts that would break the time order are refused.
  const struct {
    // A closing time of -1 means a single edge. The track has edges at 200, 600, 1000 and 2000,
    // and the rows fail in turn because the pulse would reach past the edge at 200, close before
    // it opens, share the time of entry 0, follow an entry 9 that does not exist, and close after
    // the largest simulation time.
    int64_t time, closing, after;
  } refused[] = {
      {100, 1500, 0}, {200, 150, 0}, {kInitialItemTime, -1, 0}, {500, -1, 9}, {3000, kMaxSimulationTime + 1, 4}};
  const auto image = WaveImage(*sw.list);
  for (const auto& r : refused) {
    TInsertRecord bad;
    bad.NewTime = r.time;
    bad.ClosingTime = r.closing;
    EXPECT_FALSE(sw.list->InsertInputTransition(bad, tvHigh, r.after)) << r.time;
  }
  EXPECT_EQ(WaveImage(*sw.list), image);
}

TEST(SignalListEdits, DeleteUndoAndRedo) {
  TSwitchTrack sw({100, 200, 300});
  const auto before = WaveImage(*sw.list);
  TDeleteRecord initial;
  // Entry 0 holds the level the track starts from, so it cannot be deleted.
  initial.EdgeIndex = 0;
  EXPECT_FALSE(sw.list->DeleteInputTransition(initial));

  TDeleteRecord record;
  // Edges go in pairs here: taking out the high at 100 and the low at 200 leaves low, then high at
  // 300, so the levels still alternate.
  record.EdgeIndex = 1;
  record.ClosingIndex = 2;
  ASSERT_TRUE(sw.list->DeleteInputTransition(record));
  EXPECT_EQ(Edges(*sw.list), (TEdgeList{{kInitialItemTime, 0}, {300, 1}}));
  EXPECT_TRUE(record.Edge.Owned());
  EXPECT_TRUE(record.ClosingEdge.Owned());
  sw.list->UndoDeleteInputTransition(record);
  EXPECT_EQ(WaveImage(*sw.list), before);
  sw.list->RedoDeleteInputTransition(record);
  EXPECT_EQ(Edges(*sw.list), (TEdgeList{{kInitialItemTime, 0}, {300, 1}}));

  // The last edge goes alone.
  TDeleteRecord last;
  // Only entries 0 and 1 are left after the redo. No later edge depends on the level of entry 1,
  // so it needs no closing edge.
  last.EdgeIndex = 1;
  ASSERT_TRUE(sw.list->DeleteInputTransition(last));
  EXPECT_EQ(sw.list->Count(), 1);
  // A closing edge before the edge is refused.
  TSwitchTrack other({100, 200});
  TDeleteRecord backwards;
  backwards.EdgeIndex = 2;
  backwards.ClosingIndex = 1;
  EXPECT_FALSE(other.list->DeleteInputTransition(backwards));
  EXPECT_EQ(other.list->Count(), 3);
}

TEST(SignalListEdits, MoveKeepsLeadAndTail) {
  TSwitchTrack sw({100, 200, 300}, 0, 7);
  TMoveRecord record;
  EXPECT_FALSE(sw.list->MoveInputTransition(record, 300, 2));  // onto the next edge
  EXPECT_FALSE(sw.list->MoveInputTransition(record, 100, 2));  // onto the previous one
  EXPECT_FALSE(sw.list->MoveInputTransition(record, 50, 0));   // the initial value never moves
  EXPECT_EQ(Edges(*sw.list), (TEdgeList{{kInitialItemTime, 0}, {100, 1}, {200, 0}, {300, 1}}));
  // Only the edge times are compared: 299 is below 300 and is accepted, although the tail then
  // reaches 306 and the lead of the next edge starts at 293.
  ASSERT_TRUE(sw.list->MoveInputTransition(record, 299, 2));
  EXPECT_EQ(record.OldTime, 200);
  EXPECT_EQ(record.Lead, 7);
  EXPECT_EQ(record.Tail, 7);
  const TTransitionCluster* moved = sw.list->Cluster(2);
  EXPECT_EQ(moved->Item(0).Time, 292);
  EXPECT_EQ(moved->Item(1).Time, 299);
  EXPECT_EQ(moved->Item(2).Time, 306);
  // The undo moves the whole cluster back, lead included: 200 - 7 = 193.
  sw.list->UndoMoveInputTransition(record);
  EXPECT_EQ(sw.list->Cluster(2)->Time, 200);
  EXPECT_EQ(sw.list->Cluster(2)->Item(0).Time, 193);
  sw.list->RedoMoveInputTransition(record);
  EXPECT_EQ(sw.list->Cluster(2)->Time, 299);
  // The last edge may move anywhere after its neighbour.
  ASSERT_TRUE(sw.list->MoveInputTransition(record, 5000, 3));
}

TEST(SignalListEdits, InitialValueOfASwitch) {
  TSwitchTrack sw({100, 200});
  TInitialValueRecord record;
  record.NewValue = 1;
  ASSERT_TRUE(sw.list->ChangeInitialBinaryTransition(record));
  // The first edge led to the new level: it goes.
  EXPECT_EQ(Edges(*sw.list), (TEdgeList{{kInitialItemTime, 1}, {200, 0}}));
  EXPECT_EQ(record.OldValue, 0);
  EXPECT_TRUE(record.RemovedFirstEdge.Owned());
  // The fixture entry keeps the initial value as well, and it must follow the list through the
  // edit, its undo and its redo.
  EXPECT_EQ(sw.fx.Entry(sw.index).InitialValue, 1);
  sw.list->UndoChangeInitialBinaryTransition(record);
  EXPECT_EQ(Edges(*sw.list), (TEdgeList{{kInitialItemTime, 0}, {100, 1}, {200, 0}}));
  EXPECT_EQ(sw.fx.Entry(sw.index).InitialValue, 0);
  sw.list->RedoChangeInitialBinaryTransition(record);
  EXPECT_EQ(Edges(*sw.list), (TEdgeList{{kInitialItemTime, 1}, {200, 0}}));
  EXPECT_EQ(sw.fx.Entry(sw.index).InitialValue, 1);

  // Unknown would leave an edge that changes nothing: refused.
  TSwitchTrack x({100});
  TInitialValueRecord unknown;
  unknown.NewValue = -1;
  EXPECT_FALSE(x.list->ChangeInitialBinaryTransition(unknown));
  EXPECT_EQ(Edges(*x.list), (TEdgeList{{kInitialItemTime, 0}, {100, 1}}));
  EXPECT_EQ(x.fx.Entry(x.index).InitialValue, 0);
  // Without edges any value goes; the same value changes nothing.
  TSwitchTrack bare({});
  TInitialValueRecord z;
  // -2 is the integer form of high impedance, as the code of entry 0 shows below.
  z.NewValue = -2;
  EXPECT_TRUE(bare.list->ChangeInitialBinaryTransition(z));
  EXPECT_EQ(bare.list->Cluster(0)->Code, tvHighZ);
  TInitialValueRecord same;
  // False stands both for a refused value and for one that changes nothing; in either case there
  // is nothing to undo.
  same.NewValue = -2;
  EXPECT_FALSE(bare.list->ChangeInitialBinaryTransition(same));
}

TEST(SignalListEdits, ClockParameters) {
  TObservedFixture fx;
  const int ck = fx.Add(kKindClock, "Ck", 0, 70);
  // The settings of a clock live in its entry and its edges are not stored, so no first item is
  // set up here. The edit swaps the rate index and the start level together.
  TSignalList clock(&fx.List, 0, "Ck", ck);
  TClockParamsRecord record;
  record.NewRateIndex = 0;
  record.NewStartLevel = 1;
  ASSERT_TRUE(clock.ChangeClockGeneratorParams(record));
  EXPECT_EQ(fx.Entry(ck).ClockRateIndex, 0);
  EXPECT_EQ(fx.Entry(ck).InitialValue, 1);
  EXPECT_EQ(record.OldRateIndex, 70);
  EXPECT_EQ(clock.HalfPeriod(), 500);
  clock.UndoChangeClockGeneratorParams(record);
  EXPECT_EQ(fx.Entry(ck).ClockRateIndex, 70);
  EXPECT_EQ(fx.Entry(ck).InitialValue, 0);
  clock.RedoChangeClockGeneratorParams(record);
  EXPECT_EQ(fx.Entry(ck).ClockRateIndex, 0);
  TClockParamsRecord bad;
  bad.NewRateIndex = 271;
  EXPECT_FALSE(clock.ChangeClockGeneratorParams(bad));
  EXPECT_EQ(fx.Entry(ck).ClockRateIndex, 0);
}

TEST(SignalListEdits, ARecordThatNoLongerFitsFailsWithoutChanges) {
  TSwitchTrack sw({1000});
  TInsertRecord record;
  record.NewTime = 200;
  ASSERT_TRUE(sw.list->InsertInputTransition(record, tvHigh, 0));
  sw.list->UndoInsertInputTransition(record);
  const auto image = WaveImage(*sw.list);
  // A second undo finds the list without the edge.
  try {
    sw.list->UndoInsertInputTransition(record);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "TSignalList.UndoInsertInputTransition\r\nEdit record does not match the signal list");
  }
  EXPECT_EQ(WaveImage(*sw.list), image);
  // Redo twice: the second finds the edge already in the list.
  sw.list->RedoInsertInputTransition(record);
  EXPECT_THROW(sw.list->RedoInsertInputTransition(record), std::exception);
  EXPECT_EQ(sw.list->Count(), 3);
}

// Random edits, undone to the start and redone to the end, give identical
// lists at every step.
TEST(SignalListEdits, RandomEditsUndoAndRedoToIdenticalLists) {
  using TRecordType = TEditRecordType;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    // The seed picks the start state too: seed 5 begins high (5 & 1) with delays of 2 (5 % 3).
    TSwitchTrack sw({1000, 2000, 3000}, static_cast<int32_t>(seed & 1), seed % 3);
    std::mt19937 rng(seed);
    std::vector<TRecordType> done;
    // images[i] is the track before done[i] and images[i + 1] the track after it. images therefore
    // holds one element more than done, and a refused edit must add to neither.
    std::vector<std::vector<testing_timing::TClusterImage>> images{WaveImage(*sw.list)};
    for (int step = 0; step < 150; ++step) {
      TSignalList& list = *sw.list;
      const bool applied = RandomEdit(list, rng, done);
      if (applied) images.push_back(WaveImage(list));
    }
    // Guards against a run in which nearly all edits were refused and little was tested.
    ASSERT_GT(done.size(), 60u) << seed;
    for (size_t i = done.size(); i-- > 0;) {
      UndoEdit(*sw.list, done[i]);
      ASSERT_EQ(WaveImage(*sw.list), images[i]) << "seed " << seed << " undo " << i;
    }
    for (size_t i = 0; i < done.size(); ++i) {
      RedoEdit(*sw.list, done[i]);
      ASSERT_EQ(WaveImage(*sw.list), images[i + 1]) << "seed " << seed << " redo " << i;
    }
    // Records dropped while they own clusters free them (the leak checker
    // watches); half of them are undone first.
    for (size_t i = done.size(); i-- > done.size() / 2;) {
      UndoEdit(*sw.list, done[i]);
    }
    // An undone insert owns its edge, and a delete still in force owns what it took out; clearing
    // frees both kinds while the track is alive.
    done.clear();
  }
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// Recorded runs live in the track's slabs; an edit that takes one out works
// on a heap copy, so the record can own it past the track.
TEST(SignalListEdits, EditsOfRecordedRuns) {
  TObservedFixture fx;
  const int index = fx.Add(kKindSwitch, "S", 0);
  auto list = std::make_unique<TSignalList>(&fx.List, 0, "S", index);
  list->InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  for (int i = 1; i <= 6; ++i) list->AddRecordedEdge(static_cast<uint8_t>(i & 1), i * 100);
  const auto before = WaveImage(*list);
  TDeleteRecord record;
  // Takes out the low at 200 and the high at 300, which leaves 5 of the 7 entries.
  record.EdgeIndex = 2;
  record.ClosingIndex = 3;
  ASSERT_TRUE(list->DeleteInputTransition(record));
  EXPECT_EQ(list->Count(), 5);
  list->UndoDeleteInputTransition(record);
  EXPECT_EQ(WaveImage(*list), before);
  list->RedoDeleteInputTransition(record);
  TInitialValueRecord initial;
  // The edge at 100 already leads to 1, so it becomes redundant and moves into the record.
  initial.NewValue = 1;
  ASSERT_TRUE(list->ChangeInitialBinaryTransition(initial));
  // The records outlive the track and free what they own.
  list.reset();
  EXPECT_TRUE(record.Edge.Owned());
  EXPECT_TRUE(initial.RemovedFirstEdge.Owned());
}

}  // namespace
}  // namespace zelk
