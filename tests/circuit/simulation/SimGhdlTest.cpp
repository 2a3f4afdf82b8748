// Whole circuits against GHDL: random gate circuits with switches and
// one-bit displays are built through the database's editing operations,
// their input sequences stored and the circuit saved as a circuit file; the
// zelksim driver runs the timing mode on the file, and GHDL simulates the
// same netlist written as VHDL with std_logic and transport delays (5000 ps
// to high, 4000 ps otherwise, the simulator's standard delays).  Every
// transition of every gate output must agree.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/circuit/simulation/SimCircuitTestKit.h"
#include "tests/circuit/simulation/SimTestKit.h"
#include "tests/common/TestPaths.h"

namespace simtest {
namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;

// A seed determines a netlist, and that one netlist feeds both simulations: SaveCircuit turns it
// into a circuit file, VhdlText into a test bench. Both outputs are then reduced to the same form,
// a list of value changes per gate name, and compared for equality. What holds the two sides
// together is the net numbering, which NetName turns into signal names, and the display numbers
// SaveCircuit returns, which lead the driver's output back to those names.
constexpr int64_t kRise = 5000, kFall = 4000;

// Describes one gate twice: SaveCircuit places Kind, while VhdlText writes Op and Invert. The two
// must mean the same function, or the comparison fails without a simulator being at fault.
struct TGate {
  int Kind;
  std::string Op;  // "and", "or", "xor", "not", "buf"
  bool Invert;
  std::vector<int> Inputs;  // net numbers
};

// Nets are numbered with the inputs first, then one output per gate, so gate g drives net Inputs +
// g. With 3 inputs, net 2 is an input and net 3 is the output of gate 0.
struct TNetlist {
  int Inputs = 0;
  std::vector<TGate> Gates;
  std::vector<std::vector<std::pair<int64_t, int>>> Waves;  // per input: (0, start), then its edges
  int64_t End = 0;
};

TNetlist RandomNetlist(unsigned seed) {
  std::mt19937 rng(seed);
  TNetlist n;
  n.Inputs = 2 + static_cast<int>(rng() % 4);
  const int gates = 6 + static_cast<int>(rng() % 19);
  // Indexed by the same number that is added to the family's first kind, so kind and input count
  // stay in step: family 2 with which = 3 gives kind 17, an OR with 5 inputs.
  static const int kInputCounts[] = {2, 3, 4, 5, 6, 8};
  for (int g = 0; g < gates; ++g) {
    TGate gate;
    const int family = static_cast<int>(rng() % 7);
    const int which = static_cast<int>(rng() % 6);
    int inputs = kInputCounts[which];
    switch (family) {
      case 0:
        gate = {2 + which, "and", false, {}};
        break;
      case 1:
        gate = {8 + which, "and", true, {}};
        break;
      case 2:
        gate = {14 + which, "or", false, {}};
        break;
      case 3:
        gate = {20 + which, "or", true, {}};
        break;
      case 4:
        gate = {26 + which, "xor", false, {}};
        break;
      case 5:
        gate = {kindNot, "not", false, {}}, inputs = 1;
        break;
      default:
        gate = {kindBuffer, "buf", false, {}}, inputs = 1;
        break;
    }
    // Only the inputs and the gates before g can be chosen, so the netlist has no feedback loops.
    // The same net may be drawn more than once for a gate.
    const int available = n.Inputs + g;
    for (int k = 0; k < inputs; ++k) {
      // Prefer recent nets so that paths get long and changes meet in the gates.
      const int span = std::min(available, 6);
      gate.Inputs.push_back(rng() % 3 == 0 ? static_cast<int>(rng() % available)
                                           : available - 1 - static_cast<int>(rng() % span));
    }
    n.Gates.push_back(gate);
  }
  // Edges on whole nanoseconds, so that they often meet gate changes.
  for (int i = 0; i < n.Inputs; ++i) {
    std::vector<std::pair<int64_t, int>> wave;
    int value = static_cast<int>(rng() % 2);
    wave.emplace_back(0, value);
    int64_t t = 0;
    const int edges = 5 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edges; ++e) {
      // Steps of 3 to 32 ns keep the times of a wave strictly ascending, as the VHDL waveform
      // needs.
      t += 1000 * (3 + static_cast<int64_t>(rng() % 30));
      value = 1 - value;
      wave.emplace_back(t, value);
    }
    // Leaves time for the last edge to pass through the longest possible path: 24 gates at 5000 ps
    // are 120000 ps, less than the 200000 added.
    n.End = std::max(n.End, t + 200000);
    n.Waves.push_back(wave);
  }
  return n;
}

std::string NetName(const TNetlist& n, int net) {
  return net < n.Inputs ? "i" + std::to_string(net) : "g" + std::to_string(net - n.Inputs);
}

std::string VhdlText(const TNetlist& n) {
  std::ostringstream out;
  out << "library ieee;\nuse ieee.std_logic_1164.all;\nuse std.textio.all;\n\nentity tb is\nend entity;\n\n"
         "architecture sim of tb is\n";
  const int nets = n.Inputs + static_cast<int>(n.Gates.size());
  for (int s = 0; s < nets; ++s) out << "  signal " << NetName(n, s) << " : std_logic;\n";
  out << "  function img(v : std_logic) return character is\n  begin\n    case v is\n"
         "      when '0' => return '0';\n      when '1' => return '1';\n      when 'Z' => return 'Z';\n"
         "      when others => return 'X';\n    end case;\n  end function;\nbegin\n";
  for (int i = 0; i < n.Inputs; ++i) {
    out << "  " << NetName(n, i) << " <= transport ";
    // All edges go into a single assignment, for example '0' after 0 ps, '1' after 7000 ps. A
    // second assignment to the signal from another statement would be a second driver.
    for (size_t e = 0; e < n.Waves[static_cast<size_t>(i)].size(); ++e) {
      const auto& [t, v] = n.Waves[static_cast<size_t>(i)][e];
      out << (e ? ", " : "") << "'" << v << "' after " << t << " ps";
    }
    out << ";\n";
  }
  for (size_t g = 0; g < n.Gates.size(); ++g) {
    const TGate& gate = n.Gates[g];
    std::string expr, sensitivity;
    for (size_t k = 0; k < gate.Inputs.size(); ++k) {
      const std::string in = NetName(n, gate.Inputs[k]);
      expr += (k ? " " + gate.Op + " " : "") + in;
      // A net used twice is listed once here but stays twice in the expression, where it matters
      // for xor. The blank before and the comma or end after the name keep g1 from being found in
      // g10.
      if (sensitivity.find(" " + in + ",") == std::string::npos && !sensitivity.ends_with(" " + in))
        sensitivity += (sensitivity.empty() ? " " : ", ") + in;
    }
    if (gate.Op == "not") expr = "not " + NetName(n, gate.Inputs[0]);
    if (gate.Op == "buf") expr = "to_x01(" + NetName(n, gate.Inputs[0]) + ")";
    // The inversion goes around the whole expression because VHDL does not allow nand or nor to be
    // chained over more than two operands.
    if (gate.Invert) expr = "not (" + expr + ")";
    const std::string self = NetName(n, n.Inputs + static_cast<int>(g));
    // An unknown result takes the fall delay too. A later assignment drops pending ones at or
    // after its own time: a rise computed at 10000 is due at 15000, and a fall computed at 11000,
    // also due at 15000, replaces it.
    out << "  p_" << self << " : process (" << sensitivity << ")\n    variable v : std_logic;\n  begin\n"
        << "    v := " << expr << ";\n    if v = '1' then\n      " << self << " <= transport v after " << kRise
        << " ps;\n    else\n      " << self << " <= transport v after " << kFall << " ps;\n    end if;\n"
        << "  end process;\n";
  }
  for (size_t g = 0; g < n.Gates.size(); ++g) {
    const std::string s = NetName(n, n.Inputs + static_cast<int>(g));
    // Waiting before writing means that the starting value is not printed, only events, as in
    // "15000 g2 1".
    out << "  m_" << s << " : process\n    variable l : line;\n  begin\n    wait on " << s << ";\n"
        << "    write(l, integer'image(now / 1 ps) & \" " << s << " \" & img(" << s << "));\n"
        << "    writeline(output, l);\n  end process;\n";
  }
  out << "end architecture;\n";
  return out.str();
}

// Per net: the values it took, from unknown, each with its time; a repeated
// value is no change.
using TChanges = std::map<std::string, std::vector<std::pair<int64_t, std::string>>>;

// Creates the net's entry even when the value is dropped, so a net that stays unknown can have an
// empty list.
void AddChange(TChanges& changes, const std::string& net, int64_t time, const std::string& value) {
  auto& list = changes[net];
  const std::string last = list.empty() ? "X" : list.back().second;
  if (value != last) list.emplace_back(time, value);
}

TChanges GhdlChanges(const std::string& text) {
  TChanges changes;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    int64_t t;
    std::string net, value;
    // Lines that do not read as time, net and value are skipped, since the text also carries
    // GHDL's error stream.
    if (w >> t >> net >> value) AddChange(changes, net, t, value);
  }
  return changes;
}

// Builds the netlist through the database, stores its input sequences and
// saves it.  Answers the object number of the display of every gate.
std::vector<int32_t> SaveCircuit(const TNetlist& n, const fs::path& file) {
  TTestHost host;
  TCircuitDatabase db(host);
  simbuild::TCircuitBuilder builder(db);
  std::vector<TDigitComp*> switches, gates, displays;
  for (int i = 0; i < n.Inputs; ++i) {
    switches.push_back(builder.Place(kindSwitch, "i" + std::to_string(i)));
    switches.back()->InitialValue = n.Waves[static_cast<size_t>(i)][0].second;
    builder.Join(i, switches.back(), 0);
  }
  for (size_t g = 0; g < n.Gates.size(); ++g) {
    TDigitComp* gate = builder.Place(n.Gates[g].Kind);
    gates.push_back(gate);
    const int net = n.Inputs + static_cast<int>(g);
    builder.Join(net, gate, 0);
    // The gate's inputs in slot order.
    size_t k = 0;
    for (size_t slot = 1; slot < gate->PinTable->size() && k < n.Gates[g].Inputs.size(); ++slot)
      if ((*gate->PinTable)[slot].Direction == TPinDirection::Input)
        builder.Join(n.Gates[g].Inputs[k++], gate, static_cast<int>(slot));
    // Catches a kind whose input pins are fewer than the netlist expects.
    EXPECT_EQ(k, n.Gates[g].Inputs.size());
  }
  for (size_t g = 0; g < n.Gates.size(); ++g) {
    displays.push_back(builder.Place(kindBitDisplay, "g" + std::to_string(g)));
    builder.Join(n.Inputs + static_cast<int>(g), displays.back(), 1);
  }
  builder.Wire();
  TTransitions store;
  TSimulator sim(db, store);
  sim.BuildNetwork();
  // Needs the observed list from BuildNetwork; the tracks must exist and be initialised before
  // edges are added to them.
  store.CreateTracks(&sim.ObservedList, {});
  for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  for (int i = 0; i < n.Inputs; ++i) {
    TSignalList* track = store.Track(switches[static_cast<size_t>(i)]->ObservedIndex, 0);
    const auto& wave = n.Waves[static_cast<size_t>(i)];
    // Starts at 1 because entry 0 is the start value, already given to the switch as InitialValue.
    for (size_t e = 1; e < wave.size(); ++e)
      track->AddInputTransition(static_cast<uint8_t>(wave[e].second), wave[e].first);
  }
  store.SetSequenceName("Random");
  EXPECT_TRUE(store.StoreInputSequences());
  sim.ClearNetwork();
  EXPECT_TRUE(db.SaveToFile(file.string()));
  std::vector<int32_t> numbers;
  // The numbers are copied out because the database and its components end with this function.
  for (TDigitComp* d : displays) numbers.push_back(TBasicObject::GetIDNumber(d->ID));
  return numbers;
}

TEST(SimGhdl, RandomGateCircuitsRunLikeGhdl) {
  // A missing GHDL skips the test, but a missing driver fails it.
  if (!testing_support::HaveProgram("ghdl")) GTEST_SKIP() << "ghdl not installed";
  const fs::path driver = testing_support::ToolsDir() / "zelksim";
  ASSERT_TRUE(fs::exists(driver)) << driver;
  testing_support::TTempDir dir;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Fixed seeds give the same circuits on every run, so the seed in the trace is enough to
    // repeat a failure.
    const TNetlist n = RandomNetlist(seed * 104729u);
    const fs::path work = dir.path() / ("c" + std::to_string(seed));
    fs::create_directory(work);
    const fs::path file = work / "random.pbs";
    std::vector<int32_t> displays;
    ASSERT_NO_THROW(displays = SaveCircuit(n, file));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // GHDL reads it.
    std::ofstream(work / "tb.vhd") << VhdlText(n);

    int status = -1;
    const std::string ours =
        RunCommand("'" + driver.string() + "' '" + file.string() + "' --until " + std::to_string(n.End), &status);
    ASSERT_EQ(status, 0) << "zelksim failed";
    // Run inside the work directory, so that GHDL finds tb.vhd and its working files stay with
    // this seed. No stop time is given: the run ends when no events are left.
    const std::string theirs = RunCommand(
        "cd '" + work.string() + "' && ghdl -a --std=08 tb.vhd && ghdl --elab-run --std=08 tb 2>&1", &status);
    ASSERT_EQ(status, 0) << theirs;
    // Copies before the comparison, so the files of a seed that disagrees are kept as well.
    if (const char* keep = std::getenv("SIM_GHDL_KEEP")) fs::copy(work, fs::path(keep) / work.filename());

    std::map<int32_t, std::string> nameOf;
    for (size_t g = 0; g < displays.size(); ++g) nameOf[displays[g]] = "g" + std::to_string(g);
    TChanges mine;
    std::istringstream in(ours);
    std::string line;
    size_t lines = 0;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      int64_t t;
      int32_t object, signal;
      std::string value;
      // Stricter than GhdlChanges: a driver line that does not parse, or names an object that is
      // not a gate's display, ends the test.
      ASSERT_TRUE(static_cast<bool>(w >> t >> object >> signal >> value)) << line;
      ASSERT_EQ(signal, 0) << line;
      ASSERT_EQ(nameOf.count(object), 1u) << line;
      AddChange(mine, nameOf[object], t, value);
      ++lines;
    }
    const TChanges expected = GhdlChanges(theirs);
    // Guards against two empty results passing as equal.
    EXPECT_GT(lines, n.Gates.size());
    for (size_t g = 0; g < n.Gates.size(); ++g) {
      const std::string name = "g" + std::to_string(g);
      // Stands in for a net without an entry, so that a missing list and an empty one compare
      // equal.
      const auto none = std::vector<std::pair<int64_t, std::string>>{};
      EXPECT_EQ(mine.count(name) ? mine.at(name) : none, expected.count(name) ? expected.at(name) : none) << name;
    }
  }
}

}  // namespace
}  // namespace simtest
