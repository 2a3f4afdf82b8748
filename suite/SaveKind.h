#pragma once
// How a program's Save command names the file: every program's File menu
// offers both.

#include <cstdint>

namespace suite {

enum class TSaveKind : uint8_t {
  Save,    // under the document's own name; asks only when it has none
  SaveAs,  // always asks for a name
};

}  // namespace suite
