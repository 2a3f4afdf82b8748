#pragma once
// A VEX8 microcomputer board as the circuit sees it: the processor model and
// its assembler behind the board interface the database, the simulator, the
// drawing engine, the timing diagram and the VHDL export use.  Without a
// window it owns its processor; the board window builds on it over the
// processor of its debugger and refreshes the views through the hooks.

#include <memory>
#include <string>
#include <vector>

#include "circuit/database/CircuitHost.h"
#include "micro/Assembler.h"
#include "micro/BoardModel.h"
#include "micro/Vex8Cpu.h"
#include "micro/ViewRefresh.h"

namespace zelk {

struct TVEX8FirmWare;

class TVEX8CircuitBoard : public TVEX8Computer, public vex8::TBoardModel {
 public:
  // A board with a processor and an assembler of its own.
  TVEX8CircuitBoard();
  // A board over a processor and an assembler that outlive it.
  TVEX8CircuitBoard(vex8::TVEX8Cpu& cpu, vex8::TAssembler& assembler);
  ~TVEX8CircuitBoard() override;
  TVEX8CircuitBoard(const TVEX8CircuitBoard&) = delete;
  TVEX8CircuitBoard& operator=(const TVEX8CircuitBoard&) = delete;

  // " Label [Program, (ROM void)]": "unnamed" for an empty label or "!",
  // "(no program loaded)" for no program, the ROM mark while nothing loaded.
  static std::string FormatCaption(const std::string& label, const std::string& programName, bool loaded);
  // Message kind of a processor event's flags.
  static TBoardMessage EventKind(int32_t flags);

  // --- The database ---
  void SetComponentID(int64_t id) override { ComponentID = id; }
  int64_t GetComponentID() const override { return ComponentID; }
  void UpdateCaption(const std::string& label, const std::string& programName) override;
  const std::string& Caption() const { return CaptionText; }
  void SaveWindowsPlacement(TVEX8WindowsPlacement& placement) override { placement = Placement; }
  void RestoreWindowsPlacement(const TVEX8WindowsPlacement& placement) override { Placement = placement; }
  // Port addresses from the I/O-setting block at the top of the text (the
  // defaults without one), the rest assembled into ROM.  A failure leaves
  // the machine cleared and no instruction rows; LastMessage tells why.
  bool LoadFirmware(const TVEX8FirmWare& firmware) override;
  bool IsProgramLoaded() const override { return Loaded; }
  int32_t GetInstructionCount() const override { return Loaded ? Instructions : 0; }
  void ApplyViewOption(TBoardViewOption) override {}

  // --- The simulator ---
  void PowerUp() override;
  // Final: a timing run passes the edges that only count straight to the
  // processor (PassQuietHostedEdges) and hands every other one to this.
  bool ClockEdge(uint8_t level, TBoardViews views) final;
  // Edges whose ClockEdge answered true since the board was made.
  uint64_t CompletedEdges = 0;
  // What ClockEdge answers for an edge's flags: an instruction completed,
  // or a flag above the plain events.
  static bool CompletedBy(int32_t flags) { return (flags & vex8::evCompleted) != 0 || flags > 0xFFFF; }
  // The processor's RunHostedEdges, counted as ClockEdge counts: a timing
  // run's batch of edges, no view refreshed.
  int64_t RunHostedEdges(uint8_t& level, int64_t edges, uint64_t watched, vex8::TVEX8Cpu::THostedBatch& batch) {
    const int64_t done = Cpu.RunHostedEdges(level, edges, watched, batch);
    CompletedEdges += static_cast<uint64_t>(batch.Completed);
    if (batch.StoppedAfter) CompletedEdges += CompletedBy(batch.LastFlags);
    return done;
  }
  void SetResetLine(uint8_t level, TBoardViews views) override;
  void SetIntLine(uint8_t level) override { Cpu.SetIntLine(level); }
  int32_t SetInputBit(int port, int bit, uint8_t level, TBoardViews views) override;
  // Final, so that a circuit may read all outputs at once through
  // Processor().GetOutputPins and get what this answers pin by pin.
  uint8_t GetOutputPin(int pin) const final { return Cpu.GetOutputPin(pin); }
  int32_t GetCurrentRowIndex() const override { return Cpu.GetCurrentRowIndex(); }
  // Cycles of the instruction in progress times the clock period; minus
  // 100000 periods while none is.  A query only: the pause counter is armed
  // by TimingStep.
  int64_t GetInstructionDuration() const override;
  void SetPauseCounter(int32_t value) override { Cpu.SetPauseCounter(value); }

  // --- Drawing engine and timing diagram ---
  void GetStateTexts(std::string& stateText, std::string& cycleText) const override;
  bool GetInstructionTexts(int32_t row, std::string& addressText, std::string& mnemonic, std::string& operands,
                           vex8::TInstructionTextForm form) const override;

  // --- VHDL export ---
  uint16_t GetMemoryCell(int32_t address) const override { return Cpu.GetMemoryWord(address); }
  int32_t GetRomTop() const override { return Cpu.GetRomTop(); }
  int32_t GetPortAddress(int port) const override { return Cpu.GetPortAddress(port); }

  // --- The step buttons of the object-code window ---
  // "Instruction Step": asks the circuit for one step of this board.
  void AnimStep();
  // The timing step: stops after the next fetched instruction and tells the
  // simulator how long the one in progress lasts.
  void TimingStep();

  // A processor event, reported to the simulator with the caption.
  void CpuEvent(int32_t flags, const std::string& text);

  vex8::TVEX8Cpu& Processor() { return Cpu; }
  const vex8::TVEX8Cpu& Processor() const { return Cpu; }
  vex8::TAssembler& Assembler() { return Asm; }
  // The result of the last load: assembler code and line, and its message.
  uint8_t LastResultCode = 0;
  int32_t LastErrorLine = -1;
  std::string LastMessage;

 protected:
  // Views of the window: Full, or Changed after an edge.
  virtual void RefreshBoardViews(vex8::TViewRefresh /*kind*/) {}
  virtual void RefreshBoardPorts() {}
  // Assembles the lines into the processor (memory and list cleared first).
  virtual bool AssembleLines(const std::string& fileName, const std::vector<std::string>& lines, int32_t& instructions,
                             uint8_t& code, int32_t& errorLine);
  // After every load, assembled or not, with the lines without their block.
  virtual void FirmwareLoaded(const TVEX8FirmWare& /*firmware*/, const std::vector<std::string>& /*lines*/) {}
  // Empties memory, the instruction rows and the symbols.
  virtual void ClearProgram();

  int64_t ComponentID = 0;
  std::string CaptionText;
  TVEX8WindowsPlacement Placement;

 private:
  std::unique_ptr<vex8::TVEX8Cpu> OwnCpu;
  std::unique_ptr<vex8::TAssembler> OwnAsm;
  vex8::TVEX8Cpu& Cpu;
  vex8::TAssembler& Asm;
  bool Loaded = false;
  int32_t Instructions = 0;
};

}  // namespace zelk
