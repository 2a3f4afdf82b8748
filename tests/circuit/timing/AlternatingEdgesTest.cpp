// Recording a run of alternating edges at once (a board's clock output)
// leaves a track exactly as recording them one by one does: the same
// entries item for item, the same compact words, the same pen, and an open
// run that the next edge closes the same way.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"

namespace zelk {
namespace {

using testing_timing::TClusterImage;
using testing_timing::TObservedFixture;

struct TImage {
  std::vector<TClusterImage> Entries;
  int64_t Compact = 0;
  int64_t PenTime = 0;
  int16_t PenA = 0, PenB = 0;
  bool operator==(const TImage&) const = default;
};

// Compact is part of the image, so two tracks are equal only if they also store the same number of
// entries as words. Reading through the const list hands out no block, so taking an image leaves
// the track as it was.
TImage ReadImage(const TSignalList& list) {
  TImage image;
  image.Entries = testing_timing::ReadWaveImage(list);
  image.Compact = list.CompactCount();
  image.PenTime = list.LastPen().A.Time;
  image.PenA = list.LastPen().A.Level;
  image.PenB = list.LastPen().B.Level;
  return image;
}

// One bulk call of the batch: Count edges from Code at Time, Step apart.
struct TBatchType {
  // 0 or 1, since the loops flip it with ^= 1 after each edge. Several cases fill the first six
  // fields by position, so a new field belongs after those.
  uint8_t Code;
  int64_t Time;
  int64_t Step;
  int64_t Count;
  bool HandOutAfter = false;  // the open run's block handed out after it
  bool OneAtATime = false;    // the bulk track takes them by AddAlternatingEdge
  bool AtTimes = false;       // by AddAlternatingEdgesAt, a quarter step later every third edge
  // After the batch: the rise and fall delays set to this (-1: left alone),
  int64_t DelaysAfter = -1;
  // an item of the last edge's level appended to both tracks this much later
  // (0: none),
  int64_t SameLevelAfter = 0;
  // and both tracks cut back by this many entries.
  int64_t CutAfter = 0;
};

struct TCaseType {
  const char* Name;
  // An integer level, not a trace code: -1 starts the track at an unknown level.
  int32_t Initial;
  int64_t RiseDelay = 0;
  int64_t FallDelay = 0;
  bool RecordingOff = false;
  std::vector<TBatchType> Batches;
};

struct TTwoTracks {
  // Declared first so that it is destroyed last: both lists are built with a pointer to its List.
  TObservedFixture fx;
  std::unique_ptr<TSignalList> bulk, single;
  explicit TTwoTracks(const TCaseType& c) {
    // Both tracks use this one entry, so they start with the same delays and a later change to it
    // reaches both.
    const int index = fx.Add(kKindBitDisplay, "T", c.Initial);
    fx.Entry(index).RiseDelay = c.RiseDelay;
    fx.Entry(index).FallDelay = c.FallDelay;
    for (auto* list : {&bulk, &single}) {
      *list = std::make_unique<TSignalList>(&fx.List, 0, "T", index, 4);
      (*list)->InitFirstWaveItem(c.Initial, TTrackInit::New, kInitialItemTime);
      (*list)->SetRecording(!c.RecordingOff);
    }
  }
  // The reference path: builds each item and pen in full and adds it with the delay of the new
  // level, the fall delay for low and the rise delay otherwise.
  void One(uint8_t code, int64_t time) {
    TTransitionItem item;
    TPenPoints pen;
    InitWaveItem(TraceValueFromCode(code), item, pen, time);
    single->AddWaveItem(item, pen, code == tvLow ? single->GetFallDelay() : single->GetRiseDelay());
  }
};

TEST(AlternatingEdges, SameTrackAsOneByOne) {
  // With a step of 1000 the edges reach 2^58 at n = 20, so a run of 60 begins within the words'
  // reach and ends beyond it.
  const int64_t late = (int64_t{1} << 58) - 20 * 1000;
  // A batch usually carries on one step after the last, at the opposite level: 20 edges from 1000
  // end at 20000 on 0, and the next starts at 21000 on 1. Some start on the level already held to
  // record a repeat: 9 edges from level 1 end on 1, and the next batch begins with 1. The word
  // counts at the end reuse cases[0], so it must keep its low start, no delays and recording on.
  const TCaseType cases[] = {
      {.Name = "a long run", .Initial = 0, .Batches = {{1, 5000, 5000, 1000}}},
      {.Name = "first edge of the current level", .Initial = 1, .Batches = {{1, 5000, 5000, 50}}},
      {.Name = "unknown start", .Initial = -1, .Batches = {{0, 700, 300, 40}}},
      {.Name = "short calls one after another",
       .Initial = 0,
       .Batches =
           {{1, 10, 10, 1}, {0, 20, 10, 2}, {0, 40, 10, 3}, {1, 70, 10, 7}, {0, 140, 10, 500}, {1, 5140, 10, 4}}},
      {.Name = "delays keep blocks",
       .Initial = 0,
       .RiseDelay = 200,
       .FallDelay = 100,
       .Batches = {{1, 5000, 5000, 300}}},
      {.Name = "recording off", .Initial = 0, .RecordingOff = true, .Batches = {{1, 5000, 5000, 30}}},
      {.Name = "a block handed out between calls",
       .Initial = 0,
       .Batches = {{1, 1000, 1000, 20, true}, {1, 21000, 1000, 20, true}, {1, 41000, 1000, 20}}},
      {.Name = "times beyond the words' reach", .Initial = 0, .Batches = {{1, late, 1000, 60}}},
      {.Name = "single edges after a run",
       .Initial = 0,
       .Batches = {{1, 1000, 1000, 30}, {1, 31000, 250, 40, false, true}, {1, 41000, 1000, 10}}},
      {.Name = "single edges from the start", .Initial = 1, .Batches = {{0, 500, 500, 25, false, true}}},
      {.Name = "single edges of one level twice",
       .Initial = 0,
       .Batches = {{1, 1000, 1000, 9, false, true}, {1, 10000, 1000, 5, false, true}}},
      {.Name = "single edges after a handed-out block",
       .Initial = 0,
       .Batches = {{1, 1000, 1000, 20, true, true}, {1, 21000, 1000, 20, false, true}}},
      {.Name = "delays set between calls",
       .Initial = 0,
       .Batches = {{.Code = 1, .Time = 1000, .Step = 1000, .Count = 20, .OneAtATime = true, .DelaysAfter = 300},
                   {.Code = 1, .Time = 21000, .Step = 1000, .Count = 20, .OneAtATime = true, .DelaysAfter = 0},
                   {.Code = 1, .Time = 41000, .Step = 1000, .Count = 20, .OneAtATime = true}}},
      {.Name = "an item of the same level between calls",
       .Initial = 0,
       .Batches = {{.Code = 1, .Time = 1000, .Step = 1000, .Count = 20, .OneAtATime = true, .SameLevelAfter = 400},
                   {.Code = 1, .Time = 21000, .Step = 1000, .Count = 20, .OneAtATime = true},
                   {.Code = 1, .Time = 41000, .Step = 1000, .Count = 20, .SameLevelAfter = 400},
                   {.Code = 1, .Time = 61000, .Step = 1000, .Count = 20}}},
      {.Name = "at given times, a long run",
       .Initial = 0,
       .Batches = {{.Code = 1, .Time = 1000, .Step = 1000, .Count = 300, .AtTimes = true}}},
      {.Name = "at given times from the start",
       .Initial = 1,
       .Batches = {{.Code = 0, .Time = 500, .Step = 500, .Count = 25, .AtTimes = true}}},
      {.Name = "at given times after single edges, a handed-out block and a run",
       .Initial = 0,
       .Batches = {{.Code = 1, .Time = 1000, .Step = 1000, .Count = 20, .HandOutAfter = true, .OneAtATime = true},
                   {.Code = 1, .Time = 21000, .Step = 1000, .Count = 20, .AtTimes = true},
                   {.Code = 1, .Time = 41000, .Step = 1000, .Count = 1, .AtTimes = true},
                   {.Code = 0, .Time = 42000, .Step = 1000, .Count = 30},
                   {.Code = 0, .Time = 72000, .Step = 1000, .Count = 2, .AtTimes = true}}},
      {.Name = "at given times, short calls one after another",
       .Initial = 0,
       .Batches = {{.Code = 1, .Time = 10, .Step = 10, .Count = 3},
                   {.Code = 0, .Time = 40, .Step = 10, .Count = 3, .AtTimes = true},
                   {.Code = 1, .Time = 70, .Step = 10, .Count = 4, .AtTimes = true},
                   {.Code = 1, .Time = 110, .Step = 10, .Count = 5, .AtTimes = true},
                   {.Code = 0, .Time = 160, .Step = 10, .Count = 2, .AtTimes = true},
                   {.Code = 0, .Time = 180, .Step = 10, .Count = 6, .AtTimes = true},
                   {.Code = 0, .Time = 240, .Step = 10, .Count = 3, .AtTimes = true}}},
      {.Name = "at given times with delays",
       .Initial = 0,
       .RiseDelay = 200,
       .FallDelay = 100,
       .Batches = {{.Code = 1, .Time = 5000, .Step = 5000, .Count = 40, .AtTimes = true}}},
      {.Name = "at given times, recording off",
       .Initial = 0,
       .RecordingOff = true,
       .Batches = {{.Code = 1, .Time = 5000, .Step = 5000, .Count = 30, .AtTimes = true}}},
      {.Name = "at given times beyond the words' reach",
       .Initial = 0,
       .Batches = {{.Code = 1, .Time = late, .Step = 1000, .Count = 60, .AtTimes = true}}},
      {.Name = "cut back between calls",
       .Initial = 0,
       .Batches = {{.Code = 1, .Time = 1000, .Step = 1000, .Count = 20, .OneAtATime = true, .CutAfter = 3},
                   {.Code = 0, .Time = 21000, .Step = 1000, .Count = 20, .OneAtATime = true, .CutAfter = 1},
                   {.Code = 0, .Time = 41000, .Step = 1000, .Count = 20}}},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.Name);
    TTwoTracks t(c);
    for (const TBatchType& b : c.Batches) {
      std::vector<int64_t> times;
      // With AtTimes, a start of 1000 and a step of 1000, n = 2 falls at 3250 instead of 3000. A
      // quarter step never reaches the next edge, so the times keep rising.
      for (int64_t n = 0; n < b.Count; ++n)
        times.push_back(b.Time + n * b.Step + (b.AtTimes && n % 3 == 2 ? b.Step / 4 : 0));
      if (b.OneAtATime) {
        uint8_t code = b.Code;
        for (int64_t n = 0; n < b.Count; ++n, code ^= 1)
          t.bulk->AddAlternatingEdge(code, times[static_cast<size_t>(n)]);
      } else if (b.AtTimes) {
        t.bulk->AddAlternatingEdgesAt(b.Code, times.data(), b.Count);
      } else {
        t.bulk->AddAlternatingEdges(b.Code, b.Time, b.Step, b.Count);
      }
      // After the loop, code is the level of the edge that would come next, which is why the last
      // recorded level below is code ^ 1.
      uint8_t code = b.Code;
      for (int64_t n = 0; n < b.Count; ++n, code ^= 1) t.One(code, times[static_cast<size_t>(n)]);
      // Handing out the open run affects how that entry is stored later, so it is done on both
      // tracks; on one alone the Compact counts could part.
      if (b.HandOutAfter) {
        t.bulk->Cluster(t.bulk->Count() - 1);
        t.single->Cluster(t.single->Count() - 1);
      }
      // Zero is a real setting that takes the delays away again, hence -1 for no change.
      if (b.DelaysAfter >= 0) t.fx.Entry(0).RiseDelay = t.fx.Entry(0).FallDelay = b.DelaysAfter;
      if (b.SameLevelAfter > 0) {
        const auto last = static_cast<uint8_t>(code ^ 1);
        // 20 edges from 1000 in steps of 1000 end at 20000, so 400 later is 20400, still ahead of
        // the next batch at 21000.
        const int64_t at = b.Time + (b.Count - 1) * b.Step + b.SameLevelAfter;
        for (TSignalList* list : {t.bulk.get(), t.single.get()}) {
          TTransitionItem item;
          TPenPoints pen;
          InitWaveItem(TraceValueFromCode(last), item, pen, at);
          list->AddWaveItem(item, pen, 0);
        }
      }
      if (b.CutAfter > 0) {
        // The argument is the number of entries kept. In the cut-back case the initial entry and
        // 20 edges make 21; cutting 3 keeps 18 and ends on level 1, so the next batch starts with
        // 0. The second cut ends on level 0, and the third batch begins by repeating it.
        t.bulk->TruncateAfter(t.bulk->Count() - b.CutAfter);
        t.single->TruncateAfter(t.single->Count() - b.CutAfter);
      }
      // Compared after each batch so that a difference shows at the call that made it. ASSERT
      // leaves the test, so the remaining cases do not run after a failure.
      ASSERT_EQ(ReadImage(*t.bulk), ReadImage(*t.single));
    }
    EXPECT_EQ(ReadImage(*t.bulk), ReadImage(*t.single));
    // The run left open closes alike.
    const int64_t next = c.Batches.back().Time + c.Batches.back().Count * c.Batches.back().Step;
    // An odd Count ends on Code itself and an even one on its opposite: 1000 edges from 1 are
    // followed by 1, and 3 edges from 0 are followed by 1.
    const auto code = static_cast<uint8_t>(c.Batches.back().Code ^ (c.Batches.back().Count & 1));
    t.bulk->AddAlternatingEdge(code, next);
    t.One(code, next);
    EXPECT_EQ(ReadImage(*t.bulk), ReadImage(*t.single));
  }
  // Single edges are kept as words too.
  {
    TTwoTracks t(cases[0]);
    // n = 0 gives level 1 at time 1000, the opposite of the low start. The initial entry and 200
    // edges make 201 entries, so the bound below lets up to 11 stay blocks.
    for (int64_t n = 0; n < 200; ++n) t.bulk->AddAlternatingEdge(static_cast<uint8_t>((n & 1) ^ 1), 1000 * (n + 1));
    EXPECT_GE(t.bulk->CompactCount(), 190);
  }
  // A long alternating run is kept as words.
  TTwoTracks t(cases[0]);
  t.bulk->AddAlternatingEdges(1, 5000, 5000, 1000);
  // The initial entry and 1000 edges make 1001 entries, and two of them are not words. One is the
  // open run, which stays a block because a further item of the same level may still extend it.
  EXPECT_EQ(t.bulk->CompactCount(), 999);
}

}  // namespace
}  // namespace zelk
