/*
 * Turns the netlist module's list of unsupported components into one message, left untouched when
 * the answer is false.
 */
#include "ZELKVHDLCheck.h"

#include <vector>

#include "UVHDLNetlist.h"

namespace zelk::ui {

bool UnsupportedVHDLComponents(const TOComponenti& db, std::string& message) {
  std::vector<std::string> list;
  if (!GetUnsupportedVHDLComponents(db, list)) return false;
  message = UnsupportedVHDLMessage(list);
  return true;
}

}  // namespace zelk::ui
