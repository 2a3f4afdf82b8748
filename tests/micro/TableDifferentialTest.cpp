// The instruction table and the assembler against tools no one here wrote:
// pasmo for the encodings, libz80ex for the lengths as a Z80 decodes them and
// for the T-states.

#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/common/TestPaths.h"
#include "micro/InstructionTable.h"
#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"

namespace vex8 {
namespace {

using testing_support::HaveProgram;
using testing_support::RunCommand;
using testing_support::TTempDir;

// Concrete operands of one instruction form.
struct TOperands {
  // The numbers go into BytesOf and the texts into SourceOf, so whoever changes one must change
  // the other to match. The default bytes 5Ah, 23h, 81h and FDh (-3) all differ, so swapped
  // operands show.
  int32_t n = 0x5A;
  int32_t nn = 0x8123;
  int32_t d = -3;
  std::string nText = "5AH";
  std::string nnText = "8123H";
  std::string dText = "-3";
};

// The sign is always written, since the text takes the place of "+d" in the operand: 53 gives
// "+53", 0 gives "+0" and -65 gives "-65".
std::string FormatDisplacement(int32_t d) { return d < 0 ? "-" + std::to_string(-d) : "+" + std::to_string(d); }

// Source text of a table row with the placeholders n, nn and d filled in.
std::string SourceOf(const TInstructionDescr& row, const TOperands& ops) {
  std::string text(row.Mnemonic);
  if (row.Operands.empty()) return text;
  std::string pattern(row.Operands);
  std::string result;
  size_t start = 0;
  // Goes through the operands comma by comma. Without a further comma the part runs to the end and
  // start becomes size + 1, which ends the loop. "(IX+d),n" with the default operands becomes
  // "(IX-3),5AH".
  while (start <= pattern.size()) {
    size_t comma = pattern.find(',', start);
    if (comma == std::string::npos) comma = pattern.size();
    std::string part = pattern.substr(start, comma - start);
    // Only a whole part counts as a placeholder, so fixed operands such as NZ or HL pass through
    // unchanged.
    if (part == "nn")
      part = ops.nnText;
    else if (part == "n")
      part = ops.nText;
    else if (part == "(nn)")
      part = "(" + ops.nnText + ")";
    else if (part == "(n)")
      part = "(" + ops.nText + ")";
    else if (part.find("+d)") != std::string::npos)
      part = part.substr(0, 3) + ops.dText + ")";
    if (!result.empty() || start > 0) result += ",";
    result += part;
    start = comma + 1;
  }
  return text + " " + result;
}

// The row's bytes with the same operands.
std::vector<uint8_t> BytesOf(const TInstructionDescr& row, const TOperands& ops) {
  std::vector<uint8_t> bytes;
  const int count = TableByteCount(row);
  for (int i = 0; i < count; ++i) {
    const int32_t word = row.Codes[i];
    // Two marker words in a row stand for one 16-bit operand, low byte first: 8123h gives 23h 81h.
    // The extra step of i skips the high marker, which must not produce a byte of its own.
    if (word == kCodeImmediate && i + 1 < count && row.Codes[i + 1] == kCodeImmediateHigh) {
      bytes.push_back(static_cast<uint8_t>(ops.nn & 0xFF));
      bytes.push_back(static_cast<uint8_t>((ops.nn >> 8) & 0xFF));
      ++i;
    } else if (word == kCodeImmediate) {
      // The mask gives negative values their two's complement byte, so -128 becomes 80h.
      bytes.push_back(static_cast<uint8_t>(ops.n & 0xFF));
    } else if (word == kCodeDisplacement) {
      // The displacement goes where its marker stands in the row, which may be ahead of a further
      // opcode byte.
      bytes.push_back(static_cast<uint8_t>(ops.d & 0xFF));
    } else {
      bytes.push_back(static_cast<uint8_t>(word));
    }
  }
  return bytes;
}

// The second LD (nn),HL row (ED 63h) can never be chosen by an assembler
// that takes the first equal pattern; pasmo emits 22h too.
bool IsShadowedRow(int index) {
  // Only the row just before is compared, so this relies on rows with equal patterns standing next
  // to each other.
  return index > 0 && InstructionTable[index].MnemonicIndex == InstructionTable[index - 1].MnemonicIndex &&
         InstructionTable[index].Operands == InstructionTable[index - 1].Operands;
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Two digits, a blank and the closing null fill the four characters.
  char buffer[4];
  for (uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    text += buffer;
  }
  return text;
}

// Assembles lines with pasmo; the bytes from address 0 on.
std::vector<uint8_t> Pasmo(const std::vector<std::string>& lines) {
  TTempDir dir;
  const auto source = dir.path() / "p.asm";
  const auto binary = dir.path() / "p.bin";
  {
    // The inner block closes the stream, so the whole text is on disk before pasmo starts.
    std::ofstream out(source);
    out << " ORG 0\n";
    for (const std::string& line : lines) out << ' ' << line << '\n';
  }
  // Starts as a failure, so a status that is never filled in does not pass for success.
  int status = -1;
  const std::string output =
      RunCommand("pasmo --bin '" + source.string() + "' '" + binary.string() + "' 2>&1", &status);
  // An ASSERT cannot be used in a function that returns a value. After a failure the caller still
  // gets whatever bytes could be read.
  EXPECT_EQ(status, 0) << output;
  std::ifstream in(binary, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Assembles lines with our assembler: the bytes from address 0 on and, for
// each byte, the source line that placed it.
struct TOurCode {
  std::vector<uint8_t> bytes;
  // -1 marks a byte that no listed row covers.
  std::vector<int32_t> lineOfByte;
  // Empty when the assembly succeeded; ExpectSameCode checks it before it touches the bytes, which
  // are missing after a failure.
  std::string failure;
};

// byteCount is the length of pasmo's output, so both results can be compared index by index even
// when ours is longer or shorter.
TOurCode Ours(const std::vector<std::string>& lines, size_t byteCount) {
  TOurCode code;
  TVEX8Cpu cpu;
  TAssembler assembler;
  std::vector<std::string> messages;
  TAsmResult result;
  if (!assembler.Assemble({.FileName = "corpus", .Lines = lines, .Messages = &messages}, cpu, result)) {
    const int32_t line = result.ErrorLine;
    // The message before the last one is taken as the cause, and "?" stands in when there are
    // fewer than two.
    code.failure = messages.size() >= 2 ? messages[messages.size() - 2] : "?";
    if (line >= 0 && line < static_cast<int32_t>(lines.size())) code.failure += " in: " + lines[line];
    return code;
  }
  code.lineOfByte.assign(byteCount, -1);
  for (size_t a = 0; a < byteCount; ++a)
    code.bytes.push_back(static_cast<uint8_t>(cpu.GetMemoryWord(static_cast<int32_t>(a))));
  for (int32_t r = 0; r < cpu.GetRowCount(); ++r) {
    const TInstructionListRow* row = cpu.GetRow(r);
    // Rows that reach past the compared bytes are clipped, since lineOfByte has only byteCount
    // entries.
    for (int32_t a = row->Address; a < row->Address + row->ByteCount && a < static_cast<int32_t>(byteCount); ++a)
      code.lineOfByte[a] = row->SourceLine;
  }
  return code;
}

void ExpectSameCode(const std::vector<std::string>& lines, const std::vector<uint8_t>& pasmo) {
  const TOurCode ours = Ours(lines, pasmo.size());
  ASSERT_TRUE(ours.failure.empty()) << ours.failure;
  // Stops at the first difference. One instruction of the wrong length shifts everything behind
  // it, and the later mismatches would say nothing about the cause.
  for (size_t a = 0; a < pasmo.size(); ++a) {
    if (ours.bytes[a] == pasmo[a]) continue;
    const int32_t line = ours.lineOfByte[a];
    FAIL() << "first difference at " << a << " (ours " << int(ours.bytes[a]) << ", pasmo " << int(pasmo[a])
           << ") in: " << (line >= 0 ? lines[line] : "?");
  }
}

class TableAgainstPasmo : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so machines without pasmo report
    // these tests as skipped, not failed.
    if (!HaveProgram("pasmo")) GTEST_SKIP() << "pasmo is not installed";
  }
};

// Every form of the table, with operands that fill every byte differently
// from its neighbours, encodes as pasmo encodes it.
TEST_F(TableAgainstPasmo, EveryFormEncodesAsPasmoDoes) {
  std::vector<std::string> lines;
  std::vector<std::vector<uint8_t>> expected;
  for (int i = 0; i < kInstructionCount; ++i) {
    if (IsShadowedRow(i)) continue;
    TOperands ops;
    // The displacement is 35h in odd rows and BFh (-41h) in even ones, which covers both signs and
    // repeats none of the bytes of n and nn.
    ops.d = (i % 2) ? 0x35 : -0x41;
    ops.dText = FormatDisplacement(ops.d);
    const TInstructionDescr& row = InstructionTable[i];
    lines.push_back(SourceOf(row, ops));
    expected.push_back(BytesOf(row, ops));
  }
  // One pasmo run covers all the forms. The output has no marks between instructions, so the loop
  // below cuts it up by the lengths the table gives.
  const std::vector<uint8_t> pasmo = Pasmo(lines);
  size_t at = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::vector<uint8_t>& want = expected[k];
    // Must come before the slice below, which would otherwise run past the end of the output.
    ASSERT_LE(at + want.size(), pasmo.size()) << lines[k];
    const std::vector<uint8_t> got(pasmo.begin() + at, pasmo.begin() + at + want.size());
    // Ends the test at the first mismatch, because a wrong length would misalign every later row.
    // Hex text makes the failure readable.
    ASSERT_EQ(HexOf(got), HexOf(want)) << lines[k];
    at += want.size();
  }
  // Bytes left over would mean that pasmo made more code than the rows account for.
  EXPECT_EQ(at, pasmo.size());
}

// The assembler itself on the same forms, and pasmo on the same text.
TEST_F(TableAgainstPasmo, AssemblerEncodesEveryFormAsPasmoDoes) {
  std::vector<std::string> lines;
  for (int i = 0; i < kInstructionCount; ++i) {
    if (IsShadowedRow(i)) continue;
    TOperands ops;
    // Cycles through -1, 0 and 1, so the smallest displacements on both sides of zero, "+0" among
    // them, pass through the assembler.
    ops.d = (i % 3) - 1;
    ops.dText = FormatDisplacement(ops.d);
    lines.push_back(SourceOf(InstructionTable[i], ops));
  }
  ExpectSameCode(lines, Pasmo(lines));
}

// Random in-range operands written in every number form both tools read,
// random letter case and blanks.
TEST_F(TableAgainstPasmo, AssemblerMatchesPasmoOnRandomOperands) {
  // The seed is fixed so that a failing line comes up again on the next run.
  std::mt19937 random(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // Forms 0 to 5 are plain decimal, hex with H, binary with B, decimal with D, hex with 0x, and a
  // quoted character.
  auto numberText = [&](int32_t value, bool allowCharacter) -> std::string {
    char buffer[40];
    const int form = pick(0, allowCharacter ? 5 : 4);
    // Characters that would end the string, split the operands or start a comment are left out. A
    // value that fails this test takes the default branch and is written in decimal.
    if (form == 5 && value >= 0x21 && value <= 0x7E && value != '"' && value != ',' && value != ';' && value != '(' &&
        value != ')' && value != '\\' && value != '\'') {
      return std::string("\"") + static_cast<char>(value) + "\"";
    }
    // The sign is split off and put before the finished digits, so -5 can come out as -0x5 or
    // -101B.
    const bool negative = value < 0;
    const uint32_t magnitude = static_cast<uint32_t>(negative ? -value : value);
    std::string digits;
    switch (form) {
      case 1:
        // The leading zero makes the text start with a digit: 255 becomes 0FFH, where FFH would
        // read as a name.
        std::snprintf(buffer, sizeof buffer, "0%XH", magnitude);
        digits = pick(0, 1) ? buffer : std::string(buffer).substr(0, std::string(buffer).size() - 1) + "h";
        break;
      case 2: {
        std::string bits;
        uint32_t m = magnitude;
        // The body runs at least once, so 0 gives the digit "0" and not an empty text; 5 gives
        // 101.
        do {
          bits.insert(bits.begin(), static_cast<char>('0' + (m & 1)));
          m >>= 1;
        } while (m);
        digits = bits + (pick(0, 1) ? "B" : "b");
        break;
      }
      case 3:
        digits = std::to_string(magnitude) + "D";
        break;
      case 4:
        std::snprintf(buffer, sizeof buffer, "0x%X", magnitude);
        digits = buffer;
        // A last letter B or D selects the base here.
        if (digits.back() == 'B' || digits.back() == 'D') digits = std::to_string(magnitude);
        break;
      default:
        digits = std::to_string(magnitude);
    }
    return (negative ? "-" : "") + digits;
  };
  auto mixCase = [&](std::string text) {
    bool quoted = false;
    for (char& c : text) {
      // Letters between quotes keep their case because it is part of the value: "A" is 41h and "a"
      // is 61h.
      if (c == '"') quoted = !quoted;
      if (!quoted && pick(0, 1)) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
  };
  auto spaced = [&](std::string text) {
    // Blanks after commas and a tab or blanks after the mnemonic.
    std::string out;
    bool first = true;
    for (char c : text) {
      // Only the first blank parts the mnemonic from its operands; later ones belong to a
      // displacement and are copied. A quoted comma cannot be widened by mistake, since numberText
      // never quotes one.
      if (c == ' ' && first) {
        out += pick(0, 1) ? "\t" : "   ";
        first = false;
        continue;
      }
      out += c;
      if (c == ',' && pick(0, 1)) out += ' ';
    }
    return out;
  };

  std::vector<std::string> lines;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kInstructionCount; ++i) {
      if (IsShadowedRow(i)) continue;
      const TInstructionDescr& row = InstructionTable[i];
      TOperands ops;
      // A byte operand may be written signed or unsigned, hence -128 to 255. The 16-bit range
      // below follows the same rule.
      ops.n = pick(-128, 255);
      ops.nn = pick(-32768, 65535);
      ops.d = pick(-128, 127);
      const bool port = row.Operands.find("(n)") != std::string_view::npos;
      // Port numbers are drawn from 0 to 255 only and are never written as a quoted character.
      if (port) ops.n = pick(0, 255);
      ops.nText = numberText(ops.n, !port);
      ops.nnText = numberText(ops.nn, false);
      ops.dText = FormatDisplacement(ops.d);
      // About one displacement in three gets blanks around its digits, so "-5" turns (IX+d) into
      // (IX- 5 ).
      if (pick(0, 2) == 0) ops.dText = ops.dText.substr(0, 1) + " " + ops.dText.substr(1) + " ";
      std::string line = SourceOf(row, ops);
      // The table spells out each RST target as a fixed operand, so SourceOf has nothing to vary.
      // The line is replaced by a random target from 0 to 56 in steps of 8, in any number form but
      // the quoted one.
      if (row.MnemonicIndex == mRST) {
        const int target = 8 * pick(0, 7);
        line = "RST " + numberText(target, false);
      }
      lines.push_back(spaced(mixCase(line)));
    }
  }
  const std::vector<uint8_t> pasmo = Pasmo(lines);
  // ExpectSameCode compares no more bytes than pasmo produced, so an output that is empty or far
  // too short has to fail here.
  ASSERT_GT(pasmo.size(), 3000u);
  ExpectSameCode(lines, pasmo);
}

// Rows per mnemonic, the pattern order and the byte counts the matcher and
// the placement rely on.
TEST(TableLayout, FormsPerMnemonicAndByteCounts) {
  // Expected number of forms, in the order of the mnemonic indices. Adding or removing a table row
  // means changing the entry of its mnemonic.
  const std::array<int, kMnemonicCount> rows = {15,  23, 11, 80, 9, 1,  11, 1,  16, 1,  1,  1,  8, 16, 12,
                                                129, 1,  1,  11, 8, 6,  6,  80, 9,  10, 1,  10, 1, 1,  10,
                                                1,   10, 1,  1,  8, 15, 1,  80, 10, 10, 10, 11, 11};
  for (int m = 0; m < kMnemonicCount; ++m) {
    const TRowRange range = MnemonicRows(m);
    // Last is inclusive, hence the + 1.
    EXPECT_EQ(range.Last - range.First + 1, rows[m]) << MnemonicNames[m];
    for (int i = range.First; i <= range.Last; ++i) EXPECT_EQ(InstructionTable[i].Mnemonic, MnemonicNames[m]);
  }
  EXPECT_EQ(MnemonicRows(0).First, 0);
  EXPECT_EQ(MnemonicRows(kMnemonicCount - 1).Last, kInstructionCount - 1);
  // An index that has no rows is answered with First = -1.
  EXPECT_EQ(MnemonicRows(43).First, -1);

  // The patterns are written in mixed case on purpose, as the search must ignore case. A lone
  // operand of RLC, RST or RET is the first pattern, while JP keeps the first for its condition
  // and takes the target as the second, so an unconditional JP leaves the first empty.
  const struct {
    int mnemonic;
    const char* pattern1;
    const char* pattern2;
    int bytes;
    const char* operands;
  } cases[] = {
      {mRLC, "B", "", 2, "B"},           {mNOP, "", "", 1, ""},       {mLD, "(IX+D)", "N", 4, "(IX+d),n"},
      {mLD, "(nn)", "hl", 3, "(nn),HL"}, {mJP, "", "NN", 3, "nn"},    {mJP, "NZ", "NN", 3, "NZ,nn"},
      {mJP, "", "(IY)", 2, "(IY)"},      {mRST, "38H", "", 1, "38H"}, {mBIT, "7", "(IY+D)", 4, "7,(IY+d)"},
      {mIN, "A", "(N)", 2, "A,(n)"},     {mRET, "", "", 1, ""},       {mEI, "", "", 1, ""},
  };
  for (const auto& c : cases) {
    const int row = FindTableRow(c.mnemonic, c.pattern1, c.pattern2);
    // A missing form gives -1, which must not reach the table index below.
    ASSERT_GE(row, 0) << c.operands;
    EXPECT_EQ(InstructionTable[row].Operands, c.operands);
    EXPECT_EQ(TableByteCount(InstructionTable[row]), c.bytes) << c.operands;
  }
  // The first of the two LD (nn),HL rows is the one-byte-shorter 22h form.
  EXPECT_EQ(InstructionTable[FindTableRow(mLD, "(NN)", "HL")].Codes[0], 0x22);
  // Forms a Z80 does not have must be refused: there is no LD HL,SP, and (HL) is a target for JP
  // but not for CALL.
  EXPECT_EQ(FindTableRow(mLD, "HL", "SP"), -1);
  EXPECT_EQ(FindTableRow(mCALL, "", "(HL)"), -1);
}

// --- libz80ex --------------------------------------------------------------

struct TMachineType {
  // Covers the full 16-bit address range, so no address from the emulator can fall outside it. It
  // starts zeroed, which leaves NOPs behind the instruction under test.
  std::array<uint8_t, 0x10000> memory{};
};

Z80EX_BYTE ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* data) {
  return static_cast<TMachineType*>(data)->memory[address];
}
void WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* data) {
  static_cast<TMachineType*>(data)->memory[address] = value;
}
// The port callbacks need no machine behind them: these tests look at times, lengths and memory,
// not at the value an IN reads.
Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0x42; }
void WritePort(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE ReadInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

// Flag setting under which a condition holds (or fails).
uint8_t FlagsFor(std::string_view condition, bool holds) {
  static const std::map<std::string_view, std::pair<uint8_t, bool>> kConditions = {
      {"NZ", {0x40, false}}, {"Z", {0x40, true}},  {"NC", {0x01, false}}, {"C", {0x01, true}},
      {"PO", {0x04, false}}, {"PE", {0x04, true}}, {"P", {0x80, false}},  {"M", {0x80, true}},
  };
  // The result has either the tested flag alone or every flag but that one, so a condition that
  // looked at the wrong flag would be noticed. NZ gives BFh when it shall hold and 40h when it
  // shall fail. An unknown condition throws.
  const auto& [bit, whenSet] = kConditions.at(condition);
  return (whenSet == holds) ? bit : static_cast<uint8_t>(~bit & 0xFF);
}

// Holds the memory as well as the counts, so a test can check what the instruction stored after
// the emulator is gone.
struct TExecution {
  int tstates = 0;
  int pc = 0;
  TMachineType machine;
};

// Runs one instruction at 0000h and sums the T-states of its prefix steps.
TExecution RunZ80(const std::vector<uint8_t>& bytes, uint8_t flags) {
  TExecution result;
  std::copy(bytes.begin(), bytes.end(), result.machine.memory.begin());
  // The context keeps a pointer to the memory inside result, so result must stay in place until
  // z80ex_destroy.
  Z80EX_CONTEXT* cpu = z80ex_create(ReadMemory, &result.machine, WriteMemory, &result.machine, ReadPort, nullptr,
                                    WritePort, nullptr, ReadInterruptVector, nullptr);
  // A is 12h and the low byte is F. The register pairs below point to separate places well away
  // from the code at 0000h, so a store through one of them does not overwrite the instruction.
  z80ex_set_reg(cpu, regAF, static_cast<Z80EX_WORD>(0x1200 | flags));
  z80ex_set_reg(cpu, regBC, 0x8010);
  z80ex_set_reg(cpu, regDE, 0x8020);
  z80ex_set_reg(cpu, regHL, 0x8030);
  z80ex_set_reg(cpu, regIX, 0x8100);
  z80ex_set_reg(cpu, regIY, 0x8200);
  z80ex_set_reg(cpu, regSP, 0xF000);
  z80ex_set_reg(cpu, regPC, 0x0000);
  int guard = 0;
  // z80ex_step handles a prefix byte as a step of its own and reports a nonzero type for it, so
  // the times are added until a complete instruction was executed. For LD IX,nn that is 4 for DDh
  // and 10 for the rest, 14 in all. The guard ends the loop after four steps at the latest.
  do {
    result.tstates += z80ex_step(cpu);
  } while (z80ex_last_op_type(cpu) != 0 && ++guard < 4);
  // PC has to be read while the context still exists.
  result.pc = z80ex_get_reg(cpu, regPC);
  z80ex_destroy(cpu);
  return result;
}

TEST(TableAgainstZ80ex, TStatesAndLengthsAreThoseOfAZ80) {
  TOperands ops;
  ops.nn = 0x9000;
  ops.d = 4;
  for (int i = 0; i < kInstructionCount; ++i) {
    const TInstructionDescr& row = InstructionTable[i];
    const std::vector<uint8_t> bytes = BytesOf(row, ops);
    SCOPED_TRACE(std::string(row.Mnemonic) + " " + std::string(row.Operands) + " = " + HexOf(bytes));
    // Only conditional CALL and RET take a different time when the condition holds. A CALL row
    // other than the plain "nn" has a condition in front, and a RET row has one if it has any
    // operand.
    const bool conditional = (row.MnemonicIndex == mCALL && row.Operands.size() > 2 && row.Operands != "nn") ||
                             (row.MnemonicIndex == mRET && !row.Operands.empty());
    if (conditional) {
      // RET has no comma, so find returns npos and the whole operand is the condition.
      const std::string_view condition = row.Operands.substr(0, row.Operands.find(','));
      // TStates is the time when the condition fails and TStatesTaken the time when it holds, such
      // as 10 and 17 for CALL and 5 and 11 for RET.
      EXPECT_EQ(RunZ80(bytes, FlagsFor(condition, false)).tstates, row.TStates);
      EXPECT_EQ(RunZ80(bytes, FlagsFor(condition, true)).tstates, row.TStatesTaken);
      continue;
    }
    // Every other row must hold 0 here, meaning that it has no second time.
    EXPECT_EQ(row.TStatesTaken, 0);
    // A conditional JP reads its address either way and takes the same time, so both runs are held
    // against the one value.
    if (row.MnemonicIndex == mJP && row.Operands.find(',') != std::string_view::npos) {
      const std::string_view condition = row.Operands.substr(0, row.Operands.find(','));
      EXPECT_EQ(RunZ80(bytes, FlagsFor(condition, false)).tstates, row.TStates);
      EXPECT_EQ(RunZ80(bytes, FlagsFor(condition, true)).tstates, row.TStates);
      continue;
    }
    const TExecution run = RunZ80(bytes, 0);
    EXPECT_EQ(run.tstates, row.TStates);
    // A Z80 decodes exactly the row's bytes (where control does not move).
    const bool moves = row.MnemonicIndex == mJP || row.MnemonicIndex == mCALL || row.MnemonicIndex == mRET ||
                       row.MnemonicIndex == mRST || row.MnemonicIndex == mHALT;
    if (!moves) {
      // The run began at 0000h, so the PC after it is the length in bytes.
      EXPECT_EQ(run.pc, static_cast<int>(bytes.size()));
    }
  }
}

// The ED 63h form of LD (nn),HL, which no assembler run selects, stores HL.
TEST(TableAgainstZ80ex, SecondLoadOfHLStoresHL) {
  // Counted so that the test cannot pass without having checked a row.
  int found = 0;
  for (int i = 0; i < kInstructionCount; ++i) {
    if (!IsShadowedRow(i)) continue;
    ++found;
    const TInstructionDescr& row = InstructionTable[i];
    EXPECT_EQ(row.Operands, "(nn),HL");
    EXPECT_EQ(row.Codes[0], 0xED);
    EXPECT_EQ(row.Codes[1], 0x63);
    TOperands ops;
    ops.nn = 0x9000;
    const TExecution run = RunZ80(BytesOf(row, ops), 0);
    // RunZ80 sets HL to 8030h, and the low byte is stored first: 30h at 9000h and 80h at 9001h.
    EXPECT_EQ(run.machine.memory[0x9000], 0x30);
    EXPECT_EQ(run.machine.memory[0x9001], 0x80);
    // Two opcode bytes and two address bytes, one more than the 22h form.
    EXPECT_EQ(run.pc, 4);
  }
  // Exactly one row may be shadowed. The pasmo tests skip such rows, so a second one would go
  // without their check.
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace vex8
