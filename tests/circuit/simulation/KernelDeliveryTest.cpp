// The event manager's short cuts for gates and nodes keep the order of the
// plain queue: a gate's output change reaches the node of its net at once
// only where nothing else could come out of the queue first, and two-pin
// nets settle alike whichever of their pins drives.

#include <gtest/gtest.h>

#include "Gates.h"
#include "KernelTestKit.h"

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
    Gate = B.C.AddGate(gkBUFFER, 1);
    B.C.SetDelay(Gate, dtRise, 100);
    B.C.SetDelay(Gate, dtFall, 100);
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
    n.B.C.OnEndSwitching = [&](TheCircuit& s, int32_t id) {
      ++ends;
      if (id == n.Gate && c.PostPin != 0) {
        EXPECT_TRUE(s.PostEvent(mkInputChanged, n.Node, lsLOW, c.PostPin, s.GetNow()));
      }
    };
    n.B.C.Reset();
    n.B.Set(n.Port, lsHIGH, 0);
    n.B.Settle();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(n.B.C.Component(n.Node)->GetPinValue(1), lsHIGH);
    EXPECT_EQ(n.B.Changes(n.Out), (std::vector<TSeen>{{100, lsHIGH}}));
    EXPECT_EQ(n.B.C.GetNow(), 100);
  }
}

TEST(KernelDelivery, ChangesPostedForNowBeforeTheGateFallsDueStayBehindIt) {
  // An event for the node's driver pin queued for time 100 before the gate's
  // change was scheduled is older, so it comes out after the gate's change
  // and its level is the one the node settles on.
  TBufferNet n;
  n.B.C.Reset();
  ASSERT_TRUE(n.B.C.PostEvent(mkInputChanged, n.Node, lsLOW, 1, 100));
  n.B.Set(n.Port, lsHIGH, 0);
  n.B.Settle();
  EXPECT_EQ(n.B.C.Component(n.Node)->GetPinValue(1), lsLOW);
  EXPECT_EQ(n.B.Value(n.Out), lsLOW);
  // The gate's own output pin keeps the value it delivered.
  EXPECT_EQ(n.B.C.Component(n.Gate)->GetPinValue(1), lsHIGH);
}

TEST(KernelDelivery, TwoPinNetsSettleWhicheverPinDrives) {
  // A chain port -> NOT -> node -> NOT -> node -> out, the nodes linked with
  // the driver on pin 1 or on pin 2.
  for (const bool driverFirst : {true, false}) {
    SCOPED_TRACE(driverFirst ? "driver on pin 1" : "driver on pin 2");
    TKernelBench b;
    const int32_t first = b.C.AddGate(gkNOT, 1);
    const int32_t second = b.C.AddGate(gkNOT, 1);
    const int32_t port = b.Drive(first, 2);
    const int32_t out = b.C.AddOutPort();
    const int32_t from[] = {first, second};
    const int32_t to[] = {second, out};
    const int32_t toPin[] = {2, 1};
    for (int k = 0; k < 2; ++k) {
      const int32_t node = b.C.AddNode(2);
      b.C.SetDelay(from[k], dtRise, 30);
      b.C.SetDelay(from[k], dtFall, 20);
      ASSERT_TRUE(b.C.Link(node, driverFirst ? 1 : 2, from[k], 1));
      ASSERT_TRUE(b.C.Link(node, driverFirst ? 2 : 1, to[k], toPin[k]));
    }
    b.C.Reset();
    b.Set(port, lsHIGH, 0);
    b.Set(port, lsLOW, 100);
    b.Settle();
    // HIGH in: the first falls at 20, the second rises at 50; LOW in at 100:
    // the first rises at 130, the second falls at 150.
    EXPECT_EQ(b.Changes(out), (std::vector<TSeen>{{50, lsHIGH}, {150, lsLOW}}));
    EXPECT_FALSE(b.C.Component(first)->IsSwitching());
    EXPECT_FALSE(b.C.Component(second)->IsSwitching());
  }
}

}  // namespace
