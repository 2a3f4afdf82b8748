/*
 * Recognizes command links and turns a clicked link into the command texts to queue. A click goes
 * through DecodeURL first, so that escaped blanks and "#" are plain when ExtractCommandLink looks
 * for the marker and splits off a page. Assistant messages are built and parsed here with the same
 * prefixes and separator. No function keeps state between calls.
 */
#include "browsers/Links.h"

#include <algorithm>
#include <cctype>

#include "suite/Services.h"
#include "suite/WideText.h"

namespace browsers {

namespace {

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again. An empty search text would keep the loop from ending.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EqualsNoCase(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

size_t FindNoCase(const std::string& text, const std::string& what, size_t from) {
  // Lowering works byte by byte and keeps the length, so the position found also holds in the
  // original text.
  return LowerAscii(text).find(LowerAscii(what), from);
}

void DecodeURL(const std::string& url, std::string& text) {
  text = url;
  ReplaceAll(text, "%20", " ");
  ReplaceAll(text, "%23", "#");
  ReplaceAll(text, "%08", " ");
}

int32_t ExtractCommandLink(const std::string& url, std::string& page) {
  page.clear();
  const size_t at = FindNoCase(url, kCommandMarker);
  if (at == std::string::npos) return 0;
  // For "a.htm#molvokey.htm#5" the marker is at 6, so page is "a.htm" and the result is 7.
  if (at >= 1 && url[at - 1] == '#') page = url.substr(0, at - 1);
  return static_cast<int32_t>(at + 1);
}

std::string LinkStatusText(const std::string& text) {
  if (text.empty()) return {};
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  const size_t at = FindNoCase(shown, kCommandMarker);
  if (at == std::string::npos) return shown;
  // At least one character of page has to stand before the "#"; a lone "#" gets the plain text
  // below.
  if (at >= 2 && shown[at - 1] == '#') return "Molvo command + " + shown.substr(0, at - 1);
  return "Molvo command";
}

bool IsSafeTarget(const std::string& target) {
  if (target.empty() || target.size() > 40) return false;
  return std::all_of(target.begin(), target.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ' ';
  });
}

bool IsSafeCommandArgument(const std::string& text) {
  if (text.find(')') != std::string::npos || text.find("||") != std::string::npos) return false;
  // The cast keeps UTF-8 bytes from 0x80 up from turning negative, and so passing for control
  // characters, where char is signed.
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string BuildAssistantText(const std::string& prefix, const std::string& name, const std::string& url) {
  return prefix + "\"" + name + "\"" + kUrlSeparator + url;
}

TAssistantText ParseAssistantText(const std::string& text) {
  TAssistantText parsed;
  const bool command = text.rfind(std::string(kAssistantLinkPrefix) + "\"", 0) == 0;
  const bool target = text.rfind(std::string(kHiddenLinkPrefix) + "\"", 0) == 0;
  if (!command && !target) return parsed;
  parsed.kind = command ? TAssistantText::Command : TAssistantText::Target;
  const std::string separator = std::string("\"") + kUrlSeparator;
  // Both prefixes have 5 characters and the quote one more, so the name starts at 6. In AB:= "w1";
  // URL:= a.htm the separator is found at 8, the name is 2 long and the URL starts at 17.
  const size_t at = text.find(separator, 6);
  if (at == std::string::npos) {
    parsed.malformed = true;
    return parsed;
  }
  parsed.name = text.substr(6, at - 6);
  parsed.url = text.substr(at + separator.size(), 312);
  return parsed;
}

bool FitsChannelText(const std::string& text) { return suite::Utf8ToUtf16(text).size() <= kMaxForwardedText; }

std::vector<std::string> CommandLinkCommands(const std::string& url, const std::optional<std::string>& assistant) {
  std::string decoded;
  DecodeURL(url, decoded);
  std::string page;
  if (ExtractCommandLink(decoded, page) == 0) return {};
  std::vector<std::string> commands;
  // The page is opened ahead of the command; a refused page or name drops only the opening.
  if (!page.empty() && IsSafeCommandArgument(page)) {
    if (!assistant) {
      commands.push_back("molvo.Open(" + page + ")");
    } else if (IsSafeTarget(*assistant)) {
      commands.push_back("weno(" + *assistant + ").Open(" + page + ")");
    }
  }
  commands.push_back(decoded);
  return commands;
}

std::vector<std::string> TargetLinkCommands(const std::string& url, const std::string& target,
                                            const TTargetRules& rules) {
  std::string decoded;
  DecodeURL(url, decoded);
  std::string open = decoded;
  std::string command;
  std::string page;
  if (ExtractCommandLink(decoded, page) != 0) {
    command = decoded;
    open = page;
  }
  std::vector<std::string> commands;
  if (!open.empty()) {
    if (!IsSafeCommandArgument(open)) return {};
    // The order decides: NoNewFrame overrides every name, while AllInAssistant comes after the
    // main browser and Internet Explorer names, which so keep their own window. Only the last
    // branch puts target into a command, hence the check there.
    if (rules.NoNewFrame || EqualsNoCase(target, "Molvo")) {
      commands.push_back("molvo.Open(" + open + ")");
    } else if (EqualsNoCase(target, "Internet Explorer") || EqualsNoCase(target, "IE")) {
      commands.push_back("navig.Open(" + open + ")");
    } else if (target.empty() || EqualsNoCase(target, "_blank") || EqualsNoCase(target, "Assistant") ||
               rules.AllInAssistant) {
      commands.push_back("weno.Open(" + open + ")");
    } else {
      if (!IsSafeTarget(target)) return {};
      commands.push_back("weno(" + target + ").Open(" + open + ")");
    }
  }
  if (!command.empty()) commands.push_back(command);
  return commands;
}

}  // namespace browsers
