#pragma once
// Failures carry their call path: each method that can fail puts its trace
// name ("TCircuitDatabase.GlobalErrorCheck") and CR LF in front of the message
// and raises it again, so the dialog at the top shows where it happened.

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class ETracedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Call only inside a catch block: rethrows the exception being handled as a
// ETracedError whose message is Trace + CR LF + the original message.
[[noreturn]] void RethrowWithTrace(std::string_view trace);

// Trace + CR LF + Message.
std::string WithTrace(std::string_view trace, std::string_view message);

// As RethrowWithTrace, but an exception of one of the Kept types is raised
// again as that type (so callers can still tell a file error from the rest).
// Each Kept type must be constructible from the message text.
template <class Kept, class... More>
[[noreturn]] void RethrowWithTraceKeeping(std::string_view trace) {
  try {
    throw;
  } catch (const Kept& e) {
    throw Kept(WithTrace(trace, e.what()));
  } catch (...) {
    if constexpr (sizeof...(More) > 0) {
      RethrowWithTraceKeeping<More...>(trace);
    } else {
      RethrowWithTrace(trace);
    }
  }
}

}  // namespace platform
