// Exported circuits with inputs left open simulate in GHDL as in zelksim.
// The first test: every flip-flop kind with its preset and clear open (and
// the latches with their enable open too), gates with an open input and a
// display with its input open, drawn with the editing operations, driven by
// switches with stored input sequences, exported by zelkvhdl and simulated
// by GHDL under the same stimulus; after every clock period each display
// agrees with zelksim running the circuit.  Then one-part circuits of every
// kind the export takes with each input left open in turn, and random
// circuits with open inputs, in batches: several circuits built with the
// simulator's bench (drawing hundreds of parts with the editing operations
// takes minutes), exported and run in the timing mode as zelksim runs a
// file, and one GHDL bench for all of them.  The last batches need no open
// input: flip-flops with preset and clear active together and counters
// whose up/down input turns between edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/database/AuxData.h"
#include "tests/circuit/vhdl/ClockedBenchTestKit.h"
#include "tests/common/RecordingHost.h"
#include "tests/circuit/simulation/SimTestKit.h"
#include "circuit/simulation/Counters.h"
#include "circuit/simulation/FlipFlops.h"
#include "circuit/simulation/KindDevices.h"
#include "circuit/simulation/ShiftRegisters.h"
#include "tests/circuit/simulation/SimCircuitTestKit.h"
#include "tests/common/TestPaths.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/vhdl/VHDLExport.h"
#include "circuit/vhdl/VHDLTemplates.h"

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
      if (r.Direction == zelk::TPinDirection::Output) {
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
  const std::string exportLog =
      testing_support::RunCommand("'" + (testing_support::ToolsDir() / "zelkvhdl").string() + "' '" + file.string() +
                                      "' '" + folder.string() + "' 2>&1",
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

// ---------------------------------------------------------------- batches

// The stimulus of the batches: a period long beside the simulator's delays,
// both clock edges early in it, every other input changing after the
// sample, so that a chain of gates settles before the next edge.
constexpr int64_t kBatchPeriod = 200000;
constexpr int kBatchPeriods = 24;
constexpr int64_t kBatchChange = kBatchPeriod * 7 / 10;
constexpr int64_t kBatchSample = kBatchPeriod * 6 / 10;

// What the batch stimulus lets happen besides data and loads.
struct TBatchControls {
  // Presets active while clears are (a second pair L3, L4 too).
  bool PresetWithClear = false;
  // U0 and U1 change between clock edges instead of holding 0 and 1.
  bool TurningUpDown = false;
};

// Eight data inputs, three active-low controls (L0 for presets, L1 for
// clears and resets, never active together unless asked, L1 active at the
// first edge; L2 for loads), and the two levels an up/down input is held
// at unless asked to turn.
std::vector<TWave> BatchStimulus(uint32_t seed, TBatchControls controls = {}) {
  std::mt19937 random(seed);
  std::vector<TWave> waves;
  TWave ck{"Ck", 0, {}};
  for (int k = 1; k <= kBatchPeriods; ++k) {
    ck.Changes.push_back({k * kBatchPeriod, 1});
    ck.Changes.push_back({k * kBatchPeriod + kBatchPeriod / 2, 0});
  }
  waves.push_back(ck);
  // Level j holds from the change before edge j to the change after it.
  auto levels = [&](const std::string& name, const std::vector<int>& v) {
    TWave w{name, v[0], {}};
    for (int j = 1; j <= kBatchPeriods; ++j)
      if (v[static_cast<size_t>(j)] != v[static_cast<size_t>(j - 1)])
        w.Changes.push_back({(j - 1) * kBatchPeriod + kBatchChange, v[static_cast<size_t>(j)]});
    waves.push_back(w);
  };
  std::vector<int> v(kBatchPeriods + 1);
  for (int d = 0; d < 8; ++d) {
    for (int& x : v) x = static_cast<int>(random() % 2);
    levels("D" + std::to_string(d), v);
  }
  std::vector<int> clear(kBatchPeriods + 1), preset(kBatchPeriods + 1), load(kBatchPeriods + 1);
  for (int j = 0; j <= kBatchPeriods; ++j) {
    clear[static_cast<size_t>(j)] = j <= 1 ? 0 : random() % 6 != 0;
    preset[static_cast<size_t>(j)] = clear[static_cast<size_t>(j)] == 0 || random() % 6 != 0;
    load[static_cast<size_t>(j)] = random() % 3 != 0;
  }
  if (controls.PresetWithClear)
    for (int j = 0; j <= kBatchPeriods; ++j) preset[static_cast<size_t>(j)] = random() % 4 != 0;
  levels("L0", preset);
  levels("L1", clear);
  levels("L2", load);
  if (controls.TurningUpDown) {
    for (const char* name : {"U0", "U1"}) {
      for (int& x : v) x = static_cast<int>(random() % 2);
      levels(name, v);
    }
  } else {
    waves.push_back({"U0", 0, {}});
    waves.push_back({"U1", 1, {}});
  }
  if (controls.PresetWithClear) {
    for (int j = 0; j <= kBatchPeriods; ++j) {
      preset[static_cast<size_t>(j)] = random() % 3 != 0;
      clear[static_cast<size_t>(j)] = j == 0 ? 0 : random() % 3 != 0;
    }
    levels("L3", preset);
    levels("L4", clear);
  }
  return waves;
}

// Index of a wave by name.
size_t WaveIndex(const std::vector<TWave>& waves, const std::string& name) {
  for (size_t i = 0; i < waves.size(); ++i)
    if (waves[i].Name == name) return i;
  ADD_FAILURE() << "no wave " << name;
  return 0;
}

bool IsBusKind(int kind) {
  const auto records = CatalogPinRecords(kind);
  return std::any_of(records.begin(), records.end(), [](const TCompPinRecord& r) { return r.Width > 1; });
}

// The kinds the export turns into templates, plain versions (the bus
// versions share templates and devices) but the boards.
std::vector<int> ExportedKinds() {
  std::vector<int> kinds;
  for (int kind = 0; kind < kKindCount; ++kind)
    if (kind != kindVEX8 && !GetVHDLTemplateName(kind).empty() && !IsBusKind(kind)) kinds.push_back(kind);
  return kinds;
}

// What an input of a kind is wired to.
enum TPinUse { puClock, puPreset, puClear, puLoad, puUpDown, puSetReset, puFree };

TPinUse PinUse(int kind, const TCompPinRecord& r) {
  if (kind == kindTimer) {
    if (r.PinName == "Ck") return puClock;
    return r.PinName == "!Res" ? puClear : puFree;
  }
  const TKindDevice d = KindDeviceOf(kind);
  const int32_t role = r.KernelPin;
  switch (d.Model) {
    case TDeviceModel::FlipFlop:
      if (role == fpPreset) return puPreset;
      if (role == fpClear) return puClear;
      if (role == fpClock) return puClock;
      // The SR flip-flop without gate takes any glitch on S or R.
      return static_cast<TFlipFlopTrigger>(d.Variant) == TFlipFlopTrigger::Asynch ? puSetReset : puFree;
    case TDeviceModel::Counter:
      if (role == crClock) return puClock;
      if (role == crClear) return puClear;
      if (role == crLoad) return puLoad;
      return role == crUpDown ? puUpDown : puFree;
    case TDeviceModel::ShiftRegister:
      if (role == srClock) return puClock;
      if (role == srClear) return puClear;
      return role == srLoad ? puLoad : puFree;
    default:
      return puFree;
  }
}

// The wave a control input is driven by (up/down held at Up), or "" for
// an input that takes data.
std::string ControlWave(TPinUse use, bool up) {
  switch (use) {
    case puClock:
      return "Ck";
    case puPreset:
      return "L0";
    case puClear:
      return "L1";
    case puLoad:
      return "L2";
    case puUpDown:
      return up ? "U1" : "U0";
    default:
      return "";
  }
}

// Pins of a kind with a port, in slot order; inputs or outputs.
std::vector<int> PortSlots(int kind, bool outputs) {
  std::vector<int> slots;
  const auto records = CatalogPinRecords(kind);
  for (size_t i = 0; i < records.size(); ++i) {
    const TCompPinRecord& r = records[i];
    if (r.PinOrdinal <= 0 || r.IsPlaceholder() || !r.HasPosition()) continue;
    if ((r.Direction == TPinDirection::Output) == outputs) slots.push_back(static_cast<int>(i));
  }
  return slots;
}

// The line of a pin of a parallel port ("P7", "Q12"), -1 for other pins.
int LineOf(const TCompPinRecord& r) {
  const std::string name(r.PinName);
  if (name.size() < 2 || (name[0] != 'P' && name[0] != 'Q') || name[1] < '0' || name[1] > '9') return -1;
  return std::stoi(name.substr(1));
}

// Of the outputs of a wide port (Q of 16 and 32 bits) only the first two,
// the middle and the last are shown: the templates treat every line alike,
// and the narrow kinds show them all.
bool ShownLine(int kind, const TCompPinRecord& r) {
  const int line = LineOf(r);
  if (line < 0) return true;
  int lines = 0;
  for (const TCompPinRecord& o : CatalogPinRecords(kind))
    if (o.PinOrdinal > 0 && o.Direction == r.Direction && LineOf(o) >= 0) ++lines;
  return lines <= 8 || line == 0 || line == 1 || line == lines / 2 || line == lines - 1;
}

// One circuit of a batch, built by hand with the simulator's bench: the
// shared switches, then components, each output shown on a bit display of
// its own.
class TBatchCircuit {
 public:
  TBatchCircuit(const std::vector<TWave>& waves, std::string name) : Name(std::move(name)), waves_(waves) {
    // Open clears and loads warn at every edge: many parts together pass
    // the limit of 500 warnings at which the window would stop the run.
    bench_.messages.Limit = INT32_MAX;
    for (const TWave& w : waves) switches_.push_back(bench_.Add(kindSwitch, w.Name, w.Start));
    nets_.resize(waves.size());
    for (size_t i = 0; i < waves.size(); ++i) nets_[i].push_back({switches_[i], 0});
  }
  // The simulator takes 255 displays and 1024 kernel objects.
  bool Full(int moreOutputs, int moreObjects) const {
    return static_cast<int>(Outputs.size()) + moreOutputs > 240 || objects_ + moreObjects > 900;
  }
  TDigitComp* Place(int kind) {
    TDigitComp* c = bench_.Add(kind);
    if (kind == kindTimer) dynamic_cast<TIntTimerData&>(*c->AuxData).Period() = 3;
    ++objects_;
    return c;
  }
  // Joins a pin to a switch.
  void ToWave(TDigitComp* c, int slot, const std::string& wave) { nets_[WaveIndex(waves_, wave)].push_back({c, slot}); }
  // The net of an output pin, made on first use.
  size_t NetOf(TDigitComp* c, int slot) {
    const auto key = std::make_pair(c, slot);
    const auto found = outputNets_.find(key);
    if (found != outputNets_.end()) return found->second;
    nets_.push_back({{c, slot}});
    outputNets_[key] = nets_.size() - 1;
    ++objects_;
    return nets_.size() - 1;
  }
  void ToNet(TDigitComp* c, int slot, size_t net) { nets_[net].push_back({c, slot}); }
  // A display on an output pin.
  void Show(TDigitComp* c, int slot, const std::string& what) {
    const std::string name = "Y" + std::to_string(Outputs.size());
    TDigitComp* d = bench_.Add(kindBitDisplay, name);
    nets_[NetOf(c, slot)].push_back({d, 1});
    objects_ += 2;
    Outputs.push_back({name, d, what});
  }

  // Makes the nets and writes the VHDL into Folder as the export does;
  // false when it did not.
  bool Export(const std::filesystem::path& folder) {
    for (const auto& pins : nets_) {
      if (pins.size() < 2) continue;
      TNetRecord& net = bench_.Net({});
      for (const auto& [c, slot] : pins) simtest::TBench::AddMember(net, *c, bench_.db.MakePinID(*c, slot));
    }
    testing_support::TRecordingHost host;
    TVHDLExport exporter(host);
    exporter.InitConversion(bench_.db, {.ProjectFolder = folder.parent_path().string() + "/",
                                        .CircuitFileName = Name + ".pbs",
                                        .CircuitName = Name,
                                        .VHDLFolder = folder.string()});
    exporter.StartConversion();
    exporter.RunToEnd();
    EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty()) << Name;
    return std::filesystem::exists(folder / (Name + ".vhd"));
  }

  // Runs the simulator in the timing mode as zelksim does, the switches'
  // waves on their tracks, to End.
  void Simulate(int64_t end) {
    bench_.sim.CompileNetwork();
    std::vector<TTrackMaskRecord> masks;
    for (size_t i = 0; i < bench_.sim.ObservedList.size(); ++i)
      masks.push_back({static_cast<int32_t>(i), ~uint64_t{0}});
    bench_.store.CreateTracks(&bench_.sim.ObservedList, masks);
    for (int i = 0; i < bench_.store.GroupCount(); ++i) bench_.store.InitTracks(i, TTrackInit::New);
    for (size_t i = 0; i < waves_.size(); ++i)
      for (const auto& [t, v] : waves_[i].Changes)
        bench_.store.Track(switches_[i]->ObservedIndex, 0)->AddInputTransition(static_cast<uint8_t>(v), t);
    bench_.sim.ApplyInitialValues(TSimulator::TInitialValues::Inputs);
    bench_.sim.EndTime = end;
    TStopState stop = bench_.sim.StartSimulationTiming();
    if (stop == TStopState::None) stop = bench_.sim.ContinueSimulationTiming();
    EXPECT_EQ(stop, TStopState::None) << Name << " stopped at " << bench_.sim.StartTime;
  }

  // The level display D showed at time T ("X" before its first change).
  std::string LevelAt(const TDigitComp* d, int64_t t) const {
    const TSignalList* track = bench_.store.Track(d->ObservedIndex, 0);
    std::string v = "X";
    for (int64_t k = 0; track && k < track->Count() && track->EntryTime(k) <= t; ++k) {
      if (track->EntryTime(k) < 0) continue;
      switch (static_cast<int>(track->EntryCode(k))) {
        case tvLow:
          v = "0";
          break;
        case tvHigh:
          v = "1";
          break;
        case tvHighZ:
          v = "Z";
          break;
        default:
          v = "X";
          break;
      }
    }
    return v;
  }

  struct TShown {
    std::string Name;
    TDigitComp* Display;
    std::string What;
  };
  std::string Name;
  std::vector<TShown> Outputs;

 private:
  const std::vector<TWave>& waves_;
  simtest::TBench bench_;
  std::vector<TDigitComp*> switches_;
  std::vector<std::vector<std::pair<TDigitComp*, int>>> nets_;
  std::map<std::pair<TDigitComp*, int>, size_t> outputNets_;
  int objects_ = 0;
};

// A GHDL level as zelksim writes it (GHDL's uninitialised 'U' is the
// simulator's unknown).
std::string AsSimulatorLevel(const std::string& v) { return v == "0" || v == "1" || v == "Z" ? v : "X"; }

// Exports and simulates every circuit, runs one GHDL bench over all of
// them and compares every display after every clock period.  Answers the
// descriptions of the displays that differ, with their first difference.
std::vector<std::string> RunBatch(std::vector<std::unique_ptr<TBatchCircuit>>& circuits,
                                  const std::vector<TWave>& waves, const std::filesystem::path& folder) {
  std::vector<std::string> units, tops, differences;
  std::vector<vhdltest::TBenchEntity> entities;
  for (auto& c : circuits) {
    const std::filesystem::path out = folder / (c->Name + "_VHDL");
    if (!c->Export(out)) return {c->Name + ": export failed"};
    units.push_back((out / "Components.vhd").string());
    tops.push_back((out / (c->Name + ".vhd")).string());
    vhdltest::TBenchEntity entity{c->Name, {}};
    for (const auto& o : c->Outputs) entity.Outputs.push_back(o.Name);
    entities.push_back(entity);
    c->Simulate((kBatchPeriods + 1) * kBatchPeriod);
  }
  // The components files first: each holds the templates its circuit uses.
  units.insert(units.end(), tops.begin(), tops.end());
  std::string output;
  int status = -1;
  const auto rows = vhdltest::RunClockedBench(folder, units, entities, waves, kBatchPeriod + kBatchSample, kBatchPeriod,
                                              kBatchPeriods, output, status);
  EXPECT_EQ(status, 0) << output.substr(0, 3000);
  for (size_t e = 0; e < circuits.size(); ++e) {
    EXPECT_EQ(rows[e].size(), static_cast<size_t>(kBatchPeriods)) << circuits[e]->Name << "\n"
                                                                  << output.substr(0, 3000);
    for (size_t i = 0; i < circuits[e]->Outputs.size(); ++i) {
      const auto& o = circuits[e]->Outputs[i];
      for (const vhdltest::TBenchRow& row : rows[e]) {
        const int64_t t = (row.K + 1) * kBatchPeriod + kBatchSample;
        const std::string ours = circuits[e]->LevelAt(o.Display, t);
        const std::string theirs = AsSimulatorLevel(row.Values[i]);
        if (ours != theirs) {
          differences.push_back(o.What + ": after edge " + std::to_string(row.K + 1) + " simulator " + ours +
                                ", GHDL " + theirs);
          break;
        }
      }
    }
  }
  return differences;
}

std::string FirstLines(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < count; ++i) text += lines[i] + "\n";
  if (lines.size() > count) text += "... " + std::to_string(lines.size() - count) + " more\n";
  return text;
}

TEST_F(OpenInputsGhdl, EveryKindWithEachInputOpenSimulatesAsTheSimulatorDoes) {
  const std::vector<TWave> waves = BatchStimulus(55);
  std::vector<std::unique_ptr<TBatchCircuit>> batches;
  int cases = 0;
  for (int kind : ExportedKinds()) {
    const auto records = CatalogPinRecords(kind);
    const std::vector<int> inputs = PortSlots(kind, false), outputs = PortSlots(kind, true);
    for (int open : inputs) {
      const TCompPinRecord& openPin = records[static_cast<size_t>(open)];
      // The outputs shown, and the one of the open data line.
      std::vector<int> shown;
      for (int slot : outputs) {
        const TCompPinRecord& r = records[static_cast<size_t>(slot)];
        if (ShownLine(kind, r) || (LineOf(r) >= 0 && LineOf(r) == LineOf(openPin))) shown.push_back(slot);
      }
      const int objects = 1 + 2 * static_cast<int>(shown.size());
      if (batches.empty() || batches.back()->Full(static_cast<int>(shown.size()), objects))
        batches.push_back(std::make_unique<TBatchCircuit>(waves, "open_kinds_" + std::to_string(batches.size())));
      TBatchCircuit& circuit = *batches.back();
      TDigitComp* c = circuit.Place(kind);
      int data = cases * 3;
      for (int slot : inputs) {
        if (slot == open) continue;
        const std::string control = ControlWave(PinUse(kind, records[static_cast<size_t>(slot)]), cases % 2);
        circuit.ToWave(c, slot, control.empty() ? "D" + std::to_string(data++ % 8) : control);
      }
      const std::string what = "kind " + std::to_string(kind) + " (" +
                               std::string(ComponentLabels[static_cast<size_t>(kind)].DisplayName) + ") open " +
                               std::string(openPin.PinName);
      for (int slot : shown)
        circuit.Show(c, slot, what + ", output " + std::string(records[static_cast<size_t>(slot)].PinName));
      ++cases;
    }
  }
  const std::vector<std::string> differences = RunBatch(batches, waves, temp.path());
  EXPECT_TRUE(differences.empty()) << differences.size() << " outputs differ:\n" << FirstLines(differences, 60);
}

// Random circuits of the exported kinds, each input open with a chance of
// one in twenty, else wired to a switch or to an output of a component
// placed before it (no loops).  Inputs that take an edge or act at once
// (clocks, presets, clears, loads, the set and reset of the SR flip-flop)
// come from switches only, as the simulator's delays would otherwise make
// glitches GHDL does not have; up/down inputs are held still.
TEST_F(OpenInputsGhdl, RandomCircuitsWithOpenInputsSimulateAsTheSimulatorDoes) {
  constexpr int kCircuits = 150;
  constexpr int kParts = 10;
  const std::vector<TWave> waves = BatchStimulus(4655);
  const std::vector<int> kinds = ExportedKinds();
  std::mt19937 random(20240555);
  std::vector<std::unique_ptr<TBatchCircuit>> batches;
  for (int n = 0; n < kCircuits; ++n) {
    // A circuit of kParts parts, every part showing its outputs; several
    // circuits share one batch.
    std::vector<int> parts;
    int outputs = 0;
    for (int p = 0; p < kParts; ++p) {
      parts.push_back(kinds[random() % kinds.size()]);
      for (int slot : PortSlots(parts.back(), true))
        if (ShownLine(parts.back(), CatalogPinRecords(parts.back())[static_cast<size_t>(slot)])) ++outputs;
    }
    if (batches.empty() || batches.back()->Full(outputs, kParts + 2 * outputs))
      batches.push_back(std::make_unique<TBatchCircuit>(waves, "random_" + std::to_string(batches.size())));
    TBatchCircuit& circuit = *batches.back();
    std::vector<std::pair<TDigitComp*, int>> sources;  // earlier outputs
    for (size_t p = 0; p < parts.size(); ++p) {
      const int kind = parts[p];
      const auto records = CatalogPinRecords(kind);
      TDigitComp* c = circuit.Place(kind);
      std::string opened;
      for (int slot : PortSlots(kind, false)) {
        const TCompPinRecord& r = records[static_cast<size_t>(slot)];
        if (random() % 20 == 0) {
          opened += " " + std::string(r.PinName);
          continue;
        }
        const TPinUse use = PinUse(kind, r);
        const std::string control = use == puUpDown ? ControlWave(use, random() % 2) : ControlWave(use, true);
        if (!control.empty()) {
          circuit.ToWave(c, slot, control);
        } else if (use == puSetReset) {
          circuit.ToWave(c, slot, "D" + std::to_string(random() % 8));
        } else {
          const size_t pick = random() % (8 + sources.size());
          if (pick < 8)
            circuit.ToWave(c, slot, "D" + std::to_string(pick));
          else
            circuit.ToNet(c, slot, circuit.NetOf(sources[pick - 8].first, sources[pick - 8].second));
        }
      }
      const std::string what = "random circuit " + std::to_string(n) + ", part " + std::to_string(p) + " kind " +
                               std::to_string(kind) + " (open:" + (opened.empty() ? " none" : opened) + ")";
      for (int slot : PortSlots(kind, true)) {
        const TCompPinRecord& r = records[static_cast<size_t>(slot)];
        sources.push_back({c, slot});
        if (ShownLine(kind, r)) circuit.Show(c, slot, what + ", output " + std::string(r.PinName));
      }
    }
  }
  const std::vector<std::string> differences = RunBatch(batches, waves, temp.path());
  EXPECT_TRUE(differences.empty()) << differences.size() << " outputs differ:\n" << FirstLines(differences, 60);
}

// Random circuits of D and E flip-flops whose presets and clears are at
// times active together, and of counters whose up/down input turns between
// clock edges (from a switch or from another part's output) and whose
// terminal count feeds the next part, with gates and multiplexers between
// them; every input wired.  The simulator takes a counter's direction for
// its terminal count only when the counter clears, loads or counts, and
// makes both outputs of a flip-flop unknown while preset and clear are
// both active: the export must do the same.
TEST_F(OpenInputsGhdl, RandomFlipFlopAndCounterCircuitsSimulateAsTheSimulatorDoes) {
  constexpr int kCircuits = 80;
  constexpr int kParts = 10;
  const std::vector<TWave> waves = BatchStimulus(8055, {.PresetWithClear = true, .TurningUpDown = true});
  std::vector<int> stored, glue;
  for (int kind : ExportedKinds()) {
    const std::string name = GetVHDLTemplateName(kind);
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (starts("VHDL_FF_D_") || starts("VHDL_FF_E_") || starts("VHDL_COUNTER_"))
      stored.push_back(kind);
    else if (name == "VHDL_AND2" || name == "VHDL_OR2" || name == "VHDL_EXOR2" || name == "VHDL_NOT" ||
             name == "VHDL_MUX_2_1")
      glue.push_back(kind);
  }
  ASSERT_FALSE(stored.empty());
  ASSERT_FALSE(glue.empty());
  std::mt19937 random(20240070);
  std::vector<std::unique_ptr<TBatchCircuit>> batches;
  for (int n = 0; n < kCircuits; ++n) {
    // Two of three parts store (flip-flops and counters alike), the others
    // join them.
    std::vector<int> parts;
    int outputs = 0;
    for (int p = 0; p < kParts; ++p) {
      const std::vector<int>& from = random() % 3 != 0 ? stored : glue;
      parts.push_back(from[random() % from.size()]);
      for (int slot : PortSlots(parts.back(), true))
        if (ShownLine(parts.back(), CatalogPinRecords(parts.back())[static_cast<size_t>(slot)])) ++outputs;
    }
    if (batches.empty() || batches.back()->Full(outputs, kParts + 2 * outputs))
      batches.push_back(std::make_unique<TBatchCircuit>(waves, "stored_" + std::to_string(batches.size())));
    TBatchCircuit& circuit = *batches.back();
    std::vector<std::pair<TDigitComp*, int>> sources;         // earlier outputs
    std::vector<std::pair<TDigitComp*, int>> terminalCounts;  // not yet feeding a part
    for (size_t p = 0; p < parts.size(); ++p) {
      const int kind = parts[p];
      const auto records = CatalogPinRecords(kind);
      TDigitComp* c = circuit.Place(kind);
      auto fromData = [&](int slot) {
        if (!terminalCounts.empty()) {
          circuit.ToNet(c, slot, circuit.NetOf(terminalCounts.back().first, terminalCounts.back().second));
          terminalCounts.pop_back();
          return;
        }
        const size_t pick = random() % (8 + sources.size());
        if (pick < 8)
          circuit.ToWave(c, slot, "D" + std::to_string(pick));
        else
          circuit.ToNet(c, slot, circuit.NetOf(sources[pick - 8].first, sources[pick - 8].second));
      };
      for (int slot : PortSlots(kind, false)) {
        const TPinUse use = PinUse(kind, records[static_cast<size_t>(slot)]);
        const bool second = random() % 2;
        switch (use) {
          case puPreset:
            circuit.ToWave(c, slot, second ? "L3" : "L0");
            break;
          case puClear:
            circuit.ToWave(c, slot, second ? "L4" : "L1");
            break;
          case puUpDown:
            // The direction turns with a switch or with another part.
            if (random() % 2 == 0 || (sources.empty() && terminalCounts.empty()))
              circuit.ToWave(c, slot, second ? "U1" : "U0");
            else
              fromData(slot);
            break;
          case puFree:
          case puSetReset:
            fromData(slot);
            break;
          default:
            circuit.ToWave(c, slot, ControlWave(use, true));
            break;
        }
      }
      const std::string what = "circuit " + std::to_string(n) + ", part " + std::to_string(p) + " kind " +
                               std::to_string(kind) + " (" +
                               std::string(ComponentLabels[static_cast<size_t>(kind)].DisplayName) + ")";
      for (int slot : PortSlots(kind, true)) {
        const TCompPinRecord& r = records[static_cast<size_t>(slot)];
        sources.push_back({c, slot});
        if (r.PinName == "Tc") terminalCounts.push_back({c, slot});
        if (ShownLine(kind, r)) circuit.Show(c, slot, what + ", output " + std::string(r.PinName));
      }
    }
  }
  const std::vector<std::string> differences = RunBatch(batches, waves, temp.path());
  std::set<std::string> circuits;
  for (const std::string& d : differences) circuits.insert(d.substr(0, d.find(',')));
  EXPECT_TRUE(differences.empty()) << circuits.size() << " of " << kCircuits << " circuits differ, "
                                   << differences.size() << " outputs:\n"
                                   << FirstLines(differences, 60);
}

}  // namespace
