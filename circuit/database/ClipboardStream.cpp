// The clipboard stream: the selected objects as object records of the
// circuit file (always in the current layout), each followed by the block of
// its kind; reading one fills the paste group.  Copy, paste and Duplicate
// all go through the database's file codec.

#include <memory>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitFile.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/CircuitFileCodec.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

// Carries circuit objects through a byte stream for copy, paste and Duplicate. Writing puts the
// number of selected objects that are not nodes, then each object's record with the block of its
// kind. Reading takes them back in the same order and hands each object to the database's paste
// group. The reader chooses a block by the kind it has just read, so both halves must change
// together. A state-machine block travels with its file, which is checked against the library on
// paste. One refused object empties the paste group again.
void TCircuitFileCodec::WriteSelectionToStream(std::vector<uint8_t>& stream) {
  try {
    TStreamWriter w(stream);
    // Nodes are not copied: the paste makes them anew.
    int32_t count = 0;
    // The count stands before the records, so it needs a pass of its own. Its test must stay the
    // exact opposite of the skip in the second loop, or the reader would expect the wrong number
    // of records.
    for (int i = 0; i < db_.ItemCount(); ++i) {
      const TDigitComp& o = *db_.ItemAt(i);
      if (o.Selected && !o.IsNode()) ++count;
    }
    w.Int32(count);
    for (int i = 0; i < db_.ItemCount(); ++i) {
      TDigitComp& o = *db_.ItemAt(i);
      if (!o.Selected || o.IsNode()) continue;
      WriteZLKObject(w, o, true);
      if (o.Kind == kindFSM) {
        // The block carries its state-machine file along.
        const TFSMstream* entry = o.AuxData ? db_.FSMLibrary().Lookup(o.AuxData->LibraryName()) : nullptr;
        // A block whose file the library does not know still writes all its fields: an empty name,
        // date 0 and a byte count of 0. The stream stays in step, and Paste_SetupAuxData_MSF
        // refuses such a block for want of contents.
        w.Text(entry ? entry->Name : std::string());
        w.Double(entry ? entry->FileDate : 0);
        const std::vector<uint8_t>* contents = entry ? entry->Contents.get() : nullptr;
        w.Int32(contents ? static_cast<int32_t>(contents->size()) : 0);
        if (contents) w.Bytes(contents->data(), contents->size());
      } else {
        WriteKindBlock(w, o);
      }
    }
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseWriteSelectionToStream));
  }
}

// The result is 0 whenever it returns; a failure leaves as an exception with the trace text added.
int TCircuitFileCodec::SaveSelectionToClipboard() {
  try {
    std::vector<uint8_t> stream;
    WriteSelectionToStream(stream);
    DoCopyToClipboard(&stream);
    return 0;
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseSaveSelectionToClipboard));
  }
}

void TCircuitFileCodec::SaveCircuitImageToClipboard() {
  try {
    DoCopyToClipboard(nullptr);
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseSaveCircuitImageToClipboard));
  }
}

bool TCircuitFileCodec::Paste_SetupAuxData_VEX8(TDigitComp& board, const TVEX8FirmWare& firmware) {
  try {
    // The window comes when the paste is placed; the copy's floating
    // windows get default places.
    board.AuxData.reset();
    board.Firmware = std::make_unique<TVEX8FirmWare>(firmware);
    board.Firmware->Placement = TVEX8WindowsPlacement{};
    return true;
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabasePasteSetupAuxDataVEX8));
  }
}

// Gives false for a file without contents, for a clash with the library, or when the header does
// not load. The block's own record is replaced as the last step, so a refusal leaves it as it was.
bool TCircuitFileCodec::Paste_SetupAuxData_MSF(TDigitComp& block, const TFSMstream& file) {
  try {
    const TFSMstream* entry = db_.FSMLibrary().Lookup(file.Name);
    if (!file.Contents || file.Contents->empty()) return false;
    // A name new to the library passes. For a known name, date and size stand for the contents,
    // which are not compared: 1200 bytes against 1180 under one name is reported as a conflict and
    // refused.
    if (entry && (entry->FileDate != file.FileDate || entry->Size != file.Size)) {
      db_.Events().FSMConflict({true, file.Name, file.FileDate, file.Size, entry->FileDate, entry->Size});
      return false;
    }
    // The block keeps its own copy of the file until the paste is
    // placed; the header is enough to draw it.
    auto record = std::make_unique<TFSMBlockData>();
    record->FileCopy = std::make_unique<TFSMstream>(file);
    record->Interpreter = std::make_unique<gant::TStateMachineInterpreter>();
    if (record->Interpreter->LoadFromStream(*file.Contents, file.Name, gant::TLoadScope::HeaderOnly) !=
        gant::TLoadResult::Ok)
      return false;
    block.AuxData = std::move(record);
    return true;
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabasePasteSetupAuxDataMSF));
  }
}

bool TCircuitFileCodec::ReadObjectsFromStream(std::span<const uint8_t> stream, TGridRect& rect, int& count) {
  try {
    TStreamReader r(stream);
    r.Rewind();
    // Fewer than four bytes count as an empty stream; reading the number anyway would throw
    // ECircuitFileError.
    count = r.Remaining() >= 4 ? r.Int32() : 0;
    if (count <= 0) return false;
    db_.ClearPasteGroup();
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
      auto o = std::make_unique<TDigitComp>();
      std::string unused;
      ok = ReadZLKObject(*o, r, unused, kCircuitFileVersion);
      if (!ok) break;
      // Each case must consume the whole block that the writer put after a record of this kind, as
      // the next record starts right behind it.
      switch (o->Kind) {
        case kindFSM: {
          TFSMstream file;
          ReadFSMstreamFrom(r, kCircuitFileVersion, file);
          ok = Paste_SetupAuxData_MSF(*o, file);
          break;
        }
        case kindVEX8: {
          TVEX8FirmWare firmware;
          ReadVEX8FirmWareFrom(r, kCircuitFileVersion, firmware);
          ok = Paste_SetupAuxData_VEX8(*o, firmware);
          break;
        }
        case kindTimer:
          ok = Read_SetupAuxData_IntTimer(r, *o);
          break;
        case kindTextBox:
          ok = Read_SetupAuxData_TextBox(r, *o, kCircuitFileVersion);
          break;
        default:
          // Slot kinds have no block in the stream: their setup gets the object alone, without the
          // reader.
          if (HasSlotRecord(o->Kind)) ok = Read_SetupAuxData_Slots(*o);
          break;
      }
      if (!ok) break;
      // The coordinates are computed while this function still owns the object; after the move
      // below, o is null.
      db_.ComputePinCoords(*o);
      db_.AddPasteItem(std::move(o));
    }
    if (ok) return db_.GetBoundingRect(TObjectScope::PasteGroup, rect);
    db_.ClearPasteGroup();
    return false;
  } catch (...) {
    // Objects read before the exception are already in the group and must not stay there as half a
    // paste.
    db_.ClearPasteGroup();
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseReadObjectsFromStream));
  }
}

bool TCircuitFileCodec::ReadObjectsFromClipBoard(TGridRect& rect, int& count) {
  try {
    std::vector<uint8_t> stream;
    DoPasteFromClipboard(stream);
    return ReadObjectsFromStream(stream, rect, count);
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseReadObjectsFromClipBoard));
  }
}

// Copies through a stream in memory, so a duplicate is built by the same steps as a paste while
// the clipboard keeps its contents. Without a selection, rect and count stay untouched.
bool TCircuitFileCodec::DuplicatePasteSelection(TGridRect& rect, int& count) {
  try {
    if (db_.SelectionCount() == 0) return false;
    std::vector<uint8_t> stream;
    WriteSelectionToStream(stream);
    return ReadObjectsFromStream(stream, rect, count);
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseDuplicatePasteSelection));
  }
}

void TCircuitFileCodec::DoCopyToClipboard(std::vector<uint8_t>* stream) { db_.Events().CopyToClipboard(stream); }

void TCircuitFileCodec::DoPasteFromClipboard(std::vector<uint8_t>& stream) { db_.Events().PasteFromClipboard(stream); }

}  // namespace zelk
