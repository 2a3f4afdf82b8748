// The netlist part on its own: numbering of new nets, members without
// duplicates, merges (which net survives, member order, renumbering and the
// segments pointed at the survivor), removal, and what each clear keeps.
// Objects are bare records; no database involved.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <vector>

#include "circuit/database/NetList.h"

namespace {

using namespace zelk;

class NetList : public ::testing::Test {
 protected:
  // A segment of Width wires with nets of its own, its members added.
  TDigitComp& Segment(int kind, int width = 1) {
    TDigitComp& s = records_.emplace_back();
    s.Kind = static_cast<uint8_t>(kind);
    s.ID = ids_.NewID(kind);
    netlist.NewNetArray(width, s.Nets);
    TCircuitNetlist::AddPinToNets(&s, s.Nets, s.ID);
    return s;
  }
  // A component record with an input pin identifier.
  TDigitComp& Gate() {
    TDigitComp& g = records_.emplace_back();
    g.Kind = kindAnd2;
    g.ID = ids_.NewID(kindAnd2);
    return g;
  }
  std::vector<int32_t> Numbers() const {
    std::vector<int32_t> n;
    for (const auto& net : netlist.Nets()) n.push_back(net->Number);
    return n;
  }
  static std::vector<int64_t> Members(const TNetRecord& net) {
    std::vector<int64_t> m;
    for (const TNetMember& x : net.Members) m.push_back(x.MemberID);
    return m;
  }
  static int64_t Member(const TDigitComp& s, int wire = 0) { return TBasicObject::MakeNetMemberID(wire, s.ID); }

  TCircuitNetlist netlist;

 private:
  TBasicObject ids_;
  std::deque<TDigitComp> records_;  // stable addresses
};

TEST_F(NetList, NewNetsAreNumberedInListOrder) {
  TNetRecord* first = netlist.NewNet();
  TNetListArray wires = {first};  // replaced, not appended to
  netlist.NewNetArray(3, wires);
  ASSERT_EQ(wires.size(), 3u);
  EXPECT_EQ(wires[0]->Number, 2);
  EXPECT_EQ(wires[2]->Number, 4);
  TNetListArray none;
  netlist.NewNetArray(0, none);  // a segment always gets at least one net
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0]->Number, 5);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(netlist.Nets()[0].get(), first);
  EXPECT_TRUE(first->Members.empty());
  EXPECT_EQ(first->KernelNodeIndex, 0);
}

TEST_F(NetList, MembersAreAddedOnceAndFoundByIdentifier) {
  TDigitComp& bus = Segment(kindBus, 3);
  TDigitComp& gate = Gate();
  // Each wire of the bus holds the member of its own wire index.
  for (int w = 0; w < 3; ++w) {
    SCOPED_TRACE(w);
    EXPECT_EQ(Members(*bus.Nets[static_cast<size_t>(w)]), (std::vector<int64_t>{Member(bus, w)}));
  }
  const int64_t pin = gate.ID | kInputPinBit | 2;
  TCircuitNetlist::AddMember(&gate, bus.Nets[1], pin);
  TCircuitNetlist::AddMember(&gate, bus.Nets[1], pin);  // already there
  TCircuitNetlist::AddMember(&gate, nullptr, pin);      // no net: nothing
  TCircuitNetlist::AddPinToNets(&gate, bus.Nets, 0);    // no identifier: nothing
  ASSERT_EQ(bus.Nets[1]->Members.size(), 2u);
  EXPECT_EQ(bus.Nets[1]->Members[1].Object, &gate);

  EXPECT_EQ(TCircuitNetlist::FindMember(bus.Nets[1], Member(bus, 1)), 0);
  EXPECT_EQ(TCircuitNetlist::FindMember(bus.Nets[1], pin), 1);
  EXPECT_EQ(TCircuitNetlist::FindMember(bus.Nets[1], Member(bus, 0)), -1);  // another wire's member
  EXPECT_EQ(TCircuitNetlist::FindMember(bus.Nets[0], pin), -1);
  EXPECT_EQ(TCircuitNetlist::FindMember(nullptr, pin), -1);
}

TEST_F(NetList, MergeKeepsTheFirstNetsMembersFirstAndRenumbers) {
  TDigitComp& a = Segment(kindWire);
  TDigitComp& b = Segment(kindWire);
  TDigitComp& c = Segment(kindWire);
  TDigitComp& gate = Gate();
  const int64_t pin = gate.ID | 1;
  TCircuitNetlist::AddMember(&gate, a.Nets[0], pin);
  TCircuitNetlist::AddMember(&gate, c.Nets[0], pin);  // a member both nets hold
  TNetRecord* const netA = a.Nets[0];
  TNetRecord* const netD = netlist.NewNet();

  EXPECT_EQ(netlist.Merge(netA, c.Nets[0]), netA);
  EXPECT_EQ(Members(*netA), (std::vector<int64_t>{Member(a), pin, Member(c)}));
  EXPECT_EQ(c.Nets[0], netA);  // the absorbed segment points at the survivor
  EXPECT_EQ(b.Nets[0]->Number, 2);
  EXPECT_EQ(netD->Number, 3);  // renumbered after the removed net
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3}));

  // The second argument absorbs the first: its members lead now.
  EXPECT_EQ(netlist.Merge(b.Nets[0], netA), b.Nets[0]);
  TNetRecord* const netB = b.Nets[0];
  EXPECT_EQ(Members(*netB), (std::vector<int64_t>{Member(b), Member(a), pin, Member(c)}));
  EXPECT_EQ(a.Nets[0], netB);
  EXPECT_EQ(c.Nets[0], netB);
  EXPECT_EQ(netB->Number, 1);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2}));
}

// Which net survives when one side is missing, empty or the same.
TEST_F(NetList, MergeOfEmptyMissingOrEqualNets) {
  enum TSide { kNone, kEmpty, kFull };
  const struct {
    TSide a, b;
    bool sameNet;
    char survivor;  // 'a', 'b' or 0 for none
    size_t netsLeft;
  } cases[] = {
      {kFull, kFull, true, 'a', 2},   {kNone, kFull, false, 'b', 2},  {kFull, kNone, false, 'a', 2},
      {kNone, kNone, false, 0, 1},    {kEmpty, kFull, false, 'b', 2}, {kEmpty, kEmpty, false, 'a', 2},
      {kFull, kEmpty, false, 'a', 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
    netlist.Clear(true);
    TNetRecord* other = netlist.NewNet();  // stays, numbered after any removal
    auto make = [&](TSide s) -> TNetRecord* {
      if (s == kNone) return nullptr;
      if (s == kEmpty) return netlist.NewNet();
      return Segment(kindWire).Nets[0];
    };
    TNetRecord* a = make(c.a);
    TNetRecord* b = c.sameNet ? a : make(c.b);
    TNetRecord* expected = c.survivor == 'a' ? a : c.survivor == 'b' ? b : nullptr;
    EXPECT_EQ(netlist.Merge(a, b), expected);
    EXPECT_EQ(netlist.Nets().size(), c.netsLeft);
    EXPECT_EQ(netlist.Nets()[0].get(), other);
    for (size_t i = 0; i < netlist.Nets().size(); ++i)
      EXPECT_EQ(netlist.Nets()[i]->Number, static_cast<int32_t>(i) + 1);
  }
}

TEST_F(NetList, MergeArraysJoinsWireByWire) {
  TDigitComp& x = Segment(kindBus, 2);
  TDigitComp& y = Segment(kindBus, 2);
  TDigitComp& narrow = Segment(kindBus, 1);
  netlist.MergeArrays(x.Nets, narrow.Nets);  // widths differ: nothing
  TNetListArray empty;
  netlist.MergeArrays(empty, empty);
  EXPECT_EQ(netlist.Nets().size(), 5u);

  // Y's own array is passed while the merges relink it.
  netlist.MergeArrays(x.Nets, y.Nets);
  ASSERT_EQ(netlist.Nets().size(), 3u);
  EXPECT_EQ(y.Nets, x.Nets);
  EXPECT_EQ(Members(*x.Nets[0]), (std::vector<int64_t>{Member(x, 0), Member(y, 0)}));
  EXPECT_EQ(Members(*x.Nets[1]), (std::vector<int64_t>{Member(x, 1), Member(y, 1)}));
  EXPECT_EQ(narrow.Nets[0]->Number, 3);
}

TEST_F(NetList, RemoveRenumbersTheNetsAfterIt) {
  std::array<TNetRecord*, 4> n{};
  for (auto& net : n) net = netlist.NewNet();
  netlist.Remove(n[1]);
  EXPECT_EQ(n[0]->Number, 1);
  EXPECT_EQ(n[2]->Number, 2);
  EXPECT_EQ(n[3]->Number, 3);
  TNetRecord stranger;  // not in the list: nothing happens
  netlist.Remove(&stranger);
  netlist.Remove(nullptr);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3}));
  netlist.Remove(n[3]);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(netlist.Nets()[1].get(), n[2]);
}

TEST_F(NetList, RelinkPointsOnlySegmentWiresThatExist) {
  TDigitComp& bus = Segment(kindBus, 2);
  TDigitComp& gate = Gate();
  TNetRecord* target = netlist.NewNet();
  target->Members = {{Member(bus, 1), &bus}, {Member(bus, 5), &bus}, {gate.ID | 1, &gate}, {Member(bus, 0), nullptr}};
  gate.Nets = {nullptr};
  TNetRecord* const wire0 = bus.Nets[0];
  TCircuitNetlist::RelinkMembers(*target);
  EXPECT_EQ(bus.Nets[1], target);
  EXPECT_EQ(bus.Nets[0], wire0);     // its member has no object
  EXPECT_EQ(gate.Nets[0], nullptr);  // components hold no nets
}

TEST_F(NetList, ClearsDropWhatTheyNameAndKeepLabelsWhenAsked) {
  TDigitComp& w = Segment(kindWire);
  TSegmentSet* set = netlist.NewSegmentSet(kindWire);
  set->Add(&w);
  ASSERT_EQ(netlist.SegmentSets().size(), 1u);
  ASSERT_EQ(netlist.SuperSets().size(), 1u);
  EXPECT_EQ(set->SuperSet(), netlist.SuperSets()[0].get());
  EXPECT_EQ(set->Number(), 0);  // its place in the set list
  EXPECT_EQ(netlist.NewSegmentSet(kindBus)->Number(), 1);
  netlist.Labels() = {{"", 0}, {"DATA", 1}};

  netlist.ClearSetMembers();  // the sets stay, empty
  EXPECT_EQ(netlist.SegmentSets().size(), 2u);
  EXPECT_EQ(set->Count(), 0);

  netlist.Clear(false);
  EXPECT_TRUE(netlist.Nets().empty());
  EXPECT_TRUE(netlist.SegmentSets().empty());
  EXPECT_TRUE(netlist.SuperSets().empty());
  ASSERT_EQ(netlist.Labels().size(), 2u);  // kept for the next rebuild's names
  EXPECT_EQ(netlist.Labels()[1].NameText, "DATA");

  netlist.NewNet();
  netlist.Clear(true);
  EXPECT_TRUE(netlist.Nets().empty());
  EXPECT_TRUE(netlist.Labels().empty());
  EXPECT_EQ(netlist.NewNet()->Number, 1);
}

}  // namespace
