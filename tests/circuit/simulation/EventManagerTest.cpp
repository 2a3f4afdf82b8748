// Kernel vocabulary, the two lists, event ordering and the time step.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/EventManager.h"
#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"

using namespace zelk;
using kernel_test::TKernelBench;
using kernel_test::TSeen;

// InvertValue and NotValue differ in one row: InvertValue lets HighZ through, while NotValue, like
// BufferValue, turns it into Unknown. A caller that swaps one for the other would change what an
// open line yields.
TEST(KernelValues, ValueFunctionsFollowTheirTables) {
  struct TRowType {
    TLogicState In, Invert, Not, Buffer;
  };
  const TRowType rows[] = {
      {TLogicState::Low, TLogicState::High, TLogicState::High, TLogicState::Low},
      {TLogicState::High, TLogicState::Low, TLogicState::Low, TLogicState::High},
      {TLogicState::HighZ, TLogicState::HighZ, TLogicState::Unknown, TLogicState::Unknown},
      {TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown},
  };
  for (const TRowType& r : rows) {
    EXPECT_EQ(InvertValue(r.In), r.Invert) << int(r.In);
    EXPECT_EQ(NotValue(r.In), r.Not) << int(r.In);
    EXPECT_EQ(BufferValue(r.In), r.Buffer) << int(r.In);
  }
  // A value outside the four table rows throws instead of mapping to Unknown, whether it is the
  // Error enumerator or a number cast to the type.
  EXPECT_THROW(NotValue(TLogicState::Error), ERangeError);
  EXPECT_THROW(InvertValue(static_cast<TLogicState>(9)), ERangeError);
}

// The texts are compared character for character, so a change in wording, spacing or the place of
// a \r has to be made here as well.
TEST(KernelValues, WarningTextsJoinTheirLinesWithCarriageReturns) {
  EXPECT_EQ(RunningErrorText(TRunningError::InvalidClear), "Invalid CLEAR signal (Unknown or High Z)");
  EXPECT_EQ(RunningErrorText(TRunningError::InvalidForward), "Invalid UP signal (Unknown or High Z).");
  EXPECT_EQ(RunningErrorText(TRunningError::MoreOutputsToNode),
            "More Outputs active on the same line.\rThe signal are different, this is an error.\r"
            "The value is set to Unknown, and depend from logic used.");
  EXPECT_EQ(RunningErrorText(TRunningError::MoreUnknownOutputsToNode),
            "More Outputs active on the same line.\rOne or more signal are Unknown, in real life a probable\r"
            "non-deterministic malfunction can occour.");
  EXPECT_EQ(RunningErrorName(TRunningError::MoreLowOutputsToNode), "reMORE_LOW_OUTPUTS_TO_NODE");
  EXPECT_THROW(RunningErrorText(16), ERangeError);
  // NoEventTime is the largest 64-bit integer, so no event time can lie beyond it. NeverTime is
  // -(2^31 - 1), well inside the 64-bit range and not its minimum.
  EXPECT_EQ(NoEventTime, 9223372036854775807LL);
  EXPECT_EQ(NeverTime, -2147483647LL);
}

TEST(KernelLists, SortedListPutsNewItemsBeforeEqualOnes) {
  TSortedList list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.PopFirst(), nullptr);
  // This has to come before the first insert, because the flag is fixed once the list holds items.
  // Without it c would be refused, as its time 5 equals that of a.
  EXPECT_TRUE(list.SetDuplicates(true));
  auto* a = new TEventKind(TMessageKind::InputChanged, TLogicState::Low, 1, nullptr, 5);
  auto* b = new TEventKind(TMessageKind::InputChanged, TLogicState::Low, 2, nullptr, 3);
  auto* c = new TEventKind(TMessageKind::InputChanged, TLogicState::Low, 3, nullptr, 5);
  EXPECT_TRUE(list.Insert(a));
  EXPECT_TRUE(list.Insert(b));
  EXPECT_TRUE(list.Insert(c));
  EXPECT_EQ(list.Count(), 3);
  // A list that holds items keeps its duplicates flag.
  EXPECT_TRUE(list.SetDuplicates(false));
  // Times 5, 3, 5 went in as a, b, c. The scan gives b (3), then c before a, since the later
  // insert goes ahead of its equal. Past the end ScanNext keeps returning null.
  EXPECT_EQ(list.ScanFirst(), b);
  EXPECT_EQ(list.ScanNext(), c);
  EXPECT_EQ(list.ScanNext(), a);
  EXPECT_EQ(list.ScanNext(), nullptr);
  EXPECT_EQ(list.ScanNext(), nullptr);
  // PopFirst hands the item over to the caller, so b is deleted by hand. ClearAndFree then deletes
  // a and c, which are still in the list.
  EXPECT_EQ(list.PopFirst(), b);
  delete b;
  EXPECT_TRUE(list.ClearAndFree());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.Count(), 0);
}

TEST(KernelLists, ComponentListsRefuseDuplicatesAndPopNewestFirst) {
  // n1again shares id 1 with n1 but is another object with another second argument, so its refusal
  // below shows that components are compared by id, not by address.
  TKernelNode n1(1, 2), n2(2, 2), n1again(1, 3), n3(3, 1);
  TSortedList sorted;
  EXPECT_TRUE(sorted.Insert(&n2));
  EXPECT_TRUE(sorted.Insert(&n3));
  EXPECT_TRUE(sorted.Insert(&n1));
  EXPECT_FALSE(sorted.Insert(&n1again));
  EXPECT_EQ(sorted.Count(), 3);
  // The inserts came as 2, 3, 1, but the scan runs by rising id.
  EXPECT_EQ(sorted.ScanFirst(), &n1);
  EXPECT_EQ(sorted.ScanNext(), &n2);
  // Clear only drops the pointers. These nodes live on the stack and are used again below, so
  // ClearAndFree would be wrong here.
  sorted.Clear();

  // This list keeps no sort order: it is a stack that refuses an equal id. The refused n1again
  // leaves the order alone, so n2 comes out before n1, and popping the empty list gives null.
  TPointerList eval;
  EXPECT_TRUE(eval.Add(&n1));
  EXPECT_TRUE(eval.Add(&n2));
  EXPECT_FALSE(eval.Add(&n1again));
  EXPECT_EQ(eval.Count(), 2);
  EXPECT_EQ(eval.Pop(), &n2);
  EXPECT_EQ(eval.Pop(), &n1);
  EXPECT_EQ(eval.Pop(), nullptr);
}

TEST(KernelEvents, CompareByTimeAndKeyOnTheLowWord) {
  const TEventKind early(TMessageKind::InputChanged, TLogicState::Low, 1, nullptr, 100);
  const TEventKind late(TMessageKind::ChangeOutput, TLogicState::High, 2, nullptr, 200);
  const TEventKind same(TMessageKind::Evaluate, TLogicState::HighZ, 3, nullptr, 100);
  TKernelNode node(1, 1);
  // Only the time counts: early and same differ in kind, level and pin, yet are equal because both
  // are due at 100. Against a component that is not an event, both IsEqual and IsLess answer
  // false.
  EXPECT_TRUE(early.IsLess(&late));
  EXPECT_TRUE(late.IsGreater(&early));
  EXPECT_TRUE(early.IsEqual(&same));
  EXPECT_FALSE(early.IsEqual(&node));
  EXPECT_FALSE(early.IsLess(&node));
  EXPECT_EQ(early.Key(), 100);
  // Key returns the time only if it fits the low 32 bits. Cutting 2^32 down would give 0 and
  // collide with a real time 0, so it throws, and so does a negative time.
  EXPECT_THROW(TEventKind(TMessageKind::InputChanged, TLogicState::Low, 1, nullptr, int64_t{1} << 32).Key(),
               ERangeError);
  EXPECT_THROW(TEventKind(TMessageKind::InputChanged, TLogicState::Low, 1, nullptr, -1).Key(), ERangeError);

  // A trace line holds time, target id and pin; only the input change adds the level. An unknown
  // kind prints its time and a fixed text, with no separator between them.
  std::ostringstream out;
  TEventKind(TMessageKind::InputChanged, TLogicState::HighZ, 4, &node, 7).DumpTrace(TTraceStyle::Full, out);
  TEventKind(TMessageKind::Evaluate, TLogicState::Low, 0, &node, 8).DumpTrace(TTraceStyle::Full, out);
  TEventKind(static_cast<TMessageKind>(9), TLogicState::Low, 0, &node, 9).DumpTrace(TTraceStyle::Full, out);
  EXPECT_EQ(out.str(), "7 - Input Changed of #1 -> 4 to HiZ\n8 - EVAL of #1 -> 0\n9Messagio sconosciuto\n");
}

namespace {

// Records what the event manager tells it.
class TRecorder : public TKernelComponent {
 public:
  // The log is held by reference and must outlive the recorder. Several recorders can share one
  // log, which is how the tests see the order of messages across components.
  TRecorder(int32_t id, bool node, std::vector<std::string>& log) : TKernelComponent(id, 4), Node(node), Log(log) {}
  using TKernelComponent::HandleMessage;
  // Entries read "1 eval" or "1 pin2=0", the last figure being the numeric value of the level. The
  // result is true for an input change alone, and in the tests below an evaluation follows such
  // deliveries.
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override {
    Log.push_back(std::to_string(Id) + (kind == TMessageKind::Evaluate ? " eval"
                                                                       : " pin" + std::to_string(pin) + "=" +
                                                                             std::to_string(static_cast<int>(value))));
    // The entry is logged before the callback runs, so it is there even if the callback throws.
    // The check for an empty callback is needed because calling an empty std::function throws.
    if (kind == TMessageKind::Evaluate && OnEvaluate) OnEvaluate();
    return kind == TMessageKind::InputChanged;
  }
  // The category decides whether the recorder is evaluated among the nodes or later among the
  // devices.
  TKernelCategory Category() const override { return Node ? TKernelCategory::Node : TKernelCategory::Gate; }
  std::function<void()> OnEvaluate;

 private:
  bool Node;
  std::vector<std::string>& Log;
};

}  // namespace

TEST(EventManagerTest, DeliversEqualTimesNewestFirstAndMovesNowOnlyWithEvents) {
  TEventManager mgr;
  std::vector<std::string> log;
  TRecorder r(1, false, log);
  // A step with nothing queued still succeeds and leaves Now at 0.
  EXPECT_TRUE(mgr.Step());
  EXPECT_EQ(mgr.GetNow(), 0);
  EXPECT_EQ(mgr.NextEventTime(), NoEventTime);
  EXPECT_EQ(mgr.PopEvent(), nullptr);

  mgr.PostEvent(std::make_unique<TEventKind>(TMessageKind::InputChanged, TLogicState::Low, 1, &r, 5));
  mgr.PostEvent(std::make_unique<TEventKind>(TMessageKind::InputChanged, TLogicState::Low, 2, &r, 3));
  mgr.PostEvent(std::make_unique<TEventKind>(TMessageKind::InputChanged, TLogicState::Low, 3, &r, 5));
  mgr.PostEvent(
      std::make_unique<TEventKind>(TMessageKind::InputChanged, TLogicState::Low, 0, &r, 5));  // pin 0: dropped
  mgr.PostEvent(
      std::make_unique<TEventKind>(TMessageKind::InputChanged, TLogicState::Low, 4, nullptr, 5));  // no target: dropped
  EXPECT_EQ(mgr.NextEventTime(), 3);
  EXPECT_TRUE(mgr.Step());
  EXPECT_EQ(mgr.GetNow(), 3);
  EXPECT_TRUE(mgr.Step());
  EXPECT_EQ(mgr.GetNow(), 5);
  EXPECT_TRUE(mgr.IsQueueEmpty());
  // The first step handles time 3 alone. At time 5 pin 3 was posted after pin 1 and so arrives
  // first, and one evaluation serves both. The two dropped events leave no entry.
  const std::vector<std::string> expected = {"1 pin2=0", "1 eval", "1 pin3=0", "1 pin1=0", "1 eval"};
  EXPECT_EQ(log, expected);

  // PopEvent hands events out in the same order.
  for (int pin : {1, 2, 3}) mgr.Post(10, &r, TMessageKind::InputChanged, pin, TLogicState::High);
  // Posted last but due at 9, pin 4 is popped first: time decides before the order of posting.
  mgr.Post(9, &r, TMessageKind::ChangeOutput, 4, TLogicState::HighZ);
  std::vector<int> order;
  while (auto e = mgr.PopEvent()) order.push_back(e->GetPin());
  EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1}));

  mgr.Post(50, &r, TMessageKind::InputChanged, 1, TLogicState::High);
  // Clear drops the pending event and also sets Now, which the steps had moved to 5, back to 0.
  mgr.Clear();
  EXPECT_TRUE(mgr.IsQueueEmpty());
  EXPECT_EQ(mgr.GetNow(), 0);
}

// Events of one time come out newest first however many other times are
// pending between them, and an event posted into the past moves Now back.
TEST(EventManagerTest, OrderHoldsAcrossManyPendingTimes) {
  TEventManager mgr;
  std::vector<std::string> log;
  TRecorder r(1, false, log);
  // The distinct times run from 1097 to 98000, all before 500000, and are posted in turn with the
  // shared one. Their negative pins encode the time: pin -3 belongs to 1000 + 97 * 3 = 1291.
  for (int i = 1; i <= 1000; ++i) {
    mgr.Post(500000, &r, TMessageKind::InputChanged, i, TLogicState::Low);
    mgr.Post(1000 + 97 * i, &r, TMessageKind::InputChanged, -i, TLogicState::Low);
  }
  EXPECT_EQ(mgr.QueueSize(), 2000u);
  TKernelTime last = -1;
  int expectedPin = 1000;
  int earlier = 0;
  while (auto e = mgr.PopEvent()) {
    ASSERT_GE(e->GetTime(), last);
    last = e->GetTime();
    if (e->GetTime() == 500000) {
      ASSERT_EQ(e->GetPin(), expectedPin--);
    } else {
      ++earlier;
      ASSERT_EQ(e->GetTime(), 1000 - 97 * e->GetPin());
    }
  }
  EXPECT_EQ(expectedPin, 0);
  EXPECT_EQ(earlier, 1000);

  mgr.Post(10, &r, TMessageKind::InputChanged, 1, TLogicState::Low);
  mgr.Step();
  // Now is already 10 here. The event for 5 is neither dropped nor raised to the present.
  mgr.Post(5, &r, TMessageKind::InputChanged, 2, TLogicState::Low);
  EXPECT_EQ(mgr.NextEventTime(), 5);
  mgr.Step();
  EXPECT_EQ(mgr.GetNow(), 5);
}

// Within one step: every due event first, then the nodes (last activated
// first), then the devices, and a device activated twice evaluates once.
TEST(EventManagerTest, SettlesNodesBeforeDevicesEvaluate) {
  TEventManager mgr;
  std::vector<std::string> log;
  TRecorder dev1(1, false, log), dev2(2, false, log), node3(3, true, log), node4(4, true, log);
  // Node 3, when it evaluates, drives device 2 at the current time.
  node3.OnEvaluate = [&] { mgr.Post(mgr.GetNow(), &dev2, TMessageKind::InputChanged, 2, TLogicState::High); };
  mgr.Post(7, &dev1, TMessageKind::InputChanged, 1, TLogicState::Low);
  mgr.Post(7, &node3, TMessageKind::InputChanged, 1, TLogicState::Low);
  mgr.Post(7, &dev2, TMessageKind::InputChanged, 1, TLogicState::Low);
  mgr.Post(7, &node4, TMessageKind::InputChanged, 1, TLogicState::Low);
  mgr.Post(7, &dev1, TMessageKind::InputChanged, 2, TLogicState::Low);
  mgr.Step();
  // Deliveries activate device 1, node 4, device 2 and node 3 in that order. Node 3 therefore
  // evaluates first, and the input it posts for the same time reaches device 2 before any device
  // evaluates.
  const std::vector<std::string> expected = {
      "1 pin2=0", "4 pin1=0", "2 pin1=0", "3 pin1=0", "1 pin1=0",  // newest first
      "3 eval",   "4 eval",                                        // nodes, last activated first
      "2 pin2=1",                                                  // the node's output arrives
      "2 eval",   "1 eval",                                        // devices, each once
  };
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(mgr.IsQueueEmpty());
}

// Input port -> node -> NOT gate (10 ps) -> node -> output port.
TEST(EventManagerTest, WorkedExampleThroughAnInverter) {
  TKernelBench b;
  const int32_t gate = b.C.AddGate(TGateKind::NOT, 1);
  const int32_t port = b.Drive(gate, 2);
  const int32_t probe = b.Probe(gate, 1);
  b.C.Reset();
  b.Set(port, TLogicState::High, 0);
  // The first step carries the level through port and node to the gate, all at time 0, since only
  // the gate has a delay. Its output is merely scheduled for 10, so the probe has seen nothing
  // yet.
  b.C.Step();
  EXPECT_EQ(b.C.GetNow(), 0);
  EXPECT_EQ(b.C.NextEventTime(), 10);
  EXPECT_TRUE(b.Seen[probe].empty());
  b.C.Step();
  EXPECT_EQ(b.C.GetNow(), 10);
  EXPECT_TRUE(b.C.IsQueueEmpty());
  EXPECT_EQ(b.Seen[probe], (std::vector<TSeen>{{10, TLogicState::Low}}));
}

TEST(EventManagerTest, AFailingHandlerLeavesTheManagerUsable) {
  TEventManager mgr;
  std::vector<std::string> log;
  TRecorder dev(1, false, log);
  bool fail = true;
  dev.OnEvaluate = [&] {
    if (fail) throw std::runtime_error("device failed");
  };
  mgr.Post(1, &dev, TMessageKind::InputChanged, 1, TLogicState::Low);
  EXPECT_THROW(mgr.Step(), std::runtime_error);
  fail = false;
  log.clear();
  // The expected log holds exactly one evaluation, so the step that threw leaves no second one
  // behind for the device.
  mgr.Post(2, &dev, TMessageKind::InputChanged, 1, TLogicState::Low);
  mgr.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"1 pin1=0", "1 eval"}));
}
