// The editor's tap, split, text-box and custom-bus dialogs, the view
// switches and the text-box arrows, driven as a user drives them: right
// releases on the paint box, menu entries triggered, modal dialogs answered
// from a zero-timer.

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

// --- Taps and splits ------------------------------------------------------------------------

TEST_F(Dialogs, TapDialogListsPreviewAndNextWire) {
  // A width of -1 stands for a tap that touches no bus. The dialog then lists all 64 possible
  // lines, 0 to 63, and hides the group for the next wire.
  TTapPropertiesDialog off;
  off.Setup(
      {.WireIndex = 17, .Width = -1, .LowestIndex = 0, .ShortName = "", .Aliases = {}, .Numbering = TTapNumbering::Up},
      TTapSequence::Single);
  EXPECT_EQ(off.WireList->count(), 64);
  EXPECT_EQ(off.WireList->item(63)->text(), QStringLiteral("  63"));
  EXPECT_EQ(off.BusGroup->title(), QStringLiteral(" Not connected to a bus "));
  // The dialog is not shown in this test, so isVisible() would be false for every child.
  // isVisibleTo() tells whether the group would appear if the dialog did.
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
  // The result is the line number and not the row: 56 + 4. The direction is -1 because Decrement
  // was clicked just before.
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

// Runs the group dialog four times over the same taps. Three endings must put the old indexes back
// and record nothing; OK must keep the change and record it as the last undo entry.
TEST_F(Dialogs, TapGroupCancelRestoresAndOkRecordsOneEntry) {
  zelktest::BuildDemoCircuit(Db());
  std::vector<TDigitComp*> taps;
  for (int i = 0; i < Db().ItemCount(); ++i)
    if (Db().ItemAt(i)->Kind == kindBusTap) taps.push_back(Db().ItemAt(i));
  ASSERT_GE(taps.size(), 2u);
  std::vector<int16_t> before;
  // Called before each run, since the command works on the current selection and a closed dialog
  // is not relied on to leave it as it was.
  auto selectTaps = [&] {
    Db().ClearSelection();
    for (TDigitComp* t : taps) Db().SelectObject(t);
  };
  // Kept in the order of taps, so before[i] belongs to taps[i] in the comparisons below.
  for (TDigitComp* t : taps) before.push_back(t->BusFormat.LowestIndex);
  // Empties the undo list, so a TapGroup entry found later can come just from the dialog.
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
          // One click and two plus keys change the taps while the dialog is open, so that
          // cancelling has something to put back.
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
  // The unchanged indexes above would also pass if no dialog had opened; three answers prove that
  // each ending was reached.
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
  // Zero for both arguments is accepted and gives black.
  EXPECT_EQ(TextBoxMenuColour(0, 0), 0u);

  TTextBoxData bad;
  // The stored text separates lines with carriage return and line feed. The memo holds a plain
  // line feed, and GetData puts the pair back, so an unedited text returns unchanged.
  bad.Text = "one\r\ntwo";
  bad.FontNameIndex = 9;  // values a file may hold
  bad.FontHeightIndex = -1;
  bad.TextMargin = 50;
  bad.TextAlign = 7;
  // The ID needs more than 32 bits, so the later comparison would fail if it were cut to a 32-bit
  // number on its way.
  bad.ArrowTarget = 0x123456789ALL;
  bad.ArrowProperties = 5;
  TTextBoxDialog d;
  d.SetData(bad, 0xFFFFFF);
  // Out-of-range values are not all treated alike: font 9, height -1 and alignment 7 fall back to
  // the first choice, whereas the margin of 50 is held at the last one, 20.
  EXPECT_EQ(d.FontList->currentIndex(), 0);
  EXPECT_EQ(d.SizeList->currentIndex(), 0);
  EXPECT_EQ(d.MarginList->currentIndex(), 20);
  EXPECT_TRUE(d.AlignButtons[0]->isChecked());
  EXPECT_EQ(d.Memo->toPlainText(), QStringLiteral("one\ntwo"));
  EXPECT_EQ(d.Memo->font().pixelSize(), 12);  // size 10 shows 12 pixels high
  TTextBoxData out;
  // The dialog has no control for the arrow, so its fields are filled in beforehand; the checks
  // after GetData fail if it puts other values there.
  out.ArrowTarget = bad.ArrowTarget;
  out.ArrowProperties = bad.ArrowProperties;
  d.GetData(out);
  EXPECT_EQ(out.Text, "one\r\ntwo");
  EXPECT_EQ(out.ArrowTarget, 0x123456789ALL);
  EXPECT_EQ(out.ArrowProperties, 5);
  // Colour choice 0 is the one that ends up in FontColor.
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
  // OK without an edit must not record an undo step; the dialog compares what it returns with what
  // the box already holds.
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
  // Text and border were changed in one visit to the dialog, and the newest undo entry is the
  // update of the box.
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::TextBoxUpdate);
}

// --- View switches --------------------------------------------------------------------------

TEST_F(Dialogs, ViewSwitchesTwiceRestoreSettingCaptionAndStatus) {
  // One row per switch: the action's name, the setting it flips and the status text for either
  // value. The setting is a pointer into Settings(), so the test sees the flip directly.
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
    // Everything is compared with the state found here, so the test does not depend on which
    // switches are on by default.
    const bool before = *r.Setting;
    const QString caption = Form().Action(r.Action)->text();
    Form().Action(r.Action)->trigger();
    EXPECT_NE(*r.Setting, before) << r.Action;
    EXPECT_EQ(Form().StatusMessage(), *r.Setting ? r.OnStatus : r.OffStatus);
    // The caption names the state or the next step and so must change with the setting; after the
    // second trigger it has to be the first text again.
    EXPECT_NE(Form().Action(r.Action)->text(), caption);
    Form().Action(r.Action)->trigger();
    EXPECT_EQ(*r.Setting, before) << r.Action;
    EXPECT_EQ(Form().StatusMessage(), before ? r.OnStatus : r.OffStatus);
    EXPECT_EQ(Form().Action(r.Action)->text(), caption);
  }
}

// The menu hides the arrow entries while arrows are disabled, and the commands themselves must
// refuse as well, because the main window's actions can be triggered without the menu.
TEST_F(Dialogs, TextBoxArrowCommandsNeedArrowsEnabled) {
  TDigitComp* sw = Insert(Db(), kindSwitch, {40, 40}, 0, "S");
  Ed().ChooseInsertKind(kindTextBox);
  Click({220, 40});
  Ed().SelectEditorTool(TEditorTool::Pointer);
  TDigitComp* box = FirstOfKind(kindTextBox);
  ASSERT_TRUE(sw && box);
  ASSERT_TRUE(Db().SetTextBoxArrow(Centre(sw), box));
  ASSERT_EQ(TextBoxDataOf(*box)->ArrowTarget, sw->ID);
  // Turned off after the arrow was set, so there is an arrow that a command could wrongly clear.
  Settings().TextBoxArrowsEnabled = false;
  RightClick(Centre(box));
  EXPECT_FALSE(Menu().EntryVisible("ToolClearTextBoxArrow"));
  EXPECT_FALSE(Menu().EntryVisible("ToolDefineTextBoxArrow"));
  // Triggered straight on the window, past the hidden menu entries. Neither may have an effect:
  // the target stays and the editor does not enter arrow mode.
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
  // Defining an arrow waits for a click on a component; the mode is left here so that it does not
  // last to the end of the test.
  Ed().SetEditorMode(TEditorMode::Select);
}

// --- The custom bus -------------------------------------------------------------------------

// Picks a row of a wizard list with the mouse.
void ClickRow(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  // A failed ASSERT returns from this helper and not from the test, so the caller goes on to its
  // next click.
  ASSERT_NE(item, nullptr);
  QTest::qWait(10);  // the page just shown lays its list out
  list->scrollToItem(item);
  QTest::qWait(10);
  // The item's rectangle is in viewport coordinates and is correct just after layout and
  // scrolling, hence the two waits. The click goes to the viewport, since that is the widget that
  // receives a list's mouse events.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Follows a custom bus from the wizard to the drawn object: stored format to first page, chosen
// pages to placement, mouse clicks to a bus with the width, lowest index and name entered. A
// second wizard then checks what was remembered and that Escape prepares nothing.
TEST_F(Dialogs, CustomBusRunsTheWizardAndDrawsTheBusItDescribes) {
  QAction* custom = Form().Action("CmpBusCustomlSize");
  ASSERT_TRUE(custom->isEnabled());
  Settings().NewBusShowTips = true;
  // Width 12 should preselect row 10 of the size list, as the row is the width minus 2. By the
  // same rule row 14, clicked below, is 16 lines.
  Db().NewBusFormat = {12, 3, 0, 0};
  // The wizard opens below the Busses button, or over the window's middle
  // when that tool bar is hidden.
  QWidget* busses = Form().ComponentGroupButton("CmpBusses");
  ASSERT_NE(busses, nullptr);
  auto seen = std::make_shared<int>(0);
  int startRow = -1;
  bool tipsShown = false;
  QRect placed;
  // The work refers to locals of the test, which is fine because the Pump below runs it before
  // they go out of scope. What it sees in the wizard is stored and checked after the wizard has
  // closed.
  Answer<TBusNewExpertDialog>(
      [&](TBusNewExpertDialog& w) {
        startRow = w.SizeList->currentRow();
        tipsShown = w.Tips->isVisible();
        placed = w.frameGeometry();
        ClickRow(w.SizeList, 14);  // 16 lines
        QTest::mouseClick(w.NextButton, Qt::LeftButton);
        // In this list row and lowest index agree: row 8 with 16 lines covers 8 to 8 + 15 = 23.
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
  // Fatal, because the values compared from here on are filled in by the answer and mean nothing
  // if the wizard did not open.
  ASSERT_EQ(*seen, 1);
  // The wizard starts from the stored format and the tips setting, below
  // the Busses button and inside the screen.
  EXPECT_EQ(startRow, 10);
  EXPECT_TRUE(tipsShown);
  // The expected corner lies 3 pixels right of and below the button. With the button hidden, it is
  // the window's centre less half the wizard's size.
  const QPoint corner = busses->isVisible()
                            ? busses->mapToGlobal(QPoint(busses->width() + 3, busses->height() + 3))
                            : Form().frameGeometry().center() - QPoint(placed.width() / 2, placed.height() / 2);
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(placed.topLeft()));
  EXPECT_TRUE(screen.contains(placed.bottomRight()));
  // The horizontal place is checked just when the wizard fits there; near a screen edge it is
  // moved inwards and its left side no longer follows from the button.
  if (corner.x() > 4 && corner.x() + placed.width() + 5 <= screen.right()) {
    EXPECT_LE(std::abs(placed.left() - corner.x()), 3);  // the frame
  }
  // OK leaves the editor waiting for the first point of the bus, with the bus tool marked and its
  // button down, as if the user had picked a ready-made bus.
  EXPECT_EQ(Ed().Mode(), TEditorMode::BusFirst);
  EXPECT_EQ(Ed().MarkedTool(), TEditorTool::Bus);
  EXPECT_TRUE(Form().Action("CmpBusses")->isChecked());
  // Hiding the tips in the wizard is written back to the settings, which is why the next wizard
  // opens without them.
  EXPECT_FALSE(Settings().NewBusShowTips);
  EXPECT_EQ(Db().NewBusFormat.Width, 16);
  EXPECT_EQ(Db().NewBusFormat.LowestIndex, 8);

  // Two left clicks give the bus its ends and the right click finishes it.
  MouseClick({40, 60});
  MouseClick({140, 60});
  MouseClick({140, 60}, Qt::RightButton);
  TDigitComp* bus = FirstOfKind(kindBus);
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->BusFormat.Width, 16);
  EXPECT_EQ(bus->BusFormat.LowestIndex, 8);
  ASSERT_NE(bus->SegmentSet, nullptr);
  // The name is held by the segment set and not by the bus object itself, so the pointer is
  // checked first.
  EXPECT_EQ(bus->SegmentSet->GetBusName(), "ADDR");

  // The next wizard starts from the bus just made, without tips.
  Answer<TBusNewExpertDialog>(
      [&](TBusNewExpertDialog& w) {
        startRow = w.SizeList->currentRow();
        tipsShown = w.Tips->isVisible();
        QTest::keyClick(&w, Qt::Key_Escape);
      },
      seen);
  // Leaves bus drawing first, so that the mode found after Escape is the result of the cancelled
  // wizard.
  Form().Action("ToolPointer")->trigger();
  custom->trigger();
  Pump();
  EXPECT_EQ(*seen, 2);
  EXPECT_EQ(startRow, 14);
  EXPECT_FALSE(tipsShown);
  // Cancelled: back to the pointer, nothing prepared.
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_FALSE(Form().Action("CmpBusses")->isChecked());
  // The same two clicks would start a bus if the cancelled wizard had left one prepared; the count
  // stays at the single bus drawn before.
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
  // No counter is passed here; the BusFirst mode checked below shows that the wizard was opened
  // and accepted.
  Answer<TBusNewExpertDialog>([](TBusNewExpertDialog& w) { QTest::mouseClick(w.OKButton, Qt::LeftButton); });
  custom->trigger();
  Pump();
  EXPECT_EQ(Ed().Mode(), TEditorMode::BusFirst);
  EXPECT_EQ(Db().PlacementRecord().BusFormat.Width, 24);
  // The stored lowest index of 7 is not carried over when the wizard ends before its range page;
  // the width of 24 is.
  EXPECT_EQ(Db().PlacementRecord().BusFormat.LowestIndex, 0);
  EXPECT_EQ(Db().PlacementRecord().Name, "");
}

// --- Text-box arrows ------------------------------------------------------------------------

TEST_F(Dialogs, ArrowExitPoints) {
  // The arrow leaves the box at the point where the line from its centre to Towards crosses the
  // edge; Outside moves that point outwards. For a box from 0 to 10 and a target at 25,10 the line
  // goes 20 across and 5 down, reaches x 10 after 5 across, and is then at 5 + 5 * 5 / 20 = 6.25,
  // given as 6. A target in the centre has no direction and returns the centre.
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

// Starts each test with arrows enabled, a gate on the left and a text box on the right, and no
// arrow between them.
class TextBoxArrows : public Dialogs {
 protected:
  // With ZELK_DIALOG_SCREENS set, the picture is kept there.
  static void Keep(const QImage& image, const char* name) {
    // Takes an unset and an empty variable alike: nothing is written.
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
    // A fatal failure in SetUp keeps the test body from running, so the tests may use both
    // pointers without checking them again.
    ASSERT_TRUE(gate_ && box_);
  }
  // Points to an object of the database, which owns it; a test that deletes the gate has to reset
  // the pointer.
  TDigitComp* gate_ = nullptr;
  TDigitComp* box_ = nullptr;
};

TEST_F(TextBoxArrows, RubberBandRunsFromTheBoxToTheComponentOrThePointer) {
  Choose(Centre(box_), "ToolDefineTextBoxArrow");
  ASSERT_EQ(Ed().Mode(), TEditorMode::TextBoxArrow);
  // Bounds may hold their corners in either order, so they are put in order before edges are
  // compared.
  const TGridRect g = zelk::ui::Normalised(gate_->Bounds), b = zelk::ui::Normalised(box_->Bounds);
  // The edge checks below expect the arrow to leave on the box's left and arrive at the gate's
  // right, which is true just when the gate lies wholly to the left.
  ASSERT_LT(g.Right, b.Left);

  // Over the gate: from the box's edge to one unit outside the gate.
  Move(Centre(gate_));
  ASSERT_TRUE(Ed().FeedbackDrawn());
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::TextBoxArrow);
  EXPECT_EQ(Ed().ArrowTargetID(), gate_->ID);
  const TGridPoint head = Ed().DrawnFeedback().Position, tail = Ed().ArrowTail();
  EXPECT_EQ(head.X, g.Right + 1);
  // The arrow's height depends on the slope between the two centres, so just its range is checked,
  // with one unit to spare for a head that stands outside the gate.
  EXPECT_GE(head.Y, g.Top - 1);
  EXPECT_LE(head.Y, g.Bottom + 1);
  EXPECT_EQ(tail.X, b.Left);
  const QImage withArrow = Screen();
  Keep(withArrow, "zelk-textbox-arrow-set.png");
  // Another point of the same gate changes nothing.
  Move({Centre(gate_).X + 2, Centre(gate_).Y});
  // Over a component the head is fixed to its edge and does not follow the pointer.
  EXPECT_EQ(Ed().DrawnFeedback().Position, head);

  // Empty paper straight below the box: to the pointer, no target.
  const TGridPoint below{(b.Left + b.Right) / 4 * 2, (b.Bottom + 40) / 2 * 2};
  // Dividing and multiplying again leaves both coordinates even. The point is below the middle of
  // the box and 40 units under its edge, so the tail must leave through the bottom.
  Move(below);
  ASSERT_TRUE(Ed().FeedbackDrawn());
  EXPECT_EQ(Ed().ArrowTargetID(), 0);
  EXPECT_EQ(Ed().DrawnFeedback().Position, below);
  EXPECT_EQ(Ed().ArrowTail().Y, b.Bottom);
  EXPECT_NE(Screen(), withArrow);

  // Over the box itself nothing is drawn.
  Move(Centre(box_));
  // The box cannot be its own target, so the feedback drawn a moment ago has to go away and the
  // target with it.
  EXPECT_FALSE(Ed().FeedbackDrawn());
  EXPECT_EQ(Ed().ArrowTargetID(), 0);

  // The click on the gate sets the arrow.
  Click(Centre(gate_));
  EXPECT_EQ(TextBoxDataOf(*box_)->ArrowTarget, gate_->ID);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_EQ(Form().StatusMessage(), "Text Box Arrow Set");
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::TextBoxArrow);
}

// With the pointer over a box that has an arrow, the editor draws the arrow and names the target
// in the status line without leaving Select mode; moving away must undo both.
TEST_F(TextBoxArrows, HoverShowsWhereABoxPoints) {
  ASSERT_TRUE(Db().SetTextBoxArrow(Centre(gate_), box_));
  const std::string shown = "Text Box points to a... \"" + Db().PinTables().GetKindNameOfID(gate_->ID) + "\"";
  const TGridPoint empty{110, 160};
  Move(empty);
  // The picture without a hover is the reference: it has to differ while the arrow is drawn and
  // match again once the pointer has left, so no trace of the arrow may remain.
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
  // Goes back to empty paper first, so that the next move enters the box afresh with arrows
  // enabled and the selection is the one thing that holds the hover back.
  Move(empty);
  Ed().SelectSingleObject(box_);
  Move(Centre(box_));
  EXPECT_FALSE(Ed().FeedbackDrawn());
  // Another message may be shown for the selected box, so the check is that it is not the arrow's,
  // rather than that the line is empty.
  EXPECT_NE(Form().StatusMessage(), shown);
}

TEST_F(TextBoxArrows, ATargetFreedUnderTheHoverIsNeverPainted) {
  ASSERT_TRUE(Db().SetTextBoxArrow(Centre(gate_), box_));
  Move(Centre(box_));
  ASSERT_TRUE(Ed().FeedbackDrawn());
  // Removes the gate while the drawn feedback still names it as target. The feedback and the box
  // refer to it by ID, so the following repaint has to cope with an ID that no longer leads to an
  // object.
  Db().DeleteOneComponent(gate_);
  gate_ = nullptr;
  Screen();  // repaints the arrow with its target gone
  // Moving off the box must end the feedback even though its target has gone in the meantime.
  Move({110, 160});
  EXPECT_FALSE(Ed().FeedbackDrawn());
  // The box now points at nothing: no hover.
  Move(Centre(box_));
  EXPECT_FALSE(Ed().FeedbackDrawn());
}

}  // namespace
