// The writer against the file layout: the bytes of a small circuit as an
// independent python3 encoder builds them from the same objects, the header,
// the atomic save and the empty circuit.

#include <sys/stat.h>

#include "tests/circuit/database/FileTestKit.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace filetest;
using testing_support::TTempDir;

std::string ObjectJson(const TDigitComp& o) {
  std::ostringstream j;
  j << "{\"id\": \"" << HexID(o.ID) << "\", \"node_degree\": " << o.NodeDegree
    << ", \"orientation\": " << int(o.Orientation) << ", \"p1\": [" << o.P1.X << ", " << o.P1.Y << "], \"p2\": ["
    << o.P2.X << ", " << o.P2.Y << "], \"busformat\": [" << o.BusFormat.Width << ", " << o.BusFormat.LowestIndex << ", "
    << o.BusFormat.LabelPosition << ", " << o.BusFormat.LabelFlags << "], \"name\": \"" << o.Name
    << "\", \"clock\": " << o.ClockRateIndex << ", \"initial\": " << o.InitialValue << ", \"links\": {";
  bool first = true;
  for (size_t s = 0; s < o.Links.size(); ++s) {
    if (o.Links[s] == 0) continue;
    j << (first ? "" : ", ") << "\"" << s << "\": \"" << HexID(o.Links[s]) << "\"";
    first = false;
  }
  j << "}}";
  return j.str();
}

TEST(FileWrite, AndGateAndWireGiveTheBytesOfTheLayout) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  db.SetPaperFormat(2);  // A4
  db.Zoom = 5;
  TDigitComp* gate = Insert(db, kindAnd2, {20, 30});
  ASSERT_NE(gate, nullptr);
  const TGridPoint out = gate->PinCoords[0];
  TDigitComp* wire = Segment(db, kindWire, out, {out.X + 12, out.Y});
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(db.ItemCount(), 2);
  ASSERT_NE(gate->Links[0], 0);  // the wire joined the output

  std::ostringstream json;
  json << "{\"version\": 13, \"paper\": 0, \"zoom\": 5, \"board\": 0, \"objects\": [";
  for (int i = 0; i < db.ItemCount(); ++i) json << (i ? ", " : "") << ObjectJson(*db.ItemAt(i));
  json << "]}";
  const std::vector<uint8_t> expected = EncodeWithPython(json.str(), dir.path());
  ASSERT_FALSE(expected.empty());

  const auto path = dir.path() / "and.pbs";
  ASSERT_TRUE(db.SaveToFile(path.string()));
  const std::vector<uint8_t> written = ReadBytes(path);
  EXPECT_EQ(Hex(written), Hex(expected));
  // The header is a short text of exactly 31 characters.
  ASSERT_GE(written.size(), 36u);
  EXPECT_EQ(written[0], 31);
  EXPECT_EQ(std::string(written.begin() + 1, written.begin() + 32), "m-Zlk Circuit File (V= 1.023)\r\n");
  EXPECT_EQ(written[32], 0);  // paper code of A4
}

TEST(FileWrite, TextsAreWindows1252InTheFile) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* sw = Insert(db, kindSwitch, {40, 40}, 0, "S\xC3\xA9l \xE2\x82\xAC");  // "Sél €"
  ASSERT_NE(sw, nullptr);
  TDigitComp* box = Insert(db, kindTextBox, {200, 200});
  ASSERT_NE(box, nullptr);
  TextBoxDataOf(*box)->Text = "\xE2\x82\xAC 12\xC2\xB0";  // "€ 12°"
  const std::vector<uint8_t> image = ImageOf(db);
  const std::string bytes(image.begin(), image.end());
  // Name and text box text: one byte per character, Windows-1252.
  EXPECT_NE(bytes.find(std::string("\x05\0\0\0S\xE9l \x80", 9)), std::string::npos);
  EXPECT_NE(bytes.find(std::string("\x05\0\0\0\x80 12\xB0", 9)), std::string::npos);

  TCircuitDatabase back(host);
  ASSERT_TRUE(back.FileCodec().ReadCircuitImage(image, dir.path().string()));
  EXPECT_EQ(back.FindObjectByID(sw->ID)->Name, "S\xC3\xA9l \xE2\x82\xAC");
  EXPECT_EQ(TextBoxDataOf(*back.FindObjectByID(box->ID))->Text, "\xE2\x82\xAC 12\xC2\xB0");
}

TEST(FileWrite, EmptyCircuitSavesAndReadsBack) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  db.SetPaperFormat(4);
  db.Zoom = 3;
  const auto path = dir.path() / "empty.pbs";
  ASSERT_TRUE(db.SaveToFile(path.string()));
  const std::vector<uint8_t> expected =
      EncodeWithPython("{\"version\": 13, \"paper\": 12, \"zoom\": 3, \"objects\": []}", dir.path());
  EXPECT_EQ(Hex(ReadBytes(path)), Hex(expected));

  TCircuitDatabase back(host);
  Insert(back, kindNot, {50, 50});
  ASSERT_TRUE(back.LoadFromFile(path.string()));
  EXPECT_EQ(back.ItemCount(), 0);
  EXPECT_EQ(back.GetPaperFormat(), 4);
  EXPECT_EQ(back.Zoom, 3);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_FALSE(back.Modified());
}

TEST(FileWrite, SavingReplacesTheFileWholeAndKeepsItsPermissions) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  Insert(db, kindNot, {50, 50});
  const auto path = dir.path() / "c.pbs";
  WriteBytes(path, std::vector<uint8_t>(100000, 0xAA));  // longer than the new file
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(db.SaveToFile(path.string()));
  EXPECT_EQ(ReadBytes(path), ImageOf(db));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(FileWrite, AFailedSaveLeavesThePreviousFile) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  Insert(db, kindNot, {50, 50});
  const auto path = dir.path() / "keep.pbs";
  const std::vector<uint8_t> old(64, 0x55);
  WriteBytes(path, old);
  // A target whose folder cannot hold a new file: the save throws and the
  // file stays as it was.
  const auto blocked = dir.path() / "keep.pbs" / "inside.pbs";
  EXPECT_THROW(db.SaveToFile(blocked.string()), std::runtime_error);
  EXPECT_EQ(ReadBytes(path), old);
  // A folder in place of the file: renaming over it fails, nothing changes.
  const auto folderTarget = dir.path() / "folder.pbs";
  std::filesystem::create_directory(folderTarget);
  std::filesystem::create_directory(folderTarget / "x");
  EXPECT_THROW(db.SaveToFile(folderTarget.string()), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(folderTarget / "x"));
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2);  // keep.pbs and folder.pbs, no temporary file
}

}  // namespace
