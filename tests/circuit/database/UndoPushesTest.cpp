// The typed pushes on a journal of their own: what each refuses and what it
// files; no database involved.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/ObjectRecord.h"
#include "circuit/database/StateMachineLibrary.h"
#include "circuit/database/UndoPushes.h"

namespace {

using namespace zelk;

// Lists the entries' kinds from oldest to newest, so one comparison checks the count, the order
// and the kinds together. It looks at the top level alone: a sub-journal inside a payload needs
// its own call.
std::vector<TUndoKind> Kinds(const TUndoJournal& journal) {
  std::vector<TUndoKind> kinds;
  for (const auto& e : journal) kinds.push_back(e->Kind);
  return kinds;
}

// Reads the newest entry's payload, so the journal must not be empty. The dynamic_cast checks the
// record's real type, which the entry's kind alone does not prove. The reference points into the
// journal and must not outlive it.
template <class T>
const T& PayloadOf(const TUndoJournal& journal) {
  const auto* payload = dynamic_cast<const T*>(journal.back()->Payload.get());
  EXPECT_NE(payload, nullptr);
  // EXPECT_NE records the failure but does not stop the caller, which goes on to read fields. The
  // static default record gives the returned reference something that outlives the call when the
  // cast yields null.
  static const T none{};
  return payload ? *payload : none;
}

// A journal whose newest entry is a selection entry: a refusal must not even
// drop that one.
TUndoJournal JournalWithSelectionOnTop() {
  // Two entries of different kinds make a loss visible: a push that dropped the selection entry
  // before checking its arguments would leave PaperFormat alone.
  TUndoJournal j;
  j.Push(TUndoKind::PaperFormat, std::make_unique<TPaperFormatInfo>());
  j.PushSelection(1);
  return j;
}

// Runs one table of pushes that each lack something they need: the whole record, the object inside
// it, or the object passed beside it. Each gets a fresh journal, must answer -1 and must leave
// both seeded entries in place.
TEST(UndoPushes, AMissingRecordIsRefusedAndLeavesTheJournalAsItWas) {
  // Stands in as the board in the flash ROM case without firmware, so that the missing firmware is
  // the one reason left to refuse. The lambda holds it by reference, so it has to outlive the
  // table.
  TDigitComp object;
  struct TCaseType {
    const char* name;
    std::function<int(TUndoJournal&)> push;
  } cases[] = {
      {"wire/bus insertion", [](TUndoJournal& j) { return PushUndoWireBusInsertion(j, nullptr); }},
      {"component insertion", [](TUndoJournal& j) { return PushUndoComponentInsertion(j, nullptr); }},
      {"segment delete", [](TUndoJournal& j) { return PushUndoSegmentDelete(j, nullptr); }},
      {"segment delete, no segment",
       [](TUndoJournal& j) { return PushUndoSegmentDelete(j, std::make_unique<TDeletedSegmInfo>()); }},
      {"component delete", [](TUndoJournal& j) { return PushUndoComponentDelete(j, nullptr); }},
      {"component delete, no component",
       [](TUndoJournal& j) {
         // The record itself exists and even has pins, but its Component stays null. That
         // separates this case from the plain nullptr above: the push has to look inside the
         // record.
         auto info = std::make_unique<TDeletedCompInfo>();
         info->Pins.resize(2);
         info->Pins[0].Node = std::make_unique<TDigitComp>();  // freed with the refused payload
         return PushUndoComponentDelete(j, std::move(info));
       }},
      {"moved segment", [](TUndoJournal& j) { return PushUndoMovedSegment(j, nullptr); }},
      {"moved segment, no segment",
       [](TUndoJournal& j) { return PushUndoMovedSegment(j, std::make_unique<TMovedSegmInfo>()); }},
      {"moved component", [](TUndoJournal& j) { return PushUndoMovedComponent(j, nullptr); }},
      {"moved component, no component",
       [](TUndoJournal& j) { return PushUndoMovedComponent(j, std::make_unique<TMovedCompInfo>()); }},
      {"text box resize",
       [](TUndoJournal& j) {
         // The coordinates are ordinary values, so the refusal can come just from the null text
         // box.
         return PushUndoTextBoxResize(j, nullptr, {1, 2}, {3, 4}, {});
       }},
      {"text box arrow", [](TUndoJournal& j) { return PushUndoTextBoxArrow(j, nullptr, 5, 1); }},
      {"text box update",
       [](TUndoJournal& j) { return PushUndoTextBoxUpdate(j, nullptr, std::make_unique<TTextBoxData>()); }},
      {"interrupt timer", [](TUndoJournal& j) { return PushUndoIntTimer(j, nullptr, 10, "T"); }},
      {"tap index", [](TUndoJournal& j) { return PushUndoTapIndex(j, nullptr, {}, TTapSequence::Continue); }},
      {"flash ROM, no board",
       [](TUndoJournal& j) { return PushUndoFlashRom(j, nullptr, std::make_unique<TVEX8FirmWare>()); }},
      {"flash ROM, no firmware", [&object](TUndoJournal& j) { return PushUndoFlashRom(j, &object, nullptr); }},
      {"properties", [](TUndoJournal& j) { return PushUndoProperties(j, nullptr, 1, 0, "U1"); }},
      {"bus label flags", [](TUndoJournal& j) { return PushUndoBusLabelFlags(j, nullptr, {}); }},
      {"bus label position", [](TUndoJournal& j) { return PushUndoBusLabelPosition(j, nullptr, {}); }},
      {"initial value", [](TUndoJournal& j) { return PushUndoInitialValue(j, nullptr, 1, 1); }},
  };
  for (const TCaseType& c : cases) {
    TUndoJournal j = JournalWithSelectionOnTop();
    // -1 cannot be confused with a filed entry, whose index counts from 0.
    EXPECT_EQ(c.push(j), -1) << c.name;
    // Comparing kinds rather than the size also catches a push that drops the selection entry and
    // files its own in its place, which would still leave two entries.
    EXPECT_EQ(Kinds(j), (std::vector<TUndoKind>{TUndoKind::PaperFormat, TUndoKind::Selection})) << c.name;
  }
}

// Each push files its own kind last, answers the index of the entry, and the
// payload holds what it was handed (owned records moved in, not copied).
TEST(UndoPushes, AGoodPushFilesItsKindAndPayload) {
  // One object serves the cases that need a component, segment, text box or bus. Payloads that
  // take it keep a plain pointer and do not own it, so it can live on the stack; each journal is
  // gone before it is.
  TDigitComp object;
  TDigitComp* const o = &object;
  struct TCaseType {
    TUndoKind kind;
    // Filing and checking are separate steps because the loop tests the answered index and the
    // kinds between them, before the check reads the payload as a given type.
    std::function<int(TUndoJournal&)> push;
    std::function<void(const TUndoJournal&)> check;
  } cases[] = {
      {TUndoKind::WireBusInsertion,
       [](TUndoJournal& j) {
         auto info = std::make_unique<TInsertedSegmInfo>();
         info->ID = 42;
         return PushUndoWireBusInsertion(j, std::move(info));
       },
       [](const TUndoJournal& j) { EXPECT_EQ(PayloadOf<TInsertedSegmInfo>(j).ID, 42); }},
      {TUndoKind::ComponentInsertion,
       [](TUndoJournal& j) {
         auto info = std::make_unique<TInsertedCompInfo>();
         info->Pins.resize(3);
         return PushUndoComponentInsertion(j, std::move(info));
       },
       [](const TUndoJournal& j) { EXPECT_EQ(PayloadOf<TInsertedCompInfo>(j).Pins.size(), 3u); }},
      {TUndoKind::SegmentDelete,
       [](TUndoJournal& j) {
         auto info = std::make_unique<TDeletedSegmInfo>();
         // This record owns its segment through a unique_ptr, so it gets a new object and not the
         // shared one on the stack. Without a segment the push would answer -1, as the refusal
         // test shows.
         info->Segment = std::make_unique<TDigitComp>();
         info->RebuildAfterUndo = false;
         return PushUndoSegmentDelete(j, std::move(info));
       },
       [](const TUndoJournal& j) {
         EXPECT_NE(PayloadOf<TDeletedSegmInfo>(j).Segment, nullptr);
         EXPECT_FALSE(PayloadOf<TDeletedSegmInfo>(j).RebuildAfterUndo);
       }},
      {TUndoKind::ComponentDelete,
       [](TUndoJournal& j) {
         auto info = std::make_unique<TDeletedCompInfo>();
         info->Component = std::make_unique<TDigitComp>();
         info->Component->ID = 7;
         return PushUndoComponentDelete(j, std::move(info));
       },
       [](const TUndoJournal& j) { EXPECT_EQ(PayloadOf<TDeletedCompInfo>(j).Component->ID, 7); }},
      {TUndoKind::SelectionDelete,
       [o](TUndoJournal& j) {
         TUndoJournal s;
         // Pushed straight onto the sub-journal, because PushUndoSegmentDelete would refuse a
         // record without a segment. Here just the kind matters, as proof that the sub-journal
         // arrived with its content.
         s.Push(TUndoKind::SegmentDelete, std::make_unique<TDeletedSegmInfo>());
         return PushUndoSelectionDelete(j, std::move(s), {o});
       },
       [o](const TUndoJournal& j) {
         const auto& p = PayloadOf<TSelectionDeleteInfo>(j);
         EXPECT_EQ(Kinds(p.SubJournal), std::vector<TUndoKind>{TUndoKind::SegmentDelete});
         EXPECT_EQ(p.NewlyNamed, TNamedSegmentList{o});
       }},
      {TUndoKind::MovedSegment,
       [o](TUndoJournal& j) {
         auto info = std::make_unique<TMovedSegmInfo>();
         // A moved segment is still in use elsewhere, so the record takes a plain pointer to it,
         // unlike the delete records, which own what they hold.
         info->Segment = o;
         return PushUndoMovedSegment(j, std::move(info));
       },
       [o](const TUndoJournal& j) { EXPECT_EQ(PayloadOf<TMovedSegmInfo>(j).Segment, o); }},
      {TUndoKind::MovedComponent,
       [o](TUndoJournal& j) {
         auto info = std::make_unique<TMovedCompInfo>();
         info->Component = o;
         return PushUndoMovedComponent(j, std::move(info));
       },
       [o](const TUndoJournal& j) { EXPECT_EQ(PayloadOf<TMovedCompInfo>(j).Component, o); }},
      {TUndoKind::Move,
       [](TUndoJournal& j) {
         TUndoJournal s;
         s.Push(TUndoKind::MovedComponent, std::make_unique<TMovedCompInfo>());
         return PushUndoMove(j, {-4, 8}, std::move(s));
       },
       [](const TUndoJournal& j) {
         const auto& p = PayloadOf<TMoveInfo>(j);
         // The two offsets differ in sign and size, so swapped coordinates or a lost sign would
         // show.
         EXPECT_EQ(p.Offset, (TGridPoint{-4, 8}));
         EXPECT_EQ(Kinds(p.SubJournal), std::vector<TUndoKind>{TUndoKind::MovedComponent});
       }},
      {TUndoKind::Paste, [](TUndoJournal& j) { return PushUndoPaste(j, {}); },
       [](const TUndoJournal& j) { EXPECT_TRUE(PayloadOf<TPasteInfo>(j).SubJournal.empty()); }},
      {TUndoKind::TextBoxResize,
       [o](TUndoJournal& j) {
         // Both points and the rectangle have different values, so mixing up the old corners or
         // bounds would fail the check.
         return PushUndoTextBoxResize(j, o, {1, 2}, {3, 4}, {0, 0, 9, 9});
       },
       [o](const TUndoJournal& j) {
         const auto& p = PayloadOf<TTextBoxResizeInfo>(j);
         EXPECT_EQ(p.TextBox, o);
         EXPECT_EQ(p.OldP1, (TGridPoint{1, 2}));
         EXPECT_EQ(p.OldP2, (TGridPoint{3, 4}));
         EXPECT_EQ(p.OldBounds, (TGridRect{0, 0, 9, 9}));
       }},
      {TUndoKind::TextBoxArrow, [o](TUndoJournal& j) { return PushUndoTextBoxArrow(j, o, 77, 2); },
       [o](const TUndoJournal& j) {
         const auto& p = PayloadOf<TTextBoxArrowInfo>(j);
         EXPECT_EQ(p.TextBox, o);
         EXPECT_EQ(p.OldTarget, 77);
         EXPECT_EQ(p.OldProperties, 2);
       }},
      {TUndoKind::TextBoxUpdate,
       [o](TUndoJournal& j) {
         auto data = std::make_unique<TTextBoxData>();
         data->Text = "before";
         return PushUndoTextBoxUpdate(j, o, std::move(data));
       },
       [](const TUndoJournal& j) {
         const auto* old = dynamic_cast<const TTextBoxData*>(PayloadOf<TTextBoxUpdateInfo>(j).OldData.get());
         // ASSERT_NE leaves just this lambda when it fails, which prevents reading Text through a
         // null pointer; the loop then goes on with the next kind.
         ASSERT_NE(old, nullptr);
         EXPECT_EQ(old->Text, "before");
       }},
      {TUndoKind::IntTimer, [o](TUndoJournal& j) { return PushUndoIntTimer(j, o, 250, "TICK"); },
       [o](const TUndoJournal& j) {
         const auto& p = PayloadOf<TIntTimerUpdateInfo>(j);
         EXPECT_EQ(p.Timer, o);
         EXPECT_EQ(p.OldPeriod, 250);
         EXPECT_EQ(p.OldName, "TICK");
       }},
      {TUndoKind::TapIndex,
       [o](TUndoJournal& j) {
         return PushUndoTapIndex(j, o, {4, 2, 0, 0}, TTapSequence::Continue);
       },
       [o](const TUndoJournal& j) {
         const auto& p = PayloadOf<TTapIndexInfo>(j);
         EXPECT_EQ(p.Tap, o);
         EXPECT_EQ(p.OldFormat, (TBusFormat{4, 2, 0, 0}));
         // The payload keeps the sequence argument as a flag: TTapSequence::Continue has to come
         // out as true.
         EXPECT_TRUE(p.AutoIncrementRequest);
       }},
      {TUndoKind::TapGroup,
       [o](TUndoJournal& j) {
         return PushUndoTapGroup(j, {{o, 3}});
       },
       [o](const TUndoJournal& j) {
         const auto& taps = PayloadOf<TTapGroupOffsetInfo>(j).Taps;
         // The size has to be a hard assertion, since indexing an empty vector in the next lines
         // would be undefined behaviour.
         ASSERT_EQ(taps.size(), 1u);
         EXPECT_EQ(taps[0].Tap, o);
         EXPECT_EQ(taps[0].WireIndex, 3);
       }},
      {TUndoKind::FlashRom,
       [o](TUndoJournal& j) {
         auto old = std::make_unique<TVEX8FirmWare>();
         old->FileName = "blink.vx8";
         return PushUndoFlashRom(j, o, std::move(old));
       },
       [o](const TUndoJournal& j) {
         const auto& p = PayloadOf<TFlashRomInfo>(j);
         EXPECT_EQ(p.Board, o);
         ASSERT_NE(p.OldFirmware, nullptr);
         EXPECT_EQ(p.OldFirmware->FileName, "blink.vx8");
       }},
      {TUndoKind::Properties, [o](TUndoJournal& j) { return PushUndoProperties(j, o, 70, 1, "CK"); },
       [o](const TUndoJournal& j) {
         const auto& p = PayloadOf<TPropCompInfo>(j);
         EXPECT_EQ(p.Component, o);
         EXPECT_EQ(p.OldClockRateIndex, 70);
         EXPECT_EQ(p.OldInitialValue, 1);
         EXPECT_EQ(p.OldName, "CK");
       }},
      {TUndoKind::BusIndexes,
       [o](TUndoJournal& j) {
         return PushUndoBusIndexes(j, {{o, 16}});
       },
       [o](const TUndoJournal& j) {
         EXPECT_EQ(PayloadOf<TBusIndexesInfo>(j).Pairs, (std::vector<std::pair<TDigitComp*, int16_t>>{{o, 16}}));
       }},
      // Flags and position share one payload type under two kinds.
      {TUndoKind::BusLabelFlags,
       [o](TUndoJournal& j) {
         return PushUndoBusLabelFlags(j, o, {8, 0, 5, 3});
       },
       [o](const TUndoJournal& j) {
         EXPECT_EQ(PayloadOf<TBusFormatInfo>(j).Bus, o);
         EXPECT_EQ(PayloadOf<TBusFormatInfo>(j).OldFormat, (TBusFormat{8, 0, 5, 3}));
       }},
      {TUndoKind::BusLabelPosition,
       [o](TUndoJournal& j) {
         return PushUndoBusLabelPosition(j, o, {8, 0, -2, 1});
       },
       [](const TUndoJournal& j) {
         // A negative value in the old format must come back with its sign.
         EXPECT_EQ(PayloadOf<TBusFormatInfo>(j).OldFormat, (TBusFormat{8, 0, -2, 1}));
       }},
      {TUndoKind::InitialValue, [o](TUndoJournal& j) { return PushUndoInitialValue(j, o, 12, 1); },
       [o](const TUndoJournal& j) {
         const auto& p = PayloadOf<TInitialValueInfo>(j);
         EXPECT_EQ(p.Component, o);
         EXPECT_EQ(p.OldClockRateIndex, 12);
         EXPECT_EQ(p.OldInitialValue, 1);
       }},
      {TUndoKind::TrackOrder,
       [](TUndoJournal& j) {
         TTrackOrderRecord r;
         r.ObjectID = 9;
         return PushUndoTrackOrder(j, {r}, "run");
       },
       [](const TUndoJournal& j) {
         const auto& p = PayloadOf<TTimingVerticalListInfo>(j);
         EXPECT_EQ(p.Name, "run");
         ASSERT_EQ(p.Records.size(), 1u);
         EXPECT_EQ(p.Records[0].ObjectID, 9u);
       }},
      {TUndoKind::TimingGroup,
       [](TUndoJournal& j) {
         TUndoJournal s;
         // Two different kinds make the order testable. It matters because UndoOneStep takes the
         // newest entry of the journal it is given, so a reversed group would be reverted in
         // another order.
         s.Push(TUndoKind::InitialValue, std::make_unique<TInitialValueInfo>());
         s.Push(TUndoKind::TrackOrder, std::make_unique<TTimingVerticalListInfo>());
         return PushUndoTimingGroup(j, std::move(s));
       },
       [](const TUndoJournal& j) {
         EXPECT_EQ(Kinds(PayloadOf<TTimingGroupInfo>(j).SubJournal),
                   (std::vector<TUndoKind>{TUndoKind::InitialValue, TUndoKind::TrackOrder}));
       }},
      {TUndoKind::PaperFormat, [](TUndoJournal& j) { return PushUndoPaperFormat(j, 3); },
       [](const TUndoJournal& j) { EXPECT_EQ(PayloadOf<TPaperFormatInfo>(j).OldIndex, 3); }},
  };
  for (const TCaseType& c : cases) {
    TUndoJournal j;
    // An entry already in the journal makes the expected index 1: Properties sits at 0 and the new
    // entry follows it. A push that answered 0 or -1 regardless would fail.
    j.Push(TUndoKind::Properties, std::make_unique<TPropCompInfo>());
    EXPECT_EQ(c.push(j), 1) << int(c.kind);
    // For the Properties case this expects two Properties entries in a row, so a push must not
    // merge with or replace an older entry of its own kind.
    EXPECT_EQ(Kinds(j), (std::vector<TUndoKind>{TUndoKind::Properties, c.kind})) << int(c.kind);
    c.check(j);
  }
}

}  // namespace
