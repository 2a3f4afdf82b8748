#pragma once
// Saving without ever losing the previous file.

#include <string>
#include <string_view>

namespace platform {

// Which step of a save failed, and the system's reason (an errno value).
struct TSaveFailure {
  const char* Step = nullptr;  // "create", "permissions", "write", "flush", "close", "rename"
  int Error = 0;
};

// Writes Bytes into a new file beside Path and renames it over Path (a link
// is followed to the file it names), so that a full disk or any other
// failure leaves the previous file as it was. The new file keeps the old
// one's permissions, or takes those of a new file.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, TSaveFailure* failure = nullptr);

}  // namespace platform
