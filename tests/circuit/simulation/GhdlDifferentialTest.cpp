// Random gate netlists run on the kernel (through the kernel_trace driver)
// and, written as VHDL with std_logic and transport delays, on GHDL; the
// two traces of net changes must agree line for line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/common/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;

// A seeded generator builds a loop-free gate netlist with timed input changes, and two writers
// turn that one structure into a script for the trace driver and a VHDL testbench. The test runs
// both programs in a working directory of their own for each seed, brings their output into a
// common order and compares it. Because both texts come from the same netlist and the same delay
// constants, a difference in the traces points to behaviour rather than to the stimulus. Any new
// gate kind has to be handled by the generator and by the VHDL writer alike.
struct TGate {
  std::string Name, Kind;
  std::vector<std::string> Inputs;
};

// Gates are listed so that each one reads only inputs and gates before it. Sets are grouped by
// input and rise in time within each group, which the VHDL waveforms depend on.
struct TNetlist {
  std::vector<std::string> Inputs;
  std::vector<TGate> Gates;
  std::vector<std::tuple<long long, std::string, int>> Sets;  // time, input, value
};

// Picoseconds. The rise delay applies when a gate's new value is 1 and the fall delay to every
// other value; being unequal, they let a later change overtake an earlier one.
constexpr long long kRise = 5000, kFall = 4000;

// The seed fixes the whole netlist through the order of the draws, so adding or moving one changes
// the circuit behind every seed.
TNetlist RandomNetlist(unsigned seed) {
  std::mt19937 rng(seed);
  TNetlist n;
  const int inputs = 2 + static_cast<int>(rng() % 5);
  const int gates = 6 + static_cast<int>(rng() % 30);
  std::vector<std::string> nets;
  for (int i = 0; i < inputs; ++i) {
    n.Inputs.push_back("i" + std::to_string(i));
    nets.push_back(n.Inputs.back());
  }
  static const char* const kinds[] = {"AND", "OR", "NAND", "NOR", "XOR", "NOT"};
  for (int g = 0; g < gates; ++g) {
    TGate gate;
    gate.Name = "g" + std::to_string(g);
    gate.Kind = kinds[rng() % 6];
    const int fanIn = gate.Kind == "NOT" ? 1 : 2 + static_cast<int>(rng() % 7);
    for (int k = 0; k < fanIn; ++k) {
      // Prefer recent nets so that paths get long and changes meet inside the gates.
      const size_t span = std::min<size_t>(nets.size(), 8);
      // One pick in three takes any net, the rest one of the last eight. With ten nets, span is 8
      // and the recent picks are indices 2 to 9. The same net may feed a gate more than once.
      const size_t pick = rng() % 3 == 0 ? rng() % nets.size() : nets.size() - 1 - rng() % span;
      gate.Inputs.push_back(nets[pick]);
    }
    n.Gates.push_back(gate);
    // Added only after the gate's inputs are chosen, so a gate can read neither itself nor a later
    // one and the netlist has no loops.
    nets.push_back(gate.Name);
  }
  // Each input changes at least 20 ns after its previous change, at any picosecond.
  for (const std::string& input : n.Inputs) {
    long long t = 0;
    int value = static_cast<int>(rng() % 2);
    n.Sets.emplace_back(0, input, value);
    for (int k = 0; k < 12; ++k) {
      t += 20000 + rng() % 25000;
      // About one time in four the old value is set again, which exercises a set that must not
      // appear as a change.
      value = rng() % 4 == 0 ? value : 1 - value;
      n.Sets.emplace_back(t, input, value);
    }
  }
  return n;
}

std::string NetlistText(const TNetlist& n) {
  std::ostringstream out;
  out << "# random netlist\ndelay " << kRise << " " << kFall << "\n";
  for (const std::string& i : n.Inputs) out << "input " << i << "\n";
  for (const TGate& g : n.Gates) {
    out << "gate " << g.Name << " " << g.Kind;
    for (const std::string& i : g.Inputs) out << " " << i;
    out << "\n";
  }
  // These lines go out input by input, so their times are not in order across the whole script.
  for (const auto& [t, input, v] : n.Sets) out << "set " << t << " " << input << " " << v << "\n";
  return out.str();
}

std::string VhdlText(const TNetlist& n) {
  std::ostringstream out;
  out << "library ieee;\nuse ieee.std_logic_1164.all;\nuse std.textio.all;\n\n"
         "entity tb is\nend entity;\n\narchitecture sim of tb is\n";
  std::vector<std::string> nets = n.Inputs;
  for (const TGate& g : n.Gates) nets.push_back(g.Name);
  // The signals get no initial value and so start as 'U', which img prints as X like every other
  // value that is not 0, 1 or Z.
  for (const std::string& s : nets) out << "  signal " << s << " : std_logic;\n";
  out << "  function img(v : std_logic) return character is\n  begin\n"
         "    case v is\n      when '0' => return '0';\n      when '1' => return '1';\n"
         "      when 'Z' => return 'Z';\n      when others => return 'X';\n    end case;\n  end function;\n"
         "begin\n";
  // Each input gets one assignment holding its whole waveform. Separate assignments would each
  // create a driver of the same signal, and VHDL requires the times within one waveform to ascend.
  for (const std::string& input : n.Inputs) {
    out << "  " << input << " <= transport ";
    bool first = true;
    for (const auto& [t, name, v] : n.Sets) {
      if (name != input) continue;
      out << (first ? "" : ", ") << "'" << v << "' after " << t << " ps";
      first = false;
    }
    out << ";\n";
  }
  for (const TGate& g : n.Gates) {
    std::string expr;
    if (g.Kind == "NOT") {
      expr = "not " + g.Inputs[0];
    } else {
      // VHDL does not allow nand and nor to be chained without parentheses, so three inputs become
      // not (a and b and c).
      const bool inverted = g.Kind == "NAND" || g.Kind == "NOR";
      const std::string op = g.Kind == "AND" || g.Kind == "NAND" ? "and" : g.Kind == "XOR" ? "xor" : "or";
      for (size_t k = 0; k < g.Inputs.size(); ++k) expr += (k ? " " + op + " " : "") + g.Inputs[k];
      if (inverted) expr = "not (" + expr + ")";
    }
    std::string sensitivity;
    for (const std::string& i : g.Inputs)
      if (sensitivity.find(" " + i + ",") == std::string::npos && sensitivity.find(" " + i + ")") == std::string::npos)
        sensitivity += (sensitivity.empty() ? "" : ",") + std::string(" ") + i;
    // A transport assignment deletes the transactions at or after its own due time. A 1 assigned
    // at 100 is due at 5100; a 0 assigned at 500 is due at 4500 and removes it.
    out << "  p_" << g.Name << " : process (" << sensitivity << ")\n    variable v : std_logic;\n  begin\n"
        << "    v := " << expr << ";\n"
        << "    if v = '1' then\n      " << g.Name << " <= transport v after " << kRise << " ps;\n"
        << "    else\n      " << g.Name << " <= transport v after " << kFall << " ps;\n    end if;\n"
        << "  end process;\n";
  }
  // One monitor process for each net. It waits before it writes, so the initial value is not
  // reported, only later changes.
  for (const std::string& s : nets) {
    out << "  m_" << s << " : process\n    variable l : line;\n  begin\n    wait on " << s << ";\n"
        << "    write(l, integer'image(now / 1 ps) & \" " << s << " \" & img(" << s << "));\n"
        << "    writeline(output, l);\n  end process;\n";
  }
  out << "end architecture;\n";
  return out.str();
}

// Lines "time name value", ordered by time and then name.
std::vector<std::string> Normalised(const std::string& text) {
  std::vector<std::tuple<long long, std::string, std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    long long t;
    std::string name, value;
    // A line that does not start with a time followed by two words is dropped, which keeps
    // simulator messages out of the comparison.
    if (w >> t >> name >> value) rows.emplace_back(t, name, value);
  }
  // The sort is stable and ignores the value, so several changes of one net at the same time keep
  // the order in which they were printed.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  std::vector<std::string> out;
  for (const auto& [t, name, value] : rows) out.push_back(std::to_string(t) + " " + name + " " + value);
  return out;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

}  // namespace

TEST(GhdlDifferential, RandomGateNetlistsTraceLikeGhdl) {
  // Without GHDL the test is skipped, but a missing trace driver is a failure.
  if (!testing_support::HaveProgram("ghdl")) GTEST_SKIP() << "ghdl not installed";
  const fs::path driver = testing_support::ToolsDir() / "kernel_trace";
  ASSERT_TRUE(fs::exists(driver)) << driver;
  testing_support::TTempDir dir;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const TNetlist n = RandomNetlist(seed * 7919u);
    const fs::path work = dir.path() / ("n" + std::to_string(seed));
    fs::create_directory(work);
    const fs::path netlist = work / "netlist.txt";
    const fs::path vhdl = work / "tb.vhd";
    WriteFile(netlist, NetlistText(n));
    WriteFile(vhdl, VhdlText(n));

    int status = -1;
    const std::string ours = RunCommand("'" + driver.string() + "' '" + netlist.string() + "'", &status);
    ASSERT_EQ(status, 0) << "kernel_trace failed";
    const std::string theirs = RunCommand(
        "cd '" + work.string() + "' && ghdl -a --std=08 '" + vhdl.string() + "' && ghdl --elab-run --std=08 tb 2>&1",
        &status);
    ASSERT_EQ(status, 0) << theirs;
    // Copied before the comparison, so the files of a seed that fails are kept too.
    if (std::getenv("KERNEL_TRACE_KEEP")) fs::copy(work, fs::path(std::getenv("KERNEL_TRACE_KEEP")) / work.filename());
    const std::vector<std::string> a = Normalised(ours), b = Normalised(theirs);
    // Without this, two empty traces would agree and the test would pass with nothing compared.
    ASSERT_GT(a.size(), n.Inputs.size());
    // Equal lengths are required before the loop, which indexes both traces by the size of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "line " << i;
  }
}
