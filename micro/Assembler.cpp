// The two-pass VEX8 assembler.
//
// Source lines arrive as UTF-8 and are worked on as Windows-1252 bytes, so a
// character is one byte as in the files (character constants and DB strings
// take the byte's code); texts handed to the processor model go back to UTF-8.

#include "micro/Assembler.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <memory>

#include "platform/Cp1252.h"
#include "micro/InstructionTable.h"
#include "micro/Vex8Cpu.h"

namespace vex8 {

namespace {

// Highest address that code or data may take. RowEnds has one bit for each address from 0 to this
// one, so an address must pass this limit before it is used as an index there.
constexpr int32_t kRomTop = 0x7FFF;

// Ends the run with a result code.
struct EAsmFail {
  // Index of the message in kMessages; Assemble catches the exception and stores this as the run's
  // error code.
  uint8_t code;
};
// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// ReadTerm and IndexedOrFail. The line at fault is not passed along, because the passes keep
// ErrorLine up to date.
[[noreturn]] void Fail(uint8_t code) { throw EAsmFail{code}; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
// The cast matters where char is signed: an accented Windows-1252 letter would be negative there
// and count as a control character.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
// Only a to z are changed, so upper-casing does not depend on the locale and leaves accented bytes
// alone.
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

// Compares without regard to ASCII case and without building upper-cased copies; it serves
// keywords, registers and table patterns alike.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

template <size_t N>
bool InList(const std::array<std::string_view, N>& list, std::string_view word) {
  for (std::string_view item : list)
    if (SameText(item, word)) return true;
  return false;
}

// Testing for the space alone is enough, since AnalyseLine has turned the other control characters
// inside a line into spaces before any operand is read.
void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  size_t last = text.size();
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

// Names of registers and conditions, refused as the first word of a line. Because "A:" cannot
// define a label, an operand A can be read as the register without looking for a symbol.
const std::array<std::string_view, 22> kReservedWords = {
    "A",  "B",  "C",  "D",  "E", "F",  "H",  "L", "AF", "BC", "DE",
    "HL", "IX", "IY", "SP", "M", "NC", "NZ", "P", "PE", "PO", "Z",
};

// Tested only after FindMnemonic has failed, to give a more exact error than "Unknown instruction
// or directive".
const std::array<std::string_view, 23> kZ80OnlyMnemonics = {
    "IM",   "CPD", "CPDR", "CPI",  "CPIR", "DAA",  "DJNZ", "EX",    "EXX",  "IND",  "INDR", "INI",
    "INIR", "JR",  "LDD",  "LDDR", "LDI",  "LDIR", "OUTD", "OUTDR", "OUTI", "RETI", "RETN",
};

// Register classes of the operand analysis.
const std::array<std::string_view, 7> kClassR = {"A", "B", "C", "D", "E", "H", "L"};
const std::array<std::string_view, 13> kClassR13 = {"A",  "B",  "C",  "D",  "E",  "H", "L",
                                                    "BC", "DE", "HL", "IX", "IY", "SP"};
// An LD into one of these takes a 16-bit constant ("nn"); into another destination it takes an
// 8-bit one ("n").
const std::array<std::string_view, 6> kClassWide = {"BC", "DE", "HL", "IX", "IY", "SP"};
const std::array<std::string_view, 6> kClassPP = {"AF", "BC", "DE", "HL", "IX", "IY"};
// C is in this list and in kClassR; the mnemonic decides which is meant, so "RET C" tests a
// condition and "INC C" names a register.
const std::array<std::string_view, 8> kClassCC = {"C", "M", "NC", "NZ", "P", "PE", "PO", "Z"};

// Indexed by result code, so the order is fixed: a message added or moved must keep step with the
// codes below. FormatAssemblerMessage replaces "%s" by the line number, or by nothing.
const std::array<std::string_view, 51> kMessages = {
    "-> Code assembled and loaded with success!",
    "Error: No source line, no instruction assembled",
    "Error: No instruction assembled",
    "Error: No instruction loaded in the reset location (0000h)",
    "Warning: you should set a Jump in the reset location (0000h)",
    "Syntax Error%s: A label or keyword must begin with an alphabetic char",
    "Syntax Error%s: A symbol must precede the EQU keyword ( <symbol> EQU <value> )",
    "Syntax Error%s: An operand must follow the ORG keyword ( <symbol> ORG <value> )",
    "Syntax Error%s: Operand needed by this instruction",
    "Syntax Error%s: No operand needed by this instruction",
    "Syntax Error%s: Single operand needed by this instruction",
    "Syntax Error%s: <Destination>,<Source> operands needed by this instruction",
    "Syntax Error%s: <Destination> operand needed by this instruction",
    "Syntax Error%s: <Source> operand needed by this instruction",
    "Syntax Error%s: <Condition> operand needed before the comma",
    "Syntax Error%s: <Address> operand needed after the comma",
    "Syntax Error%s: No comma needed by the RET instruction",
    "Syntax Error%s: Open bracket \"(\" without corresponding \")\"",
    "Syntax Error%s: Extra text in the operand",
    "Syntax Error%s: Unknown instruction or directive",
    "Syntax Error%s: A Label or Symbol whith the same name already exists",
    "Syntax Error%s: There is no need of a \":\" char ( <symbol> EQU <value> )",
    "Syntax Error%s: No symbol must precede the ORG keyword ( ORG <value> )",
    "Syntax Error%s: No label must precede the ORG keyword ( ORG <value> )",
    "Syntax Error%s: An operand must follow the EQU keyword ( <symbol> EQU <value> )",
    "Syntax Error%s: A label must be followed by a \":\" char ( <label>: )",
    "Syntax Error%s: Invalid address mode for this instruction",
    "Internal Error%s: No match between instruction mnemonic and table entry",
    "Syntax Error%s: Numerical constant needed",
    "Syntax Error%s: Invalid numeric format",
    "Syntax Error%s: Unknown symbol in the operand field",
    "Syntax Error%s: Displacement must be added or subtracted",
    "Syntax Error%s: An operand must follow the DB or DW keyword",
    "Syntax Error%s: A reserved keyword can't be used as symbol or label",
    "Syntax Error%s: Origin address can't be negative",
    "Memory Error%s: ROM memory upper limit exceeded",
    "Error%s: Part of Object Code overlaps other istructions",
    "Syntax Error%s: Numerical operand exceedes 16 bit representation",
    "Syntax Error%s: Numerical operand exceedes 8 bit representation",
    "Syntax Error%s: Displacement operand exceedes 8 bit representation",
    "Syntax Error%s: Invalid ASCII character definition (example: \"A\" )",
    "Syntax Error%s: Invalid operand",
    "Syntax Error%s: Brackets not needed",
    "Syntax Error%s: Brackets not needed in the <destination> operand",
    "Syntax Error%s: Brackets not needed in the <source> operand",
    "Syntax Error%s: Comma needed between operands",
    "Syntax Error%s: ASCII strings non allowed in Define Word directive",
    "Syntax Error%s: Wrong RST address (00h,08h,10h,18h,20h,28h,30h,38h)",
    "Internal Error%s: Number of encoded bytes differs between Pass 1 and 2",
    "Syntax Error%s: Z80 istruction not included in the m-VEX8 instructions set",
    "Syntax Error%s: A instruction mnemonic can't be used as symbol or label",
};

// Result codes raised here.
enum : uint8_t {
  // The values are positions in kMessages, for example 20 for the duplicate name. From 5 upwards
  // an error belongs to a source line, and FormatAssemblerMessage adds its number.
  eFirstChar = 5,
  eEquFirst = 6,
  eOrgEmpty = 7,
  eOperandNeeded = 8,
  eNoOperand = 9,
  eSingleOperand = 10,
  eTwoOperands = 11,
  eNoDestination = 12,
  eNoSource = 13,
  eNoCondition = 14,
  eNoAddress = 15,
  eRetComma = 16,
  eOpenBracket = 17,
  eExtraText = 18,
  eUnknownWord = 19,
  eDuplicate = 20,
  eLabelEqu = 21,
  eLabelOrg = 22,
  eNameOrg = 23,
  eEquEmpty = 24,
  eNameData = 25,
  eAddressMode = 26,
  eTableMismatch = 27,
  eBadNumber = 29,
  eUnknownSymbol = 30,
  eNoDisplacementSign = 31,
  eDataEmpty = 32,
  eReservedWord = 33,
  eOrgNegative = 34,
  eRomLimit = 35,
  eOverlap = 36,
  eRange16 = 37,
  eRange8 = 38,
  eRangeDisplacement = 39,
  eBadCharacter = 40,
  eInvalidOperand = 41,
  eBrackets = 42,
  eBracketsDestination = 43,
  eBracketsSource = 44,
  eCommaNeeded = 45,
  eStringInDw = 46,
  eBadRst = 47,
  eDataCount = 48,
  eZ80Only = 49,
  eMnemonicLabel = 50,
};

// A DB/DW item: its text as written and, for a string, its bytes.
struct TDataItem {
  // For a string the quotes are still there; EvaluateValue reads this text in the second pass for
  // items that are not strings.
  std::string text;
  bool isString = false;
  // Decoded in the first pass already, because the string's length counts towards the addresses of
  // the lines that follow.
  std::string bytes;
};

// A source line with what the passes need besides the shared record.
struct TLine {
  TInstructionRow row;
  std::vector<TDataItem> items;
};

// One operand as read: bracketed or not, its term and the text after it.
struct TOperand {
  bool bracketed = false;
  std::string term;
  // For "(IX+5)" the term is "IX" and this is "+5". Only indexed operands may have such text; for
  // the others NoExtra turns it into an error.
  std::string extra;
};

// The bytes between the quotes of a string item; a doubled quote is one quote.
// An item without its closing quote runs to the end of the operand and its
// last character stands for the quote (a lone quote is an empty string).
std::string DecodeString(std::string_view item) {
  // The text between the first and the last character is taken, then each doubled quote is reduced
  // to one. The item "A""B" has six characters, the inner four are A""B, and the result is the
  // three bytes A"B.
  std::string_view inner;
  if (item.size() >= 2) inner = item.substr(1, item.size() - 2);
  std::string bytes;
  for (size_t i = 0; i < inner.size(); ++i) {
    bytes += inner[i];
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return bytes;
}

// Reads a term at Pos: a quoted string (kept with its quotes), a signed run
// ("-" kept, "+" dropped) or a run of letters, digits and "_".
std::string ReadTerm(std::string_view text, size_t& pos, bool* isString = nullptr) {
  // The caller must make sure that pos is inside the text, since the first character is read
  // without a test. On return pos stands just behind the term, and that is where ReadOperand and
  // ReadData go on.
  const size_t start = pos;
  const char c = text[pos];
  if (isString) *isString = false;
  if (c == '"') {
    if (isString) *isString = true;
    ++pos;
    while (pos < text.size()) {
      if (text[pos] == '"') {
        // Two quotes in a row belong to the string and are stepped over together; a single one
        // closes it. The pair stays doubled in the term, and DecodeString reduces it later.
        if (pos + 1 < text.size() && text[pos + 1] == '"') {
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      ++pos;
    }
    return std::string(text.substr(start, pos - start));
  }
  if (c == '+' || c == '-') {
    // Blanks between the sign and the number are dropped, so "- 5" gives "-5" and "+ 5" gives "5".
    ++pos;
    SkipBlanks(text, pos);
    const size_t runStart = pos;
    while (pos < text.size() && IsWordChar(text[pos])) ++pos;
    // A sign with nothing to apply it to is a malformed number.
    if (pos == runStart) Fail(eBadNumber);
    std::string term = c == '-' ? "-" : "";
    term += text.substr(runStart, pos - runStart);
    return term;
  }
  if (IsWordChar(c)) {
    while (pos < text.size() && IsWordChar(text[pos])) ++pos;
    return std::string(text.substr(start, pos - start));
  }
  Fail(eInvalidOperand);
}

// Splits an operand into bracket, term and the rest. "( IX + 5 )" loses its brackets and outer
// blanks, leaving "IX + 5"; ReadTerm takes "IX", and "+ 5" remains as extra, which
// EvaluateDisplacement can read with the blank in it.
TOperand ReadOperand(std::string_view text) {
  TOperand op;
  size_t pos = 0;
  SkipBlanks(text, pos);
  std::string_view body = text.substr(pos);
  if (!body.empty() && body[0] == '(') {
    op.bracketed = true;
    size_t inner = 1;
    SkipBlanks(body, inner);
    const size_t close = body.find(')', inner);
    if (close == std::string_view::npos) Fail(eOpenBracket);
    body = body.substr(inner, close - inner);
  }
  body = TrimBlanks(body);
  // Catches an operand of blanks only as well as "()", and gives ReadTerm the non-empty text it
  // needs.
  if (body.empty()) Fail(eOperandNeeded);
  size_t at = 0;
  op.term = ReadTerm(body, at);
  SkipBlanks(body, at);
  op.extra = std::string(body.substr(at));
  return op;
}

// Magnitude of a digit string in a base, saturated well above 16 bits; false
// when it is empty or holds a character that is no digit of the base.
bool ConvertDigits(std::string_view digits, int base, uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return false;
    // Letters up to F are accepted as digits above, so this test is what refuses a 2 in a binary
    // number or an A in a decimal one.
    if (digit >= base) return false;
    // The cap keeps a very long number from wrapping round to a small value that would pass the
    // 16-bit test. With value at most 100000000H, the next step times 16 still fits in 64 bits.
    value = std::min<uint64_t>(value * base + digit, 0x100000000ULL);
  }
  return true;
}

// Decimal digits, or hexadecimal after a "0x" prefix.
bool ConvertDecimal(std::string_view digits, uint64_t& value) {
  // The length test leaves a bare "0x" to the decimal branch, where the x is refused as a digit.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    return ConvertDigits(digits.substr(2), 16, value);
  return ConvertDigits(digits, 10, value);
}

// A number without its sign: the last letter B, D or H selects the base.
int32_t ConvertNumber(std::string_view text, bool negative) {
  // The text must not be empty, which EvaluateValue has checked. "1010B" gives 10, "1FH" gives 31
  // and "25" gives 25, the last one because 5 is no base letter and the whole text is converted.
  uint64_t magnitude = 0;
  bool ok;
  const char last = UpperChar(text.back());
  const std::string_view digits = text.substr(0, text.size() - 1);
  if (last == 'B')
    ok = ConvertDigits(digits, 2, magnitude);
  else if (last == 'D')
    ok = ConvertDecimal(digits, magnitude);
  else if (last == 'H')
    ok = ConvertDigits(digits, 16, magnitude);
  else
    ok = ConvertDecimal(text, magnitude);
  if (!ok) Fail(eBadNumber);
  // A positive number may use all 16 bits, up to 65535, and a negative one goes down to -32768.
  // Whether the value also fits a byte is known only when it is encoded.
  if (negative ? magnitude > 0x8000 : magnitude > 0xFFFF) Fail(eRange16);
  const int32_t value = static_cast<int32_t>(magnitude);
  return negative ? -value : value;
}

// Splits a matched table pattern into the list row's two upper-cased parts.
void SplitPattern(int mnemonic, std::string_view pattern, std::string& first, std::string& second) {
  // A JP or CALL without a condition puts its address in the second part, so that addresses stand
  // in the same column with or without one: "nn" gives "" and "NN", "NZ,nn" gives "NZ" and "NN".
  // Other single operands go in the first part.
  const size_t comma = pattern.find(',');
  if (mnemonic == mJP || mnemonic == mCALL) {
    if (comma == std::string_view::npos) {
      first.clear();
      second = Upper(pattern);
    } else {
      first = Upper(pattern.substr(0, comma));
      second = Upper(pattern.substr(comma + 1));
    }
  } else if (comma == std::string_view::npos) {
    first = Upper(pattern);
    second.clear();
  } else {
    first = Upper(pattern.substr(0, comma));
    second = Upper(pattern.substr(comma + 1));
  }
}

std::string HexBytes(const TByteCodes& codes) {
  std::string text;
  // Room for two digits and the closing zero, with one to spare. The codes 3EH and 05H give
  // "3E05".
  char buffer[4];
  for (uint8_t b : codes) {
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    text += buffer;
  }
  return text;
}

}  // namespace

// One run of Assemble: the lines, the location counter and the occupied ROM.
class TAssemblyRun {
 public:
  // errorLine refers to the caller's result, so the number of the failing line is still there
  // after an exception has ended the run.
  TAssemblyRun(TAssembler& owner, int32_t& errorLine) : Owner(owner), ErrorLine(errorLine) { BuildMnemonicIndex(); }

  std::vector<TLine> Lines;  // the lines that produce bytes, in source order
  // Number of all source lines, also of those not kept in Lines; the later passes walk this many,
  // to report progress and fill the gutter line by line.
  size_t SourceCount = 0;

  void FirstPass(const std::vector<std::string>& source);
  void SecondPass();
  int32_t Load(std::vector<std::string>* gutter, TVEX8Cpu& processor);

 private:
  // The range of table rows that belong to one mnemonic; -1 means that the table has none.
  struct TMnemonicEntry {
    std::string_view name;
    int first = -1;
    int last = -1;
  };

  // Symbols go straight into the assembler's own table and therefore remain after the run, also
  // after a failed one.
  TAssembler& Owner;
  int32_t& ErrorLine;
  // Address for the next line that produces bytes. ORG sets it and Place moves it on; it starts at
  // 0, the reset location.
  int32_t LocationCounter = 0;
  std::array<TMnemonicEntry, kMnemonicCount> Mnemonics{};
  std::bitset<kRomTop + 1> RowEnds;  // first and last byte of every placed row

  void BuildMnemonicIndex();
  int FindMnemonic(std::string_view word) const;
  void AnalyseLine(TLine& line, const std::string& text);
  void DefineLabel(const std::string& name, int32_t address);
  void ReadData(TLine& line);
  void Place(TLine& line);

  void AnalyseInstruction(TInstructionRow& row);
  std::string IndexedOrFail(const TOperand& op, TInstructionRow& row, bool allowHL);
  std::string LoadMemoryPattern(const TOperand& op, TInstructionRow& row);
  void NoExtra(const TOperand& op) const {
    if (!op.extra.empty()) Fail(eExtraText);
  }
  void Match(TInstructionRow& row, const std::string& pattern);

  int32_t EvaluateValue(std::string_view text) const;
  int32_t EvaluateDisplacement(std::string_view text) const;
  int32_t LookUp(std::string_view name) const;
  void Encode(TInstructionRow& row);
  void EncodeData(TLine& line);
};

void TAssemblyRun::BuildMnemonicIndex() {
  // Only the first and last row are noted, so the rows of a mnemonic must stand together in the
  // table. Match stops with eTableMismatch if a row of another mnemonic lies between them.
  for (int i = 0; i < kInstructionCount; ++i) {
    const TInstructionDescr& descr = InstructionTable[i];
    TMnemonicEntry& entry = Mnemonics[descr.MnemonicIndex];
    if (entry.first < 0) {
      entry.first = i;
      entry.name = descr.Mnemonic.substr(0, 4);
    }
    entry.last = i;
  }
}

// The position returned is the table's MnemonicIndex, the same number that the switches in
// AnalyseInstruction compare with mLD and the rest.
int TAssemblyRun::FindMnemonic(std::string_view word) const {
  for (int i = 0; i < kMnemonicCount; ++i)
    if (SameText(Mnemonics[i].name, word)) return i;
  return -1;
}

// What it finds depends on the pass. During the first pass only names defined on earlier lines are
// known, so EQU and ORG cannot refer forward; in the second pass the table is complete and
// instructions and data can use labels further down.
int32_t TAssemblyRun::LookUp(std::string_view name) const {
  const TSymbolTableRow* symbol = Owner.FindSymbol(name);
  if (!symbol) Fail(eUnknownSymbol);
  return symbol->Value;
}

// A character constant, or a signed number or symbol.
int32_t TAssemblyRun::EvaluateValue(std::string_view text) const {
  if (text.empty()) Fail(eBadNumber);
  if (text[0] == '"') {
    // The character's own code is the value: "A" gives 65. A quote is written doubled, so four
    // quotes in a row give 34. "AB" has no quote in third place and is refused.
    if (text.size() == 3 || (text.size() > 3 && text[2] == '"')) return static_cast<unsigned char>(text[1]);
    Fail(eBadCharacter);
  }
  size_t pos = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    ++pos;
    SkipBlanks(text, pos);
  }
  const std::string_view rest = text.substr(pos);
  if (rest.empty()) Fail(eBadNumber);
  // The first character separates numbers from names: 0FFH is the number 255, while FFH is looked
  // up as a symbol.
  if (IsDigit(rest[0])) return ConvertNumber(rest, negative);
  if (!IsLetter(rest[0]) && rest[0] != '_') Fail(eBadNumber);
  const int32_t value = LookUp(rest);
  // Negating a symbol can leave the 16-bit range, for example -65535 for a symbol of 65535, which
  // is why the encoding steps test the range again.
  return negative ? -value : value;
}

int32_t TAssemblyRun::EvaluateDisplacement(std::string_view text) const {
  // The sign is required here because this text follows IX or IY: "+5" gives 5, "-5" gives -5 and
  // a plain "5" is an error. What follows the sign may be a number, a symbol or a character
  // constant.
  if (text.empty() || (text[0] != '+' && text[0] != '-')) Fail(eNoDisplacementSign);
  size_t pos = 1;
  SkipBlanks(text, pos);
  if (pos == text.size()) Fail(eBadNumber);
  const int32_t value = EvaluateValue(text.substr(pos));
  return text[0] == '-' ? -value : value;
}

void TAssemblyRun::DefineLabel(const std::string& name, int32_t address) {
  // The test has to come first, as AddSymbol makes none of its own. Callers pass the name in upper
  // case, the form FindSymbol searches for.
  if (Owner.FindSymbol(name)) Fail(eDuplicate);
  Owner.AddSymbol(name, address, TSymbolKind::Label);
}

// Only lines that produce bytes are kept for the second pass: memory grows
// with the code, not with comments, labels and directives.
bool ProducesBytes(const TLine& line) {
  return line.row.Kind == kLineInstruction || line.row.Kind == kLineDb || line.row.Kind == kLineDw;
}

void TAssemblyRun::FirstPass(const std::vector<std::string>& source) {
  SourceCount = source.size();
  TLine scratch;
  for (size_t i = 0; i < source.size(); ++i) {
    // A fresh record for each line: the old one may have been moved into Lines or may still hold
    // the patterns and items of the line before, and AnalyseInstruction counts on empty patterns.
    scratch = TLine{};
    scratch.row.SourceLine = static_cast<int32_t>(i);
    // Set before the line is analysed, so that a failure inside it is reported for this line. It
    // counts from 0; FormatAssemblerMessage adds 1.
    ErrorLine = static_cast<int32_t>(i);
    scratch.row.Address = LocationCounter;
    AnalyseLine(scratch, platform::Utf8ToCp1252(source[i]));
    if (ProducesBytes(scratch)) Lines.push_back(std::move(scratch));
    Owner.Progress(TProgressKind::Step, "", 0);
  }
  Lines.shrink_to_fit();
}

void TAssemblyRun::AnalyseLine(TLine& line, const std::string& source) {
  TInstructionRow& row = line.row;
  if (row.Address > kRomTop) Fail(eRomLimit);

  // Cleaning: trim control characters and blanks, the rest of them become blanks.
  size_t first = 0, last = source.size();
  while (first < last && IsControlOrBlank(source[first])) ++first;
  while (last > first && IsControlOrBlank(source[last - 1])) --last;
  std::string text = source.substr(first, last - first);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';

  const size_t semicolon = text.find(';');
  if (semicolon != std::string::npos) {
    row.Comment = text.substr(semicolon);
    text.resize(semicolon);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  if (text.empty()) return;

  // The views rest, word and after point into text, so text must not be changed from here on.
  const std::string_view rest = text;
  if (!IsLetter(rest[0]) && rest[0] != '_') Fail(eFirstChar);
  size_t pos = 0;
  while (pos < rest.size() && IsWordChar(rest[pos])) ++pos;
  const std::string_view word = rest.substr(0, pos);
  SkipBlanks(rest, pos);
  const std::string_view after = rest.substr(pos);

  std::string label;
  int mnemonic = -1;
  // The order of these tests decides what a first word means: register or condition, mnemonic,
  // Z80-only mnemonic, directive, and only then a name of the user's.
  if (InList(kReservedWords, word)) Fail(eReservedWord);
  if ((mnemonic = FindMnemonic(word)) >= 0) {
    row.Kind = kLineInstruction;
    row.Mnemonic = static_cast<uint8_t>(mnemonic);
    row.Operands = after;
  } else if (InList(kZ80OnlyMnemonics, word)) {
    Fail(eZ80Only);
  } else if (SameText(word, "EQU")) {
    Fail(eEquFirst);
  } else if (SameText(word, "ORG")) {
    row.Kind = kLineOrg;
    row.ValueText = after;
  } else if (SameText(word, "DB") || SameText(word, "DW")) {
    row.Kind = SameText(word, "DB") ? kLineDb : kLineDw;
    row.Operands = after;
  } else {
    // A name: a label (with ":") or an EQU symbol.
    if (after.empty()) Fail(eUnknownWord);
    size_t at = 0;
    // In "LOOP: LD A,5" the word is LOOP and after is ": LD A,5". Stepping over the colon and the
    // blank leaves "LD" as the next word and "A,5" as its operands.
    const bool isLabel = after[0] == ':';
    if (isLabel) {
      at = 1;
      SkipBlanks(after, at);
      if (at == after.size()) {
        // A label alone on its line takes the current address and no bytes, so it names the next
        // line that is placed. Several such labels can share one address.
        DefineLabel(Upper(word), row.Address);
        row.Kind = kLineLabel;
        return;
      }
    }
    const size_t wordStart = at;
    while (at < after.size() && !IsControlOrBlank(after[at])) ++at;
    const std::string_view next = after.substr(wordStart, at - wordStart);
    SkipBlanks(after, at);
    const std::string_view operands = after.substr(at);
    const bool isData = SameText(next, "DB") || SameText(next, "DW");
    if (isLabel) {
      if ((mnemonic = FindMnemonic(next)) >= 0) {
        row.Kind = kLineInstruction;
        row.Mnemonic = static_cast<uint8_t>(mnemonic);
        row.Operands = operands;
      } else if (InList(kZ80OnlyMnemonics, next)) {
        Fail(eZ80Only);
      } else if (SameText(next, "EQU")) {
        Fail(eLabelEqu);
      } else if (SameText(next, "ORG")) {
        Fail(eLabelOrg);
      } else if (isData) {
        row.Kind = SameText(next, "DB") ? kLineDb : kLineDw;
        row.Operands = operands;
      } else {
        Fail(eUnknownWord);
      }
      // Set only once the word behind the label has been accepted; it is entered in the symbol
      // table below.
      label = Upper(word);
    } else if (SameText(next, "EQU")) {
      if (operands.empty()) Fail(eEquEmpty);
      row.Kind = kLineEqu;
      row.ValueText = operands;
      label = Upper(word);
    } else if (SameText(next, "ORG")) {
      Fail(eNameOrg);
    } else if (isData) {
      Fail(eNameData);
    } else {
      Fail(eUnknownWord);
    }
  }

  // A label gets the address where its line starts. An EQU symbol is left out because its value
  // comes from its operand, not from the location counter.
  if (!label.empty() && row.Kind != kLineEqu) DefineLabel(label, row.Address);

  switch (row.Kind) {
    case kLineInstruction:
      // The first word was a mnemonic followed by a colon, as in "LD: NOP", so it was meant as a
      // label.
      if (!row.Operands.empty() && row.Operands[0] == ':') Fail(eMnemonicLabel);
      AnalyseInstruction(row);
      break;
    case kLineEqu: {
      if (Owner.FindSymbol(label)) Fail(eDuplicate);
      // Evaluated before the symbol is added, so "N EQU N" fails as an unknown symbol instead of
      // referring to itself.
      const int32_t value = EvaluateValue(row.ValueText);
      Owner.AddSymbol(label, value, TSymbolKind::Equ);
      break;
    }
    case kLineOrg: {
      if (row.ValueText.empty()) Fail(eOrgEmpty);
      const char c = row.ValueText[0];
      // Takes a number such as 100H, which is 256, or the name of a symbol that is already
      // defined. Other text goes to LookUp and ends as an unknown symbol.
      const int32_t value = (c == '+' || c == '-' || IsDigit(c)) ? EvaluateValue(row.ValueText) : LookUp(row.ValueText);
      if (value < 0) Fail(eOrgNegative);
      if (value > kRomTop) Fail(eRomLimit);
      // The counter may also go backwards; bytes that then meet an earlier row are caught by
      // Place.
      LocationCounter = value;
      break;
    }
    case kLineDb:
    case kLineDw:
      if (row.Operands.empty()) Fail(eDataEmpty);
      ReadData(line);
      break;
    default:
      break;
  }
  // Must come after the analysis, because Match and ReadData are what set ByteCount.
  if (row.Kind == kLineInstruction || row.Kind == kLineDb || row.Kind == kLineDw) Place(line);
}

void TAssemblyRun::ReadData(TLine& line) {
  // Only counts the bytes and stores the items; values wait for EncodeData, since an item may name
  // a label further down. DB "AB",0 counts 2 for the string and 1 for the number, 3 in all, while
  // DW 1,2 counts 4.
  TInstructionRow& row = line.row;
  const bool words = row.Kind == kLineDw;
  const std::string_view text = row.Operands;
  size_t pos = 0;
  while (pos < text.size()) {
    TDataItem item;
    item.text = ReadTerm(text, pos, &item.isString);
    // ValueText collects the items as written, each followed by a bar, so 1,2 becomes "1|2|".
    row.ValueText += item.text;
    row.ValueText += '|';
    if (item.isString) {
      if (words) Fail(eStringInDw);
      item.bytes = DecodeString(item.text);
      row.ByteCount += static_cast<int32_t>(item.bytes.size());
    } else {
      row.ByteCount += words ? 2 : 1;
    }
    line.items.push_back(std::move(item));
    SkipBlanks(text, pos);
    if (pos == text.size()) break;
    if (text[pos] != ',') Fail(eCommaNeeded);
    ++pos;
    SkipBlanks(text, pos);
  }
}

// Moves the location counter past the line's bytes; they must stay in ROM,
// and the new range must not hold the first or the last byte of an earlier
// row (sharing only inner cells of an earlier row is allowed).
void TAssemblyRun::Place(TLine& line) {
  TInstructionRow& row = line.row;
  // A row of 3 bytes at 0100H moves the counter to 0103H and marks 0100H and 0102H. A later
  // one-byte row at 0101H is accepted, one at 0102H is not.
  LocationCounter = row.Address + row.ByteCount;
  // An empty string in DB gives no bytes and so has no first or last cell to mark.
  if (row.ByteCount == 0) return;
  const int32_t end = row.Address + row.ByteCount - 1;
  // Has to precede the loop: bitset::test throws for a position beyond its size.
  if (end > kRomTop) Fail(eRomLimit);
  for (int32_t a = row.Address; a <= end; ++a)
    if (RowEnds.test(static_cast<size_t>(a))) Fail(eOverlap);
  RowEnds.set(static_cast<size_t>(row.Address));
  RowEnds.set(static_cast<size_t>(end));
}

std::string TAssemblyRun::IndexedOrFail(const TOperand& op, TInstructionRow& row, bool allowHL) {
  // Returns the operand as the table spells it. HL is accepted only where the caller allows it and
  // takes no displacement.
  if (allowHL && SameText(op.term, "HL")) {
    NoExtra(op);
    return "(HL)";
  }
  if (SameText(op.term, "IX") || SameText(op.term, "IY")) {
    // EvaluateDisplacement demands a sign, so a plain (IX) is given "+0". The text is only stored
    // here and checked in the second pass.
    row.DisplacementText = op.extra.empty() ? "+0" : op.extra;
    return SameText(op.term, "IX") ? "(IX+d)" : "(IY+d)";
  }
  NoExtra(op);
  Fail(eAddressMode);
}

// A bracketed operand of LD, either side: (BC), (DE), (HL), an indexed cell
// or a memory address.
std::string TAssemblyRun::LoadMemoryPattern(const TOperand& op, TInstructionRow& row) {
  // These three are taken as registers; a bracketed term that is neither one of them nor IX or IY
  // is an address, so (TABLE) gives the pattern "(nn)" with TABLE as the value text.
  if (SameText(op.term, "BC") || SameText(op.term, "DE") || SameText(op.term, "HL")) {
    NoExtra(op);
    return "(" + Upper(op.term) + ")";
  }
  if (SameText(op.term, "IX") || SameText(op.term, "IY")) return IndexedOrFail(op, row, false);
  NoExtra(op);
  row.ValueText = op.term;
  return "(nn)";
}

void TAssemblyRun::AnalyseInstruction(TInstructionRow& row) {
  // Rewrites the operands as a pattern that Match can find in the instruction table, and stores
  // constants as text for the second pass. "LD A,5" gives the parts "A" and "n", the value text
  // "5" and the pattern "A,n". Each group of mnemonics has its own rules on number of operands,
  // brackets and register class, which is where the specific error codes come from.
  const int m = row.Mnemonic;
  const std::string_view text = TrimBlanks(row.Operands);
  const size_t comma = text.find(',');
  std::string pattern;

  switch (m) {
    case mCCF:
    case mCPL:
    case mDI:
    case mEI:
    case mHALT:
    case mNEG:
    case mNOP:
    case mRLA:
    case mRLCA:
    case mRLD:
    case mRRA:
    case mRRCA:
    case mRRD:
    case mSCF:
      // The pattern stays empty and so matches the table row without operands.
      if (!text.empty()) Fail(eNoOperand);
      break;

    case mRET:
      if (comma != std::string_view::npos) Fail(eRetComma);
      if (!text.empty()) {
        const TOperand op = ReadOperand(text);
        if (op.bracketed) Fail(eBrackets);
        NoExtra(op);
        if (!InList(kClassCC, op.term)) Fail(eAddressMode);
        row.FirstPattern = Upper(op.term);
      }
      // Without a condition FirstPattern is still empty, and the plain RET row is matched.
      pattern = row.FirstPattern;
      break;

    case mJP:
    case mCALL: {
      if (text.empty()) Fail(eOperandNeeded);
      std::string_view addressText = text;
      if (comma != std::string_view::npos) {
        const std::string_view conditionText = TrimBlanks(text.substr(0, comma));
        addressText = TrimBlanks(text.substr(comma + 1));
        if (conditionText.empty()) Fail(eNoCondition);
        if (addressText.empty()) Fail(eNoAddress);
        const TOperand condition = ReadOperand(conditionText);
        if (condition.bracketed) Fail(eBracketsDestination);
        NoExtra(condition);
        if (!InList(kClassCC, condition.term)) Fail(eAddressMode);
        // The condition goes into the pattern by name: "JP NZ,LOOP" becomes "NZ,nn" with LOOP as
        // the value text, and "JP LOOP" becomes "nn".
        row.FirstPattern = Upper(condition.term);
      }
      const TOperand address = ReadOperand(addressText);
      NoExtra(address);
      if (address.bracketed) {
        if (SameText(address.term, "HL") || SameText(address.term, "IX") || SameText(address.term, "IY"))
          row.SecondPattern = "(" + Upper(address.term) + ")";
        else
          Fail(eAddressMode);
      } else {
        row.SecondPattern = "nn";
        row.ValueText = address.term;
      }
      pattern = row.FirstPattern.empty() ? row.SecondPattern : row.FirstPattern + "," + row.SecondPattern;
      break;
    }

    case mAND:
    case mCP:
    case mOR:
    case mSUB:
    case mXOR:
    case mINC:
    case mDEC:
    case mPUSH:
    case mPOP:
    case mRL:
    case mRLC:
    case mRR:
    case mRRC:
    case mSLA:
    case mSRA:
    case mSRL:
    case mRST: {
      if (text.empty()) Fail(eOperandNeeded);
      if (comma != std::string_view::npos) Fail(eSingleOperand);
      const TOperand op = ReadOperand(text);
      if (m == mPUSH || m == mPOP || m == mRST) {
        if (op.bracketed) Fail(eBrackets);
        NoExtra(op);
        if (m == mRST) {
          // Stands for every RST address at this point. It gives the row a byte count, and Encode
          // picks the real table row once the value is known.
          row.FirstPattern = "00H";
          row.ValueText = op.term;
        } else if (InList(kClassPP, op.term)) {
          row.FirstPattern = Upper(op.term);
        } else {
          Fail(eAddressMode);
        }
      } else if (op.bracketed) {
        row.FirstPattern = IndexedOrFail(op, row, true);
      } else {
        NoExtra(op);
        const bool alu = m == mAND || m == mCP || m == mOR || m == mSUB || m == mXOR;
        // INC and DEC also take the 16-bit registers, which the other mnemonics of this group do
        // not.
        if (InList(kClassR, op.term) || ((m == mINC || m == mDEC) && InList(kClassR13, op.term))) {
          row.FirstPattern = Upper(op.term);
        } else if (alu) {
          // For the five arithmetic and logic mnemonics a term that is no register is a constant
          // or a symbol; for the rest it is an error.
          row.FirstPattern = "n";
          row.ValueText = op.term;
        } else {
          Fail(eAddressMode);
        }
      }
      pattern = row.FirstPattern;
      break;
    }

    default: {  // two operands: LD ADC ADD SBC BIT RES SET IN OUT
      if (text.empty()) Fail(eOperandNeeded);
      if (comma == std::string_view::npos) Fail(eTwoOperands);
      const std::string_view firstText = TrimBlanks(text.substr(0, comma));
      const std::string_view secondText = TrimBlanks(text.substr(comma + 1));
      if (firstText.empty()) Fail(eNoDestination);
      if (secondText.empty()) Fail(eNoSource);

      // Both operands are read in the same way, but the destination is classified first, since LD
      // needs FirstPattern to choose between "n" and "nn" for its source.
      const TOperand a = ReadOperand(firstText);
      switch (m) {
        case mLD:
          if (a.bracketed) {
            row.FirstPattern = LoadMemoryPattern(a, row);
          } else {
            NoExtra(a);
            if (!InList(kClassR13, a.term)) Fail(eAddressMode);
            row.FirstPattern = Upper(a.term);
          }
          break;
        case mADC:
        case mADD:
        case mSBC:
          if (a.bracketed) Fail(eBracketsDestination);
          NoExtra(a);
          if (!(SameText(a.term, "A") || SameText(a.term, "HL") || SameText(a.term, "IX") || SameText(a.term, "IY")))
            Fail(eAddressMode);
          row.FirstPattern = Upper(a.term);
          break;
        case mBIT:
        case mRES:
        case mSET:
          if (a.bracketed) Fail(eBracketsDestination);
          NoExtra(a);
          // Only the first character is tested here. The whole term enters the pattern as written,
          // so "BIT 3,A" gives "3,A", and Match has the last word on it.
          if (a.term.empty() || a.term[0] < '0' || a.term[0] > '7') Fail(eAddressMode);
          row.FirstPattern = a.term;
          break;
        case mIN:
          if (a.bracketed) Fail(eBracketsDestination);
          NoExtra(a);
          if (!InList(kClassR, a.term)) Fail(eAddressMode);
          row.FirstPattern = Upper(a.term);
          break;
        case mOUT:
          if (!a.bracketed) Fail(eAddressMode);
          NoExtra(a);
          // (C) means the port in register C; another term is a port number or symbol, so "OUT
          // (10H),A" gives "(n),A" with 10H as the value text.
          if (SameText(a.term, "C")) {
            row.FirstPattern = "(C)";
          } else {
            row.FirstPattern = "(n)";
            row.ValueText = a.term;
          }
          break;
        default:
          // Reached by a mnemonic that the table knows but none of the cases above handles, for
          // example after a new one is added to the table.
          Fail(eTableMismatch);
      }

      const TOperand b = ReadOperand(secondText);
      switch (m) {
        case mLD:
          if (b.bracketed) {
            row.SecondPattern = LoadMemoryPattern(b, row);
          } else {
            NoExtra(b);
            if (InList(kClassR13, b.term)) {
              row.SecondPattern = Upper(b.term);
            } else {
              // The width comes from the destination: "LD HL,5" needs "nn" and takes two bytes for
              // the 5, "LD A,5" and "LD (HL),5" need "n" and take one.
              row.SecondPattern = InList(kClassWide, row.FirstPattern) ? "nn" : "n";
              row.ValueText = b.term;
            }
          }
          break;
        case mADC:
        case mADD:
        case mSBC:
          if (b.bracketed) {
            row.SecondPattern = IndexedOrFail(b, row, true);
          } else {
            NoExtra(b);
            if (InList(kClassR13, b.term)) {
              row.SecondPattern = Upper(b.term);
            } else {
              row.SecondPattern = "n";
              row.ValueText = b.term;
            }
          }
          break;
        case mBIT:
        case mRES:
        case mSET:
          if (b.bracketed) {
            row.SecondPattern = IndexedOrFail(b, row, true);
          } else {
            NoExtra(b);
            if (!InList(kClassR, b.term)) Fail(eAddressMode);
            row.SecondPattern = Upper(b.term);
          }
          break;
        case mIN:
          if (!b.bracketed) Fail(eAddressMode);
          NoExtra(b);
          if (SameText(b.term, "C")) {
            row.SecondPattern = "(C)";
          } else {
            row.SecondPattern = "(n)";
            row.ValueText = b.term;
          }
          break;
        case mOUT:
          if (b.bracketed) Fail(eBracketsSource);
          NoExtra(b);
          if (!InList(kClassR, b.term)) Fail(eAddressMode);
          row.SecondPattern = Upper(b.term);
          break;
        default:
          break;
      }
      pattern = row.FirstPattern + "," + row.SecondPattern;
      break;
    }
  }
  Match(row, pattern);
}

void TAssemblyRun::Match(TInstructionRow& row, const std::string& pattern) {
  // Searches the rows of this mnemonic for the operand pattern. Syntax alone does not make an
  // operand pair valid: a combination without a table row ends in eAddressMode.
  const TMnemonicEntry& entry = Mnemonics[row.Mnemonic];
  for (int i = entry.first; i >= 0 && i <= entry.last; ++i) {
    const TInstructionDescr& descr = InstructionTable[i];
    if (descr.MnemonicIndex != row.Mnemonic) Fail(eTableMismatch);
    if (SameText(descr.Operands, pattern)) {
      // Counted from 1, so Encode and Load subtract 1 before they use it as an index.
      row.TableRow = i + 1;
      std::string operands;
      // Drops the blanks for the instruction list, so "A , 5" is shown as "A,5".
      for (char c : row.Operands)
        if (!IsControlOrBlank(c)) operands += c;
      row.Operands = operands;
      // The length depends on the table row and not on the operand's value, which lets the first
      // pass fix every address before all symbols are known.
      row.ByteCount = TableByteCount(descr);
      return;
    }
  }
  Fail(eAddressMode);
}

void TAssemblyRun::SecondPass() {
  // Lines is in source order, so one cursor is enough to pair the kept lines with the source line
  // numbers.
  size_t next = 0;
  for (size_t i = 0; i < SourceCount; ++i) {
    ErrorLine = static_cast<int32_t>(i);
    if (next < Lines.size() && Lines[next].row.SourceLine == static_cast<int32_t>(i)) {
      TLine& line = Lines[next++];
      if (line.row.Kind == kLineInstruction)
        Encode(line.row);
      else
        EncodeData(line);
    }
    Owner.Progress(TProgressKind::Step, "", 0);
  }
}

void TAssemblyRun::Encode(TInstructionRow& row) {
  // Symbols are resolved here for the first time for instructions, so an unknown name in an
  // operand is reported by the second pass.
  row.Value = row.ValueText.empty() ? 0 : EvaluateValue(row.ValueText);
  row.Displacement = row.DisplacementText.empty() ? 0 : EvaluateDisplacement(row.DisplacementText);
  if (row.Mnemonic == mRST) {
    if (row.Value < 0 || row.Value > 56 || row.Value % 8 != 0) Fail(eBadRst);
    // The RST rows must stand in the table in rising order of address. RST 18H has the value 24,
    // and 24 / 8 = 3 selects the fourth row; the added 1 is there because TableRow counts from 1.
    row.TableRow = Mnemonics[mRST].first + 1 + row.Value / 8;
  }
  // Fetched only now, since an RST has just changed its TableRow.
  const TInstructionDescr& descr = InstructionTable[row.TableRow - 1];
  row.Codes.assign(row.ByteCount, 0);
  // Copies the low byte of each table code first. The loop below compares the full code words with
  // the markers for constants and displacements and overwrites those places.
  for (int i = 0; i < row.ByteCount; ++i) row.Codes[i] = static_cast<uint8_t>(descr.Codes[i] & 0xFF);
  for (int i = 0; i < row.ByteCount; ++i) {
    const int32_t word = descr.Codes[i];
    // Two adjacent markers mean a 16-bit value, stored low byte first: 1234H becomes 34H, 12H. The
    // extra step of i passes over the high byte, which is already written.
    if (word == kCodeImmediate && i + 1 < row.ByteCount && descr.Codes[i + 1] == kCodeImmediateHigh) {
      if (row.Value < -0x8000 || row.Value > 0xFFFF) Fail(eRange16);
      row.Codes[i] = static_cast<uint8_t>(row.Value & 0xFF);
      row.Codes[i + 1] = static_cast<uint8_t>((row.Value >> 8) & 0xFF);
      ++i;
    } else if (word == kCodeImmediate) {
      // Accepts a byte in signed or unsigned reading, so -1 and 255 both give FFH.
      if (row.Value < -128 || row.Value > 255) Fail(eRange8);
      row.Codes[i] = static_cast<uint8_t>(row.Value & 0xFF);
    } else if (word == kCodeDisplacement) {
      // A displacement is signed only: +127 is the highest, and +200 is refused although it would
      // fit in a byte.
      if (row.Displacement < -128 || row.Displacement > 127) Fail(eRangeDisplacement);
      row.Codes[i] = static_cast<uint8_t>(row.Displacement & 0xFF);
    }
  }
}

void TAssemblyRun::EncodeData(TLine& line) {
  TInstructionRow& row = line.row;
  const bool words = row.Kind == kLineDw;
  row.Codes.clear();
  row.Codes.reserve(row.ByteCount);
  for (const TDataItem& item : line.items) {
    if (item.isString) {
      if (words) Fail(eStringInDw);
      for (char c : item.bytes) row.Codes.push_back(static_cast<uint8_t>(c));
      continue;
    }
    // Numbers, character constants and symbols are resolved here; by now labels from the whole
    // source are in the table.
    const int32_t value = EvaluateValue(item.text);
    if (words) {
      if (value < -0x8000 || value > 0xFFFF) Fail(eRange16);
      // Words are stored low byte first, as in instructions, so DW 1234H gives 34H, 12H.
      row.Codes.push_back(static_cast<uint8_t>(value & 0xFF));
      row.Codes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    } else {
      if (value < -128 || value > 255) Fail(eRange8);
      row.Codes.push_back(static_cast<uint8_t>(value & 0xFF));
    }
  }
  // The labels behind this line were placed with the first pass's count, so a different number of
  // bytes here would make their addresses wrong.
  if (static_cast<int32_t>(row.Codes.size()) != row.ByteCount) Fail(eDataCount);
}

int32_t TAssemblyRun::Load(std::vector<std::string>* gutter, TVEX8Cpu& processor) {
  // Called only when both passes have ended without an error, so a mistake in the source stops the
  // run before any row or byte reaches the processor. The count covers instructions, not data
  // lines, and Assemble uses it to detect a source without instructions.
  int32_t loaded = 0;
  size_t next = 0;
  for (size_t i = 0; i < SourceCount; ++i) {
    if (next >= Lines.size() || Lines[next].row.SourceLine != static_cast<int32_t>(i)) {
      // Lines without bytes get an entry too, which keeps the gutter at one entry for each source
      // line.
      if (gutter) gutter->push_back("  ");
      Owner.Progress(TProgressKind::Step, "", 0);
      continue;
    }
    const TLine& line = Lines[next++];
    const TInstructionRow& row = line.row;
    if (row.Kind == kLineInstruction) {
      const TInstructionDescr& descr = InstructionTable[row.TableRow - 1];
      auto item = std::make_unique<TInstructionListRow>();
      item->Address = row.Address;
      item->OpCodeText = HexBytes(row.Codes);
      item->MnemonicText = std::string(descr.Mnemonic);
      if (item->MnemonicText.size() < 4) item->MnemonicText.resize(4, ' ');
      item->OperandText = platform::Cp1252ToUtf8(Upper(row.Operands));
      SplitPattern(row.Mnemonic, descr.Operands, item->Pattern1, item->Pattern2);
      // The value as the bytes hold it, so -1 reads as FFh or FFFFh.
      int32_t value = row.Value;
      // The first constant marker decides the mask, 16 bits if the high-byte marker follows and 8
      // bits otherwise. A row without a marker keeps its value unchanged.
      for (int i = 0; i < 4; ++i) {
        if (descr.Codes[i] != kCodeImmediate) continue;
        value &= (i + 1 < 4 && descr.Codes[i + 1] == kCodeImmediateHigh) ? 0xFFFF : 0xFF;
        break;
      }
      item->Value = value;
      item->ByteCount = row.ByteCount;
      item->TStates = descr.TStates;
      item->TStatesTaken = descr.TStatesTaken;
      for (int i = 0; i < row.ByteCount && i < 4; ++i) item->Bytes[i] = row.Codes[i];
      item->MnemonicIndex = row.Mnemonic;
      item->Comment = platform::Cp1252ToUtf8(row.Comment);
      item->Displacement = row.Displacement;
      item->SourceLine = row.SourceLine;
      item->Breakpoint = false;
      // The row is handed over here and item is empty afterwards; the bytes are loaded from the
      // run's own record.
      processor.InsertRow(std::move(item));
      processor.LoadBytes(row.Address, row.ByteCount, row.Codes, kTagInstruction);
      // The tags given to LoadBytes tell instruction bytes from the data bytes of DB and DW.
      ++loaded;
    } else if ((row.Kind == kLineDb || row.Kind == kLineDw) && !row.Codes.empty()) {
      processor.LoadBytes(row.Address, row.ByteCount, row.Codes, kTagData);
    }
    // The escapes are the UTF-8 bytes of a bullet, which marks a line that holds an instruction;
    // with its blank it is two characters wide, like the entry of other lines.
    if (gutter) gutter->push_back(row.Kind == kLineInstruction ? " \xE2\x80\xA2" : "  ");
    Owner.Progress(TProgressKind::Step, "", 0);
  }
  return loaded;
}

// ---------------------------------------------------------------------------

void TAssembler::Progress(TProgressKind kind, const std::string& text, int32_t value) {
  // The callback is optional; without one a run reports nothing.
  if (OnProgress) OnProgress(*this, kind, text, value);
}

void TAssembler::ClearSymbolTable() {
  // Names can be in either container, so both have to be emptied.
  Symbols.clear();
  AddedSymbols.clear();
}

// Symbols added since the last merge wait in a tree (insertion in log n);
// the sorted vector takes them in one linear merge when it is read by index.
// Of two rows with one name the older comes first, as before.
void TAssembler::MergeAddedSymbols() const {
  // Pointers from FindSymbol and references from GetSymbol do not survive a merge that has rows to
  // add, since the vector is replaced. With A and D in the vector and B waiting, the result is A,
  // B, D, still sorted for the binary search in FindSymbol.
  if (AddedSymbols.empty()) return;
  std::vector<TSymbolTableRow> merged;
  merged.reserve(Symbols.size() + AddedSymbols.size());
  auto old = Symbols.begin();
  for (auto& [name, row] : AddedSymbols) {
    while (old != Symbols.end() && !(name < old->Name)) merged.push_back(std::move(*old++));
    merged.push_back(std::move(row));
  }
  while (old != Symbols.end()) merged.push_back(std::move(*old++));
  Symbols = std::move(merged);
  AddedSymbols.clear();
}

const TSymbolTableRow& TAssembler::GetSymbol(int32_t index) const {
  // The count already includes waiting symbols, so the index can be checked before the merge,
  // which does not change the total.
  if (index < 0 || index >= GetSymbolCount()) throw std::out_of_range("TVEX8Assembler.GetSymbol: index out of range");
  MergeAddedSymbols();
  return Symbols[static_cast<size_t>(index)];
}

int32_t TAssembler::GetSymbolCount() const { return static_cast<int32_t>(Symbols.size() + AddedSymbols.size()); }

const TSymbolTableRow* TAssembler::FindSymbol(std::string_view name) const {
  // Looks in the sorted vector first and then among the waiting symbols, without merging them.
  // Merging here would cost a pass over the whole table for each label defined in the first pass.
  const std::string key = Upper(name);
  auto it = std::lower_bound(Symbols.begin(), Symbols.end(), key,
                             [](const TSymbolTableRow& row, const std::string& k) { return row.Name < k; });
  if (it != Symbols.end() && it->Name == key) return &*it;
  const auto added = AddedSymbols.find(key);
  return added != AddedSymbols.end() ? &added->second : nullptr;
}

void TAssembler::AddSymbol(const std::string& upperName, int32_t value, TSymbolKind kind) {
  AddedSymbols.emplace(upperName, TSymbolTableRow{upperName, value, kind});
}

std::string TAssembler::GetAssemblerMessage(int code) {
  // The text for an unknown code also contains "%s", so FormatAssemblerMessage can treat it like
  // the others.
  if (code < 0 || code > kAsmLastCode) return "Unknown Error%s!";
  return std::string(kMessages[code]);
}

std::string TAssembler::FormatAssemblerMessage(int code, int32_t errorLine) {
  std::string message = GetAssemblerMessage(code);
  const size_t at = message.find("%s");
  if (at != std::string::npos) {
    std::string line;
    if (code > 4 && errorLine >= 0) line = "[line " + std::to_string(errorLine + 1) + "]";
    message.replace(at, 2, line);
  }
  return message;
}

// Runs first pass, second pass and loading in that order and turns a failure into a result code.
// Neither the symbol table nor the processor is emptied here: a label left from an earlier run
// makes the same label fail as a duplicate, so a caller who wants a fresh start must clear both
// before.
bool TAssembler::Assemble(const TAsmSource& input, TVEX8Cpu& processor, TAsmResult& result) {
  const std::string& fileName = input.FileName;
  const std::vector<std::string>& source = input.Lines;
  std::vector<std::string>* const gutter = input.Gutter;
  std::vector<std::string>* const messages = input.Messages;
  // These names are references into result, so each assignment below, and each line number set by
  // the passes, goes straight to the caller.
  int32_t& instructionCount = result.InstructionCount;
  int32_t& symbolCount = result.SymbolCount;
  uint8_t& errorCode = result.ErrorCode;
  int32_t& errorLine = result.ErrorLine;
  instructionCount = 0;
  symbolCount = 0;
  errorCode = 0;
  errorLine = -1;
  if (messages) {
    messages->clear();
    messages->push_back("Assembling file \"" + fileName + "\"");
    messages->push_back("First pass.....");
  }

  // Window messages are not processed during a run: a command handled in
  // the middle of it could start another run or clear the machine under it.
  TAssemblyRun run(*this, errorLine);
  int32_t loaded = 0;
  Progress(TProgressKind::Start, "Parsing...... (First pass)",
           static_cast<int32_t>(std::min<size_t>(source.size() * 2, INT32_MAX)));
  try {
    // Raised inside the try block so that an empty source takes the same way out as other errors,
    // with progress closed and messages written.
    if (source.empty()) Fail(kAsmNoSourceLine);
    run.FirstPass(source);
    Progress(TProgressKind::Start, "Parsing...... (Second pass)", -1);
    if (messages) messages->push_back("Second pass.....");
    run.SecondPass();
    loaded = run.Load(gutter, processor);
  } catch (const EAsmFail& failure) {
    errorCode = failure.code;
  } catch (...) {
    // An exception that is no assembly error goes on to the caller, but the progress display is
    // closed first.
    Progress(TProgressKind::Close, "", 0);
    throw;
  }
  Progress(TProgressKind::Close, "", 0);
  MergeAddedSymbols();
  // The processor's total of rows, which also includes rows that were there before this run.
  instructionCount = processor.GetRowCount();
  symbolCount = GetSymbolCount();

  if (errorCode == 0) {
    // These checks follow the loading, so for their codes the processor already holds the bytes,
    // even when the result is a failure. They go from the general to the particular: no
    // instruction at all, none at the reset location, one there that is no jump.
    if (loaded == 0)
      errorCode = kAsmNoInstruction;
    else if (!processor.IsResetCellAssembled())
      errorCode = kAsmNoResetInstruction;
    else if (!processor.IsResetCellJump())
      errorCode = kAsmNoResetJump;
  }

  // A missing jump at the reset location is only a warning: the run counts as a success, and the
  // messages show the warning followed by the success line.
  const bool success = errorCode == kAsmSuccess || errorCode == kAsmNoResetJump;
  if (messages) {
    if (errorCode != 0) messages->push_back(FormatAssemblerMessage(errorCode, errorLine));
    messages->push_back(success ? "-> Code assembled and loaded with success!" : "Fatal Error(s), code not assembled.");
  }
  return success;
}

}  // namespace vex8
