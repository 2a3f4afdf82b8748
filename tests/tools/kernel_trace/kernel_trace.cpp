// kernel_trace: reads a netlist of gates with input stimuli, runs it on the
// simulation kernel and prints one line "time node value" per change of a
// net, in time order (nets of one time in declaration order).
//
//   kernel_trace [netlist]      (standard input when no file is named)
//
// Netlist lines (blank lines and lines starting with # are ignored):
//   delay <rise_ps> <fall_ps>          gate delays (default 5000 4000)
//   input <name>                       a net driven by stimuli
//   gate <name> <kind> <net>...        kind AND OR NAND NOR XOR (1 or more
//                                      inputs), NOT BUF (1 input)
//   set <time_ps> <input> <0|1|X|Z>    the input takes a value at a time
//   until <time_ps>                    stop after this time (default: run
//                                      until nothing is pending)
// Values print as 0, 1, X or Z; every net starts as X and is printed when
// it first changes.  Exit status 1 for a netlist error, 2 when the kernel
// refuses the netlist (too many components, a link that fails).

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/Gates.h"

using namespace zelk;

namespace {

struct TNet {
  std::string Name;
  bool IsInput = false;
  TGateKind Kind = TGateKind::AND;
  std::vector<std::string> Sources;
  std::vector<int32_t> Sinks;  // gates reading this net (index into Nets), once per gate input
  int32_t Port = 0;            // input port number
  int32_t Gate = 0;            // kernel gate
  int32_t Node = 0;
  const TKernelNode* NodeComp = nullptr;  // Node itself, read after each step
  int32_t NextPin = 2;                    // next free node pin for a reader
  char Printed = 'X';
};

struct TStimulus {
  TKernelTime Time;
  std::string Input;
  TLogicState Value;
};

[[noreturn]] void Fail(int status, const std::string& message) {
  std::cerr << "kernel_trace: " << message << "\n";
  std::exit(status);
}

char Letter(TLogicState v) {
  switch (v) {
    case TLogicState::Low:
      return '0';
    case TLogicState::High:
      return '1';
    case TLogicState::HighZ:
      return 'Z';
    default:
      return 'X';
  }
}

bool ParseKind(const std::string& word, TGateKind& kind) {
  static const std::map<std::string, TGateKind> kinds = {
      {"AND", TGateKind::AND},  {"OR", TGateKind::OR},   {"NAND", TGateKind::NAND}, {"NOR", TGateKind::NOR},
      {"XOR", TGateKind::EXOR}, {"NOT", TGateKind::NOT}, {"BUF", TGateKind::BUFFER}};
  const auto it = kinds.find(word);
  if (it == kinds.end()) return false;
  kind = it->second;
  return true;
}

bool ParseTime(const std::string& word, TKernelTime& t) {
  if (word.empty() || word.size() > 18 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  t = std::stoll(word);
  return true;
}

bool ValidName(const std::string& name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (argc > 2) Fail(1, "usage: kernel_trace [netlist]");
  if (argc == 2) {
    file.open(argv[1]);
    if (!file) Fail(1, std::string("cannot open ") + argv[1]);
    in = &file;
  }

  std::vector<TNet> nets;
  std::map<std::string, int32_t> byName;
  std::vector<TStimulus> stimuli;
  TKernelTime rise = 5000, fall = 4000, until = -1;
  std::string line;
  for (int lineNo = 1; std::getline(*in, line); ++lineNo) {
    std::istringstream words(line);
    std::string cmd;
    if (!(words >> cmd) || cmd[0] == '#') continue;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (cmd == "delay") {
      if (args.size() != 2 || !ParseTime(args[0], rise) || !ParseTime(args[1], fall) || rise <= 0 || fall <= 0)
        Fail(1, where + "delay needs two positive times");
    } else if (cmd == "until") {
      if (args.size() != 1 || !ParseTime(args[0], until)) Fail(1, where + "until needs a time");
    } else if (cmd == "input" || cmd == "gate") {
      if (args.empty() || !ValidName(args[0])) Fail(1, where + "bad or missing name");
      if (byName.count(args[0])) Fail(1, where + "name declared twice: " + args[0]);
      TNet net;
      net.Name = args[0];
      if (cmd == "input") {
        if (args.size() != 1) Fail(1, where + "input takes one name");
        net.IsInput = true;
      } else {
        if (args.size() < 3 || !ParseKind(args[1], net.Kind)) Fail(1, where + "gate needs a kind and inputs");
        net.Sources.assign(args.begin() + 2, args.end());
        if ((net.Kind == TGateKind::NOT || net.Kind == TGateKind::BUFFER) && net.Sources.size() != 1)
          Fail(1, where + "NOT and BUF take one input");
      }
      byName[net.Name] = static_cast<int32_t>(nets.size());
      nets.push_back(net);
    } else if (cmd == "set") {
      TStimulus s;
      if (args.size() != 3 || !ParseTime(args[0], s.Time)) Fail(1, where + "set needs a time, an input and a value");
      s.Input = args[1];
      const std::string& v = args[2];
      if (v == "0")
        s.Value = TLogicState::Low;
      else if (v == "1")
        s.Value = TLogicState::High;
      else if (v == "X")
        s.Value = TLogicState::Unknown;
      else if (v == "Z")
        s.Value = TLogicState::HighZ;
      else
        Fail(1, where + "value must be 0, 1, X or Z");
      stimuli.push_back(s);
    } else {
      Fail(1, where + "unknown command " + cmd);
    }
  }

  // Fan-out of every net.
  for (size_t g = 0; g < nets.size(); ++g) {
    for (const std::string& src : nets[g].Sources) {
      const auto it = byName.find(src);
      if (it == byName.end()) Fail(1, "gate " + nets[g].Name + " reads an undeclared net " + src);
      nets[static_cast<size_t>(it->second)].Sinks.push_back(static_cast<int32_t>(g));
    }
  }
  for (const TStimulus& s : stimuli) {
    const auto it = byName.find(s.Input);
    if (it == byName.end() || !nets[static_cast<size_t>(it->second)].IsInput) Fail(1, "set names no input: " + s.Input);
  }

  // Every net: its driver (input port or gate) and a node, which is read after each step.
  TKernelCircuit c;
  auto need = [](int32_t id) {
    if (id <= 0) Fail(2, "the kernel refused a component (more than 1024?)");
    return id;
  };
  for (TNet& n : nets) {
    if (n.IsInput) {
      need(c.AddInPort());
      n.Port = c.InPortCount();
    } else {
      n.Gate = need(c.AddGate(n.Kind, static_cast<int32_t>(n.Sources.size())));
      c.SetDelay(n.Gate, TDelayType::Rise, rise);
      c.SetDelay(n.Gate, TDelayType::Fall, fall);
    }
    // A net read by one gate is a node of two pins, which the kernel may
    // settle as its driver's change arrives; a net nobody reads ends on an
    // output port, so that its node has a pin to drive.
    n.Node = need(c.AddNode(static_cast<int32_t>(n.Sinks.size()) + (n.Sinks.empty() ? 2 : 1)));
  }
  for (TNet& n : nets) {
    const int32_t driver = n.IsInput ? c.InPort(n.Port).Id : n.Gate;
    if (!c.Link(n.Node, 1, driver, 1) || (n.Sinks.empty() && !c.Link(n.Node, 2, need(c.AddOutPort()), 1)))
      Fail(2, "cannot link net " + n.Name);
    for (size_t k = 0; k < n.Sources.size(); ++k) {
      TNet& src = nets[static_cast<size_t>(byName[n.Sources[k]])];
      if (!c.Link(src.Node, src.NextPin++, n.Gate, static_cast<int32_t>(k) + 2))
        Fail(2, "cannot link " + src.Name + " to " + n.Name);
    }
  }
  for (TNet& n : nets) n.NodeComp = static_cast<const TKernelNode*>(c.Component(n.Node));
  c.Reset();
  for (const TStimulus& s : stimuli) c.SetInput(nets[static_cast<size_t>(byName[s.Input])].Port, s.Value, s.Time);

  std::string out;
  while (!c.IsQueueEmpty() && (until < 0 || c.NextEventTime() <= until)) {
    c.Step();
    // Read from the nodes after the step: a handler would keep the kernel
    // from settling nets on arrival, the path this driver must check too.
    for (TNet& n : nets) {
      const char letter = Letter(static_cast<TLogicState>(n.NodeComp->GetState()));
      if (letter == n.Printed) continue;
      n.Printed = letter;
      out += std::to_string(c.GetNow()) + " " + n.Name + " " + letter + "\n";
    }
    if (out.size() > (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
