// The VEX8 board files: the processor template copied, the board template
// filled line by line through its markers.

#include "circuit/vhdl/VHDLMicro.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "circuit/database/AuxData.h"
#include "circuit/vhdl/VHDLExport.h"
#include "circuit/vhdl/VHDLTemplates.h"

namespace zelk {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a signed char gives for bytes above 127.
std::string LowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Fills every "%s" of Format with Value.
std::string FillAll(const std::string& format, const std::string& value) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // Inserted text is not scanned again, so a "%s" inside the value stays as it is. The length
    // check lets a "%" at the end of the format through as plain text.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out += value;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// Fills the "%s" places of Format in order with Values.
std::string FillInOrder(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      // A place with no value left disappears from the text, and surplus values are ignored.
      if (next < values.size()) out += values[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// Only spaces count as blanks here, so a leading tab stays. Text made of spaces alone gives the
// empty string.
std::string TrimLeftBlanks(const std::string& s) {
  const size_t at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : s.substr(at);
}

constexpr const char* kCPUTemplate = "VHDL_VEX8_CPU";
constexpr const char* kBoardTemplate = "VHDL_VEX8_COMP";
constexpr int kRomEntriesPerLine = 5;

}  // namespace

std::string ByteToBinary8(int32_t value) {
  std::string text(8, '0');
  // Character b shows bit 7 - b, so 5 gives "00000101". Higher bits are dropped: 256 gives
  // "00000000".
  for (int b = 0; b < 8; ++b)
    if ((value >> (7 - b)) & 1) text[static_cast<size_t>(b)] = '1';
  return text;
}

std::string IntToZeroPadded(int32_t value, int width) {
  std::string text = std::to_string(value);
  // 42 at width 5 gives "00042". Text that already has the width or more is returned whole, never
  // cut.
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

void WriteVEX8CPUFile(std::vector<std::string>& lines) {
  std::vector<std::string> cpu;
  // Loading into a local vector keeps the lines already present, such as the header comment that
  // WriteVEX8Files puts there first.
  LoadVHDLTemplate(kCPUTemplate, cpu);
  lines.insert(lines.end(), cpu.begin(), cpu.end());
}

void FillVEX8BoardFile(const TVEX8BoardInfo& board, const vex8::TBoardModel& model,
                       std::vector<std::string>& declarations, std::vector<std::string>& lines) {
  std::vector<std::string> templ;
  LoadVHDLTemplate(kBoardTemplate, templ);
  // The caller may have written lines before the template, so this marks where the board's own
  // text starts. The declaration at the end is made from that part only.
  const size_t first = lines.size();
  // An empty ROM still gets its one cell, so the array type has an index.
  const int32_t romTop = std::max(model.GetRomTop(), 0);
  for (size_t index = 0; index < templ.size(); ++index) {
    const std::string& line = templ[index];
    // Lines without a leading "$" are copied unchanged, and a "%s" in them is not filled.
    if (line.empty() || line[0] != '$') {
      lines.push_back(line);
      continue;
    }
    if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[1])) ||
        !std::isdigit(static_cast<unsigned char>(line[2])))
      throw std::runtime_error("VHDL VEX8 board template: bad marker on line #" + std::to_string(index));
    // A marked line is "$", two digits and then the format, which starts directly at the fourth
    // character.
    const int marker = (line[1] - '0') * 10 + (line[2] - '0');
    const std::string format = line.substr(3);
    if (marker == 0) {
      lines.push_back(FillAll(format, board.Name));
    } else if ((marker >= 10 && marker <= 13) || (marker >= 50 && marker <= 53)) {
      // Markers 10 to 13 stand for ports 0 to 3, and 50 to 53 for the four ports from
      // kFirstOutputPort on. Marker 52, for example, reads port kFirstOutputPort + 2.
      const int port = marker < 50 ? marker - 10 : marker - 50 + vex8::kFirstOutputPort;
      lines.push_back(FillAll(format, ByteToBinary8(model.GetPortAddress(port))));
    } else if (marker == 90) {
      lines.push_back(FillAll(format, std::to_string(vex8::kRamStart - 1)));
    } else if (marker == 91) {
      lines.push_back(FillAll(format, std::to_string(romTop)));
    } else if (marker == 92) {
      // Entries after the first on a line are joined by one space, so they use the format without
      // its indentation.
      const std::string following = TrimLeftBlanks(format);
      std::string out;
      for (int32_t a = 0; a <= romTop; ++a) {
        const std::vector<std::string> values = {IntToZeroPadded(a, 5), ByteToBinary8(model.GetMemoryCell(a) & 0xFF)};
        out += a % kRomEntriesPerLine == 0 ? FillInOrder(format, values) : " " + FillInOrder(following, values);
        // The last cell also ends a line, otherwise a partly filled group would be lost. With
        // romTop 6, cells 0 to 4 share one line and cells 5 and 6 the next.
        if (a % kRomEntriesPerLine == kRomEntriesPerLine - 1 || a == romTop) {
          lines.push_back(out);
          out.clear();
        }
      }
    } else {
      // An unknown number does not stop the export. It leaves a VHDL comment with the zero-based
      // template line, while a marker without two digits throws above.
      lines.push_back("-- Error on line #" + std::to_string(index) + " -- " + format);
    }
  }
  std::string entity;
  // The declaration is taken from the filled text, so it carries the board's real name instead of
  // the markers.
  const std::vector<std::string> filled(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
  EntityToComponent(filled, TDeclarationEnd::Separator, entity, declarations);
}

bool TVEX8HeadlessBoard::LoadFirmware(const TVEX8FirmWare& firmware) {
  std::vector<std::string> lines = FirmwareSourceLines(firmware);
  // The I/O-setting block: a title line, OD OC OB OA ID IC IB IA, a title line.
  constexpr size_t kBlockLines = 10;
  static const std::string kTitle = "********** I/O Setting **********";
  if (!lines.empty()) {
    std::string first = lines[0];
    // The control character is removed from a copy. If the title does not match, the line reaches
    // the assembler unchanged.
    if (!first.empty() && first[0] == '\x1F') first.erase(0, 1);
    if (first == kTitle && lines.size() >= kBlockLines) {
      // The block lists the ports from the highest down: its first setting line goes to port 7,
      // its eighth to port 0.
      const int order[] = {7, 6, 5, 4, 3, 2, 1, 0};
      for (int k = 0; k < 8; ++k) {
        const std::string& line = lines[1 + static_cast<size_t>(k)];
        try {
          // The two-character label is skipped and std::stoi passes over blanks, so "OD 12" gives
          // 12. A line with nothing after the label sets address 0.
          SetPortAddress(order[k], line.size() > 2 ? std::stoi(line.substr(2)) : 0);
        } catch (const std::exception&) {
          // std::stoi throws when it finds no number or one out of range. The load then ends with
          // this single message and nothing is assembled.
          Messages = {"Bad I/O setting line: " + line};
          return Loaded = false;
        }
      }
      // The assembler must see program source only, so the ten lines of the block are removed
      // before Assemble.
      lines.erase(lines.begin(), lines.begin() + kBlockLines);
    }
  }
  Messages.clear();
  Loaded = Assemble(firmware.FileName, lines, Messages);
  return Loaded;
}

const vex8::TBoardModel* BoardModelOf(const TDigitComp& component) {
  // The window and the model are separate base classes, as in TVEX8HeadlessBoard, so a run-time
  // cast has to cross between them. It gives null when the window is null or does not implement
  // the model.
  return dynamic_cast<const vex8::TBoardModel*>(BoardWindowOf(component));
}

bool CheckBoardName(const std::string& name, std::string& reason) {
  // The set is built once, on the first call, because it loads and parses the templates.
  static const std::set<std::string> reserved = [] {
    std::set<std::string> names = {"vex8", "vex8_mcode", "vex8_reg", "components"};
    // Every entity the program carries a template of: the components and
    // the support entities of the board mode.
    std::vector<std::string> lines, ignored;
    for (const TEmbeddedTemplate& t : EmbeddedVHDLTemplates()) {
      // The board template has no fixed entity to reserve, since it is filled with the name of the
      // board in hand.
      if (t.Name == kBoardTemplate) continue;
      LoadVHDLTemplate(t.Name, lines);
      std::string entity;
      EntityToComponent(lines, TDeclarationEnd::Last, entity, ignored);
      if (!entity.empty()) names.insert(LowerText(entity));
    }
    return names;
  }();
  // VHDL identifiers ignore case, so "Vex8" clashes with "vex8". Reason is written only on
  // refusal.
  if (reserved.count(LowerText(name))) {
    reason = "is the name of an entity or file of the export itself";
    return false;
  }
  return true;
}

void WriteVEX8Files(TVHDLExport& exporter, std::vector<std::string>& declarations) {
  // Every board is checked before anything is written.
  std::set<std::string> seen;
  // The first failing board ends the export. A name enters the seen set only after the two earlier
  // checks pass, and in lower case, so "Main" and "MAIN" count as the same.
  for (const TVEX8BoardInfo& board : exporter.GetNet().Boards) {
    std::string reason;
    std::string message;
    if (!board.Component || !BoardModelOf(*board.Component)) {
      message = "The VEX8 Micro Computer \"" + board.Name + "\" has no program memory to convert";
    } else if (!CheckBoardName(board.Name, reason)) {
      message = "The VEX8 Micro Computer name \"" + board.Name + "\" " + reason + "; rename the board";
    } else if (!seen.insert(LowerText(board.Name)).second) {
      message = "Two VEX8 Micro Computers share the name \"" + board.Name + "\"; rename one of them";
    }
    if (!message.empty()) {
      exporter.LogMessage("(Error) " + message);
      throw std::runtime_error(message);
    }
  }
  TVHDLFileTab& cpu = exporter.AddFileTab(exporter.GetCPUFileName());
  exporter.WriteHeaderComment(cpu.Lines);
  WriteVEX8CPUFile(cpu.Lines);
  exporter.LogMessage("(Info) VHDL VEX8 CPU transcripted (file: \"" + cpu.Caption + "\", " +
                      std::to_string(TVHDLExport::TabText(cpu).size()) + " bytes)");
  for (const TVEX8BoardInfo& board : exporter.GetNet().Boards) {
    // The dereferences need no test here because the loop above has already thrown for a board
    // without a component or model.
    const vex8::TBoardModel& model = *BoardModelOf(*board.Component);
    // An empty ROM only causes a warning. The file is still written, with a single ROM cell.
    if (model.GetRomTop() == vex8::kRomEmpty)
      exporter.LogMessage("(Warning) VEX8 Micro Computer \"" + board.Name + "\": no program loaded");
    TVHDLFileTab& tab = exporter.AddFileTab(board.FileName);
    exporter.WriteHeaderComment(tab.Lines);
    FillVEX8BoardFile(board, model, declarations, tab.Lines);
    exporter.LogMessage("(Info) VHDL VEX8 Micro Computer description coded (file: \"" + tab.Caption + "\", " +
                        std::to_string(TVHDLExport::TabText(tab).size()) + " bytes)");
  }
}

}  // namespace zelk
