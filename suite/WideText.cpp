/*
 * Converts text between UTF-8 and UTF-16 and moves it in and out of fixed-size fields of UTF-16
 * units. Decoding goes through NextCodePoint and encoding through AppendUtf8; damaged input turns
 * into U+FFFD instead of stopping the conversion. Field writing and length limiting share
 * FittingUnits, so both cut text in the same way.
 */
#include "suite/WideText.h"

#include <algorithm>

namespace suite {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at Pos and moves Pos past it.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  size_t length;
  char32_t cp;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    ++pos;
    return kReplacement;
  }
  // A sequence cut off by the end of the text, or broken by a wrong byte further on, costs one
  // byte only, so that a valid character right after it is still read.
  if (pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // The smallest value each length may carry, indexed by that length. The bytes C0 80 decode to 0,
  // below 0x80, so this overlong form is refused; unlike a broken sequence it is skipped whole.
  static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  pos += length;
  if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = NextCodePoint(text, pos);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: the upper bits 0x3D give 0xD83D, the lower ten 0x200 give
      // 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | (text[i + 1] - 0xDC00)));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

namespace {

// The number of units of Text that fit into MaxUnits without splitting a pair.
size_t FittingUnits(const std::u16string& text, size_t maxUnits) {
  size_t n = std::min(text.size(), maxUnits);
  // A high surrogate kept as the last unit would lose its partner, so it goes too: "a" and a pair,
  // cut to 2 units, leave 1.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return n;
}

}  // namespace

void WriteWideField(char16_t* field, size_t units, std::string_view text) {
  // With zero units, units - 1 below would wrap round to a huge count.
  if (units == 0) return;
  const std::u16string wide = Utf8ToUtf16(text);
  const size_t n = FittingUnits(wide, units - 1);
  std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), field);
  std::fill(field + n, field + units, u'\0');
}

std::string ReadWideField(const char16_t* field, size_t maxUnits) {
  size_t n = 0;
  while (n < maxUnits && field[n] != u'\0') ++n;
  return Utf16ToUtf8(std::u16string_view(field, n));
}

std::string LimitUtf16(std::string_view text, size_t maxUnits) {
  const std::u16string wide = Utf8ToUtf16(text);
  // Text that fits comes back byte for byte, invalid bytes included; only a cut text carries
  // U+FFFD in their place.
  if (wide.size() <= maxUnits) return std::string(text);
  return Utf16ToUtf8(std::u16string_view(wide.data(), FittingUnits(wide, maxUnits)));
}

}  // namespace suite
