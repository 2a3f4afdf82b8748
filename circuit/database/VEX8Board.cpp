/*
 * Puts a processor model and an assembler behind the calls a circuit makes on a microcomputer
 * board. A load takes the port addresses from the firmware text, assembles the rest into the
 * processor and keeps the outcome in Loaded, Instructions and the Last fields. Clock, reset and
 * input calls go on to the processor, with the view hooks run afterwards where the caller asked
 * for a redraw. Processor events travel the other way, through CpuEvent to OnMessage.
 */
#include "circuit/database/VEX8Board.h"

#include <limits>

#include "circuit/database/AuxData.h"
#include "micro/SourceFile.h"

namespace zelk {

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Text of nothing but spaces must leave here, since substr throws for a start of npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Product of cycles and period; saturated where 64 bits do not hold it.
int64_t Times(int64_t a, int64_t b) {
  int64_t r = 0;
  // The wrapped result is useless on overflow, so the signs of the factors pick the limit; a zero
  // factor cannot get here.
  if (__builtin_mul_overflow(a, b, &r))
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return r;
}

}  // namespace

TVEX8CircuitBoard::TVEX8CircuitBoard()
    : OwnCpu(std::make_unique<vex8::TVEX8Cpu>()),
      OwnAsm(std::make_unique<vex8::TAssembler>()),
      Cpu(*OwnCpu),
      Asm(*OwnAsm) {
  // The handler captures this, so the destructor has to unhook it before the board goes.
  Cpu.OnCpuEvent = [this](vex8::TVEX8Cpu&, int32_t flags, const std::string& text) { CpuEvent(flags, text); };
  ClearProgram();
  UpdateCaption({}, {});
}

// OwnCpu and OwnAsm stay null here, which is how the destructor knows that the processor and its
// event handler belong to someone else.
TVEX8CircuitBoard::TVEX8CircuitBoard(vex8::TVEX8Cpu& cpu, vex8::TAssembler& assembler) : Cpu(cpu), Asm(assembler) {}

TVEX8CircuitBoard::~TVEX8CircuitBoard() {
  if (OwnCpu) OwnCpu->OnCpuEvent = nullptr;
}

std::string TVEX8CircuitBoard::FormatCaption(const std::string& label, const std::string& programName, bool loaded) {
  // Label "U1" with no program and nothing loaded gives " U1 [(no program loaded), (ROM void)]".
  return " " + (label.empty() || label == "!" ? std::string("unnamed") : label) + " [" +
         (programName.empty() ? std::string("(no program loaded)") : programName) + (loaded ? "" : ", (ROM void)") +
         "]";
}

TBoardMessage TVEX8CircuitBoard::EventKind(int32_t flags) {
  // Any flag in the upper 16 bits outranks the plain events; the cast lets bit 31 count as one of
  // them.
  if (static_cast<uint32_t>(flags) & 0xFFFF0000u) return TBoardMessage::Fault;
  if (flags & vex8::evBreakpoint) return TBoardMessage::Breakpoint;
  if (flags & vex8::evPauseExpired) return TBoardMessage::PauseExpired;
  return TBoardMessage::Other;
}

void TVEX8CircuitBoard::UpdateCaption(const std::string& label, const std::string& programName) {
  // Loaded is read at this moment, so a later load shows in the caption only after another call.
  CaptionText = FormatCaption(label, programName, Loaded);
}

bool TVEX8CircuitBoard::AssembleLines(const std::string& fileName, const std::vector<std::string>& lines,
                                      int32_t& instructions, uint8_t& code, int32_t& errorLine) {
  ClearProgram();
  vex8::TAsmResult result;
  const bool loaded = Asm.Assemble({.FileName = fileName, .Lines = lines}, Cpu, result);
  // The results are handed out on failure too, so the caller must check the returned bool before
  // it trusts the count.
  instructions = result.InstructionCount;
  code = result.ErrorCode;
  errorLine = result.ErrorLine;
  return loaded;
}

void TVEX8CircuitBoard::ClearProgram() {
  // LoadFirmware sets the port addresses before AssembleLines calls this, so nothing here may
  // reset them.
  Cpu.ResetCounters();
  Cpu.ForceUndefined();
  Cpu.FillPowerUpPattern();
  Cpu.ClearInstructionList();
  Asm.ClearSymbolTable();
}

bool TVEX8CircuitBoard::LoadFirmware(const TVEX8FirmWare& firmware) {
  std::vector<std::string> lines;
  if (!firmware.Contents.empty()) lines = FirmwareSourceLines(firmware);
  Loaded = false;
  Instructions = 0;
  LastResultCode = 0;
  LastErrorLine = -1;
  LastMessage.clear();
  bool blockRead = true;
  try {
    // This has to precede the assembler: it takes the setting block out of the lines, leaving only
    // source text to assemble.
    vex8::ReadIOSettingBlock(vex8::kIOSettingMarker, lines, Cpu);
  } catch (const vex8::EIOSettingError& e) {
    // A damaged block is an error of the program, not of the circuit.
    Cpu.SetDefaultPortAddresses();
    // The assembler is skipped after this, so the result code stays 0 and the line -1; the message
    // alone tells of the failure.
    LastMessage = e.what();
    blockRead = false;
  }
  if (blockRead) {
    int32_t instructions = 0;
    Loaded = AssembleLines(firmware.FileName, lines, instructions, LastResultCode, LastErrorLine);
    Instructions = Loaded ? instructions : 0;
    LastMessage = vex8::TAssembler::FormatAssemblerMessage(LastResultCode, LastErrorLine);
  }
  // After a damaged block AssembleLines has not run, and without this the previous program would
  // still be in memory.
  if (!Loaded) ClearProgram();
  FirmwareLoaded(firmware, lines);
  return Loaded;
}

void TVEX8CircuitBoard::PowerUp() {
  Cpu.StartUpSequence();
  Cpu.ResetCounters();
  // The inputs stay undefined until the circuit drives them.
  Cpu.DefineState(vex8::TInputLevels::Undefined);
  Cpu.ClearRunTimeTags();
  RefreshBoardViews(vex8::TViewRefresh::Full);
}

bool TVEX8CircuitBoard::ClockEdge(uint8_t level, TBoardViews views) {
  const int32_t flags = Cpu.ClockEdge(level, vex8::THosting::Hosted);
  const bool done = CompletedBy(flags);
  // Adds 0 or 1; RunHostedEdges must count by the same CompletedBy test or the two totals drift
  // apart.
  CompletedEdges += done;
  if (done && views == TBoardViews::Redraw) RefreshBoardViews(vex8::TViewRefresh::Changed);
  return done;
}

void TVEX8CircuitBoard::SetResetLine(uint8_t level, TBoardViews views) {
  Cpu.SetResetLine(level, vex8::THosting::Hosted);
  if (views == TBoardViews::Redraw) RefreshBoardViews(vex8::TViewRefresh::Full);
}

int32_t TVEX8CircuitBoard::SetInputBit(int port, int bit, uint8_t level, TBoardViews views) {
  const int32_t value = Cpu.SetInputBit(port, bit, level);
  if (views == TBoardViews::Redraw) RefreshBoardPorts();
  return value;
}

int64_t TVEX8CircuitBoard::GetInstructionDuration() const {
  const int32_t cycles = Cpu.GetInstructionCycles();
  // 12 cycles at a period of 1000 give 12000; with no instruction in progress the result is
  // -100000000, so callers can tell by the sign.
  return cycles > -1 ? Times(cycles, ClockPeriod) : Times(-100000, ClockPeriod);
}

void TVEX8CircuitBoard::GetStateTexts(std::string& stateText, std::string& cycleText) const {
  Cpu.GetStateTexts(stateText, cycleText);
}

bool TVEX8CircuitBoard::GetInstructionTexts(int32_t row, std::string& addressText, std::string& mnemonic,
                                            std::string& operands, vex8::TInstructionTextForm form) const {
  addressText.clear();
  mnemonic.clear();
  operands.clear();
  Cpu.GetInstructionTexts(row, addressText, mnemonic, operands, form);
  // The interrupt row is valid although no instruction row stands behind it.
  return row == vex8::kRowInterrupt || Cpu.GetRow(row) != nullptr;
}

void TVEX8CircuitBoard::AnimStep() {
  if (OnStepRequest) OnStepRequest(*this, ComponentID);
}

void TVEX8CircuitBoard::TimingStep() {
  SetPauseCounter(1);
  const int64_t duration = GetInstructionDuration();
  if (OnInstruction) OnInstruction(*this, ComponentID, duration);
}

void TVEX8CircuitBoard::CpuEvent(int32_t flags, const std::string& text) {
  // Trimming drops the leading blank that FormatCaption puts before the label.
  if (OnMessage) OnMessage(*this, EventKind(flags), ComponentID, Trimmed(CaptionText), text);
}

}  // namespace zelk
