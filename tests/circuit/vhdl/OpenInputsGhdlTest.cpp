// Exported circuits with inputs left open simulate in GHDL as in zelksim:
// every flip-flop kind with its preset and clear open (and the latches with
// their enable open too), gates with an open input and a display with its
// input open are drawn with the editing operations, driven by switches with
// stored input sequences, exported by zelkvhdl and simulated by GHDL under
// the same stimulus; after every clock period each display agrees with
// zelksim running the circuit.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ClockedBench.h"
#include "SimCircuitBuilder.h"
#include "TestPaths.h"
#include "Simulator.h"
#include "TransitionStore.h"

namespace {

using namespace zelk;
namespace fs = std::filesystem;

constexpr int64_t kPeriod = 100000;  // ps, long beside the simulator's delays
constexpr int64_t kFirstRise = 50000;
constexpr int kEdges = 12;
// Kernel pins of a flip-flop: preset, clear, clock, Q, not Q, data, second data.
constexpr int32_t kPreset = 1, kClear = 2, kClock = 3, kQ = 4, kNotQ = 5, kData = 6, kSecond = 7;

using vhdltest::TWave;

// Nets 0 Ck, 1 A, 2 B. A and B change while the clock is high and are never
// both 1 (a set-reset latch has no forbidden input).
std::vector<TWave> Stimulus() {
  TWave ck{"Ck", 0, {}};
  for (int k = 0; k <= kEdges; ++k) {
    ck.Changes.push_back({kFirstRise + k * kPeriod, 1});
    ck.Changes.push_back({kFirstRise + k * kPeriod + kPeriod / 2, 0});
  }
  TWave a{"A", 0, {}}, b{"B", 0, {}};
  const char* aBits = "101100100101";
  const char* bBits = "010010011000";
  for (int k = 0; k < kEdges; ++k) {
    a.Changes.push_back({kFirstRise + k * kPeriod + kPeriod / 4, aBits[k] - '0'});
    b.Changes.push_back({kFirstRise + k * kPeriod + kPeriod / 4, bBits[k] - '0'});
  }
  return {ck, a, b};
}

bool IsFlipFlopKind(int kind) { return (kind >= 45 && kind <= 53) || (kind >= 154 && kind <= 158); }

// What is left open on a component of the case.
enum TOpen { opAsync, opAsyncAndClock, opFirstInput, opDisplayInput };

struct TCase {
  int Kind;
  TOpen Open;
};

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  for (int kind = 0; kind < kKindCount; ++kind)
    if (IsFlipFlopKind(kind)) cases.push_back({kind, opAsync});
  // Latches (no edge): the open enable holds them transparent.
  for (int kind : {52, 53, 158}) cases.push_back({kind, opAsyncAndClock});
  for (int kind : {2, 8, 14, 20, 26}) cases.push_back({kind, opFirstInput});  // AND2, NAND2, OR2, NOR2, EXOR2
  cases.push_back({kindBitDisplay, opDisplayInput});
  return cases;
}

class OpenInputsGhdl : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"zelkvhdl", "zelksim"})
      if (!fs::exists(testing_support::ToolsDir() / tool)) GTEST_SKIP() << tool << " not built";
    if (!testing_support::HaveProgram("ghdl")) GTEST_SKIP() << "ghdl not installed";
  }
  testing_support::TTempDir temp;
};

TEST_F(OpenInputsGhdl, ExportedCircuitsWithOpenInputsSimulateAsTheSimulatorDoes) {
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
    std::string Case;
  };
  std::vector<TOut> outs;
  int net = 3;
  auto display = [&](TDigitComp* from, int slot, const std::string& what) {
    const std::string name = "Y" + std::to_string(outs.size());
    TDigitComp* d = b.Place(kindBitDisplay, name);
    if (from) {
      b.Join(net, from, slot);
      b.Join(net, d, 1);
      ++net;
    }
    outs.push_back({name, d, what});
  };
  for (const TCase& c : Cases()) {
    const std::string what = "kind " + std::to_string(c.Kind) + " open " + std::to_string(c.Open);
    if (c.Open == opDisplayInput) {
      display(nullptr, 0, what);
      continue;
    }
    TDigitComp* o = b.Place(c.Kind);
    const TCompPinArray& table = *o->PinTable;
    bool firstInput = true, shown = false;
    for (size_t slot = 0; slot < table.size(); ++slot) {
      const TCompPinRecord& r = table[slot];
      if (r.PinOrdinal <= 0 || r.IsPlaceholder() || !r.HasPosition()) continue;
      const int s = static_cast<int>(slot);
      if (r.Direction == zelk::TPinDirection::pdOutput) {
        // One output shown: the builder drops every right-hand pin on one column.
        if (!shown) display(o, s, what + " pin " + std::string(r.PinName));
        shown = true;
        continue;
      }
      if (IsFlipFlopKind(c.Kind)) {
        if (r.KernelPin == kPreset || r.KernelPin == kClear) continue;
        if (r.KernelPin == kClock) {
          if (c.Open != opAsyncAndClock) b.Join(0, o, s);
        } else if (r.KernelPin == kData) {
          b.Join(1, o, s);
        } else if (r.KernelPin == kSecond) {
          b.Join(2, o, s);
        }
        continue;
      }
      // Gates: the first input open, the others from A.
      if (!firstInput) b.Join(1, o, s);
      firstInput = false;
    }
    (void)kQ;
    (void)kNotQ;
  }
  b.Wire();
  ASSERT_TRUE(vhdltest::StoreEdgeSequence(db, switches, waves));
  const fs::path file = temp.path() / "open_inputs.pbs";
  ASSERT_TRUE(db.SaveToFile(file.string()));

  const fs::path folder = temp.path() / "open_inputs_VHDL";
  int status = -1;
  const std::string exportLog = testing_support::RunCommand(
      "'" + (testing_support::ToolsDir() / "zelkvhdl").string() + "' '" + file.string() + "' '" + folder.string() +
          "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << exportLog;

  const int64_t end = kFirstRise + kEdges * kPeriod;
  std::map<int32_t, std::string> nameOf;
  for (const TOut& o : outs) nameOf[TBasicObject::GetIDNumber(o.Display->ID)] = o.Name;
  const vhdltest::TZelksimRun ours(file, end, nameOf);
  ASSERT_EQ(ours.Status(), 0) << ours.Output();

  // GHDL: the same stimulus, every display printed just before each rising edge.
  constexpr int64_t kSample = kPeriod * 9 / 10;
  std::vector<std::string> outNames;
  for (const TOut& o : outs) outNames.push_back(o.Name);
  std::string theirs;
  const std::vector<vhdltest::TBenchRow> rows =
      vhdltest::RunClockedBench(folder, "Components.vhd open_inputs.vhd", "open_inputs", waves, outNames,
                                kFirstRise + kSample, kPeriod, kEdges, theirs, status);
  ASSERT_EQ(status, 0) << theirs;

  int compared = 0;
  for (const vhdltest::TBenchRow& row : rows) {
    const int k = row.K;
    const int64_t t = kFirstRise + k * kPeriod + kSample;
    for (size_t i = 0; i < outs.size(); ++i) {
      const TOut& o = outs[i];
      // Before the first edge a flip-flop has not been clocked in either.
      if (k < 1) continue;
      EXPECT_EQ(ours.ValueAt(o.Name, t), row.Values[i]) << o.Case << " (" << o.Name << ") after edge " << k;
    }
    ++compared;
  }
  EXPECT_EQ(compared, kEdges) << theirs;
}

}  // namespace
