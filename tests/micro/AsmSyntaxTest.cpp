// Source lines to result codes, error lines, messages and bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"

namespace vex8 {
namespace {

// Splits on newlines and keeps empty lines, since an error's line number counts them. Empty text
// gives no line at all, not one empty line, which is what the "" case with code 1 relies on. A
// trailing newline adds a last empty line: "NOP\n" becomes "NOP" and "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    // With no further newline the length is npos, so substr takes the rest of the text. Otherwise
    // end - start leaves the newline itself out.
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// What one run left behind, copied out so that it outlives the processor and the assembler. The
// starting code 255 and line -2 are values that no case expects.
struct TOutcomeType {
  bool ok = false;
  uint8_t code = 255;
  int32_t line = -2;
  int32_t instructions = -1;
  int32_t symbols = -1;
  std::vector<std::string> messages;
  std::string bytes;  // hex of the tagged cells from 0000h up to the last one
  int32_t rows = 0;
};

// Runs the assembler on a new processor and a new assembler for each call, so symbols, rows and
// tagged cells of one case can't reach the next. The bytes are read back from the processor's
// memory and not from the assembler, so they show what was really loaded.
TOutcomeType Assemble(const std::string& text) {
  TVEX8Cpu cpu;
  TAssembler assembler;
  TOutcomeType out;
  TAsmResult result;
  out.ok = assembler.Assemble({.FileName = "t.vx8", .Lines = SplitLines(text), .Messages = &out.messages}, cpu, result);
  out.code = result.ErrorCode;
  out.line = result.ErrorLine;
  out.instructions = result.InstructionCount;
  out.symbols = result.SymbolCount;
  // Stays -1 when no cell is tagged. The dump loop then never runs and bytes remains empty, as the
  // failing cases expect.
  int32_t last = -1;
  // The high byte of a memory word is its tag and the low byte its value. A loaded 00 is therefore
  // still found, which a test on the value alone would miss. The scan covers the ROM, 0000h to
  // 7FFFh.
  for (int32_t a = 0; a <= 0x7FFF; ++a)
    if (cpu.GetMemoryWord(a) >> 8) last = a;
  char buffer[4];
  // Cells in a gap before the last tagged one are printed too, with whatever value they hold.
  for (int32_t a = 0; a <= last; ++a) {
    // The mask drops the tag, which keeps the text at two digits and lets it fit the buffer with
    // its terminator.
    std::snprintf(buffer, sizeof buffer, "%02X", cpu.GetMemoryWord(a) & 0xFF);
    // A space goes before each cell but the first, so n cells make 3n - 1 characters.
    out.bytes += (a ? " " : "") + std::string(buffer);
  }
  out.rows = cpu.GetRowCount();
  return out;
}

// One source text and its expected result. Line numbers here count from 1, while the assembler's
// ErrorLine counts from 0.
struct TCaseType {
  const char* source;
  int code;
  int line;           // 1-based line of the error; 0 when none
  const char* bytes;  // after a successful run; nullptr: not compared
};

// Runs one case and compares as much as its code allows. Codes 0 and 4 compare the loaded bytes,
// codes above 4 require an empty memory and the two closing messages, and codes 1 to 3 stop at the
// code and the ok flag.
void Check(const TCaseType& c) {
  SCOPED_TRACE(c.source);
  const TOutcomeType out = Assemble(c.source);
  EXPECT_EQ(out.code, c.code);
  // Code 4 is only a warning about the reset location, so the program counts as loaded just as
  // with code 0.
  const bool loaded = c.code == 0 || c.code == 4;
  EXPECT_EQ(out.ok, loaded);
  // A line of 0 means the case names no error line, and the reported one is then not compared.
  if (c.line > 0) {
    EXPECT_EQ(out.line + 1, c.line);
  }
  if (loaded && c.bytes) {
    EXPECT_EQ(out.bytes, c.bytes);
  } else if (c.code > 4) {
    // An error in a pass loads nothing.
    EXPECT_EQ(out.bytes, "");
    EXPECT_EQ(out.rows, 0);
    // The check below indexes the last message but one, so a shorter list has to stop here. The
    // ASSERT leaves only this function, and the caller's loop goes on with the next case.
    ASSERT_GE(out.messages.size(), 2u);
    EXPECT_EQ(out.messages.back(), "Fatal Error(s), code not assembled.");
    // The error's own text comes just before the closing line. The formatter takes a line counted
    // from 0 and prints it from 1, hence c.line - 1.
    EXPECT_EQ(out.messages[out.messages.size() - 2], TAssembler::FormatAssemblerMessage(c.code, c.line - 1));
  }
}

// Mostly single instructions, one for each operand form or limit. Those that assemble give code 4
// because no jump stands at 0000h; "JP -1" gives 0 because it is itself that jump.
TEST(AsmInstructions, OperandsToCodesAndBytes) {
  // Negative operands are stored in two's complement, so the accepted range joins the signed and
  // unsigned ones. For a byte, -5 becomes FB and 255 becomes FF, while -129 and 256 give 38. For a
  // word, -8000H becomes 00 80, low byte first, while -8001H and 10000H give 37. An index
  // displacement is signed only: -128 becomes 80 and +128 gives 39. In "SLA (IX+1)" the
  // displacement comes before the last opcode byte: DD CB 01 26.
  const TCaseType cases[] = {
      {"LD A,-5", 4, 0, "3E FB"},
      {"LD A,-129", 38, 1, ""},
      {"LD A,256", 38, 1, ""},
      {"LD A,255", 4, 0, "3E FF"},
      {"LD HL,-1", 4, 0, "21 FF FF"},
      {"LD HL,10000H", 37, 1, ""},
      {"LD HL,-8001H", 37, 1, ""},
      {"LD HL,-8000H", 4, 0, "21 00 80"},
      {"LD (IX+5),7", 4, 0, "DD 36 05 07"},
      {"LD (IX),7", 4, 0, "DD 36 00 07"},
      {"LD (IY - 3),A", 4, 0, "FD 77 FD"},
      {"LD (IX-128),0", 4, 0, "DD 36 80 00"},
      {"LD (IX+128),0", 39, 1, ""},
      {"LD A,(IX*2)", 31, 1, ""},
      {"LD A,(IX+)", 29, 1, ""},
      {"LD A,(IX+NOWHERE)", 30, 1, ""},
      {"RLC B\nNOP", 4, 0, "CB 00 00"},
      {"JP (IX)", 4, 0, "DD E9"},
      {"JP (IX+2)", 18, 1, ""},
      {"CALL (HL)", 26, 1, ""},
      {"JP Z,(HL)", 26, 1, ""},
      {"JP -1", 0, 0, "C3 FF FF"},
      {"LD A,(HL)+1", 4, 0, "7E"},
      {"LD A,B C", 18, 1, ""},
      {"LD A,LABEL+1", 18, 1, ""},
      {"CP \",\"", 10, 1, ""},
      {"LD A,\",\"", 4, 0, "3E 2C"},
      {"CP \"a\"", 4, 0, "FE 61"},
      {"BIT 8,A", 26, 1, ""},
      {"BIT 07,A", 26, 1, ""},
      {"BIT 7,A", 4, 0, "CB 7F"},
      {"BIT (7),A", 43, 1, ""},
      {"RST 38H", 4, 0, "FF"},
      {"RST 7", 47, 1, ""},
      {"RST 64", 47, 1, ""},
      {"RST (8)", 42, 1, ""},
      {"PUSH (HL)", 42, 1, ""},
      {"POP AF", 4, 0, "F1"},
      {"PUSH SP", 26, 1, ""},
      {"OUT (5),(A)", 44, 1, ""},
      {"OUT 5,A", 26, 1, ""},
      {"OUT (C),B", 4, 0, "ED 41"},
      {"IN A,C", 26, 1, ""},
      {"IN A,(C)", 4, 0, "ED 78"},
      {"IN (A),(5)", 43, 1, ""},
      {"IN A,(-1)", 4, 0, "DB FF"},
      {"ADD (HL),A", 43, 1, ""},
      {"ADD A,(BC)", 26, 1, ""},
      {"ADD A,5", 4, 0, "C6 05"},
      {"ADD HL,5", 26, 1, ""},
      {"ADD IX,IX", 4, 0, "DD 29"},
      {"ADD IX,HL", 26, 1, ""},
      {"SUB A,B", 10, 1, ""},
      {"AND (IY+1)", 4, 0, "FD A6 01"},
      {"RET NZ", 4, 0, "C0"},
      {"RET Z,NZ", 16, 1, ""},
      {"RET (NZ)", 42, 1, ""},
      {"RET Q", 26, 1, ""},
      {"NOP A", 9, 1, ""},
      {"PUSH", 8, 1, ""},
      {"LD A", 11, 1, ""},
      {"LD ,A", 12, 1, ""},
      {"LD A,", 13, 1, ""},
      {"JP ,LABEL", 14, 1, ""},
      {"JP Z,", 15, 1, ""},
      {"JP (Z),0", 43, 1, ""},
      {"LD A,(HL", 17, 1, ""},
      {"LD A,()", 8, 1, ""},
      {"LD A,#", 41, 1, ""},
      {"LD A,-", 29, 1, ""},
      {"LD HL,SP", 26, 1, ""},
      {"LD SP,HL", 4, 0, "F9"},
      {"LD (5),A", 4, 0, "32 05 00"},
      {"LD BC,(8000H)", 4, 0, "ED 4B 00 80"},
      {"LD (8000H),HL", 4, 0, "22 00 80"},
      {"ld a , ( ix + 7 )", 4, 0, "DD 7E 07"},
      {"\tLD\tB,\t1 ; a comment", 4, 0, "06 01"},
      {"INC IX", 4, 0, "DD 23"},
      {"DEC (HL)", 4, 0, "35"},
      {"SLA (IX+1)", 4, 0, "DD CB 01 26"},
      {"SRL BC", 26, 1, ""},
  };
  for (const TCaseType& c : cases) Check(c);
}

// Whole programs, for what depends on more than one line: labels, EQU, ORG, the ROM limit,
// overlaps and data. Many begin with "JP 0" so that the expected code is 0 and not the warning 4;
// their data then starts at 0003h.
TEST(AsmLines, LabelsDirectivesAndSymbols) {
  // EQU and ORG need a value that is already known, so "X EQU Y" before Y gives 30, while "JP
  // LATER" may name a later label. A NOP at 7FFFH fits, but any line after it, even an empty one
  // or a comment, gives 35 on that later line. A semicolon starts a comment even between quotes,
  // so DB ";" adds no byte. The UTF-8 pair C3 A9 is stored as the single byte E9.
  const TCaseType cases[] = {
      {"", 1, 0, ""},
      {"; only a comment\n\n   ", 2, 0, ""},
      {"LOOP: NOP\nJP LOOP", 4, 0, "00 C3 00 00"},
      {"LOOP : NOP\nJP LOOP", 4, 0, "00 C3 00 00"},
      {"LOOP:\nJP LOOP", 0, 0, "C3 00 00"},
      {"LOOP:LD A,B", 4, 0, "78"},
      {"LOOP NOP", 19, 1, ""},
      {"LOOP", 19, 1, ""},
      {"LOOP: FOO", 19, 1, ""},
      {"LOOP: LD(HL),A", 19, 1, ""},
      {"LOOP DB 1", 25, 1, ""},
      {"LOOP: EQU 1", 21, 1, ""},
      {"X: ORG 0", 22, 1, ""},
      {"X ORG 0", 23, 1, ""},
      {"X EQU", 24, 1, ""},
      {"EQU 5", 6, 1, ""},
      {"ORG", 7, 1, ""},
      {"DB", 32, 1, ""},
      {"A EQU 1", 33, 1, ""},
      {"HL: NOP", 33, 1, ""},
      {"JR: NOP", 49, 1, ""},
      {"EX AF,AF'", 49, 1, ""},
      {"X: DJNZ X", 49, 1, ""},
      {"NOP: LD A,B", 50, 1, ""},
      {"1LABEL: NOP", 5, 1, ""},
      {".X: NOP", 5, 1, ""},
      {"_x1: NOP\nJP _X1", 4, 0, "00 C3 00 00"},
      {"X: NOP\nX EQU 1", 20, 2, ""},
      {"X EQU 1\nx: NOP", 20, 2, ""},
      {"X EQU 1\nY EQU x\nLD A,Y", 4, 0, "3E 01"},
      {"X EQU Y\nY EQU 1", 30, 1, ""},
      {"JP LATER\nLATER: NOP", 0, 0, "C3 03 00 00"},
      {"ORG LATER\nLATER: NOP", 30, 1, ""},
      {"ORG 8000H", 35, 1, ""},
      {"ORG -1", 34, 1, ""},
      {"START EQU 4\nORG START\nNOP", 3, 0, nullptr},
      {"JP 0\nORG 100H\nNOP", 0, 0, nullptr},  // bytes checked below
      {"ORG 100H\nNOP", 3, 0, ""},
      {"LD A,0\nJP 0", 4, 0, "3E 00 C3 00 00"},
      {"JP 0\nORG 7FFFH\nNOP", 0, 0, nullptr},
      {"JP 0\nORG 7FFFH\nNOP\n", 35, 4, ""},
      {"JP 0\nORG 7FFFH\nNOP\n; comment", 35, 4, ""},
      {"JP 0\nORG 7FFEH\nLD HL,0", 35, 3, ""},
      // Only the first or the last byte of an earlier row may not be
      // covered again; its inner cells may.
      {"JP 0\nORG 1\nNOP", 0, 0, "C3 00 00"},
      {"NOP\nJP 0\nORG 2\nNOP", 4, 0, "00 C3 00 00"},
      {"LD IX,1234H\nORG 1\nNOP", 4, 0, "DD 00 34 12"},
      {"JP 0\nORG 2\nDB 1,2", 36, 3, ""},
      {"JP 0\nORG 0\nNOP", 36, 3, ""},
      {"JP 0\nNOP\nORG 0\nDB 1,2,3,4,5", 36, 4, ""},
      {"JP 0\nLD IX,1234H\nORG 2\nDW 7", 36, 4, ""},
      {"JP 0\nDB \"AB\"\"C\"", 0, 0, "C3 00 00 41 42 22 43"},
      {"JP 0\nDB \";\"\nNOP", 0, 0, "C3 00 00 00"},
      // Without its closing quote a string ends with its last character.
      {"JP 0\nDB \"AB", 0, 0, "C3 00 00 41"},
      {"JP 0\nDB -1", 0, 0, "C3 00 00 FF"},
      {"JP 0\nDW -1", 0, 0, "C3 00 00 FF FF"},
      {"JP 0\nDW 1234H, 5", 0, 0, "C3 00 00 34 12 05 00"},
      {"JP 0\nDB 256", 38, 2, ""},
      {"JP 0\nDB -129", 38, 2, ""},
      {"JP 0\nDW 10000H", 37, 2, ""},
      {"JP 0\nDW \"A\"", 46, 2, ""},
      {"JP 0\nDB 1 2", 45, 2, ""},
      {"JP 0\nDB 1,", 0, 0, "C3 00 00 01"},
      {"JP 0\nDB 1,,2", 41, 2, ""},
      {"JP 0\nDB X", 30, 2, ""},
      {"JP 0\nT: DB \"Hi\", 0DH, \"!\"", 0, 0, "C3 00 00 48 69 0D 21"},
      {"JP 0\nDB 0101B, 10D, 0AH, 0x1F", 0, 0, "C3 00 00 05 0A 0A 1F"},
      {"JP 0\nDB 1AB", 29, 2, ""},
      {"JP 0\nDB 12Q", 29, 2, ""},
      {"JP 0\nDB 99999999999", 37, 2, ""},
      {"X EQU -8001H", 37, 1, ""},
      {"X EQU -8000H\nLD HL,X", 4, 0, "21 00 80"},
      {"X EQU \"AB\"", 40, 1, ""},
      {"X EQU \"\"", 40, 1, ""},
      {"X EQU \"\"\"\"\nLD A,X", 4, 0, "3E 22"},
      {"X EQU 5+1", 29, 1, ""},
      {"X EQU - 5\nLD A,X", 4, 0, "3E FB"},
      {"X EQU 2\nLD A,-X", 4, 0, "3E FE"},
      {"JP 0\nDB \"\xC3\xA9\"", 0, 0, "C3 00 00 E9"},
  };
  // Check traces the source text, so a failure names its case although all of them share this
  // loop.
  for (const TCaseType& c : cases) Check(c);

  // Code placed after an ORG leaves the gap untouched.
  const TOutcomeType far = Assemble("JP 0\nORG 100H\nNOP");
  // The last tagged cell is 0100h, so 101h cells are dumped at three characters each, less the
  // missing first space: 3 * 257 - 1 = 770.
  EXPECT_EQ(far.bytes.size(), 3u * 0x101 - 1);
  EXPECT_EQ(far.bytes.substr(0, 8), "C3 00 00");
  // 7FFFH is the last ROM cell, and RET is the last line, without a newline behind it. A trailing
  // newline would add a line and turn the result into 35.
  const TOutcomeType top = Assemble("JP 0\nORG 7FFFH\nRET");
  EXPECT_EQ(top.code, 0);
  // The dump ends at the highest tagged cell, so its last two digits are the RET at 7FFFh.
  EXPECT_EQ(top.bytes.substr(top.bytes.size() - 2), "C9");
}

// Compares the complete message list, so an extra, missing or reordered line fails too. The lists
// also show which pass finds an error: an unknown instruction or an open bracket ends the run
// before "Second pass.....", an unknown symbol in a jump only after it.
TEST(AsmReport, MessagesAsShown) {
  const struct {
    const char* source;
    std::vector<std::string> messages;
  } cases[] = {
      {"JP 0",
       {"Assembling file \"t.vx8\"", "First pass.....", "Second pass.....",
        "-> Code assembled and loaded with success!"}},
      {"NOP",
       {"Assembling file \"t.vx8\"", "First pass.....", "Second pass.....",
        "Warning: you should set a Jump in the reset location (0000h)", "-> Code assembled and loaded with success!"}},
      {"ORG 10\nNOP",
       {"Assembling file \"t.vx8\"", "First pass.....", "Second pass.....",
        "Error: No instruction loaded in the reset location (0000h)", "Fatal Error(s), code not assembled."}},
      {"",
       {"Assembling file \"t.vx8\"", "First pass.....", "Error: No source line, no instruction assembled",
        "Fatal Error(s), code not assembled."}},
      {"JP 0\n\n\n\n\n\n\n\n\n\n\nFOO",
       {"Assembling file \"t.vx8\"", "First pass.....", "Syntax Error[line 12]: Unknown instruction or directive",
        "Fatal Error(s), code not assembled."}},
      {"JP NOWHERE",
       {"Assembling file \"t.vx8\"", "First pass.....", "Second pass.....",
        "Syntax Error[line 1]: Unknown symbol in the operand field", "Fatal Error(s), code not assembled."}},
      {"LD A,(HL",
       {"Assembling file \"t.vx8\"", "First pass.....",
        "Syntax Error[line 1]: Open bracket \"(\" without corresponding \")\"", "Fatal Error(s), code not assembled."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Assemble(c.source).messages, c.messages);
  }
  // GetAssemblerMessage returns the raw template, with %s still in it. FormatAssemblerMessage puts
  // the line in its place.
  EXPECT_EQ(TAssembler::GetAssemblerMessage(51), "Unknown Error%s!");
  EXPECT_EQ(TAssembler::FormatAssemblerMessage(51, 3), "Unknown Error[line 4]!");
  EXPECT_EQ(TAssembler::FormatAssemblerMessage(36, 0), "Error[line 1]: Part of Object Code overlaps other istructions");
  // A negative line means there is none, and %s is replaced by nothing: the text reads "Syntax
  // Error:" without a bracket.
  EXPECT_EQ(TAssembler::FormatAssemblerMessage(49, -1),
            "Syntax Error: Z80 istruction not included in the m-VEX8 instructions set");
  // Each code that can belong to a line needs the %s right after "Error", or the formatter would
  // have no place for the line number.
  for (int code = 5; code <= 50; ++code) {
    const std::string message = TAssembler::GetAssemblerMessage(code);
    EXPECT_NE(message.find("Error%s"), std::string::npos) << code;
  }
}

// Every result code's text, byte for byte as the emulator shows it.
TEST(AsmReport, EveryResultCodeHasItsText) {
  // The odd spellings, such as "istruction" and "exceedes", belong to the expected text; a change
  // here has to go together with one in the assembler. Keep the entries in order of their codes,
  // since messages[4] below is picked by position.
  const struct {
    int code;
    const char* text;
  } messages[] = {
      {0, "-> Code assembled and loaded with success!"},
      {1, "Error: No source line, no instruction assembled"},
      {2, "Error: No instruction assembled"},
      {3, "Error: No instruction loaded in the reset location (0000h)"},
      {4, "Warning: you should set a Jump in the reset location (0000h)"},
      {5, "Syntax Error%s: A label or keyword must begin with an alphabetic char"},
      {6, "Syntax Error%s: A symbol must precede the EQU keyword ( <symbol> EQU <value> )"},
      {7, "Syntax Error%s: An operand must follow the ORG keyword ( <symbol> ORG <value> )"},
      {8, "Syntax Error%s: Operand needed by this instruction"},
      {9, "Syntax Error%s: No operand needed by this instruction"},
      {10, "Syntax Error%s: Single operand needed by this instruction"},
      {11, "Syntax Error%s: <Destination>,<Source> operands needed by this instruction"},
      {12, "Syntax Error%s: <Destination> operand needed by this instruction"},
      {13, "Syntax Error%s: <Source> operand needed by this instruction"},
      {14, "Syntax Error%s: <Condition> operand needed before the comma"},
      {15, "Syntax Error%s: <Address> operand needed after the comma"},
      {16, "Syntax Error%s: No comma needed by the RET instruction"},
      {17, "Syntax Error%s: Open bracket \"(\" without corresponding \")\""},
      {18, "Syntax Error%s: Extra text in the operand"},
      {19, "Syntax Error%s: Unknown instruction or directive"},
      {20, "Syntax Error%s: A Label or Symbol whith the same name already exists"},
      {21, "Syntax Error%s: There is no need of a \":\" char ( <symbol> EQU <value> )"},
      {22, "Syntax Error%s: No symbol must precede the ORG keyword ( ORG <value> )"},
      {23, "Syntax Error%s: No label must precede the ORG keyword ( ORG <value> )"},
      {24, "Syntax Error%s: An operand must follow the EQU keyword ( <symbol> EQU <value> )"},
      {25, "Syntax Error%s: A label must be followed by a \":\" char ( <label>: )"},
      {26, "Syntax Error%s: Invalid address mode for this instruction"},
      {27, "Internal Error%s: No match between instruction mnemonic and table entry"},
      {28, "Syntax Error%s: Numerical constant needed"},
      {29, "Syntax Error%s: Invalid numeric format"},
      {30, "Syntax Error%s: Unknown symbol in the operand field"},
      {31, "Syntax Error%s: Displacement must be added or subtracted"},
      {32, "Syntax Error%s: An operand must follow the DB or DW keyword"},
      {33, "Syntax Error%s: A reserved keyword can't be used as symbol or label"},
      {34, "Syntax Error%s: Origin address can't be negative"},
      {35, "Memory Error%s: ROM memory upper limit exceeded"},
      {36, "Error%s: Part of Object Code overlaps other istructions"},
      {37, "Syntax Error%s: Numerical operand exceedes 16 bit representation"},
      {38, "Syntax Error%s: Numerical operand exceedes 8 bit representation"},
      {39, "Syntax Error%s: Displacement operand exceedes 8 bit representation"},
      {40, "Syntax Error%s: Invalid ASCII character definition (example: \"A\" )"},
      {41, "Syntax Error%s: Invalid operand"},
      {42, "Syntax Error%s: Brackets not needed"},
      {43, "Syntax Error%s: Brackets not needed in the <destination> operand"},
      {44, "Syntax Error%s: Brackets not needed in the <source> operand"},
      {45, "Syntax Error%s: Comma needed between operands"},
      {46, "Syntax Error%s: ASCII strings non allowed in Define Word directive"},
      {47, "Syntax Error%s: Wrong RST address (00h,08h,10h,18h,20h,28h,30h,38h)"},
      {48, "Internal Error%s: Number of encoded bytes differs between Pass 1 and 2"},
      {49, "Syntax Error%s: Z80 istruction not included in the m-VEX8 instructions set"},
      {50, "Syntax Error%s: A instruction mnemonic can't be used as symbol or label"},
  };
  for (const auto& m : messages) EXPECT_EQ(TAssembler::GetAssemblerMessage(m.code), m.text) << m.code;
  // A code below the range falls back to the same text as one above it, such as 51 in the test
  // before.
  EXPECT_EQ(TAssembler::GetAssemblerMessage(-1), "Unknown Error%s!");
  // Codes up to 4 carry no line; the others name it from 1.
  EXPECT_EQ(TAssembler::FormatAssemblerMessage(4, 7), messages[4].text);
  EXPECT_EQ(TAssembler::FormatAssemblerMessage(35, 7), "Memory Error[line 8]: ROM memory upper limit exceeded");
}

}  // namespace
}  // namespace vex8
