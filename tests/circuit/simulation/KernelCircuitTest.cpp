// The component base's pin operations and the kernel circuit: factories,
// links, ports, delays, reset and its events.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/Counters.h"
#include "circuit/simulation/FlipFlops.h"
#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"

using namespace zelk;
using kernel_test::TKernelBench;
using kernel_test::TSeen;

// Checks the simulation kernel at two levels. Components built by hand and attached to a bare
// event manager let single pin operations be called and the queued events be inspected; circuits
// built through the factories cover numbering, linking, delays, ports and callbacks. The tests
// that run a circuit build and link it, call Reset, post inputs with a time and settle the queue,
// then compare what the output ports or handlers recorded. Pins, components and ports count from
// one, so zero stands for a refused creation or an unlinked pin.
TEST(ComponentBase, PinReadsOutsideThePinsAnswerErrorsWithoutRaising) {
  TEventManager mgr;
  TLogicGate g(7, TGateKind::AND, 2, 0, 0);
  g.AttachTo(nullptr, &mgr);
  EXPECT_EQ(g.GetPinCount(), 3);
  EXPECT_EQ(g.GetPinValue(1), TLogicState::Unknown);  // output
  EXPECT_EQ(g.GetPinValue(2), TLogicState::HighZ);    // free input
  EXPECT_EQ(g.GetErrorCode(), TComponentError::None);
  // The gate has pins 1 to 3, so these are the values just below and just above the range, and a
  // negative one.
  for (int pin : {0, 4, -3}) {
    g.Reset();
    EXPECT_EQ(g.GetPinValue(pin), TLogicState::Error) << pin;
    EXPECT_EQ(g.GetErrorCode(), TComponentError::BadPin) << pin;
    g.Reset();
    EXPECT_EQ(g.GetPinDirection(pin), TKernelPinDirection::Unused) << pin;
    EXPECT_FALSE(g.SetPinValue(pin, TLogicState::Low)) << pin;
    EXPECT_FALSE(g.IsPinLinked(pin)) << pin;
    EXPECT_FALSE(g.Connect(pin, &g, 1, 7)) << pin;
    EXPECT_EQ(g.GetErrorCode(), TComponentError::BadPin) << pin;
  }
  // PinRecord answers a record for pin 0 as well, while StoreInput on the next line raises for a
  // pin out of range.
  EXPECT_EQ(g.PinRecord(0).Direction, TKernelPinDirection::Unused);
  EXPECT_THROW(g.StoreInput(4, TLogicState::Low), ERangeError);
  // Pin 1 exists, so it is the message kind that gets refused here, and the refusal is told apart
  // from a bad pin by its own error code.
  EXPECT_FALSE(g.HandleMessage(static_cast<TMessageKind>(7), 1, TLogicState::Low));
  EXPECT_EQ(g.GetErrorCode(), TComponentError::BadMessage);
  EXPECT_EQ(g.Key(), 7);
}

TEST(ComponentBase, StoreInputAndSetOutputKeepOneChangePerTimeStep) {
  TEventManager mgr;
  TLogicGate g(1, TGateKind::AND, 2, 0, 0);
  TKernelNode n(2, 1);
  g.AttachTo(nullptr, &mgr);
  n.AttachTo(nullptr, &mgr);
  // Each Connect call is made from one side and names the partner, the partner's pin and the
  // partner's identifier, so a link built by hand takes two calls. In a circuit one Link call does
  // this.
  ASSERT_TRUE(g.Connect(1, &n, 1, 2));
  ASSERT_TRUE(n.Connect(1, &g, 1, 1));
  // The event has no target; it is there to move the manager's clock, from which StoreInput takes
  // the time it records for the pin.
  mgr.Post(40, nullptr, TMessageKind::InputChanged, 1, TLogicState::Low);
  mgr.Step();  // Now = 40
  g.StoreInput(2, TLogicState::High);
  EXPECT_EQ(g.PinRecord(2).LastChange, 40);
  mgr.Post(45, nullptr, TMessageKind::InputChanged, 1, TLogicState::Low);
  mgr.Step();
  g.StoreInput(2, TLogicState::High);  // same value: time kept
  EXPECT_EQ(g.PinRecord(2).LastChange, 40);
  // The last change is stamped 40 and the clock stands at 45, so the pin does not count as changed
  // now.
  EXPECT_TRUE(g.ChangedNow(2) == false);

  // Two pending changes are counted up front because each SetOutput below counts one down: 2, then
  // 1, then 0.
  g.CountPending(TPendingCount::Up);
  g.CountPending(TPendingCount::Up);
  g.SetOutput(1, TLogicState::High, TOutputCount::Down);
  EXPECT_EQ(g.GetPinValue(1), TLogicState::High);
  EXPECT_TRUE(g.ChangedNow(1));
  g.SetOutput(1, TLogicState::Low, TOutputCount::Down);  // second change at the same time: ignored, still counted down
  EXPECT_EQ(g.GetPinValue(1), TLogicState::High);
  EXPECT_EQ(g.GetPendingChanges(), 0);
  // The count is already 0 here; a further count down leaves it there instead of going negative.
  g.CountPending(TPendingCount::Down);
  EXPECT_EQ(g.GetPendingChanges(), 0);
  // One input-changed event reached the queue, for the node's pin 1.
  auto e = mgr.PopEvent();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetTarget(), &n);
  EXPECT_EQ(e->GetPin(), 1);
  EXPECT_EQ(e->GetValue(), TLogicState::High);
  EXPECT_EQ(e->GetTime(), 45);
  // The ignored change to Low posted nothing: the High popped above was the only event.
  EXPECT_TRUE(mgr.IsQueueEmpty());

  // The second argument is the new level, compared with the level stored for the pin. Pin 2
  // already holds High, so High is no edge; pin 3 goes from Low to High and is one. From Unknown
  // to High is not a rising edge, since the old level must be a known Low.
  EXPECT_TRUE(g.IsRisingEdge(2, TLogicState::High) == false);
  g.StoreInput(3, TLogicState::Low);
  EXPECT_TRUE(g.IsRisingEdge(3, TLogicState::High));
  EXPECT_FALSE(g.IsFallingEdge(3, TLogicState::High));
  g.StoreInput(3, TLogicState::Unknown);
  EXPECT_FALSE(g.IsRisingEdge(3, TLogicState::High));
}

// A node pin takes the direction opposite to the pin it is linked to: the gate's output makes it
// an input, the gate's input makes it an output. The result is the same whichever side Link names
// first.
TEST(ComponentBase, LinkingToANodeSetsTheNodePinRole) {
  TKernelCircuit c;
  const int32_t gate = c.AddGate(TGateKind::NAND, 2);
  const int32_t node = c.AddNode(3);
  const int32_t node2 = c.AddNode(1);
  ASSERT_TRUE(c.Link(node, 1, gate, 1));  // gate output: node driver
  ASSERT_TRUE(c.Link(gate, 2, node, 2));  // gate input: node output
  TKernelComponent* n = c.Component(node);
  EXPECT_EQ(n->GetPinDirection(1), TKernelPinDirection::Input);
  EXPECT_EQ(n->GetPinDirection(2), TKernelPinDirection::Output);
  EXPECT_EQ(n->GetPinDirection(3), TKernelPinDirection::Input);  // unlinked
  EXPECT_TRUE(n->IsPinLinked(1));
  EXPECT_FALSE(n->IsPinLinked(3));
  EXPECT_EQ(n->PinRecord(2).LinkedId, gate);
  EXPECT_EQ(n->PinRecord(2).LinkedPin, 2);

  // Both components exist and both pins are free, so only the rule against linking two nodes can
  // refuse this. The error is recorded on the first component named.
  EXPECT_FALSE(c.Link(node, 3, node2, 1));
  EXPECT_EQ(n->GetErrorCode(), TComponentError::NodeToNode);
  EXPECT_EQ(c.Component(node2)->PinRecord(1).LinkedId, 0);  // second side untouched
  EXPECT_FALSE(n->Connect(3, nullptr, 1, 99));
  EXPECT_EQ(n->GetErrorCode(), TComponentError::NoPartner);
}

TEST(KernelCircuit, FactoriesNumberFromOneAndStopAt1024) {
  TKernelCircuit c;
  EXPECT_EQ(c.AddNode(2), 1);
  EXPECT_EQ(c.AddGate(TGateKind::OR, 3), 2);
  // Ports have a second numbering of their own: this one is component 3 but input port 1.
  EXPECT_EQ(c.AddInPort(), 3);
  EXPECT_EQ(c.InPortCount(), 1);
  EXPECT_EQ(c.InPort(1).Id, 3);
  EXPECT_EQ(c.InPort(1).Pin, 1);
  EXPECT_TRUE(c.InPort(1).Used);
  c.Clear();
  EXPECT_EQ(c.InPortCount(), 0);
  EXPECT_FALSE(c.InPort(1).Used);
  EXPECT_EQ(c.AddOutPort(), 1);
  // The output port took identifier 1, so the loop fills 2 to 1024 and leaves no room for the
  // counter or the port below.
  for (int i = 2; i <= 1024; ++i) ASSERT_EQ(c.AddNode(1), i);
  EXPECT_EQ(c.AddCounter(TCountCode::Binary, TCounterType::BidirLoadSync, 4), 0);
  EXPECT_EQ(c.AddInPort(), 0);
  EXPECT_EQ(c.InPortCount(), 0);  // no port number for a port that cannot be addressed
  EXPECT_EQ(c.Component(1025), nullptr);
  EXPECT_FALSE(c.Link(1025, 1, 1, 1));
  EXPECT_FALSE(c.SetDelay(1025, TDelayType::Output, 5));
  c.Clear();
  EXPECT_EQ(c.AddFlipFlop(TFlipFlopFunction::D, TFlipFlopTrigger::Rising), 1);
}

// The port tables hold 255 entries per direction; the next port is refused
// with the kernel's port-creation error instead of writing past the table.
TEST(KernelCircuit, The256thPortOfADirectionIsRefused) {
  // The 510 ports made here stay well below the 1024 components a circuit can hold, so the refusal
  // comes from the port table and not from the component limit.
  TKernelCircuit c;
  for (int i = 0; i < 255; ++i) {
    ASSERT_GT(c.AddInPort(), 0);
    ASSERT_GT(c.AddOutPort(), 0);
  }
  // Kept to show that a refused port leaves no component behind.
  const int32_t before = c.ComponentCount();
  try {
    c.AddInPort();
    FAIL() << "no error";
  } catch (const EPortCreation& e) {
    EXPECT_STREQ(e.what(), "Simulation kernel: new port creation failed!");
  }
  EXPECT_THROW(c.AddOutPort(), EPortCreation);
  EXPECT_EQ(c.ComponentCount(), before);
  EXPECT_EQ(c.InPortCount(), 255);
  EXPECT_EQ(c.OutPortCount(), 255);
  // Input and output ports were created in turn, so the 255th pair has the identifiers 2 * 255 - 1
  // = 509 and 510.
  EXPECT_EQ(c.OutPort(255).Id, 510);
  EXPECT_EQ(c.InPort(255).Id, 509);
  // The circuit goes on working: the next component still gets the next identifier.
  EXPECT_EQ(c.AddNode(1), 511);
}

TEST(KernelCircuit, LinkAndSetDelayAnswerFalseForComponentsThatDoNotExist) {
  TKernelCircuit c;
  const int32_t gate = c.AddGate(TGateKind::AND, 2);
  const int32_t node = c.AddNode(2);
  struct TCaseType {
    int32_t Id1, Role1, Id2, Role2;
  };
  // The gate is component 1 with three pins and the node component 2 with two. The first four
  // cases name a component that does not exist (0, -5 or 3), the last two a pin one past the end.
  for (const TCaseType& k : {TCaseType{0, 1, node, 1}, TCaseType{node, 1, 0, 1}, TCaseType{-5, 1, node, 1},
                             TCaseType{node, 1, 3, 1}, TCaseType{gate, 4, node, 1}, TCaseType{node, 3, gate, 1}}) {
    EXPECT_FALSE(c.Link(k.Id1, k.Role1, k.Id2, k.Role2)) << k.Id1 << " " << k.Role1 << " " << k.Id2 << " " << k.Role2;
  }
  // Several cases named the node's pin 1 validly and failed on the other side, so a refused link
  // must not leave half of itself behind.
  EXPECT_EQ(c.Component(node)->PinRecord(1).LinkedId, 0);
  EXPECT_TRUE(c.Link(node, 1, gate, 1));
  EXPECT_FALSE(c.SetDelay(3, TDelayType::Rise, 5));
  // Identifier 0 raises, whereas the unused identifier 3 only answers false.
  EXPECT_THROW(c.SetDelay(0, TDelayType::Rise, 5), ERangeError);
  EXPECT_TRUE(c.SetDelay(gate, TDelayType::Rise, 5));
  EXPECT_FALSE(c.SetDelay(gate, TDelayType::Rise, 0));
  EXPECT_FALSE(c.SetDelay(gate, TDelayType::Output, 5));
  EXPECT_EQ(c.Component(gate)->GetDelay(TDelayType::Rise), 5);
  // Fall was not set, so 10 is the delay a gate starts with; setting Rise does not touch it.
  EXPECT_EQ(c.Component(gate)->GetDelay(TDelayType::Fall), 10);
}

TEST(KernelCircuit, InputPortsDriveTheirNetAndOutputPortsReportEveryValue) {
  TKernelBench b;
  // One input port straight into a node read by an output port.
  const int32_t in = b.C.AddInPort();
  const int32_t node = b.C.AddNode(2);
  const int32_t out = b.C.AddOutPort();
  ASSERT_TRUE(b.C.Link(node, 1, in, 1));
  ASSERT_TRUE(b.C.Link(node, 2, out, 1));
  int stable = 0;
  b.C.OnStableState = [&](TKernelCircuit&) { ++stable; };
  b.C.Reset();
  // The circuit has one input port, so 0 and 2 lie on either side of the valid numbers, and
  // neither call may queue an event.
  EXPECT_FALSE(b.C.SetInput(0, TLogicState::High, 0));
  EXPECT_FALSE(b.C.SetInput(2, TLogicState::High, 0));
  EXPECT_TRUE(b.C.IsQueueEmpty());
  EXPECT_EQ(b.C.Component(in)->GetPinValue(1), TLogicState::Unknown);

  b.C.Step();  // empty queue: still stable
  EXPECT_EQ(stable, 1);
  ASSERT_TRUE(b.C.SetInput(1, TLogicState::High, 100));
  ASSERT_TRUE(b.C.SetInput(1, TLogicState::Low, 200));
  ASSERT_TRUE(b.C.SetInput(1, TLogicState::Low, 300));  // same value again
  b.Settle();
  // The repeated Low moves the clock to 300 but is not passed on to the output port. The event
  // posted below goes straight to that port, past the node, and so is reported although the level
  // is unchanged.
  EXPECT_EQ(b.Seen[out], (std::vector<TSeen>{{100, TLogicState::High}, {200, TLogicState::Low}}));
  EXPECT_EQ(b.C.GetNow(), 300);
  EXPECT_EQ(stable, 2);

  // A node that re-delivers an unchanged value is reported again.
  b.C.PostEvent(TMessageKind::InputChanged, out, TLogicState::Low, 1, 400);
  b.Settle();
  EXPECT_EQ(b.Seen[out].back(), (TSeen{400, TLogicState::Low}));

  // Reset drops pending events and restarts the clock.
  ASSERT_TRUE(b.C.SetInput(1, TLogicState::High, 500));
  b.C.Reset();
  EXPECT_TRUE(b.C.IsQueueEmpty());
  EXPECT_EQ(b.C.GetNow(), 0);
  EXPECT_EQ(b.C.Component(node)->GetPinValue(2), TLogicState::Unknown);
  EXPECT_FALSE(b.C.PostEvent(TMessageKind::InputChanged, 99, TLogicState::Low, 1, 0));
}

TEST(KernelCircuit, SwitchingNotificationsFollowThePendingCount) {
  TKernelBench b;
  const int32_t gate = b.C.AddGate(TGateKind::BUFFER, 1);
  const int32_t port = b.Drive(gate, 2);
  b.Probe(gate, 1);
  std::vector<std::pair<char, TKernelTime>> log;
  b.C.OnStartSwitching = [&](TKernelCircuit& s, int32_t id) {
    EXPECT_EQ(id, gate);
    log.push_back({'+', s.GetNow()});
  };
  b.C.OnEndSwitching = [&](TKernelCircuit& s, int32_t id) {
    EXPECT_EQ(id, gate);
    log.push_back({'-', s.GetNow()});
  };
  b.C.Reset();
  b.Set(port, TLogicState::High, 0);
  // With the starting delay of 10 the rise is due at 10 and the fall at 13. The pending count goes
  // 1, 2, 1, 0, and the handlers run only when it leaves 0 and when it returns there.
  b.Set(port, TLogicState::Low, 3);
  b.Settle();
  // Two changes in flight from 0 to 13, counted up and down once each.
  EXPECT_EQ(log, (std::vector<std::pair<char, TKernelTime>>{{'+', 0}, {'-', 13}}));
  EXPECT_FALSE(b.C.Component(gate)->IsSwitching());
}

TEST(KernelCircuit, DumpTraceDescribesPinsAndLinks) {
  TKernelCircuit c;
  const int32_t gate = c.AddGate(TGateKind::AND, 2);
  const int32_t node = c.AddNode(2);
  ASSERT_TRUE(c.Link(node, 1, gate, 1));
  std::ostringstream full, compact;
  c.Component(gate)->DumpTrace(TTraceStyle::Full, full);
  c.Component(gate)->DumpTrace(TTraceStyle::Compact, compact);
  // A link is written as component and pin, so 2.1 is pin 1 of the node and 0.0 means unlinked.
  // The compact form shortens UNKNOWN to ? and HIZ to Z, and ends in a space.
  EXPECT_EQ(full.str(),
            "And  id: #1 pins:3 -> Stabile\n"
            "    pin: 1 tipo: Out collegato a 2.1 valore: UNKNOWN\n"
            "    pin: 2 tipo: In  collegato a 0.0 valore: HIZ\n"
            "    pin: 3 tipo: In  collegato a 0.0 valore: HIZ\n");
  EXPECT_EQ(compact.str(), " ---> Porta logica And  #1 -> =p:1 (Out) 2.1 ? p:2 (In)  0.0 Z p:3 (In)  0.0 Z \n");
  // The 3 is the gate's pin count with the output included, as in pins:3 above.
  EXPECT_EQ(c.Component(gate)->InstanceName(), "And_3_In");
  EXPECT_EQ(c.Component(node)->InstanceName(), "Nodo_2_fili");
  EXPECT_EQ(c.Component(c.AddInPort())->InstanceName(), "In_1");
  EXPECT_EQ(c.Component(c.AddOutPort())->ClassName(), "OutPort");
  EXPECT_EQ(c.Component(c.AddCounter(TCountCode::Binary, TCounterType::BidirLoadSync, 8))->InstanceName(),
            "CntBidirPrSyncBin_8");
  EXPECT_EQ(c.Component(c.AddFlipFlop(TFlipFlopFunction::JK, TFlipFlopTrigger::Falling))->InstanceName(),
            "FF_JK_NegEdge");
}
