// Firmware of the microcomputer boards: loading a source file into a board
// (assembled by the board window, here with the real VEX8 assembler),
// replacing it, undoing, and a file that cannot be read.

#include <gtest/gtest.h>

#include "circuit/database/UndoPlayer.h"
#include "tests/circuit/database/AuxTestKit.h"
#include "tests/common/TestPaths.h"

namespace {

using namespace zelk;
using namespace dbtest;
using namespace auxtest;
namespace fs = std::filesystem;

constexpr char kBlink[] =
    "; blinks port OA\r\n"
    "      JP START\r\n"
    "START: LD A,1\r\n"
    "LOOP: OUT (4),A\r\n"
    "      XOR 1\r\n"
    "      JP LOOP\r\n";
constexpr char kBroken[] = "      JP START\r\nSTART: FROB A\r\n";

class Firmware : public ::testing::Test {
 protected:
  Firmware() : db(host) {
    board = AddComponent(db, kindVEX8, {100, 200});
    EXPECT_EQ(SetupBoardRecord(db, board, TAuxSetup::Place, nullptr), TPlacementCode::Done);
    board->Name = "CPU";
    window = WindowOf(*board);
    host.log.clear();
    db.SetModified(false);
  }

  fs::path Source(const std::string& name, const std::string& text) {
    const fs::path path = dir.path() / name;
    WriteFile(path, text);
    return path;
  }

  testing_support::TTempDir dir;
  TBoardHost host;
  TCircuitDatabase db;
  TDigitComp* board = nullptr;
  TRecordingBoardWindow* window = nullptr;
};

TEST_F(Firmware, LoadReplaceAndUndo) {
  const std::string empty = dbtest::Dump(db);
  const fs::path blink = Source("blink.vx8", kBlink);
  EXPECT_TRUE(LoadVEX8FlashRom(db, *board, blink.string()));
  EXPECT_TRUE(db.Modified());
  EXPECT_EQ(board->Firmware->FileName, "blink.vx8");
  EXPECT_EQ(board->Firmware->Size, static_cast<int32_t>(sizeof kBlink - 1));
  EXPECT_EQ(board->Firmware->Contents, Bytes(kBlink));
  EXPECT_EQ(board->Firmware->FileDate, FileDateToDateTime(blink));
  EXPECT_TRUE(window->Loaded);
  EXPECT_EQ(window->Instructions, 5);
  EXPECT_EQ(window->Caption, "CPU [blink.vx8]");
  EXPECT_EQ(host.log, (std::vector<std::string>{"LoadFirmware blink.vx8", "UpdateCaption CPU [blink.vx8]"}));
  std::string caption;
  db.GetUndoCaption(caption);
  EXPECT_EQ(caption, "Undo Load ROM|Undo Load VEX8 Flash ROM");
  const std::string loaded = dbtest::Dump(db);

  // A program with errors replaces it and leaves the ROM empty.
  EXPECT_FALSE(LoadVEX8FlashRom(db, *board, Source("broken.vx8", kBroken).string()));
  EXPECT_FALSE(window->Loaded);
  EXPECT_EQ(window->GetInstructionCount(), 0);
  EXPECT_EQ(window->Caption, "CPU [broken.vx8]");
  EXPECT_EQ(db.UndoJournal().size(), 2u);

  // Undo puts the previous program back and assembles it again.
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), loaded);
  EXPECT_TRUE(window->Loaded);
  EXPECT_EQ(window->Instructions, 5);
  EXPECT_EQ(window->Caption, "CPU [blink.vx8]");
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), empty);
  EXPECT_FALSE(window->Loaded);
  EXPECT_EQ(window->Caption, "CPU []");
  EXPECT_TRUE(db.UndoListIsEmpty());
}

TEST_F(Firmware, UnreadableFileChangesNothing) {
  ASSERT_TRUE(LoadVEX8FlashRom(db, *board, Source("blink.vx8", kBlink).string()));
  const std::string before = dbtest::Dump(db);
  const size_t entries = db.UndoJournal().size();
  host.log.clear();
  for (const fs::path& bad : {dir.path() / "missing.vx8", dir.path()}) {
    try {
      LoadVEX8FlashRom(db, *board, bad.string());
      ADD_FAILURE() << "no error for " << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("TOComponenti.LoadVEX8FlashRom\r\n", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_EQ(db.UndoJournal().size(), entries);
  EXPECT_TRUE(host.log.empty());
  // The entry on top is still the load of the program that is in place.
  db.Undo();
  EXPECT_EQ(board->Firmware->FileName, "");
}

TEST_F(Firmware, LoadRightAfterASelectionDropsTheSelectionEntry) {
  db.SelectObject(board);
  PushSelectionUndo(db);
  ASSERT_EQ(db.UndoJournal().LastKind(), TUndoKind::Selection);
  LoadVEX8FlashRom(db, *board, Source("blink.vx8", kBlink).string());
  ASSERT_EQ(db.UndoJournal().size(), 1u);
  EXPECT_EQ(db.UndoJournal()[0]->Kind, TUndoKind::FlashRom);
}

TEST_F(Firmware, Info) {
  std::string name = "x";
  int32_t size = -1;
  double date = -1;
  EXPECT_FALSE(GetVEX8FirmwareInfo(*board, name, size, date));
  EXPECT_EQ(name, "");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(date, 0);
  const fs::path blink = Source("blink.vx8", kBlink);
  LoadVEX8FlashRom(db, *board, blink.string());
  EXPECT_TRUE(GetVEX8FirmwareInfo(*board, name, size, date));
  EXPECT_EQ(name, "blink.vx8");
  EXPECT_EQ(size, static_cast<int32_t>(sizeof kBlink - 1));
  EXPECT_EQ(date, FileDateToDateTime(blink));
  LoadVEX8FlashRom(db, *board, Source("broken.vx8", kBroken).string());
  EXPECT_FALSE(GetVEX8FirmwareInfo(*board, name, size, date));
  EXPECT_EQ(name, "broken.vx8");
}

// A board brought back by the undo of its deletion assembles its program
// again in its new window.
TEST_F(Firmware, RestoredBoardReassembles) {
  LoadVEX8FlashRom(db, *board, Source("blink.vx8", kBlink).string());
  std::unique_ptr<TFSMstream> none;
  db.DetachComponentAuxData(*board, none);
  EXPECT_EQ(host.alive, 0);
  // The old window is freed, so its address may come back: the new window
  // is told apart by the order in which the host made the windows.
  const size_t made = host.windows.size();
  ASSERT_EQ(SetupBoardRecord(db, board, TAuxSetup::Restore, nullptr), TPlacementCode::Done);
  TRecordingBoardWindow* again = WindowOf(*board);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(host.windows.size(), made + 1);
  EXPECT_EQ(host.windows.back(), again);
  EXPECT_EQ(host.alive, 1);
  EXPECT_TRUE(again->Loaded);
  EXPECT_EQ(again->Instructions, 5);
  EXPECT_EQ(again->ComponentID, board->ID);
  EXPECT_EQ(again->Caption, "CPU [blink.vx8]");
}

TEST(FirmwareSource, Lines) {
  struct TCaseType {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"NOP", {"NOP"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\rB\r\n\r\nC", {"A", "B", "", "C"}},
      {"; caf\xE9 \x80\r\n", {"; caf\xC3\xA9 \xE2\x82\xAC"}},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    TVEX8FirmWare firmware;
    firmware.Contents = Bytes(c.bytes);
    EXPECT_EQ(FirmwareSourceLines(firmware), c.lines) << c.bytes;
  }
}

}  // namespace
