#pragma once
// Error classes of the track store and the helper that adds a trace line to
// an exception while keeping its class, so callers can still tell a bounds
// error or a full cluster from other failures.

#include <string_view>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"

namespace zelk {

class ELargeListError : public platform::ETracedError {
 public:
  using platform::ETracedError::ETracedError;
};

class EOutOfClusterSpace : public platform::ETracedError {
 public:
  using platform::ETracedError::ETracedError;
};

// Call only inside a catch block: rethrows the exception being handled with
// the site's trace text + CR LF in front of its message.
[[noreturn]] void RethrowTimingTrace(TTraceSite site);

}  // namespace zelk
