// The behavioural VHDL of charts: its exact text, the name rules, and the
// joined-path walk.

#include <gtest/gtest.h>

#include "tests/fsm/FsmTestKit.h"
#include "fsm/VHDLGenerator.h"
#include "tests/fsm/GhdlTestKit.h"
#include "tests/common/RecordingHost.h"

using namespace gant;
using namespace fsmtest;

namespace {

// The time stamp is fixed so that two runs give identical text. Callers that go through
// BuildSaveVHDLFile instead get the real time and must not compare the date line exactly.
std::vector<std::string> Vhdl(const TMachineModel& m, const std::string& entity = "fsm1") {
  TVHDLGenerator g(m.Chart);
  g.DateTimeText = [] { return std::string("14/12/2024, 10:00:00"); };
  std::vector<std::string> lines;
  g.BuildVHDL(entity, m.Signals, lines);
  return lines;
}

// Each line gets its LF, the last one too, so a search for a line followed by a newline also works
// at the end of the text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// Compares whole lines, so indentation, column padding and a missing or extra semicolon all count;
// a piece of a line is never enough.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The decision walk as written, recursing into every path again; the
// generator must give the same lines.
bool NaiveWalk(const TChartModel& c, const TObjRecord* start, int branch, const std::string& indent, bool outputs,
               std::vector<std::string>& out) {
  // Input and output names go through this mapping whatever their case, so "in" and "In" both give
  // IIN. State names do not need it, because the state_ prefix already keeps them apart from the
  // reserved words.
  auto vname = [](const std::string& n) {
    if (SameTextIgnoreCase(n, "IN")) return std::string("IIN");
    if (SameTextIgnoreCase(n, "OUT")) return std::string("OOUT");
    return n;
  };
  // True once the walk has written a line. The caller uses it to choose between a full if, an if
  // with one branch, or no if at all.
  bool result = false;
  const TObjRecord* current = start;
  // The branch argument counts only while the walk stands on the decision it started from. From a
  // state or an oval the single exit is taken and the value of branch is ignored.
  bool atDecision = start->IsDecision();
  while (true) {
    const TExitLinks* links = c.ExitLinksOf(current);
    // Slot 1 of the decision links is the exit for 0 and slot 2 the exit for 1. At most one of the
    // two pointers is followed; when toBox is null, toDecision must be set, so the chart needs a
    // line at every exit.
    const TLinkRecord* toBox = atDecision ? links->DecisionToBox[branch == 1 ? 2 : 1] : links->BoxToBox;
    const TLinkRecord* toDecision = atDecision ? links->DecisionToDecision[branch == 1 ? 2 : 1] : links->BoxToDecision;
    if (toBox) {
      const TObjRecord* t = toBox->Target;
      // An oval does not end the path: its outputs are written and the walk goes on from it, so a
      // chain of ovals adds up all its assignments in drawing order.
      if (t->IsCondBox()) {
        for (int k = 0; k < 8; ++k)
          if (outputs && !t->Outputs[static_cast<size_t>(k)].empty()) {
            out.push_back(indent + vname(t->Outputs[static_cast<size_t>(k)]) + " <= '1';");
            result = true;
          }
        current = t;
        // From here the links of a plain box apply, even if the walk began at a decision.
        atDecision = false;
        continue;
      }
      // A state ends the path. In next-state mode this writes the one assignment of the path, so
      // that such a walk returns true; in outputs mode the state reached adds nothing, since its
      // own outputs belong to its own CASE branch.
      if (!outputs) {
        out.push_back(indent + "Next_State <= state_" + t->Name + ";");
        result = true;
      }
      return result;
    }
    const TObjRecord* d = toDecision->Target;
    // Both branches are written aside first, because the form of the if is known only when both
    // results can be compared. They start empty, so in the nested walks a non-empty list means
    // that an oval of that branch has written something.
    std::vector<std::string> one, zero;
    const bool r1 = NaiveWalk(c, d, 1, indent + "  ", outputs, one);
    const bool r0 = NaiveWalk(c, d, 0, indent + "  ", outputs, zero);
    const std::string t = vname(d->InputName);
    if (r1 && r0) {
      // Equal branches make the test pointless, so the lines go out once without an if. They were
      // written two blanks deeper, and those two are cut out right after the indent: with an
      // indent of 17, a line starting with 19 blanks is left with 17, and nested lines keep their
      // relative depth.
      if (Joined(one) == Joined(zero)) {
        for (const auto& l : one) out.push_back(l.substr(0, indent.size()) + l.substr(indent.size() + 2));
      } else {
        out.push_back(indent + "if (" + t + " = '1') then");
        out.insert(out.end(), one.begin(), one.end());
        out.push_back(indent + "else");
        out.insert(out.end(), zero.begin(), zero.end());
        out.push_back(indent + "end if;");
      }
      return true;
    }
    // One silent branch occurs only in outputs mode, as every next-state path ends in an
    // assignment. The condition is then turned to the branch that wrote: '1' for r1, '0' for r0,
    // with no else.
    if (r1 || r0) {
      out.push_back(indent + "if (" + t + (r1 ? " = '1') then" : " = '0') then"));
      out.insert(out.end(), (r1 ? one : zero).begin(), (r1 ? one : zero).end());
      out.push_back(indent + "end if;");
      return true;
    }
    // Neither branch wrote anything. In outputs mode the answer then depends on whether the list
    // already holds lines, including lines the caller had put there before the call.
    return outputs && !out.empty();
  }
}

}  // namespace

// The whole text is compared, so any change in wording, blanks or order shows up here. Two state
// bits give four codes and only 0 and 1 are taken, hence dummy_10 and dummy_11 in the type and an
// OTHERS branch back to the reset state.
TEST(StateMachineVHDL, TextOfATwoStateMachine) {
  TMachineModel m;
  BuildCheckedChart(m, {"A"}, {"Z"}, 2, {State("a", 0, 2, {}, true), State("b", 1, 0, {0}), Decision("A", 0, 1)});
  const std::vector<std::string> lines = Vhdl(m, "toggle");
  const std::string dashes(99, '-');
  const std::vector<std::string> expected = {
      dashes,
      "-- Behavioural description of a finite state machine drawn as an ASM chart",
      "-- VHDL Code generated on (14/12/2024, 10:00:00)",
      "--      by the Finite State Machine Simulator(m-Gnt)",
      "--      Ver. 1.71.030 (Oct. 12, 2012)",
      "--      Free for teaching and learning digital electronics; provided without warranty.",
      "--      See the licence agreement of the suite for the terms of use.",
      dashes,
      "",
      "LIBRARY ieee;",
      "USE ieee.std_logic_1164.ALL;",
      "",
      "ENTITY toggle IS",
      "  PORT( ----------------------------------->Clock & Reset:",
      "        Ck:    IN std_logic;",
      "        Reset: IN std_logic;",
      "        ----------------------------------->Inputs:",
      "        A:     IN std_logic;",
      "        ----------------------------------->Outputs:",
      "        Z:     OUT std_logic",
      "        -------------------------------------------",
      "        );",
      "END toggle;",
      "",
      "ARCHITECTURE behavioral OF toggle IS       -- (Behavioral Description)",
      "  TYPE states is ( state_a,",
      "                   state_b,",
      "                   dummy_10,",
      "                   dummy_11 );",
      "  SIGNAL State,",
      "         Next_State: states;",
      "BEGIN",
      "",
      "  -- Next State Combinational Logic ----------------------------------",
      "  FSM: process( State, A )",
      "  begin",
      "    CASE State IS",
      "      when state_a =>",
      "                 if (A = '1') then",
      "                   Next_State <= state_b;",
      "                 else",
      "                   Next_State <= state_a;",
      "                 end if;",
      "      when state_b =>",
      "                 Next_State <= state_a;",
      "      when OTHERS =>",
      "                 Next_State <= state_a;",
      "    END case;",
      "  end process;",
      "",
      "  -- State Register --------------------------------------------------",
      "  REG: process( Ck, Reset )",
      "  begin",
      "    if (Reset = '0') then",
      "              State <= state_a;",
      "    elsif rising_edge(Ck) then",
      "              State <= Next_State;",
      "       end if;",
      "  end process;",
      "",
      "  -- Outputs Combinational Logic -----------------------------------",
      "  OUTPUTS: process( State, A )",
      "  begin",
      "    -- Set output defaults:",
      "    Z <= '0';",
      "",
      "    -- Set output as function of current state and input:",
      "    CASE State IS",
      "      when state_b =>",
      "                 Z <= '1';",
      "      when OTHERS =>",
      "                 Z <= '0';",
      "    END case;",
      "  end process;",
      "",
      "END behavioral;",
  };
  EXPECT_EQ(Joined(lines), Joined(expected));

  // Through the stream: CR LF after every line.
  testing_support::TRecordingHost host;
  // This generator keeps its own clock text, so only the ends of the stream are compared, not the
  // date line.
  TVHDLGenerator g(m.Chart);
  std::string stream;
  ASSERT_TRUE(g.BuildSaveVHDLFile("toggle", m.Signals, &stream, host));
  EXPECT_EQ(g.DefaultFileName, "toggle");
  // 101 characters are the 99 dashes and CR LF.
  EXPECT_EQ(stream.substr(0, 101), dashes + "\r\n");
  // 17 characters are the 15 of "END behavioral;" and the closing CR LF.
  EXPECT_EQ(stream.substr(stream.size() - 17), "END behavioral;\r\n");
}

// Both exits of the decision on B lead to node 1, the state y. With S = 1 the codes 0 and 1 are
// both in use, so no dummy state is needed.
TEST(StateMachineVHDL, BranchesToOneStateNeedNoIf) {
  TMachineModel m;
  BuildCheckedChart(m, {"A", "B"}, {"Z"}, 1, {State("x", 0, 2, {}, true), State("y", 1, 0), Decision("B", 1, 1)});
  const auto lines = Vhdl(m);
  const std::string text = Joined(lines);
  // The search runs on into the next when line, which proves that the assignment is the only
  // statement of the branch.
  EXPECT_NE(text.find("      when state_x =>\n                 Next_State <= state_y;\n      when state_y"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("if (B"), std::string::npos);
  // Every code has a state: no OTHERS branch in the next-state process; the
  // outputs process has one, as no state asserts an output.
  EXPECT_GT(text.find("OTHERS"), text.find("OUTPUTS: process"));
  // A is declared but tested by no decision: not in the sensitivity lists.
  EXPECT_TRUE(Contains(lines, "        A:     IN std_logic;"));
  // B stays in the sensitivity list although its if has been dropped: the list follows the
  // decisions in the chart, not the tests left in the text.
  EXPECT_TRUE(Contains(lines, "  FSM: process( State, B )"));
  EXPECT_TRUE(Contains(lines, "  OUTPUTS: process( State, B )"));
}

// With "in" = 0 the path goes through the oval (node 3) back to a, with 1 it goes straight to b.
// So the next-state process needs a full if, while the outputs process has something to write only
// for 0.
TEST(StateMachineVHDL, SignalsNamedInAndOutAreRenamed) {
  TMachineModel m;
  BuildCheckedChart(m, {"in", "GO"}, {"out"}, 1,
                    {State("a", 0, 2, {}, true), State("b", 1, 0), Decision("in", 3, 1), Oval(0, {0})});
  const auto lines = Vhdl(m);
  EXPECT_TRUE(Contains(lines, "        IIN:   IN std_logic;"));
  EXPECT_TRUE(Contains(lines, "        OOUT:  OUT std_logic"));
  EXPECT_TRUE(Contains(lines, "  FSM: process( State, IIN )"));
  // This line comes from the next-state process, where both branches assign and the 1 branch is
  // written first.
  EXPECT_TRUE(Contains(lines, "                 if (IIN = '1') then"));
  // This one comes from the outputs process: only the 0 branch asserts, so the condition is turned
  // round instead of leaving an empty then part.
  EXPECT_TRUE(Contains(lines, "                 if (IIN = '0') then"));
  EXPECT_TRUE(Contains(lines, "                   OOUT <= '1';"));
  EXPECT_TRUE(Contains(lines, "    OOUT <= '0';"));
}

TEST(StateMachineVHDL, ChainsOfOvalsKeepEarlierOutputs) {
  TMachineModel m;
  // The path is s, nodes 2, 3, 4 and 5, then t. Nodes 3 and 5 assert nothing, and they must
  // neither end the walk nor drop what was asserted before them.
  BuildCheckedChart(
      m, {}, {"Z", "Y"}, 1,
      {State("s", 0, 2, {}, true), State("t", 1, 0), Oval(3, {0}), Oval(4, {}), Oval(5, {1}), Oval(1, {})});
  const std::string text = Joined(Vhdl(m));
  EXPECT_NE(text.find("      when state_s =>\n                 Z <= '1';\n                 Y <= '1';\n"),
            std::string::npos)
      << text;
}

TEST(StateMachineVHDL, CombinationalMachines) {
  {  // one state with conditional outputs: a single process, no clock and reset
    TMachineModel m;
    // A = 0 returns to s directly, A = 1 goes through the oval that asserts Z. Y belongs to the
    // state itself, so it is assigned outside the if.
    BuildCheckedChart(m, {"A"}, {"Z", "Y"}, 1, {State("s", 0, 1, {1}, true), Decision("A", 0, 2), Oval(0, {0})});
    const auto lines = Vhdl(m);
    const std::string text = Joined(lines);
    // With a single state there is nothing to store, so the ports, the state type and the CASE
    // must all be gone.
    EXPECT_EQ(text.find("Ck:"), std::string::npos);
    EXPECT_EQ(text.find("Reset"), std::string::npos);
    EXPECT_EQ(text.find("CASE"), std::string::npos);
    EXPECT_TRUE(Contains(lines, "  PORT( ----------------------------------->Inputs:"));
    // The sensitivity list holds A alone; there is no State signal left to name.
    EXPECT_NE(text.find("IS       -- (Behavioral Description)\nBEGIN\n\n  process( A )\n  begin\n"), std::string::npos)
        << text;
    EXPECT_NE(
        text.find("    -- Set output as function of input:\n    Y <= '1';\n    if (A = '1') then\n      Z <= '1';\n"
                  "    end if;\n  end process;\n"),
        std::string::npos)
        << text;
  }
  {  // without any decision the outputs are constants
    TMachineModel m;
    // Here the only path asserts Y through the oval, so Y is a constant 1 and Z, which nothing
    // asserts, a constant 0. The assignments stand directly in the architecture body, indented by
    // two blanks.
    BuildCheckedChart(m, {"A"}, {"Z", "Y"}, 1, {State("s", 0, 1, {}, true), Oval(0, {1})});
    const auto lines = Vhdl(m);
    EXPECT_TRUE(Contains(lines, "  Z <= '0';"));
    EXPECT_TRUE(Contains(lines, "  Y <= '1';"));
    EXPECT_EQ(Joined(lines).find("process"), std::string::npos);
  }
  {  // no state at all
    TMachineModel m;
    // Even without a state the declared output must be driven, so it gets its default.
    BuildCheckedChart(m, {}, {"Z"}, 1, {});
    EXPECT_TRUE(Contains(Vhdl(m), "  Z <= '0';"));
  }
}

// The exact-text tests cannot tell whether the unusual shapes are legal VHDL, so GHDL analyses
// them. It only analyses here: nothing is elaborated or run.
TEST(StateMachineVHDL, DegenerateMachinesAnalyseInGhdl) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  struct TCaseType {
    const char* entity;
    std::vector<std::string> inputs;
    std::vector<TChartNode> nodes;
  };
  const std::vector<TCaseType> cases = {
      {"one_state", {"A"}, {State("s", 0, 1, {1}, true), Decision("A", 0, 2), Oval(0, {0})}},
      {"no_decision", {"A"}, {State("s", 0, 1, {}, true), Oval(0, {1})}},
      {"no_state", {}, {}},
      {"no_inputs", {}, {State("a", 0, 1, {0}, true), State("b", 1, 0)}},
  };
  testing_support::TTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity);
    TMachineModel m;
    BuildCheckedChart(m, c.inputs, {"Z", "Y"}, 1, c.nodes);
    WriteText(dir.path() / (std::string(c.entity) + ".vhd"), Joined(Vhdl(m, c.entity)));
    // GhdlAnalyse uses a work folder for each standard, so the two runs on the same file do not
    // mix their libraries.
    for (const char* standard : {"93c", "08"}) {
      std::string log;
      EXPECT_TRUE(GhdlAnalyse(dir.path(), std::string(c.entity) + ".vhd", standard, &log))
          << c.entity << " " << standard << "\n"
          << log;
    }
  }
}

TEST(StateMachineVHDL, NamesThatCannotCompileAreRefused) {
  struct TCaseType {
    const char* what;
    std::string entity;
    std::vector<std::string> inputs, outputs;
    std::string stateName;
    const char* message;
  };
  // VHDL ignores case, so "a" clashes with "A", and STATE_A with the state_a made from the state
  // a. Names are compared after renaming: IN becomes IIN and meets the real IIN, which is why that
  // message shows IIN twice. The state a_ would give state_a_, and an identifier must not end with
  // an underscore.
  const std::vector<TCaseType> cases = {
      {"entity with a leading digit",
       "1fsm",
       {"A"},
       {"Z"},
       "a",
       "The entity name \"1fsm\" is not a valid VHDL identifier"},
      {"entity with a blank", "my fsm", {"A"}, {"Z"}, "a", "The entity name \"my fsm\" is not a valid VHDL identifier"},
      {"reserved entity", "Process", {"A"}, {"Z"}, "a", "The entity name \"Process\" is a reserved word of VHDL"},
      {"entity named as a library",
       "IEEE",
       {"A"},
       {"Z"},
       "a",
       "The entity name \"IEEE\" clashes with the library ieee in the VHDL code"},
      {"entity named as the type",
       "std_logic",
       {"A"},
       {"Z"},
       "a",
       "The entity name \"std_logic\" clashes with the type std_logic in the VHDL code"},
      {"input named as the type",
       "f",
       {"STD_LOGIC"},
       {"Z"},
       "a",
       "The input \"STD_LOGIC\" clashes with the type std_logic in the VHDL code"},
      {"input with a leading digit", "f", {"2A"}, {"Z"}, "a", "The input name \"2A\" is not a valid VHDL identifier"},
      {"reserved input", "f", {"SIGNAL"}, {"Z"}, "a", "The input name \"SIGNAL\" is a reserved word of VHDL"},
      {"reserved output", "f", {"A"}, {"XOR"}, "a", "The output name \"XOR\" is a reserved word of VHDL"},
      {"input clashing with the clock",
       "f",
       {"CK"},
       {"Z"},
       "a",
       "The input \"CK\" clashes with the clock port Ck in the VHDL code"},
      {"output clashing with reset",
       "f",
       {"A"},
       {"RESET"},
       "a",
       "The output \"RESET\" clashes with the reset port Reset in the VHDL code"},
      {"output clashing with the state signal",
       "f",
       {"A"},
       {"STATE"},
       "a",
       "The output \"STATE\" clashes with the signal State in the VHDL code"},
      {"input and output of one name",
       "f",
       {"A"},
       {"a"},
       "a",
       "The output \"a\" clashes with input \"A\" in the VHDL code"},
      {"input named IIN beside IN",
       "f",
       {"IN", "IIN"},
       {"Z"},
       "a",
       "The input \"IIN\" clashes with input \"IIN\" in the VHDL code"},
      {"output named like a state",
       "f",
       {"A"},
       {"STATE_A"},
       "a",
       "The output \"STATE_A\" clashes with state \"a\" in the VHDL code"},
      {"state name ending with an underscore",
       "f",
       {"A"},
       {"Z"},
       "a_",
       "The state name \"a_\" does not make a valid VHDL identifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMachineModel m;
    // Two states make the machine sequential, so the clock, the reset and the state signal exist
    // and can be clashed with. The decision tests the first input, so each case must have at least
    // one.
    BuildCheckedChart(m, c.inputs, c.outputs, 1,
                      {State(c.stateName, 0, 2, {}, true), State("b", 1, 0), Decision(c.inputs[0], 0, 1)});
    testing_support::TRecordingHost host;
    TVHDLGenerator g(m.Chart);
    std::string stream;
    EXPECT_FALSE(g.BuildSaveVHDLFile(c.entity, m.Signals, &stream, host)) << c.what;
    // The names must be refused before anything is handed over: a caller never receives part of a
    // text.
    EXPECT_TRUE(stream.empty()) << c.what;
    // Exactly one message is expected, so the first name refused ends the build.
    ASSERT_EQ(host.exceptions.size(), 1u) << c.what;
    EXPECT_EQ(host.exceptions[0],
              std::string("TFormCodiceVHDL.BuildSaveVHDLFile\r\nTFormCodiceVHDL.Build_VHDL\r\n") + c.message)
        << c.what;
  }
  // In a combinational machine there is no clock port to clash with.
  TMachineModel m;
  // The same names CK and RESET are refused in the cases above; a machine with one state has
  // neither port, so they are free here.
  BuildCheckedChart(m, {"CK"}, {"RESET"}, 1, {State("s", 0, 1, {}, true), Decision("CK", 0, 2), Oval(0, {0})});
  EXPECT_FALSE(Vhdl(m).empty());
}

TEST(StateMachineVHDL, JoinedPathsAreWalkedOnce) {
  // A state and a chain of decisions whose branches both lead to the next
  // one: walked path by path this takes 2^60 walks.
  std::vector<TChartNode> nodes = {State("a", 0, 2, {}, true), State("b", 1, 0)};
  const int chain = 60;
  for (int k = 0; k < chain; ++k) {
    // Decision k is node 2 + k, so its successor is node 3 + k: decision 0 leads to node 3, and
    // decision 59, the last, to node 1, the state b.
    const int next = k + 1 < chain ? 3 + k : 1;
    nodes.push_back(Decision(k % 2 ? "A" : "B", next, next));
  }
  TMachineModel m;
  BuildCheckedChart(m, {"A", "B"}, {"Z"}, 1, nodes);
  const std::string text = Joined(Vhdl(m));
  // Every decision has equal branches, so all 60 ifs fold away and one assignment is left. A
  // generator that walked shared paths again would not finish in any useful time.
  EXPECT_NE(text.find("      when state_a =>\n                 Next_State <= state_b;\n"), std::string::npos);
}

TEST(StateMachineVHDL, WalkMatchesThePlainRecursion) {
  // The seeds are fixed, so a failure can be repeated from the seed in its message. With a minimum
  // of one state, combinational machines can occur as well.
  for (uint32_t seed = 100; seed < 160; ++seed) {
    const TRandomMachine rm = MakeRandomMachine(seed, {.minStates = 1, .maxStates = 6, .maxDepth = 3});
    TMachineModel m;
    Draw(m, rm);
    TVHDLGenerator g(m.Chart);
    for (const auto& o : m.Chart.Objects()) {
      if (!o->IsState()) continue;
      for (bool outputs : {false, true}) {
        // The lists are not empty at the start on purpose: in outputs mode the result can depend
        // on lines already present, and both walks must agree on that too.
        std::vector<std::string> fast{"x"}, plain{"x"};
        const std::string indent(17, ' ');
        const TVHDLMode mode = outputs ? TVHDLMode::Outputs : TVHDLMode::NextState;
        // The walk starts at a state, so branch 0 is only a filler. The returned flag is compared
        // as well as the text, since it decides whether an if is written around a branch.
        const bool r1 = g.FillLinesWithCode(o.get(), 0, indent, mode, fast);
        const bool r2 = NaiveWalk(m.Chart, o.get(), 0, indent, outputs, plain);
        EXPECT_EQ(r1, r2) << seed;
        EXPECT_EQ(Joined(fast), Joined(plain)) << seed;
      }
    }
  }
}

TEST(StateMachineVHDL, ConversionOfAnImageForTheService) {
  TMachineModel source;
  BuildCheckedChart(source, {"A"}, {"Z"}, 2, {State("a", 0, 2, {}, true), State("b", 1, 0, {0}), Decision("A", 0, 1)});
  testing_support::TRecordingHost host;
  ASSERT_TRUE(source.PrepareTable(host));
  // The flag must be set before saving, because an image whose table is not marked valid is
  // refused with -1.
  source.Table.TableValid = 1;
  std::vector<uint8_t> image;
  ASSERT_TRUE(source.Table.SaveToBytes(image));

  TVHDLGenerator g(source.Chart);
  std::string expected;
  ASSERT_TRUE(g.BuildSaveVHDLFile("conv", source.Signals, &expected, host));
  // The header's time stamp may fall on another second than the expected text's.
  auto withoutDate = [](std::string text) {
    // Everything from "generated on (" up to the closing bracket is removed and the bracket itself
    // stays. A text without the mark is returned unchanged.
    const auto at = text.find("generated on (");
    if (at != std::string::npos) text.erase(at, text.find(')', at) - at);
    return text;
  };

  struct TCaseType {
    const char* what;
    std::function<void(std::vector<uint8_t>&, TMachineModel&)> change;
    int32_t reply;
  };
  // A positive reply is the length of the text in bytes. Byte 32 of the image holds the valid flag
  // of the table; a changed byte 1 or a wrong size means that the image is not accepted at all,
  // which has a code of its own.
  const std::vector<TCaseType> cases = {
      {"sound image", [](auto&, auto&) {}, static_cast<int32_t>(expected.size())},
      {"table not valid", [](auto& b, auto&) { b[32] = 0; }, -1},
      {"not a state machine", [](auto& b, auto&) { b[1] = 'X'; }, -5},
      {"damaged", [](auto& b, auto&) { b.resize(5000); }, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes its own copy and loads it into a fresh model, so the text can come only
    // from the image and no change reaches the next case.
    auto b = image;
    TMachineModel m;
    c.change(b, m);
    std::string text;
    EXPECT_EQ(m.ConvertImageToVHDL(b, "conv", text, host), c.reply) << c.what;
    if (c.reply > 0) {
      EXPECT_EQ(withoutDate(text), withoutDate(expected)) << c.what;
    }
  }

  // A chart that fails its check, and one whose VHDL cannot be written.
  TMachineModel dup;
  BuildCheckedChart(dup, {"A"}, {"Z"}, 2, {State("a", 0, 2, {}, true), State("b", 1, 0, {0}), Decision("A", 0, 1)});
  ASSERT_TRUE(dup.PrepareTable(host));
  // The name is changed only after the chart has passed its check and the table has been built.
  // The saved image therefore looks sound until the conversion checks the chart again.
  dup.Chart.Objects()[1]->Name = "a";
  ASSERT_TRUE(dup.Table.SaveToBytes(image));
  std::string text;
  TMachineModel m1;
  // The flag was not set for this model. Since an invalid table also gives -1, it is set by hand
  // so that the reply can come only from the duplicated name.
  image[32] = 1;
  EXPECT_EQ(m1.ConvertImageToVHDL(image, "conv", text, host), -1);
  TMachineModel m2;
  // The sound image is written again, so the entity name, which starts with a digit, is the only
  // reason left for -3.
  ASSERT_TRUE(source.Table.SaveToBytes(image));
  EXPECT_EQ(m2.ConvertImageToVHDL(image, "9conv", text, host), -3);
  EXPECT_TRUE(text.empty());

  ShowChartError(host, TChartCheck::StateNameDuplicated, "VHDL code can not be generated:\r\n", platform::MB_ICONERROR,
                 "m-Gnt");
  ShowChartError(host, TChartCheck::ResetAssigned, "x", platform::MB_ICONERROR, "m-Gnt");
  // The second call shows no box: ResetAssigned is not reported as an error. The same host also
  // served all the conversions above, so this count proves that they report by their reply and
  // open no box.
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "VHDL code can not be generated:\r\nState Name Duplicated");
  EXPECT_EQ(host.boxes[0].flags, unsigned(platform::MB_ICONERROR | platform::MB_OK));
}

// The counterpart of the refused names: these look like clashes but are legal. A port may be
// called IEEE although an entity may not, and an entity may share its name with the type states or
// the signal State, which are declared inside the architecture.
TEST(StateMachineVHDL, AwkwardNamesThatAreAcceptedCompile) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  struct TCaseType {
    const char* entity;
    std::vector<std::string> inputs, outputs;
    bool sequential;
  };
  const std::vector<TCaseType> cases = {
      {"states", {"IEEE", "in"}, {"WORK", "out"}, true},
      {"State", {"STD_LOGIC_1164"}, {"FSM1"}, true},
      {"comb", {"CK"}, {"RESET", "STATE"}, false},
  };
  testing_support::TTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity);
    TMachineModel m;
    // State b asserts the second output if there is one: 1 % 2 is 1, and with a single output 1 %
    // 1 is 0. The combinational chart asserts outputs 0 and 1 in one oval, so its case must list
    // two outputs.
    if (c.sequential)
      BuildCheckedChart(
          m, c.inputs, c.outputs, 1,
          {State("a", 0, 2, {0}, true), State("b", 1, 0, {1 % int(c.outputs.size())}), Decision(c.inputs[0], 0, 1)});
    else
      BuildCheckedChart(m, c.inputs, c.outputs, 1,
                        {State("s", 0, 1, {}, true), Decision(c.inputs[0], 0, 2), Oval(0, {0, 1})});
    const std::string file = std::string(c.entity) + "_x.vhd";
    WriteText(dir.path() / file, Joined(Vhdl(m, c.entity)));
    for (const char* standard : {"93c", "08"}) {
      std::string log;
      EXPECT_TRUE(GhdlAnalyse(dir.path(), file, standard, &log)) << c.entity << " " << standard << "\n" << log;
    }
  }
}
