#pragma once
// Error classes of the track store and the helper that adds a trace line to
// an exception while keeping its class, so callers can still tell a bounds
// error or a full cluster from other failures.

#include <string_view>

#include "TracedError.h"

namespace zelk {

class ELargeListError : public platform::TracedError {
 public:
  using platform::TracedError::TracedError;
};

class EOutOfClusterSpace : public platform::TracedError {
 public:
  using platform::TracedError::TracedError;
};

// Call only inside a catch block: rethrows the exception being handled with
// Trace + CR LF in front of its message.
[[noreturn]] void RethrowTimingTrace(std::string_view trace);

}  // namespace zelk
