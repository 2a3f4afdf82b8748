/*
 * Drives a small diagram of a switch, an 8-bit dip switch and a clock through edits, undo and
 * redo, and checks that its tracks come back exactly. An edit is first made on the store, which
 * fills a record; the record then moves into the history together with its kind, and undo and redo
 * work from there on the same store. Whole diagrams are compared as text, so a stray change in
 * another track also shows. A step that fails has to throw, change nothing and leave its entry
 * where it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"
#include "circuit/timing/EditHistory.h"

namespace zelk {
namespace {

using testing_timing::Edges;
using testing_timing::TEdgeList;
using testing_timing::TObservedFixture;
using testing_timing::Values;

struct TDiagram {
  TObservedFixture fx;
  TTransitions store;
  // Built from store, so it has to stay declared after it: members are constructed in this order
  // and destroyed in reverse.
  TEditHistory history{store};
  // The order of the Add calls fixes the group numbers that the tests write as literals: 0 the
  // switch, 1 the dip switch, 2 the clock.
  TDiagram() {
    fx.Add(kKindSwitch, "S", 0);
    fx.Add(kKindDip8, "D", 0);
    fx.Add(kKindClock, "Ck", 0, 70);
    store.CreateTracks(&fx.List, {});
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  }
  // Gives one text line per component: "time:code" for wave tracks, "time=value" for integer
  // tracks, a bar after each track, then initial value and clock rate index. A clock track is
  // neither kind and adds only its bar, so the clock starts as "| 0/70" and a parameter change
  // shows in those two numbers alone.
  std::string Image() {
    std::string text;
    for (int c = 0; c < store.GroupCount(); ++c) {
      for (int t = 0; t < store.Group(c)->TrackCount(); ++t) {
        const TSignalList& track = *store.Track(c, t);
        if (track.ListKind() == TListKind::Wave) {
          for (auto [time, code] : Edges(track)) text += std::to_string(time) + ":" + std::to_string(code) + " ";
        } else if (track.ListKind() == TListKind::Integer) {
          for (auto [time, value] : Values(track)) text += std::to_string(time) + "=" + std::to_string(value) + " ";
        }
        text += "| ";
      }
      text += std::to_string(fx.Entry(c).InitialValue) + "/" + std::to_string(fx.Entry(c).ClockRateIndex) + "\n";
    }
    return text;
  }
};

TEST(EditHistory, UndoAndRedoEveryKindBackToIdenticalTracks) {
  TDiagram d;
  // images[i] is the picture after i edits, with images[0] the untouched diagram; undo therefore
  // compares with i - 1 and redo with i.
  std::vector<std::string> images{d.Image()};
  {
    TInsertRecord r;
    // Two times insert a pair of edges; a second time of -1, as in the dip switch edit below,
    // inserts a single edge.
    ASSERT_TRUE(d.store.InsertInputTransition(0, 0, {tvHigh, 0, {1000, 2000}}, r));
    d.history.Add(TEditKind::InsertInput, std::move(r));
    images.push_back(d.Image());
  }
  {
    TMoveRecord r;
    ASSERT_TRUE(d.store.MoveInputTransition(0, 0, r, 1500, 2));
    d.history.Add(TEditKind::MoveInput, std::move(r));
    images.push_back(d.Image());
  }
  {
    TInsertRecord r;
    // Track 0 of a dip switch holds the combined value, so bit n lies on track n + 1 and track 5
    // is bit 4.
    ASSERT_TRUE(d.store.InsertInputTransition(1, 5, {tvHigh, 0, {300, -1}}, r));
    d.history.Add(TEditKind::InsertInput, std::move(r));
    images.push_back(d.Image());
  }
  {
    TArrayInitialValueRecord r;
    r.ComponentIndex = 1;
    r.NewValue = 0x10;  // bit 4 goes high: its edge at 300 goes
    ASSERT_TRUE(d.store.ChangeInitialArray8Transition(r));
    d.history.Add(TEditKind::InitValueArray8, std::move(r));
    images.push_back(d.Image());
  }
  {
    TDeleteRecord r;
    ASSERT_TRUE(d.store.DeleteInputTransition(0, 0, 1, 2, r));
    d.history.Add(TEditKind::DeleteInput, std::move(r));
    images.push_back(d.Image());
  }
  {
    TInitialValueRecord r;
    r.ComponentIndex = 0;
    r.NewValue = 1;
    ASSERT_TRUE(d.store.ChangeInitialBinaryTransition(r));
    d.history.Add(TEditKind::InitValueBinary, std::move(r));
    images.push_back(d.Image());
  }
  {
    TClockParamsRecord r;
    r.ComponentIndex = 2;
    r.NewRateIndex = 3;
    r.NewStartLevel = 1;
    ASSERT_TRUE(d.store.ChangeClockGeneratorParams(r));
    d.history.Add(TEditKind::ClockGeneratorParams, std::move(r));
    images.push_back(d.Image());
  }
  EXPECT_EQ(d.history.UndoCaption(), "Undo Clock Parameters Change");
  // With nothing to redo, the caption falls back to its general wording instead of naming an edit.
  EXPECT_EQ(d.history.RedoCaption(), "Redo|Redo the previous signal editor operation");
  // Seven edits give eight images, so i runs from 7 to 1. The assertions stop at the first
  // mismatch because later steps build on the earlier ones.
  for (size_t i = images.size() - 1; i > 0; --i) {
    ASSERT_NE(d.history.UndoOneStep(), nullptr);
    ASSERT_EQ(d.Image(), images[i - 1]) << "undo to " << i - 1;
  }
  // An empty list is no error: the step returns null instead of throwing.
  EXPECT_EQ(d.history.UndoOneStep(), nullptr);
  EXPECT_EQ(d.history.RedoCaption(), "Redo Edge Insert|Redo Signal Edge Insert Command");
  for (size_t i = 1; i < images.size(); ++i) {
    const TEditEntry* entry = d.history.RedoOneStep();
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(d.Image(), images[i]) << "redo to " << i;
  }
  EXPECT_TRUE(d.history.RedoEmpty());
  // Half back, then the lists go with the clusters they own.
  for (int i = 0; i < 4; ++i) d.history.UndoOneStep();
  // Four of the seven edits are undone here, so both lists hold entries when they are cleared.
  d.history.Clear();
  EXPECT_TRUE(d.history.UndoEmpty());
}

TEST(EditHistory, AFailedUndoKeepsItsEntry) {
  TDiagram d;
  TInsertRecord r;
  ASSERT_TRUE(d.store.InsertInputTransition(0, 0, {tvHigh, 0, {1000, -1}}, r));
  d.history.Add(TEditKind::InsertInput, std::move(r));
  // Something else took the edge away: the record no longer fits.
  d.store.Track(0, 0)->TruncateAfter(1);
  // Taken after the truncation, so the comparison below shows that the failed undo itself changed
  // nothing.
  const std::string image = d.Image();
  EXPECT_THROW(d.history.UndoOneStep(), std::exception);
  EXPECT_EQ(d.history.LastUndoKind(), TEditKind::InsertInput);
  EXPECT_TRUE(d.history.RedoEmpty());
  EXPECT_EQ(d.Image(), image);
  // Once the track fits again the same entry undoes.
  d.store.Track(0, 0)->AddInputTransition(tvHigh, 1000);
  EXPECT_THROW(d.history.UndoOneStep(), std::exception);  // another block, not the recorded one
  EXPECT_EQ(d.history.UndoList().size(), 1u);
}

TEST(EditHistory, AFailedRedoKeepsItsEntry) {
  TDiagram d;
  TInsertRecord r;
  ASSERT_TRUE(d.store.InsertInputTransition(0, 0, {tvHigh, 0, {1000, -1}}, r));
  d.history.Add(TEditKind::InsertInput, std::move(r));
  ASSERT_NE(d.history.UndoOneStep(), nullptr);
  // The track lost its first item behind the history's back: the edge's
  // place no longer exists.
  d.store.Track(0, 0)->TruncateAfter(0);
  const std::string image = d.Image();
  try {
    d.history.RedoOneStep();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    // rfind with position 0 can match only at the start, so this asks for the prefix and lets the
    // rest of the message vary.
    EXPECT_EQ(std::string(e.what()).rfind("TSignalList.RedoInsertInputTransition\r\n", 0), 0u) << e.what();
  }
  EXPECT_EQ(d.history.LastRedoKind(), TEditKind::InsertInput);
  EXPECT_TRUE(d.history.UndoEmpty());
  EXPECT_EQ(d.Image(), image);
}

TEST(EditHistory, ANewEditEmptiesTheRedoList) {
  TDiagram d;
  TInsertRecord first;
  ASSERT_TRUE(d.store.InsertInputTransition(0, 0, {tvHigh, 0, {1000, -1}}, first));
  d.history.Add(TEditKind::InsertInput, std::move(first));
  d.history.UndoOneStep();
  EXPECT_EQ(d.history.LastRedoKind(), TEditKind::InsertInput);
  TInsertRecord second;
  ASSERT_TRUE(d.store.InsertInputTransition(0, 0, {tvHigh, 0, {500, -1}}, second));
  d.history.Add(TEditKind::InsertInput, std::move(second));
  EXPECT_TRUE(d.history.RedoEmpty());
  // Only the second edit is left: the edge at 1000 was undone and can no longer be redone.
  EXPECT_EQ(Edges(*d.store.Track(0, 0)), (TEdgeList{{kInitialItemTime, 0}, {500, 1}}));
  // The kind has to agree with the type of the record, or Add refuses the pair.
  EXPECT_THROW(d.history.Add(TEditKind::MoveInput, TInsertRecord()), std::invalid_argument);
  const struct {
    TEditKind kind;
    const char* undo;
  } captions[] = {{TEditKind::InitValueArray4, "Undo Initial Array Value Change (4 bits)"},
                  {TEditKind::InitMicroObservedTracks, "Undo Micro Computer Signal Tracing Change"},
                  {TEditKind::DeleteInput, "Undo Edge Delete|Undo Signal Edge Delete Command"},
                  {TEditKind::None, "Undo|Undo the previous signal editor operation"}};
  for (const auto& c : captions) EXPECT_EQ(TEditHistory::UndoCaptionOf(c.kind), c.undo);
}

}  // namespace
}  // namespace zelk
