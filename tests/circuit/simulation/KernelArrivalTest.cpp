// Nets of two pins between gates settle as their driver's change arrives
// when the circuit has no handlers.  Nothing may tell: every case runs the
// same network with that switched on and off and compares, after every
// step, every pin, gate and node and the queue, and at the end the order
// of the events still queued.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/FlipFlops.h"
#include "circuit/simulation/Gates.h"

namespace {

using namespace zelk;

// Everything a component shows, one line per component.
std::string Snapshot(TKernelCircuit& c) {
  std::ostringstream out;
  out << "now " << c.GetNow() << " next " << c.NextEventTime() << " queued " << c.Manager().QueueSize() << "\n";
  for (int32_t id = 1; id <= c.ComponentCount(); ++id) {
    TKernelComponent* comp = c.Component(id);
    out << "#" << id << " p" << comp->GetPendingChanges();
    for (int32_t pin = 1; pin <= comp->GetPinCount(); ++pin) {
      const TPinType& p = comp->PinRecord(pin);
      out << " " << int(p.Value) << "/" << int(p.Scheduled) << "@" << p.LastChange;
    }
    if (comp->Category() == TKernelCategory::Gate) {
      const auto* g = static_cast<const TLogicGate*>(comp);
      out << " g" << int(g->GetLastValue()) << "@" << g->GetLastTime() << "(" << g->GetCancelFrom() << ","
          << g->GetCancelTo() << ")";
    } else if (comp->Category() == TKernelCategory::Node) {
      out << " s" << int(static_cast<const TKernelNode*>(comp)->GetState());
    }
    out << "\n";
  }
  return out.str();
}

// The events still queued, in the order they come out.
std::string Drain(TKernelCircuit& c) {
  std::ostringstream out;
  while (auto e = c.Manager().PopEvent()) {
    out << e->GetTime() << ":" << (e->GetTarget() ? e->GetTarget()->GetId() : 0) << "." << int(e->GetKind()) << "."
        << e->GetPin() << "=" << int(e->GetValue()) << " ";
  }
  return out.str();
}

// Builds a network into a circuit, then runs it; Poke may post or relink
// before a given step.
struct TScenario {
  const char* Name;
  std::function<void(TKernelCircuit&)> Build;
  int Steps;
  std::function<void(TKernelCircuit&, int step)> Poke;
};

// Runs the scenario both ways and compares step by step; then, for cuts
// along the run, runs both again up to the cut and compares the order of
// the queued events (which the order of evaluations decides).
void RunBothWays(const TScenario& s) {
  SCOPED_TRACE(s.Name);
  auto run = [&s](TKernelCircuit& c, int steps, std::vector<std::string>* seen) {
    s.Build(c);
    for (int step = 0; step < steps; ++step) {
      if (s.Poke) s.Poke(c, step);
      if (c.IsQueueEmpty()) break;
      c.Step();
      if (seen != nullptr) seen->push_back(Snapshot(c));
    }
  };
  std::vector<std::string> on, off;
  {
    TKernelCircuit a, b;
    b.Manager().SettleNetsOnArrival = false;
    run(a, s.Steps, &on);
    run(b, s.Steps, &off);
  }
  ASSERT_EQ(on.size(), off.size());
  for (size_t i = 0; i < on.size(); ++i) ASSERT_EQ(on[i], off[i]) << "after step " << i;
  const int every = s.Steps <= 60 ? 1 : 7;
  for (int cut = 1; cut <= static_cast<int>(on.size()); cut += every) {
    TKernelCircuit a, b;
    b.Manager().SettleNetsOnArrival = false;
    run(a, cut, nullptr);
    run(b, cut, nullptr);
    ASSERT_EQ(Drain(a), Drain(b)) << "queued after step " << cut - 1;
  }
}

// A ring of NOT gates (and a NAND enabling it), each output on a net of
// two pins.  Dense: every stage starts LOW and all switch together.
void Ring(TKernelCircuit& c, int stages, bool dense, TKernelTime rise, TKernelTime fall) {
  const int32_t port = c.AddInPort();
  std::vector<int32_t> gates;
  for (int i = 0; i < stages; ++i) {
    gates.push_back(i == 0 ? c.AddGate(TGateKind::NAND, 2) : c.AddGate(TGateKind::NOT, 1));
    c.SetDelay(gates.back(), TDelayType::Rise, rise);
    c.SetDelay(gates.back(), TDelayType::Fall, fall);
  }
  const int32_t enable = c.AddNode(2);
  EXPECT_TRUE(c.Link(enable, 1, port, 1) && c.Link(enable, 2, gates[0], 3));
  for (int i = 0; i < stages; ++i) {
    const int32_t node = c.AddNode(2);
    EXPECT_TRUE(c.Link(node, 1, gates[size_t(i)], 1) && c.Link(node, 2, gates[size_t((i + 1) % stages)], 2));
  }
  c.Reset();
  c.SetInput(1, TLogicState::High, 0);
  if (dense) {
    for (int32_t g : gates) c.PostEvent(TMessageKind::ChangeOutput, g, TLogicState::Low, 1, 0);
  }
}

// Random gates of up to three inputs, their outputs on nets read by one
// gate (most), several gates, an output port or nothing, some inputs from
// input ports that change at random times, a flip-flop clocked by one net.
void RandomNetwork(TKernelCircuit& c, unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int gates = 24;
  const int ports = 3;
  struct TIn {
    int32_t Gate;
    int32_t Pin;
  };
  std::vector<int32_t> gate;
  std::vector<TIn> inputs;
  const TGateKind kinds[] = {TGateKind::NOT, TGateKind::BUFFER, TGateKind::NAND, TGateKind::NOR,
                             TGateKind::AND, TGateKind::OR,     TGateKind::EXOR};
  for (int i = 0; i < gates; ++i) {
    const TGateKind kind = kinds[pick(7)];
    const int32_t n = kind == TGateKind::NOT || kind == TGateKind::BUFFER ? 1 : 2 + pick(2);
    gate.push_back(c.AddGate(kind, n));
    c.SetDelay(gate.back(), TDelayType::Rise, 10 * (1 + pick(4)));
    c.SetDelay(gate.back(), TDelayType::Fall, 10 * (1 + pick(4)));
    for (int32_t k = 0; k < n; ++k) inputs.push_back({gate.back(), 2 + k});
  }
  std::shuffle(inputs.begin(), inputs.end(), rng);
  const int32_t ff = c.AddFlipFlop(TFlipFlopFunction::T, TFlipFlopTrigger::Rising);
  size_t next = 0;
  // Port nets first, then each gate's net takes the next readers.
  std::vector<int32_t> drivers;
  for (int i = 0; i < ports; ++i) drivers.push_back(-c.AddInPort());
  for (int32_t g : gate) drivers.push_back(g);
  for (size_t d = 0; d < drivers.size(); ++d) {
    int readers = pick(10) < 7 ? 1 : pick(3) == 0 ? 0 : 2 + pick(2);
    if (next + size_t(readers) > inputs.size()) readers = static_cast<int>(inputs.size() - next);
    const bool toPort = readers == 0 && pick(2) == 0;
    const bool toFlipFlop = d == drivers.size() - 1;
    const int32_t node = c.AddNode(1 + readers + (toPort ? 1 : 0) + (toFlipFlop ? 1 : 0));
    int32_t pin = 1;
    EXPECT_TRUE(c.Link(node, pin++, drivers[d] < 0 ? -drivers[d] : drivers[d], 1));
    for (int r = 0; r < readers; ++r, ++next) {
      EXPECT_TRUE(c.Link(node, pin++, inputs[next].Gate, inputs[next].Pin));
    }
    if (toPort) {
      EXPECT_TRUE(c.Link(node, pin++, c.AddOutPort(), 1));
    }
    if (toFlipFlop) {
      EXPECT_TRUE(c.Link(node, pin++, ff, 2));
    }
  }
  c.Reset();
  for (int t = 0; t < 12; ++t)
    for (int32_t p = 1; p <= ports; ++p)
      c.SetInput(p, pick(2) == 0 ? TLogicState::Low : TLogicState::High, 35 * t + 5 * pick(3));
}

TEST(KernelArrival, NetsSettledOnArrivalLeaveEveryStateAndTheQueueAsInTheSettlingPhase) {
  const TScenario cases[] = {
      {"ring, one edge", [](TKernelCircuit& c) { Ring(c, 7, false, 50, 40); }, 200, nullptr},
      {"ring, every stage switching", [](TKernelCircuit& c) { Ring(c, 9, true, 50, 40); }, 60, nullptr},
      {"ring, every stage switching, equal delays", [](TKernelCircuit& c) { Ring(c, 9, true, 30, 30); }, 60, nullptr},
      {"ring, pulses shorter than the delays",
       [](TKernelCircuit& c) {
         Ring(c, 5, true, 70, 20);
         for (int t = 1; t < 20; ++t) c.SetInput(1, t % 2 ? TLogicState::Low : TLogicState::High, 15 * t);
       },
       150, nullptr},
      {"two nets settled on arrival into one gate at one time",
       [](TKernelCircuit& c) {
         // Both inputs of the EXOR flip together: it must be evaluated
         // once, after both nets settled, and never switch.
         const int32_t in = c.AddInPort();
         const int32_t a = c.AddGate(TGateKind::NOT, 1);
         const int32_t b = c.AddGate(TGateKind::NOT, 1);
         const int32_t x = c.AddGate(TGateKind::EXOR, 2);
         const int32_t hub = c.AddNode(3);
         EXPECT_TRUE(c.Link(hub, 1, in, 1) && c.Link(hub, 2, a, 2) && c.Link(hub, 3, b, 2));
         const int32_t netA = c.AddNode(2);
         const int32_t netB = c.AddNode(2);
         EXPECT_TRUE(c.Link(netA, 1, a, 1) && c.Link(netA, 2, x, 2));
         EXPECT_TRUE(c.Link(netB, 1, b, 1) && c.Link(netB, 2, x, 3));
         const int32_t out = c.AddNode(2);
         EXPECT_TRUE(c.Link(out, 1, x, 1) && c.Link(out, 2, c.AddOutPort(), 1));
         for (int32_t g : {a, b, x}) {
           c.SetDelay(g, TDelayType::Rise, 20);
           c.SetDelay(g, TDelayType::Fall, 20);
         }
         c.Reset();
         for (int t = 0; t < 6; ++t) c.SetInput(1, t % 2 ? TLogicState::Low : TLogicState::High, 50 * t);
       },
       60, nullptr},
      {"random network 1", [](TKernelCircuit& c) { RandomNetwork(c, 1); }, 300, nullptr},
      {"random network 2", [](TKernelCircuit& c) { RandomNetwork(c, 2); }, 300, nullptr},
      {"random network 3", [](TKernelCircuit& c) { RandomNetwork(c, 3); }, 300, nullptr},
      {"random network 4", [](TKernelCircuit& c) { RandomNetwork(c, 4); }, 300, nullptr},
      {"random network 5", [](TKernelCircuit& c) { RandomNetwork(c, 5); }, 300, nullptr},
      {"random network 6", [](TKernelCircuit& c) { RandomNetwork(c, 6); }, 300, nullptr},
  };
  for (const TScenario& s : cases) RunBothWays(s);
}

TEST(KernelArrival, ChangesFromOutsideTheNetworkAndRelinksKeepThePlainOrder) {
  // A dense ring of 5 stages (ids: port 1, gates 2..6, enable net 7, nets
  // 8..12, net 8 from gate 2 to gate 3).  Something else reaches a net at
  // the time its driver changes, or a link or direction changes mid-run.
  auto ring = [](TKernelCircuit& c) { Ring(c, 5, true, 50, 40); };
  const TScenario cases[] = {
      {"an event for a net's driver pin at its driver's time", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.PostEvent(TMessageKind::InputChanged, 8, TLogicState::High, 1, c.NextEventTime()));
         }
       }},
      {"an event for a net's reader pin at its driver's time", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.PostEvent(TMessageKind::InputChanged, 8, TLogicState::Low, 2, c.NextEventTime()));
         }
       }},
      {"a change put on the reading gate's input pin", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.PostEvent(TMessageKind::ChangeOutput, 3, TLogicState::High, 2, c.NextEventTime()));
         }
       }},
      {"a change put on the driving gate's output at its own time", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.PostEvent(TMessageKind::ChangeOutput, 2, TLogicState::High, 1, c.NextEventTime()));
         }
       }},
      {"a net's reader relinked to another gate", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.Link(8, 2, 5, 2));
         }
       }},
      {"a gate's input relinked away from its net", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.Link(3, 2, 12, 2));
         }
       }},
      {"a gate's input relinked to a port's net, both changing together", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.Link(3, 2, 7, 2));
         }
         if (step >= 5) {
           EXPECT_TRUE(c.SetInput(1, step % 2 ? TLogicState::High : TLogicState::Low, c.NextEventTime()));
         }
       }},
      {"the same out of phase", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.Link(3, 2, 7, 2));
         }
         if (step >= 5) {
           EXPECT_TRUE(c.SetInput(1, step % 2 ? TLogicState::Low : TLogicState::High, c.NextEventTime()));
         }
       }},
      {"a net's pins turned round", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) {
           EXPECT_TRUE(c.Component(8)->SetPinDirection(1, TKernelPinDirection::Output));
           EXPECT_TRUE(c.Component(8)->SetPinDirection(2, TKernelPinDirection::Input));
         }
         if (step == 9) {
           EXPECT_TRUE(c.Component(8)->SetPinDirection(1, TKernelPinDirection::Input));
           EXPECT_TRUE(c.Component(8)->SetPinDirection(2, TKernelPinDirection::Output));
         }
       }},
      {"a handler assigned mid-run", ring, 40,
       [](TKernelCircuit& c, int step) {
         if (step == 4) c.OnEndSwitching = [](TKernelCircuit&, int32_t) {};
         if (step == 9) c.OnEndSwitching = nullptr;
       }},
  };
  for (const TScenario& s : cases) RunBothWays(s);
}

TEST(KernelArrival, ANetSettledOnArrivalTakesItsPlaceAmongTheQueuedNets) {
  // Gate A drives a net of two pins to gate C; gate B drives a net of three
  // pins (settled in the settling phase) to gates C and D; port nets start
  // both at the same time in either order.  C's inputs come from both kinds
  // of net, so its evaluation depends on the lane's order; an output port
  // on a third net puts a change for now on the stack in the middle.
  for (const bool aFirst : {true, false}) {
    for (const bool withPort : {false, true}) {
      const std::string name =
          std::string(aFirst ? "two-pin net first" : "three-pin net first") + (withPort ? ", a port between" : "");
      const TScenario s{name.c_str(),
                        [aFirst, withPort](TKernelCircuit& c) {
                          const int32_t in = c.AddInPort();
                          const int32_t a = c.AddGate(TGateKind::NOT, 1);
                          const int32_t b = c.AddGate(TGateKind::NOT, 1);
                          const int32_t gc = c.AddGate(TGateKind::EXOR, 2);
                          const int32_t d = c.AddGate(TGateKind::BUFFER, 1);
                          const int32_t first = aFirst ? a : b;
                          const int32_t second = aFirst ? b : a;
                          const int32_t hub = c.AddNode(withPort ? 4 : 3);
                          EXPECT_TRUE(c.Link(hub, 1, in, 1) && c.Link(hub, 2, first, 2) && c.Link(hub, 3, second, 2));
                          if (withPort) {
                            EXPECT_TRUE(c.Link(hub, 4, c.AddOutPort(), 1));
                          }
                          const int32_t netA = c.AddNode(2);
                          EXPECT_TRUE(c.Link(netA, 1, a, 1) && c.Link(netA, 2, gc, 2));
                          const int32_t netB = c.AddNode(withPort ? 4 : 3);
                          EXPECT_TRUE(c.Link(netB, 1, b, 1) && c.Link(netB, 2, gc, 3) && c.Link(netB, 3, d, 2));
                          if (withPort) {
                            EXPECT_TRUE(c.Link(netB, 4, c.AddOutPort(), 1));
                          }
                          const int32_t out = c.AddNode(2);
                          EXPECT_TRUE(c.Link(out, 1, gc, 1) && c.Link(out, 2, c.AddOutPort(), 1));
                          for (int32_t g : {a, b, gc, d}) {
                            c.SetDelay(g, TDelayType::Rise, 10);
                            c.SetDelay(g, TDelayType::Fall, 10);
                          }
                          c.Reset();
                          for (int t = 0; t < 6; ++t)
                            c.SetInput(1, t % 2 ? TLogicState::Low : TLogicState::High, 25 * t);
                        },
                        60, nullptr};
      RunBothWays(s);
    }
  }
}

}  // namespace
