#pragma once
// Where the simulator keeps its kernel identifiers, port numbers and levels
// in the auxiliary slot records of the multi-bit devices (internal to the
// simulator's units).  Identifiers and port numbers take one 32-bit slot
// each; levels are bytes packed four to a slot, lowest byte first, starting
// at a slot boundary (the drawing engine reads them from there).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "circuit/database/CircuitDatabase.h"

namespace zelk::sim_slots {

// One level-byte run inside a slot record.
class TLevelBytes {
 public:
  TLevelBytes() = default;
  TLevelBytes(std::vector<int32_t>* slots, size_t firstSlot) : slots_(slots), first_(firstSlot) {}
  explicit operator bool() const { return slots_ != nullptr; }

  uint8_t Get(size_t i) const {
    const size_t slot = first_ + i / 4;
    if (!slots_ || slot >= slots_->size()) return 2;
    return static_cast<uint8_t>(static_cast<uint32_t>((*slots_)[slot]) >> (8 * (i % 4)));
  }
  void Set(size_t i, uint8_t value) {
    const size_t slot = first_ + i / 4;
    if (!slots_ || slot >= slots_->size()) return;
    auto word = static_cast<uint32_t>((*slots_)[slot]);
    const unsigned shift = static_cast<unsigned>(8 * (i % 4));
    word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
    (*slots_)[slot] = static_cast<int32_t>(word);
  }

 private:
  std::vector<int32_t>* slots_ = nullptr;
  size_t first_ = 0;
};

// Slot layouts.
struct TDipLayout {
  size_t Bits;
  size_t Ids;     // input-port identifiers, bit 0 first
  size_t Ports;   // their port numbers
  size_t Levels;  // switch levels (bytes)
};
constexpr TDipLayout kDip4{4, 0, 4, 8};
constexpr TDipLayout kDip8{8, 0, 8, 16};

struct TDisplayLayout {
  size_t Bits;
  size_t Ids;     // output-port identifiers, bit 0 first
  size_t Levels;  // bytes
};
constexpr TDisplayLayout kDisplay4{4, 0, 4};
constexpr TDisplayLayout kDisplay8{8, 0, 8};

// State-machine block.
constexpr size_t kFsmInputCountSlot = 0;
constexpr size_t kFsmOutputCountSlot = 1;
constexpr size_t kFsmOutIds = 2;      // input ports of block outputs 0..7
constexpr size_t kFsmOutPorts = 10;   // their port numbers
constexpr size_t kFsmInIds = 18;      // output ports of block inputs 0..7, Ck, !Res
constexpr size_t kFsmOutLevels = 28;  // 8 bytes
constexpr size_t kFsmInLevels = 30;   // 10 bytes
constexpr int kFsmInputs = 10;
constexpr int kFsmOutputs = 8;
constexpr int kFsmClockPin = 8;
constexpr int kFsmResetPin = 9;

// Microcomputer board.
constexpr size_t kBoardOutIds = 0;     // input ports of board outputs 0..44 (0 its clock)
constexpr size_t kBoardOutPorts = 45;  // their port numbers
constexpr size_t kBoardInIds = 90;     // output ports of board inputs 0..34 (0 its clock)
constexpr size_t kBoardLevels = 125;   // 45 output levels (0 the clock), then 35 input levels
constexpr size_t kBoardInLevelOffset = 45;
constexpr size_t kBoardClockNode = 145;
constexpr int kBoardOutputs = 45;
constexpr int kBoardInputs = 35;

// Interrupt timer.
constexpr size_t kTimerInIds = 0;  // output ports of !Res, Ck, !CInt
constexpr size_t kTimerOutId = 3;  // input port of !Int
constexpr size_t kTimerOutPort = 4;
constexpr size_t kTimerLevels = 5;  // bytes: !Res, Ck, !CInt, then the output
constexpr size_t kTimerCounter = 6;
constexpr size_t kTimerPeriod = 7;

// Old 4-bit adder.
constexpr size_t kAdderInIds = 0;     // output ports of A0..A3, B0..B3, Ci
constexpr size_t kAdderInLevels = 9;  // 9 bytes
constexpr size_t kAdderOutIds = 12;   // input ports of S0..S3, Co
constexpr size_t kAdderOutPorts = 17;
constexpr size_t kAdderOutLevels = 22;  // 5 bytes

inline std::vector<int32_t>* SlotsOf(TDigitComp& component) {
  auto* record = dynamic_cast<TSlotRecord*>(component.AuxData.get());
  return record ? &record->Slots : nullptr;
}

// A slot by index; a record too short for it is a range error.
inline int32_t& Slot(std::vector<int32_t>& slots, size_t index) { return slots.at(index); }

}  // namespace zelk::sim_slots
