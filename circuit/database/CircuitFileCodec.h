#pragma once
// The circuit file and the clipboard stream of one database.  It writes the
// current file version and reads every accepted version with the old
// conversions (CircuitFile.cpp), and writes the selection as a clipboard
// stream and reads one into the paste group (ClipboardStream.cpp).
//
// It guards the all-or-nothing rule of a read: a refused or damaged file
// leaves an empty circuit and says why in FileErrorDetail; values with a safe
// default are repaired and reported in one warning.  It works through the
// database's public interface; the database owns one (FileCodec()), whose
// FileErrorDetail tools and logs ask.  A codec made on demand keeps its own.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "circuit/database/ModesAndResults.h"
#include "circuit/database/ObjectRecord.h"
#include "circuit/database/StateMachineLibrary.h"
#include "circuit/records/InputVectors.h"

namespace zelk {

class TCircuitDatabase;
class TStreamReader;
class TStreamWriter;

class TCircuitFileCodec {
 public:
  explicit TCircuitFileCodec(TCircuitDatabase& db) : db_(db) {}
  TCircuitFileCodec(const TCircuitFileCodec&) = delete;
  TCircuitFileCodec& operator=(const TCircuitFileCodec&) = delete;

  // --- Circuit file --------------------------------------------------------------------
  // Version code of a file header: 13 current .. 0, kUnknownCircuitVersion
  // (-1) or kNotACircuitFile (-2).
  static int CheckCircuitFileVersion(const std::string& header);
  // The whole file of the circuit in the current version.
  void WriteCircuitImage(std::vector<uint8_t>& image);
  // Replaces the circuit by the file in Image; Folder holds the state-machine
  // files that old files name.  False after a refusal has been reported.
  bool ReadCircuitImage(std::span<const uint8_t> image, const std::string& folder);
  // Why the last read refused its file (for tools and logs; empty after success).
  const std::string& FileErrorDetail() const { return fileErrorDetail_; }

  // One object record (the clipboard layout when Clipboard) and the
  // firmware, timer or text box block that follows the record of those kinds.
  void WriteZLKObject(TStreamWriter& stream, TDigitComp& object, bool clipboard);
  bool ReadZLKObject(TDigitComp& object, TStreamReader& stream, std::string& fsmFileName, int version);
  void WriteKindBlock(TStreamWriter& stream, TDigitComp& object);

  // --- Clipboard stream ----------------------------------------------------------------
  // The selected objects but nodes, each with the block of its kind.
  void WriteSelectionToStream(std::vector<uint8_t>& stream);
  int SaveSelectionToClipboard();
  // The clipboard gets the picture of the whole circuit (no stream).
  void SaveCircuitImageToClipboard();
  // Fills the paste group from the stream; false (an empty paste group) when
  // the stream holds nothing or an object cannot be set up.
  bool ReadObjectsFromStream(std::span<const uint8_t> stream, TGridRect& rect, int& count);
  bool ReadObjectsFromClipBoard(TGridRect& rect, int& count);
  bool DuplicatePasteSelection(TGridRect& rect, int& count);

 private:
  // The body of a read: false after a reported refusal.
  bool ReadCircuitBody(std::span<const uint8_t> image, const std::string& folder);
  // Drops every link that names no existing pin or whose pin does not link
  // back; the count dropped.
  int DropUnpairedLinks();

  void ReadFSMstreamFrom(TStreamReader& stream, int version, TFSMstream& record);
  void ReadVEX8FirmWareFrom(TStreamReader& stream, int version, TVEX8FirmWare& firmware);
  void WriteVEX8FirmWareTo(TStreamWriter& stream, TDigitComp& board);
  void WriteIntTimerData(TStreamWriter& stream, const TDigitComp& timer);
  bool Read_SetupAuxData_IntTimer(TStreamReader& stream, TDigitComp& timer);
  void WriteTextBoxData(TStreamWriter& stream, const TDigitComp& textBox);
  bool Read_SetupAuxData_TextBox(TStreamReader& stream, TDigitComp& textBox, int version);
  void WriteInputVectors(TStreamWriter& stream, const TInputVectorList& list);
  void ReadInputVectors(TStreamReader& stream, int version, TInputVectorList& list);
  void WritePinAssignments(TStreamWriter& stream, const TPinAssignList& list);
  void ReadPinAssignments(TStreamReader& stream, TPinAssignList& list);
  static void WriteBoardCode(TStreamWriter& stream, uint8_t boardIndex);
  static void ReadBoardCode(TStreamReader& stream, uint8_t& boardIndex);
  bool Read_SetupAuxData_MSF(TDigitComp& block, int version, const std::string& fsmFileName, const std::string& folder);
  TFSMFileCode LoadFSMStreamFromFile(const std::string& folder, std::string& fsmFileName);
  bool Read_SetupAuxData_VEX8(TDigitComp& board, const TVEX8FirmWare& firmware);
  bool Read_SetupAuxData_Slots(TDigitComp& object);
  bool Paste_SetupAuxData_VEX8(TDigitComp& board, const TVEX8FirmWare& firmware);
  bool Paste_SetupAuxData_MSF(TDigitComp& block, const TFSMstream& file);
  void DoCopyToClipboard(std::vector<uint8_t>* stream);
  void DoPasteFromClipboard(std::vector<uint8_t>& stream);

  TCircuitDatabase& db_;
  std::string fileErrorDetail_;
  // What the running read repaired with a safe default, for its one warning.
  std::vector<std::string> fileRepairs_;
};

}  // namespace zelk
