/*
 * Turns a circuit into the signal names and statements of a VHDL architecture body.
 * PrepareVHDLNetlist gives components a slot list, whose item 0 is a marker and whose other items
 * are port positions, and AssignVHDLSignals fills those positions with indexes into the signal
 * names. WriteVHDLArchitectureBody then reads lists and names to write the assignments and port
 * maps. The steps must run in this order on the same database and netlist, because the components
 * hold indexes into the netlist's lists. Open ports get signals of their own or stay at -1, which
 * the writer turns into special actuals.
 */
#include "circuit/vhdl/VHDLNetlist.h"

#include <algorithm>
#include <set>

#include "circuit/database/BasicObject.h"
#include "circuit/simulation/KindDevices.h"
#include "circuit/values/LogicLevels.h"

namespace zelk {

namespace {

constexpr int kTimerMaxSlot = 5;
constexpr int kTimerOutputSlot = 4;
constexpr int kBoardClockSlot = 1;
constexpr int kBoardFirstDebugSlot = 80;
constexpr int kBoardLastDebugSlot = 91;
// A new timer's period (its table's default row).
constexpr int32_t kDefaultTimerPeriod = 10000;

std::string Padded(int64_t value, int digits) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return s;
}

// Only ASCII letters are changed, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
  std::string l(s);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return l;
}

bool SameText(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

// The entity names of every template, in lower case.
const std::set<std::string>& TemplateEntityNames() {
  // Built on the first call and then kept, since AddItem asks for these names for every candidate
  // port name.
  static const std::set<std::string> names = [] {
    std::set<std::string> n;
    std::vector<std::string> declaration;
    for (const TEmbeddedTemplate& t : EmbeddedVHDLTemplates()) {
      std::vector<std::string> lines;
      LoadVHDLTemplate(t.Name, lines);
      std::string entity;
      EntityToComponent(lines, TDeclarationEnd::Last, entity, declaration);
      if (!entity.empty()) n.insert(Lower(entity));
    }
    return n;
  }();
  return names;
}

// These kinds get no slot list, so the later steps pass over them. The tests here and below rely
// on the order of the kind constants, and a kind inserted into a range changes its group.
bool IsIgnoredKind(int kind) {
  return (kind >= kindWire && kind <= kindBusSplit) || kind == kindTestPoint || kind == kindTextBox;
}
bool IsInputDevice(int kind) { return kind >= kindClock && kind <= kindDip8Bus; }
bool IsOutputDevice(int kind) {
  return kind == kindBitDisplay || (kind >= kindLed4 && kind <= kindHex2Bus) || kind == kindLegacyHexDisplay;
}

int32_t DeviceWidth(int kind) {
  switch (kind) {
    case kindDip4:
    case kindDip4Bus:
    case kindLed4:
    case kindLed4Bus:
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
      return 4;
    case kindDip8:
    case kindDip8Bus:
    case kindLed8:
    case kindLed8Bus:
    case kindHex2:
    case kindHex2Bus:
      return 8;
    // One-bit devices end up here, and so does the board, which has an item among the inputs too.
    default:
      return 1;
  }
}

bool IsHexDisplay(int kind) { return (kind >= kindHex1 && kind <= kindHex2Bus) || kind == kindLegacyHexDisplay; }

// The three export steps all walk this list, so the order of the iterator decides the order of
// items, records and statements.
std::vector<TDigitComp*> ComponentsOf(const TCircuitDatabase& db) {
  std::vector<TDigitComp*> all;
  TObjectIterator it;
  db.FirstObject(it, TIterCategory::Components, TIterFilter::All);
  TDigitComp* o = nullptr;
  while (db.NextObject(it, o))
    if (o) all.push_back(o);
  return all;
}

int32_t Serial(const TDigitComp& c) { return TBasicObject::GetIDNumber(c.ID); }

const TSlotList* SlotListOf(const TDigitComp& c, const TVHDLNetlist& net) {
  // Null means that the component was skipped (index -1) or that it has no ports, for which
  // AddSlotList stores a null entry. Callers must test for it.
  const int32_t index = c.ExportIndexes[kExportSlotList];
  if (index < 0 || index >= static_cast<int32_t>(net.SlotLists.size())) return nullptr;
  return net.SlotLists[static_cast<size_t>(index)].get();
}

TSlotList* SlotListOf(const TDigitComp& c, TVHDLNetlist& net) {
  // Casting const away is allowed because the netlist passed in is itself not const.
  return const_cast<TSlotList*>(SlotListOf(c, static_cast<const TVHDLNetlist&>(net)));
}

template <class List>
auto* RecordAt(List& list, int32_t index) {
  // The result keeps the constness of the list and is null for index -1. It points into the list,
  // so it must not be kept while the list grows.
  return index >= 0 && index < static_cast<int32_t>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}

// The item of an input or output device.
const TInOutInfoItem* ItemOf(const TDigitComp& c, const std::vector<std::unique_ptr<TInOutInfoItem>>& list) {
  const int32_t index = c.ExportIndexes[kExportItem];
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

std::string SignalName(const TVHDLNetlist& net, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(net.Signals.size())) return "S???";
  return net.Signals[static_cast<size_t>(index)];
}

int32_t TimerPeriod(const TDigitComp& timer) {
  // The period is item 7 of the timer's record. A timer without such a record, or with a shorter
  // one, uses the default.
  if (const auto* record = dynamic_cast<const TSlotRecord*>(timer.AuxData.get()))
    if (record->Slots.size() > 7) return record->Slots[7];
  return kDefaultTimerPeriod;
}

// A new input or output item, appended first so that its own empty name
// takes part in no comparison, then named uniquely within its list.
void AddItem(TDigitComp& c, TIoSide side, TPinItems pinItems, std::vector<std::unique_ptr<TInOutInfoItem>>& list) {
  list.push_back(std::make_unique<TInOutInfoItem>());
  TInOutInfoItem& item = *list.back();
  // Items are only appended, so this index stays valid for ItemOf in the later steps.
  c.ExportIndexes[kExportItem] = static_cast<int32_t>(list.size()) - 1;
  item.Component = &c;
  item.Width = DeviceWidth(c.Kind);
  item.Whole = IsHexDisplay(c.Kind) ? -1 : 0;
  item.Name = c.Name.empty() ? "Id" + std::to_string(Serial(c)) : c.Name;
  const std::string base = MakeVHDLPortName(c, side);
  // A port may not take the name of a component entity either ("oR2_gate"
  // would hide OR2_gate in the architecture).
  auto taken = [&list](const std::string& name) {
    return TemplateEntityNames().count(Lower(name)) != 0 ||
           std::any_of(list.begin(), list.end(),
                       [&name](const std::unique_ptr<TInOutInfoItem>& i) { return SameText(i->PortName, name); });
  };
  std::string candidate = base;
  // The base name is tried first and then numbered from 0: with "iA" taken, the next candidates
  // are "iA_0" and "iA_1". The comparison ignores case, as VHDL does.
  for (int n = 0; taken(candidate); ++n) candidate = base + "_" + std::to_string(n);
  item.PortName = candidate;
  if (pinItems == TPinItems::Copy) item.PinItems = BoardPinListOf(c.PinAssignments);
}

void AddSlotList(TDigitComp& c, int32_t marker, int32_t slots, TVHDLNetlist& net) {
  // The index is stored even for a component without ports, so that its null entry keeps list and
  // indexes in step.
  c.ExportIndexes[kExportSlotList] = static_cast<int32_t>(net.SlotLists.size());
  if (slots <= 0) {
    net.SlotLists.push_back(nullptr);
    return;
  }
  // Positions count from 1 because item 0 holds the marker, hence the extra item. -1 means that
  // nothing is connected yet.
  auto list = std::make_unique<TSlotList>(static_cast<size_t>(slots) + 1, -1);
  (*list)[0] = marker;
  net.SlotLists.push_back(std::move(list));
}

// Pin p of a state-machine block and its port position for I inputs and O
// outputs (ports: clock, reset, inputs, outputs).
int32_t FSMPinPosition(int p, int32_t inputs, int32_t outputs) {
  if (p == 1 || p == 2) return p;
  // Inputs 1 to 4 sit on pins 3 to 6 and further ones on 11 to 14; outputs use 7 to 10 and 15 to
  // 18. With 2 inputs and 3 outputs, pin 7 gives position 5 and pin 9 gives 7, while pin 5 would
  // be a third input and gives 0. With 6 inputs, pin 11 is the fifth and gives 7. Position 0 means
  // the pin has no port.
  if (p >= 3 && p <= 6) return p - 2 <= inputs ? p : 0;
  if (p >= 7 && p <= 10) return p - 6 <= outputs ? p + inputs - 4 : 0;
  if (p >= 11 && p <= 14) return p - 6 <= inputs ? p - 4 : 0;
  if (p >= 15 && p <= 18) return p - 10 <= outputs ? p + inputs - 8 : 0;
  return 0;
}

// A simulator level as a VHDL literal.
std::string LevelLiteral(TTraceValue traceValue) {
  switch (traceValue) {
    case TTraceValue::Low:
      return "'0'";
    case TTraceValue::High:
      return "'1'";
    case TTraceValue::HighZ:
      return "'Z'";
    default:
      return "'X'";
  }
}

// The level the simulator gives an input that nothing drives: a device
// outside the kernel (state-machine block, timer, board, display) holds the
// start level its inputs were given; a kernel device reads the pin as its
// model does.
std::string StartLevelLiteral(const TDigitComp& c) {
  // Every input of a board starts unknown; only its clock takes the start value.
  if (c.Kind == kindVEX8) return "'X'";
  return LevelLiteral(IntegerToTraceValue(c.InitialValue));
}

// The level of an open input port of an instance, as a VHDL literal; empty
// when the port is no input.
std::string OpenInputLevel(const TDigitComp& c, const TVHDLNetlist& net, int32_t position) {
  if (!c.PinTable) return {};
  const TCompPinArray& table = *c.PinTable;
  const TCompPinRecord* record = nullptr;
  // The ports of a state machine depend on its input and output counts, so the position comes from
  // the record made by PrepareVHDLNetlist. Other kinds have it fixed in the pin table.
  if (c.Kind == kindFSM) {
    const TFSMTypeInfo* info = RecordAt(net.StateMachines, c.ExportIndexes[kExportRecord]);
    if (!info) return {};
    for (size_t p = 0; p < info->Pins.size() && p < table.size(); ++p)
      if (info->Pins[p] == position) record = &table[p];
  } else {
    for (const TCompPinRecord& r : table)
      if (r.PinOrdinal == position) record = &r;
  }
  // An output must give no level: its signal is driven by the instance, and an assignment would
  // add a second driver.
  if (!record || record->Direction != TPinDirection::Input) return {};
  if (KindDeviceOf(c.Kind).Model == TDeviceModel::None) return StartLevelLiteral(c);
  return LevelLiteral(KernelStateToTraceValue(KindOpenInputLevel(c.Kind, record->KernelPin)));
}

}  // namespace

// Assigning a fresh object also resets members that are added later.
void TVHDLNetlist::Clear() { *this = TVHDLNetlist(); }

bool GetUnsupportedVHDLComponents(const TCircuitDatabase& db, std::vector<std::string>& list) {
  std::array<bool, kKindCount> seen{};
  bool found = false;
  for (const TDigitComp* c : ComponentsOf(db)) {
    const int kind = c->Kind;
    // Kinds from kindLegacyAdder up have no VHDL form. Each is reported once, however many
    // components of it the circuit holds. The list is appended to, not cleared.
    if (kind < kindLegacyAdder || kind >= kKindCount || seen[static_cast<size_t>(kind)]) continue;
    seen[static_cast<size_t>(kind)] = true;
    found = true;
    list.push_back("   \"" + std::string(ComponentLabels[static_cast<size_t>(kind)].DisplayName) + "\"");
  }
  return found;
}

std::string UnsupportedVHDLMessage(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& line : list) text += line + "\r\n";
  return "Sorry, VHDL Conversion Not Supported for the following components:\r\n" + text + std::string(70, '-') +
         "\r\nPlease check the web site for a new updated version of Molvo!";
}

int32_t CountVHDLPorts(const TDigitComp& c) {
  if (!c.PinTable) return 0;
  // Pins with ordinal 0 or less are not ports. The count becomes the size of the slot list, and
  // AssignVHDLSignals ignores ordinals beyond it.
  return static_cast<int32_t>(
      std::count_if(c.PinTable->begin(), c.PinTable->end(), [](const TCompPinRecord& r) { return r.PinOrdinal > 0; }));
}

std::string MakeVHDLPortName(const TDigitComp& c, TIoSide side) {
  const bool output = side == TIoSide::Outputs;
  std::string name = c.Name.empty() ? "ID" + Padded(Serial(c), 4) : c.Name;
  size_t b = 0, e = name.size();
  while (b < e && static_cast<unsigned char>(name[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(name[e - 1]) <= ' ') --e;
  name = name.substr(b, e - b);
  // The prefix makes the name start with a letter, which VHDL requires: an input "1A" becomes
  // "i1A". A board keeps its own name, which also names its entity and file.
  if (c.Kind != kindVEX8) name.insert(0, output ? "o" : "i");
  for (char& ch : name) {
    const bool keep = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
    if (ch == '!')
      ch = 'n';
    else if (!keep)
      ch = '_';
  }
  // VHDL allows neither two underscores in a row nor one at the end. Going backwards, an erase
  // does not move characters still to be visited. An output named "Q!--R-" becomes "oQn_Ru" after
  // the replacements, this loop and the next line.
  for (size_t i = name.size(); i-- > 1;)
    if (name[i] == '_' && name[i - 1] == '_') name.erase(i, 1);
  if (!name.empty() && name.back() == '_') name.back() = 'u';
  // A prefixed name can match only reserved words that start with its prefix letter. An input
  // called "N" gives "iN", which is the word IN, and so becomes "iiN".
  static const char* const inputWords[] = {"IF", "IMPURE", "IN", "INERTIAL", "INOUT", "IS"};
  static const char* const outputWords[] = {"OF", "ON", "OPEN", "OR", "OTHERS", "OUT"};
  if (output) {
    for (const char* w : outputWords)
      if (SameText(name, w)) return "o" + name;
  } else {
    for (const char* w : inputWords)
      if (SameText(name, w)) return "i" + name;
  }
  return name;
}

void PrepareVHDLNetlist(TCircuitDatabase& db, TPinItems pinItems, TVHDLNetlist& net) {
  for (TDigitComp* c : ComponentsOf(db)) {
    // Indexes from an earlier export would point into another netlist, so they are reset even for
    // components that are skipped below.
    c->ExportIndexes = {-1, -1, -1};
    const int kind = c->Kind;
    if (IsIgnoredKind(kind)) continue;
    if (kind == kindHighLevel || kind == kindLowLevel) {
      AddSlotList(*c, kind == kindHighLevel ? kSlotHigh : kSlotLow, 1, net);
    } else if (IsInputDevice(kind)) {
      AddItem(*c, TIoSide::Inputs, pinItems, net.Inputs);
      AddSlotList(*c, kSlotInput, CountVHDLPorts(*c), net);
    } else if (IsOutputDevice(kind)) {
      AddItem(*c, TIoSide::Outputs, pinItems, net.Outputs);
      AddSlotList(*c, kSlotOutput, CountVHDLPorts(*c), net);
    } else if (kind == kindFSM) {
      TFSMPinCounts counts;
      // Without pin counts the ports cannot be placed. The block then gets no slot list and no
      // instance is written for it.
      if (!c->AuxData || !c->AuxData->FSMPinCounts(counts)) continue;
      TFSMTypeInfo info;
      info.Name = c->AuxData->LibraryName();
      const int pins = c->PinTable ? static_cast<int>(c->PinTable->size()) : 0;
      // The list runs parallel to the pin table from index 0, so that a pin number can index both.
      for (int p = 0; p < pins; ++p) info.Pins.push_back(FSMPinPosition(p, counts.Inputs, counts.Outputs));
      c->ExportIndexes[kExportRecord] = static_cast<int32_t>(net.StateMachines.size());
      net.StateMachines.push_back(std::move(info));
      // The two extra ports are clock and reset, at positions 1 and 2.
      AddSlotList(*c, kSlotInstance, counts.Inputs + counts.Outputs + 2, net);
    } else if (kind == kindVEX8) {
      // The item gives the board a name that is unique among the inputs. Its slot list is marked
      // as an instance, so no input assignment is written from this item.
      AddItem(*c, TIoSide::Inputs, pinItems, net.Inputs);
      AddSlotList(*c, kSlotInstance, CountVHDLPorts(*c), net);
      c->ExportIndexes[kExportRecord] = static_cast<int32_t>(net.Boards.size());
      // The name is taken after AddItem has made it unique. It serves as entity name and, with its
      // extension, as file name.
      const std::string name = net.Inputs.back()->PortName;
      net.Boards.push_back({c, name, name + ".vhd"});
      net.HasMicro = true;
    } else {
      TCompTypeVHDL& type = net.Types[static_cast<size_t>(kind)];
      // The used count is of different kinds, not of components: three gates of one kind add 1.
      if (!type.Used) {
        type.Used = true;
        ++net.UsedKindCount;
      }
      net.HighestUsedKind = std::max(net.HighestUsedKind, kind);
      net.HasLogic = true;
      AddSlotList(*c, kSlotInstance, CountVHDLPorts(*c), net);
    }
  }
  // The net signals must come first and in net order, because AssignVHDLSignals uses the position
  // of a net as its signal index. This needs a netlist whose signal list is empty on entry. Net 7
  // is called "S007".
  for (const auto& n : db.Netlist().Nets()) net.Signals.push_back("S" + Padded(n->Number, 3));
  // Signals from this index on belong to open ports, which is how the writer tells them from nets.
  net.NetSignalCount = static_cast<int32_t>(net.Signals.size());
  net.FSMFileCount = db.FSMLibrary().Count();
}

void AssignVHDLSignals(TCircuitDatabase& db, TVHDLNetlist& net) {
  net.DebugSignals.clear();
  const auto& nets = db.Netlist().Nets();
  for (size_t k = 0; k < nets.size(); ++k) {
    for (const auto& member : nets[k]->Members) {
      const TDigitComp* c = member.Object;
      if (!c || (c->Kind >= kindWire && c->Kind <= kindBusSplit) || c->Kind == kindTextBox) continue;
      TSlotList* slots = SlotListOf(*c, net);
      if (!slots) continue;
      // The member ID holds both the pin and, for a bus, the line within it.
      const int32_t pin = TBasicObject::GetPinOfID(member.MemberID);
      const int32_t line = TBasicObject::GetNetMemberPin(member.MemberID);
      int32_t position = 0;
      if (c->Kind == kindFSM) {
        const TFSMTypeInfo* info = RecordAt(net.StateMachines, c->ExportIndexes[kExportRecord]);
        if (info && pin >= 0 && pin < static_cast<int32_t>(info->Pins.size()))
          position = info->Pins[static_cast<size_t>(pin)];
      } else if (c->PinTable && pin >= 0 && pin < static_cast<int32_t>(c->PinTable->size())) {
        const TCompPinArray& table = *c->PinTable;
        const TCompPinRecord& record = table[static_cast<size_t>(pin)];
        // A bus pin covers Width records starting at its own, and the one whose key matches the
        // line gives the port. A pin 3 of width 8 searches records 3 to 10, or fewer if the table
        // ends earlier. Without a match the position stays 0.
        if (record.Width < 2) {
          position = record.PinOrdinal;
        } else {
          const int32_t end = std::min<int32_t>(pin + record.Width, static_cast<int32_t>(table.size()));
          for (int32_t r = pin; r < end; ++r)
            if (table[static_cast<size_t>(r)].BusKey == line) {
              position = table[static_cast<size_t>(r)].PinOrdinal;
              break;
            }
        }
      }
      // Position 0 must not be written, as it would overwrite the marker.
      if (position > 0 && position < static_cast<int32_t>(slots->size()))
        (*slots)[static_cast<size_t>(position)] = static_cast<int32_t>(k);
    }
  }
  // This pass has to follow the one over the nets, since only then does -1 mean that a port is
  // open.
  for (const TDigitComp* c : ComponentsOf(db)) {
    TSlotList* slots = SlotListOf(*c, net);
    if (!slots) continue;
    const int32_t n = static_cast<int32_t>(slots->size()) - 1;
    for (int32_t t = 1; t <= n; ++t) {
      int32_t& slot = (*slots)[static_cast<size_t>(t)];
      if (slot >= 0) continue;
      // An open board clock and open debug ports keep -1, and the writer puts in names built from
      // the board name. The debug names are also collected in DebugSignals. Slots 80 to 91 use
      // prefixes 0 to 11.
      if (c->Kind == kindVEX8) {
        if (t == kBoardClockSlot) continue;
        if (t >= kBoardFirstDebugSlot && t <= kBoardLastDebugSlot) {
          const TVEX8BoardInfo* board = RecordAt(net.Boards, c->ExportIndexes[kExportRecord]);
          net.DebugSignals.push_back(
              std::string(DebuggerSignalPrefixes[static_cast<size_t>(t - kBoardFirstDebugSlot)]) +
              (board ? board->Name : std::string()));
          continue;
        }
      }
      // Open timer ports keep -1 as well, because the writer passes a literal, the period or
      // "open" in their place.
      if (c->Kind == kindTimer) continue;
      // Other open ports get a signal of their own, named after serial number and position: port 3
      // of component 12 is "nc12p3".
      net.Signals.push_back("nc" + std::to_string(Serial(*c)) + "p" + std::to_string(t));
      slot = static_cast<int32_t>(net.Signals.size()) - 1;
    }
  }
}

std::string OpenTimerActual(const TDigitComp& timer, int32_t slot) {
  // VHDL lets an output be left open in a port map, but an input needs a value here, so it gets
  // the start level.
  if (slot == kTimerOutputSlot) return "open";
  return StartLevelLiteral(timer);
}

void WriteVHDLArchitectureBody(const TCircuitDatabase& db, const TVHDLNetlist& net, const TBoardStatements* board,
                               std::vector<std::string>& lines) {
  std::vector<std::string> inputs, outputs, constants, mapping;
  // A one-bit device is its port; in board mode every bit is a port of its own.
  auto bitPort = [&](const TInOutInfoItem& item, int32_t t, int32_t n) {
    if (n == 1) return item.PortName;
    // Bit positions count from 1 and names from 0. Position 3 of "iA" is "iA_02" in board mode and
    // "iA(2)" otherwise.
    if (board) return item.PortName + (t - 1 < 10 ? "_0" : "_") + std::to_string(t - 1);
    return item.PortName + "(" + std::to_string(t - 1) + ")";
  };
  if (board) mapping = board->AddedComponentMappings;
  std::vector<std::string> openInputs;
  for (const TDigitComp* c : ComponentsOf(db)) {
    const TSlotList* slots = SlotListOf(*c, net);
    if (!slots) continue;
    const int32_t n = static_cast<int32_t>(slots->size()) - 1;
    auto signal = [&](int32_t t) { return SignalName(net, (*slots)[static_cast<size_t>(t)]); };
    // An open input gets the level the simulator gives it, not an undriven signal.
    const int32_t marker = (*slots)[0];
    if (marker == kSlotInstance || marker == kSlotOutput)
      for (int32_t t = 1; t <= n; ++t) {
        // This passes over connected ports and also -1, which leaves only the signals made for
        // open ports.
        if ((*slots)[static_cast<size_t>(t)] < net.NetSignalCount) continue;
        const std::string level = marker == kSlotOutput ? StartLevelLiteral(*c) : OpenInputLevel(*c, net, t);
        if (!level.empty()) openInputs.push_back("  " + signal(t) + " <= " + level + ";");
      }
    switch ((*slots)[0]) {
      case kSlotInput:
        if (const TInOutInfoItem* item = ItemOf(*c, net.Inputs))
          for (int32_t t = 1; t <= n; ++t)
            inputs.push_back("  " + signal(t) + (board && item->IsInverted(t - 1) ? " <= NOT " : " <= ") +
                             bitPort(*item, t, n) + ";");
        break;
      case kSlotOutput:
        if (const TInOutInfoItem* item = ItemOf(*c, net.Outputs))
          for (int32_t t = 1; t <= n; ++t) outputs.push_back("  " + bitPort(*item, t, n) + " <= " + signal(t) + ";");
        break;
      case kSlotLow:
        constants.push_back("  " + signal(1) + " <= '0';");
        break;
      case kSlotHigh:
        constants.push_back("  " + signal(1) + " <= '1';");
        break;
      case kSlotInstance: {
        std::string entity;
        const TVEX8BoardInfo* boardInfo = nullptr;
        if (c->Kind == kindFSM) {
          if (const TFSMTypeInfo* info = RecordAt(net.StateMachines, c->ExportIndexes[kExportRecord]))
            entity = info->Name;
        } else if (c->Kind == kindVEX8) {
          boardInfo = RecordAt(net.Boards, c->ExportIndexes[kExportRecord]);
          if (boardInfo) entity = boardInfo->Name;
        } else {
          entity = net.Types[c->Kind].EntityName;
        }
        if (entity.empty()) entity = "T???";
        std::string line = "  C" + Padded(Serial(*c), 3) + ": " + entity + " PORT MAP ( ";
        // The continuation lines are indented to the column of the first actual.
        const size_t indent = line.size();
        for (int32_t t = 1; t <= n; ++t) {
          const int32_t index = (*slots)[static_cast<size_t>(t)];
          std::string actual;
          // The actuals are positional, so a value must be written for each position, including
          // those still at -1.
          if (index >= 0) {
            actual = SignalName(net, index);
          } else if (c->Kind == kindVEX8 && t == kBoardClockSlot) {
            actual = "Clk_" + (boardInfo ? boardInfo->Name : std::string());
          } else if (c->Kind == kindVEX8 && t >= kBoardFirstDebugSlot && t <= kBoardLastDebugSlot) {
            actual = std::string(DebuggerSignalPrefixes[static_cast<size_t>(t - kBoardFirstDebugSlot)]) +
                     (boardInfo ? boardInfo->Name : std::string());
          } else if (c->Kind == kindTimer && t == kTimerMaxSlot) {
            // The port takes the period less one, so the default of 10000 is written as 9999. The
            // subtraction is done in 64 bits so that the smallest period cannot overflow. This
            // case must stand before the general timer case, which would otherwise take the slot.
            actual = "To_Unsigned( " + std::to_string(static_cast<int64_t>(TimerPeriod(*c)) - 1) + ", 32 )";
          } else if (c->Kind == kindTimer) {
            actual = OpenTimerActual(*c, t);
          } else {
            actual = "S???";
          }
          line += actual;
          if (t < n) {
            line += ", ";
            // The length is tested after a comma, so a line may run past 60 characters but never
            // breaks inside an actual.
            if (line.size() > 60) {
              mapping.push_back(line);
              line.assign(indent, ' ');
            }
          }
        }
        mapping.push_back(line + " );");
        break;
      }
      default:
        break;
    }
  }
  // The levels of open inputs share the constants group, followed in board mode by the defaults
  // for the board's outputs.
  constants.insert(constants.end(), openInputs.begin(), openInputs.end());
  if (board)
    constants.insert(constants.end(), board->DefaultOutputAssignments.begin(), board->DefaultOutputAssignments.end());
  auto group = [&lines](const char* title, const std::vector<std::string>& body) {
    // An empty group writes neither its title nor the blank line after it.
    if (body.empty()) return;
    lines.push_back(std::string("  ") + std::string(82, '-') + "> " + title);
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("");
  };
  group("Input:", inputs);
  group("Output:", outputs);
  group("Constants:", constants);
  group("Component Mapping:", mapping);
}

}  // namespace zelk
