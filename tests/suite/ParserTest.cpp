/*
 * Checks how lesson commands are taken apart and how window places are computed. A command text is
 * split at its first double bar, then a keyword and a parenthesised argument are read off its
 * front. Place arguments become pixels for a fixed screen, and the placement functions act on a
 * fake form whose recorded calls show both the values and their order. The tables give one input
 * per row, with the expected result beside it.
 */
#include <gtest/gtest.h>

#include "tests/suite/FakeHostTestKit.h"
#include "suite/Services.h"

using namespace suite;
using testing_support::TFakeForm;

namespace {
// One percent is 19.2 pixels across and 10.8 down, so most percentages also test the rounding.
const TScreenSize kScreen{1920, 1080};
}

TEST(MolvoParser, SplitsAtTheFirstBarsAndConsumesKeywords) {
  // Outer blanks go and only the first double bar splits; the second stays inside the sub-command.
  TLessonCommandParser two("  Open(a.pbs) || Place(Main, C50, C50) || Select(3)  ");
  EXPECT_EQ(two.Command, "Open(a.pbs)");
  EXPECT_EQ(two.SubCommand, "Place(Main, C50, C50) || Select(3)");

  TLessonCommandParser open("open(x.pbs)");
  // A keyword that does not match leaves the command as it was, so callers can try one word after
  // another.
  EXPECT_FALSE(open.CheckCommand("Save"));
  EXPECT_EQ(open.Command, "open(x.pbs)");
  EXPECT_TRUE(open.CheckCommand("Open"));
  EXPECT_EQ(open.Command, "(x.pbs)");
  std::string param;
  EXPECT_EQ(open.GetParameter(param), 0);
  EXPECT_EQ(param, "x.pbs");
  EXPECT_EQ(open.Command, "");

  TLessonCommandParser dlg("OpenDLG");
  // A keyword matches as a mere beginning, so a caller that knows both words has to try OpenDLG
  // before Open.
  EXPECT_TRUE(dlg.CheckCommand("Open"));
  EXPECT_EQ(dlg.Command, "DLG");

  TLessonCommandParser sub("Run || place(Main, L0, T0)");
  EXPECT_TRUE(sub.CheckSubCommand("Place"));
  EXPECT_EQ(sub.SubCommand, "(Main, L0, T0)");
  EXPECT_EQ(sub.Command, "Run");

  // The rest after a keyword keeps at most 260 characters.
  TLessonCommandParser longText("Open" + std::string(400, 'x'));
  EXPECT_TRUE(longText.CheckCommand("OPEN"));
  EXPECT_EQ(longText.Command.size(), 260u);
}

// A result of 0 covers both an argument that was read and a text without an opening bracket; only
// a bracket that is never closed gives -1, and then the command stays whole.
TEST(MolvoParser, GetParameterReadsOneParenthesisedArgument) {
  struct TCaseType {
    const char* command;
    int32_t result;
    const char* param;
    const char* rest;
  };
  const TCaseType cases[] = {
      {"(a b) rest", 0, "a b", "rest"},
      {"  (  a b  )   rest ", 0, "a b", "rest "},
      {"(a b", -1, "", "(a b"},
      {"rest", 0, "", "rest"},
      {"", 0, "", ""},
      {"()x", 0, "", "x"},
  };
  for (const TCaseType& c : cases) {
    TLessonCommandParser parser("K");
    parser.CheckCommand("K");
    // Assigned directly to get past the trimming in the constructor, so that GetParameter itself
    // has to deal with the outer blanks.
    parser.Command = c.command;
    // The old value shows that the parameter is overwritten in every row, with an empty text when
    // there is no argument.
    std::string param = "old";
    EXPECT_EQ(parser.GetParameter(param), c.result) << c.command;
    EXPECT_EQ(param, c.param) << c.command;
    EXPECT_EQ(parser.Command, c.rest) << c.command;
  }
}

// Without a separator the text before it is the whole text and the text after it is empty. Blanks
// around the separator are kept.
TEST(MolvoParser, SeparatorsAreFoundIgnoringCase) {
  std::string out;
  TextBeforeSeparator("AND", "x and y", out);
  EXPECT_EQ(out, "x ");
  TextAfterSeparator("AND", "x and y", out);
  EXPECT_EQ(out, " y");
  TextBeforeSeparator("|", "none", out);
  EXPECT_EQ(out, "none");
  TextAfterSeparator("|", "none", out);
  EXPECT_EQ(out, "");
}

// The letter picks the edge or the centre and the number is the size in percent. C50 across gives
// a width of 960 and a left of (1920 - 960) / 2 = 480; r25 gives a width of 480 and a left of 1920
// - 480 = 1440. Fractions are dropped, so l99 is 1900 and not 1900.8. A 0 means the full size, and
// L0 with T0 maximises. 100 is refused, as are missing, extra or malformed arguments.
TEST(MolvoParser, ParsePlaceInPercentOfTheScreen) {
  struct TCaseType {
    const char* args;
    int32_t result;
    const char* window = "";
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool maximized = false;
  };
  const TCaseType cases[] = {
      {"(Main, C50, C50)", 0, "Main", 480, 270, 960, 540, false},
      {"(Main, L0, T0)", 0, "Main", 0, 0, 1920, 1080, true},
      {"  ( Timing ,r25,b10 ) ignored", 0, "Timing", 1440, 972, 480, 108, false},
      {"(Main, l99, t1)", 0, "Main", 0, 0, 1900, 10, false},
      {"(Main, C0, B50)", 0, "Main", 0, 540, 1920, 540, false},
      {"(Main, L100, T0)", -1},
      {"(Main, X50, C50)", -1},
      {"(Main, C50)", -1},
      {"(, C50, C50)", -1},
      {"(Main, , C50)", -1},
      {"(Main, C50, T)", -1},
      {"(Main, C5x, T5)", -1},
      {"(Main, C50, C50, C50)", -1},
      {"Main, C50, C50", -1},
      {"(Main, C50, C50", -1},
      {"()", -1},
  };
  for (const TCaseType& c : cases) {
    const std::optional<TPlaceCommand> command = TLessonCommandParser::ParsePlace(c.args, kScreen);
    EXPECT_EQ(command ? 0 : -1, c.result) << c.args;
    // Refused rows have no fields to compare, and an empty optional must not be dereferenced after
    // a failed check.
    if (c.result != 0 || !command) continue;
    EXPECT_EQ(command->Window, c.window) << c.args;
    EXPECT_EQ(command->Place.Left, c.left) << c.args;
    EXPECT_EQ(command->Place.Top, c.top) << c.args;
    EXPECT_EQ(command->Place.Width, c.width) << c.args;
    EXPECT_EQ(command->Place.Height, c.height) << c.args;
    EXPECT_EQ(command->Place.Maximized, c.maximized) << c.args;
  }
}

TEST(MolvoParser, ApplyPlaceKeepsTheMinimumSizeOnTheScreen) {
  TFakeForm form;
  form.minHeight = 200;
  form.minWidth = 300;
  // The corner is moved only until the minimum size fits: 1920 - 300 = 1620 and 1080 - 200 = 880.
  // The requested 400 by 300 is kept, even where it reaches past the edge.
  TLessonCommandParser::ApplyPlace(form, {1700, 1000, 400, 300, false}, kScreen);
  EXPECT_EQ(form.calls, (std::vector<std::string>{"normal", "bounds 1620 880 400 300"}));
  form.calls.clear();
  // A maximised place sets no bounds at all.
  TLessonCommandParser::ApplyPlace(form, {10, 10, 400, 300, true}, kScreen);
  EXPECT_EQ(form.calls, (std::vector<std::string>{"max"}));
}

// A place of all -1 means nothing was saved, so only the default position applies. Otherwise the
// whole window is pulled in: 1800 becomes 1920 - 300 = 1620 and 900 becomes 1080 - 200 = 880. A
// height of 1500 is cut to 1080 unless keepSize is set, and the top goes to 0 in both cases. The
// default position comes before the bounds, so that the saved place wins.
TEST(FormPlacement, SavedPlacesArePulledOntoTheScreen) {
  struct TCaseType {
    int32_t left, top, width, height;
    bool keepSize;
    TFormPosition position;
    std::vector<std::string> calls;
    int32_t l, t, w, h;
  };
  const TCaseType cases[] = {
      {-1, -1, -1, -1, false, TFormPosition::MainFormCenter, {"normal", "position 6"}, -1, -1, -1, -1},
      {-1, -1, -1, -1, false, TFormPosition::Designed, {"normal"}, -1, -1, -1, -1},
      {-20, 10, 300, 200, false, TFormPosition::Designed, {"bounds 0 10 300 200", "normal"}, 0, 10, 300, 200},
      {5, 100, 300, 1500, false, TFormPosition::Designed, {"bounds 5 0 300 1080", "normal"}, 5, 0, 300, 1080},
      {5, 100, 300, 1500, true, TFormPosition::Designed, {"bounds 5 0 300 1500", "normal"}, 5, 0, 300, 1500},
      {1800,
       900,
       300,
       200,
       false,
       TFormPosition::ScreenCenter,
       {"position 0", "bounds 1620 880 300 200", "normal"},
       1620,
       880,
       300,
       200},
  };
  for (const TCaseType& c : cases) {
    TFakeForm form;
    const TWindowPlace fitted =
        SetFormPlacement(form, {c.left, c.top, c.width, c.height, false}, c.position, c.keepSize, kScreen);
    EXPECT_EQ(form.calls, c.calls) << c.left << "," << c.top;
    EXPECT_EQ(fitted.Left, c.l);
    EXPECT_EQ(fitted.Top, c.t);
    EXPECT_EQ(fitted.Width, c.w);
    EXPECT_EQ(fitted.Height, c.h);
  }
  TFakeForm form;
  // The bounds are set before maximising, so the form has its normal place first.
  SetFormPlacement(form, {10, 10, 100, 100, true}, TFormPosition::Designed, false, kScreen);
  EXPECT_EQ(form.calls, (std::vector<std::string>{"bounds 10 10 100 100", "max"}));
}

TEST(FormPlacement, ASecondInstanceOpensOneCaptionFurther) {
  std::vector<TWindowInfo> windows = {
      {"TOther", "ZELK", 0, 0, 10, 10, false, false},
      {"TZELKMainForm", "zelk - a.pbs", 0, 0, 800, 600, true, false},  // minimised: passed over
      {"TZELKMainFormX", "ZELK - b.pbs", 100, 50, 800, 600, false, false},
  };
  const TWindowPlace saved{0, 0, 0, 0, false};
  // The class is matched by its beginning, so TZELKMainFormX counts. The new window goes one
  // caption height further: 100 + 23 = 123 and 50 + 23 = 73.
  TStartPlacement start = FindPreviousInstancePlacement(windows, "TZELKMainForm", "ZELK", 23, kScreen, saved);
  ASSERT_TRUE(start.Found);
  EXPECT_EQ(start.Place.Left, 123);
  EXPECT_EQ(start.Place.Top, 73);
  EXPECT_EQ(start.Place.Width, 800);
  EXPECT_EQ(start.Place.Height, 600);
  // At the right and bottom edges it goes left and to the top instead.
  windows[2].Left = 1100;
  // Going on would end at 1100 + 23 + 800 = 1923, past 1920, so the left becomes 1100 - 23 = 1077.
  // Downwards it would be 470 + 23 + 600 = 1093, past 1080, so the top becomes 0.
  windows[2].Top = 470;
  start = FindPreviousInstancePlacement(windows, "TZELKMainForm", "ZELK", 23, kScreen, start.Place);
  ASSERT_TRUE(start.Found);
  EXPECT_EQ(start.Place.Left, 1077);
  EXPECT_EQ(start.Place.Top, 0);
  windows.pop_back();
  // Only the minimised instance is left. It gives no place, but it is recognised despite its
  // lower-case title and reported as iconic.
  start = FindPreviousInstancePlacement(windows, "TZELKMainForm", "ZELK", 23, kScreen, start.Place);
  EXPECT_FALSE(start.Found);
  EXPECT_TRUE(start.Iconic);
}

// The last two flags of a window are minimised and maximised. When a maximised instance is
// followed by a minimised one, the later one decides, so the result is iconic and not maximised.
// Windows of another class do not count, even with the right title.
TEST(FormPlacement, WithoutANormalInstanceTheSavedPlaceStaysWithTheLastInstancesState) {
  const TWindowPlace saved{40, 30, 640, 480, false};
  struct TCaseType {
    std::vector<TWindowInfo> windows;
    bool maximized, iconic;
  };
  const TCaseType cases[] = {
      {{}, false, false},
      {{{"TOther", "ZELK", 0, 0, 10, 10, false, true}}, false, false},
      {{{"TZELKMainForm", "ZELK", 0, 0, 800, 600, false, true}}, true, false},
      {{{"TZELKMainForm", "ZELK", 0, 0, 800, 600, false, true}, {"TZELKMainForm", "ZELK", 0, 0, 800, 600, true, false}},
       false,
       true},
  };
  for (const TCaseType& c : cases) {
    const TStartPlacement start = FindPreviousInstancePlacement(c.windows, "TZELKMainForm", "ZELK", 23, kScreen, saved);
    EXPECT_FALSE(start.Found);
    EXPECT_EQ(start.Place, (TWindowPlace{40, 30, 640, 480, c.maximized})) << c.windows.size();
    EXPECT_EQ(start.Iconic, c.iconic) << c.windows.size();
  }
}

TEST(SuiteTools, TableAndProgramNames) {
  // The checks below index the table directly, so the size is asserted first.
  ASSERT_EQ(SuiteTools.size(), 6u);
  const char* keys[] = {"zelk", "vorp", "gant", "weno", "plut", "rivo"};
  for (size_t i = 0; i < 6; ++i) EXPECT_STREQ(SuiteTools[i].Key, keys[i]);
  EXPECT_STREQ(SuiteTools[2].Title, "Finite State Machine Simulator");
  EXPECT_STREQ(SuiteTools[5].ExeName, "MolvoIEHelper.dll");
  EXPECT_EQ(ProgramFileName(SuiteTools[0]), "zelk");
  EXPECT_EQ(ProgramFileName(SuiteTools[3]), "weno");
  // The entry that names a DLL yields no program to start.
  EXPECT_EQ(ProgramFileName(SuiteTools[5]), "");
}

// The instance and the sub-command share one argument, and an empty sub-command or file is left
// out. The file is an argument of its own, so a blank in its path needs no quoting.
TEST(SuiteTools, LaunchArguments) {
  EXPECT_EQ(BuildToolArguments("zelk.L1", "", ""), (std::vector<std::string>{"::::Inst=zelk.L1"}));
  EXPECT_EQ(BuildToolArguments("zelk.L1", "Place(Main, C50, C50)", "/a b/c.pbs"),
            (std::vector<std::string>{"::::Inst=zelk.L1::::SubCom=Place(Main, C50, C50)", "/a b/c.pbs"}));
}

// A command is read once: its word, the argument after it, what follows,
// the sub-command; a text of any length keeps 260 characters after a word.
TEST(LessonCommand, ReadsWordArgumentRestAndSubCommand) {
  // Open is also the beginning of OpenDLG, so the longer word stands first.
  static constexpr std::string_view kWords[] = {"OpenDLG", "Open", "Place", "Exit"};
  struct TCaseType {
    std::string text;
    const char* verb;
    TArgumentState state;
    const char* argument;
    std::string rest;
    const char* sub;
  };
  using enum TArgumentState;
  // The double bar is looked for before the brackets, so a bar inside an argument leaves it
  // unclosed. The 260-character limit counts from the end of the word: "(" and 259 letters fill it
  // and the closing bracket is lost, while "(x)" leaves room for 257 more. The verb comes back in
  // the spelling of the word list.
  const TCaseType cases[] = {
      {"Open(a.pbs)", "Open", Given, "a.pbs", "", ""},
      {"  open ( a b )  .Save  ||  Place(Main, C50, C50) || x ", "Open", Given, "a b", ".Save",
       "Place(Main, C50, C50) || x"},
      {"OpenDLG", "OpenDLG", Absent, "", "", ""},
      {"Openx(f)", "Open", Absent, "", "x(f)", ""},
      {"Open(a", "Open", Unclosed, "", "(a", ""},
      {"Open(a||b)", "Open", Unclosed, "", "(a", "b)"},
      {"Open()x", "Open", Given, "", "x", ""},
      {"Exit", "Exit", Absent, "", "", ""},
      {"Save(x)", "", Absent, "", "Save(x)", ""},
      {"", "", Absent, "", "", ""},
      {"||Open(x)", "", Absent, "", "", "Open(x)"},
      {"Open(" + std::string(300, 'a') + ")", "Open", Unclosed, "", "(" + std::string(259, 'a'), ""},
      {"Open(x)" + std::string(300, 'r'), "Open", Given, "x", std::string(257, 'r'), ""},
  };
  for (const TCaseType& c : cases) {
    const TLessonCommand read = ReadLessonCommand(c.text, kWords);
    EXPECT_EQ(read.Verb, c.verb) << c.text;
    EXPECT_EQ(read.ArgumentState, c.state) << c.text;
    EXPECT_EQ(read.Argument, c.argument) << c.text;
    EXPECT_EQ(read.Rest, c.rest) << c.text;
    EXPECT_EQ(read.SubCommand, c.sub) << c.text;
  }
  // The member after a ".", and a "||" inside a part read whole.
  EXPECT_EQ(ReadLessonCommand("zelk(x). Open(y) ", std::array<std::string_view, 1>{"zelk"}).Member(), "Open(y)");
  // There is no member when nothing follows the dot, nor when the dot itself is missing.
  EXPECT_FALSE(ReadLessonCommand("zelk(x).", std::array<std::string_view, 1>{"zelk"}).Member());
  EXPECT_FALSE(ReadLessonCommand("zelk(x)Open", std::array<std::string_view, 1>{"zelk"}).Member());
  const TLessonCommand whole = ReadLessonPart("Place(Ma||in, C50, C50)", kWords);
  EXPECT_EQ(whole.Verb, "Place");
  EXPECT_EQ(whole.AfterVerb, "(Ma||in, C50, C50)");
  EXPECT_TRUE(whole.SubCommand.empty());
}
