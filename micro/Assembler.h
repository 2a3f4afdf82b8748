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

// What a progress event asks of the display.
enum class TProgressKind : uint8_t {
  // Start or retitle it with caption Text and, unless Value is -1, a bar of
  // Value steps.
  Start,
  Step,
  Close,
};

// What one run reads: Lines (UTF-8) of the file named FileName; Gutter
// (optional) receives one mark per source line, Messages (optional) the
// progress and result lines.
struct TAsmSource {
  const std::string& FileName;
  const std::vector<std::string>& Lines;
  std::vector<std::string>* Gutter = nullptr;
  std::vector<std::string>* Messages = nullptr;
};

// What one run gave: the result code, the 0-based line being processed when
// the run ended (-1 when none was), and the rows of the instruction list and
// the symbols there are afterwards.
struct TAsmResult {
  uint8_t ErrorCode = kAsmSuccess;
  int32_t ErrorLine = -1;
  int32_t InstructionCount = 0;
  int32_t SymbolCount = 0;
};

class TAssembler {
 public:
  using TProgressEvent =
      std::function<void(TAssembler& sender, TProgressKind kind, const std::string& text, int32_t value)>;

  TAssembler() = default;
  TAssembler(const TAssembler&) = delete;
  TAssembler& operator=(const TAssembler&) = delete;

  // Assembles Source into Processor, whose memory and instruction list the
  // caller has cleared, as has the symbol table. True when the program was
  // loaded (code 0 or 4). Result is kept up to date during the run, so it
  // tells the line reached also when the run throws.
  bool Assemble(const TAsmSource& source, TVEX8Cpu& processor, TAsmResult& result);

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

  void Progress(TProgressKind kind, const std::string& text, int32_t value);
  void AddSymbol(const std::string& upperName, int32_t value, TSymbolKind kind);

  friend class TAssemblyRun;
};

}  // namespace vex8
