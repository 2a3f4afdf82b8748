#pragma once
// Records shared by the VEX8 instruction table, the assembler and the
// processor model.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vex8 {

// Encoded bytes of one assembled line.
using TByteCodes = std::vector<uint8_t>;

// Placeholders of the code words of a table row.
constexpr int32_t kCodeImmediate = 0x0AAA;      // n, or the low byte of nn
constexpr int32_t kCodeImmediateHigh = 0x0BBB;  // the high byte of nn (always right after kCodeImmediate)
constexpr int32_t kCodeDisplacement = 0x0DDD;   // d of (IX+d) / (IY+d)

// One row of the instruction table.
struct TInstructionDescr {
  // The bytes of the encoding in order: a byte 00h..FFh or a placeholder;
  // 0 after the last byte (the byte count comes from the table, not from the
  // zeroes: RLC B is CB 00h).
  std::array<int32_t, 4> Codes;
  std::string_view Mnemonic;  // at most 7 characters
  std::string_view Operands;  // operand pattern: "A,(IX+d)", "C,nn", "00H", "" ...
  int32_t MnemonicIndex;      // 0..42
  int32_t TStates;            // conditional CALL / RET: when the condition fails
  int32_t TStatesTaken;       // conditional CALL / RET: when it holds; 0 otherwise
};

// One assembled instruction as the processor model executes and the views show it.
struct TInstructionListRow {
  int32_t Address = 0;
  std::string OpCodeText;    // two upper-case hex digits per byte: "3E05"
  std::string MnemonicText;  // padded with blanks to at least 4 characters: "LD  "
  std::string OperandText;   // operands as written, upper-cased, blanks removed
  // Upper-cased parts of the matched table row's pattern. JP and CALL: the
  // condition ("" when none) and the target ("NN", "(HL)", "(IX)", "(IY)");
  // other one-operand mnemonics: the operand and "".
  std::string Pattern1;
  std::string Pattern2;
  int32_t Value = 0;      // n or nn (masked to 8 or 16 bits), a character constant, the RST target
  int32_t ByteCount = 0;  // 1..4
  int32_t TStates = 0;
  int32_t TStatesTaken = 0;
  std::array<int32_t, 4> Bytes{};  // the encoding, 0 beyond ByteCount
  uint8_t MnemonicIndex = 0;       // 0..42
  std::string Comment;             // from ";" to the end of the source line
  int32_t Displacement = 0;        // -128..127
  int32_t SourceLine = 0;          // 0-based; -1 in the placeholder row
  bool Breakpoint = false;
};

enum class TSymbolKind : uint8_t { Label, Equ };

// One symbol of the assembler.
struct TSymbolTableRow {
  std::string Name;  // upper case
  int32_t Value = 0;
  TSymbolKind Kind = TSymbolKind::Label;
};

// Line kinds of TInstructionRow::Kind.
enum : uint8_t {
  kLineEmpty = 0,
  kLineEqu = 1,
  kLineOrg = 2,
  kLineDb = 3,
  kLineDw = 4,
  kLineInstruction = 5,
  kLineLabel = 6,
};

// One source line while the assembler works on it.
struct TInstructionRow {
  int32_t SourceLine = 0;
  uint8_t Kind = kLineEmpty;
  std::string Comment;           // from the first ";" on, the ";" included
  std::string Operands;          // instruction or DB/DW operands; after matching without characters <= 32
  std::string DisplacementText;  // always signed ("+0" when none was written)
  std::string ValueText;         // immediate/address/port; ORG and EQU operand; DB/DW items each followed by "|"
  std::string FirstPattern;
  std::string SecondPattern;
  uint8_t Mnemonic = 17;  // NOP until an instruction is recognised
  int32_t TableRow = -1;  // 1..659 once matched
  int32_t Address = 0;
  int32_t ByteCount = 0;
  int32_t Value = 0;
  int32_t Displacement = 0;
  TByteCodes Codes;
};

}  // namespace vex8
