#pragma once
// The compiled state machine: a state transition table with the names of its
// signals and states, read from and written to .fsm images, and stepped by
// the circuit simulator's state-machine blocks with three-valued inputs.
//
// Row item: key word = present state (bits 0..S-1) and inputs above it (the
// first input in the most significant bit); value word = next state (bits
// 0..S-1) and outputs above it (the first output in the most significant bit).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gant {

class TByteReader;
class TByteWriter;

struct TRowItem {
  uint16_t Key = 0;
  uint16_t Value = 0;
  friend bool operator==(const TRowItem&, const TRowItem&) = default;
};

struct TStateNameEntry {
  std::string Name;
  std::string CodeText;  // the state code in decimal
};

// Levels a block holds for its ten inputs: inputs 0..7, Ck, !Res; each 0, 1,
// 2 (unknown) or 3 (high impedance).  Only 1 counts as set.
using TMSFInputVector = std::array<uint8_t, 10>;

// Results of LoadFromStream and LoadFromFile.  The numbers are the circuit
// database's FSM file codes too; the ones up to CodesCut mean the table was read.
enum class TLoadResult : uint8_t {
  Ok = 0,            // read; table valid and at least one row
  NoValidTable = 1,  // read, but the table is not valid or has no rows
  CodesCut = 2,      // read; state codes of the chart were cut to S bits
  NotFsm = 3,        // neither signature: nothing changed
  NoName = 4,        // empty file name
  Failed = 9,        // short or damaged image, or the file cannot be read
};

// How much of an image LoadFromStream reads: the counts and names only (a
// circuit's block before its file is needed), or the whole image.
enum class TLoadScope : uint8_t { HeaderOnly, Whole };

inline constexpr char kSignatureV1[] = "GANT File Version 1.000";
inline constexpr char kSignatureV0[] = "Wbq 1.004 MSF file";

constexpr int kMaxTableBits = 14;  // S + I and S + O
constexpr int kMaxRows = 1 << kMaxTableBits;
constexpr int kStateNameEntries = 64;
constexpr int kNameBlockEntries = 8;

class TStateMachineInterpreter {
 public:
  // With Rows given the object uses that list and never frees it; without one
  // it owns its list and starts as a 2-state, 1-input, 1-output machine.
  explicit TStateMachineInterpreter(std::vector<TRowItem>* rows = nullptr);
  virtual ~TStateMachineInterpreter() = default;
  TStateMachineInterpreter(const TStateMachineInterpreter&) = delete;
  TStateMachineInterpreter& operator=(const TStateMachineInterpreter&) = delete;

  // Table model.
  uint8_t TableValid = 0;
  int32_t FormatMarker = 0;
  int32_t StateVarCount = 0;  // S
  int32_t InputCount = 0;     // I
  int32_t OutputCount = 0;    // O
  uint16_t RowMask = 0;       // 2^(S+I) - 1
  uint16_t InputMask = 0;     // input bits of a row key
  uint16_t StateMask = 0;     // 2^S - 1
  uint16_t NextStateMask = 0;
  int16_t ResetCode = 0;
  std::string FileName;
  bool OwnsRows = true;
  int32_t CutCodeCount = 0;
  std::array<std::string, kNameBlockEntries> InputNames;
  std::array<std::string, kNameBlockEntries> OutputNames;
  std::array<TStateNameEntry, kStateNameEntries> StateNames;

  // Mutable access: the stepping index is built again on the next edge.
  std::vector<TRowItem>& Rows() {
    indexValid_ = false;
    return *rows_;
  }
  const std::vector<TRowItem>& Rows() const { return *rows_; }

  // Stores the counts; within the limits (S >= 1, S + I <= 14, S + O <= 14)
  // sets the masks and answers true, else keeps the masks and answers false.
  // Clears the undefined flag either way.
  bool SetSizes(int32_t s, int32_t i, int32_t o);
  void ClearRows();
  void ClearNames();
  void SetResetCode(int32_t code);

  // Reads a whole .fsm file.  Results as above; never raises.
  TLoadResult LoadFromFile(const std::string& name);
  // Reads an image starting at its first byte.  A failed read changes
  // nothing.  Never raises.
  TLoadResult LoadFromStream(std::span<const uint8_t> image, const std::string& name, TLoadScope scope);
  // Writes the current-version image; true when at least one row was written
  // (and then FileName := Name).  The file is written beside the old one and
  // renamed over it, so a failed save keeps the previous file.  File system
  // failures raise std::runtime_error.
  bool SaveToFile(const std::string& name);
  // The same image into memory; the row-count answer as SaveToFile, FileName
  // untouched.
  bool SaveToBytes(std::vector<uint8_t>& image);

  // Stepping (the circuit simulator's state-machine block).
  uint8_t Undefined = 0;
  uint16_t StateCode = 0;
  std::array<uint8_t, 8> OutputLevels{};

  void Reset(const TMSFInputVector& inputs);
  bool Clock(const TMSFInputVector& inputs);
  bool UpdateOutputs(const TMSFInputVector& inputs);
  void UnpackOutputs(uint16_t value, std::array<uint8_t, 8>& levels) const;
  void ForceUndefined();
  int32_t GetState() const;
  // The input bits of a row key for an input vector.
  uint16_t InputBits(const TMSFInputVector& inputs) const;

 protected:
  // Chart part after the rows: read it into a pending state (raising on a
  // damaged part), then apply it once the whole image has been read.
  virtual void ReadChartData(TByteReader& reader);
  virtual void ApplyChartData();
  virtual void DiscardChartData() {}
  virtual void WriteChartData(TByteWriter& writer);

 private:
  void WriteImage(TByteWriter& writer);
  // The row of a key (masked by RowMask): the first or the last one in list
  // order, -1 when none; a keyed lookup instead of a scan of every row.
  enum class TRowOfKey : uint8_t { First, Last };
  int FindRow(uint16_t key, TRowOfKey which);
  void BuildIndex();

  std::vector<TRowItem> ownRows_;
  std::vector<TRowItem>* rows_;
  std::vector<int32_t> firstRow_, lastRow_;
  uint16_t indexMask_ = 0;
  bool indexValid_ = false;
};

}  // namespace gant
