// Fuzz target of the clipboard stream reader.  A damaged stream may raise
// (the editor shows the message) but never crashes; a stream read fills the
// paste group, which is written back as a stream that reads again.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <vector>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitFile.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

class TQuietHost : public zelk::TCircuitHost {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned) override { return platform::IDOK; }
};

// The paste group in the clipboard layout: each record, then the block of its
// kind; a state-machine block carries the group's own copy of its file.
std::vector<uint8_t> WritePasteGroup(zelk::TCircuitDatabase& db) {
  std::vector<uint8_t> stream;
  zelk::TStreamWriter w(stream);
  w.Int32(db.PasteCount());
  for (int i = 0; i < db.PasteCount(); ++i) {
    zelk::TDigitComp& o = *db.PasteItemAt(i);
    db.FileCodec().WriteZLKObject(w, o, true);
    if (o.Kind == zelk::kindFSM) {
      const zelk::TFSMBlockData* data = zelk::FSMBlockDataOf(o);
      if (!data || !data->FileCopy || !data->FileCopy->Contents) std::abort();  // the read kept no file
      const zelk::TFSMstream& file = *data->FileCopy;
      w.Text(file.Name);
      w.Double(file.FileDate);
      w.Int32(static_cast<int32_t>(file.Contents->size()));
      w.Bytes(file.Contents->data(), file.Contents->size());
    } else {
      db.FileCodec().WriteKindBlock(w, o);
    }
  }
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQuietHost host;
  zelk::TCircuitDatabase db(host);
  zelk::TGridRect rect;
  int count = 0;
  try {
    if (!db.FileCodec().ReadObjectsFromStream(std::span<const uint8_t>(data, size), rect, count)) return 0;
  } catch (const std::exception&) {
    if (!db.IsPasteGroupEmpty()) std::abort();  // a failed read leaves no object behind
    return 0;
  }
  if (db.PasteCount() != count) std::abort();

  const std::vector<uint8_t> again = WritePasteGroup(db);
  zelk::TCircuitDatabase back(host);
  zelk::TGridRect rectAgain;
  int countAgain = 0;
  try {
    if (!back.FileCodec().ReadObjectsFromStream(again, rectAgain, countAgain)) std::abort();
  } catch (const std::exception&) {
    std::abort();  // what was read once is written so that it reads again
  }
  if (countAgain != count || back.PasteCount() != count || !(rectAgain == rect)) std::abort();
  return 0;
}
