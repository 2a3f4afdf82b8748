#include "suite/Services.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "suite/WideText.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

constexpr size_t kRestLimit = 260;

std::mutex& ProviderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<TScreenSize()>& Provider() {
  static std::function<TScreenSize()> provider;
  return provider;
}

// The cast matters: std::tolower is undefined for negative values, which a plain char holding a
// UTF-8 byte can have.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string LowerText(std::string text) {
  for (char& c : text) c = Lower(c);
  return text;
}

// Lowering works byte by byte and keeps the length, so a position found in the lowered copy is
// valid in the original text.
size_t FindNoCase(const std::string& text, const std::string& sep) {
  if (sep.empty()) return 0;
  return LowerText(text).find(LowerText(sep));
}

// Control characters count as blanks too. The unsigned comparison keeps UTF-8 bytes from 0x80 up
// from being taken for blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// The provider runs while the mutex is held, so it must not call PrimaryScreenSize or
// SetScreenSizeProvider itself. Without a provider the result is a default TScreenSize.
TScreenSize PrimaryScreenSize() {
  std::lock_guard<std::mutex> guard(ProviderMutex());
  return Provider() ? Provider()() : TScreenSize{};
}

void SetScreenSizeProvider(std::function<TScreenSize()> provider) {
  std::lock_guard<std::mutex> guard(ProviderMutex());
  Provider() = std::move(provider);
}

// ---------------------------------------------------------------------------

TWindowPlace FitBoundsToScreen(TWindowPlace place, bool keepSize, TScreenSize screen) {
  // Negative origins go to zero first, then an overhanging window slides back: with a screen 800
  // high, Top 700 and Height 300 give Top 500. A window taller than the screen starts at 0, and
  // its height is cut to the screen's unless keepSize is set. The horizontal direction follows the
  // same steps.
  if (place.Left < 0) place.Left = 0;
  if (place.Top < 0) place.Top = 0;
  if (place.Top + place.Height > screen.Height) {
    place.Top = screen.Height - place.Height;
    if (place.Top < 0) {
      place.Top = 0;
      if (!keepSize) place.Height = screen.Height;
    }
  }
  if (place.Left + place.Width > screen.Width) {
    place.Left = screen.Width - place.Width;
    if (place.Left < 0) {
      place.Left = 0;
      if (!keepSize) place.Width = screen.Width;
    }
  }
  return place;
}

// Returns the place actually used, which can differ from the saved one after fitting. A place that
// was never saved comes back unchanged, and the form is left to the requested position instead of
// explicit bounds.
TWindowPlace SetFormPlacement(TFormRef& form, TWindowPlace place, TFormPosition position, bool keepSize,
                              TScreenSize screen) {
  if (!place.IsSaved()) {
    form.SetMaximized(false);
    if (position != TFormPosition::Designed) form.ApplyPosition(position);
    return place;
  }
  if (position != TFormPosition::Designed) form.ApplyPosition(TFormPosition::Designed);
  place = FitBoundsToScreen(place, keepSize, screen);
  // The normal bounds go in before the maximized state, so that they are not applied on top of a
  // maximized form.
  form.SetBounds(place.Left, place.Top, place.Width, place.Height);
  form.SetMaximized(place.Maximized);
  return place;
}

// Looks for a window whose class name and text begin with the given ones, ignoring case, and
// cascades from the first that is neither minimized nor maximized. Without such a window Found is
// not set and the saved bounds stay, but Iconic and Maximized reflect the last match seen.
TStartPlacement FindPreviousInstancePlacement(const std::vector<TWindowInfo>& windows, const std::string& className,
                                              const std::string& caption, int32_t captionHeight, TScreenSize screen,
                                              const TWindowPlace& saved) {
  TStartPlacement start{saved};
  for (const TWindowInfo& window : windows) {
    if (!StartsWithNoCase(window.ClassName, className) || !StartsWithNoCase(window.Text, caption)) continue;
    start.Iconic = window.Minimized;
    start.Place.Maximized = window.Maximized;
    if (start.Iconic || start.Place.Maximized) continue;
    TWindowPlace& place = start.Place;
    place.Width = window.Width;
    place.Height = window.Height;
    place.Left = window.Left + captionHeight;
    // The cascade steps right by one caption height, or left when the right side has no room. With
    // a caption of 30, a 400 wide window at 600 on a 1000 wide screen gives 570, since 630 + 400
    // is too far.
    if (place.Left + place.Width > screen.Width) place.Left = window.Left - captionHeight;
    place.Top = window.Top + captionHeight;
    if (place.Top + place.Height > screen.Height) place.Top = 0;
    start.Found = true;
    return start;
  }
  return start;
}

bool IsLayeredWindowSupported() { return true; }

// ---------------------------------------------------------------------------

void TextBeforeSeparator(const std::string& sep, const std::string& text, std::string& result) {
  // Without a separator the whole text counts as the part before it, while TextAfterSeparator
  // gives an empty string.
  const size_t pos = FindNoCase(text, sep);
  result = pos == std::string::npos ? text : text.substr(0, pos);
}

void TextAfterSeparator(const std::string& sep, const std::string& text, std::string& result) {
  const size_t pos = FindNoCase(text, sep);
  result = pos == std::string::npos ? std::string() : text.substr(pos + sep.size());
}

std::string TrimBlanks(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string TrimLeftBlanks(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return text.substr(first);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// Splits at the first "||" only, so a further "||" stays inside SubCommand.
TLessonCommandParser::TLessonCommandParser(const std::string& text) {
  std::string before, after;
  TextBeforeSeparator("||", text, before);
  TextAfterSeparator("||", text, after);
  Command = TrimBlanks(before);
  SubCommand = TrimBlanks(after);
}

namespace {

// On a match the keyword is cut off the command, so a repeated check sees only what followed it;
// on a mismatch the command is untouched. No word boundary is needed, so a keyword also matches a
// longer word that begins with it.
bool CheckKeyword(std::string& command, const std::string& keyword) {
  if (!StartsWithNoCase(command, keyword)) return false;
  command = LimitUtf16(std::string_view(command).substr(keyword.size()), kRestLimit);
  return true;
}

// One Place item: a letter of Letters followed by 0..99; the size in pixels
// and the offset of the three anchors (centre, near side, far side).
bool ParsePlaceItem(const std::string& item, const char* letters, int32_t screen, int32_t& offset, int32_t& size,
                    bool& full) {
  if (item.empty()) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
  const char* found = std::strchr(letters, letter);
  // strchr also finds the terminating zero of Letters, so a zero letter has to be refused
  // separately.
  if (letter == '\0' || !found) return false;
  const std::string number = TrimBlanks(item.substr(1));
  if (number.empty() || number.size() > 2 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  int32_t n = std::stoi(number);
  // Zero stands for the full extent, as two digits cannot express 100 percent.
  full = n == 0;
  if (full) n = 100;
  size = screen * n / 100;
  // The order of Letters decides the anchor: centre, near side, far side. On a screen 1000 wide,
  // "R30" gives size 300 at offset 700 and "C50" gives size 500 at offset 250.
  switch (found - letters) {
    case 0:
      offset = (screen - size) / 2;
      break;
    case 1:
      offset = 0;
      break;
    default:
      offset = screen - size;
      break;
  }
  return true;
}

}  // namespace

bool TLessonCommandParser::CheckCommand(const std::string& keyword) { return CheckKeyword(Command, keyword); }

bool TLessonCommandParser::CheckSubCommand(const std::string& keyword) { return CheckKeyword(SubCommand, keyword); }

// Takes a leading "(...)" off Command and puts its trimmed content in param. Returns -1 only when
// the parenthesis is never closed; a missing parameter returns 0 with param empty, just as "()"
// does.
int32_t TLessonCommandParser::GetParameter(std::string& param) {
  param.clear();
  Command = TrimLeftBlanks(Command);
  if (Command.empty() || Command[0] != '(') return 0;
  const size_t close = Command.find(')');
  if (close == std::string::npos) return -1;
  param = TrimBlanks(Command.substr(1, close - 1));
  Command = TrimLeftBlanks(LimitUtf16(std::string_view(Command).substr(close + 1), kRestLimit));
  return 0;
}

// Reads a ".name" left at the start of Rest; a lone dot counts as no member.
std::optional<std::string> TLessonCommand::Member() const {
  if (Rest.empty() || Rest[0] != '.') return std::nullopt;
  std::string member = TrimBlanks(Rest.substr(1));
  if (member.empty()) return std::nullopt;
  return member;
}

// Verbs are tried in the given order and the first prefix match wins, so a verb that begins
// another one must come after it. With the verb "Show", the text "Show (a) .b" gives Argument "a"
// and Rest ".b". If no verb matches, Rest holds the whole trimmed text.
TLessonCommand ReadLessonPart(const std::string& text, std::span<const std::string_view> verbs) {
  TLessonCommand read;
  read.Command = TrimBlanks(text);
  read.Rest = read.Command;
  for (const std::string_view verb : verbs) {
    if (!StartsWithNoCase(read.Command, std::string(verb))) continue;
    read.Verb = std::string(verb);
    read.AfterVerb = LimitUtf16(std::string_view(read.Command).substr(verb.size()), kRestLimit);
    read.Rest = TrimLeftBlanks(read.AfterVerb);
    if (read.Rest.empty() || read.Rest[0] != '(') break;
    const size_t close = read.Rest.find(')');
    // Rest keeps the open parenthesis here, and ArgumentState tells this case from a verb without
    // an argument.
    if (close == std::string::npos) {
      read.ArgumentState = TArgumentState::Unclosed;
      break;
    }
    read.ArgumentState = TArgumentState::Given;
    read.Argument = TrimBlanks(read.Rest.substr(1, close - 1));
    read.Rest = TrimLeftBlanks(LimitUtf16(std::string_view(read.Rest).substr(close + 1), kRestLimit));
    break;
  }
  return read;
}

TLessonCommand ReadLessonCommand(const std::string& text, std::span<const std::string_view> verbs) {
  std::string before, after;
  TextBeforeSeparator("||", text, before);
  TextAfterSeparator("||", text, after);
  TLessonCommand read = ReadLessonPart(before, verbs);
  read.SubCommand = TrimBlanks(after);
  return read;
}

std::optional<TPlaceCommand> TLessonCommandParser::ParsePlace(const std::string& args, TScreenSize screen) {
  const std::string text = TrimLeftBlanks(args);
  if (text.empty() || text[0] != '(') return std::nullopt;
  const size_t close = text.find(')');
  // A closing position below 2 means "()", which has nothing to split.
  if (close == std::string::npos || close < 2) return std::nullopt;
  const std::string inner = text.substr(1, close - 1);
  const size_t comma1 = inner.find(',');
  if (comma1 == std::string::npos) return std::nullopt;
  const size_t comma2 = inner.find(',', comma1 + 1);
  if (comma2 == std::string::npos) return std::nullopt;
  const std::string name = TrimBlanks(inner.substr(0, comma1));
  const std::string horizontal = TrimBlanks(inner.substr(comma1 + 1, comma2 - comma1 - 1));
  const std::string vertical = TrimBlanks(inner.substr(comma2 + 1));
  if (name.empty()) return std::nullopt;
  TPlaceCommand command;
  command.Window = name;
  bool fullWidth, fullHeight;
  if (!ParsePlaceItem(horizontal, "CLR", screen.Width, command.Place.Left, command.Place.Width, fullWidth)) {
    return std::nullopt;
  }
  if (!ParsePlaceItem(vertical, "CTB", screen.Height, command.Place.Top, command.Place.Height, fullHeight)) {
    return std::nullopt;
  }
  // Both directions must be full to maximize. On a 1000x800 screen "(Main,L50,T0)" gives 500x800
  // at 0,0, not maximized, whereas "(Main,L0,T0)" is maximized.
  command.Place.Maximized = fullWidth && fullHeight;
  return command;
}

void TLessonCommandParser::ApplyPlace(TFormRef& form, TWindowPlace place, TScreenSize screen) {
  if (place.Maximized) {
    form.SetMaximized(true);
    return;
  }
  form.SetMaximized(false);
  // Moves the origin back so that the form's minimum size still fits: with a screen 1000 wide,
  // Left 700 and a minimum width of 400 give Left 600.
  if (place.Top + form.MinHeight() > screen.Height) place.Top = screen.Height - form.MinHeight();
  if (place.Left + form.MinWidth() > screen.Width) place.Left = screen.Width - form.MinWidth();
  form.SetBounds(place.Left, place.Top, place.Width, place.Height);
}

// ---------------------------------------------------------------------------

std::string ProgramFileName(const TToolInfo& tool) {
  std::string name = LowerText(tool.ExeName);
  const std::string exe = ".exe";
  // A name that is just ".exe" or lacks that ending yields an empty string; "Notes.EXE" yields
  // "notes".
  if (name.size() <= exe.size() || name.compare(name.size() - exe.size(), exe.size(), exe) != 0) return {};
  return name.substr(0, name.size() - exe.size());
}

std::vector<std::string> BuildToolArguments(const std::string& instance, const std::string& subCommand,
                                            const std::string& fileName) {
  // Instance and subcommand share one argument, as in "::::Inst=7::::SubCom=open", and the file
  // name follows separately. CommandLineFile recognises the token by its "::::" and skips it.
  std::string token = "::::Inst=" + instance;
  if (!subCommand.empty()) token += "::::SubCom=" + subCommand;
  std::vector<std::string> args{token};
  if (!fileName.empty()) args.push_back(fileName);
  return args;
}

std::string CommandLineFile(const std::vector<std::string>& args, const std::string& defaultExt) {
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] == '-' || arg.find("::::") != std::string::npos || arg.find("||") != std::string::npos)
      continue;
    std::string name = arg;
    if (!IsURL(name) && std::filesystem::path(name).extension().empty()) name += "." + defaultExt;
    return name;
  }
  return {};
}

bool IsURL(std::string& name) {
  std::string probe = LowerText(name.substr(0, 10));
  std::replace(probe.begin(), probe.end(), '\\', '/');
  static const char* const schemes[] = {"http://", "https://", "ftp://",  "telnet://", "gopher://",
                                        "mailto:", "news:",    "wais://", "res://"};
  for (const char* scheme : schemes) {
    if (probe.rfind(scheme, 0) == 0) return true;
  }
  if (probe.rfind("file:///", 0) == 0) {
    name.erase(0, 7);
    // The slash that stays in front may have been written as a backslash.
    name[0] = '/';
  }
  return false;
}

namespace {

// Joins the relative name onto a URL base, folding "//", "." and "..".
std::string FoldUrlPath(const std::string& items) {
  std::string result;
  size_t i = 0;
  const size_t n = items.size();
  while (i < n) {
    if (items[i] == '/') {
      size_t j = i;
      while (j < n && items[j] == '/') ++j;
      // A run of slashes becomes one, and trailing slashes are dropped because nothing follows
      // them.
      if (j < n && (result.empty() || result.back() != '/')) result += '/';
      i = j;
      continue;
    }
    const size_t end = std::min(items.find('/', i), n);
    const std::string segment = items.substr(i, end - i);
    if (segment == ".") {
      if (end == n && !result.empty() && result.back() == '/') result.pop_back();
    } else if (segment == "..") {
      // Going up removes the last segment but keeps the slash before it, so "http:/a/b/" becomes
      // "http:/a/".
      if (result.size() > 1) {
        std::string cut = result;
        if (cut.back() == '/') cut.pop_back();
        const size_t slash = cut.rfind('/');
        result = slash == std::string::npos ? std::string() : cut.substr(0, slash + 1);
      }
    } else {
      result += segment;
    }
    i = end;
  }
  const size_t colon = result.find(':');
  if (colon != std::string::npos && colon + 1 < result.size() && result[colon + 1] == '/') {
    std::string fixed;
    fixed.reserve(result.size() + 1);
    fixed.append(result, 0, colon + 1);
    fixed.push_back('/');
    fixed.append(result, colon + 1, std::string::npos);
    return fixed;
  }
  return result;
}

std::string FullPath(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  if (ec) full = path;
  // Normalizing is purely lexical: the file need not exist, and symbolic links are not resolved.
  return full.lexically_normal().string();
}

}  // namespace

void ResolveFileName(const std::string& name, const std::string& baseFolder, std::string& result) {
  std::string items = TrimBlanks(name);
  if (items.empty()) {
    result.clear();
    return;
  }
  std::replace(items.begin(), items.end(), '\\', '/');
  if (IsURL(items)) {
    result = items;
    return;
  }
  std::string base = TrimBlanks(baseFolder);
  if (base.empty()) {
    result = FullPath(items);
    return;
  }
  std::replace(base.begin(), base.end(), '\\', '/');
  if (base.back() != '/') base += '/';
  if (!IsURL(base)) {
    // Joined by hand: changing the process's current folder is no business
    // of a helper that any thread may call.
    const fs::path relative(items);
    result = FullPath(relative.is_absolute() ? relative : fs::path(base) / relative);
    return;
  }
  // A drive letter and one leading slash are removed so that the name can be appended to the URL
  // base: "c:/x/y" is joined as "x/y".
  if (items.size() >= 2 && std::isalpha(static_cast<unsigned char>(items[0])) && items[1] == ':') {
    items.erase(0, 2);
  }
  if (!items.empty() && items[0] == '/') items.erase(0, 1);
  base += items;
  result = FoldUrlPath(base);
}

void GetTempFolder(std::string& folder) {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  folder = temp.string();
  // Callers can append a file name directly, since the folder ends with a slash.
  if (folder.empty() || folder.back() != '/') folder += '/';
}

void GetMyDocumentsFolder(std::string& folder) {
  std::error_code ec;
  // The error code overload of is_directory keeps an unreadable path from throwing; it simply
  // counts as no folder and the next choice is tried.
  if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
      documents && *documents && fs::is_directory(documents, ec)) {
    folder = documents;
    return;
  }
  // Without a documents folder the user's own files go home, never to the
  // temporary folder, which the next start of the machine empties.
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable && *variable && fs::is_directory(variable, ec))
    home = variable;
  if (home.empty()) {
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && fs::is_directory(user->pw_dir, ec))
      home = user->pw_dir;
  }
  if (home.empty()) home = "/";
  const fs::path documents = fs::path(home) / "Documents";
  // Documents is used only if it already exists; nothing is created here.
  folder = fs::is_directory(documents, ec) ? documents.string() : home;
}

std::string RecentFileEntry(const std::string& name, const std::string& localFile) {
  // IsURL can modify its argument, so it gets a copy.
  std::string address = name;
  return IsURL(address) ? address : localFile;
}

}  // namespace suite
