// The processor model's state: memory and its tags, registers, ports, lines,
// events of program stores and the instruction list.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "micro/Vex8Cpu.h"

using namespace vex8;

namespace {

// Checks TVEX8Cpu by calling it directly, with no clock edges and no assembler, and reading back
// the state it leaves. TModel hooks OnCpuEvent so that reported events pile up in Events and can
// be compared with the flags a store hands back. Row builds a small list row for tests that need
// an instruction at some address, and rows go into the list before PC is set to them, so that a
// current row can be found. No processor is shared between tests, but inside a test the steps
// build on each other.
struct TEvent {
  int32_t Flags;
  std::string Text;
};

// A model that records its events.
struct TModel {
  TVEX8Cpu Cpu;
  std::vector<TEvent> Events;
  TModel() {
    // The callback holds this, so a TModel has to stay where it was built: a copied callback would
    // still push into the first object's Events.
    Cpu.OnCpuEvent = [this](TVEX8Cpu&, int32_t flags, const std::string& text) { Events.push_back({flags, text}); };
  }
};

// The mnemonic is padded to four characters because event texts print it as it stands. Op code
// text, T-states and mnemonic index are the same whatever mnemonic is passed, so a test that
// depends on them sets them itself, as callRow does.
TInstructionListRow Row(int32_t address, std::string mnemonic = "NOP ", int32_t byteCount = 1, int32_t line = 0) {
  TInstructionListRow row;
  row.Address = address;
  row.OpCodeText = "00";
  row.MnemonicText = std::move(mnemonic);
  row.ByteCount = byteCount;
  row.TStates = 4;
  row.MnemonicIndex = 17;
  row.SourceLine = line;
  return row;
}

}  // namespace

TEST(CpuMemory, PowerUpPatternFillsRomWithFFAndRamInBlocksOf64) {
  TVEX8Cpu cpu;
  cpu.FillPowerUpPattern();
  // The whole cell is compared, tag in the high byte and value in the low byte: 00FFh is FFh under
  // tag 0.
  EXPECT_EQ(cpu.GetMemoryWord(0x0000), 0x00FF);
  EXPECT_EQ(cpu.GetMemoryWord(0x7FFF), 0x00FF);
  // 8000h to FFFFh in steps of 64 makes 512 blocks. The fill value is not known beforehand, so the
  // first cell of a block is checked for its range and then serves as the reference for the other
  // 63.
  for (int32_t block = 0x8000; block < 0x10000; block += 64) {
    const uint16_t first = cpu.GetMemoryWord(block);
    ASSERT_GE(first, 0xF0) << block;
    ASSERT_LE(first, 0xFE) << block;  // tag 0, value F0h..FEh
    for (int32_t i = 1; i < 64; ++i) ASSERT_EQ(cpu.GetMemoryWord(block + i), first) << block + i;
  }
}

TEST(CpuMemory, CellsOutsideTheAddressSpaceAreRangeErrors) {
  TVEX8Cpu cpu;
  EXPECT_THROW(cpu.GetMemoryWord(-1), std::range_error);
  EXPECT_THROW(cpu.GetMemoryWord(0x10000), std::range_error);
  EXPECT_THROW(cpu.SetMemoryWord(0x10000, 1, kTagRunTime), std::range_error);
  const uint8_t bytes[] = {1, 2, 3};
  // Three bytes from FFFEh would need cells FFFEh, FFFFh and 10000h, and the last one does not
  // exist.
  EXPECT_THROW(cpu.LoadBytes(0xFFFE, 3, bytes, kTagData), std::range_error);
  // Here the address is fine but the count of 4 exceeds the three bytes supplied, which is refused
  // as well.
  EXPECT_THROW(cpu.LoadBytes(0, 4, bytes, kTagData), std::range_error);
  EXPECT_EQ(cpu.GetMemoryWord(0xFFFE), 0);  // nothing of the refused load was written
}

TEST(CpuMemory, LoadBytesTagsEveryCell) {
  TVEX8Cpu cpu;
  const std::vector<uint8_t> bytes = {0x3E, 0x05, 0xC3};
  // The count may be smaller than the buffer: two of the three bytes are loaded, so 0012h must
  // still read 0 below.
  cpu.LoadBytes(0x0010, 2, bytes, kTagInstruction);
  cpu.LoadBytes(0x0100, 3, bytes, kTagData);
  EXPECT_EQ(cpu.GetMemoryWord(0x0010), 0x013E);
  EXPECT_EQ(cpu.GetMemoryWord(0x0011), 0x0105);
  EXPECT_EQ(cpu.GetMemoryWord(0x0012), 0x0000);
  EXPECT_EQ(cpu.GetMemoryWord(0x0102), 0x02C3);
  // The value is cut to its low byte before the tag goes on top: 1ABh becomes ABh, and with tag 3
  // the cell reads 03ABh. Bit 8 of the value must not leak into the tag.
  cpu.SetMemoryWord(0x9000, 0x1AB, kTagRunTime);
  EXPECT_EQ(cpu.GetMemoryWord(0x9000), 0x03AB);
}

TEST(CpuMemory, ProgramStoresGoToRamOnlyAndReportRom) {
  TModel m;
  int32_t flags = 0;
  // A program store also keeps just the low byte, 34h, and marks the cell with the run-time tag 3,
  // giving 0334h.
  m.Cpu.WriteByte(0x8000, 0x1234, flags);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(m.Cpu.GetMemoryWord(0x8000), 0x0334);
  // 7FFFh is the last ROM cell. The refused store leaves it at 0, its value in a model without the
  // power-up pattern, and is reported twice over: in flags and as one event.
  m.Cpu.WriteByte(0x7FFF, 0x55, flags);
  EXPECT_EQ(flags, evRomWrite);
  EXPECT_EQ(m.Cpu.GetMemoryWord(0x7FFF), 0);
  ASSERT_EQ(m.Events.size(), 1u);
  EXPECT_EQ(m.Events[0].Flags, evRomWrite);
}

// The texts name the storing instruction and the ROM addresses.
TEST(CpuMemory, SixteenBitStoresWrapAndReportOneOrBothRomAddresses) {
  // The event text is taken from the current row, so the row is inserted and PC set to it first.
  // Its operand text is printed unchanged, which is why the texts say 1234H while the stores go
  // elsewhere.
  TModel m;
  TInstructionListRow row = Row(0x0005, "LD  ", 3);
  row.OperandText = "(1234H),HL";
  m.Cpu.InsertRow(row);
  m.Cpu.SetRegister(rPC, 5);
  ASSERT_NE(m.Cpu.GetCurrentRow(), nullptr);

  // The cells are the words expected afterwards: 0311h is tag 3 over the first byte, 0322h tag 3
  // over the second, and 0 a ROM cell left alone. In the first case 10000h wraps to 0000h, which
  // is ROM, so just FFFFh is written.
  struct {
    int32_t a1, a2;
    int32_t flags;
    std::string text;
    std::vector<std::pair<int32_t, uint16_t>> cells;
  } cases[] = {
      {0xFFFF,
       0x10000,
       evRomWrite,
       "[0005h]  LD  (1234H),HL  - Attempt to write in ROM, at address [0000h]",
       {{0xFFFF, 0x0311}, {0x0000, 0}}},
      {0x7FFF,
       0x8000,
       evRomWrite,
       "[0005h]  LD  (1234H),HL  - Attempt to write in ROM, at address [7FFFh]",
       {{0x8000, 0x0322}, {0x7FFF, 0}}},
      {0x1000,
       0x1001,
       evRomWriteTwo,
       "[0005h]  LD  (1234H),HL  - Attempt to write in ROM, at addresses [1000h] and [1001h]",
       {{0x1000, 0}, {0x1001, 0}}},
      {0x9000, 0x9001, 0, "", {{0x9000, 0x0311}, {0x9001, 0x0322}}},
  };
  // The model is kept from case to case, but the RAM cells written are different ones, so an
  // earlier store cannot make a later check pass. Events are cleared because exactly one is
  // expected per refused store, even when both bytes hit ROM.
  for (const auto& c : cases) {
    m.Events.clear();
    int32_t flags = 0;
    m.Cpu.WriteTwoBytes(c.a1, 0x11, c.a2, 0x22, flags);
    EXPECT_EQ(flags, c.flags) << std::hex << c.a1;
    if (c.flags == 0) {
      EXPECT_TRUE(m.Events.empty());
    } else {
      ASSERT_EQ(m.Events.size(), 1u);
      EXPECT_EQ(m.Events[0].Flags, c.flags);
      EXPECT_EQ(m.Events[0].Text, c.text);
    }
    for (auto [address, cell] : c.cells) EXPECT_EQ(m.Cpu.GetMemoryWord(address), cell) << std::hex << address;
  }
}

TEST(CpuRegisters, SetRegisterReportsOnlyAChangedPC) {
  TVEX8Cpu cpu;
  cpu.InsertRow(Row(0x0000));
  cpu.InsertRow(Row(0x0001));
  // Brings PC to a known value; the result is not checked here, so the two calls below show first
  // no change and then a change.
  cpu.SetRegister(rPC, 0);
  EXPECT_FALSE(cpu.SetRegister(rPC, 0));
  EXPECT_TRUE(cpu.SetRegister(rPC, 1));
  EXPECT_EQ(cpu.GetCurrentRow(), cpu.GetRow(1));
  // A did change, yet the result is false: it speaks for PC alone.
  EXPECT_FALSE(cpu.SetRegister(rA, 0x42));
  EXPECT_EQ(cpu.GetRegister(rA), 0x42);
  // Words keep their width, so no executor can address outside the memory.
  cpu.SetRegister(rH, 0x1FF);
  cpu.SetRegister(rSP, 0x12345);
  EXPECT_EQ(cpu.GetRegister(rH), 0xFF);
  EXPECT_EQ(cpu.GetRegister(rSP), 0x2345);
}

TEST(CpuRegisters, ByLetterAndByName) {
  TVEX8Cpu cpu;
  cpu.SetRegister8("L", 7);
  // The view of the next test line's kind accepts lower case too, as "b" shows, while F stays 0
  // after this call.
  cpu.SetRegister8("F", 9);  // not a letter of the view: ignored
  cpu.SetRegister8("b", 3);
  // The low byte comes first: 34h, 12h gives 1234h.
  cpu.SetRegister16("IX", 0x34, 0x12);
  // A longer name that starts with SP still reaches SP.
  cpu.SetRegister16("SPx", 0xFF, 0x80);
  cpu.SetRegister16("HL", 1, 1);  // ignored
  EXPECT_EQ(cpu.GetRegister(rL), 7);
  EXPECT_EQ(cpu.GetRegister(rF), 0);
  EXPECT_EQ(cpu.GetRegister(rB), 3);
  EXPECT_EQ(cpu.GetRegister(rIX), 0x1234);
  EXPECT_EQ(cpu.GetRegister(rSP), 0x80FF);
  EXPECT_EQ(cpu.GetRegister(rH), 0);
}

TEST(CpuPorts, LevelsAndBytes) {
  EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(TPortLevels{1, 0, 0, 0, 0, 0, 0, 1}), 0x81);
  // One level that is neither 0 nor 1 leaves no byte to report, so the answer is -1 and stays
  // distinct from the valid 0 of the next line.
  EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(TPortLevels{1, 0, 0, 2, 0, 0, 0, 1}), -1);
  EXPECT_EQ(TVEX8Cpu::PortLevelsToByte(TPortLevels{0, 0, 0, 0, 0, 0, 0, 0}), 0);
  TPortLevels levels{};
  TVEX8Cpu::PortBitsToLevels(0xA5, levels);
  EXPECT_EQ(levels, (TPortLevels{1, 0, 1, 0, 0, 1, 0, 1}));
  // The way back: -1 sets all eight levels to 2, the undefined level.
  TVEX8Cpu::PortBitsToLevels(-1, levels);
  EXPECT_EQ(levels, (TPortLevels{2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_TRUE(TVEX8Cpu::SamePortLevels(levels, TPortLevels{2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_FALSE(TVEX8Cpu::SamePortLevels(levels, TPortLevels{2, 2, 2, 2, 2, 2, 2, 1}));
}

TEST(CpuPorts, AddressesDefaultCopyAndDistinctness) {
  TVEX8Cpu cpu;
  // Ports 0 to 3 are the inputs and the outputs start at 4. Addresses run from 0 to 3 in both
  // groups, so port 6 gets address 2.
  for (int i = 0; i < kPortCount; ++i) EXPECT_EQ(cpu.GetPort(i).Address, i % 4);
  TVEX8Ports ports = cpu.GetPorts();
  EXPECT_TRUE(TVEX8Cpu::PortAddressesDistinct(ports));  // an input and an output may share
  // The result tells whether an address changed, and writing back the model's own copy changes
  // none.
  EXPECT_FALSE(cpu.SetPortAddresses(ports));
  ports[2].Address = 0x40;
  ports[2].Levels.fill(1);  // levels are not copied
  EXPECT_TRUE(cpu.SetPortAddresses(ports));
  EXPECT_EQ(cpu.GetPort(2).Address, 0x40);
  EXPECT_EQ(cpu.GetPort(2).Levels[0], kLevelUndefined);
  // Two outputs at one address clash, unlike an input and an output.
  ports[7].Address = ports[5].Address;
  EXPECT_FALSE(TVEX8Cpu::PortAddressesDistinct(ports));
  // A fresh copy drops the clash just made, so the next failure comes from inputs 0 and 3 alone.
  ports = cpu.GetPorts();
  ports[3].Address = 0;
  EXPECT_FALSE(TVEX8Cpu::PortAddressesDistinct(ports));
  cpu.SetDefaultPortAddresses();
  EXPECT_EQ(cpu.GetPort(2).Address, 2);
}

TEST(CpuLines, NewModelIsUndefinedUntilResetGoesLow) {
  TVEX8Cpu cpu;
  EXPECT_TRUE(cpu.IsUndefined());
  EXPECT_EQ(cpu.GetResetOutput(), kLevelUndefined);
  EXPECT_EQ(cpu.GetClockOutput(), kLevelUndefined);
  EXPECT_EQ(cpu.GetStrobe(5), kLevelUndefined);
  EXPECT_EQ(cpu.GetPort(0).Levels[3], kLevelUndefined);
  EXPECT_EQ(cpu.GetCurrentRowIndex(), -1);

  // The low level itself defines the state; the outputs are already known before RESET goes high
  // again.
  cpu.SetResetLine(kLevelLow, THosting::StandAlone);
  EXPECT_FALSE(cpu.IsUndefined());
  EXPECT_TRUE(cpu.IsResetActive());
  EXPECT_EQ(cpu.GetResetOutput(), kLevelLow);
  EXPECT_EQ(cpu.GetIntAcknowledge(), kLevelHigh);
  EXPECT_EQ(cpu.GetSync(), kLevelHigh);
  EXPECT_EQ(cpu.GetStrobe(0), kLevelHigh);
  EXPECT_EQ(cpu.GetPort(4).Levels[0], kLevelLow);
  EXPECT_EQ(cpu.GetPort(0).Levels[0], kLevelLow);  // stand-alone clears the inputs
  cpu.SetResetLine(kLevelHigh, THosting::StandAlone);
  EXPECT_FALSE(cpu.IsResetActive());
  EXPECT_EQ(cpu.GetResetOutput(), kLevelHigh);

  // An undefined RESET takes the model back to undefined, outputs included, although it was
  // defined before.
  cpu.SetResetLine(kLevelUndefined, THosting::Hosted);
  EXPECT_TRUE(cpu.IsUndefined());
  EXPECT_EQ(cpu.GetResetOutput(), kLevelUndefined);
  EXPECT_EQ(cpu.GetPort(6).Levels[7], kLevelUndefined);

  // Hosted, the circuit keeps driving the inputs.
  TPortLevels driven{1, 1, 0, 0, 1, 0, 1, 0};
  cpu.SetPortLevels(1, driven);
  cpu.SetResetLine(kLevelLow, THosting::Hosted);
  EXPECT_EQ(cpu.GetPort(1).Levels, driven);
  EXPECT_EQ(cpu.GetPort(5).Levels[0], kLevelLow);
}

TEST(CpuLines, ResetLowTwiceResetsOnce) {
  TVEX8Cpu cpu;
  cpu.SetResetLine(kLevelLow, THosting::StandAlone);
  cpu.SetRegister(rA, 5);
  // Reset acts on the change to low and not on the level, so A keeps 5 here. The line has to go
  // high in between before another low clears it.
  cpu.SetResetLine(kLevelLow, THosting::StandAlone);
  EXPECT_EQ(cpu.GetRegister(rA), 5);
  cpu.SetResetLine(kLevelHigh, THosting::StandAlone);
  cpu.SetResetLine(kLevelLow, THosting::StandAlone);
  EXPECT_EQ(cpu.GetRegister(rA), 0);
}

// The outcome depends on the mode Pause finds: a run drops to Step, an animation to Stopped, and
// Step and Stopped stay as they are.
TEST(CpuRunControl, PauseByRunMode) {
  TVEX8Cpu cpu;
  cpu.StartRun();
  cpu.Pause();
  EXPECT_EQ(cpu.GetRunMode(), TCpuRunMode::Step);
  cpu.StartAnimate();
  cpu.Pause();
  EXPECT_EQ(cpu.GetRunMode(), TCpuRunMode::Stopped);
  cpu.StartStep();
  cpu.Pause();
  EXPECT_EQ(cpu.GetRunMode(), TCpuRunMode::Step);
  cpu.StopRun();
  cpu.Pause();
  EXPECT_EQ(cpu.GetRunMode(), TCpuRunMode::Stopped);
}

TEST(CpuCounters, FormatCountGroupsThousands) {
  // Covers both sides of the first comma, groups made of zeros, and the largest 64-bit value.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {100000, "100,000"},
      {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(TVEX8Cpu::FormatCount(value), text);
}

TEST(CpuList, InsertKeepsAddressOrderAndInsertionOrderOfEqualAddresses) {
  TVEX8Cpu cpu;
  cpu.InsertRow(Row(0x0010, "NOP ", 1, 1));
  cpu.InsertRow(Row(0x0005, "NOP ", 1, 2));
  cpu.InsertRow(Row(0x0010, "NOP ", 1, 3));
  ASSERT_EQ(cpu.GetRowCount(), 3);
  EXPECT_EQ(cpu.GetRow(0)->SourceLine, 2);
  EXPECT_EQ(cpu.GetRow(1)->SourceLine, 1);
  EXPECT_EQ(cpu.GetRow(2)->SourceLine, 3);
  // Of the two rows at 0010h the search gives the first, the one inserted earlier.
  EXPECT_EQ(cpu.FindRowIndex(0x0010), 1);
  EXPECT_EQ(cpu.RowAddressAt(0), 5);
  EXPECT_EQ(cpu.RowAddressAt(3), -1);
  EXPECT_EQ(cpu.RowAddressAt(-1), -1);
  EXPECT_EQ(cpu.GetRow(3), nullptr);
}

TEST(CpuList, FindRowGivesNoneWhenNothingIsFound) {
  TVEX8Cpu cpu;
  cpu.InsertRow(Row(0x0000, "LD  ", 2));
  cpu.InsertRow(Row(0x0002));
  const TInstructionListRow* row = nullptr;
  // The two-byte row covers 0000h and 0001h, but a row is found by its start address alone.
  EXPECT_EQ(cpu.FindRowIndex(0x0001, row), -1);  // inside an instruction
  EXPECT_EQ(row, nullptr);

  int32_t index = 0;
  // Row is preset to a real pointer so that the failed search has something to overwrite.
  row = cpu.GetRow(0);
  cpu.FindRow(0x0001, index, row);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(row, nullptr);  // not the row of an earlier search
  cpu.FindRow(0x0002, index, row);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(row, cpu.GetRow(1));
  index = 0;
  // With address -1 the index passed in picks the row; index 2 is past the last of two rows and
  // gives none.
  cpu.FindRow(-1, index, row);
  EXPECT_EQ(row, cpu.GetRow(0));
  index = 2;
  cpu.FindRow(-1, index, row);
  EXPECT_EQ(row, nullptr);
}

TEST(CpuList, ResetCellChecksAndPlaceholder) {
  TVEX8Cpu cpu;
  cpu.InsertRow(Row(0x0003));
  const uint8_t nop[] = {0x00};
  cpu.LoadBytes(3, 1, nop, kTagInstruction);
  // The check looks at memory and also has a side effect: when 0000h holds no instruction, it puts
  // a placeholder row at the front of the list, so the count goes from 1 to 2.
  EXPECT_FALSE(cpu.IsResetCellAssembled());
  ASSERT_EQ(cpu.GetRowCount(), 2);
  EXPECT_EQ(cpu.GetRow(0)->MnemonicText, "??");
  EXPECT_EQ(cpu.GetRow(0)->OpCodeText, "??");
  EXPECT_EQ(cpu.GetRow(0)->SourceLine, -1);
  EXPECT_EQ(cpu.GetRow(0)->Address, 0);
  EXPECT_FALSE(cpu.IsResetCellJump());

  TVEX8Cpu jump;
  const uint8_t jp[] = {0xC3, 0x00, 0x01};
  // No row is inserted here; the tagged bytes alone satisfy both checks, and no placeholder is
  // added.
  jump.LoadBytes(0, 3, jp, kTagInstruction);
  EXPECT_TRUE(jump.IsResetCellAssembled());
  EXPECT_EQ(jump.GetRowCount(), 0);
  EXPECT_TRUE(jump.IsResetCellJump());
}

TEST(CpuList, BreakpointsToggleByIndexAndBySourceLine) {
  TVEX8Cpu cpu;
  cpu.InsertRow(Row(0, "NOP ", 1, 4));
  cpu.InsertRow(Row(1, "NOP ", 1, 7));
  // The result is the new breakpoint state, so false means either switched off, as in the second
  // call, or no such row, as with index 2.
  EXPECT_TRUE(cpu.ToggleBreakpointAt(1));
  EXPECT_TRUE(cpu.GetRow(1)->Breakpoint);
  EXPECT_FALSE(cpu.ToggleBreakpointAt(1));
  EXPECT_FALSE(cpu.ToggleBreakpointAt(2));
  EXPECT_TRUE(cpu.ToggleBreakpointAtLine(4));
  EXPECT_TRUE(cpu.GetRow(0)->Breakpoint);
  EXPECT_FALSE(cpu.ToggleBreakpointAtLine(5));
  cpu.ClearInstructionList();
  EXPECT_EQ(cpu.GetRowCount(), 0);
  EXPECT_EQ(cpu.FindRowIndex(0), -1);
}

TEST(CpuList, NextRowAfterCallNeedsACallFollowedByTheReturnRow) {
  auto callRow = [](int32_t address) {
    TInstructionListRow row = Row(address, "CALL", 3);
    row.MnemonicIndex = 4;
    row.Pattern2 = "NN";
    row.TStates = 17;
    return row;
  };
  // Expected is a row index. A three-byte call at 0000h returns to 0003h, so the following row
  // must start there; one at FFFEh would return past the end of memory and is refused although a
  // row follows.
  struct {
    const char* name;
    std::vector<TInstructionListRow> rows;
    int32_t pc;
    int32_t expected;
  } cases[] = {
      {"call then its return row", {callRow(0), Row(3)}, 0, 1},
      {"call is the last row", {callRow(0)}, 0, -1},
      {"next row elsewhere", {callRow(0), Row(4)}, 0, -1},
      {"return past FFFFh", {callRow(0xFFFE), Row(0xFFFF)}, 0xFFFE, -1},
      {"not a call", {Row(0), Row(1)}, 0, -1},
  };
  for (auto& c : cases) {
    TVEX8Cpu cpu;
    for (auto& row : c.rows) cpu.InsertRow(row);
    cpu.ResetCounters();  // current row at 0000h
    cpu.SetRegister(rPC, c.pc);
    EXPECT_EQ(cpu.NextRowAfterCall(), c.expected) << c.name;
    // Arming takes effect just when a return row was found.
    cpu.StepOverMode = true;
    cpu.ArmStepOver();
    EXPECT_EQ(cpu.IsStepOverArmed(), c.expected >= 0) << c.name;
  }
}
