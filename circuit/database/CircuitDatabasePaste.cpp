// Paste: the paste group dropped into the circuit at an offset.  The whole
// group is tested first; then every object is copied with a new identifier
// and connected as an insertion would, one sub-entry each, so that a refusal
// half-way or an undo takes every copy out again.  The group itself stays
// and can be pasted again.

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

uint8_t TCircuitDatabase::PasteObjectGroup(TGridPoint offset, const TGridRect& margins, TDigitComp*& obj1,
                                       TDigitComp*& obj2, TDigitComp*& obj3, TGridRect& bounds,
                                       TGridRect& groupRect) {
  obj1 = obj2 = obj3 = nullptr;
  if (EditLocked()) return pcNothingToDo;  // a simulation runs on the circuit
  try {
    GetBoundingRect(2, groupRect);
    const int count = PasteCount();
    for (int i = 0; i < count; ++i) {
      const TDigitComp& p = *PasteItemAt(i);
      uint8_t r = pcDone;
      if (!p.IsSegment()) {
        r = CheckComponentPlacement(p, offset, ifAll, false, margins, bounds, obj1, obj2, obj3);
      } else {
        TBusFormat format = p.BusFormat;
        r = CheckSegmentPlacement(p.P1, p.P2, offset, false, false, format, p.Kind == kindBus ? p.Name : std::string(),
                                  p.Kind, ifAll, margins, obj1, obj2, obj3);
      }
      if (r != pcDone) return r;
    }

    TUndoJournal sub;
    erasedNames_.clear();
    ClearSegmentSets();
    uint8_t result = pcDone;
    for (int i = 0; i < count && result == pcDone; ++i) {
      TDigitComp& p = *PasteItemAt(i);
      if (p.IsSegment()) continue;
      TFSMBlockData* fsmData = p.Kind == kindFSM ? FSMBlockDataOf(p) : nullptr;
      TFSMPinCounts counts;
      const TFSMPinCounts* fsm = nullptr;
      if (fsmData && fsmData->Interpreter) {
        counts = {fsmData->Interpreter->InputCount, fsmData->Interpreter->OutputCount};
        fsm = &counts;
      }
      const TGridPoint at{p.P1.X + offset.X, p.P1.Y + offset.Y};
      std::unique_ptr<TDigitComp> c = NewComponent(at, p.P2, fsm, p.Name, p.Orientation, p.BusFormat, p.Kind);
      c->ClockRateIndex = p.ClockRateIndex;
      c->InitialValue = p.InitialValue;
      c->Selected = true;
      auto info = std::make_unique<TInsertedCompInfo>();
      info->ID = c->ID;
      // Only the widths of bus pins and the names of splits still apply,
      // now also against the copies made so far.
      result = CheckComponentPlacement(*c, {0, 0}, ifAll, true, margins, bounds, obj1, obj2, obj3);
      if (result != pcDone) {
        DisposeObject(c);
        break;
      }
      ConnectComponentPins(*c, 2, info->Pins);
      // A state machine already embedded is shared; else the block's own
      // copy of its file joins the library.
      TFSMstream* file = nullptr;
      if (fsmData && fsmData->FileCopy) {
        file = LookupFSMStream(fsmData->FileCopy->Name);
        if (!file) file = fsmData->FileCopy.get();
      }
      result = static_cast<uint8_t>(AttachAuxData(*c, 2, &p, file));
      if (p.Kind == kindFSM && !file && result == pcDone) result = pcFailed;
      if (result != pcDone) {
        // The pins were linked: take them back before the copy goes.
        std::unique_ptr<TDigitComp> back = DisconnectComponentPins(*c, info->Pins);
        DisposeObject(c);
        break;
      }
      if (!ListObject(std::move(c))) {
        result = pcFailed;
        break;
      }
      RebuildChains();
      PushUndoComponentInsertion(sub, std::move(info));
    }
    for (int pass = 0; pass < 2 && result == pcDone; ++pass) {
      const int kind = pass == 0 ? kindWire : kindBus;
      for (int i = 0; i < count && result == pcDone; ++i) {
        TDigitComp& p = *PasteItemAt(i);
        if (p.Kind != kind) continue;
        if (kind == kindBus) {
          TBusFormat format = p.BusFormat;
          result = CheckSegmentPlacement(p.P1, p.P2, offset, false, true, format, p.Name, kindBus, ifAll, margins, obj1,
                                         obj2, obj3);
          if (result != pcDone) break;
        }
        std::unique_ptr<TDigitComp> s =
            NewSegment({p.P1.X + offset.X, p.P1.Y + offset.Y}, {p.P2.X + offset.X, p.P2.Y + offset.Y},
                       kind == kindBus ? p.Name : std::string(), p.BusFormat, kind);
        auto info = std::make_unique<TInsertedSegmInfo>();
        info->ID = s->ID;
        ClassifyEndPoint(s->P1, s->Kind, s->Orientation, info->Ends[0]);
        ClassifyEndPoint(s->P2, s->Kind, s->Orientation, info->Ends[1]);
        s->Selected = true;
        ConnectSegmentEnds(std::move(s), 2, info->Ends);
        PushUndoWireBusInsertion(sub, std::move(info));
      }
    }
    if (result != pcDone) {
      // Names the joins erased on the way go back as well.
      std::vector<TErasedBusName> erased = std::move(erasedNames_);
      erasedNames_.clear();
      UndoPasteObjectGroup(sub);
      RestoreErasedNames(erased);
    } else {
      PushUndoPaste(undo_, std::move(sub));
    }
    ClearSelection();
    RebuildNetsAndRenumber();
    return result;
  } catch (const std::exception& e) {
    ReportException(std::string(TraceText(TTraceSite::CircuitDatabasePasteObjectGroup)), e);
    return pcFailed;
  }
}

void TCircuitDatabase::UndoPasteObjectGroup(TUndoJournal& subJournal) {
  // Each insertion is undone, the last first.
  while (!subJournal.empty()) UndoOneStep(subJournal);
}

}  // namespace zelk
