/*
 * Turns the board bindings of the circuit's inputs and outputs into top level VHDL ports, pin
 * locations, glue statements and warnings, and then into the CAD project files. BuildBoardPorts
 * resets the shared state, reserves the circuit's own names and sends each input and output
 * through the Add methods, which look up the binding, claim the pin and append lines to Ports().
 * Shared inputs, added outputs and warnings are collected on the way and written after those
 * loops; output devices still unused then get a default level. BuildProjectFiles takes the pin
 * list left by that run, so it has to come later.
 */
#include "circuit/vhdl/VHDLBoardExport.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "platform/TracedError.h"
#include "circuit/vhdl/VHDLNetlist.h"
#include "circuit/vhdl/VHDLTemplates.h"

namespace zelk {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Text that already reaches the column is returned unchanged: a long name pushes the later columns
// to the right and is never cut.
std::string PadTo(std::string s, size_t column) {
  if (s.size() < column) s.append(column - s.size(), ' ');
  return s;
}

// Names of up to 12 characters keep the columns aligned (4 blanks + 12 + colon = 17). Both
// directions add 15 characters, so the declaration then ends at 32, before the arrow column 35.
std::string PortStart(const std::string& name, TIoSide side) {
  return PadTo("    " + name + ":", 17) + (side == TIoSide::Inputs ? " IN  std_logic;" : " OUT std_logic;");
}

// The full layout of a bound port: pin, description, detail.
std::string BoundPortLine(const std::string& name, TIoSide side, const std::string& pin, const std::string& description,
                          const std::string& detail) {
  // The arrow goes to column 35 and the description to column 49, which leaves room for a pin name
  // of 8 characters (35 + 4 + 8 + 2 = 49). The arrow begins with two hyphens, so VHDL reads the
  // rest of the line as a comment.
  std::string line = PadTo(PadTo(PortStart(name, side), 35) + "--> " + pin + ", ", 49) + description;
  if (!detail.empty()) line += " " + detail;
  return line;
}

// The 35 blanks put the arrow under that of the port line above. The line declares nothing; to
// VHDL it is all comment.
std::string UserLine(const std::string& bitName, const std::string& description, const std::string& detail) {
  std::string line = std::string(35, ' ') + "--> \"" + bitName + "\"  " + description;
  if (!detail.empty()) line += " " + detail;
  return line;
}

// The hyphens also make the heading appended to this a VHDL comment.
const std::string kPortSection = "    " + std::string(81, '-') + ">";

}  // namespace

// The time is read when Now is called, not when the export is created. Now is a replaceable member
// that BuildProjectFiles passes on.
TVHDLBoardExport::TVHDLBoardExport(platform::THostServices& host) : TVHDLExchangeExport(host) {
  Now = [] {
    const std::time_t t = std::time(nullptr);
    std::tm m{};
    localtime_r(&t, &m);
    return m;
  };
}

// Bits below 10 get a leading zero: port Q of width 12 gives Q_03 and Q_10. A port of width 1
// keeps its plain name.
std::string TVHDLBoardExport::BitName(const TInOutInfoItem& item, int32_t bit) {
  if (item.Width <= 1) return item.PortName;
  return item.PortName + (bit < 10 ? "_0" : "_") + std::to_string(bit);
}

// The component's export record is an index into the netlist's Boards. Without a component, or
// with an index out of range, the port name stands in.
std::string TVHDLBoardExport::MicroName(const TInOutInfoItem& item) const {
  const int32_t index = item.Component ? item.Component->ExportIndexes[kExportRecord] : -1;
  if (index >= 0 && index < static_cast<int32_t>(GetNet().Boards.size()))
    return GetNet().Boards[static_cast<size_t>(index)].Name;
  return item.PortName;
}

// The bindings are copied by value before InitConversion runs and put back afterwards, matched by
// component pointer. Items whose component was not in the old lists keep what InitConversion gave
// them.
void TVHDLBoardExport::InitConversionKeepingBindings(TCircuitDatabase& db, const TConversionRequest& request) {
  std::vector<std::pair<TDigitComp*, std::pair<std::optional<TBoardPinList>, int32_t>>> kept;
  for (auto* list : {&GetNet().Inputs, &GetNet().Outputs})
    for (const auto& item : *list) kept.push_back({item->Component, {item->PinItems, item->Whole}});
  InitConversion(db, request);
  for (auto* list : {&Netlist().Inputs, &Netlist().Outputs})
    for (auto& item : *list)
      for (auto& k : kept)
        if (k.first == item->Component) {
          item->PinItems = k.second.first;
          item->Whole = k.second.second;
        }
}

std::unique_ptr<TFPGABindingEditor> TVHDLBoardExport::EditBindings(const TBoardTables* board) {
  return std::make_unique<TFPGABindingEditor>(Netlist(), board);
}

// An item without PinItems is skipped, so its component's stored assignments stay as they are. A
// list that is present but empty is still handed to the database.
void TVHDLBoardExport::StorePinAssignments() {
  TCircuitDatabase* database = GetDatabase();
  if (!database) return;
  for (auto* list : {&GetNet().Inputs, &GetNet().Outputs})
    for (auto& item : *list) {
      if (!item->Component || !item->PinItems) continue;
      TPinAssignList stored = StoredPinListOf(*item->PinItems);
      database->StorePinAssignList(stored, item->Component->PinAssignments);
    }
}

// Tries base, then base1, base2 and so on. The returned name stays reserved even if the caller
// then drops the port, unless the caller erases it as sharedOption does.
std::string TVHDLBoardExport::UniquePort(const std::string& base) {
  // Every port and signal of the top level counts, without regard to case as in VHDL.
  std::string name = base;
  for (int n = 1; portNames_.count(Lower(name)); ++n) name = base + std::to_string(n);
  portNames_.insert(Lower(name));
  return name;
}

// The first claim of a pin wins, so each pin appears once in PinAssignments. Here port is the name
// that gets the location, while what serves only the message. On false nothing was recorded, and
// the caller has to do without the pin.
bool TVHDLBoardExport::ClaimPin(const std::string& pin, const std::string& port, const std::string& what) {
  for (const TPinLocationItem& p : PinAssignments)
    if (p.Pin == pin) {
      LogMessage("(Error) Board pin " + pin + " is bound to \"" + p.Port + "\" and to \"" + what +
                 "\": the second binding is ignored!");
      return false;
    }
  PinAssignments.push_back({port, pin});
  return true;
}

// A filled SupportEntities entry marks a template as loaded, so many users share one copy of its
// text and declaration. BuildBoardPorts clears the entries together with the texts; clearing only
// one of them would lose or double a template.
void TVHDLBoardExport::UseSupportTemplate(TSupportTemplate code, const std::string& name) {
  const auto index = static_cast<size_t>(code);
  if (code == TSupportTemplate::None || index >= SupportEntities.size() || !SupportEntities[index].empty()) return;
  // The debugger runs its clock through the plain scaler.
  if (code == TSupportTemplate::ClockScalerDebugger)
    UseSupportTemplate(TSupportTemplate::ClockScaler, "VHDL_SCALER_DE");
  std::vector<std::string> lines;
  LoadVHDLTemplate(name, lines);
  std::string entity;
  EntityToComponent(lines, TDeclarationEnd::Separator, entity, Ports().SupportDeclarations);
  Ports().SupportTemplateText.insert(Ports().SupportTemplateText.end(), lines.begin(), lines.end());
  Ports().SupportTemplateText.push_back("");
  SupportEntities[index] = entity;
}

// BoardPort holds the FPGA pin here, not a port name. The role is part of the key: a pin in use as
// a clock is not found as a slow switch. The result points into the vector, so the next push_back
// may invalidate it.
TSharedInputItem* TVHDLBoardExport::FindSharedInput(const std::string& pin, TSharedRole role) {
  for (TSharedInputItem& s : SharedInputs)
    if (s.BoardPort == pin && s.Role == role) return &s;
  return nullptr;
}

// Entries marked here are passed over when BuildBoardPorts gives the remaining output devices
// their default level.
void TVHDLBoardExport::MarkUsed(TDeviceGroup group, int32_t index, int32_t extra) {
  for (TOutputDeviceItem& e : OutputDevices)
    if (!e.Used) MarkUsedOutput(group, index, e, extra);
}

// Finds the binding of one bit on the current board; bit -1 asks for that of a whole display. The
// first item with this board and bit decides: if it is invalid, it is logged and the search ends
// without trying later ones. With no board, no list or no match the result is a default binding
// with a null PinItem.
TVHDLBoardExport::TBitBinding TVHDLBoardExport::BindingOf(const TInOutInfoItem& item, int32_t bit, TIoSide side,
                                                          const std::string& what) {
  const bool input = side == TIoSide::Inputs;
  TBitBinding b;
  if (!board_ || !item.PinItems) return b;
  for (const TBoardPinItem& p : *item.PinItems) {
    if (p.Board != board_->BoardIndex || p.Bit != bit) continue;
    // The two header groups count neither as input nor as output groups, so they may serve either
    // side.
    const bool inputGroup =
        p.Group == TDeviceGroup::SlideSwitch || p.Group == TDeviceGroup::PushButton || p.Group == TDeviceGroup::Clock;
    const bool outputGroup = IsOutputDeviceGroup(p.Group);
    if (!IsValidBinding(*board_, p) || (inputGroup && !input) || (outputGroup && input)) {
      LogMessage("(Warning) The board binding of \"" + what + "\" names no device of the " + board_->Name +
                 " board: left unconnected!");
      return b;
    }
    // Points into the item's own PinItems, so it holds only as long as that list is not changed.
    b.PinItem = &p;
    const int kind = item.Component ? item.Component->Kind : 0;
    b.Info = GetAssignmentInfo(*board_, {TAssignmentUse::Writer, kind, p.Group, p.Index, p.Extra});
    return b;
  }
  return b;
}

void TVHDLBoardExport::LeaveInside(const std::string& name, TIoSide side) {
  // A port without location lands on any pin, perhaps one wired to a board
  // device: the bit stays inside the FPGA instead.
  Ports().AddedSignals.push_back(name);
  // An input has no other driver once it is inside and needs a fixed level. An output is driven by
  // the circuit, so declaring the signal is enough.
  if (side == TIoSide::Inputs) {
    Ports().BoardStatements.DefaultOutputAssignments.push_back("  " + PadTo(name, 11) + " <= '0';");
    DeferredWarnings.push_back("(Warning) Input \"" + name + "\" not connected to the board: held at '0'!");
  } else {
    DeferredWarnings.push_back("(Warning) --> Output \"" + name + "\" not connected!");
  }
}

// Connects a clock bit to a board clock that several bits may share. The first user creates the
// port and claims the pin; later ones find the entry and only add a user line.
void TVHDLBoardExport::AddClockInput(const TInOutInfoItem& item, const std::string& bitName, const TBitBinding& b) {
  const TDeviceAssignItem& dev = b.Info.Device;
  const bool micro = item.Component && item.Component->Kind == kindVEX8;
  TSharedInputItem* shared = FindSharedInput(dev.Pin, TSharedRole::Clock);
  if (!shared) {
    const std::string port = UniquePort("iCLOCK" + dev.PortName);
    ClaimPin(dev.Pin, port, port);
    // The first entry of Users is the port declaration itself and the user lines follow, so
    // writing Users in order puts each declaration above its users.
    SharedInputs.push_back(
        {dev.Pin, TSharedRole::Clock, port, {PadTo(PortStart(port, TIoSide::Inputs), 35) + "--> " + dev.Pin}});
    shared = &SharedInputs.back();
  }
  shared->Users.push_back(UserLine(bitName, dev.Description, dev.Detail));
  // The name is copied because sharedOption may add to SharedInputs below, which can move the
  // entries and leave the shared pointer dangling.
  const std::string clockPort = shared->PortName;
  std::vector<std::string> names;
  if (b.Info.ConnectionKind == TConnectionKind::NativeClock) {
    names = {bitName, clockPort};
  } else {
    UseSupportTemplate(b.Info.TemplateCode, b.Info.TemplateName);
    // Slots by position: 0 template entity, 1 circuit clock, 2 board clock port, 3 slow switch, 4
    // manual key, 5 LED. A kindVEX8 component adds 12 debugger signals in 6..17 and 13 display
    // lines in 18..30, hence 31. A slot left empty means the option is not connected.
    names.assign(micro ? 31 : 6, std::string());
    names[0] = SupportEntities[static_cast<size_t>(b.Info.TemplateCode)];
    names[1] = bitName;
    names[2] = clockPort;
    // An incomplete slow mode drops all added devices: slots 3 to 5 stay empty, and only the
    // warnings tell the user.
    if (b.Info.Warning == TBindingWarning::UncompletedClock) {
      DeferredWarnings.push_back("(Warning) \"Slow Clock mode\" not completely defined for clock input \"" + bitName +
                                 "\":");
      DeferredWarnings.push_back("(Warning) \"Slow Clock mode\" of \"" + bitName + "\" has been cancelled!");
    } else if (!b.Info.Added.empty()) {
      // Returns the port of a switch or key, creating it for its first user, so several clocks can
      // share one switch. If the pin already belongs to something else, the reserved port name is
      // released again and the empty result leaves the slot unconnected.
      const auto sharedOption = [&](const TDeviceAssignItem& a, TSharedRole role, const std::string& prefix) {
        TSharedInputItem* s = FindSharedInput(a.Pin, role);
        if (!s) {
          const std::string port = UniquePort(prefix + a.PortName);
          if (!ClaimPin(a.Pin, port, bitName)) {
            portNames_.erase(Lower(port));
            return std::string();
          }
          SharedInputs.push_back({a.Pin, role, port, {PadTo(PortStart(port, TIoSide::Inputs), 35) + "--> " + a.Pin}});
          s = &SharedInputs.back();
        }
        s->Users.push_back(UserLine(bitName, a.Description, ""));
        return s->PortName;
      };
      // Added is read by position: 0 slow switch, 1 manual key, 2 LED, and from 3 on the display
      // lines. Index 0 for the key or the LED means none was chosen.
      names[3] = sharedOption(b.Info.Added[0], TSharedRole::SlowSwitch, "iSLOW");
      if (b.Info.Added.size() > 1 && b.Info.Added[1].Index > 0)
        names[4] = sharedOption(b.Info.Added[1], TSharedRole::ManualKey, "iPULSE");
      if (b.Info.Added.size() > 2 && b.Info.Added[2].Index > 0) {
        const TDeviceAssignItem& led = b.Info.Added[2];
        const std::string port = UniquePort("oCLOCK" + led.PortName);
        if (ClaimPin(led.Pin, port, bitName)) {
          addedOutputs_.push_back(BoundPortLine(port, TIoSide::Outputs, led.Pin, led.Description, ""));
          // Marks the LED as taken, so that it gets no default output at the end of
          // BuildBoardPorts.
          MarkUsed(TDeviceGroup::RedLed, led.Index, 0);
          names[5] = port;
        }
      }
      if (micro)
        for (size_t i = 3; i < b.Info.Added.size() && i - 3 < LcdPortNames.size(); ++i) {
          const TDeviceAssignItem& a = b.Info.Added[i];
          // Added[3] fills slot 18 and Added[15] slot 30. A display line without a pin, or whose
          // pin is taken, becomes an internal signal, so the glue still has a name to connect.
          const std::string port = UniquePort("oDISPLAY" + a.PortName);
          if (!a.Pin.empty() && ClaimPin(a.Pin, port, bitName))
            addedOutputs_.push_back(BoundPortLine(port, TIoSide::Outputs, a.Pin, a.Description, ""));
          else
            Ports().AddedSignals.push_back(port);
          names[18 + (i - 3)] = port;
        }
    }
    if (micro) {
      const std::string board = MicroName(item);
      for (size_t i = 0; i < DebuggerSignalPrefixes.size(); ++i)
        names[6 + i] = std::string(DebuggerSignalPrefixes[i]) + board;
      // Display slots nothing has filled, as after a cancelled slow mode, get the VHDL keyword for
      // an unconnected port.
      for (size_t i = 18; i < 31; ++i)
        if (names[i].empty()) names[i] = "open";
      // Remembered so that BuildBoardPorts does not also drive this micro's selection signals to
      // '0', which would give them a second driver.
      debuggedMicros_.insert(board);
    }
  }
  WriteTopLevelGlue(b.Info.ConnectionKind, b.Info.ClockMode, b.Info.SlowMode, names,
                    Ports().BoardStatements.AddedComponentMappings, Ports().AddedSignals);
  // A scaled connection whose mode is Direct has no frequency to divide down to: the bit is held
  // at '0' with a warning, like an unbound input.
  if (b.Info.ConnectionKind == TConnectionKind::ScaledClock && b.Info.ClockMode == TClockScalingMode::Direct)
    LeaveInside(bitName, TIoSide::Inputs);
}

// Routes one input bit to a clock, to a pin of its own, or inside the FPGA. The clock of a
// kindVEX8 component is named after the micro, with the same Clk_ form that BuildBoardPorts
// reserves.
void TVHDLBoardExport::AddInput(TInOutInfoItem& item, int32_t bit) {
  const bool micro = item.Component && item.Component->Kind == kindVEX8;
  const std::string bitName = micro ? "Clk_" + MicroName(item) : BitName(item, bit);
  const TBitBinding b = BindingOf(item, bit, TIoSide::Inputs, bitName);
  if (bit >= 0 && bit < 32) {
    const uint32_t mask = uint32_t{1} << bit;
    // The bit is set or cleared on each run, so a button rebound to another device does not stay
    // inverted. Bit 3, for example, has mask 8.
    item.InvertedBits =
        b.Info.ConnectionKind == TConnectionKind::InvertedButton ? item.InvertedBits | mask : item.InvertedBits & ~mask;
  }
  const TConnectionKind kind = b.Info.ConnectionKind;
  if (kind == TConnectionKind::NativeClock || kind == TConnectionKind::ScaledClock) {
    AddClockInput(item, bitName, b);
    return;
  }
  // ClaimPin has to stand last in the condition: it records the pin, which must not happen for a
  // kind or an empty pin that the earlier tests reject.
  if ((kind == TConnectionKind::Direct || kind == TConnectionKind::InvertedButton) && !b.Info.Device.Pin.empty() &&
      ClaimPin(b.Info.Device.Pin, bitName, bitName)) {
    Ports().InputPortLines.push_back(
        BoundPortLine(bitName, TIoSide::Inputs, b.Info.Device.Pin, b.Info.Device.Description, b.Info.Device.Detail));
    return;
  }
  LeaveInside(bitName, TIoSide::Inputs);
}

// Connects a whole output to a hex display through the decoder, using the binding stored under bit
// -1. Without a decoder binding every bit stays inside, each with its own warning.
void TVHDLBoardExport::AddOutputUnit(const TInOutInfoItem& item) {
  const TBitBinding b = BindingOf(item, -1, TIoSide::Outputs, item.PortName);
  const TConnectionKind kind = b.Info.ConnectionKind;
  if (kind != TConnectionKind::HexDecoder && kind != TConnectionKind::DualDecoder) {
    for (int32_t bit = item.Width - 1; bit >= 0; --bit) LeaveInside(BitName(item, bit), TIoSide::Outputs);
    return;
  }
  UseSupportTemplate(b.Info.TemplateCode, b.Info.TemplateName);
  if (b.PinItem) MarkUsed(b.PinItem->Group, b.PinItem->Index, b.PinItem->Extra);
  // Slot 0 is the decoder entity, 1 the port name, then come the bits and the display pins. Width
  // 4 with seven added pins gives 13 slots: bits 0..3 in 2..5 and pins in 6..12.
  std::vector<std::string> names(static_cast<size_t>(item.Width) + b.Info.Added.size() + 2);
  names[0] = SupportEntities[static_cast<size_t>(TSupportTemplate::SevenSegmDecoder)];
  names[1] = item.PortName;
  for (int32_t bit = item.Width - 1; bit >= 0; --bit) {
    names[static_cast<size_t>(2 + bit)] = BitName(item, bit);
    // Behind a decoder the bits are internal signals; only the decoded pins become ports of the
    // top level.
    Ports().AddedSignals.push_back(BitName(item, bit));
  }
  Ports().OutputPortLines.push_back("  --" + item.PortName + ", decoded:");
  for (size_t k = 0; k < b.Info.Added.size(); ++k) {
    const TDeviceAssignItem& a = b.Info.Added[k];
    const std::string port = UniquePort(item.PortName + a.PortName);
    // A display pin that is already taken turns its port into an internal signal, so the decoder
    // output keeps a target and the other segments still work.
    if (ClaimPin(a.Pin, port, port))
      Ports().OutputPortLines.push_back(BoundPortLine(port, TIoSide::Outputs, a.Pin, a.Description, a.Detail));
    else
      Ports().AddedSignals.push_back(port);
    names[static_cast<size_t>(item.Width) + 2 + k] = port;
  }
  WriteTopLevelGlue(kind, TClockScalingMode::Direct, TClockScalingMode::Direct, names,
                    Ports().BoardStatements.AddedComponentMappings, Ports().AddedSignals);
}

void TVHDLBoardExport::AddOutputBit(const TInOutInfoItem& item, int32_t bit) {
  const std::string bitName = BitName(item, bit);
  const TBitBinding b = BindingOf(item, bit, TIoSide::Outputs, bitName);
  const TConnectionKind kind = b.Info.ConnectionKind;
  // Handled before any pin is claimed: a digit bound without a segment has no single pin to drive.
  if (b.Info.Warning == TBindingWarning::UndefinedSegment) {
    DeferredWarnings.push_back("(Warning) No display segment (a,b..g) specified for the output \"" + bitName + "\":");
    LeaveInside(bitName, TIoSide::Outputs);
    return;
  }
  if ((kind == TConnectionKind::Direct || kind == TConnectionKind::SingleSegment) && !b.Info.Device.Pin.empty() &&
      ClaimPin(b.Info.Device.Pin, bitName, bitName)) {
    // Only a successful claim marks the device as used; an LED whose binding failed can still get
    // its default level.
    if (b.PinItem) MarkUsed(b.PinItem->Group, b.PinItem->Index, b.PinItem->Extra);
    Ports().OutputPortLines.push_back(
        BoundPortLine(bitName, TIoSide::Outputs, b.Info.Device.Pin, b.Info.Device.Description, b.Info.Device.Detail));
    return;
  }
  LeaveInside(bitName, TIoSide::Outputs);
}

// Rebuilds all board ports from the current bindings. The order counts: names are reserved before
// any port is invented, real bindings claim their pins before the defaults, and the collected
// sections are written once all users are known. Of Ports(), only the support texts are cleared
// here; the other lists are appended to.
void TVHDLBoardExport::BuildBoardPorts() {
  PinAssignments.clear();
  SharedInputs.clear();
  SupportEntities = {};
  Ports().SupportTemplateText.clear();
  Ports().SupportDeclarations.clear();
  DeferredWarnings.clear();
  addedOutputs_.clear();
  defaultOutputs_.clear();
  debuggedMicros_.clear();
  portNames_.clear();
  Project = {};
  // Without a board the list is empty, so no default outputs are made, and BindingOf leaves every
  // bit unbound.
  OutputDevices = board_ ? BuildOutputDeviceList(*board_) : std::vector<TOutputDeviceItem>{};
  // The circuit's own names (ports, their bits, signals, entities) are taken first.
  for (auto* list : {&GetNet().Inputs, &GetNet().Outputs})
    for (const auto& item : *list) {
      portNames_.insert(Lower(item->PortName));
      for (int32_t bit = 0; bit < item->Width; ++bit) portNames_.insert(Lower(BitName(*item, bit)));
    }
  for (const TVEX8BoardInfo& b : GetNet().Boards) portNames_.insert(Lower("Clk_" + b.Name));
  for (const std::string& s : GetNet().Signals) portNames_.insert(Lower(s));
  for (const std::string& s : GetNet().DebugSignals) portNames_.insert(Lower(s));
  portNames_.insert(Lower(GetEntityName()));

  // Inputs come from the writable netlist because AddInput updates InvertedBits; the outputs are
  // only read.
  for (auto& item : Netlist().Inputs) {
    if (item->Width < 1) {
      LogMessage("(Error) Data Base Error!");
      throw std::runtime_error("Data Base Error!");
    }
    for (int32_t bit = item->Width - 1; bit >= 0; --bit) AddInput(*item, bit);
  }
  for (auto& item : GetNet().Outputs) {
    if (item->Width < 1) {
      LogMessage("(Error) Data Base Error!");
      throw std::runtime_error("Data Base Error!");
    }
    // A negative Whole on an output wider than one bit asks for a whole display. A single bit
    // takes the bitwise path whatever Whole says.
    if (item->Width > 1 && item->Whole < 0)
      AddOutputUnit(*item);
    else
      for (int32_t bit = item->Width - 1; bit >= 0; --bit) AddOutputBit(*item, bit);
  }
  // Micro computers not run by the debugger: their debug selection rests at '0'.
  for (const TVEX8BoardInfo& b : GetNet().Boards)
    if (!debuggedMicros_.count(b.Name))
      for (size_t i = 2; i <= 7; ++i)
        Ports().BoardStatements.DefaultOutputAssignments.push_back("  " + std::string(DebuggerSignalPrefixes[i]) +
                                                                   b.Name + " <= '0';");

  // Writes the shared inputs of one role. The heading appears only before the first match, so a
  // role without entries leaves no empty section, and an empty header suppresses it.
  auto writeShared = [this](std::vector<std::string>& lines, TSharedRole role, const std::string& header) {
    bool first = true;
    for (const TSharedInputItem& s : SharedInputs) {
      if (s.Role != role) continue;
      if (first && !header.empty()) lines.push_back(kPortSection + header);
      first = false;
      lines.insert(lines.end(), s.Users.begin(), s.Users.end());
    }
  };
  writeShared(Ports().ClockSectionLines, TSharedRole::Clock, " Clocks:");
  writeShared(Ports().AddedInputLines, TSharedRole::SlowSwitch, " Added Inputs:");
  // Slow switches and manual keys share one section: the keys bring the heading only if no switch
  // has written it already.
  if (Ports().AddedInputLines.empty())
    writeShared(Ports().AddedInputLines, TSharedRole::ManualKey, " Added Inputs:");
  else
    writeShared(Ports().AddedInputLines, TSharedRole::ManualKey, "");
  // Counts ports, not lines: a switch shared by three clocks counts once.
  Ports().AddedInputCount = static_cast<int32_t>(std::count_if(
      SharedInputs.begin(), SharedInputs.end(), [](const auto& s) { return s.Role != TSharedRole::Clock; }));
  if (!addedOutputs_.empty()) {
    Ports().AddedOutputLines.push_back(kPortSection + " Added Outputs:");
    Ports().AddedOutputLines.insert(Ports().AddedOutputLines.end(), addedOutputs_.begin(), addedOutputs_.end());
  }
  Ports().AddedOutputCount = static_cast<int32_t>(addedOutputs_.size());
  for (const std::string& w : DeferredWarnings) LogMessage(w);

  // Output devices left over get a port of their own that holds them dark: '1' for segments, '0'
  // for LEDs. This must follow the real bindings, since a default that claimed a pin first would
  // shut the binding out.
  for (TOutputDeviceItem& e : OutputDevices) {
    if (e.Used || e.Pin.empty()) continue;
    const std::string port = UniquePort("o" + e.Pin);
    if (!ClaimPin(e.Pin, port, port)) continue;
    std::string line =
        PadTo(PortStart(port, TIoSide::Outputs), 35) + "--> " + e.Pin + ", " + e.Prefix + TrimBlanks(e.DeviceText);
    if (e.Group == TDeviceGroup::Segment) line += " " + e.SegmentText;
    defaultOutputs_.push_back(line);
    Ports().BoardStatements.DefaultOutputAssignments.push_back("  " + PadTo(port, 11) +
                                                               (e.OffLevel == 1 ? " <= '1';" : " <= '0';"));
  }
  if (!defaultOutputs_.empty()) {
    Ports().DefaultOutputLines.push_back(kPortSection + " Default Outputs:");
    Ports().DefaultOutputLines.insert(Ports().DefaultOutputLines.end(), defaultOutputs_.begin(), defaultOutputs_.end());
  }
  Ports().DefaultOutputCount = static_cast<int32_t>(defaultOutputs_.size());
}

bool TVHDLBoardExport::BuildProjectFiles() {
  if (!board_) return false;
  std::vector<std::string> log;
  // The zelk:: prefix is required: without it the name would find this method instead of the free
  // function.
  Project = zelk::BuildProjectFiles(*board_,
                                    {.Folder = GetVHDLFolder(),
                                     .ProjectName = GetCircuitName(),
                                     .TopEntity = GetEntityName(),
                                     .VhdlFiles = GetSavedFiles(),
                                     .Pins = PinAssignments,
                                     .Now = Now},
                                    log);
  // The log lines are passed on before the result is tested, so they also reach the user when the
  // build fails.
  for (const std::string& l : log) LogMessage(l);
  if (!Project.Ok) GetHost().ShowException(Project.Error);
  return Project.Ok;
}

// The handler is optional; without one the end of the conversion passes unnoticed.
void TVHDLBoardExport::ConversionEnded(bool backupsMade) {
  if (OnBoardConversionEnded) OnBoardConversionEnded(*this, backupsMade);
}

}  // namespace zelk
