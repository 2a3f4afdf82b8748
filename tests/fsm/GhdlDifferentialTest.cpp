// Random charts: their VHDL, analysed, elaborated and simulated by GHDL under
// random inputs, must give cycle by cycle the outputs of our own stepping of
// the .fsm file written for the same chart.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "tests/fsm/FsmTestKit.h"
#include "fsm/VHDLGenerator.h"
#include "tests/fsm/GhdlTestKit.h"
#include "tests/common/RecordingHost.h"

using namespace gant;
using namespace fsmtest;

namespace {

constexpr int kCycles = 40;

// Writes a test bench that holds rst at 0 for 5 ns, then spends 15 ns on a vector: set the inputs,
// sample, raise ck, sample again, lower ck. The pre sample shows the outputs of the old state
// under the new inputs, the post sample those of the next state under the same inputs. The samples
// go to out.txt, one per line.
std::string TestBench(const std::string& entity, int inputs, int outputs, bool sequential,
                      const std::vector<std::vector<uint8_t>>& stimulus) {
  std::ostringstream t;
  t << "library ieee;\nuse ieee.std_logic_1164.all;\nuse std.textio.all;\n\n"
    << "entity tb is\nend tb;\n\narchitecture sim of tb is\n"
    << "  signal ck, rst : std_logic := '0';\n";
  for (int k = 0; k < inputs; ++k) t << "  signal i" << k << " : std_logic := '0';\n";
  for (int k = 0; k < outputs; ++k) t << "  signal o" << k << " : std_logic;\n";
  // Ports are bound by position, so the actuals must follow the entity's port order: ck and rst if
  // sequential, then inputs, then outputs. Without clock ports the signals ck and rst still exist,
  // so the same process serves both kinds.
  t << "begin\n  dut: entity work." << entity << " port map (";
  std::vector<std::string> actuals;
  if (sequential) actuals = {"ck", "rst"};
  for (int k = 0; k < inputs; ++k) actuals.push_back("i" + std::to_string(k));
  for (int k = 0; k < outputs; ++k) actuals.push_back("o" + std::to_string(k));
  for (size_t k = 0; k < actuals.size(); ++k) t << (k ? ", " : "") << actuals[k];
  t << ");\n\n  process\n    file f : text open write_mode is \"out.txt\";\n    variable l : line;\n  begin\n"
    << "    rst <= '0';\n    wait for 5 ns;\n    rst <= '1';\n    wait for 5 ns;\n";
  auto dump = [&](const char* tag) {
    // The qualified string'(...) is needed because write is overloaded and a bare literal would be
    // ambiguous.
    t << "    write(l, string'(\"" << tag << "\"));\n";
    for (int k = 0; k < outputs; ++k) t << "    write(l, std_logic'image(o" << k << "));\n";
    t << "    writeline(f, l);\n";
  };
  for (const auto& v : stimulus) {
    for (int k = 0; k < inputs; ++k) t << "    i" << k << " <= '" << int(v[static_cast<size_t>(k)]) << "';\n";
    t << "    wait for 5 ns;\n";
    dump("pre ");
    t << "    ck <= '1';\n    wait for 5 ns;\n";
    dump("post ");
    t << "    ck <= '0';\n    wait for 5 ns;\n";
  }
  // The final wait suspends the process for good; with no events left the simulation ends by
  // itself.
  t << "    wait;\n  end process;\nend sim;\n";
  return t.str();
}

// Gives the levels in output list order, as the test bench writes them: with three outputs the
// first character is OutputLevels[2].
std::string Levels(const TStateMachineInterpreter& t) {
  // Output k of the list is level O - 1 - k.
  std::string text;
  for (int k = 0; k < t.OutputCount; ++k)
    text += char('0' + t.OutputLevels[static_cast<size_t>(t.OutputCount - 1 - k)]);
  return text;
}

// Drops the quotes that std_logic'image puts round a level, so "pre '0''1'" becomes "pre 01".
// Other levels, such as U or X, are kept and so fail the comparison.
std::vector<std::string> ReadSimulation(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::string text = line.substr(0, line.find(' ') + 1);
    for (size_t k = text.size(); k < line.size(); ++k)
      if (line[k] != '\'') text += line[k];
    lines.push_back(text);
  }
  return lines;
}

struct TCaseType {
  uint32_t seed;
  TRandomOptions options;
};

}  // namespace

TEST(StateMachineGhdl, RandomChartsSimulateLikeTheirTable) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  // Machines with 0 or 1 states are tested as circuits without a clock; the last case forces 6
  // state variables, 8 inputs and 8 outputs.
  const std::vector<TCaseType> cases = {
      {11, {.minStates = 0, .maxStates = 0}},
      {12, {.minStates = 1, .maxStates = 1, .maxDepth = 3}},
      {13, {.minStates = 2, .maxStates = 2, .maxDepth = 2}},
      {14, {.minStates = 2, .maxStates = 5, .maxDepth = 3}},
      {15, {.minStates = 3, .maxStates = 8, .maxDepth = 3}},
      {16, {.minStates = 3, .maxStates = 8, .maxDepth = 4}},
      {17, {.minStates = 5, .maxStates = 12, .maxDepth = 3}},
      {18, {.minStates = 9, .maxStates = 16, .maxDepth = 4}},
      {19, {.minStates = 4, .maxStates = 7, .maxDepth = 5}},
      {20, {.minStates = 20, .maxStates = 30, .maxDepth = 3, .forceBits = true}},
  };
  testing_support::TTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const TRandomMachine rm = MakeRandomMachine(c.seed, c.options);
    TMachineModel m;
    Draw(m, rm);
    testing_support::TRecordingHost host;
    const auto fsm = dir.path() / ("m" + std::to_string(c.seed) + ".fsm");
    bool resetAssigned = false;
    ASSERT_TRUE(m.WriteFile(fsm.string(), host, &resetAssigned));
    ASSERT_TRUE(host.exceptions.empty()) << host.exceptions[0];
    ASSERT_EQ(m.Table.TableValid, 1);

    const std::string entity = "fsm" + std::to_string(c.seed);
    TVHDLGenerator generator(m.Chart);
    std::string vhdl;
    ASSERT_TRUE(generator.BuildSaveVHDLFile(entity, m.Signals, &vhdl, host))
        << (host.exceptions.empty() ? "" : host.exceptions[0]);

    // Multiplying the seed keeps the stimulus from repeating the number sequence that drew the
    // machine.
    std::mt19937 rng(c.seed * 7919u);
    std::vector<std::vector<uint8_t>> stimulus(kCycles, std::vector<uint8_t>(rm.inputs.size()));
    for (auto& v : stimulus)
      for (auto& bit : v) bit = static_cast<uint8_t>(rng() & 1);

    // Our stepping of the file as the circuit simulator reads it.
    TStateMachineInterpreter t;
    ASSERT_EQ(t.LoadFromFile(fsm.string()), TLoadResult::Ok);
    // All inputs are 0 during reset, just as the test bench initialises its signals.
    TMSFInputVector levels{};
    t.Reset(levels);
    std::vector<std::string> expected;
    for (const auto& v : stimulus) {
      for (size_t k = 0; k < v.size(); ++k) levels[k] = v[k];
      // UpdateOutputs must come before Clock: it gives the pre sample while the old state still
      // holds. Clock then has to leave the outputs of the new state for the post sample.
      t.UpdateOutputs(levels);
      expected.push_back("pre " + Levels(t));
      t.Clock(levels);
      expected.push_back("post " + Levels(t));
    }

    WriteText(dir.path() / (entity + ".vhd"), vhdl);
    WriteText(dir.path() / "tb.vhd", TestBench(entity, static_cast<int>(rm.inputs.size()),
                                               static_cast<int>(rm.outputs.size()), rm.states >= 2, stimulus));
    for (const char* standard : {"93c", "08"}) {
      SCOPED_TRACE(standard);
      // Otherwise a run that writes nothing could pass on the samples of the previous standard or
      // chart.
      std::filesystem::remove(dir.path() / "out.txt");
      std::string log;
      ASSERT_TRUE(GhdlAnalyse(dir.path(), entity + ".vhd tb.vhd", standard, &log)) << log << "\n" << vhdl;
      ASSERT_TRUE(GhdlRun(dir.path(), "tb", standard, &log)) << log;
      const auto simulated = ReadSimulation(dir.path() / "out.txt");
      // The sizes must agree before the loop indexes both lists: 40 cycles give 80 samples. Sample
      // k belongs to cycle k / 2, and an odd k is a post sample, so 7 is the post sample of cycle
      // 3, counted from 0.
      ASSERT_EQ(simulated.size(), expected.size());
      for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(simulated[k], expected[k]) << "sample " << k << "\n" << vhdl;
    }
  }
}
