#pragma once
// The VEX8 microcomputer: a processor running a subset of the Z80 instruction
// set over 64 KB of tagged memory (ROM 0000h-7FFFh, RAM 8000h-FFFFh), four
// input and four output ports, the RESET and INT lines and four control
// outputs.  The processor executes the assembled instruction rows found by
// the address in PC, never bytes fetched from memory; ClockEdge advances it by
// one half-period of its clock.  Plain model, no window; runs on the main
// thread only.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "micro/InstructionRecords.h"
#include "micro/InstructionTextForm.h"

namespace vex8 {

// Register word indexes.
enum TRegisterIndex : int {
  rA = 0,
  rF = 1,
  rB = 2,
  rC = 3,
  rD = 4,
  rE = 5,
  rH = 6,
  rL = 7,
  rPC = 8,
  rSP = 9,
  rIX = 10,
  rIY = 11,
  rIFF = 12,
  rHALT = 13,
};
constexpr int kRegisterCount = 14;

// Flag bits of F.
constexpr int32_t kFlagS = 0x80;
constexpr int32_t kFlagZ = 0x40;
constexpr int32_t kFlagH = 0x10;
constexpr int32_t kFlagPV = 0x04;
constexpr int32_t kFlagN = 0x02;
constexpr int32_t kFlagC = 0x01;

// Logic level of a line or port bit.
constexpr uint8_t kLevelLow = 0;
constexpr uint8_t kLevelHigh = 1;
constexpr uint8_t kLevelUndefined = 2;

// Memory cell tags (high byte of a cell).
constexpr uint8_t kTagUntouched = 0;
constexpr uint8_t kTagInstruction = 1;
constexpr uint8_t kTagData = 2;
constexpr uint8_t kTagRunTime = 3;
constexpr int32_t kMemorySize = 0x10000;
constexpr int32_t kRamStart = 0x8000;

// Ports: 0..3 the inputs IA..ID, 4..7 the outputs OA..OD.
constexpr int kPortCount = 8;
constexpr int kFirstOutputPort = 4;
using TPortLevels = std::array<uint8_t, 8>;

struct TVEX8Port {
  TPortLevels Levels{};  // line 0 first
  int32_t Address = 0;   // 0..255 in use
};
using TVEX8Ports = std::array<TVEX8Port, kPortCount>;

// Event flags: the bits returned by ClockEdge and passed to OnCpuEvent.
constexpr int32_t evCompleted = 0x1;
constexpr int32_t evResetHeld = 0x2;
constexpr int32_t evInterrupt = 0x4;
constexpr int32_t evOutput = 0x8;
constexpr int32_t evHalt = 0x100;
constexpr int32_t evBreakpoint = 0x200;
constexpr int32_t evStepOverReturn = 0x400;
constexpr int32_t evPauseExpired = 0x1000;
constexpr int32_t evResetUndefined = 0x10000;
constexpr int32_t evIntUndefined = 0x40000;
constexpr int32_t evUndefinedState = 0x80000;
constexpr int32_t evNoRow = 0x100000;
constexpr int32_t evNoNextRow = 0x200000;
constexpr int32_t evInvalidRow = 0x400000;
constexpr int32_t evRomWrite = 0x1000000;
constexpr int32_t evRomWriteTwo = 0x2000000;
constexpr int32_t evPortMismatch = 0x4000000;
constexpr int32_t evUndefinedInput = 0x8000000;
// A burst of half-periods ends on any of these; run and animate mode end on
// the second set.
constexpr int32_t kBurstStopMask = 0x0F700E02;
constexpr int32_t kRunStopMask = 0x0F700A00;

// How the stand-alone debugger runs the processor.
enum class TCpuRunMode : uint8_t { Stopped, Run, Animate, Step };

// What DefineState does with the input ports: leaves them as they are (a
// circuit drives them), clears them to low, or makes them undefined.
enum class TInputLevels : uint8_t { Kept, Low, Undefined };

// Who drives the processor: VORP on its own, or a circuit hosting the board
// (CkOut then follows every edge, breakpoints are the circuit's to report and
// a reset keeps the driven inputs).
enum class THosting : uint8_t { StandAlone, Hosted };

// Row index of the interrupt acknowledge sequence, and of no row.
constexpr int32_t kRowInterrupt = -2;
constexpr int32_t kRowNone = -1;

class TVEX8Cpu;
// Owner callback: every event is reported with its flag and its text.
using TCpuEvent = std::function<void(TVEX8Cpu& sender, int32_t flags, const std::string& text)>;

// An instruction row decoded once when it enters the list, so an edge never
// parses operand patterns.  Internal to the model.
struct TDecodedOp {
  // No event of a kind is due before the row ends.
  static constexpr int32_t kNoEvent = INT32_MAX;
  // 8-bit operands: 0..7 a register word (rA, rB..rL), or one of these.
  enum : uint8_t { MemHL = 8, MemBC, MemDE, MemIX, MemIY, MemAbs, Immediate, NoOperand };
  // Register pairs.
  enum : uint8_t { PairBC, PairDE, PairHL, PairSP, PairIX, PairIY, PairAF };
  // Conditions (0 none).
  enum : uint8_t { CondNone, CondNZ, CondZ, CondNC, CondC, CondPO, CondPE, CondP, CondM };
  // Executors.
  enum : uint8_t {
    Nop,
    Alu,
    Add16,
    Sbc16,
    Inc8,
    Dec8,
    Inc16,
    Dec16,
    Neg,
    Cpl,
    Scf,
    Ccf,
    Bit,
    Res,
    Set,
    Shift,
    ShiftA,
    Rld,
    Rrd,
    Ld8,
    Ld16Imm,
    Ld16Load,
    Ld16Store,
    LdSP,
    Push,
    Pop,
    Call,
    Ret,
    Jp,
    JpPair,
    Rst,
    Di,
    Ei,
    Halt,
    In,
    Out,
  };
  // Variants of Alu, Shift and ShiftA.
  enum : uint8_t { AluAdd, AluAdc, AluSub, AluSbc, AluAnd, AluXor, AluOr, AluCp };
  enum : uint8_t { ShRlc, ShRrc, ShRl, ShRr, ShSla, ShSra, ShSrl };

  int32_t Address = 0;
  int32_t ByteCount = 0;
  int32_t TStates = 0;
  int32_t TStatesTaken = 0;
  // T-state whose falling edge starts the port transfer of IN and OUT; -1
  // for every other row.
  int32_t TransferAt = -1;
  // The first T-state whose falling edge has work: TransferAt, else TStates.
  int32_t FallingAt = 0;
  // EventAt[kRising] after the fetch stand-alone: T-state 4 works only for
  // a conditional CALL or RET; for any other row it only ends !Sync, which
  // GetSync works out from the counter.
  int32_t StandAloneFourth = 4;
  // A conditional CALL or RET, decided at T-state 4.
  bool DecidesAtFourth() const { return StandAloneFourth != kNoEvent; }
  // The same hosted, where T-state 4 also reports a breakpoint (kept with
  // Breakpoint) and counts the pause counter down (see StartRow).
  int32_t HostedFourth = 4;
  void SetBreakpoint(bool state) {
    Breakpoint = state;
    HostedFourth = state ? 4 : StandAloneFourth;
  }
  static constexpr int32_t FirstFallingWork(int32_t transferAt, int32_t tStates) {
    return transferAt > 0 ? std::min(transferAt, tStates) : tStates;
  }
  int32_t Value = 0;  // immediate or address, masked to its width
  // Only its value modulo 2^16 counts ((IX+d) & FFFFh): 16 bits keep the
  // row in 56 bytes.
  int16_t Displacement = 0;
  uint8_t Kind = Nop;
  uint8_t Variant = 0;  // ALU or shift variant, bit number
  uint8_t Destination = NoOperand;
  uint8_t Source = NoOperand;
  uint8_t Condition = CondNone;
  uint8_t Mnemonic = 0;
  // The short form of the row that the completion's quick path runs, or
  // FullPath for every row it leaves to Execute (ports, HALT, EI/DI, the
  // rarer operand forms).  Set by DecodeRow from the fields above.
  enum : uint8_t {
    FullPath,
    Advance,
    LdRegReg,
    LdRegImm,
    LdRegMem,
    LdMemReg,
    LdMemImm,
    AluReg,
    AluImm,
    AluMem,
    IncReg,
    DecReg,
    IncPair,
    DecPair,
    LdPairImm,
    PushPair,
    PopPair,
    JpCond,
    CallNow,
    RetNow,
    RotateA,
    CallAlways,
    RetAlways,
  };
  uint8_t Quick = FullPath;
  bool Breakpoint = false;
  bool Placeholder = false;  // the "??" row
  const TInstructionListRow* Row = nullptr;
};

// Decodes a list row (patterns compared without regard to case).
TDecodedOp DecodeRow(const TInstructionListRow& row);

class TVEX8Cpu {
 public:
  TVEX8Cpu();
  ~TVEX8Cpu();
  TVEX8Cpu(const TVEX8Cpu&) = delete;
  TVEX8Cpu& operator=(const TVEX8Cpu&) = delete;

  // --- Lines and state ---
  void InitState();
  void SetDefaultPortAddresses();
  void ClearRegisters();
  void ForceUndefined();
  void DefineState(TInputLevels inputs);
  void ResetCounters();
  void SetResetLine(uint8_t level, THosting hosting);
  uint8_t SetIntLine(uint8_t level);
  bool IsResetActive() const;
  // -1 while undefined, -2 during the interrupt sequence, else the list index.
  int32_t GetCurrentRowIndex() const;
  void SetHalt(bool halted);
  bool IsHalted() const;
  bool IsUndefined() const { return Undefined; }
  uint8_t GetResetLevel() const { return ResetLevel; }
  uint8_t GetIntLevel() const { return IntLevel; }
  // Control outputs and strobes (active low).
  uint8_t GetResetOutput() const { return ResetOutput; }
  uint8_t GetIntAcknowledge() const { return IntAcknowledge; }
  uint8_t GetSync() const {
    return Sync == kLevelLow && static_cast<int64_t>(TotalCycles) >= SyncHighAt ? kLevelHigh : Sync;
  }
  uint8_t GetClockOutput() const { return ClockOutput; }
  uint8_t GetStrobe(int port) const;
  int32_t GetStartUpCounter() const { return StartUpCounter; }
  // Power-up in a circuit: !RsOut stays low for 17 half-periods.
  void StartUpSequence() {
    StartUpCounter = 17;
    SyncBounds();
  }

  // --- What a circuit drives and reads of a board ---
  // The pause counter of timing steps: -1 switches it off.  Counted at
  // T-state 4, which a fetch leaves without an edge while it is off.
  void SetPauseCounter(int32_t value) {
    PauseCounter = value;
    if (value > 0) SettleSync();
  }
  int32_t GetPauseCounter() const { return PauseCounter; }
  // Tag 3 (written at run time) becomes 0, values unchanged.
  void ClearRunTimeTags();
  // Stores one input line (port 0..3, bit 0..7) and returns the port's byte,
  // -1 when a line of it is undefined; std::range_error for other ports or bits.
  int32_t SetInputBit(int port, int bit, uint8_t level);
  // Board outputs 1..44 (!RsOut, !IntA, !Sync, CkOut, the lines of OA..OD,
  // the strobes of IA..ID and OA..OD); 2 for any other number.
  uint8_t GetOutputPin(int pin) const;
  // Outputs 1..44 at once, at Pins[1..44] (Pins[0] is left alone): the
  // circuit reads them after every edge.
  void GetOutputPins(std::array<uint8_t, 45>& pins) const {
    pins[1] = ResetOutput;
    pins[2] = IntAcknowledge;
    pins[3] = GetSync();
    pins[4] = ClockOutput;
    for (int port = 0; port < 4; ++port)
      for (int line = 0; line < 8; ++line) pins[5 + 8 * port + line] = Ports[kFirstOutputPort + port].Levels[line];
    for (int strobe = 0; strobe < kPortCount; ++strobe) pins[37 + strobe] = Strobes[strobe];
  }
  // std::range_error outside 0..7.
  int32_t GetPortAddress(int port) const;
  // The highest ROM address holding loaded code or data; -1 (kRomEmpty)
  // when none, so that an empty ROM and one holding only 0000h differ.
  int32_t GetRomTop() const;
  int32_t FindRowByAddress(int32_t address) const { return FindRowIndex(address); }
  // Row 0 or above: that row's address (-1 without it).  Row -1: address
  // 0000h and its row; below -1 (the interrupt sequence): 0038h and its row.
  void GetRowAddress(int32_t& row, int32_t& address) const;
  // -1 while undefined or before a fetch; else the larger of the T-states
  // of the current instruction taken and not taken.
  int32_t GetInstructionCycles() const;
  // The state shown on the board symbol.
  void GetStateTexts(std::string& stateText, std::string& cycleText) const;
  // The three texts of one row for trace labels (-2: the interrupt sequence).
  void GetInstructionTexts(int32_t row, std::string& addressText, std::string& mnemonic, std::string& operands,
                           TInstructionTextForm form) const;

  // --- Batched edges of a board in a circuit (used by the circuit's timing run) ---
  // Hosted half-periods from Level on, alternating, at most Edges of them,
  // that would do nothing but count and move CkOut (also every edge while
  // RESET is held low after the start-up sequence): passes them at once and
  // returns how many; Level becomes the level of the next half-period.
  // Stops before the first one that may change another output or give
  // flags, which the caller hands to ClockEdge(level, THosting::Hosted) itself.
  int64_t PassQuietHostedEdges(uint8_t& level, int64_t edges);
  // Bit N set for each output N (1..44) that differs from Pins[N], the
  // levels as GetOutputPins gives them (CkOut, 4, left out unless
  // ClockOutToo); 0 when they all agree.
  uint64_t OutputPinsDiffer(const uint8_t* pins, bool clockOutToo) const;
  // Hosted half-periods from Level on, alternating, at most Edges of them,
  // as ClockEdge(level, THosting::Hosted) would run them one by one, until one the
  // caller must handle itself.  Quiet edges pass in one step; an edge that
  // changes !RsOut, !IntA or !Sync (outputs 1..3) and nothing else leaves a
  // record in Batch.  The run stops
  // - before T-state 4 of a row with a breakpoint or while the pause
  //   counter runs (its event may come without a flag), before any edge
  //   outside the started, defined, RESET-high state, and when the records
  //   are full;
  // - after an edge that gives flags other than a plain completed
  //   instruction, that may change a port line or strobe (the start of a
  //   transfer, the completion of IN or OUT), or that changes an output of
  //   Watched (bit N: output N; a linked output posts to the circuit):
  //   Batch.StoppedAfter is then set, Batch.LastFlags holds its flags and
  //   the edge is the last one counted, not recorded.
  // Returns the half-periods done; Level becomes the level of the next one.
  // CkOut follows the last one.  While an event is reported Batch.Running
  // is the index of the edge being run (-1 otherwise); such an edge always
  // ends the run.
  // Left uninitialised: a batch on the stack costs nothing to make.
  struct THostedEdgeRecord {
    int64_t Edge;  // index among the half-periods of the call
    int32_t Row;   // GetCurrentRowIndex() after the edge
    // Output N (1..3) after the edge in byte N - 1, and in byte 3 bit N set
    // when it changed; one word, written at once.
    uint32_t Outputs;
    uint8_t Level(int output) const { return static_cast<uint8_t>(Outputs >> (8 * (output - 1))); }
    uint8_t Changed() const { return static_cast<uint8_t>(Outputs >> 24); }
  };
  struct THostedBatch {
    static constexpr int kCapacity = 512;
    std::array<THostedEdgeRecord, kCapacity> Records;
    int Count = 0;
    // Edges that completed an instruction with no other flag (the edge the
    // run stopped after left out).
    int64_t Completed = 0;
    int64_t Running = -1;
    // Every record names !Sync alone, at level 0 or 1 (so low and high in
    // turn).
    bool SyncOnly = true;
    bool StoppedAfter = false;
    int32_t LastFlags = 0;
  };
  int64_t RunHostedEdges(uint8_t& level, int64_t edges, uint64_t watched, THostedBatch& batch);
  // --- end of the batched edges ---

  // --- Registers ---
  int32_t GetRegister(int index) const;
  // True only when PC changed (the current row is then looked up again).
  bool SetRegister(int index, int32_t value);
  void SetRegister8(std::string_view letter, int32_t value);
  void SetRegister16(std::string_view name, int32_t low, int32_t high);

  // --- Memory ---
  // The 16-bit cell (tag in the high byte); std::range_error outside 0..FFFFh.
  uint16_t GetMemoryWord(int32_t address) const;
  void SetMemoryWord(int32_t address, int32_t value, uint8_t tag);
  void LoadBytes(int32_t address, int32_t count, std::span<const uint8_t> bytes, uint8_t tag);
  // Program stores: ROM is never written; the attempt is an event.
  void WriteByte(int32_t address, int32_t value, int32_t& flags);
  void WriteTwoBytes(int32_t address1, int32_t value1, int32_t address2, int32_t value2, int32_t& flags);
  void FillPowerUpPattern();

  // --- Ports ---
  const TVEX8Port& GetPort(int port) const;
  const TVEX8Ports& GetPorts() const { return Ports; }
  void SetPortLevels(int port, const TPortLevels& levels);
  // Copies only the addresses; true when any changed.
  bool SetPortAddresses(const TVEX8Ports& ports);
  static bool PortAddressesDistinct(const TVEX8Ports& ports);
  // Line 7 is the most significant bit; any line other than 0/1 gives -1.
  static int32_t PortLevelsToByte(const TVEX8Port& port);
  static int32_t PortLevelsToByte(const TPortLevels& levels);
  // -1 gives eight undefined levels.
  static void PortBitsToLevels(int32_t value, TPortLevels& levels);
  static bool SamePortLevels(const TPortLevels& a, const TPortLevels& b);

  // --- Run control ---
  void StartRun();
  void StartAnimate();
  void StartStep();
  void StopRun();
  void Pause();
  void ArmStepOver();
  bool IsStepOverArmed() const;
  TCpuRunMode GetRunMode() const { return RunMode; }
  int32_t GetStepOverTarget() const { return StepOverTarget; }
  // Plain settings of the session controller.
  bool StepOverMode = false;

 private:
  // Set through SetPauseCounter, which keeps T-state 4 an edge while it
  // runs.  Here among the settings: the hot members keep their places.
  int32_t PauseCounter = -1;

 public:
  int32_t AnimationInterval = 0;

  // --- Counters and events ---
  uint64_t GetTotalCycles() const { return TotalCycles; }
  uint64_t GetPartialCycles() const { return TotalCycles - PartialCyclesBase; }
  void ClearPartialCycles() { PartialCyclesBase = TotalCycles; }
  void ShowCounters(std::string& totalText, std::string& partialText, std::string& lastText) const;
  // Decimal with "," between groups of three digits.
  static std::string FormatCount(uint64_t value);
  void ReportEvent(int32_t flags, const std::string& text);
  TCpuEvent OnCpuEvent;

  // --- Instruction list (sorted by address; equal addresses keep their order) ---
  void InsertRow(std::unique_ptr<TInstructionListRow> row);
  void InsertRow(const TInstructionListRow& row);
  void ClearInstructionList();
  int32_t GetRowCount() const;
  const TInstructionListRow* GetRow(int32_t index) const;
  // First row at Address: its index, or -1 with Row none.
  int32_t FindRowIndex(int32_t address) const;
  int32_t FindRowIndex(int32_t address, const TInstructionListRow*& row) const;
  // Address not -1: like FindRowIndex (Index -1 and Row none when not found);
  // Address -1: the row at Index, none when Index is outside the list.
  void FindRow(int32_t address, int32_t& index, const TInstructionListRow*& row) const;
  int32_t RowAddressAt(int32_t index) const;
  void InsertPlaceholderRow();
  bool IsResetCellAssembled();
  bool IsResetCellJump() const;
  bool ToggleBreakpointAt(int32_t index);
  bool ToggleBreakpointAtLine(int32_t sourceLine);
  int32_t NextRowAfterCall() const;

  // --- Clock engine ---
  // Level 1 is a rising edge, any other value a falling one.  Returns the
  // event flags of this half-period.
  int32_t ClockEdge(uint8_t level, THosting hosting) {
    const bool hosted = hosting == THosting::Hosted;
    // Hosted, CkOut follows every edge, whatever state the processor is in.
    if (hosted) ClockOutput = level;
    return Edge(level, hosted);
  }
  // Stand-alone run loops: half-periods from Level on, alternating, until one
  // returns flags or Edges half-periods have passed.  Returns those flags (0
  // when none came); Level is then the level of the next half-period and
  // Edges the number of half-periods done.  The same as calling ClockEdge in
  // a loop, but the edges that only count are passed in one step.
  int32_t ClockUntilEvent(uint8_t& level, int64_t& edges);
  const TInstructionListRow* GetCurrentRow() const;
  // The T-states of the instruction in progress, counted from the total (a
  // few dozen at most: every path restarts it at the end of a row).
  int32_t GetTStateCounter() const { return static_cast<int32_t>(TotalCycles - TStateBase); }
  int32_t GetTStates() const { return TStates; }
  int32_t GetTStatesTaken() const { return TStatesTaken; }
  bool IsEIPending() const { return EIPending; }

 private:
  // Memory.
  std::vector<uint16_t> Memory;
  // Instruction list, its decoded operations (same order) and the first row
  // of every address (rebuilt after the list changes).
  std::vector<std::unique_ptr<TInstructionListRow>> Rows;
  std::vector<TDecodedOp> Ops;
  mutable std::vector<int32_t> RowOfAddress;
  mutable std::vector<int32_t> FilledAddresses;
  mutable bool RowOfAddressStale = true;

  uint64_t TotalCycles = 0;
  // The total when the T-state counter was last 0.
  uint64_t TStateBase = 0;
  // The partial counter is the total less this base: one counter per edge.
  uint64_t PartialCyclesBase = 0;
  uint8_t ResetLevel = kLevelUndefined;
  uint8_t IntLevel = kLevelUndefined;
  uint8_t ResetOutput = kLevelUndefined;
  uint8_t IntAcknowledge = kLevelUndefined;
  uint8_t Sync = kLevelUndefined;
  // While !Sync is low, the total from which it reads high: T-state 4 of a
  // fetched row, whose T-state 4 then needs no edge of its own unless it
  // has work (StandAloneFourth, HostedFourth).  Whatever sets Sync low sets
  // it; INT64_MAX once nothing is left to work out (the interrupt sequence,
  // a row settled or run whole).
  int64_t SyncHighAt = INT64_MAX;
  // Sync as GetSync reads it, and T-state 4 back to an edge of its own if it
  // is still to come: a hosted batch compares Sync before and after every
  // edge it runs, and a breakpoint or pause counter set after the fetch is
  // checked there.
  void SettleSync() {
    if (SyncHighAt != INT64_MAX) [[unlikely]]
      SettleDerivedSync();
  }
  void SettleDerivedSync();
  uint8_t ClockOutput = kLevelUndefined;
  std::array<uint8_t, kPortCount> Strobes{};
  std::array<int32_t, kRegisterCount> Registers{};
  TVEX8Ports Ports{};

  // I/O transfer of the instruction in progress.
  uint8_t TransferPort = 0;
  uint8_t TransferRegister = 0;
  bool TransferFound = false;
  bool TransferRegisterForm = false;
  int32_t TransferAddress = 0;
  // T-state whose falling edge starts the transfer of the IN or OUT being
  // executed; -1 for every other instruction.
  int32_t TransferTState = -1;
  // No edge of a kind before its T-state here has work to do, so an edge
  // whose counter is below it only counts; at or past it the edge tests each
  // case exactly.  [kRising]: 1 while the counter is 0 (RestartTStates),
  // then 4 (stand-alone only for a conditional CALL or RET: see SyncHighAt),
  // then T6 of the interrupt sequence, kNoEvent after.  [kFalling]: the lower
  // of the last and the transfer T-state (SetFallingEventAt, wherever either
  // changes).  Indexed by the edge's kind, so that both kinds of edge take
  // one path without a branch on the level.
  static constexpr int kFalling = 0;
  static constexpr int kRising = 1;
  static constexpr int32_t kNoEvent = TDecodedOp::kNoEvent;
  std::array<int32_t, 2> EventAt{-1, 1};
  // EventAt as totals, so that an edge that only counts adds to one counter
  // and compares it with one bound: TStateBase + PlainOffset + EventAt.
  // PlainOffset is 0 in the plain state (RESET high, started up, defined)
  // and puts the bounds far below any total outside it, so that every edge
  // then takes the slow way, which handles RESET, the start-up and the
  // undefined state: the quiet edges test none of them.  Kept by SetEventAt
  // and SetBounds, with two exceptions.  A restart leaves Bound[kFalling]
  // as it was until the next fetch sets it: no falling edge works at
  // counter 0, so whichever way such an edge takes, it does nothing.  A
  // hosted fetch whose T-state 4 only ends !Sync keeps EventAt[kRising] at 4
  // but puts the bound past the row: that edge only counts, while
  // QuietEdges and the batches still stop before it to see !Sync go high.
  static constexpr int64_t kOutsidePlain = INT64_MIN / 2;
  int64_t PlainOffset = kOutsidePlain;
  std::array<int64_t, 2> Bound{kOutsidePlain, kOutsidePlain};

  bool HaltEntered = false;
  bool Undefined = true;
  int32_t StartUpCounter = 0;

  const TDecodedOp* CurrentOp = nullptr;
  int32_t CurrentIndex = kRowNone;
  int32_t TStates = -1;
  int32_t TStatesTaken = 0;
  int32_t CallTarget = -1;
  bool ReturnPending = false;
  bool EIPending = false;
  TCpuRunMode RunMode = TCpuRunMode::Stopped;
  int32_t StepOverTarget = -1;

  // Flags of the edge being processed (the executors add to them).
  int32_t EdgeFlags = 0;
  std::minstd_rand Random;

  void EnsureAddressTable() const;
  // Looks the row up at PC and makes it current (none when there is none).
  void LookUpCurrentRow();
  void SetCurrent(int32_t index) {
    CurrentIndex = index;
    CurrentOp = index >= 0 ? &Ops[index] : nullptr;
  }
  int32_t HostedEdge(uint8_t level);
  // The T-state schedule.  Most edges only count, so they stay inline, and
  // so do the common fetch and T-state 4; the rest calls out.  Each shortcut
  // tests the very fields the called member would, so any state a member
  // leaves behind is honoured.
  int32_t Edge(uint8_t level, bool hosted) {
    // A falling edge adds 0 to the counter.
    const uint64_t rising = level == kLevelHigh;
    const uint64_t total = TotalCycles + rising;
    TotalCycles = total;
    if (static_cast<int64_t>(total) < Bound[rising]) [[likely]]
      return 0;
    if (PlainOffset != 0) [[unlikely]]
      return EdgeOutsidePlainState(level, hosted);
    return WorkingEdge(static_cast<int32_t>(rising), hosted);
  }
  // Outside the plain state: the edge uncounted, then RESET, the start-up
  // and the undefined state as ClockEdge has always handled them.
  int32_t EdgeOutsidePlainState(uint8_t level, bool hosted);
  // An edge counted and compared with EventAt rather than the bounds.
  int32_t CountedEdge(uint8_t level, bool hosted) {
    const int32_t rising = level == kLevelHigh;
    TotalCycles += static_cast<uint64_t>(rising);
    if (GetTStateCounter() < EventAt[rising]) return 0;
    return WorkingEdge(rising, hosted);
  }
  // An edge counted at or past its EventAt; without the bounds (see
  // StartRow) when the caller sets them itself.
  template <bool bounds = true>
  int32_t WorkingEdge(int32_t rising, bool hosted) {
    const int32_t t = GetTStateCounter();
    if (rising) [[likely]] {
      if (t == 1) [[likely]] {
        // A row at PC, no interrupt to take, no undefined INT to report.
        if (CurrentIndex >= 0 && (Registers[rIFF] != 1 || IntLevel == kLevelHigh) && !CurrentOp->Placeholder)
            [[likely]] {
          StartRow<bounds>(*CurrentOp, hosted);
          return 0;
        }
        return FetchEdge(hosted);
      }
      if (t != EventAt[kRising]) return 0;
      // T-state 4 of a row that decides nothing there: only !Sync ends.
      if (t == 4 && CurrentIndex >= 0 && !CurrentOp->DecidesAtFourth() &&
          (!hosted || (!CurrentOp->Breakpoint && PauseCounter <= 0))) [[likely]] {
        SetEventAt(kRising, kNoEvent);
        Sync = kLevelHigh;
        return 0;
      }
      return LaterRisingEdge(hosted);
    }
    if (t == TStates) [[likely]]
      return CompleteInstruction(hosted);
    if (t == TransferTState) StartTransfer();
    return 0;
  }
  // kNoEvent needs no case of its own: the counter never runs 2^31 T-states
  // into one instruction.
  int64_t BoundAt(int32_t at) const { return static_cast<int64_t>(TStateBase) + PlainOffset + at; }
  void SetEventAt(int kind, int32_t at) {
    EventAt[kind] = at;
    Bound[kind] = BoundAt(at);
  }
  void SetBounds() {
    Bound[kFalling] = BoundAt(EventAt[kFalling]);
    Bound[kRising] = BoundAt(EventAt[kRising]);
  }
  // After the state changed.
  void SyncBounds() {
    const bool plain = ResetLevel == kLevelHigh && StartUpCounter <= 0 && !Undefined;
    PlainOffset = plain ? 0 : kOutsidePlain;
    SetBounds();
  }
  // The counter back to 0: the next rising edge fetches.
  void RestartTStates() {
    TStateBase = TotalCycles;
    EventAt[kRising] = 1;
    Bound[kRising] = BoundAt(1);
  }
  void SetFallingEventAt() { SetEventAt(kFalling, TDecodedOp::FirstFallingWork(TransferTState, TStates)); }
  // Half-periods before the next one that does more than count.
  int64_t QuietEdges(bool rising) const;
  // The same inline, for PassQuietHostedEdges: a caller that passes the quiet
  // edges and runs the others itself asks before nearly every working edge.
  int64_t QuietEdgesInline(bool rising) const {
    const int64_t t = GetTStateCounter();
    int64_t quiet = INT64_MAX;
    // Position of the rising edge that makes the counter C, and of the
    // falling edge while it is C, counted from the next half-period.
    auto risingAt = [&](int64_t c) {
      if (c >= t + 1) quiet = std::min(quiet, rising ? 2 * (c - t - 1) : 2 * (c - t) - 1);
    };
    auto fallingAt = [&](int64_t c) {
      if (rising ? c >= t + 1 : c >= t) quiet = std::min(quiet, rising ? 2 * (c - t - 1) + 1 : 2 * (c - t));
    };
    risingAt(1);
    if (EventAt[kRising] > 0 && EventAt[kRising] != kNoEvent) risingAt(EventAt[kRising]);
    fallingAt(TStates);
    if (TransferTState > 0) fallingAt(TransferTState);
    return quiet;
  }
  // Counts Quiet half-periods from a Rising one on as the edges one by one
  // would: only the rising edges among them add a T-state.  Rising becomes
  // the kind of the next one.
  void CountQuietEdges(int64_t quiet, bool& rising) {
    const int64_t counted = rising ? (quiet + 1) / 2 : quiet / 2;
    TotalCycles += static_cast<uint64_t>(counted);
    if (quiet % 2 != 0) rising = !rising;
  }
  int32_t FetchEdge(bool hosted);
  // The fetch of a row: its T-state schedule starts and !Sync goes low.
  // Without the bounds for a caller that completes the row before any edge
  // can test them: the completion restarts the counter and sets them.
  // Hosted, T-state 4 is an edge of its own also for a breakpoint and while
  // the pause counter runs (both are checked there).
  template <bool bounds = true>
  void StartRow(const TDecodedOp& op, bool hosted) {
    TStates = op.TStates;
    TStatesTaken = op.TStatesTaken;
    TransferFound = false;
    TransferTState = op.TransferAt;
    if constexpr (bounds) {
      SetEventAt(kFalling, op.FallingAt);
      if (hosted) {
        EventAt[kRising] = 4;
        Bound[kRising] = BoundAt(PauseCounter > 0 ? 4 : op.HostedFourth);
      } else {
        SetEventAt(kRising, op.StandAloneFourth);
      }
    } else {
      EventAt[kFalling] = op.FallingAt;
      EventAt[kRising] = hosted ? 4 : op.StandAloneFourth;
    }
    Sync = kLevelLow;
    SyncHighAt = static_cast<int64_t>(TStateBase) + 4;
  }
  // T-state 4 of a row the run loops run whole: a conditional CALL or RET
  // decided, !Sync high.  The completion sets the bounds.
  void PassFourthAtOnce(const TDecodedOp& op) {
    if (op.DecidesAtFourth()) DecideCallOrReturn(op);
    EventAt[kRising] = kNoEvent;
    Sync = kLevelHigh;
  }
  int32_t LaterRisingEdge(bool hosted);
  int32_t FourthEdge(bool hosted);
  int32_t CompleteInstruction(bool hosted);
  int32_t CompleteInstructionInline(bool hosted);
  // The completion of a row of a quick form whose next row follows with
  // nothing to report; anything else goes the full way.
  int32_t CompleteInstructionQuick(bool hosted);
  int32_t CompleteInstructionFull(bool hosted);
  // Runs a row of a quick form and returns true, or returns false having
  // changed nothing (a ROM store, a form it leaves to Execute).
  bool ExecuteQuick(const TDecodedOp& op);
  // The completion after the row ran: the next row and its events.
  int32_t FinishInstruction(bool hosted);
  int32_t FinishInstructionInline(bool hosted);
  void StartTransfer();
  void Execute(const TDecodedOp& op);
  void StartInput(const TDecodedOp& op);
  void StartOutput(const TDecodedOp& op);
  void DecideCallOrReturn(const TDecodedOp& op);
  // Both build their texts out of line, so the executors keep small frames.
  void ReportRowEvent(int32_t flag, const char* what);
  void ReportAddressEvent(int32_t flag, const char* before, int32_t address, const char* after);
  std::string RowPrefix() const;
  // "[HHHHh]" of an address in the event texts.
  static std::string AddressText(int32_t address);
};

}  // namespace vex8
