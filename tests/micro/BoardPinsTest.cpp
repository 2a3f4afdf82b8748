// What a circuit drives and reads of the processor model: the start-up
// sequence, the output pins, the input bits, the ROM top, the instruction
// cycles and the texts of the board symbol and of the timing labels.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "micro/Assembler.h"
#include "micro/BoardModel.h"
#include "micro/Vex8Cpu.h"

using namespace vex8;

namespace {

// Holds a processor and an assembler and plays the part of the circuit: it sets the RESET and INT
// lines and supplies the clock one edge at a time. A test calls Load, then PowerUp, then steps by
// edges or by whole instructions.
class Board : public ::testing::Test {
 protected:
  TVEX8Cpu Cpu;
  TAssembler Asm;
  // The level the next Edge will apply, not the one now on the clock line.
  uint8_t Level = kLevelHigh;
  std::vector<int32_t> Events;

  void SetUp() override {
    // The callback keeps a pointer to the fixture, which is sound because Cpu is a member and goes
    // away with it.
    Cpu.OnCpuEvent = [this](TVEX8Cpu&, int32_t flags, const std::string&) { Events.push_back(flags); };
  }

  // Can be called again within a test. Clearing the rows and symbols first lets the next program
  // start at row 0 and define a label such as START anew. A failed ASSERT leaves only this
  // function, not the calling test.
  void Load(const std::vector<std::string>& source) {
    Cpu.ResetCounters();
    Cpu.FillPowerUpPattern();
    Cpu.ClearInstructionList();
    Asm.ClearSymbolTable();
    TAsmResult result;
    ASSERT_TRUE(Asm.Assemble({.FileName = "t.vx8", .Lines = source}, Cpu, result))
        << TAssembler::FormatAssemblerMessage(result.ErrorCode, result.ErrorLine);
  }
  // Power-up as in a circuit, RESET and INT held high.
  void PowerUp() {
    Cpu.StartUpSequence();
    Cpu.ResetCounters();
    Cpu.DefineState(vex8::TInputLevels::Undefined);
    Cpu.SetResetLine(kLevelHigh, THosting::Hosted);
    Cpu.SetIntLine(kLevelHigh);
    // Makes the first edge after power-up a rising one, however many edges went before.
    Level = kLevelHigh;
  }
  // Applies one clock edge, flips the level for the next and returns the event flags of this one.
  // Two calls make a full clock period.
  int32_t Edge() {
    const int32_t flags = Cpu.ClockEdge(Level, THosting::Hosted);
    Level = Level == kLevelHigh ? kLevelLow : kLevelHigh;
    return flags;
  }
  void Edges(int n) {
    for (int i = 0; i < n; ++i) Edge();
  }
  // Edges until an instruction completes.
  void Instruction() {
    // The bound turns a processor that never completes an instruction, for instance one held in
    // reset, into a failure and not an endless loop.
    for (int i = 0; i < 200; ++i)
      if (Edge() & evCompleted) return;
    FAIL() << "no instruction completed";
  }
  // The first text names the instruction or sequence, the second its progress, such as "1/7".
  std::pair<std::string, std::string> State() const {
    std::pair<std::string, std::string> s;
    Cpu.GetStateTexts(s.first, s.second);
    return s;
  }
};

TEST_F(Board, StartUpSequenceLastsSeventeenHalfPeriods) {
  Load({"LD A,1", "OUT (0),A", "HALT"});
  PowerUp();
  EXPECT_EQ(State(), (std::pair<std::string, std::string>{"<Start-up Sequence>", "0/8"}));
  EXPECT_EQ(Cpu.GetOutputPin(1), kLevelLow);
  // The count goes up with every second edge: edge 1 still shows 0/8, edge 2 shows 1/8 and edge 16
  // shows 8/8.
  for (int i = 1; i <= 16; ++i) {
    EXPECT_EQ(Edge(), evResetHeld) << i;
    EXPECT_EQ(State().second, std::to_string(i / 2) + "/8") << i;
  }
  EXPECT_EQ(State(), (std::pair<std::string, std::string>{"<Start-up Sequence>", "8/8"}));
  EXPECT_EQ(Cpu.GetOutputPin(1), kLevelLow);
  Edge();  // the 17th: !RsOut follows RESET
  EXPECT_EQ(Cpu.GetOutputPin(1), kLevelHigh);
  EXPECT_EQ(State(), (std::pair<std::string, std::string>{"0000h:  LD   A,1", ">>> "}));
  // The first fetch starts the count of T-states.
  while (Cpu.GetTStateCounter() == 0) Edge();
  EXPECT_EQ(State().second, "1/7");
  // Two completions, LD A,1 and OUT (0),A. The value 1 sets only bit 0, so pin 5 goes high and pin
  // 6 stays low.
  Instruction();
  Instruction();
  EXPECT_EQ(Cpu.GetOutputPin(5), kLevelHigh);  // OA line 0
  EXPECT_EQ(Cpu.GetOutputPin(6), kLevelLow);

  // RESET held low after the sequence.
  Cpu.SetResetLine(kLevelLow, THosting::Hosted);
  EXPECT_EQ(State(), (std::pair<std::string, std::string>{"<Reset Activated>", "x "}));
  // Undefined state: both texts empty.
  Cpu.ForceUndefined();
  EXPECT_EQ(State(), (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(Board, OutputPins) {
  Load({"LD A,0A5H", "OUT (1),A", "LD A,3CH", "OUT (3),A", "HALT"});
  PowerUp();
  // The 17 edges of the start-up sequence; the first instruction is fetched after them.
  Edges(17);
  // Control outputs, undriven output ports low, strobes high.
  EXPECT_EQ(Cpu.GetOutputPin(1), kLevelHigh);
  EXPECT_EQ(Cpu.GetOutputPin(2), kLevelHigh);
  for (int pin = 5; pin <= 36; ++pin) EXPECT_EQ(Cpu.GetOutputPin(pin), kLevelLow) << pin;
  for (int pin = 37; pin <= 44; ++pin) EXPECT_EQ(Cpu.GetOutputPin(pin), kLevelHigh) << pin;
  for (int i = 0; i < 4; ++i) Instruction();
  for (int bit = 0; bit < 8; ++bit) {
    // A5h has bits 0, 2, 5 and 7 set, so pins 13, 15, 18 and 20 are high. For 3Ch on the other
    // port they are pins 31 to 34.
    EXPECT_EQ(Cpu.GetOutputPin(13 + bit), (0xA5 >> bit) & 1) << "OB " << bit;
    EXPECT_EQ(Cpu.GetOutputPin(29 + bit), (0x3C >> bit) & 1) << "OD " << bit;
  }
  // The clock output follows the last edge.
  Cpu.ClockEdge(kLevelHigh, THosting::Hosted);
  EXPECT_EQ(Cpu.GetOutputPin(4), kLevelHigh);
  Cpu.ClockEdge(kLevelUndefined, THosting::Hosted);
  EXPECT_EQ(Cpu.GetOutputPin(4), kLevelUndefined);
  // Numbers outside 1 to 44 read as undefined and do not throw, unlike the bad port and bit
  // numbers in the next test.
  for (int pin : {0, 45, -1, 255}) EXPECT_EQ(Cpu.GetOutputPin(pin), kLevelUndefined) << pin;
}

TEST_F(Board, InputBitsAndArgumentChecks) {
  PowerUp();
  // Every line of IA undefined after power-up: -1 until all eight are driven.
  for (int bit = 0; bit < 7; ++bit) EXPECT_EQ(Cpu.SetInputBit(0, bit, bit & 1), -1) << bit;
  // The loop drove bits 1, 3 and 5 high and 0, 2, 4 and 6 low. Bit 7 completes the byte: 80h + 20h
  // + 08h + 02h = AAh.
  EXPECT_EQ(Cpu.SetInputBit(0, 7, kLevelHigh), 0xAA);
  EXPECT_EQ(Cpu.SetInputBit(0, 0, kLevelHigh), 0xAB);
  EXPECT_EQ(Cpu.SetInputBit(0, 3, kLevelUndefined), -1);
  EXPECT_EQ(Cpu.SetInputBit(0, 3, 7), -1);  // no level: undefined
  EXPECT_EQ(Cpu.GetPort(0).Levels[3], kLevelUndefined);
  struct TBad {
    int Port, Bit;
  };
  for (const TBad& bad : {TBad{-1, 0}, TBad{4, 0}, TBad{7, 0}, TBad{0, -1}, TBad{0, 8}})
    EXPECT_THROW(Cpu.SetInputBit(bad.Port, bad.Bit, kLevelHigh), std::range_error) << bad.Port << "," << bad.Bit;
  // Indices 4 to 7 repeat the addresses 0 to 3. SetInputBit accepts only 0 to 3, so 4 and 7 are
  // bad ports above but valid here.
  for (int port = 0; port < 8; ++port) EXPECT_EQ(Cpu.GetPortAddress(port), port % 4);
  EXPECT_THROW(Cpu.GetPortAddress(-1), std::range_error);
  EXPECT_THROW(Cpu.GetPortAddress(8), std::range_error);
  EXPECT_THROW(Cpu.GetMemoryWord(0x10000), std::range_error);
  EXPECT_THROW(Cpu.GetMemoryWord(-1), std::range_error);
}

TEST_F(Board, RomTopTellsAnEmptyRomFromOneHoldingOnlyItsFirstCell) {
  Cpu.FillPowerUpPattern();
  // An empty ROM needs a value of its own, because 0 already means that the cell at 0000h is the
  // highest one loaded.
  EXPECT_EQ(Cpu.GetRomTop(), kRomEmpty);
  Load({"NOP"});
  EXPECT_EQ(Cpu.GetRomTop(), 0x0000);
  Load({"JP 0", "ORG 0120H", "DB 1,2,3,4"});
  // Four bytes from 0120h end at 0120h + 4 - 1 = 0123h.
  EXPECT_EQ(Cpu.GetRomTop(), 0x0123);
}

TEST_F(Board, RunTimeTagsClearedValuesKept) {
  Load({"LD A,77H", "LD (8010H),A", "HALT"});
  PowerUp();
  Edges(17);
  for (int i = 0; i < 2; ++i) Instruction();
  // The program's write leaves its value in the low byte and the run-time tag in the high byte.
  ASSERT_EQ(Cpu.GetMemoryWord(0x8010), (kTagRunTime << 8) | 0x77);
  const uint16_t rom = Cpu.GetMemoryWord(0x0000);
  Cpu.ClearRunTimeTags();
  EXPECT_EQ(Cpu.GetMemoryWord(0x8010), 0x0077);
  // Only run-time tags are cleared; the tag of a loaded instruction has to survive.
  EXPECT_EQ(Cpu.GetMemoryWord(0x0000), rom);
  EXPECT_EQ(rom >> 8, kTagInstruction);
}

TEST_F(Board, ConditionalCallTakesSeventeenCyclesEitherWay) {
  // OR A with A = 0 sets the zero flag, so CALL NZ is not taken and CALL Z is.
  Load({"LD A,0", "OR A", "CALL NZ,SBR", "CALL Z,SBR", "HALT", "SBR: RET"});
  PowerUp();
  EXPECT_EQ(Cpu.GetInstructionCycles(), -1);  // nothing fetched yet
  Edges(17);
  EXPECT_EQ(Cpu.GetInstructionCycles(), -1);
  Instruction();
  EXPECT_EQ(Cpu.GetInstructionCycles(), 7);  // LD A,0 fetched and done
  Instruction();
  // Fetch of CALL NZ (not taken) and of CALL Z (taken).
  for (const char* which : {"not taken", "taken"}) {
    // One edge is enough to begin the fetch of the next instruction, whose cycles are then
    // reported before it has run.
    Edge();
    EXPECT_EQ(Cpu.GetInstructionCycles(), 17) << which;
    Instruction();
  }
  Cpu.ForceUndefined();
  EXPECT_EQ(Cpu.GetInstructionCycles(), -1);
}

TEST_F(Board, RowAddressesAndInstructionTexts) {
  // ORG adds no row: JP START is row 0 at 0000h, RET row 1 at 0038h and LD row 2 at 0039h.
  Load({"JP START", "ORG 38H", "RET", "START: LD A,(IX+5)"});
  ASSERT_EQ(Cpu.GetRowCount(), 3);
  struct TCase {
    int32_t Row, WantRow, WantAddress;
  };
  // GetRowAddress may change the row it is given. -1 becomes the row at 0000h, while -2 and -5
  // become the row at 0038h, where the interrupt routine starts. Row 7 does not exist, so it stays
  // as it is and gets address -1.
  for (const TCase& c : {TCase{1, 1, 0x0038}, TCase{2, 2, 0x0039}, TCase{7, 7, -1}, TCase{-1, 0, 0x0000},
                         TCase{-2, 1, 0x0038}, TCase{-5, 1, 0x0038}}) {
    int32_t row = c.Row, address = 0;
    Cpu.GetRowAddress(row, address);
    EXPECT_EQ(row, c.WantRow) << c.Row;
    EXPECT_EQ(address, c.WantAddress) << c.Row;
  }
  Load({"NOP"});
  int32_t row = -2, address = 0;
  Cpu.GetRowAddress(row, address);
  // Without a row at 0038h the address is still reported, but the row becomes -1.
  EXPECT_EQ(row, -1);
  EXPECT_EQ(address, 0x0038);

  Load({"JP START", "START: LD A,(IX+5)"});
  struct TText {
    int32_t Row;
    bool Compact;
    const char* Address;
    const char* Mnemonic;
    const char* Operands;
  };
  // In the padded form the H of the address moves into the mnemonic text: "0003" and "H: LD  "
  // stand side by side. Rows without an instruction give XXXX and two empty texts.
  for (const TText& t : {TText{-2, true, " ==>", "  (INT", "Sequence)"}, TText{-2, false, "==>", " INT ", "Sequence"},
                         TText{1, true, "0003h", "LD  ", "A,(IX+5)"}, TText{1, false, "0003", "H: LD  ", " A,(IX+5)"},
                         TText{2, true, "XXXX", "", ""}, TText{-1, false, "XXXX", "", ""}}) {
    // The question marks show whether a text was really set to empty or merely left alone.
    std::string a = "?", m = "?", o = "?";
    Cpu.GetInstructionTexts(t.Row, a, m, o, t.Compact ? TInstructionTextForm::Compact : TInstructionTextForm::Padded);
    EXPECT_EQ(a, t.Address) << t.Row << t.Compact;
    EXPECT_EQ(m, t.Mnemonic) << t.Row << t.Compact;
    EXPECT_EQ(o, t.Operands) << t.Row << t.Compact;
  }
}

TEST_F(Board, InterruptSequenceStateText) {
  Load({"EI", "LOOP: JP LOOP", "ORG 38H", "EI", "RET"});
  PowerUp();
  Edges(17);
  Cpu.SetIntLine(kLevelLow);
  // The interrupt is not taken at once, as EI has to run first. The bound ends the wait, and the
  // ASSERT below then reports it.
  for (int i = 0; i < 40 && Cpu.GetCurrentRowIndex() != kRowInterrupt; ++i) Edge();
  ASSERT_EQ(Cpu.GetCurrentRowIndex(), kRowInterrupt);
  Edge();
  EXPECT_EQ(State().first, "=> INTERRUPT Sequence");
  // Only the part from the slash on is compared, which is the length of the sequence in T-states.
  EXPECT_EQ(State().second.substr(State().second.find('/')), "/" + std::to_string(Cpu.GetTStates()));
}

TEST_F(Board, PauseCounterRunsOutAtTheNextFetch) {
  Load({"LOOP: NOP", "JP LOOP"});
  PowerUp();
  Edges(17);
  Cpu.SetPauseCounter(2);
  int32_t all = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 30; ++k) {
      const int32_t f = Edge();
      // Flags are collected over all three rounds. With a counter of 2 the pause must not show by
      // the first completion but must by the second, and it then stays set for the third.
      all |= f;
      if (f & evCompleted) break;
    }
    EXPECT_EQ((all & evPauseExpired) != 0, i >= 1) << i;
  }
  // Switched off, it never runs out.
  Events.clear();
  Cpu.SetPauseCounter(-1);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Edge() & evPauseExpired, 0);
  // With the counter off, 200 edges of plain running must not call the event handler even once.
  EXPECT_TRUE(Events.empty());
}

}  // namespace
