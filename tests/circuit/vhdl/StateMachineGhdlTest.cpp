// Whole exports that GHDL must accept: a circuit whose state-machine blocks
// are converted by gant, a circuit without pins; and the save's backups
// when an old file cannot be moved aside.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/circuit/vhdl/MachineFilesTestKit.h"
#include "tests/common/RecordingHost.h"
#include "tests/common/TestPaths.h"
#include "circuit/vhdl/VHDLExchange.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

fs::path BuildGant() { return testing_support::BinaryDir() / "fsm" / "gant"; }

class StateMachineExport : public ::testing::Test {
 protected:
  void SetUp() override { runtime = UsePrivateRuntimeFolder(temp.path()); }
  std::vector<uint8_t> Image(const std::string& name, const std::vector<std::string>& inputs,
                             const std::vector<std::string>& outputs, int stateVars,
                             const std::vector<gant::TChartNode>& nodes) {
    return MachineImage(temp.path(), name, inputs, outputs, stateVars, nodes);
  }
  void AddLibraryFile(const std::string& name, std::vector<uint8_t> image) {
    auto file = std::make_unique<TFSMstream>();
    file->Name = name;
    file->Size = static_cast<int32_t>(image.size());
    file->Contents = std::make_shared<std::vector<uint8_t>>(std::move(image));
    c.Db.FSMLibrary().Store(std::move(file));
  }

  testing_support::TTempDir temp;
  testing_support::TRecordingHost host;
  TCircuitBuilder c;
  fs::path runtime;
};

// Two state-machine files used by five blocks: two exchanges, two files,
// five instances of the two entities; GHDL analyses, elaborates and
// synthesises the whole export.
TEST_F(StateMachineExport, TwoFilesFiveBlocksCompileInGhdl) {
  if (!fs::exists(BuildGant())) GTEST_SKIP() << "gant not built";
  using fsmtest::Decision;
  using fsmtest::State;
  AddLibraryFile("toggle", Image("toggle", {"A"}, {"Y"}, 1, fsmtest::ToggleChart()));
  // s0 waits for E, then s1 (first output) and s2 (second output) follow.
  AddLibraryFile("ring", Image("ring", {"E"}, {"P", "Q"}, 2,
                               {State("s0", 0, 3, {}, true), State("s1", 1, 2, {0}), State("s2", 2, 0, {1}),
                                Decision("E", 0, 1)}));
  TDigitComp* ck = c.Add(kindSwitch, "Ck");
  TDigitComp* res = c.Add(kindSwitch, "Res");
  TDigitComp* a = c.Add(kindSwitch, "A");
  TDigitComp* e = c.Add(kindSwitch, "E");
  std::vector<TPinRef> clock{{ck, 0}}, reset{{res, 0}}, toggleIn{{a, 0}}, ringIn{{e, 0}};
  std::vector<TDigitComp*> toggles, rings;
  for (int i = 0; i < 3; ++i) {
    TDigitComp* block = c.Add(kindFSM);
    block->AuxData = std::make_unique<TFakeFSMData>("toggle", 1, 1);
    toggles.push_back(block);
  }
  for (int i = 0; i < 2; ++i) {
    TDigitComp* block = c.Add(kindFSM);
    block->AuxData = std::make_unique<TFakeFSMData>("ring", 1, 2);
    rings.push_back(block);
  }
  for (TDigitComp* b : toggles) {
    clock.push_back({b, 1});
    reset.push_back({b, 2});
    toggleIn.push_back({b, 3});
  }
  for (TDigitComp* b : rings) {
    clock.push_back({b, 1});
    reset.push_back({b, 2});
    ringIn.push_back({b, 3});
  }
  c.Join(clock);
  c.Join(reset);
  c.Join(toggleIn);
  c.Join(ringIn);
  // The first toggle and the first ring drive a gate; the others displays.
  TDigitComp* gate = c.Add(kindAnd2);
  c.Join({{toggles[0], 7}, {gate, SlotOfPosition(kindAnd2, 1)}});
  c.Join({{rings[0], 7}, {gate, SlotOfPosition(kindAnd2, 2)}});
  c.Join({{gate, SlotOfPosition(kindAnd2, 3)}, {c.Add(kindBitDisplay, "G"), 1}});
  c.Join({{toggles[1], 7}, {c.Add(kindBitDisplay, "T1"), 1}});
  c.Join({{rings[1], 8}, {c.Add(kindBitDisplay, "R1"), 1}});

  TVHDLExchangeExport exporter(host);
  exporter.SetConverterPath(BuildGant().string());
  bool ended = false;
  exporter.SetOnConversionEnded([&ended](TVHDLExport&, bool, const std::string&, const std::string&, const std::string&,
                                         const std::string&) { ended = true; });
  const fs::path folder = temp.path() / "machines_VHDL";
  exporter.InitConversion(c.Db, {.ProjectFolder = temp.path().string() + "/",
                                 .CircuitFileName = "machines.pbs",
                                 .CircuitName = "machines",
                                 .VHDLFolder = folder.string()});
  exporter.StartConversion();
  exporter.RunPolling();
  std::string log;
  for (const std::string& l : exporter.LogLines()) log += l + "\n";
  ASSERT_TRUE(ended) << log;
  EXPECT_TRUE(host.boxes.empty());
  const auto& tabs = exporter.FileTabs();
  ASSERT_GE(tabs.size(), 4u);
  EXPECT_EQ(tabs[0].Caption, "toggle.vhd");
  EXPECT_EQ(tabs[1].Caption, "ring.vhd");
  size_t exchanges = 0;
  for (size_t at = 0; (at = log.find("(Info) File sent to m-Gnt", at)) != std::string::npos; ++at) ++exchanges;
  EXPECT_EQ(exchanges, 2u);
  const std::string top = ReadText(folder / "machines.vhd");
  size_t instances = 0;
  for (const char* entity : {": toggle PORT MAP", ": ring PORT MAP"})
    for (size_t at = 0; (at = top.find(entity, at)) != std::string::npos; ++at) ++instances;
  EXPECT_EQ(instances, 5u) << top;
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  CompileInGhdl(folder, {"toggle.vhd", "ring.vhd", "Components.vhd", "machines.vhd"}, "machines");
}

// A circuit without input or output pins: its entity has no port clause,
// which GHDL accepts (an empty one it rejects).
TEST_F(StateMachineExport, CircuitWithoutPinsCompilesInGhdl) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  c.Add(kindNot);
  TVHDLExport exporter(host);
  const fs::path folder = temp.path() / "lonely_VHDL";
  exporter.InitConversion(c.Db, {.ProjectFolder = temp.path().string() + "/",
                                 .CircuitFileName = "lonely.pbs",
                                 .CircuitName = "lonely",
                                 .VHDLFolder = folder.string()});
  exporter.StartConversion();
  exporter.RunToEnd();
  ASSERT_TRUE(host.boxes.empty());
  EXPECT_EQ(ReadText(folder / "lonely.vhd").find("PORT( \r\n"), std::string::npos);
  CompileInGhdl(folder, {"Components.vhd", "lonely.vhd"}, "lonely");
}

// An old file that cannot be moved to its backup name is kept, and nothing
// is written over it: the save fails with its box and says why.
TEST_F(StateMachineExport, FileThatCannotBeBackedUpIsKept) {
  c.Add(kindNot);
  const fs::path folder = temp.path() / "lonely_VHDL";
  auto run = [&] {
    auto exporter = std::make_unique<TVHDLExport>(host);
    exporter->InitConversion(c.Db, {.ProjectFolder = temp.path().string() + "/",
                                    .CircuitFileName = "lonely.pbs",
                                    .CircuitName = "lonely",
                                    .VHDLFolder = folder.string()});
    exporter->StartConversion();
    exporter->RunToEnd();
    return exporter;
  };
  run();
  fs::path top = folder / "lonely.vhd";
  WriteText(top, "old top level");
  WriteText(folder / "Components.vhd", "old components");
  // The backup name is taken by a folder that is not empty.
  fs::create_directories(folder / "lonely.~vhd" / "inside");
  host.boxes.clear();
  auto exporter = run();
  EXPECT_EQ(ReadText(top), "old top level");
  EXPECT_EQ(ReadText(folder / "Components.vhd"), "old components");
  EXPECT_FALSE(fs::exists(folder / "Components.~vhd"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Unable to write VHDL files!\r\nVHDL files not saved!");
  const auto& log = exporter->LogLines();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[log.size() - 4],
            "(Error) \"lonely.vhd\" cannot be moved to its backup copy \"lonely.~vhd\": the old files are kept!");
  EXPECT_EQ(log[log.size() - 3], "(Error) Unable to write VHDL files!");
}

}  // namespace
