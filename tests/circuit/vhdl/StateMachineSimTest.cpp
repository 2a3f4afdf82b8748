// A circuit with two state-machine files used by five blocks, drawn with
// the editing operations and saved with its input sequences: zelkvhdl
// exports it (gant converting the machines), GHDL simulates the export
// under the same stimulus, and at every rising clock edge (sampled once
// everything settled) each output agrees with zelksim running the circuit;
// also with an input of two blocks left open.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/circuit/vhdl/ClockedBenchTestKit.h"
#include "tests/circuit/vhdl/MachineFilesTestKit.h"
#include "tests/circuit/simulation/SimCircuitTestKit.h"
#include "tests/common/TestPaths.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

namespace {

using namespace zelk;
namespace fs = std::filesystem;

constexpr int64_t kPeriod = 20000;  // ps
constexpr int64_t kFirstRise = 10000;
constexpr int kEdges = 24;

using vhdltest::TWave;

std::vector<TWave> Stimulus() {
  TWave ck{"Ck", 0, {}};
  for (int k = 0; k <= kEdges; ++k) {
    ck.Changes.push_back({kFirstRise + k * kPeriod, 1});
    ck.Changes.push_back({kFirstRise + k * kPeriod + kPeriod / 2, 0});
  }
  // A reset pulse over the second edge; inputs change between edges.
  TWave res{"Res", 1, {{25000, 0}, {35000, 1}}};
  TWave a{"A", 0, {}}, e{"E", 0, {}};
  const char* aBits = "110100111011010011101001";
  const char* eBits = "101110010011101100101101";
  for (int k = 0; k < kEdges; ++k) {
    a.Changes.push_back({kFirstRise + k * kPeriod + 5000, aBits[k] - '0'});
    e.Changes.push_back({kFirstRise + k * kPeriod + 5000, eBits[k] - '0'});
  }
  return {ck, res, a, e};
}

class StateMachineSim : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"zelkvhdl", "zelksim"})
      if (!fs::exists(testing_support::ToolsDir() / tool)) GTEST_SKIP() << tool << " not built";
    if (!fs::exists(testing_support::BinaryDir() / "fsm" / "gant")) GTEST_SKIP() << "gant not built";
    if (!testing_support::HaveProgram("ghdl")) GTEST_SKIP() << "ghdl not installed";
    vhdltest::UsePrivateRuntimeFolder(temp.path());
  }
  fs::path Machine(const std::string& name, const std::vector<std::string>& inputs,
                   const std::vector<std::string>& outputs, int stateVars, const std::vector<gant::TChartNode>& nodes) {
    return vhdltest::WriteMachineFile(temp.path(), name, inputs, outputs, stateVars, nodes);
  }

  void RunMachines(bool openInputs);

  testing_support::TTempDir temp;
};

// The circuit of five blocks; with OpenInputs the first toggle block and
// the first ring block have their input left open, which the simulator
// reads at the block's start level (unknown) and the export drives so.
void StateMachineSim::RunMachines(bool openInputs) {
  using fsmtest::Decision;
  using fsmtest::State;
  const fs::path toggle = Machine("toggle", {"A"}, {"Y"}, 1, fsmtest::ToggleChart());
  const fs::path ring =
      Machine("ring", {"E"}, {"P", "Q"}, 2,
              {State("s0", 0, 3, {}, true), State("s1", 1, 2, {0}), State("s2", 2, 0, {1}), Decision("E", 0, 1)});

  // Nets: 0 Ck, 1 Res, 2 A, 3 E, then one per output.
  TCircuitDatabase db;
  simbuild::TCircuitBuilder b(db);
  const std::vector<TWave> waves = Stimulus();
  std::vector<TDigitComp*> switches;
  for (size_t i = 0; i < waves.size(); ++i) {
    switches.push_back(b.Place(kindSwitch, waves[i].Name));
    switches.back()->InitialValue = waves[i].Start;
    b.Join(static_cast<int>(i), switches.back(), 0);
  }
  struct TOut {
    std::string Name;
    TDigitComp* Display;
  };
  std::vector<TOut> outs;
  int net = 4;
  // One output of each block is shown (the builder drops every right-hand
  // pin of a block on the same column): the rings show P and Q by turns.
  auto block = [&](const fs::path& file, int inputNet, int outputSlot, const std::string& prefix) {
    ASSERT_EQ(db.PrepareFSMFile(file.string()), TFSMFileCode::Ready);
    TDigitComp* m = b.Place(kindFSM);
    db.PendingFSM().Free();
    b.Join(0, m, 1);
    b.Join(1, m, 2);
    if (!openInputs || (outs.size() != 0 && outs.size() != 3)) b.Join(inputNet, m, 3);
    const std::string name = prefix + std::to_string(outs.size());
    TDigitComp* d = b.Place(kindBitDisplay, name);
    b.Join(net, m, outputSlot);
    b.Join(net, d, 1);
    ++net;
    outs.push_back({name, d});
  };
  for (int i = 0; i < 3; ++i) block(toggle, 2, 7, "T");
  block(ring, 3, 7, "P");
  block(ring, 3, 8, "Q");
  ASSERT_EQ(db.FSMLibrary().Count(), 2);
  b.Wire();
  ASSERT_TRUE(vhdltest::StoreEdgeSequence(db, switches, waves));
  const fs::path file = temp.path() / "machines.pbs";
  ASSERT_TRUE(db.SaveToFile(file.string()));

  // The export, with gant converting both machines.
  const fs::path folder = temp.path() / "machines_VHDL";
  int status = -1;
  const std::string exportLog = testing_support::RunCommand(
      "'" + (testing_support::ToolsDir() / "zelkvhdl").string() + "' '" + file.string() + "' '" + folder.string() +
          "' --gant '" + (testing_support::BinaryDir() / "fsm" / "gant").string() + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << exportLog;
  EXPECT_NE(exportLog.find("(Info) VHDL code returned from m-Gnt (file: \"toggle.vhd\""), std::string::npos);
  EXPECT_NE(exportLog.find("(Info) VHDL code returned from m-Gnt (file: \"ring.vhd\""), std::string::npos);

  // zelksim: the value of every display at each sample time.
  const int64_t end = kFirstRise + kEdges * kPeriod;
  std::map<int32_t, std::string> nameOf;
  for (const TOut& o : outs) nameOf[TBasicObject::GetIDNumber(o.Display->ID)] = o.Name;
  const vhdltest::TZelksimRun ours(file, end, nameOf);
  ASSERT_EQ(ours.Status(), 0) << ours.Output();

  // GHDL: a bench driving the same stimulus and printing the outputs at
  // the same times.
  std::vector<std::string> outNames;
  for (const TOut& o : outs) outNames.push_back(o.Name);
  std::string theirs;
  const std::vector<vhdltest::TBenchRow> rows =
      vhdltest::RunClockedBench(folder, "toggle.vhd ring.vhd machines.vhd", "machines", waves, outNames,
                                kFirstRise + kPeriod * 3 / 4, kPeriod, kEdges, theirs, status);
  ASSERT_EQ(status, 0) << theirs;

  // Every edge after the reset pulse.
  int compared = 0;
  for (const vhdltest::TBenchRow& row : rows) {
    const int k = row.K;
    const int64_t t = kFirstRise + k * kPeriod + kPeriod * 3 / 4;
    std::string ghdlLine = std::to_string(k), zelkLine = std::to_string(k);
    for (size_t i = 0; i < outs.size(); ++i) {
      ghdlLine += " " + row.Values[i];
      zelkLine += " " + ours.ValueAt(outs[i].Name, t);
    }
    if (k < 2) continue;  // before and during the reset
    EXPECT_EQ(zelkLine, ghdlLine) << "edge " << k << " at " << t << " ps";
    ++compared;
  }
  EXPECT_EQ(compared, kEdges - 2) << theirs;
}

TEST_F(StateMachineSim, GhdlSimulationAgreesWithZelksimAtEveryClockEdge) { RunMachines(false); }

TEST_F(StateMachineSim, BlocksWithAnOpenInputAgreeToo) { RunMachines(true); }

}  // namespace
