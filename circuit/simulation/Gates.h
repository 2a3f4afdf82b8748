#pragma once
// Logic gates with rise and fall delays and inertial cancelling, the
// multiplexer, and the wired node that resolves every driver of a net.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "circuit/simulation/BaseComp.h"

namespace zelk {

constexpr TKernelTime kDefaultDelay = 10;

// The delays of a device whose outputs change after one delay going HIGH and
// another going LOW; a delay of 0 given at creation becomes 10 ps.
struct TEdgeDelays {
  TEdgeDelays(TKernelTime rise, TKernelTime fall)
      : Rise(rise == 0 ? kDefaultDelay : rise), Fall(fall == 0 ? kDefaultDelay : fall) {}
  // Types TDelayType::Rise and TDelayType::Fall take a delay above 0; other types are refused.
  bool Set(TDelayType delayType, TKernelTime delay) {
    if (delay <= 0) return false;
    if (delayType == TDelayType::Rise) {
      Rise = delay;
      return true;
    }
    if (delayType == TDelayType::Fall) {
      Fall = delay;
      return true;
    }
    return false;
  }
  TKernelTime Get(TDelayType delayType) const {
    if (delayType == TDelayType::Rise) return Rise;
    if (delayType == TDelayType::Fall) return Fall;
    return 0;
  }
  // The delay of a change to V.
  TKernelTime Of(TLogicState v) const { return v == TLogicState::High ? Rise : Fall; }
  TKernelTime Shorter() const { return std::min(Rise, Fall); }

  TKernelTime Rise;
  TKernelTime Fall;
};

// Pin 1 is the output, pins 2..inputs+1 the inputs.
class TLogicGate final : public TKernelComponent {
 public:
  // A delay of 0 becomes 10 ps.
  TLogicGate(int32_t id, TGateKind kind, int32_t inputs, TKernelTime riseDelay, TKernelTime fallDelay);

  bool Reset() override;
  using TKernelComponent::HandleMessage;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override {
    switch (kind) {
      case TMessageKind::InputChanged:
        StoreInput(pin, value);
        return true;
      case TMessageKind::ChangeOutput:
        DeliverOutputChange(pin, value);
        return false;
      case TMessageKind::Evaluate:
        Evaluate();
        return false;
      default:
        return TKernelComponent::HandleMessage(kind, pin, value);
    }
  }
  std::string ClassName() const override { return "AlogicGate"; }
  TKernelCategory Category() const override { return TKernelCategory::Gate; }
  std::string InstanceName() const override;
  bool SetDelay(TDelayType delayType, TKernelTime delay) override;
  TKernelTime GetDelay(TDelayType delayType) const override;

  TGateKind GetKind() const { return Kind; }
  TLogicState GetLastValue() const { return LastValue; }
  TKernelTime GetLastTime() const { return LastTime; }
  // The last inertial window: changes falling due in (CancelFrom, CancelTo]
  // that were scheduled before it was set are dropped.
  TKernelTime GetCancelFrom() const { return CancelFrom; }
  TKernelTime GetCancelTo() const { return CancelTo; }
  // The value the inputs give now.
  TLogicState Compute() const;

 protected:
  std::string TraceLabel(TTraceStyle style) const override;

 private:
  friend class TEventManager;
  void Evaluate() {
    TEventManager* mgr = Mgr();
    EvaluateAt(mgr, mgr->GetNow());
  }
  // The manager hands in itself and its time, which it knows already.
  void EvaluateAt(TEventManager* mgr, TKernelTime now);

  // Pin is a gate's one input: it can have no other change in the lane.
  static bool OnlyInput(int32_t pin, int32_t pinCount) { return pin == 2 && pinCount == 2; }

  int32_t OutputPin = 1;
  TGateKind Kind;
  // Changes for this gate other than of its one input waiting in the manager's lane.
  uint16_t LaneHits = 0;
  TEdgeDelays Delays;
  TLogicState LastValue = TLogicState::Unknown;
  TKernelTime LastTime = NeverTime;
  TKernelTime CancelFrom = NeverTime;
  TKernelTime CancelTo = NeverTime;
};

// Pin of select role 2..7 and of data role 8 + d, shared with the demultiplexer.
constexpr std::array<int32_t, 6> kSelectPins = {4, 7, 12, 21, 38, 71};
// Role-to-pin table of a multiplexer or demultiplexer with Selects select inputs.
std::vector<int32_t> SelectorRoles(int32_t selects);

// What the multiplexer and the demultiplexer share: up to 6 select inputs
// on the pins of kSelectPins (the most significant first), the role table
// of SelectorRoles and one output delay.
class TSelector : public TDevice {
 public:
  bool SetDelay(TDelayType delayType, TKernelTime delay) override;
  TKernelTime GetDelay(TDelayType delayType) const override;

  int32_t GetSelects() const { return Selects; }

 protected:
  // More than 6 select inputs are clamped to 6.
  TSelector(int32_t id, int32_t pinCount, int32_t selects);
  bool IsSelectPin(int32_t pin) const;
  // The number the select inputs give; false when one of them is undefined.
  bool ReadSelects(int32_t& index) const;

  int32_t Selects;
  TKernelTime Delay = kDefaultDelay;
};

class TMultiplexer : public TSelector {
 public:
  // More than 6 select inputs are clamped to 6 (MuxSelects); the pin count
  // stays the one of the requested number.
  TMultiplexer(int32_t id, int32_t selects);

  bool Reset() override;
  std::string ClassName() const override { return "AMultiplexer"; }
  TKernelCategory Category() const override { return TKernelCategory::Multiplexer; }
  std::string InstanceName() const override;
  int32_t MapPin(int32_t role) const override;

  int32_t GetSelected() const { return Selected; }

 protected:
  std::string TraceLabel(TTraceStyle style) const override;
  bool WakesOn(int32_t pin, TLogicState value) override;

 private:
  void Evaluate() override;

  int32_t Selected = 0;
};

// Wired node: one pin per device pin of its net.  Pins with direction 0 are
// drivers, pins with direction 1 feed device inputs.
class TKernelNode final : public TKernelComponent {
 public:
  TKernelNode(int32_t id, int32_t pinCount);

  bool Reset() override;
  using TKernelComponent::HandleMessage;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override {
    switch (kind) {
      case TMessageKind::InputChanged:
        StoreInput(pin, value);
        return true;
      case TMessageKind::ChangeOutput:
        SetOutputCounted(pin, value);
        return false;
      case TMessageKind::Evaluate:
        Evaluate();
        return false;
      default:
        return TKernelComponent::HandleMessage(kind, pin, value);
    }
  }
  std::string ClassName() const override { return "ANode"; }
  TKernelCategory Category() const override { return TKernelCategory::Node; }
  std::string InstanceName() const override;

  // 0 one LOW, 1 one HIGH, 2 no active driver, 3 one UNKNOWN (or a conflict).
  uint8_t GetState() const { return State; }
  // Next resolution state for a driver value (states 0..9).
  static uint8_t Resolve(uint8_t state, TLogicState driver);

  // False once something other than the components its pins are linked to
  // may send it changes: one of its pins was relinked (the old partner still
  // points here), more components linked to it than it has pins, or an
  // event came from outside the network.  Only such a net settles on arrival.
  bool OnlyLinksSend() const { return LinkedOnly; }
  // Another component linked one of its pins to this node.
  void NoteLinkIn() {
    if (LinksIn < 0xFFFF) ++LinksIn;
    if (LinksIn > PinCount) LinkedOnly = false;
    Arrival = 0;
  }
  void NoteOtherSender() {
    LinkedOnly = false;
    Arrival = 0;
  }
  // Its links, pin directions or manager changed, or those of a partner.
  void ForgetArrival() { Arrival = 0; }

 protected:
  std::string TraceLabel(TTraceStyle style) const override;

 private:
  friend class TEventManager;
  void Evaluate() {
    TEventManager* mgr = Mgr();
    EvaluateAt(mgr, mgr->GetNow());
  }
  void EvaluateAt(TEventManager* mgr, TKernelTime now);
  // Raises the warning of a conflict state (4..9) and gives the state the node shows.
  [[gnu::cold]] uint8_t Conflict(uint8_t s);
  // Folds a driver pin into the resolution state.
  static uint8_t Fold(uint8_t state, const TPinType& p) {
    return p.Direction == TKernelPinDirection::Input
               ? kResolveTable[state][LogicStateCode(p.Value > TLogicState::Error ? TLogicState::Unknown : p.Value)]
               : state;
  }
  // Gives a reader pin the net value at once (SetOutputCounted).
  void Drive(TEventManager* mgr, TKernelTime now, TPinType& p, TLogicState value) {
    if (p.Direction == TKernelPinDirection::Input) return;
    if (p.LastChange != now) {
      p.Value = value;
      p.LastChange = now;
      mgr->Post(now, p.LinkedComponent, TMessageKind::InputChanged, p.LinkedPin, value);
    }
    CountPending(TPendingCount::Down);
  }
  // The same while the manager settles its nodes at its own time.
  void DriveSettling(TEventManager* mgr, TPinType& p, TLogicState value) {
    if (p.Direction == TKernelPinDirection::Input) return;
    const TKernelTime now = mgr->GetNow();
    if (p.LastChange != now) {
      p.Value = value;
      p.LastChange = now;
      mgr->PostNodeChange(this, p, value);
    }
    CountPending(TPendingCount::Down);
  }
  // Resolves the net; Send(pin record, value) drives each pin.
  template <class Send>
  [[gnu::always_inline]] void Settle(Send send);
  // EvaluateAt for the manager's settling phase.
  [[gnu::always_inline]] void SettleIn(TEventManager* mgr) {
    Settle([this, mgr](TPinType& p, TLogicState v) { DriveSettling(mgr, p, v); });
  }

  // Resolution states by driver value; a stray TLogicState::Error counts as UNKNOWN.
  static constexpr uint8_t kResolveTable[10][5] = {
      {4, 6, 0, 7, 7}, {6, 5, 1, 8, 8}, {0, 1, 2, 3, 3}, {7, 8, 3, 9, 9}, {4, 6, 4, 7, 7},
      {6, 5, 5, 8, 8}, {6, 6, 6, 6, 6}, {7, 6, 7, 7, 7}, {6, 8, 8, 8, 8}, {7, 8, 9, 9, 9},
  };

  uint8_t State = 3;
  // Whether the node settles on arrival, learnt on first use: 0 not known
  // yet, kArrivalNever, else the driver pin with kArrivalCounted.
  static constexpr uint8_t kArrivalNever = 0x80, kArrivalCounted = 4;
  uint8_t Arrival = 0;
  bool LinkedOnly = true;
  uint16_t LinksIn = 0;  // links other components made to this node
};

// The evaluations of gates and nodes are inline so that the event manager's
// loop runs them without a call.

[[gnu::always_inline]] inline void TLogicGate::EvaluateAt(TEventManager* mgr, TKernelTime now) {
  // Inverters, the most common gate, without the call.
  const TLogicState result = Kind == TGateKind::NOT && PinCount >= 2 ? NotValue(Pins[2].Value) : Compute();
  if (result == LastValue) return;
  const TKernelTime t = now + Delays.Of(result);
  // A change that overtakes slower ones still pending cancels them.
  if (IsSwitching() && t < LastTime) {
    CancelFrom = t;
    CancelTo = LastTime;
  }
  LastValue = result;
  PostOutput(mgr, OutputPin, result, t);
  if (t > LastTime) LastTime = t;
  CountPending(TPendingCount::Up);
}

inline void TEventManager::PostNodeChange(TKernelNode* node, const TPinType& p, TLogicState value) {
  TKernelComponent* to = p.LinkedComponent;
  // (A link whose other side was refused can name a pin the gate lacks.)
  if (NowStack.empty() && to != nullptr && to->FastKind == TFastKind::Gate && to->Manager == this && p.LinkedPin > 0 &&
      p.LinkedPin <= to->PinCount) {
    auto* gate = static_cast<TLogicGate*>(to);
    GateInputs.push_back(TGateInput{gate, p.LinkedPin, value, false, 0});
    // A gate pin takes one change here only if it is linked back to this
    // net's pin (a pin relinked elsewhere leaves the old partner pointing
    // at it); otherwise, or with a handler, the lane keeps the plain order.
    const TPinType& back = gate->Pins[static_cast<size_t>(p.LinkedPin)];
    if ((to->Events != nullptr && to->Events->OnStartSwitching) || back.LinkedComponent != node ||
        back.LinkedPin != p.Number)
      ++LanePlain;
    else if (!TLogicGate::OnlyInput(p.LinkedPin, to->PinCount)) {
      GateInputs.back().Counted = true;
      ++gate->LaneHits;
    }
    return;
  }
  Post(Now, to, TMessageKind::InputChanged, p.LinkedPin, value);
}

template <class Send>
[[gnu::always_inline]] inline void TKernelNode::Settle(Send send) {
  TPinType* pins = Pins.data();
  // Nets of two pins (one driver, one reader) are the commonest.
  const bool two = PinCount == 2;
  uint8_t s = 2;
  if (two) {
    s = Fold(Fold(s, pins[1]), pins[2]);
  } else {
    for (int32_t i = 1; i <= PinCount; ++i) s = Fold(s, pins[i]);
  }
  if (s == State) return;
  State = s <= 3 ? s : Conflict(s);
  const TLogicState value = static_cast<TLogicState>(State);
  if (two) {
    send(pins[1], value);
    send(pins[2], value);
  } else {
    for (int32_t i = 1; i <= PinCount; ++i) send(pins[i], value);
  }
}

inline void TKernelNode::EvaluateAt(TEventManager* mgr, TKernelTime now) {
  Settle([this, mgr, now](TPinType& p, TLogicState v) { Drive(mgr, now, p, v); });
}

}  // namespace zelk
