#include "TracedError.h"

#include <exception>

namespace platform {

std::string WithTrace(std::string_view trace, std::string_view message) {
  std::string text(trace);
  text += "\r\n";
  text += message;
  return text;
}

void RethrowWithTrace(std::string_view trace) {
  try {
    throw;
  } catch (const std::exception& e) {
    throw TracedError(WithTrace(trace, e.what()));
  } catch (...) {
    throw TracedError(WithTrace(trace, "Unknown exception"));
  }
}

}  // namespace platform
