// Selecting and deselecting in the circuit: by rectangle, point, segment
// set, net and kernel element.  The list and the flags it keeps in step are
// the selection part (Selection.h); the item list's flags set without
// listing are cleared here.

#include <algorithm>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/UndoPlayer.h"
#include "circuit/database/LookupIndex.h"

namespace zelk {

// Null is refused before the list sees it. For any other object the answer is whatever the list's
// Add reports.
bool TCircuitDatabase::SelectionListAdd(TDigitComp* object) { return object && selection_.Add(object); }

// Passes the pointer on unchecked, so callers test for null first. No event is raised either; a
// caller that wants the new count reported does that itself.
void TCircuitDatabase::SelectObject(TDigitComp* object) { selection_.Select(object); }

bool TCircuitDatabase::AddToSelection(TDigitComp* object) {
  // GetSingleSelected gives null unless exactly one object is listed, so this refuses null and the
  // object that already is the whole selection.
  if (!object || GetSingleSelected() == object) return false;
  object->Selected = true;
  // The flag has to be set first, because the rebuild fills the list from the flags. Objects that
  // were flagged earlier without being listed join the selection here too.
  RebuildSelectionList();
  return !selection_.empty();
}

// The Selected flags are the source and the list is derived from them, in item order. This relies
// on Clear emptying the list while leaving the flags alone; otherwise the loop would find nothing
// to add.
void TCircuitDatabase::RebuildSelectionList() {
  selection_.Clear();
  for (int i = 0; i < ItemCount(); ++i) {
    TDigitComp* o = ItemAt(i);
    if (o->Selected) selection_.Add(o);
  }
  Events().SelectionCount(SelectionCount());
}

int TCircuitDatabase::ClearSelection() {
  // The count is taken from the listed objects. Objects that only carry the flag are reset below
  // but are not part of the returned number.
  const int former = selection_.DeselectAll();
  // Flags set without listing are cleared too.
  for (int i = 0; i < ItemCount(); ++i) ItemAt(i)->Selected = false;
  Events().SelectionCount(0);
  return former;
}

// Two selected wires together with their three selected nodes count as 2.
int TCircuitDatabase::SelectionCountWithoutNodes() const {
  int n = 0;
  for (const TDigitComp* o : selection_)
    if (!NodeKinds.Contains(o->Kind)) ++n;
  return n;
}

int TCircuitDatabase::SelectedTapCount() const {
  int n = 0;
  for (const TDigitComp* o : selection_)
    if (o->Kind == kindBusTap) ++n;
  return n;
}

// Null stands both for an empty selection and for one of several objects.
TDigitComp* TCircuitDatabase::GetSingleSelected() const {
  return selection_.size() == 1 ? selection_.front() : nullptr;
}

bool TCircuitDatabase::GetSingleSelectedOfKind(int kind, TDigitComp*& object) const {
  // Cleared before the test, so a false result leaves null in the caller's variable and not an old
  // pointer.
  object = nullptr;
  if (selection_.size() != 1 || selection_.front()->Kind != kind) return false;
  object = selection_.front();
  return true;
}

namespace {

// Both corners of the object must lie in the rectangle, so an object that only crosses its edge is
// not taken.
bool Inside(const TGridRect& o, const TGridRect& r) {
  return TBasicObject::PointInRect(o.Left, o.Top, r) && TBasicObject::PointInRect(o.Right, o.Bottom, r);
}

}  // namespace

bool TCircuitDatabase::SelectInRect(const TGridRect& rect, TSelectMode mode) {
  bool wasSelected = false;
  // The old selection goes before the size test below, so a rectangle without width or height
  // still deselects everything in Replace mode and then selects nothing.
  if (mode == TSelectMode::Replace) wasSelected = selection_.DeselectAll() > 0;
  int added = 0;
  if (rect.Right != rect.Left && rect.Bottom != rect.Top) {
    // Candidates from every category, then in list order.
    std::vector<TDigitComp*> found;
    int64_t total = 0;
    for (const auto& v : categories_) total += static_cast<int64_t>(v.size());
    for (int cat = 0; cat < kCategoryCount; ++cat) {
      auto take = [&](TDigitComp* o) {
        if (Inside(o->Bounds, rect)) found.push_back(o);
      };
      // When the index gives no answer for a category, its whole list is scanned instead. Both
      // ways go through take, so the same Inside test decides.
      if (!index_->ForRect(cat, rect, total + 16, take))
        for (TDigitComp* o : categories_[static_cast<size_t>(cat)]) take(o);
    }
    // Sorting gives the selection the circuit's list order whichever category an object came from.
    // It also brings equal pointers next to each other, which std::unique needs to remove them.
    std::sort(found.begin(), found.end(),
              [this](const TDigitComp* a, const TDigitComp* b) { return ListOrderLess(a, b); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (TDigitComp* o : found)
      if (selection_.Select(o)) ++added;
  }
  // Setting added back to 0 makes the adding mode report false for a lone node. In Replace mode
  // the result then depends only on whether something was selected before.
  if (selection_.size() == 1 && NodeKinds.Contains(selection_.front()->Kind)) {
    // A node alone is no selection.
    selection_.DeselectAll();
    added = 0;
  }
  // Replace reports true if either the old or the new selection held something, since the picture
  // changed in both cases. The other mode reports true only for objects newly taken in.
  const bool result = mode == TSelectMode::Replace ? (wasSelected || !selection_.empty()) : added > 0;
  Events().SelectionCount(SelectionCount());
  // Called whatever the rectangle caught. SelectAtPoint makes no such call.
  PushUndoSelection(undo_, SelectionCount());
  return result;
}

bool TCircuitDatabase::SelectAtPoint(TGridPoint p, TSelectMode mode, TDigitComp*& object) {
  const int64_t hit = HitTest(p, object);
  // The two end-hit codes are treated like a miss. The caller then gets a null object; Replace
  // empties the selection, while the other mode leaves it as it is.
  if (hit == 0 || hit == kWireEndHit || hit == kBusEndHit || !object) {
    object = nullptr;
    bool result = false;
    if (mode == TSelectMode::Replace) result = selection_.DeselectAll() > 0;
    Events().SelectionCount(SelectionCount());
    return result;
  }
  // Deselecting first means that clicking the sole selected object again keeps it selected. In the
  // other mode a second click on an object takes it out through Toggle, and the result is still
  // true.
  if (mode == TSelectMode::Replace) {
    selection_.DeselectAll();
    selection_.Select(object);
  } else {
    selection_.Toggle(object);
  }
  Events().SelectionCount(SelectionCount());
  return true;
}

// The former selection is dropped before the target is known, so a point without a segment ends
// with nothing selected and false.
bool TCircuitDatabase::SelectSegmentSet(TGridPoint p, TDigitComp* object, bool wholeBus) {
  selection_.DeselectAll();
  // An object handed in wins; the point is looked up only when there is none.
  TDigitComp* target = object ? object : SegmentAtPoint(p);
  if (target && SegmentKinds.Contains(target->Kind) && target->SegmentSet) {
    TSegmentSet* set = target->SegmentSet;
    // StartScan leaves its state in the set itself, so code called from this loop must not start
    // another scan of the same set.
    set->StartScan(wholeBus);
    TDigitComp* m = nullptr;
    while (set->NextScanObject(m)) {
      if (!m) continue;
      if (SegmentKinds.Contains(m->Kind)) {
        SelectObject(m);
        // Link slots 1 and 2 are followed to the end nodes and slot 0 is left out. The size test
        // covers shorter lists: with two links only slot 1 is read.
        for (size_t end = 1; end <= 2 && end < m->Links.size(); ++end) {
          const int64_t link = m->Links[end];
          if (link == 0) continue;
          TDigitComp* node = FindNodeByID(link);
          // Neighbouring segments share a node, so one that an earlier segment already selected is
          // passed over.
          if (node && !node->Selected) SelectObject(node);
        }
      } else if (wholeBus && m->Kind == kindBusSplit) {
        SelectObject(m);
      }
    }
  }
  Events().SelectionCount(SelectionCount());
  return !selection_.empty();
}

// Finds an object in one of two ways: by identifier when v is -1 and id is not zero, otherwise by
// the kernel number v. The first match is selected, added to what is selected already, and no
// count event is raised.
bool TCircuitDatabase::ObjectSelectByID(int32_t v, int64_t id) {
  try {
    if (id != 0 && v == -1) {
      TDigitComp* o = FindObjectByID(id);
      if (!o) return false;
      SelectObject(o);
      return true;
    }
    if (v < 0) return false;
    // Nets are tried before components, so a number that matches both selects the net's segments.
    for (auto& net : netlist_.Nets()) {
      if (net && net->KernelNodeIndex == v) {
        SelectNetSegments(*net);
        return true;
      }
    }
    // Gives null when the component has no slot record; the cases below then move on to the next
    // component.
    auto slots = [](const TDigitComp& c) -> const std::vector<int32_t>* {
      const auto* rec = dynamic_cast<const TSlotRecord*>(c.AuxData.get());
      return rec ? &rec->Slots : nullptr;
    };
    // Both ends of a range are included and indexes past the end of the record are ignored: {0, 3}
    // on a record of three slots tests 0, 1 and 2.
    auto has = [&](const std::vector<int32_t>& s, std::initializer_list<std::pair<int, int>> ranges) {
      for (auto [lo, hi] : ranges)
        for (int i = lo; i <= hi; ++i)
          if (i < static_cast<int>(s.size()) && s[static_cast<size_t>(i)] == v) return true;
      return false;
    };
    for (TDigitComp* c : categories_[catComponents]) {
      bool found = false;
      switch (c->Kind) {
        case kindDip4:
        case kindDip4Bus:
        case kindLed4:
        case kindLed4Bus:
        case kindHex1:
        case kindHex1Bus:
        case kindLegacyHexDisplay:
          if (auto s = slots(*c))
            found = has(*s, {{0, 3}});
          else
            continue;
          break;
        case kindDip8:
        case kindDip8Bus:
        case kindLed8:
        case kindLed8Bus:
        case kindHex2:
        case kindHex2Bus:
          if (auto s = slots(*c))
            found = has(*s, {{0, 7}});
          else
            continue;
          break;
        case kindFSM:
          if (auto s = slots(*c))
            found = has(*s, {{18, 27}, {2, 9}});
          else
            continue;
          break;
        case kindVEX8:
          if (auto s = slots(*c))
            found = has(*s, {{90, 124}, {0, 44}, {145, 145}});
          else
            continue;
          break;
        case kindTimer:
          if (auto s = slots(*c))
            found = has(*s, {{0, 2}, {3, 3}});
          else
            continue;
          break;
        case kindLegacyAdder:
          if (auto s = slots(*c)) {
            // The first round tests slots 0, 4 and 12, the last one 3, 7 and 15. With 8 and 16
            // added below, slots 9 to 11 are the ones left untested.
            for (int i = 0; i <= 3 && !found; ++i) found = has(*s, {{i, i}, {i + 4, i + 4}, {i + 12, i + 12}});
            if (!found) found = has(*s, {{8, 8}, {16, 16}});
          } else {
            continue;
          }
          break;
        case kindTextBox:
          continue;
        default:
          found = c->KernelIndex == v;
          break;
      }
      if (found) {
        SelectObject(c);
        return true;
      }
    }
    return false;
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseObjectSelectByID));
  }
}

// Narrows the selection itself to the bus taps and then lists each with its present lowest index.
// On false, taps is empty.
bool TCircuitDatabase::GetSelectedTaps(TTapGroupArray& taps) {
  taps.clear();
  if (selection_.empty()) return false;
  // A copy is walked because Deselect changes the list during the loop.
  const std::vector<TDigitComp*> listed = selection_.Items();
  for (size_t i = listed.size(); i-- > 0;)
    if (listed[i]->Kind != kindBusTap) selection_.Deselect(listed[i]);
  if (selection_.empty()) return false;
  for (TDigitComp* t : selection_) taps.push_back({t, t->BusFormat.LowestIndex});
  return true;
}

void TCircuitDatabase::SelectNetSegments(TNetRecord& net) {
  for (const TNetMember& m : net.Members)
    if (m.Object && SegmentKinds.Contains(m.Object->Kind)) SelectObject(m.Object);
}

// Only members on an output pin qualify, and segments and nodes are excluded because they carry
// the net without driving it.
void TCircuitDatabase::SelectNetDrivers(TNetRecord& net) {
  for (const TNetMember& m : net.Members)
    if (m.Object && !SegmentAndNodeKinds.Contains(m.Object->Kind) && IsOutputPinID(m.MemberID)) SelectObject(m.Object);
}

void TCircuitDatabase::DeleteSelectedObjectsGroup() {
  if (EditLocked()) return;  // a simulation runs on the circuit
  // Collects the single deletions, so that they end up as one entry in undo_ or can be taken back
  // together on failure.
  TUndoJournal sub;
  try {
    TDigitComp* o = nullptr;
    // The first selected object is asked for anew each round, so each branch must deselect the one
    // it removed or the loop would meet it again.
    while (FirstSelected(TSelectedKinds::AnyButNodes, o)) {
      if (SegmentKinds.Contains(o->Kind)) {
        auto info = std::make_unique<TDeletedSegmInfo>();
        // The single steps ask for no rebuild of their own; UndoSelectionDelete rebuilds the nets
        // once for the whole group.
        info->RebuildAfterUndo = false;
        info->Segment = UnconnectSegment(*o, info->Ends);
        if (!info->Segment) throw std::runtime_error("The segment could not be taken out of the circuit");
        selection_.Deselect(o);
        PushUndoSegmentDelete(sub, std::move(info));
      } else {
        auto info = std::make_unique<TDeletedCompInfo>();
        info->RebuildAfterUndo = false;
        info->Component = UnconnectDeleteComponent(*o, info->Pins);
        if (!info->Component) throw std::runtime_error("The component could not be taken out of the circuit");
        selection_.Deselect(o);
        // The reference outlives the move below, because moving the unique_ptr hands over the
        // pointer and leaves the record where it is.
        TDeletedCompInfo& kept = *info;
        // Recorded first, so that a failure below still finds it to put back.
        PushUndoComponentDelete(sub, std::move(info));
        DetachComponentAuxData(*kept.Component, kept.FSMFile);
      }
    }
    if (!sub.empty()) {
      TNamedSegmentList named;
      // The nets are rebuilt once, after the last removal. The segments noted in named travel with
      // the undo entry, so that undoing can clear the names they were given.
      RebuildNetsWithNameRecovery(named);
      PushUndoSelectionDelete(undo_, std::move(sub), std::move(named));
    }
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseDeleteSelectedObjectsGroup, e);
    // A deletion that fails part-way records nothing: what was already taken
    // out goes back, newest first, and the nets follow the circuit again.
    while (!sub.empty()) TUndoPlayer(*this).UndoOneStep(sub);
    // A second failure is only reported, so the selection is still emptied and the drawing
    // repainted below.
    try {
      RebuildNetsAndRenumber();
    } catch (const std::exception& again) {
      ReportException(TTraceSite::CircuitDatabaseDeleteSelectedObjectsGroup, again);
    }
  }
  // Also drops selected nodes, which the loop above passes over.
  selection_.DeselectAll();
  Events().SelectionCount(0);
  Events().RepaintAll();
}

}  // namespace zelk
