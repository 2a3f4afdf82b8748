// Deleting components and segments: every link is cut so that the wiring
// around stays tidy (a node left with two straight-through segments becomes
// one segment, a node left with two other branches a direct link, a full
// node loses one place).  What is taken out goes into the undo payload, and
// the relink puts the very same records back.  The unlink and relink steps
// are also the first half of a move and of the deletion of the selection.

#include <stdexcept>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/UndoPlayer.h"

namespace zelk {

namespace {

// The pin part of a link is the index into the Links of the object it names, so a link leads
// straight to the slot at the other end.
size_t SlotOf(int64_t link) { return static_cast<size_t>(TBasicObject::GetPinOfID(link)); }

bool NamesNode(int64_t link) {
  return TBasicObject::IDHasKind(kindWireNode, link) || TBasicObject::IDHasKind(kindBusNode, link);
}

bool NamesSegment(int64_t link) {
  return TBasicObject::IDHasKind(kindWire, link) || TBasicObject::IDHasKind(kindBus, link);
}

// The first two links of a node that do not name Object.
void OtherLinks(const TDigitComp& node, int64_t objectID, int64_t& first, int64_t& second) {
  // Links that are not found stay 0, so a node with one other branch gives a value and 0. With
  // slots 1 to 4 holding A, the object, 0 and B, the results are A and B; a third other link would
  // be ignored.
  first = second = 0;
  for (size_t k = 1; k <= 4 && k < node.Links.size(); ++k) {
    const int64_t m = node.Links[k];
    if (m == 0 || TBasicObject::ObjectIDOf(m) == objectID) continue;
    if (first == 0)
      first = m;
    else if (second == 0)
      second = m;
  }
}

}  // namespace

// Decides from the state of the wiring at this moment how UnlinkSlot will cut the slot: 0 for no
// link, 1 for a direct link or a node that cannot be found, 2 for a node of degree 4, 3 for a node
// where two unselected segments run on in one direction, 4 for every other node. An index out of
// range counts as no link.
void TCircuitDatabase::ClassifyPinLink(int index, const TDigitComp& object, TInfoPinDel& info) const {
  info.Case = 0;
  const int64_t link =
      index >= 0 && static_cast<size_t>(index) < object.Links.size() ? object.Links[static_cast<size_t>(index)] : 0;
  if (link == 0) return;
  const TDigitComp* node = NamesNode(link) ? FindNodeByID(link) : nullptr;
  if (!node) {
    info.Case = 1;
    return;
  }
  if (node->NodeDegree == 4) {
    info.Case = 2;
    return;
  }
  // Case 4 is the answer unless the loop proves that two branches can be merged, so each early
  // return below leaves it standing.
  info.Case = 4;
  int direction = -1;
  for (size_t k = 1; k <= 4 && k < node->Links.size(); ++k) {
    if (k == SlotOf(link)) continue;
    const int64_t m = node->Links[k];
    if (m == 0) continue;
    const TDigitComp* s = NamesSegment(m) ? FindSegmentByID(m) : nullptr;
    // Merging takes both segments out of the list and puts a new record in their place, so a
    // selected segment, or a branch that is not a segment, rules it out.
    if (!s || s->Selected) return;
    // The first branch sets the direction and a later one is compared with it: two horizontal
    // segments give case 3, a horizontal and a vertical one form a corner and stay case 4.
    if (direction < 0) {
      direction = s->Orientation;
    } else if (s->Orientation == direction) {
      info.Case = 3;
      return;
    }
  }
}

// Carries out the case that ClassifyPinLink stored and keeps in the record what RelinkSlot needs
// to revert it. The object's own slot is not cleared here, because the relink follows that link
// back.
void TCircuitDatabase::UnlinkSlot(TDigitComp& object, int slot, TInfoPinDel& info) {
  const int64_t link = object.Links[static_cast<size_t>(slot)];
  switch (info.Case) {
    case 1: {
      // Whatever the link names gives its end back, segment or pin alike.
      TDigitComp* o = ObjectOfLink(link, &object);
      const size_t place = SlotOf(link);
      // The far slot is cleared only while it still points back at this object; a slot that
      // already names something else is left alone.
      if (o && place < o->Links.size() && ObjectIDOf(o->Links[place]) == object.ID) o->Links[place] = 0;
      break;
    }
    case 2: {
      TDigitComp* n = FindNodeByID(link);
      n->Links[SlotOf(link)] = 0;
      n->NodeDegree = 3;
      break;
    }
    // Example: S1 runs from (0,0) to the node at (4,0) and S2 from there to (9,0). The node meets
    // S1 at slot 2 and S2 at slot 1, so the far slots are 1 and 2, and the merged segment runs
    // from (0,0) to (9,0).
    case 3: {
      TDigitComp* n = FindNodeByID(link);
      int64_t l1 = 0, l2 = 0;
      OtherLinks(*n, object.ID, l1, l2);
      TDigitComp* s1 = FindSegmentByID(l1);
      TDigitComp* s2 = FindSegmentByID(l2);
      // This is checked before anything is unlisted, because the callers roll back only the slots
      // completed before this one.
      if (!s1 || !s2) throw std::runtime_error("A node lost a segment it is linked to");
      // The node and both segments move into the record with their Links untouched; RelinkSlot
      // reads the old wiring from them. The record now owns them, so n, s1 and s2 stay valid.
      info.Node = UnlistObject(n);
      const size_t f1 = SlotOf(l1) == 1 ? 2 : 1, f2 = SlotOf(l2) == 1 ? 2 : 1;
      const TGridPoint far1 = f1 == 1 ? s1->P1 : s1->P2, far2 = f2 == 1 ? s2->P1 : s2->P2;
      const int64_t farLink1 = s1->Links[f1], farLink2 = s2->Links[f2];
      info.Segment1 = UnlistObject(s1);
      info.Segment2 = UnlistObject(s2);
      auto merged = NewSegment(far1, far2, std::string(), s1->BusFormat, s1->Kind);
      if (s1->Kind == kindBus) {
        // The merged bus has room for one name: that of the first segment wins, and the second
        // supplies it only when the first has none.
        merged->Name = !s1->Name.empty() ? s1->Name : s2->Name;
        merged->BusFormat = MergeBusFormat(*s1, *s2);
      }
      TDigitComp* m = ListObject(std::move(merged));
      RebuildChains();
      // Only the identifier is kept, since the merged segment belongs to the item list; RelinkSlot
      // looks it up again to remove it.
      info.Merged = m->ID;
      // The new record may hold its ends in the other order, so the slot at far1 is found by
      // comparing points; the other slot is 3 minus it, 2 for 1 and 1 for 2.
      const int e1 = m->P1 == far1 ? 1 : 2, e2 = 3 - e1;
      if (farLink1 != 0) {
        m->Links[static_cast<size_t>(e1)] = farLink1;
        // Both directions are set: the merged end takes over the old far link, and the neighbour's
        // slot now names the merged segment. The object is passed along because the neighbour can
        // be the object itself.
        Repoint(farLink1, MakePinID(*m, e1), &object);
      }
      if (farLink2 != 0) {
        m->Links[static_cast<size_t>(e2)] = farLink2;
        Repoint(farLink2, MakePinID(*m, e2), &object);
      }
      break;
    }
    case 4: {
      TDigitComp* n = FindNodeByID(link);
      int64_t a = 0, b = 0;
      OtherLinks(*n, object.ID, a, b);
      info.Node = UnlistObject(n);
      // The two remaining branches meet directly; a lone one is left free.
      Repoint(a, b, &object);
      Repoint(b, a, &object);
      RebuildChains();
      break;
    }
    default:
      break;
  }
}

// Reverts UnlinkSlot by the same case number. The object may be out of the item list at this time,
// which is why it is handed to each Repoint. The held records are moved out of the info, so a
// second call for case 3 or 4 does nothing.
void TCircuitDatabase::RelinkSlot(TDigitComp& object, int slot, TInfoPinDel& info) {
  const int64_t link = object.Links[static_cast<size_t>(slot)];
  switch (info.Case) {
    case 1:
      Repoint(link, MakePinID(object, slot), &object);
      break;
    case 2:
      if (TDigitComp* n = FindNodeByID(link)) {
        n->Links[SlotOf(link)] = MakePinID(object, slot);
        n->NodeDegree = 4;
      }
      break;
    case 3: {
      if (!info.Node || !info.Segment1 || !info.Segment2) break;
      TDigitComp* n = ListObject(std::move(info.Node));
      TDigitComp* s1 = ListObject(std::move(info.Segment1));
      TDigitComp* s2 = ListObject(std::move(info.Segment2));
      RebuildChains();
      // The neighbours at the far ends still name the merged segment. The node's kept links tell
      // which end of each segment meets the node, and the opposite end is the one whose neighbour
      // must name the old segment again.
      for (size_t k = 1; k <= 4 && k < n->Links.size(); ++k) {
        const int64_t m = n->Links[k];
        if (m == 0 || ObjectIDOf(m) == object.ID) continue;
        TDigitComp* s = ObjectIDOf(m) == s1->ID ? s1 : ObjectIDOf(m) == s2->ID ? s2 : nullptr;
        if (!s) continue;
        const size_t far = SlotOf(m) == 1 ? 2 : 1;
        if (s->Links[far] != 0) Repoint(s->Links[far], MakePinID(*s, static_cast<int32_t>(far)), &object);
      }
      // The merged segment goes last, when the far neighbours have been pointed back at the two
      // originals.
      auto merged = UnlistObject(FindSegmentByID(info.Merged));
      DisposeObject(merged);
      info.Merged = 0;
      RebuildChains();
      break;
    }
    case 4: {
      if (!info.Node) break;
      TDigitComp* n = ListObject(std::move(info.Node));
      RebuildChains();
      // The node kept its links while it was held, so writing its own pins into every slot they
      // name undoes the direct link and also joins the object again.
      for (size_t k = 1; k <= 4 && k < n->Links.size(); ++k)
        if (n->Links[k] != 0) Repoint(n->Links[k], MakePinID(*n, static_cast<int32_t>(k)), &object);
      break;
    }
    default:
      break;
  }
}

// Gives the component to the caller and fills one record per slot, with the same index as in
// Links. On failure the completed slots are joined again and the exception goes on with the trace
// text added.
std::unique_ptr<TDigitComp> TCircuitDatabase::UnconnectDeleteComponent(TDigitComp& component, TInfoPinDeletes& pins) {
  size_t done = 0;
  pins.clear();
  pins.resize(component.Links.size());
  try {
    if (!component.List.InList) throw std::runtime_error("The component is not in the circuit");
    for (; done < pins.size(); ++done) {
      // Each slot is classified just before its cut, not all beforehand, because an earlier cut
      // can remove a node or replace a segment that a later slot depends on.
      ClassifyPinLink(static_cast<int>(done), component, pins[done]);
      UnlinkSlot(component, static_cast<int>(done), pins[done]);
    }
    // The component keeps its own links; the relink reads them.
    auto owned = UnlistObject(&component);
    RebuildChains();
    return owned;
  } catch (...) {
    // The slots already cut are joined again before the failure goes on.
    for (size_t i = done; i-- > 0;) RelinkSlot(component, static_cast<int>(i), pins[i]);
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseUnconnectDeleteComponent));
  }
}

// Segment ends use slots 1 and 2 of Links, hence the minimum size of 3, while the records count
// from 0: ends[0] belongs to slot 1.
std::unique_ptr<TDigitComp> TCircuitDatabase::UnconnectSegment(TDigitComp& segment, std::array<TInfoPinDel, 2>& ends) {
  int done = 0;
  try {
    if (!segment.List.InList || segment.Links.size() < 3) throw std::runtime_error("The segment is not in the circuit");
    for (; done < 2; ++done) {
      ClassifyPinLink(done + 1, segment, ends[static_cast<size_t>(done)]);
      UnlinkSlot(segment, done + 1, ends[static_cast<size_t>(done)]);
    }
    auto owned = UnlistObject(&segment);
    RebuildChains();
    return owned;
  } catch (...) {
    for (int i = done; i-- > 0;) RelinkSlot(segment, i + 1, ends[static_cast<size_t>(i)]);
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseUnconnectSegment));
  }
}

TDigitComp* TCircuitDatabase::ReconnectComponent(std::unique_ptr<TDigitComp> comp, TInfoPinDeletes& pins) {
  if (!comp) return nullptr;
  // Slots are relinked in reverse order of the cut. If slot 0 produced a merged segment that slot
  // 1 then merged again, slot 1 must first bring it back, or slot 0 would not find it by its
  // identifier.
  for (size_t i = std::min(pins.size(), comp->Links.size()); i-- > 0;) RelinkSlot(*comp, static_cast<int>(i), pins[i]);
  TDigitComp* listed = ListObject(std::move(comp));
  RebuildChains();
  return listed;
}

TDigitComp* TCircuitDatabase::ReconnectSegment(std::unique_ptr<TDigitComp> seg, std::array<TInfoPinDel, 2>& ends) {
  if (!seg) return nullptr;
  for (int a = 2; a >= 1; --a)
    if (static_cast<size_t>(a) < seg->Links.size()) RelinkSlot(*seg, a, ends[static_cast<size_t>(a - 1)]);
  TDigitComp* listed = ListObject(std::move(seg));
  RebuildChains();
  return listed;
}

void TCircuitDatabase::ClearRecoveredBusNames(TNamedSegmentList& list) {
  for (TDigitComp* s : list)
    if (s) s->Name.clear();
  // Emptying the list makes a second call harmless to names given to these segments later.
  list.clear();
}

// --- One object at a time ------------------------------------------------------------

void TCircuitDatabase::DeleteOneComponent(TDigitComp* comp) {
  if (!comp || EditLocked()) return;  // locked: a simulation runs on the circuit
  auto info = std::make_unique<TDeletedCompInfo>();
  try {
    if (SegmentAndNodeKinds.Contains(comp->Kind)) throw std::runtime_error("The object is not a component");
    // Set before the cut, so that putting the component back in the handler below rebuilds the
    // nets as well.
    info->RebuildAfterUndo = true;
    info->Component = UnconnectDeleteComponent(*comp, info->Pins);
    DetachComponentAuxData(*info->Component, info->FSMFile);
    RebuildNetsWithNameRecovery(info->NewlyNamed);
    // The journal takes the payload last, when the nets are rebuilt and nothing else of the edit
    // can leave it half recorded.
    PushUndoComponentDelete(undo_, std::move(info));
    Events().RepaintAll();
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseDeleteOneComponent, e);
    // Nothing was recorded: what was taken out goes back.
    if (info && info->Component) {
      try {
        TUndoPlayer(*this).UndoDeleteOneComponent(*info);
      } catch (const std::exception&) {
        // Already reported once.
      }
    }
  }
}

void TCircuitDatabase::DeleteOneSegment(TDigitComp* seg) {
  if (!seg || EditLocked()) return;  // locked: a simulation runs on the circuit
  auto info = std::make_unique<TDeletedSegmInfo>();
  try {
    if (!seg->IsSegment()) throw std::runtime_error("The object is not a wire or bus segment");
    info->RebuildAfterUndo = true;
    info->Segment = UnconnectSegment(*seg, info->Ends);
    RebuildNetsWithNameRecovery(info->NewlyNamed);
    PushUndoSegmentDelete(undo_, std::move(info));
    Events().RepaintAll();
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseDeleteOneSegment, e);
    // An empty Segment means that UnconnectSegment failed and has already joined its ends again,
    // so there is nothing to put back.
    if (info && info->Segment) {
      try {
        TUndoPlayer(*this).UndoDeleteOneSegment(*info);
      } catch (const std::exception&) {
        // Already reported once.
      }
    }
  }
}

void TUndoPlayer::UndoDeleteOneComponent(TDeletedCompInfo& info) {
  try {
    if (!info.Component) return;
    TDigitComp& comp = *info.Component;
    // The state-machine file goes back into the library when no block holds
    // it any more; the block then registers it again.
    TFSMstream* file = info.FSMFile.get();
    if (comp.Kind == kindFSM && info.FSMFile && info.FSMFile->RefCount <= 0)
      db_.FSMLibrary().Store(std::move(info.FSMFile));
    // The plain pointer was taken before the file could move into the library, so it serves in
    // both cases. A failure here throws while the component is still held in the payload and
    // unlisted.
    if (db_.AttachAuxData(comp, TAuxSetup::Restore, nullptr, comp.Kind == kindFSM ? file : nullptr) !=
        TPlacementCode::Done)
      throw std::runtime_error("The data of the component could not be restored");
    // Names are taken back only once the component can come back.
    db_.ClearRecoveredBusNames(info.NewlyNamed);
    db_.ReconnectComponent(std::move(info.Component), info.Pins);
    if (info.RebuildAfterUndo) db_.RebuildNetsAndRenumber();
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseUndoDeleteOneComponent));
  }
}

void TUndoPlayer::UndoDeleteOneSegment(TDeletedSegmInfo& info) {
  try {
    // A null segment still gets this far: ReconnectSegment then returns null, and the names and
    // nets are handled all the same.
    db_.ClearRecoveredBusNames(info.NewlyNamed);
    db_.ReconnectSegment(std::move(info.Segment), info.Ends);
    if (info.RebuildAfterUndo) db_.RebuildNetsAndRenumber();
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseUndoDeleteOneSegment));
  }
}

// Puts back links, list entry and chains only; unlike the undo of a deletion, it does not rebuild
// the nets.
void TUndoPlayer::UndoSegmentUnlink(TMovedSegmInfo& info) {
  if (!info.Held)
    throw platform::ETracedError(
        platform::WithTrace(TraceText(TTraceSite::CircuitDatabaseUndoSegmentUnlink), "The segment is not held"));
  db_.ReconnectSegment(std::move(info.Held), info.Unlink);
}

void TUndoPlayer::UndoComponentUnlink(TMovedCompInfo& info) {
  if (!info.Held)
    throw platform::ETracedError(
        platform::WithTrace(TraceText(TTraceSite::CircuitDatabaseUndoComponentUnlink), "The component is not held"));
  db_.ReconnectComponent(std::move(info.Held), info.Unlink);
}

}  // namespace zelk
