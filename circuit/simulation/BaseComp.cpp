/*
 * Keeps the pins, links and pending output changes that circuit objects share, and answers kernel
 * messages for devices. An arriving input value is stored by TDevice::HandleMessage, whose result
 * says whether to evaluate. Evaluate then schedules changes with PostOutput, and each comes back
 * as a ChangeOutput message that sets the pin and posts the value to the linked pin. Connect fills
 * in one end of a link, so the partner needs its own call. A bad pin number is either noted in
 * ErrorCode or, through PinAt, thrown as ERangeError.
 */
#include "circuit/simulation/BaseComp.h"

#include <ostream>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/Gates.h"

namespace zelk {

namespace {

// Gives null for a null pointer and for an object that is no kernel component, so all three
// comparisons answer false for those.
const TKernelComponent* AsComponent(const TObjectWithEquality* other) {
  return dynamic_cast<const TKernelComponent*>(other);
}

const char* LevelWord(TLogicState v) {
  switch (v) {
    case TLogicState::Low:
      return "LOW";
    case TLogicState::High:
      return "HIGH";
    case TLogicState::HighZ:
      return "HIZ";
    default:
      return "UNKNOWN";
  }
}

const char* LevelLetter(TLogicState v) {
  switch (v) {
    case TLogicState::Low:
      return " L ";
    case TLogicState::High:
      return " H ";
    case TLogicState::HighZ:
      return " Z ";
    default:
      return " ? ";
  }
}

}  // namespace

// A negative count is taken as 0. One record more than the pin count is allocated so that a pin
// number indexes Pins directly: 14 pins need records 0 to 14.
TKernelComponent::TKernelComponent(int32_t id, int32_t pinCount) : PinCount(pinCount < 0 ? 0 : pinCount), Id(id) {
  Pins.resize(static_cast<size_t>(PinCount) + 1);
  for (int32_t i = 0; i <= PinCount; ++i) {
    TPinType& p = Pins[static_cast<size_t>(i)];
    p.Number = i;
    p.Reset();
  }
  Pins[0].Direction = TKernelPinDirection::Unused;
}

TKernelComponent::~TKernelComponent() = default;

bool TKernelComponent::IsEqual(const TObjectWithEquality* other) const {
  const TKernelComponent* c = AsComponent(other);
  return c != nullptr && c->Id == Id;
}

bool TKernelComponent::IsGreater(const TObjectWithEquality* other) const {
  const TKernelComponent* c = AsComponent(other);
  return c != nullptr && c->Id < Id;
}

bool TKernelComponent::IsLess(const TObjectWithEquality* other) const {
  const TKernelComponent* c = AsComponent(other);
  return c != nullptr && Id < c->Id;
}

// Refuses a negative identifier, so a caller that uses the key as an index or for ordering gets 0
// or more.
int32_t TKernelComponent::Key() const {
  if (Id < 0) throw ERangeError("Component identifier " + std::to_string(Id) + " out of range");
  return Id;
}

std::string TKernelComponent::TraceLabel(TTraceStyle) const { return ""; }

void TKernelComponent::DumpTrace(TTraceStyle style, std::ostream& out) const {
  out << TraceLabel(style);
  if (style != TTraceStyle::Compact) {
    out << " id: #" << Id << " pins:" << PinCount << " -> " << (IsSwitching() ? "Switching" : "Stabile") << "\n";
    for (int32_t i = 1; i <= PinCount; ++i) {
      const TPinType& p = Pins[static_cast<size_t>(i)];
      const char* dir = p.Direction == TKernelPinDirection::Input    ? "In  "
                        : p.Direction == TKernelPinDirection::Output ? "Out "
                        : p.Direction == TKernelPinDirection::HighZ  ? "HiZ "
                                                                     : "Unk ";
      out << "    pin: " << p.Number << " tipo: " << dir << "collegato a " << p.LinkedId << "." << p.LinkedPin
          << " valore: " << LevelWord(p.Value) << "\n";
    }
  } else {
    out << " #" << Id << " -> " << (IsSwitching() ? "~" : "=");
    for (int32_t i = 1; i <= PinCount; ++i) {
      const TPinType& p = Pins[static_cast<size_t>(i)];
      const char* dir = p.Direction == TKernelPinDirection::Input    ? "In)  "
                        : p.Direction == TKernelPinDirection::Output ? "Out) "
                        : p.Direction == TKernelPinDirection::HighZ  ? "HiZ) "
                                                                     : "Unk) ";
      out << "p:" << p.Number << " (" << dir << p.LinkedId << "." << p.LinkedPin << LevelLetter(p.Value);
      // Ends the row after every third pin and after the last one, so 7 pins print as rows of 3, 3
      // and 1, and 6 pins get no empty row.
      if (i % 3 == 0 || i == PinCount) out << "\n";
    }
    // With no pins the loop never runs, so the line is ended here.
    if (PinCount == 0) out << "\n";
  }
}

// Clears the count directly instead of through CountPending, so OnEndSwitching is not raised for a
// component that was switching.
bool TKernelComponent::Reset() {
  ErrorCode = TComponentError::None;
  PendingChanges = 0;
  InFlight.clear();
  for (TPinType& p : Pins) p.Reset();
  return true;
}

bool TKernelComponent::HandleMessage(TMessageKind kind, int32_t, TLogicState) {
  // Relies on Evaluate being the highest message kind a component understands; a kind added after
  // it is noted as BadMessage.
  if (kind > TMessageKind::Evaluate) ErrorCode = TComponentError::BadMessage;
  return false;
}

TLogicState TKernelComponent::OpenInputLevel(int32_t) const { return TLogicState::Unknown; }

bool TKernelComponent::SetDelay(TDelayType, TKernelTime) { return false; }

TKernelTime TKernelComponent::GetDelay(TDelayType) const { return 0; }

// Goes through PinAt, so pin 0 is accepted and a pin outside 0..N throws, whereas the getters
// below note BadPin and return a substitute value.
const TPinType& TKernelComponent::PinRecord(int32_t pin) const { return PinAt(pin); }

TLogicState TKernelComponent::GetPinValue(int32_t pin) {
  if (!ValidPin(pin)) {
    ErrorCode = TComponentError::BadPin;
    return TLogicState::Error;
  }
  return Pins[static_cast<size_t>(pin)].Value;
}

TKernelPinDirection TKernelComponent::GetPinDirection(int32_t pin) {
  if (!ValidPin(pin)) {
    ErrorCode = TComponentError::BadPin;
    return TKernelPinDirection::Unused;
  }
  return Pins[static_cast<size_t>(pin)].Direction;
}

// Changing a direction also makes a node drop what it remembers of arrivals. The cast holds only
// while FastKind is Node for TKernelNode objects alone.
bool TKernelComponent::SetPinDirection(int32_t pin, TKernelPinDirection direction) {
  if (!ValidPin(pin)) {
    ErrorCode = TComponentError::BadPin;
    return false;
  }
  Pins[static_cast<size_t>(pin)].Direction = direction;
  if (FastKind == TFastKind::Node) static_cast<TKernelNode*>(this)->ForgetArrival();
  return true;
}

bool TKernelComponent::SetPinValue(int32_t pin, TLogicState value) {
  if (!ValidPin(pin)) {
    ErrorCode = TComponentError::BadPin;
    return false;
  }
  TPinType& p = Pins[static_cast<size_t>(pin)];
  p.Value = value;
  // Scheduled must keep the value of the last change still on its way, because evaluations compare
  // against it to decide whether to post. It follows the forced value only when this pin has
  // nothing in flight.
  bool inFlight = false;
  for (const TInFlight& f : InFlight) inFlight = inFlight || f.Pin == pin;
  if (!inFlight) p.Scheduled = value;
  return true;
}

// Both numbers must be non-zero, so identifier 0 and pin 0 stand for no link.
bool TKernelComponent::IsPinLinked(int32_t pin) {
  if (!ValidPin(pin)) {
    ErrorCode = TComponentError::BadPin;
    return false;
  }
  const TPinType& p = Pins[static_cast<size_t>(pin)];
  return p.LinkedId != 0 && p.LinkedPin != 0;
}

void TKernelComponent::RaiseWarning(TRunningError warning) {
  if (Owner != nullptr) Owner->FireWarning(warning, Id);
}

// Stores the link in this pin and settles the direction when one side is a wired node. The nodes
// involved are told first, while the old partner can still be read from the pin record.
bool TKernelComponent::Connect(int32_t pin, TKernelComponent* other, int32_t otherPin, int32_t otherId) {
  if (!ValidPin(pin)) {
    ErrorCode = TComponentError::BadPin;
    return false;
  }
  TPinType& p = Pins[static_cast<size_t>(pin)];
  // A node's relinked pin leaves the old partner pointing at it.
  if (FastKind == TFastKind::Node) {
    if (p.LinkedComponent != nullptr)
      static_cast<TKernelNode*>(this)->NoteOtherSender();
    else
      static_cast<TKernelNode*>(this)->ForgetArrival();
  }
  if (p.LinkedComponent != nullptr && p.LinkedComponent->FastKind == TFastKind::Node)
    static_cast<TKernelNode*>(p.LinkedComponent)->ForgetArrival();
  if (other != nullptr && other->FastKind == TFastKind::Node) static_cast<TKernelNode*>(other)->NoteLinkIn();
  // The old value came over the previous link, so both the shown and the scheduled value start
  // again as UNKNOWN.
  p.Value = TLogicState::Unknown;
  p.Scheduled = TLogicState::Unknown;
  p.LinkedId = otherId;
  p.LinkedComponent = other;
  p.LinkedPin = otherPin;
  // The null partner is already stored at this point, so the call also removes an earlier link,
  // although it reports NoPartner.
  if (other == nullptr) {
    ErrorCode = TComponentError::NoPartner;
    return false;
  }
  // Two nodes have no device side to take a direction from, so none is derived. The link fields
  // above stay as written.
  if (IsWiredNode() && other->IsWiredNode()) {
    ErrorCode = TComponentError::NodeToNode;
    return false;
  }
  // A node pin faces its device pin: a device Input makes the node pin an Output, and the reverse.
  // For other directions the node pin is left as it is.
  if (other->IsWiredNode()) {
    if (p.Direction == TKernelPinDirection::Input)
      other->SetPinDirection(otherPin, TKernelPinDirection::Output);
    else if (p.Direction == TKernelPinDirection::Output)
      other->SetPinDirection(otherPin, TKernelPinDirection::Input);
  } else if (IsWiredNode()) {
    // A bad otherPin yields Unused here and notes BadPin on the other component, so this pin keeps
    // its direction.
    const TKernelPinDirection otherDirection = other->GetPinDirection(otherPin);
    if (otherDirection == TKernelPinDirection::Input)
      p.Direction = TKernelPinDirection::Output;
    else if (otherDirection == TKernelPinDirection::Output)
      p.Direction = TKernelPinDirection::Input;
  }
  return true;
}

// PinAt compares as unsigned, so a negative pin becomes a huge number and ends here through the
// same single test.
void TKernelComponent::ThrowPinRange(int32_t pin) const {
  throw ERangeError("Pin " + std::to_string(pin) + " out of range on kernel component #" + std::to_string(Id));
}

TEventManager* TKernelComponent::CurrentManagerOrThrow() {
  TEventManager* mgr = TEventManager::CurrentManager();
  if (mgr == nullptr) throw std::runtime_error("Kernel component used without an event manager");
  return mgr;
}

bool TDevice::HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) {
  switch (kind) {
    case TMessageKind::InputChanged: {
      // Must be asked before StoreInput, since edge tests compare the new value with the stored
      // one. With LOW stored and HIGH arriving there is a rising edge; once HIGH is stored the
      // test would fail.
      const bool wake = WakesOn(pin, value);
      StoreInput(pin, value);
      return wake;
    }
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

// A role outside the table gives 0, the same answer as an unassigned role, so callers need no
// separate range check.
int32_t TDevice::MapPin(int32_t role) const {
  if (role < 0 || static_cast<size_t>(role) >= Roles.size()) return 0;
  return Roles[static_cast<size_t>(role)];
}

// Pins below 1 are turned away first, because unassigned roles hold 0 and would otherwise match
// pin 0.
int32_t TDevice::RoleOfPin(int32_t pin) const {
  if (pin < 1) return 0;
  for (size_t role = 1; role < Roles.size(); ++role)
    if (Roles[role] == pin) return static_cast<int32_t>(role);
  return 0;
}

bool TDevice::WakesOn(int32_t, TLogicState) { return true; }

// Events is the same owner seen as TKernelEvents, which lets the inline CountPending in the header
// reach the callbacks without the full circuit class.
void TKernelComponent::AttachTo(TKernelCircuit* owner, TEventManager* manager) {
  Owner = owner;
  Events = owner;
  Manager = manager;
  if (FastKind == TFastKind::Node) static_cast<TKernelNode*>(this)->ForgetArrival();
  // Nodes linked from these pins must also forget their arrivals, since this component's owner and
  // manager have just been replaced.
  for (int32_t i = 1; i <= PinCount; ++i) {
    TKernelComponent* other = Pins[static_cast<size_t>(i)].LinkedComponent;
    if (other != nullptr && other->FastKind == TFastKind::Node) static_cast<TKernelNode*>(other)->ForgetArrival();
  }
}

}  // namespace zelk
