#pragma once
// Shared by the circuit file, clipboard stream, move, paste and error check
// tests: circuits built through the editing operations, the file image of a
// database, the python3 oracle of the file layout and a circuit holding every
// kind of object.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "tests/circuit/database/AuxTestKit.h"
#include "tests/common/TestPaths.h"
#include "circuit/database/CircuitFile.h"
#include "circuit/database/CircuitFileCodec.h"

namespace filetest {

using namespace zelk;

constexpr TGridRect kMargins{0, 0, 4000, 4000};

// Inserts a component with its reference point at P, as the editor does.
inline TDigitComp* Insert(TCircuitDatabase& db, int kind, TGridPoint p, uint8_t orientation = 0,
                          const std::string& name = "") {
  db.SetupNewObject(kind, -1, -1, name);
  TDigitComp& t = db.PlacementRecord();
  t.Orientation = orientation;
  t.P1 = p;
  if (kind == kindTextBox) t.P2 = {20, 6};
  const TPlacementResult result = db.InsertActiveComponent(kMargins);
  EXPECT_EQ(result.Code, TPlacementCode::Done) << "kind " << kind << " at " << p.X << "," << p.Y;
  return result.Made;
}

// Draws a wire (kind 94) or a bus of the given width (kind 95) from A to B.
inline TDigitComp* Segment(TCircuitDatabase& db, int kind, TGridPoint a, TGridPoint b, int width = 8,
                           const std::string& name = "") {
  if (kind == kindBus)
    db.SetupNewObject(kindBus, width, 0, name);
  else
    db.SetupNewObject(kindWire, -1, -1, name);
  const TPlacementResult result = db.InsertNewSegm(a, b, kMargins, false);
  EXPECT_EQ(result.Code, TPlacementCode::Done) << "segment " << a.X << "," << a.Y << " - " << b.X << "," << b.Y;
  return result.Made;
}

inline std::vector<uint8_t> ImageOf(TCircuitDatabase& db) {
  std::vector<uint8_t> image;
  db.FileCodec().WriteCircuitImage(image);
  return image;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  std::ostringstream out;
  for (uint8_t b : bytes) out << std::hex << std::setw(2) << std::setfill('0') << int(b);
  return out.str();
}

inline std::string HexID(int64_t id) {
  std::ostringstream out;
  out << std::hex << id;
  return out.str();
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path LayoutScript() { return testing_support::DataDir() / "pbs" / "pbs_layout.py"; }

// Runs the layout script on a JSON description and returns the file bytes.
inline std::vector<uint8_t> EncodeWithPython(const std::string& json, const std::filesystem::path& folder) {
  const auto in = folder / "description.json";
  const auto out = folder / "encoded.pbs";
  {
    std::ofstream f(in);
    f << json;
  }
  int status = -1;
  testing_support::RunCommand(
      "python3 '" + LayoutScript().string() + "' encode < '" + in.string() + "' > '" + out.string() + "'", &status);
  EXPECT_EQ(status, 0);
  return ReadBytes(out);
}

// Lines of the python dump of a current-version file.
inline std::string DumpWithPython(const std::filesystem::path& file) {
  int status = -1;
  std::string text =
      testing_support::RunCommand("python3 '" + LayoutScript().string() + "' dump '" + file.string() + "'", &status);
  EXPECT_EQ(status, 0);
  return text;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A host that records its message boxes.
class TFileHost : public auxtest::TBoardHost {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    boxes.push_back(text);
    return platform::IDOK;
  }
  std::vector<std::string> boxes;
};

// Builds a circuit that holds every kind of the catalogue, wires, buses,
// wire and bus nodes, a tap and a split on a named bus, a text box with an
// arrow, a state-machine block, a board with firmware, input sequences, pin
// assignments and a track order.  Folder receives the state-machine and
// program files.
inline void BuildEveryKind(TCircuitDatabase& db, const std::filesystem::path& folder) {
  const auto fsmPath = folder / "Counter.fsm";
  auxtest::WriteBytes(fsmPath, auxtest::FsmImage(2, 3, 2));
  const auto programPath = folder / "blink.vx8";
  auxtest::WriteFile(programPath, "  ORG 0\nstart: LD A,1\n  OUT (0),A\n  JP start\n");
  db.SetPaperFormat(5);
  db.Zoom = 7;
  db.FPGABoard = 3;

  // Every component kind on a grid far enough apart.
  TDigitComp* textBox = nullptr;
  TDigitComp* firstGate = nullptr;
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (kind >= kindWire && kind <= kindBusSplit) continue;
    const TGridPoint p{100 + (kind % 16) * 110, 100 + (kind / 16) * 110};
    if (kind == kindFSM) {
      ASSERT_EQ(db.PrepareFSMFile(fsmPath.string()), TFSMFileCode::Ready);
    }
    const uint8_t orientation = kind == kindAnd2 ? 0 : static_cast<uint8_t>(kind % 4);
    TDigitComp* c = Insert(db, kind, p, orientation, kind == kindClock ? "!Ck" : "");
    ASSERT_NE(c, nullptr) << "kind " << kind;
    if (kind == kindTextBox) textBox = c;
    if (kind == kindAnd2) firstGate = c;
    if (kind == kindVEX8) LoadVEX8FlashRom(db, *c, programPath.string());
    if (kind == kindDip4) {
      auto v = std::make_unique<TInputVector>();
      v->Name = "Start\xC3\xA9";  // e acute, one byte in the file
      v->BitIndex = 1;
      v->ClockRateIndex = 70;
      v->InitialValue = 5;
      v->Entries = {100, 0x80000002u, 0x10u, 7};
      c->InputVectors.push_back(std::move(v));
      c->InputVectors.push_back(std::make_unique<TInputVector>());  // an empty name is kept too
      c->PinAssignments = {{2, 11, 1, 12, 13, 14}, {4, -1, 0, 0, 0, 65536}};
    }
  }
  // Wires: one from the first gate's output to a free point, a junction of
  // three (a wire node), a bus with a tap and a split, and a named bus.
  const TGridPoint out = firstGate->PinCoords[0];
  Segment(db, kindWire, out, {out.X + 20, out.Y});
  Segment(db, kindWire, {out.X + 10, out.Y}, {out.X + 10, out.Y + 30});
  const TGridPoint b0{100, 1950};
  TDigitComp* bus = Segment(db, kindBus, b0, {b0.X + 200, b0.Y}, 8, "DATA");
  ASSERT_NE(bus, nullptr);
  Segment(db, kindBus, {b0.X + 60, b0.Y}, {b0.X + 60, b0.Y + 40}, 8);
  // A tap whose bus side lands on the bus, its wire side on a new wire.
  db.SetupNewObject(kindBusTap, -1, -1, "");
  db.PlacementRecord().BusFormat.LowestIndex = 3;
  TDigitComp& t = db.PlacementRecord();
  t.Orientation = 1;
  t.P1 = {b0.X + 140, b0.Y + 8};
  {
    const TPlacementResult placed = db.InsertActiveComponent(kMargins);
    EXPECT_EQ(placed.Code, TPlacementCode::Done);
    if (TDigitComp* tap = placed.Made)
      Segment(db, kindWire, tap->PinCoords[1], {tap->PinCoords[1].X, tap->PinCoords[1].Y + 20});
  }
  Insert(db, kindBusSplit, {b0.X + 200 + 0, b0.Y + 2});
  if (textBox) db.SetTextBoxArrow(firstGate->P1, textBox);
  if (TTextBoxData* d = textBox ? TextBoxDataOf(*textBox) : nullptr) d->Text = "Caf\xC3\xA9 \xE2\x82\xAC 5";
  TVerticalList& tracks = db.TrackOrder();
  tracks.Name = "Start\xC3\xA9";
  tracks.Add({static_cast<uint64_t>(firstGate->ID), 0x3, 0, 4});
  tracks.Add({static_cast<uint64_t>(bus->ID), 0xFFFFFFFFu, 0x1, 0x10002});
}

}  // namespace filetest
