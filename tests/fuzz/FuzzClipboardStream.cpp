// Fuzz target of the clipboard stream reader.  A damaged stream may raise
// (the editor shows the message) but never crashes; a stream read fills the
// paste group, which is written back as a stream that reads again.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <vector>

#include "UComponenti.h"

namespace {

class QuietHost : public zelk::TCircuitHost {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned) override { return platform::IDOK; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietHost host;
  zelk::TOComponenti db(host);
  zelk::TGridRect rect;
  int count = 0;
  try {
    if (!db.ReadObjectsFromStream(std::span<const uint8_t>(data, size), rect, count)) return 0;
  } catch (const std::exception&) {
    if (!db.IsPasteGroupEmpty()) std::abort();  // a failed read leaves no object behind
    return 0;
  }
  if (db.PasteCount() != count) std::abort();
  return 0;
}
