#pragma once
// The check before a VHDL export, in a unit of its own: the VHDL export's
// headers and the drawing engine's define colour helpers of the same name.

#include <string>

namespace zelk {
class TCircuitDatabase;
}

namespace zelk::ui {

// True when the circuit holds components the VHDL conversion does not
// support; Message is then the warning to show.
bool UnsupportedVHDLComponents(const TCircuitDatabase& db, std::string& message);

}  // namespace zelk::ui
