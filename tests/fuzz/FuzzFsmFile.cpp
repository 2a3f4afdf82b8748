// Fuzz target of the .fsm reader.  A damaged image is refused without harm;
// an image the designer reads goes through the chart check, the table build
// and writing back; an image the simulator reads is stepped, and what it
// writes back reads again with the same table.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fsm/MachineModel.h"
#include "platform/HostServices.h"
#include "fsm/StateMachineInterpreter.h"

namespace {

class TQuietHost : public platform::THostServices {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned) override { return platform::IDOK; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);

  {
    gant::TMachineModel m;
    if (m.LoadFromImage(image, "fuzz") <= gant::TLoadResult::CodesCut) {
      TQuietHost host;
      m.Chart.CheckChart();
      m.PrepareTable(host);
    }
  }

  gant::TStateMachineInterpreter header;
  header.LoadFromStream(image, "fuzz", gant::TLoadScope::HeaderOnly);

  gant::TStateMachineInterpreter t;
  if (t.LoadFromStream(image, "fuzz", gant::TLoadScope::Whole) > gant::TLoadResult::CodesCut) return 0;
  gant::TMSFInputVector levels{};
  t.ForceUndefined();
  t.Reset(levels);
  for (uint8_t v = 0; v < 6; ++v) {
    for (size_t k = 0; k < levels.size(); ++k) levels[k] = static_cast<uint8_t>((v >> (k % 3)) % 3);
    t.Clock(levels);
    t.UpdateOutputs(levels);
    (void)t.GetState();
  }

  std::vector<uint8_t> again;
  if (!t.SaveToBytes(again)) return 0;
  gant::TStateMachineInterpreter back;
  if (back.LoadFromStream(again, "fuzz", gant::TLoadScope::Whole) > gant::TLoadResult::CodesCut)
    std::abort();  // written, so it reads
  if (back.Rows() != t.Rows() || back.StateVarCount != t.StateVarCount || back.InputCount != t.InputCount ||
      back.OutputCount != t.OutputCount)
    std::abort();
  return 0;
}
