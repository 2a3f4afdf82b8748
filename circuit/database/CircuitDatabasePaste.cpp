// Paste: the paste group dropped into the circuit at an offset.  The whole
// group is tested first; then every object is copied with a new identifier
// and connected as an insertion would, one sub-entry each, so that a refusal
// half-way or an undo takes every copy out again.  The group itself stays
// and can be pasted again.

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/UndoPlayer.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

TPlacementResult TCircuitDatabase::PasteObjectGroup(TGridPoint offset, const TGridRect& margins) {
  using enum TPlacementCode;
  TPlacementResult result;
  if (EditLocked()) return result.With(NothingToDo);  // a simulation runs on the circuit
  // A check keeps the group's rectangle, and a segment check the bounds of
  // the last component checked.
  auto checkComponent = [&](const TDigitComp& comp, TGridPoint at, bool skipConflicts) {
    const TGridRect group = result.GroupRect;
    result = CheckComponentPlacement(comp, at, TIterFilter::All, skipConflicts, margins);
    result.GroupRect = group;
  };
  auto checkSegment = [&](const TSegmentQuery& query, TBusFormat& format) {
    const TGridRect bounds = result.Bounds, group = result.GroupRect;
    result = CheckSegmentPlacement(query, format);
    result.Bounds = bounds;
    result.GroupRect = group;
  };
  try {
    GetBoundingRect(TObjectScope::PasteGroup, result.GroupRect);
    const int count = PasteCount();
    for (int i = 0; i < count; ++i) {
      const TDigitComp& p = *PasteItemAt(i);
      if (!p.IsSegment()) {
        checkComponent(p, offset, false);
      } else {
        TBusFormat format = p.BusFormat;
        checkSegment({.P1 = p.P1,
                      .P2 = p.P2,
                      .Offset = offset,
                      .Name = p.Kind == kindBus ? p.Name : std::string(),
                      .Kind = p.Kind,
                      .Filter = TIterFilter::All,
                      .Margins = margins},
                     format);
      }
      if (!result.Done()) return result;
    }

    TUndoJournal sub;
    erasedNames_.clear();
    netlist_.ClearSetMembers();
    for (int i = 0; i < count && result.Done(); ++i) {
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
      std::unique_ptr<TDigitComp> c = NewComponent({p.Kind, at, p.P2, p.Orientation, p.Name, p.BusFormat}, fsm);
      c->ClockRateIndex = p.ClockRateIndex;
      c->InitialValue = p.InitialValue;
      c->Selected = true;
      auto info = std::make_unique<TInsertedCompInfo>();
      info->ID = c->ID;
      // Only the widths of bus pins and the names of splits still apply,
      // now also against the copies made so far.
      checkComponent(*c, {0, 0}, true);
      if (!result.Done()) {
        DisposeObject(c);
        break;
      }
      ConnectComponentPins(*c, TConnectMode::Paste, info->Pins);
      // A state machine already embedded is shared; else the block's own
      // copy of its file joins the library.
      TFSMstream* file = nullptr;
      if (fsmData && fsmData->FileCopy) {
        file = fsmLibrary_.Lookup(fsmData->FileCopy->Name);
        if (!file) file = fsmData->FileCopy.get();
      }
      result.Code = AttachAuxData(*c, TAuxSetup::Paste, &p, file);
      if (p.Kind == kindFSM && !file && result.Done()) result.Code = Failed;
      if (!result.Done()) {
        // The pins were linked: take them back before the copy goes.
        std::unique_ptr<TDigitComp> back = DisconnectComponentPins(*c, info->Pins);
        DisposeObject(c);
        break;
      }
      if (!ListObject(std::move(c))) {
        result.Code = Failed;
        break;
      }
      RebuildChains();
      PushUndoComponentInsertion(sub, std::move(info));
    }
    for (int pass = 0; pass < 2 && result.Done(); ++pass) {
      const int kind = pass == 0 ? kindWire : kindBus;
      for (int i = 0; i < count && result.Done(); ++i) {
        TDigitComp& p = *PasteItemAt(i);
        if (p.Kind != kind) continue;
        if (kind == kindBus) {
          TBusFormat format = p.BusFormat;
          checkSegment({.P1 = p.P1,
                        .P2 = p.P2,
                        .Offset = offset,
                        .NamesOnly = true,
                        .Name = p.Name,
                        .Kind = kindBus,
                        .Filter = TIterFilter::All,
                        .Margins = margins},
                       format);
          if (!result.Done()) break;
        }
        std::unique_ptr<TDigitComp> s =
            NewSegment({p.P1.X + offset.X, p.P1.Y + offset.Y}, {p.P2.X + offset.X, p.P2.Y + offset.Y},
                       kind == kindBus ? p.Name : std::string(), p.BusFormat, kind);
        auto info = std::make_unique<TInsertedSegmInfo>();
        info->ID = s->ID;
        ClassifyEndPoint(s->P1, s->Kind, s->Orientation, info->Ends[0]);
        ClassifyEndPoint(s->P2, s->Kind, s->Orientation, info->Ends[1]);
        s->Selected = true;
        ConnectSegmentEnds(std::move(s), TConnectMode::Paste, info->Ends);
        PushUndoWireBusInsertion(sub, std::move(info));
      }
    }
    if (!result.Done()) {
      // Names the joins erased on the way go back as well.
      std::vector<TErasedBusName> erased = std::move(erasedNames_);
      erasedNames_.clear();
      TUndoPlayer(*this).UndoPasteObjectGroup(sub);
      RestoreErasedNames(erased);
    } else {
      PushUndoPaste(undo_, std::move(sub));
    }
    ClearSelection();
    RebuildNetsAndRenumber();
    return result;
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabasePasteObjectGroup, e);
    return result.With(Failed);
  }
}

void TUndoPlayer::UndoPasteObjectGroup(TUndoJournal& subJournal) {
  // Each insertion is undone, the last first.
  while (!subJournal.empty()) UndoOneStep(subJournal);
}

}  // namespace zelk
