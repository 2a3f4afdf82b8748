#pragma once
// A small bench around a kernel circuit: drives device inputs through input
// ports and nodes, watches outputs through nodes and output ports, records
// every reported value and warning with its time.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"

namespace kernel_test {

using namespace zelk;

struct TSeen {
  TKernelTime Time;
  TLogicState Value;
  bool operator==(const TSeen&) const = default;
};

struct TWarningSeen {
  TKernelTime Time;
  TRunningError Warning;
  int32_t Sender;
  bool operator==(const TWarningSeen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TSeen& s) {
  return out << "{" << s.Time << ", " << static_cast<int>(s.Value) << "}";
}

inline std::ostream& operator<<(std::ostream& out, const TWarningSeen& w) {
  return out << "{" << w.Time << ", warning " << static_cast<int>(w.Warning) << ", #" << w.Sender << "}";
}

class TKernelBench {
 public:
  TKernelBench() {
    C.OnOutPortChange = [this](TKernelCircuit& sender, int32_t id, int32_t, TLogicState v) {
      Seen[id].push_back({sender.GetNow(), v});
    };
    C.OnWarning = [this](TKernelCircuit& sender, TRunningError msg, int32_t id) {
      Warnings.push_back({sender.GetNow(), msg, id});
    };
  }

  // An input port whose node feeds role Role of component Id; answers the port number.
  int32_t Drive(int32_t id, int32_t role) {
    const int32_t port = C.AddInPort();
    const int32_t node = C.AddNode(2);
    EXPECT_TRUE(C.Link(node, 1, port, 1));
    EXPECT_TRUE(C.Link(node, 2, id, role));
    return C.InPortCount();
  }
  // An input port driving several device pins through one node.
  int32_t DriveAll(const std::vector<std::pair<int32_t, int32_t>>& pins) {
    const int32_t port = C.AddInPort();
    const int32_t node = C.AddNode(static_cast<int32_t>(pins.size()) + 1);
    EXPECT_TRUE(C.Link(node, 1, port, 1));
    for (size_t i = 0; i < pins.size(); ++i)
      EXPECT_TRUE(C.Link(node, static_cast<int32_t>(i) + 2, pins[i].first, pins[i].second));
    return C.InPortCount();
  }
  // An output port watching role Role of component Id; answers the port's identifier.
  int32_t Probe(int32_t id, int32_t role) {
    const int32_t port = C.AddOutPort();
    const int32_t node = C.AddNode(2);
    EXPECT_TRUE(C.Link(node, 1, id, role));
    EXPECT_TRUE(C.Link(node, 2, port, 1));
    return port;
  }
  // Joins output role of From to input role of To through a node; answers the node.
  int32_t Wire(int32_t from, int32_t fromRole, int32_t to, int32_t toRole) {
    const int32_t node = C.AddNode(2);
    EXPECT_TRUE(C.Link(node, 1, from, fromRole));
    EXPECT_TRUE(C.Link(node, 2, to, toRole));
    return node;
  }

  void Set(int32_t port, TLogicState v, TKernelTime t) { ASSERT_TRUE(C.SetInput(port, v, t)); }
  // Steps while events are due up to Time.
  void RunTo(TKernelTime t) {
    int guard = 0;
    while (!C.IsQueueEmpty() && C.NextEventTime() <= t) {
      C.Step();
      ASSERT_LT(++guard, 1000000) << "network does not settle";
    }
  }
  void Settle() { RunTo(NoEventTime - 1); }
  // Last reported value of probe Id (UNKNOWN before the first report).
  TLogicState Value(int32_t probe) const {
    const auto it = Seen.find(probe);
    return it == Seen.end() || it->second.empty() ? TLogicState::Unknown : it->second.back().Value;
  }
  // Reported values with consecutive repeats removed.
  std::vector<TSeen> Changes(int32_t probe) const {
    std::vector<TSeen> out;
    const auto it = Seen.find(probe);
    if (it == Seen.end()) return out;
    for (const TSeen& s : it->second)
      if (out.empty() || out.back().Value != s.Value) out.push_back(s);
    return out;
  }
  template <class T>
  T* Get(int32_t id) {
    return dynamic_cast<T*>(C.Component(id));
  }

  TKernelCircuit C;
  std::map<int32_t, std::vector<TSeen>> Seen;
  std::vector<TWarningSeen> Warnings;
};

// One device with input ports on chosen input roles and probes on chosen
// output roles.
class TDeviceBench : public TKernelBench {
 public:
  void Attach(int32_t device, const std::vector<int32_t>& inputRoles, const std::vector<int32_t>& outputRoles) {
    Dev = device;
    for (int32_t role : inputRoles) In[role] = Drive(Dev, role);
    for (int32_t role : outputRoles) Out[role] = Probe(Dev, role);
  }
  void Apply(int32_t role, TLogicState v, TKernelTime t) { Set(In.at(role), v, t); }
  TLogicState Q(int32_t role) const { return Value(Out.at(role)); }
  std::vector<TSeen> QChanges(int32_t role) const { return Changes(Out.at(role)); }
  // Outputs First.. First+Count-1 read as a number, least significant first;
  // -1 when any of them is not LOW or HIGH.
  int64_t Number(int32_t first, int32_t count) const {
    int64_t n = 0;
    for (int32_t j = 0; j < count; ++j) {
      const TLogicState v = Q(first + j);
      if (v != TLogicState::Low && v != TLogicState::High) return -1;
      if (v == TLogicState::High) n |= int64_t{1} << j;
    }
    return n;
  }

  int32_t Dev = 0;
  std::map<int32_t, int32_t> In;   // role -> input port number
  std::map<int32_t, int32_t> Out;  // role -> probe identifier
};

}  // namespace kernel_test
