// Paste: copies with new identifiers, linked among themselves and to what
// they touch, the group kept for a second paste, refusals before anything is
// made, a shared state-machine file, and undo.

#include "tests/circuit/database/FileTestKit.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace filetest;
using testing_support::TTempDir;

TPlacementCode Paste(TCircuitDatabase& db, TGridPoint offset) { return db.PasteObjectGroup(offset, kMargins).Code; }

TEST(PasteGroup, TwoPastesGiveTwoLinkedCopiesAndUndoRemovesThem) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* inv = Insert(db, kindNot, {100, 100});
  const TGridPoint out = inv->PinCoords[0];
  Segment(db, kindWire, out, {out.X + 20, out.Y});
  for (int i = 0; i < db.ItemCount(); ++i) db.SelectObject(db.ItemAt(i));
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  db.ClearSelection();
  const std::string before = dbtest::Dump(db);
  ASSERT_EQ(Paste(db, {0, 60}), TPlacementCode::Done);
  ASSERT_EQ(Paste(db, {0, 120}), TPlacementCode::Done);
  EXPECT_EQ(db.ItemCount(), 6);
  EXPECT_EQ(db.PasteCount(), 2);  // the group stays
  EXPECT_EQ(db.SelectionCount(), 0);
  // Each copy: a NOT whose output is linked to a wire's end, new identifiers.
  int linked = 0;
  for (TDigitComp* c : db.CategoryObjects(TIterCategory::Components)) {
    ASSERT_NE(c->Links[0], 0);
    TDigitComp* w = db.FindObjectByID(TBasicObject::ObjectIDOf(c->Links[0]));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Kind, kindWire);
    EXPECT_EQ(w->P1, c->PinCoords[0]);
    ++linked;
  }
  EXPECT_EQ(linked, 3);
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::Paste);
  db.Undo();
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), before);
}

TEST(PasteGroup, RefusalsComeBeforeAnythingIsMade) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* inv = Insert(db, kindNot, {100, 100});
  db.SelectObject(inv);
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  db.ClearSelection();
  const std::string before = dbtest::Dump(db);
  const size_t entries = db.UndoJournal().size();
  EXPECT_EQ(Paste(db, {-150, 0}), TPlacementCode::OutsideMargins);
  EXPECT_NE(Paste(db, {0, 0}), TPlacementCode::Done);  // onto the gate it was copied from
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_EQ(db.UndoJournal().size(), entries);
}

TEST(PasteGroup, ABusNamedOtherwiseThanTheBusItTouchesTakesEveryCopyOutAgain) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* a = Segment(db, kindBus, {100, 100}, {160, 100}, 8, "A");
  TDigitComp* inv = Insert(db, kindNot, {300, 300});
  Segment(db, kindBus, {100, 200}, {160, 200}, 8, "B");
  db.SelectObject(a);
  db.SelectObject(inv);
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  db.ClearSelection();
  const std::string before = dbtest::Dump(db);
  const size_t entries = db.UndoJournal().size();
  // The copy of A would start where B ends.
  EXPECT_EQ(Paste(db, {60, 100}), TPlacementCode::BusNamesDiffer);
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_EQ(db.UndoJournal().size(), entries);
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST(PasteGroup, AStateMachineBlockSharesTheEmbeddedFile) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  auxtest::WriteBytes(dir.path() / "m.fsm", auxtest::FsmImage(2, 3, 2));
  ASSERT_EQ(db.PrepareFSMFile((dir.path() / "m.fsm").string()), TFSMFileCode::Ready);
  TDigitComp* block = Insert(db, kindFSM, {200, 200});
  ASSERT_NE(block, nullptr);
  db.SelectObject(block);
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  db.ClearSelection();
  ASSERT_EQ(Paste(db, {100, 0}), TPlacementCode::Done);
  ASSERT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 2);
  TDigitComp* copy = nullptr;
  for (TDigitComp* c : db.CategoryObjects(TIterCategory::Components))
    if (c != block) copy = c;
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(FSMBlockDataOf(*copy), nullptr);
  EXPECT_EQ(FSMBlockDataOf(*copy)->Interpreter->InputCount, 3);
  const std::shared_ptr<std::vector<uint8_t>> contents = db.FSMLibrary().Get(0)->Contents;
  db.Undo();
  ASSERT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 1);

  // Paste, undo, paste again: the one entry is counted up and down and keeps
  // its contents, whatever the undo payload of the first paste held.
  const std::string withBlock = dbtest::Dump(db);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Paste(db, {100, 0}), TPlacementCode::Done);
    ASSERT_EQ(db.FSMLibrary().Count(), 1);
    EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 2);
    EXPECT_EQ(db.FSMLibrary().Get(0)->Contents, contents);
    for (TDigitComp* c : db.CategoryObjects(TIterCategory::Components)) {
      ASSERT_NE(FSMBlockDataOf(*c), nullptr);
      ASSERT_NE(FSMBlockDataOf(*c)->Interpreter, nullptr);
      EXPECT_EQ(FSMBlockDataOf(*c)->Interpreter->OutputCount, 2);
    }
    db.Undo();
    ASSERT_EQ(db.FSMLibrary().Count(), 1);
    EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 1);
    EXPECT_EQ(dbtest::Dump(db), withBlock);
  }

  // Without the placed block the library is empty, and each paste brings in
  // the group's own copy of the file, which every later paste shares.
  db.Undo();
  ASSERT_EQ(db.ItemCount(), 0);
  ASSERT_EQ(db.FSMLibrary().Count(), 0);
  ASSERT_EQ(db.PasteCount(), 1);
  const TFSMBlockData* group = FSMBlockDataOf(*db.PasteItemAt(0));
  ASSERT_TRUE(group && group->FileCopy && group->FileCopy->Contents);
  const std::shared_ptr<std::vector<uint8_t>> groupContents = group->FileCopy->Contents;
  EXPECT_EQ(*groupContents, auxtest::FsmImage(2, 3, 2));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Paste(db, {100, 0}), TPlacementCode::Done);
    ASSERT_EQ(Paste(db, {100, 100}), TPlacementCode::Done);
    ASSERT_EQ(db.FSMLibrary().Count(), 1);
    EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 2);
    EXPECT_EQ(db.FSMLibrary().Get(0)->Contents, groupContents);
    db.Undo();
    ASSERT_EQ(db.FSMLibrary().Count(), 1);
    EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 1);
    db.Undo();
    EXPECT_EQ(db.FSMLibrary().Count(), 0);
    EXPECT_EQ(db.ItemCount(), 0);
  }
}

}  // namespace

namespace {

TEST(PasteGroup, EveryKindPastesAndUndoes) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  BuildEveryKind(db, dir.path());
  for (int i = 0; i < db.ItemCount(); ++i) db.SelectObject(db.ItemAt(i));
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  db.ClearSelection();
  const std::string before = dbtest::Dump(db);
  const int items = db.ItemCount();
  ASSERT_EQ(Paste(db, {0, 2000}), TPlacementCode::Done);
  // Every object again, nodes made anew where the copies meet.
  EXPECT_EQ(db.ItemCount(), 2 * items);
  EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 2);
  EXPECT_TRUE(db.LookupIndexConsistent());
  // The copy saves and reads back.
  std::vector<uint8_t> image = ImageOf(db);
  TCircuitDatabase back(host);
  EXPECT_TRUE(back.FileCodec().ReadCircuitImage(image, dir.path().string())) << back.FileCodec().FileErrorDetail();
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), before);
}

}  // namespace

namespace {

// A copy whose special record cannot be set up is refused after its pins
// were linked to what lies under them: the links are taken back before the
// copy goes, and the circuit is as it was.
TEST(PasteGroup, ACopyRefusedAfterItsPinsWereLinkedLeavesTheCircuitUnchanged) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* board = Insert(db, kindVEX8, {400, 400});
  ASSERT_NE(board, nullptr);
  const TGridPoint offset{0, 1200};
  // A wire leaving one of the board's pins, found by trying the four
  // directions (those across the body are refused and change nothing); the
  // same wire again where the copy's pin will be.
  TDigitComp* there = nullptr;
  size_t linked = 0;
  for (size_t slot = 0; slot < board->PinCoords.size() && !there; ++slot) {
    const TGridPoint pin = board->PinCoords[slot];
    if (pin.X == kMaxInt) continue;
    for (TGridPoint step : {TGridPoint{-10, 0}, TGridPoint{10, 0}, TGridPoint{0, -10}, TGridPoint{0, 10}}) {
      db.SetupNewObject(kindWire, -1, -1, "");
      if (!db.InsertNewSegm(pin, {pin.X + step.X, pin.Y + step.Y}, kMargins, false).Done()) continue;
      ASSERT_NE(board->Links[slot], 0);
      linked = slot;
      there = Segment(db, kindWire, {pin.X + offset.X, pin.Y + offset.Y},
                      {pin.X + step.X + offset.X, pin.Y + step.Y + offset.Y});
      break;
    }
  }
  ASSERT_NE(there, nullptr);
  db.ClearSelection();
  db.SelectObject(board);
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  db.ClearSelection();
  db.RebuildNetsAndRenumber();
  const std::string before = dbtest::Dump(db);
  const size_t entries = db.UndoJournal().size();

  host.failNextRestore = true;  // the copy's board window fails
  EXPECT_EQ(Paste(db, offset), TPlacementCode::Failed);
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_EQ(db.UndoJournal().size(), entries);
  EXPECT_EQ(dbtest::UnpairedLinks(db), std::vector<std::string>{});
  EXPECT_TRUE(db.LookupIndexConsistent());
  EXPECT_EQ(host.alive, 1);

  // Pasted again without the failure, the copy's pin takes that wire.
  ASSERT_EQ(Paste(db, offset), TPlacementCode::Done);
  TDigitComp* copy = nullptr;
  for (TDigitComp* c : db.CategoryObjects(TIterCategory::Components))
    if (c != board) copy = c;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TBasicObject::ObjectIDOf(copy->Links[linked]), there->ID);
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), before);
}

}  // namespace
