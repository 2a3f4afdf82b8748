#pragma once
// The auxiliary records of the special components (DIP switches, LED bars,
// hex displays, the old adder, the interrupt timer, the state-machine block
// and the microcomputer board; the text box record is TTextBoxData in
// CircuitDatabase.h), the interrupt-timer table, and the file helpers shared by
// the state-machine library and the board firmware.
//
// Records hang on TDigitComp::AuxData and are owned by the object.  Slot
// records are zero-filled arrays of 32-bit words: the simulator writes the
// kernel indexes and keeps its working values there.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/Firmware.h"

namespace gant {
class TStateMachineInterpreter;
}

namespace zelk {

// Slot counts of the records, by kind.
constexpr size_t kInputArray4Slots = 9;    // 105, 106
constexpr size_t kInputArray8Slots = 18;   // 107, 108
constexpr size_t kOutputArray4Slots = 5;   // 111, 112
constexpr size_t kOutputArray8Slots = 10;  // 113, 114
constexpr size_t kDisplaySlots = 5;        // 115, 116, 187
constexpr size_t kDisplay2HexSlots = 10;   // 117, 118
constexpr size_t kAdderSlots = 24;         // 188
constexpr size_t kIntTimerSlots = 8;       // 121
constexpr size_t kFSMSlots = 35;           // 119
constexpr size_t kBoardSlots = 147;        // 120

// The interrupt timer: slots 0..3 kernel indexes, slot 6 the counter, slot
// 7 the period (a value of IntTimerTable).
class TIntTimerData : public TSlotRecord {
 public:
  TIntTimerData() : TSlotRecord(kIntTimerSlots) {}
  int32_t& Counter() { return Slots[6]; }
  int32_t Counter() const { return Slots[6]; }
  int32_t& Period() { return Slots[7]; }
  int32_t Period() const { return Slots[7]; }
};

// The state-machine block: slots 2..9 and 18..27 kernel indexes; the
// interpreter of the block's machine (read completely for a placed block,
// header only for one in the paste group); for a block in the paste group
// its own copy of the file, which joins the library only when the paste is
// placed.
class TFSMBlockData : public TSlotRecord {
 public:
  TFSMBlockData();
  ~TFSMBlockData() override;
  std::unique_ptr<gant::TStateMachineInterpreter> Interpreter;
  std::unique_ptr<TFSMstream> FileCopy;

  bool FSMPinCounts(TFSMPinCounts& counts) const override;
  // The name the machine was loaded under, which names its library entry.
  std::string LibraryName() const override;
};

// The microcomputer board: slots 0..44, 90..124 and 145 kernel indexes; the
// board's window (none where there is no user interface).
class TBoardData : public TSlotRecord {
 public:
  TBoardData() : TSlotRecord(kBoardSlots) {}
  std::unique_ptr<TVEX8Computer> Window;
};

// One row of the interrupt-timer table: the period and its caption.
struct TIntTimerRow {
  int32_t Value;
  const char* Caption;
};
constexpr int kIntTimerRowCount = 46;
constexpr int kDefaultIntTimerRow = 18;
// Periods the timer dialog can set, in 100 ns steps.
constexpr int32_t kMinIntTimerPeriod = 2;
constexpr int32_t kMaxIntTimerPeriod = 1073741823;
extern const std::array<TIntTimerRow, kIntTimerRowCount> IntTimerTable;
// The row holding that period, -1 when none does.
int IntTimerRowOf(int32_t period);

// The record of an object, when it is of that type.
TTextBoxData* TextBoxDataOf(const TDigitComp& object);
TIntTimerData* IntTimerDataOf(const TDigitComp& object);
TFSMBlockData* FSMBlockDataOf(const TDigitComp& object);
TBoardData* BoardDataOf(const TDigitComp& object);
// The board window of a microcomputer, none without.
TVEX8Computer* BoardWindowOf(const TDigitComp& object);

// The set-ups behind TCircuitDatabase::AttachAuxData, one per shape of
// record, over the database's public interface.  A null object, or a mode
// the kind does not take, is Failed and changes nothing.
//
// A slot record (switches, LEDs, displays, the adder), zero-filled; an
// object back from the undo of its deletion keeps the record it still holds.
TPlacementCode SetupSlotRecord(TCircuitDatabase& db, TDigitComp* object, TAuxSetup how);
// The timer's period: the host's default row when placed, the source's when
// pasted; a placed timer without a name is called "Timer".
TPlacementCode SetupIntTimerRecord(TCircuitDatabase& db, TDigitComp* object, const TDigitComp* source, TAuxSetup how);
// The host's text-box defaults when placed, a copy of the source's record
// (pointing nowhere) when pasted.
TPlacementCode SetupTextBoxRecord(TCircuitDatabase& db, TDigitComp* object, const TDigitComp* source, TAuxSetup how);
// Reads the whole machine of File and registers File in the library;
// FSMUnreadable when it cannot be read.
TPlacementCode SetupFSMBlockRecord(TCircuitDatabase& db, TDigitComp* object, TFSMstream* file);
// The board's window from the host and its firmware: empty when placed, a
// copy of Source when pasted, kept when restored; a failure leaves the
// object as it was.
TPlacementCode SetupBoardRecord(TCircuitDatabase& db, TDigitComp* object, TAuxSetup how, const TVEX8FirmWare* source);

// The file name, size and date of a placed block's library entry; false,
// and the outputs left as they were, when there is nothing to tell.
bool GetFSMFileInfo(const TCircuitDatabase& db, const TDigitComp& block, std::string& fileName, int32_t& size,
                    double& date);

// The modification time of a file as a date-time (days since 30 December
// 1899, local time).  Raises std::runtime_error when the file is missing.
double FileDateToDateTime(const std::filesystem::path& path);
// The whole file; raises std::runtime_error when it cannot be read or is
// larger than a 32-bit signed size.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);
// The text of a firmware record as lines (UTF-8, line ends removed), as the
// board's assembler takes them.
std::vector<std::string> FirmwareSourceLines(const TVEX8FirmWare& firmware);

}  // namespace zelk
