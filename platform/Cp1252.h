#pragma once
// Single-byte texts in files are Windows-1252; in memory every text is UTF-8.
// The five bytes Windows-1252 leaves undefined (81h, 8Dh, 8Fh, 90h, 9Dh) map to
// the C1 controls of the same value, as Windows does, so any byte string
// survives a round trip.

#include <string>
#include <string_view>

namespace platform {

std::string Cp1252ToUtf8(std::string_view bytes);

// Characters Windows-1252 cannot hold become Replacement; malformed UTF-8
// sequences become Replacement too.
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// The code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);

}  // namespace platform
