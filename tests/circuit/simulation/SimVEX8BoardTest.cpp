// The circuit's VEX8 board (TVEX8CircuitBoard): its caption, its program
// loaded from a firmware record, the messages and durations it gives the
// simulator, and its pins against libz80ex running the same bytes, driven
// edge by edge and inside a circuit in the timing kind.

#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <array>
#include <limits>

#include "tests/circuit/simulation/SimTestKit.h"
#include "circuit/database/VEX8Board.h"
#include "micro/Vex8Cpu.h"

namespace simtest {
namespace {

// Power-up with RESET and INT high and every input line driven.
void Start(TVEX8CircuitBoard& board, uint8_t inputA = 0) {
  // Power comes up before the lines are driven, and the clock is left to the caller, so a test
  // begins counting edges from here.
  board.PowerUp();
  board.SetResetLine(vex8::kLevelHigh, TBoardViews::Quiet);
  board.SetIntLine(vex8::kLevelHigh);
  // Port 0 takes inputA with bit 0 first, so 5Ah raises bits 1, 3, 4 and 6; ports 1 to 3 are held
  // low rather than left undriven.
  for (int port = 0; port < 4; ++port)
    for (int bit = 0; bit < 8; ++bit)
      board.SetInputBit(port, bit, port == 0 ? (inputA >> bit) & 1 : 0, TBoardViews::Quiet);
}

TEST(VEX8Board, Caption) {
  struct TCase {
    const char* Label;
    const char* Program;
    bool Loaded;
    const char* Caption;
  };
  // An empty label and "!" both read as unnamed. The two notes are independent: a missing program
  // name and a void ROM can appear alone or together, joined by a comma.
  for (const TCase& c :
       {TCase{"", "", false, " unnamed [(no program loaded), (ROM void)]"},
        TCase{"!", "a.vx8", true, " unnamed [a.vx8]"}, TCase{"CPU", "", true, " CPU [(no program loaded)]"},
        TCase{"CPU_1", "b.vx8", false, " CPU_1 [b.vx8, (ROM void)]"}})
    EXPECT_EQ(TVEX8CircuitBoard::FormatCaption(c.Label, c.Program, c.Loaded), c.Caption) << c.Label;
  TVEX8CircuitBoard board;
  EXPECT_EQ(board.Caption(), " unnamed [(no program loaded), (ROM void)]");
  ASSERT_TRUE(board.LoadFirmware(BoardFirmware({"NOP"})));
  board.UpdateCaption("CPU", "prog.vx8");
  EXPECT_EQ(board.Caption(), " CPU [prog.vx8]");
}

// The flags are ranked. Bit 10000h or the sign bit makes a fault even beside 200h, and 200h makes
// a breakpoint even beside 1000h, so 1200h is a breakpoint and 1000h alone an expired pause.
TEST(VEX8Board, EventKinds) {
  struct TCase {
    int32_t Flags;
    TBoardMessage Kind;
  };
  for (const TCase& c :
       {TCase{0x10200, TBoardMessage::Fault}, TCase{0x10000, TBoardMessage::Fault},
        TCase{static_cast<int32_t>(0x80000000u), TBoardMessage::Fault}, TCase{0x1200, TBoardMessage::Breakpoint},
        TCase{0x200, TBoardMessage::Breakpoint}, TCase{0x1000, TBoardMessage::PauseExpired},
        TCase{0x8, TBoardMessage::Other}, TCase{0x100, TBoardMessage::Other}})
    EXPECT_EQ(TVEX8CircuitBoard::EventKind(c.Flags), c.Kind) << std::hex << c.Flags;
}

TEST(VEX8Board, LoadsPortAddressesAndProgram) {
  TVEX8CircuitBoard board;
  // No block: the default addresses.
  ASSERT_TRUE(board.LoadFirmware(BoardFirmware({"LD A,1", "OUT (0),A", "HALT"})));
  // Indexes 0 to 3 are the inputs IA to ID and 4 to 7 the outputs OA to OD. Both groups count from
  // 0, so index 5 (OB) answers 5 % 4 = 1.
  for (int port = 0; port < 8; ++port) EXPECT_EQ(board.GetPortAddress(port), port % 4);
  EXPECT_EQ(board.GetInstructionCount(), 3);
  // The top is the last address in use, not the size: LD A,1 fills 0 and 1, OUT (0),A fills 2 and
  // 3, and HALT sits at 4.
  EXPECT_EQ(board.GetRomTop(), 0x0004);
  EXPECT_EQ(board.GetMemoryCell(0) & 0xFF, 0x3E);
  // A block sets them and is not part of the program.
  ASSERT_TRUE(board.LoadFirmware(
      BoardFirmware({"\x1F********** I/O Setting **********", "OD 40", "OC 30", "OB 20", "OA 10", "ID 4", "IC 3",
                     "IB 2", "IA 1", "********** I/O Setting **********", "LD A,1"})));
  // The block lists the ports from OD down to IA while this array runs from IA up to OD, so a
  // loader that went by position instead of by name would fail here.
  const int32_t want[8] = {1, 2, 3, 4, 10, 20, 30, 40};
  for (int port = 0; port < 8; ++port) EXPECT_EQ(board.GetPortAddress(port), want[port]) << port;
  EXPECT_EQ(board.GetInstructionCount(), 1);

  // A broken program leaves an empty ROM and says why.
  EXPECT_FALSE(board.LoadFirmware(BoardFirmware({"START: FROB A"}, "broken.vx8")));
  // A good program was loaded just before, so these checks also show that a failed load discards
  // the previous one.
  EXPECT_FALSE(board.IsProgramLoaded());
  EXPECT_EQ(board.GetInstructionCount(), 0);
  EXPECT_EQ(board.Processor().GetRowCount(), 0);
  EXPECT_EQ(board.GetRomTop(), vex8::kRomEmpty);
  EXPECT_FALSE(board.LastMessage.empty());
  // A damaged block is the program's error too.
  EXPECT_FALSE(board.LoadFirmware(BoardFirmware({"********** I/O Setting **********", "OD 400"})));
  EXPECT_EQ(board.GetRomTop(), vex8::kRomEmpty);
  // An empty record.
  EXPECT_FALSE(board.LoadFirmware(TVEX8FirmWare{}));
  EXPECT_THROW(board.GetPortAddress(8), std::range_error);
}

TEST(VEX8Board, DurationIsAQueryAndTheTimingStepArmsThePause) {
  TVEX8CircuitBoard board;
  board.ClockPeriod = 10000;
  ASSERT_TRUE(board.LoadFirmware(BoardFirmware({"LD A,0", "OR A", "LOOP: CALL Z,SBR", "JP LOOP", "SBR: RET"})));
  std::vector<std::pair<TBoardMessage, std::string>> messages;
  board.OnMessage = [&](TVEX8Computer&, TBoardMessage kind, int64_t id, const std::string& source, const std::string&) {
    EXPECT_EQ(id, 77);
    messages.emplace_back(kind, source);
  };
  std::vector<int64_t> steps;
  board.OnInstruction = [&](TVEX8Computer&, int64_t id, int64_t duration) {
    EXPECT_EQ(id, 77);
    steps.push_back(duration);
  };
  board.SetComponentID(77);
  board.UpdateCaption("CPU", "prog.vx8");
  Start(board);
  // Before the first instruction the query gives a negative count of 100000 cycles, scaled by the
  // clock period like any other duration.
  EXPECT_EQ(board.GetInstructionDuration(), -100000 * 10000);
  // The lambda holds the level by reference, so the clock keeps its phase from one call of edges
  // to the next.
  uint8_t level = vex8::kLevelHigh;
  auto edges = [&](int n) {
    for (int i = 0; i < n; ++i) {
      board.ClockEdge(level, TBoardViews::Quiet);
      level = level == vex8::kLevelHigh ? vex8::kLevelLow : vex8::kLevelHigh;
    }
  };
  // Through the start-up, LD and OR to the fetch of the CALL.
  edges(17);
  // LD A,0 and OR A set the zero flag, so CALL Z is taken and lasts 17 cycles; untaken it would
  // last 10. The limit of 60 ends the search if 17 never comes, and the next check then fails.
  for (int i = 0; i < 60 && board.GetInstructionDuration() != 17 * 10000; ++i) edges(1);
  EXPECT_EQ(board.GetInstructionDuration(), 17 * 10000);
  // Asking again and again arms nothing.
  for (int i = 0; i < 5; ++i) board.GetInstructionDuration();
  edges(400);
  EXPECT_TRUE(messages.empty());
  // The timing step reports the duration and stops at the next fetch.
  board.TimingStep();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_GT(steps[0], 0);
  // Forty edges are twenty clock cycles. Exactly one message is expected, so the pause must fire
  // once and not again at later fetches.
  edges(40);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], (std::pair<TBoardMessage, std::string>{TBoardMessage::PauseExpired, "CPU [prog.vx8]"}));
  // A product beyond 64 bits is held at the largest time.
  board.ClockPeriod = std::numeric_limits<int64_t>::max() / 4;
  EXPECT_EQ(
      board.GetInstructionDuration() < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max(),
      board.GetInstructionDuration());
}

TEST(VEX8Board, StateTextsThroughTheBoard) {
  TVEX8CircuitBoard board;
  ASSERT_TRUE(board.LoadFirmware(BoardFirmware({"LD A,1", "OUT (0),A", "HALT"})));
  board.PowerUp();
  std::string state, cycles;
  board.GetStateTexts(state, cycles);
  EXPECT_EQ(state, "<Start-up Sequence>");
  EXPECT_EQ(cycles, "0/8");
  // The strings start non-empty so that a call which left one of them untouched would show up in
  // the joined text.
  std::string a = "x", m = "x", o = "x";
  EXPECT_TRUE(board.GetInstructionTexts(1, a, m, o, vex8::TInstructionTextForm::Compact));
  EXPECT_EQ(a + m + o, "0002hOUT (0),A");
  EXPECT_FALSE(board.GetInstructionTexts(9, a, m, o, vex8::TInstructionTextForm::Compact));
  EXPECT_EQ(a, "XXXX");
}

// libz80ex over the same bytes: ports latch the last value written.
class TReference {
 public:
  std::array<uint8_t, 0x10000> Memory{};
  std::array<uint8_t, 256> Latches{};
  std::vector<std::pair<int, uint8_t>> Writes;  // port, value
  uint8_t Input = 0;

  // The library hands this pointer back to each callback, which ties the context to this object's
  // address. Copying is therefore deleted: a copy would share the context and destroy it twice.
  TReference() { Cpu = z80ex_create(&Read, this, &Write, this, &In, this, &Out, this, &Vector, this); }
  ~TReference() { z80ex_destroy(Cpu); }
  TReference(const TReference&) = delete;
  TReference& operator=(const TReference&) = delete;
  // z80ex_step stops after an opcode prefix as well. A last type of 0 means a whole instruction is
  // done, so one Step matches one completed instruction of the board.
  void Step() {
    do z80ex_step(Cpu);
    while (z80ex_last_op_type(Cpu) != 0);
  }

 private:
  Z80EX_CONTEXT* Cpu;
  static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* s) { return static_cast<TReference*>(s)->Memory[a]; }
  static void Write(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* s) {
    // Writes below 8000h are dropped, which makes that half ROM. The program's stack starts at
    // FFF0h and so stays writable.
    if (a >= 0x8000) static_cast<TReference*>(s)->Memory[a] = v;
  }
  static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD, void* s) { return static_cast<TReference*>(s)->Input; }
  static void Out(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE v, void* s) {
    auto* r = static_cast<TReference*>(s);
    // OUT (n),A puts A on the upper half of the address bus, so only the low byte names the port.
    r->Latches[port & 0xFF] = v;
    r->Writes.emplace_back(port & 0xFF, v);
  }
  static Z80EX_BYTE Vector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

// In the first pass B is 0: port 0 gets 5Ah, TWIST rotates it to B4h and XOR C3h makes 77h for
// port 1. In the next pass B is 1 and the ports get 5Bh and 75h.
const std::vector<std::string> kPortProgram = {
    "      LD SP,0FFF0H", "      LD B,0", "LOOP: IN A,(0)", "      ADD A,B", "      OUT (0),A", "      CALL TWIST",
    "      OUT (1),A",    "      INC B",  "      JP LOOP",  "TWIST: RLCA",   "      XOR 0C3H",  "      RET"};
constexpr uint8_t kInputA = 0x5A;

void LoadReference(const TVEX8CircuitBoard& board, TReference& ref) {
  for (int32_t a = 0; a <= board.GetRomTop(); ++a) ref.Memory[static_cast<size_t>(a)] = board.GetMemoryCell(a) & 0xFF;
  ref.Input = kInputA;
}

// Output pins 5..36 (ports OA..OD) as four bytes; -1 for an undefined line.
std::array<int32_t, 4> OutputBytes(const TVEX8CircuitBoard& board) {
  std::array<int32_t, 4> bytes{};
  for (int port = 0; port < 4; ++port) {
    int32_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const uint8_t level = board.GetOutputPin(5 + 8 * port + bit);
      // Once a line is undefined the value stays at -1 for the rest of the port, because the next
      // line merges bits only into a value that is not negative.
      if (level > 1) value = -1;
      if (value >= 0) value |= level << bit;
    }
    bytes[static_cast<size_t>(port)] = value;
  }
  return bytes;
}

TEST(VEX8Board, OutputPinsAfterEveryInstructionEqualLibz80ex) {
  TVEX8CircuitBoard board;
  ASSERT_TRUE(board.LoadFirmware(BoardFirmware(kPortProgram)));
  TReference ref;
  LoadReference(board, ref);
  Start(board, kInputA);
  uint8_t level = vex8::kLevelHigh;
  int instructions = 0;
  // The edge limit ends the run if the board stops completing instructions; the count after the
  // loop then reports it.
  for (int edge = 0; edge < 20000 && instructions < 400; ++edge) {
    const bool done = board.ClockEdge(level, TBoardViews::Quiet);
    level = level == vex8::kLevelHigh ? vex8::kLevelLow : vex8::kLevelHigh;
    if (!done) continue;
    ++instructions;
    ref.Step();
    const std::array<int32_t, 4> ours = OutputBytes(board);
    for (int port = 0; port < 4; ++port)
      ASSERT_EQ(ours[static_cast<size_t>(port)], ref.Latches[static_cast<size_t>(port)])
          << "port O" << static_cast<char>('A' + port) << " after instruction " << instructions;
  }
  EXPECT_EQ(instructions, 400);
  // Two instructions of set-up and 39 full loops make 392. The last 8 reach the second OUT of loop
  // 40, so the writes are 39 * 2 + 2 = 80.
  EXPECT_EQ(ref.Writes.size(), 80u);  // two a loop of ten instructions
}

TEST(VEX8Board, PortTrafficInATimedCircuitEqualsLibz80ex) {
  TBench b;
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 30);  // 10 ns
  TDigitComp* high = b.Add(kindHighLevel);
  TDigitComp* low = b.Add(kindLowLevel);
  auto window = std::make_unique<TVEX8CircuitBoard>();
  ASSERT_TRUE(window->LoadFirmware(BoardFirmware(kPortProgram)));
  TReference ref;
  // The reference has to copy the ROM here, because the board is moved into the component's data
  // below and window is null from then on.
  LoadReference(*window, ref);
  window->SetComponentID(board->ID);
  dynamic_cast<TBoardData&>(*board->AuxData).Window = std::move(window);
  // !Reset, !Int high; input port IA wired to 5Ah, the other inputs low
  // (the lines of IA..ID are pin slots 8.., 17.., 26.., 35..).
  std::vector<std::pair<TDigitComp*, int>> highPins{{high, 0}, {board, 1}, {board, 2}};
  std::vector<std::pair<TDigitComp*, int>> lowPins{{low, 0}};
  // Each port takes eight slots and one is skipped before the next: bit 7 is slot 15, bit 8 is
  // slot 17 and bit 31 is slot 42.
  for (int bit = 0; bit < 32; ++bit) {
    const bool one = bit < 8 && ((kInputA >> bit) & 1);
    (one ? highPins : lowPins).push_back({board, 8 + 9 * (bit / 8) + bit % 8});
  }
  for (const auto* pins : {&highPins, &lowPins}) {
    auto net = std::make_unique<TNetRecord>();
    net->Number = static_cast<int32_t>(b.db.Netlist().Nets().size()) + 1;
    for (const auto& [c, pin] : *pins) TBench::AddMember(*net, *c, b.db.MakePinID(*c, pin));
    b.db.Netlist().Nets().push_back(std::move(net));
  }
  b.sim.CompileNetwork();
  b.store.CreateTracks(&b.sim.ObservedList, {{board->ObservedIndex, ~uint64_t{0}}});
  for (int i = 0; i < b.store.GroupCount(); ++i) b.store.InitTracks(i, TTrackInit::New);
  ASSERT_EQ(b.sim.StartSimulationTiming(), TStopState::None);
  b.sim.EndTime = 50000000;
  const TStopState stop = b.sim.ContinueSimulationTiming();
  ASSERT_TRUE(b.messages.Entries.empty()) << b.messages.Entries[0].Text;
  ASSERT_EQ(stop, TStopState::None);

  // 3000 instructions give 300 writes to each port, which must cover at least what the circuit
  // reaches by EndTime.
  for (int i = 0; i < 3000; ++i) ref.Step();
  // The values each output port took in the circuit, in order, against the
  // values libz80ex wrote to that port (consecutive writes always differ).
  for (int port = 0; port < 2; ++port) {
    // Zeros are filtered out along with undefined values. Port 1 first gets a zero when B is 87h
    // (5Ah + 87h = E1h, rotated C3h, XOR gives 0), so EndTime must stop the run before that pass,
    // the 136th.
    std::vector<int32_t> circuit;
    for (const auto& [time, value] : TrackValues(b.store.Track(board->ObservedIndex, 16 + 2 * port)))
      if (time > 0 && value > 0) circuit.push_back(value);
    std::vector<int32_t> reference;
    for (const auto& [p, value] : ref.Writes)
      if (p == port) reference.push_back(value);
    ASSERT_GT(circuit.size(), 20u) << port;
    ASSERT_GE(reference.size(), circuit.size()) << port;
    for (size_t i = 0; i < circuit.size(); ++i)
      ASSERT_EQ(circuit[i], reference[i]) << "port " << port << " write " << i;
  }
}

}  // namespace
}  // namespace simtest
