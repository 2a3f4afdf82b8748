/*
 * Holds a state machine as a list of key and value words, reads and writes it as an image, and
 * steps it for a simulator. SetSizes derives the masks that the key building and the row lookup
 * depend on, so it must succeed before stepping. Reset and Clock combine the input bits with the
 * state code into a key, find its row through a lazily built index and unpack the outputs. Loading
 * parses into local variables first and takes them over only when the whole image has been read.
 */
#include "fsm/StateMachineInterpreter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "fsm/ByteStream.h"
#include "fsm/FileLimits.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"

namespace gant {

namespace {

constexpr size_t kSignatureField = 32;

// Version of the image from its 32-byte signature field, or -1.
int SignatureVersion(std::span<const uint8_t> field) {
  auto matches = [&](const char* signature) {
    // The field starts with a length byte followed by the characters; bytes after the signature
    // are not compared.
    const size_t length = std::strlen(signature);
    return field[0] == length && std::memcmp(field.data() + 1, signature, length) == 0;
  };
  if (matches(kSignatureV1)) return 1;
  if (matches(kSignatureV0)) return 0;
  return -1;
}

// Each count is bounded on its own before any sum, so no sum can overflow.
bool CountsFit(int32_t s, int32_t i, int32_t o) {
  // With S = 4, ten inputs pass because the sum is 14, and eleven fail.
  if (s < 1 || s > kMaxTableBits || i < 0 || i > kMaxTableBits || o < 0 || o > kMaxTableBits) return false;
  return s + i <= kMaxTableBits && s + o <= kMaxTableBits;
}

// Counts of the header: within what the table model and its name blocks hold.
void CheckHeaderCounts(int32_t rows, int32_t s, int32_t i, int32_t o) {
  if (rows < 0 || rows > kMaxRows) throw EImageError("Row count out of range");
  if (!CountsFit(s, i, o) || i > kNameBlockEntries || o > kNameBlockEntries)
    throw EImageError("Numbers of state variables, inputs or outputs out of range");
}

}  // namespace

// A list passed in must outlive this object. In that case no sizes are set here, and the masks
// stay 0 until SetSizes is called.
TStateMachineInterpreter::TStateMachineInterpreter(std::vector<TRowItem>* rows) : rows_(rows ? rows : &ownRows_) {
  OwnsRows = rows == nullptr;
  if (OwnsRows) {
    SetSizes(2, 1, 1);
    ResetCode = 0;
    ClearNames();
  }
}

bool TStateMachineInterpreter::SetSizes(int32_t s, int32_t i, int32_t o) {
  // The counts are stored even when they are refused, so after a false answer they no longer match
  // the masks.
  StateVarCount = s;
  InputCount = i;
  OutputCount = o;
  Undefined = 0;
  if (!CountsFit(s, i, o)) return false;
  // For S = 2 and I = 1, RowMask is 7, StateMask is 3 and InputMask is 4.
  RowMask = static_cast<uint16_t>((1u << (s + i)) - 1);
  StateMask = static_cast<uint16_t>((1u << s) - 1);
  InputMask = static_cast<uint16_t>((StateMask ^ 0x3FFF) & RowMask);
  NextStateMask = StateMask;
  return true;
}

void TStateMachineInterpreter::ClearRows() {
  rows_->clear();
  indexValid_ = false;
}

void TStateMachineInterpreter::ClearNames() {
  InputNames.fill(std::string());
  OutputNames.fill(std::string());
}

// Cuts the code to the present S bits, so the sizes must be set first: with S = 2, code 5 would
// become 1.
void TStateMachineInterpreter::SetResetCode(int32_t code) { ResetCode = static_cast<int16_t>(code & StateMask); }

TLoadResult TStateMachineInterpreter::LoadFromFile(const std::string& name) {
  const std::filesystem::path path(name);
  const std::string baseName = path.filename().string();
  if (baseName.empty()) return TLoadResult::NoName;
  try {
    std::string bytes, reason;
    if (!platform::ReadRegularFile(name, kMaxStateMachineFileBytes, kStateMachineFileKind, bytes, reason))
      return TLoadResult::Failed;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return LoadFromStream(std::span<const uint8_t>(data, bytes.size()), baseName, TLoadScope::Whole);
  } catch (...) {
    return TLoadResult::Failed;
  }
}

TLoadResult TStateMachineInterpreter::LoadFromStream(std::span<const uint8_t> image, const std::string& name,
                                                     TLoadScope scope) {
  const bool headerOnly = scope == TLoadScope::HeaderOnly;
  try {
    TByteReader reader(image);
    const int version = SignatureVersion(reader.ReadBytes(kSignatureField));
    if (version < 0) return TLoadResult::NotFsm;

    // These defaults serve version 0 images, which lack both fields and so count as valid.
    uint8_t tableValid = 1;
    int32_t formatMarker = 0;
    if (version == 1) {
      tableValid = reader.Read8();
      formatMarker = reader.Read32();
    }
    const int32_t rowCount = reader.Read32();
    const int32_t s = reader.Read32();
    const int32_t i = reader.Read32();
    const int32_t o = reader.Read32();
    CheckHeaderCounts(rowCount, s, i, o);

    std::array<std::string, kNameBlockEntries> inputNames, outputNames;
    std::array<TStateNameEntry, kStateNameEntries> stateNames;
    for (auto& n : inputNames) n = reader.ReadShortString();
    for (auto& n : outputNames) n = reader.ReadShortString();
    for (auto& e : stateNames) {
      e.Name = reader.ReadShortString();
      e.CodeText = reader.ReadShortString();
    }

    // Version 0 images carry no reset code; the present one is then kept.
    int16_t resetCode = ResetCode;
    std::vector<TRowItem> rows;
    if (!headerOnly) {
      if (version == 1) resetCode = static_cast<int16_t>(reader.Read16());
      // Checks that all rows, 4 bytes each, are there before memory is set aside for them.
      reader.Require(static_cast<size_t>(rowCount) * 4);
      rows.resize(static_cast<size_t>(rowCount));
      for (auto& row : rows) {
        row.Key = reader.Read16();
        row.Value = reader.Read16();
      }
      ReadChartData(reader);
    }

    // The whole image is sound: take it over.
    TableValid = tableValid;
    FormatMarker = formatMarker;
    InputNames = std::move(inputNames);
    OutputNames = std::move(outputNames);
    StateNames = std::move(stateNames);
    *rows_ = std::move(rows);
    // The list was replaced without going through Rows(), so the index must be dropped here. After
    // a header-only read the list is empty.
    indexValid_ = false;
    if (!headerOnly) {
      ResetCode = resetCode;
      ApplyChartData();
    }
    // Cannot fail, since the header check applied the same limits. It also clears the undefined
    // flag.
    SetSizes(s, i, o);
    FileName = name;
    // A missing table takes precedence over cut codes. The row count is the header's, so a
    // header-only read can answer Ok although no rows were loaded.
    if (TableValid == 0 || rowCount == 0) return TLoadResult::NoValidTable;
    if (CutCodeCount > 0) return TLoadResult::CodesCut;
    return TLoadResult::Ok;
  } catch (...) {
    // Members are not yet changed if parsing failed; only the pending chart part has to be
    // dropped.
    DiscardChartData();
    return TLoadResult::Failed;
  }
}

// The base class knows no chart: it leaves the bytes after the rows unread and writes none.
void TStateMachineInterpreter::ReadChartData(TByteReader& reader) { (void)reader; }

void TStateMachineInterpreter::ApplyChartData() { CutCodeCount = 0; }

void TStateMachineInterpreter::WriteChartData(TByteWriter& writer) { (void)writer; }

// The field order must match LoadFromStream exactly. Images are written as version 1, whichever
// version was read.
void TStateMachineInterpreter::WriteImage(TByteWriter& w) {
  w.WriteShortString(kSignatureV1);
  w.Write8(TableValid);
  w.Write32(FormatMarker);
  w.Write32(static_cast<int32_t>(rows_->size()));
  w.Write32(StateVarCount);
  w.Write32(InputCount);
  w.Write32(OutputCount);
  for (const auto& n : InputNames) w.WriteShortString(n);
  for (const auto& n : OutputNames) w.WriteShortString(n);
  for (const auto& e : StateNames) {
    w.WriteShortString(e.Name);
    w.WriteShortString(e.CodeText);
  }
  w.Write16(static_cast<uint16_t>(ResetCode));
  for (const auto& row : *rows_) {
    w.Write16(row.Key);
    w.Write16(row.Value);
  }
  WriteChartData(w);
}

bool TStateMachineInterpreter::SaveToBytes(std::vector<uint8_t>& image) {
  TByteWriter writer;
  WriteImage(writer);
  image = std::move(writer.Bytes());
  return !rows_->empty();
}

bool TStateMachineInterpreter::SaveToFile(const std::string& name) {
  TByteWriter writer;
  WriteImage(writer);
  const std::vector<uint8_t>& bytes = writer.Bytes();
  platform::TSaveFailure failure;
  if (!platform::ReplaceFileAtomically(
          name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &failure))
    throw std::runtime_error("Cannot write file \"" + name + "\": " + platform::SaveFailureReason(failure));
  // A machine without rows is still written, but the answer is false and FileName keeps its old
  // value.
  if (rows_->empty()) return false;
  FileName = name;
  return true;
}

uint16_t TStateMachineInterpreter::InputBits(const TMSFInputVector& inputs) const {
  uint16_t bits = 0;
  // The cap at 8 keeps Ck and !Res, slots 8 and 9 of the vector, out of the key.
  const int count = std::min<int32_t>(InputCount, 8);
  // Runs from the last input upwards: with S = 2 and two inputs, inputs[1] sets bit 2 and
  // inputs[0] sets bit 3. Levels 2 and 3 count as 0.
  for (int i = 0; i < count; ++i)
    if (inputs[static_cast<size_t>(count - 1 - i)] == 1)
      bits = static_cast<uint16_t>(bits | (1u << (StateVarCount + i)));
  return bits;
}

void TStateMachineInterpreter::UnpackOutputs(uint16_t value, std::array<uint8_t, 8>& levels) const {
  const int count = std::min<int32_t>(OutputCount, 8);
  // levels[0] takes the lowest output bit: with S = 2 and O = 2, value 6 gives levels 1 and 0.
  // Levels beyond the output count are left alone.
  for (int i = 0; i < count; ++i)
    levels[static_cast<size_t>(i)] = Undefined ? 2 : static_cast<uint8_t>((value >> (StateVarCount + i)) & 1);
}

void TStateMachineInterpreter::Reset(const TMSFInputVector& inputs) {
  // Must be cleared before the outputs are unpacked, which would otherwise all come out as 2.
  Undefined = 0;
  StateCode = static_cast<uint16_t>(ResetCode & StateMask);
  const uint16_t key = static_cast<uint16_t>(InputBits(inputs) | (StateCode & StateMask));
  // Without a row for the key the state is still reset, but the output levels stay as they were.
  if (const int r = FindRow(key, TRowOfKey::Last); r >= 0)
    UnpackOutputs((*rows_)[static_cast<size_t>(r)].Value, OutputLevels);
}

void TStateMachineInterpreter::BuildIndex() {
  indexMask_ = RowMask;
  // One slot for every possible masked key, with -1 for no row, so lookups need no range check.
  // Keys 5, 3, 5 give key 5 the first row 0 and the last row 2.
  firstRow_.assign(size_t{RowMask} + 1, -1);
  lastRow_.assign(size_t{RowMask} + 1, -1);
  const auto& rows = *rows_;
  for (size_t r = 0; r < rows.size(); ++r) {
    const uint16_t key = rows[r].Key & RowMask;
    if (firstRow_[key] < 0) firstRow_[key] = static_cast<int32_t>(r);
    lastRow_[key] = static_cast<int32_t>(r);
  }
  indexValid_ = true;
}

int TStateMachineInterpreter::FindRow(uint16_t key, TRowOfKey which) {
  key &= RowMask;
  // The mask is compared as well because SetSizes can change it without marking the index invalid.
  if (!indexValid_ || indexMask_ != RowMask) BuildIndex();
  const int32_t r = (which == TRowOfKey::Last ? lastRow_ : firstRow_)[key];
  // A row changed behind the index's back: build it again.
  if (r >= 0 && (static_cast<size_t>(r) >= rows_->size() || ((*rows_)[static_cast<size_t>(r)].Key & RowMask) != key)) {
    BuildIndex();
    return (which == TRowOfKey::Last ? lastRow_ : firstRow_)[key];
  }
  return r;
}

bool TStateMachineInterpreter::Clock(const TMSFInputVector& inputs) {
  // An undefined machine ignores clock edges until Reset or SetSizes clears the flag.
  if (Undefined) return false;
  const uint16_t in = InputBits(inputs);
  const uint16_t key = static_cast<uint16_t>(in | (StateCode & StateMask));
  // The last row of the key decides, as a scan to the end would.
  const int r = FindRow(key, TRowOfKey::Last);
  // Without a matching row the state is held.
  if (r >= 0) StateCode = static_cast<uint16_t>((*rows_)[static_cast<size_t>(r)].Value & StateMask);
  // The outputs come from a second lookup with the new state and the same inputs. With S = 2,
  // state 1 and one input at 1 the first key is 5; if that row leads to state 2, the outputs are
  // taken from key 6.
  return UpdateOutputs(inputs);
}

bool TStateMachineInterpreter::UpdateOutputs(const TMSFInputVector& inputs) {
  const uint16_t key = static_cast<uint16_t>(InputBits(inputs) | (StateCode & StateMask));
  // Takes the first row of a key, where Clock and Reset take the last, so the choice matters if a
  // key occurs twice.
  const int r = FindRow(key, TRowOfKey::First);
  if (r < 0) return false;
  UnpackOutputs((*rows_)[static_cast<size_t>(r)].Value, OutputLevels);
  return true;
}

void TStateMachineInterpreter::ForceUndefined() {
  // The flag must be set first: UnpackOutputs then fills the levels with 2 and the value 0 is not
  // used. StateCode is kept.
  Undefined = 1;
  UnpackOutputs(0, OutputLevels);
}

// -1 cannot be mistaken for a state, as codes are unsigned 16-bit values.
int32_t TStateMachineInterpreter::GetState() const { return Undefined ? -1 : StateCode; }

}  // namespace gant
