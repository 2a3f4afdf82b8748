// The item list, the database record, categories, pin geometry, paper format
// and the state-machine library.

#include <gtest/gtest.h>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// A gate whose identifier is forced to the given serial, so that two
// records may share one.
std::unique_ptr<TDigitComp> Keyed(int64_t serial) {
  // The maker dies at the return, but the record is held by its own pointer and outlives it.
  TCircuitDatabase maker;
  auto o = maker.NewObject(kindAnd2, {0, 0});
  // The serial sits above bit 36, with the marker below it. Ids and the paste test read it back
  // from there.
  o->ID = (serial << 36) | kObjectMarker;
  return o;
}

std::vector<int64_t> Ids(const TCircuitDatabase& db) {
  std::vector<int64_t> ids;
  for (int i = 0; i < db.ItemCount(); ++i) ids.push_back(TBasicObject::GetIDNumber(db.ItemAt(i)->ID));
  return ids;
}

// Serials go in as 5, 3, 9, 3 and must come out as 3, 3, 5, 9, with the later 3 ahead of the
// earlier one.
TEST(ItemList, InsertsInKeyOrderWithANewEqualKeyFirst) {
  TCircuitDatabase db;
  db.AddItem(Keyed(5));
  TDigitComp* first3 = db.AddItem(Keyed(3));
  db.AddItem(Keyed(9));
  TDigitComp* second3 = db.AddItem(Keyed(3));
  EXPECT_EQ(Ids(db), (std::vector<int64_t>{3, 3, 5, 9}));
  EXPECT_EQ(db.ItemAt(0), second3);
  EXPECT_EQ(db.ItemAt(1), first3);
  EXPECT_EQ(db.FindObjectByID(second3->ID), second3);  // the first in list order
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST(ItemList, DeleteAndRemoveRefuseWhatIsNotThere) {
  TCircuitDatabase db;
  for (int64_t k : {1, 2, 3}) db.AddItem(Keyed(k));
  // DeleteItem counts from 1 while ItemAt counts from 0, so with three items 0 and 4 are the
  // nearest refused positions.
  EXPECT_FALSE(db.DeleteItem(0));
  EXPECT_FALSE(db.DeleteItem(4));
  EXPECT_EQ(db.ItemCount(), 3);
  EXPECT_TRUE(db.DeleteItem(1));
  EXPECT_EQ(Ids(db), (std::vector<int64_t>{2, 3}));

  // The pasted record has the same key as a listed item. RemoveItem must go by the object itself,
  // or it would delete the listed one instead.
  TDigitComp* pasted = db.AddPasteItem(Keyed(2));
  EXPECT_FALSE(db.RemoveItem(pasted));
  EXPECT_FALSE(db.RemoveItem(nullptr));
  EXPECT_EQ(db.ItemCount(), 2);

  // ExtractItem passes ownership to the caller instead of freeing the object, and the object no
  // longer counts itself as listed.
  std::unique_ptr<TDigitComp> taken = db.ExtractItem(db.ItemAt(1));
  ASSERT_TRUE(taken);
  EXPECT_FALSE(taken->List.InList);
  EXPECT_EQ(db.ItemCount(), 1);
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST(ItemList, PasteGroupIsWalkedFromTheLastPushed) {
  TCircuitDatabase db;
  EXPECT_TRUE(db.IsPasteGroupEmpty());
  // Clearing a group that is already empty must do no harm.
  db.ClearPasteGroup();
  EXPECT_EQ(db.PasteCount(), 0);
  for (int64_t k : {7, 4, 9}) db.AddPasteItem(Keyed(k));
  TObjectIterator it;
  db.FirstObject(it, TIterCategory::PasteGroup, TIterFilter::All);
  std::vector<int64_t> seen;
  for (TDigitComp* o; db.NextObject(it, o);) seen.push_back(o->ID >> 36);
  // The paste group is not sorted by key: 7, 4, 9 come back in reverse order of pushing.
  EXPECT_EQ(seen, (std::vector<int64_t>{9, 4, 7}));
  // Pasted records do not count as part of the circuit.
  EXPECT_TRUE(db.IsEmpty());
  db.ClearPasteGroup();
  EXPECT_TRUE(db.IsPasteGroupEmpty());
}

// A database whose reader and writer are scripted by the test.
class TScriptedDatabase : public TCircuitDatabase {
 public:
  using TCircuitDatabase::TCircuitDatabase;
  bool readResult = true;
  bool throwOnRead = false;
  bool ReadData(const std::string&) override {
    // Clearing and adding would normally report changes, so this reader also tests that such
    // reports are held back while loading.
    Clear();
    AddItem(Keyed(1));
    // The throw comes after the document has been altered, so the loader has to recover from a
    // half-finished read.
    if (throwOnRead) throw std::runtime_error("bad file");
    return readResult;
  }
  // Nothing is written, so the paths used in the test need not exist.
  bool WriteData(const std::string&) override { return true; }
};

TEST(ItemList, LoadingFiresOneChangeAndKeepsTheFileName) {
  TRecordingCircuitHost host;
  TScriptedDatabase db(host);
  std::vector<bool> changes;
  // Each report adds its modified flag, so the vector shows both how many reports came and what
  // they said.
  db.OnChange = [&](TDocumentBase&, bool modified) { changes.push_back(modified); };

  EXPECT_TRUE(db.LoadFromFile("/tmp/folder/circuit.pbs"));
  EXPECT_EQ(changes, (std::vector<bool>{false}));  // reading itself fires nothing
  EXPECT_EQ(db.FileName(), "circuit.pbs");
  EXPECT_EQ(db.FullFileName(), "/tmp/folder/circuit.pbs");
  EXPECT_FALSE(db.Modified());
  // The busy cursor must be switched on and off once per load.
  EXPECT_EQ(host.busyOn, 1);
  EXPECT_EQ(host.busyOff, 1);

  changes.clear();
  db.readResult = false;
  // A failed read reports no change, although the reader has already emptied the document.
  EXPECT_FALSE(db.LoadFromFile("/tmp/other.pbs"));
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(db.FileName().empty());  // the reader cleared the document

  db.throwOnRead = true;
  // The exception reaches the caller, yet the loading state must still be undone. The third
  // busyOff shows that the cursor was restored on this path too.
  EXPECT_THROW(db.LoadFromFile("/tmp/other.pbs"), std::runtime_error);
  EXPECT_FALSE(db.Loading());
  EXPECT_EQ(host.busyOff, 3);
  changes.clear();
  // If the throw left reports held back, this change would go unseen.
  db.SetModified(true);
  EXPECT_EQ(changes, (std::vector<bool>{true}));  // changes are reported again

  changes.clear();
  EXPECT_TRUE(db.SaveToFile("/tmp/saved.pbs"));
  EXPECT_EQ(db.FileName(), "saved.pbs");
  // Saving reports one change with the flag off, since the document now matches what was written.
  EXPECT_EQ(changes, (std::vector<bool>{false}));
}

// Each part of the document is filled first, so that the checks after Clear cannot pass merely
// because it was empty from the start.
TEST(DatabaseCore, ClearReturnsToAnEmptyCircuit) {
  TRecordingCircuitHost host;
  TCircuitDatabase db(host);
  AddComponent(db, kindAnd2, {10, 20});
  AddSegment(db, kindWire, {0, 0}, {8, 0});
  TFSMstream f;
  f.Name = "counter";
  db.FSMLibrary().Register(f);
  db.TrackOrder().Name = "start";
  db.TrackOrder().Add({});
  db.TapCounter().Mode = TTapNumbering::Down;
  db.TapCounter().NextIndex = 9;
  // This change also leaves an undo step, which gives the later check of an empty undo list
  // something to prove.
  db.ChangePaperFormat(5);
  std::vector<int> counts;
  db.Events().OnSelectionCount = [&](TCircuitDatabase&, int n) { counts.push_back(n); };

  db.Clear();
  EXPECT_TRUE(db.IsEmpty());
  for (TIterCategory c : {TIterCategory::Components, TIterCategory::WireSegments, TIterCategory::BusSegments,
                          TIterCategory::WireNodes, TIterCategory::BusNodes})
    EXPECT_TRUE(db.CategoryObjects(c).empty());
  for (int c = 0; c < kCategoryCount; ++c) EXPECT_EQ(db.CategoryCount(c), 0);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_EQ(db.TrackOrder().Count(), 0);
  // Clear drops the entries of the track order but keeps its name.
  EXPECT_EQ(db.TrackOrder().Name, "start");
  EXPECT_EQ(db.TapCounter().Mode, TTapNumbering::Up);
  EXPECT_EQ(db.TapCounter().NextIndex, 0);
  // One selection report with a count of 0 is expected, even though nothing was selected.
  EXPECT_EQ(counts, (std::vector<int>{0}));
  // The identifier counter starts over, so the next object gets serial 1.
  EXPECT_EQ(TBasicObject::GetIDNumber(db.NewID(kindNot)), 1);
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST(DatabaseCore, CategoriesKeepListOrder) {
  TCircuitDatabase db;
  TDigitComp* node = AddNode(db, kindWireNode, {8, 0});
  // The wire w2 is added before w1, so list order and order along the drawing differ, and the
  // category must follow the list.
  TDigitComp* w2 = AddSegment(db, kindWire, {8, 0}, {8, 10});
  TDigitComp* gate = AddComponent(db, kindAnd2, {30, 30});
  TDigitComp* w1 = AddSegment(db, kindWire, {0, 0}, {8, 0});
  db.RebuildChains();
  EXPECT_EQ(db.CategoryObjects(TIterCategory::Components), (std::vector<TDigitComp*>{gate}));
  EXPECT_EQ(db.CategoryObjects(TIterCategory::WireSegments), (std::vector<TDigitComp*>{w2, w1}));
  EXPECT_EQ(db.CategoryObjects(TIterCategory::WireNodes), (std::vector<TDigitComp*>{node}));
  EXPECT_TRUE(db.CategoryObjects(TIterCategory::BusSegments).empty());
  EXPECT_TRUE(db.CategoryObjects(TIterCategory::BusNodes).empty());
  // Index 3 is the wire segments, the only category with two objects here; the zeros are the two
  // bus categories.
  const int expected[kCategoryCount] = {1, 1, 0, 2, 0};
  for (int c = 0; c < kCategoryCount; ++c) EXPECT_EQ(db.CategoryCount(c), expected[c]) << c;

  TObjectIterator it;
  // A filter over the whole list must give the same segments, in the same order, as the category
  // does.
  db.FirstObject(it, TIterCategory::All, TIterFilter::Segments);
  std::vector<TDigitComp*> segments;
  for (TDigitComp* o; db.NextObject(it, o);) segments.push_back(o);
  EXPECT_EQ(segments, (std::vector<TDigitComp*>{w2, w1}));

  // Removal has to update the category and its count by itself; no rebuild is called after it.
  db.RemoveItem(w2);
  EXPECT_EQ(db.CategoryObjects(TIterCategory::WireSegments), (std::vector<TDigitComp*>{w1}));
  EXPECT_EQ(db.CategoryCount(catWireSegments), 1);
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST(DatabaseCore, IteratorFilters) {
  TCircuitDatabase db;
  TDigitComp* a = AddComponent(db, kindAnd2, {10, 20});
  TDigitComp* w = AddSegment(db, kindWire, {0, 0}, {8, 0});
  TDigitComp* b = AddSegment(db, kindBus, {0, 40}, {8, 40});
  TDigitComp* n = AddNode(db, kindBusNode, {8, 40});
  // Now a and b are selected, n is marked and w is neither. No object is both, so
  // SelectedNotMarked gives the same two as Selected, while NeitherSelectedNorMarked leaves only
  // w.
  a->Selected = true;
  b->Selected = true;
  n->Marked = true;
  struct TCaseType {
    TIterFilter filter;
    std::vector<TDigitComp*> expected;
  } cases[] = {
      {TIterFilter::All, {a, w, b, n}},
      {TIterFilter::Selected, {a, b}},
      {TIterFilter::NotSelected, {w, n}},
      {TIterFilter::SelectedNotMarked, {a, b}},
      {TIterFilter::NeitherSelectedNorMarked, {w}},
      {TIterFilter::NotSegment, {a, n}},
      {TIterFilter::WireSegments, {w}},
      {TIterFilter::BusSegments, {b}},
      {TIterFilter::Segments, {w, b}},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "filter " << int(c.filter));
    TObjectIterator it;
    db.FirstObject(it, TIterCategory::All, c.filter);
    std::vector<TDigitComp*> seen;
    for (TDigitComp* o; db.NextObject(it, o);) {
      seen.push_back(o);
      // After each step, Previous is the object just handed out.
      EXPECT_EQ(it.Previous, o);
    }
    EXPECT_EQ(seen, c.expected) << "filter " << int(c.filter);
  }
}

// Two equal keys must compare false in both directions, as a strict ordering requires.
TEST(DatabaseCore, CompareItemsIsStrict) {
  TCircuitDatabase db;
  auto a = Keyed(5), b = Keyed(5), c = Keyed(0);
  // Taken as unsigned, -1 would be the largest key; as a signed value it comes before serial 5.
  c->ID = -1;
  EXPECT_FALSE(db.CompareItems(*a, *b));
  EXPECT_FALSE(db.CompareItems(*b, *a));
  EXPECT_TRUE(db.CompareItems(*c, *a));  // signed comparison
}

// Each orientation turns the pin offsets by a quarter, from (x, y) to (y, -x) around P1. Slot 0
// starts at offset (14, -4), which gives (24, 16) from P1 (10, 20). The next turn makes it (-4,
// -14), which gives (6, 6).
TEST(DatabaseCore, PinCoordinatesOfAnAndGateInEveryOrientation) {
  TCircuitDatabase db;
  constexpr TGridPoint kNone{kMaxInt, kMaxInt};
  struct TCaseType {
    uint8_t orientation;
    TGridPoint slot0, slot2, slot3;
  } cases[] = {
      {0, {24, 16}, {8, 14}, {8, 18}},
      {1, {6, 6}, {4, 22}, {8, 22}},
      {2, {-4, 24}, {12, 26}, {12, 22}},
      {3, {14, 34}, {16, 18}, {12, 18}},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "orientation " << int(c.orientation));
    auto gate = db.NewObject(kindAnd2, {10, 20}, c.orientation);
    ASSERT_EQ(gate->PinCoords.size(), 4u);
    EXPECT_EQ(gate->PinCoords[0], c.slot0) << int(c.orientation);
    // Slot 1 has no pin on this gate, and kMaxInt in both coordinates marks that in every
    // orientation.
    EXPECT_EQ(gate->PinCoords[1], kNone);
    EXPECT_EQ(gate->PinCoords[2], c.slot2) << int(c.orientation);
    EXPECT_EQ(gate->PinCoords[3], c.slot3) << int(c.orientation);
  }
  // The right end is given first. The factory puts the ends in order, so slot 1 holds (2, 5) and
  // slot 2 holds (30, 5).
  auto wire = db.NewObject(kindWire, {30, 5}, {2, 5});
  EXPECT_EQ(wire->PinCoords, (TPinCoordinates{kNone, {2, 5}, {30, 5}}));
  EXPECT_EQ(wire->Bounds, (TGridRect{2, 5, 30, 5}));
  EXPECT_EQ(db.GetPinCount(*wire), 3);
  auto node = db.NewObject(kindBusNode, {3, 3});
  EXPECT_EQ(db.GetPinCount(*node), 5);
  // A node has five slots but no coordinates in them.
  EXPECT_EQ(node->PinCoords, TPinCoordinates(5, kNone));
  auto text = db.NewObject(kindTextBox, {0, 0});
  EXPECT_EQ(db.GetPinCount(*text), 0);
}

// Slots without a pin keep kMaxInt, and the placed ones are not packed together: slot 6 stays
// empty while 7 and 8 are placed.
TEST(DatabaseCore, StateMachineBlockGetsCoordinatesOnlyForItsPins) {
  TCircuitDatabase db;
  auto block = db.NewObject(kindFSM, {50, 50});
  const TFSMPinCounts counts{3, 2};
  db.ComputePinCoords(*block, &counts);
  std::vector<int> placed;
  for (size_t i = 0; i < block->PinCoords.size(); ++i)
    if (block->PinCoords[i].X != kMaxInt) placed.push_back(static_cast<int>(i));
  EXPECT_EQ(placed, (std::vector<int>{1, 2, 3, 4, 5, 7, 8}));

  // Calling again without counts must replace the earlier result rather than add to it.
  db.ComputePinCoords(*block);  // no machine: every pin
  placed.clear();
  for (size_t i = 0; i < block->PinCoords.size(); ++i)
    if (block->PinCoords[i].X != kMaxInt) placed.push_back(static_cast<int>(i));
  EXPECT_EQ(placed.size(), 18u);
}

TEST(DatabaseCore, PaperFormatAndItsUndo) {
  TCircuitDatabase db;
  // The code and the format are two views of one setting: code 7 reads as format 2, and format 4
  // reads back as code 12.
  db.SetPaperFormatCode(7);
  EXPECT_EQ(db.GetPaperFormat(), 2);
  db.SetPaperFormat(4);
  EXPECT_EQ(db.PaperFormatCode(), 12);
  int paperChanges = 0;
  db.Events().OnPaperChange = [&](TCircuitDatabase&) { ++paperChanges; };
  // Unlike the two plain setters above, this call records an undo step and marks the document as
  // modified.
  db.ChangePaperFormat(1);
  EXPECT_EQ(db.PaperFormatCode(), 4);
  EXPECT_TRUE(db.Modified());
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::PaperFormat);
  // The paper event is not raised by the change itself, only by undoing it.
  EXPECT_EQ(paperChanges, 0);
  db.Undo();
  EXPECT_EQ(db.GetPaperFormat(), 4);
  EXPECT_EQ(paperChanges, 1);
  // One undo empties the list, so the plain setters left no step behind.
  EXPECT_TRUE(db.UndoListIsEmpty());
}

TEST(DatabaseCore, StateMachineLibraryCountsReferencesByName) {
  TCircuitDatabase db;
  TFSMstream a;
  a.Name = "Traffic";
  a.Contents = std::make_shared<std::vector<uint8_t>>(3, 1);
  // Register answers whether the name was already there and writes the resulting reference count
  // back into the argument.
  EXPECT_FALSE(db.FSMLibrary().Register(a));
  EXPECT_EQ(a.RefCount, 1);
  TFSMstream b;
  // Names match without regard to case, so this adds a reference to "Traffic" instead of a second
  // entry.
  b.Name = "TRAFFIC";
  EXPECT_TRUE(db.FSMLibrary().Register(b));
  EXPECT_EQ(b.RefCount, 2);
  EXPECT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_EQ(db.FSMLibrary().CountToSave(), 1);
  EXPECT_EQ(db.FSMLibrary().Get(0)->Contents, a.Contents);  // the library shares the contents
  EXPECT_EQ(db.FSMLibrary().Get(1), nullptr);

  TFSMstream* entry = nullptr;
  // While references remain, Release returns null and points entry at the record still in the
  // library.
  EXPECT_EQ(db.FSMLibrary().Release("traffic", &entry), nullptr);
  EXPECT_EQ(entry->RefCount, 1);
  // The last release takes the record out and passes its ownership to the caller; entry then
  // points at that same record.
  std::unique_ptr<TFSMstream> removed = db.FSMLibrary().Release("traffic", &entry);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed.get(), entry);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  EXPECT_EQ(db.FSMLibrary().Release("traffic", &entry), nullptr);
  EXPECT_EQ(entry, nullptr);

  // The count is set to 0 and raised again by AddRef, because Store itself adds no reference.
  removed->RefCount = 0;
  db.FSMLibrary().Store(std::move(removed));
  db.FSMLibrary().AddRef("Traffic");
  auto unused = std::make_unique<TFSMstream>();
  unused->Name = "unused";
  db.FSMLibrary().Store(std::move(unused));
  EXPECT_EQ(db.FSMLibrary().CountToSave(), 1);
  // Purge drops entries nobody refers to, here "unused"; the same entries are left out of
  // CountToSave.
  db.FSMLibrary().Purge();
  EXPECT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_TRUE(db.FSMLibrary().Contains("traffic"));
}

TEST(DatabaseCore, DisposingAnObjectFreesWhatItOwns) {
  // Declared outside the inner block because the records keep a reference to it and are destroyed
  // when the database goes.
  int alive = 0;
  {
    TCircuitDatabase db;
    TDigitComp* dip = AddComponent(db, kindDip4, {10, 10});
    dip->AuxData = std::make_unique<TCountedAux>(alive);
    dip->InputVectors.push_back(std::make_unique<TInputVector>());
    TDigitComp* other = AddComponent(db, kindDip4, {40, 10});
    other->AuxData = std::make_unique<TCountedAux>(alive);
    db.AddPasteItem(db.NewObject(kindAnd2, {0, 0}))->AuxData = std::make_unique<TCountedAux>(alive);
    // Two records belong to listed objects and one to the paste group. Removing dip leaves 2,
    // clearing the paste group leaves 1, and the end of the block leaves 0.
    EXPECT_EQ(alive, 3);
    EXPECT_TRUE(db.RemoveItem(dip));
    EXPECT_EQ(alive, 2);
    db.ClearPasteGroup();
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);  // the database frees what is still listed
}

TEST(DatabaseCore, CopyItemSharesValuesButNotOwnedRecords) {
  TCircuitDatabase db;
  int alive = 0;
  auto src = db.NewObject(kindAnd2, {4, 4});
  src->Name = "U1";
  src->AuxData = std::make_unique<TCountedAux>(alive);
  src->InputVectors.push_back(std::make_unique<TInputVector>());
  src->InputVectors[0]->Name = "seq";
  auto copy = db.CopyItem(src.get());
  // The copy keeps the identifier of its source, so adding it to the same list would give two
  // objects one key.
  EXPECT_EQ(copy->ID, src->ID);
  EXPECT_EQ(copy->Name, "U1");
  EXPECT_EQ(copy->PinTable, src->PinTable);
  EXPECT_EQ(copy->PinCoords, src->PinCoords);
  // The auxiliary record stays with the source alone, while input vectors are duplicated one by
  // one.
  EXPECT_EQ(copy->AuxData, nullptr);
  ASSERT_EQ(copy->InputVectors.size(), 1u);
  EXPECT_EQ(copy->InputVectors[0]->Name, "seq");
  EXPECT_NE(copy->InputVectors[0].get(), src->InputVectors[0].get());
  // A null source gives a zeroed record, not a null pointer.
  auto zeroed = db.CopyItem(nullptr);
  EXPECT_EQ(zeroed->ID, 0);
  EXPECT_EQ(alive, 1);
}

TEST(DatabaseCore, TrackOrderIsStoredAsOneUndoStep) {
  TCircuitDatabase db;
  TDigitComp* clock = AddComponent(db, kindClock, {10, 10});
  clock->ClockRateIndex = 70;
  clock->InitialValue = 0;
  db.TrackOrder().Name = "old";
  db.TrackOrder().Add({static_cast<uint64_t>(clock->ID), 1, 2, 1});

  TVerticalList next;
  next.Name = "new";
  next.Add({static_cast<uint64_t>(clock->ID), 0, 0, 4});
  // The second entry does not name the clock; it is stored just as it is given.
  next.Add({0x1234, 0, 0, 1});
  // The third argument carries new values for a clock, here rate 90 and initial value 1, which are
  // applied together with the list.
  db.StoreVerticalList(next, {{clock, 90, 1}});
  EXPECT_EQ(clock->ClockRateIndex, 90);
  EXPECT_EQ(clock->InitialValue, 1);
  EXPECT_EQ(db.TrackOrder().Name, "new");
  EXPECT_EQ(db.TrackOrder().Count(), 2);
  // The new list and the clock values share one journal entry, so a single Undo has to restore
  // both.
  ASSERT_EQ(db.UndoJournal().size(), 1u);
  EXPECT_EQ(db.UndoJournal()[0]->Kind, TUndoKind::TimingGroup);

  TVerticalList copy;
  db.GetVerticalList(copy);
  EXPECT_EQ(copy.Name, "new");
  EXPECT_EQ(copy.Count(), 2);

  // The flag is lowered first, so that the last check can show Undo raising it again.
  db.SetModified(false);
  db.Undo();
  EXPECT_EQ(clock->ClockRateIndex, 70);
  EXPECT_EQ(clock->InitialValue, 0);
  EXPECT_EQ(db.TrackOrder().Name, "old");
  ASSERT_EQ(db.TrackOrder().Count(), 1);
  EXPECT_EQ(db.TrackOrder().Item(0).MaskLow, 1u);
  EXPECT_TRUE(db.Modified());
}

}  // namespace
