// The global error check: its messages and numbering for the cases of
// floating, shorted and useless nets, floating inputs (not the further
// records of bus pins, not the unused inputs of a state machine), boards
// without program, and the selection of one issue.

#include <set>

#include "tests/circuit/database/FileTestKit.h"
#include "circuit/database/ErrorCheck.h"

namespace {

using namespace zelk;
using namespace filetest;
using testing_support::TTempDir;

struct TFindings {
  std::vector<std::string> lines;
  int32_t errors = -1;
  int32_t warnings = -1;
};

TFindings Check(TCircuitDatabase& db) {
  TFindings f;
  db.Events().OnCheckMessage = [&](TCircuitDatabase&, const std::string& text, int32_t number) {
    f.lines.push_back("(" + std::to_string(number) + ") " + text);
  };
  GlobalErrorCheck(db, f.errors, f.warnings, -1);
  db.Events().OnCheckMessage = nullptr;
  return f;
}

int NetOf(const TDigitComp* segment) { return segment->Nets.at(0)->Number; }
std::string Serial(const TDigitComp* c) { return std::to_string(TBasicObject::GetIDNumber(c->ID)); }

TEST(CheckError, EmptyCircuitHasNoIssue) {
  TFileHost host;
  TCircuitDatabase db(host);
  const TFindings f = Check(db);
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(f.errors, 0);
  EXPECT_EQ(f.warnings, 0);
}

TEST(CheckError, NetsWithoutDriverWithTwoAndWithoutLoad) {
  TFileHost host;
  TCircuitDatabase db(host);
  // A lone wire; a high level driving a wire to nothing; two levels on one wire.
  TDigitComp* lone = Segment(db, kindWire, {10, 200}, {40, 200});
  TDigitComp* high = Insert(db, kindHighLevel, {100, 100});
  TDigitComp* useless = Segment(db, kindWire, high->PinCoords[0], {high->PinCoords[0].X + 20, high->PinCoords[0].Y});
  TDigitComp* a = Insert(db, kindHighLevel, {300, 100});
  TDigitComp* b = Insert(db, kindLowLevel, {300, 140});
  TDigitComp* shorted = Segment(db, kindWire, a->PinCoords[0], {a->PinCoords[0].X + 10, a->PinCoords[0].Y});
  Segment(db, kindWire, {a->PinCoords[0].X + 10, a->PinCoords[0].Y}, {a->PinCoords[0].X + 10, b->PinCoords[0].Y});
  Segment(db, kindWire, b->PinCoords[0], {a->PinCoords[0].X + 10, b->PinCoords[0].Y});
  ASSERT_TRUE(lone && useless && shorted);
  const TFindings f = Check(db);
  // Nets in number order: each of the three nets has one issue.
  std::vector<std::pair<int, std::string>> expected = {
      {NetOf(lone), "Warning: netlist (" + std::to_string(NetOf(lone)) + ") is floating"},
      {NetOf(useless), "Warning: netlist (" + std::to_string(NetOf(useless)) + ") is unuseful, it drives no component"},
      {NetOf(shorted),
       "Error: Two or more outputs connected to the same netlist (" + std::to_string(NetOf(shorted)) + ")"},
  };
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(f.lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.lines[i], "(" + std::to_string(i + 1) + ") " + expected[i].second);
  EXPECT_EQ(f.errors, 1);
  EXPECT_EQ(f.warnings, 2);

  // Selecting the shorted net's issue selects its wires and both drivers.
  int index = 0;
  while (expected[static_cast<size_t>(index)].first != NetOf(shorted)) ++index;
  int counted = -1;
  db.Events().OnSelectionCount = [&](TCircuitDatabase&, int n) { counted = n; };
  db.SelectErrorItem(index);
  std::set<int> kinds;
  for (TDigitComp* s : db.SelectionList()) kinds.insert(s->Kind);
  EXPECT_EQ(kinds, (std::set<int>{kindWire, kindHighLevel, kindLowLevel}));
  EXPECT_EQ(db.SelectionCount(), 5);
  EXPECT_EQ(counted, 5);
  EXPECT_TRUE(a->Selected && b->Selected && !high->Selected);
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::Selection);
  // An index past the last issue selects nothing.
  db.SelectErrorItem(3);
  EXPECT_EQ(db.SelectionCount(), 0);
  EXPECT_EQ(counted, 0);
}

TEST(CheckError, FloatingInputsNameTheirPinAndComponent) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* inv = Insert(db, kindNot, {100, 100});
  // A bus-version LED bar: one bus pin of four records; only the drawn one counts.
  TDigitComp* leds = Insert(db, kindLed4Bus, {200, 100});
  const TFindings f = Check(db);
  std::vector<std::string> expected;
  int n = 0;
  for (TDigitComp* c : {inv, leds})
    for (size_t slot = 0; slot < c->PinTable->size(); ++slot) {
      const TCompPinRecord& pin = (*c->PinTable)[slot];
      if (pin.Direction == TPinDirection::Input && pin.HasPosition())
        expected.push_back("(" + std::to_string(++n) + ") Warning: input pin (" + std::to_string(slot) +
                           ") of component (" + Serial(c) + ") is floating");
    }
  EXPECT_EQ(f.lines, expected);
  EXPECT_EQ(f.warnings, 2);  // one input each
  // Linking the NOT's input removes its warning.
  TDigitComp* high = Insert(db, kindHighLevel, {40, 300});
  int inSlot = 0;
  while ((*inv->PinTable)[static_cast<size_t>(inSlot)].Direction != TPinDirection::Input) ++inSlot;
  Segment(db, kindWire, high->PinCoords[0], {inv->PinCoords[static_cast<size_t>(inSlot)].X, high->PinCoords[0].Y});
  Segment(db, kindWire, {inv->PinCoords[static_cast<size_t>(inSlot)].X, high->PinCoords[0].Y},
          inv->PinCoords[static_cast<size_t>(inSlot)]);
  const TFindings g = Check(db);
  for (const std::string& line : g.lines) EXPECT_EQ(line.find("of component (" + Serial(inv) + ")"), std::string::npos);
}

TEST(CheckError, StateMachineInputsBeyondItsMachineAreNotReported) {
  TTempDir dir;
  TFileHost host;
  TCircuitDatabase db(host);
  auxtest::WriteBytes(dir.path() / "m.fsm", auxtest::FsmImage(2, 3, 2));
  ASSERT_EQ(db.PrepareFSMFile((dir.path() / "m.fsm").string()), TFSMFileCode::Ready);
  TDigitComp* block = Insert(db, kindFSM, {200, 200});
  ASSERT_NE(block, nullptr);
  const TFindings f = Check(db);
  // Clock, reset and data inputs 1..3 (positions 1..5).
  std::vector<std::string> expected;
  for (int pos = 1; pos <= 5; ++pos)
    expected.push_back("(" + std::to_string(pos) + ") Warning: input pin (" + std::to_string(pos) + ") of component (" +
                       Serial(block) + ") is floating");
  EXPECT_EQ(f.lines, expected);
}

TEST(CheckError, BoardWithoutProgramIsAnErrorBeforeItsInputs) {
  TFileHost host;
  TCircuitDatabase db(host);
  TDigitComp* board = Insert(db, kindVEX8, {300, 300});
  ASSERT_NE(board, nullptr);
  const TFindings f = Check(db);
  ASSERT_FALSE(f.lines.empty());
  EXPECT_EQ(f.lines[0], "(1) Error: VEX8 ROM not loaded (unpredictable behaviour could result)!");
  EXPECT_EQ(f.errors, 1);
  EXPECT_GT(f.warnings, 0);  // its unconnected inputs follow
  EXPECT_NE(f.lines[1].find("of component (" + Serial(board) + ") is floating"), std::string::npos);
  db.SelectErrorItem(0);
  EXPECT_EQ(db.SelectionList(), std::vector<TDigitComp*>{board});
}

TEST(CheckError, NetIssuesComeBeforeComponentIssues) {
  TFileHost host;
  TCircuitDatabase db(host);
  Insert(db, kindNot, {100, 100});  // inserted first, reported last
  TDigitComp* wire = Segment(db, kindWire, {10, 300}, {40, 300});
  const TFindings f = Check(db);
  ASSERT_EQ(f.lines.size(), 2u);
  EXPECT_EQ(f.lines[0], "(1) Warning: netlist (" + std::to_string(NetOf(wire)) + ") is floating");
  EXPECT_NE(f.lines[1].find("(2) Warning: input pin"), std::string::npos);
  // Selecting the component issue selects the component only.
  db.SelectErrorItem(1);
  ASSERT_EQ(db.SelectionCount(), 1);
  EXPECT_EQ(db.SelectionList()[0]->Kind, kindNot);
}

}  // namespace
