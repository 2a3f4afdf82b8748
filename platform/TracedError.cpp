/*
 * Joins trace and message text and wraps the exception being handled, so each nested rethrow adds
 * its line on top and the original message stays last.
 */
#include "platform/TracedError.h"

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
    throw ETracedError(WithTrace(trace, e.what()));
  } catch (...) {
    throw ETracedError(WithTrace(trace, "Unknown exception"));
  }
}

}  // namespace platform
