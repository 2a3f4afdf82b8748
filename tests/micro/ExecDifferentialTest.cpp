// The executors against libz80ex on the same bytes: every row of the
// instruction table from random machine states, and the flag rules
// exhaustively over A, operand and carry.  The VEX8 differs from a Z80 in a
// few places on purpose (BIT's S and P/V, CCF's H, the flags of IN r,(C),
// HALT pushing its own address, the 11-T-state interrupt); those are checked
// as deviations, everything else must agree bit for bit (F without its
// undocumented bits 5 and 3) together with the T-states.

#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/micro/CpuRowsTestKit.h"
#include "micro/Assembler.h"
#include "micro/InstructionTable.h"
#include "micro/Vex8Cpu.h"

using namespace vex8;

namespace {

constexpr int32_t kDocumentedFlags = 0xD7;
constexpr int32_t kCodeAddress = 0x0100;

// libz80ex with the VEX8's memory map: stores below 8000h are dropped.
class TReference {
 public:
  std::array<uint8_t, 0x10000> Memory{};
  int RomWrites = 0;
  uint8_t InputByte = 0;
  int PortReads = 0;
  int PortWrites = 0;
  uint16_t LastPort = 0;
  uint8_t LastOutput = 0;

  TReference() {
    Cpu = z80ex_create(&ReadMemory, this, &WriteMemory, this, &ReadPort, this, &WritePort, this, &ReadVector, this);
  }
  ~TReference() { z80ex_destroy(Cpu); }
  TReference(const TReference&) = delete;
  TReference& operator=(const TReference&) = delete;

  void Set(Z80_REG_T reg, int32_t value) { z80ex_set_reg(Cpu, reg, static_cast<Z80EX_WORD>(value)); }
  int32_t Get(Z80_REG_T reg) const { return z80ex_get_reg(Cpu, reg); }

  // One whole instruction (prefixes included); its T-states.
  int Step() {
    RomWrites = PortReads = PortWrites = 0;
    int tstates = 0;
    do {
      tstates += z80ex_step(Cpu);
    } while (z80ex_last_op_type(Cpu) != 0);
    return tstates;
  }
  int Interrupt() { return z80ex_int(Cpu); }
  // Leaves a HALT and every other internal state behind.
  void Reset() { z80ex_reset(Cpu); }
  bool Halted() const { return z80ex_doing_halt(Cpu) != 0; }

 private:
  Z80EX_CONTEXT* Cpu;

  static Z80EX_BYTE ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self) {
    return static_cast<TReference*>(self)->Memory[address];
  }
  static void WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    auto* ref = static_cast<TReference*>(self);
    if (address < kRamStart) {
      ++ref->RomWrites;
    } else {
      ref->Memory[address] = value;
    }
  }
  static Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* self) {
    auto* ref = static_cast<TReference*>(self);
    ++ref->PortReads;
    ref->LastPort = port;
    return ref->InputByte;
  }
  static void WritePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self) {
    auto* ref = static_cast<TReference*>(self);
    ++ref->PortWrites;
    ref->LastPort = port;
    ref->LastOutput = value;
  }
  static Z80EX_BYTE ReadVector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

// The VEX8 model with one instruction row at kCodeAddress and a NOP after it.
class TOurs {
 public:
  TVEX8Cpu Cpu;
  int32_t Flags = 0;

  TOurs() {
    Cpu.SetResetLine(kLevelLow, THosting::StandAlone);
    Cpu.SetResetLine(kLevelHigh, THosting::StandAlone);
  }

  void Load(const TInstructionListRow& row) {
    Cpu.ClearInstructionList();
    Cpu.InsertRow(row);
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(row.Bytes[i]);
    Cpu.LoadBytes(row.Address, row.ByteCount, bytes, kTagInstruction);
    static const int kNop = cputest::TableRowOf("NOP", "");
    TInstructionListRow nop = cputest::MakeRow(kNop, row.Address + row.ByteCount);
    Cpu.InsertRow(nop);
    const uint8_t zero[] = {0x00};
    Cpu.LoadBytes(nop.Address, 1, zero, kTagInstruction);
  }

  // Clock cycles until the instruction completes (-1 when it never does).
  int Run() {
    Flags = 0;
    for (int cycles = 1; cycles <= 40; ++cycles) {
      Flags |= Cpu.ClockEdge(kLevelHigh, THosting::StandAlone);
      Flags |= Cpu.ClockEdge(kLevelLow, THosting::StandAlone);
      if (Flags & evCompleted) return cycles;
    }
    return -1;
  }
};

// The flags compared with the reference, and those the VEX8 always clears
// instead (BIT's S and P/V, CCF's H).
struct TFlagRule {
  int32_t Compared;
  int32_t ClearedByOurs;
};

TFlagRule FlagRuleOf(uint8_t mnemonic) {
  if (mnemonic == mBIT) return {kDocumentedFlags & ~(kFlagS | kFlagPV), kFlagS | kFlagPV};
  if (mnemonic == mCCF) return {kDocumentedFlags & ~kFlagH, kFlagH};
  return {kDocumentedFlags, 0};
}

// What one instruction leaves behind on one side, compared as a whole so
// that long sweeps need no assertion per field.
struct TOutcome {
  int32_t Cycles, A, F, B, C, D, E, H, L, IX, IY, SP, PC, IFF, Operand, RomWrites, ClearedFlags;
  bool operator==(const TOutcome&) const = default;
};

std::string DifferencesOf(const TOutcome& ours, const TOutcome& ref) {
  static constexpr std::pair<const char*, int32_t TOutcome::*> kFields[] = {
      {"T-states", &TOutcome::Cycles},
      {"A", &TOutcome::A},
      {"F", &TOutcome::F},
      {"B", &TOutcome::B},
      {"C", &TOutcome::C},
      {"D", &TOutcome::D},
      {"E", &TOutcome::E},
      {"H", &TOutcome::H},
      {"L", &TOutcome::L},
      {"IX", &TOutcome::IX},
      {"IY", &TOutcome::IY},
      {"SP", &TOutcome::SP},
      {"PC", &TOutcome::PC},
      {"IFF", &TOutcome::IFF},
      {"operand byte", &TOutcome::Operand},
      {"ROM stores", &TOutcome::RomWrites},
      {"flags the VEX8 clears", &TOutcome::ClearedFlags}};
  std::ostringstream text;
  text << std::hex << std::uppercase;
  for (const auto& [name, field] : kFields) {
    if (ours.*field != ref.*field) text << " " << name << " " << ours.*field << "h vs " << ref.*field << "h;";
  }
  return text.str();
}

// One machine state for both processors.
struct TState {
  int32_t A, F, B, C, D, E, H, L, IX, IY, SP, IFF;
};

int32_t RandomPointer(std::mt19937& rng) {
  // Mostly RAM, so stores land; sometimes ROM, so the refusal is compared too.
  const int32_t value = static_cast<int32_t>(rng() & 0xFFFF);
  return rng() % 4 != 0 ? (value | 0x8000) : value;
}

TState RandomState(std::mt19937& rng) {
  TState s;
  s.A = rng() & 0xFF;
  s.F = rng() & 0xFF;
  const int32_t bc = RandomPointer(rng), de = RandomPointer(rng), hl = RandomPointer(rng);
  s.B = bc >> 8, s.C = bc & 0xFF, s.D = de >> 8, s.E = de & 0xFF, s.H = hl >> 8, s.L = hl & 0xFF;
  s.IX = RandomPointer(rng);
  s.IY = RandomPointer(rng);
  s.SP = RandomPointer(rng);
  s.IFF = rng() & 1;
  return s;
}

class ExecVersusZ80ex : public ::testing::Test {
 protected:
  TOurs Ours;
  TReference Ref;
  std::mt19937 Rng{0x5EED1234};

  void SetUp() override {
    // The same random bytes in both memories.
    for (int32_t a = 0; a < kMemorySize; ++a) {
      const uint8_t v = static_cast<uint8_t>(Rng());
      Ref.Memory[a] = v;
      Ours.Cpu.SetMemoryWord(a, v, kTagUntouched);
    }
  }

  void Load(const TInstructionListRow& row) {
    Ours.Load(row);
    for (int i = 0; i < row.ByteCount; ++i) Ref.Memory[row.Address + i] = static_cast<uint8_t>(row.Bytes[i]);
    Ref.Memory[row.Address + row.ByteCount] = 0x00;
  }

  void Apply(const TState& s) {
    TVEX8Cpu& cpu = Ours.Cpu;
    cpu.ResetCounters();
    const int32_t words[] = {s.A, s.F, s.B, s.C, s.D, s.E, s.H, s.L};
    for (int i = 0; i < 8; ++i) cpu.SetRegister(i, words[i]);
    cpu.SetRegister(rIX, s.IX);
    cpu.SetRegister(rIY, s.IY);
    cpu.SetRegister(rSP, s.SP);
    cpu.SetRegister(rIFF, s.IFF);
    cpu.SetRegister(rPC, kCodeAddress);
    Ref.Reset();
    Ref.Set(regAF, (s.A << 8) | s.F);
    Ref.Set(regBC, (s.B << 8) | s.C);
    Ref.Set(regDE, (s.D << 8) | s.E);
    Ref.Set(regHL, (s.H << 8) | s.L);
    Ref.Set(regIX, s.IX);
    Ref.Set(regIY, s.IY);
    Ref.Set(regSP, s.SP);
    Ref.Set(regPC, kCodeAddress);
    Ref.Set(regIFF1, s.IFF);
    Ref.Set(regIFF2, s.IFF);
    Ref.Set(regIM, 1);
  }

  // The outcome of the last Run and Step, F masked by Rule, with the byte at
  // Address.
  TOutcome OurOutcome(int cycles, const TFlagRule& rule, int32_t address) const {
    const TVEX8Cpu& cpu = Ours.Cpu;
    const int32_t f = cpu.GetRegister(rF);
    const int romWrites = (Ours.Flags & evRomWrite ? 1 : 0) + (Ours.Flags & evRomWriteTwo ? 2 : 0);
    return {cycles,
            cpu.GetRegister(rA),
            f & rule.Compared,
            cpu.GetRegister(rB),
            cpu.GetRegister(rC),
            cpu.GetRegister(rD),
            cpu.GetRegister(rE),
            cpu.GetRegister(rH),
            cpu.GetRegister(rL),
            cpu.GetRegister(rIX),
            cpu.GetRegister(rIY),
            cpu.GetRegister(rSP),
            cpu.GetRegister(rPC),
            cpu.GetRegister(rIFF),
            cpu.GetMemoryWord(address) & 0xFF,
            romWrites,
            f & rule.ClearedByOurs};
  }
  TOutcome RefOutcome(int cycles, const TFlagRule& rule, int32_t address) const {
    const int32_t af = Ref.Get(regAF), bc = Ref.Get(regBC), de = Ref.Get(regDE), hl = Ref.Get(regHL);
    return {cycles,
            af >> 8,
            af & rule.Compared,
            bc >> 8,
            bc & 0xFF,
            de >> 8,
            de & 0xFF,
            hl >> 8,
            hl & 0xFF,
            Ref.Get(regIX),
            Ref.Get(regIY),
            Ref.Get(regSP),
            Ref.Get(regPC),
            Ref.Get(regIFF1),
            Ref.Memory[address],
            Ref.RomWrites,
            0};
  }

  // Runs the loaded row from State on both and compares everything that the
  // row may change.  Returns false after the first difference.
  bool Compare(const TInstructionListRow& row, const TState& s, const std::string& what) {
    const std::string name = row.MnemonicText + row.OperandText + " " + what;
    const uint8_t mnemonic = row.MnemonicIndex;
    const std::string p1 = row.Pattern1, p2 = row.Pattern2;

    // Ports: the one the instruction addresses exists on both sides.
    const bool in = mnemonic == mIN, out = mnemonic == mOUT;
    const bool registerForm = (in && p2 == "(C)") || (out && p1 == "(C)");
    const int32_t portAddress = registerForm ? s.C : (row.Value & 0xFF);
    if (in || out) {
      TVEX8Ports ports = Ours.Cpu.GetPorts();
      ports[in ? 0 : kFirstOutputPort].Address = portAddress;
      Ours.Cpu.SetPortAddresses(ports);
      Ref.InputByte = static_cast<uint8_t>(Rng());
      TPortLevels levels{};
      TVEX8Cpu::PortBitsToLevels(Ref.InputByte, levels);
      Ours.Cpu.SetPortLevels(0, levels);
    }

    Apply(s);
    const int ourCycles = Ours.Run();
    const int refCycles = Ref.Step();
    const TVEX8Cpu& cpu = Ours.Cpu;

    EXPECT_EQ(ourCycles, refCycles) << name << ": T-states";
    const int32_t refAF = Ref.Get(regAF), refBC = Ref.Get(regBC), refDE = Ref.Get(regDE), refHL = Ref.Get(regHL);
    EXPECT_EQ(cpu.GetRegister(rA), refAF >> 8) << name << ": A";
    EXPECT_EQ((cpu.GetRegister(rB) << 8) | cpu.GetRegister(rC), refBC) << name << ": BC";
    EXPECT_EQ((cpu.GetRegister(rD) << 8) | cpu.GetRegister(rE), refDE) << name << ": DE";
    EXPECT_EQ((cpu.GetRegister(rH) << 8) | cpu.GetRegister(rL), refHL) << name << ": HL";
    EXPECT_EQ(cpu.GetRegister(rIX), Ref.Get(regIX)) << name << ": IX";
    EXPECT_EQ(cpu.GetRegister(rIY), Ref.Get(regIY)) << name << ": IY";
    EXPECT_EQ(cpu.GetRegister(rSP), Ref.Get(regSP)) << name << ": SP";

    // Flags, with the deviations of the VEX8.
    const int32_t ourF = cpu.GetRegister(rF), refF = refAF & 0xFF;
    const TFlagRule rule = FlagRuleOf(mnemonic);
    int32_t compared = rule.Compared;
    EXPECT_EQ(ourF & rule.ClearedByOurs, 0) << name << ": flags the VEX8 clears";
    if (in && registerForm) {
      compared = kFlagS | kFlagZ | kFlagPV;
      EXPECT_EQ(ourF & kFlagC, 0) << name << ": IN r,(C) clears C";
      EXPECT_EQ(ourF & (kFlagH | kFlagN), s.F & (kFlagH | kFlagN)) << name << ": IN r,(C) keeps H and N";
    }
    EXPECT_EQ(ourF & compared, refF & compared) << name << ": F " << std::hex << ourF << " vs " << refF;
    if (mnemonic == mPOP && p1 == "AF") {
      EXPECT_EQ(ourF, refF) << name << ": POP AF loads F whole";
    }

    // PC: a HALT stays on itself here; the reference's own HALT is compared
    // only for the halted state.
    if (mnemonic == mHALT) {
      EXPECT_EQ(cpu.GetRegister(rPC), kCodeAddress) << name;
      EXPECT_TRUE(cpu.IsHalted()) << name;
      EXPECT_TRUE(Ref.Halted()) << name;
    } else {
      EXPECT_EQ(cpu.GetRegister(rPC), Ref.Get(regPC)) << name << ": PC";
    }
    // EI takes effect after the next instruction.
    if (mnemonic == mEI) {
      EXPECT_EQ(cpu.GetRegister(rIFF), s.IFF) << name;
      EXPECT_TRUE(cpu.IsEIPending()) << name;
      EXPECT_EQ(Ref.Get(regIFF1), 1) << name;
    } else {
      EXPECT_EQ(cpu.GetRegister(rIFF), Ref.Get(regIFF1)) << name << ": IFF";
    }

    // Memory the row can touch, and ROM stores refused on both sides.
    const int32_t candidates[] = {(s.H << 8) | s.L,
                                  (s.B << 8) | s.C,
                                  (s.D << 8) | s.E,
                                  (s.IX + row.Displacement) & 0xFFFF,
                                  (s.IY + row.Displacement) & 0xFFFF,
                                  row.Value & 0xFFFF,
                                  (row.Value + 1) & 0xFFFF,
                                  (s.SP - 1) & 0xFFFF,
                                  (s.SP - 2) & 0xFFFF};
    for (int32_t a : candidates) {
      EXPECT_EQ(cpu.GetMemoryWord(a) & 0xFF, Ref.Memory[a]) << name << ": memory " << std::hex << a;
    }
    const int ourRomWrites = (Ours.Flags & evRomWrite ? 1 : 0) + (Ours.Flags & evRomWriteTwo ? 2 : 0);
    EXPECT_EQ(ourRomWrites, Ref.RomWrites) << name << ": ROM stores";

    if (in) {
      EXPECT_EQ(Ref.PortReads, 1) << name;
      EXPECT_EQ(Ref.LastPort & 0xFF, portAddress) << name << ": port";
      EXPECT_EQ(Ours.Flags & (evPortMismatch | evUndefinedInput), 0) << name;
    }
    if (out) {
      EXPECT_EQ(Ref.PortWrites, 1) << name;
      EXPECT_EQ(Ref.LastPort & 0xFF, portAddress) << name << ": port";
      EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(cpu.GetPort(kFirstOutputPort)), Ref.LastOutput) << name;
      EXPECT_EQ(Ours.Flags & (evOutput | evPortMismatch), evOutput) << name;
    }
    return !::testing::Test::HasFailure();
  }
};

}  // namespace

// Every form of the instruction set, each from many random states with
// random operands.
TEST_F(ExecVersusZ80ex, EveryTableRowFromRandomStates) {
  for (int index = 0; index < kInstructionCount; ++index) {
    for (int sample = 0; sample < 48; ++sample) {
      int32_t value = static_cast<int32_t>(Rng() & 0xFFFF);
      // Memory addresses mostly in RAM, as with the pointer registers.
      if (Rng() % 4 != 0) value |= 0x8000;
      const int32_t displacement = static_cast<int32_t>(Rng() % 256) - 128;
      const TInstructionListRow row = cputest::MakeRow(index, kCodeAddress, value, displacement);
      Load(row);
      if (!Compare(row, RandomState(Rng), "sample " + std::to_string(sample))) return;
    }
  }
}

// Operands as the assembler stores them after masking (-1 written in the
// source): the executors use the masked values, so they act as the bytes do.
TEST_F(ExecVersusZ80ex, NegativeOperandsActAsTheirBytes) {
  const struct {
    const char* mnemonic;
    const char* pattern;
  } forms[] = {{"JP", "nn"},     {"CALL", "nn"}, {"LD", "(HL),n"}, {"IN", "A,(n)"},  {"LD", "A,(nn)"},
               {"LD", "(nn),A"}, {"ADD", "A,n"}, {"LD", "HL,nn"},  {"OUT", "(n),A"}, {"LD", "(IX+d),n"}};
  for (const auto& form : forms) {
    const TInstructionListRow row =
        cputest::MakeRow(cputest::TableRowOf(form.mnemonic, form.pattern), kCodeAddress, -1, -1);
    Load(row);
    TState s = RandomState(Rng);
    s.H = 0x90;
    if (!Compare(row, s, "with -1")) return;
  }
}

namespace {

// Where a swept form holds the operand that is stepped through every value.
enum class TSource { Register, Memory, Immediate };

struct TSweptForm {
  TSource Source = TSource::Register;
  int Register = rA;        // rA..rL when Source is Register
  bool SweepsA = false;     // A is a second input: every A for every operand
  bool WholeFlags = false;  // a few whole incoming F values, not carry x random
};

// How a table row is swept by FlagsExhaustively; false for rows outside it
// (16-bit forms and everything without an 8-bit operand whose flags matter).
bool SweptFormOf(const TInstructionDescr& d, TSweptForm& form) {
  const std::string pattern = cputest::UpperText(d.Operands);
  std::string operand = pattern;
  switch (d.MnemonicIndex) {
    case mADD:
    case mADC:
    case mSBC:
      if (!pattern.starts_with("A,")) return false;
      operand = pattern.substr(2);
      form.SweepsA = operand != "A";
      break;
    case mSUB:
    case mCP:
    case mAND:
    case mOR:
    case mXOR:
      form.SweepsA = operand != "A";
      break;
    case mRLC:
    case mRRC:
    case mRL:
    case mRR:
    case mSLA:
    case mSRA:
    case mSRL:
    case mINC:
    case mDEC:
      break;
    case mBIT:
      operand = pattern.substr(pattern.find(',') + 1);
      form.WholeFlags = true;
      break;
    case mNEG:
    case mCPL:
    case mRLCA:
    case mRRCA:
    case mRLA:
    case mRRA:
    case mSCF:
    case mCCF:
      operand = "A";
      break;
    case mRLD:
    case mRRD:
      operand = "(HL)";
      form.SweepsA = true;
      break;
    default:
      return false;
  }
  static constexpr std::string_view kLetters = "A?BCDEHL";
  if (operand == "N") {
    form.Source = TSource::Immediate;
  } else if (operand == "(HL)" || operand == "(IX+D)" || operand == "(IY+D)") {
    form.Source = TSource::Memory;
  } else if (operand.size() == 1 && operand[0] != '?' && kLetters.find(operand[0]) != std::string_view::npos) {
    form.Source = TSource::Register;
    form.Register = static_cast<int>(kLetters.find(operand[0]));
  } else {
    return false;
  }
  return true;
}

std::string Hex(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02Xh", static_cast<unsigned>(value));
  return text;
}

}  // namespace

// Every value of A, of the operand and of the carry for every 8-bit ALU form
// (register, (HL), (IX+d), (IY+d), n), and every operand value with every
// carry for the rotates, shifts, INC, DEC and the A-only forms; BIT over
// every value with a few whole incoming F values.  A new displacement and new
// pointers for every operand value; the other flags vary at random.
TEST_F(ExecVersusZ80ex, FlagsExhaustively) {
  static constexpr int32_t TState::*kEight[] = {&TState::A, &TState::F, &TState::B, &TState::C,
                                                &TState::D, &TState::E, &TState::H, &TState::L};
  static constexpr Z80_REG_T kPairs[] = {regAF, regBC, regDE, regHL};
  static constexpr int32_t kWholeFlags[] = {0x00, 0xFF, 0x01, 0xFE};
  for (int index = 0; index < kInstructionCount; ++index) {
    TSweptForm form;
    if (!SweptFormOf(InstructionTable[index], form)) continue;
    const TFlagRule rule = FlagRuleOf(InstructionTable[index].MnemonicIndex);
    for (int32_t value = 0; value < 256; ++value) {
      const int32_t displacement = static_cast<int32_t>(Rng() % 256) - 128;
      const TInstructionListRow row = cputest::MakeRow(index, kCodeAddress, value, displacement);
      Load(row);
      // (HL), (IX+d) and (IY+d) all name one RAM byte, far from the code.
      const int32_t address = kRamStart + static_cast<int32_t>(Rng() % (0x10000 - kRamStart));
      TState s = RandomState(Rng);
      s.H = address >> 8, s.L = address & 0xFF;
      s.IX = s.IY = (address - displacement) & 0xFFFF;
      Apply(s);
      // Per sample only what the instruction reads or may change is set
      // again; the outcome still covers every register.
      for (int32_t a = 0; a < (form.SweepsA ? 256 : 1); ++a) {
        for (int32_t f = 0; f < (form.WholeFlags ? 4 : 2); ++f) {
          if (form.SweepsA) s.A = a;
          s.F = form.WholeFlags ? kWholeFlags[f] : (static_cast<int32_t>(Rng()) & 0xFE) | f;
          if (form.Source == TSource::Register) {
            s.*kEight[form.Register] = value;
            Ours.Cpu.SetRegister(form.Register, value);
            Ref.Set(kPairs[form.Register / 2], (s.*kEight[form.Register & ~1] << 8) | s.*kEight[form.Register | 1]);
          } else if (form.Source == TSource::Memory) {
            Ours.Cpu.SetMemoryWord(address, value, kTagUntouched);
            Ref.Memory[address] = static_cast<uint8_t>(value);
          }
          Ours.Cpu.SetRegister(rA, s.A);
          Ours.Cpu.SetRegister(rF, s.F);
          Ours.Cpu.SetRegister(rPC, kCodeAddress);
          Ref.Set(regAF, (s.A << 8) | s.F);
          Ref.Set(regPC, kCodeAddress);
          const int ourCycles = Ours.Run();
          const int refCycles = Ref.Step();
          const TOutcome ours = OurOutcome(ourCycles, rule, address);
          const TOutcome ref = RefOutcome(refCycles, rule, address);
          if (ours != ref) {
            ADD_FAILURE() << row.MnemonicText << row.OperandText << " operand " << Hex(value) << " A " << Hex(s.A)
                          << " F " << Hex(s.F) << ":" << DifferencesOf(ours, ref);
            return;
          }
        }
      }
    }
  }
}

// RES, SET, RLD and RRD from random states: their operands and pointers at
// random, ROM included, so refused stores are compared too.
TEST_F(ExecVersusZ80ex, SetResetAndDigitRotatesOfEveryOperandForm) {
  for (int index = 0; index < kInstructionCount; ++index) {
    switch (InstructionTable[index].MnemonicIndex) {
      case mRES:
      case mSET:
      case mRLD:
      case mRRD:
        break;
      default:
        continue;
    }
    for (int sample = 0; sample < 512; ++sample) {
      const int32_t displacement = static_cast<int32_t>(Rng() % 256) - 128;
      const TInstructionListRow row = cputest::MakeRow(index, kCodeAddress, 0, displacement);
      Load(row);
      TState s = RandomState(Rng);
      s.A = static_cast<int32_t>(Rng() & 0xFF);
      if (!Compare(row, s, "sample " + std::to_string(sample))) return;
    }
  }
}

// 16-bit arithmetic over a wide random sample, with the carries forced at the
// interesting edges.
TEST_F(ExecVersusZ80ex, SixteenBitArithmetic) {
  const char* const patterns[][2] = {{"ADD", "HL,BC"}, {"ADD", "HL,HL"}, {"ADC", "HL,DE"}, {"ADC", "HL,SP"},
                                     {"SBC", "HL,BC"}, {"SBC", "HL,HL"}, {"ADD", "IX,DE"}, {"ADD", "IY,IY"},
                                     {"INC", "HL"},    {"DEC", "BC"},    {"INC", "IX"},    {"DEC", "SP"}};
  const int32_t edges[] = {0x0000, 0x0001, 0x0FFF, 0x1000, 0x7FFF, 0x8000, 0xFFFF};
  for (const auto& p : patterns) {
    const TInstructionListRow row = cputest::MakeRow(cputest::TableRowOf(p[0], p[1]), kCodeAddress);
    Load(row);
    for (int sample = 0; sample < 4000; ++sample) {
      TState s = RandomState(Rng);
      if (sample < 49 * 2) {
        const int32_t x = edges[(sample / 2) % 7], y = edges[(sample / 14) % 7];
        s.H = x >> 8, s.L = x & 0xFF, s.B = y >> 8, s.C = y & 0xFF, s.D = y >> 8, s.E = y & 0xFF;
        s.SP = y, s.IX = x, s.IY = x;
        s.F = sample & 1;
      }
      if (!Compare(row, s, "sample " + std::to_string(sample))) return;
    }
  }
}

// The interrupt sequence is the VEX8's own: 11 T-states against the Z80's 13
// in mode 1, and a HALT returns to itself instead of the next instruction.
TEST(ExecInterruptVersusZ80ex, DeviationsOfTheInterruptSequence) {
  for (bool halted : {false, true}) {
    SCOPED_TRACE(halted ? "halted" : "running");
    TVEX8Cpu cpu;
    cputest::TProgram program;
    program.Add("LD", "SP,nn", 0x9000).Add("EI").Add("NOP").Add(halted ? "HALT" : "NOP").Add("NOP");
    program.Org(0x0038).Add("NOP");
    program.LoadInto(cpu);
    cpu.SetResetLine(kLevelLow, THosting::StandAlone);
    cpu.SetResetLine(kLevelHigh, THosting::StandAlone);
    cpu.SetIntLine(kLevelHigh);
    auto instruction = [&]() {
      int cycles = 0;
      int32_t flags = 0;
      while ((flags & evCompleted) == 0) {
        flags = cpu.ClockEdge(kLevelHigh, THosting::StandAlone) | cpu.ClockEdge(kLevelLow, THosting::StandAlone);
        ++cycles;
      }
      return cycles;
    };
    for (int i = 0; i < 4; ++i) instruction();
    cpu.SetIntLine(kLevelLow);
    EXPECT_EQ(instruction(), 11);
    EXPECT_EQ(cpu.GetRegister(rPC), 0x0038);
    const int32_t pushed = (cpu.GetMemoryWord(0x8FFE) & 0xFF) | ((cpu.GetMemoryWord(0x8FFF) & 0xFF) << 8);

    TReference ref;
    uint8_t code[] = {0x31, 0x00, 0x90, 0xFB, 0x00, static_cast<uint8_t>(halted ? 0x76 : 0x00), 0x00};
    std::copy(std::begin(code), std::end(code), ref.Memory.begin());
    ref.Set(regPC, 0);
    ref.Set(regIM, 1);
    for (int i = 0; i < 4; ++i) ref.Step();
    EXPECT_EQ(ref.Interrupt(), 13);
    EXPECT_EQ(ref.Get(regPC), 0x0038);
    const int32_t refPushed = ref.Memory[0x8FFE] | (ref.Memory[0x8FFF] << 8);
    EXPECT_EQ(pushed, halted ? 0x0005 : 0x0006);
    EXPECT_EQ(refPushed, 0x0006);
  }
}

namespace {

// Source text of a table row with its placeholders filled in.
std::string SourceOf(const TInstructionDescr& d, int32_t value, int32_t displacement) {
  std::string text(d.Mnemonic);
  std::string pattern(d.Operands);
  if (pattern.empty()) return text;
  std::string operands;
  size_t start = 0;
  while (start <= pattern.size()) {
    size_t comma = pattern.find(',', start);
    if (comma == std::string::npos) comma = pattern.size();
    std::string part = pattern.substr(start, comma - start);
    std::string d8 = displacement < 0 ? "-" : "+";
    d8 += std::to_string(displacement < 0 ? -displacement : displacement);
    if (part == "nn" || part == "n")
      part = std::to_string(part == "n" ? (value & 0xFF) : value);
    else if (part == "(nn)")
      part = "(" + std::to_string(value) + ")";
    else if (part == "(n)")
      part = "(" + std::to_string(value & 0xFF) + ")";
    else if (part == "(IX+d)" || part == "(IY+d)")
      part = part.substr(0, 3) + d8 + ")";
    operands += (start > 0 ? "," : "") + part;
    start = comma + 1;
  }
  return text + " " + operands;
}

}  // namespace

// The rows as the assembler builds them from source text, not as this test
// builds them: the executors must read the assembler's patterns and values.
TEST_F(ExecVersusZ80ex, AssembledRowsFromRandomStates) {
  TVEX8Cpu assembled;
  TAssembler assembler;
  for (int index = 0; index < kInstructionCount; ++index) {
    const TInstructionDescr& d = InstructionTable[index];
    for (int sample = 0; sample < 8; ++sample) {
      int32_t value = static_cast<int32_t>(Rng() & 0xFFFF);
      if (Rng() % 4 != 0) value |= 0x8000;
      const int32_t displacement = static_cast<int32_t>(Rng() % 256) - 128;
      const std::string line = "  " + SourceOf(d, value, displacement);
      assembled.ClearInstructionList();
      assembler.ClearSymbolTable();
      TAsmResult result;
      std::vector<std::string> messages;
      ASSERT_TRUE(assembler.Assemble({.FileName = "x.vx8", .Lines = {line}, .Messages = &messages}, assembled, result))
          << line << ": " << messages.back();
      ASSERT_GE(assembled.GetRowCount(), 1) << line;
      TInstructionListRow row = *assembled.GetRow(0);
      row.Address = kCodeAddress;
      Load(row);
      if (!Compare(row, RandomState(Rng), line)) return;
    }
  }
}

// Negative operands written in the source act as the bytes they assemble to.
TEST_F(ExecVersusZ80ex, AssembledNegativeOperandsActAsTheirBytes) {
  const char* const lines[] = {"JP -1",        "CALL -1",    "LD (HL),-1",   "IN A,(-1)", "OUT (-1),A",
                               "LD A,(-1)",    "LD (-2),A",  "LD (IX-1),-1", "ADD A,-1",  "LD HL,-1",
                               "LD IY,-32768", "LD (-1),HL", "CP -128",      "JP NZ,-2"};
  for (const char* source : lines) {
    TVEX8Cpu assembled;
    TAssembler assembler;
    TAsmResult result;
    std::vector<std::string> messages;
    ASSERT_TRUE(assembler.Assemble({.FileName = "x.vx8", .Lines = {std::string("  ") + source}, .Messages = &messages},
                                   assembled, result))
        << source << ": " << messages.back();
    TInstructionListRow row = *assembled.GetRow(0);
    row.Address = kCodeAddress;
    Load(row);
    TState s = RandomState(Rng);
    s.H = 0x90;
    s.F = 0;
    if (!Compare(row, s, source)) return;
  }
}
