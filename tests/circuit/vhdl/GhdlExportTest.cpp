// Exported circuits compile: one circuit holding every exportable kind with
// every pin wired (bus pins line by line) and one holding every kind with
// every pin left open are written by the export and then analysed,
// elaborated and synthesised by GHDL in VHDL-93 (relaxed) and VHDL-2008.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/RecordingHost.h"
#include "circuit/vhdl/VHDLExport.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

// Every kind the export turns into an instance, an input, an output or a
// constant.
std::vector<int> ExportableKinds() {
  std::vector<int> kinds;
  for (int kind = 0; kind < kKindCount; ++kind) {
    const bool logic = !GetVHDLTemplateName(kind).empty() && kind != kindVEX8;
    const bool device =
        (kind >= kindHighLevel && kind <= kindHex2Bus && kind != kindTestPoint) || kind == kindLegacyHexDisplay;
    if (logic || device) kinds.push_back(kind);
  }
  return kinds;
}

// Wires every port pin of the component: inputs from a switch of their own,
// outputs to a one-bit display of their own, bus pins line by line.
void WireAll(TCircuitBuilder& c, TDigitComp* o) {
  const TCompPinArray& table = *o->PinTable;
  for (size_t slot = 0; slot < table.size(); ++slot) {
    const TCompPinRecord& r = table[slot];
    if (r.PinOrdinal <= 0 || r.Direction == TPinDirection::Placeholder) continue;
    if (r.Width >= 2 && r.BusGroup != static_cast<int16_t>(slot)) continue;  // a later line of a bus pin
    const int lines = r.Width >= 2 ? r.Width : 1;
    for (int line = 0; line < lines; ++line) {
      const TPinRef pin{o, static_cast<int32_t>(slot), r.Width >= 2 ? line : 0};
      if (r.Direction == TPinDirection::Input)
        c.Join({{c.Add(kindSwitch), 0}, pin});
      else
        c.Join({pin, {c.Add(kindBitDisplay), 1}});
    }
  }
}

class GhdlExport : public ::testing::Test {
 protected:
  // Exports the circuit as Name and checks it with GHDL in both standards.
  void ExportAndCompile(TCircuitBuilder& c, const std::string& name) {
    testing_support::TRecordingHost host;
    TVHDLExport exporter(host);
    const fs::path folder = temp.path() / (name + "_VHDL");
    exporter.InitConversion(c.Db, {.ProjectFolder = temp.path().string() + "/",
                                   .CircuitFileName = name + ".pbs",
                                   .CircuitName = name,
                                   .VHDLFolder = folder.string()});
    exporter.StartConversion();
    exporter.RunToEnd();
    ASSERT_TRUE(host.boxes.empty() && host.exceptions.empty());
    ASSERT_TRUE(fs::exists(folder / (name + ".vhd")));
    CompileInGhdl(folder, {"Components.vhd", name + ".vhd"}, name);
  }

  testing_support::TTempDir temp;
};

TEST_F(GhdlExport, EveryKindWithEveryPinWired) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  TCircuitBuilder c;
  for (int kind : ExportableKinds()) WireAll(c, c.Add(kind, kind == kindTimer ? "Timer" : ""));
  ExportAndCompile(c, "all_wired");
}

TEST_F(GhdlExport, EveryKindWithEveryPinOpen) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  TCircuitBuilder c;
  for (int kind : ExportableKinds()) c.Add(kind);
  ExportAndCompile(c, "all_open");
}

}  // namespace
