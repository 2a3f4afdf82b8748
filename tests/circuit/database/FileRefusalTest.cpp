// Files that must be refused: other file types, unknown versions and every
// kind of damage that cannot be interpreted, each with its message, an empty
// circuit afterwards and no crash; values with a safe default are repaired
// with one warning instead.  Damaged files are written by the python3 encoder or cut and
// patched from a good one.

#include <functional>

#include "tests/circuit/database/FileTestKit.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace filetest;
using testing_support::TTempDir;

const std::string kDecoding = "Error on decoding m-Zlk file contents!";

// A small current-version circuit: a NOT whose output is linked to the first
// end of a wire, an interrupt timer, a text box, a clock generator and a bus.
struct TBase {
  std::string notOrientation = "0";
  std::string notCode = "101";
  std::string wireLinkToNot = "1010100000";  // pin 0 of the NOT
  std::string notLinkToWire = "2003800001";  // end 1 of the wire
  std::string wireID = "2003800fff";
  std::string wirePoints = "[14, 20], [30, 20]";
  std::string wireOrientation = "4";
  std::string zoom = "5";
  std::string period = "10000";
  std::string font = "1";
  std::string height = "13";
  std::string clock = "70";
  std::string busWidth = "8";
  std::string notExtraLinks;
  std::string moreObjects;  // appended to the object list, each led by ", "

  std::string Json() const {
    return "{\"version\": 13, \"paper\": 0, \"zoom\": " + zoom + ", \"objects\": [" + "{\"id\": \"10" + notCode +
           "00fff\", \"orientation\": " + notOrientation +
           ", \"p1\": [4, 20], \"p2\": [-1, -1], \"busformat\": [-1, -1, 0, -1], \"name\": \"\", \"initial\": -1, "
           "\"links\": {\"0\": \"" +
           notLinkToWire + "\"" + notExtraLinks + "}}, " + "{\"id\": \"" + wireID +
           "\", \"orientation\": " + wireOrientation + ", \"p1\": " + wirePoints.substr(0, wirePoints.find("],") + 1) +
           ", \"p2\": " + wirePoints.substr(wirePoints.find("],") + 3) +
           ", \"busformat\": [1, 0, 0, -1], \"name\": \"\", \"initial\": -1, \"links\": {\"1\": \"" + wireLinkToNot +
           "\"}}, " +
           "{\"id\": \"300aa00fff\", \"orientation\": 0, \"p1\": [100, 100], \"p2\": [-1, -1], "
           "\"busformat\": [-1, -1, 0, -1], \"name\": \"T\", \"initial\": -1, \"timer\": [0, " +
           period + "]}, " +
           "{\"id\": \"400a000fff\", \"orientation\": 0, \"p1\": [200, 100], \"p2\": [20, 6], "
           "\"busformat\": [-1, -1, 0, -1], \"name\": \"\", \"initial\": -1, \"textbox\": {\"text\": \"x\", "
           "\"bordered\": 1, \"opaque\": 1, \"shadowed\": 0, \"background\": 1, \"border\": 2, \"shadow\": 3, "
           "\"font\": " +
           font + ", \"height\": " + height +
           ", \"fontcolor\": 4, \"bold\": 0, \"italic\": 0, "
           "\"margin\": 2, \"align\": 0, \"arrow\": \"0\", \"arrowprops\": 0}}, " +
           "{\"id\": \"5003a00fff\", \"orientation\": 0, \"p1\": [300, 100], \"p2\": [-1, -1], "
           "\"busformat\": [-1, -1, 0, -1], \"name\": \"C\", \"clock\": " +
           clock + ", \"initial\": 0}, " +
           "{\"id\": \"600c800fff\", \"orientation\": 4, \"p1\": [300, 300], \"p2\": [340, 300], "
           "\"busformat\": [" +
           busWidth + ", 0, 0, -3], \"name\": \"B\", \"initial\": -1}" + moreObjects + "]}";
  }
};

struct TRefusal {
  const char* what;
  std::function<void(TBase&)> damage;
};

TEST(FileRefusal, TheBaseFileIsGood) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  const auto bytes = EncodeWithPython(TBase().Json(), dir.path());
  ASSERT_TRUE(db.FileCodec().ReadCircuitImage(bytes, dir.path().string())) << db.FileCodec().FileErrorDetail();
  EXPECT_EQ(db.ItemCount(), 6);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(ImageOf(db), bytes);
}

// A link stored for a slot the object does not have is read and dropped.
TEST(FileRefusal, ALinkBeyondTheSlotsOfItsObjectIsDropped) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  TBase base;
  base.notExtraLinks = ", \"7\": \"2003800002\"";
  const std::vector<uint8_t> bytes = EncodeWithPython(base.Json(), dir.path());
  const std::vector<uint8_t> plain = EncodeWithPython(TBase().Json(), dir.path());
  ASSERT_EQ(bytes.size(), plain.size() + 12);  // the extra slot and identifier
  ASSERT_TRUE(db.FileCodec().ReadCircuitImage(bytes, dir.path().string())) << db.FileCodec().FileErrorDetail();
  EXPECT_TRUE(host.boxes.empty());
  const TDigitComp* inv = db.FindObjectByID(0x1010100fffLL);
  ASSERT_NE(inv, nullptr);
  EXPECT_LT(inv->Links.size(), 8u);
  EXPECT_EQ(ImageOf(db), plain);
}

TEST(FileRefusal, DamagedContentsAreRefusedWithTheDecodingMessage) {
  const std::vector<TRefusal> cases = {
      {"unknown kind code", [](TBase& b) { b.notCode = "777"; }},
      {"component orientation 4", [](TBase& b) { b.notOrientation = "4"; }},
      {"orientation beyond 7", [](TBase& b) { b.notOrientation = "9"; }},
      {"vertical orientation of a horizontal wire", [](TBase& b) { b.wireOrientation = "5"; }},
      {"wire ends reversed", [](TBase& b) { b.wirePoints = "[30, 20], [14, 20]"; }},
      {"coordinates beyond any paper", [](TBase& b) { b.wirePoints = "[2000000000, 20], [2000000001, 20]"; }},
      {"font name index 4", [](TBase& b) { b.font = "4"; }},
      {"font height index 14", [](TBase& b) { b.height = "14"; }},
      {"negative font height index", [](TBase& b) { b.height = "-1"; }},
      {"clock row 271", [](TBase& b) { b.clock = "271"; }},
      {"negative clock row", [](TBase& b) { b.clock = "-1"; }},
      {"bus of 65 wires", [](TBase& b) { b.busWidth = "65"; }},
      {"pin field of an object identifier", [](TBase& b) { b.wireID = "2003800001"; }},
  };
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir dir;
    TFileHost host;
    TCircuitDatabase db(host);
    Insert(db, kindNot, {40, 40});  // the circuit read replaces this one
    TBase base;
    c.damage(base);
    const auto path = dir.path() / "damaged.pbs";
    WriteBytes(path, EncodeWithPython(base.Json(), dir.path()));
    EXPECT_FALSE(db.LoadFromFile(path.string())) << c.what;
    EXPECT_EQ(host.boxes, std::vector<std::string>{kDecoding}) << c.what;
    EXPECT_EQ(host.beeps, 1) << c.what;
    EXPECT_EQ(db.ItemCount(), 0) << c.what;
    EXPECT_EQ(db.FSMLibrary().Count(), 0) << c.what;
    EXPECT_TRUE(db.FileName().empty()) << c.what;
  }
}

// Every period the timer dialog can set is read as it was written.
TEST(FileRefusal, EveryTimerPeriodOfTheDialogIsRead) {
  for (const char* period : {"2", "3", "12345", "10000", "1073741823"}) {
    TTempDir dir;
    TFileHost host;
    TCircuitDatabase db(host);
    TBase base;
    base.period = period;
    const auto bytes = EncodeWithPython(base.Json(), dir.path());
    ASSERT_TRUE(db.FileCodec().ReadCircuitImage(bytes, dir.path().string()))
        << period << " " << db.FileCodec().FileErrorDetail();
    EXPECT_TRUE(host.boxes.empty()) << period;
    EXPECT_EQ(IntTimerDataOf(*db.FindObjectByID(0x300aa00fffLL))->Period(), std::stoi(period));
    EXPECT_EQ(ImageOf(db), bytes) << period;
  }
}

const std::string kRepaired = "Wrong values have been replaced by safe defaults: ";

// A value the reader can replace by a safe default is replaced, with one
// warning naming what was repaired, and the circuit opens.
TEST(FileRefusal, RepairableValuesAreRepairedWithOneWarning) {
  const int64_t notID = 0x1010100fffLL, wireID = 0x2003800fffLL, timerID = 0x300aa00fffLL;
  struct TRepair {
    const char* what;
    std::function<void(TBase&)> damage;
    std::string named;
    std::function<void(const TCircuitDatabase&)> check;
  };
  const auto zoomIsDefault = [](const TCircuitDatabase& db) { EXPECT_EQ(db.Zoom, 5); };
  const auto periodIsDefault = [=](const TCircuitDatabase& db) {
    EXPECT_EQ(IntTimerDataOf(*db.FindObjectByID(timerID))->Period(), 10000);
  };
  const auto notUnlinked = [=](const TCircuitDatabase& db) {
    EXPECT_EQ(db.FindObjectByID(notID)->Links[0], 0);
    EXPECT_EQ(db.FindObjectByID(wireID)->Links[1], 0);
  };
  const std::vector<TRepair> cases = {
      {"zoom 0", [](TBase& b) { b.zoom = "0"; }, "zoom", zoomIsDefault},
      {"zoom 10", [](TBase& b) { b.zoom = "10"; }, "zoom", zoomIsDefault},
      {"timer period 1", [](TBase& b) { b.period = "1"; }, "timer period", periodIsDefault},
      {"timer period 0", [](TBase& b) { b.period = "0"; }, "timer period", periodIsDefault},
      {"negative timer period", [](TBase& b) { b.period = "-10000"; }, "timer period", periodIsDefault},
      {"timer period beyond the dialog", [](TBase& b) { b.period = "1073741824"; }, "timer period", periodIsDefault},
      {"link to a missing object", [](TBase& b) { b.notLinkToWire = "9003800001"; }, "unpaired link", notUnlinked},
      {"link not paired", [](TBase& b) { b.wireLinkToNot = "0"; }, "unpaired link", notUnlinked},
      {"link to a pin that is not there",
       [](TBase& b) {
         b.notLinkToWire = "2003800007";
         b.wireLinkToNot = "0";
       },
       "unpaired link", notUnlinked},
      {"two objects with one identifier",
       [](TBase& b) {
         // A second NOT under the first one's identifier, with a link of
         // its own to the wire.
         b.moreObjects =
             ", {\"id\": \"1010100fff\", \"orientation\": 0, \"p1\": [4, 60], \"p2\": [-1, -1], "
             "\"busformat\": [-1, -1, 0, -1], \"name\": \"second\", \"initial\": -1, "
             "\"links\": {\"0\": \"2003800001\"}}";
       },
       "duplicate identifier",
       [=](const TCircuitDatabase& db) {
         ASSERT_EQ(db.ItemCount(), 7);
         // The later object gets a new identifier above every other one and
         // loses its links; the first keeps its identifier and its link.
         const TDigitComp* first = db.FindObjectByID(notID);
         ASSERT_NE(first, nullptr);
         EXPECT_EQ(first->Name, "");
         EXPECT_EQ(first->Links[0], 0x2003800001LL);
         const TDigitComp* second = nullptr;
         for (int i = 0; i < db.ItemCount(); ++i)
           if (db.ItemAt(i)->Name == "second") second = db.ItemAt(i);
         ASSERT_NE(second, nullptr);
         EXPECT_EQ(second->Kind, kindNot);
         EXPECT_EQ(second->Links[0], 0);
         for (int i = 0; i < db.ItemCount(); ++i) {
           if (db.ItemAt(i) == second) continue;
           EXPECT_GT(TBasicObject::GetIDNumber(second->ID), TBasicObject::GetIDNumber(db.ItemAt(i)->ID));
         }
       }},
      {"zoom and period at once",
       [](TBase& b) {
         b.zoom = "77";
         b.period = "0";
       },
       "zoom, timer period",
       [=](const TCircuitDatabase& db) {
         zoomIsDefault(db);
         periodIsDefault(db);
       }},
  };
  for (const TRepair& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir dir;
    TFileHost host;
    TCircuitDatabase db(host);
    TBase base;
    c.damage(base);
    const auto path = dir.path() / "repaired.pbs";
    WriteBytes(path, EncodeWithPython(base.Json(), dir.path()));
    ASSERT_TRUE(db.LoadFromFile(path.string())) << c.what << " " << db.FileCodec().FileErrorDetail();
    EXPECT_EQ(host.boxes, std::vector<std::string>{kRepaired + c.named}) << c.what;
    EXPECT_EQ(host.beeps, 0) << c.what;
    EXPECT_EQ(db.ItemCount(), c.named == "duplicate identifier" ? 7 : 6) << c.what;
    c.check(db);
    // What the repaired circuit writes reads again without a warning.
    const std::vector<uint8_t> image = ImageOf(db);
    TFileHost again;
    TCircuitDatabase back(again);
    EXPECT_TRUE(back.FileCodec().ReadCircuitImage(image, dir.path().string())) << c.what;
    EXPECT_TRUE(again.boxes.empty()) << c.what;
  }
}

TEST(FileRefusal, EveryCutOfAGoodFileIsRefusedCleanly) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase source(host);
  BuildEveryKind(source, dir.path());
  const std::vector<uint8_t> image = ImageOf(source);
  TCircuitDatabase db(host);
  // Cut in every block of the file (every byte of the first objects, then
  // a stride): refused with one of the messages, never crashing.
  for (size_t length = 0; length < image.size(); length += length < 2000 ? 1 : 97) {
    host.boxes.clear();
    const std::span<const uint8_t> cut(image.data(), length);
    ASSERT_FALSE(db.FileCodec().ReadCircuitImage(cut, dir.path().string())) << length;
    ASSERT_EQ(host.boxes.size(), 1u) << length;
    EXPECT_EQ(host.boxes[0], length < 32 ? "This is not a valid m-Zlk file!" : kDecoding) << length;
    ASSERT_EQ(db.ItemCount(), 0);
  }
  host.boxes.clear();
  EXPECT_TRUE(db.FileCodec().ReadCircuitImage(image, dir.path().string()));
  EXPECT_TRUE(host.boxes.empty());
}

TEST(FileRefusal, HeadersOfOtherFilesAndVersions) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  const std::vector<uint8_t> good = EncodeWithPython(TBase().Json(), dir.path());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"m-Zlk Circuit File (V= 1.017)\r\n", "Unknown m-Zlk file version!"},
      {"m-Zlk Circuit File (V= 1.024)\r\n", "Unknown m-Zlk file version!"},
      {"m-Zlk Circuit File (V= 2.000)\r\n", "Unknown m-Zlk file version!"},
      {"GANT File Version 1.000", "This is not a valid m-Zlk file!"},
      {"Wbq 1.013 total file", "This is not a valid m-Zlk file!"},
      {"", "This is not a valid m-Zlk file!"},
  };
  for (const auto& [header, message] : cases) {
    SCOPED_TRACE(::testing::Message() << "header '" << header << "'");
    std::vector<uint8_t> bytes = good;
    std::fill(bytes.begin(), bytes.begin() + 32, 0);
    bytes[0] = static_cast<uint8_t>(header.size());
    std::copy(header.begin(), header.end(), bytes.begin() + 1);
    host.boxes.clear();
    EXPECT_FALSE(db.FileCodec().ReadCircuitImage(bytes, dir.path().string())) << header;
    EXPECT_EQ(host.boxes, std::vector<std::string>{message}) << header;
  }
  // A length byte beyond 31 names no header.
  std::vector<uint8_t> bytes = good;
  bytes[0] = 200;
  host.boxes.clear();
  EXPECT_FALSE(db.FileCodec().ReadCircuitImage(bytes, dir.path().string()));
  EXPECT_EQ(host.boxes, std::vector<std::string>{"This is not a valid m-Zlk file!"});
  // A file that cannot be opened is not reported here.
  host.boxes.clear();
  EXPECT_FALSE(db.LoadFromFile((dir.path() / "missing.pbs").string()));
  EXPECT_FALSE(db.LoadFromFile(dir.path().string()));
  EXPECT_TRUE(host.boxes.empty());
}

TEST(FileRefusal, CountsAndLengthsBeyondTheFileAreRefused) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  const std::vector<uint8_t> good = EncodeWithPython(TBase().Json(), dir.path());
  // Paper, zoom, library count, zero, track-name length, track count, board,
  // object count: each set to a huge or negative value.
  const size_t library = 32 + 8, trackName = library + 8, trackCount = trackName + 4, objects = trackCount + 8;
  for (size_t at : {library, trackName, trackCount, objects})
    for (uint32_t value : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x01000000u}) {
      std::vector<uint8_t> bytes = good;
      for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
      host.boxes.clear();
      EXPECT_FALSE(db.FileCodec().ReadCircuitImage(bytes, dir.path().string())) << at << " " << value;
      EXPECT_EQ(host.boxes, std::vector<std::string>{kDecoding}) << at << " " << value;
    }
}

TEST(FileRefusal, OldFilesNameOnlyPlainFilesBesideTheCircuit) {
  TTempDir dir;
  const auto fsm = auxtest::FsmImage(1, 1, 1);
  std::filesystem::create_directory(dir.path() / "sub");
  auxtest::WriteBytes(dir.path() / "sub" / "inner.fsm", fsm);
  auxtest::WriteBytes(dir.path() / "good.fsm", fsm);
  std::filesystem::create_directory(dir.path() / "folder.fsm");
  for (const std::string name : {"../good.fsm", "sub/inner.fsm", "sub\\\\inner.fsm", "/etc/passwd", "folder.fsm",
                                 "missing.fsm", "c:good.fsm", "GOOD.FSM"}) {
    TFileHost host;
    TCircuitDatabase db(host);
    std::vector<std::string> messages;
    db.Events().OnFSMMessage = [&](TCircuitDatabase&, TFSMFileCode code, const std::string& n) {
      messages.push_back(std::to_string(static_cast<int>(code)) + " " + n);
    };
    const std::string json =
        "{\"version\": 2, \"objects\": [{\"id\": \"4037ff\", \"slot_word\": 0, \"orientation\": 0, "
        "\"p1\": [100, 100], \"p2\": [-1, -1], \"name\": \"" +
        name + "\"}]}";
    const auto path = dir.path() / "old.pbs";
    WriteBytes(path, EncodeWithPython(json, dir.path()));
    const bool read = db.LoadFromFile(path.string());
    if (name == "GOOD.FSM") {
      // Names of old files ignore case, as the file system they came from.
      EXPECT_TRUE(read) << db.FileCodec().FileErrorDetail();
      EXPECT_EQ(db.FSMLibrary().Count(), 1);
      EXPECT_TRUE(messages.empty());
      continue;
    }
    EXPECT_FALSE(read) << name;
    std::string shown = name;
    for (size_t at; (at = shown.find("\\\\")) != std::string::npos;) shown.replace(at, 2, "\\");
    if (shown[0] == '/') shown[0] = '!';  // how old files marked an overlined name
    EXPECT_EQ(messages, std::vector<std::string>{"5 " + shown}) << name;
    EXPECT_EQ(host.boxes, std::vector<std::string>{kDecoding}) << name;
    EXPECT_EQ(db.FSMLibrary().Count(), 0) << name;
  }
}

}  // namespace
