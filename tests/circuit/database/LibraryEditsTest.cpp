// The state-machine library and the special records through the editing
// operations themselves: insertion, deletion and their undo, with the
// library's counts and a dump of the circuit after every step.

#include <gtest/gtest.h>

#include "tests/circuit/database/AuxTestKit.h"
#include "tests/common/TestPaths.h"

namespace {

using namespace zelk;
using namespace dbtest;
using namespace auxtest;
namespace fs = std::filesystem;

// Runs the database's own insert, delete and undo calls and compares its state before and after
// them. The tests place objects with Insert, take a dump at a chosen point, delete, then undo and
// expect the same dump back. Undo takes back the latest step first, so the order of the deletions
// fixes the order in which the objects return. For state-machine blocks the file is prepared
// before the first Insert, and one prepared file serves several blocks.
class LibraryEdits : public ::testing::Test {
 protected:
  LibraryEdits() : db(host) {}

  // A failed placement is reported but does not stop the test, so callers check the returned
  // pointer before using it.
  TDigitComp* Insert(int kind, TGridPoint p) {
    db.SetupNewObjectDefault(kind);
    db.PlaceNewObjectAt(p);
    const TPlacementResult result = db.InsertActiveComponent(margins);
    EXPECT_EQ(result.Code, TPlacementCode::Done) << int(kind);
    return result.Made;
  }

  // Gives -1 for a missing entry, which keeps it apart from an entry whose count is 0.
  int RefCount(const std::string& name) {
    const TFSMstream* e = db.FSMLibrary().Lookup(name);
    return e ? e->RefCount : -1;
  }

  testing_support::TTempDir dir;
  TBoardHost host;
  // Must stay below host: members are built in this order and the constructor hands host to db.
  TCircuitDatabase db;
  const TGridRect margins{0, 0, 2000, 2000};
};

TEST_F(LibraryEdits, CountsFollowInsertionDeletionAndUndo) {
  const fs::path path = dir.path() / "Seq.fsm";
  WriteBytes(path, FsmImage(2, 3, 2));
  ASSERT_EQ(db.PrepareFSMFile(path.string()), TFSMFileCode::Ready);
  TDigitComp* a = Insert(kindFSM, {100, 100});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Name, "Seq");
  EXPECT_EQ(RefCount("Seq"), 1);
  TDigitComp* b = Insert(kindFSM, {300, 100});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(RefCount("Seq"), 2);
  // With the prepared file dropped, the undo steps below have only the library and the journal to
  // restore the entry from.
  db.PendingFSM().Free();
  const std::string two = dbtest::Dump(db);

  db.DeleteOneComponent(b);
  EXPECT_EQ(RefCount("Seq"), 1);
  const std::string one = dbtest::Dump(db);
  db.DeleteOneComponent(a);
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  db.Undo();
  EXPECT_EQ(RefCount("Seq"), 1);
  EXPECT_EQ(dbtest::Dump(db), one);
  db.Undo();
  EXPECT_EQ(RefCount("Seq"), 2);
  EXPECT_EQ(dbtest::Dump(db), two);

  // Undoing the insertions releases the entry again; the journal is empty
  // and nothing is left behind.
  db.Undo();
  EXPECT_EQ(RefCount("Seq"), 1);
  db.Undo();
  EXPECT_EQ(db.FSMLibrary().Count(), 0);
  EXPECT_EQ(db.ItemCount(), 0);
  EXPECT_TRUE(host.exceptions.empty()) << host.exceptions.front();
}

TEST_F(LibraryEdits, DeletionsKeptInTheJournalAreFreedWithIt) {
  const fs::path path = dir.path() / "Seq.fsm";
  WriteBytes(path, FsmImage(1, 1, 1));
  ASSERT_EQ(db.PrepareFSMFile(path.string()), TFSMFileCode::Ready);
  TDigitComp* a = Insert(kindFSM, {100, 100});
  ASSERT_NE(a, nullptr);
  // A weak pointer watches the contents without keeping them alive; a shared one would make the
  // last check fail.
  const std::weak_ptr<std::vector<uint8_t>> contents = db.FSMLibrary().Lookup("Seq")->Contents;
  // The prepared file shares these contents, so it has to let go before the journal can be their
  // last holder.
  db.PendingFSM().Free();
  db.DeleteOneComponent(a);
  EXPECT_FALSE(contents.expired());  // the deletion's entry holds the file
  db.ClearUndoList();
  EXPECT_TRUE(contents.expired());
}

TEST_F(LibraryEdits, SpecialRecordsComeBackWithTheUndoOfTheirDeletion) {
  TDigitComp* timer = Insert(kindTimer, {100, 100});
  TDigitComp* box = Insert(kindTextBox, {100, 300});
  TDigitComp* board = Insert(kindVEX8, {400, 300});
  TDigitComp* leds = Insert(kindLed8, {100, 500});
  ASSERT_TRUE(timer && box && board && leds);
  EXPECT_EQ(timer->Name, "Timer");
  EXPECT_EQ(board->Name, "<a label>");
  TIntTimerData period;
  period.Period() = 900;
  ASSERT_TRUE(db.UpdateIntTimer(timer, "T1", period));
  TTextBoxData text = *TextBoxDataOf(*box);
  text.Text = "hello";
  db.UpdateTextBox(box, text);
  db.ClearSelection();
  const std::string before = dbtest::Dump(db);
  // Deleting in reverse of insertion makes the four undos bring back timer, box, board and leds in
  // that order.
  for (TDigitComp* o : {leds, board, box, timer}) db.DeleteOneComponent(o);
  EXPECT_EQ(host.alive, 0);
  for (int i = 0; i < 4; ++i) db.Undo();
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_EQ(host.alive, 1);
  EXPECT_TRUE(host.exceptions.empty()) << host.exceptions.front();
}

}  // namespace
