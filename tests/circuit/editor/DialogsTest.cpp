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

namespace {

using namespace editortest;
using dialogtest::Answer;
using zelktest::Insert;

bool HasUndoKind(TCircuitDatabase& db, TUndoKind kind) {
  for (const auto& e : db.UndoJournal())
    if (e->Kind == kind) return true;
  return false;
}

class Dialogs : public TEditorFixture {
 protected:
  TContextMenu& Menu() { return *TContextMenu::Of(Form()); }
  // A right click at a grid point, as the paint box sends it.
  void RightClick(TGridPoint g) {
    Menu().Popup()->hide();
    Click(g, Qt::RightButton);
  }
  std::set<std::string> Shown() {
    std::set<std::string> shown;
    for (const char* name : {"ContextEditComs",
                             "ContextDuplicate",
                             "ContextCut",
                             "ContextCopy",
                             "ContextPaste",
                             "ContextDelete",
                             "ContextRotate",
                             "ContextWire",
                             "ContextBusTap",
                             "ContextAutosizeBUS",
                             "ContextProperties",
                             "ContextEnableClockAnimation",
                             "SimShowVEX8DebuggerTools",
                             "SimVEX8LoadFlashROM",
                             "SimVEX8HelpWindow",
                             "ToolBusPropertiesMenu",
                             "ToolTapProperties",
                             "TapGroupProperties",
                             "ToolSplitProperties",
                             "ToolInterruptTimerProperties",
                             "ToolTextBoxProperties",
                             "ToolDefineTextBoxArrow",
                             "ToolClearTextBoxArrow",
                             "EnableDisableTextBoxArrowsMenu"})
      if (Menu().EntryVisible(name)) shown.insert(name);
    return shown;
  }
  // Triggers a context entry after a right click on Target.
  void Choose(TGridPoint target, const char* entry) {
    RightClick(target);
    ASSERT_TRUE(Menu().Popup()->isVisible());
    ASSERT_TRUE(Menu().EntryVisible(entry)) << entry;
    Menu().Popup()->hide();
    Menu().Entry(entry)->trigger();
    Pump();
  }
};

// --- Context menu ---------------------------------------------------------------------------

TEST_F(Dialogs, ContextMenuFollowsKindEditingAnimationAndTimingWindow) {
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  TDigitComp* clock = Insert(Db(), kindClock, {40, 100}, 0, "CK");
  TDigitComp* timer = Insert(Db(), kindTimer, {140, 40}, 0, "T");
  TDigitComp* bus = zelktest::Bus(Db(), {40, 180}, {160, 180}, 8, "DATA");
  TDigitComp* gate = Insert(Db(), kindAnd2, {140, 110});
  ASSERT_TRUE(sw && clock && timer && bus && gate);
  const std::set<std::string> edit = {"ContextEditComs", "ContextDuplicate", "ContextCut",
                                      "ContextCopy",     "ContextPaste",     "ContextDelete"};
  auto with = [&edit](std::initializer_list<const char*> more) {
    std::set<std::string> s = edit;
    s.insert(more.begin(), more.end());
    return s;
  };
  bool timing = false;
  Menu().TimingWindowExists = [&timing] { return timing; };
  struct TCaseType {
    const char* What;
    TGridPoint At;
    bool Running;
    bool Timing;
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
  for (const TCaseType& c : cases) {
    Form().SetRunning(c.Running);
    timing = c.Timing;
    RightClick(c.At);
    EXPECT_TRUE(Menu().Popup()->isVisible()) << c.What;
    EXPECT_EQ(Shown(), c.Expected) << c.What;
    // The view entries are always there.
    EXPECT_TRUE(Menu().EntryVisible("ContextZoomIn")) << c.What;
  }
  Form().SetRunning(false);
  Menu().Popup()->hide();
  // No menu in the drawing modes: the right button ends the drawing there.
  for (TEditorMode mode : {TEditorMode::WireFirst, TEditorMode::BusFirst, TEditorMode::Insert, TEditorMode::Delete,
                           TEditorMode::Properties}) {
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
  EXPECT_EQ(Db().FindObjectByID(Menu().ContextTarget()), sw);
  // The wire entry starts the wire tool.
  Menu().Popup()->hide();
  Menu().Entry("ContextWire")->trigger();
  Pump();
  EXPECT_EQ(Ed().Mode(), TEditorMode::WireFirst);
  Ed().SetEditorMode(TEditorMode::Select);
  // The Edit entries are enabled as the Edit actions are.
  Db().ClearSelection();
  RightClick({250, 250});
  EXPECT_EQ(Menu().Entry("ContextCut")->isEnabled(), Form().Action("EditCut")->isEnabled());
  EXPECT_EQ(Menu().ContextTarget(), 0);
}

// --- Component properties -------------------------------------------------------------------

TEST_F(Dialogs, ClockPropertiesFromTheContextMenu) {
  TDigitComp* clock = Insert(Db(), kindClock, {40, 100}, 0, "CK");
  ASSERT_NE(clock, nullptr);
  clock->ClockRateIndex = 60;
  clock->InitialValue = 0;
  Db().SetModified(false);
  auto seen = std::make_shared<int>(0);
  std::string title;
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
  EXPECT_FALSE(Db().Modified());

  Answer<TPropertiesDialog>(
      [](TPropertiesDialog& d) {
        d.EditLabel->selectAll();
        QTest::keyClicks(d.EditLabel, "CLK");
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
  Form().Action("EditUndo")->trigger();
  EXPECT_EQ(clock->Name, "CK");

  // Esc cancels.
  Answer<TPropertiesDialog>(
      [](TPropertiesDialog& d) {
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
        EXPECT_GE(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()) + 100) << d.width();
        d.LevelListBox->setCurrentIndex(1);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      },
      seen);
  Click(Centre(sw));
  Ed().DoubleClick();
  Pump();
  EXPECT_EQ(*seen, 1);
  EXPECT_EQ(sw->InitialValue, 1);

  // While a run holds the circuit nothing opens and nothing changes.
  Form().CircuitDocument().SetRunState(TRunState::Running);
  auto none = std::make_shared<int>(0);
  Answer<TPropertiesDialog>([](TPropertiesDialog& d) { d.reject(); }, none, 5);
  TDialogCommands::Of(Form())->EditComponentProperties(sw);
  Pump();
  EXPECT_EQ(*none, 0);
  Form().CircuitDocument().SetRunState(TRunState::Stopped);
}

TEST_F(Dialogs, PropertiesSetupsListsAndResults) {
  {
    // A push-button stored with 1 opens pressed "Low", released "High".
    TPropertiesDialog d;
    d.EditPushButton("PB", 1);
    EXPECT_EQ(d.LevelListBox->currentText(), QStringLiteral("Low"));
    EXPECT_EQ(d.ValueLabel->text(), QStringLiteral("High"));
    d.LevelListBox->setCurrentIndex(1);
    EXPECT_EQ(d.ValueLabel->text(), QStringLiteral("Low"));
    std::string label;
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
    d.EditClock("CK", 999, 1);
    EXPECT_EQ(d.PeriodsListBox->currentIndex(), 70);
    EXPECT_EQ(d.PeriodsListBox->currentText().toStdString(), " 200 nS (   5.00 MHz)");
  }
  {
    TPropertiesDialog d;
    d.EditLabelOnly("Dual Hex Display", "H");
    EXPECT_EQ(d.windowTitle().toStdString(), " \"Dual Hex Display\" properties");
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
  for (const TRowType& r : {TRowType{3, 8, 5, 8, 8}, TRowType{8, 1, 10, 1, 10}, TRowType{99, -4, 10, 0, 10}}) {
    TPropertiesDialog d;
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
  d.CheckListBoxInputs->item(0)->setCheckState(Qt::Unchecked);
  d.CheckListBoxOutputs->item(2)->setCheckState(Qt::Unchecked);
  d.CheckListBoxInputs->item(2)->setCheckState(Qt::Checked);  // input "A", bit 4
  uint64_t traced = 0;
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
  EXPECT_FALSE(ro.ClockChanged(rate, value, 60, 0));
  TPropertiesDialog pb;
  pb.SetupPushButton("P", 1, false);
  EXPECT_FALSE(pb.PressedValueChanged(value, 1));
  pb.LevelListBox->setCurrentIndex(1);
  EXPECT_TRUE(pb.PressedValueChanged(value, 1));
  EXPECT_EQ(value, 0);
}

// --- Bus dialogs ----------------------------------------------------------------------------

TEST_F(Dialogs, BusWizardRangesNamesAndDescription) {
  TBusNewExpertDialog w;
  w.Start({64, 5, 0, 0}, true);
  w.Next();
  ASSERT_EQ(w.RangeList->count(), 1);
  EXPECT_EQ(w.RangeList->item(0)->text().simplified(), QStringLiteral("00 .. 63"));
  w.Start({2, 0, 0, 0}, false);
  w.Next();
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
  w.NameEdit->end(false);
  w.NameEdit->paste();
  w.NameEdit->insert(QStringLiteral(":B"));
  EXPECT_EQ(w.NameEdit->text(), QStringLiteral("DATA"));
  EXPECT_TRUE(w.DescriptionButton->isEnabled());

  Answer<TBusDescriptionDialog>([](TBusDescriptionDialog& d) {
    EXPECT_EQ(d.TitleText->text(), QStringLiteral("New Bus Description for: DATA "));
    QTest::keyClicks(d.PrefixEdit, "D7");
    EXPECT_EQ(d.PrefixEdit->text(), QStringLiteral("D"));
    EXPECT_EQ(d.Grid->item(7, 1)->text(), QStringLiteral("    D07"));
    d.Grid->item(5, 2)->setText(QStringLiteral("CLK"));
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
  EXPECT_EQ(format.LabelFlags & 0xF, 0);

  bool ok = true;
  EXPECT_EQ(BuildBusNameText("A:B", "", TBusAliasesArray(64), ok), "");
  EXPECT_FALSE(ok);
}

TEST_F(Dialogs, BusTextChecksEachPartByItsRules) {
  struct TCase {
    TBusText Part;
    const char* Typed;
    QValidator::State Answer;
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
    EXPECT_EQ(IsValidBusText(c.Kept, c.Part), c.Answer == QValidator::Acceptable) << c.Typed;
  }
}

TEST_F(Dialogs, BusLabelAndIndexDialogs) {
  TBusLabelsDialog labels;
  labels.SetData({8, 0, 0, 0}, "DATA", "");
  EXPECT_TRUE(labels.NameBox->isEnabled());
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
  EXPECT_EQ(indexes.RangeList->count(), 57);
  EXPECT_EQ(indexes.RangeList->item(0)->text(), QStringLiteral("   AD00 .. AD07"));
  EXPECT_EQ(indexes.RangeList->currentRow(), 3);
  EXPECT_FALSE(indexes.GetResult(f));
  indexes.RangeList->setCurrentRow(56);
  EXPECT_TRUE(indexes.GetResult(f));
  EXPECT_EQ(f.LowestIndex, 56);
  EXPECT_LE(f.LowestIndex + f.Width - 1, 63);
}

TEST_F(Dialogs, BusLabelsFromTheContextMenuRecordOnlyChanges) {
  TDigitComp* bus = zelktest::Bus(Db(), {40, 180}, {160, 180}, 8, "DATA");
  ASSERT_NE(bus, nullptr);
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
        d.SizeBox->setChecked(!d.SizeBox->isChecked());
        d.accept();
      },
      seen);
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
  for (const TTyped& t : {TTyped{"1", "1", false}, TTyped{"1073741823", "1073741823", true},
                          TTyped{"1073741824", "1073741824", false}, TTyped{"12a-b3", "123", true}}) {
    d.EditInterval->clear();
    QTest::keyClicks(d.EditInterval, t.Keys);
    EXPECT_EQ(d.EditInterval->text().toStdString(), t.Text);
    EXPECT_EQ(d.OKButton->isEnabled(), t.Ok) << t.Keys;
  }
  std::string label;
  d.GetData(label, record);
  EXPECT_EQ(record.Period(), 123);
}

TEST_F(Dialogs, TimerRenameThatOnlyChangesCaseIsKept) {
  TDigitComp* timer = Insert(Db(), kindTimer, {140, 40}, 0, "clk");
  ASSERT_NE(timer, nullptr);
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
  EXPECT_EQ(timer->Name, "CLK");
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::IntTimer);
  // Cancel leaves everything as it was.
  const int32_t period = IntTimerDataOf(*timer)->Period();
  Answer<TTimerDialog>(
      [](TTimerDialog& d) {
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
  for (QPoint at : {QPoint(-4000, -3000), QPoint(area.right() + 500, area.bottom() + 500)}) {
    TBusLabelsDialog d;
    d.SetData({8, 0, 0, 0}, "DATA", "");
    PlaceDialogNear(&d, at);
    EXPECT_GE(d.x(), area.left() + 5);
    EXPECT_GE(d.y(), area.top() + 5);
    EXPECT_LE(d.x() + d.width(), area.right() + 1 - 5);
    EXPECT_LE(d.y() + d.height(), area.bottom() + 1 - 5);
  }
}

// --- Taps and splits ------------------------------------------------------------------------

TEST_F(Dialogs, TapDialogListsPreviewAndNextWire) {
  TTapPropertiesDialog off;
  off.Setup(
      {.WireIndex = 17, .Width = -1, .LowestIndex = 0, .ShortName = "", .Aliases = {}, .Numbering = TTapNumbering::Up},
      TTapSequence::Single);
  EXPECT_EQ(off.WireList->count(), 64);
  EXPECT_EQ(off.WireList->item(63)->text(), QStringLiteral("  63"));
  EXPECT_EQ(off.BusGroup->title(), QStringLiteral(" Not connected to a bus "));
  EXPECT_FALSE(off.NextWireGroup->isVisibleTo(&off));
  int32_t index = 0, direction = 0;
  off.GetResult(index, direction);
  EXPECT_EQ(index, 17);

  TBusAliasesArray aliases(64);
  aliases[63] = "LAST";
  aliases[60] = "!EN";
  TTapPropertiesDialog on;
  on.Setup({.WireIndex = 5,
            .Width = 8,
            .LowestIndex = 56,
            .ShortName = "AD",
            .Aliases = aliases,
            .Numbering = TTapNumbering::Up},
           TTapSequence::Continue);  // index outside 56..63
  EXPECT_EQ(on.WireList->count(), 8);
  EXPECT_EQ(on.WireList->currentRow(), 0);
  EXPECT_EQ(on.CurrentLabel(), "  05 ?");
  EXPECT_TRUE(on.ErrorPreview());
  EXPECT_EQ(on.WireList->item(7)->text(), QStringLiteral("AD63   LAST"));  // alias of line 63 shown too
  // At the first item only Increment can be chosen, at the last only Decrement.
  EXPECT_TRUE(on.IncrementChoice->isEnabled());
  EXPECT_FALSE(on.DecrementChoice->isEnabled());
  on.WireList->setCurrentRow(7);
  EXPECT_FALSE(on.IncrementChoice->isEnabled());
  EXPECT_TRUE(on.DecrementChoice->isChecked());
  on.WireList->setCurrentRow(4);
  EXPECT_EQ(on.CurrentLabel(), "!EN");
  EXPECT_EQ(on.Preview->text(), QStringLiteral("EN"));
  EXPECT_TRUE(on.Preview->font().overline());
  on.DecrementChoice->click();
  on.GetResult(index, direction);
  EXPECT_EQ(index, 60);
  EXPECT_EQ(direction, -1);
  // A width read from a file beyond the 64 lines is kept within them.
  TTapPropertiesDialog wide;
  wide.Setup({.WireIndex = 3,
              .Width = 200,
              .LowestIndex = 40,
              .ShortName = "",
              .Aliases = aliases,
              .Numbering = TTapNumbering::Up},
             TTapSequence::Single);
  EXPECT_EQ(wide.WireList->count(), 64);
}

TEST_F(Dialogs, TapGroupCancelRestoresAndOkRecordsOneEntry) {
  zelktest::BuildDemoCircuit(Db());
  std::vector<TDigitComp*> taps;
  for (int i = 0; i < Db().ItemCount(); ++i)
    if (Db().ItemAt(i)->Kind == kindBusTap) taps.push_back(Db().ItemAt(i));
  ASSERT_GE(taps.size(), 2u);
  std::vector<int16_t> before;
  auto selectTaps = [&] {
    Db().ClearSelection();
    for (TDigitComp* t : taps) Db().SelectObject(t);
  };
  for (TDigitComp* t : taps) before.push_back(t->BusFormat.LowestIndex);
  Db().ClearUndoList();
  Db().SetModified(false);
  auto seen = std::make_shared<int>(0);
  struct TEnding {
    const char* What;
    std::function<void(TTapSelectionDialog&)> End;
  };
  // Everything but OK is Cancel.
  for (const TEnding& e :
       {TEnding{"cancel", [](TTapSelectionDialog& d) { QTest::mouseClick(d.CancelButton, Qt::LeftButton); }},
        TEnding{"escape", [](TTapSelectionDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        TEnding{"closed", [](TTapSelectionDialog& d) { d.close(); }}}) {
    selectTaps();
    Answer<TTapSelectionDialog>(
        [e](TTapSelectionDialog& d) {
          EXPECT_TRUE(d.IncrementButton->isEnabled());
          QTest::mouseClick(d.IncrementButton, Qt::LeftButton);
          QTest::keyClicks(&d, "++");
          e.End(d);
        },
        seen);
    Form().Action("ToolTapMultiSelection")->trigger();
    Pump();
    for (size_t i = 0; i < taps.size(); ++i) EXPECT_EQ(taps[i]->BusFormat.LowestIndex, before[i]) << e.What;
    EXPECT_FALSE(HasUndoKind(Db(), TUndoKind::TapGroup)) << e.What;
  }
  EXPECT_EQ(*seen, 3);
  selectTaps();
  Answer<TTapSelectionDialog>(
      [](TTapSelectionDialog& d) {
        QTest::mouseClick(d.IncrementButton, Qt::LeftButton);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      },
      seen);
  Form().Action("ToolTapMultiSelection")->trigger();
  Pump();
  for (size_t i = 0; i < taps.size(); ++i) EXPECT_EQ(taps[i]->BusFormat.LowestIndex, before[i] + 1);
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::TapGroup);
}

TEST_F(Dialogs, SplitGridShowsTheLinesOfEachBus) {
  TBusAliasesArray aliases(64);
  aliases[2] = "CLK";
  TSplitPropertiesDialog d;
  d.SetData({.BusName = "DATA",
             .ShortName = "D",
             .Aliases = aliases,
             .Widths = {8, 4, 0},
             .LowestIndexes = {0, 0, 4},
             .Orientation = 0});
  EXPECT_EQ(d.Grid->item(0, 1)->text(), QStringLiteral("    D00"));
  EXPECT_EQ(d.Grid->item(2, 2)->text(), QStringLiteral(" CLK"));
  EXPECT_EQ(d.Grid->item(5, 2)->text(), QString());  // B holds 0..3
  EXPECT_EQ(d.Grid->item(5, 3)->text(), QString());  // C is not connected
  EXPECT_EQ(d.Grid->item(8, 1)->text(), QString());
  EXPECT_EQ(d.NameText->text(), QStringLiteral(" DATA"));
}

// --- Text boxes -----------------------------------------------------------------------------

TEST_F(Dialogs, TextBoxEditorKeepsWhatItDoesNotEdit) {
  EXPECT_EQ(TextBoxMenuColour(12, 17), 0xFFFFFFu);  // last grey: white
  EXPECT_EQ(TextBoxMenuColour(13, 17), 0x0000FFu);  // pure red (red in the low byte)
  EXPECT_EQ(TextBoxMenuColour(14, 17), 0x00FF00u);
  EXPECT_EQ(TextBoxMenuColour(15, 17), 0xFF0000u);
  EXPECT_EQ(TextBoxMenuColour(0, 0), 0u);

  TTextBoxData bad;
  bad.Text = "one\r\ntwo";
  bad.FontNameIndex = 9;  // values a file may hold
  bad.FontHeightIndex = -1;
  bad.TextMargin = 50;
  bad.TextAlign = 7;
  bad.ArrowTarget = 0x123456789ALL;
  bad.ArrowProperties = 5;
  TTextBoxDialog d;
  d.SetData(bad, 0xFFFFFF);
  EXPECT_EQ(d.FontList->currentIndex(), 0);
  EXPECT_EQ(d.SizeList->currentIndex(), 0);
  EXPECT_EQ(d.MarginList->currentIndex(), 20);
  EXPECT_TRUE(d.AlignButtons[0]->isChecked());
  EXPECT_EQ(d.Memo->toPlainText(), QStringLiteral("one\ntwo"));
  EXPECT_EQ(d.Memo->font().pixelSize(), 12);  // size 10 shows 12 pixels high
  TTextBoxData out;
  out.ArrowTarget = bad.ArrowTarget;
  out.ArrowProperties = bad.ArrowProperties;
  d.GetData(out);
  EXPECT_EQ(out.Text, "one\r\ntwo");
  EXPECT_EQ(out.ArrowTarget, 0x123456789ALL);
  EXPECT_EQ(out.ArrowProperties, 5);
  d.ChooseColour(0, 0x0000FF);
  d.GetData(out);
  EXPECT_EQ(out.FontColor, 0x0000FFu);
}

TEST_F(Dialogs, TextBoxFromTheContextMenu) {
  Ed().ChooseInsertKind(kindTextBox);
  Click({220, 40});
  Ed().SelectEditorTool(TEditorTool::Pointer);
  TDigitComp* box = FirstOfKind(kindTextBox);
  ASSERT_NE(box, nullptr);
  Db().SetModified(false);
  auto seen = std::make_shared<int>(0);
  Answer<TTextBoxDialog>([](TTextBoxDialog& d) { QTest::mouseClick(d.OKButton, Qt::LeftButton); }, seen);
  Choose(Centre(box), "ToolTextBoxProperties");
  EXPECT_EQ(*seen, 1);
  EXPECT_FALSE(HasUndoKind(Db(), TUndoKind::TextBoxUpdate));
  Answer<TTextBoxDialog>(
      [](TTextBoxDialog& d) {
        d.Memo->setPlainText(QStringLiteral("Hello"));
        d.BorderButton->setChecked(true);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      },
      seen);
  Choose(Centre(box), "ToolTextBoxProperties");
  EXPECT_EQ(TextBoxDataOf(*box)->Text, "Hello");
  EXPECT_TRUE(TextBoxDataOf(*box)->Bordered);
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::TextBoxUpdate);
}

// --- View switches --------------------------------------------------------------------------

TEST_F(Dialogs, ViewSwitchesTwiceRestoreSettingCaptionAndStatus) {
  struct TRowType {
    const char* Action;
    bool* Setting;
    const char* OnStatus;
    const char* OffStatus;
  };
  const TRowType rows[] = {
      {"ViewEditorGrid", &Settings().DrawingGrid, "Drawing Grid: Visible", "Drawing Grid: Hidden"},
      // The setting on draws the shaded 3D symbols.
      {"ViewOldStyleLib", &Settings().OldLibStyle, "'3D' Component Graphics Style", "'Flat' Component Graphics Style"},
      {"ToolTextBoxArrowEnable", &Settings().TextBoxArrowsEnabled, "Text Box arrows Enabled",
       "Text Box arrows Disabled"},
      {"ToolDoubleClickEnable", &Settings().DoubleClickEnabled, "Mouse Double Click Enabled",
       "Mouse Double Click Disabled"},
  };
  for (const TRowType& r : rows) {
    const bool before = *r.Setting;
    const QString caption = Form().Action(r.Action)->text();
    Form().Action(r.Action)->trigger();
    EXPECT_NE(*r.Setting, before) << r.Action;
    EXPECT_EQ(Form().StatusMessage(), *r.Setting ? r.OnStatus : r.OffStatus);
    EXPECT_NE(Form().Action(r.Action)->text(), caption);
    Form().Action(r.Action)->trigger();
    EXPECT_EQ(*r.Setting, before) << r.Action;
    EXPECT_EQ(Form().StatusMessage(), before ? r.OnStatus : r.OffStatus);
    EXPECT_EQ(Form().Action(r.Action)->text(), caption);
  }
}

TEST_F(Dialogs, TextBoxArrowCommandsNeedArrowsEnabled) {
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  Ed().ChooseInsertKind(kindTextBox);
  Click({220, 40});
  Ed().SelectEditorTool(TEditorTool::Pointer);
  TDigitComp* box = FirstOfKind(kindTextBox);
  ASSERT_TRUE(sw && box);
  ASSERT_TRUE(Db().SetTextBoxArrow(Centre(sw), box));
  ASSERT_EQ(TextBoxDataOf(*box)->ArrowTarget, sw->ID);
  Settings().TextBoxArrowsEnabled = false;
  RightClick(Centre(box));
  EXPECT_FALSE(Menu().EntryVisible("ToolClearTextBoxArrow"));
  EXPECT_FALSE(Menu().EntryVisible("ToolDefineTextBoxArrow"));
  Form().Action("ToolClearTextBoxArrow")->trigger();
  Form().Action("ToolDefineTextBoxArrow")->trigger();
  EXPECT_EQ(TextBoxDataOf(*box)->ArrowTarget, sw->ID);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);

  Settings().TextBoxArrowsEnabled = true;
  Choose(Centre(box), "ToolClearTextBoxArrow");
  EXPECT_EQ(TextBoxDataOf(*box)->ArrowTarget, 0);
  EXPECT_EQ(Form().StatusMessage(), "Text Box Arrow Cleared");
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::TextBoxArrow);
  // Without an arrow only Set Arrow is offered; it starts the arrow mode.
  Choose(Centre(box), "ToolDefineTextBoxArrow");
  EXPECT_FALSE(Menu().EntryVisible("ToolClearTextBoxArrow"));
  EXPECT_EQ(Ed().Mode(), TEditorMode::TextBoxArrow);
  EXPECT_EQ(Form().StatusMessage(), "Click on a component to point the Text Box Arrow...");
  Ed().SetEditorMode(TEditorMode::Select);
}

// --- The custom bus -------------------------------------------------------------------------

// Picks a row of a wizard list with the mouse.
void ClickRow(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  ASSERT_NE(item, nullptr);
  QTest::qWait(10);  // the page just shown lays its list out
  list->scrollToItem(item);
  QTest::qWait(10);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

TEST_F(Dialogs, CustomBusRunsTheWizardAndDrawsTheBusItDescribes) {
  QAction* custom = Form().Action("CmpBusCustomlSize");
  ASSERT_TRUE(custom->isEnabled());
  Settings().NewBusShowTips = true;
  Db().NewBusFormat = {12, 3, 0, 0};
  // The wizard opens below the Busses button, or over the window's middle
  // when that tool bar is hidden.
  QWidget* busses = Form().ComponentGroupButton("CmpBusses");
  ASSERT_NE(busses, nullptr);
  auto seen = std::make_shared<int>(0);
  int startRow = -1;
  bool tipsShown = false;
  QRect placed;
  Answer<TBusNewExpertDialog>(
      [&](TBusNewExpertDialog& w) {
        startRow = w.SizeList->currentRow();
        tipsShown = w.Tips->isVisible();
        placed = w.frameGeometry();
        ClickRow(w.SizeList, 14);  // 16 lines
        QTest::mouseClick(w.NextButton, Qt::LeftButton);
        ClickRow(w.RangeList, 8);  // 08 .. 23
        QTest::mouseClick(w.NextButton, Qt::LeftButton);
        QTest::keyClicks(w.NameEdit, "ADDR");
        QTest::mouseClick(w.NextButton, Qt::LeftButton);
        QTest::mouseClick(w.TipsButton, Qt::LeftButton);  // hidden from now on
        QTest::mouseClick(w.OKButton, Qt::LeftButton);
      },
      seen);
  custom->trigger();
  Pump();
  ASSERT_EQ(*seen, 1);
  // The wizard starts from the stored format and the tips setting, below
  // the Busses button and inside the screen.
  EXPECT_EQ(startRow, 10);
  EXPECT_TRUE(tipsShown);
  const QPoint corner = busses->isVisible()
                            ? busses->mapToGlobal(QPoint(busses->width() + 3, busses->height() + 3))
                            : Form().frameGeometry().center() - QPoint(placed.width() / 2, placed.height() / 2);
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(placed.topLeft()));
  EXPECT_TRUE(screen.contains(placed.bottomRight()));
  if (corner.x() > 4 && corner.x() + placed.width() + 5 <= screen.right()) {
    EXPECT_LE(std::abs(placed.left() - corner.x()), 3);  // the frame
  }
  EXPECT_EQ(Ed().Mode(), TEditorMode::BusFirst);
  EXPECT_EQ(Ed().MarkedTool(), TEditorTool::Bus);
  EXPECT_TRUE(Form().Action("CmpBusses")->isChecked());
  EXPECT_FALSE(Settings().NewBusShowTips);
  EXPECT_EQ(Db().NewBusFormat.Width, 16);
  EXPECT_EQ(Db().NewBusFormat.LowestIndex, 8);

  MouseClick({40, 60});
  MouseClick({140, 60});
  MouseClick({140, 60}, Qt::RightButton);
  TDigitComp* bus = FirstOfKind(kindBus);
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->BusFormat.Width, 16);
  EXPECT_EQ(bus->BusFormat.LowestIndex, 8);
  ASSERT_NE(bus->SegmentSet, nullptr);
  EXPECT_EQ(bus->SegmentSet->GetBusName(), "ADDR");

  // The next wizard starts from the bus just made, without tips.
  Answer<TBusNewExpertDialog>(
      [&](TBusNewExpertDialog& w) {
        startRow = w.SizeList->currentRow();
        tipsShown = w.Tips->isVisible();
        QTest::keyClick(&w, Qt::Key_Escape);
      },
      seen);
  Form().Action("ToolPointer")->trigger();
  custom->trigger();
  Pump();
  EXPECT_EQ(*seen, 2);
  EXPECT_EQ(startRow, 14);
  EXPECT_FALSE(tipsShown);
  // Cancelled: back to the pointer, nothing prepared.
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_FALSE(Form().Action("CmpBusses")->isChecked());
  MouseClick({40, 120});
  MouseClick({140, 120});
  EXPECT_EQ(CountKind(kindBus), 1);
}

TEST_F(Dialogs, CustomBusFollowsTheEditLock) {
  QAction* custom = Form().Action("CmpBusCustomlSize");
  Form().UpdateComponentActions(false);
  EXPECT_FALSE(custom->isEnabled());
  Form().UpdateComponentActions(true);
  EXPECT_TRUE(custom->isEnabled());
  // OK at the first step: the stored width, lowest index 0, unnamed.
  Db().NewBusFormat = {24, 7, 0, 0};
  Answer<TBusNewExpertDialog>([](TBusNewExpertDialog& w) { QTest::mouseClick(w.OKButton, Qt::LeftButton); });
  custom->trigger();
  Pump();
  EXPECT_EQ(Ed().Mode(), TEditorMode::BusFirst);
  EXPECT_EQ(Db().PlacementRecord().BusFormat.Width, 24);
  EXPECT_EQ(Db().PlacementRecord().BusFormat.LowestIndex, 0);
  EXPECT_EQ(Db().PlacementRecord().Name, "");
}

// --- Text-box arrows ------------------------------------------------------------------------

TEST_F(Dialogs, ArrowExitPoints) {
  struct TRowType {
    TGridPoint Towards;
    int32_t Outside;
    TGridPoint Exit;
  } rows[] = {{{20, 5}, 0, {10, 5}},   {{20, 5}, 1, {11, 5}}, {{5, -20}, 0, {5, 0}}, {{5, -20}, 1, {5, -1}},
              {{30, 30}, 0, {10, 10}}, {{-5, 5}, 1, {-1, 5}}, {{5, 5}, 1, {5, 5}},   {{25, 10}, 0, {10, 6}}};
  for (const TRowType& r : rows)
    EXPECT_EQ(TEditor::ArrowExitPoint({0, 0, 10, 10}, r.Towards, r.Outside), r.Exit)
        << r.Towards.X << "," << r.Towards.Y << " +" << r.Outside;
}

class TextBoxArrows : public Dialogs {
 protected:
  // With ZELK_DIALOG_SCREENS set, the picture is kept there.
  static void Keep(const QImage& image, const char* name) {
    if (const QByteArray dir = qgetenv("ZELK_DIALOG_SCREENS"); !dir.isEmpty())
      image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name));
  }
  void SetUp() override {
    Dialogs::SetUp();
    Settings().TextBoxArrowsEnabled = true;
    gate_ = Insert(Db(), kindAnd2, {60, 40});
    Ed().ChooseInsertKind(kindTextBox);
    Click({160, 40});
    Ed().SelectEditorTool(TEditorTool::Pointer);
    box_ = FirstOfKind(kindTextBox);
    ASSERT_TRUE(gate_ && box_);
  }
  TDigitComp* gate_ = nullptr;
  TDigitComp* box_ = nullptr;
};

TEST_F(TextBoxArrows, RubberBandRunsFromTheBoxToTheComponentOrThePointer) {
  Choose(Centre(box_), "ToolDefineTextBoxArrow");
  ASSERT_EQ(Ed().Mode(), TEditorMode::TextBoxArrow);
  const TGridRect g = zelk::ui::Normalised(gate_->Bounds), b = zelk::ui::Normalised(box_->Bounds);
  ASSERT_LT(g.Right, b.Left);

  // Over the gate: from the box's edge to one unit outside the gate.
  Move(Centre(gate_));
  ASSERT_TRUE(Ed().FeedbackDrawn());
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::TextBoxArrow);
  EXPECT_EQ(Ed().ArrowTargetID(), gate_->ID);
  const TGridPoint head = Ed().DrawnFeedback().Position, tail = Ed().ArrowTail();
  EXPECT_EQ(head.X, g.Right + 1);
  EXPECT_GE(head.Y, g.Top - 1);
  EXPECT_LE(head.Y, g.Bottom + 1);
  EXPECT_EQ(tail.X, b.Left);
  const QImage withArrow = Screen();
  Keep(withArrow, "zelk-textbox-arrow-set.png");
  // Another point of the same gate changes nothing.
  Move({Centre(gate_).X + 2, Centre(gate_).Y});
  EXPECT_EQ(Ed().DrawnFeedback().Position, head);

  // Empty paper straight below the box: to the pointer, no target.
  const TGridPoint below{(b.Left + b.Right) / 4 * 2, (b.Bottom + 40) / 2 * 2};
  Move(below);
  ASSERT_TRUE(Ed().FeedbackDrawn());
  EXPECT_EQ(Ed().ArrowTargetID(), 0);
  EXPECT_EQ(Ed().DrawnFeedback().Position, below);
  EXPECT_EQ(Ed().ArrowTail().Y, b.Bottom);
  EXPECT_NE(Screen(), withArrow);

  // Over the box itself nothing is drawn.
  Move(Centre(box_));
  EXPECT_FALSE(Ed().FeedbackDrawn());
  EXPECT_EQ(Ed().ArrowTargetID(), 0);

  // The click on the gate sets the arrow.
  Click(Centre(gate_));
  EXPECT_EQ(TextBoxDataOf(*box_)->ArrowTarget, gate_->ID);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_EQ(Form().StatusMessage(), "Text Box Arrow Set");
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::TextBoxArrow);
}

TEST_F(TextBoxArrows, HoverShowsWhereABoxPoints) {
  ASSERT_TRUE(Db().SetTextBoxArrow(Centre(gate_), box_));
  const std::string shown = "Text Box points to a... \"" + Db().PinTables().GetKindNameOfID(gate_->ID) + "\"";
  const TGridPoint empty{110, 160};
  Move(empty);
  const QImage plain = Screen();
  EXPECT_FALSE(Ed().FeedbackDrawn());

  Move(Centre(box_));
  ASSERT_TRUE(Ed().FeedbackDrawn());
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::TextBoxArrow);
  EXPECT_EQ(Ed().ArrowTextBoxID(), box_->ID);
  EXPECT_EQ(Ed().ArrowTargetID(), gate_->ID);
  EXPECT_EQ(Form().StatusMessage(), shown);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_NE(Screen(), plain);
  Keep(Screen(), "zelk-textbox-arrow-hover.png");

  Move(empty);
  EXPECT_FALSE(Ed().FeedbackDrawn());
  EXPECT_EQ(Ed().ArrowTextBoxID(), 0);
  EXPECT_EQ(Form().StatusMessage(), "");
  EXPECT_EQ(Screen(), plain);

  // No hover with arrows disabled, nor over the single selected box.
  Settings().TextBoxArrowsEnabled = false;
  Move(Centre(box_));
  EXPECT_FALSE(Ed().FeedbackDrawn());
  Settings().TextBoxArrowsEnabled = true;
  Move(empty);
  Ed().SelectSingleObject(box_);
  Move(Centre(box_));
  EXPECT_FALSE(Ed().FeedbackDrawn());
  EXPECT_NE(Form().StatusMessage(), shown);
}

TEST_F(TextBoxArrows, ATargetFreedUnderTheHoverIsNeverPainted) {
  ASSERT_TRUE(Db().SetTextBoxArrow(Centre(gate_), box_));
  Move(Centre(box_));
  ASSERT_TRUE(Ed().FeedbackDrawn());
  Db().DeleteOneComponent(gate_);
  gate_ = nullptr;
  Screen();  // repaints the arrow with its target gone
  Move({110, 160});
  EXPECT_FALSE(Ed().FeedbackDrawn());
  // The box now points at nothing: no hover.
  Move(Centre(box_));
  EXPECT_FALSE(Ed().FeedbackDrawn());
}

}  // namespace
