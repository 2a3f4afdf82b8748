// The VEX8 processor core in VHDL against the emulator: random programs
// assembled by the suite, exported as a board, simulated by GHDL and run by
// vex8run must agree on the registers, flags, output ports, RAM stores and
// clock cycles at every instruction boundary.

#include <gtest/gtest.h>

#include <numeric>

#include "tests/circuit/vhdl/Vex8BoardTestKit.h"

namespace {

using namespace vex8board;

struct TRunResult {
  std::vector<TStep> Steps;
  std::string Text;
};

class Vex8GhdlDifferential : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::HaveProgram("ghdl")) GTEST_SKIP() << "ghdl not installed";
    std::string log;
    ASSERT_TRUE(ghdl.AnalyseCore(log)) << log;
  }

  // vex8run's trace of the program.
  TRunResult Emulate(const TProgram& p, int instructions) {
    const fs::path source = temp.path() / "random.vx8";
    std::ofstream(source, std::ios::binary) << IOSettingBlock(p.Ports) << p.Source;
    std::string cmd = "'" + (testing_support::ToolsDir() / "vex8run").string() + "' '" + source.string() +
                      "' --trace --instructions " + std::to_string(instructions) + " --dump 8000H:16 --dump 8F80H:128";
    const char* names[] = {"IA", "IB", "IC", "ID"};
    for (int i = 0; i < 4; ++i)
      cmd += std::string(" --input ") + names[i] + "=" + std::to_string(p.Inputs[static_cast<size_t>(i)]);
    if (p.IntAfter >= 0) cmd += " --int-after " + std::to_string(p.IntAfter);
    int status = 0;
    TRunResult r;
    r.Text = testing_support::RunCommand(cmd + " 2>&1", &status);
    EXPECT_EQ(status, 0) << r.Text;
    EXPECT_EQ(r.Text.find("STOPPED"), std::string::npos) << r.Text.substr(r.Text.rfind("INSTRUCTIONS"));
    r.Steps = ParseTrace(r.Text);
    return r;
  }

  // Boundaries until the final HALT has been fetched Extra more times.
  static int StepsToHalt(const std::vector<TStep>& steps, size_t extra = 2) {
    for (size_t i = 0; i < steps.size(); ++i)
      if (steps[i].State.at("HALT") == "1") return static_cast<int>(std::min(i + extra, steps.size() - 1));
    return static_cast<int>(steps.size()) - 1;
  }

  // Runs one program both ways and compares every boundary; answers the
  // number of instructions compared.
  int Compare(TProgram p, bool interrupt, bool wakeHalt) {
    SCOPED_TRACE(IOSettingBlock(p.Ports) + p.Source);
    vex8::TVEX8BoardImage image;
    std::string messages;
    if (!AssembleImage(p, image, messages)) {
      ADD_FAILURE() << messages;
      return 0;
    }
    TRunResult emu = Emulate(p, 6000);
    int steps = StepsToHalt(emu.Steps);
    if (interrupt) {
      // In the middle of the program, or once it halted (the interrupt
      // wakes the HALT and returns to it).
      p.IntAfter = wakeHalt ? steps - 1 : steps / 3 + static_cast<int>(seed % 7);
      emu = Emulate(p, 6000);
      steps = StepsToHalt(emu.Steps, wakeHalt ? 16 : 2);
    }
    if (HasFailure()) return 0;
    // INT falls after the falling edge that completes instruction IntAfter.
    int intAt = -1;
    if (p.IntAfter == 0) intAt = 0;
    if (p.IntAfter > 0 && p.IntAfter < static_cast<int>(emu.Steps.size()))
      intAt = std::stoi(emu.Steps[static_cast<size_t>(p.IntAfter)].State.at("STEP"));

    std::string log;
    if (!ghdl.Prepare(BoardFile(image), log)) {
      ADD_FAILURE() << log;
      return 0;
    }
    bool ok = false;
    const std::string out = ghdl.Run(p, steps, intAt, true, &ok);
    EXPECT_TRUE(ok) << out;
    const auto stores = ghdl.Stores();
    const std::vector<TStep> sim = ParseTrace(out, &stores);
    EXPECT_EQ(out.find("STALL"), std::string::npos) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    if (sim.size() != static_cast<size_t>(steps) + 1) {
      ADD_FAILURE() << "GHDL gave " << sim.size() << " boundaries, expected " << steps + 1;
      if (sim.empty()) return 0;
    }
    int interruptsSeen = 0;
    for (size_t i = 0; i < std::min(sim.size(), static_cast<size_t>(steps) + 1); ++i) {
      const TTraceLine& want = emu.Steps[i].State;
      const TTraceLine& got = sim[i].State;
      std::string diff;
      for (const char* key : {"STEP", "PC", "SP", "A", "B", "C", "D", "E", "H", "L", "IX", "IY", "IFF", "PORTS"})
        if (want.at(key) != got.at(key)) diff += std::string(" ") + key;
      // Flag bits 5 and 3 are not part of the read-out.
      if ((std::stoi(want.at("F"), nullptr, 16) & 0xD7) != std::stoi(got.at("F"), nullptr, 16)) diff += " F";
      if (emu.Steps[i].Writes != sim[i].Writes) diff += " stores";
      storesCompared += emu.Steps[i].Writes.size();
      // No fetch follows a boundary where the interrupt is accepted (the
      // emulator then goes to 0038h and clears IFF).
      if (i < static_cast<size_t>(steps)) {
        const TTraceLine& next = emu.Steps[i + 1].State;
        const bool accepted = next.at("PC") == "0038" && want.at("IFF") == "1" && next.at("IFF") == "0";
        interruptsSeen += accepted ? 1 : 0;
        if ((got.at("STEPSYNC") == "0") != accepted) diff += " STEPSYNC";
      }
      if (!diff.empty()) {
        std::string context;
        for (size_t k = i > 3 ? i - 3 : 0; k <= i; ++k) context += "  emu " + emu.Steps[k].Text + "\n";
        for (const std::string& w : emu.Steps[i].Writes) context += "  emu " + w + "\n";
        for (const std::string& w : sim[i].Writes) context += "  vhd " + w + "\n";
        ADD_FAILURE() << "boundary " << i << " differs in" << diff << "\n" << context << "  vhd " << sim[i].Text;
        return static_cast<int>(i);
      }
    }
    if (interrupt) {
      EXPECT_EQ(interruptsSeen, 1) << "the interrupt came after the program's end";
    }
    return steps;
  }

  testing_support::TTempDir temp;
  TGhdlBoard ghdl{temp.path()};
  uint32_t seed = 0;
  size_t storesCompared = 0;
};

// Every row of the instruction table, shuffled over a few programs, each
// form with random operands among loops, calls and port transfers; half
// the programs take an interrupt.
TEST_F(Vex8GhdlDifferential, RandomProgramsRunLikeTheEmulator) {
  constexpr int kPrograms = 8;
  std::vector<int> rows(vex8::kInstructionCount);
  std::iota(rows.begin(), rows.end(), 0);
  std::mt19937 shuffle(2718);
  std::shuffle(rows.begin(), rows.end(), shuffle);
  int instructions = 0;
  std::set<int> forms;
  const size_t per = (rows.size() + kPrograms - 1) / kPrograms;
  for (int k = 0; k < kPrograms; ++k) {
    seed = 1000 + static_cast<uint32_t>(k);
    TProgramWriter writer(seed);
    const size_t from = static_cast<size_t>(k) * per;
    const std::vector<int> part(rows.begin() + static_cast<std::ptrdiff_t>(std::min(from, rows.size())),
                                rows.begin() + static_cast<std::ptrdiff_t>(std::min(from + per, rows.size())));
    const bool interrupt = k % 2 == 1;
    TProgram p = writer.Write(part, interrupt);
    forms.insert(p.Forms.begin(), p.Forms.end());
    instructions += Compare(p, interrupt, k == kPrograms - 1);
    if (HasFailure()) break;
  }
  EXPECT_EQ(forms.size(), static_cast<size_t>(vex8::kInstructionCount));
  EXPECT_GT(storesCompared, 100u);
  std::printf("[ VEX8 core ] %d programs, %d instructions and %zu stores compared, %zu table forms\n", kPrograms,
              instructions, storesCompared, forms.size());
}

}  // namespace
