// The compile of a circuit into the kernel network: kernel objects per
// component kind, one kernel node per net linked to its members' kernel
// pins, the standard delays, the start levels at time 0 and the choice of
// the animation clock.

#include <array>

#include "circuit/simulation/Gates.h"
#include "circuit/simulation/KindDevices.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/simulation/SimulatorSlots.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

using namespace sim_slots;

namespace {

// For these kinds the schematic pin alone does not name the bit: LinkMember adds the net member
// pin to it before its range checks.
bool IsBusDisplayOrDip(int kind) {
  return kind == kindDip4Bus || kind == kindDip8Bus || kind == kindLed4Bus || kind == kindLed8Bus ||
         kind == kindHex1Bus || kind == kindHex2Bus;
}

// Both ranges include their ends, so kinds 94 to 122 are left out and SetKernelDelays gives them
// no standard delays.
bool IsKernelDeviceKind(int kind) { return (kind >= 0 && kind <= 93) || (kind >= 123 && kind <= 186); }

// The noreturn mark matters in LinkMember: the state-machine and adder cases end with this call
// and no break, so control must not come back and run into the next case.
[[noreturn]] void LinkError() { throw ESimulatorError(kNetLinkErrorText); }

// Board pins of the schematic: (is an input of the board, its number).
bool BoardPinRole(int32_t pin, bool& isInput, int32_t& number) {
  // Numbers start at 1 here. Number 0 on either side is the clock loop, which
  // CreateKernelComponent links itself; no schematic pin maps to it.
  if (pin == 1 || pin == 2) {
    isInput = true;
    number = pin;
    return true;
  }
  isInput = false;
  switch (pin) {
    case 3:
      number = 4;
      return true;
    case 4:
      number = 1;
      return true;
    case 5:
      number = 2;
      return true;
    case 6:
      number = 3;
      return true;
    // Pins 7, 16, 25 and so on up to 70 step by nine, each just before an eight-pin port group,
    // and map to outputs 37 to 44 in rising order.
    case 7:
      number = 37;
      return true;
    case 16:
      number = 38;
      return true;
    case 25:
      number = 39;
      return true;
    case 34:
      number = 40;
      return true;
    case 43:
      number = 41;
      return true;
    case 52:
      number = 42;
      return true;
    case 61:
      number = 43;
      return true;
    case 70:
      number = 44;
      return true;
    default:
      break;
  }
  // Input ports A..D (bit 0 first), then output ports A..D.
  static constexpr int32_t kInFirst[] = {8, 17, 26, 35};
  static constexpr int32_t kOutFirst[] = {44, 53, 62, 71};
  // Example: pin 19 lies in the second input group, 17 to 24, and gives input 3 + 8 + 2 = 13; pin
  // 55 lies in the second output group and gives output 5 + 8 + 2 = 15. BoardInput undoes the
  // input formula.
  for (int32_t p = 0; p < 4; ++p) {
    if (pin >= kInFirst[p] && pin < kInFirst[p] + 8) {
      isInput = true;
      number = 3 + 8 * p + (pin - kInFirst[p]);
      return true;
    }
    if (pin >= kOutFirst[p] && pin < kOutFirst[p] + 8) {
      number = 5 + 8 * p + (pin - kOutFirst[p]);
      return true;
    }
  }
  return false;
}

}  // namespace

// An input port has two numbers that must not be mixed: the returned kernel identifier is what
// Link takes, while portNumber is what SetInput takes.
int32_t TSimulator::NewKernelInputPort(int32_t& portNumber) {
  int32_t id = 0;
  try {
    id = Circuit->AddInPort();
  } catch (const EPortCreation&) {
    throw ESimulatorError(kPortCreationFailedText);
  }
  // The port count right after the addition is the new port's number, counted from 1, so no other
  // input port may be added in between.
  portNumber = Circuit->InPortCount();
  if (id < 1 || portNumber < 1) throw ESimulatorError(kPortCreationFailedText);
  return id;
}

// The kernel reports a change by identifier, so the component and its pin are stored under that
// identifier for OutSignalChanged. The pin's base follows the kind: displays count from 1, the
// multi-port devices from 0.
int32_t TSimulator::NewKernelOutputPort(TDigitComp& component, int32_t pin) {
  int32_t id = 0;
  try {
    id = Circuit->AddOutPort();
  } catch (const EPortCreation&) {
    throw ESimulatorError(kPortCreationFailedText);
  }
  if (id < 1) throw ESimulatorError(kPortCreationFailedText);
  while (KernelComponents.size() <= static_cast<size_t>(id)) KernelComponents.resize(KernelComponents.size() + 512);
  // The table is indexed by kernel identifier, not by port order, so it can have gaps, which
  // OutSignalChanged skips. The growth step above must come first, and it may move the entries.
  KernelComponents[static_cast<size_t>(id)] = {&component, pin};
  return id;
}

// Components go first because LinkMember reads the kernel indexes and slot identifiers that
// CreateKernelComponent stores; a net built earlier would find nothing to link.
void TSimulator::BuildKernelNetwork() {
  for (TDigitComp* c : Components.CategoryObjects(TIterCategory::Components)) CreateKernelComponent(*c);
  for (const auto& net : Components.Netlist().Nets())
    if (net) BuildNetNode(*net);
}

void TSimulator::CreateKernelComponent(TDigitComp& c) {
  const int kind = c.Kind;
  if (const TKindDevice device = KindDeviceOf(kind); device.Model != TDeviceModel::None) {
    c.KernelIndex = AddKindDevice(*Circuit, device);
    return;
  }
  // The slots hold one identifier per port of a device with several ports. Without them the
  // multi-port cases below create nothing, and a net on such a component later ends in LinkError.
  std::vector<int32_t>* slots = SlotsOf(c);
  switch (kind) {
    case kindHighLevel:
    case kindLowLevel:
    case kindClock:
    case kindSwitch:
    case kindPushButton: {
      int32_t port = 0;
      c.KernelIndex = NewKernelInputPort(port);
      c.InputPortNumber = port;
      return;
    }
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus: {
      if (!slots) return;
      // The comparison picks the size by the numeric order of the kinds: both four-bit kinds must
      // stay below the eight-bit ones. LinkMember and PostInitialEvents repeat it.
      const TDipLayout& layout = kind <= kindDip4Bus ? kDip4 : kDip8;
      for (size_t i = 0; i < layout.Bits; ++i) {
        int32_t port = 0;
        Slot(*slots, layout.Ids + i) = NewKernelInputPort(port);
        Slot(*slots, layout.Ports + i) = port;
      }
      return;
    }
    case kindBitDisplay:
    case kindTestPoint:
      c.KernelIndex = NewKernelOutputPort(c, 1);
      return;
    case kindLed4:
    case kindLed4Bus:
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
    case kindLed8:
    case kindLed8Bus:
    case kindHex2:
    case kindHex2Bus: {
      if (!slots) return;
      const TDisplayLayout& layout =
          (kind == kindLed8 || kind == kindLed8Bus || kind == kindHex2 || kind == kindHex2Bus) ? kDisplay8 : kDisplay4;
      // Display pins are stored as i + 1, so OutSignalChanged subtracts 1 to find the level.
      for (size_t i = 0; i < layout.Bits; ++i)
        Slot(*slots, layout.Ids + i) = NewKernelOutputPort(c, static_cast<int32_t>(i + 1));
      return;
    }
    case kindFSM: {
      if (!slots) return;
      if (TFSMBlockData* data = FSMBlockDataOf(c); data && data->Interpreter) data->Interpreter->ForceUndefined();
      Slot(*slots, kFsmInputCountSlot) = 8;
      Slot(*slots, kFsmOutputCountSlot) = 8;
      // Directions swap at the device boundary: a block input is a kernel output port, whose
      // changes arrive in OutSignalChanged, and a block output is a kernel input port, which the
      // device sets through SetInputAt.
      for (int32_t i = 0; i < kFsmInputs; ++i)
        Slot(*slots, kFsmInIds + static_cast<size_t>(i)) = NewKernelOutputPort(c, i);
      for (size_t i = 0; i < static_cast<size_t>(kFsmOutputs); ++i) {
        int32_t port = 0;
        Slot(*slots, kFsmOutIds + i) = NewKernelInputPort(port);
        Slot(*slots, kFsmOutPorts + i) = port;
      }
      return;
    }
    case kindVEX8: {
      if (!slots) return;
      if (TVEX8Computer* window = BoardWindowOf(c)) {
        window->PowerUp();
        if (!IsClockRateIndex(c.ClockRateIndex))
          throw ERangeError("Clock rate index " + std::to_string(c.ClockRateIndex) + " out of range");
        window->ClockPeriod = ClockRates[static_cast<size_t>(c.ClockRateIndex)].Period;
        // Both callbacks capture this simulator by address, so they must not be called once it is
        // gone.
        window->OnMessage = [this](TVEX8Computer& sender, TBoardMessage kind, int64_t id, const std::string& source,
                                   const std::string& text) { MicroMessage(sender, kind, id, source, text); };
        window->OnInstruction = [this](TVEX8Computer& sender, int64_t id, int64_t duration) {
          MicroInstruction(sender, id, duration);
        };
      }
      // The index is taken before the push, and the port entries keep an index rather than a
      // pointer because BoardRuns may move as it grows.
      const auto board = static_cast<int32_t>(BoardRuns.size());
      BoardRuns.push_back({BoardDataOf(c), nullptr, nullptr});
      for (int32_t i = 0; i < kBoardInputs; ++i) {
        const int32_t id = NewKernelOutputPort(c, i);
        Slot(*slots, kBoardInIds + static_cast<size_t>(i)) = id;
        KernelComponents[static_cast<size_t>(id)].Board = board;
      }
      for (size_t i = 0; i < static_cast<size_t>(kBoardOutputs); ++i) {
        int32_t port = 0;
        Slot(*slots, kBoardOutIds + i) = NewKernelInputPort(port);
        Slot(*slots, kBoardOutPorts + i) = port;
      }
      // The board's clock runs from its input port through a node to its
      // output port and comes back as an ordinary output change.
      const int32_t node = Circuit->AddNode(2);
      Slot(*slots, kBoardClockNode) = node;
      // Offset 0 on both sides is the clock: input 0 takes the node's pin 1 and output 0 its pin
      // 2, which is why the node was made with two pins.
      if (!Circuit->Link(node, 1, Slot(*slots, kBoardInIds), 1) ||
          !Circuit->Link(node, 2, Slot(*slots, kBoardOutIds), 1))
        LinkError();
      return;
    }
    case kindTimer: {
      if (!slots) return;
      for (int32_t i = 0; i < 3; ++i) Slot(*slots, kTimerInIds + static_cast<size_t>(i)) = NewKernelOutputPort(c, i);
      int32_t port = 0;
      Slot(*slots, kTimerOutId) = NewKernelInputPort(port);
      Slot(*slots, kTimerOutPort) = port;
      return;
    }
    case kindLegacyAdder: {
      if (!slots) return;
      for (size_t i = 0; i < 4; ++i) {
        Slot(*slots, kAdderInIds + i) = NewKernelOutputPort(c, static_cast<int32_t>(i));
        Slot(*slots, kAdderInIds + 4 + i) = NewKernelOutputPort(c, static_cast<int32_t>(i + 4));
        int32_t port = 0;
        Slot(*slots, kAdderOutIds + i) = NewKernelInputPort(port);
        Slot(*slots, kAdderOutPorts + i) = port;
      }
      Slot(*slots, kAdderInIds + 8) = NewKernelOutputPort(c, 8);
      int32_t port = 0;
      Slot(*slots, kAdderOutIds + 4) = NewKernelInputPort(port);
      Slot(*slots, kAdderOutPorts + 4) = port;
      AdderList.push_back(&c);
      return;
    }
    default:
      return;
  }
}

void TSimulator::BuildNetNode(TNetRecord& net) {
  // The node's size must be known when it is created, so the members are gathered first.
  // Connection kinds take no node pin and must not be counted.
  std::vector<const TNetMember*> members;
  members.reserve(net.Members.size());
  for (const TNetMember& m : net.Members)
    if (m.Object && !ConnectionKinds.Contains(m.Object->Kind)) members.push_back(&m);
  const int32_t node = Circuit->AddNode(static_cast<int32_t>(members.size()));
  net.KernelNodeIndex = node;
  int32_t n = 0;
  for (const TNetMember* m : members) LinkMember(node, ++n, *m->Object, m->MemberID);
}

// Decodes the member identifier into a schematic pin, then either picks a slot or asks the pin
// table for the kernel pin. A pin that fits neither throws, so a missing link does not go
// unnoticed.
void TSimulator::LinkMember(int32_t node, int32_t nodePin, TDigitComp& c, int64_t memberID) {
  const int kind = c.Kind;
  int32_t pin = TBasicObject::GetPinOfID(memberID);
  // Example: a DIP member with pin 0 and net member pin 3 becomes pin 3 and so bit 3.
  if (IsBusDisplayOrDip(kind)) pin += TBasicObject::GetNetMemberPin(memberID);
  std::vector<int32_t>* slots = SlotsOf(c);
  // A port of a multi-slot device: slot Index holds its kernel identifier.
  auto linkSlot = [&](size_t index) {
    if (!slots || index >= slots->size()) LinkError();
    if (!Circuit->Link(node, nodePin, (*slots)[index], 1)) LinkError();
  };
  switch (kind) {
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus: {
      const TDipLayout& layout = kind <= kindDip4Bus ? kDip4 : kDip8;
      if (pin < 0 || static_cast<size_t>(pin) >= layout.Bits) LinkError();
      linkSlot(layout.Ids + static_cast<size_t>(pin));
      return;
    }
    case kindLed4:
    case kindLed4Bus:
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
    case kindLed8:
    case kindLed8Bus:
    case kindHex2:
    case kindHex2Bus: {
      const size_t bits = (kind == kindLed8 || kind == kindLed8Bus || kind == kindHex2 || kind == kindHex2Bus) ? 8 : 4;
      if (pin < 1 || static_cast<size_t>(pin) > bits) LinkError();
      linkSlot(static_cast<size_t>(pin - 1));
      return;
    }
    case kindFSM: {
      // 1 Ck, 2 !Res, then four inputs and four outputs, twice.
      if (pin == 1) return linkSlot(kFsmInIds + 8);
      if (pin == 2) return linkSlot(kFsmInIds + 9);
      if (pin >= 3 && pin <= 6) return linkSlot(kFsmInIds + static_cast<size_t>(pin - 3));
      if (pin >= 7 && pin <= 10) return linkSlot(kFsmOutIds + static_cast<size_t>(pin - 7));
      if (pin >= 11 && pin <= 14) return linkSlot(kFsmInIds + 4 + static_cast<size_t>(pin - 11));
      if (pin >= 15 && pin <= 18) return linkSlot(kFsmOutIds + 4 + static_cast<size_t>(pin - 15));
      LinkError();
    }
    case kindVEX8: {
      bool isInput = false;
      int32_t number = 0;
      if (!BoardPinRole(pin, isInput, number)) LinkError();
      linkSlot((isInput ? kBoardInIds : kBoardOutIds) + static_cast<size_t>(number));
      // ForwardMicroOutputs uses this mask to skip kernel events for outputs without a net. The
      // numbers reach 44, so the shifted 1 has to be 64 bits wide.
      if (!isInput)
        if (TBoardRun* run = BoardRunOf(c)) run->LinkedOutputs |= uint64_t{1} << number;
      return;
    }
    case kindTimer:
      if (pin < 1 || pin > 4) LinkError();
      // Pins 1 to 4 go straight to slots 0 to 3, which relies on the three input identifiers and
      // then the output identifier opening the slot list.
      linkSlot(static_cast<size_t>(pin - 1));
      return;
    case kindLegacyAdder:
      if (pin == 1) return linkSlot(kAdderInIds + 8);
      // The schematic lists the highest bit first, so the offset is turned round: pin 2 gives bit
      // 3 and pin 5 gives bit 0.
      if (pin >= 2 && pin <= 5) return linkSlot(kAdderInIds + static_cast<size_t>(5 - pin));      // A3..A0
      if (pin >= 6 && pin <= 9) return linkSlot(kAdderInIds + 4 + static_cast<size_t>(9 - pin));  // B3..B0
      if (pin >= 10 && pin <= 13) return linkSlot(kAdderOutIds + static_cast<size_t>(13 - pin));  // S3..S0
      if (pin == 14) return linkSlot(kAdderOutIds + 4);
      LinkError();
    default:
      break;
  }
  // Every other kind: its one kernel object, at the kernel pin its pin table
  // names (for a bus pin the record of the member's wire).
  const TCompPinTable& table = c.PinTable ? c.PinTable : Components.PinTables().GetPinTable(kind);
  if (!table || pin < 0 || static_cast<size_t>(pin) >= table->size()) LinkError();
  const TCompPinRecord& record = (*table)[static_cast<size_t>(pin)];
  int32_t kernelPin = 0;
  if (record.Width < 2) {
    kernelPin = record.KernelPin;
  } else {
    const int32_t wire = TBasicObject::GetNetMemberPin(memberID);
    bool found = false;
    // A bus pin owns Width records in a row, starting at its own index. The wire is found by
    // BusKey and not by position, so the records may stand in any order within that run.
    for (size_t k = static_cast<size_t>(pin); k < table->size() && k < static_cast<size_t>(pin) + record.Width; ++k) {
      if ((*table)[k].BusKey == wire) {
        kernelPin = (*table)[k].KernelPin;
        found = true;
        break;
      }
    }
    if (!found) LinkError();
  }
  if (kernelPin < 1) LinkError();
  if (c.KernelIndex < 1 || c.KernelIndex > kMaxKernelComponents) LinkError();
  if (!Circuit->Link(node, nodePin, static_cast<int32_t>(c.KernelIndex), kernelPin)) LinkError();
}

void TSimulator::SetKernelDelays() {
  // Flip-flops take the hold delay only below the fall and rise delays, so
  // those come first.
  static constexpr std::array<std::pair<TDelayType, TKernelTime>, 7> kDelays = {{{TDelayType::Fall, 4000},
                                                                                 {TDelayType::Rise, 5000},
                                                                                 {TDelayType::NotQRise, 1000},
                                                                                 {TDelayType::NotQFall, 1000},
                                                                                 {TDelayType::Output, 5000},
                                                                                 {TDelayType::Setup, 2000},
                                                                                 {TDelayType::Hold, 1000}}};
  // The network must be built before this runs, since the kernel indexes are set there. Unlike
  // LinkMember it passes over an identifier out of range instead of throwing.
  auto apply = [&](int64_t id) {
    if (id < 1 || id > kMaxKernelComponents) return;
    for (const auto& [type, delay] : kDelays) Circuit->SetDelay(static_cast<int32_t>(id), type, delay);
  };
  for (TDigitComp* c : Components.CategoryObjects(TIterCategory::Components))
    if (IsKernelDeviceKind(c->Kind)) apply(c->KernelIndex);
  for (const auto& entry : KernelEntryList)
    if (entry->DelayFlag == 1) apply(entry->KernelId);
}

void TSimulator::PostInitialEvents() {
  auto post = [&](int32_t port, bool high) { Circuit->SetInput(port, high ? TLogicState::High : TLogicState::Low, 0); };
  for (const auto& entry : ObservedList) {
    TDigitComp& c = *entry->Component;
    std::vector<int32_t>* slots = SlotsOf(c);
    switch (c.Kind) {
      case kindHighLevel:
        post(c.InputPortNumber, true);
        break;
      case kindLowLevel:
        post(c.InputPortNumber, false);
        break;
      case kindClock:
      case kindSwitch:
      case kindPushButton:
        // Anything but high, an unknown level too, starts as low.
        post(c.InputPortNumber, c.LogicLevel == tvHigh);
        break;
      case kindDip4:
      case kindDip4Bus:
      case kindDip8:
      case kindDip8Bus: {
        if (!slots) break;
        const TDipLayout& layout = c.Kind <= kindDip4Bus ? kDip4 : kDip8;
        TLevelBytes levels(slots, layout.Levels);
        for (size_t i = 0; i < layout.Bits; ++i) {
          const uint8_t level = levels.Get(i);
          // An undefined DIP level posts nothing, so the port keeps whatever state the kernel gave
          // it.
          if (level <= tvHigh) post(Slot(*slots, layout.Ports + i), level == tvHigh);
        }
        break;
      }
      case kindVEX8:
        if (!slots) break;
        // This first clock level goes into the clock node, whose other end feeds BoardInput as pin
        // 0. The other board outputs get no event in this case.
        post(Slot(*slots, kBoardOutPorts), TLevelBytes(slots, kBoardLevels).Get(0) == tvHigh);
        break;
      default:
        break;
    }
  }
  for (const auto& entry : KernelEntryList)
    if (entry->PortNumber >= 0 && entry->Level <= tvHigh) post(entry->PortNumber, entry->Level == tvHigh);
}

void TSimulator::ChooseAnimationClock() {
  LastTick = Components.CircuitHost().TickCount();
  AnimationTime = 0;
  ClockRunning = 1;
  int32_t best = -1;
  for (const auto& entry : ObservedList) {
    const int kind = entry->Component->Kind;
    if (kind != kindClock && kind != kindVEX8) continue;
    const int32_t rate = entry->ClockRateIndex;
    // The lowest index wins and negative ones are ignored: 5, 3 and -1 give 3.
    if (rate >= 0 && (best < 0 || rate < best)) best = rate;
  }
  // Only the winner indexes the rate table, so only it is checked.
  if (best >= 0 && !IsClockRateIndex(best))
    throw ERangeError("Clock rate index " + std::to_string(best) + " out of range");
  NoClock = best < 0 ? 1 : 0;
  AnimationPeriod = best < 0 ? kNoClockPeriod : ClockRates[static_cast<size_t>(best)].Period;
}

}  // namespace zelk
