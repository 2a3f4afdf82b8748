// The clipboard stream: what a copy writes (no nodes, bus names, empty
// sequence blocks), what a paste reads into the paste group (every kind, in
// reverse order), state-machine conflicts, pasted boards, and streams longer
// or shorter than their contents.

#include <cstdlib>
#include <set>

#include "tests/circuit/database/FileTestKit.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace filetest;
using testing_support::TTempDir;

int32_t CountOf(const std::vector<uint8_t>& stream) {
  return static_cast<int32_t>(stream[0] | stream[1] << 8 | stream[2] << 16 | stream[3] << 24);
}

void SelectAll(TCircuitDatabase& db) {
  for (int i = 0; i < db.ItemCount(); ++i) db.SelectObject(db.ItemAt(i));
}

TEST(StreamClipboard, CopyWritesNoNodes) {
  TFileHost host;
  TCircuitDatabase db(host);
  Segment(db, kindWire, {10, 10}, {30, 10});
  Segment(db, kindWire, {20, 10}, {20, 30});  // splits the first: three wires and a node
  ASSERT_EQ(db.CategoryCount(catWireNodes), 1);
  TDigitComp* node = db.CategoryObjects(TIterCategory::WireNodes)[0];
  // Two wires and the node between them.
  const int64_t a = node->Links[1], b = node->Links[2];
  db.SelectObject(db.FindObjectByID(a));
  db.SelectObject(db.FindObjectByID(b));
  db.SelectObject(node);
  std::vector<uint8_t> stream;
  int events = 0;
  db.Events().OnCopyToClipboard = [&](TCircuitDatabase&, std::vector<uint8_t>* s) {
    ++events;
    ASSERT_NE(s, nullptr);
    stream = *s;
  };
  EXPECT_EQ(db.FileCodec().SaveSelectionToClipboard(), 0);
  EXPECT_EQ(events, 1);
  ASSERT_GE(stream.size(), 4u);
  EXPECT_EQ(CountOf(stream), 2);
  // The picture of the whole circuit is asked for with no stream.
  db.Events().OnCopyToClipboard = [&](TCircuitDatabase&, std::vector<uint8_t>* s) { EXPECT_EQ(s, nullptr); };
  db.FileCodec().SaveCircuitImageToClipboard();
}

TEST(StreamClipboard, EveryKindGoesThroughTheStreamIntoThePasteGroup) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  BuildEveryKind(db, dir.path());
  SelectAll(db);
  std::vector<uint8_t> stream;
  db.FileCodec().WriteSelectionToStream(stream);
  // The seed of the fuzzer's corpus is made here on request.
  if (std::getenv("SUITE_WRITE_PBS_CORPUS")) {
    std::filesystem::create_directories(testing_support::DataDir() / "pbs" / "clipboard");
    WriteBytes(testing_support::DataDir() / "pbs" / "clipboard" / "every-kind.clip", stream);
  }
  int objects = 0;
  for (int i = 0; i < db.ItemCount(); ++i) objects += db.ItemAt(i)->IsNode() ? 0 : 1;
  EXPECT_EQ(CountOf(stream), objects);
  // The clipboard may hand back a longer block: reading stops after the
  // counted objects.
  stream.resize(stream.size() + 100, 0xEE);
  db.Events().OnPasteFromClipboard = [&](TCircuitDatabase&, std::vector<uint8_t>& s) { s = stream; };
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().ReadObjectsFromClipBoard(rect, count));
  EXPECT_EQ(count, objects);
  ASSERT_EQ(db.PasteCount(), objects);
  TGridRect all;
  db.GetBoundingRect(TObjectScope::All, all);
  EXPECT_EQ(rect, all);
  // The group holds the objects in reverse order, each a copy of its source.
  std::set<int> kinds;
  for (int i = 0; i < db.PasteCount(); ++i) {
    const TDigitComp& p = *db.PasteItemAt(i);
    const TDigitComp* source = db.FindObjectByID(p.ID);
    ASSERT_NE(source, nullptr);
    kinds.insert(p.Kind);
    EXPECT_EQ(p.P1, source->P1);
    EXPECT_EQ(p.Orientation, source->Orientation);
    EXPECT_EQ(p.Links, source->Links);
    EXPECT_EQ(p.PinCoords, source->PinCoords);
    EXPECT_EQ(p.Bounds, source->Bounds);
    EXPECT_TRUE(p.InputVectors.empty());
    EXPECT_TRUE(p.PinAssignments.empty());
    if (i + 1 < db.PasteCount()) {
      EXPECT_GT(p.ID, db.PasteItemAt(i + 1)->ID);
    }
    if (p.Kind == kindTextBox) {
      EXPECT_EQ(TextBoxDataOf(p)->Text, TextBoxDataOf(*source)->Text);
    }
    if (p.Kind == kindTimer) {
      EXPECT_EQ(IntTimerDataOf(p)->Period(), IntTimerDataOf(*source)->Period());
    }
    if (p.Kind == kindFSM) {
      ASSERT_NE(FSMBlockDataOf(p), nullptr);
      ASSERT_NE(FSMBlockDataOf(p)->FileCopy, nullptr);
      EXPECT_EQ(*FSMBlockDataOf(p)->FileCopy->Contents, *db.FSMLibrary().Get(0)->Contents);
      EXPECT_EQ(FSMBlockDataOf(p)->Interpreter->InputCount, 3);
    }
    if (p.Kind == kindVEX8) {
      // The program comes along, the floating windows take default places
      // and the window waits for the paste to be placed.
      ASSERT_NE(p.Firmware, nullptr);
      EXPECT_EQ(p.Firmware->Contents, source->Firmware->Contents);
      EXPECT_EQ(p.Firmware->FileName, "blink.vx8");
      EXPECT_EQ(p.Firmware->Placement, TVEX8WindowsPlacement{});
      EXPECT_EQ(p.AuxData, nullptr);
    }
  }
  EXPECT_EQ(kinds.size(), static_cast<size_t>(kKindCount - 2));  // no nodes
  // The library is not touched by reading a stream.
  EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 1);
}

TEST(StreamClipboard, APieceOfANamedBusCarriesTheBusName) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* named = Segment(db, kindBus, {100, 100}, {200, 100}, 8, "ADDR");
  ASSERT_NE(named, nullptr);
  Segment(db, kindBus, {200, 100}, {200, 160}, 8);  // another piece of the same bus, unnamed
  TDigitComp* piece = nullptr;
  for (TDigitComp* s : db.CategoryObjects(TIterCategory::BusSegments))
    if (s->Name.empty()) piece = s;
  ASSERT_NE(piece, nullptr);
  db.SelectObject(piece);
  std::vector<uint8_t> stream;
  db.FileCodec().WriteSelectionToStream(stream);
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().ReadObjectsFromStream(stream, rect, count));
  ASSERT_EQ(db.PasteCount(), 1);
  EXPECT_EQ(db.PasteItemAt(0)->Name, "ADDR");
}

TEST(StreamClipboard, NothingToPasteOrDuplicateLeavesTheGroup) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* inv = Insert(db, kindNot, {100, 100});
  db.SelectObject(inv);
  TGridRect rect;
  int count = 0;
  ASSERT_TRUE(db.FileCodec().DuplicatePasteSelection(rect, count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rect, inv->Bounds);
  db.ClearSelection();
  EXPECT_FALSE(db.FileCodec().DuplicatePasteSelection(rect, count));
  EXPECT_EQ(db.PasteCount(), 1);
  // Empty clipboard, a count of 0 or less: false, the group stays.
  for (const std::vector<uint8_t>& stream :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{0, 0, 0, 0}, std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}}) {
    EXPECT_FALSE(db.FileCodec().ReadObjectsFromStream(stream, rect, count));
    EXPECT_EQ(db.PasteCount(), 1);
  }
}

TEST(StreamClipboard, BadStreamsEmptyTheGroup) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  BuildEveryKind(db, dir.path());
  SelectAll(db);
  std::vector<uint8_t> stream;
  db.FileCodec().WriteSelectionToStream(stream);
  TGridRect rect;
  int count = 0;
  // Cut short: the read fails with its trace and no object stays.
  for (size_t length : {size_t{5}, size_t{40}, stream.size() / 2, stream.size() - 1}) {
    ASSERT_TRUE(db.FileCodec().ReadObjectsFromStream(stream, rect, count));
    const std::vector<uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
    try {
      db.FileCodec().ReadObjectsFromStream(cut, rect, count);
      ADD_FAILURE() << length;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind("TOComponenti.ReadObjectsFromStream\r\n", 0), 0u);
    }
    EXPECT_EQ(db.PasteCount(), 0) << length;
  }
  // An unknown kind: false without a message.
  std::vector<uint8_t> unknown = stream;
  unknown[4 + 2] = 0x77;  // the kind code of the first identifier
  unknown[4 + 3] = 0x07;
  EXPECT_FALSE(db.FileCodec().ReadObjectsFromStream(unknown, rect, count));
  EXPECT_EQ(db.PasteCount(), 0);
  EXPECT_TRUE(host.boxes.empty());
}

TEST(StreamClipboard, AStateMachineThatClashesWithTheLibraryAbortsThePaste) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase source(host);
  auxtest::WriteBytes(dir.path() / "Counter.fsm", auxtest::FsmImage(2, 3, 2));
  ASSERT_EQ(source.PrepareFSMFile((dir.path() / "Counter.fsm").string()), TFSMFileCode::Ready);
  TDigitComp* block = Insert(source, kindFSM, {200, 200});
  ASSERT_NE(block, nullptr);
  source.SelectObject(block);
  std::vector<uint8_t> stream;
  source.FileCodec().WriteSelectionToStream(stream);

  // Another circuit embeds another file of that name.
  TCircuitDatabase target(host);
  auxtest::WriteBytes(dir.path() / "sub.fsm", auxtest::FsmImage(2, 2, 2));
  std::filesystem::create_directory(dir.path() / "other");
  auxtest::WriteBytes(dir.path() / "other" / "COUNTER.fsm", auxtest::FsmImage(3, 2, 2));
  ASSERT_EQ(target.PrepareFSMFile((dir.path() / "other" / "COUNTER.fsm").string()), TFSMFileCode::Ready);
  Insert(target, kindFSM, {200, 200});
  std::vector<std::string> conflicts;
  target.Events().OnFSMConflict = [&](TCircuitDatabase&, const TFSMConflict& c) {
    conflicts.push_back(std::string(c.Pasting ? "paste " : "insert ") + c.Name + " " + std::to_string(c.NewSize) + " " +
                        std::to_string(c.OldSize));
  };
  TGridRect rect;
  int count = 0;
  EXPECT_FALSE(target.FileCodec().ReadObjectsFromStream(stream, rect, count));
  EXPECT_EQ(target.PasteCount(), 0);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].rfind("paste Counter ", 0), 0u);
  // The same file pastes into a circuit that already embeds it.
  TGridRect rect2;
  EXPECT_TRUE(source.FileCodec().ReadObjectsFromStream(stream, rect2, count));
  EXPECT_EQ(source.PasteCount(), 1);
}

}  // namespace
