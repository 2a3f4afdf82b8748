// Moving the selection: every moving object is tested at its new place
// against the objects that stay, cut loose with the deletion's unlink step,
// shifted and connected again as a new object would be.  One undo entry
// holds a sub-entry per object.

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/UndoPlayer.h"

namespace zelk {

TPlacementResult TCircuitDatabase::MoveSelectedObjects(TGridPoint offset, const TGridRect& margins) {
  using enum TPlacementCode;
  TPlacementResult result;
  if (EditLocked()) return result.With(NothingToDo);  // a simulation runs on the circuit
  // A segment check leaves the bounds of the last component checked.
  auto checkSegment = [&](const TSegmentQuery& query, TBusFormat& format) {
    const TGridRect bounds = result.Bounds;
    result = CheckSegmentPlacement(query, format);
    result.Bounds = bounds;
  };
  try {
    // Moving objects are tested only against those that stay.
    for (TDigitComp* c : categories_[catComponents]) {
      if (!c->Selected || c->Marked) continue;
      result = CheckComponentPlacement(*c, offset, TIterFilter::NeitherSelectedNorMarked, false, margins);
      if (!result.Done()) return result;
    }
    for (TDigitComp* w : categories_[catWireSegments]) {
      if (!w->Selected || w->Marked) continue;
      TBusFormat format = w->BusFormat;
      checkSegment({.P1 = w->P1,
                    .P2 = w->P2,
                    .Offset = offset,
                    .Name = std::string(),
                    .Kind = kindWire,
                    .Filter = TIterFilter::NeitherSelectedNorMarked,
                    .Margins = margins},
                   format);
      if (!result.Done()) return result;
    }
    for (TDigitComp* b : categories_[catBusSegments]) {
      if (!b->Selected || b->Marked) continue;
      const TDigitComp* naming = b->SegmentSet ? b->SegmentSet->GetNamingSegment() : nullptr;
      TBusFormat format = b->BusFormat;
      checkSegment({.P1 = b->P1,
                    .P2 = b->P2,
                    .Offset = offset,
                    .Name = naming ? naming->Name : b->Name,
                    .Kind = kindBus,
                    .Filter = TIterFilter::NeitherSelectedNorMarked,
                    .Margins = margins},
                   format);
      if (!result.Done()) return result;
    }

    // Cut loose: segments first, then components; nodes stay behind.
    TUndoJournal sub;
    TDigitComp* o = nullptr;
    while (FirstSelected(TSelectedKinds::Segments, o)) {
      auto info = std::make_unique<TMovedSegmInfo>();
      info->Segment = o;
      info->Held = UnconnectSegment(*o, info->Unlink);
      if (!info->Held) throw std::runtime_error("The segment could not be taken out of the circuit");
      info->Connected = false;
      PushUndoMovedSegment(sub, std::move(info));
    }
    while (FirstSelected(TSelectedKinds::Components, o)) {
      auto info = std::make_unique<TMovedCompInfo>();
      info->Component = o;
      info->Held = UnconnectDeleteComponent(*o, info->Unlink);
      if (!info->Held) throw std::runtime_error("The component could not be taken out of the circuit");
      PushUndoMovedComponent(sub, std::move(info));
    }
    if (sub.empty()) return result;

    // Connect again at the new place, components first, segments in
    // reverse order of cutting.
    erasedNames_.clear();
    netlist_.ClearSetMembers();
    for (auto it = sub.rbegin(); it != sub.rend() && result.Done(); ++it) {
      TUndoEntry& entry = **it;
      if (entry.Kind == TUndoKind::MovedComponent) {
        auto& info = static_cast<TMovedCompInfo&>(*entry.Payload);
        TDigitComp& c = *info.Component;
        info.SavedLinks = c.Links;
        std::fill(c.Links.begin(), c.Links.end(), 0);
        OffsetObject(c, offset);
        ConnectComponentPins(c, TConnectMode::Move, info.NewPins);
        if (!ListObject(std::move(info.Held))) throw std::runtime_error("The component could not be listed");
        RebuildChains();
      } else {
        auto& info = static_cast<TMovedSegmInfo&>(*entry.Payload);
        TDigitComp& s = *info.Segment;
        if (s.Kind == kindBus) {
          // Moving buses did not test each other: names meeting now may clash.
          TBusFormat format = s.BusFormat;
          checkSegment({.P1 = s.P1,
                        .P2 = s.P2,
                        .Offset = offset,
                        .NamesOnly = true,
                        .Name = s.Name,
                        .Kind = kindBus,
                        .Filter = TIterFilter::All,
                        .Margins = margins},
                       format);
          if (!result.Done()) break;
        }
        info.SavedLink1 = s.Links[1];
        info.SavedLink2 = s.Links[2];
        s.Links[1] = s.Links[2] = 0;
        OffsetObject(s, offset);
        ClassifyEndPoint(s.P1, s.Kind, s.Orientation, info.NewEnds[0]);
        ClassifyEndPoint(s.P2, s.Kind, s.Orientation, info.NewEnds[1]);
        ConnectSegmentEnds(std::move(info.Held), TConnectMode::Move, info.NewEnds);
        info.Connected = true;
      }
    }
    if (!result.Done()) {
      // Names the joins erased on the way go back as well.
      std::vector<TErasedBusName> erased = std::move(erasedNames_);
      erasedNames_.clear();
      TUndoPlayer(*this).UndoMoveSelectedObjects(offset, sub);
      RestoreErasedNames(erased);
    } else {
      PushUndoMove(undo_, offset, std::move(sub));
    }
    ClearSelection();
    RebuildNetsAndRenumber();
    return result;
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseMoveSelectedObjects, e);
    return result.With(Failed);
  }
}

void TUndoPlayer::UndoMoveSelectedObjects(TGridPoint offset, TUndoJournal& subJournal) {
  const TGridPoint back{-offset.X, -offset.Y};
  for (auto& entry : subJournal) {
    if (entry->Kind == TUndoKind::MovedSegment) {
      auto& info = static_cast<TMovedSegmInfo&>(*entry->Payload);
      TDigitComp& s = *info.Segment;
      if (info.Connected) {
        info.Held = db_.DisconnectSegmentEnds(s, info.NewEnds);
        db_.OffsetObject(s, back);
        s.Links[1] = info.SavedLink1;
        s.Links[2] = info.SavedLink2;
        info.Connected = false;
      }
      s.Selected = true;
    } else if (entry->Kind == TUndoKind::MovedComponent) {
      auto& info = static_cast<TMovedCompInfo&>(*entry->Payload);
      TDigitComp& c = *info.Component;
      if (!info.Held) {  // connected at the new place
        info.Held = db_.DisconnectComponentPins(c, info.NewPins);
        info.NewPins.clear();
        db_.OffsetObject(c, back);
        c.Links = info.SavedLinks;
        info.SavedLinks.clear();
      }
      c.Selected = true;
    }
  }
  // Each object is relinked at its old place, the last cut first.
  while (!subJournal.empty()) UndoOneStep(subJournal);
  db_.RebuildSelectionList();
  db_.Events().SelectionCount(db_.SelectionCount());
  db_.RebuildNetsAndRenumber();
}

}  // namespace zelk
