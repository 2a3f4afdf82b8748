/*
 * Owns the nets of a circuit along with its segment sets and super-sets, and keeps net numbers
 * equal to list position plus one. Members are identified by an id that combines a pin index with
 * an object id, and a net holds each id once when filled through AddMember. Merging destroys one
 * of the two records, so segments pointing at it are redirected to the survivor.
 */
#include "circuit/database/NetList.h"

#include <algorithm>

namespace zelk {

void TCircuitNetlist::Clear(bool labelsToo) {
  // Super-sets first: they name sets, sets name segments, nets name both.
  superSets_.clear();
  segmentSets_.clear();
  nets_.clear();
  if (labelsToo) ClearLabels();
}

void TCircuitNetlist::ClearSetMembers() {
  for (auto& s : segmentSets_) s->Members.clear();
}

TNetRecord* TCircuitNetlist::NewNet() {
  auto net = std::make_unique<TNetRecord>();
  net->Number = static_cast<int32_t>(nets_.size()) + 1;
  nets_.push_back(std::move(net));
  return nets_.back().get();
}

// A count of zero or less still yields one net.
void TCircuitNetlist::NewNetArray(int count, TNetListArray& nets) {
  nets.clear();
  for (int i = 0; i < std::max(count, 1); ++i) nets.push_back(NewNet());
}

void TCircuitNetlist::AddMember(TDigitComp* object, TNetRecord* net, int64_t memberID) {
  if (!net || FindMember(net, memberID) >= 0) return;
  net->Members.push_back({memberID, object});
}

// The index in the array becomes the pin part of the member id, so an array of four nets receives
// pins 0 to 3 of the same object.
void TCircuitNetlist::AddPinToNets(TDigitComp* object, const TNetListArray& nets, int64_t id) {
  if (id == 0) return;
  for (size_t p = 0; p < nets.size(); ++p)
    AddMember(object, nets[p], TBasicObject::MakeNetMemberID(static_cast<int32_t>(p), id));
}

int TCircuitNetlist::FindMember(const TNetRecord* net, int64_t memberID) {
  if (!net) return -1;
  for (size_t i = 0; i < net->Members.size(); ++i)
    if (net->Members[i].MemberID == memberID) return static_cast<int>(i);
  return -1;
}

// Destroys the record and closes the numbering: removing net 2 of 4 turns 3 and 4 into 2 and 3.
void TCircuitNetlist::Remove(TNetRecord* net) {
  auto it = std::find_if(nets_.begin(), nets_.end(), [net](const auto& n) { return n.get() == net; });
  if (it == nets_.end()) return;
  it = nets_.erase(it);
  for (; it != nets_.end(); ++it) (*it)->Number = static_cast<int32_t>(it - nets_.begin()) + 1;
}

void TCircuitNetlist::RelinkMembers(TNetRecord& net) {
  for (const TNetMember& m : net.Members) {
    TDigitComp* o = m.Object;
    if (!o || !o->IsSegment()) continue;
    const int32_t p = TBasicObject::GetNetMemberPin(m.MemberID);
    if (p >= 0 && p < static_cast<int32_t>(o->Nets.size())) o->Nets[static_cast<size_t>(p)] = &net;
  }
}

// Callers must go on with the returned net, since either argument may be the one destroyed: an
// empty a gives way to a filled b, otherwise a survives.
TNetRecord* TCircuitNetlist::Merge(TNetRecord* a, TNetRecord* b) {
  if (!a) return b;
  if (!b || a == b) return a;
  if (a->Members.empty()) {
    if (!b->Members.empty()) {
      Remove(a);
      return b;
    }
    Remove(b);
    return a;
  }
  for (const TNetMember& m : b->Members)
    if (FindMember(a, m.MemberID) < 0) a->Members.push_back(m);
  Remove(b);
  // Without this, segments taken over from b would still point to the destroyed record.
  RelinkMembers(*a);
  return a;
}

void TCircuitNetlist::MergeArrays(const TNetListArray& a, const TNetListArray& b) {
  if (a.empty() || a.size() != b.size()) return;
  // Read as it goes: a merge relinks the segments' entries to the survivor,
  // and A or B may be a segment's own array.
  for (size_t i = 0; i < a.size(); ++i) Merge(a[i], b[i]);
}

}  // namespace zelk
