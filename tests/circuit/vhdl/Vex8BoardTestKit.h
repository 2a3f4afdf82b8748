#pragma once
// Random VEX8 programs for the board differential test and its benchmark,
// and running one program both ways: the exported board simulated by GHDL
// (tests/data/vex8/vex8_board_tb.vhd) and the emulator through vex8run.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TestPaths.h"
#include "circuit/vhdl/VHDLMicro.h"
#include "micro/InstructionTable.h"
#include "micro/BoardModel.h"

namespace vex8board {

namespace fs = std::filesystem;

struct TProgram {
  std::string Source;           // without the I/O-setting block
  std::array<int, 8> Ports{};   // IA..ID, OA..OD
  std::array<int, 4> Inputs{};  // values on IA..ID
  int IntAfter = -1;            // instructions before INT, -1 none
  std::set<int> Forms;          // table rows used
  std::string HaltLabel = "FINISH";
};

inline std::string Hex4(int v) {
  char t[8];
  std::snprintf(t, sizeof t, "%04XH", v & 0xFFFF);
  return t[0] >= 'A' ? "0" + std::string(t) : std::string(t);
}
inline std::string Hex2(int v) {
  char t[8];
  std::snprintf(t, sizeof t, "%02XH", v & 0xFF);
  return t[0] >= 'A' ? "0" + std::string(t) : std::string(t);
}

// The I/O-setting block of a program: OD, OC, OB, OA, ID, IC, IB, IA.
inline std::string IOSettingBlock(const std::array<int, 8>& ports) {
  std::string text = "\x1F********** I/O Setting **********\r\n";
  const char* names[] = {"OD", "OC", "OB", "OA", "ID", "IC", "IB", "IA"};
  const int order[] = {7, 6, 5, 4, 3, 2, 1, 0};
  for (int k = 0; k < 8; ++k) text += std::string(names[k]) + " " + std::to_string(ports[order[k]]) + "\r\n";
  return text + "********** I/O Setting **********\r\n";
}

// Writes random programs.  Data lives in 8000h..800Fh, the stack around
// 8FF0h; both are initialised before use, so the emulator's power-up pattern
// and the board's cleared RAM never show.  Pointers are loaded before every
// memory access; stack pointer changes are undone at once.
class TProgramWriter {
 public:
  explicit TProgramWriter(uint32_t seed) : Rng(seed) {}

  // A program using the given table rows in order (and loops, calls and
  // port transfers around them); it ends in a HALT, or starts again when
  // Endless.
  TProgram Write(const std::vector<int>& rows, bool interrupts, bool endless = false) {
    TProgram p;
    Program = &p;
    Interrupts = interrupts;
    Body.clear();
    Subs.clear();
    Label = 0;
    Depth = 0;
    std::vector<int> in = {0, 1, 2, 3, 4, 5, 6, 7, 255, 128, 77, 9};
    std::shuffle(in.begin(), in.end(), Rng);
    for (int i = 0; i < 4; ++i) p.Ports[static_cast<size_t>(i)] = in[static_cast<size_t>(i)];
    std::shuffle(in.begin(), in.end(), Rng);
    for (int i = 0; i < 4; ++i) p.Ports[static_cast<size_t>(4 + i)] = in[static_cast<size_t>(i)];
    for (int& v : p.Inputs) v = Byte();
    std::vector<std::string> out = {"START: JP MAIN"};
    for (int v = 1; v < 7; ++v) {
      out.push_back("  ORG " + Hex2(8 * v));
      out.push_back("  RET");
    }
    // The interrupt handler (also RST 38H).
    out.insert(out.end(), {"  ORG 38H", "  PUSH AF", "  INC E", "  OUT (" + std::to_string(p.Ports[4]) + "),A",
                           "  POP AF", "  EI", "  RET"});
    out.insert(out.end(), {"  ORG 100H", "MAIN: LD SP,9000H"});
    for (int i = 0; i < 16; ++i) {
      out.push_back("  LD BC," + Hex4(Rng()));
      out.push_back("  PUSH BC");
    }
    out.push_back("  LD SP,8FF0H");
    for (int a = 0; a < 16; ++a) {
      out.push_back("  LD A," + Hex2(Byte()));
      out.push_back("  LD (" + Hex4(0x8000 + a) + "),A");
    }
    for (const char* r : {"BC", "DE", "HL", "IX", "IY"}) out.push_back(std::string("  LD ") + r + "," + Hex4(Rng()));
    out.push_back("  LD A," + Hex2(Byte()));
    if (interrupts) out.push_back("  EI");
    for (int row : rows) {
      if (Pick(8) == 0) Loop();
      Form(row);
    }
    if (interrupts) Body.push_back("  EI");
    Body.push_back(p.HaltLabel + (endless ? ": JP MAIN" : ": HALT"));
    out.insert(out.end(), Body.begin(), Body.end());
    out.insert(out.end(), Subs.begin(), Subs.end());
    std::string text;
    for (const std::string& l : out) text += l + "\r\n";
    p.Source = text;
    return p;
  }

 private:
  std::mt19937 Rng;
  TProgram* Program = nullptr;
  std::vector<std::string> Body;
  std::vector<std::string> Subs;
  int Label = 0;
  int Depth = 0;  // pushes less pops since the stack was last set
  bool Interrupts = false;

  int Pick(int n) { return static_cast<int>(Rng() % static_cast<uint32_t>(n)); }
  int Byte() { return Pick(256); }
  std::string NewLabel() { return "L" + std::to_string(Label++); }
  std::string Data() { return Hex4(0x8000 + Pick(15)); }

  // A counted loop whose body leaves B alone and touches no memory.
  void Loop() {
    const std::string top = NewLabel();
    Body.push_back("  LD B," + std::to_string(1 + Pick(5)));
    Body.push_back(top + ":");
    static const char* const kBody[] = {"ADD A,C", "ADC A,D", "SUB E", "SBC A,L", "AND 0F3H", "XOR C", "OR H",
                                        "CP 10H",  "INC C",   "DEC D", "RLCA",    "RRA",      "INC E", "CPL"};
    for (int k = 1 + Pick(3); k > 0; --k) Body.push_back(std::string("  ") + kBody[Pick(14)]);
    Body.push_back("  DEC B");
    Body.push_back("  JP NZ," + top);
  }

  // The operand text of a table pattern with its placeholders filled.
  std::string Operands(const vex8::TInstructionDescr& d, std::vector<std::string>& setup) {
    std::string ops(d.Operands);
    const std::string mn(d.Mnemonic);
    auto replace = [&ops](const std::string& what, const std::string& with) {
      const size_t at = ops.find(what);
      if (at != std::string::npos) ops.replace(at, what.size(), with);
    };
    if (ops.find("(IX+d)") != std::string::npos || ops.find("(IY+d)") != std::string::npos) {
      const bool ix = ops.find("(IX+d)") != std::string::npos;
      const int disp = Pick(16) - 8;
      setup.push_back(std::string("  LD ") + (ix ? "IX" : "IY") + ",8008H");
      replace(ix ? "(IX+d)" : "(IY+d)",
              std::string(ix ? "(IX" : "(IY") + (disp < 0 ? "-" : "+") + std::to_string(std::abs(disp)) + ")");
    }
    if (ops.find("(HL)") != std::string::npos && mn != "JP") setup.push_back("  LD HL," + Data());
    if (ops.find("(BC)") != std::string::npos) setup.push_back("  LD BC," + Data());
    if (ops.find("(DE)") != std::string::npos) setup.push_back("  LD DE," + Data());
    if (mn == "IN" || mn == "OUT") {
      const int base = mn == "IN" ? 0 : 4;
      const int port = Program->Ports[static_cast<size_t>(base + Pick(4))];
      if (ops.find("(C)") != std::string::npos) {
        setup.push_back("  LD C," + std::to_string(port));
      } else {
        replace("(n)", "(" + std::to_string(port) + ")");
      }
      // IN C,(C) and OUT (C),C need C as the address anyway.
      return ops;
    }
    if (ops.find("(nn)") != std::string::npos) replace("(nn)", "(" + Data() + ")");
    if (ops.find("nn") != std::string::npos) replace("nn", Hex4(Rng()));
    if (ops.find(",n") != std::string::npos && ops.back() == 'n') replace(",n", "," + Hex2(Byte()));
    if (ops == "n") ops = Hex2(Byte());
    return ops;
  }

  void Form(int row) {
    const vex8::TInstructionDescr& d = vex8::InstructionTable[static_cast<size_t>(row)];
    Program->Forms.insert(row);
    const std::string mn(d.Mnemonic);
    const std::string pattern(d.Operands);
    if (mn == "HALT") return;  // every program ends in one
    if (mn == "JP") {
      const std::string target = NewLabel();
      if (pattern == "(HL)" || pattern == "(IX)" || pattern == "(IY)") {
        Body.push_back("  LD " + pattern.substr(1, 2) + "," + target);
        Body.push_back("  JP " + pattern);
      } else {
        const std::string cond = pattern.size() > 2 ? pattern.substr(0, pattern.find(',')) + "," : "";
        Body.push_back("  JP " + cond + target);
      }
      Body.push_back("  INC A");
      Body.push_back(target + ":");
      return;
    }
    if (mn == "CALL" || mn == "RET") {
      const std::string sub = NewLabel();
      std::string call = "  CALL ";
      if (mn == "CALL" && pattern.size() > 2) call += pattern.substr(0, pattern.find(',')) + ",";
      Body.push_back(call + sub);
      Subs.push_back(sub + ": INC D");
      Subs.push_back("  ADD A,E");
      if (mn == "RET") {
        Subs.push_back(pattern.empty() ? "  RET" : "  RET " + pattern);
        Subs.push_back("  XOR L");
      }
      Subs.push_back("  RET");
      return;
    }
    if (mn == "PUSH") {
      if (Depth >= 6) Body.push_back("  POP BC"), --Depth;
      ++Depth;
    } else if (mn == "POP") {
      if (Depth <= -6) Body.push_back("  PUSH DE"), ++Depth;
      --Depth;
    }
    std::vector<std::string> setup;
    const std::string ops = Operands(d, setup);
    Body.insert(Body.end(), setup.begin(), setup.end());
    // No interrupt may push while the stack pointer is elsewhere.
    const bool movesSP =
        (pattern.rfind("SP,", 0) == 0 && mn == "LD") || ((mn == "INC" || mn == "DEC") && pattern == "SP");
    if (movesSP && Interrupts) Body.push_back("  DI");
    Body.push_back("  " + mn + (ops.empty() ? "" : " " + ops));
    if (movesSP) {
      Body.push_back("  LD SP,8FF0H");
      if (Interrupts) Body.push_back("  EI");
      Depth = 0;
    }
  }
};

// One line of a trace: its keys and values ("STEP" holds the cycles).
using TTraceLine = std::map<std::string, std::string>;

inline TTraceLine ParseStep(const std::string& line) {
  TTraceLine fields;
  std::istringstream in(line);
  std::string word;
  in >> word >> fields["STEP"];
  while (in >> word) {
    const size_t eq = word.find('=');
    if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return fields;
}

// A trace as steps: the stores since the last boundary, then the boundary.
struct TStep {
  std::vector<std::string> Writes;
  TTraceLine State;
  std::string Text;
};

// Stores (from a waveform) go to the first boundary after them.
inline std::vector<TStep> ParseTrace(const std::string& text,
                                     const std::vector<std::pair<int64_t, std::string>>* stores = nullptr) {
  std::vector<TStep> steps;
  size_t nextStore = 0;
  std::vector<std::string> writes;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("WRITE ", 0) == 0) {
      writes.push_back(line);
    } else if (line.rfind("STEP ", 0) == 0) {
      if (stores) {
        const int64_t at = std::stoll(ParseStep(line)["AT"]);
        while (nextStore < stores->size() && (*stores)[nextStore].first < at)
          writes.push_back((*stores)[nextStore++].second);
      }
      std::sort(writes.begin(), writes.end());
      steps.push_back({writes, ParseStep(line), line});
      writes.clear();
    }
  }
  return steps;
}

// The board file of a program, as the export writes it for a board named
// TESTBOARD.
inline std::vector<std::string> BoardFile(const vex8::TBoardModel& model) {
  zelk::TVEX8BoardInfo info;
  info.Name = "TESTBOARD";
  info.FileName = "TESTBOARD.vhd";
  std::vector<std::string> declarations, lines;
  zelk::FillVEX8BoardFile(info, model, declarations, lines);
  return lines;
}

inline void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& l : lines) out << l << "\n";
}

inline std::vector<std::string> SourceLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The board image of a program: the ports of its block, its code assembled.
inline bool AssembleImage(const TProgram& p, vex8::TVEX8BoardImage& image, std::string& messages) {
  for (int i = 0; i < 8; ++i) image.SetPortAddress(i, p.Ports[static_cast<size_t>(i)]);
  std::vector<std::string> lines;
  const bool ok = image.Assemble("random.vx8", SourceLines(p.Source), lines);
  for (const std::string& l : lines) messages += l + "\n";
  return ok;
}

// GHDL with the processor analysed once into Dir/work.
class TGhdlBoard {
 public:
  explicit TGhdlBoard(fs::path dir) : Dir(std::move(dir)) {}

  bool AnalyseCore(std::string& log) {
    std::vector<std::string> cpu;
    zelk::WriteVEX8CPUFile(cpu);
    WriteLines(Dir / "VEX8.vhd", cpu);
    fs::copy_file(testing_support::DataDir() / "vex8" / "vex8_board_tb.vhd", Dir / "vex8_board_tb.vhd",
                  fs::copy_options::overwrite_existing);
    return Ghdl("ghdl -a --std=08 -Wno-hide VEX8.vhd", log);
  }

  // Analyses and elaborates the board; then Run may simulate it.
  bool Prepare(const std::vector<std::string>& board, std::string& log) {
    WriteLines(Dir / "TESTBOARD.vhd", board);
    return Ghdl("ghdl -a --std=08 TESTBOARD.vhd vex8_board_tb.vhd && ghdl -e --std=08 vex8_tb", log);
  }

  // The testbench's output; with Bus the board's RAM bus goes to bus.vcd.
  std::string Run(const TProgram& p, int steps, int intAt, bool bus, bool* ok) {
    std::string cmd = "ghdl -r --std=08 vex8_tb -gSteps=" + std::to_string(steps) + " -gIntAt=" + std::to_string(intAt);
    const char* names[] = {"InA", "InB", "InC", "InD"};
    for (int i = 0; i < 4; ++i)
      cmd += std::string(" -g") + names[i] + "=" + std::to_string(p.Inputs[static_cast<size_t>(i)]);
    if (bus) {
      std::ofstream(Dir / "bus.opt") << "/vex8_tb/ck\n/vex8_tb/dut/ramsel\n/vex8_tb/dut/write_n\n"
                                        "/vex8_tb/dut/addr\n/vex8_tb/dut/dataout\n";
      cmd += " --vcd=bus.vcd --read-wave-opt=bus.opt";
    }
    std::string out;
    *ok = Ghdl(cmd + " --ieee-asserts=disable", out);
    return out;
  }

  // The RAM stores of the last run with Bus: time (ns) and "WRITE aaaa vv",
  // only the stores that change a cell (or store into it first), as
  // vex8run --trace shows them.
  std::vector<std::pair<int64_t, std::string>> Stores() const {
    std::vector<std::pair<int64_t, std::string>> stores;
    std::ifstream in(Dir / "bus.vcd");
    std::map<std::string, std::string> idOf, value;  // name -> id, id -> value
    std::string line;
    int64_t time = 0;
    std::map<std::string, std::string> before;
    std::map<int, int> shadow;
    auto bits = [](const std::string& v) { return std::stoi(v, nullptr, 2); };
    auto flush = [&]() {
      // A rising clock edge at this time: the bus as it was before it.
      const std::string& ck = idOf["ck"];
      if (before[ck] == "0" && value[ck] == "1" && before[idOf["ramsel"]] == "1" && before[idOf["write_n"]] == "0") {
        const int address = bits(before[idOf["addr[15:0]"]]);
        const int data = bits(before[idOf["dataout[7:0]"]]);
        auto [it, inserted] = shadow.emplace(address, data);
        if (inserted || it->second != data) {
          it->second = data;
          char text[24];
          std::snprintf(text, sizeof text, "WRITE %04X %02X", address, data);
          stores.emplace_back(time / 1000000, text);
        }
      }
      before = value;
    };
    while (std::getline(in, line)) {
      if (line.rfind("$var", 0) == 0) {
        std::istringstream words(line);
        std::string var, kind, width, id, name;
        words >> var >> kind >> width >> id >> name;
        idOf[name] = id;
      } else if (!line.empty() && line[0] == '#') {
        flush();
        time = std::stoll(line.substr(1));
      } else if (!line.empty() && line[0] == 'b') {
        const size_t blank = line.find(' ');
        value[line.substr(blank + 1)] = line.substr(1, blank - 1);
      } else if (!line.empty() && (line[0] == '0' || line[0] == '1' || line[0] == 'U' || line[0] == 'X')) {
        value[line.substr(1)] = line.substr(0, 1);
      }
    }
    flush();
    return stores;
  }

 private:
  fs::path Dir;
  bool Ghdl(const std::string& command, std::string& log) {
    int status = 0;
    log = testing_support::RunCommand("cd '" + Dir.string() + "' && " + command + " 2>&1", &status);
    return status == 0;
  }
};

}  // namespace vex8board
