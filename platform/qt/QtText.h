#pragma once
// The models hold UTF-8 std::string; the windows show QString.  One
// conversion for every window unit, so that batched units share it.

#include <QString>
#include <string_view>

namespace platform {

inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace platform
