// Fuzz target of the circuit file reader.  Whatever the bytes, the reader
// refuses them or reads a circuit; a circuit it read is saved and read again
// to the very same bytes, and the error check walks it.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ErrorCheck.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

// No user interface; old files find no state-machine file beside them.
class TQuietHost : public zelk::TCircuitHost {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned) override { return platform::IDOK; }
};

constexpr const char* kNoFolder = "/nonexistent-folder-of-the-fuzzer";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQuietHost host;
  zelk::TCircuitDatabase db(host);
  if (!db.FileCodec().ReadCircuitImage(std::span<const uint8_t>(data, size), kNoFolder)) return 0;
  std::vector<uint8_t> first;
  db.FileCodec().WriteCircuitImage(first);
  zelk::TCircuitDatabase again(host);
  if (!again.FileCodec().ReadCircuitImage(first, kNoFolder)) std::abort();  // what was read must read back
  std::vector<uint8_t> second;
  again.FileCodec().WriteCircuitImage(second);
  if (first != second) std::abort();
  int32_t errors = 0, warnings = 0;
  GlobalErrorCheck(again, errors, warnings, -1);
  return 0;
}
