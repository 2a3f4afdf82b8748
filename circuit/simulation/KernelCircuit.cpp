/*
 * Builds and runs a network of kernel components. Each factory creates a component with the next
 * identifier and passes it to Adopt, which attaches it to the circuit and its event manager,
 * stores it and enters it in the table by identifier. Link, SetDelay and PostEvent find components
 * through that table and leave pins and delays to the component itself. Input enters as a timed
 * event on an input port, and values reaching an output port are reported through the owning
 * circuit.
 */
#include "circuit/simulation/KernelCircuit.h"

#include "circuit/simulation/Coders.h"
#include "circuit/simulation/Counters.h"
#include "circuit/simulation/FlipFlops.h"
#include "circuit/simulation/Gates.h"
#include "circuit/simulation/ShiftRegisters.h"

namespace zelk {

// ---------------------------------------------------------------- ports

TInPort::TInPort(int32_t id) : TKernelComponent(id, 1) {
  Pins[1].Direction = TKernelPinDirection::Output;
  TKernelComponent::Reset();
}

// Acts on ChangeOutput alone. InputChanged and Evaluate are swallowed here instead of going to the
// base class, since the port has no input to store or evaluate.
bool TInPort::HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) {
  switch (kind) {
    case TMessageKind::ChangeOutput:
      SetOutputCounted(pin, value);
      return false;
    case TMessageKind::InputChanged:
    case TMessageKind::Evaluate:
      return false;
    default:
      return TKernelComponent::HandleMessage(kind, pin, value);
  }
}

std::string TInPort::TraceLabel(TTraceStyle style) const {
  return style == TTraceStyle::Compact ? "In  " : " ---> Ingresso interattivo ";
}

TOutPort::TOutPort(int32_t id) : TKernelComponent(id, 1) {}

bool TOutPort::HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) {
  switch (kind) {
    case TMessageKind::InputChanged:
      StoreInput(pin, value);
      // The value is stored first, so a handler that looks at the port already finds the new one.
      // A port that belongs to no circuit has no one to report to.
      if (Owner != nullptr) Owner->FireOutPortChange(Id, pin, value);
      return false;
    case TMessageKind::ChangeOutput:
    case TMessageKind::Evaluate:
      return false;
    default:
      return TKernelComponent::HandleMessage(kind, pin, value);
  }
}

std::string TOutPort::TraceLabel(TTraceStyle style) const {
  return style == TTraceStyle::Compact ? "Out " : " ---> Uscita ";
}

// ---------------------------------------------------------------- circuit

namespace {
// The port table holds 255 ports per direction.
const char* const kPortCreationFailed = "Simulation kernel: new port creation failed!";
}  // namespace

TKernelCircuit::TKernelCircuit() : EventManager(std::make_unique<TEventManager>()) {
  TEventManager::SetCurrentManager(EventManager.get());
}

TKernelCircuit::~TKernelCircuit() {
  // Components must go while the manager still exists. Left to the members' own destructors, the
  // manager would go first, because it is declared last.
  Clear();
  EventManager.reset();
}

bool TKernelCircuit::Clear() {
  for (TPortEntry& e : InPorts) e = TPortEntry{};
  for (TPortEntry& e : OutPorts) e = TPortEntry{};
  // The table holds plain pointers into Components, so it is emptied before the components are
  // freed.
  ById.fill(nullptr);
  InPortsUsed = 0;
  OutPortsUsed = 0;
  IdCounter = 0;
  // Pending events point at the components: drop them first.
  EventManager->Clear();
  Components.clear();
  return true;
}

// Events are dropped before the components are reset; one left in the queue would later overwrite
// the fresh state with an old value. The components, their identifiers and the port tables stay.
bool TKernelCircuit::Reset() {
  EventManager->Clear();
  for (const auto& c : Components) c->Reset();
  return true;
}

bool TKernelCircuit::ClearEvents() {
  EventManager->Clear();
  return true;
}

// The counter advances even when the identifier is above 1024. Such a component is still attached
// and owned, and counts in ComponentCount, but the answer is 0 and no lookup can reach it.
int32_t TKernelCircuit::Adopt(std::unique_ptr<TKernelComponent> component) {
  const int32_t id = component->GetId();
  IdCounter = id;
  component->AttachTo(this, EventManager.get());
  // Taken before the move, which leaves the unique_ptr empty.
  TKernelComponent* raw = component.get();
  Components.push_back(std::move(component));
  if (id < 1 || id > kMaxKernelComponents) return 0;
  ById[static_cast<size_t>(id)] = raw;
  return id;
}

int32_t TKernelCircuit::AddInPort() {
  // Tested before anything is created, so the exception leaves the circuit as it was.
  if (InPortsUsed >= kMaxKernelPorts) throw EPortCreation(kPortCreationFailed);
  // A port that could not be addressed takes no port number.
  if (NextId() > kMaxKernelComponents) return Adopt(std::make_unique<TInPort>(NextId()));
  const int32_t id = Adopt(std::make_unique<TInPort>(NextId()));
  ++InPortsUsed;
  // The count is raised first, so port numbers start at 1 and slot 0 keeps its default entry. If
  // the first port added is the fifth component, slot 1 holds pin 1 and identifier 5.
  InPorts[static_cast<size_t>(InPortsUsed)] = TPortEntry{1, id, true};
  return id;
}

int32_t TKernelCircuit::AddOutPort() {
  if (OutPortsUsed >= kMaxKernelPorts) throw EPortCreation(kPortCreationFailed);
  if (NextId() > kMaxKernelComponents) return Adopt(std::make_unique<TOutPort>(NextId()));
  const int32_t id = Adopt(std::make_unique<TOutPort>(NextId()));
  ++OutPortsUsed;
  OutPorts[static_cast<size_t>(OutPortsUsed)] = TPortEntry{1, id, true};
  return id;
}

int32_t TKernelCircuit::AddNode(int32_t pinCount) { return Adopt(std::make_unique<TKernelNode>(NextId(), pinCount)); }

// Zero delays make TEdgeDelays use its default of 10 for both edges; SetDelay can change each one
// later.
int32_t TKernelCircuit::AddGate(TGateKind kind, int32_t inputs) {
  return Adopt(std::make_unique<TLogicGate>(NextId(), kind, inputs, 0, 0));
}

int32_t TKernelCircuit::AddFlipFlop(TFlipFlopFunction function, TFlipFlopTrigger trigger) {
  return Adopt(std::make_unique<TFlipFlop>(NextId(), function, trigger));
}

int32_t TKernelCircuit::AddMultiplexer(int32_t selects) {
  return Adopt(std::make_unique<TMultiplexer>(NextId(), selects));
}

int32_t TKernelCircuit::AddDemultiplexer(int32_t selects) {
  return Adopt(std::make_unique<TDemultiplexer>(NextId(), selects));
}

int32_t TKernelCircuit::AddDecoder(TDecoderType decoderType) {
  return Adopt(std::make_unique<TADecoder>(NextId(), decoderType));
}

int32_t TKernelCircuit::AddEncoder(TEncoderType encoderType) {
  return Adopt(std::make_unique<TEncoder>(NextId(), encoderType));
}

int32_t TKernelCircuit::AddShiftRegister(TRegisterType registerType, int32_t width) {
  return Adopt(std::make_unique<TAShiftReg>(NextId(), registerType, width));
}

int32_t TKernelCircuit::AddCounter(TCountCode code, TCounterType counterType, int32_t width) {
  return Adopt(std::make_unique<TCounter>(NextId(), code, counterType, width));
}

// The range test has to come before the index. Null stands both for an identifier out of range and
// for one not given out yet, and callers treat the two alike.
TKernelComponent* TKernelCircuit::Addressable(int32_t id) const {
  if (id < 1 || id > kMaxKernelComponents) return nullptr;
  return ById[static_cast<size_t>(id)];
}

TKernelComponent* TKernelCircuit::Component(int32_t id) const { return Addressable(id); }

// Throws only outside 0..255. Port 0 and ports not yet added give an entry with Used false, so the
// caller has to check that field.
const TKernelCircuit::TPortEntry& TKernelCircuit::InPort(int32_t port) const {
  if (port < 0 || port > kMaxKernelPorts) throw ERangeError("Input port " + std::to_string(port) + " out of range");
  return InPorts[static_cast<size_t>(port)];
}

const TKernelCircuit::TPortEntry& TKernelCircuit::OutPort(int32_t port) const {
  if (port < 0 || port > kMaxKernelPorts) throw ERangeError("Output port " + std::to_string(port) + " out of range");
  return OutPorts[static_cast<size_t>(port)];
}

// Callers name roles, and each component turns its own into a pin: on a multiplexer with 2
// selects, role 10 is pin 5. The sides are connected one after the other, and a refusal by the
// second does not undo the first, so false can leave a one-sided link.
bool TKernelCircuit::Link(int32_t id1, int32_t role1, int32_t id2, int32_t role2) {
  TKernelComponent* c1 = Addressable(id1);
  TKernelComponent* c2 = Addressable(id2);
  if (c1 == nullptr || c2 == nullptr) return false;
  const int32_t pin1 = c1->MapPin(role1);
  const int32_t pin2 = c2->MapPin(role2);
  if (!c1->Connect(pin1, c2, pin2, id2)) return false;
  return c2->Connect(pin2, c1, pin1, id1);
}

bool TKernelCircuit::SetDelay(int32_t id, TDelayType delayType, TKernelTime delay) {
  // An identifier below 1 throws, while one that is too high or unused just gives false. False
  // also comes from a component that refuses the delay type or value, as a gate does for any type
  // but Rise and Fall.
  if (id < 1) throw ERangeError("TheCircuit.SetDelay: identifier " + std::to_string(id) + " out of range");
  TKernelComponent* c = Addressable(id);
  return c != nullptr && c->SetDelay(delayType, delay);
}

bool TKernelCircuit::PostEvent(TMessageKind kind, int32_t target, TLogicState value, int32_t role, TKernelTime time) {
  TKernelComponent* c = Addressable(target);
  if (c == nullptr) return false;
  const int32_t pin = c->MapPin(role);
  // A node may settle on arrival only while its linked partners are its sole senders, so an event
  // from outside is made known before it is queued.
  TEventManager::NoteOutsideEvent(c, kind, pin);
  EventManager->Post(time, c, kind, pin, value);
  return true;
}

bool TKernelCircuit::SetInput(int32_t port, TLogicState value, TKernelTime time) {
  // Stricter than InPort: only ports already added are accepted, and a wrong number gives false
  // instead of an exception.
  if (port < 1 || port > InPortsUsed) return false;
  const TPortEntry& entry = InPorts[static_cast<size_t>(port)];
  TKernelComponent* c = Addressable(entry.Id);
  if (c == nullptr) return false;
  // Nothing changes yet. When the event falls due, the port's HandleMessage puts the value on its
  // output pin.
  EventManager->Post(time, c, TMessageKind::ChangeOutput, entry.Pin, value);
  return true;
}

}  // namespace zelk
