/*
 * Holds the state side of the processor model: resets and input lines, registers, tagged memory,
 * ports, run modes and the instruction list. RESET going low clears the registers and counters,
 * makes the row at PC current and gives the outputs defined levels; a changed PC also looks its
 * row up. Rows and Ops are parallel lists, so a change to them has to keep both in step, refresh
 * CurrentIndex and CurrentOp and mark the address table stale; the next lookup by address rebuilds
 * it. ResetLevel, StartUpCounter and Undefined decide whether clock edges may take the fast path,
 * so SyncBounds has to run after any of them changes. Stores by the running program go through
 * WriteByte and WriteTwoBytes, which turn ROM writes into events.
 */
#include "micro/Vex8Cpu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace vex8 {

namespace {

// The mask keeps the text at four digits whatever comes in: -1 prints as FFFF and 12345h as 2345.
std::string Hex4(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
  return text;
}

bool IsLevel(uint8_t level) { return level == kLevelLow || level == kLevelHigh; }

}  // namespace

// Memory starts as value 0 with tag 0 in every cell, and the address table starts with no row
// anywhere, which matches the empty list.
TVEX8Cpu::TVEX8Cpu() : Memory(kMemorySize, 0), RowOfAddress(kMemorySize, kRowNone) {
  // Seeds the generator that FillPowerUpPattern draws from, so RAM contents can differ between one
  // instance and the next.
  Random.seed(std::random_device{}());
  InitState();
}

TVEX8Cpu::~TVEX8Cpu() = default;

// ---------------------------------------------------------------------------
// Lines and state

void TVEX8Cpu::InitState() {
  RestartTStates();
  StepOverMode = false;
  StepOverTarget = -1;
  StartUpCounter = 0;
  PauseCounter = -1;
  SetDefaultPortAddresses();
  ResetLevel = kLevelUndefined;
  IntLevel = kLevelUndefined;
  ClockOutput = kLevelUndefined;
  ForceUndefined();
  SyncBounds();
}

void TVEX8Cpu::SetDefaultPortAddresses() {
  // Inputs and outputs both get addresses 0 to 3: port 5, the second output, gets 5 % 4 = 1, the
  // same as port 1.
  for (int i = 0; i < kPortCount; ++i) Ports[i].Address = i % kFirstOutputPort;
}

void TVEX8Cpu::ClearRegisters() { Registers.fill(0); }

// Registers, memory and counters keep their values; only the levels visible outside are lost,
// those of the input ports included. GetCurrentRowIndex reports no row until DefineState clears
// the flag.
void TVEX8Cpu::ForceUndefined() {
  Undefined = true;
  ResetOutput = kLevelUndefined;
  IntAcknowledge = kLevelUndefined;
  Sync = kLevelUndefined;
  Strobes.fill(kLevelUndefined);
  for (TVEX8Port& port : Ports) port.Levels.fill(kLevelUndefined);
  SyncBounds();
}

// Strobes, !IntA and !Sync are active low, so high is their idle level, while the output ports
// start low. ResetOutput is only provisional here, since SetResetLine sets it again from the level
// it was given.
void TVEX8Cpu::DefineState(TInputLevels inputs) {
  Undefined = false;
  ResetOutput = kLevelLow;
  IntAcknowledge = kLevelHigh;
  Sync = kLevelHigh;
  Strobes.fill(kLevelHigh);
  for (int i = kFirstOutputPort; i < kPortCount; ++i) Ports[i].Levels.fill(kLevelLow);
  if (inputs != TInputLevels::Kept) {
    const uint8_t level = inputs == TInputLevels::Undefined ? kLevelUndefined : kLevelLow;
    for (int i = 0; i < kFirstOutputPort; ++i) Ports[i].Levels.fill(level);
  }
  SyncBounds();
}

void TVEX8Cpu::ResetCounters() {
  // Has to come before LookUpCurrentRow, which reads PC: the row made current is the one at 0000h.
  ClearRegisters();
  PauseCounter = -1;
  // Zeroed before RestartTStates, which copies the total into TStateBase. The other way round, the
  // T-state counter would be the new total less an old base.
  TotalCycles = 0;
  PartialCyclesBase = 0;
  // The old value is a point on the previous count; kept, it would let GetSync compare the
  // restarted total with a meaningless bound.
  SyncHighAt = INT64_MAX;
  StepOverTarget = -1;
  RestartTStates();
  LookUpCurrentRow();
  TStates = -1;
  TStatesTaken = 0;
  EIPending = false;
  CallTarget = -1;
  ReturnPending = false;
  HaltEntered = false;
  TransferFound = false;
  TransferTState = -1;
  // Comes last because it derives the falling bound from TStates and TransferTState, both just set
  // to -1.
  SetFallingEventAt();
}

// Only a change to low resets; repeating low does nothing, and going high releases the line
// without clearing Undefined. During the start-up sequence the level is stored but neither resets
// nor undefines the state, and !RsOut stays low whatever the level.
void TVEX8Cpu::SetResetLine(uint8_t level, THosting hosting) {
  if (!IsLevel(level)) {
    if (StartUpCounter == 0) ForceUndefined();
  } else if (level == kLevelLow && ResetLevel != kLevelLow && StartUpCounter == 0) {
    ResetCounters();
    // Stand-alone the inputs are cleared; in a circuit they stay driven.
    DefineState(hosting == THosting::Hosted ? TInputLevels::Kept : TInputLevels::Low);
  }
  ResetLevel = level;
  ResetOutput = StartUpCounter != 0 ? kLevelLow : level;
  // Needed even when no branch above ran: ResetLevel itself is part of the test for the plain
  // state, so a change to high can open the fast path.
  SyncBounds();
}

// INT is no part of the plain-state test, so no bounds change here; the level is read when a row
// is about to be fetched. The value is stored unchecked, undefined included.
uint8_t TVEX8Cpu::SetIntLine(uint8_t level) {
  IntLevel = level;
  return level;
}

// An undefined RESET does not count as active; the start-up sequence does, whatever the line says.
bool TVEX8Cpu::IsResetActive() const { return ResetLevel == kLevelLow || StartUpCounter != 0; }

int32_t TVEX8Cpu::GetCurrentRowIndex() const { return Undefined ? kRowNone : CurrentIndex; }

void TVEX8Cpu::SetHalt(bool halted) { Registers[rHALT] = halted ? 1 : 0; }

bool TVEX8Cpu::IsHalted() const { return Registers[rHALT] != 0; }

uint8_t TVEX8Cpu::GetStrobe(int port) const {
  if (port < 0 || port >= kPortCount) throw std::range_error("TVEX8Debugger.GetStrobe: port index out of range");
  return Strobes[port];
}

// ---------------------------------------------------------------------------
// Registers

int32_t TVEX8Cpu::GetRegister(int index) const {
  if (index < 0 || index >= kRegisterCount) throw std::range_error("TVEX8Debugger.GetRegister: index out of range");
  return Registers[index];
}

bool TVEX8Cpu::SetRegister(int index, int32_t value) {
  if (index < 0 || index >= kRegisterCount) throw std::range_error("TVEX8Debugger.SetRegister: index out of range");
  // Keep every word inside its width: the executors index memory with them.
  if (index < rPC)
    value &= 0xFF;
  else if (index < rIFF)
    value &= 0xFFFF;
  else
    value = value != 0 ? 1 : 0;
  // Writing the value PC already holds skips the lookup, so this call will not pick up a row
  // inserted at that address in the meantime.
  if (Registers[index] == value) return false;
  Registers[index] = value;
  if (index != rPC) return false;
  LookUpCurrentRow();
  return true;
}

void TVEX8Cpu::SetRegister8(std::string_view letter, int32_t value) {
  // The position of a letter is its register index: B is at 2, which is rB. The question mark
  // fills the place of F, so F cannot be set by letter, and the test below keeps a literal
  // question mark from matching index 1.
  static constexpr std::string_view kLetters = "A?BCDEHL";
  if (letter.size() != 1 || letter[0] == '?') return;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  const size_t index = kLetters.find(c);
  if (index == std::string_view::npos) return;
  SetRegister(static_cast<int>(index), value);
}

// Only the first two characters count, in either case, and other names are ignored. The halves are
// added unmasked and SetRegister cuts the sum to 16 bits: high 12h and low 34h give 1234h.
void TVEX8Cpu::SetRegister16(std::string_view name, int32_t low, int32_t high) {
  if (name.size() < 2) return;
  std::string first2;
  for (size_t i = 0; i < 2; ++i) first2 += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  const int32_t value = high * 256 + low;
  if (first2 == "IX")
    SetRegister(rIX, value);
  else if (first2 == "IY")
    SetRegister(rIY, value);
  else if (first2 == "PC")
    SetRegister(rPC, value);
  else if (first2 == "SP")
    SetRegister(rSP, value);
}

// ---------------------------------------------------------------------------
// Memory

uint16_t TVEX8Cpu::GetMemoryWord(int32_t address) const {
  if (address < 0 || address >= kMemorySize) {
    throw std::range_error("TVEX8Debugger.GetMemoryWord: address " + std::to_string(address) + " out of range");
  }
  return Memory[address];
}

void TVEX8Cpu::SetMemoryWord(int32_t address, int32_t value, uint8_t tag) {
  if (address < 0 || address >= kMemorySize) {
    throw std::range_error("TVEX8Debugger.SetMemoryWord: address " + std::to_string(address) + " out of range");
  }
  // The tag replaces the old one along with the value. Unlike WriteByte this also reaches ROM, and
  // it leaves the instruction rows unchanged, so what the processor executes stays the same.
  Memory[address] = static_cast<uint16_t>((tag << 8) | (value & 0xFF));
}

// All checks come before the first store, so a call that throws has changed nothing. A count of 0
// returns before the address is looked at, so any address passes with it.
void TVEX8Cpu::LoadBytes(int32_t address, int32_t count, std::span<const uint8_t> bytes, uint8_t tag) {
  if (count < 0 || static_cast<size_t>(count) > bytes.size()) {
    throw std::range_error("TVEX8Debugger.LoadBytes: byte count out of range");
  }
  if (count == 0) return;
  // Subtracting on this side avoids overflow in address + count. Two bytes at FFFFh fail, as FFFFh
  // is above 10000h - 2 = FFFEh.
  if (address < 0 || address > kMemorySize - count) {
    throw std::range_error("TVEX8Debugger.LoadBytes: address " + std::to_string(address) + " out of range");
  }
  for (int32_t i = 0; i < count; ++i) Memory[address + i] = static_cast<uint16_t>((tag << 8) | bytes[i]);
}

std::string TVEX8Cpu::RowPrefix() const {
  // The instruction that stores; during the interrupt sequence there is none.
  const TInstructionListRow* row = GetCurrentRow();
  std::string text = "[";
  text += Hex4(row != nullptr ? row->Address : Registers[rPC]);
  text += "h]  ";
  if (row != nullptr) {
    text += row->MnemonicText;
    text += row->OperandText;
  }
  return text;
}

// The address wraps at 64 KB, so a store one past FFFFh lands on 0000h, which is ROM. A refused
// store leaves the cell and its tag as they were.
void TVEX8Cpu::WriteByte(int32_t address, int32_t value, int32_t& flags) {
  address &= 0xFFFF;
  if (address >= kRamStart) {
    Memory[address] = static_cast<uint16_t>((kTagRunTime << 8) | (value & 0xFF));
    return;
  }
  flags |= evRomWrite;
  ReportEvent(evRomWrite, RowPrefix() + "  - Attempt to write in ROM, at address [" + Hex4(address) + "h]");
}

// Each byte is judged by itself but at most one event is reported. For 7FFFh and 8000h the second
// byte is stored and the event names 7FFFh; two ROM addresses give the single evRomWriteTwo
// instead of two evRomWrite events.
void TVEX8Cpu::WriteTwoBytes(int32_t address1, int32_t value1, int32_t address2, int32_t value2, int32_t& flags) {
  address1 &= 0xFFFF;
  address2 &= 0xFFFF;
  const bool rom1 = address1 < kRamStart;
  const bool rom2 = address2 < kRamStart;
  if (!rom1) Memory[address1] = static_cast<uint16_t>((kTagRunTime << 8) | (value1 & 0xFF));
  if (!rom2) Memory[address2] = static_cast<uint16_t>((kTagRunTime << 8) | (value2 & 0xFF));
  if (rom1 && rom2) {
    flags |= evRomWriteTwo;
    ReportEvent(evRomWriteTwo, RowPrefix() + "  - Attempt to write in ROM, at addresses [" + Hex4(address1) +
                                   "h] and [" + Hex4(address2) + "h]");
  } else if (rom1 || rom2) {
    flags |= evRomWrite;
    ReportEvent(evRomWrite,
                RowPrefix() + "  - Attempt to write in ROM, at address [" + Hex4(rom1 ? address1 : address2) + "h]");
  }
}

// Resets every tag to 0 as well, since whole cells are overwritten. ROM reads FFh; each 64-byte
// block of RAM gets one random value from F0h to FEh. The 8000h cells of RAM divide evenly into
// 512 blocks, so the last fill ends exactly at the end of memory.
void TVEX8Cpu::FillPowerUpPattern() {
  std::fill(Memory.begin(), Memory.begin() + kRamStart, static_cast<uint16_t>(0xFF));
  std::uniform_int_distribution<int> pick(0, 14);
  for (int32_t block = kRamStart; block < kMemorySize; block += 64) {
    const uint16_t value = static_cast<uint16_t>(0xF0 + pick(Random));
    std::fill(Memory.begin() + block, Memory.begin() + block + 64, value);
  }
}

// ---------------------------------------------------------------------------
// Ports

const TVEX8Port& TVEX8Cpu::GetPort(int port) const {
  if (port < 0 || port >= kPortCount) throw std::range_error("TVEX8Debugger.GetPort: port index out of range");
  return Ports[port];
}

void TVEX8Cpu::SetPortLevels(int port, const TPortLevels& levels) {
  if (port < 0 || port >= kPortCount) throw std::range_error("TVEX8Debugger.SetPortLevels: port index out of range");
  Ports[port].Levels = levels;
}

bool TVEX8Cpu::SetPortAddresses(const TVEX8Ports& ports) {
  bool changed = false;
  for (int i = 0; i < kPortCount; ++i) {
    if (Ports[i].Address != ports[i].Address) {
      Ports[i].Address = ports[i].Address;
      changed = true;
    }
  }
  return changed;
}

// Compares pairs only within the inputs and within the outputs; an input and an output may share
// an address, as the defaults do.
bool TVEX8Cpu::PortAddressesDistinct(const TVEX8Ports& ports) {
  for (int group = 0; group < kPortCount; group += kFirstOutputPort) {
    for (int i = group; i < group + kFirstOutputPort; ++i) {
      for (int j = i + 1; j < group + kFirstOutputPort; ++j) {
        if (ports[i].Address == ports[j].Address) return false;
      }
    }
  }
  return true;
}

int32_t TVEX8Cpu::PortLevelsToByte(const TPortLevels& levels) {
  int32_t value = 0;
  for (int line = 7; line >= 0; --line) {
    if (!IsLevel(levels[line])) return -1;
    value = value * 2 + levels[line];
  }
  return value;
}

int32_t TVEX8Cpu::PortLevelsToByte(const TVEX8Port& port) { return PortLevelsToByte(port.Levels); }

void TVEX8Cpu::PortBitsToLevels(int32_t value, TPortLevels& levels) {
  for (int line = 0; line < 8; ++line) {
    levels[line] = value == -1 ? kLevelUndefined : static_cast<uint8_t>((value >> line) & 1);
  }
}

bool TVEX8Cpu::SamePortLevels(const TPortLevels& a, const TPortLevels& b) { return a == b; }

// ---------------------------------------------------------------------------
// Run control

void TVEX8Cpu::StartRun() { RunMode = TCpuRunMode::Run; }

void TVEX8Cpu::StartAnimate() {
  ArmStepOver();
  RunMode = TCpuRunMode::Animate;
}

void TVEX8Cpu::StartStep() {
  ArmStepOver();
  RunMode = TCpuRunMode::Step;
}

void TVEX8Cpu::StopRun() { RunMode = TCpuRunMode::Stopped; }

// Switching to Step lets the work in progress end by itself, and clearing the target stops it from
// running on to the row after a CALL. Animate without an armed target stops at once. The armed
// test has to come before the target is cleared, because it reads the target.
void TVEX8Cpu::Pause() {
  switch (RunMode) {
    case TCpuRunMode::Run:
      // The current instruction completes, then execution stops.
      RunMode = TCpuRunMode::Step;
      StepOverTarget = -1;
      break;
    case TCpuRunMode::Animate:
      if (IsStepOverArmed()) {
        RunMode = TCpuRunMode::Step;
        StepOverTarget = -1;
      } else {
        RunMode = TCpuRunMode::Stopped;
      }
      break;
    case TCpuRunMode::Step:
      if (IsStepOverArmed()) StepOverTarget = -1;
      break;
    default:
      break;
  }
}

// The target is a row index, not an address. It stays -1 unless the current row is a CALL with a
// row right at its return address, so other instructions are stepped normally.
void TVEX8Cpu::ArmStepOver() { StepOverTarget = StepOverMode ? NextRowAfterCall() : -1; }

bool TVEX8Cpu::IsStepOverArmed() const { return StepOverMode && StepOverTarget >= 0; }

// ---------------------------------------------------------------------------
// Counters and events

std::string TVEX8Cpu::FormatCount(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the digits still to come make whole groups: 1234567 has seven
    // digits, so commas precede positions 1 and 4, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

void TVEX8Cpu::ShowCounters(std::string& totalText, std::string& partialText, std::string& lastText) const {
  totalText = FormatCount(TotalCycles);
  partialText = FormatCount(GetPartialCycles());
  lastText = RunMode == TCpuRunMode::Run ? std::string() : std::to_string(TStates);
}

// Without a callback the text is dropped; the flags returned by the edge still carry the event.
void TVEX8Cpu::ReportEvent(int32_t flags, const std::string& text) {
  if (OnCpuEvent) OnCpuEvent(*this, flags, text);
}

void TVEX8Cpu::ReportRowEvent(int32_t flag, const char* what) { ReportEvent(flag, RowPrefix() + "  - " + what); }

// ---------------------------------------------------------------------------
// Instruction list

void TVEX8Cpu::InsertRow(std::unique_ptr<TInstructionListRow> row) {
  if (!row) return;
  const int32_t address = row->Address;
  // After the last row of the same address, so equal addresses keep their order.
  const auto at =
      std::upper_bound(Rows.begin(), Rows.end(), address,
                       [](int32_t a, const std::unique_ptr<TInstructionListRow>& r) { return a < r->Address; });
  // Worked out before the insertion, which invalidates the iterator.
  const auto index = at - Rows.begin();
  TDecodedOp op = DecodeRow(*row);
  // The pointer stays valid when Rows grows, because the vector moves the owning pointers and not
  // the row objects.
  op.Row = row.get();
  Rows.insert(at, std::move(row));
  Ops.insert(Ops.begin() + index, op);
  if (CurrentIndex >= index) ++CurrentIndex;
  // Refreshed even when the index did not move, since inserting may have reallocated Ops. The
  // negative indexes for no row and for the interrupt sequence have no operation to point at.
  if (CurrentIndex >= 0) CurrentOp = &Ops[CurrentIndex];
  RowOfAddressStale = true;
}

void TVEX8Cpu::InsertRow(const TInstructionListRow& row) { InsertRow(std::make_unique<TInstructionListRow>(row)); }

void TVEX8Cpu::ClearInstructionList() {
  Ops.clear();
  Rows.clear();
  // An interrupt sequence in progress (index -2) is kept, as it does not depend on any row.
  if (CurrentIndex >= 0) {
    CurrentIndex = kRowNone;
    CurrentOp = nullptr;
  }
  RowOfAddressStale = true;
}

int32_t TVEX8Cpu::GetRowCount() const { return static_cast<int32_t>(Rows.size()); }

const TInstructionListRow* TVEX8Cpu::GetRow(int32_t index) const {
  if (index < 0 || index >= GetRowCount()) return nullptr;
  return Rows[index].get();
}

// Callable from const lookups because the table and its bookkeeping are mutable. It rebuilds only
// after a list change, so a series of insertions costs one rebuild at the next lookup.
void TVEX8Cpu::EnsureAddressTable() const {
  if (!RowOfAddressStale) return;
  // Only the entries of the previous list are cleared, so a short program
  // reloaded again and again does not pay for the whole table.
  for (int32_t address : FilledAddresses) RowOfAddress[address] = kRowNone;
  FilledAddresses.clear();
  // Backwards, so the first of equal addresses wins.
  for (int32_t i = GetRowCount() - 1; i >= 0; --i) {
    const int32_t address = Rows[i]->Address;
    if (address >= 0 && address < kMemorySize) {
      RowOfAddress[address] = i;
      FilledAddresses.push_back(address);
    }
  }
  RowOfAddressStale = false;
}

int32_t TVEX8Cpu::FindRowIndex(int32_t address) const {
  if (address >= 0 && address < kMemorySize) {
    EnsureAddressTable();
    return RowOfAddress[address];
  }
  // Rows outside the address space (built by hand) are still found.
  for (int32_t i = 0; i < GetRowCount(); ++i) {
    if (Rows[i]->Address == address) return i;
  }
  return kRowNone;
}

// The row still belongs to the list, so the pointer must not be kept past ClearInstructionList.
int32_t TVEX8Cpu::FindRowIndex(int32_t address, const TInstructionListRow*& row) const {
  const int32_t index = FindRowIndex(address);
  row = GetRow(index);
  return index;
}

void TVEX8Cpu::FindRow(int32_t address, int32_t& index, const TInstructionListRow*& row) const {
  if (address != -1) {
    index = FindRowIndex(address, row);
  } else {
    row = GetRow(index);
  }
}

int32_t TVEX8Cpu::RowAddressAt(int32_t index) const {
  const TInstructionListRow* row = GetRow(index);
  return row ? row->Address : -1;
}

// Goes to the very front rather than through InsertRow, which would put it after rows already at
// address 0. As the first row there it is the one a lookup of 0000h finds, and every current index
// moves up by one.
void TVEX8Cpu::InsertPlaceholderRow() {
  auto row = std::make_unique<TInstructionListRow>();
  row->Address = 0;
  row->OpCodeText = "??";
  row->MnemonicText = "??";
  row->SourceLine = -1;
  TDecodedOp op = DecodeRow(*row);
  op.Row = row.get();
  Rows.insert(Rows.begin(), std::move(row));
  Ops.insert(Ops.begin(), op);
  if (CurrentIndex >= 0) {
    ++CurrentIndex;
    CurrentOp = &Ops[CurrentIndex];
  }
  RowOfAddressStale = true;
}

// More than a query: each call that returns false has also added a placeholder row, which shifts
// all row indexes by one.
bool TVEX8Cpu::IsResetCellAssembled() {
  if ((Memory[0] >> 8) == kTagInstruction) return true;
  InsertPlaceholderRow();
  return false;
}

// C3h is the Z80 opcode of the unconditional JP nn; the mask removes the tag from the cell.
bool TVEX8Cpu::IsResetCellJump() const { return (Memory[0] & 0xFF) == 0xC3; }

// Returns the new state, so false means either cleared or no such row. The flag lives in both the
// row and its decoded operation; SetBreakpoint also reschedules T-state 4 for hosted runs, so the
// two must change together.
bool TVEX8Cpu::ToggleBreakpointAt(int32_t index) {
  if (index < 0 || index >= GetRowCount()) return false;
  const bool state = !Rows[index]->Breakpoint;
  Rows[index]->Breakpoint = state;
  Ops[index].SetBreakpoint(state);
  // A breakpoint set on the row in progress is still reported at its
  // T-state 4 in a circuit.
  if (index == CurrentIndex) SettleSync();
  return state;
}

// Only the first row of that source line is toggled, even if the line produced several.
bool TVEX8Cpu::ToggleBreakpointAtLine(int32_t sourceLine) {
  for (int32_t i = 0; i < GetRowCount(); ++i) {
    if (Rows[i]->SourceLine == sourceLine) return ToggleBreakpointAt(i);
  }
  return false;
}

int32_t TVEX8Cpu::NextRowAfterCall() const {
  if (CurrentOp == nullptr || CurrentIndex < 0) return -1;
  if (CurrentOp->Mnemonic != 4) return -1;  // CALL
  const int32_t next = CurrentIndex + 1;
  if (next >= GetRowCount()) return -1;
  // A three-byte CALL at 0100h returns to 0103h, and the next row counts only if it starts exactly
  // there. At FFFDh the sum is 10000h, which gives -1 instead of wrapping to 0000h.
  const int64_t returnAddress = int64_t{Registers[rPC]} + CurrentOp->ByteCount;
  if (returnAddress > 0xFFFF) return -1;
  return Rows[next]->Address == returnAddress ? next : -1;
}

const TInstructionListRow* TVEX8Cpu::GetCurrentRow() const {
  return CurrentOp != nullptr && CurrentIndex >= 0 ? CurrentOp->Row : nullptr;
}

// With no row at PC this leaves index -1 and a null operation. It does not restart the T-state
// counter; ResetCounters does that separately.
void TVEX8Cpu::LookUpCurrentRow() { SetCurrent(FindRowIndex(Registers[rPC])); }

}  // namespace vex8
