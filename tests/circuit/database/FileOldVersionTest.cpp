// Files of every older accepted version, written by the python3 encoder from
// the old layouts, read and converted: identifiers by the conversion
// formulas, clock rows through the old-rate table, names, defaults, the
// embedded and the external state-machine files, track order, old nets.

#include <cstdlib>
#include <map>

#include "tests/circuit/database/FileTestKit.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace filetest;
using testing_support::TTempDir;

// An identifier in the layout of a file version: 32 bits for 0..2, the old
// 64-bit layout for 3..8, today's from 9 on.
int64_t OldID(int version, int64_t serial, int code, int pin = -1, bool input = false) {
  if (version <= 2) return (serial << 14) | (int64_t{code} << 8) | (pin < 0 ? 0xFF : (pin | (input ? 0x80 : 0)));
  if (version <= 8) return (serial << 27) | (int64_t{code} << 11) | (pin < 0 ? 0x7FF : (pin | (input ? 0x400 : 0)));
  return (serial << 36) | (int64_t{code} << 20) | (pin < 0 ? 0xFFF : (pin | (input ? 0x400 : 0)));
}

// Today's form of old identifiers, by the python3 oracle of the formulas.
std::map<int64_t, int64_t> PythonConvert(int version, const std::vector<int64_t>& old) {
  std::map<int64_t, int64_t> result;
  if (version >= 9) {
    for (int64_t id : old) result[id] = id;
    return result;
  }
  std::string args;
  for (int64_t id : old) args += " " + HexID(id);
  std::istringstream out(testing_support::RunCommand("python3 '" + LayoutScript().string() + "' convert-id " +
                                                     std::to_string(version) + args));
  for (int64_t id : old) {
    std::string line;
    std::getline(out, line);
    result[id] = static_cast<int64_t>(std::stoull(line, nullptr, 16));
  }
  return result;
}

int SlotOfDirection(TCircuitDatabase& db, int kind, TPinDirection direction) {
  const TCompPinTable& table = db.PinTables().GetPinTable(kind);
  for (size_t i = 0; i < table->size(); ++i)
    if ((*table)[i].Direction == direction && (*table)[i].HasPosition()) return static_cast<int>(i);
  return -1;
}

struct TOldFile {
  std::string json;
  int64_t notID, wireID, clockID, fsmID, boxID, boardID;  // as written (old layouts)
  int notOut, notIn;
};

TOldFile Describe(TCircuitDatabase& db, int v, const std::string& fsmHex) {
  TOldFile f{};
  const int codeNot = 0x001, codeWire = 0x038, codeClock = 0x03A, codeFSM = 0x037, codeBox = 0x0A0, codeBoard = 0x036;
  f.notOut = SlotOfDirection(db, 123, TPinDirection::Output);
  f.notIn = SlotOfDirection(db, 123, TPinDirection::Input);
  f.notID = OldID(v, 3, codeNot);
  f.wireID = OldID(v, 7, codeWire);
  f.clockID = OldID(v, 9, codeClock);
  f.fsmID = OldID(v, 11, codeFSM);
  f.boxID = OldID(v, 12, codeBox);
  f.boardID = OldID(v, 14, codeBoard);
  const TGridPoint notPos{100, 100};
  std::ostringstream j;
  auto id = [](int64_t x) { return "\"" + HexID(x) + "\""; };
  j << "{\"version\": " << v << ", \"paper\": 1, \"zoom\": 8, \"board\": 1002";
  // The library holds the block's machine and one file no block uses.
  j << ", \"fsm\": [{\"name\": \"Counter\", \"date\": 44000.5, \"data\": \"" << fsmHex
    << "\"}, {\"name\": \"Unused\", \"date\": 1.0, \"data\": \"" << fsmHex << "\"}]";
  j << ", \"track\": {\"name\": \"Seq\", \"entries\": [{\"id\": " << id(f.notID) << ", \"low\": 1, \"high\": 0, "
    << "\"zoom\": 3}, {\"id\": " << id(f.clockID) << ", \"low\": 7, \"high\": 9, \"zoom\": 65544}]}";
  j << ", \"objects\": [";
  // A legacy NOT whose output is linked to the wire's first end; an old
  // name marked overlined by a leading slash and padded with blanks.
  j << "{\"id\": " << id(f.notID) << ", \"slot_word\": " << f.notOut << ", \"orientation\": " << (v <= 2 ? 0x102 : 2)
    << ", \"p1\": [" << notPos.X << ", " << notPos.Y << "], \"p2\": [-1, -1], \"busformat\": [-1, -1, 0, -1]"
    << ", \"name\": \"  /Inv \", \"initial\": 0, \"links\": {\"" << f.notOut << "\": " << id(OldID(v, 7, codeWire, 2))
    << "}}";
  // The wire: its first end on the NOT's output (orientation 2 turns the
  // gate, so the output lies left of its reference point).
  db.SetupNewObject(123, -1, -1, "");
  db.PlacementRecord().P1 = notPos;
  db.PlacementRecord().Orientation = 2;
  db.ComputePinCoords(db.PlacementRecord());
  const TGridPoint out = db.PlacementRecord().PinCoords[static_cast<size_t>(f.notOut)];
  j << ", {\"id\": " << id(f.wireID) << ", \"slot_word\": 2, \"orientation\": 4, \"p1\": [" << out.X - 20 << ", "
    << out.Y << "], \"p2\": [" << out.X << ", " << out.Y << "], \"busformat\": [1, 0, 0, -1], \"name\": \"\""
    << ", \"initial\": -1, \"links\": {\"2\": " << id(OldID(v, 3, codeNot, f.notOut)) << "}}";
  j << ", {\"id\": " << id(f.clockID) << ", \"slot_word\": 0, \"orientation\": 0, \"p1\": [300, 300], "
    << "\"p2\": [-1, -1], \"busformat\": [-1, -1, 0, -1], \"name\": \"!Ck\", \"clock\": 10, \"initial\": 1";
  j << ", \"vectors\": [{\"name\": \"Seq\", \"bit\": 0, \"rate\": 2, \"initial\": 1, \"units\": 0, "
    << "\"entries\": [100, 50]}], \"pins\": [{\"board\": 1001, \"v1\": 4, \"v2\": 1, \"v3\": 5, \"v4\": 6, "
    << "\"v5\": 7}]}";
  j << ", {\"id\": " << id(f.fsmID) << ", \"slot_word\": 0, \"orientation\": 0, \"p1\": [500, 300], "
    << "\"p2\": [-1, -1], \"busformat\": [-1, -1, 0, -1], \"name\": \"" << (v <= 2 ? "COUNTER.FSM" : "Blk")
    << "\", \"initial\": -1, \"fsm_name\": \"Counter\"}";
  if (v >= 3)
    j << ", {\"id\": " << id(f.boxID) << ", \"slot_word\": -1, \"orientation\": 0, \"p1\": [700, 300], "
      << "\"p2\": [20, 6], \"busformat\": [-1, -1, 0, -1], \"name\": \"\", \"initial\": -1, \"textbox\": "
      << "{\"text\": \"Caf\\u00e9 \\u20ac\", \"bordered\": 1, \"opaque\": 0, \"shadowed\": 1, \"background\": 100, "
      << "\"border\": 200, \"shadow\": 300, \"font\": 2, \"height\": 13, \"fontcolor\": 400, \"bold\": 1, "
      << "\"italic\": 0, \"margin\": 3, \"align\": 2, \"arrow\": " << id(f.notID) << ", \"arrowprops\": 9}}";
  if (v >= 6)
    j << ", {\"id\": " << id(f.boardID) << ", \"slot_word\": -1, \"orientation\": 0, \"p1\": [900, 300], "
      << "\"p2\": [-1, -1], \"busformat\": [-1, -1, 0, -1], \"name\": \"B\", \"clock\": 3, \"initial\": 0, "
      << "\"firmware\": {\"windows\": [[1, 2, 0, 0, 1], [3, 4, 5, 6, 0], [7, 8, 9, 10, 1], [11, 12, 0, 0, 1], "
      << "[13, 14, 15, 16, 0], [17, 18, 19, 20, 1]], \"name\": \"p.vx8\", \"date\": 40000.25, "
      << "\"data\": \"204e4f500a\"}}";
  j << "]";
  j << ", \"oldnets\": [{\"a\": 1, \"id\": " << id(f.wireID) << ", \"b\": 2, \"c\": 3, \"members\": ["
    << id(OldID(v, 3, codeNot, f.notOut)) << ", " << id(OldID(v, 7, codeWire, 2)) << "]}]}";
  f.json = j.str();
  return f;
}

class FileOldVersion : public testing::TestWithParam<int> {};

TEST_P(FileOldVersion, IsReadAndConverted) {
  const int v = GetParam();
  TTempDir dir;
  TFileHost host;
  host.MutableOptions().DefaultZoomLevel = 6;
  host.MutableOptions().DefaultClockTableIndex = 70;
  TCircuitDatabase db(host);
  const std::vector<uint8_t> fsm = auxtest::FsmImage(2, 3, 2);
  const TOldFile f = Describe(db, v, Hex(fsm));
  const std::vector<uint8_t> bytes = EncodeWithPython(f.json, dir.path());
  ASSERT_FALSE(bytes.empty());
  // Files before the library named their machine's file, beside the circuit.
  if (v <= 2) auxtest::WriteBytes(dir.path() / "counter.fsm", fsm);
  const auto path = dir.path() / "old.pbs";
  WriteBytes(path, bytes);
  // Seeds of the fuzzer's corpus are made here on request.
  if (std::getenv("SUITE_WRITE_PBS_CORPUS")) {
    std::filesystem::create_directories(testing_support::DataDir() / "pbs" / "old");
    WriteBytes(testing_support::DataDir() / "pbs" / "old" / ("v" + std::to_string(v) + ".pbs"), bytes);
  }

  std::vector<std::string> fsmMessages;
  db.Events().OnFSMMessage = [&](TCircuitDatabase&, TFSMFileCode code, const std::string& name) {
    fsmMessages.push_back(std::to_string(static_cast<int>(code)) + " " + name);
  };
  ASSERT_TRUE(db.LoadFromFile(path.string())) << db.FileCodec().FileErrorDetail();
  EXPECT_TRUE(fsmMessages.empty());

  const int64_t notOutPin = OldID(v, 3, 0x001, f.notOut), wireEnd = OldID(v, 7, 0x038, 2);
  auto converted = PythonConvert(v, {f.notID, f.wireID, f.clockID, f.fsmID, f.boxID, f.boardID, notOutPin, wireEnd});
  const int64_t notID = converted[f.notID];
  const int64_t wireID = converted[f.wireID];
  const int64_t clockID = converted[f.clockID];
  TDigitComp* inv = db.FindObjectByID(notID);
  TDigitComp* wire = db.FindObjectByID(wireID);
  TDigitComp* clock = db.FindObjectByID(clockID);
  ASSERT_TRUE(inv && wire && clock);
  EXPECT_EQ(inv->Kind, 123);
  EXPECT_EQ(wire->Kind, kindWire);
  EXPECT_EQ(TBasicObject::GetIDNumber(notID), 3);
  // Links converted and paired.
  EXPECT_EQ(inv->Links[static_cast<size_t>(f.notOut)], converted[wireEnd]);
  EXPECT_EQ(wire->Links[2], converted[notOutPin]);
  EXPECT_EQ(inv->Orientation, 2);
  // Names: old files trim and turn the overline mark into "!".
  EXPECT_EQ(inv->Name, v <= 5 ? "!Inv" : "  /Inv ");
  // Bus formats appeared in version 9.
  if (v < 9) {
    EXPECT_EQ(wire->BusFormat, (TBusFormat{1, 0, 0, -1}));
    EXPECT_EQ(inv->BusFormat, (TBusFormat{-1, -1, 0, -1}));
  }
  // Clock rows: none before version 4 (the default of a new generator, a
  // row of today's table), old rows through the old-rate table up to 8.
  if (v <= 3) {
    EXPECT_EQ(clock->ClockRateIndex, 70);
    EXPECT_EQ(clock->InitialValue, 1);  // a name starting with "!"
  } else if (v <= 8) {
    EXPECT_EQ(clock->ClockRateIndex, OldClockRates[10]);
  } else {
    EXPECT_EQ(clock->ClockRateIndex, 10);
  }
  EXPECT_EQ(inv->ClockRateIndex, -1);
  EXPECT_EQ(db.Zoom, v >= 12 ? 8 : 6);
  EXPECT_EQ(db.FPGABoard, v >= 10 ? 3 : 0);
  EXPECT_EQ(db.PaperFormatCode(), 1);
  // Input sequences from 8 (rates of version 8 from the old table, its
  // steps in nanoseconds), pin assignments from 10.
  if (v >= 8) {
    ASSERT_EQ(clock->InputVectors.size(), 1u);
    EXPECT_EQ(clock->InputVectors[0]->ClockRateIndex, v == 8 ? OldClockRates[2] : 2);
    EXPECT_EQ(clock->InputVectors[0]->UnitsFlag, v == 8 ? 1 : 0);
  } else {
    EXPECT_TRUE(clock->InputVectors.empty());
  }
  if (v >= 10) {
    ASSERT_EQ(clock->PinAssignments.size(), 1u);
    EXPECT_EQ(clock->PinAssignments[0], (TPinAssignItem{2, 4, 1, 5, 6, 7}));
  } else {
    EXPECT_TRUE(clock->PinAssignments.empty());
  }
  // Track order from 4; old identifiers converted, zoom words from 9 (a
  // wrong zoom is fixed to 2 with one warning).
  TVerticalList& tracks = db.TrackOrder();
  if (v >= 4) {
    ASSERT_EQ(tracks.Count(), 2);
    EXPECT_EQ(static_cast<int64_t>(tracks.Item(0).ObjectID), notID);
    EXPECT_EQ(tracks.Item(1).MaskLow, 7u);
    EXPECT_EQ(tracks.Item(1).MaskHigh, 9u);
    EXPECT_EQ(tracks.Item(0).ZoomAndFlags, v >= 9 ? 2u : 1u);
    EXPECT_EQ(tracks.Item(1).ZoomAndFlags, v >= 9 ? 0x10008u : 1u);
    EXPECT_EQ(tracks.Name, v >= 9 ? "Seq" : "");
  } else {
    EXPECT_EQ(tracks.Count(), 0);
  }
  const std::vector<std::string> warning = {"Wrong Vertical Zoom value: fixed to \"2\" on 1 entries!"};
  EXPECT_EQ(host.boxes, v >= 9 ? warning : std::vector<std::string>());
  // The state-machine block: attached, and only the file it uses is kept.
  TDigitComp* block = db.FindObjectByID(converted[f.fsmID]);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(FSMBlockDataOf(*block), nullptr);
  EXPECT_EQ(block->Name, v <= 2 ? "COUNTER" : "Blk");
  ASSERT_EQ(db.FSMLibrary().Count(), 1);
  EXPECT_EQ(db.FSMLibrary().Get(0)->RefCount, 1);
  EXPECT_EQ(*db.FSMLibrary().Get(0)->Contents, fsm);
  if (v >= 3) {
    TDigitComp* box = db.FindObjectByID(converted[f.boxID]);
    ASSERT_NE(box, nullptr);
    const TTextBoxData* t = TextBoxDataOf(*box);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text, "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(t->ArrowTarget, notID);
    EXPECT_EQ(t->FontHeightIndex, 13);
    EXPECT_EQ(t->TextAlign, 2);
  }
  if (v >= 6) {
    TDigitComp* board = db.FindObjectByID(converted[f.boardID]);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->Firmware, nullptr);
    EXPECT_EQ(board->Firmware->FileName, "p.vx8");
    EXPECT_EQ(board->Firmware->Placement.Windows[1], (TVEX8WindowPlace{3, 4, 5, 6, false}));
    EXPECT_EQ(board->Firmware->Placement.Windows[3], (TVEX8WindowPlace{11, 12, -1, -1, true}));
    EXPECT_EQ(board->ClockRateIndex, v <= 8 ? OldClockRates[3] : 3);
  }
  // New identifiers continue above the highest serial of the file.
  EXPECT_EQ(TBasicObject::GetIDNumber(db.NewID(kindWire)), v >= 6 ? 15 : (v >= 3 ? 13 : 12));
  // Saved again, the file is of the current version and reads back alike.
  const auto again = dir.path() / "again.pbs";
  ASSERT_TRUE(db.SaveToFile(again.string()));
  TCircuitDatabase back(host);
  ASSERT_TRUE(back.LoadFromFile(again.string()));
  EXPECT_EQ(ImageOf(back), ReadBytes(again));
}

INSTANTIATE_TEST_SUITE_P(Versions, FileOldVersion, testing::Values(0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12),
                         [](const testing::TestParamInfo<int>& info) { return "V" + std::to_string(info.param); });

// Old clock rows against rates written out by hand (not taken from the
// code's own table): the first and last rows of the old table and rows on
// both sides of each jump.  A clock keeps the converted row; an
// input sequence of version 8 converts through the same table.
std::string ClockWithSequence(int serial, int x, int clockRow, int sequenceRow) {
  std::ostringstream j;
  j << "{\"id\": \"" << HexID(OldID(8, serial, 0x03A)) << "\", \"slot_word\": 0, \"orientation\": 0, "
    << "\"p1\": [" << x << ", 100], \"p2\": [-1, -1], \"busformat\": [-1, -1, 0, -1], \"name\": \"C\", "
    << "\"clock\": " << clockRow << ", \"initial\": 0, \"vectors\": [{\"name\": \"S\", \"bit\": 0, "
    << "\"rate\": " << sequenceRow << ", \"initial\": 0, \"entries\": [10]}]}";
  return j.str();
}

TEST(FileOldVersions, OldClockRowsConvertToTheirRates) {
  struct TRowType {
    int old;
    int now;
  };
  const std::vector<TRowType> rows = {{0, 30},   {1, 40},   {2, 50},   {3, 54},   {8, 59},   {9, 60},   {10, 70},
                                      {11, 80},  {12, 84},  {18, 90},  {19, 100}, {27, 120}, {36, 150}, {37, 160},
                                      {47, 200}, {54, 210}, {63, 240}, {64, 250}, {65, 260}, {66, 264}, {72, 270}};
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  std::string objects;
  // Each clock's sequence takes the row listed opposite, so that both
  // conversions see every row.
  for (size_t i = 0; i < rows.size(); ++i)
    objects += (i ? ", " : "") + ClockWithSequence(static_cast<int>(i) + 1, 100 + 100 * static_cast<int>(i),
                                                   rows[i].old, rows[rows.size() - 1 - i].old);
  // A sequence without a row keeps none.
  objects += ", " + ClockWithSequence(50, 100 + 100 * static_cast<int>(rows.size()), 0, -1);
  const std::vector<uint8_t> bytes = EncodeWithPython("{\"version\": 8, \"objects\": [" + objects + "]}", dir.path());
  ASSERT_TRUE(db.FileCodec().ReadCircuitImage(bytes, dir.path().string())) << db.FileCodec().FileErrorDetail();
  ASSERT_EQ(db.CategoryObjects(TIterCategory::Components).size(), rows.size() + 1);
  for (TDigitComp* clock : db.CategoryObjects(TIterCategory::Components)) {
    const size_t i = static_cast<size_t>(clock->P1.X / 100 - 1);
    ASSERT_EQ(clock->InputVectors.size(), 1u);
    if (i == rows.size()) {
      EXPECT_EQ(clock->InputVectors[0]->ClockRateIndex, -1);
      continue;
    }
    EXPECT_EQ(clock->ClockRateIndex, rows[i].now) << "clock row " << rows[i].old;
    EXPECT_EQ(clock->InputVectors[0]->ClockRateIndex, rows[rows.size() - 1 - i].now)
        << "sequence row " << rows[rows.size() - 1 - i].old;
  }

  // The table ends at row 72: a row above it is refused, in a clock or in a
  // sequence.
  for (const auto& [clockRow, sequenceRow] : {std::pair{73, 0}, std::pair{0, 73}}) {
    SCOPED_TRACE(::testing::Message() << "clock row " << clockRow << ", sequence row " << sequenceRow);
    TCircuitDatabase refused(host);
    const std::vector<uint8_t> damaged = EncodeWithPython(
        "{\"version\": 8, \"objects\": [" + ClockWithSequence(1, 100, clockRow, sequenceRow) + "]}", dir.path());
    EXPECT_FALSE(refused.FileCodec().ReadCircuitImage(damaged, dir.path().string())) << clockRow << " " << sequenceRow;
    EXPECT_EQ(refused.ItemCount(), 0);
  }
}

TEST(FileOldVersions, HeadersGiveTheirVersionCodes) {
  const std::string prefix = "m-Zlk Circuit File (V= ";
  const std::map<std::string, int> cases = {
      {prefix + "1.023)\r\n", 13},  {prefix + "1.022)\r\n", 12},
      {prefix + "1.021)\r\n", 11},  {prefix + "1.020)\r\n", 10},
      {prefix + "1.019)\r\n", 9},   {prefix + "1.018)\r\n", 8},
      {prefix + "1.017)\r\n", -1},  {prefix + "1.016)\r\n", 6},
      {prefix + "1.015)\r\n", 5},   {prefix + "1.014)\r\n", 4},
      {prefix + "1.013)\r\n", 3},   {prefix + "1.012)\r\n", -1},
      {prefix + "1.024)\r\n", -1},  {prefix, -1},
      {"Wbq 1.012 total file", 2},  {"Wbq 1.011 total file", 1},
      {"Wbq 1.010 total file", 0},  {"Wbq 1.013 total file", -2},
      {"wbq 1.012 total file", -2}, {"", -2},
      {"m-Zlk Circuit File", -2},
  };
  for (const auto& [header, code] : cases)
    EXPECT_EQ(TCircuitFileCodec::CheckCircuitFileVersion(header), code) << header;
}

}  // namespace
