/*
 * Turns the numbers of running warnings and logic states into fixed texts and names. Each lookup
 * checks its number first and throws ERangeError outside the table, then returns a reference to a
 * string that lives as long as the program. The warning lookups share one index check, while the
 * state name has its own bound.
 */
#include "circuit/simulation/KernelTypes.h"

#include <array>

namespace zelk {

namespace {

// Entries follow the numbers of TRunningError, so a warning added to the enum needs its text at
// the same place here and in kWarningNames, and kRunningErrorCount raised. Too few entries would
// still compile and leave empty strings at the end.
const std::array<std::string, kRunningErrorCount> kWarningTexts = {
    "PRESET and CLEAR signals active at the same time",
    "Invalid CLEAR signal (Unknown or High Z)",
    "Invalid LOAD signal (Unknown or High Z)",
    "Invalid PRESET signal (Unknown or High Z)",
    "Invalid ENABLE signal (Unknown or High Z)",
    "Setup Time violation: input signal has changed too late (with respect to the active clock edge)",
    "Hold Time violation: input signal has changed too early (with respect to the active clock edge)",
    "SET and RESET signals active at the same time.",
    "Invalid UP signal (Unknown or High Z).",
    "One or more invalid Px signals (Unknown or High Z).",
    "One or more invalid control signals (Unknown or High Z).",
    "One or more invalid input signals (Unknown or High Z).",
    "More Outputs active on the same line.\r"
    "All the value are equal (low), this is functional, but\r"
    "really not a good design.",
    "More Outputs active on the same line.\r"
    "All the value are equal (high), this is functional, but\r"
    "really not a good design.",
    "More Outputs active on the same line.\r"
    "The signal are different, this is an error.\r"
    "The value is set to Unknown, and depend from logic used.",
    "More Outputs active on the same line.\r"
    "One or more signal are Unknown, in real life a probable\r"
    "non-deterministic malfunction can occour.",
};

const std::array<std::string, kRunningErrorCount> kWarningNames = {
    "rePR_AND_CL_ACTIVE_TOGETHER",
    "reINVALID_CLEAR",
    "reINVALID_LOAD",
    "reINVALID_PRESET",
    "reINVALID_ENABLE",
    "reTSETUP_VIOLATION",
    "reTHOLD_VIOLATION",
    "reR_AND_S_ACTIVE_TOGETHER",
    "reINVALID_FORWARD",
    "reINVALID_PN",
    "reINVALID_CONTROLS",
    "reINVALID_INPUT",
    "reMORE_LOW_OUTPUTS_TO_NODE",
    "reMORE_HIGH_OUTPUTS_TO_NODE",
    "reMORE_OUTPUTS_TO_NODE",
    "reMORE_UNKNOWN_OUTPUTS_TO_NODE",
};

const std::array<std::string, 5> kStateNames = {"lsLOW", "lsHIGH", "lsHIZ", "lsUNKNOWN", "lsERROR"};

// The test is made on the signed number, because -1 cast first would become a huge index; 0 to 15
// pass and 16 throws.
size_t RunningErrorIndex(int warning) {
  if (warning < 0 || warning >= kRunningErrorCount)
    throw ERangeError("Running warning " + std::to_string(warning) + " out of range");
  return static_cast<size_t>(warning);
}

}  // namespace

const std::string& RunningErrorText(int warning) { return kWarningTexts[RunningErrorIndex(warning)]; }

// The cast to int picks the numbered overload; without it the function would call itself.
const std::string& RunningErrorText(TRunningError warning) { return RunningErrorText(static_cast<int>(warning)); }

const std::string& RunningErrorName(TRunningError warning) {
  return kWarningNames[RunningErrorIndex(static_cast<int>(warning))];
}

// Error, number 4, still has a name here, although InvertValue, NotValue and BufferValue reject it
// through ThrowStateRange.
const std::string& LogicStateName(int state) {
  if (state < 0 || state > LogicStateCode(TLogicState::Error))
    throw ERangeError("Logic state " + std::to_string(state) + " out of range");
  return kStateNames[static_cast<size_t>(state)];
}

void ThrowStateRange(int state) { throw ERangeError("Logic state " + std::to_string(state) + " out of range"); }

}  // namespace zelk
