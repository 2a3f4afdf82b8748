// The codec of the circuit file on its own: one made on demand for a
// database writes and reads what the database's own does; every object
// record reads back field for field and ends where its writer stopped; a
// refused file leaves an empty circuit and the codec says why.

#include <functional>

#include "tests/circuit/database/FileTestKit.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace filetest;
using testing_support::TTempDir;

// The image is what decides equality here: the database's own codec and a temporary one must give
// the same bytes, and those bytes must build an equal circuit in another database.
TEST(CircuitFileCodec, ACodecMadeOnDemandWritesAndReadsTheDatabasesCircuit) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  BuildEveryKind(db, dir.path());
  std::vector<uint8_t> own, onDemand;
  db.FileCodec().WriteCircuitImage(own);
  TCircuitFileCodec(db).WriteCircuitImage(onDemand);
  EXPECT_EQ(Hex(onDemand), Hex(own));

  // A second host keeps the message boxes of the read apart from any raised while the source
  // circuit was built.
  TFileHost backHost;
  TCircuitDatabase back(backHost);
  TCircuitFileCodec codec(back);
  ASSERT_TRUE(codec.ReadCircuitImage(onDemand, dir.path().string())) << codec.FileErrorDetail();
  EXPECT_TRUE(codec.FileErrorDetail().empty());
  // A successful read must stay silent, since a refused one reports through a box.
  EXPECT_TRUE(backHost.boxes.empty());
  EXPECT_EQ(dbtest::Dump(back), dbtest::Dump(db));
  EXPECT_TRUE(back.LookupIndexConsistent());
  // The source is only read.
  std::vector<uint8_t> again;
  // Writing the source a third time shows that neither the temporary codec nor the read changed
  // it.
  db.FileCodec().WriteCircuitImage(again);
  EXPECT_EQ(Hex(again), Hex(own));
}

TEST(CircuitFileCodec, EveryObjectRecordReadsBackAndEndsWhereItsWriterStopped) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  BuildEveryKind(db, dir.path());
  // The reader belongs to a database of its own that stays empty, so a record cannot borrow
  // anything from the circuit that wrote it.
  TFileHost readerHost;
  TCircuitDatabase readerDb(readerHost);
  TCircuitFileCodec reader(readerDb);
  for (int i = 0; i < db.ItemCount(); ++i) {
    TDigitComp& o = *db.ItemAt(i);
    SCOPED_TRACE(::testing::Message() << "kind " << int(o.Kind) << " id " << HexID(o.ID));
    std::vector<uint8_t> bytes;
    TStreamWriter w(bytes);
    db.FileCodec().WriteZLKObject(w, o, false);

    TStreamReader r(bytes);
    TDigitComp back;
    std::string fsmFileName;
    ASSERT_TRUE(reader.ReadZLKObject(back, r, fsmFileName, kCircuitFileVersion));
    // Records follow one another in a file, so a reader that stops early or late would start the
    // next record at the wrong byte.
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(back.ID, o.ID);
    EXPECT_EQ(back.Kind, o.Kind);
    EXPECT_EQ(back.Orientation, o.Orientation);
    // Only nodes keep their degree; for other kinds the reader gives -1 whatever the object held.
    EXPECT_EQ(back.NodeDegree, o.IsNode() ? o.NodeDegree : -1);
    EXPECT_EQ(dbtest::PointText(back.P1), dbtest::PointText(o.P1));
    EXPECT_EQ(dbtest::PointText(back.P2), dbtest::PointText(o.P2));
    EXPECT_EQ(dbtest::RectText(back.Bounds), dbtest::RectText(o.Bounds));
    EXPECT_EQ(back.BusFormat.Width, o.BusFormat.Width);
    EXPECT_EQ(back.BusFormat.LowestIndex, o.BusFormat.LowestIndex);
    EXPECT_EQ(back.BusFormat.LabelPosition, o.BusFormat.LabelPosition);
    EXPECT_EQ(back.BusFormat.LabelFlags, o.BusFormat.LabelFlags);
    EXPECT_EQ(back.Name, o.Name);
    EXPECT_EQ(back.Links, o.Links);
    EXPECT_EQ(back.InitialValue, o.InitialValue);
    // The clock rate is compared for these two kinds only; the test promises nothing about it for
    // the others.
    if (o.Kind == kindClock || o.Kind == kindVEX8) {
      EXPECT_EQ(back.ClockRateIndex, o.ClockRateIndex);
    }
    EXPECT_EQ(back.InputVectors.size(), o.InputVectors.size());
    EXPECT_EQ(back.PinAssignments.size(), o.PinAssignments.size());
    // The record of a state machine names its library entry. The reader hands that name back
    // separately, because the machine itself is not attached yet.
    EXPECT_EQ(fsmFileName, o.Kind == kindFSM ? o.AuxData->LibraryName() : std::string());
    // The record alone sets nothing up.
    EXPECT_EQ(back.AuxData, nullptr);
    EXPECT_EQ(back.Firmware, nullptr);
  }
  // Reading single records must not insert them into the reader's database.
  EXPECT_EQ(readerDb.ItemCount(), 0);
}

TEST(CircuitFileCodec, ARefusedFileLeavesAnEmptyCircuitAndTheCodecSaysWhy) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase one(host);
  // A single object keeps the image layout fixed, which the byte offsets below depend on.
  const TDigitComp* gate = Insert(one, kindNot, {40, 40});
  ASSERT_NE(gate, nullptr);
  ASSERT_EQ(one.ItemCount(), 1);
  const std::vector<uint8_t> good = ImageOf(one);
  // Header, paper, zoom, no state-machine files, no tracks, board, one
  // object: its identifier at 64, its orientation at 72.
  ASSERT_GT(good.size(), 76u);
  // The identifier is stored lowest byte first: byte 64 holds bits 0 to 7 and byte 71 bits 56 to
  // 63. Finding it there proves that 72 is the byte right after it.
  for (int k = 0; k < 8; ++k) ASSERT_EQ(good[64 + k], static_cast<uint8_t>(gate->ID >> (8 * k))) << k;

  // Builds a damage step that replaces the 32-byte header with a length byte, the text and zeros.
  // "GANT File Version 1.000" gives 23 in byte 0 and text in bytes 1 to 23. At most 31 characters
  // fit. The text is captured by value because the step runs after this call has returned.
  const auto header = [](const std::string& text) {
    return [text](std::vector<uint8_t>& bytes) {
      std::fill(bytes.begin(), bytes.begin() + 32, 0);
      bytes[0] = static_cast<uint8_t>(text.size());
      std::copy(text.begin(), text.end(), bytes.begin() + 1);
    };
  };
  struct TCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string detail;  // a part of the detail
    std::string message;
  };
  const std::vector<TCase> cases = {
      {"another program's file", header("GANT File Version 1.000"), "Not a circuit file", kMsgNotACircuitFile},
      {"a later version", header("m-Zlk Circuit File (V= 1.024)\r\n"), "Unknown version", kMsgUnknownVersion},
      {"an orientation beyond 7", [](std::vector<uint8_t>& b) { b[72] = 9; },
       "Object 1: unknown kind, or wrong orientation or points", kMsgDecodingError},
      {"a file one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, "The stream ends inside",
       kMsgDecodingError},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TCircuitDatabase db(host);
    // A full circuit is loaded first, so that finding nothing afterwards proves the refusal
    // cleared it.
    BuildEveryKind(db, dir.path());
    ASSERT_GT(db.ItemCount(), 1);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    // The host serves each case in turn, so boxes left by earlier work must go before exactly one
    // is expected.
    host.boxes.clear();
    EXPECT_FALSE(db.FileCodec().ReadCircuitImage(bytes, dir.path().string()));
    EXPECT_NE(db.FileCodec().FileErrorDetail().find(c.detail), std::string::npos) << db.FileCodec().FileErrorDetail();
    EXPECT_EQ(host.boxes, std::vector<std::string>{c.message});
    // Nothing of the old circuit nor of the refused file stays.
    EXPECT_EQ(db.ItemCount(), 0);
    EXPECT_EQ(db.FSMLibrary().Count(), 0);
    EXPECT_TRUE(db.Netlist().Nets().empty());
    EXPECT_TRUE(db.LookupIndexConsistent());
    // The next good read clears the detail.
    ASSERT_TRUE(db.FileCodec().ReadCircuitImage(good, dir.path().string()));
    EXPECT_TRUE(db.FileCodec().FileErrorDetail().empty());
    EXPECT_EQ(dbtest::Dump(db), dbtest::Dump(one));
  }
}

}  // namespace
