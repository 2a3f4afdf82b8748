#pragma once
// Instruction rows built the way the assembler builds them, straight from the
// instruction table, so the processor model can be tested on its own.

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "micro/InstructionTable.h"
#include "micro/Vex8Cpu.h"

namespace cputest {

inline std::string UpperText(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// The 0-based table row of a mnemonic with its pattern ("A,(IX+d)", "" ...).
inline int TableRowOf(std::string_view mnemonic, std::string_view pattern) {
  for (int i = 0; i < vex8::kInstructionCount; ++i) {
    const vex8::TInstructionDescr& d = vex8::InstructionTable[i];
    if (UpperText(d.Mnemonic) == UpperText(mnemonic) && UpperText(d.Operands) == UpperText(pattern)) return i;
  }
  throw std::invalid_argument("no table row " + std::string(mnemonic) + " " + std::string(pattern));
}

// The list row of a table row at Address, with n/nn Value and displacement d.
inline vex8::TInstructionListRow MakeRow(int tableIndex, int32_t address, int32_t value = 0, int32_t displacement = 0) {
  const vex8::TInstructionDescr& d = vex8::InstructionTable.at(tableIndex);
  vex8::TInstructionListRow row;
  row.Address = address;
  row.ByteCount = vex8::TableByteCount(d);
  row.TStates = d.TStates;
  row.TStatesTaken = d.TStatesTaken;
  row.MnemonicIndex = static_cast<uint8_t>(d.MnemonicIndex);
  row.Displacement = displacement;
  const std::string pattern = UpperText(d.Operands);
  if (d.MnemonicIndex == vex8::mRST) value = std::stoi(pattern, nullptr, 16);
  bool wide = false;
  for (int i = 0; i < row.ByteCount; ++i) {
    int32_t code = d.Codes[i];
    if (code == vex8::kCodeImmediate) {
      wide = i + 1 < 4 && d.Codes[i + 1] == vex8::kCodeImmediateHigh;
      code = value & 0xFF;
    } else if (code == vex8::kCodeImmediateHigh) {
      code = (value >> 8) & 0xFF;
    } else if (code == vex8::kCodeDisplacement) {
      code = displacement & 0xFF;
    }
    row.Bytes[i] = code;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(code));
    row.OpCodeText += hex;
  }
  const bool jumpOrCall = d.MnemonicIndex == vex8::mJP || d.MnemonicIndex == vex8::mCALL;
  row.Value = d.MnemonicIndex == vex8::mRST ? value : (wide || jumpOrCall) ? (value & 0xFFFF) : (value & 0xFF);
  row.MnemonicText = std::string(d.Mnemonic);
  while (row.MnemonicText.size() < 4) row.MnemonicText += ' ';
  const size_t comma = pattern.find(',');
  if (comma != std::string::npos) {
    row.Pattern1 = pattern.substr(0, comma);
    row.Pattern2 = pattern.substr(comma + 1);
  } else if (jumpOrCall) {
    row.Pattern2 = pattern;
  } else {
    row.Pattern1 = pattern;
  }
  // The operand text as a source would spell it.
  std::string text = pattern;
  auto replace = [&](const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
  };
  std::string signedDisplacement = displacement < 0 ? "" : "+";
  signedDisplacement += std::to_string(displacement);
  replace("+D", signedDisplacement);
  replace("NN", std::to_string(value & 0xFFFF));
  const std::string byte = std::to_string(value & 0xFF);
  if (text.find("(N)") != std::string::npos) {
    replace("N", byte);
  } else if (text == "N" || text.ends_with(",N")) {
    text.replace(text.size() - 1, 1, byte);
  }
  row.OperandText = text;
  return row;
}

// A program laid out row after row.
class TProgram {
 public:
  TProgram& Org(int32_t address) {
    Here_ = address;
    return *this;
  }
  TProgram& Add(std::string_view mnemonic, std::string_view pattern = "", int32_t value = 0, int32_t displacement = 0) {
    Rows_.push_back(MakeRow(TableRowOf(mnemonic, pattern), Here_, value, displacement));
    Here_ += Rows_.back().ByteCount;
    return *this;
  }
  int32_t Here() const { return Here_; }
  const std::vector<vex8::TInstructionListRow>& Rows() const { return Rows_; }
  // Rows into the list and their bytes into memory, as the assembler loads them.
  void LoadInto(vex8::TVEX8Cpu& cpu) const {
    for (const vex8::TInstructionListRow& row : Rows_) {
      cpu.InsertRow(row);
      uint8_t bytes[4];
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(row.Bytes[i]);
      cpu.LoadBytes(row.Address, row.ByteCount, bytes, vex8::kTagInstruction);
    }
  }

 private:
  int32_t Here_ = 0;
  std::vector<vex8::TInstructionListRow> Rows_;
};

}  // namespace cputest
