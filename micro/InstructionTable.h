#pragma once
// The VEX8 instruction set: 43 Z80 mnemonics in 659 operand forms, with
// their encodings and T-states. Rows are grouped by mnemonic index and,
// within one mnemonic, ordered by pattern without regard to case.

#include <array>
#include <cstdint>
#include <string_view>

#include "micro/InstructionRecords.h"

namespace vex8 {

constexpr int kInstructionCount = 659;
constexpr int kMnemonicCount = 43;

// Mnemonic indexes (alphabetical).
enum TMnemonicIndex : uint8_t {
  mADC,
  mADD,
  mAND,
  mBIT,
  mCALL,
  mCCF,
  mCP,
  mCPL,
  mDEC,
  mDI,
  mEI,
  mHALT,
  mIN,
  mINC,
  mJP,
  mLD,
  mNEG,
  mNOP,
  mOR,
  mOUT,
  mPOP,
  mPUSH,
  mRES,
  mRET,
  mRL,
  mRLA,
  mRLC,
  mRLCA,
  mRLD,
  mRR,
  mRRA,
  mRRC,
  mRRCA,
  mRRD,
  mRST,
  mSBC,
  mSCF,
  mSET,
  mSLA,
  mSRA,
  mSRL,
  mSUB,
  mXOR,
};

// Row i of the table (0-based) is the assembler's table row number i + 1.
extern const std::array<TInstructionDescr, kInstructionCount> InstructionTable;

// Names by mnemonic index.
extern const std::array<std::string_view, kMnemonicCount> MnemonicNames;

// Number of bytes of a row's encoding: the opcode and the code words that
// follow it up to the first empty one (a CB-prefixed form whose second byte
// is 00h still counts two).
int TableByteCount(const TInstructionDescr& row);

// The 0-based table row of an assembled instruction, found by its mnemonic
// index and the two pattern parts of TInstructionListRow (compared without
// regard to case); -1 when none. For pre-decoding list rows. The first of
// equal patterns wins (LD (nn),HL is the 22h form).
int FindTableRow(int mnemonicIndex, std::string_view pattern1, std::string_view pattern2);

// First and last 0-based row of a mnemonic index; {-1, -1} when out of range.
struct TRowRange {
  int First;
  int Last;
};
TRowRange MnemonicRows(int mnemonicIndex);

}  // namespace vex8
