// The component actions of the Circuit menu and the component tool bar,
// the orientation of the template, the bus widths, and the clock speed
// controls of the simulation menu.

#include <QMenu>
#include <QSettings>
#include <QToolButton>
#include <map>
#include <set>

#include "tests/circuit/editor/EditorTestKit.h"

namespace {

using namespace editortest;

// What each action prepares: the catalogue kinds in the order of their
// families (a family takes consecutive kinds).
std::map<std::string, int> ExpectedKinds() {
  std::map<std::string, int> m;
  // Numbers the names upwards from the first kind, so the order within a list matters: a name put
  // in the middle shifts the expected kind of every name after it.
  auto family = [&m](int first, std::initializer_list<std::string> names) {
    int k = first;
    for (const std::string& n : names) m[n] = k++;
  };
  family(0, {"CmpBUF", "CmpNOT"});
  const char* sizes[] = {"2", "3", "4", "5", "6", "8"};
  // Five gates in six sizes fill kinds 2 to 31, with no size 7: CmpAND2 is 2, CmpAND8 is 7 and
  // CmpNAND2 is 8. The multiplexers then go on at 32.
  int k = 2;
  for (const char* g : {"AND", "NAND", "OR", "NOR", "EXOR"})
    for (const char* n : sizes) m[std::string("Cmp") + g + n] = k++;
  family(32, {"CmpMux2", "CmpMux4", "CmpMux8", "CmpMux16", "CmpDemux2", "CmpDemux4", "CmpDemux8", "CmpDemux16"});
  family(40, {"CmpDecoder4", "CmpDecoder8", "CmpDecoder16", "CmpDecoder138", "CmpEncoder147"});
  family(45, {"CmpFlipFlopD", "CmpFlipFlopDN", "CmpFlipFlopE", "CmpFlipFlopEN", "CmpFlipFlopJK", "CmpFlipFlopJKN",
              "CmpFlipFlopRS", "CmpFlipFlopRSlatch", "CmpFlipFlopDlatch"});
  // Each register family takes eight kinds, the four plain widths before the four bus widths.
  // CmpCounter4 is 54, CmpCounter4bus is 58 and CmpPIPO4 is 62, so the five families end at 93,
  // just below the wire.
  k = 54;
  for (const char* f : {"Counter", "PIPO", "PISO", "SIPO", "UNIV"}) {
    for (const char* n : {"4", "8", "16", "32"}) m[std::string("Cmp") + f + n] = k++;
    for (const char* n : {"4", "8", "16", "32"}) m[std::string("Cmp") + f + n + "bus"] = k++;
  }
  m["CmpWire"] = 94;
  family(98, {"CmpTap", "CmpBusSplit"});
  family(100, {"CmpInputVcc", "CmpInputGnd", "CmpClockGen", "CmpInputSwitch", "CmpInputPulse", "CmpInputArray4",
               "CmpInputArray4bus", "CmpInputArray8", "CmpInputArray8bus"});
  family(109, {"CmpOutputBit", "CmpOutputLed", "CmpOutputArray4", "CmpOutputArray4bus", "CmpOutputArray8",
               "CmpOutputArray8bus", "CmpDisplay1Hex", "CmpDisplay1HexBus", "CmpDisplay2Hex", "CmpDisplay2HexBus"});
  family(120, {"CmpCPUBoard", "CmpTimerVEX8", "CmpTextBox", "CmpPoNot"});
  // The Po gates repeat the layout of the plain ones, sizes within gates, and fill 124 to 153.
  k = 124;
  for (const char* g : {"AND", "NAND", "OR", "NOR", "EXOR"})
    for (const char* n : sizes) m[std::string("CmpPo") + g + n] = k++;
  // These three are set one by one because their kinds are not consecutive: 155 and 157 have no
  // action in this table.
  m["CmpPoFlipFlopD"] = 154;
  m["CmpPoFlipFlopJK"] = 156;
  m["CmpPoFlipFlopRSLatch"] = 158;
  family(159,
         {"CmpPoMux2",     "CmpPoMux4",     "CmpPoMux8",       "CmpPoDemux2",     "CmpPoDemux4",      "CmpPoDemux8",
          "CmpPoDecoder4", "CmpPoDecoder8", "CmpPoDecoder138", "CmpPoEncoder147", "CmpPoSISO2",       "CmpPoPISO2",
          "CmpPoSIPO2",    "CmpPoSISO4",    "CmpPoPISO4",      "CmpPoSIPO4",      "CmpPoSISO8",       "CmpPoPISO8",
          "CmpPoSIPO8",    "CmpPoUNIV2",    "CmpPoUNIV4",      "CmpPoUNIV8",      "CmpPoPIPO2",       "CmpPoPIPO4",
          "CmpPoPIPO8",    "CmpPoCounter2", "CmpPoCounter4",   "CmpPoCounter8",   "CmpOutputDisplay", "CmpPoAdder4__"});
  return m;
}

// Each name here needs an action, a menu with entries and a tool button. The null checks are
// ASSERTs, so the first name lacking one of them ends the test and leaves the later names
// unchecked.
const char* const kGroups[] = {"CmpBusses",
                               "CmpInputs",
                               "CmpOutputs",
                               "CmpPoOutputs",
                               "CmpNOTs",
                               "CmpPoNOTs",
                               "CmpANDs",
                               "CmpPoANDs",
                               "CmpNANDs",
                               "CmpPoNANDs",
                               "CmpORs",
                               "CmpPoORs",
                               "CmpNORs",
                               "CmpPoNORs",
                               "CmpEXORs",
                               "CmpPoEXORs",
                               "CmpDecoderEncoders",
                               "CmpPoDecoderEncoders",
                               "CmpPoMuxes",
                               "CmpMuxes",
                               "CmpPoDeMuxes",
                               "CmpDeMuxes",
                               "CmpArithmetic",
                               "CmpFlipFlops",
                               "CmpPoFlipFlops",
                               "CmpRegisters",
                               "CmpAllPIPOs",
                               "CmpAllPISOs",
                               "CmpAllSIPOs",
                               "CmpAllUNIVs",
                               "CmpPoRegisters",
                               "CmpCounters",
                               "CmpPoCounters",
                               "CmpFSM",
                               "CmpCPU"};

class ComponentActions : public TEditorFixture {};

TEST_F(ComponentActions, EveryInsertionActionPreparesItsKindAndTheModeThatPlacesIt) {
  // The map is walked in the order of the names, not of the kinds, so each action has to work
  // whatever was chosen before it.
  for (const auto& [name, kind] : ExpectedKinds()) {
    QAction* a = Form().Action(name);
    ASSERT_NE(a, nullptr) << name;
    // Without this reset an action that does nothing could pass on the kind left by the one before
    // it.
    Ed().ChooseInsertKind(kindNot);  // something else before
    a->trigger();
    EXPECT_EQ(Db().PlacementRecord().Kind, kind) << name;
    // The wire is drawn from point to point, so it gets a drawing mode and a marked tool of its
    // own, while the other kinds are placed as whole components with no tool marked.
    EXPECT_EQ(Ed().Mode(), kind == kindWire ? TEditorMode::WireFirst : TEditorMode::Insert) << name;
    EXPECT_EQ(Ed().MarkedTool(), kind == kindWire ? TEditorTool::Wire : TEditorTool::None) << name;
  }
}

TEST_F(ComponentActions, BusActionsPrepareWidthsAndAnAutomaticBusHidesItsLabel) {
  struct TCaseType {
    const char* Action;
    int Width;
    // The automatic bus expects all sixteen flag bits set, which reads as -1 in this signed type.
    // The cast in its row is needed because brace initialisation rejects narrowing the constant
    // 0xFFFF.
    int16_t Flags;
  } cases[] = {{"CmpBus04Bits", 4, 0},
               {"CmpBus08Bits", 8, 0},
               {"CmpBus16Bits", 16, 0},
               {"CmpBus24Bits", 24, 0},
               {"CmpBus32Bits", 32, 0},
               {"CmpBus64Bits", 64, 0},
               {"CmpBusAutoSize", -1, static_cast<int16_t>(0xFFFF)}};
  for (const TCaseType& c : cases) {
    // Going back to the pointer first makes sure that BusFirst and the marked bus tool come from
    // this action and not from the previous row.
    Form().Action("ToolPointer")->trigger();
    Form().Action(c.Action)->trigger();
    EXPECT_EQ(Db().PlacementRecord().Kind, kindBus) << c.Action;
    EXPECT_EQ(Db().PlacementRecord().BusFormat.Width, c.Width) << c.Action;
    EXPECT_EQ(Db().PlacementRecord().BusFormat.LabelFlags, c.Flags) << c.Action;
    EXPECT_EQ(Ed().Mode(), TEditorMode::BusFirst) << c.Action;
    EXPECT_EQ(Ed().MarkedTool(), TEditorTool::Bus) << c.Action;
  }
  // The custom bus opens the wizard (Dialogs.CustomBus*).
  EXPECT_TRUE(Form().Action("CmpBusCustomlSize")->isEnabled());
}

TEST_F(ComponentActions, GroupsOpenDropDownsAndDoNothingThemselves) {
  Ed().ChooseInsertKind(kindAnd2);
  // Starts from Select mode, so that a group action which began an insertion would show up in the
  // mode check below.
  Form().Action("ToolPointer")->trigger();
  for (const char* g : kGroups) {
    QAction* a = Form().Action(g);
    ASSERT_NE(a, nullptr) << g;
    ASSERT_NE(a->menu(), nullptr) << g;
    EXPECT_FALSE(a->menu()->actions().isEmpty()) << g;
    a->trigger();
    EXPECT_EQ(Ed().Mode(), TEditorMode::Select) << g;
    QToolButton* button = Form().ComponentGroupButton(g);
    ASSERT_NE(button, nullptr) << g;
    // With InstantPopup a press opens the menu at once and the button's own action is not
    // triggered.
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup) << g;
  }
  // Opening a drop-down cancels what the editor was doing.
  Form().Action("CmpWire")->trigger();
  // The first click fixes the start of the wire and moves the mode from WireFirst to WireDrawing,
  // so there is a start to be cancelled.
  Click({40, 40});
  ASSERT_EQ(Ed().Mode(), TEditorMode::WireDrawing);
  // Emitting the signal runs the handlers without really showing the menu, so no popup is left
  // waiting for input.
  emit Form().Action("CmpANDs")->menu()->aboutToShow();
  // A start of -1, -1 means that no wire is begun. The extra parentheses keep the macro from
  // splitting the braces at the comma.
  EXPECT_EQ(Ed().WireStart(), (TGridPoint{-1, -1}));
}

TEST_F(ComponentActions, RotateCyclesAQuarterTurnClockwiseAndTheChecksFollow) {
  Form().Action("CmpAND2")->trigger();
  QAction* rotate = Form().Action("ToolRotateToggle");
  ASSERT_TRUE(rotate->isEnabled());
  // The position in this array is the orientation number: 0 right, 1 up, 2 left, 3 down.
  const char* checks[] = {"ToolOrientRight", "ToolOrientUp", "ToolOrientLeft", "ToolOrientDown"};
  auto checked = [&] {
    std::string on;
    // The names of all checked actions are joined, so two checks at once, or none, fail the
    // comparison as well as a wrong one.
    for (const char* c : checks)
      if (Form().Action(c)->isChecked()) on += c;
    return on;
  };
  EXPECT_EQ(Db().PlacementRecord().Orientation, 0);
  // A clockwise turn lowers the number by one and wraps from 0 to 3: right, down, left, up, right.
  const int expected[] = {3, 2, 1, 0};
  for (int o : expected) {
    rotate->trigger();
    EXPECT_EQ(Db().PlacementRecord().Orientation, o);
    EXPECT_EQ(checked(), checks[o]);
  }
  Form().Action("ToolOrientLeft")->trigger();
  EXPECT_EQ(Db().PlacementRecord().Orientation, 2);
  EXPECT_EQ(checked(), "ToolOrientLeft");
  // The text box starts upright and cannot turn; nor can a wire.
  Form().Action("CmpTextBox")->trigger();
  EXPECT_EQ(Db().PlacementRecord().Orientation, 0);
  EXPECT_FALSE(rotate->isEnabled());
  Form().Action("CmpWire")->trigger();
  EXPECT_FALSE(Form().Action("ToolRotater")->isEnabled());
}

TEST_F(ComponentActions, AStateMachineFileThatCannotBeReadLeavesNoTemplate) {
  Form().Action("CmpAND2")->trigger();
  Form().Action("CmpFSMOpen")->trigger();  // the dialog is cancelled
  // Giving up the file choice has to be quiet: no tool stays marked and no box is shown.
  EXPECT_EQ(Ed().MarkedTool(), TEditorTool::None);
  EXPECT_TRUE(Boxes().Boxes.empty());
}

// --- Clock speed ---------------------------------------------------------------------------------

TEST(ClockSpeed, FactorAndFrequencyTextFollowTheQuadraticCurve) {
  // With speed s and multiplier m in range, the factors fit m + (s * s - 1) * m / 51, rounded
  // down. For 10 and 10 that is 10 + 990 / 51 = 29.4, so 29.
  struct TCaseType {
    int Speed, Multiplier, Factor;
    const char* Hz;
  } cases[] = {
      {1, 1, 1, "0.5"},
      {20, 1, 8, "4"},
      {10, 10, 29, "14.5"},
      {50, 100, 5000, "2500"},
      {50, 1, 50, "25"},
      {1, 100, 100, "50"},
      // Out of range values are taken within range, never overflowing.
      {0, 1, 1, "0.5"},
      {80, 1, 50, "25"},
      {20, 1000, 8, "4"},
      {2147483647, 100, 5000, "2500"},
  };
  for (const TCaseType& c : cases) {
    // Speeds are held within 1 to 50, so 80 counts as 50, and so does 2147483647, whose square
    // would not fit an int. A multiplier of 1000 counts as 1, not as the nearest step 100.
    EXPECT_EQ(zelk::ui::ClockSpeedFactor(c.Speed, c.Multiplier), c.Factor) << c.Speed << " x" << c.Multiplier;
    // The frequency is half the factor, keeping the half: 29 gives 14.5 Hz and 8 gives 4 Hz.
    EXPECT_EQ(zelk::ui::ClockFrequencyText(c.Speed, c.Multiplier),
              std::string("Actual (highest) animation clock frequency: ") + c.Hz + " Hz");
  }
}

class ClockControls : public TEditorFixture {};

TEST_F(ClockControls, MultiplierCyclesAndTheSpeedBarSetsTheStatusText) {
  QAction* multiplier = Form().Action("SimClockMultiplier");
  // The cycle is 1, 10, 100 and back to 1, so the first expected 10 relies on the window starting
  // at 1.
  const int expected[] = {10, 100, 1, 10};
  for (int m : expected) {
    multiplier->trigger();
    EXPECT_EQ(Settings().ClockSpeedMultiplier, m);
  }
  Settings().ClockSpeedMultiplier = 1000;  // a stored value the cycle does not know
  multiplier->trigger();
  EXPECT_EQ(Settings().ClockSpeedMultiplier, 1);
  Form().ClockAnimBar()->setValue(10);
  // The multiplier was just put back to 1, so this step makes it 10. With the bar at 10 the factor
  // is 29, hence the 14.5 Hz in the status text.
  multiplier->trigger();
  EXPECT_EQ(Settings().ClockAnimationSpeed, 10);
  EXPECT_EQ(Form().StatusMessage(), "Actual (highest) animation clock frequency: 14.5 Hz");
  // Keys of the speed bar: Esc and the page keys are the window's.
  const int before = Form().ClockAnimBar()->value();
  const int zoom = Form().CircuitDocument().GetZoom();
  // The key goes to the bar itself, yet the bar must keep its value and the circuit must zoom in
  // by one step.
  QTest::keyClick(Form().ClockAnimBar(), Qt::Key_PageUp);
  EXPECT_EQ(Form().ClockAnimBar()->value(), before);
  EXPECT_EQ(Form().CircuitDocument().GetZoom(), zoom + 1);
}

TEST(ClockSettings, StoredValuesOutOfRangeAreClampedWhenRead) {
  struct TCaseType {
    int Speed, Multiplier, ExpectedSpeed, ExpectedMultiplier;
  } cases[] = {{500, 7, 50, 1}, {0, 100, 1, 100}, {-3, 10, 1, 10}, {33, 1000, 33, 1}};
  for (const TCaseType& c : cases) {
    zelktest::TTempSettings store;
    {
      // QSettings writes its pending values at the latest when destroyed, so this block has to end
      // before the window below reads the file.
      QSettings s(QString::fromStdString(store.File().string()), QSettings::IniFormat);
      s.beginGroup(QStringLiteral("DefaultUser/m-Zlk/Setting"));
      s.setValue(QStringLiteral("ClockAnimationSpeed"), c.Speed);
      s.setValue(QStringLiteral("ClockSpeedMultiplier"), c.Multiplier);
    }
    {
      zelktest::TTestWindow window(true);
      EXPECT_EQ(window.Form().Settings().ClockAnimationSpeed, c.ExpectedSpeed) << c.Speed;
      EXPECT_EQ(window.Form().Settings().ClockSpeedMultiplier, c.ExpectedMultiplier) << c.Multiplier;
      // The bar has to show the corrected speed too, not the stored one.
      EXPECT_EQ(window.Form().ClockAnimBar()->value(), c.ExpectedSpeed);
      window.Form().close();
    }
  }
}

}  // namespace
