#pragma once
// The global error check of a circuit: nets without a driver, with several
// drivers or driving nothing, floating inputs and boards without a program.
// One walk either reports every issue through the database's check-message
// event or selects the objects of one issue, so both agree on the
// numbering.  It reads the circuit through the database's public interface.

#include <cstdint>

namespace zelk {

class TCircuitDatabase;

// Index < 0: reports every issue; else selects the objects of issue
// Index + 1 and stops there.  The counts cover the issues walked.
void GlobalErrorCheck(TCircuitDatabase& db, int32_t& errors, int32_t& warnings, int32_t index);

}  // namespace zelk
