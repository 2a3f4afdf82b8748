// Every logic template against the simulator's device model: the same random
// input vectors and clock edges go through the template in GHDL and through
// the kernel device the simulator makes for that kind, and the outputs must
// agree after every settle.  The decoders and the encoder are also checked
// against their published truth tables, and the interrupt timer (which the
// simulator computes outside the kernel) against the simulator running it in
// a circuit.
//
// Undefined inputs ('X') come into every device, the sequential ones too:
// the templates read them as the kernel does, and so do clear and preset
// active together and a counter's U/D changing between its edges.  The
// simulator computes the timer at the rising clock edges only: its output
// is compared after clock edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/Coders.h"
#include "circuit/simulation/Counters.h"
#include "circuit/simulation/FlipFlops.h"
#include "circuit/simulation/Gates.h"
#include "circuit/simulation/ShiftRegisters.h"
#include "tests/circuit/simulation/SimTestKit.h"
#include "circuit/vhdl/VHDLTemplates.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

constexpr int kSteps = 160;

// One device under test: a template instance in GHDL and a kernel device.
struct TDut {
  std::string Template;
  int Kind = 0;
  std::vector<TTemplatePort> Ports;
  std::vector<size_t> Inputs, Outputs;  // indexes into Ports
  std::vector<std::string> Stimulus;    // per step, one level per input ('0', '1', 'X')
  std::vector<std::string> Expected;    // per step, one level per output; '?' is not compared
  std::string Extra;                    // more port associations (the timer's limit)
};

// The kernel device the simulator makes for a kind; 0 when it has none.
int32_t MakeKernelDevice(TKernelCircuit& c, int kind) {
  static const int kGateInputs[] = {2, 3, 4, 5, 6, 8};
  static const TGateKind kGateKinds[] = {TGateKind::AND, TGateKind::NAND, TGateKind::OR, TGateKind::NOR,
                                         TGateKind::EXOR};
  if (kind == 0) return c.AddGate(TGateKind::BUFFER, 1);
  if (kind == 1) return c.AddGate(TGateKind::NOT, 1);
  if (kind >= 2 && kind <= 31) return c.AddGate(kGateKinds[(kind - 2) / 6], kGateInputs[(kind - 2) % 6]);
  if (kind >= 32 && kind <= 35) return c.AddMultiplexer(kind - 31);
  if (kind >= 36 && kind <= 39) return c.AddDemultiplexer(kind - 35);
  if (kind >= 40 && kind <= 43)
    return c.AddDecoder(std::array<TDecoderType, 4>{TDecoderType::Lines2to4, TDecoderType::Lines3to8,
                                                    TDecoderType::Lines4to16, TDecoderType::Chip138}[kind - 40]);
  if (kind == 44) return c.AddEncoder(TEncoderType::Chip147);
  if (kind >= 45 && kind <= 53) {
    static const TFlipFlopFunction f[] = {TFlipFlopFunction::D,  TFlipFlopFunction::D,  TFlipFlopFunction::E,
                                          TFlipFlopFunction::E,  TFlipFlopFunction::JK, TFlipFlopFunction::JK,
                                          TFlipFlopFunction::RS, TFlipFlopFunction::RS, TFlipFlopFunction::D};
    static const TFlipFlopTrigger t[] = {
        TFlipFlopTrigger::Rising,  TFlipFlopTrigger::Falling, TFlipFlopTrigger::Rising,
        TFlipFlopTrigger::Falling, TFlipFlopTrigger::Rising,  TFlipFlopTrigger::Falling,
        TFlipFlopTrigger::Asynch,  TFlipFlopTrigger::Latch,   TFlipFlopTrigger::Latch};
    return c.AddFlipFlop(f[kind - 45], t[kind - 45]);
  }
  static const int kWidths[] = {4, 8, 16, 32};
  if (kind >= 54 && kind <= 57)
    return c.AddCounter(TCountCode::Binary, TCounterType::BidirLoadSync, kWidths[kind - 54]);
  if (kind >= 62 && kind <= 65) return c.AddShiftRegister(TRegisterType::PIPO, kWidths[kind - 62]);
  if (kind >= 70 && kind <= 73) return c.AddShiftRegister(TRegisterType::PISOAsync, kWidths[kind - 70]);
  if (kind >= 78 && kind <= 81) return c.AddShiftRegister(TRegisterType::SIPO, kWidths[kind - 78]);
  if (kind >= 86 && kind <= 89) return c.AddShiftRegister(TRegisterType::UnivSync, kWidths[kind - 86]);
  if (kind >= 169 && kind <= 177) {
    static const TRegisterType types[] = {TRegisterType::SISO, TRegisterType::PISOAsync, TRegisterType::SIPO};
    return c.AddShiftRegister(types[(kind - 169) % 3], 2 << ((kind - 169) / 3));
  }
  if (kind >= 178 && kind <= 180) return c.AddShiftRegister(TRegisterType::UnivSync, 2 << (kind - 178));
  if (kind >= 181 && kind <= 183) return c.AddShiftRegister(TRegisterType::PIPO, 2 << (kind - 181));
  if (kind >= 184 && kind <= 186)
    return c.AddCounter(TCountCode::Binary, TCounterType::BidirLoadSync, 2 << (kind - 184));
  return 0;
}

TLogicState LevelOf(char c) {
  return c == '0' ? TLogicState::Low : c == '1' ? TLogicState::High : TLogicState::Unknown;
}
char CharOf(TLogicState v) {
  return v == TLogicState::Low ? '0' : v == TLogicState::High ? '1' : v == TLogicState::HighZ ? 'Z' : 'X';
}

// Runs the stimulus through the kernel device of the DUT's kind; answers the
// outputs after every step.
std::vector<std::string> RunKernel(const TDut& dut) {
  TKernelCircuit c;
  std::map<int32_t, TLogicState> last;
  c.OnOutPortChange = [&last](TKernelCircuit&, int32_t id, int32_t, TLogicState v) { last[id] = v; };
  const int32_t device = MakeKernelDevice(c, dut.Kind);
  EXPECT_NE(device, 0) << dut.Template;
  const auto records = CatalogPinRecords(dut.Kind);
  auto role = [&](size_t port) {
    for (const TCompPinRecord& r : records)
      if (r.PinOrdinal == static_cast<int32_t>(port) + 1) return r.KernelPin;
    ADD_FAILURE() << dut.Template << ": no pin for port " << port + 1;
    return 0;
  };
  std::vector<int32_t> inPorts, outIds;
  for (size_t p : dut.Inputs) {
    c.AddInPort();
    const int32_t port = c.InPortCount();
    const int32_t node = c.AddNode(2);
    EXPECT_TRUE(c.Link(node, 1, c.InPort(port).Id, 1));
    EXPECT_TRUE(c.Link(node, 2, device, role(p))) << dut.Template << " " << dut.Ports[p].Name;
    inPorts.push_back(port);
  }
  for (size_t p : dut.Outputs) {
    const int32_t out = c.AddOutPort();
    const int32_t node = c.AddNode(2);
    EXPECT_TRUE(c.Link(node, 1, device, role(p))) << dut.Template << " " << dut.Ports[p].Name;
    EXPECT_TRUE(c.Link(node, 2, out, 1));
    outIds.push_back(out);
  }
  c.Reset();
  std::vector<std::string> result;
  std::string previous(dut.Inputs.size(), '?');
  for (size_t s = 0; s < dut.Stimulus.size(); ++s) {
    const TKernelTime t = static_cast<TKernelTime>(s + 1) * 1000000;
    for (size_t i = 0; i < inPorts.size(); ++i)
      if (dut.Stimulus[s][i] != previous[i]) c.SetInput(inPorts[i], LevelOf(dut.Stimulus[s][i]), t);
    previous = dut.Stimulus[s];
    for (int guard = 0; !c.IsQueueEmpty(); ++guard) {
      c.Step();
      if (guard > 100000) {
        ADD_FAILURE() << dut.Template << " does not settle";
        break;
      }
    }
    std::string out;
    for (int32_t id : outIds) out += last.count(id) ? CharOf(last[id]) : 'X';
    result.push_back(out);
  }
  return result;
}

bool IsClock(const std::string& name) { return name == "Ck" || name == "CK"; }
bool IsAsync(const std::string& name) { return name == "nCL" || name == "nPR" || name == "nLD" || name == "nRES"; }

bool IsCombinational(int kind) { return kind <= 44; }

// Random vectors of 0, 1 and X: combinational devices after every defined
// vector when they have few inputs; sequential devices alternate clock
// edges with changes of their other inputs, and see X more rarely.
void MakeStimulus(TDut& dut, std::mt19937& rng) {
  const size_t n = dut.Inputs.size();
  const bool combinational = IsCombinational(dut.Kind);
  std::uniform_real_distribution<double> u(0, 1);
  size_t clock = n;
  for (size_t i = 0; i < n; ++i) {
    const std::string& name = dut.Ports[dut.Inputs[i]].Name;
    if (IsClock(name)) clock = i;
  }
  std::string v(n, '0');
  double ones = 0.5;
  auto draw = [&](size_t i) {
    if (u(rng) < (combinational ? 0.08 : 0.03)) return 'X';
    // Clear, preset and load are rarely active, so registers fill up.
    const double low = IsAsync(dut.Ports[dut.Inputs[i]].Name) ? 0.08 : 1 - ones;
    return u(rng) < low ? '0' : '1';
  };
  // Small combinational devices first see every defined input vector.
  if (combinational && n <= 9)
    for (uint32_t bits = 0; bits < (1u << n); ++bits) {
      for (size_t i = 0; i < n; ++i) v[i] = (bits >> i) & 1 ? '1' : '0';
      dut.Stimulus.push_back(v);
    }
  const int steps = combinational ? 3 * kSteps : 2 * kSteps;
  for (int s = 0; s < steps; ++s) {
    if (combinational) {
      // Every input anew, mostly ones, mostly zeros or even, so that wide
      // gates and enables take both values.
      ones = std::array<double, 4>{0.12, 0.5, 0.5, 0.88}[rng() % 4];
      for (size_t i = 0; i < n; ++i) v[i] = draw(i);
    } else if (s == 0) {
      for (size_t i = 0; i < n; ++i) v[i] = draw(i);
    } else if (clock < n && u(rng) < 0.5) {
      v[clock] = v[clock] == '0' ? '1' : '0';
    } else {
      for (size_t i = 0; i < n; ++i)
        if (i != clock && u(rng) < 0.35) v[i] = draw(i);
    }
    dut.Stimulus.push_back(v);
  }
}

TDut MakeDut(const std::string& templ, int kind) {
  TDut dut;
  dut.Template = templ;
  dut.Kind = kind;
  dut.Ports = TemplatePorts(templ);
  for (size_t p = 0; p < dut.Ports.size(); ++p)
    if (dut.Ports[p].Name != "Max") (dut.Ports[p].Output ? dut.Outputs : dut.Inputs).push_back(p);
  return dut;
}

// The interrupt timer in the simulator: three switches on CK, nRES and nCINT
// and a bit display on nINT, the stimulus as the switches' stored edges of a
// timing run, one step every 10 ns.  Answers the display's level half a
// step after every rising clock edge (past the timer's output delay), "?"
// at the other steps.
std::vector<std::string> RunTimerSimulator(const TDut& dut, int32_t period) {
  constexpr int64_t kStepPs = 10000;
  simtest::TBench b;
  TDigitComp* timer = b.Add(kindTimer, "T");
  TDigitComp* display = b.Add(kindBitDisplay, "nINT");
  dynamic_cast<TIntTimerData&>(*timer->AuxData).Period() = period;
  // The stimulus holds CK, nRES, nCINT: the timer's pins 2, 1 and 3.
  const std::array<int32_t, 3> timerPins{2, 1, 3};
  std::string names;
  for (size_t i : dut.Inputs) names += dut.Ports[i].Name + " ";
  EXPECT_EQ(names, "CK nRES nCINT ");
  std::array<TDigitComp*, 3> switches{};
  for (size_t i = 0; i < switches.size(); ++i) {
    switches[i] = b.Add(kindSwitch, dut.Ports[dut.Inputs[i]].Name, dut.Stimulus.front()[i] == '1' ? 1 : 0);
    b.Net({{switches[i], 0}, {timer, timerPins[i]}});
  }
  b.Net({{timer, 4}, {display, 1}});
  b.sim.CompileNetwork();
  b.CreateTracks();
  for (size_t s = 1; s < dut.Stimulus.size(); ++s)
    for (size_t i = 0; i < switches.size(); ++i)
      if (dut.Stimulus[s][i] != dut.Stimulus[s - 1][i])
        b.store.Track(switches[i]->ObservedIndex, 0)
            ->AddInputTransition(dut.Stimulus[s][i] == '1' ? tvHigh : tvLow, static_cast<int64_t>(s) * kStepPs);
  EXPECT_EQ(b.sim.StartSimulationTiming(), TStopState::None);
  std::vector<std::string> out;
  for (size_t s = 0; s < dut.Stimulus.size(); ++s) {
    b.sim.EndTime = static_cast<int64_t>(s) * kStepPs + kStepPs / 2;
    EXPECT_EQ(b.sim.ContinueSimulationTiming(), TStopState::None) << "step " << s;
    const bool rising = s > 0 && dut.Stimulus[s - 1][0] == '0' && dut.Stimulus[s][0] == '1';
    const uint8_t level = display->LogicLevel;
    out.push_back(!rising ? "?" : level == tvLow ? "0" : level == tvHigh ? "1" : "X");
  }
  EXPECT_TRUE(b.messages.Entries.empty()) << b.messages.Entries.front().Text;
  return out;
}

std::string Chunked(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i += 100) {
    if (i) out += " &\n      ";
    out += "\"" + s.substr(i, 100) + "\"";
  }
  return out.empty() ? "\"\"" : out;
}

// A testbench that drives every DUT from its stimulus and prints one line
// per DUT: "D<n> " and the outputs of every step.
std::string Testbench(const std::vector<TDut>& duts) {
  std::ostringstream tb;
  tb << "LIBRARY ieee;\nUSE ieee.std_logic_1164.ALL;\nUSE ieee.numeric_std.ALL;\nUSE std.textio.ALL;\n\n"
     << "ENTITY tb IS\nEND tb;\n\nARCHITECTURE sim OF tb IS\n"
     << "  FUNCTION lvl(c: character) RETURN std_logic IS\n  BEGIN\n"
     << "    CASE c IS WHEN '0' => RETURN '0'; WHEN '1' => RETURN '1'; WHEN OTHERS => RETURN 'X'; END CASE;\n"
     << "  END lvl;\n"
     << "  FUNCTION chr(s: std_logic) RETURN character IS\n  BEGIN\n"
     << "    CASE s IS WHEN '0' | 'L' => RETURN '0'; WHEN '1' | 'H' => RETURN '1'; WHEN 'Z' => RETURN 'Z';\n"
     << "      WHEN OTHERS => RETURN 'X'; END CASE;\n  END chr;\n";
  for (size_t d = 0; d < duts.size(); ++d)
    for (const TTemplatePort& p : duts[d].Ports)
      if (p.Name != "Max") tb << "  SIGNAL d" << d << "_" << p.Name << ": std_logic;\n";
  tb << "BEGIN\n";
  for (size_t d = 0; d < duts.size(); ++d) {
    const TDut& dut = duts[d];
    std::vector<std::string> lines;
    LoadVHDLTemplate(dut.Template, lines);
    std::string entity, ignored;
    std::vector<std::string> decl;
    EntityToComponent(lines, TDeclarationEnd::Last, entity, decl);
    tb << "  u" << d << ": ENTITY work." << entity << " PORT MAP (";
    bool first = true;
    for (const TTemplatePort& p : dut.Ports) {
      if (p.Name == "Max") continue;
      tb << (first ? "" : ", ") << p.Name << " => d" << d << "_" << p.Name;
      first = false;
    }
    tb << dut.Extra << ");\n";
    std::string stimulus;
    for (const std::string& s : dut.Stimulus) stimulus += s;
    const size_t n = dut.Inputs.size();
    tb << "  p" << d << ": PROCESS\n    CONSTANT stim: string := " << Chunked(stimulus) << ";\n"
       << "    VARIABLE l: line;\n  BEGIN\n    write(l, string'(\"D" << d << " \"));\n"
       << "    FOR s IN 0 TO " << dut.Stimulus.size() - 1 << " LOOP\n";
    for (size_t i = 0; i < n; ++i)
      tb << "      d" << d << "_" << dut.Ports[dut.Inputs[i]].Name << " <= lvl(stim(s * " << n << " + " << i + 1
         << "));\n";
    tb << "      WAIT FOR 10 ns;\n";
    for (size_t o : dut.Outputs) tb << "      write(l, chr(d" << d << "_" << dut.Ports[o].Name << "));\n";
    tb << "    END LOOP;\n    writeline(output, l);\n    WAIT;\n  END PROCESS;\n";
  }
  tb << "END sim;\n";
  return tb.str();
}

// Runs the DUTs in GHDL; answers per DUT the outputs of every step.
std::vector<std::vector<std::string>> RunGhdl(const std::vector<TDut>& duts, const fs::path& dir) {
  std::string files;
  std::vector<std::string> done;
  for (const TDut& dut : duts) {
    if (std::find(done.begin(), done.end(), dut.Template) != done.end()) continue;
    done.push_back(dut.Template);
    std::vector<std::string> lines;
    LoadVHDLTemplate(dut.Template, lines);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    WriteText(dir / (dut.Template + ".vhd"), text);
    files += " " + dut.Template + ".vhd";
  }
  WriteText(dir / "tb.vhd", Testbench(duts));
  std::string log;
  EXPECT_TRUE(RunIn(dir, "ghdl -a --std=08" + files + " tb.vhd && ghdl -e --std=08 tb", &log)) << log;
  std::string out;
  EXPECT_TRUE(RunIn(dir, "ghdl -r --std=08 tb --ieee-asserts=disable", &out)) << out;
  std::vector<std::vector<std::string>> result(duts.size());
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2 || line[0] != 'D') continue;
    const size_t blank = line.find(' ');
    const size_t d = std::stoul(line.substr(1, blank - 1));
    if (d >= duts.size()) continue;
    const std::string levels = line.substr(blank + 1);
    const size_t w = duts[d].Outputs.size();
    for (size_t s = 0; s + w <= levels.size(); s += w) result[d].push_back(levels.substr(s, w));
  }
  return result;
}

bool Matches(const std::string& expected, const std::string& actual) {
  if (expected.size() != actual.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != '?' && expected[i] != actual[i]) return false;
  return true;
}

void Compare(const TDut& dut, const std::vector<std::string>& ghdl, const char* oracle) {
  ASSERT_EQ(ghdl.size(), dut.Expected.size()) << dut.Template;
  // The vectors must make every output show both levels where it is compared.
  for (size_t o = 0; o < dut.Outputs.size(); ++o) {
    bool low = false, high = false;
    for (const std::string& e : dut.Expected) {
      low = low || e[o] == '0';
      high = high || e[o] == '1';
    }
    EXPECT_TRUE(low && high) << dut.Template << ": output " << dut.Ports[dut.Outputs[o]].Name << " is never "
                             << (low ? "1" : "0");
  }
  std::string names;
  for (size_t o : dut.Outputs) names += dut.Ports[o].Name + " ";
  int reported = 0;
  for (size_t s = 0; s < ghdl.size() && reported < 3; ++s) {
    if (Matches(dut.Expected[s], ghdl[s])) continue;
    ++reported;
    std::string inputs;
    for (size_t i : dut.Inputs) inputs += dut.Ports[i].Name + " ";
    ADD_FAILURE() << dut.Template << " step " << s << ": " << oracle << " " << dut.Expected[s] << ", GHDL " << ghdl[s]
                  << "\n  outputs " << names << "\n  inputs  " << inputs << "= " << dut.Stimulus[s]
                  << (s > 0 ? "\n  before    " + dut.Stimulus[s - 1] : "");
  }
}

// One kind per logic template (the current library where it has one).
std::vector<std::pair<std::string, int>> TemplateKinds() {
  std::vector<std::pair<std::string, int>> kinds;
  for (int kind = 0; kind < kKindCount; ++kind) {
    const std::string name = GetVHDLTemplateName(kind);
    if (name.empty() || kind == kindVEX8 || kind == kindTimer) continue;
    bool seen = false;
    for (const auto& k : kinds) seen = seen || k.first == name;
    if (!seen) kinds.emplace_back(name, kind);
  }
  return kinds;
}

// Truth-table rows: inputs and outputs in the template's port order.
struct TRow {
  std::string In, Out;
};

std::vector<TRow> Decoder138Table() {
  // A2 A1 A0 S0 nS1 nS2 -> nY0..nY7 (the '138 data sheet: G1 = S0, G2A, G2B, C B A).
  std::vector<TRow> rows;
  for (const char* disabled : {"000", "001", "010", "011", "101", "110", "111"})
    for (int a : {0, 5, 7}) {
      std::string in;
      for (int b = 2; b >= 0; --b) in += static_cast<char>('0' + ((a >> b) & 1));
      rows.push_back({in + disabled, "11111111"});
    }
  for (int a = 0; a < 8; ++a) {
    std::string in, out(8, '1');
    for (int b = 2; b >= 0; --b) in += static_cast<char>('0' + ((a >> b) & 1));
    out[static_cast<size_t>(a)] = '0';
    rows.push_back({in + "100", out});
  }
  return rows;
}

std::vector<TRow> Encoder147Table(std::mt19937& rng) {
  // nI1..nI9 -> nQ0..nQ3 (the '147 data sheet: D C B A = nQ3..nQ0).
  static const char* const codes[] = {"1111", "1110", "1101", "1100", "1011", "1010", "1001", "1000", "0111", "0110"};
  std::vector<TRow> rows{{"111111111", "1111"}};
  for (int k = 1; k <= 9; ++k)
    for (int r = 0; r < 4; ++r) {
      std::string in(9, '1');
      in[static_cast<size_t>(k - 1)] = '0';
      for (int j = 1; j < k; ++j) in[static_cast<size_t>(j - 1)] = rng() % 2 ? '1' : '0';  // below k: any
      const std::string dcba = codes[k];
      rows.push_back({in, std::string(dcba.rbegin(), dcba.rend())});
    }
  return rows;
}

std::vector<TRow> BinaryDecoderTable(int bits) {
  // A(bits-1)..A0 EN -> Y0..Y(2^bits - 1)
  std::vector<TRow> rows;
  const int n = 1 << bits;
  for (int en = 0; en < 2; ++en)
    for (int a = 0; a < n; ++a) {
      std::string in;
      for (int b = bits - 1; b >= 0; --b) in += static_cast<char>('0' + ((a >> b) & 1));
      std::string out(static_cast<size_t>(n), '0');
      if (en) out[static_cast<size_t>(a)] = '1';
      rows.push_back({in + static_cast<char>('0' + en), out});
    }
  return rows;
}

TEST(KernelDifferential, TemplatesBehaveAsTheDeviceModels) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  testing_support::TTempDir temp;
  std::vector<TDut> duts;
  std::vector<std::string> oracles;
  for (const auto& [name, kind] : TemplateKinds()) {
    TDut dut = MakeDut(name, kind);
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(name)&0xFFFFFFF));
    MakeStimulus(dut, rng);
    dut.Expected = RunKernel(dut);
    duts.push_back(std::move(dut));
    oracles.push_back("kernel");
  }
  // Truth tables: the template and the kernel both against the table.
  std::mt19937 rng(147);
  const std::vector<std::pair<int, std::vector<TRow>>> tables = {
      {kindDecoder138, Decoder138Table()},       {kindEncoder147, Encoder147Table(rng)},
      {kindDecoder4, BinaryDecoderTable(2)},     {kindDecoder4 + 1, BinaryDecoderTable(3)},
      {kindDecoder4 + 2, BinaryDecoderTable(4)},
  };
  for (const auto& [kind, rows] : tables) {
    TDut dut = MakeDut(GetVHDLTemplateName(kind), kind);
    for (const TRow& r : rows) {
      dut.Stimulus.push_back(r.In);
      dut.Expected.push_back(r.Out);
    }
    const std::vector<std::string> kernel = RunKernel(dut);
    for (size_t s = 0; s < rows.size(); ++s)
      EXPECT_EQ(kernel[s], rows[s].Out) << dut.Template << " kernel, row " << rows[s].In;
    duts.push_back(std::move(dut));
    oracles.push_back("truth table");
  }
  // The interrupt timer against the simulator (period 5).
  {
    TDut dut = MakeDut("VHDL_INT_TIMER", kindTimer);
    dut.Extra = ", Max => to_unsigned(4, 32)";
    std::mt19937 trng(121);
    std::string v = "000";  // CK, nRES, nCINT: start in reset
    for (int s = 0; s < kSteps * 2; ++s) {
      if (s > 2 && s % 2 == 1) {
        // The reset changes only before a rising edge, which both then see.
        if (v[0] == '0') v[1] = trng() % 10 == 0 ? '0' : '1';
        v[2] = trng() % 4 == 0 ? '0' : '1';
      } else if (s > 0) {
        v[0] = v[0] == '0' ? '1' : '0';
      }
      dut.Stimulus.push_back(v);
    }
    dut.Expected = RunTimerSimulator(dut, 5);
    duts.push_back(std::move(dut));
    oracles.push_back("simulator");
  }

  const auto ghdl = RunGhdl(duts, temp.path());
  ASSERT_FALSE(ghdl.front().empty()) << "no output from GHDL";
  for (size_t d = 0; d < duts.size(); ++d) Compare(duts[d], ghdl[d], oracles[d].c_str());
}

// D and E flip-flops with clear and preset both active: Q and nQ both
// unknown, as the kernel makes them, until one is released.
TEST(KernelDifferential, FlipFlopBothAsyncActive) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  testing_support::TTempDir temp;
  std::vector<TDut> duts;
  for (int kind = 45; kind <= 48; ++kind) {
    TDut dut = MakeDut(GetVHDLTemplateName(kind), kind);
    const bool e = kind >= 47;
    // D (E) Ck nCL nPR: cleared, both active, preset only, both released.
    for (const char* v : {"0001", "0000", "0010", "0011"}) {
      std::string in = v;
      if (e) in.insert(1, "1");
      dut.Stimulus.push_back(in);
    }
    dut.Expected = {"01", "XX", "10", "10"};
    duts.push_back(std::move(dut));
  }
  const auto ghdl = RunGhdl(duts, temp.path());
  ASSERT_FALSE(ghdl.front().empty()) << "no output from GHDL";
  for (size_t d = 0; d < duts.size(); ++d) Compare(duts[d], ghdl[d], "rule");
}

}  // namespace
