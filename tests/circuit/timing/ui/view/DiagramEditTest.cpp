// The diagram model's input-edge editor, start values, step-until mode,
// track list and value panel.

#include <gtest/gtest.h>

#include "tests/circuit/timing/ui/view/DiagramTestKit.h"
#include "circuit/database/AuxData.h"
#include "fsm/StateMachineInterpreter.h"

namespace diagramtest {
namespace {

using testing_timing::WaveImage;

// One switch whose only edge rises at 1,000,000 ps, the edit target on it.
struct TSwitchDiagram : TDiagram {
  // The edge goes straight into the store, not through the model's editor, so the undo list is
  // still empty when a test begins. Clicks give only a time; the component and track come from the
  // edit target.
  TSwitchDiagram() {
    Add(kKindSwitch, "S");
    Build();
    store.Track(0, 0)->AddInputTransition(tvHigh, 1000000);
    model->SetEditTarget(0, 0);
  }
  TSignalList& Track() { return *store.Track(0, 0); }
  // The dragging flag is input as well as output: a click that picks an edge sets it, and the next
  // click with the same variable is the drop.
  bool Click(int64_t t, uint8_t& dragging) {
    uint8_t changed = 0;
    return model->ChangeInputTransition(changed, dragging, t);
  }
};

// Edges stay at least 16384 ps apart, 4 pixels of 4096 ps at the default scale. A click at 100000
// starts a pulse there and ends it halfway to the next edge, (100000 + 1000000) / 2 = 550000. At
// 980000 the halfway point 990000 is too near the edge, so the pulse is pushed back to end at
// 1000000 - 16384 = 983616 and to start 16384 before that. A click at 990000 is itself within the
// tolerance and picks the edge.
TEST(DiagramEdit, ClicksInsertPulsesOrPickTheEdge) {
  struct TCaseType {
    int64_t click;
    std::vector<std::pair<int64_t, int>> edges;
    bool picks;
  };
  const TCaseType cases[] = {
      {100000, {{-10000, 0}, {100000, 1}, {550000, 0}, {1000000, 1}}, false},
      {980000, {{-10000, 0}, {967232, 1}, {983616, 0}, {1000000, 1}}, false},
      // Before the tolerance the pulse starts at the tolerance.
      {1000, {{-10000, 0}, {16384, 1}, {508192, 0}, {1000000, 1}}, false},
      {990000, {{-10000, 0}, {1000000, 1}}, true},
  };
  for (const TCaseType& c : cases) {
    TSwitchDiagram d;
    uint8_t dragging = 0;
    EXPECT_EQ(d.Click(c.click, dragging), !c.picks) << c.click;
    EXPECT_EQ(Edges(d.Track()), c.edges) << c.click;
    EXPECT_EQ(dragging != 0, c.picks);
    if (c.picks) {
      // Entry 0 is the start value at -10000, so the one real edge has index 1.
      EXPECT_EQ(d.model->GetDragEdge(), 1);
    }
  }
}

TEST(DiagramEdit, InsertUndoRedoRestoresTheSameEntries) {
  TSwitchDiagram d;
  const auto before = WaveImage(d.Track());
  EXPECT_EQ(d.model->GetUndoCaption(), "Undo|Undo the previous signal editor operation");
  uint8_t dragging = 0;
  ASSERT_TRUE(d.Click(100000, dragging));
  const auto after = WaveImage(d.Track());
  EXPECT_EQ(d.model->GetUndoCaption(), "Undo Edge Insert|Undo Signal Edge Insert Command");
  d.model->Undo();
  EXPECT_EQ(WaveImage(d.Track()), before);
  EXPECT_EQ(d.model->GetRedoCaption(), "Redo Edge Insert|Redo Signal Edge Insert Command");
  d.model->Redo();
  EXPECT_EQ(WaveImage(d.Track()), after);
  // Undo on an empty list does nothing.
  d.model->Undo();
  // The list holds one command, so the first of the three calls takes the insert back and the
  // other two find it empty.
  d.model->Undo();
  d.model->Undo();
  EXPECT_EQ(WaveImage(d.Track()), before);
}

// A move takes two clicks, one to pick and one to drop. The lower neighbour is the start entry at
// -10000, so the earliest place is -10000 + 16384 = 6384, and a drop at 5000 is moved up to it.
TEST(DiagramEdit, PickedEdgeMovesWithinItsNeighbours) {
  TSwitchDiagram d;
  uint8_t dragging = 0;
  ASSERT_FALSE(d.Click(990000, dragging));
  ASSERT_TRUE(dragging);
  // Dropped near the start: no closer than the tolerance after the initial value.
  EXPECT_TRUE(d.Click(5000, dragging));
  EXPECT_FALSE(dragging);
  EXPECT_EQ(Edges(d.Track()), (std::vector<std::pair<int64_t, int>>{{-10000, 0}, {-10000 + 16384, 1}}));
  EXPECT_EQ(d.model->GetUndoCaption(), "Undo Edge Move|Undo Signal Edge Move Command");
  d.model->Undo();
  EXPECT_EQ(Edges(d.Track()), (std::vector<std::pair<int64_t, int>>{{-10000, 0}, {1000000, 1}}));
}

// The model remembers a grabbed edge by its index, and an edit can remove or shift entries. A grab
// that outlived an edit could move the wrong edge, so undo and a start-value change both reset it
// to -1.
TEST(DiagramEdit, EveryEditEndsTheGrab) {
  TSwitchDiagram d;
  uint8_t dragging = 0;
  ASSERT_TRUE(d.Click(100000, dragging));    // pulse 100000..550000
  ASSERT_FALSE(d.Click(1005000, dragging));  // picks the edge at 1,000,000 (index 3)
  ASSERT_TRUE(dragging);
  d.model->Undo();  // the pulse goes: index 3 now names nothing
  EXPECT_EQ(d.model->GetDragEdge(), -1);
  const auto afterUndo = Edges(d.Track());
  // The caller's flag is still set although the model has let go. This click must count neither as
  // a drop nor as a new insert; it only clears the flag.
  EXPECT_FALSE(d.Click(2000000, dragging));
  EXPECT_FALSE(dragging);
  EXPECT_EQ(Edges(d.Track()), afterUndo);
  // A start-value change ends it too.
  ASSERT_FALSE(d.Click(1005000, dragging));
  ASSERT_TRUE(dragging);
  ASSERT_TRUE(d.model->ChangeInitialBinaryValue(1, 0));
  EXPECT_EQ(d.model->GetDragComponent(), -1);
}

// Edges before the simulated time are fixed: with StartTime at 2000000 the edge at 1000000 is
// refused, and with 0 it can go. The time 1000100 misses the edge by 100 ps, well inside the
// tolerance.
TEST(DiagramEdit, DeleteOnlyAfterTheSimulatedTime) {
  TSwitchDiagram d;
  d.sim.StartTime = 2000000;
  EXPECT_FALSE(d.model->DeleteEdgeAt(1000100));
  d.sim.StartTime = 0;
  EXPECT_EQ(d.model->EdgeClassAt(1000100), TEdgeClass::Deletable);
  EXPECT_TRUE(d.model->DeleteEdgeAt(1000100));
  EXPECT_EQ(d.model->GetUndoCaption(), "Undo Edge Delete|Undo Signal Edge Delete Command");
  d.model->Undo();
  EXPECT_EQ(Edges(d.Track()), (std::vector<std::pair<int64_t, int>>{{-10000, 0}, {1000000, 1}}));
}

TEST(DiagramEdit, StartValueChangeWithUndo) {
  TSwitchDiagram d;
  ASSERT_TRUE(d.model->ChangeInitialBinaryValue(1, 0));
  EXPECT_EQ(d.sim.ObservedList[0]->InitialValue, 1);
  EXPECT_EQ(d.model->GetUndoCaption(), "Undo Initial Binary Value Change");
  d.model->Undo();
  EXPECT_EQ(d.sim.ObservedList[0]->InitialValue, 0);
  EXPECT_EQ(d.model->GetRedoCaption(), "Redo Initial Binary Value Change");
  // A refused change keeps the redo list.
  EXPECT_FALSE(d.model->ChangeInitialBinaryValue(0, 0));
  // The value is 0 again after the undo, so setting 0 changes nothing. Such a call must not cost
  // the user the redo that is still waiting.
  EXPECT_FALSE(d.model->IsEditRedoListEmpty());
  EXPECT_FALSE(d.model->ChangeInitialBinaryValue(1, 7));  // no such track
}

// The stored order refers to components by ID, and a component gets one track however often it is
// listed. Those without a record are placed by kind, which puts switch 1 behind the stored switch
// 3 and leaves the bit display last.
TEST(DiagramTracks, KindOrderNamesAndRepeatedRecords) {
  TDiagram d;
  d.Add(kKindBitDisplay, "Out");
  d.Add(kKindSwitch, "\xC3\x84\xC3\x96!\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8XY");
  d.Add(kKindClock, "");
  d.Add(kKindSwitch, "B");
  // The stored order names the second switch twice.
  TTimingDiagramProbe::TrackOrder(*d.model).Add({static_cast<uint64_t>(d.components[3]->ID), 0, 0, 2});
  TTimingDiagramProbe::TrackOrder(*d.model).Add({static_cast<uint64_t>(d.components[3]->ID), 0, 0, 2});
  d.Build();
  ASSERT_EQ(d.model->TrackCount(), 4);
  std::vector<int> order;
  for (const TTrackInfo& t : d.model->GetTracks()) order.push_back(t.EntryIndex);
  // Switches join the placed switch; the clock, which has none, goes to the end first.
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0}));
  EXPECT_EQ(d.model->Track(0)->Zoom, 2);
  const TTrackInfo& named = *d.model->Track(1);
  // The exclamation mark leaves the name and becomes OverlinePosition 3, counted from 1 in
  // characters, not bytes; the two letters before it take two bytes each. Eleven characters
  // remain, and the name is cut to ten plus dots without splitting a character.
  EXPECT_EQ(named.Name, "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8X...");
  EXPECT_EQ(named.OverlinePosition, 3);
  EXPECT_EQ(named.Caption.substr(0, 16), "(Switch) Input: ");
  EXPECT_EQ(d.model->Track(2)->Caption.substr(0, 9), "Clock: Id");
  EXPECT_EQ(d.model->GetTrackOrder().Count(), 4);
  EXPECT_EQ(d.store.GroupCount(), 4);
}

TEST(DiagramTracks, ZoomGridAndExpandSettings) {
  TDiagram d;
  d.Add(kKindDip8Bus, "D");
  d.Add(kKindSwitch, "S");
  d.Add(kKindLed8, "L");  // laid out after the dip switch
  d.Build();
  const int dip = d.model->TrackOfComponent(0), sw = d.model->TrackOfComponent(1);
  const int led = d.model->TrackOfComponent(2);
  ASSERT_GT(led, dip);
  for (int i = 0; i < 6; ++i) d.model->GrowTrack(dip);
  EXPECT_EQ(d.model->Track(dip)->Zoom, 16);
  d.model->ShrinkTrack(sw);
  EXPECT_EQ(d.model->Track(sw)->Zoom, 1);
  d.model->ToggleTrackGrid(dip);
  // Zoom and flags share one word, the zoom in the low bits and the grid in bit 16, so toggling
  // the grid must leave the zoom of 16 alone.
  EXPECT_EQ(d.model->GetTrackOrder().Item(dip).ZoomAndFlags, 16u | 0x10000u);
  // Expanding shows the bit rows and moves the next track down.
  const int before = d.model->Track(led)->RowPosition;
  d.model->SetTrackExpanded(dip, true);
  // The main row and eight bit rows make 9; the track below moves only by the eight that were
  // added.
  EXPECT_EQ(d.model->Track(dip)->RowCount(), 9);
  EXPECT_EQ(d.model->Track(led)->RowPosition - before, 8 * d.model->Track(dip)->RowPitch());
  d.model->GrowTrack(9);  // no such track
  EXPECT_EQ(TTimingDiagram::SubTrackLabels(kKindDip8Bus).back(), "Sw 7");
  EXPECT_EQ(TTimingDiagram::SubTrackLabels(kKindHex2).size(), 8u);
  EXPECT_EQ(TTimingDiagram::SubTrackLabels(kKindHex2)[4], "High 0");
  EXPECT_TRUE(TTimingDiagram::SubTrackLabels(kKindSwitch).empty());
}

// The step reference belongs to a component, not to a place in the list. A falls at 9000, so at
// simulated time 6000 a fall is still to come but no rise. Once A has moved to track 1, the mode
// and the step button answer there and no longer at track 0.
TEST(DiagramTracks, StepReferenceFollowsItsComponent) {
  TDiagram d;
  d.Add(kKindSwitch, "A");
  d.Add(kKindSwitch, "B");
  d.Build();
  d.store.Track(1, 0)->AddInputTransition(tvHigh, 5000);
  d.store.Track(0, 0)->AddInputTransition(tvHigh, 5000);
  d.store.Track(0, 0)->AddInputTransition(tvLow, 9000);
  d.sim.StartTime = 6000;
  // A never rises again after the simulated time: the mode stays off.
  d.model->SetStepMode(TStepKind::Rise, 0);
  EXPECT_EQ(d.model->GetStepModeKind(), TStepKind::Off);
  d.model->SetStepMode(TStepKind::Fall, 0);
  EXPECT_EQ(d.model->GetStepModeKind(), TStepKind::Fall);
  int track = -1;
  ASSERT_TRUE(d.model->GetStepTrack(track));
  EXPECT_EQ(track, 0);
  d.model->MoveTrackOrder(0, 1);
  ASSERT_TRUE(d.model->GetStepTrack(track));
  EXPECT_EQ(track, 1);
  EXPECT_FALSE(d.model->StepButtonClick(0));
  EXPECT_TRUE(d.model->StepButtonClick(1));
  EXPECT_EQ(d.sim.StepLimit, d.store.NextInputEdgeTime(0, TStopEdge::Falling, 6000));
  EXPECT_GT(d.sim.StepLimit, 6000);
  bool visible = false, enabled = false;
  d.model->StepActionState(1, TStepKind::Off, visible, enabled);
  EXPECT_TRUE(enabled);
  d.model->StepActionState(0, TStepKind::Off, visible, enabled);
  EXPECT_FALSE(enabled);
  d.model->StepActionState(7, TStepKind::Rise, visible, enabled);  // no such track
  EXPECT_FALSE(visible);
}

TEST(DiagramValuePanel, TextsAndGridRows) {
  std::string s, l;
  TTimingDiagram::HexValueTexts(0x3C, 2, s, l);
  EXPECT_EQ(s, "3Ch");
  EXPECT_EQ(l, "(00111100b)");
  TTimingDiagram::HexValueTexts(-1, 2, s, l);
  EXPECT_EQ(s, "xxb");
  EXPECT_EQ(l, "(xxxxxxxxb)");
  TDiagram d;
  // With 20 rows visible the cursor row equals the index near the start, is the middle row 10
  // further on, and is counted from the end near the last items: 995 of 1000 leaves 5, so row 20 -
  // 5 = 15. A count of -1 gives no end to measure from, and index 99 stays in the middle.
  d.model->SetVisibleGridRows(20);
  struct TCaseType {
    int64_t index, count;
    int32_t row;
  };
  for (const TCaseType& c : {TCaseType{5, 1000, 5}, TCaseType{50, 1000, 10}, TCaseType{995, 1000, 15},
                             TCaseType{3, 4, 3}, TCaseType{99, -1, 10}})
    EXPECT_EQ(d.model->CursorGridRowOf(c.index, c.count), c.row) << c.index;
  EXPECT_EQ(TTimingDiagram::LevelToY(kHighLevel, 10, 25), 11);
  EXPECT_EQ(TTimingDiagram::LevelToY(kLowLevel, 10, 25), 25);
}

TEST(DiagramValuePanel, StateMachineWithoutInterpreterAndBoardlessInstructions) {
  TDiagram d;
  d.Add(kKindFSM, "M");
  d.components.back()->AuxData = std::make_unique<testing_timing::TMachineRecord>(2, 2);
  d.Add(kKindMicro, "B");
  d.Build();
  d.store.Track(0, 0)->AddIntegerItem(2, 5000);
  d.model->ClearTrackRows();
  // A paint stores these rows otherwise; here they are set by hand. They cover y 30 to 45 and 60
  // to 75, so the pointer hits a row at 35 and 65 and falls between them at 52.
  d.model->StoreTrackRow({0, 0, 0, 0, TRowStatus::Drawn, 30, 45});
  d.model->StoreTrackRow({1, 1, 1, 0, TRowStatus::Drawn, 60, 75});
  // The pointer selects only what a paint scan has reached.
  d.store.SetPaintTrack(0, 0, {.Start = 0, .End = 1000000, .DrawnEnd = 1000000, .Step = 4096});
  ASSERT_TRUE(d.model->PlaceValueCursor(10, 35, 6000));
  EXPECT_EQ(d.view.caption, " State   (FSM Device)");
  TValueCellTexts texts;
  ASSERT_TRUE(d.model->ValueCellTexts(d.model->GetCursorGridRow(), texts));
  EXPECT_EQ(texts.T1, "State:");
  // Without an interpreter nothing can turn state 2 into a code or a name, so both cells fall back
  // to a question mark.
  EXPECT_EQ(texts.T2, "\"?\"");
  EXPECT_EQ(texts.T3, "\"?\"");
  EXPECT_FALSE(d.model->ValueCellTexts(-1, texts));
  EXPECT_FALSE(d.model->ValueCellTexts(d.model->GetCursorGridRow() + 50, texts));
  // The instruction row of a board that is not there.
  d.store.SetPaintTrack(1, 1, {.Start = 0, .End = 1000000, .DrawnEnd = 1000000, .Step = 4096});
  ASSERT_TRUE(d.model->PlaceValueCursor(10, 65, 0));
  EXPECT_TRUE(d.model->IsInstructionTrackSelected());
  d.model->ShowObjectCodeAtRow(0);
  d.model->ShowObjectCodeAtRow(-5);
  d.model->ShowObjectCodeAtRow(1 << 30);
  // Between rows: the cursor goes.
  EXPECT_FALSE(d.model->PlaceValueCursor(10, 52, 0));
  EXPECT_FALSE(d.model->IsValueCursorOnRow());
  EXPECT_EQ(d.view.caption, " Values");
}

// A state machine with its interpreter: 2 state bits, inputs Go and Stop,
// output Run; states 1 "Idle" and 2 "Busy".
void AddMachine(TDiagram& d, const std::string& name) {
  d.Add(kKindFSM, name);
  auto data = std::make_unique<TFSMBlockData>();
  data->Interpreter = std::make_unique<gant::TStateMachineInterpreter>();
  gant::TStateMachineInterpreter& machine = *data->Interpreter;
  EXPECT_TRUE(machine.SetSizes(2, 2, 1));
  machine.InputNames[0] = "Go";
  machine.InputNames[1] = "Stop";
  machine.OutputNames[0] = "Run";
  // The state's number is the second field: state 1 sits at index 0, so the index must not be
  // taken for the number.
  machine.StateNames[0] = {"Idle", "1"};
  machine.StateNames[1] = {"Busy", "2"};
  d.components.back()->AuxData = std::move(data);
}

TEST(DiagramValuePanel, StateMachineTextsComeFromItsInterpreter) {
  TDiagram d;
  AddMachine(d, "M");
  d.Build();
  d.store.Track(0, 0)->AddIntegerItem(2, 5000);
  d.model->ClearTrackRows();
  d.model->StoreTrackRow({0, 0, 0, 0, TRowStatus::Drawn, 30, 45});
  d.store.SetPaintTrack(0, 0, {.Start = 0, .End = 1000000, .DrawnEnd = 1000000, .Step = 4096});
  ASSERT_TRUE(d.model->PlaceValueCursor(10, 35, 6000));
  TValueCellTexts texts;
  ASSERT_TRUE(d.model->ValueCellTexts(d.model->GetCursorGridRow(), texts));
  EXPECT_EQ(texts.T1, "State:");
  EXPECT_EQ(texts.T2, "\"10\"");
  EXPECT_EQ(texts.T3, "\"Busy\"");
  EXPECT_EQ(texts.X3, texts.X2 + 2 + 3);
  // The initial entry is unknown: one "?" per state bit, and no name.
  ASSERT_TRUE(d.model->ValueCellTexts(d.model->GetCursorGridRow() - 1, texts));
  EXPECT_EQ(texts.T2, "\"??\"");
  EXPECT_EQ(texts.T3, "\"?\"");
  TDigitComp& machine = *d.components.back();
  int bits = 0;
  std::string code, name;
  // State 3 fits into two bits but has no entry among the names, so it gets its code and a fixed
  // text.
  ASSERT_TRUE(d.model->GetSimulatorCalls().StateTexts(machine, 3, bits, code, name));
  EXPECT_EQ(code, "11");
  EXPECT_EQ(name, "No Name!");
  machine.AuxData.reset();
  EXPECT_FALSE(d.model->GetSimulatorCalls().StateTexts(machine, 1, bits, code, name));
}

// The state row does not depend on the mask, so a mask of 0 leaves the main row and the state row.
// Three set bits add three rows and give 5; undo goes back to the mask 0 and its 2 rows.
TEST(DiagramTracks, StateMachineRowsFollowItsTracedSignals) {
  TDiagram d;
  AddMachine(d, "M");
  d.Add(kKindSwitch, "S");
  d.Build();
  const int m = d.model->TrackOfComponent(0);
  EXPECT_EQ(d.model->SubTrackNames(m), (std::vector<std::string>{"State", "CK", "!Reset", "Go", "Stop", "Run"}));
  d.model->SetTrackExpanded(m, true);
  // A new track traces everything: the main row and six sub-rows.
  EXPECT_EQ(d.model->Track(m)->RowCount(), 7);
  // Nothing traced: only the state row is left.
  ASSERT_TRUE(d.model->ChangeInitMSFObservedTracks(m, 0));
  EXPECT_EQ(d.model->Track(m)->RowCount(), 2);
  // CK (bit 0), Stop (bit 5) and Run (bit 16).
  ASSERT_TRUE(d.model->ChangeInitMSFObservedTracks(m, (1u << 0) | (1u << 5) | (1u << 16)));
  EXPECT_EQ(d.model->Track(m)->SubTrackShown, (std::vector<uint8_t>{1, 1, 0, 0, 1, 1}));
  d.model->Undo();
  EXPECT_EQ(d.model->Track(m)->RowCount(), 2);
  d.model->Redo();
  EXPECT_EQ(d.model->Track(m)->RowCount(), 5);
  struct TCaseType {
    int label;
    const char* description;
  };
  // The last argument tells where the outputs begin: with two inputs, labels 3 and 4 are Go and
  // Stop, and label 5 is the first output.
  for (const TCaseType& c :
       {TCaseType{0, ""}, TCaseType{1, "(Switch) Input: "}, TCaseType{4, "(Switch) Input: "}, TCaseType{5, "Output: "}})
    EXPECT_EQ(TTimingDiagram::SubTrackDescription(kKindFSM, c.label, 2), c.description) << c.label;
  EXPECT_EQ(TTimingDiagram::SubTrackDescription(kKindMicro, 0, 0), "Internal ");
  EXPECT_EQ(TTimingDiagram::SubTrackDescription(kKindMicro, 7, 0), "(Switch) Input: ");
  EXPECT_EQ(TTimingDiagram::SubTrackDescription(kKindMicro, 15, 0), "Output: ");
  // Micro computer signals by their mask bits: !Sync bit 0, IA Port bit 10, OA Port bit 20.
  EXPECT_TRUE(TTimingDiagram::SubTrackTraced(kKindMicro, 1u << 10, 7, 0));
  EXPECT_FALSE(TTimingDiagram::SubTrackTraced(kKindMicro, 1u << 10, 1, 0));
  EXPECT_TRUE(TTimingDiagram::SubTrackTraced(kKindMicro, 1u << 20, 15, 0));
  EXPECT_FALSE(TTimingDiagram::SubTrackTraced(kKindMicro, ~uint64_t{0}, 23, 0));
}

TEST(DiagramTracks, AScrolledTrackKeepsItsLowerRowsInLine) {
  TDiagram d;
  d.Add(kKindDip4, "D");
  d.Add(kKindLed4, "L");  // laid out after the dip switch
  d.Build();
  const int dip = d.model->TrackOfComponent(0), sw = d.model->TrackOfComponent(1);
  ASSERT_LT(dip, sw);
  d.model->SetTrackExpanded(dip, true);  // rows 0..4, then the LEDs at row 5
  const int32_t pitch = d.model->Track(dip)->RowPitch();
  d.model->ScrollTracksTo(2);
  // Row 2 of the dip switch lands at 29; the LEDs follow its last row.
  EXPECT_TRUE(d.model->Track(dip)->Visible);
  EXPECT_EQ(d.model->Track(dip)->RowPosition, 29 - 2 * pitch);
  // Here sw is the track of the LEDs. They start at row 5, so with row 2 at the top they stand 5 -
  // 2 = 3 rows further down.
  EXPECT_EQ(d.model->Track(sw)->RowPosition, 29 + 3 * pitch);
  d.model->ScrollTracksTo(5);
  EXPECT_FALSE(d.model->Track(dip)->Visible);
  EXPECT_EQ(d.model->Track(sw)->RowPosition, 29);
  EXPECT_EQ(d.model->GetVerticalScrollMax(), 5);
}

}  // namespace
}  // namespace diagramtest
