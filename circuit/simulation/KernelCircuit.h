#pragma once
// The kernel network: creates and owns the kernel components, gives them
// identifiers 1..1024, links their pins, owns the event manager, takes input
// changes through input ports and reports output changes, warnings and quiet
// moments through its events.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "circuit/simulation/BaseComp.h"
#include "circuit/simulation/EventManager.h"

namespace zelk {

enum class TFlipFlopFunction : uint8_t;
enum class TFlipFlopTrigger : uint8_t;
enum class TDecoderType : uint8_t;
enum class TEncoderType : uint8_t;
enum class TRegisterType : uint8_t;
enum class TCountCode : uint8_t;
enum class TCounterType : uint8_t;

constexpr int32_t kMaxKernelComponents = 1024;
constexpr int32_t kMaxKernelPorts = 255;

// Input port: one output pin that drives its net when a SetInput falls due.
class TInPort : public TKernelComponent {
 public:
  explicit TInPort(int32_t id);
  using TKernelComponent::HandleMessage;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override;
  std::string ClassName() const override { return "InPort"; }
  TKernelCategory Category() const override { return TKernelCategory::InPort; }
  std::string InstanceName() const override { return "In_1"; }

 protected:
  std::string TraceLabel(TTraceStyle style) const override;
};

// Output port: one input pin; every delivered value is reported.
class TOutPort : public TKernelComponent {
 public:
  explicit TOutPort(int32_t id);
  using TKernelComponent::HandleMessage;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override;
  std::string ClassName() const override { return "OutPort"; }
  TKernelCategory Category() const override { return TKernelCategory::OutPort; }
  std::string InstanceName() const override { return "Out_1"; }

 protected:
  std::string TraceLabel(TTraceStyle style) const override;
};

class TKernelCircuit : public TKernelEvents {
 public:
  struct TPortEntry {
    int32_t Pin = 0;
    int32_t Id = 0;
    bool Used = false;
  };

  // Creates the event manager and makes it the kernel's current one.
  TKernelCircuit();
  ~TKernelCircuit();
  TKernelCircuit(const TKernelCircuit&) = delete;
  TKernelCircuit& operator=(const TKernelCircuit&) = delete;

  // Frees every component and port; identifiers restart at 1.
  bool Clear();
  // Drops pending events (time 0), then resets every component by identifier.
  bool Reset();
  bool ClearEvents();

  // Factories: the new identifier, or 0 when identifiers 1..1024 are used up.
  int32_t AddInPort();
  int32_t AddOutPort();
  int32_t AddNode(int32_t pinCount);
  int32_t AddGate(TGateKind kind, int32_t inputs);
  int32_t AddFlipFlop(TFlipFlopFunction function, TFlipFlopTrigger trigger);
  int32_t AddMultiplexer(int32_t selects);
  int32_t AddDemultiplexer(int32_t selects);
  int32_t AddDecoder(TDecoderType decoderType);
  int32_t AddEncoder(TEncoderType encoderType);
  int32_t AddShiftRegister(TRegisterType registerType, int32_t width);
  int32_t AddCounter(TCountCode code, TCounterType counterType, int32_t width);

  // Wires role1 of id1 to role2 of id2 (both sides); false when either
  // identifier names no component or a side refuses.
  bool Link(int32_t id1, int32_t role1, int32_t id2, int32_t role2);
  bool SetDelay(int32_t id, TDelayType delayType, TKernelTime delay);

  // One time step; raises OnStableState when it leaves the queue empty.
  // Inline: callers step in tight loops.
  bool Step() {
    TEventManager& mgr = *EventManager;
    // Without a handler nothing can look at the network in the middle of a
    // step (the manager forgets this as the step ends).
    mgr.Unwatched = mgr.SettleNetsOnArrival && !OnOutPortChange && !OnWarning && !OnStartSwitching && !OnEndSwitching;
    const bool result = mgr.Step();
    if (mgr.IsQueueEmpty() && OnStableState) OnStableState(*this);
    return result;
  }
  bool IsQueueEmpty() const { return EventManager->IsQueueEmpty(); }
  TKernelTime GetNow() const { return EventManager->GetNow(); }
  TKernelTime NextEventTime() const { return EventManager->NextEventTime(); }
  // Posts an event for the pin of Role of component Target at absolute Time.
  bool PostEvent(TMessageKind kind, int32_t target, TLogicState value, int32_t role, TKernelTime time);
  // Input port Port drives Value onto its net at Time.
  bool SetInput(int32_t port, TLogicState value, TKernelTime time);
  int32_t InPortCount() const { return InPortsUsed; }
  int32_t OutPortCount() const { return OutPortsUsed; }
  bool KernelOk() const { return true; }

  // Lookups.
  TKernelComponent* Component(int32_t id) const;
  const TPortEntry& InPort(int32_t port) const;
  const TPortEntry& OutPort(int32_t port) const;
  TEventManager& Manager() { return *EventManager; }
  int32_t ComponentCount() const { return static_cast<int32_t>(Components.size()); }

  // Raising the events (used by the components).
  void FireOutPortChange(int32_t id, int32_t pin, TLogicState value) {
    if (OnOutPortChange) OnOutPortChange(*this, id, pin, value);
  }
  void FireWarning(TRunningError msg, int32_t senderId) {
    if (OnWarning) OnWarning(*this, msg, senderId);
  }
  void FireStartSwitching(int32_t senderId) {
    if (OnStartSwitching) OnStartSwitching(*this, senderId);
  }
  void FireEndSwitching(int32_t senderId) {
    if (OnEndSwitching) OnEndSwitching(*this, senderId);
  }

 private:
  int32_t NextId() const { return IdCounter + 1; }
  // Takes ownership of Component (created with NextId()) and answers its
  // identifier, or 0 when it cannot be addressed.
  int32_t Adopt(std::unique_ptr<TKernelComponent> component);
  TKernelComponent* Addressable(int32_t id) const;

  std::array<TPortEntry, kMaxKernelPorts + 1> InPorts{};
  std::array<TPortEntry, kMaxKernelPorts + 1> OutPorts{};
  int32_t InPortsUsed = 0;
  int32_t OutPortsUsed = 0;
  int32_t IdCounter = 0;
  std::vector<std::unique_ptr<TKernelComponent>> Components;  // ascending identifiers
  std::array<TKernelComponent*, kMaxKernelComponents + 1> ById{};
  std::unique_ptr<TEventManager> EventManager;
};

}  // namespace zelk
