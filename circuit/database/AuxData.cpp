// Auxiliary records of the special components: their creation when an
// object is placed, restored or pasted, and the text-box and interrupt-timer
// edits with their undo entries.

#include "circuit/database/AuxData.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "circuit/values/TraceSites.h"
#include "platform/Cp1252.h"
#include "platform/TracedError.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

// --- Records -------------------------------------------------------------------------

TFSMBlockData::TFSMBlockData() : TSlotRecord(kFSMSlots) {}
// Defined here, where the interpreter's header is included, because deleting the owned interpreter
// needs its full type.
TFSMBlockData::~TFSMBlockData() = default;

// Without a loaded interpreter this returns false and leaves the caller's counts untouched, so
// they must not be read after a false result.
bool TFSMBlockData::FSMPinCounts(TFSMPinCounts& counts) const {
  if (!Interpreter) return false;
  counts.Inputs = Interpreter->InputCount;
  counts.Outputs = Interpreter->OutputCount;
  return true;
}

// DetachComponentAuxData uses this name as the key for releasing the library entry; an empty
// string means there is nothing to release.
std::string TFSMBlockData::LibraryName() const { return Interpreter ? Interpreter->FileName : std::string(); }

namespace {

// The values count tenths of a microsecond. Row 13, for example, has m = 1 and k = 4, so it holds
// 5 * 1000 = 5000 and carries the caption for 500 microseconds. The captions are a separate list
// in the same order, so a row added or moved in one must be changed in the other as well.
constexpr std::array<TIntTimerRow, kIntTimerRowCount> BuildIntTimerTable() {
  // Row 9m + k holds (k + 1) * 100 * 10^m; captions in microseconds up to
  // row 17, milliseconds up to row 44, one second in row 45.
  constexpr const char* captions[kIntTimerRowCount] = {
      "  10 \xC2\xB5S", "  20 \xC2\xB5S", "  30 \xC2\xB5S", "  40 \xC2\xB5S", "  50 \xC2\xB5S", "  60 \xC2\xB5S",
      "  70 \xC2\xB5S", "  80 \xC2\xB5S", "  90 \xC2\xB5S", " 100 \xC2\xB5S", " 200 \xC2\xB5S", " 300 \xC2\xB5S",
      " 400 \xC2\xB5S", " 500 \xC2\xB5S", " 600 \xC2\xB5S", " 700 \xC2\xB5S", " 800 \xC2\xB5S", " 900 \xC2\xB5S",
      "   1 mS",        "   2 mS",        "   3 mS",        "   4 mS",        "   5 mS",        "   6 mS",
      "   7 mS",        "   8 mS",        "   9 mS",        "  10 mS",        "  20 mS",        "  30 mS",
      "  40 mS",        "  50 mS",        "  60 mS",        "  70 mS",        "  80 mS",        "  90 mS",
      " 100 mS",        " 200 mS",        " 300 mS",        " 400 mS",        " 500 mS",        " 600 mS",
      " 700 mS",        " 800 mS",        " 900 mS",        "   1 S"};
  std::array<TIntTimerRow, kIntTimerRowCount> table{};
  int32_t scale = 100;
  // Five decades of nine steps fill rows 0 to 44. The last step of the loop raises scale to
  // 10000000, which still fits in 32 bits.
  for (int m = 0; m < 5; ++m, scale *= 10)
    for (int k = 0; k < 9; ++k) table[9 * m + k] = {(k + 1) * scale, captions[9 * m + k]};
  table[45] = {10000000, captions[45]};
  return table;
}

}  // namespace

const std::array<TIntTimerRow, kIntTimerRowCount> IntTimerTable = BuildIntTimerTable();

// Only an exact match counts: 200 gives row 1, while 150 lies between two rows and gives -1.
// UpdateIntTimer checks a period against its limits and not against this table, so callers must be
// ready for -1.
int IntTimerRowOf(int32_t period) {
  for (int i = 0; i < kIntTimerRowCount; ++i)
    if (IntTimerTable[static_cast<size_t>(i)].Value == period) return i;
  return -1;
}

// These four lookups double as type tests: dynamic_cast gives null both for an object without a
// record and for a record of another type. The object keeps ownership, so a returned pointer is
// valid only until its AuxData is replaced or reset.
TTextBoxData* TextBoxDataOf(const TDigitComp& o) { return dynamic_cast<TTextBoxData*>(o.AuxData.get()); }
TIntTimerData* IntTimerDataOf(const TDigitComp& o) { return dynamic_cast<TIntTimerData*>(o.AuxData.get()); }
TFSMBlockData* FSMBlockDataOf(const TDigitComp& o) { return dynamic_cast<TFSMBlockData*>(o.AuxData.get()); }
TBoardData* BoardDataOf(const TDigitComp& o) { return dynamic_cast<TBoardData*>(o.AuxData.get()); }

// Null has two meanings here: the object has no board record, or its record exists but the host
// created no window for it.
TVEX8Computer* BoardWindowOf(const TDigitComp& o) {
  TBoardData* board = BoardDataOf(o);
  return board ? board->Window.get() : nullptr;
}

// --- Files ----------------------------------------------------------------------------

double FileDateToDateTime(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("Cannot read the date of the file " + path.string());
  const std::time_t seconds = info.st_mtime;
  std::tm local{};
  localtime_r(&seconds, &local);
  // Days from 30 December 1899 to 1 January 1970 are 25569; the local
  // broken-down time is counted as if it were UTC.
  const int64_t localSeconds = static_cast<int64_t>(timegm(&local));
  // The whole part counts days and the fraction is the time of day. A file changed on 2 January
  // 1970 at 06:00 local time has 108000 local seconds, which is 1.25 days, and so gives 25570.25.
  return 25569.0 + static_cast<double>(localSeconds) / 86400.0;
}

// Every failure is reported by an exception that names the file, so an empty result means that the
// file itself is empty.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw std::runtime_error("Cannot open the file " + path.string());
  if (size > static_cast<uintmax_t>(std::numeric_limits<int32_t>::max()))
    throw std::runtime_error("The file " + path.string() + " is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open the file " + path.string());
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty file skips the read. A file that shrank after its size was taken makes the read fall
  // short, which sets the stream's fail state and ends in the exception instead of a buffer padded
  // with zeros.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    throw std::runtime_error("Cannot read the file " + path.string());
  return bytes;
}

// Accepts LF, CR and CR LF as line ends and converts each line from code page 1252 to UTF-8. Empty
// lines in the middle are kept, so positions in the result match the line numbers of the source;
// empty contents give no lines at all.
std::vector<std::string> FirmwareSourceLines(const TVEX8FirmWare& firmware) {
  std::vector<std::string> lines;
  const auto& bytes = firmware.Contents;
  size_t start = 0;
  // The index runs one past the last byte so that a final line without a line end is still
  // collected. With "A", CR, LF, "B" the pass at index 1 stores "A" and moves start to 3, and the
  // pass at index 4, the end, stores "B".
  for (size_t i = 0; i <= bytes.size(); ++i) {
    const bool end = i == bytes.size();
    if (!end && bytes[i] != '\n' && bytes[i] != '\r') continue;
    if (end && start == i) break;  // no empty line after a final line end
    lines.push_back(
        platform::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, i - start)));
    // Steps over the LF of a CR LF pair, which would otherwise count as a second line end and add
    // an empty line.
    if (!end && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

// --- Allocation ------------------------------------------------------------------------

TAuxRecord* TCircuitDatabase::NewAuxRecord(TDigitComp& o) {
  // The array, display and adder kinds share one record type and differ only in the number of
  // slots; the timer, state machine, board and text box have types of their own.
  std::unique_ptr<TAuxRecord> record;
  switch (o.Kind) {
    case kindDip4:
    case kindDip4Bus:
      record = std::make_unique<TSlotRecord>(kInputArray4Slots);
      break;
    case kindDip8:
    case kindDip8Bus:
      record = std::make_unique<TSlotRecord>(kInputArray8Slots);
      break;
    case kindLed4:
    case kindLed4Bus:
      record = std::make_unique<TSlotRecord>(kOutputArray4Slots);
      break;
    case kindLed8:
    case kindLed8Bus:
      record = std::make_unique<TSlotRecord>(kOutputArray8Slots);
      break;
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
      record = std::make_unique<TSlotRecord>(kDisplaySlots);
      break;
    case kindHex2:
    case kindHex2Bus:
      record = std::make_unique<TSlotRecord>(kDisplay2HexSlots);
      break;
    case kindLegacyAdder:
      record = std::make_unique<TSlotRecord>(kAdderSlots);
      break;
    case kindTimer:
      record = std::make_unique<TIntTimerData>();
      break;
    case kindFSM:
      record = std::make_unique<TFSMBlockData>();
      break;
    case kindVEX8:
      record = std::make_unique<TBoardData>();
      break;
    case kindTextBox:
      record = std::make_unique<TTextBoxData>();
      break;
    default:
      // A kind without a record leaves o.AuxData as it was. SetupSlotRecord turns this null into
      // Failed.
      return nullptr;
  }
  // The assignment destroys any record the object had before. The returned pointer is only a view,
  // as the object owns the record.
  o.AuxData = std::move(record);
  return o.AuxData.get();
}

void TCircuitDatabase::FreeAuxRecord(TDigitComp& o) { o.AuxData.reset(); }

// --- Set-up family ---------------------------------------------------------------------

TPlacementCode TCircuitDatabase::AttachAuxData(TDigitComp& o, TAuxSetup how, const TDigitComp* source,
                                               TFSMstream* fsmFile) {
  // Each set-up function gets only what it uses: source matters for timers, text boxes and boards,
  // fsmFile only for state machines. The state machine set-up does not receive how, since it
  // always builds its record from the file.
  switch (o.Kind) {
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus:
    case kindLed4:
    case kindLed4Bus:
    case kindLed8:
    case kindLed8Bus:
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
    case kindHex2:
    case kindHex2Bus:
    case kindLegacyAdder:
      return SetupSlotRecord(*this, &o, how);
    case kindTimer:
      return SetupIntTimerRecord(*this, &o, source, how);
    case kindTextBox:
      return SetupTextBoxRecord(*this, &o, source, how);
    case kindFSM:
      return SetupFSMBlockRecord(*this, &o, fsmFile);
    case kindVEX8: {
      // A board takes over just the firmware of the source. Without a source, or with a source
      // that has none, a pasted board starts with blank firmware.
      const TVEX8FirmWare* firmware = source ? source->Firmware.get() : nullptr;
      return SetupBoardRecord(*this, &o, how, firmware);
    }
    // Needing no auxiliary record counts as success, so callers can pass an object of any kind.
    default:
      return TPlacementCode::Done;
  }
}

namespace {

// A view option changed in one board window reaches the other boards.
void PropagateVEX8ViewOption(const TCircuitDatabase& db, TVEX8Computer& sender, TBoardViewOption option) {
  for (TDigitComp* c : db.CategoryObjects(TIterCategory::Components)) {
    if (c->Kind != kindVEX8) continue;
    TVEX8Computer* window = BoardWindowOf(*c);
    // The sender is left out because the change came from it; boards without a window have nothing
    // to update.
    if (window && window != &sender) window->ApplyViewOption(option);
  }
}

}  // namespace

TPlacementCode SetupSlotRecord(TCircuitDatabase& db, TDigitComp* o, TAuxSetup how) {
  if (!o || !IsAuxSetup(how)) return TPlacementCode::Failed;
  try {
    // DetachComponentAuxData leaves slot records with the deleted object, so a restore normally
    // finds the record here and must keep it, or the slot values would be lost.
    if (how == TAuxSetup::Restore && dynamic_cast<TSlotRecord*>(o->AuxData.get())) return TPlacementCode::Done;
    return db.NewAuxRecord(*o) ? TPlacementCode::Done : TPlacementCode::Failed;
  } catch (const std::exception&) {
    // After an exception the object has no record at all, not even the one it had before the call.
    o->AuxData.reset();
    return TPlacementCode::Failed;
  }
}

// The new record is filled separately and moved into the object as the last step, so an exception
// on the way leaves the former record in place. A restore that finds no timer record gets the
// default period, just like a new placement.
TPlacementCode SetupIntTimerRecord(TCircuitDatabase& db, TDigitComp* o, const TDigitComp* source, TAuxSetup how) {
  if (!o || !IsAuxSetup(how)) return TPlacementCode::Failed;
  if (how == TAuxSetup::Restore && IntTimerDataOf(*o)) return TPlacementCode::Done;  // the record is still in place
  try {
    auto record = std::make_unique<TIntTimerData>();
    if (how != TAuxSetup::Paste) {
      int row = db.CircuitHost().Options().DefaultIntTimerRow;
      // The row comes from the host's options and is used as an index, so a value outside the
      // table is replaced by the built-in default row.
      if (row < 0 || row >= kIntTimerRowCount) row = kDefaultIntTimerRow;
      record->Counter() = 0;
      record->Period() = IntTimerTable[static_cast<size_t>(row)].Value;
      // Only an empty name is filled in, so an object that already has a name keeps it.
      if (o->Name.empty()) o->Name = "Timer";
    } else if (source) {
      // When the source has no timer record, the new record keeps the values from its
      // construction, but the name is still taken over below.
      if (const TIntTimerData* from = IntTimerDataOf(*source)) {
        record->Counter() = from->Counter();
        record->Period() = from->Period();
      }
      o->Name = source->Name;
    }
    o->AuxData = std::move(record);
    return TPlacementCode::Done;
  } catch (const std::exception&) {
    return TPlacementCode::Failed;
  }
}

// Placing, and restoring without a record, take the look and text from the host's options; pasting
// copies the source record whole. The object changes only in the last step, when the finished
// record is moved in.
TPlacementCode SetupTextBoxRecord(TCircuitDatabase& db, TDigitComp* o, const TDigitComp* source, TAuxSetup how) {
  if (!o || !IsAuxSetup(how)) return TPlacementCode::Failed;
  if (how == TAuxSetup::Restore && TextBoxDataOf(*o)) return TPlacementCode::Done;  // the record is still in place
  try {
    auto record = std::make_unique<TTextBoxData>();
    if (how != TAuxSetup::Paste) {
      const TDatabaseSettings& d = db.CircuitHost().Options();
      record->Text = d.DefBoxText;
      record->Bordered = d.DefBordered;
      record->Opaque = d.DefOpaque;
      record->Shadowed = d.DefShadowed;
      record->BackgroundColor = d.DefBackGndColor;
      record->BorderColor = d.DefBorderColor;
      record->ShadowColor = d.DefShadowColor;
      record->FontNameIndex = d.DefFontNameIndex;
      record->FontHeightIndex = d.DefFontHeightIndex;
      record->FontColor = d.DefFontColor;
      record->Bold = d.DefFontBold;
      record->Italic = d.DefFontItalic;
      record->TextMargin = d.DefTextMargin;
      record->TextAlign = d.DefTextAlign;
      record->ArrowProperties = d.DefArrowProperties;
      // Zero stands for no target; other values are component IDs.
      record->ArrowTarget = 0;
    } else if (source) {
      if (const TTextBoxData* from = TextBoxDataOf(*source)) {
        *record = *from;
        record->ArrowTarget = 0;  // the copy points nowhere
      }
    }
    o->AuxData = std::move(record);
    return TPlacementCode::Done;
  } catch (const std::exception&) {
    return TPlacementCode::Failed;
  }
}

// The object is changed only after the file has loaded, so an unreadable file leaves its record
// and name as they were. FSMUnreadable is kept apart from Failed so that the caller can tell a bad
// file from other errors.
TPlacementCode SetupFSMBlockRecord(TCircuitDatabase& db, TDigitComp* o, TFSMstream* file) {
  if (!o || !file) return TPlacementCode::Failed;
  try {
    auto record = std::make_unique<TFSMBlockData>();
    record->Interpreter = std::make_unique<gant::TStateMachineInterpreter>();
    if (!file->Contents) return TPlacementCode::FSMUnreadable;
    // Keep the contents alive while reading, whatever the library does.
    const std::shared_ptr<std::vector<uint8_t>> contents = file->Contents;
    if (record->Interpreter->LoadFromStream(*contents, file->Name, gant::TLoadScope::Whole) != gant::TLoadResult::Ok)
      return TPlacementCode::FSMUnreadable;
    // Registration follows the successful load, so a file that cannot be read does not enter the
    // library.
    db.FSMLibrary().Register(*file);
    if (o->Name.empty()) o->Name = record->Interpreter->FileName;
    o->AuxData = std::move(record);
    return TPlacementCode::Done;
  } catch (const std::exception&) {
    return TPlacementCode::Failed;
  }
}

TPlacementCode SetupBoardRecord(TCircuitDatabase& db, TDigitComp* o, TAuxSetup how, const TVEX8FirmWare* source) {
  if (!o || !IsAuxSetup(how)) return TPlacementCode::Failed;
  // Kept until the set-up succeeded, so that a failure leaves the object as
  // it was.
  std::unique_ptr<TAuxRecord> previousAux = std::move(o->AuxData);
  std::unique_ptr<TVEX8FirmWare> previousFirmware;
  try {
    auto record = std::make_unique<TBoardData>();
    // The host may return no window; the record is then stored without one, and the window steps
    // below are skipped.
    record->Window = db.CircuitHost().CreateBoardWindow();
    TVEX8Computer* window = record->Window.get();
    if (window) {
      window->SetComponentID(o->ID);
      // Both handlers hold the database by reference, so the database must outlive the board
      // window.
      window->OnViewOption = [&db](TVEX8Computer& sender, TBoardViewOption option) {
        PropagateVEX8ViewOption(db, sender, option);
      };
      window->OnStepRequest = [&db](TVEX8Computer&, int64_t id) { db.Events().BoardStep(id); };
    }
    o->AuxData = std::move(record);
    if (how == TAuxSetup::Restore) {
      // A deleted board keeps its firmware, so a restore uses what is still there and creates a
      // blank one only if none exists.
      if (!o->Firmware) o->Firmware = std::make_unique<TVEX8FirmWare>();
    } else {
      auto firmware = std::make_unique<TVEX8FirmWare>();
      if (how == TAuxSetup::Paste && source) {
        // The file's name, date, size and contents are copied, but not the placement: a pasted
        // board gets the host's default placement rather than that of the source.
        firmware->FileName = source->FileName;
        firmware->FileDate = source->FileDate;
        firmware->Size = source->Size;
        firmware->Contents = source->Contents;
      }
      firmware->Placement = db.CircuitHost().DefaultBoardPlacement();
      previousFirmware = std::move(o->Firmware);
      o->Firmware = std::move(firmware);
      if (how == TAuxSetup::Place) o->Name = "<a label>";
    }
    // A newly placed board has blank firmware and nothing to load. The call receives only the
    // object, so the record and firmware must already be attached to it at this point.
    if (how != TAuxSetup::Place && !o->Firmware->FileName.empty()) AssemblyLoadVEX8FirmWare(db, *o);
    if (window) {
      window->RestoreWindowsPlacement(o->Firmware->Placement);
      window->UpdateCaption(o->Name, o->Firmware->FileName);
    }
    return TPlacementCode::Done;
  } catch (const std::exception&) {
    if (how != TAuxSetup::Restore) o->Firmware = std::move(previousFirmware);
    o->AuxData = std::move(previousAux);
    return TPlacementCode::Failed;
  }
}

// --- Text boxes and timers -------------------------------------------------------------

TPlacementResult TCircuitDatabase::CheckTextBoxResize(const TDigitComp* textBox, const TGridRect& r,
                                                      const TGridRect& area) const {
  using enum TPlacementCode;
  TPlacementResult result;
  // A reference to the first offender slot: each test below stores the object it finds straight
  // into the result, so the caller learns what is in the way along with the code.
  TDigitComp*& blocking = result.Offenders[0];
  try {
    // The comparisons are strict, so a box may lie exactly on the edge of the area.
    if (r.Left < area.Left || r.Top < area.Top || r.Right > area.Right || r.Bottom > area.Bottom)
      return result.With(OutsideMargins);
    // Both sides must span at least 2 grid units: Left 10 with Right 11 gives 1 and is refused.
    // Reversed corners give a negative span and are refused here too.
    if (r.Right - r.Left < 2 || r.Bottom - r.Top < 2) return result.With(TextBoxTooSmall);
    // An existing box is left out of the search, as it would otherwise collide with its own
    // present position. A null textBox stands for a box not yet placed, which is tested against
    // all components.
    if (textBox) {
      if ((blocking = OtherComponentOverlapping(r, *textBox))) return result.With(ComponentOverlap);
    } else if ((blocking = ComponentOverlapping(r, TIterFilter::All))) {
      return result.With(ComponentOverlap);
    }
    if ((blocking = WireOverlapping(r, TIterFilter::All))) return result.With(ComponentOverWire);
    if ((blocking = BusOverlapping(r, TIterFilter::All))) return result.With(ComponentOverBus);
    return result.With(Done);
  } catch (const std::exception&) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseCheckTextBoxResize));
  }
}

TPlacementResult TCircuitDatabase::ResizeTextBox(TDigitComp* textBox, const TGridRect& r, const TGridRect& area) {
  using enum TPlacementCode;
  TPlacementResult result;
  try {
    if (!textBox) return result.With(NothingToDo);
    // The same check runs again before the change, and its result, including the blocking object,
    // goes back to the caller unchanged.
    result = CheckTextBoxResize(textBox, r, area);
    if (!result.Done()) return result;
    // The undo entry takes the old corner points and bounds, so it must be pushed before they are
    // overwritten.
    PushUndoTextBoxResize(undo_, textBox, textBox->P1, textBox->P2, textBox->Bounds);
    textBox->Bounds = r;
    // For a text box P2 holds width and height and P1 the lower left corner. Left 10, Top 4, Right
    // 18 and Bottom 9 give P2 = {8, 5} and P1 = {10, 9}.
    textBox->P2 = {r.Right - r.Left, r.Bottom - r.Top};
    textBox->P1 = {r.Left, r.Bottom};
    // Has to follow the change of Bounds, so that the index is brought up to date with the new
    // position.
    ReindexObject(*textBox);
    SetModified(true);
    return result;
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseResizeTextBox, e);
    return result.With(Failed);
  }
}

bool TCircuitDatabase::SetTextBoxArrow(TGridPoint p, TDigitComp* textBox) {
  try {
    TDigitComp* target = ComponentAtPoint(p);
    TTextBoxData* data = textBox ? TextBoxDataOf(*textBox) : nullptr;
    // Leaves before the undo entry is made, so a point without a component changes nothing and
    // adds no undo step.
    if (!target || !data) return false;
    PushUndoTextBoxArrow(undo_, textBox, data->ArrowTarget, data->ArrowProperties);
    // Pointing the box at itself removes the arrow. The target is stored as an ID and not as a
    // pointer.
    data->ArrowTarget = target == textBox ? 0 : target->ID;
    SetModified(true);
    return true;
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseSetTextBoxArrow, e);
    return false;
  }
}

// Only the target is cleared; the arrow's properties stay in the record and serve again when a new
// target is set.
bool TCircuitDatabase::ClearTextBoxArrow(TDigitComp* textBox) {
  try {
    TTextBoxData* data = textBox ? TextBoxDataOf(*textBox) : nullptr;
    if (!data) return false;
    PushUndoTextBoxArrow(undo_, textBox, data->ArrowTarget, data->ArrowProperties);
    data->ArrowTarget = 0;
    SetModified(true);
    return true;
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseClearTextBoxArrow, e);
    return false;
  }
}

void TCircuitDatabase::UpdateTextBox(TDigitComp* textBox, const TTextBoxData& data) {
  try {
    if (!textBox) return;
    // The copy is made before the old record is moved away: an allocation failure then leaves the
    // box intact, and data may even refer to the box's own record.
    auto record = std::make_unique<TTextBoxData>(data);
    // The undo entry becomes the owner of the old record, so pointers obtained earlier from
    // TextBoxDataOf no longer refer to the box's current data.
    PushUndoTextBoxUpdate(undo_, textBox, std::move(textBox->AuxData));
    textBox->AuxData = std::move(record);
    SetModified(true);
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseUpdateTextBox, e);
  }
}

bool TCircuitDatabase::UpdateIntTimer(TDigitComp* timer, const std::string& name, const TSlotRecord& data) {
  try {
    TIntTimerData* record = timer ? IntTimerDataOf(*timer) : nullptr;
    // The slot count is checked before slot 7, the period, is read from the caller's record.
    if (!record || data.Slots.size() < kIntTimerSlots) return false;
    const int32_t period = data.Slots[7];
    if (period < kMinIntTimerPeriod || period > kMaxIntTimerPeriod) return false;
    // Unchanged values add no undo step and do not mark the circuit as modified. False therefore
    // means either refused or nothing to change.
    if (period == record->Period() && name == timer->Name) return false;
    PushUndoIntTimer(undo_, timer, record->Period(), timer->Name);
    record->Period() = period;
    timer->Name = name;
    SetModified(true);
    return true;
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseUpdateIntTimer, e);
    return false;
  }
}

void TCircuitDatabase::UndoUpdateIntTimer(TIntTimerUpdateInfo& info) {
  if (!info.Timer) return;
  // The name is restored even if the object has no timer record.
  if (TIntTimerData* record = IntTimerDataOf(*info.Timer)) record->Period() = info.OldPeriod;
  info.Timer->Name = info.OldName;
  info.Timer->Selected = true;
  // Follows the change of Selected, so that the list includes the timer whose edit was just
  // undone.
  RebuildSelectionList();
  SetModified(true);
}

// --- Deletion ------------------------------------------------------------------------------

void TCircuitDatabase::DetachComponentAuxData(TDigitComp& component, std::unique_ptr<TFSMstream>& fsmFile) {
  // Cleared first, so the caller receives a stream only for a state machine whose library entry
  // was found.
  fsmFile.reset();
  if (component.Kind == kindFSM) {
    // The name comes from the interpreter inside the record, so it must be copied before the
    // record is reset below.
    const std::string name = component.AuxData ? component.AuxData->LibraryName() : std::string();
    if (!name.empty()) {
      TFSMstream* entry = nullptr;
      // Release either hands over the entry itself or reports one that stays in the library, which
      // is then copied. In both cases the caller owns a stream from which SetupFSMBlockRecord can
      // rebuild the block.
      std::unique_ptr<TFSMstream> removed = fsmLibrary_.Release(name, &entry);
      if (removed)
        fsmFile = std::move(removed);
      else if (entry)
        fsmFile = std::make_unique<TFSMstream>(*entry);
    }
    component.AuxData.reset();
  } else if (component.Kind == kindVEX8) {
    // The board's window closes with it; the firmware stays with the object.
    component.AuxData.reset();
  }
  // The other records hold plain data and stay with the object, so that the
  // undo of the deletion finds them in place.
}

}  // namespace zelk
