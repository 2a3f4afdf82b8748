// The one right-click menu of the editor: which entries each kind of object
// gets while editing, during the animation and with the timing window open,
// the frame around several objects with a tap, and the board's entries
// (program loading, debugger windows, guide) next to the entries every
// component gets.

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <cstdlib>
#include <set>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/PropertiesDialog.h"

namespace {

using namespace editortest;
using dialogtest::Answer;
using zelktest::Insert;

// Entries every menu shows: the view entries, "Select a Net" and the items
// inside the bus submenu (the submenu itself is decided).
const std::set<std::string> kAlwaysVisible = {"ContextZoomIn",  "ContextZoomOut",       "ContextViewAll",
                                              "ContextPan",     "ContextSelectNet",     "ToolBusLabelFlags",
                                              "ToolBusIndexes", "ToolBusNameAndAliases"};

// The visible entries of a menu and of its own submenus, by name.
void VisibleEntries(const QMenu& menu, std::set<std::string>& shown) {
  for (QAction* a : menu.actions()) {
    // Skipping a hidden entry also skips its submenu, so nothing below a hidden submenu reaches
    // the set.
    if (a->isSeparator() || !a->isVisible()) continue;
    QMenu* sub = a->menu();
    std::string name = a->objectName().toStdString();
    // An action that opens a submenu may have no name of its own; the submenu's name then stands
    // for it, which is how a submenu can appear in the expected sets.
    if (name.empty() && sub) name = sub->objectName().toStdString();
    shown.insert(name);
    // Submenus the menu owns; the debugger's belongs to the main window.
    if (sub && sub->parent() == &menu) VisibleEntries(*sub, shown);
  }
}

// Right-clicks a spot in the editor and compares the names of the entries that became visible with
// a full expected set, so a surplus entry fails a test just as a missing one does. The timing
// window is not opened; its presence is answered by a hook.
class ContextMenu : public TEditorFixture {
 protected:
  void SetUp() override {
    TEditorFixture::SetUp();
    // The hook reads the field each time it is called, so a test changes the state by assigning
    // timing_ before the next right click. It captures this and therefore relies on the fixture
    // outliving the menu's use of it.
    Menu().TimingWindowExists = [this] { return timing_; };
  }
  TContextMenu& Menu() { return *TContextMenu::Of(Form()); }
  void RightClick(TGridPoint g) {
    // The case loops click again while the popup of the previous case may still be open; closing
    // it first lets the new click open a menu of its own and keeps VisibleMenus() at one.
    Menu().Popup()->hide();
    MouseClick(g, Qt::RightButton);
  }
  // The entries decided for the last release.
  std::set<std::string> Shown() {
    std::set<std::string> visible, shown;
    VisibleEntries(*Menu().Popup(), visible);
    // The fixed names are taken out so that the expected sets hold just what depends on object and
    // state. Empty paper during the animation therefore compares equal to an empty set although
    // the view entries are on screen.
    for (const std::string& name : visible)
      if (!kAlwaysVisible.count(name)) shown.insert(name);
    return shown;
  }
  // The menus on the screen now.
  static int VisibleMenus() {
    int n = 0;
    // A popup menu is a top-level widget, so a second menu opened by other code would be counted
    // too, not just the one that Menu() knows.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMenu*>(w) && w->isVisible()) ++n;
    return n;
  }
  TDigitComp* TextBox(TGridPoint at) {
    Ed().ChooseInsertKind(kindTextBox);
    Click(at);
    // Back to the pointer, or the next click of the test would place another text box. FirstOfKind
    // then finds the new box, which holds as long as the test has a single one.
    Ed().SelectEditorTool(TEditorTool::Pointer);
    return FirstOfKind(kindTextBox);
  }

  // What the TimingWindowExists hook answers.
  bool timing_ = false;
};

TEST_F(ContextMenu, EntriesByKindEditingAnimationAndTimingWindow) {
  // The arrow entries expected for the text box stay hidden while this setting is off.
  Settings().TextBoxArrowsEnabled = true;
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  TDigitComp* clock = Insert(Db(), kindClock, {40, 100}, 0, "CK");
  TDigitComp* timer = Insert(Db(), kindTimer, {140, 40}, 0, "T");
  TDigitComp* gate = Insert(Db(), kindAnd2, {140, 110});
  TDigitComp* counter = Insert(Db(), kindCounter4Bus, {220, 40}, 0, "CNT");
  TDigitComp* dip = Insert(Db(), kindDip4Bus, {300, 40}, 0, "DIP");
  TDigitComp* hex = Insert(Db(), kindLegacyHexDisplay, {300, 120}, 0, "H");
  TDigitComp* split = Insert(Db(), kindBusSplit, {220, 140});
  TDigitComp* bus = zelktest::Bus(Db(), {40, 180}, {160, 180}, 8, "DATA");
  TDigitComp* tap = Insert(Db(), kindBusTap, {120, 188}, 1);
  zelktest::Wire(Db(), {{40, 230}, {100, 230}});
  TDigitComp* wire = FirstOfKind(kindWire);
  TDigitComp* box = TextBox({240, 220});
  ASSERT_TRUE(sw && clock && timer && gate && counter && dip && hex && split && bus && tap && wire && box);
  // With an arrow set, the box is expected to offer the clear entry next to the define entry; a
  // box without one gets no clear entry.
  ASSERT_TRUE(Db().SetTextBoxArrow(Centre(sw), box));
  const TGridPoint onTap = Centre(tap);
  // A point on the bus line, which runs from x 40 to 160, well away from the tap at x 120, so that
  // the click meets the bus and not the tap.
  const TGridPoint onBus = {60, 180};

  const std::set<std::string> edit = {"ContextEditComs", "ContextDuplicate", "ContextCut",
                                      "ContextCopy",     "ContextPaste",     "ContextDelete"};
  // Works on a copy of the six edit entries, so one case's additions do not leak into the next.
  // The animation and timing cases are written without it, as no edit entry may appear there.
  auto editing = [&edit](std::initializer_list<const char*> more) {
    std::set<std::string> s = edit;
    s.insert(more.begin(), more.end());
    return s;
  };
  enum { kEditing, kAnimation, kTiming };
  struct TCaseType {
    const char* What;
    TGridPoint At;
    int State;
    std::set<std::string> Expected;
  };
  const TCaseType cases[] = {
      {"counter with bus pins", Centre(counter), kEditing, editing({"ContextWire", "ContextAutosizeBUS"})},
      {"counter, animation", Centre(counter), kAnimation, {}},
      {"wire", {70, 230}, kEditing, editing({"ContextWire"})},
      {"wire, timing window", {70, 230}, kTiming, {}},
      {"bus", onBus, kEditing, editing({"ToolBusPropertiesMenu", "ContextBusTap", "ContextAutosizeBUS"})},
      {"tap", onTap, kEditing, editing({"ContextWire", "ToolTapProperties", "TapGroupProperties"})},
      {"tap, animation", onTap, kAnimation, {}},
      {"split", Centre(split), kEditing, editing({"ToolSplitProperties"})},
      {"clock", Centre(clock), kEditing, editing({"ContextWire", "ContextProperties"})},
      {"clock, animation", Centre(clock), kAnimation, {"ContextEnableClockAnimation"}},
      {"clock, timing window", Centre(clock), kTiming, {}},
      {"bus dip switch", Centre(dip), kEditing, editing({"ContextAutosizeBUS", "ContextProperties"})},
      {"timer", Centre(timer), kEditing, editing({"ContextWire", "ToolInterruptTimerProperties"})},
      {"timer, animation", Centre(timer), kAnimation, {}},
      {"text box with an arrow", Centre(box), kEditing,
       editing({"ToolTextBoxProperties", "EnableDisableTextBoxArrowsMenu", "ToolDefineTextBoxArrow",
                "ToolClearTextBoxArrow"})},
      {"text box, timing window", Centre(box), kTiming, {}},
      {"switch", Centre(sw), kEditing, editing({"ContextWire", "ContextProperties"})},
      {"switch, animation", Centre(sw), kAnimation, {}},
      {"gate", Centre(gate), kEditing, editing({"ContextWire"})},
      {"legacy hex display", Centre(hex), kEditing, editing({"ContextWire", "ContextProperties"})},
      {"empty paper", {280, 260}, kEditing, editing({"ContextWire"})},
      {"empty paper, animation", {280, 260}, kAnimation, {}},
      {"empty paper, timing window", {280, 260}, kTiming, {}},
  };
  for (const TCaseType& c : cases) {
    // Each case starts with nothing selected, so the result depends on the object under the click
    // and not on what an earlier case left behind.
    Db().ClearSelection();
    // Both states are assigned on every pass, which makes them exclude each other: kTiming stops
    // the animation of the case before it, and kAnimation takes the timing window away again.
    Form().SetRunning(c.State == kAnimation);
    timing_ = c.State == kTiming;
    RightClick(c.At);
    EXPECT_TRUE(Menu().Popup()->isVisible()) << c.What;
    EXPECT_EQ(VisibleMenus(), 1) << c.What;
    EXPECT_EQ(Shown(), c.Expected) << c.What;
    // Shown() filters these names out, so the set comparison above cannot notice a missing view
    // entry; they are looked up here by name.
    for (const char* view : {"ContextZoomIn", "ContextZoomOut", "ContextViewAll", "ContextPan"})
      EXPECT_TRUE(Menu().EntryVisible(view)) << c.What << " " << view;
  }
  Form().SetRunning(false);
  timing_ = false;
  Menu().Popup()->hide();
}

// Tells the two targets apart. Both hold the ID of the object under the click, or 0 on empty
// paper, while the menu is open; afterwards the active target falls back to 0 and the context
// target stays.
TEST_F(ContextMenu, TargetIsTheObjectUnderThePointerOrNone) {
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  TDigitComp* board = Place("CmpCPUBoard", {100, 80});
  ASSERT_TRUE(sw && board);
  struct TCaseType {
    const char* What;
    TGridPoint At;
    int64_t Target;
  };
  for (const TCaseType& c : {TCaseType{"switch", Centre(sw), sw->ID}, TCaseType{"board", Centre(board), board->ID},
                             TCaseType{"empty paper", {100, 200}, 0}}) {
    RightClick(c.At);
    EXPECT_EQ(Menu().ContextTarget(), c.Target) << c.What;
    EXPECT_EQ(Menu().ActiveTarget(), c.Target) << c.What;
    // Once the menu is gone (and its command has run) only the context
    // target is left.
    Menu().Popup()->hide();
    // Lets queued events run before the check, so an active target that is cleared just after the
    // menu closes counts as cleared.
    Pump();
    EXPECT_EQ(Menu().ActiveTarget(), 0) << c.What;
    EXPECT_EQ(Menu().ContextTarget(), c.Target) << c.What;
  }
}

// A click inside the frame but beside the objects acts on the whole selection. One tap among the
// selected objects is enough for the group entry; without a tap the click is treated as an
// ordinary one.
TEST_F(ContextMenu, FrameAroundSeveralObjectsWithATapOffersTheTapGroup) {
  TDigitComp* bus = zelktest::Bus(Db(), {40, 180}, {160, 180}, 8, "DATA");
  TDigitComp* tap = Insert(Db(), kindBusTap, {80, 188}, 1);
  TDigitComp* tap2 = Insert(Db(), kindBusTap, {120, 188}, 1);
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  ASSERT_TRUE(bus && tap && tap2 && sw);
  struct TCaseType {
    const char* What;
    std::vector<TDigitComp*> Selected;
    bool Group;
  };
  for (const TCaseType& c : {TCaseType{"two taps", {tap, tap2}, true}, TCaseType{"a tap and a switch", {tap, sw}, true},
                             TCaseType{"the bus and the switch", {bus, sw}, false}}) {
    Db().ClearSelection();
    for (TDigitComp* o : c.Selected) Db().SelectObject(o);
    Ed().FrameSelection();
    // A marker that belongs to none of the objects placed here. The group menu must leave it
    // alone, while a frame without a tap must replace it, so the later checks show which way the
    // click went.
    Menu().SetContextTarget(0x777);
    // Inside the frame, on no object.
    const TGridRect f = zelk::ui::Normalised(Ed().Frame());
    // Half way along the frame and one unit below its top edge. The corners were put in order
    // first, so Top is the smaller coordinate and adding 1 moves inwards.
    RightClick({(f.Left + f.Right) / 2, f.Top + 1});
    if (c.Group) {
      std::set<std::string> want = {"ContextEditComs", "ContextDuplicate", "ContextCut",        "ContextCopy",
                                    "ContextPaste",    "ContextDelete",    "TapGroupProperties"};
      // The exact set also shows that ContextWire and ToolTapProperties, which a right click on
      // one tap offers, are absent from the group menu.
      EXPECT_EQ(Shown(), want) << c.What;
      EXPECT_EQ(Menu().ContextTarget(), 0x777) << c.What;
    } else {
      EXPECT_FALSE(Menu().EntryVisible("TapGroupProperties")) << c.What;
      EXPECT_NE(Menu().ContextTarget(), 0x777) << c.What;
    }
  }
  // During the animation the group entry is still offered, without Edit.
  Db().ClearSelection();
  // The last case framed the bus and the switch, so the selection and its frame are built anew
  // around the two taps.
  Db().SelectObject(tap);
  Db().SelectObject(tap2);
  Ed().FrameSelection();
  Form().SetRunning(true);
  const TGridRect f = zelk::ui::Normalised(Ed().Frame());
  RightClick({(f.Left + f.Right) / 2, f.Top + 1});
  EXPECT_EQ(Shown(), std::set<std::string>{"TapGroupProperties"});
  Form().SetRunning(false);
  Menu().Popup()->hide();
}

// Goes through the board's menu in one run: the entries in each state, then the properties dialog,
// the guide, and last the debugger command of the main menu with a second board present.
TEST_F(ContextMenu, BoardEntriesAreTheBoardsAndItsPropertiesOpenTheBoardDialog) {
  TDigitComp* board = Place("CmpCPUBoard", {100, 80});
  ASSERT_NE(board, nullptr);
  const std::set<std::string> edit = {"ContextEditComs", "ContextDuplicate", "ContextCut",
                                      "ContextCopy",     "ContextPaste",     "ContextDelete"};
  std::set<std::string> editing = edit;
  editing.insert(
      {"SimVEX8LoadFlashROM", "ContextWire", "SimShowVEX8DebuggerTools", "SimVEX8HelpWindow", "ContextProperties"});
  struct TCaseType {
    const char* What;
    bool Running;
    bool Timing;
    std::set<std::string> Expected;
  };
  for (const TCaseType& c :
       {TCaseType{"editing", false, false, editing},
        TCaseType{
            "animation", true, false, {"SimShowVEX8DebuggerTools", "ContextEnableClockAnimation", "SimVEX8HelpWindow"}},
        TCaseType{"timing window", false, true, {"SimShowVEX8DebuggerTools", "SimVEX8HelpWindow"}}}) {
    Form().SetRunning(c.Running);
    timing_ = c.Timing;
    RightClick(Centre(board));
    EXPECT_EQ(Shown(), c.Expected) << c.What;
  }
  Form().SetRunning(false);
  timing_ = false;
  // The last case left the menu of the timing state; a new click in the editing state is needed
  // before the loading entry can be checked.
  RightClick(Centre(board));
  ASSERT_TRUE(Menu().Popup()->isVisible());
  // One menu: no second menu of the board's own.
  EXPECT_EQ(VisibleMenus(), 1);
  if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR"))
    Menu().Popup()->grab().save(QString::fromLocal8Bit(dir) + "/zelk-context-menu-board.png");
  // The debugger entry opens the six windows' submenu.
  QMenu* debugger = Menu().Entry("SimShowVEX8DebuggerTools")->menu();
  ASSERT_NE(debugger, nullptr);
  // Qt counts separators as actions, so the number holds for a submenu of six entries with no
  // separator between them.
  EXPECT_EQ(debugger->actions().size(), 6);
  EXPECT_EQ(Menu().Entry("SimVEX8LoadFlashROM")->text(), "Load VEX8 Flash ROM");
  EXPECT_EQ(Menu().Entry("SimVEX8HelpWindow")->text(), "VEX8 Microcomputer");
  EXPECT_TRUE(Menu().Entry("SimVEX8LoadFlashROM")->isEnabled());

  // Properties: the board's own dialog, cancelled without a change.
  Db().ClearUndoList();
  // Clears the traces of placing the board, so that Modified() after the dialog speaks of the
  // dialog alone.
  Db().SetModified(false);
  auto seen = std::make_shared<int>(0);
  std::string title;
  // The answer is queued before the entry is triggered, because a modal dialog keeps its caller
  // waiting in an event loop of its own; the zero-timer fires inside that loop and closes the
  // dialog.
  Answer<TPropertiesDialog>(
      [&title](TPropertiesDialog& d) {
        title = d.windowTitle().toStdString();
        d.reject();
      },
      seen);
  Menu().Popup()->hide();
  // Triggered straight after the hide, with no Pump between: once events have run, the active
  // target set by the right click is 0 again.
  Menu().Entry("ContextProperties")->trigger();
  Pump();
  // Without this count a dialog that failed to open would go unnoticed by the Modified() check,
  // which holds in that case as well.
  EXPECT_EQ(*seen, 1);
  EXPECT_EQ(title, " \"VEX8 Microcomputer\" properties");
  EXPECT_FALSE(Db().Modified());

  // The guide from the menu.
  RightClick(Centre(board));
  Menu().Entry("SimVEX8HelpWindow")->trigger();
  Menu().Popup()->hide();
  Pump();
  ASSERT_NE(Form().VEX8BoardGuide(), nullptr);
  EXPECT_TRUE(Form().VEX8BoardGuide()->isVisible());
  Form().VEX8BoardGuide()->close();

  // The debugger entries of the main menu act on the board selected there,
  // not on the board of an earlier right click.
  TDigitComp* other = Place("CmpCPUBoard", {board->Bounds.Right + 60, 80});
  ASSERT_NE(other, nullptr);
  RightClick(Centre(board));
  Menu().Popup()->hide();
  Pump();
  Click(Centre(other));
  // At this point the context target is still the first board, while the click has selected the
  // other one. A command that followed the context target would move away from the selected board,
  // and the check on the single selection would fail.
  Form().Action("SimVEX8ShowRegisters")->trigger();
  Pump();
  EXPECT_EQ(Db().GetSingleSelected(), other);
}

}  // namespace
