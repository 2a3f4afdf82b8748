// The embedded state-machine library: preparing the file of a new block,
// conflicts with an embedded copy of the same name, reference counts through
// insertion, deletion and undo, and contents shared by the library, the
// prepared file and the copies a paste holds.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/circuit/database/AuxTestKit.h"
#include "tests/common/TestPaths.h"

namespace {

using namespace zelk;
using namespace dbtest;
using namespace auxtest;
namespace fs = std::filesystem;

struct TConflict {
  bool pasting;
  std::string name;
  double newDate;
  int32_t newSize;
  double oldDate;
  int32_t oldSize;
};

class Library : public ::testing::Test {
 protected:
  Library() : db(host) {
    db.Events().OnFSMConflict = [this](TCircuitDatabase&, const TFSMConflict& c) {
      conflicts.push_back({c.Pasting, c.Name, c.NewDate, c.NewSize, c.OldDate, c.OldSize});
    };
  }

  fs::path Machine(const std::string& fileName, int s, int i, int o) {
    const fs::path path = dir.path() / fileName;
    WriteBytes(path, FsmImage(s, i, o));
    return path;
  }

  // Places a block as the insertion does: pin geometry from the prepared
  // interpreter, then the set-up with the prepared file.
  TDigitComp* PlaceBlock(TGridPoint p, TPlacementCode expected = TPlacementCode::Done) {
    auto block = db.NewObject(kindFSM, p);
    TPlacementCode result = SetupFSMBlockRecord(db, block.get(), &db.PendingFSM().Record());
    EXPECT_EQ(result, expected);
    if (result != TPlacementCode::Done) return nullptr;
    db.ComputePinCoords(*block);
    db.ClearLinks(*block);
    return db.AddItem(std::move(block));
  }

  // Deletes a block as the deletion does, keeping it and its file for undo.
  std::unique_ptr<TDeletedCompInfo> Delete(TDigitComp* block) {
    auto info = std::make_unique<TDeletedCompInfo>();
    db.DetachComponentAuxData(*block, info->FSMFile);
    info->Component = db.ExtractItem(block);
    return info;
  }

  // Brings a deleted block back as the undo of the deletion does.
  TDigitComp* Restore(TDeletedCompInfo& info) {
    if (info.FSMFile && info.FSMFile->RefCount <= 0) db.FSMLibrary().Store(std::make_unique<TFSMstream>(*info.FSMFile));
    EXPECT_EQ(db.AttachAuxData(*info.Component, TAuxSetup::Restore, nullptr, info.FSMFile.get()), TPlacementCode::Done);
    return db.AddItem(std::move(info.Component));
  }

  int RefCount(const std::string& name) {
    const TFSMstream* e = db.FSMLibrary().Lookup(name);
    return e ? e->RefCount : -1;
  }

  testing_support::TTempDir dir;
  TBoardHost host;
  TCircuitDatabase db;
  std::vector<TConflict> conflicts;
};

TEST_F(Library, PrepareResults) {
  EXPECT_EQ(db.PrepareFSMFile((dir.path() / "missing.fsm").string()), TFSMFileCode::NotFound);
  EXPECT_EQ(db.PrepareFSMFile(dir.path().string()), TFSMFileCode::NotFound);  // a folder is no file
  WriteFile(dir.path() / "text.fsm", "Just some text that is not a state machine at all, long enough for a header");
  EXPECT_EQ(db.PrepareFSMFile((dir.path() / "text.fsm").string()), TFSMFileCode::NotFSM);
  EXPECT_EQ(db.PendingFSM().Interpreter(), nullptr);
  EXPECT_EQ(db.PendingFSM().Record().Contents, nullptr);
  std::vector<uint8_t> cut = FsmImage(2, 3, 2);
  cut.resize(40);
  WriteBytes(dir.path() / "cut.fsm", cut);
  EXPECT_EQ(db.PrepareFSMFile((dir.path() / "cut.fsm").string()), TFSMFileCode::Failed);

  const fs::path path = Machine("Traffic.fsm", 2, 3, 2);
  ASSERT_EQ(db.PrepareFSMFile(path.string()), TFSMFileCode::Ready);
  const gant::TStateMachineInterpreter* m = db.PendingFSM().Interpreter();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->FileName, "Traffic");
  EXPECT_EQ(m->InputCount, 3);
  EXPECT_EQ(m->OutputCount, 2);
  EXPECT_EQ(m->InputNames[2], "I3");
  const TFSMstream& temp = db.PendingFSM().Record();
  EXPECT_EQ(temp.Name, "Traffic");
  EXPECT_EQ(temp.RefCount, 0);
  EXPECT_EQ(temp.Size, static_cast<int32_t>(fs::file_size(path)));
  ASSERT_NE(temp.Contents, nullptr);
  EXPECT_EQ(*temp.Contents, FsmImage(2, 3, 2));
  EXPECT_EQ(temp.FileDate, FileDateToDateTime(path));
  EXPECT_EQ(db.FSMLibrary().Count(), 0);  // the library takes it only when a block is placed
}

TEST_F(Library, FileDateIsADelphiDateTime) {
  const fs::path path = dir.path() / "dated.fsm";
  WriteFile(path, "x");
  const double before = FileDateToDateTime(path);
  // Now, as days since 30 December 1899 in local time, within a day of UTC.
  const double utcNow =
      25569.0 + std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() / 86400.0;
  EXPECT_NEAR(before, utcNow, 1.0);
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(48));
  EXPECT_NEAR(FileDateToDateTime(path), before - 2.0, 1e-6);
  EXPECT_THROW(FileDateToDateTime(dir.path() / "none"), std::runtime_error);
}

TEST_F(Library, BlocksShareOneEntryPerNameWithoutRegardToCase) {
  const fs::path path = Machine("Ctrl.fsm", 3, 4, 5);
  ASSERT_EQ(db.PrepareFSMFile(path.string()), TFSMFileCode::Ready);
  TDigitComp* a = PlaceBlock({50, 100});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Name, "Ctrl");
  EXPECT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_EQ(RefCount("ctrl"), 1);
  EXPECT_EQ(db.PendingFSM().Record().RefCount, 1);
  // The block's pins follow its machine: inputs 1..4 after Ck and !Res,
  // outputs 1..4 and 5.
  std::vector<int> placed;
  for (size_t slot = 0; slot < a->PinCoords.size(); ++slot)
    if (a->PinCoords[slot].X != kMaxInt) placed.push_back(static_cast<int>(slot));
  EXPECT_EQ(placed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15}));

  auto named = PlaceBlock({150, 100});
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(RefCount("CTRL"), 2);

  // Another file of the same name, same date and size, in another folder and
  // another case: the embedded copy is reused.
  fs::create_directory(dir.path() / "other");
  const fs::path twin = dir.path() / "other" / "ctrl.FSM";
  fs::copy_file(path, twin);
  fs::last_write_time(twin, fs::last_write_time(path));
  ASSERT_EQ(db.PrepareFSMFile(twin.string()), TFSMFileCode::Ready);
  EXPECT_EQ(db.PendingFSM().Record().Contents, db.FSMLibrary().Lookup("Ctrl")->Contents);
  EXPECT_EQ(db.PendingFSM().Record().RefCount, 2);
  ASSERT_NE(PlaceBlock({250, 100}), nullptr);
  EXPECT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_EQ(RefCount("Ctrl"), 3);
  EXPECT_TRUE(conflicts.empty());

  std::string fileName;
  int32_t size = 0;
  double date = 0;
  ASSERT_TRUE(GetFSMFileInfo(db, *a, fileName, size, date));
  EXPECT_EQ(fileName, "Ctrl.fsm");
  EXPECT_EQ(size, static_cast<int32_t>(fs::file_size(path)));
  EXPECT_EQ(date, FileDateToDateTime(path));
}

TEST_F(Library, SameNameWithOtherDateOrSizeIsAConflict) {
  const fs::path path = Machine("Ctrl.fsm", 2, 2, 2);
  ASSERT_EQ(db.PrepareFSMFile(path.string()), TFSMFileCode::Ready);
  ASSERT_NE(PlaceBlock({50, 100}), nullptr);
  const TFSMstream entry = *db.FSMLibrary().Lookup("Ctrl");
  db.PendingFSM().Free();

  fs::create_directory(dir.path() / "b");
  const fs::path bigger = dir.path() / "b" / "CTRL.fsm";
  WriteBytes(bigger, FsmImage(3, 2, 2));
  fs::last_write_time(bigger, fs::last_write_time(path));
  EXPECT_EQ(db.PrepareFSMFile(bigger.string()), TFSMFileCode::Conflict);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_FALSE(conflicts[0].pasting);
  EXPECT_EQ(conflicts[0].name, bigger.string());
  EXPECT_EQ(conflicts[0].newSize, static_cast<int32_t>(fs::file_size(bigger)));
  EXPECT_EQ(conflicts[0].oldSize, entry.Size);
  EXPECT_EQ(conflicts[0].oldDate, entry.FileDate);
  EXPECT_EQ(db.PendingFSM().Interpreter(), nullptr);

  fs::create_directory(dir.path() / "c");
  const fs::path older = dir.path() / "c" / "Ctrl.fsm";
  fs::copy_file(path, older);
  fs::last_write_time(older, fs::last_write_time(path) - std::chrono::hours(1));
  EXPECT_EQ(db.PrepareFSMFile(older.string()), TFSMFileCode::Conflict);
  ASSERT_EQ(conflicts.size(), 2u);
  EXPECT_NEAR(conflicts[1].oldDate - conflicts[1].newDate, 1.0 / 24, 1e-6);
  EXPECT_EQ(RefCount("Ctrl"), 1);
  EXPECT_EQ(*db.FSMLibrary().Lookup("Ctrl")->Contents, FsmImage(2, 2, 2));
}

TEST_F(Library, UnreadableMachineLeavesNoRecord) {
  TFSMstream broken;
  broken.Name = "Broken";
  broken.Contents = std::make_shared<std::vector<uint8_t>>(FsmImage(2, 1, 1));
  broken.Contents->resize(broken.Contents->size() - 3);  // rows cut short
  broken.Size = static_cast<int32_t>(broken.Contents->size());
  auto block = db.NewObject(kindFSM, {50, 100});
  EXPECT_EQ(SetupFSMBlockRecord(db, block.get(), &broken), TPlacementCode::FSMUnreadable);
  EXPECT_EQ(block->AuxData, nullptr);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  TFSMstream empty;
  empty.Name = "Empty";
  EXPECT_EQ(SetupFSMBlockRecord(db, block.get(), &empty), TPlacementCode::FSMUnreadable);
  EXPECT_EQ(SetupFSMBlockRecord(db, block.get(), nullptr), TPlacementCode::Failed);
  EXPECT_EQ(SetupFSMBlockRecord(db, nullptr, &broken), TPlacementCode::Failed);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
}

// Counts rise and fall as blocks come and go; the last deletion takes the
// entry out into the undo payload and its undo puts it back with count 1.
TEST_F(Library, ReferenceCountsThroughDeletionAndUndo) {
  ASSERT_EQ(db.PrepareFSMFile(Machine("Seq.fsm", 2, 1, 1).string()), TFSMFileCode::Ready);
  TDigitComp* a = PlaceBlock({50, 100});
  TDigitComp* b = PlaceBlock({150, 100});
  db.PendingFSM().Free();
  const std::string both = dbtest::Dump(db);
  EXPECT_EQ(RefCount("Seq"), 2);

  auto infoB = Delete(b);
  EXPECT_EQ(RefCount("Seq"), 1);
  ASSERT_NE(infoB->FSMFile, nullptr);  // a copy: the entry stays in the library
  EXPECT_EQ(infoB->FSMFile->RefCount, 1);
  auto infoA = Delete(a);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  ASSERT_NE(infoA->FSMFile, nullptr);  // the entry itself
  EXPECT_EQ(infoA->FSMFile->RefCount, 0);
  EXPECT_EQ(infoA->Component->AuxData, nullptr);

  Restore(*infoA);
  EXPECT_EQ(RefCount("Seq"), 1);
  Restore(*infoB);
  EXPECT_EQ(RefCount("Seq"), 2);
  EXPECT_EQ(dbtest::Dump(db), both);
}

// The contents belong to whoever still holds them: the library, the prepared
// file, a block's paste copy or an undo payload, in any order of release.
TEST_F(Library, PasteUndoPasteAgainSharesTheContents) {
  ASSERT_EQ(db.PrepareFSMFile(Machine("Seq.fsm", 2, 1, 1).string()), TFSMFileCode::Ready);
  ASSERT_NE(PlaceBlock({50, 100}), nullptr);
  // The paste group's block holds its own copy of the file.
  auto pasted = db.NewObject(kindFSM, {0, 0});
  db.NewAuxRecord(*pasted);
  FSMBlockDataOf(*pasted)->FileCopy = std::make_unique<TFSMstream>(*db.FSMLibrary().Lookup("Seq"));
  FSMBlockDataOf(*pasted)->FileCopy->RefCount = 0;
  db.PendingFSM().Free();

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Placing the paste: a new block from the copy.
    auto block = db.NewObject(kindFSM, {200 + 100 * round, 100});
    ASSERT_EQ(SetupFSMBlockRecord(db, block.get(), FSMBlockDataOf(*pasted)->FileCopy.get()), TPlacementCode::Done);
    TDigitComp* placed = db.AddItem(std::move(block));
    EXPECT_EQ(RefCount("Seq"), 2);
    // Undoing the paste deletes the block; the entry's payload is freed with
    // the journal.
    auto info = Delete(placed);
    ASSERT_EQ(PushUndoComponentDelete(db.UndoJournal(), std::move(info)), 0);
    db.ClearUndoList();
    EXPECT_EQ(RefCount("Seq"), 1);
  }
  // The last block goes too: the library is empty and the copy still reads.
  TObjectIterator it;
  db.FirstObject(it, TIterCategory::Components, TIterFilter::All);
  TDigitComp* last = nullptr;
  ASSERT_TRUE(db.NextObject(it, last));
  auto info = Delete(last);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  info.reset();
  const TFSMstream& copy = *FSMBlockDataOf(*pasted)->FileCopy;
  gant::TStateMachineInterpreter check;
  EXPECT_EQ(check.LoadFromStream(*copy.Contents, copy.Name, gant::TLoadScope::Whole), gant::TLoadResult::Ok);
  EXPECT_EQ(check.Rows().size(), 4u);
}

TEST_F(Library, ClearingTheCircuitReleasesTheLibraryAndThePreparedFile) {
  ASSERT_EQ(db.PrepareFSMFile(Machine("Seq.fsm", 2, 1, 1).string()), TFSMFileCode::Ready);
  ASSERT_NE(PlaceBlock({50, 100}), nullptr);
  const std::weak_ptr<std::vector<uint8_t>> contents = db.PendingFSM().Record().Contents;
  db.Clear();
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  EXPECT_EQ(db.PendingFSM().Interpreter(), nullptr);
  EXPECT_EQ(db.PendingFSM().Record().Contents, nullptr);
  EXPECT_TRUE(contents.expired());
}

TEST_F(Library, FileInfoNeedsALoadedMachineWithAnEntry) {
  std::string fileName = "unchanged";
  int32_t size = -5;
  double date = -5;
  auto block = db.NewObject(kindFSM, {50, 100});
  EXPECT_FALSE(GetFSMFileInfo(db, *block, fileName, size, date));
  db.NewAuxRecord(*block);
  EXPECT_FALSE(GetFSMFileInfo(db, *block, fileName, size, date));
  TFSMstream file;
  file.Name = "Gone";
  file.Contents = std::make_shared<std::vector<uint8_t>>(FsmImage(1, 1, 1));
  ASSERT_EQ(SetupFSMBlockRecord(db, block.get(), &file), TPlacementCode::Done);
  std::unique_ptr<TFSMstream> released;
  db.FSMLibrary().Release("Gone").swap(released);
  EXPECT_FALSE(GetFSMFileInfo(db, *block, fileName, size, date));
  EXPECT_EQ(fileName, "unchanged");
  EXPECT_EQ(size, -5);
  EXPECT_EQ(date, -5);
}

}  // namespace
