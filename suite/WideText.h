#pragma once
// UTF-8 texts in memory, UTF-16 code units in the shared blocks.

#include <cstddef>
#include <string>
#include <string_view>

namespace suite {

// Invalid UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Writes Text into a field of Units code units: at most Units - 1 units and a
// terminating zero (the rest is zeroed); a surrogate pair is never split.
void WriteWideField(char16_t* field, size_t units, std::string_view text);
// Reads a field up to its first zero, never more than MaxUnits units.
std::string ReadWideField(const char16_t* field, size_t maxUnits);

// Text cut to at most MaxUnits UTF-16 code units (the suite counts lengths
// in those), never inside a character.
std::string LimitUtf16(std::string_view text, size_t maxUnits);

}  // namespace suite
