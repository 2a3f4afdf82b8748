// fsmtool: what the state machine designer and the circuit simulator do with
// a .fsm file, from the command line.
//   fsmtool vhdl FILE.fsm            the VHDL of the chart
//   fsmtool check FILE.fsm           the chart check's code and message
//   fsmtool step FILE.fsm STIMULUS   reset, then one clock edge per input line

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "fsm/MachineModel.h"
#include "fsm/VHDLGenerator.h"
#include "platform/HostServices.h"

using namespace gant;

namespace {

// Runs one of three commands on a chart file and turns the outcome into an exit status. The VHDL
// and check commands share Load and a TMachineModel, while stepping loads the file into a
// TStateMachineInterpreter and feeds it a stimulus file. Results go to standard output and
// complaints to standard error. Status 1 stands for a chart that yields no VHDL or for a bad
// stimulus line.
constexpr int kUsage = 2;
constexpr int kUnreadable = 3;

class TStderrHost : public platform::THostServices {
 public:
  void ShowException(const std::string& message) override { std::cerr << Flat(message) << "\n"; }
  // Puts a message on one line: "a\r\nb" becomes "a / b". The replacement holds no line break, so
  // the repeated search ends.
  static std::string Flat(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " / ");
    return text;
  }
};

int Usage() {
  std::cerr << "usage: fsmtool vhdl FILE.fsm | check FILE.fsm | step FILE.fsm STIMULUS\n";
  return kUsage;
}

// Accepts every result up to CodesCut, so it relies on the order of TLoadResult; a result above Ok
// but within that limit passes without a message.
bool Load(TMachineModel& m, const std::string& file) {
  const TLoadResult r = m.LoadFromFile(file);
  if (r <= TLoadResult::CodesCut) return true;
  std::cerr << "fsmtool: \"" << file << "\" not read (result " << int(r) << ")\n";
  return false;
}

int Vhdl(const std::string& file) {
  TMachineModel m;
  if (!Load(m, file)) return kUnreadable;
  TStderrHost host;
  const TChartCheck code = m.Chart.CheckChart();
  if (!ChartCheckPassed(code)) {
    std::cerr << "VHDL code can not be generated: " << ChartErrorMessage(code) << "\n";
    return 1;
  }
  if (!m.PrepareTable(host)) return 1;
  TVHDLGenerator generator(m.Chart);
  std::string text;
  // The entity takes the file name without directory and last extension: "dir/count.fsm" gives
  // "count".
  const std::string entity = std::filesystem::path(file).stem().string();
  // The text is collected first and printed only on success, so a failed build leaves standard
  // output empty.
  if (!generator.BuildSaveVHDLFile(entity, m.Signals, &text, host)) return 1;
  std::cout << text;
  return 0;
}

// A faulty chart is a finding, not a failure: it is printed and the status stays 0.
int Check(const std::string& file) {
  TMachineModel m;
  if (!Load(m, file)) return kUnreadable;
  const TChartCheck code = m.Chart.CheckChart();
  std::string message = ChartErrorMessage(code);
  if (code == TChartCheck::Ok) message = "No error";
  if (code == TChartCheck::ResetAssigned)
    message = "Reset State definition missing! The state with the lowest code has been assigned by default.";
  std::cout << ChartCheckCode(code) << " " << message;
  if (m.Chart.FaultObject) std::cout << " (object " << m.Chart.FaultObject->ID << ")";
  std::cout << "\n";
  return 0;
}

char Level(uint8_t level) { return level == 0 ? '0' : level == 1 ? '1' : 'X'; }

int Step(const std::string& file, const std::string& stimulus) {
  TStateMachineInterpreter t;
  const TLoadResult r = t.LoadFromFile(file);
  // Stricter than Load: anything but Ok is refused here.
  if (r != TLoadResult::Ok) {
    std::cerr << "fsmtool: \"" << file << "\" not loaded (result " << int(r) << ")\n";
    return kUnreadable;
  }
  std::ifstream in(stimulus);
  if (!in) {
    std::cerr << "fsmtool: cannot read \"" << stimulus << "\"\n";
    return kUnreadable;
  }
  TMSFInputVector levels{};
  // Slot 9 is 0 for the reset and 1 for every stimulus line; the other levels are 0 during the
  // reset.
  levels[9] = 0;
  t.ForceUndefined();
  t.Reset(levels);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and # lines are skipped, so messages give the true line of the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string bits;
    for (char c : line)
      if (c != ' ' && c != '\t') bits += c;
    if (bits.empty() || bits[0] == '#') continue;
    if (static_cast<int>(bits.size()) != t.InputCount) {
      std::cerr << "fsmtool: line " << number << ": " << t.InputCount << " inputs expected\n";
      return 1;
    }
    // The first character goes to slot 0: "1 0 x" stores 1, 0, 2.
    for (size_t k = 0; k < bits.size(); ++k) {
      const char c = bits[k];
      if (c != '0' && c != '1' && c != 'X' && c != 'x') {
        std::cerr << "fsmtool: line " << number << ": inputs are 0, 1 or X\n";
        return 1;
      }
      levels[k] = c == '0' ? 0 : c == '1' ? 1 : 2;
    }
    levels[9] = 1;
    // The outputs are updated with the new inputs before the clock, and the line printed below
    // shows the machine after it.
    t.UpdateOutputs(levels);
    t.Clock(levels);
    std::string outputs;
    // The highest output comes first, so three outputs print as slots 2, 1, 0, the reverse of the
    // input order.
    for (int k = 0; k < t.OutputCount; ++k)
      outputs += Level(t.OutputLevels[static_cast<size_t>(t.OutputCount - 1 - k)]);
    std::cout << t.GetState() << " " << outputs << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "vhdl" && argc == 3) return Vhdl(argv[2]);
  if (command == "check" && argc == 3) return Check(argv[2]);
  if (command == "step" && argc == 4) return Step(argv[2], argv[3]);
  return Usage();
}
