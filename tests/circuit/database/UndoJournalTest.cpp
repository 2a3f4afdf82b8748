// The undo journal: entries and their push rules, the dispatcher, captions,
// and ownership of what entries hold.

#include <gtest/gtest.h>

#include <functional>

#include "circuit/database/UndoPlayer.h"
#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// Edits a small circuit through the database, or pushes entries into its journal by hand, then
// undoes them and compares both the objects and the remaining entries with what is expected. Kinds
// reduces a journal to its entry kinds, oldest first, so one comparison checks the number, order
// and type of the entries. Grouped edits are first collected in a local sub-journal, which is then
// moved into a single entry of the database's journal. Within a test the steps build on each
// other, because journal, selection and modified flag carry over from one check to the next.
std::vector<TUndoKind> Kinds(const TUndoJournal& journal) {
  std::vector<TUndoKind> kinds;
  for (const auto& e : journal) kinds.push_back(e->Kind);
  return kinds;
}

class UndoJournal : public ::testing::Test {
 protected:
  UndoJournal() : db(host) {}
  // Must stay declared before db: members are constructed in declaration order and destroyed in
  // reverse, so the host exists before the database is built on it and outlives it.
  TRecordingCircuitHost host;
  TCircuitDatabase db;
};

TEST_F(UndoJournal, EmptyJournal) {
  db.Undo();
  EXPECT_TRUE(db.UndoListIsEmpty());
  std::string caption;
  db.GetUndoCaption(caption);
  EXPECT_EQ(caption, "Undo|Undo the previous operation");
  // With no entry on top there is no kind to match, so the player returns false instead of reading
  // the journal's last element.
  EXPECT_FALSE(TUndoPlayer(db).UndoIfLastKind(TUndoKind::Selection, db.UndoJournal()));
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::None);
}

TEST_F(UndoJournal, Captions) {
  struct TCaseType {
    // Raw numbers rather than enumerator names, so the table also ties each caption to the numeric
    // value of its kind. Kinds 6, 18 and 23 get the same text as an empty journal, and kind 26 has
    // a single text without a bar.
    uint8_t kind;
    const char* caption;
  } cases[] = {
      {1, "Undo Wire/Bus Insertion|Undo Wire/Bus Insertion"},
      {5, "Undo Selection Delete|Undo Circuit Selection Delete"},
      {8, "Undo Move|Undo Circuit Selection Move"},
      {16, "Undo Load ROM|Undo Load VEX8 Flash ROM"},
      {24, "Undo Timing Diagram Change|Undo Timing Diagram Signal Property Changes"},
      {25, "Undo Selection|Undo Selection"},
      {26, "Undo Paper Format Changes"},
      {6, "Undo|Undo the previous operation"},
      {18, "Undo|Undo the previous operation"},
      {23, "Undo|Undo the previous operation"},
  };
  // The kind is printed as an int because a uint8_t would go to the stream as a character.
  for (const TCaseType& c : cases) EXPECT_EQ(UndoCaptionOfKind(TUndoKind{c.kind}), c.caption) << int(c.kind);
  db.ChangePaperFormat(3);
  std::string caption;
  db.GetUndoCaption(caption);
  EXPECT_EQ(caption, "Undo Paper Format Changes");
}

TEST_F(UndoJournal, SelectionEntriesNeverFollowEachOther) {
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});
  AddComponent(db, kindNot, {40, 20});
  // The first rectangle ends at x 30, short of the second component at x 40; the next one reaches
  // x 60 and takes in both. The selection changes, yet the journal still holds one Selection
  // entry.
  EXPECT_TRUE(db.SelectInRect({0, 0, 30, 30}, TSelectMode::Replace));
  EXPECT_TRUE(db.SelectInRect({0, 0, 60, 30}, TSelectMode::Replace));
  EXPECT_EQ(Kinds(db.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::Selection}));
  // Dropping the selection takes its entry away.
  db.SelectInRect({0, 0, 0, 0}, TSelectMode::Replace);
  EXPECT_TRUE(db.UndoListIsEmpty());

  db.SelectObject(gate);
  PushSelectionUndo(db);
  PushSelectionUndo(db);
  EXPECT_EQ(Kinds(db.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::Selection}));
  // The count is passed by hand: 0 stands for an empty selection, so the entry on top is dropped
  // and -1 returned, although the gate itself has not been deselected.
  EXPECT_EQ(PushUndoSelection(db.UndoJournal(), 0), -1);
  EXPECT_TRUE(db.UndoListIsEmpty());
}

// Accepting properties without a change records nothing and leaves the
// circuit unmodified.
TEST_F(UndoJournal, UnchangedPropertiesRecordNothing) {
  TDigitComp* clock = AddComponent(db, kindClock, {10, 20});
  clock->Name = "CK";
  clock->ClockRateIndex = 70;
  clock->InitialValue = 1;
  // Cleared after the setup, so that the check of Modified below can only be tripped by the
  // property calls.
  db.SetModified(false);
  EXPECT_FALSE(ChangeCompProperties(db, clock, "CK", 70, 1));
  EXPECT_FALSE(ChangeCompProperties(db, nullptr, "CK", 70, 1));
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_FALSE(db.Modified());
  // A run holds the circuit: refused.
  db.SetEditLocked(true);
  // All three values differ from the current ones, so only the lock can be the reason for the
  // refusal.
  EXPECT_FALSE(ChangeCompProperties(db, clock, "X", 71, 0));
  db.SetEditLocked(false);
  EXPECT_EQ(clock->Name, "CK");
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_TRUE(ChangeCompProperties(db, clock, "ck", 70, 1));  // case counts
  EXPECT_EQ(Kinds(db.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::Properties}));
  EXPECT_TRUE(db.Modified());
}

TEST_F(UndoJournal, UndoTakesBackTheSelectionBeforeTheEdit) {
  TDigitComp* clock = AddComponent(db, kindClock, {10, 20});
  clock->Name = "CK";
  clock->ClockRateIndex = 70;
  clock->InitialValue = 0;
  ChangeCompProperties(db, clock, "!CK", 80, 1);
  EXPECT_EQ(clock->Name, "!CK");
  // Comes after the property edit, so its Selection entry lies on top. The first undo therefore
  // only deselects and leaves the name "!CK"; the second reaches the edit itself.
  EXPECT_TRUE(db.SelectInRect({0, 0, 40, 40}, TSelectMode::Replace));
  EXPECT_EQ(Kinds(db.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::Properties, TUndoKind::Selection}));

  db.Undo();
  EXPECT_EQ(db.SelectionCount(), 0);
  EXPECT_FALSE(clock->Selected);
  EXPECT_EQ(clock->Name, "!CK");

  // Reset between the two undos to show that reverting an edit sets the modified flag again: an
  // undo is a change to the circuit too.
  db.SetModified(false);
  db.Undo();
  EXPECT_EQ(clock->Name, "CK");
  EXPECT_EQ(clock->ClockRateIndex, 70);
  EXPECT_EQ(clock->InitialValue, 0);
  EXPECT_TRUE(clock->Selected);  // the reverted component is shown selected
  EXPECT_EQ(db.SelectionCount(), 1);
  EXPECT_TRUE(db.Modified());
  EXPECT_TRUE(db.UndoListIsEmpty());
}

TEST_F(UndoJournal, UndoSelectionOnlyTakesASelectionEntry) {
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});
  // Puts an entry of another kind on top. UndoSelection must return false and leave it alone, and
  // it is still there at the end of the test.
  db.ChangePaperFormat(0);
  EXPECT_FALSE(db.UndoSelection());
  db.SelectObject(gate);
  PushSelectionUndo(db);
  EXPECT_TRUE(db.UndoSelection());
  EXPECT_FALSE(gate->Selected);
  EXPECT_EQ(Kinds(db.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::PaperFormat}));
}

TEST_F(UndoJournal, FirmwareEntryReplacesASelectionEntryOnTop) {
  TDigitComp* board = AddComponent(db, kindVEX8, {10, 100});
  db.SelectObject(board);
  PushSelectionUndo(db);
  EXPECT_EQ(PushUndoFlashRom(db.UndoJournal(), board, nullptr), -1);  // no firmware: nothing
  EXPECT_EQ(Kinds(db.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::Selection}));
  auto old = std::make_unique<TVEX8FirmWare>();
  old->FileName = "blink.vx8";
  // The result is 0, not 1: the Selection entry at index 0 is dropped first and the firmware entry
  // takes its place. The push without firmware above returned before that step, so the selection
  // survived it.
  EXPECT_EQ(PushUndoFlashRom(db.UndoJournal(), board, std::move(old)), 0);
  EXPECT_EQ(Kinds(db.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::FlashRom}));
}

TEST_F(UndoJournal, PushesWithoutAnObjectRecordNothing) {
  TUndoJournal& j = db.UndoJournal();
  EXPECT_EQ(PushUndoProperties(j, nullptr, 0, 0, ""), -1);
  EXPECT_EQ(PushUndoBusLabelFlags(j, nullptr, {}), -1);
  EXPECT_EQ(PushUndoTextBoxArrow(j, nullptr, 0, 0), -1);
  // Here the payload exists but holds no segment; that is refused just like a missing object.
  EXPECT_EQ(PushUndoSegmentDelete(j, std::make_unique<TDeletedSegmInfo>()), -1);
  EXPECT_EQ(PushUndoComponentDelete(j, nullptr), -1);
  EXPECT_TRUE(j.empty());
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});
  EXPECT_EQ(PushUndoInitialValue(j, gate, 1, 2), 0);
  // The same values pushed twice give two entries. This push does not look for duplicates or for a
  // real change, so a caller that wants neither has to compare first, as ChangeCompProperties
  // does.
  EXPECT_EQ(PushUndoInitialValue(j, gate, 1, 2), 1);
}

TEST_F(UndoJournal, AFailingRevertIsReportedOnceAndDropped) {
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});
  ChangeCompProperties(db, gate, "U1", -1, -1);
  auto info = std::make_unique<TInsertedSegmInfo>();
  // No object with this ID was added, so the revert finds nothing to take out and fails.
  info->ID = 12345;
  PushUndoWireBusInsertion(db.UndoJournal(), std::move(info));
  // The segment's revert fails here: its journal entry goes anyway.
  db.Undo();
  ASSERT_EQ(host.exceptions.size(), 1u);
  // rfind with start position 0 can only match at the beginning, so this tests the prefix; the
  // message after the line break is left open.
  EXPECT_EQ(host.exceptions[0].rfind("TOComponenti.UndoList_UndoOneStep\r\n", 0), 0u);
  EXPECT_EQ(Kinds(db.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::Properties}));
  // The failed entry no longer blocks the journal: this undo reaches the older property edit,
  // restores the empty name and adds no second report.
  db.Undo();
  EXPECT_EQ(gate->Name, "");
  EXPECT_EQ(host.exceptions.size(), 1u);
}

TEST_F(UndoJournal, EntriesOwnWhatOperationsTookOut) {
  int alive = 0;
  // A deleted component with a node taken out beside it.
  TDigitComp* dip = AddComponent(db, kindDip4, {10, 10});
  dip->AuxData = std::make_unique<TCountedAux>(alive);
  TDigitComp* node = AddNode(db, kindWireNode, {40, 40});
  node->AuxData = std::make_unique<TCountedAux>(alive);
  auto deleted = std::make_unique<TDeletedCompInfo>();
  // ExtractItem hands over ownership, so from here on the payload alone keeps the component and
  // its counted data alive.
  deleted->Component = db.ExtractItem(dip);
  deleted->Pins.resize(2);
  deleted->Pins[1].Case = 4;
  deleted->Pins[1].Node = db.ExtractItem(node);
  PushUndoComponentDelete(db.UndoJournal(), std::move(deleted));

  // An insertion that split a segment: the entry owns the old segment, not
  // the inserted component.
  TDigitComp* inserted = AddComponent(db, kindAnd2, {100, 100});
  inserted->AuxData = std::make_unique<TCountedAux>(alive);
  TDigitComp* split = AddSegment(db, kindWire, {90, 96}, {90, 120});
  split->AuxData = std::make_unique<TCountedAux>(alive);
  auto insertion = std::make_unique<TInsertedCompInfo>();
  // The insertion is remembered by ID only. That is why clearing the journal leaves the inserted
  // component in the circuit.
  insertion->ID = inserted->ID;
  insertion->Pins.resize(4);
  insertion->Pins[2].Case = 1;
  // A plain pointer to the same segment whose ownership goes into TargetSegment on the next line.
  insertion->Pins[2].TargetRef = split;
  insertion->Pins[2].TargetSegment = db.ExtractItem(split);
  PushUndoComponentInsertion(db.UndoJournal(), std::move(insertion));

  // A selection deletion holding one more deletion in its sub-journal.
  TDigitComp* wire = AddSegment(db, kindWire, {0, 200}, {50, 200});
  wire->AuxData = std::make_unique<TCountedAux>(alive);
  auto segDeleted = std::make_unique<TDeletedSegmInfo>();
  segDeleted->Segment = db.ExtractItem(wire);
  TUndoJournal sub;
  PushUndoSegmentDelete(sub, std::move(segDeleted));
  PushUndoSelectionDelete(db.UndoJournal(), std::move(sub), {});

  // Five counted objects: dip, node, inserted, split and wire. Four of them belong to journal
  // entries, which leaves one item in the database; clearing the journal brings the count from 5
  // to 1.
  EXPECT_EQ(alive, 5);
  EXPECT_EQ(db.ItemCount(), 1);
  db.ClearUndoList();
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_EQ(alive, 1);  // only the inserted component, still in the circuit
  EXPECT_EQ(db.FindObjectByID(inserted->ID), inserted);
}

TEST_F(UndoJournal, SelectionDeletionRevertClearsRecoveredNames) {
  TDigitComp* bus = AddSegment(db, kindBus, {0, 0}, {40, 0});
  bus->Name = "DATA/001";
  // The sub-journal is empty, so the list of buses is all this revert has to work on.
  PushUndoSelectionDelete(db.UndoJournal(), {}, {bus});
  db.Undo();
  EXPECT_EQ(bus->Name, "");
  EXPECT_TRUE(db.UndoListIsEmpty());
}

TEST_F(UndoJournal, BusLabelAndTextBoxReverts) {
  TDigitComp* bus = AddSegment(db, kindBus, {0, 0}, {40, 0});
  const TBusFormat before{8, 0, 100, 0x0F};
  bus->BusFormat = before;
  PushUndoBusLabelFlags(db.UndoJournal(), bus, before);
  bus->BusFormat = {8, 0, 5, 0x3};
  // Pushed before the position changes, since the entry must hold the old format. Position 5
  // becomes -300, the first undo returns to 5, and the second goes back to the format with 100.
  PushUndoBusLabelPosition(db.UndoJournal(), bus, bus->BusFormat);
  bus->BusFormat.LabelPosition = -300;
  db.Undo();
  EXPECT_EQ(bus->BusFormat, (TBusFormat{8, 0, 5, 0x3}));
  EXPECT_FALSE(bus->Selected);
  db.Undo();
  EXPECT_EQ(bus->BusFormat, before);
  EXPECT_TRUE(bus->Selected);

  TDigitComp* box = AddComponent(db, kindTextBox, {100, 100});
  box->P2 = {40, 10};
  db.UpdateBoundingRect(*box);
  auto data = std::make_unique<TTextBoxData>();
  data->Text = "new";
  data->ArrowTarget = 77;
  box->AuxData = std::move(data);
  auto old = std::make_unique<TTextBoxData>();
  old->Text = "old";
  PushUndoTextBoxUpdate(db.UndoJournal(), box, std::move(old));
  // The undo order matters here: the arrow entry sets target 77 back to 5 in the new data, and
  // only then does the update entry bring back the old text.
  PushUndoTextBoxArrow(db.UndoJournal(), box, 5, 2);
  const TGridRect oldBounds = box->Bounds;
  PushUndoTextBoxResize(db.UndoJournal(), box, box->P1, box->P2, oldBounds);
  box->Bounds = {0, 0, 300, 300};
  box->P1 = {0, 300};
  db.ReindexObject(*box);
  db.Undo();
  EXPECT_EQ(box->Bounds, oldBounds);
  EXPECT_EQ(db.ComponentAtPoint({101, 99}), box);
  // This point lies inside the enlarged bounds but outside the old ones, so finding nothing shows
  // that the undo updated the lookup index along with the rectangle.
  EXPECT_EQ(db.ComponentAtPoint({250, 250}), nullptr);
  db.Undo();
  EXPECT_EQ(dynamic_cast<TTextBoxData&>(*box->AuxData).ArrowTarget, 5);
  db.Undo();
  EXPECT_EQ(dynamic_cast<TTextBoxData&>(*box->AuxData).Text, "old");
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST_F(UndoJournal, InitialValueAndTrackOrderEntriesInsideOneTimingEntry) {
  TDigitComp* sw = AddComponent(db, kindSwitch, {10, 10});
  sw->InitialValue = 0;
  TUndoJournal sub;
  // The edit is applied at once, but its entry goes to the local journal; the database's journal
  // gets nothing until the group is pushed.
  SetInitialValueWithUndo(sub, sw, 3, 1);
  EXPECT_EQ(sw->InitialValue, 1);
  TVerticalList order;
  order.Name = "run";
  ReplaceTrackOrderWithUndo(db, sub, order);
  EXPECT_EQ(Kinds(sub), (std::vector<TUndoKind>{TUndoKind::InitialValue, TUndoKind::TrackOrder}));
  PushUndoTimingGroup(db.UndoJournal(), std::move(sub));
  db.Undo();
  EXPECT_EQ(sw->InitialValue, 0);
  EXPECT_EQ(db.TrackOrder().Name, "");
  EXPECT_TRUE(db.UndoListIsEmpty());
}

// The grouped edits keep their parts in a sub-journal: one undo takes all of
// them back, the newest first, and leaves nothing behind.
TEST_F(UndoJournal, GroupedEntriesRevertAsOneStepNewestFirst) {
  struct TCaseType {
    TUndoKind kind;
    std::function<void(TCircuitDatabase&, TUndoJournal)> push;
  } cases[] = {
      {TUndoKind::SelectionDelete,
       [](TCircuitDatabase& d, TUndoJournal sub) { PushUndoSelectionDelete(d.UndoJournal(), std::move(sub), {}); }},
      {TUndoKind::Move,
       [](TCircuitDatabase& d, TUndoJournal sub) {
         PushUndoMove(d.UndoJournal(), {4, 0}, std::move(sub));
       }},
      {TUndoKind::Paste, [](TCircuitDatabase& d, TUndoJournal sub) { PushUndoPaste(d.UndoJournal(), std::move(sub)); }},
      {TUndoKind::TimingGroup,
       [](TCircuitDatabase& d, TUndoJournal sub) { PushUndoTimingGroup(d.UndoJournal(), std::move(sub)); }},
  };
  for (const TCaseType& c : cases) {
    // Each case gets its own database, while all share the fixture's host, so the final check for
    // exceptions covers every case.
    TCircuitDatabase d(host);
    TDigitComp* sw = AddComponent(d, kindSwitch, {10, 10});
    sw->InitialValue = 0;
    sw->ClockRateIndex = 0;
    TUndoJournal sub;
    SetInitialValueWithUndo(sub, sw, 1, 1);
    // The first call saves 0 and the second saves 1. Newest first, the value goes 2, 1, 0; in the
    // opposite order it would end at 1, which the check for 0 would catch.
    SetInitialValueWithUndo(sub, sw, 2, 2);
    // An unrelated entry below the group, to show that one undo removes the group and nothing
    // beneath it.
    d.ChangePaperFormat(2);
    c.push(d, std::move(sub));
    EXPECT_EQ(Kinds(d.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::PaperFormat, c.kind})) << int(c.kind);
    d.Undo();
    EXPECT_EQ(sw->InitialValue, 0) << int(c.kind);
    EXPECT_EQ(sw->ClockRateIndex, 0) << int(c.kind);
    EXPECT_EQ(Kinds(d.UndoJournal()), (std::vector<TUndoKind>{TUndoKind::PaperFormat})) << int(c.kind);
  }
  EXPECT_TRUE(host.exceptions.empty());
}

}  // namespace
