#pragma once
// The link routines both browsers share: command links ("...molvokey.htm#cmd"),
// the texts an assistant sends to the main browser, and the commands that
// open a link aimed at a named window.  Plain C++, no Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace browsers {

inline constexpr const char* kCommandMarker = "molvokey.htm#";
inline constexpr size_t kCommandMarkerLength = 13;

// "%20" -> blank, then "%23" -> "#", then "%08" -> blank.
void DecodeURL(const std::string& url, std::string& text);

// Position (1-based) of the command marker in Url, case ignored; 0 when
// absent.  Page receives the part before a "#" that stands right before the
// marker (a page with a command).
int32_t ExtractCommandLink(const std::string& url, std::string& page);

// What the first status panel shows for the link under the pointer.
std::string LinkStatusText(const std::string& text);

// A target name that may travel inside a command: letters, digits, "_",
// "-", "." and blanks, at most 40 characters; empty is refused too.
bool IsSafeTarget(const std::string& target);
// A page address that may travel inside a command: no ")", no "||", no
// control characters.
bool IsSafeCommandArgument(const std::string& text);

// Texts from an assistant: "AB:= \"<name>\"; URL:= <url>" (a command link)
// and "HB:= \"<target>\"; URL:= <url>" (a link aimed at a named window).
inline constexpr const char* kAssistantLinkPrefix = "AB:= ";
inline constexpr const char* kHiddenLinkPrefix = "HB:= ";
inline constexpr const char* kUrlSeparator = "; URL:= ";
std::string BuildAssistantText(const std::string& prefix, const std::string& name, const std::string& url);

struct TAssistantText {
  enum TLinkKind { Command, Target, Other } kind = Other;
  std::string name;  // assistant name or target
  std::string url;
  bool malformed = false;  // AB/HB form without its separator
};
TAssistantText ParseAssistantText(const std::string& text);

// The longest text one channel message carries.
inline constexpr size_t kMaxForwardedText = 260;
// True when Text fits a channel message whole (UTF-16 units).
bool FitsChannelText(const std::string& text);

// The commands a click on Url queues: empty when it is no command link.
// With Assistant set, the page opens in that assistant.
std::vector<std::string> CommandLinkCommands(const std::string& url, const std::optional<std::string>& assistant);

struct TTargetRules {
  bool NoNewFrame = false;
  bool AllInAssistant = false;
};
// The commands a link aimed at the window Target queues; empty when the
// link is refused (an unsafe target or address).
std::vector<std::string> TargetLinkCommands(const std::string& url, const std::string& target,
                                            const TTargetRules& rules);

bool EqualsNoCase(const std::string& a, const std::string& b);
size_t FindNoCase(const std::string& text, const std::string& what, size_t from = 0);
std::string LowerAscii(std::string text);

}  // namespace browsers
