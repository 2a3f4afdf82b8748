// The circuit file (.pbs): the byte streams, and the codec's writer of the
// current version and reader of every accepted version, with the conversions
// of old files.
//
// A file is read from memory: every size and count is checked against the
// bytes that remain before anything is allocated, every index and every link
// is checked before the circuit uses it, and a damaged file is refused with
// the decoding message, never half-read.  Saving writes a temporary file in
// the same folder and renames it over the old one.

#include "circuit/database/CircuitFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unordered_set>

#include "circuit/values/TraceSites.h"
#include "platform/Cp1252.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/CircuitFileCodec.h"
#include "circuit/database/IdTable.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

// CheckCircuitFileVersion compares this prefix and then takes the five characters after it as the
// version, so prefix and version text have to stay in step with that split.
const char* const kCircuitFileHeaderPrefix = "m-Zlk Circuit File (V= ";
// Needs a row of its own in the kVersions table, or the program could not read back the files it
// saves.
const char* const kCircuitFileVersionText = "1.023";
const char* const kMsgNotACircuitFile = "This is not a valid m-Zlk file!";
const char* const kMsgUnknownVersion = "Unknown m-Zlk file version!";
const char* const kMsgDecodingError = "Error on decoding m-Zlk file contents!";

namespace {

// The position is the board index kept in memory and the value is the code kept in the file: index
// 2 is saved as 1001 and 1001 is read as 2. Both directions use this one table.
constexpr int32_t kBoardCodes[5] = {0, 1000, 1001, 1002, 1003};

// Grid coordinates a file may hold: far beyond any paper, small enough that
// pin offsets and outlines never overflow.
constexpr int32_t kCoordinateLimit = 1 << 24;

// Text is UTF-8 in memory and Windows-1252 in the file, so lengths in the file count converted
// bytes: an "é" takes two bytes in memory and one in the file.
std::string ToFileText(std::string_view utf8) { return platform::Utf8ToCp1252(utf8); }
std::string FromFileText(std::string_view bytes) { return platform::Cp1252ToUtf8(bytes); }

// The exception type matters: ReadCircuitImage answers ECircuitFileError with the decoding message
// and a false result, but passes other exceptions on to its caller.
[[noreturn]] void Damaged(const std::string& what) { throw ECircuitFileError(what); }

// Notes one kind of repair once.
void NoteRepair(std::vector<std::string>& repairs, const char* what) {
  // Compared as text, so fifty timers with a bad period give one entry in the warning.
  if (std::find(repairs.begin(), repairs.end(), what) == repairs.end()) repairs.emplace_back(what);
}

// Puts the trace line in front of the message of the exception being
// handled; a damaged stream stays recognisable as such.
[[noreturn]] void RethrowTraced(TTraceSite site) {
  // Keeps the type ECircuitFileError, by which ReadCircuitImage tells a damaged file from other
  // failures.
  platform::RethrowWithTraceKeeping<ECircuitFileError>(TraceText(site));
}

std::string WithoutExtension(const std::string& name) {
  // Cuts at the last dot only: "a.b.fsm" becomes "a.b", and a name without a dot stays whole.
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Both limits count as valid. Comparing against each end avoids taking the absolute value, which
// overflows for the smallest int32_t.
bool CoordinateInRange(int32_t v) { return v >= -kCoordinateLimit && v <= kCoordinateLimit; }
bool PointInRange(TGridPoint p) { return CoordinateInRange(p.X) && CoordinateInRange(p.Y); }

// Orientation and points that the geometry of a kind can work with.
bool ShapeValid(const TDigitComp& o) {
  if (!PointInRange(o.P1)) return false;
  if (SegmentKinds.Contains(o.Kind)) {
    if (!PointInRange(o.P2)) return false;
    // Orientation 4 is a horizontal segment with P1 on the left, 5 a vertical one with P1 at the
    // smaller Y. A segment of length zero passes; one with its ends swapped does not.
    if (o.Orientation == 4) return o.P1.Y == o.P2.Y && o.P1.X <= o.P2.X;
    if (o.Orientation == 5) return o.P1.X == o.P2.X && o.P1.Y <= o.P2.Y;
    return false;
  }
  if (NodeKinds.Contains(o.Kind)) return o.Orientation == kNodeOrientation;
  // The remaining components have orientations 0 to 3. Their P2 is tested only for a text box,
  // where it must not be negative.
  if (o.Orientation > 3) return false;
  if (o.Kind == kindTextBox)
    return o.P2.X >= 0 && o.P2.Y >= 0 && o.P2.X <= kCoordinateLimit && o.P2.Y <= kCoordinateLimit;
  return true;
}

// A bus has 1..64 wires numbered from 0..63; files before bus formats
// leave both unsized (-1).
bool BusFormatValid(const TBusFormat& f) {
  // A width of 0 is refused although -1 passes, since -1 is the mark for unsized.
  return (f.Width == -1 || (f.Width >= 1 && f.Width <= 64)) && f.LowestIndex >= -1 && f.LowestIndex <= 63;
}

// A file name without any folder part.
bool IsBareFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 4 is given explicitly because the set ends in a NUL character, which would
  // otherwise end the string early. Names such as "sub/a.fsm" and "C:a.fsm" are refused.
  return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

// The file of that name in the folder: the exact name, else one whose name
// differs only in case (old circuits come from a file system that ignores
// case).  Empty when there is none.
std::filesystem::path FindFileInFolder(const std::filesystem::path& folder, const std::string& name) {
  // The error_code forms are used, so a folder that cannot be read gives an empty path and no
  // exception.
  std::error_code ec;
  const std::filesystem::path exact = folder / name;
  if (std::filesystem::exists(exact, ec)) return exact;
  // Reached only when the exact name is absent. If several names differ only in case, the first
  // one the directory listing yields is taken.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (SameTextIgnoringCase(candidate, name)) return it->path();
  }
  return {};
}

// The smallest block has 16 bytes: 4 for the length of an empty name, 8 for the date and 4 for the
// size. ReadCircuitBody uses that figure to bound the number of files. Missing contents are
// written as size 0.
void WriteFSMBlock(TStreamWriter& w, const std::string& name, double date, const std::vector<uint8_t>* contents) {
  w.Text(name);
  w.Double(date);
  const size_t size = contents ? contents->size() : 0;
  w.Int32(static_cast<int32_t>(size));
  if (size > 0) w.Bytes(contents->data(), size);
}

}  // namespace

// These kinds need a slot record in memory, but WriteKindBlock writes nothing extra for them. On
// reading, the record is created anew and no bytes are taken from the stream.
bool HasSlotRecord(int kind) {
  switch (kind) {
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
    case kindHex2:
    case kindHex2Bus:
    case kindLegacyHexDisplay:
    case kindLegacyAdder:
      return true;
    default:
      return false;
  }
}

// An index outside the table is written as 0, the same code as index 0.
int32_t BoardCodeOfIndex(uint8_t index) { return index < 5 ? kBoardCodes[index] : 0; }

// An unknown code leaves index untouched, which lets ReadBoardCode keep the value its caller had.
bool BoardIndexOfCode(int32_t code, uint8_t& index) {
  for (uint8_t i = 0; i < 5; ++i)
    if (kBoardCodes[i] == code) {
      index = i;
      return true;
    }
  return false;
}

// --- Streams ---------------------------------------------------------------------------------

void TStreamWriter::Int16(int16_t value) {
  // Low byte first, whatever the machine's own order: 0x1234 is written as 34 12. The unsigned
  // copy keeps the shift well defined for negative values.
  const uint16_t v = static_cast<uint16_t>(value);
  out_.push_back(static_cast<uint8_t>(v));
  out_.push_back(static_cast<uint8_t>(v >> 8));
}

void TStreamWriter::Int32(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void TStreamWriter::Int64(int64_t value) {
  const uint64_t v = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void TStreamWriter::Double(double value) {
  // Copies the bit pattern; casting the double to an integer would lose the fraction.
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  Int64(static_cast<int64_t>(bits));
}

void TStreamWriter::Text(const std::string& utf8) {
  const std::string bytes = ToFileText(utf8);
  // The length is stored as a signed 32-bit number, so a longer text could not be read back.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("Text too long for a circuit file");
  Int32(static_cast<int32_t>(bytes.size()));
  Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TStreamWriter::ShortText(const std::string& utf8) {
  std::string bytes = ToFileText(utf8);
  // One byte of the fixed size goes to the length. Windows-1252 uses one byte per character, so
  // cutting after the conversion cannot split one.
  if (bytes.size() > kShortTextSize - 1) bytes.resize(kShortTextSize - 1);
  Byte(static_cast<uint8_t>(bytes.size()));
  Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Zeros fill up the rest, so that the field takes kShortTextSize bytes for a text of any length.
  // The readers step over exactly that many.
  out_.insert(out_.end(), kShortTextSize - 1 - bytes.size(), 0);
}

void TStreamReader::Ends(const char* what) { Damaged(std::string("The stream ends inside ") + what); }

double TStreamReader::Date() {
  const uint64_t bits = static_cast<uint64_t>(Int64());
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  // Rejects NaN and both infinities, so that later date handling has a finite number.
  if (!std::isfinite(value)) Damaged("A date is not a number");
  return value;
}

void TStreamReader::Skip(size_t count) {
  // The check has to precede the move: with pos_ beyond the data, later reads would work from a
  // position outside it.
  Need(count, "skipped bytes");
  pos_ += count;
}

std::vector<uint8_t> TStreamReader::Bytes(size_t count) {
  Need(count, "a block of bytes");
  std::vector<uint8_t> bytes(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                             data_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
  pos_ += count;
  return bytes;
}

size_t TStreamReader::Length(const char* what) {
  const int32_t n = Int32();
  // Only the length field is consumed here. Remaining is taken after it, so it covers exactly the
  // bytes that may belong to the block.
  if (n < 0 || static_cast<size_t>(n) > Remaining()) Damaged(std::string("Wrong length of ") + what);
  return static_cast<size_t>(n);
}

size_t TStreamReader::Count(size_t minItemSize, const char* what) {
  const int32_t n = Int32();
  // Dividing the remaining bytes avoids the overflow that multiplying the count could cause. With
  // 100 bytes left and items of at least 21 bytes, 4 is accepted and 5 refused. The std::max
  // guards against division by zero.
  if (n < 0 || static_cast<size_t>(n) > Remaining() / std::max<size_t>(minItemSize, 1))
    Damaged(std::string("Wrong count of ") + what);
  return static_cast<size_t>(n);
}

std::string TStreamReader::Text() {
  const size_t n = Length("a text");
  const std::string_view bytes(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return FromFileText(bytes);
}

std::string TStreamReader::ShortText() {
  Need(kShortTextSize, "a short text");
  const size_t n = data_[pos_];
  // The first byte can hold up to 255, so a length beyond the field is refused before the view is
  // formed.
  if (n > kShortTextSize - 1) Damaged("Wrong length of a short text");
  const std::string_view bytes(reinterpret_cast<const char*>(data_.data() + pos_ + 1), n);
  pos_ += kShortTextSize;
  return FromFileText(bytes);
}

std::string TStreamReader::RawShortText() {
  Need(kShortTextSize, "a short text");
  const size_t n = data_[pos_];
  std::string text;
  // An impossible length gives an empty text here and no exception, so a foreign file is reported
  // as no circuit file and not as a damaged one. The bytes are left unconverted for the header
  // comparison.
  if (n <= kShortTextSize - 1) text.assign(reinterpret_cast<const char*>(data_.data() + pos_ + 1), n);
  pos_ += kShortTextSize;
  return text;
}

// --- Version ---------------------------------------------------------------------------------

int TCircuitFileCodec::CheckCircuitFileVersion(const std::string& header) {
  // The codes grow with the version, which is what lets the readers test ranges such as v <= 8. A
  // version absent from the table, such as 1.017, is unknown.
  static const struct {
    const char* text;
    int code;
  } kVersions[] = {{"1.023", 13}, {"1.022", 12}, {"1.021", 11}, {"1.020", 10}, {"1.019", 9},
                   {"1.018", 8},  {"1.016", 6},  {"1.015", 5},  {"1.014", 4},  {"1.013", 3}};
  const std::string prefix = kCircuitFileHeaderPrefix;
  if (header.compare(0, prefix.size(), prefix) == 0 && header.size() >= prefix.size()) {
    // Text after the five characters is ignored. A header that ends sooner gives a shorter
    // version, which matches no row.
    const std::string version = header.substr(prefix.size(), 5);
    for (const auto& v : kVersions)
      if (version == v.text) return v.code;
    return kUnknownCircuitVersion;
  }
  // The three oldest headers must match as a whole, so anything added to them makes the file
  // unrecognised.
  if (header == "Wbq 1.012 total file") return 2;
  if (header == "Wbq 1.011 total file") return 1;
  if (header == "Wbq 1.010 total file") return 0;
  return kNotACircuitFile;
}

// --- Writing ---------------------------------------------------------------------------------

void TCircuitFileCodec::WriteBoardCode(TStreamWriter& w, uint8_t boardIndex) { w.Int32(BoardCodeOfIndex(boardIndex)); }

void TCircuitFileCodec::ReadBoardCode(TStreamReader& r, uint8_t& boardIndex) {
  uint8_t index = 0;
  // A code missing from the table leaves the caller's board index as it was.
  if (BoardIndexOfCode(r.Int32(), index)) boardIndex = index;
}

void TCircuitFileCodec::WriteInputVectors(TStreamWriter& w, const TInputVectorList& list) {
  WriteInputVectorBlock(list, w.Buffer(), [](std::string_view text) { return ToFileText(text); });
}

void TCircuitFileCodec::ReadInputVectors(TStreamReader& r, int version, TInputVectorList& list) {
  list.clear();
  // A count of 0 or less gives none.
  TStreamReader peek = r;
  // The count is looked at through a copy, so r stays in front of it. ReadInputVectorBlock needs
  // to read the count itself.
  if (peek.Int32() <= 0) {
    r.Skip(4);
    return;
  }
  TByteReader block(r.Current(), r.Remaining());
  try {
    ReadInputVectorBlock(block, version, list, &FromFileText);
  } catch (const EInputVectorError& e) {
    // Vectors read before the error are dropped, and the error becomes that of a damaged file,
    // which ReadCircuitImage knows how to handle.
    list.clear();
    Damaged(e.what());
  }
  // The block reader has a position of its own, so r is moved by as much as that one consumed.
  // Otherwise the next field would be read from inside the vectors.
  r.Skip(block.Position());
}

void TCircuitFileCodec::WritePinAssignments(TStreamWriter& w, const TPinAssignList& list) {
  w.Int32(static_cast<int32_t>(list.size()));
  for (const TPinAssignItem& item : list) {
    WriteBoardCode(w, item.BoardIndex);
    w.Int32(item.Value1);
    w.Byte(item.Value2);
    w.Int32(item.Value3);
    w.Int32(item.Value4);
    w.Int32(item.Value5);
  }
}

void TCircuitFileCodec::ReadPinAssignments(TStreamReader& r, TPinAssignList& list) {
  list.clear();
  TStreamReader peek = r;
  // A count of zero or less means no assignments, as with the input vectors. Without this test
  // Count would refuse a negative one as damage.
  if (peek.Int32() <= 0) {
    r.Skip(4);
    return;
  }
  // One assignment takes 21 bytes: the board code, four more 32-bit values and one single byte.
  // The bound also keeps the reserve below from asking for more than the file could fill.
  const size_t count = r.Count(21, "pin assignments");
  list.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    TPinAssignItem item;
    ReadBoardCode(r, item.BoardIndex);
    item.Value1 = r.Int32();
    item.Value2 = r.Byte();
    item.Value3 = r.Int32();
    item.Value4 = r.Int32();
    item.Value5 = r.Int32();
    list.push_back(item);
  }
}

// Writes the fields in the order in which ReadZLKObject takes them for the current version; a
// change in one needs the same change in the other.
void TCircuitFileCodec::WriteZLKObject(TStreamWriter& w, TDigitComp& o, bool clipboard) {
  try {
    w.Int64(o.ID);
    // Only nodes have this field, and the reader decides by the kind held in the identifier, which
    // is why the identifier goes first.
    if (o.IsNode()) w.Int32(o.NodeDegree);
    w.Int32(o.Orientation);
    w.Int32(o.P1.X);
    w.Int32(o.P1.Y);
    w.Int32(o.P2.X);
    w.Int32(o.P2.Y);
    w.Int16(o.BusFormat.Width);
    w.Int16(o.BusFormat.LowestIndex);
    w.Int16(o.BusFormat.LabelPosition);
    w.Int16(o.BusFormat.LabelFlags);
    if (clipboard && o.Kind == kindBus) {
      // A copied piece of a bus carries the bus's name.
      const TDigitComp* naming = o.SegmentSet ? o.SegmentSet->GetNamingSegment() : nullptr;
      // With a segment set the name comes from its naming segment, and is empty when there is
      // none, even if this piece has a name of its own. A bus outside any set writes its own name.
      w.Text(o.SegmentSet ? (naming ? naming->Name : std::string()) : o.Name);
    } else {
      w.Text(o.Name);
    }
    // Only used slots are written, as pairs of slot and link closed by -1. Links of {0, A, 0, B}
    // give 1, A, 3, B, -1.
    for (size_t slot = 0; slot < o.Links.size(); ++slot) {
      if (o.Links[slot] == 0) continue;
      w.Int32(static_cast<int32_t>(slot));
      w.Int64(o.Links[slot]);
    }
    w.Int32(-1);
    if (o.Kind == kindClock || o.Kind == kindVEX8) w.Int32(o.ClockRateIndex);
    w.Int32(o.InitialValue);
    // Two zero counts stand for empty lists, so the layout matches that of a file and the same
    // reader can take both.
    if (clipboard) {
      w.Int32(0);
      w.Int32(0);
    } else {
      WriteInputVectors(w, o.InputVectors);
      WritePinAssignments(w, o.PinAssignments);
    }
    // Comes last in the object because the reader takes the file name after the pin assignments. A
    // block without data writes an empty name, so the field is present in either case.
    if (o.Kind == kindFSM) w.Text(o.AuxData ? o.AuxData->LibraryName() : std::string());
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseWriteZLKObject));
  }
}

void TCircuitFileCodec::WriteVEX8FirmWareTo(TStreamWriter& w, TDigitComp& board) {
  try {
    // A board always has its block, so that the file stays readable; one
    // without firmware record writes an empty program.
    TVEX8FirmWare empty;
    TVEX8FirmWare& fw = board.Firmware ? *board.Firmware : empty;
    // An open window is asked for its present placement first, so the file gets the current
    // positions. Without a window the recorded placement is written.
    if (TVEX8Computer* window = BoardWindowOf(board)) window->SaveWindowsPlacement(fw.Placement);
    const auto& p = fw.Placement.Windows;
    // Registers and I/O ports windows have no size of their own.
    const bool sized[6] = {false, true, true, false, true, true};
    // The sized table has one flag for each window and must agree with the one in
    // ReadVEX8FirmWareFrom; a difference would shift every field that follows.
    for (size_t i = 0; i < p.size(); ++i) {
      w.Int32(p[i].Left);
      w.Int32(p[i].Top);
      if (sized[i]) {
        w.Int32(p[i].Width);
        w.Int32(p[i].Height);
      }
      w.Bool(p[i].Visible);
    }
    w.Text(fw.FileName);
    w.Double(fw.FileDate);
    w.Int32(static_cast<int32_t>(fw.Contents.size()));
    w.Bytes(fw.Contents.data(), fw.Contents.size());
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseWriteVEX8FirmWareTo));
  }
}

void TCircuitFileCodec::WriteIntTimerData(TStreamWriter& w, const TDigitComp& timer) {
  // A timer without data still writes both numbers, counter 0 and the default period, because the
  // reader expects them for this kind.
  const TIntTimerData* data = IntTimerDataOf(timer);
  w.Int32(data ? data->Counter() : 0);
  w.Int32(data ? data->Period() : IntTimerTable[kDefaultIntTimerRow].Value);
}

void TCircuitFileCodec::WriteTextBoxData(TStreamWriter& w, const TDigitComp& textBox) {
  // Default values stand in for missing data, so that the block has its full set of fields in the
  // order Read_SetupAuxData_TextBox reads them.
  TTextBoxData none;
  const TTextBoxData* found = TextBoxDataOf(textBox);
  const TTextBoxData& d = found ? *found : none;
  w.Text(d.Text);
  w.Bool(d.Bordered);
  w.Bool(d.Opaque);
  w.Bool(d.Shadowed);
  w.Int32(static_cast<int32_t>(d.BackgroundColor));
  w.Int32(static_cast<int32_t>(d.BorderColor));
  w.Int32(static_cast<int32_t>(d.ShadowColor));
  w.Int32(d.FontNameIndex);
  w.Int32(d.FontHeightIndex);
  w.Int32(static_cast<int32_t>(d.FontColor));
  w.Bool(d.Bold);
  w.Bool(d.Italic);
  w.Int32(d.TextMargin);
  w.Int32(d.TextAlign);
  w.Int64(d.ArrowTarget);
  w.Int32(d.ArrowProperties);
}

// ReadCircuitBody has the matching switch. A kind added here needs a case there as well, since
// nothing in the stream says that an extra block follows.
void TCircuitFileCodec::WriteKindBlock(TStreamWriter& w, TDigitComp& o) {
  switch (o.Kind) {
    case kindVEX8:
      WriteVEX8FirmWareTo(w, o);
      break;
    case kindTimer:
      WriteIntTimerData(w, o);
      break;
    case kindTextBox:
      WriteTextBoxData(w, o);
      break;
    default:
      break;
  }
}

void TCircuitFileCodec::WriteCircuitImage(std::vector<uint8_t>& image) {
  TStreamWriter w(image);
  w.ShortText(std::string(kCircuitFileHeaderPrefix) + kCircuitFileVersionText + ")\r\n");
  w.Int32(db_.PaperFormatCode());
  w.Int32(db_.Zoom);
  // This number must equal the count of entries with a RefCount above zero, which are the ones the
  // loop writes; otherwise the reader would lose its place.
  w.Int32(db_.FSMLibrary().CountToSave());
  for (const auto& entry : db_.FSMLibrary().Entries())
    if (entry->RefCount > 0) WriteFSMBlock(w, entry->Name, entry->FileDate, entry->Contents.get());
  // ReadCircuitBody skips these four bytes after the state-machine files.
  w.Int32(0);
  w.Text(db_.TrackOrder().Name);
  w.Int32(db_.TrackOrder().Count());
  // Each track takes 20 bytes, one 64-bit identifier and three 32-bit words, which is the minimum
  // item size the reader passes to Count.
  for (const TTrackOrderRecord& t : db_.TrackOrder().Records()) {
    w.Int64(static_cast<int64_t>(t.ObjectID));
    w.Int32(static_cast<int32_t>(t.MaskLow));
    w.Int32(static_cast<int32_t>(t.MaskHigh));
    w.Int32(static_cast<int32_t>(t.ZoomAndFlags));
  }
  WriteBoardCode(w, db_.FPGABoard);
  w.Int32(db_.ItemCount());
  for (int i = 0; i < db_.ItemCount(); ++i) {
    TDigitComp& o = *db_.ItemAt(i);
    WriteZLKObject(w, o, false);
    WriteKindBlock(w, o);
  }
}

// --- Reading ---------------------------------------------------------------------------------

void TCircuitFileCodec::ReadFSMstreamFrom(TStreamReader& r, int version, TFSMstream& record) {
  try {
    // From code 9 on names have a length prefix and any size; before that they fill a fixed field.
    record.Name = version >= 9 ? r.Text() : r.ShortText();
    record.FileDate = r.Date();
    const int32_t size = r.Int32();
    // Checked before the cast and the allocation, so a false size is refused without reserving
    // memory for it.
    if (size < 0 || static_cast<size_t>(size) > r.Remaining()) Damaged("\"Result.MemStream\" read failed.");
    record.Contents = std::make_shared<std::vector<uint8_t>>(r.Bytes(static_cast<size_t>(size)));
    record.Size = size;
    // Starts at zero; Read_SetupAuxData_MSF adds a reference for each block that loads with this
    // file.
    record.RefCount = 0;
  } catch (...) {
    RethrowTraced(TTraceSite::CircuitDatabaseReadFSMstreamFrom);
  }
}

void TCircuitFileCodec::ReadVEX8FirmWareFrom(TStreamReader& r, int version, TVEX8FirmWare& fw) {
  try {
    const bool sized[6] = {false, true, true, false, true, true};
    for (size_t i = 0; i < fw.Placement.Windows.size(); ++i) {
      TVEX8WindowPlace& p = fw.Placement.Windows[i];
      // The two windows without a stored size keep the defaults set here.
      p = TVEX8WindowPlace{};
      p.Left = r.Int32();
      p.Top = r.Int32();
      if (sized[i]) {
        p.Width = r.Int32();
        p.Height = r.Int32();
      }
      p.Visible = r.Bool();
    }
    fw.FileName = version >= 9 ? r.Text() : r.ShortText();
    fw.FileDate = r.Date();
    const int32_t size = r.Int32();
    if (size < 0 || static_cast<size_t>(size) > r.Remaining()) Damaged("\"Result.SrcMemStream\" reading error.");
    fw.Contents = r.Bytes(static_cast<size_t>(size));
    fw.Size = size;
  } catch (...) {
    RethrowTraced(TTraceSite::CircuitDatabaseReadVEX8FirmWareFrom);
  }
}

bool TCircuitFileCodec::Read_SetupAuxData_IntTimer(TStreamReader& r, TDigitComp& timer) {
  auto data = std::make_unique<TIntTimerData>();
  data->Counter() = r.Int32();
  data->Period() = r.Int32();
  // Every period the timer dialog can set; anything else gets the period of
  // a new timer.
  if (data->Period() < kMinIntTimerPeriod || data->Period() > kMaxIntTimerPeriod) {
    // A wrong period is replaced and noted for the warning, so one bad timer does not cost the
    // whole circuit.
    data->Period() = IntTimerTable[kDefaultIntTimerRow].Value;
    NoteRepair(fileRepairs_, "timer period");
  }
  timer.AuxData = std::move(data);
  return true;
}

bool TCircuitFileCodec::Read_SetupAuxData_TextBox(TStreamReader& r, TDigitComp& textBox, int version) {
  auto d = std::make_unique<TTextBoxData>();
  d->Text = r.Text();
  d->Bordered = r.Bool();
  d->Opaque = r.Bool();
  d->Shadowed = r.Bool();
  d->BackgroundColor = static_cast<uint32_t>(r.Int32());
  d->BorderColor = static_cast<uint32_t>(r.Int32());
  d->ShadowColor = static_cast<uint32_t>(r.Int32());
  d->FontNameIndex = r.Int32();
  d->FontHeightIndex = r.Int32();
  d->FontColor = static_cast<uint32_t>(r.Int32());
  d->Bold = r.Bool();
  d->Italic = r.Bool();
  d->TextMargin = r.Int32();
  d->TextAlign = r.Int32();
  // Identifiers come in three forms: 32 bits up to code 2, an older 64-bit layout up to 8, and the
  // present one from 9 on. ReadZLKObject converts in the same steps, so that the arrow still finds
  // its target.
  if (version <= 2)
    d->ArrowTarget = TBasicObject::ConvertOld32BitID(r.Int32());
  else if (version <= 8)
    d->ArrowTarget = TBasicObject::ConvertOldID(r.Int64());
  else
    d->ArrowTarget = r.Int64();
  d->ArrowProperties = r.Int32();
  // Four font names, fourteen heights.
  if (d->FontNameIndex < 0 || d->FontNameIndex > 3 || d->FontHeightIndex < 0 || d->FontHeightIndex > 13) return false;
  // Attached only after the checks, so a refused box is left without data.
  textBox.AuxData = std::move(d);
  return true;
}

bool TCircuitFileCodec::Read_SetupAuxData_Slots(TDigitComp& object) {
  try {
    return db_.NewAuxRecord(object) != nullptr;
  } catch (const std::exception&) {
    // A record left half built by the exception is removed before the failure is reported.
    object.AuxData.reset();
    return false;
  }
}

bool TCircuitFileCodec::Read_SetupAuxData_VEX8(TDigitComp& board, const TVEX8FirmWare& firmware) {
  // The board gets its window and a copy of the firmware read; a program
  // with a name is assembled into its ROM and the window placed as saved.
  board.Firmware = std::make_unique<TVEX8FirmWare>(firmware);
  return SetupBoardRecord(db_, &board, TAuxSetup::Restore, nullptr) == TPlacementCode::Done;
}

TFSMFileCode TCircuitFileCodec::LoadFSMStreamFromFile(const std::string& folder, std::string& fsmFileName) {
  try {
    const std::string stem = WithoutExtension(fsmFileName);
    // The library is asked by the name without extension, so a second block that uses the same
    // file does not read the disk again. On success the caller's name is shortened to that form
    // too.
    if (db_.FSMLibrary().Lookup(stem)) {
      fsmFileName = stem;
      return TFSMFileCode::Ready;
    }
    // The name comes from the file: only a plain file beside the circuit.
    if (!IsBareFileName(fsmFileName)) return TFSMFileCode::NotFound;
    const std::filesystem::path path = FindFileInFolder(folder.empty() ? "." : folder, fsmFileName);
    std::error_code ec;
    // A folder, pipe or device of that name is treated as not found.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return TFSMFileCode::NotFound;
    auto record = std::make_unique<TFSMstream>();
    record->Name = stem;
    record->FileDate = FileDateToDateTime(path);
    record->Contents = std::make_shared<std::vector<uint8_t>>(ReadWholeFile(path));
    record->Size = static_cast<int32_t>(record->Contents->size());
    record->RefCount = 0;
    db_.FSMLibrary().Store(std::move(record));
    fsmFileName = stem;
    return TFSMFileCode::Ready;
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseLoadFSMStreamFromFile));
  }
}

bool TCircuitFileCodec::Read_SetupAuxData_MSF(TDigitComp& block, int version, const std::string& fsmFileName,
                                              const std::string& folder) {
  std::string name = fsmFileName;
  TFSMFileCode s = TFSMFileCode::Ready;
  try {
    // Files up to code 2 only name their state-machine file, so it is fetched from the folder into
    // the library. Later files carry the contents, and the lookup below is enough.
    if (version <= 2) s = LoadFSMStreamFromFile(folder, name);
    if (s == TFSMFileCode::Ready) {
      TFSMstream* entry = db_.FSMLibrary().Lookup(name);
      if (!entry) {
        s = TFSMFileCode::NotInCircuit;
      } else {
        auto record = std::make_unique<TFSMBlockData>();
        record->Interpreter = std::make_unique<gant::TStateMachineInterpreter>();
        // This shared pointer keeps the bytes alive while the span looks at them during the load.
        const std::shared_ptr<std::vector<uint8_t>> contents = entry->Contents;
        const std::span<const uint8_t> image =
            contents ? std::span<const uint8_t>(*contents) : std::span<const uint8_t>();
        s = FSMFileCodeOfLoad(record->Interpreter->LoadFromStream(image, entry->Name, gant::TLoadScope::Whole));
        if (s == TFSMFileCode::Ready) {
          // The reference is counted only after the interpreter has accepted the contents, so a
          // failed load leaves the count unchanged.
          db_.FSMLibrary().AddRef(entry->Name);
          block.AuxData = std::move(record);
        }
      }
    }
  } catch (const std::exception&) {
    // A more precise code that was set before the exception is kept; only an unexplained failure
    // becomes Failed.
    if (s == TFSMFileCode::Ready) s = TFSMFileCode::Failed;
  }
  if (s != TFSMFileCode::Ready) {
    db_.Events().FSMMessage(s, name);
    return false;
  }
  return true;
}

// Reports refused values by returning false and a broken stream by throwing. ReadCircuitBody and
// ReadCircuitImage clear the circuit in either case. The order of the reads is the file layout
// itself, so no step may be moved or left out for its version.
bool TCircuitFileCodec::ReadZLKObject(TDigitComp& o, TStreamReader& r, std::string& fsmFileName, int v) {
  try {
    fsmFileName.clear();
    int64_t id = 0;
    if (v <= 2)
      id = TBasicObject::ConvertOld32BitID(r.Int32());
    else if (v <= 8)
      id = TBasicObject::ConvertOldID(r.Int64());
    else
      id = r.Int64();
    if (v <= 10) r.Skip(4);
    int kind = 0;
    // The kind has no field of its own; it is taken out of the identifier and steers the
    // version-dependent fields below.
    if (!TBasicObject::GetKindOfID(id, kind)) return false;
    if (kind == kindVEX8 && v < 6) return false;
    // Only an object identifier may name an object.
    if (id < 0 || (id & (kNetMemberPinMask | kObjectMarker)) != kObjectMarker) return false;
    o.ID = id;
    o.Kind = static_cast<uint8_t>(kind);
    o.PinTable = db_.PinTables().GetPinTable(kind);
    o.PinCount = db_.GetPinCount(o);
    o.NodeDegree = -1;
    const bool node = o.IsNode();
    // Before code 10 this word is present for every kind: a node's degree, or for others the last
    // link slot, used further down. From 10 on only nodes have a word here.
    int32_t slotWord = -1;
    if (v < 10) {
      slotWord = r.Int32();
      if (node) o.NodeDegree = slotWord;
    } else if (node) {
      o.NodeDegree = r.Int32();
    }
    if (node && (o.NodeDegree < 0 || o.NodeDegree > 4)) return false;
    if (v <= 2) r.Skip(4);
    int32_t orientation = r.Int32();
    // In the oldest files only the low byte is the orientation. Later the whole word counts, so
    // 260 is refused there, where masking would turn it into 4.
    if (v <= 2) orientation &= 0xFF;
    if (orientation < 0 || orientation > 7) return false;
    o.Orientation = static_cast<uint8_t>(orientation);
    o.P1.X = r.Int32();
    o.P1.Y = r.Int32();
    o.P2.X = r.Int32();
    o.P2.Y = r.Int32();
    // Must come before the bounds and pin positions are worked out, because they rely on points
    // within the coordinate limit.
    if (!ShapeValid(o)) return false;
    o.Nets.clear();
    if (v >= 9) {
      o.BusFormat.Width = r.Int16();
      o.BusFormat.LowestIndex = r.Int16();
      o.BusFormat.LabelPosition = r.Int16();
      o.BusFormat.LabelFlags = r.Int16();
    } else if (kind == kindWire) {
      o.BusFormat = {1, 0, 0, -1};
    } else {
      o.BusFormat = {-1, -1, 0, -1};
    }
    if (kind == kindBus && !BusFormatValid(o.BusFormat)) return false;
    if (v <= 2) r.Skip(16);
    o.SegmentSet = nullptr;

    if (v >= 9) {
      o.Name = r.Text();
    } else {
      std::string name = r.ShortText();
      if (v <= 5) {
        // Blanks and control characters around old names go; a leading
        // slash marked an overlined name.
        const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
        while (!name.empty() && blank(name.back())) name.pop_back();
        size_t first = 0;
        while (first < name.size() && blank(name[first])) ++first;
        name.erase(0, first);
        // The trimming above has to come first, so that the slash is the first character: " /RESET
        // " becomes "!RESET".
        if (!name.empty() && (name[0] == '/' || name[0] == '\\')) name[0] = '!';
      }
      if (v <= 2 && kind == kindFSM) {
        // Here the component's name doubles as its file name: "ctl.fsm" is kept whole for finding
        // the file, and the component is called "ctl".
        fsmFileName = name;
        name = WithoutExtension(name);
      }
      o.Name = name;
    }

    db_.ClearLinks(o);
    // A slot that the component does not have is dropped without an error. If its partner points
    // back, DropUnpairedLinks removes that end as well.
    const auto store = [&](int64_t slot, int64_t link) {
      if (link != 0 && slot >= 0 && static_cast<uint64_t>(slot) < o.Links.size())
        o.Links[static_cast<size_t>(slot)] = link;
    };
    if (v >= 10) {
      for (;;) {
        const int32_t slot = r.Int32();
        if (slot == -1) break;
        // The link is read even when store discards it, so the stream stays in step.
        store(slot, r.Int64());
      }
    } else if (v >= 3) {
      // Nodes store five links, slots 0 to 4; other kinds store as many as the word read earlier
      // says, with -1 for none. The 64-bit type keeps last + 1 from overflowing.
      const int64_t last = node ? 4 : slotWord;
      // With a last slot of 2 there must be three links, so 24 bytes must remain.
      if (last < -1 || static_cast<uint64_t>(last + 1) > r.Remaining() / 8) Damaged("Wrong count of links");
      for (int64_t slot = 0; slot <= last; ++slot) {
        const int64_t link = r.Int64();
        store(slot, v <= 8 ? TBasicObject::ConvertOldID(link) : link);
      }
    } else {
      // The oldest files hold 31 link fields for every object. All are read, and those beyond the
      // component's own slots are dropped by store.
      for (int slot = 0; slot < 31; ++slot) store(slot, TBasicObject::ConvertOld32BitID(r.Int32()));
    }
    if (v <= 2) r.Skip(16);
    o.Selected = false;
    o.Marked = false;

    if (v >= 4) {
      // A clock has a rate from code 4 on, a board from 5 on. For other kinds no rate is in the
      // file and the index becomes -1.
      const bool hasRate = kind == kindClock || (v >= 5 && kind == kindVEX8);
      o.ClockRateIndex = hasRate ? r.Int32() : -1;
      o.InitialValue = r.Int32();
      if (hasRate && v <= 8) {
        // Rows of the old clock table.
        if (o.ClockRateIndex < 0 || o.ClockRateIndex > 72) return false;
        // The old row number is turned into a row of the current table. It was checked just
        // before, because it is used as an array index.
        o.ClockRateIndex = OldClockRates[o.ClockRateIndex];
      }
    } else {
      // Files without the fields take what a new component gets, already
      // a row of the current table.
      o.ClockRateIndex = db_.DefaultClockRateIndex(o);
      o.InitialValue = db_.DefaultInitialValue(o);
    }
    // Applies to every version, so it also covers values that were read directly from newer files.
    if ((kind == kindClock || kind == kindVEX8) && (o.ClockRateIndex < 0 || o.ClockRateIndex > 270)) return false;

    if (v >= 8) ReadInputVectors(r, v, o.InputVectors);
    if (v >= 10) ReadPinAssignments(r, o.PinAssignments);
    // These fields are not in the file and start from their empty state. The data of the kind is
    // attached by ReadCircuitBody after this method returns.
    o.ExportIndexes = {-1, -1, -1};
    o.ObservedIndex = -1;
    o.LabelRect = {-1, 0, 0, 0};
    o.AuxData.reset();
    o.Firmware.reset();
    // From code 3 on the file name follows the other fields; the oldest files have it in the
    // component's name.
    if (v >= 3 && kind == kindFSM) fsmFileName = v >= 9 ? r.Text() : r.ShortText();
    db_.UpdateBoundingRect(o);
    return true;
  } catch (...) {
    RethrowTraced(TTraceSite::CircuitDatabaseReadZLKObject);
  }
}

namespace {

// The nets that files up to version 8 carried; read and dropped.
void SkipOldNets(TStreamReader& r, int version) {
  const size_t idSize = version <= 2 ? 4 : 8;
  // The smallest net has four 32-bit words and one identifier, the last word being the count of
  // members.
  const size_t nets = r.Count(16 + idSize, "old nets");
  for (size_t n = 0; n < nets; ++n) {
    r.Skip(4);
    r.Skip(idSize);
    r.Skip(4);
    if (version <= 2) r.Skip(4);
    r.Skip(4);
    const size_t members = r.Count(idSize, "old net members");
    // The product cannot overflow, because Count has limited members to what the remaining bytes
    // can hold.
    r.Skip(members * idSize);
  }
}

}  // namespace

// A link counts as paired when the slot it names points back: if slot 2 of a leads to pin 1 of b,
// then slot 1 of b must hold a with pin 2. Anything else is set to zero, and the number of dropped
// links is returned.
int TCircuitFileCodec::DropUnpairedLinks() {
  // A paired link's partner is paired too, so dropping the unpaired ones
  // leaves every other link as it was.  Identifiers are unique once the
  // reader has renamed repeated ones, so one table of every object answers
  // each link without a search; a repeated identifier falls back to it.
  TIdTable<TDigitComp*> table;
  table.Start(static_cast<size_t>(db_.ItemCount()));
  bool unique = true;
  for (int i = 0; i < db_.ItemCount() && unique; ++i) {
    TDigitComp* o = db_.ItemAt(i);
    // Add returns an earlier holder of the identifier, if there is one. The loop then stops, and
    // the lookups go through FindObjectByID.
    unique = table.Add(o->ID, o) == nullptr;
  }
  auto find = [&](int64_t link) -> const TDigitComp* {
    return unique ? table.Find(TBasicObject::ObjectIDOf(link)) : db_.FindObjectByID(TBasicObject::ObjectIDOf(link));
  };
  int dropped = 0;
  for (int i = 0; i < db_.ItemCount(); ++i) {
    TDigitComp& a = *db_.ItemAt(i);
    for (size_t slot = 0; slot < a.Links.size(); ++slot) {
      const int64_t link = a.Links[slot];
      if (link == 0) continue;
      const TDigitComp* b = find(link);
      const int32_t pin = TBasicObject::GetPinOfID(link);
      // The pin comes from the file, so it is checked against the partner's slots before it is
      // used as an index.
      bool paired = b && pin >= 0 && static_cast<size_t>(pin) < b->Links.size();
      if (paired) {
        const int64_t back = b->Links[static_cast<size_t>(pin)];
        paired = TBasicObject::ObjectIDOf(back) == a.ID && TBasicObject::GetPinOfID(back) == static_cast<int32_t>(slot);
      }
      if (!paired) {
        a.Links[slot] = 0;
        ++dropped;
      }
    }
  }
  return dropped;
}

bool TCircuitFileCodec::ReadCircuitBody(std::span<const uint8_t> image, const std::string& folder) {
  TStreamReader r(image);
  // An image too short for the header field is no circuit file, and the reader is not asked for
  // bytes that are missing.
  const int v = image.size() < kShortTextSize ? kNotACircuitFile : CheckCircuitFileVersion(r.RawShortText());
  if (v == kNotACircuitFile || v == kUnknownCircuitVersion) {
    fileErrorDetail_ = v == kNotACircuitFile ? "Not a circuit file" : "Unknown version";
    ErrorBeep(db_.CircuitHost());
    db_.CircuitHost().MessageBox(v == kNotACircuitFile ? kMsgNotACircuitFile : kMsgUnknownVersion, "Error",
                                 platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  db_.SetPaperFormatCode(r.Int32());
  if (v <= 2) r.Skip(4);
  fileRepairs_.clear();
  // Zoom is stored from code 12 on; older files take the host's default. So does a value outside 1
  // to 9, which is also noted as a repair.
  db_.Zoom = v >= 12 ? r.Int32() : db_.CircuitHost().Options().DefaultZoomLevel;
  if (db_.Zoom < 1 || db_.Zoom > 9) {
    db_.Zoom = db_.CircuitHost().Options().DefaultZoomLevel;
    NoteRepair(fileRepairs_, "zoom");
  }

  if (v >= 3) {
    // The minimum is larger for older files because their names fill a fixed field.
    const size_t files = r.Count(v >= 9 ? 16 : 44, "state-machine files");
    for (size_t i = 0; i < files; ++i) {
      auto record = std::make_unique<TFSMstream>();
      ReadFSMstreamFrom(r, v, *record);
      // The first file of a name is kept. A later one has been read by then, so the stream is in
      // step when it is dropped.
      if (!db_.FSMLibrary().Lookup(record->Name)) db_.FSMLibrary().Store(std::move(record));
    }
    r.Skip(4);
  }

  db_.TrackOrder().Clear();
  db_.TrackOrder().Name.clear();
  if (v >= 4) {
    if (v >= 9) db_.TrackOrder().Name = r.Text();
    // Before code 9 a track has no zoom word, which makes it 16 bytes and not 20; it then gets the
    // value 1.
    const size_t tracks = r.Count(v >= 9 ? 20 : 16, "tracks");
    int fixed = 0;
    for (size_t i = 0; i < tracks; ++i) {
      TTrackOrderRecord t;
      const int64_t id = r.Int64();
      t.ObjectID = static_cast<uint64_t>(v >= 9 ? id : TBasicObject::ConvertOldID(id));
      t.MaskLow = static_cast<uint32_t>(r.Int32());
      t.MaskHigh = static_cast<uint32_t>(r.Int32());
      t.ZoomAndFlags = v >= 9 ? static_cast<uint32_t>(r.Int32()) : 1;
      if (FixTrackOrderZoom(t.ZoomAndFlags)) ++fixed;
      db_.TrackOrder().Add(t);
    }
    if (fixed > 0) {
      char text[96];
      std::snprintf(text, sizeof text, "Wrong Vertical Zoom value: fixed to \"2\" on %d entries!", fixed);
      db_.CircuitHost().MessageBox(text, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
    }
  }
  if (v >= 10)
    ReadBoardCode(r, db_.FPGABoard);
  else
    db_.FPGABoard = 0;

  const size_t count = r.Count(24, "objects");
  // The program writes objects in identifier order, so while identifiers
  // only grow no set is needed; the first one out of order starts it.
  std::vector<int64_t> seenInOrder;
  std::unordered_set<int64_t> ids;
  // Says whether an identifier appears for the first time. For 5, 9, 12 the list just grows. A 7
  // after them, or a second 12, moves all three into the set, and from there on the set decides.
  auto firstOfItsID = [&](int64_t id) {
    if (ids.empty()) {
      if (seenInOrder.empty() || id > seenInOrder.back()) {
        seenInOrder.push_back(id);
        return true;
      }
      // The set is still empty here, so this runs once; afterwards ids is no longer empty and the
      // first branch is closed.
      ids.reserve(count);
      ids.insert(seenInOrder.begin(), seenInOrder.end());
      seenInOrder = {};
    }
    return ids.insert(id).second;
  };
  int64_t highest = 0;
  bool failed = false;
  // Objects whose identifier an earlier object already has: they get a new
  // identifier once the highest of the file is known, and lose their links.
  std::vector<std::unique_ptr<TDigitComp>> renamed;
  for (size_t i = 0; i < count && !failed; ++i) {
    auto o = std::make_unique<TDigitComp>();
    std::string fsmFileName;
    if (!ReadZLKObject(*o, r, fsmFileName, v)) {
      fileErrorDetail_ = "Object " + std::to_string(i + 1) + ": unknown kind, or wrong orientation or points";
      failed = true;
      break;
    }
    // Noted before the object is set up, because o is moved away further down.
    const bool duplicate = !firstOfItsID(o->ID);
    bool ok = true;
    // Data of the kind follows directly after the object in the stream, in the order
    // WriteKindBlock uses. Kinds in the default branch have none.
    switch (o->Kind) {
      case kindVEX8: {
        TVEX8FirmWare firmware;
        ReadVEX8FirmWareFrom(r, v, firmware);
        ok = Read_SetupAuxData_VEX8(*o, firmware);
        break;
      }
      case kindTimer:
        ok = Read_SetupAuxData_IntTimer(r, *o);
        break;
      case kindTextBox:
        ok = Read_SetupAuxData_TextBox(r, *o, v);
        break;
      case kindFSM:
        ok = Read_SetupAuxData_MSF(*o, v, fsmFileName, folder);
        break;
      default:
        ok = !HasSlotRecord(o->Kind) || Read_SetupAuxData_Slots(*o);
        break;
    }
    if (!ok) {
      fileErrorDetail_ = "Object " + std::to_string(i + 1) + ": its data cannot be set up";
      failed = true;
      break;
    }
    db_.ComputePinCoords(*o);
    // Only the serial part is compared, because the identifier also holds the kind, which would
    // otherwise influence the order. Repeated identifiers take part as well.
    if ((o->ID & kSerialMask) > (highest & kSerialMask)) highest = o->ID;
    if (duplicate)
      renamed.push_back(std::move(o));
    else
      db_.AddItem(std::move(o));
  }
  if (!failed) {
    // New identifiers continue above the highest serial of the file.
    if (highest != 0) db_.SetIDCounter(highest);
    // The counter already stands at the file's highest serial, so NewID does not hand out an
    // identifier that another object has.
    for (auto& o : renamed) {
      try {
        o->ID = db_.NewID(o->Kind);
      } catch (const std::overflow_error&) {
        Damaged("No identifier left for a repeated identifier");
      }
      // Links elsewhere that name the old identifier mean the object that kept it, so this one
      // starts unconnected.
      db_.ClearLinks(*o);
      db_.AddItem(std::move(o));
    }
    if (!renamed.empty()) NoteRepair(fileRepairs_, "duplicate identifier");
    // Waits until the objects are read, because the files come in with a count of zero and only
    // their blocks raise it.
    db_.FSMLibrary().Purge();
    if (v <= 8) SkipOldNets(r, v);
    // Runs after the renaming, when every object is in the list, since a partner may stand later
    // in the file than the link to it.
    if (DropUnpairedLinks() > 0) NoteRepair(fileRepairs_, "unpaired link");
    if (!fileRepairs_.empty()) {
      std::string text = "Wrong values have been replaced by safe defaults:";
      for (size_t k = 0; k < fileRepairs_.size(); ++k) text += (k == 0 ? " " : ", ") + fileRepairs_[k];
      db_.CircuitHost().MessageBox(text, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
      fileRepairs_.clear();
    }
    return true;
  }
  // Objects read before the failure are removed too, so no part of the file stays. The detail text
  // set above is kept.
  db_.ClearCircuitAndNetlist();
  ErrorBeep(db_.CircuitHost());
  db_.CircuitHost().MessageBox(kMsgDecodingError, "Error", platform::MB_OK | platform::MB_ICONERROR);
  return false;
}

bool TCircuitFileCodec::ReadCircuitImage(std::span<const uint8_t> image, const std::string& folder) {
  // The former circuit is dropped before anything is checked, so a refused file also leaves an
  // empty circuit.
  db_.ClearCircuitAndNetlist();
  fileErrorDetail_.clear();
  bool result = false;
  try {
    result = ReadCircuitBody(image, folder);
  } catch (const ECircuitFileError& e) {
    // A damaged file: nothing of it stays.
    fileErrorDetail_ = e.what();
    db_.ClearCircuitAndNetlist();
    ErrorBeep(db_.CircuitHost());
    db_.CircuitHost().MessageBox(kMsgDecodingError, "Error", platform::MB_OK | platform::MB_ICONERROR);
    result = false;
  } catch (...) {
    // Errors other than a damaged file also leave a consistent empty circuit, and then go on to
    // the caller unchanged.
    db_.ClearCircuitAndNetlist();
    db_.RebuildChains();
    db_.RebuildNetsAndRenumber();
    throw;
  }
  // Runs for success and refusal alike, so that chains and nets match whatever the circuit now
  // holds.
  db_.RebuildChains();
  db_.RebuildNetsAndRenumber();
  return result;
}

// --- The database's file entry points -----------------------------------------------------

bool TCircuitDatabase::WriteData(const std::string& fullFileName) {
  std::vector<uint8_t> image;
  // The whole image is built in memory first, so an error while encoding happens before the disk
  // is touched.
  fileCodec_->WriteCircuitImage(image);
  // A failed save leaves the previous file as it was.
  platform::TSaveFailure failure;
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (!platform::ReplaceFileAtomically(fullFileName, bytes, &failure))
    throw std::runtime_error("Cannot save the file \"" + fullFileName + "\": " + platform::SaveFailureReason(failure) +
                             ".");
  return true;
}

bool TCircuitDatabase::ReadData(const std::string& fullFileName) {
  // As in ReadCircuitImage, the old circuit is gone even when the file turns out to be unreadable.
  ClearCircuitAndNetlist();
  // What is no circuit file (a folder, a FIFO, a device, a file far larger
  // than any circuit) is refused before a byte is read.
  std::string bytes, reason;
  if (!platform::ReadRegularFile(fullFileName, kMaxCircuitFileBytes, kCircuitFileKind, bytes, reason)) {
    // ReadCircuitImage does these rebuilds for files it gets to see; here it is not reached, so
    // the emptied circuit needs them directly.
    RebuildChains();
    RebuildNetsAndRenumber();
    return false;
  }
  const std::span<const uint8_t> image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const std::filesystem::path path(fullFileName);
  // The circuit's own folder is passed along because the oldest files look there for their
  // state-machine files. A bare file name gives the current folder.
  return fileCodec_->ReadCircuitImage(image, path.has_parent_path() ? path.parent_path().string() : std::string("."));
}

}  // namespace zelk
