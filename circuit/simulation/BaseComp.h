#pragma once
// The base of every object of the kernel network (devices, wired nodes,
// ports): identifier, pins, owner circuit, count of pending output changes,
// and the pin operations every device model shares.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "circuit/simulation/EventManager.h"
#include "circuit/simulation/InlineVector.h"
#include "circuit/simulation/KernelLists.h"
#include "circuit/simulation/KernelTypes.h"

namespace zelk {

class TKernelCircuit;

// The events a kernel circuit publishes (each unassigned event is not
// raised); its components raise them through their owner.
struct TKernelEvents {
  using TOutPortNotify = std::function<void(TKernelCircuit& sender, int32_t id, int32_t pin, TLogicState newValue)>;
  using TWarningNotify = std::function<void(TKernelCircuit& sender, TRunningError msg, int32_t senderId)>;
  using TNotifyEvent = std::function<void(TKernelCircuit& sender)>;
  using TSwitchingNotify = std::function<void(TKernelCircuit& sender, int32_t senderId)>;

  TOutPortNotify OnOutPortChange;     // a value reached an output port
  TWarningNotify OnWarning;           // a device raised a running warning
  TNotifyEvent OnStableState;         // a step left the event queue empty
  TSwitchingNotify OnStartSwitching;  // a component's pending-change count left 0
  TSwitchingNotify OnEndSwitching;    // ... and returned to 0
};

// Categories of the kernel classes.
enum class TKernelCategory : uint8_t {
  Base = 0,
  FlipFlop = 1,
  Gate = 2,
  Node = 3,
  InPort = 4,
  OutPort = 5,
  ShiftReg = 6,
  Counter = 7,
  Multiplexer = 8,
  Demultiplexer = 9,
  Decoder = 14,
  Encoder = 15
};

class TAbstractComponent : public TComparableObject {
 public:
  virtual bool Reset() = 0;
  virtual bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) = 0;
  bool HandleMessage(TMessageKind kind, int32_t pin) { return HandleMessage(kind, pin, TLogicState::Unknown); }
  bool HandleMessage(TMessageKind kind) { return HandleMessage(kind, 0, TLogicState::Unknown); }
  virtual std::string ClassName() const = 0;
  virtual TKernelCategory Category() const = 0;
};

// The last problem a component noted (diagnostic only).
enum class TComponentError : int32_t {
  None = 0,
  BadPin = -1,
  NoPartner = -6,
  NodeToNode = -7,
  BadMessage = 1,
  BadType = 2,
  BadTrigger = 3,
  MuxSelects = 4,
  CounterWidth = 5,
  DemuxSelects = 6,
  ShiftWidth = 7,
};

// Whether a change is scheduled (Up) or delivered (Down) on a component.
enum class TPendingCount : bool { Down = false, Up = true };
// Whether an output change ends one of the device's pending changes.
enum class TOutputCount : bool { Keep = false, Down = true };

// Classes the event manager calls without a virtual dispatch (they are final).
enum class TFastKind : uint8_t { Other = 0, Gate = 1, Node = 2 };

class TKernelComponent : public TAbstractComponent {
 public:
  TKernelComponent(int32_t id, int32_t pinCount);
  ~TKernelComponent() override;
  TKernelComponent(const TKernelComponent&) = delete;
  TKernelComponent& operator=(const TKernelComponent&) = delete;

  // Components compare by identifier.
  bool IsEqual(const TObjectWithEquality* other) const override;
  bool IsGreater(const TObjectWithEquality* other) const override;
  bool IsLess(const TObjectWithEquality* other) const override;
  int32_t Key() const override;
  void DumpTrace(TTraceStyle style, std::ostream& out) const override;

  bool Reset() override;
  using TAbstractComponent::HandleMessage;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override;
  std::string ClassName() const override { return "AcomponentBase"; }
  TKernelCategory Category() const override { return TKernelCategory::Base; }
  virtual std::string InstanceName() const { return "AcomponentBase"; }
  virtual bool SetDelay(TDelayType delayType, TKernelTime delay);
  virtual TKernelTime GetDelay(TDelayType delayType) const;
  // Pin number of a role; identity unless the device has a role table.
  virtual int32_t MapPin(int32_t role) const { return role; }
  // What an input pin that is linked to nothing amounts to for this device:
  // HIGH or LOW when the device reads it as that level (its outputs are
  // those of the pin held there), HIZ when it passes the open pin's HIZ on
  // as it is, UNKNOWN when it reads it as undetermined.
  virtual TLogicState OpenInputLevel(int32_t pin) const;

  int32_t GetId() const { return Id; }
  int32_t GetPinCount() const { return PinCount; }
  bool IsSwitching() const { return PendingChanges > 0; }
  TLogicState GetUnknownValue() const { return UnknownValue; }
  TComponentError GetErrorCode() const { return ErrorCode; }
  int32_t GetPendingChanges() const { return PendingChanges; }
  TKernelCircuit* GetOwner() const { return Owner; }
  // Joins the component to its circuit and the circuit's event manager.
  void AttachTo(TKernelCircuit* owner, TEventManager* manager);
  // Read-only view of a pin record (0..N).
  const TPinType& PinRecord(int32_t pin) const;

  // Range-checked pin access: a pin outside 1..N notes BadPin.
  TLogicState GetPinValue(int32_t pin);
  TKernelPinDirection GetPinDirection(int32_t pin);
  bool SetPinDirection(int32_t pin, TKernelPinDirection direction);
  bool SetPinValue(int32_t pin, TLogicState value);
  bool IsPinLinked(int32_t pin);

  // A new value arriving on an input: stored with the time when it differs.
  void StoreInput(int32_t pin, TLogicState value) { StoreInputAt(pin, value, Now()); }
  void StoreInputAt(int32_t pin, TLogicState value, TKernelTime now) {
    TPinType& p = PinAt(pin);
    if (p.Value != value) {
      p.Value = value;
      p.LastChange = now;
    }
  }
  // The same for a pin known to exist.
  void StoreLinkedInput(int32_t pin, TLogicState value, TKernelTime now) {
    TPinType& p = Pins[static_cast<size_t>(pin)];
    if (p.Value != value) {
      p.Value = value;
      p.LastChange = now;
    }
  }
  // Puts Value on an output pin and sends it to the linked pin at once; a pin
  // changes at most once per time step (the first delivered change wins).
  [[gnu::always_inline]] void SetOutput(int32_t pin, TLogicState value, TOutputCount count) {
    TEventManager* mgr = Mgr();
    SetOutputAt(mgr, mgr->GetNow(), pin, value, count);
  }
  [[gnu::always_inline]] void SetOutputAt(TEventManager* mgr, TKernelTime now, int32_t pin, TLogicState value,
                                          TOutputCount count) {
    TPinType& p = PinAt(pin);
    if (p.LastChange != now) {
      p.Value = value;
      p.LastChange = now;
      mgr->Post(now, p.LinkedComponent, TMessageKind::InputChanged, p.LinkedPin, value);
    }
    if (count == TOutputCount::Down) CountPending(TPendingCount::Down);
  }
  void SetOutputCounted(int32_t pin, TLogicState value) { SetOutput(pin, value, TOutputCount::Down); }
  bool ChangedNow(int32_t pin) const { return PinAt(pin).LastChange == Now(); }
  // Edge tests, asked before the new value is stored.
  bool IsRisingEdge(int32_t pin, TLogicState newValue) const {
    return newValue == TLogicState::High && PinAt(pin).Value == TLogicState::Low;
  }
  bool IsFallingEdge(int32_t pin, TLogicState newValue) const {
    return newValue == TLogicState::Low && PinAt(pin).Value == TLogicState::High;
  }
  TLogicState NotOfPin(int32_t pin) const { return NotValue(PinAt(pin).Value); }
  TLogicState BufferOfPin(int32_t pin) const { return BufferValue(PinAt(pin).Value); }

  void CountPending(TPendingCount direction) {
    if (direction == TPendingCount::Up) {
      if (PendingChanges++ == 0 && Events != nullptr && Events->OnStartSwitching) Events->OnStartSwitching(*Owner, Id);
    } else if (PendingChanges > 0) {
      if (--PendingChanges == 0 && Events != nullptr && Events->OnEndSwitching) Events->OnEndSwitching(*Owner, Id);
    }
  }
  void RaiseWarning(TRunningError warning);

  // One side of a link: this component's Pin is wired to Other's OtherPin.
  bool Connect(int32_t pin, TKernelComponent* other, int32_t otherPin, int32_t otherId);

  // Category 3: a wired node, which settles before the devices evaluate.
  bool IsWiredNode() {
    if (WiredNode < 0) WiredNode = Category() == TKernelCategory::Node ? 1 : 0;
    return WiredNode != 0;
  }

  // The manager that times this component: its circuit's, else the current one.
  TEventManager* Mgr() const {
    if (Manager != nullptr) return Manager;
    return CurrentManagerOrThrow();
  }
  TKernelTime Now() const { return Mgr()->GetNow(); }

 protected:
  TPinType& PinAt(int32_t pin) {
    if (static_cast<uint32_t>(pin) > static_cast<uint32_t>(PinCount)) ThrowPinRange(pin);
    return Pins[static_cast<size_t>(pin)];
  }
  const TPinType& PinAt(int32_t pin) const {
    if (static_cast<uint32_t>(pin) > static_cast<uint32_t>(PinCount)) ThrowPinRange(pin);
    return Pins[static_cast<size_t>(pin)];
  }
  TLogicState ValueOf(int32_t pin) const { return PinAt(pin).Value; }
  bool ValidPin(int32_t pin) const { return pin >= 1 && pin <= PinCount; }

  // Schedules an output change of Pin at Time.  Changes of the pin still in
  // flight that would fall due after Time are overtaken by this one: they are
  // dropped when they fall due, so the pin ends on the value scheduled last.
  void PostOutput(int32_t pin, TLogicState value, TKernelTime time) { PostOutput(Mgr(), pin, value, time); }
  void PostOutput(TEventManager* mgr, int32_t pin, TLogicState value, TKernelTime time) {
    for (TInFlight& f : InFlight)
      if (f.Pin == pin && f.Time > time) f.Overtaken = true;
    InFlight.push_back({time, pin, false});
    PinAt(pin).Scheduled = value;
    mgr->Post(time, this, TMessageKind::ChangeOutput, pin, value);
  }
  // The value the pin will show once its changes in flight have arrived.
  TLogicState ScheduledOf(int32_t pin) const { return PinAt(pin).Scheduled; }
  // A scheduled change of Pin fell due: applies it unless it was overtaken.
  void DeliverOutputChange(int32_t pin, TLogicState value, TOutputCount count = TOutputCount::Down) {
    TEventManager* mgr = Mgr();
    DeliverOutputChangeAt(mgr, mgr->GetNow(), pin, value, count);
  }
  void DeliverOutputChangeAt(TEventManager* mgr, TKernelTime now, int32_t pin, TLogicState value,
                             TOutputCount count = TOutputCount::Down) {
    if (TakeOutputChange(pin, now))
      SetOutputAt(mgr, now, pin, value, count);
    else if (count == TOutputCount::Down)
      CountPending(TPendingCount::Down);
  }
  bool TakeOutputChange(int32_t pin) { return TakeOutputChange(pin, Now()); }
  bool TakeOutputChange(int32_t pin, TKernelTime now) {
    // Usually the one change in flight is the one falling due.
    if (InFlight.size() == 1 && InFlight[0].Pin == pin && InFlight[0].Time == now) {
      const bool live = !InFlight[0].Overtaken;
      InFlight.clear();
      return live;
    }
    for (size_t i = InFlight.size(); i-- > 0;) {
      if (InFlight[i].Pin == pin && InFlight[i].Time == now) {
        const bool live = !InFlight[i].Overtaken;
        InFlight.erase_at(i);
        return live;
      }
    }
    return true;
  }
  // Label written in front of the trace ("" for none).
  virtual std::string TraceLabel(TTraceStyle style) const;

  // Field order is chosen for the cache: what the kernel reads at every
  // event (the flags, the manager, the pin array with its first pins and
  // the scheduled changes) comes first, so that a small component touches
  // few cache lines per event.
  TFastKind FastKind = TFastKind::Other;
  TLogicState UnknownValue = TLogicState::Unknown;  // the value that stands for an undetermined output

 private:
  friend class TEventManager;
  struct TInFlight {
    TKernelTime Time;
    int32_t Pin;
    bool Overtaken;
  };
  [[noreturn]] void ThrowPinRange(int32_t pin) const;
  static TEventManager* CurrentManagerOrThrow();

  bool EvalQueued = false;  // waiting in one of the manager's evaluation lists
  int8_t WiredNode = -1;    // Category() == 3, learnt on first use

 protected:
  int32_t PendingChanges = 0;  // output changes scheduled and not yet delivered

 private:
  TEventManager* Manager = nullptr;
  TKernelEvents* Events = nullptr;  // the owner's events

 protected:
  int32_t PinCount;
  int32_t Id;
  TInlineVector<TPinType, 3> Pins;  // pins 0..N; pin 0 is never used

 private:
  TInlineVector<TInFlight, 1> InFlight;  // scheduled output changes, oldest first

 protected:
  TComponentError ErrorCode = TComponentError::None;
  TKernelCircuit* Owner = nullptr;
};

// A device model whose pins are reached by role through a table, and which
// answers the kernel's messages the way every device does: a new input
// value is stored (and tells whether the device must evaluate), a scheduled
// output change is delivered, an evaluation runs the model.
class TDevice : public TKernelComponent {
 public:
  using TKernelComponent::HandleMessage;
  using TKernelComponent::TKernelComponent;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override;
  int32_t MapPin(int32_t role) const override;
  // The role a pin plays, 0 for none (the first role mapped to it).
  int32_t RoleOfPin(int32_t pin) const;

 protected:
  // Whether Value arriving on Pin asks for an evaluation; asked before the
  // value is stored.
  virtual bool WakesOn(int32_t pin, TLogicState value);
  virtual void Evaluate() = 0;

  std::vector<int32_t> Roles;  // pin of each role, 0 for none
};

}  // namespace zelk
