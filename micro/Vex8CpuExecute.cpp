// The instruction executors and the decoder that turns an instruction row
// into the operation they run.  An executor reads only the decoded row, never
// the instruction bytes in memory; stores go through WriteByte and
// WriteTwoBytes so that ROM stays untouched and the attempt becomes an event.
// The completion of an instruction and the run loop live here too, so that
// the executors are inlined into both.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "micro/Vex8Cpu.h"

namespace vex8 {

namespace {

using TOp = TDecodedOp;

// Built at compile time, one entry per byte value. Bit 7 of the value is carried over unchanged as
// the sign flag, and P/V is set for an even number of one bits: 0x03 has two and gets P/V, 0x07
// has three and does not, and 0x00 gets both Z and P/V.
constexpr std::array<uint8_t, 256> MakeSignZeroParity() {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
    table[v] = static_cast<uint8_t>((v & 0x80) | (v == 0 ? kFlagZ : 0) | ((bits & 1) == 0 ? kFlagPV : 0));
  }
  return table;
}
// S, Z and parity of a byte.
constexpr std::array<uint8_t, 256> kSZP = MakeSignZeroParity();

// The argument indexes the table directly, so it must already be cut to 0..255. The parity bit is
// masked out because the arithmetic that uses this puts overflow into P/V instead.
int32_t SZ(int32_t v) { return kSZP[v] & (kFlagS | kFlagZ); }

// ---------------------------------------------------------------------------
// Decoding

std::string Upper(std::string_view text) {
  std::string result(text);
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a text byte
  // above 0x7F would be where char is signed.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// A one-letter register operand: its register word, or NoOperand.
uint8_t Register8(const std::string& p) {
  // This also turns away the empty operand, so p[0] below exists.
  if (p.size() != 1) return TOp::NoOperand;
  switch (p[0]) {
    case 'A':
      return rA;
    case 'B':
      return rB;
    case 'C':
      return rC;
    case 'D':
      return rD;
    case 'E':
      return rE;
    case 'H':
      return rH;
    case 'L':
      return rL;
    default:
      return TOp::NoOperand;
  }
}

// A memory operand of an 8-bit access, or NoOperand.
uint8_t Memory8(const std::string& p) {
  // The match is on the literal text after upper-casing, so a pattern with a space or another
  // displacement letter is no memory operand and its row ends up doing nothing but moving PC.
  if (p == "(HL)") return TOp::MemHL;
  if (p == "(BC)") return TOp::MemBC;
  if (p == "(DE)") return TOp::MemDE;
  if (p == "(IX+D)") return TOp::MemIX;
  if (p == "(IY+D)") return TOp::MemIY;
  if (p == "(NN)") return TOp::MemAbs;
  return TOp::NoOperand;
}

// A register or memory operand (no immediate).
uint8_t Location8(const std::string& p) {
  // No text fits both lookups, since registers are one letter and memory operands start with a
  // parenthesis. Decoder and executors then tell the two apart by the code alone: below 8 is a
  // register word, 8 and above is something else.
  const uint8_t r = Register8(p);
  return r != TOp::NoOperand ? r : Memory8(p);
}

// BC, DE, HL, SP, IX, IY (and AF when allowed), or NoOperand.
uint8_t Pair(const std::string& p, bool allowAF) {
  // AF is let through only for PUSH and POP. For other instructions it counts as unknown, because
  // GetPair and SetPair would accept it without complaint.
  if (p == "BC") return TOp::PairBC;
  if (p == "DE") return TOp::PairDE;
  if (p == "HL") return TOp::PairHL;
  if (p == "SP") return TOp::PairSP;
  if (p == "IX") return TOp::PairIX;
  if (p == "IY") return TOp::PairIY;
  if (allowAF && p == "AF") return TOp::PairAF;
  return TOp::NoOperand;
}

// Condition code; CondNone for an empty text, NoOperand for an unknown one.
uint8_t Condition(const std::string& p) {
  // The position in this table is the code returned, so the order must match the Cond constants
  // that Holds and DecideCallOrReturn switch on. "Z" for example sits at place 2 and returns 2.
  static constexpr std::array<std::string_view, 9> kNames = {"", "NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (p == kNames[i]) return static_cast<uint8_t>(i);
  }
  return TOp::NoOperand;
}

// Only the low eight bits of the element take part, so Word can join two of them without stray
// high bits.
int32_t Byte(const TInstructionListRow& row, int index) { return row.Bytes[index] & 0xFF; }

// The first byte after the prefixes is the opcode; 16-bit immediates of the
// IX and IY forms sit one byte further.
int32_t Word(const TInstructionListRow& row, int low) { return Byte(row, low) | (Byte(row, low + 1) << 8); }

// Kind starts as Nop and is replaced only once the operands fit. An early return may leave Source
// or Condition holding NoOperand; that does no harm, because a Nop gets the quick form Advance,
// which reads neither.
void DecodeOperands(const TInstructionListRow& row, TOp& op) {
  const std::string p1 = Upper(row.Pattern1);
  const std::string p2 = Upper(row.Pattern2);
  // The row carries its operand twice, as raw bytes and as a value already put together. Which one
  // a case uses depends on where the operand sits among the bytes.
  const int32_t value8 = row.Value & 0xFF;
  const int32_t value16 = row.Value & 0xFFFF;
  // An operand pattern that fits none of the cases changes nothing but PC.
  op.Kind = TOp::Nop;

  // An 8-bit source: register, memory or the immediate taken from byte 1.
  auto source8 = [&](const std::string& p) -> bool {
    // These forms are one opcode byte followed by the operand: ADD A,5 is C6 05, so byte 1 yields
    // 5.
    if (p == "N") {
      op.Source = TOp::Immediate;
      op.Value = Byte(row, 1);
      return true;
    }
    op.Source = Location8(p);
    // OperandAddress takes the address of this operand from op.Value, so it has to be stored here
    // along with the operand code.
    if (op.Source == TOp::MemAbs) op.Value = value16;
    return op.Source != TOp::NoOperand;
  };

  // The case numbers are mnemonic indexes, which follow the mnemonics in alphabetical order from
  // ADC at 0 to XOR at 42. A mnemonic inserted in the middle would shift the numbers after it, and
  // these cases would have to move with them.
  switch (row.MnemonicIndex) {
    case 0:     // ADC
    case 1:     // ADD
    case 35: {  // SBC
      const bool carry = row.MnemonicIndex != 1;
      if (p1 == "A") {
        if (!source8(p2)) return;
        op.Kind = TOp::Alu;
        op.Variant = row.MnemonicIndex == 1 ? TOp::AluAdd : row.MnemonicIndex == 0 ? TOp::AluAdc : TOp::AluSbc;
        return;
      }
      const uint8_t dst = Pair(p1, false);
      uint8_t src = Pair(p2, false);
      if (dst == TOp::PairHL) {
        // That leaves BC, DE, HL and SP as sources; AF has already failed in Pair.
        if (src == TOp::NoOperand || src == TOp::PairIX || src == TOp::PairIY) return;
        // ADC HL shares Add16 with ADD HL, while SBC HL has a kind of its own.
        op.Kind = row.MnemonicIndex == 35 ? TOp::Sbc16 : TOp::Add16;
        // For Add16 a Variant of 1 does two things: the old carry is added, and S, Z and P/V are
        // worked out afresh instead of being kept. Sbc16 takes the carry without looking at
        // Variant.
        op.Variant = carry ? 1 : 0;
      } else if ((dst == TOp::PairIX || dst == TOp::PairIY) && row.MnemonicIndex == 1) {
        // ADD IX,IX adds IX to itself; HL is no source of these forms.
        if (src == TOp::PairHL || src == TOp::NoOperand) return;
        // An index register is a source only for itself: ADD IX,IY is turned down here, while BC,
        // DE and SP pass.
        if (src == TOp::PairIX || src == TOp::PairIY) {
          if (src != dst) return;
        }
        op.Kind = TOp::Add16;
        op.Variant = 0;
      } else {
        return;
      }
      op.Destination = dst;
      op.Source = src;
      return;
    }
    case 41:    // SUB
    case 6:     // CP
    case 2:     // AND
    case 18:    // OR
    case 42: {  // XOR
      // The accumulator is implied in these instructions, so the single operand stands in the
      // first pattern, unlike ADD A,r above where it is the second.
      if (!source8(p1)) return;
      op.Kind = TOp::Alu;
      op.Variant = row.MnemonicIndex == 41   ? TOp::AluSub
                   : row.MnemonicIndex == 6  ? TOp::AluCp
                   : row.MnemonicIndex == 2  ? TOp::AluAnd
                   : row.MnemonicIndex == 18 ? TOp::AluOr
                                             : TOp::AluXor;
      return;
    }
    case 3:     // BIT
    case 22:    // RES
    case 37: {  // SET
      // The executors shift by this number without checking it, so anything but a single digit
      // from 0 to 7 must stop here.
      if (p1.size() != 1 || p1[0] < '0' || p1[0] > '7') return;
      const uint8_t location = Location8(p2);
      if (location == TOp::NoOperand || location == TOp::MemAbs) return;
      op.Kind = row.MnemonicIndex == 3 ? TOp::Bit : row.MnemonicIndex == 22 ? TOp::Res : TOp::Set;
      op.Variant = static_cast<uint8_t>(p1[0] - '0');
      op.Destination = location;
      return;
    }
    case 4: {  // CALL
      // "C" is the carry condition here, not the register. The unconditional form needs an empty
      // first pattern, which gives CondNone.
      op.Condition = Condition(p1);
      if (op.Condition == TOp::NoOperand) return;
      if (op.Condition != TOp::CondNone && p2 != "NN") return;
      op.Kind = TOp::Call;
      op.Value = value16;
      return;
    }
    case 23:  // RET
      op.Condition = Condition(p1);
      if (op.Condition == TOp::NoOperand) return;
      op.Kind = TOp::Ret;
      return;
    case 14:  // JP
      // JP leaves Kind at Nop when neither branch fits, so a malformed jump simply runs on to the
      // next address.
      if (p2 == "NN") {
        op.Condition = Condition(p1);
        if (op.Condition == TOp::NoOperand) return;
        op.Kind = TOp::Jp;
        op.Value = value16;
      } else if (p1.empty() && (p2 == "(HL)" || p2 == "(IX)" || p2 == "(IY)")) {
        // Despite the parentheses no memory is read: the jump goes to the value of the pair
        // itself.
        op.Kind = TOp::JpPair;
        op.Source = p2 == "(HL)" ? TOp::PairHL : p2 == "(IX)" ? TOp::PairIX : TOp::PairIY;
      }
      return;
    case 34:  // RST
      op.Kind = TOp::Rst;
      op.Value = value16;
      return;
    case 13:   // INC
    case 8: {  // DEC
      const bool inc = row.MnemonicIndex == 13;
      const uint8_t location = Location8(p1);
      // An absolute operand falls through to Pair, which does not know the text either, so such a
      // row stays a Nop.
      if (location != TOp::NoOperand && location != TOp::MemAbs) {
        op.Kind = inc ? TOp::Inc8 : TOp::Dec8;
        op.Destination = location;
        return;
      }
      const uint8_t pair = Pair(p1, false);
      if (pair == TOp::NoOperand) return;
      op.Kind = inc ? TOp::Inc16 : TOp::Dec16;
      op.Destination = pair;
      return;
    }
    case 15: {  // LD
      // The 16-bit forms are tried first. LD (NN),A passes them by, since "A" is no pair, and
      // reaches the 8-bit branch, whereas LD (NN),HL is caught as a 16-bit store.
      const uint8_t pair1 = Pair(p1, false);
      const uint8_t pair2 = Pair(p2, false);
      if (pair1 != TOp::NoOperand && p2 == "NN") {
        op.Kind = TOp::Ld16Imm;
        op.Destination = pair1;
        // The prefix byte of the IX and IY forms moves the operand along by one. LD BC,1234h is 01
        // 34 12 and is read from byte 1; LD IX,1234h is DD 21 34 12 and is read from byte 2. The
        // low byte comes first in both.
        op.Value = pair1 == TOp::PairIX || pair1 == TOp::PairIY ? Word(row, 2) : Word(row, 1);
      } else if (pair1 != TOp::NoOperand && p2 == "(NN)") {
        op.Kind = TOp::Ld16Load;
        op.Destination = pair1;
        op.Value = value16;
      } else if (p1 == "(NN)" && pair2 != TOp::NoOperand) {
        op.Kind = TOp::Ld16Store;
        op.Source = pair2;
        op.Value = value16;
      } else if (pair1 == TOp::PairSP && (pair2 == TOp::PairHL || pair2 == TOp::PairIX || pair2 == TOp::PairIY)) {
        op.Kind = TOp::LdSP;
        op.Source = pair2;
      } else {
        const uint8_t dst = Location8(p1);
        if (dst == TOp::NoOperand) return;
        if (p2 == "N") {
          // The register forms carry n in byte 1; the memory forms in the value.
          op.Source = TOp::Immediate;
          // In LD (IX+D),N byte 1 is the second opcode byte, 36, and n comes last after the
          // displacement, so the row's value is the one to use there.
          op.Value = dst < 8 ? Byte(row, 1) : value8;
        } else {
          op.Source = Location8(p2);
          if (op.Source == TOp::NoOperand) return;
          if (op.Source == TOp::MemAbs) op.Value = value16;
          // One memory operand at most.
          if (dst >= 8 && op.Source >= 8) return;
        }
        if (dst == TOp::MemAbs) op.Value = value16;
        op.Kind = TOp::Ld8;
        op.Destination = dst;
      }
      return;
    }
    case 20:    // POP
    case 21: {  // PUSH
      const uint8_t pair = Pair(p1, true);
      if (pair == TOp::NoOperand) return;
      op.Kind = row.MnemonicIndex == 20 ? TOp::Pop : TOp::Push;
      // PUSH keeps its pair in Destination too, although it is read rather than written; Execute
      // and ExecuteQuick both look for it there.
      op.Destination = pair;
      return;
    }
    case 12: {  // IN
      const uint8_t r = Register8(p1);
      if (r == TOp::NoOperand) return;
      // Variant 1 means that the port number is taken from register C when the transfer starts;
      // Variant 0 uses the number stored in the row.
      if (p2 == "(C)") {
        op.Variant = 1;
      } else if (p2 == "(N)") {
        op.Variant = 0;
        op.Value = value8;
      } else {
        return;
      }
      op.Kind = TOp::In;
      op.Destination = r;
      return;
    }
    case 19: {  // OUT
      // The operands are the other way round from IN: the port is the first pattern and the
      // register the second.
      const uint8_t r = Register8(p2);
      if (r == TOp::NoOperand) return;
      if (p1 == "(C)") {
        op.Variant = 1;
      } else if (p1 == "(N)") {
        op.Variant = 0;
        op.Value = value8;
      } else {
        return;
      }
      op.Kind = TOp::Out;
      op.Source = r;
      return;
    }
    case 24:
    case 26:
    case 29:
    case 31:
    case 38:
    case 39:
    case 40: {  // RL RLC RR RRC SLA SRA SRL
      const uint8_t location = Location8(p1);
      if (location == TOp::NoOperand || location == TOp::MemAbs) return;
      op.Kind = TOp::Shift;
      op.Destination = location;
      switch (row.MnemonicIndex) {
        case 24:
          op.Variant = TOp::ShRl;
          break;
        case 26:
          op.Variant = TOp::ShRlc;
          break;
        case 29:
          op.Variant = TOp::ShRr;
          break;
        case 31:
          op.Variant = TOp::ShRrc;
          break;
        case 38:
          op.Variant = TOp::ShSla;
          break;
        case 39:
          op.Variant = TOp::ShSra;
          break;
        default:
          op.Variant = TOp::ShSrl;
          break;
      }
      return;
    }
    // The four accumulator rotates get a kind of their own because their flags differ: RLA keeps
    // S, Z and P/V, while RL A is decoded as Shift and sets them from the result.
    case 25:
      op.Kind = TOp::ShiftA;
      op.Variant = TOp::ShRl;
      return;  // RLA
    case 27:
      op.Kind = TOp::ShiftA;
      op.Variant = TOp::ShRlc;
      return;  // RLCA
    case 30:
      op.Kind = TOp::ShiftA;
      op.Variant = TOp::ShRr;
      return;  // RRA
    case 32:
      op.Kind = TOp::ShiftA;
      op.Variant = TOp::ShRrc;
      return;  // RRCA
    case 28:
      op.Kind = TOp::Rld;
      return;
    case 33:
      op.Kind = TOp::Rrd;
      return;
    case 16:
      op.Kind = TOp::Neg;
      return;
    case 7:
      op.Kind = TOp::Cpl;
      return;
    case 36:
      op.Kind = TOp::Scf;
      return;
    case 5:
      op.Kind = TOp::Ccf;
      return;
    case 9:
      op.Kind = TOp::Di;
      return;
    case 10:
      op.Kind = TOp::Ei;
      return;
    case 11:
      op.Kind = TOp::Halt;
      return;
    default:
      return;  // NOP, and any index above 42
  }
}

// The quick form of a decoded row (FullPath when Execute must run it).
uint8_t QuickForm(const TOp& op) {
  // A quick form is only a shortcut for what Execute does, so both must give the same result. A
  // kind that is not listed falls to FullPath and still runs correctly, which makes this the
  // optional step when a kind is added.
  switch (op.Kind) {
    case TOp::Nop:
      return TOp::Advance;
    case TOp::Ld8:
      if (op.Destination < 8) {
        return op.Source < 8 ? TOp::LdRegReg : op.Source == TOp::Immediate ? TOp::LdRegImm : TOp::LdRegMem;
      }
      // Immediate is tested separately because its code is not below 8 either. Two memory operands
      // were already refused by the decoder.
      return op.Source < 8 ? TOp::LdMemReg : op.Source == TOp::Immediate ? TOp::LdMemImm : TOp::FullPath;
    case TOp::Alu:
      return op.Source < 8 ? TOp::AluReg : op.Source == TOp::Immediate ? TOp::AluImm : TOp::AluMem;
    case TOp::Inc8:
      // INC and DEC of a memory cell read, change and write back, and the write may meet ROM, so
      // they are left to Execute.
      return op.Destination < 8 ? TOp::IncReg : TOp::FullPath;
    case TOp::Dec8:
      return op.Destination < 8 ? TOp::DecReg : TOp::FullPath;
    case TOp::Inc16:
      return TOp::IncPair;
    case TOp::Dec16:
      return TOp::DecPair;
    case TOp::Ld16Imm:
      return TOp::LdPairImm;
    case TOp::Push:
      return TOp::PushPair;
    case TOp::Pop:
      return TOp::PopPair;
    case TOp::Jp:
      // Conditional and unconditional jumps share one form, since Holds answers true for CondNone.
      return TOp::JpCond;
    case TOp::Call:
      // The conditional form does not test the flags at completion. It relies on CallTarget, which
      // DecideCallOrReturn set at T-state 4; the RET forms below work the same way with
      // ReturnPending.
      return op.Condition == TOp::CondNone ? TOp::CallAlways : TOp::CallNow;
    case TOp::Ret:
      return op.Condition == TOp::CondNone ? TOp::RetAlways : TOp::RetNow;
    case TOp::ShiftA:
      return TOp::RotateA;
    default:
      return TOp::FullPath;
  }
}

}  // namespace

// The order matters: DecodeOperands sets Kind and Condition, and the quick form, the transfer
// T-state and the T-state 4 bound are all derived from them. The result is a complete copy of what
// the executors need, so a changed row has to be decoded again.
TDecodedOp DecodeRow(const TInstructionListRow& row) {
  TOp op;
  op.Address = row.Address;
  op.ByteCount = row.ByteCount;
  op.Mnemonic = row.MnemonicIndex;
  op.Displacement = static_cast<int16_t>(row.Displacement);
  // FetchEdge refuses such a row with evInvalidRow instead of starting it.
  op.Placeholder = Upper(row.OpCodeText) == "??";
  // Every instruction of the set lasts at least 4 T-states; a shorter count
  // would skip the T-state 4 decisions or never complete.
  op.TStates = std::max(row.TStates, 4);
  // The longer duration of a conditional CALL or RET whose condition holds; DecideCallOrReturn
  // switches to it.
  op.TStatesTaken = row.TStatesTaken;
  DecodeOperands(row, op);
  op.Quick = QuickForm(op);
  // With 11 T-states an IN starts its transfer at T-state 8 and an OUT at 10, so the strobe is low
  // until the completion in T-state 11. Even at the minimum of 4 the IN lands on T-state 1. The
  // value -1 stands for no transfer.
  op.TransferAt = op.Kind == TOp::In ? op.TStates - 3 : op.Kind == TOp::Out ? op.TStates - 1 : -1;
  op.FallingAt = TOp::FirstFallingWork(op.TransferAt, op.TStates);
  // Only a conditional CALL or RET decides anything at T-state 4: the
  // completion takes an unconditional one from the row itself.
  op.StandAloneFourth =
      (op.Kind == TOp::Call || op.Kind == TOp::Ret) && op.Condition != TOp::CondNone ? 4 : TOp::kNoEvent;
  // After StandAloneFourth, which HostedFourth follows without a breakpoint.
  op.SetBreakpoint(row.Breakpoint);
  return op;
}

// ---------------------------------------------------------------------------
// Execution

namespace {

// Flag rules of the arithmetic; F is the old flags where some are kept.
struct TAluResult {
  // Already cut to the width of the operation, so it can go straight into a register.
  int32_t Value;
  // The complete new F, including any old flags that are kept; callers assign it and do not merge
  // it.
  int32_t Flags;
};

// The carry c must be 0 or 1. H is the carry out of bit 3, and P/V is set when both operands have
// the same sign and the result has the other. 0x7F + 0x01 gives 0x80: the nibbles add up to 0x10,
// so H is set, P/V and S are set, and C stays clear because the sum is below 0x100.
TAluResult Add8(int32_t a, int32_t b, int32_t c) {
  const int32_t sum = a + b + c;
  const int32_t r = sum & 0xFF;
  int32_t f = SZ(r);
  if (((a & 0x0F) + (b & 0x0F) + c) > 0x0F) f |= kFlagH;
  if (sum > 0xFF) f |= kFlagC;
  if ((~(a ^ b) & (a ^ r) & 0x80) != 0) f |= kFlagPV;
  return {r, f};
}

// H and C are borrows, seen as a negative difference of the nibbles and of the whole bytes. P/V is
// set when the operands differ in sign and the result differs from a. 0x80 - 0x01 gives 0x7F with
// N, H and P/V set and C clear.
TAluResult Sub8(int32_t a, int32_t b, int32_t c) {
  const int32_t diff = a - b - c;
  const int32_t r = diff & 0xFF;
  int32_t f = SZ(r) | kFlagN;
  if (((a & 0x0F) - (b & 0x0F) - c) < 0) f |= kFlagH;
  if (diff < 0) f |= kFlagC;
  if (((a ^ b) & (a ^ r) & 0x80) != 0) f |= kFlagPV;
  return {r, f};
}

// H comes from bit 11, not bit 3: 0x0FFF + 0x0001 gives 0x1000 with H set and C clear. The plain
// ADD keeps S, Z and P/V from oldFlags; with adc they start at 0 and are set from the 16-bit
// result.
TAluResult Add16(int32_t a, int32_t b, int32_t c, bool adc, int32_t oldFlags) {
  const int32_t sum = a + b + c;
  const int32_t r = sum & 0xFFFF;
  int32_t f = adc ? 0 : (oldFlags & (kFlagS | kFlagZ | kFlagPV));
  if (((a & 0x0FFF) + (b & 0x0FFF) + c) > 0x0FFF) f |= kFlagH;
  if (sum > 0xFFFF) f |= kFlagC;
  if (adc) {
    if (r == 0) f |= kFlagZ;
    if (r & 0x8000) f |= kFlagS;
    if ((~(a ^ b) & (a ^ r) & 0x8000) != 0) f |= kFlagPV;
  }
  return {r, f};
}

// Serves only SBC on a pair, so no old flag survives. 0x0000 - 0x0000 with a carry of 1 gives
// 0xFFFF with N, H, C and S set, while P/V stays clear because the operands have equal signs.
TAluResult Sub16(int32_t a, int32_t b, int32_t c) {
  const int32_t diff = a - b - c;
  const int32_t r = diff & 0xFFFF;
  int32_t f = kFlagN;
  if (((a & 0x0FFF) - (b & 0x0FFF) - c) < 0) f |= kFlagH;
  if (diff < 0) f |= kFlagC;
  if (((a ^ b) & (a ^ r) & 0x8000) != 0) f |= kFlagPV;
  if (r == 0) f |= kFlagZ;
  if (r & 0x8000) f |= kFlagS;
  return {r, f};
}

// Rotates and shifts of a byte; the carry out goes to Carry.
[[gnu::always_inline]] inline int32_t Shift(uint8_t variant, int32_t v, int32_t carryIn, int32_t& carry) {
  // v must be 0..255 and carryIn 0 or 1, since both are shifted into place unmasked. For v = 0x81,
  // RLC gives 0x03 with carry 1, while RL with carryIn 0 gives 0x02, also with carry 1: the first
  // brings bit 7 round itself, the second brings in the old carry.
  switch (variant) {
    case TOp::ShRlc:
      carry = v >> 7;
      return ((v << 1) | carry) & 0xFF;
    case TOp::ShRrc:
      carry = v & 1;
      return (v >> 1) | (carry << 7);
    case TOp::ShRl:
      carry = v >> 7;
      return ((v << 1) | carryIn) & 0xFF;
    case TOp::ShRr:
      carry = v & 1;
      return (v >> 1) | (carryIn << 7);
    case TOp::ShSla:
      carry = v >> 7;
      return (v << 1) & 0xFF;
    case TOp::ShSra:
      carry = v & 1;
      // Bit 7 is put back so that the sign survives: 0x82 becomes 0xC1 with carry 0.
      return (v >> 1) | (v & 0x80);
    default:
      carry = v & 1;
      return v >> 1;  // SRL
  }
}

using TRegisters = std::array<int32_t, kRegisterCount>;

// The address of a memory operand of an 8-bit access.
[[gnu::always_inline]] inline int32_t OperandAddress(const TRegisters& R, const TOp& op, uint8_t operand) {
  switch (operand) {
    case TOp::MemHL:
      return ((R[rH] << 8) | R[rL]) & 0xFFFF;
    case TOp::MemBC:
      return ((R[rB] << 8) | R[rC]) & 0xFFFF;
    case TOp::MemDE:
      return ((R[rD] << 8) | R[rE]) & 0xFFFF;
    // Indexed addresses wrap around the 64K like the Z80's.
    case TOp::MemIX:
      // The displacement may be negative, and the mask brings both ends back into range: 0x0001 -
      // 2 gives 0xFFFF, and 0xFFFE + 5 gives 0x0003.
      return (R[rIX] + op.Displacement) & 0xFFFF;
    case TOp::MemIY:
      return (R[rIY] + op.Displacement) & 0xFFFF;
    default:
      // The default takes op.Value as an address whatever the operand code is, so callers must
      // sort out registers and immediates before they get here.
      return op.Value & 0xFFFF;  // (nn)
  }
}

// The default is AF, so an unknown pair code would read AF without notice; the decoder has to
// refuse such operands beforehand.
[[gnu::always_inline]] inline int32_t GetPair(const TRegisters& R, uint8_t pair) {
  switch (pair) {
    case TOp::PairBC:
      return (R[rB] << 8) | R[rC];
    case TOp::PairDE:
      return (R[rD] << 8) | R[rE];
    case TOp::PairHL:
      return (R[rH] << 8) | R[rL];
    case TOp::PairSP:
      return R[rSP];
    case TOp::PairIX:
      return R[rIX];
    case TOp::PairIY:
      return R[rIY];
    default:
      return (R[rA] << 8) | R[rF];
  }
}

[[gnu::always_inline]] inline void SetPair(TRegisters& R, uint8_t pair, int32_t value) {
  // The mask is what makes INC and DEC of a pair wrap, since their callers pass value + 1 or value
  // - 1 uncut: 0xFFFF + 1 is stored as 0x0000 and 0x0000 - 1 as 0xFFFF.
  value &= 0xFFFF;
  switch (pair) {
    case TOp::PairBC:
      R[rB] = value >> 8;
      R[rC] = value & 0xFF;
      break;
    case TOp::PairDE:
      R[rD] = value >> 8;
      R[rE] = value & 0xFF;
      break;
    case TOp::PairHL:
      R[rH] = value >> 8;
      R[rL] = value & 0xFF;
      break;
    case TOp::PairSP:
      R[rSP] = value;
      break;
    case TOp::PairIX:
      R[rIX] = value;
      break;
    case TOp::PairIY:
      R[rIY] = value;
      break;
    default:
      R[rA] = value >> 8;
      R[rF] = value & 0xFF;
      break;
  }
}

// The word on top of the stack, taken off it.
[[gnu::always_inline]] inline int32_t PopWord(const std::vector<uint16_t>& memory, TRegisters& R) {
  // The low byte lies at SP and the high byte above it. Both addresses wrap, so with SP at 0xFFFF
  // the high byte comes from 0x0000 and SP ends at 0x0001. A memory cell carries a tag above its
  // data byte, hence the masks.
  const int32_t sp = R[rSP] & 0xFFFF;
  const int32_t value = (memory[sp] & 0xFF) | ((memory[(sp + 1) & 0xFFFF] & 0xFF) << 8);
  R[rSP] = (sp + 2) & 0xFFFF;
  return value;
}

// CondNone lands in the default and holds. The flag tests must agree with those in
// DecideCallOrReturn, which decides CALL and RET while this decides JP.
[[gnu::always_inline]] inline bool Holds(int32_t f, uint8_t condition) {
  switch (condition) {
    case TOp::CondNZ:
      return (f & kFlagZ) == 0;
    case TOp::CondZ:
      return (f & kFlagZ) != 0;
    case TOp::CondNC:
      return (f & kFlagC) == 0;
    case TOp::CondC:
      return (f & kFlagC) != 0;
    case TOp::CondPO:
      return (f & kFlagPV) == 0;
    case TOp::CondPE:
      return (f & kFlagPV) != 0;
    case TOp::CondP:
      return (f & kFlagS) == 0;
    case TOp::CondM:
      return (f & kFlagS) != 0;
    default:
      return true;
  }
}

// A with B through the ALU variant.
[[gnu::always_inline]] inline void RunAlu(TRegisters& R, uint8_t variant, int32_t b) {
  int32_t& F = R[rF];
  // A and the old carry are copied before anything is written, and b comes by value, so ADD A,A
  // and the carry forms see the state from before the instruction.
  const int32_t a = R[rA];
  const int32_t carry = F & kFlagC;
  switch (variant) {
    case TOp::AluAdd: {
      const TAluResult r = Add8(a, b, 0);
      R[rA] = r.Value;
      F = r.Flags;
      break;
    }
    case TOp::AluAdc: {
      const TAluResult r = Add8(a, b, carry);
      R[rA] = r.Value;
      F = r.Flags;
      break;
    }
    case TOp::AluSub: {
      const TAluResult r = Sub8(a, b, 0);
      R[rA] = r.Value;
      F = r.Flags;
      break;
    }
    case TOp::AluSbc: {
      const TAluResult r = Sub8(a, b, carry);
      R[rA] = r.Value;
      F = r.Flags;
      break;
    }
    case TOp::AluCp:
      // A compare is a subtraction whose difference is thrown away; A stays as it is.
      F = Sub8(a, b, 0).Flags;
      break;
    case TOp::AluAnd:
      R[rA] = a & b;
      // The table holds only S, Z and P/V, so N and C are cleared by the assignment and H is added
      // for AND. OR and XOR below leave H clear as well.
      F = kSZP[R[rA]] | kFlagH;
      break;
    case TOp::AluOr:
      R[rA] = a | b;
      F = kSZP[R[rA]];
      break;
    default:
      R[rA] = a ^ b;
      F = kSZP[R[rA]];
      break;
  }
}

}  // namespace

// Inlined into CompleteInstruction, its only caller: one call per instruction.
[[gnu::always_inline]] inline void TVEX8Cpu::Execute(const TDecodedOp& op) {
  // R and F refer to the live registers, so a step inside a case is visible to the next one. Each
  // case moves PC itself: most through advance, jumps by setting it, and HALT not at all.
  std::array<int32_t, kRegisterCount>& R = Registers;
  int32_t& F = R[rF];

  // PC wraps at 64K, so an instruction ending at 0xFFFF continues at 0x0000.
  auto advance = [&] { R[rPC] = (R[rPC] + op.ByteCount) & 0xFFFF; };
  auto address8 = [&](uint8_t operand) -> int32_t { return OperandAddress(R, op, operand); };
  auto read8 = [&](uint8_t operand) -> int32_t {
    if (operand < 8) return R[operand];
    if (operand == TOp::Immediate) return op.Value;
    return Memory[address8(operand)] & 0xFF;
  };
  // RAM stores inline, exactly as WriteByte makes them; ROM goes there.
  auto store = [&](int32_t address, int32_t value) {
    if (address >= kRamStart) {
      // A cell holds the data in its low byte and a tag in its high byte; kTagRunTime marks it as
      // written by the running program. Reads therefore mask with 0xFF.
      Memory[address] = static_cast<uint16_t>((kTagRunTime << 8) | (value & 0xFF));
    } else {
      WriteByte(address, value, EdgeFlags);
    }
  };
  auto write8 = [&](uint8_t operand, int32_t value) {
    if (operand < 8) {
      R[operand] = value & 0xFF;
    } else {
      store(address8(operand), value);
    }
  };
  auto getPair = [&](uint8_t pair) -> int32_t { return GetPair(R, pair); };
  auto setPair = [&](uint8_t pair, int32_t value) { SetPair(R, pair, value); };
  auto push = [&](int32_t value) {
    // The high byte goes to SP-1 and the low byte to SP-2. Both addresses are tested because they
    // can lie at opposite ends of memory: with SP at 0x0001 they are 0x0000 and 0xFFFF. If either
    // is outside RAM, WriteTwoBytes handles the pair, and SP still moves by two.
    const int32_t sp = R[rSP];
    const int32_t high = (sp - 1) & 0xFFFF;
    const int32_t low = (sp - 2) & 0xFFFF;
    if (high >= kRamStart && low >= kRamStart) {
      Memory[high] = static_cast<uint16_t>((kTagRunTime << 8) | ((value >> 8) & 0xFF));
      Memory[low] = static_cast<uint16_t>((kTagRunTime << 8) | (value & 0xFF));
    } else {
      WriteTwoBytes(sp - 1, (value >> 8) & 0xFF, sp - 2, value & 0xFF, EdgeFlags);
    }
    R[rSP] = (sp - 2) & 0xFFFF;
  };
  auto pop = [&]() -> int32_t { return PopWord(Memory, R); };
  auto holds = [&](uint8_t condition) -> bool { return Holds(F, condition); };

  switch (op.Kind) {
    case TOp::Alu:
      RunAlu(R, op.Variant, read8(op.Source));
      advance();
      break;
    case TOp::Add16: {
      const int32_t carry = op.Variant ? (F & kFlagC) : 0;
      // Both pairs are read before the result is stored, so ADD HL,HL doubles HL.
      const TAluResult r = Add16(getPair(op.Destination), getPair(op.Source), carry, op.Variant != 0, F);
      setPair(op.Destination, r.Value);
      F = r.Flags;
      advance();
      break;
    }
    case TOp::Sbc16: {
      const TAluResult r = Sub16(getPair(op.Destination), getPair(op.Source), F & kFlagC);
      setPair(op.Destination, r.Value);
      F = r.Flags;
      advance();
      break;
    }
    case TOp::Inc8: {
      const int32_t a = read8(op.Destination);
      const int32_t r = (a + 1) & 0xFF;
      // INC leaves C alone. H is set when the low nibble was 0xF and P/V only for 0x7F, the one
      // value that turns negative: it becomes 0x80 with S, H and P/V set.
      F = (F & kFlagC) | SZ(r) | ((a & 0x0F) == 0x0F ? kFlagH : 0) | (a == 0x7F ? kFlagPV : 0);
      write8(op.Destination, r);
      advance();
      break;
    }
    case TOp::Dec8: {
      const int32_t a = read8(op.Destination);
      const int32_t r = (a - 1) & 0xFF;
      // The mirror image of INC: H marks a borrow from a low nibble of 0, and P/V only the step
      // from 0x80 to 0x7F.
      F = (F & kFlagC) | kFlagN | SZ(r) | ((a & 0x0F) == 0 ? kFlagH : 0) | (a == 0x80 ? kFlagPV : 0);
      write8(op.Destination, r);
      advance();
      break;
    }
    case TOp::Inc16:
      setPair(op.Destination, getPair(op.Destination) + 1);
      advance();
      break;
    case TOp::Dec16:
      setPair(op.Destination, getPair(op.Destination) - 1);
      advance();
      break;
    case TOp::Neg: {
      // Subtracting from 0 gives the right flags by itself: A = 0x00 leaves C clear, and A = 0x80
      // stays 0x80 with C and P/V set.
      const TAluResult r = Sub8(0, R[rA], 0);
      R[rA] = r.Value;
      F = r.Flags;
      advance();
      break;
    }
    case TOp::Cpl:
      // The complement of an int has its upper bits set, so it is cut back to a byte before it is
      // stored.
      R[rA] = ~R[rA] & 0xFF;
      F |= kFlagH | kFlagN;
      advance();
      break;
    case TOp::Scf:
      F = (F & (kFlagS | kFlagZ | kFlagPV)) | kFlagC;
      advance();
      break;
    // Unlike the Z80, H does not take the old carry.
    case TOp::Ccf:
      F = (F & (kFlagS | kFlagZ | kFlagPV)) | ((F & kFlagC) ^ kFlagC);
      advance();
      break;
    case TOp::Bit: {
      // Only Z and H speak: S and P/V stay 0, unlike the Z80.
      const int32_t v = read8(op.Destination);
      F = (F & kFlagC) | kFlagH | (((v >> op.Variant) & 1) == 0 ? kFlagZ : 0);
      advance();
      break;
    }
    case TOp::Res:
      // The operand address is worked out twice, for the read and for the write; nothing changes a
      // register in between, so both hit the same cell. Flags are left alone, here and in SET.
      write8(op.Destination, read8(op.Destination) & ~(1 << op.Variant));
      advance();
      break;
    case TOp::Set:
      write8(op.Destination, read8(op.Destination) | (1 << op.Variant));
      advance();
      break;
    case TOp::Shift: {
      int32_t carry = 0;
      const int32_t r = Shift(op.Variant, read8(op.Destination), F & kFlagC, carry);
      // H and N are cleared because the table does not contain them, and carry is 0 or 1, which
      // fits the C bit directly.
      F = kSZP[r] | carry;
      write8(op.Destination, r);
      advance();
      break;
    }
    case TOp::ShiftA: {
      int32_t carry = 0;
      R[rA] = Shift(op.Variant, R[rA], F & kFlagC, carry);
      F = (F & (kFlagS | kFlagZ | kFlagPV)) | carry;
      advance();
      break;
    }
    case TOp::Rld:
    case TOp::Rrd: {
      // The two nibbles of the byte at HL and the low nibble of A rotate as three digits, and A
      // keeps its high nibble. With A = 0x12 and memory 0x34, RLD leaves A = 0x13 and memory 0x42,
      // and RRD leaves A = 0x14 and memory 0x23.
      const int32_t address = ((R[rH] << 8) | R[rL]) & 0xFFFF;
      const int32_t m = Memory[address] & 0xFF;
      const int32_t a = R[rA];
      int32_t newM, newA;
      if (op.Kind == TOp::Rld) {
        newM = ((m & 0x0F) << 4) | (a & 0x0F);
        newA = (a & 0xF0) | (m >> 4);
      } else {
        newM = ((a & 0x0F) << 4) | (m >> 4);
        newA = (a & 0xF0) | (m & 0x0F);
      }
      R[rA] = newA;
      F = (F & kFlagC) | kSZP[newA];
      // A and the flags are already changed at this point, so they take their new values even when
      // the address lies in ROM and the cell stays as it was.
      WriteByte(address, newM, EdgeFlags);
      advance();
      break;
    }
    case TOp::Ld8:
      write8(op.Destination, read8(op.Source));
      advance();
      break;
    case TOp::Ld16Imm:
      setPair(op.Destination, op.Value);
      advance();
      break;
    case TOp::Ld16Load: {
      const int32_t a = op.Value;
      // The low byte is at the address itself and the high byte at the next one, which wraps from
      // 0xFFFF to 0x0000.
      setPair(op.Destination, (Memory[a] & 0xFF) | ((Memory[(a + 1) & 0xFFFF] & 0xFF) << 8));
      advance();
      break;
    }
    case TOp::Ld16Store: {
      const int32_t v = getPair(op.Source);
      WriteTwoBytes(op.Value, v & 0xFF, op.Value + 1, v >> 8, EdgeFlags);
      advance();
      break;
    }
    case TOp::LdSP:
      R[rSP] = getPair(op.Source);
      advance();
      break;
    case TOp::Push:
      push(getPair(op.Destination));
      advance();
      break;
    case TOp::Pop:
      setPair(op.Destination, pop());
      advance();
      break;
    case TOp::Call: {
      // An unconditional CALL takes its target from the row, since the stand-alone clock makes no
      // decision for it at T-state 4. For a conditional one CallTarget holds the decision, with -1
      // meaning not taken.
      const int32_t target = op.Condition == TOp::CondNone ? op.Value : CallTarget;
      // PC moves on before the push so that the return address is the next instruction: a
      // three-byte CALL at 0x0100 pushes 0x0103. When the call is not taken, this is the whole
      // effect.
      advance();
      if (target >= 0) {
        push(R[rPC]);
        R[rPC] = target;
      }
      // Cleared on both outcomes, so that a target never carries over to a later CALL.
      CallTarget = -1;
      break;
    }
    case TOp::Ret:
      if (ReturnPending || op.Condition == TOp::CondNone) {
        R[rPC] = pop();
      } else {
        advance();
      }
      ReturnPending = false;
      break;
    case TOp::Jp:
      // JP tests its condition here at completion. It can wait, as its duration does not depend on
      // the outcome.
      if (holds(op.Condition)) {
        R[rPC] = op.Value;
      } else {
        advance();
      }
      break;
    case TOp::JpPair:
      R[rPC] = getPair(op.Source);
      break;
    case TOp::Rst:
      advance();
      push(R[rPC]);
      R[rPC] = op.Value;
      break;
    case TOp::Di:
      // When DI directly follows EI, the completion has just set IFF to 1 before running this row,
      // and DI turns it off again, so no interrupt gets in between.
      R[rIFF] = 0;
      EIPending = false;
      advance();
      break;
    case TOp::Ei:
      // Interrupts come on one instruction late. The completion of the next instruction sets IFF
      // before running it, and the fetch after that can accept a request, so in EI followed by RET
      // the return is done before an interrupt is taken.
      EIPending = true;
      advance();
      break;
    case TOp::Halt:
      // PC stays on the HALT, so the same row is fetched and run again until an interrupt clears
      // rHALT in FetchEdge. HaltEntered is raised only on the first pass, which keeps the halt
      // event to one per entry.
      if (R[rHALT] == 0) HaltEntered = true;
      R[rHALT] = 1;
      break;
    case TOp::In:
      // StartInput chose the port and pulled its strobe low some T-states earlier. The strobe goes
      // back up here and the lines are read now, so levels that change during the transfer still
      // count. If a line is undefined, the register keeps its old value and only the event is
      // raised.
      if (TransferFound) {
        Strobes[TransferPort] = kLevelHigh;
        const int32_t value = PortLevelsToByte(Ports[TransferPort]);
        if (value < 0) {
          EdgeFlags |= evUndefinedInput;
          ReportRowEvent(evUndefinedInput, "Attempt to read undefined input line values");
        } else {
          R[TransferRegister] = value;
          // Unlike the Z80, the (C) forms clear C and keep H and N.
          if (TransferRegisterForm) F = (F & (kFlagH | kFlagN)) | kSZP[value];
        }
      } else {
        // No input port has this address: the register and flags stay as they are and PC still
        // moves on.
        EdgeFlags |= evPortMismatch;
        ReportRowEvent(evPortMismatch, "Port address and I/O setting mismatch");
      }
      TransferFound = false;
      advance();
      break;
    case TOp::Out:
      if (TransferFound) {
        // The data was already placed on the port by StartOutput, so the completion only ends the
        // strobe.
        Strobes[TransferPort] = kLevelHigh;
      } else {
        EdgeFlags |= evPortMismatch;
        ReportRowEvent(evPortMismatch, "Port address and I/O setting mismatch");
      }
      TransferFound = false;
      // Raised for a mismatch too, so this flag alone does not prove that a port received the
      // data.
      EdgeFlags |= evOutput;
      advance();
      break;
    default:  // NOP and rows whose operands fit no case
      advance();
      break;
  }
}

// Returns false only while nothing has been changed yet, so the caller can then run the same row
// through Execute from the start. A new form has to make its checks before its first write. Forms
// that set PC return true themselves; the others break to the shared advance at the end.
[[gnu::always_inline]] inline bool TVEX8Cpu::ExecuteQuick(const TDecodedOp& op) {
  TRegisters& R = Registers;
  auto advance = [&] { R[rPC] = (R[rPC] + op.ByteCount) & 0xFFFF; };
  auto ramCell = [](int32_t value) { return static_cast<uint16_t>((kTagRunTime << 8) | (value & 0xFF)); };
  // Both bytes of a push in RAM, else the full path reports the ROM store.
  auto pushFits = [&] { return ((R[rSP] - 2) & 0xFFFF) >= kRamStart && ((R[rSP] - 1) & 0xFFFF) >= kRamStart; };
  auto push = [&](int32_t value) {
    // Does no address check of its own, so pushFits must have been asked first.
    const int32_t sp = R[rSP];
    Memory[(sp - 1) & 0xFFFF] = ramCell(value >> 8);
    Memory[(sp - 2) & 0xFFFF] = ramCell(value);
    R[rSP] = (sp - 2) & 0xFFFF;
  };
  auto pop = [&]() -> int32_t { return PopWord(Memory, R); };
  auto storeTo = [&](int32_t value) {
    const int32_t address = OperandAddress(R, op, op.Destination);
    // Leaving before the write lets the full path do the store again through WriteByte, which
    // turns the attempt into an event.
    if (address < kRamStart) return false;
    Memory[address] = ramCell(value);
    return true;
  };

  switch (op.Quick) {
    case TOp::Advance:
      break;
    case TOp::CallAlways:
      if (!pushFits()) return false;
      advance();
      push(R[rPC]);
      R[rPC] = op.Value;
      return true;
    case TOp::RetAlways:
      R[rPC] = pop();
      return true;
    case TOp::LdRegReg:
      R[op.Destination] = R[op.Source] & 0xFF;
      break;
    case TOp::LdRegImm:
      R[op.Destination] = op.Value & 0xFF;
      break;
    case TOp::LdRegMem:
      R[op.Destination] = Memory[OperandAddress(R, op, op.Source)] & 0xFF;
      break;
    case TOp::LdMemReg:
      if (!storeTo(R[op.Source])) return false;
      break;
    case TOp::LdMemImm:
      if (!storeTo(op.Value)) return false;
      break;
    case TOp::AluReg:
      RunAlu(R, op.Variant, R[op.Source]);
      break;
    case TOp::AluImm:
      RunAlu(R, op.Variant, op.Value);
      break;
    case TOp::AluMem:
      RunAlu(R, op.Variant, Memory[OperandAddress(R, op, op.Source)] & 0xFF);
      break;
    case TOp::IncReg: {
      const int32_t a = R[op.Destination];
      const int32_t r = (a + 1) & 0xFF;
      R[rF] = (R[rF] & kFlagC) | SZ(r) | ((a & 0x0F) == 0x0F ? kFlagH : 0) | (a == 0x7F ? kFlagPV : 0);
      R[op.Destination] = r;
      break;
    }
    case TOp::DecReg: {
      const int32_t a = R[op.Destination];
      const int32_t r = (a - 1) & 0xFF;
      R[rF] = (R[rF] & kFlagC) | kFlagN | SZ(r) | ((a & 0x0F) == 0 ? kFlagH : 0) | (a == 0x80 ? kFlagPV : 0);
      R[op.Destination] = r;
      break;
    }
    case TOp::IncPair:
      SetPair(R, op.Destination, GetPair(R, op.Destination) + 1);
      break;
    case TOp::DecPair:
      SetPair(R, op.Destination, GetPair(R, op.Destination) - 1);
      break;
    case TOp::LdPairImm:
      SetPair(R, op.Destination, op.Value);
      break;
    case TOp::PushPair:
      if (!pushFits()) return false;
      push(GetPair(R, op.Destination));
      break;
    case TOp::PopPair:
      SetPair(R, op.Destination, pop());
      break;
    case TOp::JpCond:
      if (Holds(R[rF], op.Condition)) {
        R[rPC] = op.Value;
        return true;
      }
      break;
    case TOp::CallNow:
      // The target is still set when pushFits fails, because Execute needs it for the second
      // attempt.
      if (CallTarget >= 0) {
        if (!pushFits()) return false;
        advance();
        push(R[rPC]);
        R[rPC] = CallTarget;
        CallTarget = -1;
        return true;
      }
      CallTarget = -1;
      break;
    case TOp::RetNow:
      // When the return was not taken, the flag is already false and the row just moves on.
      if (ReturnPending) {
        ReturnPending = false;
        R[rPC] = pop();
        return true;
      }
      break;
    case TOp::RotateA: {
      int32_t carry = 0;
      R[rA] = Shift(op.Variant, R[rA], R[rF] & kFlagC, carry);
      R[rF] = (R[rF] & (kFlagS | kFlagZ | kFlagPV)) | carry;
      break;
    }
    default:
      // FullPath ends here with nothing touched.
      return false;
  }
  advance();
  return true;
}

// Falling edge of the last T-state.
int32_t TVEX8Cpu::CompleteInstruction(bool hosted) { return CompleteInstructionQuick(hosted); }

// An out-of-line copy of the inline body, so the quick path reaches the large executor switch
// through a call. The clocking through Edge and the run loop thus share one set of rules.
int32_t TVEX8Cpu::CompleteInstructionFull(bool hosted) { return CompleteInstructionInline(hosted); }

int32_t TVEX8Cpu::FinishInstruction(bool hosted) { return FinishInstructionInline(hosted); }

// The common completion: the row runs by its quick form and the next row is
// the one after it in the list or the first at PC, with no breakpoint and no
// step-over to watch.  It reads the same state as the full path; anything
// else (no row, a stale address table, HALT) is left to it.
[[gnu::always_inline]] inline int32_t TVEX8Cpu::CompleteInstructionQuick(bool hosted) {
  // ExecuteQuick has to stay last in this condition, because it changes the machine when it
  // succeeds. A pending EI goes to the full path, which sets IFF before the row runs.
  if (CurrentIndex >= 0 && !EIPending && ExecuteQuick(*CurrentOp)) [[likely]] {
    RestartTStates();
    TransferTState = -1;
    if (Registers[rHALT] == 0 && !StepOverMode) [[likely]] {
      // The row after the current one, else the first row at PC.
      const int32_t pc = Registers[rPC];
      // Index and pointer are prepared as a pair and stored together below, which keeps CurrentOp
      // equal to &Ops[CurrentIndex].
      int32_t index = CurrentIndex + 1;
      const TDecodedOp* next = CurrentOp + 1;
      // The end of the list is tested first, since next may point one past the last row and must
      // not be read then. For a PC outside memory, the unsigned comparison below rejects negative
      // and too large values in one test.
      if (next == Ops.data() + Ops.size() || next->Address != pc) {
        index = !RowOfAddressStale && static_cast<uint32_t>(pc) < static_cast<uint32_t>(kMemorySize) ? RowOfAddress[pc]
                                                                                                     : kRowNone;
        next = index >= 0 ? &Ops[index] : nullptr;
      }
      if (next != nullptr && !next->Breakpoint) [[likely]] {
        CurrentOp = next;
        CurrentIndex = index;
        return evCompleted;
      }
    }
    // The row has already run, so only the search for the next one is left. Going to
    // CompleteInstructionFull from here would execute it twice.
    EdgeFlags = evCompleted;
    return FinishInstruction(hosted);
  }
  return CompleteInstructionFull(hosted);
}

// Here, next to the executors, so that the run loop holds them inlined: one
// call per run of instructions instead of two per instruction.
[[gnu::always_inline]] inline int32_t TVEX8Cpu::CompleteInstructionInline(bool hosted) {
  RestartTStates();
  TransferTState = -1;
  // Starts the collection afresh: stores into ROM, port mismatches and the other events of this
  // instruction are added to it until FinishInstructionInline hands it out.
  EdgeFlags = evCompleted;
  if (CurrentIndex < 0) [[unlikely]] {
    // Interrupt acknowledge: the return address is the PC of the instruction
    // that would have run (a HALT returns to itself).
    Registers[rIFF] = 0;
    // An EI still waiting is dropped too; otherwise the first instruction of the handler would
    // turn interrupts back on.
    EIPending = false;
    const int32_t pc = Registers[rPC];
    const int32_t sp = Registers[rSP];
    WriteTwoBytes(sp - 1, pc >> 8, sp - 2, pc, EdgeFlags);
    Registers[rSP] = (sp - 2) & 0xFFFF;
    // The fixed restart address, the same as in the Z80's interrupt mode 1. CurrentIndex is still
    // negative, so the next row is found through the address table.
    Registers[rPC] = 0x0038;
  } else {
    if (EIPending) [[unlikely]] {
      // This has to come before Execute: a DI in this row can then switch interrupts off again,
      // and another EI can set the pending flag anew.
      EIPending = false;
      Registers[rIFF] = 1;
    }
    Execute(*CurrentOp);
  }
  return FinishInstructionInline(hosted);
}

[[gnu::always_inline]] inline int32_t TVEX8Cpu::FinishInstructionInline(bool hosted) {
  // In the HALT state the current row is kept, since it is the one to be fetched again.
  if (Registers[rHALT] == 0) [[likely]] {
    const int32_t pc = Registers[rPC];
    // The row after the current one first (CurrentOp is Ops[CurrentIndex]).
    if (CurrentIndex >= 0 && CurrentOp + 1 != Ops.data() + Ops.size() && CurrentOp[1].Address == pc) [[likely]] {
      // Both move together to keep the pair consistent. The test above needs a valid index,
      // because after an interrupt CurrentOp is null.
      ++CurrentIndex;
      ++CurrentOp;
    } else if (!RowOfAddressStale && static_cast<uint32_t>(pc) < static_cast<uint32_t>(kMemorySize)) {
      SetCurrent(RowOfAddress[pc]);
    } else {
      LookUpCurrentRow();
    }
    if (CurrentOp == nullptr) [[unlikely]] {
      RestartTStates();
      // This is raised at the completion, one step ahead of the evNoRow that FetchEdge would
      // report if the clock went on.
      EdgeFlags |= evNoNextRow;
      ReportAddressEvent(evNoNextRow, "No user-defined instruction at the next address ", pc, "");
    } else if (CurrentOp->Breakpoint && (RunMode != TCpuRunMode::Step || IsStepOverArmed())) [[unlikely]] {
      // Plain single steps do not raise this flag, as each stops anyway; only a step-over in
      // progress is interrupted by a breakpoint.
      EdgeFlags |= evBreakpoint;
      // In a circuit the breakpoint was reported when its row was fetched.
      if (!hosted) ReportAddressEvent(evBreakpoint, "", pc, " User Break-Point encountered");
      StepOverTarget = -1;
    } else if (StepOverMode && CurrentIndex == StepOverTarget) [[unlikely]] {
      // The run has reached the row the step-over was waiting for. The target is cleared so that
      // passing it again does not stop the clock.
      EdgeFlags |= evStepOverReturn;
      StepOverTarget = -1;
    }
  } else if (HaltEntered) {
    HaltEntered = false;
    EdgeFlags |= evHalt;
    ReportAddressEvent(evHalt, "", Registers[rPC], " \"HALT\" state entered");
  }
  // The flags are taken out and the member cleared, so no event is returned a second time with the
  // next instruction.
  const int32_t flags = EdgeFlags;
  EdgeFlags = 0;
  return flags;
}

// On entry level is the level of the next edge and edges the number allowed; on return they hold
// the level of the edge that would come next and the number actually done, so the caller can carry
// on from there. The result is 0 when the budget ran out without an event.
int32_t TVEX8Cpu::ClockUntilEvent(uint8_t& level, int64_t& edges) {
  const int64_t budget = edges;
  int64_t done = 0;
  bool rising = level == kLevelHigh;
  int32_t flags = 0;
  while (done < budget) {
    // A held RESET uses up one edge and returns at once. The edge counts in edges but not in
    // TotalCycles.
    if (ResetLevel == kLevelLow) {
      RestartTStates();
      rising = !rising;
      ++done;
      flags = evResetHeld;
      break;
    }
    if (rising && GetTStateCounter() == 0) {
      // An instruction boundary: its fetch, and when that raises nothing and
      // the budget holds the whole instruction, its T-state 4, its port
      // transfer and its completion at once; the edges between only count.
      // The fetch leaves the bounds to the completion, or sets them when the
      // edges go on one by one.
      ++TotalCycles;
      flags = GetTStateCounter() < EventAt[kRising] ? 0 : WorkingEdge<false>(1, false);
      rising = false;
      ++done;
      // A negative index without flags is the interrupt sequence, which has work at T-states 4 and
      // 6 and therefore goes on edge by edge.
      if (flags != 0 || CurrentIndex < 0) {
        SetBounds();
        if (flags != 0) break;
        continue;
      }
      const TDecodedOp& op = *CurrentOp;
      // After the first rising edge an instruction of T T-states has 2T - 1 edges left, so one of
      // 4 T-states needs 7. The longer of the two durations is used because the decision on a
      // conditional CALL or RET has not been made yet.
      if (budget - done < 2 * int64_t{std::max(op.TStates, op.TStatesTaken)} - 1) {
        SetBounds();
        continue;
      }
      // This must come first: the decision may lengthen TStates, and the counts below use the
      // final value.
      PassFourthAtOnce(op);
      // The transfer has to start before the completion, because the executors of IN and OUT look
      // for the port it found.
      if (TransferTState > 0) StartTransfer();
      // One less than the duration, since the fetch has already counted the first T-state.
      TotalCycles += static_cast<uint64_t>(TStates - 1);
      done += 2 * int64_t{TStates} - 1;
      flags = CompleteInstructionQuick(false);
      // The completion is a falling edge, so the next one rises.
      rising = true;
      if (flags != 0) break;
      continue;
    }
    // Edges without work are skipped in one go, but never beyond the budget.
    const int64_t quiet = std::min(QuietEdges(rising), budget - done);
    if (quiet > 0) {
      // Only the rising edges among them count.
      const int64_t counted = rising ? (quiet + 1) / 2 : quiet / 2;
      // Five quiet edges starting with a rising one contain three rising edges, and starting with
      // a falling one only two. An odd number also turns the level of the next edge round.
      TotalCycles += static_cast<uint64_t>(counted);
      if (quiet % 2 != 0) rising = !rising;
      done += quiet;
      if (done >= budget) break;
    }
    flags = Edge(rising ? kLevelHigh : kLevelLow, false);
    rising = !rising;
    ++done;
    if (flags != 0) break;
  }
  level = rising ? kLevelHigh : kLevelLow;
  edges = done;
  return flags;
}

// Reads the flags left by the previous instruction. A condition that holds records the jump or
// return for the completion and switches to the longer duration: a row of 10 and 17 T-states then
// completes at 17. If it fails, CallTarget stays -1 or ReturnPending false and TStates is
// unchanged.
void TVEX8Cpu::DecideCallOrReturn(const TDecodedOp& op) {
  const int32_t f = Registers[rF];
  bool holds = true;
  switch (op.Condition) {
    case TOp::CondNZ:
      holds = (f & kFlagZ) == 0;
      break;
    case TOp::CondZ:
      holds = (f & kFlagZ) != 0;
      break;
    case TOp::CondNC:
      holds = (f & kFlagC) == 0;
      break;
    case TOp::CondC:
      holds = (f & kFlagC) != 0;
      break;
    case TOp::CondPO:
      holds = (f & kFlagPV) == 0;
      break;
    case TOp::CondPE:
      holds = (f & kFlagPV) != 0;
      break;
    case TOp::CondP:
      holds = (f & kFlagS) == 0;
      break;
    case TOp::CondM:
      holds = (f & kFlagS) != 0;
      break;
    default:
      break;
  }
  if (op.Kind == TOp::Call) {
    CallTarget = -1;
    if (op.Condition == TOp::CondNone) {
      CallTarget = op.Value;
    } else if (holds) {
      CallTarget = op.Value;
      TStates = op.TStatesTaken;
    }
  } else {
    ReturnPending = false;
    if (op.Condition == TOp::CondNone) {
      ReturnPending = true;
    } else if (holds) {
      ReturnPending = true;
      TStates = op.TStatesTaken;
    }
  }
  // The completion may have moved to a later T-state, so the falling-edge bound is worked out
  // again.
  SetFallingEventAt();
}

void TVEX8Cpu::StartInput(const TDecodedOp& op) {
  // The port number is fixed here, at the start of the transfer; the completion uses only the port
  // index found below.
  TransferAddress = op.Variant ? Registers[rC] : op.Value;
  TransferRegister = op.Destination;
  // Kept for the completion, where only the (C) forms change the flags.
  TransferRegisterForm = op.Variant != 0;
  TransferFound = false;
  // Input ports come before kFirstOutputPort and the first match wins, so of two inputs with the
  // same address only the lower one answers. Without a match no strobe moves, and TransferFound
  // stays false for the completion to report.
  for (int i = 0; i < kFirstOutputPort; ++i) {
    if (Ports[i].Address == TransferAddress) {
      TransferPort = static_cast<uint8_t>(i);
      Strobes[i] = kLevelLow;
      TransferFound = true;
      return;
    }
  }
}

void TVEX8Cpu::StartOutput(const TDecodedOp& op) {
  TransferAddress = op.Variant ? Registers[rC] : op.Value;
  const int32_t data = Registers[op.Source];
  TransferFound = false;
  // Only output ports are searched, so an input port with the same address does not answer an OUT.
  for (int i = kFirstOutputPort; i < kPortCount; ++i) {
    if (Ports[i].Address == TransferAddress) {
      TransferPort = static_cast<uint8_t>(i);
      // The data lines are set before the strobe goes low, so the strobe already finds the new
      // value on the port. The levels remain there after the completion raises the strobe again.
      PortBitsToLevels(data & 0xFF, Ports[i].Levels);
      Strobes[i] = kLevelLow;
      TransferFound = true;
      return;
    }
  }
}

}  // namespace vex8
