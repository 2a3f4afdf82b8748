/*
 * Drives TSignalList, which holds the changes of one track of an observed component, and compares
 * what it holds with expected entries. TObservedFixture makes the owners, and a list is built from
 * a pointer to the fixture's List, a track number and the owner's index. Recorded tracks get a
 * first item before edges or values are added; clock tracks skip this, because their edges are
 * computed from an index. Results are read back as snapshots from WaveImage, Edges and Values, and
 * some tests check them against a second list or a plain vector fed the same input. The fixture is
 * declared before its lists, so it outlives them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"

namespace zelk {
namespace {

using testing_timing::Edges;
using testing_timing::TObservedFixture;
using testing_timing::TValueList;
using testing_timing::Values;
using testing_timing::WaveImage;

using TItemType = std::tuple<int64_t, uint32_t, int16_t, int16_t>;

TEST(SignalList, RecordingClosesAndTrimsClusters) {
  TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList list(&fx.List, 0, "Out", out);
  EXPECT_EQ(list.ComponentKind(), kKindBitDisplay);
  list.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  EXPECT_EQ(list.ListKind(), TListKind::Wave);
  // The first item is already low, so this edge only adds a fourth item to cluster 0. The edges at
  // 200 and 300 change the code and open clusters 1 and 2.
  list.AddRecordedEdge(tvLow, 100);
  list.AddRecordedEdge(tvHigh, 200);
  list.AddRecordedEdge(tvLow, 300);

  const auto image = WaveImage(list);
  ASSERT_EQ(image.size(), 3u);
  // The initial value and the repeated low level share one run.
  EXPECT_EQ(image[0].Items, (std::vector<TItemType>{{kInitialItemTime, 1, kHighLevel, 0},
                                                    {kInitialItemTime, 0, kMidLevel, 0},
                                                    {kInitialItemTime, 0, 0, 0},
                                                    {100, 0x80, kMidLevel, 0}}));
  // Each change starts from the level where the run before it ended.
  EXPECT_EQ(image[1].Time, 200);
  EXPECT_EQ(image[1].Code, tvHigh);
  // The opening item repeats the value and level of the last item in cluster 0 (0x80 at kMidLevel)
  // but takes the new time, 200 instead of 100. The rise then passes through mid to high, all at
  // the same time.
  EXPECT_EQ(image[1].Items,
            (std::vector<TItemType>{{200, 0x80, kMidLevel, 0}, {200, 1, kMidLevel, 0}, {200, 1, kHighLevel, 0}}));
  EXPECT_EQ(image[2].Items, (std::vector<TItemType>{{300, 1, kHighLevel, 0}, {300, 0, kMidLevel, 0}, {300, 0, 0, 0}}));
  // Closed runs are trimmed.
  EXPECT_EQ(list.Cluster(0)->Capacity, 4);
  EXPECT_EQ(list.Cluster(1)->Capacity, 3);
  // The pen is not a copy of the last item: after the fall at 300 the cluster ends at level 0,
  // while pen point A rests at kMidLevel.
  EXPECT_EQ(list.LastPen().A.Time, 300);
  EXPECT_EQ(list.LastPen().A.Level, kMidLevel);
}

TEST(SignalList, UnknownAndHighImpedanceAreBands) {
  TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList list(&fx.List, 0, "Out", out);
  list.InitFirstWaveItem(-2, TTrackInit::New, kInitialItemTime);  // high impedance
  EXPECT_EQ(list.Cluster(0)->Code, tvHighZ);
  // The cluster code tells high impedance from unknown. The item itself carries the unknown value
  // with kWaveUndefined in both cases, so code that needs the exact state must read Code.
  EXPECT_EQ(list.Cluster(0)->Item(1).Value, tvUnknown | kWaveUndefined);
  list.AddRecordedEdge(tvUnknown, 50);
  list.AddRecordedEdge(tvHigh, 70);
  const auto image = WaveImage(list);
  ASSERT_EQ(image.size(), 3u);
  EXPECT_EQ(image[1].Code, tvUnknown);
  EXPECT_EQ(image[1].Items[2], (TItemType{50, tvUnknown | kWaveUndefined, 0, kHighLevel}));
  // The run for high opens with the band of the run before, from level 0 to kHighLevel, moved to
  // time 70.
  EXPECT_EQ(image[2].Items[0], (TItemType{70, tvUnknown | kWaveUndefined, 0, kHighLevel}));
}

TEST(SignalList, RecordsAcrossManyPages) {
  TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList list(&fx.List, 0, "Out", out, 1);  // two entries per page
  list.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  // The codes alternate 1, 0, 1 and the first item is 0, so each edge opens a new cluster: 1 + 99
  // = 100 entries, which fill 50 pages of two.
  for (int i = 1; i <= 99; ++i) list.AddRecordedEdge(static_cast<uint8_t>(i & 1), i * 10);
  ASSERT_EQ(list.Count(), 100);
  EXPECT_EQ(list.PageCount(), 50u);
  for (int64_t i = 1; i < 100; ++i) {
    EXPECT_EQ(list.Cluster(i)->Time, i * 10);
    EXPECT_EQ(list.Cluster(i)->Code, i & 1);
    // Cluster 99 is still open and has not been trimmed, so the exact capacity is only asserted
    // for the clusters closed by a later edge.
    if (i < 99) {
      EXPECT_EQ(list.Cluster(i)->Capacity, 3);
    }
  }
}

TEST(SignalList, ARepeatedCodeGrowsOneRunGeometrically) {
  TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList list(&fx.List, 0, "Out", out);
  list.InitFirstWaveItem(1, TTrackInit::New, kInitialItemTime);
  std::vector<int32_t> capacities;
  for (int i = 1; i <= 200; ++i) {
    list.AddRecordedEdge(tvHigh, i);
    const int32_t capacity = list.Cluster(0)->Capacity;
    // Storing a capacity only when it differs from the last one turns 200 readings into the list
    // of growth steps.
    if (capacities.empty() || capacities.back() != capacity) capacities.push_back(capacity);
  }
  // The first item brings three entries and the loop 200 more. A capacity of 128 is too small for
  // 203, so the last doubling ends at 256.
  EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 64, 128, 256}));
  EXPECT_EQ(list.Cluster(0)->Count, 203);
  // A change of code trims the run; the next one starts small.
  list.AddRecordedEdge(tvLow, 1000);
  EXPECT_EQ(list.Cluster(0)->Count, 203);
  EXPECT_EQ(list.Cluster(0)->Capacity, 203);
  // Index 202 is the last of the 203 items; its time shows that trimming from 256 to 203 kept the
  // contents up to the end.
  EXPECT_EQ(list.Cluster(0)->Item(202).Time, 200);
  EXPECT_LE(list.Cluster(1)->Capacity, 16);
  EXPECT_EQ(list.Cluster(1)->Item(0).Time, 1000);
}

TEST(SignalList, AFullRunRaisesAndKeepsItsItems) {
  TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList list(&fx.List, 0, "Out", out);
  list.SetMaxClusterCapacity(20);
  list.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  // Three items from the first value plus 17 repeats fill the run to exactly the limit of 20, so
  // the next repeat is the first that cannot fit.
  for (int i = 1; i <= 17; ++i) list.AddRecordedEdge(tvLow, i);
  ASSERT_EQ(list.Cluster(0)->Count, 20);
  try {
    list.AddRecordedEdge(tvLow, 18);
    // FAIL returns from the test, so the checks after the handler run only when the exception was
    // thrown.
    FAIL() << "no error";
  } catch (const EOutOfClusterSpace& e) {
    EXPECT_EQ(std::string(e.what()), "TSignalList.AddWaveItem\r\nMemory Error: Logic Transition Cluster Out of Space!");
  }
  // The failed call must leave the run as it was: still 20 items, the last one from time 17 and
  // nothing from time 18.
  EXPECT_EQ(list.Cluster(0)->Count, 20);
  EXPECT_EQ(list.Cluster(0)->Item(19).Time, 17);
  // A change of code still works.
  list.AddRecordedEdge(tvHigh, 30);
  EXPECT_EQ(list.Count(), 2);
}

TEST(SignalList, PlainItemsLeaveAPlaceholder) {
  TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList list(&fx.List, 0, "Out", out);
  list.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  // The two levels differ, so the check of LastPen at the end can tell point B from point A.
  const TPenPoints pen{{40, 7}, {40, 8}};
  list.AddWaveItem({40, tvHigh, 100, 0}, pen, 0);
  list.AddWaveItem({60, tvLow, 200, 0}, pen, 0);
  const auto image = WaveImage(list);
  ASSERT_EQ(image.size(), 3u);
  // Without the recorder's flag the run before keeps all but its last item,
  // which opens the new run.
  EXPECT_EQ(image[0].Items.size(), 2u);
  EXPECT_EQ(image[1].Items, (std::vector<TItemType>{{kInitialItemTime, 0, 0, 0}, {40, tvHigh, 100, 0}}));
  // The run at 40 has only two items and keeps both, so the run at 60 opens with a placeholder
  // instead of an item taken from it. The placeholder bears kInitialItemTime, the time of the
  // first item in the run before.
  EXPECT_EQ(image[2].Items, (std::vector<TItemType>{{kInitialItemTime, kWavePlaceholder, 0, 0}, {60, tvLow, 200, 0}}));
  EXPECT_EQ(list.LastPen().B.Level, 8);
}

TEST(SignalList, RecordingOffChangesNothing) {
  TObservedFixture fx;
  const int out = fx.Add(kKindLed4, "Leds");
  TSignalList bits(&fx.List, 1, "Led 0", out);
  TSignalList value(&fx.List, 0, "Leds", out);
  bits.InitFirstWaveItem(-1, TTrackInit::New, kInitialItemTime);
  value.InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
  // Recording is switched off only after the first items are in place, so the lists are not empty
  // and any later change would show against them.
  bits.SetRecording(false);
  value.SetRecording(false);
  const auto before = WaveImage(bits);
  const TPenPoints pen = bits.LastPen();
  bits.AddRecordedEdge(tvHigh, 10);
  value.AddIntegerItem(3, 10);
  EXPECT_EQ(WaveImage(bits), before);
  EXPECT_EQ(bits.LastPen().A.Time, pen.A.Time);
  EXPECT_EQ(value.Count(), 1);
}

TEST(SignalList, IntegerItems) {
  TObservedFixture fx;
  const int leds = fx.Add(kKindLed8, "Leds");
  const int micro = fx.Add(kKindMicro, "Board");
  TSignalList value(&fx.List, 0, "Leds", leds);
  value.InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
  EXPECT_EQ(value.ListKind(), TListKind::Integer);
  value.InitFirstIntegerItem(7, TTrackInit::New, 0);  // not empty: nothing
  // Refresh does not replace a lone integer item: the steps below still expect -1 at
  // kInitialItemTime. A lone wave item is replaced, as FirstItemModes shows.
  value.InitFirstIntegerItem(7, TTrackInit::Refresh, 0);
  EXPECT_EQ(value.Count(), 1);
  struct TStepType {
    int32_t value;
    int64_t time;
    std::vector<std::pair<int64_t, int32_t>> expected;
  };
  // The rows run in order on one list, so each expectation includes what the earlier rows left.
  // For example, 5 at 150 removes the 8 stored at 150 because the entry before it, at 100, already
  // holds 5.
  const std::vector<TStepType> steps = {
      {5, 100, {{kInitialItemTime, -1}, {100, 5}}},
      {5, 150, {{kInitialItemTime, -1}, {100, 5}}},  // same value: dropped
      {7, 90, {{kInitialItemTime, -1}, {100, 5}}},   // earlier time: ignored
      {6, 150, {{kInitialItemTime, -1}, {100, 5}, {150, 6}}},
      {8, 150, {{kInitialItemTime, -1}, {100, 5}, {150, 8}}},  // same time: replaced
      {5, 150, {{kInitialItemTime, -1}, {100, 5}}},            // back to the value before: void
      {9, 200, {{kInitialItemTime, -1}, {100, 5}, {200, 9}}},
  };
  for (const TStepType& step : steps) {
    value.AddIntegerItem(step.value, step.time);
    EXPECT_EQ(Values(value), step.expected) << step.value << " at " << step.time;
  }

  // The instruction track of a board keeps every call at a later or equal time.
  TSignalList code(&fx.List, 1, "Instruction Code", micro);
  code.InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
  // Both calls at 10 are kept, and so is the unchanged value at 20. Only the call at 5 is dropped,
  // because it lies before the last entry.
  code.AddIntegerItem(3, 10);
  code.AddIntegerItem(3, 10);
  code.AddIntegerItem(3, 20);
  code.AddIntegerItem(4, 5);
  EXPECT_EQ(Values(code),
            (std::vector<std::pair<int64_t, int32_t>>{{kInitialItemTime, -1}, {10, 3}, {10, 3}, {20, 3}}));
}

TEST(SignalList, IntegerItemsInBatchesAsOneByOne) {
  // AddIntegerItems leaves a track as the same AddIntegerItem calls do: on
  // a board's instruction track (every value kept) and on a value track,
  // across the arena's slabs, after a cut and with a batch reaching back.
  struct TBatchType {
    // Item n gets the time Step * n, so {50, 10} covers 500 to 590 and starts at the very time
    // where {1, 50} ended. A Step of 0 puts the whole batch at 10 * From.
    int64_t From, Count, Step = 10;
    int64_t CutAfter = 0;  // entries cut after it
  };
  struct TCaseType {
    const char* Name;
    bool Instructions;
    std::vector<TBatchType> Batches;
    bool RecordingOff = false;
  };
  // In the batch reaching back, the first part ends at 1490 and the second runs from 100 to 2090,
  // so its items up to n = 148 come too early and those from n = 149 on are kept. In the cut case
  // 3001 entries shrink to 1301 before recording goes on.
  const TCaseType cases[] = {
      {"instructions, small batches", true, {{1, 1}, {2, 3}, {5, 512}, {517, 40}}},
      {"instructions, slabs filled", true, {{1, 300}, {301, 5000}, {5301, 20'000}}},
      {"instructions, a batch at the last item's time", true, {{1, 50}, {50, 10}}},
      {"instructions, a batch reaching back", true, {{100, 50}, {10, 200}}},
      {"instructions, after a cut", true, {{1, 3000, 10, 1700}, {3001, 400}}},
      {"instructions, recording off", true, {{1, 30}}, true},
      {"a value track", false, {{1, 40, 10}, {41, 40, 0}, {30, 100, 5}}},
  };
  TObservedFixture fx;
  const int micro = fx.Add(kKindMicro, "Board");
  const int leds = fx.Add(kKindLed8, "Leds");
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.Name);
    const int owner = c.Instructions ? micro : leds;
    const int track = c.Instructions ? 1 : 0;
    TSignalList batched(&fx.List, track, "T", owner), single(&fx.List, track, "T", owner);
    for (TSignalList* list : {&batched, &single}) {
      list->InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
      list->SetRecording(!c.RecordingOff);
    }
    for (const TBatchType& b : c.Batches) {
      std::vector<int32_t> values;
      std::vector<int64_t> times;
      for (int64_t n = b.From; n < b.From + b.Count; ++n) {
        // Neighbouring values always differ, but they repeat every 13 items. In the value track's
        // batch at time 410, n = 53 gives 7 again, the value stored at 400, so the void-change
        // rule is exercised too.
        values.push_back(static_cast<int32_t>((n * 7) % 13));
        times.push_back(b.Step == 0 ? 10 * b.From : b.Step * n);
      }
      batched.AddIntegerItems(values.data(), times.data(), b.Count);
      for (size_t i = 0; i < values.size(); ++i) single.AddIntegerItem(values[i], times[i]);
      if (b.CutAfter > 0) {
        // TruncateAfter takes the number of entries to keep, not the number to drop, hence the
        // subtraction.
        batched.TruncateAfter(batched.Count() - b.CutAfter);
        single.TruncateAfter(single.Count() - b.CutAfter);
      }
      ASSERT_EQ(Values(batched), Values(single));
    }
    // Values marks a wrong odd flag with an extra entry, but two lists that are wrong in the same
    // way would still compare equal. The flags are therefore checked against the index itself.
    int64_t wrongParity = 0;
    for (int64_t i = 0; i < batched.Count(); ++i) wrongParity += batched.IntegerItem(i)->Odd != (i & 1);
    EXPECT_EQ(wrongParity, 0);
  }
}

TEST(SignalList, IntegerItemsCutBackAndRecordedAgain) {
  // Long integer tracks span many blocks of their list's memory; cutting
  // them back anywhere (inside a block, at its end, to the first item or to
  // nothing) and recording on leaves every item as recorded, its index
  // parity included.
  struct TCaseType {
    // First is the entry count before the cut, Keep the count left after it and More the number
    // recorded afterwards. {10, 5, 10} records n = 1 to 9 after the first item, cuts to 5 entries
    // and adds n = 10 to 19, ending with 15.
    int64_t First, Keep, More;
  };
  const TCaseType cases[] = {{10, 5, 10},      {20'000, 7'936, 3'000}, {20'000, 7'937, 50'000},
                             {20'000, 1, 300}, {9'000, 0, 100},        {100'000, 99'999, 10}};
  TObservedFixture fx;
  const int micro = fx.Add(kKindMicro, "Board");
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.First);
    SCOPED_TRACE(c.Keep);
    TSignalList code(&fx.List, 1, "Instruction Code", micro);
    TValueList model;
    // The model appends without conditions, which holds only because an instruction track keeps
    // every call at a later or equal time.
    auto record = [&](int64_t n) {
      const auto value = static_cast<int32_t>((n * 7) % 251);
      code.AddIntegerItem(value, 10 * n);
      model.emplace_back(10 * n, value);
    };
    code.InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
    model.emplace_back(kInitialItemTime, -1);
    for (int64_t n = 1; n < c.First; ++n) record(n);
    code.TruncateAfter(c.Keep);
    model.resize(static_cast<size_t>(c.Keep));
    // A cut to nothing leaves the list empty, so TTrackInit::New takes effect again and the model
    // needs the same first entry.
    if (c.Keep == 0) {
      code.InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
      model.emplace_back(kInitialItemTime, -1);
    }
    for (int64_t n = c.First; n < c.First + c.More; ++n) record(n);
    ASSERT_EQ(Values(code), model);
    int64_t wrongParity = 0;
    for (int64_t i = 0; i < code.Count(); ++i) wrongParity += code.IntegerItem(i)->Odd != (i & 1);
    EXPECT_EQ(wrongParity, 0);
  }
  // Void changes (a value and back at one time) give their items back; the
  // next item takes the place.
  const int leds = fx.Add(kKindLed8, "Leds");
  TSignalList led(&fx.List, 0, "Leds", leds);
  led.InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
  TValueList expected{{kInitialItemTime, -1}};
  int32_t last = -1;
  for (int32_t n = 1; n <= 30'000; ++n) {
    led.AddIntegerItem(n, 10 * n);
    if (n % 3 == 0) {
      // Going back to the last kept value at the same time removes the entry just added. For n = 3
      // the list gets 3 at 30, then 2 at 30, which matches the entry at 20, so only 1 and 2 remain
      // and 4 follows at 40.
      led.AddIntegerItem(last, 10 * n);
    } else {
      expected.emplace_back(10 * n, n);
      last = n;
    }
  }
  EXPECT_EQ(Values(led), expected);
}

TEST(SignalList, ClockEdgesAreComputed) {
  TObservedFixture fx;
  const int clock = fx.Add(kKindClock, "Ck", 0, 0);  // 1 ns
  TSignalList list(&fx.List, 0, "Ck", clock);
  EXPECT_TRUE(list.IsClockGenerator());
  // The arguments are a row of ClockRates and the starting level. Row 0 has a period of 1000, so
  // the half period is 500.
  list.SetClockParams(0, 0);
  EXPECT_EQ(list.HalfPeriod(), 500);
  // Edge n lies at n * 500, so edge 7 is at 3500, and odd edges are high when the clock starts
  // low. Edge 0 is the exception: it bears kInitialItemTime instead of 0.
  const struct {
    int64_t n, time;
    int code;
  } edges[] = {{0, kInitialItemTime, 0}, {1, 500, 1}, {2, 1000, 0}, {7, 3500, 1}};
  for (const auto& e : edges) {
    const TTransitionCluster* cluster = list.ClockCluster(e.n);
    EXPECT_EQ(cluster->Time, e.time) << e.n;
    EXPECT_EQ(cluster->Code, e.code) << e.n;
    EXPECT_EQ(cluster->Item(1).Time, e.time);
  }
  // Asking for edges stores nothing, so the count of a clock track says nothing about how many
  // edges it can give.
  EXPECT_EQ(list.Count(), 0);
  list.SetClockParams(70, 1);  // 200 ns, starting high
  EXPECT_EQ(list.HalfPeriod(), 100000);
  EXPECT_EQ(list.ClockEdgeValueOf(0), 1);
  EXPECT_EQ(list.ClockEdgeValueOf(1), 0);
  EXPECT_EQ(TSignalList::ClockEdgeTime(100000, 3), 300000);
  // Track 0 of a board is a clock as well; its other tracks are not.
  const int micro = fx.Add(kKindMicro, "Board");
  EXPECT_TRUE(TSignalList(&fx.List, 0, "Clock", micro).IsClockGenerator());
  EXPECT_FALSE(TSignalList(&fx.List, 1, "Instruction Code", micro).IsClockGenerator());
}

TEST(SignalList, ClockRateTable) {
  const struct {
    int row;
    int64_t period;
    // Captions are compared with their padding. In the row for 1000000 the hex escapes are the
    // UTF-8 bytes of the micro sign; the S behind them is no hex digit and so ends the escape.
    const char* caption;
  } rows[] = {{0, 1000, "1.00 nS (1000.00 MHz)"},           {20, 3000, "3.00 nS ( 333.33 MHz)"},
              {21, 3250, "3.25 nS ( 307.69 MHz)"},          {24, 4000, "4.00 nS ( 250.00 MHz)"},
              {70, 200000, " 200 nS (   5.00 MHz)"},        {90, 1000000, "1.00 \xC2\xB5S (   1.00 MHz)"},
              {269, 900000000000, " 900 mS (   1.11 Hz )"}, {270, 1000000000000, "   1 S  (   1.00 Hz )"}};
  for (const auto& r : rows) {
    EXPECT_EQ(ClockRates[static_cast<size_t>(r.row)].Period, r.period) << r.row;
    EXPECT_EQ(ClockRateCaption(r.row), r.caption) << r.row;
  }
  // Strictly rising periods also rule out duplicate rows.
  for (int i = 1; i < kClockRateCount; ++i) EXPECT_LT(ClockRates[i - 1].Period, ClockRates[i].Period) << i;
  EXPECT_EQ(ClockRateCaption(271), "");
}

TEST(SignalList, FirstItemModes) {
  TObservedFixture fx;
  const int sw = fx.Add(kKindSwitch, "Sw");
  TSignalList list(&fx.List, 0, "Sw", sw);
  list.InitFirstWaveItem(0x10000000, TTrackInit::New, kInitialItemTime);  // flagged 0 is low
  EXPECT_EQ(list.Cluster(0)->Code, tvLow);
  list.InitFirstWaveItem(1, TTrackInit::New, kInitialItemTime);  // not empty: unchanged
  EXPECT_EQ(list.Cluster(0)->Code, tvLow);
  list.InitFirstWaveItem(1, TTrackInit::Refresh, kInitialItemTime);  // refresh of a lone first item
  EXPECT_EQ(list.Cluster(0)->Code, tvHigh);
  list.AddInputTransition(tvLow, 100);
  list.InitFirstWaveItem(0, TTrackInit::Refresh, kInitialItemTime);  // with edges: unchanged
  // The first entry still reads 1, so the refresh with 0 had no effect once an edge followed the
  // first item.
  EXPECT_EQ(Edges(list), (std::vector<std::pair<int64_t, int>>{{kInitialItemTime, 1}, {100, 0}}));
  // An edge cluster of an input at zero delay.
  EXPECT_EQ(WaveImage(list)[1].Items,
            (std::vector<TItemType>{{100, 1, kHighLevel, 0}, {100, 0, kMidLevel, 0}, {100, 0, 0, 0}}));
}

TEST(SignalList, RecordingSwitches) {
  TObservedFixture fx;
  const int fsm = fx.Add(kKindFSM, "M");
  const int micro = fx.Add(kKindMicro, "Board");
  // A machine with 3 inputs: tracks 3..5 are inputs, 6.. outputs.
  const uint64_t mask = (1u << 1) | (1u << 5) | (uint64_t{1} << 17);
  // A bit's position is not in general its track number: tracks 3 and 6 are off although bits 3
  // and 6 are clear.
  const std::vector<std::pair<int, bool>> machine = {{0, true}, {1, false}, {2, true},  {3, false},
                                                     {4, true}, {5, false}, {6, false}, {7, true}};
  for (auto [track, on] : machine) {
    TSignalList list(&fx.List, track, "t", fsm);
    list.UpdateStateMachineRecording(mask, 3);
    EXPECT_EQ(list.RecordingOn(), on) << "machine track " << track;
  }
  // Here too the bits are mapped to tracks: 8, 16 and 24 are off, while the bits set are 0, 5, 11
  // and 27.
  const uint64_t board = (1u << 0) | (1u << 5) | (1u << 11) | (1u << 27);
  const std::vector<std::pair<int, bool>> micros = {{0, false}, {1, true},   {2, true},  {7, true},  {8, false},
                                                    {9, true},  {16, false}, {23, true}, {24, false}};
  for (auto [track, on] : micros) {
    TSignalList list(&fx.List, track, "t", micro);
    list.UpdateMicroRecording(board);
    EXPECT_EQ(list.RecordingOn(), on) << "board track " << track;
  }
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// The recorder's own item builder agrees with the shared one.
TEST(SignalList, RecordedEdgesMatchTheSharedItemBuilder) {
  testing_timing::TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList direct(&fx.List, 0, "Out", out);
  TSignalList shared(&fx.List, 0, "Out", out);
  direct.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  shared.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  // The sequence holds all four codes, with repeats that extend a run and changes that open one,
  // including steps into and out of codes 2 and 3.
  const uint8_t codes[] = {1, 1, 2, 3, 0, 3, 3, 1, 0, 0, 2};
  int64_t time = 0;
  for (uint8_t code : codes) {
    time += 10;
    direct.AddRecordedEdge(code, time);
    TTransitionItem item;
    TPenPoints pen;
    InitWaveItem(TraceValueFromCode(code), item, pen, time);
    shared.AddWaveItem(item, pen, 0);
    // The pen is compared after each code because WaveImage does not contain it, and a passing
    // difference would be lost by the end.
    EXPECT_EQ(direct.LastPen().A.Level, shared.LastPen().A.Level);
    EXPECT_EQ(direct.LastPen().B.Level, shared.LastPen().B.Level);
  }
  EXPECT_EQ(WaveImage(direct), WaveImage(shared));
}

}  // namespace
}  // namespace zelk
