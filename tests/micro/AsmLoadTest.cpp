// What the assembler hands to the processor model and its callers: list
// rows, memory tags, gutter marks, symbols, counts and progress.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "micro/InstructionTable.h"
#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"

namespace vex8 {
namespace {

// Assembles a source in its constructor and keeps the processor, the assembler and the gutter and
// message lists, so a test can read rows, memory and symbols afterwards. The counts, line and code
// are copied out because the result record is local to the constructor.
struct TAsmRun {
  TVEX8Cpu cpu;
  TAssembler assembler;
  std::vector<std::string> gutter;
  std::vector<std::string> messages;
  // These starting values differ from what a run reports in the tests below. An empty source gives
  // error line -1, so the line starts at -2, and success gives code 0, so the code starts at 255.
  // A field the assembler left unset would therefore show.
  int32_t instructions = -1;
  int32_t symbols = -1;
  int32_t line = -2;
  uint8_t code = 255;
  bool ok = false;

  explicit TAsmRun(const std::vector<std::string>& source) {
    TAsmResult result;
    ok = assembler.Assemble({.FileName = "x.vx8", .Lines = source, .Gutter = &gutter, .Messages = &messages}, cpu,
                            result);
    instructions = result.InstructionCount;
    symbols = result.SymbolCount;
    line = result.ErrorLine;
    code = result.ErrorCode;
  }
};

TEST(AsmLoad, ListRowsCarryTheInstructionAsAssembled) {
  TAsmRun run({
      "START: JP MAIN",
      "  ld  a , 5 ; set a",
      "MAIN: CALL NZ,SUBR",
      "  LD (IX-2),0FFH",
      "  RST 28H",
      "SUBR: ret",
      "  LD A,\"a\"",
      "  HALT",
  });
  ASSERT_TRUE(run.ok) << run.messages.back();
  ASSERT_EQ(run.code, 0);
  ASSERT_EQ(run.cpu.GetRowCount(), 8);
  EXPECT_EQ(run.instructions, 8);

  // Each address is the previous one plus its byte count: 0, 3, 5, 8, 12, 13, 14. Words are stored
  // low byte first, so CALL to SUBR at 13 is C4 0D 00. Mnemonics are padded to four characters.
  // Operand text is in upper case, yet the quoted "a" still assembles to 61 hex, its lower-case
  // code.
  const struct {
    int32_t address;
    const char* opcode;
    const char* mnemonic;
    const char* operands;
    const char* pattern1;
    const char* pattern2;
    int32_t value;
    int32_t bytes;
    int32_t tstates;
    int32_t taken;
    int32_t displacement;
    int32_t line;
    const char* comment;
  } rows[] = {
      {0, "C30500", "JP  ", "MAIN", "", "NN", 5, 3, 10, 0, 0, 0, ""},
      {3, "3E05", "LD  ", "A,5", "A", "N", 5, 2, 7, 0, 0, 1, "; set a"},
      {5, "C40D00", "CALL", "NZ,SUBR", "NZ", "NN", 13, 3, 10, 17, 0, 2, ""},
      {8, "DD36FEFF", "LD  ", "(IX-2),0FFH", "(IX+D)", "N", 255, 4, 19, 0, -2, 3, ""},
      {12, "EF", "RST ", "28H", "28H", "", 40, 1, 11, 0, 0, 4, ""},
      {13, "C9", "RET ", "", "", "", 0, 1, 10, 0, 0, 5, ""},
      {14, "3E61", "LD  ", "A,\"A\"", "A", "N", 0x61, 2, 7, 0, 0, 6, ""},
  };
  // The table describes seven of the eight rows; the HALT row is checked after the loop.
  for (int i = 0; i < 7; ++i) {
    const auto& want = rows[i];
    const TInstructionListRow* row = run.cpu.GetRow(i);
    SCOPED_TRACE(want.opcode);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Address, want.address);
    EXPECT_EQ(row->OpCodeText, want.opcode);
    EXPECT_EQ(row->MnemonicText, want.mnemonic);
    EXPECT_EQ(row->OperandText, want.operands);
    EXPECT_EQ(row->Pattern1, want.pattern1);
    EXPECT_EQ(row->Pattern2, want.pattern2);
    EXPECT_EQ(row->Value, want.value);
    EXPECT_EQ(row->ByteCount, want.bytes);
    EXPECT_EQ(row->TStates, want.tstates);
    EXPECT_EQ(row->TStatesTaken, want.taken);
    EXPECT_EQ(row->Displacement, want.displacement);
    EXPECT_EQ(row->SourceLine, want.line);
    EXPECT_EQ(row->Comment, want.comment);
    EXPECT_FALSE(row->Breakpoint);
    for (int b = 0; b < 4; ++b) {
      // Two hex digits make one byte: in DD36FEFF, b = 2 takes "FE", the displacement -2 as a
      // byte. Positions past the byte count must hold zero.
      const int32_t expected = b < want.bytes ? std::stoi(std::string(want.opcode).substr(2 * b, 2), nullptr, 16) : 0;
      EXPECT_EQ(row->Bytes[b], expected);
      // Every byte is in memory, tagged as an assembled instruction.
      if (b < want.bytes) {
        EXPECT_EQ(run.cpu.GetMemoryWord(want.address + b), 0x100 | expected);
      }
    }
    // The record finds its table row again, for pre-decoding.
    const int tableRow = FindTableRow(row->MnemonicIndex, row->Pattern1, row->Pattern2);
    // This has to stop the test on a negative result, because the next line uses it as an array
    // index.
    ASSERT_GE(tableRow, 0);
    EXPECT_EQ(TableByteCount(InstructionTable[tableRow]), row->ByteCount);
  }
  EXPECT_EQ(run.cpu.GetRow(7)->MnemonicText, "HALT");
  EXPECT_EQ(run.cpu.GetRow(7)->MnemonicIndex, mHALT);

  EXPECT_EQ(run.gutter, (std::vector<std::string>{" \u2022", " \u2022", " \u2022", " \u2022", " \u2022", " \u2022",
                                                  " \u2022", " \u2022"}));
}

// Operand values are masked to the width of their field, as the bytes are.
TEST(AsmLoad, NegativeOperandsReadAsTheirBytes) {
  // The same -1 reads as FFFF in JP and LD A,(nn), whose fields are 16 bits wide, and as FF in IN
  // and LD (HL),n, whose fields have 8.
  const struct {
    const char* line;
    int32_t value;
  } cases[] = {
      {"JP -1", 0xFFFF},        {"LD (HL),-1", 0xFF},  {"IN A,(-1)", 0xFF}, {"OUT (-2),A", 0xFE},
      {"LD HL,-8000H", 0x8000}, {"LD A,(-1)", 0xFFFF}, {"CP -128", 0x80},   {"LD (IX-1),-1", 0xFF},
  };
  for (const auto& c : cases) {
    TAsmRun run({c.line});
    ASSERT_TRUE(run.ok) << c.line;
    EXPECT_EQ(run.cpu.GetRow(0)->Value, c.value) << c.line;
  }
  TAsmRun indexed({"LD (IX-1),-1"});
  // The displacement keeps its sign, unlike the immediate value of the same instruction, which
  // reads as FF.
  EXPECT_EQ(indexed.cpu.GetRow(0)->Displacement, -1);
}

TEST(AsmLoad, DataIsTaggedAndGutterHasOneMarkPerLine) {
  TAsmRun run({"JP 0", "; text", "T: DB \"ok\",0", "W: DW 1234H", "", "NOP"});
  ASSERT_EQ(run.code, 0);
  // JP takes addresses 0 to 2, so T starts at 3 with 'o', 'k' and the zero. W follows at 6 with 34
  // before 12, the NOP lands at 8, and 9 was never written. Tag 200 hex marks data and 100 hex an
  // instruction.
  EXPECT_EQ(run.cpu.GetMemoryWord(3), 0x200 | 'o');
  EXPECT_EQ(run.cpu.GetMemoryWord(5), 0x200);
  EXPECT_EQ(run.cpu.GetMemoryWord(6), 0x234);
  EXPECT_EQ(run.cpu.GetMemoryWord(7), 0x212);
  EXPECT_EQ(run.cpu.GetMemoryWord(8), 0x100);
  EXPECT_EQ(run.cpu.GetMemoryWord(9), 0);
  // Data, comment and empty lines get two blanks, so the marks stay in step with the source lines.
  EXPECT_EQ(run.gutter, (std::vector<std::string>{" \u2022", "  ", "  ", "  ", "  ", " \u2022"}));
  EXPECT_EQ(run.instructions, 2);
  EXPECT_EQ(run.symbols, 2);
}

TEST(AsmLoad, SymbolTableIsSortedByName) {
  TAsmRun run({"zeta: JP Mid", "alpha EQU -5", "Mid: NOP", "_tail:", "b1 EQU \"A\""});
  ASSERT_TRUE(run.ok);
  const struct {
    const char* name;
    int32_t value;
    TSymbolKind kind;
  } symbols[] = {{"ALPHA", -5, TSymbolKind::Equ},
                 {"B1", 0x41, TSymbolKind::Equ},
                 {"MID", 3, TSymbolKind::Label},
                 {"ZETA", 0, TSymbolKind::Label},
                 {"_TAIL", 4, TSymbolKind::Label}};
  ASSERT_EQ(run.assembler.GetSymbolCount(), 5);
  EXPECT_EQ(run.symbols, 5);
  for (int i = 0; i < 5; ++i) {
    const TSymbolTableRow& row = run.assembler.GetSymbol(i);
    EXPECT_EQ(row.Name, symbols[i].name);
    EXPECT_EQ(row.Value, symbols[i].value);
    EXPECT_EQ(row.Kind, symbols[i].kind);
  }
  EXPECT_NE(run.assembler.FindSymbol("mid"), nullptr);
  EXPECT_EQ(run.assembler.FindSymbol("none"), nullptr);
  EXPECT_THROW(run.assembler.GetSymbol(5), std::out_of_range);
  run.assembler.ClearSymbolTable();
  EXPECT_EQ(run.assembler.GetSymbolCount(), 0);
}

// Many symbols defined in scrambled order come out sorted, each found with
// its value; a label between comments and directives keeps its address.
TEST(AsmLoad, ManySymbolsInAnyOrderAreSortedAndFound) {
  constexpr int kCount = 5000;
  std::vector<std::string> source = {"JP 0"};
  for (int i = 0; i < kCount; ++i) {
    // 7919 and 5000 share no factor, so the products modulo 5000 repeat no number: i = 1 gives
    // 2919 and i = 2 gives 838.
    const int n = (i * 7919) % kCount;  // every number once, scrambled
    source.push_back("; label " + std::to_string(n));
    source.push_back("S" + std::to_string(n) + ": NOP");
    source.push_back("E" + std::to_string(n) + " EQU " + std::to_string(n));
  }
  TAsmRun run(source);
  // The code is a uint8_t, which a stream would print as a character; the conversion to int shows
  // the number.
  ASSERT_TRUE(run.ok) << int{run.code};
  ASSERT_EQ(run.symbols, 2 * kCount);
  ASSERT_EQ(run.gutter.size(), source.size());
  // The strict comparison rules out duplicates as well as disorder. The order is that of strings,
  // so E10 comes before E2.
  for (int i = 1; i < run.assembler.GetSymbolCount(); ++i)
    ASSERT_LT(run.assembler.GetSymbol(i - 1).Name, run.assembler.GetSymbol(i).Name) << i;
  for (int i = 0; i < kCount; ++i) {
    const int n = (i * 7919) % kCount;
    const TSymbolTableRow* label = run.assembler.FindSymbol("s" + std::to_string(n));
    ASSERT_NE(label, nullptr);
    // The JP fills three bytes and each NOP one, while the EQU lines take none. The label made at
    // step i therefore sits at 3 + i: S838, from i = 2, is at 5.
    EXPECT_EQ(label->Value, 3 + i);
    EXPECT_EQ(label->Kind, TSymbolKind::Label);
    const TSymbolTableRow* value = run.assembler.FindSymbol("E" + std::to_string(n));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Value, n);
    EXPECT_EQ(run.gutter[static_cast<size_t>(3 * i + 2)], " \u2022");
    EXPECT_EQ(run.gutter[static_cast<size_t>(3 * i + 1)], "  ");
  }
  // A symbol defined twice is found as a duplicate whichever way it was added.
  TAsmRun twice({"JP 0", "A1: NOP", "; between", "a1 EQU 2"});
  EXPECT_EQ(twice.code, 20);
  EXPECT_EQ(twice.line, 3);
}

TEST(AsmLoad, CountsAndStateAfterFailures) {
  {
    // A pass error loads nothing but keeps the symbols defined so far.
    TAsmRun run({"A1: JP 0", "B1: NOP", "FOO"});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.code, 19);
    EXPECT_EQ(run.line, 2);
    EXPECT_EQ(run.instructions, 0);
    EXPECT_EQ(run.symbols, 2);
    EXPECT_EQ(run.cpu.GetRowCount(), 0);
    EXPECT_EQ(run.cpu.GetMemoryWord(0), 0);
    EXPECT_TRUE(run.gutter.empty());
  }
  {
    TAsmRun run({});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.line, -1);
    EXPECT_EQ(run.instructions, 0);
  }
  {
    // No instruction at 0000h: the code stays loaded and the model adds its
    // placeholder row, which the instruction count leaves out.
    TAsmRun run({"ORG 10H", "X: NOP", "JP X"});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.instructions, 2);
    EXPECT_EQ(run.cpu.GetRowCount(), 3);
    // The placeholder takes row 0, which moves the NOP at 10 hex to row 1. The JP after it starts
    // at 11 hex, where its opcode C3 carries the instruction tag.
    EXPECT_EQ(run.cpu.GetRow(0)->OpCodeText, "??");
    EXPECT_EQ(run.cpu.GetRow(1)->Address, 0x10);
    EXPECT_EQ(run.cpu.GetMemoryWord(0x11), 0x1C3);
  }
  {
    TAsmRun run({"DB 1,2,3"});
    EXPECT_EQ(run.code, 2);
    // Data alone is an error too, but its bytes are already in memory: the third is 3 under the
    // data tag.
    EXPECT_EQ(run.cpu.GetMemoryWord(2), 0x203);
  }
}

// The views look rows up by address; an address inside an instruction or
// past the code finds none, whatever the row reference held before.
TEST(AsmLoad, LookUpsByAddressOverAssembledCode) {
  TAsmRun run({"JP 5", "NOP", "NOP", "LD HL,0", "X: NOP"});
  ASSERT_TRUE(run.ok);
  const TInstructionListRow* row = run.cpu.GetRow(0);
  int32_t index = 0;
  // JP covers 0 to 2 and LD HL covers 5 to 7, so 1, 2 and 6 fall inside instructions; 9 is the
  // first address past the code.
  for (int32_t address : {1, 2, 6, 9, 0x7FFF}) {
    // Both outputs are set to a valid row before each call, so a lookup that left them untouched
    // would fail the checks.
    row = run.cpu.GetRow(0);
    index = 0;
    run.cpu.FindRow(address, index, row);
    EXPECT_EQ(index, -1) << address;
    EXPECT_EQ(row, nullptr) << address;
  }
  run.cpu.FindRow(8, index, row);
  EXPECT_EQ(index, 4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->SourceLine, 4);
}

// The symbol table lives on between runs; the caller clears it.
TEST(AsmLoad, SecondRunNeedsAClearedSymbolTable) {
  TAsmRun run({"X: JP X"});
  ASSERT_TRUE(run.ok);
  TVEX8Cpu cpu;
  TAsmResult result;
  // The processor is new, so the duplicate error can only come from the X that the first run left
  // in the assembler.
  EXPECT_FALSE(run.assembler.Assemble({.FileName = "p", .Lines = {"X: JP X"}}, cpu, result));
  EXPECT_EQ(result.ErrorCode, 20);
  TVEX8Cpu fresh;
  run.assembler.ClearSymbolTable();
  EXPECT_TRUE(run.assembler.Assemble({.FileName = "p", .Lines = {"X: JP X"}}, fresh, result));
  EXPECT_EQ(result.SymbolCount, 1);
}

TEST(AsmLoad, ProgressRunsThroughThreeLoops) {
  TVEX8Cpu cpu;
  TAssembler assembler;
  std::vector<std::string> events;
  // Text and value are recorded for a Start event only; the other kinds leave just their number.
  assembler.OnProgress = [&](TAssembler& sender, TProgressKind kind, const std::string& text, int32_t value) {
    EXPECT_EQ(&sender, &assembler);
    events.push_back(std::to_string(static_cast<int>(kind)) +
                     (kind == TProgressKind::Start ? " " + text + " " + std::to_string(value) : ""));
  };
  TAsmResult result;
  assembler.Assemble({.FileName = "p", .Lines = {"JP 0", "NOP"}}, cpu, result);
  EXPECT_EQ(events, (std::vector<std::string>{"0 Parsing...... (First pass) 4", "1", "1",
                                              "0 Parsing...... (Second pass) -1", "1", "1", "1", "1", "2"}));
  events.clear();
  // The processor and the assembler are used again, so the rows and symbols of the first run are
  // cleared first.
  cpu.ClearInstructionList();
  assembler.ClearSymbolTable();
  assembler.Assemble({.FileName = "p", .Lines = {"FOO", "NOP"}}, cpu, result);
  // The failure on the first line reports no step, yet the closing event 2 still arrives and the
  // second pass never starts.
  EXPECT_EQ(events, (std::vector<std::string>{"0 Parsing...... (First pass) 4", "2"}));
}

}  // namespace
}  // namespace vex8
