// Closed recorded edges kept as one word per entry: every reader, scan, edit,
// undo and redo answers as it does over the same track kept in blocks.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"

namespace zelk {
namespace {

using testing_timing::RandomEdit;
using testing_timing::RedoEdit;
using testing_timing::TClusterImage;
using testing_timing::TEditRecordType;
using testing_timing::TObservedFixture;
using testing_timing::UndoEdit;
using testing_timing::WaveImage;

using TTranscript = std::vector<int64_t>;

uint64_t Hash(const TTranscript& t) {
  uint64_t h = 1469598103934665603ull;
  for (int64_t v : t) {
    h ^= static_cast<uint64_t>(v);
    h *= 1099511628211ull;
  }
  return h;
}

// Equal hashes, or where the transcripts part.
::testing::AssertionResult SameTranscript(const TTranscript& a, const TTranscript& b) {
  if (Hash(a) == Hash(b) && a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure() << "transcripts of " << a.size() << " and " << b.size()
                                       << " answers part at answer " << i;
}

// A recording pattern: (code, time) changes after the initial value.
struct TPatternType {
  const char* name;
  int32_t initial;
  std::vector<std::pair<uint8_t, int64_t>> changes;
};

std::vector<TPatternType> Patterns() {
  std::vector<TPatternType> patterns;
  {
    TPatternType p{"alternating", 0, {}};
    for (int64_t n = 1; n <= 1500; ++n) p.changes.emplace_back(static_cast<uint8_t>(n & 1), n * 1000);
    patterns.push_back(p);
  }
  {
    // All four codes, runs of repeated codes, equal times, gaps of every size.
    TPatternType p{"random codes", -1, {}};
    std::mt19937 rng(7);
    int64_t t = 0;
    for (int n = 0; n < 1500; ++n) {
      const unsigned r = rng() % 10;
      t += r == 0 ? 0 : (r < 8 ? 1 + rng() % 500 : 1 + rng() % 200000);
      const unsigned c = rng() % 8;
      p.changes.emplace_back(static_cast<uint8_t>(c < 3 ? 0 : c < 6 ? 1 : c == 6 ? tvUnknown : tvHighZ), t);
    }
    patterns.push_back(p);
  }
  {
    // Times beyond what a word holds stay in blocks.
    TPatternType p{"late", 1, {}};
    const int64_t start = (int64_t{1} << 58) - 200000;
    for (int64_t n = 1; n <= 400; ++n) p.changes.emplace_back(static_cast<uint8_t>(n & 1), start + n * 1000);
    patterns.push_back(p);
  }
  return patterns;
}

// The recorders' rule, written out plainly: a change of code starts a run
// of three items (the level left behind, the new code at the middle, the new
// level), the same code again adds its item to the run.
std::vector<TClusterImage> ReferenceImage(const TPatternType& p) {
  std::vector<TClusterImage> runs;
  const uint8_t first = TraceValueCode(IntegerToTraceValue(p.initial));
  auto levelOf = [](uint8_t code) -> int16_t { return code == tvHigh ? kHighLevel : kLowLevel; };
  if (first <= tvHigh) {
    const uint8_t before = first ^ 1;
    runs.push_back({kInitialItemTime,
                    first,
                    {{kInitialItemTime, before, levelOf(before), 0},
                     {kInitialItemTime, first, kMidLevel, 0},
                     {kInitialItemTime, first, levelOf(first), 0}}});
  } else {
    const uint32_t band = tvUnknown | kWaveUndefined;
    runs.push_back({kInitialItemTime, first, {}});
    for (int k = 0; k < 3; ++k) runs.back().Items.emplace_back(kInitialItemTime, band, kHighLevel, kLowLevel);
  }
  for (auto [code, t] : p.changes) {
    const bool band = code > tvHigh;
    const uint32_t value = code | (band ? kWaveUndefined : 0u);
    const int16_t mid = band ? kHighLevel : kMidLevel;
    if (runs.back().Code == code) {
      runs.back().Items.emplace_back(t, value | kWaveRecorded, mid, kLowLevel);
      continue;
    }
    auto left = runs.back().Items.back();
    std::get<0>(left) = t;
    int16_t a = 0, b = kHighLevel;
    if (code == tvLow)
      b = 0;
    else if (code == tvHigh)
      a = kHighLevel, b = 0;
    runs.push_back({t, code, {left, {t, value, mid, kLowLevel}, {t, value, a, b}}});
  }
  return runs;
}

// A recorded track; Blocks keeps every run a block (its open run is handed
// out after each change, as the store was before words).
struct TTrack {
  TObservedFixture fx;
  std::unique_ptr<TSignalList> list;
  TTrack(const TPatternType& p, uint8_t kind, bool blocks) {
    const int index = fx.Add(kind, "T", p.initial);
    list = std::make_unique<TSignalList>(&fx.List, 0, "T", index, 4);
    list->InitFirstWaveItem(p.initial, TTrackInit::New, kInitialItemTime);
    for (auto [code, t] : p.changes) {
      list->AddRecordedEdge(code, t);
      if (blocks) list->Cluster(list->Count() - 1);
    }
  }
};

// The entries as the readers see them, without handing any block out.
std::vector<TClusterImage> ReadImage(const TSignalList& list) {
  std::vector<TClusterImage> image = testing_timing::ReadWaveImage(list);
  for (int64_t i = 0; i < list.Count() && static_cast<size_t>(i) < image.size(); ++i) {
    EXPECT_EQ(list.EntryTime(i), image[static_cast<size_t>(i)].Time);
    EXPECT_EQ(list.EntryCode(i), image[static_cast<size_t>(i)].Code);
  }
  return image;
}

void Put(TTranscript& t, const TTransitionItem& item) {
  t.insert(t.end(), {item.Time, item.Value, item.LevelA, item.LevelB});
}

// Every query of the store over a grid of times around each entry.
TTranscript Queries(TSignalList& list) {
  TTranscript t;
  const int64_t count = list.Count();
  t.push_back(count);
  std::vector<int64_t> times{kInitialItemTime - 1, kInitialItemTime, 0};
  for (int64_t i = 0; i < count; ++i) {
    TSignalList::TClusterCopy copy;
    const TTransitionCluster* c = list.ReadCluster(i, copy);
    t.insert(t.end(), {c->Time, c->Code, c->Count, c->Capacity});
    for (int32_t k = 0; k < c->Count; ++k) Put(t, c->Item(k));
    if (i % 3 == 0) times.insert(times.end(), {c->Time - 1, c->Time, c->Time + 1});
  }
  const int64_t last = list.LastEntryTime();
  times.insert(times.end(), {last + 1, last + 1000000});
  for (int64_t time : times) {
    int64_t index = -7;
    t.push_back(list.FindCluster(time, index));
    t.push_back(index);
  }
  // Paint scans: points, then edges, then the values under the scan's end.
  const int64_t span = last - kInitialItemTime + 2;
  for (auto [step, start, end] : {std::tuple<int64_t, int64_t, int64_t>{1, kInitialItemTime, last + 500},
                                  {span / 1000 + 1, 0, last + 2000},
                                  {span / 7 + 1, last / 3, last - last / 4},
                                  {span * 2, kInitialItemTime, last / 2}}) {
    list.StartScan(step, end, end, start);
    int64_t entryTime;
    TTransitionItem item;
    for (int n = 0; n < 100000 && list.NextWavePoint(entryTime, item); ++n) {
      t.push_back(entryTime);
      Put(t, item);
    }
    list.StartScan(step, end, end, start);
    int64_t time;
    uint8_t code;
    bool dense;
    for (int n = 0; n < 100000 && list.NextEdge(time, code, dense); ++n) t.insert(t.end(), {time, code, dense});
    for (size_t k = 0; k < times.size(); k += 2) {
      for (TCursorReach reach : {TCursorReach::Recorded, TCursorReach::BeyondEnd}) {
        const TValueAround v = list.GetValueAroundTimes(times[k], reach);
        t.insert(t.end(), {v.Found, v.EntryTime, v.EntryIndex, v.Count, v.LevelA, v.LevelB});
      }
    }
  }
  // The step-until search and the timing run's input scan.
  for (size_t k = 0; k < times.size(); k += 3) {
    for (TStopEdge edge : {TStopEdge::Any, TStopEdge::Rising, TStopEdge::Falling}) {
      int64_t stop = -7;
      list.FindNextEdgeStop(edge, times[k], stop);
      t.push_back(stop);
    }
  }
  for (int64_t from : {kInitialItemTime, int64_t{0}, last / 2}) {
    TPendingInputEvents events;
    list.AddPendingInputEvent(events, from, last - last / 5);
    t.push_back(static_cast<int64_t>(events.size()));
    if (events.empty()) continue;
    t.insert(t.end(), {events[0].Time, events[0].Code, events[0].Index});
    int64_t index = events[0].Index, time;
    uint8_t code;
    while (list.NextInputEdge(index, time, code)) t.insert(t.end(), {index, time, code});
  }
  return t;
}

TEST(CompactStore, RecordedTracksAnswerEveryQueryAsBlocksDo) {
  for (const TPatternType& p : Patterns()) {
    for (uint8_t kind : {kKindBitDisplay, kKindSwitch}) {
      SCOPED_TRACE(std::string(p.name) + " kind " + std::to_string(kind));
      TTrack blocks(p, kind, true), words(p, kind, false);
      const std::vector<TClusterImage> reference = ReferenceImage(p);
      EXPECT_EQ(blocks.list->CompactCount(), 0);
      // Nearly every closed run is a word (a few first-item looks may not fit).
      if (std::string(p.name) == "alternating") {
        EXPECT_EQ(words.list->CompactCount(), words.list->Count() - 2);
      } else if (std::string(p.name) == "random codes") {
        EXPECT_GT(words.list->CompactCount(), words.list->Count() / 2);
      }
      ASSERT_EQ(ReadImage(*blocks.list), reference);
      ASSERT_EQ(ReadImage(*words.list), reference);
      const TTranscript expected = Queries(*blocks.list);
      EXPECT_TRUE(SameTranscript(Queries(*words.list), expected));
      // Handing every entry out turns the words back into blocks, unchanged.
      EXPECT_EQ(WaveImage(*words.list), reference);
      EXPECT_EQ(words.list->CompactCount(), 0);
      EXPECT_TRUE(SameTranscript(Queries(*words.list), expected));
    }
  }
}

// Edits of a recorded switch track, undone to the start and redone to the
// end, answer at every step as on the same track kept in blocks.
TEST(CompactStore, EditsUndoAndRedoAnswerAsBlocksDo) {
  TPatternType p{"edited", 0, {}};
  for (int64_t n = 1; n <= 300; ++n) p.changes.emplace_back(static_cast<uint8_t>(n & 1), n * 1000 + (n % 7) * 13);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TTrack blocks(p, kKindSwitch, true), words(p, kKindSwitch, false);
    ASSERT_GT(words.list->CompactCount(), 250);
    std::mt19937 rngBlocks(seed), rngWords(seed);
    std::vector<TEditRecordType> doneBlocks, doneWords;
    std::vector<uint64_t> hashes{Hash(Queries(*blocks.list))};
    for (int step = 0; step < 60; ++step) {
      const bool a = RandomEdit(*blocks.list, rngBlocks, doneBlocks);
      const bool b = RandomEdit(*words.list, rngWords, doneWords);
      ASSERT_EQ(a, b) << "step " << step;
      if (!a) continue;
      const TTranscript expected = Queries(*blocks.list);
      ASSERT_TRUE(SameTranscript(Queries(*words.list), expected)) << "step " << step;
      hashes.push_back(Hash(expected));
    }
    ASSERT_GT(doneWords.size(), 20u);
    for (size_t i = doneWords.size(); i-- > 0;) {
      UndoEdit(*blocks.list, doneBlocks[i]);
      UndoEdit(*words.list, doneWords[i]);
      ASSERT_EQ(Hash(Queries(*words.list)), hashes[i]) << "undo " << i;
      ASSERT_EQ(Hash(Queries(*blocks.list)), hashes[i]) << "undo " << i;
    }
    for (size_t i = 0; i < doneWords.size(); ++i) {
      RedoEdit(*blocks.list, doneBlocks[i]);
      RedoEdit(*words.list, doneWords[i]);
      ASSERT_EQ(Hash(Queries(*words.list)), hashes[i + 1]) << "redo " << i;
    }
  }
}

// An address handed out stays the entry's block: the open run seen from
// outside is never turned into a word, and a word handed out becomes one
// block that keeps its address while the recording goes on.
TEST(CompactStore, HandedOutClustersKeepTheirAddresses) {
  TPatternType p{"held", 0, {}};
  for (int64_t n = 1; n <= 10; ++n) p.changes.emplace_back(static_cast<uint8_t>(n & 1), n * 1000);
  TTrack track(p, kKindBitDisplay, false);
  TSignalList& list = *track.list;
  TTransitionCluster* open = list.Cluster(list.Count() - 1);
  const int64_t openIndex = list.Count() - 1;
  const int64_t before = list.CompactCount();
  ASSERT_EQ(before, openIndex - 1);
  TTransitionCluster* word = list.Cluster(3);
  EXPECT_EQ(list.CompactCount(), before - 1);
  EXPECT_EQ(list.Cluster(3), word);
  const int64_t wordTime = word->Time;
  for (int64_t n = 11; n <= 200; ++n) list.AddRecordedEdge(static_cast<uint8_t>(n & 1), n * 1000);
  EXPECT_EQ(list.Cluster(openIndex), open);
  EXPECT_EQ(open->Time, 10000);
  EXPECT_EQ(open->Count, 3);
  EXPECT_EQ(list.Cluster(3), word);
  EXPECT_EQ(word->Time, wordTime);
  // The runs closed after the held one are words again.
  EXPECT_EQ(list.CompactCount(), before - 1 + (list.Count() - 1 - openIndex - 1));
  // A paint scan that stops in the open run keeps it a block, so that
  // resuming after more recording reads the run it held.
  list.StartScan(1, 1000000, 1000000, list.LastEntryTime());
  int64_t entryTime;
  TTransitionItem item;
  ASSERT_TRUE(list.NextWavePoint(entryTime, item));
  const int64_t held = list.Count() - 1;
  list.AddRecordedEdge(tvHigh, 300000);
  list.AddRecordedEdge(tvLow, 301000);
  TSignalList::TClusterCopy copy;
  EXPECT_FALSE(TSignalList::IsCompactSlot(list.TLargeList::At(held)));
  EXPECT_EQ(list.ReadCluster(held, copy)->Time, 200000);
}

// Truncating into the words and recording again keeps the recorder's rule.
TEST(CompactStore, TruncatedIntoWordsRecordsOn) {
  TPatternType p{"cut", 0, {}};
  for (int64_t n = 1; n <= 40; ++n) p.changes.emplace_back(static_cast<uint8_t>(n & 1), n * 1000);
  TTrack track(p, kKindBitDisplay, false);
  TSignalList& list = *track.list;
  list.TruncateAfter(21);
  TPatternType cut{"cut", 0, {p.changes.begin(), p.changes.begin() + 20}};
  ASSERT_EQ(ReadImage(list), ReferenceImage(cut));
  // The last entry is a word; the same code again extends its run.
  list.AddRecordedEdge(0, 20500);
  list.AddRecordedEdge(1, 21000);
  cut.changes.emplace_back(0, 20500);
  cut.changes.emplace_back(1, 21000);
  EXPECT_EQ(ReadImage(list), ReferenceImage(cut));
  list.FreeClusters();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace zelk
