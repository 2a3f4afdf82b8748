// Refused placements: the message of every result code of every placing
// operation, where it goes (status bar, error box), the frames around the
// offending objects and areas, and real refusals made with the mouse.

#include "tests/circuit/editor/EditorTestKit.h"

namespace editortest {
namespace {

using zelktest::Insert;

// The refusal texts by code, as the user reads them.
const char* const kTexts[35] = {
    nullptr,
    nullptr,
    "You can't position objects out of margins!",
    nullptr,
    "You can't position a wire over a component!",
    "You can't position a bus over a component!",
    "You can't position components one over the other!",
    "You can't position a wire across a component pin!",
    "You can't position a bus across a component pin!",
    "You can't position a wire across a wire (or bus) vertex!",
    "You can't position a bus across a wire or bus vertex!",
    "You can't connect a single wire to a \"bus\" pin!",
    "You can't connect a bus to a \"single wire\" pin!",
    "You can't connect a bus to a \"bus\" pin of different size!",
    "You can't connect directly a single wire to a bus!",
    "You can't connect directly a bus to a single wire!",
    "You can't connect directly two busses of different size!",
    "You can't connect directly two busses of different indexing!",
    "You can't connect two busses with different names!",
    "You can't connect two or more busses, by a bus splitter, with different names and aliases!",
    "You can connect an \"unsized\" bus only to a bus or to a \"bus\" pin!",
    "You can't connect directly two components. Please use wires (or busses)!",
    "You can't connect a normal pin to a bus!",
    "You can't connect a \"bus\" pin to a single wire!",
    "You can't connect a \"bus\" pin to a bus of different size!",
    "You can't position a wire over a wire!",
    "You can't position a bus over a wire!",
    "You can't position a wire over a bus!",
    "You can't position a bus over a bus!",
    "You can't position a component over a wire!",
    "You can't position a component over a bus!",
    "You can't connect another wire: the node is full!",
    "You can't connect another bus: the node is full!",
    "You can't connect a wire on a bus node!",
    "You can't connect a bus on a wire node!",
};

// One row ties an operation to the codes it explains and to the word its fallback messages use.
// Text box sizing has no row because it stays silent where these operations fall back, so a
// separate test covers it.
struct TOperationType {
  TPlacementOperation Code;
  const char* Word;
  // Codes expected to show their kTexts entry. Each one is used as an index into that table, so it
  // must lie in 2 to 34 and must not be 3, whose entry is null and can't be assigned to a
  // std::string.
  std::vector<int> WithText;
  // True where code 1 must leave the status bar empty instead of giving "Unknown error during
  // ...!".
  bool OneIsSilent;
};

// Paste and Move expect the same list, 2 and 4 to 34. Wire, Bus and Component expect only the
// codes listed for them, so code 5 has a text for Bus but gives "Unknown error during wire
// insertion!" for Wire.
const TOperationType kOperations[] = {
    {TPlacementOperation::Wire, "wire insertion", {2, 4, 7, 9, 11, 14, 25, 27, 31, 33}, true},
    {TPlacementOperation::Bus, "bus insertion", {2, 5, 8, 10, 12, 13, 15, 16, 17, 18, 20, 26, 28, 32, 34}, true},
    {TPlacementOperation::Component, "component insertion", {2, 6, 19, 21, 22, 23, 24, 29, 30}, false},
    {TPlacementOperation::Paste,
     "object paste",
     {2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
      19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34},
     false},
    {TPlacementOperation::Move,
     "object moving",
     {2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
      19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34},
     false},
};

// A result with the code numbered Code, as the database gives it back.
TPlacementResult Result(uint8_t code, TDigitComp* first = nullptr, TDigitComp* second = nullptr) {
  TPlacementResult r;
  r.Code = static_cast<TPlacementCode>(code);
  // At most two offenders are needed here; the third place stays null.
  r.Offenders = {first, second, nullptr};
  return r;
}

class EditorPlacementMessages : public TEditorFixture {
 protected:
  // Reports Code and answers what the user saw: the status text, the boxes
  // shown, and whether a frame was drawn.
  void Report(TPlacementOperation operation, uint8_t code, TDigitComp* first = nullptr) {
    // Wiping the status text, the recorded boxes and the frames first means that whatever is found
    // afterwards came from this report. Without it a silent code would seem to show the previous
    // code's message.
    Form().ShowStatusMessage("");
    Boxes().Boxes.clear();
    Ed().ClearHighlights();
    // The area is given in pixels as left, top, right, bottom. Only one offender is passed on, so
    // tests that need two call ReportPlacementResult themselves.
    Ed().ReportPlacementResult(operation, Result(code, first), {100, 100, 140, 130});
  }
  // Slots are numbered from 1 to 4, and a Left of -1 marks a slot with no frame.
  bool AnyHighlight() {
    for (int slot = 1; slot <= 4; ++slot)
      if (Ed().HighlightSlot(slot).Left != -1) return true;
    return false;
  }
};

TEST_F(EditorPlacementMessages, EveryCodeOfEveryOperationGetsItsTextOrItsFallback) {
  TDigitComp* gate = Insert(Db(), kindAnd2, {40, 40});
  ASSERT_TRUE(gate);
  for (const TOperationType& op : kOperations) {
    // The range runs past the end of kTexts on purpose: 35 and 36 have no text for any operation
    // and must reach the unknown-error fallback, while 37 is the exception code.
    for (int code = 1; code <= 37; ++code) {
      Report(op.Code, static_cast<uint8_t>(code), gate);
      // The list is consulted before the fallbacks. For Wire, code 4 gives its table text, code 1
      // gives nothing, code 3 gives the unknown error and code 37 the exception error.
      const bool withText = std::find(op.WithText.begin(), op.WithText.end(), code) != op.WithText.end();
      std::string expected;
      if (withText) {
        expected = kTexts[code];
      } else if (code == 37) {
        expected = std::string("Exception error during ") + op.Word + "!";
      } else if (code == 1 && op.OneIsSilent) {
        expected = "";
      } else {
        expected = std::string("Unknown error during ") + op.Word + "!";
      }
      EXPECT_EQ(Form().StatusMessage(), expected) << op.Word << " code " << code;
      // A frame must appear exactly when there is an explaining text. The gate is always passed as
      // offender, so a missing frame can't be put down to having no object to surround.
      EXPECT_EQ(AnyHighlight(), withText) << op.Word << " code " << code;
      // The fixture turns ErrorDialog off, so even the fallback errors have to stay in the status
      // bar.
      EXPECT_TRUE(Boxes().Boxes.empty()) << op.Word << " code " << code;
      Ed().ClearHighlights();
    }
  }
}

// Code 3 has a text here although it has none for the other operations, and codes 1 and 37 are
// silent instead of falling back to an error message.
TEST_F(EditorPlacementMessages, TextBoxSizingHasItsOwnTextsAndIsSilentOtherwise) {
  struct TCaseType {
    uint8_t Code;
    const char* Text;
  } cases[] = {
      {2, "You can't position a Text Box out of margins!"},
      {3, "Text Box dimensions too little!"},
      {6, "You can't position a Text Box over a component!"},
      {29, "You can't position a Text Box over a wire!"},
      {30, "You can't position a Text Box over a bus!"},
      {1, ""},
      {4, ""},
      {25, ""},
      {35, ""},
      {37, ""},
  };
  TDigitComp* gate = Insert(Db(), kindAnd2, {40, 40});
  for (const TCaseType& c : cases) {
    Report(TPlacementOperation::TextBox, c.Code, gate);
    EXPECT_EQ(Form().StatusMessage(), c.Text) << int(c.Code);
    EXPECT_TRUE(Boxes().Boxes.empty());
  }
}

TEST_F(EditorPlacementMessages, ErrorsGoToABoxWhenTheSettingAsksForIt) {
  Settings().ErrorDialog = true;
  Report(TPlacementOperation::Component, 37);
  // This has to be an ASSERT, since the next lines read the first element.
  ASSERT_EQ(Boxes().Boxes.size(), 1u);
  EXPECT_EQ(Boxes().Boxes[0].Text, "Exception error during component insertion!");
  // The mask keeps only the icon bits, so the choice of buttons doesn't affect the check.
  EXPECT_EQ(Boxes().Boxes[0].Flags & 0xF0u, unsigned(platform::MB_ICONERROR));
  // The box replaces the status message; Report had blanked the bar, so any text here would be a
  // second copy.
  EXPECT_EQ(Form().StatusMessage(), "");
  // Refusals with a text never open a box.
  Report(TPlacementOperation::Component, 6);
  // Report emptied the recorder first, so the box from code 37 is not counted again.
  EXPECT_TRUE(Boxes().Boxes.empty());
  EXPECT_EQ(Form().StatusMessage(), "You can't position components one over the other!");
  Settings().ErrorDialog = false;
  // With the setting off again, the same kind of fallback error returns to the status bar.
  Report(TPlacementOperation::Move, 36);
  EXPECT_TRUE(Boxes().Boxes.empty());
  EXPECT_EQ(Form().StatusMessage(), "Unknown error during object moving!");
}

TEST_F(EditorPlacementMessages, FramesGoAroundTheMarginTheAreaOrTheObjects) {
  TDigitComp* a = Insert(Db(), kindAnd2, {40, 40});
  TDigitComp* b = Insert(Db(), kindAnd2, {80, 40});
  ASSERT_TRUE(a && b);
  const TPixelRect m = Form().MarginRect();
  const TPixelRect area{100, 100, 140, 130};
  const TPixelRect boundsA = Ed().GridRectToPaintBox(a->Bounds);
  const TPixelRect boundsB = Ed().GridRectToPaintBox(b->Bounds);
  // One pixel wider on every side: {100, 100, 140, 130} becomes {99, 99, 141, 131}.
  const TPixelRect grown{area.Left - 1, area.Top - 1, area.Right + 1, area.Bottom + 1};
  // For code 2, Wire frames this grown margin alone, while Component and Paste frame the margin as
  // it is in slot 1 and the bare area in slot 2.
  const TPixelRect marginGrown{m.Left - 1, m.Top - 1, m.Right + 1, m.Bottom + 1};
  struct TCaseType {
    TPlacementOperation Operation;
    uint8_t Code;
    TPixelRect Slot1, Slot2, Slot3;
    THighlightTimer TimerKind;
  } cases[] = {
      {TPlacementOperation::Wire, 2, marginGrown, kNoHighlight, kNoHighlight, THighlightTimer::Brief},
      {TPlacementOperation::Wire, 4, kNoHighlight, boundsA, kNoHighlight, THighlightTimer::Brief},
      {TPlacementOperation::Bus, 18, kNoHighlight, boundsA, boundsB, THighlightTimer::Brief},
      {TPlacementOperation::Component, 2, m, area, kNoHighlight, THighlightTimer::Brief},
      {TPlacementOperation::Component, 6, grown, boundsA, kNoHighlight, THighlightTimer::Brief},
      {TPlacementOperation::Component, 19, grown, boundsA, boundsB, THighlightTimer::Brief},
      {TPlacementOperation::Paste, 2, m, area, kNoHighlight, THighlightTimer::BriefThenRepaint},
      {TPlacementOperation::Move, 18, grown, boundsA, boundsB, THighlightTimer::BriefThenRepaint},
      {TPlacementOperation::Move, 31, grown, boundsA, kNoHighlight, THighlightTimer::BriefThenRepaint},
      {TPlacementOperation::TextBox, 3, grown, kNoHighlight, kNoHighlight, THighlightTimer::BriefThenRepaint},
      {TPlacementOperation::TextBox, 30, grown, boundsA, kNoHighlight, THighlightTimer::Brief},
  };
  for (const TCaseType& c : cases) {
    Ed().ClearHighlights();
    // Both gates are passed for every case, so an empty slot 3 proves that the code itself decides
    // to frame one object only: 31 frames the first, 18 frames both.
    Ed().ReportPlacementResult(c.Operation, Result(c.Code, a, b), area);
    EXPECT_EQ(Ed().HighlightSlot(1), c.Slot1) << int(c.Operation) << " " << int(c.Code);
    EXPECT_EQ(Ed().HighlightSlot(2), c.Slot2) << int(c.Operation) << " " << int(c.Code);
    EXPECT_EQ(Ed().HighlightSlot(3), c.Slot3) << int(c.Operation) << " " << int(c.Code);
    EXPECT_TRUE(Form().HighlightTimerActive());
    EXPECT_EQ(Form().HighlightKind(), c.TimerKind) << int(c.Operation) << " " << int(c.Code);
  }
  // An unsized bus frames the refused end point.
  Ed().ClearHighlights();
  Ed().ChooseBusWidth(0);
  // The click gives the editor a wire end to frame. It relies on the highlights having been
  // cleared just before, because a press is ignored while frames are shown.
  Click({60, 100});
  Ed().ReportPlacementResult(TPlacementOperation::Bus, Result(20), {});
  const TPixelPoint end = Form().GridToPixel(Ed().WireEnd());
  // The area passed was empty, so the frame can only come from the wire end, four pixels to each
  // side: an end at (300, 200) gives {296, 196, 304, 204}.
  EXPECT_EQ(Ed().HighlightSlot(1), (TPixelRect{end.X - 4, end.Y - 4, end.X + 4, end.Y + 4}));
}

TEST_F(EditorPlacementMessages, RefusalsMadeWithTheMouseAreFramedForAWhile) {
  TDigitComp* gate = Insert(Db(), kindAnd2, {60, 60});
  ASSERT_TRUE(gate);
  // Any point well inside the bounds would overlap; the centre also lets the wire further down
  // cross the gate from top to bottom.
  const TGridPoint centre{(gate->Bounds.Left + gate->Bounds.Right) / 2, (gate->Bounds.Top + gate->Bounds.Bottom) / 2};
  // A second gate on the first.
  Ed().ChooseInsertKind(kindAnd2);
  Click(centre);
  EXPECT_EQ(Form().StatusMessage(), "You can't position components one over the other!");
  EXPECT_EQ(CountKind(kindAnd2), 1);
  EXPECT_EQ(Ed().HighlightSlot(2), Ed().GridRectToPaintBox(gate->Bounds));
  // Slot 1 frames the refused area. Only its presence is checked here; its exact place is covered
  // by the frames test.
  EXPECT_NE(Ed().HighlightSlot(1).Left, -1);
  EXPECT_TRUE(Form().HighlightTimerActive());
  EXPECT_TRUE(Ed().FeedbackDrawn());  // the outline comes back
  // While the frames are shown a press does nothing.
  Press({150, 150});
  Release({150, 150});
  EXPECT_EQ(CountKind(kindAnd2), 1);
  // The frames go when the timer runs out; then clicks work again.
  WaitHighlights();
  // WaitHighlights gives up after about half a second, so these checks also catch a timer that
  // never runs out.
  EXPECT_EQ(Ed().HighlightSlot(1).Left, -1);
  EXPECT_EQ(Ed().HighlightSlot(2).Left, -1);
  // The insertion tool is not chosen again: a refusal must leave it active.
  Click({150, 150});
  EXPECT_EQ(CountKind(kindAnd2), 2);
  // Out of the margins.
  Click({-20, 20});
  EXPECT_EQ(Form().StatusMessage(), "You can't position objects out of margins!");
  EXPECT_EQ(Ed().HighlightSlot(1), Form().MarginRect());
  // The wire's first click would be swallowed if these frames were still up.
  WaitHighlights();
  // A wire across the gate.
  Ed().ChooseInsertKind(kindWire);
  // The two clicks lie 10 grid units above and below the gate at the same X, so the straight
  // segment between them runs through its body while both ends are clear of it.
  Click({centre.X, gate->Bounds.Top - 10});
  Click({centre.X, gate->Bounds.Bottom + 10});
  EXPECT_EQ(CountKind(kindWire), 0);
  EXPECT_EQ(Form().StatusMessage(), "You can't position a wire over a component!");
  EXPECT_EQ(Ed().HighlightSlot(2), Ed().GridRectToPaintBox(gate->Bounds));
  // A refused segment must not end the drawing: the mode and the wire feedback remain, so the user
  // can pick another end point.
  EXPECT_EQ(Ed().Mode(), TEditorMode::WireDrawing);
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::Wire);
}

TEST_F(EditorPlacementMessages, FramesAreDrawnOnTheScreenAndGoneAfterwards) {
  TDigitComp* gate = Insert(Db(), kindAnd2, {60, 60});
  ASSERT_TRUE(gate);
  const QImage before = Screen();
  // No timer is started, so the frame lasts until ClearHighlights and the image comparisons don't
  // depend on timing.
  Ed().HighlightObject(gate, THighlightTimer::None);
  const QImage framed = Screen();
  EXPECT_NE(framed, before);
  // The frame stays through repaints.
  Form().RepaintCanvas();
  EXPECT_EQ(Screen(), framed);
  Ed().ClearHighlights();
  // The whole image must match the first one, so a leftover frame pixel or a gate damaged by the
  // erasing would fail.
  EXPECT_EQ(Screen(), before);
}

}  // namespace
}  // namespace editortest
