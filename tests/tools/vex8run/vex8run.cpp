// vex8run SOURCE.vx8 --instructions N [--input PORT=VALUE]... [--int-after K]
//                    [--dump ADDRESS:COUNT]... [--trace]
//
// Assembles a VEX8 program as the emulator does, pulses RESET, runs N
// instructions (or until an event stops a run) and prints the registers, the
// flags, the cycle count, the output ports, the event texts and the memory
// asked for; with --trace first the state after every instruction.  Exit 0
// when the program ran, 64 bad arguments, 65 the program does not assemble
// (the assembler's messages on standard error), 66 the source cannot be
// read.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"
#include "tests/tools/vex8common/Vex8Source.h"

namespace {

using vex8tool::kExitNoInput;
using vex8tool::SameTextAscii;
using vex8tool::Usage;

// Takes one TVEX8Cpu from source text to printed state. main checks all arguments first, then
// reads the lines, applies the I/O-setting block, assembles into the processor, pulses RESET and
// clocks until enough instructions complete or a stop event arrives. The order matters: the inputs
// are driven after the reset, and the trace takes its memory snapshot once the program is loaded.
// StepLine and TStoreWatch only read the processor, so tracing leaves the run unchanged. Results
// go to standard output only after assembly succeeds, so a failed start leaves that stream empty.
constexpr int kExitBadProgram = 65;

const char* const kUsage =
    "usage: vex8run SOURCE.vx8 --instructions N [--input PORT=VALUE]... [--int-after K] [--dump ADDRESS:COUNT]... "
    "[--trace]\n";

// A number in decimal, or hexadecimal with a 0x prefix or an H suffix.
bool ParseNumber(std::string text, int64_t& value) {
  int base = 10;
  // The size tests keep at least one digit after the marker is removed: "0x1F" and "1Fh" both give
  // 31, while a bare "0x" or "h" stays decimal and is refused below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text = text.substr(2);
    base = 16;
  } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
    text.pop_back();
    base = 16;
  }
  // from_chars takes a minus sign, so callers check the range themselves. The whole text must be
  // consumed: "12z" returns false although value already holds 12, so value must not be used after
  // a failure.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// digits is a minimum width, not a limit: 10 with 4 digits gives "000A", and a larger value prints
// in full. A negative value is widened to 64 bits and prints 16 digits, which the buffer still
// holds.
std::string Hex(int64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

struct TDump {
  int64_t Address;
  int64_t Count;
};

// The trace line of an instruction boundary.
std::string StepLine(const vex8::TVEX8Cpu& cpu) {
  auto r = [&cpu](int index, int digits) { return Hex(cpu.GetRegister(index), digits); };
  std::string line = "STEP " + std::to_string(cpu.GetTotalCycles()) + " PC=" + r(vex8::rPC, 4) +
                     " SP=" + r(vex8::rSP, 4) + " A=" + r(vex8::rA, 2) + " F=" + r(vex8::rF, 2) +
                     " B=" + r(vex8::rB, 2) + " C=" + r(vex8::rC, 2) + " D=" + r(vex8::rD, 2) + " E=" + r(vex8::rE, 2) +
                     " H=" + r(vex8::rH, 2) + " L=" + r(vex8::rL, 2) + " IX=" + r(vex8::rIX, 4) +
                     " IY=" + r(vex8::rIY, 4) + " IFF=" + std::to_string(cpu.GetRegister(vex8::rIFF)) +
                     " HALT=" + std::to_string(cpu.GetRegister(vex8::rHALT)) + " PORTS=";
  for (int p = 0; p < 4; ++p) {
    // A negative result means the levels give no byte, so the port shows as "--"; a list may read
    // "FF,--,00,12".
    const int32_t value = vex8::TVEX8Cpu::PortLevelsToByte(cpu.GetPort(vex8::kFirstOutputPort + p));
    line += (p ? "," : "") + (value < 0 ? std::string("--") : Hex(value, 2));
  }
  return line;
}

// Memory cells a run watches for stores: a store changes the cell's tag or
// value, so a store of the value a cell already holds from an earlier store
// is not seen.
class TStoreWatch {
 public:
  TStoreWatch(const vex8::TVEX8Cpu& cpu, std::vector<TDump> ranges) : Ranges(std::move(ranges)) {
    // Without --dump the whole area from kRamStart to the end of memory is watched. A range with
    // count 0 still counts as given, so it watches nothing and does not bring this default in.
    if (Ranges.empty()) Ranges.push_back({vex8::kRamStart, vex8::kMemorySize - vex8::kRamStart});
    for (const TDump& range : Ranges)
      for (int64_t a = range.Address; a < range.Address + range.Count; ++a)
        Cells.push_back(cpu.GetMemoryWord(static_cast<int32_t>(a)));
  }
  // Prints "WRITE aaaa vv" for every watched cell that changed, in address order.
  void Report(const vex8::TVEX8Cpu& cpu) {
    // Walks the ranges in the constructor's order, so the running index i pairs each address with
    // its own snapshot in Cells; changing one loop without the other would compare unrelated
    // cells. The snapshot is updated as it goes, so a change is reported once. Overlapping ranges
    // hold separate snapshots, and a shared cell prints once for each.
    std::vector<std::pair<int64_t, uint16_t>> changed;
    size_t i = 0;
    for (const TDump& range : Ranges)
      for (int64_t a = range.Address; a < range.Address + range.Count; ++a, ++i) {
        const uint16_t cell = cpu.GetMemoryWord(static_cast<int32_t>(a));
        if (cell != Cells[i]) {
          Cells[i] = cell;
          changed.emplace_back(a, cell);
        }
      }
    // Ranges are stored as given on the command line, so address order has to be made here.
    std::sort(changed.begin(), changed.end());
    for (const auto& [address, cell] : changed)
      std::cout << "WRITE " << Hex(address, 4) << " " << Hex(cell & 0xFF, 2) << "\n";
  }

 private:
  std::vector<TDump> Ranges;
  std::vector<uint16_t> Cells;
};

}  // namespace

int main(int argc, char** argv) {
  std::string sourcePath;
  // -1 marks an option that was not given. Zero instructions is a valid request and prints the
  // state right after reset.
  int64_t instructionLimit = -1;
  int64_t intAfter = -1;
  std::vector<std::pair<int, int>> inputs;
  std::vector<TDump> dumps;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that comes last without its value matches none of the branches that need one, and
    // ends in the usage message because it starts with '-'.
    const bool hasValue = i + 1 < argc;
    if (arg == "--instructions" && hasValue) {
      if (!ParseNumber(argv[++i], instructionLimit) || instructionLimit < 0) {
        return Usage(kUsage);
      }
    } else if (arg == "--int-after" && hasValue) {
      if (!ParseNumber(argv[++i], intAfter) || intAfter < 0) {
        return Usage(kUsage);
      }
    } else if (arg == "--input" && hasValue) {
      const std::string setting = argv[++i];
      static const char* const kNames[] = {"IA", "IB", "IC", "ID"};
      int port = -1;
      for (int p = 0; p < 4; ++p) {
        // More than three characters means something follows the '=', so substr(3) below is never
        // empty. "ib=10h" selects port 1 with value 16.
        if (setting.size() > 3 && SameTextAscii(setting.substr(0, 2), kNames[p]) && setting[2] == '=') port = p;
      }
      int64_t value = 0;
      if (port < 0 || !ParseNumber(setting.substr(3), value) || value < 0 || value > 255) {
        return Usage(kUsage);
      }
      inputs.emplace_back(port, static_cast<int>(value));
    } else if (arg == "--dump" && hasValue) {
      const std::string range = argv[++i];
      const size_t colon = range.find(':');
      TDump dump{};
      // Both halves take any form ParseNumber knows, so "100h:16" is sixteen cells from 0x100. The
      // end may equal kMemorySize, which lets the last cell be included.
      if (colon == std::string::npos || !ParseNumber(range.substr(0, colon), dump.Address) ||
          !ParseNumber(range.substr(colon + 1), dump.Count) || dump.Address < 0 || dump.Count < 0 ||
          dump.Address + dump.Count > vex8::kMemorySize) {
        return Usage(kUsage);
      }
      dumps.push_back(dump);
    } else if (arg == "--trace") {
      trace = true;
    } else if (sourcePath.empty() && !arg.empty() && arg[0] != '-') {
      sourcePath = arg;
    } else {
      return Usage(kUsage);
    }
  }
  if (sourcePath.empty() || instructionLimit < 0) return Usage(kUsage);

  std::vector<std::string> lines;
  if (!vex8tool::ReadSourceLines(sourcePath, lines)) {
    std::cerr << "vex8run: cannot read " << sourcePath << "\n";
    return kExitNoInput;
  }

  vex8::TVEX8Cpu cpu;
  std::vector<std::string> events;
  // Set before the I/O block is read and the program assembled, so events raised there are
  // collected too. They are held back and printed after the registers and ports.
  cpu.OnCpuEvent = [&events](vex8::TVEX8Cpu&, int32_t flags, const std::string& text) {
    events.push_back("EVENT " + Hex(flags, 8) + " " + text);
  };
  try {
    vex8::ReadIOSettingBlock(vex8::kIOSettingMarker, lines, cpu);
  } catch (const vex8::EIOSettingError& e) {
    std::cerr << "vex8run: bad I/O setting block in " << sourcePath << ": " << e.what() << "\n";
    return kExitBadProgram;
  }
  // Comes before Assemble, which works on the same processor, so that the program is laid over the
  // pattern and not the pattern over the program.
  cpu.FillPowerUpPattern();
  vex8::TAssembler assembler;
  std::vector<std::string> messages;
  vex8::TAsmResult result;
  bool loaded = false;
  // Assembly can fail in two ways, by an exception with a single text or by returning false with a
  // list of messages; both give the same exit code.
  try {
    loaded = assembler.Assemble({.FileName = sourcePath, .Lines = lines, .Messages = &messages}, cpu, result);
  } catch (const std::exception& e) {
    std::cerr << "vex8run: " << e.what() << "\n";
    return kExitBadProgram;
  }
  if (!loaded) {
    for (const std::string& line : messages) std::cerr << line << '\n';
    return kExitBadProgram;
  }

  // RESET pulse as the Reset button gives it; the inputs are then driven.
  cpu.SetResetLine(vex8::kLevelLow, vex8::THosting::StandAlone);
  cpu.SetResetLine(vex8::kLevelHigh, vex8::THosting::StandAlone);
  // INT is requested by a low level, so high is its idle state.
  cpu.SetIntLine(vex8::kLevelHigh);
  // Settings are applied in command-line order, so the last one for a port wins. Input ports are
  // numbered from 0, output ports from kFirstOutputPort.
  for (auto [port, value] : inputs) {
    vex8::TPortLevels levels{};
    vex8::TVEX8Cpu::PortBitsToLevels(value, levels);
    cpu.SetPortLevels(port, levels);
  }
  cpu.StartRun();

  int64_t done = 0;
  int32_t stopFlags = 0;
  uint8_t level = vex8::kLevelHigh;
  // The loop compares done with intAfter only after counting an instruction, so a request due
  // before the first one has to be made here. An absent option stays -1 and never matches.
  if (intAfter == 0) cpu.SetIntLine(vex8::kLevelLow);
  std::unique_ptr<TStoreWatch> watch;
  if (trace) {
    // Created after loading and reset, so the program's own bytes are not reported as writes. The
    // watch takes a copy of dumps, as the list is needed again at the end.
    watch = std::make_unique<TStoreWatch>(cpu, dumps);
    std::cout << StepLine(cpu) << "\n";
  }
  while (done < instructionLimit) {
    // Set again on each pass, so each call starts with the full 1048576. A call that returns
    // without evCompleted adds nothing to done, and the loop simply goes on.
    int64_t edges = 1 << 20;
    const int32_t flags = cpu.ClockUntilEvent(level, edges);
    // The INT request is released once accepted, as the Int button is.
    if (flags & vex8::evInterrupt) cpu.SetIntLine(vex8::kLevelHigh);
    if (flags & vex8::evCompleted) {
      ++done;
      if (watch) {
        watch->Report(cpu);
        std::cout << StepLine(cpu) << "\n";
      }
      // Tested after the release above: if an acceptance and this boundary arrive in the same
      // flags, the new request stays low instead of being cancelled at once.
      if (done == intAfter) cpu.SetIntLine(vex8::kLevelLow);
    }
    // Checked last, so an instruction that completes together with the stop is still counted and
    // traced.
    if (flags & vex8::kRunStopMask) {
      stopFlags = flags;
      break;
    }
  }
  cpu.StopRun();

  auto r = [&cpu](int index, int digits) { return Hex(cpu.GetRegister(index), digits); };
  const int32_t f = cpu.GetRegister(vex8::rF);
  std::cout << "INSTRUCTIONS " << done << "\n";
  std::cout << "CYCLES " << cpu.GetTotalCycles() << "\n";
  std::cout << "A=" << r(vex8::rA, 2) << " F=" << r(vex8::rF, 2) << " B=" << r(vex8::rB, 2) << " C=" << r(vex8::rC, 2)
            << " D=" << r(vex8::rD, 2) << " E=" << r(vex8::rE, 2) << " H=" << r(vex8::rH, 2) << " L=" << r(vex8::rL, 2)
            << "\n";
  std::cout << "PC=" << r(vex8::rPC, 4) << " SP=" << r(vex8::rSP, 4) << " IX=" << r(vex8::rIX, 4)
            << " IY=" << r(vex8::rIY, 4) << " IFF=" << cpu.GetRegister(vex8::rIFF)
            << " HALT=" << cpu.GetRegister(vex8::rHALT) << "\n";
  // Picks single bits out of F: 0x41 prints Z=1 and C=1 with the others 0. Bits 3 and 5 are not
  // shown here but remain visible in the F= value.
  std::cout << "FLAGS S=" << ((f >> 7) & 1) << " Z=" << ((f >> 6) & 1) << " H=" << ((f >> 4) & 1)
            << " P/V=" << ((f >> 2) & 1) << " N=" << ((f >> 1) & 1) << " C=" << (f & 1) << "\n";
  std::cout << "PORTS";
  static const char* const kOutputs[] = {"OA", "OB", "OC", "OD"};
  for (int p = 0; p < 4; ++p) {
    const int32_t value = vex8::TVEX8Cpu::PortLevelsToByte(cpu.GetPort(vex8::kFirstOutputPort + p));
    std::cout << " " << kOutputs[p] << "=" << (value < 0 ? std::string("--") : Hex(value, 2));
  }
  std::cout << "\n";
  for (const std::string& line : events) std::cout << line << "\n";
  // A stop event is reported as a line of output only; the exit code is still 0.
  if (stopFlags != 0) std::cout << "STOPPED " << Hex(stopFlags, 8) << "\n";
  for (const TDump& dump : dumps) {
    // Sixteen cells to a line, the last one cut at the end of the range: 0x100 with count 20 gives
    // a line at 0100 with 16 values and one at 0110 with 4. Only the low byte of the memory word
    // is the value.
    for (int64_t a = dump.Address; a < dump.Address + dump.Count; a += 16) {
      std::cout << "MEM " << Hex(a, 4) << ":";
      for (int64_t b = a; b < std::min(a + 16, dump.Address + dump.Count); ++b) {
        std::cout << " " << Hex(cpu.GetMemoryWord(static_cast<int32_t>(b)) & 0xFF, 2);
      }
      std::cout << "\n";
    }
  }
  return 0;
}
