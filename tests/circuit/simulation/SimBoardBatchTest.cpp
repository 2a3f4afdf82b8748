// A board's clock edges run in batches outside the kernel while nothing else
// can happen: every recorded track, every message, the stop times and the
// processor's final state must be those of the same circuit run with every
// edge through the kernel.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/circuit/simulation/SimTestKit.h"
#include "circuit/simulation/SimulatorSlots.h"
#include "circuit/database/VEX8Board.h"
#include "micro/Vex8Cpu.h"

namespace simtest {
namespace {

// A tight loop that writes port OA and reads port IA.
const std::vector<std::string> kPortLoop = {"      LD SP,0FFF0H", "      LD B,0",     "LOOP: IN A,(0)", "      ADD A,B",
                                            "      OUT (0),A",    "      CALL TWIST", "      INC B",    "      JP LOOP",
                                            "TWIST: RLCA",        "      RET"};
// A loop that only counts: nothing but !Sync changes between fetches.
const std::vector<std::string> kCountLoop = {"START: LD B,0",  "LOOP:  INC B",      "       LD A,B",
                                             "       AND 0FH", "       JP NZ,LOOP", "       JP LOOP"};
// Counts with interrupts enabled; the handler counts them.
const std::vector<std::string> kIntLoop = {"      LD SP,0FFF0H", "      EI",      "LOOP: INC B",
                                           "      LD A,B",       "      JP LOOP", "      ORG 38H",
                                           "      INC D",        "      EI",      "      RET"};

using TEdges = std::vector<std::pair<int64_t, int>>;

struct TScenarioType {
  const char* Name;
  const std::vector<std::string>* Program;
  int32_t ClockRate = 30;  // 10 ns
  int32_t ClockStart = 0;
  bool SyncLed = false;       // !Sync wired to an LED
  bool CkOutLed = false;      // CkOut wired to an LED
  bool CkOutGate = false;     // CkOut through an inverter to an LED
  bool PortLeds = false;      // OA bits 0..3 on a display
  TEdges InputSwitch = {};    // a switch on IA bit 0 (start 0) with these edges
  TEdges ResetSwitch = {};    // a switch on !Reset (start 1) with these edges, else !Reset high
  TEdges IntSwitch = {};      // a switch on !Int (start 1) with these edges, else !Int high
  bool IntALed = false;       // !IntA wired to an LED
  bool RsOutLed = false;      // !RsOut wired to an LED
  bool ResetUnwired = false;  // !Reset left undefined: the board stops the run with a message
  bool SecondBoard = false;   // another board on its own clock
  int64_t StepLimit = 0;      // a first run only up to here
  int32_t PauseCounter = 0;   // armed before the first run
  int32_t BreakpointRow = -1;
  int64_t End = 20'000'000;
};

struct TBoardBench : TBench {
  std::vector<TVEX8CircuitBoard*> boards;

  TDigitComp* AddBoard(const std::vector<std::string>& program, int32_t rate, int32_t start) {
    TDigitComp* c = Add(kindVEX8, "CPU" + std::to_string(boards.size()), start, rate);
    auto window = std::make_unique<TVEX8CircuitBoard>();
    EXPECT_TRUE(window->LoadFirmware(BoardFirmware(program, "batch.vx8")));
    window->SetComponentID(c->ID);
    boards.push_back(window.get());
    dynamic_cast<TBoardData&>(*c->AuxData).Window = std::move(window);
    return c;
  }
};

// Every entry of every track, item by item, with the compact ones marked.
std::string Listing(const TTransitions& store) {
  std::ostringstream out;
  for (int g = 0; g < store.GroupCount(); ++g) {
    const TItemManager* group = store.Group(g);
    for (int t = 0; t < group->TrackCount(); ++t) {
      const TSignalList* list = group->Track(t);
      out << "track " << g << "." << t << " count " << list->Count() << " compact " << list->CompactCount() << "\n";
      for (int64_t i = 0; i < list->Count(); ++i) {
        if (list->ListKind() == TListKind::Integer) {
          const TIntegerItem* item = list->IntegerItem(i);
          out << "  " << item->Time << " " << item->Odd << " " << item->Value << "\n";
          continue;
        }
        TSignalList::TClusterCopy copy;
        const TTransitionCluster* cluster = list->ReadCluster(i, copy);
        out << "  " << cluster->Time << " c" << cluster->Code << " n" << cluster->Count << ":";
        for (int32_t k = 0; k < cluster->Count; ++k) {
          const TTransitionItem& item = cluster->Item(k);
          out << " (" << item.Time << "," << item.Value << "," << item.LevelA << "," << item.LevelB << ")";
        }
        out << "\n";
      }
    }
  }
  return out.str();
}

std::string ProcessorState(const TVEX8CircuitBoard& board) {
  const vex8::TVEX8Cpu& cpu = board.Processor();
  std::ostringstream out;
  for (int r = 0; r < vex8::kRegisterCount; ++r) out << cpu.GetRegister(r) << " ";
  out << "| cycles " << cpu.GetTotalCycles() << " t " << cpu.GetTStateCounter() << "/" << cpu.GetTStates() << " row "
      << cpu.GetCurrentRowIndex() << " done " << board.CompletedEdges << " | pins";
  for (int pin = 1; pin <= 44; ++pin) out << " " << static_cast<int>(cpu.GetOutputPin(pin));
  std::string state, cycles;
  cpu.GetStateTexts(state, cycles);
  out << " | " << state << " " << cycles;
  // RAM the program wrote (the rest holds a random power-up pattern).
  for (int32_t a = vex8::kRamStart; a < vex8::kMemorySize; ++a)
    if (cpu.GetMemoryWord(a) >> 8 == vex8::kTagRunTime) out << " " << a << ":" << (cpu.GetMemoryWord(a) & 0xFF);
  return out.str();
}

struct TOutcomeType {
  std::string Text;
  uint64_t Batched = 0;
};

TOutcomeType RunScenario(const TScenarioType& s, bool batched) {
  TBoardBench b;
  b.sim.SetBatchBoardEdges(batched);
  TDigitComp* board = b.AddBoard(*s.Program, s.ClockRate, s.ClockStart);
  TDigitComp* high = b.Add(kindHighLevel);
  TDigitComp* low = b.Add(kindLowLevel);
  std::vector<std::pair<TDigitComp*, int32_t>> highPins{{high, 0}};
  TDigitComp* interrupt = nullptr;
  if (s.IntSwitch.empty()) {
    highPins.push_back({board, 2});
  } else {
    interrupt = b.Add(kindSwitch, "INT", 1);
    b.Net({{interrupt, 0}, {board, 2}});
  }
  if (s.RsOutLed) b.Net({{board, 4}, {b.Add(kindBitDisplay, "RSOUT"), 1}});
  if (s.IntALed) b.Net({{board, 5}, {b.Add(kindBitDisplay, "INTA"), 1}});
  std::vector<std::pair<TDigitComp*, int32_t>> lowPins{{low, 0}};
  TDigitComp* reset = nullptr;
  if (s.ResetUnwired) {
  } else if (s.ResetSwitch.empty()) {
    highPins.push_back({board, 1});
  } else {
    reset = b.Add(kindSwitch, "RES", 1);
    b.Net({{reset, 0}, {board, 1}});
  }
  TDigitComp* input = nullptr;
  if (!s.InputSwitch.empty()) {
    input = b.Add(kindSwitch, "IN", 0);
    b.Net({{input, 0}, {board, 8}});
  } else {
    lowPins.push_back({board, 8});
  }
  for (int bit = 1; bit < 8; ++bit) lowPins.push_back({board, 8 + bit});
  if (s.SyncLed) b.Net({{board, 6}, {b.Add(kindBitDisplay, "SYNC"), 1}});
  if (s.CkOutLed) b.Net({{board, 3}, {b.Add(kindBitDisplay, "CK"), 1}});
  if (s.CkOutGate) {
    TDigitComp* inv = b.Add(kindNot);
    b.Net({{board, 3}, {inv, 1}});
    b.Net({{inv, 0}, {b.Add(kindBitDisplay, "NCK"), 1}});
  }
  if (s.PortLeds) {
    TDigitComp* leds = b.Add(kindLed4, "OA");
    for (int bit = 0; bit < 4; ++bit) b.Net({{board, 44 + bit}, {leds, bit + 1}});
  }
  if (s.SecondBoard) {
    TDigitComp* other = b.AddBoard(kCountLoop, s.ClockRate + 1, 1);
    highPins.push_back({other, 1});
    highPins.push_back({other, 2});
  }
  auto net = [&](const std::vector<std::pair<TDigitComp*, int32_t>>& pins) {
    auto n = std::make_unique<TNetRecord>();
    n->Number = static_cast<int32_t>(b.db.Netlist().Nets().size()) + 1;
    for (const auto& [c, pin] : pins) TBench::AddMember(*n, *c, b.db.MakePinID(*c, pin));
    b.db.Netlist().Nets().push_back(std::move(n));
  };
  net(highPins);
  net(lowPins);
  b.sim.CompileNetwork();
  std::vector<TTrackMaskRecord> masks;
  for (const auto& entry : b.sim.ObservedList)
    if (entry->Component->Kind == kindVEX8) masks.push_back({entry->Component->ObservedIndex, ~uint64_t{0}});
  b.store.CreateTracks(&b.sim.ObservedList, masks);
  for (int i = 0; i < b.store.GroupCount(); ++i) b.store.InitTracks(i, TTrackInit::New);
  for (const auto& [c, edges] :
       {std::pair{input, s.InputSwitch}, std::pair{reset, s.ResetSwitch}, std::pair{interrupt, s.IntSwitch}})
    for (const auto& [t, v] : edges) b.store.Track(c->ObservedIndex, 0)->AddInputTransition(static_cast<uint8_t>(v), t);
  if (s.BreakpointRow >= 0) b.boards[0]->Processor().ToggleBreakpointAt(s.BreakpointRow);

  std::ostringstream out;
  EXPECT_EQ(b.sim.StartSimulationTiming(), TStopState::None);
  if (s.PauseCounter > 0) b.boards[0]->SetPauseCounter(s.PauseCounter);
  b.sim.StepLimit = s.StepLimit;
  // Runs again after every stop short of the end (a message, the pause, the
  // step limit), as the user would.
  for (int run = 0; run < 12 && b.sim.StartTime < s.End && b.sim.GetStopState() == TStopState::None; ++run) {
    b.sim.EndTime = s.End;
    const TStopState stop = b.sim.ContinueSimulationTiming();
    out << "run " << run << " stop " << static_cast<int>(stop) << " start " << b.sim.StartTime << " kernel "
        << b.sim.GetKernelTime() << "\n";
  }
  for (const TMessageLog::TEntry& m : b.messages.Entries) out << "message " << m.Time << " " << m.Text << "\n";
  for (const TVEX8CircuitBoard* cpu : b.boards) out << ProcessorState(*cpu) << "\n";
  for (const auto& entry : b.sim.ObservedList) {
    const TDigitComp& c = *entry->Component;
    out << "level " << c.Name << " " << static_cast<int>(c.LogicLevel);
    if (const auto* slots = dynamic_cast<const TSlotRecord*>(c.AuxData.get()))
      for (int32_t v : slots->Slots) out << " " << v;
    out << "\n";
  }
  out << Listing(b.store);
  return {out.str(), b.sim.GetBatchedBoardEdges()};
}

TEST(BoardBatches, RecordAsEveryEdgeThroughTheKernel) {
  const TScenarioType scenarios[] = {
      {.Name = "count loop, nothing wired", .Program = &kCountLoop},
      {.Name = "count loop, clock starting high", .Program = &kCountLoop, .ClockStart = 1},
      {.Name = "port loop with !Sync and OA on LEDs", .Program = &kPortLoop, .SyncLed = true, .PortLeds = true},
      {.Name = "CkOut on an LED", .Program = &kPortLoop, .CkOutLed = true, .PortLeds = true},
      {.Name = "CkOut through a gate", .Program = &kPortLoop, .CkOutGate = true},
      {.Name = "an input switch mid-run, once on a clock edge",
       .Program = &kPortLoop,
       .PortLeds = true,
       .InputSwitch = {{1'234'567, 1}, {2'000'000, 0}, {2'345'678, 1}}},
      {.Name = "reset mid-run", .Program = &kPortLoop, .ResetSwitch = {{1'000'001, 0}, {1'500'000, 1}}},
      {.Name = "!Reset unwired", .Program = &kCountLoop, .ResetUnwired = true},
      {.Name = "two boards on their own clocks", .Program = &kPortLoop, .PortLeds = true, .SecondBoard = true},
      {.Name = "step limit inside a batch", .Program = &kCountLoop, .StepLimit = 1'234'567},
      {.Name = "pause counter", .Program = &kPortLoop, .PauseCounter = 7},
      {.Name = "breakpoint", .Program = &kPortLoop, .BreakpointRow = 4, .End = 1'000'000},
      {.Name = "count loop with !Sync on an LED", .Program = &kCountLoop, .SyncLed = true},
      {.Name = "count loop, pause counter", .Program = &kCountLoop, .PauseCounter = 50},
      {.Name = "count loop, breakpoint", .Program = &kCountLoop, .BreakpointRow = 3, .End = 1'000'000},
      {.Name = "reset pulsed with !RsOut on an LED",
       .Program = &kCountLoop,
       .ResetSwitch = {{700'001, 0}, {900'000, 1}, {1'300'003, 0}, {1'300'500, 1}},
       .RsOutLed = true},
      {.Name = "interrupts, !IntA unwired",
       .Program = &kIntLoop,
       .IntSwitch = {{500'001, 0}, {560'000, 1}, {1'200'000, 0}, {1'300'005, 1}}},
      {.Name = "interrupts with !IntA on an LED",
       .Program = &kIntLoop,
       .IntSwitch = {{500'001, 0}, {560'000, 1}, {1'200'000, 0}, {1'300'005, 1}},
       .IntALed = true},
  };
  for (const TScenarioType& s : scenarios) {
    SCOPED_TRACE(s.Name);
    const TOutcomeType edgeByEdge = RunScenario(s, false);
    const TOutcomeType batched = RunScenario(s, true);
    EXPECT_EQ(edgeByEdge.Batched, 0u);
    // A wired CkOut changes the circuit on every edge: no batches then.
    if (s.CkOutLed || s.CkOutGate)
      EXPECT_EQ(batched.Batched, 0u);
    else
      EXPECT_GT(batched.Batched, s.ResetUnwired ? 10u : 100u);
    EXPECT_GT(edgeByEdge.Text.size(), 2000u);
    if (batched.Text == edgeByEdge.Text) continue;
    // The first line that differs, with its neighbours.
    std::istringstream a(edgeByEdge.Text), b(batched.Text);
    std::string la, lb;
    int line = 0;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    ADD_FAILURE() << "line " << line << "\n  edge by edge: " << la.substr(0, 400)
                  << "\n  batched:      " << lb.substr(0, 400);
  }
}

}  // namespace
}  // namespace simtest
