// The event manager's short cuts for gates and nodes keep the order of the
// plain queue: a gate's output change reaches the node of its net at once
// only where nothing else could come out of the queue first, two-pin nets
// settle alike whichever of their pins drives, and a settling net's changes
// reach its gates and the gates evaluate in the queue's order.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"

namespace {

using namespace kernel_test;

// A buffer whose output net is a node of two pins read by an output port.
struct TBufferNet {
  TKernelBench B;
  int32_t Gate = 0;
  int32_t Port = 0;
  int32_t Node = 0;
  int32_t Out = 0;

  TBufferNet() {
    Gate = B.C.AddGate(TGateKind::BUFFER, 1);
    B.C.SetDelay(Gate, TDelayType::Rise, 100);
    B.C.SetDelay(Gate, TDelayType::Fall, 100);
    Port = B.Drive(Gate, 2);
    Node = B.C.AddNode(2);
    Out = B.C.AddOutPort();
    EXPECT_TRUE(B.C.Link(Node, 1, Gate, 1));
    EXPECT_TRUE(B.C.Link(Node, 2, Out, 1));
  }
};

TEST(KernelDelivery, AHandlerPostingWhileTheGateEndsSwitchingComesOutFirst) {
  // The end-of-switching handler runs after the gate sent its change to the
  // node, so what it posts for now lies on top and is delivered first: the
  // node ends on the gate's value.  The handler either posts nothing or
  // posts the opposite level to the node's driver pin.
  struct TCase {
    const char* Name;
    int32_t PostPin;  // 0: the handler posts nothing
  };
  const TCase cases[] = {{"no post", 0}, {"post to the driver pin", 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBufferNet n;
    int ends = 0;
    n.B.C.OnEndSwitching = [&](TKernelCircuit& s, int32_t id) {
      ++ends;
      if (id == n.Gate && c.PostPin != 0) {
        EXPECT_TRUE(s.PostEvent(TMessageKind::InputChanged, n.Node, TLogicState::Low, c.PostPin, s.GetNow()));
      }
    };
    n.B.C.Reset();
    n.B.Set(n.Port, TLogicState::High, 0);
    n.B.Settle();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(n.B.C.Component(n.Node)->GetPinValue(1), TLogicState::High);
    EXPECT_EQ(n.B.Changes(n.Out), (std::vector<TSeen>{{100, TLogicState::High}}));
    EXPECT_EQ(n.B.C.GetNow(), 100);
  }
}

TEST(KernelDelivery, ChangesPostedForNowBeforeTheGateFallsDueStayBehindIt) {
  // An event for the node's driver pin queued for time 100 before the gate's
  // change was scheduled is older, so it comes out after the gate's change
  // and its level is the one the node settles on.
  TBufferNet n;
  n.B.C.Reset();
  ASSERT_TRUE(n.B.C.PostEvent(TMessageKind::InputChanged, n.Node, TLogicState::Low, 1, 100));
  n.B.Set(n.Port, TLogicState::High, 0);
  n.B.Settle();
  EXPECT_EQ(n.B.C.Component(n.Node)->GetPinValue(1), TLogicState::Low);
  EXPECT_EQ(n.B.Value(n.Out), TLogicState::Low);
  // The gate's own output pin keeps the value it delivered.
  EXPECT_EQ(n.B.C.Component(n.Gate)->GetPinValue(1), TLogicState::High);
}

TEST(KernelDelivery, TwoPinNetsSettleWhicheverPinDrives) {
  // A chain port -> NOT -> node -> NOT -> node -> out, the nodes linked with
  // the driver on pin 1 or on pin 2.
  for (const bool driverFirst : {true, false}) {
    SCOPED_TRACE(driverFirst ? "driver on pin 1" : "driver on pin 2");
    TKernelBench b;
    const int32_t first = b.C.AddGate(TGateKind::NOT, 1);
    const int32_t second = b.C.AddGate(TGateKind::NOT, 1);
    const int32_t port = b.Drive(first, 2);
    const int32_t out = b.C.AddOutPort();
    const int32_t from[] = {first, second};
    const int32_t to[] = {second, out};
    const int32_t toPin[] = {2, 1};
    for (int k = 0; k < 2; ++k) {
      const int32_t node = b.C.AddNode(2);
      b.C.SetDelay(from[k], TDelayType::Rise, 30);
      b.C.SetDelay(from[k], TDelayType::Fall, 20);
      ASSERT_TRUE(b.C.Link(node, driverFirst ? 1 : 2, from[k], 1));
      ASSERT_TRUE(b.C.Link(node, driverFirst ? 2 : 1, to[k], toPin[k]));
    }
    b.C.Reset();
    b.Set(port, TLogicState::High, 0);
    b.Set(port, TLogicState::Low, 100);
    b.Settle();
    // HIGH in: the first falls at 20, the second rises at 50; LOW in at 100:
    // the first rises at 130, the second falls at 150.
    EXPECT_EQ(b.Changes(out), (std::vector<TSeen>{{50, TLogicState::High}, {150, TLogicState::Low}}));
    EXPECT_FALSE(b.C.Component(first)->IsSwitching());
    EXPECT_FALSE(b.C.Component(second)->IsSwitching());
  }
}

// An input port drives a hub net whose readers are laid out by a string:
// O an output port, G a buffer, A one of the two inputs of an OR gate, X an
// AND gate whose other input is set directly (so that it waits for its
// evaluation before the hub settles).  Every gate has a delay of 10 and its
// output watched by a port.  The trace lists what the ports see and, with
// the handler, the gates that start switching: the order of evaluation.
struct TFanOut {
  TKernelCircuit C;
  std::map<int32_t, std::string> Names;
  std::string Trace;

  void Watch(int32_t gate, const std::string& name) {
    Names[gate] = name;
    const int32_t node = C.AddNode(2);
    const int32_t out = C.AddOutPort();
    EXPECT_TRUE(C.Link(node, 1, gate, 1) && C.Link(node, 2, out, 1));
    Names[out] = name;
  }

  TFanOut(const std::string& layout, bool startHandler) {
    const int32_t in = C.AddInPort();
    const int32_t hub = C.AddNode(static_cast<int32_t>(layout.size()) + 1);
    EXPECT_TRUE(C.Link(hub, 1, in, 1));
    int32_t shared = 0;
    int32_t sharedPin = 2;
    int32_t preset = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
      const int32_t pin = static_cast<int32_t>(i) + 2;
      const std::string index(1, static_cast<char>('0' + i));
      int32_t gate = 0;
      int32_t gatePin = 2;
      if (layout[i] == 'O') {
        const int32_t out = C.AddOutPort();
        Names[out] = "o" + index;
        EXPECT_TRUE(C.Link(hub, pin, out, 1));
        continue;
      }
      if (layout[i] == 'G') {
        gate = C.AddGate(TGateKind::BUFFER, 1);
        Watch(gate, "g" + index);
      } else if (layout[i] == 'A') {
        if (shared == 0) {
          shared = C.AddGate(TGateKind::OR, 2);
          Watch(shared, "a");
        }
        gate = shared;
        gatePin = sharedPin++;
      } else {
        preset = gate = C.AddGate(TGateKind::AND, 2);
        Watch(gate, "x" + index);
      }
      C.SetDelay(gate, TDelayType::Rise, 10);
      C.SetDelay(gate, TDelayType::Fall, 10);
      EXPECT_TRUE(C.Link(hub, pin, gate, gatePin));
    }
    C.OnOutPortChange = [this](TKernelCircuit& s, int32_t id, int32_t, TLogicState v) {
      Trace += std::to_string(s.GetNow()) + ":" + Names[id] + "=" + std::to_string(LogicStateCode(v)) + " ";
    };
    if (startHandler) {
      C.OnStartSwitching = [this](TKernelCircuit& s, int32_t id) {
        Trace += std::to_string(s.GetNow()) + ":" + Names[id] + "+ ";
      };
    }
    C.Reset();
    if (preset != 0) {
      EXPECT_TRUE(C.PostEvent(TMessageKind::InputChanged, preset, TLogicState::High, 3, 0));
    }
    C.SetInput(1, TLogicState::High, 0);
    while (!C.IsQueueEmpty()) C.Step();
  }
};

TEST(KernelDelivery, ASettlingNetReachesItsGatesInTheQueuesOrder) {
  // The net's changes for gates come out newest first after every change
  // posted later for now (the ports); the gates evaluate last queued first,
  // a gate with two changes once after both, a gate queued before the net
  // settled in its old place.  Their own changes at 10 come out in the
  // opposite order of evaluation.  With a start handler the gates evaluate
  // in the same order, which the handler shows.
  struct TCase {
    const char* Layout;
    bool StartHandler;
    const char* Trace;
  };
  const TCase cases[] = {
      {"GGG", false, "10:g2=1 10:g1=1 10:g0=1 "},
      {"GGG", true, "0:g0+ 0:g1+ 0:g2+ 10:g2=1 10:g1=1 10:g0=1 "},
      {"GOG", false, "0:o1=1 10:g2=1 10:g0=1 "},
      {"GOG", true, "0:o1=1 0:g0+ 0:g2+ 10:g2=1 10:g0=1 "},
      {"OGG", false, "0:o0=1 10:g2=1 10:g1=1 "},
      {"OGG", true, "0:o0=1 0:g1+ 0:g2+ 10:g2=1 10:g1=1 "},
      {"GGO", false, "0:o2=1 10:g1=1 10:g0=1 "},
      {"GGO", true, "0:o2=1 0:g0+ 0:g1+ 10:g1=1 10:g0=1 "},
      {"GAGA", false, "10:a=1 10:g2=1 10:g0=1 "},
      {"GAGA", true, "0:g0+ 0:g2+ 0:a+ 10:a=1 10:g2=1 10:g0=1 "},
      {"AGGA", false, "10:a=1 10:g2=1 10:g1=1 "},
      {"AGGA", true, "0:g1+ 0:g2+ 0:a+ 10:a=1 10:g2=1 10:g1=1 "},
      {"GXG", false, "10:x1=1 10:g2=1 10:g0=1 "},
      {"GXG", true, "0:g0+ 0:g2+ 0:x1+ 10:x1=1 10:g2=1 10:g0=1 "},
      {"XGOG", false, "0:o2=1 10:x0=1 10:g3=1 10:g1=1 "},
      {"XGOG", true, "0:o2=1 0:g1+ 0:g3+ 0:x0+ 10:x0=1 10:g3=1 10:g1=1 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Layout) + (c.StartHandler ? " with a start handler" : ""));
    TFanOut f(c.Layout, c.StartHandler);
    EXPECT_EQ(f.Trace, c.Trace);
  }
}

TEST(KernelDelivery, ANetLinkedToAPinItsGateRefusedRaisesTheRangeError) {
  // Relinking a net's reader to a pin the gate lacks leaves the net's side
  // linked; when the net settles, the gate refuses the change as the queue
  // would have it deliver.
  TKernelCircuit c;
  const int32_t in = c.AddInPort();
  const int32_t hub = c.AddNode(2);
  const int32_t gate = c.AddGate(TGateKind::BUFFER, 1);
  ASSERT_TRUE(c.Link(hub, 1, in, 1));
  ASSERT_TRUE(c.Link(hub, 2, gate, 2));
  ASSERT_FALSE(c.Link(hub, 2, gate, 7));
  c.Reset();
  c.SetInput(1, TLogicState::High, 0);
  EXPECT_THROW(
      {
        while (!c.IsQueueEmpty()) c.Step();
      },
      ERangeError);
}

TEST(KernelDelivery, AGateInputTwoNetsPointAtTakesTheirChangesInTheQueuesOrder) {
  // Linking a second net to a buffer's input leaves the first net's side
  // pointing at it too.  Both nets change at 0 and again at 20 to opposite
  // levels; the input ends on what the plain queue delivers last, whichever
  // net the buffer itself names.
  for (const bool firstKept : {false, true}) {
    SCOPED_TRACE(firstKept ? "the buffer names the first net" : "the buffer names the second net");
    TKernelCircuit c;
    const int32_t in1 = c.AddInPort();
    const int32_t in2 = c.AddInPort();
    const int32_t first = c.AddNode(2);
    const int32_t second = c.AddNode(2);
    const int32_t buffer = c.AddGate(TGateKind::BUFFER, 1);
    const int32_t watch = c.AddNode(2);
    const int32_t out = c.AddOutPort();
    c.SetDelay(buffer, TDelayType::Rise, 10);
    c.SetDelay(buffer, TDelayType::Fall, 10);
    ASSERT_TRUE(c.Link(first, 1, in1, 1) && c.Link(second, 1, in2, 1));
    if (firstKept) {
      ASSERT_TRUE(c.Link(second, 2, buffer, 2) && c.Link(first, 2, buffer, 2));
    } else {
      ASSERT_TRUE(c.Link(first, 2, buffer, 2) && c.Link(second, 2, buffer, 2));
    }
    ASSERT_TRUE(c.Link(watch, 1, buffer, 1) && c.Link(watch, 2, out, 1));
    std::string trace;
    c.OnOutPortChange = [&trace](TKernelCircuit& s, int32_t, int32_t, TLogicState v) {
      trace += std::to_string(s.GetNow()) + "=" + std::to_string(LogicStateCode(v)) + " ";
    };
    c.Reset();
    c.SetInput(1, TLogicState::High, 0);
    c.SetInput(2, TLogicState::Low, 0);
    c.SetInput(1, TLogicState::Low, 20);
    c.SetInput(2, TLogicState::High, 20);
    while (!c.IsQueueEmpty()) c.Step();
    EXPECT_EQ(trace, "10=1 30=0 ");
    EXPECT_EQ(c.Component(buffer)->GetPinValue(2), TLogicState::Low);
  }
}

}  // namespace
