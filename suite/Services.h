#pragma once
// What every program of the suite shares besides the communication: the
// command parser, window placement, the tool table, and the helpers that tell
// local names from URLs and resolve them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// ---------------------------------------------------------------------------
// Screen and windows

struct TScreenSize {
  int32_t Width = 1920;
  int32_t Height = 1080;
};

// The primary screen in pixels; the Qt side installs the real one, without it
// the default size above is used.
TScreenSize PrimaryScreenSize();
void SetScreenSizeProvider(std::function<TScreenSize()> provider);

// Where a window without a saved place goes (Designed leaves the window's
// own rule).
enum class TFormPosition : uint8_t {
  Designed,
  Default,
  DefaultPosOnly,
  DefaultSizeOnly,
  ScreenCenter,
  DesktopCenter,
  MainFormCenter,
  OwnerFormCenter,
};

// A window the suite can place; the Qt side wraps a QWidget.
class TFormRef {
 public:
  virtual ~TFormRef() = default;
  virtual bool IsVisible() const = 0;
  virtual int32_t MinWidth() const = 0;
  virtual int32_t MinHeight() const = 0;
  // Maximised, or back to the normal state.
  virtual void SetMaximized(bool maximized) = 0;
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  virtual void ApplyPosition(TFormPosition position) = 0;
};

// A window's place as the settings keep it: its normal-state rectangle and
// whether it is maximised.  All four numbers -1 mean none was saved.
struct TWindowPlace {
  int32_t Left = -1;
  int32_t Top = -1;
  int32_t Width = -1;
  int32_t Height = -1;
  bool Maximized = false;

  bool IsSaved() const { return Left != -1 || Top != -1 || Width != -1 || Height != -1; }
  bool operator==(const TWindowPlace&) const = default;
};

// A place the settings keep in five fields of their own, read and written
// as one.
struct TPlaceFields {
  int32_t& Left;
  int32_t& Top;
  int32_t& Width;
  int32_t& Height;
  bool& Maximized;

  TWindowPlace Get() const { return {Left, Top, Width, Height, Maximized}; }
  void Set(const TWindowPlace& place) const {
    Left = place.Left;
    Top = place.Top;
    Width = place.Width;
    Height = place.Height;
    Maximized = place.Maximized;
  }
};

// Pulls a rectangle onto the screen (shrinking it, unless KeepSize, when it
// is larger than the screen).
TWindowPlace FitBoundsToScreen(TWindowPlace place, bool keepSize, TScreenSize screen = PrimaryScreenSize());

// Restores a saved place and returns it as fitted to the screen; without a
// saved place the window keeps its own and takes Position (when not Designed).
TWindowPlace SetFormPlacement(TFormRef& form, TWindowPlace place, TFormPosition position, bool keepSize,
                              TScreenSize screen = PrimaryScreenSize());

// A top-level window of another program, as the window system lists it.
struct TWindowInfo {
  std::string ClassName;
  std::string Text;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Minimized = false;
  bool Maximized = false;
};

// Where a program's main window starts: Place, taken from elsewhere when
// Found; Iconic when the other instance seen is minimised.
struct TStartPlacement {
  TWindowPlace Place{};
  bool Iconic = false;
  bool Found = false;
};

// Looks through Windows (first in z-order first) for a previous instance: a
// window whose class name and text begin with ClassName and Caption (case
// ignored).  A normal one gives its size and a place one caption height
// further down and right (left when it would leave the screen).  Otherwise
// Saved is kept, but for the maximised state of the last minimised or
// maximised instance seen.
TStartPlacement FindPreviousInstancePlacement(const std::vector<TWindowInfo>& windows, const std::string& className,
                                              const std::string& caption, int32_t captionHeight, TScreenSize screen,
                                              const TWindowPlace& saved);

// True when windows can fade (always so with Qt).
bool IsLayeredWindowSupported();

// ---------------------------------------------------------------------------
// Command texts

// The part of Text before / after the first Sep (case ignored); before gives
// the whole text and after an empty one when Sep does not occur.
void TextBeforeSeparator(const std::string& sep, const std::string& text, std::string& result);
void TextAfterSeparator(const std::string& sep, const std::string& text, std::string& result);

// Without the blanks and control characters around it.
std::string TrimBlanks(const std::string& text);
std::string TrimLeftBlanks(const std::string& text);
// ASCII case-insensitive prefix test.
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

// The window a "Place" command names and the place it gives it.
struct TPlaceCommand {
  std::string Window{};
  TWindowPlace Place{};
};

class TLessonCommandParser {
 public:
  // Splits Text at the first "||".
  explicit TLessonCommandParser(const std::string& text);

  // True when Command begins with Keyword (case ignored); the keyword is then
  // removed and at most 260 characters of the rest are kept.
  bool CheckCommand(const std::string& keyword);
  bool CheckSubCommand(const std::string& keyword);
  // Reads "(...)" from the front of Command: 0 (Param empty when no "("
  // follows), -1 when the ")" is missing.
  int32_t GetParameter(std::string& param);

  // Reads the arguments of "Place": (window, C|L|R n, C|T|B n) with n in
  // percent of the screen, 0 meaning 100 (both 0: maximised).  Nothing on a
  // syntax error.
  static std::optional<TPlaceCommand> ParsePlace(const std::string& args, TScreenSize screen = PrimaryScreenSize());
  // Maximises Form, or gives it the bounds with its minimum size kept on the
  // screen.
  static void ApplyPlace(TFormRef& form, TWindowPlace place, TScreenSize screen = PrimaryScreenSize());

  std::string Command;
  std::string SubCommand;
};

// What a lesson command's "(...)" after its word was found to be.
enum class TArgumentState : uint8_t { Absent, Given, Unclosed };

// A lesson command read once, the way every program of the suite reads its
// commands: Verb is the first of the receiver's words the command begins
// with (case ignored, as listed; a word needs no end, "stopx" is "stop"),
// Argument the "(...)" right after it, Rest what follows the argument.  The
// text after a word and after an argument keeps at most 260 characters.
struct TLessonCommand {
  // Before the first "||" and after it, blanks trimmed.
  std::string Command{};
  std::string SubCommand{};
  // Empty when the command begins with none of the words.
  std::string Verb{};
  std::string AfterVerb{};
  std::string Argument{};
  TArgumentState ArgumentState = TArgumentState::Absent;
  std::string Rest{};

  bool Is(std::string_view verb) const { return Verb == verb; }
  // A "." after the argument with something after it: that something.
  std::optional<std::string> Member() const;
};

// Splits Text at the first "||" and reads the part before it.
TLessonCommand ReadLessonCommand(const std::string& text, std::span<const std::string_view> verbs);
// Reads Text whole: a "||" in it is no separator.
TLessonCommand ReadLessonPart(const std::string& text, std::span<const std::string_view> verbs);

// What a program's handler made of a command.  Negative results come back
// to the handler once more, with the whole command, for it to tell the user;
// they never leave the program (the answer to the browser is sent on receipt).
enum class TCommandResult : int32_t { Done = 0, SyntaxError = -1, UnknownCommand = -2 };
inline bool Failed(TCommandResult result) { return static_cast<int32_t>(result) < 0; }

// ---------------------------------------------------------------------------
// Tools, names and folders

struct TToolInfo {
  const char* Key;
  const char* Title;
  const char* ExeName;
};

inline constexpr std::array<TToolInfo, 6> SuiteTools = {{
    {"zelk", "Digital Circuit Simulator", "ZELK.exe"},
    {"vorp", "Micro Computer Emulator", "VORP.exe"},
    {"gant", "Finite State Machine Simulator", "GANT.exe"},
    {"weno", "Assistant", "WENO.exe"},
    {"plut", "Student Report Builder", "PLUT.exe"},
    {"rivo", "Molvo Browser Helper Object", "MolvoIEHelper.dll"},
}};

// The file name of the tool's program here ("zelk" for "ZELK.exe"); empty
// for a row that is no program (the browser add-in).
std::string ProgramFileName(const TToolInfo& tool);

// The arguments with which the main browser starts a tool: one token made of
// "::::Inst=" and the instance (and "::::SubCom=" and a command when given),
// then the file to open when given.  They are passed as a list, never joined
// into a command line.
std::vector<std::string> BuildToolArguments(const std::string& instance, const std::string& subCommand,
                                            const std::string& fileName);

// True for web and other addresses ("http://", "https://", "ftp://",
// "telnet://", "gopher://", "mailto:", "news:", "wais://", "res://", case
// ignored, "\" read as "/").  A "file:///" name is no URL: its "file://" is
// removed from Name, keeping the path's leading "/".
bool IsURL(std::string& name);

// The file named on the command line of a program started without the
// suite's endpoint: the first argument that is neither an option ("-...")
// nor a suite parameter ("::::Inst=...", "||"), with DefaultExt added to a
// local name that has none.  Empty when there is none.
std::string CommandLineFile(const std::vector<std::string>& args, const std::string& defaultExt);

// The full name of a file given possibly relative to BaseFolder, a folder or
// a URL; "\" is read as "/"; "." and ".." are resolved.  Empty for an empty
// Name.
void ResolveFileName(const std::string& name, const std::string& baseFolder, std::string& result);

// The temporary folder, with a trailing "/".
void GetTempFolder(std::string& folder);
// The user's documents folder: $XDG_DOCUMENTS_DIR, else "Documents" in the
// home folder, else the home folder itself (never the temporary folder).
void GetMyDocumentsFolder(std::string& folder);

// The recent-files entry of Name, opened as the local file LocalFile: an
// address as given, a local file by its full path (the one the open
// resolved), so that the entry opens from any working folder.
std::string RecentFileEntry(const std::string& name, const std::string& localFile);

}  // namespace suite
