#pragma once
// Circuits built by hand for the export tests (records added straight to the
// item list, nets made as the netlist rebuild makes them), the parsed port
// list of a template, and running GHDL.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/TestPaths.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/vhdl/VHDLTemplates.h"
#include "tests/common/CircuitRecordTestKit.h"

namespace vhdltest {

using namespace zelk;

// A pin of a component, with the line of a bus pin.
struct TPinRef {
  TDigitComp* Component;
  int32_t Pin;
  int32_t Line = 0;
};

// A state-machine block's record: its counts and library name.
class TFakeFSMData : public TAuxRecord {
 public:
  TFakeFSMData(std::string name, int32_t inputs, int32_t outputs) : name_(std::move(name)) {
    counts_.Inputs = inputs;
    counts_.Outputs = outputs;
  }
  bool FSMPinCounts(TFSMPinCounts& counts) const override {
    counts = counts_;
    return true;
  }
  std::string LibraryName() const override { return name_; }

 private:
  std::string name_;
  TFSMPinCounts counts_;
};

class TCircuitBuilder {
 public:
  TCircuitDatabase Db;

  TDigitComp* Add(int kind, const std::string& name = "") {
    auto o = testing_support::NewAnyRecord(Db, kind, {0, 0});
    o->Name = name;
    if (kind == kindTimer) {
      auto timer = std::make_unique<TSlotRecord>(8);
      timer->Slots[7] = 10000;
      o->AuxData = std::move(timer);
    }
    return Db.AddItem(std::move(o));
  }

  // One net joining the pins, numbered after the nets before it.
  TNetRecord& Join(std::initializer_list<TPinRef> pins) { return Join(std::vector<TPinRef>(pins)); }
  TNetRecord& Join(const std::vector<TPinRef>& pins) {
    auto net = std::make_unique<TNetRecord>();
    net->Number = static_cast<int32_t>(Db.Netlist().Nets().size()) + 1;
    for (const TPinRef& p : pins)
      net->Members.push_back({TBasicObject::MakeNetMemberID(p.Line, Db.MakePinID(*p.Component, p.Pin)), p.Component});
    Db.Netlist().Nets().push_back(std::move(net));
    return *Db.Netlist().Nets().back();
  }
};

// Circuits drawn with the editing operations, as the editor makes them.
class TEditor {
 public:
  explicit TEditor(TCircuitDatabase& db) : db_(db) {}

  // Places a component so that pin Slot lands on Target; none when refused.
  TDigitComp* Place(int kind, int slot, TGridPoint target, const std::string& name = {}) {
    const TCompPinRecord& pin = CatalogPinRecords(kind)[static_cast<size_t>(slot)];
    db_.SetupNewObject(kind, -1, -1, name);
    db_.PlacementRecord().Orientation = 0;
    db_.PlacementRecord().P1 = {target.X - pin.X, target.Y - pin.Y};
    const TPlacementResult placed = db_.InsertActiveComponent(kMargins);
    EXPECT_EQ(placed.Code, TPlacementCode::Done) << "kind " << kind;
    return placed.Done() ? placed.Made : nullptr;
  }
  // A wire through the points, one segment per leg.
  void Wire(std::initializer_list<TGridPoint> points) {
    const TGridPoint* previous = nullptr;
    for (const TGridPoint& p : points) {
      if (previous) {
        db_.SetupNewObjectDefault(kindWire);
        EXPECT_EQ(db_.InsertNewSegm(*previous, p, kMargins, false).Code, TPlacementCode::Done);
      }
      previous = &p;
    }
  }
  void Bus(TGridPoint from, TGridPoint to, int width) {
    db_.SetupNewObject(kindBus, width, 0, "");
    EXPECT_EQ(db_.InsertNewSegm(from, to, kMargins, true).Code, TPlacementCode::Done);
    EXPECT_EQ(db_.InsertNewSegm(from, to, kMargins, false).Code, TPlacementCode::Done);
  }

 private:
  static constexpr TGridRect kMargins{0, 0, 100000, 100000};
  TCircuitDatabase& db_;
};

// The pin slot of a kind whose port position is Position (-1 when none).
inline int SlotOfPosition(int kind, int position) {
  const auto records = CatalogPinRecords(kind);
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].PinOrdinal == position) return static_cast<int>(i);
  return -1;
}

// One port of a template's entity.
struct TTemplatePort {
  std::string Name;
  bool Output = false;
};

// The ports of a template in declaration order (std_logic ports and the
// timer's unsigned limit).
inline std::vector<TTemplatePort> TemplatePorts(const std::string& templateName) {
  std::vector<std::string> lines, declaration;
  LoadVHDLTemplate(templateName, lines);
  std::string entity;
  EntityToComponent(lines, TDeclarationEnd::Last, entity, declaration);
  std::vector<TTemplatePort> ports;
  for (std::string line : declaration) {
    const size_t open = line.find("PORT(");
    if (open != std::string::npos) line = line.substr(open + 5);
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.find("COMPONENT") != std::string::npos) continue;
    const bool output = line.find(": OUT") != std::string::npos;
    std::string names = line.substr(0, colon);
    size_t start = 0;
    while (start <= names.size()) {
      size_t comma = names.find(',', start);
      if (comma == std::string::npos) comma = names.size();
      std::string n = names.substr(start, comma - start);
      n.erase(0, n.find_first_not_of(' '));
      n.erase(n.find_last_not_of(' ') + 1);
      if (!n.empty()) ports.push_back({n, output});
      start = comma + 1;
    }
  }
  return ports;
}

// The header comment of a file written on 12/10/2012 at 10:20:30.
inline const std::string kHeader = std::string(99, '-') +
                                   "\r\n"
                                   "-- MOLVO\r\n"
                                   "-- VHDL Code generated on (12/10/2012, 10:20:30)\r\n"
                                   "--      by the Digital Circuit Simulator(m-Zlk)\r\n"
                                   "--      Ver. 1.71.030 (Oct. 12, 2012)\r\n" +
                                   std::string(99, '-') + "\r\n\r\n";

// The top level of the small circuit: inputs A and B into an AND2 that
// drives the display Y.
inline std::string AndTestTopLevel() {
  const std::string dashes81(81, '-'), dashes82(82, '-');
  return kHeader +
         "LIBRARY ieee;\r\n"
         "USE ieee.std_logic_1164.ALL;\r\n"
         "USE ieee.numeric_std.all;\r\n"
         "\r\n"
         "\r\n"
         "ENTITY and_test IS\r\n"
         "  PORT( \r\n"
         "    " +
         dashes81 +
         "> Inputs:\r\n"
         "    iA:           IN  std_logic;\r\n"
         "    iB:           IN  std_logic;\r\n"
         "    " +
         dashes81 +
         "> Outputs:\r\n"
         "    oY:           OUT std_logic \r\n"
         "    " +
         dashes81 +
         "\r\n"
         "    );\r\n"
         "END and_test;\r\n"
         "\r\n"
         "\r\n"
         "ARCHITECTURE structural OF and_test IS \r\n"
         "\r\n"
         "  " +
         dashes82 +
         "> Components:\r\n"
         "  COMPONENT AND2_gate IS\r\n"
         "    PORT( I0,I1: IN std_logic;\r\n"
         "          O: OUT std_logic );\r\n"
         "  END COMPONENT;\r\n"
         "\r\n"
         "  " +
         dashes82 +
         "> Signals:\r\n"
         "  SIGNAL S001: std_logic;\r\n"
         "  SIGNAL S002: std_logic;\r\n"
         "  SIGNAL S003: std_logic;\r\n"
         "\r\n"
         "\r\n"
         "BEGIN -- structural\r\n"
         "\r\n"
         "  " +
         dashes82 +
         "> Input:\r\n"
         "  S001 <= iA;\r\n"
         "  S002 <= iB;\r\n"
         "\r\n"
         "  " +
         dashes82 +
         "> Output:\r\n"
         "  oY <= S003;\r\n"
         "\r\n"
         "  " +
         dashes82 +
         "> Component Mapping:\r\n"
         "  C003: AND2_gate PORT MAP ( S001, S002, S003 );\r\n"
         "\r\n"
         "END structural;\r\n";
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool HaveGhdl() { return testing_support::HaveProgram("ghdl"); }

// Runs a shell command in Dir; Log receives its output.
inline bool RunIn(const std::filesystem::path& dir, const std::string& command, std::string* log = nullptr) {
  int status = 0;
  const std::string out = testing_support::RunCommand("cd '" + dir.string() + "' && " + command + " 2>&1", &status);
  if (log) *log = out;
  return status == 0;
}

// Analyses the files in order, elaborates and synthesises Top in GHDL, in
// VHDL-93 (relaxed) and VHDL-2008.
inline void CompileInGhdl(const std::filesystem::path& folder, const std::vector<std::string>& files,
                          const std::string& top) {
  std::string list;
  for (const std::string& f : files) list += " " + f;
  for (const char* standard : {"93c", "08"}) {
    const std::string work = std::string("work") + standard;
    std::filesystem::create_directories(folder / work);
    const std::string opts = std::string(" --std=") + standard + " --workdir=" + work;
    std::string log;
    EXPECT_TRUE(RunIn(folder,
                      "ghdl -a" + opts + list + " && ghdl -e" + opts + " " + top + " && ghdl --synth --latches" + opts +
                          " " + top + " > synth.vhd",
                      &log))
        << standard << "\n"
        << log.substr(0, 3000);
  }
}

}  // namespace vhdltest
