/*
 * Builds small tracks and checks the reading side: lookup by time, the value at a time, walking by
 * cursor, thinned scans for drawing, and the search for input edges. StartScan sets the step, the
 * end, the limit and the start of a scan, which is then drained by repeated calls until one
 * answers false. The end time stays with the list and also bounds the cursor walk and some
 * lookups, so those tests call StartScan first. Clock lists get no entries here; their edges
 * follow from the start level and the half period.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"

namespace zelk {
namespace {

using testing_timing::TObservedFixture;

// A 1-bit output recorded as: low at -10000, then the given (code, time) changes.
struct TRecordedWave {
  // Declared before list so that it is destroyed after it; the list was given a pointer to
  // fx.List.
  TObservedFixture fx;
  std::unique_ptr<TSignalList> list;
  explicit TRecordedWave(const std::vector<std::pair<uint8_t, int64_t>>& changes, int32_t initial = 0,
                         uint8_t kind = kKindBitDisplay) {
    const int index = fx.Add(kind, "Out", initial);
    list = std::make_unique<TSignalList>(&fx.List, 0, "Out", index);
    list->InitFirstWaveItem(initial, TTrackInit::New, kInitialItemTime);
    for (auto [code, time] : changes) list->AddRecordedEdge(code, time);
  }
};

// An input switch with edges (zero delays unless given).
struct TSwitchWave {
  TObservedFixture fx;
  std::unique_ptr<TSignalList> list;
  explicit TSwitchWave(const std::vector<int64_t>& edges, int32_t initial = 0, int64_t delay = 0) {
    const int index = fx.Add(kKindSwitch, "Sw", initial);
    fx.Entry(index).RiseDelay = delay;
    fx.Entry(index).FallDelay = delay;
    list = std::make_unique<TSignalList>(&fx.List, 0, "Sw", index);
    list->InitFirstWaveItem(initial, TTrackInit::New, kInitialItemTime);
    TTraceValue level = IntegerToTraceValue(initial);
    for (int64_t t : edges) {
      level = NotTraceValue(level);
      list->AddInputTransition(TraceValueCode(level), t);
    }
  }
};

struct TPointType {
  int64_t entryTime;
  TTransitionItem item;
};

// Drains one scan into a vector. Entries closer together than step may be skipped, end is where
// the drawn wave stops, and limit ends the scan with the first item past it.
std::vector<TPointType> ScanWave(TSignalList& list, int64_t step, int64_t end, int64_t limit, int64_t start) {
  list.StartScan(step, end, limit, start);
  std::vector<TPointType> points;
  int64_t time;
  TTransitionItem item;
  while (list.NextWavePoint(time, item)) {
    points.push_back({time, item});
    // Stops a scan that never answers false; the longest one expected here gives about 3010
    // points.
    if (points.size() > 10000000) break;
  }
  return points;
}

TEST(SignalListQueries, FindClusterAndNeighbours) {
  TSwitchWave wave({100, 200, 300});
  int64_t index = 0;
  TSignalList empty(&wave.fx.List, 0, "e", 0);
  EXPECT_FALSE(empty.FindCluster(5, index));
  EXPECT_EQ(index, -1);
  const struct {
    // The index answered is the last entry at or before the time, exact or not: 250 lies between
    // entries 2 and 3 and gives 2, and a time before entry 0 gives -1.
    int64_t time;
    bool exact;
    int64_t index;
  } cases[] = {{-20000, false, -1}, {kInitialItemTime, true, 0}, {99, false, 0}, {200, true, 2}, {250, false, 2},
               {1000, false, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(wave.list->FindCluster(c.time, index), c.exact) << c.time;
    EXPECT_EQ(index, c.index) << c.time;
  }

  TTransitionCluster *entry, *before, *after, *second;
  EXPECT_EQ(wave.list->GetClustersAround(250, index, entry, before, after, second), tvLow);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(before, wave.list->Cluster(1));
  EXPECT_EQ(after, wave.list->Cluster(3));
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(wave.list->GetClustersAround(0, index, entry, before, after, second), tvLow);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(second, wave.list->Cluster(2));
  int64_t nextIndex;
  EXPECT_EQ(wave.list->GetClusterAt(300, index, entry, nextIndex, after), tvHigh);
  EXPECT_EQ(nextIndex, -1);
  EXPECT_EQ(after, nullptr);
  EXPECT_EQ(empty.GetClusterAt(0, index, entry, nextIndex, after), tvUnknown);
  // Times before the initial value are the caller's mistake.
  try {
    // The search ends at index -1 here, and the list access with that index is what throws.
    wave.list->GetClusterAt(-20000, index, entry, nextIndex, after);
    FAIL() << "no error";
  } catch (const ELargeListError& e) {
    EXPECT_EQ(std::string(e.what()), "Large List Index Out of Bounds (-1)");
  }
  EXPECT_EQ(wave.list->LastEntryTime(), 300);
  EXPECT_EQ(wave.list->GetEntryOrNil(4), nullptr);
  EXPECT_FALSE(wave.list->HasAtMostOneEntry());
}

TEST(SignalListQueries, ValueAroundATime) {
  // Output: low, high at 100, low at 200; drawn up to 150.
  TRecordedWave out({{tvHigh, 100}, {tvLow, 200}});
  // Sets the drawn end to 150. With the Recorded reach an output has no value after it, while
  // BeyondEnd still finds the entry at 200.
  out.list->StartScan(1, 150, 150, 0);
  struct TCaseType {
    int64_t t;
    TCursorReach reach;
    bool found;
    int64_t index;
    int32_t levelA;
  };
  const TCaseType cases[] = {{120, TCursorReach::Recorded, true, 1, kHighLevel},
                             {50, TCursorReach::Recorded, true, 0, 0},
                             {250, TCursorReach::Recorded, false, 0, -1},  // after the drawn end of an output
                             {250, TCursorReach::BeyondEnd, true, 2, 0}};
  for (const TCaseType& c : cases) {
    const TValueAround v = out.list->GetValueAroundTimes(c.t, c.reach);
    EXPECT_EQ(v.Found, c.found) << c.t;
    if (!c.found) continue;
    EXPECT_EQ(v.EntryIndex, c.index) << c.t;
    EXPECT_EQ(v.LevelA, c.levelA) << c.t;
    // -1 means there is no second level; a band fills it in, as shown below.
    EXPECT_EQ(v.LevelB, -1) << c.t;
    EXPECT_EQ(v.Count, 3);
  }

  // With delays the level inside an edge is interpolated.
  TSwitchWave sw({100}, 0, 10);
  // A delay of 10 spreads the edge at 100 over 90 to 110, with the middle level at 100. At 105 the
  // level is half of the way from middle to high, and at 95 half of the way from 0 to middle. The
  // product comes before the division, as 5 / 10 alone would be 0 in integers.
  const struct {
    int64_t t;
    int32_t level;
  } inside[] = {
      {105, kMidLevel + (kHighLevel - kMidLevel) * 5 / 10}, {95, kMidLevel * 5 / 10}, {90, 0}, {110, kHighLevel}};
  for (const auto& c : inside) {
    const TValueAround v = sw.list->GetValueAroundTimes(c.t, TCursorReach::BeyondEnd);
    ASSERT_TRUE(v.Found) << c.t;
    EXPECT_EQ(v.LevelA, c.level) << c.t;
  }

  // A band reports both levels.
  TRecordedWave band({{tvUnknown, 100}});
  const TValueAround x = band.list->GetValueAroundTimes(150, TCursorReach::BeyondEnd);
  ASSERT_TRUE(x.Found);
  EXPECT_EQ(x.LevelA, 0);
  EXPECT_EQ(x.LevelB, kHighLevel);

  // A clock reads computed edges and has no count.
  TObservedFixture fx;
  const int ck = fx.Add(kKindClock, "Ck", 1, 0);  // 1 ns, starting high
  TSignalList clock(&fx.List, 0, "Ck", ck);
  clock.SetClockKind();
  // Starting high with a half period of 500, the clock falls at 500, so 700 lies in entry 1 at
  // level 0.
  const TValueAround c = clock.GetValueAroundTimes(700, TCursorReach::Recorded);
  ASSERT_TRUE(c.Found);
  EXPECT_EQ(c.EntryIndex, 1);
  EXPECT_EQ(c.EntryTime, 500);
  EXPECT_EQ(c.Count, -1);
  EXPECT_EQ(c.LevelA, 0);

  // Integer lists answer the entry and the full height.
  const int leds = fx.Add(kKindLed4, "L");
  TSignalList value(&fx.List, 0, "L", leds);
  value.InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
  value.AddIntegerItem(3, 100);
  value.StartScan(1, 200, 200, 0);
  const TValueAround i = value.GetValueAroundTimes(150, TCursorReach::Recorded);
  EXPECT_TRUE(i.Found);
  EXPECT_EQ(i.EntryIndex, 1);
  EXPECT_EQ(i.EntryTime, 100);
  EXPECT_FALSE(value.GetValueAroundTimes(300, TCursorReach::Recorded).Found);
  TSignalList unset(&fx.List, 1, "L0", leds);
  EXPECT_FALSE(unset.GetValueAroundTimes(0, TCursorReach::BeyondEnd).Found);
}

TEST(SignalListQueries, Walk) {
  TSwitchWave sw({100, 200});
  sw.list->StartScan(1, 150, 150, 0);  // sets the end the walk reports up to
  sw.list->ResetCursor();
  int64_t cursor;
  EXPECT_EQ(sw.list->TimeAtCursor(cursor), kInitialItemTime);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(sw.list->NextEntry(cursor), sw.list->Cluster(0));
  EXPECT_EQ(cursor, 1);
  bool atEnd;
  EXPECT_EQ(sw.list->NextEntryAtEnd(cursor, atEnd), sw.list->Cluster(1));
  EXPECT_FALSE(atEnd);
  // The first entry past the end of 150 is still handed out; atEnd and the cursor tell that the
  // walk is over.
  EXPECT_EQ(sw.list->NextEntryAtEnd(cursor, atEnd), sw.list->Cluster(2));
  EXPECT_EQ(cursor, -1);  // after the end time
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(sw.list->ClusterAtCursor(cursor), nullptr);
  EXPECT_EQ(cursor, -1);
}

TEST(SignalListScan, ReportsEveryItemAtFullResolution) {
  TRecordedWave out({{tvHigh, 100}, {tvLow, 200}});
  const auto points = ScanWave(*out.list, 1, 300, 1000, 0);
  // Three entries give three points each, even with zero delays, where the three share one time;
  // the end point at 300 makes ten.
  ASSERT_EQ(points.size(), 10u);
  const int64_t times[] = {kInitialItemTime, kInitialItemTime, kInitialItemTime, 100, 100, 100, 200, 200, 200, 300};
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].item.Time, times[i]) << i;
    EXPECT_EQ(points[i].item.Value & kWaveFlag, 0u) << i;
  }
  // The last point carries the last level to the drawn end.
  EXPECT_EQ(points.back().entryTime, 300);
  EXPECT_EQ(points.back().item.LevelA, 0);
  int64_t t;
  TTransitionItem item;
  EXPECT_FALSE(out.list->NextWavePoint(t, item));
}

TEST(SignalListScan, SkipsEntriesCloserThanAStep) {
  std::vector<std::pair<uint8_t, int64_t>> changes;
  for (int i = 1; i <= 1000; ++i) changes.emplace_back(static_cast<uint8_t>(i & 1), i * 10);
  TRecordedWave out(changes);
  // One step spans the whole list: one move from the first entry to the last.
  auto points = ScanWave(*out.list, 1000000, 20000, 20000, 0);
  ASSERT_GE(points.size(), 4u);
  // Points 0 to 2 belong to the first entry. The next one is already the last entry, at 10000, and
  // its flag tells that entries in between were skipped.
  EXPECT_EQ(points[3].entryTime, 10000);
  EXPECT_NE(points[3].item.Value & kWaveFlag, 0u);
  EXPECT_EQ(points[3].item.Time, 10000);

  // A step of 100 ps reports about two points per step, in time order,
  // flagging the dense ones.
  points = ScanWave(*out.list, 100, 20000, 20000, 0);
  // Each step of 100 covers ten edges and the edges span 100 steps, so between 100 and 310 points
  // are allowed.
  EXPECT_LE(points.size(), 3u * (10000 / 100) + 10);
  EXPECT_GE(points.size(), 10000u / 100);
  int flagged = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    EXPECT_LE(points[i - 1].item.Time, points[i].item.Time) << i;
    if (points[i].item.Value & kWaveFlag) ++flagged;
  }
  EXPECT_GT(flagged, 50);
  EXPECT_EQ(points.back().entryTime, 20000);

  // The limit ends the scan with the first item past it.
  points = ScanWave(*out.list, 1, 20000, 55, 40);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front().entryTime, 40);
  // The edges at 40 and 50 lie within the limit of 55; the one at 60 is the first past it.
  EXPECT_EQ(points.back().item.Time, 60);
}

TEST(SignalListScan, AMillionEntriesGiveAboutOnePointPerPixel) {
  TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList list(&fx.List, 0, "Out", out);
  list.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  const int64_t n = 1000000;
  for (int64_t i = 1; i <= n; ++i) list.AddRecordedEdge(static_cast<uint8_t>(i & 1), i * 1000);
  ASSERT_EQ(list.Count(), n + 1);
  const struct {
    // The windows are the whole list, a part in the middle, and one that runs past the last edge.
    // With 1000 pixels their steps are 1000000, 200000 and 20000, so a pixel covers 1000, 200 or
    // 20 edges.
    int64_t start, span;
  } windows[] = {{0, n * 1000}, {n * 500, n * 200}, {n * 1000 - 10000000, 20000000}};
  for (const auto& w : windows) {
    const int64_t pixels = 1000;
    const int64_t step = w.span / pixels;
    const auto points = ScanWave(list, step, w.start + w.span, w.start + w.span, w.start);
    EXPECT_LE(static_cast<int64_t>(points.size()), 3 * pixels + 10) << w.start;
    // Only pixels up to the last edge can be counted on for points. The third window has 10000000
    // / 20000 = 500 of them, so at least 250 points are asked; the other two ask for 500.
    EXPECT_GE(static_cast<int64_t>(points.size()), std::min<int64_t>(pixels, (n * 1000 - w.start) / step) / 2)
        << w.start;
  }
}

TEST(SignalListScan, ClosingDrawsTowardThePenPoints) {
  TObservedFixture fx;
  const int out = fx.Add(kKindBitDisplay, "Out");
  TSignalList list(&fx.List, 0, "Out", out);
  list.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  // The pen is still moving: it reaches level 0 at 300.
  list.AddWaveItem({100, tvHigh | kWaveRecorded, kMidLevel, 0}, {{300, 0}, {300, 0}}, 0);

  auto points = ScanWave(list, 1, 200, 1000, 0);
  ASSERT_GE(points.size(), 1u);
  EXPECT_EQ(points.back().item.Time, 200);
  // The level falls from high at 100 to 0 at 300, and 200 is half way.
  EXPECT_EQ(points.back().item.LevelA, kHighLevel - kHighLevel / 2);

  points = ScanWave(list, 1, 400, 1000, 0);
  ASSERT_GE(points.size(), 2u);
  // With the end at 400 the pen point at 300 gets a point of its own, and the last point carries
  // its level on to 400.
  EXPECT_EQ(points[points.size() - 2].item.Time, 300);
  EXPECT_EQ(points[points.size() - 2].item.LevelA, 0);
  EXPECT_EQ(points.back().item.Time, 400);
  EXPECT_EQ(points.back().entryTime, 400);

  // A band whose two sides end at different times.
  TSignalList band(&fx.List, 0, "Out", out);
  band.InitFirstWaveItem(0, TTrackInit::New, kInitialItemTime);
  band.AddWaveItem({100, tvUnknown | kWaveUndefined | kWaveRecorded, kHighLevel, 0}, {{300, kHighLevel}, {250, 0}}, 0);
  points = ScanWave(band, 1, 400, 1000, 0);
  ASSERT_GE(points.size(), 3u);
  // Side A climbs from 0 at 100 to high at 300, so at 250 it has done 150 of 200, while side B has
  // just reached its end at 0. The band is still open, hence the undefined flag.
  const TTransitionItem& atQ = points[points.size() - 3].item;
  EXPECT_EQ(atQ.Time, 250);
  EXPECT_EQ(atQ.LevelB, 0);
  EXPECT_EQ(atQ.LevelA, kHighLevel * 150 / 200);
  EXPECT_NE(atQ.Value & kWaveUndefined, 0u);
  // Both sides meet at high here, so the band has closed and the flag is gone.
  const TTransitionItem& atP = points[points.size() - 2].item;
  EXPECT_EQ(atP.Time, 300);
  EXPECT_EQ(atP.LevelA, kHighLevel);
  EXPECT_EQ(atP.LevelB, kHighLevel);
  EXPECT_EQ(atP.Value & kWaveUndefined, 0u);
  EXPECT_EQ(points.back().item.Time, 400);
}

TEST(SignalListScan, IntegersAndEdges) {
  TObservedFixture fx;
  const int leds = fx.Add(kKindLed4, "L");
  TSignalList value(&fx.List, 0, "L", leds);
  value.InitFirstIntegerItem(-1, TTrackInit::New, kInitialItemTime);
  for (int i = 1; i <= 20; ++i) value.AddIntegerItem(i, i * 10);
  value.StartScan(1, 500, 500, 0);
  std::vector<std::tuple<int64_t, int32_t, bool>> got;
  int64_t time;
  int32_t v;
  bool atEnd;
  while (value.NextIntegerValue(time, v, atEnd)) got.emplace_back(time, v, atEnd);
  ASSERT_EQ(got.size(), 22u);
  EXPECT_EQ(got.front(), std::make_tuple(kInitialItemTime, -1, false));
  EXPECT_EQ(got.back(), std::make_tuple(int64_t{500}, 20, true));  // the last value again at the end
  // Skipped values are flagged.
  value.StartScan(55, 500, 500, 0);
  // A step of 55 spans five values. The mark is a bit inside the value itself, so a reader must
  // mask it out before using the number.
  bool dense = false;
  while (value.NextIntegerValue(time, v, atEnd)) dense |= (v & kIntegerDense) != 0;
  EXPECT_TRUE(dense);

  TSwitchWave sw({100, 200});
  sw.list->StartScan(1, 300, 300, 0);
  std::vector<std::pair<int64_t, int>> edges;
  uint8_t code;
  while (sw.list->NextEdge(time, code, dense)) edges.emplace_back(time, code);
  // The last pair is the end of the scan with the level held, not an edge.
  EXPECT_EQ(edges, (std::vector<std::pair<int64_t, int>>{{kInitialItemTime, 0}, {100, 1}, {200, 0}, {300, 0}}));

  const int ck = fx.Add(kKindClock, "Ck", 0, 0);
  TSignalList clock(&fx.List, 0, "Ck", ck);
  // A clock scan gives no such closing pair: up to 1600 there are just the fall at 1000, which the
  // start time includes, and the rise at 1500.
  clock.StartScan(1, 1600, 1600, 1000);
  edges.clear();
  while (clock.NextEdge(time, code, dense)) edges.emplace_back(time, code);
  EXPECT_EQ(edges, (std::vector<std::pair<int64_t, int>>{{1000, 0}, {1500, 1}}));
  clock.StartScan(1, 1600, 1600, 0);
  std::vector<int64_t> times;
  TTransitionItem item;
  while (clock.NextWavePoint(time, item)) times.push_back(item.Time);
  // The edge at 2000 is the first past the end of 1600 and closes the scan with a single point, in
  // place of a point at 1600 itself.
  EXPECT_EQ(times, (std::vector<int64_t>{kInitialItemTime, kInitialItemTime, kInitialItemTime, 500, 500, 500, 1000,
                                         1000, 1000, 1500, 1500, 1500, 2000}));
}

TEST(SignalListInputScan, FirstAndNextEdges) {
  TObservedFixture fx;
  const int ck = fx.Add(kKindClock, "Ck", 0, 0);  // half period 500
  TSignalList clock(&fx.List, 0, "Ck", ck);
  TPendingInputEvents events;
  // A start on an edge: the first scanned edge is the next one.
  clock.AddPendingInputEvent(events, 1000, 2000);
  ASSERT_EQ(events.size(), 1u);
  // Index 0 is the initial level and the edges at 500, 1000 and 1500 follow, so the one at 1500 is
  // number 3.
  EXPECT_EQ(events[0].Index, 3);
  EXPECT_EQ(events[0].Time, 1500);
  EXPECT_EQ(events[0].Code, tvHigh);
  EXPECT_EQ(events[0].Component, fx.Components[0].get());
  int64_t index = events[0].Index;
  int64_t time = 0;
  uint8_t code = 0;
  // No end time is passed: the list keeps the 2000 given to AddPendingInputEvent. index is moved
  // on in place.
  EXPECT_TRUE(clock.NextInputEdge(index, time, code));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(time, 2000);  // the end time is inclusive
  EXPECT_FALSE(clock.NextInputEdge(index, time, code));
  EXPECT_EQ(index, -1);

  TSwitchWave sw({100, 200, 300});
  events.clear();
  sw.list->AddPendingInputEvent(events, 150, 300);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Index, 2);
  EXPECT_EQ(events[0].Time, 200);
  events.clear();
  sw.list->AddPendingInputEvent(events, 150, 199);
  EXPECT_TRUE(events.empty());
  // Outputs take no part.
  TRecordedWave out({{tvHigh, 100}});
  out.list->AddPendingInputEvent(events, 0, 1000);
  EXPECT_TRUE(events.empty());
}

TEST(SignalListInputScan, StepUntilStops) {
  TObservedFixture fx;
  const int ck = fx.Add(kKindClock, "Ck", 1, 0);  // starts high, half period 500
  TSignalList clock(&fx.List, 0, "Ck", ck);
  TSwitchWave sw({100, 200, 300, 400});  // rises at 100 and 300
  const struct {
    TSignalList* list;
    TStopEdge edge;
    int64_t from;
    // The stop lies 1 ps before the edge, so the rise at 1000 gives 999, and -1 means that no
    // matching edge follows. Passing over an edge only 1 ps away keeps a repeated search from
    // answering the same stop again: from 499 it goes on to 999.
    int64_t stop;
  } cases[] = {
      {&clock, TStopEdge::Rising, 0, 999},  // skips the falling edge at 500
      {&clock, TStopEdge::Falling, 0, 499},         {&clock, TStopEdge::Any, 0, 499},
      {&clock, TStopEdge::Any, 499, 999},  // an edge 1 ps away is passed
      {sw.list.get(), TStopEdge::Rising, 0, 99},    {sw.list.get(), TStopEdge::Falling, 0, 199},
      {sw.list.get(), TStopEdge::Rising, 150, 299}, {sw.list.get(), TStopEdge::Any, 250, 299},
      {sw.list.get(), TStopEdge::Rising, 350, -1},  {sw.list.get(), TStopEdge::Any, 400, -1},
  };
  for (const auto& c : cases) {
    int64_t stop = 0;
    c.list->FindNextEdgeStop(c.edge, c.from, stop);
    EXPECT_EQ(stop, c.stop) << c.list->Name() << " edge " << static_cast<int>(c.edge) << " from " << c.from;
  }
}

}  // namespace
}  // namespace zelk
