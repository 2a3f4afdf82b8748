/*
 * Translates an ASM chart into VHDL text. BuildVHDL first checks all names, codes and signals,
 * then writes the header, the entity and the architecture: plain assignments or one process for
 * fewer than two states, otherwise a next-state process, a state register and an output process.
 * The statements for a state come from Walk, which follows the chart's links from the state and
 * hands each decision to DecisionBlock, which in turn walks both branches. blocks_ and building_
 * are shared by these calls and belong to a single build. Problems are thrown as exceptions, which
 * BuildSaveVHDLFile turns into a message for the host and a false result.
 */
#include "fsm/VHDLGenerator.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <unordered_set>

#include "platform/Cp1252.h"
#include "fsm/ChartModel.h"
#include "platform/TracedError.h"

namespace gant {

namespace {

// Indents matching the columns of the generated text: B4 for statements in a process, B8 for
// ports, B14 for the state register, B17 for CASE branches and B19 for the entries of the state
// type.
const std::string B4(4, ' ');
const std::string B8(8, ' ');
const std::string B14(14, ' ');
const std::string B17(17, ' ');
const std::string B19(19, ' ');
const char kWalkError[] = "Error in walking path lines";

// Changes ASCII letters only, independent of the locale. VHDL ignores case in basic identifiers,
// so names are compared in this form.
std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Pads the name and its colon to seven columns, in line with the fixed Ck and Reset ports: "Ck"
// gets four blanks. A name of six or more letters gets none, and the mode follows the colon
// directly.
std::string PortField(const std::string& name) {
  std::string p = name + ":";
  if (p.size() < 7) p.append(7 - p.size(), ' ');
  return p;
}

std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%d/%m/%Y, %H:%M:%S", &local);
  return text;
}

// Writes the highest bit first and keeps leading zeros: Binary(2, 3) gives "010". Bits above the
// given number of digits are dropped.
std::string Binary(int32_t value, int digits) {
  std::string text;
  for (int bit = digits - 1; bit >= 0; --bit) text += ((value >> bit) & 1) ? '1' : '0';
  return text;
}

[[noreturn]] void Refuse(const std::string& message) { throw std::runtime_error(message); }

}  // namespace

// Accepts the basic identifiers of VHDL: "a_1" passes, while "1a", "a_", "a__b" and the empty text
// fail. Reserved words also pass here and need the separate test below.
bool IsVHDLIdentifier(const std::string& text) {
  if (text.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!letter(text.front()) || text.back() == '_') return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      // Reading text[i - 1] is in range because the loop starts at 1.
      if (text[i - 1] == '_') return false;
    } else if (!letter(c) && !digit(c)) {
      return false;
    }
  }
  return true;
}

bool IsVHDLReservedWord(const std::string& text) {
  // VHDL-2008, which includes every word reserved by VHDL-93.
  static const std::unordered_set<std::string> words = {"abs",
                                                        "access",
                                                        "after",
                                                        "alias",
                                                        "all",
                                                        "and",
                                                        "architecture",
                                                        "array",
                                                        "assert",
                                                        "assume",
                                                        "assume_guarantee",
                                                        "attribute",
                                                        "begin",
                                                        "block",
                                                        "body",
                                                        "buffer",
                                                        "bus",
                                                        "case",
                                                        "component",
                                                        "configuration",
                                                        "constant",
                                                        "context",
                                                        "cover",
                                                        "default",
                                                        "disconnect",
                                                        "downto",
                                                        "else",
                                                        "elsif",
                                                        "end",
                                                        "entity",
                                                        "exit",
                                                        "fairness",
                                                        "file",
                                                        "for",
                                                        "force",
                                                        "function",
                                                        "generate",
                                                        "generic",
                                                        "group",
                                                        "guarded",
                                                        "if",
                                                        "impure",
                                                        "in",
                                                        "inertial",
                                                        "inout",
                                                        "is",
                                                        "label",
                                                        "library",
                                                        "linkage",
                                                        "literal",
                                                        "loop",
                                                        "map",
                                                        "mod",
                                                        "nand",
                                                        "new",
                                                        "next",
                                                        "nor",
                                                        "not",
                                                        "null",
                                                        "of",
                                                        "on",
                                                        "open",
                                                        "or",
                                                        "others",
                                                        "out",
                                                        "package",
                                                        "parameter",
                                                        "port",
                                                        "postponed",
                                                        "procedure",
                                                        "process",
                                                        "property",
                                                        "protected",
                                                        "pure",
                                                        "range",
                                                        "record",
                                                        "register",
                                                        "reject",
                                                        "release",
                                                        "rem",
                                                        "report",
                                                        "restrict",
                                                        "restrict_guarantee",
                                                        "return",
                                                        "rol",
                                                        "ror",
                                                        "select",
                                                        "sequence",
                                                        "severity",
                                                        "shared",
                                                        "signal",
                                                        "sla",
                                                        "sll",
                                                        "sra",
                                                        "srl",
                                                        "strong",
                                                        "subtype",
                                                        "then",
                                                        "to",
                                                        "transport",
                                                        "type",
                                                        "unaffected",
                                                        "units",
                                                        "until",
                                                        "use",
                                                        "variable",
                                                        "vmode",
                                                        "vprop",
                                                        "vunit",
                                                        "wait",
                                                        "when",
                                                        "while",
                                                        "with",
                                                        "xnor",
                                                        "xor"};
  // The list is in lower case, so the text is lowered before the lookup.
  return words.count(AsciiLower(text)) != 0;
}

TVHDLGenerator::TVHDLGenerator(const TChartModel& chart) : DateTimeText(LocalDateTime), chart_(chart) {}

// IN and OUT are reserved in VHDL, so signals with these names are renamed in any letter case.
// Every place that writes a signal name has to go through here, or the ports and the statements
// would disagree.
std::string TVHDLGenerator::SignalName(const std::string& name) const {
  if (SameTextIgnoreCase(name, "IN")) return "IIN";
  if (SameTextIgnoreCase(name, "OUT")) return "OOUT";
  return name;
}

// Returns whether at least one assignment was written. In NextState mode it writes nothing, so
// Walk can call it for each conditional box without checking the mode.
bool TVHDLGenerator::AppendOutputs(const TObjRecord& obj, const std::string& indent, TVHDLMode mode,
                                   std::vector<std::string>& out) {
  if (mode != TVHDLMode::Outputs) return false;
  bool any = false;
  for (int k = 0; k < kUsedOutputSlots; ++k) {
    const std::string& name = obj.Outputs[static_cast<size_t>(k)];
    if (name.empty()) continue;
    out.push_back(indent + SignalName(name) + " <= '1';");
    any = true;
  }
  return any;
}

// Follows the links from a state or from one branch of a decision until it meets a box that is not
// conditional or another decision. Conditional boxes on the way add their outputs and the walk
// goes on behind them. The branch only matters while the current object is a decision. Returns
// whether statements were produced; in NextState mode a walk that ends normally always returns
// true.
bool TVHDLGenerator::Walk(const TObjRecord* start, int branch, const std::string& indent, TVHDLMode mode,
                          std::vector<std::string>& out) {
  bool result = false;
  const TObjRecord* current = start;
  bool atDecision = start->IsDecision();
  // Conditional boxes already visited in this walk. Meeting one twice means that the path loops
  // without reaching a state, which would otherwise keep the loop running forever.
  std::unordered_set<const TObjRecord*> passed;
  while (true) {
    const TExitLinks* links = chart_.ExitLinksOf(current);
    const TLinkRecord* toBox = nullptr;
    const TLinkRecord* toDecision = nullptr;
    if (links) {
      if (atDecision) {
        // Branch 1 uses index 2 of the link arrays and branch 0 uses index 1.
        const int stored = branch == 1 ? 2 : 1;
        toBox = links->DecisionToBox[stored];
        toDecision = links->DecisionToDecision[stored];
      } else {
        toBox = links->BoxToBox;
        toDecision = links->BoxToDecision;
      }
    }
    if (toBox) {
      const TObjRecord* target = toBox->Target;
      if (target->IsCondBox()) {
        if (!passed.insert(target).second) Refuse(kWalkError);
        // An oval that asserts nothing keeps what earlier ones asserted.
        if (AppendOutputs(*target, indent, mode, out)) result = true;
        current = target;
        // Behind a conditional box the path leaves through box links, even if the walk began at a
        // decision.
        atDecision = false;
        continue;
      }
      // The outputs of the box reached are not written here, because they belong to the next state
      // and not to the current one.
      if (mode == TVHDLMode::NextState) {
        out.push_back(indent + "Next_State <= state_" + target->Name + ";");
        result = true;
      }
      return result;
    }
    // A decision ends this walk, since DecisionBlock follows both of its branches to their ends.
    if (toDecision) return DecisionResult(toDecision->Target, indent, mode, out);
    // A path that leads nowhere is an error, because the state would have no defined successor.
    Refuse(kWalkError);
  }
}

bool TVHDLGenerator::DecisionResult(const TObjRecord* decision, const std::string& indent, TVHDLMode mode,
                                    std::vector<std::string>& out) {
  const TBlock& block = DecisionBlock(decision, mode);
  // Cached lines carry only their inner indent, so the same block can be used at any depth.
  for (const auto& line : block.lines) out.push_back(indent + line);
  if (block.wrote) return true;
  // A block without text does not undo earlier work: if a conditional box or the state itself has
  // already put assignments into out, the caller still has to keep them.
  return mode == TVHDLMode::Outputs && !out.empty();
}

// The text of a decision depends only on the decision and the mode, so each
// is built once: paths that join are not walked again.
const TVHDLGenerator::TBlock& TVHDLGenerator::DecisionBlock(const TObjRecord* decision, TVHDLMode mode) {
  // The mode is part of the key because the same decision yields different text for next states
  // and for outputs.
  const auto key = std::make_pair(decision, static_cast<int>(mode));
  if (auto it = blocks_.find(key); it != blocks_.end()) return it->second;
  // A key still under construction means that the decision can be reached from one of its own
  // branches. Such a loop would recurse without end, so it is refused.
  if (!building_.insert(key).second) Refuse(kWalkError);

  const std::string t = SignalName(decision->InputName);
  std::vector<std::string> one, zero;
  // Each branch fills its own list, indented by two blanks so that it can be placed inside an if
  // as it stands.
  const bool r1 = Walk(decision, 1, "  ", mode, one);
  const bool r0 = Walk(decision, 0, "  ", mode, zero);
  TBlock b;
  auto append = [&](const std::vector<std::string>& lines) {
    b.lines.insert(b.lines.end(), lines.begin(), lines.end());
  };
  // In NextState mode both results are true, so the one-sided forms further down arise only for
  // outputs.
  if (r1 && r0) {
    bool same = one.size() == zero.size();
    // Compared without regard to case, as VHDL reads names that way.
    for (size_t i = 0; same && i < one.size(); ++i) same = AsciiLower(one[i]) == AsciiLower(zero[i]);
    if (same) {
      // Both branches do the same, so the test is left out and the two blanks of the inner indent
      // are removed: "  Y <= '1';" becomes "Y <= '1';".
      for (const auto& line : one) b.lines.push_back(line.substr(std::min<size_t>(2, line.size())));
    } else {
      b.lines.push_back("if (" + t + " = '1') then");
      append(one);
      b.lines.push_back("else");
      append(zero);
      b.lines.push_back("end if;");
    }
    b.wrote = true;
  } else if (r1) {
    // The other branch asserts nothing, and the defaults at the top of the process already cover
    // it, so no else is needed.
    b.lines.push_back("if (" + t + " = '1') then");
    append(one);
    b.lines.push_back("end if;");
    b.wrote = true;
  } else if (r0) {
    b.lines.push_back("if (" + t + " = '0') then");
    append(zero);
    b.lines.push_back("end if;");
    b.wrote = true;
  }
  // Released only once both branches are done. When a walk throws, the key stays behind until
  // BuildVHDL clears the set.
  building_.erase(key);
  return blocks_.emplace(key, std::move(b)).first->second;
}

// Entry point for the walk from a state. It adds its own name to the trace once for the whole
// path, not at each recursive step.
bool TVHDLGenerator::FillLinesWithCode(const TObjRecord* start, int branch, const std::string& indent, TVHDLMode mode,
                                       std::vector<std::string>& target) {
  try {
    return Walk(start, branch, indent, mode, target);
  } catch (...) {
    platform::RethrowWithTrace("TFormCodiceVHDL.FillLinesWithCode");
  }
}

// Replaces the contents of lines. Name, code and signal checks come before the first line is
// written, but a path error can still surface later and leave lines partly filled.
void TVHDLGenerator::BuildVHDL(const std::string& entity, const TSignalLists& signals,
                               std::vector<std::string>& lines) {
  const std::vector<TSignalName>& inputs = signals.Inputs;
  const std::vector<TSignalName>& stateVars = signals.StateVars;
  const std::vector<TSignalName>& outputs = signals.Outputs;
  lines.clear();
  // Cached text is tied to object pointers and to the chart as it was, so nothing from an earlier
  // build may remain, including keys left by one that failed.
  blocks_.clear();
  building_.clear();
  try {
    std::vector<const TObjRecord*> states;
    for (const auto& o : chart_.Objects())
      if (o->IsState()) states.push_back(o.get());
    // With fewer than two states there is nothing to remember, so the clock, the reset and the
    // state type are left out.
    const bool sequential = states.size() >= 2;
    const int s = static_cast<int>(stateVars.size());

    // Names: everything the text declares must be a distinct identifier.
    auto checkIdentifier = [](const std::string& name, const std::string& what) {
      if (!IsVHDLIdentifier(name)) Refuse("The " + what + " \"" + name + "\" is not a valid VHDL identifier");
      if (IsVHDLReservedWord(name)) Refuse("The " + what + " \"" + name + "\" is a reserved word of VHDL");
    };
    checkIdentifier(entity, "entity name");
    // The last output also writes the end of the port list, so without outputs the entity would
    // never be closed.
    if (outputs.empty()) Refuse("The machine has no outputs");
    // Ports may not hide the type of the ports that follow them.
    std::unordered_map<std::string, std::string> declared = {{"std_logic", "the type std_logic"}};
    // The entity may not take a library's name or a name the text uses.
    for (const auto& [name, what] : {std::pair<std::string, std::string>{"ieee", "the library ieee"},
                                     {"std", "the library std"},
                                     {"work", "the library work"},
                                     {"std_logic", "the type std_logic"},
                                     {"rising_edge", "the function rising_edge"}})
      if (AsciiLower(entity) == name && (sequential || name != "rising_edge"))
        Refuse("The entity name \"" + entity + "\" clashes with " + what + " in the VHDL code");
    // Keys are in lower case, so "Data" and "data" clash. The stored description lets the message
    // name both sides.
    auto declare = [&](const std::string& name, const std::string& what) {
      auto [it, added] = declared.try_emplace(AsciiLower(name), what);
      if (!added) Refuse("The " + what + " clashes with " + it->second + " in the VHDL code");
    };

    std::vector<std::string> typeEntries;
    std::string resetName;
    if (sequential) {
      // The limit also bounds the state type, which gets one literal for each code: 14 variables
      // mean 16384 entries.
      if (s < 1 || s > 14) Refuse("The number of state variables is out of range");
      // These names are taken by the sequential text, so they are entered before states, inputs
      // and outputs are declared. An input called "reset" is then refused.
      for (const auto& [name, what] : {std::pair<std::string, std::string>{"Ck", "the clock port Ck"},
                                       {"Reset", "the reset port Reset"},
                                       {"State", "the signal State"},
                                       {"Next_State", "the signal Next_State"},
                                       {"states", "the type states"},
                                       {"FSM", "the process FSM"},
                                       {"REG", "the process REG"},
                                       {"OUTPUTS", "the process OUTPUTS"},
                                       {"rising_edge", "the function rising_edge"}})
        declared.try_emplace(AsciiLower(name), what);
      const int32_t codes = int32_t{1} << s;
      // Indexed by state code, which reveals duplicates and lets the type entries be written in
      // code order.
      std::vector<const TObjRecord*> byCode(static_cast<size_t>(codes), nullptr);
      for (const TObjRecord* st : states) {
        if (st->Code < 0 || st->Code >= codes)
          Refuse("The code " + std::to_string(st->Code) + " of state \"" + st->Name +
                 "\" does not fit the state variables");
        auto& slot = byCode[static_cast<size_t>(st->Code)];
        if (slot) Refuse("The states \"" + slot->Name + "\" and \"" + st->Name + "\" have the same code");
        slot = st;
        // Tested with the prefix in place: the name "1" is fine as "state_1", while an empty name
        // leaves a trailing underscore and "_a" a double one.
        if (!IsVHDLIdentifier("state_" + st->Name))
          Refuse("The state name \"" + st->Name + "\" does not make a valid VHDL identifier");
        declare("state_" + st->Name, "state \"" + st->Name + "\"");
      }
      // Every code gets a literal, so the position of an entry in the type equals its code. With
      // two state variables and codes 0, 1 and 3 in use, code 2 becomes "dummy_10".
      for (int32_t c = 0; c < codes; ++c) {
        const TObjRecord* st = byCode[static_cast<size_t>(c)];
        if (st) {
          typeEntries.push_back("state_" + st->Name);
          // If several states are marked as reset, the one with the lowest code is taken.
          if (st->IsReset && resetName.empty()) resetName = st->Name;
        } else {
          typeEntries.push_back("dummy_" + Binary(c, s));
          declare(typeEntries.back(), "state literal " + typeEntries.back());
        }
      }
      // The state register and the OTHERS branch both name the reset state, so the sequential text
      // cannot do without one.
      if (resetName.empty()) Refuse("The machine has no reset state");
    }
    for (const auto& in : inputs) {
      // Checked after renaming, so an input called "in" passes as "IIN", while a second input
      // called "IIN" is reported as a clash.
      const std::string n = SignalName(in.Name);
      checkIdentifier(n, "input name");
      declare(n, "input \"" + n + "\"");
    }
    for (const auto& out : outputs) {
      const std::string n = SignalName(out.Name);
      checkIdentifier(n, "output name");
      declare(n, "output \"" + n + "\"");
    }
    // Statements are written with the names found in the chart, so a name missing from the signal
    // lists would refer to a port that does not exist. Empty output slots are skipped.
    for (const auto& o : chart_.Objects()) {
      if (o->IsBox()) {
        for (int k = 0; k < kUsedOutputSlots; ++k) {
          const std::string& name = o->Outputs[static_cast<size_t>(k)];
          if (name.empty()) continue;
          bool known = false;
          for (const auto& out : outputs) known = known || out.Name == name;
          if (!known) Refuse("The output \"" + name + "\" asserted in the chart is not an output of the machine");
        }
      } else if (o->IsDecision()) {
        bool known = false;
        for (const auto& in : inputs) known = known || in.Name == o->InputName;
        if (!known) Refuse("The input \"" + o->InputName + "\" tested in the chart is not an input of the machine");
      }
    }

    // Inputs tested by a decision in the connection list, in the order of the input list. They
    // form the sensitivity lists, so inputs that no decision reads do not trigger a process.
    std::vector<std::string> used;
    for (const auto& in : inputs) {
      bool tested = false;
      for (const TObjRecord* o : chart_.ConnectionList())
        if (o->IsDecision() && SameTextIgnoreCase(o->InputName, in.Name)) tested = true;
      if (tested) used.push_back(SignalName(in.Name));
    }

    const std::string dashes(99, '-');
    lines.push_back(dashes);
    lines.push_back("-- Behavioural description of a finite state machine drawn as an ASM chart");
    // The clock is a replaceable function, so a caller can set a fixed text; an empty function
    // leaves the brackets empty.
    lines.push_back("-- VHDL Code generated on (" + (DateTimeText ? DateTimeText() : std::string()) + ")");
    lines.push_back("--      by the Finite State Machine Simulator(m-Gnt)");
    lines.push_back("--      Ver. 1.71.030 (Oct. 12, 2012)");
    lines.push_back("--      Free for teaching and learning digital electronics; provided without warranty.");
    lines.push_back("--      See the licence agreement of the suite for the terms of use.");
    lines.push_back(dashes);
    lines.push_back("");
    lines.push_back("LIBRARY ieee;");
    lines.push_back("USE ieee.std_logic_1164.ALL;");
    lines.push_back("");
    lines.push_back("ENTITY " + entity + " IS");
    if (!sequential) {
      lines.push_back("  PORT( ----------------------------------->Inputs:");
    } else {
      lines.push_back("  PORT( ----------------------------------->Clock & Reset:");
      lines.push_back("        Ck:    IN std_logic;");
      lines.push_back("        Reset: IN std_logic;");
      if (!inputs.empty()) lines.push_back("        ----------------------------------->Inputs:");
    }
    // Each input can end in a semicolon because at least one output follows.
    for (const auto& in : inputs) lines.push_back(B8 + PortField(SignalName(in.Name)) + "IN std_logic;");
    for (size_t k = 0; k < outputs.size(); ++k) {
      if (k == 0) lines.push_back("        ----------------------------------->Outputs:");
      const std::string p = PortField(SignalName(outputs[k].Name));
      // VHDL allows no semicolon after the last port, so only the earlier outputs get one.
      if (k + 1 < outputs.size()) {
        lines.push_back(B8 + p + "OUT std_logic;");
      } else {
        lines.push_back(B8 + p + "OUT std_logic");
        lines.push_back("        -------------------------------------------");
        lines.push_back("        );");
      }
    }
    lines.push_back("END " + entity + ";");
    lines.push_back("");
    lines.push_back("ARCHITECTURE behavioral OF " + entity + " IS       -- (Behavioral Description)");

    // Builds a sensitivity list behind a fixed start: with inputs A and B the next-state process
    // becomes "FSM: process( State, A, B )".
    auto joined = [&](const std::string& head) {
      std::string text = head;
      for (const auto& n : used) text += ", " + n;
      return text;
    };

    if (!sequential) {
      lines.push_back("BEGIN");
      // Outputs of the (at most one) state, collected per state.
      std::vector<std::vector<std::string>> bodies;
      for (const TObjRecord* st : states) {
        std::vector<std::string> c;
        // The state's own outputs come first and the conditional ones follow in the same list.
        const bool asserted = AppendOutputs(*st, B4, TVHDLMode::Outputs, c);
        // The walk has to stand on the left: with asserted first, the short circuit would skip it
        // and lose the conditional outputs.
        if (FillLinesWithCode(st, 0, B4, TVHDLMode::Outputs, c) || asserted) bodies.push_back(std::move(c));
      }
      if (used.empty()) {
        // Without a tested input the outputs are constants: a process would
        // have an empty sensitivity list.
        std::unordered_set<std::string> high;
        for (const auto& body : bodies)
          for (const auto& line : body) {
            // Cuts the signal name out of a finished line: in "    Y <= '1';" the pattern starts
            // at 5, so one character is taken from column 4.
            const auto at = line.find(" <= '1';");
            if (at != std::string::npos) high.insert(AsciiLower(line.substr(B4.size(), at - B4.size())));
          }
        lines.push_back("");
        lines.push_back("  -- Outputs that depend on no input:");
        for (const auto& out : outputs) {
          const std::string n = SignalName(out.Name);
          // Concurrent assignments have no defaults, so outputs that stay low are written out as
          // well.
          lines.push_back("  " + n + " <= '" + (high.count(AsciiLower(n)) ? "1" : "0") + "';");
        }
      } else {
        lines.push_back("");
        std::string head = "  process( ";
        for (size_t k = 0; k < used.size(); ++k) head += (k ? ", " : "") + used[k];
        lines.push_back(head + " )");
        lines.push_back("  begin");
        lines.push_back("    -- Set output defaults:");
        // Every output is set to '0' first and may be overridden below, since the last assignment
        // in a process counts. Without these defaults an output would hold its old value on some
        // paths and a latch would be inferred.
        for (const auto& out : outputs) lines.push_back(B4 + SignalName(out.Name) + " <= '0';");
        lines.push_back("");
        for (const auto& body : bodies) {
          lines.push_back("    -- Set output as function of input:");
          lines.insert(lines.end(), body.begin(), body.end());
        }
        lines.push_back("  end process;");
      }
    } else {
      const int32_t codes = static_cast<int32_t>(typeEntries.size());
      // Entries after the first are indented to stand below it, and the last one closes the list.
      // At least two entries exist, because there is at least one state variable.
      for (int32_t c = 0; c < codes; ++c)
        lines.push_back((c == 0 ? std::string("  TYPE states is ( ") : B19) + typeEntries[static_cast<size_t>(c)] +
                        (c < codes - 1 ? "," : " );"));
      lines.push_back("  SIGNAL State,");
      lines.push_back("         Next_State: states;");
      lines.push_back("BEGIN");
      lines.push_back("");
      lines.push_back("  -- Next State Combinational Logic ----------------------------------");
      lines.push_back(joined("  FSM: process( State") + " )");
      lines.push_back("  begin");
      lines.push_back("    CASE State IS");
      int32_t written = 0;
      // Branches appear in the order of the chart's objects, which has no effect on the meaning,
      // as each state has its own code.
      for (const TObjRecord* st : states) {
        std::vector<std::string> c;
        if (FillLinesWithCode(st, 0, B17, TVHDLMode::NextState, c)) {
          ++written;
          lines.push_back("      when state_" + st->Name + " =>");
          lines.insert(lines.end(), c.begin(), c.end());
        }
      }
      // Every state has written a branch by now, so a shortfall means that the type contains dummy
      // codes. VHDL requires a CASE to cover all values, and this branch leads the unused ones
      // back to the reset state.
      if (written < codes) {
        lines.push_back("      when OTHERS =>");
        lines.push_back(B17 + "Next_State <= state_" + resetName + ";");
      }
      lines.push_back("    END case;");
      lines.push_back("  end process;");
      lines.push_back("");
      lines.push_back("  -- State Register --------------------------------------------------");
      lines.push_back("  REG: process( Ck, Reset )");
      lines.push_back("  begin");
      // The reset is active low and asynchronous: it stands before the clock test, and Reset is in
      // the sensitivity list.
      lines.push_back("    if (Reset = '0') then");
      lines.push_back(B14 + "State <= state_" + resetName + ";");
      lines.push_back("    elsif rising_edge(Ck) then");
      lines.push_back(B14 + "State <= Next_State;");
      lines.push_back("       end if;");
      lines.push_back("  end process;");
      lines.push_back("");
      lines.push_back("  -- Outputs Combinational Logic -----------------------------------");
      // The inputs are listed as well, since conditional outputs follow them within a state and
      // not only at a clock edge.
      lines.push_back(joined("  OUTPUTS: process( State") + " )");
      lines.push_back("  begin");
      lines.push_back("    -- Set output defaults:");
      for (const auto& out : outputs) lines.push_back(B4 + SignalName(out.Name) + " <= '0';");
      lines.push_back("");
      lines.push_back("    -- Set output as function of current state and input:");
      lines.push_back("    CASE State IS");
      // Counted afresh, because a state that asserts nothing gets no branch here, although it had
      // one in the next-state process.
      written = 0;
      for (const TObjRecord* st : states) {
        std::vector<std::string> c;
        const bool asserted = AppendOutputs(*st, B17, TVHDLMode::Outputs, c);
        // As above, the walk runs before asserted is looked at, so that conditional outputs are
        // always collected.
        if (FillLinesWithCode(st, 0, B17, TVHDLMode::Outputs, c) || asserted) {
          ++written;
          lines.push_back("      when state_" + st->Name + " =>");
          lines.insert(lines.end(), c.begin(), c.end());
        }
      }
      // Takes in the dummy codes and also the states without outputs. With four codes, four states
      // and one of them silent, written is 3 and this branch is needed.
      if (written < codes) {
        lines.push_back("      when OTHERS =>");
        for (const auto& out : outputs) lines.push_back(B17 + SignalName(out.Name) + " <= '0';");
      }
      lines.push_back("    END case;");
      lines.push_back("  end process;");
    }
    lines.push_back("");
    lines.push_back("END behavioral;");
  } catch (...) {
    platform::RethrowWithTrace("TFormCodiceVHDL.Build_VHDL");
  }
}

// Builds the text and appends it to stream; with a null stream it only reports whether the chart
// can be translated.
bool TVHDLGenerator::BuildSaveVHDLFile(const std::string& entity, const TSignalLists& signals, std::string* stream,
                                       platform::THostServices& host) {
  // Set before the build, so the name is there even if the build fails.
  DefaultFileName = entity;
  try {
    // The lines are collected locally, so a failed build leaves stream as it was.
    std::vector<std::string> lines;
    BuildVHDL(entity, signals, lines);
    if (stream) {
      // Text is converted to code page 1252 line by line, and each line, including the last, ends
      // in CR LF.
      for (const auto& line : lines) {
        *stream += platform::Utf8ToCp1252(line);
        *stream += "\r\n";
      }
    }
    return true;
  } catch (const std::exception& e) {
    // The failure ends here: the host shows the message with its trace, and the caller sees only
    // false.
    host.ShowException(platform::WithTrace("TFormCodiceVHDL.BuildSaveVHDLFile", e.what()));
    return false;
  }
}

}  // namespace gant
