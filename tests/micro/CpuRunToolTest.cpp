// The vex8run driver: a program in, registers, flags, cycles, ports, events
// and memory out; its registers and cycle counts agree with libz80ex running
// the same assembled bytes.

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TestPaths.h"
#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"

namespace {

using testing_support::RunCommand;
using testing_support::ToolsDir;
using testing_support::TTempDir;

// Runs the built vex8run command on sources written to a temporary folder and checks its exit
// status and printed lines. The fixture finds the tool, writes the programs and captures the
// output, which SplitLines cuts up for comparison by position. For the agreement test, TZ80Run
// assembles the same source in-process and steps it on libz80ex to get the expected registers and
// cycles; the other tests compare with fixed texts. Both sides must run the same number of
// instructions, since the state is read after the last one.
class RunTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = ToolsDir() / "vex8run";
    // Skipping in SetUp keeps the test body from running, so a build without the tool shows
    // skipped tests and not failed ones.
    if (!std::filesystem::exists(tool_)) GTEST_SKIP() << "vex8run is not built";
  }

  std::string Write(const std::string& name, const std::string& text) {
    const auto path = dir_.path() / name;
    // Binary mode keeps the CR LF pairs as given. The stream is a temporary, so the file is
    // flushed and closed before the tool opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  std::string Run(const std::string& arguments, int* status = nullptr) {
    // Error output is merged into the result, so that messages can be searched for as well.
    return RunCommand(tool_.string() + " " + arguments + " 2>&1", status);
  }

  std::filesystem::path tool_;
  TTempDir dir_;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A newline at the end of the text yields no extra empty line, so the line counts below are
  // exact.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The same source on libz80ex: assembled in-process, stepped instruction by
// instruction with stores below 8000h dropped.
struct TZ80Run {
  std::array<uint8_t, 0x10000> Memory{};
  uint64_t TStates = 0;
  Z80EX_CONTEXT* Cpu = nullptr;

  // The library takes plain function pointers, so the callbacks are static and get their object
  // back through self, the this passed at creation.
  static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* self) {
    return static_cast<TZ80Run*>(self)->Memory[a];
  }
  static void Write(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* self) {
    if (a >= 0x8000) static_cast<TZ80Run*>(self)->Memory[a] = v;
  }
  // The compared programs contain no IN or OUT and no interrupt is raised, so this and the next
  // two just complete the set of callbacks.
  static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0; }
  static void Out(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
  static Z80EX_BYTE Vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

  TZ80Run(const std::vector<std::string>& source, int instructions) {
    vex8::TVEX8Cpu cpu;
    // Has to come before assembling: it fills ROM with FFh and would wipe out the program.
    cpu.FillPowerUpPattern();
    vex8::TAssembler assembler;
    vex8::TAsmResult result;
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(assembler.Assemble({.FileName = "x.vx8", .Lines = source}, cpu, result));
    // The cast drops the tag in the high byte and leaves the plain byte the Z80 needs.
    for (int32_t a = 0; a < 0x10000; ++a) Memory[a] = static_cast<uint8_t>(cpu.GetMemoryWord(a));
    Cpu = z80ex_create(&Read, this, &Write, this, &In, this, &Out, this, &Vector, this);
    // The VEX8's reset clears every register.
    for (Z80_REG_T reg : {regAF, regBC, regDE, regHL, regIX, regIY, regSP, regPC}) z80ex_set_reg(Cpu, reg, 0);
    for (int i = 0; i < instructions; ++i) {
      // One step may process just a prefix byte, and the operation type stays nonzero until the
      // instruction is complete. ADD IX,SP takes a step for the prefix and one for the opcode;
      // both add T-states but count as one instruction.
      do {
        TStates += static_cast<uint64_t>(z80ex_step(Cpu));
      } while (z80ex_last_op_type(Cpu) != 0);
    }
  }
  ~TZ80Run() { z80ex_destroy(Cpu); }
  // A copy would destroy the same context twice, and the callbacks would still point at the first
  // object.
  TZ80Run(const TZ80Run&) = delete;
  TZ80Run& operator=(const TZ80Run&) = delete;

  int Reg(Z80_REG_T reg) const { return z80ex_get_reg(Cpu, reg); }
};

// Pads with zeros to at least the given width but does not shorten, so callers mask or shift a
// register pair to one byte first.
std::string Hex(int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

TEST_F(RunTool, RegistersAndCyclesAgreeWithZ80ex) {
  const std::vector<std::vector<std::string>> programs = {
      // Sum, shifts and a table in RAM (only RAM the program wrote is read: the
      // power-up pattern is random).
      {"START: JP MAIN", "MAIN: LD SP,0A000H", "  LD HL,8100H", "  LD B,37", "  XOR A", "LOOP: ADD A,B", "  LD (HL),A",
       "  RLCA", "  SBC A,(HL)", "  INC HL", "  DEC B", "  JP NZ,LOOP", "  LD (9000H),HL", "  LD IX,(9000H)",
       "  ADD IX,SP", "END: JP END"},
      // Calls, the stack and the bit instructions.
      {"  LD SP,0FFF0H", "  LD DE,1234H", "AGAIN: CALL SUBR", "  PUSH DE",
       "  POP IY",       "  BIT 3,E",     "  CALL Z,SUBR",    "  SET 7,D",
       "  RR D",         "  SRA E",       "  JP PE,AGAIN",    "  JP AGAIN",
       "SUBR: INC E",    "  LD HL,9000H", "  LD (HL),D",      "  RLD",
       "  NEG",          "  CPL",         "  RET NC",         "  CCF",
       "  RET"},
  };
  for (size_t p = 0; p < programs.size(); ++p) {
    // In the first program five instructions lead to a loop of 7 that runs 37 times, 264 in all.
    // So the counts stop after the first jump, two instructions into the loop, near the loop's
    // end, and in the final jump to itself.
    for (int instructions : {1, 7, 250, 1001}) {
      SCOPED_TRACE("program " + std::to_string(p) + ", " + std::to_string(instructions) + " instructions");
      const std::string path = Write(std::to_string(p) + ".vx8", Join(programs[p]));
      int status = -1;
      const std::vector<std::string> out =
          SplitLines(Run(path + " --instructions " + std::to_string(instructions), &status));
      // Fatal checks, because the lines are indexed below.
      ASSERT_EQ(status, 0);
      ASSERT_GE(out.size(), 6u);
      TZ80Run z80(programs[p], instructions);
      const int af = z80.Reg(regAF), bc = z80.Reg(regBC), de = z80.Reg(regDE), hl = z80.Reg(regHL);
      EXPECT_EQ(out[0], "INSTRUCTIONS " + std::to_string(instructions));
      EXPECT_EQ(out[1], "CYCLES " + std::to_string(z80.TStates));
      // F: the Z80's undocumented bits 5 and 3 are never set here; CCF
      // leaves H 0 where the Z80 copies the old carry.
      const std::string expectedRegisters =
          "A=" + Hex(af >> 8, 2) + " B=" + Hex(bc >> 8, 2) + " C=" + Hex(bc & 0xFF, 2) + " D=" + Hex(de >> 8, 2) +
          " E=" + Hex(de & 0xFF, 2) + " H=" + Hex(hl >> 8, 2) + " L=" + Hex(hl & 0xFF, 2);
      std::string registers = out[2];
      const size_t fAt = registers.find(" F=");
      ASSERT_NE(fAt, std::string::npos);
      const int ourF = std::stoi(registers.substr(fAt + 3, 2), nullptr, 16);
      // Cuts the five characters of " F=xx" out of the line, so the other registers compare as one
      // string and F can be compared under a mask.
      registers.erase(fAt, 5);
      EXPECT_EQ(registers, expectedRegisters);
      // C7h keeps S, Z, P/V, N and C; bits 5 and 3 (28h) and H (10h) are left out.
      EXPECT_EQ(ourF & 0xC7, af & 0xC7);
      EXPECT_EQ(ourF & 0x28, 0);
      // IFF and HALT are fixed at 0 since neither program contains EI or HALT.
      EXPECT_EQ(out[3], "PC=" + Hex(z80.Reg(regPC), 4) + " SP=" + Hex(z80.Reg(regSP), 4) +
                            " IX=" + Hex(z80.Reg(regIX), 4) + " IY=" + Hex(z80.Reg(regIY), 4) + " IFF=0 HALT=0");
    }
  }
}

TEST_F(RunTool, EventsPortsAndMemory) {
  // The settings block precedes the source and assigns port addresses: IA is at 0 and OA at 9, so
  // IN A,(0) reads IA and OUT (9),A shows up on OA.
  const std::string block =
      "\x1F********** I/O Setting **********\r\nOD 3\r\nOC 2\r\nOB 1\r\nOA 9\r\nID 3\r\nIC 2\r\nIB 1\r\nIA 0\r\n"
      "********** I/O Setting **********\r\n";
  const std::string path =
      Write("io.vx8", block + Join({"START: JP MAIN", "MAIN: LD SP,9000H", "  IN A,(0)", "  OUT (9),A",
                                    "  LD (8000H),A", "  EI", "  HALT", "  ORG 38H", "  INC D", "  RET"}));
  int status = -1;
  // HALT is the seventh instruction, so the interrupt after 12 finds the processor halted at
  // 000Eh. The routine at 38h raises D to 1 and returns; it has no EI, so IFF ends at 0.
  const std::string out = Run(path + " --instructions 40 --input IA=0A5h --int-after 12 --dump 8000h:3", &status);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> lines = SplitLines(out);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "INSTRUCTIONS 40");
  EXPECT_EQ(lines[2], "A=A5 F=00 B=00 C=00 D=01 E=00 H=00 L=00");
  EXPECT_EQ(lines[3], "PC=000E SP=9000 IX=0000 IY=0000 IFF=0 HALT=1");
  EXPECT_EQ(lines[5], "PORTS OA=A5 OB=00 OC=00 OD=00");
  EXPECT_EQ(lines[6], "EVENT 00000100 [000Eh] \"HALT\" state entered");
  EXPECT_EQ(lines[7], "EVENT 00000100 [000Eh] \"HALT\" state entered");  // again after the interrupt's RET
  // Just the first dumped byte is compared: the program stored A5h there, while the two after it
  // hold the random power-up pattern.
  EXPECT_EQ(lines[8].substr(0, 12), "MEM 8000: A5");

  // An error stops the run before the count: a ROM store, then a jump to nowhere.
  const std::string rom = Write("rom.vx8", Join({"  LD A,1", "  LD (10H),A", "  JP 100H"}));
  EXPECT_EQ(SplitLines(Run(rom + " --instructions 9", &status)),
            (std::vector<std::string>{"INSTRUCTIONS 2", "CYCLES 20", "A=01 F=00 B=00 C=00 D=00 E=00 H=00 L=00",
                                      "PC=0005 SP=0000 IX=0000 IY=0000 IFF=0 HALT=0", "FLAGS S=0 Z=0 H=0 P/V=0 N=0 C=0",
                                      "PORTS OA=00 OB=00 OC=00 OD=00",
                                      "EVENT 01000000 [0002h]  LD  (10H),A  - Attempt to write in ROM, at address "
                                      "[0010h]",
                                      "STOPPED 01000001"}));
  const std::string nowhere = Write("jump.vx8", Join({"START: JP 100H"}));
  const std::vector<std::string> lines2 = SplitLines(Run(nowhere + " --instructions 9", &status));
  ASSERT_GE(lines2.size(), 8u);
  // The jump itself completes and is counted; the stop comes from its target, 0100h, where no row
  // exists.
  EXPECT_EQ(lines2[0], "INSTRUCTIONS 1");
  EXPECT_EQ(lines2[6], "EVENT 00200000 No user-defined instruction at the next address [0100h]");
  EXPECT_EQ(lines2[7], "STOPPED 00200001");
}

TEST_F(RunTool, RefusesBadArgumentsAndPrograms) {
  const std::string good = Write("good.vx8", "START: JP START\r\n");
  const std::string bad = Write("bad.vx8", "  JR START\r\n");
  std::filesystem::create_directory(dir_.path() / "folder.vx8");
  // A FIFO exists but is no regular file, and opening one to read with no writer would block, so
  // the tool has to refuse it without waiting.
  ASSERT_EQ(::mkfifo((dir_.path() / "fifo.vx8").c_str(), 0600), 0);
  // 64 stands for bad arguments, 65 for a program that does not assemble and 66 for an input that
  // cannot be read. The dump of two bytes from 0FFFFh fails because it would pass the end of
  // memory. The last row shows that the same good file is accepted once its arguments are right.
  const struct {
    std::string arguments;
    int status;
  } cases[] = {
      {good, 64},
      {good + " --instructions", 64},
      {good + " --instructions -3", 64},
      {good + " --instructions 5 --input IE=1", 64},
      {good + " --instructions 5 --input IA=256", 64},
      {good + " --instructions 5 --dump 0FFFFh:2", 64},
      {(dir_.path() / "missing.vx8").string() + " --instructions 5", 66},
      {(dir_.path() / "folder.vx8").string() + " --instructions 5", 66},
      {(dir_.path() / "fifo.vx8").string() + " --instructions 5", 66},
      {bad + " --instructions 5", 65},
      {good + " --instructions 5", 0},
  };
  for (const auto& c : cases) {
    // Starts at -1, which matches no expected status, so a value left over from an earlier case
    // cannot pass.
    int status = -1;
    Run(c.arguments, &status);
    EXPECT_EQ(status, c.status) << c.arguments;
  }
  int status = -1;
  // The text must match the tool's message letter for letter, spelling included.
  EXPECT_NE(Run(bad + " --instructions 5", &status).find("Z80 istruction not included"), std::string::npos);
}
