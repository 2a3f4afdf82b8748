#pragma once
// The two-pass VEX8 assembler: reads the lines of a source text, keeps the
// symbol table, places instructions and DB/DW data in the ROM (0000h-7FFFh)
// and loads the result into the processor model as memory bytes and as the
// list of executable instruction rows. The first error ends a run with one
// result code (0..50) and its message.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "micro/InstructionRecords.h"

namespace vex8 {

class TVEX8Cpu;

// Result codes with a meaning of their own to callers.
constexpr uint8_t kAsmSuccess = 0;
constexpr uint8_t kAsmNoSourceLine = 1;
constexpr uint8_t kAsmNoInstruction = 2;
constexpr uint8_t kAsmNoResetInstruction = 3;
constexpr uint8_t kAsmNoResetJump = 4;  // a warning: the program is loaded
constexpr uint8_t kAsmLastCode = 50;

class TVEX8Assembler {
 public:
  // Kind 0: start or retitle the progress display with caption Text and, unless
  // Value is -1, a bar of Value steps; kind 1: one step; kind 2: close it.
  using TProgressEvent =
      std::function<void(TVEX8Assembler& sender, uint8_t kind, const std::string& text, int32_t value)>;

  TVEX8Assembler() = default;
  TVEX8Assembler(const TVEX8Assembler&) = delete;
  TVEX8Assembler& operator=(const TVEX8Assembler&) = delete;

  // Assembles Source (UTF-8 lines) into Processor, whose memory and instruction
  // list the caller has cleared, as has the symbol table. Gutter (optional)
  // receives one mark per source line, Messages (optional) the progress and
  // result lines. True when the program was loaded (code 0 or 4). ErrorLine is
  // the 0-based line being processed when the run ended, -1 when none was.
  bool Assemble(const std::string& fileName, const std::vector<std::string>& source, std::vector<std::string>* gutter,
                TVEX8Cpu& processor, std::vector<std::string>* messages, int32_t& instructionCount,
                int32_t& symbolCount, uint8_t& errorCode, int32_t& errorLine);

  void ClearSymbolTable();
  // The symbols sorted by name.
  const TSymbolTableRow& GetSymbol(int32_t index) const;
  int32_t GetSymbolCount() const;
  // The symbol of that name (any case), or none.
  const TSymbolTableRow* FindSymbol(std::string_view name) const;

  // The message of a result code; codes above 4 hold one "%s" for the line.
  static std::string GetAssemblerMessage(int code);
  // The message as reported: "%s" replaced by "[line N]" (ErrorLine + 1) for
  // codes above 4, by nothing when ErrorLine is negative.
  static std::string FormatAssemblerMessage(int code, int32_t errorLine);

  TProgressEvent OnProgress;

 private:
  mutable std::vector<TSymbolTableRow> Symbols;  // sorted by name
  // Added since the last merge into Symbols; same names in insertion order.
  mutable std::multimap<std::string, TSymbolTableRow> AddedSymbols;
  void MergeAddedSymbols() const;

  void Progress(uint8_t kind, const std::string& text, int32_t value);
  void AddSymbol(const std::string& upperName, int32_t value, uint8_t kind);

  friend class TAssemblyRun;
};

}  // namespace vex8
