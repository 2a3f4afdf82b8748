// Every kind of object through the file: read back, the same circuit, and
// saved again byte for byte; the committed corpus of tests/data/pbs reads
// and re-saves unchanged; the reader agrees with an independent python3
// decoder; identifiers continue above the highest serial read.

#include <cstdlib>
#include <set>

#include "tests/circuit/database/FileTestKit.h"
#include "circuit/database/ErrorCheck.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace filetest;
using testing_support::TTempDir;

std::filesystem::path CorpusDir() { return testing_support::DataDir() / "pbs"; }

TEST(FileRoundTrip, EveryKindReadsBackAsTheSameCircuitAndTheSameBytes) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  BuildEveryKind(db, dir.path());
  std::set<int> kinds;
  for (int i = 0; i < db.ItemCount(); ++i) kinds.insert(db.ItemAt(i)->Kind);
  EXPECT_EQ(kinds.size(), static_cast<size_t>(kKindCount));

  const auto path = dir.path() / "every.pbs";
  ASSERT_TRUE(db.SaveToFile(path.string()));
  // The committed corpus is made here on request.
  if (std::getenv("SUITE_WRITE_PBS_CORPUS"))
    std::filesystem::copy_file(path, CorpusDir() / "every-kind.pbs", std::filesystem::copy_options::overwrite_existing);

  TFileHost host2;
  TCircuitDatabase back(host2);
  ASSERT_TRUE(back.LoadFromFile(path.string())) << back.FileCodec().FileErrorDetail();
  EXPECT_TRUE(host2.boxes.empty());
  EXPECT_EQ(dbtest::Dump(back), dbtest::Dump(db));
  EXPECT_EQ(Hex(ImageOf(back)), Hex(ReadBytes(path)));
  EXPECT_EQ(back.TrackOrder().Name, db.TrackOrder().Name);
  EXPECT_EQ(back.PaperFormatCode(), db.PaperFormatCode());
  EXPECT_EQ(back.Zoom, 7);
  EXPECT_EQ(back.FPGABoard, 3);
  // The board's program is assembled into its window again.
  for (int i = 0; i < back.ItemCount(); ++i)
    if (back.ItemAt(i)->Kind == kindVEX8) {
      auto* window = auxtest::WindowOf(*back.ItemAt(i));
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(window->Loaded);
    }
}

// Loading drops the circuit it replaces in one step: nothing of it may stay
// in the lookups, the categories, the nets, the library or the windows.
TEST(FileRoundTrip, LoadingOverACircuitGivesWhatAFreshDatabaseReads) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  BuildEveryKind(db, dir.path());
  const auto path = dir.path() / "every.pbs";
  ASSERT_TRUE(db.SaveToFile(path.string()));

  // Extras the file does not hold: a wire too long for the grid cells, a
  // component filed under an identifier of another category, a selection.
  TDigitComp* longWire = dbtest::AddSegment(db, kindWire, {20, 3000}, {9000, 3000});
  auto odd = db.NewObject(kindNot, {40, 3100});
  odd->ID = (int64_t{4000} << 36) | static_cast<int64_t>(ComponentCodes[kindWire]) | kObjectMarker;
  const int64_t oddID = odd->ID;
  db.AddItem(std::move(odd));
  db.RebuildNetsAndRenumber();
  for (int i = 0; i < db.ItemCount(); i += 3) db.SelectObject(db.ItemAt(i));
  ASSERT_FALSE(db.UndoListIsEmpty());
  ASSERT_EQ(db.SegmentAtPoint({5000, 3000}), longWire);
  ASSERT_EQ(host.alive, 1);

  ASSERT_TRUE(db.LoadFromFile(path.string())) << db.FileCodec().FileErrorDetail();
  TFileHost freshHost;
  TCircuitDatabase fresh(freshHost);
  ASSERT_TRUE(fresh.LoadFromFile(path.string())) << fresh.FileCodec().FileErrorDetail();

  EXPECT_EQ(dbtest::Dump(db), dbtest::Dump(fresh));
  EXPECT_TRUE(db.LookupIndexConsistent());
  EXPECT_EQ(db.SegmentAtPoint({5000, 3000}), nullptr);
  EXPECT_EQ(db.FindObjectByID(oddID), nullptr);
  EXPECT_EQ(db.SelectionCount(), 0);
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_EQ(host.alive, 1);  // the old board's window closed, the new one open
  for (int i = 0; i < fresh.ItemCount(); ++i) {
    const TDigitComp& o = *fresh.ItemAt(i);
    TDigitComp* mine = nullptr;
    TDigitComp* theirs = nullptr;
    EXPECT_EQ(db.HitTest(o.P1, mine), fresh.HitTest(o.P1, theirs)) << HexID(o.ID);
    EXPECT_EQ(mine ? mine->ID : 0, theirs ? theirs->ID : 0) << HexID(o.ID);
  }
  for (int c = 0; c < kCategoryCount; ++c) EXPECT_EQ(db.CategoryCount(c), fresh.CategoryCount(c)) << c;
}

TEST(FileRoundTrip, CommittedCorpusResavesUnchanged) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
    if (entry.path().extension() != ".pbs") continue;
    ++files;
    TFileHost host;
    TCircuitDatabase db(host);
    ASSERT_TRUE(db.LoadFromFile(entry.path().string())) << entry.path() << ": " << db.FileCodec().FileErrorDetail();
    EXPECT_EQ(Hex(ImageOf(db)), Hex(ReadBytes(entry.path()))) << entry.path();
  }
  EXPECT_GT(files, 0);
}

TEST(FileRoundTrip, ReaderAgreesWithThePythonDecoder) {
  // pbstool's dump of what the reader made, up to its own fields (kind and
  // nets), against the python3 decoder of the layout.
  const auto path = CorpusDir() / "every-kind.pbs";
  const auto tool = testing_support::ToolsDir() / "pbstool";
  ASSERT_TRUE(std::filesystem::exists(tool));
  int status = -1;
  std::istringstream dump(testing_support::RunCommand("'" + tool.string() + "' dump '" + path.string() + "'", &status));
  EXPECT_EQ(status, 0);
  std::string ours, line;
  int lines = 0;
  while (std::getline(dump, line)) {
    ours += line.substr(0, line.find(" kind=")) + "\n";
    ++lines;
  }
  EXPECT_GT(lines, kKindCount);
  EXPECT_EQ(ours, DumpWithPython(path));
}

TEST(FileRoundTrip, NewIdentifiersContinueAboveTheHighestSerial) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* a = Insert(db, kindNot, {40, 40});
  Insert(db, kindNot, {80, 40});
  // Serials 1 and 2; a file may hold them in any order.
  std::vector<uint8_t> image = ImageOf(db);
  TCircuitDatabase back(host);
  ASSERT_TRUE(back.FileCodec().ReadCircuitImage(image, dir.path().string()));
  EXPECT_EQ(TBasicObject::GetIDNumber(back.NewID(kindNot)), 3);
  // The highest serial first in the file: new identifiers still go above it.
  const int64_t highID = (a->ID & ~kSerialMask) | (int64_t{900} << 36);
  const std::string hexA =
      Hex(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&a->ID), reinterpret_cast<const uint8_t*>(&a->ID) + 8));
  const std::vector<uint8_t> highBytes(reinterpret_cast<const uint8_t*>(&highID),
                                       reinterpret_cast<const uint8_t*>(&highID) + 8);
  std::string hex = Hex(image);
  const size_t at = hex.find(hexA);
  ASSERT_NE(at, std::string::npos);
  hex.replace(at, 16, Hex(highBytes));
  std::vector<uint8_t> patched;
  for (size_t i = 0; i < hex.size(); i += 2)
    patched.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  ASSERT_TRUE(back.FileCodec().ReadCircuitImage(patched, dir.path().string())) << back.FileCodec().FileErrorDetail();
  EXPECT_EQ(TBasicObject::GetIDNumber(back.ItemAt(back.ItemCount() - 1)->ID), 900);
  EXPECT_EQ(TBasicObject::GetIDNumber(back.NewID(kindNot)), 901);
}

}  // namespace

namespace {

TEST(FileRoundTrip, PbsToolResavesChecksAndRefuses) {
  TTempDir dir;
  const auto tool = testing_support::ToolsDir() / "pbstool";
  const auto source = CorpusDir() / "every-kind.pbs";
  const auto copy = dir.path() / "copy.pbs";
  int status = -1;
  testing_support::RunCommand("'" + tool.string() + "' resave '" + source.string() + "' '" + copy.string() + "'",
                              &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(copy), ReadBytes(source));
  // The check lists what the database reports, then the counts.
  const std::string check =
      testing_support::RunCommand("'" + tool.string() + "' check '" + source.string() + "'", &status);
  EXPECT_EQ(status, 0);
  TFileHost host;
  TCircuitDatabase db(host);
  ASSERT_TRUE(db.LoadFromFile(source.string()));
  std::string expected;
  db.Events().OnCheckMessage = [&](TCircuitDatabase&, const std::string& text, int32_t number) {
    expected += "(" + std::to_string(number) + ") :> " + text + "\n";
  };
  int32_t errors = 0, warnings = 0;
  GlobalErrorCheck(db, errors, warnings, -1);
  expected += "errors=" + std::to_string(errors) + " warnings=" + std::to_string(warnings) + "\n";
  EXPECT_EQ(check, expected);
  // A refused file: status 1 and its message on standard error.
  const auto bad = dir.path() / "bad.pbs";
  WriteBytes(bad, std::vector<uint8_t>(64, 'x'));
  const std::string err =
      testing_support::RunCommand("'" + tool.string() + "' dump '" + bad.string() + "' 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "This is not a valid m-Zlk file!\n");
}

}  // namespace
