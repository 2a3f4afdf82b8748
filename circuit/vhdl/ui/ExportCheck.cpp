#include "circuit/vhdl/ui/ExportCheck.h"

#if defined(ZELK_HAVE_VHDL)
#include <vector>

#include "circuit/vhdl/VHDLNetlist.h"
#endif

namespace zelk::ui {

bool UnsupportedVHDLComponents(const TCircuitDatabase& db, std::string& message) {
#if defined(ZELK_HAVE_VHDL)
  std::vector<std::string> list;
  if (!GetUnsupportedVHDLComponents(db, list)) return false;
  message = UnsupportedVHDLMessage(list);
  return true;
#else
  // Built without the VHDL export: there is nothing to export to.
  (void)db;
  message.clear();
  return false;
#endif
}

}  // namespace zelk::ui
