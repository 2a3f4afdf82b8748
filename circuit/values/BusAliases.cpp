#include "circuit/values/BusAliases.h"

namespace zelk {

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 1000;
}

namespace {

const char kHex[] = "0123456789ABCDEF";

// Reads the alias groups of Text (which starts at a ":"); stops at the first
// group whose index is not 0..63.  With DryRun nothing is stored and the
// result says whether every group was valid.
bool ReadAliasGroups(std::string_view text, TBusAliasesArray* aliases) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ':') {
    ++pos;
    int index = 0;
    for (int k = 0; k < 3; ++k) {
      const int d = pos + k < text.size() ? HexDigitValue(text[pos + k]) : 1000;
      index = index * 16 + d;
    }
    if (index > kBusAliasCount - 1) return false;
    pos += 3;
    const size_t end = text.find(':', pos);
    const std::string_view entry = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (aliases) {
      if (aliases->empty()) aliases->resize(kBusAliasCount);
      (*aliases)[static_cast<size_t>(index)] = std::string(entry);
    }
    pos = end == std::string_view::npos ? text.size() : end;
  }
  return true;
}

}  // namespace

void EncodeBusAliases(std::string_view name, std::string_view secondName, const TBusAliasesArray& aliases,
                      std::string& text) {
  text = std::string(name);
  bool anyAlias = false;
  for (const auto& a : aliases) anyAlias = anyAlias || !a.empty();
  // The "|" is written whenever aliases follow, even with an empty second
  // name: without it the reader would take the aliases for part of the name.
  if (!secondName.empty() || anyAlias) {
    text += '|';
    text += secondName;
  }
  for (size_t i = 0; i < aliases.size(); ++i) {
    if (aliases[i].empty()) continue;
    text += ':';
    text += kHex[(i >> 8) & 15];
    text += kHex[(i >> 4) & 15];
    text += kHex[i & 15];
    text += aliases[i];
  }
}

bool DecodeBusAliases(std::string_view text, std::string& name, std::string& secondName, TBusAliasesArray& aliases) {
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) {
    // Older circuits wrote aliases without the "|" when the second name was
    // empty; recover them when everything after the first ":" is well-formed.
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos && ReadAliasGroups(text.substr(colon), nullptr)) {
      name = std::string(text.substr(0, colon));
      ReadAliasGroups(text.substr(colon), &aliases);
    } else {
      name = std::string(text);
    }
    return !text.empty();
  }
  name = std::string(text.substr(0, bar));
  const std::string_view rest = text.substr(bar + 1);
  const size_t colon = rest.find(':');
  secondName = std::string(rest.substr(0, colon));
  if (colon != std::string_view::npos) ReadAliasGroups(rest.substr(colon), &aliases);
  return !text.empty();
}

}  // namespace zelk
