#pragma once
// The text in which a bus keeps its second name and the aliases of its lines:
// Name, "|" SecondName, then ":" + 3 hex digits + alias for each non-empty
// alias.  Pure functions.

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

using TBusAliasesArray = std::vector<std::string>;
constexpr int kBusAliasCount = 64;

void EncodeBusAliases(std::string_view name, std::string_view secondName, const TBusAliasesArray& aliases,
                      std::string& text);
bool DecodeBusAliases(std::string_view text, std::string& name, std::string& secondName, TBusAliasesArray& aliases);
// 0..15 for '0'..'9' and 'A'..'F', 1000 for anything else.
int HexDigitValue(char ch);

}  // namespace zelk
