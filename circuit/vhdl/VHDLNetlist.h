#pragma once
// The flat netlist a circuit becomes before any VHDL is written: the
// circuit's input and output devices with their port names, one slot list
// per component mapping each VHDL port position to a signal, the signal
// names, the used kinds, and the records of state machines and boards.
// These are operations of the circuit database kept beside the export that
// uses them; the lists belong to the caller (the export frame).

#include <memory>
#include <string>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/vhdl/VHDLTemplates.h"
#include "circuit/vhdl/FPGADefinitions.h"

namespace zelk {

// Entry 0 of a slot list: the component's role.
constexpr int32_t kSlotInstance = -1;  // logic component, state machine, board
constexpr int32_t kSlotInput = -2;
constexpr int32_t kSlotOutput = -3;
constexpr int32_t kSlotLow = -4;   // kind 101
constexpr int32_t kSlotHigh = -5;  // kind 100

// Entries 1..n: the signal index of VHDL port position 1..n, -1 unassigned.
using TSlotList = std::vector<int32_t>;

// Port position of each pin of a state-machine block (0: no port).
using TFSMPinArray = std::vector<int32_t>;
struct TFSMTypeInfo {
  std::string Name;
  TFSMPinArray Pins;
};

// Indexes of TDigitComp::ExportIndexes.
constexpr size_t kExportSlotList = 0, kExportRecord = 1, kExportItem = 2;

struct TVHDLNetlist {
  std::vector<std::unique_ptr<TInOutInfoItem>> Inputs;
  std::vector<std::unique_ptr<TInOutInfoItem>> Outputs;
  std::vector<std::unique_ptr<TSlotList>> SlotLists;  // a null entry for a component without ports
  std::vector<TFSMTypeInfo> StateMachines;
  std::vector<TVEX8BoardInfo> Boards;
  std::vector<std::string> Signals;       // net signals first, then the not-connected names
  std::vector<std::string> DebugSignals;  // the boards' debug names
  TCompTypeArray Types{};
  int32_t NetSignalCount = 0;
  int32_t FSMFileCount = 0;
  int32_t UsedKindCount = 0;
  int32_t HighestUsedKind = -1;
  bool HasMicro = false;
  bool HasLogic = false;

  void Clear();
};

// True when the circuit holds kinds the export cannot convert; List then
// holds one line per such kind: three blanks and the display name in
// double quotes.
bool GetUnsupportedVHDLComponents(const TCircuitDatabase& db, std::vector<std::string>& list);
// The warning box text for such a list.
std::string UnsupportedVHDLMessage(const std::vector<std::string>& list);

// Fills Net (which must be empty) from the circuit: items, slot lists,
// records, net signal names, used kinds and counters.  With Copy each item
// gets a copy of its component's board pin items.
enum class TPinItems : uint8_t { Skip, Copy };
void PrepareVHDLNetlist(TCircuitDatabase& db, TPinItems pinItems, TVHDLNetlist& net);

// Fills every slot with the signal of its net and names the ports left open
// ("nc" + serial + "p" + slot); refills the debug list.
void AssignVHDLSignals(TCircuitDatabase& db, TVHDLNetlist& net);

// The number of pins of the component's kind with a port position.
int32_t CountVHDLPorts(const TDigitComp& component);

// The VHDL port base name of an input or output device.
std::string MakeVHDLPortName(const TDigitComp& component, TIoSide side);

// Board-mode additions to the architecture statements.
struct TBoardStatements {
  std::vector<std::string> DefaultOutputAssignments;  // end of "Constants:"
  std::vector<std::string> AddedComponentMappings;    // start of "Component Mapping:"
};

// The architecture statements: input, output, constant and instance groups.
void WriteVHDLArchitectureBody(const TCircuitDatabase& db, const TVHDLNetlist& net, const TBoardStatements* board,
                               std::vector<std::string>& lines);

// The actuals of the interrupt timer's ports left open: its output is left
// open, an input holds the timer's start level, as in the simulator.
std::string OpenTimerActual(const TDigitComp& timer, int32_t slot);

}  // namespace zelk
