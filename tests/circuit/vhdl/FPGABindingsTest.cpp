// The expert's editing without its window: a device already taken is
// refused and the old binding stays; "none" deletes a binding, undo puts it
// back at the end of the list, redo deletes it again; every selection is
// an undo step; the summary lists cross-reference each other.

#include <gtest/gtest.h>

#include "circuit/vhdl/FPGABindings.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;

class Bindings : public ::testing::Test {
 protected:
  void SetUp() override {
    a = c.Add(kindSwitch, "A");
    b = c.Add(kindSwitch, "B");
    d = c.Add(kindDip4, "D");
    y = c.Add(kindBitDisplay, "Y");
    h = c.Add(kindHex2, "W");
    PrepareVHDLNetlist(c.Db, TPinItems::Copy, net);
  }
  TCircuitBuilder c;
  TDigitComp *a, *b, *d, *y, *h;
  TVHDLNetlist net;
  TFPGABindingEditor editor{net, BoardTablesOf(3)};
};

TEST_F(Bindings, ATakenDeviceIsRefusedAndTheOldOneStays) {
  editor.Select(TIoSide::Inputs, 0, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 0, 4, TDeviceGroup::SlideSwitch));
  editor.Select(TIoSide::Inputs, 1, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 0, 5, TDeviceGroup::SlideSwitch));
  EXPECT_FALSE(editor.Change(TBoardControl::Device, 0, 4, TDeviceGroup::SlideSwitch));
  EXPECT_EQ(editor.CurrentBinding().Index, 5);
  bool current = false;
  EXPECT_FALSE(editor.IsFree({TBoardControl::Device, TDeviceGroup::SlideSwitch, 4, 0}, &current));
  EXPECT_FALSE(editor.IsFree({TBoardControl::Device, TDeviceGroup::SlideSwitch, 5, 0}, &current)) << "held by B itself";
  EXPECT_TRUE(current);
  EXPECT_TRUE(editor.IsFree({TBoardControl::Device, TDeviceGroup::SlideSwitch, 6, 0}, &current));
  EXPECT_FALSE(current);
  // B on the 1 kHz clock: its slow-mode switch cannot be A's switch.
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 0, 16, TDeviceGroup::Clock));
  EXPECT_FALSE(editor.Change(TBoardControl::ClockSwitch, PackClockOptions(4, 0, 0), 16, TDeviceGroup::Clock));
  EXPECT_TRUE(editor.Change(TBoardControl::ClockSwitch, PackClockOptions(6, 0, 0), 16, TDeviceGroup::Clock));
  editor.Select(TIoSide::Inputs, 0, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  EXPECT_FALSE(editor.Change(TBoardControl::Device, 0, 6, TDeviceGroup::SlideSwitch)) << "switch 6 is the clock's now";
  editor.Select(TIoSide::Outputs, 0, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  EXPECT_FALSE(editor.Change(TBoardControl::Device, 0, 1, TDeviceGroup::SlideSwitch)) << "an output takes no switch";
  EXPECT_TRUE(editor.Change(TBoardControl::Device, 0, 3, TDeviceGroup::RedLed));
  EXPECT_EQ(editor.EnabledGroups()[TDeviceGroup::HexDecoded], false);
  editor.Select(TIoSide::Outputs, 1, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  const auto groups = editor.EnabledGroups();
  EXPECT_TRUE(groups[TDeviceGroup::DualHexDecoded]);
  EXPECT_FALSE(groups[TDeviceGroup::RedLed] || groups[TDeviceGroup::Segment] || groups[TDeviceGroup::Header0] ||
               groups[TDeviceGroup::HexDecoded]);
  EXPECT_EQ(editor.Selection().Bit, -1) << "a two-digit display is bound as a whole";
}

TEST_F(Bindings, NoneDeletesUndoPutsBackRedoDeletesAgain) {
  editor.Select(TIoSide::Inputs, 2, 1, TSelectionOrigin::User);  // D, bit 1
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 0, 7, TDeviceGroup::SlideSwitch));
  editor.Select(TIoSide::Inputs, 2, 2, TSelectionOrigin::User);  // bit 2
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 0, 8, TDeviceGroup::SlideSwitch));
  editor.Select(TIoSide::Inputs, 2, 1, TSelectionOrigin::User);
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 0, 0, TDeviceGroup::SlideSwitch));
  const TBoardPinList& pins = *net.Inputs[2]->PinItems;
  ASSERT_EQ(pins.size(), 1u);
  editor.Undo();
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins.back().Bit, 1) << "back at the end of the list";
  EXPECT_EQ(pins.back().Index, 7);
  EXPECT_EQ(editor.Selection(), (TIoSelection{TIoSide::Inputs, 2, 1}));
  editor.Redo();
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(pins[0].Index, 8);
  EXPECT_FALSE(editor.CanRedo());
  // Selection changes are steps of their own: undo walks back to bit 2, then the binding of bit 2 goes.
  editor.Undo();  // the deletion
  editor.Undo();  // selecting bit 1
  EXPECT_EQ(editor.Selection().Bit, 2);
  editor.Undo();  // binding bit 2
  EXPECT_EQ(pins.size(), 1u);
  EXPECT_TRUE(editor.Modified());
}

TEST_F(Bindings, EditsAreUndoneToTheirOldValues) {
  editor.Select(TIoSide::Inputs, 0, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 1, 2, TDeviceGroup::PushButton));
  ASSERT_TRUE(editor.Change(TBoardControl::ButtonLevel, 2, 2, TDeviceGroup::PushButton));
  EXPECT_EQ(editor.CurrentBinding().Extra, 2);
  EXPECT_FALSE(editor.Change(TBoardControl::ButtonLevel, 2, 2, TDeviceGroup::PushButton)) << "already held";
  editor.Undo();
  EXPECT_EQ(editor.CurrentBinding().Extra, 1);
  editor.Redo();
  EXPECT_EQ(editor.CurrentBinding().Extra, 2);
}

TEST_F(Bindings, SummaryListsPointAtEachOther) {
  // Two inputs on one clock, the second shown as a ditto row.
  editor.Select(TIoSide::Inputs, 0, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  ASSERT_TRUE(editor.Change(TBoardControl::Device, PackClockOptions(3, 2, 2), 16, TDeviceGroup::Clock));
  editor.Select(TIoSide::Inputs, 1, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 0, 16, TDeviceGroup::Clock));
  editor.Select(TIoSide::Outputs, 1, TFPGABindingEditor::kRemembered, TSelectionOrigin::User);
  ASSERT_TRUE(editor.Change(TBoardControl::Device, 0, 1, TDeviceGroup::DualHexDecoded));
  std::vector<TInOutReportItem> circuit, board;
  editor.BuildReportLists(circuit, board);
  // Inputs heading, A, B, D.0..D.3, blank, Outputs heading, Y, W.
  ASSERT_EQ(circuit.size(), 1u + 2u + 4u + 2u + 2u);
  EXPECT_EQ(circuit[3].IoName, "D.0");
  EXPECT_EQ(circuit[3].IoPort, "iD(0)");
  EXPECT_EQ(circuit[10].IoName, "W");
  const TInOutReportItem& first = circuit[1];
  const TInOutReportItem& second = circuit[2];
  ASSERT_GE(first.Line, 0);
  ASSERT_GE(second.Line, 0);
  EXPECT_EQ(board[static_cast<size_t>(second.Line)].Line, 2);
  EXPECT_EQ(second.Line, first.Line + 1);
  EXPECT_EQ(board[static_cast<size_t>(second.Line)].Text, "    \"   \"");
  EXPECT_EQ(board[static_cast<size_t>(first.Line)].IoName, "A");
  // The clock's slow switch row names the input.
  bool switchRow = false;
  for (const TInOutReportItem& r : board)
    if (r.Group == TDeviceGroup::SlideSwitch && r.Index == 3) switchRow = r.Detail == "(Slow Mode Switch for Clock: A)";
  EXPECT_TRUE(switchRow);
  EXPECT_EQ(circuit[3].Line, -1) << "unbound";
}

// The expert's tabs are "Inputs" then "Outputs": an index names its side
// and back; an index of no tab reads as the inputs.
TEST(IoSides, TabIndicesRoundTrip) {
  const struct {
    int32_t Tab;
    TIoSide Side;
  } rows[] = {{0, TIoSide::Inputs}, {1, TIoSide::Outputs}};
  for (const auto& row : rows) {
    EXPECT_EQ(IoSideFromTab(row.Tab), row.Side) << row.Tab;
    EXPECT_EQ(IoSideTab(row.Side), row.Tab) << row.Tab;
  }
  for (int32_t stray : {-1, 2}) EXPECT_EQ(IoSideFromTab(stray), TIoSide::Inputs) << stray;
}

}  // namespace
