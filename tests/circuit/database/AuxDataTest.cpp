// Auxiliary records of the special components: allocation by kind, set-up
// for new, restored and pasted objects, the interrupt-timer table, the text
// box and timer edits with their undo, board windows and their events, and
// what a deletion keeps for its undo.

#include <gtest/gtest.h>

#include "tests/circuit/database/AuxTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;
using namespace auxtest;

// Each test gets a new host and a new, empty database bound to it, so log entries, window counts
// and undo entries never carry over from one test to the next.
class AuxData : public ::testing::Test {
 protected:
  AuxData() : db(host) {}
  TBoardHost host;
  // Must stay below host: members are destroyed in reverse order, and each board window still
  // owned by the database lowers the host's alive counter in its destructor.
  TCircuitDatabase db;
};

TEST_F(AuxData, RecordByKind) {
  struct TCaseType {
    int kind;
    size_t slots;  // 0: not a slot record
    const char* type;
  } cases[] = {
      {kindDip4, 9, "slots"},
      {kindDip4Bus, 9, "slots"},
      {kindDip8, 18, "slots"},
      {kindDip8Bus, 18, "slots"},
      {kindLed4, 5, "slots"},
      {kindLed4Bus, 5, "slots"},
      {kindLed8, 10, "slots"},
      {kindLed8Bus, 10, "slots"},
      {kindHex1, 5, "slots"},
      {kindHex1Bus, 5, "slots"},
      {kindLegacyHexDisplay, 5, "slots"},
      {kindHex2, 10, "slots"},
      {kindHex2Bus, 10, "slots"},
      {kindLegacyAdder, 24, "slots"},
      {kindTimer, 8, "timer"},
      {kindFSM, 35, "fsm"},
      {kindVEX8, 147, "board"},
      {kindTextBox, 0, "text"},
      {kindAnd2, 0, "none"},
      {kindBus, 0, "none"},
      {kindBusTap, 0, "none"},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.kind);
    // A bus is made from two end points, the other kinds from one position.
    auto made = c.kind == kindBus ? db.NewObject(c.kind, {0, 0}, {8, 0}) : db.NewObject(c.kind, {0, 0});
    TDigitComp& o = *made;
    TAuxRecord* r = db.NewAuxRecord(o);
    EXPECT_EQ(r, o.AuxData.get());
    // The slot cast comes last, after the specific accessors, so a record that has its own
    // accessor and is a slot record as well is reported under the more specific name. A kind
    // without a record gives null and reports "none".
    const std::string type = !r                              ? "none"
                             : TextBoxDataOf(o)              ? "text"
                             : IntTimerDataOf(o)             ? "timer"
                             : FSMBlockDataOf(o)             ? "fsm"
                             : BoardDataOf(o)                ? "board"
                             : dynamic_cast<TSlotRecord*>(r) ? "slots"
                                                             : "other";
    EXPECT_EQ(type, c.type);
    // The check hangs on the record's class and not on the expected name, so it also covers a
    // timer, state-machine or board record that derives from the slot record; the slot count in
    // the table then applies to it too.
    if (auto* s = dynamic_cast<TSlotRecord*>(r)) {
      EXPECT_EQ(s->Slots, std::vector<int32_t>(c.slots, 0));
    }
    // Also called for the kinds that got no record, so freeing has to accept an object whose
    // AuxData is already null.
    db.FreeAuxRecord(o);
    EXPECT_EQ(o.AuxData, nullptr);
  }
  auto madeBox = db.NewObject(kindTextBox, {0, 0});
  TDigitComp& box = *madeBox;
  db.NewAuxRecord(box);
  EXPECT_EQ(TextBoxDataOf(box)->Text, "");
  EXPECT_EQ(TextBoxDataOf(box)->ArrowTarget, 0);
}

// The values count tenths of a microsecond: 100 is shown as 10 µS and 10000 as 1 mS. Rows 0 to 44
// are five decades of nine steps each, and row 45 is the single 1 S entry.
TEST_F(AuxData, InterruptTimerTable) {
  struct TCaseType {
    int row;
    int32_t value;
    const char* caption;
  } cases[] = {
      {0, 100, "  10 \xC2\xB5S"}, {8, 900, "  90 \xC2\xB5S"}, {9, 1000, " 100 \xC2\xB5S"}, {17, 9000, " 900 \xC2\xB5S"},
      {18, 10000, "   1 mS"},     {26, 90000, "   9 mS"},     {27, 100000, "  10 mS"},     {36, 1000000, " 100 mS"},
      {44, 9000000, " 900 mS"},   {45, 10000000, "   1 S"},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row);
    EXPECT_EQ(IntTimerTable[static_cast<size_t>(c.row)].Value, c.value) << c.row;
    EXPECT_STREQ(IntTimerTable[static_cast<size_t>(c.row)].Caption, c.caption) << c.row;
    // The lookup is the inverse of the table: the value of a row must lead back to that same row.
    EXPECT_EQ(IntTimerRowOf(c.value), c.row);
  }
  // Every caption is the value in the unit of its row, four characters wide.
  for (int row = 0; row < kIntTimerRowCount; ++row) {
    const int32_t v = IntTimerTable[static_cast<size_t>(row)].Value;
    // Rows 0 to 17 are in microseconds, so 9000 / 10 gives 900 in row 17. Rows 18 to 44 are in
    // milliseconds, so 1000000 / 10000 gives 100 in row 36. The last row shows 1 for one second.
    const int32_t shown = row < 18 ? v / 10 : row < 45 ? v / 10000 : 1;
    std::string number = std::to_string(shown);
    // The shown number has at most three digits, so the unsigned subtraction cannot wrap. For 10
    // it inserts two blanks.
    number.insert(0, 4 - number.size(), ' ');
    // Compares only the four-character number and the blank after it. The unit is left to the
    // sampled rows above.
    EXPECT_EQ(std::string(IntTimerTable[static_cast<size_t>(row)].Caption).substr(0, 5), number + " ") << row;
    // Values rise strictly from row to row, so none occurs twice and the lookup by value has one
    // answer. Row 0 has no predecessor to compare with.
    if (row > 0) {
      EXPECT_GT(v, IntTimerTable[static_cast<size_t>(row - 1)].Value);
    }
  }
  // There is no rounding to the nearest row: 12345 lies above the 10000 of row 18 but is no entry
  // itself, so the lookup reports -1.
  EXPECT_EQ(IntTimerRowOf(12345), -1);
}

TEST_F(AuxData, TimerSetUpByMode) {
  TDigitComp* fresh = AddComponent(db, kindTimer, {10, 20});
  EXPECT_EQ(SetupIntTimerRecord(db, fresh, nullptr, TAuxSetup::Place), TPlacementCode::Done);
  EXPECT_EQ(fresh->Name, "Timer");
  // The default period of 10000 is the 1 mS row of the interrupt-timer table.
  EXPECT_EQ(IntTimerDataOf(*fresh)->Period(), 10000);
  EXPECT_EQ(IntTimerDataOf(*fresh)->Counter(), 0);

  TDigitComp* named = AddComponent(db, kindTimer, {60, 20});
  // A label that is already there wins over the default "Timer".
  named->Name = "Tick";
  EXPECT_EQ(SetupIntTimerRecord(db, named, nullptr, TAuxSetup::Place), TPlacementCode::Done);
  EXPECT_EQ(named->Name, "Tick");

  // A copy takes counter, period and name of its source.
  IntTimerDataOf(*named)->Period() = 500;
  // Both numbers differ from the defaults of 10000 and 0, so a copy that was merely set up as new
  // would show.
  IntTimerDataOf(*named)->Counter() = 7;
  auto copy = db.NewObject(kindTimer, {0, 0});
  EXPECT_EQ(SetupIntTimerRecord(db, copy.get(), named, TAuxSetup::Paste), TPlacementCode::Done);
  EXPECT_EQ(copy->Name, "Tick");
  EXPECT_EQ(IntTimerDataOf(*copy)->Period(), 500);
  EXPECT_EQ(IntTimerDataOf(*copy)->Counter(), 7);

  // Back from a deletion the record in place stays as it is.
  TIntTimerData* kept = IntTimerDataOf(*named);
  EXPECT_EQ(SetupIntTimerRecord(db, named, nullptr, TAuxSetup::Restore), TPlacementCode::Done);
  // Compares the pointers, not the contents: Restore must not allocate again, or the period and
  // counter kept through the deletion would be lost.
  EXPECT_EQ(IntTimerDataOf(*named), kept);

  EXPECT_EQ(SetupIntTimerRecord(db, nullptr, nullptr, TAuxSetup::Place), TPlacementCode::Failed);
  // The number 3 is cast to a mode the set-up does not know. It must be refused and not treated as
  // one of the three modes used above.
  EXPECT_EQ(SetupIntTimerRecord(db, fresh, nullptr, static_cast<TAuxSetup>(3)), TPlacementCode::Failed);
}

TEST_F(AuxData, TextBoxSetUpTakesTheSettingsAndCopiesWithoutArrow) {
  // These four settings come from the host's options. The colours, border, opacity, font height
  // and margin checked below are set without any option being changed here.
  host.MutableOptions().DefBoxText = "Note";
  host.MutableOptions().DefShadowed = true;
  host.MutableOptions().DefTextAlign = 2;
  host.MutableOptions().DefArrowProperties = 5;
  TDigitComp* box = AddComponent(db, kindTextBox, {10, 40});
  // Asserted, since the lines below read the record that this call creates.
  ASSERT_EQ(SetupTextBoxRecord(db, box, nullptr, TAuxSetup::Place), TPlacementCode::Done);
  const TTextBoxData* t = TextBoxDataOf(*box);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Text, "Note");
  EXPECT_TRUE(t->Bordered);
  EXPECT_TRUE(t->Opaque);
  EXPECT_TRUE(t->Shadowed);
  EXPECT_EQ(t->BackgroundColor, 0x00FFFFD4u);
  EXPECT_EQ(t->BorderColor, 0x00780000u);
  EXPECT_EQ(t->FontHeightIndex, 1);
  EXPECT_EQ(t->TextMargin, 2);
  EXPECT_EQ(t->TextAlign, 2);
  EXPECT_EQ(t->ArrowProperties, 5);
  EXPECT_EQ(t->ArrowTarget, 0);

  // The target is the ID of another object, and 0 means no arrow. A non-zero value is planted here
  // so that the paste can be seen to drop it, while Bold and the arrow properties come across.
  TextBoxDataOf(*box)->ArrowTarget = 0x1234;
  TextBoxDataOf(*box)->Bold = true;
  auto pasted = db.NewObject(kindTextBox, {0, 0});
  ASSERT_EQ(SetupTextBoxRecord(db, pasted.get(), box, TAuxSetup::Paste), TPlacementCode::Done);
  const TTextBoxData* p = TextBoxDataOf(*pasted);
  EXPECT_EQ(p->Text, "Note");
  EXPECT_TRUE(p->Bold);
  EXPECT_EQ(p->ArrowProperties, 5);
  EXPECT_EQ(p->ArrowTarget, 0);
  // The copy needs a record of its own; with a shared one, an edit of either box would change
  // both.
  EXPECT_NE(p, TextBoxDataOf(*box));
}

TEST_F(AuxData, SlotRecordsAreZeroFilledAndKeptOnRestore) {
  struct TCaseType {
    int kind;
    size_t slots;
  } cases[] = {
      {kindHex1, 5}, {kindHex2Bus, 10}, {kindLed4, 5},         {kindLed8Bus, 10},
      {kindDip4, 9}, {kindDip8, 18},    {kindLegacyAdder, 24},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.kind);
    auto o = db.NewObject(c.kind, {0, 0});
    ASSERT_EQ(db.AttachAuxData(*o, TAuxSetup::Place, nullptr, nullptr), TPlacementCode::Done);
    auto* s = dynamic_cast<TSlotRecord*>(o->AuxData.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Slots, std::vector<int32_t>(c.slots, 0));
    // A marker that tells the old record from a new, zero-filled one. Index 1 exists for each kind
    // in the table, the smallest record having five slots.
    s->Slots[1] = 42;
    EXPECT_EQ(db.AttachAuxData(*o, TAuxSetup::Restore, nullptr, nullptr), TPlacementCode::Done);
    EXPECT_EQ(dynamic_cast<TSlotRecord*>(o->AuxData.get())->Slots[1], 42);
    // Paste gets no source here, so the slots start from zero again and the marker 42 must be
    // gone.
    EXPECT_EQ(db.AttachAuxData(*o, TAuxSetup::Paste, nullptr, nullptr), TPlacementCode::Done);
    EXPECT_EQ(dynamic_cast<TSlotRecord*>(o->AuxData.get())->Slots[1], 0);
    EXPECT_EQ(db.AttachAuxData(*o, static_cast<TAuxSetup>(5), nullptr, nullptr), TPlacementCode::Failed);
    EXPECT_EQ(SetupSlotRecord(db, nullptr, TAuxSetup::Place), TPlacementCode::Failed);
  }
}

TEST_F(AuxData, NewBoardGetsWindowEmptyFirmwareAndLabel) {
  TDigitComp* board = AddComponent(db, kindVEX8, {100, 200});
  board->Name = "CPU";
  ASSERT_EQ(SetupBoardRecord(db, board, TAuxSetup::Place, nullptr), TPlacementCode::Done);
  TRecordingBoardWindow* w = WindowOf(*board);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ComponentID, board->ID);
  // Placing a board replaces even a label set beforehand, unlike the timer, which keeps its own.
  // Paste and Restore leave the board's label alone.
  EXPECT_EQ(board->Name, "<a label>");
  ASSERT_NE(board->Firmware, nullptr);
  EXPECT_EQ(board->Firmware->FileName, "");
  EXPECT_EQ(board->Firmware->Size, 0);
  EXPECT_TRUE(board->Firmware->Contents.empty());
  EXPECT_EQ(board->Firmware->Placement, host.defaultPlacement);
  EXPECT_EQ(w->Placement, host.defaultPlacement);
  // With empty firmware nothing is assembled, which is also why the log below has no
  // "LoadFirmware" entry.
  EXPECT_EQ(w->Loads, 0);
  // The whole log is compared, so the order counts: the window learns its component ID first, then
  // its placement, and gets its caption last, once the label is settled. The empty brackets are
  // the empty file name.
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"SetComponentID", "RestoreWindowsPlacement", "UpdateCaption <a label> []"}));
}

TEST_F(AuxData, PastedBoardOwnsACopyOfTheFirmwareAndAssemblesIt) {
  TVEX8FirmWare source;
  source.FileName = "blink.vx8";
  source.FileDate = 45000.5;
  source.Contents = Bytes("      JP START\r\nSTART: NOP\r\n      JP START\r\n");
  source.Size = static_cast<int32_t>(source.Contents.size());
  // Differs from the host's default placement, so the check further down can tell whether the
  // source's placement was wrongly carried over.
  source.Placement.Windows[2] = {1, 2, 3, 4, true};

  auto pasted = db.NewObject(kindVEX8, {0, 0});
  pasted->Name = "Board1";
  ASSERT_EQ(SetupBoardRecord(db, pasted.get(), TAuxSetup::Paste, &source), TPlacementCode::Done);
  // The source is overwritten after the set-up. The pasted board must still hold the old text,
  // which shows that it has a copy of the bytes and no reference to them.
  source.Contents.assign(3, 'x');
  EXPECT_EQ(pasted->Firmware->FileName, "blink.vx8");
  EXPECT_EQ(pasted->Firmware->FileDate, 45000.5);
  EXPECT_EQ(pasted->Name, "Board1");
  EXPECT_EQ(std::string(pasted->Firmware->Contents.begin(), pasted->Firmware->Contents.end()).substr(0, 14),
            "      JP START");
  // Pasted boards start from the default window places.
  EXPECT_EQ(pasted->Firmware->Placement, host.defaultPlacement);
  TRecordingBoardWindow* w = WindowOf(*pasted);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Loaded);
  // One instruction for each source line: JP, NOP and JP. The recording window really assembles
  // the text, so the count depends on the contents having arrived intact.
  EXPECT_EQ(w->Instructions, 3);
  EXPECT_EQ(w->Caption, "Board1 [blink.vx8]");
}

TEST_F(AuxData, FailedBoardSetUpLeavesNothingBehind) {
  TDigitComp* board = AddComponent(db, kindVEX8, {100, 200});
  // Makes the next window throw when its placement is restored, which is after it was created and
  // told its ID. The set-up has to turn the exception into Failed and give back window, record and
  // firmware.
  host.failNextRestore = true;
  EXPECT_EQ(SetupBoardRecord(db, board, TAuxSetup::Place, nullptr), TPlacementCode::Failed);
  EXPECT_EQ(board->AuxData, nullptr);
  EXPECT_EQ(board->Firmware, nullptr);
  EXPECT_EQ(host.alive, 0);
  // The host clears its failure flag when it creates a window, so this call is refused for its
  // unknown mode and the next one for the null board, not for a failing window.
  EXPECT_EQ(SetupBoardRecord(db, board, static_cast<TAuxSetup>(4), nullptr), TPlacementCode::Failed);
  EXPECT_EQ(SetupBoardRecord(db, nullptr, TAuxSetup::Place, nullptr), TPlacementCode::Failed);
}

TEST_F(AuxData, BoardWithoutUserInterfaceHasNoWindow) {
  // This host does not offer recording windows as TBoardHost does. It is declared before the
  // database that refers to it, so it outlives it.
  TRecordingCircuitHost plain;
  TCircuitDatabase headless(plain);
  TDigitComp* board = AddComponent(headless, kindVEX8, {100, 200});
  ASSERT_EQ(SetupBoardRecord(headless, board, TAuxSetup::Place, nullptr), TPlacementCode::Done);
  // The record exists even without a window, so code that works on boards has to test the window
  // separately. Loading firmware then reports false.
  ASSERT_NE(BoardDataOf(*board), nullptr);
  EXPECT_EQ(BoardWindowOf(*board), nullptr);
  EXPECT_FALSE(AssemblyLoadVEX8FirmWare(headless, *board));
}

TEST_F(AuxData, BoardWindowEvents) {
  TDigitComp* a = AddComponent(db, kindVEX8, {100, 200});
  TDigitComp* b = AddComponent(db, kindVEX8, {300, 200});
  TDigitComp* c = AddComponent(db, kindVEX8, {500, 200});
  for (TDigitComp* o : {a, b, c}) ASSERT_EQ(SetupBoardRecord(db, o, TAuxSetup::Place, nullptr), TPlacementCode::Done);
  // A view option changed in one window reaches every other board.
  WindowOf(*b)->OnViewOption(*WindowOf(*b), TBoardViewOption::CodeExtended);
  EXPECT_EQ(WindowOf(*a)->ViewOptions, std::vector<TBoardViewOption>{TBoardViewOption::CodeExtended});
  EXPECT_TRUE(WindowOf(*b)->ViewOptions.empty());
  EXPECT_EQ(WindowOf(*c)->ViewOptions, std::vector<TBoardViewOption>{TBoardViewOption::CodeExtended});

  std::vector<int64_t> steps;
  WindowOf(*c)->OnStepRequest(*WindowOf(*c), c->ID);  // unassigned event: nothing happens
  // Assigned only after the windows were set up. The window's step event must therefore look up
  // the database's handler at the time of the call; a copy taken during set-up would still be
  // empty.
  db.Events().OnBoardStep = [&](TCircuitDatabase&, int64_t id) { steps.push_back(id); };
  WindowOf(*c)->OnStepRequest(*WindowOf(*c), c->ID);
  EXPECT_EQ(steps, std::vector<int64_t>{c->ID});
}

TEST_F(AuxData, RecordsAreFreedWithTheirObjects) {
  TDigitComp* board = AddComponent(db, kindVEX8, {100, 200});
  ASSERT_EQ(SetupBoardRecord(db, board, TAuxSetup::Place, nullptr), TPlacementCode::Done);
  TDigitComp* timer = AddComponent(db, kindTimer, {10, 20});
  ASSERT_EQ(SetupIntTimerRecord(db, timer, nullptr, TAuxSetup::Place), TPlacementCode::Done);
  // Counts live board windows only, so the timer adds nothing to it.
  EXPECT_EQ(host.alive, 1);
  // Extraction hands ownership to the caller, and disposing of the object then takes the record
  // and its window along.
  auto taken = db.ExtractItem(board);
  db.DisposeItem(taken);
  EXPECT_EQ(host.alive, 0);
  ASSERT_EQ(SetupBoardRecord(db, AddComponent(db, kindVEX8, {300, 200}), TAuxSetup::Place, nullptr),
            TPlacementCode::Done);
  // Clearing must free the records of objects still in the database, here a second board and the
  // timer.
  db.Clear();
  EXPECT_EQ(host.alive, 0);
}

// What a deletion keeps: the board's window closes, plain records stay with
// the object, and the undo's set-up brings the object back as it was.
TEST_F(AuxData, DetachKeepsWhatTheUndoNeeds) {
  TDigitComp* timer = AddComponent(db, kindTimer, {10, 20});
  TDigitComp* box = AddComponent(db, kindTextBox, {10, 60});
  TDigitComp* leds = AddComponent(db, kindLed8, {60, 20});
  TDigitComp* board = AddComponent(db, kindVEX8, {100, 200});
  for (TDigitComp* o : {timer, box, leds, board})
    ASSERT_EQ(db.AttachAuxData(*o, TAuxSetup::Place, nullptr, nullptr), TPlacementCode::Done);
  IntTimerDataOf(*timer)->Period() = 700;
  TextBoxDataOf(*box)->Text = "keep me";
  TextBoxDataOf(*box)->ArrowTarget = timer->ID;
  dynamic_cast<TSlotRecord*>(leds->AuxData.get())->Slots[3] = 9;
  // Set after the set-up, because placing a board would have overwritten the label.
  board->Name = "CPU";
  const std::string before = dbtest::Dump(db);

  std::vector<std::unique_ptr<TDigitComp>> held;
  for (TDigitComp* o : {timer, box, leds, board}) {
    // A new pointer for each object; none of these four kinds hands a stream over, so it stays
    // null.
    std::unique_ptr<TFSMstream> file;
    db.DetachComponentAuxData(*o, file);
    EXPECT_EQ(file, nullptr);
    held.push_back(db.ExtractItem(o));
  }
  // The window is gone while the board object is still held, together with its record. The
  // firmware stays on the object, so Restore can build the window again from it.
  EXPECT_EQ(host.alive, 0);
  EXPECT_EQ(held[3]->AuxData, nullptr);
  ASSERT_NE(held[3]->Firmware, nullptr);

  for (auto& o : held) {
    // Moving the pointer back in does not move the object itself, so the raw pointers taken at the
    // start, such as board below, stay valid. The object is in the database again before its
    // record is set up.
    TDigitComp* back = db.AddItem(std::move(o));
    ASSERT_EQ(db.AttachAuxData(*back, TAuxSetup::Restore, nullptr, nullptr), TPlacementCode::Done);
  }
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_EQ(host.alive, 1);
  // Restore keeps the label "CPU", where Place would have put "<a label>". The firmware still has
  // no file name.
  EXPECT_EQ(WindowOf(*board)->Caption, "CPU []");
}

// --- Text box and timer edits ---------------------------------------------------------

class TextBoxEdits : public AuxData {
 protected:
  void SetUp() override {
    box = AddComponent(db, kindTextBox, {20, 40});
    // For a text box P1 is the lower left corner and P2 holds width and height: (20, 40) with (30,
    // 10) covers 20 to 50 across and 30 to 40 down. The bounds do not follow a direct change of
    // P2, hence the update on the next line.
    box->P2 = {30, 10};
    db.UpdateBoundingRect(*box);
    ASSERT_EQ(SetupTextBoxRecord(db, box, nullptr, TAuxSetup::Place), TPlacementCode::Done);
    gate = AddComponent(db, kindAnd2, {100, 40});
    wire = AddSegment(db, kindWire, {10, 100}, {60, 100});
    bus = AddSegment(db, kindBus, {10, 140}, {60, 140});
  }
  TDigitComp* box = nullptr;
  TDigitComp* gate = nullptr;
  TDigitComp* wire = nullptr;
  TDigitComp* bus = nullptr;
  // The allowed area as left, top, right and bottom; a box may not reach below 0 or past 400
  // across.
  const TGridRect area{0, 0, 400, 300};
};

TEST_F(TextBoxEdits, ResizeChecks) {
  ASSERT_EQ(box->Bounds, (TGridRect{20, 30, 50, 40}));
  struct TCaseType {
    TGridRect rect;
    TPlacementCode result;
    const char* blocking;
  } cases[] = {
      {{20, 30, 70, 45}, TPlacementCode::Done, ""},
      {{-1, 30, 70, 45}, TPlacementCode::OutsideMargins, ""},
      {{20, 30, 401, 45}, TPlacementCode::OutsideMargins, ""},
      {{20, 30, 21, 45}, TPlacementCode::TextBoxTooSmall, ""},
      {{20, 30, 70, 31}, TPlacementCode::TextBoxTooSmall, ""},
      {{20, 30, 98, 45}, TPlacementCode::Done, ""},  // touches the gate's outline only
      {{20, 30, 110, 45}, TPlacementCode::ComponentOverlap, "gate"},
      {{20, 30, 70, 100}, TPlacementCode::Done, ""},  // touches the wire only
      {{20, 30, 70, 110}, TPlacementCode::ComponentOverWire, "wire"},
      {{20, 130, 70, 150}, TPlacementCode::ComponentOverBus, "bus"},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(int(PlacementCodeNumber(c.result)));
    // The box itself must not count as an obstacle: the first case covers its whole present place
    // and is still Done.
    const TPlacementResult r = db.CheckTextBoxResize(box, c.rect, area);
    EXPECT_EQ(r.Code, c.result);
    // The first offender is the object that blocks. It is null when nothing does, which gives the
    // empty name in the table.
    const TDigitComp* blocking = r.Offenders[0];
    const std::string name = blocking == gate ? "gate" : blocking == wire ? "wire" : blocking == bus ? "bus" : "";
    EXPECT_EQ(name, c.blocking);
  }
}

TEST_F(TextBoxEdits, ResizeAndUndo) {
  const std::string before = dbtest::Dump(db);
  // A refused resize changes nothing and must not leave an undo entry either.
  EXPECT_EQ(db.ResizeTextBox(box, {20, 30, 110, 45}, area).Code, TPlacementCode::ComponentOverlap);
  EXPECT_TRUE(db.UndoListIsEmpty());
  ASSERT_EQ(db.ResizeTextBox(box, {15, 20, 75, 45}, area).Code, TPlacementCode::Done);
  // Worked back from the rectangle: left 15 and bottom 45 give P1, width 75 - 15 = 60 and height
  // 45 - 20 = 25 give P2.
  EXPECT_EQ(box->P1, (TGridPoint{15, 45}));
  EXPECT_EQ(box->P2, (TGridPoint{60, 25}));
  EXPECT_EQ(box->Bounds, (TGridRect{15, 20, 75, 45}));
  // The point lies inside the new bounds only, the old ones ending at (50, 40), so it is found
  // only if the lookup index was moved along with the box.
  EXPECT_EQ(db.ComponentAtPoint({70, 44}), box);
  EXPECT_TRUE(db.LookupIndexConsistent());
  EXPECT_TRUE(db.Modified());
  db.Undo();
  EXPECT_TRUE(box->Selected);
  // Undo leaves the box selected, which it was not when the first dump was taken. The object's
  // flag and the selection list are both reset before the dumps are compared.
  box->Selected = false;
  db.ClearSelection();
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_TRUE(db.LookupIndexConsistent());
}

TEST_F(TextBoxEdits, ArrowSetClearAndUndo) {
  TextBoxDataOf(*box)->ArrowProperties = 3;
  const std::string before = dbtest::Dump(db);
  EXPECT_FALSE(db.SetTextBoxArrow({300, 250}, box));  // nothing there
  EXPECT_TRUE(db.UndoListIsEmpty());

  // The point falls on the gate, and the arrow stores the gate's ID, not the point.
  ASSERT_TRUE(db.SetTextBoxArrow({104, 38}, box));
  EXPECT_EQ(TextBoxDataOf(*box)->ArrowTarget, gate->ID);
  const std::string pointing = dbtest::Dump(db);
  // Pointing at the text box itself records an entry and clears the arrow.
  ASSERT_TRUE(db.SetTextBoxArrow({25, 35}, box));
  EXPECT_EQ(TextBoxDataOf(*box)->ArrowTarget, 0);
  // Setting the arrow and clearing it by pointing at the box are two entries, so one undo goes
  // back to the arrow on the gate.
  EXPECT_EQ(db.UndoJournal().size(), 2u);
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), pointing);

  ASSERT_TRUE(db.ClearTextBoxArrow(box));
  EXPECT_EQ(TextBoxDataOf(*box)->ArrowTarget, 0);
  // A gate and a null pointer are refused without an entry; otherwise the next undo would take
  // back something other than the clearing of the arrow.
  EXPECT_FALSE(db.ClearTextBoxArrow(gate));
  EXPECT_FALSE(db.ClearTextBoxArrow(nullptr));
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), pointing);
  db.Undo();
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_TRUE(db.UndoListIsEmpty());
}

TEST_F(TextBoxEdits, UpdateAndUndo) {
  TextBoxDataOf(*box)->Text = "old text";
  const std::string before = dbtest::Dump(db);
  TTextBoxData changed = *TextBoxDataOf(*box);
  changed.Text = "new text";
  changed.FontNameIndex = 2;
  db.UpdateTextBox(box, changed);
  EXPECT_EQ(TextBoxDataOf(*box)->Text, "new text");
  EXPECT_EQ(TextBoxDataOf(*box)->FontNameIndex, 2);
  // Changes the caller's record after the update, to show that the box holds its own copy of the
  // text.
  changed.Text = "not shared";
  EXPECT_EQ(TextBoxDataOf(*box)->Text, "new text");
  db.Undo();
  EXPECT_TRUE(box->Selected);
  db.ClearSelection();
  box->Selected = false;
  EXPECT_EQ(dbtest::Dump(db), before);
}

TEST_F(AuxData, TimerUpdateAndUndo) {
  TDigitComp* timer = AddComponent(db, kindTimer, {10, 20});
  ASSERT_EQ(SetupIntTimerRecord(db, timer, nullptr, TAuxSetup::Place), TPlacementCode::Done);
  // Start from an unmodified circuit, so that the check below speaks only of the update that
  // changes nothing.
  db.SetModified(false);
  const std::string before = dbtest::Dump(db);
  TIntTimerData same;
  same.Period() = 10000;
  same.Counter() = 99;  // only the period counts
  EXPECT_FALSE(db.UpdateIntTimer(timer, "Timer", same));
  EXPECT_TRUE(db.UndoListIsEmpty());
  EXPECT_FALSE(db.Modified());
  // A period the dialog never lets through is refused.
  for (int32_t bad : {1, 0, -5, kMaxIntTimerPeriod + 1}) {
    TIntTimerData wrong;
    wrong.Period() = bad;
    // The label is the present one, so only the period can decide. Values around zero and one step
    // past the maximum are tried.
    EXPECT_FALSE(db.UpdateIntTimer(timer, "Timer", wrong)) << bad;
  }
  EXPECT_TRUE(db.UndoListIsEmpty());
  // Only the case of the label differs: that is a rename, undone on its own.
  EXPECT_TRUE(db.UpdateIntTimer(timer, "TIMER", same));
  EXPECT_EQ(timer->Name, "TIMER");
  db.Undo();
  EXPECT_EQ(timer->Name, "Timer");
  db.SetModified(false);
  db.ClearSelection();
  timer->Selected = false;

  // The rename and the period change are made in two calls and give two undo entries, which the
  // undos below take back one at a time.
  EXPECT_TRUE(db.UpdateIntTimer(timer, "Clock", same));
  TIntTimerData faster;
  faster.Period() = 500;
  EXPECT_TRUE(db.UpdateIntTimer(timer, "Clock", faster));
  EXPECT_EQ(IntTimerDataOf(*timer)->Period(), 500);
  // The counter passed in is ignored: the 99 given along with both renames never reached the
  // timer.
  EXPECT_EQ(IntTimerDataOf(*timer)->Counter(), 0);
  EXPECT_TRUE(db.Modified());
  std::string caption;
  db.GetUndoCaption(caption);
  EXPECT_EQ(caption, "Undo Interrupt Timer Changes|Undo Interrupt Timer Changes");
  db.Undo();
  EXPECT_EQ(timer->Name, "Clock");
  EXPECT_EQ(IntTimerDataOf(*timer)->Period(), 10000);
  db.Undo();
  EXPECT_TRUE(timer->Selected);
  // Both undos select the timer, but the list must hold it once.
  EXPECT_EQ(db.SelectionList(), std::vector<TDigitComp*>{timer});
  db.ClearSelection();
  timer->Selected = false;
  EXPECT_EQ(dbtest::Dump(db), before);
  EXPECT_FALSE(db.UpdateIntTimer(nullptr, "x", faster));
}

}  // namespace
