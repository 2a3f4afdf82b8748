// Nets, segment sets and super-sets, derived from the links after every
// edit.  The rebuild starts from nothing each time; it follows every link
// once and finds objects through the identifier index, so it costs in
// proportion to the circuit.
//
// The rebuild merges nets through a union-find over the nets it created and
// concatenates member lists in constant time; duplicate members and the
// renumbering are settled once at the end.  The result is the one the plain
// net operations of the netlist part (NetList.h), which owns the nets, sets
// and labels, would give when applied one after the other.  What needs the
// item list stays here.

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/IdTable.h"

namespace zelk {

// --- Merges across taps and splits ----------------------------------------------------

void TCircuitDatabase::MergeTapNets(TDigitComp& wire, TDigitComp& bus, int32_t tapIndex) {
  if (wire.Nets.size() != 1 || bus.Nets.empty()) return;
  const int32_t i = tapIndex - bus.BusFormat.LowestIndex;
  if (i < 0 || i >= static_cast<int32_t>(bus.Nets.size())) return;
  netlist_.Merge(wire.Nets[0], bus.Nets[static_cast<size_t>(i)]);
}

void TCircuitDatabase::MergeSplitNets(TDigitComp& a, TDigitComp& b) {
  const int32_t la = a.BusFormat.LowestIndex, lb = b.BusFormat.LowestIndex;
  if (a.Nets.empty() || b.Nets.empty() || la < 0 || lb < 0) return;
  const int32_t ha = la + static_cast<int32_t>(a.Nets.size()) - 1;
  const int32_t hb = lb + static_cast<int32_t>(b.Nets.size()) - 1;
  for (int32_t i = std::max(la, lb); i <= std::min(ha, hb); ++i)
    netlist_.Merge(a.Nets[static_cast<size_t>(i - la)], b.Nets[static_cast<size_t>(i - lb)]);
}

// --- The rebuild ----------------------------------------------------------------------

namespace {

// Nets of one rebuild.  Until Finish a net is a scratch record whose Number
// is its place among the nets made; a merged net forwards to the one that
// absorbed it.  Only the nets that survive become records of the net list.
class TNetBuilder {
 public:
  TNetBuilder(TNetList& nets, size_t expectedNets, size_t expectedMembers) : nets_(nets) {
    parent_.reserve(expectedNets);
    head_.reserve(expectedNets);
    tail_.reserve(expectedNets);
    members_.reserve(expectedMembers);
    next_.reserve(expectedMembers);
  }

  TNetRecord* NewNet() {
    // A deque keeps the scratch records in place while it grows.
    TNetRecord& net = scratch_.emplace_back();
    net.Number = static_cast<int32_t>(scratch_.size());
    parent_.push_back(static_cast<int32_t>(parent_.size()));
    head_.push_back(-1);
    tail_.push_back(-1);
    return &net;
  }

  void NewNetArray(int count, TNetListArray& nets) {
    nets.assign(static_cast<size_t>(std::max(count, 1)), nullptr);
    for (auto& n : nets) n = NewNet();
  }

  // Appends without looking for an equal member; duplicates go at the end.
  void AddMember(TDigitComp* object, TNetRecord* net, int64_t memberID) {
    if (!net) return;
    const int32_t r = Root(Index(net));
    const int32_t m = static_cast<int32_t>(members_.size());
    members_.push_back({memberID, object});
    next_.push_back(-1);
    if (head_[static_cast<size_t>(r)] < 0)
      head_[static_cast<size_t>(r)] = m;
    else
      next_[static_cast<size_t>(tail_[static_cast<size_t>(r)])] = m;
    tail_[static_cast<size_t>(r)] = m;
  }

  void AddPinToNets(TDigitComp* object, const TNetListArray& nets, int64_t id) {
    if (id == 0) return;
    for (size_t p = 0; p < nets.size(); ++p)
      AddMember(object, nets[p], TBasicObject::MakeNetMemberID(static_cast<int32_t>(p), id));
  }

  // The first argument survives with its members first, unless it has none.
  void Merge(TNetRecord* a, TNetRecord* b) {
    if (!a || !b) return;
    int32_t ra = Root(Index(a)), rb = Root(Index(b));
    if (ra == rb) return;
    const bool aEmpty = head_[static_cast<size_t>(ra)] < 0, bEmpty = head_[static_cast<size_t>(rb)] < 0;
    if (aEmpty && !bEmpty) std::swap(ra, rb);
    parent_[static_cast<size_t>(rb)] = ra;
    if (head_[static_cast<size_t>(rb)] < 0) return;
    if (head_[static_cast<size_t>(ra)] < 0)
      head_[static_cast<size_t>(ra)] = head_[static_cast<size_t>(rb)];
    else
      next_[static_cast<size_t>(tail_[static_cast<size_t>(ra)])] = head_[static_cast<size_t>(rb)];
    tail_[static_cast<size_t>(ra)] = tail_[static_cast<size_t>(rb)];
  }

  void MergeArrays(const TNetListArray& a, const TNetListArray& b) {
    if (a.empty() || a.size() != b.size()) return;
    for (size_t i = 0; i < a.size(); ++i) Merge(a[i], b[i]);
  }

  // Calls Fn(member) for the members of the net so far, in order.
  template <class Fn>
  void ForMembers(TNetRecord* net, Fn&& fn) const {
    for (int32_t m = head_[static_cast<size_t>(Root(Index(net)))]; m >= 0; m = next_[static_cast<size_t>(m)])
      fn(members_[static_cast<size_t>(m)]);
  }

  // Makes a record for every net that absorbed the others, numbered from 1
  // in the order the nets were made, with its members (the first of equal
  // members kept), and points every segment of Segments at its record.
  void Finish(const std::vector<const std::vector<TDigitComp*>*>& segments) {
    std::vector<TNetRecord*> made(scratch_.size(), nullptr);
    for (size_t i = 0; i < scratch_.size(); ++i) {
      if (Root(static_cast<int32_t>(i)) != static_cast<int32_t>(i)) continue;
      auto net = std::make_unique<TNetRecord>();
      net->Number = static_cast<int32_t>(nets_.size()) + 1;
      size_t count = 0;
      for (int32_t m = head_[i]; m >= 0; m = next_[static_cast<size_t>(m)]) ++count;
      net->Members.reserve(count);
      if (count > 16) seen_.Start(count);
      for (int32_t m = head_[i]; m >= 0; m = next_[static_cast<size_t>(m)]) {
        const TNetMember& src = members_[static_cast<size_t>(m)];
        if (!(count > 16 ? seen_.Add(src.MemberID, true) != nullptr : Holds(*net, src.MemberID)))
          net->Members.push_back(src);
      }
      made[i] = net.get();
      nets_.push_back(std::move(net));
    }
    for (const auto* list : segments)
      for (TDigitComp* s : *list)
        for (auto& n : s->Nets)
          if (n) n = made[static_cast<size_t>(Root(Index(n)))];
  }

 private:
  static bool Holds(const TNetRecord& net, int64_t id) {
    for (const TNetMember& m : net.Members)
      if (m.MemberID == id) return true;
    return false;
  }
  // Nets keep their creation place in Number until Finish.
  static int32_t Index(const TNetRecord* net) { return net->Number - 1; }
  int32_t Root(int32_t i) const {
    while (parent_[static_cast<size_t>(i)] != i) {
      const int32_t up = parent_[static_cast<size_t>(parent_[static_cast<size_t>(i)])];
      parent_[static_cast<size_t>(i)] = up;
      i = up;
    }
    return i;
  }

  TNetList& nets_;
  std::deque<TNetRecord> scratch_;
  mutable std::vector<int32_t> parent_;
  std::vector<int32_t> head_, tail_;
  std::vector<TNetMember> members_;
  std::vector<int32_t> next_;
  // Member identifiers already taken for the net being written.
  TIdTable<bool> seen_;
};

// End pin (1 or 2) named by a link between two segments.
size_t EndOfLink(int64_t link) {
  const int32_t pin = TBasicObject::GetPinOfID(link);
  if (pin != 1 && pin != 2) throw std::runtime_error("A segment is linked to a pin that is not one of its ends");
  return static_cast<size_t>(pin - 1);
}

}  // namespace

void TCircuitDatabase::RebuildNetsAndRenumber() {
  RebuildNetListSuperSet();
  RebuildSuperSetIDs();
  NoteErasedNames();
}

void TCircuitDatabase::RebuildNetsWithNameRecovery(TNamedSegmentList& named) {
  RebuildNetListSuperSet();
  RecoverSuperSetBusNames(named);
  RebuildSuperSetIDs();
  NoteErasedNames();
}

// Every edit records its entry before its closing rebuild, so names erased up
// to here belong to the newest entry.
void TCircuitDatabase::NoteErasedNames() {
  if (erasedNames_.empty()) return;
  if (reverting_ == 0 && !undo_.empty() && undo_.back()->Kind != TUndoKind::Selection) {
    auto& kept = undo_.back()->ErasedNames;
    kept.insert(kept.end(), std::make_move_iterator(erasedNames_.begin()), std::make_move_iterator(erasedNames_.end()));
  }
  erasedNames_.clear();
}

// The oldest note of a segment is its name before the edit, so it goes last.
void TCircuitDatabase::RestoreErasedNames(std::vector<TErasedBusName>& names) {
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    if (TDigitComp* s = FindBusByID(it->ID)) s->Name = it->Name;
  names.clear();
}

void TCircuitDatabase::RebuildNetListSuperSet() {
  try {
    ClearNetlist(false);
    const auto& wires = categories_[catWireSegments];
    const auto& buses = categories_[catBusSegments];
    const auto& components = categories_[catComponents];
    size_t expected = wires.size();
    for (const TDigitComp* b : buses) expected += static_cast<size_t>(std::max<int>(b->BusFormat.Width, 1));
    TNetBuilder nets(netlist_.Nets(), expected, expected * 2 + components.size() * 4);

    // Fresh nets: wires first, then the wires of each bus.
    for (const auto* list : {&wires, &buses})
      for (TDigitComp* s : *list) {
        s->SegmentSet = nullptr;
        s->ScanStamps = {0, 0};
        nets.NewNetArray(s->Kind == kindBus ? s->BusFormat.Width : 1, s->Nets);
        nets.AddPinToNets(s, s->Nets, s->ID);
      }
    // A tap whose bus is gone keeps no set of an earlier rebuild.
    for (TDigitComp* c : components)
      if (c->Kind == kindBusTap) c->SegmentSet = nullptr;

    // Connectivity, wires then buses; each segment end is followed once.
    for (int pass = 0; pass < 2; ++pass) {
      const int segKind = pass == 0 ? kindWire : kindBus;
      const int nodeKind = pass == 0 ? kindWireNode : kindBusNode;
      TDigitComp* (TCircuitDatabase::*findSegment)(int64_t) const =
          pass == 0 ? &TCircuitDatabase::FindWireByID : &TCircuitDatabase::FindBusByID;
      TDigitComp* (TCircuitDatabase::*findNode)(int64_t) const =
          pass == 0 ? &TCircuitDatabase::FindWireNodeByID : &TCircuitDatabase::FindBusNodeByID;
      for (TDigitComp* s : pass == 0 ? wires : buses) {
        for (size_t e = 0; e < 2; ++e) {
          if (s->ScanStamps[e] == 1) continue;
          s->ScanStamps[e] = 1;
          const int64_t link = e + 1 < s->Links.size() ? s->Links[e + 1] : 0;
          if (link == 0) continue;
          if (IDHasKind(segKind, link)) {
            TDigitComp* other = (this->*findSegment)(link);
            if (!other) continue;
            other->ScanStamps[EndOfLink(link)] = 1;
            nets.MergeArrays(s->Nets, other->Nets);
          } else if (IDHasKind(nodeKind, link)) {
            TDigitComp* node = (this->*findNode)(link);
            if (!node) continue;
            for (size_t k = 1; k <= 4 && k < node->Links.size(); ++k) {
              const int64_t m = node->Links[k];
              if (m == 0 || ObjectIDOf(m) == s->ID) continue;
              if (IDHasKind(segKind, m)) {
                TDigitComp* other = (this->*findSegment)(m);
                if (!other) continue;
                other->ScanStamps[EndOfLink(m)] = 1;
                nets.MergeArrays(s->Nets, other->Nets);
              } else if (TDigitComp* owner = FindObjectByID(m)) {
                nets.AddPinToNets(owner, s->Nets, m);
              }
            }
          } else if (TDigitComp* owner = FindObjectByID(link)) {
            nets.AddPinToNets(owner, s->Nets, link);
          }
        }
      }
    }

    // Segment sets: the segments of each first net, named by the first
    // named one.
    for (const auto* list : {&wires, &buses}) {
      for (TDigitComp* start : *list) {
        if (start->Nets.empty() || start->ScanStamps[0] == 2) continue;
        TSegmentSet* set = nullptr;
        nets.ForMembers(start->Nets[0], [&](const TNetMember& m) {
          TDigitComp* o = m.Object;
          if (!o || o->Kind != start->Kind || o->ScanStamps[0] == 2) return;
          if (!set) set = netlist_.NewSegmentSet(start->Kind);
          o->ScanStamps[0] = 2;
          set->Add(o);
          o->SegmentSet = set;
          if (!o->Name.empty() && !set->HasNamingSegment()) set->SetNamingSegment(o);
        });
      }
    }

    // Splits join the wires of equal absolute index and the super-sets.
    for (TDigitComp* c : components) {
      if (c->Kind != kindBusSplit) continue;
      TDigitComp* bus[3] = {};
      GetBussesAroundSplit(*c, bus[0], bus[1], bus[2]);
      auto mergeSplit = [&](TDigitComp* a, TDigitComp* b) {
        const int32_t la = a->BusFormat.LowestIndex, lb = b->BusFormat.LowestIndex;
        if (a->Nets.empty() || b->Nets.empty() || la < 0 || lb < 0) return;
        const int32_t ha = la + static_cast<int32_t>(a->Nets.size()) - 1;
        const int32_t hb = lb + static_cast<int32_t>(b->Nets.size()) - 1;
        for (int32_t i = std::max(la, lb); i <= std::min(ha, hb); ++i)
          nets.Merge(a->Nets[static_cast<size_t>(i - la)], b->Nets[static_cast<size_t>(i - lb)]);
      };
      if (bus[0] && bus[1]) {
        mergeSplit(bus[0], bus[1]);
        if (bus[2]) {
          mergeSplit(bus[0], bus[2]);
          mergeSplit(bus[1], bus[2]);
        }
      }
      if (!bus[0] || !bus[0]->SegmentSet) {
        TSegmentSet* own = netlist_.NewSegmentSet(kindBus);
        own->Add(c);
        c->SegmentSet = own;
        continue;
      }
      TSegmentSet* set = bus[0]->SegmentSet;
      set->Add(c);
      c->SegmentSet = set;
      if (bus[1]) MergeSuperSets(set, bus[1]->SegmentSet, &erasedNames_);
      if (bus[2]) MergeSuperSets(set, bus[2]->SegmentSet, &erasedNames_);
    }

    // Taps join their wire to one wire of the bus.
    auto firstSegmentAt = [this](int64_t link, int segKind, int nodeKind) -> TDigitComp* {
      if (link == 0) return nullptr;
      if (IDHasKind(segKind, link)) return segKind == kindWire ? FindWireByID(link) : FindBusByID(link);
      if (!IDHasKind(nodeKind, link)) return nullptr;
      const TDigitComp* node = nodeKind == kindWireNode ? FindWireNodeByID(link) : FindBusNodeByID(link);
      if (!node) return nullptr;
      for (size_t k = 1; k <= 4 && k < node->Links.size(); ++k)
        if (IDHasKind(segKind, node->Links[k]))
          if (TDigitComp* s = segKind == kindWire ? FindWireByID(node->Links[k]) : FindBusByID(node->Links[k]))
            return s;
      return nullptr;
    };
    for (TDigitComp* c : components) {
      if (c->Kind != kindBusTap || c->Links.size() < 2) continue;
      TDigitComp* bus = firstSegmentAt(c->Links[0], kindBus, kindBusNode);
      if (!bus) continue;
      c->SegmentSet = bus->SegmentSet;
      TDigitComp* wire = firstSegmentAt(c->Links[1], kindWire, kindWireNode);
      if (!wire || wire->Nets.size() != 1 || bus->Nets.empty()) continue;
      const int32_t i = c->BusFormat.LowestIndex - bus->BusFormat.LowestIndex;
      if (i < 0 || i >= static_cast<int32_t>(bus->Nets.size())) continue;
      nets.Merge(wire->Nets[0], bus->Nets[static_cast<size_t>(i)]);
    }

    nets.Finish({&wires, &buses});
  } catch (...) {
    // No half-built nets stay behind: segments would point at nets the
    // next clear frees.
    for (const auto* list : {&categories_[catWireSegments], &categories_[catBusSegments]})
      for (TDigitComp* s : *list) s->Nets.clear();
    ClearNetlist(false);
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseRebuildNetListSuperSet));
  }
}

void TCircuitDatabase::RebuildSuperSetIDs() {
  try {
    netlist_.ClearLabels();
    netlist_.Labels().push_back({});
    for (size_t i = 0; i < netlist_.SuperSets().size(); ++i) {
      TSuperSet& s = *netlist_.SuperSets()[i];
      const int32_t n = static_cast<int32_t>(i) + 1;
      s.SetNumber(n);
      netlist_.Labels().push_back({s.NamingSegment() ? s.NamingSegment()->Name : std::string(), n});
    }
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseRebuildSuperSetIDs));
  }
}

void TCircuitDatabase::RecoverSuperSetBusNames(TNamedSegmentList& named) {
  try {
    // Bus numbers and labels are still those of the rebuild before the edit.
    for (const auto& s : netlist_.SuperSets()) {
      if (s->NamingSegment() && !s->NamingSegment()->Name.empty()) continue;
      const int32_t n = s->GetFirstBusNumber();
      if (n <= 0 || n >= static_cast<int32_t>(netlist_.Labels().size())) continue;
      const std::string& former = netlist_.Labels()[static_cast<size_t>(n)].NameText;
      if (former.empty()) continue;
      if (TDigitComp* seg = s->NameFirstSegment(former + "/001")) named.push_back(seg);
    }
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseRecoverSuperSetBusNames));
  }
}

}  // namespace zelk
