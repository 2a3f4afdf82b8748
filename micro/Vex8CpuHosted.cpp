// What only a board inside a circuit uses of the processor model: the pins
// the simulation drives and reads, the ROM top the VHDL export needs and
// the texts of the board symbol and of the timing diagram's labels, and the
// edges a timing run passes in one call.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "micro/BoardModel.h"
#include "micro/Vex8Cpu.h"

namespace vex8 {

namespace {

std::string Hex4(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
  return text;
}

}  // namespace

void TVEX8Cpu::ClearRunTimeTags() {
  for (uint16_t& cell : Memory) {
    if ((cell >> 8) == kTagRunTime) cell &= 0x00FF;
  }
}

void TVEX8Cpu::SettleDerivedSync() {
  if (static_cast<int64_t>(TotalCycles) >= SyncHighAt) {
    Sync = GetSync();
  } else if (EventAt[kRising] == kNoEvent || EventAt[kRising] == 4) {
    SetEventAt(kRising, 4);
  }
  // T-state 4, now an edge if it is still to come, sets !Sync high itself.
  SyncHighAt = INT64_MAX;
}

int64_t TVEX8Cpu::PassQuietHostedEdges(uint8_t& level, int64_t edges) {
  // The start-up sequence, an undefined state or an undefined clock level
  // act on their own edges: those go one by one.
  if (edges <= 0 || StartUpCounter > 0 || Undefined || level > kLevelHigh) return 0;
  // A row fetched stand-alone has no event at the T-state 4 that ends !Sync
  // (hosted fetches keep it), so the count would pass that edge.
  if (EventAt[kRising] == kNoEvent) SettleSync();
  bool rising = level == kLevelHigh;
  int64_t passed = 0;
  if (ResetLevel == kLevelLow) {
    passed = edges;
    if (passed % 2 != 0) rising = !rising;
  } else if (ResetLevel == kLevelHigh) {
    passed = std::min(QuietEdgesInline(rising), edges);
    CountQuietEdges(passed, rising);
  }
  if (passed == 0) return 0;
  // CkOut follows the last edge passed, the opposite of the next one.
  ClockOutput = rising ? kLevelLow : kLevelHigh;
  level = rising ? kLevelHigh : kLevelLow;
  return passed;
}

int64_t TVEX8Cpu::RunHostedEdges(uint8_t& level, int64_t edges, uint64_t watched, THostedBatch& batch) {
  batch.Count = 0;
  batch.Completed = 0;
  batch.Running = -1;
  batch.SyncOnly = true;
  batch.StoppedAfter = false;
  batch.LastFlags = 0;
  if (edges <= 0 || level > kLevelHigh) return 0;
  // Outside the plain state (start-up, undefined, RESET not high) the edges
  // pass as PassQuietHostedEdges passes them, or go one by one.
  if (StartUpCounter > 0 || Undefined || ResetLevel != kLevelHigh) return PassQuietHostedEdges(level, edges);
  SettleSync();
  bool rising = level == kLevelHigh;
  int64_t done = 0;
  // Kept in locals, written back at the end: the records' stores cannot
  // then make the compiler read them again.
  THostedEdgeRecord* const records = batch.Records.data();
  int count = 0;
  int64_t completed = 0;
  bool syncOnly = true;
  auto outputs = [this] { return uint32_t{ResetOutput} | uint32_t{IntAcknowledge} << 8 | uint32_t{Sync} << 16; };
  // A row at an instruction boundary, fetched the plain way, whose T-state
  // 4 reports nothing and which moves no port: its fetch, its T-state 4
  // and its completion at once, the edges between only counted, as the
  // edges one by one would leave them.
  const bool syncWatched = (watched >> 3) & 1;
  auto plainRow = [&]() -> const TDecodedOp* {
    if (CurrentIndex < 0 || !(IntLevel == kLevelHigh || Registers[rIFF] != 1)) return nullptr;
    const TDecodedOp& op = *CurrentOp;
    if (op.Placeholder || op.Breakpoint || PauseCounter > 0 || op.TransferAt >= 0 || op.TStates < 4 ||
        op.Kind == TDecodedOp::In || op.Kind == TDecodedOp::Out)
      return nullptr;
    return &op;
  };
  auto noteSync = [&](int64_t edge, uint8_t sync) {
    if (Sync != sync) records[count++] = {edge, CurrentIndex, outputs() | uint32_t{1} << 27};
  };
  while (done < edges) {
    if (rising && GetTStateCounter() == 0 && !syncWatched && count + 2 <= THostedBatch::kCapacity) {
      if (const TDecodedOp* op = plainRow();
          op != nullptr && edges - done >= 2 * int64_t{std::max(op->TStates, op->TStatesTaken)}) {
        uint8_t sync = Sync;
        ++TotalCycles;
        // CompleteInstruction below sets the bounds.
        StartRow<false>(*op, true);
        noteSync(done, sync);
        sync = Sync;
        PassFourthAtOnce(*op);
        // Nothing left for the settling after the batch's edges.
        SyncHighAt = INT64_MAX;
        noteSync(done + 6, sync);
        TotalCycles += static_cast<uint64_t>(TStates - 1);
        const int64_t last = done + 2 * int64_t{TStates} - 1;
        batch.Running = last;
        const int32_t flags = CompleteInstruction(true);
        done = last + 1;
        if (flags != evCompleted) {
          batch.StoppedAfter = true;
          batch.LastFlags = flags;
          break;
        }
        ++completed;
        continue;
      }
    }
    const int64_t quiet = std::min(QuietEdges(rising), edges - done);
    if (quiet > 0) {
      CountQuietEdges(quiet, rising);
      done += quiet;
      if (done >= edges) break;
    }
    if (count == THostedBatch::kCapacity) break;
    bool stopAfter = false;
    if (rising) {
      // T-state 4 of a row with a breakpoint reports it with no flag.
      const int32_t t = GetTStateCounter() + 1;
      if (t == 4 && t == EventAt[kRising] && CurrentIndex >= 0 && (CurrentOp->Breakpoint || PauseCounter > 0)) break;
    } else if (GetTStateCounter() == TransferTState) {
      stopAfter = true;
    } else if (GetTStateCounter() == TStates && CurrentIndex >= 0 &&
               (CurrentOp->Kind == TDecodedOp::In || CurrentOp->Kind == TDecodedOp::Out)) {
      stopAfter = true;
    }
    const uint32_t before = outputs();
    const uint8_t edgeLevel = rising ? kLevelHigh : kLevelLow;
    batch.Running = done;
    ClockOutput = edgeLevel;
    const int32_t flags = Edge(edgeLevel, true);
    // A fetch's T-state 4 stays an edge here, so that its !Sync is recorded.
    SettleSync();
    rising = !rising;
    ++done;
    const uint32_t after = outputs();
    const uint32_t differ = before ^ after;
    const uint32_t changed = uint32_t{(differ & 0xFF) != 0} << 1 | uint32_t{(differ & 0xFF00) != 0} << 2 |
                             uint32_t{(differ & 0xFF0000) != 0} << 3;
    if (stopAfter || (flags & ~evCompleted) != 0 || (changed & watched) != 0) {
      batch.StoppedAfter = true;
      batch.LastFlags = flags;
      break;
    }
    completed += flags;
    if (changed != 0) {
      records[count++] = {done - 1, GetCurrentRowIndex(), after | changed << 24};
      syncOnly = syncOnly && changed == 1u << 3 && Sync <= kLevelHigh;
    }
  }
  batch.Count = count;
  batch.Completed = completed;
  batch.SyncOnly = syncOnly;
  batch.Running = -1;
  if (done > 0) ClockOutput = rising ? kLevelLow : kLevelHigh;
  level = rising ? kLevelHigh : kLevelLow;
  return done;
}

uint64_t TVEX8Cpu::OutputPinsDiffer(const uint8_t* pins, bool clockOutToo) const {
  uint64_t differ = 0;
  auto note = [&](int pin, uint8_t level) { differ |= uint64_t{pins[pin] != level} << pin; };
  note(1, ResetOutput);
  note(2, IntAcknowledge);
  note(3, GetSync());
  if (clockOutToo) note(4, ClockOutput);
  // Eight lines at a time, and line by line only where they differ.
  auto lines = [&](int first, const uint8_t* levels) {
    if (std::memcmp(pins + first, levels, 8) == 0) return;
    for (int line = 0; line < 8; ++line) note(first + line, levels[line]);
  };
  for (int port = 0; port < 4; ++port) lines(5 + 8 * port, Ports[kFirstOutputPort + port].Levels.data());
  lines(37, Strobes.data());
  return differ;
}

int32_t TVEX8Cpu::SetInputBit(int port, int bit, uint8_t level) {
  if (port < 0 || port >= kFirstOutputPort) throw std::range_error("TVEX8Debugger.SetInputBit: port out of range");
  if (bit < 0 || bit > 7) throw std::range_error("TVEX8Debugger.SetInputBit: bit out of range");
  // Anything but 0 and 1 is an undefined line.
  Ports[port].Levels[static_cast<size_t>(bit)] = level <= kLevelHigh ? level : kLevelUndefined;
  return PortLevelsToByte(Ports[port]);
}

uint8_t TVEX8Cpu::GetOutputPin(int pin) const {
  if (pin == 1) return ResetOutput;
  if (pin == 2) return IntAcknowledge;
  if (pin == 3) return GetSync();
  if (pin == 4) return ClockOutput;
  if (pin >= 5 && pin <= 36) {
    const int line = pin - 5;
    return Ports[kFirstOutputPort + line / 8].Levels[static_cast<size_t>(line % 8)];
  }
  if (pin >= 37 && pin <= 44) return Strobes[static_cast<size_t>(pin - 37)];
  return kLevelUndefined;
}

int32_t TVEX8Cpu::GetPortAddress(int port) const {
  if (port < 0 || port >= kPortCount) throw std::range_error("TVEX8Debugger.GetPortAddress: port out of range");
  return Ports[port].Address;
}

int32_t TVEX8Cpu::GetRomTop() const {
  return FindRomTop([this](int32_t a) { return Memory[static_cast<size_t>(a)]; });
}

void TVEX8Cpu::GetRowAddress(int32_t& row, int32_t& address) const {
  if (row >= 0) {
    address = RowAddressAt(row);
  } else if (row == kRowNone) {
    address = 0x0000;
    row = FindRowByAddress(address);
  } else {
    address = 0x0038;
    row = FindRowByAddress(address);
  }
}

int32_t TVEX8Cpu::GetInstructionCycles() const {
  if (Undefined || TStates <= 0) return -1;
  return std::max(TStates, TStatesTaken);
}

void TVEX8Cpu::GetStateTexts(std::string& stateText, std::string& cycleText) const {
  stateText.clear();
  cycleText.clear();
  if (Undefined) return;
  if (ResetOutput != kLevelLow) {
    if (CurrentIndex == kRowInterrupt) {
      stateText = "=> INTERRUPT Sequence";
      cycleText = std::to_string(GetTStateCounter()) + "/" + std::to_string(TStates);
    } else if (const TInstructionListRow* row = GetRow(CurrentIndex)) {
      stateText = Hex4(row->Address) + "h:  " + row->MnemonicText + " " + row->OperandText;
      cycleText = TStates <= 0 || GetTStateCounter() <= 0
                      ? std::string(">>> ")
                      : std::to_string(GetTStateCounter()) + "/" + std::to_string(TStates);
    }
  } else if (StartUpCounter > 0) {
    stateText = "<Start-up Sequence>";
    cycleText = std::to_string((17 - StartUpCounter) / 2) + "/8";
  } else {
    stateText = "<Reset Activated>";
    cycleText = "x ";
  }
}

void TVEX8Cpu::GetInstructionTexts(int32_t row, std::string& addressText, std::string& mnemonic, std::string& operands,
                                   TInstructionTextForm form) const {
  const bool compact = form == TInstructionTextForm::Compact;
  const TInstructionListRow* r = row >= 0 ? GetRow(row) : nullptr;
  if (row == kRowInterrupt) {
    addressText = compact ? " ==>" : "==>";
    mnemonic = compact ? "  (INT" : " INT ";
    operands = compact ? "Sequence)" : "Sequence";
  } else if (r != nullptr) {
    addressText = compact ? Hex4(r->Address) + "h" : Hex4(r->Address);
    mnemonic = compact ? r->MnemonicText : "H: " + r->MnemonicText;
    operands = compact ? r->OperandText : " " + r->OperandText;
  } else {
    addressText = "XXXX";
    mnemonic.clear();
    operands.clear();
  }
}

}  // namespace vex8
