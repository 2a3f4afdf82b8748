// Wire and bus segment insertion: both ends are linked to what lies there (a
// free end or pin directly, the interior of a segment by splitting it, a
// linked corner through a new node, a node in a free place) and a segment in
// line with the new one is absorbed into it.  For buses the same step keeps
// the segment sets, the bus name and the label flags consistent.

#include <stdexcept>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/UndoPlayer.h"

namespace zelk {

namespace {

// Links a new wire or bus into the circuit and takes it out again, driven by one record per end.
// An insertion first checks the place, then classifies both ends, connects them, pushes the
// records for undo and rebuilds the nets. Connecting stores in those records what it removes,
// including ownership of absorbed segments, so the same records must later be handed to the
// disconnecting code. Moves and pastes share the connecting step but also settle the segment sets
// there, while a plain insertion leaves them to the rebuild.
constexpr int16_t kAllLabelFlags = -1;

size_t SlotOf(int64_t link) { return static_cast<size_t>(TBasicObject::GetPinOfID(link)); }

// Set1 and Set2 take over the set found at that end. Into1 merges the set of end 2 into that of
// end 1 and keeps the latter; Into2 does the reverse.
enum class TSetAction : uint8_t { New, Set1, Set2, Into1, Into2 };
// Name1 and Name2 copy the name of the segment absorbed at that end. The shared variants depend on
// both ends having the same naming segment.
enum class TNameAction : uint8_t { Keep, Clear, Name1, Name2, Name1IfShared, Name2IfShared, ClearUnlessShared };
enum class TNamingAction : uint8_t { None, Becomes, BecomesIfShared };

struct TNamingRule {
  TSetAction Set;
  TNameAction Name;
  TNamingAction Naming;
};

// Indexed by the state of end 1, of end 2 (0 no set noted, 1 the set has no
// named naming segment, 2 it has one, 3 this end absorbed that very segment)
// and whether the new bus has a name of its own.
const TNamingRule& NamingRule(int end1, int end2, bool named) {
  using enum TSetAction;
  using enum TNameAction;
  using enum TNamingAction;
  // Two examples: a named bus whose end 1 meets a named set and whose end 2 is free reads
  // [2][0][1], joins the set and loses its own name. An unnamed bus that absorbed the naming
  // segment at end 1 reads [3][0][0], takes over its name and becomes the naming segment.
  static constexpr TNamingRule kRules[4][4][2] = {
      {{{New, Keep, None}, {New, Keep, Becomes}},
       {{Set2, Keep, None}, {Set2, Keep, Becomes}},
       {{Set2, Keep, None}, {Set2, Clear, None}},
       {{Set2, Name2, Becomes}, {Set2, Keep, Becomes}}},
      {{{Set1, Keep, None}, {Set1, Keep, Becomes}},
       {{Into2, Keep, None}, {Into2, Keep, Becomes}},
       {{Into2, Keep, None}, {Into2, Clear, None}},
       {{Into2, Name2, Becomes}, {Into2, Keep, Becomes}}},
      {{{Set1, Keep, None}, {Set1, Clear, None}},
       {{Into1, Keep, None}, {Into1, Clear, None}},
       {{Into2, Keep, None}, {Into2, Clear, None}},
       {{Into1, Name2IfShared, BecomesIfShared}, {Into1, ClearUnlessShared, BecomesIfShared}}},
      {{{Set1, Name1, Becomes}, {Set1, Keep, Becomes}},
       {{Into1, Name1, Becomes}, {Into1, Keep, Becomes}},
       {{Into2, Name1IfShared, BecomesIfShared}, {Into2, ClearUnlessShared, BecomesIfShared}},
       {{Into2, Name1, Becomes}, {Into2, Keep, Becomes}}},
  };
  return kRules[end1][end2][named ? 1 : 0];
}

// New label flags of a bus by the cases of its ends and the label state (0
// insertion, 1 an insertion linked to a free bus end, 2 move or paste).
int16_t LabelFlagsAfter(int16_t flags, int16_t accumulator, uint8_t case1, uint8_t case2, int state) {
  // An absorbed segment decides first. With own flags 0110 and accumulated flags 0011, a move or
  // paste keeps the common 0010, while an insertion takes 0011 as it is.
  if (case1 == 3 || case2 == 3) return state == 2 ? static_cast<int16_t>(flags & accumulator) : accumulator;
  const bool plain1 = case1 == 0 || case1 == 2, plain2 = case2 == 0 || case2 == 2;
  // Both ends are free or directly linked here. Own flags stay, unless an insertion met a free bus
  // end, which sets all flags.
  if (plain1 && plain2) {
    if (case1 == 0 && case2 == 0) return flags;
    return state == 1 ? kAllLabelFlags : flags;
  }
  return state == 2 ? flags : kAllLabelFlags;
}

const TDigitComp* NamedNamingOf(const TSegmentSet* set) {
  const TDigitComp* n = set ? set->GetNamingSegment() : nullptr;
  return n && !n->Name.empty() ? n : nullptr;
}

bool IsBusOrSplit(const TDigitComp* o) { return o && (o->Kind == kindBus || o->Kind == kindBusSplit); }

}  // namespace

bool TCircuitDatabase::IsNamingSegment(const TDigitComp& seg) const {
  return !seg.Name.empty() && seg.SegmentSet && seg.SegmentSet->GetNamingSegment() == &seg;
}

// Inserts the segment described by the placement record. With startOnly it only checks the first
// point, and the width and index found there remain in the record for the later full call.
// Exceptions end as a Failed result with no object.
TPlacementResult TCircuitDatabase::InsertNewSegm(TGridPoint p1, TGridPoint p2, const TGridRect& margins,
                                                 bool startOnly) {
  using enum TPlacementCode;
  TPlacementResult r;
  if (EditLocked()) return r.With(NothingToDo);  // a simulation runs on the circuit
  try {
    TDigitComp& t = *placementRecord_;
    if (t.Kind != kindWire && t.Kind != kindBus) return r.With(Failed);
    r = CheckSegmentPlacement({.P1 = p1,
                               .P2 = p2,
                               .StartOnly = startOnly,
                               .Name = t.Name,
                               .Kind = t.Kind,
                               .Filter = TIterFilter::All,
                               .Margins = margins},
                              t.BusFormat);
    if (startOnly || !r.Done()) return r;
    // Works on a copy, so the default index set below does not reach the placement record.
    TBusFormat format = t.BusFormat;
    if (t.Kind == kindBus) {
      // A bus has at least one wire, and its wires are numbered 0..63.
      if (format.Width == -1) return r.With(UnsizedBus);
      if (format.LowestIndex == -1) format.LowestIndex = 0;
      if (format.Width < 1 || format.Width > 64 || format.LowestIndex < 0 || format.LowestIndex > 63)
        return r.With(Failed);
    }
    auto seg = NewSegment(p1, p2, t.Name, format, t.Kind);
    auto info = std::make_unique<TInsertedSegmInfo>();
    info->ID = seg->ID;
    // Both ends are classified before either is connected, while the new segment is not yet
    // listed, so the records describe the circuit without it.
    ClassifyEndPoint(seg->P1, seg->Kind, seg->Orientation, info->Ends[0]);
    ClassifyEndPoint(seg->P2, seg->Kind, seg->Orientation, info->Ends[1]);
    TDigitComp* listed = ConnectSegmentEnds(std::move(seg), TConnectMode::Insert, info->Ends);
    // The records are pushed only after connecting, because connecting completes them with what
    // undo needs.
    PushUndoWireBusInsertion(undo_, std::move(info));
    RebuildNetsAndRenumber();
    r.Made = listed;
    return r;
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseInsertNewSegm, e);
    r.Made = nullptr;
    return r.With(Failed);
  }
}

// Handles each end by its case, then for a bus settles flags, name and set, and finally lists the
// segment. Takes ownership of the segment and returns the listed object; the ends are updated for
// DisconnectSegmentEnds.
TDigitComp* TCircuitDatabase::ConnectSegmentEnds(std::unique_ptr<TDigitComp> seg, TConnectMode mode,
                                                 std::array<TInfoPinIns, 2>& ends) {
  TDigitComp& s = *seg;
  const bool bus = s.Kind == kindBus;
  const int nodeKind = bus ? kindBusNode : kindWireNode;
  TSegmentSet* noted[2] = {};
  // These pointers stay valid through the naming step because the end records own the absorbed
  // segments.
  const TDigitComp* absorbed[2] = {};  // the segment taken in at each end
  bool absorbedNaming[2] = {};
  // All bits set is the neutral start for the AND over the absorbed segments' flags.
  int16_t accumulator = kAllLabelFlags;
  int labelState = mode == TConnectMode::Insert ? 0 : 2;

  for (int a = 1; a <= 2; ++a) {
    TInfoPinIns& info = ends[static_cast<size_t>(a - 1)];
    const TGridPoint p = a == 1 ? s.P1 : s.P2;
    TSegmentSet*& note = noted[a - 1];
    switch (info.Case) {
      case 1: {
        TDigitComp* split = info.TargetRef;
        if (!split) break;
        SplitSegmentAt(info, p, s, a, nodeKind);
        if (bus) note = split->SegmentSet;
        break;
      }
      case 2: {
        TDigitComp* o = ObjectOfLink(info.Target, &s);
        if (!o) break;
        // Both directions of the link are written: the neighbour's slot names this end, and this
        // end names the neighbour's slot.
        o->Links[SlotOf(info.Target)] = MakePinID(s, a);
        s.Links[static_cast<size_t>(a)] = info.Target;
        if (bus) {
          if (o->Kind == kindBus && mode == TConnectMode::Insert) labelState = 1;
          if (IsBusOrSplit(o)) note = o->SegmentSet;
        }
        break;
      }
      case 3: {
        TDigitComp* o = info.TargetRef;
        if (!o) break;
        // Ownership moves into the end record, which keeps the absorbed segment alive for undo.
        info.TargetSegment = UnlistObject(o);
        // EndIndex is the end that touches the new segment, so the new one is stretched to the
        // other. A segment from 10 to 20 absorbing one from 20 to 30 at its second end has
        // EndIndex 1 and far 2, and now runs to 30.
        const int far = info.EndIndex == 2 ? 1 : 2;
        (a == 1 ? s.P1 : s.P2) = far == 1 ? o->P1 : o->P2;
        ComputePinCoords(s);
        UpdateBoundingRect(s);
        // Whatever hung on the far end must now point to the new segment; otherwise it would still
        // refer to the unlisted one. A zero link means nothing was attached.
        const int64_t farLink = o->Links[static_cast<size_t>(far)];
        if (farLink != 0) {
          s.Links[static_cast<size_t>(a)] = farLink;
          Repoint(farLink, MakePinID(s, a), &s);
        }
        RebuildChains();
        if (bus) {
          accumulator = static_cast<int16_t>(accumulator & o->BusFormat.LabelFlags);
          note = o->SegmentSet;
          absorbed[a - 1] = o;
          absorbedNaming[a - 1] = IsNamingSegment(*o);
        }
        break;
      }
      case 4: {
        JoinAtNode(info, p, s, a, nodeKind);
        if (bus) {
          const TDigitComp* e = ObjectOfLink(info.Target, &s);
          if (IsBusOrSplit(e) && e->SegmentSet) {
            note = e->SegmentSet;
          } else if (const TDigitComp* f = ObjectOfLink(info.Extra1, &s)) {
            note = f->SegmentSet;
          }
        }
        break;
      }
      case 5: {
        AttachToNode(info, s, a);
        if (bus && !note)
          if (const TDigitComp* n = FindNodeByID(info.Target))
            for (size_t k = 1; k <= 4 && k < n->Links.size() && !note; ++k) {
              // The new segment is already attached to the node and must be skipped, since it has
              // no set to offer yet. The search ends at the first neighbour that has one.
              const TDigitComp* o = n->Links[k] != 0 ? ObjectOfLink(n->Links[k], &s) : nullptr;
              if (o != &s && IsBusOrSplit(o)) note = o->SegmentSet;
            }
        break;
      }
      default:
        break;
    }
  }

  if (bus) {
    s.BusFormat.LabelFlags =
        LabelFlagsAfter(s.BusFormat.LabelFlags, accumulator, ends[0].Case, ends[1].Case, labelState);
    int state[2];
    for (int i = 0; i < 2; ++i) {
      if (!noted[i])
        state[i] = 0;
      else if (!NamedNamingOf(noted[i]))
        state[i] = 1;
      else
        state[i] = absorbedNaming[i] ? 3 : 2;
    }
    const TNamingRule& rule = NamingRule(state[0], state[1], !s.Name.empty());
    // The shared rules apply only when both sets have a named naming segment, so two missing
    // naming segments that compare equal here have no effect.
    const bool shared = noted[0] && noted[1] && noted[0]->GetNamingSegment() == noted[1]->GetNamingSegment();
    const std::string oldName = s.Name;
    switch (rule.Name) {
      case TNameAction::Clear:
        s.Name.clear();
        break;
      case TNameAction::Name1:
        if (absorbed[0]) s.Name = absorbed[0]->Name;
        break;
      case TNameAction::Name2:
        if (absorbed[1]) s.Name = absorbed[1]->Name;
        break;
      case TNameAction::Name1IfShared:
        if (shared && absorbed[0]) s.Name = absorbed[0]->Name;
        break;
      case TNameAction::Name2IfShared:
        if (shared && absorbed[1]) s.Name = absorbed[1]->Name;
        break;
      case TNameAction::ClearUnlessShared:
        if (!shared) s.Name.clear();
        break;
      default:
        break;
    }
    // A moved or pasted bus that gives up or changes its name gets it back
    // with the undo of the edit.
    if (mode != TConnectMode::Insert && s.Name != oldName) erasedNames_.push_back({s.ID, oldName});
    // An insertion leaves the sets to the rebuild that follows it.
    if (mode != TConnectMode::Insert) {
      // The set is needed at once in a move or paste, because segments connected later in the same
      // edit look up their neighbours' sets.
      TSegmentSet* set = nullptr;
      switch (rule.Set) {
        case TSetAction::New:
          set = netlist_.NewSegmentSet(s.Kind);
          break;
        case TSetAction::Set1:
          set = noted[0];
          break;
        case TSetAction::Set2:
          set = noted[1];
          break;
        case TSetAction::Into1:
          // Names given up in the merge are collected, so that undoing the edit or a refused paste
          // can restore them.
          MergeSuperSets(noted[0], noted[1], &erasedNames_);
          set = noted[0];
          break;
        case TSetAction::Into2:
          MergeSuperSets(noted[1], noted[0], &erasedNames_);
          set = noted[1];
          break;
      }
      if (set) {
        s.SegmentSet = set;
        set->Add(&s);
        if (rule.Naming == TNamingAction::Becomes || (rule.Naming == TNamingAction::BecomesIfShared && shared))
          set->AssignNamingSegment(&s);
      }
    }
  }
  // The segment is listed only after its links and set are complete.
  TDigitComp* listed = ListObject(std::move(seg));
  RebuildChains();
  return listed;
}

// Reverses ConnectSegmentEnds from the same end records and returns ownership of the segment, or
// null when it was not in the list.
std::unique_ptr<TDigitComp> TCircuitDatabase::DisconnectSegmentEnds(TDigitComp& seg, std::array<TInfoPinIns, 2>& ends) {
  for (int a = 1; a <= 2; ++a) {
    TInfoPinIns& info = ends[static_cast<size_t>(a - 1)];
    const size_t slot = static_cast<size_t>(a);
    switch (info.Case) {
      case 1:
        UnsplitSegment(info, &seg);
        break;
      case 2:
        if (TDigitComp* o = ObjectOfLink(info.Target, &seg)) o->Links[SlotOf(info.Target)] = 0;
        break;
      case 3: {
        if (!info.TargetSegment) break;
        TDigitComp& o = *info.TargetSegment;
        // The end shrinks back to the touching point: in the example of 10 to 30 with EndIndex 1,
        // P2 returns to 20, where the absorbed segment begins.
        const int far = info.EndIndex == 2 ? 1 : 2;
        (a == 1 ? seg.P1 : seg.P2) = info.EndIndex == 1 ? o.P1 : o.P2;
        ComputePinCoords(seg);
        UpdateBoundingRect(seg);
        // The neighbour at the far end is handed back to the absorbed segment. This reads the
        // link, so it must run before the slot is cleared below.
        if (seg.Links[slot] != 0) Repoint(seg.Links[slot], MakePinID(o, far), &seg);
        // The circuit owns the absorbed segment again, and TargetRef is set anew so that the
        // record points to the listed object.
        info.TargetRef = ListObject(std::move(info.TargetSegment));
        RebuildChains();
        break;
      }
      case 4:
        UnjoinAtNode(info, &seg);
        break;
      case 5:
        DetachFromNode(info, seg, a);
        break;
      default:
        break;
    }
    seg.Links[slot] = 0;
  }
  auto owned = seg.List.InList ? UnlistObject(&seg) : nullptr;
  RebuildChains();
  return owned;
}

// Looks the segment up by its identifier and throws if it is gone, before anything is changed.
// Nets are rebuilt last, once the segment has been disposed of.
void TUndoPlayer::UndoInsertNewSegm(TInsertedSegmInfo& info) {
  try {
    TDigitComp* seg = db_.FindSegmentByID(info.ID);
    if (!seg) throw std::runtime_error("The inserted segment is no longer in the circuit");
    auto owned = db_.DisconnectSegmentEnds(*seg, info.Ends);
    db_.DisposeObject(owned);
    db_.RebuildNetsAndRenumber();
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseUndoInsertNewSegm));
  }
}

}  // namespace zelk
