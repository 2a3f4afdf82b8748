// Segment sets and super-sets: naming, merging through splits, scans.

#include <gtest/gtest.h>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// Checks how segments, segment sets and super-sets share bus names, formats and numbers. A test
// makes segments in db, groups them with SetOf into sets that each get a super-set of their own,
// then joins these with MergeSuperSets, so connections are stated by hand and not found from the
// drawing. The name text lives in a segment, while the super-set picks which segment names the
// bus; a set's naming calls therefore show what its whole super-set holds.
class SegmentSets : public ::testing::Test {
 protected:
  TDigitComp* Bus(const std::string& name, TGridPoint a, TGridPoint b) {
    TDigitComp* s = AddSegment(db, kindBus, a, b);
    s->Name = name;
    return s;
  }
  // Naming waits until the members are in: the first one with a non-empty name becomes the naming
  // segment, and HasNamingSegment keeps later names from replacing it. With no named member the
  // set stays unnamed.
  TSegmentSet* SetOf(std::initializer_list<TDigitComp*> members) {
    TSegmentSet* set = TSegmentSet::Create(sets, kindBus, &supers);
    for (TDigitComp* m : members) {
      set->Add(m);
      m->SegmentSet = set;
    }
    for (TDigitComp* m : members)
      if (!m->Name.empty() && !set->HasNamingSegment()) set->SetNamingSegment(m);
    return set;
  }

  TCircuitDatabase db;
  TSegmentSetList sets;
  TSuperSetList supers;
};

TEST_F(SegmentSets, CreateNumbersSetsAndGivesEachItsSuperSet) {
  TSegmentSet* a = TSegmentSet::Create(sets, kindWire, &supers);
  TSegmentSet* b = TSegmentSet::Create(sets, kindBus, nullptr);
  EXPECT_EQ(a->Number(), 0);
  EXPECT_EQ(b->Number(), 1);
  ASSERT_EQ(supers.size(), 1u);
  EXPECT_EQ(a->SuperSet(), supers[0].get());
  EXPECT_EQ(a->IndexInSuperSet(), 0);
  // A set created without a super-set list has no bus to ask, so its index is -1, naming it fails
  // and its name reads as empty.
  EXPECT_EQ(b->SuperSet(), nullptr);
  EXPECT_EQ(b->IndexInSuperSet(), -1);
  EXPECT_FALSE(b->SetNamingSegment(nullptr));
  EXPECT_EQ(b->GetBusName(), "");
}

TEST_F(SegmentSets, DefaultBusFormatWithoutBusMembers) {
  TSegmentSet* wires = TSegmentSet::Create(sets, kindWire, &supers);
  wires->Add(AddSegment(db, kindWire, {0, 0}, {4, 0}));
  // With only a wire in the set the format is a fixed default, whose last field, 0xFFFD, is -3 as
  // a signed 16-bit number. Once a bus segment joins, its format is returned, even though the set
  // was created for wires.
  EXPECT_EQ(wires->GetBusFormat(), (TBusFormat{8, 0, 0, static_cast<int16_t>(0xFFFD)}));
  TDigitComp* b = Bus("", {0, 10}, {4, 10});
  b->BusFormat = {16, 8, 3, 1};
  wires->Add(b);
  EXPECT_EQ(wires->GetBusFormat(), b->BusFormat);
}

TEST_F(SegmentSets, NamingDecodesTheNameText) {
  // The text before the bar is the bus name, the text from there to the colon the short name, and
  // after it a three-digit index leads each alias: 003bit3 puts "bit3" at index 3 of 64.
  TDigitComp* b = Bus("ADDR|A:003bit3", {0, 0}, {10, 0});
  TSegmentSet* set = SetOf({b});
  ASSERT_TRUE(set->HasNamingSegment());
  EXPECT_EQ(set->GetNamingSegment(), b);
  EXPECT_EQ(set->GetBusName(), "ADDR");
  EXPECT_EQ(set->GetBusShortName(), "A");
  ASSERT_EQ(set->GetBusAliases().size(), 64u);
  EXPECT_EQ(set->GetBusAliases()[3], "bit3");

  // This segment is not added to the set, yet SetBusName writes the text into it and makes it the
  // naming segment. The set sees the change because it asks its super-set.
  TDigitComp* other = Bus("", {20, 0}, {30, 0});
  EXPECT_FALSE(set->SuperSet()->SetBusName(other, ""));  // an empty text does not decode
  EXPECT_TRUE(set->SuperSet()->SetBusName(other, "DATA"));
  EXPECT_EQ(other->Name, "DATA");
  EXPECT_EQ(set->GetNamingSegment(), other);
}

TEST_F(SegmentSets, MergingKeepsTheOnlyName) {
  TDigitComp* named = Bus("DATA", {0, 0}, {10, 0});
  TDigitComp* unnamed = Bus("", {20, 0}, {30, 0});
  // Named bus joined onto an unnamed one, and the other way round.
  for (bool namedFirst : {true, false}) {
    // Both lists start empty in each round, so a supers size of 1 reflects this round's merge
    // alone. SetOf then points the same two segments at their new sets.
    sets.clear();
    supers.clear();
    TSegmentSet* n = SetOf({named});
    TSegmentSet* u = SetOf({unnamed});
    if (namedFirst)
      MergeSuperSets(n, u);
    else
      MergeSuperSets(u, n);
    ASSERT_EQ(supers.size(), 1u);
    EXPECT_EQ(n->SuperSet(), u->SuperSet());
    EXPECT_EQ(n->GetNamingSegment(), named);
    EXPECT_EQ(u->GetBusName(), "DATA");
    EXPECT_EQ(named->Name, "DATA");
  }
}

TEST_F(SegmentSets, MergingTwoNamedBusesTheSelectedOneGivesUpItsName) {
  // The names are those expected after the merge. With the second segment selected, ADDR is wiped
  // and DATA survives; with neither selected, the first argument's DATA is wiped and ADDR
  // survives.
  struct TCaseType {
    bool secondSelected;
    std::string firstName, secondName, survivor;
  } cases[] = {
      {true, "DATA", "", "DATA"},
      {false, "", "ADDR", "ADDR"},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.firstName << "' and '" << c.secondName << "'");
    sets.clear();
    supers.clear();
    TDigitComp* first = Bus("DATA", {0, 0}, {10, 0});
    TDigitComp* second = Bus("ADDR", {20, 0}, {30, 0});
    second->Selected = c.secondSelected;
    TSegmentSet* x = SetOf({first});
    TSegmentSet* y = SetOf({second});
    MergeSuperSets(x, y);
    EXPECT_EQ(first->Name, c.firstName);
    EXPECT_EQ(second->Name, c.secondName);
    EXPECT_EQ(x->GetBusName(), c.survivor);
    // The place in the super-set follows the argument order and not the surviving name: y comes
    // second in both cases, also when its ADDR wins.
    EXPECT_EQ(y->IndexInSuperSet(), 1);
    EXPECT_EQ(supers.size(), 1u);
  }
}

TEST_F(SegmentSets, MergingASetWithItselfOrItsOwnBusChangesNothing) {
  TDigitComp* a = Bus("A", {0, 0}, {10, 0});
  TDigitComp* b = Bus("B", {20, 0}, {30, 0});
  TSegmentSet* x = SetOf({a});
  TSegmentSet* y = SetOf({b});
  MergeSuperSets(x, x);
  EXPECT_EQ(supers.size(), 2u);
  MergeSuperSets(x, y);
  // The sets share a super-set by now, so swapping the arguments must not append x again: the
  // count stays 2.
  MergeSuperSets(y, x);  // already one bus
  EXPECT_EQ(supers.size(), 1u);
  EXPECT_EQ(x->SuperSet()->Count(), 2);
}

TEST_F(SegmentSets, NumbersAreNegativeForUnnamedBuses) {
  TDigitComp* a = Bus("", {0, 0}, {10, 0});
  TDigitComp* b = Bus("", {20, 0}, {30, 0});
  TSegmentSet* set = SetOf({a, b});
  set->SuperSet()->SetNumber(4);
  // The super-set is given 4 and hands -4 to its members, the minus sign marking a bus without a
  // name.
  EXPECT_EQ(a->BusNumber, -4);
  EXPECT_EQ(b->BusNumber, -4);
  EXPECT_EQ(set->SuperSet()->GetFirstBusNumber(), -4);
  set->SuperSet()->AssignNamingSegment(b);  // named, but the text is empty
  set->SuperSet()->SetNumber(5);
  EXPECT_EQ(a->BusNumber, -5);
  // The sign is settled when SetNumber runs, from the naming segment's text at that moment. The
  // new name therefore shows as +6 only after the next call.
  b->Name = "X";
  set->SuperSet()->SetNumber(6);
  EXPECT_EQ(a->BusNumber, 6);
  EXPECT_EQ(set->SuperSet()->Number(), 6);
}

TEST_F(SegmentSets, NameFirstSegmentNamesOnlyABus) {
  TDigitComp* a = Bus("", {0, 0}, {10, 0});
  TSegmentSet* set = SetOf({a});
  EXPECT_EQ(set->SuperSet()->NameFirstSegment("OLD/001"), a);
  EXPECT_EQ(a->Name, "OLD/001");
  TSegmentSet* wires = TSegmentSet::Create(sets, kindWire, &supers);
  wires->Add(AddSegment(db, kindWire, {0, 20}, {4, 20}));
  // A super-set holding just a wire has no bus segment to take the text, so nothing is named and
  // its first bus number is 0.
  EXPECT_EQ(wires->SuperSet()->NameFirstSegment("W"), nullptr);
  EXPECT_EQ(wires->SuperSet()->GetFirstBusNumber(), 0);
}

TEST_F(SegmentSets, ScansOwnSetOrWholeBus) {
  TDigitComp* a = Bus("", {0, 0}, {10, 0});
  TDigitComp* b = Bus("", {10, 0}, {20, 0});
  TDigitComp* split = AddComponent(db, kindBusSplit, {20, 2});
  TDigitComp* c = Bus("", {24, 0}, {40, 0});
  TSegmentSet* x = SetOf({a, b, split});
  TSegmentSet* y = SetOf({c});
  MergeSuperSets(x, y);
  // The scan position is kept in the set itself, so StartScan has to come before the first
  // NextScanObject. The flag chooses between the set's own members and those of the whole bus.
  auto scan = [](TSegmentSet* s, bool whole) {
    std::vector<TDigitComp*> seen;
    s->StartScan(whole);
    for (TDigitComp* o; s->NextScanObject(o);) seen.push_back(o);
    return seen;
  };
  EXPECT_EQ(scan(x, false), (std::vector<TDigitComp*>{a, b, split}));
  // A whole-bus scan runs in super-set order wherever it starts: from y it still lists x's three
  // members before c.
  EXPECT_EQ(scan(y, true), (std::vector<TDigitComp*>{a, b, split, c}));
  // Without a super-set there is no whole bus to walk, so the scan is empty although the set has a
  // member.
  TSegmentSet* lone = TSegmentSet::Create(sets, kindBus, nullptr);
  lone->Add(a);
  EXPECT_TRUE(scan(lone, true).empty());

  // The sibling walk includes the set it starts from, y being index 1. At its end it returns false
  // and also resets both outputs, which would otherwise keep the last sibling.
  y->ResetSiblingScan();
  TSegmentSet* sibling = nullptr;
  int32_t index = 0;
  std::vector<int32_t> indexes;
  while (y->NextSibling(sibling, index)) indexes.push_back(index);
  EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(sibling, nullptr);
  EXPECT_EQ(index, -1);
}

TEST_F(SegmentSets, BusNamesDifferIgnoresCaseAndUnnamedBuses) {
  struct TCaseType {
    std::string a, b;
    bool differ;
  } cases[] = {
      {"DATA", "data", false},
      {"DATA", "ADDR", true},
      {"DATA", "", false},
      {"", "", false},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.a << "' and '" << c.b << "'");
    // The lists are not cleared between rounds, which does no harm here because only the two sets
    // passed in are compared. A difference needs two names: DATA against an empty name gives
    // false.
    TSegmentSet* x = SetOf({Bus(c.a, {0, 0}, {10, 0})});
    TSegmentSet* y = SetOf({Bus(c.b, {0, 10}, {10, 10})});
    EXPECT_EQ(BusNamesDiffer(x, y), c.differ) << c.a << "/" << c.b;
  }
  EXPECT_FALSE(BusNamesDiffer(nullptr, nullptr));
}

TEST(ErrorBeepTest, BeepsOnlyWhenTheSettingsAskForIt) {
  TRecordingCircuitHost host;
  ErrorBeep(host);
  EXPECT_EQ(host.beeps, 1);
  // The recording host counts beeps, so a count still at 1 shows that the second call was silent.
  host.MutableOptions().UseAcousticMessage = false;
  ErrorBeep(host);
  EXPECT_EQ(host.beeps, 1);
}

}  // namespace
