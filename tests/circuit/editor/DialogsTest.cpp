// The editor's context menu, the component properties dialog, the bus
// dialogs and the interrupt timer dialog, driven as a user drives them:
// right releases on the paint box, menu entries triggered, modal dialogs
// answered from a zero-timer.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTableWidget>
#include <set>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/database/AuxData.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/BusDialogs.h"
#include "circuit/editor/DialogCommands.h"
#include "circuit/editor/TapDialogs.h"
#include "circuit/editor/TextBoxDialog.h"
#include "circuit/editor/TimerDialog.h"
#include "circuit/editor/PropertiesDialog.h"
#include "tests/circuit/editor/EditorDialogsTestKit.h"

namespace {

using namespace editortest;
using dialogtest::Answer;
using editordialogstest::Dialogs;
using editordialogstest::HasUndoKind;
using zelktest::Insert;

// --- Context menu ---------------------------------------------------------------------------

TEST_F(Dialogs, ContextMenuFollowsKindEditingAnimationAndTimingWindow) {
  // The components stand apart so that a right click on one centre hits that one alone. The bus
  // runs along y = 180 from x = 40 to 160, so (100, 180) lies on its line, and (250, 250) is far
  // from everything, which makes it the empty paper.
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  TDigitComp* clock = Insert(Db(), kindClock, {40, 100}, 0, "CK");
  TDigitComp* timer = Insert(Db(), kindTimer, {140, 40}, 0, "T");
  TDigitComp* bus = zelktest::Bus(Db(), {40, 180}, {160, 180}, 8, "DATA");
  TDigitComp* gate = Insert(Db(), kindAnd2, {140, 110});
  ASSERT_TRUE(sw && clock && timer && bus && gate);
  // The edit entries appear in each editing row of the table, even over empty paper, so the rows
  // name just what comes on top of them.
  const std::set<std::string> edit = {"ContextEditComs", "ContextDuplicate", "ContextCut",
                                      "ContextCopy",     "ContextPaste",     "ContextDelete"};
  // Copies the base set before adding to it, so one row's extra entries cannot leak into the next.
  auto with = [&edit](std::initializer_list<const char*> more) {
    std::set<std::string> s = edit;
    s.insert(more.begin(), more.end());
    return s;
  };
  bool timing = false;
  // The hook captures the flag by reference. Changing the local variable is therefore enough to
  // switch the answer for the next right click, without installing the hook again.
  Menu().TimingWindowExists = [&timing] { return timing; };
  struct TCaseType {
    const char* What;
    TGridPoint At;
    bool Running;
    bool Timing;
    // Compared as a whole set, so an entry too many fails just like a missing one. An empty set
    // still goes with a visible popup, because the zoom entry checked below is not part of what
    // Shown() reports.
    std::set<std::string> Expected;
  };
  const TCaseType cases[] = {
      {"switch, editing", Centre(sw), false, false, with({"ContextWire", "ContextProperties"})},
      {"switch, animation", Centre(sw), true, false, {}},
      {"clock, animation", Centre(clock), true, false, {"ContextEnableClockAnimation"}},
      {"clock, timing window", Centre(clock), false, true, {}},
      {"clock, editing", Centre(clock), false, false, with({"ContextWire", "ContextProperties"})},
      {"timer, editing", Centre(timer), false, false, with({"ContextWire", "ToolInterruptTimerProperties"})},
      {"bus, editing",
       {100, 180},
       false,
       false,
       with({"ToolBusPropertiesMenu", "ContextBusTap", "ContextAutosizeBUS"})},
      {"bus, animation", {100, 180}, true, false, {}},
      {"gate, editing", Centre(gate), false, false, with({"ContextWire"})},
      {"empty paper, editing", {250, 250}, false, false, with({"ContextWire"})},
      {"empty paper, animation", {250, 250}, true, false, {}},
  };
  // The run state and the timing flag are set before the right click, since the entries are
  // expected to match the state at the moment the menu opens. Both are assigned in each pass, so
  // no row inherits them from the row before.
  for (const TCaseType& c : cases) {
    Form().SetRunning(c.Running);
    timing = c.Timing;
    RightClick(c.At);
    EXPECT_TRUE(Menu().Popup()->isVisible()) << c.What;
    EXPECT_EQ(Shown(), c.Expected) << c.What;
    // The view entries are always there.
    EXPECT_TRUE(Menu().EntryVisible("ContextZoomIn")) << c.What;
  }
  // The last row leaves a running animation and an open popup. Both must go first, or the
  // visibility checks below would see the old popup instead of a new one.
  Form().SetRunning(false);
  Menu().Popup()->hide();
  // No menu in the drawing modes: the right button ends the drawing there.
  for (TEditorMode mode : {TEditorMode::WireFirst, TEditorMode::BusFirst, TEditorMode::Insert, TEditorMode::Delete,
                           TEditorMode::Properties}) {
    // The mode is set anew for each pass and put back to Select afterwards, because the right
    // click itself may end the drawing mode.
    Ed().SetEditorMode(mode);
    Click({250, 250}, Qt::RightButton);
    EXPECT_FALSE(Menu().Popup()->isVisible()) << int(mode);
    Ed().SetEditorMode(TEditorMode::Select);
  }
}

TEST_F(Dialogs, ContextEntriesForwardToTheirActionsAndKeepTheTarget) {
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  ASSERT_NE(sw, nullptr);
  RightClick(Centre(sw));
  // The target is kept as an object ID and looked up in the database, not as a pointer. ID 0
  // stands for no object, as the click on empty paper below shows.
  EXPECT_EQ(Db().FindObjectByID(Menu().ContextTarget()), sw);
  // The wire entry starts the wire tool.
  Menu().Popup()->hide();
  // The entry is triggered directly, with the popup already hidden. Pump() then lets queued events
  // run before the mode is read.
  Menu().Entry("ContextWire")->trigger();
  Pump();
  EXPECT_EQ(Ed().Mode(), TEditorMode::WireFirst);
  Ed().SetEditorMode(TEditorMode::Select);
  // The Edit entries are enabled as the Edit actions are.
  Db().ClearSelection();
  RightClick({250, 250});
  // Compared with the Edit action rather than with a fixed true or false, so the check is about
  // the two staying in step and not about when cutting is possible.
  EXPECT_EQ(Menu().Entry("ContextCut")->isEnabled(), Form().Action("EditCut")->isEnabled());
  EXPECT_EQ(Menu().ContextTarget(), 0);
}

// --- Component properties -------------------------------------------------------------------

TEST_F(Dialogs, ClockPropertiesFromTheContextMenu) {
  TDigitComp* clock = Insert(Db(), kindClock, {40, 100}, 0, "CK");
  ASSERT_NE(clock, nullptr);
  // Index 60 is the 100 ns row of the period table, as the list text below confirms. The values
  // are written straight into the component before the modified flag is cleared, so whatever sets
  // the flag later comes from the dialog.
  clock->ClockRateIndex = 60;
  clock->InitialValue = 0;
  Db().SetModified(false);
  // Counts the dialogs that were answered. It is shared by the answers in this test, so it reads 1
  // after the first dialog and 2 after the second. Without this check a dialog that did not open
  // would leave the expectations inside the lambda unrun and the test green.
  auto seen = std::make_shared<int>(0);
  std::string title;
  // The answer has to be arranged before Choose(). A modal dialog runs its own event loop and does
  // not return until it is closed, so code placed after Choose() would come too late to press OK.
  Answer<TPropertiesDialog>(
      [&title](TPropertiesDialog& d) {
        title = d.windowTitle().toStdString();
        EXPECT_EQ(d.PeriodsListBox->count(), 271);
        EXPECT_EQ(d.PeriodsListBox->currentText().toStdString(), " 100 nS (  10.00 MHz)");
        EXPECT_EQ(d.LevelListBox->currentText().toStdString(), "Low");
        EXPECT_TRUE(d.Panel(TPropertiesDialog::pnClock)->isVisible());
        EXPECT_FALSE(d.Panel(TPropertiesDialog::pnObserved)->isVisible());
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      },
      seen);
  Choose(Centre(clock), "ContextProperties");
  EXPECT_EQ(*seen, 1);
  EXPECT_EQ(title, " \"Clock\" properties");
  // OK without a change: no properties entry, nothing modified.
  EXPECT_FALSE(HasUndoKind(Db(), TUndoKind::Properties));
  // Pressing OK is not enough to mark the document: the dialog's values are the ones already
  // stored, so neither an undo entry nor the modified flag may result.
  EXPECT_FALSE(Db().Modified());

  Answer<TPropertiesDialog>(
      [](TPropertiesDialog& d) {
        // Selecting the text first makes the typed keys replace "CK" instead of being added to it.
        d.EditLabel->selectAll();
        QTest::keyClicks(d.EditLabel, "CLK");
        // Three properties change in one dialog: the label, the rate from row 60 to row 70, and
        // the start level from Low (0) to High (1).
        d.PeriodsListBox->setCurrentIndex(70);
        d.LevelListBox->setCurrentIndex(1);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      },
      seen);
  Choose(Centre(clock), "ContextProperties");
  EXPECT_EQ(*seen, 2);
  EXPECT_EQ(clock->Name, "CLK");
  EXPECT_EQ(clock->ClockRateIndex, 70);
  EXPECT_EQ(clock->InitialValue, 1);
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::Properties);
  EXPECT_TRUE(Form().Action("EditUndo")->isEnabled());
  // A single undo must bring the old label back, which also gives the Esc case below its starting
  // name "CK".
  Form().Action("EditUndo")->trigger();
  EXPECT_EQ(clock->Name, "CK");

  // Esc cancels.
  Answer<TPropertiesDialog>(
      [](TPropertiesDialog& d) {
        // The label is changed before Esc so that there is something to throw away. If cancelling
        // applied the edits, the name would become "X".
        d.EditLabel->setText(QStringLiteral("X"));
        QTest::keyClick(&d, Qt::Key_Escape);
      },
      seen);
  Choose(Centre(clock), "ContextProperties");
  EXPECT_EQ(clock->Name, "CK");
}

TEST_F(Dialogs, DoubleClickOpensTheDialogAndARunRefusesIt) {
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  ASSERT_NE(sw, nullptr);
  auto seen = std::make_shared<int>(0);
  Answer<TPropertiesDialog>(
      [](TPropertiesDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), " \"Switch Input\" properties");
        // Wide enough for its whole title in a bold title bar, with the
        // window manager's icon and buttons beside it.
        QFont bold = QApplication::font();
        bold.setBold(true);
        // Measured with the bold application font because a bold title needs more width than the
        // normal one. The 100 pixels on top are the room for the icon and the buttons.
        EXPECT_GE(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()) + 100) << d.width();
        d.LevelListBox->setCurrentIndex(1);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      },
      seen);
  // DoubleClick() takes no position, so the plain click before it is what points the editor at the
  // switch.
  Click(Centre(sw));
  Ed().DoubleClick();
  Pump();
  EXPECT_EQ(*seen, 1);
  EXPECT_EQ(sw->InitialValue, 1);

  // While a run holds the circuit nothing opens and nothing changes.
  Form().CircuitDocument().SetRunState(TRunState::Running);
  // A counter of its own, because this time the answer must find no dialog. The lambda still
  // rejects, so a dialog that opened by mistake would be closed and counted instead of blocking
  // the test.
  auto none = std::make_shared<int>(0);
  Answer<TPropertiesDialog>([](TPropertiesDialog& d) { d.reject(); }, none, 5);
  TDialogCommands::Of(Form())->EditComponentProperties(sw);
  Pump();
  EXPECT_EQ(*none, 0);
  // Ends the run state again so that it does not outlast the check.
  Form().CircuitDocument().SetRunState(TRunState::Stopped);
}

TEST_F(Dialogs, PropertiesSetupsListsAndResults) {
  {
    // A push-button stored with 1 opens pressed "Low", released "High".
    TPropertiesDialog d;
    // The stored number is the released level, and the list shows the pressed one, its opposite.
    // Stored 1 therefore selects Low in the list and puts High in the label.
    d.EditPushButton("PB", 1);
    EXPECT_EQ(d.LevelListBox->currentText(), QStringLiteral("Low"));
    EXPECT_EQ(d.ValueLabel->text(), QStringLiteral("High"));
    d.LevelListBox->setCurrentIndex(1);
    EXPECT_EQ(d.ValueLabel->text(), QStringLiteral("Low"));
    std::string label;
    // Starts at -1, so the expected 0 has to be written by the call. Pressed High means released
    // Low, which is stored as 0.
    int32_t value = -1;
    d.GetPressedResult(label, value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(label, "PB");
    EXPECT_EQ(d.Hint(), "Insert or edit component properties");
  }
  {
    // Hex lists and values outside them.
    struct TRowType {
      int Kind;
      int32_t Value;
      int Count;
      const char* First;
      const char* Last;
      int Selected;
    };
    // A value selects the row of the same number: 7 gives row 7 and 255 gives the last row of 256.
    // Values outside the list fall back to row 0, as 16 does with rows 0 to 15, and as -3 does.
    for (const TRowType& r :
         {TRowType{kindDip4, 7, 16, "0h", "Fh", 7}, TRowType{kindDip4Bus, 16, 16, "0h", "Fh", 0},
          TRowType{kindDip8, 255, 256, "00h", "FFh", 255}, TRowType{kindDip8Bus, -3, 256, "00h", "FFh", 0}}) {
      TPropertiesDialog d;
      d.EditDipSwitch("D", r.Kind, r.Value);
      EXPECT_EQ(d.LevelListBox->count(), r.Count) << r.Kind;
      EXPECT_EQ(d.LevelListBox->itemText(0).toStdString(), r.First);
      EXPECT_EQ(d.LevelListBox->itemText(r.Count - 1).toStdString(), r.Last);
      EXPECT_EQ(d.LevelListBox->currentIndex(), r.Selected) << r.Value;
      EXPECT_EQ(d.Hint(), "Insert or edit input dip-switches properties");
    }
  }
  {
    // A clock rate read from a file that is not in the table shows the default.
    TPropertiesDialog d;
    // The table has 271 rows, so index 999 selects nothing valid and row 70, the 200 ns period, is
    // shown in its place.
    d.EditClock("CK", 999, 1);
    EXPECT_EQ(d.PeriodsListBox->currentIndex(), 70);
    EXPECT_EQ(d.PeriodsListBox->currentText().toStdString(), " 200 nS (   5.00 MHz)");
  }
  {
    TPropertiesDialog d;
    d.EditLabelOnly("Dual Hex Display", "H");
    EXPECT_EQ(d.windowTitle().toStdString(), " \"Dual Hex Display\" properties");
    // This dialog is not shown, so isVisible() would be false for each of its panels.
    // isVisibleTo() asks whether the panel would appear if the dialog did.
    EXPECT_TRUE(d.Panel(TPropertiesDialog::pnLabel)->isVisibleTo(&d));
    EXPECT_FALSE(d.Panel(TPropertiesDialog::pnValue)->isVisibleTo(&d));
  }
}

TEST_F(Dialogs, TimingWindowSetupsOfStateMachinesAndBoards) {
  const std::vector<std::string> ins = {"A", "B", "C"};
  const std::vector<std::string> outs = {"Q0", "Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7"};
  struct TRowType {
    int Inputs;
    int Outputs;
    int InputRows;
    int OutputRows;
    int Rows;
  };
  // The input list has two rows more than there are inputs: 3 gives 5 and 8 gives 10. Counts out
  // of range are limited, so 99 inputs act as 8 and -4 outputs as 0. The traced row count is the
  // longer of the two lists, so 5 and 8 give 8, while 10 and 1 give 10.
  for (const TRowType& r : {TRowType{3, 8, 5, 8, 8}, TRowType{8, 1, 10, 1, 10}, TRowType{99, -4, 10, 0, 10}}) {
    TPropertiesDialog d;
    // Pads the three names to eight with I3 to I7, so that the rows asking for eight or more
    // inputs have a name for each one that is listed.
    std::vector<std::string> in8 = ins;
    while (in8.size() < 8) in8.push_back("I" + std::to_string(in8.size()));
    d.SetupFSM({.Label = "",
                .InputNames = r.Inputs == 3 ? ins : in8,
                .OutputNames = outs,
                .InputCount = r.Inputs,
                .OutputCount = r.Outputs,
                .ReadOnly = false,
                .Traced = 0});
    EXPECT_EQ(d.CheckListBoxInputs->count(), r.InputRows) << r.Inputs;
    EXPECT_EQ(d.CheckListBoxOutputs->count(), r.OutputRows) << r.Outputs;
    EXPECT_EQ(d.TracedRows(), r.Rows);
    EXPECT_EQ(d.windowTitle().toStdString(), " FSM: \"unnamed\"");
  }
  TPropertiesDialog d;
  std::string status;
  // Installed before the setup call, because the status text is sent during setup. The label "!"
  // used below gives the same "unnamed" title as an empty one.
  d.StatusSink = [&status](const std::string& s) { status = s; };
  // CK (bit 0) and output 2 (bit 18) traced.
  d.SetupFSM({.Label = "!",
              .InputNames = ins,
              .OutputNames = outs,
              .InputCount = 3,
              .OutputCount = 8,
              .ReadOnly = false,
              .Traced = (uint64_t{1} << 0) | (uint64_t{1} << 18)});
  EXPECT_EQ(d.windowTitle().toStdString(), " FSM: \"unnamed\"");
  EXPECT_EQ(status, "Select signals to be traced in the timing diagram");
  EXPECT_EQ(d.CheckListBoxInputs->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(d.CheckListBoxOutputs->item(2)->checkState(), Qt::Checked);
  // Both old marks are cleared and another is set, so the result must come from the check boxes
  // and not from the mask passed in. A list row is not a bit number: input row 2 is bit 4, and
  // output row 2 is bit 16 + 2 = 18.
  d.CheckListBoxInputs->item(0)->setCheckState(Qt::Unchecked);
  d.CheckListBoxOutputs->item(2)->setCheckState(Qt::Unchecked);
  d.CheckListBoxInputs->item(2)->setCheckState(Qt::Checked);  // input "A", bit 4
  uint64_t traced = 0;
  // The second argument is the old mask, and the return value says whether the new one differs
  // from it. The marker bit is in each result, so even an empty choice counts as a change from 0,
  // but not from the marker alone.
  EXPECT_TRUE(d.GetFSMTracedSignals(traced, 0));
  EXPECT_EQ(traced, kTracedSetMarker | (uint64_t{1} << 4));
  // Nothing ticked is bit 63 alone, which differs from an old 0.
  TPropertiesDialog empty;
  empty.SetupVEX8Board("CPU", false, 0);
  EXPECT_EQ(empty.CheckListBoxInputs->count(), 6);
  EXPECT_EQ(empty.CheckListBoxOutputs->count(), 16);
  EXPECT_EQ(empty.windowTitle().toStdString(), " VEX8 Microcomputer: \"CPU\"");
  EXPECT_TRUE(empty.GetVEX8TracedSignals(traced, 0));
  EXPECT_EQ(traced, kTracedSetMarker);
  EXPECT_FALSE(empty.GetVEX8TracedSignals(traced, kTracedSetMarker));
  // Board row "wD (OD)" is bit 27.
  empty.CheckListBoxOutputs->item(15)->setCheckState(Qt::Checked);
  empty.GetVEX8TracedSignals(traced, 0);
  EXPECT_EQ(traced, kTracedSetMarker | (uint64_t{1} << 27));

  // Read-only during a run: nothing can be changed, the status says why.
  TPropertiesDialog ro;
  ro.StatusSink = [&status](const std::string& s) { status = s; };
  ro.SetupClock("CK", 60, true, 0);
  EXPECT_FALSE(ro.PeriodsListBox->isEnabled());
  EXPECT_FALSE(ro.LevelListBox->isEnabled());
  EXPECT_FALSE(ro.EditLabel->isEnabled());
  EXPECT_EQ(status, "Clock period and its start value can be edited only before starting simulation");
  int32_t rate = 0, value = 0;
  // The last two arguments are the stored rate and start value. Nothing could be edited, so the
  // dialog must report no change against 60 and 0.
  EXPECT_FALSE(ro.ClockChanged(rate, value, 60, 0));
  TPropertiesDialog pb;
  pb.SetupPushButton("P", 1, false);
  EXPECT_FALSE(pb.PressedValueChanged(value, 1));
  // Selecting High as the pressed level turns the stored value from 1 to 0, and that is compared
  // with the old 1.
  pb.LevelListBox->setCurrentIndex(1);
  EXPECT_TRUE(pb.PressedValueChanged(value, 1));
  EXPECT_EQ(value, 0);
}

// --- Bus dialogs ----------------------------------------------------------------------------

TEST_F(Dialogs, BusWizardRangesNamesAndDescription) {
  TBusNewExpertDialog w;
  // The first number is the width and the second the lowest index. A bus of 64 lines fits the
  // indexes 00 to 63 in one way only, so the lowest index of 5 has no row of its own.
  w.Start({64, 5, 0, 0}, true);
  w.Next();
  ASSERT_EQ(w.RangeList->count(), 1);
  EXPECT_EQ(w.RangeList->item(0)->text().simplified(), QStringLiteral("00 .. 63"));
  w.Start({2, 0, 0, 0}, false);
  w.Next();
  // A width of 2 can start at 0 to 62, which is 64 - 2 + 1 = 63 ranges.
  EXPECT_EQ(w.RangeList->count(), 63);
  w.RangeList->setCurrentRow(10);
  w.Previous();
  w.Next();
  EXPECT_EQ(w.RangeList->currentRow(), 0);  // always restarts at 00

  w.Start({8, 0, 0, 0}, true);
  w.Next();
  w.Next();
  ASSERT_EQ(w.Step(), 2);
  // Blanks only: emptied, no description.
  QTest::keyClicks(w.NameEdit, "   ");
  EXPECT_EQ(w.NameEdit->text(), QString());
  EXPECT_FALSE(w.DescriptionButton->isEnabled());
  // A digit or sign is refused typed, pasted or inserted.
  QTest::keyClicks(w.NameEdit, "DA1T-A");
  EXPECT_EQ(w.NameEdit->text(), QStringLiteral("DATA"));
  QApplication::clipboard()->setText(QStringLiteral("X9|"));
  // Moves the cursor to the end without selecting, so a paste would append. Pasted text is checked
  // as a whole: the X alone would be allowed, but "X9|" is refused entirely and the name stays
  // "DATA".
  w.NameEdit->end(false);
  w.NameEdit->paste();
  w.NameEdit->insert(QStringLiteral(":B"));
  EXPECT_EQ(w.NameEdit->text(), QStringLiteral("DATA"));
  EXPECT_TRUE(w.DescriptionButton->isEnabled());

  // Arranged before the click on the button, which opens the description dialog modally.
  Answer<TBusDescriptionDialog>([](TBusDescriptionDialog& d) {
    EXPECT_EQ(d.TitleText->text(), QStringLiteral("New Bus Description for: DATA "));
    QTest::keyClicks(d.PrefixEdit, "D7");
    EXPECT_EQ(d.PrefixEdit->text(), QStringLiteral("D"));
    // The prefix typed above reaches the grid at once, joined to a two-digit line number: row 7
    // shows D07.
    EXPECT_EQ(d.Grid->item(7, 1)->text(), QStringLiteral("    D07"));
    d.Grid->item(5, 2)->setText(QStringLiteral("CLK"));
    // Writing to the grid item goes past the cell editor and its validator, so the text has to be
    // checked again when the result is built.
    d.Grid->item(6, 2)->setText(QStringLiteral("A|B"));  // never through the editor
    d.accept();
  });
  w.DescriptionButton->click();
  EXPECT_EQ(w.Prefix, "D");
  TBusFormat format{};
  std::string text;
  bool tips = false;
  w.Next();
  EXPECT_TRUE(w.NameBox->isChecked());
  EXPECT_TRUE(w.GetResult(format, text, tips));
  EXPECT_EQ(text, "DATA|D:005CLK");
  EXPECT_TRUE(tips);
  EXPECT_EQ(format.Width, 8);
  // The label flags record what is hidden, not what is shown. With the name box ticked and nothing
  // switched off, the low four bits stay clear.
  EXPECT_EQ(format.LabelFlags & 0xF, 0);

  bool ok = true;
  // The colon is a separator in the stored text, so a name containing it yields an empty string
  // and clears the flag, which starts as true so that the change can be seen.
  EXPECT_EQ(BuildBusNameText("A:B", "", TBusAliasesArray(64), ok), "");
  EXPECT_FALSE(ok);
}

TEST_F(Dialogs, BusTextChecksEachPartByItsRules) {
  struct TCase {
    TBusText Part;
    const char* Typed;
    QValidator::State Answer;
    // An alias is turned into capitals by the check itself, even when it is then refused: "c k"
    // becomes "C K" and is still invalid. Names and prefixes keep their case.
    const char* Kept;  // the text after the check
  };
  const TCase cases[] = {
      {TBusText::Name, "Data bus_x", QValidator::Acceptable, "Data bus_x"},
      {TBusText::Name, "D7", QValidator::Invalid, "D7"},
      {TBusText::Prefix, "d_x", QValidator::Acceptable, "d_x"},
      {TBusText::Prefix, "d x", QValidator::Invalid, "d x"},
      {TBusText::Alias, "clk_in", QValidator::Acceptable, "CLK_IN"},
      {TBusText::Alias, "c k", QValidator::Invalid, "C K"},
      {TBusText::Alias, "a|b", QValidator::Invalid, "A|B"},
  };
  for (const TCase& c : cases) {
    const TBusTextValidator check(c.Part, false, nullptr);
    QString text = QString::fromLatin1(c.Typed);
    int cursor = 0;
    EXPECT_EQ(check.validate(text, cursor), c.Answer) << c.Typed;
    EXPECT_EQ(text.toStdString(), c.Kept) << c.Typed;
    // The plain function must agree with the validator. It is given the text after the check,
    // since that is what an edit field would hold.
    EXPECT_EQ(IsValidBusText(c.Kept, c.Part), c.Answer == QValidator::Acceptable) << c.Typed;
  }
}

TEST_F(Dialogs, BusLabelAndIndexDialogs) {
  TBusLabelsDialog labels;
  labels.SetData({8, 0, 0, 0}, "DATA", "");
  EXPECT_TRUE(labels.NameBox->isEnabled());
  // There is no prefix text here, so its box has nothing to control and is disabled. Unticking it
  // in code must not set its hide bit, which leaves the size bit alone in the result.
  EXPECT_FALSE(labels.PrefixBox->isEnabled());
  labels.SizeBox->setChecked(false);
  labels.PrefixBox->setChecked(false);  // disabled: keeps its bit
  TBusFormat f{};
  labels.GetResult(f);
  EXPECT_EQ(f.LabelFlags, kHideSize);

  TBusIndexesDialog indexes;
  EXPECT_FALSE(indexes.SetData({0, 0, 0, 0}, "", ""));
  EXPECT_FALSE(indexes.SetData({-1, 70, 0, 0}, "", ""));
  ASSERT_TRUE(indexes.SetData({8, 3, 0, 0}, "DATA", "AD"));
  // A width of 8 can start at 0 to 56, which is 64 - 8 + 1 = 57 rows. The row number equals the
  // lowest index, so index 3 opens on row 3, and GetResult() returns false until another row is
  // chosen.
  EXPECT_EQ(indexes.RangeList->count(), 57);
  EXPECT_EQ(indexes.RangeList->item(0)->text(), QStringLiteral("   AD00 .. AD07"));
  EXPECT_EQ(indexes.RangeList->currentRow(), 3);
  EXPECT_FALSE(indexes.GetResult(f));
  indexes.RangeList->setCurrentRow(56);
  EXPECT_TRUE(indexes.GetResult(f));
  EXPECT_EQ(f.LowestIndex, 56);
  // The highest line must stay within index 63. The last row reaches it exactly: 56 + 8 - 1 = 63.
  EXPECT_LE(f.LowestIndex + f.Width - 1, 63);
}

TEST_F(Dialogs, BusLabelsFromTheContextMenuRecordOnlyChanges) {
  TDigitComp* bus = zelktest::Bus(Db(), {40, 180}, {160, 180}, 8, "DATA");
  ASSERT_NE(bus, nullptr);
  // Placing the bus comes before this, so the flag checked below can be set only by what follows.
  Db().SetModified(false);
  auto seen = std::make_shared<int>(0);
  Answer<TBusLabelsDialog>([](TBusLabelsDialog& d) { d.accept(); }, seen);
  RightClick({100, 180});
  Menu().Popup()->hide();
  Menu().Entry("ToolBusLabelFlags")->trigger();
  Pump();
  EXPECT_EQ(*seen, 1);
  EXPECT_FALSE(HasUndoKind(Db(), TUndoKind::BusLabelFlags));
  EXPECT_FALSE(Db().Modified());
  Answer<TBusLabelsDialog>(
      [](TBusLabelsDialog& d) {
        // Inverts the box instead of setting a fixed state, so that this is a change whatever the
        // flags were.
        d.SizeBox->setChecked(!d.SizeBox->isChecked());
        d.accept();
      },
      seen);
  // There is no second right click: the entry still works on the bus that the first one chose.
  Menu().Entry("ToolBusLabelFlags")->trigger();
  Pump();
  EXPECT_EQ(*seen, 2);
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::BusLabelFlags);
  EXPECT_TRUE(Db().Modified());
}

// --- Interrupt timer ------------------------------------------------------------------------

TEST_F(Dialogs, TimerExpertAndIntervalBox) {
  TTimerDialog d;
  TIntTimerData record;
  record.Period() = 500;
  d.SetData("T", record);
  EXPECT_TRUE(d.OKButton->isEnabled());
  EXPECT_EQ(d.RequestedList->count(), 47);
  EXPECT_EQ(d.RequestedList->itemText(1), QString::fromUtf8("  10 \xC2\xB5S"));
  EXPECT_EQ(d.RequestedList->itemText(46), QStringLiteral("   1 S"));
  EXPECT_EQ(d.ClockList->currentIndex(), 60);
  d.ExpertButton->click();
  EXPECT_EQ(d.ExpertButton->text(), QStringLiteral("Hide Expert"));
  struct TRowType {
    int Requested;
    int Clock;
    const char* Shown;
    bool Ok;
  };
  // 10 us at 100 ns, 10 us at 10 us, 10 us at 5 us, 1 s at 1 ns.
  for (const TRowType& r : {TRowType{1, 60, "100", true}, TRowType{1, 120, " Too Little! (< 2)", false},
                            TRowType{1, 115, "2", true}, TRowType{46, 0, "1000000000", true}}) {
    // The interval is the requested time divided by the clock period: 10 us / 100 ns = 100, 10 us
    // / 5 us = 2, and 10 us / 10 us = 1, which is below the minimum of 2. The second and third
    // rows keep the requested row, so there the new text comes from the clock change alone.
    d.ClockList->setCurrentIndex(r.Clock);
    d.RequestedList->setCurrentIndex(r.Requested);
    EXPECT_EQ(d.EditInterval->text().toStdString(), r.Shown) << r.Requested << " " << r.Clock;
    EXPECT_EQ(d.OKButton->isEnabled(), r.Ok) << r.Clock;
  }
  EXPECT_EQ(d.EditInterval->font().bold(), true);
  // Typing: letters are swallowed, the range decides OK.
  struct TTyped {
    const char* Keys;
    const char* Text;
    bool Ok;
  };
  // The upper limit is 2^30 - 1 = 1073741823, and one more switches OK off. Such a number stays in
  // the box as typed; just the letters and the sign are dropped.
  for (const TTyped& t : {TTyped{"1", "1", false}, TTyped{"1073741823", "1073741823", true},
                          TTyped{"1073741824", "1073741824", false}, TTyped{"12a-b3", "123", true}}) {
    d.EditInterval->clear();
    QTest::keyClicks(d.EditInterval, t.Keys);
    EXPECT_EQ(d.EditInterval->text().toStdString(), t.Text);
    EXPECT_EQ(d.OKButton->isEnabled(), t.Ok) << t.Keys;
  }
  std::string label;
  d.GetData(label, record);
  // The last row of the loop left 123 in the box, and that replaces the 500 the record started
  // with.
  EXPECT_EQ(record.Period(), 123);
}

TEST_F(Dialogs, TimerRenameThatOnlyChangesCaseIsKept) {
  TDigitComp* timer = Insert(Db(), kindTimer, {140, 40}, 0, "clk");
  ASSERT_NE(timer, nullptr);
  // Written directly so that the starting name is in small letters, whatever Insert() does with
  // its label.
  timer->Name = "clk";
  auto seen = std::make_shared<int>(0);
  Answer<TTimerDialog>(
      [](TTimerDialog& d) {
        d.EditLabel->setText(QStringLiteral("CLK"));
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      },
      seen);
  Choose(Centre(timer), "ToolInterruptTimerProperties");
  EXPECT_EQ(*seen, 1);
  // The old and new names differ only in case, so a comparison that ignored case would take this
  // for no change and lose the rename.
  EXPECT_EQ(timer->Name, "CLK");
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::IntTimer);
  // Cancel leaves everything as it was.
  const int32_t period = IntTimerDataOf(*timer)->Period();
  Answer<TTimerDialog>(
      [](TTimerDialog& d) {
        // 77 is a valid interval, so the old period can survive only because Cancel drops the
        // edit.
        d.EditInterval->setText(QStringLiteral("77"));
        QTest::mouseClick(d.CancelButton, Qt::LeftButton);
      },
      seen);
  Choose(Centre(timer), "ToolInterruptTimerProperties");
  EXPECT_EQ(IntTimerDataOf(*timer)->Period(), period);
}

// --- Placement ------------------------------------------------------------------------------

TEST_F(Dialogs, DialogsStayInsideTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // One point lies far beyond the top left corner and the other far beyond the bottom right, so
  // together they push the dialog against all four edges.
  for (QPoint at : {QPoint(-4000, -3000), QPoint(area.right() + 500, area.bottom() + 500)}) {
    TBusLabelsDialog d;
    d.SetData({8, 0, 0, 0}, "DATA", "");
    PlaceDialogNear(&d, at);
    EXPECT_GE(d.x(), area.left() + 5);
    EXPECT_GE(d.y(), area.top() + 5);
    // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the true
    // edge before taking off the margin of 5. On an area from 0 with width 1920, right() is 1919
    // and the dialog must end at 1915 or before.
    EXPECT_LE(d.x() + d.width(), area.right() + 1 - 5);
    EXPECT_LE(d.y() + d.height(), area.bottom() + 1 - 5);
  }
}

}  // namespace
