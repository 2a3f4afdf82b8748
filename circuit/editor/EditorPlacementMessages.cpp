// What the user is told when the database refuses to place something: the
// text of the broken rule in the status bar with the offending objects and
// areas framed for a while; exceptions and unexpected results through the
// editor's error report.

#include <QApplication>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

namespace {

// Texts of the refusal codes 2..34 (index = code); code 3 belongs to the
// text box.
const char* const kRefusalTexts[35] = {
    nullptr,
    nullptr,
    "You can't position objects out of margins!",
    "Text Box dimensions too little!",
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

// ExceptionText and FallbackText index this by the operation's numeric value, so the order has to
// follow the order of the enumerators. Each entry is fitted into a sentence, as in "Exception
// error during object paste!".
const char* const kOperationWords[] = {"wire insertion", "bus insertion", "component insertion",
                                       "object paste",   "object moving", "text box sizing"};

// Tells whether a refusal code has a wording that fits the operation. The lists differ because
// many texts name what is being placed: 4 speaks of placing a wire and passes for Wire, while Bus
// has 5 in its place. PlacementText relies on this check to keep its table index within 2..34, so
// a number added to a list here also needs an entry in kRefusalTexts.
bool CodeHasText(TPlacementOperation operation, uint8_t code) {
  switch (operation) {
    case TPlacementOperation::Wire:
      for (uint8_t c : {2, 4, 7, 9, 11, 14, 25, 27, 31, 33})
        if (c == code) return true;
      return false;
    case TPlacementOperation::Bus:
      for (uint8_t c : {2, 5, 8, 10, 12, 13, 15, 16, 17, 18, 20, 26, 28, 32, 34})
        if (c == code) return true;
      return false;
    case TPlacementOperation::Component:
      for (uint8_t c : {2, 6, 19, 21, 22, 23, 24, 29, 30})
        if (c == code) return true;
      return false;
    case TPlacementOperation::Paste:
    case TPlacementOperation::Move:
      // Paste and move accept the texts about wires, busses and components alike, so the whole
      // table applies except 3, which is worded for the text box.
      return code == 2 || (code >= 4 && code <= 34);
    case TPlacementOperation::TextBox:
      return code == 2 || code == 3 || code == 6 || code == 29 || code == 30;
    default:
      return false;
  }
}

}  // namespace

// Returns the sentence for a refusal, or an empty string when the operation has none for that
// code. ReportPlacementResult branches on that emptiness, so an empty result means "not an
// ordinary refusal" there.
std::string TEditor::PlacementText(TPlacementOperation operation, TPlacementCode placementCode) {
  // The texts are tables by number.
  const uint8_t code = PlacementCodeNumber(placementCode);
  // Has to come before the table lookup: entries 0 and 1 are null, from which a std::string must
  // not be built, and a number above 34 would read past the end of the array.
  if (!CodeHasText(operation, code)) return {};
  // The text box shares its numbers with other refusals but needs its own subject: for 29 the
  // table says "a component over a wire", while here it becomes "a Text Box over a wire".
  if (operation == TPlacementOperation::TextBox) {
    switch (code) {
      case 2:
        return "You can't position a Text Box out of margins!";
      case 3:
        return "Text Box dimensions too little!";
      case 6:
        return "You can't position a Text Box over a component!";
      case 29:
        return "You can't position a Text Box over a wire!";
      case 30:
        return "You can't position a Text Box over a bus!";
      default:
        return {};
    }
  }
  return kRefusalTexts[code];
}

std::string TEditor::ExceptionText(TPlacementOperation operation) {
  // Values above Move give an empty string, which also keeps the index below inside
  // kOperationWords.
  if (operation > TPlacementOperation::Move) return {};
  return std::string("Exception error during ") + kOperationWords[static_cast<size_t>(operation)] + "!";
}

// Words a result that is neither a known refusal nor Failed; it has the same limit at Move as
// ExceptionText.
std::string TEditor::FallbackText(TPlacementOperation operation) {
  if (operation > TPlacementOperation::Move) return {};
  return std::string("Unknown error during ") + kOperationWords[static_cast<size_t>(operation)] + "!";
}

// The beep and the display are separate settings: the beep can go with either display, but the
// text appears in the message box or in the status bar, not in both.
void TEditor::ReportEditorError(const std::string& text) {
  if (form_.Settings().UseAcousticMessage) form_.Host().Beep();
  if (form_.Settings().ErrorDialog) {
    form_.Host().MessageBox(text, "Digital Circuit Simulator", platform::MB_OK | platform::MB_ICONERROR);
  } else {
    form_.ShowStatusMessage(text);
  }
}

// Picks the message and the frames for one placement result. For operations other than the text
// box, a refusal with a text goes to the status bar and its cause is framed; without a text,
// Failed leads to the exception report and other codes to the fallback. Wire and Bus make no use
// of area; the other operations frame it along with the offenders.
void TEditor::ReportPlacementResult(TPlacementOperation operation, const TPlacementResult& result,
                                    const TPixelRect& area) {
  const TPlacementCode code = result.Code;
  const auto [first, second, third] = result.Offenders;
  // Success has to leave here, because further down a code without a text counts as an unexpected
  // result.
  if (code == TPlacementCode::Done) return;
  const std::string text = PlacementText(operation, code);
  const TPixelRect margin = form_.MarginRect();
  switch (operation) {
    case TPlacementOperation::Wire:
    case TPlacementOperation::Bus:
      if (!text.empty()) {
        form_.ShowStatusMessage(text);
        if (code == TPlacementCode::OutsideMargins) {
          // The margin itself is framed, as this refusal concerns the border and not another
          // object.
          HighlightRect(margin, THighlightTimer::Brief);
        } else if (code == TPlacementCode::BusNamesDiffer) {
          // The clash is between two objects, so both are framed; the null leaves the third place
          // empty.
          HighlightObjects(first, second, THighlightTimer::Brief, nullptr);
        } else if (code == TPlacementCode::UnsizedBus) {
          // Frames the end point of segments_ and not an offender taken from the result.
          HighlightPoint(segments_.End(), THighlightTimer::Brief);
        } else {
          HighlightObject(first, THighlightTimer::Brief);
        }
      } else if (code == TPlacementCode::Failed) {
        ReportEditorError(ExceptionText(operation));
      } else if (code != TPlacementCode::NothingToDo) {
        // NothingToDo is passed over in silence, so a wire or bus that came to nothing raises no
        // error.
        ReportEditorError(FallbackText(operation));
      }
      break;
    case TPlacementOperation::Component:
      if (!text.empty()) {
        form_.ShowStatusMessage(text);
        if (code == TPlacementCode::OutsideMargins) {
          HighlightTwoRects(margin, area, THighlightTimer::Brief);
        } else if (code == TPlacementCode::SplitNamesDiffer) {
          // A splitter clash can involve three objects, so the third offender is passed too. The
          // object call asks for no timer and the area call after it asks for Brief, so the timer
          // is requested once, when both frames have been set.
          HighlightObjects(first, second, THighlightTimer::None, third);
          HighlightRect(area, THighlightTimer::Brief);
        } else {
          HighlightObject(first, THighlightTimer::None);
          HighlightRect(area, THighlightTimer::Brief);
        }
      } else if (code == TPlacementCode::Failed) {
        ReportEditorError(ExceptionText(operation));
      } else {
        ReportEditorError(FallbackText(operation));
      }
      break;
    case TPlacementOperation::Paste:
    case TPlacementOperation::Move:
      if (!text.empty()) {
        form_.ShowStatusMessage(text);
        if (code == TPlacementCode::OutsideMargins) {
          // Paste and move ask for BriefThenRepaint where wire, bus and component insertion ask
          // for Brief.
          HighlightTwoRects(margin, area, THighlightTimer::BriefThenRepaint);
        } else if (code == TPlacementCode::BusNamesDiffer) {
          HighlightObjects(first, second, THighlightTimer::None, nullptr);
          HighlightRect(area, THighlightTimer::BriefThenRepaint);
        } else if (code == TPlacementCode::SplitNamesDiffer) {
          HighlightObjects(first, second, THighlightTimer::None, third);
          HighlightRect(area, THighlightTimer::BriefThenRepaint);
        } else {
          HighlightObject(first, THighlightTimer::None);
          HighlightRect(area, THighlightTimer::BriefThenRepaint);
        }
      } else if (code == TPlacementCode::Failed) {
        // A paste or move that ended in Failed marks the board as modified before the error is
        // shown; the insertions above leave the flag alone.
        Db().SetModified(true);
        ReportEditorError(ExceptionText(operation));
        InvalidateHighlight();
      } else {
        ReportEditorError(FallbackText(operation));
      }
      break;
    case TPlacementOperation::TextBox:
      // A text box result without a wording ends here with no report; the exception and fallback
      // sentences stop at Move.
      if (text.empty()) break;
      form_.ShowStatusMessage(text);
      switch (code) {
        case TPlacementCode::OutsideMargins:
          HighlightTwoRects(margin, area, THighlightTimer::BriefThenRepaint);
          break;
        case TPlacementCode::TextBoxTooSmall:
          // Only the box's own size is at fault, so its area is framed alone.
          HighlightRect(area, THighlightTimer::BriefThenRepaint);
          break;
        case TPlacementCode::ComponentOverlap:
        case TPlacementCode::ComponentOverWire:
          HighlightObject(first, THighlightTimer::None);
          HighlightRect(area, THighlightTimer::BriefThenRepaint);
          break;
        case TPlacementCode::ComponentOverBus:
          HighlightObject(first, THighlightTimer::None);
          HighlightRect(area, THighlightTimer::Brief);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace zelk::ui
